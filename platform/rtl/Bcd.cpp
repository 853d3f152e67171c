/*
 * Does decimal arithmetic on values held as a signed mantissa of up to 38 digits and a count of
 * decimals, the scale. Operations work on magnitudes, with the sign kept apart, and go to a
 * 256-bit integer where 128 bits may not do. Reduce then drops decimals, rounding half to even,
 * until the result fits, and FromParts checks the ranges as it builds the value. Text and doubles
 * pass through TFloatRec, a digit string with a decimal exponent. A value too large for 38 digits
 * raises EOverflow.
 */
#include "platform/rtl/Bcd.h"

#include "platform/rtl/DivRound.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

using int128 = __int128;
using uint128 = unsigned __int128;

// Exact for N up to 38: 10^38 is below 2^128, 10^39 is not.
constexpr uint128 Pow10(int N) {
    uint128 P = 1;
    for (int I = 0; I < N; ++I)
        P *= 10;
    return P;
}

// 10^38 is also below 2^127, so a magnitude under the limit fits a signed 128-bit mantissa and can
// be negated.
constexpr uint128 Limit = Pow10(TBcd::MaxDigits); // mantissas stay below

[[noreturn]] void Overflow() {
    throw EOverflow("BCD overflow");
}

// An unsigned 256-bit intermediate, wide enough for a product of two mantissas
// or a mantissa scaled by 10^38.
struct U256 {
    uint64_t W[4] = {}; // least significant first

    static U256 From(uint128 V) {
        U256 R;
        R.W[0] = uint64_t(V);
        R.W[1] = uint64_t(V >> 64);
        return R;
    }
    bool FitsU128() const { return W[2] == 0 && W[3] == 0; }
    uint128 ToU128() const { return (uint128(W[1]) << 64) | W[0]; }
    bool IsZero() const { return (W[0] | W[1] | W[2] | W[3]) == 0; }

    void MulSmall(uint64_t M) {
        uint128 Carry = 0;
        for (uint64_t& Word : W) {
            // A 64-bit product plus a carry below 2^64 fits in 128 bits, so no step loses bits;
            // what is carried out of the top word is an overflow.
            const uint128 P = uint128(Word) * M + Carry;
            Word = uint64_t(P);
            Carry = P >> 64;
        }
        if (Carry != 0)
            Overflow();
    }
    // Divides in place, returns the remainder.
    uint64_t DivSmall(uint64_t D) {
        // Long division from the top word. Rem stays below D, so each partial quotient fits one
        // word.
        uint128 Rem = 0;
        for (int I = 3; I >= 0; --I) {
            const uint128 Cur = (Rem << 64) | W[I];
            W[I] = uint64_t(Cur / D);
            Rem = Cur % D;
        }
        return uint64_t(Rem);
    }
    void Add(const U256& B) {
        uint128 Carry = 0;
        for (int I = 0; I < 4; ++I) {
            const uint128 S = uint128(W[I]) + B.W[I] + Carry;
            W[I] = uint64_t(S);
            Carry = S >> 64;
        }
        if (Carry != 0)
            Overflow();
    }
    void Sub(const U256& B) { // requires *this >= B
        uint64_t Borrow = 0;
        for (int I = 0; I < 4; ++I) {
            const uint64_t A = W[I];
            const uint64_t D = A - B.W[I] - Borrow;
            // With equal words a borrow still passes on when the word below needed one.
            Borrow = (A < B.W[I] || (A == B.W[I] && Borrow)) ? 1 : 0;
            W[I] = D;
        }
    }
    // The top bit is dropped, so callers shift values below 2^255.
    void ShiftLeft1() {
        for (int I = 3; I > 0; --I)
            W[I] = (W[I] << 1) | (W[I - 1] >> 63);
        W[0] <<= 1;
    }
    bool Bit(int N) const { return (W[N / 64] >> (N % 64)) & 1; }
    void SetBit(int N) { W[N / 64] |= uint64_t(1) << (N % 64); }

    friend int Compare(const U256& A, const U256& B) {
        for (int I = 3; I >= 0; --I)
            if (A.W[I] != B.W[I])
                return A.W[I] < B.W[I] ? -1 : 1;
        return 0;
    }
};

void MulPow10(U256& V, int N) {
    // 10^19 is the largest power of ten that fits in 64 bits; a shift by 38 takes two of these
    // steps.
    for (; N >= 19; N -= 19)
        V.MulSmall(10000000000000000000ull);
    if (N > 0)
        V.MulSmall(uint64_t(Pow10(N)));
}

