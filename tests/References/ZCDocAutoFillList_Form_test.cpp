// The reference book of document auto-fill settings: its own store read for
// the current budget, the labels and columns of the classification profiles,
// the one-setting-per-fund rule and the picker's way back to its opener.

#include "References/ZCDocAutoFillList_Form.h"

#include "RefBookTestKit.h"
#include "References/ZCDocAutoFill_Object.h"
#include "platform/sys/Budget_dm.h"
#include "platform/sys/Planning_dm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace RefBookTestKit;
using ::testing::ElementsAre;

// Setting 12 has no ZC_BUDGET_ID and no KDT_CODE, so the list also meets a record with gaps. Funds
// 1 and 2 are taken, which leaves fund 3 free for the test of the one-setting rule.
const char* const SettingsXML =
    R"(<LIST ref_name="ZC_DOCAUTOFILL" RECORD_COUNT="2">)"
    R"(<ZC_DOCAUTOFILL ID="11" VERSION="1" ZC_BUDGET_ID="5" BUDGET_ID="70" ZC_FUND_ID="1" KFSR_CODE="0502" KDT_CODE="202"/>)"
    R"(<ZC_DOCAUTOFILL ID="12" VERSION="3" BUDGET_ID="70" ZC_FUND_ID="2" KFSR_CODE="0409"/>)"
    R"(</LIST>)";

class DocAutoFillListTest : public ::testing::Test {
protected:
    // The fund and budget stores are filled before a form opens, because the list looks up its
    // names there.
    void SetUp() override {
        ResetSystem();
        PlanningDM().ndsZCFund->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><ZC_FUND ID="1" CAPTION="Фонд поддержки"/><ZC_FUND ID="2" CAPTION="Дорожный фонд"/></LIST>)"));
        PlanningDM().ndsZCBudget->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><ZC_BUDGET ID="5" BUDGET_NAME="Бюджет города Заречный"/></LIST>)"));
        Serve<TZCDocAutoFillModule>(Kernel, "ZC_DOCAUTOFILL", kkAny);
        // The same name is registered a second time for the reference kind. The tests expect
        // IsReference to be false for the top-level object and true for the one created as a
        // child.
        Serve<TZCDocAutoFillReference>(Kernel, "ZC_DOCAUTOFILL", kkReference);
        // The rule does not look at BUDGET_ID, so it answers for budget 70 and for budget 71
        // alike.
        Server.On().Name("REFERENCE").RefName("ZC_DOCAUTOFILL").Action("list").Reply(SettingsXML);
    }
    // BudgetDM is reset as well, because some tests replace its profiles and would otherwise
    // change the columns seen by later tests.
    void TearDown() override {
        Kernel.Clear();
        PlanningDM().ndsZCFund->Clear();
        PlanningDM().ndsZCBudget->Clear();
        BudgetDM().Reset();
        SysDM().Reset();
    }

    // Module keeps the object of the returned form until it is replaced or the fixture goes away.
    // Profiles a test wants to change are set before this call, so that the form is built from
    // them.
    TfrmZCDocAutoFillList& OpenModule() {
        Module = Kernel.CreateTopLevelObject("ZC_DOCAUTOFILL", "");
        Module->Show();
        return *FormOf<TfrmZCDocAutoFillList>(Module.Get());
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    ComPtr<IClientObject> Module;
};

TEST_F(DocAutoFillListTest, TheListReadsTheSettingsOfTheCurrentBudget) {
    TfrmZCDocAutoFillList& Form = OpenModule();
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_DOCAUTOFILL" action="list" BUDGET_ID="70"/>)"});
    EXPECT_EQ(Form.Caption(), "Справочник настроек автозаполнения документов");
    EXPECT_EQ(Form.EditorName(), "ZC_DOCAUTOFILL");
    EXPECT_FALSE(Form.IsReference());
    EXPECT_EQ(Form.DataStore(), Form.ndsZCDocAutoFill);
    EXPECT_EQ(Form.ndsZCDocAutoFill->PacketSize(), 100);
    // This is the attribute on the root of the reply, kept by the store separately from the rows.
    // The rows themselves are counted on the dataset below.
    EXPECT_EQ(Form.ndsZCDocAutoFill->GetHeadValue("RECORD_COUNT"), "2");
    ASSERT_EQ(Form.cds->RecordCount(), 2);
    Form.cds->First();
    // The names come from the lookup stores: fund 1 and interacting budget 5 of setting 11.
    EXPECT_EQ(Form.cds->FieldByName("ZC_Fund_LU")->AsString(), "Фонд поддержки");
    EXPECT_EQ(Form.cds->FieldByName("ZCBudget_LU")->AsString(), "Бюджет города Заречный");
    EXPECT_EQ(Form.cds->FieldByName("KFSR_CODE")->AsString(), "0502");
    EXPECT_TRUE(Form.NewCopyAction->Visible());
}

TEST_F(DocAutoFillListTest, ChangingTheBudgetChangesTheNextRequest) {
    TfrmZCDocAutoFillList& Form = OpenModule();
    SysDM().SetBudgetID(71);
    // The budget is read when the request is made, not remembered from opening. The first request
    // therefore keeps 70 and the refresh asks for 71.
    Form.RefreshAction->Execute();
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_DOCAUTOFILL" action="list" BUDGET_ID="70"/>)",
                           R"(<REFERENCE ref_name="ZC_DOCAUTOFILL" action="list" BUDGET_ID="71"/>)"});
}

