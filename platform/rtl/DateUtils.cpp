/*
 * Encodes, decodes, shifts, formats and parses moments held as a double count of days. Taking a
 * moment apart goes through Split, which rounds to whole milliseconds, and putting a day and a
 * time together goes through Compose; the pair keeps the sign rule for negative days in one place.
 * Calendar dates come from integer day arithmetic on a 1970 base, shifted by UnixDateDelta.
 * Formatting walks the pattern in AppendFormat, which calls itself for codes that stand for a
 * pattern from the settings, while parsing runs a TScanner through ScanDate and ScanTime. The
 * current moment comes from two atomics when the clock is stopped, otherwise from the system.
 */
#include "platform/rtl/DateUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t Y, int M, int D) {
    // The year is taken to start on 1 March, so January and February belong to the year before and
    // a leap day falls at its very end.
    Y -= M <= 2;
    // Rounds down for negative years as well, which keeps YoE within 0..399.
    const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
    const int64_t YoE = Y - Era * 400;
    // Day of the year counted from 1 March as 0. For 1 January the month index is 10, giving (1530
    // + 2) / 5 = 306, the days from March through December.
    const int64_t DoY = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
    const int64_t DoE = YoE * 365 + YoE / 4 - YoE / 100 + DoY;
    // An era of 400 years has 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01.
    // That date gives 4 * 146097 + 135080 - 719468 = 0.
    return Era * 146097 + DoE - 719468;
}

void CivilFromDays(int64_t Z, int& Y, int& M, int& D) {
    // Runs DaysFromCivil backwards, so the two must keep the same March-based year and the same
    // offset.
    Z += 719468;
    const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const int64_t DoE = Z - Era * 146097;
    // Takes the leap days out of DoE before dividing by 365; otherwise the last days of an era
    // would land in a later year.
    const int64_t YoE = (DoE - DoE / 1460 + DoE / 36524 - DoE / 146096) / 365;
    const int64_t DoY = DoE - (365 * YoE + YoE / 4 - YoE / 100);
    const int64_t MP = (5 * DoY + 2) / 153;
    D = int(DoY - (153 * MP + 2) / 5 + 1);
    // MP counts from March as 0, so 10 and 11 are January and February, and the next line moves
    // those two into the following calendar year.
    M = int(MP < 10 ? MP + 3 : MP - 9);
    Y = int(YoE + Era * 400 + (M <= 2));
}

constexpr int64_t UnixDateDelta = 25569; // 1970-01-01 as a day number

// A moment as its signed day number and the milliseconds into that day.
struct TParts {
    int64_t Day;
    // Stays within 0..86399999, also when Day is negative.
    int64_t MSec;
};

// Raises EOverflow for a value whose milliseconds do not fit 64 bits (or NaN).
TParts Split(double V) {
    // Rounding the whole moment before dividing lets a time just short of midnight carry into the
    // next day instead of giving 24:00.
    const int64_t Total = Round(std::fabs(V) * double(MSecsPerDay));
    TParts P{Total / MSecsPerDay, Total % MSecsPerDay};
    // Only the day takes the sign: -1.25 is 108000000 ms, which splits into 1 and 21600000 and
    // ends as day -1 at 06:00. A value such as -0.25 lands on day 0 and reads the same as 0.25.
    if (V < 0)
        P.Day = -P.Day;
    return P;
}

double Compose(int64_t Day, int64_t MSec) {
    const double T = double(MSec) / double(MSecsPerDay);
    // The time moves away from zero on negative days, matching Split: day -1 at 06:00 becomes
    // -1.25, not -0.75.
    return Day < 0 ? double(Day) - T : double(Day) + T;
}

// Milliseconds on one straight line, for differences: the time of a day
// before 1899-12-30 still counts forward from its midnight.
int64_t LinearMSec(double V) {
    const TParts P = Split(V);
    // For -1.25 this is -86400000 + 21600000 = -64800000, 18 hours before day 0. Subtracting the
    // raw doubles would order the times of a negative day backwards.
    return P.Day * MSecsPerDay + P.MSec;
}

