// The editor of one document auto-fill setting: the record with its
// classification coordinates and budget levels as the server reads and
// saves it, the levels chosen in the host's budget-level picker, the
// required fields and the coordinate controls it never shows.

#include "References/ZCDocAutoFillDocument_Form.h"

#include "RefBookTestKit.h"
#include "References/ZCDocAutoFill_Object.h"
#include "platform/sys/Budget_dm.h"
#include "platform/sys/Expense_dm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace RefBookTestKit;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// BUDGET_ID is 69 here while the saving test expects 70, so that test can tell a replaced budget
// from one passed through. The level container and its rows carry the same element name and differ
// only by nesting.
const char* const SettingXML =
    R"(<ZC_DOCAUTOFILL ID="11" VERSION="2" ZC_FUND_ID="1" BUDGET_ID="69" KDT_CODE="20210" ESTIMATE_ID="7" KFSR_CODE="0502">)"
    R"(<ZC_DOCAUTOFILL_BUDGLEVEL><ZC_DOCAUTOFILL_BUDGLEVEL BUDGLEVEL_ID="2"/>)"
    R"(<ZC_DOCAUTOFILL_BUDGLEVEL BUDGLEVEL_ID="3"/></ZC_DOCAUTOFILL_BUDGLEVEL></ZC_DOCAUTOFILL>)";

class DocAutoFillDocumentTest : public ::testing::Test {
protected:
    // Classes are registered before CreateObject, which finds them by name. The level store is
    // filled first because the form takes its level captions from it. Level 4 has a caption but is
    // not part of SettingXML, which leaves it free to be picked as a new one.
    void SetUp() override {
        ResetSystem();
        ExpenseDM().ndsBudgLevel_->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><L ID="2" CAPTION="Бюджет субъекта"/><L ID="3" CAPTION="Бюджет городского округа"/>)"
            R"(<L ID="4" CAPTION="Бюджет поселения"/></LIST>)"));
        Serve<TZCDocAutoFillDocument>(Kernel, "ZC_DOCAUTOFILL", kkDocument);
        // Level picking goes to a scripted picker, so a test decides by itself which identifiers
        // come back.
        Serve<TScriptedPicker>(Kernel, "BUDGLEVEL", kkReference);
        Doc = Kernel.CreateObject("ZC_DOCAUTOFILL", nullptr, "", "");
        ASSERT_TRUE(Doc);
        Form = FormOf<TfrmZCDocAutoFillDocument>(Doc.Get());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use Form
        // without checking it again.
        ASSERT_NE(Form, nullptr);
    }
    // The document is let go before the kernel is cleared. The level store and the system data are
    // shared between tests, so they are emptied here to keep one test's data out of the next.
    void TearDown() override {
        Doc = nullptr;
        Kernel.Clear();
        ExpenseDM().ndsBudgLevel_->Clear();
        SysDM().Reset();
    }

    // Can be called again within a test: it reads the same setting anew and brings the levels back
    // to 2 and 3.
    void LoadSetting() {
        Server.On().Name("REFERENCE").RefName("ZC_DOCAUTOFILL").Action("read").Reply(SettingXML);
        Doc->Load(11);
    }
    // Reads the first column of the store directly instead of walking cdsBudgLevel, so the
    // dataset's cursor is left where it was.
    std::vector<std::string> Levels() const {
        std::vector<std::string> Result;
        for (int Row = 0; Row < Form->ndsBudgLevel->GetRecordCount(); ++Row)
            Result.push_back(Form->ndsBudgLevel->GetAsString(Row, 0));
        return Result;
    }
    void SetField(const std::string& Name, const std::string& Value) {
        // A dataset accepts a field value only in edit or insert state, so Edit comes before the
        // assignment. No Post follows here.
        Form->cds_Doc->Edit();
        Form->cds_Doc->FieldByName(Name)->SetAsString(Value);
    }
    // Turns the exception thrown by Validate into its text, so a table can compare messages. An
    // empty string means that the record passed.
    std::string ValidationMessage() {
        try {
            Form->Validate();
        } catch (const Exception& E) {
            return E.Message();
        }
        return std::string();
    }
    // Runs the frame's New action and then looks the picker up from Doc by the name of the level
    // list. The pointer is borrowed, not owned.
    TScriptedPicker* OpenLevelPicker() {
        Form->frBudgLevel->NewAction->Execute();
        return PickerOf(Doc.Get(), "ZC_DOCAUTOFILL_BUDGLEVEL");
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    ComPtr<IDocument> Doc;
    TfrmZCDocAutoFillDocument* Form = nullptr;
};

