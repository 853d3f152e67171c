// The source-data record document in a user's session: the record read and
// saved as the server knows it, the value for all budgets, lines added from
// budgets, budget groups and the line editor, the repeated-line refusal, the
// copy's period and the sum footer.

#include "SrcRecordTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using namespace SrcRecordTestKit;

// Adds nothing to the kit's fixture; it names the suite and is the base of the line editor fixture
// further down.
class SrcRecordDocumentTest : public SrcRecordTest {};

// A number as the grid shows it: its groups of digits apart by a no-break space.
std::string Grouped(std::string Text) {
    // The search resumes at the place just replaced. This cannot loop, because neither UTF-8 byte
    // of the no-break space is an ASCII blank.
    for (std::size_t At = Text.find(' '); At != std::string::npos; At = Text.find(' ', At))
        Text.replace(At, 1, "\u00A0");
    return Text;
}

TEST_F(SrcRecordDocumentTest, ARecordIsReadAndSavedAsTheServerKeepsIt) {
    SysDM().SetSysParam("monitoring.on", "1");
    // Left open after the quote of the last attribute: each case appends its parameter ID and the
    // closing characters, so 185 asks for 289 and 186 for 282. Record 181 needs no such list.
    const std::string TextList =
        R"(<MONITORING_DATA_PROCESSOR action="get_monitoring_param_text_value_list" monitoring_param_id=")";
    struct Case {
        const char* name;
        int64_t id;
        const char* part;
        std::vector<std::string> requests;
    };
    const std::vector<Case> cases = {
        {"lines per budget, organisation and territory", 181, "PER_BUDGET",
         {R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="read" ID="181"/>)"}},
        {"a monitoring record with errors", 185, "MONITORING",
         {R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="read" ID="185"/>)", TextList + R"(289"/>)"}},
        {"a monitoring record by organisations with a text value", 186, "BY_ORG",
         {R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="read" ID="186"/>)", TextList + R"(282"/>)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Server.Clear();
        Open(c.id);
        Server.ExpectRequests(c.requests);
        // One stored part is compared twice: with what the form would write straight after
        // loading, and with what PressOK returns on saving. A field lost or reformatted on the way
        // shows up, and the perform request must wrap that same text.
        EXPECT_EQ(Written(), RecordText(c.part));
        EXPECT_EQ(PressOK(), RecordText(c.part));
        Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="perform">)" + RecordText(c.part) +
                               "</REFERENCE>"});
    }
}

TEST_F(SrcRecordDocumentTest, TheRecordShowsItsLinesTheirLookupsAndTheirSum) {
    Open(181);
    EXPECT_EQ(Form->Caption(), "Показатель исходных данных");
    EXPECT_TRUE(Form->chkViewSum->Checked());
    EXPECT_FALSE(Form->chkForAllBudgets->Checked());
    EXPECT_EQ(Form->frDateKind1->grpDateKind->ItemIndex(), 0);
    // Each line is flattened to value, budget, organisation, territory and territory code. The
    // third has a territory name and an empty code, the first two a code and no territory name.
    // Its value, 0.000125, shows as 0,0001.
    std::vector<std::string> Shown;
    TNDataSet* Lines = Form->cdsLines;
    for (Lines->First(); !Lines->Eof(); Lines->Next())
        Shown.push_back(Form->cdsLinesPARAM_VALUE->DisplayText() + " | " + Form->cdsLinesZCBudget_LU->AsString() +
                        " | " + Form->cdsLinesOrg_LU->AsString() + " | " + Form->cdsLinesTerritory_LU->AsString() +
                        " | " + Form->cdsLinesTerritoryCode->AsString());
    EXPECT_THAT(Shown, ElementsAre(Grouped("18 250,0000") + " | Бюджет Березовского района |  |  | 04201",
                                   Grouped("9 432,5000") + " | Бюджет Верхнеозерского района | МБОУ СОШ № 1 |  | 04202",
                                   "0,0001 | Бюджет города Новоречинска |  | Верхнеозерский район | "));
    TColumnFooterEh* Sum = Form->fr_Line->Grid->Columns().FindColumnByFieldName("PARAM_VALUE")->Footer();
    // 18250 + 9432.5 + 0.000125 = 27682.500125, shown to four decimals.
    EXPECT_EQ(Sum->Value(), Grouped("27 682,5001"));
    TColumnFooterEh* Count = Form->fr_Line->Grid->Columns().FindColumnByFieldName("ZCBudget_LU")->Footer();
    EXPECT_EQ(Count->ValueType(), fvtCount);
    EXPECT_EQ(Count->Value(), "Строк: ");

    // The user types a value in the grid: the sum follows; unticking the sum empties it.
    Lines->First();
    Lines->Edit();
    // Typed with a plain blank between the groups, which the field has to accept although it
    // displays a no-break space. The value drops by 250, and the sum with it.
    Form->cdsLinesPARAM_VALUE->SetAsString("18 000");
    Lines->Post();
    EXPECT_EQ(Sum->Value(), Grouped("27 432,5001"));
    ASSERT_TRUE(ScriptedUser::Press(*Form->chkViewSum));
    EXPECT_EQ(Sum->Value(), "");
    EXPECT_THAT(PressOK(), ::testing::HasSubstr(R"(VIEW_SUM="0")"));
}

