/*
 * Pins down how a Variant takes its kind from the value it is built from, reads back as other
 * types, compares, and behaves as an array. Most tests build values, run them through a conversion
 * or comparison, and check either the exact result or the EVariantError raised. Text conversions
 * depend on the shared format settings, which the fixture resets around each of its tests. A last
 * suite, without that fixture, covers error values, which hold a code but convert to neither
 * number nor text.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// FormatSettings() is shared state that ConversionsFollowTheSettings changes, so it is reset on
// both sides of a test. Without the reset, a decimal point set by one test would break the
// comma-based expectations of the next.
class VariantTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFormatSettings(); }
    void TearDown() override { ResetFormatSettings(); }
};

// A minimal object to hold in a Variant. Cells gives the Objects test something to read back after
// casting down from the base pointer.
struct TSheet : IDispatchObject {
    int Cells = 0;
};

TEST_F(VariantTest, KindsFromConstruction) {
    struct Case {
        const char* name;
        Variant value;
        TVarType type;
    };
    // The value picks the kind, not just the C++ type: a short widens to varInteger, while the
    // unsigned 4000000000 is above the 32-bit signed maximum of 2147483647 and so becomes
    // varInt64. An array's type is the varArray flag combined with its element type.
    const Case cases[] = {
        {"empty", Variant(), varEmpty},
        {"unassigned", Unassigned(), varEmpty},
        {"null", Null(), varNull},
        {"boolean", Variant(true), varBoolean},
        {"integer", Variant(42), varInteger},
        {"short", Variant(short(4)), varInteger},
        {"int64", Variant(int64_t(1) << 40), varInt64},
        {"unsigned", Variant(4000000000u), varInt64},
        {"double", Variant(1.5), varDouble},
        {"currency", Variant(Currency(3)), varCurrency},
        {"text", Variant("текст"), varString},
        {"std::string", Variant(std::string("x")), varString},
        {"date", Variant(TDateTime(45000.5)), varDate},
        {"object", Variant(std::make_shared<TSheet>()), varDispatch},
        {"array", VarArrayCreate({0, 1}), TVarType(varArray | varVariant)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VarType(c.value), c.type);
    }
    // UINT64_MAX is beyond the signed 64-bit range, so construction throws instead of wrapping to
    // a negative number.
    EXPECT_THROW(Variant(UINT64_MAX), EVariantError);
}

TEST_F(VariantTest, Predicates) {
    EXPECT_TRUE(VarIsEmpty(Variant()));
    EXPECT_TRUE(VarIsClear(Variant()));
    // An object variant holding a null pointer counts as clear, just like an unassigned one. Null
    // does not: it is a value in its own right, and the checks below keep it apart from empty.
    EXPECT_TRUE(VarIsClear(Variant(std::shared_ptr<IDispatchObject>())));
    EXPECT_FALSE(VarIsClear(Null()));
    EXPECT_TRUE(VarIsNull(Null()));
    EXPECT_FALSE(VarIsNull(Variant()));
    EXPECT_TRUE(VarIsStr(Variant("")));
    EXPECT_FALSE(VarIsStr(Variant(1)));
    EXPECT_TRUE(VarIsNumeric(Variant(1)));
    EXPECT_TRUE(VarIsNumeric(Variant(1.5)));
    EXPECT_TRUE(VarIsNumeric(Variant(Currency(1))));
    // Booleans count as numeric, but dates do not, although a date also converts to a double. Text
    // that spells a number is still text.
    EXPECT_TRUE(VarIsNumeric(Variant(true)));
    EXPECT_FALSE(VarIsNumeric(Variant("1")));
    EXPECT_FALSE(VarIsNumeric(Variant(TDateTime(1.0))));
    EXPECT_TRUE(VarIsArray(VarArrayOf({1, 2})));
    EXPECT_FALSE(VarIsArray(Variant(1)));
}

TEST_F(VariantTest, ToText) {
    struct Case {
        const char* name;
        Variant value;
        std::string text;
    };
    // The expected texts rely on the settings after a reset: a decimal comma and day.month.year. A
    // date whose time part is zero prints without a time, and raw currency -1 is one
    // ten-thousandth below zero, hence -0,0001.
    const Case cases[] = {
        {"empty", Variant(), ""},
        {"boolean", Variant(true), "True"},
        {"integer", Variant(-7), "-7"},
        {"int64", Variant(int64_t(9000000000)), "9000000000"},
        {"double", Variant(12.5), "12,5"},
        {"currency", Variant(Currency::FromRaw(-1)), "-0,0001"},
        {"date", Variant(TDateTime(EncodeDate(2024, 3, 5))), "05.03.2024"},
        {"date and time", Variant(TDateTime(EncodeDateTime(2024, 3, 5, 10, 0, 0, 0))),
         "05.03.2024 10:00:00"},
        {"text", Variant("Итог"), "Итог"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.AsString(), c.text);
        EXPECT_EQ(VarToStr(c.value), c.text);
    }
    // VarToStr turns Null into an empty string, whereas AsString on Null throws, as
    // FailedConversions shows. That is why Null is checked here and not in the table, which runs
    // both.
    EXPECT_EQ(VarToStr(Null()), "");
    EXPECT_EQ(VarToStrDef(Null(), "нет"), "нет");
    EXPECT_EQ(VarToStrDef(Variant(), "нет"), "нет");
    // The default replaces Null and empty only. Zero is a real value and keeps its own text.
    EXPECT_EQ(VarToStrDef(Variant(0), "нет"), "0");
}

TEST_F(VariantTest, NumericConversions) {
    // Halves round to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Currency follows the same
    // rule, with raw units of 1/10000: 25000 is 2.5 and gives 2, -35000 is -3.5 and gives -4.
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(Currency::FromRaw(25000)).AsInteger(), 2);
    EXPECT_EQ(Variant(Currency::FromRaw(-35000)).AsInt64(), -4);
    // True reads as -1, not 1, both here and as a double.
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_EQ(Variant("12").AsInteger(), 12);
    EXPECT_EQ(Variant("2,5").AsInteger(), 2);
    // Text may start with a blank, and a dollar sign marks hexadecimal: 1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(Variant(" $1F").AsInt64(), 31);
    EXPECT_EQ(Variant("12,5").AsDouble(), 12.5);
    EXPECT_EQ(Variant(7).AsDouble(), 7.0);
    EXPECT_EQ(Variant(true).AsDouble(), -1.0);
    EXPECT_EQ(Variant(Currency::FromRaw(5)).AsDouble(), 0.0005);
    // 0.03125 * 10000 is 312.5 raw units, a tie that goes to the even 312. The text on the next
    // line amounts to 10000.5 units and ends at 10000 in the same way.
    EXPECT_EQ(Variant(0.03125).AsCurrency().Raw(), 312);
    EXPECT_EQ(Variant("1,00005").AsCurrency().Raw(), 10000);
    EXPECT_EQ(Variant(int64_t(5)).AsCurrency(), Currency(5));
    // Truth is tested on the number itself, not on its integer reading: 0.1 would round to 0 yet
    // is true.
    EXPECT_TRUE(Variant(0.1).AsBoolean());
    EXPECT_FALSE(Variant(0).AsBoolean());
    EXPECT_TRUE(Variant("true").AsBoolean());
    EXPECT_TRUE(Variant("-1").AsBoolean());
    EXPECT_FALSE(Variant().AsBoolean());
    EXPECT_EQ(Variant("05.03.2024").AsDateTime().Value, EncodeDate(2024, 3, 5).Value);
    EXPECT_EQ(Variant(45356).AsDateTime().Value, 45356.0);
    EXPECT_EQ(Variant(TDateTime(45356.75)).AsDouble(), 45356.75);
}

// One expected number serves three readings: the double, the date's Value, and the boolean, which
// is true exactly when the number is not zero. Comparison is exact, without a tolerance, so a
// conversion that loses even the last bit fails.
TEST_F(VariantTest, NumberKindsReadAlikeAsDoubleDateAndBoolean) {
    struct Case {
        const char* name;
        Variant value;
        double number;
    };
    const Case cases[] = {
        {"empty", Variant(), 0},
        {"true", Variant(true), -1},
        {"false", Variant(false), 0},
        {"integer", Variant(-7), -7},
        {"int64", Variant(int64_t(1) << 40), 1099511627776.0},
        {"double", Variant(0.25), 0.25},
        {"smallest currency", Variant(Currency::FromRaw(1)), 0.0001},
        {"date", Variant(TDateTime(45356.75)), 45356.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.AsDouble(), c.number);
        EXPECT_EQ(c.value.AsDateTime().Value, c.number);
        EXPECT_EQ(c.value.AsBoolean(), c.number != 0);
    }
}

TEST_F(VariantTest, ConversionsFollowTheSettings) {
    // The settings are consulted when the conversion runs, for parsing and for formatting alike.
    // Once the point is the separator, the comma is no longer accepted as an alternative.
    FormatSettings().DecimalSeparator = '.';
    EXPECT_EQ(Variant("12.5").AsDouble(), 12.5);
    EXPECT_EQ(Variant(12.5).AsString(), "12.5");
    EXPECT_THROW(Variant("12,5").AsDouble(), EVariantError);
}

TEST_F(VariantTest, FailedConversions) {
    struct Case {
        const char* name;
        Variant value;
        int target;
        const char* message;
    };
    // Selects which reader the loop calls; toDate is handled by the default branch of the switch.
    enum { toInteger, toInt64, toDouble, toCurrency, toBoolean, toString, toDate };
    // Each message names the kind held and the kind asked for, so a conversion that goes through
    // an intermediate type must still report the original pair. The text 1.5 fails for currency
    // because the separator is a comma here, and 1 << 40 fails for integer because it needs more
    // than 32 bits.
    const Case cases[] = {
        {"text to double", Variant("abc"), toDouble,
         "Could not convert variant of type (String) into type (Double)"},
        {"text to integer", Variant("12a"), toInteger,
         "Could not convert variant of type (String) into type (Integer)"},
        {"null to integer", Null(), toInteger,
         "Could not convert variant of type (Null) into type (Integer)"},
        {"null to text", Null(), toString,
         "Could not convert variant of type (Null) into type (String)"},
        {"null to boolean", Null(), toBoolean,
         "Could not convert variant of type (Null) into type (Boolean)"},
        {"int64 beyond integer", Variant(int64_t(1) << 40), toInteger,
         "Could not convert variant of type (Int64) into type (Integer)"},
        {"double beyond int64", Variant(1e30), toInt64,
         "Could not convert variant of type (Double) into type (Int64)"},
        {"double beyond currency", Variant(1e30), toCurrency,
         "Could not convert variant of type (Double) into type (Currency)"},
        {"text to currency", Variant("1.5"), toCurrency,
         "Could not convert variant of type (String) into type (Currency)"},
        {"text to date", Variant("когда-то"), toDate,
         "Could not convert variant of type (String) into type (Date)"},
        {"text to boolean", Variant("да"), toBoolean,
         "Could not convert variant of type (String) into type (Boolean)"},
        {"object to text", Variant(std::make_shared<TSheet>()), toString,
         "Could not convert variant of type (Dispatch) into type (String)"},
        {"array to double", VarArrayOf({1}), toDouble,
         "Could not convert variant of type (Array Variant) into type (Double)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            switch (c.target) {
            case toInteger:
                c.value.AsInteger();
                break;
            case toInt64:
                c.value.AsInt64();
                break;
            case toDouble:
                c.value.AsDouble();
                break;
            case toCurrency:
                c.value.AsCurrency();
                break;
            case toBoolean:
                c.value.AsBoolean();
                break;
            case toString:
                c.value.AsString();
                break;
            default:
                c.value.AsDateTime();
                break;
            }
            // Reached only when the conversion returned, which would otherwise pass unnoticed
            // because the message check sits in the handler.
            ADD_FAILURE() << "no exception";
        } catch (const EVariantError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST_F(VariantTest, Objects) {
    auto sheet = std::make_shared<TSheet>();
    sheet->Cells = 3;
    const Variant v = sheet;
    EXPECT_EQ(std::dynamic_pointer_cast<TSheet>(v.AsDispatch())->Cells, 3);
    // Two owners: sheet and the variant. The pointer returned by AsDispatch above was a temporary
    // and is gone by now, so a count of 3 would mean the variant keeps an extra reference.
    EXPECT_EQ(sheet.use_count(), 2);
    // An empty variant yields a null pointer, so callers must check before using it; a variant of
    // another kind, such as an integer, throws.
    EXPECT_EQ(Variant().AsDispatch(), nullptr);
    EXPECT_THROW(Variant(1).AsDispatch(), EVariantError);
    EXPECT_TRUE(v == Variant(sheet));
    EXPECT_FALSE(v == Variant(std::make_shared<TSheet>()));
}

TEST_F(VariantTest, EqualityAndOrder) {
    EXPECT_TRUE(Variant(1) == Variant(1.0));
    EXPECT_TRUE(Variant(int64_t(5)) == Variant(Currency(5)));
    EXPECT_TRUE(Variant(Currency::FromRaw(5000)) == Variant(0.5));
    EXPECT_TRUE(Variant("a") == Variant(std::string("a")));
    // Equality does not parse text, so "1" and 1 differ. Likewise true and -1 differ below, even
    // though true converts to -1.
    EXPECT_FALSE(Variant("1") == Variant(1));
    EXPECT_TRUE(Null() == Null());
    EXPECT_TRUE(Variant() == Variant());
    EXPECT_FALSE(Null() == Variant());
    EXPECT_FALSE(Variant(true) == Variant(-1));
    EXPECT_TRUE(Variant(1) < Variant(1.5));
    EXPECT_TRUE(Variant(Currency::FromRaw(1)) > Variant(0));
    // These two neighbours become the same double, since a double has only 53 significant bits.
    // The comparison passes only if 64-bit integers are compared as integers.
    EXPECT_TRUE(Variant(int64_t(INT64_MAX)) > Variant(int64_t(INT64_MAX - 1)));
    EXPECT_TRUE(Variant("Анна") < Variant("Борис"));
    EXPECT_TRUE(Variant(false) < Variant(true));
    // Ordering text against a number throws, while VarCompareValue reports the same pair as
    // vrNotEqual without throwing. Code that sorts mixed values must therefore keep them mutually
    // comparable.
    EXPECT_THROW((void)(Variant("1") < Variant(1)), EVariantError);
    EXPECT_EQ(VarCompareValue(Variant("1"), Variant(1)), vrNotEqual);
    EXPECT_EQ(VarCompareValue(Variant(2), Variant(1)), vrGreaterThan);
    // Sorting uses operator< across three numeric kinds, giving 1.5, then currency 2, then integer
    // 3.
    std::vector<Variant> values{Variant(3), Variant(1.5), Variant(Currency(2))};
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values[0].AsDouble(), 1.5);
    EXPECT_EQ(values[2].AsDouble(), 3.0);
}

TEST_F(VariantTest, OneDimensionalArrays) {
    // Bounds come as low and high, both inclusive, so {1, 3} has three elements at indexes 1, 2
    // and 3. Dimensions are also counted from 1 in the bound functions.
    Variant a = VarArrayCreate({1, 3});
    EXPECT_EQ(VarArrayDimCount(a), 1);
    EXPECT_EQ(VarArrayLowBound(a, 1), 1);
    EXPECT_EQ(VarArrayHighBound(a, 1), 3);
    // An element that was never set reads as empty rather than as zero or Null.
    EXPECT_TRUE(VarIsEmpty(a.GetElement(2)));
    a.SetElement(1, "один");
    a.SetElement(3, 3.5);
    EXPECT_EQ(a.GetElement(1).AsString(), "один");
    EXPECT_EQ(a.GetElement(3).AsDouble(), 3.5);
    EXPECT_THROW(a.GetElement(0), EVariantError);
    EXPECT_THROW(a.GetElement(4), EVariantError);
    // The number of indexes must match the number of dimensions; an extra one throws even though 1
    // is a valid index here.
    EXPECT_THROW(a.GetElement(1, 1), EVariantError);
    EXPECT_THAT([&] { a.SetElement(4, 1); },
                testing::ThrowsMessage<EVariantError>("Variant or safe array index out of bounds"));
    // VarArrayOf counts from 0, unlike the array above, and each element keeps its own kind.
    const Variant list = VarArrayOf({1, "два", 3.0});
    EXPECT_EQ(VarArrayLowBound(list, 1), 0);
    EXPECT_EQ(VarArrayHighBound(list, 1), 2);
    EXPECT_EQ(list.GetElement(1).AsString(), "два");
    const Variant none = VarArrayOf({});
    // With no elements the high bound is -1, so a loop from 0 up to the high bound runs zero
    // times.
    EXPECT_EQ(VarArrayHighBound(none, 1), -1);
}

TEST_F(VariantTest, TwoDimensionalArrays) {
    Variant grid = VarArrayCreate({0, 1, 0, 2});
    EXPECT_EQ(VarArrayDimCount(grid), 2);
    EXPECT_EQ(VarArrayHighBound(grid, 2), 2);
    // Each cell stores a number made from its place, row * 10 + column, so mixed-up indexes show:
    // cell (1, 2) must hold 12.
    for (int r = 0; r <= 1; ++r)
        for (int c = 0; c <= 2; ++c)
            grid.SetElement(r, c, r * 10 + c);
    EXPECT_EQ(grid.GetElement(1, 2).AsInteger(), 12);
    EXPECT_EQ(grid.GetElement(0, 1).AsInteger(), 1);
    // Each index is checked against its own dimension. In a grid of 2 by 3, an offset computed
    // from (0, 3) could still land inside the six cells, so checking only the total size would
    // miss it.
    EXPECT_THROW(grid.GetElement(0, 3), EVariantError);
    EXPECT_THROW(grid.GetElement(2, 0), EVariantError);
    EXPECT_THROW(grid.GetElement(0), EVariantError);
    EXPECT_THROW(VarArrayLowBound(grid, 3), EVariantError);
}

TEST_F(VariantTest, ArraysAreValues) {
    Variant a = VarArrayOf({1, 2});
    // Copying an array copies its elements: writing to b leaves a at 1. Equality compares
    // contents, so the two become equal again once b's element is restored.
    Variant b = a;
    b.SetElement(0, 100);
    EXPECT_EQ(a.GetElement(0).AsInteger(), 1);
    EXPECT_EQ(b.GetElement(0).AsInteger(), 100);
    EXPECT_FALSE(a == b);
    b.SetElement(0, 1);
    EXPECT_TRUE(a == b);
}

TEST_F(VariantTest, TypedArrays) {
    Variant bytes = VarArrayCreate({0, 2}, varByte);
    EXPECT_EQ(VarType(bytes), varArray | varByte);
    // An element of a byte array that was never set already reads as a number, not as empty,
    // because the element type decides what a cell can hold.
    EXPECT_EQ(VarType(bytes.GetElement(0)), varInteger);
    // Storing converts to the element type: the text "7" goes in and comes out as the integer 7.
    // The string array below does the reverse with 5.
    bytes.SetElement(1, "7");
    EXPECT_EQ(VarType(bytes.GetElement(1)), varInteger);
    EXPECT_EQ(bytes.GetElement(1).AsInteger(), 7);
    Variant texts = VarArrayCreate({1, 2}, varString);
    texts.SetElement(1, 5);
    EXPECT_EQ(VarType(texts.GetElement(1)), varString);
    EXPECT_EQ(VarTypeAsText(VarType(texts)), "Array String");
}

TEST_F(VariantTest, ArrayMisuse) {
    // Asking a plain value for its dimension count is allowed and gives 0, which makes it a usable
    // test; asking for bounds or elements throws.
    EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
    EXPECT_THAT([&] { VarArrayLowBound(Variant(1), 1); },
                testing::ThrowsMessage<EVariantError>("Variant is not an array"));
    EXPECT_THROW(Variant(1).GetElement(0), EVariantError);
    // Creation rejects an odd number of bounds, three dimensions, and a low bound of 5 above a
    // high bound of 1.
    EXPECT_THROW(VarArrayCreate({0}), EVariantError);
    EXPECT_THROW(VarArrayCreate({0, 1, 0, 1, 0, 1}), EVariantError);
    EXPECT_THROW(VarArrayCreate({5, 1}), EVariantError);
}

TEST_F(VariantTest, VarAsType) {
    // The result carries the requested kind, not just a matching value. Text conversions follow
    // the decimal separator, as with the As methods.
    EXPECT_EQ(VarType(VarAsType(Variant("12"), varInteger)), varInteger);
    EXPECT_EQ(VarAsType(Variant("12,5"), varDouble).AsDouble(), 12.5);
    EXPECT_EQ(VarAsType(Variant(12.5), varString).AsString(), "12,5");
    EXPECT_EQ(VarType(VarAsType(Variant(1), varCurrency)), varCurrency);
    EXPECT_THROW(VarAsType(Variant(1), varUnknown), EVariantError);
}

} // namespace

namespace {

// An error value keeps its code apart from the numeric kinds: it does not equal the integer with
// the same digits, and ErrorCode refuses a plain integer.
TEST(VariantErrorTest, AnErrorValueIsItsOwnKindAndConvertsToNothing) {
    const Variant E = Variant::MakeError(2007);
    EXPECT_EQ(VarType(E), varError);
    EXPECT_TRUE(VarIsError(E));
    EXPECT_FALSE(VarIsError(Variant(2007)));
    EXPECT_EQ(E.ErrorCode(), 2007);
    EXPECT_THROW(Variant(2007).ErrorCode(), EVariantError);
    EXPECT_THROW(E.AsDouble(), EVariantError);
    // Unlike Null, which VarToStr turns into an empty string, an error value throws, so code that
    // prints unknown variants has to test VarIsError first.
    EXPECT_THROW(VarToStr(E), EVariantError);
    EXPECT_TRUE(E == Variant::MakeError(2007));
    EXPECT_FALSE(E == Variant::MakeError(2042));
    EXPECT_FALSE(E == Variant(2007));
    EXPECT_EQ(VarTypeAsText(VarType(E)), "Error");

    Variant A = VarArrayCreate({1, 2});
    // Elements of an untyped array keep the kind they are given, so an error can be stored in a
    // cell without being converted.
    A.SetElement(2, E);
    EXPECT_TRUE(VarIsError(A.GetElement(2)));
}

} // namespace
