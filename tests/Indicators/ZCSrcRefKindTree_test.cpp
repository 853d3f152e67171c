// The indicator groups: the tree with what the root and the groups allow,
// its order (of addition or by the custom alphabet, kept per user), moving a
// group, and the editor of one group.

#include "Indicators/ZCSrcRefKindDocument_Form.h"
#include "Indicators/ZCSrcRefKindTree_Form.h"

#include "IndicatorsTestKit.h"
#include "platform/sys/Registry.h"
#include "platform/sys/Utils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace IndicatorsTestKit;
using ::testing::ElementsAre;

// Each node's caption, indented by its level.
std::vector<std::string> Outline(TTreeView& Tree) {
    // The tree's items run depth first, each child after its parent, so a flat pass over them
    // gives the outline as it is seen.
    std::vector<std::string> Lines;
    for (int I = 0; I < Tree.Items()->Count(); ++I) {
        TTreeNode* Node = Tree.Items()->Item(I);
        // Two spaces per level: the root has none, a group at the top two, a group below it four.
        Lines.push_back(std::string(size_t(Node->Level()) * 2, ' ') + Node->Text());
    }
    return Lines;
}

// Fixture for the tree form, opened either as the module's list or as a picker. A test may have
// both open at once over the same data store.
class SrcRefKindTreeTest : public IndicatorsTest {
protected:
    // The reference is to the form of the object in Module and is good only as long as that form
    // lives.
    TfrmZCSrcRefKindTree& ShowTree() {
        ShowModule("ZC_SRCREFKIND");
        return *FormOf<TfrmZCSrcRefKindTree>(Module.Get());
    }
    // "groups" is the name the picker is made with; the tests see the messages it sends in Heard.
    TfrmZCSrcRefKindTree& ShowPicker(const std::string& Params = "") {
        Picker = MakePicker("ZC_SRCREFKIND", "groups", Params);
        Picker.As<IClientObject>()->Show();
        return *FormOf<TfrmZCSrcRefKindTree>(Picker.As<IClientObject>().Get());
    }
    // The action works out its state in Update. Without that call Enabled would tell the state
    // from before the last change of selection.
    static bool Enabled(TAction* Action) {
        Action->Update();
        return Action->Enabled();
    }
    // ASSERT_NE leaves only this helper and not the calling test: an unknown identifier is
    // reported and the test goes on with the old selection.
    static void Select(TfrmZCSrcRefKindTree& F, int64_t ID) {
        TStdRefTreeNode* Node = F.FindNode(ID);
        ASSERT_NE(Node, nullptr) << ID;
        F.TreeView->SelectByUser(Node);
    }

    // Outlives the picker's own form handling in a test, so the chosen identifier can be read
    // after the double click.
    ComPtr<IReference> Picker;
};

TEST_F(SrcRefKindTreeTest, TreeShowsTheGroupsUnderTheRootInTheOrderOfAddition) {
    TfrmZCSrcRefKindTree& F = ShowTree();
    EXPECT_EQ(F.Caption(), "Группы показателей");
    EXPECT_EQ(F.DataStore(), PlanningDM().ndsZCSrcRefKind);
    EXPECT_EQ(F.EditorName(), "ZC_SRCREFKIND");
    EXPECT_EQ(F.cdsCAPTION->DisplayLabel(), "Показатель");
    EXPECT_THAT(Outline(*F.TreeView),
                ElementsAre("Группы показателей", "  Социально-демографические показатели",
                            "    Население", "    Образование", "  Экономические показатели"));
    // The root is no record of the store; it is found under the identifier -1.
    EXPECT_EQ(F.FindNode(-1)->Text(), "Группы показателей");
    EXPECT_FALSE(F.btnTreeSort->Down());
    EXPECT_EQ(F.btnTreeSort->Hint(), "Сортировать по алфавиту");
    EXPECT_FALSE(Enabled(F.act_RestoreFilter));
    EXPECT_FALSE(Enabled(F.FilterPnlAction));
    EXPECT_FALSE(F.pnl_StdListFilter->Visible());
    // The new button drops down the two ways of adding a group.
    ASSERT_EQ(F.NewButton->DropdownMenu(), F.mnuNew);
    ASSERT_EQ(F.mnuNew->Items()->Count(), 2);
    // The items are tied to the form's actions, so the menu and the form's other controls share
    // one handler and one enabled state.
    EXPECT_EQ(F.mnuNew->Items()->Items(0)->Action(), F.NewAction);
    EXPECT_EQ(F.mnuNew->Items()->Items(1)->Action(), F.NewUpperAction);
}

