/*
 * Presents the rows of a data store as a sorted, filtered data set. Record handles are the store's
 * row numbers, while record IDs are its row IDs, from which posting and deleting find the row
 * again. InternalGetRecords builds the row order and keeps it until the order is marked invalid,
 * the store's generation moves or the sort fields differ. The store reports its changes through
 * the DataStore... calls, which become Source... calls of the base class while the data set is
 * open.
 */
#include "platform/db/NDataSet.h"

#include "platform/db/DbDetail.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <system_error>

namespace {

using DbDetail::PointSettings;
using DbDetail::SplitNames;

// How the values of one sort field compare.
enum class TSortKind { Number, Text, Raw };

// Booleans count as numbers through IsNumberType. Dates and times are compared byte by byte as
// stored text, so their order is that of the text.
TSortKind SortKindOf(TFieldType DataType) {
    if (DbDetail::IsNumberType(DataType))
        return TSortKind::Number;
    switch (DataType) {
    case ftDate:
    case ftTime:
    case ftDateTime:
        return TSortKind::Raw;
    default:
        return TSortKind::Text;
    }
}

// One value of a sort field: a rank (0 null, 1 text that is not a number
// of a numeric field, 2 a value), the number, and the text.
struct TSortValue {
    uint8_t Rank = 0;
    double Number = 0;
    std::string Text;
};

// A stored number in its plain form ("-12", "345.67"), read without the
// general conversion: keys are compared while views are sorted and mended.
bool PlainNumber(const std::string& Text, double& Value) {
    // The character test keeps out forms that from_chars would accept, such as "1e5" or "inf";
    // these go to the general conversion. Empty text passes the test but fails in from_chars, and
    // "12-3" fails because reading stops before the end.
    const bool Plain = std::all_of(Text.begin(), Text.end(), [](char C) {
        return (C >= '0' && C <= '9') || C == '.' || C == '-';
    });
    if (!Plain)
        return false;
    const char* End = Text.data() + Text.size();
    const auto [Ptr, Error] = std::from_chars(Text.data(), End, Value);
    return Error == std::errc() && Ptr == End;
}

// A number is tried in plain form, then with the stored-number settings, then with the default
// ones. Text that fails all three, such as "abc", keeps its text and gets rank 1. Empty text
// counts as null.
TSortValue SortValueOf(TFieldData Data, TSortKind Kind) {
    TSortValue Value;
    if (Data.IsNullOrEmpty())
        return Value;
    Value.Text = std::move(Data.Text);
    Value.Rank = 2;
    if (Kind == TSortKind::Number && !PlainNumber(Value.Text, Value.Number) &&
        !TryStrToFloat(Value.Text, Value.Number, PointSettings()) &&
        !TryStrToFloat(Value.Text, Value.Number))
        Value.Rank = 1;
    return Value;
}

// Rank decides before value, so a numeric field holding 5, "abc" and null sorts as null, "abc", 5.
// Two rank 1 values are compared as text, since their Number means nothing.
int CompareSortValues(const TSortValue& A, const TSortValue& B, TSortKind Kind) {
    if (A.Rank != B.Rank)
        return A.Rank < B.Rank ? -1 : 1;
    if (A.Rank == 0)
        return 0;
    if (A.Rank == 2 && Kind == TSortKind::Number)
        return A.Number < B.Number ? -1 : (B.Number < A.Number ? 1 : 0);
    if (Kind == TSortKind::Raw)
        return A.Text.compare(B.Text);
    return AnsiCompareText(A.Text, B.Text);
}

} // namespace

TNDataSet::TNDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TNDataSet::~TNDataSet() {
    // Closed here, while the store is still attached and this class's overrides can still be
    // reached; in the base destructor they no longer can.
    CloseQuietly();
    if (FDataStore != nullptr)
        FDataStore->RemoveListener(this);
}

void TNDataSet::SetDataStore(TNDataStore* Value) {
    if (Value == FDataStore)
        return;
    // The handles of an open data set are row numbers of the old store, so the store may change
    // only while closed. Setting the same store again returns before this check.
    CheckInactive();
    if (FDataStore != nullptr)
        FDataStore->RemoveListener(this);
    FDataStore = Value;
    FOrderValid = false;
    if (Value != nullptr)
        Value->AddListener(this);
}

