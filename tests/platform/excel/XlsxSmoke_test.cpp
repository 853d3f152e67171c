/*
 * Builds small workbooks in memory and sends them through the writer. One is loaded back from the
 * saved bytes to check that the sheet name survives; the other gathers values, formulas, sizes,
 * protection, names and styles over two sheets and is written to a fixed path under /tmp. The
 * second states no expectations, so it shows that such a book can be built and saved, not what the
 * file holds.
 */
#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxWriter.h"

#include <gtest/gtest.h>

TEST(XlsxSmoke, NewBookRoundTrips)
{
    XlsxPackage Book = XlsxPackage::NewWorkbook();
    Book.Sheets[0].CellAt({0, 0}).SetNumber(1.5);
    const std::string Bytes = XlsxWriter::Save(Book);
    const XlsxPackage Back = XlsxReader::Load(Bytes);
    EXPECT_EQ(Back.Sheets[0].Name, "Лист1");
}

#include <fstream>
TEST(XlsxSmoke, Dump)
{
    XlsxPackage Book = XlsxPackage::NewWorkbook();
    XlsxSheet& S = Book.Sheets[0];
    S.CellAt({0, 0}).SetNumber(1.5);
    S.CellAt({0, 1}).SetString("Итого <&>");
    XlsxCell& F = S.CellAt({0, 2});
    F.SetFormula("A1*2");
    // A1 is 1.5, so the formula gives 3; storing 99 as its result shows whether a program opening
    // the file recalculates or keeps the stored value.
    F.SetNumber(99);
    XlsxCell& G = S.CellAt({1, 2});
    G.SetFormula("B1&\"x\"");
    G.SetString("wrong");
    S.SetColumnWidth(1, 16.86);
    S.SetColumnHidden(3, true);
    S.SetRowHeight(2, 30);
    S.MergedCells.push_back({{4, 0}, {5, 1}});
    XlsxSheetProtection P;
    P.Sheet = true;
    XlsxProtection::SetPassword(P, "password");
    S.Protection = P;
    S.CodeName = "Лист1";
    Book.DefinedNames.push_back({"Итого", "'Лист1'!$A$1", -1, false, {}});
    // Scope 0 ties the name to the first sheet, by its index; the -1 above ties a name to no
    // sheet.
    Book.DefinedNames.push_back({"РасчетныйЛист", "'Лист1'!$A$1:$C$2", 0, false, {}});
    XlsxSheet& S2 = Book.AddWorksheet("Второй");
    S2.CellAt({0, 0}).SetBoolean(true);
    S2.CellAt({0, 1}).SetError("#N/A");
    S2.CellAt({1, 1}).Style = Book.Styles.Derive(0, {false, std::nullopt, "0.00"});
    S2.CellAt({1, 1}).SetNumber(3.25);
    std::ofstream("/tmp/xlsx_dump.xlsx", std::ios::binary) << XlsxWriter::Save(Book);
}
