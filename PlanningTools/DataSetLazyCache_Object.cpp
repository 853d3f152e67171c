#include "PlanningTools/DataSetLazyCache_Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

TDataSetLazyCache::TDataSetLazyCache(TNDBGrid* AGrid) {
    SetDefaults();
    if (AGrid == nullptr)
        return;
    FMainIndex.SetDelimitedText(AGrid->GetMainIndex());
    FDataSet = dynamic_cast<TNDataSet*>(AGrid->DataSet());
}

TDataSetLazyCache::TDataSetLazyCache(TNDataSet* ADataSet, const std::string& AMainIndex) {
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
        FKeyFieldsGeneration = Generation;
    }
    return FKeyFields;
}

void TDataSetLazyCache::SaveDataSetValues() {
    CheckInited();
    if (FDataSet == nullptr)
        return;
    const std::string Key = RecordKey();
    std::unique_ptr<TCachedValues>& Entry = FCache[Key];
    if (Entry == nullptr)
        Entry = std::make_unique<TCachedValues>();
    else
        Entry->clear();
    const TFields& Fields = FDataSet->Fields();
    for (int I = 0; I < Fields.Count(); ++I) {
        TField* Field = Fields[I];
        if (FFieldKinds.Contains(Field->FieldKind()))
            Entry->push_back({Field, I, Field->FieldName(), Field->AsString(), Field->Data()});
    }
}

bool TDataSetLazyCache::IsSameField(const TCachedValue& Value) const {
    const TFields& Fields = FDataSet->Fields();
    // The same address at the same place may be another field made since
    // (or the field renamed): only the name tells.
    return Value.FieldIndex < Fields.Count() && Fields[Value.FieldIndex] == Value.Field &&
           (Value.Field->FieldName() == Value.FieldName ||
            SameText(Value.Field->FieldName(), Value.FieldName));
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
    for (const TCachedValue& Value : *Found->second)
        if (IsSameField(Value))
            Value.Field->SetData(Value.Stored);
        else if (TField* Field = FDataSet->Fields().FindField(Value.FieldName))
            Field->SetAsString(Value.Text);
    return true;
}
