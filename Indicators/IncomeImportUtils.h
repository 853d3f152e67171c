#pragma once
// IncomeImportUtils: lookups the file imports share: territories by their
// codes in the host's territory store and their interacting budgets, and the
// value of a record's columns named by a column map.

#include "platform/rtl/Classes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace IncomeImportUtils {

// The host's territories by code and the interacting budgets of each
// territory, read from the host's stores (the client data module's
// territories, the planning data module's interacting budgets) when made:
// an import looks up every line of its file in them. A value owned by its
// maker; later changes of the stores are not seen.
class TTerritoryLookup {
public:
    TTerritoryLookup();

    // The territory of that code with the lowest ID, -1 when none has the
    // code (exactly). Count is how many have it; Captions their captions in
    // order of ID, each in double quotes, joined by ",".
    int64_t FindTerritoryByCode(const std::string& Code, int& Count, std::string& Captions) const;
    // The same without the captions.
    int64_t FindTerritoryByCode(const std::string& Code, int& Count) const;
    // The interacting budget of the territory: -1 for none, -2 for more than one.
    int64_t FindTerritoryBudget(int64_t TerritoryId) const;

private:
    struct TTerritory;
    using TRange = std::pair<std::vector<TTerritory>::const_iterator, std::vector<TTerritory>::const_iterator>;
    TRange TerritoriesOf(const std::string& Code) const;

    struct TTerritory {
        std::string Code;
        int64_t ID;
        int Row;
    };
    struct TBudget {
        int64_t Territory;
        int64_t ID;
    };
    // By code, then ID; by territory, then ID.
    std::vector<TTerritory> FTerritories;
    std::vector<TBudget> FBudgets;
};

// The territory of that code in the host's territory store (see TTerritoryLookup).
int64_t FindTerritoryByCode(const std::string& Code, int& Count, std::string& Captions);

// The columns a key of ColumnMap (Name=Value pairs) names: its value is a
// column index or a comma list of them; none for a key the map lacks.
std::vector<int> MapColumns(const TStrings& ColumnMap, const std::string& Key);
// The trimmed fields of those columns joined without a separator, in the
// list's order; a column the record does not have gives nothing.
std::string RowValue(const TStrings& RowFields, const std::vector<int>& Columns);

// The value of Key in ColumnMap read from RowFields: RowValue of MapColumns.
std::string GetRowValue(const TStrings& RowFields, const TStrings& ColumnMap, const std::string& Key);

} // namespace IncomeImportUtils
