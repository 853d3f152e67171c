// The list of financing objects and investment projects: what OWNER shows,
// the filter panel and the client-side filter it feeds, the branch locked by
// the opener, the group and program-type texts and the recalculation button.

#include "References/ZCInvestmentProjectList_Form.h"

#include "RefBookTestKit.h"
#include "References/ZCInvestmentProject_Object.h"
#include "platform/sys/Planning_dm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace RefBookTestKit;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The values are picked to catch substring matching: budgets 1 and 31 both share digits with the
// filter "3,12" but must not pass it. Row 4 holds a PROJECT_GROUP that is not a number, and row 1
// has the one AMOUNT_ORDER, a zero. The expected lists in the tests below depend on these rows, so
// a new row changes several of them.
const char* const ProjectsXML =
    R"(<LIST>)"
    R"(<P ID="1" VERSION="1" CAPTION="Школа" PROJECT_GROUP="0" PL_DEPTAFFILIATION_ID="5" ORG_ID="20" PROGRAM_TYPE="0" ZC_BUDGET_ID="3" AMOUNT_ORDER="0"/>)"
    R"(<P ID="2" VERSION="1" CAPTION="Больница" PROJECT_GROUP="1" PL_DEPTAFFILIATION_ID="5" ORG_ID="21" PROGRAM_TYPE="1" ZC_BUDGET_ID="12"/>)"
    R"(<P ID="3" VERSION="1" CAPTION="Дорога" PROJECT_GROUP="1" PL_DEPTAFFILIATION_ID="6" ORG_ID="20" PROGRAM_TYPE="0" ZC_BUDGET_ID="1"/>)"
    R"(<P ID="4" VERSION="1" CAPTION="Мост" PROJECT_GROUP="abc" PL_DEPTAFFILIATION_ID="5" ORG_ID="22" PROGRAM_TYPE="0" ZC_BUDGET_ID="31"/>)"
    R"(</LIST>)";

// The order counts, because the grid's columns are compared with ElementsAreArray, which checks
// position as well as content.
const std::vector<std::string> AllColumns = {
    "CAPTION",        "PROJECT_GROUP", "PlDeptAffiliationCaption_LU", "OrgCaption_LU",
    "PROGRAM_TYPE",   "ZCTargetProgramCaption_LU", "ZCBudgetCaption_LU", "PROJECT_POWER",
    "RELIZ_DATE",     "UnitCaption_LU", "AMOUNT_ORDER", "AMOUNT_DEP", "AMOUNT_ORG", "AMOUNT_DRVS",
    "ObjTypeCaption_LU", "CODE"};

class InvestmentProjectListTest : public ::testing::Test {
protected:
    // The rows go straight into the PlanningDM data sets, and no server reply is scripted for the
    // list. The branch IDs 5 and 6 must match PL_DEPTAFFILIATION_ID in the project rows.
    void SetUp() override {
        ResetSystem();
        PlanningDM().ndsZCInvestmentProject->PutXMLData(Xmlutils::LoadFromXML(ProjectsXML));
        PlanningDM().ndsPlDeptAffiliation->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><D ID="5" CAPTION="Образование"/><D ID="6" CAPTION="Транспорт"/></LIST>)"));
        // One object name is served by two classes. OpenModule goes through the top-level object,
        // while the picker test creates a child object and holds it as an IReference.
        Serve<TZCInvestmentProjectModule>(Kernel, "ZC_INVESTMENT_PROJECT", kkAny);
        Serve<TZCInvestmentProjectReference>(Kernel, "ZC_INVESTMENT_PROJECT", kkReference);
    }
    // The module is released before the kernel is cleared. The PlanningDM data sets are reached
    // through a global accessor and outlive the fixture, so rows left in them would be seen by the
    // next test.
    void TearDown() override {
        Module = nullptr;
        Kernel.Clear();
        PlanningDM().ndsZCInvestmentProject->Clear();
        PlanningDM().ndsPlDeptAffiliation->Clear();
        SysDM().Reset();
    }

    // Module takes the newly opened object in place of the one before, so a form reference from an
    // earlier call must not be used after the next one. The loops below therefore fetch the form
    // anew for every case.
    TZCInvestmentProjectListForm& OpenModule(const std::string& Params) {
        Module = Kernel.CreateTopLevelObject("ZC_INVESTMENT_PROJECT", Params);
        Module->Show();
        return *FormOf<TZCInvestmentProjectListForm>(Module.Get());
    }
    // Walks the client data set, so it sees just the rows that passed the filter. The walk leaves
    // the cursor at the end, and a test that needs a certain row has to Locate it afterwards.
    static std::vector<std::string> Listed(TZCInvestmentProjectListForm& Form) {
        std::vector<std::string> Captions;
        for (Form.cds->First(); !Form.cds->Eof(); Form.cds->Next())
            Captions.push_back(Form.cds->FieldByName("CAPTION")->AsString());
        // Sorting makes the result independent of the list's own order, so expected captions must
        // be written in sorted order too: Больница, Дорога, Мост, Школа.
        std::sort(Captions.begin(), Captions.end());
        return Captions;
    }
    static std::vector<std::string> Columns(TZCInvestmentProjectListForm& Form) {
        std::vector<std::string> Names;
        for (const auto& Column : Form.Grid->Columns())
            Names.push_back(Column->FieldName());
        return Names;
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    // Declared last and so destroyed first, before the kernel, the user and the server, even if
    // TearDown did not release it.
    ComPtr<IClientObject> Module;
};

