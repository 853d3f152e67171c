// The kernel's one-call helpers that lay out a store, its data set and a
// grid, as the calculation-sheet grid rebuilds its columns, and the tree
// builder that the budget ordering walks.

#include "platform/db/Dbutils.h"

#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/db/Nobtreeutils.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The components start bare and unconnected. Each test lays out its own fields and links, since
// the helpers under test do just that work.
class DbutilsTest : public ::testing::Test {
protected:
    TComponent Root{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Root);
    TNDataSet* DS = NewComponent<TNDataSet>(&Root);
    TDataSource* Source = NewComponent<TDataSource>(&Root);
    TNDBGrid* Grid = NewComponent<TNDBGrid>(&Root);
};

TEST_F(DbutilsTest, FieldDefinitionsByKernelTypeOrFieldType) {
    struct Case {
        const char* name;
        int kernelType;
        int size;
        TFieldType expected;
    };
    // Pairs a kernel type with the field type it must become. A decimal of size 4 becomes
    // ftFMTBcd, not ftBCD, and the given size is kept as it is, 0 included.
    const Case cases[] = {
        {"DATA_ID", Dbutils::ndtInt64, 0, ftLargeint},
        {"FC_X", Dbutils::ndtString, 2048, ftString},
        {"AMOUNT", Dbutils::ndtDecimal, 4, ftFMTBcd},
        {"SRC_DATE", Dbutils::ndtDateTime, 0, ftDateTime},
        {"SUMMA", Dbutils::ndtCurrency, 0, ftCurrency},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNFieldDef* Def = Dbutils::AddFieldDef(Store, c.name, c.kernelType, c.size);
        EXPECT_EQ(Def->DataType(), c.expected);
        EXPECT_EQ(Def->Size(), c.size);
    }
    // The same name again is the same definition.
    EXPECT_EQ(Dbutils::AddFieldDef(Store, "data_id", Dbutils::ndtInt64),
              Store->FieldDefs().Find("DATA_ID"));
    // The lookup by name ignores case, so asking for \"data_id\" added nothing to the five
    // definitions of the table.
    EXPECT_EQ(Store->FieldDefs().Count(), 5);
    // A number outside the kernel types is refused with an exception and not mapped to some
    // default type.
    EXPECT_THROW(Dbutils::AddFieldDef(Store, "BAD", 99), EDatabaseError);
    EXPECT_EQ(Dbutils::AddCurrencyFieldDef(Store, "PART1_AMT_1")->DataType(), ftCurrency);
    // The type of the argument picks the overload: ftBoolean is a field type, where the table
    // above passed kernel type numbers.
    EXPECT_EQ(Dbutils::AddFieldDef(Store, "FLAG", ftBoolean)->DataType(), ftBoolean);
    // The size was left out, so 2048 is the default for strings.
    EXPECT_EQ(Dbutils::AddStringFieldDef(Store, "FR_B")->Size(), 2048);
}

