#pragma once
// Dates and times as the runtime counts them: days since 1899-12-30 with the
// time of day as the fraction. Before 1899-12-30 the day part is negative and
// the time still counts forward (-1.25 is 1899-12-29 06:00). Also the process
// clock, which tests may stop at a chosen moment.
//
// Routines that take a moment apart count it in milliseconds: NaN raises
// EOverflow "Invalid floating point operation", a moment beyond the 64-bit
// count (about 1E11 days either side) EOverflow "Floating point overflow".

#include "platform/rtl/FormatSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

// A plain number in all but name: converts to and from double freely.
struct TDateTime {
    double Value = 0;

    constexpr TDateTime() = default;
    constexpr TDateTime(double V) : Value(V) {}
    constexpr operator double() const { return Value; }
};

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr int64_t MSecsPerDay = 24 * 60 * 60 * 1000;

bool IsLeapYear(int Year);
int DaysInAMonth(int Year, int Month);
int DaysInMonth(TDateTime Value);

// Years 1..9999. EConvertError "Invalid argument to date encode" on a bad date.
TDateTime EncodeDate(int Year, int Month, int Day);
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date);
void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day);
// EConvertError "Invalid argument to time encode" out of 0..23:59:59.999.
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time);
// To the nearest millisecond.
void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec);
TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec);
bool TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec,
                       TDateTime& Value);
void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec,
                    int& MSec);

TDateTime DateOf(TDateTime Value);
TDateTime TimeOf(TDateTime Value);
int YearOf(TDateTime Value);
int MonthOf(TDateTime Value);
int DayOf(TDateTime Value);

// Keeps the time; the day is cut to the last of the new month (31 Jan + 1 is
// 28 or 29 Feb).
TDateTime IncMonth(TDateTime Value, int NumberOfMonths = 1);
TDateTime IncYear(TDateTime Value, int NumberOfYears = 1);
TDateTime IncDay(TDateTime Value, int NumberOfDays = 1);

// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime Value);
// 1 = Monday .. 7 = Sunday.
int DayOfTheWeek(TDateTime Value);

TDateTime StartOfTheMonth(TDateTime Value);
// The last day at 23:59:59.999.
TDateTime EndOfTheMonth(TDateTime Value);
// Whole days between the two moments, whichever comes first; at most INT32_MAX.
int DaysBetween(TDateTime A, TDateTime B);

// ---- Text ----

// The runtime's format codes: c d dd ddd dddd ddddd dddddd m mm mmm mmmm (minutes
// right after h or hh) yy yyyy h hh n nn s ss z zzz t tt am/pm a/p, '/' the date
// and ':' the time separator, "..." and '...' literal, anything else literal.
std::string FormatDateTime(std::string_view Format, TDateTime Value,
                           const TFormatSettings& Settings = FormatSettings());
std::string DateToStr(TDateTime Value, const TFormatSettings& Settings = FormatSettings());
std::string TimeToStr(TDateTime Value, const TFormatSettings& Settings = FormatSettings());
// The date, then the long time unless the time is midnight.
std::string DateTimeToStr(TDateTime Value, const TFormatSettings& Settings = FormatSettings());

// Numbers in the order of the short date format, separated by the date
// separator; a missing year is the current one, a year of one or two digits
// falls in the century window. EConvertError "'...' is not a valid date".
TDateTime StrToDate(std::string_view S, const TFormatSettings& Settings = FormatSettings());
bool TryStrToDate(std::string_view S, TDateTime& Value,
                  const TFormatSettings& Settings = FormatSettings());
TDateTime StrToDateDef(std::string_view S, TDateTime Default,
                       const TFormatSettings& Settings = FormatSettings());
// h:m[:s[<decimal separator>fraction]] with an optional AM/PM. EConvertError
// "'...' is not a valid time".
TDateTime StrToTime(std::string_view S, const TFormatSettings& Settings = FormatSettings());
bool TryStrToTime(std::string_view S, TDateTime& Value,
                  const TFormatSettings& Settings = FormatSettings());
// A date, a time, or a date then a time. EConvertError "'...' is not a valid
// date and time".
TDateTime StrToDateTime(std::string_view S, const TFormatSettings& Settings = FormatSettings());
bool TryStrToDateTime(std::string_view S, TDateTime& Value,
                      const TFormatSettings& Settings = FormatSettings());
TDateTime StrToDateTimeDef(std::string_view S, TDateTime Default,
                           const TFormatSettings& Settings = FormatSettings());

// ---- The process clock ----

// The local wall clock, or the moment SetClockForTesting stopped it at.
TDateTime Now();
TDateTime Date();
TDateTime Time();
void SetClockForTesting(TDateTime Value);
void ResetClock();
