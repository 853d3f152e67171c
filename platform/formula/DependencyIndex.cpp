#include "platform/formula/DependencyIndex.h"

namespace calc {

void DependencyIndex::Clear() {
    FCells.clear();
    FSheets.clear();
    FSymbols.clear();
    FEntries = 0;
}

DependencyIndex::SheetIndex& DependencyIndex::SheetOf(SheetId Sheet) {
    auto& s = FSheets[Sheet];
    if (!s)
        s = std::make_unique<SheetIndex>();
    return *s;
}

void DependencyIndex::AddCell(SheetId Sheet, CellAddress Cell, NodeRef N) {
    FCells[Key(Sheet, Cell)].push_back(N);
    ++FEntries;
}

void DependencyIndex::AddRange(SheetId Sheet, const RangeAddress& Range, NodeRef N) {
    if (Range.IsSingleCell()) {
        AddCell(Sheet, Range.TopLeft(), N);
        return;
    }
    SheetIndex& sheet = SheetOf(Sheet);
    if (Range.ColumnCount() > NarrowColumns) {
        sheet.WideRanges.push_back({Range, N});
        ++FEntries;
        return;
    }
    const int32_t firstBlock = Range.FirstRow / BlockRows, lastBlock = Range.LastRow / BlockRows;
    for (int32_t c = Range.FirstColumn; c <= Range.LastColumn; ++c) {
        auto& col = sheet.Columns[size_t(c)];
        if (!col)
            col = std::make_unique<Column>();
        const Span span{Range.FirstRow, Range.LastRow, N};
        if (lastBlock - firstBlock >= ShortBlocks) {
            col->Tall.push_back(span);
            ++FEntries;
            continue;
        }
        for (int32_t b = firstBlock; b <= lastBlock; ++b) {
            col->Block[size_t(b)].push_back(span);
            ++FEntries;
        }
    }
}

void DependencyIndex::AddSymbol(uint32_t Symbol, NodeRef N) {
    FSymbols[Symbol].push_back(N);
    ++FEntries;
}

} // namespace calc
