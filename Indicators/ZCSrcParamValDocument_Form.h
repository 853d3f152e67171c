#pragma once
// The source-data record document ("Показатель исходных данных", reference
// "ZC_SRCPARAMVAL"): the record's attributes, its period, its value lines
// (per interacting budget, organisation or territory, or one value for all
// budgets) and its monitoring attributes. The form reads the record from the
// record XML the host loads and writes it back; saving is the host's.
//
// Record XML: the record fields as attributes, with DATE_KIND, FORALLBUDGETS,
// VIEW_SUM and the monitoring attributes IS_MONITORING, INPUT_DATE, REP_YEAR,
// MN_VALUETYPE_ID; one child ZC_SRCPARAMVAL_LINE holding a ZC_SRCPARAMVAL_LINE
// element per value line (ZC_BUDGET_ID, PARAM_VALUE, ORG_ID, TERRITORY_ID,
// RATIO_ERROR_VALUE, ABSOLUTE_ERROR_VALUE, TEXT_VALUE). A record for all
// budgets has exactly one line, ZC_BUDGET_ID "0", with TEXT_VALUE or
// PARAM_VALUE. Numbers are written with the decimal point.
//
// The form is split: ZCSrcParamValDocument_Form.cpp (controls, record XML,
// lines) and ZCSrcParamValDocument_Form_Monitoring.cpp (the monitoring
// attributes and the checks before saving).

#include "Planning/DateKind_Frame.h"
#include "platform/db/DB.h"
#include "platform/db/DBCtrls.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Listframe.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TzControls.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <string>

// Created without owner by its document object, which holds it; owns its
// controls, the lines store and data set and the lines frame. Reads the
// host's reference stores (PlanningDM(), ClientDM(), StdDM()), which outlive it.
//
// The monitoring state is the check box chkMonitoring with the chosen
// collection parameter; SyncMonitoringState brings the rest in step with
// them on every click of the box. The lines frame's parameter text for the
// line editor accumulates SETTINGS, IS_NEED_ERROR and TEXT_VALUE_LIST.
class TfrmZCSrcParamValDocument : public TStdSimpleDocDBForm {
public:
    explicit TfrmZCSrcParamValDocument(TComponent* AOwner);
    ~TfrmZCSrcParamValDocument() override;
    std::string ClassName() const override { return "TfrmZCSrcParamValDocument"; }

    // ---- The host's document cycle ----
    using TStdSimpleDocDBForm::Init;
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;
    void XMLToForm(const XmlElement& Element) override;
    void FormToXML(const XmlElement& Element) override;
    // The required fields, then the monitoring checks.
    void Validate() override;
    // A copied record keeps its period.
    void SetDefaultValues() override;
    // The pickers' choices become lines; every result refreshes the sum.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override;

    // ---- Value lines ----
    void UpdateValueControls();
    // One line per identifier (comma text) that has none yet, value 0.
    void AddBudgetLines(const std::string& IDs);
    // Before the frame adds the line editor's line: a comma list of budgets
    // becomes a line per budget that has none; a line whose budgets all have
    // one already is refused with FLinesIndexViolationError.
    void LinesBeforeAddRow(TObject* Sender, const XmlElement& Row, int64_t RowID, bool& Allow);
    void UpdateSumFooter();
    void AddLinesFromBudgetsActionExecute(TObject* Sender);
    void AddLinesFromGroupBudgetsActionExecute(TObject* Sender);
    void fr_LineGridMouseDown(TObject* Sender);
    void fr_LineGridDblClick(TObject* Sender);
    void fr_LineGridExit(TObject* Sender);
    void cdsLinesCalcFields(TDataSet* DataSet);
    void cdsLinesAfterPost(TDataSet* DataSet);
    void cdsLinesPARAM_VALUEGetText(TField* Sender, std::string& Text, bool DisplayText);
    void ndsLinesIndexViolation(TNDataStore* Sender, TNIndexDef* IndexDef);
    void chkForAllBudgetsClick(TObject* Sender);
    void chkViewSumClick(TObject* Sender);
    void frDateKind1edtDateChange(TObject* Sender);
    void frDateKind1edtYearExit(TObject* Sender);

    // The message a repeated line raises (it follows the collection level).
    const std::string& LinesIndexViolationError() const { return FLinesIndexViolationError; }
    bool InsertCopy() const { return FInsertCopy; }

    // ---- Monitoring ----
    // "monitoring.on" is "1" and the chosen reference-data type has MONITORING_ACTIVE "1".
    bool IsMonitoringKind() const;
    void UpdateMonitoringControls();
    void SyncMonitoringState();
    void LoadTextValueList();
    // Every Name=Value pair of Text set in the line editor's parameter text.
    void MergeLineEditorParams(const std::string& Text);
    static void SetRefEditEnabled(TCustomReferenceEdit* Edit, bool Enabled);
    void chkMonitoringClick(TObject* Sender);
    void edtPlanInRefKindChange(TObject* Sender);
    void edtMonitoringParamChange(TObject* Sender);
    void edtMnGroupLevelChange(TObject* Sender);
    void edtMnValueTypeChange(TObject* Sender);

    // ---- Record fields ----
    TField* cds_Doc_ZC_SRCREFKIND_ID = nullptr;
    TField* cds_Doc_SRC_DATE = nullptr;
    TField* cds_Doc_DATE_KIND = nullptr;
    TField* cds_Doc_PLANINREFSRC_ID = nullptr;
    TField* cds_Doc_UNIT_ID = nullptr;
    TField* cds_Doc_PURPOSEFULGRANT_ID = nullptr;
    TField* cds_Doc_PLANINREFKIND_ID = nullptr;
    TField* cds_Doc_ID = nullptr;
    TField* cds_Doc_VERSION = nullptr;
    TField* cds_Doc_IS_MONITORING = nullptr;
    TField* cds_Doc_MN_VALUETYPE_ID = nullptr;
    TField* cds_Doc_INPUT_DATE = nullptr;
    TField* cds_Doc_REP_YEAR = nullptr;
    TField* cds_Doc_MONITORING_PARAM_ID = nullptr;

