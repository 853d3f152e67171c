#pragma once
// The COM object of the director workstation: the module that opens it.

#include "platform/host/Clientobject.h"

// Held by the host like every object; owns the workstation form it creates
// once in InternalInit, over the measure documents (class 180) and their
// tasks (class 181).
class TARMDirectorModule : public TClientObject {
public:
    void InternalInit() override;
};
