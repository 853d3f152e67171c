#pragma once
// TfrmZCBudgetDocument: the editor of one interacting budget ("ZC_BUDGET"):
// the host budget it stands for, shown with its parent budget and territory.

#include "platform/db/DB.h"
#include "platform/db/DBCtrls.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDom.h"

#include <string>

// Created without owner by its document object (TZCBudgetDocument), which
// holds it; the controls and fields belong to the form. The budget picker
// offers only budgets of the kind and financial year of the user's budget,
// as they were when Init ran.
class TfrmZCBudgetDocument : public TStdSimpleDocDBForm {
public:
    explicit TfrmZCBudgetDocument(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCBudgetDocument"; }

    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;
    void XMLToForm(const XmlElement& Element) override;
    void FormToXML(const XmlElement& Element) override;

    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void cmbBudgetClick(TObject* Sender);
    // The picker's parameter text: BUDGKIND and FINYEAR of the user's budget.
    void SetBudgetRefParams();
    // The chosen budget's parent and territory in the read-only edits.
    void ShowBudgetAttributes();

    TField* cds_Doc_ID;
    TField* cds_Doc_VERSION;
    TField* cds_Doc_BUDGET_ID;
    TLabel* lblParentBudget;
    TReferenceEdit* edtParentBudget;
    TTzFieldLabel* lblBudget;
    TDBReferenceEdit* cmbBudget;
    TLabel* lblTerritory;
    TReferenceEdit* edtTerritory;
    TLabel* lblTerritoryCode;
    TReferenceEdit* edtTerritoryCode;
};
