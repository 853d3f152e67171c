// The lines frame with change columns as the workstations use it: one table
// of a user's session (load, edit, insert, delete, save, cancel, reload)
// with the lines, the modified flag and the server's copy after each step.

#include "platform/budget/DeltaBudgetLineEdit.h"

#include "platform/host/Stdcustomform.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// A frame as the indicator values build theirs: keyed by budget, read from
// "ZC_PARAMVAL" for a fund and a planning year.
class TTestLinesFrame : public TfrDeltaBudgetLineEdit {
public:
    // The parameter names are registered with empty values in the order in which they later appear
    // in the list request. The tests never set ESTIMATE_ID, so it is sent empty each time.
    explicit TTestLinesFrame(TComponent* AOwner) : TfrDeltaBudgetLineEdit(AOwner) {
        AddLineField("ZC_BUDGET_ID", ftLargeint, 0, "Бюджет");
        LinesDataStore->IndexDefs().Add("KEY", "ZC_BUDGET_ID", true);
        ServerDataDataStore->SetProviderName("ZC_PARAMVAL");
        ServerDataDataStore->Params().Add("ESTIMATE_ID=");
        ServerDataDataStore->Params().Add("ZC_FUND_ID=");
        ServerDataDataStore->Params().Add("PERIOD=");
    }
    // Names the same field as the KEY index above; the grid reports it as its main index.
    std::string GetIndexFields() override { return "ZC_BUDGET_ID"; }
};

// Budget 102 has no PARAMVAL2, so the tests can tell an empty value from a zero: its second triple
// must stay "//" and not turn into 0/0/0.
const char* const Rows1 =
    R"(<LIST ref_name="ZC_PARAMVAL" RECORD_COUNT="2">)"
    R"(<ZC_PARAMVAL ID="1" ZC_BUDGET_ID="101" PARAMVAL1="10" PARAMVAL2="2.5"/>)"
    R"(<ZC_PARAMVAL ID="2" ZC_BUDGET_ID="102" PARAMVAL1="7"/></LIST>)";
// The answer to the second list request. Budgets 102 and 103 are absent, so a reload is visible as
// lines disappearing, not just as values changing.
const char* const Rows2 =
    R"(<LIST ref_name="ZC_PARAMVAL" RECORD_COUNT="1">)"
    R"(<ZC_PARAMVAL ID="1" ZC_BUDGET_ID="101" PARAMVAL1="12.5" PARAMVAL2="3.5"/></LIST>)";

class DeltaLinesTest : public ::testing::Test {
protected:
    // Builds the frame in the order it is used here: columns between BeginChangeColumns and
    // EndChangeColumns, then Init, the edit mode and the save callback. Nothing is loaded yet;
    // each test starts the load with SetParams.
    DeltaLinesTest() {
        Server.On().RefName("ZC_PARAMVAL").Action("list").Reply(Rows1).Reply(Rows2);
        Form = MakeForm<TStdCustomForm>();
        Frame = NewControl<TTestLinesFrame>(Form.get());
        Frame->SetParent(Form.get());
        Frame->BeginChangeColumns();
        for (int N = 1; N <= 2; ++N) {
            const std::string Base = "PARAMVAL" + std::to_string(N);
            // Each column is a triple of base, change and total fields. The second one gets an
            // empty title on purpose, to show that the grid then falls back to the name of the
            // total field. The last argument becomes the Size of the three fields.
            Frame->AddDeltaColumn(Base, Base + "_DELTA", Base + "_TOTAL", "", "",
                                  N == 1 ? "Показатели|Первый" : "", 6);
        }
        Frame->EndChangeColumns();
        Frame->Init(Form.get(), nullptr, "PARAMVALTYPE=4");
        Frame->SetDeltaEditMode(true);
        // Stands in for the form's own save. Throwing happens before Saved is touched, so a failed
        // attempt leaves the earlier result. LiveRows leaves out lines marked deleted, and at this
        // moment the totals have not yet moved into the bases, so the rows still carry their
        // changes.
        Frame->SetSaveCallback([this] {
            if (FailSave)
                throw Exception("Сервер недоступен");
            Saved.clear();
            for (int Row : Frame->LiveRows()) {
                XmlElement Line = Xmlutils::CreateDocumentWithRoot("ZC_PARAMVAL");
                Frame->LinesDataStore->GetXMLRow(Row, Line);
                Saved.push_back(Line.Xml());
            }
        });
        Form->Show();
    }

