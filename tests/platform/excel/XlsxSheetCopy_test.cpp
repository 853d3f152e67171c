// Copying sheets within a book and into another, as the program's Copy does.

#include "XlsxFixtures.h"

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxSheetCopy.h"
#include "platform/excel/XlsxWriter.h"

#include <gtest/gtest.h>

namespace {

// Copies sheets with XlsxSheetCopy::Copy, which takes the target book, the source book, the
// sheet's index there and the position for the copy, and returns the new sheet. The tests follow
// what has to change along with it: sheet and code names, defined names, style indexes, formulas,
// the active sheet and the package parts behind drawings and comments. ExcelBook loads a stored
// fixture afresh, so a test may alter its book freely. Removing a sheet is checked at the end as
// the reverse case.
XlsxPackage ExcelBook()
{
    return XlsxReader::Load(PackParts(FixtureParts("excel_book")));
}

// Reduces names to text, formula and scope, in stored order, where -1 means the whole book.
std::vector<std::tuple<std::string, std::string, int32_t>> NamesOf(const XlsxPackage& Book)
{
    std::vector<std::tuple<std::string, std::string, int32_t>> Names;
    for (const XlsxDefinedName& N : Book.DefinedNames)
        Names.emplace_back(N.Name, N.Formula, N.LocalSheet);
    return Names;
}

TEST(XlsxSheetCopy, CopiesASheetWithinItsBook)
{
    XlsxPackage Book = ExcelBook();
    // Source and target are the same book here, so the sheet is read from the list it is inserted
    // into.
    XlsxSheet& Copy = XlsxSheetCopy::Copy(Book, Book, 0, 1);
    EXPECT_EQ(Copy.Name, "Лист1 (2)");
    // Лист1 is taken as a code name, so a number is put directly behind it. Unlike a sheet name,
    // it gets no blank or brackets.
    EXPECT_EQ(Copy.CodeName, "Лист11");
    ASSERT_EQ(Book.Sheets.size(), 4u);
    EXPECT_EQ(Book.Sheets[1].Name, "Лист1 (2)");
    // The active sheet is tracked by position and moves from 2 to 3, because the copy was inserted
    // before it.
    EXPECT_EQ(Book.ActiveSheet, 3);
    // Only names local to the sheet are doubled, with scope 1 and the copy's name, which needs
    // quotes because of its blank and brackets. Book-level names exist already and still refer to
    // the original.
    EXPECT_EQ(NamesOf(Book), (std::vector<std::tuple<std::string, std::string, int32_t>>{
                                 {"_xlnm.Print_Area", "Лист1!$A$1:$E$6", 0},
                                 {"Итого", "Лист1!$B$6", -1},
                                 {"РасчетныйЛист", "Лист1!$A$1:$E$6", 0},
                                 {"Ставка", "0.13", -1},
                                 {"_xlnm.Print_Area", "'Лист1 (2)'!$A$1:$E$6", 1},
                                 {"РасчетныйЛист", "'Лист1 (2)'!$A$1:$E$6", 1},
                             }));

    const TParts Saved = UnpackParts(XlsxWriter::Save(Book));
    // The copy has parts of its own; the original keeps its.
    for (const char* Part : {"xl/worksheets/sheet3.xml", "xl/drawings/drawing3.xml", "xl/charts/chart3.xml",
                             "xl/drawings/vmlDrawing2.vml", "xl/comments2.xml", "xl/printerSettings/printerSettings2.bin",
                             "xl/drawings/drawing1.xml", "xl/charts/chart1.xml"}) {
        SCOPED_TRACE(Part);
        EXPECT_TRUE(Saved.contains(Part));
    }
    // The chart itself is copied byte for byte; it is the drawing's relationship that has to point
    // to the new part.
    EXPECT_EQ(Saved.at("xl/charts/chart3.xml"), Saved.at("xl/charts/chart1.xml"));
    EXPECT_NE(Saved.at("xl/drawings/_rels/drawing3.xml.rels").find(R"(Target="/xl/charts/chart3.xml")"),
              std::string::npos);
    // The new part also needs its content type declared, or the package would not say what it is.
    EXPECT_NE(Saved.at("[Content_Types].xml").find(R"(<Override PartName="/xl/charts/chart3.xml")"), std::string::npos);
    const XlsxPackage Back = XlsxReader::Load(PackParts(Saved));
    ASSERT_EQ(Back.Sheets.size(), 4u);
    EXPECT_EQ(Back.Sheets[1].FindCell({1, 4})->Formula, "B2+C2");
    EXPECT_EQ(Back.Sheets[1].File.Relationships.size(), 4u);
    EXPECT_EQ(Back.Sheets[3].Name, "Диаграмма1");
    EXPECT_EQ(Back.ActiveSheet, 3);
}

TEST(XlsxSheetCopy, CopiesASheetIntoAnotherBook)
{
    const XlsxPackage Template = ExcelBook();
    XlsxPackage Book = XlsxPackage::NewWorkbook();
    XlsxSheet& Copy = XlsxSheetCopy::Copy(Book, Template, 0, 1);
    // The new workbook already has a Лист1, so the copy is numbered even though it is the first
    // from this template.
    EXPECT_EQ(Copy.Name, "Лист1 (2)");
    EXPECT_EQ(Copy.CodeName, "Лист1");
    // Formats come into the book's styles with their number formats and locks.
    const XlsxCellFormat B2 = Book.Styles.CellFormat(Copy.FindCell({1, 1})->Style);
    EXPECT_FALSE(B2.Locked);
    EXPECT_EQ(B2.NumberFormat, "#,##0.00\"р.\"");
    EXPECT_EQ(Book.Styles.CellFormat(Copy.FindCell({1, 2})->Style).NumberFormat, "#,##0.00");
    // Column styles are translated along with cell styles and reach the same index.
    EXPECT_EQ(Copy.Columns[1].Style, Copy.FindCell({1, 2})->Style);
    EXPECT_TRUE(XlsxProtection::CheckPassword(*Copy.Protection, "секрет"));
    // Its own names, and the book-level name that refers to it.
    EXPECT_EQ(NamesOf(Book), (std::vector<std::tuple<std::string, std::string, int32_t>>{
                                 {"_xlnm.Print_Area", "'Лист1 (2)'!$A$1:$E$6", 1},
                                 {"Итого", "'Лист1 (2)'!$B$6", -1},
                                 {"РасчетныйЛист", "'Лист1 (2)'!$A$1:$E$6", 1},
                             }));
    // A second copy: the book has that name now, so the copy keeps its own.
    XlsxSheet& Second = XlsxSheetCopy::Copy(Book, Template, 0, 2);
    EXPECT_EQ(Second.Name, "Лист1 (3)");
    EXPECT_EQ(Second.CodeName, "Лист11");
    // The name is local to the second copy, at index 2, so the book-level name can go on meaning
    // the first one.
    ASSERT_GE(Book.NameIndex("Итого", 2), 0);
    EXPECT_EQ(Book.DefinedNames[static_cast<std::size_t>(Book.NameIndex("Итого", 2))].Formula, "'Лист1 (3)'!$B$6");
    EXPECT_EQ(Book.DefinedNames[static_cast<std::size_t>(Book.NameIndex("Итого"))].Formula, "'Лист1 (2)'!$B$6");

    const XlsxPackage Back = XlsxReader::Load(XlsxWriter::Save(Book));
    ASSERT_EQ(Back.Sheets.size(), 3u);
    EXPECT_EQ(Back.Sheets[2].FindCell({0, 2})->Text, "Расчёт на 2024 год");
    EXPECT_FALSE(Back.Styles.CellFormat(Back.Sheets[2].FindCell({1, 1})->Style).Locked);
    // The same formats are taken over once.
    EXPECT_EQ(Back.Sheets[1].FindCell({1, 1})->Style, Back.Sheets[2].FindCell({1, 1})->Style);
    // Each of the two copies has a drawing part of its own.
    EXPECT_TRUE(Back.File.Parts.contains("xl/drawings/drawing1.xml"));
    EXPECT_TRUE(Back.File.Parts.contains("xl/drawings/drawing2.xml"));
}

TEST(XlsxSheetCopy, MakesTheCopysOwnReferencesReferToIt)
{
    XlsxPackage Source = XlsxPackage::NewWorkbook("Шаблон");
    // Refers to its own sheet without and with quotes, and to another sheet.
    Source.Sheets[0].CellAt({0, 0}).SetFormula("Шаблон!B1+'Шаблон'!C1+Другой!D1");
    Source.AddWorksheet("Другой");
    XlsxPackage Book = XlsxPackage::NewWorkbook("Шаблон");
    const XlsxSheet& Copy = XlsxSheetCopy::Copy(Book, Source, 0, 0);
    // Both references to the sheet itself follow the new name. Left alone, they would silently
    // read the target's own Шаблон. The reference to Другой stays, although the target has no such
    // sheet.
    EXPECT_EQ(Copy.FindCell({0, 0})->Formula, "'Шаблон (2)'!B1+'Шаблон (2)'!C1+Другой!D1");
    EXPECT_EQ(Book.Sheets[1].Name, "Шаблон");
    // Inserting at position 0 pushes the active sheet from 0 to 1.
    EXPECT_EQ(Book.ActiveSheet, 1);
}

TEST(XlsxSheetCopy, CountsCopiesOfCopiesOn)
{
    XlsxPackage Book = XlsxPackage::NewWorkbook();
    EXPECT_EQ(XlsxSheetCopy::Copy(Book, Book, 0, 1).Name, "Лист1 (2)");
    // An existing number is counted on, so this is not "Лист1 (2) (2)".
    EXPECT_EQ(XlsxSheetCopy::Copy(Book, Book, 1, 2).Name, "Лист1 (3)");
    // This name has the full 31 characters Excel allows. The suffix takes 4, so the base is cut to
    // 27.
    Book.AddWorksheet("Расчёт трансфертов бюджетам 202");
    EXPECT_EQ(XlsxSheetCopy::Copy(Book, Book, 3, 4).Name, "Расчёт трансфертов бюджетам (2)");
    // Brackets without a number are part of the name, and the suffix is added after them.
    Book.AddWorksheet("Итоги (x)");
    EXPECT_EQ(XlsxSheetCopy::Copy(Book, Book, 5, 6).Name, "Итоги (x) (2)");
}

TEST(XlsxSheetCopy, RefusesWhatCannotBeCopied)
{
    const XlsxPackage Book = XlsxPackage::NewWorkbook();
    XlsxPackage Target = XlsxPackage::NewWorkbook();
    try {
        // The index counts from 0, while the message counts from 1, so 3 is reported as sheet 4.
        XlsxSheetCopy::Copy(Target, Book, 3, 0);
        ADD_FAILURE() << "copied";
    } catch (const EXlsxError& E) {
        EXPECT_EQ(E.Message(), "There is no sheet 4 to copy");
    }
}

TEST(XlsxSheetCopy, RemovesASheetWithItsNames)
{
    XlsxPackage Book = ExcelBook();
    Book.RemoveSheet(0);
    // Names local to the removed sheet go with it. Итого belongs to the book and stays, its
    // formula text unchanged.
    EXPECT_EQ(NamesOf(Book), (std::vector<std::tuple<std::string, std::string, int32_t>>{
                                 {"Итого", "Лист1!$B$6", -1}, {"Ставка", "0.13", -1}}));
    // The active sheet was at 2 and moves down with the sheets behind the removed one.
    EXPECT_EQ(Book.ActiveSheet, 1);
    Book.RemoveSheet(1);
    // Now the active sheet itself, the last one, is removed, and the one before it takes over.
    EXPECT_EQ(Book.ActiveSheet, 0);
    EXPECT_EQ(Book.Sheets.size(), 1u);
}

} // namespace
