/*
 * Models a set of window controls, from page controls and trees to progress bars, as plain state
 * plus events. Methods ending in ByUser stand for input: they call CheckUserInput before they
 * change anything, while most plain setters raise no change events; the tree's SetSelected is an
 * exception. Pages and their control point at each other, so both sides are updated together. A
 * tree node is owned by its parent's child list or by the root list, and TTreeNodes caches a flat
 * pre-order list that has to be dropped whenever the structure changes.
 */
#include "platform/vcl/ComCtrls.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/VclDetail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The day of Day and the time of day of Time as one moment (before
// 1899-12-30 the time still counts forward from the day).
TDateTime ComposeDateTime(TDateTime Day, TDateTime Time) {
    // Before day zero the time is a magnitude behind a negative day, so it is subtracted: day -2
    // with time 0.25 gives -2.25, while day 2 gives 2.25.
    double day = DateOf(Day).Value;
    double time = TimeOf(Time).Value;
    return TDateTime(day < 0 ? day - time : day + time);
}

// The component, or one of its owners, is being freed: nothing should react.
bool Ending(const TComponent* C) {
    // The walk starts at the component itself and follows owners, not parents.
    for (; C != nullptr; C = C->Owner())
        if (C->Destroying())
            return true;
    return false;
}

} // namespace

// ---- TTabSheet ----

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    InitColor(clBtnFace, true);
    SetAlign(alClient);
    // A page stays hidden until ChangeActivePage makes it the active one.
    SetVisible(false);
}

// A page freed on its own is taken off its control's list here. Pages that outlast the control's
// DestroyComponents have FPageControl cleared and skip this.
TTabSheet::~TTabSheet() {
    if (FPageControl != nullptr)
        FPageControl->RemovePage(this);
}

// Keeps parent and page list in step: the old page control drops the page before the base class
// moves it, and the new one lists it afterwards. Under a parent that is not a page control,
// FPageControl ends up null.
void TTabSheet::SetParent(TWinControl* AParent) {
    auto* pageControl = dynamic_cast<TPageControl*>(AParent);
    if (FPageControl != nullptr && FPageControl != pageControl)
        FPageControl->RemovePage(this);
    TWinControl::SetParent(AParent);
    if (pageControl != nullptr && FPageControl != pageControl)
        pageControl->InsertPage(this);
}

void TTabSheet::SetPageControl(TPageControl* Value) {
    SetParent(Value);
}

int TTabSheet::PageIndex() const {
    if (FPageControl == nullptr)
        return -1;
    const auto& pages = FPageControl->FPages;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int Value) {
    if (FPageControl == nullptr)
        return;
    auto& pages = FPageControl->FPages;
    // The page itself is in the list, so the upper bound is at least 0.
    Value = std::clamp(Value, 0, static_cast<int>(pages.size()) - 1);
    int current = PageIndex();
    if (Value == current)
        return;
    // Value is the final place: moving A of A, B, C to 2 leaves B, C and then puts A at the end.
    pages.erase(pages.begin() + current);
    pages.insert(pages.begin() + Value, this);
}

// Counts the visible tabs before this page, so it parts from PageIndex once an earlier tab is
// hidden: with A hidden in A, B, C, page C has PageIndex 2 but TabIndex 1.
int TTabSheet::TabIndex() const {
    if (FPageControl == nullptr || !FTabVisible)
        return -1;
    int index = 0;
    for (const TTabSheet* page : FPageControl->FPages) {
        if (page == this)
            return index;
        if (page->FTabVisible)
            ++index;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool Value) {
    if (Value == FTabVisible)
        return;
    // Taken before the flag changes, because TabIndex gives -1 for a hidden tab.
    int oldTabIndex = TabIndex();
    FTabVisible = Value;
    if (FPageControl != nullptr && !Value)
        FPageControl->TabHidden(this, oldTabIndex);
}

// ---- TPageControl ----

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
    InitBounds(289, 193);
    SetTabStop(true);
}

TPageControl::~TPageControl() {
    // Pages freed here still take themselves out through RemovePage, so the list must be intact
    // until this is done.
    DestroyComponents();
    // The pages still here end with the children; they must not call back.
    for (TTabSheet* page : FPages)
        page->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const {
    if (Index < 0 || Index >= PageCount())
        VclDetail::ListIndexError(Index);
    return FPages[static_cast<size_t>(Index)];
}

// Setting the page from code asks no OnChanging and raises no OnChange; only OnShow and OnHide
// come, from ChangeActivePage. A page of another control is ignored, and nullptr leaves no page
// active.
void TPageControl::SetActivePage(TTabSheet* Page) {
    if (Page != nullptr && Page->FPageControl != this)
        return;
    ChangeActivePage(Page);
}

int TPageControl::ActivePageIndex() const {
    return FActivePage == nullptr ? -1 : FActivePage->PageIndex();
}

// An index out of range clears the active page instead of failing.
void TPageControl::SetActivePageIndex(int Value) {
    SetActivePage(Value >= 0 && Value < PageCount() ? FPages[static_cast<size_t>(Value)] : nullptr);
}

int TPageControl::TabIndex() const {
    return FActivePage == nullptr ? -1 : FActivePage->TabIndex();
}

int TPageControl::VisibleTabCount() const {
    return static_cast<int>(std::count_if(FPages.begin(), FPages.end(),
                                          [](const TTabSheet* p) { return p->FTabVisible; }));
}

// Goes round the list once and tries the starting page last, so a sole page is its own next page.
// The result is nullptr when no page qualifies.
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward,
                                      bool CheckTabVisible) const {
    const int count = PageCount();
    if (count == 0)
        return nullptr;
    auto it = std::find(FPages.begin(), FPages.end(), CurPage);
    // An unknown or null CurPage starts where the first step lands on an end of the list: of 3
    // pages, forward starts at 2 and tries 0, 1, 2; backward starts at 0 and tries 2, 1, 0.
    int start =
        it == FPages.end() ? (GoForward ? count - 1 : 0) : static_cast<int>(it - FPages.begin());
    int i = start;
    do {
        // Adding count before taking 1 away keeps the remainder from going negative at page 0.
        i = GoForward ? (i + 1) % count : (i + count - 1) % count;
        TTabSheet* page = FPages[static_cast<size_t>(i)];
        if (!CheckTabVisible || page->FTabVisible)
            return page;
    } while (i != start);
    return nullptr;
}

