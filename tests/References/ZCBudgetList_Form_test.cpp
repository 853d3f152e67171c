// The list of interacting budgets: its filter by level and territory, the
// looked-up columns, the year range, the delete rule and the command that
// makes several host budgets interacting budgets at once.

#include "References/ZCBudgetList_Form.h"

#include "BudgetTestKit.h"
#include "platform/vcl/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace BudgetTestKit;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Builds the exact text expected for one insert. ID stays empty and only BUDGET_ID varies, so
// Insert("75") asks for an interacting budget made from host budget 75.
std::string Insert(const std::string& BudgetID) {
    return R"(<REFERENCE ref_name="ZC_BUDGET" action="insert" ID="" BUDGET_ID=")" + BudgetID + R"("/>)";
}
// The refresh expected after the inserts. It carries no filter attributes.
const char* const ListRequest = R"(<REFERENCE ref_name="ZC_BUDGET" action="list"/>)";

class BudgetListTest : public BudgetsTest {
protected:
    // Module keeps the object whose form is returned, so the reference is good only while Module
    // still holds it.
    TfrmZCBudgetList& Show() {
        ShowModule("ZCBudgetModule");
        return *FormOf<TfrmZCBudgetList>(Module.Get());
    }
};

TEST_F(BudgetListTest, FormIsTheListOfInteractingBudgets) {
    TfrmZCBudgetList& F = Show();
    EXPECT_EQ(F.Caption(), "Взаимодействующие бюджеты");
    EXPECT_EQ(F.EditorName(), "ZC_BUDGET");
    EXPECT_FALSE(F.IsReference());
    // Compared by pointer: the list works on the shared store of PlanningDM, not on one of its
    // own. That is why other tests can change the list by writing to that store.
    EXPECT_EQ(F.DataStore(), PlanningDM().ndsZCBudget);
    EXPECT_GE(F.Width(), 607);
    std::vector<std::string> Columns;
    // Flattens a column to "field:title:width", so one comparison pins its place, title and width
    // together. The fourth column is compared by substring, which leaves its width open.
    for (TColumnEh* C : F.Grid->VisibleColumns())
        Columns.push_back(C->FieldName() + ":" + C->Title()->Caption() + ":" + std::to_string(C->Width()));
    EXPECT_EQ(Columns[0], "BUDGET_NAME:Бюджет:168");
    EXPECT_EQ(Columns[1], "BudgetLevel_LU:Уровень бюджета:141");
    EXPECT_EQ(Columns[2], "Territory_LU:Территория:188");
    EXPECT_THAT(Columns[3], HasSubstr("TerritoryCode_LU:Код территории"));
    EXPECT_EQ(Columns.size(), 4u);
    EXPECT_TRUE(F.NewCopyAction->Visible());
    EXPECT_TRUE(F.act_RestoreFilter->Visible());
    EXPECT_TRUE(F.FilterPnlAction->Visible());
    EXPECT_FALSE(F.edtGroupCode->Visible());
    EXPECT_FALSE(F.edtBudget->Visible());
    EXPECT_FALSE(F.edtFinYear->Visible());
    EXPECT_EQ(Server.RequestCount(), 0u) << "the host's store is shown as it is";
}

TEST_F(BudgetListTest, LookedUpColumnsFollowTheRecordsLevelAndTerritory) {
    TfrmZCBudgetList& F = Show();
    struct Case {
        int64_t ID;
        const char* Level;
        const char* Territory;
        const char* Code;
    };
    const Case Cases[] = {
        {11, "Бюджет субъекта РФ", "Томская область", "69000000"},
        {13, "Бюджет муниципального района", "Асиновский район", "69608000"},
        {15, "", "", ""}, // level 7 and territory 9 are in no store
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.ID);
        // The looked-up fields are read from the current record, so the cursor must be on the
        // right one first. A level or territory that is not found gives an empty text, not an
        // error.
        ASSERT_TRUE(F.cds->Locate("ID", Variant(C.ID)));
        EXPECT_EQ(F.cds->FieldByName("BudgetLevel_LU")->AsString(), C.Level);
        EXPECT_EQ(F.cds->FieldByName("Territory_LU")->AsString(), C.Territory);
        EXPECT_EQ(F.cds->FieldByName("TerritoryCode_LU")->AsString(), C.Code);
    }
}

