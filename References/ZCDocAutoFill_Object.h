#pragma once
// The COM objects of the document auto-fill settings: the module that opens
// their list, the picker over the same list and the document that edits one
// setting. All three pass the form the name the host created them under.

#include "platform/host/Clientobject.h"

// Held by the host like every object; owns the list form it creates once in
// InternalInit (kept as the object's form).
class TZCDocAutoFillModule : public TClientObject {
public:
    void InternalInit() override;
};

// A list picker whose list reads its own store: the form is made in
// selection mode in InternalInit, and the object offers no store of its own.
class TZCDocAutoFillReference : public TStdReferenceObject {
public:
    void InternalInit() override;
};

// Owns the editor it creates once in InternalInit.
class TZCDocAutoFillDocument : public TStdDocument {
public:
    void InternalInit() override;
};
