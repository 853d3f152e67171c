// Adding rows by budgets, budget groups and investment projects, and
// deleting them by selection or by budgets.

#include "ParamValTestKit.h"

#include <gmock/gmock.h>

using namespace ParamValTestKit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Fund 7 starts with one line, for budget 101, so that adding the same budget again can be tried;
// fund 20 starts empty for the project rows.
class RowsTest : public Workstation {
protected:
    RowsTest() {
        Rows["7/0"] = {Row("1", "101", {{"PARAMVAL1", "5"}})};
        Rows["20/0"] = {};
    }
    // The store's attribute of the line of that budget.
    static std::string Value(TfrmZCParamValList& F, const std::string& Budget, const std::string& Field) {
        TNDataStore* S = F.frEditor->LinesDataStore;
        const int Key = S->GetFieldIndex("ZC_BUDGET_ID");
        for (int Row = 0; Row < S->GetRecordCount(); ++Row)
            if (S->GetAsString(Row, Key) == Budget)
                return S->GetAsString(Row, S->GetFieldIndex(Field));
        return "<none>";
    }
};

// Every refusal must leave the window as it was: the same number of lines in the store and nothing
// marked as modified. A check made after the first row was added would fail here.
TEST_F(RowsTest, TheMessagesOfAddingRows) {
    struct Case {
        const char* name;
        std::string params;
        std::function<void(RowsTest&, TfrmZCParamValList&)> act;
        std::string message;
    };
    // Calls the adding method directly, past the dialog, so that an empty list and an odd key
    // field can be tried.
    const auto Add = [](const char* IDs, const char* Key) {
        return [IDs, Key](RowsTest&, TfrmZCParamValList& F) { F.AddParamValLines(IDs, Key); };
    };
    // Runs the action as the user would. An empty Pick accepts the dialog with nothing chosen;
    // "none" scripts no dialog at all, for the case where the missing fund has to be reported
    // before one opens.
    const auto Press = [](const char* Pick, bool ByProject = false) {
        return [Pick, ByProject](RowsTest& T, TfrmZCParamValList& F) {
            if (std::string(Pick) != "none")
                T.PickInDialog(Pick);
            (ByProject ? F.actAddInvProj : F.actAddBudget)->Execute();
        };
    };
    // The wording depends on the way in. With the project key, a direct call with no IDs names the
    // projects, but the action that picks projects reports missing budgets.
    const std::vector<Case> cases = {
        {"no budgets", "PARAMVALTYPE=4,FUNDID=7,PERIOD=0", Add("", "ZC_BUDGET_ID"),
         "Не указаны взаимодействующие бюджеты"},
        {"no projects", "PARAMVALTYPE=5,FUNDID=20,PERIOD=0,DEPTAFFILIATIONID=8",
         Add("", "ZC_INVESTMENT_PROJECT_ID"), "Не указаны инвестиционные проекты"},
        {"no keys", "PARAMVALTYPE=4,FUNDID=7,PERIOD=0", Add("", "ROW_NUM"), "Не указаны значения ключевых полей"},
        {"no fund", "PARAMVALTYPE=4,PERIOD=0", Add("101", "ZC_BUDGET_ID"), "Не указан фонд!"},
        {"no planning year", "PARAMVALTYPE=4,FUNDID=7", Add("101", "ZC_BUDGET_ID"),
         "Не указан период планирования!"},
        {"type 5 without a branch", "PARAMVALTYPE=5,FUNDID=20,PERIOD=0", Add("103", "ZC_INVESTMENT_PROJECT_ID"),
         "Не указана отрасль!"},
        {"the dialog accepted with nothing chosen", "PARAMVALTYPE=4,FUNDID=7,PERIOD=0", Press(""),
         "Не указаны взаимодействующие бюджеты"},
        {"the same when projects are picked", "PARAMVALTYPE=5,FUNDID=20,PERIOD=0,DEPTAFFILIATIONID=8",
         Press("", true), "Не указаны взаимодействующие бюджеты"},
        {"the dialog is not opened without a fund", "PARAMVALTYPE=4,PERIOD=0", Press("none"),
         "Не указан фонд!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCParamValList& F = Open(c.params);
        // Counted in the store, which also holds lines the grid may hide.
        const int Before = F.frEditor->LinesDataStore->GetRecordCount();
        try {
            c.act(*this, F);
            ADD_FAILURE() << "no message";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), c.message);
        }
        EXPECT_EQ(F.frEditor->LinesDataStore->GetRecordCount(), Before);
        EXPECT_FALSE(F.IsLinesModified());
    }
    // Without a version (none is current) the check names it.
    PlanningDM().ndsZCVer->Clear();
    // The parameters give no VERID, so the version would come from the current one; with the
    // version list cleared there is none to take.
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    try {
        F.AddParamValLines("101", "ZC_BUDGET_ID");
        ADD_FAILURE() << "no message";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Не указана версия!");
    }
}

