/*
 * Checks the framework of a sheet, which maps a cell's GUID to its grid row, column and width. It
 * is kept as comma text with entries such as ZA=ROW_ID=5,COLUMN_ID=3,WIDTH=64, quoted when the
 * entry itself has commas. The tests read this text from XML and write it back, get and set single
 * entries, and renumber rows after a shift or a move. The accessors work on the sheet's own text
 * or on an already parsed TIndexStringList passed by the caller.
 */
#include "Analysis/CCCellData_Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ZB has blank attributes and ZC sits in a second ROWS element. Reading must drop the blanks and
// leave ZC out, and it puts ROW_ID before COLUMN_ID although the XML has them the other way round.
const char* const kFramework =
    R"(<FRAMEWORK><HEADER COLUMN_COUNT="1" ROW_COUNT="1"/>)"
    R"(<ROWS><CELL GUID="ZA" COLUMN_ID="3" ROW_ID="5" WIDTH="64"/>)"
    R"(<CELL GUID="ZB" COLUMN_ID="" ROW_ID="6" WIDTH=""/></ROWS><ROWS><CELL GUID="ZC" ROW_ID="9"/></ROWS></FRAMEWORK>)";

TEST(SheetFramework, ReadFromTheFirstRowsElement) {
    TCCCellData Sheet;
    const std::string Rows = Sheet.getFrameworkRowsToString(Xmlutils::LoadFromXML(kFramework));
    EXPECT_EQ(Rows, R"("ZA=ROW_ID=5,COLUMN_ID=3,WIDTH=64",ZB=ROW_ID=6)");
    EXPECT_EQ(Sheet.getFrameworkRowsToString(Xmlutils::LoadFromXML("<FRAMEWORK/>")), "");
}

TEST(SheetFramework, NonElementChildFails) {
    TCCCellData Sheet;
    // The comment node makes the read fail even though a valid ROWS element follows it; the second
    // check does the same with text inside ROWS.
    EXPECT_THROW(Sheet.getFrameworkRowsToString(Xmlutils::LoadFromXML("<FRAMEWORK><!--x--><ROWS/></FRAMEWORK>")),
                 EInvalidCast);
    EXPECT_THROW(Sheet.getFrameworkRowsToString(Xmlutils::LoadFromXML("<FRAMEWORK><ROWS>t</ROWS></FRAMEWORK>")),
                 EInvalidCast);
}

TEST(SheetFramework, WrittenBack) {
    TCCCellData Sheet;
    const std::string Rows = Sheet.getFrameworkRowsToString(Xmlutils::LoadFromXML(kFramework));
    const XmlElement Block = Xmlutils::CreateDocumentWithRoot("FRAMEWORK");
    // The values ZB lacks come back as empty attributes, so the first ROWS element is restored
    // exactly.
    Sheet.getFrameworkRowsToXML(Block, Rows);
    EXPECT_EQ(Block.Xml(), R"(<FRAMEWORK><ROWS><CELL GUID="ZA" COLUMN_ID="3" ROW_ID="5" WIDTH="64"/>)"
                           R"(<CELL GUID="ZB" COLUMN_ID="" ROW_ID="6" WIDTH=""/></ROWS></FRAMEWORK>)");
    const XmlElement Empty = Xmlutils::CreateDocumentWithRoot("FRAMEWORK");
    Sheet.getFrameworkRowsToXML(Empty, "");
    EXPECT_EQ(Empty.Xml(), "<FRAMEWORK/>");
    // This sheet was given no grid, and the result is then an empty text, not an exception.
    EXPECT_EQ(Sheet.GridToFrameworkRows(), "");
}

TEST(SheetFramework, EntryAccessors) {
    TCCCellData Sheet;
    Sheet.SetFrameworkRows(R"("ZA=ROW_ID=5,COLUMN_ID=3,WIDTH=64",ZB=ROW_ID=6)");
    struct Case {
        const char* name;
        std::string guid, row, col, width;
    };
    const std::vector<Case> cases = {
        {"full entry", "ZA", "5", "3", "64"},
        {"row only", "ZB", "6", "", ""},
        {"no entry", "ZC", "", "", ""},
        {"names are case-sensitive", "za", "", "", ""},
    };
    // The same text parsed once, for the overloads that look entries up in a given list.
    TIndexStringList Hash;
    Hash.SetCommaText(Sheet.FrameworkRows());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from "x" shows that a missing entry or value is written as an empty string and
        // does not leave the argument as it was.
        std::string Row = "x", Col = "x", Width = "x";
        Sheet.getRowColFromFramework(c.guid, Row, Col, Width);
        EXPECT_EQ(Row, c.row);
        EXPECT_EQ(Col, c.col);
        EXPECT_EQ(Width, c.width);
        EXPECT_EQ(Sheet.getRowFromFramework(c.guid, Hash), c.row);
        EXPECT_EQ(Sheet.getColFromFramework(c.guid), c.col);
        EXPECT_EQ(Sheet.getWidthFromFramework(c.guid, Hash), c.width);
    }
}