// Unlike SetActivePage, this lets OnChanging refuse and tells OnChange afterwards. Neither is
// raised when there is no other page to go to.
void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
    TTabSheet* page = FindNextPage(FActivePage, GoForward, CheckTabVisible);
    if (page == nullptr || page == FActivePage || !CanChange())
        return;
    SetActivePage(page);
    Change();
}

void TPageControl::SelectTabByUser(int TabIndex) {
    CheckUserInput();
    // TabIndex counts visible tabs only, so it is turned into a page first; a bad one fails before
    // the focus moves.
    TTabSheet* page = PageOfTab(TabIndex);
    if (page == nullptr)
        VclDetail::ListIndexError(TabIndex);
    FocusByUser();
    // Choosing the tab that is already active only moves the focus.
    if (page == FActivePage || !CanChange())
        return;
    SetActivePage(page);
    Change();
}

bool TPageControl::CanChange() {
    // Without a handler, or with one that leaves allow alone, the change goes ahead.
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

void TPageControl::Change() {
    if (OnChange)
        OnChange(this);
}

// The new page is listed last and not activated.
void TPageControl::InsertPage(TTabSheet* Page) {
    FPages.push_back(Page);
    Page->FPageControl = this;
}

void TPageControl::RemovePage(TTabSheet* Page) {
    TTabSheet* next = nullptr;
    if (Page == FActivePage) {
        // The successor is looked up while the page still has its place in the list. A page that
        // finds only itself has no successor.
        next = FindNextPage(Page, true, true);
        if (next == Page)
            next = nullptr;
        // The page leaves as it is; only the next one changes.
        FActivePage = nullptr;
    }
    FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
    Page->FPageControl = nullptr;
    // Activation waits until the page is unlinked, so the next page's OnShow sees the final list.
    // While the control or an owner is being freed, no page is activated.
    if (next != nullptr && !Ending(this))
        ChangeActivePage(next);
}

void TPageControl::TabHidden(TTabSheet* Page, int OldTabIndex) {
    if (Page != FActivePage)
        return;
    // The tab that slides into the hidden one's place, else the one before.
    int index = std::min(OldTabIndex, VisibleTabCount() - 1);
    // Hiding the middle of three tabs gives index 1 of the two left, the one that followed. Hiding
    // the last gives min(2, 1), the one before. With no tab left the index is -1, so PageOfTab
    // gives nullptr and no page is active.
    ChangeActivePage(PageOfTab(index));
}

// The reverse of TTabSheet::TabIndex; nullptr for a number that no visible tab has.
TTabSheet* TPageControl::PageOfTab(int TabIndex) const {
    if (TabIndex < 0)
        return nullptr;
    int index = 0;
    for (TTabSheet* page : FPages) {
        if (!page->FTabVisible)
            continue;
        if (index == TabIndex)
            return page;
        ++index;
    }
    return nullptr;
}

// Swaps the shown page and carries the focus over. FActivePage is set before the events, so
// handlers of OnShow and OnHide already read the new page, and the new page is shown before the
// old one is hidden.
void TPageControl::ChangeActivePage(TTabSheet* Page) {
    if (Page == FActivePage)
        return;
    TTabSheet* old = FActivePage;
    // The focus is looked up before anything is hidden, since hiding the page that holds it may
    // move it.
    TWinControl* focused = FocusedControl();
    bool focusOnOld = old != nullptr && focused != nullptr && old->ContainsControl(focused);
    FActivePage = Page;
    if (Page != nullptr) {
        Page->SetVisible(true);
        if (Page->OnShow)
            Page->OnShow(Page);
    }
    if (old != nullptr) {
        old->SetVisible(false);
        if (old->OnHide)
            old->OnHide(old);
    }
    // The focus must not stay on a page nobody sees.
    if (focusOnOld) {
        // A page that cannot take the focus leaves it to the page control itself.
        if (Page != nullptr && Page->CanFocus())
            Page->SetFocus();
        else if (CanFocus())
            SetFocus();
    }
}

// ---- TTabControl ----

// The tab captions; keeps the selected tab index in step with insertions and
// deletions.
class TTabControl::TTabStrings : public TStringList {
public:
    explicit TTabStrings(TTabControl& AControl) : FControl(AControl) {}

    // The base class goes first, so an exception there leaves the selection alone. With tab 3
    // selected, deleting 1 makes it 2, deleting 3 leaves none selected, and deleting 4 changes
    // nothing.
    void Delete(int Index) override {
        TStringList::Delete(Index);
        int& selected = FControl.FTabIndex;
        if (selected == Index)
            selected = -1;
        else if (selected > Index)
            --selected;
    }

    void Clear() override {
        TStringList::Clear();
        FControl.FTabIndex = -1;
    }

protected:
    // A tab inserted at or before the selected one pushes it up, so the same caption stays
    // selected: with 2 selected, inserting at 2 gives 3. The -1 of no selection lies below every
    // index and stays.
    void InsertItem(int Index, const std::string& S, TObject* AObject) override {
        TStringList::InsertItem(Index, S, AObject);
        int& selected = FControl.FTabIndex;
        if (selected >= Index)
            ++selected;
    }

private:
    // Not owned: the control owns this list and therefore outlives it.
    TTabControl& FControl;
};

TTabControl::TTabControl(TComponent* AOwner)
    : TWinControl(AOwner), FTabs(std::make_unique<TTabStrings>(*this)) {
    InitBounds(289, 193);
    SetTabStop(true);
}

TTabControl::~TTabControl() = default;

TStrings* TTabControl::Tabs() const {
    return FTabs.get();
}

// Raises no events; a value without a tab means no selection.
void TTabControl::SetTabIndex(int Value) {
    FTabIndex = Value >= 0 && Value < FTabs->Count() ? Value : -1;
}

void TTabControl::SelectTabByUser(int Index) {
    CheckUserInput();
    if (Index < 0 || Index >= FTabs->Count())
        VclDetail::ListIndexError(Index);
    FocusByUser();
    if (Index == FTabIndex)
        return;
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return;
    // The index was checked above, so it is stored directly, and OnChange sees the new tab.
    FTabIndex = Index;
    if (OnChange)
        OnChange(this);
}

// ---- TTreeNode ----

TTreeNode::TTreeNode(TTreeNodes* AOwner) : FOwner(AOwner) {}

TTreeNode::~TTreeNode() {
    // The subtree goes from the bottom up without recursion: a chain of
    // hundreds of thousands of levels must not exhaust the stack.
    std::vector<std::unique_ptr<TTreeNode>> pending = std::move(FChildren);
    while (!pending.empty()) {
        std::unique_ptr<TTreeNode> node = std::move(pending.back());
        pending.pop_back();
        // Each node hands over its children before it dies, so its own destructor finds nothing
        // left to walk.
        for (auto& child : node->FChildren)
            pending.push_back(std::move(child));
        node->FChildren.clear();
    }
}

TCustomTreeView* TTreeNode::TreeView() const {
    return FOwner == nullptr ? nullptr : FOwner->Owner();
}

TTreeNode* TTreeNode::Item(int Index) const {
    if (Index < 0 || Index >= Count())
        VclDetail::ListIndexError(Index);
    return FChildren[static_cast<size_t>(Index)].get();
}

int TTreeNode::IndexOf(const TTreeNode* Value) const {
    for (size_t i = 0; i < FChildren.size(); ++i)
        if (FChildren[i].get() == Value)
            return static_cast<int>(i);
    return -1;
}

TTreeNode* TTreeNode::getFirstChild() const {
    return FChildren.empty() ? nullptr : FChildren.front().get();
}

TTreeNode* TTreeNode::GetLastChild() const {
    return FChildren.empty() ? nullptr : FChildren.back().get();
}

TTreeNode* TTreeNode::getNextSibling() const {
    // Nodes keep no sibling links: the place comes from Index, and a null FParent makes SiblingsOf
    // give the root list.
    const auto& siblings = FOwner->SiblingsOf(FParent);
    int index = Index();
    return index + 1 < static_cast<int>(siblings.size()) ? siblings[size_t(index + 1)].get()
                                                         : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
    const auto& siblings = FOwner->SiblingsOf(FParent);
    int index = Index();
    return index > 0 ? siblings[size_t(index - 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetNextChild(const TTreeNode* Value) const {
    // A node that is not a direct child gives nullptr rather than a sibling from another level.
    return Value != nullptr && Value->FParent == this ? Value->getNextSibling() : nullptr;
}

TTreeNode* TTreeNode::GetPrevChild(const TTreeNode* Value) const {
    return Value != nullptr && Value->FParent == this ? Value->getPrevSibling() : nullptr;
}

// Next in pre-order: the first child, else the next sibling of this node or of the nearest
// ancestor that has one. In A(A1, A2), B the node after A2 is B, reached through A.
TTreeNode* TTreeNode::GetNext() const {
    if (TTreeNode* child = getFirstChild())
        return child;
    for (const TTreeNode* node = this; node != nullptr; node = node->FParent)
        if (TTreeNode* sibling = node->getNextSibling())
            return sibling;
    return nullptr;
}

// The reverse of GetNext: the parent for a first child, else the last node deep inside the
// previous sibling. In A(A1, A2), B the node before B is A2.
TTreeNode* TTreeNode::GetPrev() const {
    TTreeNode* node = getPrevSibling();
    if (node == nullptr)
        return FParent;
    while (TTreeNode* last = node->GetLastChild())
        node = last;
    return node;
}

// Like GetNext, but passes over the children of a collapsed node. The ancestors' state is not
// looked at, so the result is sure to be visible only if this node is.
TTreeNode* TTreeNode::GetNextVisible() const {
    if (FExpanded)
        if (TTreeNode* child = getFirstChild())
            return child;
    for (const TTreeNode* node = this; node != nullptr; node = node->FParent)
        if (TTreeNode* sibling = node->getNextSibling())
            return sibling;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
    TTreeNode* node = getPrevSibling();
    if (node == nullptr)
        return FParent;
    // Goes down through expanded nodes only; a collapsed one is itself the last visible row of its
    // subtree.
    while (node->FExpanded && node->GetLastChild() != nullptr)
        node = node->GetLastChild();
    return node;
}

// A valid flat list already holds the place in FIndex. Without one, up to 32 siblings are searched
// directly, and more cause the list to be built.
int TTreeNode::Index() const {
    const auto& siblings = FOwner->SiblingsOf(FParent);
    // Among many siblings one walk of the tree pays for every later lookup.
    if (FOwner->FFlatValid || siblings.size() > 32) {
        FOwner->Flat();
        return FIndex;
    }
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

int TTreeNode::Level() const {
    int level = 0;
    for (const TTreeNode* node = FParent; node != nullptr; node = node->FParent)
        ++level;
    return level;
}

int TTreeNode::AbsoluteIndex() const {
    // FAbsoluteIndex is current only once Flat has run.
    FOwner->Flat();
    return FAbsoluteIndex;
}

bool TTreeNode::HasAsParent(const TTreeNode* Value) const {
    if (Value == nullptr)
        return false;
    for (const TTreeNode* node = FParent; node != nullptr; node = node->FParent)
        if (node == Value)
            return true;
    return false;
}

// Only the ancestors count: the node's own expansion does not matter, and a root node is visible.
bool TTreeNode::IsVisible() const {
    for (const TTreeNode* node = FParent; node != nullptr; node = node->FParent)
        if (!node->FExpanded)
            return false;
    return true;
}

// The flag may be true before there are children, so that the node can be expanded and filled in
// OnExpanding. With the flag off and no children, nothing is left to show and the node counts as
// collapsed.
void TTreeNode::SetHasChildren(bool Value) {
    FHasChildren = Value;
    if (!Value && FChildren.empty())
        FExpanded = false;
}

void TTreeNode::SetExpanded(bool Value) {
    if (Value)
        Expand(false);
    else
        Collapse(false);
}

namespace {

// Visits Root and every node below it in tree order, without recursion. The
// children are read as the walk reaches them: a visit may add children (a
// tree that fills itself on expanding), which are visited in turn.
template <class Visit> void WalkSubtree(TTreeNode* Root, Visit&& visit) {
    visit(Root);
    std::vector<std::pair<TTreeNode*, int>> path{{Root, 0}};
    while (!path.empty()) {
        // Both names refer into path, so they must not be used after the emplace_back below, which
        // may move its storage.
        auto& [node, next] = path.back();
        if (next >= node->Count()) {
            path.pop_back();
            continue;
        }
        TTreeNode* child = node->Item(next++);
        visit(child);
        path.emplace_back(child, 0);
    }
}

} // namespace

// OnExpanding comes before FExpanded is set and can refuse; OnExpanded comes after. A node that is
// already expanded, or lacks FHasChildren, raises neither. With Recurse a refusal stops that node
// alone: the walk still goes on to its children.
void TTreeNode::Expand(bool Recurse) {
    const auto expandOne = [](TTreeNode* node) {
        if (node->FExpanded || !node->FHasChildren)
            return;
        TCustomTreeView* tree = node->TreeView();
        if (tree->CanExpand(node)) {
            node->FExpanded = true;
            tree->Expanded(node);
        }
    };
    if (Recurse)
        WalkSubtree(this, expandOne);
    else
        expandOne(this);
}

// The counterpart of Expand, with the collapsing events. With Recurse the nodes below are
// collapsed as well, so they stay closed when this one is opened again.
void TTreeNode::Collapse(bool Recurse) {
    const auto collapseOne = [](TTreeNode* node) {
        if (!node->FExpanded)
            return;
        TCustomTreeView* tree = node->TreeView();
        if (tree->CanCollapse(node)) {
            node->FExpanded = false;
            tree->Collapsed(node);
        }
    };
    if (Recurse)
        WalkSubtree(this, collapseOne);
    else
        collapseOne(this);
}

void TTreeNode::MakeVisible() {
    // Ancestors are gathered from the node upwards but expanded from the top down, so an outer
    // node's events come before an inner one's.
    std::vector<TTreeNode*> parents;
    for (TTreeNode* node = FParent; node != nullptr; node = node->FParent)
        parents.push_back(node);
    for (auto it = parents.rbegin(); it != parents.rend(); ++it)
        (*it)->Expand(false);
}

bool TTreeNode::Selected() const {
    return TreeView()->Selected() == this;
}

// Clearing works only while this node is the selected one, so it cannot drop the selection of
// another.
void TTreeNode::SetSelected(bool Value) {
    TCustomTreeView* tree = TreeView();
    if (Value)
        tree->SetSelected(this);
    else if (tree->Selected() == this)
        tree->SetSelected(nullptr);
}

// Relinks the node together with its subtree, keeping the same objects. A move below itself is
// ignored, as it would cut the branch off the tree. A null Destination makes it a root node.
void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode) {
    if (Destination != nullptr && Destination->FOwner != FOwner)
        throw EInvalidOperation("The node belongs to another tree");
    if (Destination != nullptr && Destination->HasAsParent(this))
        return;
    TCustomTreeView* tree = TreeView();
    // While this count is above 0, SetSelected neither asks OnChanging nor raises OnChange, so a
    // handler run by the expanding below changes the selection silently.
    ++tree->FChangeEventsHeld;
    TScopeExit Release([tree] { --tree->FChangeEventsHeld; });
    // In the child modes Destination is the new parent; in the others it is a sibling to be.
    bool childMode = Mode == naAddChild || Mode == naAddChildFirst;
    TTreeNode* parent =
        Destination != nullptr && !childMode ? Destination->FParent : Destination;
    if (Destination != this) {
        // Where the node goes, named before it leaves its place.
        TTreeNode* after = nullptr;
        bool first = Mode == naAddFirst || Mode == naAddChildFirst;
        if (Mode == naInsert && Destination != nullptr) {
            after = Destination->getPrevSibling();
            first = after == nullptr;
        }
        TTreeNode* oldParent = FParent;
        std::unique_ptr<TTreeNode> self = FOwner->Extract(this);
        // A parent that lost its last child drops its flag and its expansion. If the node comes
        // back to the same parent, Place sets the flag again and Expand below reopens it.
        if (oldParent != nullptr && oldParent->FChildren.empty())
            oldParent->SetHasChildren(false);
        // The place for appending is counted after the node has left: moving the first of three
        // siblings to the end leaves two, so it goes to 2.
        int position;
        if (after != nullptr)
            position = after->Index() + 1;
        else if (first)
            position = 0;
        else
            position = static_cast<int>(FOwner->SiblingsOf(parent).size());
        FOwner->Place(std::move(self), parent, position);
    }
    // The new parent is opened to show the node beneath it, though OnExpanding can still refuse.
    if (FParent != nullptr) {
        FParent->FHasChildren = true;
        FParent->Expand(false);
    }
}

void TTreeNode::Delete() {
    FOwner->Delete(this);
}

// Goes from the last child to the first: nothing has to shift in the list, and a selected child
// has no next sibling left at its turn, so the selection passes straight to this node.
void TTreeNode::DeleteChildren() {
    while (!FChildren.empty())
        FOwner->Delete(FChildren.back().get());
}

bool TTreeNode::CustomSort(const TTVCompare& SortProc, intptr_t Data, bool ARecurse) {
    TreeView()->SortSiblings(FChildren, SortProc, Data, ARecurse);
    // Sorting moves nodes to other places, so the flat list no longer matches.
    FOwner->Changed();
    return true;
}

bool TTreeNode::AlphaSort(bool ARecurse) {
    // Without a comparison, SortSiblings falls back on DefaultCompare.
    return CustomSort(nullptr, 0, ARecurse);
}

// ---- TTreeNodes ----

TTreeNodes::~TTreeNodes() = default;

// The first access after a change walks the whole tree; later ones are a plain lookup.
TTreeNode* TTreeNodes::Item(int Index) const {
    const auto& flat = Flat();
    if (Index < 0 || Index >= static_cast<int>(flat.size()))
        VclDetail::ListIndexError(Index);
    return flat[static_cast<size_t>(Index)];
}

TTreeNode* TTreeNodes::GetFirstNode() const {
    return FRoots.empty() ? nullptr : FRoots.front().get();
}

TTreeNode* TTreeNodes::TopItem(int Index) const {
    if (Index < 0 || Index >= TopCount())
        VclDetail::ListIndexError(Index);
    return FRoots[static_cast<size_t>(Index)].get();
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& S) {
    return AddObject(Sibling, S, nullptr);
}

// Appends at the end of Sibling's family, not right behind Sibling; without a Sibling the node
// becomes the last root.
TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const std::string& S, TObject* Ptr) {
    TTreeNode* parent = Sibling == nullptr ? nullptr : Sibling->FParent;
    return InternalAdd(parent, static_cast<int>(SiblingsOf(parent).size()), S, Ptr);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const std::string& S) {
    return AddObjectFirst(Sibling, S, nullptr);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* Sibling, const std::string& S, TObject* Ptr) {
    return InternalAdd(Sibling == nullptr ? nullptr : Sibling->FParent, 0, S, Ptr);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& S) {
    return AddChildObject(Parent, S, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& S, TObject* Ptr) {
    return InternalAdd(Parent, static_cast<int>(SiblingsOf(Parent).size()), S, Ptr);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const std::string& S) {
    return AddChildObjectFirst(Parent, S, nullptr);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* Parent, const std::string& S, TObject* Ptr) {
    return InternalAdd(Parent, 0, S, Ptr);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const std::string& S) {
    return InsertObject(Sibling, S, nullptr);
}

// Goes right before Sibling, or to the end of the root nodes without one.
TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const std::string& S, TObject* Ptr) {
    if (Sibling == nullptr)
        return InternalAdd(nullptr, TopCount(), S, Ptr);
    return InternalAdd(Sibling->FParent, Sibling->Index(), S, Ptr);
}

void TTreeNodes::Delete(TTreeNode* Node) {
    if (Node == nullptr)
        return;
    if (Node->FOwner != this)
        throw EInvalidOperation("The node belongs to another tree");
    DeleteNode(Node, false);
}

// The selection is dropped first, so no deletion has to look for a successor and no OnChange
// comes. Going from the back spares the other roots a shift.
void TTreeNodes::Clear() {
    if (FRoots.empty())
        return;
    FOwner->FSelected = nullptr;
    while (!FRoots.empty())
        DeleteNode(FRoots.back().get(), true);
}

// An extra call is ignored, so the count cannot go negative.
void TTreeNodes::EndUpdate() {
    if (FUpdateCount > 0)
        --FUpdateCount;
}

// The Add and Insert methods all end here. The node is linked and counted before Added raises
// OnAddition, so the handler finds it in its place. A parent from another tree is refused before a
// node is made.
TTreeNode* TTreeNodes::InternalAdd(TTreeNode* Parent, int Position, const std::string& S,
                                   TObject* Ptr) {
    if (Parent != nullptr && Parent->FOwner != this)
        throw EInvalidOperation("The node belongs to another tree");
    std::unique_ptr<TTreeNode> node = FOwner->CreateNode();
    node->FOwner = this;
    node->FText = S;
    node->FData = Ptr;
    TTreeNode* added = node.get();
    Place(std::move(node), Parent, Position);
    ++FCount;
    FOwner->Added(added);
    return added;
}

std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::SiblingsOf(TTreeNode* Parent) {
    return Parent == nullptr ? FRoots : Parent->FChildren;
}

// Takes the node out with its subtree and gives ownership to the caller. The node must be in its
// parent's list, as the search result is used untested. FParent keeps naming the old parent until
// Place sets the new one.
std::unique_ptr<TTreeNode> TTreeNodes::Extract(TTreeNode* Node) {
    auto& siblings = SiblingsOf(Node->FParent);
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const std::unique_ptr<TTreeNode>& p) { return p.get() == Node; });
    std::unique_ptr<TTreeNode> owned = std::move(*it);
    siblings.erase(it);
    Changed();
    return owned;
}

void TTreeNodes::Place(std::unique_ptr<TTreeNode> Node, TTreeNode* Parent, int Position) {
    auto& siblings = SiblingsOf(Parent);
    // A position outside the list means the nearer end.
    Position = std::clamp(Position, 0, static_cast<int>(siblings.size()));
    Node->FParent = Parent;
    siblings.insert(siblings.begin() + Position, std::move(Node));
    if (Parent != nullptr)
        Parent->FHasChildren = true;
    Changed();
}

int TTreeNodes::SubtreeSize(TTreeNode* Node) {
    int size = 0;
    WalkSubtree(Node, [&size](TTreeNode*) { ++size; });
    return size;
}

void TTreeNodes::NotifyDeletion(TTreeNode* Node) {
    // Marked on the way down, told children first on the way up, as a
    // recursion would, but without one.
    Node->FDeleting = true;
    std::vector<std::pair<TTreeNode*, size_t>> path{{Node, 0}};
    while (!path.empty()) {
        auto& [node, next] = path.back();
        if (next < node->FChildren.size()) {
            TTreeNode* child = node->FChildren[next++].get();
            child->FDeleting = true;
            path.emplace_back(child, 0);
            continue;
        }
        path.pop_back();
        FOwner->Delete(node);
    }
}

// The order matters: choose a successor, clear the selection, notify while the node is still
// linked, then unlink, count and free. The new selection is reported last, when list and count
// agree again.
void TTreeNodes::DeleteNode(TTreeNode* Node, bool Quiet) {
    TCustomTreeView* tree = FOwner;
    TTreeNode* selected = tree->FSelected;
    // The selection is lost if it lies anywhere in the subtree, not just on Node.
    bool selectionGoes = selected != nullptr && (selected == Node || selected->HasAsParent(Node));
    TTreeNode* next = nullptr;
    if (selectionGoes && !Quiet) {
        // The next sibling is preferred, then the parent. The previous sibling is therefore
        // reached only for the last root node.
        next = Node->getNextSibling();
        if (next == nullptr)
            next = Node->FParent;
        if (next == nullptr)
            next = Node->getPrevSibling();
    }
    if (selectionGoes)
        tree->FSelected = nullptr;

    NotifyDeletion(Node);
    TTreeNode* parent = Node->FParent;
    std::unique_ptr<TTreeNode> owned = Extract(Node);
    // The subtree still hangs together after Extract, so it is counted before owned frees it.
    FCount -= SubtreeSize(owned.get());
    owned.reset();
    if (parent != nullptr && parent->FChildren.empty())
        parent->SetHasChildren(false);

    // OnChanging is not asked, since the old selection is already gone. When no node is left to
    // select, OnChange does not come either.
    if (selectionGoes && next != nullptr) {
        tree->FSelected = next;
        tree->Change(next);
    }
}

// Lists the nodes in pre-order and numbers them on the way: FIndex among the siblings,
// FAbsoluteIndex in the whole tree. In A(A1, A2), B the list is A, A1, A2, B, and B gets FIndex 1
// and FAbsoluteIndex 3.
const std::vector<TTreeNode*>& TTreeNodes::Flat() const {
    if (FFlatValid)
        return FFlat;
    FFlat.clear();
    FFlat.reserve(static_cast<size_t>(FCount));
    // Pre-order walk without recursion: deep trees must not exhaust the stack.
    std::vector<const std::vector<std::unique_ptr<TTreeNode>>*> lists{&FRoots};
    // Runs parallel to lists: the next place to visit in each list that is still open.
    std::vector<size_t> positions{0};
    while (!lists.empty()) {
        auto& list = *lists.back();
        size_t& pos = positions.back();
        if (pos == list.size()) {
            lists.pop_back();
            positions.pop_back();
            continue;
        }
        TTreeNode* node = list[pos].get();
        // The position moves on here, before the push_back below, which may move the storage that
        // pos refers to.
        node->FIndex = static_cast<int>(pos++);
        node->FAbsoluteIndex = static_cast<int>(FFlat.size());
        FFlat.push_back(node);
        if (!node->FChildren.empty()) {
            lists.push_back(&node->FChildren);
            positions.push_back(0);
        }
    }
    FFlatValid = true;
    return FFlat;
}

// ---- TCustomTreeView ----

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TTreeNodes>(this)) {
    InitBounds(121, 97);
    SetTabStop(true);
}

