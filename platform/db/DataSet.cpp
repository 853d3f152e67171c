/*
 * Runs a record cursor over a descendant's storage: opening, moving, editing, searching, filtering
 * and telling data sources of changes. The records on show are storage handles in FView, which
 * InvalidateView marks stale and EnsureView reads again; FCur and FCurId hold the current position
 * and record id. A field read goes to the record under FReadHandle when one is set, else to the
 * edit buffer, else to the current record, so walks and lookups leave the cursor alone. Edits
 * gather in FEditBuffer until Post stores them or Cancel drops them. Code that uses FView must
 * call EnsureView first, and cursor moves settle a pending edit before that.
 */
#include "platform/db/DB.h"

#include "platform/db/DbDetail.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <utility>

namespace {

using DbDetail::SplitNames;

// The static object lives as long as the program, so the reference can be handed out wherever a
// field has no stored value.
const TFieldData& NullFieldData() {
    static const TFieldData Data;
    return Data;
}

const char* const SNotEditing = "Dataset not in edit or insert mode";
const char* const SDataSetClosed = "Cannot perform this operation on a closed dataset";
const char* const SDataSetOpen = "Cannot perform this operation on an open dataset";
const char* const SDataSetEmpty = "Cannot perform this operation on an empty dataset";
const char* const SRecordNotFound = "Record not found";

// Decides where case folding and prefix matching apply in FindRecord; fields of other types are
// compared by their whole key even when a partial match is asked for.
bool IsTextType(TFieldType DataType) {
    switch (DataType) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftMemo:
    case ftWideMemo:
    case ftBlob:
        return true;
    default:
        return false;
    }
}

} // namespace

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner), FFields(this) {}

TDataSet::~TDataSet() {
    // The descendant has closed already (it alone can end its cursor).
    FState = dsInactive;
    FEditActive = false;
    // Components this data set owns go first. Fields still listed after that have another owner
    // and will outlive the data set, so their back pointers are cleared.
    DestroyComponents();
    for (TField* F : std::vector<TField*>(FFields.FList))
        F->FDataSet = nullptr;
    FFields.FList.clear();
    // Walks a copy, so the loop stays valid if UpdateState leads a listener to change the list of
    // sources.
    for (TDataSource* Source : std::vector<TDataSource*>(FDataSources)) {
        Source->FDataSet = nullptr;
        Source->UpdateState();
    }
    FDataSources.clear();
}

void TDataSet::DatabaseError(const std::string& Message) const {
    throw EDatabaseError(Message);
}

void TDataSet::CheckActive() const {
    if (FState == dsInactive)
        DatabaseError(SDataSetClosed);
}

void TDataSet::CheckInactive() const {
    if (FState != dsInactive)
        DatabaseError(SDataSetOpen);
}

// ---- Opening ----

void TDataSet::SetActive(bool Value) {
    // Setting the present value again fires no events. Closing drops a pending edit without
    // posting it, unless a BeforeClose handler has already ended it.
    if (Value == Active())
        return;
    if (!Value) {
        DoEvent(BeforeClose);
        CloseQuietly();
        DoEvent(AfterClose);
        return;
    }
    DoEvent(BeforeOpen);
    // Must be read before InternalOpen, which may add fields. Only when there were none beforehand
    // are the fields cleared again at closing.
    FDefaultFields = FFields.Count() == 0;
    {
        // A failure anywhere up to the first calculation closes the cursor again and leaves the
        // data set inactive, with no default fields left behind.
        TScopeFailure Abandon([this] {
            FState = dsInactive;
            InternalClose();
            if (FDefaultFields)
                FFields.Clear();
            FDefaultFields = false;
            FView.clear();
        });
        InternalOpen();
        AssignCalcIndexes();
        FEditActive = false;
        FModified = false;
        // With no current position or id, RebuildView takes the data set for one that was empty
        // and lands on the first record: for three records, clamp(-1, 0, 2) gives 0.
        FCur = -1;
        FCurId = -1;
        // Browse state is set quietly so that the first read of the records
        // happens before the controls hear of the opening.
        FState = dsBrowse;
        InvalidateView();
        // Puts the cursor on the first record and calculates it.
        RebuildView();
        FBof = true;
        FEof = FView.empty();
    }
    DataEvent(deUpdateState);
    DoEvent(AfterOpen);
    if (!IsEmpty())
        DoAfterScroll();
}

// Closes without BeforeClose and AfterClose. The state changes, and the sources hear of it, before
// InternalClose ends the cursor, so listeners already find the data set inactive.
void TDataSet::CloseQuietly() {
    if (FState == dsInactive)
        return;
    ClearEditBuffer();
    SetState(dsInactive);
    InternalClose();
    if (FDefaultFields)
        FFields.Clear();
    FDefaultFields = false;
    FView.clear();
    FViewValid = false;
    FViewPos.clear();
    FViewPosValid = false;
    FKeyCache.clear();
    FCur = -1;
    FCurId = -1;
    FBof = FEof = true;
    FCalcBuffer.clear();
}

TField* TDataSet::AddDefaultField(const std::string& FieldName, TFieldType DataType, int Size,
                                  bool Required) {
    TField* Field = NewFieldOfType(this, DataType);
    Field->FFieldName = FieldName;
    // A size of 0 is still passed on for the two string types; fields of other types keep the size
    // they were made with unless a positive one is given.
    if (Size > 0 || DataType == ftString || DataType == ftWideString)
        Field->SetSize(Size);
    Field->FRequired = Required;
    Field->FDataSet = this;
    FFields.Add(Field);
    return Field;
}

void TDataSet::SetState(TDataSetState Value) {
    if (FState == Value)
        return;
    FState = Value;
    DataEvent(deUpdateState);
}

// ---- Fields ----

void TDataSet::FieldListChanged() {
    // Both caches depend on the field list: names lead to fields, and the key cache is filed under
    // field names. The calculated slots are numbered again because fields may have come, gone or
    // changed kind.
    FFields.NamesChanged();
    FKeyCache.clear();
    AssignCalcIndexes();
}

