// The library's entry points: what the host finds with dlsym after loading
// libzelcor.so. The factories are made once, while the library loads; each folder
// registers its own classes and the factories come out in the class table's order.
//
// DllRegisterServer / DllUnregisterServer write to the registry file named by the
// environment variable ZELCOR_REGISTRY; see platform/com/RegistryFile.h.

#include "Planning/ZelcorClasses.h"
#include "platform/com/ComServer.h"
#include "platform/com/DllEntryPoints.h"

#include <type_traits>

#define ZELCOR_EXPORT extern "C" __attribute__((visibility("default")))

ZELCOR_EXPORT HRESULT DllGetClassObject(const TGUID* ClassID, const TGUID* Iid, void** Obj);
ZELCOR_EXPORT HRESULT DllCanUnloadNow();
ZELCOR_EXPORT HRESULT DllRegisterServer();
ZELCOR_EXPORT HRESULT DllUnregisterServer();

static_assert(std::is_same_v<decltype(&DllGetClassObject), TDllGetClassObject>);
static_assert(std::is_same_v<decltype(&DllCanUnloadNow), TDllCanUnloadNow>);
static_assert(std::is_same_v<decltype(&DllRegisterServer), TDllRegisterServer>);
static_assert(std::is_same_v<decltype(&DllUnregisterServer), TDllUnregisterServer>);

namespace {

// Each folder's registration, lowest layer first; a folder that is added adds its
// call here.
void RegisterClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZelcorClasses::RegisterPlanningClasses(Registry);
}

HRESULT LoadLibraryClasses() {
    try {
        ZelcorClasses::TClassRegistry& Registry = ZelcorClasses::ClassRegistry();
        RegisterClasses(Registry);
        Registry.CreateFactories(ComServer());
        return S_OK;
    } catch (...) {
        // A registration mistake must not take the host down while it loads us;
        // every entry point reports it instead.
        return E_UNEXPECTED;
    }
}

// Made while the library loads, before the host can call in.
const HRESULT LoadResult = LoadLibraryClasses();

HRESULT UpdateRegistry(bool Register) {
    if (Failed(LoadResult))
        return SELFREG_E_CLASS;
    try {
        ComServer().UpdateRegistry(Register);
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

} // namespace

HRESULT DllGetClassObject(const TGUID* ClassID, const TGUID* Iid, void** Obj) {
    if (Obj == nullptr)
        return E_POINTER;
    *Obj = nullptr;
    if (ClassID == nullptr || Iid == nullptr)
        return E_POINTER;
    if (Failed(LoadResult))
        return LoadResult;
    return ComServer().GetClassObject(*ClassID, *Iid, Obj);
}

HRESULT DllCanUnloadNow() {
    return ComServer().CanUnloadNow() ? S_OK : S_FALSE;
}

HRESULT DllRegisterServer() {
    return UpdateRegistry(true);
}

HRESULT DllUnregisterServer() {
    return UpdateRegistry(false);
}
