/*
 * Builds trees of menu items and lets actions drive them. Insert and Delete change a parent's list
 * and the item's FParent together, and the other operations that link or unlink items go through
 * these two. A parent frees the children still in its list when it ends. Attaching an action
 * copies its state into the item; later changes arrive through the link, and a click goes to the
 * item's handler or else to the action.
 */
#include "platform/vcl/Menus.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>

// Passes an action's changes to the item while the item still shows the
// action's old value.
class TMenuItem::TMenuActionLink : public TActionLink {
public:
    explicit TMenuActionLink(TMenuItem* AClient) : FClient(AClient) {}

    void SetCaption(const std::string& Value) override {
        // Relies on the action still holding its old value here. An item recaptioned "Store" under
        // an action captioned "Save" no longer matches, so it keeps "Store" when the action
        // changes.
        if (auto* a = CustomAction(); a != nullptr && FClient->Caption() == a->Caption())
            FClient->SetCaption(Value);
    }
    void SetHint(const std::string& Value) override {
        if (auto* a = CustomAction(); a != nullptr && FClient->Hint() == a->Hint())
            FClient->SetHint(Value);
    }
    void SetEnabled(bool Value) override {
        if (auto* a = CustomAction(); a != nullptr && FClient->Enabled() == a->Enabled())
            FClient->SetEnabled(Value);
    }
    void SetVisible(bool Value) override {
        if (auto* a = CustomAction(); a != nullptr && FClient->Visible() == a->Visible())
            FClient->SetVisible(Value);
    }
    void SetChecked(bool Value) override {
        if (auto* a = CustomAction(); a != nullptr && FClient->Checked() == a->Checked())
            FClient->SetChecked(Value);
    }
    void SetImageIndex(int Value) override {
        if (auto* a = CustomAction(); a != nullptr && FClient->ImageIndex() == a->ImageIndex())
            FClient->SetImageIndex(Value);
    }
    void SetShortCut(TShortCut Value) override {
        if (auto* a = CustomAction(); a != nullptr && FClient->ShortCut() == a->ShortCut())
            FClient->SetShortCut(Value);
    }

private:
    // Not owned: the item owns this link.
    TMenuItem* FClient;
};

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    // Owned components go first, while FItems still exists: an owned item that is also a child
    // calls Remove on this one from its destructor.
    DestroyComponents();
    // Leaves no dangling pointer in the parent, and lets the loop in the parent's Clear come to an
    // end.
    if (FParent != nullptr)
        FParent->Remove(this);
    Clear();
}

void TMenuItem::SetDefault(bool Value) {
    // The loop also clears this item's own flag, so FDefault must be set after it.
    if (Value && FParent != nullptr)
        for (TMenuItem* sibling : FParent->FItems)
            sibling->FDefault = false;
    FDefault = Value;
}

TBasicAction* TMenuItem::Action() const {
    return FActionLink ? FActionLink->Action() : nullptr;
}

void TMenuItem::SetAction(TBasicAction* Value) {
    // Dropping the action keeps the values copied from it.
    if (Value == nullptr) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink)
        FActionLink = std::make_unique<TMenuActionLink>(this);
    FActionLink->SetAction(Value);
    // Overwrites the item's own values so that both start equal, which the link's comparisons need
    // to pass on later changes.
    if (auto* a = FActionLink->CustomAction()) {
        FCaption = a->Caption();
        FHint = a->Hint();
        FEnabled = a->Enabled();
        FVisible = a->Visible();
        FChecked = a->Checked();
        FImageIndex = a->ImageIndex();
        FShortCut = a->ShortCut();
    }
}

void TMenuItem::Click() {
    if (!FEnabled)
        return;
    // If both the item and the action flipped the check, one click would toggle it twice and leave
    // it as it was.
    TCustomAction* action = FActionLink ? FActionLink->CustomAction() : nullptr;
    // An action that checks itself checks its items through the link.
    if (FAutoCheck && !(action != nullptr && action->AutoCheck()))
        FChecked = !FChecked;
    // A handler on the item replaces the action's execution. Without an action the click ends
    // here, so FActionLink is set when Execute is reached.
    if (OnClick || Action() == nullptr) {
        if (OnClick)
            OnClick(this);
        return;
    }
    FActionLink->Execute(this);
}

