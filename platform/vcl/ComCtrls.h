#pragma once
// The common controls: page controls with tab sheets, tab controls, tree
// views, up-down buttons, date pickers and tool bars.

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TPageControl;

// May refuse a change of the selected tab or page.
using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// ---- Page control ----

// One page of a page control. Its parent is the page control it belongs to
// (SetPageControl and SetParent are the same move). Only the active page is
// visible; a page whose tab is hidden still belongs to its page control.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    std::string ClassName() const override { return "TTabSheet"; }

    void SetParent(TWinControl* AParent) override;
    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* Value);

    // Position among all pages; -1 outside a page control.
    int PageIndex() const;
    void SetPageIndex(int Value);
    // Position among the visible tabs; -1 when the tab is hidden.
    int TabIndex() const;
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    bool Highlighted() const { return FHighlighted; }
    void SetHighlighted(bool Value) { FHighlighted = Value; }

    // Fired when the page becomes, or stops being, the active page.
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
    bool FHighlighted = false;
    int FImageIndex = -1;
};

// Pages with tabs, one of them active. Lists its pages by plain reference in
// page order; a page freed or moved elsewhere leaves the list.
//
// Setting ActivePage, ActivePageIndex or PageIndex in code fires nothing;
// SelectNextPage and the user's choice of a tab ask OnChanging and then fire
// OnChange. Hiding the active page's tab makes the tab that takes its place
// the active page (the previous one when it was the last visible tab; none
// when no tab is left); hiding another tab, or showing one, leaves the active
// page alone. Removing the active page activates the next visible page
// (unless the page control or an owner of it is being freed).
class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;
    std::string ClassName() const override { return "TPageControl"; }

    int PageCount() const { return static_cast<int>(FPages.size()); }
    // EListError on a bad index.
    TTabSheet* Pages(int Index) const;
    TTabSheet* ActivePage() const { return FActivePage; }
    // A page of another page control is ignored; null leaves no page active.
    void SetActivePage(TTabSheet* Page);
    // -1 when no page is active.
    int ActivePageIndex() const;
    // Out of range leaves no page active.
    void SetActivePageIndex(int Value);
    // The active page's position among the visible tabs; -1 without one.
    int TabIndex() const;
    // Tabs shown; pages whose tab is hidden are not counted.
    int VisibleTabCount() const;

    // The page after (or before) CurPage, wrapping around; with
    // CheckTabVisible only pages whose tab is visible. A CurPage that is not
    // a page here (null too) starts before the first page going forward and
    // after the last going back. CurPage itself when it is the only candidate;
    // null when there is none.
    TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const;
    // Activates FindNextPage(ActivePage, ...) when it is another page and
    // OnChanging allows it, then fires OnChange.
    void SelectNextPage(bool GoForward, bool CheckTabVisible = true);

    // The user clicks the visible tab at TabIndex: OnChanging, the page,
    // OnChange; nothing when it is already active. EListError on a bad index,
    // EInvalidOperation when the control cannot be reached.
    void SelectTabByUser(int TabIndex);

    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value) { FMultiLine = Value; }

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

protected:
    virtual bool CanChange();
    virtual void Change();

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* Page);
    void RemovePage(TTabSheet* Page);
    void TabHidden(TTabSheet* Page, int OldTabIndex);
    // The page at visible tab index TabIndex, or null.
    TTabSheet* PageOfTab(int TabIndex) const;
    void ChangeActivePage(TTabSheet* Page);

    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
    bool FMultiLine = false;
};

// ---- Tab control ----

// A strip of tabs over one client area (the content is the form's business).
// Owns Tabs. TabIndex follows the tabs as they are inserted and deleted (-1
// when the selected tab goes). Setting TabIndex in code fires nothing; the
// user's choice asks OnChanging and then fires OnChange.
class TTabControl : public TWinControl {
public:
    explicit TTabControl(TComponent* AOwner);
    ~TTabControl() override;
    std::string ClassName() const override { return "TTabControl"; }

