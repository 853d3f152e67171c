/*
 * Keeps named lists of classification fields and a table of classification coordinates in one
 * process-wide object, and applies a list to a data store, its request parameters, a data set or a
 * grid. The apply functions read the list from BudgetDM() when they are called, so a later
 * SetProfile or Reset does not alter what was set up before. An unknown profile gives an empty
 * list, and applying it changes nothing.
 */
#include "platform/sys/Budget_dm.h"

#include "platform/db/Dbutils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Lookup and SetProfile both pass names through here, so " #expense_line " finds "EXPENSE_LINE".
// Reset writes its keys directly, so the names there must already be trimmed and in upper case.
// Just one leading "#" is dropped.
std::string ProfileKey(const std::string& Profile) {
    std::string Key = Trim(Profile);
    if (!Key.empty() && Key.front() == '#')
        Key.erase(0, 1);
    return UpperCase(Key);
}

// The recipient goes last, so the two expense profiles share the same leading order. That order
// carries through to the joined names, the parameters and the grid columns.
std::vector<TProfileField> ExpenseFields(bool Recipient) {
    std::vector<TProfileField> F = {
        {"ESTIMATE_ID", ftLargeint, 0, "Смета"}, {"KFSR_CODE", ftString, 4, "КФСР"},
        {"KCSR_CODE", ftString, 10, "КЦСР"},     {"KVR_CODE", ftString, 3, "КВР"},
        {"KESR_CODE", ftString, 3, "КОСГУ"},
    };
    if (Recipient)
        F.push_back({"RECIPIENT_ID", ftLargeint, 0, "Получатель"});
    return F;
}

TProfileCoord Coord(const std::string& Reference, const std::string& Caption,
                    const std::string& Param, const std::string& FieldName) {
    return {{"REFERENCE", Reference}, {"CAPTION", Caption}, {Param, FieldName}};
}

} // namespace

TBudgetDM::TBudgetDM() {
    Reset();
}

// Profiles added through SetProfile disappear here too, not just changes to the built-in ones.
void TBudgetDM::Reset() {
    FProfiles.clear();
    FProfiles["EXPENSE_LINE"] = ExpenseFields(true);
    FProfiles["EXPENSE_LINE_WO_RECIPIENT"] = ExpenseFields(false);
    FProfiles["INCOME_LINE"] = {
        {"KDT_CODE", ftString, 20, "КДТ"},
        {"KD_CODE", ftString, 20, "КВД"},
        {"KADMD_CODE", ftString, 3, "Гл. администратор"},
        {"KESD_CODE", ftString, 3, "КОСГУ"},
        {"TERRITORY_ID", ftLargeint, 0, "Территория"},
    };
    FProfiles["EXPENSE_KBK"] = {
        {"KFSR_CODE", ftString, 4, "КФСР"},
        {"KCSR_CODE", ftString, 10, "КЦСР"},
        {"KVR_CODE", ftString, 3, "КВР"},
        {"KESR_CODE", ftString, 3, "КОСГУ"},
        {"KADMR_CODE", ftString, 3, "Гл. распорядитель"},
        {"KDF_CODE", ftString, 20, "КДФ"},
        {"KDE_CODE", ftString, 20, "КДЭ"},
        {"KDR_CODE", ftString, 20, "КДР"},
        {"FSR_ID", ftLargeint, 0, "ФСР"},
        {"PURPOSEFULGRANT_ID", ftLargeint, 0, "Целевое назначение"},
    };
    // Order matters, as a search stops at the first match. "КОСГУ" is the caption of both KESD and
    // KESR, so a search by CAPTION finds the income one, KESD.
    FCoords = {
        Coord("KD", "КВД", "INCOME_FIELDNAME_KBK", "KD_CODE"),
        Coord("KDT", "КДТ", "INCOME_FIELDNAME_KBK", "KDT_CODE"),
        Coord("KADMD", "Гл. администратор", "INCOME_FIELDNAME_KBK", "KADMD_CODE"),
        Coord("KESD", "КОСГУ", "INCOME_FIELDNAME_KBK", "KESD_CODE"),
        Coord("KFSR", "КФСР", "EXPENSE_FIELDNAME_KBK", "KFSR_CODE"),
        Coord("KCSR", "КЦСР", "EXPENSE_FIELDNAME_KBK", "KCSR_CODE"),
        Coord("KVR", "КВР", "EXPENSE_FIELDNAME_KBK", "KVR_CODE"),
        Coord("KESR", "КОСГУ", "EXPENSE_FIELDNAME_KBK", "KESR_CODE"),
        Coord("KADMR", "Гл. распорядитель", "EXPENSE_FIELDNAME_KBK", "KADMR_CODE"),
        Coord("KIF", "КИФ", "SOURCE_FIELDNAME_KBK", "KIF_CODE"),
    };
}

