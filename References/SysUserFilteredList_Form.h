#pragma once
// TSysUserFilteredListForm: the system users ("SYSUSER") a picker may offer,
// narrowed to the identifiers of the opener's USER_LIST.

#include "platform/host/Stdlistform.h"

#include <string>

// Made by its picker object (TSysUserFilteredReference), which keeps it as
// its form. The data set lies over SysDM().SysUser, which outlives the form.
// Nothing is edited here: the editing actions stay hidden and disabled. The
// reference handler (read-only and multiple-choice flags, marking rows by
// identifier, reading the marked rows back) is the list form's own.
class TSysUserFilteredListForm : public TStdListForm {
public:
    explicit TSysUserFilteredListForm(TComponent* AOwner);
    std::string ClassName() const override { return "TSysUserFilteredListForm"; }

    // Keeps USER_LIST of the parameter text and switches the filter on.
    void Init(const std::string& AEditorName, IClientObject* AObj, const std::string& AEditParams,
              bool AIsReference) override;
    // A user passes when USER_LIST is empty or names its ID.
    void cdsFilterRecord(TDataSet* DataSet, bool& Accept);

    void NewActionUpdate(TObject* Sender) override;
    void NewCopyActionUpdate(TObject* Sender) override;
    void EditActionUpdate(TObject* Sender) override;
    void DeleteActionUpdate(TObject* Sender) override;

    const std::string& UserList() const { return FUserList; }

private:
    std::string FUserList;
};
