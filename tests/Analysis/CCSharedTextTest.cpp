/*
 * Checks a handle to shared text: handles made from equal texts refer to one stored string, and a
 * text goes away once no handle holds it. The tests see the sharing through the address of Text()
 * and the dropping through the LiveTexts count.
 */
#include "Analysis/CCSharedText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(CCSharedText, OneEntryPerText) {
    const TCCSharedText A("Колонка");
    // Joined at run time, so a shared address cannot come from the compiler merging equal
    // literals.
    const TCCSharedText B(std::string("Коло") + "нка");
    const TCCSharedText C("Колонка 1");
    EXPECT_EQ(A, B);
    EXPECT_EQ(&A.Text(), &B.Text());
    EXPECT_FALSE(A == C);
    EXPECT_EQ(A.Hash(), B.Hash());
    EXPECT_EQ(A, std::string_view("Колонка"));
    EXPECT_EQ(C.Text(), "Колонка 1");
}

TEST(CCSharedText, EmptyTextIsTheNullHandle) {
    const TCCSharedText None;
    const TCCSharedText Made("");
    EXPECT_TRUE(None.Empty());
    EXPECT_TRUE(Made.Empty());
    EXPECT_EQ(None, Made);
    EXPECT_EQ(None.Text(), "");
    EXPECT_EQ(None.Hash(), 0u);
    EXPECT_FALSE(TCCSharedText(" ").Empty());
}

TEST(CCSharedText, CopiesAndMovesOutliveTheirSource) {
    TCCSharedText Copy;
    TCCSharedText Moved;
    {
        TCCSharedText Source("только здесь 7f3a");
        Copy = Source;
        TCCSharedText Other(Source);
        Moved = std::move(Other);
        // A moved-from handle is promised to be empty, which std::string does not promise.
        EXPECT_TRUE(Other.Empty());
    }
    EXPECT_EQ(Copy.Text(), "только здесь 7f3a");
    EXPECT_EQ(Moved, Copy);
    const TCCSharedText& Self = Copy;
    Copy = Self;
    EXPECT_EQ(Copy.Text(), "только здесь 7f3a");
    Copy = TCCSharedText("другое");
    EXPECT_EQ(Copy.Text(), "другое");
    EXPECT_EQ(Moved.Text(), "только здесь 7f3a");
}

TEST(CCSharedText, TextsNoHandleHoldsAreDropped) {
    // Other tests in the process may have left texts alive, so the limits are relative to this
    // count.
    const std::size_t Before = CCSharedText::LiveTexts();
    {
        std::vector<TCCSharedText> Held;
        for (int I = 0; I < 10000; ++I)
            Held.emplace_back("text dropped later " + std::to_string(I));
        // Repeats the first text, so 10001 handles hold 10000 different texts.
        Held.emplace_back("text dropped later 0");
        EXPECT_GE(CCSharedText::LiveTexts(), 10000u);
        EXPECT_LE(CCSharedText::LiveTexts(), Before + 10000 + 64);
    }
    // But for the few the thread keeps at hand.
    EXPECT_LE(CCSharedText::LiveTexts(), Before + 64);
    // A dropped text comes back as a new entry with the same text.
    EXPECT_EQ(TCCSharedText("text dropped later 5").Text(), "text dropped later 5");
}

} // namespace
