// Reading what spreadsheet programs write: every kind of cell, shared
// formulas and strings, rows, columns, names, protection, prefixed namespaces.

#include "XlsxFixtures.h"

#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxWriter.h"

#include <gtest/gtest.h>

namespace {

// Feeds hand-written XML through the whole reading path: a fragment is put into a minimal set of
// parts, packed into a zip, loaded, and the resulting model compared field by field. Tests that
// need more than sheet data replace single parts before packing. Cell finds a cell by its A1-style
// name and hands back one shared empty cell when there is none, so a missing cell shows up as a
// wrong value. One test also saves the book, to see what becomes of namespace prefixes.
const XlsxCell& Cell(const XlsxSheet& Sheet, const char* Name)
{
    // Static because a reference to it is returned and has to outlive the call.
    static const XlsxCell None;
    // The parsed address is used unchecked, so Name must be a valid cell name.
    const XlsxCell* C = Sheet.FindCell(*XlsxAddress::ParseCell(Name));
    return C ? *C : None;
}

// Takes only what stands inside the sheet data element; MinimalParts supplies the parts around it.
XlsxPackage LoadSheetData(const std::string& SheetData)
{
    return XlsxReader::Load(PackParts(MinimalParts(SheetData)));
}

TEST(XlsxReader, ReadsEveryKindOfCell)
{
    struct Case {
        const char* name;
        const char* xml;
        XlsxValueType type;
        // Stays 0 for strings, errors and cells without a value, and holds 1 or 0 for booleans.
        double number;
        const char* text;
        XlsxFormulaKind kind;
        // The text after XML unescaping, without a leading equals sign.
        const char* formula;
    };
    using V = XlsxValueType;
    using F = XlsxFormulaKind;
    // Dates become day serials: 1 March 2024 is day 45352 and noon adds 0.5, while a time alone is
    // just the fraction, 6/24 = 0.25. In escaped text _x000D_ is a carriage return, and _x005F_
    // stands for an underscore, so _x005F_x0041_ yields the literal _x0041_ and must not be
    // decoded a second time into "A". A formula without a cached value leaves the type Empty, and
    // a data table has a kind but no formula text.
    const Case cases[] = {
        {"number", R"(<c r="A1"><v>1.5</v></c>)", V::Number, 1.5, "", F::None, ""},
        {"number with type and blanks", R"(<c r="A1" t="n"><v> 2E3 </v></c>)", V::Number, 2000, "", F::None, ""},
        {"negative number", R"(<c r="A1"><v>-0.25</v></c>)", V::Number, -0.25, "", F::None, ""},
        {"true", R"(<c r="A1" t="b"><v>1</v></c>)", V::Boolean, 1, "", F::None, ""},
        {"false", R"(<c r="A1" t="b"><v>false</v></c>)", V::Boolean, 0, "", F::None, ""},
        {"error", R"(<c r="A1" t="e"><v>#DIV/0!</v></c>)", V::Error, 0, "#DIV/0!", F::None, ""},
        {"inline string with blanks", R"(<c r="A1" t="inlineStr"><is><t xml:space="preserve"> a </t></is></c>)",
         V::String, 0, " a ", F::None, ""},
        {"one blank", R"(<c r="A1" t="inlineStr"><is><t xml:space="preserve"> </t></is></c>)", V::String, 0, " ",
         F::None, ""},
        {"escaped characters", R"(<c r="A1" t="inlineStr"><is><t>a_x000D_b_x005F_x0041_</t></is></c>)", V::String, 0,
         "a\rb_x0041_", F::None, ""},
        {"date", R"(<c r="A1" t="d"><v>2024-03-01T12:00:00</v></c>)", V::Number, 45352.5, "", F::None, ""},
        {"time only", R"(<c r="A1" t="d"><v>06:00:00</v></c>)", V::Number, 0.25, "", F::None, ""},
        {"empty with a style", R"(<c r="A1"/>)", V::Empty, 0, "", F::None, ""},
        {"formula with a cached number", R"(<c r="A1"><f>B1*2</f><v>4</v></c>)", V::Number, 4, "", F::Normal,
         "B1*2"},
        {"formula with a cached string", R"(<c r="A1" t="str"><f>B1&amp;"x"</f><v>ax</v></c>)", V::String, 0, "ax",
         F::Normal, "B1&\"x\""},
        {"formula with a cached error", R"(<c r="A1" t="e"><f>1/0</f><v>#DIV/0!</v></c>)", V::Error, 0, "#DIV/0!",
         F::Normal, "1/0"},
        {"formula with a cached boolean", R"(<c r="A1" t="b"><f>B1&gt;0</f><v>0</v></c>)", V::Boolean, 0, "",
         F::Normal, "B1>0"},
        {"formula without a cached value", R"(<c r="A1"><f>NOW()</f></c>)", V::Empty, 0, "", F::Normal, "NOW()"},
        {"array formula", R"(<c r="A1"><f t="array" ref="A1:A3">ROW(A1:A3)</f><v>1</v></c>)", V::Number, 1, "",
         F::Array, "ROW(A1:A3)"},
        {"data table", R"(<c r="A1"><f t="dataTable" ref="A1:B2" dt2D="1" r1="C1" r2="C2"/><v>5</v></c>)", V::Number,
         5, "", F::DataTable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases give only the cell, and the row is wrapped around it here.
        const XlsxPackage Book = LoadSheetData(std::string("<row r=\"1\">") + c.xml + "</row>");
        const XlsxCell& A1 = Cell(Book.Sheets[0], "A1");
        // Even a cell with neither value nor formula must be stored, not skipped.
        ASSERT_EQ(Book.Sheets[0].Cells.size(), 1u);
        EXPECT_EQ(A1.Type, c.type);
        EXPECT_DOUBLE_EQ(A1.Number, c.number);
        EXPECT_EQ(A1.Text, c.text);
        EXPECT_EQ(A1.FormulaKind, c.kind);
        EXPECT_EQ(A1.Formula, c.formula);
    }
}

TEST(XlsxReader, KeepsFormulaDetails)
{
    // One cell each for an array formula, a data table and a formula with a recalculation flag,
    // since each keeps different attributes.
    const XlsxPackage Book = LoadSheetData(
        R"(<row r="1"><c r="A1" cm="1"><f t="array" ref="A1:A3" aca="1">SEQUENCE(3)</f><v>1</v></c>)"
        R"(<c r="B1"><f t="dataTable" ref="B1:C2" dt2D="1" dtr="1" r1="D1" r2="D2"/><v>5</v></c>)"
        R"(<c r="E1" vm="2"><f ca="1">RAND()</f><v>0.5</v></c></row>)");
    const XlsxSheet& Sheet = Book.Sheets[0];
    // Ranges hold zero-based row and column pairs, so A1:A3 runs from {0, 0} to {2, 0}, and B1:C2
    // further down from {0, 1} to {1, 2}.
    EXPECT_EQ(Cell(Sheet, "A1").FormulaRange, (XlsxRangeRef{{0, 0}, {2, 0}}));
    EXPECT_EQ(Cell(Sheet, "A1").CellMetadata, 1u);
    EXPECT_EQ(Cell(Sheet, "A1").FormulaAttributes.Get("aca"), "1");
    EXPECT_EQ(Cell(Sheet, "B1").FormulaRange, (XlsxRangeRef{{0, 1}, {1, 2}}));
    // Comparing the whole list shows that the attributes keep their file order and that t and ref,
    // which have fields of their own, are not repeated among them.
    EXPECT_EQ(Cell(Sheet, "B1").FormulaAttributes.Items,
              (std::vector<std::pair<std::string, std::string>>{{"dt2D", "1"}, {"dtr", "1"}, {"r1", "D1"}, {"r2", "D2"}}));
    EXPECT_EQ(Cell(Sheet, "E1").ValueMetadata, 2u);
    EXPECT_EQ(Cell(Sheet, "E1").FormulaAttributes.Get("ca"), "1");
}

TEST(XlsxReader, ExpandsSharedFormulas)
{
    // Only the first cell of a group has the formula text; the others name the group by si. Two
    // groups are used, one running down and one running right, so that shifts of rows and of
    // columns are both covered.
    const XlsxPackage Book = LoadSheetData(
        R"(<row r="1"><c r="C1"><f t="shared" ref="C1:C4" si="0">A1*2+$B$1</f><v>1</v></c></row>)"
        R"(<row r="2"><c r="C2"><f t="shared" si="0"/><v>2</v></c></row>)"
        R"(<row r="3"><c r="C3"><f t="shared" si="0"/><v>3</v></c></row>)"
        R"(<row r="4"><c r="C4"><f t="shared" si="0" ca="1"/><v>4</v></c>)"
        R"(<c r="E4"><f t="shared" ref="E4:G4" si="1">SUM(Лист2!A$1:A4)</f><v>0</v></c>)"
        R"(<c r="F4"><f t="shared" si="1"/><v>0</v></c><c r="G4"><f t="shared" si="1"/><v>0</v></c></row>)");
    const XlsxSheet& Sheet = Book.Sheets[0];
    struct Case {
        const char* cell;
        const char* formula;
    };
    // Relative references move by the distance from the group's first cell and $ parts stay. C3 is
    // two rows below C1, so A1*2+$B$1 becomes A3*2+$B$1. F4 is one column right of E4, so A$1:A4
    // becomes B$1:B4, and the sheet name is untouched.
    const Case cases[] = {
        {"C1", "A1*2+$B$1"}, {"C2", "A2*2+$B$1"}, {"C3", "A3*2+$B$1"}, {"C4", "A4*2+$B$1"},
        {"E4", "SUM(Лист2!A$1:A4)"}, {"F4", "SUM(Лист2!B$1:B4)"}, {"G4", "SUM(Лист2!C$1:C4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // The group is gone from the model: its first cell and its followers are all ordinary
        // formulas.
        EXPECT_EQ(Cell(Sheet, c.cell).FormulaKind, XlsxFormulaKind::Normal);
        EXPECT_EQ(Cell(Sheet, c.cell).Formula, c.formula);
    }
    EXPECT_DOUBLE_EQ(Cell(Sheet, "C3").Number, 3);
    // A follower keeps its own extra attributes, while those that only tied it to the group are
    // dropped, as the empty list of C2 shows.
    EXPECT_EQ(Cell(Sheet, "C4").FormulaAttributes.Get("ca"), "1");
    EXPECT_TRUE(Cell(Sheet, "C2").FormulaAttributes.Empty());
}

TEST(XlsxReader, ReadsSharedStringsPlainAndFormatted)
{
    // These cells hold indexes into the string table, not text. A1 and D1 share index 0.
    TParts Parts = MinimalParts(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                                R"(<c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>0</v></c></row>)");
    Parts["xl/sharedStrings.xml"] =
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="3">)"
        R"(<si><t>Итого</t></si>)"
        R"(<si><r><rPr><b/></rPr><t>Жир</t></r><r><t xml:space="preserve">ный </t></r></si>)"
        R"(<si><t>Ко</t><rPh sb="0" eb="1"><t>ko</t></rPh></si></sst>)";
    // The shared strings are reached through a relationship, so the list is replaced by one that
    // names them. One target is relative to the workbook's folder and the other starts at the
    // package root; both forms have to resolve.
    Parts["xl/_rels/workbook.xml.rels"] =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/sharedStrings.xml"/>)"
        R"(</Relationships>)";
    const XlsxPackage Book = XlsxReader::Load(PackParts(Parts));
    const XlsxSheet& Sheet = Book.Sheets[0];
    EXPECT_EQ(Cell(Sheet, "A1").Text, "Итого");
    // Plain text carries no rich part, so a null here tells the two kinds apart.
    EXPECT_EQ(Cell(Sheet, "A1").Rich, nullptr);
    EXPECT_EQ(Cell(Sheet, "D1").Text, "Итого");
    // The text of all runs is joined, "Жир" and "ный ", and the marked trailing blank survives.
    EXPECT_EQ(Cell(Sheet, "B1").Text, "Жирный ");
    // Stops on null before the pointer is followed.
    ASSERT_NE(Cell(Sheet, "B1").Rich, nullptr);
    EXPECT_EQ(Cell(Sheet, "B1").Rich->Xml,
              R"(<r><rPr><b/></rPr><t>Жир</t></r><r><t xml:space="preserve">ный </t></r>)");
    // Phonetic runs are not text; they stay with it.
    EXPECT_EQ(Cell(Sheet, "C1").Text, "Ко");
    ASSERT_NE(Cell(Sheet, "C1").Rich, nullptr);
    EXPECT_EQ(Cell(Sheet, "C1").Rich->Xml, R"(<t>Ко</t><rPh sb="0" eb="1"><t>ko</t></rPh>)");
}

TEST(XlsxReader, NumbersCellsAndRowsWithoutReferences)
{
    // References are optional. A cell without one follows the previous cell, and a row without one
    // follows the previous row, so after row 5 comes row 6.
    const XlsxPackage Book =
        LoadSheetData(R"(<row><c><v>1</v></c><c><v>2</v></c></row><row r="5"><c r="C5"><v>3</v></c><c><v>4</v></c></row>)"
                      R"(<row><c><v>5</v></c></row>)");
    const XlsxSheet& Sheet = Book.Sheets[0];
    EXPECT_DOUBLE_EQ(Cell(Sheet, "A1").Number, 1);
    EXPECT_DOUBLE_EQ(Cell(Sheet, "B1").Number, 2);
    EXPECT_DOUBLE_EQ(Cell(Sheet, "C5").Number, 3);
    // The count goes on from the explicit C5, not from the number of cells seen so far.
    EXPECT_DOUBLE_EQ(Cell(Sheet, "D5").Number, 4);
    // Columns start again at A in each row.
    EXPECT_DOUBLE_EQ(Cell(Sheet, "A6").Number, 5);
}

TEST(XlsxReader, ReadsRowsAndColumns)
{
    TParts Parts = MinimalParts();
    // The columns cover a plain span, a hidden one of zero width and one running past the grid;
    // the rows cover one with properties, a hidden one without cells and one with only a span.
    Parts["xl/worksheets/sheet1.xml"] = WorksheetPart(
        R"(<sheetFormatPr baseColWidth="10" defaultRowHeight="12.75"/>)"
        R"(<cols><col min="1" max="2" width="17.5703125" customWidth="1"/><col min="3" max="3" width="0" hidden="1"/>)"
        R"(<col min="200" max="16384" width="3" style="0"/></cols>)"
        R"(<sheetData><row r="2" spans="1:3" ht="30" customHeight="1" thickBot="1"><c r="A2"><v>1</v></c></row>)"
        R"(<row r="4" hidden="1"/><row r="6" spans="1:1"><c r="A6"><v>1</v></c></row></sheetData>)");
    // Copied out by value, because the loaded book is a temporary that ends with this statement.
    const XlsxSheet Sheet = XlsxReader::Load(PackParts(Parts)).Sheets[0];
    ASSERT_EQ(Sheet.Columns.size(), 3u);
    // The file counts columns from 1, the model from 0.
    EXPECT_EQ(Sheet.Columns[0].First, 0);
    EXPECT_EQ(Sheet.Columns[0].Last, 1);
    // A span past the grid is cut at column IV.
    EXPECT_EQ(Sheet.Columns[2].First, 199);
    EXPECT_EQ(Sheet.Columns[2].Last, 255);
    // 17.5703125 * 7 is 123 pixels; less 5 of padding, 118/7 gives 16.86 characters.
    EXPECT_DOUBLE_EQ(Sheet.ColumnWidth(1), 16.86);
    EXPECT_TRUE(Sheet.ColumnHidden(2));
    EXPECT_FALSE(Sheet.ColumnHidden(3));
    // No column entry and no defaultColWidth, so the width comes from baseColWidth: 10 * 7 + 5 =
    // 75 pixels, rounded up to a multiple of 8 gives 80, and (80 - 5)/7 is 10.71.
    EXPECT_DOUBLE_EQ(Sheet.ColumnWidth(3), 10.71);
    // Index 1 is the row with r="2". Index 0 has no entry and takes the sheet's default height.
    EXPECT_DOUBLE_EQ(Sheet.RowHeight(1), 30);
    EXPECT_DOUBLE_EQ(Sheet.RowHeight(0), 12.75);
    EXPECT_TRUE(Sheet.RowHidden(3));
    // Row attributes without a field of their own are kept by name in Extra.
    EXPECT_EQ(Sheet.Rows.at(1).Extra.Get("thickBot"), "1");
    // A row with nothing but its span has no properties of its own.
    EXPECT_FALSE(Sheet.Rows.contains(5));
}

TEST(XlsxReader, ReadsTheWorkbook)
{
    TParts Parts = MinimalParts();
    // The relationships namespace is bound to the prefix rel instead of the usual r, so the sheet
    // ids must be found by namespace and not by prefix. The sheets cover all three visibility
    // states, and their sheetId values do not follow their order.
    Parts["xl/workbook.xml"] =
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<workbookPr codeName="ЭтаКнига" date1904="1"/><bookViews><workbookView activeTab="2"/></bookViews>)"
        R"(<sheets><sheet name="Лист1" sheetId="4" rel:id="rId1"/><sheet name="Скрытый" sheetId="2" state="hidden" rel:id="rId2"/>)"
        R"(<sheet name="Лист 3" sheetId="3" state="veryHidden" rel:id="rId3"/></sheets>)"
        R"(<definedNames><definedName name="Итого">Лист1!$A$1</definedName>)"
        R"(<definedName name="РасчетныйЛист" localSheetId="0">Лист1!$A$1:$B$5</definedName>)"
        R"(<definedName name="_xlnm.Print_Area" localSheetId="2" hidden="1" comment="печать">'Лист 3'!$A:$C</definedName>)"
        R"(</definedNames><calcPr calcId="191029"/></workbook>)";
    Parts["xl/_rels/workbook.xml.rels"] =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>)"
        R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet3.xml"/>)"
        R"(</Relationships>)";
    Parts["xl/worksheets/sheet1.xml"] = WorksheetPart(R"(<sheetPr codeName="Лист1"><tabColor rgb="FFFF0000"/></sheetPr><sheetData/>)");
    Parts["xl/worksheets/sheet2.xml"] = WorksheetPart("<sheetData/>");
    Parts["xl/worksheets/sheet3.xml"] = WorksheetPart("<sheetData/>");
    const XlsxPackage Book = XlsxReader::Load(PackParts(Parts));
    ASSERT_EQ(Book.Sheets.size(), 3u);
    EXPECT_EQ(Book.CodeName, "ЭтаКнига");
    EXPECT_TRUE(Book.Date1904());
    // A zero-based position, here that of the very hidden sheet.
    EXPECT_EQ(Book.ActiveSheet, 2);
    // The id comes from the file and is not renumbered by position.
    EXPECT_EQ(Book.Sheets[0].SheetId, 4u);
    EXPECT_EQ(Book.Sheets[0].CodeName, "Лист1");
    // The children of sheetPr are kept as raw XML, while its code name goes to a field.
    EXPECT_EQ(Book.Sheets[0].File.SheetPrContent, R"(<tabColor rgb="FFFF0000"/>)");
    EXPECT_EQ(Book.Sheets[1].State, XlsxSheetState::Hidden);
    EXPECT_EQ(Book.Sheets[2].State, XlsxSheetState::VeryHidden);
    EXPECT_EQ(Book.SheetIndex("лист 3"), 2);
    ASSERT_EQ(Book.DefinedNames.size(), 3u);
    // A name without localSheetId belongs to the whole book, which the model marks with -1. In the
    // third name, hidden has a field, and comment lands among the extra attributes.
    EXPECT_EQ(Book.DefinedNames[0], (XlsxDefinedName{"Итого", "Лист1!$A$1", -1, false, {}}));
    EXPECT_EQ(Book.DefinedNames[1], (XlsxDefinedName{"РасчетныйЛист", "Лист1!$A$1:$B$5", 0, false, {}}));
    EXPECT_EQ(Book.DefinedNames[2], (XlsxDefinedName{"_xlnm.Print_Area", "'Лист 3'!$A:$C", 2, true, {{{"comment", "печать"}}}}));
    EXPECT_EQ(Book.NameIndex("итого"), 0);
    EXPECT_EQ(Book.NameIndex("РАСЧЕТНЫЙЛИСТ", 0), 1);
    // A name local to a sheet is not found when asked for at book level.
    EXPECT_EQ(Book.NameIndex("РасчетныйЛист"), -1);
}

