/*
 * Checks a form that shows reference records as a tree, each under the record its PARENT_ID names,
 * below a root node that carries the form's caption. The fixture's server answers the list request
 * with Records; showing the form loads them and builds the nodes. The same form runs both as a
 * module opened from the kernel and as a picker that reports to its opener. Tests therefore set
 * Records before Show, act on nodes found by ID, and compare the outline, the chosen IDs or the
 * recorded requests.
 */
#include "platform/host/Stditemstreeform.h"

#include "HostSample.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace HostSample;
using ::testing::ElementsAre;

// Record 3 is listed before its parent 1, so the reply's own order is not one in which parents
// come first.
const char* const GroupsXML =
    R"(<LIST ref_name="ZC_SRCREFKIND">)"
    R"(<ZC_SRCREFKIND ID="3" VERSION="1" PARENT_ID="1" CAPTION="Налоги"/>)"
    R"(<ZC_SRCREFKIND ID="1" VERSION="1" CAPTION="Доходы"/>)"
    R"(<ZC_SRCREFKIND ID="2" VERSION="2" CAPTION="Расходы"/>)"
    R"(</LIST>)";

class TGroupTreeForm : public TStdItemsTreeReferenceForm {
public:
    explicit TGroupTreeForm(TComponent* AOwner) : TStdItemsTreeReferenceForm(AOwner) {
        SetCaption("Группы показателей");
        OwnDataStore->AddFieldDef("ID", ftLargeint);
        OwnDataStore->AddFieldDef("VERSION", ftLargeint);
        OwnDataStore->AddFieldDef("PARENT_ID", ftLargeint);
        OwnDataStore->AddFieldDef("CAPTION", ftString, 1000);
        // Keeps cds in ID order, so record 1 precedes record 3 although GroupsXML lists 3 first.
        cds->SetIndexFields("ID");
    }
    std::string ClassName() const override { return "TGroupTreeForm"; }
};

class TGroupModule : public TClientObject {
protected:
    void InternalInit() override {
        TClientObject::InternalInit();
        // False opens the form as the module's own list; TGroupReference passes true for the same
        // form when it serves as a picker.
        CreateForm<TGroupTreeForm>()->Init("ZC_SRCREFKIND", this, false, Params());
    }
};

class TGroupReference : public TStdReferenceObject {
protected:
    void InternalInit() override {
        TStdReferenceObject::InternalInit();
        CreateForm<TGroupTreeForm>()->Init("ZC_SRCREFKIND", this, true, Params());
    }
};

class TGroupDocumentForm : public TStdSimpleDocDBForm {
public:
    explicit TGroupDocumentForm(TComponent* AOwner) : TStdSimpleDocDBForm(AOwner) {
        // The order of these calls is also the order of the attributes in the document's XMLData,
        // where PARENT_ID comes last.
        AddDocField(ftLargeint, "ID");
        AddDocField(ftLargeint, "VERSION");
        AddDocField(ftString, "CAPTION", 1000, true, "Показатель");
        AddDocField(ftLargeint, "PARENT_ID");
    }
};

class TGroupDocument : public TStdDocument {
protected:
    void InternalInit() override {
        TStdDocument::InternalInit();
        CreateForm<TGroupDocumentForm>()->Init("ZC_SRCREFKIND", this);
    }
};

// Each node's caption, indented by its level.
std::vector<std::string> Outline(TTreeView& Tree) {
    // Level 0 is the root, so a top record is indented by two spaces and its child by four.
    std::vector<std::string> Lines;
    for (int I = 0; I < Tree.Items()->Count(); ++I) {
        TTreeNode* Node = Tree.Items()->Item(I);
        Lines.push_back(std::string(size_t(Node->Level()) * 2, ' ') + Node->Text());
    }
    return Lines;
}

class TreeFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda reads Records when a request arrives, not here, so a test can still replace
        // the text before it shows the form.
        Server.On().Name("REFERENCE").RefName("ZC_SRCREFKIND").Action("list").ReplyWith(
            [this](const XmlElement&) { return Records; });
        Kernel.RegisterClass("OPENER", [this] { return ComPtr<IClientObject>(MakeComObject<TOpenerModule>(&Journal)); });
        Kernel.RegisterClass("GROUPS", [] { return ComPtr<IClientObject>(MakeComObject<TGroupModule>()); });
        // One name serves two classes, told apart by their kind: kkReference makes the picker,
        // kkDocument the document that edits one record.
        Kernel.RegisterClass("ZC_SRCREFKIND", [] { return ComPtr<IClientObject>(MakeComObject<TGroupReference>()); },
                             kkReference);
        Kernel.RegisterClass("ZC_SRCREFKIND", [] { return ComPtr<IClientObject>(MakeComObject<TGroupDocument>()); },
                             kkDocument);
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
    }
    void TearDown() override {
        // The opener is let go before the kernel is cleared, and both happen while Journal still
        // exists. Journal is declared after Kernel, so member destruction alone would end it
        // first.
        Opener = nullptr;
        Kernel.Clear();
    }

    // What the server lists.
    std::string Records = GroupsXML;
    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    TJournal Journal;
    ComPtr<IClientObject> Opener;
};

