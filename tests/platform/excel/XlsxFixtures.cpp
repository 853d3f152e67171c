/*
 * Builds and compares the workbooks that the tests work on, either as a map from part names to raw
 * bytes or as a model in memory. A package starts as a fixture folder or as a few literal XML
 * parts, is zipped for the reader, and is unzipped again after the writer has run. The feature
 * book is put together through the model instead, with one example of many kinds of cell, format,
 * row, column, protection and name. The comparison functions then go through two books field by
 * field, so a round trip that loses or changes a compared value is reported with its sheet and
 * cell.
 */
#include "XlsxFixtures.h"

#include "platform/excel/XlsxZip.h"
#include "platform/excel/XlsxPackage.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

std::string PackParts(const TParts& Parts)
{
    std::vector<XlsxZipEntry> Entries;
    for (const auto& [Name, Data] : Parts)
        Entries.push_back({Name, Data});
    return XlsxZip::Write(Entries);
}

TParts UnpackParts(const std::string& Bytes)
{
    TParts Parts;
    // Names and data are moved out of the entries, which are discarded after the loop. If an
    // archive held one name twice, emplace would keep the first entry.
    for (XlsxZipEntry& Entry : XlsxZip::Read(Bytes))
        Parts.emplace(std::move(Entry.Name), std::move(Entry.Data));
    return Parts;
}

std::set<std::string> Names(const TParts& Parts)
{
    std::set<std::string> Names;
    for (const auto& [Name, Data] : Parts)
        Names.insert(Name);
    return Names;
}

std::string WorksheetPart(const std::string& Children)
{
    // Children goes in as it stands, so it has to be well-formed, escaped and in the order the
    // schema asks for. The r prefix is declared here so that the children can use r:id.
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
           Children + "</worksheet>";
}

// SheetData holds only the rows; the sheetData element is added here. There is no shared strings
// part, so text cells have to be inline strings, and there are no styles to refer to. The
// workbook's target is relative to its own folder: worksheets/sheet1.xml means
// xl/worksheets/sheet1.xml.
TParts MinimalParts(const std::string& SheetData)
{
    return {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
         R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
         R"(</Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
         R"(</Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(</Relationships>)"},
        {"xl/worksheets/sheet1.xml", WorksheetPart("<sheetData>" + SheetData + "</sheetData>")},
    };
}

TParts FixtureParts(const std::string& Folder)
{
    const std::filesystem::path Root = FixturePath("xlsx/" + Folder);
    TParts Parts;
    // A missing folder makes the iterator throw, so a wrong fixture name fails the test and does
    // not give an empty package.
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root))
        if (Entry.is_regular_file()) {
            // The path below the fixture folder becomes the part name. generic_string writes
            // forward slashes on every platform, as part names need them.
            const std::string Name = std::filesystem::relative(Entry.path(), Root).generic_string();
            // The note about the fixture is no part of the book. Only the one at the top of the
            // folder is skipped, since the whole relative name is compared.
            if (Name == "README.md")
                continue;
            Parts.emplace(Name, ReadFixture("xlsx/" + Folder + "/" + Name));
        }
    return Parts;
}

namespace {

XlsxCell Value(double N)
{
    XlsxCell C;
    C.SetNumber(N);
    return C;
}

XlsxCell Text(std::string S)
{
    XlsxCell C;
    C.SetString(std::move(S));
    return C;
}

// The formula is laid over a cell that already has its result, so value and type come from Cached.
// An empty cell gives a formula without a result, as for NOW() below.
XlsxCell Formula(std::string F, XlsxCell Cached)
{
    Cached.SetFormula(std::move(F));
    return Cached;
}

} // namespace

