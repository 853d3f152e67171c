/*
 * Checks the list classes through their public calls: TStringList as a parser and writer of text,
 * as a table of names and values, as a sorted list, as a source of change events and as a holder
 * of objects, then TList with the same basics. Contents are mostly compared as a plain vector, so
 * a failure prints the whole list. Lists are filled through Add, which lets the same helper serve
 * sorted and unsorted ones. Object lifetimes are followed by a counter that goes up in a
 * constructor and down in a destructor. Each test builds its own lists, so nothing carries over
 * between tests.
 */
#include "platform/rtl/Classes.h"

#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

// Copies the entries out by index, so the result stays valid when the list changes later.
Entries EntriesOf(const TStrings& list) {
    Entries result;
    for (int i = 0; i < list.Count(); ++i)
        result.push_back(list[i]);
    return result;
}

// Uses Add and not Insert, because a sorted list refuses Insert. Each Add is a change of its own,
// so attach change handlers after filling unless these are to be counted.
void Fill(TStrings& list, const Entries& entries) {
    list.Clear();
    for (const auto& e : entries)
        list.Add(e);
}

// Counts live instances, to see which objects a list frees.
class TCounted : public TObject {
public:
    // The counter is held by reference and must outlive the object; the tests declare it first for
    // that reason.
    explicit TCounted(int& alive) : FAlive(alive) { ++FAlive; }
    ~TCounted() override { --FAlive; }

private:
    int& FAlive;
};

// ---- comma text and delimited text ----