TCustomTreeView::~TCustomTreeView() {
    DestroyComponents();
    // OnDeletion sees every node while the tree is still whole.
    FItems->Clear();
}

// Asks OnChanging first and tells OnChange last, for code as well as for the user. A node of
// another tree is ignored, and nullptr clears the selection. While MoveTo holds the events, the
// selection changes without them.
void TCustomTreeView::SetSelected(TTreeNode* Node) {
    if (Node == FSelected)
        return;
    if (Node != nullptr && Node->FOwner != FItems.get())
        return;
    if (FChangeEventsHeld == 0 && !CanChange(Node))
        return;
    FSelected = Node;
    if (FChangeEventsHeld == 0)
        Change(Node);
}

void TCustomTreeView::SelectByUser(TTreeNode* Node) {
    CheckUserInput();
    FocusByUser();
    SetSelected(Node);
}

bool TCustomTreeView::CustomSort(const TTVCompare& SortProc, intptr_t Data, bool ARecurse) {
    SortSiblings(FItems->FRoots, SortProc, Data, ARecurse);
    FItems->Changed();
    return true;
}

bool TCustomTreeView::AlphaSort(bool ARecurse) {
    return CustomSort(nullptr, 0, ARecurse);
}

void TCustomTreeView::FullExpand() {
    // An index and a fresh size in each round, since OnExpanding may add root nodes, which would
    // invalidate iterators.
    for (size_t i = 0; i < FItems->FRoots.size(); ++i)
        FItems->FRoots[i]->Expand(true);
}

