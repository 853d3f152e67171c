// The "HEADER" block of the sheet's "FRAMEWORK" element: the grid's
// multi-level titles as positions with spans, the first visible column
// (the row numbers) left out.

#include "Analysis/CCCellData_Object.h"

#include "Analysis/CCSheetBuilder.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/xml/Xmlutils.h"
#include "tests/Analysis/CCGridRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One grid column as a test lists it. The member order matters, because the cases fill it by
// position: {"FC_H", "Скрыта", 10, false} is field, caption, width, visibility.
struct Col {
    std::string Field;
    std::string Caption;
    // A negative width leaves the column at the grid's own default, which the expected headers
    // show as 64.
    int Width = -1;
    bool Visible = true;
};

// One "CELL" of the header, attributes in their order.
std::string HeaderCell(int Row, int Column, int RowSpan, int ColSpan, const std::string& Caption,
                       int Width) {
    // Plain concatenation with no XML escaping, so a caption holding a quote, an ampersand or an
    // angle bracket would not match what the writer produces. The caption expected here is the
    // full title with its bars, such as "План|Год", in whichever level the cell stands.
    return "<CELL ROW=\"" + std::to_string(Row) + "\" COLUMN=\"" + std::to_string(Column) +
           "\" ROW_SPAN=\"" + std::to_string(RowSpan) + "\" COLUMN_SPAN=\"" +
           std::to_string(ColSpan) + "\" CAPTION=\"" + Caption + "\" COLUMN_WIDTH=\"" +
           std::to_string(Width) + "\"/>";
}

class SheetHeader : public ::testing::Test {
protected:
    // The columns of Target (the fixture's grid when null), which becomes the sheet's grid.
    void SetColumns(const std::vector<Col>& Columns, TNDBGrid* Target = nullptr) {
        if (!Target)
            Target = Grid;
        // The cases of one test share the fixture's grid, so columns left from the previous case
        // would join the next header.
        Target->Columns().Clear();
        for (const Col& C : Columns) {
            TColumnEh* Column = Target->Columns().Add();
            Column->SetFieldName(C.Field);
            Column->Title()->SetCaption(C.Caption);
            if (C.Width >= 0)
                Column->SetWidth(C.Width);
            Column->SetVisible(C.Visible);
        }
        Sheet.SetGrid(Target);
    }

    // The "FRAMEWORK" element the sheet writes with the framework flag.
    std::string Framework(bool AbsoluteRowCol = false) const {
        // Each call writes into a fresh document, so an element from an earlier call can't be
        // found by mistake.
        const XmlElement E = Xmlutils::CreateDocumentWithRoot("SHEET");
        Sheet.CellDataToXML(E, AbsoluteRowCol, true);
        const XmlElement Block = E.FirstChildElement("FRAMEWORK");
        // A missing block becomes an empty string, which lets a comparison fail with readable
        // text.
        return Block ? Block.Xml() : std::string();
    }

    // Cuts the header out of the framework text, so that the layout cases need not repeat the rows
    // that follow it. Gives an empty string when there is no header.
    std::string Header() const {
        const std::string Text = Framework();
        const std::size_t End = Text.find("</HEADER>");
        const std::size_t Begin = Text.find("<HEADER");
        if (Begin == std::string::npos)
            return {};
        // A header without cells is written as one self-closed tag. The cut then ends after the
        // first "/>" past the start, and the 2 is the length of that ending.
        if (End == std::string::npos)
            return Text.substr(Begin, Text.find("/>", Begin) + 2 - Begin);
        // 9 is the length of "</HEADER>", so the closing tag is part of the result.
        return Text.substr(Begin, End + 9 - Begin);
    }

    // Must stay declared before Grid, whose initialiser takes its address: members are initialised
    // in declaration order. Sheet, declared last, is destroyed first, while the grid it was given
    // still exists.
    TComponent Root{nullptr};
    // No data set behind it.
    TNDBGrid* Grid = NewComponent<TNDBGrid>(&Root);
    TCCCellData Sheet;
};

