/*
 * Converts between numbers and text: integers, booleans, doubles and Currency, plus pattern
 * formatting and printf-like templates. Much of the floating-point work goes through TFloatRec, a
 * digit string with a sign and an exponent, where the value is 0.DIGITS times ten to Exponent, so
 * 123.45 is "12345" with Exponent 3. Values become such a record, are rounded on its decimal
 * digits and then laid out by a format or pattern section; plain numbers in general form and
 * simple numeric input skip the record for speed. Zero is an empty digit string, and code that
 * tests for zero relies on Normalize having run. The one shared state is a per-thread cache of
 * parsed patterns.
 */
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// ---- Decimal records ----

void Normalize(TFloatRec& R) {
    // Dropping a leading zero shifts the digits one place, so Exponent falls with it; trailing
    // zeros carry no value and go without a change. "00120" with Exponent 3 becomes "12" with
    // Exponent 1, both 1.2.
    std::size_t Lead = 0;
    while (Lead < R.Digits.size() && R.Digits[Lead] == '0')
        ++Lead;
    if (Lead > 0) {
        R.Digits.erase(0, Lead);
        R.Exponent -= int(Lead);
    }
    while (!R.Digits.empty() && R.Digits.back() == '0')
        R.Digits.pop_back();
    // Zero has one form: no digits, Exponent 0 and no sign. This is why a small negative number
    // that rounds to nothing prints without a minus.
    if (R.Digits.empty()) {
        R.Exponent = 0;
        R.Negative = false;
    }
}

// Keeps the first Keep digits, rounding half away from zero on the next one.
void RoundAt(TFloatRec& R, int Keep) {
    if (Keep >= int(R.Digits.size()))
        return;
    // The first digit lies more than one place below the last one kept, so the value is under half
    // a unit there and rounds to zero.
    if (Keep < 0) {
        R = TFloatRec{};
        return;
    }
    // Keep may be 0 here: 0.6 rounded to no decimals has "6" and Exponent 0, the 6 rounds up, and
    // the emptied string becomes "1" with Exponent 1.
    const bool Up = R.Digits[Keep] >= '5';
    R.Digits.resize(Keep);
    if (Up) {
        // Nines that carry over turn into trailing zeros, which the record does not store, so they
        // are simply removed. When nothing is left the carry makes a new leading digit: 9.99 to
        // one decimal goes from "999", Exponent 1, to "1", Exponent 2, which is 10.
        while (!R.Digits.empty() && R.Digits.back() == '9')
            R.Digits.pop_back();
        if (R.Digits.empty()) {
            R.Digits.assign(1, '1');
            ++R.Exponent;
        } else {
            ++R.Digits.back();
        }
    }
    Normalize(R);
}

// Exponent is the number of digits before the point, so Exponent + Decimals is how many digits to
// keep. 12.345 to two decimals keeps 2 + 2 digits and gives "1235".
void RoundToDecimals(TFloatRec& R, int Decimals) {
    if (!R.Digits.empty())
        RoundAt(R, R.Exponent + Decimals);
}

// Digit at position Index of the digit string, '0' outside it.
char DigitAt(const TFloatRec& R, int Index) {
    return Index >= 0 && Index < int(R.Digits.size()) ? R.Digits[Index] : '0';
}

// A negative Count gives an empty text, so callers pass a width difference without checking its
// sign.
std::string Repeat(char C, int Count) {
    return Count > 0 ? std::string(std::size_t(Count), C) : "";
}

// Integer digits with a separator between groups of three.
std::string GroupThousands(const std::string& Digits, const std::string& Separator) {
    std::string Out;
    const int N = int(Digits.size());
    for (int I = 0; I < N; ++I) {
        Out += Digits[I];
        // Left is the number of digits still to come; a separator goes in when it is a positive
        // multiple of three. 1234567 gets one after the 1 and one after the 4.
        const int Left = N - I - 1;
        if (Left > 0 && Left % 3 == 0)
            Out += Separator;
    }
    return Out;
}

// MinDigits counts digits without the sign: 5 with Plus and MinDigits 3 gives "+005". A longer
// exponent is not cut.
std::string ExponentText(int E, bool Plus, int MinDigits) {
    std::string Out;
    if (E < 0)
        Out += '-';
    else if (Plus)
        Out += '+';
    std::string N = std::to_string(E < 0 ? -E : E);
    Out += Repeat('0', MinDigits - int(N.size())) + N;
    return Out;
}

// ---- FloatToStrF over decimal digits ----

// General form of an already rounded record.
std::string GeneralText(const TFloatRec& R, int Precision, int ExpDigits,
                        const TFormatSettings& FS) {
    if (R.Digits.empty())
        return "0";
    std::string Out = R.Negative ? "-" : "";
    const int N = int(R.Digits.size());
    // Exponent is one more than the power of ten of the first digit. The plain form therefore
    // serves values from 0.00001 up to Precision integer digits; 1234567 rounded to 4 digits has
    // Exponent 7 and comes out as "1.235E6".
    if (R.Exponent > Precision || R.Exponent < -4) {
        Out += R.Digits[0];
        if (N > 1) {
            Out += FS.DecimalSeparator;
            Out.append(R.Digits, 1);
        }
        Out += 'E';
        Out += ExponentText(R.Exponent - 1, false, std::max(ExpDigits, 1));
        return Out;
    }
    if (R.Exponent <= 0) {
        Out += '0';
        Out += FS.DecimalSeparator;
        // A negative Exponent counts the zeros between the point and the first digit: "5" with
        // Exponent -1 is 0.05.
        Out += Repeat('0', -R.Exponent) + R.Digits;
        return Out;
    }
    // DigitAt fills in the trailing zeros that Normalize removed: 1200 is held as "12" with
    // Exponent 4.
    for (int I = 0; I < R.Exponent; ++I)
        Out += DigitAt(R, I);
    if (N > R.Exponent) {
        Out += FS.DecimalSeparator;
        Out.append(R.Digits, std::size_t(R.Exponent));
    }
    return Out;
}

