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
//   ZCParamValList_Form_Sheets.cpp   opening a column's sheet, the host
//                                    event, the conversion of old books
//   ZCParamValList_Form_Totals.cpp   the totals row, footers, custom values
//                                    and the decimals of each column
//   ZCParamValList_Form_Auto.cpp     the automatic IBR, INP and NP
//   ZCParamValList_Form_Grid.cpp     form settings, the register, the grid's
//                                    look and the window's actions

#include "Analysis/CCConversionResult.h"
#include "Indicators/ZCParamValEditor_Frame.h"
#include "Indicators/ZCParamValHelpers.h"
#include "Planning/PlanningUtils.h"
#include "Planning/ZelcorClasses.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdcustomform.h"
#include "Spreadsheet/ExcelUtils.h"
#include "Spreadsheet/SpreadSheetCellData.h"
#include "platform/reports/Tzexcelrep.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/rtl/Bcd.h"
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
#include <optional>
#include <set>
#include <string>
#include <vector>

// The item of a template menu that opens the template picker.
inline constexpr const char* AllTemplatesCaption = "Шаблоны расчетных таблиц";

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
    // The calculation-sheet and Excel helpers of an index ("1".."71",
    // "IBR", "INP"); null for any other index or a column without one.
    IParamValSheetHelper* SheetHelperOf(const std::string& Index) const;
    IParamValBookHelper* BookHelperOf(const std::string& Index) const;
    // The result field and the caption of column 1..71; empty for any other.
    std::string GetFieldNameByIndex(int N) const;
    std::string GetColumnCaption(int N) const;
    // A sheet exists for the index and calculation sheets are on.
    bool IsCustomCalcCurrentSheetEnabled(const std::string& Index);
    void mnuXLEditClick(TObject* Sender);
    void mnuXLEditIBRClick(TObject* Sender);
    void mnuXLEditINPClick(TObject* Sender);
    // Opens the column's sheet on Template, or the template picker for
    // "Шаблоны расчетных таблиц".
    void XLEditClick(const std::string& Template, const std::string& Index);
    // Results of the columns' sheets and books, and the template picked.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data, bool& Processed) override;
    void actXLEditUpdate(TObject* Sender);
    void actXLRecalcUpdate(TObject* Sender);
    void mnuSelectXLEditColumnPopup(TObject* Sender);

    // ---- Column sheets: description, parameters and conversion ----
    // Prepares the sheet of PARAM_ID in Params on Template, shown when
    // AShow, else read back into the lines at once; the sheet's XML text
    // when the helper then holds one.
    std::string GetCalcBook(const std::string& Template, const std::string& Params, bool AShow);
    // The template an old Excel book of PARAM_ID converts to, as "1=name".
    std::string GetTemplate(const std::string& Params);
    std::string GetDocumentHead();
    // A converted sheet of PARAM_ID into its helper and the lines.
    void SetCalcBook(const std::string& CalcBook, const std::string& Params);
    std::string GetTemplateCaption() const;
    // Name=Key comma text in, Name=Value comma text out.
    std::string GetCustomParams(const std::string& Params);
    void GetHeadXML(const XmlElement& XML);
    void GetDataXML(const XmlElement& XML);
    void SetDataXML(const XmlElement& XML);

    // ---- Automatic IBR, INP and NP ----
    void actRecalcIndexUpdate(TObject* Sender);
    void actRecalcIndexExecute(TObject* Sender);
    // The current row (in edit state) of a type-1 or type-2 window.
    void CalcRowAutomatic();
    void CalcIBRGeometricMean(TBcd& Value);
    void CalcINPAverage(TBcd& Value);
    void CalcNPSum(TBcd& Value);
    // The lines' sum of FieldName into the totals row.
    void UpdateTotalsField(const std::string& FieldName);
    // "Слишком большое значение" for a flag 1, else the formatted value.
    void frEditorcdsLinesValAmountGetText(TField* Sender, std::string& Text, bool DisplayText);

    // ---- Totals, footers and column precision ----
    // The totals of the accepted filter from the server into the totals row.
    void LoadTotals();
    void frEditorGridGetFooterParams(TObject* Sender, int DataCol, int Row, TColumnEh* Column, TFont* AFont,
                                     TColor& Background, TAlignment& Alignment, TGridDrawState State,
                                     std::string& Text);
    std::string GetCustomValues(int RowID, const std::string& FieldName);
    void SetCustomValues(const std::string& FieldName, const std::string& Value);
    static std::string GetBaseFieldName(const std::string& Name);
    // "ZC_PARAMAVAL_" type "_" fund "_" field.
    std::string GetPrecisionParamName(const std::string& FieldName) const;
    void ApplyColumnPrecisions();
    // A right-button click on a decimal column's title asks for its decimals.
    void frEditorGridTitleClick(TColumnEh* Column);

    // ---- Form settings, register, grid ----
    // The host's key followed by "_type" and the type: each type keeps its own.
    std::string GetFormRegistryKey() const override;
    void GetFormParams(TStrings& Params) override;
    void SetFormParams(const TStrings& Params) override;
    // The host's restore of the stored settings (also the one FormShow
    // runs): the filter edits keep the filter the window was opened with.
    void RestoreParams();
    void CallPrintSetup() override;
    // Unsaved rows: OK drops them and closes, Cancel keeps the window.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void frEditorRefreshActionExecute(TObject* Sender);
    void frEditorSaveActionExecute(TObject* Sender);
    void frEditorSetupGridActionExecute(TObject* Sender);
    void frEditorcdsLinesFilterRecord(TDataSet* DataSet, bool& Accept);
    void actPrintDocsUpdate(TObject* Sender);
    // The register of the rows through the report component.
    void actPrintDocsExecute(TObject* Sender);
    void frEditorGridGetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                                   TGridDrawState State);
    void frEditorcdsLinesZCBudget_LUGetText(TField* Sender, std::string& Text, bool DisplayText);
    void frEditorcdsLinesAfterOpen(TDataSet* DataSet);
    void frEditorcdsLinesAfterRefresh(TDataSet* DataSet);
    // Columns whose Excel helper holds a book are read-only.
    void UpdateCalcBookColumns();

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
    void BindEditor();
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
    // The row's type; a row added in the grid carries the window's.
    int64_t RowType() const;
    // The helper of Index with the result and base fields of the sheet.
    struct TSheetColumn {
        IParamValSheetHelper* Helper = nullptr;
        std::string ResultField;
        std::string BaseField;
    };
    TSheetColumn SheetColumnOf(const std::string& Index) const;
    // The template-menu XML of the type.
    std::string TemplateMenuXML() const;
    // The caption of the grid column showing Field.
    std::string ColumnTitle(const std::string& Field) const;
    // An Excel book reported closed with code 0.
    void ExcelBookClosed(IClientObject* Sender, const std::string& Name);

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
    // The Excel helpers whose book came back changed since the lines were
    // loaded: the save stores their books with the values.
    std::set<const IParamValBookHelper*> FChangedBooks;
};

