/*
 * Shows the groups as a tree for browsing or picking. RefreshList runs the inherited refresh
 * first, because FillTree builds the nodes from the rows then in cds. The sort button's Down state
 * decides the order: FillTree reads it, while SaveParams and LoadParams carry it through the
 * registry. The action and mouse handlers hold back the inherited behaviour by node ID, and their
 * limits differ: some require an ID above 0, others also let 0 through.
 */
#include "Indicators/ZCSrcRefKindTree_Form.h"

#include "Planning/CustomSortUtils.h"
#include "Planning/PlanningUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/host/Stdtreenodes.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Registry.h"
#include "platform/sys/Utils.h"

namespace {

// The check state of a record node the user has not checked yet.
constexpr int StateUnchecked = 1;

// A null node also gives -1, since the cast of a null pointer is null, so callers treat it like
// the root or a node of another type.
int64_t NodeID(const TTreeNode* Node) {
    const auto* Ref = dynamic_cast<const TStdRefTreeNode*>(Node);
    return Ref != nullptr ? Ref->ID() : -1;
}

} // namespace

TfrmZCSrcRefKindTree::TfrmZCSrcRefKindTree(TComponent* AOwner)
    : TStdItemsTreeReferenceForm(AOwner) {
    SetName("frmZCSrcRefKindTree");
    SetCaption("Группы показателей");
    SetDataStore(PlanningDM().ndsZCSrcRefKind);
    Dbutils::AddFields(cds, {{.FieldName = "ID", .DataType = ftLargeint, .Visible = false},
                             {.FieldName = "VERSION", .DataType = ftLargeint, .Visible = false},
                             {.FieldName = "PARENT_ID", .DataType = ftLargeint, .Visible = false},
                             {.Handle = &cdsCAPTION, .FieldName = "CAPTION", .Size = 1000,
                              .DisplayLabel = "Показатель"}});
    cds->SetIndexFields("ID");

    TFormBuilder B(this, ToolBar);
    mnuNew = B.AddMenu("mnuNew", {{.Name = "mnuNewChild", .Action = NewAction},
                                  {.Name = "mnuNewUpper", .Action = NewUpperAction}});
    NewButton->SetStyle(tbsDropDown);
    NewButton->SetDropdownMenu(mnuNew);
    B.Rows({{.Control = btnTreeSort, .Name = "btnTreeSort",
             .OnClick = [this](TObject* Sender) { btnTreeSortClick(Sender); }}});
    btnTreeSort->SetStyle(tbsCheck);
    btnTreeSort->SetHint("Сортировать по алфавиту");

    act_RestoreFilter->SetEnabled(false);
    FilterPnlAction->SetEnabled(false);
    pnl_StdListFilter->SetVisible(false);
}

void TfrmZCSrcRefKindTree::RefreshList(bool AFromFirst) {
    TStdItemsTreeReferenceForm::RefreshList(AFromFirst);
    FillTree();
}

void TfrmZCSrcRefKindTree::FillTree() {
    // Must be read before Clear, which destroys the nodes and the selection with them.
    const int64_t Selected = CurrentID();
    {
        TUpdateBracket Update(*TreeView->Items());
        TreeView->Items()->Clear();
        PlanningUtils::FillTreeFromDataSet(TreeView, cds, "ID", "PARENT_ID", "CAPTION", "ZC_SRCREFKIND",
                                           Caption());
        // The nodes are new, so each one with an ID of 0 or above starts unchecked again; the
        // root, at -1, gets no check state.
        if (RefMultiSelect())
            for (int I = 0; I < TreeView->Items()->Count(); ++I)
                if (TTreeNode* Node = TreeView->Items()->Item(I); NodeID(Node) >= 0)
                    Node->SetStateIndex(StateUnchecked);
        TreeView->FullExpand();
        // With the button up, the nodes stay in the order in which the data set delivered them.
        if (btnTreeSort->Down())
            TreeView->CustomSort(CustomSortUtils::CompareTreeNodesByAlphabet, 0, true);
    }
    // The old node is gone, so it is looked up again by ID. If 42 was selected, the new node 42 is
    // selected; if 42 is no longer in the data, FindNode gives null and nothing is selected here.
    // IDs 0 and -1 are not restored.
    if (TStdRefTreeNode* Node = FindNode(Selected); Node != nullptr && Selected > 0)
        TreeView->SetSelected(Node);
    // The hint says what a press will do.
    btnTreeSort->SetHint(btnTreeSort->Down() ? "Сортировать по мере добавления"
                                             : "Сортировать по алфавиту");
}

