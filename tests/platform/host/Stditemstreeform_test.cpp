#include "platform/host/Stditemstreeform.h"

#include "HostSample.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace HostSample;
using ::testing::ElementsAre;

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
        cds->SetIndexFields("ID");
    }
    std::string ClassName() const override { return "TGroupTreeForm"; }
};

class TGroupModule : public TClientObject {
protected:
    void InternalInit() override {
        TClientObject::InternalInit();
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
        Server.On().Name("REFERENCE").RefName("ZC_SRCREFKIND").Action("list").Reply(GroupsXML);
        Kernel.RegisterClass("OPENER", [this] { return ComPtr<IClientObject>(MakeComObject<TOpenerModule>(&Journal)); });
        Kernel.RegisterClass("GROUPS", [] { return ComPtr<IClientObject>(MakeComObject<TGroupModule>()); });
        Kernel.RegisterClass("ZC_SRCREFKIND", [] { return ComPtr<IClientObject>(MakeComObject<TGroupReference>()); },
                             kkReference);
        Kernel.RegisterClass("ZC_SRCREFKIND", [] { return ComPtr<IClientObject>(MakeComObject<TGroupDocument>()); },
                             kkDocument);
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
    }
    void TearDown() override {
        Opener = nullptr;
        Kernel.Clear();
    }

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
    EXPECT_EQ(F.FindNode(-1)->Text(), "Группы показателей");
    EXPECT_FALSE(F.Grid->Visible());
}

TEST_F(TreeFormTest, SelectedNodeIsTheCurrentRecord) {
    ComPtr<IClientObject> Module = Kernel.CreateTopLevelObject("GROUPS", "");
    Module->Show();
    TGroupTreeForm& F = *FormOf<TGroupTreeForm>(Module.Get());
    F.TreeView->SelectByUser(F.FindNode(3));
    EXPECT_EQ(F.CurrentID(), 3);
    EXPECT_EQ(F.cds->FieldByName("CAPTION")->AsString(), "Налоги");
    F.TreeView->SelectByUser(F.FindNode(-1));
    F.ActionList->UpdateAll();
    EXPECT_FALSE(F.EditAction->Enabled());
    EXPECT_FALSE(F.DeleteAction->Enabled());
}

TEST_F(TreeFormTest, PickerWithChecksHandsTheCheckedRecords) {
    ComPtr<IReference> Ref = Kernel.CreateChildObject("ZC_SRCREFKIND", Opener.Get(), "groups", "MULTISELECT=1");
    Ref->Show();
    TGroupTreeForm& F = *FormOf<TGroupTreeForm>(Ref.Get());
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
    Server.Clear();
    F.TreeViewDragDrop(F.TreeView, F.FindNode(3), F.FindNode(2));
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_SRCREFKIND" action="perform">)"
                           R"(<ZC_SRCREFKIND ID="3" VERSION="1" PARENT_ID="2" CAPTION="Налоги"/></REFERENCE>)",
                           R"(<REFERENCE ref_name="ZC_SRCREFKIND" action="list"/>)"});
    Server.Clear();
    F.TreeViewDragDrop(F.TreeView, F.FindNode(-1), F.FindNode(2));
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
    Child->Close(true);

    F.NewUpperAction->Execute();
    Child = Module->Get_Children("ZC_SRCREFKIND_new").As<IDocument>();
    ASSERT_TRUE(Child);
    EXPECT_EQ(Child->XMLData(), R"(<ZC_SRCREFKIND ID="" VERSION="" CAPTION="" PARENT_ID=""/>)");
}

} // namespace
