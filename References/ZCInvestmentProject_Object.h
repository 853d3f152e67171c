#pragma once
// The COM objects of financing objects and investment projects: the module
// that opens their list, the picker over the same list and the document that
// edits one record. Which kind they show is the parameter OWNER of their
// parameter text; all three pass the form the name the host created them under.

#include "platform/host/Clientobject.h"

// Held by the host like every object; owns the list form it creates once in
// InternalInit (kept as the object's form).
class TZCInvestmentProjectModule : public TClientObject {
public:
    void InternalInit() override;
};

// A list picker whose form is made in selection mode in InternalInit; the
// object offers no store of its own.
class TZCInvestmentProjectReference : public TStdReferenceObject {
public:
    void InternalInit() override;
};

// Owns the editor it creates once in InternalInit, told the kind (OWNER,
// "FIN_OBJECT" when none is given) before its Init.
class TZCInvestmentProjectDocument : public TStdDocument {
public:
    void InternalInit() override;
};
