#pragma once
// TfrmZCSubFinDocLineDocument: the editor of one line of a financing
// document: the interacting budget with its level and territory code, the
// recipient, the financing object with its flag of past years' credit debt,
// and the amounts of the three planning years. It sends nothing: the lines
// frame takes the edited line back.

#include "platform/db/DBCtrls.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <optional>
#include <string>

// Created without owner by its document object, which calls Init; owns its
// controls. The line XML it reads carries, besides the line's fields, what
// the document adds (ZC_FUND_ID, AMOUNT_RO, RECIPIENT_ID,
// RECIPIENT_IS_READ_ONLY, RECIPIENT_REQUIRED) and the amounts in the user's
// number format; its parameter text tells the document class
// (DOCUMENTCLASS_ID) and whether the financing object is shown
// (INVESTMENT_PROJECT_VISIBLE). While XMLToForm runs no change handler acts.
class TfrmZCSubFinDocLineDocument : public TStdSimpleDocDBForm {
public:
    explicit TfrmZCSubFinDocLineDocument(TComponent* AOwner);
    ~TfrmZCSubFinDocLineDocument() override;
    std::string ClassName() const override { return "TfrmZCSubFinDocLineDocument"; }

    void FormToXML(const XmlElement& Element) override;
    void XMLToForm(const XmlElement& Element) override;
    // Only validates: the lines frame keeps the line.
    void Save() override;
    void Validate() override;
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& aObjParams) override;

    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void edtZCBudgetChange(TObject* Sender);
    void cds_Doc_ZC_INVESTMENT_PROJECT_IDChange(TField* Sender);
    void edtInvProjExit(TObject* Sender);
    void cds_Doc_CalcFields(TDataSet* DataSet);

    void UpdateBudgetLevel();
    // The credit box: checked for a financing object that is no project
    // group (set anew only when the object changed), enabled only where
    // the credit may be chosen.
    void UpdateCreditCheckBox();

    int64_t ZCFundId() const { return FZCFundId; }
    int DocumentClassId() const { return FDocumentClassId; }
    int64_t RecipientID() const { return FRecipient_ID; }

    TField* cds_Doc_ZC_BUDGET_ID;
    TField* cds_Doc_AMOUNT;
    TField* cds_Doc_ORG_ID;
    TField* cds_Doc_ZC_INVESTMENT_PROJECT_ID;
    TField* cds_Doc_INVPROJ_CREDIT;
    TField* cds_Doc_AMOUNT2YEAR;
    TField* cds_Doc_AMOUNT3YEAR;
    TField* cds_Doc_TerritoryCode_Calc;

    TDBReferenceEdit* edtZCBudget;
    TEdit* edtBudgLevel;
    TEdit* edtTerritoryCode;
    TDBReferenceEdit* edtOrg;
    TTzFieldLabel* lblInvProj;
    TDBReferenceEdit* edtInvProj;
    TCheckBox* chkCredit;
    TTzDBNumEdit* edtAmount;
    TTzDBNumEdit* edtAmount2Year;
    TTzDBNumEdit* edtAmount3Year;

private:
    int64_t FZCFundId = -1;
    int FDocumentClassId = -1;
    int64_t FRecipient_ID = -1;
    // The financing object the credit box was last checked for.
    std::optional<std::string> FCreditProject;
    bool FLoading = false;
};
