#pragma once
// The opener of the tests: a module whose form records the host events it
// hears, the way a form that opened a picker or a document hears of its
// result, and the form of a host object by its class.
//
//   std::vector<std::string> Events;
//   Kernel.RegisterClass("OPENER", [&] { return ComPtr<IClientObject>(
//                                            MakeComObject<TestOpener::TOpenerModule>(&Events)); });
//   ... the opener's child chooses ...
//   EXPECT_THAT(Events, ElementsAre("0 fund_ref ID=1,3"));

#include "platform/host/Clientobject.h"
#include "platform/host/Stdcustomform.h"
#include "platform/rtl/Variant.h"

#include <string>
#include <vector>

namespace TestOpener {

// The events heard, in order.
struct TOpenerJournal {
    std::vector<std::string> Events;
};

// What the opener heard, one line per host event: "<code> <sender name> ID=<ids>"
// (the ID part for references only). Every event is taken as handled.
class TOpenerForm : public TStdCustomForm {
public:
    TOpenerForm(TComponent* AOwner, std::vector<std::string>* AEvents)
        : TStdCustomForm(AOwner), FEvents(AEvents) {}
    std::string ClassName() const override { return "TOpenerForm"; }

    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override {
        TStdCustomForm::NotifyEvent(Sender, EventCode, Data, Handled);
        std::string Line = std::to_string(EventCode) + " " + Sender->Name();
        if (ComPtr<IReference> Ref = ComPtr<IClientObject>(Sender).As<IReference>())
            Line += " ID=" + VarToStr(Ref->Get_FieldValues("ID"));
        FEvents->push_back(Line);
        Handled = true;
    }

private:
    std::vector<std::string>* FEvents;
};

// The module that opens pickers and documents in the tests; the events go
// to the list (or journal) it was given, which outlives it.
class TOpenerModule : public TClientObject {
public:
    explicit TOpenerModule(std::vector<std::string>* AEvents) : FEvents(AEvents) {}
    explicit TOpenerModule(TOpenerJournal* AJournal) : FEvents(&AJournal->Events) {}

protected:
    void InternalInit() override {
        TClientObject::InternalInit();
        CreateForm<TOpenerForm>(FEvents)->SetObj(this);
    }

private:
    std::vector<std::string>* FEvents;
};

// The form of a host object of the library's kind, as class T; null otherwise.
template <class T> T* FormOf(IClientObject* Obj) {
    auto* Client = dynamic_cast<TClientObject*>(Obj);
    return Client != nullptr ? dynamic_cast<T*>(Client->Form()) : nullptr;
}

} // namespace TestOpener