void TNDataSet::SetIndexFields(const std::string& Value) {
    if (Value == FIndexFields)
        return;
    // Names are checked before anything changes, so an unknown one leaves the old order in force.
    // Without a store they go unchecked until ResolveSortColumns looks them up.
    if (FDataStore != nullptr)
        for (const std::string& Name : SplitNames(Value))
            if (FDataStore->GetFieldIndex(Name) < 0)
                DatabaseError("Field '" + Name + "' not found");
    // An edit in progress is settled before its row can move.
    if (Active())
        CheckBrowseMode();
    FIndexFields = Value;
    FOrderValid = false;
    if (Active()) {
        SourceChanged();
        SourceUpdated();
    }
}

void TNDataSet::CheckDataStore() const {
    if (FDataStore == nullptr)
        DatabaseError("Missing data store");
}

// ---- Opening ----

void TNDataSet::BindFields(bool Strict) {
    // Fields that are not fkData have no column and are bound to -1. Strict, used on opening,
    // refuses a data field without a column; otherwise such a field gets -1 as well.
    for (TField* Field : Fields()) {
        if (Field->FieldKind() != fkData) {
            BindField(Field, -1);
            continue;
        }
        const int Column = FDataStore->GetFieldIndex(Field->FieldName());
        if (Column < 0 && Strict)
            DatabaseError("Field '" + Field->FieldName() + "' not found");
        BindField(Field, Column);
    }
}

void TNDataSet::InternalOpen() {
    CheckDataStore();
    if (DefaultFields()) {
        const TNFieldDefs& Defs = FDataStore->FieldDefs();
        for (int I = 0; I < Defs.Count(); ++I) {
            const TNFieldDef* Def = Defs.Items(I);
            TField* Field =
                AddDefaultField(Def->Name(), Def->DataType(), Def->Size(), Def->Required());
            // AddDefaultField takes no precision, so the two BCD classes get theirs afterwards.
            if (auto* Bcd = dynamic_cast<TBCDField*>(Field))
                Bcd->SetPrecision(Def->Precision());
            else if (auto* FmtBcd = dynamic_cast<TFMTBCDField*>(Field))
                FmtBcd->SetPrecision(Def->Precision());
        }
    }
    BindFields(true);
    FOrderValid = false;
}

void TNDataSet::InternalClose() {
    FOrderValid = false;
}

// ---- Records ----

void TNDataSet::ResolveSortColumns(const std::string& FieldNames) {
    // Each entry pairs a store column with its TSortKind, held as an int because that enum is
    // local to this file.
    FSortColumns.clear();
    for (const std::string& Name : SplitNames(FieldNames)) {
        const int Column = FDataStore->GetFieldIndex(Name);
        if (Column < 0)
            DatabaseError("Field '" + Name + "' not found");
        FSortColumns.emplace_back(Column, static_cast<int>(SortKindOf(
                                              FDataStore->FieldDefs().Items(Column)->DataType())));
    }
}

bool TNDataSet::SortsOn(int Column) const {
    // Without a valid order the sort columns may be out of date, so the answer is the cautious
    // one: the row may have to move.
    if (!FOrderValid)
        return true;
    return std::any_of(FSortColumns.begin(), FSortColumns.end(),
                       [Column](const std::pair<int, int>& Sort) { return Sort.first == Column; });
}

void TNDataSet::SortRows(std::vector<int32_t>& Rows) const {
    // Each value is read once; the comparisons only look them up.
    const size_t Count = static_cast<size_t>(FDataStore->GetRecordCount());
    // Indexed by sort column, then by store row. The comparator can use A and B directly because
    // they are row numbers, not positions in Rows.
    std::vector<std::vector<TSortValue>> Values(FSortColumns.size());
    for (size_t C = 0; C < FSortColumns.size(); ++C) {
        Values[C].resize(Count);
        for (size_t Row = 0; Row < Count; ++Row)
            Values[C][Row] =
                SortValueOf(FDataStore->GetData(static_cast<int>(Row), FSortColumns[C].first),
                            static_cast<TSortKind>(FSortColumns[C].second));
    }
    // Rows start in ascending order, so a stable sort leaves equal keys by row number.
    // InternalCompare breaks ties the same way; if the two differed, a row placed singly could
    // land elsewhere than after a full sort.
    std::stable_sort(Rows.begin(), Rows.end(), [&](int32_t A, int32_t B) {
        for (size_t C = 0; C < FSortColumns.size(); ++C) {
            const int Order = CompareSortValues(Values[C][static_cast<size_t>(A)],
                                                Values[C][static_cast<size_t>(B)],
                                                static_cast<TSortKind>(FSortColumns[C].second));
            if (Order != 0)
                return Order < 0;
        }
        return false;
    });
}

