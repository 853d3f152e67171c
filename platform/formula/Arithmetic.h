#pragma once
// Number rules of the spreadsheet: results that differ from a decimal value
// only in the last binary digits count as that decimal value, as a user who
// sees 15 significant digits expects (0.1 + 0.2 = 0.3, ROUND(1.005, 2) =
// 1.01). Plain functions.

#include <cmath>
#include <cstdint>

namespace calc::Arithmetic {

// X read back from its 15 significant decimal digits.
double Snap15(double X);

// Equal, or so close that 15 significant digits cannot tell them apart.
inline bool ApproxEqual(double A, double B) {
    if (A == B)
        return true;
    // 2^-48: a few units in the last place of a 15-digit decimal. Infinities
    // and NaN fail the comparison.
    constexpr double tolerance = 3.552713678800501e-15;
    const double d = std::fabs(A - B);
    return d < std::fabs(A) * tolerance && d < std::fabs(B) * tolerance;
}

// A + B and A - B, zero when the operands cancel out up to the last binary
// digits (so 0.3 - 0.1 - 0.2 is 0, not 2.8E-17).
inline double Add(double A, double B) {
    if ((A < 0) != (B < 0) && A != 0 && B != 0 && ApproxEqual(A, -B))
        return 0.0;
    return A + B;
}
inline double Subtract(double A, double B) {
    if ((A < 0) == (B < 0) && A != 0 && ApproxEqual(A, B))
        return 0.0;
    return A - B;
}

enum class RoundMode : uint8_t {
    HalfAwayFromZero, // ROUND
    AwayFromZero,     // ROUNDUP
    TowardZero,       // ROUNDDOWN, TRUNC
    Down,             // INT, toward minus infinity
};
// X rounded to Digits decimals (negative Digits: to tens, hundreds...), the
// scaled value first snapped to 15 digits.
double Round(double X, int Digits, RoundMode Mode);

} // namespace calc::Arithmetic