    // Every line of the store: budget, deleted mark, then base/change/total of each column.
    std::vector<std::string> Lines() const { return Dump(*Frame->LinesDataStore, true); }
    std::vector<std::string> ServerRows() const { return Dump(*Frame->ServerDataDataStore, false); }

    // Turns each row into one string for comparison. With triples, "101:0:10/2.5/12.5:2.5/0/2.5"
    // reads as budget 101, not deleted, first column 10 plus 2.5 giving 12.5, second column
    // unchanged at 2.5. Without them just the bases follow the budget. A field the store lacks
    // would show as "-", which differs from an empty value.
    static std::vector<std::string> Dump(const TNDataStore& Store, bool Triples) {
        std::vector<std::string> Result;
        auto Text = [&](int Row, const std::string& Name) {
            const int I = Store.GetFieldIndex(Name);
            return I < 0 ? std::string("-") : Store.GetAsString(Row, I);
        };
        // Walks the store and not the dataset, so lines marked deleted are included although the
        // grid no longer shows them.
        for (int Row = 0; Row < Store.GetRecordCount(); ++Row) {
            std::string Line = Text(Row, "ZC_BUDGET_ID");
            if (Triples)
                Line += ":" + Text(Row, "DELETED");
            for (const char* Base : {"PARAMVAL1", "PARAMVAL2"}) {
                Line += std::string(":") + Text(Row, Base);
                if (Triples)
                    Line += "/" + Text(Row, std::string(Base) + "_DELTA") + "/" +
                            Text(Row, std::string(Base) + "_TOTAL");
            }
            Result.push_back(Line);
        }
        return Result;
    }

    // ASSERT_TRUE returns from the function it stands in, so it needs a void helper, and a failure
    // ends this helper but not the test that called it.
    void GoTo(const char* Budget) {
        ASSERT_TRUE(Frame->cdsLines->Locate("ZC_BUDGET_ID", Variant(std::string(Budget))))
            << Budget;
    }
    // Edits through the grid cell as a user would, so the text follows the local format: "12,5"
    // with a comma is stored as 12.5. The post completes the edit, so the line is ready to compare
    // on return.
    void Type(const char* Budget, const char* Field, const char* Text) {
        GoTo(Budget);
        Frame->Grid->EditCellByUser(Frame->Grid->ColumnByName(Field), Text);
        Frame->cdsLines->Post();
    }

    // Server and User are declared before Form and so outlive the form and the frame on it.
    ScriptedServer Server;
    ScriptedUser User;
    std::unique_ptr<TStdCustomForm> Form;
    TTestLinesFrame* Frame = nullptr;
    std::vector<std::string> Saved;
    bool FailSave = false;
};

