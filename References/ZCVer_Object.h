#pragma once
// The COM objects of versions of inter-budget relations ("ZC_VER"): the
// module that opens their list, the picker over the planning data module's
// version store and the document that edits one version.

#include "platform/host/Clientobject.h"
#include "platform/host/Stdcustomform.h"

#include <memory>

// Held by the host like every object; owns the list form it creates once in
// InternalInit (kept as the object's form).
class TZCVerModule : public TClientObject {
public:
    void InternalInit() override;
};

// A list picker over PlanningDM().ndsZCVer (the store outlives the object);
// the form is made in selection mode when first shown.
class TZCVerReference : public TStdReferenceObject {
public:
    void InternalInit() override;
    std::unique_ptr<TStdCustomForm> CreateListForm() override;
};

// Owns the editor it creates once in InternalInit.
class TZCVerDocument : public TStdDocument {
public:
    void InternalInit() override;
};