struct TDateParts {
    int Year, Month, Day;
};

TDateParts DayToDate(int64_t Day) {
    TDateParts D;
    CivilFromDays(Day - UnixDateDelta, D.Year, D.Month, D.Day);
    return D;
}

// While this is set, Now returns StoppedAt; otherwise StoppedAt is not read.
std::atomic<bool> ClockStopped{false};
std::atomic<double> StoppedAt{0};

std::string Pad(int64_t V, int Width) {
    std::string S = std::to_string(V);
    // Width is a minimum: a longer number is kept whole.
    if (int(S.size()) < Width)
        S.insert(0, std::size_t(Width) - S.size(), '0');
    return S;
}

char Lower(char C) {
    // Handles ASCII letters only, so the result does not depend on the locale.
    return C >= 'A' && C <= 'Z' ? char(C + 32) : C;
}

bool StartsNoCase(std::string_view S, std::size_t Pos, std::string_view Word) {
    if (Pos + Word.size() > S.size())
        return false;
    // Only S is lowered, so Word must be given in lower case.
    for (std::size_t I = 0; I < Word.size(); ++I)
        if (Lower(S[Pos + I]) != Word[I])
            return false;
    return true;
}

// True when the format shows a 12-hour clock.
bool HasAmPm(std::string_view F) {
    // Holds the open quote character, so an am/pm inside literal text does not switch the hours to
    // 12-hour form.
    char Quote = 0;
    for (std::size_t I = 0; I < F.size(); ++I) {
        if (Quote) {
            if (F[I] == Quote)
                Quote = 0;
        } else if (F[I] == '"' || F[I] == '\'') {
            Quote = F[I];
        } else if (StartsNoCase(F, I, "am/pm") || StartsNoCase(F, I, "a/p")) {
            return true;
        }
    }
    return false;
}

