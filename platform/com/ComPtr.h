#pragma once
// ComPtr<T>: one counted reference to a COM interface or object.

#include "platform/com/ComInterfaces.h"

#include <cstddef>
#include <type_traits>
#include <utility>

// Holds one reference: taking a pointer AddRefs it, letting go Releases it.
// Attach/Detach move a reference in or out without counting, for results of
// out-parameter calls. Null when empty; copies share the object.
template <class T> class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    ComPtr(T* P) noexcept : FPtr(P) { InternalAddRef(); }
    ComPtr(const ComPtr& Other) noexcept : FPtr(Other.FPtr) { InternalAddRef(); }
    ComPtr(ComPtr&& Other) noexcept : FPtr(std::exchange(Other.FPtr, nullptr)) {}

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& Other) noexcept : FPtr(Other.Get()) {
        InternalAddRef();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(ComPtr<U>&& Other) noexcept : FPtr(Other.Detach()) {}

    ~ComPtr() { InternalRelease(); }

    ComPtr& operator=(const ComPtr& Other) noexcept {
        ComPtr(Other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& Other) noexcept {
        ComPtr(std::move(Other)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(T* P) noexcept {
        ComPtr(P).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }

    T* Get() const noexcept { return FPtr; }
    T* operator->() const noexcept { return FPtr; }
    T& operator*() const noexcept { return *FPtr; }
    explicit operator bool() const noexcept { return FPtr != nullptr; }

    void Reset() noexcept { ComPtr().Swap(*this); }
    void Swap(ComPtr& Other) noexcept { std::swap(FPtr, Other.FPtr); }

    // Takes over a reference the caller already owns.
    void Attach(T* P) noexcept {
        InternalRelease();
        FPtr = P;
    }
    // Hands the reference to the caller, who must release it.
    [[nodiscard]] T* Detach() noexcept { return std::exchange(FPtr, nullptr); }

    // The same object as interface U, or null when it does not offer U.
    template <class U> ComPtr<U> As() const {
        ComPtr<U> Result;
        void* Obj = nullptr;
        if (FPtr != nullptr && Succeeded(FPtr->QueryInterface(U::IID, &Obj)) && Obj != nullptr)
            Result.Attach(static_cast<U*>(Obj));
        return Result;
    }

    friend bool operator==(const ComPtr& A, const ComPtr& B) noexcept { return A.FPtr == B.FPtr; }
    friend bool operator==(const ComPtr& A, std::nullptr_t) noexcept { return A.FPtr == nullptr; }

private:
    void InternalAddRef() const noexcept {
        if (FPtr != nullptr)
            FPtr->AddRef();
    }
    void InternalRelease() noexcept {
        if (T* P = std::exchange(FPtr, nullptr))
            P->Release();
    }

    T* FPtr = nullptr;
};

// Takes the reference an out-parameter call (QueryInterface, CreateInstance,
// GetClassObject) left in Obj.
template <class T> ComPtr<T> AttachComPtr(void* Obj) noexcept {
    ComPtr<T> Result;
    Result.Attach(static_cast<T*>(Obj));
    return Result;
}
