// The lines grid: its calculated fields, the display of a fund that totals
// by fund (the budget tree, "Всего: ", bold rows, footers without the total
// lines, the sums of the checks likewise), and the decimals of a column set
// from its title.

#include "GrantTestKit.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/KeyState.h"
#include "platform/vcl/Spin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;

// Opens the grant list form over scripted server replies and checks what its lines grid
// calculates, shows and sums. Each test first puts its replies, flags or system parameters in
// place and then calls Open, because the form takes them up while it loads. After that the tests
// read the fields and footers, or click a column title as a user would. Bold looks at the current
// record only, so the tests move through the lines before asking it. The pressed mouse button is
// state outside the fixture, so it is reset around each test.
class GrantTotalsTest : public GrantTest {
protected:
    void SetUp() override {
        GrantTest::SetUp();
        PartsReply = ReadFixture("Transfers/fund_parts_two.xml");
        // The key state is not a member of the fixture. A right button left pressed would turn the
        // next test's plain title click into a right click.
        KeyState::Reset();
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT has left the test early, so the button is
        // released even when the test did not reach its own Reset.
        KeyState::Reset();
        GrantTest::TearDown();
    }

    // Starts from a fresh font, so a bold style can only have come from GetCellParams. The answer
    // is for the record the dataset stands on; move to the line first.
    bool Bold(const std::string& FieldName) {
        TFont Font;
        TColor Background = clWindow;
        Form().frEditor->Grid->GetCellParams(GridColumn(FieldName), &Font, Background, {});
        return Font.Style().Contains(fsBold);
    }
};

TEST_F(GrantTotalsTest, CalculatedFieldsOfALine) {
    // The amounts are chosen so that each sum shows which fields went into it. PART1 and PART3
    // give 10 + 15 = 25; with PART5 taken in as well the result would be 30.
    LinesReply = R"(<LIST><ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="101")"
                 R"( BUDGPROVISION="0.9" PART1="10" PART3="15" PART4="0.97" PART5="5" PART11="2.5")"
                 R"( NORM2="4" NORM4="1" RANKBEFORELEVELLING="3" RANKAFTERLEVELLING="1"/></LIST>)";
    Open();
    EXPECT_EQ(Field("PART1_SUM")->AsCurrency(), Currency(25)) << "a stage the fund has not is out";
    EXPECT_EQ(Field("PART2_SUM")->AsCurrency(), Currency(2.5));
    // A part without amounts may come out as null or as zero; the test accepts both.
    EXPECT_TRUE(Field("PART3_SUM")->IsNull() || Field("PART3_SUM")->AsCurrency() == Currency());
    // The two parts together: 25 + 2.5.
    EXPECT_EQ(Field("LineFundAmount")->AsCurrency(), Currency(27.5));
    // NORM2 and NORM4 together: 4 + 1.
    EXPECT_EQ(Field("NORM1_SUM")->AsCurrency(), Currency(5));
    // The whole grant less the normatives: 27.5 - 5.
    EXPECT_EQ(Field("GrantSumExclAddNorm")->AsCurrency(), Currency(22.5));
    EXPECT_EQ(Field("BudgProvision_Calc")->AsCurrency(), Currency(0.9));
    // This is the value of PART4, a level and not money, which is why it is missing from the 25 of
    // PART1_SUM.
    EXPECT_EQ(Field("RelBudgProvision_ARM_LU")->AsCurrency(), Currency(0.97))
        << "the level of the active stage";
    EXPECT_EQ(Field("RankBeforeLevelling_Calc")->AsString(), "1")
        << "ranked again by the load: the only line";
    EXPECT_EQ(Field("LineFundAmount")->DisplayLabel(), "Объем дотаций");

    // A stage column hidden from view takes no part in its part's sum.
    Field("PART3_TOTAL")->SetVisible(false);
    // The sums are calculated fields, so the records are refreshed to work them out with the
    // column hidden. The 15 of PART3 drops out of 25 and leaves 10.
    Lines().SoftRefresh();
    EXPECT_EQ(Field("PART1_SUM")->AsCurrency(), Currency(10));
}

TEST_F(GrantTotalsTest, WithoutNormativesShownThereIsNoGrantWithoutThem) {
    // The fund line in this reply is empty, so no normative is set and the NORM1_SUM column stays
    // hidden.
    NormsReply = "<ZC_FFPGRANT><ZC_FUND_LINE1/></ZC_FFPGRANT>";
    LinesReply =
        R"(<LIST><ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="101" PART1="10"/></LIST>)";
    Open();
    // A fatal check, because the next line goes through the pointer.
    ASSERT_NE(Field("NORM1_SUM"), nullptr);
    ASSERT_FALSE(Field("NORM1_SUM")->Visible());
    // Null and not 10: with no normatives to subtract, the field does not repeat the amount of
    // LineFundAmount.
    EXPECT_TRUE(Field("GrantSumExclAddNorm")->IsNull());
    EXPECT_EQ(Field("LineFundAmount")->AsCurrency(), Currency(10));
}

