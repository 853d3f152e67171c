/*
 * Sets and activates the system-user store before the base set-up runs, and builds the picker's
 * form in reference mode with the opener's parameters, where USER_LIST is found.
 */
#include "References/SysUserFiltered_Object.h"

#include "References/SysUserFilteredList_Form.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/Forms.h"

void TSysUserFilteredReference::InternalInit() {
    SetDataStore(SysDM().SysUser);
    SysDM().SysUser->SetActive(true);
    TStdReferenceObject::InternalInit();
}

std::unique_ptr<TStdCustomForm> TSysUserFilteredReference::CreateListForm() {
    auto Form = MakeForm<TSysUserFilteredListForm>();
    Form->Init("SYSUSER", ClientObject(), Params(), true);
    return Form;
}
