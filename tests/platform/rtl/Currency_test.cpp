/*
 * Tests Currency, an amount held as a signed 64-bit count of ten-thousandths, so 12.5 is raw
 * 125000. The tests build values from raw counts, text, doubles or integers and compare mostly raw
 * counts, which shows the rounding exactly. Parsing, conversion from double and arithmetic round
 * ties to even, while FormatCurr rounds them away from zero. Results outside the 64-bit range
 * raise EOverflow instead of wrapping.
 */
#include "platform/rtl/Currency.h"

#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Text conversion reads shared format settings when none are passed, and one test below changes
// them. The reset on both sides gives every test the decimal comma.
class CurrencyTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFormatSettings(); }
    void TearDown() override { ResetFormatSettings(); }
};

TEST_F(CurrencyTest, TextFromAmount) {
    struct Case {
        const char* name;
        int64_t raw;
        const char* comma;
        const char* point;
    };
    // The minimum is a case of its own because its magnitude, 9223372036854775808, does not fit in
    // int64_t; printing cannot simply negate the raw value first.
    const Case cases[] = {
        {"zero", 0, "0", "0"},
        {"whole", 10000, "1", "1"},
        {"one decimal", 125000, "12,5", "12.5"},
        {"smallest negative", -1, "-0,0001", "-0.0001"},
        {"inner zeros kept", 10001, "1,0001", "1.0001"},
        {"negative whole", -1230000, "-123", "-123"},
        {"no thousands separator", 12345678900, "1234567,89", "1234567.89"},
        {"maximum", INT64_MAX, "922337203685477,5807", "922337203685477.5807"},
        {"minimum", INT64_MIN, "-922337203685477,5808", "-922337203685477.5808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CurrToStr(Currency::FromRaw(c.raw)), c.comma);
        EXPECT_EQ(CurrToStr(Currency::FromRaw(c.raw), FormatSettingsWithPoint()), c.point);
    }
}

TEST_F(CurrencyTest, AmountFromText) {
    // Digits past the fourth decimal decide the rounding: 0,00015 is 1.5 units and 0,00025 is 2.5,
    // and both go to the even 2. 0,000051 is 0.51 units, past the tie, and gives 1. An exponent
    // shifts the value before the count is taken, so "1e-4" is exactly one unit.
    struct Case {
        const char* name;
        const char* text;
        int64_t raw;
    };
    const Case cases[] = {
        {"decimal", "12,5", 125000},
        {"blanks around", "  12,5  ", 125000},
        {"plus sign", "+1", 10000},
        {"smallest", "-0,0001", -1},
        {"no integer digits", ",5", 5000},
        {"no decimal digits", "1,", 10000},
        {"exponent", "1,5E3", 15000000},
        {"negative exponent", "1e-4", 1},
        {"tie rounds to even zero", "0,00005", 0},
        {"tie rounds up to even", "0,00015", 2},
        {"tie rounds down to even", "0,00025", 2},
        {"above tie", "0,000051", 1},
        {"negative tie", "-0,00015", -2},
        {"long below tie", "1,23444999999", 12344},
        {"maximum", "922337203685477,5807", INT64_MAX},
        {"minimum", "-922337203685477,5808", INT64_MIN},
        {"leading zeros", "000012,50", 125000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Currency v;
        // ASSERT stops the test on a refused text, so v is not compared and the throwing StrToCurr
        // is not called for it.
        ASSERT_TRUE(TryStrToCurr(c.text, v));
        EXPECT_EQ(v.Raw(), c.raw);
        EXPECT_EQ(StrToCurr(c.text).Raw(), c.raw);
    }
}

TEST_F(CurrencyTest, RejectedText) {
    // Range is judged on the exact decimal: one unit beyond either limit fails, though a double
    // could not tell the two apart at that size. Grouped thousands are refused on input even
    // though FormatCurr writes them.
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"blank", "   "},
        {"letters", "abc"},
        {"foreign separator", "12.5"},
        {"thousands separator", "1 000"},
        {"two separators", "1,2,3"},
        {"just a separator", ","},
        {"above maximum", "922337203685477,5808"},
        {"below minimum", "-922337203685477,5809"},
        {"huge exponent", "1E20"},
        {"exponent without digits", "1E"},
        {"double sign", "--1"},
        {"hexadecimal", "$10"},
        {"trailing letter", "12,5р"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting value 77 makes a write to the output visible: a failed parse must leave it
        // alone, so callers may preset a default.
        Currency v = Currency::FromRaw(77);
        EXPECT_FALSE(TryStrToCurr(c.text, v));
        EXPECT_EQ(v.Raw(), 77) << "left unchanged";
        EXPECT_EQ(StrToCurrDef(c.text, Currency(5)), Currency(5));
        EXPECT_THAT([&] { StrToCurr(c.text); },
                    testing::ThrowsMessage<EConvertError>(std::string("'") + c.text +
                                                          "' is not a valid floating point value"));
    }
}

TEST_F(CurrencyTest, PointSettingsReadPointOnly) {
    EXPECT_EQ(StrToCurr("12.5", FormatSettingsWithPoint()).Raw(), 125000);
    Currency v;
    EXPECT_FALSE(TryStrToCurr("12,5", v, FormatSettingsWithPoint()));
    // FormatSettings() gives access to the shared settings themselves, so this assignment changes
    // what later calls without a settings argument read and write. TearDown undoes it.
    FormatSettings().DecimalSeparator = '.';
    EXPECT_EQ(StrToCurr("0.25").Raw(), 2500);
    EXPECT_EQ(CurrToStr(Currency::FromRaw(2500)), "0.25");
}

TEST_F(CurrencyTest, FromDoubleRoundsBinaryValueHalfToEven) {
    struct Case {
        const char* name;
        double value;
        int64_t raw;
    };
    // The double's exact binary value decides, not its short decimal text. 0.03125 is exactly
    // 312.5 units and ties to 312. The double for 1.00005 lies slightly above 10000.5 units and
    // gives 10001, and the one for 0.00015 slightly below 1.5 gives 1. Multiplying by 10000 in
    // double and then rounding could land on a false tie.
    const Case cases[] = {
        {"exact", 12.5, 125000},
        {"exact tie 1/32 goes down to even", 0.03125, 312},
        {"exact tie 3/32 goes up to even", 0.09375, 938},
        {"negative exact tie", -0.03125, -312},
        {"1.00005 is above the tie in binary", 1.00005, 10001},
        {"0.00015 is below the tie in binary", 0.00015, 1},
        {"2.675 keeps its four decimals", 2.675, 26750},
        {"0.1", 0.1, 1000},
        {"largest whole", 922337203685477.0, 9223372036854770000},
        {"negative zero", -0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Currency(c.value).Raw(), c.raw);
    }
}

TEST_F(CurrencyTest, FromDoubleOutOfRange) {
    // The limit is about 922337203685477.5807. Doubles of this size are 0.125 apart, so the third
    // value is really ...477.625 and just out of range. Infinity and NaN raise the same exception
    // type.
    const double cases[] = {1e15, -1e15, 922337203685477.6, std::numeric_limits<double>::infinity(),
                            std::nan("")};
    for (double d : cases) {
        SCOPED_TRACE(d);
        EXPECT_THROW(Currency{d}, EOverflow);
    }
}

TEST_F(CurrencyTest, FromInteger) {
    EXPECT_EQ(Currency(7).Raw(), 70000);
    EXPECT_EQ(Currency(int64_t(-922337203685477)).Raw(), -9223372036854770000);
    // The input fits in 64 bits, but multiplied by 10000 it does not, so the check concerns the
    // scaled count.
    EXPECT_THROW(Currency(int64_t(922337203685478)), EOverflow);
    // Read as signed, this unsigned value would turn negative, so the range has to be tested in
    // its own type.
    EXPECT_THROW(Currency(uint64_t(1) << 63), EOverflow);
}

TEST_F(CurrencyTest, ArithmeticRoundsHalfToEven) {
    struct Case {
        const char* name;
        Currency result;
        int64_t raw;
    };
    // A product of two raw counts is 10000 times too large and is divided back: 3 * 5000 / 10000 =
    // 1.5 rounds to 2, and 5 * 5000 / 10000 = 2.5 also rounds to 2. Division scales the dividend
    // up first, so 1 / 3 is 10000 * 10000 / 30000 = 3333. Negative ties mirror the positive ones.
    // A plain integer factor or divisor needs no scaling.
    const Currency c1 = Currency::FromRaw(1); // 0.0001
    const Currency c3 = Currency::FromRaw(3);
    const Currency c5 = Currency::FromRaw(5);
    const Currency half = Currency::FromRaw(5000);
    const Case cases[] = {
        {"sum", Currency::FromRaw(12345) + Currency::FromRaw(55), 12400},
        {"difference", Currency(1) - c1, 9999},
        {"negation", -Currency::FromRaw(42), -42},
        {"0.0001 x 0.5 ties to 0", c1 * half, 0},
        {"0.0003 x 0.5 ties up to 0.0002", c3 * half, 2},
        {"0.0005 x 0.5 ties down to 0.0002", c5 * half, 2},
        {"negative tie", -c3 * half, -2},
        {"1.2345 squared", Currency::FromRaw(12345) * Currency::FromRaw(12345), 15240},
        {"times integer", Currency::FromRaw(12345) * 3, 37035},
        {"integer times", 3 * Currency::FromRaw(12345), 37035},
        {"1 / 3", Currency(1) / Currency(3), 3333},
        {"2 / 3", Currency(2) / Currency(3), 6667},
        {"10 / 4", Currency(10) / Currency(4), 25000},
        {"0.0005 / 2 ties down", c5 / 2, 2},
        {"0.0003 / 2 ties up", c3 / 2, 2},
        {"-0.0003 / 2", -c3 / 2, -2},
        {"divide by negative", Currency(1) / -3, -3333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.Raw(), c.raw);
    }
}

TEST_F(CurrencyTest, OverflowNeverWraps) {
    const Currency max = Currency::MaxValue();
    const Currency min = Currency::MinValue();
    const Currency tiny = Currency::FromRaw(1);
    EXPECT_THROW(max + tiny, EOverflow);
    EXPECT_THROW(min - tiny, EOverflow);
    // The negative range reaches one unit further than the positive one, so the minimum has no
    // positive counterpart; dividing it by -1 fails for the same reason.
    EXPECT_THROW(-min, EOverflow);
    EXPECT_THROW(max * 2, EOverflow);
    EXPECT_THROW(max * Currency(2), EOverflow);
    EXPECT_THROW(min / -1, EOverflow);
    // The divisor is 0.5, so this division doubles the maximum.
    EXPECT_THROW(max / Currency::FromRaw(5000), EOverflow);
    // Taken as signed, UINT64_MAX would be -1 and the product a valid -max, so the unsigned factor
    // must keep its full value.
    EXPECT_THROW(max * uint64_t(UINT64_MAX), EOverflow);
    EXPECT_EQ((max - tiny + tiny), max);
    EXPECT_EQ((-max).Raw(), -INT64_MAX);
    Currency c = max;
    // The sum has to be checked before it is stored, since c must still hold its old value after
    // the exception.
    EXPECT_THROW(c += tiny, EOverflow);
    EXPECT_EQ(c, max);
}

TEST_F(CurrencyTest, DivisionByZero) {
    // A zero divisor has its own exception type, separate from EOverflow, for both Currency and
    // integer divisors.
    EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
    EXPECT_THROW(Currency(1) / 0, EZeroDivide);
}

TEST_F(CurrencyTest, ComparisonsAndDouble) {
    EXPECT_LT(Currency::FromRaw(-1), Currency(0));
    EXPECT_GT(Currency(1), Currency::FromRaw(9999));
    EXPECT_EQ(Currency(3), Currency::FromRaw(30000));
    EXPECT_NE(Currency(3), Currency::FromRaw(30001));
    EXPECT_EQ(Currency::FromRaw(125000).ToDouble(), 12.5);
    EXPECT_EQ(Currency::FromRaw(1).ToDouble(), 0.0001);
}

TEST_F(CurrencyTest, FormatCurrIsExact) {
    struct Case {
        const char* name;
        const char* format;
        int64_t raw;
        std::string expected;
    };
    // 2.665 prints as 2,67, where rounding to even would give 2,66. The sign is settled after
    // rounding, so -0.0049 prints as 0,00 without a minus. An empty third section prints nothing
    // for zero but leaves negative amounts to the second, and an empty format falls back to the
    // plain text that CurrToStr gives.
    const Case cases[] = {
        {"thousands", "#,##0.00", 12345678910, "1\u00A0234\u00A0567,89"},
        {"tie rounds away from zero", "0.00", 26750, "2,68"},
        {"tie below rounds away from zero", "0.00", 26650, "2,67"},
        {"negative tie", "0.00", -26750, "-2,68"},
        {"negative to zero loses the sign", "0.00", -49, "0,00"},
        {"optional decimals", "#,##0.####", 12345000, "1\u00A0234,5"},
        {"all four decimals", "#0.0000", 1, "0,0001"},
        {"maximum", "#,##0.0000", INT64_MAX, "922\u00A0337\u00A0203\u00A0685\u00A0477,5807"},
        {"minimum", "0", INT64_MIN, "-922337203685478"},
        {"zero section", "#,##0;-#,##0;''", 0, ""},
        {"empty zero section", ",0.00;-,0.00;", 0, ""},
        {"empty zero section, a negative amount", "0.00;(0.00);", -15000, "(1,50)"},
        {"empty format", "", 125000, "12,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatCurr(c.format, Currency::FromRaw(c.raw)), c.expected);
    }
}

} // namespace
