/*
 * Checks the conversions between text and integers, booleans, floating point and money values, and
 * the pattern formatters FormatFloat, FormatDecimal and Format. Most tests are tables: a loop
 * walks the rows, puts the row's name or text into the failure trace and compares exact results.
 * Expected texts rely on the default settings (comma as decimal separator, no-break space between
 * thousands, "р." as currency), so the fixture resets the shared settings around each test. Tests
 * that need other settings change a local copy and pass it in, leaving the shared ones alone.
 * Parsers are checked in their Try, throwing and Def forms, which must agree on what is accepted.
 */
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// No-break space (U+00A0), the thousands separator under the default settings. It looks like an
// ordinary blank in a failure message but does not compare equal to one. Being a std::string, it
// also lets "1" + NB + "234" concatenate instead of adding pointers.
const std::string NB = "\u00A0";

class SysUtilsTest : public ::testing::Test {
protected:
    // Resetting before the body protects a test from settings left by an earlier one; the reset in
    // TearDown does the same for whatever runs next in the process.
    void SetUp() override { ResetFormatSettings(); }
    void TearDown() override { ResetFormatSettings(); }
};

// ---- Integers ----

TEST_F(SysUtilsTest, IntegerToText) {
    EXPECT_EQ(IntToStr(0), "0");
    // Written as a subtraction because 2147483648 does not fit in int: negating that literal would
    // give a wider type and test another argument type.
    EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(UIntToStr(UINT64_MAX), "18446744073709551615");
    // The second argument is a minimum width, not a limit: 255 is padded to 00FF, while 0xABCDEF
    // keeps its six digits although only two are asked for.
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0xABCDEF, 2), "ABCDEF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    // For negative values the argument's type sets the length: -1 as a 32-bit int gives eight F
    // digits, and as int64_t sixteen. The uint16_t row must not be sign-extended, so its padding
    // is zeros.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(int64_t(-1), 2), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(uint16_t(0xFFFF), 8), "0000FFFF");
}

TEST_F(SysUtilsTest, StrToIntAccepts) {
    struct Case {
        const char* name;
        const char* text;
        int32_t value;
    };
    // Decimal text must fit the signed range, but hex text may use all 32 bits and is then read as
    // signed, so $FFFFFFFF becomes -1. A minus in front of the hex prefix still negates: -$10 is
    // -16. Blanks are accepted here only before the number.
    const Case cases[] = {
        {"plain", "123", 123},
        {"leading blanks", "   42", 42},
        {"plus", "+7", 7},
        {"minus", "-15", -15},
        {"leading zeros", "007", 7},
        {"lowest", "-2147483648", INT32_MIN},
        {"highest", "2147483647", INT32_MAX},
        {"dollar hex", "$FF", 255},
        {"0x hex", "0x1a", 26},
        {"hex uses the unsigned range", "$FFFFFFFF", -1},
        {"negative hex", "-$10", -16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t v = 0;
        ASSERT_TRUE(TryStrToInt(c.text, v));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(StrToInt(c.text), c.value);
        // The default -99 is not the value of any row, so a parser that wrongly fell back to it
        // would be noticed.
        EXPECT_EQ(StrToIntDef(c.text, -99), c.value);
    }
}

TEST_F(SysUtilsTest, StrToIntRejects) {
    // Covers one step past each end of the range, a hex number of 33 bits ($100000000), prefixes
    // without digits, doubled signs and non-ASCII digits. "12 " is refused although leading blanks
    // are accepted, so the two ends of the text follow different rules.
    const char* cases[] = {"",           " ",           "abc", "12 ", "1.5",        "1,5",
                           "2147483648", "-2147483649", "$",   "0x",  "$100000000", "1e3",
                           "--1",        "+-1",         "12a", "١٢"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // The preset 5 must survive the call: a failed TryStrToInt leaves its output argument
        // untouched, and callers may keep a fallback value there.
        int32_t v = 5;
        EXPECT_FALSE(TryStrToInt(text, v));
        EXPECT_EQ(v, 5);
        EXPECT_EQ(StrToIntDef(text, -99), -99);
        // The message quotes the text exactly as it was passed, blanks included, so " " is
        // reported as ' ' and not as an empty text.
        EXPECT_THAT([&] { StrToInt(text); },
                    testing::ThrowsMessage<EConvertError>(std::string("'") + text +
                                                          "' is not a valid integer value"));
    }
}

TEST_F(SysUtilsTest, StrToInt64Range) {
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    };
    // 4294967296 is 2^32 and would turn into 0 if the result passed through 32 bits.
    // 99999999999999999999 exceeds even the unsigned 64-bit range; reduced modulo 2^64 it would be
    // 7766279631452241919, which looks valid, so overflow has to be noticed while digits are
    // accumulated. Hex follows the same rule as in 32 bits: sixteen F digits give -1, a
    // seventeenth digit is too many.
    const Case cases[] = {
        {"9223372036854775807", true, INT64_MAX}, {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},        {"-9223372036854775809", false, 0},
        {"$FFFFFFFFFFFFFFFF", true, -1},          {"$10000000000000000", false, 0},
        {" 4294967296", true, 4294967296},        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t v = 0;
        EXPECT_EQ(TryStrToInt64(c.text, v), c.ok);
        // Rows that must fail carry 0 as a filler value, which is never compared.
        if (c.ok) {
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(StrToInt64(c.text), c.value);
        } else {
            EXPECT_EQ(StrToInt64Def(c.text, 3), 3);
            EXPECT_THROW(StrToInt64(c.text), EConvertError);
        }
    }
}

