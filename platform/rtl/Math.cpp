/*
 * Rounds doubles and compares them within a tolerance. Round and Trunc drop the fraction while
 * still in double, then share ToInt64 for the range check; the other roundings stay in double
 * throughout. CompareValue asks SameValue first, so order is decided only outside the tolerance.
 */
#include "platform/rtl/Math.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DoubleResolution = 1E-12;

// Doubles from -2^63 up to, not including, 2^63 fit int64.
int64_t ToInt64(double X) {
    if (std::isnan(X))
        throw EOverflow("Invalid floating point operation");
    // The cast is undefined outside this range, so the test comes first. NaN needs its own test
    // above because it fails both comparisons.
    if (X < -9223372036854775808.0 || X >= 9223372036854775808.0)
        throw EOverflow("Floating point overflow");
    return static_cast<int64_t>(X);
}

double Pow10(int N) {
    return std::pow(10.0, N);
}

} // namespace

int64_t Round(double X) {
    return ToInt64(std::nearbyint(X));
}

int64_t Trunc(double X) {
    return ToInt64(std::trunc(X));
}

double Int(double X) {
    return std::trunc(X);
}

double Frac(double X) {
    return X - std::trunc(X);
}

double RoundTo(double X, int Digit) {
    // Multiplying by an exact power keeps 2.675 (just below the tie in binary)
    // below it; dividing by the inexact 0.01 would not.
    if (Digit < 0) {
        const double Factor = Pow10(-Digit);
        return std::nearbyint(X * Factor) / Factor;
    }
    const double Factor = Pow10(Digit);
    return std::nearbyint(X / Factor) * Factor;
}

double SimpleRoundTo(double X, int Digit) {
    const double Factor = Digit < 0 ? 1.0 / Pow10(-Digit) : Pow10(Digit);
    // Below zero the half is subtracted so that trunc moves outward: -1250 with Digit 2 gives
    // -12.5 - 0.5 = -13, then -1300.
    if (X < 0)
        return std::trunc(X / Factor - 0.5) * Factor;
    return std::trunc(X / Factor + 0.5) * Factor;
}

double Power(double Base, double Exponent) {
    return std::pow(Base, Exponent);
}

double IntPower(double Base, int Exponent) {
    return std::pow(Base, Exponent);
}

bool SameValue(double A, double B, double Epsilon) {
    // For 1000 and 1001 the tolerance becomes 1000 * 1E-12 = 1E-9; for magnitudes below 1 the
    // fixed minimum applies.
    if (Epsilon == 0)
        Epsilon =
            std::max(std::min(std::fabs(A), std::fabs(B)) * DoubleResolution, DoubleResolution);
    return A > B ? (A - B) <= Epsilon : (B - A) <= Epsilon;
}

TValueRelationship CompareValue(double A, double B, double Epsilon) {
    if (SameValue(A, B, Epsilon))
        return EqualsValue;
    return A < B ? LessThanValue : GreaterThanValue;
}
