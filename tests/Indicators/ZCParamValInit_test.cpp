// The workstation as it opens: the form parameters, the indicator types,
// the seventy columns captioned from the fund, the fixed columns, the
// calculated fields of a line, and the fund a type-5 window refuses.

#include "ParamValTestKit.h"

#include <gmock/gmock.h>

using namespace ParamValTestKit;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Adds no rows of its own; a test that needs some sets Rows before it opens the window.
class InitTest : public Workstation {};

// Each case gives a parameter string and checks it in two places: the controls the user sees and
// the accepted filter the window loads by. The two must agree from the start, or the lines shown
// would not match the filter above them.
TEST_F(InitTest, FormParameters) {
    struct Case {
        const char* name;
        std::string params;
        int64_t type;
        std::string fund, ver;
        int period;
        bool multi;
    } cases[] = {
        {"type and fund only: the current version, no year, several rows", "PARAMVALTYPE=2,FUNDID=7", 2,
         "7", "3", -1, true},
        {"everything given", "PARAMVALTYPE=1,FUNDID=15,VERID=4,PERIOD=1,MULTISELECT=0", 1, "15", "4", 1,
         false},
        {"values that are no whole numbers count as absent",
         "PARAMVALTYPE=x,FUNDID=7.5,VERID=,PERIOD=один,MULTISELECT=2", -1, "", "3", -1, true},
        {"blanks separate items too", "PARAMVALTYPE=4 FUNDID=7 PERIOD=2", 4, "7", "3", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCParamValList& F = FormOf(Make(c.params));
        EXPECT_EQ(F.ParamValTypeID(), c.type);
        EXPECT_EQ(F.edtZCFund->ValueText(), c.fund);
        EXPECT_EQ(VarToStr(F.AcceptedFilter().Fund), c.fund);
        EXPECT_EQ(F.edtZCVer->ValueText(), c.ver);
        // An index of -1 is a list with nothing chosen, so a missing year stays visibly blank and
        // is not taken for period 0, which is a valid one.
        EXPECT_EQ(F.edtPeriod->ItemIndex(), c.period);
        EXPECT_EQ(VarToStr(F.AcceptedFilter().Period), IntToStr(c.period));
        EXPECT_EQ(F.RefMultiSelect(), c.multi);
        EXPECT_EQ(F.frEditor->Grid->AlternateSelection(), c.multi);
        EXPECT_FALSE(F.ReferencePanel->Visible());
    }
}

// One line per type with all that depends on it. Type 7 and a missing type must end up the same:
// the undefined caption, no fixed columns and no sums, but still a window that opens.
TEST_F(InitTest, IndicatorTypes) {
    struct Case {
        std::string params;
        const char* caption;
        bool valShown;
        std::string valLabel;
        bool npShown;
        // The count grows with the amount columns shown: types 3 and 4 hide both and have 4, type
        // 1 shows VALAMOUNT and has 5, type 2 shows NPAMOUNT as well and has 6.
        int fixed;
        // Two columns are checked because type 2 treats them differently: PARAMVAL1 has no sum
        // there, while PARAMVAL11 has.
        TFooterValueType footer1, footer11;
        bool branch;
        const char* newAction;
    } cases[] = {
        {"PARAMVALTYPE=1,FUNDID=7", "Справочник индексов бюджетных расходов", true, "ИБР", false, 5, fvtSum,
         fvtSum, false, "actAddBudget"},
        {"PARAMVALTYPE=2,FUNDID=7", "Индекс налогового потенциала/Налоговый потенциал", true, "ИНП", true, 6,
         fvtNon, fvtSum, false, "actAddBudget"},
        {"PARAMVALTYPE=3,FUNDID=7", "Справочник расчетных коэффициентов", false, "", false, 4, fvtNon, fvtNon,
         false, "actAddBudget"},
        {"PARAMVALTYPE=4,FUNDID=7", "Справочник расчетных показателей", false, "", false, 4, fvtSum, fvtSum,
         false, "actAddBudget"},
        {"PARAMVALTYPE=5,FUNDID=20", "Справочник расчетных показателей ФР", false, "", false, 4, fvtSum,
         fvtSum, true, "actAddInvProj"},
        {"PARAMVALTYPE=7,FUNDID=7", "не определено", false, "", false, 0, fvtNon, fvtNon, false,
         "actAddBudget"},
        {"FUNDID=7", "не определено", false, "", false, 0, fvtNon, fvtNon, false, "actAddBudget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        TfrmZCParamValList& F = Open(c.params);
        TNDataSet* L = F.frEditor->cdsLines;
        TNDBGrid* G = F.frEditor->Grid;
        EXPECT_EQ(F.Caption(), c.caption);
        EXPECT_EQ(L->FieldByName("VALAMOUNT")->Visible(), c.valShown);
        EXPECT_EQ(G->ColumnByName("VALAMOUNT")->Visible(), c.valShown);
        // A hidden column has no label worth checking, so the cases that hide it leave valLabel
        // empty.
        if (c.valShown) {
            EXPECT_EQ(L->FieldByName("VALAMOUNT")->DisplayLabel(), c.valLabel);
        }
        EXPECT_EQ(G->ColumnByName("NPAMOUNT")->Visible(), c.npShown);
        EXPECT_EQ(F.FixedColCount(), c.fixed);
        EXPECT_EQ(G->ColumnByName("PARAMVAL1_TOTAL")->Footer()->ValueType(), c.footer1);
        EXPECT_EQ(G->ColumnByName("PARAMVAL11_TOTAL")->Footer()->ValueType(), c.footer11);
        EXPECT_EQ(F.edtDeptAffiliation->Visible(), c.branch);
        EXPECT_EQ(F.lblExpenseType->Visible(), c.branch);
        EXPECT_EQ(F.btnNew->Action()->Name(), c.newAction);
        // The type with branches adds by project straight from the button; the others add by
        // budget and offer a drop-down menu as well.
        EXPECT_EQ(F.btnNew->DropdownMenu() != nullptr, !c.branch);
    }
}

// Every indicator has three fields: the base value, the _DELTA and the _TOTAL. The first two stay
// hidden for the user, and the third appears when the fund captions it for the window's type.
TEST_F(InitTest, TheFundCaptionsTheColumnsOfTheType) {
    TfrmZCParamValList& F = Open("PARAMVALTYPE=2,FUNDID=7,PERIOD=0");
    TNDataSet* L = F.frEditor->cdsLines;
    std::vector<std::string> Shown;
    for (int N = 1; N <= 70; ++N) {
        const std::string Base = "PARAMVAL" + IntToStr(N);
        EXPECT_FALSE(L->FieldByName(Base)->Visible()) << Base;
        EXPECT_FALSE(L->FieldByName(Base + "_DELTA")->Visible()) << Base;
        TField* Total = L->FieldByName(Base + "_TOTAL");
        // Collects the field's label together with the grid title, so a caption that reached one
        // of them and not the other would show in the comparison.
        if (Total->Visible())
            Shown.push_back(Base + "=" + Total->DisplayLabel() + "|" +
                            F.frEditor->Grid->ColumnByName(Base + "_TOTAL")->Title()->Caption());
    }
    EXPECT_THAT(Shown, ElementsAre("PARAMVAL1=Доходы|Доходы", "PARAMVAL3=Налоги|Налоги"));
    auto* Total = dynamic_cast<TNumericField*>(L->FieldByName("PARAMVAL1_TOTAL"));
    EXPECT_EQ(Total->DisplayFormat(), ",0.000000");
    EXPECT_EQ(Total->EditFormat(), "#.######");
    // The loop that builds the columns must stop at 70; the missing PARAMVAL71_TOTAL checks the
    // same limit from the side of the dataset.
    EXPECT_EQ(F.frEditor->DeltaColumns().size(), 70u) << "seventy rounds, not seventy-one";
    EXPECT_EQ(L->FindField("PARAMVAL71_TOTAL"), nullptr);
    EXPECT_TRUE(L->FieldByName("ROW_NUM")->ReadOnly());

    // Another fund captions other columns; the extended precision has 15 decimals.
    SysDM().SetSysParam("planning.zc.refaccuracy.ext", "1");
    // Opened after the parameter is set, so the new precision applies to this window; the display
    // format of NPAMOUNT must then have fifteen zeros after the point instead of six.
    TfrmZCParamValList& Wide = Open("PARAMVALTYPE=2,FUNDID=15,PERIOD=0");
    std::vector<std::string> WideShown;
    for (int N = 1; N <= 70; ++N)
        if (Wide.frEditor->cdsLines->FieldByName("PARAMVAL" + IntToStr(N) + "_TOTAL")->Visible())
            WideShown.push_back(IntToStr(N));
    EXPECT_THAT(WideShown, ElementsAre("1", "2", "11"));
    EXPECT_EQ(dynamic_cast<TNumericField*>(Wide.frEditor->cdsLines->FieldByName("NPAMOUNT"))->DisplayFormat(),
              ",0.000000000000000");
    // A fund without captions of the type shows none.
    TfrmZCParamValList& None = Open("PARAMVALTYPE=3,FUNDID=7,PERIOD=0");
    for (int N = 1; N <= 70; ++N)
        EXPECT_FALSE(None.frEditor->cdsLines->FieldByName("PARAMVAL" + IntToStr(N) + "_TOTAL")->Visible());
}

TEST_F(InitTest, FixedColumnsLeadInTheirOrder) {
    // Takes the first Count visible columns in grid order. Asking for more than the fixed ones
    // also shows that the indicator columns follow directly after them.
    const auto Leading = [](TfrmZCParamValList& F, size_t Count) {
        std::vector<std::string> Names;
        for (TColumnEh* Column : F.frEditor->Grid->VisibleColumns())
            if (Names.size() < Count)
                Names.push_back(Column->FieldName());
        return Names;
    };
    TfrmZCParamValList& Two = Open("PARAMVALTYPE=2,FUNDID=7,PERIOD=0");
    EXPECT_THAT(Leading(Two, 7), ElementsAre("ZCBudget_LU", "TerritoryCode_Calc", "BudgLevelCaption_Calc",
                                             "VALAMOUNT", "NPAMOUNT", "PARAMVAL1_TOTAL", "PARAMVAL3_TOTAL"));
    // The selection column and the five fixed columns of type 2 stay put.
    EXPECT_EQ(Two.frEditor->Grid->FrozenCols(), 6);
    // Type 5 puts the project and its object type between the budget and the territory, and has
    // neither of the amount columns, so the first indicator comes sixth.
    TfrmZCParamValList& Five = Open("PARAMVALTYPE=5,FUNDID=20,PERIOD=0,DEPTAFFILIATIONID=8");
    EXPECT_THAT(Leading(Five, 6), ElementsAre("ZCBudget_LU", "ZCInvestmentProject_LU", "ObjType_Calc",
                                              "TerritoryCode_Calc", "BudgLevelCaption_Calc",
                                              "PARAMVAL1_TOTAL"));
}

TEST_F(InitTest, CalculatedFieldsFollowTheBudgetAndTheProject) {
    // The row carries just the budget 103 and the project 502. Everything checked below is looked
    // up from these two: level, territory and name from the budget; project name, object type and
    // its ID from the project.
    Rows["20/0"] = {Row("1", "103", {{"ZC_INVESTMENT_PROJECT_ID", "502"}})};
    TfrmZCParamValList& F = Open("PARAMVALTYPE=5,FUNDID=20,PERIOD=0,DEPTAFFILIATIONID=8");
    TNDataSet* L = F.frEditor->cdsLines;
    // Stops here if no line was loaded, since the checks below read the current line.
    ASSERT_FALSE(L->IsEmpty());
    EXPECT_EQ(L->FieldByName("BUDGET_LEVEL")->AsString(), "5");
    EXPECT_EQ(L->FieldByName("BudgLevelCaption_Calc")->AsString(), "Поселение");
    EXPECT_EQ(L->FieldByName("TerritoryCode_Calc")->AsString(), "0103") << "through host budget 4";
    EXPECT_EQ(L->FieldByName("ZCBudget_LU")->AsString(), "Бюджет города");
    EXPECT_EQ(L->FieldByName("ZCInvestmentProject_LU")->AsString(), "Больница");
    EXPECT_EQ(L->FieldByName("ObjType_Calc")->AsString(), "Капитальное строительство");
    EXPECT_EQ(L->FieldByName("OBJTYPE_ID")->AsString(), "1");
}

// The fund is checked before the filter is accepted. For fund 7 the first list request must
// already carry 0 in place of the fund, which shows that no lines were asked for under the refused
// one.
TEST_F(InitTest, TypeFiveRefusesAFundWithoutInvestmentFinancingBeforeAcceptingIt) {
    struct Case {
        const char* name;
        std::string params;
        std::string fund;
        int64_t fundID;
        std::string listed;
    } cases[] = {
        {"a fund of another kind is cleared: nothing of it loads", "PARAMVALTYPE=5,FUNDID=7,PERIOD=0", "",
         -1, ListRequest("0", "3", "5", "0")},
        {"an investment fund stays", "PARAMVALTYPE=5,FUNDID=20,PERIOD=0", "20", 20,
         ListRequest("20", "3", "5", "0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied for each case, so that the first request found below belongs to the
        // window opened here and not to the one before.
        Server.Clear();
        TfrmZCParamValList& F = Open(c.params);
        EXPECT_EQ(F.edtZCFund->ValueText(), c.fund);
        // The accepted filter is checked beside the control: clearing just the control would leave
        // the window loading the refused fund.
        EXPECT_EQ(VarToStr(F.AcceptedFilter().Fund), c.fund);
        EXPECT_EQ(F.FundID(), c.fundID);
        // The same restriction is handed to the fund's reference, so the user is offered funds
        // that this check would let through.
        EXPECT_EQ(F.edtZCFund->ReferenceParams(), "INVESTMENT_FINANCING_FILTER=1");
        ASSERT_FALSE(Server.Requests().empty());
        EXPECT_EQ(Server.Requests().front(), c.listed);
        // The columns are those of the fund accepted.
        EXPECT_EQ(F.frEditor->cdsLines->FieldByName("PARAMVAL1_TOTAL")->Visible(), !c.fund.empty());
    }
}

} // namespace
