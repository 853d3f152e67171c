/*
 * Gives the registry one creator for each class name; no object is made at registration, but
 * later, when a creator is called.
 */
#include "References/ZCMeasureDocClasses.h"

#include "References/ARMDirector_Object.h"
#include "References/ZCMeasureDoc_Object.h"
#include "platform/com/ComObject.h"

namespace {

template <class T> void Register(ZelcorClasses::TClassRegistry& Registry, std::string_view Name) {
    // The lambda captures nothing, as T is fixed at compile time. Each call makes a new object,
    // which the returned ComPtr holds.
    Registry.RegisterClassFactory(Name, [] { return ComPtr<IUnknown>(MakeComObject<T>()); });
}

} // namespace

void RegisterMeasureDocClasses(ZelcorClasses::TClassRegistry& Registry) {
    Register<TZCMeasureDocSheludeDocument>(Registry, "TZCMeasureDocSheludeDocument");
    Register<TZCMeasureDocDateDocument>(Registry, "TZCMeasureDocDateDocument");
    Register<TARMDirectorModule>(Registry, "TARMDirectorModule");
}
