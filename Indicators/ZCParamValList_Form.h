#pragma once
// The indicator-values workstation: the form TfrmZCParamValList with its
// module object TZCParamValModule and its picker object TZCParamValReference.
//
// The workstation shows, for one fund, one version of the inter-budget
// relations, one planning year and one indicator type (1 IBR, 2 INP with
// the tax potential NP, 3 coefficients, 4 indicators, 5 indicators of
// investment financing per branch and expense type), a row per interacting
// budget (type 5: per investment project) with up to seventy indicator
// values, captioned from the fund's caption list of the type.
//
// One form, several groups of operations, one .cpp each:
//   ZCParamValList_Form.cpp          objects, creation, Init, showing, picker
//   ZCParamValList_Form_Columns.cpp  the indicator columns and the column menu
//   ZCParamValList_Form_Filter.cpp   filter changes, the full refresh, presets
//   ZCParamValList_Form_Rows.cpp     adding and deleting rows
//   ZCParamValList_Form_Save.cpp     the save request
//   ZCParamValList_Form_Calc.cpp     the columns' calculation sheets and Excel
//                                    books (behind ZCParamValHelpers.h)
//   ZCParamValList_Form_Totals.cpp   the totals row of the filter
// The automatic IBR/INP/NP calculation, the footers and precisions, the
// register and the grid's look come as groups of their own beside these.

#include "Indicators/ZCParamValEditor_Frame.h"
#include "Indicators/ZCParamValHelpers.h"
#include "Planning/PlanningUtils.h"
#include "Planning/ZelcorClasses.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdcustomform.h"
#include "platform/reports/Tzexcelrep.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The seventy indicator columns; index 71 of the helpers is the tax potential.
inline constexpr int ParamValColumnCount = 70;
inline constexpr int ParamValNPColumn = 71;

// Owned by its host object (module or picker), which makes it without owner.
// Owns its controls, the lines frame, the totals store and the helpers of the
// columns; holds its host object by plain reference (the object outlives it).
//
// The accepted filter (FOldFundValue .. FOldExpenseTypeValue) is the filter
// the lines were loaded with: every load, save and new row takes it, never
// what the filter edits show meanwhile. It changes only when the lines are
// loaded for a new filter; a change the user declines (or that fails) puts
// the edits back to it.
class TfrmZCParamValList : public TStdCustomForm, public IReferenceHandler {
public:
    explicit TfrmZCParamValList(TComponent* AOwner);
    ~TfrmZCParamValList() override;
    std::string ClassName() const override { return "TfrmZCParamValList"; }

    // The filter the lines were loaded with (the old-value fields).
    struct TAcceptedFilter {
        Variant Fund;
        Variant Ver;
        Variant Period;
        Variant DeptAffiliation;
        Variant ExpenseType;
    };

