/*
 * Links components in two ways, ownership and free notification, and undoes both when one ends. A
 * component given an owner enters its list through InsertComponent; the destructor first tells the
 * subscribers, then frees the owned components, then leaves its own owner. The lists hold plain
 * pointers, so each change on one side is matched on the other before Notification runs.
 */
#include "platform/vcl/Component.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/VclDetail.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) {
    // The owner's Notification runs here while only the TComponent part of this object exists, so
    // an override must not treat it as its final class yet.
    if (AOwner != nullptr)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    FDestroying = true;
    // Walks a copy, because a Notification override may call RemoveFreeNotification and so change
    // FFreeNotifies during the loop.
    for (TComponent* subscriber : std::vector<TComponent*>(FFreeNotifies)) {
        subscriber->Unsubscribe(this);
        subscriber->Notification(this, TOperation::opRemove);
    }
    FFreeNotifies.clear();
    DestroyComponents();
    if (FOwner != nullptr)
        FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
    FDestroying = true;
    while (!FComponents.empty()) {
        // Ending the child removes it from FComponents through RemoveComponent.
        std::unique_ptr<TComponent> owned(FComponents.back());
        owned.reset();
    }
}

void TComponent::Free() {
    std::unique_ptr<TComponent> self(this);
}

void TComponent::SetName(const std::string& Value) {
    if (Value == FName)
        return;
    if (FOwner != nullptr && !Value.empty()) {
        TComponent* other = FOwner->FindComponent(Value);
        // Finding itself is no clash, so a component may change just the case of its name, as from
        // "edit1" to "Edit1".
        if (other != nullptr && other != this)
            throw EComponentError("A component named " + Value + " already exists");
    }
    FName = Value;
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount())
        VclDetail::ListIndexError(Index);
    return FComponents[static_cast<size_t>(Index)];
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
    if (AName.empty())
        return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, AName))
            return c;
    return nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    // Both sides forget each other whichever goes first.
    if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
        AComponent->FFreeNotifies.end())
        AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    Unsubscribe(AComponent);
    if (AComponent != nullptr)
        AComponent->Unsubscribe(this);
}

void TComponent::Unsubscribe(TComponent* AComponent) {
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent),
                        FFreeNotifies.end());
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (AComponent == nullptr)
        return;
    // Leaves the old owner first, so no component stands in two lists. Inserting again under the
    // same owner moves it to the end, with an opRemove before the opInsert.
    if (AComponent->FOwner != nullptr)
        AComponent->FOwner->RemoveComponent(AComponent);
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (it == FComponents.end())
        return;
    FComponents.erase(it);
    AComponent->FOwner = nullptr;
    Notification(AComponent, TOperation::opRemove);
}

void TComponent::Notification(TComponent*, TOperation) {}
