#pragma once
// TSysUserFilteredReference: the picker of the host's system users that
// lists only the users whose identifiers the opener names (USER_LIST).

#include "platform/host/Clientobject.h"
#include "platform/host/Stdcustomform.h"

#include <memory>

// Held by the host (or by its opener's children). Offers SysDM().SysUser,
// which outlives it and is made active here; the picker form is made when it
// is first shown and is then the object's form.
class TSysUserFilteredReference : public TStdReferenceObject {
public:
    void InternalInit() override;
    std::unique_ptr<TStdCustomForm> CreateListForm() override;
};