// What is allowed depends on the identifier. The root, -1, allows nothing. A node of identifier 0
// can be picked and checked but neither edited nor deleted. A real group allows all four, whatever
// its level.
TEST_F(SrcRefKindTreeTest, RootAndGroupsAllowWhatTheyMay) {
    // Delete and Edit are looked up in the list form, OK and Check in the picker.
    struct Case {
        const char* Name;
        int64_t ID;
        bool Delete;
        bool Edit;
        bool OK;
        bool Check;
    };
    const Case Cases[] = {
        {"the root", -1, false, false, false, false},
        {"a node of identifier 0", 0, false, false, true, true},
        {"a group at the top", 171, true, true, true, true},
        {"a group below", 172, true, true, true, true},
    };
    // A row without a group of its own stands for identifier 0.
    PlanningDM().ndsZCSrcRefKind->AddXMLRow(Xmlutils::LoadFromXML(R"(<ZC_SRCREFKIND ID="0" CAPTION="Без группы"/>)"));
    // Both forms are opened after the extra row was added to the store they share, so both trees
    // contain the node 0.
    TfrmZCSrcRefKindTree& List = ShowTree();
    TfrmZCSrcRefKindTree& Pick = ShowPicker("MULTISELECT=1");
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Select(List, C.ID);
        EXPECT_EQ(Enabled(List.DeleteAction), C.Delete);
        EXPECT_EQ(Enabled(List.EditAction), C.Edit);
        Select(Pick, C.ID);
        EXPECT_EQ(Enabled(Pick.SelectAction), C.OK);
        TStdRefTreeNode* Node = Pick.FindNode(C.ID);
        // Only a change of the state index is looked at, so the test does not rest on which index
        // stands for checked.
        const int Before = Node->StateIndex();
        Pick.ToggleCheckByUser(Node);
        EXPECT_EQ(Node->StateIndex() != Before, C.Check);
    }
    // With nothing selected there is no identifier to judge; both actions must be off rather than
    // keep the state of the last node.
    List.TreeView->SetSelected(nullptr);
    EXPECT_FALSE(Enabled(List.DeleteAction));
    EXPECT_FALSE(Enabled(List.EditAction));
}

// The double click chooses without asking the select action, so it needs its own guard. On the
// root and on node 0 it sends no message and the picker stays open.
TEST_F(SrcRefKindTreeTest, DoubleClickInThePickerChoosesOnlyAGroup) {
    PlanningDM().ndsZCSrcRefKind->AddXMLRow(Xmlutils::LoadFromXML(R"(<ZC_SRCREFKIND ID="0" CAPTION="Без группы"/>)"));
    TfrmZCSrcRefKindTree& Pick = ShowPicker();
    for (const int64_t ID : {-1, 0}) {
        SCOPED_TRACE(ID);
        Select(Pick, ID);
        Pick.TreeViewDblClick(Pick.TreeView);
        EXPECT_TRUE(Heard.empty());
        EXPECT_TRUE(Pick.Visible());
    }
    Select(Pick, 173);
    // The choice reaches the opener as message 0, and only then is the identifier asked of the
    // picker.
    Pick.TreeViewDblClick(Pick.TreeView);
    ASSERT_EQ(Heard.size(), 1u);
    EXPECT_EQ(Heard[0].Code, 0);
    EXPECT_EQ(VarToStr(Picker->Get_FieldValues("ID")), "173");
}

// The second argument of TreeViewDragDrop is the node being moved, the third the one it is dropped
// on. A move is sent to the server as a "perform" with the new PARENT_ID.
TEST_F(SrcRefKindTreeTest, TheRootCannotBeMovedAGroupDroppedOnTheRootLosesItsParent) {
    Server.On().Name("REFERENCE").RefName("ZC_SRCREFKIND").Action("perform").Reply(
        R"(<ZC_SRCREFKIND ID="172" VERSION="4"/>)");
    PlanningDM().ndsZCSrcRefKind->AddXMLRow(Xmlutils::LoadFromXML(R"(<ZC_SRCREFKIND ID="0" CAPTION="Без группы"/>)"));
    TfrmZCSrcRefKindTree& F = ShowTree();
    for (const int64_t ID : {-1, 0}) {
        SCOPED_TRACE(ID);
        // Written with try and catch so that the message can be compared too; ADD_FAILURE reports
        // a move that was let through.
        try {
            F.TreeViewDragDrop(F.TreeView, F.FindNode(ID), F.FindNode(174));
            ADD_FAILURE() << "the node was moved";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), "Некорректный перенос");
        }
    }
    // The refusal comes before anything is sent, so the server is not left with half a move.
    EXPECT_EQ(Server.RequestCount(), 0u);

    // The root's -1 stands for "no parent" and must not reach the server as an identifier: the
    // request carries an empty PARENT_ID.
    F.TreeViewDragDrop(F.TreeView, F.FindNode(172), F.FindNode(-1));
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_SRCREFKIND" action="perform">)"
                           R"(<ZC_SRCREFKIND ID="172" VERSION="3" PARENT_ID="" CAPTION="Население"/></REFERENCE>)"});
    // Leaves only the second move's request to compare.
    Server.Clear();
    F.TreeViewDragDrop(F.TreeView, F.FindNode(172), F.FindNode(174));
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_SRCREFKIND" action="perform">)"
                           R"(<ZC_SRCREFKIND ID="172" VERSION="3" PARENT_ID="174" CAPTION="Население"/></REFERENCE>)"});
}

