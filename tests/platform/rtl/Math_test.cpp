/*
 * Fixes the rounding rules, tolerant comparison, powers and number choice that calculations rely
 * on. Two kinds of rounding sit side by side: Round and RoundTo send a tie to the even neighbour,
 * while SimpleRoundTo sends it away from zero. They differ on plain input such as 2.5, which gives
 * 2 and 3, so one can't replace the other.
 */
#include "platform/rtl/Math.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(MathTest, RoundHalfToEven) {
    struct Case {
        double value;
        int64_t expected;
    };
    // The ties 2.5 and 3.5 go to 2 and 4. The last value is 2^52 + 1, where doubles are a whole
    // unit apart: adding 0.5 and cutting off would give the next number up.
    const Case cases[] = {{2.5, 2},
                          {3.5, 4},
                          {-2.5, -2},
                          {-3.5, -4},
                          {0.5, 0},
                          {1.5, 2},
                          {2.4, 2},
                          {2.6, 3},
                          {-2.6, -3},
                          {0.0, 0},
                          {4503599627370497.0, 4503599627370497}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Round(c.value), c.expected);
    }
}

TEST(MathTest, RoundOutOfRange) {
    EXPECT_THROW(Round(1e19), EOverflow);
    EXPECT_THROW(Round(-1e19), EOverflow);
    EXPECT_THROW(Round(std::nan("")), EOverflow);
    EXPECT_THROW(Trunc(std::numeric_limits<double>::infinity()), EOverflow);
    // The lowest int64 is exactly a double, so the range check has to let it through.
    EXPECT_EQ(Round(-9223372036854775808.0), INT64_MIN);
}

TEST(MathTest, TruncIntFrac) {
    EXPECT_EQ(Trunc(2.7), 2);
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Int(-2.7), -2.0);
    EXPECT_EQ(Int(2.7), 2.0);
    EXPECT_EQ(Frac(-2.75), -0.75);
    EXPECT_EQ(Frac(2.75), 0.75);
}

TEST(MathTest, RoundToIsBankers) {
    struct Case {
        const char* name;
        double value;
        int digit;
        double expected;
    };
    // The digit is a power of ten: -2 keeps two decimals, 2 rounds to hundreds. So 1250 becomes
    // 12.5, then 12, then 1200, and 1350 becomes 13.5, then 14, then 1400.
    const Case cases[] = {
        {"exact tie down", 1.125, -2, 1.12},
        {"tie in product goes to even", 1.135, -2, 1.14},
        {"another tie to even", 1.145, -2, 1.14},
        {"quarter", 0.125, -2, 0.12},
        {"hundreds down", 1250, 2, 1200},
        {"hundreds up", 1350, 2, 1400},
        {"units", 2.5, 0, 2},
        {"negative", -1.125, -2, -1.12},
        {"not a tie", 1.23456, -3, 1.235},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Allows a few units in the last place, since a result such as 1.12 has no exact binary
        // form.
        EXPECT_DOUBLE_EQ(RoundTo(c.value, c.digit), c.expected);
    }
}

TEST(MathTest, SimpleRoundToAwayFromZeroWithBias) {
    struct Case {
        const char* name;
        double value;
        int digit;
        double expected;
    };
    // 1.125 scales to 112.5 and goes up to 113, giving 1.13. 2.675 and 1.005 are both stored
    // slightly low, but the first still scales to 267.5 while the second stays under 100.5 and
    // drops to 1.0.
    const Case cases[] = {
        {"tie up", 1.125, -2, 1.13},
        {"2.675 reaches the tie after division", 2.675, -2, 2.68},
        {"1.005 falls short after division", 1.005, -2, 1.0},
        {"negative tie", -1.125, -2, -1.13},
        {"units", 2.5, 0, 3},
        {"negative units", -2.5, 0, -3},
        {"tens", 25, 1, 30},
        {"default two decimals", 0.125, -2, 0.13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(SimpleRoundTo(c.value, c.digit), c.expected);
    }
    EXPECT_DOUBLE_EQ(SimpleRoundTo(0.125), 0.13);
}

TEST(MathTest, SameAndCompareValue) {
    EXPECT_TRUE(SameValue(1.0, 1.0 + 1e-13));
    EXPECT_FALSE(SameValue(1.0, 1.001));
    EXPECT_TRUE(SameValue(1.0, 1.001, 0.01));
    // The default tolerance grows with the numbers: ten million apart is equal at 1e20, while
    // 0.001 apart at 1 is not. Near zero a small fixed allowance remains.
    EXPECT_TRUE(SameValue(1e20, 1e20 + 1e7));
    EXPECT_TRUE(SameValue(0.0, 1e-13));
    EXPECT_EQ(CompareValue(1.0, 2.0), LessThanValue);
    EXPECT_EQ(CompareValue(2.0, 1.0), GreaterThanValue);
    EXPECT_EQ(CompareValue(1.0, 1.0 + 1e-14), EqualsValue);
    EXPECT_EQ(CompareValue(1, 2), LessThanValue);
    EXPECT_EQ(CompareValue(int64_t(5), int64_t(5)), EqualsValue);
}

TEST(MathTest, Powers) {
    EXPECT_EQ(Power(10, 4), 10000.0);
    EXPECT_EQ(IntPower(10, -2), 0.01);
    EXPECT_EQ(Power(0, 0), 1.0);
    EXPECT_EQ(Power(2, 0.5), std::sqrt(2.0));
    // 1.0 / 3 is not a whole exponent, so a negative base gives NaN and not the cube root -2.
    EXPECT_TRUE(std::isnan(Power(-8, 1.0 / 3)));
}

TEST(MathTest, IfThenNumbers) {
    EXPECT_EQ(IfThen(true, 1, 2), 1);
    EXPECT_EQ(IfThen(false, 1, 2), 2);
    // The value for false may be left out and is then zero.
    EXPECT_EQ(IfThen(false, 1.5), 0.0);
    // 2^40 does not fit 32 bits, so this fails if the choice passes through int.
    EXPECT_EQ(IfThen(true, int64_t(1) << 40, 0), int64_t(1) << 40);
}

} // namespace