XlsxPackage FeatureBook()
{
    XlsxPackage Book = XlsxPackage::NewWorkbook("Расчет");
    Book.CodeName = "ЭтаКнига";
    // This reference points into the list of sheets, and adding a sheet may move the elements.
    // Everything for the first sheet is therefore set before the first AddWorksheet call.
    XlsxSheet& S = Book.Sheets[0];
    S.CodeName = "Лист1";
    S.File.SheetPrAttributes.Set("filterMode", "0");
    S.File.SheetPrContent = R"(<tabColor rgb="FF00B050"/>)";
    S.SheetFormat.Set("baseColWidth", "10");

    // The three options are locked, formula hidden and number format, and an empty one is
    // inherited. Money derives from Unlocked and not from format 0, so it is both unlocked and
    // formatted.
    const uint32_t Unlocked = Book.Styles.Derive(0, {false, std::nullopt, std::nullopt});
    const uint32_t HiddenFormula = Book.Styles.Derive(0, {std::nullopt, true, std::nullopt});
    const uint32_t Money = Book.Styles.Derive(Unlocked, {std::nullopt, std::nullopt, "#,##0.00\"р.\""});
    const uint32_t Date = Book.Styles.Derive(0, {std::nullopt, std::nullopt, "dd.mm.yyyy"});

    // The name must parse, as the result is dereferenced unchecked. A second Put under the same
    // name replaces the cell.
    const auto Put = [&](const char* Name, XlsxCell Cell) { S.Cells[*XlsxAddress::ParseCell(Name)] = std::move(Cell); };
    Put("A1", Value(1.5));
    Put("B1", Value(-0.1));
    Put("C1", Value(1e300));
    Put("D1", Value(123456789012345.0));
    // This is the smallest positive double. The numbers are later compared for exact equality, so
    // they have to be written with enough digits to read back as the same bits.
    Put("E1", Value(4.9406564584124654e-324));
    Put("A2", Text("Итого по бюджетам"));
    Put("B2", Text("  blanks around  "));
    Put("C2", Text("line\nbreak, tab\there, CR\rhere"));
    // XML 1.0 does not allow these two control characters even as character references, so the
    // file needs the _xHHHH_ form for them. The text in E2 already looks like such an escape and
    // must not come back as the letter A.
    Put("D2", Text(std::string("control \x01 and \x1F")));
    Put("E2", Text("literal _x0041_ stays"));
    Put("F2", Text("<&> \"quotes\" 'apostrophes' ✓ 😀"));
    // An empty string is still a string cell and has to differ from a cell that is not there.
    Put("G2", Text(""));
    XlsxCell True;
    True.SetBoolean(true);
    Put("A3", True);
    XlsxCell False;
    False.SetBoolean(false);
    Put("B3", False);
    XlsxCell Na;
    Na.SetError("#N/A");
    Put("C3", Na);
    XlsxCell Div;
    Div.SetError("#DIV/0!");
    Put("A4", Formula("A1/0", Div));
    Put("B4", Formula("SUM($A$1:B1)*2", Value(2.8)));
    Put("C4", Formula("A2&\" (\"&ROW()&\")\"", Text("Итого по бюджетам (4)")));
    Put("D4", Formula("AND(A3,B3)", False));
    Put("E4", Formula("NOW()", XlsxCell()));
    Put("F4", Formula("СУММ(Итого)", Text(" padded ")));
    // The top cell of an array formula holds the formula and its range, here rows 4 to 6 of column
    // 0, which is A5:A7. The two cells below hold only their results.
    XlsxCell Array = Value(1);
    Array.FormulaKind = XlsxFormulaKind::Array;
    Array.Formula = "ROW(A5:A7)";
    Array.FormulaRange = {{4, 0}, {6, 0}};
    Array.CellMetadata = 1;
    Put("A5", Array);
    Put("A6", Value(2));
    Put("A7", Value(3));
    // A data table has no formula text; the range C5:D6 and the input cells in r1 and r2 describe
    // it. Equality of the attributes is checked, so they have to pass through unchanged.
    XlsxCell Table = Value(5);
    Table.FormulaKind = XlsxFormulaKind::DataTable;
    Table.FormulaRange = {{4, 2}, {5, 3}};
    Table.FormulaAttributes.Set("dt2D", "1");
    Table.FormulaAttributes.Set("r1", "H1");
    Table.FormulaAttributes.Set("r2", "H2");
    Put("C5", Table);
    XlsxCell Volatile = Formula("RAND()", Value(0.25));
    Volatile.FormulaAttributes.Set("ca", "1");
    Volatile.ValueMetadata = 3;
    Put("E5", Volatile);
    XlsxCell Rich = Text("Жирный курсив");
    // Plain repeats the text of the cell and equals the runs joined together. The first run ends
    // in a space, which xml:space="preserve" protects.
    Rich.Rich = std::make_shared<XlsxRichText>(
        XlsxRichText{"Жирный курсив", R"(<r><rPr><b/></rPr><t xml:space="preserve">Жирный </t></r><r><rPr><i/></rPr><t>курсив</t></r>)"});
    Put("A8", Rich);
    XlsxCell Styled = Value(1234.5);
    Styled.Style = Money;
    Put("B8", Styled);
    // A date is an ordinary number; only the number format makes it one, so no cell type records
    // it.
    XlsxCell Dated = Value(45352);
    Dated.Style = Date;
    Put("C8", Dated);
    XlsxCell Locked = Formula("B8*2", Value(2469));
    Locked.Style = HiddenFormula;
    Put("D8", Locked);
    // A cell without a value still has to be saved when it has a format of its own.
    XlsxCell EmptyStyled;
    EmptyStyled.Style = Unlocked;
    Put("E8", EmptyStyled);
    Put("IV65536", Text("the last cell"));

    S.SetColumnWidth(0, 16.86);
    // Below one character the padding shrinks with the width: half a character is 6 pixels, stored
    // as 0.85546875.
    S.SetColumnWidth(1, 0.5);
    S.SetColumnHidden(2, true);
    XlsxColumn Span;
    Span.First = 10;
    Span.Last = 20;
    // This width is in the file's unit, unlike the two set above: three characters take 3 * 7 + 5
    // = 26 pixels, and 26 / 7 cut to 1/256 is 3.7109375.
    Span.Width = 3.7109375;
    Span.Style = Unlocked;
    Span.OutlineLevel = 1;
    Span.Collapsed = true;
    S.Columns.push_back(Span);
    S.SetRowHeight(0, 30.75);
    S.SetRowHidden(2, true);
    // Neither this row nor row 40000 has cells, so rows have to be written for their own
    // properties too.
    XlsxRow& Row = S.Rows[9];
    Row.Style = Unlocked;
    Row.CustomFormat = true;
    Row.OutlineLevel = 2;
    Row.Extra.Set("thickBot", "1");
    S.SetRowHidden(40000, true);
    S.MergedCells = {{{8, 0}, {9, 1}}, {{11, 3}, {11, 6}}};

    XlsxSheetProtection P;
    P.Sheet = true;
    P.Objects = true;
    P.Scenarios = true;
    P.FormatColumns = false;
    P.InsertRows = false;
    P.DeleteColumns = false;
    P.SelectLockedCells = true;
    P.Sort = false;
    XlsxProtection::SetPassword(P, "пароль");
    S.Protection = P;

    XlsxSheet& Hidden = Book.AddWorksheet("Скрытый");
    Hidden.State = XlsxSheetState::Hidden;
    Hidden.CodeName = "Лист2";
    Hidden.Cells[{0, 0}] = Text("Итого по бюджетам");
    // Hash and salt are fixed text and no password is set here, so the values only have to be
    // carried through unchanged.
    XlsxSheetProtection Modern;
    Modern.Sheet = true;
    Modern.AlgorithmName = "SHA-512";
    Modern.HashValue = "zreZo0jzymuh+SxMoG4uRqaSHX5HpEhrJubiGzZTyFk194/Q93ruuj+brhgO6jd0jd4KJjxjJaGPagIr1bXfxA==";
    Modern.SaltValue = "AQIDBAUGBwgJCgsMDQ4PEA==";
    Modern.SpinCount = 100000;
    Hidden.Protection = Modern;
    Book.AddWorksheet("Очень скрытый").State = XlsxSheetState::VeryHidden;
    Book.AddWorksheet("Пустой 'лист' 4");

    // One name may occur once for each scope: the same name stands here for sheet 0 and for sheet
    // 1. A broken reference is kept as text.
    Book.DefinedNames = {
        {"Итого", "'Расчет'!$B$4", -1, false, {}},
        {"Строки", "'Расчет'!$5:$7", -1, false, {{{"comment", "строки расчёта"}}}},
        {"РасчетныйЛист", "'Расчет'!$A$1:$F$8", 0, false, {}},
        {"РасчетныйЛист", "'Скрытый'!$A$1", 1, false, {}},
        {"_xlnm.Print_Area", "'Расчет'!$A:$F", 0, true, {}},
        {"Битая", "#REF!", -1, false, {}},
    };
    return Book;
}

