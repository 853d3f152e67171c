/*
 * Checks string lists that look up or carry values beside their entries, and free routines for
 * numbers, column letters, identifier lists, flags, Base64 and XML nodes. Table-driven tests put
 * the row's name or input into the trace, so a failure tells which row broke. Some expected values
 * look odd, such as a repeated identifier turning into 2147483647, and the routines are held to
 * them as they stand.
 */
#include "Analysis/CCUtils.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(IndexStringList, IndexOfValue) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        std::string value;
        int expected;
    };
    // A value is what follows the first separator, so "a=b=c" has the value "b=c". When several
    // entries share a value, the highest index is returned.
    const std::vector<Case> cases = {
        {"empty list", {}, "1", -1},
        {"no such value", {"a=1"}, "2", -1},
        {"entry without separator is never found", {"abc", "1"}, "abc", -1},
        {"later equal value wins", {"a=1", "b=1"}, "1", 1},
        {"case sensitive", {"a=x"}, "X", -1},
        {"value after the first separator", {"a=b=c"}, "b=c", 0},
        {"empty value", {"a=", "b=2"}, "", 0},
        {"Cyrillic", {"Бюджет=Сумма"}, "Сумма", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIndexStringList List;
        for (const std::string& E : c.entries)
            List.Add(E);
        EXPECT_EQ(List.IndexOfValue(c.value), c.expected);
    }
}

// From the first lookup on, each change comes right after another lookup, so remembered positions
// exist at that moment and stale ones would give a wrong index.
TEST(IndexStringList, ChangesInvalidateTheValueHash) {
    TIndexStringList List;
    List.Add("a=1");
    List.Add("b=1");
    EXPECT_EQ(List.IndexOfValue("1"), 1);
    // Removing the later "1" has to uncover the earlier entry at index 0; forgetting the value
    // altogether would give -1.
    List.Delete(1);
    EXPECT_EQ(List.IndexOfValue("1"), 0);
    List.Add("c=1");  // appended after a lookup: patched in place
    EXPECT_EQ(List.IndexOfValue("1"), 1);
    List.SetStrings(1, "c=2");
    EXPECT_EQ(List.IndexOfValue("1"), 0);
    EXPECT_EQ(List.IndexOfValue("2"), 1);
    // The list now reads z=2, a=1, c=2. The entry that was at 1 has moved to 2 and still wins over
    // the new one at 0.
    List.Insert(0, "z=2");
    EXPECT_EQ(List.IndexOfValue("2"), 2);
    // No entry contains a colon, so under the new separator none of them has a value.
    List.SetNameValueSeparator(':');
    EXPECT_EQ(List.IndexOfValue("2"), -1);
    List.Clear();
    EXPECT_EQ(List.IndexOfValue("1"), -1);
}

TEST(IndexStringList, NameAndWholeEntryLookupsAreCaseSensitive) {
    TIndexStringList List;
    List.Add("Key=1");
    EXPECT_EQ(List.IndexOfName("key"), -1);
    EXPECT_EQ(List.IndexOfName("Key"), 0);
    EXPECT_EQ(List.IndexOf("KEY=1"), -1);
    EXPECT_EQ(List.IndexOf("Key=1"), 0);
    // Takes effect on entries that are already in the list and have already been searched.
    List.SetCaseSensitive(false);
    EXPECT_EQ(List.IndexOfName("key"), 0);
}

TEST(IndexListWithValue, HoldersFollowTheEntries) {
    TIndexListWithValue List;
    EXPECT_EQ(List.Add("a"), 0);
    EXPECT_EQ(List.Add("b", "два"), 1);
    EXPECT_EQ(List.getStringValue(0), "");
    EXPECT_EQ(List.getStringValue(1), "два");
    List.setStringValue(0, "один");
    EXPECT_EQ(List.getStringValue(0), "один");
    List.Delete(0);  // frees the holder (checked under the sanitizers)
    EXPECT_EQ(List.getStringValue(0), "два");
    List.AddObject("bare", nullptr);
    EXPECT_EQ(List.getStringValue(1), "");
    // The entry was added with a null object, so setting its text has to work without an existing
    // holder.
    List.setStringValue(1, "x");
    EXPECT_EQ(List.getStringValue(1), "x");
    EXPECT_THROW(List.getStringValue(5), EListError);
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
}

TEST(IndexListWithValueEx, ValueIsAListOfLines) {
    TIndexListWithValueEx List;
    List.Add("k", "first\r\nsecond");
    List.Add("empty");
    ASSERT_NE(List.getStringList(0), nullptr);
    EXPECT_EQ(List.getStringList(0)->Count(), 2);
    // Each line is written back with its own line break, so the text gains a final CR LF that the
    // input did not have.
    EXPECT_EQ(List.getStringValue(0), "first\r\nsecond\r\n");
    EXPECT_EQ(List.getStringList(1)->Count(), 0);
    List.setStringValue(1, "one\ntwo\nthree");
    EXPECT_EQ(List.getStringList(1)->Count(), 3);
    // The entry is a bare "k" with its lines kept beside it; without a separator it has no name,
    // and only the whole-entry lookup finds it.
    EXPECT_EQ(List.IndexOfName("k"), -1);
    EXPECT_EQ(List.IndexOf("k"), 0);
}

