#pragma once
// TfrmZCExcelDocument: the calculation-book document's form. It embeds the
// workbook in an OLE container, reads its settings from the opener's
// parameter text, stores the workbook as base64 text with its PARAMS text in
// the document XML, keeps the worksheets protected between programmatic
// changes, runs each calculation sheet's Init macro once, validates the book,
// offers the editing actions and exchanges rows, ranges and values with the
// module that opened it.
//
// The class grows by groups, each in its own .cpp: ZCExcelDocument_Form.cpp
// (form, parameters, storage, protection, initialisation, validation, actions),
// ZCExcelDocument_Exchange.cpp (rows, ranges and values for the opener),
// ZCExcelDocument_Templates.cpp (template records, default templates, the
// filling of one row), ZCExcelDocument_RefColumns.cpp (the add-reference
// menu, reference-data columns, the row synchronisation with the opener's
// rows and the results of the form's children).
//
// Protection: every programmatic change of the book and every read for the
// opener runs between UnprotectCalcBook(true) and a scope guard that
// re-protects the book on every road, so a failure in between never leaves
// it open.

#include "Spreadsheet/ExcelUtils.h"
#include "platform/excel/Excel.h"
#include "platform/excel/Nolectnr.h"
#include "platform/host/Stdobjectform.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

namespace ZCExcelDocument_Form {

// The settings the opener passes in its parameter text.
struct TExcelDocParams {
    std::string Caption;  // "Расчет ..." (never empty)
    bool View = false;    // DocAction "View" (exactly)
    int32_t Subsystem = 0;
    std::string TemplateName;
    std::string Headers;       // comma texts, as given
    std::string ColumnHeaders;
    std::string IgnoreRanges;
    std::string AmtColumns;
    std::string KeyFields;
    bool HideBudgProvision = false;
    std::string RangesToHide;  // ";"-separated
    std::string DocumentClassID;
    bool ExpenseType = false;
    bool IsFederalOrOutBudget = false;
    bool AddInvestmentProject = false;
    bool GetKDCode = false;
};

// Reads the outer text and its inner Params text; only "1" sets a flag.
TExcelDocParams ParseParams(const std::string& Text);
// "Расчет" with the first word of DocCaption replaced by it; empty when
// DocCaption has nothing after its first blank and no blank either.
std::string CalcCaption(const std::string& DocCaption);
// The value of Params: a text beginning with a double quote is unquoted.
std::string UnwrapInnerParams(const std::string& Value);
// The text of a cell value as the rows and values carry it: numbers with a
// decimal point and no grouping, whatever the user's settings.
std::string CellText(const Variant& Value);
// True for an Excel error value (#N/A, #DIV/0! ...).
bool IsErrorValue(const Variant& Value);

// A question in the host's message box; the answer is the button's ID.
int Ask(const std::string& Text, int Flags);

inline constexpr std::string_view NewSheetName = "Новый лист";
inline constexpr std::string_view NoCalcSheetMessage = "Книга не содержит ни одного расчетного листа.";
inline constexpr std::string_view DefaultTemplateDataName = "planning.xl.default_data_template";
// The keys of the four template variants of the insert-sheet menu.
using ExcelUtils::DiffDiffKey;
using ExcelUtils::DiffDiffOutbudgAltKey;
using ExcelUtils::DiffDiffOutbudgKey;
using ExcelUtils::DiffNoDiffKey;
using ExcelUtils::DiffNoDiffOutbudgKey;
// 0: not a variant key; 1..4: the variant in menu order (both spellings of
// the fourth give 4).
int TemplateVariant(const std::string& Key);

// The request that fills the reference-data columns: REFS (one REFSID
// element per column parameter text, in order; its entries as attributes,
// KD_CODE set to KDCode where the text has none, an empty one or "0"),
// then a deep copy of Rows.
XmlElement RefsAmountRequest(const TStrings& RefsIDs, const XmlElement& Rows, const std::string& KDCode);

} // namespace ZCExcelDocument_Form

// A menu item of the add-reference menu: the child class it opens and its
// parameter text.
class TAddRefMenuItem : public TMenuItem {
public:
    explicit TAddRefMenuItem(TComponent* AOwner) : TMenuItem(AOwner) {}
    std::string ClassName() const override { return "TAddRefMenuItem"; }
    std::string ClientObjectName;
    std::string Params;
};

// Owned by its document object (TZCExcelDocument), which creates it without
// owner in InternalInit. Owns its controls and lists; the workbook is its
// container's.
class TfrmZCExcelDocument : public TStdDocumentForm {
public:
    explicit TfrmZCExcelDocument(TComponent* AOwner);
    ~TfrmZCExcelDocument() override;
    std::string ClassName() const override { return "TfrmZCExcelDocument"; }

