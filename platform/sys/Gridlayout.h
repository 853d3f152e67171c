#pragma once
// Grid column layouts kept in the per-user settings store.

#include "platform/db/NDBGrid.h"
#include "platform/sys/UserSettings.h"

#include <string>

// A grid layout store over a settings store: one section per grid key.
// Does not own the settings store, which must outlive it.
class TUserSettingsLayoutStore : public IGridLayoutStore {
public:
    explicit TUserSettingsLayoutStore(TUserSettings& Settings) : FSettings(Settings) {}

    bool ReadLayout(const std::string& Key, TStrings& Entries) override {
        return FSettings.ReadSection(Key, Entries);
    }
    void WriteLayout(const std::string& Key, const TStrings& Entries) override {
        FSettings.WriteSection(Key, Entries);
    }

private:
    TUserSettings& FSettings;
};

// Makes the process's settings store (UserSettings()) the store of every
// grid that has none of its own.
void InstallUserSettingsGridLayout();
