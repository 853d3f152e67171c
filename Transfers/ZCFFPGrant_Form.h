#pragma once
// TfrmZCFFPGrantList: the equalisation-grant workstation ("Расчет дотаций из
// ФФП"). For one fund of financial support, one version of the relations
// between budgets and one planning year it holds the grant record (fund
// amount, part amounts, levelling criteria) and one line per recipient
// budget, laid out by the fund's parts, stages and additional normatives.
//
// One form, its operations grouped by file:
//   ZCFFPGrant_Form.cpp          controls, Init and the pool of line columns
//   ZCFFPGrant_Form_Load.cpp     RefreshData: the grant record, fund and lines
//   ZCFFPGrant_Form_Columns.cpp  part, stage and normative columns, part tabs
//   ZCFFPGrant_Form_CalcMenu.cpp the calculation menu's templates
//   ZCFFPGrant_Form_Grid.cpp     sum columns, column precision, active column
//   ZCFFPGrant_Form_Helpers.cpp  the sheet helpers, links, switches
//   ZCFFPGrant_Form_Calc.cpp     the calculation menu's commands
//   ZCFFPGrant_Form_Excel.cpp    the Excel books' helpers and the rows they get
//   ZCFFPGrant_Form_Notify.cpp   results of the children coming back
//   ZCFFPGrant_Form_Ranks.cpp    budget provision, index and ranks
//   ZCFFPGrant_Form_CalcForms.cpp calculation forms on the amount edits
//   ZCFFPGrant_Form_Filter.cpp   fund, version, year and budget filters, rollback
//   ZCFFPGrant_Form_Select.cpp   the picker's reference handler
//   ZCFFPGrant_Form_Totals.cpp   calculated fields, totals by fund, precision
//   ZCFFPGrant_Form_Save.cpp     SaveData and the calculation forms' update
//   ZCFFPGrant_Form_Checks.cpp   fund balance, checks and the amount edits
//   ZCFFPGrant_Form_Lock.cpp     the lock, the user's form parameters, closing
//   ZCFFPGrant_Form_Documents.cpp the resulting documents
//   ZCFFPGrant_Form_Print.cpp    normative records and the printed register
//   ZCFFPGrant_Form_Events.cpp   showing, closing, restoring the settings
//   ZCFFPGrant_Form_Sheets.cpp   calculation sheets prepared with their cell templates
//   ZCFFPGrant_Form_Custom.cpp   the sheets' custom values and parameters, legacy books
//   ZCFFPGrant_Form_Rules.cpp    column editing rules, the active correction column
// A group that is added brings its own file and declares its operations
// below under its heading.
//
// Owned by its host object (the module or the picker), which creates it
// without owner; holds that object by plain reference. Owns its controls
// (through the component tree), the lines frame, the helper objects and
// the lists below. FPartsXML and FNormsXML hold documents of their own,
// replaced by every load.

#include "Planning/PlanningUtils_CalcForm.h"
#include "PlanningTools/DataSetLazyCache_Object.h"
#include "Spreadsheet/SpreadSheetCellData.h"
#include "Transfers/ZCFFPGrantEditor_Frame.h"
#include "Transfers/ZCFFPGrantHelpers.h"
#include "platform/db/DBGridEh.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Clientobj.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdcustomform.h"
#include "platform/reports/Tzexcelrep.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/HashedStringList.h"
#include "platform/rtl/Variant.h"
#include "platform/server/Nerror.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TzControls.h"
#include "platform/xml/XmlDom.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A field and its sum over the lines (the argument of GetFieldsSum).
struct TFieldRec {
    TField* Field = nullptr;
    Currency Sum;
};
using TFieldArr = std::vector<TFieldRec>;

namespace ZCFFPGrant_Form {

// The stage column of part P, stage S and pair Q + 1 (Q 0: the grant, 1: the
// level of budget provision): "PART" + (10(P-1) + 2(S-1) + Q + 1) + "_TOTAL".
std::string GetStageFieldName(int PartNo, int StageNo, int Pair);
// The decimals a numeric line field carries: those of its edit format (set
// per column), else its size; 0 for other fields.
int FieldScale(const TField* Field);
// Float, currency, BCD and FMT BCD fields: those whose decimals are set per column.
bool IsAmountField(const TField* Field);
// The system parameter that holds the decimals of a line column of a fund.
std::string PrecisionKey(const std::string& FundID, const std::string& FieldName);

// What a run of a piece opens: the sheet bridge (shown to the user, or
// prepared unseen) and the piece's Excel book. Without calculation sheets
// the book; with them the sheet, or, for the first planning year's current
// item of a piece that has no sheet but a stored book, that book.
struct TPieceRoute {
    bool Sheet = false;
    bool ShowSheet = false;
    bool Book = false;
    friend bool operator==(const TPieceRoute&, const TPieceRoute&) = default;
};
TPieceRoute PieceRoute(bool CustomCalc, bool SheetExists, bool BookStored, bool FirstYear,
                       bool TemplateChosen);

} // namespace ZCFFPGrant_Form