    // ---- Host operations ----
    void SetFormParams(const TStrings& Params) override;
    void FormToXML(const XmlElement& Element) override;
    void XMLToForm(const XmlElement& Element) override;
    void SetCurMode(int Mode) override;
    // Only validates: the opener stores the document XML itself.
    void Save() override;
    void Validate() override;
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& aObjParams = std::string()) override;

    // ---- New operations ----
    virtual std::string GetProtectPassword();
    // After a sheet's Init macro ran and at the end of Validate.
    virtual void AfterSheetInit() {}
    virtual void InitSheet(const Excel::Sheet& Sheet, bool SkipMacro);
    virtual void ClearCalcBook();
    virtual std::string GetRowsIDFromKeys(const XmlElement& Element);
    virtual XmlElement CreateRowFromRowsID(const std::string& RowsID);
    virtual void FillHeaderRanges(const Excel::Worksheet& Sheet, const XmlElement& Head);
    virtual void ReadRowAmounts(const Excel::Range& Row, const XmlElement& RowElement);
    virtual std::string GetTemplateCalcName() { return FTemplateSysParamName; }
    virtual std::string GetTemplateDataName() {
        return std::string(ZCExcelDocument_Form::DefaultTemplateDataName);
    }
    // Fills one row of the calc sheet from a row element: the text columns
    // (HeaderColumnsList), the amounts when FillAmounts and empty, the income
    // normatives of the row's territory for a variant template; a row element
    // with clear_row empties the row instead.
    virtual void FillRowColumns(const Excel::Range& Row, const XmlElement& RowXML, bool FillAmounts);

    // The calculation sheet; raises "Книга не содержит ни одного расчетного листа.".
    Excel::Worksheet GetCalcSheet() const;
    bool HasCalcSheet() const;
    void UnprotectCalcBook(bool Full);
    void ProtectCalcBook();
    bool StayProtected() const { return FStayProtected; }
    void SetStayProtected(bool Value);
    void InitSheets(bool ShowErrors);
    void ShowCalcSheet();
    void RunEditAction();
    // The copy of the book that undo goes back to.
    void KeepUndoCopy();
    bool IsContainerEmpty() const;

    // ---- Data exchange with the opener ----
    XmlElement GetCalcSheetRows();
    XmlElement GetCalcSheetRanges(const TStrings& Ranges);
    Variant GetValue(const std::string& RangeName);
    bool CanCalc() const;
    int64_t SpDocTemplateId() const { return FSpDocTemplateId; }
    void SetSpDocTemplateId(int64_t Value) { FSpDocTemplateId = Value; }
    // The first column of the named range of the calculation sheet; raises
    // "На расчетном листе не найден диапазон "<name>"." when there is none.
    int32_t GetRangeColumn(const std::string& RangeName);
    // Keeps the rows handed in (RowsLastXml), takes their PARAM_ID and fills
    // the calc sheet from them (FillRefColumns).
    void SetRowsInCalcSheet(const XmlElement& Rows);
    // Synchronises the calc sheet's rows with RowsLastXml and fills them,
    // the reference-data columns from one server request.
    void FillRefColumns();
    // Forgets the column numbers: columns of the calc sheet were inserted or
    // removed (or may have been).
    void InvalidateRangeColumns() { FRangeColsIdx.Clear(); }
    const XmlElement& RowsLastXml() const { return FRowsLastXml; }

    // ---- Templates ----
    void actAddRefSheetExecute(TObject* Sender);
    // Reads the template records of the identifiers (comma text) in one
    // request and adds their sheets, then fills the rows.
    void AddTemplateSheets(const std::string& IDs);
    // A template workbook becomes the book, or its sheets go behind the
    // book's; Params is the PARAMS text of its calc sheet.
    void InsertTemplateBook(const std::vector<uint8_t>& Template, const std::string& Params);
    void actInsertNewSheetExecute(TObject* Sender);
    void miDiffNoDiffClick(TObject* Sender);
    void miDiffDiffClick(TObject* Sender);
    void miDiffNoDiffOutbudgClick(TObject* Sender);
    void miDiffDiffOutbudgClick(TObject* Sender);
    void NewBookFromCalcTemplate();
    void actCreateTemplateExecute(TObject* Sender);
    // Stores the calc sheet, reduced to one empty row, as a new template
    // record (RecordXML: the template record document's XML); the user's
    // book, its IDs, protection and modified mark are as they were.
    void SaveAsTemplate(const std::string& RecordXML);
    std::string DefaultTemplateDescription();

    // ---- Reference-data columns and the children's results ----
    void FillAddRefMenu();
    void AddRefMenuItem(const std::string& Caption, const std::string& ClientObjectName,
                        const std::string& Params);
    void AddRefMenuItemClick(TObject* Sender);
    void actDelRefColExecute(TObject* Sender);
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override;
    // Keep the clipboard's contents over the insertion of rows.
    void SaveClipboard();
    void RestoreClipboard();

    // ---- Settings read by Init ----
    int32_t Subsystem() const { return FSubsystem; }
    const std::string& TemplateSysParamName() const { return FTemplateSysParamName; }
    void SetTemplateSysParamName(const std::string& Value) { FTemplateSysParamName = Value; }
    const std::string& ParamID() const { return FParamID; }
    const std::string& DocumentClassID() const { return FDocumentClassID; }
    const std::string& KD_CODE() const { return FKD_CODE; }
    const std::string& DocTypeID() const { return FDocTypeID; }
    bool ExpenseType() const { return FExpenseType; }
    bool AddInvestmentProject() const { return FAddInvestmentProject; }
    bool IsFederalOrOutBudget() const { return FIsFederalOrOutBudget; }
    bool HideBudgProvision() const { return FHideBudgProvision; }
    bool AllOk() const { return FAllOk; }
    bool HasUndoSnapshot() const { return FLastDoc.has_value(); }
    const TStringList& InitedSheets() const { return FInitedSheets; }

    // ---- Handlers ----
    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void FormActivate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormDestroy(TObject* Sender) override;

    void actXLEditExecute(TObject* Sender);
    void actUndoExecute(TObject* Sender);
    void actXLClearExecute(TObject* Sender);
    void actAddClearSheetExecute(TObject* Sender);
    void actSaveAsDefaultExecute(TObject* Sender);
    void actXLProtectExecute(TObject* Sender);
    void UpdateActions();
    void UpdateInsertSheetMenu();

    // ---- Conversion into a calculation sheet (ZCExcelDocument_Conversion.cpp) ----
    // Sender: a template item of the menu, or the action or its button.
    void actCustomCalcConversionExecute(TObject* Sender);
    void actCustomCalcConversionUpdate(TObject* Sender);
    void mnuCustomCalcConversionPopup(TObject* Sender);
    // The owner's templates as the menu's items; raises without a calc sheet.
    void FillConversionMenu();
    // What the owner's conversion calls take: PARAM_ID=<calculation parameter id>.
    std::string ConversionParams() const;

    // ---- Components ----
    TPanel* Panel1;
    TToolBar* ToolBar;
    TScrollBox* ScrollBox1;
    TNOleContainer* XLContainer;
    TNOleContainer* TempCntnr;
    TAction* actXLEdit;
    TAction* actUndo;
    TAction* actXLClear;
    TAction* actInsertNewSheet;
    TAction* actAddRefSheet;
    TAction* actAddRefCol;
    TAction* actDelRefCol;
    TAction* actXLProtect;
    TAction* actSaveAsDefault;
    TAction* actCreateTemplate;
    TAction* actCustomCalcConversion;
    TAction* actAddClearSheet;
    TPopupMenu* PopupMenu1;
    TMenuItem* miDiffNoDiff;
    TMenuItem* miDiffDiff;
    TMenuItem* miDiffNoDiffOutbudg;
    TMenuItem* miDiffDiffOutbudg;
    TMenuItem* N1;
    TMenuItem* N2;
    TPopupMenu* mnuAddRef;
    TPopupMenu* mnuCustomCalcConversion;

    TStringList AmtColumnsList;
    TStringList HeaderColumnsList;
    TStringList IgnoreRanges;
    TStringList HeadersList;
    TStringList KeyFieldsList;