// Number comes without a sign; the minus or the parentheses are placed here according to
// NegCurrFormat. Values outside the listed cases fall to the defaults, which also serve format 3
// for positive and format 8 for negative amounts.
std::string PlaceCurrency(const std::string& Number, bool Negative, const TFormatSettings& FS) {
    const std::string& C = FS.CurrencyString;
    if (!Negative) {
        switch (FS.CurrencyFormat) {
        case 0:
            return C + Number;
        case 1:
            return Number + C;
        case 2:
            return C + " " + Number;
        default:
            return Number + " " + C;
        }
    }
    switch (FS.NegCurrFormat) {
    case 0:
        return "(" + C + Number + ")";
    case 1:
        return "-" + C + Number;
    case 2:
        return C + "-" + Number;
    case 3:
        return C + Number + "-";
    case 4:
        return "(" + Number + C + ")";
    case 5:
        return "-" + Number + C;
    case 6:
        return Number + "-" + C;
    case 7:
        return Number + C + "-";
    case 9:
        return "-" + C + " " + Number;
    case 10:
        return Number + " " + C + "-";
    case 11:
        return C + " " + Number + "-";
    case 12:
        return C + " -" + Number;
    case 13:
        return Number + "- " + C;
    case 14:
        return "(" + C + " " + Number + ")";
    case 15:
        return "(" + Number + " " + C + ")";
    default:
        return "-" + Number + " " + C;
    }
}

// Takes the record by value because it rounds it in place. Precision is the number of significant
// digits; Digits is the minimum exponent length for ffGeneral and ffExponent, and the number of
// decimals for the other three formats.
std::string DecimalToText(TFloatRec R, TFloatFormat Format, int Precision, int Digits,
                          const TFormatSettings& FS) {
    Precision = std::clamp(Precision, 1, 19);
    switch (Format) {
    case ffGeneral:
        RoundAt(R, Precision);
        return GeneralText(R, Precision, std::clamp(Digits, 0, 4), FS);
    case ffExponent: {
        RoundAt(R, Precision);
        std::string Out = R.Negative ? "-" : "";
        // DigitAt supplies zeros past the stored digits, so the mantissa has exactly Precision
        // digits, and zero prints as a row of zeros.
        Out += DigitAt(R, 0);
        if (Precision > 1) {
            Out += FS.DecimalSeparator;
            for (int I = 1; I < Precision; ++I)
                Out += DigitAt(R, I);
        }
        Out += 'E';
        // A zero record has Exponent 0, which would print as a power of -1; its exponent is
        // written as 0 instead.
        Out += ExponentText(R.Digits.empty() ? 0 : R.Exponent - 1, true, std::clamp(Digits, 0, 4));
        return Out;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        Digits = std::clamp(Digits, 0, 18);
        // The tighter limit wins: the requested decimals or the total of significant digits.
        // Digits cut off by Precision are printed as zeros below.
        if (!R.Digits.empty())
            RoundAt(R, std::min(Precision, R.Exponent + Digits));
        // More integer digits than Precision would show digits that are not known, so the number
        // goes out in general form, which here means scientific notation without grouping or
        // currency sign.
        if (R.Exponent > Precision)
            return GeneralText(R, Precision, 0, FS);
        std::string Int;
        for (int I = 0; I < R.Exponent; ++I)
            Int += DigitAt(R, I);
        if (Int.empty())
            Int = "0";
        std::string Out = Format == ffFixed ? Int : GroupThousands(Int, FS.ThousandSeparator);
        if (Digits > 0) {
            Out += FS.DecimalSeparator;
            // The index may be negative, where DigitAt gives '0'. 0.05 has "5" and Exponent -1, so
            // two decimals read positions -1 and 0 and give "05".
            for (int I = 0; I < Digits; ++I)
                Out += DigitAt(R, R.Exponent + I);
        }
        if (Format == ffCurrency)
            return PlaceCurrency(Out, R.Negative, FS);
        return R.Negative ? "-" + Out : Out;
    }
    }
    // Reached only when Format holds a value outside the enumerators handled above.
    return {};
}

// The general form of FloatToDecimal's digits rounded to Precision, as
// DecimalToText writes it, without building the decimal record: numbers
// are written far more often than formatted.
std::string GeneralFloatText(double Value, int Precision, int ExpDigits, char Separator) {
    // Also true for minus zero, so it prints as "0". Value must be finite: the code below expects
    // an 'e' in the converted text, and FloatToStrF filters out the rest.
    if (Value == 0)
        return "0";
    char Shortest[32];
    const auto Written = std::to_chars(Shortest, Shortest + sizeof Shortest, std::fabs(Value),
                                       std::chars_format::scientific);
    // "d.ddde+x" or "de+x"
    const char* P = static_cast<const char*>(std::memchr(Shortest, 'e', std::size_t(Written.ptr - Shortest)));
    // Shortest round-trip output of a double has at most 17 significant digits, so this buffer and
    // the ones below are large enough for the Precision of up to 18 that the caller passes.
    char Digits[24];
    Digits[0] = Shortest[0];
    int Count = 1;
    // A mantissa with a point has its 'e' at index 3 or later, one without has it at index 1. The
    // digits after the point follow the first one, and Count becomes their total.
    if (P - Shortest > 2) {
        std::copy<const char*>(Shortest + 2, P, Digits + 1);
        Count += int(P - Shortest - 2);
    }
    int Exponent = 1;
    // std::from_chars does not accept a leading '+', so it is stepped over; a '-' is left for it
    // to read. The increment then turns d.ddd notation into the 0.ddd notation the records use.
    std::from_chars(P + 1 + (P[1] == '+'), Written.ptr, Exponent);
    ++Exponent;
    // Same rounding as RoundAt. 0.1 + 0.2 converts to 30000000000000004; at Precision 15 the next
    // digit is 0, so the tail is dropped, and stripping the zeros leaves 0.3.
    if (Count > Precision) {
        const bool Up = Digits[Precision] >= '5';
        Count = Precision;
        if (Up) {
            while (Count > 0 && Digits[Count - 1] == '9')
                --Count;
            if (Count == 0) {
                Digits[Count++] = '1';
                ++Exponent;
            } else {
                ++Digits[Count - 1];
            }
        }
    }
    // At least one digit stays, as the code below reads Digits[0] without a check.
    while (Count > 1 && Digits[Count - 1] == '0')
        --Count;

    char Out[64];
    char* O = Out;
    if (Value < 0)
        *O++ = '-';
    // The limits must stay equal to those in GeneralText, or the same number would look different
    // depending on the path taken.
    if (Exponent > Precision || Exponent < -4) {
        *O++ = Digits[0];
        if (Count > 1) {
            *O++ = Separator;
            O = std::copy(Digits + 1, Digits + Count, O);
        }
        *O++ = 'E';
        const int E = Exponent - 1;
        if (E < 0)
            *O++ = '-';
        char Number[8];
        const char* End = std::to_chars(Number, Number + sizeof Number, E < 0 ? -E : E).ptr;
        // Pads the exponent to ExpDigits, with at least one digit; the sign does not count.
        for (int Pad = std::max(ExpDigits, 1) - int(End - Number); Pad > 0; --Pad)
            *O++ = '0';
        O = std::copy<const char*>(Number, End, O);
    } else if (Exponent <= 0) {
        *O++ = '0';
        *O++ = Separator;
        O = std::fill_n(O, -Exponent, '0');
        O = std::copy(Digits, Digits + Count, O);
    } else {
        // Positions past the stored digits are the trailing zeros stripped above: 1200 has Count 2
        // and Exponent 4.
        for (int I = 0; I < Exponent; ++I)
            *O++ = I < Count ? Digits[I] : '0';
        if (Count > Exponent) {
            *O++ = Separator;
            O = std::copy(Digits + Exponent, Digits + Count, O);
        }
    }
    return std::string(Out, O);
}