class TfrmZCFFPGrantList : public TStdCustomForm, public IReferenceHandler {
public:
    static constexpr int PartCount = 5;
    static constexpr int StageCount = 5;

    explicit TfrmZCFFPGrantList(TComponent* AOwner);
    ~TfrmZCFFPGrantList() override;
    std::string ClassName() const override { return "TfrmZCFFPGrantList"; }

    // ---- Set-up (ZCFFPGrant_Form.cpp) ----
    // AObj the object's host interface, AEditParams its parameter text,
    // AIsReference true for the picker. Builds the column pool once, loads
    // the accepted filter and applies the budget filter.
    void Init(IClientObject* AObj, const std::string& AEditParams, bool AIsReference);

    // ---- Loading (ZCFFPGrant_Form_Load.cpp) ----
    // Reads the grant record, the fund's structure and normatives and the
    // lines for the accepted filter (FOld...), and lays the fund out.
    void RefreshData();

    // ---- Part, stage and normative columns (ZCFFPGrant_Form_Columns.cpp) ----
    static std::string GetPartSumFieldName(int PartNo);
    static std::string GetLevellingFieldName(int PartNo);
    static std::string GetNormSumFieldName();
    static std::string GetStageSubColumnFieldName(int PartNo, int StageNo, int Pair);
    // The visible fields of part P's stage columns (or of NORM1..NORM20) whose tag is in Tags.
    std::string GetPartFieldNames(int PartNo, const std::vector<int>& Tags) const;
    std::string GetNormFieldNames(const std::vector<int>& Tags) const;
    std::string GetPartName(int PartNo) const;
    std::string GetStageName(int PartNo, int StageNo) const;
    bool ShowStages(int PartNo) const;
    bool PartVisible(int PartNo) const;
    int GetLastVisibleStage(int PartNo) const;
    int GetPreviousPartNo(int PartNo) const;
    // XMLSource: the grant record of the load (may be null).
    void VisualizeFundParts(const XmlElement& XMLSource);
    void VisualizeFundNorms();
    // Every pool column of Prefix ("PART", "LEVELLING", "NORM") that Shown
    // (";"-list) does not name, ";"-separated.
    static std::string GetHiddenFieldNames(const std::string& Shown, const std::string& Prefix,
                                           int Count);
    void HideFooters();
    void SetNoFracFormat();
    void StageAmountSetText(TField* Sender, const std::string& Text);
    void cdsFundBeforeInsert(TDataSet* DataSet);
    void NormRateGetText(TField* Sender, std::string& Text, bool DisplayText);
    void NormRateSetText(TField* Sender, const std::string& Text);
    // Share-based stage amounts of part P follow its amount edit.
    void edtFundChange(TObject* Sender);

    // ---- Calculation menu (ZCFFPGrant_Form_CalcMenu.cpp) ----
    void XLMenuPopup(TObject* Sender);
    void FillCalcMenuItem(TMenuItem* Item);

    // ---- Lines grid (ZCFFPGrant_Form_Grid.cpp) ----
    TFMTBCDField* AddCalcColumn(const std::string& FieldName, const std::string& Caption);
    void ApplyColumnPrecisions();
    void ShowActiveColumn();

    // ---- Helpers of the pieces (ZCFFPGrant_Form_Helpers.cpp) ----
    void CreateSheetHelpers();
    void FreeSheetHelpers();
    void SetHelpersLink();
    IFFPGrantCalcSheet* GetSheetHelper(const std::string& SheetName) const;
    std::string GetSheetTemplateName(const std::string& SheetName) const;
    bool IsCustomCalcEnabled() const;
    bool IsCustomCalcCurrentSheetEnabled(const std::string& SheetName) const;
    bool IsWrelArmChecksEnabled() const;
    // The helpers of a piece; null when none was made.
    TExcelHelper* XLHelper(TFFPGrantPiece Piece) const;
    IFFPGrantCalcSheet* SSHelper(TFFPGrantPiece Piece) const;
    void loadFilterParams(const std::string& Params, bool EditMode);

