/*
 * Exercises dates stored as a double, where the whole part counts days from 30.12.1899 and the
 * size of the fraction is the time of day. The tests encode parts into a value, decode, shift or
 * print it, and parse text back. Two pieces of shared state matter: the format settings, which set
 * separators and field order, and the clock, which supplies the current year to dates written
 * without a full one. The fixture fixes both before each test and restores them afterwards.
 */
#include "platform/rtl/DateUtils.h"

#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// With the clock stopped at 14.03.2025 15:09:26.535, tests that depend on the current date give
// the same result on any day. TearDown must bring the real clock back, or later tests would go on
// seeing the stopped one.
class DateUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFormatSettings();
        SetClockForTesting(EncodeDateTime(2025, 3, 14, 15, 9, 26, 535));
    }
    void TearDown() override {
        ResetClock();
        ResetFormatSettings();
    }
};

TEST_F(DateUtilsTest, DayNumbers) {
    struct Case {
        int y, m, d;
        double value;
    };
    // 28.02.1900 is 60 and 01.03.1900 is 61, with no number between them, because 1900 is not a
    // leap year. The first and last rows bound the supported years, 1 to 9999. Whole days are
    // exact in a double, so plain equality works.
    const Case cases[] = {
        {1899, 12, 30, 0},  {1899, 12, 31, 1},   {1900, 1, 1, 2},         {1900, 2, 28, 60},
        {1900, 3, 1, 61},   {1970, 1, 1, 25569}, {2000, 2, 29, 36585},    {2024, 1, 1, 45292},
        {1899, 12, 29, -1}, {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d).Value, c.value);
        int y, m, d;
        DecodeDate(c.value, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

TEST_F(DateUtilsTest, BadDates) {
    struct Case {
        int y, m, d;
    };
    const Case cases[] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                          {2024, 4, 31}, {0, 1, 1},     {10000, 1, 1}, {2024, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        // The preset 5.0 shows that a failed TryEncodeDate leaves its output untouched.
        TDateTime dt = 5.0;
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, dt));
        EXPECT_EQ(dt.Value, 5.0);
        EXPECT_THAT([&] { EncodeDate(c.y, c.m, c.d); },
                    testing::ThrowsMessage<EConvertError>("Invalid argument to date encode"));
    }
    TDateTime leap;
    EXPECT_TRUE(TryEncodeDate(2024, 2, 29, leap));
}

TEST_F(DateUtilsTest, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_TRUE(IsLeapYear(2000));
    // A century year is a leap year only when 400 divides it, so 1900 is not and 2000 is.
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
    EXPECT_EQ(DaysInAMonth(2023, 4), 30);
    EXPECT_EQ(DaysInAMonth(2023, 12), 31);
    EXPECT_EQ(DaysInMonth(EncodeDate(2100, 2, 10)), 28);
}

TEST_F(DateUtilsTest, Times) {
    EXPECT_EQ(EncodeTime(12, 0, 0, 0).Value, 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0).Value, 0.25);
    int h, n, s, z;
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, z);
    // The four parts are packed into one number, 23 59 59 999, so a single comparison covers them
    // all.
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + z, 235959999);
    // A third of a day has no exact binary form, and adding the day number costs more bits.
    // Decoding has to round to the nearest millisecond; cutting off could give 07:59:59.999
    // instead of 08:00.
    DecodeTime(EncodeDate(2024, 5, 1) + 1.0 / 3, h, n, s, z);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(z, 0);
    // 24:00 is refused and not carried over into the next day.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    try {
        EncodeTime(0, 0, 60, 0);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid argument to time encode");
    }
}