// ---- Booleans ----

TEST_F(SysUtilsTest, Booleans) {
    // Without the second argument true is written as -1, not 1; passing true there selects the
    // words instead.
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false), "0");
    EXPECT_EQ(BoolToStr(true, true), "True");
    EXPECT_EQ(BoolToStr(false, true), "False");
    struct Case {
        const char* text;
        bool value;
    };
    // Words match in any letter case. Other text is read as a number, where anything but zero is
    // true; "2,5" shows that this number may have a fraction with the decimal separator of the
    // settings.
    const Case cases[] = {{"True", true}, {"true", true}, {"FALSE", false}, {"0", false},
                          {"-1", true},   {"2,5", true},  {" 0 ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToBool(c.text), c.value);
    }
    // The two defaults differ, so a function that ignored its second argument and returned a
    // constant would fail one of these lines.
    EXPECT_FALSE(StrToBoolDef("yes", false));
    EXPECT_TRUE(StrToBoolDef("", true));
    EXPECT_THAT([&] { StrToBool("да"); },
                testing::ThrowsMessage<EConvertError>("'да' is not a valid boolean value"));
}

// ---- Floating point text ----

TEST_F(SysUtilsTest, FloatToStrGeneral) {
    struct Case {
        const char* name;
        double value;
        const char* expected;
    };
    // The value is first rounded to 15 significant digits, and only then is the form chosen.
    // 99999999999999.99 rounds to 100000000000000, which has 15 integer digits and stays fixed,
    // while 1e15 has 16 and becomes 1E15. On the small side 0.00001 is the last power of ten
    // written in fixed form; 0.0000099 becomes 9,9E-6. Trailing zeros left by rounding are
    // dropped, and negative zero loses its sign.
    const Case cases[] = {
        {"zero", 0.0, "0"},
        {"negative zero", -0.0, "0"},
        {"one decimal", 1.5, "1,5"},
        {"negative", -1.5, "-1,5"},
        {"sum error hidden by 15 digits", 0.1 + 0.2, "0,3"},
        {"third", 1.0 / 3, "0,333333333333333"},
        {"two thirds rounds", 2.0 / 3, "0,666666666666667"},
        {"15 integer digits stay fixed", 999999999999999.0, "999999999999999"},
        {"16 integer digits go scientific", 1e15, "1E15"},
        {"scientific keeps 15 digits", 1234567890123456.0, "1,23456789012346E15"},
        {"rounding up to 16 digits goes scientific", 9999999999999999.0, "1E16"},
        {"rounding carries into a new digit", 99999999999999.99, "100000000000000"},
        {"rounding carries into fixed", 9.9999999999999995, "10"},
        {"rounding drops the zeros it leaves", 1.0000000000000009, "1"},
        {"grown by a rate", 1000 * 1.001, "1001"},
        {"0.0001 fixed", 0.0001, "0,0001"},
        {"0.00001 fixed", 0.00001, "0,00001"},
        {"0.0000123 fixed", 0.0000123, "0,0000123"},
        {"below 0.00001 scientific", 0.0000099, "9,9E-6"},
        {"1E-6", 0.000001, "1E-6"},
        {"big exponent", 1e100, "1E100"},
        {"negative small", -1.25e-10, "-1,25E-10"},
        {"largest double", std::numeric_limits<double>::max(), "1,79769313486232E308"},
        {"not a number", std::nan(""), "NAN"},
        {"infinity", std::numeric_limits<double>::infinity(), "INF"},
        {"negative infinity", -std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FloatToStr(c.value), c.expected);
    }
    EXPECT_EQ(FloatToStr(1.5, FormatSettingsWithPoint()), "1.5");
}

