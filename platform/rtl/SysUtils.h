#pragma once
// Number and boolean text conversions and the runtime's formatting routines
// (FormatFloat patterns, Format with its argument list). Every routine that
// writes or reads a decimal separator takes the process settings unless handed
// its own.

#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// ---- Integers ----

std::string IntToStr(int64_t Value);
std::string UIntToStr(uint64_t Value);

std::string IntToHexBits(uint64_t Value, int Digits);
// Upper-case hexadecimal of Value's own width, at least Digits digits:
// IntToHex(-1, 2) is "FFFFFFFF" for a 32-bit value.
template <std::integral T> std::string IntToHex(T Value, int Digits) {
    return IntToHexBits(uint64_t(std::make_unsigned_t<T>(Value)), Digits);
}

// Leading blanks, an optional sign, decimal digits or "$"/"0x" and hexadecimal
// digits (hexadecimal may use the whole unsigned range, read as two's
// complement); nothing after. EConvertError "'...' is not a valid integer
// value" on other text and on overflow.
int32_t StrToInt(std::string_view S);
int32_t StrToIntDef(std::string_view S, int32_t Default);
bool TryStrToInt(std::string_view S, int32_t& Value);
int64_t StrToInt64(std::string_view S);
int64_t StrToInt64Def(std::string_view S, int64_t Default);
bool TryStrToInt64(std::string_view S, int64_t& Value);

// ---- Booleans ----

// "-1"/"0", or "True"/"False" with UseBoolStrs.
std::string BoolToStr(bool B, bool UseBoolStrs = false);
// "True"/"False" in any case, or a number (non-zero is true). EConvertError
// "'...' is not a valid boolean value" otherwise.
bool StrToBool(std::string_view S);
bool StrToBoolDef(std::string_view S, bool Default);
bool TryStrToBool(std::string_view S, bool& Value);

// ---- Decimal digits ----

// A decimal value as 0.Digits x 10^Exponent: Digits without leading or trailing
// zeros, empty for zero (then Exponent is 0 and Negative false).
struct TFloatRec {
    int Exponent = 0;
    bool Negative = false;
    std::string Digits;
};

// The shortest digits that read back as Value (so 2.675 gives "2675", not the
// longer expansion of its binary value). Value must be finite.
TFloatRec FloatToDecimal(double Value);
// The exact digits of a money amount.
TFloatRec CurrToDecimal(Currency Value);
// Reads blanks, sign, digits, DecimalSeparator, digits, an optional exponent
// ("E", sign, digits), blanks; false on anything else or when no digit is given.
bool TextToDecimal(std::string_view S, char DecimalSeparator, TFloatRec& Value);

// ---- Floating point ----

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Fifteen significant digits, no trailing zeros; scientific ("1E15", "1,5E-7")
// when the value has more than fifteen integer digits or is below 0.00001.
std::string FloatToStr(double Value, const TFormatSettings& Settings = FormatSettings());
// The runtime's FloatToStrF: Precision significant digits (1..18); Digits is
// the count of decimals for ffFixed/ffNumber/ffCurrency and the minimum count of
// exponent digits (0..4) for ffGeneral/ffExponent.
std::string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                        const TFormatSettings& Settings = FormatSettings());
std::string CurrToStrF(Currency Value, TFloatFormat Format, int Digits,
                       const TFormatSettings& Settings = FormatSettings());

// Text as TextToDecimal reads it with the settings' decimal separator.
// EConvertError "'...' is not a valid floating point value" on other text or a
// value beyond the double range.
double StrToFloat(std::string_view S, const TFormatSettings& Settings = FormatSettings());
double StrToFloatDef(std::string_view S, double Default,
                     const TFormatSettings& Settings = FormatSettings());
bool TryStrToFloat(std::string_view S, double& Value,
                   const TFormatSettings& Settings = FormatSettings());

// The runtime's pattern language: up to three ';'-separated sections (positive;
// negative; zero; a missing one falls back to the first, one that is there but
// empty shows its values as empty text), '0' and '#' digit
// placeholders, the first '.' as the decimal point, ',' for thousands
// separators, "E+"/"E-" (or lower case) with '0's for scientific notation,
// quoted literals, any other character literal. Rounds half away from zero on
// the decimal digits; a value that rounds to zero takes the zero section (or
// the first without a minus sign). An empty pattern gives FloatToStr.
std::string FormatFloat(std::string_view Format, double Value,
                        const TFormatSettings& Settings = FormatSettings());
// The same pattern language over exact decimal digits (money, BCD).
std::string FormatDecimal(std::string_view Format, const TFloatRec& Value,
                          const TFormatSettings& Settings = FormatSettings());

// ---- Format ----

// One argument of Format. Views its text: lives only as long as the argument
// it was made from.
class TVarRec {
public:
    enum TKind { vtInteger, vtInt64, vtUInt64, vtExtended, vtCurrency, vtString, vtBoolean };

    TVarRec(int V) : FKind(vtInteger), FInt(V) {}
    TVarRec(long V) : FKind(vtInt64), FInt(V) {}
    TVarRec(long long V) : FKind(vtInt64), FInt(V) {}
    TVarRec(unsigned V) : FKind(vtUInt64), FUInt(V) {}
    TVarRec(unsigned long V) : FKind(vtUInt64), FUInt(V) {}
    TVarRec(unsigned long long V) : FKind(vtUInt64), FUInt(V) {}
    TVarRec(double V) : FKind(vtExtended), FDouble(V) {}
    TVarRec(Currency V) : FKind(vtCurrency), FCurrency(V) {}
    TVarRec(const std::string& V) : FKind(vtString), FText(V) {}
    TVarRec(std::string_view V) : FKind(vtString), FText(V) {}
    TVarRec(const char* V) : FKind(vtString), FText(V ? V : "") {}
    TVarRec(bool V) : FKind(vtBoolean), FInt(V) {}
    // A char is neither a number nor a text here; say which.
    TVarRec(char) = delete;

    TKind Kind() const { return FKind; }
    // Integers (and Booleans) read as either width, two's complement.
    int64_t AsInt64() const { return FKind == vtUInt64 ? int64_t(FUInt) : FInt; }
    uint64_t AsUInt64() const { return FKind == vtUInt64 ? FUInt : uint64_t(FInt); }
    double AsDouble() const { return FDouble; }
    Currency AsCurrency() const { return FCurrency; }
    std::string_view AsText() const { return FText; }

private:
    TKind FKind;
    union {
        int64_t FInt;
        uint64_t FUInt;
        double FDouble;
        Currency FCurrency;
    };
    std::string_view FText;
};

// The runtime's Format: %s %d %u %x %X %e %f %g %n %m and %%, each as
// %[index:][-][width][.precision]type, width and precision also '*' (taken
// from the arguments). EConvertError "Format '...' invalid or incompatible with
// argument" on a bad specifier, a missing argument or one of the wrong kind.
std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args,
                   const TFormatSettings& Settings = FormatSettings());
std::string Format(std::string_view Fmt, const std::vector<TVarRec>& Args,
                   const TFormatSettings& Settings = FormatSettings());