// Blanks, a sign, digits and at most one separator with digits after it:
// the form stored numbers take, read without the decimal record. False
// (Value untouched) for any other text, which TextToDecimal then reads.
bool ReadPlainNumber(std::string_view S, char Separator, double& Value) {
    // Such a separator could not be told from a digit, a sign or a blank by the tests below, so
    // the text is left to TextToDecimal.
    if ((Separator >= '0' && Separator <= '9') || Separator == '-' || Separator == '+' ||
        Separator == ' ')
        return false;
    while (!S.empty() && S.front() == ' ')
        S.remove_prefix(1);
    while (!S.empty() && S.back() == ' ')
        S.remove_suffix(1);
    // The plus is removed because std::from_chars would refuse it. Plus is remembered so that
    // "+-5" is not taken as a signed number: its '-' then reaches the loop and fails.
    const bool Plus = !S.empty() && S.front() == '+';
    if (Plus)
        S.remove_prefix(1);
    // Short enough that the value is far from the double range's ends.
    constexpr std::size_t Longest = 40;
    if (S.empty() || S.size() > Longest)
        return false;
    char Text[Longest];
    std::size_t I = !Plus && S.front() == '-' ? 1 : 0;
    // Written in advance for a negative number, where the loop starts at index 1; without a minus
    // the first digit overwrites it.
    Text[0] = '-';
    bool Point = false;
    bool DigitBefore = false;
    for (; I < S.size(); ++I) {
        const char C = S[I];
        if (C >= '0' && C <= '9') {
            Text[I] = C;
            // Tracks whether the previous character was a digit. The separator needs one before it
            // and the text must end with one, so ".5" and "5." fail here and are read by
            // TextToDecimal.
            DigitBefore = true;
        } else if (C == Separator && !Point && DigitBefore) {
            Text[I] = '.';
            Point = true;
            DigitBefore = false;
        } else {
            return false;
        }
    }
    if (!DigitBefore)
        return false;
    // Parsed into a local so that Value stays as it was on failure.
    double D = 0;
    const auto Result = std::from_chars(Text, Text + S.size(), D);
    if (Result.ec != std::errc() || Result.ptr != Text + S.size())
        return false;
    Value = D == 0 ? 0 : D; // "-0" is zero, not minus zero
    return true;
}

// Expects NaN or an infinity; the sign of a NaN is not shown.
std::string NonFiniteText(double Value) {
    if (std::isnan(Value))
        return "NAN";
    return Value < 0 ? "-INF" : "INF";
}

// ---- FormatFloat patterns ----

enum TTokenKind { tkLiteral, tkInt, tkPoint, tkDec, tkExponent, tkThousands };

// For tkInt and tkDec, Text holds the placeholder itself, '0' or '#', which MeasureSection reads
// to find the minimum digit counts. Text is a view into the pattern, so a token must not outlive
// it.
struct TToken {
    TTokenKind Kind;
    std::string_view Text; // literal text
    char ExpChar = 'E';
    bool ExpPlus = false;
    int ExpDigits = 0;
};

// One section of a pattern, read into its tokens and measured.
struct TSection {
    std::string_view Text;
    std::vector<TToken> Tokens;
    int IntCount = 0; // integer placeholders
    int IntMin = 0;   // integer placeholders from the first '0' on
    int DecCount = 0; // decimal placeholders
    int DecMin = 0;   // decimal placeholders up to the last '0'
    bool Thousands = false;
    bool Scientific = false;
};

// Walks the tokens of a section and calls Visit for each.
template <class F> void ScanSection(std::string_view S, F&& Visit) {
    bool Point = false;
    bool Exponent = false;
    std::size_t I = 0;
    while (I < S.size()) {
        const char C = S[I];
        if (C == '"' || C == '\'') {
            const std::size_t End = S.find(C, I + 1);
            const std::size_t Stop = End == std::string_view::npos ? S.size() : End;
            Visit(TToken{tkLiteral, S.substr(I + 1, Stop - I - 1)});
            I = End == std::string_view::npos ? S.size() : End + 1;
            continue;
        }
        // Once an exponent has been read, digits, points and commas after it are ordinary text. A
        // second point, or an E without a sign after it, is also literal.
        if (!Exponent) {
            if (C == '0' || C == '#') {
                Visit(TToken{Point ? tkDec : tkInt, S.substr(I, 1)});
                ++I;
                continue;
            }
            if (C == '.' && !Point) {
                Point = true;
                Visit(TToken{tkPoint, {}});
                ++I;
                continue;
            }
            if (C == ',') {
                Visit(TToken{tkThousands, {}});
                ++I;
                continue;
            }
            if ((C == 'E' || C == 'e') && I + 1 < S.size() &&
                (S[I + 1] == '+' || S[I + 1] == '-')) {
                TToken T{tkExponent, {}, C, S[I + 1] == '+'};
                I += 2;
                // The zeros after the sign give the minimum exponent length, up to 4; further
                // zeros are consumed but add nothing.
                while (I < S.size() && S[I] == '0') {
                    ++T.ExpDigits;
                    ++I;
                }
                T.ExpDigits = std::min(T.ExpDigits, 4);
                Exponent = true;
                Visit(T);
                continue;
            }
        }
        // Literals are passed on byte by byte; a multi-byte UTF-8 character comes out whole
        // because its bytes stay in order.
        Visit(TToken{tkLiteral, S.substr(I, 1)});
        ++I;
    }
}