TEST_F(SysUtilsTest, FloatToStrFFormats) {
    struct Case {
        const char* name;
        double value;
        TFloatFormat format;
        int precision, digits;
        std::string expected;
    };
    // Precision limits the significant digits before digits is applied: 2/3 with 5 and 8 is
    // rounded to 0,66667 and then padded to 0,66667000. For ffFixed, ffNumber and ffCurrency
    // digits counts decimals, but for ffExponent and ffGeneral it is the minimum length of the
    // exponent, hence E06 with 2 and E-006 with 3. Fixed form gives way to scientific when the
    // integer part needs more digits than the precision, as with 1e20. The eighteen-digit row ends
    // at ...04, so no further digits of the binary value are printed.
    const Case cases[] = {
        {"fixed", 1234.567, ffFixed, 15, 2, "1234,57"},
        {"fixed pads decimals", 2.0 / 3, ffFixed, 5, 8, "0,66667000"},
        {"fixed negative to zero", -0.001, ffFixed, 15, 2, "0,00"},
        {"fixed no decimals", 2.5, ffFixed, 15, 0, "3"},
        {"fixed too many integer digits", 1e20, ffFixed, 15, 2, "1E20"},
        {"number", 1234567.891, ffNumber, 15, 2, "1" + NB + "234" + NB + "567,89"},
        {"number small", 12.3, ffNumber, 15, 1, "12,3"},
        {"exponent", 1234.5, ffExponent, 4, 2, "1,235E+03"},
        {"exponent negative", -0.00012345, ffExponent, 3, 0, "-1,23E-4"},
        {"exponent zero", 0.0, ffExponent, 3, 2, "0,00E+00"},
        {"general precision", 1234.5678, ffGeneral, 6, 0, "1234,57"},
        {"general scientific", 1234567.0, ffGeneral, 4, 2, "1,235E06"},
        {"general scientific small", 0.0000012345, ffGeneral, 3, 3, "1,23E-006"},
        {"general one digit rounds up", 0.96, ffGeneral, 1, 0, "1"},
        {"general eighteen digits", 0.1 + 0.2, ffGeneral, 18, 0, "0,30000000000000004"},
        {"currency", 1234.5, ffCurrency, 15, 2, "1" + NB + "234,50 р."},
        {"negative currency", -1234.5, ffCurrency, 15, 2, "-1" + NB + "234,50 р."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected);
    }
}

TEST_F(SysUtilsTest, CurrencyPlacement) {
    // A copy, so changing the symbol and the layouts below does not touch the shared settings.
    TFormatSettings fs = FormatSettings();
    fs.CurrencyString = std::string("$");
    struct Case {
        int format, negFormat;
        const char* positive;
        const char* negative;
    };
    // The positive layouts 0 to 3 are symbol before, symbol after, and the same two with a blank
    // between. The negative layouts also place the minus or use parentheses: 1 gives -$1,50, 12
    // gives $ -1,50 and 15 gives (1,50 $). The two fields are independent, so a row may pair any
    // of them.
    const Case cases[] = {
        {0, 0, "$1,50", "($1,50)"},  {1, 5, "1,50$", "-1,50$"},     {2, 12, "$ 1,50", "$ -1,50"},
        {3, 8, "1,50 $", "-1,50 $"}, {3, 15, "1,50 $", "(1,50 $)"}, {0, 1, "$1,50", "-$1,50"},
    };
    for (const Case& c : cases) {
        // Traces the negative layout because it is different in every row, whereas positive
        // layouts 0 and 3 each occur twice.
        SCOPED_TRACE(c.negFormat);
        fs.CurrencyFormat = c.format;
        fs.NegCurrFormat = c.negFormat;
        EXPECT_EQ(FloatToStrF(1.5, ffCurrency, 15, 2, fs), c.positive);
        // Raw currency counts ten-thousandths, so -15000 is -1.5. The negative side goes through
        // CurrToStrF and the positive side through FloatToStrF, which ties both functions to the
        // same layouts.
        EXPECT_EQ(CurrToStrF(Currency::FromRaw(-15000), ffCurrency, 2, fs), c.negative);
    }
}

