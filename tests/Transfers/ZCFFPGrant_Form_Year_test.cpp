// The planning-year switch with its question, the rollback of a refused
// change, the budget filter of the lines, and the form's own events: shown,
// closed, its settings restored, the dependent data recalculated.

#include "GrantTestKit.h"

#include "platform/sys/UserSettings.h"
#include "platform/vcl/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;

// Changes the grant form's filter and fires its window events, and judges the result by the
// requests sent as much as by the controls. A test opens the form, clears the recorded requests,
// acts, and then counts the grant loads with Reads; without the clear, the load made by opening
// would be counted too. The form remembers the filter twice, in its old values and in its rollback
// values, and both have to agree with what is on screen after a change, a refusal or a rollback.
const char* const SwitchQuestion =
    "Имеются несохраненные изменения. Список будет очищен. Сохранить изменения ?";

class GrantYearTest : public GrantTest {
protected:
    void SetUp() override {
        GrantTest::SetUp();
        // Both lines carry 30 and 20, which makes 60 and 40 for the two parts. They differ in the
        // budget alone, and the filter test tells them apart by it.
        UseTwoBalancedParts(
            R"(<LIST ref_name="ZC_FFPGRANT_LINE">)"
            R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="101" PART1="30" PART11="20"/>)"
            R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="102" PART1="30" PART11="20"/>)"
            R"(</LIST>)");
    }
    // Counts the grant loads since the last Server.Clear. A request counts only if it starts with
    // this text, so action has to be the first attribute; each match adds 1.
    size_t Reads() {
        size_t N = 0;
        for (const std::string& R : Server.Requests())
            N += R.rfind("<ZC_FFPGRANT action=\"get_id\"", 0) == 0;
        return N;
    }
};

