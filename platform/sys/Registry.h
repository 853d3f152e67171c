#pragma once
// TRegistry: the user's registry, as the forms reach it for settings their
// form parameters do not cover, over the per-user settings store: a key is
// a section of the store (its full path, "Software\Zelcor\Forms\frmX\Columns"),
// a value one of its entries.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"
#include "platform/sys/UserSettings.h"

#include <cstdint>
#include <string>

class ERegistryError : public Exception {
    using Exception::Exception;
};

// Owned by its creator; holds the store by plain reference (the process's
// by default, which outlives it). Key paths use "\"; a key opened without a
// leading "\" is taken below the current key, with one from the root. Names
// ignore case.
class TRegistry : public TObject {
public:
    explicit TRegistry(TUserSettings& Store = UserSettings()) : FStore(Store) {}
    std::string ClassName() const override { return "TRegistry"; }

    // Makes Key the current key; false when it does not exist and CanCreate is off.
    bool OpenKey(const std::string& Key, bool CanCreate);
    // The current key becomes the root again.
    void CloseKey() { FCurrentPath.clear(); }
    const std::string& CurrentPath() const { return FCurrentPath; }
    bool KeyExists(const std::string& Key) const;
    bool DeleteKey(const std::string& Key);

    bool ValueExists(const std::string& Name) const;
    // Empty text for a value that does not exist.
    std::string ReadString(const std::string& Name) const;
    // ERegistryError "Invalid data type for '<name>'" when the value does not
    // exist or is no whole number ("0"/"1" for a Boolean).
    int32_t ReadInteger(const std::string& Name) const;
    bool ReadBool(const std::string& Name) const;
    void WriteString(const std::string& Name, const std::string& Value);
    void WriteInteger(const std::string& Name, int32_t Value);
    void WriteBool(const std::string& Name, bool Value);
    bool DeleteValue(const std::string& Name);

private:
    std::string FullPath(const std::string& Key) const;
    void CheckOpen() const;

    TUserSettings& FStore;
    std::string FCurrentPath;
};