TEST_F(SysUtilsTest, StrToFloatAccepts) {
    struct Case {
        const char* name;
        const char* text;
        double value;
    };
    // Unlike integers, floating point text may have blanks at both ends. A value too small for
    // double quietly becomes 0 instead of failing. 9007199254740993 is 2^53 + 1, exactly halfway
    // between two doubles, and must go to the even one, ...992; rounding in more than one step can
    // pick the wrong neighbour.
    const Case cases[] = {
        {"decimal", "1,5", 1.5},
        {"blanks and sign", "  -1,5  ", -1.5},
        {"exponent", "1,5E3", 1500},
        {"lower-case negative exponent", "1e-3", 0.001},
        {"plus exponent", "1E+2", 100},
        {"no integer digits", ",5", 0.5},
        {"no decimal digits", "5,", 5},
        {"integer", "42", 42},
        {"many digits", "0,1000000000000000055511151231257827", 0.1},
        {"underflow is zero", "1E-400", 0},
        {"plus sign", "+2,25", 2.25},
        {"leading zeros", "007,50", 7.5},
        {"long digits round once", "9007199254740993", 9007199254740992.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double v = 0;
        ASSERT_TRUE(TryStrToFloat(c.text, v));
        // Compared for exact equality, not within a tolerance, so the parser has to return the
        // nearest double.
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(StrToFloat(c.text), c.value);
    }
}

TEST_F(SysUtilsTest, StrToFloatRejects) {
    // Overflow fails here ("1E400") while underflow is accepted as zero. Thousands separators are
    // not understood, so "1 000" is refused, and so is the currency text that FloatToStrF can
    // produce. "1\t" shows that a tab does not count as a trailing blank.
    const char* cases[] = {"",      "  ",    "abc", "1.5", "1,5,",  "1E",
                           "1E400", "1 000", "--1", ",",   "1,5 р.",
                           "+-1",   "-+1",   "-",   "1,2,3", "1\t"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // As with the integer parsers, the preset value must still be there after a failed call.
        double v = 7;
        EXPECT_FALSE(TryStrToFloat(text, v));
        EXPECT_EQ(v, 7);
        EXPECT_EQ(StrToFloatDef(text, -1), -1);
        EXPECT_THAT([&] { StrToFloat(text); },
                    testing::ThrowsMessage<EConvertError>(std::string("'") + text +
                                                          "' is not a valid floating point value"));
    }
}

TEST_F(SysUtilsTest, StrToFloatWithPoint) {
    EXPECT_EQ(StrToFloat("1.5", FormatSettingsWithPoint()), 1.5);
    // With a point as separator the comma is no longer accepted, so the default 0 comes back
    // rather than 1 or 1.5.
    EXPECT_EQ(StrToFloatDef("1,5", 0, FormatSettingsWithPoint()), 0);
}

TEST_F(SysUtilsTest, StrToFloatNegativeZeroIsZero) {
    for (const char* text : {"-0", "-0,0", " -0,000 "}) {
        SCOPED_TRACE(text);
        const double v = StrToFloat(text);
        EXPECT_EQ(v, 0);
        // Needed beside the comparison above, because -0.0 == 0 holds and would hide a kept sign.
        // A sign that survived could later reappear in front of a printed zero.
        EXPECT_FALSE(std::signbit(v));
    }
}

// ---- FormatFloat ----

TEST_F(SysUtilsTest, FormatFloatPatterns) {
    struct Case {
        const char* name;
        const char* format;
        double value;
        std::string expected;
    };
    // Rounding works on the short decimal form: 2.675 is stored slightly below that value, yet
    // "0.00" must give 2,68. A semicolon separates positive, negative and zero sections. The
    // section depends on the rounded value, so 0.4 under "#,##0;-#,##0;''" takes the third one and
    // prints nothing. An empty third section also prints nothing, while a missing one falls back
    // to the first. In exponent patterns the integer placeholders set the mantissa length: 12345
    // under "00.0E+0" is 12,3E+3. Rounding may carry into the exponent: 9.96 under "0.0E+0"
    // becomes 1,0E+1.
    const Case cases[] = {
        // thousands and decimals
        {"thousands", "#,##0.00", 1234567.891, "1" + NB + "234" + NB + "567,89"},
        {"thousands zero", "#,##0.00", 0, "0,00"},
        {"thousands negative", "#,##0.00", -1234.5, "-1" + NB + "234,50"},
        {"under a thousand", "#,##0.00", 999.999, "1" + NB + "000,00"},
        {"comma anywhere in the integer part", ",0.00", 1234.5, "1" + NB + "234,50"},
        {"optional decimals", "#,##0.####", 1234.5, "1" + NB + "234,5"},
        {"optional decimals whole", "#,##0.####", 1234, "1" + NB + "234"},
        {"optional decimals round", "#,##0.####", 0.00005, "0,0001"},
        {"four decimals", "#0.0000", 3.14159265, "3,1416"},
        {"four decimals padded", "#0.0000", 0.5, "0,5000"},
        {"integer", "0", 1234.4, "1234"},
        {"leading zeros", "000", 5, "005"},
        {"leading zeros negative", "0000.00", -3.5, "-0003,50"},
        {"hash only zero", "#.##", 0, ""},
        {"hash only fraction", "#.##", 0.5, ",5"},
        {"hash only", "#.##", 12.345, "12,35"},
        {"no integer placeholder", ".00", 12.5, "12,50"},
        // rounding: half away from zero on the decimal value
        {"2.675 rounds up", "0.00", 2.675, "2,68"},
        {"1.005 rounds up", "0.00", 1.005, "1,01"},
        {"negative tie", "0.00", -2.675, "-2,68"},
        {"integer tie", "0", 2.5, "3"},
        {"negative integer tie", "0", -2.5, "-3"},
        {"below half", "0", 0.4, "0"},
        {"negative rounds to zero", "0", -0.4, "0"},
        {"negative rounds to zero with decimals", "#,##0.00", -0.004, "0,00"},
        {"carry through nines", "0.00", 9.999, "10,00"},
        // sections
        {"zero section", "#,##0;-#,##0;''", 0, ""},
        {"negative section", "#,##0;-#,##0;''", -1234, "-1" + NB + "234"},
        {"positive section", "#,##0;-#,##0;''", 1234567, "1" + NB + "234" + NB + "567"},
        {"rounds to zero takes zero section", "#,##0;-#,##0;''", 0.4, ""},
        {"negative rounds to zero takes zero section", "#,##0;-#,##0;''", -0.4, ""},
        {"parentheses", "#,##0;(#,##0)", -5, "(5)"},
        {"blank zero", ",0.00;-0.00; ", 0, " "},
        {"negative without thousands", ",0.00;-0.00; ", -1234.5, "-1234,50"},
        {"positive with thousands", ",0.00;-0.00; ", 1234.5, "1" + NB + "234,50"},
        {"empty zero section shows zero empty", ",0.00;-,0.00;", 0, ""},
        {"empty zero section keeps the others", ",0.00;-,0.00;", -1234.5, "-1" + NB + "234,50"},
        {"empty zero section with parentheses", "0.00;(0.00);", 0, ""},
        {"rounds to an empty zero section", "0.00;(0.00);", 0.001, ""},
        {"empty negative section shows negatives empty", "0.00;;'ноль'", -1.5, ""},
        {"missing zero section falls back", ",0.00;-0.00", 0, "0,00"},
        {"zero text", "0.00;;'ноль'", 0, "ноль"},
        {"a fourth section is ignored", "0;-0;'ноль';'?'", 0, "ноль"},
        {"negative rounds to zero without zero section", "0;-0", -0.2, "0"},
        // literals
        {"quoted text", "\"Итого: \"#,##0.00\" р.\"", 1234.5, "Итого: 1" + NB + "234,50 р."},
        {"single quotes", "'x'0", 5, "x5"},
        {"plain text", "0 'шт.'", 3, "3 шт."},
        {"an unquoted point is the decimal point", "0 шт.", 3, "3 шт"},
        {"percent is literal", "0%", 5, "5%"},
        {"semicolon inside quotes", "0' ; '0", 12, "1 ; 2"},
        {"second point is literal", "0.0.", 1.25, "1,3."},
        // exponents
        {"exponent", "0.00E+00", 1234.5, "1,23E+03"},
        {"negative exponent", "0.00E+00", 0.000123, "1,23E-04"},
        {"exponent sign only when negative", "0.00E-00", 1234.5, "1,23E03"},
        {"lower-case exponent", "0.00e+0", 1234.5, "1,23e+3"},
        {"exponent of zero", "0.###E+000", 0, "0E+000"},
        {"two integer digits", "00.0E+0", 12345, "12,3E+3"},
        {"exponent rounding carries", "0.0E+0", 9.96, "1,0E+1"},
        // big values
        {"big", "#,##0", 1e15,
         "1" + NB + "000" + NB + "000" + NB + "000" + NB + "000" + NB + "000"},
        {"big with decimals", "#,##0.00", 123456789012.34,
         "123" + NB + "456" + NB + "789" + NB + "012,34"},
        {"huge", "0", 1e20, "100000000000000000000"},
        {"empty format", "", 1.5, "1,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatFloat(c.format, c.value), c.expected);
    }
}

TEST_F(SysUtilsTest, FormatFloatWithOtherSettings) {
    TFormatSettings fs = FormatSettings();
    // An ordinary blank instead of NB, so the expected text below holds plain spaces.
    fs.ThousandSeparator = " ";
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, fs), "1 234 567,89");
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ",";
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, fs), "1,234,567.89");
    // An empty separator switches grouping off even though the pattern asks for it with a comma.
    fs.ThousandSeparator = "";
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, fs), "1234567.89");
    EXPECT_EQ(FormatFloat("0.00", 1.5, FormatSettingsWithPoint()), "1.50");
    // A value that is not a number skips the pattern altogether and prints as the fixed text.
    EXPECT_EQ(FormatFloat("0.00", std::nan("")), "NAN");
}