TEST_F(DateUtilsTest, BeforeTheEpochTheTimeCountsForward) {
    const TDateTime dt = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
    // Day -1 is 29.12.1899 and 06:00 is 0.25, which moves the value away from zero: -1 - 0.25 =
    // -1.25. Plain addition would give -0.75.
    EXPECT_EQ(dt.Value, -1.25);
    int y, m, d, h, n, s, z;
    DecodeDateTime(-1.25, y, m, d, h, n, s, z);
    EXPECT_EQ(d, 29);
    EXPECT_EQ(h, 6);
    // The whole part of -0.5 is zero, so this is noon on 30.12.1899, the same moment as 0.5.
    DecodeDateTime(-0.5, y, m, d, h, n, s, z);
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991230);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(DateOf(-1.25).Value, -1);
    EXPECT_EQ(TimeOf(-1.25).Value, 0.25);
    // Day and time are shifted apart: -1 + 2 = 1 with 06:00 kept gives 1.25, where adding 2 to the
    // double would give 0.75. The next line crosses zero the other way, 1 - 3 = -2, giving -2.25.
    EXPECT_EQ(IncDay(-1.25, 2).Value, 1.25);
    EXPECT_EQ(IncDay(1.25, -3).Value, -2.25);
    EXPECT_EQ(DaysBetween(-1.25, 1.25), 2);
    EXPECT_EQ(DaysBetween(-1.25, 0.2), 0); // 06:00 the day before to 04:48: under a day
}

TEST_F(DateUtilsTest, ValuesBeyondTheMillisecondRangeRaise) {
    struct Case {
        const char* name;
        double value;
        const char* message;
    };
    // Moments are counted as 64-bit milliseconds, which reach about 1.07 * 10^11 days either way,
    // so -2e11 is already too far. NaN has its own message but the same exception type. The test
    // has to come before the conversion to an integer, which is undefined for such doubles.
    const Case cases[] = {
        {"not a number", std::nan(""), "Invalid floating point operation"},
        {"infinity", INFINITY, "Floating point overflow"},
        {"far future", 1e300, "Floating point overflow"},
        {"far past", -2e11, "Floating point overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int y, m, d;
        EXPECT_THAT([&] { DecodeDate(c.value, y, m, d); },
                    testing::ThrowsMessage<EOverflow>(c.message));
        EXPECT_THAT([&] { FormatDateTime("dd.mm.yyyy hh:nn", c.value); },
                    testing::ThrowsMessage<EOverflow>(c.message));
        EXPECT_THROW(DayOfWeek(c.value), EOverflow);
        EXPECT_THROW(DaysBetween(c.value, 0), EOverflow);
    }
    // The widest moments that still count in milliseconds, at opposite ends.
    EXPECT_EQ(DaysBetween(1e11, -1e11), INT32_MAX);
    // Counts too large for the int result stop at INT32_MAX; the next line gives 2.1 billion days,
    // still below 2147483647, and comes back exact.
    EXPECT_EQ(DaysBetween(3e9, 0), INT32_MAX);
    EXPECT_EQ(DaysBetween(2e9, -1e8), 2100000000);
}

TEST_F(DateUtilsTest, IncMonthClampsTheDay) {
    struct Case {
        const char* name;
        TDateTime from;
        int months;
        TDateTime expected;
    };
    // Months are counted across year ends and the day is then cut to the length of the target
    // month: 31.05.2024 less 15 months lands in February 2023 and becomes the 28th. A clamped day
    // is not restored, so 29.02.2024 plus 12 months is 28.02.2025.
    const Case cases[] = {
        {"31 Jan to leap February", EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 29)},
        {"31 Jan to February", EncodeDate(2023, 1, 31), 1, EncodeDate(2023, 2, 28)},
        {"back over the year", EncodeDate(2024, 1, 15), -1, EncodeDate(2023, 12, 15)},
        {"31 Mar back to February", EncodeDate(2024, 3, 31), -1, EncodeDate(2024, 2, 29)},
        {"many years", EncodeDate(2024, 2, 29), 12, EncodeDate(2025, 2, 28)},
        {"back many months", EncodeDate(2024, 5, 31), -15, EncodeDate(2023, 2, 28)},
        {"keeps the time", EncodeDateTime(2024, 1, 31, 18, 30, 0, 0), 1,
         EncodeDateTime(2024, 2, 29, 18, 30, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_DOUBLE_EQ accepts a few units in the last place, enough for a time fraction that
        // was split off and added again.
        EXPECT_DOUBLE_EQ(IncMonth(c.from, c.months), c.expected);
    }
    // Without a count, IncYear and IncDay move by one; IncYear clamps 29 February just as IncMonth
    // does.
    EXPECT_EQ(IncYear(EncodeDate(2024, 2, 29)).Value, EncodeDate(2025, 2, 28).Value);
    EXPECT_EQ(IncDay(EncodeDate(2024, 2, 28)).Value, EncodeDate(2024, 2, 29).Value);
}

TEST_F(DateUtilsTest, WeekdaysAndParts) {
    const TDateTime saturday = EncodeDate(1899, 12, 30);
    // The two functions number the week differently: DayOfWeek runs from Sunday = 1 to Saturday =
    // 7, DayOfTheWeek from Monday = 1 to Sunday = 7.
    EXPECT_EQ(DayOfWeek(saturday), 7);
    EXPECT_EQ(DayOfTheWeek(saturday), 6);
    const TDateTime sunday = EncodeDate(2024, 3, 3);
    EXPECT_EQ(DayOfWeek(sunday), 1);
    EXPECT_EQ(DayOfTheWeek(sunday), 7);
    const TDateTime monday = EncodeDate(2024, 3, 4);
    EXPECT_EQ(DayOfWeek(monday), 2);
    EXPECT_EQ(DayOfTheWeek(monday), 1);
    // This is day -6. The C++ remainder of a negative number is negative or zero, so the weekday
    // calculation has to bring it back into 1 to 7.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);
    const TDateTime dt = EncodeDateTime(2024, 7, 9, 10, 11, 12, 13);
    EXPECT_EQ(YearOf(dt), 2024);
    EXPECT_EQ(MonthOf(dt), 7);
    EXPECT_EQ(DayOf(dt), 9);
    EXPECT_EQ(DateOf(dt).Value, EncodeDate(2024, 7, 9).Value);
    EXPECT_DOUBLE_EQ(TimeOf(dt), EncodeTime(10, 11, 12, 13));
    EXPECT_EQ(StartOfTheMonth(dt).Value, EncodeDate(2024, 7, 1).Value);
    // The month ends at its last millisecond, not at midnight of the following day.
    EXPECT_DOUBLE_EQ(EndOfTheMonth(dt), EncodeDateTime(2024, 7, 31, 23, 59, 59, 999));
    EXPECT_EQ(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31)), 365);
    // The later moment comes first and the result is still positive; the day and a half between
    // them counts as one whole day.
    EXPECT_EQ(DaysBetween(EncodeDateTime(2024, 1, 2, 12, 0, 0, 0), EncodeDate(2024, 1, 1)), 1);
}

