/*
 * Reaches a cell through its column, then its block, then a binary search by row, and shifts cells
 * when rows or columns come or go. A column is allocated by the first Obtain and stays allocated
 * when Erase empties it, so walks also test its Count. Rows and Cells of a block are parallel
 * arrays: whatever changes one must change the other at the same index, and keep the column's
 * Count and FCount in step.
 */
#include "platform/formula/CellStore.h"

#include <algorithm>

namespace calc {

// Null for an address off the grid or a column not allocated, which spares Find and Erase their
// own checks. Row 2050 lies in block 2, which holds rows 2048 to 3071.
CellStore::Block* CellStore::BlockOf(CellAddress A) {
    if (!A.IsValid())
        return nullptr;
    Column* col = FColumns[size_t(A.Column)].get();
    return col ? &col->Parts[size_t(A.Row / BlockRows)] : nullptr;
}

Cell* CellStore::Find(CellAddress A) {
    Block* block = BlockOf(A);
    if (!block)
        return nullptr;
    const size_t i = block->Find(A.Row);
    // The search gives an insertion point, which may be the end or a larger row, so the row itself
    // has to be compared.
    return i < block->Rows.size() && block->Rows[i] == A.Row ? &block->Cells[i] : nullptr;
}

const Cell* CellStore::Find(CellAddress A) const {
    return const_cast<CellStore*>(this)->Find(A);
}

// A must be valid: unlike Find, this indexes the column array without a check.
Cell& CellStore::Obtain(CellAddress A) {
    auto& col = FColumns[size_t(A.Column)];
    if (!col)
        col = std::make_unique<Column>();
    Block& block = col->Parts[size_t(A.Row / BlockRows)];
    const size_t i = block.Find(A.Row);
    if (i < block.Rows.size() && block.Rows[i] == A.Row)
        return block.Cells[i];
    ++col->Count;
    ++FCount;
    block.Rows.insert(block.Rows.begin() + std::ptrdiff_t(i), A.Row);
    return *block.Cells.insert(block.Cells.begin() + std::ptrdiff_t(i), Cell{});
}

void CellStore::Erase(CellAddress A) {
    Block* block = BlockOf(A);
    if (!block)
        return;
    const size_t i = block->Find(A.Row);
    if (i >= block->Rows.size() || block->Rows[i] != A.Row)
        return;
    block->Rows.erase(block->Rows.begin() + std::ptrdiff_t(i));
    block->Cells.erase(block->Cells.begin() + std::ptrdiff_t(i));
    --FColumns[size_t(A.Column)]->Count;
    --FCount;
}

// A cell that has lost its content but still carries a style, ID or tag is kept.
void CellStore::EraseIfBlank(CellAddress A) {
    if (const Cell* c = Find(A); c && c->IsBlank())
        Erase(A);
}

std::optional<RangeAddress> CellStore::UsedRange(bool WithAttributes) const {
    std::optional<RangeAddress> used;
    for (int32_t c = 0; c < MaxColumns; ++c) {
        const Column* col = FColumns[size_t(c)].get();
        if (!col || col->Count == 0)
            continue;
        for (const Block& block : col->Parts)
            for (size_t i = 0; i < block.Rows.size(); ++i) {
                const Cell& cell = block.Cells[i];
                if (!cell.HasContent() && !(WithAttributes && !cell.Attributes.IsDefault()))
                    continue;
                // The box grows cell by cell, so cells at B3 and D1 alone give B1:D3. With no
                // matching cell the result stays nullopt.
                const RangeAddress one = RangeAddress::Cell({block.Rows[i], c});
                used = used ? BoundingBox(*used, one) : one;
            }
    }
    return used;
}

bool CellStore::HasContentIn(const RangeAddress& R) const {
    bool found = false;
    // ForEach has no early exit, so found must keep its value once set.
    ForEach(R, [&](CellAddress, const Cell& c) { found = found || c.HasContent(); });
    return found;
}

// Lifts the cells from First on out of each column, then files them again under their new rows.
// With First 5 and Count -2, rows 5 and 6 are dropped and row 7 becomes row 5.
void CellStore::MoveRows(int32_t First, int32_t Count) {
    for (auto& col : FColumns) {
        if (!col || col->Count == 0)
            continue;
        std::vector<int32_t> rows;
        std::vector<Cell> cells;
        for (int32_t b = First / BlockRows; b < Blocks; ++b) {
            Block& block = col->Parts[size_t(b)];
            // In the blocks after the first one this is 0, so they are emptied completely.
            const size_t from = block.Find(First);
            rows.insert(rows.end(), block.Rows.begin() + std::ptrdiff_t(from), block.Rows.end());
            cells.insert(cells.end(),
                         std::make_move_iterator(block.Cells.begin() + std::ptrdiff_t(from)),
                         std::make_move_iterator(block.Cells.end()));
            block.Rows.resize(from);
            block.Cells.resize(from);
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            const int32_t row = rows[i] + Count;
            // The first test drops the rows being deleted, the second those pushed past the bottom
            // of the grid.
            if ((Count < 0 && rows[i] < First - Count) || row >= MaxRows) {
                --col->Count;
                --FCount;
                continue;
            }
            // In row order, so each lands at the end of its block.
            Block& block = col->Parts[size_t(row / BlockRows)];
            block.Rows.push_back(row);
            block.Cells.push_back(std::move(cells[i]));
        }
    }
}

void CellStore::MoveColumns(int32_t First, int32_t Count) {
    if (Count < 0) {
        for (int32_t c = First; c < First - Count && c < MaxColumns; ++c) {
            if (FColumns[size_t(c)])
                FCount -= FColumns[size_t(c)]->Count;
            FColumns[size_t(c)].reset();
        }
        // The columns freed above are now null pointers, and the rotation carries them to the
        // right edge as empty columns. Cells need no change, since they store no column number.
        std::rotate(FColumns.begin() + First,
                    FColumns.begin() + std::min(MaxColumns, First - Count), FColumns.end());
        return;
    }
    // The last Count columns leave the grid. They are freed before the rotation, which would
    // otherwise bring them back at First.
    for (int32_t c = MaxColumns - Count; c < MaxColumns; ++c) {
        if (c >= First && FColumns[size_t(c)]) {
            FCount -= FColumns[size_t(c)]->Count;
            FColumns[size_t(c)].reset();
        }
    }
    std::rotate(FColumns.begin() + First, FColumns.end() - Count, FColumns.end());
}

} // namespace calc