TEST(XlsxReader, ReadsEveryProtectionFlag)
{
    TParts Parts = MinimalParts();
    // Each flag is given the opposite of its default in the file format: sheet and
    // selectLockedCells, for instance, default to 0, and formatCells to 1. A reader that skipped
    // an attribute and took the format's default would therefore fail.
    Parts["xl/worksheets/sheet1.xml"] = WorksheetPart(
        R"(<sheetData/><sheetProtection algorithmName="SHA-512" hashValue="aGFzaA==" saltValue="c2FsdA==" spinCount="100000" )"
        R"(password="CBEB" sheet="1" objects="1" scenarios="1" formatCells="0" formatColumns="0" formatRows="0" )"
        R"(insertColumns="0" insertRows="0" insertHyperlinks="0" deleteColumns="0" deleteRows="0" selectLockedCells="1" )"
        R"(sort="0" autoFilter="0" pivotTables="0" selectUnlockedCells="1"/>)");
    const XlsxSheet Sheet = XlsxReader::Load(PackParts(Parts)).Sheets[0];
    // Protection is optional and must be present before it is followed.
    ASSERT_TRUE(Sheet.Protection.has_value());
    // Filled by position, so the values depend on the order in which the struct declares its
    // members. Flags are stored as the file has them.
    XlsxSheetProtection Expected{true,  true,  true,  false, false, false, false, false, false, false, false,
                                 true,  false, false, false, true,  "CBEB", "SHA-512", "aGFzaA==", "c2FsdA==", 100000};
    EXPECT_EQ(*Sheet.Protection, Expected);
}

