/*
 * Compares characters, UTF-8 strings and tree nodes by their place in a fixed alphabet. A table
 * built at compile time holds the ranks, so each comparison is a lookup instead of a search.
 * Strings are read as UTF-16 units in step and settled at the first difference; nodes are compared
 * through their texts.
 */
#include "Planning/CustomSortUtils.h"

#include "platform/rtl/StrUtils.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// Every character of the alphabet lies below this code unit.
constexpr std::size_t RankedLimit = 0x460;

constexpr std::array<uint8_t, RankedLimit> MakeRanks() {
    std::array<uint8_t, RankedLimit> Ranks{};
    // Ranks start at 1 because 0 marks a character outside the alphabet: '0' gets 1, '9' gets 10.
    // The last rank, 128, still fits a byte.
    for (std::size_t I = 0; I < CustomSortUtils::SortAlphabet.size(); ++I)
        Ranks[CustomSortUtils::SortAlphabet[I]] = static_cast<uint8_t>(I + 1);
    return Ranks;
}

constexpr std::array<uint8_t, RankedLimit> Ranks = MakeRanks();

constexpr int RankOf(char16_t C) {
    return C < RankedLimit ? Ranks[C] : 0;
}

// The UTF-16 code units of a UTF-8 text, one at a time.
class TUtf16Reader {
public:
    explicit TUtf16Reader(std::string_view S) : FText(S) {}

    bool Next(char16_t& Unit) {
        if (FLowSurrogate != 0) {
            // The second half of a pair is handed out before more text is decoded.
            Unit = FLowSurrogate;
            FLowSurrogate = 0;
            return true;
        }
        if (FPos >= FText.size())
            return false;
        char32_t C = Utf8Next(FText, FPos);
        if (C > 0xFFFF) {
            // For example, U+1F600 leaves 0xF600, which gives 0xD83D now and 0xDE00 on the next
            // call.
            C -= 0x10000;
            Unit = static_cast<char16_t>(0xD800 + (C >> 10));
            FLowSurrogate = static_cast<char16_t>(0xDC00 + (C & 0x3FF));
            return true;
        }
        Unit = static_cast<char16_t>(C);
        return true;
    }

private:
    std::string_view FText;
    std::size_t FPos = 0;
    char16_t FLowSurrogate = 0;
};

} // namespace

namespace CustomSortUtils {

int CompareCharsByAlphabet(char16_t A, char16_t B) {
    const int RankA = RankOf(A);
    const int RankB = RankOf(B);
    if (RankA != 0 && RankB != 0)
        return RankA < RankB ? -1 : (RankA > RankB ? 1 : 0);
    if (RankA != 0)
        return -1;
    if (RankB != 0)
        return 1;
    return A < B ? -1 : (A > B ? 1 : 0);
}

int CompareStringsByAlphabet(std::string_view S1, std::string_view S2) {
    if (S1 == S2)
        return 0;
    TUtf16Reader R1(S1);
    TUtf16Reader R2(S2);
    for (;;) {
        char16_t A = 0;
        char16_t B = 0;
        const bool HasA = R1.Next(A);
        const bool HasB = R2.Next(B);
        // A text that is the beginning of the other comes first.
        if (!HasA || !HasB)
            return HasA == HasB ? 0 : (HasA ? 1 : -1);
        if (const int Result = CompareCharsByAlphabet(A, B); Result != 0)
            return Result;
    }
}

int CompareTreeNodesByAlphabet(TTreeNode* Node1, TTreeNode* Node2, intptr_t) {
    // A null node counts as empty text, so it sorts before a node with text.
    return CompareStringsByAlphabet(Node1 != nullptr ? Node1->Text() : std::string_view(),
                                    Node2 != nullptr ? Node2->Text() : std::string_view());
}

} // namespace CustomSortUtils
