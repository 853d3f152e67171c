// Inserting and deleting rows and columns, and the live ranges that follow.

#include "platform/formula/WorkbookImpl.h"

#include "platform/rtl/Exceptions.h"

namespace calc {

namespace {

// The references of F on the changed sheet moved (implicit ones stand on
// Host; NoSheet leaves them alone); whether anything changed.
bool AdjustFormula(Formula& F, SheetId Host, const StructureChange& C) {
    bool changed = false;
    for (Token& t : F.MutableTokens()) {
        if (t.Kind != TokenKind::Reference)
            continue;
        const SheetId sheet = t.HasSheet() ? (t.SheetIsName() ? NoSheet : SheetId(t.Sheet)) : Host;
        if (sheet != C.Sheet || sheet == NoSheet)
            continue;
        auto r = AdjustRange(t.Range, C);
        // Nothing of the range is left after the change, so the reference turns into #REF!.
        if (!r) {
            t = Token{};
            t.Kind = TokenKind::Error;
            t.Code = uint8_t(ErrorValue::Ref);
            changed = true;
            continue;
        }
        if (*r == t.Range)
            continue;
        t.Range = *r;
        // An area that has come to span the full height is kept as whole columns from now on, and
        // its absolute marks for rows are dropped with the rows. The next branch does the same for
        // full width.
        if (t.Shape() == RefShape::Area && r->IsWholeColumns()) {
            t.Code = uint8_t(RefShape::Columns);
            t.Flags &= uint8_t(~(RefFlags::AbsFirstRow | RefFlags::AbsLastRow));
        } else if (t.Shape() == RefShape::Area && r->IsWholeRows()) {
            t.Code = uint8_t(RefShape::Rows);
            t.Flags &= uint8_t(~(RefFlags::AbsFirstColumn | RefFlags::AbsLastColumn));
        }
        changed = true;
    }
    return changed;
}

void MoveLines(std::map<int32_t, LineFormat>& Lines, const StructureChange& C) {
    std::map<int32_t, LineFormat> moved;
    const int32_t limit = C.OnRows() ? MaxRows : MaxColumns;
    for (auto& [line, format] : Lines) {
        int32_t at = line;
        if (line >= C.First) {
            if (C.Inserts())
                at = line + C.Count;
            else if (line < C.First + C.Count)
                continue;
            else
                at = line - C.Count;
        }
        if (at < limit)
            moved.emplace(at, format);
    }
    Lines = std::move(moved);
}

} // namespace

// Checks everything first, then moves the cells, adjusts formulas, names and live ranges, rebuilds
// the index, and only then marks what to recalculate and tells the listeners.
void WorkbookImpl::ChangeStructure(const StructureChange& Change) {
    SheetData& s = Data(Change.Sheet);
    StructureChange c = Change;
    const int32_t limit = c.OnRows() ? MaxRows : MaxColumns;
    if (c.Count <= 0)
        return;
    if (c.First < 0 || c.First >= limit)
        throw Exception(c.OnRows() ? "Номер строки за пределами листа"
                                   : "Номер столбца за пределами листа");
    if (!c.Inserts()) {
        // Cut to the lines that remain: with a limit of 100, deleting 5 lines from 98 deletes 2.
        c.Count = std::min(c.Count, limit - c.First);
    } else {
        c.Count = std::min(c.Count, limit - c.First);
        // An insertion pushes the last Count lines off the sheet. Content there refuses the change
        // while nothing has been altered yet.
        const RangeAddress edge = c.OnRows() ? RangeAddress::Rows(limit - c.Count, limit - 1)
                                             : RangeAddress::Columns(limit - c.Count, limit - 1);
        if (s.Cells.HasContentIn(edge))
            throw Exception(
                c.OnRows()
                    ? "Невозможно вставить строки: ячейки с данными вышли бы за пределы листа"
                    : "Невозможно вставить столбцы: ячейки с данными вышли бы за пределы листа");
    }
    // Pending changes name cells by where they are now.
    Calculate(false);

    const int32_t delta = c.Inserts() ? c.Count : -c.Count;
    if (c.OnRows()) {
        s.Cells.MoveRows(c.First, delta);
        MoveLines(s.Rows, c);
    } else {
        s.Cells.MoveColumns(c.First, delta);
        MoveLines(s.Columns, c);
    }

    // What reads the moved part of the sheet is calculated again: its cells
    // moved, deleted or shifted inside a range that itself stays (a whole
    // column keeps every row, INDEX(A:A, 5) is another cell now).
    struct Reach final : ReadSink {
        const StructureChange& C;
        bool Affected = false;
        explicit Reach(const StructureChange& C) : C(C) {}
        void Range(SheetId Sheet, const RangeAddress& R) override {
            // Only ranges that end before the first changed line stay out of reach: for a change
            // at row 5, A1:A4 is unaffected and A1:A5 is affected.
            Affected = Affected ||
                       (Sheet == C.Sheet && (C.OnRows() ? R.LastRow : R.LastColumn) >= C.First);
        }
        void Symbol(uint32_t) override {}
    };
    std::vector<uint32_t> dirty;
    for (uint32_t id = 0; id < Nodes.size(); ++id) {
        FormulaNode& n = Nodes[id];
        if (!n.Alive)
            continue;
        Reach reach(c);
        // Must run before AdjustFormula, since Reach compares positions from before the change.
        // Name definitions are adjusted after this loop for the same reason.
        CollectReads(n.Program, n.Sheet, n.Sheet, reach);
        bool affected = reach.Affected;
        // AdjustFormula stands on the left of the || so that it runs even if the node is already
        // affected.
        affected = AdjustFormula(n.Program, n.Sheet, c) || affected;
        if (n.Sheet == c.Sheet) {
            auto at = AdjustCell(n.Cell, c);
            // The formula's own cell was deleted, so its node goes as well.
            if (!at) {
                FreeNode(id);
                continue;
            }
            // A formula that depends on its own place gives another result once it has moved, even
            // if it reads nothing that did.
            affected = affected || (*at != n.Cell && n.Program.UsesOwnPosition());
            n.Cell = *at;
        }
        if (affected)
            dirty.push_back(id);
    }
    // A name that moved: what uses it is calculated again even where it read
    // none of the moved cells ("$F:$F Имя" with the name beside column F).
    std::vector<uint32_t> names;
    for (NameEntry& name : NameList)
        if (AdjustFormula(name.Definition, name.Scope, c))
            names.push_back(name.Symbol);

    // Entries still in use are shifted to the front and the expired ones fall off with the resize;
    // a range that was deleted stays listed but invalid.
    size_t kept = 0;
    for (auto& weak : LiveRanges) {
        auto state = weak.lock();
        if (!state)
            continue;
        if (state->Valid && state->Sheet == c.Sheet) {
            if (auto r = AdjustRange(state->Range, c))
                state->Range = *r;
            else
                state->Valid = false;
        }
        LiveRanges[kept++] = weak;
    }
    LiveRanges.resize(kept);

    // The index still describes the areas from before the move, so it is rebuilt before MarkDirty
    // and NameChanged rely on it.
    RebuildIndex();
    for (uint32_t id : dirty)
        MarkDirty(id);
    for (uint32_t symbol : names)
        NameChanged(symbol);

    // A copy, so that a listener may add or remove listeners while the loop runs.
    const auto listeners = Listeners;
    for (const auto& [id, listener] : listeners)
        listener(c);
}

LiveRange WorkbookImpl::Track(const Area& Target) {
    // Called for its exception when the sheet does not exist.
    Data(Target.Sheet);
    if (!Target.Range.IsValid())
        throw Exception("Диапазон за пределами листа");
    auto state = std::make_shared<LiveRange::State>();
    state->Sheet = Target.Sheet;
    state->Range = Target.Range;
    // Expired entries are swept only when the list size is a multiple of 64, which spreads the
    // cost over many calls.
    if (LiveRanges.size() >= 64 && LiveRanges.size() % 64 == 0) {
        std::erase_if(LiveRanges, [](const auto& w) { return w.expired(); });
    }
    // The list keeps only a weak pointer, so a range stops being tracked when the last LiveRange
    // holding its state is gone.
    LiveRanges.push_back(state);
    return LiveRange(state);
}

} // namespace calc
