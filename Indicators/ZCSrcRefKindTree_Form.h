#pragma once
// The indicator groups ("Группы показателей", reference "ZC_SRCREFKIND") as a
// tree: the module that opens it, the picker over it and the tree form,
// which keeps the root and the top of the tree out of editing and picking,
// and shows each level in the order of addition or by the custom alphabet,
// as the user last chose.

#include "platform/host/Clientobject.h"
#include "platform/host/Stditemstreeform.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"

#include <string>

// Owned by its host object, which creates it without owner. The data set lies
// over PlanningDM().ndsZCSrcRefKind (indexed by ID, the order of addition),
// which outlives the form. The tree is made anew from the data set on every
// refresh; the root (ID -1) carries the window's caption.
class TfrmZCSrcRefKindTree : public TStdItemsTreeReferenceForm {
public:
    explicit TfrmZCSrcRefKindTree(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCSrcRefKindTree"; }

    // The host's refresh, then the tree built again in the chosen order.
    void RefreshList(bool AFromFirst) override;
    // Also the order the user chose, under the form's key + "\_ZCSrcRefKindTree".
    void SaveParams() override;
    void LoadParams() override;

    void btnTreeSortClick(TObject* Sender);
    // Only a group (ID above 0) is deleted or edited.
    void DeleteActionUpdate(TObject* Sender) override;
    void EditActionUpdate(TObject* Sender) override;
    // The root is not picked.
    void OKActionUpdate(TObject* Sender) override;
    void TreeViewBeforeClickCheck(TObject* Sender, TTreeNode* Node, bool& AllowCheck) override;
    void TreeViewDblClick(TObject* Sender) override;
    // Raises "Некорректный перенос" for the root.
    void TreeViewDragDrop(TObject* Sender, TTreeNode* Dragged, TTreeNode* Target) override;

    // The sub-key of the form's registry key that holds the order.
    static constexpr const char* SortKey = "_ZCSrcRefKindTree";
    static constexpr const char* SortValue = "USER_TREESORT_ENABLED";

    TPopupMenu* mnuNew = nullptr;
    TField* cdsCAPTION = nullptr;
    TToolButton* btnTreeSort = nullptr;

private:
    // Steps after the host's refresh: the tree from the data set, expanded,
    // sorted when the button is down, the selection kept.
    void FillTree();
    std::string SortKeyPath() const;
};

// Held by the host; owns the tree it creates in InternalInit.
class TZCSrcRefKindModule : public TClientObject {
public:
    void InternalInit() override;
};

// A picker over the planning data module's store of groups; owns the tree it
// creates, in selection mode, in InternalInit.
class TZCSrcRefKindReference : public TStdReferenceObject {
public:
    void InternalInit() override;
};
