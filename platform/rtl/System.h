#pragma once
// Root classes of the runtime: TObject (anything a list or a tag may point at)
// and TPersistent (objects that copy themselves with Assign).

#include <functional>
#include <string>

class TObject {
public:
    virtual ~TObject() = default;
    // The class name the system writes into records and messages.
    virtual std::string ClassName() const { return "TObject"; }
};

class TPersistent : public TObject {
public:
    std::string ClassName() const override { return "TPersistent"; }

    // Copies Source into this object. The default asks Source to assign itself
    // here, and fails with the runtime's "cannot assign" error when neither side can.
    virtual void Assign(const TPersistent* Source);

protected:
    virtual void AssignTo(TPersistent* Dest) const;
    [[noreturn]] void AssignError(const TPersistent* Source) const;
};

// The runtime's plain event: the sender only.
using TNotifyEvent = std::function<void(TObject* Sender)>;
