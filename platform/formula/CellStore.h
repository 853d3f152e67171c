#pragma once
// Internal to the workbook: the cells of one sheet, stored sparsely.
//
// Each column keeps its cells in 64 row blocks of 1024 rows, each a vector
// sorted by row, so a cell is found by one block and a short binary search,
// a range is walked over the cells that exist only (a whole-column SUM of a
// sparse column touches its few cells), and inserting rows moves the cells
// of the columns, not the empty grid. References to cells are invalidated by
// any insertion or removal in the same block and by row/column moves.

#include "platform/formula/CellAttributes.h"
#include "platform/formula/Grid.h"
#include "platform/formula/Value.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace calc {

inline constexpr uint32_t NoNode = UINT32_MAX;

struct Cell {
    Value Content;          // the content, or the formula's last value
    uint32_t Node = NoNode; // the workbook's formula node of the cell
    CellAttributes Attributes;

    bool HasContent() const { return Node != NoNode || !Content.IsEmpty(); }
    bool IsBlank() const { return !HasContent() && Attributes.IsDefault(); }
};

class CellStore {
public:
    static constexpr int32_t BlockRows = 1024;
    static constexpr int32_t Blocks = MaxRows / BlockRows;

    const Cell* Find(CellAddress A) const;
    Cell* Find(CellAddress A);
    // The cell, created blank when missing.
    Cell& Obtain(CellAddress A);
    void Erase(CellAddress A);
    // Drops the cell when nothing is left in it.
    void EraseIfBlank(CellAddress A);

    // Calls F(CellAddress, Cell&) for each stored cell of R, column by
    // column, top to bottom. F must not add or remove cells.
    template <class Fn> void ForEach(const RangeAddress& R, Fn&& F);
    template <class Fn> void ForEach(const RangeAddress& R, Fn&& F) const;

    // The cells with content, or with content or attributes.
    std::optional<RangeAddress> UsedRange(bool WithAttributes) const;
    size_t Count() const { return FCount; }
    // Whether some cell with content lies in R.
    bool HasContentIn(const RangeAddress& R) const;

    // Rows/columns from First on move by Count (negative: those First..First-Count-1
    // are removed first). Cells moved beyond the grid are dropped.
    void MoveRows(int32_t First, int32_t Count);
    void MoveColumns(int32_t First, int32_t Count);

private:
    // The cells of one block of one column, in row order; the rows apart so
    // that finding one searches a small array.
    struct Block {
        std::vector<int32_t> Rows;
        std::vector<Cell> Cells;
        size_t Find(int32_t Row) const {
            return size_t(std::lower_bound(Rows.begin(), Rows.end(), Row) - Rows.begin());
        }
    };
    struct Column {
        std::array<Block, Blocks> Parts;
        size_t Count = 0;
    };

    std::array<std::unique_ptr<Column>, MaxColumns> FColumns;
    size_t FCount = 0;

    Block* BlockOf(CellAddress A);
};

template <class Fn> void CellStore::ForEach(const RangeAddress& R, Fn&& F) {
    for (int32_t c = R.FirstColumn; c <= R.LastColumn; ++c) {
        Column* col = FColumns[size_t(c)].get();
        if (!col || col->Count == 0)
            continue;
        for (int32_t b = R.FirstRow / BlockRows; b <= R.LastRow / BlockRows; ++b) {
            Block& block = col->Parts[size_t(b)];
            if (block.Rows.empty())
                continue;
            size_t i = b == R.FirstRow / BlockRows ? block.Find(R.FirstRow) : 0;
            for (; i < block.Rows.size() && block.Rows[i] <= R.LastRow; ++i)
                F(CellAddress{block.Rows[i], c}, block.Cells[i]);
        }
    }
}

template <class Fn> void CellStore::ForEach(const RangeAddress& R, Fn&& F) const {
    const_cast<CellStore*>(this)->ForEach(R, [&](CellAddress A, const Cell& C) { F(A, C); });
}

} // namespace calc