    // ---- Budget provision, index and ranks (ZCFFPGrant_Form_Ranks.cpp) ----
    void SetBudgProvisionVisible(bool Visible);
    void SetColumnVisible(const std::string& FieldName, bool Visible);
    void actRecalcIndexUpdate(TObject* Sender);
    void actRecalcIndexExecute(TObject* Sender);
    void actRecalcRankUpdate(TObject* Sender);
    void actRecalcRankExecute(TObject* Sender);

    // ---- Calculation forms on the amount edits (ZCFFPGrant_Form_CalcForms.cpp) ----
    // The two buttons of each amount edit, made once with the form.
    void CreateCalcFormButtons();
    // Opens the edit's calculation form; Automatic computes it at once, unseen.
    void OpenCalcForm(TTzNumEdit* Edit, bool Automatic);
    void CalcFormButtonClick(TObject* Sender);
    void DeleteCalcFormButtonClick(TObject* Sender);
    void DeleteCalcForm(TTzNumEdit* Edit, const std::string& FieldName);
    void UpdateCalcFormDeleteButtons();
    void UpdateCalcFormButtons();
    void LayoutCalcFormButtons(TTzNumEdit* Edit, TEditButton* Button);
    bool IsAmountFromCalcSheet(TTzNumEdit* Edit);
    // "B0" for the fund amount, "B1".."B5" for the parts; empty for other controls.
    std::string GetCalcFormMnemonic(const TTzNumEdit* Edit) const;
    // The amount's caption without its trailing colon.
    std::string GetAmountCaption(const TTzNumEdit* Edit) const;
    // The grant record's field holding the edit's calculation-form id; empty for other controls.
    std::string GetCalcFormFieldName(const TTzNumEdit* Edit) const;
    void CheckAmountsPositive();
    void CheckCalcFormCycles();
    // The result of a closed calculation-form child taken into its amount
    // edit (event 0, a child "pl_calcform_doc_<edit>"); the edit, or null
    // when the event is no such result.
    TTzNumEdit* TakeCalcFormResult(IClientObject* Sender, int EventCode);

    // ---- Filters and rollback (ZCFFPGrant_Form_Filter.cpp) ----
    bool HasUnsavedChanges() const;
    void edtZCFundClick(TObject* Sender);
    void edtZCVerClick(TObject* Sender);
    void edtPeriodClick(TObject* Sender);
    void frEditorRefreshActionExecute(TObject* Sender);
    void SaveRollbackValues();
    void RollbackFilter();
    static void SetRefEditSilently(TCustomReferenceEdit* Edit, const Variant& Value);
    static void SetComboSilently(TCustomComboBox* Combo, int Value);
    void ApplyBudgetFilter();
    void edtZCBudgetClick(TObject* Sender);
    void actRestoreFilterExecute(TObject* Sender);
    void frEditorcdsLinesFilterRecord(TDataSet* DataSet, bool& Accept);
    // The budget filter lets the lines of this interacting budget show.
    bool BudgetPassesFilter(const std::string& InteractingBudget) const;
    void actFilterExecute(TObject* Sender);

    // ---- Selection mode (ZCFFPGrant_Form_Select.cpp) ----
    void SetRefReadOnly(bool Value) override;
    void SetRefMultiSelect(bool Value) override;
    bool Select() override;
    bool Select(const std::string& KeyFields, const Variant& KeyValues) override;
    std::string GetFieldNames() override;
    Variant GetFieldValues(const std::string& FieldNames) override;
    void SelectActionUpdate(TObject* Sender);
    void SelectActionExecute(TObject* Sender);
    void RefCancelButtonClick(TObject* Sender);

