// Bad packages are refused with a message naming the part and the place, and
// nothing half-read comes back; no input crashes the reader.

#include "XlsxFixtures.h"

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Feeds the reader broken packages and checks what comes out. The table tests start from the parts
// of the smallest sound book, change one thing, pack the parts again and compare the whole error
// text, including line and column, through Message. Further tests set limits on unpacking, nest
// XML very deeply, and damage a sound package at random, where only the kind of exception matters.
// Because positions are compared exactly, the helpers that build the XML fix the expected columns,
// and a change to their text shifts them.
const std::string RelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const std::string WorksheetRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

// Gives the text of the error that loading these bytes raises, or "no error" when they load, so a
// table can expect success and failure in the same way. Only EXlsxError is turned into text;
// another exception leaves the function and fails the test that called it.
std::string Message(const std::string& Bytes, const XlsxZipLimits& Limits = {})
{
    try {
        XlsxReader::Load(Bytes, Limits);
    } catch (const EXlsxError& E) {
        return E.Message();
    }
    return "no error";
}

// The content types of the minimal book with Element on a line of its own at the end.
std::string TypesWith(const std::string& Element)
{
    std::string Types = MinimalParts().at("[Content_Types].xml");
    return Types.insert(Types.rfind("</Types>"), "\n" + Element);
}

// A workbook part with these children of the root. The prefix r is declared here because the
// sheets in the cases name their relationships with r:id.
std::string Workbook(const std::string& Children)
{
    // This opening tag is 154 characters long, and the expected columns depend on it. With
    // "<sheets>" (8 characters) after it, the "<" of the first sheet stands in column 163 and its
    // name in 164. A sheet element with a one-letter name takes 41 characters, so a second one is
    // reported at 205. Columns count characters, not bytes: with the five-letter name Лист1 in its
    // place the second sheet is at 209.
    return R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
           Children + "</workbook>";
}

// Relationships rId1 and rId2 that both lead to sheet1.xml. Two sheets can then each name a
// relationship that exists without a second worksheet part in the package, which also means that
// such a book always has a shared part.
std::string TwoSheetRels()
{
    return "<Relationships xmlns=\"" + RelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + WorksheetRel +
           "\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + WorksheetRel +
           "\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
}

