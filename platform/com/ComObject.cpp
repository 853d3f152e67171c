#include "platform/com/ComObject.h"

#include "platform/com/ComServer.h"

#include <memory>

namespace {

// The count while the destructor runs: far from zero either way.
constexpr uint32_t DestroyingCount = 1u << 30;

} // namespace

TComObject::TComObject(TComServer& Server) : FServer(Server) {
    FServer.CountObject(true);
}

TComObject::~TComObject() {
    FServer.CountObject(false);
}

HRESULT TComObject::QueryInterface(const TGUID& Iid, void** Obj) {
    return AnswerQuery(*this, Obj != nullptr ? GetInterface(Iid) : nullptr, Obj);
}

uint32_t TComObject::AddRef() {
    return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t TComObject::Release() {
    const uint32_t Count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (Count == 0) {
        // A destructor that hands the object out (to a notification, say) takes
        // and drops references again; they must not reach zero a second time.
        FRefCount.store(DestroyingCount, std::memory_order_relaxed);
        std::unique_ptr<TComObject> Last(this);
    }
    return Count;
}

void* TComObject::GetInterface(const TGUID& Iid) {
    return OfferInterfaces<IUnknown>(this, Iid);
}