// The steps form one session: each starts from the state the previous one left, so they can't be
// reordered or run alone, and a failure early on usually brings later ones with it.
TEST_F(DeltaLinesTest, OneTableUnderEditInsertDeleteSaveAndCancel) {
    // Lines lists every row of the store, while Shown counts those the dataset presents. The two
    // part ways after the deletion step, with three rows stored and two shown. Server is the
    // frame's own copy of what was loaded or saved.
    struct Step {
        const char* Name;
        std::function<void()> Act;
        std::vector<std::string> Lines;
        bool Modified;
        int Shown;
        std::vector<std::string> Server;
    };
    const std::vector<Step> Steps = {
        {"load: base as read, no change, total = base",
         [&] { Frame->SetParams("ZC_FUND_ID=7,PERIOD=0"); },
         {"101:0:10/0/10:2.5/0/2.5", "102:0:7/0/7://"},
         false, 2,
         {"101:10:2.5", "102:7:"}},
        {"the user types a total: the change follows",
         [&] { Type("101", "PARAMVAL1_TOTAL", "12,5"); },
         {"101:0:10/2.5/12.5:2.5/0/2.5", "102:0:7/0/7://"},
         true, 2,
         {"101:10:2.5", "102:7:"}},
        {"a change written through the field: the total follows",
         [&] {
             GoTo("101");
             Frame->cdsLines->Edit();
             // Works in the other direction from typing a total: base 2.5 plus change 1 makes the
             // total 3.5.
             Frame->cdsLines->FieldByName("PARAMVAL2_DELTA")->SetAsString("1");
             Frame->cdsLines->Post();
         },
         {"101:0:10/2.5/12.5:2.5/1/3.5", "102:0:7/0/7://"},
         true, 2,
         {"101:10:2.5", "102:7:"}},
        {"an inserted line: nothing loaded, its value is all change",
         [&] {
             // The row arrives with its value in the base field, PARAMVAL1 = 4, but nothing was
             // loaded for budget 103, so InsertRow makes it 0/4/4. The empty PARAMVAL2 stays an
             // empty triple.
             XmlElement Row = Xmlutils::CreateDocumentWithRoot("TASK");
             Row.SetAttribute("ZC_BUDGET_ID", "103");
             Row.SetAttribute("DELETED", "0");
             Row.SetAttribute("PARAMVAL1", "4");
             Row.SetAttribute("PARAMVAL2", "");
             Frame->InsertRow(Row);
         },
         {"101:0:10/2.5/12.5:2.5/1/3.5", "102:0:7/0/7://", "103:0:0/4/4://"},
         true, 3,
         {"101:10:2.5", "102:7:"}},
        {"the selected line is marked deleted and leaves the grid",
         [&] {
             GoTo("102");
             Frame->Grid->SelectedRows().SetCurrentRowSelected(true);
             // The line stays in the store with DELETED set to 1, because the deletion takes
             // effect at save; until then the server copy still has it.
             EXPECT_EQ(Frame->DeleteSelectedRows(false), 1);
         },
         {"101:0:10/2.5/12.5:2.5/1/3.5", "102:1:7/0/7://", "103:0:0/4/4://"},
         true, 2,
         {"101:10:2.5", "102:7:"}},
        {"save: the totals become the bases, the deleted line goes",
         [&] { Frame->SaveAction->Execute(); },
         {"101:0:12.5/0/12.5:3.5/0/3.5", "103:0:4/0/4://"},
         false, 2,
         {"101:12.5:3.5", "103:4:"}},
        {"an edit dropped by cancel",
         [&] {
             // After the save, 103 stands at 4/0/4, so typing 9 would make it 4/5/9. Cancel
             // restores it from the server copy, without a request.
             Type("103", "PARAMVAL1_TOTAL", "9");
             EXPECT_TRUE(Frame->Modified());
             Frame->CancelAction->Execute();
         },
         {"101:0:12.5/0/12.5:3.5/0/3.5", "103:0:4/0/4://"},
         false, 2,
         {"101:12.5:3.5", "103:4:"}},
        {"refresh reads the lines again for the same parameters",
         [&] {
             // Leaves an unsaved edit for the refresh to discard. The lines then come from the
             // second answer alone, so 103 vanishes as well.
             Type("101", "PARAMVAL2_TOTAL", "0");
             Frame->RefreshAction->Execute();
         },
         {"101:0:12.5/0/12.5:3.5/0/3.5"},
         false, 1,
         {"101:12.5:3.5"}},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.Name);
        S.Act();
        // All four views are compared after every step, so a change that reaches the lines but
        // wrongly touches the flag, the grid or the server copy shows up at the step that caused
        // it.
        EXPECT_EQ(Lines(), S.Lines);
        EXPECT_EQ(Frame->Modified(), S.Modified);
        EXPECT_EQ(Frame->cdsLines->RecordCount(), S.Shown);
        EXPECT_EQ(ServerRows(), S.Server);
    }
    // What the save callback found to send: the live lines as the store writes them.
    EXPECT_THAT(Saved,
                ElementsAre(R"(<ZC_PARAMVAL ID="1" DELETED="0" ZC_BUDGET_ID="101" PARAMVAL1="10" )"
                            R"(PARAMVAL1_DELTA="2.5" PARAMVAL1_TOTAL="12.5" PARAMVAL2="2.5" )"
                            R"(PARAMVAL2_DELTA="1" PARAMVAL2_TOTAL="3.5"/>)",
                            R"(<ZC_PARAMVAL DELETED="0" ZC_BUDGET_ID="103" PARAMVAL1="0" )"
                            R"(PARAMVAL1_DELTA="4" PARAMVAL1_TOTAL="4"/>)"));
    // Just the first load and the refresh read from the server. The server copy seen after the
    // save was therefore updated from the lines themselves.
    Server.ExpectRequests({
        R"(<REFERENCE ref_name="ZC_PARAMVAL" action="list" ESTIMATE_ID="" ZC_FUND_ID="7" PERIOD="0"/>)",
        R"(<REFERENCE ref_name="ZC_PARAMVAL" action="list" ESTIMATE_ID="" ZC_FUND_ID="7" PERIOD="0"/>)",
    });
}

