/*
 * Checks how a tree view is filled from flat records or from a dataset, where parent identifiers
 * define the nesting. Records become nodes in list order, and a child that comes before its parent
 * is moved once the parent appears. The tests reduce the finished tree to a short text such as
 * "A(B,C),D" and compare that, then look at single nodes for identifier, type and version. The
 * dataset tests extend the tree fixture with an in-memory store, and failure cases start from a
 * tree holding one old node to show that it survives.
 */
#include "Planning/PlanningUtils.h"

#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Stdtreenodes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using PlanningUtils::TRecord;

// "A(B,C),D": each node's text, its children in brackets.
std::string Shape(const TTreeNode* Node) {
    std::string S = Node->Text();
    // A leaf is written without brackets, so "A" and a node with children cannot be confused.
    if (Node->Count() == 0)
        return S;
    S += "(";
    for (int I = 0; I < Node->Count(); ++I)
        S += (I > 0 ? "," : "") + Shape(Node->Item(I));
    return S + ")";
}

// Joins the top-level nodes with commas; an empty tree gives an empty string.
std::string Shape(const TCustomTreeView& Tree) {
    std::string S;
    for (int I = 0; I < Tree.Items()->TopCount(); ++I)
        S += (I > 0 ? "," : "") + Shape(Tree.Items()->TopItem(I));
    return S;
}

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = MakeForm<TForm>();
        Tree = NewControl<TTreeView>(Form.get());
        Tree->SetParent(Form.get());
        // Selects the node class that carries identifier, type and version. The casts to
        // TStdTreeNode in the tests depend on it.
        Tree->OnCreateNodeClass = [](TCustomTreeView*, TTreeNodeClass& NodeClass) {
            NodeClass = &NodeClassOf<TStdTreeNode>;
        };
    }

    std::unique_ptr<TForm> Form;
    TTreeView* Tree = nullptr;
};

// The argument order differs from the field order of TRecord, where the version comes second.
// Rec("2", "1", "B") is therefore record 2 under parent 1 with caption B and no version.
TRecord Rec(std::string ID, std::string ParentID, std::string Caption, std::string Version = "") {
    return {std::move(ID), std::move(Version), std::move(ParentID), std::move(Caption), "GROUP"};
}

struct ShapeCase {
    const char* name;
    std::vector<TRecord> records;
    // Caption of a node placed above the records; empty means that no such node is made.
    std::string root;
    std::string shape;
};

