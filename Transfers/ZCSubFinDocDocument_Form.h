#pragma once
// TfrmZCSubFinDocDocument: the common editor of subsidy and subvention
// financing documents: the financing header (fund, version, expense version,
// variant, expense blank with its codes and rules, power, amounts of three
// planning years), the lines frame, and the document's record XML with its
// lines and calculation parameters; it enforces the document's rules on save.

#include "Spreadsheet/SpreadSheetCellData.h"
#include "Spreadsheet/SpreadSheetHelper.h"
#include "Transfers/ZCSubFinLines_Frame.h"
#include "platform/budget/Estblankprocessor.h"
#include "platform/budget/Profileview.h"
#include "platform/db/DBCtrls.h"
#include "platform/host/Listframe.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <memory>
#include <string>

// Created without owner by a financing document object, which then calls
// Init; owns its controls, the lines frame, the expense-blank processor and
// the calculation-sheet helper SSHelper, which the subsidy and subvention
// editors make in their Init (and which may be absent). Holds its object by
// plain reference. Abstract: only those editors know the sheet's link.
//
// The calculation sheet: "Рассчитать суммы" (actXLEdit) opens a sheet from
// a template of its menu (mnuXLEdit, rebuilt on every drop-down), the current
// sheet, or the template picker "SPREADSHEET_TEMPLATE_REF"; the sheet editor
// is the child named like the document's server object, and what it hands
// back becomes the local sheet and goes into the lines. GetCalcBook with
// AShow false computes a sheet without the editor on screen and leaves no
// local sheet and no editor behind.
//
// Record XML (FormToXML): the record element named by the document's server
// object with the record's fields as attributes, then "ZC_SUBFINLINE"
// holding the lines (as "ZC_SUBFINLINE" elements), then "CALCPARAMS" with
// the calculation parameters as its one CDATA child (none when there are
// none), then, while calculation sheets are enabled, "CALCTABLES" holding
// the sheet edited since the last apply (empty when there is none). XMLToForm reads the same
// shape; while it runs no change handler of the record acts (a load asks
// nothing and changes nothing).
//
// FOldCalcMethodID and FOldFundID hold the values the user last accepted;
// declining a question puts them back into the record without the change
// handlers running again.
class TfrmZCSubFinDocDocument : public TStdDocDBForm {
public:
    explicit TfrmZCSubFinDocDocument(TComponent* AOwner);
    ~TfrmZCSubFinDocDocument() override;
    std::string ClassName() const override { return "TfrmZCSubFinDocDocument"; }

    // ---- The host's document cycle ----
    void FormToXML(const XmlElement& Element) override;
    void XMLToForm(const XmlElement& Element) override;
    void AfterEnabledChange() override;
    void Save() override;
    void Validate() override;
    using TStdDocDBForm::Init;
    void Init(const std::string& AProsessorName, IClientObject* AObj, int ClassNum) override;
    void SetDefaultValues() override;

    // Whether the document finances investment objects (the fund's
    // INVESTMENT_FINANCING): the lines then name their financing objects.
    virtual bool IsInvestmentFinancing();
    // Gives Sheet the link of this document's calculation sheet.
    virtual void SetCalcSheetLink(TSpreadSheetHelper* Sheet) = 0;
    // The host's switch for calculation sheets.
    bool IsCustomCalcEnabled() const;
    // Sheets enabled and the document holding one (locally or on the server);
    // both are asked in every case.
    bool IsCustomCalcCurrentSheetEnabled();

