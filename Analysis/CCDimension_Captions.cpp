/*
 * Turns a dimension's identifier and value into the text shown for it, and resolves dimension
 * names and identifiers against the reference book. RowCaption takes a rule from a fixed table by
 * identifier; the rule either formats the value as a classification code or looks it up by "ID" in
 * a data set that a host module hands out. InstallHostLookups passes the three routines to
 * CCDimension_Object, from where dimensions call them.
 */
#include "Analysis/CCDimension_Captions.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/sys/Analysis_dm.h"
#include "platform/sys/Budgetcodeutils.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Std_dm.h"
#include "platform/sys/Sys_dm.h"

#include <string_view>
#include <unordered_map>

namespace CCDimension_Captions {

namespace {

using TModule = TRefDataModule& (*)();

// Gives the module accessor the signature TModule asks for. The module is fetched at each call, so
// building the rule table touches no module and a rule holds no reference to one.
TRefDataModule& Planning() {
    return PlanningDM();
}
TRefDataModule& Expense() {
    return ExpenseDM();
}
TRefDataModule& Client() {
    return ClientDM();
}
TRefDataModule& Std() {
    return StdDM();
}
TRefDataModule& Sys() {
    return SysDM();
}

// BudgetLevel takes two lookups: the value finds a record, and the field read there is the key
// into ExpenseDM's level store.
enum class TSource { Code, Store, BudgetLevel };

// Code: Text is the classification kind. Store: Text is the field shown of
// the identifier's store in Module.
struct TRule {
    TSource Source;
    const char* Text;
    // Null for Code rules, so it may be called only in the Store and BudgetLevel branches.
    TModule Module = nullptr;
};

TRule Code(const char* Kind) {
    return {TSource::Code, Kind};
}
TRule Store(TModule Module, const char* Field = "CAPTION") {
    return {TSource::Store, Field, Module};
}

// Identifiers absent here show their value.
const std::unordered_map<std::string_view, TRule>& Rules() {
    // clang-format off
    static const std::unordered_map<std::string_view, TRule> Table = {
        {"1006", Code("KD")},       {"1017", Code("KDD")},   {"1026", Code("KDT")},
        {"1027", Code("KADM")},     {"1029", Code("KES")},   {"1030", Code("OKVED")},
        {"1039", Code("KFSR")},     {"1040", Code("KCSR")},  {"1041", Code("KVR")},
        {"1042", Code("KES")},      {"1043", Code("KADM")},  {"1044", Code("KDF")},
        {"1045", Code("KDE")},      {"1046", Code("KDR")},   {"1052", Code("KI")},
        {"1053", Code("KDI")},      {"1054", Code("KADM")},  {"1055", Code("KES")},

        {"1001", Store(Expense)},   {"1002", Store(Std)},    {"1003", Store(Client)},
        {"1004", Store(Planning)},  {"1005", Store(Client)}, {"1007", Store(Client)},
        {"1008", Store(Std)},       {"1009", Store(Expense)}, {"1010", Store(Sys)},
        {"1011", Store(Sys)},       {"1012", Store(Sys)},    {"1013", Store(Sys)},
        {"1018", Store(Planning)},  {"1019", Store(Planning)},
        {"1020", Store(Planning, "BUDGET_NAME")},
        {"1021", {TSource::BudgetLevel, "BUDGLEVEL_ID", Planning}},
        {"1024", Store(Client, "NAME")},
        {"1031", Store(Planning)},  {"1032", Store(Planning)}, {"1033", Store(Planning)},
        {"1034", Store(Planning)},  {"1035", Store(Planning)}, {"1036", Store(Planning)},
        {"1037", Store(Planning)},  {"1038", Store(Planning)}, {"1048", Store(Expense)},
        {"1049", Store(Planning, "PROPNAME")},
        {"1050", Store(Planning)},  {"1051", Store(Std)},
        {"1057", Store(Planning, "Name")},
        {"1058", Store(Planning)},  {"1059", Store(Planning)},
        {"1060", Store(Planning, "WARRANT_CODE")},
        {"1061", Store(Planning)},
    };
    // clang-format on
    return Table;
}

// Field of the record whose KeyField is Key. A blank key names no record
// (the store would match it to a record without a key).
std::string LookupText(TDataSet* DataSet, const std::string& KeyField, const std::string& Key,
                       const std::string& Field) {
    // Trimming serves this test alone; the lookup below compares the key with its blanks.
    if (Trim(Key).empty())
        return {};
    // Without a match Lookup answers Null, which VarToStr turns into empty text.
    return VarToStr(DataSet->Lookup(KeyField, Variant(Key), Field));
}

} // namespace

std::string RowCaption(const std::string& DimensionID, const std::string& Value) {
    const auto Found = Rules().find(DimensionID);
    if (Found == Rules().end())
        return Value;
    const TRule& Rule = Found->second;
    switch (Rule.Source) {
    case TSource::Code:
        return Budgetcodeutils::GetFormattedCode(Rule.Text, Trim(Value));
    case TSource::Store:
        // Rule.Text is used twice: to ask the module for the data set and as the field read from
        // it.
        return LookupText(Rule.Module().DimensionDataSet(DimensionID, Rule.Text), "ID", Value,
                          Rule.Text);
    case TSource::BudgetLevel: {
        // A value without a record gives an empty level, which the blank-key test of the second
        // LookupText turns into an empty caption.
        const std::string Level = LookupText(Rule.Module().DimensionDataSet(DimensionID, Rule.Text),
                                             "ID", Value, Rule.Text);
        return LookupText(ExpenseDM().cds_BudgLevel_, "ID", Level, "CAPTION");
    }
    }
    return Value;
}

std::string DimensionNameByID(const std::string& ID) {
    return LookupText(AnalysisDM().cdsCCDimension, "ID", ID, "NAME");
}

std::string DimensionIDByName(const std::string& Name) {
    return LookupText(AnalysisDM().cdsCCDimension, "NAME", Name, "ID");
}

// The order must follow the members of TDimensionLookups. The last two have the same signature, so
// swapping them would still compile.
CCDimension_Object::TDimensionLookups HostLookups() {
    return {&RowCaption, &DimensionNameByID, &DimensionIDByName};
}

// Captions that dimensions have already cached stay until their value changes.
void InstallHostLookups() {
    CCDimension_Object::SetDimensionLookups(HostLookups());
}

} // namespace CCDimension_Captions
