#pragma once
// TfrmPlanInDocExcelAddRef: a calculation-book column from the income
// forecast documents: the version, the column (a quarter, the total or the
// consolidated budget of the region) and the KVD and KOSGU codes.

#include "Spreadsheet/CommonExcelAddRef_Form.h"
#include "platform/host/Referenceedit.h"
#include "platform/vcl/StdCtrls.h"

// Made by TPlanInDocRefExcelReference, which owns it.
class TfrmPlanInDocExcelAddRef : public TfrmCommonExcelAddRef {
public:
    explicit TfrmPlanInDocExcelAddRef(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmPlanInDocExcelAddRef"; }

    std::string GetRefName() const override { return "PLANINDOCUMENT_XL_REF"; }
    std::string GetAutoCaption() override;
    void ApplyRefParams(const XmlElement& RefElement) override;
    // VERTREE_ID, KD_CODE, KESD_CODE ("-1" for no codes), PARAM_ID,
    // GROUP_KVD, GROUP_TERRITORY ("1" for the consolidated budget).
    void FormToXML(const XmlElement& Element) override;
    void Validate() override;
    // The column list: the configured quarters, the total, the consolidated budget.
    void FormCreate(TObject* Sender) override;

    TField* cds_Doc_KVD;
    TField* cds_Doc_VERTREE_ID;
    TField* cds_Doc_KES;
    TDBReferenceEdit* edtVer;
    TComboBox* cmbParam;
    TDBReferenceEdit* ref_KD;
    TCheckBox* chkGroupKD;
    TDBReferenceEdit* ref_KESD;

private:
    CommonExcelAddRef_Form::TNumberedItems FParams{cmbParam};
    // The position of "Консолидированный бюджет субъекта РФ" in the list.
    int FConsolidatedIndex = -1;
};

namespace PlanInDocExcelAddRef_Form {

// The quarter columns of the income documents whose captions the system
// parameters planning.income.q1_amt .. q4_amt give, numbered 1..4.
void AddQuarterItems(CommonExcelAddRef_Form::TNumberedItems& Items);

} // namespace PlanInDocExcelAddRef_Form
