#pragma once
// Workbook macros as behaviours of the library: the allow-list that
// Application::Run draws from. A behaviour is registered here under a name;
// a workbook binds one of its procedures to such a name (Worksheet::SetMacro:
// the sheet's "Init" to "ГрантИнит", kept as a hidden sheet-level name that
// the file saves and a copied sheet takes along), and Run of
// "'Книга1'!Лист1.Init" finds the binding through the sheet's code name and
// calls the behaviour. A workbook's own macro project (vbaProject) is carried
// through a load and a save and never run; a procedure that is not bound, or
// bound to a name not registered, fails to run.
//
// Process-wide, for one thread; registrations last until unregistered (tests
// register through ScopedMacro).

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/excel/Excel.h"
#include "platform/rtl/Variant.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace ExcelMacros {

struct TMacroCall {
    Excel::Workbook Workbook;
    // The sheet whose module holds the procedure; null for the workbook's module.
    Excel::Worksheet Sheet;
    std::string Procedure;
    std::span<const Variant> Arguments;
};

// Its result is Run's.
using TMacro = std::function<Variant(const TMacroCall& Call)>;

// Registers Body under Name (without regard to case), replacing what was there.
void Register(std::string Name, TMacro Body);
bool Unregister(std::string_view Name);
// Null when Name is not registered.
const TMacro* Find(std::string_view Name);

// The hidden defined name that binds Procedure: "zcMacro.Init".
std::string BindingName(std::string_view Procedure);

// A host object (COM) handed to a macro as an automation argument, and the
// object taken back by the behaviour (null when the variant holds none).
Variant ObjectArgument(IUnknown* Object);
ComPtr<IUnknown> ArgumentObject(const Variant& Argument);

class ScopedMacro {
public:
    ScopedMacro(std::string Name, TMacro Body) : FName(Name) { Register(std::move(Name), std::move(Body)); }
    ~ScopedMacro() { Unregister(FName); }
    ScopedMacro(const ScopedMacro&) = delete;
    ScopedMacro& operator=(const ScopedMacro&) = delete;

private:
    std::string FName;
};

} // namespace ExcelMacros
