#pragma once
// TfrmZCSubFinDocList: the register of subsidy or subvention financing
// documents, one row per document line, with the financing filters, the
// recalculation of the data that depend on these documents and the creation
// of budget requests and assignment notes from a processed document.

#include "platform/budget/Budgetcodesfilterframe.h"
#include "platform/db/DB.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdlistform.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/TzControls.h"

#include <cstdint>
#include <string>
#include <vector>

// Owned by its module object, which creates it without owner; owns its
// store, data set, filter controls, the budget-code filter frame and the
// popup items it appends (taken out and freed again on every popup). Holds
// the module's object by plain reference.
//
// The concrete registers (TfrmZCSubventionFKList, TfrmZCSubsidyFSSRList) give
// the store's provider and add their own filter or column.
class TfrmZCSubFinDocList : public TStdDocListForm {
public:
    explicit TfrmZCSubFinDocList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCSubFinDocList"; }

    void FormCreate(TObject* Sender) override;
    using TStdDocListForm::Init;
    void Init(const std::string& AEditorName, IClientObject* AObj, const std::string& AEditParams,
              const std::vector<int64_t>& AUsedClasses) override;
    void InitFilterParams() override;
    void SetDataStoreParams() override;
    void GetFormParams(TStrings& Params) override;
    void SetFormParams(const TStrings& Params) override;
    void FormShow(TObject* Sender) override;
    // The pickers' parameters of every filter edit.
    virtual void SetFilterRefParams();
    void cdsCalcFields(TDataSet* DataSet) override;
    TNIndexDef* DocStoreGetPrimaryIndex(TNDataStore* Sender);

    void btnCCRecalcClick(TObject* Sender);
    void edtApproveBudgetDateFromClick(TObject* Sender);
    void edtApproveBudgetDateToClick(TObject* Sender);
    void mnu_popupPopup(TObject* Sender) override;
    void CreatePlanAssDocOnClick(TObject* Sender);
    // A new expense document of class "8" or "9" opened from the current row
    // (or shown again when it is open).
    void InsertToZCDoc(const std::string& DocClass, const std::string& CalcMethod);
    // Expense documents of class "8" or "9" created on the server from the
    // current row's document, in the status the user chooses.
    void CreateAssDocuments(const std::string& DocClass);
    // Restores the filters, then takes those a calculation sheet hands over.
    void LoadCCFilterParams(const std::string& Params);

    // ---- Components ----
    TField* cdsID;
    TField* cdsDOCUMENT_ID;
    TField* cdsDOCUMENTCLASS_ID;
    TField* cdsDISPSTATUS_ID;
    TField* cdsLINE_NUMBER;
    TField* cdsLINE_COUNT;
    TField* cdsAMOUNT;
    TField* cdsAMOUNT2YEAR;
    TField* cdsAMOUNT3YEAR;
    TField* cdsESTIMATE_ID;
    TField* cdsESTKIND_ID;
    TField* cdsVERTREE_ID;
    TField* cdsVARIANT_ID;
    TField* cdsZC_BUDGET_ID;
    TField* cdsZC_BUDGET_LU;
    TField* cdsVertreeCaption_Calc;
    TField* cdsVariantCaption_Calc;

    TReferenceEdit* edtZCVer;
    TReferenceEdit* edtZCBudget;
    TReferenceEdit* edtFund;
    TReferenceEdit* edtVerTree;
    TReferenceEdit* edtVariant;
    TReferenceEdit* edtExtStatus;
    TZCDateEdit* edtApproveBudgetDateFrom;
    TZCDateEdit* edtApproveBudgetDateTo;
    TReferenceEdit* edtSpDocTemplate;
    TReferenceEdit* edtPlPermission;
    TReferenceEdit* edtWarrantCode;
    Tfr_ExpBudgetCodesFilter* fr_BudgetCodesFilter;
    TToolButton* btnCCSeparator;
    TToolButton* btnCCRecalc;
    TAction* actCCRecalc;

protected:
    // A filter's picker parameters.
    struct TFilterRef {
        TReferenceEdit* Edit;
        const char* Params;
    };
    // Every filter edit with its picker parameters, in the filter table's order.
    virtual std::vector<TFilterRef> FilterRefs() const;
    // The saved filters (form parameter "<name>.Value"), in their order.
    virtual std::vector<TReferenceEdit*> SavedFilters() const;
    // The grid's column of Field goes right after the column of After.
    void PlaceColumnAfter(const std::string& Field, const std::string& After);

private:
    void BuildFields();
    void BuildFilters();
    void ClearPopupItems();
    TMenuItem* AddPopupItem(TMenuItem* Parent, const std::string& Name, const std::string& Caption,
                            bool WithClick);

    // The items the last popup appended, first to last; the menu's root owns them.
    std::vector<TMenuItem*> FPopupItems;
};

namespace ZCSubFinDocList_Form {

// The row is a document in this status once its processing is finished.
inline constexpr int64_t StatusProcessed = 10;

// What a menu item of the creation commands asks for: the class ("8" a
// budget request, "9" an assignment note, empty for neither) and whether it
// opens a new document from the source document's blanks (else the server
// creates them by the recipients' blanks).
struct TAssCommand {
    std::string DocClass;
    bool FromEstimate = false;
};
TAssCommand ParseAssCommand(const std::string& ItemName);

} // namespace ZCSubFinDocList_Form
