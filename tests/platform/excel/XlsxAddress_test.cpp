// A1 names of cells and ranges, and the grid of 256 columns by 65536 rows.

#include "platform/excel/XlsxAddress.h"

#include <gtest/gtest.h>

namespace {

// Rows and columns count from zero, row first. Column letters have no zero digit: 27 is one full
// round of 26 plus 1, so {4, 27} reads AB5, and 25 is still the single letter Z.
TEST(XlsxAddress, NamesColumnsCellsAndRanges)
{
    struct Case {
        const char* name;
        XlsxRangeRef range;
        const char* text;
    };
    const Case cases[] = {
        {"first cell", {{0, 0}, {0, 0}}, "A1"},
        {"last column of one letter", {{9, 25}, {9, 25}}, "Z10"},
        {"first column of two letters", {{0, 26}, {0, 26}}, "AA1"},
        {"last cell of the grid", {{65535, 255}, {65535, 255}}, "IV65536"},
        {"range", {{1, 0}, {4, 27}}, "A2:AB5"},
        {"beyond the grid, within the format", {{1048575, 16383}, {1048575, 16383}}, "XFD1048576"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A range whose corners coincide is written as one cell name without a colon, and the
        // parser takes that short form back as two equal corners.
        EXPECT_EQ(XlsxAddress::RangeName(c.range), c.text);
        EXPECT_EQ(XlsxAddress::ParseRange(c.text), c.range);
    }
}

TEST(XlsxAddress, ParsesOnlyCellNames)
{
    struct Case {
        const char* text;
        bool cell;
    };
    // Either letter case parses. A row starts at 1 without leading zeros, and XFE and 1048577 are
    // each one step past the last column and row of the format.
    const Case cases[] = {
        {"b3", true},   {"B3", true},   {"", false},      {"B", false},     {"3", false},
        {"B0", false},  {"B03", false}, {"$B$3", false},  {"B3C", false},   {"XFE1", false},
        {"A1048577", false}, {"ABCD1", false}, {"Б3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XlsxAddress::ParseCell(c.text).has_value(), c.cell);
    }
}

TEST(XlsxAddress, PutsRangeCornersRight)
{
    EXPECT_EQ(XlsxAddress::ParseRange("C5:A1"), (XlsxRangeRef{{0, 0}, {4, 2}}));
    EXPECT_FALSE(XlsxAddress::ParseRange("A1:").has_value());
    EXPECT_FALSE(XlsxAddress::ParseRange("A1:B").has_value());
}

TEST(XlsxAddress, KnowsTheGrid)
{
    struct Case {
        const char* name;
        XlsxCellRef cell;
        bool inside;
    };
    // This limit is narrower than the parser's: column 256, IW, parses as a name but lies outside
    // the grid.
    const Case cases[] = {
        {"A1", {0, 0}, true},          {"IV65536", {65535, 255}, true}, {"IW1", {0, 256}, false},
        {"A65537", {65536, 0}, false}, {"negative row", {-1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XlsxAddress::InGrid(c.cell), c.inside);
    }
}

} // namespace