// B is split into 64-bit halves, each multiplied by A, and the upper product is moved up one word.
// That product has at most 192 bits, so its top word is zero and the move loses nothing.
U256 Multiply(uint128 A, uint128 B) {
    U256 Low = U256::From(A);
    Low.MulSmall(uint64_t(B));
    U256 High = U256::From(A);
    High.MulSmall(uint64_t(B >> 64));
    // The high half of B counts 2^64 times.
    High.W[3] = High.W[2];
    High.W[2] = High.W[1];
    High.W[1] = High.W[0];
    High.W[0] = 0;
    Low.Add(High);
    return Low;
}

// N / D by shift and subtract; the remainder is left in Rem.
U256 Divide(const U256& N, uint128 D, U256& Rem) {
    const U256 Divisor = U256::From(D);
    U256 Q;
    Rem = U256{};
    // One quotient bit a round, from the top. Rem is below D at the start of each round, so after
    // the shift one subtraction is enough. D must not be zero.
    for (int Bit = 255; Bit >= 0; --Bit) {
        Rem.ShiftLeft1();
        if (N.Bit(Bit))
            Rem.W[0] |= 1;
        if (Compare(Rem, Divisor) >= 0) {
            Rem.Sub(Divisor);
            Q.SetBit(Bit);
        }
    }
    return Q;
}

// 10^0 .. 10^38, the powers a 128-bit magnitude can reach.
constexpr std::array<uint128, TBcd::MaxDigits + 1> Powers10 = [] {
    std::array<uint128, TBcd::MaxDigits + 1> P{};
    for (int N = 0; N <= TBcd::MaxDigits; ++N)
        P[size_t(N)] = Pow10(N);
    return P;
}();

// By comparison with the powers of ten: a 128-bit division costs far more.
int DigitCount(uint128 V) {
    // Zero counts as one digit. The count stops at 39, which stands for anything of 10^38 or more.
    int N = 1;
    while (N <= TBcd::MaxDigits && V >= Powers10[size_t(N)])
        ++N;
    return N;
}

uint128 Magnitude(int128 V) {
    // Negated as unsigned, which is defined even for the lowest 128-bit value.
    return V < 0 ? uint128(0) - uint128(V) : uint128(V);
}

// The decimal digits of M, "0" for zero.
std::string DigitsOf(uint128 M) {
    std::string Digits;
    // The body runs at least once, so zero yields a digit.
    do {
        Digits.push_back(char('0' + int(M % 10)));
        M /= 10;
    } while (M > 0);
    return {Digits.rbegin(), Digits.rend()};
}

// A magnitude with Scale decimals brought within 38 digits and 38 decimals by
// dropping decimals, half to even. Sticky tells that nonzero digits were already
// dropped below the last one (an inexact quotient).
TBcd Reduce(U256 M, int Scale, bool Negative, bool Sticky = false) {
    const U256 Max = U256::From(Limit);
    int Dropped = -1; // last dropped digit
    while (Scale > TBcd::MaxDigits || Compare(M, Max) >= 0) {
        // With no decimals left, dropping a digit would change the size of the number, so it is an
        // overflow and not a rounding.
        if (Scale == 0)
            Overflow();
        // The digit dropped last decides the rounding; earlier nonzero ones only break a tie.
        // Dropping 51 from 251 leaves 2, last digit 5 and Sticky set, which rounds to 3. Dropping
        // 50 from 250 is a true tie and stays at the even 2.
        if (Dropped > 0)
            Sticky = true;
        Dropped = int(M.DivSmall(10));
        --Scale;
    }
    if (Dropped >= 0) {
        const bool Odd = (M.W[0] & 1) != 0;
        if (Dropped > 5 || (Dropped == 5 && (Sticky || Odd))) {
            U256 One;
            One.W[0] = 1;
            M.Add(One);
            if (Compare(M, Max) >= 0) { // 99..9 rounded up to 10^38: one more decimal goes
                if (Scale == 0)
                    Overflow();
                M.DivSmall(10);
                --Scale;
            }
        }
    }
    const uint128 V = M.ToU128();
    return TBcd::FromParts(Negative ? -int128(V) : int128(V), Scale);
}