    // ---- Components ----
    TToolBar* ToolBar = nullptr;
    TToolButton* btnRefresh = nullptr;
    TToolButton* btnNew = nullptr;
    TToolButton* btnDelete = nullptr;
    TToolButton* btnSave = nullptr;
    TToolButton* btnCancel = nullptr;
    TToolButton* btnClose = nullptr;
    TToolButton* btnClone = nullptr;
    TToolButton* ToolButton13 = nullptr;
    TToolButton* btnXLRecalc = nullptr;
    TToolButton* btnPrint = nullptr;
    TToolButton* btnCCRecalc = nullptr;
    TToolButton* btnRecalcIndex = nullptr;
    TPanel* FilterPanel = nullptr;
    TLabel* lblZCFund = nullptr;
    TReferenceEdit* edtZCFund = nullptr;
    TLabel* lblZCVer = nullptr;
    TReferenceEdit* edtZCVer = nullptr;
    TLabel* lblPeriod = nullptr;
    TComboBox* edtPeriod = nullptr;
    TLabel* lblDeptAffiliation = nullptr;
    TReferenceEdit* edtDeptAffiliation = nullptr;
    TLabel* lblExpenseType = nullptr;
    TReferenceEdit* edtExpenseType = nullptr;
    TfrZCParamValEditor* frEditor = nullptr;
    TPanel* ReferencePanel = nullptr;
    TButton* btnSelect = nullptr;
    TButton* RefCancelButton = nullptr;
    // The register's report component (add-in "LUMO2.xla", section "Template").
    TTzExcelRep* TzExcelRep = nullptr;
    TNDataStore* TotalsDataStore = nullptr;
    TNDataSet* cdsTotals = nullptr;
    TActionList* ActionList = nullptr;
    TAction* actAddBudget = nullptr;
    TAction* actAddBudgetGroup = nullptr;
    TAction* actAddInvProj = nullptr;
    TAction* actDeleteSelected = nullptr;
    TAction* actDeleteBudget = nullptr;
    TAction* actDeleteBudgetGroup = nullptr;
    TAction* actCloneModule = nullptr;
    TAction* actXLEdit = nullptr;
    TAction* actXLRecalc = nullptr;
    TAction* actPrintDocs = nullptr;
    TAction* SelectAction = nullptr;
    TAction* actRecalcIndex = nullptr;
    TPopupMenu* AddMenu = nullptr;
    TPopupMenu* DelMenu = nullptr;
    TPopupMenu* mnuSelectXLEditColumn = nullptr;

    // ---- Objects, form and columns ----
    // The form parameters (PARAMVALTYPE, FUNDID, VERID, DEPTAFFILIATIONID,
    // EXPENSETYPEID, PERIOD, MULTISELECT), the columns, the presets of the
    // filter edits and the lines frame. Raises nothing of its own.
    void Init(IClientObject* AObj, const std::string& AEditParams, bool AIsReference);
    void FormCreate(TObject* Sender) override;
    // The caption by type, then the full refresh.
    void FormShow(TObject* Sender) override;
    // The helpers go with the window.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // The indicator columns of the fund edit's fund and the type: captions,
    // formats, the order of the fixed columns, frozen columns, footers.
    void SetupParamValColumns();
    // Frozen leading columns: the selection column and the fixed columns shown.
    void SetFrozenColumns();
    // The form's calculated fields of a line: the frame's.
    void frEditorcdsLinesCalcFields(TDataSet* DataSet);
    // 15 decimals with "planning.zc.refaccuracy.ext" = "1", else 6.
    int GetMaxAccuracy() const;

    // ---- Filter changes, refresh, second window ----
    void edtZCFundClick(TObject* Sender);
    void edtZCVerClick(TObject* Sender);
    void edtDeptAffiliationClick(TObject* Sender);
    void edtExpenseTypeClick(TObject* Sender);
    void edtPeriodChange(TObject* Sender);
    // The unsaved-changes question of a filter change: Yes saves, No drops
    // the changes, Cancel puts the edit back to OldValue.
    void ConfirmFilterChange(TControl* Edit, const Variant& OldValue);
    bool IsLinesModified() const;
    // Reloads the lines for the accepted filter, with the calculation books
    // and sheets of the columns and the totals. False when the user declined
    // to drop unsaved changes: nothing was reloaded.
    bool RefreshParamValList();
    // The column menu of the calculate button: one item per captioned column
    // (with its template sub-menu), and the amount items of types 1 and 2.
    void BuildXLEditMenu(TPopupMenu* Menu);
    void actXLEditExecute(TObject* Sender);
    // Opens another window of this object's class with the parameters of
    // this one's opening and ",CLONE=1".
    void actCloneModuleExecute(TObject* Sender);
    // The host's filter presets (NAME_ZC_FUND, NAME_ZC_VER, NAME_ZC_PERIOD,
    // NAME_CHECKBOX_NORMVALUE, NAME_TERRITORY), then the full refresh; a
    // declined refresh keeps the filter as it was.
    void LoadFilterParams(const std::string& Params);