TEST_F(SysUtilsTest, DecimalRecords) {
    // The record holds a value as 0.Digits times ten to the power Exponent, with the sign kept
    // apart. 2.675 is 0.2675 * 10^1, so Digits is "2675" and Exponent is 1.
    const TFloatRec a = FloatToDecimal(2.675);
    EXPECT_EQ(a.Digits, "2675");
    EXPECT_EQ(a.Exponent, 1);
    EXPECT_FALSE(a.Negative);
    // Leading zeros move into the exponent instead of being stored: 0.00012 is 0.12 * 10^-3.
    const TFloatRec b = FloatToDecimal(-0.00012);
    EXPECT_EQ(b.Digits, "12");
    EXPECT_EQ(b.Exponent, -3);
    EXPECT_TRUE(b.Negative);
    // Zero has no digits at all, so code that reads Digits[0] must check for an empty text first.
    EXPECT_TRUE(FloatToDecimal(0).Digits.empty());
    // Raw -1230000 is -123 in ten-thousandths; the zeros of the scale are stripped and Exponent 3
    // says that all three digits belong to the integer part.
    const TFloatRec c = CurrToDecimal(Currency::FromRaw(-1230000));
    EXPECT_EQ(c.Digits, "123");
    EXPECT_EQ(c.Exponent, 3);
    EXPECT_TRUE(c.Negative);
    TFloatRec d;
    // Zeros at both ends are dropped and the written exponent is added: 0012,3400e1 is 123.4, or
    // 0.1234 * 10^3.
    ASSERT_TRUE(TextToDecimal(" 0012,3400e1 ", ',', d));
    EXPECT_EQ(d.Digits, "1234");
    EXPECT_EQ(d.Exponent, 3);
    // An exponent without digits in front of it is not a number.
    EXPECT_FALSE(TextToDecimal("e1", ',', d));
}

