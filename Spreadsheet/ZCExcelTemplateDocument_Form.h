#pragma once
// TfrmZCExcelTemplateDocument: the category and description of a new
// calculation-book template (and the fund it belongs to, shown only). The
// form stores nothing: the calculation book takes the confirmed record and
// stores the template itself.

#include "platform/db/DB.h"
#include "platform/db/DBCtrls.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/TzControls.h"

// Created without owner by TZCExcelTemplateDocument, which owns it.
class TfrmZCExcelTemplateDocument : public TStdSimpleDocDBForm {
public:
    explicit TfrmZCExcelTemplateDocument(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCExcelTemplateDocument"; }

    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;
    // The record, then the category picker restricted to the record's subsystem.
    void XMLToForm(const XmlElement& Element) override;
    // Only the checks: the opener stores the template.
    void Save() override;

    TField* cds_Doc_CATEGORY_ID;
    TField* cds_Doc_DESCRIPTION;
    TField* cds_Doc_ZC_FUND_ID;
    TDBReferenceEdit* edtCategory;
    TTzDBEdit* edtDescription;
    TDBReferenceEdit* edtZCFund;
};
