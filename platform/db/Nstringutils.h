#pragma once
// The kernel's date text: how dates and times travel in store rows and
// record XML. One ISO-like form, independent of the user's locale:
//   "YYYY-MM-DD"                  a value without a time of day
//   "YYYY-MM-DDTHH:NN:SS"         a value with one
//   "YYYY-MM-DDTHH:NN:SS.ZZZ"     when the milliseconds are not zero

#include "platform/rtl/DateUtils.h"

#include <string>
#include <string_view>

namespace Nstringutils {

std::string DateTimeToNString(TDateTime Value);

// Reads the form above; a blank or "T" may separate date and time, seconds
// and milliseconds may be left out, and the Russian "DD.MM.YYYY[ HH:NN[:SS]]"
// is read as well. Blanks around the text are ignored. Empty text gives 0 (no
// date); other text raises EConvertError "'...' is not a valid date and time".
TDateTime NStringToDateTime(std::string_view S);
bool TryNStringToDateTime(std::string_view S, TDateTime& Value);

} // namespace Nstringutils
