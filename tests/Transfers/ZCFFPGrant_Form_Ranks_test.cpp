// Budget provision from the indexes and the ranks of the budgets, on lines
// the test writes; the budget filter of the lines; the workstation as a
// picker of its lines.

#include "GrantTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;

// Tests write the lines themselves through LinesWith, or straight into LinesReply, and read the
// results by column. The reply has to be in place before Open, which loads it.
class GrantRanksTest : public GrantTest {
protected:
    // Lines of four budgets with these provisions and active-stage levels.
    void LinesWith(const std::vector<std::string>& Provision,
                   const std::vector<std::string>& Level) {
        LinesReply = "<LIST>";
        // Budget numbers run from 101 in the order given. Level is read with the same index, so it
        // must have at least as many entries as Provision.
        for (size_t I = 0; I < Provision.size(); ++I)
            LinesReply += R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID=")" +
                          std::to_string(101 + I) + R"(" BUDGPROVISION=")" + Provision[I] +
                          R"(" PART4=")" + Level[I] + R"("/>)";
        LinesReply += "</LIST>";
    }
};

TEST_F(GrantRanksTest, RanksAreDenseAndDescending) {
    struct Case {
        const char* name;
        std::vector<std::string> provision;
        std::vector<std::string> level;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    // Dense means no gap after a tie: 0.9, 1.2, 1.2, 0.7 gives 2, 1, 1, 3 and not 4 at the end.
    // The large values sit at and above 2147483647, the limit of a signed 32-bit number, and would
    // lose their order if narrowed to it. Equal levels all rank 1.
    const Case cases[] = {
        {"ties share a rank",
         {"0.9", "1.2", "1.2", "0.7"},
         {"1", "1", "1", "1"},
         {"2", "1", "1", "3"},
         {"1", "1", "1", "1"}},
        {"negative below zero",
         {"0", "-0.5", "0.3", "0"},
         {"0.4", "0.3", "0.2", "0.1"},
         {"2", "3", "1", "2"},
         {"1", "2", "3", "4"}},
        {"very large values keep their true rank",
         {"3000000000", "2147483647", "5", "2147483647"},
         {"0", "0", "0", "0"},
         {"1", "2", "3", "2"},
         {"1", "1", "1", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinesWith(c.provision, c.level);
        Open();
        EXPECT_EQ(Column(&Lines(), "RANKBEFORELEVELLING"), c.before);
        EXPECT_EQ(Column(&Lines(), "RANKAFTERLEVELLING"), c.after);
        // Each row needs a form that loads the new lines, so the old one is released completely
        // first.
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

TEST_F(GrantRanksTest, WithoutALevelColumnEveryBudgetRanksFirst) {
    // The fund has a line but no stage in it, which leaves the form without an active stage field.
    PartsReply = "<ZC_FFPGRANT><ZC_FUND_LINE2/></ZC_FFPGRANT>";
    LinesWith({"0.5", "0.7", "0.6", "0.2"}, {"1", "2", "3", "4"});
    TfrmZCFFPGrantList& F = Open();
    EXPECT_EQ(F.FActiveStageField, nullptr);
    EXPECT_EQ(F.FActiveStageFieldForRank, nullptr);
    // The levels 1 to 4 are in the lines but have no column to be ranked by, so all budgets tie at
    // 1. The rank before levelling does not depend on a stage and still follows the provision.
    EXPECT_THAT(Column(&Lines(), "RANKAFTERLEVELLING"), ElementsAre("1", "1", "1", "1"));
    EXPECT_THAT(Column(&Lines(), "RANKBEFORELEVELLING"), ElementsAre("3", "1", "2", "4"));
}

// Budget 103 stands for a level-5 total line of a fund that totals by fund.
TEST_F(GrantRanksTest, TotalLinesGetNoRankAndDoNotShiftTheOthers) {
    // Rows count from 0, so row 2 is budget 103. The level alone does not make it a total line
    // here; the fund's flag below is set as well.
    PlanningDM().ndsZCBudget->SetAsString(
        2, PlanningDM().ndsZCBudget->GetFieldIndex("BUDGLEVEL_ID"), "5");
    SetFundFlag("IS_CALC_TOTAL", "1");
    // The total line has the highest provision, 5, and the highest level, 9. If it were ranked, it
    // would take first place and push the other three down by one.
    LinesWith({"0.9", "1.2", "5", "0.7"}, {"1", "2", "9", "3"});
    TfrmZCFFPGrantList& F = Open();
    EXPECT_TRUE(F.FCalcTotalByFund);
    EXPECT_THAT(Column(&Lines(), "RANKBEFORELEVELLING"), ElementsAre("2", "1", "", "3"));
    EXPECT_THAT(Column(&Lines(), "RANKAFTERLEVELLING"), ElementsAre("3", "2", "", "1"));
}

TEST_F(GrantRanksTest, ProvisionIsTheTaxPotentialIndexOverTheExpenditureIndex) {
    // The three quotients are 1 / -2 = -0,5, then 1.5 / 0, which has to give 0 instead of failing,
    // and 0.9 / 1.2 = 0,75.
    LinesReply =
        R"(<LIST><ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="101" INP="1" IBR="-2"/>)"
        R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="102" INP="1.5" IBR="0"/>)"
        R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="103" INP="0.9" IBR="1.2"/></LIST>)";
    TfrmZCFFPGrantList& F = Open();
    // Visibility, enabling and hint are read after Update has run for the loaded grant.
    F.actRecalcIndex->Update();
    EXPECT_TRUE(F.actRecalcIndex->Visible());
    EXPECT_TRUE(F.actRecalcIndex->Enabled());
    EXPECT_EQ(F.actRecalcIndex->Hint(),
              "Автоматический расчет показателя Бюджетная обеспеченность");
    ASSERT_TRUE(F.actRecalcIndex->Execute());
    EXPECT_THAT(Column(&Lines(), "BUDGPROVISION_TOTAL"), ElementsAre("-0,5", "0", "0,75"));
    EXPECT_TRUE(F.HasUnsavedChanges()) << "the provision typed over by the index is a change";
}

// A sheet helper whose calculation sheet exists.
class TExistingSheet : public GrantTestKit::TSheetStub {
public:
    const std::string& Link() const override { return FLink; }
    void SetLink(const std::string& Value) override { FLink = Value; }
    // True whatever sheet the helper was made for, so the form finds a provision sheet among them.
    bool HasCalcBook() override { return true; }
    std::string GetMenuTemplates(const std::string&) override { return {}; }
    bool HasLocalCalcBook() const override { return false; }
    XmlElement CalcBook() override { return {}; }

private:
    std::string FLink;
};

TEST_F(GrantRanksTest, TheIndexActionGivesWayToTheProvisionSheet) {
    struct Case {
        const char* name;
        const char* noProvision;
        bool sheets;
        bool visible;
        bool enabled;
    };
    // The sheet takes precedence over the indexes: the action stays visible but is disabled.
    // Without a provision view both actions are hidden.
    const Case cases[] = {
        {"provision view", "0", false, true, true},
        {"provision from its calculation sheet", "0", true, true, false},
        {"no provision view", "1", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFFPGrantHelperMaker& Maker = ZCFFPGrantHelpers::HelperMaker();
        // The maker outlives the forms, so it is emptied for each row; otherwise the sheets of the
        // second row would still be there in the third.
        Maker = {};
        if (c.sheets) {
            Maker.CalcSheet = [](IClientObject*, TDataSet*, const std::string&) {
                return std::make_unique<TExistingSheet>();
            };
            // Both settings are needed: the factory supplies the sheet and this switch turns
            // calculation sheets on.
            Maker.CustomCalcEnabled = [] { return true; };
        }
        SetFundFlag("NO_BUDGPROVISION", c.noProvision);
        TfrmZCFFPGrantList& F = Open();
        EXPECT_EQ(F.FHasBudgProvisionCalcBook, c.sheets);
        F.actRecalcIndex->Update();
        F.actRecalcRank->Update();
        EXPECT_EQ(F.actRecalcIndex->Visible(), c.visible);
        EXPECT_EQ(F.actRecalcRank->Visible(), c.visible);
        // For a hidden action the enabled state is not compared, so the value in the last row
        // carries no meaning.
        if (c.visible) {
            EXPECT_EQ(F.actRecalcIndex->Enabled(), c.enabled);
        }
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

// Budget 102 stands for a level-5 total line of a fund that totals by fund.
TEST_F(GrantRanksTest, TotalLinesGetNoProvisionFromTheIndexes) {
    // Row 1 is budget 102, as rows count from 0.
    PlanningDM().ndsZCBudget->SetAsString(
        1, PlanningDM().ndsZCBudget->GetFieldIndex("BUDGLEVEL_ID"), "5");
    SetFundFlag("IS_CALC_TOTAL", "1");
    // Budget 102 could be worked out as 3 / 1 = 3 and also brings a provision of 7, so the 0
    // expected below shows that neither is used. The indexes of budget 103 are written with commas
    // here and must still give 0,75.
    LinesReply =
        R"(<LIST><ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="101" INP="1" IBR="2"/>)"
        R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="102" INP="3" IBR="1" BUDGPROVISION="7"/>)"
        R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="103" INP="0,9" IBR="1,2"/></LIST>)";
    TfrmZCFFPGrantList& F = Open();
    ASSERT_TRUE(F.actRecalcIndex->Execute());
    EXPECT_THAT(Column(&Lines(), "BUDGPROVISION_TOTAL"), ElementsAre("0,5", "0", "0,75"));
    // Run after the index action, so the ranks follow the new provisions: 0,75 is first, 0,5
    // second, and the total line stays blank.
    ASSERT_TRUE(F.actRecalcRank->Execute());
    EXPECT_THAT(Column(&Lines(), "RANKBEFORELEVELLING"), ElementsAre("2", "", "1"));
}

TEST_F(GrantRanksTest, BudgetFilterShowsTheChosenBudgetsOnly) {
    TfrmZCFFPGrantList& F = Open();
    // Setting the value does not filter by itself here; the lines are checked once
    // ApplyBudgetFilter has run. Several budgets are given as one comma-separated text.
    F.edtZCBudget->SetValue(Variant("102,104"));
    F.ApplyBudgetFilter();
    EXPECT_THAT(Column(&Lines(), "ZC_BUDGET_ID"), ElementsAre("102", "104"));
    // Restoring has to do two things: bring all lines back and empty the edit, which would
    // otherwise show a filter no longer in force.
    F.actRestoreFilter->Execute();
    EXPECT_THAT(Column(&Lines(), "ZC_BUDGET_ID"), ElementsAre("101", "102", "103", "104"));
    EXPECT_TRUE(F.edtZCBudget->IsEmpty());
    F.edtZCBudgGroup->SetValue(Variant("-1"));
    F.ApplyBudgetFilter();
    EXPECT_EQ(Lines().RecordCount(), 4) << "all groups is no filter";
}

TEST_F(GrantRanksTest, PickerChoosesLinesByKeyAndAnswersTheirValues) {
    // The form is created under its picker name, so the filter parameters that Open normally
    // passes are loaded by hand.
    Module = Kernel.CreateTopLevelObject("ZCFFPGrantReference", "");
    Module.As<ILoadFilterParams>()->loadFilterParams(FilterParams("7", "3", 0), false);
    TfrmZCFFPGrantList& F = Form();
    IReferenceHandler& Handler = F;
    // One key found is enough for true. The unknown 999 is passed over and does not appear among
    // the values read back.
    EXPECT_TRUE(Handler.Select("ZC_BUDGET_ID", Variant("102,104,999")));
    EXPECT_EQ(VarToStr(Handler.GetFieldValues("ZC_BUDGET_ID")), "102,104");
    // When no key is found the answer is false, and the earlier choice of 102 and 104 is dropped
    // as well.
    EXPECT_FALSE(Handler.Select("ZC_BUDGET_ID", Variant("999")));
    EXPECT_EQ(F.frEditor->Grid->SelectedRows().Count(), 0);
    // With nothing selected the values come from the current line, so the cursor is put on a
    // budget that was not chosen before.
    ASSERT_TRUE(Lines().Locate("ZC_BUDGET_ID", Variant("103")));
    EXPECT_EQ(VarToStr(Handler.GetFieldValues("ZC_BUDGET_ID")), "103")
        << "none chosen: the current line";
    const std::string Names = Handler.GetFieldNames();
    // The keys of the filter follow the fields of the line, so whoever picks a line also learns
    // the version, fund and period it belongs to.
    EXPECT_TRUE(Names.ends_with(";ZC_VER_ID;ZC_FUND_ID;PERIOD")) << Names;

    F.SelectAction->Update();
    EXPECT_TRUE(F.SelectAction->Enabled());
    // Takes effect at once: the action is checked without another Update.
    F.SetRefReadOnly(true);
    EXPECT_FALSE(F.SelectAction->Enabled());
    F.SetRefMultiSelect(true);
    EXPECT_TRUE(F.FIsRefMultiSelect);
}

} // namespace
