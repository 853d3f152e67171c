/*
 * Checks that a string list with hashed lookups gives the same answers as a linear search,
 * whatever is done to it between lookups. The usual pattern is to look something up so that the
 * hashes exist, change the list, and look again, as a stale hash shows only then. Fixed cases
 * cover each kind of change by itself, and a long random run compares the hashed list with a plain
 * one. A derived list adds an index of its own through the two protected hooks, InvalidateHashes
 * for general changes and HashAppended for an entry added at the end.
 */
#include "platform/rtl/HashedStringList.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

// Entries go in through Add one by one, so a sorted list places them itself and may drop
// duplicates.
void Fill(TStrings& list, const Entries& entries) {
    list.Clear();
    for (const auto& e : entries)
        list.Add(e);
}

TEST(HashedStringList, FindsEntriesAndNamesIgnoringCase) {
    THashedStringList list;
    Fill(list, {"Бюджет=1", "Код бюджета=2", "plain", "бюджет=3", "PLAIN"});
    struct Case {
        const char* name;
        std::string key;
        int indexOf, indexOfName;
    };
    // IndexOf matches the whole entry and IndexOfName the part before the separator. The name
    // бюджет stands at 0 and 3 and gives 0; \"plain\" has no separator, so it is found at 2 as an
    // entry but has no name.
    const Case cases[] = {
        {"cyrillic name, other case", "БЮДЖЕТ", -1, 0},
        {"first of equal names", "бюджет", -1, 0},
        {"name with blank", "код БЮДЖЕТА", -1, 1},
        {"whole entry", "бюджет=1", 0, -1},
        {"first of equal entries", "Plain", 2, -1},
        {"missing", "нет", -1, -1},
        {"empty", "", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.IndexOf(c.key), c.indexOf);
        EXPECT_EQ(list.IndexOfName(c.key), c.indexOfName);
    }
    EXPECT_EQ(list.Values("КОД бюджета"), "2");
}

TEST(HashedStringList, StaysRightAfterEveryKindOfChange) {
    struct Case {
        const char* name;
        void (*op)(THashedStringList&);
        std::string probe;
        int indexOf, indexOfName;
    };
    // The starting list is b=2, a=1, c, c=x, d:1, so c is entry 2 and the name c is at 3.
    // Inserting at the front moves these to 3 and 4, and deleting entry 2 leaves no entry c but
    // brings the name to 2. With ':' as separator d:1 gains the name d at index 4, which an index
    // built for '=' would miss.
    const Case cases[] = {
        {"insert shifts", [](THashedStringList& l) { l.Insert(0, "new=0"); }, "c", 3, 4},
        {"insert same name first", [](THashedStringList& l) { l.Insert(0, "c=9"); }, "c", 3, 0},
        {"delete shifts", [](THashedStringList& l) { l.Delete(0); }, "c", 1, 2},
        {"delete the entry", [](THashedStringList& l) { l.Delete(2); }, "c", -1, 2},
        {"set strings renames", [](THashedStringList& l) { l.SetStrings(3, "e=3"); }, "c", 2, -1},
        {"set strings to the probe", [](THashedStringList& l) { l.SetStrings(0, "C"); }, "c", 0, 3},
        {"sort", [](THashedStringList& l) { l.Sort(); }, "c", 2, 3},
        {"sorted switched on", [](THashedStringList& l) { l.SetSorted(true); }, "b", -1, 1},
        {"exchange", [](THashedStringList& l) { l.Exchange(0, 2); }, "c", 0, 3},
        {"move", [](THashedStringList& l) { l.Move(2, 0); }, "c", 0, 3},
        {"append keeps the first", [](THashedStringList& l) { l.Add("C"); }, "c", 2, 3},
        {"append a new one", [](THashedStringList& l) { l.Add("z=1"); }, "z", -1, 5},
        {"clear", [](THashedStringList& l) { l.Clear(); }, "c", -1, -1},
        {"comma text", [](THashedStringList& l) { l.SetCommaText("c,x=1,c=2"); }, "c", 0, 2},
        {"set values appends", [](THashedStringList& l) { l.SetValues("q", "1"); }, "q", -1, 5},
        {"set values removes", [](THashedStringList& l) { l.SetValues("c", ""); }, "c", 2, -1},
        {"separator changes names", [](THashedStringList& l) { l.SetNameValueSeparator(':'); }, "d",
         -1, 4},
        {"case sensitive", [](THashedStringList& l) { l.SetCaseSensitive(true); }, "C", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        THashedStringList list;
        Fill(list, {"b=2", "a=1", "c", "c=x", "d:1"});
        // Build both hashes first, so that the change must keep them right.
        ASSERT_EQ(list.IndexOf("c"), 2);
        ASSERT_EQ(list.IndexOfName("b"), 0);
        c.op(list);
        EXPECT_EQ(list.IndexOf(c.probe), c.indexOf);
        EXPECT_EQ(list.IndexOfName(c.probe), c.indexOfName);
    }
}

TEST(HashedStringList, CaseSensitivityCanBeSwitchedBack) {
    THashedStringList list;
    Fill(list, {"Бюджет=1", "БЮДЖЕТ=2"});
    EXPECT_EQ(list.IndexOfName("бюджет"), 0);
    // With case ignored both entries share one key and the first wins. Once case counts they are
    // two keys, so anything hashed under the earlier rule has to be dropped, and again when the
    // rule is switched back.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOfName("бюджет"), -1);
    EXPECT_EQ(list.IndexOfName("БЮДЖЕТ"), 1);
    EXPECT_EQ(list.IndexOf("БЮДЖЕТ=2"), 1);
    list.SetCaseSensitive(false);
    EXPECT_EQ(list.IndexOfName("БЮДЖЕТ"), 0);
}

TEST(HashedStringList, LookupsInsideAnUpdateSeeEachChange) {
    THashedStringList list;
    list.BeginUpdate();
    for (int i = 0; i < 100; ++i) {
        const std::string key = "k" + std::to_string(i % 10);
        // If a lookup missed entries added during the open update, the same key would be added
        // again and the count would pass 10.
        if (list.IndexOfName(key) < 0)
            list.Add(key + "=" + std::to_string(i));
    }
    EXPECT_EQ(list.Count(), 10);
    // Removes k0=0, so k1 must move from index 1 to 0 while the update is still open.
    list.Delete(0);
    EXPECT_EQ(list.IndexOfName("k0"), -1);
    EXPECT_EQ(list.IndexOfName("k1"), 0);
    list.EndUpdate();
    EXPECT_EQ(list.Values("K9"), "9");
}

TEST(HashedStringList, OnChangeSeesTheAppendedEntry) {
    THashedStringList list;
    list.Add("a");
    // This lookup builds the hash before the next Add, so the handler meets an existing index
    // rather than a fresh one.
    ASSERT_EQ(list.IndexOf("a"), 0);
    // Neither an index nor the -1 of a failed search, so a handler that never ran can be told from
    // one that found nothing.
    int seen = -2;
    list.OnChange = [&](TObject*) { seen = list.IndexOf("b"); };
    list.Add("b");
    EXPECT_EQ(seen, 1);
}

TEST(HashedStringList, SortedListWithDuplicatesIgnored) {
    THashedStringList list;
    list.SetSorted(true);
    // \"А\" equals \"а\" with case ignored and is dropped, leaving а, б, в at 0, 1 and 2.
    Fill(list, {"в", "а", "б", "А"});
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf("А"), 0);
    EXPECT_EQ(list.IndexOf("В"), 2);
    // Lands between а and б, so this Add is no append and the entries behind it shift by one.
    list.Add("аа");
    EXPECT_EQ(list.IndexOf("АА"), 1);
    EXPECT_EQ(list.IndexOf("б"), 2);
}

