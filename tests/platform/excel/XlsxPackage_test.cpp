// The model's own helpers: column spans split and read, row heights, lookups.

#include "platform/excel/XlsxPackage.h"
#include "platform/excel/XlsxZip.h"

#include "platform/excel/XlsxError.h"

#include <gtest/gtest.h>

namespace {

// Drives the sheet and workbook model directly through its setters and lookups, with no file read
// or written, and then checks the zip layer by packing entries and unpacking them again. The
// column test reduces a sheet to a list of TSpan values, whose defaulted equality lets one
// comparison cover bounds, width, hidden flag, order and number of spans. Row, column and sheet
// indexes are zero-based here, unlike the numbers in a file.
struct TSpan {
    int32_t first;
    int32_t last;
    double width;
    bool hidden;
    bool operator==(const TSpan&) const = default;
};

// Keeps the stored order, so an edit that leaves the right spans in the wrong places fails too.
std::vector<TSpan> Spans(const XlsxSheet& Sheet)
{
    std::vector<TSpan> Spans;
    for (const XlsxColumn& C : Sheet.Columns)
        Spans.push_back({C.First, C.Last, C.Width, C.Hidden});
    return Spans;
}

TEST(XlsxPackage, SplitsColumnSpansToChangeOneColumn)
{
    XlsxSheet Sheet;
    XlsxColumn Span;
    Span.First = 2;
    Span.Last = 6;
    Span.Width = 5;
    Sheet.Columns.push_back(Span);
    struct Case {
        const char* name;
        void (*edit)(XlsxSheet&);
        std::vector<TSpan> spans;
    };
    // Changing one column inside a span cuts it into up to three, and the pieces inherit the
    // width: hiding 4 in 2..6 gives 2..3, 4..4 and 5..6, all 5 wide. At either end only two pieces
    // remain, never an empty one. Widths are stored with cell padding: 10 characters of 7 pixels
    // plus 5 make 75 pixels, and 75/7 cut down to a 256th is 10.7109375.
    const Case cases[] = {
        {"inside", [](XlsxSheet& S) { S.SetColumnHidden(4, true); }, {{2, 3, 5, false}, {4, 4, 5, true}, {5, 6, 5, false}}},
        {"first of the span", [](XlsxSheet& S) { S.SetColumnHidden(2, true); }, {{2, 2, 5, true}, {3, 6, 5, false}}},
        {"last of the span", [](XlsxSheet& S) { S.SetColumnHidden(6, true); }, {{2, 5, 5, false}, {6, 6, 5, true}}},
        {"before the span", [](XlsxSheet& S) { S.SetColumnWidth(0, 10); }, {{0, 0, 10.7109375, false}, {2, 6, 5, false}}},
        {"after the span", [](XlsxSheet& S) { S.SetColumnWidth(9, 10); }, {{2, 6, 5, false}, {9, 9, 10.7109375, false}}},
        {"showing a column without an entry", [](XlsxSheet& S) { S.SetColumnHidden(0, false); }, {{2, 6, 5, false}}},
        {"hiding a column without a width", [](XlsxSheet& S) { S.SetColumnHidden(0, true); },
         {{0, 0, 9.140625, true}, {2, 6, 5, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy, so that each case starts from the one uncut span.
        XlsxSheet S = Sheet;
        c.edit(S);
        EXPECT_EQ(Spans(S), c.spans);
    }
}

TEST(XlsxPackage, ReadsWidthsAndHeightsWithTheirDefaults)
{
    XlsxSheet Sheet;
    EXPECT_DOUBLE_EQ(Sheet.ColumnWidth(5), 8.43);
    EXPECT_DOUBLE_EQ(Sheet.RowHeight(5), 15);
    // The stored default includes the padding: 12.7109375 * 7 is about 89 pixels, less 5 leaves
    // 84, which is 12 characters. Row heights are in points and come back unchanged.
    Sheet.SheetFormat.Set("defaultColWidth", "12.7109375");
    Sheet.SheetFormat.Set("defaultRowHeight", "12.75");
    EXPECT_DOUBLE_EQ(Sheet.ColumnWidth(5), 12);
    EXPECT_DOUBLE_EQ(Sheet.RowHeight(5), 12.75);
    Sheet.SetColumnWidth(5, 16.86);
    Sheet.SetRowHeight(5, 0);
    EXPECT_DOUBLE_EQ(Sheet.ColumnWidth(5), 16.86);
    EXPECT_DOUBLE_EQ(Sheet.RowHeight(5), 0);
    // A height of zero and the hidden flag are separate; setting the first must not set the
    // second.
    EXPECT_FALSE(Sheet.RowHidden(5));
    Sheet.SetRowHidden(5, true);
    EXPECT_TRUE(Sheet.RowHidden(5));
    // Showing a row that has no entry must not create one.
    Sheet.SetRowHidden(7, false);
    EXPECT_FALSE(Sheet.Rows.contains(7));
}

TEST(XlsxPackage, FindsSheetsAndNamesWithoutCase)
{
    XlsxPackage Book = XlsxPackage::NewWorkbook();
    Book.AddWorksheet("Данные");
    // The same name may exist once for the book (-1) and once for a sheet (1).
    Book.DefinedNames = {{"Итого", "A1", -1, false, {}}, {"Итого", "A2", 1, false, {}}};
    EXPECT_EQ(Book.SheetIndex("ЛИСТ1"), 0);
    EXPECT_EQ(Book.SheetIndex("данные"), 1);
    EXPECT_EQ(Book.SheetIndex("Лист3"), -1);
    EXPECT_EQ(Book.NameIndex("ИТОГО"), 0);
    EXPECT_EQ(Book.NameIndex("итого", 1), 1);
    // A lookup in a sheet's scope does not fall back to the book-level name.
    EXPECT_EQ(Book.NameIndex("Итого", 0), -1);
}

TEST(XlsxPackage, ValuesReplaceEachOther)
{
    XlsxCell C;
    C.SetString("x");
    C.Rich = std::make_shared<XlsxRichText>();
    C.SetNumber(2);
    EXPECT_EQ(C.Type, XlsxValueType::Number);
    EXPECT_EQ(C.Text, "");
    C.SetFormula("A1");
    // Setting a value keeps the formula, since a formula cell also carries its last result. A
    // boolean is held as 1 or 0 in Number.
    C.SetBoolean(true);
    EXPECT_TRUE(C.HasFormula());
    EXPECT_DOUBLE_EQ(C.Number, 1);
    C.ClearValue();
    EXPECT_EQ(C.Type, XlsxValueType::Empty);
    EXPECT_EQ(C.Rich, nullptr);
    C.ClearFormula();
    EXPECT_FALSE(C.HasFormula());
}

TEST(XlsxZip, PacksAndUnpacksInOrder)
{
    // The explicit length keeps the bytes after the leading zero, where a plain literal would end.
    const std::vector<XlsxZipEntry> Entries = {
        {"[Content_Types].xml", "<Types/>"}, {"xl/Книга.bin", std::string("\0\1\2", 3)}, {"empty", ""}};
    const std::string Bytes = XlsxZip::Write(Entries);
    EXPECT_EQ(XlsxZip::Write(Entries), Bytes);
    const std::vector<XlsxZipEntry> Back = XlsxZip::Read(Bytes);
    // Stops here on a wrong count, because the loop indexes Entries by the size of Back.
    ASSERT_EQ(Back.size(), 3u);
    for (std::size_t I = 0; I < Back.size(); ++I) {
        EXPECT_EQ(Back[I].Name, Entries[I].Name);
        EXPECT_EQ(Back[I].Data, Entries[I].Data);
    }
}

} // namespace
