#pragma once
// The source-data indicators ("Показатели исходных данных", reference
// "ZC_SRCPARAMVAL"): the module and the picker that open the list, and the
// list itself with its filter panel, the value lines of the record under the
// cursor ("Значения", loaded once the cursor rests), the reference filter that
// binds the filter to named function parameters, and the selection that
// hands the chosen rows back as parameter texts.
//
// The record document and the value-line document are opened through the
// host kernel by the reference name, as every list opens its documents.

#include "Planning/DayAndMonth_Frame.h"
#include "Planning/PlStdList_Form.h"
#include "Planning/PlanningUtils.h"
#include "platform/analysis/Ccreferencefilter.h"
#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Referenceedit.h"
#include "platform/rtl/DateUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Timers.h"
#include "platform/vcl/TzControls.h"

#include <cstdint>
#include <memory>
#include <string>

// The list form. Owned by its host object (the module, or the picker), which
// creates it without owner; owns its filter controls, the lines store and
// data set, the timer and the reference filter. The list data set lies over
// the form's own store (the module) or PlanningDM().ndsZCSrcParamVal (the
// picker), which outlives the form.
//
// The lines panel always shows the lines of one record: LinesRecordID(). A
// cursor move restarts the 500 ms timer, whose firing loads the lines of the
// record then current; whoever asks for the lines before it fires (the picker's
// budgets) gets the current record's, loaded at once.
class TfrmZCSrcParamValList : public TPlStdListForm {
public:
    explicit TfrmZCSrcParamValList(TComponent* AOwner);
    ~TfrmZCSrcParamValList() override;
    std::string ClassName() const override { return "TfrmZCSrcParamValList"; }

    void Init(const std::string& AEditorName, IClientObject* AObj, const std::string& AEditParams,
              bool AIsReference) override;

    // The planning kind of the "OWNER" parameter; -1 without one.
    int FormOwnerID() const { return FformOwnerID; }

    // ---- Filter (list request) ----
    void InitFilterParams() override;
    bool GetAutoOpen() override;
    // Opened for a custom calculation the list never loads by itself, picker or not.
    bool GetIsAutoRefresh() override;
    // Also the lines' layout, under the form's key + "\gridLines"; the host's
    // close saves them.
    void SaveParams() override;
    void LoadParams() override;
    void FormCreate(TObject* Sender) override;
    // The host's showing, then LoadParams.
    void FormShow(TObject* Sender) override;
    void cmbDateKindChange(TObject* Sender);
    void act_RestoreFilterExecute(TObject* Sender) override;
    void chkForAllBudgetsClick(TObject* Sender);
    void tbCCRecalcClick(TObject* Sender);
    void GridDblClick(TObject* Sender) override;
    void cdsCalcFields(TDataSet* DataSet);
    void cdsFilterRecord(TDataSet* DataSet, bool& Accept);

    // ---- Value lines ----
    void LoadLines();
    // The budgets of the current record's lines as comma text; empty for a
    // record for all budgets.
    std::string GetBudgetIdList();
    // The record whose lines the panel holds (0: none).
    int64_t LinesRecordID() const { return FLinesRecordID; }
    void cdsAfterScroll(TDataSet* DataSet);
    void linesTimerTimer(TObject* Sender);
    void RefreshActionExecute(TObject* Sender) override;
    void DeleteActionExecute(TObject* Sender) override;
    void cdsAfterRefresh(TDataSet* DataSet);
    void RefreshList(bool AFromFirst) override;
    void cdsLinesCalcFields(TDataSet* DataSet);
    void cdsLinesPARAM_VALUEGetText(TField* Sender, std::string& Text, bool DisplayText);

    // ---- Reference filter and selection ----
    // What ILoadFilterParams hands the module: the filter from a parameter text.
    void ApplyFilterParams(const std::string& Params, bool EditMode);
    std::string GetRowFilterParams();
    std::string GetSelectedRowsFilterParams();
    bool IsSelectAllData() const;
    void refFilterSetControlValues(TObject* Sender, const std::string& ParamName, std::string& Value,
                                   bool& Handled);
    void refFilterGetControlValues(TObject* Sender, const std::string& ParamName, std::string& Value,
                                   bool& Handled);
    void refFilterAfterSetFilter(TObject* Sender);
    void SelectActionExecute(TObject* Sender) override;

    // The host event that hands the selected rows' parameter texts to the opener.
    static constexpr int SelectAllDataEvent = 13;