TEST(StringListCommaText, Reads) {
    struct Case {
        const char* name;
        std::string text;
        Entries expected;
    };
    // Outside quotes, blanks and control characters split entries just as commas do. A quote opens
    // a quoted entry only at the entry's start, so B="x,y" breaks at the comma into B="x and y".
    // "a," has an empty last entry, but "a, " has none. The control character is written as octal
    // \001 because \x01 would swallow the c after it. The last row passes the length 6 so that the
    // NUL gets into the string; reading stops there.
    const Case cases[] = {
        {"blank splits", "a b,c", {"a", "b", "c"}},
        {"empty entry between", "a,,b", {"a", "", "b"}},
        {"trailing comma", "a,", {"a", ""}},
        {"trailing comma and blank adds nothing", "a, ", {"a"}},
        {"leading comma", ",a", {"", "a"}},
        {"only a comma", ",", {"", ""}},
        {"empty text", "", {}},
        {"only blanks", "  \t ", {}},
        {"quoted with blank", "\"x y\",z", {"x y", "z"}},
        {"doubled quote", "\"a\"\"b\"", {"a\"b"}},
        {"empty quoted", "\"\"", {""}},
        {"blanks around entries", "  a  ,  b  ", {"a", "b"}},
        {"control characters split", "a\tb\001c\r\nd", {"a", "b", "c", "d"}},
        {"text after closing quote is a new entry", "\"a,b\"c", {"a,b", "c"}},
        {"unterminated quote", "\"open, end", {"open, end"}},
        {"quote inside an entry is ordinary", "a\"b,c", {"a\"b", "c"}},
        {"cyrillic",
         "Код бюджета,\"Код бюджета\",Бюджет",
         {"Код", "бюджета", "Код бюджета", "Бюджет"}},
        {"name=value entries", "A=1,\"B=x,y\"", {"A=1", "B=x,y"}},
        {"a quote after = does not start a quoted entry", "A=1,B=\"x,y\"", {"A=1", "B=\"x", "y\""}},
        {"read up to a NUL", std::string("a,b\0,c", 6), {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        // An entry is there beforehand to show that setting the text replaces the contents and
        // does not append.
        list.Add("old");
        list.SetCommaText(c.text);
        EXPECT_EQ(EntriesOf(list), c.expected);
    }
}

TEST(StringListCommaText, WritesAndReadsBack) {
    struct Case {
        const char* name;
        Entries entries;
        std::string expected;
    };
    // A single empty entry is written as a pair of quotes, since an empty text already means no
    // entries. Two empty entries need no quotes because the comma tells them apart. An entry is
    // quoted if it holds a blank, a control character, a comma or a quote, and inner quotes are
    // doubled; DEL and Cyrillic letters need nothing.
    const Case cases[] = {
        {"no entries", {}, ""},
        {"one empty entry", {""}, "\"\""},
        {"two empty entries", {"", ""}, ","},
        {"empty entry among others", {"a", "", "b"}, "a,,b"},
        {"empty last entry", {"a", ""}, "a,"},
        {"empty first entry", {"", "a"}, ",a"},
        {"plain", {"a", "b"}, "a,b"},
        {"blank", {"a b"}, "\"a b\""},
        {"only a blank", {" "}, "\" \""},
        {"quote", {"a\"b"}, "\"a\"\"b\""},
        {"comma", {"a,b"}, "\"a,b\""},
        {"tab", {"tab\t"}, "\"tab\t\""},
        {"control character", {"a\x01"}, "\"a\x01\""},
        {"DEL needs no quotes", {"a\x7f"}, "a\x7f"},
        {"cyrillic", {"Код бюджета", "Бюджет"}, "\"Код бюджета\",Бюджет"},
        {"name=value with comma text value", {"A=1", "B=x,y"}, "A=1,\"B=x,y\""},
        {"nested quoted comma text", {"L=\"a b\",c"}, "\"L=\"\"a b\"\",c\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        Fill(list, c.entries);
        EXPECT_EQ(list.CommaText(), c.expected);
        // CommaTextOf must write one entry exactly as a list holding only that entry would.
        if (c.entries.size() == 1) {
            EXPECT_EQ(TStrings::CommaTextOf(c.entries[0]), c.expected);
        }
        // Reading into a fresh list proves that the written form loses nothing, including empty
        // entries and nested quotes.
        TStringList back;
        back.SetCommaText(list.CommaText());
        EXPECT_EQ(EntriesOf(back), c.entries);
    }
}

TEST(StringListCommaText, ValueHoldsNestedCommaText) {
    TStringList outer;
    // Each level of nesting doubles the quotes once more. The outer read turns the first entry
    // into L="a b",c, and its value is itself comma text that the inner list splits again.
    outer.SetCommaText("\"L=\"\"a b\"\",c\",K=1");
    // ASSERT, because the lookups below mean nothing if the outer text was split wrongly.
    ASSERT_EQ(outer.Count(), 2);
    EXPECT_EQ(outer.Values("L"), "\"a b\",c");
    TStringList inner;
    inner.SetCommaText(outer.Values("L"));
    EXPECT_EQ(EntriesOf(inner), (Entries{"a b", "c"}));
}

TEST(StringListCommaText, IgnoresTheListsDelimiterSettings) {
    TStringList list;
    list.SetDelimiter(';');
    list.SetQuoteChar('\'');
    list.SetStrictDelimiter(true);
    // Comma text has fixed rules. Although the list is set to strict with a semicolon, the blank
    // still splits, the semicolon is ordinary, and the apostrophes stay part of the entry.
    list.SetCommaText("a b;c,'d'");
    EXPECT_EQ(EntriesOf(list), (Entries{"a", "b;c", "'d'"}));
    EXPECT_EQ(list.CommaText(), "a,b;c,'d'");
}

TEST(StringListDelimitedText, Reads) {
    struct Case {
        const char* name;
        char delimiter, quote;
        bool strict;
        std::string text;
        Entries expected;
    };
    // Strict mode makes blanks ordinary text: " a ; b " keeps them, and a blank after a closing
    // quote becomes an entry of its own, so "a" ;b gives three entries. Without it, blanks split
    // as well as the delimiter does.
    const Case cases[] = {
        {"semicolon splits and blanks too", ';', '"', false, "a b;c", {"a", "b", "c"}},
        {"comma is ordinary", ';', '"', false, "a,b;c", {"a,b", "c"}},
        {"strict keeps blanks", ';', '"', true, "a b;c", {"a b", "c"}},
        {"strict keeps outer blanks", ';', '"', true, " a ; b ", {" a ", " b "}},
        {"strict empty entries", ';', '"', true, "a;;b", {"a", "", "b"}},
        {"strict trailing delimiter", ';', '"', true, "a;", {"a", ""}},
        {"strict quoted", ';', '"', true, "\"x;y\";z", {"x;y", "z"}},
        {"strict cyrillic", ';', '"', true, "Код бюджета;Бюджет", {"Код бюджета", "Бюджет"}},
        {"single quote char", ',', '\'', false, "'a b','it''s'", {"a b", "it's"}},
        {"strict with blank after quotes", ';', '"', true, "\"a\" ;b", {"a", " ", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        // The settings must come before the text, because the text is split when it is set and not
        // when entries are read.
        list.SetDelimiter(c.delimiter);
        list.SetQuoteChar(c.quote);
        list.SetStrictDelimiter(c.strict);
        list.SetDelimitedText(c.text);
        EXPECT_EQ(EntriesOf(list), c.expected);
    }
}

TEST(StringListDelimitedText, WritesAndReadsBack) {
    struct Case {
        const char* name;
        char delimiter, quote;
        bool strict;
        Entries entries;
        std::string expected;
    };
    // What needs quotes depends on the mode: "a b" is quoted normally but written bare in strict
    // mode, where a blank cannot split. The delimiter and the quote character itself force quotes
    // in both modes. The comma is ordinary when the delimiter is a semicolon.
    const Case cases[] = {
        {"blank quoted", ';', '"', false, {"a b", "c"}, "\"a b\";c"},
        {"comma not quoted", ';', '"', false, {"a,b"}, "a,b"},
        {"strict blank not quoted", ';', '"', true, {"a b", "c"}, "a b;c"},
        {"strict delimiter quoted", ';', '"', true, {"x;y"}, "\"x;y\""},
        {"strict quote quoted", ';', '"', true, {"a\"b"}, "\"a\"\"b\""},
        {"strict one empty", ';', '"', true, {""}, "\"\""},
        {"strict empty entries", ';', '"', true, {"", "a", ""}, ";a;"},
        {"strict cyrillic", ';', '"', true, {"Код бюджета", "Бюджет"}, "Код бюджета;Бюджет"},
        {"single quote char", ',', '\'', false, {"it's", "x"}, "'it''s',x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        list.SetDelimiter(c.delimiter);
        list.SetQuoteChar(c.quote);
        list.SetStrictDelimiter(c.strict);
        Fill(list, c.entries);
        EXPECT_EQ(list.DelimitedText(), c.expected);
        // The text is built in full before the list is replaced. Reading must use the settings it
        // was written with, or the entries would differ.
        list.SetDelimitedText(list.DelimitedText());
        EXPECT_EQ(EntriesOf(list), c.entries);
    }
}

// ---- Text ----

TEST(StringListText, SplitsAtEveryKindOfLineBreak) {
    struct Case {
        const char* name;
        std::string text;
        Entries expected;
    };
    // CR followed by LF is one break, while LF followed by CR is two and leaves an empty entry
    // between them. A break ends a line and does not start another, so "a\r\n" is one entry and a
    // lone break is one empty entry.
    const Case cases[] = {
        {"crlf lf cr", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"final break adds nothing", "a\r\n", {"a"}},
        {"empty line before the end", "a\r\n\r\n", {"a", ""}},
        {"one break", "\r\n", {""}},
        {"empty", "", {}},
        {"lf then cr is two breaks", "a\n\rb", {"a", "", "b"}},
        {"blanks kept", " a \n", {" a "}},
        {"cyrillic", "Код\nБюджет", {"Код", "Бюджет"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(EntriesOf(list), c.expected);
    }
}

TEST(StringListText, WritesCrLfAfterEveryLine) {
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    Fill(list, {"a", "", "Код"});
    // The last line gets its break too. Without it, an empty last entry would be lost on reading
    // back.
    EXPECT_EQ(list.Text(), "a\r\n\r\nКод\r\n");
}

// ---- names and values ----

TEST(StringListNames, NamesAndValues) {
    TStringList list;
    // The first separator divides the entry, so "a=b=c" has the name a and the value b=c. An entry
    // without a separator has neither.
    Fill(list, {"Бюджет=1", "Код=2", "x", "a=b=c", "=empty name"});
    EXPECT_EQ(list.Names(0), "Бюджет");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.Names(3), "a");
    EXPECT_EQ(list.ValueFromIndex(3), "b=c");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.IndexOfName("БЮДЖЕТ"), 0);
    EXPECT_EQ(list.IndexOfName("бюджет"), 0);
    EXPECT_EQ(list.Values("БЮДЖЕТ"), "1");
    EXPECT_EQ(list.IndexOfName("x"), -1);
    // The empty name finds "=empty name" at 4 and passes over "x" at 2, although Names(2) is empty
    // as well: an entry without a separator never matches.
    EXPECT_EQ(list.IndexOfName(""), 4);
    EXPECT_EQ(list.Values("missing"), "");

    // The switch governs name lookup as well as IndexOf.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOfName("БЮДЖЕТ"), -1);
    EXPECT_EQ(list.IndexOfName("Бюджет"), 0);
}

TEST(StringListNames, SetValues) {
    struct Case {
        const char* name;
        std::string key, value;
        Entries expected;
    };
    // The key is matched without regard to case but written as given, so setting "код" turns
    // "Код=2" into "код=5". An empty value deletes the entry, or does nothing if the name is
    // absent. The plain entry "x" does not match, so "x=1" is appended beside it.
    const Case cases[] = {
        {"replace", "код", "5", {"Бюджет=1", "код=5", "x"}},
        {"append", "Новый", "7", {"Бюджет=1", "Код=2", "x", "Новый=7"}},
        {"remove", "КОД", "", {"Бюджет=1", "x"}},
        {"remove missing", "нет", "", {"Бюджет=1", "Код=2", "x"}},
        {"entry without separator is not a name", "x", "1", {"Бюджет=1", "Код=2", "x", "x=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        Fill(list, {"Бюджет=1", "Код=2", "x"});
        list.SetValues(c.key, c.value);
        EXPECT_EQ(EntriesOf(list), c.expected);
    }
}

TEST(StringListNames, ValueFromIndexAndSeparator) {
    TStringList list;
    Fill(list, {"a=1", "b:2"});
    list.SetValueFromIndex(0, "9");
    EXPECT_EQ(list[0], "a=9");
    // As with SetValues, an empty value removes the entry, which shifts the indexes behind it.
    list.SetValueFromIndex(0, "");
    EXPECT_EQ(EntriesOf(list), (Entries{"b:2"}));

    // Entries are stored as plain text and divided when asked, so a new separator applies at once
    // to those already there: "b:2" now has a name.
    list.SetNameValueSeparator(':');
    EXPECT_EQ(list.Values("B"), "2");
    list.SetValues("c", "3");
    EXPECT_EQ(EntriesOf(list), (Entries{"b:2", "c:3"}));
}

// ---- sorted lists ----

TEST(StringListSorted, DuplicateModes) {
    struct Case {
        const char* name;
        TDuplicates mode;
        Entries expected;
    };
    // "A" is added last and equals "a" when case is ignored. With dupAccept it is placed before
    // the entry it equals.
    const Case cases[] = {
        {"ignore", dupIgnore, {"a", "b", "c"}},
        {"accept", dupAccept, {"A", "a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(c.mode);
        for (const char* s : {"b", "a", "c", "A"})
            list.Add(s);
        EXPECT_EQ(EntriesOf(list), c.expected);
    }

    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupIgnore);
    list.Add("b");
    // A refused duplicate is not an error here: Add returns the index of the entry already
    // present.
    EXPECT_EQ(list.Add("B"), 0);
    EXPECT_EQ(list.Count(), 1);

    list.SetDuplicates(dupError);
    list.Add("a");
    try {
        list.Add("Б");
        // "б" equals "Б" when case is ignored. The exception must come before the list changes, as
        // the final check confirms.
        list.Add("б");
        FAIL() << "duplicate accepted";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "String list does not allow duplicates");
    }
    EXPECT_EQ(EntriesOf(list), (Entries{"a", "b", "Б"}));
}

TEST(StringListSorted, OrdersByRussianCollation) {
    TStringList list;
    Fill(list, {"жук", "ёж", "ель", "яблоко", "Zebra", "apple", "10", "9"});
    // Switching sorting on puts the existing entries in order. ё ranks beside е and the next
    // letters decide, so "ёж" comes before "ель" because ж precedes л. "10" comes before "9"
    // because digits are compared as text.
    list.SetSorted(true);
    EXPECT_EQ(EntriesOf(list),
              (Entries{"10", "9", "apple", "Zebra", "ёж", "ель", "жук", "яблоко"}));
    list.Add("Ёлка");
    // "Ёлка" goes between "ёж" at 4 and "ель", which gives 5. The search must use the same order
    // as the insertion, or it would miss the entry.
    EXPECT_EQ(list.IndexOf("ЁЛКА"), 5);
    EXPECT_EQ(list.IndexOf("ёлки"), -1);
}

TEST(StringListSorted, FindGivesPositionOrInsertionPoint) {
    TStringList list;
    list.SetSorted(true);
    Fill(list, {"b", "d", "f"});
    struct Case {
        std::string s;
        bool found;
        int index;
    };
    // When nothing is found, the index is where the text would have to go: "e" belongs at 2,
    // between "d" and "f", and "g" at 3, which is the count.
    const Case cases[] = {
        {"a", false, 0}, {"b", true, 0}, {"D", true, 1}, {"e", false, 2}, {"g", false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        // Starting from -1 shows that the index is written even when Find returns false.
        int index = -1;
        EXPECT_EQ(list.Find(c.s, index), c.found);
        EXPECT_EQ(index, c.index);
    }
}

TEST(StringListSorted, RefusesPositionalChanges) {
    TStringList list;
    list.SetSorted(true);
    Fill(list, {"a", "b"});
    const std::string message = "Operation not allowed on sorted list";
    // The inner catch checks the message and throws again, so that the outer macro can still check
    // the type.
    EXPECT_THROW(
        {
            try {
                list.Insert(0, "c");
            } catch (const EListError& e) {
                EXPECT_EQ(e.Message(), message);
                throw;
            }
        },
        EListError);
    EXPECT_THROW(list.SetStrings(0, "z"), EListError);
    EXPECT_THROW(list.Move(0, 1), EListError);
    // A refused operation leaves the contents as they were.
    EXPECT_EQ(EntriesOf(list), (Entries{"a", "b"}));
}

TEST(StringListSorted, CaseSensitiveSortsAgain) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupAccept);
    Fill(list, {"B", "a", "b", "A"});
    // Until now "a" and "A" were equal and stood in order of arrival. With case counting, the old
    // order may be wrong, and Find relies on order, so the list must sort again; small letters
    // come first.
    list.SetCaseSensitive(true);
    EXPECT_EQ(EntriesOf(list), (Entries{"a", "A", "b", "B"}));
    int index = -1;
    EXPECT_TRUE(list.Find("B", index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(list.IndexOf("A"), 1);
}

TEST(StringListSort, SortAndCustomSort) {
    TStringList list;
    Fill(list, {"ccc", "a", "Bb", "dd"});
    list.Sort();
    EXPECT_EQ(EntriesOf(list), (Entries{"a", "Bb", "ccc", "dd"}));
    // The callback gets the list and two indexes, not the texts. Both sizes are cast to int before
    // subtracting, because 1 - 3 in an unsigned type would be a huge positive number.
    list.CustomSort([](TStringList* l, int i1, int i2) {
        return static_cast<int>(l->Strings(i1).size()) - static_cast<int>(l->Strings(i2).size());
    });
    // "Bb" and "dd" have equal length and keep the order they had before the call.
    EXPECT_EQ(EntriesOf(list), (Entries{"a", "Bb", "dd", "ccc"}));
}

TEST(StringListSort, ObjectsTravelWithTheirTexts) {
    int alive = 0;
    // The objects live on the stack, so this list must not own them.
    TCounted one(alive), two(alive);
    TStringList list;
    list.AddObject("b", &two);
    list.AddObject("a", &one);
    list.Sort();
    // The object has to move with its text, otherwise the list would pair "a" with the wrong one.
    EXPECT_EQ(list.Objects(0), &one);
    EXPECT_EQ(list.IndexOfObject(&two), 1);
    list.Exchange(0, 1);
    EXPECT_EQ(list.Objects(0), &two);
    EXPECT_EQ(list[0], "b");
}

// ---- positional operations and errors ----

TEST(StringListEdit, InsertDeleteExchangeMove) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each works only
        // on the list it is given.
        void (*op)(TStringList&);
        Entries expected;
    };
    // Insert accepts the count itself, here 4, as a position. The target of Move is the place in
    // the finished list: moving 0 to 2 takes "a" out, closes the gap and puts it at 2, giving b,
    // c, a, d.
    const Case cases[] = {
        {"insert first", [](TStringList& l) { l.Insert(0, "x"); }, {"x", "a", "b", "c", "d"}},
        {"insert at end", [](TStringList& l) { l.Insert(4, "x"); }, {"a", "b", "c", "d", "x"}},
        {"delete", [](TStringList& l) { l.Delete(1); }, {"a", "c", "d"}},
        {"exchange", [](TStringList& l) { l.Exchange(0, 3); }, {"d", "b", "c", "a"}},
        {"move forward", [](TStringList& l) { l.Move(0, 2); }, {"b", "c", "a", "d"}},
        {"move back", [](TStringList& l) { l.Move(3, 1); }, {"a", "d", "b", "c"}},
        {"set strings", [](TStringList& l) { l.SetStrings(2, "Код"); }, {"a", "b", "Код", "d"}},
        {"clear", [](TStringList& l) { l.Clear(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        Fill(list, {"a", "b", "c", "d"});
        c.op(list);
        EXPECT_EQ(EntriesOf(list), c.expected);
    }
}

TEST(StringListEdit, IndexErrorsNameTheIndex) {
    struct Case {
        const char* name;
        void (*op)(TStringList&);
        const char* message;
    };
    // The list has three entries, so 3 is too high everywhere except for Insert, where the first
    // bad index is 4. With two indexes, the message names the offending one: Exchange(0, 9)
    // reports 9.
    const Case cases[] = {
        {"strings below", [](TStringList& l) { (void)l.Strings(-1); },
         "List index out of bounds (-1)"},
        {"strings at count", [](TStringList& l) { (void)l[3]; }, "List index out of bounds (3)"},
        {"objects", [](TStringList& l) { (void)l.Objects(7); }, "List index out of bounds (7)"},
        {"set objects", [](TStringList& l) { l.SetObjects(3, nullptr); },
         "List index out of bounds (3)"},
        {"set strings", [](TStringList& l) { l.SetStrings(-2, "x"); },
         "List index out of bounds (-2)"},
        {"delete", [](TStringList& l) { l.Delete(5); }, "List index out of bounds (5)"},
        {"insert past end", [](TStringList& l) { l.Insert(4, "x"); },
         "List index out of bounds (4)"},
        {"exchange", [](TStringList& l) { l.Exchange(0, 9); }, "List index out of bounds (9)"},
        {"move", [](TStringList& l) { l.Move(0, 3); }, "List index out of bounds (3)"},
        {"names", [](TStringList& l) { (void)l.Names(3); }, "List index out of bounds (3)"},
        {"value from index", [](TStringList& l) { (void)l.ValueFromIndex(-1); },
         "List index out of bounds (-1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        Fill(list, {"a", "b", "c"});
        // The matcher calls the lambda itself and then checks both the exception type and its
        // message.
        EXPECT_THAT([&] { c.op(list); }, testing::ThrowsMessage<EListError>(c.message));
        // A failed call must not leave the list half changed.
        EXPECT_EQ(EntriesOf(list), (Entries{"a", "b", "c"}));
    }
}

TEST(StringListEdit, IndexOfIsCaseInsensitiveUnlessAsked) {
    TStringList list;
    Fill(list, {"Код", "бюджет", "Бюджет"});
    // The first match wins: both "бюджет" and "Бюджет" fit when case is ignored, and the lower
    // index is returned.
    EXPECT_EQ(list.IndexOf("БЮДЖЕТ"), 1);
    EXPECT_EQ(list.IndexOf("нет"), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("Бюджет"), 2);
    EXPECT_EQ(list.IndexOf("БЮДЖЕТ"), -1);
}

// ---- change notification ----

struct ChangeCounter {
    int changing = 0;
    int changed = 0;
    // The list's count at each OnChange, which shows whether the handler runs after the change has
    // been made.
    std::vector<int> countsSeen;

    // The handlers refer to this counter and to the list, so both must stay in place for as long
    // as the list can notify.
    void Attach(TStringList& list) {
        list.OnChanging = [this, &list](TObject* sender) {
            EXPECT_EQ(sender, &list);
            ++changing;
        };
        list.OnChange = [this, &list](TObject* sender) {
            EXPECT_EQ(sender, &list);
            ++changed;
            countsSeen.push_back(list.Count());
        };
    }
};

TEST(StringListChange, FiresOncePerChangeOrPerOutermostUpdate) {
    struct Case {
        const char* name;
        void (*op)(TStringList&);
        int expected;
    };
    // Between BeginUpdate and EndUpdate changes are gathered into one notification. Brackets nest,
    // so the inner EndUpdate stays silent and only the outermost one fires. Operations that touch
    // several entries, such as SetCommaText or Assign, also count as one change.
    const Case cases[] = {
        {"two adds",
         [](TStringList& l) {
             l.Add("x");
             l.Add("y");
         },
         2},
        {"bracketed",
         [](TStringList& l) {
             l.BeginUpdate();
             l.Add("x");
             l.Add("y");
             l.Delete(0);
             l.EndUpdate();
         },
         1},
        {"nested brackets",
         [](TStringList& l) {
             l.BeginUpdate();
             l.BeginUpdate();
             l.Add("x");
             l.EndUpdate();
             l.Add("y");
             l.EndUpdate();
         },
         1},
        {"comma text", [](TStringList& l) { l.SetCommaText("a,b,c"); }, 1},
        {"text", [](TStringList& l) { l.SetText("a\nb"); }, 1},
        {"clear", [](TStringList& l) { l.Clear(); }, 1},
        {"set values", [](TStringList& l) { l.SetValues("k", "v"); }, 1},
        {"set object", [](TStringList& l) { l.SetObjects(0, nullptr); }, 1},
        {"sort", [](TStringList& l) { l.Sort(); }, 1},
        {"assign",
         [](TStringList& l) {
             TStringList other;
             other.SetCommaText("x,y");
             l.Assign(&other);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        // Filled before the counter is attached, so these two additions are not counted. The list
        // must not be empty, or Clear would have nothing to report.
        Fill(list, {"b", "a"});
        ChangeCounter counter;
        counter.Attach(list);
        c.op(list);
        EXPECT_EQ(counter.changed, c.expected);
        // OnChanging and OnChange must come in pairs, or a listener that prepares in one and
        // finishes in the other would get out of step.
        EXPECT_EQ(counter.changing, c.expected);
    }
}

TEST(StringListChange, NoNotificationWithoutChange) {
    TStringList list;
    ChangeCounter counter;
    counter.Attach(list);
    // Clearing an empty list, moving an entry onto itself and sorting an empty list change nothing
    // and stay silent.
    list.Clear();
    list.Move(0, 0);
    list.SetSorted(true);
    list.Add("a");
    list.Add("A"); // ignored duplicate
    EXPECT_EQ(counter.changed, 1);
    // The only event saw a count of 1, so the entry was already in the list when OnChange ran.
    EXPECT_EQ(counter.countsSeen, (std::vector<int>{1}));
}

// ---- objects ----

TEST(StringListObjects, OwnedObjectsAreFreed) {
    int alive = 0;
    {
        // The constructor argument true makes the list own its objects.
        TStringList list(true);
        for (int i = 0; i < 4; ++i)
            list.AddObject("o" + std::to_string(i), new TCounted(alive));
        list.Add("no object");
        EXPECT_EQ(alive, 4);
        list.Delete(0);
        EXPECT_EQ(alive, 3);
        // After the first deletion the entry without an object is at index 3. Removing it frees
        // nothing, so the count stays at 3.
        list.Delete(3);
        EXPECT_EQ(alive, 3);
    }
    // The destructor freed the three objects that were left.
    EXPECT_EQ(alive, 0);

    TStringList list(true);
    list.AddObject("a", new TCounted(alive));
    list.AddObject("b", new TCounted(alive));
    list.Clear();
    EXPECT_EQ(alive, 0);
}

TEST(StringListObjects, NotOwnedByDefault) {
    int alive = 0;
    // The object belongs to the unique_ptr. Delete, Clear and the list's destructor must each
    // leave it alone, or it would be destroyed twice.
    auto object = std::make_unique<TCounted>(alive);
    {
        TStringList list;
        list.AddObject("a", object.get());
        list.Delete(0);
        list.AddObject("a", object.get());
        list.Clear();
        list.AddObject("a", object.get());
    }
    EXPECT_EQ(alive, 1);
}

TEST(StringListObjects, SetObjectsHandsBackTheOldObject) {
    int alive = 0;
    auto old = std::make_unique<TCounted>(alive);
    {
        TStringList list(true);
        list.AddObject("a", old.get());
        // Replacing an object does not free the old one, even in an owning list. The caller must
        // keep a pointer to it; here old does, so two instances are alive at this point.
        list.SetObjects(0, new TCounted(alive));
        EXPECT_EQ(alive, 2);
    }
    // The list freed the new object when it went away. Only the one held by old remains.
    EXPECT_EQ(alive, 1);
}

// ---- assign, add strings, equals ----

TEST(StringListAssign, CopiesEntriesObjectsAndDelimiterSettings) {
    int alive = 0;
    TCounted object(alive);
    TStringList source;
    source.SetDelimiter(';');
    source.SetQuoteChar('\'');
    source.SetNameValueSeparator(':');
    source.SetStrictDelimiter(true);
    source.AddObject("a b", &object);
    source.Add("Код:1");

    TStringList target;
    // This entry has to vanish, because Assign replaces and does not append.
    target.Add("old");
    target.Assign(&source);
    EXPECT_EQ(EntriesOf(target), EntriesOf(source));
    // The pointer is copied, not the object, so both lists now refer to the same instance.
    EXPECT_EQ(target.Objects(0), &object);
    EXPECT_EQ(target.Delimiter(), ';');
    EXPECT_EQ(target.QuoteChar(), '\'');
    EXPECT_EQ(target.NameValueSeparator(), ':');
    EXPECT_TRUE(target.StrictDelimiter());
    EXPECT_EQ(target.Values("код"), "1");
    // The output shows the copied settings at work: a semicolon between entries, and "a b" without
    // quotes because strict mode came along.
    EXPECT_EQ(target.DelimitedText(), "a b;Код:1");
    EXPECT_TRUE(target.Equals(source));

    // Assigning a list to itself must keep its entries. Clearing the target before reading the
    // source would lose them.
    target.Assign(&target);
    EXPECT_EQ(target.Count(), 2);
}

TEST(StringListAssign, RefusesOtherClasses) {
    TStringList list;
    TPersistent other;
    try {
        list.Assign(&other);
        FAIL() << "assigned";
    } catch (const EConvertError& e) {
        // The message names the classes of both sides, source first.
        EXPECT_STREQ(e.what(), "Cannot assign a TPersistent to a TStringList");
    }
    EXPECT_THROW(list.Assign(nullptr), EConvertError);
}

TEST(StringListAssign, AddStringsAndEquals) {
    TStringList a, b;
    Fill(a, {"x", "y"});
    Fill(b, {"x"});
    EXPECT_FALSE(a.Equals(b));
    b.AddStrings(a);
    EXPECT_EQ(EntriesOf(b), (Entries{"x", "x", "y"}));
    // Adding a list to itself doubles it from 3 to 6. A loop that checked the growing count on
    // each round would never end.
    b.AddStrings(b);
    EXPECT_EQ(b.Count(), 6);

    TStringList c;
    Fill(c, {"X", "y"});
    EXPECT_FALSE(a.Equals(c)); // byte for byte
    Fill(c, {"x", "y"});
    EXPECT_TRUE(a.Equals(c));
}

// ---- TList ----

TEST(List, AddInsertRemoveExtract) {
    int alive = 0;
    // Stack objects again: TList only refers to its items, and freeing them here would be an
    // error.
    TCounted a(alive), b(alive), c(alive);
    TList list;
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Add(&c), 1);
    list.Insert(1, &b);
    EXPECT_EQ(list.Items(1), &b);
    EXPECT_EQ(list.IndexOf(&c), 2);
    // Remove returns the index the item had, or -1 if it was absent. Extract returns the item
    // itself, or nullptr.
    EXPECT_EQ(list.Remove(&a), 0);
    EXPECT_EQ(list.Remove(&a), -1);
    EXPECT_EQ(list.Extract(&c), &c);
    EXPECT_EQ(list.Extract(&c), nullptr);
    EXPECT_EQ(list.Count(), 1);
    list.Add(&a);
    list.Exchange(0, 1);
    EXPECT_EQ(list.First(), &a);
    EXPECT_EQ(list.Last(), &b);
    // The callback ranks b as 0 and anything else as 1. For x = a and y = b it gives 1 - 0, a
    // positive number, so b moves to the front.
    list.Sort([&](TObject* x, TObject* y) { return (x == &b ? 0 : 1) - (y == &b ? 0 : 1); });
    EXPECT_EQ(list.First(), &b);
}

TEST(List, IndexErrors) {
    struct Case {
        const char* name;
        void (*op)(TList&);
        const char* message;
    };
    const Case cases[] = {
        {"items", [](TList& l) { (void)l.Items(2); }, "List index out of bounds (2)"},
        {"delete", [](TList& l) { l.Delete(-1); }, "List index out of bounds (-1)"},
        {"insert", [](TList& l) { l.Insert(5, nullptr); }, "List index out of bounds (5)"},
        {"exchange", [](TList& l) { l.Exchange(0, 2); }, "List index out of bounds (2)"},
        {"first of empty",
         [](TList& l) {
             l.Clear();
             (void)l.First();
         },
         "List index out of bounds (0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TList list;
        // Null is a valid item; two of them are enough to give the list a count of 2.
        list.Add(nullptr);
        list.Add(nullptr);
        EXPECT_THAT([&] { c.op(list); }, testing::ThrowsMessage<EListError>(c.message));
    }
}

// An owning list, as the system's own lists derive from TList.
class TOwningList : public TList {
public:
    // Clear has to be called here. By the time the base destructor runs, this class's override can
    // no longer be reached, and the items would leak.
    ~TOwningList() override { Clear(); }
    void Clear() override {
        // Each unique_ptr lives for one round and deletes its item at the end of it; a null item
        // is harmless. The list holds dangling pointers until TList::Clear drops them, so nothing
        // may read the items in between.
        for (int i = 0; i < Count(); ++i)
            std::unique_ptr<TObject> owned(Items(i));
        TList::Clear();
    }
};

TEST(List, OverriddenClearFreesItems) {
    int alive = 0;
    {
        TOwningList list;
        list.Add(new TCounted(alive));
        list.Add(new TCounted(alive));
        list.Clear();
        EXPECT_EQ(alive, 0);
        // This item is left in the list on purpose, to show that the destructor frees what an
        // earlier Clear did not.
        list.Add(new TCounted(alive));
    }
    EXPECT_EQ(alive, 0);
}

} // namespace
