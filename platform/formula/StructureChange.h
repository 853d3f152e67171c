#pragma once
// Rows or columns inserted into or deleted from a sheet, and how a reference
// follows them, as the spreadsheet moves references:
// - insertion at or above a range moves it down (right); insertion inside it,
//   below its first row, makes it taller (wider); insertion just below it
//   leaves it alone; a range cannot grow past the grid's last row (column);
// - deletion removes the deleted lines from the range, which moves up or
//   shrinks; a range whose every line is deleted is gone (#REF!);
// - whole columns keep every row whatever rows change, whole rows every column.

#include "platform/formula/Grid.h"

#include <cstdint>
#include <optional>

namespace calc {

struct StructureChange {
    enum class Kind : uint8_t { InsertRows, DeleteRows, InsertColumns, DeleteColumns };

    SheetId Sheet = NoSheet;
    Kind What = Kind::InsertRows;
    int32_t First = 0; // the first row or column inserted or deleted
    int32_t Count = 0;

    bool OnRows() const { return What == Kind::InsertRows || What == Kind::DeleteRows; }
    bool Inserts() const { return What == Kind::InsertRows || What == Kind::InsertColumns; }
};

// The range after the change (on the changed sheet); none when it is gone.
std::optional<RangeAddress> AdjustRange(const RangeAddress& R, const StructureChange& C);
// Where the cell is after the change; none when it was deleted or pushed off
// the grid.
std::optional<CellAddress> AdjustCell(CellAddress A, const StructureChange& C);

} // namespace calc