// A quotient with its remainder: rounded on the remainder when it fits as it
// is, otherwise reduced with the remainder counted as dropped digits.
TBcd ReduceQuotient(U256 Q, int Scale, bool Negative, bool Inexact, const U256& Rem,
                    uint128 Divisor) {
    // A quotient that fits loses no digits in Reduce, so its remainder must be rounded here. One
    // that does not fit is rounded once, in Reduce, where the remainder counts as Sticky; rounding
    // in both places could shift the result.
    const U256 Max = U256::From(Limit);
    if (Scale <= TBcd::MaxDigits && Compare(Q, Max) < 0) {
        // Round on the remainder: compare 2 * Rem with the divisor.
        if (Inexact) {
            U256 Twice = Rem;
            Twice.ShiftLeft1();
            const int C = Compare(Twice, U256::From(Divisor));
            if (C > 0 || (C == 0 && (Q.W[0] & 1) != 0)) {
                U256 One;
                One.W[0] = 1;
                Q.Add(One);
            }
        }
        return Reduce(Q, Scale, Negative);
    }
    return Reduce(Q, Scale, Negative, Inexact);
}

// The value stays the same: 1.500 becomes 15 with scale 1. It stops at scale 0, so 100 keeps its
// zeros.
TBcd StripTrailingZeros(const TBcd& V) {
    int128 M = V.Mantissa();
    int S = V.Scale();
    while (S > 0 && M % 10 == 0) {
        M /= 10;
        --S;
    }
    return TBcd::FromParts(M, S);
}

TFloatRec ToDecimal(const TBcd& V) {
    TFloatRec R;
    if (V.IsZero())
        return R;
    std::string Digits = DigitsOf(Magnitude(V.Mantissa()));
    // The exponent places the point relative to the start of the digits, so it is taken before the
    // trailing zeros go. 12.50 is mantissa 1250 with scale 2: exponent 4 - 2 = 2, digits "125".
    // 0.05 has exponent 1 - 2 = -1.
    R.Exponent = int(Digits.size()) - V.Scale();
    while (!Digits.empty() && Digits.back() == '0')
        Digits.pop_back();
    R.Digits = std::move(Digits);
    R.Negative = V.IsNegative();
    return R;
}

// Returns false when the number is too large, which lets the Try function answer without an
// exception.
bool FromDecimal(const TFloatRec& R, TBcd& Value) {
    if (R.Digits.empty()) {
        Value = TBcd();
        return true;
    }
    if (R.Exponent > TBcd::MaxDigits)
        return false;
    // 77 digits cover every integer digit and more decimals than survive; a
    // longer tail only tells that something nonzero was dropped.
    const int Len = std::min(int(R.Digits.size()), 77);
    const bool Sticky = int(R.Digits.size()) > Len;
    // An exponent beyond the digits adds zeros: "12" with exponent 4 runs four rounds and gives
    // 1200 with scale 0.
    const int Total = std::max(Len, R.Exponent);
    U256 M;
    for (int I = 0; I < Total; ++I) {
        M.MulSmall(10);
        if (I < Len) {
            U256 D;
            D.W[0] = uint64_t(R.Digits[I] - '0');
            M.Add(D);
        }
    }
    try {
        Value = Reduce(M, std::max(Len - R.Exponent, 0), R.Negative, Sticky);
    } catch (const EOverflow&) {
        return false;
    }
    return true;
}

// A and B as magnitudes over the larger scale.
void Align(const TBcd& A, const TBcd& B, U256& MA, U256& MB, int& Scale) {
    // Scaling adds at most 38 digits to a mantissa of at most 38, so both results stay within 76
    // digits and fit 256 bits.
    Scale = std::max(A.Scale(), B.Scale());
    MA = U256::From(Magnitude(A.Mantissa()));
    MB = U256::From(Magnitude(B.Mantissa()));
    MulPow10(MA, Scale - A.Scale());
    MulPow10(MB, Scale - B.Scale());
}

