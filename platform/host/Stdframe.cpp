/*
 * Finds a frame's host object and its form by walking up the owners; the base frame ignores host
 * events.
 */
#include "platform/host/Stdframe.h"

#include "platform/host/Stdcustomform.h"

IClientObject* TStdFrame::GetObj() const {
    // The form's object is looked up anew on each call, not stored.
    if (FObj != nullptr)
        return FObj;
    TStdCustomForm* Form = ParentStdForm();
    return Form != nullptr ? Form->GetObj() : nullptr;
}

TStdCustomForm* TStdFrame::ParentStdForm() const {
    for (TComponent* C = Owner(); C != nullptr; C = C->Owner())
        if (auto* Form = dynamic_cast<TStdCustomForm*>(C))
            return Form;
    return nullptr;
}

void TStdFrame::NotifyEvent(IClientObject*, int, const Variant&, bool&) {}
