#pragma once
// A handle to a range of a sheet that follows the sheet's changes: the
// workbook moves, grows and shrinks it as rows and columns are inserted and
// deleted, the way it moves the references of formulas (StructureChange.h).
// Made by Workbook::Track. Copies share one tracked range.
//
// The handle stays safe to read after anything: once all of its cells are
// deleted, its sheet is removed or its workbook is destroyed it is no longer
// valid and keeps reporting the range it last had.

#include "platform/formula/Grid.h"

#include <memory>

namespace calc {

class LiveRange {
public:
    LiveRange() = default;

    bool IsNull() const { return !FState; }
    bool IsValid() const { return FState && FState->Valid; }
    SheetId Sheet() const { return FState ? FState->Sheet : NoSheet; }
    RangeAddress Range() const { return FState ? FState->Range : RangeAddress{}; }
    Area GetArea() const { return {Sheet(), Range()}; }

    friend bool operator==(const LiveRange& a, const LiveRange& b) { return a.FState == b.FState; }

    // The tracked state; written by the workbook only.
    struct State {
        SheetId Sheet = NoSheet;
        RangeAddress Range;
        bool Valid = true;
    };
    explicit LiveRange(std::shared_ptr<State> S) : FState(std::move(S)) {}

private:
    std::shared_ptr<State> FState;
};

} // namespace calc
