/*
 * Exercises the base list form through a small subclass that supplies its own request parameter
 * and auto-open answer. Init names the reference and says whether the form serves as a picker;
 * RefreshList then has the subclass fill the parameters and sends the list request.
 * FStopAutoRefresh holds back reloads caused by filters, and the tests count requests to prove it.
 * The scripted server and user are declared before the form, so they outlive it.
 */
#include "Planning/PlStdList_Form.h"

#include "platform/db/Dbutils.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A planning list as the source-data list uses the base: its own parameters,
// its own switch.
class TTestPlList : public TPlStdListForm {
public:
    // The data set gets its columns here, matching the ID and CAPTION attributes in the scripted
    // reply.
    explicit TTestPlList(TComponent* AOwner) : TPlStdListForm(AOwner) {
        Dbutils::AddLargeintField(cds, "ID");
        Dbutils::AddStringField(cds, "CAPTION", 100);
    }
    std::string ClassName() const override { return "TTestPlList"; }

    // Gives the tests access to the inherited switch, which is set directly without triggering a
    // reload.
    void SetStopAutoRefresh(bool Value) { FStopAutoRefresh = Value; }
    bool StopAutoRefresh() const { return FStopAutoRefresh; }
    bool AutoOpen = true;
    // Counts how often the parameters were filled, to compare with the number of loads.
    int Filled = 0;

    bool GetAutoOpen() override { return AutoOpen; }

protected:
    void FillDataStoreParams() override {
        ++Filled;
        // The value set here shows up as the owner_id attribute of the list request.
        DataStore()->Params().SetValues("owner_id", "7");
    }
};

struct PlStdListTest : ::testing::Test {
    ScriptedServer server;
    ScriptedUser user;
    std::unique_ptr<TTestPlList> form = MakeForm<TTestPlList>();
};

TEST_F(PlStdListTest, StartsRefreshingAndAtItsMinimumSize) {
    EXPECT_FALSE(form->StopAutoRefresh());
    EXPECT_TRUE(form->GetFilterAutoRefresh());
    EXPECT_EQ(form->Constraints()->MinWidth(), 308);
    EXPECT_EQ(form->Constraints()->MinHeight(), 182);
}

// In the table, the filter refresh is simply the opposite of stop. The automatic refresh needs
// stop off and autoOpen on, except that a picker whose list is not yet open refreshes whatever
// those two say.
TEST_F(PlStdListTest, AutoRefreshFollowsTheSwitchThePickerAndTheOpenList) {
    struct Case {
        const char* name;
        bool picker, listOpen, stop, autoOpen;
        bool filterRefresh, autoRefresh;
    } cases[] = {
        {"list", false, false, false, true, true, true},
        {"list stopped", false, false, true, true, false, false},
        {"open list stopped", false, true, true, true, false, false},
        {"list not opening itself", false, false, false, false, true, false},
        {"picker not yet open, stopped", true, false, true, false, false, true},
        {"picker not yet open", true, false, false, true, true, true},
        {"open picker stopped", true, true, true, true, false, false},
        {"open picker", true, true, false, true, true, true},
        {"open picker not opening itself", true, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = MakeForm<TTestPlList>();
        f->Init("PLANINREFDATA", nullptr, "", c.picker);
        if (c.listOpen) {
            // The list is opened locally from field definitions, so the open state is reached
            // without a server request.
            f->DataStore()->AddFieldDef("ID", ftLargeint);
            f->DataStore()->AddFieldDef("CAPTION", ftString, 100);
            f->DataStore()->SetActive(true);
            f->cds->Open();
        }
        f->SetStopAutoRefresh(c.stop);
        f->AutoOpen = c.autoOpen;
        EXPECT_EQ(f->GetFilterAutoRefresh(), c.filterRefresh);
        EXPECT_EQ(f->GetIsAutoRefresh(), c.autoRefresh);
    }
}

TEST_F(PlStdListTest, EveryLoadWritesTheListsOwnParameters) {
    form->Init("PLANINREFDATA", nullptr, "", false);
    server.On()
        .RefName("PLANINREFDATA")
        .Action("list")
        .Reply(
            R"(<LIST ref_name="PLANINREFDATA" RECORD_COUNT="1"><PLANINREFDATA ID="1" CAPTION="Показатель"/></LIST>)");
    form->RefreshList(true);
    // One load fills the parameters exactly once, before the request goes out with them.
    EXPECT_EQ(form->Filled, 1);
    server.ExpectRequests({R"(<REFERENCE ref_name="PLANINREFDATA" action="list" owner_id="7"/>)"});
    EXPECT_EQ(form->cds->RecordCount(), 1);
}

TEST_F(PlStdListTest, StoppedListIgnoresFilterChanges) {
    form->Init("PLANINREFDATA", nullptr, "", false);
    server.On()
        .RefName("PLANINREFDATA")
        .Action("list")
        .Reply(R"(<LIST ref_name="PLANINREFDATA" RECORD_COUNT="0"/>)");
    form->RefreshList(true);
    form->SetStopAutoRefresh(true);
    form->FilterControlClick(nullptr);
    // The count stays at 1 from the explicit load, so the click while stopped sent nothing. After
    // the switch is released, the same click makes it 2.
    EXPECT_EQ(server.RequestCount(), 1u);
    form->SetStopAutoRefresh(false);
    form->FilterControlClick(nullptr);
    EXPECT_EQ(server.RequestCount(), 2u);
    // Two fills for two requests: the ignored click did not touch the parameters either.
    EXPECT_EQ(form->Filled, 2);
}

} // namespace