void TDataSet::AssignCalcIndexes() {
    // Fields that are not stored get consecutive slots in the calculated buffers, and stored ones
    // get -1. Data, calculated, data, lookup gives -1, 0, -1, 1 and a count of 2.
    FCalcFieldCount = 0;
    for (TField* F : FFields)
        F->FCalcIndex = F->FFieldKind == fkData ? -1 : FCalcFieldCount++;
    FCalcBuffer.assign(static_cast<size_t>(FCalcFieldCount), TFieldData{});
    FAsideCalcBuffer.clear();
}

// While another record is read through FReadHandle, its calculated values go to a buffer of their
// own, so the current record's values survive a walk, filter or lookup.
std::vector<TFieldData>& TDataSet::CalcBuffer() const {
    return FReadHandle != kNoHandle ? FAsideCalcBuffer : FCalcBuffer;
}

// Finds the stored record a field can be read from directly, without fetching its data first.
// kNoHandle sends the caller to another route: the field is not stored, an edit is pending, the
// data set is closed or there is no current record.
int32_t TDataSet::SourceHandleOf(const TField* Field) const {
    if (Field->FFieldKind != fkData || Field->FFieldNo < 0)
        return kNoHandle;
    if (FReadHandle != kNoHandle)
        return FReadHandle;
    if (FEditActive || FState == dsInactive)
        return kNoHandle;
    EnsureView();
    return CurrentHandle();
}

bool TDataSet::ReadFieldIsNull(const TField* Field) const {
    const int32_t Handle = SourceHandleOf(Field);
    return Handle != kNoHandle ? InternalFieldIsNull(Handle, Field->FFieldNo)
                               : ReadFieldData(Field).IsNullOrEmpty();
}

// False means no amount was delivered and Value must not be used; it does not by itself mean that
// the field is null.
bool TDataSet::ReadStoredCurrency(const TField* Field, Currency& Value) const {
    const int32_t Handle = SourceHandleOf(Field);
    return Handle != kNoHandle && InternalFieldCurrency(Handle, Field->FFieldNo, Value);
}

TFieldData TDataSet::ReadFieldData(const TField* Field) const {
    if (Field->FFieldKind != fkData) {
        // Calculated values marked stale are refreshed here, at the first read. The test for
        // dsBrowse matters: during a calculation the state is dsCalcFields, so a handler that
        // reads calculated fields does not start another one.
        if (FReadHandle == kNoHandle && !FEditActive && FState == dsBrowse) {
            EnsureView();
            if (FCalcDirty)
                const_cast<TDataSet*>(this)->RecalcCurrent();
        }
        const std::vector<TFieldData>& Buffer = CalcBuffer();
        const int I = Field->FCalcIndex;
        return I >= 0 && I < static_cast<int>(Buffer.size()) ? Buffer[static_cast<size_t>(I)]
                                                             : NullFieldData();
    }
    const int Column = Field->FFieldNo;
    if (Column < 0)
        return NullFieldData();
    // Comes before the edit buffer on purpose: a walk during an edit reads the stored values of
    // every record, including the one being edited.
    if (FReadHandle != kNoHandle)
        return InternalFieldData(FReadHandle, Column);
    if (FEditActive)
        return Column < static_cast<int>(FEditBuffer.size())
                   ? FEditBuffer[static_cast<size_t>(Column)]
                   : NullFieldData();
    if (FState == dsInactive)
        return NullFieldData();
    EnsureView();
    const int32_t Handle = CurrentHandle();
    return Handle == kNoHandle ? NullFieldData() : InternalFieldData(Handle, Column);
}

void TDataSet::WriteFieldData(TField* Field, TFieldData Value) {
    const bool IsCalc = Field->FFieldKind != fkData;
    // While calculating, only fields that are not stored may be written. They go straight to the
    // buffer, with no validation, change event or modified mark.
    if (FState == dsCalcFields) {
        if (!IsCalc)
            DatabaseError(SNotEditing);
        std::vector<TFieldData>& Buffer = CalcBuffer();
        if (Buffer.size() < static_cast<size_t>(FCalcFieldCount))
            Buffer.resize(static_cast<size_t>(FCalcFieldCount));
        Buffer[static_cast<size_t>(Field->FCalcIndex)] = std::move(Value);
        return;
    }
    // Writing needs a pending edit, and is refused inside a filter handler or while another record
    // is being read, when the field would not show the record under edit.
    if (!FEditActive || FState == dsFilter || FReadHandle != kNoHandle)
        DatabaseError(SNotEditing);
    if (!IsCalc && Field->FReadOnly)
        DatabaseError("Field '" + Field->DisplayName() + "' cannot be modified");
    if (!IsCalc && (Field->FFieldNo < 0 || Field->FFieldNo >= static_cast<int>(FEditBuffer.size())))
        DatabaseError("Field '" + Field->FieldName() + "' not found");

    // The slot is looked up at each use instead of being kept as a reference, because an
    // OnValidate handler may write other fields and so refill or resize the buffers.
    auto Slot = [&]() -> TFieldData& {
        if (IsCalc) {
            if (FCalcBuffer.size() < static_cast<size_t>(FCalcFieldCount))
                FCalcBuffer.resize(static_cast<size_t>(FCalcFieldCount));
            return FCalcBuffer[static_cast<size_t>(Field->FCalcIndex)];
        }
        return FEditBuffer[static_cast<size_t>(Field->FFieldNo)];
    };
    // The new value is in place before OnValidate runs, so the handler reads it through the field.
    // If the handler raises, the old value goes back and neither FModified nor OnChange is
    // touched.
    TFieldData Old = std::exchange(Slot(), std::move(Value));
    if (Field->OnValidate) {
        TScopeFailure Refused([&] { Slot() = std::move(Old); });
        Field->OnValidate(Field);
    }
    // Only stored fields count as a change worth posting, and calculated fields may depend on
    // them, so they are worked out before OnChange and the sources look.
    if (!IsCalc) {
        FModified = true;
        RecalcCurrent();
    }
    if (Field->OnChange)
        Field->OnChange(Field);
    DataEvent(deFieldChange, Field);
}