TBcd AddSigned(const TBcd& A, const TBcd& B, bool NegateB) {
    const bool NA = A.IsNegative();
    // NegateB turns the addition into a subtraction. Zero is kept non-negative, since it has no
    // sign to flip.
    const bool NB = B.IsNegative() != NegateB && !B.IsZero();
    // Operands within 38 digits at the common scale add in 128 bits; only a
    // sum that needs rounding takes the wide way.
    {
        const int Scale = std::max(A.Scale(), B.Scale());
        const int KA = Scale - A.Scale();
        const int KB = Scale - B.Scale();
        const uint128 A0 = Magnitude(A.Mantissa());
        const uint128 B0 = Magnitude(B.Mantissa());
        if (DigitCount(A0) + KA <= TBcd::MaxDigits && DigitCount(B0) + KB <= TBcd::MaxDigits) {
            const uint128 MA = A0 * Powers10[size_t(KA)];
            const uint128 MB = B0 * Powers10[size_t(KB)];
            const bool Same = NA == NB;
            // Both terms are below 10^38, so their sum is below 2 * 10^38 and cannot wrap in 128
            // bits.
            const uint128 M = Same ? MA + MB : (MA >= MB ? MA - MB : MB - MA);
            // With different signs the larger magnitude gives the sign: 3 + (-5) has magnitude 2
            // and the sign of B.
            const bool Negative = Same || MA >= MB ? NA : NB;
            if (M < Limit)
                return TBcd::FromParts(Negative ? -int128(M) : int128(M), Scale);
        }
    }
    U256 MA, MB;
    int Scale;
    Align(A, B, MA, MB, Scale);
    if (NA == NB) {
        MA.Add(MB);
        return Reduce(MA, Scale, NA);
    }
    if (Compare(MA, MB) >= 0) {
        MA.Sub(MB);
        return Reduce(MA, Scale, NA);
    }
    MB.Sub(MA);
    return Reduce(MB, Scale, NB);
}

} // namespace

TBcd::TBcd(int64_t Value) : FMantissa(Value), FScale(0), FPrecision(DigitCount(Magnitude(Value))) {}

// The precision covers the digits, the scale and the one asked for: 0.05 is mantissa 5 with scale
// 2 and gets at least 2, though it has one digit. A mantissa or scale out of range raises
// EOverflow.
TBcd TBcd::FromParts(__int128 Mantissa, int Scale, int Precision) {
    if (Scale < 0 || Scale > MaxDigits || Magnitude(Mantissa) >= Limit)
        Overflow();
    TBcd B;
    B.FMantissa = Mantissa;
    B.FScale = Scale;
    B.FPrecision = std::max({DigitCount(Magnitude(Mantissa)), Scale, 1, Precision});
    return B;
}

// Compares by value, so 1.5 and 1.50 are equal although their scales differ.
bool operator==(const TBcd& A, const TBcd& B) {
    return BcdCompare(A, B) == 0;
}

