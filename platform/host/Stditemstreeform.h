#pragma once
// TStdItemsTreeReferenceForm: the records of a server reference as a tree
// (each under the record its PARENT_ID names), edited and chosen as a list.

#include "platform/host/Stdlistform.h"
#include "platform/host/Stdtreenodes.h"
#include "platform/vcl/ComCtrls.h"

#include <cstdint>
#include <string>
#include <vector>

// A list form whose grid gives way to the tree TreeView: nodes are
// TStdRefTreeNode with the record's ID, under a root captioned with the
// window caption (ID -1). The current record is the selected node's. In
// picker mode with multiple choice the user checks nodes (StateIndex 2
// checked, 1 not); the result is the checked nodes, else the selected one.
// Dragging a node under another saves its new PARENT_ID.
class TStdItemsTreeReferenceForm : public TStdListForm {
public:
    explicit TStdItemsTreeReferenceForm(TComponent* AOwner);
    ~TStdItemsTreeReferenceForm() override;
    std::string ClassName() const override { return "TStdItemsTreeReferenceForm"; }

    using TStdListForm::Init;
    virtual void Init(const std::string& AEditorName, IClientObject* AObj, bool AIsReference,
                      const std::string& AEditParams);

    // Loads the records and builds the tree again.
    virtual void RefreshTree();
    void RefreshList(bool AFromFirst) override;
    int64_t CurrentID() const override;
    // The node of a record, or null.
    TStdRefTreeNode* FindNode(int64_t ID) const;
    TStdRefTreeNode* SelectedNode() const;
    bool NodeChecked(const TTreeNode* Node) const;

    // ---- Handlers ----
    // New: a child of the selected record; NewUpperAction: a record at the top.
    void NewActionExecute(TObject* Sender) override;
    virtual void NewUpperActionExecute(TObject* Sender);
    void EditActionUpdate(TObject* Sender) override;
    void DeleteActionUpdate(TObject* Sender) override;
    virtual void OKActionUpdate(TObject* Sender);
    // May refuse (AllowCheck) the toggle of a node's check mark.
    virtual void TreeViewBeforeClickCheck(TObject* Sender, TTreeNode* Node, bool& AllowCheck);
    virtual void TreeViewDblClick(TObject* Sender);
    // Moves Dragged under Target (the root: the top level) through the server.
    virtual void TreeViewDragDrop(TObject* Sender, TTreeNode* Dragged, TTreeNode* Target);
    // The user toggles a node's check mark.
    void ToggleCheckByUser(TTreeNode* Node);

    // A new record under the parent the new action chose.
    std::string NewDocumentXML() override;
    void SelectRows(const std::string& IDs) override;
    std::string GetSelectedRows() override;

    TTreeView* TreeView;
    TAction* NewUpperAction;

protected:
    std::vector<TBookmark> ChosenRecords() override;
    // Builds the tree from cds (ID, PARENT_ID, CAPTION).
    void BuildTree();

private:
    std::vector<TStdRefTreeNode*> CheckedNodes() const;

    int64_t FNewParentID = 0;
};
