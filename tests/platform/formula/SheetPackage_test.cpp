// The formulas the host's spreadsheet package evaluates, as the grant
// workstation writes them (after the package puts the sheet names and row
// numbers in): ";" between arguments, "." in numbers, whole columns as
// $1:$65536 ranges, the totals page and the "БК" page with a "$" in front.

#include "FormulaTestSupport.h"

namespace calc {
namespace {

const Notation Pkg = Notation::SheetPackage();

class SheetPackageTest : public ::testing::Test {
protected:
    Workbook Book;
    Sheet& Main = Book.AddSheet("ARM");
    Sheet& Totals = Book.AddSheet("ARM_Итоги");
    Sheet& Extra = Book.AddSheet("БК");

    // Row r (one-based) gets the column formula with "1" of each column
    // reference made r, as the package applies a column formula to its rows.
    void ColumnFormula(const char* Column, std::string Text, int Rows) {
        for (int r = 1; r <= Rows; ++r) {
            Formula f = Book.Parse(Text, Pkg);
            ASSERT_TRUE(f.IsValid()) << Text;
            Main.SetFormula(At(std::string(Column) + std::to_string(r)), f.Shifted(r - 1, 0));
        }
    }
};

TEST_F(SheetPackageTest, AdditionalNormativeColumns) {
    // B grant, C revenue forecast, D the subject's normative, G the final normative.
    const double grant[] = {100, 50, 0};
    const double revenue[] = {1000, 0, 200};
    for (int r = 0; r < 3; ++r) {
        Main.SetValue({r, 1}, Num(grant[r]));
        Main.SetValue({r, 2}, Num(revenue[r]));
        Main.SetValue({r, 3}, Num(0.05));
        Main.SetValue({r, 6}, Num(0.1));
    }
    ColumnFormula("E", "=IF(SIGN(C1)>0;B1/C1;0)", 3);
    ColumnFormula("F", "=MIN(E1;D1)", 3);
    ColumnFormula("H", "=C1*G1", 3);
    ColumnFormula("I", "=B1-H1", 3);
    ColumnFormula("J", "=IF(C1<>0;H1/C1;999999999999)", 3);
    EXPECT_EQ(Main.GetValue(At("E1")), Num(0.1));
    EXPECT_EQ(Main.GetValue(At("E2")), Num(0)) << "no division by a zero forecast";
    EXPECT_EQ(Main.GetValue(At("F1")), Num(0.05));
    EXPECT_EQ(Main.GetValue(At("I1")), Num(0));
    EXPECT_EQ(Main.GetValue(At("I3")), Num(-20));
    EXPECT_EQ(Main.GetValue(At("J2")), Num(999999999999));
    EXPECT_EQ(Main.FormulaText(At("J3"), Pkg), "=IF(C3<>0;H3/C3;999999999999)");

    Totals.SetFormula(At("H1"), "=SUM(ARM!$H$1:$H$65536)", Pkg);
    EXPECT_EQ(Totals.GetValue(At("H1")), Num(120));
    EXPECT_EQ(Totals.FormulaText(At("H1"), Pkg), "=SUM(ARM!$H:$H)");
    Main.SetValue(At("G1"), Num(0.2));
    EXPECT_EQ(Totals.GetValue(At("H1")), Num(220));
}

TEST_F(SheetPackageTest, RegionalVariantReadsTheTotalsAndExtraPages) {
    // Extra section items on БК column B: 6.1 TENPERCENT, 6.2 the fitted normative.
    Extra.SetValue(At("B1"), Num(30));
    Extra.SetValue(At("B2"), Num(0.5));
    // B grant, E local normative, F local forecast, G (row 7) the replaced grant.
    Main.SetValue(At("B1"), Num(40));
    Main.SetValue(At("E1"), Num(0.25));
    Main.SetValue(At("F1"), Num(100));
    Main.SetFormula(At("G1"), "=IF(F1*$БК!$B$2/E1>B1;B1;F1*$БК!$B$2/E1)", Pkg);
    EXPECT_EQ(Main.GetValue(At("G1")), Num(40));
    Main.SetValue(At("F1"), Num(10));
    EXPECT_EQ(Main.GetValue(At("G1")), Num(20));

    Totals.SetFormula(At("G1"), "=SUM(ARM!$G$1:$G$65536)", Pkg);
    Totals.SetFormula(At("H1"), "=SUM(ARM!$H$1:$H$65536)", Pkg);
    Extra.SetFormula(At("B3"), "=$ARM_Итоги!G1-$БК!$B$1", Pkg);
    Extra.SetFormula(At("B4"), "=ROUND($БК!$B$3+$ARM_Итоги!H1;2)", Pkg);
    EXPECT_EQ(Extra.GetValue(At("B3")), Num(-10));
    Main.SetValue(At("H1"), Num(3.14159));
    EXPECT_EQ(Extra.GetValue(At("B4")), Num(-6.86));
    EXPECT_EQ(Extra.FormulaText(At("B4")), "=ROUND(БК!$B$3+ARM_Итоги!H1,2)");
}

TEST_F(SheetPackageTest, SubordinateValuesSumByTheChildBudgetKey) {
    // A the child-budget key, B the value column, C the hidden column repeating B.
    const double key[] = {5, 5, 3, 5};
    const double value[] = {10, 20, 30, 40};
    for (int r = 0; r < 4; ++r) {
        Main.SetValue({r, 0}, Num(key[r]));
        Main.SetValue({r, 1}, Num(value[r]));
    }
    ColumnFormula("C", "=B1", 4);
    Main.SetFormula(At("D2"), "=SUMIF(A$1:A$65536;CONCATENATE(\"=\";A2);C$1:C$65536)", Pkg);
    EXPECT_EQ(Main.GetValue(At("D2")), Num(70));
    Main.SetValue(At("A3"), Num(5));
    EXPECT_EQ(Main.GetValue(At("D2")), Num(100));

    // The column total counts only the rows whose hidden value is not zero;
    // blank rows count too, having nothing to add.
    Totals.SetFormula(At("B1"), "=SUMIF(ARM!$C$1:$C$65536;\"<>0\";ARM!$B$1:$B$65536)", Pkg);
    EXPECT_EQ(Totals.GetValue(At("B1")), Num(100));
    Main.SetValue(At("B2"), Num(0));
    EXPECT_EQ(Totals.GetValue(At("B1")), Num(80));

    // As the workstation writes it, with an apostrophe after the first range:
    // no spreadsheet reads that; the cell keeps the text and shows #NAME?.
    ParseError error;
    EXPECT_FALSE(Main.SetFormula(At("D3"), "=SUMIF(A$1:A$65536';CONCATENATE(\"=\";A3);C$1:C$65536)",
                                 Pkg, &error));
    EXPECT_EQ(error.Position, 18u);
    EXPECT_EQ(Main.GetValue(At("D3")), Err(ErrorValue::Name));
}

TEST_F(SheetPackageTest, AutofitIsThePackagesOwn) {
    Main.SetFormula(At("A1"), "=AUTOFIT($БК!$B$2;0;0.001;0.7;$ARM_Итоги!G1>$БК!$B$1)", Pkg);
    EXPECT_EQ(Main.GetValue(At("A1")), Err(ErrorValue::Name));
    EXPECT_EQ(Main.FormulaText(At("A1"), Pkg),
              "=AUTOFIT(БК!$B$2;0;0.001;0.7;ARM_Итоги!G1>БК!$B$1)");
}

} // namespace
} // namespace calc
