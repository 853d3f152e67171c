// The parts the writer makes, and the models it refuses to write.

#include "XlsxFixtures.h"

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// Starts with a blank because it is joined directly to an element name, as in the workbook and
// worksheet texts below.
const std::string Namespaces = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
                               R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

TEST(XlsxWriter, WritesANewBook)
{
    XlsxPackage Book = XlsxPackage::NewWorkbook();
    XlsxSheet& Sheet = Book.Sheets[0];
    Sheet.CellAt({0, 0}).SetString("Итого");
    Sheet.CellAt({0, 1}).SetFormula("A1&\"!\"");
    // On a cell with a formula, SetString stores the formula's result and leaves the formula in
    // place. The order matters here: the formula is set first, then its result.
    Sheet.CellAt({0, 1}).SetString("Итого!");
    // The same text as A1, so the two cells share entry 0 of the string table.
    Sheet.CellAt({1, 0}).SetString("Итого");
    Sheet.CellAt({1, 1}).SetNumber(0.1);
    const TParts Parts = UnpackParts(XlsxWriter::Save(Book));
    // Compares the whole set of names, so a part too many fails as well as a missing one.
    EXPECT_EQ(Names(Parts), (std::set<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                                   "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml",
                                                   "xl/styles.xml", "xl/sharedStrings.xml"}));
    // The text is compared in full, so the order of the entries and of their attributes is part of
    // what is checked: a harmless reordering in the writer needs this text changed too.
    EXPECT_EQ(Parts.at("[Content_Types].xml"),
              Declaration +
                  R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                  R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                  R"(<Default Extension="xml" ContentType="application/xml"/>)"
                  R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
                  R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
                  R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
                  R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
                  R"(</Types>)");
    EXPECT_EQ(Parts.at("_rels/.rels"),
              Declaration +
                  R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                  R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
                  R"(</Relationships>)");
    EXPECT_EQ(Parts.at("xl/workbook.xml"),
              Declaration + "<workbook" + Namespaces +
                  R"(><bookViews><workbookView xWindow="0" yWindow="0" windowWidth="16384" windowHeight="8192"/></bookViews>)"
                  R"(<sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>)");
    // The relationship ids run on from the sheets to the styles and the shared strings. The
    // sheet's rId1 has to match the r:id in the workbook part above, which is how a reader finds
    // the sheet.
    EXPECT_EQ(Parts.at("xl/_rels/workbook.xml.rels"),
              Declaration +
                  R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                  R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
                  R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
                  R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
                  R"(</Relationships>)");
    // The dimension A1:B2 spans the cells set above. Plain strings are written as indexes into the
    // string table, while the result of a formula stands in the cell itself with type str. The
    // number 0.1 is written in its short form, without the digits of its binary value.
    EXPECT_EQ(Parts.at("xl/worksheets/sheet1.xml"),
              Declaration + "<worksheet" + Namespaces +
                  R"(><dimension ref="A1:B2"/><sheetViews><sheetView workbookViewId="0" tabSelected="1"/></sheetViews>)"
                  R"(<sheetFormatPr defaultRowHeight="15"/><sheetData>)"
                  R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="str"><f>A1&amp;"!"</f><v>Итого!</v></c></row>)"
                  R"(<row r="2"><c r="A2" t="s"><v>0</v></c><c r="B2"><v>0.1</v></c></row>)"
                  R"(</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
                  R"(</worksheet>)");
    // Two cells use the one string, hence count 2 and uniqueCount 1; the formula's result is not
    // counted, as it is not in the table.
    EXPECT_EQ(Parts.at("xl/sharedStrings.xml"),
              Declaration +
                  R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="1">)"
                  R"(<si><t>Итого</t></si></sst>)");
    // A new book's styles are those of a default-made object, whose contents the style tests
    // check.
    EXPECT_EQ(Parts.at("xl/styles.xml"), XlsxStyles().Xml());
}