    // ---- Picker (IReferenceHandler) ----
    void SetRefReadOnly(bool Value) override;
    void SetRefMultiSelect(bool Value) override;
    bool Select() override;
    bool Select(const std::string& KeyFields, const Variant& KeyValues) override;
    std::string GetFieldNames() override;
    Variant GetFieldValues(const std::string& FieldNames) override;
    // "Выбрать": a modal picker closes with OK, another one reports its
    // choice to its opener and closes. Enabled while the lines hold rows.
    void SelectActionExecute(TObject* Sender);
    void SelectActionUpdate(TObject* Sender);
    void RefCancelButtonClick(TObject* Sender);

    // ---- Adding, deleting and saving rows ----
    // Checks the filter and runs the budget selection dialog of Kind (1
    // budgets, 2 budget groups, 3 investment projects); IDs is the comma text
    // chosen, "-1" when cancelled.
    void SelectBudgets(int Kind, const std::string& Params, std::string& IDs);
    // One new row per id not yet in the lines, keyed by KeyFieldName.
    void AddParamValLines(const std::string& IDs, const std::string& KeyFieldName);
    void actAddBudgetExecute(TObject* Sender);
    void actAddBudgetGroupExecute(TObject* Sender);
    void actAddInvProjExecute(TObject* Sender);
    void actDeleteSelectedExecute(TObject* Sender);
    void actDeleteBudgetExecute(TObject* Sender);
    void actDeleteBudgetGroupExecute(TObject* Sender);
    // The three delete actions: enabled while the lines hold rows and the
    // frame is not read-only.
    void actDeleteSelectedUpdate(TObject* Sender);
    // The frame's save callback: the lines of the accepted filter, the held
    // calculation sheets and the totals rows in one "perform" of "ZC_PARAMVAL".
    void SaveParamValues();

    // ---- Calculation sheets and books of the columns ----
    // "Запустить пересчет зависимых данных": the sheets built on the values.
    void btnCCRecalcClick(TObject* Sender);
    bool IsCustomCalcEnabled() const;
    void CreateExcelHelpers();
    void FreeExcelHelpers();
    void CreateSpreadSheetHelpers();
    void FreeSpreadSheetHelpers();
    // Every sheet helper's link from the accepted filter.
    void SetCalcSheetLinks();
    // The base of the links: "ZCPARAMVAL=" type;fund;version;year;[branch;][expense type;].
    std::string CalcSheetLinkBase() const;
    // The template sub-menu of a column item (Index "1".."71", "IBR", "INP").
    void BuildTemplateSubMenu(TMenuItem* Item, const std::string& Index);
    // The totals of the accepted filter from the server into the totals row.
    void LoadTotals();

    // ---- State ----
    int64_t ParamValTypeID() const { return FParamValTypeID; }
    TAcceptedFilter AcceptedFilter() const;
    int FixedColCount() const { return FFixedColCount; }
    bool IsReference() const { return FIsReference; }
    bool RefMultiSelect() const { return FRefMultiSelect; }
    bool CalcTotalByFund() const { return FCalcTotalByFund; }
    const std::string& FilterTerritories() const { return FFilterTerritories; }
    // The ids taken from the form parameters and the filter edits (-1: none).
    int64_t FundID() const { return FFundID; }
    int64_t VerID() const { return FVerID; }
    int64_t PeriodID() const { return FPeriod; }
    int64_t DeptAffiliationID() const { return FDeptAffiliationID; }
    int64_t ExpenseTypeID() const { return FExpenseTypeID; }
    IParamValSheetHelper* SheetHelper(int Index) const;
    IParamValBookHelper* BookHelper(int Index) const;
    IParamValSheetHelper* SheetHelperIBR() const { return SSHelperIBR.get(); }
    IParamValSheetHelper* SheetHelperINP() const { return SSHelperINP.get(); }
    IParamValBookHelper* BookHelperIBR() const { return XLHelperIBR.get(); }
    IParamValBookHelper* BookHelperINP() const { return XLHelperINP.get(); }
    bool HasIBRCalcBook() const { return FHasIBRCalcBook; }
    bool HasINPCalcBook() const { return FHasINPCalcBook; }
    bool HasNPCalcBook() const { return FHasNPCalcBook; }

private:
    // The accepted filter with what goes with it, as one value to put back.
    struct TFilterState {
        TAcceptedFilter Accepted;
        int64_t FundID, VerID, Period, DeptAffiliationID, ExpenseTypeID;
        std::string FilterTerritories;
    };

