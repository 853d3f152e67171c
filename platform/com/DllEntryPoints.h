#pragma once
// The four functions an in-process server library exports, as a host finds them
// with dlsym. All have C linkage and return HRESULT.
//
// DllRegisterServer and DllUnregisterServer take no arguments: they write to and
// remove from the registry file named by the environment variable ZELCOR_REGISTRY
// (see RegistryFile.h for its format), and fail with SELFREG_E_CLASS when it is
// unset or the file cannot be read or written. A malformed file is left as it is.

#include "platform/com/ComTypes.h"

extern "C" {
// The class factory of ClassID as interface Iid; CLASS_E_CLASSNOTAVAILABLE for a
// class the library does not serve.
using TDllGetClassObject = HRESULT (*)(const TGUID* ClassID, const TGUID* Iid, void** Obj);
// S_OK when no object of the library is alive and the host holds no lock, else S_FALSE.
using TDllCanUnloadNow = HRESULT (*)();
using TDllRegisterServer = HRESULT (*)();
using TDllUnregisterServer = HRESULT (*)();
}

// The environment variable through which the host names the registry file.
inline constexpr const char* RegistryFileVariable = "ZELCOR_REGISTRY";

inline constexpr const char* DllGetClassObjectName = "DllGetClassObject";
inline constexpr const char* DllCanUnloadNowName = "DllCanUnloadNow";
inline constexpr const char* DllRegisterServerName = "DllRegisterServer";
inline constexpr const char* DllUnregisterServerName = "DllUnregisterServer";