// Sorting works among the children of one parent and never takes a group out from under it.
// Pressing the button again brings back the order of addition.
TEST_F(SrcRefKindTreeTest, SortedTreeFollowsTheCustomAlphabetOnEveryLevel) {
    // The captions differ where an ordinary comparison goes astray: letter case, Ё beside Е, a
    // caption that is the beginning of another, a digit in front. Record 9 begins with a Latin A
    // that looks just like the Cyrillic one of record 10.
    PlanningDM().ndsZCSrcRefKind->PutXMLData(Xmlutils::LoadFromXML(
        R"(<LIST><ZC_SRCREFKIND ID="1" CAPTION="Налоги"/>)"
        R"(<ZC_SRCREFKIND ID="2" CAPTION="Zeta"/>)"
        R"(<ZC_SRCREFKIND ID="3" CAPTION="налоги"/>)"
        R"(<ZC_SRCREFKIND ID="4" CAPTION="2024 год"/>)"
        R"(<ZC_SRCREFKIND ID="5" CAPTION="Нал"/>)"
        R"(<ZC_SRCREFKIND ID="6" CAPTION="Ёмкость"/>)"
        R"(<ZC_SRCREFKIND ID="7" CAPTION="Емкость"/>)"
        R"(<ZC_SRCREFKIND ID="8" PARENT_ID="1" CAPTION="НДФЛ"/>)"
        R"(<ZC_SRCREFKIND ID="9" PARENT_ID="1" CAPTION="Aкцизы латиницей"/>)"
        R"(<ZC_SRCREFKIND ID="10" PARENT_ID="1" CAPTION="Акцизы"/></LIST>)"));
    TfrmZCSrcRefKindTree& F = ShowTree();
    // Records 8 to 10 come last in the data but stand right under their parent, in the order they
    // were added.
    const std::vector<std::string> ByAddition = {
        "Группы показателей", "  Налоги", "    НДФЛ", "    Aкцизы латиницей", "    Акцизы",
        "  Zeta", "  налоги", "  2024 год", "  Нал", "  Ёмкость", "  Емкость"};
    EXPECT_EQ(Outline(*F.TreeView), ByAddition);

    ASSERT_TRUE(ScriptedUser::Press(*F.btnTreeSort));
    EXPECT_TRUE(F.btnTreeSort->Down());
    EXPECT_EQ(F.btnTreeSort->Hint(), "Сортировать по мере добавления");
    // Digits come first, then Cyrillic, then Latin. Е goes before Ё and "Нал" before the longer
    // "Налоги". The caption with the Latin A therefore follows "НДФЛ", while its Cyrillic twin
    // stands first among the children.
    EXPECT_THAT(Outline(*F.TreeView),
                ElementsAre("Группы показателей", "  2024 год", "  Емкость", "  Ёмкость", "  Нал",
                            "  Налоги", "    Акцизы", "    НДФЛ", "    Aкцизы латиницей", "  налоги",
                            "  Zeta"));

    ASSERT_TRUE(ScriptedUser::Press(*F.btnTreeSort));
    EXPECT_EQ(Outline(*F.TreeView), ByAddition);
    EXPECT_EQ(F.btnTreeSort->Hint(), "Сортировать по алфавиту");
}

// The choice is stored under the form's key in the user's settings and read back when the form is
// opened again.
TEST_F(SrcRefKindTreeTest, TheOrderSurvivesReopeningForTheSameUserOnly) {
    TfrmZCSrcRefKindTree& F = ShowTree();
    ASSERT_TRUE(ScriptedUser::Press(*F.btnTreeSort));
    F.Close();
    TRegistry Registry;
    // The false forbids creating the key, so the call succeeds only if the form has written it.
    ASSERT_TRUE(Registry.OpenKey(Utils::RegFormsPath() + "frmZCSrcRefKindTree\\_ZCSrcRefKindTree", false));
    EXPECT_EQ(Registry.ReadString("USER_TREESORT_ENABLED"), "1");

    TfrmZCSrcRefKindTree& Again = ShowTree();
    EXPECT_TRUE(Again.btnTreeSort->Down());
    // Entry 0 is the root, so the first group is entry 1.
    EXPECT_EQ(Outline(*Again.TreeView)[1], "  Социально-демографические показатели");
    EXPECT_EQ(Outline(*Again.TreeView).back(), "  Экономические показатели");

    // Another user has nothing stored.
    Again.Close();
    // Emptying the settings puts the form in the place of a user who never pressed the button; it
    // opens unsorted.
    UserSettings().Clear();
    EXPECT_FALSE(ShowTree().btnTreeSort->Down());
}

