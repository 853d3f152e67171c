/*
 * Ties the "ZC_VER" processor to its forms: the module and the picker use the same list form, told
 * apart by the last argument of Init (true for selection), while the document opens the editor.
 */
#include "References/ZCVer_Object.h"

#include "References/ZCVerDocument_Form.h"
#include "References/ZCVerList_Form.h"
#include "platform/sys/Planning_dm.h"
#include "platform/vcl/Forms.h"

void TZCVerModule::InternalInit() {
    TClientObject::InternalInit();
    CreateForm<TfrmZCVerList>()->Init("ZC_VER", ClientObject(), Params(), false);
}

void TZCVerReference::InternalInit() {
    SetDataStore(PlanningDM().ndsZCVer);
    TStdReferenceObject::InternalInit();
}

std::unique_ptr<TStdCustomForm> TZCVerReference::CreateListForm() {
    auto Form = MakeForm<TfrmZCVerList>();
    Form->Init("ZC_VER", ClientObject(), Params(), true);
    return Form;
}

void TZCVerDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TfrmZCVerDocument>()->Init("ZC_VER", ClientObject());
}
