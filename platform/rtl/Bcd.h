#pragma once
// Exact decimal numbers of up to 38 digits, as BCD and FMTBCD fields hold them:
// a signed mantissa and a count of decimals (Scale). Results that need more
// digits lose decimals, rounded half to even; a result that cannot keep its
// integer digits raises EOverflow.

#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

class TBcd {
public:
    static constexpr int MaxDigits = 38;

    TBcd() = default;
    TBcd(int64_t Value);

    // Mantissa / 10^Scale; Scale 0..38, |Mantissa| below 10^38 (EOverflow
    // otherwise). Precision 0 takes the value's own.
    static TBcd FromParts(__int128 Mantissa, int Scale, int Precision = 0);

    __int128 Mantissa() const { return FMantissa; }
    int Scale() const { return FScale; }
    // Digits the value is declared with (NormalizeBcd sets it); otherwise its
    // own count of digits, at least Scale and at least 1.
    int Precision() const { return FPrecision; }
    bool IsZero() const { return FMantissa == 0; }
    bool IsNegative() const { return FMantissa < 0; }

    // By value: 1.5 equals 1.50.
    friend bool operator==(const TBcd& A, const TBcd& B);
    friend std::strong_ordering operator<=>(const TBcd& A, const TBcd& B);

private:
    __int128 FMantissa = 0;
    int FScale = 0;
    int FPrecision = 1;
};

// Reads the text as StrToCurr does (settings' decimal separator, exponent
// allowed); EConvertError "'...' is not a valid BCD value" otherwise.
TBcd StrToBcd(std::string_view S, const TFormatSettings& Settings = FormatSettings());
bool TryStrToBcd(std::string_view S, TBcd& Value,
                 const TFormatSettings& Settings = FormatSettings());
// Shortest text: no trailing zeros, no thousands separator.
std::string BcdToStr(const TBcd& Value, const TFormatSettings& Settings = FormatSettings());
// The FormatFloat pattern language over the exact digits; BcdToStr for an
// empty pattern.
std::string FormatBcd(std::string_view Format, const TBcd& Value,
                      const TFormatSettings& Settings = FormatSettings());

TBcd IntegerToBcd(int64_t Value);
TBcd CurrToBcd(Currency Value, int Precision = 32, int Decimals = 4);
// Half to even on the fourth decimal; EOverflow beyond the Currency range.
Currency BcdToCurr(const TBcd& Value);
// From the shortest digits of the double (0.1 gives exactly 0.1).
TBcd DoubleToBcd(double Value);
double BcdToDouble(const TBcd& Value);

// -1, 0 or 1.
int BcdCompare(const TBcd& A, const TBcd& B);
TBcd BcdAdd(const TBcd& A, const TBcd& B);
TBcd BcdSubtract(const TBcd& A, const TBcd& B);
TBcd BcdMultiply(const TBcd& A, const TBcd& B);
// Exact when the quotient ends within 38 digits, otherwise rounded half to even
// to 38 significant digits; EZeroDivide for a zero divisor.
TBcd BcdDivide(const TBcd& A, const TBcd& B);

// Exactly Scale decimals (rounded half to even) within Precision digits;
// EOverflow when the integer digits do not fit Precision - Scale.
TBcd NormalizeBcd(const TBcd& Value, int Precision, int Scale);
