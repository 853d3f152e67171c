// The source-data list, continued: the value lines of the record under the
// cursor, loaded once the cursor rests (the test clock drives the timer), the
// picker's budgets, the reference filter and the selection of whole rows.

#include "Indicators/ZCSrcParamValList_Form.h"

#include "IndicatorsTestKit.h"
#include "Planning/PlanningUtils.h"
#include "platform/sys/Gridlayout.h"
#include "platform/vcl/Timers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace IndicatorsTestKit;
using ::testing::ElementsAre;

// Fixture for the tests of the lines panel. The clock moves only when a test calls Advance, so a
// cursor move leaves a timer pending until the test moves the clock or the lines are asked for.
class SrcParamValLinesTest : public IndicatorsTest {
protected:
    // The count is taken before the base class tears down, so a pending timer fails the test that
    // left it. This is why several tests end with a bare Advance(500) after their last cursor
    // move.
    void TearDown() override {
        // No timer of a test outlives it.
        EXPECT_EQ(TimerClock::RunningCount(), 0);
        IndicatorsTest::TearDown();
    }
    TfrmZCSrcParamValList& Show(const std::string& Params = "") {
        ShowModule("ZC_SRCPARAMVAL", Params);
        return *FormOf<TfrmZCSrcParamValList>(Module.Get());
    }
    // The refetch handler is put on the shared data store before the picker exists, so that a
    // refetch during Show already finds it. Show returns to the test, which then drives the form
    // itself instead of waiting for a modal choice.
    TfrmZCSrcParamValList& ShowPicker(const std::string& Params = "") {
        PlanningDM().ndsZCSrcParamVal->OnRefetch = [](TNDataStore* S) { Stdlistform::LoadDataStore(S); };
        Picker = MakePicker("ZC_SRCPARAMVAL", "src", Params);
        Picker.As<IClientObject>()->Show();
        return *FormOf<TfrmZCSrcParamValList>(Picker.As<IClientObject>().Get());
    }
    // The lines grid as the user sees it: one text per row, the visible cells joined by " | ".
    static std::vector<std::string> Lines(TfrmZCSrcParamValList& F) {
        // The walk moves the cursor of the lines data set and leaves it at the end, so a test that
        // reads single fields afterwards has to call First or Last itself.
        std::vector<std::string> Rows;
        // A lines data set that is not open counts as an empty grid, so callers need not tell
        // "nothing loaded" from "no lines".
        if (!F.cdsLines->Active())
            return Rows;
        for (F.cdsLines->First(); !F.cdsLines->Eof(); F.cdsLines->Next()) {
            std::string Row;
            const std::vector<TColumnEh*> Columns = F.gridLines->VisibleColumns();
            // Empty cells keep their separators: a row with a budget and a value but no recipient
            // and no territory reads "budget |  | value | ".
            for (size_t I = 0; I < Columns.size(); ++I)
                Row += (I == 0 ? "" : " | ") + Columns[I]->DisplayText();
            Rows.push_back(Row);
        }
        return Rows;
    }
    // The column is found by its data field, so the tests do not depend on the order of the
    // columns.
    static std::string Footer(TfrmZCSrcParamValList& F, const std::string& Field) {
        return F.gridLines->GetFooterValue(0, F.gridLines->Columns().FindColumnByFieldName(Field));
    }

    // Kept as a member so that a test can go on asking the picker for field values. It is still
    // held while TearDown counts the timers, so a pending timer cannot vanish with it unnoticed.
    ComPtr<IReference> Picker;
};