TEST_F(DeltaLinesTest, TheSameParametersLoadNothingNewOnesLoadAtOnce) {
    Frame->SetParams("ZC_FUND_ID=7,PERIOD=0");
    // Repeating the current parameters is ignored. To read the same ones again, the refresh action
    // is needed.
    Frame->SetParams("ZC_FUND_ID=7,PERIOD=0");
    EXPECT_EQ(Server.RequestCount(), 1u);
    Frame->SetParams("ZC_FUND_ID=8,PERIOD=1");
    Server.ExpectRequests({
        R"(<REFERENCE ref_name="ZC_PARAMVAL" action="list" ESTIMATE_ID="" ZC_FUND_ID="7" PERIOD="0"/>)",
        R"(<REFERENCE ref_name="ZC_PARAMVAL" action="list" ESTIMATE_ID="" ZC_FUND_ID="8" PERIOD="1"/>)",
    });
    EXPECT_EQ(Frame->Params(), "ZC_FUND_ID=8,PERIOD=1");
}

TEST_F(DeltaLinesTest, AFailingSaveChangesNothing) {
    Frame->SetParams("ZC_FUND_ID=7,PERIOD=0");
    Type("102", "PARAMVAL1_TOTAL", "8");
    FailSave = true;
    // The callback's exception passes through Save to the caller. The bases, the modified flag and
    // the server copy change just after the callback has succeeded, so the user's edit, 7/1/8, is
    // still there to be saved again.
    EXPECT_THROW(Frame->Save(), Exception);
    EXPECT_TRUE(Frame->Modified());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"101:0:10/0/10:2.5/0/2.5", "102:0:7/1/8://"}));
    EXPECT_EQ(ServerRows(), (std::vector<std::string>{"101:10:2.5", "102:7:"}));
}

TEST_F(DeltaLinesTest, WithoutChangeEditModeTheBaseFollowsTheTotal) {
    Frame->SetParams("ZC_FUND_ID=7,PERIOD=0");
    // With the mode off, a typed total goes into the base and the change stays 0: 11 over a loaded
    // 10 gives 11/0/11, not 10/1/11. The change field is read-only until the mode is switched back
    // on.
    Frame->SetDeltaEditMode(false);
    Type("101", "PARAMVAL1_TOTAL", "11");
    EXPECT_EQ(Lines()[0], "101:0:11/0/11:2.5/0/2.5");
    EXPECT_TRUE(Frame->cdsLines->FieldByName("PARAMVAL1_DELTA")->ReadOnly());
    Frame->SetDeltaEditMode(true);
    EXPECT_FALSE(Frame->cdsLines->FieldByName("PARAMVAL1_DELTA")->ReadOnly());
}