TEST(XlsxReader, ReadsMergedCells)
{
    TParts Parts = MinimalParts();
    // The second range names its corners backwards. D5:C3 must come out as C3:D5, which is {2, 2}
    // to {4, 3}.
    Parts["xl/worksheets/sheet1.xml"] = WorksheetPart(
        R"(<sheetData/><mergeCells count="2"><mergeCell ref="A1:B2"/><mergeCell ref="D5:C3"/></mergeCells>)");
    const XlsxSheet Sheet = XlsxReader::Load(PackParts(Parts)).Sheets[0];
    EXPECT_EQ(Sheet.MergedCells,
              (std::vector<XlsxRangeRef>{{{0, 0}, {1, 1}}, {{2, 2}, {4, 3}}}));
}

TEST(XlsxReader, ReadsPrefixedPartsAndWritesThemBack)
{
    TParts Parts = MinimalParts();
    // Here the main namespace has a prefix, so the element names read x:sheets and x:sheet. The
    // sheet part does the same.
    Parts["xl/workbook.xml"] =
        R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<x:sheets><x:sheet name="Лист1" sheetId="1" r:id="rId1"/></x:sheets></x:workbook>)";
    Parts["xl/worksheets/sheet1.xml"] =
        R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:r><x:t>Да</x:t></x:r></x:is></x:c>)"
        R"(<x:c r="B1"><x:f>A1</x:f><x:v>0</x:v></x:c></x:row></x:sheetData>)"
        R"(<x:pageMargins left="1" right="1" top="1" bottom="1" header="0" footer="0"/></x:worksheet>)";
    const XlsxPackage Book = XlsxReader::Load(PackParts(Parts));
    EXPECT_EQ(Cell(Book.Sheets[0], "A1").Text, "Да");
    EXPECT_EQ(Cell(Book.Sheets[0], "B1").Formula, "A1");
    const TParts Written = UnpackParts(XlsxWriter::Save(Book));
    // The inline string is saved to the shared table, and its run markup must lose the x: prefix
    // there.
    EXPECT_EQ(Written.at("xl/sharedStrings.xml").find("<si><r><t>Да</t></r></si>") != std::string::npos, true);
    // The kept element retains its prefix although the root is written without one, as the closing
    // tag shows.
    EXPECT_NE(Written.at("xl/worksheets/sheet1.xml")
                  .find(R"(<x:pageMargins left="1" right="1" top="1" bottom="1" header="0" footer="0"/></worksheet>)"),
              std::string::npos);
    // Loading the saved book shows that the mixed prefixes can still be read.
    const XlsxPackage Back = XlsxReader::Load(XlsxWriter::Save(Book));
    EXPECT_EQ(Cell(Back.Sheets[0], "A1").Text, "Да");
    // Only the page margins are kept as a raw element; sheet data goes into the model.
    EXPECT_EQ(Back.Sheets[0].File.Elements.size(), 1u);
}

} // namespace
