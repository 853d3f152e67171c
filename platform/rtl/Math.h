#pragma once
// The runtime's rounding and comparison of numbers.

#include <concepts>
#include <cstdint>
#include <type_traits>

using TValueRelationship = int;
constexpr TValueRelationship LessThanValue = -1;
constexpr TValueRelationship EqualsValue = 0;
constexpr TValueRelationship GreaterThanValue = 1;

// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4). EOverflow when the value
// does not fit 64 bits or is not a number.
int64_t Round(double X);
// Toward zero. EOverflow as Round.
int64_t Trunc(double X);
// Integer part and fractional part, both with the sign of X.
double Int(double X);
double Frac(double X);

// X rounded to a power of ten, ties to even: RoundTo(1.125, -2) = 1.12,
// RoundTo(1250, 2) = 1200. Digit in -37..37.
double RoundTo(double X, int Digit);
// Ties away from zero, computed as the runtime does: Trunc(X / 10^Digit + 0.5)
// * 10^Digit (with -0.5 below zero), so a value just below a tie in binary may
// still round up.
double SimpleRoundTo(double X, int Digit = -2);

// Base to the power Exponent (0^0 is 1; a negative base with a fractional
// exponent gives NaN).
double Power(double Base, double Exponent);
double IntPower(double Base, int Exponent);

// Equal within Epsilon; Epsilon 0 takes a tolerance of 1E-12 relative to the
// smaller magnitude (at least 1E-12).
bool SameValue(double A, double B, double Epsilon = 0);
TValueRelationship CompareValue(double A, double B, double Epsilon = 0);

template <std::integral T> TValueRelationship CompareValue(T A, T B) {
    return A < B ? LessThanValue : (A > B ? GreaterThanValue : EqualsValue);
}

template <class A, class B = A>
requires std::is_arithmetic_v<A> && std::is_arithmetic_v<B> std::common_type_t<A, B>
IfThen(bool Condition, A True, B False = B{}) {
    return Condition ? std::common_type_t<A, B>(True) : std::common_type_t<A, B>(False);
}
