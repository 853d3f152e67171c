// The grant workstation opened and loaded: the pool of line columns, the
// requests of a load, the grant record in the edits, the fund's flags, and
// the refused reload that returns to what is on screen.

#include "GrantTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;

class GrantLoadTest : public GrantTest {};

TEST_F(GrantLoadTest, PoolOfLineColumnsIsTheSameWhateverTheFund) {
    struct Case {
        const char* name;
        std::string fund;
    };
    const Case cases[] = {
        {"parts, stages and normatives", "7"}, {"no parts", "8"}, {"no fund", ""}};
    // Six single names, 50 parts, 5 levels and 20 normatives make the 81 bases that DeltaColumns
    // must count; with the plain, _DELTA and _TOTAL names the loop below checks 243 fields.
    std::vector<std::string> Bases = {"BUDGCORRECT2",       "BUDGCORRECT3",     "ADITIONALNORM",
                                      "NEGTRANSFERTAMOUNT", "RELBUDGPROVISION", "BUDGPROVISION"};
    for (int N = 1; N <= 50; ++N)
        Bases.push_back("PART" + std::to_string(N));
    for (int P = 1; P <= 5; ++P)
        Bases.push_back("LEVELLING" + std::to_string(P));
    for (int N = 1; N <= 20; ++N)
        Bases.push_back("NORM" + std::to_string(N));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.fund);
        EXPECT_EQ(Form().frEditor->DeltaColumns().size(), 81u);
        for (const std::string& Base : Bases)
            for (const std::string& Name : {Base, Base + "_DELTA", Base + "_TOTAL"}) {
                const TField* F = Field(Name);
                // Asserted, not just expected: the next line reads through the pointer, and a null
                // there would end the whole test program.
                ASSERT_NE(F, nullptr) << Name;
                EXPECT_EQ(F->DataType(), ftFMTBcd) << Name;
            }
        for (const char* Sum :
             {"PART1_SUM", "PART2_SUM", "PART3_SUM", "PART4_SUM", "PART5_SUM", "NORM1_SUM"}) {
            const TField* F = Field(Sum);
            ASSERT_NE(F, nullptr) << Sum;
            EXPECT_TRUE(F->Calculated()) << Sum;
            EXPECT_EQ(GridColumn(Sum)->Footer()->ValueType(), fvtSum) << Sum;
        }
        // A fund's parts retitle their own sum columns; the others keep the pool's titles.
        EXPECT_EQ(GridColumn("PART3_SUM")->Title()->Caption(), "Итоговая сумма дотаций");
        EXPECT_EQ(GridColumn("BUDGCORRECT2_TOTAL")->Title()->Caption(),
                  "Объем дотаций|Метод выравнивания до максимально возможного уровня");
        ASSERT_NE(Field("ROW_NUM"), nullptr);
        EXPECT_EQ(Field("ROW_NUM")->DataType(), ftLargeint);
        EXPECT_TRUE(Field("ROW_NUM")->ReadOnly());
        EXPECT_GE(Form().frEditor->LinesDataStore->GetFieldIndex("ROW_NUM"), 0);
        EXPECT_EQ(Field("PART1_DELTA")->Size(), 6);
        // The module reference goes first, then the kernel's objects, then the released ones are
        // processed, so the next case opens a new workstation instead of meeting this one. Nothing
        // taken from the form may be used after this.
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

TEST_F(GrantLoadTest, LoadAsksForTheGrantStructureNormativesAndLines) {
    Open("7", "3", 1);
    // get_id comes first with the filter; the parts and normatives then need the fund alone, and
    // the lines take version, fund and period again with both estimate IDs empty.
    Server.ExpectRequests({
        R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="1"/>)",
        R"(<ZC_FFPGRANT action="get_fund_parts_xml" ZC_FUND="7"/>)",
        R"(<ZC_FFPGRANT action="get_fund_norms_xml" ZC_FUND="7"/>)",
        R"(<REFERENCE ref_name="ZC_FFPGRANT_LINE" action="list" ESTIMATE_ID="" PARENT_ESTIMATE_ID="" ZC_VER_ID="3" ZC_FUND_ID="7" PERIOD="1"/>)",
    });
    EXPECT_EQ(Lines().RecordCount(), 4);
    EXPECT_EQ(Form().frEditor->Params(), "ZC_FUND_ID=7,ZC_VER_ID=3,PERIOD=1");
}

