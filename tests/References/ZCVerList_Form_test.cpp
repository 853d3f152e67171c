// The list of versions of inter-budget relations: the actual version drawn
// bold and the command that makes another version the actual one.

#include "References/ZCVerList_Form.h"

#include "BudgetTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace BudgetTestKit;
using ::testing::ElementsAre;

// Shows the list through its module and reads the two things that depend on the current row: the
// bold font and the state of the command.
class VerListTest : public BudgetsTest {
protected:
    // The list is loaded while it is shown, so replies and the choice of data source have to be
    // set before this call.
    TfrmZCVerList& Show() {
        ShowModule("ZCVerModule");
        return *FormOf<TfrmZCVerList>(Module.Get());
    }
    // Whether the current row's cells are drawn bold.
    static bool Bold(TfrmZCVerList& F) {
        TFont Font;
        TColor Background = clWindow;
        // Asks the grid for the drawing parameters of the first visible column, so the font can be
        // checked without painting. The answer is for the current row, which the caller has to
        // select first.
        F.Grid->GetCellParams(F.Grid->VisibleColumns().at(0), &Font, Background, {});
        return Font.Style().Contains(fsBold);
    }
    static bool MakeActualEnabled(TfrmZCVerList& F) {
        // The enabled state is worked out on update, so reading it without this call could give
        // the state of an earlier row.
        F.actMakeActual->Update();
        return F.actMakeActual->Enabled();
    }
};

TEST_F(VerListTest, FormShowsTheVersionsWithTheirExpenseAndIncomeVersions) {
    TfrmZCVerList& F = Show();
    EXPECT_EQ(F.Caption(), "Версии межбюджетных отношений");
    EXPECT_EQ(F.DataStore(), PlanningDM().ndsZCVer);
    std::vector<std::string> Columns;
    for (TColumnEh* C : F.Grid->VisibleColumns())
        Columns.push_back(C->FieldName() + ":" + C->Title()->Caption());
    EXPECT_THAT(Columns, ElementsAre("CAPTION:Наименование", "EXP_CAPTION:Версия расходов",
                                     "INC_CAPTION:Версия доходов"));
    EXPECT_TRUE(F.NewCopyAction->Visible());
    EXPECT_EQ(F.actMakeActual->Caption(), "Сделать актуальной");
    EXPECT_EQ(F.btnMakeActual->Hint(), "Пометить версию актуальной");
}

TEST_F(VerListTest, OnlyTheActualVersionIsBoldAndCannotBeMadeActualAgain) {
    struct Case {
        int64_t ID;
        bool Bold;
        bool MakeActual;
    };
    const Case Cases[] = {{1, true, false}, {2, false, true}};
    TfrmZCVerList& F = Show();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.ID);
        // Moves the current row, which both helpers look at.
        ASSERT_TRUE(F.cds->Locate("ID", Variant(C.ID)));
        EXPECT_EQ(Bold(F), C.Bold);
        EXPECT_EQ(MakeActualEnabled(F), C.MakeActual);
    }
    // The store is emptied under the open list, leaving no row for the command to act on.
    PlanningDM().ndsZCVer->Clear();
    EXPECT_FALSE(MakeActualEnabled(F)) << "an empty list";
}

TEST_F(VerListTest, MakingAVersionActualAsksTheServerAndReloads) {
    ServeFromServer(PlanningDM().ndsZCVer);
    // Two replies for the same request, used in turn: the first fills the list when it is shown,
    // the second answers the reload with the active flag moved from version 1 to version 2.
    Server.On().Name("REFERENCE").RefName("ZC_VER").Action("list").Reply(StoreXML("ZC_VERS").Xml()).Reply(
        R"(<LIST><ZC_VER ID="1" VERSION="3" CAPTION="Основная версия 2024" ACTIVE_FLAG="0"/>)"
        R"(<ZC_VER ID="2" VERSION="2" CAPTION="Проект на 2025" ACTIVE_FLAG="1"/></LIST>)");
    Server.On().Name("ZC_VER").Action("set_actual").Reply("<ROOT/>");
    TfrmZCVerList& F = Show();
    ASSERT_TRUE(F.cds->Locate("ID", Variant(2)));
    // Forgets the requests made while the list was loading, so that only those caused by the
    // button are compared. The scripted replies stay in force.
    Server.Clear();

    ASSERT_TRUE(ScriptedUser::Press(*F.btnMakeActual));

    // The command is sent first and the list is read again after it. VERSION is 1, as first
    // loaded, although the reload then brings 2.
    Server.ExpectRequests({R"(<ZC_VER action="set_actual" ID="2" VERSION="1" BUDGET_ID="70"/>)",
                           R"(<REFERENCE ref_name="ZC_VER" action="list"/>)"});
    // The reload has to return to the row the user was on, and the bold font now belongs to it.
    EXPECT_EQ(F.CurrentID(), 2);
    EXPECT_TRUE(Bold(F));
    EXPECT_FALSE(MakeActualEnabled(F));
    ASSERT_TRUE(F.cds->Locate("ID", Variant(1)));
    EXPECT_FALSE(Bold(F));
}

TEST_F(VerListTest, RefusedSetActualLeavesTheListAsItWas) {
    ServeFromServer(PlanningDM().ndsZCVer);
    Server.On().Name("REFERENCE").RefName("ZC_VER").Action("list").Reply(StoreXML("ZC_VERS").Xml());
    Server.On().Name("ZC_VER").Action("set_actual").Fail(3020, "3020 Нет прав на изменение версии");
    TfrmZCVerList& F = Show();
    ASSERT_TRUE(F.cds->Locate("ID", Variant(2)));
    Server.Clear();

    // The press counts as failed because the server refused the command; the server's text is what
    // the user sees.
    EXPECT_FALSE(ScriptedUser::Press(*F.btnMakeActual));

    // The one request is the refused command itself.
    EXPECT_EQ(Server.RequestCount(), 1u) << "no reload after a refusal";
    // The cursor was on version 2, so it is moved back to version 1 to see that the bold font has
    // not left it.
    ASSERT_TRUE(F.cds->Locate("ID", Variant(1)));
    EXPECT_TRUE(Bold(F)) << "the actual version stays the actual one";
    EXPECT_THAT(User.ShownTexts(), ElementsAre("3020 Нет прав на изменение версии"));
}

} // namespace
