/*
 * Carries out fixed-point money arithmetic and conversion to and from text on one signed 64-bit
 * raw count. Operators widen to 128 bits, round where they divide, and pass the result through
 * CheckRange before FromRaw stores it. Text is rounded from its decimal digits in DecimalToRaw,
 * without passing through a double, and the throwing and defaulting parsers both rest on
 * TryStrToCurr.
 */
#include "platform/rtl/Currency.h"

#include "platform/rtl/DivRound.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

using int128 = __int128;
using uint128 = unsigned __int128;

[[noreturn]] void ZeroDivide() {
    throw EZeroDivide("Floating point division by zero");
}

int64_t CheckRange(int128 V) {
    if (V > int128(INT64_MAX) || V < int128(INT64_MIN))
        throw EOverflow("Floating point overflow");
    return int64_t(V);
}

// Exact decimal digits to raw ten-thousandths, half to even; false when out of range.
bool DecimalToRaw(const TFloatRec& R, int64_t& Raw) {
    if (R.Digits.empty()) {
        Raw = 0;
        return true;
    }
    // The digits stand after an implied point that Exponent shifts: 12.5 has digits 125 and
    // Exponent 2, so Keep is 6 and the loop pads to 125000.
    const int Keep = R.Exponent + 4; // digits left of the raw value's point
    // Nineteen digits reach at most 9999999999999999999, which fits uint64_t, so the loop below
    // cannot wrap.
    if (Keep > 19)
        return false;
    uint64_t Magnitude = 0;
    for (int I = 0; I < Keep; ++I)
        Magnitude = Magnitude * 10 + uint64_t(I < int(R.Digits.size()) ? R.Digits[I] - '0' : 0);
    if (Keep >= 0 && Keep < int(R.Digits.size())) {
        const char Next = R.Digits[Keep];
        // Digits carry no trailing zeros: anything after a '5' makes it more than half.
        const bool More = Next > '5' || (Next == '5' && int(R.Digits.size()) > Keep + 1);
        // On an exact half an odd magnitude goes up and an even one stays: 0.00015 and 0.00025
        // both become 2 raw.
        const bool Tie = Next == '5' && int(R.Digits.size()) == Keep + 1;
        if (More || (Tie && (Magnitude & 1) != 0)) {
            if (Magnitude == UINT64_MAX)
                return false;
            ++Magnitude;
        }
    }
    // The negative side reaches one further, so INT64_MIN is accepted; negating in unsigned
    // arithmetic keeps that value from overflowing.
    const uint64_t Limit = R.Negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    if (Magnitude > Limit)
        return false;
    Raw = R.Negative ? int64_t(0ull - Magnitude) : int64_t(Magnitude);
    return true;
}

} // namespace

Currency::Currency(double X) {
    if (!std::isfinite(X))
        throw EOverflow(std::isnan(X) ? "Invalid floating point operation"
                                      : "Floating point overflow");
    if (X == 0)
        return;
    int E;
    // frexp yields M in [0.5, 1), so scaling by 2^53 gives an integer holding the whole
    // significand.
    const double M = std::frexp(std::fabs(X), &E);
    const uint64_t Mantissa = uint64_t(std::ldexp(M, 53));
    E -= 53; // |X| = Mantissa * 2^E exactly
    const uint128 Scaled = uint128(Mantissa) * uint128(Scale);
    uint128 Q;
    if (E >= 0) {
        if (E > 62)
            throw EOverflow("Floating point overflow");
        Q = Scaled << E;
        if ((Q >> E) != Scaled)
            throw EOverflow("Floating point overflow");
    } else if (-E >= 127) {
        // Scaled is below 2^67, so what is left after such a shift is far less than half a unit.
        Q = 0;
    } else {
        const int S = -E;
        Q = Scaled >> S;
        const uint128 Rem = Scaled & ((uint128(1) << S) - 1);
        const uint128 Half = uint128(1) << (S - 1);
        // 0.03125 is exactly 312.5 units and stays at 312, while 0.09375 is 937.5 and goes to 938.
        if (Rem > Half || (Rem == Half && (Q & 1) != 0))
            ++Q;
    }
    const uint128 Limit = X < 0 ? uint128(INT64_MAX) + 1 : uint128(INT64_MAX);
    if (Q > Limit)
        throw EOverflow("Floating point overflow");
    FRaw = X < 0 ? int64_t(0ull - uint64_t(Q)) : int64_t(uint64_t(Q));
}