// The sign is the reverse of the usual one: 1 means the second number is larger, so "2" against
// "2.00006" gives 1.
TEST(CCUtilsRoutines, CompareNumberStrings) {
    struct Case {
        const char* name;
        std::string a, b;
        int expected;
    };
    // Numbers are compared at four decimals: 2.00004 rounds to 2.0000 and equals 2, while 2.00006
    // rounds to 2.0001. Text that is not a number counts as -9223372,5808, so "abc" equals "xyz"
    // and lies below "0". Beside "1.50" the comma in "1,5" is no decimal sign, so that text counts
    // as a non-number too.
    const std::vector<Case> cases = {
        {"trailing zeros", "1,5", "1,50000", 0},
        {"below half of the fourth decimal", "2.00004", "2", 0},
        {"above half of the fourth decimal is larger", "2.00006", "2", -1},
        {"smaller", "2", "2.00006", 1},
        {"mixed separators read only the '.' one", "1,5", "1.50", 1},
        {"two non-numbers are equal", "abc", "", 0},
        {"non-numbers of any text", "abc", "xyz", 0},
        {"non-number is below zero", "abc", "0", 1},
        {"non-number equals its stand-in", "-9223372,5808", "abc", 0},
        {"exponent", "1e3", "1000", 0},
        {"blanks around", " 5 ", "5", 0},
        {"negative", "-1,25", "-1,2", 1},
        {"beyond 64 bits at four decimals reads as the stand-in", "1E400", "abc", 0},
        {"extended precision keeps the fourth decimal", "92233720368547,7580", "92233720368547,7581", 1},
        {"thousands blank is not a number", "1 000", "0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CCUtils::CompareNumberStrings(c.a, c.b), c.expected);
    }
}

TEST(CCUtilsRoutines, ColumnLetters) {
    struct Case {
        std::string letters;
        int index;
    };
    // Letters act as digits 1 to 26 in base 26, with no zero digit: "ZZ" is 26 * 26 + 26 = 702 and
    // "AAA" is 676 + 26 + 1 = 703. The empty text pairs with 0.
    const std::vector<Case> cases = {{"", 0},    {"A", 1},    {"Z", 26},   {"AA", 27},
                                     {"AB", 28}, {"BA", 53},  {"ZZ", 702}, {"AAA", 703},
                                     {"XFD", 16384}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        EXPECT_EQ(CCUtils::ColumnLettersToIndex(c.letters), c.index);
        EXPECT_EQ(CCUtils::ColumnIndexToLetters(c.index), c.letters);
    }
    EXPECT_EQ(CCUtils::ColumnIndexToLetters(-5), "");
    EXPECT_EQ(CCUtils::ColumnLettersToIndex("a"), 33);  // any character weighs its code minus 64
    // ASSERT stops at the first index that fails the round trip, instead of reporting thousands of
    // them.
    for (int I = 1; I <= 20000; ++I)
        ASSERT_EQ(CCUtils::ColumnLettersToIndex(CCUtils::ColumnIndexToLetters(I)), I) << I;
}

TEST(CCUtilsRoutines, SortIDCommaText) {
    struct Case {
        std::string ids, sorted;
    };
    // Identifiers sort as numbers, so 2 comes before 10. The second 3 in "3,1,3" becomes
    // 2147483647 and goes last, as does -1. Text that is no number reads as 0, and 4294967297,
    // which is 2^32 + 1, keeps only its low 32 bits and gives 1.
    const std::vector<Case> cases = {
        {"3,1,2", "1,2,3"},
        {"3,1,3", "1,3,2147483647"},
        {"", ""},
        {"5,-1,5", "5,2147483647,2147483647"},
        {"abc,2", "0,2"},
        {"4294967297", "1"},
        {"2147483647,2147483647", "2147483647,2147483647"},
        {"10, 2", "2,10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids);
        EXPECT_EQ(CCUtils::SortIDCommaText(c.ids), c.sorted);
    }
}

TEST(CCUtilsRoutines, FlagsAndBase64) {
    EXPECT_EQ(CCUtils::BoolTo01(true), "1");
    EXPECT_EQ(CCUtils::BoolTo01(false), "0");
    struct Case {
        std::string text;
        bool value;
    };
    // Only the empty text and exactly "0" are false, so "false", "no" and even " 0" come out true.
    const std::vector<Case> cases = {{"", false}, {"0", false}, {"1", true}, {"false", true},
                                     {"no", true}, {" 0", true}, {"00", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CCUtils::StrTo01Bool(c.text), c.value);
    }
    EXPECT_EQ(CCUtils::EncodeBase64(""), "");
    EXPECT_EQ(CCUtils::EncodeBase64("ab"), "YWI=");
    // The encoding works on UTF-8 bytes: five Cyrillic letters are ten bytes, three full groups
    // and one byte over, hence two padding signs.
    EXPECT_EQ(CCUtils::EncodeBase64("Сумма"), "0KHRg9C80LzQsA==");
}

TEST(CCUtilsRoutines, ChildAsElementNamesTheNode) {
    XmlDocument Doc = XmlDocument::Create();
    // LIST has three children in this order: a text, a comment and an element. Only the last one
    // may convert.
    ASSERT_TRUE(Doc.LoadXML("<LIST>text<!--note--><ITEM/></LIST>"));
    const XmlElement List = Doc.DocumentElement();
    try {
        CCUtils::ChildAsElement(List.FirstChild(), List);
        FAIL() << "no error";
    } catch (const EInvalidCast& E) {
        // The message names both the node and its parent, which is why the parent is passed along
        // with the child.
        EXPECT_STREQ(E.what(), "Interface not supported: #text inside LIST is not an element");
    }
    EXPECT_THROW(CCUtils::ChildAsElement(List.FirstChild().NextSibling(), List), EInvalidCast);
    EXPECT_EQ(CCUtils::ChildAsElement(List.LastChild(), List).TagName(), "ITEM");
}

} // namespace
