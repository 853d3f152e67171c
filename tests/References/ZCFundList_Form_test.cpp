// The funds reference book and the fund picker: the objects the host creates
// by class, the list over the host's fund store, its investment-financing
// filter, its delete rule and the picker's way back to its opener.

#include "References/ZCFundList_Form.h"

#include "RefBookTestKit.h"
#include "References/ZCFund_Object.h"
#include "References/ZelcorReferences.h"
#include "support/Fixtures.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"
#include "platform/host/Kernel.h"
#include "platform/host/Stdcustomform.h"
#include "platform/sys/Planning_dm.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The opener records what it heard, one line per host event.
using RefBookTestKit::TOpenerModule;

// Both casts give null on failure, and dynamic_cast accepts a null pointer, so a null object, a
// foreign class and an object without a form end in the same exception. The form belongs to the
// object; the reference doesn't keep it alive.
TfrmZCFundList& FundList(IClientObject* Obj) {
    auto* Client = dynamic_cast<TClientObject*>(Obj);
    auto* Form = Client != nullptr ? dynamic_cast<TfrmZCFundList*>(Client->Form()) : nullptr;
    if (Form == nullptr)
        throw Exception("the object has no fund list");
    return *Form;
}

// Walks the form's dataset and not the store, so a filter on the dataset decides what is
// collected. The loop ends at Eof; a test that needs a current record has to position the cursor
// again.
std::vector<int64_t> ListedIDs(TfrmZCFundList& F) {
    std::vector<int64_t> IDs;
    for (F.cds->First(); !F.cds->Eof(); F.cds->Next())
        IDs.push_back(F.cdsID->AsLargeInt());
    return IDs;
}

// Replaces the contents of the store: after a second call the funds of the first are gone, which
// the test of the refreshed list relies on.
void PutFunds(const std::string& ListXml) {
    PlanningDM().ndsZCFund->PutXMLData(Xmlutils::LoadFromXML(ListXml));
}

// The host's side: the classes served by the folder's registration, a kernel
// over them, and an opener module for the pickers.
class FundListTest : public ::testing::Test {
protected:
    // The registry is filled before CreateFactories turns its classes into factories in Served,
    // the server the kernel was built over. The alias lets pickers be opened as ZC_FUND while the
    // class is served as ZCFundReference.
    void SetUp() override {
        PutFunds(ReadFixture("References/fund_list.xml"));
        ZelcorReferences::RegisterReferencesClasses(Registry);
        Registry.CreateFactories(Served);
        Kernel.RegisterClassAlias("ZC_FUND", "ZCFundReference", kkReference);
        Kernel.RegisterClass("OPENER", [this] {
            return ComPtr<IClientObject>(MakeComObject<TOpenerModule>(&Events));
        });
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
    }
    // Runs before the members are destroyed, so Events still exists while the kernel drops the
    // openers that hold its address. The fund store is shared beyond the fixture and is emptied by
    // hand.
    void TearDown() override {
        Opener = nullptr;
        Kernel.Clear();
        PlanningDM().ndsZCFund->Clear();
    }

    // The fund picker as the opener's forms open it: their child "fund_ref".
    ComPtr<IReference> OpenPicker(const std::string& Params) {
        // The child gets the opener as its parent and fund_ref as its name; the opener's event
        // line carries that name and Get_Children finds the picker by it.
        ComPtr<IReference> Ref =
            Opener->Kernel().CreateChildObject("ZC_FUND", Opener.Get(), "fund_ref", Params);
        Ref->Show();
        return Ref;
    }
    ComPtr<IClientObject> OpenModule(const std::string& Params) {
        ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("ZCFundModule", Params);
        Module->Show();
        return Module;
    }

    ScriptedServer Server;
    ScriptedUser User;
    ZelcorClasses::TClassRegistry Registry;
    TComServer Served;
    // Kernel takes the address of Served, so Served has to be declared first. It is still empty at
    // that moment; SetUp adds the factories before the first object is created.
    TKernel Kernel{&Served};
    std::vector<std::string> Events;
    ComPtr<IClientObject> Opener;
};

