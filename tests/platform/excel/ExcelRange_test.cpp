// The object model's ranges: what writing and reading cells gives, where a
// range is, names and intersections.

#include "ExcelTestSupport.h"

#include "platform/excel/XlsxZip.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace Excel;

// Each row goes through the same cell, so one table covers both what a written value becomes and
// how it reads back in three forms. The typed type decides little: text is parsed as if entered by
// hand, so "1,5" turns into a number because the comma is the decimal separator set by the
// fixture, while "1.5" stays text.
TEST_F(ExcelTest, WritingAValueIsTypingIt) {
    struct Case {
        const char* name;
        Variant written;
        TVarType type;       // of Value
        std::string value;   // Value as text (errors as #code)
        bool formula;
        std::string english; // Formula
        std::string local;   // FormulaLocal
    };
    const Case cases[] = {
        {"apostrophe keeps text", "'123", varString, "123", false, "123", "123"},
        {"number in the process separator", "1,5", varDouble, "1,5", false, "1.5", "1,5"},
        {"point is not the separator", "1.5", varString, "1.5", false, "1.5", "1.5"},
        {"formula", "=1+2", varDouble, "3", true, "=1+2", "=1+2"},
        {"function", "=SUM(1,2,3)", varDouble, "6", true, "=SUM(1,2,3)", "=СУММ(1;2;3)"},
        {"text", "Итого по бюджетам", varString, "Итого по бюджетам", false, "Итого по бюджетам",
         "Итого по бюджетам"},
        {"division by zero", "=1/0", varError, "#2007", true, "=1/0", "=1/0"},
        {"error literal", "#N/A", varError, "#2042", false, "#N/A", "#Н/Д"},
        {"boolean word", "TRUE", varBoolean, "True", false, "TRUE", "ИСТИНА"},
        {"double", 2.5, varDouble, "2,5", false, "2.5", "2,5"},
        {"integer", 7, varDouble, "7", false, "7", "7"},
        {"boolean", true, varBoolean, "True", false, "TRUE", "ИСТИНА"},
        {"error value", Variant::MakeError(xlErrRef), varError, "#2023", false, "#REF!", "#ССЫЛКА!"},
        {"empty text clears", "", varEmpty, "", false, "", ""},
        {"empty clears", Variant(), varEmpty, "", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range Cell = At("B2");
        // Old content is put in first so that the two clearing rows start from a filled cell; on a
        // blank one they would pass without clearing.
        Cell.SetValue("старое");
        Cell.SetValue(c.written);
        EXPECT_EQ(VarType(Cell.Value()), c.type);
        // Text turns an error into # and its code, so division by zero compares as "#2007" and a
        // plain number 2007 could not be mistaken for it.
        EXPECT_EQ(Text(Cell.Value()), c.value);
        EXPECT_EQ(Cell.HasFormula().AsBoolean(), c.formula);
        EXPECT_EQ(VarToStr(Cell.Formula()), c.english);
        EXPECT_EQ(VarToStr(Cell.FormulaLocal()), c.local);
    }
}

// The local notation translates function names and uses semicolons between arguments. Both setters
// end in one formula, which either getter can then spell.
TEST_F(ExcelTest, FormulasInEitherNotationAndErrorsDistinguishable) {
    At("A1").SetValue(10);
    At("A2").SetValue(0);
    At("B1").SetFormulaLocal("=ЕСЛИ(A1>5;ОКРУГЛ(A1/3;2);0)");
    EXPECT_EQ(VarToStr(At("B1").Formula()), "=IF(A1>5,ROUND(A1/3,2),0)");
    // 10 is greater than 5, so the first branch runs: 10/3 rounded to two places is 3.33.
    EXPECT_DOUBLE_EQ(At("B1").Value().AsDouble(), 3.33);
    At("B2").SetFormula("=A1/A2");
    EXPECT_TRUE(VarIsError(At("B2").Value2()));
    EXPECT_EQ(At("B2").Value2().ErrorCode(), xlErrDiv0);
    // A value that is an error's code is a number, not an error.
    At("B3").SetValue(2007);
    EXPECT_FALSE(VarIsError(At("B3").Value2()));
    // Recalculated as the cells it reads change.
    At("A2").SetValue(2);
    // B2 was an error while A2 held 0; now it is 10/2 = 5 without B2 being written again.
    EXPECT_DOUBLE_EQ(At("B2").Value2().AsDouble(), 5);
}

// Writing a date through SetValue also gives the cell a date format, and Value then returns a
// date. Value2 ignores that and returns the bare number. SetValue2 stores only the number, so even
// Value reads C4 as a double.
TEST_F(ExcelTest, ValueGivesDatesWhereValue2GivesNumbers) {
    Range Cell = At("C3");
    Cell.SetValue(TDateTime(45352.0));
    EXPECT_EQ(VarType(Cell.Value()), varDate);
    EXPECT_EQ(VarType(Cell.Value2()), varDouble);
    EXPECT_DOUBLE_EQ(Cell.Value2().AsDouble(), 45352);
    EXPECT_EQ(Cell.NumberFormat(), "m/d/yyyy");
    Range Plain = At("C4");
    Plain.SetValue2(TDateTime(45352.0));
    EXPECT_EQ(VarType(Plain.Value()), varDouble);
}

TEST_F(ExcelTest, SeveralCellsReadAndWriteAsArraysFromOne) {
    // The bounds come in pairs, low then high, for each dimension: two rows by three columns,
    // counted from zero. The elements are 0, 1, 2 and 10, 11, 12.
    Variant In = VarArrayCreate({0, 1, 0, 2});
    for (int I = 0; I <= 1; ++I)
        for (int J = 0; J <= 2; ++J)
            In.SetElement(I, J, I * 10 + J);
    At("B2:D3").SetValue(In);
    // The read takes one column more than was written, to show how blank cells come back. The
    // result counts from 1 whatever bounds the written array had.
    const Variant Out = At("B2:E3").Value();
    ASSERT_EQ(VarArrayDimCount(Out), 2);
    EXPECT_EQ(VarArrayLowBound(Out, 1), 1);
    EXPECT_EQ(VarArrayHighBound(Out, 1), 2);
    EXPECT_EQ(VarArrayHighBound(Out, 2), 4);
    // Element (2, 3) counted from one is (1, 2) counted from zero: 1 * 10 + 2 = 12.
    EXPECT_EQ(Out.GetElement(2, 3).AsInteger(), 12);
    EXPECT_TRUE(VarIsEmpty(Out.GetElement(1, 4)));
    // A smaller array leaves #N/A beyond it; a scalar fills every cell.
    At("F1:F3").SetValue(VarArrayOf({Variant(1), Variant(2)}));
    EXPECT_EQ(At("F1").Value().AsInteger(), 1);
    // A one-dimensional array counts as a single row, and that row repeats down the range. F2
    // therefore gets the first element, 1, and not the second.
    EXPECT_EQ(At("F2").Value().AsInteger(), 1);
    At("G1:H2").SetValue("x");
    EXPECT_EQ(VarToStr(At("H2").Value()), "x");
    // No cell here has a formula, so the answer is a plain False. Null is kept for ranges whose
    // cells differ, as A1:A2 does once A1 alone holds a formula.
    EXPECT_TRUE(VarIsNull(At("A1:B2").HasFormula()) == false);
    At("A1").SetFormula("=1");
    EXPECT_TRUE(VarIsNull(At("A1:A2").HasFormula()));
}

TEST_F(ExcelTest, WhereARangeIs) {
    struct Case {
        const char* text;
        std::string address;
        int32_t row, column, cells, rows, columns;
    };
    // The grid is 65536 rows by 256 columns. A range spanning all rows or all columns shortens its
    // address, and when it spans both, the row form wins: A1:IV65536 is "$1:$65536".
    const Case cases[] = {
        {"B3", "$B$3", 3, 2, 1, 1, 1},
        {"$A$1:C4", "$A$1:$C$4", 1, 1, 12, 4, 3},
        {"$F:$F", "$F:$F", 1, 6, 65536, 65536, 1},
        {"F:H", "$F:$H", 1, 6, 3 * 65536, 65536, 3},
        {"3:5", "$3:$5", 3, 1, 3 * 256, 3, 256},
        {"A1:IV65536", "$1:$65536", 1, 1, 256 * 65536, 65536, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Range R = At(c.text);
        EXPECT_EQ(R.Address(), c.address);
        EXPECT_EQ(R.Row(), c.row);
        EXPECT_EQ(R.Column(), c.column);
        EXPECT_EQ(R.Count(), c.cells);
        EXPECT_EQ(R.Rows().Count(), c.rows);
        EXPECT_EQ(R.Columns().Count(), c.columns);
    }
    const Range R = At("C5:E9");
    // Indexes are relative to the range's first cell and count from one, so row 2, column 3 of
    // C5:E9 is E6.
    EXPECT_EQ(R.Cells(2, 3).Address(), "$E$6");
    EXPECT_EQ(R.Rows().Cells(1, 1).Address(), "$C$5");
    EXPECT_EQ(R.Cells(7, 1).Address(), "$C$11"); // beyond the range, not the grid
    // Item's unit depends on how the range was obtained: after Rows() it is a whole row of the
    // range, after Columns() a column, otherwise one cell. Cells counts single cells even after
    // Rows().
    EXPECT_EQ(R.Rows().Item(2).Address(), "$C$6:$E$6");
    EXPECT_EQ(R.Columns().Item(3).Address(), "$E$5:$E$9");
    // A single index runs along each row before moving down. The range is three cells wide, so the
    // fourth is the first cell of its second row.
    EXPECT_EQ(R.Item(4).Address(), "$C$6");
    EXPECT_EQ(R.EntireColumn().Address(), "$C:$E");
    EXPECT_EQ(R.EntireRow().Address(), "$5:$9");
    EXPECT_EQ(Sheet().Cells(65536, 256).Address(), "$IV$65536");
    // Leaving the range is allowed, leaving the grid is not: one past the last row or column
    // raises.
    EXPECT_THROW(Sheet().Cells(65537, 1), EOleError);
    EXPECT_THROW(Sheet().Cells(1, 257), EOleError);
    // The corners may be given in any order; the address is normalised to top left and bottom
    // right.
    EXPECT_EQ(Sheet().Range(At("D4"), At("B2")).Address(), "$B$2:$D$4");
    EXPECT_EQ(Sheet().Cells().Address(), "$1:$65536");
}

TEST_F(ExcelTest, NamesIntersectionsAndMissingNames) {
    Worksheet S = Sheet();
    S.Range("A10:IV10").SetName("Итого");
    S.Range("A5:IV8").SetName("Строки");
    S.Range("F1").SetValue(1);
    // A space between two references is the intersection operator, so column F and the row named
    // "Итого" meet in F10.
    EXPECT_EQ(S.Range("$F:$F Итого").Address(), "$F$10");
    EXPECT_EQ(S.Range("Итого").Address(), "$10:$10");
    const Excel::Application App;
    EXPECT_EQ(App.Intersect(S.Range("Строки"), S.Range("$F:$F")).Address(), "$F$5:$F$8");
    // Intersecting disjoint ranges is no error and gives a null range. Text that is neither an
    // address nor a defined name raises instead.
    EXPECT_TRUE(App.Intersect(S.Range("Строки"), S.Range("Итого")).IsNull());
    EXPECT_THROW(S.Range("Заголовок"), EOleError);
    EXPECT_THROW(S.Range("CALCULATED1"), EOleError);
    EXPECT_THROW(S.Range("not an address ("), EOleError);

    // A sum over the column within the data rows, by the intersection operator.
    S.Range("F5").SetValue(2);
    S.Range("F8").SetValue(3);
    // "Строки" is rows 5 to 8, so F5 and F8 give 2 + 3 = 5. The 1 in F1 lies outside it, and so
    // does F10 itself, which keeps the formula from reading its own cell.
    S.Range("$F:$F Итого").SetValue("=SUM($F:$F Строки)");
    EXPECT_DOUBLE_EQ(S.Range("F10").Value().AsDouble(), 5);
}

TEST_F(ExcelTest, NamesListBareAtBookLevelAndWithTheSheetInFront) {
    Worksheet S = Sheet();
    S.SetName("Расчет");
    // Names added through the sheet belong to the sheet. A name set on a range goes to the book,
    // unless the text carries the sheet in front as for C3.
    S.Names().Add("РасчетныйЛист", "=Расчет!$A$1");
    S.Range("B2").SetName("Фонд");
    S.Range("C3").SetName("Расчет!Версия");
    // The sheet lists only its own two names; the book's list holds these and "Фонд".
    ASSERT_EQ(S.Names().Count(), 2);
    EXPECT_EQ(S.Names().Item(1).Name(), "'Расчет'!Версия");
    EXPECT_EQ(S.Names().Item(2).Name(), "'Расчет'!РасчетныйЛист");
    const Names All = Book().Names();
    ASSERT_EQ(All.Count(), 3);
    std::vector<std::string> Listed;
    for (int I = 1; I <= All.Count(); ++I)
        Listed.push_back(All.Item(I).Name());
    EXPECT_EQ(Listed, (std::vector<std::string>{"'Расчет'!Версия", "'Расчет'!РасчетныйЛист", "Фонд"}));
    EXPECT_EQ(All.Item("Фонд").RefersTo(), "=Расчет!$B$2");
    EXPECT_EQ(All.Item("Фонд").RefersToRange().Address(), "$B$2");
    // The first Name gives the name object defined for the range, the second its text. A range
    // without a name gives a null object, as D4 does.
    EXPECT_EQ(S.Range("C3").Name().Name(), "'Расчет'!Версия");
    EXPECT_TRUE(S.Range("D4").Name().IsNull());
    // Redefining a name moves it.
    S.Range("B5").SetName("Фонд");
    EXPECT_EQ(S.Range("Фонд").Address(), "$B$5");
    EXPECT_THROW(All.Item(4), EOleError);
    EXPECT_THROW(All.Item("Нет"), EOleError);
    All.Item("Фонд").Delete();
    EXPECT_THROW(S.Range("Фонд"), EOleError);
}

TEST_F(ExcelTest, UsedRangeIsTheBoxOfUsedCells) {
    EXPECT_EQ(Sheet().UsedRange().Address(), "$A$1");
    At("C2").SetValue(1);
    At("E6").SetValue("x");
    // A changed lock makes a cell used even though it holds no value. D9 thus stretches the box to
    // row 9: rows 2 to 9 are 8, columns C to E are 3.
    At("D9").SetLocked(false);
    const Range Used = Sheet().UsedRange();
    EXPECT_EQ(Used.Address(), "$C$2:$E$9");
    EXPECT_EQ(Used.Rows().Count(), 8);
    EXPECT_EQ(Used.Columns().Count(), 3);
}

TEST_F(ExcelTest, IDsStayInMemoryOnly) {
    At("A7").SetID("ROWSID=\"ZC_BUDGET_ID=5\"");
    At("A7").SetValue("Бюджет");
    EXPECT_EQ(At("A7").ID(), "ROWSID=\"ZC_BUDGET_ID=5\"");
    EXPECT_EQ(At("A8").ID(), "");
    const std::vector<uint8_t> Bytes = Container.SaveToVariant();
    const std::string Package(Bytes.begin(), Bytes.end());
    // The parts are searched unpacked, since compressed bytes of the package would hide the text.
    for (const auto& [Name, Part] : XlsxZip::Read(Package))
        EXPECT_EQ(Part.find("ZC_BUDGET_ID"), std::string::npos) << Name;
    Reload();
    EXPECT_EQ(At("A7").ID(), "");
    EXPECT_EQ(VarToStr(At("A7").Value()), "Бюджет");
}

TEST_F(ExcelTest, SheetsOfTheBook) {
    Workbook W = Book();
    EXPECT_EQ(W.Worksheets().Count(), 1);
    EXPECT_EQ(W.ActiveSheet().Name(), "Лист1");
    W.ActiveSheet().SetName("Новый лист");
    EXPECT_EQ(Sheet().Name(), "Новый лист");
    // The code name keeps the first name when the sheet is renamed.
    EXPECT_EQ(Sheet().CodeName(), "Лист1");
    const Worksheet First = Sheet();
    // The second argument is the sheet to insert after. The new sheet can be called "Лист1"
    // because the rename freed that name, and it becomes the active one.
    Worksheet Second = W.Worksheets().Add(nullptr, &First);
    EXPECT_EQ(Second.Name(), "Лист1");
    EXPECT_EQ(Second.Index(), 2);
    EXPECT_EQ(W.ActiveSheet(), Second);
    EXPECT_EQ(W.Sheets().Count(), 2);
    EXPECT_EQ(W.Sheets().Item(2).Name(), "Лист1");
    // Sheet names are compared without regard to case, so this clashes with "Новый лист". The next
    // name fails for its slash.
    EXPECT_THROW(Second.SetName("новый ЛИСТ"), EOleError);
    EXPECT_THROW(Second.SetName("a/b"), EOleError);
    Sheet().Activate();
    EXPECT_EQ(W.ActiveSheet().Index(), 1);
    EXPECT_EQ(Second.Parent(), W);
    EXPECT_EQ(W.Windows(1).WindowState(), xlNormal);
    W.Windows(1).SetWindowState(xlMaximized);
    W.Windows(1).SetVisible(false);
    EXPECT_FALSE(W.Windows(1).Visible());
    EXPECT_THROW(W.Windows(2), EOleError);
    EXPECT_EQ(W.Charts().Count(), 0);
    // A book without links answers Empty, not an array of no elements, so callers must test before
    // indexing.
    EXPECT_TRUE(VarIsEmpty(W.LinkSources(xlExcelLinks)));
}

TEST_F(ExcelTest, HandlesRideInVariantsAndFailOnceTheirBookIsGone) {
    const Range R = At("B2");
    const Range Back = Range::FromVariant(R.ToVariant());
    EXPECT_EQ(Back, R);
    EXPECT_TRUE(Range::FromVariant(Variant()).IsNull());
    EXPECT_EQ(Workbook::FromVariant(Book().ToVariant()), Book());
    // Handles may outlive the book. Using one afterwards raises an error that can be caught.
    Container.DestroyObject();
    EXPECT_EQ(Container.State(), osEmpty);
    EXPECT_THROW(R.Value(), EOleError);
    EXPECT_THROW(Container.OleObject(), EOleError);
}

} // namespace
