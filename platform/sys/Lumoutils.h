#pragma once
// The host's wait cursor around long operations.

namespace Lumoutils {

// Nested: the first WaitOn turns the wait cursor on, the matching last
// WaitOff turns it off (through the installed user interface; nothing
// without one). An unmatched WaitOff does nothing.
void WaitOn();
void WaitOff();
// The current depth of WaitOn calls.
int WaitLevel();

// WaitOn for a scope, WaitOff at its end, also when an exception passes.
class TWaitCursor {
public:
    TWaitCursor() { WaitOn(); }
    ~TWaitCursor() { WaitOff(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace Lumoutils
