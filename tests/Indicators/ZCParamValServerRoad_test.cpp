// The workstation against the embedded server and its example seed, as it
// runs in zchost: the seeded values load, a changed value and a deleted row
// are saved as the filter's set, and a reopened window shows them.

#include "ParamValTestKit.h"

#include "platform/host/Stdlistform.h"
#include "server/AppServer.h"

#include <gmock/gmock.h>

#include <memory>

using namespace ParamValTestKit;
using ::testing::ElementsAre;
using ::testing::SizeIs;

namespace {

// Runs the window against a server held in memory. The windows opened by a test stay in Objects
// until the fixture ends, so a second one can be opened beside the first.
class ServerRoad : public ::testing::Test {
protected:
    // Installed is built from Channel, so Channel must stay declared before it: members are
    // initialised in the order of their declaration.
    ServerRoad() : Channel(std::make_shared<TAppServer>(":memory:")), Installed(Channel) {
        Channel->LoadSeed(std::string(ZELCOR_EXAMPLES) + "/seed");
        SysDM().Reset();
        // The host fills its reference stores from the server.
        for (TRefDataModule* Module : std::initializer_list<TRefDataModule*>{
                 &PlanningDM(), &ExpenseDM(), &ClientDM()})
            Module->SetRefetchHandler([](TNDataStore* Store) { Stdlistform::LoadDataStore(Store); });
        Kernel.RegisterClass("ZCParamValModule",
                             [] { return ComPtr<IClientObject>(MakeComObject<TZCParamValModule>()); });
    }
    // The order matters. Windows go first, then the kernel, then the objects waiting for release.
    // The handlers are taken off the data modules before the stores are emptied, so nothing is
    // left to fill them again. All of this runs while the server channel is still installed, since
    // members are destroyed after this body.
    ~ServerRoad() override {
        Objects.clear();
        Kernel.Clear();
        Clientobject::ProcessReleased();
        for (TRefDataModule* Module : std::initializer_list<TRefDataModule*>{
                 &PlanningDM(), &ExpenseDM(), &ClientDM()})
            Module->SetRefetchHandler({});
        ClearStores();
    }
    // The form belongs to the object created here, so the reference returned is valid as long as
    // Objects holds that object.
    TfrmZCParamValList& Open(const std::string& Params) {
        Objects.push_back(Kernel.CreateTopLevelObject("ZCParamValModule", Params));
        Objects.back()->Show();
        return *dynamic_cast<TfrmZCParamValList*>(dynamic_cast<TClientObject*>(Objects.back().Get())->Form());
    }

    std::shared_ptr<TAppServer> Channel;
    ScopedServerChannel Installed;
    ScriptedUser User;
    TKernel Kernel;
    std::vector<ComPtr<IClientObject>> Objects;
};

TEST_F(ServerRoad, SeededValuesAreEditedSavedAndReadAgain) {
    const std::string Params = "PARAMVALTYPE=1,FUNDID=161,VERID=151,PERIOD=0";
    TfrmZCParamValList& F = Open(Params);
    TNDataSet* L = F.frEditor->cdsLines;
    EXPECT_EQ(L->RecordCount(), 12);
    ASSERT_TRUE(L->Locate("ZC_BUDGET_ID", Variant("101")));
    EXPECT_EQ(L->FieldByName("ZCBudget_LU")->AsString(), "Бюджет Березовского муниципального района");
    EXPECT_EQ(L->FieldByName("TerritoryCode_Calc")->AsString(), "01604000");
    EXPECT_EQ(L->FieldByName("PARAMVAL1_TOTAL")->DisplayLabel(), "Коэффициент дифференциации заработной платы");
    // The value is typed with the user's decimal comma; the server's record below must hold it
    // with a point, as 1.3.
    Workstation::Type(F, "101", "PARAMVAL1_TOTAL", "1,3");
    ASSERT_TRUE(L->Locate("ZC_BUDGET_ID", Variant("112")));
    F.frEditor->DeleteSelectedRows(true);
    F.frEditor->SaveActionExecute(nullptr);
    EXPECT_FALSE(F.IsLinesModified());

    // Of the 12 seeded rows of type 1 one was deleted, which leaves 11. The save replaces the set
    // of its own filter, so the 12 rows of type 2 must not change.
    EXPECT_THAT(Channel->ListRecords("ZC_PARAMVAL", {{"ZC_PARAMVALTYPE_ID", "1"}}), SizeIs(11));
    EXPECT_THAT(Channel->ListRecords("ZC_PARAMVAL", {{"ZC_PARAMVALTYPE_ID", "2"}}), SizeIs(12))
        << "another type's rows stay";
    // Record 34 holds the edited line. Its PARAMVAL2 was not touched in the window and must come
    // back from the save as it was.
    EXPECT_EQ(Channel->ReadRecord("ZC_PARAMVAL", 34).GetAttribute("PARAMVAL1"), "1.3");
    EXPECT_EQ(Channel->ReadRecord("ZC_PARAMVAL", 34).GetAttribute("PARAMVAL2"), "1.05");

    // The first window is still open, so what this one shows has been read from the server again.
    TfrmZCParamValList& Again = Open(Params);
    EXPECT_EQ(Again.frEditor->cdsLines->RecordCount(), 11);
    EXPECT_EQ(Workstation::Lines(Again).front(), "101:1.3");
    // The totals are the server's sums over the filter.
    ASSERT_TRUE(Again.cdsTotals->Active());
    EXPECT_FALSE(Again.cdsTotals->IsEmpty());
    // The sum is compared as the text held in the field, without a trip through a floating-point
    // number.
    EXPECT_EQ(Again.cdsTotals->FieldByName("PARAMVAL2")->Data().Text, "12.148");
}

} // namespace
