#pragma once
// Regional settings that number, money and date texts are written and read with.
// A TFormatSettings is a plain value; the process default lives here and every
// conversion reads it unless handed settings of its own.

#include <array>
#include <string>

struct TFormatSettings {
    char DecimalSeparator = ',';
    // May be more than one byte (the no-break space is two in UTF-8).
    std::string ThousandSeparator;
    std::string CurrencyString;
    // Placement of CurrencyString: 0 "р.1", 1 "1р.", 2 "р. 1", 3 "1 р.".
    int CurrencyFormat = 3;
    // Negative money layout, 0..15 as the runtime numbers them (8 is "-1 р.").
    int NegCurrFormat = 8;
    int CurrencyDecimals = 2;
    char DateSeparator = '.';
    char TimeSeparator = ':';
    std::string ShortDateFormat;
    std::string LongDateFormat;
    std::string ShortTimeFormat;
    std::string LongTimeFormat;
    // Index 0 is January.
    std::array<std::string, 12> LongMonthNames;
    std::array<std::string, 12> ShortMonthNames;
    // Index 0 is Sunday, as DayOfWeek counts.
    std::array<std::string, 7> LongDayNames;
    std::array<std::string, 7> ShortDayNames;
    // Two-digit years fall into the hundred years that start this many years
    // before the current one; 0 takes the current century.
    int TwoDigitYearCenturyWindow = 50;
};

// The process default, Russian conventions until changed. Mutable: a change is
// seen by every later conversion that takes no settings of its own.
TFormatSettings& FormatSettings();

// Puts the process default back to the Russian conventions.
void ResetFormatSettings();

// The Russian conventions as a fresh value.
TFormatSettings RussianFormatSettings();

// A copy of the process default with '.' as the decimal separator, for texts
// exchanged with the server and files.
TFormatSettings FormatSettingsWithPoint();