TEST(XlsxWriter, NamesNewSheetsApartFromTheOthers)
{
    XlsxPackage Book = XlsxReader::Load(PackParts(FixtureParts("excel_book")));
    // A copy of a sheet brings its part name along: the copy gets a part of its own.
    XlsxSheet Copy = Book.Sheets[1];
    Copy.Name = "Копия";
    // With no sheet id and no relationship id of its own, the copy gets both on saving. The part
    // name is left as the original's, so that the writer has a clash to resolve.
    Copy.SheetId = 0;
    Copy.File.RelId.clear();
    Book.Sheets.push_back(Copy);
    Book.AddWorksheet("Новый");
    const XlsxPackage Back = XlsxReader::Load(XlsxWriter::Save(Book));
    ASSERT_EQ(Back.Sheets.size(), 5u);
    const auto Id = [&](int I) { return Back.Sheets[I].SheetId; };
    // New part names do not follow the sheet's position: the fourth sheet gets sheet3.xml and the
    // fifth sheet4.xml.
    EXPECT_EQ(Back.Sheets[3].File.PartName, "xl/worksheets/sheet3.xml");
    EXPECT_EQ(Back.Sheets[4].File.PartName, "xl/worksheets/sheet4.xml");
    EXPECT_EQ(Back.Sheets[3].File.RelId, "rId5");
    EXPECT_EQ(Back.Sheets[4].File.RelId, "rId6");
    // The loaded sheets keep their ids 1, 3 and 2, which do not follow the sheet order. The new
    // ones get 4 and 5, past the highest in use, not the number of their place.
    EXPECT_EQ(std::vector<uint32_t>({Id(0), Id(1), Id(2), Id(3), Id(4)}), std::vector<uint32_t>({1, 3, 2, 4, 5}));
    // The copied cell arrives with its formula text unchanged, so the copy still refers to the
    // first sheet and the defined name.
    EXPECT_EQ(Back.Sheets[3].FindCell({1, 1})->Formula, "Лист1!B6*Ставка");
}

