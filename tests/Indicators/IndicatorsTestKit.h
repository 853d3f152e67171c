#pragma once
// What the tests of the indicator types, the indicator groups and the
// source-data list share: the classes served through their factories under
// the host's names ("ZC_PARAMVALTYPE", "ZC_SRCREFKIND", "ZC_SRCPARAMVAL"),
// the host's stores filled from one fixture, the scripted server answering
// the source-data list and reads from it, an opener that hears the host
// events, and a record document standing in for the one the host opens.

#include "Indicators/ZCSrcDataClasses.h"
#include "Planning/ZelcorClasses.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComServer.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/host/Stdcustomform.h"
#include "platform/host/Stdlistform.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/server/Nerror.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Std_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/UserSettings.h"
#include "platform/xml/Xmlutils.h"
#include "support/Fixtures.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace IndicatorsTestKit {

inline constexpr int64_t BudgetID = 70;

// The part of the fixture named Name ("LIST", "ZC_BUDGETS", "READS", ...).
inline XmlElement FixtureXML(const std::string& Name) {
    static const XmlElement Root = Xmlutils::LoadFromXML(ReadFixture("Indicators/source_data.xml"));
    return Root.FirstChildElement(Name);
}

// The read answer of a source-data record of the fixture; empty for another.
inline std::string RecordXML(const std::string& ID) {
    for (const XmlElement& Record : Xmlutils::GetChildElements(FixtureXML("READS")))
        if (Record.GetAttribute("ID") == ID)
            return Record.Xml();
    return std::string();
}

template <class T> T* FormOf(IClientObject* Obj) {
    auto* Client = dynamic_cast<TClientObject*>(Obj);
    return Client != nullptr ? dynamic_cast<T*>(Client->Form()) : nullptr;
}

// What the opener heard, one entry per host event.
struct THeard {
    int Code;
    std::string Sender;
    std::string Data;
};

class TOpenerForm : public TStdCustomForm {
public:
    TOpenerForm(TComponent* AOwner, std::vector<THeard>* AHeard) : TStdCustomForm(AOwner), FHeard(AHeard) {}
    std::string ClassName() const override { return "TIndicatorsOpenerForm"; }
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data, bool& Handled) override {
        FHeard->push_back({EventCode, Sender->Name(), VarToStr(Data)});
        Handled = true;
    }

private:
    std::vector<THeard>* FHeard;
};

class TOpenerModule : public TClientObject {
public:
    explicit TOpenerModule(std::vector<THeard>* AHeard) : FHeard(AHeard) {}
    void InternalInit() override {
        TClientObject::InternalInit();
        CreateForm<TOpenerForm>(FHeard)->SetObj(this);
    }

private:
    std::vector<THeard>* FHeard;
};

// The record document the list opens by the reference name: it only notes
// what it was asked to load and that it was shown.
class TRecordDocument : public TClientObject, public IDocument {
public:
    explicit TRecordDocument(std::vector<std::string>* AOpened) : FOpened(AOpened) {}
    void Load(int64_t ID) override { FOpened->push_back(Name() + " load " + IntToStr(ID)); }
    int64_t Get_ID() override { return 0; }
    std::string XMLData() override { return std::string(); }
    void SetXMLData(const std::string&) override {}
    void Show() override { FOpened->push_back(Name() + " show"); }

protected:
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IDocument>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }

private:
    std::vector<std::string>* FOpened;
};

