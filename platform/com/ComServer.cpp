/*
 * Keeps an in-process server's class factories and the two counts that decide whether its library
 * may be unloaded, and writes the classes into a text registry file. A factory comes in through
 * AddFactory and is then held twice, owned in FFactories for its order and by plain pointer in
 * FByClassID for lookup, so both must change together. GetClassObject answers a host from that
 * map. UpdateRegistry works over the keys RegistryKeys gathers from the type library and the
 * factories, inside one write lock.
 */
#include "platform/com/ComServer.h"

#include <climits>
#include <cstdlib>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// Any object of this file's code; dladdr finds the file that holds it.
const char CodeAnchor = 0;

// Falls back to Path as given when realpath cannot resolve it.
std::string RealPath(const std::string& Path) {
    char Resolved[PATH_MAX];
    return ::realpath(Path.c_str(), Resolved) != nullptr ? std::string(Resolved) : Path;
}

// "/opt/lib/a.so" gives "/opt/lib", "/a.so" gives "/" and a name without a slash gives an empty
// text.
std::string Directory(const std::string& Path) {
    const std::size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? std::string() : Path.substr(0, Slash == 0 ? 1 : Slash);
}

} // namespace

std::string TTypeLibraryInfo::VersionText() const {
    return std::to_string(MajorVersion) + "." + std::to_string(MinorVersion);
}

TComServer::TComServer() = default;

TComServer::~TComServer() {
    // Reverse order of adding, as the runtime finalises its units.
    while (!FFactories.empty())
        FFactories.pop_back();
}

TComObjectFactory& TComServer::AddFactory(std::unique_ptr<TComObjectFactory> Factory) {
    if (!Factory)
        throw EInvalidOperation("no class factory to add");
    if (&Factory->Server() != this)
        throw EInvalidOperation("the factory of " + Factory->ClassName() +
                                " belongs to another server");
    // emplace leaves an entry that is already there alone, so a duplicate class throws before
    // either container changes, and It names the factory that holds the class.
    const auto [It, Added] = FByClassID.emplace(Factory->ClassID(), Factory.get());
    if (!Added)
        throw EInvalidOperation("class " + GUIDToString(Factory->ClassID()) + " of " +
                                Factory->ClassName() + " is already served by " +
                                It->second->ClassName());
    FFactories.push_back(std::move(Factory));
    return *FFactories.back();
}

TComObjectFactory* TComServer::FindFactory(const TGUID& ClassID) const {
    const auto It = FByClassID.find(ClassID);
    return It == FByClassID.end() ? nullptr : It->second;
}

HRESULT TComServer::GetClassObject(const TGUID& ClassID, const TGUID& Iid, void** Obj) const {
    if (Obj == nullptr)
        return E_POINTER;
    *Obj = nullptr;
    TComObjectFactory* Factory = FindFactory(ClassID);
    if (Factory == nullptr)
        return CLASS_E_CLASSNOTAVAILABLE;
    return Factory->QueryInterface(Iid, Obj);
}

void TComServer::CountObject(bool Created) noexcept {
    if (Created)
        ++FObjectCount;
    else
        --FObjectCount;
}

bool TComServer::CountLock(bool Lock) noexcept {
    if (Lock) {
        ++FLockCount;
        return true;
    }
    // A failed exchange loads the current count into Count and the loop tests it again: of two
    // unlocks racing for a count of 1, one takes it to 0 and the other sees 0 and returns false.
    int32_t Count = FLockCount.load();
    while (Count > 0)
        if (FLockCount.compare_exchange_weak(Count, Count - 1))
            return true;
    return false;
}

std::string TComServer::ServerFileName() const {
    Dl_info Info{};
    if (::dladdr(&CodeAnchor, &Info) != 0 && Info.dli_fname != nullptr && *Info.dli_fname != '\0')
        return RealPath(Info.dli_fname);
    return RealPath("/proc/self/exe");
}

std::string TComServer::RegistryFileName() const {
    if (!FRegistryFileName.empty())
        return FRegistryFileName;
    const char* Value = std::getenv(RegistryFileVariable);
    return Value != nullptr ? std::string(Value) : std::string();
}

std::vector<TRegistryKey> TComServer::RegistryKeys() const {
    std::vector<TRegistryKey> Keys;
    // Unregistering builds this list again, so the library's identifier and version must still be
    // those it was registered with, or the old keys are not found.
    if (FTypeLibrary) {
        const std::string FileName = ServerFileName();
        const std::string VersionKey = "HKEY_CLASSES_ROOT\\TypeLib\\" +
                                       GUIDToString(FTypeLibrary->LibID) + "\\" +
                                       FTypeLibrary->VersionText();
        Keys.push_back({VersionKey, {{"", FTypeLibrary->Name}}});
        Keys.push_back({VersionKey + "\\0\\linux", {{"", FileName}}});
        Keys.push_back({VersionKey + "\\FLAGS", {{"", "0"}}});
        Keys.push_back({VersionKey + "\\HELPDIR", {{"", Directory(FileName)}}});
    }
    for (const auto& Factory : FFactories) {
        std::vector<TRegistryKey> Own = Factory->RegistryKeys();
        Keys.insert(Keys.end(), std::make_move_iterator(Own.begin()),
                    std::make_move_iterator(Own.end()));
    }
    return Keys;
}

void TComServer::UpdateRegistry(bool Register) const {
    const std::string FileName = RegistryFileName();
    if (FileName.empty())
        throw EOleSysError(std::string(RegistryFileVariable) + " names no registry file",
                           SELFREG_E_CLASS);
    // From reading to writing the file is this process's: registrations
    // running at once would otherwise each save what they read and lose the rest.
    const TRegistryFile::TWriteLock Lock(FileName);
    const bool Existed = ::access(FileName.c_str(), F_OK) == 0;
    // Unregistering from a file that does not exist has nothing to remove and must not create one.
    if (!Register && !Existed)
        return;
    TRegistryFile Registry = TRegistryFile::LoadFromFile(FileName);
    const std::string Before = Registry.Text();
    for (const TRegistryKey& Key : RegistryKeys()) {
        if (Register)
            Registry.WriteKey(Key);
        else
            Registry.DeleteKey(Key.Name);
    }
    // An unchanged text is not written again; a file that did not exist is written even when no
    // key was added.
    if (Existed && Registry.Text() == Before)
        return;
    Registry.SaveToFile(FileName);
}

TComServer& ComServer() {
    static TComServer Server;
    return Server;
}