TEST_F(GrantLoadTest, WithoutAFundTheRequestsCarryNone) {
    Module = Kernel.CreateTopLevelObject("ZCFFPGrantModule", "");
    // The missing filter is written in two ways: get_id carries an empty fund and version, the
    // lines request carries 0 for both. The period is -1, no year chosen, in both. Without a fund
    // no parts or normatives are asked for.
    Server.ExpectRequests({
        R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="" ZC_VER_ID="" PERIOD="-1"/>)",
        R"(<REFERENCE ref_name="ZC_FFPGRANT_LINE" action="list" ESTIMATE_ID="" PARENT_ESTIMATE_ID="" ZC_VER_ID="0" ZC_FUND_ID="0" PERIOD="-1"/>)",
    });
    EXPECT_FALSE(Form().FBudgProvisionVisible);
    EXPECT_FALSE(Form().FCalcTotalByFund);
    EXPECT_FALSE(Form().ReferencePanel->Visible()) << "the module is no picker";
    EXPECT_EQ(Form().Caption(), "Расчет дотаций из ФФП");
}

TEST_F(GrantLoadTest, GrantRecordFillsTheAmountEdits) {
    TfrmZCFFPGrantList& F = Open();
    EXPECT_EQ(VarToStr(F.FID), "55");
    EXPECT_EQ(F.edtFundAmount->Value(), Currency(1500.5));
    EXPECT_EQ(F.edtFund[0]->Value(), Currency(1000));
    EXPECT_EQ(F.edtFund[1]->Value(), Currency(500.5));
    EXPECT_EQ(F.edtFund[2]->Value(), Currency());
    // Currency keeps four decimals, so 0.123456 is rounded up to 0.1235 rather than cut to 0.1234.
    EXPECT_EQ(F.edtLevelling[0]->Value(), Currency(0.1235)) << "four decimals of 0,123456";
    EXPECT_EQ(F.edtRest->Value(), Currency(1.25));
    EXPECT_EQ(F.edt10Percent->Value(), Currency(150));
    EXPECT_FALSE(F.edtRest->Visible() && F.pnlAddFields->Visible());
    EXPECT_EQ(F.FNegTransfertAmountSum, Currency(12));
    EXPECT_TRUE(F.FActiveField.empty());

    // Amounts that do not read in the user's number form count as 0.
    GrantReply = R"(<ZC_FFPGRANT ID="56" FUNDAMOUNT="12.5" LEVELLING1_AMT="0.5" PART1_AMT="x"/>)";
    // "12.5" and "0.5" have a point where the user's form has a comma, and "x" is no number at
    // all, so the three amounts become 0 while the ID is still taken.
    F.RefreshData();
    EXPECT_EQ(VarToStr(F.FID), "56");
    EXPECT_EQ(F.edtFundAmount->Value(), Currency());
    EXPECT_EQ(F.edtLevelling[0]->Value(), Currency());
    EXPECT_EQ(F.edtFund[0]->Value(), Currency());
}