// The host's state of every test: budget 70 in 2024, the stores of the
// fixture, the classes served by coclass and by the host's names.
class IndicatorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFormatSettings();
        SysDM().Reset();
        SysDM().SetBudgetID(BudgetID);
        SysDM().SetWorkYear(2024);
        SysDM().SetWorkDate(EncodeDate(2024, 6, 10));
        UserSettings().Clear();
        PlanningDM().ndsZCBudget->PutXMLData(FixtureXML("ZC_BUDGETS"));
        PlanningDM().ndsMnValueType->PutXMLData(FixtureXML("MN_VALUETYPES"));
        PlanningDM().ndsZCSrcRefKind->PutXMLData(FixtureXML("ZC_SRCREFKINDS"));
        PlanningDM().ndsZCParamValType->PutXMLData(FixtureXML("ZC_PARAMVALTYPES"));
        ExpenseDM().ndsBudget_->PutXMLData(FixtureXML("BUDGETS"));
        ClientDM().ndsTerritory_->PutXMLData(FixtureXML("TERRITORIES"));
        StdDM().ndsOrg_->PutXMLData(FixtureXML("ORGS"));

        ZCSrcDataClasses::RegisterSrcDataClasses(Registry);
        Registry.CreateFactories(Com);
        const struct {
            const char* HostName;
            const char* Area;
        } Areas[] = {{"ZC_PARAMVALTYPE", "ZCParamValType"},
                     {"ZC_SRCREFKIND", "ZCSrcRefKind"},
                     {"ZC_SRCPARAMVAL", "ZCSrcParamVal"}};
        for (const auto& A : Areas) {
            Kernel.RegisterClassAlias(A.HostName, std::string(A.Area) + "Module", kkAny);
            Kernel.RegisterClassAlias(A.HostName, std::string(A.Area) + "Reference", kkReference);
            if (std::string(A.HostName) != "ZC_SRCPARAMVAL")
                Kernel.RegisterClassAlias(A.HostName, std::string(A.Area) + "Document", kkDocument);
        }
        Kernel.RegisterClass(
            "ZC_SRCPARAMVAL", [this] { return ComPtr<IClientObject>(MakeComObject<TRecordDocument>(&Opened)); },
            kkDocument);
        Kernel.RegisterClass("OPENER", [this] {
            return ComPtr<IClientObject>(MakeComObject<TOpenerModule>(&Heard));
        });

        Server.On().Name("REFERENCE").RefName("ZC_SRCPARAMVAL").Action("list").ReplyWith(
            [this](const XmlElement&) { return ListReply; });
        Server.On().Name("REFERENCE").RefName("ZC_SRCPARAMVAL").Action("read").ReplyWith(
            [this](const XmlElement& Request) {
                if (Request.GetAttribute("ID") == FailingRead)
                    throw ENError(500, "0500 Сервер недоступен");
                if (auto Own = Reads.find(Request.GetAttribute("ID")); Own != Reads.end())
                    return Own->second;
                return RecordXML(Request.GetAttribute("ID"));
            });
    }

    void TearDown() override {
        Module = nullptr;
        Opener = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
        for (TRefDataModule* DM : std::initializer_list<TRefDataModule*>{&PlanningDM(), &ExpenseDM(),
                                                                           &ClientDM(), &StdDM()}) {
            DM->SetRefetchHandler({});
            DM->ClearStores();
        }
        PlanningDM().ndsZCSrcParamVal->OnRefetch = nullptr;
        PlanningDM().ndsZCSrcParamVal->Params().Clear();
        UserSettings().Clear();
        SysDM().Reset();
        ResetFormatSettings();
    }

    // A top-level object of the host's name, shown as the host shows it.
    ComPtr<IClientObject> ShowModule(const std::string& HostName, const std::string& Params = "") {
        Module = Kernel.CreateTopLevelObject(HostName, Params);
        Module->Show();
        return Module;
    }
    // A picker of the host's name, child Child of the opener, not shown yet.
    ComPtr<IReference> MakePicker(const std::string& HostName, const std::string& Child,
                                  const std::string& Params = "") {
        if (!Opener)
            Opener = Kernel.CreateTopLevelObject("OPENER", "");
        return Kernel.CreateChildObject(HostName, Opener.Get(), Child, Params);
    }
    // The source-data reads sent, by record, in order.
    std::vector<std::string> ReadIDs() const {
        std::vector<std::string> IDs;
        for (const std::string& Text : Server.Requests())
            if (const XmlElement R = Xmlutils::LoadFromXML(Text); R.GetAttribute("action") == "read")
                IDs.push_back(R.GetAttribute("ID"));
        return IDs;
    }

    std::string ListReply = FixtureXML("LIST").Xml();
    // The record whose read the server refuses.
    std::string FailingRead;
    // A test's own read answers, by record ID, before the fixture's.
    std::map<std::string, std::string> Reads;
    ScriptedServer Server;
    ScriptedUser User;
    ZelcorClasses::TClassRegistry Registry;
    TComServer Com;
    TKernel Kernel{&Com};
    ComPtr<IClientObject> Module;
    ComPtr<IClientObject> Opener;
    std::vector<THeard> Heard;
    std::vector<std::string> Opened;
};

} // namespace IndicatorsTestKit