    // ---- The calculation sheet ----
    // btn_User1 runs actXLEdit; with sheets enabled it drops mnuXLEdit down.
    void UpdateXLEditButton();
    void actXLEditExecute(TObject* Sender);
    void mnuXLEditPopup(TObject* Sender);
    // Opens the sheet of TemplateName (the current sheet when empty) over the
    // lines; without AShow computes it at once, its results going into the
    // lines, and answers its XML text (empty when none was produced).
    // Params is not used.
    std::string GetCalcBook(const std::string& TemplateName, const std::string& Params,
                            bool AShow);
    // CalcBook (a sheet's XML text) becomes the local sheet and its results go
    // into the lines; the document is modified. Params is not used.
    void SetCalcBook(const std::string& CalcBook, const std::string& Params);
    // The same two for the conversion of legacy books, which reads and
    // writes the engine's calculation sheet: the computed sheet as the
    // engine's view, and a converted view typed back into that sheet.
    std::string GetConversionBook(const std::string& TemplateName, const std::string& Params);
    void SetConversionBook(const std::string& CalcBook, const std::string& Params);
    // The standard templates of the document's menu, comma text of "1=name".
    std::string GetCalcTemplate();
    // The name of the editor's own host object.
    std::string GetDocumentObjectName();
    // Params: comma text of Name=Attribute; Result: comma text of Name=value
    // in Params' order, the values read from the record (a few attributes
    // are looked up, see the definition). Pairs with an empty side are skipped.
    virtual void FillDocumentHead(const std::string& Params, std::string& Result);

    // Events of the children: the template picker, "CalcBook" and the sheet editor.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override;
    // "Новая ...", "... № <DOC_NUMBER> от <DOC_DATE>".
    std::string GetFormCaption(const XmlElement& Element, int Mode) override;

    // ---- Handlers ----
    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void FormDestroy(TObject* Sender) override;
    void ApplyActionExecute(TObject* Sender) override;
    void cds_Doc_CalcFields(TDataSet* DataSet);
    void cds_Doc_PL_CALCMETHOD_IDChange(TField* Sender);
    void cds_Doc_ZC_FUND_IDChange(TField* Sender);
    void cds_Doc_ESTIMATE_IDChange(TField* Sender);
    void edtZCVerCloseOK(TObject* Sender);
    void edtPlDirectionCodeEnter(TObject* Sender);
    void edtPurposefulGrantEnter(TObject* Sender);
    void frLinesActionsUpdate(TBasicAction* Action, bool& Handled);
    void frLinesNewActionExecute(TObject* Sender);
    void frLinesactAddBudgetGroupExecute(TObject* Sender);
    void frLinesactAddBudgetsExecute(TObject* Sender);
    void frLinesactAddInvestmentProjectsExecute(TObject* Sender);
    void frLinesGetLineXML(TObject* Sender, const XmlElement& Element);

    // ---- Rules ----
    // 0: no check of the codes against the purposeful grant, 1: warn and
    // ask, 2: refuse.
    int GetCodesControlMode();
    void CheckRecipients();
    // The lines' common recipient: empty without lines, "-1" when they differ.
    std::string GetLinesRecipient();
    // The blank's recipient into every line (or "0" into lines without one).
    void ApplyBlankRecipient();
    void RequireEstimate();
    void UpdateInvestmentProjectVisibility();
    // The lines' CALCSTR column titled and shown for the calculation method.
    void UpdateCalcStrColumn(int64_t CalcMethodID);
    // The record's amounts as the sums of the lines'.
    void RecalcAmounts();
    // Every line's amounts zero and its CALCSTR empty, then the record's REMARK.
    void ClearLineAmounts();

    const std::string& CalcParams() const { return FCalcParams; }
    void SetCalcParams(const std::string& Value) { FCalcParams = Value; }
    TSpreadSheetHelper* GetSSHelper() const { return SSHelper.get(); }
    TEstimateBlankProcessor* EstimateBlankProcessor() const {
        return FEstimateBlankProcessor.get();
    }
    const Variant& OldCalcMethodID() const { return FOldCalcMethodID; }
    const Variant& OldFundID() const { return FOldFundID; }
    const std::string& DocumentClassID() const { return FDocumentClassID; }

