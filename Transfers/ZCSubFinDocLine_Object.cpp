/*
 * Creates the line editor after the base initialisation and passes it Params().
 */
#include "Transfers/ZCSubFinDocLine_Object.h"

#include "Transfers/ZCSubFinDocLineDocument_Form.h"

void TZCSubFinDocLineDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TfrmZCSubFinDocLineDocument>()->Init(ClassName(), ClientObject(), Params());
}