void TDataSet::CalculateFields() {
    std::vector<TFieldData>& Buffer = CalcBuffer();
    // Starts from blanks, so a field the handler leaves alone is null instead of keeping the value
    // of the record calculated before.
    Buffer.assign(static_cast<size_t>(FCalcFieldCount), TFieldData{});
    const TDataSetState Saved = FState;
    FState = dsCalcFields;
    TScopeExit Restore([&] { FState = Saved; });
    // Lookup fields come first, so OnCalcFields can already use their results.
    for (TField* F : std::vector<TField*>(FFields.FList))
        if (F->FFieldKind == fkLookup)
            CalculateLookupField(F);
    if (OnCalcFields)
        OnCalcFields(this);
}

void TDataSet::CalculateLookupField(TField* Field) {
    TDataSet* Source = Field->FLookupDataSet;
    // A lookup that is not fully set up, or whose data set is closed, leaves the field null, as
    // does a null in one of the keys below.
    if (Source == nullptr || !Source->Active() || Field->FKeyFields.empty() ||
        Field->FLookupKeyFields.empty() || Field->FLookupResultField.empty())
        return;
    std::vector<Variant> Keys;
    for (TField* Key : FieldList(Field->FKeyFields)) {
        if (Key->IsNull())
            return;
        Keys.push_back(Key->Value());
    }
    const Variant Result = Source->Lookup(Field->FLookupKeyFields, Keys, Field->FLookupResultField);
    if (!VarIsNull(Result) && !VarIsEmpty(Result))
        Field->SetValue(Result);
}

void TDataSet::RecalcCurrent() {
    // During a read of another record the calculated buffer is the aside one, so recalculating the
    // current record then would write to the wrong place.
    if (!HasCalcFields() || FReadHandle != kNoHandle)
        return;
    FCalcDirty = false;
    if (FEditActive || CurrentHandle() != kNoHandle)
        CalculateFields();
    else
        FCalcBuffer.assign(static_cast<size_t>(FCalcFieldCount), TFieldData{});
}

// Resolved lists are remembered under the exact text of Names. A new generation of the field list
// throws them all away, since they hold plain field pointers.
std::vector<TField*> TDataSet::FieldList(const std::string& Names) const {
    if (FFieldListsGeneration != FFields.Generation()) {
        FFieldLists.clear();
        FFieldListsGeneration = FFields.Generation();
    }
    if (const auto Found = FFieldLists.find(Names); Found != FFieldLists.end())
        return Found->second;
    std::vector<TField*> Result;
    for (const std::string& Name : SplitNames(Names))
        Result.push_back(FFields.FieldByName(Name));
    FFieldLists.emplace(Names, Result);
    return Result;
}

// ---- The view ----

void TDataSet::EnsureView() const {
    // The FRebuilding test stops a filter or calculation handler that reads fields during a
    // rebuild from starting a second one inside it.
    if (!FViewValid && !FRebuilding && FState != dsInactive)
        const_cast<TDataSet*>(this)->RebuildView();
}

void TDataSet::InvalidateView() {
    // FView, FCur and FCurId keep their old values on purpose: RebuildView uses them to find the
    // same record again, or its place.
    FViewValid = false;
    FViewPosValid = false;
    FKeyCache.clear();
}

// Asks OnFilterRecord about one record, read through FReadHandle with its calculated fields ready.
// The record is accepted unless the handler says otherwise. Callers test Filtering() first; state
// and read handle are restored even if the handler raises.
bool TDataSet::AcceptRecord(int32_t Handle) {
    const TDataSetState Saved = FState;
    const int32_t SavedRead = FReadHandle;
    TScopeExit Restore([&] {
        FState = Saved;
        FReadHandle = SavedRead;
    });
    FReadHandle = Handle;
    if (HasCalcFields())
        CalculateFields();
    FState = dsFilter;
    bool Accept = true;
    OnFilterRecord(this, Accept);
    return Accept;
}

void TDataSet::RebuildView() {
    FRebuilding = true;
    TScopeExit Restore([&] { FRebuilding = false; });

    std::vector<int32_t> All;
    InternalGetRecords(All);
    if (Filtering() || HasRecordFilter()) {
        std::vector<int32_t> Accepted;
        Accepted.reserve(All.size());
        // The descendant's own test comes first, so the handler is not called for records that are
        // out anyway.
        for (int32_t Handle : All)
            if (InternalAcceptRecord(Handle) && (!Filtering() || AcceptRecord(Handle)))
                Accepted.push_back(Handle);
        FView = std::move(Accepted);
    } else {
        FView = std::move(All);
    }
    FViewValid = true;
    FViewPosValid = false;
    FKeyCache.clear();

    // Must be taken before SetCurrent overwrites FCur. It tells a data set that had no current
    // record, whose cursor then counts as standing at the beginning.
    const bool WasEmpty = FCur < 0;
    int Position = -1;
    // The record is found again by its id, because its handle and position may both have changed.
    // If it is gone, its old position is clamped: FCur 4 in a view now holding three records
    // becomes 2.
    if (FCurId >= 0)
        for (size_t I = 0; I < FView.size(); ++I)
            if (InternalRecordId(FView[I]) == FCurId) {
                Position = static_cast<int>(I);
                break;
            }
    // A record that left the view gives its place to the one after it.
    if (Position < 0 && !FView.empty())
        Position = std::clamp(FCur, 0, static_cast<int>(FView.size()) - 1);
    // A record being inserted is not in storage, so the rebuilt view lacks it; its placeholder
    // goes back in as close to the old place as the new length allows.
    if (FEditActive && FEditId < 0) {
        FInsertPos = std::clamp(FInsertPos, 0, static_cast<int>(FView.size()));
        FView.insert(FView.begin() + FInsertPos, kNoHandle);
        Position = FInsertPos;
    }
    SetCurrent(Position);
    if (FView.empty())
        FBof = FEof = true;
    else if (WasEmpty) {
        FBof = true;
        FEof = false;
    }
    // Cleared ahead of the scope guard, so handlers run by the recalculation below find a finished
    // view. During an edit the calculated values follow the edit buffer and are left alone.
    FRebuilding = false;
    if (!FEditActive)
        RecalcCurrent();
}

