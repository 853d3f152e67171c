#pragma once
// TComServer: the in-process server, what the library's entry points speak for.

#include "platform/com/ComObjectFactory.h"
#include "platform/com/DllEntryPoints.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The type library the served classes belong to.
struct TTypeLibraryInfo {
    std::string Name;
    TGUID LibID;
    uint16_t MajorVersion = 1;
    uint16_t MinorVersion = 0;

    std::string VersionText() const; // "1.0"
};

// Owns the class factories, in the order they were added, and frees them in
// reverse order when it is destroyed (the library's unload). Counts the live
// objects and the host's locks: the library may be unloaded only when both are
// zero. Factories are added while the library loads and never removed.
class TComServer {
public:
    TComServer();
    TComServer(const TComServer&) = delete;
    TComServer& operator=(const TComServer&) = delete;
    ~TComServer();

    // Takes the factory; throws EInvalidOperation for none, when another one serves
    // its class or it was made for another server.
    TComObjectFactory& AddFactory(std::unique_ptr<TComObjectFactory> Factory);
    TComObjectFactory* FindFactory(const TGUID& ClassID) const;
    const std::vector<std::unique_ptr<TComObjectFactory>>& Factories() const { return FFactories; }

    // The factory of ClassID as interface Iid; CLASS_E_CLASSNOTAVAILABLE when no
    // factory serves the class.
    HRESULT GetClassObject(const TGUID& ClassID, const TGUID& Iid, void** Obj) const;

    int32_t ObjectCount() const noexcept { return FObjectCount.load(); }
    int32_t LockCount() const noexcept { return FLockCount.load(); }
    void CountObject(bool Created) noexcept;
    // False, and nothing changes, for an unlock without a lock.
    bool CountLock(bool Lock) noexcept;
    bool CanUnloadNow() const noexcept { return ObjectCount() == 0 && LockCount() == 0; }

    // The first part of every ProgID ("Zelcor").
    const std::string& ServerName() const noexcept { return FServerName; }
    void SetServerName(std::string Name) { FServerName = std::move(Name); }
    const std::optional<TTypeLibraryInfo>& TypeLibrary() const noexcept { return FTypeLibrary; }
    void SetTypeLibrary(TTypeLibraryInfo Library) { FTypeLibrary = std::move(Library); }

    // The absolute path of the file this server's code was loaded from: the
    // shared library, or the program when the server is linked in.
    std::string ServerFileName() const;

    // The file registering writes: the one set here, else the value of
    // ZELCOR_REGISTRY at the time of the call; empty when neither names one.
    std::string RegistryFileName() const;
    void SetRegistryFileName(std::string FileName) { FRegistryFileName = std::move(FileName); }

    // The keys of the type library and of every factory, in that order.
    std::vector<TRegistryKey> RegistryKeys() const;
    // Registering writes RegistryKeys() into the registry file, unregistering
    // removes exactly those keys; the rest of the file stays as it was. The
    // file is read, changed and written under its write lock, so that
    // processes registering at once keep each other's keys. Throws
    // EOleSysError with SELFREG_E_CLASS when no file is named, and the registry
    // file's ERegistryException when it cannot be read, parsed or written (the
    // file is then left untouched).
    void UpdateRegistry(bool Register) const;

private:
    std::vector<std::unique_ptr<TComObjectFactory>> FFactories;
    std::unordered_map<TGUID, TComObjectFactory*> FByClassID;
    std::atomic<int32_t> FObjectCount{0};
    std::atomic<int32_t> FLockCount{0};
    std::string FServerName;
    std::optional<TTypeLibraryInfo> FTypeLibrary;
    std::string FRegistryFileName;
};

// The process's server, the one the library's entry points use and objects count on
// unless given another.
TComServer& ComServer();
