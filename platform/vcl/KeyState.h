#pragma once
// The keyboard's and the mouse buttons' state as the system asks Windows for
// it. There is no keyboard here: the host (or a test) says which keys are
// down and which were pressed.

#include "platform/vcl/Controls.h"

#include <cstdint>

// Keys are the virtual key codes of Controls.h (VK_RBUTTON, VK_SHIFT, ...).

// Bit 0x8000 while the key is down, bit 0x0001 when it was pressed since the
// last query (the query clears that bit), as Windows answers.
int16_t GetAsyncKeyState(int VKey);
// Bit 0x8000 while the key is down; clears nothing.
int16_t GetKeyState(int VKey);

// Process-wide; keys outside 0..255 are ignored.
namespace KeyState {
void Press(int VKey);   // down from now on (and pressed)
void Release(int VKey); // up again; the press is still reported once
void Click(int VKey);   // pressed and released: reported once by GetAsyncKeyState
void Reset();           // every key up, no press pending
} // namespace KeyState
