#pragma once
// Small helpers the package's units share; not part of its interface.

#include "platform/db/DB.h"

// While a data set is walked: its controls are disabled and, when the scope
// ends (also by an exception), the record that was current is current again
// and the controls are enabled.
class TDataSetWalk {
public:
    explicit TDataSetWalk(TDataSet& DataSet) : FDataSet(DataSet), FSaved(DataSet.GetBookmark()) {
        FDataSet.DisableControls();
    }
    ~TDataSetWalk() {
        try {
            if (FDataSet.BookmarkValid(FSaved))
                FDataSet.GotoBookmark(FSaved);
        } catch (...) {
            // The record is gone: the data set stays where the walk left it.
        }
        FDataSet.EnableControls();
    }
    TDataSetWalk(const TDataSetWalk&) = delete;
    TDataSetWalk& operator=(const TDataSetWalk&) = delete;

private:
    TDataSet& FDataSet;
    TBookmark FSaved;
};
