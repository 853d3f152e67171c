/*
 * Files each reader under the cell, range or symbol it reads, choosing a container by the range's
 * shape so that a lookup scans few entries. AddRange and ForEachDependent must derive bucket
 * numbers from a row in the same way, or readers would be missed. Entries are only appended until
 * Clear drops them all, and FEntries counts stored copies, of which one range may add several.
 */
#include "platform/formula/DependencyIndex.h"

#include <algorithm>

namespace calc {

namespace {

// Callers mask the low bits of the result, so the shift discards the product's lowest, least mixed
// bits.
size_t Hash(uint64_t Key) {
    // Fibonacci hashing spreads neighbouring cells over the table.
    return size_t((Key * 0x9E3779B97F4A7C15ull) >> 20);
}

} // namespace

void DependencyIndex::Clear() {
    FCellSlots.clear();
    FCellLists.clear();
    FSheets.clear();
    FSymbols.clear();
    FEntries = 0;
}

// Growing the vector moves only pointers, so references to existing sheet indexes stay valid.
DependencyIndex::SheetIndex& DependencyIndex::SheetOf(SheetId Sheet) {
    if (Sheet >= FSheets.size())
        FSheets.resize(size_t(Sheet) + 1);
    auto& s = FSheets[Sheet];
    if (!s)
        s = std::make_unique<SheetIndex>();
    return *s;
}

const std::vector<NodeRef>* DependencyIndex::FindCell(uint64_t Key) const {
    if (FCellSlots.empty())
        return nullptr;
    const size_t mask = FCellSlots.size() - 1;
    // The probe ends at an empty slot, which exists because the table is kept at most half full.
    for (size_t i = Hash(Key) & mask;; i = (i + 1) & mask) {
        const CellSlot& slot = FCellSlots[i];
        if (slot.Key == Key)
            return &FCellLists[slot.List];
        if (slot.Key == EmptyKey)
            return nullptr;
    }
}

// The reference holds only until another key is added, which may reallocate FCellLists.
std::vector<NodeRef>& DependencyIndex::ObtainCell(uint64_t Key) {
    // Starts at 64 slots and doubles when 32 lists exist, since 33 * 2 exceeds 64. Slots are
    // placed anew but keep their list numbers, so the lists stay where they are.
    if ((FCellLists.size() + 1) * 2 > FCellSlots.size()) {
        std::vector<CellSlot> old = std::move(FCellSlots);
        FCellSlots.assign(std::max<size_t>(64, old.size() * 2), CellSlot{});
        const size_t mask = FCellSlots.size() - 1;
        for (const CellSlot& s : old) {
            if (s.Key == EmptyKey)
                continue;
            size_t i = Hash(s.Key) & mask;
            while (FCellSlots[i].Key != EmptyKey)
                i = (i + 1) & mask;
            FCellSlots[i] = s;
        }
    }
    const size_t mask = FCellSlots.size() - 1;
    size_t i = Hash(Key) & mask;
    for (; FCellSlots[i].Key != EmptyKey; i = (i + 1) & mask)
        if (FCellSlots[i].Key == Key)
            return FCellLists[FCellSlots[i].List];
    // The size before the append is the index of the list added next.
    FCellSlots[i] = {Key, uint32_t(FCellLists.size())};
    return FCellLists.emplace_back();
}

void DependencyIndex::AddCell(SheetId Sheet, CellAddress Cell, NodeRef N) {
    ObtainCell(Key(Sheet, Cell)).push_back(N);
    ++FEntries;
}

void DependencyIndex::AddSymbol(uint32_t Symbol, NodeRef N) {
    FSymbols[Symbol].push_back(N);
    ++FEntries;
}

void DependencyIndex::AddRange(SheetId Sheet, const RangeAddress& Range, NodeRef N) {
    if (Range.IsSingleCell()) {
        AddCell(Sheet, Range.TopLeft(), N);
        return;
    }
    SheetIndex& sheet = SheetOf(Sheet);
    // Bucket borders decide, not height alone: zero-based rows 0 to 15 touch two buckets and are
    // small, rows 7 to 16 touch three and are not.
    const bool small = IsSmall(Range);
    if (Range.ColumnCount() > NarrowColumns) {
        if (small)
            for (int32_t b = Range.FirstRow / SmallRows; b <= Range.LastRow / SmallRows; ++b) {
                // The whole range is stored, because a lookup here still has to test the column.
                sheet.WideSmall[b].push_back({Range, N});
                ++FEntries;
            }
        else {
            sheet.WideRanges.push_back({Range, N});
            ++FEntries;
        }
        return;
    }
    const int32_t firstBlock = Range.FirstRow / BlockRows, lastBlock = Range.LastRow / BlockRows;
    for (int32_t c = Range.FirstColumn; c <= Range.LastColumn; ++c) {
        auto& col = sheet.Columns[size_t(c)];
        if (!col)
            col = std::make_unique<Column>();
        const Span span{Range.FirstRow, Range.LastRow, N};
        if (small) {
            for (int32_t b = Range.FirstRow / SmallRows; b <= Range.LastRow / SmallRows; ++b) {
                col->Small[b].push_back(span);
                ++FEntries;
            }
            continue;
        }
        // Zero-based rows 0 to 4095 span blocks 0 to 3 and get four block entries; one row more
        // reaches block 4 and makes a single tall entry.
        if (lastBlock - firstBlock >= ShortBlocks) {
            col->Tall.push_back(span);
            ++FEntries;
            continue;
        }
        // A lookup reads just the block of its own row, so these copies do not report the reader
        // twice.
        for (int32_t b = firstBlock; b <= lastBlock; ++b) {
            col->Block[size_t(b)].push_back(span);
            ++FEntries;
        }
    }
}

} // namespace calc
