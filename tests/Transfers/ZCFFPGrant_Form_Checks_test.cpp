// The checks before saving: the fund balance questions, the regional rules,
// the column sums they compare and their rounding, the save and cancel
// actions around them, and the amount edits that mark the lines changed.

#include "GrantTestKit.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Spin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;

// One line of the two-part fund: its budget, its grant of stage 1 of part 1
// (PART1), of part 2 (PART11) and its first normative sum (NORM2).
struct TLine {
    // The texts are put into the XML as written, so a case can use more decimals than an amount
    // shows, such as 0.125.
    const char* Budget;
    const char* Part1;
    const char* Part11;
    const char* Norm2 = "0";
};

// Each line gets the same grant identifier, 55, which is also the ID in the fixture's grant reply,
// so the lines belong to the grant that is opened.
std::string LinesList(const std::vector<TLine>& Rows) {
    std::string Text = R"(<LIST ref_name="ZC_FFPGRANT_LINE">)";
    for (const TLine& L : Rows)
        Text += std::string(R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID=")") + L.Budget +
                R"(" PART1=")" + L.Part1 + R"(" PART11=")" + L.Part11 + R"(" NORM2=")" + L.Norm2 +
                R"("/>)";
    return Text + "</LIST>";
}

const char* const PartsQuestion =
    "Значение поля \"Объем фонда\" не равно сумме значений полей его составляющих. Продолжить?";
const char* const ColumnQuestion = "Значение поля \"Объем фонда\" не равно итоговому значению "
                                   "колонки \"Объем дотаций\". Продолжить?";

class GrantChecksTest : public GrantTest {
protected:
    // The starting grant balances in every comparison: the parts 60 + 40 give the fund amount of
    // 100, and the two lines give 30 + 30 for part 1 and 20 + 20 for part 2. Each test then breaks
    // just what it wants to be asked about. The replies take effect at Open, so a test that
    // replaces them must do so before that.
    void SetUp() override {
        GrantTest::SetUp();
        PartsReply = ReadFixture("Transfers/fund_parts_two.xml");
        GrantReply = R"(<ZC_FFPGRANT ID="55" FUNDAMOUNT="100" PART1_AMT="60" PART2_AMT="40"/>)";
        LinesReply = LinesList({{"101", "30", "20"}, {"102", "30", "20"}});
    }
};

TEST_F(GrantChecksTest, RoundSumKeepsTwoDecimalsHalvesAwayFromZero) {
    struct Case {
        double in;
        double out;
    };
    // The pairs sit on both sides of the half: 0.0049 falls to 0 and 0.005 rises to 0.01, with the
    // same distance below zero. 12.3449 must become 12.34 in one step; rounding to three decimals
    // first would give 12.345 and then 12.35.
    const Case cases[] = {{0.25, 0.25}, {0.005, 0.01},         {-0.005, -0.01},
                          {0.0049, 0},  {-0.0049, 0},          {-0.0051, -0.01},
                          {1.995, 2},   {-1.995, -2},          {12.3449, 12.34},
                          {0, 0},       {-1234.5678, -1234.57}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TfrmZCFFPGrantList::RoundSum(Currency(c.in)), Currency(c.out));
    }
}