// Changes no state itself: the order comes from the button's Down state when the tree is next
// filled.
void TfrmZCSrcRefKindTree::btnTreeSortClick(TObject*) {
    RefreshTree();
}

std::string TfrmZCSrcRefKindTree::SortKeyPath() const {
    return Utils::RegFormsPath() + GetFormRegistryKey() + "\\" + SortKey;
}

void TfrmZCSrcRefKindTree::SaveParams() {
    TStdItemsTreeReferenceForm::SaveParams();
    TRegistry Registry;
    Registry.OpenKey(SortKeyPath(), true);
    Registry.WriteString(SortValue, btnTreeSort->Down() ? "1" : "0");
}

void TfrmZCSrcRefKindTree::LoadParams() {
    TRegistry Registry;
    // Opening without creating means that with no stored key the button keeps its present state.
    // Any stored text other than "1" leaves it up.
    if (Registry.OpenKey(SortKeyPath(), false))
        btnTreeSort->SetDown(Registry.ReadString(SortValue) == "1");
    // Comes after the button is set, so a tree filled from here on already follows the stored
    // order.
    TStdItemsTreeReferenceForm::LoadParams();
}

void TfrmZCSrcRefKindTree::DeleteActionUpdate(TObject* Sender) {
    if (SelectedNode() != nullptr && CurrentID() > 0)
        TStdItemsTreeReferenceForm::DeleteActionUpdate(Sender);
    else
        DeleteAction->SetEnabled(false);
}

void TfrmZCSrcRefKindTree::EditActionUpdate(TObject* Sender) {
    TStdItemsTreeReferenceForm::EditActionUpdate(Sender);
    // Runs after the inherited update and can only disable, so a refusal made there stands.
    if (SelectedNode() == nullptr || CurrentID() <= 0)
        EditAction->SetEnabled(false);
}

void TfrmZCSrcRefKindTree::OKActionUpdate(TObject* Sender) {
    // The limit is 0 here, not above 0 as for editing and deleting: a node with ID 0 can still be
    // picked if the inherited update allows it.
    if (SelectedNode() != nullptr && CurrentID() >= 0)
        TStdItemsTreeReferenceForm::OKActionUpdate(Sender);
    else
        SelectAction->SetEnabled(false);
}

void TfrmZCSrcRefKindTree::TreeViewBeforeClickCheck(TObject* Sender, TTreeNode* Node, bool& AllowCheck) {
    if (NodeID(Node) == -1) {
        AllowCheck = false;
        return;
    }
    TStdItemsTreeReferenceForm::TreeViewBeforeClickCheck(Sender, Node, AllowCheck);
}

void TfrmZCSrcRefKindTree::TreeViewDblClick(TObject* Sender) {
    // In selection mode a double click on ID 0 or -1 does nothing; outside it every double click
    // reaches the inherited handler.
    if (IsReference() && CurrentID() <= 0)
        return;
    TStdItemsTreeReferenceForm::TreeViewDblClick(Sender);
}

void TfrmZCSrcRefKindTree::TreeViewDragDrop(TObject* Sender, TTreeNode* Dragged, TTreeNode* Target) {
    // Refuses ID 0 as well as the root. Only the dragged node is checked here; the target goes to
    // the inherited handler as it came.
    if (NodeID(Dragged) <= 0)
        throw Exception("Некорректный перенос");
    TStdItemsTreeReferenceForm::TreeViewDragDrop(Sender, Dragged, Target);
}

void TZCSrcRefKindModule::InternalInit() {
    TClientObject::InternalInit();
    CreateForm<TfrmZCSrcRefKindTree>()->Init(ClassName(), ClientObject(), false, Params());
}

void TZCSrcRefKindReference::InternalInit() {
    TStdReferenceObject::InternalInit();
    auto* Tree = CreateForm<TfrmZCSrcRefKindTree>();
    // Gives the picker object itself the store; the tree has set its own in its constructor.
    SetDataStore(PlanningDM().ndsZCSrcRefKind);
    Tree->Init(ClassName(), ClientObject(), true, Params());
}
