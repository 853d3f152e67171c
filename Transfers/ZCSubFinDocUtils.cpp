/*
 * Turns the ids kept on a financing line into captions, codes and related ids through chained
 * lookups in the host's data modules. An interacting budget leads to its BUDGET_ID, and that id
 * leads to the caption, organisation and territory. Every step goes through LookupByID, so a null
 * early in a chain passes on to a null or empty result.
 */
#include "Transfers/ZCSubFinDocUtils.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Std_dm.h"

namespace ZCSubFinDocUtils {

// Starts with one piece and opens another at each delimiter, so empty pieces are kept: "a,,b"
// gives "a", "" and "b", and a trailing delimiter gives a last empty piece.
std::vector<std::string> Split(const std::string& Text, char Delimiter) {
    std::vector<std::string> Pieces(1);
    for (char C : Text) {
        if (C == Delimiter)
            Pieces.emplace_back();
        else
            Pieces.back() += C;
    }
    return Pieces;
}

Variant LookupByID(TDataSet* DataSet, const Variant& ID, const std::string& Field) {
    // A closed data set and an empty id text also give null, so an id taken from an XML attribute
    // can be passed without a check.
    if (DataSet == nullptr || !DataSet->Active() || VarIsClear(ID) || VarIsNull(ID) ||
        VarToStr(ID).empty())
        return Null();
    return DataSet->Lookup("ID", ID, Field);
}

namespace {

std::string Text(const Variant& V) {
    return VarIsNull(V) || VarIsClear(V) ? std::string() : VarToStr(V);
}

} // namespace

Variant BudgetOfInteractingBudget(const Variant& ZCBudgetID) {
    return LookupByID(PlanningDM().cdsZCBudget, ZCBudgetID, "BUDGET_ID");
}

std::string InteractingBudgetCaption(const Variant& ZCBudgetID) {
    return Text(
        LookupByID(ExpenseDM().cds_Budget_, BudgetOfInteractingBudget(ZCBudgetID), "CAPTION"));
}

Variant OrgOfInteractingBudget(const Variant& ZCBudgetID) {
    return LookupByID(ExpenseDM().cds_Budget_, BudgetOfInteractingBudget(ZCBudgetID), "ORG_ID");
}

// The level sits on the interacting budget's own record, so this chain skips BUDGET_ID.
std::string BudgetLevelCaption(const Variant& ZCBudgetID) {
    const Variant Level = LookupByID(PlanningDM().cdsZCBudget, ZCBudgetID, "BUDGLEVEL_ID");
    return Text(LookupByID(ExpenseDM().cds_BudgLevel_, Level, "CAPTION"));
}

std::string TerritoryCode(const Variant& ZCBudgetID) {
    const Variant Territory =
        LookupByID(ExpenseDM().cds_Budget_, BudgetOfInteractingBudget(ZCBudgetID), "TERRITORY_ID");
    return Text(LookupByID(ClientDM().cds_Territory_, Territory, "CODE"));
}

std::string OrgCaption(const Variant& OrgID) {
    return Text(LookupByID(StdDM().cds_Org_, OrgID, "CAPTION"));
}

bool ReadsAsTrue(const Variant& Value, bool Default) {
    return StrToBoolDef(Trim(Text(Value)), Default);
}

// An unknown project has no value to read and so counts as not being a group.
bool IsProjectGroup(const Variant& ProjectID) {
    return ReadsAsTrue(LookupByID(PlanningDM().cdsZCInvestmentProject, ProjectID, "PROJECT_GROUP"));
}

} // namespace ZCSubFinDocUtils