    // ---- Record ----
    TField* cds_Doc_ID;
    TField* cds_Doc_DISPSTATUS_ID;
    TField* cds_Doc_DOC_NUMBER;
    TField* cds_Doc_DOC_DATE;
    TField* cds_Doc_AMOUNT;
    TField* cds_Doc_REMARK;
    TField* cds_Doc_ZC_VER_ID;
    TField* cds_Doc_ZC_FUND_ID;
    TField* cds_Doc_ESTIMATE_ID;
    TField* cds_Doc_PL_CALCMETHOD_ID;
    TField* cds_Doc_VERTREE_ID;
    TField* cds_Doc_VARIANT_ID;
    TField* cds_Doc_AMOUNT2YEAR;
    TField* cds_Doc_AMOUNT3YEAR;
    TField* cds_Doc_EXTSTATUS_ID;
    TField* cds_Doc_APPROVE_BUDGET_DATE;
    TField* cds_Doc_CAPTION;

    // ---- Controls ----
    TDBReferenceEdit* edtOperType;
    TTzDBEdit* edtDocNumber;
    TDBDateEdit* edtDocDate;
    TDBReferenceEdit* edtZCVer;
    TDBReferenceEdit* edtFund;
    TDBReferenceEdit* edtSpVertree;
    TTzFieldLabel* lblVariant;
    TDBReferenceEdit* edtVariant;
    TDBReferenceEdit* edtEstimate;
    TDBReferenceEdit* edtPlDirectionCode;
    TDBReferenceEdit* edtPlDirection;
    TTzDBNumEdit* AmountEdit;
    TTzDBNumEdit* Amount2YearEdit;
    TTzDBNumEdit* Amount3YearEdit;
    TDBDateEdit* edtApproveBudgetDate;
    TDBMemo* DescriptionEdit;
    TTzDBEdit* edtRemark;
    TCoordinateForm* CodesPanel;
    TGroupBox* grpEstimateRules;
    TLabel* EstKindLabel;
    TTzTreeView* tvRules;
    TfrZCSubFinLines* frLines;
    TAction* actXLEdit;
    TPopupMenu* mnuXLEdit;

protected:
    // FillDocumentHead, then "ED_NAME" = EdName unless Params asks for it.
    void FillDocumentHeadNamed(const std::string& Params, std::string& Result,
                               const std::string& EdName);
    // Sheet's link: the document's server object and its identifier, or the
    // placeholder while it is new.
    void SetDocumentSheetLink(TSpreadSheetHelper* Sheet);

    // The document's calculation sheet: made by the subsidy and subvention
    // editors' Init, freed with the form.
    std::unique_ptr<TSpreadSheetHelper> SSHelper;

private:
    // The sheets handed to conversions, until their results come back.
    TSpreadSheetCellData FConversionSheets;
    void BuildRecord();
    void BuildControls();
    // The status rules of the variant and the expense version's width.
    void ApplyStatusLayout();
    // A field's value put back without its change handler.
    static void RestoreQuietly(TField* Field, const Variant& Value);

    std::unique_ptr<TEstimateBlankProcessor> FEstimateBlankProcessor;
    Variant FOldCalcMethodID;
    TOnGetXMLEvent FOldOnGetXMLEvent;
    Variant FOldFundID;
    std::string FCalcParams;
    int FedtVerWidth = 0;
    std::string FDocumentClassID;
    // Set while XMLToForm fills the form: the change handlers stand aside.
    bool FLoading = false;
};

namespace ZCSubFinDocDocument_Form {

// The document's processing statuses the editor knows of.
inline constexpr int64_t StatusDeferred = 0;
inline constexpr int64_t StatusExternal = 58;

inline constexpr const char* CodesControlMismatch =
    "Коды КЦСР и КВР документа должны соответствовать кодам КЦСР и КВР поля \"Целевое "
    "назначение\"!";

} // namespace ZCSubFinDocDocument_Form
