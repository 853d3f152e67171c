#pragma once
// How a workbook turns values into text and text into values: the decimal
// separator, the thousands separator and the language of TRUE/FALSE and the
// error texts (a Russian spreadsheet shows ИСТИНА, 1,5 and #ДЕЛ/0!). Formula
// texts have their own notation (Notation.h).

#include <string>

namespace calc {

struct Locale {
    char DecimalSeparator = '.';
    std::string ThousandsSeparator = ",";
    bool RussianNames = false;

    static Locale English() { return {}; }
    // The thousands separator is a no-break space, as the Russian locale has it.
    static Locale Russian() { return {',', "\xC2\xA0", true}; }
};

} // namespace calc