    // ---- Calculated fields, totals by fund, column precision (ZCFFPGrant_Form_Totals.cpp) ----
    // The lines' calculated fields: the part and normative sums, the grant
    // of the line and the grant without the additional normative, the level
    // of the active stage, the ranks; served from the lazy cache during walks.
    void frEditorcdsLinesCalcFields(TDataSet* DataSet);
    // What the calculated fields of a line are computed from: the sum
    // fields, the shown grant (tag 1) and normative (tag 4) columns, the
    // budget provision and the active stage's level. Valid until the
    // columns change (the next load).
    struct TLineCalc {
        std::array<TField*, PartCount> PartSum{};
        std::array<std::vector<TField*>, PartCount> PartGrants;
        TField* NormSum = nullptr;
        std::vector<TField*> NormSums;
        TField* Provision = nullptr;
        TField* ActiveStage = nullptr;
    };
    // A line's calculated values as its fields hold them; empty: null.
    struct TLineValues {
        std::array<std::optional<TBcd>, PartCount> PartSum;
        std::optional<TBcd> NormSum;
        Currency LineFundAmount;
        std::optional<Currency> GrantSumExclAddNorm;
        std::optional<Currency> BudgProvision;
        std::optional<Currency> RelBudgProvision;
    };
    // The value of a field in the line at hand (0 for null).
    using TLineValue = std::function<TBcd(const TField* Field)>;
    TLineCalc LineCalc() const;
    static TLineValues CalcLineValues(const TLineCalc& Calc, const TLineValue& Value);
    // The fields LineCalc chooses from, found by name, as long as the lines'
    // fields stay the same (LineCalc runs for every line calculated).
    struct TLineFieldPool {
        uint64_t Generation = 0;
        std::array<TField*, PartCount> PartSum{};
        std::array<std::vector<TField*>, PartCount> PartGrants;
        TField* NormSum = nullptr;
        std::vector<TField*> NormSums;
        TField* Provision = nullptr;
    };
    const TLineFieldPool& LineFieldPool() const;
    mutable TLineFieldPool FLineFieldPool;
    // The sums of the current line's shown grant columns of part P (tag 1)
    // and of its shown normative sums (tag 4), as exact decimals.
    TBcd GetPartTotal(int PartNo) const;
    TBcd GetNormsTotal() const;
    void frEditorcdsLinesAfterOpen(TDataSet* DataSet);
    void frEditorcdsLinesAfterRefresh(TDataSet* DataSet);
    void frEditorcdsLinesZCBudget_LUGetText(TField* Sender, std::string& Text, bool DisplayText);
    void frEditorGridGetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont,
                                   TColor& Background, TGridDrawState State);
    void frEditorGridGetFooterParams(TObject* Sender, int DataCol, int Row, TColumnEh* Column,
                                     TFont* AFont, TColor& Background, TAlignment& Alignment,
                                     TGridDrawState State, std::string& Text);
    // The footers of a fund that totals by fund, without its total lines.
    void RecalcFooterSums();
    // A right-button click on an amount column's title sets its decimals.
    void frEditorGridTitleClick(TColumnEh* Column);
    void frEditorSetupGridActionExecute(TObject* Sender);
    // The order of the lines of a fund that totals by fund.
    static constexpr const char* BudgetTreeIndex = "ROW_NUM;ZC_FFPGRANT_ID;ZC_BUDGET_ID";
    // A line of level 5 of a fund that totals by fund: the total of its group.
    bool IsTotalLine(const std::string& BudgetLevel) const;

    // ---- Saving (ZCFFPGrant_Form_Save.cpp) ----
    // The lines frame's save callback: the grant record, its lines and the
    // changed calculation sheets in one perform request, then the changed
    // calculation forms of the amount edits.
    void SaveData();
    // Stores the edit's calculation form when it was changed; FieldName is
    // its identifier field in the grant record.
    void UpdateCalcForms(TObject* Edit, const std::string& FieldName);

    // ---- Fund balance and checks before saving (ZCFFPGrant_Form_Checks.cpp) ----
    void frEditorSaveActionExecute(TObject* Sender);
    void frEditorCancelActionExecute(TObject* Sender);
    // False when the user declined a question; raises for a refusal.
    bool ValidateBeforeSave();
    bool CheckFunds();
    bool ArmChecks();
    // Column sums over the lines shown, rounded to two decimals; the total
    // lines of a fund that totals by fund never count, ExcludeMunicipal
    // leaves out every line of level 5.
    Currency GetFieldSum(const std::string& FieldName, bool ExcludeMunicipal);
    Currency GetFieldSum(TField* Field, bool ExcludeMunicipal);
    void GetFieldsSum(TFieldArr& AFields, bool ExcludeMunicipal);
    // Two decimals, halves away from zero.
    static Currency RoundSum(Currency X);
    void edtFundAmountEnter(TObject* Sender);
    void edtFundAmountExit(TObject* Sender);
    void edtLevelling1Enter(TObject* Sender);
    void edtLevelling1Exit(TObject* Sender);
    // Runs every calculated form of the amount edits but Excluded, twice over.
    void RecalcForms(TObject* Excluded);
    void actRecalcFormsExecute(TObject* Sender);
    void actSetPrecisionLevelingExecute(TObject* Sender);

    // ---- Lock, form parameters and closing (ZCFFPGrant_Form_Lock.cpp) ----
    void actLockEditUpdate(TObject* Sender);
    // Runs after the check mark toggled: the balance check, the mark put
    // back when it is declined.
    void actLockEditExecute(TObject* Sender);
    // The lines may not be edited: locked, or (unless ignored) the current
    // line pays a negative transfer.
    bool IsLineLocked(bool IgnoreNegativeTransfer) const;
    void GetFormParams(TStrings& Params) override;
    // Restores the filter, lock and criteria decimals; reloads nothing.
    void SetFormParams(const TStrings& Params) override;
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    // ---- Resulting documents (ZCFFPGrant_Form_Documents.cpp) ----
    void actCreateDocsUpdate(TObject* Sender);
    void actCreateDocsExecute(TObject* Sender);
    // The request that creates the documents of every line (the budget
    // filter aside, total lines never); RegisterMode is
    // "zelcor.arm.register.income", AllocationAllowed whether allocation
    // documents may be made.
    XmlElement BuildDocumentsTask(const std::string& RegisterMode, bool AllocationAllowed);

    // ---- Normative records and the printed register (ZCFFPGrant_Form_Print.cpp) ----
    void actCreateNormAssignExecute(TObject* Sender);
    void actPrintUpdate(TObject* Sender);
    void actPrintExecute(TObject* Sender);
    // The TASK of the planning year shown; null when the grid gives none.
    XmlElement GetPeriodPrintData();
    // The print data of part P's calculation sheet; null without one.
    XmlElement GetPartPrintData(int PartNo);
    std::string GetPrintHeaderParams();
    std::string GetPrintCellParams(const std::string& FieldName);
    std::string GetPrintFooterParams(const std::string& FieldName, const std::string& Value);
    void PrintJobDone(const std::string& Result, const ENError* E);

    // ---- Form events (ZCFFPGrant_Form_Events.cpp) ----
    void FormShow(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // The host's command that returns the form to its stored settings: the
    // filter on screen stays, the lines reload. (The stored parameters are
    // first restored once by Init, through the base's RestoreParams.)
    void RestoreParams();
    void btnCCRecalcClick(TObject* Sender);

    // ---- Calculation sheets and their cell templates (ZCFFPGrant_Form_Sheets.cpp) ----
    // Prepares the sheet that Params' PARAM_ID names from TemplateName and,
    // when Show, opens it; the text of the helper's local sheet (with Show
    // false the sheet's values are taken into the lines and the sheet dropped).
    std::string GetCalcBook(const std::string& TemplateName, const std::string& Params, bool Show);
    // The body of GetCalcBook for a known helper: the sheet document opened, or null.
    ComPtr<IDocument> PrepareCalcSheet(const std::string& TemplateName, const std::string& Params,
                                       bool Show, IFFPGrantCalcSheet* Helper);
    // The cell templates of the sheets, written into List.
    void BuildPartCellTemplates(int PartNo, TStrings& List);
    void BuildAddNormCellTemplates(TStrings& List);
    void BuildRegionalAddNormCellTemplates(TStrings& List);
    void BuildFundAmountCellTemplates(TStrings& List);
    void BuildNegTransfertCellTemplates(TStrings& List);
    void BuildBudgProvisionCellTemplates(TStrings& List);
    // The part sets its stages out: flagged, provision view on, a stage named.
    bool PartShowsStages(int PartNo) const;

    // ---- Custom values and the conversion-result interface (ZCFFPGrant_Form_Custom.cpp) ----
    std::string GetCustomParams(const std::string& Params);
    std::string getCustomValues(int32_t RowID, const std::string& FieldName);
    // A value that is not a number is refused with a message and changes nothing.
    void setCustomValues(const std::string& FieldName, const std::string& Value);
    // The conversion of legacy books reads and writes the engine's
    // calculation sheet: getCalcBook hands the prepared sheet in that form,
    // setCalcBook types a converted one back into the sheet it was handed.
    std::string getCalcBook(const std::string& Template, const std::string& Params);
    void setCalcBook(const std::string& CalcBook, const std::string& Params);
    std::string getTemplate(const std::string& Params);
    std::string getDocumentHead();
    // The custom value's edit (levelling, part amounts, ten per cent, rest,
    // fund amount); null for other names.
    TTzNumEdit* CustomValueEdit(const std::string& FieldName) const;

    // ---- Column editing rules and the active column (ZCFFPGrant_Form_Rules.cpp) ----
    // The piece whose Excel book a column or sheet name belongs to; none for others.
    std::optional<TFFPGrantPiece> GetXLPieceByField(const std::string& Name) const;
    // The Excel helper of that piece, null when none.
    auto GetXLHelperByField(const std::string& Name) const {
        const std::optional<TFFPGrantPiece> Piece = GetXLPieceByField(Name);
        return Piece ? XLHelper(*Piece) : nullptr;
    }
    // The calculated columns are typed over only while the line is not
    // locked and their piece has no stored Excel book.
    void UpdateColumnsReadOnly();
    bool IsBudgCorrectColumn(const TColumnEh* Column) const;
    // The headless grid's pointer stands on its current cell.
    TColumnEh* GetColumnUnderMouse() const;
    void frEditorGridPopupMenuPopup(TObject* Sender);
    void actSetActiveColumnExecute(TObject* Sender);

    // ---- Running a piece's calculation (ZCFFPGrant_Form_Calc.cpp) ----
    // The commands of the calculation menu's sub-items (Sender a sub-item,
    // its parent the piece's item, its hint the template name); an item
    // without sub-items runs its piece's current calculation itself.
    void mnuPart1Click(TObject* Sender);
    void N7Click(TObject* Sender);
    void N8Click(TObject* Sender);
    void mnuAddNormClick(TObject* Sender);
    void mnuFundAmountClick(TObject* Sender);
    void mnuNegTransClick(TObject* Sender);
    void mnuBudgProvisionClick(TObject* Sender);
    // Parts are calculated in order: raises unless the nearest earlier named
    // part has a sum that is not zero in some line. The cursor stays.
    void CheckPreviousPartCalculated(int PartNo);

    // ---- Excel calculation books (ZCFFPGrant_Form_Excel.cpp) ----
    void FreeXLHelpers();
    // The ten helpers made anew from the fund just loaded, each with its book.
    void RecreateXLHelpers();
    void CreatePartXLHelpers();
    void CreateAddNormXLHelper();
    void CreateOtherXLHelpers();
    // The stage entries of a header list (RangesToShow) and the stage ranges
    // a part's book hides (RangesToHide); nothing unless both are given.
    void FillStageNames(int PartNo, TStrings* RangesToShow, TStrings* RangesToHide);
    // The rows handed to an Excel calculation book (IExcelCalculable).
    void GetHeadXML(const XmlElement& XML);
    void GetDataXML(const XmlElement& XML);
    void SetDataXML(const XmlElement& XML);

    // ---- Results of the children (ZCFFPGrant_Form_Notify.cpp) ----
    // Sheets, Excel books and calculation forms closed by the user hand
    // their results to the helper or edit of their piece.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override;

    // ---- Controls ----
    TToolBar* ToolBar;
    TToolButton* tbRefresh;
    TToolButton* tbCreateDocs;
    TToolButton* tbRestoreFilter;
    TToolButton* tbFilter;
    TToolButton* tbSave;
    TToolButton* tbCancel;
    TToolButton* tbClose;
    TToolButton* tbLockEdit;
    TToolButton* tbXLEdit;
    TToolButton* tbRecalcForms;
    TToolButton* tbPrint;
    TToolButton* btnCCRecalc;
    TToolButton* btnRecalcIndex;
    TToolButton* btnRecalcRank;
    TPanel* pnlTop;
    TLabel* lblZCBudget;
    TReferenceEdit* edtZCBudget;
    TLabel* lblZCBudgGroup;
    TReferenceEdit* edtZCBudgGroup;
    TfrZCFFPGrantEditor* frEditor;
    TPanel* pnlBottom;
    TLabel* lblZCFund;
    TReferenceEdit* edtZCFund;
    TLabel* lblZCVer;
    TReferenceEdit* edtZCVer;
    TLabel* lblFundAmount;
    TTzNumEdit* edtFundAmount;
    TLabel* lblPeriod;
    TComboBox* edtPeriod;
    TPanel* pnlFunds;
    TPageControl* pcFund;
    // Part p (index p - 1): its tab, amount, levelling criterion, stage grid.
    std::array<TTabSheet*, PartCount> tsFund{};
    std::array<TLabel*, PartCount> lblFund{};
    std::array<TTzNumEdit*, PartCount> edtFund{};
    std::array<TLabel*, PartCount> lblLevelling{};
    std::array<TTzNumEdit*, PartCount> edtLevelling{};
    std::array<TGroupBox*, PartCount> gbxFund{};
    std::array<TDBGridEh*, PartCount> grdFund{};
    std::array<TNDataStore*, PartCount> strFund{};
    std::array<TNDataSet*, PartCount> cdsFund{};
    std::array<TDataSource*, PartCount> dsFund{};
    TPanel* pnlAddFields;
    TLabel* lblRest;
    TTzNumEdit* edtRest;
    TLabel* lbl10Percent;
    TTzNumEdit* edt10Percent;
    TPanel* ReferencePanel;
    TButton* SelectButton;
    TButton* RefCancelButton;
    TTzExcelRep* TzExcelRep;

    TActionList* ActionList;
    TAction* actRestoreFilter;
    TAction* actLockEdit;
    TAction* actXLEdit;
    TAction* actCreateDocs;
    TAction* actSetActiveColumn;
    TAction* actFilter;
    TAction* actRecalcForms;
    TAction* SelectAction;
    TAction* actCreateNormAssign;
    TAction* actPrint;
    TAction* actRecalcIndex;
    TAction* actRecalcRank;
    TAction* actSetPrecisionLeveling;
    TAction* actClose;
    TPopupMenu* CreateMenu;
    TPopupMenu* ppmPrecisionLevel;
    TPopupMenu* XLMenu;
    TMenuItem* mnuPart1;
    TMenuItem* N7;
    TMenuItem* N8;
    TMenuItem* mnuPart2;
    TMenuItem* mnuAddNorm;
    TMenuItem* mnuNegTrans;
    TMenuItem* mnuPart3;
    TMenuItem* mnuPart4;
    TMenuItem* mnuPart5;
    TMenuItem* mnuBudgProvision;
    TMenuItem* mnuFundAmount;
    // mnuPart1..mnuPart5 by part number - 1.
    std::array<TMenuItem*, PartCount> mnuPart{};

    // ---- Own fields ----
    bool FCalcTotalByFund = false;
    Variant FID = Variant::MakeNull();
    Variant FOldFundValue = Variant::MakeNull();
    Variant FOldVerValue = Variant::MakeNull();
    Variant FOldPeriodValue = Variant::MakeNull();
    Variant FRollbackFundValue = Variant::MakeNull();
    Variant FRollbackVerValue = Variant::MakeNull();
    Variant FRollbackPeriodValue = Variant::MakeNull();
    Currency FOldFundAmount;
    Currency FOldLevellingAmount;
    Currency FNegTransfertAmountSum;
    TStringList FBudgFiltList;
    XmlElement FPartsXML;
    XmlElement FNormsXML;
    std::string FActiveField;
    bool FBudgProvisionVisible = false;
    bool FShowAddNormExtended = false;
    TField* FActiveStageField = nullptr;
    TField* FActiveStageFieldForRank = nullptr;
    // edtFund1..edtFund5, edtFundAmount.
    std::array<TTzNumEdit*, PartCount + 1> FFundEditArray{};
    bool FIsReference = false;
    bool FIsRefMultiSelect = false;
    bool FRestoreAll = false;
    bool FDistributionOnStage = false;
    int FGlobalPartNo = 0;
    // The sheets handed to conversions, until their results come back.
    TSpreadSheetCellData FConversionSheets;
    THashedStringList FRelBudgProvisionList;
    THashedStringList FBudgProvisionList;
    bool FHasBudgProvisionCalcBook = false;
    std::unique_ptr<TDataSetLazyCache> FDataSetLazyCache;
    THashedStringList FSavedFields;
    // The last reload stopped on an error half way: the window mixes the old
    // grant with the new, so nothing is saved until a reload completes.
    bool FLoadIncomplete = false;
    std::unique_ptr<TExcelHelper> Part1XLHelper, Part2XLHelper, Part3XLHelper, Part4XLHelper,
        Part5XLHelper, AddNormXLHelper, NegTransXLHelper, BudgProvisionXLHelper,
        BudgCorrect2XLHelper, BudgCorrect3XLHelper;
    TCalcFormHelperList CalcFormHelperList;
    std::unique_ptr<IFFPGrantCalcSheet> Part1SSHelper, Part2SSHelper, Part3SSHelper, Part4SSHelper,
        Part5SSHelper, AddNormSSHelper, FundAmountSSHelper, NegTransSSHelper, BudgProvisionSSHelper,
        BudgCorrect2SSHelper, BudgCorrect3SSHelper;

private:
    // Binds the handlers of the totals, the save and the checks (constructor).
    void BindTotalsAndSave();
    // Binds the lock, documents, print and form events; makes the report component.
    void BindLockDocumentsAndPrint();
    // A lock restored from the user's parameters keeps only when the loaded grant balances.
    void CheckRestoredLock();
    // Binds the column rules and the active column's pop-up (constructor).
    void BindColumnRules();
    // SaveData's line elements, appended as XML text to Container's.
    void AppendSavedLines(std::string& Container);

    // A stage amount of a part tab whose share of the part amount fixes it.
    struct TShareStage {
        std::string FieldName;
        Currency Share; // per cent
    };

    void BuildControls();
    void BuildPartTab(int PartNo);
    void BuildActions();
    void BuildColumnPool();
    void LoadReferenceStores();
    void FilterEditChosen(TCustomReferenceEdit* Edit, Variant& Accepted);

    // RefreshData's steps.
    XmlElement ReadGrantRecord();
    void TakeGrantRecord(const XmlElement& Grant);
    std::string FundFlag(const std::string& Flag, bool ByAcceptedFund) const;
    XmlElement ReadFundNorms() const;
    void LoadLines();
    void PlaceRankColumns();

    // VisualizeFundParts' steps.
    void SetFieldLook(int Number, const std::string& Caption, const std::string& Prefix,
                      const std::string& Suffix, bool Visible);
    void ShowPartTab(int PartNo, const std::string& Name, bool StagesShown);
    void ClearStageAmounts(int PartNo);
    void AddStageAmountColumn(int PartNo, int StageNo, const std::string& Stage,
                              const std::string& Share, const XmlElement& XMLSource,
                              std::vector<std::string>& Amounts);
    void AddStageAmountRow(int PartNo, const std::vector<std::string>& Amounts);
    static Currency ShareAmount(Currency Share, Currency PartAmount);
    // The row and column value of part P's tab in the fund's structure.
    std::string PartsValue(int Tab, int Row, const std::string& ClassName) const;
    void SetupColumns(const std::string& Hidden, const std::string& Shown, bool KeepTogether);

    int PartOfFundEdit(const TObject* Edit) const;
    // The helper fields by piece.
    std::unique_ptr<TExcelHelper>& XLHelperField(TFFPGrantPiece Piece);
    std::unique_ptr<IFFPGrantCalcSheet>& SSHelperField(TFFPGrantPiece Piece);

    // The lists a part's, the additional normative's and the other books'
    // helpers are made with (Name=Value lines, copied by each helper).
    struct TXLLists {
        TStringList Headers, ColumnHeaders, AmtColumns, Params, HiddenRanges;
        std::vector<std::pair<std::string, TObject*>> Ranges;
    };
    void FillPartRanges(int PartNo, TXLLists& Lists);
    void FillPartAmountColumns(int PartNo, TXLLists& Lists);
    std::unique_ptr<TExcelHelper> MakeXLHelper(const std::string& ObjName,
                                               const std::string& CalcParamID,
                                               const std::string& TemplateKey,
                                               const TXLLists& Lists, bool WithParams,
                                               bool ForceCallback);
    // A piece's run: the sheet bridge when calculation sheets are on (the
    // stored Excel book instead for the first year's current item), else the
    // Excel book.
    void RunPieceCalculation(TObject* Sender, TFFPGrantPiece Piece, const std::string& SheetName,
                             const std::string& Params);

    // Share-based stage amounts of each part tab, for edtFundChange.
    std::array<std::vector<TShareStage>, PartCount> FShareStages;
    TFFPGrantHelperMaker FHelperMaker;
};
