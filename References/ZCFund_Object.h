#pragma once
// The fund objects the host creates by class: TZCFundModule opens the funds
// reference book, TZCFundReference the fund picker, both on the server
// reference "ZC_FUND".

#include "Planning/ZelcorClasses.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Stdcustomform.h"

#include <memory>

// Held by the host like every object; owns the fund list it creates once in
// InternalInit (TClientObject keeps it as the object's form).
class TZCFundModule : public TClientObject {
public:
    void InternalInit() override;
};

// Held by the host (or by its opener's children). Offers the planning data
// module's fund store, which outlives it; the picker form is made when it is
// first shown and is then the object's form.
class TZCFundReference : public TStdReferenceObject {
public:
    void InternalInit() override;
    std::unique_ptr<TStdCustomForm> CreateListForm() override;
};

namespace ZCFund_Object {

// Hands the creators of TZCFundModule and TZCFundReference to Registry.
void RegisterFundClasses(ZelcorClasses::TClassRegistry& Registry);

} // namespace ZCFund_Object
