#pragma once
// TfrmARMFFPExcelAddRef: a calculation-book column from the equalisation-grant
// workstation: a fund and a version, one of its fixed columns or the total of
// one of the fund's parts, and whether budgets are grouped by the budget above.

#include "Spreadsheet/CommonExcelAddRef_Form.h"
#include "platform/host/Referenceedit.h"
#include "platform/vcl/StdCtrls.h"

// Made by TARMFFPRefExcelReference, which owns it.
class TfrmARMFFPExcelAddRef : public TfrmCommonExcelAddRef {
public:
    // The fixed columns before the fund's parts.
    static constexpr int FixedColumns = 6;

    explicit TfrmARMFFPExcelAddRef(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmARMFFPExcelAddRef"; }

    std::string GetRefName() const override { return "ARM_FFP_XL_REF"; }
    std::string GetAutoCaption() override;
    void ApplyRefParams(const XmlElement& RefElement) override;
    // ZC_FUND_ID, ZC_VER_ID, PARAM_ID (the chosen position), GROUP.
    void FormToXML(const XmlElement& Element) override;
    void Validate() override;

    // The fixed items, then the captions of the chosen fund's parts 1..5 that
    // have one.
    void AddFundColumns(TObject* Sender);

    TReferenceEdit* edtZCFund;
    TReferenceEdit* edtZCVer;
    TComboBox* cmbParam;
    TCheckBox* chkGroup;
};