TEST_F(DbutilsTest, FieldsGoToAClosedDataSetAndBindToTheStore) {
    Dbutils::AddFieldDef(Store, "DATA_ID", Dbutils::ndtInt64);
    Dbutils::AddFieldDef(Store, "ROW_ID", Dbutils::ndtInt64);
    Dbutils::AddFieldDef(Store, "FC_A", Dbutils::ndtString, 2048);
    Store->SetActive(true);
    Store->AddRow({"1", "7", "Сумма"});
    DS->SetDataStore(Store);

    // The fields are added while the data set is closed, since an open one refuses them, as the
    // end of this test shows.
    TLargeintField* Data = Dbutils::AddLargeintField(DS, "DATA_ID");
    // A label of one blank is kept as given. Leaving the label out, as for DATA_ID, gives the
    // field name instead.
    TLargeintField* Row = Dbutils::AddLargeintField(DS, "ROW_ID", " ");
    TStringField* Text = Dbutils::AddStringField(DS, "FC_A", 2048, "Колонка|Сумма");
    EXPECT_EQ(Data->DisplayLabel(), "DATA_ID");
    EXPECT_EQ(Row->DisplayLabel(), " ");
    EXPECT_EQ(Text->Size(), 2048);
    EXPECT_EQ(Text->DisplayLabel(), "Колонка|Сумма");
    EXPECT_FALSE(Data->OnGetText);
    // The new field belongs to the owner of the data set, here Root, and not to the data set
    // itself.
    EXPECT_EQ(Data->Owner(), &Root);
    // Asking again for the same name and class returns the existing field. The same name with
    // another class is an error, because the caller would get a field of the wrong type.
    EXPECT_EQ(Dbutils::AddLargeintField(DS, "DATA_ID"), Data);
    EXPECT_THROW(Dbutils::AddStringField(DS, "DATA_ID"), EDatabaseError);

    DS->Open();
    // The data set keeps to the three fields it was given and creates no default ones beside them.
    EXPECT_EQ(DS->FieldCount(), 3);
    EXPECT_EQ(Row->AsInteger(), 7);
    EXPECT_EQ(Text->AsString(), "Сумма");
    EXPECT_THROW(Dbutils::AddCurrencyField(DS, "NEW"), EDatabaseError);
}

TEST_F(DbutilsTest, FieldsOfADataSetWithoutOwnerBelongToIt) {
    Store->AddFieldDef("SUMMA", ftCurrency);
    // With no owner to pass on, the data set itself becomes the owner of the field, which then
    // goes when this local object does.
    TNDataSet Unowned(nullptr);
    Unowned.SetDataStore(Store);
    TCurrencyField* Summa = Dbutils::AddCurrencyField(&Unowned, "SUMMA", "Сумма");
    EXPECT_EQ(Summa->Owner(), &Unowned);
    EXPECT_EQ(Summa->DisplayLabel(), "Сумма");
}

TEST_F(DbutilsTest, ColumnsTakeTheirFooterAndTitle) {
    Store->AddFieldDef("ROW_ID", ftLargeint);
    Store->AddFieldDef("FC_A", ftString, 50);
    Store->SetActive(true);
    DS->SetDataStore(Store);
    DS->Open();
    DS->FieldByName("FC_A")->SetDisplayLabel("Сумма");
    Source->SetDataSet(DS);
    Grid->SetDataSource(Source);

    // Without a footer type the column gets no footer at all, so the count is 0.
    TColumnEh* RowId = Dbutils::AddColumn(Grid, "ROW_ID");
    TColumnEh* A = Dbutils::AddColumn(Grid, "FC_A", fvtSum);
    // The same field may stand in two columns: the repeated name makes a new column, where a
    // repeated field would return the old one.
    TColumnEh* Titled = Dbutils::AddColumn(Grid, "FC_A", fvtCount, "Итого|Строк");
    EXPECT_EQ(Grid->Columns().Count(), 3);
    EXPECT_EQ(RowId->FooterCount(), 0);
    EXPECT_EQ(A->Footer()->ValueType(), fvtSum);
    EXPECT_EQ(A->Title()->Caption(), "Сумма");
    // The title text above comes from the field's display label; the column holds no caption of
    // its own.
    EXPECT_FALSE(A->Title()->HasCaption());
    EXPECT_EQ(Titled->Title()->Caption(), "Итого|Строк");
    EXPECT_EQ(Titled->Footer()->ValueType(), fvtCount);
}

