/*
 * Keeps one process-wide table of 256 key states, written by the KeyState functions and read by
 * the two queries; a code outside the table gets no slot, so writes to it are dropped and queries
 * answer 0.
 */
#include "platform/vcl/KeyState.h"

#include <array>
#include <cstddef>

namespace {

struct TKey {
    bool Down = false;
    bool Pressed = false;
};

std::array<TKey, 256>& Keys() {
    static std::array<TKey, 256> State;
    return State;
}

TKey* Key(int VKey) {
    return VKey >= 0 && VKey < 256 ? &Keys()[static_cast<std::size_t>(VKey)] : nullptr;
}

} // namespace

int16_t GetAsyncKeyState(int VKey) {
    TKey* K = Key(VKey);
    if (K == nullptr)
        return 0;
    // A key pressed and still held gives 0x8001, negative as int16_t (-32767); the next query
    // gives 0x8000.
    const int16_t Result =
        static_cast<int16_t>((K->Down ? 0x8000 : 0) | (K->Pressed ? 0x0001 : 0));
    K->Pressed = false;
    return Result;
}

int16_t GetKeyState(int VKey) {
    const TKey* K = Key(VKey);
    return static_cast<int16_t>(K != nullptr && K->Down ? 0x8000 : 0);
}

namespace KeyState {

void Press(int VKey) {
    if (TKey* K = Key(VKey))
        *K = {true, true};
}

void Release(int VKey) {
    if (TKey* K = Key(VKey))
        K->Down = false;
}

void Click(int VKey) {
    if (TKey* K = Key(VKey))
        *K = {false, true};
}

void Reset() {
    Keys().fill(TKey{});
}

} // namespace KeyState