TEST_F(BudgetListTest, FilterPickersShowOnlyTheChosenLevelsAndTerritories) {
    struct Case {
        const char* Name;
        std::string Levels;
        std::string Territories;
        std::vector<std::string> IDs;
        std::string LevelEntry;
    };
    // The expected level entry has a comma at both ends as well as between the levels. With these
    // delimiters ",2," does not occur in ",1,12,", although a bare "2" does, and ",1," does not
    // occur in ",12,".
    const std::vector<Case> Cases = {
        {"no choice shows every record", "", "", {"11", "12", "13", "14", "15"}, ""},
        {"levels 1 and 12, not 2", "1,12", "", {"11", "13", "14"}, ",1,12,"},
        {"level 1 is not a prefix of 12", "1", "", {"11"}, ",1,"},
        {"level 2 is not a part of 12", "2", "", {"12"}, ",2,"},
        {"a level no record has", "99", "", {}, ",99,"},
        {"territories alone", "", "4,2", {"12", "14"}, ""},
        {"both pickers must agree", "12", "4,2", {"14"}, ",12,"},
    };
    TfrmZCBudgetList& F = Show();
    // One form serves the whole table. Both pickers are set in each pass, even to an empty string,
    // so the choice of the previous case does not leak into the next.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        F.edtBudgLevel->SetValue(Variant(C.Levels));
        F.edtTerritory->SetValue(Variant(C.Territories));
        EXPECT_EQ(Column(F.cds, "ID"), C.IDs);
        // An empty choice gives an empty level entry, and the territory condition exists exactly
        // when territories were chosen. An empty list would otherwise risk hiding every record.
        EXPECT_EQ(F.Filters().Values("BUDGLEVEL_ID"), C.LevelEntry);
        EXPECT_EQ(F.Filters().IndexOfName("TERRITORY_ID") >= 0, !C.Territories.empty());
    }
    // Clearing both pickers takes every condition away.
    F.edtBudgLevel->Clear();
    F.edtTerritory->Clear();
    EXPECT_EQ(F.Filters().Count(), 0);
    EXPECT_EQ(F.cds->RecordCount(), 5);
}

TEST_F(BudgetListTest, ChosenLevelsShowTheirCaptions) {
    TfrmZCBudgetList& F = Show();
    F.edtBudgLevel->SetValue(Variant("1,12"));
    // The text shows captions in place of identifiers, each in quotes and joined by commas, in the
    // order of the chosen levels.
    EXPECT_EQ(F.edtBudgLevel->Text(), "\"Бюджет субъекта РФ\",\"Бюджет муниципального района\"");
}

TEST_F(BudgetListTest, YearPickerOffersTheYearsOfEveryRecordSeen) {
    TfrmZCBudgetList& F = Show();
    EXPECT_EQ(F.YearBegin(), 2023);
    EXPECT_EQ(F.YearEnd(), 2025);
    const std::string Params = F.edtFinYear->ReferenceParams();
    EXPECT_THAT(Params, HasSubstr("MULTISELECT=1"));
    // The range is filled in between its ends: 2023 to 2025 must offer 2024 too. The years just
    // outside, 2022 and 2026, are checked to be absent.
    for (const char* Year : {"2023", "2024", "2025"})
        EXPECT_THAT(Params, HasSubstr(std::string("ID=\"\"") + Year)) << Year;
    EXPECT_THAT(Params, Not(HasSubstr("2022")));
    EXPECT_THAT(Params, Not(HasSubstr("2026")));

    // Records the filter hides still widen the range.
    PlanningDM().ndsZCBudget->AddRow({"16", "1", "75", "Бюджет Шегарского района", "6", "12", "2019"});
    // Level 2 is chosen before the refresh, so the new record is already hidden when the range is
    // worked out again. YearBegin still drops to 2019 while the grid shows record 12 alone.
    F.edtBudgLevel->SetValue(Variant("2"));
    F.RefreshAction->Execute();
    EXPECT_EQ(F.YearBegin(), 2019);
    EXPECT_THAT(F.edtFinYear->ReferenceParams(), HasSubstr("ID=\"\"2019"));
    EXPECT_EQ(Column(F.cds, "ID"), (std::vector<std::string>{"12"}));
}

