/*
 * Checks one alphabetical order applied to characters, UTF-8 strings and tree nodes. A character
 * in the alphabet ranks by its position there and comes before those outside it, which compare by
 * code. Strings are decided at the first difference, and a string that is the beginning of a
 * longer one comes first. The last test passes the node comparison to a tree as its sort callback
 * and reads the order back from the node texts.
 */
#include "Planning/CustomSortUtils.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using CustomSortUtils::CompareCharsByAlphabet;
using CustomSortUtils::CompareStringsByAlphabet;
using CustomSortUtils::SortAlphabet;
using ::testing::ElementsAre;

TEST(CustomSort, AlphabetRanksFollowItsOrder) {
    // Comparing I + 1 with size() avoids size() - 1, which would wrap to a huge unsigned value for
    // an empty alphabet.
    for (size_t I = 0; I + 1 < SortAlphabet.size(); ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(CompareCharsByAlphabet(SortAlphabet[I], SortAlphabet[I + 1]), -1);
        EXPECT_EQ(CompareCharsByAlphabet(SortAlphabet[I + 1], SortAlphabet[I]), 1);
        EXPECT_EQ(CompareCharsByAlphabet(SortAlphabet[I], SortAlphabet[I]), 0);
    }
    // Every character occurs once.
    for (size_t I = 0; I < SortAlphabet.size(); ++I)
        EXPECT_EQ(SortAlphabet.find(SortAlphabet[I]), I);
}

TEST(CustomSort, CompareCharsByAlphabet) {
    struct Case {
        const char* name;
        char16_t a;
        char16_t b;
        int result;
    };
    // By code Ё comes before А and ё after я, so these rows show that rank decides and not code.
    const Case cases[] = {
        {"digit before Russian letter", u'9', u'А', -1},
        {"capital before small", u'А', u'а', -1},
        {"small before the next capital", u'а', u'Б', -1},
        {"Ё after е", u'Ё', u'е', 1},
        {"ё before Ж", u'ё', u'Ж', -1},
        {"Latin after every Russian letter", u'A', u'я', 1},
        {"Cyrillic А and Latin A differ", u'А', u'A', -1},
        {"ranked before unranked", u'z', u' ', -1},
        {"unranked after ranked", u'-', u'0', 1},
        {"two unranked by code", u'+', u'-', -1},
        {"two unranked by code, reversed", u'-', u'+', 1},
        {"equal unranked", u'#', u'#', 0},
        {"unranked Ukrainian letter by code", u'є', u'ї', -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompareCharsByAlphabet(c.a, c.b), c.result);
    }
}

TEST(CustomSort, CompareStringsByAlphabet) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    // Digits are not read as numbers: "10" precedes "2" because 1 ranks before 2. "Дом 1" follows
    // "Дом1" because the space is unranked and the digit is ranked.
    const Case cases[] = {
        {"abc", "abc", 0},
        {"abc", "abcd", -1},
        {"abcd", "abc", 1},
        {"", "a", -1},
        {"a", "", 1},
        {"", "", 0},
        {"Дом 1", "Дом1", 1},
        {"Дом1", "Дом 1", -1},
        {"10", "2", -1},
        {"а", "Б", -1},
        {"Б", "A", -1},
        {"Ёлка", "Ель", 1},
        {"Ёлка", "Жук", -1},
        {"z", "-", -1},
        {"Zz", "zZ", -1},
        {"a\xF0\x9F\x98\x80", "a\xEF\xBC\x80", -1}, // surrogates sort below U+FF00
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(CompareStringsByAlphabet(c.a, c.b), c.result);
    }
}

TEST(CustomSort, TreeNodesSortByAlphabetOnEveryLevel) {
    auto Form = MakeForm<TForm>();
    auto* Tree = NewControl<TTreeView>(Form.get());
    TTreeNodes& Nodes = *Tree->Items();
    TTreeNode* Top = nullptr;
    for (const char* Text : {"2", "10", "Б", "а", "A"})
        Top = Nodes.AddChild(nullptr, Text);
    // Top now holds the last node added, "A", so only it gets children. They start out of order,
    // so the sort has to reach below the top level.
    for (const char* Text : {"яблоко", "Яблоко", "1"})
        Nodes.AddChild(Top, Text);
    Tree->CustomSort(CustomSortUtils::CompareTreeNodesByAlphabet, 0, true);
    std::vector<std::string> TopTexts;
    for (int I = 0; I < Nodes.TopCount(); ++I)
        TopTexts.push_back(Nodes.TopItem(I)->Text());
    EXPECT_THAT(TopTexts, ElementsAre("10", "2", "а", "Б", "A"));
    // "A" sorts behind the digits and the Russian letters, which puts the parent of the children
    // at index 4.
    TTreeNode* Latin = Nodes.TopItem(4);
    std::vector<std::string> Children;
    for (int I = 0; I < Latin->Count(); ++I)
        Children.push_back(Latin->Item(I)->Text());
    EXPECT_THAT(Children, ElementsAre("1", "Яблоко", "яблоко"));
    // The extra argument does not affect the order: 99 gives the same result as the 0 passed by
    // the sort.
    EXPECT_EQ(CustomSortUtils::CompareTreeNodesByAlphabet(Nodes.TopItem(0), Nodes.TopItem(1), 99),
              -1);
}

} // namespace
