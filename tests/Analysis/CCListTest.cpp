/*
 * Drives TCCList through a test item type that records its own births and deaths, and checks how
 * the list numbers keys, copies, compares, describes and frees its entries. TCountedList hands the
 * list that item type, so copying creates counted items too. The tallies are static and shared by
 * the whole program, so the fixture clears them before each test, and the ownership test clears
 * them again before each case. Tests then compare keys, item pointers and the number of live items
 * with what the steps should leave behind.
 */
#include "Analysis/CCUtils.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts constructions and destructions per instance so a test can prove that
// every item was freed exactly once.
class TCountedItem : public TCCListItem {
public:
    // NextId is not cleared by Reset, so an item that outlives a Reset cannot share an Id with a
    // later one.
    TCountedItem() : Id(++NextId) { ++Created[Id]; }
    explicit TCountedItem(std::string AText) : TCountedItem() { Text = std::move(AText); }
    ~TCountedItem() override { ++Freed[Id]; }
    std::string ClassName() const override { return "TCountedItem"; }

    // Copies Text but not Id, so a copy stays a separate item in the tallies. A source of another
    // type, or null, makes the cast give null and goes to the base method, which refuses with
    // EConvertError.
    void Assign(const TPersistent* Source) override {
        if (const auto* Item = dynamic_cast<const TCountedItem*>(Source)) {
            Text = Item->Text;
            return;
        }
        TCCListItem::Assign(Source);
    }
    std::string Info() const override { return Text; }

    std::string Text;
    int Id;

    static void Reset() {
        Created.clear();
        Freed.clear();
    }
    static int Alive() {
        int Count = 0;
        // An item freed twice adds -1 here and could hide a leaked one, so a zero total alone does
        // not prove correct ownership. The count test keeps operator[] from adding an empty entry
        // to Freed.
        for (const auto& [Id, N] : Created)
            Count += N - (Freed.count(Id) ? Freed[Id] : 0);
        return Count;
    }
    // Every item made so far was freed exactly once.
    static bool AllFreedOnce() {
        for (const auto& [Id, N] : Created)
            if (!Freed.count(Id) || Freed[Id] != 1)
                return false;
        // The sizes differ when an item was freed that is not in Created, for example one made
        // before the last Reset.
        return Freed.size() == Created.size();
    }

    static inline int NextId = 0;
    static inline std::map<int, int> Created;
    static inline std::map<int, int> Freed;
};

class TCountedList : public TCCList {
public:
    TCountedList() : TCCList(&CCListItemClass<TCountedItem>) {}
};

std::vector<std::string> Keys(const TCCList& List) {
    std::vector<std::string> Result;
    for (int I = 0; I < List.Count(); ++I)
        Result.push_back(List.Strings(I));
    return Result;
}

using Strings = std::vector<std::string>;

class CCListTest : public ::testing::Test {
protected:
    void SetUp() override { TCountedItem::Reset(); }
};

