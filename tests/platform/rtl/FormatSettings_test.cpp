/*
 * Pins the Russian defaults for numbers, money and dates, and the way changes to them behave. The
 * settings are one shared object handed out by reference, so a write through FormatSettings() is
 * seen by the next caller until ResetFormatSettings() runs.
 */
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatSettingsTest, RussianDefaults) {
    ResetFormatSettings();
    const TFormatSettings& fs = FormatSettings();
    EXPECT_EQ(fs.DecimalSeparator, ',');
    // The no-break space takes two bytes in UTF-8, which a single char could not hold.
    EXPECT_EQ(fs.ThousandSeparator, "\u00A0");
    EXPECT_EQ(fs.CurrencyString, "р.");
    EXPECT_EQ(fs.CurrencyFormat, 3);
    EXPECT_EQ(fs.NegCurrFormat, 8);
    EXPECT_EQ(fs.CurrencyDecimals, 2);
    EXPECT_EQ(fs.DateSeparator, '.');
    EXPECT_EQ(fs.TimeSeparator, ':');
    EXPECT_EQ(fs.ShortDateFormat, "dd.mm.yyyy");
    EXPECT_EQ(fs.LongTimeFormat, "h:mm:ss");
    EXPECT_EQ(fs.LongMonthNames[0], "Январь");
    EXPECT_EQ(fs.LongMonthNames[11], "Декабрь");
    EXPECT_EQ(fs.ShortMonthNames[0], "янв");
    // Day names count from Sunday at index 0.
    EXPECT_EQ(fs.LongDayNames[0], "воскресенье");
    EXPECT_EQ(fs.TwoDigitYearCenturyWindow, 50);
}

TEST(FormatSettingsTest, ChangesAreSeenAndReset) {
    FormatSettings().DecimalSeparator = '.';
    EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
    EXPECT_EQ(FormatSettingsWithPoint().ThousandSeparator, "\u00A0");
    ResetFormatSettings();
    EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
    // Held by value, so the point lives in this copy while the shared object keeps its comma.
    const TFormatSettings point = FormatSettingsWithPoint();
    EXPECT_EQ(point.DecimalSeparator, '.');
    EXPECT_EQ(FormatSettings().DecimalSeparator, ',') << "the default is not touched";
}

} // namespace
