#pragma once
// TComponent: the owner tree. An owner frees what it owns when it is freed
// (last created first); a component freed earlier leaves its owner's list and
// tells every component that asked for a free notification, so no list keeps a
// dangling pointer.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string ClassName() const override { return "TComponent"; }

    // Frees this component wherever it is owned: the only way to end an owned
    // component before its owner.
    void Free();

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    // Fails with EComponentError when a sibling of the same owner has the name.
    void SetName(const std::string& Value);

    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t Value) { FTag = Value; }
    // The Tag as an object reference (the system stores objects in tags).
    TObject* TagObject() const { return reinterpret_cast<TObject*>(FTag); }
    void SetTagObject(TObject* Value) { FTag = reinterpret_cast<intptr_t>(Value); }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const;
    // Case-insensitive, among the components this one owns directly.
    TComponent* FindComponent(const std::string& AName) const;
    bool Destroying() const { return FDestroying; }

    // AComponent's Notification(this, opRemove) runs when this one is freed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Moves ownership (both directions keep the lists in step).
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);

protected:
    // Frees every owned component now. A class whose children call back into it
    // while they end (a parent control, a data set with fields) calls this first
    // in its own destructor, while it is still whole.
    void DestroyComponents();

    // Called on the owner (and on free-notification subscribers) when a
    // component is inserted or removed; overrides drop their references.
    virtual void Notification(TComponent* AComponent, TOperation Operation);

    // Field, a plain reference to another component, becomes Value: this one
    // hears of Value's end instead of the old one's (the Notification
    // override clears Field then).
    template <class T> void SetFreeNotified(T*& Field, T* Value) {
        if (Field == Value)
            return;
        if (Field != nullptr)
            RemoveFreeNotification(Field);
        Field = Value;
        if (Field != nullptr)
            FreeNotification(Field);
    }

private:
    void Unsubscribe(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    std::string FName;
    intptr_t FTag = 0;
    bool FDestroying = false;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
};

class EComponentError : public Exception {
    using Exception::Exception;
};

// Creates a component owned by AOwner; the owner frees it.
template <class T, class... Args>
T* NewComponent(TComponent* AOwner, Args&&... args) {
    return new T(AOwner, std::forward<Args>(args)...);
}
