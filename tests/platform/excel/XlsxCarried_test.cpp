// A book as a spreadsheet program writes it: what the model holds is read,
// and everything it does not hold (drawings, charts, the theme, the macro
// project, printer settings, comments, views, conditional formats, the
// calculation chain) comes out of a save as it went in.

#include "XlsxFixtures.h"

#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// The fixture is read from disk once, on first use, and shared by the tests. It is const so that
// no test can alter the baseline the others compare with.
const TParts& Original()
{
    static const TParts Parts = FixtureParts("excel_book");
    return Parts;
}

// Each call packs and parses the fixture afresh, so a test may edit its book without touching
// another's.
XlsxPackage Load()
{
    return XlsxReader::Load(PackParts(Original()));
}

// The relationships of a part as a set: their order is not part of their meaning.
std::set<std::tuple<std::string, std::string, std::string, bool>> Relationships(const TParts& Parts,
                                                                              const std::string& Name)
{
    // Ids are part of the comparison, because the XML of a part refers to its relationships by id.
    // A missing relationships part makes at() throw, which fails the test.
    std::set<std::tuple<std::string, std::string, std::string, bool>> Set;
    for (const XlsxRelationship& R : XlsxOpc::ParseRelationships(Name, Parts.at(Name)))
        Set.emplace(R.Id, R.Type, R.Target, R.External);
    return Set;
}

// Each of Pieces in Text, in this order.
void ExpectInOrder(const std::string& Text, const std::vector<std::string>& Pieces)
{
    // The search resumes after the end of the last match, so pieces cannot overlap and a piece
    // listed twice has to occur twice. The assertion leaves only this helper; the calling test
    // runs on.
    std::size_t At = 0;
    for (const std::string& Piece : Pieces) {
        const std::size_t Found = Text.find(Piece, At);
        ASSERT_NE(Found, std::string::npos) << "missing or out of order: " << Piece;
        At = Found + Piece.size();
    }
}

// Both results are dereferenced unchecked: the name must parse and the cell must exist in the
// sheet. The reference points into the sheet, so the book has to outlive it.
const XlsxCell& Cell(const XlsxSheet& Sheet, const char* Name)
{
    return *Sheet.FindCell(*XlsxAddress::ParseCell(Name));
}

