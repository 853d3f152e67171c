/*
 * Works out where a range or cell lands after lines are inserted or deleted. AdjustRange picks the
 * affected axis and leaves its arithmetic to one helper; AdjustCell reuses it.
 */
#include "platform/formula/StructureChange.h"

#include <algorithm>

namespace calc {

namespace {

// One axis of a range, First..Last of Limit lines; false when it is gone.
bool AdjustSpan(int32_t& First, int32_t& Last, const StructureChange& C, int32_t Limit) {
    if (C.Inserts()) {
        if (First >= C.First) {
            First += C.Count;
            if (First >= Limit)
                return false;
            // Inserting 2 lines at 5 turns 5..9 into 7..11; the end is cut at the grid's last
            // line.
            Last = std::min(Last + C.Count, Limit - 1);
        } else if (Last >= C.First) {
            Last = std::min(Last + C.Count, Limit - 1);
        }
        return true;
    }
    const int32_t end = C.First + C.Count - 1; // last deleted line
    if (First >= C.First && Last <= end)
        return false;
    // Deleting 3..5 turns 4..9 into 3..6 and 1..4 into 1..2: an end inside the gap moves to its
    // edge.
    const int32_t first = First < C.First ? First : (First > end ? First - C.Count : C.First);
    const int32_t last = Last < C.First ? Last : (Last > end ? Last - C.Count : C.First - 1);
    First = first;
    Last = last;
    return true;
}

} // namespace

std::optional<RangeAddress> AdjustRange(const RangeAddress& R, const StructureChange& C) {
    RangeAddress r = R;
    if (C.OnRows()) {
        // Whole columns return early, or an insertion would push their first row down.
        if (R.IsWholeColumns())
            return r;
        if (!AdjustSpan(r.FirstRow, r.LastRow, C, MaxRows))
            return std::nullopt;
    } else {
        if (R.IsWholeRows())
            return r;
        if (!AdjustSpan(r.FirstColumn, r.LastColumn, C, MaxColumns))
            return std::nullopt;
    }
    return r;
}

std::optional<CellAddress> AdjustCell(CellAddress A, const StructureChange& C) {
    // A cell is a range of one line each way, so it never shrinks, only moves or vanishes.
    auto r = AdjustRange(RangeAddress::Cell(A), C);
    if (!r)
        return std::nullopt;
    return r->TopLeft();
}

} // namespace calc