TEST_F(DocAutoFillDocumentTest, TheSettingIsReadWithItsLevels) {
    LoadSetting();
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_DOCAUTOFILL" action="read" ID="11"/>)"});
    EXPECT_EQ(Form->ProcessorName(), "ZC_DOCAUTOFILL");
    EXPECT_THAT(Levels(), ElementsAre("2", "3"));
    // The caption belongs to the current row, so the cursor goes to level 2 first. The setting
    // itself holds only the identifier; "Бюджет субъекта" comes from the level store.
    Form->cdsBudgLevel->First();
    EXPECT_EQ(Form->cdsBudgLevel->FieldByName("Caption")->AsString(), "Бюджет субъекта");
    // The codes of one record are split between two panels: KFSR_CODE is shown by the expense
    // panel and KDT_CODE by the income panel.
    EXPECT_EQ(Form->pnlExpense->FinRefEditComponent("KFSR_CODE", false)->Text(), "0502");
    EXPECT_EQ(Form->pnlIncome->FinRefEditComponent("KDT_CODE", false)->Text(), "20210");
    EXPECT_EQ(Form->Caption(), "Редактирование настройки автозаполненеия документов");
}

TEST_F(DocAutoFillDocumentTest, SavingWritesTheCurrentBudgetAndTheLevels) {
    LoadSetting();
    Server.On().Name("REFERENCE").Action("perform").Reply(R"(<ZC_DOCAUTOFILL ID="11" VERSION="3"/>)");
    Doc->Show();
    Form->OKAction->Execute();
    // One read and one save. Validation and the OK action add no requests of their own.
    ASSERT_EQ(Server.RequestCount(), 2u);
    // BUDGET_ID goes out as 70, the current budget, and not as the 69 that was read. VERSION is
    // still the 2 received from the server. Coordinates the setting lacked are written as empty
    // attributes rather than left out.
    EXPECT_EQ(Server.LastRequest(),
              R"(<REFERENCE ref_name="ZC_DOCAUTOFILL" action="perform">)"
              R"(<ZC_DOCAUTOFILL ID="11" VERSION="2" ZC_FUND_ID="1" BUDGET_ID="70" ZC_BUDGET_ID="")"
              R"( KDT_CODE="20210" KD_CODE="" KADMD_CODE="" KESD_CODE="" TERRITORY_ID="")"
              R"( ESTIMATE_ID="7" KFSR_CODE="0502" KCSR_CODE="" KVR_CODE="" KESR_CODE="" RECIPIENT_ID="">)"
              R"(<ZC_DOCAUTOFILL_BUDGLEVEL><ZC_DOCAUTOFILL_BUDGLEVEL BUDGLEVEL_ID="2"/>)"
              R"(<ZC_DOCAUTOFILL_BUDGLEVEL BUDGLEVEL_ID="3"/></ZC_DOCAUTOFILL_BUDGLEVEL>)"
              R"(</ZC_DOCAUTOFILL></REFERENCE>)");
}

TEST_F(DocAutoFillDocumentTest, ANewSettingSavesAnEmptyLevelList) {
    Doc->SetXMLData("");
    EXPECT_EQ(Form->Caption(), "Новая настройка автозаполнения документов");
    SetField("ZC_FUND_ID", "2");
    const XmlElement Record = Form->GetXMLElement();
    EXPECT_EQ(Record.GetAttribute("ID"), "");
    EXPECT_EQ(Record.GetAttribute("BUDGET_ID"), "70");
    const XmlElement Levels = Record.FirstChildElement();
    ASSERT_TRUE(Levels);
    // The container is written even when it has no rows, so the saved record states an empty list
    // explicitly.
    EXPECT_EQ(Levels.Xml(), "<ZC_DOCAUTOFILL_BUDGLEVEL/>");
}

TEST_F(DocAutoFillDocumentTest, ARecordWithoutLevelsLeavesNoLevels) {
    LoadSetting();
    // Two levels must be present beforehand, or the empty list after the next record would not
    // show that the old rows were removed.
    ASSERT_EQ(Levels().size(), 2u);
    Doc->SetXMLData(R"(<ZC_DOCAUTOFILL ID="12" VERSION="1" ZC_FUND_ID="2"/>)");
    EXPECT_TRUE(Levels().empty());
    EXPECT_TRUE(Form->cdsBudgLevel->IsEmpty());
}

