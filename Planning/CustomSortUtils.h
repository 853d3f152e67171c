#pragma once
// CustomSortUtils: an order of texts by a fixed alphabet instead of the
// user's locale: digits, the Russian letters, the Latin letters (each
// capital just before its small letter), then every other character by its
// code. Plain routines over a constant; no state.

#include "platform/vcl/ComCtrls.h"

#include <cstdint>
#include <string_view>

namespace CustomSortUtils {

// A character's rank is its 1-based position here.
inline constexpr std::u16string_view SortAlphabet =
    u"0123456789"
    u"АаБбВвГгДдЕеЁёЖжЗзИиЙйКкЛлМмНнОоПпРрСсТтУуФфХхЦцЧчШшЩщЪъЫыЬьЭэЮюЯя"
    u"AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz";
static_assert(SortAlphabet.size() == 128);

// -1, 0 or 1: ranked characters by rank and before unranked ones, unranked
// ones by code unit.
int CompareCharsByAlphabet(char16_t A, char16_t B);
// -1, 0 or 1: by the first UTF-16 code unit that differs, else the shorter first.
int CompareStringsByAlphabet(std::string_view S1, std::string_view S2);
// The tree view's custom-sort callback over the nodes' texts; Data is ignored.
int CompareTreeNodesByAlphabet(TTreeNode* Node1, TTreeNode* Node2, intptr_t Data);

} // namespace CustomSortUtils
