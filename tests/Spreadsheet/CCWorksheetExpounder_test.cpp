/*
 * Tests how TCCWorksheetExpounder reads an old calculation workbook through its named ranges and
 * gives back captions, rows, columns and single cells as text. Each test prepares a workbook,
 * makes a reader for it and compares the texts. The reader keeps what it has read, so the order of
 * changes and reads matters: several tests alter the book or inject Excel faults between two reads
 * to show what is remembered and what is asked again.
 */
#include "LegacyBookFixture.h"

#include "Spreadsheet/CCWorksheetExpounder_Object.h"
#include "Spreadsheet/ExcelUtils.h"
#include "platform/excel/ExcelFaults.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using CCWorksheetExpounder_Object::IsExcelTrue;
using CCWorksheetExpounder_Object::SplitRangeText;

// The fixture book has data rows 5 and 6, so the row delta is 4 (first row minus one), the row
// count is 2 and the totals stand in row 7. Column 12 is hidden and counts as a column, but its
// texts read empty.
TEST(CCWorksheetExpounder, ReadsTheLegacyBookOfItsFixture) {
    const auto Book = LoadLegacyBook("income_nodiff");
    TCCWorksheetExpounder Reader(Book->Book());

    EXPECT_EQ(Reader.getCaptions(),
              "Получатель,Плательщик,Территория,\"Доп. КД\",\"Бюджет субъекта РФ\",\"Бюджет городского "
              "округа\",\"Бюджет муниципального района\",\"Бюджет поселения\",Сумма,\"Факт прошлого года\","
              "Поправка,");
    // The hidden column's caption reads empty too.
    EXPECT_EQ(Reader.getRowDelta(), 4);
    EXPECT_EQ(Reader.getTotalsRow(), 7);
    EXPECT_EQ(Reader.getRowCount(), 2);
    EXPECT_EQ(Reader.getColumnCount(), 12);
    EXPECT_EQ(Reader.getDocumentTitle(), "Расчет поступлений");
    EXPECT_EQ(Reader.getDocumentTotals(), "Итого");

    // Got is filled while the table is built, so all the reads happen before the first comparison.
    struct Case {
        const char* Name;
        std::string Got;
        std::string Expected;
    };
    // Formulas are expected in the user's language: a decimal comma, a semicolon between
    // arguments, СУММ and ОКРУГЛ. In row and column texts a formula with a comma is therefore
    // quoted. Addresses outside the data rows or the cells give an empty text, as does a row text
    // that is no number. The hidden column gives a single comma, which is two empty texts for two
    // rows.
    const Case Cases[] = {
        {"a value", Reader.getValue(5, "B"), "ФНС"},
        {"the same by numbers", Reader.getValue(5, 2), "ФНС"},
        {"the same by texts", Reader.getValue("5", "B"), "ФНС"},
        {"a formula in the user's language", Reader.getValue(5, "E"), "=$I$5*0,4"},
        {"a sum formula", Reader.getValue(6, "G"), "=СУММ(E6:F6)"},
        {"a number", Reader.getValue(5, "I"), "1000"},
        {"a hidden column's formula", Reader.getValue(5, "L"), ""},
        {"a hidden column's value", Reader.getValue(6, "L"), ""},
        {"the row above the rows", Reader.getValue(4, "B"), ""},
        {"the row below the rows", Reader.getValue(7, "B"), ""},
        {"a column beyond the cells", Reader.getValue(5, "Z"), ""},
        {"column 0", Reader.getValue(5, 0), ""},
        {"a row that is no number", Reader.getValue("x", "B"), ""},
        {"the first row", Reader.getRow(5),
         "Казна,ФНС,Город,100,\"=$I$5*0,4\",=I5-E5,0,0,1000,,5,"},
        {"the row above", Reader.getRow(4), ""},
        {"a row text that is no number", Reader.getRow("x"), ""},
        {"a column", Reader.getColumn("E"), "\"=$I$5*0,4\",\"=ОКРУГЛ(I6*0,4;2)\""},
        {"the hidden column", Reader.getColumn(12), ","},
        {"beyond the cells", Reader.getColumn("M"), ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Got, c.Expected);
    }
}

// The sheet has a named caption row with a value but lacks the name РасчетныйЛист, so the empty
// answers are due to that missing name alone.
TEST(CCWorksheetExpounder, AWorkbookWithoutCalcSheetReadsEmpty) {
    TLegacyBook Book;
    Book.Container.CreateObject("Excel.Sheet");
    Book.Sheet().Range("$3:$3").SetName("Заголовок");
    Book.Sheet().Range("A3").SetValue("Бюджет");
    TCCWorksheetExpounder Reader(Book.Book());
    EXPECT_EQ(Reader.getRange("Заголовок"), "");
    EXPECT_EQ(Reader.getCaptions(), "");
    EXPECT_EQ(Reader.getColumn(1), "");
    EXPECT_EQ(Reader.getRowCount(), 0);
    EXPECT_EQ(Reader.getColumnCount(), 0);
    EXPECT_EQ(Reader.getDocumentTitle(), "");
    // Without a calc sheet the delta is 0 while the totals row is -1. A failed read gives -1 for
    // both, as a later test shows.
    EXPECT_EQ(Reader.getRowDelta(), 0);
    EXPECT_EQ(Reader.getTotalsRow(), -1);

    // Not remembered: the sheet becoming a calc sheet is found by the next read.
    Book.Sheet().Names().Add("РасчетныйЛист", "='Лист1'!$A$1");
    // The same reader now finds the caption row, so the empty answer given earlier was not kept.
    EXPECT_EQ(Reader.getCaptions(), "Бюджет");
}