TEST_F(TreeTest, FillTreeFromRecordsPlacesEveryNode) {
    // In the case with waiting children, B and C both wait for record 1. When it arrives they are
    // taken from the end, which gives A(C,B). In the cycle, A is placed first while it waits for
    // 2, then B finds A and goes under it; A is not moved under its own child, so both nodes
    // remain.
    const ShapeCase cases[] = {
        {"parents first",
         {Rec("1", "", "A"), Rec("2", "1", "B"), Rec("3", "1", "C")},
         "Все",
         "Все(A(B,C))"},
        {"without a root caption",
         {Rec("1", "", "A"), Rec("2", "1", "B"), Rec("3", "", "C")},
         "",
         "A(B),C"},
        {"child first moves under its parent",
         {Rec("2", "1", "B"), Rec("1", "", "A")},
         "Все",
         "Все(A(B))"},
        {"children waiting are taken from the last",
         {Rec("2", "1", "B"), Rec("3", "1", "C"), Rec("1", "", "A")},
         "Все",
         "Все(A(C,B))"},
        {"grandchild before child before parent",
         {Rec("3", "2", "C"), Rec("2", "1", "B"), Rec("1", "", "A")},
         "",
         "A(B(C))"},
        {"unknown parent stays under the root", {Rec("2", "9", "B")}, "Все", "Все(B)"},
        {"repeated identifier: the first takes later children",
         {Rec("1", "", "A1"), Rec("2", "1", "B"), Rec("1", "", "A2"), Rec("3", "1", "C")},
         "",
         "A1(B,C),A2"},
        {"repeated identifier: the first takes waiting children",
         {Rec("5", "7", "E"), Rec("7", "", "X1"), Rec("7", "", "X2")},
         "",
         "X1(E),X2"},
        {"a cycle keeps every node", {Rec("1", "2", "A"), Rec("2", "1", "B")}, "Все", "Все(A(B))"},
        {"own parent", {Rec("1", "1", "A")}, "Все", "Все(A)"},
        {"no records", {}, "Все", "Все"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same tree serves the whole table, so a fill that kept the previous nodes would show
        // up in the next shape.
        PlanningUtils::FillTreeFromRecords(Tree, &c.records, c.root);
        EXPECT_EQ(Shape(*Tree), c.shape);
        // A fill has to leave the tree's update mode again, or the tree would stay frozen.
        EXPECT_FALSE(Tree->Items()->IsUpdating());
    }
}

TEST_F(TreeTest, StandardNodesKeepIdentifierTypeAndVersion) {
    // "x" and "v" are not numbers, to show what becomes of an unreadable identifier and version.
    const std::vector<TRecord> Records = {Rec("15", "", "A", "3"), Rec("x", "15", "B"),
                                          Rec("16", "15", "C", "v")};
    PlanningUtils::FillTreeFromRecords(Tree, &Records, "Все");
    // Three records and the root caption node.
    ASSERT_EQ(Tree->Items()->Count(), 4);
    struct Expected {
        const char* text;
        int64_t id;
        const char* type;
        int64_t version;
    };
    // Unreadable or absent numbers become -1. The root caption node belongs to no record, so it
    // has -1 twice and an empty type.
    const Expected expected[] = {
        {"Все", -1, "", -1}, {"A", 15, "GROUP", 3}, {"B", -1, "GROUP", -1}, {"C", 16, "GROUP", -1}};
    for (int I = 0; I < 4; ++I) {
        const auto* Node = dynamic_cast<TStdTreeNode*>(Tree->Items()->Item(I));
        ASSERT_NE(Node, nullptr);
        SCOPED_TRACE(Node->Text());
        EXPECT_EQ(Node->Text(), expected[I].text);
        EXPECT_EQ(Node->ID(), expected[I].id);
        EXPECT_EQ(Node->TypeName(), expected[I].type);
        EXPECT_EQ(Node->Version(), expected[I].version);
    }
}

TEST_F(TreeTest, ReferenceNodesKeepIdentifier) {
    // Replaces the handler set in SetUp; it must happen before the fill, because the class is
    // asked for when nodes are created.
    Tree->OnCreateNodeClass = [](TCustomTreeView*, TTreeNodeClass& NodeClass) {
        NodeClass = &NodeClassOf<TStdRefTreeNode>;
    };
    const std::vector<TRecord> Records = {Rec("42", "", "A")};
    PlanningUtils::FillTreeFromRecords(Tree, &Records, "");
    const auto* Node = dynamic_cast<TStdRefTreeNode*>(Tree->Items()->Item(0));
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Node->ID(), 42);
}

TEST_F(TreeTest, MissingRecordsListLeavesTheTree) {
    // A node from before the call: if the tree were cleared before the arguments are checked, it
    // would be gone.
    Tree->Items()->Add(nullptr, "old");
    try {
        PlanningUtils::FillTreeFromRecords(Tree, nullptr, "Все");
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& E) {
        // Compares the beginning of the message, so text after this prefix does not matter.
        EXPECT_EQ(E.Message().rfind("RecordsList not assigned!", 0), 0u) << E.Message();
        EXPECT_EQ(E.File(), "Planning\\PlanningUtils");
    }
    EXPECT_EQ(Shape(*Tree), "old");
}

class TreeFromDataSetTest : public TreeTest {
protected:
    void SetUp() override {
        // Must come first, because the components below take Form as their owner.
        TreeTest::SetUp();
        Store = NewComponent<TNDataStore>(Form.get());
        Store->AddFieldDef("ID", ftLargeint);
        Store->AddFieldDef("VERSION", ftLargeint);
        Store->AddFieldDef("PARENT_ID", ftLargeint);
        Store->AddFieldDef("CAPTION", ftString, 100);
        Store->SetActive(true);
        // The row with ID 3 stands before its parent, ID 1, so the dataset path also has to move a
        // waiting child.
        Store->PutXMLData(Xmlutils::LoadFromXML(
            R"(<ROWS><R ID="3" VERSION="1" PARENT_ID="1" CAPTION="Налоги"/>)"
            R"(<R ID="1" VERSION="2" CAPTION="Доходы"/><R ID="2" VERSION="5" CAPTION="Расходы"/></ROWS>)"));
        DataSet = NewComponent<TNDataSet>(Form.get());
        DataSet->SetDataStore(Store);
    }