void AppendFormat(std::string& Out, std::string_view F, double Value, const TFormatSettings& FS,
                  int Depth) {
    // Patterns from the settings may themselves contain c, t or ddddd. The limit ends such a
    // chain, which could otherwise recurse without end; the level past it adds nothing.
    if (Depth > 2)
        return;
    const TParts P = Split(Value);
    const TDateParts D = DayToDate(P.Day);
    const int Hour = int(P.MSec / 3600000);
    const int Min = int(P.MSec / 60000 % 60);
    const int Sec = int(P.MSec / 1000 % 60);
    const int MSec = int(P.MSec % 1000);
    // Looked up in this pattern alone, so an am/pm inside a nested settings pattern affects that
    // pattern's hours and not these.
    const bool Clock12 = HasAmPm(F);
    bool AfterHour = false;
    std::size_t I = 0;
    while (I < F.size()) {
        const char C = F[I];
        const char L = Lower(C);
        if (C == '"' || C == '\'') {
            // Without a closing quote the rest of the pattern is literal.
            const std::size_t End = F.find(C, I + 1);
            const std::size_t Stop = End == std::string_view::npos ? F.size() : End;
            Out.append(F.substr(I + 1, Stop - I - 1));
            I = End == std::string_view::npos ? F.size() : End + 1;
            continue;
        }
        // Must be matched as a whole before the single letters, or the m in it would be taken for
        // a month. The case of the first letter decides the case of the output.
        if (L == 'a' && StartsNoCase(F, I, "am/pm")) {
            const bool Upper = C == 'A';
            Out += Hour < 12 ? (Upper ? "AM" : "am") : (Upper ? "PM" : "pm");
            I += 5;
            continue;
        }
        if (L == 'a' && StartsNoCase(F, I, "a/p")) {
            const bool Upper = C == 'A';
            Out += Hour < 12 ? (Upper ? 'A' : 'a') : (Upper ? 'P' : 'p');
            I += 3;
            continue;
        }
        if (L == 'd' || L == 'm' || L == 'y' || L == 'h' || L == 'n' || L == 's' || L == 'z' ||
            L == 't' || L == 'c') {
            int Count = 0;
            // The length of a run selects the form, and upper and lower case count together.
            while (I < F.size() && Lower(F[I]) == L) {
                ++Count;
                ++I;
            }
            switch (L) {
            case 'd':
                if (Count <= 2)
                    Out += Pad(D.Day, Count);
                else if (Count == 3)
                    Out += FS.ShortDayNames[std::size_t(DayOfWeek(Value) - 1)];
                else if (Count == 4)
                    Out += FS.LongDayNames[std::size_t(DayOfWeek(Value) - 1)];
                else
                    AppendFormat(Out, Count == 5 ? FS.ShortDateFormat : FS.LongDateFormat, Value,
                                 FS, Depth + 1);
                break;
            case 'm':
                // Literals and separators leave AfterHour alone, so the mm in "hh:mm" is minutes,
                // while in "hh:nn mm" the n has cleared it and mm is the month.
                if (AfterHour && Count <= 2)
                    Out += Pad(Min, Count);
                else if (Count <= 2)
                    Out += Pad(D.Month, Count);
                else if (Count == 3)
                    Out += FS.ShortMonthNames[std::size_t(D.Month - 1)];
                else
                    Out += FS.LongMonthNames[std::size_t(D.Month - 1)];
                break;
            case 'y':
                // One or two letters give two digits, three or more give four: 2005 shows as 05 or
                // 2005.
                Out += Count <= 2 ? Pad(D.Year % 100, 2) : Pad(D.Year, 4);
                break;
            case 'h': {
                int H = Hour;
                if (Clock12) {
                    // Hour 0 shows as 12, 12 stays 12 and 13 shows as 1.
                    H %= 12;
                    if (H == 0)
                        H = 12;
                }
                Out += Pad(H, std::min(Count, 2));
                break;
            }
            case 'n':
                Out += Pad(Min, std::min(Count, 2));
                break;
            case 's':
                Out += Pad(Sec, std::min(Count, 2));
                break;
            case 'z':
                // Seven milliseconds show as 7 for z or zz and as 007 for three letters or more.
                Out += Pad(MSec, Count >= 3 ? 3 : 1);
                break;
            case 't':
                AppendFormat(Out, Count == 1 ? FS.ShortTimeFormat : FS.LongTimeFormat, Value, FS,
                             Depth + 1);
                break;
            case 'c':
                AppendFormat(Out, FS.ShortDateFormat, Value, FS, Depth + 1);
                // Tests the rounded milliseconds, so a time that rounds to midnight shows the date
                // alone.
                if (P.MSec != 0) {
                    Out += ' ';
                    AppendFormat(Out, FS.LongTimeFormat, Value, FS, Depth + 1);
                }
                break;
            }
            // Set after each run of code letters, so only the code directly following the hours
            // can be read as minutes.
            AfterHour = L == 'h';
            continue;
        }
        if (C == '/')
            Out += FS.DateSeparator;
        else if (C == ':')
            Out += FS.TimeSeparator;
        else
            Out += C;
        ++I;
    }
}

// ---- Scanning ----

struct TScanner {
    // A view, not a copy: the text must outlive the scanner.
    std::string_view S;
    std::size_t Pos = 0;

    void Blanks() {
        while (Pos < S.size() && S[Pos] == ' ')
            ++Pos;
    }
    bool AtEnd() {
        // Trailing blanks are consumed here, so a text ending in them still counts as fully read.
        Blanks();
        return Pos == S.size();
    }
    bool Char(char C) {
        // On a mismatch the blanks stay consumed but the character does not, so the caller can try
        // something else at the same place.
        Blanks();
        if (Pos < S.size() && S[Pos] == C) {
            ++Pos;
            return true;
        }
        return false;
    }
    // Up to MaxDigits digits; Digits says how many were read.
    bool Number(int& Value, int& Digits, int MaxDigits = 4) {
        Blanks();
        Value = 0;
        Digits = 0;
        while (Pos < S.size() && S[Pos] >= '0' && S[Pos] <= '9') {
            // One digit too many fails the read instead of leaving a rest behind. The limit also
            // keeps Value small: at most 9999 by default.
            if (Digits == MaxDigits)
                return false;
            Value = Value * 10 + (S[Pos] - '0');
            ++Digits;
            ++Pos;
        }
        return Digits > 0;
    }
};