TEST(CCWorksheetExpounder, CellTextsAndRangeShapes) {
    const auto Book = BuildLegacyBook(LegacyBookSpec("subfindoc"));
    const Excel::Worksheet S = Book->Sheet();
    S.Range("B5").SetValue("Казна, отдел 1");
    // The Boolean has to be stored as a Variant holding true; the row text below shows it as True.
    S.Range("C5").SetValue(Variant(true));
    S.Range("$B:$C").SetName("Колонки");
    // Added through the sheet's Names, so the name belongs to the sheet and not to the workbook.
    S.Names().Add("ТолькоЛист", "='Расчет'!$A$1");
    TCCWorksheetExpounder Reader(Book->Book());

    // A cell text with a comma and a blank stands quoted in its row, the row in the text.
    const std::string Row = Reader.getRow(5);
    EXPECT_EQ(Row, "Березовский,\"Казна, отдел 1\",True,\"Школа 1\",,1500,");
    EXPECT_EQ(SplitRangeText(Reader.getRange("Строки"))[0][1], "Казна, отдел 1");
    // A Boolean value is no formula.
    EXPECT_EQ(Reader.getValue(5, "C"), "True");
    // Whole columns read as many rows as the used area has (rows 3..7: five), from the top.
    const auto Columns = SplitRangeText(Reader.getRange("Колонки"));
    // The count is asserted, not just expected, because the next lines index into the vector and
    // must not run when it is shorter. Index 4 is sheet row 5, where the values were set; index 0
    // is the empty row 1.
    ASSERT_EQ(Columns.size(), 5u);
    EXPECT_EQ(Columns[4], (std::vector<std::string>{"Казна, отдел 1", "True"}));
    EXPECT_EQ(Columns[0], (std::vector<std::string>{"", ""}));
    // A sheet-level name is not the workbook's, and stays unread once found missing.
    EXPECT_EQ(Reader.getRange("ТолькоЛист"), "");
    // The workbook now has the name, but the earlier miss is remembered. This differs from a
    // missing calc sheet, which is looked for again.
    Book->Book().Names().Add("ТолькоЛист", "='Расчет'!$A$1");
    EXPECT_EQ(Reader.getRange("ТолькоЛист"), "");
    // Names ignore case.
    EXPECT_EQ(Reader.getRange("строки"), Reader.getRange("Строки"));
}

// The first read fills the reader's memory. After it, a changed caption must not show and no
// further range may be fetched.
TEST(CCWorksheetExpounder, ReadsEachRangeFromExcelOnce) {
    const auto Book = BuildLegacyBook(LegacyBookSpec("subfindoc"));
    TCCWorksheetExpounder Reader(Book->Book());
    const std::string First = Reader.getCaptions();
    ExcelFaults::ScopedFaults Faults;
    Faults.Inject("Worksheet.Range", "не должен читаться");
    // The cell is changed through Cells and not Range, so this line does not use up the fault
    // armed above.
    Book->Sheet().Cells(3, 1).SetValue("Изменено");
    EXPECT_EQ(Reader.getCaptions(), First);
    // The fault is still waiting, which proves that the second getCaptions() did not go through
    // Worksheet.Range.
    EXPECT_TRUE(ExcelFaults::Pending());
}

// getRange() lets the Excel error through to its caller. The inner block limits the fault to that
// one read; the read after it must succeed, so the failure may not be stored as an empty range.
TEST(CCWorksheetExpounder, FailuresReadingARangePassAndCacheNothing) {
    const auto Book = BuildLegacyBook(LegacyBookSpec("subfindoc"));
    TCCWorksheetExpounder Reader(Book->Book());
    {
        ExcelFaults::ScopedFaults Faults;
        Faults.Inject("Range.Value", "сбой чтения");
        EXPECT_THROW(Reader.getRange("Заголовок"), EOleError);
    }
    EXPECT_NE(Reader.getCaptions(), "");
}

// Unlike getRange(), these two questions swallow the Excel error and answer -1.
TEST(CCWorksheetExpounder, AFailingRowNumberIsAskedAgain) {
    const auto Book = BuildLegacyBook(LegacyBookSpec("subfindoc"));
    TCCWorksheetExpounder Reader(Book->Book());
    {
        ExcelFaults::ScopedFaults Faults;
        // Two faults are armed because both questions inside the block have to fail.
        Faults.Inject("Range.Row", "сбой").Inject("Range.Row", "сбой", 2);
        EXPECT_EQ(Reader.getRowDelta(), -1);
        EXPECT_EQ(Reader.getTotalsRow(), -1);
    }
    // The hidden column's caption reads empty too.
    EXPECT_EQ(Reader.getRowDelta(), 4);
    EXPECT_EQ(Reader.getTotalsRow(), 7);
}

// Only values recognised as false give false: false itself, Null, the number 0, and the texts 0
// and FALSE in either case. An empty Variant counts as true, so it must not be confused with Null.
TEST(CCWorksheetExpounder, ExcelFlags) {
    struct Case {
        const char* Name;
        Variant Flag;
        bool Expected;
    };
    const Case Cases[] = {
        {"true", Variant(true), true},   {"false", Variant(false), false},
        {"null", Null(), false},         {"text FALSE", Variant("FALSE"), false},
        {"text false", Variant("false"), false}, {"text 0", Variant("0"), false},
        {"number 0", Variant(0), false}, {"number 1", Variant(1), true},
        {"empty", Variant(), true},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsExcelTrue(c.Flag), c.Expected);
    }
}

} // namespace