// Each format over the same values, "|" between the texts: the first call
// reads the pattern, the later ones reuse what was read.
TEST_F(SysUtilsTest, FormatDecimalOverPatterns) {
    const char* const values[] = {"0",     "1234567.891", "-1234.5", "0.00005", "-0.004",
                                  "9.999", "2.675",       "1e20",    "-0.4",    "0.5"};
    struct Case {
        const char* format;
        const char* expected;
    };
    // Each expected text holds ten results in the order of values, and two bars in a row mean an
    // empty result. In "0' ; '0" the quoted text stands between two digit places: 1234567.891
    // rounds to 1234568, the last place takes the 8 and the first takes everything before it,
    // giving 123456 ; 8. When a negative value uses the first section, the minus comes before any
    // leading literal, as in -Итого.
    const Case cases[] = {
        {R"(#,##0.00)", "0,00|1 234 567,89|-1 234,50|0,00|0,00|10,00|2,68|100 000 000 000 000 000 000,00|-0,40|0,50"},
        {R"(,0.00;-,0.00;)", "|1 234 567,89|-1 234,50|||10,00|2,68|100 000 000 000 000 000 000,00|-0,40|0,50"},
        {R"(0.00;(0.00);)", "|1234567,89|(1234,50)|||10,00|2,68|100000000000000000000,00|(0,40)|0,50"},
        {R"(#,##0;-#,##0;'')", "|1 234 568|-1 235|||10|3|100 000 000 000 000 000 000||1"},
        {R"(0.00;;'ноль')", "ноль|1234567,89||ноль||10,00|2,68|100000000000000000000,00||0,50"},
        {R"(0;-0;'ноль';'?')", "ноль|1234568|-1235|ноль|ноль|10|3|100000000000000000000|ноль|1"},
        {R"("Итого: "#,##0.00" р.")", "Итого: 0,00 р.|Итого: 1 234 567,89 р.|-Итого: 1 234,50 р.|Итого: 0,00 р.|Итого: 0,00 р.|Итого: 10,00 р.|Итого: 2,68 р.|Итого: 100 000 000 000 000 000 000,00 р.|-Итого: 0,40 р.|Итого: 0,50 р."},
        {R"(0' ; '0)", "0 ; 0|123456 ; 8|-123 ; 5|0 ; 0|0 ; 0|1 ; 0|0 ; 3|10000000000000000000 ; 0|0 ; 0|0 ; 1"},
        {R"(0.0.)", "0,0.|1234567,9.|-1234,5.|0,0.|0,0.|10,0.|2,7.|100000000000000000000,0.|-0,4.|0,5."},
        {R"(0.00E+00)", "0,00E+00|1,23E+06|-1,23E+03|5,00E-05|-4,00E-03|1,00E+01|2,68E+00|1,00E+20|-4,00E-01|5,00E-01"},
        {R"(0.###E+000)", "0E+000|1,235E+006|-1,235E+003|5E-005|-4E-003|9,999E+000|2,675E+000|1E+020|-4E-001|5E-001"},
        {R"(00.0E-0)", "00,0E0|12,3E5|-12,3E2|50,0E-6|-40,0E-4|10,0E0|26,8E-1|10,0E19|-40,0E-2|50,0E-2"},
        {R"(#.##)", "|1234567,89|-1234,5|||10|2,68|100000000000000000000|-,4|,5"},
        {R"(.00)", ",00|1234567,89|-1234,50|,00|,00|10,00|2,68|100000000000000000000,00|-,40|,50"},
        {R"(0000.00)", "0000,00|1234567,89|-1234,50|0000,00|0000,00|0010,00|0002,68|100000000000000000000,00|-0000,40|0000,50"},
        {R"(#,##0.####)", "0|1 234 567,891|-1 234,5|0,0001|-0,004|9,999|2,675|100 000 000 000 000 000 000|-0,4|0,5"},
        {R"(,0.0000)", "0,0000|1 234 567,8910|-1 234,5000|0,0001|-0,0040|9,9990|2,6750|100 000 000 000 000 000 000,0000|-0,4000|0,5000"},
        {R"()", "0|1234567,891|-1234,5|0,00005|-0,004|9,999|2,675|1E20|-0,4|0,5"},
        {R"(0 шт.)", "0 шт|1234568 шт|-1235 шт|0 шт|0 шт|10 шт|3 шт|100000000000000000000 шт|0 шт|1 шт"},
        {R"(0%;'минус '0)", "0%|1234568%|минус 1235|0%|0%|10%|3%|100000000000000000000%|0%|1%"},
        {R"(,0.00;-0.00; )", " |1 234 567,89|-1234,50| | |10,00|2,68|100 000 000 000 000 000 000,00|-0,40|0,50"},
    };
    TFormatSettings fs = FormatSettings();
    // Replaces the default no-break space, since the raw strings in the table contain ordinary
    // blanks between thousands.
    fs.ThousandSeparator = " ";
    auto textsOf = [&](const char* format) {
        std::string texts;
        for (const char* value : values) {
            TFloatRec r;
            // EXPECT, because the ASSERT form contains a plain return and would not compile in a
            // lambda that returns a string. The values are parsed with a point whatever separator
            // fs uses for output.
            EXPECT_TRUE(TextToDecimal(value, '.', r));
            // Compares pointers, not texts: only the first element has the address values[0], so
            // the bar is left out just once. This works as long as the first literal is not
            // repeated in the array.
            if (value != values[0])
                texts += '|';
            texts += FormatDecimal(format, r, fs);
        }
        return texts;
    };
    // The second pass comes back to each pattern after all the others have been used, so a pattern
    // that was kept wrongly or mixed up with another shows there.
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.format) + " pass " + std::to_string(pass));
            EXPECT_EQ(textsOf(c.format), c.expected);
        }
}

