#pragma once
// Internal to the workbook: the cells of one sheet, stored sparsely.
//
// Each column keeps its cells in 64 row blocks of 1024 rows, each a vector
// sorted by row, so a cell is found by one block and a short binary search,
// a range is walked over the cells that exist only (a whole-column SUM of a
// sparse column touches its few cells), and inserting rows moves the cells
// of the columns, not the empty grid. Pointers to cells are invalidated by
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
    Value Constant;         // the content when the cell holds no formula
    uint32_t Node = NoNode; // the workbook's formula node of the cell
    CellAttributes Attributes;

    bool HasContent() const { return Node != NoNode || !Constant.IsEmpty(); }
    bool IsBlank() const { return !HasContent() && Attributes.IsDefault(); }
};

class CellStore {
public:
    static constexpr int32_t BlockRows = 1024;
    static constexpr int32_t Blocks = MaxRows / BlockRows;

    struct Slot {
        int32_t Row;
        Cell Data;
    };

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
    struct Column {
        std::array<std::vector<Slot>, Blocks> Block;
        size_t Count = 0;
    };

    std::array<std::unique_ptr<Column>, MaxColumns> FColumns;
    size_t FCount = 0;

    std::vector<Slot>* BlockOf(CellAddress A);
    const std::vector<Slot>* BlockOf(CellAddress A) const;
};

template <class Fn> void CellStore::ForEach(const RangeAddress& R, Fn&& F) {
    for (int32_t c = R.FirstColumn; c <= R.LastColumn; ++c) {
        Column* col = FColumns[size_t(c)].get();
        if (!col || col->Count == 0)
            continue;
        for (int32_t b = R.FirstRow / BlockRows; b <= R.LastRow / BlockRows; ++b) {
            std::vector<Slot>& block = col->Block[size_t(b)];
            if (block.empty())
                continue;
            auto it = block.begin();
            if (b == R.FirstRow / BlockRows)
                it = std::lower_bound(block.begin(), block.end(), R.FirstRow,
                                      [](const Slot& s, int32_t row) { return s.Row < row; });
            for (; it != block.end() && it->Row <= R.LastRow; ++it)
                F(CellAddress{it->Row, c}, it->Data);
        }
    }
}

template <class Fn> void CellStore::ForEach(const RangeAddress& R, Fn&& F) const {
    const_cast<CellStore*>(this)->ForEach(R, [&](CellAddress A, const Cell& C) { F(A, C); });
}

} // namespace calc
