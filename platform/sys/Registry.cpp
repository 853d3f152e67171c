/*
 * Maps registry calls onto sections of the settings store. OpenKey sets the current path, and
 * value calls then treat that section as a list of "Name=Value" lines; writing or deleting a value
 * reads the whole section, changes one line and writes it back. With no key open, value lookups
 * find nothing, while writes raise ERegistryError.
 */
#include "platform/sys/Registry.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A key path without a leading or trailing "\".
std::string Normalized(std::string Path) {
    while (!Path.empty() && Path.front() == '\\')
        Path.erase(0, 1);
    while (!Path.empty() && Path.back() == '\\')
        Path.pop_back();
    return Path;
}

} // namespace

// With "Software\A" current, "B" gives "Software\A\B", "\B" gives "B", and an empty key gives the
// current path itself, since the trailing separator is trimmed.
std::string TRegistry::FullPath(const std::string& Key) const {
    if (!Key.empty() && Key.front() == '\\')
        return Normalized(Key);
    if (FCurrentPath.empty())
        return Normalized(Key);
    return Normalized(FCurrentPath + "\\" + Normalized(Key));
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
    const std::string Path = FullPath(Key);
    if (!FStore.SectionExists(Path)) {
        if (!CanCreate)
            return false;
        // Writing an empty section creates a key that has no values yet; a failed open returns
        // above and leaves the current path as it was.
        FStore.WriteSection(Path, TStringList());
    }
    FCurrentPath = Path;
    return true;
}

bool TRegistry::KeyExists(const std::string& Key) const {
    return FStore.SectionExists(FullPath(Key));
}

bool TRegistry::DeleteKey(const std::string& Key) {
    const std::string Path = FullPath(Key);
    if (!FStore.SectionExists(Path))
        return false;
    FStore.EraseSection(Path);
    return true;
}

void TRegistry::CheckOpen() const {
    if (FCurrentPath.empty())
        throw ERegistryError("Раздел реестра не открыт");
}

bool TRegistry::ValueExists(const std::string& Name) const {
    if (FCurrentPath.empty())
        return false;
    TStringList Values;
    return FStore.ReadSection(FCurrentPath, Values) && Values.IndexOfName(Name) >= 0;
}

std::string TRegistry::ReadString(const std::string& Name) const {
    return FCurrentPath.empty() ? std::string() : FStore.ReadString(FCurrentPath, Name);
}

int32_t TRegistry::ReadInteger(const std::string& Name) const {
    int32_t Value = 0;
    // Testing ValueExists first makes a missing value, or no open key, raise the same error as
    // text that is no number.
    if (!ValueExists(Name) || !TryStrToInt(ReadString(Name), Value))
        throw ERegistryError("Invalid data type for '" + Name + "'");
    return Value;
}

bool TRegistry::ReadBool(const std::string& Name) const {
    return ReadInteger(Name) != 0;
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
    CheckOpen();
    // An empty text is a value of its own: the store keeps "Name=".
    TStringList Values;
    FStore.ReadSection(FCurrentPath, Values);
    const int At = Values.IndexOfName(Name);
    // Replacing in place keeps the line's position and avoids a second entry of the same name.
    if (At >= 0)
        Values.SetStrings(At, Name + "=" + Value);
    else
        Values.Add(Name + "=" + Value);
    FStore.WriteSection(FCurrentPath, Values);
}

void TRegistry::WriteInteger(const std::string& Name, int32_t Value) {
    WriteString(Name, IntToStr(Value));
}

void TRegistry::WriteBool(const std::string& Name, bool Value) {
    WriteInteger(Name, Value ? 1 : 0);
}

bool TRegistry::DeleteValue(const std::string& Name) {
    // This check also ensures that a key is open and that IndexOfName below finds a line to
    // delete.
    if (!ValueExists(Name))
        return false;
    TStringList Values;
    FStore.ReadSection(FCurrentPath, Values);
    Values.Delete(Values.IndexOfName(Name));
    FStore.WriteSection(FCurrentPath, Values);
    return true;
}