// Compares two rows by the columns of the last ResolveSortColumns, reading the values from the
// store at each call. It returns 0 only for a row compared with itself.
int TNDataSet::InternalCompare(int32_t A, int32_t B) const {
    for (const auto& [Column, Kind] : FSortColumns) {
        const int Order = CompareSortValues(
            SortValueOf(FDataStore->GetData(A, Column), static_cast<TSortKind>(Kind)),
            SortValueOf(FDataStore->GetData(B, Column), static_cast<TSortKind>(Kind)),
            static_cast<TSortKind>(Kind));
        if (Order != 0)
            return Order;
    }
    return A < B ? -1 : (A > B ? 1 : 0);
}

void TNDataSet::InternalGetRecords(std::vector<int32_t>& Handles) {
    Handles.clear();
    // A missing or inactive store gives an empty list, not an error.
    if (FDataStore == nullptr || !FDataStore->Active())
        return;
    // The data set's own sort fields win; the store's apply only when there are none.
    const std::string& Fields = FIndexFields.empty() ? FDataStore->IndexFields() : FIndexFields;
    // The field list is compared too, because the store's IndexFields may be in use and can differ
    // from those the order was built with.
    if (!FOrderValid || FOrderGeneration != FDataStore->Generation() || FOrderFields != Fields) {
        ResolveSortColumns(Fields);
        FOrder.resize(static_cast<size_t>(FDataStore->GetRecordCount()));
        // Starts as 0, 1, 2 and so on, which remains the result when there are no sort fields. The
        // row filter plays no part here, so changing it does not invalidate the order.
        std::iota(FOrder.begin(), FOrder.end(), 0);
        if (!FSortColumns.empty())
            SortRows(FOrder);
        FOrderGeneration = FDataStore->Generation();
        FOrderFields = Fields;
        FOrderValid = true;
    }
    // Copied, so changes the caller makes to Handles do not reach the kept order.
    Handles = FOrder;
}

void TNDataSet::SetRowFilter(TNRowFilter Value) {
    FRowFilter = std::move(Value);
    if (Active())
        SoftRefresh();
}

bool TNDataSet::InternalAcceptRecord(int32_t Handle) const {
    // Without a filter every row is accepted. The filter gets the store and a row number, not a
    // position in the view.
    return !FRowFilter || FDataStore == nullptr || FRowFilter(*FDataStore, Handle);
}

int64_t TNDataSet::InternalRecordId(int32_t Handle) const {
    return FDataStore->GetRowID(Handle);
}

TFieldData TNDataSet::InternalFieldData(int32_t Handle, int FieldNo) const {
    return FDataStore->GetData(Handle, FieldNo);
}

bool TNDataSet::InternalFieldIsNull(int32_t Handle, int FieldNo) const {
    return FDataStore->IsNull(Handle, FieldNo);
}

bool TNDataSet::InternalFieldCurrency(int32_t Handle, int FieldNo, Currency& Value) const {
    return FDataStore->GetCurrency(Handle, FieldNo, Value);
}

int TNDataSet::InternalColumnCount() const {
    return FDataStore != nullptr ? FDataStore->FieldDefs().Count() : 0;
}

int64_t TNDataSet::InternalPost(int64_t Id, const std::vector<TFieldData>& Buffer) {
    CheckDataStore();
    // A negative Id marks a new record: AddRowData gives its row number, which is turned into the
    // row ID the caller gets back.
    if (Id < 0)
        return FDataStore->GetRowID(FDataStore->AddRowData(Buffer));
    // The row is looked up by ID at the moment of writing, since row numbers are only positions in
    // the store. A row that has gone gives a negative number and the error.
    const int Row = FDataStore->GetByRowID(Id);
    if (Row < 0)
        DatabaseError("Record not found or changed by another user");
    FDataStore->SetRowData(Row, Buffer);
    return Id;
}