TEST_F(InvestmentProjectListTest, OwnerDecidesCaptionFiltersAndColumns) {
    // Ten of the sixteen columns, in the same relative order. The group, the program type, the
    // target program, the power, the date and the unit are left out.
    const std::vector<std::string> FinObjectColumns = {
        "CAPTION",      "PlDeptAffiliationCaption_LU", "OrgCaption_LU", "ZCBudgetCaption_LU",
        "AMOUNT_ORDER", "AMOUNT_DEP", "AMOUNT_ORG", "AMOUNT_DRVS", "ObjTypeCaption_LU", "CODE"};
    std::vector<std::string> ProjectColumns = AllColumns;
    // The name has to be present in AllColumns, since erasing the end iterator is undefined
    // behaviour.
    ProjectColumns.erase(std::find(ProjectColumns.begin(), ProjectColumns.end(), "ObjTypeCaption_LU"));
    struct Case {
        const char* Params;
        const char* Owner;
        const char* Caption;
        bool CodeFilters;
        std::vector<std::string> Columns;
    };
    // An absent OWNER and an empty one both become FIN_OBJECT. An unknown owner is kept as given
    // and shows that caption and columns follow separate rules: it gets the financing objects'
    // caption, yet all sixteen columns and both code filters.
    const Case Cases[] = {
        {"", "FIN_OBJECT", "Объекты финансирования", false, FinObjectColumns},
        {"OWNER=", "FIN_OBJECT", "Объекты финансирования", false, FinObjectColumns},
        {"OWNER=FIN_OBJECT", "FIN_OBJECT", "Объекты финансирования", false, FinObjectColumns},
        {"OWNER=INVESTMENT_PROJECT", "INVESTMENT_PROJECT", "Инвестиционные проекты", true, ProjectColumns},
        {"OWNER=SOMETHING", "SOMETHING", "Объекты финансирования", true, AllColumns},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Params);
        TZCInvestmentProjectListForm& Form = OpenModule(C.Params);
        EXPECT_EQ(Form.ListOwner(), C.Owner);
        EXPECT_EQ(Form.Caption(), C.Caption);
        EXPECT_THAT(Columns(Form), ElementsAreArray(C.Columns));
        // The vector names the base type so that labels and combo boxes can share one loop.
        for (TControl* Control : std::vector<TControl*>{Form.lblProjectGroup, Form.fltProjectGroup,
                                                        Form.lblProgramType, Form.fltProgramType})
            EXPECT_EQ(Control->Visible(), C.CodeFilters) << Control->Name();
        EXPECT_TRUE(Form.fltZCBudget->Visible());
        EXPECT_EQ(Form.EditorName(), "ZC_INVESTMENT_PROJECT");
    }
}

