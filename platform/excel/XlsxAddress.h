#pragma once
// Cell positions of the package and their A1 names.
//
// Positions are zero-based (row 0 is the file's row 1, column 0 is column A).
// The grid of the workbook layer is 256 columns (A..IV) by 65536 rows; names
// of cells beyond it, up to the limits of the file format itself (column XFD,
// row 1048576), still parse, so a reader can say which cell lies outside.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct XlsxCellRef {
    int32_t Row = 0;
    int32_t Col = 0;
    // Row-major: the order of cells in the file.
    auto operator<=>(const XlsxCellRef&) const = default;
};

// A rectangle of cells, First its top-left and Last its bottom-right corner.
struct XlsxRangeRef {
    XlsxCellRef First;
    XlsxCellRef Last;
    bool operator==(const XlsxRangeRef&) const = default;
    bool Contains(XlsxCellRef Cell) const {
        return Cell.Row >= First.Row && Cell.Row <= Last.Row && Cell.Col >= First.Col &&
               Cell.Col <= Last.Col;
    }
};

namespace XlsxAddress {

constexpr int32_t MaxRows = 65536;
constexpr int32_t MaxColumns = 256;
// The limits of the file format, beyond our grid.
constexpr int32_t FormatMaxRows = 1048576;
constexpr int32_t FormatMaxColumns = 16384;

bool InGrid(XlsxCellRef Cell);
bool InGrid(const XlsxRangeRef& Range);

// "A", "Z", "AA", "IV" for 0, 25, 26, 255.
std::string ColumnName(int32_t Col);
// "B3".
std::string CellName(XlsxCellRef Cell);
void AppendCellName(std::string& Out, XlsxCellRef Cell);
// "A1:B2"; a single cell as "A1".
std::string RangeName(const XlsxRangeRef& Range);

// The column number of letters "A".."XFD" (either case), nullopt otherwise.
std::optional<int32_t> ParseColumn(std::string_view Letters);
// "B3" (no "$"), nullopt when the text is not a cell name within the format's limits.
std::optional<XlsxCellRef> ParseCell(std::string_view Name);
// "A1:B2" or a single "A1" (corners in either order are put right), nullopt otherwise.
std::optional<XlsxRangeRef> ParseRange(std::string_view Name);

// The message part "cell IW1 is outside the grid (columns A to IV, rows 1 to 65536)".
std::string OutsideGridText(std::string_view What);

} // namespace XlsxAddress
