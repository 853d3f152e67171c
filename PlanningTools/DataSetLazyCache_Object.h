#pragma once
// TDataSetLazyCache: the values a data set's expensive calculated fields had
// the last time each record was calculated, handed back while the owner has
// switched calculation off (bulk walks that sum or rank the records).
//
// Owned by its creator (a form); serves one data set it does not own, which
// must outlive it. Owns its entries; an entry is replaced each time its
// record is saved again and lives until the cache goes, so nothing but a new
// save refreshes it. The owner's OnCalcFields handler reads:
//
//   if (!Cache.RestoreDataSetValues()) { ...compute...; Cache.SaveDataSetValues(); }

#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/rtl/Classes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TDataSetLazyCache : public TObject {
public:
    // Keyed by the grid's main index, over the data set of its data source.
    explicit TDataSetLazyCache(TNDBGrid* AGrid);
    // Keyed by the ";"-separated fields of AMainIndex.
    TDataSetLazyCache(TNDataSet* ADataSet, const std::string& AMainIndex);
    // Keyed by the data set's current index fields.
    explicit TDataSetLazyCache(TNDataSet* ADataSet);
    ~TDataSetLazyCache() override;
    TDataSetLazyCache(const TDataSetLazyCache&) = delete;
    TDataSetLazyCache& operator=(const TDataSetLazyCache&) = delete;
    std::string ClassName() const override { return "TDataSetLazyCache"; }

    // Which fields are cached: those whose kind is in the set (calculated only by default).
    TFieldKinds FieldKinds() const { return FFieldKinds; }
    void SetFieldKinds(TFieldKinds Value) { FFieldKinds = Value; }
    // True (the default): restore only while calculation is off; false: whenever cached.
    bool RestoreWhenCalcDisabled() const { return FRestoreWhenCalcDisabled; }
    void SetRestoreWhenCalcDisabled(bool Value) { FRestoreWhenCalcDisabled = Value; }
    bool IsCalcFieldsDisabled() const { return FCalcFieldsDisabled; }

    // No counter: the first EnableCalcFields ends any number of disables.
    void DisableCalcFields();
    void EnableCalcFields();

    // Stores the current record's values of the cached kinds under its key,
    // replacing what the key held. A key field the data set lacks raises the
    // data set's error and leaves the cache as it was.
    void SaveDataSetValues();
    // Writes the cached values back into the current record; true when the
    // record was served from the cache.
    bool RestoreDataSetValues();

private:
    // One field of the cached kinds. It is remembered with its position and
    // name so that a field freed or renamed since (the data set reopened with
    // new fields) is never taken for it: the value then goes, as text, to the
    // field of that name, if any.
    struct TCachedField {
        TField* Field;
        int FieldIndex;
        std::string FieldName;
    };
    // The cached fields as they were when a record was saved; shared by all
    // the records saved while the data set's fields stayed the same.
    using TCachedFields = std::vector<TCachedField>;
    // One value, by the position of its field. The same field takes back its
    // stored form as it was, without a round trip through text.
    struct TCachedValue {
        std::string Text;
        TFieldData Stored;
    };
    struct TCachedRecord {
        std::shared_ptr<const TCachedFields> Fields;
        std::vector<TCachedValue> Values;
    };

    void SetDefaults();
    void CheckInited() const;
    std::string RecordKey() const;
    // The main index's fields, found by name again only when the data set's fields change.
    const std::vector<TField*>& KeyFields() const;
    // The data set's fields of the cached kinds, listed again only when the
    // fields or the kinds change.
    const std::shared_ptr<const TCachedFields>& CachedFields() const;
    bool IsSameField(const TCachedField& Cached) const;

    bool FCalcFieldsDisabled = false;
    TFieldKinds FFieldKinds;
    bool FRestoreWhenCalcDisabled = true;
    bool FInited = false;
    TStringList FMainIndex;
    TNDataSet* FDataSet = nullptr;
    mutable std::vector<TField*> FKeyFields;
    mutable uint64_t FKeyFieldsGeneration = 0;
    mutable std::shared_ptr<const TCachedFields> FCachedFields;
    mutable uint64_t FCachedFieldsGeneration = 0;
    mutable TFieldKinds FCachedFieldsKinds;
    // Keys ignore letter case: the folded key text -> the values.
    std::unordered_map<std::string, TCachedRecord> FCache;
};