// Also kNoHandle on the placeholder of a record being inserted, so that means "no stored record
// here", not necessarily "no records".
int32_t TDataSet::CurrentHandle() const {
    if (FCur < 0 || FCur >= static_cast<int>(FView.size()))
        return kNoHandle;
    return FView[static_cast<size_t>(FCur)];
}

int32_t TDataSet::CurrentRecordHandle() const {
    if (FState == dsInactive)
        return kNoHandle;
    EnsureView();
    return CurrentHandle();
}

// Visits the records in view order without moving the cursor or firing scroll events. Action must
// not delete records: SourceRecordDeleted renumbers the handles in FView but not those in the copy
// walked here.
void TDataSet::ForEachRecord(const std::function<void()>& Action) {
    CheckActive();
    EnsureView();
    const int32_t SavedRead = FReadHandle;
    TScopeExit Restore([&] { FReadHandle = SavedRead; });
    for (const int32_t Handle : std::vector<int32_t>(FView)) {
        if (Handle == kNoHandle)
            continue;
        FReadHandle = Handle;
        if (HasCalcFields())
            CalculateFields();
        Action();
    }
}

// Keeps FCur and FCurId in step, with id -1 on a placeholder or without a record. It neither
// recalculates nor notifies; callers do that once their flags are set.
void TDataSet::SetCurrent(int Position) {
    FCur = Position;
    const int32_t Handle = CurrentHandle();
    FCurId = Handle == kNoHandle ? -1 : InternalRecordId(Handle);
}

int TDataSet::ViewPositionOfId(int64_t Id) const {
    EnsureView();
    // The map from id to position is built at the first question and kept until positions shift.
    // Placeholders are left out, having no id.
    if (!FViewPosValid) {
        FViewPos.clear();
        FViewPos.reserve(FView.size());
        for (size_t I = 0; I < FView.size(); ++I)
            if (FView[I] != kNoHandle)
                FViewPos.emplace(InternalRecordId(FView[I]), static_cast<int>(I));
        FViewPosValid = true;
    }
    const auto It = FViewPos.find(Id);
    return It == FViewPos.end() ? -1 : It->second;
}

void TDataSet::SourceChanged() {
    InvalidateView();
}

// Mends the view after one record changed, if it stays in the view at the same place. A record
// that enters, leaves or must move makes the view stale instead. With OrderKept the caller vouches
// for the order and the comparisons are skipped.
void TDataSet::SourceRecordChanged(int32_t Handle, bool OrderKept) {
    if (!FViewValid || FRebuilding) {
        InvalidateView();
        return;
    }
    FKeyCache.clear();
    const int Position = ViewPositionOfId(InternalRecordId(Handle));
    const bool Accepted = InternalAcceptRecord(Handle) && (!Filtering() || AcceptRecord(Handle));
    if (Accepted != (Position >= 0)) {
        InvalidateView();
        return;
    }
    if (Position < 0)
        return;
    // Still between its neighbours (a placeholder next to it is no measure).
    const int Last = static_cast<int>(FView.size()) - 1;
    const bool AfterPrevious =
        Position == 0 ||
        (FView[static_cast<size_t>(Position - 1)] != kNoHandle &&
         (OrderKept || InternalCompare(FView[static_cast<size_t>(Position - 1)], Handle) < 0));
    const bool BeforeNext =
        Position == Last ||
        (FView[static_cast<size_t>(Position + 1)] != kNoHandle &&
         (OrderKept || InternalCompare(Handle, FView[static_cast<size_t>(Position + 1)]) < 0));
    if (!AfterPrevious || !BeforeNext) {
        InvalidateView();
        return;
    }
    if (Position == FCur)
        FCalcDirty = true;
    // Tells Post where the record stands, so it need not search for it.
    if (FPosting)
        FPostedPos = Position;
}

void TDataSet::SourceRecordAppended(int32_t Handle) {
    if (!FViewValid || FRebuilding) {
        InvalidateView();
        return;
    }
    if (FEditActive && FEditId < 0) {
        // This data set's own new record: the stored row replaces the placeholder.
        if (!FPosting) {
            InvalidateView();
            return;
        }
        // The remembered place is tried first; if the placeholder is not there, the whole view is
        // searched. Taking it out shifts the records after it, so the position map stays valid
        // only when it stood last.
        int At = FInsertPos;
        if (At >= static_cast<int>(FView.size()) || FView[static_cast<size_t>(At)] != kNoHandle)
            At = static_cast<int>(std::find(FView.begin(), FView.end(), kNoHandle) - FView.begin());
        if (At < static_cast<int>(FView.size())) {
            FView.erase(FView.begin() + At);
            if (At < static_cast<int>(FView.size()))
                FViewPosValid = false;
        }
    }
    FKeyCache.clear();
    // A new record the filter hides leaves FPostedPos at -1, and Post then goes to a neighbour.
    if (!InternalAcceptRecord(Handle) || (Filtering() && !AcceptRecord(Handle)))
        return;
    if (std::find(FView.begin(), FView.end(), kNoHandle) != FView.end()) {
        InvalidateView();
        return;
    }
    // Binary search relies on the view being in InternalCompare order, which is why a remaining
    // placeholder forces a rebuild above. The record goes after those that compare equal.
    const auto At =
        std::upper_bound(FView.begin(), FView.end(), Handle,
                         [this](int32_t A, int32_t B) { return InternalCompare(A, B) < 0; });
    const int Position = static_cast<int>(At - FView.begin());
    FView.insert(At, Handle);
    if (Position < static_cast<int>(FView.size()) - 1) {
        FViewPosValid = false;
        // Keeps the cursor on the same record: with FCur 2, a record inserted at 1 moves it to 3.
        if (Position <= FCur)
            ++FCur;
    } else if (FViewPosValid) {
        FViewPos.emplace(InternalRecordId(Handle), Position);
    }
    if (FPosting)
        FPostedPos = Position;
}

