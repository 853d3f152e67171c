#pragma once
// TfrmParamValExcelAddRef: a calculation-book column of indicator values: an
// indicator type, a fund and a version, and one indicator of the fund's
// columns for that type (or the type's own totals).

#include "Spreadsheet/CommonExcelAddRef_Form.h"
#include "platform/host/Referenceedit.h"
#include "platform/vcl/StdCtrls.h"

// Made by TParamValRefExcelReference, which owns it.
class TfrmParamValExcelAddRef : public TfrmCommonExcelAddRef {
public:
    explicit TfrmParamValExcelAddRef(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmParamValExcelAddRef"; }

    std::string GetRefName() const override { return "PARAMVAL_XL_REF"; }
    // Type, fund, version and indicator, trimmed.
    std::string GetAutoCaption() override;
    void ApplyRefParams(const XmlElement& RefElement) override;
    // ZC_PARAMVALTYPE_ID, ZC_FUND_ID, ZC_VER_ID, PARAM_ID.
    void FormToXML(const XmlElement& Element) override;
    void Validate() override;

    // The indicators of the chosen fund for the chosen type: its column
    // captions 1..70, then ИБР (-2) for type 1, ИНП (-2) and НП (-3) for type 2.
    void FillParamList();

    TReferenceEdit* cmbParamValType;
    TReferenceEdit* edtZCFund;
    TReferenceEdit* edtZCVer;
    TComboBox* cmbParam;

private:
    CommonExcelAddRef_Form::TNumberedItems FParams{cmbParam};
};