    TStrings* Tabs() const;
    int TabIndex() const { return FTabIndex; }
    // Out of range selects no tab.
    void SetTabIndex(int Value);
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value) { FMultiLine = Value; }

    // EListError on a bad index, EInvalidOperation when the control cannot be
    // reached; nothing when the tab is already selected.
    void SelectTabByUser(int Index);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

private:
    class TTabStrings;
    friend class TTabStrings;
    std::unique_ptr<TTabStrings> FTabs;
    int FTabIndex = -1;
    bool FMultiLine = false;
};

// ---- Tree view ----

class TTreeNode;
class TTreeNodes;
class TCustomTreeView;

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };

// The custom sort's comparison: <0 when Node1 goes before Node2.
using TTVCompare = std::function<int(TTreeNode* Node1, TTreeNode* Node2, intptr_t Data)>;

// One node of a tree view. Owned by its parent node (top-level nodes by the
// tree's TTreeNodes); freed by Delete, DeleteChildren, Items().Clear() or the
// tree's end. A node class of the host's own derives from this one and is
// made by the tree's node factory (see TCustomTreeView::CreateNode).
// Pointers to a node stay valid until it is deleted; MoveTo keeps the node.
class TTreeNode : public TPersistent {
public:
    explicit TTreeNode(TTreeNodes* AOwner);
    ~TTreeNode() override;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;
    std::string ClassName() const override { return "TTreeNode"; }

    TTreeNodes* Owner() const { return FOwner; }
    TCustomTreeView* TreeView() const;

    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) { FText = Value; }
    // Not owned: the form that put an object here frees it (OnDeletion).
    TObject* Data() const { return FData; }
    void SetData(TObject* Value) { FData = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int Value) { FSelectedIndex = Value; }
    int StateIndex() const { return FStateIndex; }
    void SetStateIndex(int Value) { FStateIndex = Value; }
    int OverlayIndex() const { return FOverlayIndex; }
    void SetOverlayIndex(int Value) { FOverlayIndex = Value; }

    TTreeNode* Parent() const { return FParent; }
    int Count() const { return static_cast<int>(FChildren.size()); }
    // EListError on a bad index.
    TTreeNode* Item(int Index) const;
    int IndexOf(const TTreeNode* Value) const;
    TTreeNode* getFirstChild() const;
    TTreeNode* GetLastChild() const;
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    TTreeNode* GetNextChild(const TTreeNode* Value) const;
    TTreeNode* GetPrevChild(const TTreeNode* Value) const;
    // The next and previous node in tree order (depth first).
    TTreeNode* GetNext() const;
    TTreeNode* GetPrev() const;
    // The next and previous node the user can see (every parent expanded).
    TTreeNode* GetNextVisible() const;
    TTreeNode* GetPrevVisible() const;
    // Position among the siblings.
    int Index() const;
    // 0 for a top-level node.
    int Level() const;
    // Position in tree order over the whole tree.
    int AbsoluteIndex() const;
    // True when Value is a parent, grandparent ... of this node.
    bool HasAsParent(const TTreeNode* Value) const;
    // Every parent expanded.
    bool IsVisible() const;

    // Set when a child is added and cleared when the last one goes; may be
    // set on a childless node to offer expansion (children added on demand).
    bool HasChildren() const { return FHasChildren; }
    void SetHasChildren(bool Value);
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value);
    // Only a node with HasChildren expands; OnExpanding / OnCollapsing may
    // refuse, OnExpanded / OnCollapsed follow a change.
    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    void MakeVisible();

    bool Selected() const;
    void SetSelected(bool Value);
    bool Focused() const { return Selected(); }
    bool Deleting() const { return FDeleting; }

    // Moves the node with its children; Destination null is the top level.
    // A move into the node's own subtree does nothing; a Destination of
    // another tree is EInvalidOperation. The new parent is
    // expanded. Selection stays and no selection event fires.
    void MoveTo(TTreeNode* Destination, TNodeAttachMode Mode);
    // Frees the node and its children (OnDeletion for each, children first).
    void Delete();
    void DeleteChildren();

    // Sorts the children (and with ARecurse every level below); a null
    // comparison is the tree's default (OnCompare, else the texts in the
    // Russian collation). Equal nodes keep their order.
    bool CustomSort(const TTVCompare& SortProc, intptr_t Data, bool ARecurse = false);
    bool AlphaSort(bool ARecurse = false);

