#pragma once
// TfrmAssExcelAddRef: a calculation-book column from the budget requests
// (document class 8) or allocation certificates (9): the version, the kinds
// of expense blanks, the quarter or sum, and the expense classification codes.

#include "Spreadsheet/CommonExcelAddRef_Form.h"
#include "platform/budget/Budgetcodesfilterframe.h"
#include "platform/host/Referenceedit.h"
#include "platform/vcl/StdCtrls.h"

// Made by TAssReqExcelAddRefReference or TAssRefExcelAddRefReference, which
// own it and set the document class before Init.
class TfrmAssExcelAddRef : public TfrmCommonExcelAddRef {
public:
    explicit TfrmAssExcelAddRef(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmAssExcelAddRef"; }

    int DocClassID() const { return FDocClassID; }
    void SetDocClassID(int Value) { FDocClassID = Value; }

    std::string GetRefName() const override { return "ZC_ASS_XL_REF"; }
    // The base's key followed by the document class.
    std::string GetFormRegistryKey() const override;
    std::string GetAutoCaption() override;
    void ApplyRefParams(const XmlElement& RefElement) override;
    // ESTKIND_LIST, VERTREE_ID, PARAM_ID (1..4 quarters, 5 the sum),
    // DOCUMENTCLASS_ID, then one "<code>_LIST" per picker of the codes frame.
    void FormToXML(const XmlElement& Element) override;
    void Validate() override;
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;
    // Empty pickers get the current expense version and the blank kind 1.
    void FormShow(TObject* Sender) override;

    TReferenceEdit* edtVer;
    TReferenceEdit* edtEstKind;
    TComboBox* cmbParam;
    Tfr_ExpBudgetCodesFilter* fr_BudgetCodesFilter;

private:
    int FDocClassID = 0;
};

namespace AssExcelAddRef_Form {

// The attribute of a codes-frame picker: its name after the first "_", then
// "_ID" for FSR and "_CODE" for the others, then "_LIST" (cmb_KFSR gives KFSR_CODE_LIST).
std::string PickerAttribute(const std::string& PickerName);

} // namespace AssExcelAddRef_Form
