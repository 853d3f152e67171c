#pragma once
// The COM objects of budget groups ("ZC_BUDGGROUP"): the module that opens
// their list, the picker over the planning data module's budget-group store
// and the document that edits one group with its member budgets.

#include "platform/host/Clientobject.h"
#include "platform/host/Stdcustomform.h"

#include <memory>

// Held by the host like every object; owns the list form it creates once in
// InternalInit (kept as the object's form).
class TZCBudgGroupModule : public TClientObject {
public:
    void InternalInit() override;
};

// A list picker over PlanningDM().ndsZCBudgGroup (the store outlives the
// object); the form is made in selection mode when first shown.
class TZCBudgGroupReference : public TStdReferenceObject {
public:
    void InternalInit() override;
    std::unique_ptr<TStdCustomForm> CreateListForm() override;
};

// Owns the editor it creates once in InternalInit.
class TZCBudgGroupDocument : public TStdDocument {
public:
    void InternalInit() override;
};