private:
    friend class TTreeNodes;
    friend class TCustomTreeView;

    TTreeNodes* FOwner;
    TTreeNode* FParent = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> FChildren;
    std::string FText;
    TObject* FData = nullptr;
    int FImageIndex = 0;
    int FSelectedIndex = 0;
    int FStateIndex = -1;
    int FOverlayIndex = -1;
    bool FHasChildren = false;
    bool FExpanded = false;
    bool FDeleting = false;
    // Positions as of the last walk of the whole tree (valid while it is).
    int FAbsoluteIndex = -1;
    int FIndex = -1;
};

// Makes a node of the host's own class for a tree: NodeClassOf<TMyNode>.
using TTreeNodeClass = std::unique_ptr<TTreeNode> (*)(TTreeNodes* Owner);

template <class T> std::unique_ptr<TTreeNode> NodeClassOf(TTreeNodes* Owner) {
    return std::make_unique<T>(Owner);
}

// The nodes of one tree view. Owned by the tree view; owns the top-level
// nodes (which own theirs). Item(i) counts over the whole tree in tree order.
class TTreeNodes : public TPersistent {
public:
    explicit TTreeNodes(TCustomTreeView* AOwner) : FOwner(AOwner) {}
    ~TTreeNodes() override;
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;
    std::string ClassName() const override { return "TTreeNodes"; }

    TCustomTreeView* Owner() const { return FOwner; }
    // Every node of the tree.
    int Count() const { return FCount; }
    // The node at Index in tree order; EListError on a bad index.
    TTreeNode* Item(int Index) const;
    TTreeNode* operator[](int Index) const { return Item(Index); }
    TTreeNode* GetFirstNode() const;
    int TopCount() const { return static_cast<int>(FRoots.size()); }
    TTreeNode* TopItem(int Index) const;

    // As the last / first sibling of Sibling (top level when null).
    TTreeNode* Add(TTreeNode* Sibling, const std::string& S);
    TTreeNode* AddObject(TTreeNode* Sibling, const std::string& S, TObject* Ptr);
    TTreeNode* AddFirst(TTreeNode* Sibling, const std::string& S);
    TTreeNode* AddObjectFirst(TTreeNode* Sibling, const std::string& S, TObject* Ptr);
    // As the last / first child of Parent (top level when null).
    TTreeNode* AddChild(TTreeNode* Parent, const std::string& S);
    TTreeNode* AddChildObject(TTreeNode* Parent, const std::string& S, TObject* Ptr);
    TTreeNode* AddChildFirst(TTreeNode* Parent, const std::string& S);
    TTreeNode* AddChildObjectFirst(TTreeNode* Parent, const std::string& S, TObject* Ptr);
    // Before Sibling (at the end of the top level when null).
    TTreeNode* Insert(TTreeNode* Sibling, const std::string& S);
    TTreeNode* InsertObject(TTreeNode* Sibling, const std::string& S, TObject* Ptr);

    void Delete(TTreeNode* Node);
    // Frees every node (OnDeletion for each); no selection event fires.
    void Clear();

    // Brackets nest; nothing is drawn either way, but handlers may ask.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

private:
    friend class TTreeNode;
    friend class TCustomTreeView;