// Each move of the cursor starts the wait of 500 anew. Three moves with 400 after each make 1200
// in all, yet no single pause reaches 500, so records 182 and 183 are passed over without a read.
TEST_F(SrcParamValLinesTest, ScrollingLoadsTheLinesOfTheLastRecordOnceTheCursorRests) {
    TfrmZCSrcParamValList& F = Show();
    EXPECT_THAT(ReadIDs(), ElementsAre("181")) << "the list's load shows the first record's lines";
    // Forgets the read made by opening the list, so that ReadIDs from here on names only what the
    // scrolling caused.
    Server.Clear();
    for (int Step = 0; Step < 3; ++Step) {
        F.cds->Next();
        TimerClock::Advance(400);
    }
    EXPECT_TRUE(ReadIDs().empty()) << "scrolling sends nothing";
    EXPECT_EQ(F.LinesRecordID(), 181);
    // 400 have passed since the last move; these 100 complete the 500 and the timer fires for
    // record 184.
    TimerClock::Advance(100);
    EXPECT_THAT(ReadIDs(), ElementsAre("184"));
    EXPECT_EQ(F.LinesRecordID(), 184);
    // Four more intervals of 500: a timer that repeated would add further reads of 184 here.
    TimerClock::Advance(2000);
    EXPECT_THAT(ReadIDs(), ElementsAre("184")) << "the timer stops once it fired";
}

// Asking the picker for the budgets must not return those of the record still shown in the panel.
// The question itself loads the lines of the current record at once, and the pending wait then has
// nothing left to read.
TEST_F(SrcParamValLinesTest, BudgetsAskedBeforeTheTimerFiredAreTheCurrentRecords) {
    TfrmZCSrcParamValList& F = ShowPicker();
    EXPECT_EQ(VarToStr(Picker->Get_FieldValues("ZC_BUDGET_ID_LIST")), "5,7,9");
    Server.Clear();
    // No Advance follows, so the cursor stands on 182 while the panel still holds 181. An answer
    // taken from the panel would be "5,7,9" instead of "5,7".
    F.cds->Next();
    ASSERT_EQ(F.CurrentID(), 182);
    EXPECT_EQ(F.LinesRecordID(), 181) << "the panel still shows the previous record";
    EXPECT_EQ(VarToStr(Picker->Get_FieldValues("ZC_BUDGET_ID_LIST")), "5,7");
    EXPECT_THAT(ReadIDs(), ElementsAre("182"));
    TimerClock::Advance(500);
    EXPECT_THAT(ReadIDs(), ElementsAre("182")) << "the lines were current already";
    // A record for all budgets has no budgets to hand.
    ASSERT_TRUE(F.cds->Locate("ID", Variant(int64_t(184))));
    EXPECT_EQ(VarToStr(Picker->Get_FieldValues("ZC_BUDGET_ID_LIST")), "");
    // Lets the wait begun by the move to 184 run out, as TearDown accepts no running timer.
    TimerClock::Advance(500);
    // Other fields are the picker's own.
    EXPECT_TRUE(VarIsNull(Picker->Get_FieldValues("ID")));
}

// The four visible columns are budget, recipient, value and territory. The footer counts the rows
// and adds the values: 18 250 + 9 432,5 + 12 500 = 40 182,5, shown with four decimals like the
// cells.
TEST_F(SrcParamValLinesTest, LinesShowBudgetsRecipientsTerritoriesAndTheSum) {
    TfrmZCSrcParamValList& F = Show();
    EXPECT_THAT(Lines(F), ElementsAre("Бюджет Березовского района |  | 18\u00A0250,0000 | ",
                                      "Бюджет Верхнеозерского района | МБОУ СОШ № 1 | 9\u00A0432,5000 | ",
                                      "Бюджет города Новоречинска |  | 12\u00A0500,0000 | Верхнеозерский район"));
    EXPECT_EQ(Footer(F, "ZCBudget_LU"), "Строк: 3");
    EXPECT_EQ(Footer(F, "PARAM_VALUE"), "40\u00A0182,5000");
    // Lines has left the cursor at the end. The territory's code and its caption are independent
    // of each other: the first row has the code 04201 and no caption, the last one a caption and
    // no code.
    F.cdsLines->First();
    EXPECT_EQ(F.cdsLinesTerritoryCode->AsString(), "04201");
    F.cdsLines->Last();
    EXPECT_EQ(F.cdsLinesTerritoryCode->AsString(), "") << "its budget has no territory";
    EXPECT_EQ(F.gridLines->Columns().FindColumnByFieldName("ZCBudget_LU")->Title()->Caption(), "Взаимодействующий бюджет");
    EXPECT_EQ(F.gridLines->Columns().FindColumnByFieldName("TerritoryCaption")->Title()->Caption(), "Территоия");

    // Where the point separates decimals, the zeros after it go.
    FormatSettings().DecimalSeparator = '.';
    // The separators decide the format. With a decimal comma the value keeps its four decimals;
    // with a point 18250.0000 becomes "18,250", losing the point as well, and 9432.5000 becomes
    // "9,432.5".
    FormatSettings().ThousandSeparator = ",";
    F.cdsLines->First();
    EXPECT_EQ(F.cdsLinesPARAM_VALUE->DisplayText(), "18,250");
    EXPECT_EQ(F.cdsLinesPARAM_VALUE->Text(), "18,250");
    F.cdsLines->Next();
    EXPECT_EQ(F.cdsLinesPARAM_VALUE->DisplayText(), "9,432.5");
}