    // ---- Filter panel ----
    TLabel* lblZCSrcRefKind = nullptr;
    TReferenceEdit* edtZCSrcRefKind = nullptr;
    TCheckBox* chkNotZCSrcRefKind = nullptr;
    TLabel* lblPlanInRefKind = nullptr;
    TReferenceEdit* cmbPlanInRefKind = nullptr;
    TCheckBox* chkNotPlanInRefKind = nullptr;
    TCheckBox* chkForAllBudgets = nullptr;
    TLabel* lblBudget = nullptr;
    TReferenceEdit* cmbBudget = nullptr;
    TCheckBox* chkNotBudget = nullptr;
    TLabel* lblDateKind = nullptr;
    // "<все>", "Год", "Месяц", "Дата", "Квартал".
    TComboBox* cmbDateKind = nullptr;
    TLabel* lblDayFrom = nullptr;
    TfrDayAndMonth* frDayFrom = nullptr;
    TLabel* lblDayTill = nullptr;
    TfrDayAndMonth* frDayTill = nullptr;
    TLabel* lblYear = nullptr;
    TReferenceEdit* edtYear = nullptr;
    TLabel* lblPurposefulgrant = nullptr;
    TReferenceEdit* edtPurposefulgrant = nullptr;
    TCheckBox* chkPurposefulgrant = nullptr;
    TLabel* lblUnit = nullptr;
    TReferenceEdit* edtUnit = nullptr;
    TCheckBox* chkNotUnit = nullptr;
    TLabel* lblSrc = nullptr;
    TReferenceEdit* cmbSrc = nullptr;
    TCheckBox* chkNotSrc = nullptr;
    TLabel* lblMnValueType = nullptr;
    TReferenceEdit* edtMnValueType = nullptr;
    TCheckBox* chkIsMonitoring = nullptr;
    TLabel* lblInputDateFrom = nullptr;
    TZCDateEdit* edtInputDateFrom = nullptr;
    TLabel* lblInputDateTo = nullptr;
    TZCDateEdit* edtInputDateTo = nullptr;
    TLabel* lblRepYear = nullptr;
    TReferenceEdit* edtRepYear = nullptr;
    TToolButton* tbCCRecalc = nullptr;

    // ---- List fields added on the client ----
    TField* cdsAllBudgets = nullptr;
    TField* cdsZC_BUDGET_ID_LIST = nullptr;
    TField* cdsDATE_CAPTION = nullptr;
    TField* cdsIsMonitoringClc = nullptr;
    TField* cdsMN_VALUETYPE_CAPTION = nullptr;
    TField* cdsprogressiveTotal = nullptr;

    // ---- Value lines ----
    TGroupBox* gbLines = nullptr;
    TNDBGrid* gridLines = nullptr;
    TNDataStore* ndsLines = nullptr;
    TNDataSet* cdsLines = nullptr;
    TDataSource* DataSourceLines = nullptr;
    TField* cdsLinesPARAM_VALUE = nullptr;
    TField* cdsLinesZCBudget_LU = nullptr;
    TField* cdsLinesOrg_LU = nullptr;
    TField* cdsLinesTerritoryCode = nullptr;
    TField* cdsLinesTerritoryCaption = nullptr;
    TTimer* linesTimer = nullptr;
    TCCReferenceFilter* refFilter = nullptr;

protected:
    void FillDataStoreParams() override;

private:
    void BuildFields();
    void BuildFilterPanel();
    void BuildLines();
    void BuildReferenceFilter();
    // The list parameters in their declared order, each present (empty when unset).
    void SetDataStoreParam(const std::string& Name, const std::string& Value);
    // The current record's flag; false without a record.
    bool CurrentForAllBudgets() const;
    // The panel is brought up to the current record when it shows another.
    void EnsureCurrentLines();

    bool FIsCallFromCustomCalc = false;
    int FformOwnerID = -1;
    bool FisLockPanelUpdate = false;
    int64_t FLinesRecordID = 0;
    // Counts the loads of the lines: an action that reloaded the list has loaded them.
    uint64_t FLinesLoads = 0;
    // Set while the list reloads: its own refresh event waits for the reload's end.
    bool FInRefreshList = false;
};

// Held by the host; owns the list form it creates in InternalInit. The host
// hands it filter texts through ILoadFilterParams (loadFilterParams), which
// the form applies.
class TZCSrcParamValModule : public TClientObject, public ILoadFilterParams {
public:
    void InternalInit() override;
    void loadFilterParams(const std::string& Params, bool EditMode) override;

protected:
    void* GetInterface(const TGUID& Iid) override;
};

// The picker over PlanningDM().ndsZCSrcParamVal; the form is made when first
// shown. "ZC_BUDGET_ID_LIST" answers the budgets of the current record's lines.
class TZCSrcParamValReference : public TStdReferenceObject {
public:
    void InternalInit() override;
    std::unique_ptr<TStdCustomForm> CreateListForm() override;
    Variant Get_FieldValues(const std::string& FieldNames) override;
};

namespace ZCSrcParamValList_Form {

// A filter edit's parameter: empty without a value, else the value, with a
// leading "!" (all but these) when the edit's "Кроме" box is checked.
std::string NegationParam(const std::string& Value, bool Except);
// The period a record shows: YYYY г., MMMM YYYY г., "Q квартал YYYY г." by
// its date kind (0, 1, 3), the short date for any other; empty without a date.
std::string DateCaption(TDateTime Date, int64_t DateKind);
// DATE_KIND of the date-kind box's item: "<все>" (0) empty, else the item
// index less one.
std::string DateKindParam(int ItemIndex);
// The territory code of an interacting budget's line: the code of the
// territory of its host budget; empty when a step finds nothing.
std::string GetTerritoryCode(const Variant& ZCBudgetID);
// The recipient of a value line: the CAPTION of the organisation ORG_ID
// when it is above 0; empty otherwise.
std::string GetOrgCaption(const TField* OrgID);
// The calculated fields of the value line DataSet is on: the recipient's
// caption into OrgLU, the territory code of its budget into TerritoryCode.
void CalcLineFields(TDataSet* DataSet, TField* OrgLU, TField* TerritoryCode);
// A line's value as the lines show and edit it: the field's display format,
// then, where the point separates the decimals, without trailing zeros.
// Empty for a null value.
std::string GetParamValueText(const TField* Value);

} // namespace ZCSrcParamValList_Form
