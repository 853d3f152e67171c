#pragma once
// ZCSubFinDocUtils: what the financing documents' lists, lines and line
// editor look up in the host's data modules (the budget behind an
// interacting budget, its recipient, level and territory; financing
// objects) and the fields they declare over those modules.

#include "platform/db/DB.h"
#include "platform/rtl/Variant.h"

#include <string>
#include <vector>

namespace ZCSubFinDocUtils {

// The line fields that identify a financing line, in the lines' index order.
inline constexpr const char* LineKeyFields =
    "ZC_BUDGET_ID;ORG_ID;ZC_INVESTMENT_PROJECT_ID;INVPROJ_CREDIT";

// The pieces of Text between the delimiters (one empty piece for an empty text).
std::vector<std::string> Split(const std::string& Text, char Delimiter);

// Field of the record whose ID is ID in DataSet; null when ID is null or no
// record has it. The data set does not move.
Variant LookupByID(TDataSet* DataSet, const Variant& ID, const std::string& Field);

// The budget (BUDGET_ID) behind an interacting budget; null when unknown.
Variant BudgetOfInteractingBudget(const Variant& ZCBudgetID);
// The CAPTION of that budget in the expense data module; empty when unknown.
std::string InteractingBudgetCaption(const Variant& ZCBudgetID);
// The budget's own organisation (ORG_ID of the expense budget); null when unknown.
Variant OrgOfInteractingBudget(const Variant& ZCBudgetID);
// The CAPTION of the interacting budget's level (BUDGLEVEL_ID); empty when unknown.
std::string BudgetLevelCaption(const Variant& ZCBudgetID);
// The CODE of the territory of the budget behind the interacting budget.
std::string TerritoryCode(const Variant& ZCBudgetID);
// The CAPTION of an organisation (the standard data module's); empty when unknown.
std::string OrgCaption(const Variant& OrgID);
// Whether the financing object is a group of projects (PROJECT_GROUP reads as true).
bool IsProjectGroup(const Variant& ProjectID);
// The text of a value read as a Boolean ("1", "True", ...); Default when it is none.
bool ReadsAsTrue(const Variant& Value, bool Default = false);

} // namespace ZCSubFinDocUtils