// The footer depends on the record and not only on its lines. Record 184, for all budgets, shows
// neither count nor sum; 182 counts its two lines but leaves the sum blank, although 2 874 and 1
// 406 could be added; 183 shows both.
TEST_F(SrcParamValLinesTest, RecordForAllBudgetsAndRecordWithoutSumShowNoFooter) {
    // Expected grid and footer of one record; an empty Count or Sum means a blank footer cell.
    struct Case {
        int64_t ID;
        std::vector<std::string> Lines;
        std::string Count;
        std::string Sum;
    };
    const Case Cases[] = {
        {184, {" |  | 4\u00A0125,8000 | "}, "", ""},
        {182, {"Бюджет Березовского района |  | 2\u00A0874,0000 | ",
               "Бюджет Верхнеозерского района |  | 1\u00A0406,0000 | "},
         "Строк: 2", ""},
        {183, {"Бюджет города Новоречинска |  | 2,5000 | "}, "Строк: 1", "2,5000"},
    };
    TfrmZCSrcParamValList& F = Show();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.ID);
        ASSERT_TRUE(F.cds->Locate("ID", Variant(C.ID)));
        // Locate only starts the wait; before it ends the grid still holds the previous record's
        // lines.
        TimerClock::Advance(500);
        EXPECT_EQ(Lines(F), C.Lines);
        EXPECT_EQ(Footer(F, "ZCBudget_LU"), C.Count);
        EXPECT_EQ(Footer(F, "PARAM_VALUE"), C.Sum);
    }
    // The loop ended on 183, so 184 is loaded once more to look at its fields. Its single line has
    // null identifiers, not zeros.
    ASSERT_TRUE(F.cds->Locate("ID", Variant(int64_t(184))));
    TimerClock::Advance(500);
    F.cdsLines->First();
    EXPECT_TRUE(F.cdsLines->FieldByName("ZC_BUDGET_ID")->IsNull());
    EXPECT_TRUE(F.cdsLines->FieldByName("ORG_ID")->IsNull());
}

// A record with an empty identifier has nothing on the server to read, so opening the list on it
// sends no read and the list of budgets is empty. The reply has to be set before Show, which loads
// the list.
TEST_F(SrcParamValLinesTest, UnsavedRecordShowsNoLinesAndSendsNothing) {
    ListReply = R"(<LIST RECORD_COUNT="1"><ZC_SRCPARAMVAL ID="" ZC_SRCREFKIND_ID="172" FORALLBUDGETS="0"/></LIST>)";
    TfrmZCSrcParamValList& F = Show();
    EXPECT_TRUE(ReadIDs().empty());
    EXPECT_TRUE(Lines(F).empty());
    EXPECT_EQ(F.GetBudgetIdList(), "");
}

