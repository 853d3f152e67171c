#pragma once
// The data objects the host hands the sheet, wired as the host wires them.
// Apart from the sheet builders so that only the grid tests pull in the
// data-set layer.

#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/vcl/Component.h"

namespace sheet_test {

// A data set over a store, both owned by Owner and freed with the rig; the
// pointers are good for the rig's lifetime. The data set starts closed: give
// the store its fields and rows, then open it.
struct DataSetRig {
    DataSetRig() { DataSet->SetDataStore(Store); }

    TComponent Owner{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Owner);
    TNDataSet* DataSet = NewComponent<TNDataSet>(&Owner);
};

// A grid over that data set through a data source, as the host gives the
// sheet its main or extra-section grid. Source and grid belong to Owner too.
struct GridRig : DataSetRig {
    GridRig() {
        Source->SetDataSet(DataSet);
        Grid->SetDataSource(Source);
    }

    TDataSource* Source = NewComponent<TDataSource>(&Owner);
    TNDBGrid* Grid = NewComponent<TNDBGrid>(&Owner);
};

} // namespace sheet_test
