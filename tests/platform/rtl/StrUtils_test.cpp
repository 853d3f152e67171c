/*
 * Checks the string routines as their callers see them: bytes in a std::string read as UTF-8, with
 * malformed bytes given a defined result instead of an error. Most of the tests hold a table of
 * cases and one loop over it, and the row's name goes into SCOPED_TRACE so that a failure says
 * which row broke. Comparison results are reduced to their sign first, because only their
 * direction is fixed. One test opens its own ICU collator and measures the library against it with
 * generated identifiers. The tests share no state, so their order does not matter.
 */
#include "platform/rtl/StrUtils.h"

#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(StrUtilsTrim, RemovesBlanksAndControlCharactersAtTheEnds) {
    struct Case {
        const char* name;
        std::string in, both, left, right;
    };
    // The rows draw the line between blank and text: \x01, \x1f and the space go, while DEL (0x7F)
    // and the two-byte no-break space stay.
    const Case cases[] = {
        {"empty", "", "", "", ""},
        {"only blanks", " \t\r\n ", "", "", ""},
        {"inner blanks stay", "  a b  ", "a b", "a b  ", "  a b"},
        {"control characters", "\x01x\x1f", "x", "x\x1f", "\x01x"},
        {"cyrillic", "\t Код бюджета \r\n", "Код бюджета", "Код бюджета \r\n", "\t Код бюджета"},
        {"no-break space is text", "\u00A0a\u00A0", "\u00A0a\u00A0", "\u00A0a\u00A0",
         "\u00A0a\u00A0"},
        {"DEL is text", "\x7f", "\x7f", "\x7f", "\x7f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Trim(c.in), c.both);
        EXPECT_EQ(TrimLeft(c.in), c.left);
        EXPECT_EQ(TrimRight(c.in), c.right);
    }
}

// Blanks go wherever they stand, not just between digits: "Ёлка 2" becomes "Ёлка2" and " \t-7 "
// becomes "-7". The no-break spaces are sequences of two and three bytes, so a routine that drops
// single bytes would damage other letters.
TEST(StrUtilsDigitGroups, SpacesBetweenDigitsGo) {
    const std::pair<const char*, const char*> Cases[] = {
        {"1 234 567,5", "1234567,5"},   {"1\u00A0234", "1234"}, {"12\u202F345", "12345"},
        {" \t-7 ", "-7"},               {"", ""},               {"Ёлка 2", "Ёлка2"},
        {"\xC2", "\xC2"} /* a lone lead byte stays */};
    for (const auto& [Text, Compact] : Cases)
        EXPECT_EQ(RemoveDigitGroupSpaces(Text), Compact) << Text;
}

TEST(StrUtilsCase, AsciiRoutinesLeaveCyrillicAlone) {
    EXPECT_EQ(UpperCase("abc ёлка Z"), "ABC ёлка Z");
    EXPECT_EQ(LowerCase("ABC ЁЛКА z"), "abc ЁЛКА z");
}

// Case mapping can change the number of letters: "straße" has six and its upper form "STRASSE"
// seven, so callers must not assume equal lengths. A byte that is not UTF-8 passes through
// unchanged while its neighbours are still mapped.
TEST(StrUtilsCase, AnsiRoutinesMapFullUnicode) {
    struct Case {
        const char* name;
        std::string in, upper, lower;
    };
    const Case cases[] = {
        {"yo", "ёлка", "ЁЛКА", "ёлка"},
        {"mixed", "Код бюджета 2024 abc", "КОД БЮДЖЕТА 2024 ABC", "код бюджета 2024 abc"},
        {"sharp s expands", "straße", "STRASSE", "straße"},
        {"bad bytes kept", "a\xFFб", "A\xFFБ", "a\xFFб"},
        {"empty", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnsiUpperCase(c.in), c.upper);
        EXPECT_EQ(AnsiLowerCase(c.in), c.lower);
    }
}

// Gives -1, 0 or 1. For V = 7 it is 1 - 0, for V = -7 it is 0 - 1, so any positive or negative
// result can be compared with one expected number.
int Sign(int V) {
    return (V > 0) - (V < 0);
}