// Covers damage to the zip container itself, before any part's XML is looked at. The text in
// brackets at the end of several messages is the archive library's own reason, so it can change
// with that library.
TEST(XlsxMalformed, RefusesDamagedArchives)
{
    const std::string Sound = PackParts(MinimalParts(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
    // PackParts stores the entries in name order, and "[" sorts before "_" and "x", so
    // [Content_Types].xml comes first. A zip entry starts with 30 fixed bytes followed by the
    // name, here 19 characters, so bytes 60 and 61 lie beyond the name, in the compressed data.
    // The XOR is sure to change both bytes, whatever they held, and the expected message therefore
    // names this part.
    std::string Corrupt = Sound;
    Corrupt[60] ^= 0x55;
    Corrupt[61] ^= 0x55;
    // The two names differ only in case, and part names are compared without regard to case. The
    // message quotes the second spelling, the one that met a name already taken.
    std::vector<XlsxZipEntry> Twice = {{"[Content_Types].xml", "<Types/>"}, {"[content_types].xml", "<Types/>"}};
    // The bytes are held as a std::string because a zip archive contains zero bytes, at which a
    // plain C string would end.
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // A zip archive is found through the directory at its end. Cutting off the second half loses
    // that directory, so the rest is not seen as a zip at all. Cutting 10 bytes off the start
    // keeps the directory, but the offsets in it no longer fit, which gives the other reason,
    // "inconsistent".
    const Case cases[] = {
        {"empty", "", "Not an .xlsx package: the file is empty"},
        {"not a zip", "hello, world",
         "Not an .xlsx package: the zip archive is damaged or truncated (Not a zip archive)"},
        {"cut in half", Sound.substr(0, Sound.size() / 2),
         "Not an .xlsx package: the zip archive is damaged or truncated (Not a zip archive)"},
        {"start cut off", Sound.substr(10),
         "Not an .xlsx package: the zip archive is damaged or truncated (Zip archive inconsistent)"},
        {"damaged data", Corrupt,
         "Not an .xlsx package: the zip archive is damaged or truncated ([Content_Types].xml: Zlib error: data error)"},
        {"a part twice", XlsxZip::Write(Twice), "Not an .xlsx package: part [content_types].xml is stored twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Message(c.bytes), c.message);
    }
}

// Each case is a named edit of the minimal parts and the message it must lead to. The cases run
// roughly in the order of the parts a load needs: content types, package relationships, workbook,
// then the worksheet.
TEST(XlsxMalformed, RefusesBadParts)
{
    using TEdit = std::function<void(TParts&)>;
    // Makes an edit that replaces the worksheet with one holding these children. The expected
    // columns rest on 210 characters before the first child: "<sheetData>" adds 11, so the "<" of
    // the first row is in column 222 and its name in 223. A row tag of 11 characters then puts the
    // first cell's name in 234, and the formula in a cell A1 without a type in 244.
    const auto Sheet = [](const std::string& SheetData) {
        // The text is captured by copy because the edit runs later, in the loop below, when the
        // parameter it came from no longer exists.
        return [SheetData](TParts& P) { P["xl/worksheets/sheet1.xml"] = WorksheetPart(SheetData); };
    };
    const auto Data = [&](const std::string& Rows) { return Sheet("<sheetData>" + Rows + "</sheetData>"); };
    const auto WorkbookIs = [](const std::string& Children) {
        return [Children](TParts& P) { P["xl/workbook.xml"] = Workbook(Children); };
    };
    // For the cases about defined names, which need a sound sheet before them. It is 62 characters
    // long, so after the 154 of the root and the 14 of "<definedNames>" the first name is reported
    // at column 232. localSheetId counts from 0, so with this single sheet the value 1 already
    // names a sheet that is not there.
    const std::string OneSheet = R"(<sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets>)";
    struct Case {
        const char* name;
        TEdit edit;
        std::string message;
    };
    // Cells and merges must lie within columns A to IV (256) and rows 1 to 65536, so IW1 and row
    // 65537 are the first to fall outside. Column spans have a wider bound of their own, 16384.
    // The long sheet name has 35 characters against the limit of 31. A book without styles still
    // has one cell format, number 0, and so style 3 is refused with a count of 1.
    const Case cases[] = {
        {"no content types", [](TParts& P) { P.erase("[Content_Types].xml"); },
         "The package has no part [Content_Types].xml"},
        {"no package relationships", [](TParts& P) { P.erase("_rels/.rels"); }, "The package has no part _rels/.rels"},
        {"no workbook named",
         [](TParts& P) { P["_rels/.rels"] = "<Relationships xmlns=\"" + RelsNs + "\"/>"; },
         "_rels/.rels names no workbook"},
        {"strict book",
         [](TParts& P) {
             // A Strict book is recognized by the type of its workbook relationship, before the
             // workbook part is opened. A later case keeps the usual relationship and gives the
             // workbook the Strict namespace instead, so both places have to be checked by the
             // reader.
             P["_rels/.rels"] = "<Relationships xmlns=\"" + RelsNs +
                                "\"><Relationship Id=\"rId1\" "
                                "Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument\" "
                                "Target=\"xl/workbook.xml\"/></Relationships>";
         },
         "The book is saved as Strict Open XML, which is not read; save it as an Excel workbook"},
        {"no workbook part", [](TParts& P) { P.erase("xl/workbook.xml"); },
         "The package has no part xl/workbook.xml (the workbook, named by _rels/.rels)"},
        // One content type per extension and per part, none empty: the writer
        // added the type it did not find behind an empty one on every save.
        {"an extension's content type twice",
         [](TParts& P) { P["[Content_Types].xml"] = TypesWith("<Default Extension=\"XML\" ContentType=\"text/xml\"/>"); },
         "[Content_Types].xml, line 2, column 2: the content type of extension \"xml\" is given twice"},
        {"a part's content type twice",
         [](TParts& P) {
             // The part name differs in case from xl/workbook.xml and still counts as the same
             // part. The message quotes the name as this element spells it, while the extension
             // case above gives "XML" and is reported as "xml".
             P["[Content_Types].xml"] = TypesWith("<Override PartName=\"/XL/Workbook.xml\" ContentType=\"application/xml\"/>");
         },
         "[Content_Types].xml, line 2, column 2: the content type of part /XL/Workbook.xml is given twice"},
        {"an empty content type",
         [](TParts& P) { P["[Content_Types].xml"] = TypesWith("<Default Extension=\"bin\" ContentType=\"\"/>"); },
         "[Content_Types].xml, line 2, column 2: a content type that is empty"},
        // What XML does not allow cannot be written back: a book holding it would change on its next save.
        {"a control character in a relationship type",
         [](TParts& P) {
             P["xl/_rels/workbook.xml.rels"] = "<Relationships xmlns=\"" + RelsNs + "\">\n<Relationship Id=\"rId1\" Type=\"" +
                                               WorksheetRel + "\x1b\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
         },
         "xl/_rels/workbook.xml.rels, line 2, column 2: the XML does not parse (a character that XML does not allow)"},
        {"a reference to a control character", WorkbookIs(R"(<sheets><sheet name="Лист&#27;1" sheetId="1" r:id="rId1"/></sheets>)"),
         "xl/workbook.xml, line 1, column 164: the XML does not parse (a character that XML does not allow)"},
        {"bytes that are not UTF-8 in a cell",
         Data("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xff</t></is></c></row>"),
         "xl/worksheets/sheet1.xml, line 1, column 264: the XML does not parse (a character that XML does not allow)"},
        {"relationships that do not parse", [](TParts& P) { P["_rels/.rels"] = "<Relationships>"; },
         "_rels/.rels, line 1, column 15: the XML does not parse (Start-end tags mismatch)"},
        {"a relationship twice",
         [](TParts& P) {
             // The targets differ, so the repeated Id alone makes this an error. The second
             // element is on a line of its own to show that the message points at the repetition
             // and not at the first use.
             P["xl/_rels/workbook.xml.rels"] = "<Relationships xmlns=\"" + RelsNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                                               WorksheetRel + "\" Target=\"a\"/>\n<Relationship Id=\"rId1\" Type=\"" +
                                               WorksheetRel + "\" Target=\"b\"/></Relationships>";
         },
         "xl/_rels/workbook.xml.rels, line 2, column 2: relationship rId1 is given twice"},
        {"workbook that does not parse", [](TParts& P) { P["xl/workbook.xml"] = "<workbook><sheets></workbook>"; },
         "xl/workbook.xml, line 1, column 21: the XML does not parse (Start-end tags mismatch)"},
        {"workbook of another namespace", [](TParts& P) { P["xl/workbook.xml"] = "<workbook xmlns=\"urn:x\"/>"; },
         "xl/workbook.xml, line 1, column 2: the root element is not in the SpreadsheetML namespace (\"urn:x\")"},
        {"workbook in Strict", [](TParts& P) { P["xl/workbook.xml"] = "<workbook xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"/>"; },
         "xl/workbook.xml: the book is saved as Strict Open XML, which is not read; save it as an Excel workbook"},
        {"not a workbook", [](TParts& P) { P["xl/workbook.xml"] = "<worksheet/>"; },
         "xl/workbook.xml, line 1, column 2: the root element is not a workbook"},
        {"no sheets", WorkbookIs("<sheets/>"), "xl/workbook.xml: the workbook has no sheets"},
        {"every sheet hidden", WorkbookIs(R"(<sheets><sheet name="Лист1" sheetId="1" state="hidden" r:id="rId1"/></sheets>)"),
         "xl/workbook.xml: every sheet of the workbook is hidden"},
        {"sheet relationship missing", WorkbookIs(R"(<sheets><sheet name="Лист1" sheetId="1" r:id="rId7"/></sheets>)"),
         "xl/workbook.xml, line 1, column 164: sheet \"Лист1\" names relationship \"rId7\", which "
         "xl/_rels/workbook.xml.rels does not hold"},
        {"sheet part missing", [](TParts& P) { P.erase("xl/worksheets/sheet1.xml"); },
         "The package has no part xl/worksheets/sheet1.xml (sheet \"Лист1\")"},
        {"two sheets of one part",
         [&](TParts& P) {
             // Names and ids differ here, which leaves the shared part as the only thing wrong
             // with the second sheet.
             P["xl/workbook.xml"] = Workbook(
                 R"(<sheets><sheet name="A" sheetId="1" r:id="rId1"/><sheet name="B" sheetId="2" r:id="rId2"/></sheets>)");
             P["xl/_rels/workbook.xml.rels"] = TwoSheetRels();
         },
         "xl/workbook.xml, line 1, column 205: sheet \"B\" shares its part xl/worksheets/sheet1.xml with another sheet"},
        {"sheet name twice",
         [&](TParts& P) {
             // The names differ only in case and count as the same. Both sheets also share a part,
             // because TwoSheetRels is used again, so this case also fixes an order: the reader
             // must check a sheet's name before it looks for a shared part.
             P["xl/workbook.xml"] = Workbook(
                 R"(<sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/><sheet name="ЛИСТ1" sheetId="2" r:id="rId2"/></sheets>)");
             P["xl/_rels/workbook.xml.rels"] = TwoSheetRels();
         },
         "xl/workbook.xml, line 1, column 209: sheet name \"ЛИСТ1\" is given twice"},
        {"sheet id twice",
         [&](TParts& P) {
             // As with the names, the repeated sheetId has to be reported ahead of the shared
             // part, which this book has too.
             P["xl/workbook.xml"] = Workbook(
                 R"(<sheets><sheet name="A" sheetId="1" r:id="rId1"/><sheet name="B" sheetId="1" r:id="rId2"/></sheets>)");
             P["xl/_rels/workbook.xml.rels"] = TwoSheetRels();
         },
         "xl/workbook.xml, line 1, column 205: sheetId 1 is given twice"},
        {"sheet without an id", WorkbookIs(R"(<sheets><sheet name="Лист1" r:id="rId1"/></sheets>)"),
         "xl/workbook.xml, line 1, column 164: sheet \"Лист1\" has no valid sheetId"},
        {"sheet name with a slash", WorkbookIs(R"(<sheets><sheet name="a/b" sheetId="1" r:id="rId1"/></sheets>)"),
         "xl/workbook.xml, line 1, column 164: sheet name \"a/b\" holds one of : \\ / ? * [ ]"},
        {"empty sheet name", WorkbookIs(R"(<sheets><sheet name="" sheetId="1" r:id="rId1"/></sheets>)"),
         "xl/workbook.xml, line 1, column 164: a sheet name cannot be empty"},
        {"long sheet name",
         WorkbookIs(R"(<sheets><sheet name="Расчёт трансфертов по бюджетам 2024" sheetId="1" r:id="rId1"/></sheets>)"),
         "xl/workbook.xml, line 1, column 164: sheet name \"Расчёт трансфертов по бюджетам 2024\" is longer than 31 characters"},
        {"unknown sheet state", WorkbookIs(R"(<sheets><sheet name="A" sheetId="1" state="gone" r:id="rId1"/></sheets>)"),
         "xl/workbook.xml, line 1, column 164: sheet \"A\" has an unknown state \"gone\""},
        {"name of a sheet not there",
         WorkbookIs(OneSheet + R"(<definedNames><definedName name="X" localSheetId="1">A1</definedName></definedNames>)"),
         "xl/workbook.xml, line 1, column 232: defined name \"X\" belongs to sheet 1, which the workbook does not have"},
        {"name twice in its scope",
         WorkbookIs(OneSheet + R"(<definedNames><definedName name="Итого">A1</definedName>)"
                               R"(<definedName name="ИТОГО">A2</definedName></definedNames>)"),
         "xl/workbook.xml, line 1, column 274: defined name \"ИТОГО\" is given twice in the workbook"},
        {"name without a name", WorkbookIs(OneSheet + R"(<definedNames><definedName>A1</definedName></definedNames>)"),
         "xl/workbook.xml, line 1, column 232: a defined name without a name"},
        {"worksheet that does not parse", Sheet("<sheetData><row></sheetData>"),
         "xl/worksheets/sheet1.xml, line 1, column 229: the XML does not parse (Start-end tags mismatch)"},
        {"column outside the grid", Data(R"(<row r="1"><c r="IW1"><v>1</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 234: cell IW1 is outside the grid (columns A to IV, rows 1 to 65536)"},
        {"row outside the grid", Data(R"(<row r="65537"><c r="A65537"><v>1</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 223: row 65537 is outside the grid (columns A to IV, rows 1 to 65536)"},
        {"bad row number", Data(R"(<row r="x"/>)"), "xl/worksheets/sheet1.xml, line 1, column 223: row number \"x\" is not valid"},
        {"bad cell reference", Data(R"(<row r="1"><c r="A0"><v>1</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 234: cell reference \"A0\" is not valid"},
        {"cell of another row", Data(R"(<row r="1"><c r="A2"><v>1</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 234: cell A2 is not in its row 1"},
        {"cell twice", Data(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"/><c r="A1"><v>2</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 267: cell A1 is given twice"},
        {"cell twice in repeated rows", Data(R"(<row r="1"><c r="A1"/></row><row r="1"><c r="A1"/></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 262: cell A1 is given twice"},
        {"number that is not", Data(R"(<row r="1"><c r="A1"><v>1,5</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 234: cell A1: the value is not a number: \"1,5\""},
        {"not a number", Data(R"(<row r="1"><c r="A1"><v>nan</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 234: cell A1: the value is not a number: \"nan\""},
        {"boolean that is not", Data(R"(<row r="1"><c r="A1" t="b"><v>2</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 234: cell A1: the value is not a boolean: \"2\""},
        {"error value that is not", Data(R"(<row r="1"><c r="A1" t="e"><v>size#DIV/0!</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 234: cell A1: the value is not an error value: \"size#DIV/0!\""},
        {"error value without its name", Data(R"(<row r="1"><c r="A1" t="e"><v>#</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 234: cell A1: the value is not an error value: \"#\""},
        {"date that is not", Data(R"(<row r="1"><c r="A1" t="d"><v>2024-02-30</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 234: cell A1: the value is not a date: \"2024-02-30\""},
        {"unknown cell type", Data(R"(<row r="1"><c r="A1" t="x"><v>1</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 234: cell A1 has an unknown type \"x\""},
        {"shared string without a table", Data(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 234: cell A1: shared string 0 is not among the 0 shared strings"},
        {"style without styles", Data(R"(<row r="1"><c r="A1" s="3"><v>0</v></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 234: cell A1: style 3 is not among the 1 cell formats"},
        {"unknown formula type", Data(R"(<row r="1"><c r="A1"><f t="odd">1</f></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 244: cell A1 has a formula of unknown type \"odd\""},
        {"shared formula before its text", Data(R"(<row r="1"><c r="A1"><f t="shared" si="0"/></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 244: cell A1 uses shared formula 0 before the cell that gives its text"},
        {"array beyond the grid", Data(R"(<row r="1"><c r="A1"><f t="array" ref="A1:IW1">1</f></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 244: formula range A1:IW1 is outside the grid (columns A to IV, rows 1 "
         "to 65536)"},
        {"bad array range", Data(R"(<row r="1"><c r="A1"><f t="array" ref="A1:">1</f></c></row>)"),
         "xl/worksheets/sheet1.xml, line 1, column 244: cell A1: formula range \"A1:\" is not valid"},
        {"merge beyond the grid", Sheet(R"(<sheetData/><mergeCells><mergeCell ref="A1:A70000"/></mergeCells>)"),
         "xl/worksheets/sheet1.xml, line 1, column 236: merged range A1:A70000 is outside the grid (columns A to IV, rows 1 "
         "to 65536)"},
        {"merge past column IV", Sheet(R"(<sheetData/><mergeCells><mergeCell ref="IV1:IW2"/></mergeCells>)"),
         "xl/worksheets/sheet1.xml, line 1, column 236: merged range IV1:IW2 is outside the grid (columns A to IV, rows 1 "
         "to 65536)"},
        {"columns overlapping", Sheet(R"(<cols><col min="1" max="3" width="5"/><col min="3" max="4" width="5"/></cols><sheetData/>)"),
         "xl/worksheets/sheet1.xml, line 1, column 250: column span C:D overlaps the one before or is out of order"},
        {"column span backwards", Sheet(R"(<cols><col min="3" max="2"/></cols><sheetData/>)"),
         "xl/worksheets/sheet1.xml, line 1, column 218: a column span must give min and max from 1 to 16384, min not above "
         "max"},
        {"column width that is not", Sheet(R"(<cols><col min="1" max="1" width="wide"/></cols><sheetData/>)"),
         "xl/worksheets/sheet1.xml, line 1, column 218: attribute width is not a number: \"wide\""},
        {"two sheetData", Sheet("<sheetData/><sheetData/>"),
         "xl/worksheets/sheet1.xml, line 1, column 224: the worksheet has a second sheetData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parts are made anew for each case, so an edit never meets the changes of the one
        // before.
        TParts Parts = MinimalParts();
        c.edit(Parts);
        // The edit changes parts before they are packed, so the archive itself is sound and the
        // error has to come from reading the parts.
        EXPECT_EQ(Message(PackParts(Parts)), c.message);
    }
}

// Loads one package under several sets of limits. The values in braces are, in order, the most
// bytes for one part, the most bytes for all parts together and the most entries.
TEST(XlsxMalformed, BoundsUnpacking)
{
    TParts Parts = MinimalParts(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    // Kilobytes that unpack to megabytes.
    Parts["xl/media/bomb.bin"] = std::string(4 << 20, '\0');
    const std::string Bytes = PackParts(Parts);
    // Makes sure the package really is small next to the 4194304 bytes one part unpacks to.
    // Otherwise the size of the input alone could explain a refusal.
    ASSERT_LT(Bytes.size(), 20000u);
    struct Case {
        const char* name;
        XlsxZipLimits limits;
        std::string message;
    };
    // In the first case 1 << 20 is 1048576 bytes, a quarter of the big part. In the second the big
    // part on its own exactly meets the total of 4 << 20 bytes, and the other parts take the sum
    // over it. The third counts the five parts of the minimal book and the added one, 6 against 3.
    // The last case shows that the same bytes load when the limits have room.
    const Case cases[] = {
        {"one part too large", {1 << 20, 64 << 20, 100},
         "Part xl/media/bomb.bin unpacks to 4194304 bytes, more than the limit of 1048576"},
        {"all parts too large", {8 << 20, 4 << 20, 100}, "The package unpacks to more than the limit of 4194304 bytes"},
        {"too many parts", {8 << 20, 64 << 20, 3}, "Not an .xlsx package: it holds 6 entries, more than 3"},
        {"within the limits", {8 << 20, 64 << 20, 100}, "no error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Message(Bytes, c.limits), c.message);
    }
}

// XML nested as deep as a part may hold is walked without recursion.
TEST(XlsxMalformed, TakesDeeplyNestedXml)
{
    // Opens 200000 elements inside one another and then closes them all, about 2.2 million
    // characters. A walk that called itself once per level would risk running out of stack at this
    // depth. The prefix x must match the one declared in Ns below, or the text would not parse as
    // names of that namespace.
    std::string Deep;
    for (int I = 0; I < 200000; ++I)
        Deep += "<x:b>";
    for (int I = 0; I < 200000; ++I)
        Deep += "</x:b>";
    const std::string Ns = "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    TParts Parts = MinimalParts(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");
    // The deep elements sit in the run's properties, ahead of its text, so the reader has to get
    // past them to reach the "a" that cell A1 shows as shared string 0.
    Parts["xl/sharedStrings.xml"] = "<x:sst " + Ns + "><x:si><x:r><x:rPr>" + Deep + "</x:rPr><x:t>a</x:t></x:r></x:si></x:sst>";
    // Here the deep elements are inside the book's only cell format, so they belong to format 0,
    // from which Derive starts below.
    Parts["xl/styles.xml"] = "<x:styleSheet " + Ns + "><x:cellXfs count=\"1\"><x:xf numFmtId=\"0\">" + Deep +
                             "</x:xf></x:cellXfs></x:styleSheet>";
    // The minimal book has neither shared strings nor styles, so its relationships are replaced by
    // a set that names both parts. The worksheet's own relationship rId1 has to be repeated, since
    // the whole part is overwritten.
    Parts["xl/_rels/workbook.xml.rels"] =
        "<Relationships xmlns=\"" + RelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + WorksheetRel +
        "\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>";
    XlsxPackage Book = XlsxReader::Load(PackParts(Parts));
    // Rows and columns count from 0 in the model, so {0, 0} is A1.
    EXPECT_EQ(Book.Sheets[0].FindCell({0, 0})->Text, "a");
    // Format 0 is the only one in the book, so a format that differs from it is added behind it
    // and gets index 1. This makes the code that derives a format deal with the deep elements as
    // well.
    EXPECT_EQ(Book.Styles.Derive(0, {false, std::nullopt, std::nullopt}), 1u);
    // Saving and loading again takes the deep XML through the writer and then through the reader a
    // second time.
    const XlsxPackage Back = XlsxReader::Load(XlsxWriter::Save(Book));
    EXPECT_EQ(Back.Sheets[0].FindCell({0, 0})->Text, "a");
}

// Damaged bytes and damaged XML in every part: each load succeeds or raises
// EXlsxError, never anything else (run under the sanitizers too).
TEST(XlsxMalformed, NeverCrashesOnDamage)
{
    // The sheet mixes several ways a cell can hold its content, so that damage can reach the code
    // for each: a shared string in A1, a shared formula given in B1 and used again in B2, a number
    // cached with each formula, and inline text in C2. Row 1 also has a height of its own.
    TParts Parts = MinimalParts(
        R"(<row r="1" ht="20" customHeight="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><f t="shared" ref="B1:B2" si="0">A1+1</f><v>1</v></c></row>)"
        R"(<row r="2"><c r="B2"><f t="shared" si="0"/><v>2</v></c><c r="C2" t="inlineStr"><is><t>x</t></is></c></row>)");
    Parts["xl/sharedStrings.xml"] =
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>Итого</t></si></sst>)";
    Parts["xl/_rels/workbook.xml.rels"] =
        "<Relationships xmlns=\"" + RelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + WorksheetRel +
        "\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>";
    const std::string Sound = PackParts(Parts);
    // The undamaged package must load. If it were refused already, each damaged copy would most
    // likely stop at the same error and the loops below would test next to nothing.
    ASSERT_EQ(Message(Sound), "no error");

    // The seed is fixed, so each run makes the same damage and the number in a failure message is
    // enough to find the case again. Both loops draw from this one generator, so changing the
    // first also changes the damage made by the second.
    std::mt19937 Random(20240301);
    // True when the bytes load and save, or when either step raises EXlsxError. Saving is included
    // because damage may leave a book that still loads but holds unusual values. An exception of
    // another type gives false; a real crash is not caught here and ends the test program.
    const auto Survives = [](const std::string& Bytes) {
        try {
            const XlsxPackage Book = XlsxReader::Load(Bytes);
            (void)XlsxWriter::Save(Book);
        } catch (const EXlsxError&) {
        } catch (...) {
            return false;
        }
        return true;
    };
    // Overwrites one to four bytes anywhere in the archive. Much of this damage hits the zip
    // structure or compressed data and is noticed while unpacking, which is why the parts are
    // damaged separately below.
    for (int I = 0; I < 300; ++I) {
        std::string Bytes = Sound;
        const int Flips = 1 + static_cast<int>(Random() % 4);
        for (int F = 0; F < Flips; ++F)
            Bytes[Random() % Bytes.size()] = static_cast<char>(Random());
        ASSERT_TRUE(Survives(Bytes)) << "byte damage " << I;
    }
    for (const auto& [Name, Text] : Parts) {
        for (int I = 0; I < 60; ++I) {
            // The damage is done to a copy of the part's text and the parts are packed again, so
            // the archive and its checksums are sound and the bad text gets through to the XML
            // parser. Each round starts from the whole part, which also keeps its size above zero
            // for the remainder taken below.
            TParts Damaged = Parts;
            std::string& Part = Damaged[Name];
            // Every third round cuts the part short, at a length from 0 up to its full size, so an
            // empty part is possible too. The other rounds replace one character with one of nine
            // that matter in XML or in cell references and numbers, which changes tags, quotes,
            // entities and values while most of the text stays readable.
            if (I % 3 == 0)
                Part.resize(Random() % (Part.size() + 1));
            else
                Part[Random() % Part.size()] = "<>\"&/=x1 "[Random() % 9];
            ASSERT_TRUE(Survives(PackParts(Damaged))) << Name << " damage " << I;
        }
    }
}

} // namespace
