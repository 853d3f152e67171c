/*
 * Fills the class registry with factories for the financing modules and documents, so that a host
 * can create each of them by its name alone.
 */
#include "Transfers/ZCSubFinDocClasses.h"

#include "Transfers/ZCSubFinDocDocument_Object.h"
#include "Transfers/ZCSubFinDocLine_Object.h"
#include "Transfers/ZCSubFinDoc_Object.h"
#include "platform/com/ComObject.h"

#include <string_view>

namespace ZCSubFinDocClasses {

namespace {

// The lambda captures nothing, and each call makes a fresh T. Name is the lookup key and must stay
// paired with its class.
template <class T> void Register(ZelcorClasses::TClassRegistry& Registry, std::string_view Name) {
    Registry.RegisterClassFactory(Name, [] { return ComPtr<IUnknown>(MakeComObject<T>()); });
}

} // namespace

void RegisterSubFinDocClasses(ZelcorClasses::TClassRegistry& Registry) {
    Register<TZCSubventionFKModule>(Registry, "TZCSubventionFKModule");
    Register<TZCSubsidyFSSRModule>(Registry, "TZCSubsidyFSSRModule");
    Register<TZCSubsidyFSSRDocument>(Registry, "TZCSubsidyFSSRDocument");
    Register<TZCSubFinDocLineDocument>(Registry, "TZCSubFinDocLineDocument");
    Register<TZCSubventionFKDocument>(Registry, "TZCSubventionFKDocument");
}

} // namespace ZCSubFinDocClasses