TEST_F(GrantTotalsTest, TotalsByFundOrderTheLinesAlongTheBudgetTree) {
    UseTotalsByFund();
    // The flag is what turns the totals on. The test below uses the same data without it and finds
    // FCalcTotalByFund false.
    SetFundFlag("IS_CALC_TOTAL", "1");
    TfrmZCFFPGrantList& F = Open();
    ASSERT_TRUE(F.FCalcTotalByFund);
    // 106 and 107 belong to the group of 105, so the order is 101, then the two members, then
    // their total.
    EXPECT_THAT(Column(&Lines(), "ZC_BUDGET_ID"), ElementsAre("101", "106", "107", "105"))
        << "the total line closes its group";

    std::map<std::string, std::pair<std::string, bool>> Shown;
    // DisplayText and Bold both depend on the current record, so they are collected in one pass
    // and compared by budget afterwards.
    for (Lines().First(); !Lines().Eof(); Lines().Next())
        Shown[Field("ZC_BUDGET_ID")->AsString()] = {Field("ZCBudget_LU")->DisplayText(),
                                                    Bold("ZCBudget_LU")};
    EXPECT_EQ(Shown["105"], std::make_pair(std::string("Всего: Кожевниковский район"), true));
    EXPECT_EQ(Shown["101"], std::make_pair(std::string("Бюджет Асиновского района"), true));
    EXPECT_EQ(Shown["106"],
              std::make_pair(std::string("Кожевниковское сельское поселение"), false));

    EXPECT_EQ(F.frEditor->Grid->GetFooterValue(0, GridColumn("LineFundAmount")), "65,0000")
        << "10 + 20 + 30 + 2 + 3 without the total line";
    // Only the 10 + 20 + 30 of the first part; the 2 + 3 of the second make up the rest of the 65.
    EXPECT_EQ(F.FSavedFields.Values("PART1_SUM"), "60,0000") << "in the field's display format";
    EXPECT_EQ(F.GetFieldSum("LineFundAmount", true), Currency(65));
    EXPECT_EQ(F.GetFieldSum("NEGTRANSFERTAMOUNT_TOTAL", false), Currency(7))
        << "the negative transfer without the total line";

    // The balance holds without the total lines, in the columns of the parts too.
    EXPECT_TRUE(F.CheckFunds());
    // The total line's normative is its group's: no question for it.
    F.edt10Percent->SetValue(Currency(6));
    EXPECT_TRUE(F.ArmChecks());
    // Covers CheckFunds as well as ArmChecks: neither of them put a text before the user.
    EXPECT_TRUE(User.ShownTexts().empty());

    // Reloaded, the order and the footers stay.
    F.RefreshData();
    EXPECT_THAT(Column(&Lines(), "ZC_BUDGET_ID"), ElementsAre("101", "106", "107", "105"));
    EXPECT_EQ(F.frEditor->Grid->GetFooterValue(0, GridColumn("LineFundAmount")), "65,0000");
}

TEST_F(GrantTotalsTest, WithoutTotalsByFundTheGridSumsEveryLine) {
    UseTotalsByFund();
    TfrmZCFFPGrantList& F = Open();
    ASSERT_FALSE(F.FCalcTotalByFund);
    // Without totals by fund no sums are kept aside, so the footer has to be the one the grid's
    // own column works out.
    EXPECT_TRUE(F.FSavedFields.Count() == 0);
    EXPECT_EQ(F.frEditor->Grid->GetFooterValue(0, GridColumn("LineFundAmount")),
              F.frEditor->Grid->FindFieldColumn("LineFundAmount")->Footer()->DisplayText());
    // The 65 of the ordinary lines plus the 55 that the line of budget 105 carries for its group:
    // 20 + 30 + 2 + 3.
    EXPECT_EQ(F.GetFieldSum("LineFundAmount", false), Currency(120));
    for (Lines().First(); !Lines().Eof(); Lines().Next()) {
        SCOPED_TRACE(Field("ZC_BUDGET_ID")->AsString());
        EXPECT_FALSE(Bold("ZCBudget_LU"));
        // rfind with position 0 looks at the start of the text only, so npos means that the prefix
        // is absent.
        EXPECT_EQ(Field("ZCBudget_LU")->DisplayText().rfind("Всего: ", 0), std::string::npos);
    }
}

