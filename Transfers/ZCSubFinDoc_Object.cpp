/*
 * Connects the two financing document kinds to their register forms. Each InternalInit picks a
 * form class, a server object and a document class for the shared InitList, and filters that
 * arrive later are passed on to that form.
 */
#include "Transfers/ZCSubFinDoc_Object.h"

#include "Transfers/ZCSubsidyFSSRList_Form.h"
#include "Transfers/ZCSubventionFKList_Form.h"
#include "platform/com/ComObject.h"

#include <vector>

void TZCSubFinDocModule::loadFilterParams(const std::string& Params, bool) {
    if (TfrmZCSubFinDocList* Form = ListForm())
        Form->LoadCCFilterParams(Params);
}

// Gives null when there is no form or it is of another type; loadFilterParams then drops the
// filter.
TfrmZCSubFinDocList* TZCSubFinDocModule::ListForm() const {
    return dynamic_cast<TfrmZCSubFinDocList*>(Form());
}

void* TZCSubFinDocModule::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<ILoadFilterParams>(this, Iid))
        return P;
    return TClientObject::GetInterface(Iid);
}

// Both instantiations are in this source file, so the template's definition can stay here.
template <class F>
void TZCSubFinDocModule::InitList(const std::string& ServerObject, int64_t DocumentClass) {
    TClientObject::InternalInit();
    const std::string EditorName = Name().empty() ? ServerObject : Name();
    CreateForm<F>()->Init(EditorName, ClientObject(), Params(),
                          std::vector<int64_t>{DocumentClass});
}

void TZCSubventionFKModule::InternalInit() {
    InitList<TfrmZCSubventionFKList>("ZC_SUBVENTIONFK", 121);
}

void TZCSubsidyFSSRModule::InternalInit() {
    InitList<TfrmZCSubsidyFSSRList>("ZC_SUBSIDYFSSR", 122);
}
