// Addresses, numbers as text and text as numbers.

#include "FormulaTestSupport.h"

#include "platform/formula/Arithmetic.h"
#include "platform/formula/NumberText.h"

#include <cmath>

namespace calc {
namespace {

TEST(GridTest, ColumnLetters) {
    struct Case {
        int32_t column;
        const char* letters;
    };
    const Case cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {255, "IV"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        EXPECT_EQ(ColumnLetters(c.column), c.letters);
        EXPECT_EQ(ColumnFromLetters(c.letters), c.column);
    }
    // Lower case is accepted on reading. IW would be column 256, one past the last, and is
    // answered with -1 like the empty text and the Cyrillic letter.
    EXPECT_EQ(ColumnFromLetters("iv"), 255);
    EXPECT_EQ(ColumnFromLetters("IW"), -1);
    EXPECT_EQ(ColumnFromLetters("AAAA"), -1);
    EXPECT_EQ(ColumnFromLetters("Б"), -1);
    EXPECT_EQ(ColumnFromLetters(""), -1);
}

TEST(GridTest, AddressTexts) {
    struct Case {
        const char* text;
        const char* absolute; // "" when the text is no address
        const char* relative;
    };
    // The corners of B2:A1 are put in order, and a dollar sign in the input leaves no trace in the
    // result. A range spanning the full width or height becomes a whole row or column, so A1:IV1
    // prints as $1:$1. Row 65536 is the last one accepted, and row 0 is refused.
    const Case cases[] = {
        {"F3", "$F$3", "F3"},
        {"$A$7", "$A$7", "A7"},
        {"B2:A1", "$A$1:$B$2", "A1:B2"},
        {"$F:$F", "$F:$F", "F:F"},
        {"c:a", "$A:$C", "A:C"},
        {"3:5", "$3:$5", "3:5"},
        {"A1:IV1", "$1:$1", "1:1"},
        {"F1:F65536", "$F:$F", "F:F"},
        {"IV65536", "$IV$65536", "IV65536"},
        {"A65537", "", ""},
        {"IW1", "", ""},
        {"A0", "", ""},
        {"A1:B", "", ""},
        {"Итого", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = ParseAddress(c.text);
        // An empty expectation means the text must be refused. The loop moves on here because
        // there is no address to dereference below.
        if (*c.absolute == 0) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(AddressText(*r), c.absolute);
        EXPECT_EQ(AddressText(*r, false), c.relative);
    }
}

TEST(NumberTextTest, General) {
    const Locale en = Locale::English(), ru = Locale::Russian();
    struct Case {
        double value;
        const char* english;
        const char* russian;
    };
    // Values are shown with at most 15 significant digits: 0.1 + 0.2 loses its binary tail and
    // prints 0.3, and 999999999999999.9 rounds up to 1E+15. From 1E+15 on the exponent form is
    // used, and negative zero loses its sign. The locale changes just the decimal separator.
    const Case cases[] = {
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {1, "1", "1"},
        {-2.5, "-2.5", "-2,5"},
        {0.1 + 0.2, "0.3", "0,3"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {2.0 / 3, "0.666666666666667", "0,666666666666667"},
        {100, "100", "100"},
        {123456789012345, "123456789012345", "123456789012345"},
        {999999999999999, "999999999999999", "999999999999999"},
        {1e15, "1E+15", "1E+15"},
        {123456789012345678.0, "1.23456789012346E+17", "1,23456789012346E+17"},
        {0.0001, "0.0001", "0,0001"},
        {0.000000123, "0.000000123", "0,000000123"},
        {1.5e-10, "1.5E-10", "1,5E-10"},
        {-1e100, "-1E+100", "-1E+100"},
        {999999999999999.9, "1E+15", "1E+15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(NumberText::General(c.value, en), c.english);
        EXPECT_EQ(NumberText::General(c.value, ru), c.russian);
    }
}

TEST(NumberTextTest, TextReadAsNumber) {
    const Locale en = Locale::English(), ru = Locale::Russian();
    struct Case {
        const char* text;
        // A reference, so the locales declared above must outlive the table.
        const Locale& locale;
        std::optional<double> expected;
    };
    // A group separator must be followed by three digits, so "1,234.5" is a number in English and
    // "1,23" is not. Brackets negate, a percent sign divides by 100, and outer spaces are ignored.
    // The literal with the no-break space is split because a hex escape would otherwise swallow
    // the digits after it.
    const Case cases[] = {
        {"12", en, 12},
        {" 12 ", en, 12},
        {"-1.5", en, -1.5},
        {"+.5", en, 0.5},
        {"1e3", en, 1000},
        {"1E-2", en, 0.01},
        {"50%", en, 0.5},
        {"(7)", en, -7},
        {"1,234.5", en, 1234.5},
        {"1,234,567", en, 1234567},
        {"1,23", en, std::nullopt},
        {"1,5", ru, 1.5},
        {"1.5", ru, std::nullopt},
        {"1\xC2\xA0"
         "234,5",
         ru, 1234.5},
        {"", en, std::nullopt},
        {" ", en, std::nullopt},
        {"TRUE", en, std::nullopt},
        {"1e", en, std::nullopt},
        {"12abc", en, std::nullopt},
        {"-(1)", en, std::nullopt},
        {".", en, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberText::Parse(c.text, c.locale), c.expected);
    }
}

TEST(ArithmeticTest, DecimalCare) {
    using Arithmetic::RoundMode;
    EXPECT_TRUE(Arithmetic::ApproxEqual(0.1 + 0.2, 0.3));
    EXPECT_FALSE(Arithmetic::ApproxEqual(0.3, 0.30000000001));
    // In binary the plain sum leaves about 5.6E-17. The comparison is exact, so Add has to turn
    // such a remainder into a true zero.
    EXPECT_EQ(Arithmetic::Add(0.1 + 0.2, -0.3), 0);
    EXPECT_EQ(Arithmetic::Subtract(0.3, 0.1 + 0.2), 0);
    // The double nearest to 1.005 lies slightly below it, so plain scaling and rounding would give
    // 1 instead of 1.01.
    EXPECT_EQ(Arithmetic::Round(1.005, 2, RoundMode::HalfAwayFromZero), 1.01);
    EXPECT_EQ(Arithmetic::Round(-0.5, 0, RoundMode::HalfAwayFromZero), -1);
    // Down goes towards minus infinity, not towards zero, hence -1.
    EXPECT_EQ(Arithmetic::Round(-0.5, 0, RoundMode::Down), -1);
    EXPECT_EQ(Arithmetic::Round(1e300, 2, RoundMode::HalfAwayFromZero), 1e300);
    // Digit counts far outside the range of a double must not produce infinity or NaN: rounding 5
    // to the place of 10^400 gives 0, and asking for 400 decimals returns the value unchanged.
    EXPECT_EQ(Arithmetic::Round(5, -400, RoundMode::HalfAwayFromZero), 0);
    EXPECT_EQ(Arithmetic::Round(0.123456789, 400, RoundMode::HalfAwayFromZero), 0.123456789);
    // NaN is unequal even to itself, so it is tested with isnan and not by comparison.
    EXPECT_TRUE(std::isnan(Arithmetic::Round(std::nan(""), 2, RoundMode::TowardZero)));
}

TEST(ValueTest, ErrorTexts) {
    struct Case {
        ErrorValue error;
        const char* english;
        const char* russian;
    };
    const Case cases[] = {
        {ErrorValue::Null, "#NULL!", "#ПУСТО!"},  {ErrorValue::Div0, "#DIV/0!", "#ДЕЛ/0!"},
        {ErrorValue::Value, "#VALUE!", "#ЗНАЧ!"}, {ErrorValue::Ref, "#REF!", "#ССЫЛКА!"},
        {ErrorValue::Name, "#NAME?", "#ИМЯ?"},    {ErrorValue::Num, "#NUM!", "#ЧИСЛО!"},
        {ErrorValue::NA, "#N/A", "#Н/Д"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(ErrorText(c.error), c.english);
        EXPECT_EQ(ErrorText(c.error, true), c.russian);
        // Reading takes no language argument, so both spellings must lead to the same error.
        EXPECT_EQ(ErrorFromText(c.english), c.error);
        EXPECT_EQ(ErrorFromText(c.russian), c.error);
    }
    EXPECT_EQ(ErrorFromText("#n/a"), ErrorValue::NA);
    EXPECT_EQ(ErrorFromText("#N/A!"), std::nullopt);
    // Values of different kinds never compare equal here, even where a formula could convert one
    // to the other.
    EXPECT_NE(Num(1), Str("1"));
    EXPECT_NE(Bool(true), Num(1));
    EXPECT_EQ(Value().Text(), "");
}

} // namespace
} // namespace calc
