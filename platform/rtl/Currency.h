#pragma once
// Money: a signed 64-bit count of ten-thousandths, exact in text both ways.
// Arithmetic rounds half to even to four decimals and never wraps: a result out
// of range raises EOverflow, a division by zero EZeroDivide.

#include "platform/rtl/FormatSettings.h"

#include <compare>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    // Whole amounts convert implicitly and exactly.
    template <std::integral T>
    requires(!std::same_as<T, bool>) constexpr Currency(T Value) : FRaw(FromInteger(Value)) {}
    // The binary value of X, rounded half to even on the fourth decimal.
    explicit Currency(double X);

    static constexpr Currency FromRaw(int64_t Raw) {
        Currency C;
        C.FRaw = Raw;
        return C;
    }
    static constexpr Currency MaxValue() { return FromRaw(INT64_MAX); }
    static constexpr Currency MinValue() { return FromRaw(INT64_MIN); }

    constexpr int64_t Raw() const { return FRaw; }
    double ToDouble() const { return double(FRaw) / double(Scale); }

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency, Currency) = default;

    Currency operator-() const;
    Currency operator+() const { return *this; }
    friend Currency operator+(Currency A, Currency B);
    friend Currency operator-(Currency A, Currency B);
    friend Currency operator*(Currency A, Currency B);
    friend Currency operator/(Currency A, Currency B);

    template <std::integral T>
    requires(!std::same_as<T, bool>) friend Currency operator*(Currency A, T N) {
        return MulInt(A, CheckedInt64(N));
    }
    template <std::integral T>
    requires(!std::same_as<T, bool>) friend Currency operator*(T N, Currency A) {
        return MulInt(A, CheckedInt64(N));
    }
    template <std::integral T>
    requires(!std::same_as<T, bool>) friend Currency operator/(Currency A, T N) {
        return DivInt(A, CheckedInt64(N));
    }

    Currency& operator+=(Currency B) { return *this = *this + B; }
    Currency& operator-=(Currency B) { return *this = *this - B; }
    Currency& operator*=(Currency B) { return *this = *this * B; }
    Currency& operator/=(Currency B) { return *this = *this / B; }

private:
    template <std::integral T> static constexpr int64_t CheckedInt64(T N) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
            if (N > T(INT64_MAX))
                RaiseOverflow();
        }
        return int64_t(N);
    }
    template <std::integral T> static constexpr int64_t FromInteger(T Value) {
        constexpr int64_t Limit = INT64_MAX / Scale;
        if constexpr (std::is_signed_v<T>) {
            if (int64_t(Value) > Limit || int64_t(Value) < -Limit)
                RaiseOverflow();
        } else {
            if (uint64_t(Value) > uint64_t(Limit))
                RaiseOverflow();
        }
        return int64_t(Value) * Scale;
    }
    [[noreturn]] static void RaiseOverflow();
    static Currency MulInt(Currency A, int64_t N);
    static Currency DivInt(Currency A, int64_t N);

    int64_t FRaw = 0;
};

// Shortest text: no trailing zeros, no thousands separator ("12,5", "-0,0001", "0").
std::string CurrToStr(Currency Value, const TFormatSettings& Settings = FormatSettings());

// Reads blanks, sign, digits with the settings' decimal separator, an optional
// exponent; more than four decimals round half to even. EConvertError "'...' is
// not a valid floating point value" on other text or a value out of range.
Currency StrToCurr(std::string_view S, const TFormatSettings& Settings = FormatSettings());
bool TryStrToCurr(std::string_view S, Currency& Value,
                  const TFormatSettings& Settings = FormatSettings());
Currency StrToCurrDef(std::string_view S, Currency Default,
                      const TFormatSettings& Settings = FormatSettings());

// Formats with the FormatFloat pattern language from the exact amount.
std::string FormatCurr(std::string_view Format, Currency Value,
                       const TFormatSettings& Settings = FormatSettings());