    TTreeNode* InternalAdd(TTreeNode* Parent, int Position, const std::string& S, TObject* Ptr);
    std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(TTreeNode* Parent);
    // Takes Node out of its sibling list (ownership to the caller).
    std::unique_ptr<TTreeNode> Extract(TTreeNode* Node);
    void Place(std::unique_ptr<TTreeNode> Node, TTreeNode* Parent, int Position);
    static int SubtreeSize(TTreeNode* Node);
    void NotifyDeletion(TTreeNode* Node);
    void DeleteNode(TTreeNode* Node, bool Quiet);
    void Changed() { FFlatValid = false; }
    const std::vector<TTreeNode*>& Flat() const;

    TCustomTreeView* FOwner;
    std::vector<std::unique_ptr<TTreeNode>> FRoots;
    int FCount = 0;
    int FUpdateCount = 0;
    mutable std::vector<TTreeNode*> FFlat;
    mutable bool FFlatValid = false;
};

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent =
    std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent =
    std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVCompareEvent = std::function<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2,
                                           intptr_t Data, int& Compare)>;
using TTVCreateNodeClassEvent =
    std::function<void(TCustomTreeView* Sender, TTreeNodeClass& NodeClass)>;

// A tree of text nodes. Owns its nodes (Items). Selecting a node, in code
// too, asks OnChanging and then fires OnChange; deleting the selected node
// (or a parent of it) selects its next sibling, else its parent, else its
// previous sibling, and fires OnChange. OnDeletion fires for every node
// freed, also by Clear and when the tree itself ends.
//
// Every node is made by CreateNode: the class OnCreateNodeClass chooses
// (TTreeNode by default); a derived tree may override CreateNode.
class TCustomTreeView : public TWinControl {
public:
    explicit TCustomTreeView(TComponent* AOwner);
    ~TCustomTreeView() override;
    std::string ClassName() const override { return "TCustomTreeView"; }

    TTreeNodes* Items() const { return FItems.get(); }
    TTreeNode* Selected() const { return FSelected; }
    // OnChanging may refuse; null clears the selection.
    void SetSelected(TTreeNode* Node);
    // The user clicks Node: EInvalidOperation when the tree cannot be
    // reached; then the selection as SetSelected.
    void SelectByUser(TTreeNode* Node);

    // Sorts the top level (and with ARecurse every level); see TTreeNode::CustomSort.
    bool CustomSort(const TTVCompare& SortProc, intptr_t Data, bool ARecurse = true);
    bool AlphaSort(bool ARecurse = true);
    void FullExpand();
    void FullCollapse();

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value) { FHideSelection = Value; }
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value) { FRowSelect = Value; }
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool Value) { FShowLines = Value; }
    bool ShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool Value) { FShowRoot = Value; }
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value) { FShowButtons = Value; }
    bool AutoExpand() const { return FAutoExpand; }
    void SetAutoExpand(bool Value) { FAutoExpand = Value; }

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandedEvent OnDeletion;
    TTVExpandedEvent OnAddition;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;
    TTVCompareEvent OnCompare;
    TTVCreateNodeClassEvent OnCreateNodeClass;

protected:
    // Makes one node for Items(); every node of the tree comes from here.
    virtual std::unique_ptr<TTreeNode> CreateNode();
    virtual bool CanChange(TTreeNode* Node);
    virtual void Change(TTreeNode* Node);
    virtual void Delete(TTreeNode* Node);
    virtual void Added(TTreeNode* Node);
    virtual bool CanExpand(TTreeNode* Node);
    virtual void Expanded(TTreeNode* Node);
    virtual bool CanCollapse(TTreeNode* Node);
    virtual void Collapsed(TTreeNode* Node);

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    // The default comparison of the custom sort.
    int DefaultCompare(TTreeNode* Node1, TTreeNode* Node2, intptr_t Data);
    void SortSiblings(std::vector<std::unique_ptr<TTreeNode>>& Siblings, const TTVCompare& SortProc,
                      intptr_t Data, bool ARecurse);

    std::unique_ptr<TTreeNodes> FItems;
    TTreeNode* FSelected = nullptr;
    // Selection events are held back while a node moves.
    int FChangeEventsHeld = 0;
    bool FReadOnly = false;
    bool FHideSelection = true;
    bool FRowSelect = false;
    bool FShowLines = true;
    bool FShowRoot = true;
    bool FShowButtons = true;
    bool FAutoExpand = false;
};