TEST(StrUtilsCase, FoldCaseToReusesItsBuffer) {
    struct Case {
        const char* name;
        std::string text, folded;
    };
    // The literals with \xFF are split in two because b is a hex digit and would otherwise be read
    // as part of the escape.
    const Case cases[] = {
        {"ascii", "LineFundAmount", "linefundamount"},
        {"ascii then cyrillic", "NORM1_Сумма", "norm1_сумма"},
        {"cyrillic then ascii", "Фонд_ID", "фонд_id"},
        {"yo", "ЁЛКА ёлка", "ёлка ёлка"},
        {"bad bytes kept", "A\xFF" "b", "a\xFF" "b"},
        {"empty", "", ""},
    };
    // A buffer that held a longer text first keeps nothing of it.
    std::string buffer(64, 'X');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer lives outside the loop, so every row starts with what the previous one left,
        // and the last row shows that an empty text empties it.
        FoldCaseTo(c.text, buffer);
        EXPECT_EQ(buffer, c.folded);
        EXPECT_EQ(FoldCase(c.text), c.folded);
    }
}

TEST(StrUtilsCompare, CompareStrAndCompareText) {
    struct Case {
        const char* name;
        std::string a, b;
        int str, text;
    };
    // The str column follows byte values: "ABC" comes before "abc" because 0x41 is less than 0x61.
    // The text column compares folded forms, so "бюджет" is a mere prefix of "БЮДЖЕТЫ" and comes
    // first. Two different bad bytes stay different under folding; they must not both turn into
    // one replacement character.
    const Case cases[] = {
        {"equal", "abc", "abc", 0, 0},
        {"ascii case", "ABC", "abc", -1, 0},
        {"ascii order", "abc", "ABD", 1, -1},
        {"prefix first", "ab", "abc", -1, -1},
        {"empty first", "", "a", -1, -1},
        {"cyrillic case", "Бюджет", "БЮДЖЕТ", 1, 0},
        {"yo case", "ёлка", "ЁЛКА", 1, 0},
        {"cyrillic order", "бюджет", "БЮДЖЕТЫ", 1, -1},
        {"kelvin sign folds to k", "\xE2\x84\xAA", "k", 1, 0},
        {"different bad bytes", "\xFF", "\xFE", 1, 1},
        {"same bad byte", "a\xFF", "A\xFF", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sign(CompareStr(c.a, c.b)), c.str);
        EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.text);
        // Swapping the arguments must flip the sign, or sorting with this comparison would be
        // unreliable.
        EXPECT_EQ(Sign(CompareText(c.b, c.a)), -c.text);
        EXPECT_EQ(SameText(c.a, c.b), c.text == 0);
        // SameText has to agree with comparing the two folded strings, so either way may be used
        // to match keys.
        EXPECT_EQ(SameText(c.a, c.b), FoldCase(c.a) == FoldCase(c.b));
        EXPECT_EQ(AnsiSameText(c.a, c.b), c.text == 0);
        EXPECT_EQ(AnsiSameStr(c.a, c.b), c.str == 0);
    }
}

TEST(StrUtilsCompare, AnsiCompareFollowsRussianCollation) {
    struct Case {
        const char* name;
        std::string a, b;
        int str, text;
    };
    // Here a small letter precedes its capital, the reverse of CompareStr, which puts "ABC" before
    // "abc". The last row has a control character that the collator ignores; the result is still
    // 1, so texts that differ in bytes do not count as equal.
    const Case cases[] = {
        {"yo after ye", "е", "ё", -1, -1},
        {"yo before zhe", "ё", "ж", -1, -1},
        {"yo before ya (not code point order)", "ёлка", "яблоко", -1, -1},
        {"latin before cyrillic", "zebra", "арбуз", -1, -1},
        {"case ignored by text", "Бюджет", "бюджет", 1, 0},
        {"small letter first", "а", "А", -1, 0},
        {"letters ignore case in order", "а", "Б", -1, -1},
        {"numbers as text", "10", "9", -1, -1},
        {"equal", "Код", "Код", 0, 0},
        {"ignorable control character still counts", "a\x01", "a", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sign(AnsiCompareStr(c.a, c.b)), c.str);
        EXPECT_EQ(Sign(AnsiCompareStr(c.b, c.a)), -c.str);
        EXPECT_EQ(Sign(AnsiCompareText(c.a, c.b)), c.text);
        EXPECT_EQ(Sign(AnsiCompareText(c.b, c.a)), -c.text);
    }
}