TEST_F(TreeFormTest, RecordsStandUnderTheirParentsBelowTheRoot) {
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("GROUPS", "");
    Module->Show();
    TGroupTreeForm& F = *FormOf<TGroupTreeForm>(Module.Get());
    EXPECT_THAT(Outline(*F.TreeView), ElementsAre("Группы показателей", "  Доходы", "    Налоги", "  Расходы"));
    // The root is found under the ID -1 and stands for no record.
    EXPECT_EQ(F.FindNode(-1)->Text(), "Группы показателей");
    EXPECT_FALSE(F.Grid->Visible());
}

// Parents that close a circle, name the record itself or no record: as many
// records as can go under their parents do, in the records' order, and the
// one that would close a circle stays at the top.
TEST_F(TreeFormTest, CirclesAndMissingParentsStayAtTheTop) {
    // Taken in ID order, 1 goes under 2, and 2 under 1 would then close the circle, so B stays at
    // the top with A below it. Likewise 8 goes under 9 and 9 under 10, which leaves J at the top.
    // C names itself and D names the absent 99, so both stay at the top, while E and F wait for G,
    // which comes after them.
    Records =
        R"(<LIST ref_name="ZC_SRCREFKIND">)"
        R"(<ZC_SRCREFKIND ID="1" PARENT_ID="2" CAPTION="A"/><ZC_SRCREFKIND ID="2" PARENT_ID="1" CAPTION="B"/>)"
        R"(<ZC_SRCREFKIND ID="3" PARENT_ID="3" CAPTION="C"/><ZC_SRCREFKIND ID="4" PARENT_ID="99" CAPTION="D"/>)"
        R"(<ZC_SRCREFKIND ID="5" PARENT_ID="7" CAPTION="E"/><ZC_SRCREFKIND ID="6" PARENT_ID="7" CAPTION="F"/>)"
        R"(<ZC_SRCREFKIND ID="7" CAPTION="G"/><ZC_SRCREFKIND ID="8" PARENT_ID="9" CAPTION="H"/>)"
        R"(<ZC_SRCREFKIND ID="9" PARENT_ID="10" CAPTION="I"/><ZC_SRCREFKIND ID="10" PARENT_ID="8" CAPTION="J"/>)"
        R"(</LIST>)";
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("GROUPS", "");
    Module->Show();
    TGroupTreeForm& F = *FormOf<TGroupTreeForm>(Module.Get());
    EXPECT_THAT(Outline(*F.TreeView), ElementsAre("Группы показателей", "  B", "    A", "  C", "  D", "  G", "    E",
                                                  "    F", "  J", "    I", "      H"));
}

// A chain of records each under the next, listed children first: built in
// one pass (each move used to walk the chain above it) and without recursion.
TEST_F(TreeFormTest, ALongChainOfRecordsBuildsItsTree) {
    constexpr int Depth = 100000;
    std::string List = R"(<LIST ref_name="ZC_SRCREFKIND">)";
    for (int I = 1; I <= Depth; ++I)
        List += R"(<ZC_SRCREFKIND ID=")" + std::to_string(I) + (I < Depth ? R"(" PARENT_ID=")" + std::to_string(I + 1) : "") +
                R"(" CAPTION="N"/>)";
    Records = List + "</LIST>";
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("GROUPS", "");
    Module->Show();
    TGroupTreeForm& F = *FormOf<TGroupTreeForm>(Module.Get());
    ASSERT_EQ(F.TreeView->Items()->Count(), Depth + 1);
    EXPECT_EQ(F.FindNode(Depth)->Level(), 1);
    EXPECT_EQ(F.FindNode(1)->Level(), Depth);
    EXPECT_TRUE(F.FindNode(1)->IsVisible());
}

