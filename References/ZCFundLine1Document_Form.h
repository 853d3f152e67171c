#pragma once
// TfrmZCFundLine1Document: one additional normative of a fund (an income
// code with its chief administrator and operation classification), edited
// for the fund editor's normatives list. It sends nothing to the server: the
// list takes the line's XML back into the fund.

#include "platform/db/DB.h"
#include "platform/db/DBCtrls.h"
#include "platform/host/FormBuilder.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDom.h"

#include <string>

// Created without owner by its document object (TZCFundLine1Document), which
// holds it; the controls and fields belong to the form. FCaptionModified
// holds while the name is the user's own (typed, or the line opened for
// editing); until then choosing an income code takes its description.
class TfrmZCFundLine1Document : public TStdSimpleDocDBForm {
public:
    explicit TfrmZCFundLine1Document(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCFundLine1Document"; }

    TField* cds_Doc_CAPTION;
    TField* cds_Doc_KADMD_CODE;
    TField* cds_Doc_KESD_CODE;
    TField* cds_Doc_KD_CODE;
    TTzFieldLabel* lblCaption;
    TTzDBEdit* edtCaption;
    TTzFieldLabel* lblKADMD_CODE;
    TTzFieldLabel* lblKESD_CODE;
    TTzFieldLabel* lblKD_CODE;
    TCheckBox* chkOutBudget;
    TCheckBox* chkSubject;
    TCheckBox* chkCity;
    TCheckBox* chkMunicipal;
    TCheckBox* chkColony;
    TDBReferenceEdit* edtKD_CODE;
    TDBReferenceEdit* edtKADMD_CODE;
    TDBReferenceEdit* edtKESD_CODE;

    bool CaptionModified() const { return FCaptionModified; }

    // The code edits open their classifications under the form's host object.
    using TStdSimpleDocDBForm::Init;
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;
    void FormToXML(const XmlElement& Element) override;
    void XMLToForm(const XmlElement& Element) override;
    std::string GetFormCaption(const XmlElement& Element, int Mode) override;
    // Validates only: the fund editor's list keeps the line.
    void Save() override;
    void Validate() override;

    void FormCreate(TObject* Sender) override;
    void edtCaptionKeyPress(TObject* Sender, char32_t& Key);
    void cds_Doc_KD_CODEChange(TField* Sender);
    void edtKD_CODERefToEdit(TObject* Sender, Variant& LookupResult, bool ToReference);

private:
    // The budget levels the line applies to.
    TRecordFlags FLevels;
    bool FCaptionModified = false;
};