// A list with one more index kept through the hooks, the way a derived engine
// list indexes the values of its name=value entries.
class TValueIndexedList : public THashedStringList {
public:
    TValueIndexedList() { SetCaseSensitive(true); }

    // Builds the index on the first lookup after an invalidation. The method is const, hence the
    // mutable fields.
    int IndexOfValue(const std::string& value) const {
        if (!FValid) {
            // Without this, values of deleted or changed entries would stay findable.
            FValues.clear();
            for (int i = 0; i < Count(); ++i)
                AddValue(i);
            FValid = true;
            ++Rebuilds;
        }
        const auto found = FValues.find(value);
        return found == FValues.end() ? -1 : found->second;
    }

    // Counts full rebuilds, which lets the test tell an index extended by an append from one built
    // anew.
    mutable int Rebuilds = 0;

protected:
    // Only marks the index as stale, so a run of edits costs one rebuild at the next lookup. The
    // base call must stay, or the inherited hashes would go stale.
    void InvalidateHashes() override {
        THashedStringList::InvalidateHashes();
        FValid = false;
    }
    void HashAppended(int index) override {
        THashedStringList::HashAppended(index);
        // An invalid index needs no entry here, since the next lookup scans the whole list, this
        // entry included.
        if (FValid)
            AddValue(index);
    }

private:
    void AddValue(int index) const {
        const std::string& s = Strings(index);
        // Splits at the first separator: a=1 is indexed under 1, and an entry without one is left
        // out.
        const auto sep = s.find(NameValueSeparator());
        if (sep != std::string::npos)
            FValues[s.substr(sep + 1)] = index; // a later entry hides an earlier one
    }

    mutable std::unordered_map<std::string, int> FValues;
    mutable bool FValid = false;
};