class TTreeView : public TCustomTreeView {
public:
    explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}
    std::string ClassName() const override { return "TTreeView"; }
};

// The component library's tree view.
class TTzTreeView : public TTreeView {
public:
    explicit TTzTreeView(TComponent* AOwner) : TTreeView(AOwner) {}
    std::string ClassName() const override { return "TTzTreeView"; }
};

// ---- Progress bar ----

// A progress bar: Position within Min..Max (held there; Min above Max is
// refused with EInvalidOperation "Property value out of range").
class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {}
    std::string ClassName() const override { return "TProgressBar"; }

    int Min() const { return FMin; }
    void SetMin(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    int Step() const { return FStep; }
    void SetStep(int Value) { FStep = Value; }
    void StepIt() { SetPosition(FPosition + FStep); }

private:
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FStep = 10;
};

// ---- Up-down ----

enum TUDBtnType { btNext, btPrev };
enum TUDAlignButton { udLeft, udRight };
enum TUDOrientation { udHorizontal, udVertical };

using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// The pair of arrow buttons that steps a number, usually shown in an
// associated edit. Position is kept within Min..Max (either may be the
// larger); with an associate, reading Position takes the associate's text
// when it is a number in range, and setting it writes the text (with
// thousands separators when Thousands is on). Setting Position in code fires
// nothing; the user's click asks OnChanging, steps by Increment (wrapping
// with Wrap) and fires OnClick.
class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* AOwner);
    ~TUpDown() override;
    std::string ClassName() const override { return "TUpDown"; }

    int Min() const { return FMin; }
    void SetMin(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Position() const;
    void SetPosition(int Value);
    int Increment() const { return FIncrement; }
    void SetIncrement(int Value) { FIncrement = Value; }
    bool Wrap() const { return FWrap; }
    void SetWrap(bool Value) { FWrap = Value; }
    bool Thousands() const { return FThousands; }
    void SetThousands(bool Value);
    bool ArrowKeys() const { return FArrowKeys; }
    void SetArrowKeys(bool Value) { FArrowKeys = Value; }
    TUDOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TUDOrientation Value) { FOrientation = Value; }
    TUDAlignButton AlignButton() const { return FAlignButton; }
    void SetAlignButton(TUDAlignButton Value) { FAlignButton = Value; }

    // The control that shows the number (cleared when it is freed). Taking
    // one writes the position into it and places the buttons at its side.
    TWinControl* Associate() const { return FAssociate; }
    void SetAssociate(TWinControl* Value);

    // EInvalidOperation when the control cannot be reached.
    void ClickByUser(TUDBtnType Button);

    // Hides the plain OnClick: the up-down's click names the button.
    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    int Clamp(int Value) const;
    void WriteAssociate() const;
    std::string PositionText() const;

    int FMin = 0;
    int FMax = 100;
    mutable int FPosition = 0;
    int FIncrement = 1;
    bool FWrap = false;
    bool FThousands = true;
    bool FArrowKeys = true;
    TUDOrientation FOrientation = udVertical;
    TUDAlignButton FAlignButton = udRight;
    TWinControl* FAssociate = nullptr;
};

// ---- Date picker ----

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateFormat { dfShort, dfLong };