// Handles are consecutive numbers in storage, so deleting one lowers all higher ones by 1, even
// when the deleted record was not in the view. Deleting 5 from a view of 5, 2, 7 leaves 2, 6.
void TDataSet::SourceRecordDeleted(int32_t Handle) {
    if (!FViewValid || FRebuilding)
        return InvalidateView();
    FKeyCache.clear();
    FViewPosValid = false;
    int Removed = -1;
    for (size_t I = 0; I < FView.size(); ++I) {
        if (FView[I] == Handle)
            Removed = static_cast<int>(I);
        else if (FView[I] > Handle)
            --FView[I];
    }
    if (Removed < 0)
        return;
    FView.erase(FView.begin() + Removed);
    if (Removed < FInsertPos)
        --FInsertPos;
    if (Removed < FCur) {
        --FCur;
    } else if (Removed == FCur) {
        // The next record takes the place of the one that went.
        SetCurrent(FView.empty() ? -1 : std::min(FCur, static_cast<int>(FView.size()) - 1));
        FCalcDirty = true;
    }
    if (FView.empty())
        FBof = FEof = true;
}

void TDataSet::SourceUpdated() {
    // Post and Delete send their own change event once the cursor has settled; passing this one on
    // would show listeners a half-finished state.
    if (FPosting || !Active())
        return;
    if (FViewValid && !FEditActive && FCalcDirty)
        RecalcCurrent();
    DataEvent(deDataSetChange);
}

void TDataSet::SetCurrentOrNeighbour(int64_t Id) {
    int Position = Id >= 0 ? ViewPositionOfId(Id) : -1;
    if (Position < 0 && !FView.empty())
        Position = std::clamp(FCur, 0, static_cast<int>(FView.size()) - 1);
    SetCurrent(Position);
}

// ---- Cursor ----

