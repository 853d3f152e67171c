#pragma once
// What the measure-document tests share: the three classes served through
// their factories, a stopped clock, the host's users and document statuses,
// and a stand-in for the host's own documents (measure documents, tasks)
// that records how the workstation opened them.

#include "platform/host/Clientobject.h"
#include "References/ZCMeasureDocClasses.h"
#include "Planning/ZelcorClasses.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComServer.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/DateUtils.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace MeasureDocTestKit {

// One opening of a host document: how it was made and what was done to it.
struct TOpening {
    std::string ClassName;
    std::string Name;
    std::string Owner;
    std::string Params;
    std::string Action; // "load <ID>", "new" or "" until one of them
    int Shown = 0;
};

// A host document that only records; its journal outlives it.
class THostDocument : public TStdDocument {
public:
    explicit THostDocument(std::vector<TOpening>* AJournal) : FJournal(AJournal) {}

    void InternalInit() override {
        TStdDocument::InternalInit();
        IClientObject* OwnerObj = Owner();
        FJournal->push_back(
            {ClassName(), Name(), OwnerObj != nullptr ? OwnerObj->Name() : "", Params(), "", 0});
        FIndex = FJournal->size() - 1;
    }
    void Load(int64_t ID) override { (*FJournal)[FIndex].Action = "load " + std::to_string(ID); }
    void SetXMLData(const std::string&) override { (*FJournal)[FIndex].Action = "new"; }
    void Show() override { ++(*FJournal)[FIndex].Shown; }

private:
    std::vector<TOpening>* FJournal;
    std::size_t FIndex = 0;
};

template <class T> T* FormOf(IClientObject* Obj) {
    auto* Client = dynamic_cast<TClientObject*>(Obj);
    return Client != nullptr ? dynamic_cast<T*>(Client->Form()) : nullptr;
}

inline TDateTime At(int Year, int Month, int Day, int Hour = 0, int Min = 0) {
    return EncodeDateTime(Year, Month, Day, Hour, Min, 0, 0);
}

// The host's state of every test: the user's budget 70, three users, four
// document statuses, the three classes served by coclass name.
class MeasureDocTest : public ::testing::Test {
protected:
    void SetUp() override {
        SysDM().Reset();
        SysDM().SetBudgetID(70);
        SysDM().SysUser->PutXMLData(Xmlutils::LoadFromXML(
            R"(<SYSUSER><R ID="3" REALNAME="Петров П.П."/><R ID="5" REALNAME="Кузнецов"/>)"
            R"(<R ID="7" REALNAME="Сидорова Анна"/></SYSUSER>)"));
        SysDM().SysUser->SetActive(true);
        PlanningDM().ndsDispStatus->PutXMLData(Xmlutils::LoadFromXML(
            R"(<DISPSTATUS><R ID="9" CAPTION="Исполнен" COLOR="65280"/>)"
            R"(<R ID="66" CAPTION="На исполнении" COLOR="16776960"/><R ID="67" CAPTION="Отменён"/>)"
            R"(<R ID="68" CAPTION="Черновик" COLOR="255"/></DISPSTATUS>)"));
        PlanningDM().ndsDispStatus->SetActive(true);
        Clientobject::UsedDocs().Clear();

        RegisterMeasureDocClasses(Registry);
        Registry.CreateFactories(Com);
        for (const char* HostClass : {"ARMDIRECTOR", "TASKDOC"})
            Kernel.RegisterClass(
                HostClass,
                [this] { return ComPtr<IClientObject>(MakeComObject<THostDocument>(&Openings)); },
                kkDocument);
    }

    void TearDown() override {
        Doc = nullptr;
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
        Clientobject::UsedDocs().Clear();
        PlanningDM().ClearStores();
        SysDM().Reset();
        ResetClock();
    }

    ScriptedServer Server;
    ScriptedUser User;
    ZelcorClasses::TClassRegistry Registry;
    TComServer Com;
    TKernel Kernel{&Com};
    ComPtr<IDocument> Doc;
    ComPtr<IClientObject> Module;
    std::vector<TOpening> Openings;
};

} // namespace MeasureDocTestKit
