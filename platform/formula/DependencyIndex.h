#pragma once
// Internal to the workbook: which formulas read which cells, looked up from
// the cell's side ("who depends on B7?").
//
// A formula registers each cell and range it reads and each defined name it
// uses, tagged with the formula's generation; the workbook bumps a formula's
// generation when it re-registers it, which makes the older entries stale
// (the lookups hand them out and the caller skips them; Rebuild clears them).
// Single cells are hashed; ranges are kept per column in buckets of a few
// rows (short ranges, such as a row's own cells), in blocks of rows (taller
// ones) or in a per-column list (tall ones, whole columns); ranges wider than
// a few columns in per-sheet buckets of a few rows when short (a row total
// across the columns), else in a per-sheet list. A lookup scans only the
// entries of the cell's own buckets.

#include "platform/formula/Grid.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace calc {

struct NodeRef {
    uint32_t Node;
    uint32_t Generation;
};

class DependencyIndex {
public:
    void Clear();

    void AddCell(SheetId Sheet, CellAddress Cell, NodeRef N);
    void AddRange(SheetId Sheet, const RangeAddress& Range, NodeRef N);
    void AddSymbol(uint32_t Symbol, NodeRef N);

    // F(NodeRef) for every entry covering the cell (stale ones included; a
    // formula may come more than once).
    template <class Fn> void ForEachDependent(SheetId Sheet, CellAddress Cell, Fn&& F) const;
    template <class Fn> void ForEachSymbolDependent(uint32_t Symbol, Fn&& F) const;

    size_t Entries() const { return FEntries; }

private:
    static constexpr int32_t BlockRows = 1024;
    static constexpr int32_t Blocks = MaxRows / BlockRows;
    // Taller ranges go to the column's tall list; wider ones to the sheet's wide list.
    static constexpr int32_t ShortBlocks = 4;
    static constexpr int32_t NarrowColumns = 16;
    // Ranges within two buckets of this many rows go to the small buckets.
    static constexpr int32_t SmallRows = 8;

    struct Span {
        int32_t FirstRow;
        int32_t LastRow;
        NodeRef Node;
    };
    struct Column {
        std::unordered_map<int32_t, std::vector<Span>> Small; // by row / SmallRows
        std::array<std::vector<Span>, Blocks> Block;
        std::vector<Span> Tall;
    };
    struct Wide {
        RangeAddress Range;
        NodeRef Node;
    };
    struct SheetIndex {
        std::array<std::unique_ptr<Column>, MaxColumns> Columns;
        std::unordered_map<int32_t, std::vector<Wide>> WideSmall; // by row / SmallRows
        std::vector<Wide> WideRanges;
    };
    static bool IsSmall(const RangeAddress& R) {
        return R.LastRow / SmallRows - R.FirstRow / SmallRows <= 1;
    }

    static uint64_t Key(SheetId Sheet, CellAddress Cell) {
        return (uint64_t(Sheet) << 32) | (uint64_t(uint32_t(Cell.Row)) << 8) |
               uint32_t(Cell.Column);
    }
    SheetIndex& SheetOf(SheetId Sheet);
    const SheetIndex* FindSheet(SheetId Sheet) const {
        return Sheet < FSheets.size() ? FSheets[Sheet].get() : nullptr;
    }
    // The readers of one cell: open addressing over Key, each slot naming
    // its list in FCellLists.
    const std::vector<NodeRef>* FindCell(uint64_t Key) const;
    std::vector<NodeRef>& ObtainCell(uint64_t Key);

    static constexpr uint64_t EmptyKey = UINT64_MAX;
    struct CellSlot {
        uint64_t Key = EmptyKey;
        uint32_t List = 0;
    };
    std::vector<CellSlot> FCellSlots; // size a power of two, at most half full
    std::vector<std::vector<NodeRef>> FCellLists;
    std::vector<std::unique_ptr<SheetIndex>> FSheets; // by SheetId
    std::unordered_map<uint32_t, std::vector<NodeRef>> FSymbols;
    size_t FEntries = 0;
};

template <class Fn>
void DependencyIndex::ForEachDependent(SheetId Sheet, CellAddress Cell, Fn&& F) const {
    if (const std::vector<NodeRef>* readers = FindCell(Key(Sheet, Cell)))
        for (const NodeRef& n : *readers)
            F(n);
    const SheetIndex* sheet = FindSheet(Sheet);
    if (!sheet)
        return;
    if (const Column* col = sheet->Columns[size_t(Cell.Column)].get()) {
        if (auto it = col->Small.find(Cell.Row / SmallRows); it != col->Small.end())
            for (const Span& s : it->second)
                if (Cell.Row >= s.FirstRow && Cell.Row <= s.LastRow)
                    F(s.Node);
        for (const Span& s : col->Block[size_t(Cell.Row / BlockRows)])
            if (Cell.Row >= s.FirstRow && Cell.Row <= s.LastRow)
                F(s.Node);
        for (const Span& s : col->Tall)
            if (Cell.Row >= s.FirstRow && Cell.Row <= s.LastRow)
                F(s.Node);
    }
    if (auto it = sheet->WideSmall.find(Cell.Row / SmallRows); it != sheet->WideSmall.end())
        for (const Wide& w : it->second)
            if (w.Range.Contains(Cell))
                F(w.Node);
    for (const Wide& w : sheet->WideRanges)
        if (w.Range.Contains(Cell))
            F(w.Node);
}

template <class Fn> void DependencyIndex::ForEachSymbolDependent(uint32_t Symbol, Fn&& F) const {
    if (auto it = FSymbols.find(Symbol); it != FSymbols.end())
        for (const NodeRef& n : it->second)
            F(n);
}

} // namespace calc
