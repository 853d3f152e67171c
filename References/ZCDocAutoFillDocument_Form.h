#pragma once
// TfrmZCDocAutoFillDocument: the editor of one document auto-fill setting
// ("ZC_DOCAUTOFILL"): its fund, the expense and income coordinates and the
// levels of interacting budgets it applies to.

#include "platform/budget/Profileview.h"
#include "platform/db/DB.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Listframe.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDom.h"

#include <string>

// Created without owner by its document object (TZCDocAutoFillDocument),
// which holds it; controls, fields and the level store belong to the form.
// The levels travel in the record as one child element
// "ZC_DOCAUTOFILL_BUDGLEVEL" of rows of the same name; they are added only
// through the budget-level picker, the form's child "ZC_DOCAUTOFILL_BUDGLEVEL",
// and never twice.
class TfrmZCDocAutoFillDocument : public TStdSimpleDocDBForm {
public:
    explicit TfrmZCDocAutoFillDocument(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCDocAutoFillDocument"; }

    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;
    void XMLToForm(const XmlElement& Element) override;
    void FormToXML(const XmlElement& Element) override;
    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    // The picker's choice arrives here.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override;

    // Opens the budget-level picker.
    void frBudgLevelNewActionExecute(TObject* Sender);
    // Appends the levels of the comma text that are not in the list yet.
    void AddBudgLevels(const std::string& IDs);

    TField* cds_Doc_ID;
    TField* cds_Doc_VERSION;
    TField* cds_Doc_ZC_FUND_ID;
    TField* cds_Doc_BUDGET_ID;
    TField* cds_Doc_ZC_BUDGET_ID;
    TTzFieldLabel* lblZCFund;
    TDBReferenceEdit* edtZCFund;
    TLabel* lblBudgLevel;
    Tfr_List* frBudgLevel;
    TLabel* lblExpense;
    TCoordinateForm* pnlExpense;
    TLabel* lblIncome;
    TCoordinateForm* pnlIncome;
    TNDataStore* ndsBudgLevel;
    TNDataSet* cdsBudgLevel;
};

namespace ZCDocAutoFillDocument_Form {

// The name of the budget-level picker among the form's children, and of the
// level container and rows in the record.
inline constexpr const char* BudgLevelName = "ZC_DOCAUTOFILL_BUDGLEVEL";

} // namespace ZCDocAutoFillDocument_Form