TEST_F(DocAutoFillDocumentTest, PickedLevelsAreAddedOnce) {
    struct Case {
        const char* Name;
        const char* Chosen;
        std::vector<std::string> Expected;
    };
    // Rows already listed keep their place and new ones are appended. From "3,4,2" only 4 is new,
    // which gives 2, 3, 4; from "4,4" the second 4 already finds the row added by the first.
    const Case Cases[] = {
        {"a level already listed adds nothing", "2", {"2", "3"}},
        {"a level chosen twice adds one row", "4,4", {"2", "3", "4"}},
        {"known and new levels", "3,4,2", {"2", "3", "4"}},
        {"an empty choice", "", {"2", "3"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Loaded again for each case, so a level added by the previous one does not count as
        // known.
        LoadSetting();
        TScriptedPicker* Picker = OpenLevelPicker();
        ASSERT_NE(Picker, nullptr);
        Picker->Choose(C.Chosen);
        EXPECT_THAT(Levels(), ElementsAreArray(C.Expected));
    }
}

TEST_F(DocAutoFillDocumentTest, TheLevelPickerIsTheHostsMultipleChoicePicker) {
    LoadSetting();
    TScriptedPicker* Picker = OpenLevelPicker();
    ASSERT_NE(Picker, nullptr);
    EXPECT_EQ(Picker->ClassName(), "BUDGLEVEL");
    EXPECT_EQ(Picker->Params(), "MULTISELECT=1");
    // The cast brings the document to the interface type that Owner is compared as.
    EXPECT_EQ(Picker->Owner(), static_cast<IClientObject*>(Doc.Get()));
    EXPECT_EQ(Picker->ShowCount(), 1);
    // Opened again, the same picker is shown.
    EXPECT_EQ(OpenLevelPicker(), Picker);
    EXPECT_EQ(Picker->ShowCount(), 2);
    // Closing the picker without a choice leaves the levels as they were.
    Picker->ChooseNothing();
    EXPECT_THAT(Levels(), ElementsAre("2", "3"));
}

TEST_F(DocAutoFillDocumentTest, LevelsAreNeitherEditedNorCopied) {
    LoadSetting();
    // The frame's actions are brought up to date explicitly, since their state is read right
    // after. Editing and copying are both hidden and disabled, while deleting still works and
    // takes one of the two rows.
    Form->frBudgLevel->CheckActionsEnable();
    EXPECT_FALSE(Form->frBudgLevel->EditAction->Visible());
    EXPECT_FALSE(Form->frBudgLevel->EditAction->Enabled());
    EXPECT_FALSE(Form->frBudgLevel->NewCopyAction->Visible());
    EXPECT_FALSE(Form->frBudgLevel->NewCopyAction->Enabled());
    EXPECT_TRUE(Form->frBudgLevel->DeleteAction->Enabled());
    Form->frBudgLevel->DeleteAction->Execute();
    EXPECT_EQ(Levels().size(), 1u);
}

TEST_F(DocAutoFillDocumentTest, FundEstimateAndIncomeCodeAreRequired) {
    struct Case {
        const char* Fund;
        const char* IncomeCode;
        const char* Estimate;
        const char* Message;
    };
    // The first three rows each leave a single required field empty, so the message names exactly
    // that field. The last row fills all three and expects no message.
    const Case Cases[] = {
        {"", "20210", "7", "Поле \"Фонд\" должно быть заполнено"},
        {"1", "", "7", "Поле \"КДТ\" должно быть заполнено"},
        {"1", "20210", "", "Поле \"Смета\" должно быть заполнено"},
        {"1", "20210", "7", ""},
    };
    Doc->SetXMLData("");
    Doc->Show();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Message);
        // All three fields are written in each pass because the cases share one record, and a
        // value left empty by one case would spoil the next.
        SetField("ZC_FUND_ID", C.Fund);
        SetField("KDT_CODE", C.IncomeCode);
        SetField("ESTIMATE_ID", C.Estimate);
        EXPECT_EQ(ValidationMessage(), C.Message);
    }
}

TEST_F(DocAutoFillDocumentTest, RecipientAndTerritoryAreNeverShown) {
    LoadSetting();
    Doc->Show();
    struct Case {
        TCoordinateForm* Panel;
        const char* Control;
        bool Visible;
    };
    const Case Cases[] = {
        {Form->pnlExpense, "edtRecipient", false}, {Form->pnlExpense, "lblRecipient", false},
        {Form->pnlExpense, "edtKfsr", true},       {Form->pnlExpense, "edtEstimate", true},
        {Form->pnlIncome, "edtTerritory", false},  {Form->pnlIncome, "lblTerritory", false},
        {Form->pnlIncome, "edtKdt", true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Control);
        // The component is looked up by name and must be a control. The check for null keeps a
        // missing or renamed control from being taken for a hidden one.
        auto* Control = dynamic_cast<TControl*>(C.Panel->FindComponent(C.Control));
        ASSERT_NE(Control, nullptr);
        EXPECT_EQ(Control->Visible(), C.Visible);
    }
    EXPECT_EQ(Form->pnlExpense->ClientObjectName(), "PROFILES.EXPENSELINE");
    EXPECT_EQ(Form->pnlIncome->ClientObjectName(), "PROFILES.INCOMELINE");
    EXPECT_TRUE(Form->lblExpense->Font()->Style().Contains(fsBold));
}

TEST_F(DocAutoFillDocumentTest, ASettingOpenedForViewingIsReadOnly) {
    Doc = Kernel.CreateObject("ZC_DOCAUTOFILL", nullptr, "", "DocAction=View");
    // Form has to be fetched again, since the pointer from SetUp belongs to the document just
    // replaced. The setting loaded is the same as in the editing tests, so the other caption and
    // the disabled OK come from DocAction=View.
    Form = FormOf<TfrmZCDocAutoFillDocument>(Doc.Get());
    LoadSetting();
    EXPECT_EQ(Form->Caption(), "Просмотр настройки автозаполнения документов");
    EXPECT_FALSE(Form->OKAction->Enabled());
}

} // namespace