void TCustomTreeView::FullCollapse() {
    for (size_t i = 0; i < FItems->FRoots.size(); ++i)
        FItems->FRoots[i]->Collapse(true);
}

std::unique_ptr<TTreeNode> TCustomTreeView::CreateNode() {
    // The default makes plain TTreeNode objects; a handler can put another factory in its place to
    // get nodes of a derived class.
    TTreeNodeClass nodeClass = &NodeClassOf<TTreeNode>;
    if (OnCreateNodeClass)
        OnCreateNodeClass(this, nodeClass);
    return nodeClass(FItems.get());
}

bool TCustomTreeView::CanChange(TTreeNode* Node) {
    bool allow = true;
    if (OnChanging)
        OnChanging(this, Node, allow);
    return allow;
}

void TCustomTreeView::Change(TTreeNode* Node) {
    if (OnChange)
        OnChange(this, Node);
}

void TCustomTreeView::Delete(TTreeNode* Node) {
    if (OnDeletion)
        OnDeletion(this, Node);
}

void TCustomTreeView::Added(TTreeNode* Node) {
    if (OnAddition)
        OnAddition(this, Node);
}

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
    bool allow = true;
    if (OnExpanding)
        OnExpanding(this, Node, allow);
    return allow;
}

void TCustomTreeView::Expanded(TTreeNode* Node) {
    if (OnExpanded)
        OnExpanded(this, Node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
    bool allow = true;
    if (OnCollapsing)
        OnCollapsing(this, Node, allow);
    return allow;
}

void TCustomTreeView::Collapsed(TTreeNode* Node) {
    if (OnCollapsed)
        OnCollapsed(this, Node);
}

// A handler replaces the text comparison altogether; one that leaves the result alone makes the
// nodes equal.
int TCustomTreeView::DefaultCompare(TTreeNode* Node1, TTreeNode* Node2, intptr_t Data) {
    if (OnCompare) {
        int result = 0;
        OnCompare(this, Node1, Node2, Data, result);
        return result;
    }
    return AnsiCompareStr(Node1->Text(), Node2->Text());
}

void TCustomTreeView::SortSiblings(std::vector<std::unique_ptr<TTreeNode>>& Siblings,
                                   const TTVCompare& SortProc, intptr_t Data, bool ARecurse) {
    auto compare = [&](const std::unique_ptr<TTreeNode>& A, const std::unique_ptr<TTreeNode>& B) {
        int result =
            SortProc ? SortProc(A.get(), B.get(), Data) : DefaultCompare(A.get(), B.get(), Data);
        // The sort needs a strict order, so equal nodes give false; being stable, it leaves them
        // in the order they had.
        return result < 0;
    };
    std::stable_sort(Siblings.begin(), Siblings.end(), compare);
    if (!ARecurse)
        return;
    // Every level below, without recursion.
    std::vector<std::vector<std::unique_ptr<TTreeNode>>*> lists{&Siblings};
    while (!lists.empty()) {
        auto* list = lists.back();
        lists.pop_back();
        for (auto& node : *list)
            if (!node->FChildren.empty()) {
                std::stable_sort(node->FChildren.begin(), node->FChildren.end(), compare);
                // Sorting moves the owning pointers, not the nodes, so the address of a child list
                // stays good while it waits here.
                lists.push_back(&node->FChildren);
            }
    }
}

// ---- TUpDown ----

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner) {
    InitBounds(17, 21);
}