TEST_F(TreeFormTest, SelectedNodeIsTheCurrentRecord) {
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("GROUPS", "");
    Module->Show();
    TGroupTreeForm& F = *FormOf<TGroupTreeForm>(Module.Get());
    // Selecting a node moves cds to its record, so CurrentID and the field values follow the tree.
    F.TreeView->SelectByUser(F.FindNode(3));
    EXPECT_EQ(F.CurrentID(), 3);
    EXPECT_EQ(F.cds->FieldByName("CAPTION")->AsString(), "Налоги");
    F.TreeView->SelectByUser(F.FindNode(-1));
    // The actions' states are read after UpdateAll, which brings them in line with the selected
    // root.
    F.ActionList->UpdateAll();
    EXPECT_FALSE(F.EditAction->Enabled());
    EXPECT_FALSE(F.DeleteAction->Enabled());
}

TEST_F(TreeFormTest, PickerWithChecksHandsTheCheckedRecords) {
    ComPtr<IReference> Ref = Kernel.CreateChildObject("ZC_SRCREFKIND", Opener.Get(), "groups", "MULTISELECT=1");
    Ref->Show();
    TGroupTreeForm& F = *FormOf<TGroupTreeForm>(Ref.Get());
    // Record 2 is checked first, yet the result is 3,2: IDs come in tree order, and 3 stands under
    // 1, above 2. Checking the root adds no ID, and neither it nor the checked child brings in
    // record 1.
    F.ToggleCheckByUser(F.FindNode(2));
    F.ToggleCheckByUser(F.FindNode(3));
    F.ToggleCheckByUser(F.FindNode(-1));
    EXPECT_EQ(F.GetSelectedRows(), "3,2");
    ASSERT_TRUE(ScriptedUser::Press(*F.btnSelect));
    EXPECT_THAT(Journal.Events, ElementsAre("0 groups ID=3,2"));
}

TEST_F(TreeFormTest, DroppingANodeSavesItsNewParent) {
    Server.On().Name("REFERENCE").Action("perform").Reply(R"(<ZC_SRCREFKIND ID="3" VERSION="2"/>)");
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("GROUPS", "");
    Module->Show();
    TGroupTreeForm& F = *FormOf<TGroupTreeForm>(Module.Get());
    // Forgets the request made by Show, so the comparison below sees just what the drop sends.
    Server.Clear();
    F.TreeViewDragDrop(F.TreeView, F.FindNode(3), F.FindNode(2));
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_SRCREFKIND" action="perform">)"
                           R"(<ZC_SRCREFKIND ID="3" VERSION="1" PARENT_ID="2" CAPTION="Налоги"/></REFERENCE>)",
                           R"(<REFERENCE ref_name="ZC_SRCREFKIND" action="list"/>)"});
    Server.Clear();
    F.TreeViewDragDrop(F.TreeView, F.FindNode(-1), F.FindNode(2));
    // The reload after the first drop returned the unchanged Records, so 3 is again a child of 1
    // and this drop would put 1 under its own child.
    F.TreeViewDragDrop(F.TreeView, F.FindNode(1), F.FindNode(3));
    EXPECT_EQ(Server.RequestCount(), 0u) << "the root and a move under its own child go nowhere";
}

TEST_F(TreeFormTest, NewRecordStartsUnderTheSelectedOne) {
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("GROUPS", "");
    Module->Show();
    TGroupTreeForm& F = *FormOf<TGroupTreeForm>(Module.Get());
    F.TreeView->SelectByUser(F.FindNode(1));
    ASSERT_TRUE(ScriptedUser::Press(*F.NewButton));
    ComPtr<IDocument> Child = Module->Get_Children("ZC_SRCREFKIND_new").As<IDocument>();
    ASSERT_TRUE(Child);
    EXPECT_EQ(Child->XMLData(), R"(<ZC_SRCREFKIND ID="" VERSION="" CAPTION="" PARENT_ID="1"/>)");
    // Both new records use the child name ZC_SRCREFKIND_new, so the first document is closed
    // before the second is looked up.
    Child->Close(true);

    // Record 1 was selected for the first document and gave it PARENT_ID 1; this action starts a
    // record with an empty parent instead.
    F.NewUpperAction->Execute();
    Child = Module->Get_Children("ZC_SRCREFKIND_new").As<IDocument>();
    ASSERT_TRUE(Child);
    EXPECT_EQ(Child->XMLData(), R"(<ZC_SRCREFKIND ID="" VERSION="" CAPTION="" PARENT_ID=""/>)");
}

} // namespace
