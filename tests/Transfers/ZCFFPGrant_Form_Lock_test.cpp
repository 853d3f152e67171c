// The lock with its balance check, the lines it keeps from editing, the
// user's form parameters written and restored, and the question before
// unsaved lines are closed away.

#include "GrantTestKit.h"

#include "platform/sys/UserSettings.h"
#include "platform/vcl/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;

// Fragments of the two balance questions, enough to match them. The parts question comes first;
// the column question follows once it is answered with Yes.
const char* const PartsQuestion = "составляющих. Продолжить?";
const char* const ColumnQuestion = "колонки \"Объем дотаций\". Продолжить?";

class GrantLockTest : public GrantTest {
protected:
    void SetUp() override {
        GrantTest::SetUp();
        // The lines add up to 30 + 30 = 60 in PART1 and 20 + 20 = 40 in PART11, 100 in all, so a
        // fund amount of 100 is in balance. Budget 102 also pays a negative transfer of 5, which
        // the test of locked lines needs.
        UseTwoBalancedParts(
            R"(<LIST ref_name="ZC_FFPGRANT_LINE">)"
            R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="101" PART1="30" PART11="20"/>)"
            R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="102" PART1="30" PART11="20" NEGTRANSFERTAMOUNT="5"/>)"
            R"(</LIST>)");
    }
};