TEST_F(SrcRecordDocumentTest, AValueForAllBudgetsIsShownInFixedFormAndWrittenWithTheDecimalPoint) {
    Open(184);
    EXPECT_TRUE(Form->chkForAllBudgets->Checked());
    EXPECT_TRUE(Form->edtForAllBudgets->Visible());
    EXPECT_FALSE(Form->cmbForAllBudgetsTextValue->Visible());
    EXPECT_FALSE(Form->fr_Line->Visible());
    EXPECT_FALSE(Form->chkViewSum->Visible());
    // The server wrote 4.1258E3.
    EXPECT_EQ(Form->edtForAllBudgets->Text(), "4125,8000");
    EXPECT_EQ(Form->frDateKind1->grpDateKind->ItemIndex(), 2);

    // The cases press OK on the same open form, so a typed value stays in it. The case with a null
    // typed text must therefore come first: it checks the loaded value untouched, where 4125,8000
    // on the screen is saved as 4125.8.
    struct Case {
        const char* name;
        const char* typed;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"as loaded", nullptr, R"(<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" PARAM_VALUE="4125.8"/>)"},
        {"a value with decimals", "1 234,5678", R"(<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" PARAM_VALUE="1234.5678"/>)"},
        {"a whole number", "15", R"(<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" PARAM_VALUE="15"/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.typed != nullptr) {
            ASSERT_TRUE(Form->edtForAllBudgets->TypeByUser(c.typed));
        }
        const XmlElement Saved = Xmlutils::LoadFromXML(PressOK());
        EXPECT_EQ(Saved.GetAttribute("FORALLBUDGETS"), "1");
        const XmlElement Container = Saved.FirstChildElement("ZC_SRCPARAMVAL_LINE");
        ASSERT_EQ(Xmlutils::GetChildElements(Container).size(), 1u);
        EXPECT_EQ(Container.FirstChildElement().Xml(), c.line);
    }
}