// The module object: owns the form and forwards to it the host's filter
// presets, the conversion of old Excel books, the calculation sheets'
// callbacks and the Excel books' head.
class TZCParamValModule : public TClientObject,
                          public ILoadFilterParams,
                          public ICustomCalcConversionResult,
                          public ISpreadSheetCallback,
                          public IExcelCalculable {
public:
    void InternalInit() override;
    void loadFilterParams(const std::string& Params, bool EditMode) override;
    std::string getCalcBook(const std::string& Template, const std::string& Params) override;
    void setCalcBook(const std::string& CalcBook, const std::string& Params) override;
    std::string getTemplate(const std::string& Params) override;
    std::string getDocumentHead() override;
    std::string GetCustomParams(const std::string& Params) override;
    std::string getCustomValues(int32_t RowID, const std::string& FieldName) override;
    void setCustomValues(const std::string& FieldName, const std::string& Value) override;
    void GetHeadXML(const XmlElement& XML) override;
    void GetDataXML(const XmlElement& XML) override;
    void SetDataXML(const XmlElement& XML) override;
    TfrmZCParamValList* ParamValForm() const;

protected:
    void* GetInterface(const TGUID& Iid) override;

private:
    // The conversion of old books reads and writes the engine's sheet; the
    // columns keep the spreadsheet package's.
    TSpreadSheetCellData FConversion;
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

// The geometric mean's root: Product to the power 1 / Count in extended
// precision, taken back as a double; nothing when it has no real value (a
// negative Product above the first power, an infinity). Zero for no count.
std::optional<TBcd> GeometricMean(const TBcd& Product, int Count);

// Hands the creators of TZCParamValModule and TZCParamValReference to Registry.
void RegisterParamValClasses(ZelcorClasses::TClassRegistry& Registry);

} // namespace ZCParamValList_Form