TEST_F(GrantTotalsTest, RightClickOnAnAmountTitleSetsItsDecimals) {
    struct Case {
        const char* name;
        bool fullRights;
        bool stored;
    };
    // Both users get the new decimals and the parameter in memory. The cases differ only in
    // whether OnSaveSysParam is called.
    const Case cases[] = {{"a user with full rights stores them", true, true},
                          {"another user changes them for the session", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysDM().SetFullRights(c.fullRights);
        std::vector<std::string> Saved;
        // The handler holds Saved by reference, so it has to be taken off before this round of the
        // loop ends.
        SysDM().OnSaveSysParam = [&Saved](const std::string& Name, const std::string& Value,
                                          int64_t) { Saved.push_back(Name + "=" + Value); };
        TfrmZCFFPGrantList& F = Open();
        // The answer is scripted before the click because the dialog runs inside TitleClickByUser.
        // It would be too late afterwards.
        User.AnswerModal("TfrmZCFFGrant_InputPrecision", [](TCustomForm& Dialog) {
            ScriptedUser::Find<TSpinEdit>(Dialog, "SpinEdit").SetValue(2);
            return mrOk;
        });
        // The title click carries no button of its own; the form learns of a right click from the
        // key state.
        KeyState::Press(VK_RBUTTON);
        F.frEditor->Grid->TitleClickByUser(GridColumn("PART1_TOTAL"));
        KeyState::Reset();
        EXPECT_EQ(ZCFFPGrant_Form::FieldScale(Field("PART1_TOTAL")), 2);
        // The parameter name joins the fund, 7, and the field name, so each fund keeps its own
        // decimals for a column.
        EXPECT_EQ(SysDM().GetSysParamValue("ZCFFGRANT_7PART1_TOTAL"), "2");
        EXPECT_EQ(Saved, c.stored ? std::vector<std::string>{"ZCFFGRANT_7PART1_TOTAL=2"}
                                  : std::vector<std::string>{});
        SysDM().OnSaveSysParam = nullptr;
        // Otherwise the second user would open the form with the 2 that the first one left in
        // memory, and the check of the scale would prove nothing.
        SysDM().ClearSysParams();
        // The test's own reference goes first, then those of the kernel, and then the released
        // objects are processed, so that the next round opens a new form.
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

TEST_F(GrantTotalsTest, OnlyARightClickOnAnAmountTitleAsks) {
    TfrmZCFFPGrantList& F = Open();
    // No modal answer is scripted: a dialog would fail the test.
    F.frEditor->Grid->TitleClickByUser(GridColumn("PART1_TOTAL"));
    KeyState::Press(VK_RBUTTON);
    // The right button is down, but the budget name is not an amount, so no dialog may come up.
    F.frEditor->Grid->TitleClickByUser(GridColumn("ZCBudget_LU"));
    KeyState::Reset();
    EXPECT_EQ(ZCFFPGrant_Form::FieldScale(Field("PART1_TOTAL")), 4);

    // A cancelled dialog changes nothing.
    User.AnswerModal([](TCustomForm& Dialog) {
        // The value is changed before the cancel, so a form that ignored the dialog's result would
        // show 1 decimal and not 4.
        ScriptedUser::Find<TSpinEdit>(Dialog, "SpinEdit").SetValue(1);
        return mrCancel;
    });
    KeyState::Press(VK_RBUTTON);
    F.frEditor->Grid->TitleClickByUser(GridColumn("PART1_TOTAL"));
    KeyState::Reset();
    EXPECT_EQ(ZCFFPGrant_Form::FieldScale(Field("PART1_TOTAL")), 4);
    // Asks for the parameter's existence, since a stored default of 4 would be a change too.
    EXPECT_FALSE(SysDM().HasSysParam("ZCFFGRANT_7PART1_TOTAL"));
}

TEST_F(GrantTotalsTest, DecimalsOfAFundComeBackWithItsLoadsOnly) {
    // Set before Open, because the decimals are applied while the form loads.
    SysDM().SetSysParam("ZCFFGRANT_7PART1_TOTAL", "2");
    TfrmZCFFPGrantList& F = Open("7");
    EXPECT_EQ(ZCFFPGrant_Form::FieldScale(Field("PART1_TOTAL")), 2);
    EXPECT_EQ(ZCFFPGrant_Form::FieldScale(Field("PART3_TOTAL")), 4);
    // The fund is changed without a load and the decimals are applied by hand. Fund 8 has no
    // parameter, so the column must go back to 4 and not keep the 2 of fund 7.
    F.edtZCFund->SetValue(Variant(std::string("8")));
    F.ApplyColumnPrecisions();
    EXPECT_EQ(ZCFFPGrant_Form::FieldScale(Field("PART1_TOTAL")), 4) << "another fund";
}

TEST_F(GrantTotalsTest, ColumnSetUpIsRefused) {
    TfrmZCFFPGrantList& F = Open();
    EXPECT_FALSE(F.frEditor->SetupGridAction->Visible());
    try {
        // Hiding the action does not stop code from executing it, so Execute has to refuse on its
        // own.
        F.frEditor->SetupGridAction->Execute();
        // Reached only when Execute returns normally. EXPECT_THROW would not do here, as the
        // message is checked as well.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Настройка списка в этом окне запрещена");
    }
}

} // namespace
