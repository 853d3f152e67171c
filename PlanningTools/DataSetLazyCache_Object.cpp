/*
 * Copies a record's field values into an entry keyed by its main-index fields and writes them back
 * later, so the owner need not calculate them again. Saving and restoring both build the key from
 * the current record, so equal index values lead to the same entry. The looked-up key fields and
 * the list of cached fields are kept between calls and rebuilt when the data set's field
 * generation changes.
 */
#include "PlanningTools/DataSetLazyCache_Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

TDataSetLazyCache::TDataSetLazyCache(TNDBGrid* AGrid) {
    SetDefaults();
    // With no grid, or a data set of another class, FDataSet stays null: saving then does nothing
    // and restoring returns false.
    if (AGrid == nullptr)
        return;
    FMainIndex.SetDelimitedText(AGrid->GetMainIndex());
    FDataSet = dynamic_cast<TNDataSet*>(AGrid->DataSet());
}

TDataSetLazyCache::TDataSetLazyCache(TNDataSet* ADataSet, const std::string& AMainIndex) {
    // Has to run first, because it sets the ';' delimiter by which the index text is split.
    SetDefaults();
    FMainIndex.SetDelimitedText(AMainIndex);
    FDataSet = ADataSet;
}

TDataSetLazyCache::TDataSetLazyCache(TNDataSet* ADataSet) {
    SetDefaults();
    FDataSet = ADataSet;
    if (FDataSet != nullptr)
        FMainIndex.SetDelimitedText(FDataSet->IndexFields());
}

TDataSetLazyCache::~TDataSetLazyCache() = default;

void TDataSetLazyCache::SetDefaults() {
    FMainIndex.Clear();
    FMainIndex.SetDelimiter(';');
    FDataSet = nullptr;
    FCalcFieldsDisabled = false;
    FFieldKinds = TFieldKinds{fkCalculated};
    FRestoreWhenCalcDisabled = true;
    FInited = true;
}

void TDataSetLazyCache::CheckInited() const {
    ZC_ASSERT(FInited, "TDataSetLazyCache must be initialized");
}

void TDataSetLazyCache::DisableCalcFields() {
    CheckInited();
    FCalcFieldsDisabled = true;
}

void TDataSetLazyCache::EnableCalcFields() {
    CheckInited();
    FCalcFieldsDisabled = false;
}

// Each folded value behind its length, so that no two records' values run
// together into one key.
std::string TDataSetLazyCache::RecordKey() const {
    // Values "12" and "3" give "2:121:3", while "1" and "23" give "1:12:23"; without the lengths
    // both would be "123".
    std::string Key;
    for (const TField* Field : KeyFields()) {
        const std::string Value = FoldCase(Field->AsString());
        Key += std::to_string(Value.size());
        Key += ':';
        Key += Value;
    }
    return Key;
}

const std::vector<TField*>& TDataSetLazyCache::KeyFields() const {
    const uint64_t Generation = FDataSet->Fields().Generation();
    if (FKeyFieldsGeneration != Generation) {
        FKeyFields.clear();
        for (int I = 0; I < FMainIndex.Count(); ++I)
            FKeyFields.push_back(FDataSet->FieldByName(FMainIndex[I]));
        // Set only after all lookups succeed, so a missing field that raises leaves the list due
        // for rebuilding.
        FKeyFieldsGeneration = Generation;
    }
    return FKeyFields;
}

const std::shared_ptr<const TDataSetLazyCache::TCachedFields>&
TDataSetLazyCache::CachedFields() const {
    const uint64_t Generation = FDataSet->Fields().Generation();
    if (FCachedFields == nullptr || FCachedFieldsGeneration != Generation ||
        FCachedFieldsKinds != FFieldKinds) {
        auto Fields = std::make_shared<TCachedFields>();
        int I = 0;
        for (TField* Field : FDataSet->Fields()) {
            if (FFieldKinds.Contains(Field->FieldKind()))
                Fields->push_back({Field, I, Field->FieldName()});
            // Counts fields of all kinds, since the position must index the data set's whole field
            // list in IsSameField.
            ++I;
        }
        // Records saved before keep the list they were saved with.
        FCachedFields = std::move(Fields);
        FCachedFieldsGeneration = Generation;
        FCachedFieldsKinds = FFieldKinds;
    }
    return FCachedFields;
}

void TDataSetLazyCache::SaveDataSetValues() {
    CheckInited();
    if (FDataSet == nullptr)
        return;
    // Built before the cache is touched, so an error over a key field creates no entry.
    const std::string Key = RecordKey();
    const std::shared_ptr<const TCachedFields>& Fields = CachedFields();
    TCachedRecord& Entry = FCache[Key];
    Entry.Fields = Fields;
    Entry.Values.resize(Fields->size());
    for (size_t I = 0; I < Fields->size(); ++I) {
        const TField* Field = (*Fields)[I].Field;
        Entry.Values[I].Text = Field->AsString();
        Entry.Values[I].Stored = Field->Data();
    }
}

bool TDataSetLazyCache::IsSameField(const TCachedField& Cached) const {
    // The order of tests matters: Cached.Field may point to a freed field, so it is dereferenced
    // only after it proved equal to a field the data set holds now.
    const TFields& Fields = FDataSet->Fields();
    // The same address at the same place may be another field made since
    // (or the field renamed): only the name tells.
    return Cached.FieldIndex < Fields.Count() && Fields[Cached.FieldIndex] == Cached.Field &&
           (Cached.Field->FieldName() == Cached.FieldName ||
            SameText(Cached.Field->FieldName(), Cached.FieldName));
}

bool TDataSetLazyCache::RestoreDataSetValues() {
    CheckInited();
    if (FRestoreWhenCalcDisabled && !FCalcFieldsDisabled)
        return false;
    if (FDataSet == nullptr)
        return false;
    const auto Found = FCache.find(RecordKey());
    if (Found == FCache.end())
        return false;
    const TCachedRecord& Entry = Found->second;
    // A value whose field is gone under that name is dropped, and the record still counts as
    // restored.
    for (size_t I = 0; I < Entry.Values.size(); ++I) {
        const TCachedField& Cached = (*Entry.Fields)[I];
        if (IsSameField(Cached))
            Cached.Field->SetData(Entry.Values[I].Stored);
        else if (TField* Field = FDataSet->Fields().FindField(Cached.FieldName))
            Field->SetAsString(Entry.Values[I].Text);
    }
    return true;
}
