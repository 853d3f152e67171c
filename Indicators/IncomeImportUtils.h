#pragma once
// IncomeImportUtils: lookups the file imports share: a territory by its code
// in the host's territory store, and the value of a record's columns named
// by a column map.

#include "platform/rtl/Classes.h"

#include <cstdint>
#include <string>

namespace IncomeImportUtils {

// The territory of that code in the host's territory store (its index on
// CODE;ID): the one with the lowest ID, -1 when none has it. Count is how
// many have it and Captions their captions, each in double quotes, joined
// by ",".
int64_t FindTerritoryByCode(const std::string& Code, int& Count, std::string& Captions);

// The value of Key in ColumnMap (Name=Value pairs) read from RowFields: the
// map's value is a column index or a comma list of them; the trimmed fields
// of those columns joined without a separator, in the list's order. A column
// the record does not have, or a key the map does not hold, gives nothing.
std::string GetRowValue(const TStrings& RowFields, const TStrings& ColumnMap, const std::string& Key);

} // namespace IncomeImportUtils
