#pragma once
// The indicator types ("Типы справочников показателей"): the module that
// opens their list, the picker over the same list and the list itself. The
// list views and edits the types; it creates and deletes none.

#include "platform/host/Clientobject.h"
#include "platform/host/Stdlistform.h"

#include <string>

// Owned by its host object, which creates it without owner. The data set lies
// over PlanningDM().ndsZCParamValType, which outlives the form; editing opens
// the document of the class the list was opened under (the object's own
// name), which knows the same reference.
class TfrmParamValTypeList : public TStdListForm {
public:
    explicit TfrmParamValTypeList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmParamValTypeList"; }

    // Types are the system's: neither made nor deleted here.
    void NewActionUpdate(TObject* Sender) override;
    void NewActionExecute(TObject*) override {}
    void NewCopyActionUpdate(TObject* Sender) override;
    void NewCopyActionExecute(TObject*) override {}
    void DeleteActionUpdate(TObject* Sender) override;
    void DeleteActionExecute(TObject*) override {}
};

// Held by the host; owns the list form it creates in InternalInit.
class TZCParamValTypeModule : public TClientObject {
public:
    void InternalInit() override;
};

// A list picker; owns the list it creates, in selection mode, in InternalInit.
class TZCParamValTypeReference : public TStdReferenceObject {
public:
    void InternalInit() override;
};