TEST_F(DeltaLinesTest, ChangesMadeWithTheControlsOffOrWhileLoadingDoNotMarkTheLines) {
    // What a form writes in its after-open handler is part of the load.
    Frame->cdsLines->AfterOpen = [this](TDataSet*) {
        // Runs inside SetParams, while the lines are being opened, so this post must not set the
        // modified flag.
        Frame->cdsLines->First();
        Frame->cdsLines->Edit();
        Frame->cdsLines->FieldByName("PARAMVAL1_TOTAL")->SetAsString("1");
        Frame->cdsLines->Post();
    };
    Frame->SetParams("ZC_FUND_ID=7,PERIOD=0");
    EXPECT_FALSE(Frame->Modified());
    // Switching the controls off marks the edit as one made by code. It skips the modified flag,
    // yet the triple is still recalculated: 3 against a base of 7 gives a change of -4.
    Frame->cdsLines->DisableControls();
    GoTo("102");
    Frame->cdsLines->Edit();
    Frame->cdsLines->FieldByName("PARAMVAL1_TOTAL")->SetAsString("3");
    Frame->cdsLines->Post();
    Frame->cdsLines->EnableControls();
    EXPECT_FALSE(Frame->Modified());
    EXPECT_EQ(Lines()[1], "102:0:7/-4/3://") << "the triple is kept all the same";
    // Code that edits with the controls off has to set the flag itself if the lines should count
    // as changed. Saving is then enabled, unless the frame is read-only.
    Frame->SetModified(true);
    EXPECT_TRUE(Frame->SaveAction->Update() && Frame->SaveAction->Enabled());
    Frame->SetReadOnly(true);
    Frame->SaveAction->Update();
    EXPECT_FALSE(Frame->SaveAction->Enabled());
}

TEST_F(DeltaLinesTest, TheChangeColumnsAreFieldsOfBothStoresAndAGridColumn) {
    const auto& Columns = Frame->DeltaColumns();
    ASSERT_EQ(Columns.size(), 2u);
    // A column is found by the name of its change field too, in either case, and the result points
    // into the list returned by DeltaColumns.
    EXPECT_EQ(Frame->FindDeltaColumn("paramval2_delta"), &Columns[1]);
    EXPECT_EQ(Frame->FindDeltaColumn("PARAMVAL3"), nullptr);
    for (const char* Name : {"PARAMVAL1", "PARAMVAL1_DELTA", "PARAMVAL1_TOTAL"}) {
        SCOPED_TRACE(Name);
        auto* Field = dynamic_cast<TFMTBCDField*>(Frame->cdsLines->FindField(Name));
        ASSERT_NE(Field, nullptr);
        EXPECT_EQ(Field->Size(), 6);
        // Just the total is visible. The base alone exists in the server store; change and total
        // belong to the lines store.
        EXPECT_EQ(Field->Visible(), std::string(Name).ends_with("_TOTAL"));
        EXPECT_EQ(Frame->ServerDataDataStore->GetFieldIndex(Name) >= 0,
                  std::string(Name) == "PARAMVAL1");
    }
    EXPECT_EQ(Frame->Grid->ColumnByName("PARAMVAL1_TOTAL")->Title()->Caption(),
              "Показатели|Первый");
    EXPECT_EQ(Frame->Grid->ColumnByName("PARAMVAL2_TOTAL")->Title()->Caption(), "PARAMVAL2_TOTAL");
    EXPECT_EQ(Frame->Grid->FindFieldColumn("PARAMVAL1"), nullptr);
    EXPECT_EQ(Frame->Grid->GetMainIndex(), "ZC_BUDGET_ID");
    // Made outside a BeginChangeColumns and EndChangeColumns pair, and with a base that is already
    // in use.
    EXPECT_THROW(Frame->AddDeltaColumn("PARAMVAL1", "X_DELTA", "X_TOTAL", "", "", "", 6),
                 EInvalidOperation);
    EXPECT_EQ(Frame->N6->Visible(), false);
    EXPECT_EQ(Frame->Grid->PopupMenu(), Frame->GridPopupMenu);
}

TEST_F(DeltaLinesTest, WithoutASaveCallbackTheSaveIsRefused) {
    // Removes the callback the fixture installed. Save must then throw instead of treating the
    // lines as saved.
    Frame->SetSaveCallback(nullptr);
    try {
        Frame->Save();
        FAIL();
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), "Не задана процедура сохранения строк");
    }
}

} // namespace