enum TDateOrder { doDMY, doMDY, doYMD };

TDateOrder DateOrder(std::string_view Format) {
    // The first d, m or y in the pattern settles the order; a pattern with none of them counts as
    // day first.
    for (char C : Format) {
        switch (Lower(C)) {
        case 'd':
            return doDMY;
        case 'm':
            return doMDY;
        case 'y':
            return doYMD;
        default:
            break;
        }
    }
    return doDMY;
}

int ExpandYear(int Year, int Digits, const TFormatSettings& FS) {
    // Judged by digits typed, not by size, so 0099 stays the year 99 while 99 is moved into a
    // century.
    if (Digits > 2 || Year >= 100)
        return Year;
    const int Window = FS.TwoDigitYearCenturyWindow;
    const int Pivot = YearOf(Now()) - Window;
    // With a current year of 2024 and a window of 50 the pivot is 1974: 74 becomes 1974, while 73
    // gives 1973, falls below the pivot and becomes 2073. A window of 0 keeps the current century.
    Year += Pivot / 100 * 100;
    if (Window > 0 && Year < Pivot)
        Year += 100;
    return Year;
}

bool ScanDate(TScanner& Sc, double& Value, const TFormatSettings& FS) {
    int N1, N2, N3 = 0, L1, L2, L3 = 0;
    if (!Sc.Number(N1, L1) || !Sc.Char(FS.DateSeparator) || !Sc.Number(N2, L2))
        return false;
    const bool Three = Sc.Char(FS.DateSeparator);
    // A second separator commits to a third number, so a text ending in a separator is refused.
    if (Three && !Sc.Number(N3, L3))
        return false;
    int Y, M, D, YL;
    const TDateOrder Order = DateOrder(FS.ShortDateFormat);
    if (!Three) {
        Y = YearOf(Now());
        // Marks the year as fully written, so ExpandYear returns it unchanged.
        YL = 4;
        if (Order == doDMY) {
            D = N1;
            M = N2;
        } else {
            // Year-first order joins month-first here, because without its year it leaves month,
            // then day.
            M = N1;
            D = N2;
        }
    } else if (Order == doDMY) {
        D = N1, M = N2, Y = N3, YL = L3;
    } else if (Order == doMDY) {
        M = N1, D = N2, Y = N3, YL = L3;
    } else {
        Y = N1, YL = L1, M = N2, D = N3;
    }
    TDateTime Result;
    // Range checks are left to the encoder, which turns down dates such as 31 April.
    if (!TryEncodeDate(ExpandYear(Y, YL, FS), M, D, Result))
        return false;
    Value = Result;
    return true;
}

bool ScanTime(TScanner& Sc, double& Value, const TFormatSettings& FS) {
    int H, M = 0, S = 0, MS = 0, L;
    if (!Sc.Number(H, L, 2))
        return false;
    bool Minutes = false;
    if (Sc.Char(FS.TimeSeparator)) {
        if (!Sc.Number(M, L, 2))
            return false;
        Minutes = true;
        if (Sc.Char(FS.TimeSeparator)) {
            if (!Sc.Number(S, L, 2))
                return false;
            if (Sc.Char(FS.DecimalSeparator)) {
                if (!Sc.Number(MS, L, 3))
                    return false;
                // Digits read are a decimal fraction, not a count: .5 has L = 1 and grows from 5
                // to 500.
                for (; L < 3; ++L)
                    MS *= 10;
            }
        }
    }
    // StartsNoCase looks directly at Pos, so blanks before the marker have to be skipped first.
    Sc.Blanks();
    int Half = -1; // 0 morning, 1 afternoon
    // The two-letter markers come first; matching a alone on "am" would leave an m that fails the
    // end check.
    if (StartsNoCase(Sc.S, Sc.Pos, "am") || StartsNoCase(Sc.S, Sc.Pos, "pm")) {
        Half = Lower(Sc.S[Sc.Pos]) == 'p';
        Sc.Pos += 2;
    } else if (StartsNoCase(Sc.S, Sc.Pos, "a") || StartsNoCase(Sc.S, Sc.Pos, "p")) {
        Half = Lower(Sc.S[Sc.Pos]) == 'p';
        Sc.Pos += 1;
    }
    // A lone number is a time only with a marker: "5 pm" is read, "5" is not.
    if (!Minutes && Half < 0)
        return false;
    if (Half >= 0) {
        if (H < 1 || H > 12)
            return false;
        // 12 am becomes hour 0 and 12 pm becomes 12, since 12 % 12 is 0 before the afternoon's 12
        // is added.
        H = H % 12 + (Half == 1 ? 12 : 0);
    }
    TDateTime Result;
    if (!TryEncodeTime(H, M, S, MS, Result))
        return false;
    Value = Result;
    return true;
}