// Identifiers skip the collator; the shortcut must order them as the collator does.
TEST(StrUtilsCompare, IdentifierShortcutAgreesWithTheCollator) {
    // The reference collator. It owns the ICU handle from its constructor until ucol_close in the
    // destructor.
    struct Collator {
        UCollator* handle = nullptr;
        explicit Collator(UColAttributeValue strength) {
            UErrorCode status = U_ZERO_ERROR;
            handle = ucol_open("ru", &status);
            // This removes any reordering of scripts that the locale brings, so Latin stays ahead
            // of Cyrillic, as the zebra row of the test above expects.
            const int32_t none = UCOL_REORDER_CODE_NONE;
            ucol_setReorderCodes(handle, &none, 1, &status);
            ucol_setStrength(handle, strength);
        }
        ~Collator() { ucol_close(handle); }
        int Compare(const std::string& a, const std::string& b) const {
            UErrorCode status = U_ZERO_ERROR;
            // Lengths are passed explicitly, so no terminating NUL is needed. The result is -1, 0
            // or 1 and can be compared with Sign() directly.
            return ucol_strcollUTF8(handle, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                    static_cast<int32_t>(b.size()), &status);
        }
    };
    // Tertiary strength tells "a" from "A"; secondary strength does not. They stand for
    // AnsiCompareStr and AnsiCompareText respectively.
    const Collator tertiary(UCOL_TERTIARY), secondary(UCOL_SECONDARY);
    // The fixed seed gives the same strings on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    // With so few characters and at most five per string, pairs that are equal, differ only in
    // case or are prefixes of each other turn up often. The empty string occurs too, since rng() %
    // 6 can be 0.
    const std::string alphabet = "aAbByYzZ0159_";
    auto make = [&] {
        std::string s;
        for (unsigned n = rng() % 6; n > 0; --n)
            s += alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string a = make(), b = make();
        SCOPED_TRACE("'" + a + "' vs '" + b + "'");
        const int text = secondary.Compare(a, b);
        // Where the collator sees no difference, the expected answer comes from CompareText: "aB"
        // and "Ab" give 0 at secondary strength and 0 again after folding. ASSERT stops at the
        // first mismatch instead of reporting thousands.
        ASSERT_EQ(Sign(AnsiCompareText(a, b)), text != 0 ? text : Sign(CompareText(a, b)));
        const int str = tertiary.Compare(a, b);
        ASSERT_EQ(Sign(AnsiCompareStr(a, b)), str != 0 ? str : Sign(CompareStr(a, b)));
    }
}

