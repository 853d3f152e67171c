// The lookup box of a record's key: the list's captions, the record's key
// shown as its caption, the user's choice written as a key.

#include "platform/db/DBCtrls.h"

#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/vcl/Forms.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Sets up two independent chains of store, data set and source: the list of budgets and the record
// being edited. The box joins them, turning the record's key into a caption from the list and a
// chosen caption back into a key.
class DBLookupComboBoxTest : public ::testing::Test {
protected:
    DBLookupComboBoxTest() {
        Budgets->AddFieldDef("ID", ftLargeint);
        Budgets->AddFieldDef("BUDGET_NAME", ftString, 100);
        Budgets->SetActive(true);
        Budgets->PutXMLData(Xmlutils::LoadFromXML(
            R"(<LIST><R ID="101" BUDGET_NAME="Верхнеозерский"/><R ID="102" BUDGET_NAME="Нижнеречный"/></LIST>)"));
        BudgetSet->SetDataStore(Budgets);
        BudgetSource->SetDataSet(BudgetSet);
        BudgetSet->Open();

        Lines->AddFieldDef("ZC_BUDGET_ID", ftLargeint);
        Lines->SetActive(true);
        // The key 102 belongs to the second budget, so a box that just showed its first item would
        // fail the tests.
        Lines->AddRow({"102"});
        LineSet->SetDataStore(Lines);
        LineSource->SetDataSet(LineSet);
        LineSet->Open();

        Form->Show();
        Box = NewControl<TDBLookupComboBox>(Form.get());
        Box->SetParent(Form.get());
        Box->SetListSource(BudgetSource);
        Box->SetKeyField("ID");
        Box->SetListField("BUDGET_NAME");
        Box->SetDataSource(LineSource);
        Box->SetDataField("ZC_BUDGET_ID");
    }

    // Members are destroyed in reverse order, so Root takes the stores, data sets and sources
    // while the form and its box still live. The box must bear losing both sources.
    std::unique_ptr<TForm> Form = MakeForm<TForm>();
    TComponent Root{nullptr};
    TNDataStore* Budgets = NewComponent<TNDataStore>(&Root);
    TNDataSet* BudgetSet = NewComponent<TNDataSet>(&Root);
    TDataSource* BudgetSource = NewComponent<TDataSource>(&Root);
    TNDataStore* Lines = NewComponent<TNDataStore>(&Root);
    TNDataSet* LineSet = NewComponent<TNDataSet>(&Root);
    TDataSource* LineSource = NewComponent<TDataSource>(&Root);
    TDBLookupComboBox* Box = nullptr;
};

TEST_F(DBLookupComboBoxTest, TheRecordsKeyShowsAsItsCaptionAndTheChoiceIsWrittenAsAKey) {
    ASSERT_EQ(Box->Items()->Count(), 2);
    EXPECT_EQ(Box->Text(), "Нижнеречный");
    EXPECT_EQ(VarToStr(Box->KeyValue()), "102");
    // The choice writes the key to the field at once, without waiting for Post or a change of
    // focus. The store still needs the Post.
    Box->SelectByUser(0);
    EXPECT_EQ(LineSet->State(), dsEdit);
    EXPECT_EQ(LineSet->FieldByName("ZC_BUDGET_ID")->AsString(), "101");
    LineSet->Post();
    EXPECT_EQ(Lines->GetAsString(0, 0), "101");

    Box->SetReadOnly(true);
    // The refused choice raises nothing: the box goes back to the caption of key 101, and the
    // store is untouched.
    Box->SelectByUser(1);
    EXPECT_EQ(Box->Text(), "Верхнеозерский") << "a read-only box shows the record again";
    EXPECT_EQ(Lines->GetAsString(0, 0), "101");
}

TEST_F(DBLookupComboBoxTest, TheItemsFollowTheListAndAKeyOutsideItShowsNothing) {
    // The row goes straight into the store, and the open data set and the box pick it up with no
    // refresh call.
    Budgets->AddRow({"103", "Заречный"});
    EXPECT_EQ(Box->Items()->Count(), 3);
    LineSet->Edit();
    // No budget has the key 999, so no item is selected. Cancel restores 102 and its caption.
    LineSet->FieldByName("ZC_BUDGET_ID")->SetAsString("999");
    EXPECT_EQ(Box->ItemIndex(), -1);
    LineSet->Cancel();
    EXPECT_EQ(Box->Text(), "Нижнеречный");

    // This box has a list but no data source or data field, so it holds its key itself.
    auto* Free = NewControl<TDBLookupComboBox>(Form.get());
    Free->SetParent(Form.get());
    Free->SetListSource(BudgetSource);
    Free->SetKeyField("ID");
    Free->SetListField("BUDGET_NAME");
    // The key is given as text while the list's ID is a 64-bit integer; the two still match.
    Free->SetKeyValue(Variant(std::string("103")));
    EXPECT_EQ(Free->Text(), "Заречный");
    Free->SelectByUser(0);
    EXPECT_EQ(VarToStr(Free->KeyValue()), "101");
}

} // namespace
