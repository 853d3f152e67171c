#pragma once
// The kernel's routines over a store row taken with TNDataStore::GetBinaryRow.

#include "platform/db/NDataStore.h"

#include <string>

namespace Nbinaryutils {

// The text of a cell of the row (empty for null); EListError for a bad row
// or field index, as the store's own accessors.
std::string GetString(const TNBinaryRow& Row, int FieldIndex);
// Writes a cell of the row, as TNDataStore::SetAsString does (its data sets
// hear of it, unique indexes are checked).
void SetString(const TNBinaryRow& Row, int FieldIndex, const std::string& Value);
bool IsNull(const TNBinaryRow& Row, int FieldIndex);

} // namespace Nbinaryutils