TEST_F(GrantChecksTest, ColumnSumsAreRoundedToTwoDecimals) {
    struct Case {
        const char* name;
        std::vector<TLine> lines;
        double sum;
    };
    // The lines are added up first and the total is rounded once. Two times 0.125 gives 0.25,
    // while rounding each line first would give 0.13 + 0.13 = 0.26.
    const Case cases[] = {
        {"two halves of a cent", {{"101", "0.125", "0"}, {"102", "0.125", "0"}}, 0.25},
        {"half a cent", {{"101", "0.005", "0"}}, 0.01},
        {"minus half a cent", {{"101", "-0.005", "0"}}, -0.01},
        {"exact decimals", {{"101", "0.1", "0"}, {"102", "0.2", "0"}}, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinesReply = LinesList(c.lines);
        TfrmZCFFPGrantList& F = Open();
        // The sum is asked for once by a column's name and once by a field. Part 2 is zero in all
        // cases, so the line's whole grant equals part 1 and both must agree.
        EXPECT_EQ(F.GetFieldSum("PART1_TOTAL", false), Currency(c.sum));
        EXPECT_EQ(F.GetFieldSum(Field("LineFundAmount"), false), Currency(c.sum));
        // The form is dropped and the kernel emptied before the next case, because the changed
        // lines reply is read only by a newly opened form.
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

TEST_F(GrantChecksTest, FundBalanceQuestions) {
    struct Case {
        const char* name;
        std::function<void(TfrmZCFFPGrantList&)> change;
        std::vector<int> answers;
        bool result;
        std::vector<std::string> asked;
    };
    const std::string Part1Question =
        "Значение поля \"Выравнивание|Итоговая сумма дотаций\" не равно итоговому "
        "значению соответствующей колонки. Продолжить?";
    // The questions come in a fixed order: the parts against the fund amount, the grant column
    // against the fund amount, then each part against its column. With part 2 at 30 the parts give
    // 90 instead of 100; after a yes, the grant column still matches, so the next question is
    // about part 2, where 30 meets a column of 40. A no ends the check.
    const Case cases[] = {
        {"balanced", {}, {}, true, {}},
        {"an invisible part does not count",
         [](TfrmZCFFPGrantList& F) { F.edtFund[2]->SetValue(Currency(10)); },
         {},
         true,
         {}},
        {"parts declined",
         [](TfrmZCFFPGrantList& F) { F.edtFund[1]->SetValue(Currency(30)); },
         {IDNO},
         false,
         {PartsQuestion}},
        {"parts accepted, then the part column",
         [](TfrmZCFFPGrantList& F) { F.edtFund[1]->SetValue(Currency(30)); },
         {IDYES, IDYES},
         true,
         {PartsQuestion, "Значение поля \"Сбалансированность|Сумма дотаций\" не равно итоговому "
                         "значению соответствующей колонки. Продолжить?"}},
        {"the grant column declined",
         [](TfrmZCFFPGrantList& F) {
             // Both edits are lowered by 10, so the parts still add up, 50 + 40 = 90, and the
             // first question to appear is the one about the column total of 100.
             F.edtFundAmount->SetValue(Currency(90));
             F.edtFund[0]->SetValue(Currency(50));
         },
         {IDNO},
         false,
         {ColumnQuestion}},
        {"the part column declined",
         [](TfrmZCFFPGrantList& F) {
             // A difference of 0.004 is enough. The parts give 60.004 + 40 = 100.004 and agree
             // with the fund amount, but the columns hold 100 and 60, so both column questions
             // follow.
             F.edtFundAmount->SetValue(Currency(100.004));
             F.edtFund[0]->SetValue(Currency(60.004));
         },
         {IDYES, IDNO},
         false,
         {ColumnQuestion, Part1Question}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCFFPGrantList& F = Open();
        if (c.change)
            c.change(F);
        User.ClearShown();
        for (int Answer : c.answers)
            User.AnswerMessage(Answer);
        EXPECT_EQ(F.CheckFunds(), c.result);
        // The whole list is compared, so a question too many fails the case as well as a missing
        // one.
        EXPECT_EQ(User.ShownTexts(), c.asked);
        for (const auto& Shown : User.Shown())
            EXPECT_EQ(Shown.Flags, MB_YESNO | MB_ICONEXCLAMATION);
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

TEST_F(GrantChecksTest, RegionalChecksRunOnlyWhenSwitchedOn) {
    // Budget 101 breaks the regional rule with a normative of 15 above its grant of 10. The edits
    // set below match the columns, 40 and 20 with 60 in all, so the fund balance has nothing to
    // ask and any question comes from the regional checks.
    LinesReply = LinesList({{"101", "10", "0", "15"}, {"102", "30", "20"}});
    TfrmZCFFPGrantList& F = Open();
    F.edtFundAmount->SetValue(Currency(60));
    F.edtFund[0]->SetValue(Currency(40));
    F.edtFund[1]->SetValue(Currency(20));
    // The limit of 100 lies well above the normatives' total of 15, which keeps the limit question
    // out of this test.
    F.edt10Percent->SetValue(Currency(100));
    EXPECT_TRUE(F.ValidateBeforeSave()) << "off: no question";
    EXPECT_TRUE(User.ShownTexts().empty());

    // The switch is read at each validation, so the form that is already open follows it.
    SysDM().SetSysParam("zelcor.armchecks", "1");
    User.AnswerMessage(IDNO);
    EXPECT_FALSE(F.ValidateBeforeSave());
    EXPECT_THAT(User.ShownTexts(),
                ElementsAre("Сумма доп. норматива для взаимодействующего бюджета Бюджет "
                            "Асиновского района превышает объем дотаций. Продолжить?"));
}

TEST_F(GrantChecksTest, RegionalQuestions) {
    struct Case {
        const char* name;
        std::vector<TLine> lines;
        double limit;
        double rest;
        std::vector<int> answers;
        bool result;
        std::vector<std::string> asked;
    };
    const std::string Exceeds = "Сумма доп. норматива для взаимодействующего бюджета Бюджет "
                                "Томского района превышает объем дотаций. Продолжить?";
    // Equality passes: a total of 5 against a limit of 5 raises no question. In the limit case
    // 5.004 + 5.002 = 10.006 exceeds 10 and is shown as 10,01. The rest of 0.004 is shown as 0,00
    // but is still asked about, so the comparison uses the value before it is rounded for display.
    const Case cases[] = {
        {"within the rules", {{"101", "30", "0", "5"}}, 5, 0, {}, true, {}},
        {"a normative above the grant, accepted",
         {{"101", "30", "0", "5"}, {"102", "1", "0", "2"}},
         100,
         0,
         {IDYES},
         true,
         {Exceeds}},
        {"the normatives above the limit",
         {{"101", "30", "0", "5.004"}, {"102", "10", "0", "5.002"}},
         10,
         0,
         {IDNO},
         false,
         {"Итоговое значение колонки \"Сумма\" <10,01> превышает предельный объем "
          "(предельное значение передаваемого в МО налога) <10,00>. Продолжить?"}},
        {"a positive rest",
         {{"101", "30", "0", "5"}},
         5,
         0.004,
         {IDNO},
         false,
         {"Нераспределенный остаток <0,00> должен быть отрицательным или равным нулю. "
          "Продолжить?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinesReply = LinesList(c.lines);
        TfrmZCFFPGrantList& F = Open();
        // Limit and rest are set by hand after opening, so each case controls them apart from the
        // lines.
        F.edt10Percent->SetValue(Currency(c.limit));
        F.edtRest->SetValue(Currency(c.rest));
        User.ClearShown();
        for (int Answer : c.answers)
            User.AnswerMessage(Answer);
        EXPECT_EQ(F.ArmChecks(), c.result);
        EXPECT_EQ(User.ShownTexts(), c.asked);
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

// Declining stops the walk where it is: the cursor and the controls come back.
TEST_F(GrantChecksTest, DeclinedRegionalQuestionGivesBackCursorAndControls) {
    // The first line already breaks the rule, 5 against 1, while the cursor is placed on the
    // third. After the refusal the walk has to bring it back from 101 to 104.
    LinesReply = LinesList({{"101", "1", "0", "5"}, {"102", "30", "20"}, {"104", "3", "0"}});
    TfrmZCFFPGrantList& F = Open();
    ASSERT_TRUE(Lines().Locate("ZC_BUDGET_ID", Variant(int64_t(104))));
    User.AnswerMessage(IDNO);
    EXPECT_FALSE(F.ArmChecks());
    EXPECT_FALSE(Lines().ControlsDisabled());
    EXPECT_EQ(Field("ZC_BUDGET_ID")->AsString(), "104");
    // The lazy cache has a switch of its own for the calculated fields, so it must be released on
    // this early way out too.
    EXPECT_FALSE(F.FDataSetLazyCache->IsCalcFieldsDisabled());
}

TEST_F(GrantChecksTest, SaveActionChecksSavesAndReloads) {
    TfrmZCFFPGrantList& F = Open();
    Server.On().Name("TASK").Reply("<TASK><ZC_FFPGRANT ID=\"55\"/></TASK>");
    // Nothing was edited through the lines, so the mark is set by hand to give the save action
    // something to do.
    F.frEditor->SetModified(true);

    // A declined question: nothing is sent, the lines stay changed.
    F.edtFund[1]->SetValue(Currency(30));
    // The balance question stands between the action and the server. A no must leave both the
    // server untouched and the changed mark set, or the user's work would look saved.
    User.AnswerMessage(IDNO, PartsQuestion);
    Server.Clear();
    F.frEditor->SaveAction->Execute();
    EXPECT_EQ(Server.RequestCount(), 0u);
    EXPECT_TRUE(F.frEditor->Modified());

    // With part 2 back at 40 the fund balances again, and the save runs without a question.
    F.edtFund[1]->SetValue(Currency(40));
    F.frEditor->SaveAction->Execute();
    // At least two requests are expected: the save task first, then the reload beginning with
    // get_id. The reload may send more, so the count is not exact.
    ASSERT_GE(Server.RequestCount(), 2u);
    EXPECT_EQ(Server.Requests()[0].rfind("<TASK>", 0), 0u);
    EXPECT_EQ(Server.Requests()[1],
              R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="0"/>)")
        << "reloaded";
    EXPECT_FALSE(F.frEditor->Modified());
}

TEST_F(GrantChecksTest, CancelActionDropsTheChangesAndReloads) {
    TfrmZCFFPGrantList& F = Open();
    Lines().Edit();
    Field("PART1_TOTAL")->SetAsString("99");
    Lines().Post();
    ASSERT_TRUE(F.frEditor->Modified());
    Server.Clear();
    F.frEditor->CancelAction->Execute();
    EXPECT_FALSE(F.frEditor->Modified());
    // Both lines show 30 again, so the 99 that had been posted was replaced by the server's values
    // and not merely unmarked.
    EXPECT_EQ(Column(&Lines(), "PART1_TOTAL"), (std::vector<std::string>{"30", "30"}));
    EXPECT_EQ(Server.Requests().front(),
              R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="0"/>)");
}

TEST_F(GrantChecksTest, LeavingAChangedEditMarksTheLinesChanged) {
    TfrmZCFFPGrantList& F = Open();
    struct Case {
        const char* name;
        TTzNumEdit* edit;
        bool levelling;
        bool change;
    };
    // Entering an edit remembers its value and leaving it compares, so only a real difference
    // marks the lines. The form is shared by all cases, and an amount raised by 1 stays raised;
    // the next case is not disturbed, because it starts from the value found on entering.
    const Case cases[] = {
        {"fund amount changed", F.edtFundAmount, false, true},
        {"fund amount left as it was", F.edtFundAmount, false, false},
        {"part amount changed", F.edtFund[1], false, true},
        {"levelling changed", F.edtLevelling[0], true, true},
        {"levelling left as it was", F.edtLevelling[0], true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark is cleared before each case, since an earlier change would otherwise hide a
        // missing one.
        F.frEditor->SetModified(false);
        User.ClearShown();
        if (c.levelling)
            F.edtLevelling1Enter(c.edit);
        else
            F.edtFundAmountEnter(c.edit);
        if (c.change)
            c.edit->SetValue(c.edit->Value() + Currency(1));
        if (c.levelling)
            F.edtLevelling1Exit(c.edit);
        else
            F.edtFundAmountExit(c.edit);
        EXPECT_EQ(F.frEditor->Modified(), c.change);
    }
}

// With no amount computed by its form nothing is recalculated; the wait
// cursor comes and goes.
TEST_F(GrantChecksTest, RecalcFormsWithoutCalculatedAmountsSendsNothing) {
    TfrmZCFFPGrantList& F = Open();
    Server.Clear();
    F.actRecalcForms->Execute();
    EXPECT_EQ(Server.RequestCount(), 0u);
    // The cursor goes on and off once even when there is nothing to recalculate, so it does not
    // stay in the waiting state.
    EXPECT_THAT(User.WaitCursorChanges(), ElementsAre(true, false));
}

TEST_F(GrantChecksTest, LevellingPrecisionComesFromTheDialog) {
    TfrmZCFFPGrantList& F = Open();
    // The action takes its target from the popup menu's component, so the test names the edit that
    // would have been right-clicked. Only this edit may change; its neighbour keeps 4 decimals.
    F.ppmPrecisionLevel->SetPopupComponent(F.edtLevelling[1]);
    User.AnswerModal("TfrmZCFFGrant_InputPrecision", [](TCustomForm& Dialog) {
        auto& Spin = ScriptedUser::Find<TSpinEdit>(Dialog, "SpinEdit");
        EXPECT_EQ(Spin.MaxValue(), 4);
        Spin.SetValue(2);
        return mrOk;
    });
    F.actSetPrecisionLeveling->Execute();
    EXPECT_EQ(F.edtLevelling[1]->Decimals(), 2);
    EXPECT_EQ(F.edtLevelling[0]->Decimals(), 4);

    // A cancelled dialog must leave the 2 decimals from the first round in place.
    User.AnswerModal([](TCustomForm&) { return mrCancel; });
    F.actSetPrecisionLeveling->Execute();
    EXPECT_EQ(F.edtLevelling[1]->Decimals(), 2);
}

} // namespace
