// The footers, custom values and decimals of the columns; the form settings
// per type, the printed register, the grid's look, the territory filter and
// the window's actions.

#include "ParamValTestKit.h"

#include "platform/vcl/KeyState.h"
#include "platform/vcl/Spin.h"
#include "server/AppServer.h"
#include "support/ReportsFolder.h"

#include <gmock/gmock.h>

using namespace ParamValTestKit;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The rows seeded here are keyed by fund and planning period: "7/0" answers a window opened with
// FUNDID=7 and PERIOD=0. The window reads them as it opens, so a test that needs other rows has to
// replace the entry before it calls Open.
class GridTest : public Workstation {
protected:
    GridTest() {
        // PARAMVAL1 of these rows adds up to 5 + 6 = 11, while the totals row holds 10. A footer
        // or custom value of 10 therefore shows that the number came from the totals and was not
        // summed from the lines.
        Rows["7/0"] = {Row("1", "101", {{"PARAMVAL1", "5"}, {"PARAMVAL3", "1.5"}}),
                       Row("2", "102", {{"PARAMVAL1", "6"}})};
        Rows["15/0"] = {Row("3", "101", {{"PARAMVAL1", "2"}}), Row("4", "103", {{"PARAMVAL1", "9"}})};
    }
    static std::string Footer(TfrmZCParamValList& F, const std::string& Field) {
        return F.frEditor->Grid->GetFooterValue(0, F.frEditor->Grid->ColumnByName(Field));
    }
    // Counts the characters after the point of the edit format: "#.######" has 8 characters with
    // the point at index 1, so 8 - 1 - 1 = 6. The field must be numeric and its format must
    // contain a point, or the result means nothing.
    static int Decimals(TfrmZCParamValList& F, const std::string& Field) {
        const auto* Numeric = dynamic_cast<const TNumericField*>(F.frEditor->cdsLines->FieldByName(Field));
        const std::string& Edit = Numeric->EditFormat();
        return static_cast<int>(Edit.size() - Edit.find('.') - 1);
    }
};