TEST(XlsxCarried, ReadsWhatTheModelHolds)
{
    const XlsxPackage Book = Load();
    // This is an assertion and not an expectation because the code below indexes sheets 0 to 2.
    ASSERT_EQ(Book.Sheets.size(), 3u);
    EXPECT_EQ(Book.CodeName, "ЭтаКнига");
    EXPECT_TRUE(Book.HasMacros());
    EXPECT_EQ(Book.File.WorkbookContentType, "application/vnd.ms-excel.sheet.macroEnabled.main+xml");
    // The index counts from zero over worksheets and chart sheets together, so 2 is the chart
    // sheet, the third entry.
    EXPECT_EQ(Book.ActiveSheet, 2);

    const XlsxSheet& Sheet = Book.Sheets[0];
    EXPECT_EQ(Sheet.CodeName, "Лист1");
    EXPECT_EQ(Cell(Sheet, "C1").Text, "Расчёт на 2024 год");
    EXPECT_NE(Cell(Sheet, "C1").Rich, nullptr);
    // XML parsing turns a literal CR LF into a lone LF, so the carriage return reaches the model
    // only if it was escaped in the file and decoded by the reader. The next check guards the
    // outer spaces in the same way.
    EXPECT_EQ(Cell(Sheet, "A3").Text, "Район\r\nСеверный");
    EXPECT_EQ(Cell(Sheet, "A4").Text, " Посёлок ");
    EXPECT_EQ(Cell(Sheet, "E3").Formula, "B3+C3");
    // Formulas are held without a leading equals sign, and the last result is kept beside them: E4
    // has both a formula and the text of its error.
    EXPECT_EQ(Cell(Sheet, "E4").Formula, "B4+C4");
    EXPECT_EQ(Cell(Sheet, "E4").Text, "#DIV/0!");
    EXPECT_EQ(Cell(Sheet, "C6").Text, "есть");
    EXPECT_FALSE(Book.Styles.CellFormat(Cell(Sheet, "B2").Style).Locked);
    EXPECT_EQ(Book.Styles.CellFormat(Cell(Sheet, "C2").Style).NumberFormat, "#,##0.00");
    // Widths are read in characters, while the file has 17.5703125 for this column. With digits 7
    // pixels wide and 5 pixels of padding that is 123 pixels, and (123 - 5) / 7 rounds to 16.86.
    EXPECT_DOUBLE_EQ(Sheet.ColumnWidth(0), 16.86);
    EXPECT_DOUBLE_EQ(Sheet.ColumnWidth(2), 12);
    EXPECT_TRUE(Sheet.ColumnHidden(3));
    EXPECT_DOUBLE_EQ(Sheet.RowHeight(2), 30);
    EXPECT_TRUE(Sheet.RowHidden(3));
    // Row 0, columns 2 to 3, is C1:D1, the range the saved sheet has to show again in its
    // mergeCells element.
    EXPECT_EQ(Sheet.MergedCells, (std::vector<XlsxRangeRef>{{{0, 2}, {0, 3}}}));
    ASSERT_TRUE(Sheet.Protection.has_value());
    EXPECT_TRUE(XlsxProtection::CheckPassword(*Sheet.Protection, "секрет"));
    EXPECT_FALSE(Sheet.Protection->FormatColumns);

    EXPECT_EQ(Book.Sheets[1].State, XlsxSheetState::Hidden);
    EXPECT_EQ(Cell(Book.Sheets[1], "B2").Formula, "Лист1!B6*Ставка");

    const XlsxSheet& Chart = Book.Sheets[2];
    // Chart sheets sit in the same list as worksheets and share the name, code name and protection
    // fields, so code that walks the list has to look at Kind before it expects cells.
    EXPECT_EQ(Chart.Kind, XlsxSheetKind::Chartsheet);
    EXPECT_EQ(Chart.Name, "Диаграмма1");
    EXPECT_EQ(Chart.CodeName, "Диаграмма1");
    ASSERT_TRUE(Chart.Protection.has_value());
    EXPECT_TRUE(Chart.Protection->Sheet);
    EXPECT_TRUE(Chart.Protection->Objects);
    // The chart sheet is protected by the short password attribute, the first worksheet by a
    // SHA-512 hash. The same check has to accept both forms.
    EXPECT_TRUE(XlsxProtection::CheckPassword(*Chart.Protection, "test"));

    ASSERT_EQ(Book.DefinedNames.size(), 4u);
    // A local sheet of -1 means that the name belongs to the whole workbook. The comment attribute
    // has no field of its own and travels in the list of extra attributes.
    EXPECT_EQ(Book.DefinedNames[3], (XlsxDefinedName{"Ставка", "0.13", -1, false, {{{"comment", "ставка налога"}}}}));
}

