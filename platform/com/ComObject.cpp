#include "platform/com/ComObject.h"

#include "platform/com/ComServer.h"

#include <memory>

TComObject::TComObject(TComServer& Server) : FServer(Server) {
    FServer.CountObject(true);
}

TComObject::~TComObject() {
    FServer.CountObject(false);
}

HRESULT TComObject::QueryInterface(const TGUID& Iid, void** Obj) {
    if (Obj == nullptr)
        return E_POINTER;
    *Obj = GetInterface(Iid);
    if (*Obj == nullptr)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

uint32_t TComObject::AddRef() {
    return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t TComObject::Release() {
    const uint32_t Count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (Count == 0) {
        // The last reference owned the object.
        std::unique_ptr<TComObject> Last(this);
    }
    return Count;
}

void* TComObject::GetInterface(const TGUID& Iid) {
    return OfferInterfaces<IUnknown>(this, Iid);
}
