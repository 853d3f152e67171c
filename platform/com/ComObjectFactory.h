#pragma once
// TComObjectFactory: the class factory of one served class.

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/com/RegistryFile.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class TComServer;

// ciInternal classes are made inside the library only and not registered.
enum TClassInstancing { ciInternal, ciSingleInstance, ciMultiInstance };

// The threading model a class declares in its InprocServer32 key. tmSingle writes
// no ThreadingModel value: that is how COM marks a class that lives in the main
// single-threaded apartment, and it is what the host expects of this library.
enum TThreadingModel { tmSingle, tmApartment, tmFree, tmBoth, tmNeutral };

// Makes one new object of a class, held by its first reference; throws on failure.
using TComObjectCreator = std::function<ComPtr<IUnknown>()>;

// Owned by its server and freed with it when the library unloads; the references
// the host holds do not keep it (the host locks the server instead). Everything
// it describes is fixed at construction.
class TComObjectFactory : public IClassFactory {
public:
    TComObjectFactory(TComServer& Server, TComObjectCreator Creator, const TGUID& ClassID,
                      std::string ClassName, std::string Description = {},
                      TClassInstancing Instancing = ciMultiInstance,
                      TThreadingModel ThreadingModel = tmSingle);
    TComObjectFactory(const TComObjectFactory&) = delete;
    TComObjectFactory& operator=(const TComObjectFactory&) = delete;
    virtual ~TComObjectFactory() = default;

    HRESULT QueryInterface(const TGUID& Iid, void** Obj) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT CreateInstance(IUnknown* Outer, const TGUID& Iid, void** Obj) override;
    HRESULT LockServer(bool Lock) override;

    // A new object for use inside the library; throws what the creator throws, and
    // EOleSysError E_UNEXPECTED when there is no creator or it makes no object.
    ComPtr<IUnknown> CreateComObject() const;

    TComServer& Server() const noexcept { return FServer; }
    const TGUID& ClassID() const noexcept { return FClassID; }
    const std::string& ClassName() const noexcept { return FClassName; }
    const std::string& Description() const noexcept { return FDescription; }
    TClassInstancing Instancing() const noexcept { return FInstancing; }
    TThreadingModel ThreadingModel() const noexcept { return FThreadingModel; }
    // "<server name>.<class name>"; empty when the server has no name.
    std::string ProgID() const;

    // The keys registering writes for this class (none for ciInternal):
    // CLSID\{id} with its InprocServer32, ProgID, TypeLib and Version, and the
    // ProgID key with its Clsid.
    virtual std::vector<TRegistryKey> RegistryKeys() const;

private:
    TComServer& FServer;
    TComObjectCreator FCreator;
    TGUID FClassID;
    std::string FClassName;
    std::string FDescription;
    TClassInstancing FInstancing;
    TThreadingModel FThreadingModel;
    std::atomic<uint32_t> FRefCount{0};
};

// The ThreadingModel text of Model; empty for tmSingle.
std::string ThreadingModelName(TThreadingModel Model);
