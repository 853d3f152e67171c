/*
 * Connects the three host objects of interacting budgets to their forms. The module and the picker
 * share one list form, and the last argument of Init puts it in selection mode for the picker; the
 * document object opens the editor.
 */
#include "References/ZCBudget_Object.h"

#include "References/ZCBudgetDocument_Form.h"
#include "References/ZCBudgetList_Form.h"
#include "platform/sys/Planning_dm.h"
#include "platform/vcl/Forms.h"

void TZCBudgetModule::InternalInit() {
    TClientObject::InternalInit();
    CreateForm<TfrmZCBudgetList>()->Init("ZC_BUDGET", ClientObject(), Params(), false);
}

void TZCBudgetReference::InternalInit() {
    SetDataStore(PlanningDM().ndsZCBudget);
    TStdReferenceObject::InternalInit();
}

std::unique_ptr<TStdCustomForm> TZCBudgetReference::CreateListForm() {
    auto Form = MakeForm<TfrmZCBudgetList>();
    Form->Init("ZC_BUDGET", ClientObject(), Params(), true);
    return Form;
}

void TZCBudgetDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TfrmZCBudgetDocument>()->Init("ZC_BUDGET", ClientObject());
}
