#pragma once
// What the tests of the auto-fill, target-program, investment-project and
// system-user reference books share: a host picker the test chooses in, the
// tests' opener (support/OpenerModule.h), the objects made by class through a
// kernel of the test's own, and the system's context.

#include "platform/com/ComObject.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/host/Stdcustomform.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"
#include "support/OpenerModule.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace RefBookTestKit {

inline constexpr int64_t BudgetID = 70;

// A picker of one of the host's references ("BUDGLEVEL", "PL_OBJPROP",
// "ORG", ...). Showing it only counts; Choose is the user's choice, which
// reaches the owner as the result event.
class TScriptedPicker : public TStdReferenceObject {
public:
    void Show() override {
        StartShowing();
        ++FShowCount;
    }
    Variant GetFieldValues(const std::string& FieldName) override {
        if (!FChosen || !SameText(FieldName, "ID"))
            return Variant::MakeNull();
        return Variant(FIDs);
    }
    void Choose(const std::string& IDs) {
        FIDs = IDs;
        FChosen = true;
        DispatchEvent(hecResult);
    }
    // The user closes the picker without a choice.
    void ChooseNothing() {
        FChosen = false;
        DispatchEvent(hecResult);
    }
    int ShowCount() const { return FShowCount; }

private:
    std::string FIDs;
    bool FChosen = false;
    int FShowCount = 0;
};

using TestOpener::FormOf;
using TestOpener::TOpenerModule;

template <class T> void Serve(TKernel& Kernel, const std::string& ClassName,
                              TKernelClassKind Kind = kkAny) {
    Kernel.RegisterClass(ClassName, [] { return ComPtr<IClientObject>(MakeComObject<T>()); }, Kind);
}

inline TScriptedPicker* PickerOf(IClientObject* Owner, const std::string& ChildName) {
    ComPtr<IClientObject> Child = Owner->Get_Children(ChildName);
    return dynamic_cast<TScriptedPicker*>(Child.Get());
}

// The working context of the tests: budget 70, working year 2016.
inline void ResetSystem() {
    SysDM().Reset();
    SysDM().SetBudgetID(BudgetID);
    SysDM().SetWorkYear(2016);
}

// The record text of a request's answer: "<ROOT .../>" parsed and written back.
inline std::string Canonical(const std::string& Text) {
    return Xmlutils::LoadFromXML(Text).Xml();
}

} // namespace RefBookTestKit