TUpDown::~TUpDown() {
    SetAssociate(nullptr);
}

void TUpDown::SetMin(int Value) {
    FMin = Value;
    FPosition = Clamp(FPosition);
}

void TUpDown::SetMax(int Value) {
    FMax = Value;
    FPosition = Clamp(FPosition);
}

// Min may lie above Max, while std::clamp needs its lower bound first, so the two are ordered
// here.
int TUpDown::Clamp(int Value) const {
    return std::clamp(Value, std::min(FMin, FMax), std::max(FMin, FMax));
}

// Takes the associate's text as the position if it is a whole number in range; otherwise the last
// good position stands. Spaces and thousand separators are dropped first, so with a comma as
// separator 1,234 is read as 1234.
int TUpDown::Position() const {
    if (FAssociate == nullptr)
        return FPosition;
    // The edit may have been typed into: its number is the position.
    std::string text = FAssociate->Text();
    std::string digits;
    const std::string& separator = FormatSettings().ThousandSeparator;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // An empty separator would match everywhere without moving i on, and the loop would not
        // end.
        if (!separator.empty() && text.compare(i, separator.size(), separator) == 0) {
            i += separator.size();
            continue;
        }
        digits += text[i++];
    }
    int32_t value = 0;
    // A value that Clamp gives back unchanged is in range; a number outside is not pulled to the
    // limit but ignored.
    if (TryStrToInt(Trim(digits), value) && Clamp(value) == value)
        FPosition = value;
    return FPosition;
}

