#pragma once
// Actions: one command (caption, enabled state, handler) shared by every menu
// item, button and tool button linked to it, and the action lists that keep
// actions in order and run their update handlers as the idle loop would.

#include "platform/vcl/Component.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TBasicAction;
class TCustomAction;
class TActionList;

// Key and modifiers packed as the runtime does (0 = none).
using TShortCut = uint16_t;

// A client's end of its bond with one action. Owned by the client (a menu
// item, a control); the action keeps a plain list of its links. Freeing the
// link leaves that list; freeing the action first leaves the link actionless,
// so Action() reads null and the client keeps the properties it took.
//
// The action calls the setters below before it stores a new value, so a
// client can tell whether it still shows the action's old value (linked) or
// was changed on its own since (then it keeps its own).
class TActionLink {
public:
    TActionLink() = default;
    virtual ~TActionLink();
    TActionLink(const TActionLink&) = delete;
    TActionLink& operator=(const TActionLink&) = delete;

    TBasicAction* Action() const { return FAction; }
    void SetAction(TBasicAction* Value);

    // Runs the action with AComponent as its ActionComponent while it runs;
    // false without an action or when nothing handled it.
    bool Execute(TComponent* AComponent = nullptr);
    // Runs the action's update chain; false without an action.
    bool Update();

    // The action as a custom action (null for other kinds).
    TCustomAction* CustomAction() const;

    virtual void SetCaption(const std::string&) {}
    virtual void SetHint(const std::string&) {}
    virtual void SetEnabled(bool) {}
    virtual void SetVisible(bool) {}
    virtual void SetChecked(bool) {}
    virtual void SetImageIndex(int) {}
    virtual void SetShortCut(TShortCut) {}

private:
    friend class TBasicAction;
    TBasicAction* FAction = nullptr;
};

// The root of actions: a handler and its update handler. Owned by its owner
// component (a form); clients link to it through TActionLink.
class TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent* AOwner);
    ~TBasicAction() override;
    std::string ClassName() const override { return "TBasicAction"; }

    // Runs OnExecute when assigned; true when it ran.
    virtual bool Execute();
    // Runs OnUpdate when assigned; true when it ran.
    virtual bool Update();

    // The client that is executing the action (a menu item, a button); null
    // outside an execution started through a link.
    TComponent* ActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* Value) { FActionComponent = Value; }

    int ClientCount() const { return static_cast<int>(FClients.size()); }

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

protected:
    // Calls F on every link, on a copy of the list (a client may unlink meanwhile).
    void ForEachLink(const std::function<void(TActionLink&)>& F) const;

private:
    friend class TActionLink;
    std::vector<TActionLink*> FClients;
    TComponent* FActionComponent = nullptr;
};

// An action that may belong to an action list, which sees its execution and
// update first (the list's OnExecute / OnUpdate may handle them).
class TContainedAction : public TBasicAction {
public:
    explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
    ~TContainedAction() override;
    std::string ClassName() const override { return "TContainedAction"; }

    bool Execute() override;
    bool Update() override;

    TActionList* ActionList() const { return FActionList; }
    // Appends the action to Value's list (leaving any other list first).
    void SetActionList(TActionList* Value);
    const std::string& Category() const { return FCategory; }
    void SetCategory(const std::string& Value) { FCategory = Value; }
    // Position in the action list; -1 when in none.
    int Index() const;
    void SetIndex(int Value);

private:
    friend class TActionList;
    TActionList* FActionList = nullptr;
    std::string FCategory;
};

// The action with the properties its clients show. Setting a property passes
// it on to each linked client that still shows the old value.
//
// Execute runs Update first and executes only when the action is then
// enabled. Update with no handler anywhere disables an action that has no
// OnExecute either (DisableIfNoHandler, on by default), as the idle loop does.
class TCustomAction : public TContainedAction {
public:
    explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}
    std::string ClassName() const override { return "TCustomAction"; }

    bool Execute() override;
    bool Update() override;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // With a GroupIndex above 0, checking one action unchecks the others of
    // its group in the same action list.
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    // Execute toggles Checked first (only checks, within a group).
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }
    bool DisableIfNoHandler() const { return FDisableIfNoHandler; }
    void SetDisableIfNoHandler(bool Value) { FDisableIfNoHandler = Value; }

private:
    std::string FCaption;
    std::string FHint;
    bool FEnabled = true;
    bool FVisible = true;
    bool FChecked = false;
    bool FAutoCheck = false;
    bool FDisableIfNoHandler = true;
    int FGroupIndex = 0;
    int FImageIndex = -1;
    TShortCut FShortCut = 0;
    int FHelpContext = 0;
};

class TAction : public TCustomAction {
public:
    explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
    std::string ClassName() const override { return "TAction"; }
};

// A handler that the list runs before the action's own; setting Handled
// stops the action's own handler.
using TActionEvent = std::function<void(TBasicAction* Action, bool& Handled)>;

// The actions of a form in order. Holds plain references: an action freed
// elsewhere leaves the list; the list frees the actions still in it when it
// is freed itself.
class TActionList : public TComponent {
public:
    explicit TActionList(TComponent* AOwner) : TComponent(AOwner) {}
    ~TActionList() override;
    std::string ClassName() const override { return "TActionList"; }

    int ActionCount() const { return static_cast<int>(FActions.size()); }
    // EListError on a bad index.
    TContainedAction* Actions(int Index) const;
    int IndexOf(const TContainedAction* Action) const;

    // The list's part in an action's execution and update: true when the
    // list's handler took it.
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);

    // Runs Update of every action in order, as the application does when idle.
    void UpdateAll();

    TActionEvent OnExecute;
    TActionEvent OnUpdate;

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> FActions;
};