TEST_F(DateUtilsTest, FormatDateTimeCodes) {
    // The parts are all different and below ten, so a swapped field or a missing leading zero
    // shows in the text.
    const TDateTime dt = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
    struct Case {
        const char* format;
        const char* expected;
    };
    // "mm" means minutes after an hour code and months elsewhere, so "hh mm" gives 07 08 but "mm
    // hh" gives 03 07. A slash stands for the date separator and prints as a dot here. Quoted text
    // is copied as it is, the case of date codes does not matter, and an empty format acts like
    // "c".
    const Case cases[] = {
        {"d.m.yy", "5.3.24"},
        {"dd.mm.yyyy", "05.03.2024"},
        {"dd/mm/yyyy", "05.03.2024"},
        {"ddd", "Вт"},
        {"dddd", "вторник"},
        {"ddddd", "05.03.2024"},
        {"dddddd", "5 Март 2024 г."},
        {"mmm", "мар"},
        {"mmmm yyyy", "Март 2024"},
        {"h:n:s", "7:8:9"},
        {"hh:nn:ss.zzz", "07:08:09.045"},
        {"hh:mm", "07:08"},
        {"h:mm:ss", "7:08:09"},
        {"z", "45"},
        {"hh mm", "07 08"},
        {"mm hh", "03 07"},
        {"t", "7:08"},
        {"tt", "7:08:09"},
        {"c", "05.03.2024 7:08:09"},
        {"", "05.03.2024 7:08:09"},
        {"h am/pm", "7 am"},
        {"h AM/PM", "7 AM"},
        {"a/p", "a"},
        {"\"Дата: \"dd.mm.yyyy", "Дата: 05.03.2024"},
        {"'d' d", "d 5"},
        {"yyyy-mm-dd\"T\"hh:nn:ss", "2024-03-05T07:08:09"},
        {"DD.MM.YYYY", "05.03.2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateTime(c.format, dt), c.expected);
    }
    // The 12-hour clock has no hour zero: 00:05 prints as 12:05 am and 13:05 as 1:05 pm.
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(0, 5, 0, 0)), "12:05 am");
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(13, 5, 0, 0)), "1:05 pm");
    // At exactly midnight "c" leaves the time out.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5)), "05.03.2024");
    // This is a copy, so the changed separators affect only the call that receives it.
    TFormatSettings fs = FormatSettings();
    fs.DateSeparator = '/';
    fs.TimeSeparator = '-';
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", dt, fs), "05/03/2024 07-08");
}