TEST_F(GrantLockTest, LockTogglesAfterTheBalanceCheck) {
    struct Case {
        const char* name;
        bool balanced;
        int answer; // to the balance questions; 0: none asked
        bool startsLocked;
        bool endsLocked;
        const char* caption;
    };
    const Case cases[] = {
        {"balanced: locked without a question", true, 0, false, true, "Разблокировать"},
        {"balanced: unlocked without a question", true, 0, true, false, "Заблокировать"},
        {"off balance, accepted: locked", false, IDYES, false, true, "Разблокировать"},
        {"off balance, declined: stays unlocked", false, IDNO, false, false, "Заблокировать"},
        {"off balance, declined: stays locked", false, IDNO, true, true, "Разблокировать"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCFFPGrantList& F = Open();
        // Sets the starting state directly, without the balance check that Execute() goes through.
        F.actLockEdit->SetChecked(c.startsLocked);
        if (!c.balanced)
            F.edtFundAmount->SetValue(Currency(90));
        // Declining the first question ends the check, so an answer to the second one is queued
        // just for Yes.
        if (c.answer != 0)
            User.AnswerMessage(c.answer, PartsQuestion);
        if (c.answer == IDYES)
            User.AnswerMessage(IDYES, ColumnQuestion);
        F.actLockEdit->Execute();
        EXPECT_EQ(F.actLockEdit->Checked(), c.endsLocked);
        // The caption is set by the action's update and tells what the next click will do, so a
        // locked form offers to unlock.
        F.actLockEdit->Update();
        EXPECT_EQ(F.actLockEdit->Caption(), c.caption);
        EXPECT_EQ(F.actLockEdit->Hint(), c.caption);
    }
}

TEST_F(GrantLockTest, LockedLinesAndLinesPayingANegativeTransfer) {
    TfrmZCFFPGrantList& F = Open();
    Lines().Locate("ZC_BUDGET_ID", Variant("101"));
    // The argument decides whether a negative transfer counts: false locks budget 102, true lets
    // it pass. The workstation's own lock holds even with true.
    EXPECT_FALSE(F.IsLineLocked(false));
    Lines().Locate("ZC_BUDGET_ID", Variant("102"));
    EXPECT_TRUE(F.IsLineLocked(false)) << "it pays a negative transfer";
    EXPECT_FALSE(F.IsLineLocked(true));
    F.actLockEdit->SetChecked(true);
    EXPECT_TRUE(F.IsLineLocked(true));
    F.actLockEdit->SetChecked(false);
    Lines().Close();
    EXPECT_FALSE(F.IsLineLocked(false)) << "no lines";
}

TEST_F(GrantLockTest, FormParametersAreWrittenInTheirOrder) {
    TfrmZCFFPGrantList& F = Open("7", "3", 2);
    F.edtZCBudget->SetValue(Variant("101,102"));
    F.actLockEdit->SetChecked(true);
    // edtLevelling counts from 0 and the stored names from 1, so index 2 is written as
    // edtLeveling3, spelled with one l. Stored settings are found by these names, so changing them
    // would lose what users have saved.
    F.edtLevelling[2]->SetAccuracy(3);
    TStringList Params;
    F.GetFormParams(Params);
    std::vector<std::string> Own;
    // The first four entries are skipped; the rest, from index 4 on, is compared as a whole, order
    // included.
    for (int I = 4; I < Params.Count(); ++I)
        Own.push_back(Params[I]);
    EXPECT_THAT(Own,
                ElementsAre("edtZCFund.Value=7", "edtZCVer.Value=3", "edtZCBudget.Value=101,102",
                            "actLockEdit.Checked=1", "actFilter.Checked=0", "edtPeriod.ItemIndex=2",
                            "edtLeveling1.Accuracy=4", "edtLeveling2.Accuracy=4",
                            "edtLeveling3.Accuracy=3", "edtLeveling4.Accuracy=4",
                            "edtLeveling5.Accuracy=4"));
}

TEST_F(GrantLockTest, StoredParametersOpenTheWorkstationOnTheirFilter) {
    TStringList Stored;
    for (const char* Line :
         {"edtZCFund.Value=7", "edtZCVer.Value=3", "edtZCBudget.Value=101", "actLockEdit.Checked=1",
          "actFilter.Checked=1", "edtPeriod.ItemIndex=1", "edtLeveling2.Accuracy=3",
          "edtLeveling3.Accuracy=x"})
        Stored.Add(Line);
    // Written before the module is created, because the form reads its settings while it opens.
    UserSettings().WriteSection(FormSettings, Stored);
    Module = Kernel.CreateTopLevelObject("ZCFFPGrantModule", "");
    TfrmZCFFPGrantList& F = Form();
    EXPECT_EQ(VarToStr(F.FOldFundValue), "7");
    EXPECT_EQ(VarToStr(F.FOldVerValue), "3");
    EXPECT_EQ(VarToStr(F.FOldPeriodValue), "1");
    EXPECT_EQ(Lines().RecordCount(), 1) << "the budget filter applies";
    EXPECT_TRUE(F.actLockEdit->Checked());
    EXPECT_TRUE(F.pnlTop->Visible());
    EXPECT_EQ(F.edtLevelling[1]->Accuracy(), 3);
    EXPECT_EQ(F.edtLevelling[2]->Accuracy(), 2) << "not a number: two decimals";
    EXPECT_EQ(F.edtLevelling[0]->Accuracy(), 2) << "missing: two decimals";
}

// A lock kept from an earlier session was checked against other figures:
// the balance is checked again once the grant is loaded.
TEST_F(GrantLockTest, RestoredLockIsCheckedAgainstTheFiguresLoaded) {
    // An answer of 0 means that no question may come up. Declining does not stop the load; it
    // takes the restored lock off.
    struct Case {
        const char* name;
        const char* fundAmount;
        int answer;
        bool locked;
    };
    const Case cases[] = {
        {"in balance", "100", 0, true},
        {"off balance, accepted", "90", IDYES, true},
        {"off balance, declined", "90", IDNO, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList Stored;
        Stored.Add("edtZCFund.Value=7");
        Stored.Add("edtZCVer.Value=3");
        Stored.Add("edtPeriod.ItemIndex=0");
        Stored.Add("actLockEdit.Checked=1");
        UserSettings().WriteSection(FormSettings, Stored);
        // The parts are fixed at 60 and 40, so the fund amount alone decides the balance: 100
        // fits, 90 is 10 short.
        GrantReply = std::string(R"(<ZC_FFPGRANT ID="55" FUNDAMOUNT=")") + c.fundAmount +
                     R"(" PART1_AMT="60" PART2_AMT="40"/>)";
        if (c.answer != 0)
            User.AnswerMessage(c.answer, PartsQuestion);
        if (c.answer == IDYES)
            User.AnswerMessage(IDYES, ColumnQuestion);
        // Creating the module restores the settings and loads the grant, so the questions come up
        // in this call and their answers must be queued by now.
        Module = Kernel.CreateTopLevelObject("ZCFFPGrantModule", "");
        EXPECT_EQ(Form().actLockEdit->Checked(), c.locked);
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

TEST_F(GrantLockTest, RestoredPlanningYearAndFlags) {
    struct Case {
        const char* name;
        const char* text;
        int index;
        bool locked;
    };
    // An index that is no number or lies beyond the list becomes -1, nothing chosen. 4294967297 is
    // 2^32 + 1, whose low 32 bits give 1, so it chooses index 1. The same texts go to the lock,
    // which stays off because none of them is exactly "1".
    const Case cases[] = {
        {"a year", "2", 2, false},
        {"not a number", "второй", -1, false},
        {"off the list", "7", -1, false},
        {"low 32 bits of a 64-bit text", "4294967297", 1, false},
        {"a lock other than 1", "true", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCFFPGrantList& F = Open();
        TStringList Params;
        Params.SetValues("edtPeriod.ItemIndex", c.text);
        Params.SetValues("actLockEdit.Checked", c.text);
        F.SetFormParams(Params);
        EXPECT_EQ(F.edtPeriod->ItemIndex(), c.index);
        EXPECT_EQ(F.actLockEdit->Checked(), c.locked);
        // The controls take the values but the accepted period stays at 0, so restoring parameters
        // does not itself start a load.
        EXPECT_EQ(VarToStr(F.FOldPeriodValue), "0") << "nothing reloads";
    }
}

TEST_F(GrantLockTest, ClosingWithUnsavedLinesAsks) {
    struct Case {
        const char* name;
        bool modified;
        int answer;
        bool closes;
    };
    const Case cases[] = {
        {"nothing unsaved", false, 0, true},
        {"OK drops the edits", true, IDOK, true},
        {"Cancel keeps the form", true, IDCANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCFFPGrantList& F = Open();
        F.frEditor->SetModified(c.modified);
        if (c.answer != 0)
            User.AnswerMessage(c.answer, "Несохраненные изменения будут потеряны! Продолжить ?",
                               ScriptedUser::TextMatch::Exact);
        EXPECT_EQ(F.CloseQuery(), c.closes);
        // Unsaved changes remain in one case, the refused close; agreeing to close clears them.
        EXPECT_EQ(F.HasUnsavedChanges(), c.modified && !c.closes);
    }
}

} // namespace
