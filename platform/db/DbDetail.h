#pragma once
// What the data layer's units share: the number format of stored values, the
// ";"-lists of names, the list-index error.
// Internal to platform/db.

#include "platform/db/DB.h"
#include "platform/rtl/FormatSettings.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DbDetail {

// Stored numbers use '.' and no thousand separator, whatever the user's settings.
const TFormatSettings& PointSettings();

// The ";"-separated names of a list, blanks around each dropped, empties skipped.
std::vector<std::string> SplitNames(std::string_view Names);

// The types whose stored values are numbers: integers, Booleans, floats, currency, BCD.
bool IsNumberType(TFieldType DataType);

// EListError "List index out of bounds (N)".
[[noreturn]] void ListIndexError(int Index);

} // namespace DbDetail