// Collects the tokens and the counts in one pass. "#,##0.00#" gives IntCount 4, IntMin 1, DecCount
// 3, DecMin 2 and Thousands.
TSection MeasureSection(std::string_view S) {
    TSection R;
    R.Text = S;
    int FirstZero = -1;
    ScanSection(S, [&](const TToken& T) {
        R.Tokens.push_back(T);
        switch (T.Kind) {
        case tkInt:
            if (T.Text[0] == '0' && FirstZero < 0)
                FirstZero = R.IntCount;
            ++R.IntCount;
            break;
        case tkDec:
            ++R.DecCount;
            if (T.Text[0] == '0')
                R.DecMin = R.DecCount;
            break;
        case tkExponent:
            R.Scientific = true;
            break;
        case tkThousands:
            R.Thousands = true;
            break;
        case tkLiteral:
        case tkPoint:
            break;
        }
    });
    // Placeholders after the first '0' count as required even when they are '#': "#0#" has IntMin
    // 2.
    R.IntMin = FirstZero < 0 ? 0 : R.IntCount - FirstZero;
    return R;
}

// Up to three sections; anything after a third ';' is ignored.
std::vector<std::string_view> SplitSections(std::string_view Format) {
    // The result has at least one entry, even for an empty Format, so callers can index the first
    // section without a check. Semicolons inside quotes do not split.
    std::vector<std::string_view> Sections;
    std::size_t Start = 0;
    char Quote = 0;
    for (std::size_t I = 0; I < Format.size(); ++I) {
        const char C = Format[I];
        if (Quote) {
            if (C == Quote)
                Quote = 0;
        } else if (C == '"' || C == '\'') {
            Quote = C;
        } else if (C == ';') {
            Sections.push_back(Format.substr(Start, I - Start));
            Start = I + 1;
            if (Sections.size() == 3)
                return Sections;
        }
    }
    Sections.push_back(Format.substr(Start));
    return Sections;
}

void RoundForSection(TFloatRec& V, const TSection& S) {
    if (V.Digits.empty())
        return;
    // In scientific form the placeholders on both sides of the point count as significant digits:
    // "0.00E+00" keeps three. At least one digit is kept, so rounding cannot reset the value to
    // zero.
    if (S.Scientific)
        RoundAt(V, std::max(S.IntCount + S.DecCount, 1));
    else
        RoundToDecimals(V, S.DecCount);
}

// V must already be rounded for S, because digits past the last decimal placeholder are cut
// without rounding. 1234.5 with "#,##0.00" has four integer digits, no padding and two decimals,
// and gives "1,234.50".
std::string ApplySection(const TSection& S, const TFloatRec& V, bool Minus,
                         const TFormatSettings& FS) {
    // The integer digits are the first IntDigits of the digit string behind
    // Pad zeros; DecLen decimals follow from DecFrom (trailing zeros cut down to DecMin).
    int IntDigits = 0;
    int DecFrom = 0;
    int Exp10 = 0;
    if (S.Scientific) {
        if (!V.Digits.empty()) {
            // As many leading digits as there are integer placeholders go before the point, and
            // the exponent makes up the difference. 12345 with "0.00E+00" has Exponent 5 and one
            // placeholder, so the result is "1.23E+04".
            Exp10 = V.Exponent - S.IntCount;
            IntDigits = S.IntCount;
        }
        DecFrom = S.IntCount;
    } else {
        IntDigits = std::max(V.Exponent, 0);
        // Below 0.1 this is negative, and DigitAt yields the zeros after the point.
        DecFrom = V.Exponent;
    }
    int DecLen = S.DecCount;
    // Zeros under optional '#' places are dropped from the right: "0.0#" shows 1.50 as "1.5",
    // while DecMin keeps the first decimal.
    while (DecLen > S.DecMin && DigitAt(V, DecFrom + DecLen - 1) == '0')
        --DecLen;
    // Leading zeros needed to reach IntMin: 5 with "000" has one digit and Pad 2, giving "005".
    const int Pad = std::max(S.IntMin - IntDigits, 0);
    const int N = IntDigits + Pad;

    const bool Group = S.Thousands && !S.Scientific;
    std::string Out;
    if (Minus)
        Out += '-';
    // FromRight is the place counted from the units digit, which is 1. Counting from the right
    // lets the separator test work whatever the number's length.
    auto EmitInt = [&](int FromRight) {
        const int I = N - FromRight;
        Out += I < Pad ? '0' : DigitAt(V, I - Pad);
        if (Group && FromRight > 1 && (FromRight - 1) % 3 == 0)
            Out += FS.ThousandSeparator;
    };
    int IntSeen = 0;
    bool IntWritten = false;
    int DecSeen = 0;
    for (const TToken& T : S.Tokens) {
        switch (T.Kind) {
        case tkInt: {
            // Pos is the place this placeholder stands for. The first placeholder also writes the
            // digits that exceed the pattern, so none are lost: 12345 with "00-00" gives "123-45".
            // A placeholder left of the number's first place writes nothing.
            const int Pos = S.IntCount - IntSeen;
            if (IntSeen == 0)
                for (int Q = N; Q > Pos; --Q)
                    EmitInt(Q);
            if (Pos <= N)
                EmitInt(Pos);
            ++IntSeen;
            IntWritten = true;
            break;
        }
        case tkPoint:
            // A pattern such as ".00" has no integer placeholder, so the integer part is written
            // before the point: 12.5 gives "12.50", while 0.5 gives ".50".
            if (!IntWritten) {
                for (int Q = N; Q >= 1; --Q)
                    EmitInt(Q);
                IntWritten = true;
            }
            // The separator goes with its decimals: 5 under "0.##" prints as "5", not "5." with
            // nothing after it.
            if (DecLen > 0)
                Out += FS.DecimalSeparator;
            break;
        case tkDec:
            if (DecSeen < DecLen)
                Out += DigitAt(V, DecFrom + DecSeen);
            ++DecSeen;
            break;
        case tkExponent:
            Out += T.ExpChar;
            Out += ExponentText(Exp10, T.ExpPlus, T.ExpDigits);
            break;
        case tkLiteral:
            Out.append(T.Text);
            break;
        case tkThousands:
            break;
        }
    }
    return Out;
}

