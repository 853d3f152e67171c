#pragma once
// TZCMethod1Reference (coclass ZCMethod1Reference): the dialog reference an
// opener creates as its child "CALCMETHOD_REF" to edit the parameters of
// calculation method 1. Creates and owns the dialog TfrmZCMethod1; the
// object's parameter text carries "METHOD" (set by the host's definition of
// the method's client object) and the opener's "PL_CALCMETHOD_ID".

#include "Planning/ZelcorClasses.h"
#include "platform/host/Clientobject.h"

class TZCMethod1Reference : public TStdReference {
public:
    void InternalInit() override;
};

namespace ZCMethod1_Object {

// The creator of TZCMethod1Reference, handed to Registry.
void RegisterMethod1Classes(ZelcorClasses::TClassRegistry& Registry);

} // namespace ZCMethod1_Object
