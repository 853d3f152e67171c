/*
 * Replaces the list form's grid with a tree built from the same dataset. Each reload runs the
 * inherited RefreshList first and then BuildTree, which reads the rows, works out their parents
 * and makes new nodes. Selecting a node moves cds to its record, which is how the inherited edit,
 * copy and delete actions find their row. The chosen parent of a new record waits in FNewParentID
 * until the inherited OpenDocument asks for NewDocumentXML.
 */
#include "platform/host/Stditemstreeform.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/xml/Xmlutils.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Check marks live only in the nodes' state index, so BuildTree, which makes new nodes, starts
// with all of them unchecked.
constexpr int StateUnchecked = 1;
constexpr int StateChecked = 2;

} // namespace

TStdItemsTreeReferenceForm::TStdItemsTreeReferenceForm(TComponent* AOwner) : TStdListForm(AOwner) {
    // The grid is hidden and not removed, because the inherited code still works with its options,
    // layout and marked rows.
    Grid->SetVisible(false);
    TreeView = NewControl<TTreeView>(this);
    TreeView->SetName("TreeView");
    TreeView->SetParent(this);
    TreeView->SetAlign(alClient);
    TreeView->SetReadOnly(true);
    TreeView->SetHideSelection(false);
    // Must be set before the first node is added: BuildTree casts each new node to TStdRefTreeNode
    // and uses the result without a test.
    TreeView->OnCreateNodeClass = [](TCustomTreeView*, TTreeNodeClass& NodeClass) {
        NodeClass = NodeClassOf<TStdRefTreeNode>;
    };
    TreeView->OnChange = [this](TObject*, TTreeNode* Node) {
        auto* Ref = dynamic_cast<TStdRefTreeNode*>(Node);
        // The root has ID -1 and leaves the current record where it was.
        if (Ref != nullptr && Ref->ID() >= 0 && cds->Active())
            cds->Locate("ID", Variant(Ref->ID()));
        ActionList->UpdateAll();
    };
    TreeView->OnDblClick = [this](TObject* S) { TreeViewDblClick(S); };

    NewUpperAction = NewComponent<TAction>(this);
    NewUpperAction->SetName("NewUpperAction");
    NewUpperAction->SetCaption("Добавить на верхний уровень");
    NewUpperAction->SetHint("Добавить на верхний уровень");
    NewUpperAction->SetActionList(ActionList);
    NewUpperAction->OnExecute = [this](TObject* S) { NewUpperActionExecute(S); };
    NewUpperAction->OnUpdate = [this](TObject* S) { NewActionUpdate(S); };
    // Replaces the inherited update handler, which knows nothing of selected or checked nodes.
    SelectAction->OnUpdate = [this](TObject* S) { OKActionUpdate(S); };
}

TStdItemsTreeReferenceForm::~TStdItemsTreeReferenceForm() {
    DoDestroy();
    // The tree's nodes go with the components; they must not reach this form then.
    TreeView->OnChange = nullptr;
    TreeView->OnDblClick = nullptr;
}

void TStdItemsTreeReferenceForm::Init(const std::string& AEditorName, IClientObject* AObj,
                                      bool AIsReference, const std::string& AEditParams) {
    // The last two arguments change places: here the reference flag comes before the parameters,
    // in the inherited Init after them.
    TStdListForm::Init(AEditorName, AObj, AEditParams, AIsReference);
}

void TStdItemsTreeReferenceForm::RefreshList(bool AFromFirst) {
    TStdListForm::RefreshList(AFromFirst);
    // Read after the reload but before BuildTree clears the nodes, while the old selection still
    // stands.
    const int64_t Keep = AFromFirst ? 0 : CurrentID();
    BuildTree();
    // Keep must be positive, so neither an empty selection (0) nor the root (-1) is selected
    // again.
    if (TStdRefTreeNode* Node = FindNode(Keep); Node != nullptr && Keep > 0)
        TreeView->SetSelected(Node);
}

void TStdItemsTreeReferenceForm::RefreshTree() {
    RefreshList(false);
}