// A pattern read once: its text and its sections (views of that text).
struct TPattern {
    // The sections are cut from the member Text, not from the argument, so the caller's buffer may
    // go away after construction.
    explicit TPattern(std::string_view Format) : Text(Format) {
        for (std::string_view Section : SplitSections(Text))
            Sections.push_back(MeasureSection(Section));
    }
    // A copy would hold sections that still view the other object's Text.
    TPattern(const TPattern&) = delete;
    TPattern& operator=(const TPattern&) = delete;

    const std::string Text;
    std::vector<TSection> Sections;
};

// is_transparent lets the cache be searched with a string_view, without building a std::string for
// each lookup.
struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view S) const { return std::hash<std::string_view>{}(S); }
};

// The patterns in use, each read on its first use; a thread keeps its own, so
// reading one needs no lock. Started afresh past a bound, as patterns built
// from data could grow it without end.
const TPattern& PatternOf(std::string_view Format) {
    constexpr std::size_t MaxPatterns = 256;
    // The patterns are held by pointer so that their address, and the text their sections view,
    // stay put when the map rehashes.
    thread_local std::unordered_map<std::string, std::unique_ptr<const TPattern>, TTextHash,
                                    std::equal_to<>>
        Patterns;
    if (const auto It = Patterns.find(Format); It != Patterns.end())
        return *It->second;
    if (Patterns.size() >= MaxPatterns)
        Patterns.clear();
    auto Pattern = std::make_unique<const TPattern>(Format);
    // The key is copied from Text; moving the pointer does not move the object it owns, so that
    // reference stays good during the insertion.
    return *Patterns.emplace(Pattern->Text, std::move(Pattern)).first->second;
}

// ---- Integer parsing ----

int DigitValue(char C, bool Hex) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (Hex) {
        if (C >= 'A' && C <= 'F')
            return C - 'A' + 10;
        if (C >= 'a' && C <= 'f')
            return C - 'a' + 10;
    }
    return -1;
}

// Bits is 32 or 64: the width the result must fit.
bool ParseInteger(std::string_view S, int Bits, int64_t& Value) {
    std::size_t I = 0;
    while (I < S.size() && S[I] == ' ')
        ++I;
    bool Negative = false;
    if (I < S.size() && (S[I] == '-' || S[I] == '+'))
        Negative = S[I++] == '-';
    bool Hex = false;
    if (I < S.size() && (S[I] == '$' || S[I] == 'x' || S[I] == 'X')) {
        Hex = true;
        ++I;
    } else if (I + 1 < S.size() && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
        Hex = true;
        I += 2;
    }
    // Catches an empty text as well as a sign or prefix with no digits after it.
    if (I >= S.size())
        return false;
    // Hexadecimal may use the full width as a bit pattern, so "$FFFFFFFF" is -1 in 32 bits.
    // Decimal is held to the signed range, with one more allowed for negatives so that -2147483648
    // is read.
    const uint64_t HexLimit = Bits == 32 ? 0xFFFFFFFFull : ~0ull;
    const uint64_t DecLimit =
        (Bits == 32 ? 0x7FFFFFFFull : 0x7FFFFFFFFFFFFFFFull) + (Negative ? 1 : 0);
    uint64_t Magnitude = 0;
    for (; I < S.size(); ++I) {
        const int D = DigitValue(S[I], Hex);
        if (D < 0)
            return false;
        if (Hex) {
            if (Magnitude > (HexLimit >> 4))
                return false;
            Magnitude = Magnitude * 16 + uint64_t(D);
        } else {
            // Tested before multiplying, so Magnitude cannot overflow. For 32 bits, 214748364
            // followed by 7 passes, as (2147483647 - 7) / 10 is 214748364; followed by 8 the bound
            // drops to 214748363 and it fails.
            if (Magnitude > (DecLimit - uint64_t(D)) / 10)
                return false;
            Magnitude = Magnitude * 10 + uint64_t(D);
        }
    }
    if (Bits == 32) {
        // Negated as unsigned, where wrapping is defined; the lowest negative value has no
        // positive counterpart in the signed type.
        const uint32_t Low = uint32_t(Negative ? 0u - uint32_t(Magnitude) : uint32_t(Magnitude));
        Value = int32_t(Low);
    } else {
        Value = int64_t(Negative ? 0ull - Magnitude : Magnitude);
    }
    return true;
}

[[noreturn]] void InvalidInteger(std::string_view S) {
    throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
}

// The three forms of each integer width: try, raise, default.
template <class T> bool TryParseInteger(std::string_view S, T& Value) {
    int64_t V;
    if (!ParseInteger(S, int(sizeof(T) * 8), V))
        return false;
    Value = T(V);
    return true;
}

template <class T> T ParseIntegerOrRaise(std::string_view S) {
    T V;
    if (!TryParseInteger(S, V))
        InvalidInteger(S);
    return V;
}

template <class T> T ParseIntegerOr(std::string_view S, T Default) {
    T V;
    return TryParseInteger(S, V) ? V : Default;
}

[[noreturn]] void InvalidFloat(std::string_view S) {
    throw EConvertError("'" + std::string(S) + "' is not a valid floating point value");
}

