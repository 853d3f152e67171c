/*
 * Connects class names with creators in a registry, so that the reference-book objects can be made
 * by name. The public function makes one call per class to a small template, and the template
 * supplies a creator that builds a new COM object each time it is called.
 */
#include "References/ZCRefBookClasses.h"

#include "References/SysUserFiltered_Object.h"
#include "References/ZCDocAutoFill_Object.h"
#include "References/ZCInvestmentProject_Object.h"
#include "References/ZCTargetProgram_Object.h"
#include "platform/com/ComObject.h"

#include <string_view>

namespace {

// Name is passed as text beside the type T and nothing ties the two together, so renaming a class
// means changing both. The lambda captures nothing and therefore stays valid after the
// registration has returned.
template <class T> void Register(ZelcorClasses::TClassRegistry& Registry, std::string_view Name) {
    Registry.RegisterClassFactory(Name, [] { return ComPtr<IUnknown>(MakeComObject<T>()); });
}

} // namespace

void RegisterRefBookClasses(ZelcorClasses::TClassRegistry& Registry) {
    Register<TZCDocAutoFillModule>(Registry, "TZCDocAutoFillModule");
    Register<TZCDocAutoFillReference>(Registry, "TZCDocAutoFillReference");
    Register<TZCDocAutoFillDocument>(Registry, "TZCDocAutoFillDocument");
    Register<TZCTargetProgramDocument>(Registry, "TZCTargetProgramDocument");
    Register<TZCTargetProgramModule>(Registry, "TZCTargetProgramModule");
    Register<TZCTargetProgramReference>(Registry, "TZCTargetProgramReference");
    Register<TZCInvestmentProjectModule>(Registry, "TZCInvestmentProjectModule");
    Register<TZCInvestmentProjectReference>(Registry, "TZCInvestmentProjectReference");
    Register<TZCInvestmentProjectDocument>(Registry, "TZCInvestmentProjectDocument");
    Register<TSysUserFilteredReference>(Registry, "TSysUserFilteredReference");
}