    void BuildControls();
    void BuildActions();
    void BuildTotals();
    // One filter edit changed: the question, the new accepted value, the
    // columns, the menu and the refresh; a refresh that did not take place
    // puts the filter back.
    void FilterChanged(TControl* Edit, Variant& OldValue, int64_t& ID);
    TFilterState SaveFilterState() const;
    // The accepted filter, ids and edits as they were, with their columns and menu.
    void RestoreFilterState(const TFilterState& State);
    // The frame's load parameters from the accepted filter.
    std::string FrameLoadParams() const;
    // The fields a save sends per row (ZCParamValList_Form_Save.cpp).
    struct TSentField;
    std::vector<TSentField> SentFields() const;
    // The four checks of the accepted filter; VerMessage differs between
    // adding ("Не указана версия!") and saving.
    void CheckFilter(const char* VerMessage) const;

    bool FCalcTotalByFund = false;
    bool FSSHelpersInited = false;
    int64_t FParamValTypeID = -1;
    int64_t FFundID = -1;
    int64_t FVerID = -1;
    int64_t FPeriod = -1;
    int64_t FDeptAffiliationID = -1;
    int64_t FExpenseTypeID = -1;
    Variant FOldFundValue;
    Variant FOldVerValue;
    Variant FOldPeriodValue;
    Variant FOldDeptAffiliationValue;
    Variant FOldExpenseTypeValue;
    int FFixedColCount = 0;
    std::unique_ptr<TStringList> FCalcErrorList;
    std::string FFilterTerritories;
    bool FIsReference = false;
    bool FRestoreAll = false;
    bool FRefMultiSelect = true;
    bool FHasIBRCalcBook = false;
    bool FHasINPCalcBook = false;
    bool FHasNPCalcBook = false;
    // Entries 1..71 are used (0 stays empty), as the columns are numbered.
    std::array<std::unique_ptr<IParamValSheetHelper>, ParamValNPColumn + 1> SSHelper;
    std::array<std::unique_ptr<IParamValBookHelper>, ParamValNPColumn + 1> XLHelper;
    std::unique_ptr<IParamValBookHelper> XLHelperIBR;
    std::unique_ptr<IParamValBookHelper> XLHelperINP;
    std::unique_ptr<IParamValSheetHelper> SSHelperIBR;
    std::unique_ptr<IParamValSheetHelper> SSHelperINP;
};

// The module object: owns the form and forwards the host's filter presets to it.
class TZCParamValModule : public TClientObject, public ILoadFilterParams {
public:
    void InternalInit() override;
    void loadFilterParams(const std::string& Params, bool EditMode) override;
    TfrmZCParamValList* ParamValForm() const;

protected:
    void* GetInterface(const TGUID& Iid) override;
};

// The picker object of the same list: the form runs as a picker, and the
// fields named by the parameter text's GET_..._FROM_FILTER keys answer the
// filter edits' values instead of the picked rows'.
class TZCParamValReference : public TStdReferenceObject {
public:
    void InternalInit() override;
    Variant GetFieldValues(const std::string& FieldName) override;
    TfrmZCParamValList* ParamValForm() const;

private:
    bool FGetFundIdFromFilter = false;
    bool FGetVerIdFromFilter = false;
    bool FGetDeptaffiliationIdFromFilter = false;
    bool FGetExpenseTypeIdFromFilter = false;
};

namespace ZCParamValList_Form {

// The window caption of an indicator type ("не определено" for any other).
std::string TypeCaption(int64_t ParamValTypeID);

// Hands the creators of TZCParamValModule and TZCParamValReference to Registry.
void RegisterParamValClasses(ZelcorClasses::TClassRegistry& Registry);

} // namespace ZCParamValList_Form