TEST_F(BudgetListTest, DeleteNeedsARecordWithAnIdentifier) {
    struct Case {
        const char* Name;
        const char* Rows; // the store's rows, as a fixture container
        bool Enabled;
    };
    const Case Cases[] = {
        {"a record", R"(<L><ZC_BUDGET ID="11" BUDGET_ID="70"/></L>)", true},
        {"a record without identifier", R"(<L><ZC_BUDGET ID="0" BUDGET_ID="70"/></L>)", false},
        {"an empty list", "<L/>", false},
    };
    TfrmZCBudgetList& F = Show();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The store's rows are replaced while the form stays open. The cursor is then put on the
        // first row and the action updated by hand, because its state depends on the current
        // record. With no rows, First has nothing to stand on and deleting stays disabled.
        PlanningDM().ndsZCBudget->PutXMLData(Xmlutils::LoadFromXML(C.Rows));
        F.cds->First();
        F.DeleteAction->Update();
        EXPECT_EQ(F.DeleteAction->Enabled(), C.Enabled);
    }
}

TEST_F(BudgetListTest, NewButtonDropsDownTheTwoWaysToAdd) {
    TfrmZCBudgetList& F = Show();
    ASSERT_EQ(F.NewButton->DropdownMenu(), F.pmNew);
    ASSERT_EQ(F.pmNew->Items()->Count(), 2);
    // The first item shares the form's own NewAction and is the default one, so the menu and the
    // button add a single budget in the same way.
    EXPECT_EQ(F.pmNew->Items()->Items(0)->Action(), F.NewAction);
    EXPECT_TRUE(F.pmNew->Items()->Items(0)->Default());
    EXPECT_EQ(F.pmNew->Items()->Items(1)->Caption(), "Создать несколько взаимодействующих бюджетов");
}

// ---- "Создать несколько взаимодействующих бюджетов" ----

class CreateSeveralTest : public BudgetListTest {
protected:
    // The order matters: the store is switched to the server and its reply scripted before the
    // form opens and reads. Clear then drops the requests made while opening, so the tests start
    // counting from zero.
    void SetUp() override {
        BudgetListTest::SetUp();
        ServeFromServer(PlanningDM().ndsZCBudget);
        // The reply already holds budgets 75 and 77 but not 76, which matches the test where the
        // server refuses 76.
        Server.On().Name("REFERENCE").RefName("ZC_BUDGET").Action("list").Reply(
            R"(<LIST><ZC_BUDGET ID="11" VERSION="1" BUDGET_ID="70" BUDGET_NAME="Областной бюджет" BUDGLEVEL_ID="1" BUDG_FINYEAR="2024"/>)"
            R"(<ZC_BUDGET ID="21" VERSION="1" BUDGET_ID="75" BUDGET_NAME="Бюджет Шегарского района" BUDGLEVEL_ID="12" BUDG_FINYEAR="2024"/>)"
            R"(<ZC_BUDGET ID="23" VERSION="1" BUDGET_ID="77" BUDGET_NAME="Бюджет Парабельского района" BUDGLEVEL_ID="12" BUDG_FINYEAR="2024"/></LIST>)");
        Form = &Show();
        Server.Clear();
    }

    // The user opens the host's budget picker from the drop-down menu.
    ComPtr<IClientObject> OpenBudgetPicker() {
        Form->N9->Click();
        ComPtr<IClientObject> Picker = Module->Get_Children("budget_ref");
        // EXPECT is needed here: a fatal ASSERT returns without a value and does not compile in a
        // function that returns the picker.
        EXPECT_TRUE(Picker);
        return Picker;
    }

    // Not owned: it points to the form of the object in Module and is set by SetUp for each test.
    TfrmZCBudgetList* Form = nullptr;
};