TEST(XlsxCarried, SavesWhatItDoesNotModelAsItCame)
{
    // Nothing is edited between reading and saving, so each difference found below comes from the
    // reader or the writer.
    const TParts Saved = UnpackParts(XlsxWriter::Save(Load()));
    // Equal name sets mean that no part was lost and none was added. The byte comparisons that
    // follow would not notice an added part.
    EXPECT_EQ(Names(Saved), Names(Original()));
    // Parts the layer does not model, and the styles it did not change, byte for byte.
    for (const char* Name : {"docProps/app.xml", "docProps/core.xml", "xl/theme/theme1.xml", "xl/vbaProject.bin",
                             "xl/calcChain.xml", "xl/styles.xml", "xl/drawings/drawing1.xml", "xl/drawings/drawing2.xml",
                             "xl/charts/chart1.xml", "xl/charts/chart2.xml", "xl/drawings/vmlDrawing1.vml",
                             "xl/comments1.xml", "xl/printerSettings/printerSettings1.bin", "xl/media/unused.bin"}) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(Saved.at(Name), Original().at(Name));
    }
    for (const char* Name : {"_rels/.rels", "xl/worksheets/_rels/sheet1.xml.rels", "xl/chartsheets/_rels/sheet1.xml.rels",
                             "xl/drawings/_rels/drawing1.xml.rels", "xl/drawings/_rels/drawing2.xml.rels"}) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(Relationships(Saved, Name), Relationships(Original(), Name));
    }
    // The workbook's relationships are made again: the same targets and types.
    const auto Targets = [](const TParts& Parts) {
        // Ids are left out of this set, since a remade list may number its entries differently.
        // Types and targets have to survive, or a part could no longer be reached from the
        // workbook.
        std::set<std::pair<std::string, std::string>> Set;
        for (const auto& [Id, Type, Target, External] : Relationships(Parts, "xl/_rels/workbook.xml.rels"))
            Set.emplace(Type, Target);
        return Set;
    };
    EXPECT_EQ(Targets(Saved), Targets(Original()));
    // Every part keeps its content type.
    const XlsxContentTypes Before = XlsxOpc::ParseContentTypes(Original().at("[Content_Types].xml"));
    const XlsxContentTypes After = XlsxOpc::ParseContentTypes(Saved.at("[Content_Types].xml"));
    for (const auto& [Name, Data] : Saved) {
        SCOPED_TRACE(Name);
        // The list of content types describes the other parts and has no entry for itself.
        if (Name == "[Content_Types].xml")
            continue;
        EXPECT_EQ(After.TypeOf(Name), Before.TypeOf(Name));
    }

    // The worksheet's unmodelled elements in their places, its namespaces kept.
    ExpectInOrder(Saved.at("xl/worksheets/sheet1.xml"),
                  {R"(mc:Ignorable="x14ac xr xr2 xr3")", R"(xr:uid="{5F4C1B2A-0C3D-4E5F-8A9B-1C2D3E4F5A6B}")",
                   R"(<sheetPr codeName="Лист1"><tabColor rgb="FF00B050"/><pageSetUpPr fitToPage="1"/></sheetPr>)",
                   R"(<dimension ref="A1:E6"/>)",
                   R"(<sheetViews><sheetView workbookViewId="0"><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)",
                   R"(<sheetFormatPr defaultRowHeight="15" x14ac:dyDescent="0.25"/>)",
                   R"(<cols><col min="1" max="1" width="17.5703125" customWidth="1"/>)",
                   R"(<row r="3" ht="30" customHeight="1" x14ac:dyDescent="0.25">)",
                   R"(<c r="E3"><f>B3+C3</f><v>501.25</v></c>)",
                   R"(<sheetProtection algorithmName="SHA-512")", R"(<mergeCells count="1"><mergeCell ref="C1:D1"/></mergeCells>)",
                   R"(<conditionalFormatting sqref="B2:B4">)", R"(<dataValidations count="1">)",
                   R"(<pageMargins left="0.7")", R"(<pageSetup paperSize="9" orientation="landscape" r:id="rId1"/>)",
                   R"(<drawing r:id="rId2"/><legacyDrawing r:id="rId3"/></worksheet>)"});
    // The chart sheet goes through the same kind of check: its view, its short password hash and
    // its drawing must keep their values and their order, because the schema fixes the order of
    // child elements.
    ExpectInOrder(Saved.at("xl/chartsheets/sheet1.xml"),
                  {R"(<sheetPr codeName="Диаграмма1"/>)",
                   R"(<sheetViews><sheetView tabSelected="1" zoomScale="90" workbookViewId="0" zoomToFit="1"/></sheetViews>)",
                   R"(<sheetProtection password="CBEB" content="1" objects="1"/>)", R"(<drawing r:id="rId1"/></chartsheet>)"});
    // Sheet ids run 1, 3, 2 while the relationship ids follow the position. A sheet id identifies
    // a sheet and does not give its place, so numbering the sheets anew by position would break
    // this check.
    ExpectInOrder(Saved.at("xl/workbook.xml"),
                  {R"(<fileVersion appName="xl")", R"(<workbookPr codeName="ЭтаКнига" defaultThemeVersion="166925"/>)",
                   R"(<mc:AlternateContent)", R"(<xr:revisionPtr)", R"(activeTab="2")",
                   R"(<sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/><sheet name="Скрытый" sheetId="3" state="hidden" r:id="rId2"/>)"
                   R"(<sheet name="Диаграмма1" sheetId="2" r:id="rId3"/></sheets>)",
                   R"(<definedNames><definedName name="_xlnm.Print_Area" localSheetId="0">Лист1!$A$1:$E$6</definedName>)",
                   R"(<definedName name="Ставка" comment="ставка налога">0.13</definedName></definedNames>)",
                   R"(<calcPr calcId="191029"/>)", R"(<x15:workbookPr chartTrackingRefBase="1"/></ext></extLst></workbook>)"});

    // Read again, the same book.
    const XlsxPackage Again = XlsxReader::Load(PackParts(Saved));
    // Equal bytes show two things at once: saving is deterministic, and a book read from a saved
    // file has lost nothing that the writer uses.
    EXPECT_EQ(XlsxWriter::Save(Again), XlsxWriter::Save(Load()));
}