void TUpDown::SetPosition(int Value) {
    FPosition = Clamp(Value);
    WriteAssociate();
}

void TUpDown::SetThousands(bool Value) {
    if (Value == FThousands)
        return;
    FThousands = Value;
    WriteAssociate();
}

std::string TUpDown::PositionText() const {
    // Widened to 64 bits because the lowest int has no positive counterpart in its own type.
    std::string digits = IntToStr(std::abs(static_cast<int64_t>(FPosition)));
    std::string text = FPosition < 0 ? "-" : "";
    const std::string& separator = FormatSettings().ThousandSeparator;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes where a multiple of three digits is left: 1234567 gets one before the 2
        // and one before the 5.
        if (FThousands && i > 0 && (digits.size() - i) % 3 == 0)
            text += separator;
        text += digits[i];
    }
    return text;
}

void TUpDown::WriteAssociate() const {
    if (FAssociate != nullptr)
        FAssociate->SetText(PositionText());
}

void TUpDown::SetAssociate(TWinControl* Value) {
    if (Value == FAssociate)
        return;
    if (Value == this)
        throw EInvalidOperation("An up-down cannot be its own associate");
    // FAssociate holds Value after this call, so null below means that the old link was only
    // removed.
    SetFreeNotified(FAssociate, Value);
    if (FAssociate == nullptr)
        return;
    // The buttons take their room out of the associate's width, as the
    // system's up-down does.
    int w = Width();
    TWinControl* a = FAssociate;
    // With an associate at 10 that is 100 wide and an up-down 17 wide, the right side leaves the
    // associate 83 wide and puts the up-down at 93. The left side puts the up-down at 10 and the
    // associate at 27.
    if (FAlignButton == udRight) {
        a->SetWidth(std::max(0, a->Width() - w));
        SetBounds(a->Left() + a->Width(), a->Top(), w, a->Height());
    } else {
        // The up-down takes the associate's old left edge, so it is placed before the associate
        // moves.
        SetBounds(a->Left(), a->Top(), w, a->Height());
        a->SetBounds(a->Left() + w, a->Top(), std::max(0, a->Width() - w), a->Height());
    }
    // On linking, the up-down's position overwrites the text, not the other way round.
    WriteAssociate();
}