void TNDataSet::InternalDelete(int64_t Id) {
    CheckDataStore();
    const int Row = FDataStore->GetByRowID(Id);
    if (Row < 0)
        DatabaseError("Record not found or changed by another user");
    FDataStore->DeleteRow(Row);
}

void TNDataSet::InternalRefresh() {
    if (FDataStore != nullptr)
        FDataStore->Refresh();
}

// ---- The store's news ----

void TNDataSet::DataStoreChanged(TNDataStore* Store, TNChange Change, int Row, int Column) {
    if (!Active())
        return;
    // With the store inactive, Row and Column are not used: whatever the change, the records are
    // read again, and InternalGetRecords returns none.
    if (!Store->Active()) {
        SourceChanged();
        return;
    }
    switch (Change) {
    case TNChange::ncRows:
        SourceChanged();
        break;
    // When the order is valid and reads only NAME, a change in another column passes true. A
    // change in NAME, or a negative Column, passes false.
    case TNChange::ncRowValues:
        // A value the order does not read leaves the row between its neighbours.
        SourceRecordChanged(Row, Column >= 0 && !SortsOn(Column));
        break;
    case TNChange::ncRowAppended:
        SourceRecordAppended(Row);
        break;
    case TNChange::ncRowDeleted:
        SourceRecordDeleted(Row);
        break;
    }
}

void TNDataSet::DataStoreUpdated(TNDataStore*) {
    if (Active())
        SourceUpdated();
}

void TNDataSet::DataStoreStructureChanged(TNDataStore*) {
    // Done for a closed data set as well, because the sort columns are kept as column numbers.
    FOrderValid = false;
    if (!Active())
        return;
    // Columns moved: fields bind again by name (a field whose column went
    // reads null), and an edit in progress cannot be kept.
    BindFields(false);
    SourceChanged();
    if (Editing())
        Cancel();
}

void TNDataSet::DataStoreDestroying(TNDataStore* Store) {
    // Closing comes first, while the store can still be reached. The pointer is then cleared so
    // that the destructor does not call a store that no longer exists.
    CloseQuietly();
    if (FDataStore == Store) {
        FDataStore->RemoveListener(this);
        FDataStore = nullptr;
    }
}

// ---- Current record ----

int TNDataSet::GetCurrentRecordIndex() const {
    // A row number of the store, not a position in the sorted and filtered view; negative without
    // a current record, as GetCurrentRowID expects.
    return CurrentRecordHandle();
}

int64_t TNDataSet::GetCurrentRowID() const {
    const int32_t Handle = CurrentRecordHandle();
    return Handle < 0 ? -1 : FDataStore->GetRowID(Handle);
}

bool TNDataSet::LocateByRowID(int64_t RowID) {
    CheckBrowseMode();
    // Tested before moving, so an ID that is not valid here returns false and leaves the current
    // record in place.
    if (!BookmarkValid(TBookmark(RowID)))
        return false;
    GotoBookmark(TBookmark(RowID));
    return true;
}

void TNDataSet::SoftRefresh() {
    if (!Active())
        return;
    // Reads the records again from what the store already holds, without calling its Refresh as
    // InternalRefresh does. The kept order is reused if it is still valid, and the filter is
    // applied anew.
    SourceChanged();
    SourceUpdated();
}

TBcd TNDataSet::GetSumAmountBCD(const std::string& FieldName) {
    return GetSumAmountsBCD({FieldByName(FieldName)}).front();
}

std::vector<TBcd> TNDataSet::GetSumAmountsBCD(const std::vector<TField*>& Fields) {
    std::vector<TBcd> Sums(Fields.size());
    // One pass over the records serves all the fields. Nulls are skipped, so a field with no
    // values sums to zero. Adding as BCD keeps decimal fractions exact where doubles would not:
    // 0.1 and 0.2 give 0.3.
    ForEachRecord([&] {
        for (size_t I = 0; I < Fields.size(); ++I)
            if (!Fields[I]->IsNull())
                Sums[I] = BcdAdd(Sums[I], Fields[I]->AsBCD());
    });
    return Sums;
}
