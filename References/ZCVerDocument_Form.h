#pragma once
// TfrmZCVerDocument: the editor of one version of inter-budget relations
// ("ZC_VER"): its name, its expense and income versions and, for a new
// version, what the server is to copy into it from an existing one.

#include "platform/db/DB.h"
#include "platform/db/DBCtrls.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDom.h"

#include <string>

// Created without owner by its document object (TZCVerDocument), which
// holds it; controls and fields belong to the form. The copy options are
// controls only, not record fields: they travel as extra attributes of the
// saved record while chkCopyDocs is checked. An existing version is edited
// with the copy group switched off.
class TfrmZCVerDocument : public TStdSimpleDocDBForm {
public:
    explicit TfrmZCVerDocument(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCVerDocument"; }

    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;
    void XMLToForm(const XmlElement& Element) override;
    void FormToXML(const XmlElement& Element) override;
    // Required fields, then a source version when copying.
    void Validate() override;

    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    // Switches the copy group with chkCopyDocs.
    void chkCopyDocsClick(TObject* Sender);
    // The daughter-documents rule, for chkImportSubsidy, chkImportSubvention
    // and chkAutoProcess.
    void chkImportSubsidyClick(TObject* Sender);

    TField* cds_Doc_ID;
    TField* cds_Doc_VERSION;
    TField* cds_Doc_CAPTION;
    TField* cds_Doc_DESCRIPTION;
    TField* cds_Doc_EXPVER_ID;
    TField* cds_Doc_INCVER_ID;
    TTzFieldLabel* lblCaption;
    TTzDBEdit* edtCaption;
    TTzFieldLabel* lblDescription;
    TTzDBEdit* edtDescription;
    TTzFieldLabel* lblExpVer;
    TDBReferenceEdit* edtExpVer;
    TTzFieldLabel* lblIncVer;
    TDBReferenceEdit* edtIncVer;
    TCheckBox* chkCopyDocs;
    TGroupBox* gbCopyDocs;
    TLabel* lblFromVer;
    TReferenceEdit* edtFromVer;
    TLabel* lblFromFund;
    TReferenceEdit* edtFromFund;
    TCheckBox* chkAutoProcess;
    TGroupBox* gbImportRefs;
    TCheckBox* chkParamValType1;
    TCheckBox* chkParamValType2;
    TCheckBox* chkParamValType3;
    TCheckBox* chkParamValType4;
    TGroupBox* gbImportDocs;
    TCheckBox* chkImportSubsidy;
    TCheckBox* chkImportSubvention;
    TCheckBox* chkCopyDaughterly;

private:
    void ApplyDaughterlyRule();
};

namespace ZCVerDocument_Form {

// Enables or disables every control inside Group, at any depth; nested
// group boxes are walked, not switched themselves. Edits become read-only
// and take the read-only colour.
void SwitchGroupControls(TWinControl* Group, bool Enabled);

} // namespace ZCVerDocument_Form
