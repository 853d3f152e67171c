#pragma once
// TZCInvProjExcelAddRefForm: a calculation-book column of one property of the
// investment projects; the property names the column.

#include "Spreadsheet/CommonExcelAddRef_Form.h"
#include "platform/host/Referenceedit.h"

// Made by TZCInvProjRefExcelReference, which owns it.
class TZCInvProjExcelAddRefForm : public TfrmCommonExcelAddRef {
public:
    explicit TZCInvProjExcelAddRefForm(TComponent* AOwner);
    std::string ClassName() const override { return "TZCInvProjExcelAddRefForm"; }

    std::string GetRefName() const override { return "ZC_INVPROJ_XL_REF"; }
    // The chosen property's text.
    std::string GetAutoCaption() override { return edtPLObjProp->Text(); }

    TField* cds_Doc_PL_OBJPROP_ID;
    TDBReferenceEdit* edtPLObjProp;
};
