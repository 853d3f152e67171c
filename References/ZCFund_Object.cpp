/*
 * Gives the host one list form in two modes: the module builds it at once as the reference book,
 * while the reference sets its store first and leaves the form to CreateListForm.
 */
#include "References/ZCFund_Object.h"

#include "References/ZCFundList_Form.h"
#include "platform/com/ComObject.h"
#include "platform/sys/Planning_dm.h"
#include "platform/vcl/Forms.h"

void TZCFundModule::InternalInit() {
    TClientObject::InternalInit();
    CreateForm<TfrmZCFundList>()->Init("ZC_FUND", ClientObject(), Params(), false);
}

void TZCFundReference::InternalInit() {
    // The store first: the picker's form and its lookups read it.
    SetDataStore(PlanningDM().ndsZCFund);
    TStdReferenceObject::InternalInit();
}

std::unique_ptr<TStdCustomForm> TZCFundReference::CreateListForm() {
    std::unique_ptr<TfrmZCFundList> Form = MakeForm<TfrmZCFundList>();
    // The final true selects picker mode, the mode in which the form's investment-financing filter
    // narrows the rows.
    Form->Init("ZC_FUND", ClientObject(), Params(), true);
    return Form;
}

namespace ZCFund_Object {

void RegisterFundClasses(ZelcorClasses::TClassRegistry& Registry) {
    Registry.RegisterClassFactory("TZCFundModule",
                                  [] { return ComPtr<IUnknown>(MakeComObject<TZCFundModule>()); });
    Registry.RegisterClassFactory(
        "TZCFundReference", [] { return ComPtr<IUnknown>(MakeComObject<TZCFundReference>()); });
}

} // namespace ZCFund_Object
