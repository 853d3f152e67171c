#pragma once
// The spreadsheet's number format codes, as the TEXT function applies them:
// up to four sections (positive;negative;zero;text), digit placeholders 0 #
// ?, the decimal point and the thousands separator of the workbook's locale
// ("#,##0.00" in English, "# ##0,00" in Russian), trailing separators
// scaling by thousands, %, exponents (0.00E+00), "quoted" and \escaped
// literals, _x (a blank) and *x (ignored), [colour] and [condition] parts
// (ignored), @ for the text, General (Основной), and the date and time codes
// d m y h s AM/PM (Д М Г ч с in a Russian locale) over the spreadsheet's
// day numbers (1 is 1900-01-01).

#include "platform/formula/Locale.h"
#include "platform/formula/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace calc::NumberFormat {

// V shown in Format; none when V is an error. A text that reads as a number
// is formatted as that number; other texts go to the text section or stay
// as they are.
std::optional<std::string> Apply(const Value& V, std::string_view Format, const Locale& L);

} // namespace calc::NumberFormat