// Reloading the list and a move of its cursor can both ask for the lines. The test holds them to
// one read: the action reads at once, and the clock then runs for 500 to catch a second read by
// the timer.
TEST_F(SrcParamValLinesTest, RefreshAndDeleteReloadTheLinesOnce) {
    Server.On().Name("REFERENCE").RefName("ZC_SRCPARAMVAL").Action("delete").Reply("<DELETED/>");
    TfrmZCSrcParamValList& F = Show();
    Server.Clear();
    F.RefreshAction->Execute();
    EXPECT_THAT(ReadIDs(), ElementsAre("181"));
    TimerClock::Advance(500);
    EXPECT_THAT(ReadIDs(), ElementsAre("181"));

    Server.Clear();
    // The answer is queued before the action runs, because the question is asked inside Execute.
    User.AnswerMessage(IDNO, "Удалить");
    F.DeleteAction->Execute();
    EXPECT_THAT(ReadIDs(), ElementsAre("181")) << "a declined delete reloads the lines all the same";
    Server.Clear();
    User.AnswerMessage(IDYES, "Удалить");
    F.DeleteAction->Execute();
    EXPECT_THAT(ReadIDs(), ElementsAre("181"));
    TimerClock::Advance(500);
    EXPECT_THAT(ReadIDs(), ElementsAre("181"));
}

// A failed read must not leave the previous record's lines under the new cursor. The panel is
// emptied and its record set to 0, so it no longer passes for current. TearDown shows besides that
// the timer was stopped although its handler threw.
TEST_F(SrcParamValLinesTest, FailedReadLeavesTheLinesEmpty) {
    TfrmZCSrcParamValList& F = Show();
    FailingRead = "182";
    ASSERT_FALSE(Lines(F).empty());
    F.cds->Next();
    // The error comes out of Advance, since the test clock runs the timer's handler within that
    // call.
    EXPECT_THROW(TimerClock::Advance(500), ENError);
    EXPECT_TRUE(Lines(F).empty());
    EXPECT_EQ(F.LinesRecordID(), 0) << "asked again, the lines are read again";
}

// The host's text sets the whole filter and must cost one list request, not one for each control
// it changes. The cases share one form, so each also has to overwrite what the case before it
// left.
TEST_F(SrcParamValLinesTest, HostFilterTextSetsTheFilterAndReloadsOnce) {
    struct Case {
        std::string DateType;
        int Item;
    };
    // The item is the number plus one: -1 gives 0, 0 gives 1, 3 gives 4. Of "1,2" the first number
    // counts and gives 2. An empty or non-numeric text is taken as 0 and gives 1, while 9, beyond
    // the list, falls back to item 0.
    const Case Cases[] = {{"-1", 0}, {"", 1}, {"0", 1}, {"3", 4}, {"1,2", 2}, {"2", 3}, {"текст", 1}, {"9", 0}};
    TfrmZCSrcParamValList& F = Show();
    auto* Filter = dynamic_cast<ILoadFilterParams*>(Module.Get());
    ASSERT_NE(Filter, nullptr);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.DateType);
        Server.Clear();
        TStringList Params;
        Params.Add("NAME_ZC_SRCREFKIND=172");
        Params.Add("NAME_STRING_DATETYPE=" + C.DateType);
        Params.Add("NAME_DATE=01.03.2024");
        Params.Add("NAME_STRING_TERRITORY_TYPE=1");
        // CommaText quotes an item that contains a comma, so the date type "1,2" arrives as one
        // value and is not split into two parameters.
        Filter->loadFilterParams(Params.CommaText(), false);
        EXPECT_EQ(F.cmbDateKind->ItemIndex(), C.Item);
        EXPECT_EQ(F.edtZCSrcRefKind->ValueText(), "172");
        EXPECT_TRUE(F.chkForAllBudgets->Checked());
        // The kind's own period follows the date: a month or a day keeps its month.
        EXPECT_EQ(F.frDayFrom->edtMonth->ItemIndex(), C.Item == 2 || C.Item == 3 ? 3 : 1);
        EXPECT_EQ(F.edtYear->ValueText(), C.Item == 0 ? "" : "2024");
        // Counts the list requests among whatever else was sent.
        const auto Lists = std::count_if(Server.Requests().begin(), Server.Requests().end(), [](const std::string& R) {
            return R.find(R"(action="list")") != std::string::npos;
        });
        EXPECT_EQ(Lists, 1);
        EXPECT_THAT(Server.Requests().front(), ::testing::HasSubstr(R"(ZC_SRCREFKIND_ID="172")"));
        EXPECT_THAT(Server.Requests().front(), ::testing::HasSubstr(R"(FORALLBUDGETS="1")"));
    }
    // State after the last case: 9 selected item 0, so the type is written as -1 and the date
    // stays empty, although the host had passed one.
    EXPECT_EQ(F.refFilter->GetFilter(),
              "NAME_ZC_SRCREFKIND=172,NAME_PLANINREFKIND=,NAME_PLANINREFSRC=,NAME_BUDGET=,NAME_UNIT=,"
              "NAME_STRING_DATETYPE=-1,NAME_DATE=,NAME_STRING_TERRITORY_TYPE=1,NAME_MN_VALUETYPE=,"
              "NAME_DATE_INPUT=;");
    F.cmbDateKind->SelectByUser(1);
    // The date is put together from two controls: the first of the chosen years, and the day and
    // month of the period. 2023,2024 with 1 April 2024 therefore gives 01.04.2023.
    F.edtYear->SetValue(Variant("2023,2024"));
    F.frDayFrom->SetDate(EncodeDate(2024, 4, 1));
    EXPECT_THAT(F.refFilter->GetFilter(), ::testing::HasSubstr("NAME_STRING_DATETYPE=0,NAME_DATE=01.04.2023,"));
}

