/*
 * Makes per-user settings the default home of grid layouts.
 */
#include "platform/sys/Gridlayout.h"

#include <memory>

void InstallUserSettingsGridLayout() {
    SetGridLayoutStore(std::make_shared<TUserSettingsLayoutStore>(UserSettings()));
}
