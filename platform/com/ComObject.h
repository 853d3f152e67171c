#pragma once
// TComObject: the base of every object this library hands to the host.

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"

#include <atomic>
#include <cstdint>
#include <utility>

class TComServer;
TComServer& ComServer();

// A reference-counted object. Its references own it: the count starts at zero,
// the first ComPtr takes it to one and the last Release frees the object. While
// alive it counts as a live object of its server, so the server is not unloaded
// under it. A derived class offers its interfaces by overriding GetInterface.
// The constructor must not hand out references to the object itself.
class TComObject : public virtual IUnknown {
public:
    explicit TComObject(TComServer& Server = ComServer());
    TComObject(const TComObject&) = delete;
    TComObject& operator=(const TComObject&) = delete;
    virtual ~TComObject();

    HRESULT QueryInterface(const TGUID& Iid, void** Obj) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    uint32_t RefCount() const noexcept { return FRefCount.load(std::memory_order_relaxed); }
    TComServer& Server() const noexcept { return FServer; }

protected:
    // The interface table: the object as interface Iid, or null when it does not
    // offer it. Overrides answer their own interfaces, then call the inherited one.
    virtual void* GetInterface(const TGUID& Iid);

private:
    TComServer& FServer;
    std::atomic<uint32_t> FRefCount{0};
};

// A new T held by its first reference.
template <class T, class... Args> ComPtr<T> MakeComObject(Args&&... A) {
    return ComPtr<T>(new T(std::forward<Args>(A)...));
}