using TScan = bool (*)(TScanner&, double&, const TFormatSettings&);

// S read by Scan with nothing but blanks after; Value untouched on failure.
bool ScanWhole(std::string_view S, TScan Scan, TDateTime& Value, const TFormatSettings& FS) {
    TScanner Sc{S};
    double V;
    // V is set only by a successful scan, so it is read only after this test.
    if (!Scan(Sc, V, FS) || !Sc.AtEnd())
        return false;
    Value = V;
    return true;
}

[[noreturn]] void Invalid(std::string_view S, const char* What) {
    throw EConvertError("'" + std::string(S) + "' is not a valid " + What);
}

TDateTime LocalNow() {
    const auto Clock = std::chrono::system_clock::now();
    const std::time_t T = std::chrono::system_clock::to_time_t(Clock);
    std::tm Local{};
    localtime_r(&T, &Local);
    // time_t holds whole seconds, so the milliseconds come from the original clock reading.
    const int64_t MSec =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock.time_since_epoch()).count() %
        1000;
    // tm_year counts from 1900 and tm_mon from 0. A leap second may be reported as 60, which
    // EncodeTime would refuse, hence the cap at 59.
    return EncodeDateTime(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour,
                          Local.tm_min, std::min(Local.tm_sec, 59), int(MSec < 0 ? 0 : MSec));
}

} // namespace

bool IsLeapYear(int Year) {
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int DaysInAMonth(int Year, int Month) {
    static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12)
        return 0;
    return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

int DaysInMonth(TDateTime Value) {
    const TDateParts D = DayToDate(Split(Value).Day);
    return DaysInAMonth(D.Year, D.Month);
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date) {
    // Month is checked before DaysInAMonth is asked, and Date is written only when the whole date
    // is valid.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
        Day > DaysInAMonth(Year, Month))
        return false;
    Date = double(DaysFromCivil(Year, Month, Day) + UnixDateDelta);
    return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
    TDateTime D;
    if (!TryEncodeDate(Year, Month, Day, D))
        throw EConvertError("Invalid argument to date encode");
    return D;
}

void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day) {
    const TDateParts D = DayToDate(Split(Value).Day);
    Year = D.Year;
    Month = D.Month;
    Day = D.Day;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time) {
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 ||
        MSec > 999)
        return false;
    Time = double(((int64_t(Hour) * 60 + Min) * 60 + Sec) * 1000 + MSec) / double(MSecsPerDay);
    return true;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
    TDateTime T;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, T))
        throw EConvertError("Invalid argument to time encode");
    return T;
}

void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec) {
    // Uses the same rounding as DecodeDate, so a moment that rounds up to midnight gives 0:00 here
    // and the next day there.
    const int64_t T = Split(Value).MSec;
    Hour = int(T / 3600000);
    Min = int(T / 60000 % 60);
    Sec = int(T / 1000 % 60);
    MSec = int(T % 1000);
}