std::strong_ordering operator<=>(const TBcd& A, const TBcd& B) {
    const int C = BcdCompare(A, B);
    return C < 0 ? std::strong_ordering::less
                 : (C > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

bool TryStrToBcd(std::string_view S, TBcd& Value, const TFormatSettings& Settings) {
    TFloatRec R;
    return TextToDecimal(S, Settings.DecimalSeparator, R) && FromDecimal(R, Value);
}

TBcd StrToBcd(std::string_view S, const TFormatSettings& Settings) {
    TBcd B;
    if (!TryStrToBcd(S, B, Settings))
        throw EConvertError("'" + std::string(S) + "' is not a valid BCD value");
    return B;
}

std::string BcdToStr(const TBcd& Value, const TFormatSettings& Settings) {
    const TBcd V = StripTrailingZeros(Value);
    std::string Digits = DigitsOf(Magnitude(V.Mantissa()));
    // Puts a zero before the point: 0.05 has digits "5" and scale 2, gets 3 - 1 = 2 zeros, and
    // "005" becomes "0.05".
    if (int(Digits.size()) <= V.Scale())
        Digits.insert(0, std::size_t(V.Scale() + 1) - Digits.size(), '0');
    if (V.Scale() > 0)
        Digits.insert(Digits.end() - V.Scale(), Settings.DecimalSeparator);
    return V.IsNegative() ? "-" + Digits : Digits;
}

std::string FormatBcd(std::string_view Format, const TBcd& Value, const TFormatSettings& Settings) {
    if (Format.empty())
        return BcdToStr(Value, Settings);
    return FormatDecimal(Format, ToDecimal(Value), Settings);
}

TBcd IntegerToBcd(int64_t Value) {
    return TBcd(Value);
}

TBcd CurrToBcd(Currency Value, int Precision, int Decimals) {
    // The raw currency value counts ten-thousandths, hence scale 4; rounding to Decimals and the
    // check against Precision follow.
    return NormalizeBcd(TBcd::FromParts(Value.Raw(), 4), Precision, Decimals);
}

Currency BcdToCurr(const TBcd& Value) {
    const int128 M = Value.Mantissa();
    int128 Raw;
    if (Value.Scale() <= 4) {
        const int128 Factor = int128(Pow10(4 - Value.Scale()));
        // Tested before multiplying so that the product cannot overflow. The bound admits 2^63,
        // the magnitude of the lowest int64; the exact range test below rejects it when positive.
        if (Magnitude(M) > (uint128(INT64_MAX) + 1) / uint128(Factor))
            Overflow();
        Raw = M * Factor;
    } else {
        // More than four decimals are rounded: 1.23455 is 123455 / 10 = 12345.5, which goes to the
        // even 12346, so 1.2346.
        Raw = RtlDetail::DivRoundHalfEven(M, int128(Pow10(Value.Scale() - 4)));
    }
    if (Raw > INT64_MAX || Raw < INT64_MIN)
        Overflow();
    return Currency::FromRaw(int64_t(Raw));
}

TBcd DoubleToBcd(double Value) {
    // NaN and the infinities have no decimal digits and raise EOverflow.
    if (!std::isfinite(Value))
        Overflow();
    TBcd B;
    if (!FromDecimal(FloatToDecimal(Value), B))
        Overflow();
    return B;
}

double BcdToDouble(const TBcd& Value) {
    // Going through the text lets from_chars round once, to the nearest double; converting the
    // mantissa and dividing could round twice. from_chars expects a point, hence the fixed
    // settings.
    std::string Text = BcdToStr(Value, FormatSettingsWithPoint());
    double D = 0;
    std::from_chars(Text.data(), Text.data() + Text.size(), D);
    return D;
}

int BcdCompare(const TBcd& A, const TBcd& B) {
    // Different signs settle the order without scaling. With equal signs the magnitudes decide,
    // and the answer is turned round for negatives: -3 is below -2.
    const int SA = A.IsNegative() ? -1 : (A.IsZero() ? 0 : 1);
    const int SB = B.IsNegative() ? -1 : (B.IsZero() ? 0 : 1);
    if (SA != SB)
        return SA < SB ? -1 : 1;
    U256 MA, MB;
    int Scale;
    Align(A, B, MA, MB, Scale);
    const int C = Compare(MA, MB);
    return SA < 0 ? -C : C;
}

TBcd BcdAdd(const TBcd& A, const TBcd& B) {
    return AddSigned(A, B, false);
}

TBcd BcdSubtract(const TBcd& A, const TBcd& B) {
    return AddSigned(A, B, true);
}

TBcd BcdMultiply(const TBcd& A, const TBcd& B) {
    // The product of two 38-digit mantissas has at most 76 digits and is exact here; rounding
    // happens once, in Reduce.
    const U256 P = Multiply(Magnitude(A.Mantissa()), Magnitude(B.Mantissa()));
    const bool Negative = A.IsNegative() != B.IsNegative() && !P.IsZero();
    return Reduce(P, A.Scale() + B.Scale(), Negative);
}

TBcd BcdDivide(const TBcd& A, const TBcd& B) {
    if (B.IsZero())
        throw EZeroDivide("BCD division by zero");
    if (A.IsZero())
        return TBcd();
    const uint128 MA = Magnitude(A.Mantissa());
    const uint128 MB = Magnitude(B.Mantissa());
    // As many decimals as keep 38 digits after the point, while the scaled
    // dividend stays within 76 digits.
    const int K = std::clamp(TBcd::MaxDigits + B.Scale() - A.Scale(), 0, 76 - DigitCount(MA));
    U256 N = U256::From(MA);
    MulPow10(N, K);
    U256 Rem;
    const U256 Q = Divide(N, MB, Rem);
    const bool Negative = A.IsNegative() != B.IsNegative();
    return StripTrailingZeros(
        ReduceQuotient(Q, A.Scale() - B.Scale() + K, Negative, !Rem.IsZero(), Rem, MB));
}

// Gives the value exactly Scale decimals and at most Precision digits in all. 12.345 at precision
// 4 and scale 2 is 12345 / 10 = 1234.5, rounded to the even 1234, so 12.34; at precision 3 it
// raises EOverflow. Arguments out of range are clamped, with Scale at most Precision.
TBcd NormalizeBcd(const TBcd& Value, int Precision, int Scale) {
    Precision = std::clamp(Precision, 1, TBcd::MaxDigits);
    Scale = std::clamp(Scale, 0, Precision);
    int128 M = Value.Mantissa();
    if (Scale >= Value.Scale()) {
        const uint128 Factor = Pow10(Scale - Value.Scale());
        // Both are powers of ten and divide exactly, so a mantissa that passes stays below the
        // limit once multiplied.
        if (Magnitude(M) >= Limit / Factor)
            Overflow();
        M *= int128(Factor);
    } else {
        M = RtlDetail::DivRoundHalfEven(M, int128(Pow10(Value.Scale() - Scale)));
    }
    if (Magnitude(M) >= Pow10(Precision))
        Overflow();
    return TBcd::FromParts(M, Scale, Precision);
}
