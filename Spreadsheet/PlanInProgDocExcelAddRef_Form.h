#pragma once
// TfrmPlanInProgDocExcelAddRef: a calculation-book column from the documents
// that calculate expected receipts and the parameters of the income forecast:
// the version, the document type, the date of state and the field.

#include "Spreadsheet/CommonExcelAddRef_Form.h"
#include "platform/db/DBCtrls.h"
#include "platform/host/Referenceedit.h"
#include "platform/vcl/StdCtrls.h"

// Made by TPlanInProgDocRefExcelReference, which owns it.
class TfrmPlanInProgDocExcelAddRef : public TfrmCommonExcelAddRef {
public:
    explicit TfrmPlanInProgDocExcelAddRef(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmPlanInProgDocExcelAddRef"; }

    std::string GetRefName() const override { return "PLANINPROGDOC_XL_REF"; }
    std::string GetAutoCaption() override;
    void ApplyRefParams(const XmlElement& RefElement) override;
    // VERTREE_ID, PARAM_ID.
    void FormToXML(const XmlElement& Element) override;
    // Its own checks first, the base's last.
    void Validate() override;
    // The three dates and the version besides the base's choices.
    void GetFormParams(TStrings& Params) override;
    void SetFormParams(const TStrings& Params) override;
    // Opened under an income forecast document without a version: the
    // current income version.
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;
    // The column list: the configured quarters and the total.
    void FormCreate(TObject* Sender) override;

    TField* cds_Doc_KVD;
    TField* cds_Doc_VERTREE_ID;
    TField* cds_Doc_KES;
    TField* cds_Doc_FROM_DATE;
    TField* cds_Doc_DOC_ACTUAL_DATE;
    TField* cds_Doc_DOCTYPE_ID;
    TField* cds_Doc_TO_DATE;
    TDBReferenceEdit* edtVer;
    TComboBox* cmbParam;
    TDBReferenceEdit* cmbDocType;
    TDBDateEdit* DocActualDateEdit;
    TDBDateEdit* edtFromDate;
    TDBDateEdit* edtToDate;

private:
    CommonExcelAddRef_Form::TNumberedItems FParams{cmbParam};
};