// The row's text resembles the filter's but is not the same list: it has no NAME_BUDGET, adds
// NAME_CHECKBOX_INCREASE and carries no closing semicolon. Its territory type is 0 for record 181
// and 1 for 184, the record for all budgets.
TEST_F(SrcParamValLinesTest, RowHandsItsFilterParameters) {
    TfrmZCSrcParamValList& F = Show();
    EXPECT_EQ(F.GetRowFilterParams(),
              "NAME_ZC_SRCREFKIND=172,NAME_PLANINREFKIND=2,NAME_PLANINREFSRC=1,NAME_UNIT=1,"
              "NAME_STRING_DATETYPE=0,NAME_DATE=01.01.2024,NAME_STRING_TERRITORY_TYPE=0,NAME_MN_VALUETYPE=,"
              "NAME_CHECKBOX_INCREASE=0,NAME_DATE_INPUT=");
    ASSERT_TRUE(F.cds->Locate("ID", Variant(int64_t(184))));
    EXPECT_THAT(F.GetRowFilterParams(), ::testing::HasSubstr("NAME_STRING_TERRITORY_TYPE=1,"));
    TimerClock::Advance(500);
}

// In this mode the opener gets the filter texts of whole rows, sent as message 13. The expected
// texts are collected first by moving the cursor, as GetRowFilterParams describes the current row
// only.
TEST_F(SrcParamValLinesTest, SelectAllDataHandsTheRowsParameterTextsToTheOpener) {
    TfrmZCSrcParamValList& F = ShowPicker("SELECT_ALL_DATA=1,MULTISELECT=1");
    ASSERT_TRUE(F.IsSelectAllData());
    const std::string Row181 = F.GetRowFilterParams();
    ASSERT_TRUE(F.cds->Locate("ID", Variant(int64_t(183))));
    const std::string Row183 = F.GetRowFilterParams();
    ASSERT_TRUE(F.cds->Locate("ID", Variant(int64_t(182))));
    const std::string Row182 = F.GetRowFilterParams();

    // None marked: the current row only.
    ASSERT_TRUE(ScriptedUser::Press(*F.btnSelect));
    ASSERT_EQ(Heard.size(), 1u);
    EXPECT_EQ(Heard[0].Code, 13);
    EXPECT_EQ(Heard[0].Sender, "src");
    // The data is a comma-separated list. The row's text itself contains commas, so even a single
    // row is wrapped in quotes.
    EXPECT_EQ(Heard[0].Data, "\"" + Row182 + "\"");

    // Marked out of list order on purpose of the check below: the texts arrive in the order of
    // marking, 181, 183, 182.
    for (int64_t ID : {181, 183, 182}) {
        ASSERT_TRUE(F.cds->Locate("ID", Variant(ID)));
        F.Grid->SelectedRows().SetCurrentRowSelected(true);
    }
    // The cursor rests on a row that is not marked. Once there are marks the current row adds
    // nothing, so three texts are expected and not four.
    ASSERT_TRUE(F.cds->Locate("ID", Variant(int64_t(184))));
    ASSERT_TRUE(ScriptedUser::Press(*F.btnSelect));
    ASSERT_EQ(Heard.size(), 2u);
    EXPECT_EQ(Heard[1].Code, 13);
    TStringList Texts;
    Texts.SetCommaText(Heard[1].Data);
    ASSERT_EQ(Texts.Count(), 3);
    EXPECT_EQ(Texts[0], Row181);
    EXPECT_EQ(Texts[1], Row183);
    EXPECT_EQ(Texts[2], Row182);
    EXPECT_EQ(F.CurrentID(), 184) << "the cursor goes back";
    TimerClock::Advance(500);
}

