#pragma once
// The two interfaces every COM server speaks: IUnknown (reference counting and
// query by interface identifier) and IClassFactory (creation by class).
//
// Interfaces derive from IUnknown virtually, so an object that offers several
// interfaces has one reference count and one identity whatever it is reached
// through. Each interface names its identifier as the static member IID.

#include "platform/com/ComTypes.h"

#include <cstdint>

struct IUnknown {
    static constexpr TGUID IID = StaticGUID("{00000000-0000-0000-C000-000000000046}");

    // On success *Obj holds the asked interface with one reference for the caller;
    // otherwise *Obj is null and the result is E_NOINTERFACE (E_POINTER for a null Obj).
    virtual HRESULT QueryInterface(const TGUID& Iid, void** Obj) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    // Objects are freed by their last Release, never through an interface.
    ~IUnknown() = default;
};

struct IClassFactory : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{00000001-0000-0000-C000-000000000046}");

    // Outer is the aggregating object; this system does not aggregate.
    virtual HRESULT CreateInstance(IUnknown* Outer, const TGUID& Iid, void** Obj) = 0;
    virtual HRESULT LockServer(bool Lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The interface table of an object: Iid answered as the matching one of
// Interfaces of Self, or null. Used by GetInterface overrides:
//     if (void* P = OfferInterfaces<IClientObject, IReference>(this, Iid)) return P;
template <class... Interfaces, class Self> void* OfferInterfaces(Self* Obj, const TGUID& Iid) {
    void* Result = nullptr;
    (void)((Iid == Interfaces::IID ? (Result = static_cast<Interfaces*>(Obj), true) : false) ||
           ...);
    return Result;
}

// The rest of QueryInterface once the table has answered: Found (the table's
// answer, null for an interface the object does not offer) goes to *Obj with
// one reference of Self for the caller.
inline HRESULT AnswerQuery(IUnknown& Self, void* Found, void** Obj) {
    if (Obj == nullptr)
        return E_POINTER;
    *Obj = Found;
    if (Found == nullptr)
        return E_NOINTERFACE;
    Self.AddRef();
    return S_OK;
}