TEST_F(DbutilsTest, ATableOfFieldsFillsItsHandlesAndTheStoresColumns) {
    // The name is set before AddFields because it becomes the prefix of the field names: cdsLines
    // and CAPTION give cdsLinesCAPTION.
    DS->SetName("cdsLines");
    DS->SetDataStore(Store);
    TField* Caption = nullptr;
    TField* Year = nullptr;
    // One row of the table describes a field for both the data set and the store. A handle, where
    // given, receives the created field; NAME_CALC has none and is found by name below.
    Dbutils::AddFields(DS,
                       {{&Caption, "CAPTION", ftString, 255, "Наименование", true},
                        {.Handle = &Year, .FieldName = "FINYEAR", .DataType = ftLargeint,
                         .Visible = false},
                        {.FieldName = "NAME_CALC", .Size = 100, .Kind = fkCalculated}},
                       Store);
    // The handle must be filled before the checks below follow it, so the test stops here if it is
    // not.
    ASSERT_NE(Caption, nullptr);
    EXPECT_EQ(Caption->Name(), "cdsLinesCAPTION");
    EXPECT_TRUE(Caption->Required());
    EXPECT_EQ(Caption->Size(), 255);
    EXPECT_EQ(Caption->DisplayLabel(), "Наименование");
    EXPECT_FALSE(Year->Visible());
    EXPECT_EQ(DS->FieldByName("NAME_CALC")->FieldKind(), fkCalculated);
    // The store holds the data fields only.
    ASSERT_EQ(Store->FieldDefs().Count(), 2);
    EXPECT_EQ(Store->FieldDefs()[0]->Name(), "CAPTION");
    EXPECT_TRUE(Store->FieldDefs()[0]->Required());
    EXPECT_EQ(Store->FieldDefs()[1]->DataType(), ftLargeint);
    // Without a store the field is the data set's only, and unnamed.
    EXPECT_EQ(Dbutils::AddField(DS, {.FieldName = "NOTE"})->Name(), "");
}

TEST_F(DbutilsTest, ATableOfColumns) {
    Store->AddFieldDef("CAPTION", ftString, 50);
    Store->AddFieldDef("CODE", ftString, 10);
    Store->SetActive(true);
    DS->SetDataStore(Store);
    DS->Open();
    Source->SetDataSet(DS);
    Grid->SetDataSource(Source);
    // The first row gives field name, title and width by position; the second names its members
    // and leaves the others at their defaults.
    Dbutils::AddColumns(Grid, {{"CAPTION", "Наименование", 150},
                               {.FieldName = "CODE", .Visible = false, .ReadOnly = true}});
    ASSERT_EQ(Grid->Columns().Count(), 2);
    EXPECT_EQ(Grid->Columns()[0]->Title()->Caption(), "Наименование");
    EXPECT_EQ(Grid->Columns()[0]->Width(), 150);
    EXPECT_FALSE(Grid->Columns()[1]->Visible());
    EXPECT_TRUE(Grid->Columns()[1]->ReadOnly());
}

// ---- The tree builder ----

const char* const BudgetsXml = "<BUDGETS>"
                               "<ROW ID=\"4\" PARENT_ID=\"1\" CAPTION=\"Район\"/>"
                               "<ROW ID=\"1\" CAPTION=\"Область\"/>"
                               "<ROW ID=\"5\" PARENT_ID=\"4\" CAPTION=\"Поселение А\"/>"
                               "<ROW ID=\"6\" PARENT_ID=\"4\" CAPTION=\"Поселение Б\"/>"
                               "<ROW ID=\"2\" PARENT_ID=\"1\" CAPTION=\"Город\"/>"
                               "<ROW ID=\"9\" PARENT_ID=\"77\" CAPTION=\"Сирота\"/>"
                               "</BUDGETS>";

