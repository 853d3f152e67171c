// The automatic calculation of IBR, INP and NP: the formulas on rows of the
// grid, the error flags and what the amount cells show, amounts that a
// calculation sheet computes, regional rows, the run's totals and position,
// and when the action is offered.

#include "ParamValTestKit.h"

#include <gmock/gmock.h>

using namespace ParamValTestKit;

namespace {

// Shown by an amount cell whose flag in CalcErrorField is 1. The stored value is then empty, so
// this text can be checked only through DisplayText.
constexpr const char* TooLarge = "Слишком большое значение";

class AutoTest : public Workstation {
protected:
    // One grid row to be served: its budget and the fields that have a value. A field left out
    // stays empty, which the cases below use for empty columns.
    struct TRow {
        std::string Budget;
        std::vector<std::pair<std::string, std::string>> Values;
    };
    // The window of Params over the rows of fund/period Key, calculated.
    TfrmZCParamValList& Calculated(const std::string& Params, const std::string& Key, const std::vector<TRow>& Lines) {
        // Row ids count up from 1 in the order of Lines. The rows are appended to Rows[Key], so a
        // test that calls this in a loop has to clear Rows itself, and they are added before Open
        // so that the window loads them.
        int ID = 1;
        for (const TRow& R : Lines)
            Rows[Key].push_back(Row(IntToStr(ID++), R.Budget, R.Values));
        TfrmZCParamValList& F = Open(Params);
        // The action's state is brought up to date by Update, so it runs before Enabled is read. A
        // disabled action fails here rather than later as an unexplained empty amount.
        F.actRecalcIndex->Update();
        EXPECT_TRUE(F.actRecalcIndex->Enabled());
        F.actRecalcIndex->Execute();
        return F;
    }
    // The field's stored value, its flags and the text its cell shows.
    static std::string Cell(TfrmZCParamValList& F, const std::string& Budget, const std::string& Field) {
        // Locate moves the dataset's current row, and the three parts are then read from that row.
        // A computed 4 gives "4 | VALAMOUNT=0,NPAMOUNT=0 | 4,000000": the stored text is plain,
        // the displayed one has a decimal comma and six places. An empty stored value leaves the
        // first part blank.
        TNDataSet* L = F.frEditor->cdsLines;
        EXPECT_TRUE(L->Locate("ZC_BUDGET_ID", Variant(Budget))) << Budget;
        return L->FieldByName(Field)->Data().Text + " | " + L->FieldByName("CalcErrorField")->AsString() + " | " +
               L->FieldByName(Field)->DisplayText();
    }
};

// The shown columns are multiplied and the root of their count is taken: 2 * 8 * 4 = 64, whose
// cube root is 4. The flag separates the failures: 2 is an undefined mean, displayed as 0,000000,
// and 1 a product without a usable root (2 * -4 * 8 = -64, or 1e60), displayed as the too-large
// text. In the last case a hidden zero in PARAMVAL4 would turn 27 into 0 if it took part.
TEST_F(AutoTest, IBRIsTheGeometricMeanOfTheShownColumns) {
    // Fund 7 shows the IBR columns 1..3; fund 15 only column 1.
    struct Case {
        const char* name;
        std::string fund;
        std::vector<std::pair<std::string, std::string>> values;
        std::string cell;
    } cases[] = {
        {"the cube root of 64 is exactly 4", "7", {{"PARAMVAL1", "2"}, {"PARAMVAL2", "8"}, {"PARAMVAL3", "4"}},
         "4 | VALAMOUNT=0,NPAMOUNT=0 | 4,000000"},
        {"a zero column leaves IBR undefined", "7", {{"PARAMVAL1", "2"}, {"PARAMVAL2", "0"}, {"PARAMVAL3", "4"}},
         " | VALAMOUNT=2,NPAMOUNT=0 | 0,000000"},
        {"an empty column likewise", "7", {{"PARAMVAL1", "2"}, {"PARAMVAL3", "4"}},
         " | VALAMOUNT=2,NPAMOUNT=0 | 0,000000"},
        {"a negative product has no real root", "7", {{"PARAMVAL1", "2"}, {"PARAMVAL2", "-4"}, {"PARAMVAL3", "8"}},
         " | VALAMOUNT=1,NPAMOUNT=0 | " + std::string(TooLarge)},
        {"a product past the decimals' range", "7",
         {{"PARAMVAL1", "1e20"}, {"PARAMVAL2", "1e20"}, {"PARAMVAL3", "1e20"}},
         " | VALAMOUNT=1,NPAMOUNT=0 | " + std::string(TooLarge)},
        {"one negative column is its own mean", "15", {{"PARAMVAL1", "-4"}},
         "-4 | VALAMOUNT=0,NPAMOUNT=0 | -4,000000"},
        {"hidden columns take no part", "7",
         {{"PARAMVAL1", "3"}, {"PARAMVAL2", "3"}, {"PARAMVAL3", "3"}, {"PARAMVAL4", "0"}},
         "3 | VALAMOUNT=0,NPAMOUNT=0 | 3,000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Most cases share the key "7/0" and budget 101. Without clearing, the rows of earlier
        // cases would stay in the list and Locate could stop on one of them.
        Rows.clear();
        TfrmZCParamValList& F =
            Calculated("PARAMVALTYPE=1,FUNDID=" + c.fund + ",PERIOD=0", c.fund + "/0", {{"101", c.values}});
        EXPECT_EQ(Cell(F, "101", "VALAMOUNT"), c.cell);
    }
}

// The mean divides by the number of shown columns, not of filled ones: 3 and an empty column give
// 3 / 2 = 1.5, whereas an empty column makes IBR undefined. PARAMVAL12 = 100 stays out of the sum
// because fund 15 does not show it. A result of exactly 0 is stored as empty, for the mean and for
// the sum alike.
TEST_F(AutoTest, INPIsTheMeanOfColumnsOneToTenNPTheSumOfTheRest) {
    // Fund 15 shows the INP columns 1, 2 and 11; fund 7 the columns 1 and 3.
    struct Case {
        const char* name;
        std::string fund;
        std::vector<std::pair<std::string, std::string>> values;
        std::string inp, np;
    } cases[] = {
        {"the mean of 4 and 6, the sum of column 11", "15",
         {{"PARAMVAL1", "4"}, {"PARAMVAL2", "6"}, {"PARAMVAL11", "7.25"}, {"PARAMVAL12", "100"}}, "5", "7.25"},
        {"an empty column counts as 0 in the mean", "15", {{"PARAMVAL1", "3"}, {"PARAMVAL11", "2"}}, "1.5", "2"},
        {"a mean of exactly 0 leaves the amount empty", "15",
         {{"PARAMVAL1", "2"}, {"PARAMVAL2", "-2"}, {"PARAMVAL11", "0"}}, "", ""},
        {"no NP column shown: no tax potential", "7", {{"PARAMVAL1", "1"}, {"PARAMVAL3", "2"}}, "1.5", ""},
        {"a sum past the decimals' range", "15",
         {{"PARAMVAL1", "99999999999999999999999999999999999999"},
          {"PARAMVAL2", "99999999999999999999999999999999999999"}},
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows.clear();
        TfrmZCParamValList& F =
            Calculated("PARAMVALTYPE=2,FUNDID=" + c.fund + ",PERIOD=0", c.fund + "/0", {{"101", c.values}});
        TNDataSet* L = F.frEditor->cdsLines;
        ASSERT_TRUE(L->Locate("ZC_BUDGET_ID", Variant("101")));
        // Only stored texts are compared here, so a zero result and an overflow look the same; the
        // next test tells the overflow apart by its flag.
        EXPECT_EQ(L->FieldByName("VALAMOUNT")->Data().Text, c.inp);
        EXPECT_EQ(L->FieldByName("NPAMOUNT")->Data().Text, c.np);
    }
}

// Two values of 38 nines add up to about 2e38, beyond the decimal range, so INP gets flag 1 and no
// value. The NP sum of the same row is still computed as 5. Both flags share one field, which is
// why both cells report the same middle part.
TEST_F(AutoTest, TooLargeSumsAreFlaggedPerAmount) {
    TfrmZCParamValList& F = Calculated("PARAMVALTYPE=2,FUNDID=15,PERIOD=0", "15/0",
                                       {{"101",
                                         {{"PARAMVAL1", "99999999999999999999999999999999999999"},
                                          {"PARAMVAL2", "99999999999999999999999999999999999999"},
                                          {"PARAMVAL11", "5"}}}});
    EXPECT_EQ(Cell(F, "101", "VALAMOUNT"), " | VALAMOUNT=1,NPAMOUNT=0 | " + std::string(TooLarge));
    EXPECT_EQ(Cell(F, "101", "NPAMOUNT"), "5 | VALAMOUNT=1,NPAMOUNT=0 | 5,000000");
}

TEST_F(AutoTest, AnAmountASheetComputesIsLeftToIt) {
    // The helpers and the sheets they hold are set up before the window opens, and the object
    // lives until the end of the test. The rows are written to the store directly, without
    // Calculated, so that the sheet checks can stand between opening and running.
    TFakeHelpers Helpers(true);
    Rows["15/0"] = {Row("1", "101",
                        {{"VALAMOUNT", "9"}, {"NPAMOUNT", "1"}, {"PARAMVAL1", "4"}, {"PARAMVAL2", "6"},
                         {"PARAMVAL11", "3"}})};
    // The INP amount has a sheet of its own, the tax potential none.
    Helpers.HeldSheets = {"ZC_PARAMVAL:PARAMVALTYPE=2_INP"};
    TfrmZCParamValList& F = Open("PARAMVALTYPE=2,FUNDID=15,PERIOD=0");
    ASSERT_TRUE(F.HasINPCalcBook());
    ASSERT_FALSE(F.HasNPCalcBook());
    F.actRecalcIndex->Execute();
    TNDataSet* L = F.frEditor->cdsLines;
    ASSERT_TRUE(L->Locate("ZC_BUDGET_ID", Variant("101")));
    // The mean of 4 and 6 would be 5, so the remaining 9 proves that the run passed over this
    // amount. The tax potential has no sheet and goes from 1 to the 3 of column 11.
    EXPECT_EQ(L->FieldByName("VALAMOUNT")->Data().Text, "9");
    EXPECT_EQ(L->FieldByName("NPAMOUNT")->Data().Text, "3");
}

// Budget 103 starts with an amount of 7 and a column that would give 5. The run has to clear the
// amount, so neither the old nor a computed value may remain, while 101 in the same run gets its
// 2.
TEST_F(AutoTest, RegionalRowsOfAFundThatTotalsGetEmptyAmounts) {
    // Fund 15 totals by fund; budget 103 is of level 5.
    TfrmZCParamValList& F = Calculated("PARAMVALTYPE=1,FUNDID=15,PERIOD=0", "15/0",
                                       {{"101", {{"PARAMVAL1", "2"}}},
                                        {"103", {{"VALAMOUNT", "7"}, {"PARAMVAL1", "5"}}}});
    TNDataSet* L = F.frEditor->cdsLines;
    ASSERT_TRUE(L->Locate("ZC_BUDGET_ID", Variant("103")));
    EXPECT_TRUE(L->FieldByName("VALAMOUNT")->IsNull());
    ASSERT_TRUE(L->Locate("ZC_BUDGET_ID", Variant("101")));
    EXPECT_EQ(L->FieldByName("VALAMOUNT")->Data().Text, "2");
}

TEST_F(AutoTest, TheRunTotalsTheAmountsAndKeepsTheCurrentRow) {
    // The means are (1 + 2) / 2 = 1.5, (4 + 4) / 2 = 4 and (10 + 0.5) / 2 = 5.25, together 10.75.
    // Budget 103 counts in this total, unlike under fund 15, where its amount is emptied.
    Rows["7/0"] = {Row("1", "101", {{"PARAMVAL1", "1"}, {"PARAMVAL3", "2"}}),
                   Row("2", "102", {{"PARAMVAL1", "4"}, {"PARAMVAL3", "4"}}),
                   Row("3", "103", {{"PARAMVAL1", "10"}, {"PARAMVAL3", "0.5"}})};
    TfrmZCParamValList& F = Open("PARAMVALTYPE=2,FUNDID=7,PERIOD=0");
    TNDataSet* L = F.frEditor->cdsLines;
    // The middle row is made current, so a run that ended on the first or the last row would be
    // noticed.
    ASSERT_TRUE(L->Locate("ZC_BUDGET_ID", Variant("102")));
    F.actRecalcIndex->Execute();
    EXPECT_EQ(L->FieldByName("ZC_BUDGET_ID")->AsString(), "102");
    EXPECT_EQ(F.cdsTotals->FieldByName("VALAMOUNT")->Data().Text, "10.75");
    EXPECT_TRUE(F.IsLinesModified());
    // Every disabling of the controls during the run must be matched by an enabling; otherwise the
    // grid would stop following the dataset.
    EXPECT_FALSE(L->ControlsDisabled());
}

// Both the visibility and the caption depend on the parameter type and are read after Update. Type
// 3 hides the action but still gets a general caption that names no amount.
TEST_F(AutoTest, TheActionByType) {
    struct Case {
        const char* name;
        std::string params;
        bool visible;
        std::string caption;
    } cases[] = {
        {"type 1", "PARAMVALTYPE=1,FUNDID=7,PERIOD=0", true, "Автоматический расчет показателя ИБР"},
        {"type 2", "PARAMVALTYPE=2,FUNDID=7,PERIOD=0", true, "Автоматический расчет показателей ИНП и Объем НП"},
        {"type 3", "PARAMVALTYPE=3,FUNDID=7,PERIOD=0", false, "Автоматический расчет показателей"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCParamValList& F = Open(c.params);
        F.actRecalcIndex->Update();
        EXPECT_EQ(F.actRecalcIndex->Visible(), c.visible);
        EXPECT_EQ(F.actRecalcIndex->Caption(), c.caption);
    }
}

// For type 1 the run has IBR to compute, and here a sheet holds it, so nothing is left to do. With
// type 2 and only the INP sheet, the run above still has the tax potential to calculate.
TEST_F(AutoTest, AllAmountsFromSheetsDisableTheAction) {
    TFakeHelpers Helpers(true);
    Helpers.HeldSheets = {"ZC_PARAMVAL:PARAMVALTYPE=1_IBR"};
    TfrmZCParamValList& F = Open("PARAMVALTYPE=1,FUNDID=7,PERIOD=0");
    F.actRecalcIndex->Update();
    EXPECT_FALSE(F.actRecalcIndex->Enabled());
}

// GeometricMean is called directly and needs no window, hence a plain TEST. It takes the finished
// product and the number of factors. A count of 1 returns the product itself, even a negative one;
// a negative product with count 2 or 3 gives no value, and a count of 0 gives 0, which is a value
// and not an absence.
TEST(GeometricMeanTest, RootsInExtendedPrecision) {
    struct Case {
        const char* name;
        std::string product;
        int count;
        std::optional<std::string> mean;
    } cases[] = {
        {"cube root of 64", "64", 3, "4"},
        {"square root of 2 as a double", "2", 2, "1.4142135623730951"},
        {"first power of a negative", "-4", 1, "-4"},
        {"square root of a negative", "-64", 2, std::nullopt},
        {"cube root of a negative", "-64", 3, std::nullopt},
        {"no columns", "1", 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings with a decimal point are used for reading and for printing, so the result
        // does not depend on the regional settings.
        const std::optional<TBcd> Mean = ZCParamValList_Form::GeometricMean(StrToBcd(c.product, FormatSettingsWithPoint()), c.count);
        // This must stop the test on a mismatch: the comparison below reads c.mean whenever Mean
        // has a value.
        ASSERT_EQ(Mean.has_value(), c.mean.has_value());
        if (Mean) {
            EXPECT_EQ(BcdToStr(*Mean, FormatSettingsWithPoint()), *c.mean);
        }
    }
}

} // namespace
