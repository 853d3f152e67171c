/*
 * Ties ten class names to factories in the registry it is given. No object is made during
 * registration: a factory creates one when it is called.
 */
#include "Indicators/ZCSrcDataClasses.h"

#include "Indicators/ZCParamValTypeDocument_Form.h"
#include "Indicators/ZCParamValTypeList_Form.h"
#include "Indicators/ZCSrcParamValDocumentLine_Form.h"
#include "Indicators/ZCSrcParamValDocument_Form.h"
#include "Indicators/ZCSrcParamValList_Form.h"
#include "Indicators/ZCSrcRefKindDocument_Form.h"
#include "Indicators/ZCSrcRefKindTree_Form.h"
#include "platform/com/ComObject.h"

#include <string_view>

namespace ZCSrcDataClasses {

namespace {

// The lambda captures nothing, so it depends on no object's lifetime. Wrapping the result as
// ComPtr<IUnknown> gives the factories of different classes one return type.
template <class T> void Register(ZelcorClasses::TClassRegistry& Registry, std::string_view Name) {
    Registry.RegisterClassFactory(Name, [] { return ComPtr<IUnknown>(MakeComObject<T>()); });
}

} // namespace

// Name and type are paired by hand in each line, so a renamed class needs both changed, and a new
// one also needs its header included above.
void RegisterSrcDataClasses(ZelcorClasses::TClassRegistry& Registry) {
    Register<TZCSrcRefKindDocument>(Registry, "TZCSrcRefKindDocument");
    Register<TZCSrcParamValModule>(Registry, "TZCSrcParamValModule");
    Register<TZCSrcParamValReference>(Registry, "TZCSrcParamValReference");
    Register<TZCSrcParamValDocument>(Registry, "TZCSrcParamValDocument");
    Register<TZCSrcParamValLineDocument>(Registry, "TZCSrcParamValLineDocument");
    Register<TZCParamValTypeModule>(Registry, "TZCParamValTypeModule");
    Register<TZCParamValTypeReference>(Registry, "TZCParamValTypeReference");
    Register<TZCParamValTypeDocument>(Registry, "TZCParamValTypeDocument");
    Register<TZCSrcRefKindModule>(Registry, "TZCSrcRefKindModule");
    Register<TZCSrcRefKindReference>(Registry, "TZCSrcRefKindReference");
}

} // namespace ZCSrcDataClasses
