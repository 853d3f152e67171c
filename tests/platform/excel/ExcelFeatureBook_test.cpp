// A book with everything the package holds, loaded into the object model,
// saved and loaded again: nothing is lost, the engine's values replace the
// cached ones, and a second round changes nothing more.

#include "ExcelTestSupport.h"
#include "XlsxFixtures.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace Excel;

// The cells of NOW() and RAND(), whose values the test does not fix (the
// engine has neither function: #NAME?).
const XlsxCellRef Volatile[] = {{3, 4}, {4, 4}};

void SameVolatileValues(XlsxPackage& Into, const XlsxPackage& From) {
    for (const XlsxCellRef At : Volatile) {
        XlsxCell& C = Into.Sheets[0].Cells.at(At);
        const XlsxCell& F = From.Sheets[0].Cells.at(At);
        C.Type = F.Type;
        C.Number = F.Number;
        C.Text = F.Text;
    }
}

TEST_F(ExcelTest, AFeatureBookKeepsEverythingThroughTheObjectModel) {
    Load(FeatureBook());
    const XlsxPackage Once = Saved();

    // What the engine changes: names as it prints them, the values it
    // computes in place of the file's, code names for sheets without one.
    // Formulas nothing touched keep the file's own text ("СУММ(Итого)").
    XlsxPackage Expected = FeatureBook();
    XlsxSheet& S = Expected.Sheets[0];
    S.Cells.at({3, 5}).SetNumber(2.8);
    S.Cells.at({3, 1}).SetNumber(Once.Sheets[0].Cells.at({3, 1}).Number);
    SameVolatileValues(Expected, Once);
    Expected.Sheets[2].CodeName = "Лист3";
    Expected.Sheets[3].CodeName = "Лист4";
    for (XlsxDefinedName& N : Expected.DefinedNames)
        for (const auto& [From, To] : {std::pair{"'Расчет'!", "Расчет!"}, {"'Скрытый'!", "Скрытый!"}})
            if (N.Formula.starts_with(From))
                N.Formula = To + N.Formula.substr(std::string_view(From).size());
    ExpectSameBook(Expected, Once);
    EXPECT_DOUBLE_EQ(Once.Sheets[0].Cells.at({3, 1}).Number, 2.8);
    EXPECT_EQ(Once.File.Parts.size(), FeatureBook().File.Parts.size());

    // Through the model: the kept formulas read as formulas with the file's
    // values, the names and sheets as they were.
    EXPECT_DOUBLE_EQ(At("F4").Value().AsDouble(), 2.8);
    EXPECT_EQ(VarToStr(At("A5").Formula()), "=ROW(A5:A7)");
    EXPECT_TRUE(At("A5").HasFormula().AsBoolean());
    EXPECT_DOUBLE_EQ(At("A5").Value().AsDouble(), 1);
    EXPECT_EQ(VarToStr(At("C5").Formula()), "=TABLE(H1,H2)");
    EXPECT_EQ(VarToStr(At("A8").Value()), "Жирный курсив");
    EXPECT_EQ(VarType(At("C8").Value()), varDate);
    EXPECT_FALSE(At("E8").Locked().AsBoolean());
    EXPECT_EQ(VarToStr(At("IV65536").Value()), "the last cell");
    EXPECT_EQ(Book().Sheets().Count(), 4);
    EXPECT_TRUE(Sheet().ProtectContents());
    EXPECT_TRUE(Sheet().Protection().AllowFormattingColumns);
    EXPECT_THROW(Sheet().Unprotect("не тот"), EOleError);
    Book().Worksheets().Item("Скрытый").Unprotect("секрет");
    EXPECT_FALSE(Book().Worksheets().Item("Скрытый").ProtectContents());
    Book().Worksheets().Item("Скрытый").Protect({.Password = "password"});
    EXPECT_EQ(Book().Names().Item("Строки").RefersToRange().Address(), "$5:$7");
    EXPECT_EQ(Book().Names().Item("'Скрытый'!РасчетныйЛист").RefersTo(), "=Скрытый!$A$1");
    EXPECT_FALSE(Book().Names().Item("'Расчет'!_xlnm.Print_Area").Visible());

    // A second round: the same book (but the new hash of the protection
    // protected again, and the volatile values).
    Reload();
    XlsxPackage Twice = Saved();
    SameVolatileValues(Twice, Once);
    XlsxPackage First = Once;
    First.Sheets[1].Protection = Twice.Sheets[1].Protection;
    ExpectSameBook(First, Twice);

    // A formula written anew, or moved by an insertion, has the engine's text.
    Sheet().Unprotect("пароль");
    At("F4").SetFormula("=СУММ(Итого)*1");
    EXPECT_EQ(Saved().Sheets[0].Cells.at({3, 5}).Formula, "SUM(Итого)*1");
    EXPECT_EQ(Saved().Sheets[0].Cells.at({3, 2}).Formula, "A2&\" (\"&ROW()&\")\"");
    EXPECT_THROW(At("1:1").Insert(), Exception); // the last row holds a cell
    At("IV65536").ClearContents();
    At("1:1").Insert();
    EXPECT_EQ(Saved().Sheets[0].Cells.at({4, 1}).Formula, "SUM($A$2:B2)*2");
}

} // namespace