// Every title row has a cell for every written column, even where a span covers it. With
// "План|Год", "План|Квартал" and "Факт" there are 2 x 3 = 6 cells: "План" spans two columns at
// (0,0), "Факт" spans two rows at (0,2), and the covered cells (0,1) and (1,2) still appear with
// spans of 1.
TEST_F(SheetHeader, TitleLayouts) {
    struct Case {
        const char* name;
        std::vector<Col> columns;
        std::string header;
    };
    // A leaf reaches down to the last row: in the three-row case "Прочие" starts in row 1 and so
    // spans 3 - 1 = 2. COLUMN counts only written columns, so a hidden one between two others
    // leaves no gap in the numbers and doesn't stop them from sharing an upper title. The last two
    // cases differ in ROW_COUNT: a visible row-number column still gives one title row, no visible
    // column gives none.
    const std::vector<Case> cases = {
        {"single-level titles",
         {{"ROW_ID", " ", 30}, {"FC_A", "Сумма", 80}, {"FC_B", "Доля"}},
         R"(<HEADER COLUMN_COUNT="2" ROW_COUNT="1">)" + HeaderCell(0, 0, 1, 1, "Сумма", 80) +
             HeaderCell(0, 1, 1, 1, "Доля", 64) + "</HEADER>"},
        {"an upper title over two columns, a leaf two rows high",
         {{"ROW_ID", " "},
          {"FC_A", "План|Год", 70},
          {"FC_B", "План|Квартал", 50},
          {"FC_C", "Факт", 40}},
         R"(<HEADER COLUMN_COUNT="3" ROW_COUNT="2">)" + HeaderCell(0, 0, 1, 2, "План|Год", 70) +
             HeaderCell(0, 1, 1, 1, "План|Квартал", 50) + HeaderCell(0, 2, 2, 1, "Факт", 40) +
             HeaderCell(1, 0, 1, 1, "План|Год", 70) + HeaderCell(1, 1, 1, 1, "План|Квартал", 50) +
             HeaderCell(1, 2, 1, 1, "Факт", 40) + "</HEADER>"},
        {"three rows: columns of unequal depth line up by row",
         {{"ROW_ID", " "},
          {"FC_A", "Доходы|Налоги|НДФЛ"},
          {"FC_B", "Доходы|Прочие"},
          {"FC_C", "Итого"}},
         R"(<HEADER COLUMN_COUNT="3" ROW_COUNT="3">)" +
             HeaderCell(0, 0, 1, 2, "Доходы|Налоги|НДФЛ", 64) +
             HeaderCell(0, 1, 1, 1, "Доходы|Прочие", 64) + HeaderCell(0, 2, 3, 1, "Итого", 64) +
             HeaderCell(1, 0, 1, 1, "Доходы|Налоги|НДФЛ", 64) +
             HeaderCell(1, 1, 2, 1, "Доходы|Прочие", 64) + HeaderCell(1, 2, 1, 1, "Итого", 64) +
             HeaderCell(2, 0, 1, 1, "Доходы|Налоги|НДФЛ", 64) +
             HeaderCell(2, 1, 1, 1, "Доходы|Прочие", 64) + HeaderCell(2, 2, 1, 1, "Итого", 64) +
             "</HEADER>"},
        {"the first visible column is never written, whatever it shares",
         {{"FC_H", "Скрыта", 10, false},
          {"ROW_ID", "План|№"},
          {"FC_A", "План|Год"},
          {"FC_B", "Факт"}},
         R"(<HEADER COLUMN_COUNT="2" ROW_COUNT="2">)" + HeaderCell(0, 0, 1, 1, "План|Год", 64) +
             HeaderCell(0, 1, 2, 1, "Факт", 64) + HeaderCell(1, 0, 1, 1, "План|Год", 64) +
             HeaderCell(1, 1, 1, 1, "Факт", 64) + "</HEADER>"},
        {"hidden columns are left out; neighbours around them share",
         {{"ROW_ID", " "},
          {"FC_A", "План|Год"},
          {"FC_H", "План|Скрыт", 10, false},
          {"FC_B", "План|Квартал"}},
         R"(<HEADER COLUMN_COUNT="2" ROW_COUNT="2">)" + HeaderCell(0, 0, 1, 2, "План|Год", 64) +
             HeaderCell(0, 1, 1, 1, "План|Квартал", 64) + HeaderCell(1, 0, 1, 1, "План|Год", 64) +
             HeaderCell(1, 1, 1, 1, "План|Квартал", 64) + "</HEADER>"},
        {"equal upper texts apart do not join",
         {{"ROW_ID", " "}, {"FC_A", "План|Год"}, {"FC_B", "Факт"}, {"FC_C", "План|Квартал"}},
         R"(<HEADER COLUMN_COUNT="3" ROW_COUNT="2">)" + HeaderCell(0, 0, 1, 1, "План|Год", 64) +
             HeaderCell(0, 1, 2, 1, "Факт", 64) + HeaderCell(0, 2, 1, 1, "План|Квартал", 64) +
             HeaderCell(1, 0, 1, 1, "План|Год", 64) + HeaderCell(1, 1, 1, 1, "Факт", 64) +
             HeaderCell(1, 2, 1, 1, "План|Квартал", 64) + "</HEADER>"},
        {"only the row-number column",
         {{"ROW_ID", " "}},
         R"(<HEADER COLUMN_COUNT="0" ROW_COUNT="1"/>)"},
        {"no visible column",
         {{"ROW_ID", " ", -1, false}},
         R"(<HEADER COLUMN_COUNT="0" ROW_COUNT="0"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetColumns(c.columns);
        EXPECT_EQ(Header(), c.header);
    }
}

TEST_F(SheetHeader, WithoutMultiTitlesACaptionIsOneLevel) {
    SetColumns({{"ROW_ID", " "}, {"FC_A", "План|Год"}, {"FC_B", "План|Квартал"}});
    // Switched after the grid was handed to the sheet, yet the header follows it: the setting is
    // read when the XML is written. The bar is then ordinary text, so the equal "План" parts are
    // not joined and there is a single row.
    Grid->SetUseMultiTitle(false);
    EXPECT_EQ(Header(), R"(<HEADER COLUMN_COUNT="2" ROW_COUNT="1">)" +
                            HeaderCell(0, 0, 1, 1, "План|Год", 64) +
                            HeaderCell(0, 1, 1, 1, "План|Квартал", 64) + "</HEADER>");
}

TEST_F(SheetHeader, TheHeaderStandsBeforeTheRows) {
    SetColumns({{"ROW_ID", " "}, {"FC_A", "Сумма", 80}});
    TCCCell* Cell =
        sheet_test::AddCell(Sheet.Cells(), {sheet_test::Row("1"), sheet_test::Column("Сумма")});
    // Ties the cell to data identifier 7 and field FC_A. The field alone is enough for the column
    // number and width in the row entry. That entry numbers FC_A as 1, counting ROW_ID, while the
    // header numbers it 0.
    Sheet.Relations().Add(Cell, ctStandart, "7", "FC_A");
    // No data set behind the grid: the row stays empty.
    EXPECT_EQ(Framework(), R"(<FRAMEWORK><HEADER COLUMN_COUNT="1" ROW_COUNT="1">)" +
                               HeaderCell(0, 0, 1, 1, "Сумма", 80) +
                               "</HEADER><ROWS><CELL GUID=\"" + Cell->CC_GUID() +
                               R"(" COLUMN_ID="1" ROW_ID="" WIDTH="80"/></ROWS></FRAMEWORK>)");
}

TEST_F(SheetHeader, PositionsFromAClosedOrForeignDataSetAreEmpty) {
    sheet_test::GridRig Rig;
    Rig.Store->AddFieldDef("DATA_ID", ftLargeint);
    Rig.Store->AddFieldDef("ROW_ID", ftLargeint);
    Rig.Store->SetActive(true);
    // DATA_ID 7 is shown as row 3. The two values differ, so a result of "3" can only come from
    // looking the record up.
    Rig.Store->AddRow({"7", "3"});
    // Here the rig's grid, not the fixture's, becomes the sheet's grid.
    SetColumns({{"ROW_ID", " "}, {"FC_A", "Сумма", 80}}, Rig.Grid);
    TCCCell* Cell =
        sheet_test::AddCell(Sheet.Cells(), {sheet_test::Row("1"), sheet_test::Column("Сумма")});
    Sheet.Relations().Add(Cell, ctStandart, "7", "FC_A");
    // Writes the sheet anew on each call, with absolute positions and without the framework, and
    // reads the index from the CELL nested inside the outer CELL. Repeated calls therefore show
    // whether the sheet follows changes in the data set.
    auto RowIndex = [&] {
        const XmlElement E = Xmlutils::CreateDocumentWithRoot("SHEET");
        Sheet.CellDataToXML(E, true, false);
        return E.FirstChildElement("CELL").FirstChildElement("CELL").GetAttribute("ROW_INDEX");
    };
    // The store is already active and filled; only the data set over it is still closed.
    EXPECT_EQ(RowIndex(), "");
    Rig.DataSet->Open();
    EXPECT_EQ(RowIndex(), "3");

    // A store with neither DATA_ID nor ROW_ID, so the relation's 7 has nothing to be matched
    // against.
    TNDataStore* Other = NewComponent<TNDataStore>(&Rig.Owner);
    Other->AddFieldDef("ID", ftLargeint);
    Other->SetActive(true);
    Rig.DataSet->Close();
    Rig.DataSet->SetDataStore(Other);
    // Reopened on purpose: the empty result below then comes from the foreign fields and not from
    // a closed data set.
    Rig.DataSet->Open();
    EXPECT_EQ(RowIndex(), "");
}

TEST_F(SheetHeader, NoHeaderWithoutAGridOrWithoutTheFlag) {
    // The text before the first "=" is the cell identifier and the rest names the row, so
    // "ZA=ROW_ID=5" gives GUID "ZA" and ROW_ID "5". No grid is set yet, which leaves column and
    // width empty and the header out.
    Sheet.SetFrameworkRows("ZA=ROW_ID=5");
    EXPECT_EQ(
        Framework(),
        R"(<FRAMEWORK><ROWS><CELL GUID="ZA" COLUMN_ID="" ROW_ID="5" WIDTH=""/></ROWS></FRAMEWORK>)");

    // Now both a grid and framework rows are present, so only the flag can keep the block out.
    SetColumns({{"ROW_ID", " "}, {"FC_A", "Сумма"}});
    const XmlElement E = Xmlutils::CreateDocumentWithRoot("SHEET");
    Sheet.CellDataToXML(E, true, false);
    EXPECT_FALSE(E.FirstChildElement("FRAMEWORK"));
    // XMLData takes no flag and must leave the block out as well.
    EXPECT_FALSE(Sheet.XMLData().FirstChildElement("FRAMEWORK"));
}

} // namespace
