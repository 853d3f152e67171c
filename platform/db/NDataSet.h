#pragma once
// TNDataSet: the kernel's data set over an in-memory store.

#include "platform/db/DB.h"
#include "platform/db/NDataStore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Shows the rows of a TNDataStore in the order of IndexFields (its own, or
// the store's when it has none; numbers by value, texts by Russian collation
// ignoring case, rows of equal keys in store order), filtered by
// OnFilterRecord when Filtered. Posts and deletes go straight to the store,
// so every data set over it sees them.
//
// At Open it makes a field per store field unless fields were added by code;
// added data fields bind to the store's columns by name (EDatabaseError
// "Field 'X' not found" for a name the store lacks). Does not own the store;
// closes quietly and lets it go when the store is freed first.
class TNDataSet : public TDataSet, private INDataStoreListener {
public:
    explicit TNDataSet(TComponent* AOwner);
    ~TNDataSet() override;
    std::string ClassName() const override { return "TNDataSet"; }

    TNDataStore* DataStore() const { return FDataStore; }
    // Only while closed (EDatabaseError otherwise).
    void SetDataStore(TNDataStore* Value);

    // ";"-separated fields the rows are shown in; the cursor stays on its record.
    const std::string& IndexFields() const { return FIndexFields; }
    void SetIndexFields(const std::string& Value);
    const std::string& IndexFieldNames() const { return FIndexFields; }
    void SetIndexFieldNames(const std::string& Value) { SetIndexFields(Value); }

    // The store row of the current record; -1 when there is none.
    int GetCurrentRecordIndex() const;
    // The store's row identifier of the current record; -1 when there is none.
    int64_t GetCurrentRowID() const;
    // Moves to the record of a store row; false (not moving) when the row is
    // gone or hidden by the filter.
    bool LocateByRowID(int64_t RowID);
    // Shows the store's rows again, running the filter anew, on the same record.
    void SoftRefresh();
    // The sum of a numeric field over the records that pass the filter (nulls skipped).
    TBcd GetSumAmountBCD(const std::string& FieldName);
    // The sums of several fields of this data set in one walk over the
    // records, in the order of Fields: the calculated fields are computed
    // once per record however many of them are summed.
    std::vector<TBcd> GetSumAmountsBCD(const std::vector<TField*>& Fields);

    // Store rows the data set's owner keeps out of view whatever Filtered
    // and OnFilterRecord say (the lines frame's deleted lines); null shows
    // every row. A change of the rule shows the rows again (SoftRefresh).
    using TNRowFilter = std::function<bool(const TNDataStore& Store, int Row)>;
    void SetRowFilter(TNRowFilter Value);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalGetRecords(std::vector<int32_t>& Handles) override;
    int64_t InternalRecordId(int32_t Handle) const override;
    TFieldData InternalFieldData(int32_t Handle, int FieldNo) const override;
    bool InternalFieldIsNull(int32_t Handle, int FieldNo) const override;
    bool InternalFieldCurrency(int32_t Handle, int FieldNo, Currency& Value) const override;
    int InternalColumnCount() const override;
    int64_t InternalPost(int64_t Id, const std::vector<TFieldData>& Buffer) override;
    void InternalDelete(int64_t Id) override;
    void InternalRefresh() override;
    int InternalCompare(int32_t A, int32_t B) const override;
    bool HasRecordFilter() const override { return static_cast<bool>(FRowFilter); }
    bool InternalAcceptRecord(int32_t Handle) const override;

private:
    void DataStoreChanged(TNDataStore* Store, TNChange Change, int Row, int Column) override;
    void DataStoreUpdated(TNDataStore* Store) override;
    void DataStoreStructureChanged(TNDataStore* Store) override;
    void DataStoreDestroying(TNDataStore* Store) override;
    void CheckDataStore() const;
    void BindFields(bool Strict);
    void ResolveSortColumns(const std::string& Fields);
    void SortRows(std::vector<int32_t>& Rows) const;
    // Whether the order reads the store column (true while no order is made).
    bool SortsOn(int Column) const;

    TNDataStore* FDataStore = nullptr;
    std::string FIndexFields;
    // The order of the store's rows, kept while the store and the fields stay the same.
    std::vector<int32_t> FOrder;
    uint64_t FOrderGeneration = 0;
    std::string FOrderFields;
    bool FOrderValid = false;
    // The store columns of the order and how each compares (see NDataSet.cpp).
    std::vector<std::pair<int, int>> FSortColumns;
    TNRowFilter FRowFilter;
};