void TUpDown::ClickByUser(TUDBtnType Button) {
    CheckUserInput();
    int lo = std::min(FMin, FMax);
    int hi = std::max(FMin, FMax);
    // Next steps towards Max, whichever side of Min it lies on.
    int step = (Button == btNext) == (FMax >= FMin) ? FIncrement : -FIncrement;
    // Added in 64 bits, so a step beyond the int range meets the limits below instead of
    // overflowing.
    int64_t next = static_cast<int64_t>(Position()) + step;
    // In a range of 0 to 10 with an increment of 3, Next from 9 gives 12, which becomes 0 with
    // FWrap and 10 without. Wrapping lands on the far end and does not carry the excess over.
    if (next > hi)
        next = FWrap ? lo : hi;
    else if (next < lo)
        next = FWrap ? hi : lo;
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return;
    SetPosition(static_cast<int>(next));
    // OnClick comes even if the position was already at its limit; only a refusal by OnChanging
    // prevents it.
    if (OnClick)
        OnClick(this, Button);
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    // The associate is being freed, so later calls must no longer read or write its text.
    if (Operation == TOperation::opRemove && AComponent == FAssociate)
        FAssociate = nullptr;
}

// ---- TDateTimePicker ----

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner), FDateTime(Now()) {
    InitBounds(186, 21);
    SetTabStop(true);
}

// Takes any moment: the limits apply to ChangeByUser only.
void TDateTimePicker::SetDateTime(TDateTime Value) {
    FDateTime = Value;
}

TDateTime TDateTimePicker::Date() const {
    return DateOf(FDateTime);
}

void TDateTimePicker::SetDate(TDateTime Value) {
    // The day comes from Value and the time of day stays; SetTime does the reverse.
    FDateTime = ComposeDateTime(Value, FDateTime);
}