void ExpectSameCell(const XlsxCell& A, const XlsxCell& B)
{
    EXPECT_EQ(A.Type, B.Type);
    // NaN differs from itself, so a plain comparison would fail on two equal cells.
    if (std::isnan(A.Number))
        EXPECT_TRUE(std::isnan(B.Number));
    else
        EXPECT_EQ(A.Number, B.Number);
    EXPECT_EQ(A.Text, B.Text);
    EXPECT_EQ(A.FormulaKind, B.FormulaKind);
    EXPECT_EQ(A.Formula, B.Formula);
    EXPECT_EQ(A.FormulaRange, B.FormulaRange);
    EXPECT_EQ(A.FormulaAttributes, B.FormulaAttributes);
    EXPECT_EQ(A.Style, B.Style);
    EXPECT_EQ(A.CellMetadata, B.CellMetadata);
    EXPECT_EQ(A.ValueMetadata, B.ValueMetadata);
    // Each book has its own rich text object, so the contents are compared and not the pointers.
    // The assertion returns early when only one side has it, before the other is dereferenced.
    ASSERT_EQ(A.Rich == nullptr, B.Rich == nullptr);
    if (A.Rich) {
        EXPECT_EQ(A.Rich->Plain, B.Rich->Plain);
        EXPECT_EQ(A.Rich->Xml, B.Rich->Xml);
    }
}