    TNDataStore* Store = nullptr;
    TNDataSet* DataSet = nullptr;
};

TEST_F(TreeFromDataSetTest, OpensTheDataSetAndBuildsTheTree) {
    ASSERT_FALSE(DataSet->Active());
    // The type name is passed as a literal value that goes to the nodes, whereas the three names
    // before it are looked up as fields.
    PlanningUtils::FillTreeFromDataSet(Tree, DataSet, "ID", "PARENT_ID", "CAPTION", "ZC_SRCREFKIND",
                                       "Группы");
    EXPECT_TRUE(DataSet->Active());
    EXPECT_FALSE(DataSet->ControlsDisabled());
    EXPECT_EQ(Shape(*Tree), "Группы(Доходы(Налоги),Расходы)");
    // Items are numbered depth first: Группы is 0, Доходы 1, its child Налоги 2 and Расходы 3.
    const auto* Taxes = dynamic_cast<TStdTreeNode*>(Tree->Items()->Item(2));
    ASSERT_NE(Taxes, nullptr);
    EXPECT_EQ(Taxes->Text(), "Налоги");
    EXPECT_EQ(Taxes->ID(), 3);
    EXPECT_EQ(Taxes->Version(), 1);
    EXPECT_EQ(Taxes->TypeName(), "ZC_SRCREFKIND");
}

TEST_F(TreeFromDataSetTest, WithoutVersionFieldNodesHaveNoVersion) {
    // Done while the dataset is still closed, so it opens without the field. The version is
    // optional, unlike the three fields tested below.
    Store->FieldDefs().Delete(Store->GetFieldIndex("VERSION"));
    PlanningUtils::FillTreeFromDataSet(Tree, DataSet, "ID", "PARENT_ID", "CAPTION", "", "");
    EXPECT_EQ(Shape(*Tree), "Доходы(Налоги),Расходы");
    const auto* Node = dynamic_cast<TStdTreeNode*>(Tree->Items()->Item(0));
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Node->Version(), -1);
}

TEST_F(TreeFromDataSetTest, MissingFieldIsAnAssertionAndLeavesTheTree) {
    struct Case {
        const char* id;
        const char* parent;
        const char* caption;
        const char* message;
    };
    // Each row breaks one name and keeps the other two valid, so the message tells which check
    // fired.
    const Case cases[] = {
        {"NO_ID", "PARENT_ID", "CAPTION", "IDField not assigned!"},
        {"ID", "NO_PARENT", "CAPTION", "ParentIDField not assigned!"},
        {"ID", "PARENT_ID", "NO_CAPTION", "CaptionField not assigned!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Tree->Items()->Clear();
        // Put back for each case, so that every row starts from the same tree.
        Tree->Items()->Add(nullptr, "old");
        try {
            PlanningUtils::FillTreeFromDataSet(Tree, DataSet, c.id, c.parent, c.caption, "", "Все");
            FAIL() << "no assertion";
        } catch (const EAssertionFailed& E) {
            EXPECT_EQ(E.Message().rfind(c.message, 0), 0u) << E.Message();
            EXPECT_EQ(E.File(), "Planning\\PlanningUtils");
        }
        EXPECT_EQ(Shape(*Tree), "old");
        // The error path must leave the dataset's controls enabled, or bound controls would stop
        // updating after a failed fill.
        EXPECT_FALSE(DataSet->ControlsDisabled());
    }
}

TEST_F(TreeFromDataSetTest, NullDataSetDoesNothing) {
    Tree->Items()->Add(nullptr, "old");
    // A null dataset returns quietly, whereas a null record list raises an assertion.
    PlanningUtils::FillTreeFromDataSet(Tree, nullptr, "ID", "PARENT_ID", "CAPTION", "", "Все");
    EXPECT_EQ(Shape(*Tree), "old");
}

} // namespace