// A date or time editor. DateTime holds both parts; Date and Time set one
// part and keep the other. Setting a value in code fires nothing; the user's
// change fires OnChange. With ShowCheckbox the value may be switched off
// (Checked false) while the date stays.
class TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TComponent* AOwner);
    std::string ClassName() const override { return "TDateTimePicker"; }

    TDateTime DateTime() const { return FDateTime; }
    void SetDateTime(TDateTime Value);
    // The day part (time dropped).
    TDateTime Date() const;
    void SetDate(TDateTime Value);
    // The time part (day dropped).
    TDateTime Time() const;
    void SetTime(TDateTime Value);
    // 0 is no limit.
    TDateTime MinDate() const { return FMinDate; }
    void SetMinDate(TDateTime Value) { FMinDate = Value; }
    TDateTime MaxDate() const { return FMaxDate; }
    void SetMaxDate(TDateTime Value) { FMaxDate = Value; }

    TDateTimeKind Kind() const { return FKind; }
    void SetKind(TDateTimeKind Value) { FKind = Value; }
    TDTDateFormat DateFormat() const { return FDateFormat; }
    void SetDateFormat(TDTDateFormat Value) { FDateFormat = Value; }
    bool ShowCheckbox() const { return FShowCheckbox; }
    void SetShowCheckbox(bool Value) { FShowCheckbox = Value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value) { FChecked = Value; }

    // The value as the control shows it: the short or long date, or the time.
    std::string Text() const override;

    // The user picks a value (outside MinDate..MaxDate it is refused with
    // EInvalidOperation), or ticks the check box.
    void ChangeByUser(TDateTime Value);
    void CheckByUser(bool Value);

    TNotifyEvent OnChange;

private:
    // Within MinDate..MaxDate.
    bool InRange(TDateTime Value) const;

    TDateTime FDateTime;
    TDateTime FMinDate;
    TDateTime FMaxDate;
    TDateTimeKind FKind = dtkDate;
    TDTDateFormat FDateFormat = dfShort;
    bool FShowCheckbox = false;
    bool FChecked = true;
};

// ---- Tool bar ----

class TToolBar;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

// One button of a tool bar (its parent). The drop-down menu is a plain
// reference, cleared when the menu is freed. Checked of a linked action is
// the button's Down.
class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* AOwner);
    std::string ClassName() const override { return "TToolButton"; }

    TToolBar* ToolBar() const;
    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle Value) { FStyle = Value; }
    TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu* Value);
    // A check button stays down until pressed again; in a group (adjacent
    // grouped check buttons) pressing one raises the others, and the last
    // one down stays down unless AllowAllUp.
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    bool Grouped() const { return FGrouped; }
    void SetGrouped(bool Value) { FGrouped = Value; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    bool Indeterminate() const { return FIndeterminate; }
    void SetIndeterminate(bool Value) { FIndeterminate = Value; }
    bool Wrap() const { return FWrap; }
    void SetWrap(bool Value) { FWrap = Value; }

    void SetCheckedByAction(bool Value) override { SetDown(Value); }

    // Drops the drop-down menu down below the button (PopupComponent is the
    // button, OnPopup fires); false without a menu.
    bool CheckMenuDropdown();
    // The user presses the arrow of a drop-down button: the menu drops down.
    void ArrowClickByUser();

protected:
    // A check button toggles; a plain or check button with a drop-down menu
    // drops it down instead of clicking; otherwise Click.
    void UserClick() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The grouped check buttons next to this one (itself included).
    std::vector<TToolButton*> GroupOf();

    TToolButtonStyle FStyle = tbsButton;
    TPopupMenu* FDropdownMenu = nullptr;
    bool FDown = false;
    bool FGrouped = false;
    bool FAllowAllUp = false;
    bool FIndeterminate = false;
    bool FWrap = false;
    int FImageIndex = -1;
};

// A row of tool buttons (its children, in the order they were put on it).
class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* AOwner);
    std::string ClassName() const override { return "TToolBar"; }

    int ButtonCount() const;
    // EListError on a bad index.
    TToolButton* Buttons(int Index) const;

    bool Flat() const { return FFlat; }
    void SetFlat(bool Value) { FFlat = Value; }
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool Value) { FShowCaptions = Value; }
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value) { FButtonWidth = Value; }
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int Value) { FButtonHeight = Value; }

private:
    bool FFlat = false;
    bool FShowCaptions = false;
    int FButtonWidth = 23;
    int FButtonHeight = 22;
};