// False means the value is too large for a double; one too small becomes zero and succeeds. Value
// is not written on failure.
bool DecimalToDouble(const TFloatRec& R, double& Value) {
    if (R.Digits.empty()) {
        Value = 0;
        return true;
    }
    // A double ends near 1.8e308 and its smallest step is about 5e-324, so beyond these bounds the
    // outcome is known without parsing.
    if (R.Exponent > 400)
        return false;
    if (R.Exponent < -400) {
        Value = 0;
        return true;
    }
    // The point is fixed here because std::from_chars reads '.' whatever the locale or format
    // settings are.
    std::string Text = "0." + R.Digits + "e" + std::to_string(R.Exponent);
    double D = 0;
    const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), D);
    // The same error code reports overflow and underflow; the sign of Exponent tells them apart.
    if (Result.ec == std::errc::result_out_of_range) {
        if (R.Exponent > 0)
            return false;
        D = 0;
    } else if (Result.ec != std::errc()) {
        return false;
    }
    Value = R.Negative ? -D : D;
    return true;
}

// ---- Format ----

[[noreturn]] void FormatError(std::string_view Fmt) {
    throw EConvertError("Format '" + std::string(Fmt) + "' invalid or incompatible with argument");
}

bool IsInteger(const TVarRec& A) {
    return A.Kind() == TVarRec::vtInteger || A.Kind() == TVarRec::vtInt64 ||
           A.Kind() == TVarRec::vtUInt64;
}

// Each specifier reads as %[index:][-][width][.precision]type. Next is the argument to take next,
// and an index sets it, so "%1:s %s" uses arguments 1 and 2, counted from zero. Running out of
// arguments, a wrong argument kind or an unknown type raises EConvertError.
std::string FormatImpl(std::string_view Fmt, const TVarRec* Args, std::size_t Count,
                       const TFormatSettings& FS) {
    std::string Out;
    std::size_t Next = 0;
    std::size_t I = 0;
    const std::size_t N = Fmt.size();
    auto TakeArg = [&]() -> const TVarRec& {
        if (Next >= Count)
            FormatError(Fmt);
        return Args[Next++];
    };
    // Digits or '*' at I; -1 when neither.
    auto ReadNumber = [&]() -> int {
        if (I < N && Fmt[I] == '*') {
            ++I;
            const TVarRec& A = TakeArg();
            if (A.Kind() != TVarRec::vtInteger && A.Kind() != TVarRec::vtInt64)
                FormatError(Fmt);
            // The clamp bounds the padding a caller can ask for to 1048576; negative arguments
            // become -1, which reads as no width.
            return int(std::clamp<int64_t>(A.AsInt64(), -1, 1 << 20));
        }
        if (I >= N || Fmt[I] < '0' || Fmt[I] > '9')
            return -1;
        int64_t V = 0;
        while (I < N && Fmt[I] >= '0' && Fmt[I] <= '9') {
            V = std::min<int64_t>(V * 10 + (Fmt[I] - '0'), 1 << 20);
            ++I;
        }
        return int(V);
    };
    while (I < N) {
        const std::size_t Percent = Fmt.find('%', I);
        if (Percent == std::string_view::npos) {
            Out.append(Fmt.substr(I));
            break;
        }
        Out.append(Fmt.substr(I, Percent - I));
        I = Percent + 1;
        if (I >= N)
            FormatError(Fmt);
        if (Fmt[I] == '%') {
            Out += '%';
            ++I;
            continue;
        }
        // An index is a number (or '*') followed by ':'.
        const std::size_t Save = I;
        // ReadNumber may have consumed an argument through '*'. When no ':' follows, the number
        // was a width and not an index, so both the position and the argument counter go back and
        // it is read again after the '-' flag.
        const std::size_t SaveNext = Next;
        int Width = ReadNumber();
        if (I < N && Fmt[I] == ':') {
            if (Width < 0)
                FormatError(Fmt);
            Next = std::size_t(Width);
            ++I;
            Width = -1;
        } else {
            I = Save;
            Next = SaveNext;
            Width = -1;
        }
        bool Left = false;
        if (I < N && Fmt[I] == '-') {
            Left = true;
            ++I;
        }
        Width = ReadNumber();
        int Precision = -1;
        if (I < N && Fmt[I] == '.') {
            ++I;
            Precision = ReadNumber();
            // A point without a number, or a '*' argument below zero, means precision 0.
            if (Precision < 0)
                Precision = 0;
        }
        if (I >= N)
            FormatError(Fmt);
        const char Type = char(Fmt[I] >= 'a' && Fmt[I] <= 'z' ? Fmt[I] - 32 : Fmt[I]);
        ++I;
        // Taken after the '*' arguments, so the order in the list is width, precision, value.
        const TVarRec& A = TakeArg();
        std::string Text;
        switch (Type) {
        case 'D':
        case 'U':
        case 'X': {
            if (!IsInteger(A))
                FormatError(Fmt);
            bool Negative = false;
            uint64_t Magnitude;
            if (Type == 'D') {
                if (A.Kind() == TVarRec::vtUInt64) {
                    Magnitude = A.AsUInt64();
                } else {
                    Negative = A.AsInt64() < 0;
                    // Negated as unsigned so that the lowest int64 value gives its correct
                    // magnitude.
                    Magnitude = Negative ? 0ull - uint64_t(A.AsInt64()) : uint64_t(A.AsInt64());
                }
            } else if (A.Kind() == TVarRec::vtInteger) {
                // Cut to 32 bits so that -1 in a 32-bit argument shows as FFFFFFFF and not as
                // sixteen digits.
                Magnitude = uint32_t(A.AsInt64());
            } else {
                Magnitude = A.AsUInt64();
            }
            Text = Type == 'X' ? IntToHexBits(Magnitude, 1) : UIntToStr(Magnitude);
            // For integers the precision is a minimum digit count. The sign is added afterwards,
            // so -5 with "%.3d" becomes "-005".
            if (Precision > int(Text.size()))
                Text.insert(0, std::size_t(Precision) - Text.size(), '0');
            if (Negative)
                Text.insert(0, 1, '-');
            break;
        }
        case 'E':
        case 'F':
        case 'G':
        case 'N':
        case 'M': {
            TFloatRec R;
            // Significant digits for the fixed forms: 19 covers any Currency, whose raw 64-bit
            // value has at most 19 digits, and doubles use 18.
            int Digits = 19;
            if (A.Kind() == TVarRec::vtExtended) {
                if (!std::isfinite(A.AsDouble())) {
                    // Leaves the inner switch with the text set, so width and alignment still
                    // apply to it.
                    Text = NonFiniteText(A.AsDouble());
                    break;
                }
                R = FloatToDecimal(A.AsDouble());
                Digits = 18;
            } else if (A.Kind() == TVarRec::vtCurrency) {
                R = CurrToDecimal(A.AsCurrency());
            } else {
                FormatError(Fmt);
            }
            switch (Type) {
            case 'E':
                Text = DecimalToText(R, ffExponent, Precision < 0 ? 15 : Precision, 3, FS);
                break;
            case 'F':
                Text = DecimalToText(R, ffFixed, Digits, Precision < 0 ? 2 : Precision, FS);
                break;
            case 'G':
                Text = DecimalToText(R, ffGeneral, Precision < 0 ? 15 : Precision, 3, FS);
                break;
            case 'N':
                Text = DecimalToText(R, ffNumber, Digits, Precision < 0 ? 2 : Precision, FS);
                break;
            default:
                Text = DecimalToText(R, ffCurrency, Digits,
                                     Precision < 0 ? FS.CurrencyDecimals : Precision, FS);
            }
            break;
        }
        case 'S':
            if (A.Kind() != TVarRec::vtString)
                FormatError(Fmt);
            // Precision limits the text in code points, not bytes, so a UTF-8 character is not
            // split.
            Text = Precision >= 0 ? Utf8Copy(A.AsText(), 0, Precision) : std::string(A.AsText());
            break;
        default:
            FormatError(Fmt);
        }
        // Width is also measured in code points, which keeps columns of Cyrillic text aligned. A
        // missing width is -1 and gives no padding.
        const int Pad = Width - Utf8Length(Text);
        if (Pad > 0)
            Text = Left ? Text + Repeat(' ', Pad) : Repeat(' ', Pad) + Text;
        Out += Text;
    }
    return Out;
}

} // namespace

