#pragma once
// Numbers and values as the spreadsheet writes them as text (the General
// format: up to 15 significant digits, "1.23456789012346E+17" beyond), and
// text read as a number the way the spreadsheet coerces it ("12", " 1,234.5 ",
// "-1e3", "50%", "(7)").

#include "platform/formula/Locale.h"
#include "platform/formula/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace calc::NumberText {

// Fixed notation for 1E-9 <= |X| < 1E15, scientific otherwise; no trailing
// zeros; the locale's decimal separator.
std::string General(double X, const Locale& L);

// Blanks around, a sign or enclosing parentheses, digits with the locale's
// thousands separator between groups of three, the decimal separator, an
// exponent, a trailing percent sign. None for anything else (also "TRUE" and
// the empty text).
std::optional<double> Parse(std::string_view Text, const Locale& L);

// The value as concatenation shows it: General numbers, TRUE/FALSE (ИСТИНА/
// ЛОЖЬ), the text itself, the error text, "" for empty.
std::string FromValue(const Value& V, const Locale& L);

} // namespace calc::NumberText
