/*
 * Holds the process-wide table of macro behaviours, keyed by case-folded name, and wraps host
 * objects so that they can travel to a behaviour inside a Variant.
 */
#include "platform/excel/ExcelMacros.h"

#include "platform/rtl/StrUtils.h"

#include <map>

namespace ExcelMacros {

namespace {

std::map<std::string, TMacro>& Registry() {
    static std::map<std::string, TMacro> Items;
    return Items;
}

struct TObjectArgument : IDispatchObject {
    explicit TObjectArgument(IUnknown* O) : Object(O) {}
    ComPtr<IUnknown> Object;
};

} // namespace

void Register(std::string Name, TMacro Body) {
    Registry()[FoldCase(Name)] = std::move(Body);
}

bool Unregister(std::string_view Name) {
    return Registry().erase(FoldCase(Name)) > 0;
}

// The pointer leads into the map and holds until that name is unregistered; registering the name
// again replaces the body behind it.
const TMacro* Find(std::string_view Name) {
    const auto It = Registry().find(FoldCase(Name));
    return It == Registry().end() ? nullptr : &It->second;
}

std::string BindingName(std::string_view Procedure) {
    return "zcMacro." + std::string(Procedure);
}

Variant ObjectArgument(IUnknown* Object) {
    return Variant(std::make_shared<TObjectArgument>(Object));
}

ComPtr<IUnknown> ArgumentObject(const Variant& Argument) {
    if (VarType(Argument) != varDispatch)
        return nullptr;
    // Another kind of automation object fails the cast and gives null, as a non-object does.
    const auto Holder = std::dynamic_pointer_cast<TObjectArgument>(Argument.AsDispatch());
    return Holder ? Holder->Object : nullptr;
}

} // namespace ExcelMacros