TEST(XlsxWriter, RefusesWhatTheFileCannotHold)
{
    using TEdit = std::function<void(XlsxPackage&)>;
    // One way to spoil a valid book, with the full message that saving it must give.
    struct Case {
        const char* name;
        TEdit edit;
        const char* message;
    };
    // Rows and columns in the model count from 0 and in the messages mostly from 1: row 65536 is
    // reported as row 65537. Column 256 is the first past IV, whose index is 255. A sheet or
    // defined name that differs from another in case alone counts as given twice, Cyrillic letters
    // included.
    const Case cases[] = {
        {"no sheets", [](XlsxPackage& B) { B.Sheets.clear(); }, "The book cannot be saved: it has no sheets"},
        {"every sheet hidden", [](XlsxPackage& B) { B.Sheets[0].State = XlsxSheetState::Hidden; },
         "The book cannot be saved: every sheet is hidden"},
        {"sheet name with a bracket", [](XlsxPackage& B) { B.Sheets[0].Name = "Лист[1]"; },
         "The book cannot be saved: sheet name \"Лист[1]\" holds one of : \\ / ? * [ ]"},
        {"sheet name twice", [](XlsxPackage& B) { B.AddWorksheet("лист1"); },
         "The book cannot be saved: sheet name \"лист1\" is given twice"},
        {"cell outside the grid", [](XlsxPackage& B) { B.Sheets[0].CellAt({0, 256}).SetNumber(1); },
         "The book cannot be saved: sheet \"Лист1\": cell (row 0, column 256) is outside the grid (columns A to IV, rows "
         "1 to 65536)"},
        {"style beyond the styles", [](XlsxPackage& B) { B.Sheets[0].CellAt({1, 1}).Style = 1; },
         "The book cannot be saved: sheet \"Лист1\": cell B2 has style 1, beyond the 1 cell formats"},
        {"error value that is none", [](XlsxPackage& B) { B.Sheets[0].CellAt({2, 0}).SetError("DIV/0"); },
         "The book cannot be saved: sheet \"Лист1\": cell A3 holds \"DIV/0\" as an error value"},
        {"array not over its cell",
         [](XlsxPackage& B) {
             // The formula stands in A1 while its range is A2:A3. The range is inside the grid, so
             // it is refused for not holding its own cell.
             XlsxCell& C = B.Sheets[0].CellAt({0, 0});
             C.FormulaKind = XlsxFormulaKind::Array;
             C.Formula = "1";
             C.FormulaRange = {{1, 0}, {2, 0}};
         },
         "The book cannot be saved: sheet \"Лист1\": the formula range of cell A1 is outside the grid or does not hold "
         "the cell"},
        {"row outside the grid", [](XlsxPackage& B) { B.Sheets[0].SetRowHidden(65536, true); },
         "The book cannot be saved: sheet \"Лист1\": row 65537 is outside the grid (columns A to IV, rows 1 to 65536)"},
        {"column spans overlapping",
         [](XlsxPackage& B) {
             // Both ends of a span belong to it: the first covers columns 0 to 5 and the second
             // starts at 5, so they share one column.
             B.Sheets[0].Columns = {XlsxColumn{0, 5, 10, true, false, 0, false, 0, false, {}},
                                    XlsxColumn{5, 6, 10, true, false, 0, false, 0, false, {}}};
         },
         "The book cannot be saved: sheet \"Лист1\": the column spans overlap, are out of order or leave the grid"},
        {"merge outside the grid", [](XlsxPackage& B) { B.Sheets[0].MergedCells = {{{0, 0}, {0, 300}}}; },
         "The book cannot be saved: sheet \"Лист1\": a merged range is outside the grid (columns A to IV, rows 1 to "
         "65536)"},
        {"name of a sheet not there", [](XlsxPackage& B) { B.DefinedNames = {{"Итого", "A1", 1, false, {}}}; },
         "The book cannot be saved: defined name \"Итого\" belongs to a sheet the book does not have"},
        {"name twice in its scope",
         [](XlsxPackage& B) { B.DefinedNames = {{"Итого", "A1", 0, false, {}}, {"ИТОГО", "A2", 0, false, {}}}; },
         "The book cannot be saved: defined name \"ИТОГО\" is given twice in its scope"},
        {"name without a name", [](XlsxPackage& B) { B.DefinedNames = {{"", "A1", -1, false, {}}}; },
         "The book cannot be saved: a defined name has no name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new book for each case has one visible sheet and one cell format, which the messages
        // rely on, and carries nothing over from the case before.
        XlsxPackage Book = XlsxPackage::NewWorkbook();
        // Runs outside the try block: the model itself accepts these edits, and the refusal is
        // expected from Save.
        c.edit(Book);
        try {
            XlsxWriter::Save(Book);
            // Marks the case as failed when Save returns, and lets the cases after it run.
            ADD_FAILURE() << "saved";
        } catch (const EXlsxError& E) {
            EXPECT_EQ(E.Message(), c.message);
        }
    }
}

TEST(XlsxWriter, KeepsWrittenTextWellFormed)
{
    XlsxPackage Book = XlsxPackage::NewWorkbook();
    XlsxSheet& Sheet = Book.Sheets[0];
    // Malformed UTF-8 and control characters: the file stays XML.
    Sheet.CellAt({0, 0}).SetString("bad \xC3 byte");
    // U+0002 is a character XML 1.0 does not allow even as a reference, so it has to be left out
    // of the written formula.
    Sheet.CellAt({0, 1}).SetFormula(std::string("A1&\"\x02\""));
    Sheet.Name = "Лист\x01";
    // The byte FF never occurs in UTF-8.
    Book.DefinedNames = {{"Имя", "\"\xFF\"", -1, false, {}}};
    // Loading is itself a check: a stray byte or control character in a part would make the XML
    // parser reject it.
    const XlsxPackage Back = XlsxReader::Load(XlsxWriter::Save(Book));
    // C3 opens a two-byte sequence, but a blank follows. The broken byte becomes U+FFFD, the bytes
    // EF BF BD, and the blank is kept.
    EXPECT_EQ(Back.Sheets[0].FindCell({0, 0})->Text, "bad \xEF\xBF\xBD byte");
    EXPECT_EQ(Back.Sheets[0].FindCell({0, 1})->Formula, "A1&\"\"");
    EXPECT_EQ(Back.Sheets[0].Name, "Лист");
    EXPECT_EQ(Back.DefinedNames[0].Formula, "\"\xEF\xBF\xBD\"");
}

} // namespace
