#pragma once
// A walk of the sheet over the records of a host data set.

#include "platform/db/DB.h"

#include <utility>

namespace CCDataSetWalk {

// Keeps the current record, silences the controls and the scroll handler
// (the document reacts to scrolling) and gives all of it back, also when the
// walk fails. End() closes a walk that succeeded: back on the kept record.
// On failure the data set goes back too when BackOnFailure is set, else it
// stays on the record that failed. Refers to the data set for its own
// lifetime only.
class TDataSetWalk {
public:
    TDataSetWalk(TDataSet& DataSet, bool BackOnFailure)
        : FDataSet(DataSet), FKept(DataSet.GetBookmark()), FBackOnFailure(BackOnFailure) {
        FDataSet.DisableControls();
        FAfterScroll = std::exchange(FDataSet.AfterScroll, nullptr);
    }
    TDataSetWalk(const TDataSetWalk&) = delete;
    TDataSetWalk& operator=(const TDataSetWalk&) = delete;

    ~TDataSetWalk() {
        if (FEnded)
            return;
        // Already failing: the first error is the one the caller hears of.
        if (FBackOnFailure) {
            try {
                Back();
            } catch (...) {
            }
        }
        FDataSet.AfterScroll = std::move(FAfterScroll);
        try {
            FDataSet.EnableControls();
        } catch (...) {
        }
        FDataSet.FreeBookmark(FKept);
    }

    void End() {
        Back();
        FEnded = true;
        FDataSet.AfterScroll = std::move(FAfterScroll);
        FDataSet.EnableControls();
        FDataSet.FreeBookmark(FKept);
    }

private:
    // An empty data set has no record to go back to.
    void Back() {
        if (FDataSet.BookmarkValid(FKept))
            FDataSet.GotoBookmark(FKept);
    }

    TDataSet& FDataSet;
    TBookmark FKept;
    TDataSetNotifyEvent FAfterScroll;
    bool FBackOnFailure;
    bool FEnded = false;
};

} // namespace CCDataSetWalk
