#pragma once
// Number rules of the spreadsheet: results that differ from a decimal value
// only in the last binary digits count as that decimal value, as a user who
// sees 15 significant digits expects (0.1 + 0.2 = 0.3, ROUND(1.005, 2) =
// 1.01). Plain functions.

#include <cstdint>

namespace calc::Arithmetic {

// X read back from its 15 significant decimal digits.
double Snap15(double X);
// Equal, or so close that 15 significant digits cannot tell them apart.
bool ApproxEqual(double A, double B);
// A + B and A - B, zero when the operands cancel out up to the last binary
// digits (so 0.3 - 0.1 - 0.2 is 0, not 2.8E-17).
double Add(double A, double B);
double Subtract(double A, double B);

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