// ---- Integers ----

std::string IntToStr(int64_t Value) {
    return std::to_string(Value);
}

std::string UIntToStr(uint64_t Value) {
    return std::to_string(Value);
}

std::string IntToHexBits(uint64_t Value, int Digits) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string Out;
    // The loop runs at least once so that 0 gives "0". Digits is a minimum: 255 with 4 gives
    // "00FF", and longer values are not cut.
    do {
        Out.insert(Out.begin(), Hex[Value & 15]);
        Value >>= 4;
    } while (Value != 0);
    if (int(Out.size()) < Digits)
        Out.insert(0, std::size_t(Digits) - Out.size(), '0');
    return Out;
}

bool TryStrToInt(std::string_view S, int32_t& Value) {
    return TryParseInteger(S, Value);
}

int32_t StrToInt(std::string_view S) {
    return ParseIntegerOrRaise<int32_t>(S);
}

int32_t StrToIntDef(std::string_view S, int32_t Default) {
    return ParseIntegerOr(S, Default);
}

bool TryStrToInt64(std::string_view S, int64_t& Value) {
    return TryParseInteger(S, Value);
}

int64_t StrToInt64(std::string_view S) {
    return ParseIntegerOrRaise<int64_t>(S);
}

int64_t StrToInt64Def(std::string_view S, int64_t Default) {
    return ParseIntegerOr(S, Default);
}

// ---- Booleans ----

std::string BoolToStr(bool B, bool UseBoolStrs) {
    if (UseBoolStrs)
        return B ? "True" : "False";
    // Both forms can be read back: TryStrToBool takes the words in any letter case and treats a
    // number other than zero, such as -1, as true.
    return B ? "-1" : "0";
}

bool TryStrToBool(std::string_view S, bool& Value) {
    auto Same = [&](std::string_view W) {
        // The lengths are compared first because std::equal would otherwise read past the end of
        // W. W must be given in lower case, as just S is folded.
        return S.size() == W.size() &&
               std::equal(S.begin(), S.end(), W.begin(),
                          [](char A, char B) { return (A >= 'A' && A <= 'Z' ? A + 32 : A) == B; });
    };
    if (Same("true")) {
        Value = true;
        return true;
    }
    if (Same("false")) {
        Value = false;
        return true;
    }
    double D;
    if (!TryStrToFloat(S, D))
        return false;
    Value = D != 0;
    return true;
}

bool StrToBool(std::string_view S) {
    bool B;
    if (!TryStrToBool(S, B))
        throw EConvertError("'" + std::string(S) + "' is not a valid boolean value");
    return B;
}

bool StrToBoolDef(std::string_view S, bool Default) {
    bool B;
    return TryStrToBool(S, B) ? B : Default;
}

// ---- Decimal digits ----

TFloatRec FloatToDecimal(double Value) {
    TFloatRec R;
    // An infinity or NaN gives the same empty record as zero, so callers test for them beforehand.
    if (Value == 0 || !std::isfinite(Value))
        return R;
    char Buffer[64];
    // Without a precision std::to_chars writes the shortest digits that read back as the same
    // double, so 0.1 yields "1" and not its long binary expansion.
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, std::fabs(Value),
                                      std::chars_format::scientific);
    const std::string_view Text(Buffer, std::size_t(Result.ptr - Buffer));
    const std::size_t E = Text.find('e');
    for (std::size_t I = 0; I < E; ++I)
        if (Text[I] != '.')
            R.Digits += Text[I];
    // Moves from d.ddd to 0.ddd notation: 123.45 is written as 1.2345e+02, which gives Exponent 3.
    // The copy supplies the terminating NUL that atoi needs.
    R.Exponent = std::atoi(std::string(Text.substr(E + 1)).c_str()) + 1;
    R.Negative = Value < 0;
    Normalize(R);
    return R;
}