TEST(StrUtilsReplace, HonoursFlags) {
    struct Case {
        const char* name;
        std::string s, from, to;
        TReplaceFlags flags;
        std::string expected;
    };
    // Searching goes on after the inserted text, so "aaa" with "a" to "aa" ends at six letters
    // instead of looping. The Kelvin sign takes three bytes but matches the one-byte k, so the
    // length to cut must be measured in the text and not taken from the pattern. An empty pattern
    // changes nothing.
    const Case cases[] = {
        {"first only", "a-a-a", "a", "b", {}, "b-a-a"},
        {"all", "a-a-a", "a", "b", rfReplaceAll, "b-b-b"},
        {"case matters by default", "A-a", "a", "b", rfReplaceAll, "A-b"},
        {"ignore case", "A-a", "a", "b", {rfReplaceAll, rfIgnoreCase}, "b-b"},
        {"ignore case first only", "xA-a", "a", "b", rfIgnoreCase, "xb-a"},
        {"cyrillic ignore case",
         "Бюджет бюджет БЮДЖЕТ",
         "бюджет",
         "X",
         {rfReplaceAll, rfIgnoreCase},
         "X X X"},
        {"cyrillic exact", "Бюджет бюджет БЮДЖЕТ", "бюджет", "X", rfReplaceAll, "Бюджет X БЮДЖЕТ"},
        {"replacement holds the pattern", "aaa", "a", "aa", rfReplaceAll, "aaaaaa"},
        {"empty pattern", "abc", "", "x", rfReplaceAll, "abc"},
        {"no match", "abc", "d", "x", rfReplaceAll, "abc"},
        {"at the end", "abc", "c", "", rfReplaceAll, "ab"},
        {"longer folding in text", "\u212Am", "km", "x", rfIgnoreCase, "x"},
        {"bad bytes survive", "\xFF\x61\xFF", "A", "б", {rfReplaceAll, rfIgnoreCase}, "\xFFб\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.expected);
    }
}

TEST(StrUtilsPos, OneBasedBytePositions) {
    EXPECT_EQ(Pos("b", "abc"), 2);
    EXPECT_EQ(Pos("abc", "abc"), 1);
    // Zero means not found, and an empty pattern counts as not found too.
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("abcd", "abc"), 0);
    EXPECT_EQ(Pos("д", "Код"), 5); // К and о take two bytes each
    // The third argument is the first position to look at, itself included. The result still
    // counts from the start of the whole string, and a start of 0 or beyond the end gives 0.
    EXPECT_EQ(PosEx("a", "aXa", 1), 1);
    EXPECT_EQ(PosEx("a", "aXa", 2), 3);
    EXPECT_EQ(PosEx("a", "aXa", 3), 3);
    EXPECT_EQ(PosEx("a", "aXa", 4), 0);
    EXPECT_EQ(PosEx("a", "aXa", 0), 0);
}

// Mind the argument order: the Starts and Ends functions take the part first, the Contains
// functions take the whole text first.
TEST(StrUtilsAffixes, TextVariantsIgnoreCase) {
    EXPECT_TRUE(StartsText("бюд", "БЮДЖЕТ"));
    EXPECT_FALSE(StartsText("бюджеты", "БЮДЖЕТ"));
    EXPECT_TRUE(StartsText("", "x"));
    EXPECT_TRUE(EndsText("ЖЕТ", "бюджет"));
    EXPECT_FALSE(EndsText("жек", "бюджет"));
    EXPECT_TRUE(ContainsText("Код бюджета", "БЮДЖ"));
    EXPECT_FALSE(ContainsText("Код", "бюдж"));
    EXPECT_FALSE(StartsStr("бюд", "БЮДЖЕТ"));
    EXPECT_TRUE(StartsStr("БЮД", "БЮДЖЕТ"));
    EXPECT_TRUE(EndsStr("жет", "бюджет"));
    EXPECT_FALSE(EndsStr("ЖЕТ", "бюджет"));
    EXPECT_TRUE(ContainsStr("Код бюджета", "бюдж"));
}

TEST(StrUtilsUtf8, CountsAndCopiesCodePoints) {
    struct Case {
        const char* name;
        std::string s;
        int length;
    };
    // Every byte of a malformed sequence counts as one code point: "a\xE2\x82" is 1 + 2 = 3, and
    // the four bytes of a value above U+10FFFF count as 4.
    const Case cases[] = {
        {"ascii", "abc", 3},
        {"cyrillic", "Код бюджета", 11},
        {"four-byte", "\xF0\x9F\x98\x80", 1},
        {"bad bytes one each", "\xFF\xFE", 2},
        {"truncated sequence", "a\xE2\x82", 3},
        {"lone continuation", "\x80\x61", 2},
        {"overlong", "\xC0\xAF", 2},
        {"surrogate", "\xED\xA0\x80", 3},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 4},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8Length(c.s), c.length);
        // Counting and decoding must split malformed input alike, or lengths and indexes would
        // drift apart.
        EXPECT_EQ(Utf8ToUtf32(c.s).size(), static_cast<size_t>(c.length));
    }

    // Start and count are code points, and the start is zero-based, unlike the one-based byte
    // positions of Pos. From 8, only three of the eleven remain, so a count of 100 is cut to
    // "ета".
    EXPECT_EQ(Utf8Copy("Код бюджета", 4, 6), "бюджет");
    EXPECT_EQ(Utf8Copy("Код бюджета", 0, 3), "Код");
    EXPECT_EQ(Utf8Copy("Код бюджета", 8, 100), "ета");
    EXPECT_EQ(Utf8Copy("Код бюджета", 11, 1), "");
    EXPECT_EQ(Utf8Copy("Код бюджета", 2, 0), "");
    EXPECT_EQ(Utf8Copy("\xFFк", 1, 1), "к");
}

