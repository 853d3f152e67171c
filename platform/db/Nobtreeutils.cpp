/*
 * Builds a tree view from store rows that name their parent by key, and finds nodes again by key.
 * BuildTree works in two passes: it first links row numbers into child lists, then walks those
 * lists from the top rows and creates the nodes. FindNodeByKey relies on the keys BuildTree stores
 * in TDSTreeNode nodes, so nodes of another class are invisible to it.
 */
#include "platform/db/Nobtreeutils.h"

#include "platform/db/DbDetail.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"

#include <unordered_map>
#include <vector>

namespace Nobtreeutils {

namespace {

int RequireField(const TNDataStore* Store, const std::string& Name) {
    const int Index = Store->GetFieldIndex(Name);
    if (Index < 0)
        throw EDatabaseError("Field '" + Name + "' not found");
    return Index;
}

bool IsIntegerType(TFieldType Type) {
    switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

// An integer column whose text does not parse falls back to a text key. Parsing drops the original
// spelling: "007" in an integer column becomes 7, which FindNodeByKey then matches as "7".
Variant KeyOf(const TNDataStore* Store, int Row, int Column) {
    if (Store->IsNull(Row, Column))
        return Null();
    const std::string Text = Store->GetAsString(Row, Column);
    int64_t N = 0;
    if (IsIntegerType(Store->FieldDefs().Items(Column)->DataType()) && TryStrToInt64(Text, N))
        return Variant(N);
    return Variant(Text);
}

} // namespace

void BuildTree(TCustomTreeView* Tree, const TNDataStore* Store, const std::string& KeyField,
               const std::string& ParentField, const std::string& CaptionField,
               const std::string& ImageField, bool Final) {
    if (Tree == nullptr || Store == nullptr)
        return;
    // Columns are resolved before the tree is cleared, so a missing field throws with the old
    // nodes still in place.
    const int KeyCol = RequireField(Store, KeyField);
    const int ParentCol = RequireField(Store, ParentField);
    const int CaptionCol = RequireField(Store, CaptionField);
    const int ImageCol = ImageField.empty() ? -1 : RequireField(Store, ImageField);

    const int Count = Store->GetRecordCount();
    // Null keys are left out, and emplace keeps the first row of a duplicate key, so children
    // attach to that one.
    std::unordered_map<std::string, int> RowOfKey;
    for (int Row = 0; Row < Count; ++Row)
        if (!Store->IsNull(Row, KeyCol))
            RowOfKey.emplace(Store->GetAsString(Row, KeyCol), Row);
    std::vector<std::vector<int>> Children(static_cast<size_t>(Count));
    std::vector<int> Tops;
    for (int Row = 0; Row < Count; ++Row) {
        const std::string Parent = Store->GetAsString(Row, ParentCol);
        auto It = Parent.empty() ? RowOfKey.end() : RowOfKey.find(Parent);
        if (It != RowOfKey.end() && It->second != Row)
            Children[static_cast<size_t>(It->second)].push_back(Row);
        else if (Parent.empty() || Final)
            Tops.push_back(Row);
    }

    TTreeNodes* Nodes = Tree->Items();
    TUpdateBracket Update(*Nodes);
    Nodes->Clear();
    std::vector<bool> Placed(static_cast<size_t>(Count), false);
    // Depth first, parents before children; rows on a cycle of parents are never reached.
    std::vector<std::pair<int, TTreeNode*>> Stack;
    // Pushed in reverse because the stack pops the last entry first: tops 0 and 3 go in as 3, 0,
    // so row 0 and its whole subtree are added before row 3.
    for (auto It = Tops.rbegin(); It != Tops.rend(); ++It)
        Stack.emplace_back(*It, nullptr);
    while (!Stack.empty()) {
        const auto [Row, Parent] = Stack.back();
        Stack.pop_back();
        if (Placed[static_cast<size_t>(Row)])
            continue;
        Placed[static_cast<size_t>(Row)] = true;
        TTreeNode* Node = Nodes->AddChild(Parent, Store->GetAsString(Row, CaptionCol));
        if (auto* DSNode = dynamic_cast<TDSTreeNode*>(Node)) {
            DSNode->SetKey(KeyOf(Store, Row, KeyCol));
            DSNode->SetRowID(Store->GetRowID(Row));
        }
        if (ImageCol >= 0) {
            // Text that is not an integer gives image 0.
            const int Image = StrToIntDef(Store->GetAsString(Row, ImageCol), 0);
            Node->SetImageIndex(Image);
            Node->SetSelectedIndex(Image);
        }
        const std::vector<int>& Kids = Children[static_cast<size_t>(Row)];
        for (auto K = Kids.rbegin(); K != Kids.rend(); ++K)
            Stack.emplace_back(*K, Node);
    }
}

// Scans the nodes in order and returns the first match; keys are compared as text, so an Int64 key
// 42 is found by "42".
TDSTreeNode* FindNodeByKey(TCustomTreeView* Tree, const std::string& Key) {
    if (Tree == nullptr)
        return nullptr;
    TTreeNodes* Nodes = Tree->Items();
    for (int I = 0; I < Nodes->Count(); ++I)
        if (auto* Node = dynamic_cast<TDSTreeNode*>(Nodes->Item(I)))
            if (VarToStr(Node->Key()) == Key)
                return Node;
    return nullptr;
}

} // namespace Nobtreeutils
