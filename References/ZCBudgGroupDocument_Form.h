#pragma once
// TfrmZCBudgGroupDocument: the editor of one budget group ("ZC_BUDGGROUP"):
// code, name and the interacting budgets that belong to it, and the save
// that asks the user before overriding the server's refusals.

#include "platform/db/DB.h"
#include "platform/db/DBCtrls.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Listframe.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDom.h"

#include <string>

// Created without owner by its document object (TZCBudgGroupDocument), which
// holds it; controls, fields and the member store belong to the form. The
// member store nds keeps each host budget once (a unique index on
// BUDGET_ID); a selection that would repeat one is refused whole.
//
// FIgnorUserException is the user's consent to override a refusal: set only
// by a Yes to the question and cleared again when that save is over, so it
// never travels with a later save.
class TfrmZCBudgGroupDocument : public TStdSimpleDocDBForm {
public:
    explicit TfrmZCBudgGroupDocument(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCBudgGroupDocument"; }

    void XMLToForm(const XmlElement& Element) override;
    void FormToXML(const XmlElement& Element) override;
    // The choice of "zc_budget_ref" joins the group.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override;
    // The host's save; refusals 3059, 3022 and 3033 are put to the user and,
    // on Yes, the save is sent again with "UPDATE_GROUP_FORCE" = "1".
    void OkActionExecute(TObject* Sender) override;

    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void ndsIndexViolation(TNDataStore* Sender, TNIndexDef* IndexDef);
    // Opens the picker of interacting budgets.
    void fr_LineNewActionExecute(TObject* Sender);

    bool IgnorUserException() const { return FIgnorUserException; }

    TField* cds_Doc_ID;
    TField* cds_Doc_VERSION;
    TField* cds_Doc_CODE;
    TField* cds_Doc_CAPTION;
    TField* cds_Doc_BUDGET_ID;
    TTzFieldLabel* lblCaption;
    TTzDBEdit* edt_Code;
    TTzFieldLabel* lblDescription;
    TTzDBEdit* edt_Caption;
    TLabel* lblBudgets;
    Tfr_List* fr_Line;
    // Member rows: BUDGET_ID, ID; shown by ID with the budget's name.
    TNDataStore* nds;
    TNDataSet* cds;

private:
    bool FIgnorUserException = false;
};

namespace ZCBudgGroupDocument_Form {

// The server refusals the user may override.
bool IsOverridableRefusal(int Code);

} // namespace ZCBudgGroupDocument_Form
