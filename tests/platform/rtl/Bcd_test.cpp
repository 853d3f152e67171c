/*
 * Pins down TBcd, a decimal number made of a mantissa and a scale and limited to 38 digits. Most
 * tests parse text with StrToBcd, run one operation and compare the text from BcdToStr, so parser
 * and printer take part in nearly every check. Arithmetic gives up decimals, rounding ties to
 * even, when a result needs more than 38 digits, and raises EOverflow when the integer part alone
 * is too long. FormatBcd is different: it rounds ties away from zero.
 */
#include "platform/rtl/Bcd.h"

#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// The expected texts use the default decimal comma, which comes from shared format settings.
// Resetting them before and after each test keeps a change made in one test from reaching another.
class BcdTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFormatSettings(); }
    void TearDown() override { ResetFormatSettings(); }
};

TEST_F(BcdTest, TextRoundTrip) {
    // The scale is the number of decimals kept. Zeros written at the end are dropped, so "1,50"
    // has scale 1, but zeros left by rounding still count: 1 followed by 37 zero decimals prints
    // as "1" with scale 37.
    struct Case {
        const char* name;
        const char* text;
        const char* shortest;
        int scale;
    };
    const Case cases[] = {
        {"zero", "0", "0", 0},
        {"decimal", "1,5", "1,5", 1},
        {"trailing zero dropped", "1,50", "1,5", 1},
        {"smallest", "-0,0001", "-0,0001", 4},
        {"exponent", "1E3", "1000", 0},
        {"negative exponent", "12,5e-3", "0,0125", 4},
        {"38 digits", "123456789012345678901234567890,12345678",
         "123456789012345678901234567890,12345678", 8},
        {"38 integer digits", "99999999999999999999999999999999999999",
         "99999999999999999999999999999999999999", 0},
        {"38 decimals", "0,00000000000000000000000000000000000001",
         "0,00000000000000000000000000000000000001", 38},
        {"tie beyond 38 digits rounds to even", "1,00000000000000000000000000000000000005", "1",
         37},
        {"above the tie rounds up", "1,000000000000000000000000000000000000051",
         "1,0000000000000000000000000000000000001", 37},
        {"blanks", "  -7 ", "-7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TBcd b = StrToBcd(c.text);
        EXPECT_EQ(BcdToStr(b), c.shortest);
        EXPECT_EQ(b.Scale(), c.scale);
        // The printed text must parse back to an equal value, so printing may drop zeros but no
        // significant digit.
        EXPECT_EQ(BcdCompare(StrToBcd(BcdToStr(b)), b), 0);
    }
    EXPECT_EQ(BcdToStr(StrToBcd("2.25", FormatSettingsWithPoint()), FormatSettingsWithPoint()),
              "2.25");
}

// A value's own precision is its count of digits, at every power of ten.
TEST_F(BcdTest, PrecisionCountsTheDigitsAtEveryPowerOfTen) {
    EXPECT_EQ(TBcd::FromParts(0, 0).Precision(), 1);
    EXPECT_EQ(TBcd::FromParts(7, 0).Precision(), 1);
    // A 128-bit integer is needed because the powers soon pass 64 bits; even 10^38, the value
    // rejected at the end, is below its limit of about 1.7 * 10^38.
    __int128 power = 1;
    for (int digits = 1; digits < TBcd::MaxDigits; ++digits) {
        power *= 10;
        SCOPED_TRACE(digits);
        // With digits = 3, power is 1000: 999 has 3 digits, while 1000 and -1000 have 4. An
        // estimate that is off by one at a power of ten would fail here.
        EXPECT_EQ(TBcd::FromParts(power - 1, 0).Precision(), digits);
        EXPECT_EQ(TBcd::FromParts(power, 0).Precision(), digits + 1);
        EXPECT_EQ(TBcd::FromParts(-power, 0).Precision(), digits + 1);
    }
    // The loop stops one power short of the limit, so power * 10 - 1 is the largest mantissa
    // allowed and one more overflows.
    EXPECT_EQ(TBcd::FromParts(power * 10 - 1, 0).Precision(), TBcd::MaxDigits);
    EXPECT_THROW(TBcd::FromParts(power * 10, 0), EOverflow);
}

// The point in "1.5" is refused because the default separator is a comma. The run of 39 nines and
// "1E39" are well formed but too long, and they get the same conversion error as bad syntax, not
// EOverflow.
TEST_F(BcdTest, RejectedText) {
    const char* cases[] = {"",    "abc", "1.5", "1,5,", "999999999999999999999999999999999999999",
                           "1E39"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        TBcd b;
        EXPECT_FALSE(TryStrToBcd(text, b));
        EXPECT_THAT([&] { StrToBcd(text); },
                    testing::ThrowsMessage<EConvertError>(std::string("'") + text +
                                                          "' is not a valid BCD value"));
    }
}

TEST_F(BcdTest, CurrencyBothWays) {
    const TBcd b = CurrToBcd(Currency::FromRaw(123456));
    EXPECT_EQ(b.Scale(), 4);
    // The precision comes from the conversion, not from the value, whose own digits number just
    // six.
    EXPECT_EQ(b.Precision(), 32);
    EXPECT_EQ(BcdToStr(b), "12,3456");
    EXPECT_EQ(BcdToCurr(b).Raw(), 123456);
    EXPECT_EQ(BcdToCurr(CurrToBcd(Currency::MinValue())), Currency::MinValue());
    // Currency keeps four decimals. 1,23455 is 12345.5 units and goes to the even 12346, 1,23445
    // is 12344.5 and goes to 12344, and the extra 0,000000001 lifts the third value past the tie.
    EXPECT_EQ(BcdToCurr(StrToBcd("1,23455")).Raw(), 12346);
    EXPECT_EQ(BcdToCurr(StrToBcd("1,23445")).Raw(), 12344);
    EXPECT_EQ(BcdToCurr(StrToBcd("-1,234450001")).Raw(), -12345);
    EXPECT_EQ(BcdToCurr(StrToBcd("5")).Raw(), 50000);
    EXPECT_THROW(BcdToCurr(StrToBcd("1E20")), EOverflow);
    // This is 9223372036854775807.5 units; the tie goes to the even neighbour, one above the
    // 64-bit maximum, so the range must be checked after rounding.
    EXPECT_THROW(BcdToCurr(StrToBcd("922337203685477,58075")), EOverflow);
}

TEST_F(BcdTest, DoubleBothWays) {
    // The double nearest 0.1 is slightly larger than 0.1, yet the result is the short decimal and
    // not the exact binary expansion.
    EXPECT_EQ(BcdToStr(DoubleToBcd(0.1)), "0,1");
    EXPECT_EQ(BcdToStr(DoubleToBcd(-2.675)), "-2,675");
    EXPECT_EQ(BcdToStr(DoubleToBcd(1e20)), "100000000000000000000");
    EXPECT_EQ(BcdToDouble(StrToBcd("0,1")), 0.1);
    EXPECT_EQ(BcdToDouble(StrToBcd("-12345,6789")), -12345.6789);
    EXPECT_THROW(DoubleToBcd(1e300), EOverflow);
}

TEST_F(BcdTest, CompareByValue) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Values with different scales must be brought to a common one before comparing: 1,5 and 1,50
    // are equal, and 2 is below 10 although its text sorts after it. Zero has no sign.
    const Case cases[] = {{"1,5", "1,50", 0},   {"-1", "1", -1}, {"2", "10", -1},
                          {"-2", "-10", 1},     {"0", "-0", 0},  {"0,0001", "0", 1},
                          {"1E37", "9,9E36", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(BcdCompare(StrToBcd(c.a), StrToBcd(c.b)), c.expected);
    }
    EXPECT_TRUE(StrToBcd("1,5") == StrToBcd("1,50"));
    EXPECT_TRUE(StrToBcd("1,4") < StrToBcd("1,5"));
}

TEST_F(BcdTest, Arithmetic) {
    struct Case {
        const char* name;
        TBcd result;
        const char* expected;
    };
    auto B = [](const char* s) { return StrToBcd(s); };
    // The results are computed while the table is built, so an operation that throws ends the test
    // before the loop can name the case.
    const Case cases[] = {
        {"sum", BcdAdd(B("0,1"), B("0,2")), "0,3"},
        {"sum of signs", BcdAdd(B("-5,25"), B("2")), "-3,25"},
        {"difference", BcdSubtract(B("1"), B("0,0001")), "0,9999"},
        {"difference to negative", BcdSubtract(B("1"), B("3,5")), "-2,5"},
        {"product", BcdMultiply(B("1,5"), B("-2,25")), "-3,375"},
        {"product of long decimals",
         BcdMultiply(B("0,1234567890123456789"), B("0,1234567890123456789")),
         "0,01524157875323883675019051998750190521"},
        {"product tie loses its last decimal to even",
         BcdMultiply(B("0,00000000000000000000000000000000000005"), B("0,1")), "0"},
        {"product tie rounds up to even",
         BcdMultiply(B("0,00000000000000000000000000000000000015"), B("0,1")),
         "0,00000000000000000000000000000000000002"},
        {"sum beyond 38 digits loses a decimal",
         BcdAdd(B("9999999999999999999999999999999999999,9"), B("0,1")),
         "10000000000000000000000000000000000000"},
        {"sum cancels to zero", BcdAdd(B("1,50"), B("-1,5")), "0"},
        {"sum over different scales", BcdAdd(B("123,4567"), B("-0,00000001")), "123,45669999"},
        {"sum of 38 digits", BcdAdd(B("9999999999999999999999999999999999999"), B("1")),
         "10000000000000000000000000000000000000"},
        {"sum of a 38-digit value and a finer one rounds",
         BcdAdd(B("9999999999999999999999999999999999999,9"), B("0,01")),
         "9999999999999999999999999999999999999,9"},
        {"difference of the smallest values",
         BcdSubtract(B("-0,00000000000000000000000000000000000001"),
                     B("-0,00000000000000000000000000000000000003")),
         "0,00000000000000000000000000000000000002"},
        {"third", BcdDivide(B("1"), B("3")), "0,33333333333333333333333333333333333333"},
        {"quarter", BcdDivide(B("1"), B("4")), "0,25"},
        {"ten quarters", BcdDivide(B("10"), B("4")), "2,5"},
        {"two thirds round up", BcdDivide(B("2"), B("3")),
         "0,66666666666666666666666666666666666667"},
        {"negative quotient", BcdDivide(B("-7,5"), B("2,5")), "-3"},
        {"big quotient", BcdDivide(B("100000000000000000000"), B("3")),
         "33333333333333333333,333333333333333333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BcdToStr(c.result), c.expected);
    }
    // A product adds the scales, 1 + 2 = 3, and a sum takes the larger one, here 3 from "-2,125".
    EXPECT_EQ(BcdMultiply(B("1,5"), B("-2,25")).Scale(), 3);
    EXPECT_EQ(BcdAdd(B("1,5"), B("-2,125")).Scale(), 3);
    // A sum that cancels out must not keep a minus sign from either operand.
    EXPECT_FALSE(BcdAdd(B("1,5"), B("-1,5")).IsNegative());
    EXPECT_FALSE(BcdSubtract(B("-2"), B("-2")).IsNegative());
    // The square is about 1.52 * 10^38, which has 39 digits and no decimals to give up. It would
    // still fit in a signed 128-bit integer, so the digit limit needs its own check.
    EXPECT_THROW(BcdMultiply(B("12345678901234567890"), B("12345678901234567890")), EOverflow);
    EXPECT_THROW(BcdAdd(B("99999999999999999999999999999999999999"), B("1")), EOverflow);
    EXPECT_THROW(BcdDivide(B("1"), B("0")), EZeroDivide);
}

TEST_F(BcdTest, Normalize) {
    // At two decimals 1,005 is 100.5 hundredths and ties to the even 100. The text shows "1", but
    // the requested scale and precision stay on the value.
    const TBcd a = NormalizeBcd(StrToBcd("1,005"), 10, 2);
    EXPECT_EQ(BcdToStr(a), "1");
    EXPECT_EQ(a.Scale(), 2);
    EXPECT_EQ(a.Precision(), 10);
    EXPECT_EQ(BcdToStr(NormalizeBcd(StrToBcd("1,015"), 10, 2)), "1,02");
    EXPECT_EQ(BcdToStr(NormalizeBcd(StrToBcd("-1,0151"), 10, 2)), "-1,02");
    EXPECT_EQ(int64_t(NormalizeBcd(StrToBcd("7"), 18, 4).Mantissa()), 70000);
    // Two decimals turn 123,4 into 12340, five digits where four are allowed.
    EXPECT_THROW(NormalizeBcd(StrToBcd("123,4"), 4, 2), EOverflow);
}

TEST_F(BcdTest, FormatBcdExact) {
    EXPECT_EQ(FormatBcd("#,##0.00", StrToBcd("1234567,895")), "1\u00A0234\u00A0567,90");
    // A comma in the format groups thousands with a no-break space. Semicolons separate the
    // sections for positive, negative and zero values.
    EXPECT_EQ(FormatBcd(",0.0000;-0.0000; ", StrToBcd("0")), " ");
    EXPECT_EQ(FormatBcd(",0.0000;-0.0000; ", StrToBcd("-1234,56789")), "-1234,5679");
    EXPECT_EQ(FormatBcd(",0.00;-,0.00;", StrToBcd("0")), "");
    // The section is chosen after rounding: -0,001 becomes zero at two decimals, so the empty
    // third section applies and not the parentheses.
    EXPECT_EQ(FormatBcd("0.00;(0.00);", StrToBcd("-0,001")), "");
    // The tie at ,125 goes up to ,13, where rounding to even would give ,12. The 30 integer digits
    // also rule out a detour through double.
    EXPECT_EQ(FormatBcd("0.00", StrToBcd("123456789012345678901234567890,125")),
              "123456789012345678901234567890,13");
}

} // namespace