// Each case overwrites the total in cdsTotals, optionally changes the column's display format, and
// reads the footer text back. The lines stay as loaded, so any change in the footer comes from the
// total or the format.
TEST_F(GridTest, FootersShowTheServersTotalsAsTheCellsAre) {
    struct Case {
        const char* name;
        std::string total, pattern, footer;
    } cases[] = {
        {"a whole total", "10", "", "10,000000"},
        {"a fraction whatever the separator", "10.25", "", "10,250000"},
        {"a blank zero section falls back to the plain number", "0", "0.00;-0.00;", "    0.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
        F.cdsTotals->Edit();
        // Parsed with a point whatever the regional settings are, so "10.25" means the same
        // everywhere; the comma in the expected footer comes from the display side.
        F.cdsTotals->FieldByName("PARAMVAL1")->SetAsBCD(StrToBcd(c.total, FormatSettingsWithPoint()));
        F.cdsTotals->Post();
        // An empty pattern leaves the format the window gave the column, which is the one with six
        // decimals.
        if (!c.pattern.empty())
            dynamic_cast<TNumericField*>(F.frEditor->cdsLines->FieldByName("PARAMVAL1_TOTAL"))->SetDisplayFormat(c.pattern);
        // Total and format were changed after the window opened, so the footers have to be worked
        // out again before they are read.
        F.frEditor->Grid->InvalidateFooters();
        EXPECT_EQ(Footer(F, "PARAMVAL1_TOTAL"), c.footer);
        EXPECT_EQ(Footer(F, "ZCBudget_LU"), "Строк: 2") << "no totals field: the grid's own text";
    }
}

// Reading strips the suffix first, so the _TOTAL and _DELTA columns of PARAMVAL1 give the same
// number from the one totals row.
TEST_F(GridTest, CustomValuesReadAndWriteTheTotalsRow) {
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    EXPECT_EQ(F.GetCustomValues(0, "PARAMVAL1_TOTAL"), "10");
    EXPECT_EQ(F.GetCustomValues(0, "PARAMVAL1_DELTA"), "10");
    EXPECT_EQ(F.GetCustomValues(0, "ZC_FUND_ID"), "") << "not a value field";
    // The value is typed with a comma but stored with a point, which the next check reads from the
    // raw text of the field.
    F.SetCustomValues("PARAMVAL2", "2,5");
    EXPECT_EQ(F.cdsTotals->FieldByName("PARAMVAL2")->Data().Text, "2.5");
    // Neither name is a value field of the totals: the columns end at PARAMVAL70, and ID is the
    // key. Both writes must pass without an exception, and ID must keep its 1.
    F.SetCustomValues("PARAMVAL99", "1");
    F.SetCustomValues("ID", "7");
    EXPECT_EQ(F.cdsTotals->FieldByName("ID")->AsString(), "1");
}

TEST_F(GridTest, BaseFieldNames) {
    EXPECT_EQ(TfrmZCParamValList::GetBaseFieldName("PARAMVAL7_TOTAL"), "PARAMVAL7");
    EXPECT_EQ(TfrmZCParamValList::GetBaseFieldName("PARAMVAL7_DELTA"), "PARAMVAL7");
    EXPECT_EQ(TfrmZCParamValList::GetBaseFieldName("VALAMOUNT"), "VALAMOUNT");
}

// The parameter name joins the type, the fund and the full column name with its suffix. That is
// why a setting made for fund 15 leaves fund 7 at six decimals.
TEST_F(GridTest, TheDecimalsOfAColumnAreKeptPerTypeAndFund) {
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=15,PERIOD=0");
    EXPECT_EQ(F.GetPrecisionParamName("PARAMVAL7_TOTAL"), "ZC_PARAMAVAL_4_15_PARAMVAL7_TOTAL");
    EXPECT_EQ(Decimals(F, "PARAMVAL1_TOTAL"), 6);
    // A left click asks nothing; no dialog is scripted.
    F.frEditor->Grid->TitleClickByUser(F.frEditor->Grid->ColumnByName("PARAMVAL1_TOTAL"));
    // A right button pressed for an earlier click is not this click's.
    KeyState::Click(VK_RBUTTON);
    F.frEditor->Grid->TitleClickByUser(F.frEditor->Grid->ColumnByName("PARAMVAL1_TOTAL"));
    // One answer is scripted for one dialog. It has to be in place before the title click below,
    // because that click opens the dialog and waits for its result.
    User.AnswerModal([](TCustomForm& Dialog) {
        ScriptedUser::Find<TSpinEdit>(Dialog, "SpinEdit").SetValue(3);
        return mrOk;
    });
    // Press keeps the button down, unlike Click above, so both title clicks that follow count as
    // right clicks. The second falls on the budget column, which has no decimals to set, and must
    // open no dialog since no further answer is scripted.
    KeyState::Press(VK_RBUTTON);
    F.frEditor->Grid->TitleClickByUser(F.frEditor->Grid->ColumnByName("PARAMVAL1_TOTAL"));
    F.frEditor->Grid->TitleClickByUser(F.frEditor->Grid->ColumnByName("ZCBudget_LU"));
    // The key state is shared, so the button is released before other windows are opened.
    KeyState::Reset();
    EXPECT_EQ(Decimals(F, "PARAMVAL1_TOTAL"), 3);
    EXPECT_EQ(SysDM().GetSysParamValue("ZC_PARAMAVAL_4_15_PARAMVAL1_TOTAL"), "3");
    // Reopened for that fund the column keeps 3; another fund shows 6.
    EXPECT_EQ(Decimals(Open("PARAMVALTYPE=4,FUNDID=15,PERIOD=0"), "PARAMVAL1_TOTAL"), 3);
    EXPECT_EQ(Decimals(Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0"), "PARAMVAL1_TOTAL"), 6);
}

// Two windows of different types are open at once, and the type in the registry key keeps the
// saved settings of one from overwriting those of the other.
TEST_F(GridTest, EachTypeKeepsItsOwnSettings) {
    TfrmZCParamValList& One = Open("PARAMVALTYPE=1,FUNDID=7,PERIOD=0");
    TfrmZCParamValList& Two = Open("PARAMVALTYPE=2,FUNDID=15,PERIOD=1");
    EXPECT_EQ(One.GetFormRegistryKey(), "frmZCParamValList_type1");
    EXPECT_EQ(Two.GetFormRegistryKey(), "frmZCParamValList_type2");
    TStringList Params;
    Two.GetFormParams(Params);
    EXPECT_EQ(Params.Values("edtZCFund.Value"), "15");
    EXPECT_EQ(Params.Values("edtPeriod.ItemIndex"), "1");
    // Restoring leaves the filter as opened once; the next settings restore it.
    Params.SetValues("edtZCFund.Value", "7");
    Two.RestoreParams();
    Two.SetFormParams(Params);
    // The control and the fund the window works with must both move from 15 to 7; a change in the
    // control alone would leave the lines of the old fund.
    EXPECT_EQ(Two.edtZCFund->ValueText(), "7");
    EXPECT_EQ(Two.FundID(), 7);
}

// The presets are a comma-separated list, so the territory item stands in quotes: without them
// "22,24" would be split and 24 would become an item of its own. Budget 102 drops out in the first
// case and returns in the second, where the normative checkbox switches the territory filter off.
TEST_F(GridTest, TheTerritoryPresetFiltersTheRows) {
    struct Case {
        const char* name;
        std::string presets;
        std::vector<std::string> lines;
    } cases[] = {
        {"territories 22 and 24", "NAME_CHECKBOX_NORMVALUE=0,\"NAME_TERRITORY=22,24\"", {"101:5"}},
        {"normative values ignore the territory", "NAME_CHECKBOX_NORMVALUE=1,\"NAME_TERRITORY=22\"", {"101:5", "102:6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
        F.LoadFilterParams(c.presets);
        EXPECT_EQ(Lines(F), c.lines);
    }
}

TEST_F(GridTest, ClosingWithUnsavedRows) {
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    Type(F, "101", "PARAMVAL1_TOTAL", "50");
    // The answers are queued in the order the questions come. Cancelling must keep both the window
    // and the typed 50; accepting lets it close and drops the change, so the lines no longer count
    // as modified.
    User.AnswerMessage(IDCANCEL, "Несохраненные изменения будут потеряны! Продолжить ?", ScriptedUser::TextMatch::Exact);
    EXPECT_FALSE(F.CloseQuery());
    EXPECT_TRUE(F.IsLinesModified());
    User.AnswerMessage(IDOK);
    EXPECT_TRUE(F.CloseQuery());
    EXPECT_FALSE(F.IsLinesModified());
}

TEST_F(GridTest, ChangedValuesAreBoldAndPaintingChangesNothing) {
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    TNDBGrid* Grid = F.frEditor->Grid;
    // The handler is given a column but no row, so the dataset is moved to the budget's line
    // first. A fresh font each time keeps the bold of one call from leaking into the next.
    const auto Bold = [&](const std::string& Budget) {
        EXPECT_TRUE(F.frEditor->cdsLines->Locate("ZC_BUDGET_ID", Variant(Budget)));
        TFont Font;
        TColor Background = clWindow;
        F.frEditorGridGetCellParams(Grid, Grid->ColumnByName("PARAMVAL1_TOTAL"), &Font, Background, {});
        return Font.Style().Contains(fsBold);
    };
    EXPECT_FALSE(Bold("101"));
    EXPECT_FALSE(F.IsLinesModified()) << "painting marks nothing";
    Type(F, "101", "PARAMVAL1_TOTAL", "50");
    EXPECT_TRUE(Bold("101"));
    EXPECT_FALSE(Bold("102"));
    Type(F, "101", "PARAMVAL1_TOTAL", "5");
    EXPECT_FALSE(Bold("101")) << "back to its loaded value";
    // A row deleted before this one does not shift the comparison.
    ASSERT_TRUE(F.frEditor->cdsLines->Locate("ZC_BUDGET_ID", Variant("101")));
    F.frEditor->DeleteSelectedRows(true);
    // Budget 102 holds 6 and the deleted 101 held 5. If lines were matched with their loaded
    // values by position, 6 would now be compared with 5 and shown bold.
    EXPECT_FALSE(Bold("102"));
}

TEST_F(GridTest, FundsThatTotalShowTheirRegionalRows) {
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=15,PERIOD=0");
    TNDataSet* L = F.frEditor->cdsLines;
    ASSERT_TRUE(L->Locate("ZC_BUDGET_ID", Variant("103")));
    EXPECT_EQ(L->FieldByName("ZCBudget_LU")->DisplayText(), "Всего: Бюджет города");
    TFont Font;
    TColor Background = clWindow;
    F.frEditorGridGetCellParams(F.frEditor->Grid, F.frEditor->Grid->ColumnByName("ZCBudget_LU"), &Font, Background, {});
    EXPECT_TRUE(Font.Style().Contains(fsBold));
    ASSERT_TRUE(L->Locate("ZC_BUDGET_ID", Variant("101")));
    EXPECT_EQ(L->FieldByName("ZCBudget_LU")->DisplayText(), "Бюджет района");
}

// The book is marked as held before the window opens, and the columns are checked after a move to
// the next row. PARAMVAL1 is locked while PARAMVAL2 stays editable, so the lock works per column.
TEST_F(GridTest, ColumnsOfExcelBooksAreReadOnly) {
    TFakeHelpers Helpers(false);
    Helpers.HeldBooks = {"CalcBook1"};
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    F.frEditor->cdsLines->Next();
    EXPECT_TRUE(F.frEditor->Grid->ColumnByName("PARAMVAL1_TOTAL")->ReadOnly());
    EXPECT_FALSE(F.frEditor->Grid->ColumnByName("PARAMVAL2_TOTAL")->ReadOnly());
}

TEST_F(GridTest, GridSetUpIsRefused) {
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    try {
        F.frEditor->SetupGridAction->Execute();
        // Reached when Execute returns normally; without it the test would pass even if the set-up
        // were allowed.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Настройка списка в этом окне запрещена");
    }
}

// The register through the embedded server and the report component: the
// .xlsx written is read back.
TEST_F(GridTest, TheRegisterIsPrintedIntoABook) {
    TReportsFolder Reports{"zelcor-paramval-register"};
    TAppServer App;
    // The report request is passed on to the embedded server and really executed, while other
    // requests still get the scripted replies. The handler refers to App, so App must live as long
    // as requests can come.
    Server.On().Name("REP_ARMDOCSREESTR").Action("run").ReplyWith([&](const XmlElement& R) {
        return App.Execute(R.Xml());
    });
    // Replaces the rows of the fixture before the window opens. The totals to look for are 100 +
    // 50 = 150 for NPAMOUNT and 7.5 + 2.5 = 10 for PARAMVAL11.
    Rows["15/0"] = {Row("3", "101", {{"PARAMVAL1", "2"}, {"PARAMVAL11", "7.5"}, {"NPAMOUNT", "100"}}),
                    Row("4", "102", {{"PARAMVAL1", "4"}, {"PARAMVAL11", "2.5"}, {"NPAMOUNT", "50"}})};
    TfrmZCParamValList& F = Open("PARAMVALTYPE=2,FUNDID=15,VERID=3,PERIOD=0");
    F.actPrintDocs->Update();
    EXPECT_FALSE(F.actPrintDocs->Enabled()) << "nothing selected";
    F.frEditor->Grid->SelectedRows().SelectAll();
    F.actPrintDocs->Update();
    ASSERT_TRUE(F.actPrintDocs->Enabled());
    F.actPrintDocs->Execute();
    const std::vector<std::string> Sent = this->Sent("REP_ARMDOCSREESTR");
    ASSERT_EQ(Sent.size(), 1u);
    // PARAMVAL1 is missing from the totals on purpose: a type-2 window gives it no sum in the
    // footer, while PARAMVAL11 has one.
    EXPECT_THAT(Sent[0], HasSubstr(R"(<TOTALS><TOTAL FIELD="NPAMOUNT"/><TOTAL FIELD="PARAMVAL11_TOTAL"/></TOTALS>)"));
    EXPECT_THAT(Sent[0], HasSubstr(R"(<FILTERS><FILTER CAPTION="Фонд" VALUE=")"));
    const XlsxPackage Book = TReportsFolder::ReadBack(F.TzExcelRep->LastReport());
    ASSERT_FALSE(Book.Sheets.empty());
    std::string Text;
    // A bar closes each cell, so "|150|" matches a whole cell and not a part of a longer number
    // such as 1500.
    for (const auto& [Ref, Cell] : Book.Sheets[0].Cells)
        Text += (Cell.Type == XlsxValueType::Number ? FloatToStr(Cell.Number) : Cell.Text) + "|";
    EXPECT_THAT(Text, HasSubstr("|Фонд: "));
    EXPECT_THAT(Text, HasSubstr("Бюджет поселения|"));
    EXPECT_THAT(Text, HasSubstr("Итого|"));
    EXPECT_THAT(Text, HasSubstr("|150|")) << "the tax potential's total";
}

} // namespace
