#pragma once
// Menus: menu items in a tree under a menu's root item, popup menus that a
// control or a tool button drops down, the main menu of a form.

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Component.h"

#include <memory>
#include <string>
#include <vector>

class TMenu;

// The caption that makes an item a separator line.
inline constexpr const char* cLineCaption = "-";

// One entry of a menu and the list of its sub-items.
//
// The item belongs to its owner component, if any; the parent item holds its
// sub-items by plain reference and frees those still in it when it is freed
// itself (Clear frees them too; Delete and Remove only take them out). An
// item freed elsewhere leaves its parent's list. A subclass may add fields:
// the menu keeps whatever TMenuItem it is given.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;
    std::string ClassName() const override { return "TMenuItem"; }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    bool IsLine() const { return FCaption == cLineCaption; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value) { FChecked = Value; }
    // Click toggles Checked first.
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    // At most one default item among siblings: setting one clears the others.
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }

    // Linking takes the action's caption, hint, enabled, visible, checked,
    // image and shortcut, and follows its later changes; null unlinks.
    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);

    // The user's choice of this item. Nothing when disabled. An item with an
    // action runs the action, unless OnClick was given a handler of its own.
    virtual void Click();

    // Runs the update of the item's action (before the item is shown).
    void InitiateAction();

    int Count() const { return static_cast<int>(FItems.size()); }
    // EMenuError "Menu index out of range" on a bad index.
    TMenuItem* Items(int Index) const;
    int IndexOf(const TMenuItem* Item) const;
    // EMenuError "Menu inserted twice" when Item already has a parent.
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    // Takes the item out without freeing it.
    void Delete(int Index);
    // EMenuError "Sub-menu is not in menu" when Item is not a sub-item.
    void Remove(TMenuItem* Item);
    // Frees every sub-item, last first.
    void Clear();
    // First sub-item whose caption equals ACaption ignoring case and "&" marks.
    TMenuItem* Find(const std::string& ACaption) const;

    TMenuItem* Parent() const { return FParent; }
    // Position among the parent's sub-items; -1 without a parent.
    int MenuIndex() const;
    void SetMenuIndex(int Value);
    // The menu whose root this item is under; null when in none.
    TMenu* GetParentMenu() const;

    TNotifyEvent OnClick;

private:
    friend class TMenu;
    class TMenuActionLink;

    std::string FCaption;
    std::string FHint;
    bool FChecked = false;
    bool FAutoCheck = false;
    bool FDefault = false;
    bool FEnabled = true;
    bool FVisible = true;
    int FImageIndex = -1;
    TShortCut FShortCut = 0;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr;
    std::vector<TMenuItem*> FItems;
    std::unique_ptr<TMenuActionLink> FActionLink;
};

// A menu: owns its root item, whose sub-items are the menu's entries.
class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    std::string ClassName() const override { return "TMenu"; }

    TMenuItem* Items() const { return FItems.get(); }

private:
    std::unique_ptr<TMenuItem> FItems;
};

// A context or drop-down menu. Popup announces the menu (OnPopup, then the
// updates of its items' actions); there is no screen, so the user's choice is
// a later Click on one of the items.
class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
    std::string ClassName() const override { return "TPopupMenu"; }

    virtual void Popup(int X, int Y);
    int PopupX() const { return FPopupX; }
    int PopupY() const { return FPopupY; }
    // The control (or tool button) that dropped the menu down last; cleared
    // when that component is freed.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value);
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }

    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TComponent* FPopupComponent = nullptr;
    int FPopupX = 0;
    int FPopupY = 0;
    bool FAutoPopup = true;
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
    std::string ClassName() const override { return "TMainMenu"; }
};

class EMenuError : public Exception {
    using Exception::Exception;
};

// The caption without its "&" marks ("&&" stands for one "&").
std::string StripHotkey(const std::string& Text);

// A free-standing item (no owner): the parent it is added to frees it.
TMenuItem* NewItem(const std::string& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                   TNotifyEvent AOnClick, int HelpContext, const std::string& AName);
// A free-standing separator.
TMenuItem* NewLine();
