#pragma once
// The sheet grid: 256 columns by 65536 rows, cell and range addresses, and
// their A1 texts.
//
// Positions are zero-based in code ({0, 0} is A1); only the A1 texts count
// from 1. Plain values, no ownership.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calc {

inline constexpr int32_t MaxRows = 65536;
inline constexpr int32_t MaxColumns = 256;

// A sheet of a workbook, stable for the sheet's life (renaming and moving a
// sheet keep it).
using SheetId = uint32_t;
inline constexpr SheetId NoSheet = UINT32_MAX;

struct CellAddress {
    int32_t Row = 0;
    int32_t Column = 0;

    friend auto operator<=>(const CellAddress&, const CellAddress&) = default;
    bool IsValid() const { return Row >= 0 && Row < MaxRows && Column >= 0 && Column < MaxColumns; }
};

// A rectangle of cells, both corners included.
struct RangeAddress {
    int32_t FirstRow = 0;
    int32_t FirstColumn = 0;
    int32_t LastRow = 0;
    int32_t LastColumn = 0;

    friend auto operator<=>(const RangeAddress&, const RangeAddress&) = default;

    static RangeAddress Cell(CellAddress c) { return {c.Row, c.Column, c.Row, c.Column}; }
    static RangeAddress Cells(CellAddress a, CellAddress b);
    // Whole columns First..Last, whole rows First..Last.
    static RangeAddress Columns(int32_t First, int32_t Last) {
        return {0, First, MaxRows - 1, Last};
    }
    static RangeAddress Rows(int32_t First, int32_t Last) {
        return {First, 0, Last, MaxColumns - 1};
    }

    int32_t RowCount() const { return LastRow - FirstRow + 1; }
    int32_t ColumnCount() const { return LastColumn - FirstColumn + 1; }
    int64_t CellCount() const { return int64_t(RowCount()) * ColumnCount(); }
    CellAddress TopLeft() const { return {FirstRow, FirstColumn}; }
    bool IsSingleCell() const { return FirstRow == LastRow && FirstColumn == LastColumn; }
    // Every row of its columns / every column of its rows.
    bool IsWholeColumns() const { return FirstRow == 0 && LastRow == MaxRows - 1; }
    bool IsWholeRows() const { return FirstColumn == 0 && LastColumn == MaxColumns - 1; }
    bool IsValid() const;
    bool Contains(CellAddress c) const {
        return c.Row >= FirstRow && c.Row <= LastRow && c.Column >= FirstColumn &&
               c.Column <= LastColumn;
    }
    bool Contains(const RangeAddress& r) const {
        return r.FirstRow >= FirstRow && r.LastRow <= LastRow && r.FirstColumn >= FirstColumn &&
               r.LastColumn <= LastColumn;
    }
};

// The common cells of two ranges; none when they do not meet.
std::optional<RangeAddress> Intersect(const RangeAddress& a, const RangeAddress& b);
// The smallest range holding both.
RangeAddress BoundingBox(const RangeAddress& a, const RangeAddress& b);

// A range on a given sheet.
struct Area {
    SheetId Sheet = NoSheet;
    RangeAddress Range;

    friend auto operator<=>(const Area&, const Area&) = default;
};

// Column letters: 0 -> "A", 25 -> "Z", 26 -> "AA", 255 -> "IV".
std::string ColumnLetters(int32_t Column);
// The inverse, ASCII letters of either case; -1 for anything else or a column
// beyond the grid.
int32_t ColumnFromLetters(std::string_view Letters);

// "$F$3", "$A$1:$B$2", whole columns "$F:$F", whole rows "$3:$5" (Excel's
// Address); without dollars when Absolute is false.
std::string AddressText(const RangeAddress& Range, bool Absolute = true);
std::string AddressText(CellAddress Cell, bool Absolute = true);
// Reads the forms AddressText writes, dollars optional, letters of either
// case, "A1:B2" in any corner order. None for other text or outside the grid.
std::optional<RangeAddress> ParseAddress(std::string_view Text);

} // namespace calc