TEST_F(DateUtilsTest, DateTextRoundTrip) {
    const TDateTime dt = EncodeDateTime(2024, 12, 31, 23, 5, 0, 0);
    EXPECT_EQ(DateToStr(dt), "31.12.2024");
    EXPECT_EQ(TimeToStr(dt), "23:05:00");
    EXPECT_EQ(DateTimeToStr(dt), "31.12.2024 23:05:00");
    // The text stops at seconds, so the round trip holds because this moment has no milliseconds.
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(dt)), dt);
}

TEST_F(DateUtilsTest, StrToDateAccepts) {
    // A two-digit year goes into the hundred years from 1975 to 2074, so 75 means 1975 and 74
    // means 2074. The number of digits decides, not the value: "0024" is the year 24. A missing
    // year is taken from the clock.
    struct Case {
        const char* name;
        const char* text;
        TDateTime expected;
    };
    // The clock stands at 14.03.2025; the window of 50 years starts in 1975.
    const Case cases[] = {
        {"full", "05.03.2024", EncodeDate(2024, 3, 5)},
        {"single digits", "5.3.2024", EncodeDate(2024, 3, 5)},
        {"blanks around", "  5.3.2024 ", EncodeDate(2024, 3, 5)},
        {"two-digit year this century", "5.3.24", EncodeDate(2024, 3, 5)},
        {"two-digit year at the window start", "5.3.75", EncodeDate(1975, 3, 5)},
        {"two-digit year just before the window", "5.3.74", EncodeDate(2074, 3, 5)},
        {"two-digit year last century", "5.3.99", EncodeDate(1999, 3, 5)},
        {"no year", "5.3", EncodeDate(2025, 3, 5)},
        {"four-digit small year", "5.3.0024", EncodeDate(24, 3, 5)},
        {"leap day", "29.02.2024", EncodeDate(2024, 2, 29)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDateTime dt;
        ASSERT_TRUE(TryStrToDate(c.text, dt));
        EXPECT_EQ(dt.Value, c.expected.Value);
        EXPECT_EQ(StrToDate(c.text).Value, c.expected.Value);
    }
}

TEST_F(DateUtilsTest, StrToDateRejects) {
    const char* cases[] = {"",
                           "abc",
                           "05/03/2024",
                           "2024",
                           "29.02.2023",
                           "32.01.2024",
                           "05.13.2024",
                           "05.03.2024 10:00",
                           "05.03.2024.",
                           "5..2024",
                           "05.03.20245",
                           "-1.1.2024"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Each text goes through all three forms: TryStrToDate must leave 7.0 in place,
        // StrToDateDef must return its default 3.0, and StrToDate must throw with the text in the
        // message.
        TDateTime dt = 7.0;
        EXPECT_FALSE(TryStrToDate(text, dt));
        EXPECT_EQ(dt.Value, 7.0);
        EXPECT_EQ(StrToDateDef(text, 3.0).Value, 3.0);
        EXPECT_THAT([&] { StrToDate(text); },
                    testing::ThrowsMessage<EConvertError>(std::string("'") + text +
                                                          "' is not a valid date"));
    }
}

TEST_F(DateUtilsTest, StrToDateFollowsTheSettings) {
    TFormatSettings us = FormatSettings();
    // The order of the fields comes from ShortDateFormat, so "3/5/2024" is 5 March here, while the
    // default order would put the day first.
    us.ShortDateFormat = "m/d/yyyy";
    us.DateSeparator = '/';
    EXPECT_EQ(StrToDate("3/5/2024", us).Value, EncodeDate(2024, 3, 5).Value);
    TFormatSettings iso = FormatSettings();
    iso.ShortDateFormat = "yyyy-mm-dd";
    iso.DateSeparator = '-';
    EXPECT_EQ(StrToDate("2024-03-05", iso).Value, EncodeDate(2024, 3, 5).Value);
    TFormatSettings fixed = FormatSettings();
    // A window of 0 turns the sliding range off and uses the clock's century, so 80 becomes 2080;
    // the default window would give 1980.
    fixed.TwoDigitYearCenturyWindow = 0;
    EXPECT_EQ(StrToDate("5.3.80", fixed).Value, EncodeDate(2080, 3, 5).Value);
}

TEST_F(DateUtilsTest, TimesAndDateTimesFromText) {
    EXPECT_DOUBLE_EQ(StrToTime("10:30"), EncodeTime(10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(StrToTime("10:30:15"), EncodeTime(10, 30, 15, 0));
    // Seconds may carry a fraction after the decimal separator, here a comma: 0,5 s is 500 ms.
    EXPECT_DOUBLE_EQ(StrToTime("10:30:15,5"), EncodeTime(10, 30, 15, 500));
    EXPECT_DOUBLE_EQ(StrToTime("1:05 PM"), EncodeTime(13, 5, 0, 0));
    EXPECT_DOUBLE_EQ(StrToTime("12:00 am"), EncodeTime(0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime("05.03.2024 10:30"), EncodeDateTime(2024, 3, 5, 10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime("05.03.2024"), EncodeDate(2024, 3, 5));
    // A time without a date falls on day zero, so the value is just the fraction.
    EXPECT_DOUBLE_EQ(StrToDateTime("10:30"), EncodeTime(10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime("29.12.1899 06:00"), -1.25);
    // An hour alone is not a time, a separator must be followed by digits, and with an am/pm
    // marker the hour may not exceed 12.
    const char* badTimes[] = {"10", "25:00", "10:60", "10:30:", "abc", "13:00 pm"};
    for (const char* text : badTimes) {
        SCOPED_TRACE(text);
        TDateTime t;
        EXPECT_FALSE(TryStrToTime(text, t));
    }
    EXPECT_THAT([&] { StrToTime("25:00"); },
                testing::ThrowsMessage<EConvertError>("'25:00' is not a valid time"));
    EXPECT_THAT(
        [&] { StrToDateTime("05.03.2024 ночь"); },
        testing::ThrowsMessage<EConvertError>("'05.03.2024 ночь' is not a valid date and time"));
    EXPECT_EQ(StrToDateTimeDef("x", 2.0).Value, 2.0);
}

TEST_F(DateUtilsTest, SettableClock) {
    const TDateTime at = EncodeDateTime(2025, 3, 14, 15, 9, 26, 535);
    EXPECT_EQ(Now().Value, at.Value);
    EXPECT_EQ(Date().Value, EncodeDate(2025, 3, 14).Value);
    EXPECT_DOUBLE_EQ(Time(), EncodeTime(15, 9, 26, 535));
    SetClockForTesting(EncodeDate(1999, 12, 31));
    EXPECT_EQ(Date().Value, EncodeDate(1999, 12, 31).Value);
    // The missing year comes from the clock as it stands at the call, so the same kind of text now
    // gives 1999.
    EXPECT_EQ(StrToDate("1.1").Value, EncodeDate(1999, 1, 1).Value);
    ResetClock();
    const TDateTime real = Now();
    EXPECT_GT(real.Value, EncodeDate(2020, 1, 1).Value);
    // Two readings may fall on the same tick, so equality is allowed.
    EXPECT_GE(Now().Value, real.Value);
    // Midnight may pass between the two readings and put the dates one day apart, which the limit
    // of 1.5 tolerates.
    EXPECT_LT(std::fabs(Date().Value - DateOf(real).Value), 1.5);
}

} // namespace