TEST_F(SysUtilsTest, FormatDecimalFollowsTheTextAndTheSettings) {
    TFloatRec r;
    ASSERT_TRUE(TextToDecimal("-1234.5", '.', r));
    // The same buffer holding another pattern is another pattern.
    std::string format = "0.00";
    EXPECT_EQ(FormatDecimal(format, r), "-1234,50");
    // Index 3 is the last character, so the pattern becomes "0.0#" with the same address and
    // length. A lookup that compared only those would still print -1234,50.
    format[3] = '#';
    EXPECT_EQ(FormatDecimal(format, r), "-1234,5");
    format = "#,##0.00;(#,##0.00)";
    EXPECT_EQ(FormatDecimal(format, r), "(1" + NB + "234,50)");
    // Settings are read on every call, not kept with the pattern.
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ",";
    EXPECT_EQ(FormatDecimal(format, r, fs), "(1,234.50)");
    // Repeats the earlier call after one with other separators, to show that those did not stick
    // to the pattern.
    EXPECT_EQ(FormatDecimal(format, r), "(1" + NB + "234,50)");
    // Many patterns in turn (past what is kept) still each give their own text.
    for (int decimals = 0; decimals < 600; ++decimals) {
        // The quoted number makes each of the 600 patterns unique, and the count of decimals
        // cycles from 0 to 6. For 9 the pattern is "0.00'9'" and the result -1234,509: the value
        // with two decimals, followed by the literal 9.
        const std::string pattern = "0." + std::string(std::size_t(decimals % 7), '0') + "'" +
                                    std::to_string(decimals) + "'";
        // With no decimals -1234.5 rounds away from zero to -1235 and no separator is printed.
        // That case needs its own branch, because the remainder minus 1 would be -1 and turn into
        // a huge length for std::string.
        const std::string expected = (decimals % 7 == 0 ? "-1235" : "-1234," + std::string("5") +
                                      std::string(std::size_t(decimals % 7 - 1), '0')) +
                                     std::to_string(decimals);
        ASSERT_EQ(FormatDecimal(pattern, r), expected) << pattern;
    }
}

// ---- Format ----