// The editor opened for a new group takes its parent from the selected node and does not let the
// user change it.
TEST_F(SrcRefKindTreeTest, NewGroupStartsUnderTheSelectedOne) {
    TfrmZCSrcRefKindTree& F = ShowTree();
    Select(F, 171);
    F.NewAction->Execute();
    // The editor is a child object of the module, listed under the reference's name with "_new"
    // added; an existing group has its identifier there instead.
    auto* Doc = FormOf<TfrmZCSrcRefKindDocument>(Module->Get_Children("ZC_SRCREFKIND_new").Get());
    ASSERT_NE(Doc, nullptr);
    EXPECT_EQ(Doc->Caption(), "Новая группа показателей");
    EXPECT_EQ(Doc->edtParent->ValueText(), "171");
    EXPECT_EQ(Doc->edtParent->Text(), "Социально-демографические показатели");
    EXPECT_TRUE(Doc->edtParent->ReadOnly());
    EXPECT_FALSE(Doc->edtParent->TabStop());
    EXPECT_EQ(Doc->lblParent->Caption(), "Группа показателей:");
    EXPECT_EQ(Doc->lblCAPTION->Caption(), "Показатель");

    // A group without a caption stays open.
    EXPECT_FALSE(ScriptedUser::Press(*Doc->btnOK));
    // The refused press shows the message and leaves the editor open, so the same window can be
    // completed and confirmed below.
    EXPECT_THAT(User.ShownTexts(), ElementsAre("Не задан показатель"));
    EXPECT_TRUE(Doc->Visible());

    Server.On().Name("REFERENCE").RefName("ZC_SRCREFKIND").Action("perform").Reply(
        R"(<ZC_SRCREFKIND ID="175" VERSION="1" PARENT_ID="171" CAPTION="Здравоохранение"/>)");
    ASSERT_TRUE(Doc->edtCaption->TypeByUser("Здравоохранение"));
    // Typing is followed by leaving the edit, as it would be when a user goes on to the button,
    // before the record is sent.
    Doc->edtCaption->DoExit();
    Server.Clear();
    ASSERT_TRUE(ScriptedUser::Press(*Doc->btnOK));
    // Saving may be followed by further requests, so at least one is asked for and only the first
    // is compared.
    ASSERT_GE(Server.RequestCount(), 1u);
    // The empty ID and VERSION mark a new record; the identifier 175 comes from the server's
    // reply.
    EXPECT_EQ(Server.Requests()[0],
              R"(<REFERENCE ref_name="ZC_SRCREFKIND" action="perform">)"
              R"(<ZC_SRCREFKIND ID="" VERSION="" CAPTION="Здравоохранение" PARENT_ID="171"/></REFERENCE>)");
}

TEST_F(SrcRefKindTreeTest, EditingAGroupShowsItsParent) {
    // The reply gives the parent only by its identifier, 171. The caption shown in the editor has
    // to be looked up.
    Server.On().Name("REFERENCE").RefName("ZC_SRCREFKIND").Action("read").Reply(
        R"(<ZC_SRCREFKIND ID="172" VERSION="3" PARENT_ID="171" CAPTION="Население"/>)");
    TfrmZCSrcRefKindTree& F = ShowTree();
    Select(F, 172);
    F.EditAction->Execute();
    auto* Doc = FormOf<TfrmZCSrcRefKindDocument>(Module->Get_Children("ZC_SRCREFKIND_172").Get());
    ASSERT_NE(Doc, nullptr);
    EXPECT_EQ(Doc->Caption(), "Редактирование группы показателей");
    EXPECT_EQ(Doc->edtParent->Text(), "Социально-демографические показатели");
    EXPECT_EQ(Doc->edtCaption->Text(), "Население");

    // A group at the top shows no parent.
    Server.On().Name("REFERENCE").RefName("ZC_SRCREFKIND").Action("read").Reply(
        R"(<ZC_SRCREFKIND ID="174" VERSION="1" CAPTION="Экономические показатели"/>)");
    // Loads another record into the open editor. It has no PARENT_ID at all, and the parent of the
    // record before, 171, must not remain in the field.
    Doc->SetXMLData(R"(<ZC_SRCREFKIND ID="174" VERSION="1" CAPTION="Экономические показатели"/>)");
    EXPECT_TRUE(Doc->edtParent->IsEmpty());
    EXPECT_EQ(Doc->edtParent->Text(), "");
}

} // namespace