TEST_F(DocAutoFillListTest, ProfileFieldsCarryTheirProfilesMark) {
    TfrmZCDocAutoFillList& Form = OpenModule();
    struct Case {
        const char* Field;
        const char* Label;
    };
    // Two fields are both called "КОСГУ", and only the mark tells the expense one from the income
    // one. The two lookup fields belong to neither profile and carry no mark.
    const Case Cases[] = {
        {"ESTIMATE_ID", "(Расх.)Смета"}, {"KFSR_CODE", "(Расх.)КФСР"},  {"KESR_CODE", "(Расх.)КОСГУ"},
        {"KDT_CODE", "(Дохд.)КДТ"},      {"KESD_CODE", "(Дохд.)КОСГУ"}, {"TERRITORY_ID", "(Дохд.)Территория"},
        {"ZC_Fund_LU", "Фонд"},          {"ZCBudget_LU", "Взаимодействующий бюджет"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Field);
        TField* Field = Form.cds->FindField(C.Field);
        ASSERT_NE(Field, nullptr);
        EXPECT_EQ(Field->DisplayLabel(), C.Label);
        TColumnEh* Column = Form.Grid->ColumnByNameWithoutException(C.Field);
        ASSERT_NE(Column, nullptr);
        // The grid title is checked beside the field's label, so a corrected label must also reach
        // the column.
        EXPECT_EQ(Column->Title()->Caption(), C.Label);
    }
    // The list's expense profile is the one without the recipient.
    EXPECT_EQ(Form.cds->FindField("RECIPIENT_ID"), nullptr);
    EXPECT_EQ(Form.Grid->Columns()[0]->FieldName(), "ZC_Fund_LU");
}

TEST_F(DocAutoFillListTest, CorrectingLabelsSkipsProfileFieldsTheListLacks) {
    // The profile pairs a field the list does not have with one it has, and the missing one comes
    // first: the loop must pass over it without failing and still reach KVR_CODE.
    BudgetDM().SetProfile("TEST_LINE", {{"NO_SUCH_FIELD", ftString, 10, "Нет"}, {"KVR_CODE", ftString, 3, "КВР"}});
    TfrmZCDocAutoFillList& Form = OpenModule();
    Form.CorrectProfileFieldLabels("TEST_LINE", "Тест");
    // The mark is put before the label the field already has, so "(Расх.)КВР" becomes
    // "(Тест)(Расх.)КВР". Running the correction twice for one profile would therefore stack the
    // marks.
    EXPECT_EQ(Form.cds->FieldByName("KVR_CODE")->DisplayLabel(), "(Тест)(Расх.)КВР");
}

TEST_F(DocAutoFillListTest, TheTerritoryColumnIsNeverShown) {
    // The host's income profile shows the territory through its lookup field.
    std::vector<TProfileField> Income = BudgetDM().ProfileFields("INCOME_LINE");
    Income.push_back({"TERRITORY_ID_LU", ftString, 255, "Территория"});
    // Income is a local copy, so the added field takes effect only once the profile is set again,
    // before the form is built.
    BudgetDM().SetProfile("INCOME_LINE", Income);
    TfrmZCDocAutoFillList& Form = OpenModule();
    TColumnEh* Territory = Form.Grid->ColumnByNameWithoutException("TERRITORY_ID_LU");
    // The column must exist and be hidden; a column that was never created would not prove the
    // rule.
    ASSERT_NE(Territory, nullptr);
    EXPECT_FALSE(Territory->Visible());
}

TEST_F(DocAutoFillListTest, ASecondSettingOfOneFundIsRefused) {
    TfrmZCDocAutoFillList& Form = OpenModule();
    TNDataStore& Store = *Form.ndsZCDocAutoFill;
    // The last value is the fund. Fund 1 is refused although setting 11 names interacting budget 5
    // and this row names none.
    const std::vector<std::string> Duplicate = {"13", "1", "", "70", "1"};
    try {
        Store.AddRow(Duplicate);
        // FAIL records the failure and returns from the test instead of throwing, so the catch
        // below does not swallow it.
        FAIL() << "the duplicate fund was accepted";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Запись с указанным фондом и взаимодействующим бюджетом уже существует");
    }
    // The refused row leaves nothing behind. The same row with fund 3 is then accepted, which
    // shows that the fund was the reason.
    EXPECT_EQ(Store.GetRecordCount(), 2);
    Store.AddRow({"13", "1", "", "70", "3"});
    EXPECT_EQ(Store.GetRecordCount(), 3);
}

TEST_F(DocAutoFillListTest, ThePickerHandsTheChosenSettingsToItsOpener) {
    // Declared before Opener, which writes to it through the pointer, so it is destroyed after it.
    std::vector<std::string> Events;
    ComPtr<IClientObject> Opener = MakeComObject<TOpenerModule>(&Events);
    Opener->Initialize(&Kernel, nullptr, "OPENER", "opener", "");
    ComPtr<IReference> Picker = Kernel.CreateChildObject("ZC_DOCAUTOFILL", Opener.Get(), "autofill", "MULTISELECT=1");
    ASSERT_TRUE(Picker);
    auto* Form = FormOf<TfrmZCDocAutoFillList>(Picker.Get());
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->IsReference());
    Picker->Show();
    ASSERT_EQ(Form->cds->RecordCount(), 2);
    Form->cds->First();
    // Selecting works on the current row, so the cursor has to move between the two calls. Without
    // Next the same setting would be marked again and the result would not be 11 and 12.
    Form->Grid->SelectedRows().SetCurrentRowSelected(true);
    Form->cds->Next();
    Form->Grid->SelectedRows().SetCurrentRowSelected(true);
    Form->SelectAction->Execute();
    // A single event brings both settings at once, under the child name the picker was created
    // with, their identifiers joined by a comma in list order.
    EXPECT_THAT(Events, ElementsAre("0 autofill ID=11,12"));
    Opener = nullptr;
}

} // namespace