bool TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec,
                       TDateTime& Value) {
    TDateTime D, T;
    if (!TryEncodeDate(Year, Month, Day, D) || !TryEncodeTime(Hour, Min, Sec, MSec, T))
        return false;
    // Adding the two doubles would be wrong for negative days: 1899-12-29 06:00 is -1 and 0.25,
    // which must become -1.25.
    Value = Compose(int64_t(D.Value), Split(T).MSec);
    return true;
}

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec) {
    const TDateTime D = EncodeDate(Year, Month, Day);
    const TDateTime T = EncodeTime(Hour, Min, Sec, MSec);
    return Compose(int64_t(D.Value), Split(T).MSec);
}

void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec,
                    int& MSec) {
    DecodeDate(Value, Year, Month, Day);
    DecodeTime(Value, Hour, Min, Sec, MSec);
}

TDateTime DateOf(TDateTime Value) {
    return double(Split(Value).Day);
}

TDateTime TimeOf(TDateTime Value) {
    return double(Split(Value).MSec) / double(MSecsPerDay);
}

int YearOf(TDateTime Value) {
    return DayToDate(Split(Value).Day).Year;
}

int MonthOf(TDateTime Value) {
    return DayToDate(Split(Value).Day).Month;
}

int DayOf(TDateTime Value) {
    return DayToDate(Split(Value).Day).Day;
}

TDateTime IncMonth(TDateTime Value, int NumberOfMonths) {
    const TParts P = Split(Value);
    const TDateParts D = DayToDate(P.Day);
    // Counts months from January of year 0: 31 January 2023 plus one is 24277, which gives year
    // 2023, remainder 1, hence February, and the day is cut to 28.
    const int64_t Months = int64_t(D.Year) * 12 + (D.Month - 1) + NumberOfMonths;
    // Rounds down for negative totals, so Month stays within 1..12; EncodeDate then raises
    // EConvertError for a year outside 1..9999.
    const int Year = int(Months >= 0 ? Months / 12 : (Months - 11) / 12);
    const int Month = int(Months - int64_t(Year) * 12) + 1;
    const TDateTime Day = EncodeDate(Year, Month, std::min(D.Day, DaysInAMonth(Year, Month)));
    return Compose(int64_t(Day.Value), P.MSec);
}

TDateTime IncYear(TDateTime Value, int NumberOfYears) {
    // Going through months applies the same day cut: 29 February plus one year is 28 February.
    return IncMonth(Value, NumberOfYears * 12);
}

TDateTime IncDay(TDateTime Value, int NumberOfDays) {
    const TParts P = Split(Value);
    // Works on the day part alone, since adding to the double breaks across zero: -1.25 + 2 is
    // 0.75, or 18:00, while this gives 1.25 and keeps 06:00.
    return Compose(P.Day + NumberOfDays, P.MSec);
}

int DayOfWeek(TDateTime Value) {
    const int64_t Day = Split(Value).Day;
    // Day 0, 1899-12-30, is a Saturday: (0 + 7 + 6) % 7 + 1 = 7. Adding 7 offsets the negative
    // remainder C++ gives for earlier days.
    return int(((Day % 7) + 7 + 6) % 7) + 1;
}

int DayOfTheWeek(TDateTime Value) {
    const int64_t Day = Split(Value).Day;
    // Same scheme with an offset of 5, so that day 0 gives 6, Saturday in a week starting on
    // Monday.
    return int(((Day % 7) + 7 + 5) % 7) + 1;
}

TDateTime StartOfTheMonth(TDateTime Value) {
    const TDateParts D = DayToDate(Split(Value).Day);
    return EncodeDate(D.Year, D.Month, 1);
}

TDateTime EndOfTheMonth(TDateTime Value) {
    const TDateParts D = DayToDate(Split(Value).Day);
    return EncodeDateTime(D.Year, D.Month, DaysInAMonth(D.Year, D.Month), 23, 59, 59, 999);
}

