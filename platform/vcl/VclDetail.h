#pragma once
// What the control layer's units share: the list-index error and the removal
// of a pointer from a list. Internal to platform/vcl.

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <string>
#include <vector>

namespace VclDetail {

// EListError "List index out of bounds (N)".
[[noreturn]] inline void ListIndexError(int Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// Takes every occurrence of Value off List.
template <class T> void EraseValue(std::vector<T*>& List, const void* Value) {
    List.erase(std::remove(List.begin(), List.end(), Value), List.end());
}

} // namespace VclDetail
