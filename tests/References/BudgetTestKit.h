#pragma once
// What the budget reference-book tests share: the library's budget classes
// served through their factories, the host's budget, level and territory
// pickers, the stores filled from one fixture, and the user's moves on a
// picker.

#include "References/ZCBudgetClasses.h"
#include "Planning/ZelcorClasses.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComServer.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/host/Stdlistform.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"
#include "support/Fixtures.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace BudgetTestKit {

inline constexpr int64_t BudgetID = 70;
inline constexpr int WorkYear = 2024;

// A picker of one of the host's own references (budgets, levels,
// territories): a plain list over the host's store.
class THostReference : public TStdReferenceObject {
public:
    explicit THostReference(TNDataStore* AStore) : FStore(AStore) {}

    void InternalInit() override {
        SetDataStore(FStore);
        TStdReferenceObject::InternalInit();
    }
    std::unique_ptr<TStdCustomForm> CreateListForm() override {
        auto Form = MakeForm<TStdListForm>();
        Form->SetName("frmHost" + ClassName());
        Form->Init(ClassName(), this, Params(), true);
        return Form;
    }

private:
    TNDataStore* FStore;
};

template <class T> T* FormOf(IClientObject* Obj) {
    auto* Client = dynamic_cast<TClientObject*>(Obj);
    return Client != nullptr ? dynamic_cast<T*>(Client->Form()) : nullptr;
}

// The container of one store in the fixture ("BUDGETS", "ZC_VERS", ...).
inline XmlElement StoreXML(const std::string& Name) {
    static const XmlElement Stores = Xmlutils::LoadFromXML(ReadFixture("References/budget_stores.xml"));
    return Stores.FirstChildElement(Name);
}

// The user marks the rows of these identifiers, in this order, and presses
// "Выбрать"; false when the choice raised (the application showed it).
inline bool ChooseInPicker(IClientObject* Picker, std::initializer_list<int64_t> IDs) {
    auto* Form = FormOf<TStdListForm>(Picker);
    if (Form == nullptr || !Form->Visible()) {
        ADD_FAILURE() << "the picker is not shown";
        return false;
    }
    for (int64_t ID : IDs) {
        EXPECT_TRUE(Form->cds->Locate("ID", Variant(ID))) << "no row " << ID;
        Form->Grid->SelectedRows().SetCurrentRowSelected(true);
    }
    return ScriptedUser::Press(*Form->btnSelect);
}

// The values of a field over the records a data set shows, in order.
inline std::vector<std::string> Column(TDataSet* DataSet, const std::string& Field) {
    std::vector<std::string> Values;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        Values.push_back(DataSet->FieldByName(Field)->AsString());
    return Values;
}

// The host's state of every test: the user's budget 70 in 2024, the stores
// of the fixture, the budget classes served by coclass name and by the
// reference names "ZC_BUDGET", "ZC_BUDGGROUP", "ZC_VER".
class BudgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SysDM().Reset();
        SysDM().SetBudgetID(BudgetID);
        SysDM().SetWorkYear(WorkYear);
        ExpenseDM().ndsBudget_->PutXMLData(StoreXML("BUDGETS"));
        ExpenseDM().ndsBudgLevel_->PutXMLData(StoreXML("BUDGLEVELS"));
        ClientDM().ndsTerritory_->PutXMLData(StoreXML("TERRITORIES"));
        PlanningDM().ndsZCBudget->PutXMLData(StoreXML("ZC_BUDGETS"));
        PlanningDM().ndsZCVer->PutXMLData(StoreXML("ZC_VERS"));

        RegisterBudgetClasses(Registry);
        Registry.CreateFactories(Com);
        const std::pair<const char*, std::string> Areas[] = {
            {"ZC_BUDGET", "ZCBudget"}, {"ZC_BUDGGROUP", "ZCBudgGroup"}, {"ZC_VER", "ZCVer"}};
        for (const auto& [RefName, CoClass] : Areas) {
            Kernel.RegisterClassAlias(RefName, CoClass + "Reference", kkReference);
            Kernel.RegisterClassAlias(RefName, CoClass + "Document", kkDocument);
        }
        ServeHostReference("BUDGET", ExpenseDM().ndsBudget_);
        ServeHostReference("BUDGLEVEL", ExpenseDM().ndsBudgLevel_);
        ServeHostReference("TERRITORY", ClientDM().ndsTerritory_);
    }

    void TearDown() override {
        Module = nullptr;
        Doc = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
        for (TRefDataModule* DM : std::initializer_list<TRefDataModule*>{&PlanningDM(), &ExpenseDM(), &ClientDM()}) {
            DM->SetRefetchHandler({});
            DM->ClearStores();
        }
        SysDM().Reset();
    }

    void ServeHostReference(const std::string& Name, TNDataStore* Store) {
        Kernel.RegisterClass(
            Name, [Store] { return ComPtr<IClientObject>(MakeComObject<THostReference>(Store)); },
            kkReference);
    }

    // The planning store is read again from the server whenever a list reloads it.
    static void ServeFromServer(TNDataStore* Store) {
        Store->OnRefetch = [](TNDataStore* S) { Stdlistform::LoadDataStore(S); };
    }

    // A module of the coclass, shown as the host shows it.
    ComPtr<IClientObject> ShowModule(const std::string& CoClassName, const std::string& Params = "") {
        Module = Kernel.CreateTopLevelObject(CoClassName, Params);
        Module->Show();
        return Module;
    }

    ScriptedServer Server;
    ScriptedUser User;
    ZelcorClasses::TClassRegistry Registry;
    TComServer Com;
    TKernel Kernel{&Com};
    ComPtr<IClientObject> Module;
    ComPtr<IDocument> Doc;
};

} // namespace BudgetTestKit