TEST_F(SrcRecordDocumentTest, TickingForAllBudgetsReplacesTheLinesByOneValue) {
    Open(181);
    ASSERT_TRUE(ScriptedUser::Press(*Form->chkForAllBudgets));
    EXPECT_FALSE(Form->fr_Line->Visible());
    EXPECT_FALSE(Form->chkViewSum->Visible());
    ASSERT_TRUE(Form->edtForAllBudgets->Visible());
    ASSERT_TRUE(Form->edtForAllBudgets->TypeByUser("12,5"));
    const XmlElement Saved = Xmlutils::LoadFromXML(PressOK());
    EXPECT_EQ(Saved.GetAttribute("FORALLBUDGETS"), "1");
    // Budget 0 marks the one value that holds for all budgets. The three lines loaded with 181
    // must not be saved beside it, so the whole container is compared and not just its first
    // child.
    EXPECT_EQ(Saved.FirstChildElement("ZC_SRCPARAMVAL_LINE").Xml(),
              R"(<ZC_SRCPARAMVAL_LINE><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" PARAM_VALUE="12.5"/></ZC_SRCPARAMVAL_LINE>)");
}

TEST_F(SrcRecordDocumentTest, PickedBudgetsBecomeLinesOfValueZeroUnlessTheyHaveOne) {
    Open(181);
    ASSERT_TRUE(Form->AddLinesFromBudgetsAction->Execute());
    TScriptedPicker* Picker = PickerOf(Doc.As<IClientObject>().Get(), "ZC_BUDGET_REF");
    ASSERT_NE(Picker, nullptr);
    EXPECT_EQ(Picker->Params(), "MULTISELECT=1");
    EXPECT_EQ(Picker->ShowCount(), 1);
    // 5 has a line of its own; 9 only one for a territory.
    Picker->Choose("5,9,11");
    // Each text reads budget/recipient/territory=value. A pick is skipped when its budget has a
    // line with neither recipient nor territory: 5 has one, whereas the line of 9 is for territory
    // 23, so 9 gets a second.
    EXPECT_THAT(Lines(), ElementsAre("5//=18250", "7/31/=9432.5", "9//23=0.000125", "9//=0", "11//=0"));
    // New lines carry 0, so the sum stays as loaded. Budget 5 is passed over without a message,
    // unlike a repeat entered in the line editor.
    EXPECT_EQ(Form->fr_Line->Grid->Columns().FindColumnByFieldName("PARAM_VALUE")->Footer()->Value(), Grouped("27 682,5001"));
    EXPECT_TRUE(User.Shown().empty());

    // Every pick is made in a picker of its own.
    ASSERT_TRUE(Form->AddLinesFromBudgetsAction->Execute());
    TScriptedPicker* Again = PickerOf(Doc.As<IClientObject>().Get(), "ZC_BUDGET_REF");
    ASSERT_NE(Again, nullptr);
    EXPECT_NE(Again, Picker);
    EXPECT_EQ(Again->ShowCount(), 1);
    Again->Choose("5,7");
    EXPECT_THAT(Lines(), ElementsAre("5//=18250", "7/31/=9432.5", "9//23=0.000125", "9//=0", "11//=0",
                                     "7//=0"));
}

TEST_F(SrcRecordDocumentTest, PickedBudgetGroupsAreExpandedByTheServerAndABudgetOfTwoGroupsComesOnce) {
    OpenNew();
    ASSERT_TRUE(Form->AddLinesFromGroupBudgetsAction->Execute());
    TScriptedPicker* Picker = PickerOf(Doc.As<IClientObject>().Get(), "ZC_BUDGGROUP_REF");
    ASSERT_NE(Picker, nullptr);
    EXPECT_EQ(Picker->Params(), "MULTISELECT=1");
    // Drops the requests made while the record and the picker were opened, leaving the expansion
    // alone to compare. Both groups go in one request, as the comma-separated text chosen in the
    // picker.
    Server.Clear();
    Picker->Choose("121,122");
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="get_budgetlist_from_budgetgrouplist" BUDGGROUP_ID_LIST="121,122"/>)"});
    EXPECT_THAT(Lines(), ElementsAre("5//=0", "7//=0", "9//=0"));
}

