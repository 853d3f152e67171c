#pragma once
// TZCTargetProgramDocumentForm: the editor of one target program
// ("ZC_TARGET_PROGRAM"): name, realisation period, the approving legal act
// with its details in one read-only line, and the description.

#include "platform/db/DB.h"
#include "platform/db/DBCtrls.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/StdCtrls.h"

#include <string>

// Created without owner by its document object (TZCTargetProgramDocument),
// which holds it; controls and fields belong to the form. The details line
// is rebuilt whenever the act changes (also when a record is loaded) from
// the planning data module's legal acts and the server's act type.
class TZCTargetProgramDocumentForm : public TStdSimpleDocDBForm {
public:
    explicit TZCTargetProgramDocumentForm(TComponent* AOwner);
    std::string ClassName() const override { return "TZCTargetProgramDocumentForm"; }

    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;
    void FormCreate(TObject* Sender) override;
    // Fills edtAct from the chosen act; a failed act-type request leaves it
    // empty and reaches the caller.
    void edtLawActChange(TObject* Sender);

    TField* cds_Doc_ID;
    TField* cds_Doc_VERSION;
    TField* cds_Doc_CAPTION;
    TField* cds_Doc_RELIZ_DATE;
    TField* cds_Doc_PL_LAWACT_ID;
    TField* cds_Doc_DESCRIPTION;
    TTzFieldLabel* lblCaption;
    TTzDBEdit* edtCaption;
    TTzFieldLabel* lblRelizDate;
    TTzDBEdit* edtRelizDate;
    TTzFieldLabel* lblLawAct;
    TDBReferenceEdit* edtLawAct;
    TLabel* lblAct;
    TEdit* edtAct;
    TTzFieldLabel* lblDescription;
    TTzDBEdit* edtDescription;
};

namespace ZCTargetProgramDocument_Form {

// The details of legal act ActID: "№<number> от <date>г., <caption>", preceded
// by "<type caption>; <issuing bodies>; " when the act has a type (read from
// the server). Empty when the act is not among the planning data module's acts.
std::string LawActDetails(int64_t ActID);

} // namespace ZCTargetProgramDocument_Form
