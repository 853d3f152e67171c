/*
 * Ties actions to the clients that show them and to the lists that order them. A link and its
 * action point at each other, and an action and its list do too; whichever side ends first clears
 * the other's pointer. Executing a custom action updates it, checks that it is enabled, then
 * offers it to the list's handler before its own. Property changes run the other way, from the
 * action to its links, and reach them before the new value is stored.
 */
#include "platform/vcl/ActnList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/VclDetail.h"

#include <algorithm>
#include <memory>

namespace {

// A control's bond with its action: the control takes the action's caption,
// hint, enabled, visible and checked state, and later changes while it still
// shows the old value.
class TControlActionLink : public TActionLink, public TControlActionBinding {
public:
    // SetAction has to come first, as CustomAction reads the link's action. A plain TBasicAction
    // has no properties to give, so the control then keeps its own.
    TControlActionLink(TControl& AClient, TBasicAction& AAction) : FClient(AClient) {
        SetAction(&AAction);
        if (auto* a = CustomAction()) {
            FClient.SetCaption(a->Caption());
            FClient.SetHint(a->Hint());
            FClient.SetEnabled(a->Enabled());
            FClient.SetVisible(a->Visible());
            FClient.SetCheckedByAction(a->Checked());
        }
    }

    // Overrides the binding's accessor; the qualified call reaches the link's own version instead
    // of calling itself.
    TBasicAction* Action() const override { return TActionLink::Action(); }
    bool Execute() override { return TActionLink::Execute(&FClient); }

    // The action still holds its old caption here. When it goes from "Save" to "Store", a control
    // showing "Save" follows, while one set to "Save all" keeps its text.
    void SetCaption(const std::string& Value) override {
        if (auto* a = CustomAction(); a != nullptr && FClient.Caption() == a->Caption())
            FClient.SetCaption(Value);
    }
    void SetHint(const std::string& Value) override {
        if (auto* a = CustomAction(); a != nullptr && FClient.Hint() == a->Hint())
            FClient.SetHint(Value);
    }
    void SetEnabled(bool Value) override {
        if (auto* a = CustomAction(); a != nullptr && FClient.Enabled() == a->Enabled())
            FClient.SetEnabled(Value);
    }
    void SetVisible(bool Value) override {
        if (auto* a = CustomAction(); a != nullptr && FClient.Visible() == a->Visible())
            FClient.SetVisible(Value);
    }
    // Passed on without comparing, unlike the other properties, so the control follows the
    // action's checked state even after a change of its own.
    void SetChecked(bool Value) override { FClient.SetCheckedByAction(Value); }

private:
    TControl& FClient;
};

void InstallControlBinder() {
    // The static's initialiser runs once, so the binder is set by the first action and later
    // constructors skip it.
    static const bool installed = [] {
        SetControlActionBinder([](TControl& Control, TBasicAction& Action) {
            return std::unique_ptr<TControlActionBinding>(
                std::make_unique<TControlActionLink>(Control, Action));
        });
        return true;
    }();
    (void)installed;
}

} // namespace

// ---- TActionLink ----

TActionLink::~TActionLink() {
    // Takes the link out of the action's list, which would otherwise keep a dangling pointer.
    SetAction(nullptr);
}

// Null detaches. Returning early for the same action keeps a link from being listed twice, or from
// losing its place in the order.
void TActionLink::SetAction(TBasicAction* Value) {
    if (Value == FAction)
        return;
    if (FAction != nullptr) {
        auto& clients = FAction->FClients;
        clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
    }
    FAction = Value;
    if (FAction != nullptr)
        FAction->FClients.push_back(this);
}

bool TActionLink::Execute(TComponent* AComponent) {
    // The handler may free the client and with it this link: nothing here is
    // touched after the action returns.
    TBasicAction* action = FAction;
    if (action == nullptr)
        return false;
    action->SetActionComponent(AComponent);
    bool handled = action->Execute();
    // Goes through the local pointer because the link may be gone; the action itself has to
    // outlive its handler.
    action->SetActionComponent(nullptr);
    return handled;
}

bool TActionLink::Update() {
    return FAction != nullptr && FAction->Update();
}

TCustomAction* TActionLink::CustomAction() const {
    // The cast of a null pointer gives null, so callers need one test for both no action and
    // another kind of action.
    return dynamic_cast<TCustomAction*>(FAction);
}

// ---- TBasicAction ----

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {
    // Controls can bind to actions from the moment the first one exists.
    InstallControlBinder();
}

TBasicAction::~TBasicAction() {
    // Clears the pointers directly: SetAction(nullptr) would erase from FClients while this loop
    // walks it.
    for (TActionLink* link : FClients)
        link->FAction = nullptr;
    FClients.clear();
}