TEST_F(SrcRecordDocumentTest, AFailedGroupExpansionAddsNoLine) {
    Open(181);
    FailingGroups = "121";
    ASSERT_TRUE(Form->AddLinesFromGroupBudgetsAction->Execute());
    // The refusal has to come out of the picker's choice as an exception. ADD_FAILURE does not
    // throw, so a missing refusal is recorded and the lines are still checked.
    try {
        ChooseInPicker("ZC_BUDGGROUP_REF", "121");
        ADD_FAILURE() << "the refusal did not reach the user";
    } catch (const ENError& E) {
        EXPECT_EQ(E.Message(), "0404 Группа бюджетов не найдена");
    }
    EXPECT_THAT(Lines(), ElementsAre("5//=18250", "7/31/=9432.5", "9//23=0.000125"));
}

// The user adds a line through the line editor: budgets chosen in its picker, a recipient, a value.
class SrcRecordLineEditorTest : public SrcRecordDocumentTest {
protected:
    // Opens the editor of a new line, fills it and presses its OK; the message that
    // kept the editor open, if any.
    std::string AddLine(const std::string& Budgets, const std::string& Receiver, const std::string& Value) {
        // The ASSERT macros of gtest return void and cannot be used in a method that returns a
        // string. A missing editor is therefore recorded with EXPECT, and the method leaves by
        // hand before the pointer is used.
        EXPECT_TRUE(Form->fr_Line->NewAction->Execute());
        TfrmZCSrcParamValDocumentLine* Line = LineEditor();
        EXPECT_NE(Line, nullptr);
        if (Line == nullptr)
            return "no line editor";
        IClientObject* LineObj = Doc.As<IClientObject>()->Get_Children("ZC_SRCPARAMVAL_Line_line_new").Get();
        Line->edtBudget->EditButtonClickByUser();
        PickerOf(LineObj, Line->edtBudget->ChildName())->Choose(Budgets);
        // With no recipient the field is left untouched, and the line then carries 0 for it, as in
        // 11/0/0=4.
        if (!Receiver.empty()) {
            Line->edtReceiver->EditButtonClickByUser();
            PickerOf(LineObj, Line->edtReceiver->ChildName())->Choose(Receiver);
        }
        EXPECT_TRUE(Line->edtZCBudgetParamValue->TypeByUser(Value));
        // A refused OK arrives as an exception, whose text becomes the result; an empty string
        // means the lines were taken.
        try {
            Line->OKAction->Execute();
        } catch (const Exception& E) {
            return E.Message();
        }
        return std::string();
    }
};

TEST_F(SrcRecordLineEditorTest, ALineForThreeBudgetsBecomesThreeLinesAlike) {
    OpenNew();
    EXPECT_EQ(AddLine("5,7,9", "31", "2,5"), "");
    // One line per budget, with the same recipient and value. The territory was not entered and
    // comes out as 0, while lines loaded or added from a pick have it empty.
    EXPECT_THAT(Lines(), ElementsAre("5/31/0=2.5", "7/31/0=2.5", "9/31/0=2.5"));
    EXPECT_EQ(LineEditor(), nullptr);
}

TEST_F(SrcRecordLineEditorTest, ALineForAKeyThatHasOneIsRefusedAndTheOldLineStays) {
    Open(181);
    ASSERT_EQ(AddLine("11", "", "4"), "");
    const std::vector<std::string> Before = {"5//=18250", "7/31/=9432.5", "9//23=0.000125", "11/0/0=4"};
    EXPECT_EQ(Lines(), Before);
    struct Case {
        const char* name;
        const char* budgets;
        const char* receiver;
    };
    // The key is budget, recipient and territory, with empty and 0 held equal: the loaded 5//
    // blocks a new 5/0/0. Several budgets are refused together when none of them is free, so the
    // second case needs both 5 and 11 taken.
    const std::vector<Case> cases = {
        {"one budget and its recipient", "7", "31"},
        {"every budget chosen has its line", "5,11", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddLine(c.budgets, c.receiver, "1"),
                  "Расшифровка с таким взаимодействующим бюджетом и получателем уже существует");
        EXPECT_EQ(Lines(), Before);
        // The editor stays open with what the user entered.
        ASSERT_NE(LineEditor(), nullptr);
        // A refused editor stays open, so it is closed before the next one is opened under the
        // same child name.
        LineEditor()->CancelAction->Execute();
        Clientobject::ProcessReleased();
    }
    // Of several budgets, those without a line are added; the others keep theirs.
    EXPECT_EQ(AddLine("5,12,11", "", "3"), "");
    EXPECT_THAT(Lines(), ElementsAre("5//=18250", "7/31/=9432.5", "9//23=0.000125", "11/0/0=4", "12/0/0=3"));
}