TEST_F(GrantLoadTest, AnswerWithoutAGrantRecordEndsTheLoad) {
    TfrmZCFFPGrantList& F = Open();
    GrantReply = "";
    // Forgets the opening's requests, so that the list below shows what the reload alone asks:
    // get_id and nothing after it.
    Server.Clear();
    F.RefreshData();
    Server.ExpectRequests(
        {R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="0"/>)"});
    // The ID and the fund amount are cleared even though the load stops, while the part amounts
    // keep the figures of the previous load.
    EXPECT_TRUE(VarIsNull(F.FID));
    EXPECT_EQ(F.edtFundAmount->Value(), Currency());
    EXPECT_EQ(F.edtFund[0]->Value(), Currency(1000)) << "nothing else changes";
}

TEST_F(GrantLoadTest, FundFlagsDecideWhatTheWorkstationShows) {
    struct Case {
        const char* name;
        std::string flag;
        std::string value;
        bool provision;
        bool calcTotal;
        bool municipal;
        bool partsAsked;
        bool normsAsked;
    };
    // Of the values tried for NO_BUDGPROVISION, 0 alone shows budget provision: 1 and an empty
    // flag both hide it. The other rows leave that flag as the fixture has it, where provision is
    // on.
    const Case cases[] = {
        {"provision view on", "NO_BUDGPROVISION", "0", true, false, false, true, true},
        {"provision view off", "NO_BUDGPROVISION", "1", false, false, false, true, true},
        {"provision flag empty", "NO_BUDGPROVISION", "", false, false, false, true, true},
        {"totals by fund", "IS_CALC_TOTAL", "1", true, true, false, true, true},
        {"municipal districts", "ACCESSORY_MUNICIPAL", "1", true, false, true, true, true},
        {"no parts", "IS_PARTS", "0", true, false, false, false, true},
        {"no normatives", "IS_NORMS", "0", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetFundFlag changes the fund table shared by the cases, so the table is filled from its
        // fixture again first; otherwise a flag from the previous case would stay.
        PlanningDM().ndsZCFund->PutXMLData(StoreXML("ZC_FUNDS"));
        SetFundFlag(c.flag, c.value);
        TfrmZCFFPGrantList& F = Open();
        EXPECT_EQ(F.FBudgProvisionVisible, c.provision);
        for (int P = 0; P < 5; ++P) {
            EXPECT_EQ(F.edtLevelling[P]->Visible(), c.provision);
            EXPECT_EQ(F.lblLevelling[P]->Visible(), c.provision);
        }
        for (const char* Name : {"RankBeforeLevelling_Calc", "RankAfterLevelling_Calc", "INP",
                                 "IBR", "NPAMOUNT", "BUDGPROVISION_TOTAL"})
            EXPECT_EQ(ColumnShown(Name), c.provision) << Name;
        // The action's visibility is worked out by its update, so the update is run by hand before
        // the check.
        F.actRecalcRank->Update();
        EXPECT_EQ(F.actRecalcRank->Visible(), c.provision);
        EXPECT_EQ(F.FCalcTotalByFund, c.calcTotal);
        // Totals by fund and the grid's automatic sort marking exclude each other, so the option
        // is expected exactly when the flag is off.
        EXPECT_EQ(F.frEditor->Grid->OptionsEh().Contains(dghAutoSortMarking), !c.calcTotal);
        EXPECT_EQ(ColumnShown("MunicipalTerritory_Calc"), c.municipal);
        EXPECT_EQ(static_cast<bool>(F.FPartsXML), c.partsAsked);
        EXPECT_EQ(static_cast<bool>(F.FNormsXML), c.normsAsked);
        size_t Asked = 0;
        for (const std::string& R : Server.Requests())
            Asked += R.find("get_fund_parts_xml") != std::string::npos ? 1 : 0;
        EXPECT_EQ(Asked, c.partsAsked ? 1u : 0u);
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

TEST_F(GrantLoadTest, RankColumnsStandBesideTheirValues) {
    Open();
    TNDBGrid* Grid = Form().frEditor->Grid;
    EXPECT_EQ(GridColumn("RankBeforeLevelling_Calc")->Index(),
              GridColumn("BUDGPROVISION_TOTAL")->Index() + 1);
    EXPECT_EQ(GridColumn("RankAfterLevelling_Calc")->Index(),
              GridColumn("RelBudgProvision_ARM_LU")->Index() + 1);
    EXPECT_NE(Grid, nullptr);
}

// The filter has not changed, yet the lines must be read again, and once: a load that skipped an
// unchanged filter would count 0 here, one that read the lines twice would count 2.
TEST_F(GrantLoadTest, SameFilterReadsTheLinesAgain) {
    TfrmZCFFPGrantList& F = Open();
    Server.Clear();
    F.RefreshData();
    size_t Lists = 0;
    for (const std::string& R : Server.Requests())
        Lists += R.find("ZC_FFPGRANT_LINE") != std::string::npos ? 1 : 0;
    EXPECT_EQ(Lists, 1u);
}

TEST_F(GrantLoadTest, UsersSortComesBackAfterTheLoad) {
    TfrmZCFFPGrantList& F = Open();
    // Stands for the user's choice of a sort. The reload must put the index back, and the order
    // 103, 104, 101, 102 shows that the new lines are really sorted by it, not just that the field
    // name is kept.
    Lines().SetIndexFields("NPAMOUNT");
    F.RefreshData();
    EXPECT_EQ(Lines().IndexFields(), "NPAMOUNT");
    EXPECT_THAT(Column(&Lines(), "ZC_BUDGET_ID"), ElementsAre("103", "104", "101", "102"));
}

TEST_F(GrantLoadTest, UnsavedLinesAreLostOnlyWhenTheUserAgrees) {
    TfrmZCFFPGrantList& F = Open();
    Lines().First();
    Lines().Edit();
    Field("PART1_TOTAL")->SetAsString("999");
    Lines().Post();
    F.frEditor->SetModified(true);
    Server.Clear();

    // The answer is queued before the action runs, because the question comes up inside Execute().
    // Cancel must stop the reload before its first request, with the edited 999 still in the line.
    User.AnswerMessage(IDCANCEL);
    F.frEditor->RefreshAction->Execute();
    EXPECT_EQ(Server.RequestCount(), 0u) << "a refused reload reads nothing";
    EXPECT_EQ(Field("PART1_TOTAL")->AsString(), "999");
    EXPECT_TRUE(F.HasUnsavedChanges());

    User.AnswerMessage(IDOK);
    F.frEditor->RefreshAction->Execute();
    EXPECT_FALSE(F.HasUnsavedChanges());
    // The edited line was the first, so the cursor goes back there; 100 is the server's figure in
    // place of the 999.
    Lines().First();
    EXPECT_EQ(Field("PART1_TOTAL")->AsString(), "100");
    ASSERT_EQ(User.Shown().size(), 2u);
    EXPECT_EQ(User.Shown()[0].Text,
              "Имеются несохраненные изменения, которые будут потеряны.Вы уверены, что хотите "
              "произвести обновление");
    // The low four bits of the flags hold the button set; the mask leaves out the icon and the
    // default button.
    EXPECT_EQ(User.Shown()[0].Flags & 0xF, MB_OKCANCEL);
}

// A refused reload returns to the filter of the lines on screen: after a
// change of fund the rollback values are that fund's, so the next save would
// not write these lines under the previous fund.
TEST_F(GrantLoadTest, RefusedReloadKeepsTheFilterOfTheLinesShown) {
    // The three changes move the filter by different ways: the fund's click handler, a choice in
    // the year list, and a filter passed through the interface. The fund and period here are the
    // values accepted after the change, for the third case 8 and 1.
    struct Case {
        const char* name;
        std::function<void(TfrmZCFFPGrantList&)> change;
        std::string fund;
        std::string period;
    };
    const Case cases[] = {
        {"another fund",
         [](TfrmZCFFPGrantList& F) {
             F.edtZCFund->SetValue(Variant("8"));
             F.edtZCFundClick(F.edtZCFund);
         },
         "8", "0"},
        {"another year", [](TfrmZCFFPGrantList& F) { F.edtPeriod->SelectByUser(2); }, "7", "2"},
        {"a filter handed in",
         [this](TfrmZCFFPGrantList&) {
             Module.As<ILoadFilterParams>()->loadFilterParams(FilterParams("8", "3", 1), false);
         },
         "8", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCFFPGrantList& F = Open("7", "3", 0);
        c.change(F);
        // Makes sure the change itself was accepted, with nothing modified yet to ask about;
        // without that, the checks after the refused reload would say nothing about the rollback
        // values.
        ASSERT_EQ(VarToStr(F.FOldFundValue), c.fund);
        F.frEditor->SetModified(true);
        User.AnswerMessage(IDCANCEL, "Вы уверены");
        F.frEditor->RefreshAction->Execute();
        EXPECT_EQ(VarToStr(F.FOldFundValue), c.fund);
        EXPECT_EQ(VarToStr(F.FOldPeriodValue), c.period);
        EXPECT_EQ(F.edtZCFund->ValueText(), c.fund);
        EXPECT_EQ(std::to_string(F.edtPeriod->ItemIndex()), c.period);
        // The accepted reload shows the filter as the server receives it: its first request must
        // carry the fund and period chosen by the change, not those the form was opened with.
        Server.Clear();
        User.AnswerMessage(IDOK, "Вы уверены");
        F.frEditor->RefreshAction->Execute();
        EXPECT_EQ(Server.Requests().front(), R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID=")" +
                                                 c.fund + R"(" ZC_VER_ID="3" PERIOD=")" + c.period +
                                                 R"("/>)");
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

TEST_F(GrantLoadTest, FilterChangeWithUnsavedLinesAsksFirst) {
    TfrmZCFFPGrantList& F = Open("7", "3", 0);
    F.frEditor->SetModified(true);
    Server.Clear();
    // This question is about saving, unlike the one asked by a refresh: Cancel keeps the lines and
    // puts the fund back, No drops the edits and loads the new fund.
    User.AnswerMessage(IDCANCEL, "Сохранить изменения ?");
    F.edtZCFund->SetValue(Variant("8"));
    F.edtZCFundClick(F.edtZCFund);
    EXPECT_EQ(Server.RequestCount(), 0u);
    EXPECT_EQ(F.edtZCFund->ValueText(), "7") << "the accepted fund is put back";
    EXPECT_EQ(VarToStr(F.FOldFundValue), "7");

    User.AnswerMessage(IDNO, "Сохранить изменения ?");
    F.edtZCFund->SetValue(Variant("8"));
    F.edtZCFundClick(F.edtZCFund);
    EXPECT_EQ(VarToStr(F.FOldFundValue), "8");
    EXPECT_EQ(Server.Requests().front(),
              R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="8" ZC_VER_ID="3" PERIOD="0"/>)");

    Server.Clear();
    F.edtPeriod->SelectByUser(0);
    EXPECT_EQ(Server.RequestCount(), 0u) << "the year shown is chosen again: nothing happens";
}

TEST_F(GrantLoadTest, NormativesAnswerWithoutTheirElementLeavesNone) {
    struct Case {
        const char* name;
        std::string reply;
    };
    const Case cases[] = {{"no root element", ""},
                          {"no ZC_FUND_LINE1", "<ZC_FFPGRANT><OTHER/></ZC_FFPGRANT>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NormsReply = ReadFixture("Transfers/fund_norms.xml");
        TfrmZCFFPGrantList& F = Open();
        // Checks that the first load did show normatives; without this the checks after the second
        // load would pass even if nothing were cleared.
        ASSERT_TRUE(F.FNormsXML);
        ASSERT_TRUE(ColumnShown("NORM1_TOTAL"));
        NormsReply = c.reply;
        F.RefreshData();
        EXPECT_FALSE(F.FNormsXML) << "the previous fund's normatives do not stay";
        EXPECT_FALSE(F.mnuAddNorm->Visible());
        EXPECT_FALSE(ColumnShown("NORM1_TOTAL"));
        EXPECT_FALSE(ColumnShown("NORM2_TOTAL"));
        EXPECT_FALSE(ColumnShown("ADITIONALNORM_TOTAL"));
        EXPECT_FALSE(F.FShowAddNormExtended);
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

TEST_F(GrantLoadTest, RanksAfterALoadLeaveTheWorkstationUnmodified) {
    TfrmZCFFPGrantList& F = Open();
    EXPECT_FALSE(F.frEditor->Modified());
    EXPECT_FALSE(F.HasUnsavedChanges());
    // 0.9, 1.2, 1.2, 0.7 before; the active stage's level 0.97, 1.2, 1.2, 0.95 after.
    EXPECT_THAT(Column(&Lines(), "RANKBEFORELEVELLING"), ElementsAre("2", "1", "1", "3"));
    // Equal values share a rank and the next value takes the following number, with none skipped:
    // 1.2 twice gives 1 and 1, then 0.97 gives 2 and 0.95 gives 3, not 3 and 4.
    EXPECT_THAT(Column(&Lines(), "RANKAFTERLEVELLING"), ElementsAre("2", "1", "1", "3"));

    // The user's own edits stay unsaved when the ranks are recalculated.
    F.frEditor->SetModified(true);
    // Recalculating the ranks must leave the modified flag as it was: clear after the load above,
    // set here.
    F.actRecalcRankExecute(F.actRecalcRank);
    EXPECT_TRUE(F.frEditor->Modified());
}

TEST_F(GrantLoadTest, PickerAnswersFromTheFilterControls) {
    Module = Kernel.CreateTopLevelObject("ZCFFPGrantReference", "");
    ComPtr<IReference> Picker = Module.As<IReference>();
    ASSERT_TRUE(Picker);
    TfrmZCFFPGrantList& F = Form();
    EXPECT_TRUE(F.ReferencePanel->Visible());
    EXPECT_TRUE(F.FIsReference);
    // Before a filter is given the period is -1 and the fund null, so a caller can tell an unset
    // filter from a chosen one.
    EXPECT_EQ(Picker->Get_FieldValues("PERIOD").AsInteger(), -1);
    EXPECT_TRUE(VarIsNull(Picker->Get_FieldValues("ZC_FUND_ID")));

    Module.As<ILoadFilterParams>()->loadFilterParams(FilterParams("7", "3", 2), false);
    // The controls, not the accepted filter.
    F.edtZCVer->SetValue(Variant("4"));
    // Set in the controls without the handlers that accept a filter, so version 4 and period 1
    // differ from the accepted 3 and 2, and the answers show which side is read.
    F.edtPeriod->SetItemIndex(1);
    EXPECT_EQ(VarToStr(Picker->Get_FieldValues("ZC_VER_ID")), "4");
    EXPECT_EQ(VarToStr(Picker->Get_FieldValues("ZC_FUND_ID")), "7");
    EXPECT_EQ(Picker->Get_FieldValues("PERIOD").AsInteger(), 1);
    // Two names in one text are the lines' question, not the filter's.
    EXPECT_THROW(Picker->Get_FieldValues("ZC_FUND_ID,PERIOD"), EDatabaseError);
    EXPECT_EQ(VarToStr(Picker->Get_FieldValues("ZC_BUDGET_ID")), "101");
}

TEST_F(GrantLoadTest, ObjectsPassTheConversionQuestionsToTheForm) {
    Open();
    ComPtr<ICustomCalcConversionResult> Conversion = Module.As<ICustomCalcConversionResult>();
    ASSERT_TRUE(Conversion);
    EXPECT_EQ(Conversion->getDocumentHead(), Module->Name());
    EXPECT_EQ(Conversion->getCalcBook("", "PARAM_ID=ARM_PART1_SUM"), "");
    ComPtr<ISpreadSheetCallback> Callback = Module.As<ISpreadSheetCallback>();
    ASSERT_TRUE(Callback);
    // A name with a point is unknown: reading it gives "0" and setting it changes nothing, so the
    // amount is still 1500.5 until FUND_AMOUNT, with the underscore, writes the edit.
    EXPECT_EQ(Callback->getCustomValues(0, "FUND.AMOUNT"), "0") << "no such value";
    EXPECT_EQ(Callback->getCustomValues(0, "FUND_AMOUNT"), Form().edtFundAmount->GetAsString());
    Callback->setCustomValues("FUND.AMOUNT", "10");
    EXPECT_EQ(Form().edtFundAmount->Value(), Currency(1500.5));
    Callback->setCustomValues("FUND_AMOUNT", "1600");
    EXPECT_EQ(Form().edtFundAmount->Value(), Currency(1600));
}

} // namespace