namespace {

struct TTreeRow {
    int64_t ID;
    int64_t ParentID;
    std::string Caption;
};

// The parent row of each row (npos: under the root): the last row of the
// ID its PARENT_ID names, taken in the rows' order unless that would close
// a circle (a row under its own descendant), in which case the row stays at
// the top. One pass over the rows: each row is the top of its own tree
// until its turn, so the circle is there exactly when the parent's tree has
// the row at its top, which a union-find of the trees' tops tells at once.
std::vector<size_t> ParentRows(const std::vector<TTreeRow>& Rows) {
    constexpr size_t None = std::string::npos;
    std::unordered_map<int64_t, size_t> ByID;
    for (size_t I = 0; I < Rows.size(); ++I)
        ByID[Rows[I].ID] = I;
    std::vector<size_t> Top(Rows.size());
    for (size_t I = 0; I < Rows.size(); ++I)
        Top[I] = I;
    const auto FindTop = [&Top](size_t I) {
        while (Top[I] != I) {
            // Each step hangs the row on its grandparent, so long parent chains get shorter as
            // they are walked.
            Top[I] = Top[Top[I]];
            I = Top[I];
        }
        return I;
    };
    std::vector<size_t> Parent(Rows.size(), None);
    // Two rows naming each other, ID 1 under 2 and ID 2 under 1: row 0 goes under row 1 and its
    // top becomes 1. At row 1 the parent is row 0, whose top is row 1 itself, so row 1 stays under
    // the root.
    for (size_t I = 0; I < Rows.size(); ++I) {
        const auto It = ByID.find(Rows[I].ParentID);
        // An unknown parent or a row that names itself also leaves the row at the top.
        if (It == ByID.end() || It->second == I || FindTop(It->second) == I)
            continue;
        Parent[I] = It->second;
        Top[I] = It->second;
    }
    return Parent;
}

} // namespace

void TStdItemsTreeReferenceForm::BuildTree() {
    TTreeNodes* Items = TreeView->Items();
    Items->BeginUpdate();
    Items->Clear();
    auto* Root = dynamic_cast<TStdRefTreeNode*>(Items->AddChild(nullptr, Caption()));
    // A negative ID keeps the root out of every test for a real record, such as those for
    // dragging, checking and locating.
    Root->SetID(-1);
    TField* IDField = cds->Active() ? cds->FindField("ID") : nullptr;
    TField* CaptionField = cds->Active() ? cds->FindField("CAPTION") : nullptr;
    TField* ParentField = cds->Active() ? cds->FindField("PARENT_ID") : nullptr;
    if (IDField != nullptr && CaptionField != nullptr) {
        std::vector<TTreeRow> Rows;
        // The walk below moves the dataset, so the place is kept and put back, and bound controls
        // are held still meanwhile.
        const TBookmark Current = cds->GetBookmark();
        cds->DisableControls();
        for (cds->First(); !cds->Eof(); cds->Next()) {
            const bool HasParent = ParentField != nullptr && !ParentField->IsNull();
            Rows.push_back({IDField->IsNull() ? -1 : IDField->AsLargeInt(),
                            HasParent ? ParentField->AsLargeInt() : -1, CaptionField->AsString()});
        }
        if (cds->BookmarkValid(Current))
            cds->GotoBookmark(Current);
        cds->EnableControls();

        // Children listed before their parents still end up under them, each
        // parent's children in the records' order.
        const std::vector<size_t> Parent = ParentRows(Rows);
        // The extra last slot collects the rows without a parent: with 3 rows, Children[3] lists
        // the root's children.
        std::vector<std::vector<size_t>> Children(Rows.size() + 1);
        for (size_t I = 0; I < Rows.size(); ++I)
            Children[Parent[I] == std::string::npos ? Rows.size() : Parent[I]].push_back(I);
        // Level by level from the root, so that the depth costs no stack.
        std::vector<std::pair<TStdRefTreeNode*, size_t>> Level{{Root, Rows.size()}};
        // Level grows inside the loop, so it is walked by index, and the pair is copied because
        // emplace_back may move the elements.
        for (size_t At = 0; At < Level.size(); ++At) {
            const auto [Node, Row] = Level[At];
            for (const size_t Child : Children[Row]) {
                auto* Added = dynamic_cast<TStdRefTreeNode*>(Items->AddChild(Node, Rows[Child].Caption));
                Added->SetID(Rows[Child].ID);
                if (RefMultiSelect())
                    Added->SetStateIndex(StateUnchecked);
                Level.emplace_back(Added, Child);
            }
        }
    }
    TreeView->FullExpand();
    Items->EndUpdate();
}