// The result refers to the stored list itself. Reset destroys that list and SetProfile for the
// same name replaces its contents, so do not keep the reference or iterate over it across either
// call.
const std::vector<TProfileField>& TBudgetDM::ProfileFields(const std::string& Profile) const {
    static const std::vector<TProfileField> None;
    auto It = FProfiles.find(ProfileKey(Profile));
    return It == FProfiles.end() ? None : It->second;
}

void TBudgetDM::SetProfile(const std::string& Profile, std::vector<TProfileField> Fields) {
    FProfiles[ProfileKey(Profile)] = std::move(Fields);
}

// For example, EXPENSE_FIELDNAME_KBK with "kfsr_code" passes over the income rows, which lack that
// attribute, stops at KFSR and returns its CAPTION, "КФСР".
Variant TBudgetDM::GetProfileCoordAnyField(const std::string& ParamName, const std::string& Value,
                                           const std::string& ResultName) const {
    for (const TProfileCoord& C : FCoords) {
        auto Param = C.find(ParamName);
        if (Param == C.end() || !SameText(Param->second, Value))
            continue;
        // The first match decides even when it lacks ResultName: REFERENCE "KD" asked for
        // EXPENSE_FIELDNAME_KBK gives Null without trying later rows.
        auto Result = C.find(ResultName);
        return Result == C.end() ? Null() : Variant(Result->second);
    }
    return Null();
}

TBudgetDM& BudgetDM() {
    static TBudgetDM Instance;
    return Instance;
}

namespace Budget_dm {

std::string GetProfileFields(const std::string& Profile) {
    std::string Result;
    for (const TProfileField& F : BudgetDM().ProfileFields(Profile)) {
        if (!Result.empty())
            Result += ';';
        Result += F.FieldName;
    }
    return Result;
}

void ApplyProfileToDataStoreFields(TNDataStore* Store, const std::string& Profile) {
    if (Store == nullptr)
        return;
    for (const TProfileField& F : BudgetDM().ProfileFields(Profile))
        Dbutils::AddFieldDef(Store, F.FieldName, F.DataType, F.Size);
}

namespace {

void AddParams(TNDataStore* Store, const std::string& Profile, const std::string& Suffix) {
    if (Store == nullptr)
        return;
    TStringList& Params = Store->Params();
    // The name is looked up with its suffix, so KFSR_CODE and KFSR_CODE_LIST can stand side by
    // side. An entry already there keeps its value, so filters set earlier survive a repeated
    // call.
    for (const TProfileField& F : BudgetDM().ProfileFields(Profile))
        if (Params.IndexOfName(F.FieldName + Suffix) < 0)
            Params.Add(F.FieldName + Suffix + "=");
}

// "KFSR_CODE" becomes "KFSR". At most one ending is removed, and a name that consists of the
// ending alone is kept, so the result is empty only for an empty name.
std::string WithoutEnding(const std::string& FieldName) {
    for (const std::string Ending : {"_CODE", "_ID"})
        if (FieldName.size() > Ending.size() &&
            SameText(FieldName.substr(FieldName.size() - Ending.size()), Ending))
            return FieldName.substr(0, FieldName.size() - Ending.size());
    return FieldName;
}

} // namespace

void ApplyProfileToDataStoreParams(TNDataStore* Store, const std::string& Profile) {
    AddParams(Store, Profile, std::string());
}

void ApplyProfileToDataStoreParamsAsList(TNDataStore* Store, const std::string& Profile) {
    AddParams(Store, Profile, "_LIST");
}

std::string GetFieldReference(const std::string& FieldName) {
    // Must come before the ending is stripped, which would otherwise give "RECIPIENT".
    if (SameText(FieldName, "RECIPIENT_ID"))
        return "ORG";
    return UpperCase(WithoutEnding(FieldName));
}

void ApplyProfileToDataSet(TDataSet* DataSet, const std::string& Profile) {
    if (DataSet == nullptr)
        return;
    for (const TProfileField& F : BudgetDM().ProfileFields(Profile))
        if (DataSet->FindField(F.FieldName) == nullptr)
            Dbutils::AddField(DataSet, F.FieldName, F.DataType, F.Size, F.Caption);
}

// Call it after the data set has its profile fields: a field missing there is skipped, and no
// column for it appears later unless this is called again.
void ApplyProfileToGrid(TDBGridEh* Grid, const std::string& Profile) {
    if (Grid == nullptr || Grid->DataSet() == nullptr)
        return;
    TUpdateBracket Update(Grid->Columns());
    for (const TProfileField& F : BudgetDM().ProfileFields(Profile))
        if (Grid->DataSet()->FindField(F.FieldName) != nullptr &&
            Grid->FindFieldColumn(F.FieldName) == nullptr)
            Dbutils::AddColumn(Grid, F.FieldName);
}

} // namespace Budget_dm
