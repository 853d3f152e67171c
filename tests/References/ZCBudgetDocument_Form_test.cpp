// The editor of one interacting budget: its captions and modes, the budget
// picker limited to the user's kind and year, and the parent budget and
// territory shown for the chosen budget.

#include "References/ZCBudgetDocument_Form.h"

#include "BudgetTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace BudgetTestKit;
using ::testing::ElementsAre;

// Form references handed out by Open and Load are taken from the object held in Doc. Both helpers
// replace Doc, so a test must not go on using an earlier form after opening another.
class BudgetDocumentTest : public BudgetsTest {
protected:
    // Puts the record straight into the object, so no server reply has to be scripted. An empty
    // string gives a new budget.
    TfrmZCBudgetDocument& Open(const std::string& Record) {
        Doc = Kernel.CreateObject("ZC_BUDGET", nullptr, "", "");
        Doc->SetXMLData(Record);
        Doc->Show();
        return *FormOf<TfrmZCBudgetDocument>(Doc.Get());
    }
    // Goes through the server instead of SetXMLData, so the reply has to be scripted before Load
    // asks for it. The closing Clear drops the recorded read, and a test then sees only the
    // requests it causes itself.
    TfrmZCBudgetDocument& Load(int64_t ID, const std::string& Reply) {
        Server.On().Name("REFERENCE").RefName("ZC_BUDGET").Action("read").Reply(Reply);
        Doc = Kernel.CreateObject("ZC_BUDGET", nullptr, "", "");
        Doc->Load(ID);
        Doc->Show();
        Server.Clear();
        return *FormOf<TfrmZCBudgetDocument>(Doc.Get());
    }
    static std::vector<std::string> Attributes(const TfrmZCBudgetDocument& F) {
        return {F.edtParentBudget->Text(), F.edtTerritory->Text(), F.edtTerritoryCode->Text()};
    }
};

TEST_F(BudgetDocumentTest, NewBudgetOffersOnlyBudgetsOfTheUsersKindAndYear) {
    TfrmZCBudgetDocument& F = Open("");
    EXPECT_EQ(F.Caption(), "Новый бюджет");
    EXPECT_EQ(F.GetCurMode(), cmInsert);
    EXPECT_EQ(F.cmbBudget->ReferenceParams(), "BUDGKIND=1,FINYEAR=2024");
    EXPECT_EQ(F.lblBudget->Caption(), "Бюджет");
    EXPECT_THAT(Attributes(F), ElementsAre("", "", ""));

    // The current budget changes before the second form opens, and the picker parameters move with
    // it from kind 1, year 2024 to kind 2, year 2023.
    SysDM().SetBudgetID(90);
    TfrmZCBudgetDocument& Other = Open("");
    EXPECT_EQ(Other.cmbBudget->ReferenceParams(), "BUDGKIND=2,FINYEAR=2023");
}

TEST_F(BudgetDocumentTest, ChoosingABudgetShowsItsParentAndTerritory) {
    TfrmZCBudgetDocument& F = Open("");
    // The click has to come first: the picker is then found among the children of Doc under the
    // combo's ChildName.
    F.cmbBudget->EditButtonClickByUser();
    ComPtr<IClientObject> Picker = Doc->Get_Children(F.cmbBudget->ChildName());
    ASSERT_TRUE(Picker);
    EXPECT_EQ(Picker->Params(), "BUDGKIND=1,FINYEAR=2024");
    ASSERT_TRUE(ChooseInPicker(Picker.Get(), {72}));

    EXPECT_EQ(F.cmbBudget->Text(), "Бюджет Асиновского района");
    EXPECT_THAT(Attributes(F), ElementsAre("Областной бюджет", "Асиновский район", "69608000"));

    Server.On().Name("REFERENCE").RefName("ZC_BUDGET").Action("perform").Reply(R"(<ZC_BUDGET ID="31" VERSION="1"/>)");
    ASSERT_TRUE(ScriptedUser::Press(*F.btnOK));
    // A new record goes out with empty ID and VERSION and the chosen budget alone. Parent and
    // territory are derived for display and do not enter the request.
    Server.ExpectRequests(
        {R"(<REFERENCE ref_name="ZC_BUDGET" action="perform"><ZC_BUDGET ID="" VERSION="" BUDGET_ID="72"/></REFERENCE>)"});
}

TEST_F(BudgetDocumentTest, StoredBudgetShowsItsNameInTheCaption) {
    TfrmZCBudgetDocument& F = Load(12, R"(<ZC_BUDGET ID="12" VERSION="1" BUDGET_ID="71"/>)");
    EXPECT_EQ(F.Caption(), "Редактирование бюджета \"Бюджет ЗАТО Северск\"");
    EXPECT_EQ(F.GetCurMode(), cmEdit);
    EXPECT_THAT(Attributes(F), ElementsAre("Областной бюджет", "ЗАТО Северск", "69541000"));
    // Showing the name, parent and territory leaves the record exactly as it was read.
    EXPECT_EQ(Doc->XMLData(), R"(<ZC_BUDGET ID="12" VERSION="1" BUDGET_ID="71"/>)");
}

TEST_F(BudgetDocumentTest, ModeFollowsTheRecord) {
    struct Case {
        const char* Name;
        std::string Record;
        int Mode;
        bool OK;
    };
    // An ID of 0 makes a stored record view-only with OK disabled. The same record with
    // DocAction="InsertCopy" is open for inserting, so the action outweighs the zero identifier.
    const std::vector<Case> Cases = {
        {"a new record", "", cmInsert, true},
        {"a stored record", R"(<ZC_BUDGET ID="12" VERSION="1" BUDGET_ID="71"/>)", cmEdit, true},
        {"a stored record without identifier", R"(<ZC_BUDGET ID="0" VERSION="1" BUDGET_ID="70"/>)", cmView, false},
        {"a copy to be inserted", R"(<ZC_BUDGET ID="0" VERSION="1" BUDGET_ID="70" DocAction="InsertCopy"/>)", cmInsert, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TfrmZCBudgetDocument& F = Open(C.Record);
        EXPECT_EQ(F.GetCurMode(), C.Mode);
        // Updated by hand so that Enabled reflects the mode of the form just opened.
        F.OKAction->Update();
        EXPECT_EQ(F.OKAction->Enabled(), C.OK);
    }
}

TEST_F(BudgetDocumentTest, ParentAndTerritoryEditsCannotBeChanged) {
    TfrmZCBudgetDocument& F = Open(R"(<ZC_BUDGET ID="12" VERSION="1" BUDGET_ID="71"/>)");
    for (TReferenceEdit* Edit : {F.edtParentBudget, F.edtTerritory, F.edtTerritoryCode}) {
        SCOPED_TRACE(Edit->Name());
        EXPECT_TRUE(Edit->ReadOnly());
        EXPECT_EQ(Edit->Color(), clBtnFace);
    }
    EXPECT_FALSE(F.cmbBudget->ReadOnly());
}

TEST_F(BudgetDocumentTest, BudgetIsRequired) {
    TfrmZCBudgetDocument& F = Open("");
    // The empty budget stops the save before a request is sent, and the form stays open for the
    // user to go on.
    EXPECT_FALSE(ScriptedUser::Press(*F.btnOK));
    EXPECT_THAT(User.ShownTexts(), ElementsAre("Поле \"Бюджет\" должно быть заполнено"));
    EXPECT_EQ(Server.RequestCount(), 0u);
    EXPECT_TRUE(F.Visible());
}

} // namespace
