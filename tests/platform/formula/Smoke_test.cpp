/*
 * Takes one small workbook through entering values, recalculating, printing in Russian notation,
 * naming rows and inserting a row above them all.
 */
#include "FormulaTestSupport.h"

#include "platform/formula/FormulaPrinter.h"

namespace calc {
namespace {

TEST(Smoke, Basic) {
    Workbook wb;
    Sheet& s = wb.AddSheet("Лист1");
    s.SetValue(At("A1"), Num(2));
    s.SetValue(At("A2"), Num(3));
    EXPECT_TRUE(s.SetFormula(At("B1"), "=SUM(A1:A2)*2"));
    EXPECT_EQ(s.GetValue(At("B1")), Num(10));
    s.SetValue(At("A1"), Num(5));
    EXPECT_EQ(s.GetValue(At("B1")), Num(16));
    EXPECT_EQ(s.FormulaText(At("B1"), Notation::Russian()), "=СУММ(A1:A2)*2");
    wb.DefineName("Строки", Area{s.Id(), Rng("A1:IV2")});
    s.SetFormula(At("C5"), "=SUM($A:$A Строки)");
    EXPECT_EQ(s.GetValue(At("C5")), Num(8));
    // With a new row on top, B1 is now B2, C5 is C6 and the named rows 1:2 are 2:3, while the sum
    // stays 5+3 = 8.
    s.InsertRows(0, 1);
    EXPECT_EQ(s.FormulaText(At("B2")), "=SUM(A2:A3)*2");
    EXPECT_EQ(s.GetValue(At("C6")), Num(8));
    EXPECT_EQ(*wb.NameDefinition("Строки", NoSheet), "=Лист1!$2:$3");
}

} // namespace
} // namespace calc