bool TBasicAction::Execute() {
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::ForEachLink(const std::function<void(TActionLink&)>& F) const {
    // The copy keeps the walk valid while F changes the list. The search compares addresses only,
    // so a link freed by an earlier call is skipped without being dereferenced.
    for (TActionLink* link : std::vector<TActionLink*>(FClients))
        if (std::find(FClients.begin(), FClients.end(), link) != FClients.end())
            F(*link);
}

// ---- TContainedAction ----

TContainedAction::~TContainedAction() {
    SetActionList(nullptr);
}

// The list goes first; when its handler reports the action as handled, the action's own OnExecute
// does not run.
bool TContainedAction::Execute() {
    if (FActionList != nullptr && FActionList->ExecuteAction(this))
        return true;
    return TBasicAction::Execute();
}

bool TContainedAction::Update() {
    if (FActionList != nullptr && FActionList->UpdateAction(this))
        return true;
    return TBasicAction::Update();
}

void TContainedAction::SetActionList(TActionList* Value) {
    if (Value == FActionList)
        return;
    if (FActionList != nullptr) {
        auto& actions = FActionList->FActions;
        actions.erase(std::remove(actions.begin(), actions.end(), this), actions.end());
    }
    FActionList = Value;
    if (FActionList != nullptr)
        FActionList->FActions.push_back(this);
}

int TContainedAction::Index() const {
    return FActionList == nullptr ? -1 : FActionList->IndexOf(this);
}

void TContainedAction::SetIndex(int Value) {
    if (FActionList == nullptr)
        return;
    auto& actions = FActionList->FActions;
    int count = static_cast<int>(actions.size());
    // The action is in the list, so count is at least 1 and the clamp range is valid.
    Value = std::clamp(Value, 0, count - 1);
    int current = Index();
    if (current == Value)
        return;
    actions.erase(actions.begin() + current);
    // Value is the final position, so it needs no shift after the erase: moving A to 2 in A, B, C
    // leaves B, C and then gives B, C, A.
    actions.insert(actions.begin() + Value, this);
}

// ---- TCustomAction ----

bool TCustomAction::Execute() {
    // Must precede the FEnabled test, since an update handler may enable or disable the action.
    Update();
    if (!FEnabled)
        return false;
    // With GroupIndex 0 each execution flips the check; in a group a checked action stays checked.
    // This happens before the handlers, so they see the new state.
    if (FAutoCheck && (!FChecked || FGroupIndex == 0))
        SetChecked(!FChecked);
    return TContainedAction::Execute();
}

bool TCustomAction::Update() {
    bool handled = TContainedAction::Update();
    // This step disables but does not enable again: an action given OnExecute later also needs
    // SetEnabled(true). A handler on the list's OnExecute does not count here.
    if (!handled && FDisableIfNoHandler && !OnExecute && FEnabled)
        SetEnabled(false);
    return handled;
}

void TCustomAction::SetCaption(const std::string& Value) {
    if (Value == FCaption)
        return;
    // Links are told before FCaption changes because they compare their client with the old value;
    // storing first would make clients in step look changed on their own. The other setters keep
    // this order too.
    ForEachLink([&](TActionLink& link) { link.SetCaption(Value); });
    FCaption = Value;
}

void TCustomAction::SetHint(const std::string& Value) {
    if (Value == FHint)
        return;
    ForEachLink([&](TActionLink& link) { link.SetHint(Value); });
    FHint = Value;
}

void TCustomAction::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    ForEachLink([&](TActionLink& link) { link.SetEnabled(Value); });
    FEnabled = Value;
}

void TCustomAction::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    ForEachLink([&](TActionLink& link) { link.SetVisible(Value); });
    FVisible = Value;
}

void TCustomAction::SetChecked(bool Value) {
    if (Value == FChecked)
        return;
    ForEachLink([&](TActionLink& link) { link.SetChecked(Value); });
    FChecked = Value;
    // Unchecking stops here, so a group may end up with nothing checked. It also ends the
    // recursion: the SetChecked(false) calls below do not walk the group again.
    if (!Value || FGroupIndex <= 0 || ActionList() == nullptr)
        return;
    TActionList* list = ActionList();
    for (int i = 0; i < list->ActionCount(); ++i) {
        auto* other = dynamic_cast<TCustomAction*>(list->Actions(i));
        if (other != nullptr && other != this && other->FGroupIndex == FGroupIndex)
            other->SetChecked(false);
    }
}

void TCustomAction::SetImageIndex(int Value) {
    if (Value == FImageIndex)
        return;
    // The control link above does not override this or SetShortCut, so controls bound through it
    // ignore both.
    ForEachLink([&](TActionLink& link) { link.SetImageIndex(Value); });
    FImageIndex = Value;
}

void TCustomAction::SetShortCut(TShortCut Value) {
    if (Value == FShortCut)
        return;
    ForEachLink([&](TActionLink& link) { link.SetShortCut(Value); });
    FShortCut = Value;
}

// ---- TActionList ----

TActionList::~TActionList() {
    // Ending an action takes it out of FActions (and out of its owner's list).
    while (!FActions.empty())
        FActions.back()->Free();
}

TContainedAction* TActionList::Actions(int Index) const {
    if (Index < 0 || Index >= ActionCount())
        VclDetail::ListIndexError(Index);
    return FActions[static_cast<size_t>(Index)];
}

int TActionList::IndexOf(const TContainedAction* Action) const {
    auto it = std::find(FActions.begin(), FActions.end(), Action);
    return it == FActions.end() ? -1 : static_cast<int>(it - FActions.begin());
}

// Without a handler the answer is false, which sends the action on to its own OnExecute.
bool TActionList::ExecuteAction(TBasicAction* Action) {
    bool handled = false;
    if (OnExecute)
        OnExecute(Action, handled);
    return handled;
}

bool TActionList::UpdateAction(TBasicAction* Action) {
    bool handled = false;
    if (OnUpdate)
        OnUpdate(Action, handled);
    return handled;
}

void TActionList::UpdateAll() {
    // A handler may add or free actions: walk a copy, skipping those gone.
    std::vector<TContainedAction*> actions(FActions);
    // Looks up the address before using it, so a freed action is not touched. Actions added during
    // the walk wait for the next call.
    for (TContainedAction* action : actions)
        if (IndexOf(action) >= 0)
            action->Update();
}