// Classes are registered with the leading T and served without it: TZCFundModule in the registry
// becomes ZCFundModule in the server.
TEST(FundClasses, RegisteredByClassNameAndServedInTheTableOrder) {
    ZelcorClasses::TClassRegistry Registry;
    ZCFund_Object::RegisterFundClasses(Registry);
    EXPECT_TRUE(Registry.IsRegistered("TZCFundModule"));
    EXPECT_TRUE(Registry.IsRegistered("TZCFundReference"));
    EXPECT_EQ(Registry.Count(), 2u);
    EXPECT_THROW(ZCFund_Object::RegisterFundClasses(Registry), EInvalidOperation);

    ZelcorClasses::TClassRegistry Folder;
    ZelcorReferences::RegisterReferencesClasses(Folder);
    TComServer Server;
    Folder.CreateFactories(Server);
    std::vector<std::string> Served;
    for (const auto& Factory : Server.Factories())
        Served.push_back(Factory->ClassName());
    // With fewer than three factories, begin() + 3 below would run past the end. The folder may
    // serve more classes; their order isn't checked here.
    ASSERT_GE(Served.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(Served.begin(), Served.begin() + 3),
                ElementsAre("ZCFundModule", "ZCFundReference", "ZCFundDocument"));
}

TEST_F(FundListTest, ModuleOpensTheFundsReferenceBook) {
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("ZCFundModule", "");
    ASSERT_TRUE(dynamic_cast<TZCFundModule*>(Module.Get()));
    TfrmZCFundList& F = FundList(Module.Get());
    EXPECT_EQ(F.Caption(), "Фонды");
    EXPECT_EQ(F.EditorName(), "ZC_FUND");
    EXPECT_EQ(F.GetObj(), Module.Get());
    EXPECT_FALSE(F.IsReference());
    EXPECT_EQ(F.DataStore(), PlanningDM().ndsZCFund);
    EXPECT_EQ(F.GetFormRegistryKey(), "frmZCFundList");
    EXPECT_FALSE(F.Visible()) << "the host shows it";

    Module->Show();
    EXPECT_TRUE(F.Visible());
    EXPECT_FALSE(F.pnlReference->Visible());
    EXPECT_EQ(ListedIDs(F), (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(Server.RequestCount(), 0u) << "the host's store is shown as it is";
}

TEST_F(FundListTest, FieldsColumnsAndActions) {
    TfrmZCFundList& F = FundList(OpenModule("").Get());
    // A Size of 0 means that the size is not compared. Fields without a label of their own show
    // their name, as VERSION does.
    struct Field {
        const char* Name;
        TFieldType Type;
        int Size;
        const char* Label;
    };
    const Field Expected[] = {
        {"ID", ftLargeint, 0, "Номер"},
        {"VERSION", ftLargeint, 0, "VERSION"},
        {"CAPTION", ftString, 100, "Наименование"},
        {"DESCRIPTION", ftString, 255, "Описание"},
        {"NO_BUDGPROVISION", ftLargeint, 0, "NO_BUDGPROVISION"},
        {"BUDGET_ID", ftLargeint, 0, "BUDGET_ID"},
        {"INVESTMENT_FINANCING", ftLargeint, 0, "INVESTMENT_FINANCING"},
        {"ACCESSORY_MUNICIPAL", ftLargeint, 0, "ACCESSORY_MUNICIPAL"},
    };
    // Has to stop the test on a mismatch, since the loop below indexes the dataset's fields by the
    // length of the table.
    ASSERT_EQ(F.cds->Fields().Count(), int(std::size(Expected)));
    for (int I = 0; I < int(std::size(Expected)); ++I) {
        SCOPED_TRACE(Expected[I].Name);
        TField* Field = F.cds->Fields()[I];
        EXPECT_EQ(Field->FieldName(), Expected[I].Name);
        EXPECT_EQ(Field->DataType(), Expected[I].Type);
        if (Expected[I].Size != 0) {
            EXPECT_EQ(Field->Size(), Expected[I].Size);
        }
        EXPECT_EQ(Field->DisplayLabel(), Expected[I].Label);
    }
    EXPECT_EQ(F.cdsINVESTMENT_FINANCING, F.cds->FieldByName("INVESTMENT_FINANCING"));

    ASSERT_EQ(F.Grid->Columns().Count(), 2);
    EXPECT_EQ(F.Grid->Columns()[0]->FieldName(), "CAPTION");
    EXPECT_EQ(F.Grid->Columns()[0]->Width(), 154);
    EXPECT_EQ(F.Grid->Columns()[1]->FieldName(), "DESCRIPTION");
    EXPECT_EQ(F.Grid->Columns()[1]->Width(), 422);
    EXPECT_TRUE(F.NewCopyAction->Visible());
    ASSERT_TRUE(F.cds->Locate("ID", Variant(int64_t(1))));
    EXPECT_EQ(F.cdsCAPTION->AsString(), "Фонд финансовой поддержки поселений");
    EXPECT_TRUE(F.cds->FindField("IS_PARTS") == nullptr) << "the store's other fields stay out";
}

// Value 1 leaves funds 2 and 4, value 0 leaves fund 1, and fund 3 drops out of both: an absent
// value doesn't count as 0.
TEST_F(FundListTest, InvestmentFinancingFilterNarrowsOnlyThePicker) {
    struct Case {
        const char* Name;
        bool Picker;
        std::string Params;
        std::string Filter;
        std::vector<int64_t> IDs;
    };
    const Case cases[] = {
        {"picker for financing funds", true, "INVESTMENT_FINANCING_FILTER=1", "1", {2, 4}},
        {"picker without the key", true, "", "", {1, 2, 3, 4}},
        {"picker for the other funds hides those without a value",
         true,
         "INVESTMENT_FINANCING_FILTER=0",
         "0",
         {1}},
        {"an empty value is no filter", true, "INVESTMENT_FINANCING_FILTER=", "", {1, 2, 3, 4}},
        {"the key among others",
         true,
         "MULTISELECT=1,INVESTMENT_FINANCING_FILTER=1,READONLY=1",
         "1",
         {2, 4}},
        {"a value no fund has", true, "INVESTMENT_FINANCING_FILTER=2", "2", {}},
        {"reference book ignores the key",
         false,
         "INVESTMENT_FINANCING_FILTER=1",
         "1",
         {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ComPtr<IClientObject> Obj =
            c.Picker ? ComPtr<IClientObject>(OpenPicker(c.Params)) : OpenModule(c.Params);
        TfrmZCFundList& F = FundList(Obj.Get());
        EXPECT_EQ(F.IsReference(), c.Picker);
        // The reference book reads the key too and reports 1 as its filter value, but it leaves
        // the dataset unfiltered and lists the four funds.
        EXPECT_EQ(F.InvestmentFinancingFilter(), c.Filter);
        // A picker's dataset is filtered even without the key; an empty filter value then lets the
        // four funds through.
        EXPECT_EQ(F.cds->Filtered(), c.Picker);
        EXPECT_THAT(ListedIDs(F), ElementsAreArray(c.IDs));
        Obj->Close(true);
    }
}

// Fund 5 arrives with value 1, fund 4 changes from 1 to 0 and fund 2 disappears. The list {2, 4}
// becomes {5}, so the filter is applied to the new values and not to the records that matched
// before.
TEST_F(FundListTest, FilterFollowsTheStoreWhenItIsReadAgain) {
    ComPtr<IReference> Ref = OpenPicker("INVESTMENT_FINANCING_FILTER=1");
    TfrmZCFundList& F = FundList(Ref.Get());
    ASSERT_EQ(ListedIDs(F), (std::vector<int64_t>{2, 4}));
    PutFunds(R"(<LIST><ZC_FUND ID="5" CAPTION="Новый фонд" INVESTMENT_FINANCING="1"/>)"
             R"(<ZC_FUND ID="4" CAPTION="Дорожный фонд" INVESTMENT_FINANCING="0"/></LIST>)");
    F.RefreshAction->Execute();
    EXPECT_EQ(ListedIDs(F), (std::vector<int64_t>{5}));
}

TEST_F(FundListTest, DeleteNeedsAFundWithANumber) {
    // Current is the ID to stand on before the check. -1 leaves the cursor where the form put it,
    // as the empty list and the record without an ID need; 0 is a value to locate, hence the test
    // for >= 0 below.
    struct Case {
        const char* Name;
        std::string Funds;
        std::string Params;
        bool Picker;
        int64_t Current;
        bool Enabled;
    };
    const std::string Fixture = ReadFixture("References/fund_list.xml");
    const Case cases[] = {
        {"a fund of the list", Fixture, "", false, 3, true},
        {"an empty list", "<LIST/>", "", false, -1, false},
        {"a record numbered 0", R"(<LIST><ZC_FUND ID="0" CAPTION="Без номера"/></LIST>)", "", false,
         0, false},
        {"a record without a number", R"(<LIST><ZC_FUND CAPTION="Без номера"/></LIST>)", "", false,
         -1, false},
        {"a picker that may change the list", Fixture, "", true, 2, true},
        {"a read-only picker", Fixture, "READONLY=1", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PutFunds(c.Funds);
        ComPtr<IClientObject> Obj =
            c.Picker ? ComPtr<IClientObject>(OpenPicker(c.Params)) : OpenModule(c.Params);
        TfrmZCFundList& F = FundList(Obj.Get());
        if (c.Current >= 0) {
            ASSERT_TRUE(F.cds->Locate("ID", Variant(c.Current)));
        }
        // Evaluates the action for the current record: ID 3 enables it, while ID 0, a missing ID,
        // an empty list or READONLY=1 disables it.
        F.DeleteAction->Update();
        EXPECT_EQ(F.DeleteAction->Enabled(), c.Enabled);
        Obj->Close(true);
    }
}

// Update isn't called here, unlike in the test above: going from ID 0 to ID 8 has to switch the
// action on by itself.
TEST_F(FundListTest, DeleteFollowsTheCurrentRecord) {
    PutFunds(
        R"(<LIST><ZC_FUND ID="0" CAPTION="Без номера"/><ZC_FUND ID="8" CAPTION="Фонд"/></LIST>)");
    TfrmZCFundList& F = FundList(OpenModule("").Get());
    F.cds->First();
    EXPECT_FALSE(F.DeleteAction->Enabled());
    F.cds->Next();
    EXPECT_TRUE(F.DeleteAction->Enabled()) << "moving to a record updates the actions";
}

TEST_F(FundListTest, ReferenceOffersTheHostStoreBeforeItHasAForm) {
    ComPtr<IReference> Ref =
        Opener->Kernel().CreateChildObject("ZC_FUND", Opener.Get(), "fund_ref", "");
    auto* Fund = dynamic_cast<TZCFundReference*>(Ref.Get());
    ASSERT_NE(Fund, nullptr);
    EXPECT_EQ(Fund->DataStore(), PlanningDM().ndsZCFund);
    EXPECT_EQ(Fund->Form(), nullptr) << "the picker form is made when it is first shown";
    // FindRecord makes the found record current in the reference, and Get_FieldValues then reads
    // that record's fields. An unknown ID, 9 below, gives false and not an exception.
    ASSERT_TRUE(Fund->FindRecord("ID", Variant(int64_t(2))));
    EXPECT_EQ(VarToStr(Ref->Get_FieldValues("CAPTION")), "Фонд софинансирования объектов");
    EXPECT_FALSE(Fund->FindRecord("ID", Variant(int64_t(9))));
}

TEST_F(FundListTest, PickerForSeveralFundsHandsTheOpenerBothIdentifiers) {
    ComPtr<IReference> Ref = OpenPicker("MULTISELECT=1");
    TfrmZCFundList& F = FundList(Ref.Get());
    ASSERT_TRUE(F.Visible());
    EXPECT_TRUE(F.RefMultiSelect());
    EXPECT_TRUE(F.pnlReference->Visible());
    // Marks fund 4 before fund 1, the reverse of the list order, so the 4,1 expected below shows
    // that the order of marking is kept.
    for (int64_t ID : {4, 1}) {
        ASSERT_TRUE(F.cds->Locate("ID", Variant(ID)));
        F.Grid->SelectedRows().SetCurrentRowSelected(true);
    }
    ASSERT_TRUE(ScriptedUser::Press(*F.btnSelect));

    EXPECT_THAT(Events, ElementsAre("0 fund_ref ID=4,1"));
    EXPECT_EQ(VarToStr(Ref->Get_FieldValues("ID")), "4,1");
    // Several values come back as one comma-separated string; the captions, which contain spaces,
    // are quoted one by one.
    EXPECT_EQ(VarToStr(Ref->Get_FieldValues("CAPTION")),
              "\"Дорожный фонд\",\"Фонд финансовой поддержки поселений\"");
    // Choosing hides the form but leaves the picker alive as the opener's child, so its values can
    // still be read.
    EXPECT_FALSE(F.Visible());
    EXPECT_EQ(Opener->Get_Children("fund_ref").Get(), static_cast<IClientObject*>(Ref.Get()));
    EXPECT_TRUE(User.Shown().empty());
}

} // namespace