TEST_F(SrcRecordDocumentTest, AnEditedLineThatRepeatsAnotherIsRefused) {
    Open(181);
    TNDataSet* Lines = Form->cdsLines;
    Lines->Last();
    Lines->Edit();
    // The last line is 9//23. Clearing the territory alone would give 9//, which no line has; with
    // the budget changed to 5 as well it becomes 5//, the key of the first line.
    Lines->FieldByName("TERRITORY_ID")->Clear();
    Lines->FieldByName("ZC_BUDGET_ID")->SetAsString("5");
    try {
        Lines->Post();
        ADD_FAILURE() << "a repeated line was posted";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Расшифровка с таким взаимодействующим бюджетом и получателем уже существует");
    }
    // The failed Post leaves the dataset in edit state with the repeated key in its buffer; Cancel
    // restores the line as loaded.
    Lines->Cancel();
    EXPECT_THAT(this->Lines(), ElementsAre("5//=18250", "7/31/=9432.5", "9//23=0.000125"));
}

TEST_F(SrcRecordDocumentTest, ACopyKeepsItsPeriodAndANewRecordTakesTheWorkingMonth) {
    Open(184, "DocAction=InsertCopy");
    EXPECT_TRUE(Form->InsertCopy());
    // The copy mark lasts until the defaults are set. SetDefaultValues clears it and leaves the
    // period alone, so kind 2 and the 15th survive, while the ID comes out empty on saving.
    Form->SetDefaultValues();
    EXPECT_FALSE(Form->InsertCopy());
    EXPECT_EQ(Form->frDateKind1->grpDateKind->ItemIndex(), 2);
    const XmlElement Copy = Xmlutils::LoadFromXML(PressOK());
    EXPECT_EQ(Copy.GetAttribute("ID"), "");
    EXPECT_EQ(Copy.GetAttribute("SRC_DATE"), "2023-05-15");
    EXPECT_EQ(Copy.GetAttribute("DATE_KIND"), "2");
    EXPECT_EQ(Copy.GetAttribute("UNIT_ID"), "3");

    OpenNew();
    EXPECT_TRUE(Form->chkViewSum->Checked());
    EXPECT_EQ(Form->frDateKind1->grpDateKind->ItemIndex(), 1);
    EXPECT_EQ(Form->cds_Doc_SRC_DATE->AsDateTime(), EncodeDate(2024, 6, 1));
}

TEST_F(SrcRecordDocumentTest, TheRequiredFieldsAreNamedByTheirLabels) {
    OpenNew();
    EXPECT_EQ(PressOK(), "Поле \"Группа показателей\" должно быть заполнено");
    // One missing field is reported at a time, so each message appears once the field named before
    // it is filled: group, unit, then type. The fields are set through the dataset, which must be
    // in edit state first.
    Form->cds_Doc->Edit();
    Form->cds_Doc_ZC_SRCREFKIND_ID->SetAsString("172");
    EXPECT_EQ(PressOK(), "Поле \"Единица измерения\" должно быть заполнено");
    Form->cds_Doc_UNIT_ID->SetAsString("1");
    EXPECT_EQ(PressOK(), "Поле \"Тип справочных данных\" должно быть заполнено");
    EXPECT_EQ(Server.RequestCount(), 0u);
}

} // namespace