TStdRefTreeNode* TStdItemsTreeReferenceForm::FindNode(int64_t ID) const {
    TTreeNodes* Items = TreeView->Items();
    for (int I = 0; I < Items->Count(); ++I)
        if (auto* Node = dynamic_cast<TStdRefTreeNode*>(Items->Item(I)); Node != nullptr && Node->ID() == ID)
            return Node;
    return nullptr;
}

TStdRefTreeNode* TStdItemsTreeReferenceForm::SelectedNode() const {
    return dynamic_cast<TStdRefTreeNode*>(TreeView->Selected());
}

int64_t TStdItemsTreeReferenceForm::CurrentID() const {
    TStdRefTreeNode* Node = SelectedNode();
    // 0 means no selection and -1 the root, so callers must test for a positive or non-negative ID
    // before they use it as a record.
    return Node != nullptr ? Node->ID() : 0;
}

bool TStdItemsTreeReferenceForm::NodeChecked(const TTreeNode* Node) const {
    return Node != nullptr && Node->StateIndex() == StateChecked;
}

std::vector<TStdRefTreeNode*> TStdItemsTreeReferenceForm::CheckedNodes() const {
    std::vector<TStdRefTreeNode*> Result;
    TTreeNodes* Items = TreeView->Items();
    for (int I = 0; I < Items->Count(); ++I)
        if (auto* Node = dynamic_cast<TStdRefTreeNode*>(Items->Item(I)); NodeChecked(Node) && Node->ID() >= 0)
            Result.push_back(Node);
    return Result;
}

std::vector<TBookmark> TStdItemsTreeReferenceForm::ChosenRecords() {
    std::vector<TStdRefTreeNode*> Nodes;
    if (RefMultiSelect())
        Nodes = CheckedNodes();
    // With no check marks the selected node stands in; if that is the root, the ID test below
    // drops it and the result is empty.
    if (Nodes.empty() && SelectedNode() != nullptr)
        Nodes.push_back(SelectedNode());
    std::vector<TBookmark> Rows;
    const TBookmark Current = cds->GetBookmark();
    // A node whose record is no longer in the dataset is skipped.
    for (TStdRefTreeNode* Node : Nodes)
        if (Node->ID() >= 0 && cds->Locate("ID", Variant(Node->ID())))
            Rows.push_back(cds->GetBookmark());
    if (cds->BookmarkValid(Current))
        cds->GotoBookmark(Current);
    return Rows;
}

// Replaces the marks instead of adding to them: "5,7" checks those two nodes and unchecks the
// others. Without multiple choice nothing changes.
void TStdItemsTreeReferenceForm::SelectRows(const std::string& IDs) {
    TStringList List;
    List.SetCommaText(IDs);
    TTreeNodes* Items = TreeView->Items();
    for (int I = 0; I < Items->Count(); ++I) {
        auto* Node = dynamic_cast<TStdRefTreeNode*>(Items->Item(I));
        if (Node == nullptr || Node->ID() < 0 || !RefMultiSelect())
            continue;
        Node->SetStateIndex(List.IndexOf(IntToStr(Node->ID())) >= 0 ? StateChecked : StateUnchecked);
    }
}

// Reports check marks alone; unlike ChosenRecords it does not fall back to the selected node.
std::string TStdItemsTreeReferenceForm::GetSelectedRows() {
    TStringList IDs;
    for (TStdRefTreeNode* Node : CheckedNodes())
        IDs.Add(IntToStr(Node->ID()));
    return IDs.CommaText();
}

