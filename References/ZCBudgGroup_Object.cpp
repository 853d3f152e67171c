/*
 * Connects the budget-group forms to their host objects. Each object finishes its base set-up
 * before creating a form, and the same list form serves both the module and the picker, told apart
 * by the last argument of Init: false for browsing, true for choosing.
 */
#include "References/ZCBudgGroup_Object.h"

#include "References/ZCBudgGroupDocument_Form.h"
#include "References/ZCBudgGroupList_Form.h"
#include "platform/sys/Planning_dm.h"
#include "platform/vcl/Forms.h"

void TZCBudgGroupModule::InternalInit() {
    TClientObject::InternalInit();
    CreateForm<TfrmZCBudgGroupList>()->Init("ZC_BUDGGROUP", ClientObject(), Params(), false);
}

void TZCBudgGroupReference::InternalInit() {
    SetDataStore(PlanningDM().ndsZCBudgGroup);
    TStdReferenceObject::InternalInit();
}

std::unique_ptr<TStdCustomForm> TZCBudgGroupReference::CreateListForm() {
    auto Form = MakeForm<TfrmZCBudgGroupList>();
    Form->Init("ZC_BUDGGROUP", ClientObject(), Params(), true);
    return Form;
}

void TZCBudgGroupDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TfrmZCBudgGroupDocument>()->Init("ZC_BUDGGROUP", ClientObject());
}
