/*
 * Turns the start of each host object into a form: the base InternalInit runs first, then the form
 * is created, then its Init gets the object's class name and client object. The two list openings
 * differ in the last argument, which switches the list to selection mode.
 */
#include "References/ZCInvestmentProject_Object.h"

#include "References/ZCInvestmentProjectDocument_Form.h"
#include "References/ZCInvestmentProjectList_Form.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Forms.h"

void TZCInvestmentProjectModule::InternalInit() {
    TClientObject::InternalInit();
    CreateForm<TZCInvestmentProjectListForm>()->Init(ClassName(), ClientObject(), Params(), false);
}

void TZCInvestmentProjectReference::InternalInit() {
    TStdReferenceObject::InternalInit();
    CreateForm<TZCInvestmentProjectListForm>()->Init(ClassName(), ClientObject(), Params(), true);
}

void TZCInvestmentProjectDocument::InternalInit() {
    TStdDocument::InternalInit();
    auto* Form = CreateForm<TZCInvestmentProjectDocumentForm>();
    // The editor's Init gets no parameter text here, so the kind is handed over through this
    // field, and before Init runs.
    Form->FOwner = Utils::InvokeParam(Params(), "OWNER");
    if (Form->FOwner.empty())
        Form->FOwner = "FIN_OBJECT";
    Form->Init(ClassName(), ClientObject());
}