TEST(HashedStringList, DescendantKeepsItsOwnIndexThroughTheHooks) {
    TValueIndexedList list;
    list.Add("a=1");
    list.Add("b=1");
    EXPECT_EQ(list.IndexOfValue("1"), 1);
    list.Add("c=2");
    EXPECT_EQ(list.IndexOfValue("2"), 2);
    // Still 1: c=2 came in through HashAppended and not by a second scan.
    EXPECT_EQ(list.Rebuilds, 1);
    // Removes b=1, which had hidden a=1 under the value 1. The surviving a=1 can be found again
    // only by a new scan, and c=2 moves from 2 to 1.
    list.Delete(1);
    EXPECT_EQ(list.IndexOfValue("1"), 0);
    EXPECT_EQ(list.IndexOfValue("2"), 1);
    EXPECT_EQ(list.Rebuilds, 2);
    EXPECT_EQ(list.IndexOfValue("X"), -1);
    EXPECT_EQ(list.IndexOf("A=1"), -1); // case sensitive from construction
}

// Random edits on a hashed list and a plain one must give the same answers.
TEST(HashedStringList, AgreesWithThePlainListUnderRandomEdits) {
    // The fixed seed makes a run repeatable, so the step and operation in a failure's trace can be
    // reached again.
    std::mt19937 rng(20240601);
    // Few words, several of them differing only in case, make duplicates and matches frequent.
    const std::vector<std::string> words = {"a",  "A",   "б",           "Б", "ёж",
                                            "ЁЖ", "код", "Код бюджета", "x"};
    // Gives 0 to n-1; n must be above zero, as the remainder by zero is undefined.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto word = [&] { return words[static_cast<size_t>(pick(static_cast<int>(words.size())))]; };
    auto entry = [&] {
        switch (pick(3)) {
        case 0:
            return word();
        case 1:
            return word() + "=" + word();
        default:
            return word() + ":" + word();
        }
    };

    THashedStringList hashed;
    TStringList plain;
    for (int step = 0; step < 3000; ++step) {
        const int n = plain.Count();
        const int op = pick(10);
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
        // An empty list always takes this branch, because the index picks below need at least one
        // entry. Three numbers out of ten add, so the list tends to grow.
        if (op <= 2 || n == 0) {
            const std::string s = entry();
            hashed.Add(s);
            plain.Add(s);
        } else if (op == 3) {
            // One more than the last index, so that inserting at the very end is tried too.
            const int i = pick(n + 1);
            const std::string s = entry();
            hashed.Insert(i, s);
            plain.Insert(i, s);
        } else if (op == 4) {
            const int i = pick(n);
            hashed.Delete(i);
            plain.Delete(i);
        } else if (op == 5) {
            const int i = pick(n);
            const std::string s = entry();
            hashed.SetStrings(i, s);
            plain.SetStrings(i, s);
        } else if (op == 6) {
            const int i = pick(n), j = pick(n);
            hashed.Move(i, j);
            plain.Move(i, j);
        } else if (op == 7) {
            const bool on = pick(2) == 1;
            hashed.SetCaseSensitive(on);
            plain.SetCaseSensitive(on);
        } else if (op == 8) {
            const char sep = pick(2) ? '=' : ':';
            hashed.SetNameValueSeparator(sep);
            plain.SetNameValueSeparator(sep);
        } else {
            // About one time in three the value is empty, which makes SetValues remove the entry
            // instead of setting it.
            const std::string name = word(), value = pick(3) ? word() : "";
            hashed.SetValues(name, value);
            plain.SetValues(name, value);
        }
        if (step % 200 == 199) {
            hashed.Sort();
            plain.Sort();
        }
        ASSERT_EQ(hashed.Count(), plain.Count());
        for (int k = 0; k < 3; ++k) {
            // Whole entries mostly exercise IndexOf, bare words mostly IndexOfName.
            const std::string probe = pick(2) ? entry() : word();
            ASSERT_EQ(hashed.IndexOf(probe), plain.IndexOf(probe)) << probe;
            ASSERT_EQ(hashed.IndexOfName(probe), plain.IndexOfName(probe)) << probe;
        }
        // Starting over keeps the lists short and also tries Clear many times right after lookups
        // have built the hashes.
        if (plain.Count() > 60) {
            hashed.Clear();
            plain.Clear();
        }
    }
}

TEST(HashedStringList, OwnsObjectsLikeTheBase) {
    class TCounted : public TObject {
    public:
        // Holds a reference to the test's counter, which therefore has to outlive the list that
        // owns these objects.
        explicit TCounted(int& alive) : FAlive(alive) { ++FAlive; }
        ~TCounted() override { --FAlive; }

    private:
        int& FAlive;
    };
    int alive = 0;
    {
        // With true the list owns its objects: Delete frees one at once, and the end of this scope
        // frees the other.
        THashedStringList list(true);
        list.AddObject("a", new TCounted(alive));
        list.AddObject("b", new TCounted(alive));
        EXPECT_EQ(list.IndexOf("B"), 1);
        list.Delete(0);
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(list.IndexOf("B"), 0);
    }
    EXPECT_EQ(alive, 0);
}

} // namespace