void Currency::RaiseOverflow() {
    throw EOverflow("Floating point overflow");
}

Currency Currency::operator-() const {
    return FromRaw(CheckRange(-int128(FRaw)));
}

Currency operator+(Currency A, Currency B) {
    return Currency::FromRaw(CheckRange(int128(A.FRaw) + B.FRaw));
}

Currency operator-(Currency A, Currency B) {
    return Currency::FromRaw(CheckRange(int128(A.FRaw) - B.FRaw));
}

Currency operator*(Currency A, Currency B) {
    // Both raw factors carry Scale, so one is divided out: 1.5 * 0.25 is 15000 * 2500 / 10000 =
    // 3750, or 0.375.
    return Currency::FromRaw(
        CheckRange(RtlDetail::DivRoundHalfEven(int128(A.FRaw) * B.FRaw, Currency::Scale)));
}

Currency operator/(Currency A, Currency B) {
    if (B.FRaw == 0)
        ZeroDivide();
    // The dividend is scaled up first to keep four decimals: 1 / 3 is 100000000 / 30000, rounded
    // to 3333.
    return Currency::FromRaw(
        CheckRange(RtlDetail::DivRoundHalfEven(int128(A.FRaw) * Currency::Scale, B.FRaw)));
}

Currency Currency::MulInt(Currency A, int64_t N) {
    return FromRaw(CheckRange(int128(A.FRaw) * N));
}

Currency Currency::DivInt(Currency A, int64_t N) {
    if (N == 0)
        ZeroDivide();
    return FromRaw(CheckRange(RtlDetail::DivRoundHalfEven(A.FRaw, N)));
}

std::string CurrToStr(Currency Value, const TFormatSettings& Settings) {
    const int64_t Raw = Value.Raw();
    const uint64_t Magnitude = Raw < 0 ? 0ull - uint64_t(Raw) : uint64_t(Raw);
    std::string Out = Raw < 0 ? "-" : "";
    Out += std::to_string(Magnitude / 10000);
    uint64_t Frac = Magnitude % 10000;
    if (Frac != 0) {
        std::string Digits = std::to_string(Frac);
        // Restores the zeros to_string leaves out: raw 1 gives 0001. Frac is not zero, so the
        // trimming loop stops at a nonzero digit.
        Digits.insert(0, 4 - Digits.size(), '0');
        while (Digits.back() == '0')
            Digits.pop_back();
        Out += Settings.DecimalSeparator;
        Out += Digits;
    }
    return Out;
}

bool TryStrToCurr(std::string_view S, Currency& Value, const TFormatSettings& Settings) {
    TFloatRec R;
    int64_t Raw;
    // Value is assigned only after both steps succeed, so a failed parse leaves it as it was.
    if (!TextToDecimal(S, Settings.DecimalSeparator, R) || !DecimalToRaw(R, Raw))
        return false;
    Value = Currency::FromRaw(Raw);
    return true;
}

Currency StrToCurr(std::string_view S, const TFormatSettings& Settings) {
    Currency C;
    if (!TryStrToCurr(S, C, Settings))
        throw EConvertError("'" + std::string(S) + "' is not a valid floating point value");
    return C;
}

Currency StrToCurrDef(std::string_view S, Currency Default, const TFormatSettings& Settings) {
    Currency C;
    return TryStrToCurr(S, C, Settings) ? C : Default;
}

std::string FormatCurr(std::string_view Format, Currency Value, const TFormatSettings& Settings) {
    if (Format.empty())
        return CurrToStr(Value, Settings);
    return FormatDecimal(Format, CurrToDecimal(Value), Settings);
}
