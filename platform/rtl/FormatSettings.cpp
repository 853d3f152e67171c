/*
 * Builds the Russian regional settings and holds the one process-wide copy, which is created on
 * first use and handed out by reference. Nothing here locks it against changes from other threads.
 */
#include "platform/rtl/FormatSettings.h"

TFormatSettings RussianFormatSettings() {
    TFormatSettings S;
    S.DecimalSeparator = ',';
    S.ThousandSeparator = "\u00A0";
    S.CurrencyString = "р.";
    S.CurrencyFormat = 3;
    S.NegCurrFormat = 8;
    S.CurrencyDecimals = 2;
    S.DateSeparator = '.';
    S.TimeSeparator = ':';
    S.ShortDateFormat = "dd.mm.yyyy";
    S.LongDateFormat = "d mmmm yyyy 'г.'";
    S.ShortTimeFormat = "h:mm";
    S.LongTimeFormat = "h:mm:ss";
    S.LongMonthNames = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    S.ShortMonthNames = {"янв", "фев", "мар", "апр", "май", "июн",
                         "июл", "авг", "сен", "окт", "ноя", "дек"};
    S.LongDayNames = {"воскресенье", "понедельник", "вторник", "среда",
                      "четверг",     "пятница",     "суббота"};
    S.ShortDayNames = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    // In 2024 the window runs from 1974 to 2073, so 80 means 1980 and 30 means 2030.
    S.TwoDigitYearCenturyWindow = 50;
    return S;
}

TFormatSettings& FormatSettings() {
    static TFormatSettings Default = RussianFormatSettings();
    return Default;
}

void ResetFormatSettings() {
    // Assigns into the existing object, so references taken earlier stay valid and see the reset.
    FormatSettings() = RussianFormatSettings();
}

TFormatSettings FormatSettingsWithPoint() {
    // Works on a copy; the process default keeps its own separator.
    TFormatSettings S = FormatSettings();
    S.DecimalSeparator = '.';
    return S;
}