TEST_F(SysUtilsTest, FormatSpecifiers) {
    struct Case {
        const char* name;
        std::string result;
        std::string expected;
    };
    // Format runs while the table is being built, so an exception from any row ends the test
    // before a case name is in the trace. An argument without an index follows the last one used:
    // "%1:s %s %0:s" takes b, then c, then a. A star consumes an argument ahead of the value, so
    // {5, 42} means width 5. Width and precision of texts count letters, not bytes: "Итог" is
    // padded by two blanks to reach 6. For %e the precision is the number of significant digits,
    // so %.3e gives 1,23E+003.
    const Case cases[] = {
        {"text", Format("%s", {"abc"}), "abc"},
        {"std::string", Format("[%s]", {std::string("Итог")}), "[Итог]"},
        {"integer", Format("%d", {42}), "42"},
        {"negative integer", Format("%d", {-42}), "-42"},
        {"int64", Format("%d", {INT64_MIN}), "-9223372036854775808"},
        {"unsigned argument", Format("%d", {UINT64_MAX}), "18446744073709551615"},
        {"width", Format("%5d", {42}), "   42"},
        {"left justified", Format("%-5d|", {42}), "42   |"},
        {"digits precision", Format("%.5d", {-42}), "-00042"},
        {"unsigned of negative", Format("%u", {-1}), "4294967295"},
        {"hex", Format("%x", {255}), "FF"},
        {"upper hex", Format("%X", {255}), "FF"},
        {"hex digits", Format("%.8x", {255}), "000000FF"},
        {"hex negative", Format("%x", {-1}), "FFFFFFFF"},
        {"hex int64", Format("%x", {int64_t(-1)}), "FFFFFFFFFFFFFFFF"},
        {"fixed default", Format("%f", {1.5}), "1,50"},
        {"fixed precision", Format("%.3f", {2.0 / 3}), "0,667"},
        {"fixed width", Format("%5.2f", {3.14159}), " 3,14"},
        {"fixed no decimals", Format("%.0f", {2.5}), "3"},
        {"fixed currency exact", Format("%.4f", {Currency::FromRaw(12345)}), "1,2345"},
        {"exponent", Format("%e", {1234.5}), "1,23450000000000E+003"},
        {"exponent precision", Format("%.3e", {1234.5}), "1,23E+003"},
        {"general", Format("%g", {1.5}), "1,5"},
        {"number", Format("%n", {1234567.891}), "1" + NB + "234" + NB + "567,89"},
        {"number width 1", Format("%1.2n", {1234.5}), "1" + NB + "234,50"},
        {"money", Format("%m", {1234.5}), "1" + NB + "234,50 р."},
        {"money currency", Format("%m", {Currency(-5)}), "-5,00 р."},
        {"percent", Format("100%%", {}), "100%"},
        {"two texts", Format("%s и %s", {"a", "b"}), "a и b"},
        {"indexes", Format("%1:s %0:s", {"a", "b"}), "b a"},
        {"index then next", Format("%1:s %s %0:s", {"a", "b", "c"}), "b c a"},
        {"star width", Format("%*d", {5, 42}), "   42"},
        {"star width and precision", Format("%-*.*f|", {8, 2, 3.14159}), "3,14    |"},
        {"text precision counts letters", Format("%.2s", {"Привет"}), "Пр"},
        {"text width counts letters", Format("%6s", {"Итог"}), "  Итог"},
        {"no specifiers", Format("просто текст", {}), "просто текст"},
        {"message wrapper", Format("Ошибка: %s", {"нет данных"}), "Ошибка: нет данных"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
    EXPECT_EQ(Format("%.2f", {1.5}, FormatSettingsWithPoint()), "1.50");
    // The arguments may also come as a vector filled at run time, with mixed types.
    std::vector<TVarRec> args{7, "x"};
    EXPECT_EQ(Format("%d%s", args), "7x");
}

TEST_F(SysUtilsTest, FormatRejects) {
    struct Case {
        const char* fmt;
        // {5} makes a vector holding one argument, not five empty ones, because braces prefer the
        // initializer list constructor.
        std::vector<TVarRec> args;
    };
    // Types are matched strictly and nothing is converted: %f refuses the integer 5, %s refuses a
    // number, and %d refuses both a fraction and a boolean. The other rows run out of arguments,
    // use an index beyond the list, give a text where a star needs a width, name an unknown letter
    // or end right after the percent sign.
    const Case cases[] = {
        {"%d", {"abc"}}, {"%s", {5}},           {"%f", {5}},     {"%d", {1.5}},
        {"%d", {}},      {"%s %s", {"a"}},      {"%q", {1}},     {"abc%", {}},
        {"%d", {true}},  {"%x", {Currency(1)}}, {"%5:s", {"a"}}, {"%*d", {"a", 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        // Every cause gives the same message, which quotes the format but not the argument.
        EXPECT_THAT([&] { Format(c.fmt, c.args); }, testing::ThrowsMessage<EConvertError>(
                                                        std::string("Format '") + c.fmt +
                                                        "' invalid or incompatible with argument"));
    }
}

} // namespace
