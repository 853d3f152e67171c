/*
 * Fills a class registry with creators for the budget reference books, so that their objects can
 * be made from a class name alone. Nothing is created during registration itself.
 */
#include "References/ZCBudgetClasses.h"

#include "References/ZCBudgGroup_Object.h"
#include "References/ZCBudget_Object.h"
#include "References/ZCVer_Object.h"
#include "platform/com/ComObject.h"

namespace {

// Binds Name to a creator that makes a new T on each call and returns it as IUnknown. The name is
// passed separately from the type, so the two must be kept in step by hand.
template <class T> void Register(ZelcorClasses::TClassRegistry& Registry, std::string_view Name) {
    Registry.RegisterClassFactory(Name, [] { return ComPtr<IUnknown>(MakeComObject<T>()); });
}

} // namespace

void RegisterBudgetClasses(ZelcorClasses::TClassRegistry& Registry) {
    Register<TZCBudgGroupModule>(Registry, "TZCBudgGroupModule");
    Register<TZCBudgGroupReference>(Registry, "TZCBudgGroupReference");
    Register<TZCBudgGroupDocument>(Registry, "TZCBudgGroupDocument");
    Register<TZCBudgetModule>(Registry, "TZCBudgetModule");
    Register<TZCBudgetReference>(Registry, "TZCBudgetReference");
    Register<TZCBudgetDocument>(Registry, "TZCBudgetDocument");
    Register<TZCVerModule>(Registry, "TZCVerModule");
    Register<TZCVerReference>(Registry, "TZCVerReference");
    Register<TZCVerDocument>(Registry, "TZCVerDocument");
}
