#include "platform/formula/CellStore.h"

#include <algorithm>

namespace calc {

namespace {

auto RowLess = [](const CellStore::Slot& s, int32_t row) { return s.Row < row; };

} // namespace

std::vector<CellStore::Slot>* CellStore::BlockOf(CellAddress A) {
    if (!A.IsValid())
        return nullptr;
    Column* col = FColumns[size_t(A.Column)].get();
    return col ? &col->Block[size_t(A.Row / BlockRows)] : nullptr;
}

const std::vector<CellStore::Slot>* CellStore::BlockOf(CellAddress A) const {
    return const_cast<CellStore*>(this)->BlockOf(A);
}

Cell* CellStore::Find(CellAddress A) {
    std::vector<Slot>* block = BlockOf(A);
    if (!block)
        return nullptr;
    auto it = std::lower_bound(block->begin(), block->end(), A.Row, RowLess);
    return it != block->end() && it->Row == A.Row ? &it->Data : nullptr;
}

const Cell* CellStore::Find(CellAddress A) const {
    return const_cast<CellStore*>(this)->Find(A);
}

Cell& CellStore::Obtain(CellAddress A) {
    auto& col = FColumns[size_t(A.Column)];
    if (!col)
        col = std::make_unique<Column>();
    std::vector<Slot>& block = col->Block[size_t(A.Row / BlockRows)];
    auto it = std::lower_bound(block.begin(), block.end(), A.Row, RowLess);
    if (it != block.end() && it->Row == A.Row)
        return it->Data;
    ++col->Count;
    ++FCount;
    return block.insert(it, Slot{A.Row, Cell{}})->Data;
}

void CellStore::Erase(CellAddress A) {
    std::vector<Slot>* block = BlockOf(A);
    if (!block)
        return;
    auto it = std::lower_bound(block->begin(), block->end(), A.Row, RowLess);
    if (it == block->end() || it->Row != A.Row)
        return;
    block->erase(it);
    --FColumns[size_t(A.Column)]->Count;
    --FCount;
}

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
        for (const auto& block : col->Block)
            for (const Slot& s : block) {
                if (!s.Data.HasContent() && !(WithAttributes && !s.Data.Attributes.IsDefault()))
                    continue;
                RangeAddress one = RangeAddress::Cell({s.Row, c});
                used = used ? BoundingBox(*used, one) : one;
            }
    }
    return used;
}

bool CellStore::HasContentIn(const RangeAddress& R) const {
    bool found = false;
    ForEach(R, [&](CellAddress, const Cell& c) { found = found || c.HasContent(); });
    return found;
}

void CellStore::MoveRows(int32_t First, int32_t Count) {
    for (auto& col : FColumns) {
        if (!col || col->Count == 0)
            continue;
        std::vector<Slot> moved;
        for (int32_t b = First / BlockRows; b < Blocks; ++b) {
            std::vector<Slot>& block = col->Block[size_t(b)];
            auto it = std::lower_bound(block.begin(), block.end(), First, RowLess);
            for (auto m = it; m != block.end(); ++m)
                moved.push_back(std::move(*m));
            block.erase(it, block.end());
        }
        for (Slot& s : moved) {
            if (Count < 0 && s.Row < First - Count) {
                --col->Count;
                --FCount;
                continue;
            }
            s.Row += Count;
            if (s.Row >= MaxRows) {
                --col->Count;
                --FCount;
                continue;
            }
            // In row order, so each lands at the end of its block.
            col->Block[size_t(s.Row / BlockRows)].push_back(std::move(s));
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
        std::rotate(FColumns.begin() + First,
                    FColumns.begin() + std::min(MaxColumns, First - Count), FColumns.end());
        return;
    }
    for (int32_t c = MaxColumns - Count; c < MaxColumns; ++c) {
        if (c >= First && FColumns[size_t(c)]) {
            FCount -= FColumns[size_t(c)]->Count;
            FColumns[size_t(c)].reset();
        }
    }
    std::rotate(FColumns.begin() + First, FColumns.end() - Count, FColumns.end());
}

} // namespace calc
