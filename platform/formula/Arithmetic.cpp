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
    // Only a value next to the boundary it is rounded at can be moved across
    // it by its 15 digits; for the others the slow decimal reading is skipped.
    const double fraction = scaled - std::floor(scaled);
    const double boundary =
        Mode == RoundMode::HalfAwayFromZero ? 0.5 : (fraction < 0.5 ? 0.0 : 1.0);
    if (std::fabs(fraction - boundary) <= (scaled + 1) * 1e-13)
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