TEST_F(CreateSeveralTest, EveryChosenBudgetGetsItsRequestAndTheFailedOneIsNamed) {
    // An insert of budget 76 fits both rules, and the test relies on the narrower one, registered
    // first, to answer it.
    Server.On().Name("REFERENCE").Action("insert").Attr("BUDGET_ID", "76").Fail(
        3054, "3054 Бюджет уже является взаимодействующим");
    Server.On().Name("REFERENCE").Action("insert").Reply("<ROOT/>");
    ComPtr<IClientObject> Picker = OpenBudgetPicker();
    EXPECT_EQ(Picker->ClassName(), "BUDGET");
    EXPECT_EQ(Picker->Params(), "MULTISELECT=1");

    EXPECT_TRUE(ChooseInPicker(Picker.Get(), {75, 76, 77}));

    // One request goes out for each chosen budget. The refusal of 76 does not stop 77, and the
    // list is read once, after the last insert.
    Server.ExpectRequests({Insert("75"), Insert("76"), Insert("77"), ListRequest});
    ASSERT_EQ(User.Shown().size(), 1u);
    EXPECT_EQ(User.Shown()[0].Kind, ScriptedUser::ShownKind::MessageBox);
    // The refusals are collected into a single message, with the budget's name put before the
    // server's own text.
    EXPECT_EQ(User.Shown()[0].Text, "Не удалось создать взаимодействующие бюджеты:\n"
                                    "Бюджет Бакчарского района: 3054 Бюджет уже является взаимодействующим");
    // Masked so that only the icon is compared and the button flags stay free.
    EXPECT_EQ(User.Shown()[0].Flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(Column(Form->cds, "ID"), (std::vector<std::string>{"11", "21", "23"}))
        << "the list shows what the server made, refusal or not";
}

TEST_F(CreateSeveralTest, BudgetsAllCreatedRefreshTheListOnceAndSayNothing) {
    Server.On().Name("REFERENCE").Action("insert").Reply("<ROOT/>");
    // Chosen as 77, 75 to show that the requests keep the order of the choice and are not sorted.
    EXPECT_TRUE(ChooseInPicker(OpenBudgetPicker().Get(), {77, 75}));
    Server.ExpectRequests({Insert("77"), Insert("75"), ListRequest});
    EXPECT_TRUE(User.Shown().empty());
}

TEST_F(CreateSeveralTest, EveryRefusalIsNamedByItsBudget) {
    // No BUDGET_ID is given, so the rule refuses both inserts. The two lines still share one
    // heading in one message, and the refresh follows even though nothing was created.
    Server.On().Name("REFERENCE").Action("insert").Fail(3020, "3020 Нет прав");
    EXPECT_TRUE(ChooseInPicker(OpenBudgetPicker().Get(), {75, 77}));
    Server.ExpectRequests({Insert("75"), Insert("77"), ListRequest});
    EXPECT_THAT(User.ShownTexts(), ElementsAre("Не удалось создать взаимодействующие бюджеты:\n"
                                               "Бюджет Шегарского района: 3020 Нет прав\n"
                                               "Бюджет Парабельского района: 3020 Нет прав"));
}

TEST_F(CreateSeveralTest, OnlyAResultOfTheBudgetPickerCreatesBudgets) {
    struct Case {
        const char* Name;
        const char* ChildName;
        int EventCode;
        std::vector<std::string> Requests;
    };
    // Both the child's name and the event code must match. A result with an empty value passes
    // that check but names no budget, so it leads to a refresh without inserts.
    const std::vector<Case> Cases = {
        {"a result without identifiers only refreshes", "budget_ref", hecResult, {ListRequest}},
        {"a cancelled picker", "budget_ref", hecCancelled, {}},
        {"another child", "other_ref", hecResult, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Server.Clear();
        ComPtr<IReference> Picker = Kernel.CreateChildObject("BUDGET", Module.Get(), C.ChildName, "MULTISELECT=1");
        bool Handled = false;
        // The event is sent to the module directly, which allows combinations the picker's own
        // buttons would not produce, such as a result without identifiers.
        Module->NotifyEvent(Picker.Get(), C.EventCode, Variant(), Handled);
        Server.ExpectRequests(C.Requests);
        // The child is detached before the next case, because the first two use the same child
        // name.
        Module->Set_Children(C.ChildName, nullptr);
        Clientobject::ProcessReleased();
    }
    EXPECT_TRUE(User.Shown().empty());
}

TEST_F(CreateSeveralTest, PickerThatChoseIsOpenedAgainNextTime) {
    Server.On().Name("REFERENCE").Action("insert").Reply("<ROOT/>");
    ComPtr<IClientObject> First = OpenBudgetPicker();
    ASSERT_TRUE(ChooseInPicker(First.Get(), {75}));
    // First still holds the earlier picker, so an equal pointer means the same object and not a
    // new one at a reused address.
    EXPECT_EQ(OpenBudgetPicker().Get(), First.Get());
    EXPECT_TRUE(FormOf<TStdListForm>(First.Get())->Visible());
}

TEST_F(CreateSeveralTest, PickerClosedWithoutChoiceIsLetGo) {
    ComPtr<IClientObject> Picker = OpenBudgetPicker();
    ASSERT_TRUE(ScriptedUser::Press(*FormOf<TStdListForm>(Picker.Get())->btnCancel));
    // Unlike a picker that returned a choice, a cancelled one is removed from the module's
    // children. Neither an insert nor a refresh is sent.
    EXPECT_FALSE(Module->Get_Children("budget_ref"));
    EXPECT_EQ(Server.RequestCount(), 0u);
}

} // namespace