TEST(StrUtilsUtf8, ConvertsBetweenUtf8AndUtf32) {
    EXPECT_EQ(Utf8ToUtf32("ёZ\xF0\x9F\x98\x80"), (std::u32string{0x451, U'Z', 0x1F600}));
    EXPECT_EQ(Utf8ToUtf32("a\xFF"), (std::u32string{U'a', ReplacementChar}));
    EXPECT_EQ(Utf32ToUtf8(U"Код"), "Код");
    // A surrogate or a value beyond U+10FFFF cannot be encoded, so U+FFFD is written in its place,
    // as the bytes EF BF BD.
    EXPECT_EQ(Utf32ToUtf8(std::u32string{0xD800}), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf32ToUtf8(std::u32string{0x110000}), "\xEF\xBF\xBD");
    const std::string text = "Ёж, \xF0\x9F\x98\x80 и ё";
    // The round trip holds for well-formed text only, since a bad byte decodes to the replacement
    // character and its value is lost.
    EXPECT_EQ(Utf32ToUtf8(Utf8ToUtf32(text)), text);
}

TEST(StrUtilsUtf8, ViewIteratesCodePointsWithOffsets) {
    std::vector<char32_t> points;
    std::vector<size_t> offsets;
    const TUtf8View view("aё\xFFб");
    // The loop is written out because Position() belongs to the iterator. ё covers bytes 1 and 2,
    // so the bad byte is at 3 and б at 4.
    for (auto it = view.begin(); it != view.end(); ++it) {
        points.push_back(*it);
        offsets.push_back(it.Position());
    }
    EXPECT_EQ(points, (std::vector<char32_t>{U'a', 0x451, ReplacementChar, 0x431}));
    EXPECT_EQ(offsets, (std::vector<size_t>{0, 1, 3, 4}));

    int count = 0;
    for (char32_t c : TUtf8View("")) {
        (void)c;
        ++count;
    }
    EXPECT_EQ(count, 0);
}

TEST(StrUtilsQuotes, QuoteAndDequote) {
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
    EXPECT_EQ(AnsiQuotedStr("Код", '"'), "\"Код\"");

    struct Case {
        const char* name;
        std::string in, out;
    };
    // Text that does not begin with the quote comes back untouched. Otherwise reading ends at the
    // first quote that is not doubled, and what follows is dropped.
    const Case cases[] = {
        {"quoted", "\"a\"\"b\"", "a\"b"},
        {"not quoted", "abc", "abc"},
        {"quote inside only", "a\"b\"", "a\"b\""},
        {"tail dropped", "\"abc\"def", "abc"},
        {"unterminated", "\"abc", "abc"},
        {"empty quoted", "\"\"", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnsiDequotedStr(c.in, '"'), c.out);
    }
}

TEST(StrUtilsQuotes, ExtractQuotedMovesThePointer) {
    const std::string text = "\"a\"\"b\",x";
    // The pointer is moved by the call, past the closing quote. It points into text, which must
    // stay alive and unchanged meanwhile.
    const char* p = text.c_str();
    EXPECT_EQ(AnsiExtractQuotedStr(p, '"'), "a\"b");
    EXPECT_STREQ(p, ",x");

    // Offset 7 is the x. Without an opening quote the result is empty and the pointer stays,
    // whereas AnsiDequotedStr would return the text itself.
    const char* q = text.c_str() + 7;
    EXPECT_EQ(AnsiExtractQuotedStr(q, '"'), "");
    EXPECT_STREQ(q, "x");

    const std::string open = "'Код";
    const char* r = open.c_str();
    EXPECT_EQ(AnsiExtractQuotedStr(r, '\''), "Код");
    // An unterminated quote stops on the terminating NUL and does not step past it.
    EXPECT_EQ(*r, '\0');
}

} // namespace