// A new key is one more than the number read from the preceding key, or "0" when there is no such
// number. The keys are texts, and the list stores given ones unchanged.
TEST_F(CCListTest, KeysFollowTheLastNumericKey) {
    struct Case {
        const char* name;
        std::function<void(TCountedList&)> steps;
        Strings keys;
    };
    const std::vector<Case> cases = {
        {"three adds", [](TCountedList& L) { for (int I = 0; I < 3; ++I) L.Add(std::make_unique<TCountedItem>()); },
         {"0", "1", "2"}},
        {"delete last then add reuses its key",
         [](TCountedList& L) {
             for (int I = 0; I < 3; ++I)
                 L.Add(std::make_unique<TCountedItem>());
             // Leaves "0" and "1", so the next key is 1 + 1 = "2" again.
             L.Delete(2);
             L.Add(std::make_unique<TCountedItem>());
         },
         {"0", "1", "2"}},
        {"delete first then add continues",
         [](TCountedList& L) {
             for (int I = 0; I < 3; ++I)
                 L.Add(std::make_unique<TCountedItem>());
             // Leaves "1" and "2". Numbering by count would give "2" a second time; going on from
             // the last key gives "3".
             L.Delete(0);
             L.Add(std::make_unique<TCountedItem>());
         },
         {"1", "2", "3"}},
        {"after a text key", [](TCountedList& L) {
             L.AddObject("Сумма", std::make_unique<TCountedItem>());
             L.Add(std::make_unique<TCountedItem>());
         },
         {"Сумма", "0"}},
        {"after an explicit number", [](TCountedList& L) {
             L.AddObject("41", std::make_unique<TCountedItem>());
             L.AddObject(std::make_unique<TCountedItem>());
         },
         {"41", "42"}},
        {"after the largest integer the key wraps", [](TCountedList& L) {
             L.AddObject("2147483647", std::make_unique<TCountedItem>());
             L.Add(std::make_unique<TCountedItem>());
         },
         {"2147483647", "-2147483648"}},
        {"texts that read as numbers keep their spelling", [](TCountedList& L) {
             // The spelling is kept even where the text reads as a number. The Add after "-3"
             // gives -3 + 1 = "-2", and the one after the second "007" gives 7 + 1 = "8". The
             // repeated "007" also shows that duplicate keys are accepted.
             for (const char* Key : {"007", "-0", "+5", " 1", "", "-3"})
                 L.AddObject(Key, std::make_unique<TCountedItem>());
             L.Add(std::make_unique<TCountedItem>());
             L.AddObject("007", std::make_unique<TCountedItem>());
             L.Add(std::make_unique<TCountedItem>());
         },
         {"007", "-0", "+5", " 1", "", "-3", "-2", "007", "8"}},
        {"after a number too large for 32 bits", [](TCountedList& L) {
             // One above the greatest 32-bit integer, so it counts as text and numbering starts at
             // "0", unlike 2147483647, which is still a number and wraps.
             L.AddObject("2147483648", std::make_unique<TCountedItem>());
             L.Add(std::make_unique<TCountedItem>());
         },
         {"2147483648", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCountedList List;
        c.steps(List);
        EXPECT_EQ(Keys(List), c.keys);
    }
}

TEST_F(CCListTest, AssignCopiesItemsUnderFreshKeys) {
    TCountedList Source;
    Source.AddObject("5", std::make_unique<TCountedItem>("a"));
    Source.AddObject("9", std::make_unique<TCountedItem>("b"));
    Source.SetNameValueSeparator(':');
    Source.SetDelimiter(';');
    Source.SetQuoteChar('\'');

    TCountedList Target;
    Target.Add(std::make_unique<TCountedItem>("old"));
    // The source keys "5" and "9" are not taken over; the copies are numbered from "0". The
    // separator, delimiter and quote character do come along.
    Target.Assign(&Source);

    EXPECT_EQ(Keys(Target), (Strings{"0", "1"}));
    ASSERT_EQ(Target.Count(), 2);
    for (int I = 0; I < 2; ++I) {
        EXPECT_NE(Target.Get(I), Source.Get(I));
        EXPECT_EQ(static_cast<TCountedItem*>(Target.Get(I))->Text, static_cast<TCountedItem*>(Source.Get(I))->Text);
    }
    EXPECT_EQ(Target.NameValueSeparator(), ':');
    EXPECT_EQ(Target.Delimiter(), ';');
    EXPECT_EQ(Target.QuoteChar(), '\'');
    // Two source items and their two copies; the "old" item must already be gone.
    EXPECT_EQ(TCountedItem::Alive(), 4);
}

TEST_F(CCListTest, AssignFromItselfKeepsTheItems) {
    TCountedList List;
    List.Add(std::make_unique<TCountedItem>("a"));
    List.Add(std::make_unique<TCountedItem>("b"));
    // Clearing the target before reading the source would lose both items here, as they are the
    // same list.
    List.Assign(&List);
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(static_cast<TCountedItem*>(List.Get(1))->Text, "b");
    EXPECT_EQ(TCountedItem::Alive(), 2);
}

TEST_F(CCListTest, AssignOfItemsTheClassRefusesLeavesTheListUnchanged) {
    TCCList Foreign;  // base items: a TCountedItem cannot be made from them
    Foreign.Add(std::make_unique<TCCListItem>());
    TCountedList List;
    List.Add(std::make_unique<TCountedItem>("keep"));
    // The copies must succeed before the old items are let go, or "keep" would be lost when the
    // exception leaves Assign.
    EXPECT_THROW(List.Assign(&Foreign), EConvertError);
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(static_cast<TCountedItem*>(List.Get(0))->Text, "keep");
}

TEST_F(CCListTest, AddStringsAppendsCopiesUnderThisListsKeys) {
    TCountedList Target;
    for (int I = 0; I < 4; ++I)
        Target.Add(std::make_unique<TCountedItem>());
    TCountedList Source;
    Source.AddObject("x", std::make_unique<TCountedItem>("p"));
    Source.AddObject("y", std::make_unique<TCountedItem>("q"));
    // The keys "x" and "y" are dropped. Target ends at "3", so the copies get "4" and "5".
    Target.AddStrings(Source);
    EXPECT_EQ(Keys(Target), (Strings{"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(static_cast<TCountedItem*>(Target.Get(5))->Text, "q");
    EXPECT_NE(Target.Get(4), Source.Get(0));

    // The number of items to append has to be settled before the first append, since the source
    // grows along with the target: 6 entries become 12.
    Target.AddStrings(Target);  // doubles itself
    EXPECT_EQ(Target.Count(), 12);
}

TEST_F(CCListTest, GetOutsideTheListIsNullAndDeleteFails) {
    TCountedList List;
    List.Add(std::make_unique<TCountedItem>());
    EXPECT_EQ(List.Get(-1), nullptr);
    EXPECT_EQ(List.Get(1), nullptr);
    EXPECT_NE(List.Get(0), nullptr);
    // Caught by hand because the message, with the offending index in it, is checked as well as
    // the type.
    try {
        List.Delete(1);
        FAIL() << "no error";
    } catch (const EListError& E) {
        EXPECT_STREQ(E.what(), "List index out of bounds (1)");
    }
    EXPECT_THROW(List.Strings(-1), EListError);
}

// Two lists are equal when they hold the same item objects; equal texts in different items do not
// count. Two empty lists have nothing to differ in, and null equals no list.
TEST_F(CCListTest, EqualsComparesIdentity) {
    TCountedList A, B;
    A.Add(std::make_unique<TCountedItem>("same"));
    B.Add(std::make_unique<TCountedItem>("same"));
    EXPECT_FALSE(A.Equals(&B));
    EXPECT_TRUE(A.Equals(&A));
    TCountedList EmptyA, EmptyB;
    EXPECT_TRUE(EmptyA.Equals(&EmptyB));
    EXPECT_FALSE(A.Equals(nullptr));
}

// Item texts are joined with commas, and a text with a comma or blank is put in double quotes.
// Double quotes inside a text become single ones first, so say "hi" turns into "say 'hi'" with
// only the outer pair double.
TEST_F(CCListTest, InfoJoinsItemTextsWithQuotesMadeSingle) {
    struct Case {
        const char* name;
        Strings texts;
        std::string info;
    };
    const std::vector<Case> cases = {
        {"plain", {"a", "b"}, "a,b"},
        {"double quote becomes single", {"say \"hi\""}, "\"say 'hi'\""},
        {"comma and blank quoted", {"x,y", "Сумма: 5"}, "\"x,y\",\"Сумма: 5\""},
        {"empty list", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCountedList List;
        for (const std::string& Text : c.texts)
            List.Add(std::make_unique<TCountedItem>(Text));
        // The "empty list" case therefore still has one entry, and its result must be empty
        // without a stray comma.
        List.AddObject("no item", nullptr);  // skipped
        EXPECT_EQ(List.Info(), c.info);
    }
}

TEST_F(CCListTest, EveryItemIsFreedExactlyOnce) {
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"delete", [] {
             TCountedList L;
             for (int I = 0; I < 3; ++I)
                 L.Add(std::make_unique<TCountedItem>());
             L.Delete(1);
             EXPECT_EQ(TCountedItem::Alive(), 2);
             // Indexes move down after a deletion, so deleting index 0 twice removes both
             // remaining items.
             L.Delete(0);
             L.Delete(0);
             EXPECT_EQ(TCountedItem::Alive(), 0);
         }},
        {"clear", [] {
             TCountedList L;
             for (int I = 0; I < 3; ++I)
                 L.Add(std::make_unique<TCountedItem>());
             L.AddObject("empty entry", nullptr);
             L.Clear();
             EXPECT_EQ(L.Count(), 0);
             EXPECT_EQ(TCountedItem::Alive(), 0);
             // The list must stay usable after Clear; this item is freed when L goes out of scope.
             L.Add(std::make_unique<TCountedItem>());
         }},
        {"destruction", [] {
             TCountedList L;
             for (int I = 0; I < 5; ++I)
                 L.Add(std::make_unique<TCountedItem>());
             L.AddObject("empty entry", nullptr);
         }},
        {"assign replaces", [] {
             TCountedList A, B;
             for (int I = 0; I < 3; ++I)
                 A.Add(std::make_unique<TCountedItem>());
             B.Add(std::make_unique<TCountedItem>());
             B.Assign(&A);
             // A's three items and three copies in B; B's first item has been freed. Assigning
             // back replaces A's three with new copies, so the total stays at six.
             EXPECT_EQ(TCountedItem::Alive(), 6);
             A.Assign(&B);
             EXPECT_EQ(TCountedItem::Alive(), 6);
         }},
        {"failed assign", [] {
             TCCList Foreign;
             Foreign.Add(std::make_unique<TCCListItem>());
             TCountedList A, B;
             A.Add(std::make_unique<TCountedItem>());
             A.Add(std::make_unique<TCountedItem>());
             B.AddObject("mixed", std::make_unique<TCountedItem>());
             // Anything created for the failed copy must be freed too, while B keeps its own item
             // until it is destroyed.
             EXPECT_THROW(B.Assign(&Foreign), EConvertError);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCountedItem::Reset();
        // The lists are local to the case, so their destructors have run by the time the tallies
        // are checked.
        c.run();
        EXPECT_TRUE(TCountedItem::AllFreedOnce());
        EXPECT_EQ(TCountedItem::Alive(), 0);
    }
}

TEST_F(CCListTest, IndexOfFindsTheFirstKeyIgnoringCase) {
    TCountedList List;
    List.AddObject("Сумма", std::make_unique<TCountedItem>());
    List.AddObject("сумма", std::make_unique<TCountedItem>());
    // Case is ignored for Cyrillic letters as well. Both keys match, and the lower index wins.
    EXPECT_EQ(List.IndexOf("СУММА"), 0);
    EXPECT_EQ(List.IndexOf("Итог"), -1);
}

TEST_F(CCListTest, BaseItemAcceptsNoSource) {
    TCCListItem A, B;
    EXPECT_THROW(A.Assign(&B), EConvertError);
    EXPECT_EQ(A.Info(), "");
    TCountedList List;
    EXPECT_THROW(List.Assign(&A), EConvertError);  // an item is no list
}

} // namespace