// The same button of the filter panel completes the choice with message 13 when SELECT_ALL_DATA is
// set, and is hidden when it is not.
TEST_F(SrcParamValLinesTest, FilterParamsButtonSelectsInSelectAllModeAndGoesOtherwise) {
    {
        TfrmZCSrcParamValList& F = ShowPicker("SELECT_ALL_DATA=1");
        F.ApplyFilterParams("NAME_ZC_SRCREFKIND=172", true);
        ASSERT_NE(F.refFilter->FilterParamsButton(), nullptr);
        EXPECT_TRUE(F.refFilter->FilterParamsButton()->Visible());
        ASSERT_TRUE(ScriptedUser::Press(*F.refFilter->FilterParamsButton()));
        ASSERT_EQ(Heard.size(), 1u);
        EXPECT_EQ(Heard[0].Code, 13);
        // The first picker is closed and its release carried out before ShowPicker puts another
        // one into the same member. The form reference ends with this block.
        Picker.As<IClientObject>()->Close(true);
        Clientobject::ProcessReleased();
    }
    TfrmZCSrcParamValList& F = ShowPicker();
    F.ApplyFilterParams("NAME_ZC_SRCREFKIND=172", true);
    TButton* Button = F.refFilter->FilterParamsButton();
    ASSERT_NE(Button, nullptr);
    EXPECT_FALSE(Button->Visible());
    // The panel gives up the hidden button's height and a gap of 10: with a button 25 high it
    // would shrink from 45 to 10.
    EXPECT_EQ(F.refFilter->FilterPanel()->Height(), 45 - Button->Height() - 10);
    TimerClock::Advance(500);
}

} // namespace

namespace {

using namespace IndicatorsTestKit;

// A fixture of its own, without the helpers and the timer count of SrcParamValLinesTest.
class SrcParamValLinesLayoutTest : public IndicatorsTest {};

TEST_F(SrcParamValLinesLayoutTest, LinesLayoutIsKeptWithTheFormsParameters) {
    // Grid layouts go to the user's settings, as the library has them go.
    InstallUserSettingsGridLayout();
    // The first object is held here while the second one is made below, so the new width can only
    // come from the stored settings and not from the same form.
    ComPtr<IClientObject> First = ShowModule("ZC_SRCPARAMVAL");
    auto* F = FormOf<TfrmZCSrcParamValList>(First.Get());
    F->gridLines->Columns().FindColumnByFieldName("Org_LU")->SetWidth(211);
    F->Close();
    // The section is named after the form and the grid, so two grids of one form keep separate
    // layouts.
    EXPECT_TRUE(UserSettings().SectionExists("frmZCSrcParamValList\\gridLines"));
    auto* Again = FormOf<TfrmZCSrcParamValList>(ShowModule("ZC_SRCPARAMVAL").Get());
    EXPECT_EQ(Again->gridLines->Columns().FindColumnByFieldName("Org_LU")->Width(), 211);
    Again->Close();
}

} // namespace
