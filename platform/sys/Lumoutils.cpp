/*
 * Counts nested waits so that just the outermost pair switches the cursor. The count also runs
 * without a user interface, so the pairs stay balanced.
 */
#include "platform/sys/Lumoutils.h"

#include "platform/vcl/UserInterface.h"

namespace Lumoutils {

namespace {

int& Level() {
    static int Value = 0;
    return Value;
}

void Show(bool Wait) {
    if (UserInterfaceInstalled())
        UserInterface().SetWaitCursor(Wait);
}

} // namespace

void WaitOn() {
    if (Level()++ == 0)
        Show(true);
}

void WaitOff() {
    if (Level() == 0)
        return;
    if (--Level() == 0)
        Show(false);
}

int WaitLevel() {
    return Level();
}

} // namespace Lumoutils