int DaysBetween(TDateTime A, TDateTime B) {
    // Wide: the two ends may lie at opposite limits of the range.
    const __int128 Span = __int128(LinearMSec(A)) - LinearMSec(B);
    // Counts full 24-hour spans, not calendar dates: 23:00 to 22:00 on the next day is 0.
    const __int128 Days = (Span < 0 ? -Span : Span) / MSecsPerDay;
    return Days > INT32_MAX ? INT32_MAX : int(Days);
}

// ---- Text ----

std::string FormatDateTime(std::string_view Format, TDateTime Value,
                           const TFormatSettings& Settings) {
    std::string Out;
    AppendFormat(Out, Format.empty() ? std::string_view("c") : Format, Value, Settings, 0);
    return Out;
}

std::string DateToStr(TDateTime Value, const TFormatSettings& Settings) {
    // Five d's stand for the settings' short date pattern, just as tt below stands for the long
    // time pattern.
    return FormatDateTime("ddddd", Value, Settings);
}

std::string TimeToStr(TDateTime Value, const TFormatSettings& Settings) {
    return FormatDateTime("tt", Value, Settings);
}

std::string DateTimeToStr(TDateTime Value, const TFormatSettings& Settings) {
    return FormatDateTime("c", Value, Settings);
}

bool TryStrToDate(std::string_view S, TDateTime& Value, const TFormatSettings& Settings) {
    return ScanWhole(S, ScanDate, Value, Settings);
}

TDateTime StrToDate(std::string_view S, const TFormatSettings& Settings) {
    TDateTime D;
    if (!TryStrToDate(S, D, Settings))
        Invalid(S, "date");
    return D;
}

TDateTime StrToDateDef(std::string_view S, TDateTime Default, const TFormatSettings& Settings) {
    TDateTime D;
    return TryStrToDate(S, D, Settings) ? D : Default;
}

bool TryStrToTime(std::string_view S, TDateTime& Value, const TFormatSettings& Settings) {
    return ScanWhole(S, ScanTime, Value, Settings);
}

TDateTime StrToTime(std::string_view S, const TFormatSettings& Settings) {
    TDateTime T;
    if (!TryStrToTime(S, T, Settings))
        Invalid(S, "time");
    return T;
}

bool TryStrToDateTime(std::string_view S, TDateTime& Value, const TFormatSettings& Settings) {
    TScanner Sc{S};
    double D;
    if (ScanDate(Sc, D, Settings)) {
        // A date with nothing after it means midnight.
        if (Sc.AtEnd()) {
            Value = D;
            return true;
        }
        double T;
        // Once a date has been read, the rest must be a valid time; the text is not tried again as
        // a time alone.
        if (!ScanTime(Sc, T, Settings) || !Sc.AtEnd())
            return false;
        Value = Compose(int64_t(D), Split(T).MSec);
        return true;
    }
    // Starts over from the beginning of S, because the failed date scan has already moved Sc:
    // "12:30" loses its 12 before the date separator is missed.
    return TryStrToTime(S, Value, Settings);
}

TDateTime StrToDateTime(std::string_view S, const TFormatSettings& Settings) {
    TDateTime D;
    if (!TryStrToDateTime(S, D, Settings))
        Invalid(S, "date and time");
    return D;
}

TDateTime StrToDateTimeDef(std::string_view S, TDateTime Default, const TFormatSettings& Settings) {
    TDateTime D;
    return TryStrToDateTime(S, D, Settings) ? D : Default;
}

// ---- The process clock ----

TDateTime Now() {
    if (ClockStopped.load())
        return StoppedAt.load();
    return LocalNow();
}

TDateTime Date() {
    // Each call reads the clock anew, so a date and a time that must belong together should be
    // taken from one Now value.
    return DateOf(Now());
}

TDateTime Time() {
    return TimeOf(Now());
}

void SetClockForTesting(TDateTime Value) {
    // The moment is stored before the flag, so a thread that sees the clock stopped also sees the
    // value it was stopped at.
    StoppedAt.store(Value.Value);
    ClockStopped.store(true);
}

void ResetClock() {
    ClockStopped.store(false);
}