protected:
    // The lines of HeaderColumnsList then HeadersList: the ranges that stay locked.
    std::string LockedRanges() const;
    void InitSheetsLoop(bool ShowErrors);
    void CheckExternalLinks();
    void HideRanges(const Excel::Sheet& Sheet);

private:
    void MakeControls();
    void ReadOwnerDocument(IClientObject* AObj, bool GetKDCode);
    // The steps of FillRefColumns inside its failure message.
    void SynchroniseRows(const Excel::Worksheet& Sheet);
    // One row from a row element: FillRowColumns, the reference-data cells
    // (RefColumns: the columns in request order), the row's ROWSID.
    void FillRefRow(const Excel::Range& Row, const XmlElement& Element, bool Amounts,
                    const std::vector<int32_t>& RefColumns);
    // The results of the column dialog ("NewRef") and the column list ("DelRef").
    void AddDialogRefColumns(IReference& Dialog);
    void EditRefColumns(IReference& List);
    // The converted calculation sheet ("CCCONVERTER_FORM") goes to the owner.
    void TakeConvertedSheet();
    void InsertVariantSheet(std::string_view Key);
    // The rows of "Строки" down to one; a keyed row left is emptied.
    void ReduceToTemplateRow(const Excel::Worksheet& Sheet);

    bool FExpenseType = false;
    bool FAddInvestmentProject = false;
    bool FIsFederalOrOutBudget = false;
    // The clipboard's blocks by format while rows are inserted.
    std::optional<std::vector<std::pair<uint32_t, std::vector<uint8_t>>>> FMemoryStreams;
    int32_t FSubsystem = 0;
    std::string FTemplateSysParamName;
    std::string FParamID;
    bool FHideBudgProvision = false;
    TStringList FRangesToHide;
    std::string FDocumentClassID;
    std::string FKD_CODE;
    std::string FDocTypeID;
    int FWidth = 0;
    bool FStayProtected = false;
    bool FAllOk = true;
    TStringList FInitedSheets;
    XmlElement FRowsLastXml;
    // Range name to column, emptied whenever columns may have moved.
    TStringList FRangeColsIdx;
    std::optional<std::vector<uint8_t>> FLastDoc;
    // The cell ID texts the snapshot's book had (its bytes do not keep them).
    std::string FLastDocIDs;
    int64_t FSpDocTemplateId = 0;
    bool FFullRights = false;
};