void ExpectSameBook(const XlsxPackage& A, const XlsxPackage& B)
{
    EXPECT_EQ(A.CodeName, B.CodeName);
    EXPECT_EQ(A.ActiveSheet, B.ActiveSheet);
    EXPECT_EQ(A.DefinedNames, B.DefinedNames);
    // Comparing the styles as text covers the whole table, including formats that no cell uses.
    EXPECT_EQ(A.Styles.Xml(), B.Styles.Xml());
    ASSERT_EQ(A.Sheets.size(), B.Sheets.size());
    for (std::size_t I = 0; I < A.Sheets.size(); ++I) {
        const XlsxSheet& SA = A.Sheets[I];
        const XlsxSheet& SB = B.Sheets[I];
        SCOPED_TRACE(SA.Name);
        EXPECT_EQ(SA.Kind, SB.Kind);
        EXPECT_EQ(SA.Name, SB.Name);
        EXPECT_EQ(SA.State, SB.State);
        EXPECT_EQ(SA.CodeName, SB.CodeName);
        EXPECT_EQ(SA.Protection, SB.Protection);
        EXPECT_EQ(SA.Rows, SB.Rows);
        EXPECT_EQ(SA.Columns, SB.Columns);
        EXPECT_EQ(SA.MergedCells, SB.MergedCells);
        EXPECT_EQ(SA.SheetFormat, SB.SheetFormat);
        EXPECT_EQ(SA.File.SheetPrAttributes, SB.File.SheetPrAttributes);
        EXPECT_EQ(SA.File.SheetPrContent, SB.File.SheetPrContent);
        // The loop below tests only the first iterator for its end, so the counts have to agree
        // before both advance together.
        ASSERT_EQ(SA.Cells.size(), SB.Cells.size());
        for (auto IA = SA.Cells.begin(), IB = SB.Cells.begin(); IA != SA.Cells.end(); ++IA, ++IB) {
            SCOPED_TRACE(XlsxAddress::CellName(IA->first));
            // After one missing cell the later pairs would be out of step. Stopping at the first
            // different address keeps the report to the real cause.
            ASSERT_EQ(IA->first, IB->first);
            ExpectSameCell(IA->second, IB->second);
        }
    }
}
