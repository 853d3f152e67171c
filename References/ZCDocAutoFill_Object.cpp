/*
 * Binds the host objects of the auto-fill settings to their forms: the module and the picker each
 * create the list, the picker in selection mode, while the document creates the editor.
 */
#include "References/ZCDocAutoFill_Object.h"

#include "References/ZCDocAutoFillDocument_Form.h"
#include "References/ZCDocAutoFillList_Form.h"
#include "platform/vcl/Forms.h"

void TZCDocAutoFillModule::InternalInit() {
    TClientObject::InternalInit();
    CreateForm<TfrmZCDocAutoFillList>()->Init(ClassName(), ClientObject(), Params(), false);
}

void TZCDocAutoFillReference::InternalInit() {
    TStdReferenceObject::InternalInit();
    CreateForm<TfrmZCDocAutoFillList>()->Init(ClassName(), ClientObject(), Params(), true);
}

void TZCDocAutoFillDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TfrmZCDocAutoFillDocument>()->Init(ClassName(), ClientObject());
}