void TMenuItem::InitiateAction() {
    if (FActionLink)
        FActionLink->Update();
}

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EMenuError("Menu index out of range");
    return FItems[static_cast<size_t>(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TMenuItem::Add(TMenuItem* Item) {
    Insert(Count(), Item);
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (Item == nullptr)
        return;
    // Both checks come before any change, so a failed insert leaves the tree as it was. An Index
    // equal to Count() appends.
    if (Item->FParent != nullptr)
        throw EMenuError("Menu inserted twice");
    if (Index < 0 || Index > Count())
        throw EMenuError("Menu index out of range");
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    // Needs FParent set already: an arriving default item takes the flag away from its new
    // siblings.
    if (Item->FDefault)
        Item->SetDefault(true);
}

void TMenuItem::Delete(int Index) {
    // Items checks the range before the erase. The item is only unlinked, not freed.
    TMenuItem* item = Items(Index);
    FItems.erase(FItems.begin() + Index);
    item->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* Item) {
    int index = IndexOf(Item);
    if (index < 0)
        throw EMenuError("Sub-menu is not in menu");
    Delete(index);
}

void TMenuItem::Clear() {
    // Ending an item takes it out of FItems (its destructor removes it).
    while (!FItems.empty())
        FItems.back()->Free();
}

TMenuItem* TMenuItem::Find(const std::string& ACaption) const {
    // Compares without hotkey marks or case, so "open" finds "&Open". Searches direct children
    // only; the first match wins.
    std::string wanted = StripHotkey(ACaption);
    for (TMenuItem* item : FItems)
        if (AnsiSameText(wanted, StripHotkey(item->FCaption)))
            return item;
    return nullptr;
}

int TMenuItem::MenuIndex() const {
    return FParent == nullptr ? -1 : FParent->IndexOf(this);
}

void TMenuItem::SetMenuIndex(int Value) {
    if (FParent == nullptr)
        return;
    // Saved because Remove clears FParent.
    TMenuItem* parent = FParent;
    // With items A, B, C, moving A to 5 clamps to 2; removal leaves B, C, and inserting at 2
    // appends A.
    Value = std::clamp(Value, 0, parent->Count() - 1);
    if (Value == MenuIndex())
        return;
    parent->Remove(this);
    parent->Insert(Value, this);
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->FParent != nullptr)
        item = item->FParent;
    return item->FMenu;
}

// ---- TMenu ----

TMenu::TMenu(TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {
    // Only the root is tied to the menu here; GetParentMenu climbs to it from any depth.
    FItems->FMenu = this;
}

TMenu::~TMenu() {
    FItems.reset();
}

// ---- TPopupMenu ----

void TPopupMenu::Popup(int X, int Y) {
    // Stored before OnPopup runs, so the handler can already read the position.
    FPopupX = X;
    FPopupY = Y;
    if (OnPopup)
        OnPopup(this);
    // OnPopup may rebuild the items: take them as they are now.
    TMenuItem* root = Items();
    // Refreshes the first level only. Count is read again on each pass, in case an update changes
    // the list.
    for (int i = 0; i < root->Count(); ++i)
        root->Items(i)->InitiateAction();
}

void TPopupMenu::SetPopupComponent(TComponent* Value) {
    SetFreeNotified(FPopupComponent, Value);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    // Prevents a dangling pointer once the component is gone.
    if (Operation == TOperation::opRemove && AComponent == FPopupComponent)
        FPopupComponent = nullptr;
}

// ---- Free routines ----

std::string StripHotkey(const std::string& Text) {
    std::string result;
    result.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '&') {
            result += Text[i];
            continue;
        }
        // A doubled mark stands for one literal '&': "&File" gives "File", "R&&D" gives "R&D", and
        // a lone '&' at the end is dropped.
        if (i + 1 < Text.size() && Text[i + 1] == '&') {
            result += '&';
            ++i;
        }
    }
    return result;
}

TMenuItem* NewItem(const std::string& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                   TNotifyEvent AOnClick, int HelpContext, const std::string& AName) {
    (void)HelpContext;
    // Has no owner: the caller must insert it under a parent, which then frees it, or free it
    // itself.
    auto* item = new TMenuItem(nullptr);
    item->SetName(AName);
    item->SetCaption(ACaption);
    item->SetShortCut(AShortCut);
    item->SetChecked(AChecked);
    item->SetEnabled(AEnabled);
    item->OnClick = std::move(AOnClick);
    return item;
}

TMenuItem* NewLine() {
    auto* item = new TMenuItem(nullptr);
    item->SetCaption(cLineCaption);
    return item;
}
