// A book with everything the model holds, written and read back whole; the
// same book always gives the same bytes.

#include "XlsxFixtures.h"

#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Saves books built in memory and loads the result, comparing either the whole model or the one
// cell of interest. The first test takes a full-featured book and also compares bytes, both after
// a second pass and after saving the source again. The other two put cells into states that cannot
// be stored as they are, and check what the saved file holds instead.
TEST(XlsxRoundTrip, KeepsEverythingTheModelHolds)
{
    const XlsxPackage Book = FeatureBook();
    const std::string Bytes = XlsxWriter::Save(Book);
    const XlsxPackage Back = XlsxReader::Load(Bytes);
    ExpectSameBook(Book, Back);

    // Fixed values are checked besides the comparison of both books, which alone would not notice
    // a value that is wrong in the two of them alike.
    const XlsxSheet& S = Back.Sheets[0];
    EXPECT_DOUBLE_EQ(S.ColumnWidth(0), 16.86);
    EXPECT_DOUBLE_EQ(S.ColumnWidth(1), 0.5);
    EXPECT_TRUE(S.ColumnHidden(2));
    EXPECT_DOUBLE_EQ(S.ColumnWidth(3), 10.71);
    EXPECT_DOUBLE_EQ(S.RowHeight(0), 30.75);
    EXPECT_TRUE(S.RowHidden(2));
    EXPECT_TRUE(S.RowHidden(40000));
    // Style is an index into the styles of the same book, so it is looked up in Back and not in
    // Book.
    EXPECT_FALSE(Back.Styles.CellFormat(S.FindCell({7, 1})->Style).Locked);
    EXPECT_EQ(Back.Styles.CellFormat(S.FindCell({7, 1})->Style).NumberFormat, "#,##0.00\"р.\"");
    EXPECT_TRUE(Back.Styles.CellFormat(S.FindCell({7, 3})->Style).Hidden);
    EXPECT_TRUE(XlsxProtection::CheckPassword(*S.Protection, "пароль"));
    EXPECT_FALSE(XlsxProtection::CheckPassword(*S.Protection, "Пароль"));
    EXPECT_TRUE(XlsxProtection::CheckPassword(*Back.Sheets[1].Protection, "секрет"));

    // Read and written again, the same bytes.
    EXPECT_EQ(XlsxWriter::Save(Back), Bytes);
    // Saving the source again shows that the first save did not alter it.
    EXPECT_EQ(XlsxWriter::Save(Book), Bytes);
}

TEST(XlsxRoundTrip, ChangedTextDropsItsOldFormatting)
{
    XlsxPackage Book = XlsxPackage::NewWorkbook();
    XlsxCell& Cell = Book.Sheets[0].CellAt({0, 0});
    Cell.SetString("Жирный");
    // The rich part holds its own copy of the text beside the markup, and at this point both agree
    // with the cell.
    Cell.Rich = std::make_shared<XlsxRichText>(XlsxRichText{"Жирный", "<r><rPr><b/></rPr><t>Жирный</t></r>"});
    // Assigned directly, which leaves the rich part in place with the old text. On saving, the
    // cell's text must win over it.
    Cell.Text = "Простой";
    const XlsxPackage Back = XlsxReader::Load(XlsxWriter::Save(Book));
    EXPECT_EQ(Back.Sheets[0].FindCell({0, 0})->Text, "Простой");
    EXPECT_EQ(Back.Sheets[0].FindCell({0, 0})->Rich, nullptr);
}

TEST(XlsxRoundTrip, WritesNumbersTheFileCannotHoldAsErrors)
{
    XlsxPackage Book = XlsxPackage::NewWorkbook();
    Book.Sheets[0].CellAt({0, 0}).SetNumber(std::numeric_limits<double>::infinity());
    XlsxCell& F = Book.Sheets[0].CellAt({0, 1});
    F.SetFormula("A1*0");
    // Setting the number after the formula makes it the cached result. The file has no form for
    // NaN or infinity, so #NUM! is stored as the result and the formula itself is kept.
    F.SetNumber(std::nan(""));
    const XlsxPackage Back = XlsxReader::Load(XlsxWriter::Save(Book));
    EXPECT_EQ(Back.Sheets[0].FindCell({0, 0})->Type, XlsxValueType::Error);
    EXPECT_EQ(Back.Sheets[0].FindCell({0, 0})->Text, "#NUM!");
    EXPECT_EQ(Back.Sheets[0].FindCell({0, 1})->Text, "#NUM!");
    EXPECT_EQ(Back.Sheets[0].FindCell({0, 1})->Formula, "A1*0");
}

} // namespace