    // ---- Controls ----
    TTzFieldLabel* lblZCSrcRefKind = nullptr;
    TDBReferenceEdit* edtZCSrcRefKind = nullptr;
    TTzFieldLabel* lblPlanInRefKind = nullptr;
    TDBReferenceEdit* edtPlanInRefKind = nullptr;
    TTzFieldLabel* lblMonitoringParam = nullptr;
    TDBReferenceEdit* edtMonitoringParam = nullptr;
    TTzFieldLabel* lblMnValueType = nullptr;
    TDBReferenceEdit* edtMnValueType = nullptr;
    TGroupBox* gbParams = nullptr;
    TfrDateKind* frDateKind1 = nullptr;
    TTzFieldLabel* lblUnit = nullptr;
    TDBReferenceEdit* edtUnit = nullptr;
    TTzFieldLabel* lblRepYear = nullptr;
    TReferenceEdit* edtRepYear = nullptr;
    TTzFieldLabel* lblPlanInRefSrc = nullptr;
    TDBReferenceEdit* edtPlanInRefSrc = nullptr;
    TTzFieldLabel* lblPurposefulGrant = nullptr;
    TDBReferenceEdit* edtPurposefulGrant = nullptr;
    TCheckBox* chkMonitoring = nullptr;
    TLabel* lblMnGroupLevel = nullptr;
    TReferenceEdit* edtMnGroupLevel = nullptr;
    TCheckBox* chkProgressiveTotal = nullptr;
    TLabel* lblInputDate = nullptr;
    TZCDateEdit* edtInputDate = nullptr;
    TCheckBox* chkForAllBudgets = nullptr;
    TTzNumEdit* edtForAllBudgets = nullptr;
    TComboBox* cmbForAllBudgetsTextValue = nullptr;
    Tfr_List* fr_Line = nullptr;
    TCheckBox* chkViewSum = nullptr;
    TAction* AddLinesFromBudgetsAction = nullptr;
    TAction* AddLinesFromGroupBudgetsAction = nullptr;
    // The New button's menu while lines are per interacting budget.
    TPopupMenu* pmNewLine = nullptr;

    // ---- Value lines ----
    TNDataStore* ndsLines = nullptr;
    TNDataSet* cdsLines = nullptr;
    TField* cdsLinesPARAM_VALUE = nullptr;
    TField* cdsLinesZCBudget_LU = nullptr;
    TField* cdsLinesOrg_LU = nullptr;
    TField* cdsLinesTerritoryCode = nullptr;
    TField* cdsLinesTerritory_LU = nullptr;

private:
    void BuildRecord();
    void BuildLines();
    void BuildMonitoring();
    // The chosen reference-data type, collection parameter and level as text; empty for none.
    std::string PlanInRefKindID() const;
    std::string MonitoringParamID() const;
    // The line whose budget, organisation and territory these are (no
    // organisation or territory and 0 are the same); -1 for none.
    int FindLine(const std::string& Budget, const std::string& Org, const std::string& Territory) const;
    // A record field set in code: the record goes into edit state.
    void SetRecordField(TField* Field, const std::string& Value);
    // What unticking "мониторинг" does to the lines: false when the user keeps them.
    bool ConfirmLinesCleared();
    void ShowMonitoringControls(bool Monitoring);
    void LoadMonitoring(const XmlElement& Element);
    void WriteMonitoring(const XmlElement& Element);
    void ValidateMonitoring();

    bool FInsertCopy = false;
    std::string FLinesIndexViolationError;
    // Set while the host reads the record into the fields: the bound edits'
    // change handlers must not take the record apart meanwhile.
    bool FReadingRecord = false;
    // Set during XMLToForm: what loading runs keeps the record's lines.
    bool FLoading = false;
    // The collection parameter whose text list the form holds, and the list.
    std::string FTextValueListParam;
    // The type and parameter the monitoring state was last brought in step with.
    std::string FSyncedKind;
    std::string FSyncedParam;
    std::string FTextValueList;
    bool FTextValueListLoaded = false;
};

// Held by the host; owns the form it creates in InternalInit.
class TZCSrcParamValDocument : public TStdDocument {
public:
    void InternalInit() override;
};

namespace ZCSrcParamValDocument_Form {

// What a line that repeats another's key raises, by the collection level.
inline constexpr const char* BudgetLineExists =
    "Расшифровка с таким взаимодействующим бюджетом и получателем уже существует";
inline constexpr const char* OrgLineExists = "Расшифровка с такой организацией уже существует";
inline constexpr const char* TerritoryLineExists = "Расшифровка с такой территорией уже существует";

// The budgets of the budget groups (comma text of identifiers) as the
// server expands them: the reply's BUDG_ID_LIST. A failed request raises
// the server's error.
std::string GetBudgetListFromGroups(const std::string& GroupIDs);

// A number text as the record writes it: the decimal point, no grouping,
// an exponent written out; Text is read in either separator. Text that is
// no number comes back as it is.
std::string RecordNumberText(const std::string& Text);

// Column of the record ID (decimal text) of a host reference data set, as
// text; empty for no ID or no such record.
std::string StoreValue(TDataSet* DataSet, const std::string& ID, const std::string& Column);

} // namespace ZCSrcParamValDocument_Form
