#include "platform/formula/Arithmetic.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace calc::Arithmetic {

namespace {

// Beyond this every double is an integer.
constexpr double IntegralLimit = 4503599627370496.0; // 2^52

double Pow10(int n) {
    static const double table[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (n >= 0 && n <= 22)
        return table[n];
    return std::pow(10.0, n);
}

} // namespace

double Snap15(double X) {
    if (!std::isfinite(X) || X == 0 ||
        (std::fabs(X) < IntegralLimit && X == std::trunc(X) && std::fabs(X) < 1e15))
        return X;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", X);
    return std::strtod(buf, nullptr);
}

bool ApproxEqual(double A, double B) {
    if (A == B)
        return true;
    if (A == 0 || B == 0 || !std::isfinite(A) || !std::isfinite(B))
        return false;
    const double d = std::fabs(A - B);
    // 2^-48: a few units in the last place of a 15-digit decimal.
    constexpr double tolerance = 3.552713678800501e-15;
    return d < std::fabs(A) * tolerance && d < std::fabs(B) * tolerance;
}

double Add(double A, double B) {
    if (((A < 0 && B > 0) || (A > 0 && B < 0)) && ApproxEqual(A, -B))
        return 0.0;
    return A + B;
}

double Subtract(double A, double B) {
    if (((A < 0 && B < 0) || (A > 0 && B > 0)) && ApproxEqual(A, B))
        return 0.0;
    return A - B;
}

double Round(double X, int Digits, RoundMode Mode) {
    if (!std::isfinite(X) || X == 0)
        return X;
    if (Digits > 308)
        return X;
    if (Digits < -308)
        return 0.0;
    const bool negative = X < 0;
    double a = std::fabs(X);
    // Scaling a number whose 15 digits are all integral changes nothing.
    if (Digits >= 0 && a >= 1e15)
        return X;
    const double factor = Pow10(std::abs(Digits));
    double scaled = Digits >= 0 ? a * factor : a / factor;
    if (!std::isfinite(scaled))
        return X;
    scaled = Snap15(scaled);
    double r = scaled;
    switch (Mode) {
    case RoundMode::HalfAwayFromZero:
        r = std::floor(scaled + 0.5);
        break;
    case RoundMode::AwayFromZero:
        r = std::ceil(scaled);
        break;
    case RoundMode::TowardZero:
        r = std::floor(scaled);
        break;
    case RoundMode::Down:
        r = negative ? std::ceil(scaled) : std::floor(scaled);
        break;
    }
    const double result = Digits >= 0 ? r / factor : r * factor;
    if (!std::isfinite(result))
        return X;
    return negative ? -result : result;
}

} // namespace calc::Arithmetic
