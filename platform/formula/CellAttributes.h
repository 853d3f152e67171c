#pragma once
// What a cell, row or column carries besides its content, kept by the
// workbook and moved with the cell when rows or columns are inserted or
// deleted, copied with it by Sheet::CopyCell. The workbook does not look
// inside: the layer above gives the numbers their meaning (its style table,
// its own per-cell records keyed by Tag).

#include <cstdint>
#include <string>

namespace calc {

struct CellAttributes {
    uint32_t Style = 0; // the layer above's style index; 0 is the default style
    std::string ID;     // the cell's ID text (Excel's Range.ID)
    uint32_t Tag = 0;   // a key of the layer above's own data for the cell; 0 is none

    bool IsDefault() const { return Style == 0 && ID.empty() && Tag == 0; }
    friend bool operator==(const CellAttributes&, const CellAttributes&) = default;
};

// A row or a column.
struct LineFormat {
    static constexpr double DefaultSize = -1;
    double Size = DefaultSize; // row height in points, column width in characters
    bool Hidden = false;
    uint32_t Style = 0;

    bool IsDefault() const { return Size == DefaultSize && !Hidden && Style == 0; }
    friend bool operator==(const LineFormat&, const LineFormat&) = default;
};

} // namespace calc