TEST(XlsxCarried, KeepsTheCalculationChainWhileFormulasStay)
{
    XlsxPackage Book = Load();
    Book.Sheets[0].CellAt({1, 1}).SetNumber(999);
    // C2 is a formula cell, the one whose formula the next test changes. Setting a number renews
    // only its stored result and leaves the formula in place, so the set of formula cells is the
    // same and the chain still fits.
    Book.Sheets[0].CellAt({1, 2}).SetNumber(1498.5);
    EXPECT_EQ(UnpackParts(XlsxWriter::Save(Book)).at("xl/calcChain.xml"), Original().at("xl/calcChain.xml"));
}

TEST(XlsxCarried, DropsTheCalculationChainWhenFormulasChange)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*edit)(XlsxPackage&);
    };
    // The first case keeps C2 a formula cell and changes only the text, yet the chain has to go.
    // The others add a formula at F6 of the second sheet and remove the one in B6 of the first.
    const Case cases[] = {
        {"a formula changed", [](XlsxPackage& B) { B.Sheets[0].CellAt({1, 2}).Formula = "B2*2"; }},
        {"a formula added", [](XlsxPackage& B) { B.Sheets[1].CellAt({5, 5}).SetFormula("1+1"); }},
        {"a formula removed", [](XlsxPackage& B) { B.Sheets[0].CellAt({5, 1}).ClearFormula(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh book for each case keeps one edit from hiding the effect of the next.
        XlsxPackage Book = Load();
        c.edit(Book);
        const TParts Saved = UnpackParts(XlsxWriter::Save(Book));
        EXPECT_FALSE(Saved.contains("xl/calcChain.xml"));
        // The part, its relationship and its content type have to disappear together; a leftover
        // entry would point at a part that is not in the package. The macro project shows that the
        // other kept parts stay.
        EXPECT_EQ(Saved.at("xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
        EXPECT_EQ(Saved.at("[Content_Types].xml").find("calcChain"), std::string::npos);
        EXPECT_TRUE(Saved.contains("xl/vbaProject.bin"));
    }
}

TEST(XlsxCarried, LeavesOutWhatOnlyARemovedSheetReferredTo)
{
    XlsxPackage Book = Load();
    // Erasing a sheet from the list adjusts nothing else. The names local to sheet 0 are removed
    // by hand, and the active index goes from 2 to 1 because the chart sheet has moved up one
    // place.
    Book.Sheets.erase(Book.Sheets.begin());
    std::erase_if(Book.DefinedNames, [](const XlsxDefinedName& N) { return N.LocalSheet == 0; });
    Book.ActiveSheet = 1;
    const TParts Saved = UnpackParts(XlsxWriter::Save(Book));
    // These parts were reached through the first worksheet, directly or through its drawing, so
    // they leave with it.
    for (const char* Gone : {"xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels", "xl/drawings/drawing1.xml",
                             "xl/drawings/_rels/drawing1.xml.rels", "xl/charts/chart1.xml", "xl/drawings/vmlDrawing1.vml",
                             "xl/comments1.xml", "xl/printerSettings/printerSettings1.bin"}) {
        SCOPED_TRACE(Gone);
        EXPECT_FALSE(Saved.contains(Gone));
        // Part names in the content types begin with a slash. The search text has none, but it
        // still matches as a substring.
        EXPECT_EQ(Saved.at("[Content_Types].xml").find(Gone), std::string::npos);
    }
    // Removal must stop at what hung on the erased sheet alone: the other drawing and chart, and
    // the parts not tied to that sheet, stay byte for byte.
    for (const char* Kept : {"xl/drawings/drawing2.xml", "xl/charts/chart2.xml", "xl/theme/theme1.xml",
                             "xl/media/unused.bin", "docProps/core.xml"}) {
        SCOPED_TRACE(Kept);
        EXPECT_EQ(Saved.at(Kept), Original().at(Kept));
    }
    const XlsxPackage Back = XlsxReader::Load(PackParts(Saved));
    ASSERT_EQ(Back.Sheets.size(), 2u);
    EXPECT_EQ(Back.Sheets[1].Name, "Диаграмма1");
    EXPECT_EQ(Back.ActiveSheet, 1);
}

TEST(XlsxCarried, MovesTheSelectionWithTheActiveSheet)
{
    XlsxPackage Book = Load();
    // The selection is stored in two places, as the active tab of the workbook and as tabSelected
    // in the views of the sheets. Both have to follow this one index, or two tabs would be shown
    // as selected.
    Book.ActiveSheet = 0;
    const TParts Saved = UnpackParts(XlsxWriter::Save(Book));
    // The flag is added behind the attributes already there, and the chart sheet loses its own
    // while its zoom settings stay.
    EXPECT_NE(Saved.at("xl/worksheets/sheet1.xml").find(R"(<sheetView workbookViewId="0" tabSelected="1">)"),
              std::string::npos);
    EXPECT_NE(Saved.at("xl/chartsheets/sheet1.xml").find(R"(<sheetView zoomScale="90" workbookViewId="0" zoomToFit="1"/>)"),
              std::string::npos);
    // The new uid attribute follows the window height directly, so activeTab is gone. Zero is its
    // default and is expressed by leaving it out.
    EXPECT_NE(Saved.at("xl/workbook.xml").find(R"(<workbookView xWindow="-120" yWindow="-120" windowWidth="29040" windowHeight="15840" xr2:uid=)"),
              std::string::npos);
    // A hidden sheet cannot be the active one: the first visible sheet is.
    Book.ActiveSheet = 1;
    // The correction is checked through a full round trip: index 1 is the hidden sheet, and the
    // book that comes back has 0, its first visible sheet.
    EXPECT_EQ(XlsxReader::Load(XlsxWriter::Save(Book)).ActiveSheet, 0);
}

TEST(XlsxCarried, ChangesStylesOnlyByCloning)
{
    XlsxPackage Book = Load();
    XlsxCell& C2 = Book.Sheets[0].CellAt({1, 2});
    const uint32_t Old = C2.Style;
    // An empty option keeps the property of the source format, so only the lock changes here and
    // the number format is inherited.
    C2.Style = Book.Styles.Derive(Old, {false, std::nullopt, std::nullopt});
    // The fixture has formats 0 to 2, so the derived one is appended as 3 and the count becomes 4.
    // Existing indexes must not shift, because other cells refer to them; the old format is still
    // locked after the round trip.
    EXPECT_EQ(C2.Style, 3u);
    const XlsxPackage Back = XlsxReader::Load(XlsxWriter::Save(Book));
    EXPECT_EQ(Back.Styles.CellFormatCount(), 4u);
    EXPECT_FALSE(Back.Styles.CellFormat(3).Locked);
    EXPECT_EQ(Back.Styles.CellFormat(3).NumberFormat, "#,##0.00");
    EXPECT_TRUE(Back.Styles.CellFormat(Old).Locked);
    // The rest of the styles part stays as it was.
    const std::string Xml = Back.Styles.Xml();
    EXPECT_NE(Xml.find(R"(<cellStyle name="Обычный" xfId="0" builtinId="0"/>)"), std::string::npos);
    EXPECT_NE(Xml.find(R"(<x14:slicerStyles defaultSlicerStyle="SlicerStyleLight1"/>)"), std::string::npos);
}

} // namespace

// Parts kept as they came in keep their names, also those the writer gives
// its styles and strings when the workbook named none: the writer's own go
// under free names, and the book saves the same from then on.
TEST(XlsxCarried, KeptPartsKeepTheNamesTheWriterWouldTake)
{
    // The minimal book names neither a styles nor a strings part, so the two parts added below
    // belong to nothing in the workbook although they have the usual names.
    TParts Parts = MinimalParts(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Год</t></is></c></row>)");
    // The contents are no string or style tables, so using or overwriting either part would show
    // up in the byte comparisons.
    Parts["xl/sharedStrings.xml"] = "<notes>kept</notes>";
    Parts["xl/styles.xml"] = "<notes>also kept</notes>";
    const std::string Saved = XlsxWriter::Save(XlsxReader::Load(PackParts(Parts)));
    const TParts SavedParts = UnpackParts(Saved);
    EXPECT_EQ(SavedParts.at("xl/sharedStrings.xml"), Parts.at("xl/sharedStrings.xml"));
    EXPECT_EQ(SavedParts.at("xl/styles.xml"), Parts.at("xl/styles.xml"));
    // The inline text is moved to a shared strings part on saving. Its usual name is taken, so a
    // number is added before the extension, and the styles part gets its name in the same way.
    ASSERT_TRUE(SavedParts.contains("xl/sharedStrings1.xml"));
    ASSERT_TRUE(SavedParts.contains("xl/styles1.xml"));
    const XlsxPackage Back = XlsxReader::Load(Saved);
    ASSERT_EQ(Back.Sheets.size(), 1u);
    EXPECT_EQ(Back.Sheets[0].Cells.at({0, 0}).Text, "Год");
    // On the second save the numbered parts are the workbook's own and keep their names. If the
    // writer looked for free names again, the names would change with every save.
    EXPECT_EQ(XlsxWriter::Save(Back), Saved);
}
