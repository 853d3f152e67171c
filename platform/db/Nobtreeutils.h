#pragma once
// The kernel's tree builder: fills a tree view from the rows of a store
// whose rows name their parent row.

#include "platform/db/NDataStore.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/ComCtrls.h"

#include <cstdint>
#include <string>

namespace Nobtreeutils {

// A tree node that remembers the row it was made from: the row's key (typed
// by the key field's definition: integers as Int64, others as text, null as
// Null) and the store's row identifier. Owned by its tree like any node.
class TDSTreeNode : public TTreeNode {
public:
    explicit TDSTreeNode(TTreeNodes* AOwner) : TTreeNode(AOwner) {}
    std::string ClassName() const override { return "TDSTreeNode"; }

    const Variant& Key() const { return FKey; }
    void SetKey(const Variant& Value) { FKey = Value; }
    int64_t RowID() const { return FRowID; }
    void SetRowID(int64_t Value) { FRowID = Value; }

private:
    Variant FKey;
    int64_t FRowID = -1;
};

// Clears the tree and adds one node per store row, in store order: captioned
// by CaptionField, under the node of the row whose KeyField equals this
// row's ParentField (keys compared as text; a parent listed after its child
// works too). The tree's nodes are made by its node class (OnCreateNodeClass);
// a TDSTreeNode keeps the row's key. ImageField, when given, sets the image
// indexes. A row without parent (or its own parent) stands at the top level;
// so does a row whose parent is not in the store when Final is set, which is
// left out otherwise, with its subtree. Rows whose parents form a cycle are
// left out.
// EDatabaseError "Field 'X' not found" for a field the store lacks.
void BuildTree(TCustomTreeView* Tree, const TNDataStore* Store, const std::string& KeyField,
               const std::string& ParentField, const std::string& CaptionField,
               const std::string& ImageField = std::string(), bool Final = true);

// The node whose TDSTreeNode key reads as Key (text), or null.
TDSTreeNode* FindNodeByKey(TCustomTreeView* Tree, const std::string& Key);

} // namespace Nobtreeutils