TEST_F(GrantYearTest, YearSwitchAsksAboutUnsavedLines) {
    struct Case {
        const char* name;
        bool modified;
        int answer; // 0: no question
        int shown;  // the year selected afterwards
        size_t reads;
        bool saved;
    };
    // Yes expects one load more than No: the save brings a load of its own besides that of the new
    // year. Cancel puts the selection back from 2 to 0.
    const Case cases[] = {
        {"nothing unsaved: switched without a question", false, 0, 2, 1, false},
        {"Cancel: the year shown stays, nothing reloads", true, IDCANCEL, 0, 0, false},
        {"No: the edits are dropped, the year loads", true, IDNO, 2, 1, false},
        {"Yes: saved, then the year loads", true, IDYES, 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCFFPGrantList& F = Open("7", "3", 0);
        Server.On().Name("TASK").Reply("<TASK/>");
        // The flag is set by hand, without editing a line; it is what decides whether the question
        // comes.
        F.frEditor->SetModified(c.modified);
        // Drops the requests recorded so far but not the replies: the TASK reply set above is
        // still needed when the answer is Yes.
        Server.Clear();
        if (c.answer != 0)
            User.AnswerMessage(c.answer, SwitchQuestion, ScriptedUser::TextMatch::Exact);
        F.edtPeriod->SelectByUser(2);
        EXPECT_EQ(F.edtPeriod->ItemIndex(), c.shown);
        // The remembered year follows the control in each case, after Cancel as well. Were they to
        // differ, the form would hold a year that is not the one shown.
        EXPECT_EQ(VarToStr(F.FOldPeriodValue), std::to_string(c.shown));
        EXPECT_EQ(Reads(), c.reads);
        bool Saved = false;
        // A save is recognised by its TASK request; position 0 makes this a test of how the text
        // starts.
        for (const std::string& R : Server.Requests())
            Saved = Saved || R.rfind("<TASK>", 0) == 0;
        EXPECT_EQ(Saved, c.saved);
        // After Cancel no year was loaded, so the rollback value is checked only where the switch
        // went through.
        if (c.shown == 2) {
            EXPECT_EQ(VarToStr(F.FRollbackPeriodValue), "2") << "what is shown now";
        }
        // Lets go of this case's form before the next one opens: first the reference, then the
        // kernel's objects, then those waiting to be released.
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

TEST_F(GrantYearTest, SameYearDoesNothing) {
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    // With unsaved changes a real switch would ask, so the absence of a question shows that the
    // same year is not taken as a change.
    F.frEditor->SetModified(true);
    Server.Clear();
    F.edtPeriod->SelectByUser(1);
    EXPECT_TRUE(Server.Requests().empty());
    EXPECT_TRUE(User.Shown().empty());
}

TEST_F(GrantYearTest, RollbackPutsTheFilterBackSilently) {
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    // Takes the snapshot that RollbackFilter goes back to: fund 7, version 3, year 1.
    F.SaveRollbackValues();
    int Changes = 0;
    // Counters take the place of the form's own handlers, so the changes below neither load nor
    // ask anything.
    F.edtZCFund->OnChange = [&Changes](TObject*) { ++Changes; };
    F.edtPeriod->OnChange = [&Changes](TObject*) { ++Changes; };
    F.edtZCFund->SetValue(Variant("8"));
    // The old values are moved along by hand, as if the change had already been accepted. The
    // rollback has to restore them together with the controls.
    F.FOldFundValue = Variant("8");
    F.edtPeriod->SetItemIndex(2);
    F.FOldPeriodValue = Variant(int64_t{2});
    // The changes made by the set-up are not of interest, only those of the rollback.
    Changes = 0;
    F.RollbackFilter();
    EXPECT_EQ(F.edtZCFund->ValueText(), "7");
    EXPECT_EQ(VarToStr(F.FOldFundValue), "7");
    EXPECT_EQ(F.edtPeriod->ItemIndex(), 1);
    EXPECT_EQ(VarToStr(F.FOldPeriodValue), "1");
    EXPECT_EQ(VarToStr(F.FOldVerValue), "3");
    // A handler running here would treat the restored values as a new choice by the user.
    EXPECT_EQ(Changes, 0) << "no change handler ran";
}

TEST_F(GrantYearTest, BudgetFilterHidesLinesWithoutReloading) {
    TfrmZCFFPGrantList& F = Open();
    // Group 1 stands for budgets 101 and 102, which the form has to ask the server for.
    Server.On()
        .Name("REFERENCE")
        .RefName("ZC_BUDGGROUP")
        .Action("read")
        .Reply(
            R"(<ZC_BUDGGROUP ID="1"><ZC_BUDGET><ZC_BUDGET ID="101"/><ZC_BUDGET ID="102"/></ZC_BUDGET></ZC_BUDGGROUP>)");
    struct Case {
        const char* name;
        const char* budgets;
        const char* groups;
        std::vector<std::string> shown;
        int held;
    };
    // In the second case the budget gives 101 and the group gives 101 and 102: three IDs, of which
    // two are held. An empty list means no filter, not that no line is shown.
    const Case cases[] = {
        {"a budget", "101", "", {"101"}, 1},
        {"a budget also in the group: held once", "101", "1", {"101", "102"}, 2},
        {"-1 of the groups is no filter", "", "-1", {"101", "102"}, 0},
        {"both empty: every line", "", "", {"101", "102"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        F.edtZCBudget->SetValue(Variant(c.budgets));
        F.edtZCBudgGroup->SetValue(Variant(c.groups));
        Server.Clear();
        F.edtZCBudgetClick(F.edtZCBudget);
        EXPECT_EQ(Column(&Lines(), "ZC_BUDGET_ID"), c.shown);
        EXPECT_EQ(F.FBudgFiltList.Count(), c.held);
        EXPECT_EQ(Reads(), 0u) << "no reload";
    }
    // Narrows the list to one line first, so that restoring the filter has something to undo.
    F.edtZCBudget->SetValue(Variant("102"));
    F.ApplyBudgetFilter();
    F.actRestoreFilter->Execute();
    EXPECT_TRUE(F.edtZCBudget->IsEmpty());
    EXPECT_EQ(Column(&Lines(), "ZC_BUDGET_ID"), (std::vector<std::string>{"101", "102"}));
}

TEST_F(GrantYearTest, RestoreSettingsKeepsTheFilterOnScreenAndReloads) {
    TStringList Stored;
    // The stored fund and year differ from the 7 and 1 on screen, so a filter taken from the
    // settings would show at once.
    Stored.Add("edtZCFund.Value=8");
    Stored.Add("edtPeriod.ItemIndex=2");
    Stored.Add("Width=1000");
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    // Written after Open, so the values are there for RestoreParams and cannot have shaped the
    // opening.
    UserSettings().WriteSection(FormSettings, Stored);
    Server.Clear();
    F.RestoreParams();
    EXPECT_EQ(F.edtZCFund->ValueText(), "7");
    EXPECT_EQ(F.edtPeriod->ItemIndex(), 1);
    EXPECT_EQ(F.Width(), 1000) << "the form's own settings come back";
    // One load in all, although the stored settings name two filter controls.
    EXPECT_EQ(Reads(), 1u);
    EXPECT_FALSE(F.FRestoreAll);
    // Restoring again with nothing stored leaves the flag clear too.
    UserSettings().EraseSection(FormSettings);
    F.RestoreParams();
    EXPECT_FALSE(F.FRestoreAll);
}

TEST_F(GrantYearTest, ShowMakesTheHelpersAndCloseFreesTheBooks) {
    SysDM().SetSysParam("zelcor.distribution_on_stage", "1");
    int Books = 0;
    // The maker of Excel books is replaced by one that counts its calls and hands out stored
    // books.
    ZCFFPGrantHelpers::HelperMaker().ExcelBook = [&Books](IClientObject* Owner, TDataSet* Rows,
                                                          const TExcelHelperSettings& Settings) {
        ++Books;
        return std::make_unique<TStoredXLBook>(Owner, Rows, Settings, false);
    };
    TfrmZCFFPGrantList& F = Open();
    // Books made while opening do not count; the ten expected below come from Show alone.
    Books = 0;
    F.Show();
    EXPECT_TRUE(F.FDistributionOnStage);
    EXPECT_EQ(Books, 10) << "the Excel books made anew";
    EXPECT_NE(F.Part1XLHelper, nullptr);
    F.Close();
    // Close leaves null in the helper pointers and not the address of a freed book, so they can be
    // tested afterwards.
    EXPECT_EQ(F.Part1XLHelper, nullptr);
    EXPECT_EQ(F.BudgProvisionXLHelper, nullptr);
}

TEST_F(GrantYearTest, DependentDataOfTheGrantIsRecalculated) {
    TfrmZCFFPGrantList& F = Open();
    Server.On()
        .Name("SPREADSHEET")
        .Action("recalc_fact_table")
        .Reply(R"(<SPREADSHEET FACT_TABLE="ZC_FFPGRANT" RECALCULATED="0"/>)");
    Server.Clear();
    F.btnCCRecalc->Click();
    // The request names the fact table alone: neither the grant's ID nor the filter goes with it.
    Server.ExpectRequests(
        {R"(<SPREADSHEET action="recalc_fact_table" FACT_TABLE="ZC_FFPGRANT"/>)"});
}

} // namespace
