#pragma once
// TfrmZCSubFinDocExcelAddRef: a calculation-book column from the subvention
// (document class 121) or subsidy (122) financing documents: a fund, a
// version and the expense classification codes of the lines.

#include "Spreadsheet/CommonExcelAddRef_Form.h"
#include "platform/budget/Profileview.h"
#include "platform/host/Referenceedit.h"

// Made by TZCSubventionExcelAddRefReference or TZCSubsidyExcelAddRefReference,
// which own it and set the document class before Init.
class TfrmZCSubFinDocExcelAddRef : public TfrmCommonExcelAddRef {
public:
    explicit TfrmZCSubFinDocExcelAddRef(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCSubFinDocExcelAddRef"; }

    int DocClassID() const { return FDocClassID; }
    void SetDocClassID(int Value) { FDocClassID = Value; }

    std::string GetRefName() const override { return "ZC_SUBFINDOC_XL_REF"; }
    // The base's key followed by the document class: each class keeps its choices.
    std::string GetFormRegistryKey() const override;
    std::string GetAutoCaption() override;
    void ApplyRefParams(const XmlElement& RefElement) override;
    // ZC_FUND_ID, ZC_VER_ID, PARAM_ID (the document class).
    void FormToXML(const XmlElement& Element) override;
    void Validate() override;
    // The saved caption is taken at once when it is the automatic one.
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;

    TReferenceEdit* edtZCFund;
    TReferenceEdit* edtZCVer;
    TCoordinateForm* CodesPanel;

private:
    int FDocClassID = 0;
};