TEST(SheetFramework, SettingEntries) {
    struct Case {
        const char* name;
        std::string guid, row, col, width;
        std::string rows;
    };
    // ZA with row 7, no column and width 80 keeps its place and loses COLUMN_ID. ZB gains
    // COLUMN_ID behind its ROW_ID. A new entry is written column first, and an entry whose values
    // are all empty stays in the text as "ZB=".
    const std::vector<Case> cases = {
        {"replace in place, empty removes", "ZA", "7", "", "80", R"("ZA=ROW_ID=7,WIDTH=80",ZB=ROW_ID=6)"},
        {"line missing is appended", "ZB", "6", "2", "", R"("ZA=ROW_ID=5,COLUMN_ID=3,WIDTH=64","ZB=ROW_ID=6,COLUMN_ID=2")"},
        {"new entry: column first", "ZC", "1", "2", "30",
         R"("ZA=ROW_ID=5,COLUMN_ID=3,WIDTH=64",ZB=ROW_ID=6,"ZC=COLUMN_ID=2,ROW_ID=1,WIDTH=30")"},
        {"all empty keeps the entry", "ZB", "", "", "", R"("ZA=ROW_ID=5,COLUMN_ID=3,WIDTH=64",ZB=)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCCellData Sheet;
        Sheet.SetFrameworkRows(R"("ZA=ROW_ID=5,COLUMN_ID=3,WIDTH=64",ZB=ROW_ID=6)");
        Sheet.setRowColFromFramework(c.guid, c.row, c.col, c.width);
        EXPECT_EQ(Sheet.FrameworkRows(), c.rows);
        TIndexStringList Hash;
        // Starts from the literal again, since the call above has already changed the sheet's own
        // text.
        Hash.SetCommaText(R"("ZA=ROW_ID=5,COLUMN_ID=3,WIDTH=64",ZB=ROW_ID=6)");
        Sheet.setRowColFromFramework(c.guid, c.row, c.col, c.width, Hash);
        EXPECT_EQ(Hash.CommaText(), c.rows);
    }
}

// Rows of the entries A..E, in order.
std::vector<std::string> RowsOf(const TCCCellData& Sheet) {
    std::vector<std::string> Rows;
    for (const char* G : {"ZA", "ZB", "ZC", "ZD", "ZE"})
        Rows.push_back(Sheet.getRowFromFramework(G));
    return Rows;
}

// ZE has a width but no row, and ZC has both, so the tests can see that renumbering neither
// invents a row nor loses a width.
const char* const kFiveRows = "ZA=ROW_ID=1,ZB=ROW_ID=2,\"ZC=ROW_ID=3,WIDTH=10\",ZD=ROW_ID=4,ZE=WIDTH=5";

TEST(SheetFramework, Shifting) {
    struct Case {
        const char* name;
        int32_t from, delta;
        std::vector<std::string> rows;
    };
    // Rows from the given number on move by delta. Deleting row 2 turns 2, 3, 4 into 1, 2, 3; ZB
    // itself stays and then shares row 1 with ZA.
    const std::vector<Case> cases = {
        {"insert before row 3", 3, 1, {"1", "2", "4", "5", ""}},
        {"delete row 2", 2, -1, {"1", "1", "2", "3", ""}},
        {"past the end", 10, 1, {"1", "2", "3", "4", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCCellData Sheet;
        Sheet.SetFrameworkRows(kFiveRows);
        Sheet.ShiftFrameworkRows(c.from, c.delta);
        EXPECT_EQ(RowsOf(Sheet), c.rows);
        EXPECT_EQ(Sheet.getWidthFromFramework("ZC"), "10");
    }
}

TEST(SheetFramework, Exchanging) {
    struct Case {
        const char* name;
        int32_t index1, index2;
        std::vector<std::string> rows;
    };
    // This is a move, not a swap: taking row 4 to 2 pushes rows 2 and 3 down to 3 and 4. The
    // result equals a swap just for neighbours.
    const std::vector<Case> cases = {
        {"move up", 4, 2, {"1", "3", "4", "2", ""}},
        {"move down", 1, 3, {"3", "1", "2", "4", ""}},
        {"same row", 2, 2, {"1", "2", "3", "4", ""}},
        {"neighbours", 2, 3, {"1", "3", "2", "4", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCCellData Sheet;
        Sheet.SetFrameworkRows(kFiveRows);
        Sheet.ExchangeFrameworkRows(c.index1, c.index2);
        EXPECT_EQ(RowsOf(Sheet), c.rows);
    }
}

} // namespace