TFloatRec CurrToDecimal(Currency Value) {
    TFloatRec R;
    const int64_t Raw = Value.Raw();
    const uint64_t Magnitude = Raw < 0 ? 0ull - uint64_t(Raw) : uint64_t(Raw);
    R.Digits = std::to_string(Magnitude);
    // The raw value counts ten-thousandths, so the last four digits are decimals: 12500 has five
    // digits, Exponent 1, and is 1.25. No double is involved, so the amount stays exact.
    R.Exponent = int(R.Digits.size()) - 4;
    R.Negative = Raw < 0;
    Normalize(R);
    return R;
}

// Reads blanks, a sign, digits with an optional separator, an exponent and blanks. One digit on
// either side of the separator is enough. Value is set only on success.
bool TextToDecimal(std::string_view S, char DecimalSeparator, TFloatRec& Value) {
    std::size_t I = 0;
    const std::size_t N = S.size();
    while (I < N && S[I] == ' ')
        ++I;
    TFloatRec R;
    if (I < N && (S[I] == '-' || S[I] == '+'))
        R.Negative = S[I++] == '-';
    bool Any = false;
    while (I < N && S[I] >= '0' && S[I] <= '9') {
        R.Digits += S[I++];
        Any = true;
    }
    // Fixed before the decimals are read, as they add digits without moving the point. "012.50"
    // collects "01250" with Exponent 3, which Normalize turns into "125" with Exponent 2.
    R.Exponent = int(R.Digits.size());
    if (I < N && S[I] == DecimalSeparator) {
        ++I;
        while (I < N && S[I] >= '0' && S[I] <= '9') {
            R.Digits += S[I++];
            Any = true;
        }
    }
    if (!Any)
        return false;
    if (I < N && (S[I] == 'E' || S[I] == 'e')) {
        ++I;
        bool NegExp = false;
        if (I < N && (S[I] == '-' || S[I] == '+'))
            NegExp = S[I++] == '-';
        if (I >= N || S[I] < '0' || S[I] > '9')
            return false;
        int E = 0;
        while (I < N && S[I] >= '0' && S[I] <= '9') {
            // Capped so that a long run of exponent digits cannot overflow the int; the cap is
            // still far outside what DecimalToDouble accepts.
            E = std::min(E * 10 + (S[I] - '0'), 100000);
            ++I;
        }
        R.Exponent += NegExp ? -E : E;
    }
    while (I < N && S[I] == ' ')
        ++I;
    if (I != N)
        return false;
    Normalize(R);
    Value = std::move(R);
    return true;
}

// ---- Floating point ----

std::string FloatToStr(double Value, const TFormatSettings& Settings) {
    return FloatToStrF(Value, ffGeneral, 15, 0, Settings);
}

std::string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                        const TFormatSettings& Settings) {
    if (!std::isfinite(Value))
        return NonFiniteText(Value);
    // The general form has its own path without a record; the other formats go through
    // DecimalToText, which also raises a Precision below 1.
    if (Format == ffGeneral)
        return GeneralFloatText(Value, std::clamp(Precision, 1, 18), std::clamp(Digits, 0, 4),
                                Settings.DecimalSeparator);
    return DecimalToText(FloatToDecimal(Value), Format, std::min(Precision, 18), Digits, Settings);
}

std::string CurrToStrF(Currency Value, TFloatFormat Format, int Digits,
                       const TFormatSettings& Settings) {
    return DecimalToText(CurrToDecimal(Value), Format, 19, Digits, Settings);
}

bool TryStrToFloat(std::string_view S, double& Value, const TFormatSettings& Settings) {
    // The quick reader takes plain numbers; exponents, a missing digit beside the separator and
    // longer texts go on to the full parser, which also decides on failure.
    if (ReadPlainNumber(S, Settings.DecimalSeparator, Value))
        return true;
    TFloatRec R;
    return TextToDecimal(S, Settings.DecimalSeparator, R) && DecimalToDouble(R, Value);
}

double StrToFloat(std::string_view S, const TFormatSettings& Settings) {
    double D;
    if (!TryStrToFloat(S, D, Settings))
        InvalidFloat(S);
    return D;
}

double StrToFloatDef(std::string_view S, double Default, const TFormatSettings& Settings) {
    double D;
    return TryStrToFloat(S, D, Settings) ? D : Default;
}

std::string FormatFloat(std::string_view Format, double Value, const TFormatSettings& Settings) {
    // Checked before the pattern is used, because FloatToDecimal would turn these values into
    // zero.
    if (!std::isfinite(Value))
        return NonFiniteText(Value);
    if (Format.empty())
        return FloatToStr(Value, Settings);
    return FormatDecimal(Format, FloatToDecimal(Value), Settings);
}

std::string FormatDecimal(std::string_view Format, const TFloatRec& Value,
                          const TFormatSettings& Settings) {
    if (Format.empty())
        return DecimalToText(Value, ffGeneral, 19, 0, Settings);
    const std::vector<TSection>& Sections = PatternOf(Format).Sections;
    // A section that is there but empty (",0.00;-,0.00;") shows its values as empty text.
    std::size_t Index = 0;
    // With three sections zero has its own; with fewer it uses the first. A negative value uses
    // the second when there is one.
    if (Value.Digits.empty()) {
        if (Sections.size() > 2)
            Index = 2;
    } else if (Value.Negative && Sections.size() > 1) {
        Index = 1;
    }
    if (Sections[Index].Text.empty())
        return {};
    TFloatRec V = Value;
    RoundForSection(V, Sections[Index]);
    // Rounding can turn a small value into zero, and the section is then chosen again. -0.001
    // under "0.00;(0.00)" starts in the second section, rounds to zero and is shown by the first
    // as "0.00". No second rounding is needed, as zero stays zero.
    if (V.Digits.empty() && Index != 2) {
        Index = Sections.size() > 2 ? 2 : 0;
        if (Sections[Index].Text.empty())
            return {};
    }
    // The negative section carries its own sign; the first shows the minus.
    return ApplySection(Sections[Index], V, V.Negative && Index == 0, Settings);
}

// ---- Format ----

std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args,
                   const TFormatSettings& Settings) {
    return FormatImpl(Fmt, Args.begin(), Args.size(), Settings);
}

std::string Format(std::string_view Fmt, const std::vector<TVarRec>& Args,
                   const TFormatSettings& Settings) {
    return FormatImpl(Fmt, Args.data(), Args.size(), Settings);
}