TDateTime TDateTimePicker::Time() const {
    return TimeOf(FDateTime);
}

void TDateTimePicker::SetTime(TDateTime Value) {
    FDateTime = ComposeDateTime(FDateTime, Value);
}

std::string TDateTimePicker::Text() const {
    // A time picker shows the time whatever FDateFormat says.
    if (FKind == dtkTime)
        return TimeToStr(FDateTime);
    if (FDateFormat == dfLong)
        return FormatDateTime(FormatSettings().LongDateFormat, FDateTime);
    return DateToStr(FDateTime);
}

// A limit of 0 means none. Limits count by whole days: a maximum of 45000 lets 45000.9 pass but
// not 45001, and a minimum of 45000.5 lets 45000.1 pass.
bool TDateTimePicker::InRange(TDateTime Value) const {
    if (FMinDate.Value != 0 && Value.Value < std::trunc(FMinDate.Value))
        return false;
    if (FMaxDate.Value != 0 && std::trunc(Value.Value) > std::trunc(FMaxDate.Value))
        return false;
    return true;
}

void TDateTimePicker::ChangeByUser(TDateTime Value) {
    CheckUserInput();
    FocusByUser();
    // Tested before the value is stored, so a refused date leaves FDateTime as it was, although
    // the focus has moved.
    if (!InRange(Value))
        throw EInvalidOperation("The date is outside the allowed range");
    if (Value.Value == FDateTime.Value)
        return;
    FDateTime = Value;
    if (OnChange)
        OnChange(this);
}

void TDateTimePicker::CheckByUser(bool Value) {
    CheckUserInput();
    FocusByUser();
    if (Value == FChecked)
        return;
    FChecked = Value;
    // The check mark shares OnChange with the date.
    if (OnChange)
        OnChange(this);
}

// ---- TToolButton ----

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    InitBounds(23, 22);
}

TToolBar* TToolButton::ToolBar() const {
    return dynamic_cast<TToolBar*>(Parent());
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) {
    SetFreeNotified(FDropdownMenu, Value);
}

void TToolButton::SetDown(bool Value) {
    if (Value == FDown)
        return;
    FDown = Value;
    // Pressing a button of a check group releases the others. Their FDown is written directly, so
    // none of them goes through SetDown again.
    if (!Value || !FGrouped || FStyle != tbsCheck)
        return;
    for (TToolButton* other : GroupOf())
        if (other != this)
            other->FDown = false;
}

// Finds the run of neighbouring grouped check buttons around this one. In the row A, B, separator,
// C, with A, B and C grouped checks, the group of A is A and B. Children that are not tool buttons
// are left out of the row and do not part a group.
std::vector<TToolButton*> TToolButton::GroupOf() {
    std::vector<TToolButton*> row;
    if (Parent() == nullptr)
        return {this};
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(Parent()->Controls(i)))
            row.push_back(b);
    auto isGrouped = [](const TToolButton* b) { return b->FGrouped && b->FStyle == tbsCheck; };
    // The button must be among its parent's controls, since the result is used without a test.
    auto at = std::find(row.begin(), row.end(), this);
    auto first = at;
    while (first != row.begin() && isGrouped(*(first - 1)))
        --first;
    auto last = at + 1;
    while (last != row.end() && isGrouped(*last))
        ++last;
    return std::vector<TToolButton*>(first, last);
}

bool TToolButton::CheckMenuDropdown() {
    if (FDropdownMenu == nullptr)
        return false;
    FDropdownMenu->SetPopupComponent(this);
    FDropdownMenu->Popup(Left(), Top() + Height());
    return true;
}

void TToolButton::ArrowClickByUser() {
    CheckUserInput();
    if (FStyle == tbsDropDown)
        CheckMenuDropdown();
}

void TToolButton::UserClick() {
    if (FStyle == tbsSeparator || FStyle == tbsDivider)
        return;
    // The state changes before Click, so a click handler reads the new FDown.
    if (FStyle == tbsCheck) {
        // The last one down of a group stays down unless all may be up.
        if (!(FDown && FGrouped && !FAllowAllUp))
            SetDown(!FDown);
    }
    // On other styles the menu takes the place of the click. A tbsDropDown button clicks as usual,
    // and its menu opens through ArrowClickByUser.
    if (FStyle != tbsDropDown && FDropdownMenu != nullptr) {
        CheckMenuDropdown();
        return;
    }
    Click();
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    // The menu is being freed; with the pointer cleared, the button acts as one without a menu.
    if (Operation == TOperation::opRemove && AComponent == FDropdownMenu)
        FDropdownMenu = nullptr;
}

// ---- TToolBar ----

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
    InitBounds(150, 29);
    SetAlign(alTop);
}

// Counts tool buttons and passes over other controls on the bar, just as Buttons does, so the two
// agree on indices.
int TToolBar::ButtonCount() const {
    int count = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (dynamic_cast<TToolButton*>(Controls(i)) != nullptr)
            ++count;
    return count;
}

TToolButton* TToolBar::Buttons(int Index) const {
    int count = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(Controls(i))) {
            if (count == Index)
                return b;
            ++count;
        }
    // A negative or too large Index matches no button and ends here; ListIndexError does not
    // return.
    VclDetail::ListIndexError(Index);
}

// ---- TProgressBar ----

void TProgressBar::SetMin(int Value) {
    // Refused before FMin changes, since SetPosition needs FMin not above FMax. To move the range
    // 0 to 100 up to 200 to 300, Max therefore has to be set first.
    if (Value > FMax)
        throw EInvalidOperation("Property value out of range");
    FMin = Value;
    // Pulls the position into the new range: a position of 20 becomes 30 when the minimum rises to
    // 30.
    SetPosition(FPosition);
}

void TProgressBar::SetMax(int Value) {
    // The mirror case: when the new range lies wholly below the old one, Min has to be set first.
    if (Value < FMin)
        throw EInvalidOperation("Property value out of range");
    FMax = Value;
    SetPosition(FPosition);
}

// A value outside the range is pulled to the nearer limit, not refused.
void TProgressBar::SetPosition(int Value) {
    FPosition = std::clamp(Value, FMin, FMax);
}