// Picks one budget that already has a line and one that has none. The first is skipped and keeps
// its 5; the second gets a line with zeros.
TEST_F(RowsTest, BudgetsPickedBecomeEmptyRowsOfTheFilter) {
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    PickInDialog("101,103");
    F.actAddBudget->Execute();
    EXPECT_THAT(Lines(F), ElementsAre("101:5", "103:0")) << "budget 101 has its row already";
    // The version, fund, period and type come from the filter, the host budget 4 and its parent 2
    // from the chosen budget. ID stays blank, and PARAMVAL70 shows that the zeros reach the last
    // column.
    for (const auto& [Field, Expected] :
         std::vector<std::pair<std::string, std::string>>{{"ID", ""},
                                                          {"ZC_VER_ID", "3"},
                                                          {"ZC_FUND_ID", "7"},
                                                          {"PERIOD", "0"},
                                                          {"ZC_PARAMVALTYPE_ID", "4"},
                                                          {"ZC_INVESTMENT_PROJECT_ID", ""},
                                                          {"DELETED", "0"},
                                                          {"PARAMVAL70", "0"},
                                                          {"PARAMVAL70_TOTAL", "0"},
                                                          {"BUDGET_ID", "4"},
                                                          {"BUDGET_PARENT_ID", "2"}}) {
        SCOPED_TRACE(Field);
        EXPECT_EQ(Value(F, "103", Field), Expected);
    }
    EXPECT_TRUE(F.IsLinesModified());
    // Budget 101 again adds nothing and says nothing.
    PickInDialog("101");
    F.actAddBudget->Execute();
    EXPECT_EQ(F.frEditor->LinesDataStore->GetRecordCount(), 2);
    // Cancelling the dialog adds nothing and says nothing.
    PickInDialog("-1");
    F.actAddBudget->Execute();
    EXPECT_EQ(F.frEditor->LinesDataStore->GetRecordCount(), 2);
    // Nothing but dialogs may have been shown: a message box of any kind would appear in this list
    // with another kind.
    for (const ScriptedUser::TShown& Shown : User.Shown())
        EXPECT_EQ(Shown.Kind, ScriptedUser::ShownKind::ModalForm) << Shown.Text;
}

TEST_F(RowsTest, BudgetGroupsAddTheirBudgets) {
    // The group's budgets are read from the server when the group is picked, so the reply must be
    // registered before the action runs. Group 121 holds 102 and 103, and each becomes a line
    // beside the existing 101.
    Server.On().RefName("ZC_BUDGGROUP").Action("read").Reply(
        R"(<ZC_BUDGGROUP ID="121"><ZC_BUDGET><ZC_BUDGET ID="102"/>)"
        R"(<ZC_BUDGET ID="103"/></ZC_BUDGET></ZC_BUDGGROUP>)");
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    PickInDialog("121");
    F.actAddBudgetGroup->Execute();
    EXPECT_THAT(Lines(F), ElementsAre("101:5", "102:0", "103:0"));
}

TEST_F(RowsTest, ProjectRowsTakeTheHostBudgetOfTheProjectsBudget) {
    TfrmZCParamValList& F = Open("PARAMVALTYPE=5,FUNDID=20,PERIOD=0,DEPTAFFILIATIONID=8,EXPENSETYPEID=6");
    std::string Params;
    // Params receives the parameters the dialog was opened with. They must carry the branch 8 as a
    // filter; the expense type 6 of the window is not passed on.
    PickInDialog("103", &Params);
    F.actAddInvProj->Execute();
    EXPECT_EQ(Params, "PL_DEPTAFFILIATION_FILTER=8,MULTISELECT=1");
    // Project 103 belongs to budget 101 (host budget 2 of the region 1); the
    // interacting budget numbered 103 is another one (host budget 4).
    EXPECT_EQ(Value(F, "101", "ZC_INVESTMENT_PROJECT_ID"), "103");
    EXPECT_EQ(Value(F, "101", "BUDGET_ID"), "2");
    EXPECT_EQ(Value(F, "101", "BUDGET_PARENT_ID"), "1");
    // The branch of the filter is written into the line as well.
    EXPECT_EQ(Value(F, "101", "PL_DEPTAFFILIATION_ID"), "8");
}

// Budget 103 is picked too but has no line, and this must pass quietly. The line of 102 leaves the
// grid but remains in the store marked as deleted, which is what makes the window count as
// modified.
TEST_F(RowsTest, DeletingByBudgetsMarksTheirRows) {
    Rows["7/0"].push_back(Row("2", "102"));
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    // Update works out whether the action is enabled, so it is called before Enabled is read.
    F.actDeleteBudget->Update();
    EXPECT_TRUE(F.actDeleteBudget->Enabled());
    PickInDialog("102,103");
    F.actDeleteBudget->Execute();
    EXPECT_THAT(Lines(F), ElementsAre("101:5"));
    EXPECT_EQ(Value(F, "102", "DELETED"), "1");
    EXPECT_TRUE(F.IsLinesModified());
    // Cancelled: nothing.
    PickInDialog("-1");
    F.actDeleteBudget->Execute();
    EXPECT_THAT(Lines(F), ElementsAre("101:5"));
    // The selected rows.
    F.frEditor->Grid->SelectedRows().SelectAll();
    F.actDeleteSelected->Execute();
    EXPECT_THAT(Lines(F), IsEmpty());
    // With no line left to show, all three ways of deleting must be switched off.
    for (TAction* Action : {F.actDeleteSelected, F.actDeleteBudget, F.actDeleteBudgetGroup}) {
        Action->Update();
        EXPECT_FALSE(Action->Enabled()) << Action->Name();
    }
}

} // namespace