std::string TStdItemsTreeReferenceForm::NewDocumentXML() {
    // Both 0 and the root's -1 mean the top level, and the empty text is what the inherited form
    // gives for a new record.
    if (FNewParentID <= 0)
        return std::string();
    XmlElement Record = Xmlutils::CreateDocumentWithRoot(EditorName());
    Record.SetAttribute("PARENT_ID", IntToStr(FNewParentID));
    Record.SetAttribute("DocAction", "Insert");
    return Record.Xml();
}

void TStdItemsTreeReferenceForm::NewActionExecute(TObject* Sender) {
    // Stored before the inherited call, since that call leads to NewDocumentXML, which reads it.
    FNewParentID = CurrentID();
    TStdListForm::NewActionExecute(Sender);
}

void TStdItemsTreeReferenceForm::NewUpperActionExecute(TObject* Sender) {
    FNewParentID = 0;
    TStdListForm::NewActionExecute(Sender);
}

void TStdItemsTreeReferenceForm::EditActionUpdate(TObject* Sender) {
    // The inherited rule runs first; the test after it can only switch the action off.
    TStdListForm::EditActionUpdate(Sender);
    if (SelectedNode() == nullptr || CurrentID() < 0)
        EditAction->SetEnabled(false);
}

void TStdItemsTreeReferenceForm::DeleteActionUpdate(TObject* Sender) {
    TStdListForm::DeleteActionUpdate(Sender);
    if (SelectedNode() == nullptr || CurrentID() < 0)
        DeleteAction->SetEnabled(false);
}

void TStdItemsTreeReferenceForm::OKActionUpdate(TObject*) {
    // Checked nodes count without a selection, because ChosenRecords takes them first.
    const bool Chosen = SelectedNode() != nullptr || !CheckedNodes().empty();
    SelectAction->SetEnabled(IsReference() && cds->Active() && Chosen);
}

void TStdItemsTreeReferenceForm::TreeViewBeforeClickCheck(TObject*, TTreeNode*, bool&) {}

void TStdItemsTreeReferenceForm::ToggleCheckByUser(TTreeNode* Node) {
    if (Node == nullptr || !RefMultiSelect())
        return;
    // An override of the hook can clear this to keep the mark as it is.
    bool AllowCheck = true;
    TreeViewBeforeClickCheck(TreeView, Node, AllowCheck);
    if (!AllowCheck)
        return;
    Node->SetStateIndex(NodeChecked(Node) ? StateUnchecked : StateChecked);
    ActionList->UpdateAll();
}

void TStdItemsTreeReferenceForm::TreeViewDblClick(TObject*) {
    if (IsReference())
        SelectAction->Execute();
    else
        EditAction->Execute();
}

void TStdItemsTreeReferenceForm::TreeViewDragDrop(TObject*, TTreeNode* Dragged, TTreeNode* Target) {
    auto* Node = dynamic_cast<TStdRefTreeNode*>(Dragged);
    auto* To = dynamic_cast<TStdRefTreeNode*>(Target);
    // Refuses the root, a drop onto itself and a drop onto a descendant, which would close a
    // circle. A null target passes and means the top level.
    if (Node == nullptr || Node->ID() < 0 || Node == To || (To != nullptr && To->HasAsParent(Node)))
        return;
    // The record must become current, because the request below copies the row at the current
    // index.
    if (!cds->Active() || !cds->Locate("ID", Variant(Node->ID())))
        return;
    XmlElement Request = RequestXML::Reference(EditorName(), "perform");
    XmlElement Record = Request.AppendElement(EditorName());
    DataStore()->GetXMLRow(cds->GetCurrentRecordIndex(), Record);
    // Written after the row is copied, so it replaces the old parent; an empty value stands for
    // the top level.
    Record.SetAttribute("PARENT_ID", To != nullptr && To->ID() > 0 ? IntToStr(To->ID()) : std::string());
    Servintf::ExecXML(Request);
    // Nodes are not moved by hand: the tree changes through this reload, after the request has
    // returned.
    RefreshTree();
}
