/*
 * Each object creates its form after the base initialisation. Module and picker share one list
 * form, told apart by the last Init argument, true for selection; the document form is given no
 * parameter text.
 */
#include "References/ZCTargetProgram_Object.h"

#include "References/ZCTargetProgramDocument_Form.h"
#include "References/ZCTargetProgramList_Form.h"
#include "platform/vcl/Forms.h"

void TZCTargetProgramModule::InternalInit() {
    TClientObject::InternalInit();
    CreateForm<TZCTargetProgramListForm>()->Init(ClassName(), ClientObject(), Params(), false);
}

void TZCTargetProgramReference::InternalInit() {
    TStdReferenceObject::InternalInit();
    CreateForm<TZCTargetProgramListForm>()->Init(ClassName(), ClientObject(), Params(), true);
}

void TZCTargetProgramDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TZCTargetProgramDocumentForm>()->Init(ClassName(), ClientObject());
}