// The rows are out of order on purpose of the build: Район comes before its parent Область, and
// Сирота names the parent 77, which no row has. Outline turns the built tree into text that can be
// compared whole.
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Store->AddFieldDef("ID", ftLargeint);
        Store->AddFieldDef("PARENT_ID", ftLargeint);
        Store->AddFieldDef("CAPTION", ftString, 100);
        Store->SetActive(true);
        Store->PutXMLData(Xmlutils::LoadFromXML(BudgetsXml));
        // The handler must be in place before a build, since the tree asks for the node class as
        // it creates nodes. The tests then read a key and a row ID from these nodes.
        Tree->OnCreateNodeClass = [](TCustomTreeView*, TTreeNodeClass& NodeClass) {
            NodeClass = NodeClassOf<Nobtreeutils::TDSTreeNode>;
        };
    }

    // Each node in tree order as level and caption.
    Strings Outline() {
        Strings Lines;
        for (int I = 0; I < Tree->Items()->Count(); ++I) {
            TTreeNode* N = Tree->Items()->Item(I);
            // One dash per level, so a top node has none and \"--Поселение А\" sits two levels
            // down.
            Lines.push_back(std::string(static_cast<size_t>(N->Level()), '-') + N->Text());
        }
        return Lines;
    }

    TComponent Root{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Root);
    TTreeView* Tree = NewComponent<TTreeView>(&Root);
};

TEST_F(TreeTest, RowsHangUnderTheirParentsWhateverTheOrder) {
    Nobtreeutils::BuildTree(Tree, Store, "ID", "PARENT_ID", "CAPTION");
    // Siblings keep the order of the store: Район is row 0 and Город row 4, both under Область.
    // The orphan is placed at the top level, after the rest.
    EXPECT_EQ(Outline(),
              (Strings{"Область", "-Район", "--Поселение А", "--Поселение Б", "-Город", "Сирота"}));
    auto* Node = Nobtreeutils::FindNodeByKey(Tree, "5");
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Node->Text(), "Поселение А");
    // The node was found by the text \"5\", but its key keeps the field's own 64-bit type.
    EXPECT_EQ(Node->Key().VarType(), varInt64);
    EXPECT_EQ(Node->Key().AsInt64(), 5);
    // Row 2, counted from 0, is the record with ID 5, so the node leads back to its record.
    EXPECT_EQ(Node->RowID(), Store->GetRowID(2));
    // 77 occurs just as a parent reference, and no node is made for it.
    EXPECT_EQ(Nobtreeutils::FindNodeByKey(Tree, "77"), nullptr);
}

TEST_F(TreeTest, WithoutFinalOrphansAreLeftOut) {
    // A node from before the build must be gone afterwards: a build replaces the tree.
    Tree->Items()->AddChild(nullptr, "старый");
    // The last argument turns off the step that places orphans at the top, so Сирота is missing
    // here.
    Nobtreeutils::BuildTree(Tree, Store, "ID", "PARENT_ID", "CAPTION", "", false);
    EXPECT_EQ(Outline(),
              (Strings{"Область", "-Район", "--Поселение А", "--Поселение Б", "-Город"}));
    // Row 5, column 1 is the PARENT_ID of Сирота. With null there it is a true top node and no
    // longer an orphan, so it appears even without the final step.
    Store->SetNull(5, 1);
    Nobtreeutils::BuildTree(Tree, Store, "ID", "PARENT_ID", "CAPTION", "", false);
    EXPECT_EQ(Outline().size(), 6u);
    EXPECT_EQ(Outline().back(), "Сирота");
}

TEST_F(TreeTest, AMissingFieldFailsAndAParentCycleIsLeftOut) {
    // A wrong field name is an error, not an empty tree.
    EXPECT_THROW(Nobtreeutils::BuildTree(Tree, Store, "ID", "PARENT", "CAPTION"), EDatabaseError);
    // Область under Сирота, Сирота under Область: neither is reachable from the top.
    Store->SetAsString(1, 1, "9");
    // Both parents now exist, so neither row is an orphan that the final step could lift to the
    // top. The other rows hang below Область and are left out with it, which empties the tree.
    Store->SetAsString(5, 1, "1");
    Nobtreeutils::BuildTree(Tree, Store, "ID", "PARENT_ID", "CAPTION");
    EXPECT_EQ(Outline(), (Strings{}));
}

} // namespace
