#pragma once
// The host's budget package: budget-classification profiles (the sets of
// classification fields that a kind of record carries) and the
// classifications' coordinates.

#include "platform/db/DB.h"
#include "platform/db/DBGridEh.h"
#include "platform/db/NDataStore.h"
#include "platform/rtl/Variant.h"

#include <map>
#include <string>
#include <vector>

// One field of a profile.
struct TProfileField {
    std::string FieldName;
    TFieldType DataType = ftString;
    int Size = 0;
    std::string Caption;
};

// A classification's coordinate: its attributes by name ("REFERENCE" the
// classification, "CAPTION", and per kind of record the field that holds
// its code: "INCOME_FIELDNAME_KBK", "EXPENSE_FIELDNAME_KBK",
// "SOURCE_FIELDNAME_KBK").
using TProfileCoord = std::map<std::string, std::string>;

// One process instance (BudgetDM()). Holds the profiles by name (names
// ignore case; "#" before a name is dropped) and the coordinates, built in
// and replaceable by the host or a test.
class TBudgetDM {
public:
    TBudgetDM();
    TBudgetDM(const TBudgetDM&) = delete;
    TBudgetDM& operator=(const TBudgetDM&) = delete;

    // The fields of a profile; empty for an unknown one.
    const std::vector<TProfileField>& ProfileFields(const std::string& Profile) const;
    void SetProfile(const std::string& Profile, std::vector<TProfileField> Fields);

    const std::vector<TProfileCoord>& Coords() const { return FCoords; }
    void SetCoords(std::vector<TProfileCoord> Coords) { FCoords = std::move(Coords); }
    // Attribute ResultName of the first coordinate whose attribute ParamName
    // equals Value (ignoring case); Null when none does or it lacks the attribute.
    Variant GetProfileCoordAnyField(const std::string& ParamName, const std::string& Value,
                                    const std::string& ResultName) const;

    // The built-in profiles and coordinates again.
    void Reset();

private:
    std::map<std::string, std::vector<TProfileField>> FProfiles;
    std::vector<TProfileCoord> FCoords;
};

TBudgetDM& BudgetDM();

namespace Budget_dm {

// The profile's fields as one text, ";" between names.
std::string GetProfileFields(const std::string& Profile);
// Adds the profile's fields the store does not define yet.
void ApplyProfileToDataStoreFields(TNDataStore* Store, const std::string& Profile);
// Adds to the store's request parameters an empty "FIELD=" entry per profile
// field it lacks, in profile order (the filters of a list by code) ...
void ApplyProfileToDataStoreParams(TNDataStore* Store, const std::string& Profile);
// ... and "FIELD_LIST=" entries (filters by several codes at once).
void ApplyProfileToDataStoreParamsAsList(TNDataStore* Store, const std::string& Profile);
// The classification a profile field's picker opens: the field name without
// its "_CODE" or "_ID" ending, RECIPIENT_ID an organisation ("ORG").
std::string GetFieldReference(const std::string& FieldName);
// Adds to a closed data set the profile's fields it lacks (see
// Dbutils::AddField), labelled with the profile's captions.
void ApplyProfileToDataSet(TDataSet* DataSet, const std::string& Profile);
// Adds a column for each profile field that the grid's data set has and no
// column shows yet.
void ApplyProfileToGrid(TDBGridEh* Grid, const std::string& Profile);

} // namespace Budget_dm