TEST_F(InvestmentProjectListTest, TheFilterPanelNarrowsTheRows) {
    // Group and ProgramType are item positions in the combo boxes, not stored codes. Position 1
    // stands for code 0 and position 2 for code 1; 0 here means the box is left alone.
    struct Case {
        const char* Name;
        const char* Budgets;
        int Group;
        int ProgramType;
        const char* Orgs;
        const char* Branches;
        std::vector<std::string> Rows;
    };
    // Row 4, with group "abc", appears in neither group case, only where no group is chosen. The
    // organisations "2,22" admit 22 but not 20 or 21, which merely begin with 2. In the last case
    // the budgets leave rows 1 and 2, and program code 0 then leaves row 1, which is also in
    // branch 5.
    const Case Cases[] = {
        {"no filter", "", 0, 0, "", "", {"Больница", "Дорога", "Мост", "Школа"}},
        {"budgets 3 and 12, not 1 or 31", "3,12", 0, 0, "", "", {"Больница", "Школа"}},
        {"previously financed", "", 1, 0, "", "", {"Школа"}},
        {"newly started", "", 2, 0, "", "", {"Больница", "Дорога"}},
        {"non-program activity", "", 0, 2, "", "", {"Больница"}},
        {"one organisation", "", 0, 0, "20", "", {"Дорога", "Школа"}},
        {"organisations, whole values", "", 0, 0, "2,22", "", {"Мост"}},
        {"one branch", "", 0, 0, "", "6", {"Дорога"}},
        {"filters together", "3,12", 0, 1, "", "5", {"Школа"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TZCInvestmentProjectListForm& Form = OpenModule("OWNER=INVESTMENT_PROJECT");
        Form.FilterPnlAction->Execute();
        Form.fltZCBudget->SetValue(Variant(C.Budgets));
        Form.fltOrg->SetValue(Variant(C.Orgs));
        Form.fltPlDeptAffiliation->SetValue(Variant(C.Branches));
        if (C.Group != 0)
            Form.fltProjectGroup->SelectByUser(C.Group);
        if (C.ProgramType != 0)
            Form.fltProgramType->SelectByUser(C.ProgramType);
        // RefreshList is not called between the edits and this check, so a change in a filter
        // control has to reach the rows by itself.
        EXPECT_THAT(Listed(Form), ElementsAreArray(C.Rows));
    }
}

TEST_F(InvestmentProjectListTest, TheFilterCarriesTheFiveKeysInOrder) {
    TZCInvestmentProjectListForm& Form = OpenModule("OWNER=INVESTMENT_PROJECT");
    Form.FilterPnlAction->Execute();
    Form.fltZCBudget->SetValue(Variant("3,12"));
    Form.fltProjectGroup->SelectByUser(2);
    // The second group item is written as code 1, and the untouched program type as -1. Unset
    // reference filters stay empty. The budget entry is quoted because its value contains the
    // comma that separates entries.
    EXPECT_EQ(Form.Filter()->CommaText(),
              R"(PL_DEPTAFFILIATION_ID=,"ZC_BUDGET_ID=3,12",ORG_ID=,PROJECT_GROUP=1,PROGRAM_TYPE=-1)");
}

TEST_F(InvestmentProjectListTest, TheOpenersBranchIsLocked) {
    TZCInvestmentProjectListForm& Form = OpenModule("PL_DEPTAFFILIATION_FILTER=5");
    EXPECT_FALSE(Form.fltPlDeptAffiliation->Enabled());
    EXPECT_EQ(Form.fltPlDeptAffiliation->Color(), clBtnFace);
    EXPECT_EQ(Form.fltPlDeptAffiliation->ValueText(), "5");
    EXPECT_EQ(Form.Filter()->Values("PL_DEPTAFFILIATION_ID"), "5");
    EXPECT_THAT(Listed(Form), ElementsAre("Больница", "Мост", "Школа"));

    // A saved filter restored over it does not replace the branch.
    Form.fltPlDeptAffiliation->SetValue(Variant("6"));
    // The control is set to branch 6 first, so that finding 5 afterwards proves the restore put
    // the opener's branch back.
    Form.act_RestoreFilter->Execute();
    EXPECT_EQ(Form.fltPlDeptAffiliation->ValueText(), "5");
    Form.fltPlDeptAffiliation->SetValue(Variant("6"));
    // The second way in: a changed control followed by a forced refresh. The filter must still
    // carry 5, and the same three rows must remain.
    Form.RefreshList(true);
    EXPECT_EQ(Form.Filter()->Values("PL_DEPTAFFILIATION_ID"), "5");
    EXPECT_THAT(Listed(Form), ElementsAre("Больница", "Мост", "Школа"));

    // The other filters narrow further.
    Form.fltZCBudget->SetValue(Variant("3,12"));
    // Of the branch's three rows, Мост has budget 31 and drops out, while 3 and 12 stay.
    EXPECT_THAT(Listed(Form), ElementsAre("Больница", "Школа"));
}

TEST_F(InvestmentProjectListTest, APickerTiedToABranchListsOnlyThatBranch) {
    ComPtr<IReference> Picker =
        Kernel.CreateChildObject("ZC_INVESTMENT_PROJECT", nullptr, "", "PL_DEPTAFFILIATION_FILTER=6,OWNER=INVESTMENT_PROJECT");
    auto* Form = FormOf<TZCInvestmentProjectListForm>(Picker.Get());
    // An ASSERT rather than an EXPECT, because the lines below dereference the pointer.
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->IsReference());
    Picker->Show();
    EXPECT_THAT(Listed(*Form), ElementsAre("Дорога"));
    EXPECT_EQ(Form->Caption(), "Инвестиционные проекты");
    // The rows come from the loaded data set and are narrowed on the client, so opening a picker
    // costs no request.
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(InvestmentProjectListTest, FilterEntriesCompareWholeValues) {
    struct Case {
        const char* Entry;
        const char* Value;
        bool Admits;
    };
    // Both "" and "-1" mean no restriction, matching the two unset forms the filter text uses.
    // With a real entry, an empty value is refused. "0" does not admit "abc": the value is not
    // read as a number with zero as a fallback.
    const Case Cases[] = {
        {"", "5", true},       {"-1", "5", true},     {"3,12", "3", true},  {"3,12", "12", true},
        {"3,12", "1", false},  {"3,12", "31", false}, {"3,12", "", false},  {"12", "1", false},
        {"5", "5", true},      {"0", "abc", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Entry) + " / " + C.Value);
        EXPECT_EQ(ZCInvestmentProjectList_Form::FilterAdmits(C.Entry, C.Value), C.Admits);
    }
}

TEST_F(InvestmentProjectListTest, GroupAndProgramTypeShowTheirTexts) {
    struct Case {
        const char* Value;
        const char* Group;
        const char* ProgramType;
    };
    // Zero, text that is no number and an empty value give the first wording; 1 and 2 give the
    // second. Display is thus more lenient than filtering: "abc" reads as previously financed but
    // does not pass the filter for code 0.
    const Case Cases[] = {
        {"0", "Ранее финансируемые", "Целевая программа"},
        {"1", "Вновь начинаемые", "Непрограммная деятельность"},
        {"2", "Вновь начинаемые", "Непрограммная деятельность"},
        {"abc", "Ранее финансируемые", "Целевая программа"},
        {"", "Ранее финансируемые", "Целевая программа"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Value);
        EXPECT_EQ(ZCInvestmentProjectList_Form::ProjectGroupText(C.Value), C.Group);
        EXPECT_EQ(ZCInvestmentProjectList_Form::ProgramTypeText(C.Value), C.ProgramType);
    }
    TZCInvestmentProjectListForm& Form = OpenModule("OWNER=INVESTMENT_PROJECT");
    ASSERT_TRUE(Form.cds->Locate("ID", Variant(int64_t(4))));
    EXPECT_EQ(Form.cds->FieldByName("PROJECT_GROUP")->DisplayText(), "Ранее финансируемые");
    ASSERT_TRUE(Form.cds->Locate("ID", Variant(int64_t(2))));
    EXPECT_EQ(Form.cds->FieldByName("PROJECT_GROUP")->DisplayText(), "Вновь начинаемые");
    EXPECT_EQ(Form.cds->FieldByName("PROGRAM_TYPE")->DisplayText(), "Непрограммная деятельность");
    // With no rows left the field must show nothing, although ProjectGroupText("") itself returns
    // the first wording. The display has to tell an empty data set from an empty value.
    PlanningDM().ndsZCInvestmentProject->Clear();
    Form.RefreshList(true);
    EXPECT_EQ(Form.cds->FieldByName("PROJECT_GROUP")->DisplayText(), "");
}

TEST_F(InvestmentProjectListTest, AmountsTakeTheAmountPatterns) {
    TZCInvestmentProjectListForm& Form = OpenModule("");
    auto* Amount = dynamic_cast<TNumericField*>(Form.cds->FieldByName("AMOUNT_ORDER"));
    ASSERT_NE(Amount, nullptr);
    EXPECT_EQ(Amount->DisplayFormat(), ",0.00;-,0.00;");
    EXPECT_EQ(Amount->EditFormat(), "#.##");
    // Row 1 is the one with AMOUNT_ORDER="0". In the other rows the attribute is absent, so an
    // empty text there would say nothing about zero.
    ASSERT_TRUE(Form.cds->Locate("ID", Variant(int64_t(1))));
    EXPECT_EQ(Amount->DisplayText(), "") << "a zero amount shows empty";
    EXPECT_TRUE(Form.NewCopyAction->Visible());
    EXPECT_TRUE(Form.act_RestoreFilter->Visible());
    EXPECT_TRUE(Form.FilterPnlAction->Visible());
}

TEST_F(InvestmentProjectListTest, TheRecalculationButtonAsksForTheFactTable) {
    TZCInvestmentProjectListForm& Form = OpenModule("");
    EXPECT_EQ(Form.btnCCRecalc->Hint(), "Запустить пересчет зависимых данных");
    Server.On().Name("SPREADSHEET").Action("recalc_fact_table").Reply("<SPREADSHEET/>");
    // Cleared after the form has opened, so that the expected list holds only what the click
    // sends.
    Server.Clear();
    Form.btnCCRecalc->Click();
    Server.ExpectRequests(
        {R"(<SPREADSHEET action="recalc_fact_table" FACT_TABLE="ZC_INVESTMENT_PROJECT"/>)"});
}

} // namespace