void TDataSet::First() {
    // A pending edit is posted or cancelled before the move. EnsureView follows the BeforeScroll
    // event because a handler there may have made the view stale.
    CheckBrowseMode();
    DoBeforeScroll();
    EnsureView();
    SetCurrent(FView.empty() ? -1 : 0);
    FBof = true;
    FEof = FView.empty();
    RecalcCurrent();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoBeforeScroll();
    EnsureView();
    SetCurrent(static_cast<int>(FView.size()) - 1);
    FEof = true;
    FBof = FView.empty();
    RecalcCurrent();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

// Returns how far the cursor really went. From position 3 of five records, MoveBy(4) aims at 7,
// stops at 4, sets Eof and returns 1. Landing exactly on the last record does not set Eof; only
// trying to pass it does, so a loop until Eof still handles the last record.
int TDataSet::MoveBy(int Distance) {
    CheckBrowseMode();
    DoBeforeScroll();
    EnsureView();
    int Moved = 0;
    const int Count = static_cast<int>(FView.size());
    if (Distance > 0 && !FEof) {
        int Target = FCur + Distance;
        if (Target > Count - 1) {
            FEof = true;
            Target = Count - 1;
        }
        Moved = Target - FCur;
        if (Moved != 0)
            FBof = false;
        SetCurrent(Target);
    } else if (Distance < 0 && !FBof) {
        int Target = FCur + Distance;
        if (Target < 0) {
            FBof = true;
            Target = 0;
        }
        Moved = Target - FCur;
        if (Moved != 0)
            FEof = false;
        SetCurrent(Target);
    }
    // The sources hear only of a real move, while AfterScroll fires even when the cursor stayed.
    if (Moved != 0) {
        RecalcCurrent();
        DataEvent(deDataSetScroll, nullptr, Moved);
    }
    DoAfterScroll();
    return Moved;
}

bool TDataSet::Eof() const {
    if (FState == dsInactive)
        return true;
    // Needed although only a flag is returned: a rebuild may find the view empty and change it.
    EnsureView();
    return FEof;
}

bool TDataSet::Bof() const {
    if (FState == dsInactive)
        return true;
    EnsureView();
    return FBof;
}

bool TDataSet::IsEmpty() const {
    if (FState == dsInactive)
        return true;
    // A record being inserted counts, so a data set without stored records is not empty while one
    // is entered.
    if (FEditActive && FEditId < 0)
        return false;
    EnsureView();
    return FView.empty();
}

int TDataSet::RecNo() const {
    if (FState == dsInactive)
        return 0;
    EnsureView();
    return FCur + 1;
}

// Numbers count from 1 and are clamped to the view, so 0 goes to the first record. Asking for the
// current number fires no scroll events.
void TDataSet::SetRecNo(int Value) {
    CheckBrowseMode();
    EnsureView();
    if (FView.empty())
        return;
    Value = std::clamp(Value, 1, static_cast<int>(FView.size()));
    if (Value == RecNo())
        return;
    DoBeforeScroll();
    SetCurrent(Value - 1);
    FBof = FEof = false;
    RecalcCurrent();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

int TDataSet::RecordCount() const {
    if (FState == dsInactive)
        return 0;
    EnsureView();
    const int Count = static_cast<int>(FView.size());
    // The placeholder of an unposted record is in the view but is not counted.
    return FEditActive && FEditId < 0 ? Count - 1 : Count;
}

// ---- Editing ----

void TDataSet::Append() {
    BeginInsertAppend(true);
}
void TDataSet::Insert() {
    BeginInsertAppend(false);
}

void TDataSet::BeginInsertAppend(bool AtEnd) {
    CheckBrowseMode();
    DoEvent(BeforeInsert);
    DoBeforeScroll();
    EnsureView();
    // Insert goes before the current record; Append, or Insert without a current record, goes to
    // the end.
    const int At = AtEnd || FCur < 0 ? static_cast<int>(FView.size()) : FCur;
    FView.insert(FView.begin() + At, kNoHandle);
    // Records after the placeholder have shifted, and both caches store positions. A placeholder
    // at the very end moves nothing, so they stay valid.
    if (At < static_cast<int>(FView.size()) - 1) {
        FViewPosValid = false;
        FKeyCache.clear();
    }
    FInsertPos = At;
    SetCurrent(At);
    FEditBuffer.assign(static_cast<size_t>(InternalColumnCount()), TFieldData{});
    FEditId = -1;
    FEditActive = true;
    FBof = FEof = false;
    SetState(dsInsert);
    {
        // If calculation or OnNewRecord raises, the insertion is undone completely and the data
        // set is back in browse state.
        TScopeFailure Abandon([this] {
            ClearEditBuffer();
            DropInsertPlaceholder();
            SetState(dsBrowse);
            RecalcCurrent();
        });
        RecalcCurrent();
        DoEvent(OnNewRecord);
    }
    // Values set in OnNewRecord do not count as changes, so moving off a record nobody touched
    // cancels it instead of storing it.
    FModified = false;
    DataEvent(deDataSetChange);
    DoEvent(AfterInsert);
    DoAfterScroll();
}

void TDataSet::DropInsertPlaceholder() {
    const auto It = std::find(FView.begin(), FView.end(), kNoHandle);
    if (It != FView.end())
        FView.erase(It);
    FViewPosValid = false;
    FKeyCache.clear();
    // The cursor keeps its position, now held by the record the placeholder stood before. After
    // Append to five records, 5 is clamped to 4, the last one.
    SetCurrent(FView.empty() ? -1 : std::clamp(FCur, 0, static_cast<int>(FView.size()) - 1));
    if (FView.empty())
        FBof = FEof = true;
    else
        FBof = FEof = false;
}

void TDataSet::ClearEditBuffer() {
    FEditActive = false;
    // The texts stay, unread until the next edit fills them: an edit of
    // record after record then reuses their room.
    FEditId = -1;
    FModified = false;
}

void TDataSet::SettleInBrowse() {
    SetState(dsBrowse);
    EnsureView();
    if (!FView.empty())
        FBof = FEof = false;
    DataEvent(deDataSetChange);
}

void TDataSet::Edit() {
    // Does nothing during an edit, and starts a new record when there is none to edit.
    if (Editing())
        return;
    CheckActive();
    if (IsEmpty()) {
        Append();
        return;
    }
    DoEvent(BeforeEdit);
    EnsureView();
    const int32_t Handle = CurrentHandle();
    if (Handle == kNoHandle)
        DatabaseError(SDataSetEmpty);
    const int Columns = InternalColumnCount();
    FEditBuffer.resize(static_cast<size_t>(Columns));
    // All columns are copied, so the stored record stays untouched until Post and Cancel only has
    // to drop the buffer.
    for (int C = 0; C < Columns; ++C)
        FEditBuffer[static_cast<size_t>(C)] = InternalFieldData(Handle, C);
    // The record to post is remembered by id, which still finds it if the view is rebuilt during
    // the edit. Inserted records have -1 here.
    FEditId = FCurId;
    FEditActive = true;
    FModified = false;
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoEvent(AfterEdit);
}

// Stops at the first required stored field that is null, moving the focus there before raising.
void TDataSet::CheckRequiredFields() {
    for (TField* F : FFields)
        if (F->FFieldKind == fkData && F->FRequired && F->IsNull()) {
            F->FocusControl();
            DatabaseError("Поле \"" + F->DisplayLabel() + "\" должно быть заполнено");
        }
}

void TDataSet::Post() {
    UpdateRecord();
    DataEvent(deCheckBrowseMode);
    DoEvent(BeforePost);
    // A handler or listener may have ended the edit by now, and then nothing is left to post.
    if (!Editing())
        return;
    for (;;) {
        try {
            CheckRequiredFields();
            FPostedPos = -1;
            FPosting = true;
            // Declared inside the try block so that FPosting is already off when OnPostError runs.
            TScopeExit Restore([&] { FPosting = false; });
            FCurId = InternalPost(FEditId, FEditBuffer);
            break;
        } catch (EAbort&) {
            throw;
        } catch (Exception& E) {
            // Without a handler the error goes on to the caller. An action other than daFail and
            // daAbort runs the loop again, with the required fields checked anew.
            TDataAction Action = daFail;
            if (OnPostError)
                OnPostError(this, E, Action);
            if (Action == daFail)
                throw;
            if (Action == daAbort)
                Abort();
        }
    }
    // The view, mended or read again, holds the posted record (or its
    // neighbour when the filter hides it) and no placeholder.
    ClearEditBuffer();
    // A stale view is left to SettleInBrowse, which rebuilds it and finds the posted record
    // through FCurId.
    if (FViewValid) {
        if (FPostedPos >= 0)
            SetCurrent(FPostedPos);
        else
            SetCurrentOrNeighbour(FCurId);
        RecalcCurrent();
    }
    SettleInBrowse();
    DoEvent(AfterPost);
}

void TDataSet::Cancel() {
    if (!Editing())
        return;
    DataEvent(deCheckBrowseMode);
    DoEvent(BeforeCancel);
    // Comes before the edit is dropped, because only while it is pending does a rebuild put the
    // placeholder back for DropInsertPlaceholder to remove.
    EnsureView();
    const bool WasInsert = FEditId < 0;
    ClearEditBuffer();
    if (WasInsert)
        DropInsertPlaceholder();
    SetState(dsBrowse);
    // The calculated values followed the edit buffer, so they must be worked out again from the
    // stored record.
    RecalcCurrent();
    DataEvent(deDataSetChange);
    DoEvent(AfterCancel);
}

void TDataSet::Delete() {
    CheckActive();
    // A record never stored has nothing to delete; dropping the insertion is enough, and the
    // delete events do not fire.
    if (FEditActive && FEditId < 0) {
        Cancel();
        return;
    }
    EnsureView();
    if (FView.empty())
        DatabaseError(SDataSetEmpty);
    DataEvent(deCheckBrowseMode);
    DoEvent(BeforeDelete);
    DoBeforeScroll();
    EnsureView();
    // Read after the events above, whose handlers may have moved the cursor or ended the edit.
    const int64_t Id = FEditActive ? FEditId : FCurId;
    if (Id < 0)
        DatabaseError(SDataSetEmpty);
    {
        FPosting = true;
        TScopeExit Restore([&] { FPosting = false; });
        InternalDelete(Id);
    }
    ClearEditBuffer();
    if (FViewValid)
        RecalcCurrent();
    SettleInBrowse();
    DoEvent(AfterDelete);
    DoAfterScroll();
}

// Settles a pending edit before the cursor moves: controls first hand in their texts through
// UpdateRecord, then a changed record is posted and an unchanged one cancelled. Raises on a closed
// data set.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (!Editing())
        return;
    UpdateRecord();
    if (FModified)
        Post();
    else
        Cancel();
}

void TDataSet::UpdateRecord() {
    if (!Editing())
        DatabaseError(SNotEditing);
    DataEvent(deUpdateRecord);
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    DoEvent(BeforeRefresh);
    // The cursor returns to the same record by its id, if the storage still holds it and the
    // filter accepts it.
    InternalRefresh();
    InvalidateView();
    EnsureView();
    DataEvent(deDataSetChange);
    DoEvent(AfterRefresh);
}

// ---- Search ----

std::vector<Variant> TDataSet::SplitKeyValues(const std::vector<TField*>& Fields,
                                              const Variant& KeyValues) const {
    if (!VarIsArray(KeyValues)) {
        if (Fields.size() != 1)
            DatabaseError("Key values do not match the key fields");
        return {KeyValues};
    }
    const int Low = VarArrayLowBound(KeyValues, 1);
    const int High = VarArrayHighBound(KeyValues, 1);
    // For a single key field, only an array of exactly one element is unwrapped; an array of
    // another length is passed on whole as the value.
    if (Fields.size() == 1 && High - Low + 1 != 1)
        return {KeyValues};
    if (High - Low + 1 != static_cast<int>(Fields.size()))
        DatabaseError("Key values do not match the key fields");
    std::vector<Variant> Result;
    for (int I = Low; I <= High; ++I)
        Result.push_back(KeyValues.GetElement(I));
    return Result;
}

// Returns the view position of the first match or -1, without moving the cursor. Exact searches on
// stored fields use an index kept in FKeyCache; other searches read record after record.
int TDataSet::FindRecord(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                         TLocateOptions Options) {
    CheckActive();
    EnsureView();
    const std::vector<TField*> Fields = FieldList(KeyFields);
    if (Fields.empty() || Fields.size() != KeyValues.size())
        DatabaseError("Key values do not match the key fields");
    const bool CaseInsensitive = Options.Contains(loCaseInsensitive);
    const bool Partial = Options.Contains(loPartialKey);
    const bool AllData = std::all_of(Fields.begin(), Fields.end(),
                                     [](const TField* F) { return F->FFieldKind == fkData; });

    // The wanted key, field by field.
    std::vector<std::string> Wanted(Fields.size());
    for (size_t I = 0; I < Fields.size(); ++I) {
        const TField* F = Fields[I];
        if (Partial && IsTextType(F->DataType()))
            Wanted[I] = VarToStr(KeyValues[I]);
        else if (!F->KeyOfVariant(KeyValues[I], Wanted[I]))
            return -1;
        if (CaseInsensitive && IsTextType(F->DataType()))
            Wanted[I] = FoldCase(Wanted[I]);
    }

    auto KeyOf = [&](const TField* F, const TFieldData& Data) {
        std::string Key = F->KeyOfData(Data);
        if (CaseInsensitive && IsTextType(F->DataType()))
            Key = FoldCase(Key);
        return Key;
    };

    if (AllData && !Partial) {
        std::string Joined;
        for (const std::string& K : Wanted)
            Joined.append(K).push_back('\x1F');
        std::string CacheName = FoldCase(KeyFields);
        // Folded and exact keys need separate indexes, or one kind of search would look among the
        // other's keys.
        if (CaseInsensitive)
            CacheName += "|ci";
        auto It = FKeyCache.find(CacheName);
        if (It == FKeyCache.end()) {
            std::unordered_map<std::string, int> Map;
            Map.reserve(FView.size());
            for (size_t P = 0; P < FView.size(); ++P) {
                const int32_t Handle = FView[P];
                if (Handle == kNoHandle)
                    continue;
                std::string Key;
                for (const TField* F : Fields)
                    Key.append(F->FFieldNo < 0 ? TField::NullKey()
                                               : KeyOf(F, InternalFieldData(Handle, F->FFieldNo)))
                        .push_back('\x1F');
                // emplace keeps the entry already there, so of several records with the same key
                // the first in view order is found, as in the scan below.
                Map.emplace(std::move(Key), static_cast<int>(P));
            }
            It = FKeyCache.emplace(std::move(CacheName), std::move(Map)).first;
        }
        const auto Found = It->second.find(Joined);
        return Found == It->second.end() ? -1 : Found->second;
    }

    const int32_t SavedRead = FReadHandle;
    TScopeExit Restore([&] { FReadHandle = SavedRead; });
    for (size_t P = 0; P < FView.size(); ++P) {
        const int32_t Handle = FView[P];
        if (Handle == kNoHandle)
            continue;
        FReadHandle = Handle;
        // Calculating for each record is costly, so it is done only when a key field is not a
        // stored one.
        if (!AllData && HasCalcFields())
            CalculateFields();
        bool Match = true;
        for (size_t I = 0; I < Fields.size() && Match; ++I) {
            const TField* F = Fields[I];
            if (Partial && IsTextType(F->DataType())) {
                const std::string Text = F->AsString();
                Match = CaseInsensitive ? StartsText(Wanted[I], Text) : StartsStr(Wanted[I], Text);
            } else {
                Match = KeyOf(F, F->Data()) == Wanted[I];
            }
        }
        if (Match)
            return static_cast<int>(P);
    }
    return -1;
}

bool TDataSet::Locate(const std::string& KeyFields, const Variant& KeyValues,
                      TLocateOptions Options) {
    CheckActive();
    return Locate(KeyFields, SplitKeyValues(FieldList(KeyFields), KeyValues), Options);
}

bool TDataSet::Locate(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                      TLocateOptions Options) {
    CheckBrowseMode();
    DoBeforeScroll();
    const int Position = FindRecord(KeyFields, KeyValues, Options);
    // The cursor stays where it was, but a pending edit has been settled and BeforeScroll has
    // fired even when nothing is found.
    if (Position < 0)
        return false;
    SetCurrent(Position);
    FBof = FEof = false;
    RecalcCurrent();
    DataEvent(deDataSetChange);
    DoAfterScroll();
    return true;
}

Variant TDataSet::Lookup(const std::string& KeyFields, const Variant& KeyValues,
                         const std::string& ResultFields) {
    CheckActive();
    return Lookup(KeyFields, SplitKeyValues(FieldList(KeyFields), KeyValues), ResultFields);
}

// Reads another record's fields without moving the cursor, settling an edit or firing scroll
// events. Gives Null without a match, the plain value for one result field, and an array counted
// from 0 for several.
Variant TDataSet::Lookup(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                         const std::string& ResultFields) {
    const int Position = FindRecord(KeyFields, KeyValues, {});
    if (Position < 0)
        return Null();
    const std::vector<TField*> Results = FieldList(ResultFields);
    const int32_t SavedRead = FReadHandle;
    TScopeExit Restore([&] { FReadHandle = SavedRead; });
    FReadHandle = FView[static_cast<size_t>(Position)];
    if (HasCalcFields() && std::any_of(Results.begin(), Results.end(),
                                       [](const TField* F) { return F->FFieldKind != fkData; }))
        CalculateFields();
    if (Results.size() == 1)
        return Results[0]->Value();
    Variant Values = VarArrayCreate({0, static_cast<int>(Results.size()) - 1}, varVariant);
    for (size_t I = 0; I < Results.size(); ++I)
        Values.SetElement(static_cast<int>(I), Results[I]->Value());
    return Values;
}

// ---- Bookmarks ----

TBookmark TDataSet::GetBookmark() const {
    // A bookmark holds the record's id, not its position, so it outlives a new order of the view.
    // It is null on a record not yet stored.
    if (FState == dsInactive)
        return TBookmark();
    EnsureView();
    return FCurId < 0 ? TBookmark() : TBookmark(FCurId);
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
    CheckBrowseMode();
    const int Position = Bookmark.IsNull() ? -1 : ViewPositionOfId(Bookmark.Id());
    // The check comes before BeforeScroll, so a bookmark that is null or whose record is not in
    // the view raises with the cursor unmoved.
    if (Position < 0)
        DatabaseError(SRecordNotFound);
    DoBeforeScroll();
    SetCurrent(Position);
    FBof = FEof = false;
    RecalcCurrent();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const {
    if (FState == dsInactive || Bookmark.IsNull())
        return false;
    // A record hidden by the filter counts as invalid too, since only the view is searched.
    return ViewPositionOfId(Bookmark.Id()) >= 0;
}

// ---- Filter ----

void TDataSet::SetFiltered(bool Value) {
    if (Value == FFiltered)
        return;
    // The edit must be settled under the old filter; afterwards the cursor goes to the first
    // record instead of staying on the current one.
    if (Active())
        CheckBrowseMode();
    FFiltered = Value;
    if (Active()) {
        InvalidateView();
        First();
    }
}

// ---- Controls ----

void TDataSet::DisableControls() {
    // Calls nest. The outermost one notes the state, so EnableControls can tell whether it changed
    // meanwhile.
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
    ++FDisableCount;
}

void TDataSet::EnableControls() {
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    // Events missed in between are not replayed: a changed state is announced once, then one
    // general event follows, provided the data set was open both at the start and now.
    if (FDisableState != FState)
        DataEvent(deUpdateState);
    if (FDisableState != dsInactive && FState != dsInactive)
        DataEvent(FEnableEvent);
}

void TDataSet::DataEvent(TDataEvent Event, TField* Field, int Info) {
    if (FDisableCount > 0) {
        // Closing or a layout change while disabled raises the later event to deLayoutChange,
        // since the fields may be different ones by then. Other events are simply dropped.
        if ((Event == deUpdateState && FState == dsInactive) || Event == deLayoutChange)
            FEnableEvent = deLayoutChange;
        return;
    }
    // Walks a copy because a listener may attach or detach a source while it is being notified.
    for (TDataSource* Source : std::vector<TDataSource*>(FDataSources))
        Source->DataEvent(Event, Field, Info);
}

void TDataSet::AddDataSource(TDataSource* Source) {
    // A source is listed once however often it is added, so it does not hear an event twice.
    if (std::find(FDataSources.begin(), FDataSources.end(), Source) == FDataSources.end())
        FDataSources.push_back(Source);
}

void TDataSet::RemoveDataSource(TDataSource* Source) {
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), Source),
                       FDataSources.end());
}
