// The budget levels a consolidation of levels takes in, from the planning
// data module's consolidation levels.

#include "Planning/PlanningUtils.h"

#include "platform/sys/Planning_dm.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ConsolidationLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Record 11 mixes flags set to "0" with flags left out (4 and 6); both mean the level is
        // not taken in. Record 13 has no flags at all.
        PlanningDM().ndsPlVaultBudgLevel->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><L ID="11" BUDGLEVEL_1="0" BUDGLEVEL_2="1" BUDGLEVEL_3="1" BUDGLEVEL_5="1" BUDGLEVEL_7="0"/>)"
            R"(<L ID="12" BUDGLEVEL_1="1" BUDGLEVEL_2="1" BUDGLEVEL_3="1" BUDGLEVEL_4="1" BUDGLEVEL_5="1" )"
            R"(BUDGLEVEL_6="1" BUDGLEVEL_7="1"/><L ID="13"/></LIST>)"));
    }
    void TearDown() override {
        // The data module outlives the test, so both the client data set and its store are emptied
        // for the next one.
        PlanningDM().cdsPlVaultBudgLevel->Close();
        PlanningDM().ndsPlVaultBudgLevel->Clear();
    }
};

TEST_F(ConsolidationLevelsTest, ListsTheFlaggedLevels) {
    struct Case {
        const char* ID;
        const char* Levels;
    };
    // Levels come out in ascending order, separated by commas, and a record without flags gives an
    // empty string.
    for (const Case& C : {Case{"11", "2,3,5"}, Case{"12", "1,2,3,4,5,6,7"}, Case{"13", ""}}) {
        SCOPED_TRACE(C.ID);
        EXPECT_EQ(PlanningUtils::GetConsolidationBudgetLevels(Variant(C.ID)), C.Levels);
    }
}

TEST_F(ConsolidationLevelsTest, UnknownLevelListsTheCurrentRecord) {
    // This call makes record 12 current. The failed search for 99 leaves it there, so its levels
    // are listed again.
    EXPECT_EQ(PlanningUtils::GetConsolidationBudgetLevels(Variant("12")), "1,2,3,4,5,6,7");
    EXPECT_EQ(PlanningUtils::GetConsolidationBudgetLevels(Variant("99")), "1,2,3,4,5,6,7");
}

TEST(ConsolidationLevels, NoLevelsGiveNothing) {
    // With no records there is no current one to fall back on.
    PlanningDM().ndsPlVaultBudgLevel->Clear();
    EXPECT_EQ(PlanningUtils::GetConsolidationBudgetLevels(Variant("11")), "");
}

} // namespace
