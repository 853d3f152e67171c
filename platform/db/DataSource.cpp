/*
 * Carries a data set's state and events to the links attached to a data source. State is pulled:
 * the source reads the data set's state into FState, then its links ask the source for it and
 * derive their active and editing flags. Other events are pushed through DataEvent, which drops
 * them while the source is inactive, passes them to the links and then calls the source's own
 * handlers. Links and source detach from each other when destroyed, so either may go first.
 */
#include "platform/db/DB.h"

#include "platform/db/DbDetail.h"
#include "platform/rtl/ScopeGuards.h"

#include <algorithm>

// ---- TDataLink ----

TDataLink::~TDataLink() {
    if (FDataSource != nullptr)
        FDataSource->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* Value) {
    if (Value == FDataSource)
        return;
    if (FDataSource != nullptr)
        FDataSource->RemoveDataLink(this);
    FDataSource = Value;
    if (Value != nullptr)
        Value->AddDataLink(this);
    // Needed for a null Value too: the state then reads as dsInactive, which turns the active and
    // editing flags off.
    UpdateState();
}

TDataSet* TDataLink::DataSet() const {
    return FDataSource != nullptr ? FDataSource->DataSet() : nullptr;
}

bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource != nullptr)
        FDataSource->Edit();
    // The flag as UpdateState last left it, not the outcome of the request: a read-only link
    // returns true when the data set is already in dsEdit.
    return FEditing;
}

void TDataLink::UpdateRecord() {
    // While this is set, DataEvent holds back RecordChanged, so changes caused by UpdateData do
    // not come back to the control that is writing them. The guard clears it even if UpdateData
    // throws.
    FUpdating = true;
    TScopeExit Reset([this] { FUpdating = false; });
    UpdateData();
}

void TDataLink::UpdateState() {
    const TDataSetState State = FDataSource != nullptr ? FDataSource->State() : dsInactive;
    const bool NowActive = State != dsInactive;
    // Both flags are stored before their hook runs, so a nested call finds no difference. Going
    // from dsInactive to dsEdit calls both hooks; going from dsEdit to dsInsert calls neither.
    if (NowActive != FActive) {
        FActive = NowActive;
        ActiveChanged();
    }
    const bool NowEditing = State == dsEdit || State == dsInsert;
    if (NowEditing != FEditing) {
        FEditing = NowEditing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent Event, TField* Field, int Info) {
    // Handled ahead of the FActive test, or an inactive link would not learn that its data set has
    // opened.
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive)
        return;
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating)
            RecordChanged(Event == deFieldChange ? Field : nullptr);
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(Info);
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(Field);
        break;
    case deUpdateState:
        break;
    }
}

// ---- TDataSource ----

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
    if (FDataSet != nullptr)
        FDataSet->RemoveDataSource(this);
    FDataSet = nullptr;
    FState = dsInactive;
    // Each link's pointer is cleared before its UpdateState, so it reads dsInactive, and its
    // destructor will not call back into this source.
    for (TDataLink* Link : std::vector<TDataLink*>(FDataLinks)) {
        Link->FDataSource = nullptr;
        Link->UpdateState();
    }
    FDataLinks.clear();
}

void TDataSource::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet)
        return;
    if (FDataSet != nullptr)
        FDataSet->RemoveDataSource(this);
    FDataSet = Value;
    if (Value != nullptr)
        Value->AddDataSource(this);
    UpdateState();
}

void TDataSource::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateState();
}

void TDataSource::Edit() {
    if (FAutoEdit && FState == dsBrowse && FDataSet != nullptr)
        FDataSet->Edit();
}

void TDataSource::UpdateState() {
    // A disabled source reports dsInactive even over an open data set.
    TDataSetState State = FEnabled && FDataSet != nullptr ? FDataSet->State() : dsInactive;
    // The data set's passing states (calculating, filtering) are not the controls' business.
    if (State == dsCalcFields || State == dsFilter)
        State = FState;
    if (State == FState)
        return;
    // Stored before the loop, because the links read the state back from this source.
    FState = State;
    for (TDataLink* Link : std::vector<TDataLink*>(FDataLinks))
        Link->UpdateState();
    if (OnStateChange)
        OnStateChange(this);
}

void TDataSource::NotifyLinks(TDataEvent Event, TField* Field, int Info) {
    // The loop runs over a copy, and each link is looked up again before its call. One removed by
    // an earlier link's handler is skipped, and one added meanwhile misses this event.
    for (TDataLink* Link : std::vector<TDataLink*>(FDataLinks))
        if (std::find(FDataLinks.begin(), FDataLinks.end(), Link) != FDataLinks.end())
            Link->DataEvent(Event, Field, Info);
}

void TDataSource::DataEvent(TDataEvent Event, TField* Field, int Info) {
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (FState == dsInactive)
        return;
    // The links come first: on deUpdateRecord they have run UpdateData by the time OnUpdateData is
    // called.
    NotifyLinks(Event, Field, Info);
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, Event == deFieldChange ? Field : nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::AddDataLink(TDataLink* Link) {
    // A second registration is ignored, so a link does not get the same event twice.
    if (std::find(FDataLinks.begin(), FDataLinks.end(), Link) == FDataLinks.end())
        FDataLinks.push_back(Link);
}

void TDataSource::RemoveDataLink(TDataLink* Link) {
    FDataLinks.erase(std::remove(FDataLinks.begin(), FDataLinks.end(), Link), FDataLinks.end());
}
