/*
 * Copies the territories and budgets of the host's stores into sorted vectors once, then answers
 * code and territory lookups by binary search. Separately, it turns a column map entry into column
 * indexes and joins the fields found there; an import can do the first step once and the second
 * for each record.
 */
#include "Indicators/IncomeImportUtils.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Planning_dm.h"

#include <algorithm>

namespace IncomeImportUtils {

// An ID that is not a number is stored as -1. Row is the position at load time, and captions are
// later read from the store by it, so the store must keep its rows in place while the lookup is in
// use.
TTerritoryLookup::TTerritoryLookup() {
    const TNDataStore& Territories = *ClientDM().ndsTerritory_;
    const int TerritoryID = Territories.GetFieldIndex("ID");
    const int Code = Territories.GetFieldIndex("CODE");
    FTerritories.reserve(static_cast<std::size_t>(Territories.GetRecordCount()));
    for (int Row = 0; Row < Territories.GetRecordCount(); ++Row)
        FTerritories.push_back({Territories.GetAsString(Row, Code),
                                StrToInt64Def(Territories.GetAsString(Row, TerritoryID), -1), Row});
    // Sorting by ID within a code puts the lowest ID first in the range, which FindTerritoryByCode
    // returns.
    std::sort(FTerritories.begin(), FTerritories.end(), [](const TTerritory& A, const TTerritory& B) {
        return A.Code != B.Code ? A.Code < B.Code : A.ID < B.ID;
    });

    const TNDataStore& Budgets = *PlanningDM().ndsZCBudget;
    const int BudgetID = Budgets.GetFieldIndex("ID");
    const int Territory = Budgets.GetFieldIndex("TERRITORY_ID");
    FBudgets.reserve(static_cast<std::size_t>(Budgets.GetRecordCount()));
    for (int Row = 0; Row < Budgets.GetRecordCount(); ++Row)
        FBudgets.push_back({StrToInt64Def(Budgets.GetAsString(Row, Territory), -1),
                            StrToInt64Def(Budgets.GetAsString(Row, BudgetID), -1)});
    std::sort(FBudgets.begin(), FBudgets.end(), [](const TBudget& A, const TBudget& B) {
        return A.Territory != B.Territory ? A.Territory < B.Territory : A.ID < B.ID;
    });
}

// Two overloads are needed because equal_range compares in both directions. They must agree with
// the order of the constructor's sort.
TTerritoryLookup::TRange TTerritoryLookup::TerritoriesOf(const std::string& Code) const {
    struct TByCode {
        bool operator()(const TTerritory& A, const std::string& B) const { return A.Code < B; }
        bool operator()(const std::string& A, const TTerritory& B) const { return A < B.Code; }
    };
    return std::equal_range(FTerritories.cbegin(), FTerritories.cend(), Code, TByCode());
}

// If IDs 7 and 3 share a code, the result is 3 and Count is 2. Count also tells a missing code
// from a territory whose stored ID is -1.
int64_t TTerritoryLookup::FindTerritoryByCode(const std::string& Code, int& Count) const {
    const auto [First, Last] = TerritoriesOf(Code);
    Count = static_cast<int>(Last - First);
    return First == Last ? -1 : First->ID;
}

int64_t TTerritoryLookup::FindTerritoryByCode(const std::string& Code, int& Count,
                                              std::string& Captions) const {
    Captions.clear();
    const auto [First, Last] = TerritoriesOf(Code);
    const TNDataStore& Territories = *ClientDM().ndsTerritory_;
    const int Caption = Territories.GetFieldIndex("CAPTION");
    for (auto It = First; It != Last; ++It)
        Captions += (It == First ? "\"" : ",\"") + Territories.GetAsString(It->Row, Caption) + "\"";
    return FindTerritoryByCode(Code, Count);
}

// Budgets of one territory are neighbours, so looking one entry ahead is enough to detect several.
// With (territory, ID) pairs (5,10), (5,12), (8,3), territory 5 gives -2, 8 gives 3 and 6 gives
// -1.
int64_t TTerritoryLookup::FindTerritoryBudget(int64_t TerritoryId) const {
    const auto First = std::lower_bound(FBudgets.begin(), FBudgets.end(), TerritoryId,
                                        [](const TBudget& A, int64_t T) { return A.Territory < T; });
    if (First == FBudgets.end() || First->Territory != TerritoryId)
        return -1;
    const auto Next = First + 1;
    return Next != FBudgets.end() && Next->Territory == TerritoryId ? -2 : First->ID;
}

// Reads and sorts both stores on each call; for many codes, keep one TTerritoryLookup instead.
int64_t FindTerritoryByCode(const std::string& Code, int& Count, std::string& Captions) {
    return TTerritoryLookup().FindTerritoryByCode(Code, Count, Captions);
}

std::vector<int> MapColumns(const TStrings& ColumnMap, const std::string& Key) {
    TStringList Items;
    Items.SetCommaText(ColumnMap.Values(Key));
    std::vector<int> Columns;
    // An item that is not a number stays in the list as -1: "3,x,5" gives 3, -1, 5, and RowValue
    // passes over the -1.
    for (int I = 0; I < Items.Count(); ++I)
        Columns.push_back(StrToIntDef(Items[I], -1));
    return Columns;
}

std::string RowValue(const TStrings& RowFields, const std::vector<int>& Columns) {
    std::string Value;
    for (const int Column : Columns)
        if (Column >= 0 && Column < RowFields.Count())
            Value += Trim(RowFields[Column]);
    return Value;
}

std::string GetRowValue(const TStrings& RowFields, const TStrings& ColumnMap, const std::string& Key) {
    return RowValue(RowFields, MapColumns(ColumnMap, Key));
}

} // namespace IncomeImportUtils
