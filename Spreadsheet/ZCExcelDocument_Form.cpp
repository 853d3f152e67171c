/*
 * Keeps an Excel calculation book inside a document form: it reads the opener's parameters, builds
 * the controls, loads and stores the book as XML and checks it before saving. Init spreads the
 * parsed parameters over fields and lists that the sheet, menu and exchange code reads later.
 * XMLToForm brings in the book bytes and the ID texts, initialises the sheets and applies
 * protection, and FormToXML writes the same parts out. FInitedSheets records the sheets already
 * initialised and has to be cleared whenever another book is loaded. FStayProtected holds the
 * wanted protection, and code that lifts it for a while returns to it through ProtectCalcBook.
 */
#include "Spreadsheet/ZCExcelDocument_Form.h"

#include "platform/excel/ExcelMacros.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

#include <cmath>
#include <exception>

namespace ZCExcelDocument_Form {

namespace {

constexpr std::string_view CalcWord = "Расчет";

} // namespace

// Replaces the first word of the document caption and keeps the rest with its blank: "Справка 5"
// becomes "Расчет 5". An empty caption gives an empty result, which ParseParams takes as a sign to
// try the next source.
std::string CalcCaption(const std::string& DocCaption) {
    const std::size_t Blank = DocCaption.find(' ');
    const std::string Rest = Blank == std::string::npos ? DocCaption : DocCaption.substr(Blank);
    return Rest.empty() ? std::string() : std::string(CalcWord) + Rest;
}

// The nested list may come quoted or bare; only a text that begins with a quote is unquoted.
std::string UnwrapInnerParams(const std::string& Value) {
    if (Value.empty() || Value.front() != '"')
        return Value;
    return AnsiDequotedStr(Value, '"');
}

// The text has two levels: a comma list whose Params value is itself a comma list. Some settings
// are read from the outer list and others from the inner one, so a new setting must be looked up
// at the level where the opener puts it.
TExcelDocParams ParseParams(const std::string& Text) {
    TStringList Outer;
    Outer.SetCommaText(Text);
    TStringList Inner;
    Inner.SetCommaText(UnwrapInnerParams(Outer.Values("Params")));
    // Only the exact text 1 switches a flag on; a missing name counts as off.
    const auto Flag = [&Inner](const char* Name) { return Inner.Values(Name) == "1"; };

    TExcelDocParams P;
    P.Caption = Trim(CalcCaption(Outer.Values("DOC_CAPTION")));
    // The outer caption wins, then the inner one, then the bare word, so the form always has a
    // caption.
    if (P.Caption.empty()) {
        const std::string InnerCaption = CalcCaption(Inner.Values("DOC_CAPTION"));
        P.Caption = InnerCaption.empty() ? std::string(CalcWord) : InnerCaption;
    }
    P.View = Outer.Values("DocAction") == "View";
    P.Subsystem = StrToIntDef(Outer.Values("Subsystem"), 0);
    P.TemplateName = Outer.Values("template");
    P.Headers = Outer.Values("Headers");
    P.ColumnHeaders = Outer.Values("ColumnHeaders");
    P.IgnoreRanges = Outer.Values("IgnoreRanges");
    P.AmtColumns = Outer.Values("AmtColumns");
    P.KeyFields = Outer.Values("KeyFields");
    P.HideBudgProvision = Flag("HideBudgProvision");
    P.RangesToHide = Inner.Values("RangesToHide");
    P.DocumentClassID = Inner.Values("DOCUMENTCLASS_ID");
    P.ExpenseType = Flag("EXPENSE_TYPE");
    P.IsFederalOrOutBudget = Flag("ISFEDERALOROUTBUDGET");
    P.AddInvestmentProject = Flag("ADD_INVESTMENT_PROJECT_COLUMN");
    P.GetKDCode = Flag("GET_KD_CODE");
    return P;
}

int Ask(const std::string& Text, int Flags) { return Application()->MessageBox(Text, "", Flags); }

bool IsErrorValue(const Variant& Value) { return VarIsError(Value); }

// Turns a cell value into text for XML. Numbers get a decimal point whatever the system's
// separator is, so 1234.5 stays 1234.5, and booleans become 1 or 0.
std::string CellText(const Variant& Value) {
    // The mask removes the array and by-reference bits, leaving the base type to compare.
    switch (VarType(Value) & varTypeMask) {
    case varDouble:
    case varSingle:
    case varCurrency:
        return FloatToStr(Value.AsDouble(), FormatSettingsWithPoint());
    case varBoolean:
        return Value.AsBoolean() ? "1" : "0";
    default:
        return VarToStr(Value);
    }
}

} // namespace ZCExcelDocument_Form

using namespace ZCExcelDocument_Form;

namespace {

// Has two placeholders: InitSheet fills in the sheet name and leaves the second for the error
// text.
constexpr std::string_view InitSheetError = "Ошибка при инициализации листа \"%s\": \"%s\".\rВозможна некорректная работа.";
constexpr std::string_view InitBookError = "Ошибка при инициализации книги: \"%s\".\rВозможна некорректная работа.";
constexpr std::string_view MacroError = "Не удалось выполнить макрос Init: \"%s\"";
constexpr std::string_view LinksError = "Ошибка при проверке внешних ссылок: \"%s\".\rВозможна некорректная работа.";
constexpr std::string_view LinksQuestion =
    "Расчетная книга имеет ссылки на внешние данные.\rРасчетная книга может иметь ссылки только на "
    "справочные данные в пределах самой книги.\rОтвязать от внешних источников и заменить ссылки на "
    "внешние данные их значениями?";

// Fills the first placeholder only and does not scan the inserted value, so a %s inside an error
// text stays as it is.
std::string Replace(std::string_view Fmt, const std::string& Value) {
    std::string Text(Fmt);
    const std::size_t At = Text.find("%s");
    if (At != std::string::npos)
        Text.replace(At, 2, Value);
    return Text;
}

std::string MessageOf(const std::exception& E) {
    if (const auto* X = dynamic_cast<const Exception*>(&E))
        return X->Message();
    return E.what();
}


} // namespace

TfrmZCExcelDocument::TfrmZCExcelDocument(TComponent* AOwner) : TStdDocumentForm(AOwner) {
    SetName("frmZCExcelDocument");
    // Strict delimiting splits at semicolons alone; otherwise a blank inside a range name would
    // split it too.
    FRangesToHide.SetDelimiter(';');
    FRangesToHide.SetStrictDelimiter(true);
    MakeControls();
    OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

// While this destructor runs, virtual calls still reach this class's overrides; in the base class
// destructor they no longer would.
TfrmZCExcelDocument::~TfrmZCExcelDocument() { DoDestroy(); }

// Builds the controls in order of dependence: the actions first, then the menus that refer to
// them, then the toolbar buttons that take both.
void TfrmZCExcelDocument::MakeControls() {
    SetClientWidth(666);
    SetClientHeight(465);
    TFormBuilder B(this, this);
    B.Rows({{.Control = Panel1, .Name = "Panel1", .At = {8, 8, 650, 410}, .Anchors = AnchorsAll}});
    TFormBuilder OnPanel = B.On(Panel1);
    OnPanel.Rows({{.Control = ToolBar, .Name = "ToolBar", .Align = alTop},
                  {.Control = ScrollBox1, .Name = "ScrollBox1", .Align = alClient}});
    ToolBar->SetFlat(true);
    ToolBar->SetButtonWidth(39);
    ToolBar->SetButtonHeight(38);

    XLContainer = NewControl<TNOleContainer>(this);
    XLContainer->SetName("XLContainer");
    XLContainer->SetParent(ScrollBox1);
    XLContainer->SetBounds(0, 0, 32767, 32767);
    XLContainer->SetBorderStyle(bsNone);
    // With manual activation a double click does not open the book, so editing goes through
    // actXLEditExecute, which takes the undo copy first.
    XLContainer->SetAutoActivate(aaManual);
    XLContainer->SetAllowInPlace(true);
    XLContainer->SetKeepUIActive(false);
    XLContainer->SetAutoVerbMenu(false);
    TempCntnr = NewControl<TNOleContainer>(this);
    TempCntnr->SetName("TempCntnr");
    TempCntnr->SetParent(this);
    TempCntnr->SetVisible(false);

    // Actions made here share UpdateActions as their update handler, and the caption serves as the
    // hint when none is given. An action with a rule of its own must have OnUpdate replaced
    // afterwards.
    const auto Act = [&](const char* Name, const char* Caption, TNotifyEvent Execute = {},
                         const char* Hint = nullptr) {
        return B.AddAction(ActionList, {.Name = Name,
                                        .Caption = Caption,
                                        .Hint = Hint ? Hint : Caption,
                                        .OnExecute = std::move(Execute),
                                        .OnUpdate = [this](TObject*) { UpdateActions(); }});
    };
    actXLEdit = Act("actXLEdit", "Редактировать", [this](TObject* S) { actXLEditExecute(S); });
    actUndo = Act("actUndo", "Отменить", [this](TObject* S) { actUndoExecute(S); },
                  "Вернуть документ в состояние до последнего редактирования в Excel");
    actXLClear = Act("actXLClear", "Очистить", [this](TObject* S) { actXLClearExecute(S); });
    actInsertNewSheet = Act("actInsertNewSheet", "Добавить лист",
                            [this](TObject* S) { actInsertNewSheetExecute(S); });
    actAddRefSheet = Act("actAddRefSheet", "Добавить листы из справочника",
                         [this](TObject* S) { actAddRefSheetExecute(S); });
    // Has no execute handler here; its toolbar button gets mnuAddRef as a drop-down menu instead.
    actAddRefCol = Act("actAddRefCol", "Добавить справочную колонку");
    actDelRefCol = Act("actDelRefCol", "Удалить/Редактировать справочную колонку",
                       [this](TObject* S) { actDelRefColExecute(S); });
    actXLProtect = Act("actXLProtect", "Защитить", [this](TObject* S) { actXLProtectExecute(S); },
                       "Защитить листы");
    // Auto-check flips the state before the handler runs, and actXLProtectExecute relies on that.
    actXLProtect->SetAutoCheck(true);
    actXLProtect->SetVisible(false);
    actXLProtect->SetEnabled(false);
    actSaveAsDefault = Act("actSaveAsDefault", "actSaveAsDefault",
                           [this](TObject* S) { actSaveAsDefaultExecute(S); });
    // The empty handler takes this action out of UpdateActions. FormCreate decides from the user's
    // rights whether it is visible.
    actSaveAsDefault->OnUpdate = [](TObject*) {};
    actCreateTemplate = Act("actCreateTemplate", "Создать шаблон на основе расчетного листа",
                            [this](TObject* S) { actCreateTemplateExecute(S); });
    actCustomCalcConversion = Act("actCustomCalcConversion", "Конвертировать в произвольные расчеты");
    actCustomCalcConversion->OnUpdate = [](TObject*) {};
    actAddClearSheet = Act("actAddClearSheet", "Добавить чистый лист",
                           [this](TObject* S) { actAddClearSheetExecute(S); });

    PopupMenu1 = B.AddMenu(
        "PopupMenu1",
        {{.Handle = &miDiffNoDiff, .Name = "miDiffNoDiff",
          .Caption = "Добавить лист: без учета нераспределяемой суммы",
          .OnClick = [this](TObject* S) { miDiffNoDiffClick(S); }},
         {.Handle = &miDiffDiff, .Name = "miDiffDiff",
          .Caption = "Добавить лист: с учетом нераспределяемой суммы",
          .OnClick = [this](TObject* S) { miDiffDiffClick(S); }},
         {.Handle = &miDiffNoDiffOutbudg, .Name = "miDiffNoDiffOutbudg",
          .Caption = "Добавить лист: без учета нераспределяемой суммы, с учетом отчислений в ФБ "
                     "(внебюджетные фонды)",
          .OnClick = [this](TObject* S) { miDiffNoDiffOutbudgClick(S); }},
         {.Handle = &miDiffDiffOutbudg, .Name = "miDiffDiffOutbudg",
          .Caption = "Добавить лист: с  учетом нераспределяемой суммы и отчислений в ФБ "
                     "(внебюджетные фонды)",
          .OnClick = [this](TObject* S) { miDiffDiffOutbudgClick(S); }},
         {.Handle = &N1, .Name = "N1", .Action = actInsertNewSheet},
         {.Handle = &N2, .Name = "N2", .Action = actAddClearSheet}});
    mnuAddRef = B.AddMenu("mnuAddRef", {});
    mnuCustomCalcConversion = B.AddMenu("mnuCustomCalcConversion", {});
    // The conversion into a calculation sheet: its action, enabled by its own rule, and its menu.
    actCustomCalcConversion->OnExecute = [this](TObject* S) { actCustomCalcConversionExecute(S); };
    actCustomCalcConversion->OnUpdate = [this](TObject* S) { actCustomCalcConversionUpdate(S); };
    mnuCustomCalcConversion->OnPopup = [this](TObject* S) { mnuCustomCalcConversionPopup(S); };

    // Adds one toolbar button; a null action gives a separator, and a menu turns the button into a
    // drop-down one.
    const auto Button = [this](TAction* Action, TPopupMenu* Menu = nullptr) {
        TToolButton* Btn = NewControl<TToolButton>(this);
        Btn->SetParent(ToolBar);
        if (!Action) {
            Btn->SetStyle(tbsSeparator);
            return;
        }
        // Swaps the act prefix for btn, so actUndo gives btnUndo. actCustomCalcConversionExecute
        // finds its button by such a name, so renaming that action would break the lookup.
        Btn->SetName("btn" + Action->Name().substr(3));
        Btn->SetAction(Action);
        if (Menu) {
            Btn->SetStyle(tbsDropDown);
            Btn->SetDropdownMenu(Menu);
        }
    };
    Button(actXLEdit);
    Button(actUndo);
    Button(actXLClear);
    Button(nullptr);
    Button(actInsertNewSheet, PopupMenu1);
    Button(actAddRefSheet);
    Button(nullptr);
    Button(actAddRefCol, mnuAddRef);
    Button(actDelRefCol);
    Button(nullptr);
    Button(actXLProtect);
    Button(nullptr);
    Button(actSaveAsDefault);
    Button(actCreateTemplate);
    Button(nullptr);
    Button(actCustomCalcConversion, mnuCustomCalcConversion);
}

// ---- Init ----

void TfrmZCExcelDocument::SetFormParams(const TStrings& Params) {
    TStdDocumentForm::SetFormParams(Params);
    // The width is remembered after the base has applied the parameters and before the form is
    // stretched to the screen. Init puts it back.
    FWidth = Width();
    SetWidth(Screen()->Width());
}

void TfrmZCExcelDocument::Init(const std::string& AProcessorName, IClientObject* AObj,
                               const std::string& aObjParams) {
    FAllOk = true;
    // The base goes first, because the parameter text is read from ParamText right after it.
    TStdDocumentForm::Init(AProcessorName, AObj, aObjParams);
    const TExcelDocParams P = ParseParams(ParamText());

    // Switching to view mode also turns protection on, through SetCurMode. In the other modes it
    // is lifted explicitly.
    if (P.View)
        SetCurMode(cmView);
    else
        SetStayProtected(false);
    FSubsystem = P.Subsystem;
    FTemplateSysParamName = P.TemplateName;
    actSaveAsDefault->SetHint(P.TemplateName);
    HeadersList.SetCommaText(P.Headers);
    HeaderColumnsList.SetCommaText(P.ColumnHeaders);
    IgnoreRanges.SetCommaText(P.IgnoreRanges);
    AmtColumnsList.SetCommaText(P.AmtColumns);
    KeyFieldsList.SetCommaText(P.KeyFields);
    FHideBudgProvision = P.HideBudgProvision;
    // This list is split at semicolons, unlike the comma lists above, since it travels as a single
    // value inside a comma list.
    FRangesToHide.SetDelimitedText(P.RangesToHide);
    FDocumentClassID = P.DocumentClassID;
    FExpenseType = P.ExpenseType;
    FIsFederalOrOutBudget = P.IsFederalOrOutBudget;
    FAddInvestmentProject = P.AddInvestmentProject;
    ReadOwnerDocument(AObj, P.GetKDCode);

    SetCaption(P.Caption);
    XLContainer->SetText(std::string("Расчет"));
    SetWidth(FWidth);
    // Depends on FExpenseType and FIsFederalOrOutBudget, so it has to follow their assignment.
    UpdateInsertSheetMenu();
    FillAddRefMenu();
}

void TfrmZCExcelDocument::ReadOwnerDocument(IClientObject* AObj, bool GetKDCode) {
    // Both values are cleared first, so each early return below leaves them empty and not with
    // values from a former owner.
    FDocTypeID.clear();
    FKD_CODE.clear();
    if (!AObj || !AObj->Owner())
        return;
    const ComPtr<IDocument> Doc = ComPtr<IClientObject>(AObj->Owner()).As<IDocument>();
    if (!Doc)
        return;
    const XmlDocument Xml = XmlDocument::Create();
    if (!Xml.LoadXML(Doc->XMLData()) || Xml.DocumentElement().IsNull())
        return;
    FDocTypeID = Xml.DocumentElement().GetAttribute("DOCTYPE_ID");
    if (GetKDCode)
        FKD_CODE = Xml.DocumentElement().GetAttribute("KD_CODE");
}

// Without the expense flag the menu offers the plain insert item. With it, one of two pairs
// appears, chosen by FIsFederalOrOutBudget: expense on and federal off shows miDiffNoDiff and
// miDiffDiff. The clean sheet item is there in both cases.
void TfrmZCExcelDocument::UpdateInsertSheetMenu() {
    N1->SetVisible(!FExpenseType);
    miDiffNoDiff->SetVisible(FExpenseType && !FIsFederalOrOutBudget);
    miDiffDiff->SetVisible(FExpenseType && !FIsFederalOrOutBudget);
    miDiffNoDiffOutbudg->SetVisible(FExpenseType && FIsFederalOrOutBudget);
    miDiffDiffOutbudg->SetVisible(FExpenseType && FIsFederalOrOutBudget);
    N2->SetVisible(true);
}

// View mode forces protection on, but leaving it does not take protection off again; the caller
// has to do that, as Init does.
void TfrmZCExcelDocument::SetCurMode(int Mode) {
    TStdDocumentForm::SetCurMode(Mode);
    if (Mode == cmView)
        SetStayProtected(true);
}

// ---- Storage ----

void TfrmZCExcelDocument::XMLToForm(const XmlElement& Element) {
    // Stays false until the last line, so CanCalc refuses during the load and after one that
    // threw.
    FAllOk = false;
    TStdDocumentForm::XMLToForm(Element);
    FParamID = Element.GetAttribute("PARAM_ID");
    const std::vector<XmlElement> Books = Element.GetElementsByTagName("CALC_BOOK");
    if (!Books.empty()) {
        XLContainer->LoadFromVariant(DecodeBase64(Books.front().Text()));
        // The new book may reuse the old code names and place its columns elsewhere, so both
        // caches are dropped before anything reads them.
        FInitedSheets.Clear();
        InvalidateRangeColumns();
    } else {
        ClearCalcBook();
    }
    const std::vector<XmlElement> Params = Element.GetElementsByTagName("PARAMS");
    // The ID texts go back before InitSheets, so the Init macro runs on a calc sheet that already
    // has them.
    if (HasCalcSheet() && !Params.empty())
        ExcelUtils::SetBookRangeIDs(GetCalcSheet(), Params.front().Text());
    InitSheets(true);
    ProtectCalcBook();
    ShowCalcSheet();
    FAllOk = true;
}

void TfrmZCExcelDocument::FormToXML(const XmlElement& Element) {
    // The book is serialised with protection lifted, and the guard restores it even when saving
    // throws.
    UnprotectCalcBook(true);
    TScopeExit Reprotect([this] { ProtectCalcBook(); });
    TStdDocumentForm::FormToXML(Element);
    const XmlDocument Doc = Element.OwnerDocument();
    const XmlElement Book = Doc.CreateElement("CALC_BOOK");
    Element.AppendChild(Book);
    Element.SetAttribute("PARAM_ID", FParamID);
    if (!IsContainerEmpty())
        Book.AppendChild(Doc.CreateCDATASection(EncodeBase64(XLContainer->SaveToVariant())));
    // The ID texts are stored in an element of their own because the workbook bytes do not carry
    // them; XMLToForm reads them back from here.
    const XmlElement Params = Doc.CreateElement("PARAMS");
    Element.AppendChild(Params);
    if (HasCalcSheet())
        Params.AppendChild(Doc.CreateTextNode(ExcelUtils::GetBookRangeIDs(GetCalcSheet(), true, "")));
}

// ---- The calc sheet and its protection ----

bool TfrmZCExcelDocument::IsContainerEmpty() const { return ExcelUtils::IsContainerEmpty(*XLContainer); }

bool TfrmZCExcelDocument::HasCalcSheet() const {
    return !ExcelUtils::GetCalcSheet(*XLContainer).IsNull();
}

// For callers that cannot go on without a calc sheet: it throws and never returns null. Where a
// missing sheet is normal, ask HasCalcSheet first or use the ExcelUtils function.
Excel::Worksheet TfrmZCExcelDocument::GetCalcSheet() const {
    Excel::Worksheet Sheet = ExcelUtils::GetCalcSheet(*XLContainer);
    if (Sheet.IsNull())
        throw Exception(std::string(NoCalcSheetMessage));
    return Sheet;
}

std::string TfrmZCExcelDocument::GetProtectPassword() { return ExcelUtils::GetProtectPassword(); }

// Gives one list entry per line, column headers before headers, for UnprotectBook.
std::string TfrmZCExcelDocument::LockedRanges() const {
    std::string Lines;
    for (const TStringList* List : {&HeaderColumnsList, &HeadersList})
        for (int I = 0; I < List->Count(); ++I)
            Lines += List->Strings(I) + "\n";
    return Lines;
}

// Code that reads or stores the book passes true for Full and restores protection afterwards.
// ProtectCalcBook and SetStayProtected pass false for the lasting unprotected state.
void TfrmZCExcelDocument::UnprotectCalcBook(bool Full) {
    ExcelUtils::UnprotectBook(*XLContainer, uint8_t(GetCurMode()), GetProtectPassword(),
                              LockedRanges(), Full, this);
}

// Brings the book to the state FStayProtected asks for, which is not necessarily a protected one.
// That makes it the right closing step after a temporary full unprotect.
void TfrmZCExcelDocument::ProtectCalcBook() {
    if (FStayProtected)
        ExcelUtils::ProtectBook(*XLContainer, true, uint8_t(GetCurMode()), this, GetProtectPassword());
    else
        UnprotectCalcBook(false);
}

void TfrmZCExcelDocument::SetStayProtected(bool Value) {
    if (Value == FStayProtected)
        return;
    // Set before the call below, because ProtectCalcBook reads the flag to decide what to do.
    FStayProtected = Value;
    if (Value)
        ProtectCalcBook();
    else
        UnprotectCalcBook(false);
    // Keeps the action's check mark in step when the change comes from code and not from a click.
    actXLProtect->SetChecked(Value);
}

// ---- Sheet initialisation ----

void TfrmZCExcelDocument::InitSheets(bool ShowErrors) {
    if (IsContainerEmpty())
        return;
    try {
        InitSheetsLoop(ShowErrors);
    } catch (const EAbort&) {
        // EAbort means a silent cancel and must reach the caller without a message.
        throw;
    } catch (const std::exception& E) {
        // The error is shown and not passed on, even when ShowErrors is false. Callers cannot tell
        // from the return that a sheet failed, so Validate looks through FInitedSheets afterwards.
        Application()->ShowException(Exception(Replace(InitBookError, MessageOf(E))));
    }
}

// Initialises each sheet not yet listed in FInitedSheets. With ShowErrors a failing sheet is
// reported and the loop goes on; without it the first failure ends the loop.
void TfrmZCExcelDocument::InitSheetsLoop(bool ShowErrors) {
    const Excel::Workbook Book = XLContainer->OleObject();
    const auto InitOne = [&](const Excel::Sheet& Sheet, bool SkipMacro) {
        // The code name is the key because it stays the same when the user renames the sheet's
        // tab.
        const std::string Key = Sheet.CodeName();
        if (FInitedSheets.IndexOf(Key) >= 0)
            return;
        try {
            InitSheet(Sheet, SkipMacro);
            // Added only after success, so a failed sheet is tried again on the next call.
            FInitedSheets.Add(Key);
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& E) {
            if (!ShowErrors)
                throw;
            Application()->ShowException(E);
        }
    };
    const Excel::Worksheets Sheets = Book.Worksheets();
    for (int32_t I = 1; I <= Sheets.Count(); ++I)
        InitOne(Sheets.Item(I), false);
    // Chart sheets are not in Worksheets and need a loop of their own; they are initialised
    // without the macro.
    const Excel::Charts Charts = Book.Charts();
    for (int32_t I = 1; I <= Charts.Count(); ++I)
        InitOne(Charts.Item(I), true);
}

void TfrmZCExcelDocument::InitSheet(const Excel::Sheet& Sheet, bool SkipMacro) {
    std::string SheetName;
    try {
        SheetName = Sheet.Name();
        // Only the calc sheet has its Init macro run; the other sheets go straight to HideRanges.
        if (!SkipMacro && Sheet.IsWorksheet() && ExcelUtils::IsCalcSheet(Sheet.AsWorksheet())) {
            const Excel::Workbook Book = Sheet.Parent();
            // Gives a name such as 'Book1.xls'!Sheet1.Init. The quotes are needed when the book
            // name contains blanks.
            const std::string Macro = "'" + Book.Name() + "'!" + Sheet.CodeName() + ".Init";
            // Kept in a named variable because the span passed to Run only points at it.
            const Variant Argument = ExcelMacros::ObjectArgument(GetObj());
            ExcelUtils::WithBookError(MacroError, [&] {
                Sheet.Application().Run(Macro, std::span<const Variant>(&Argument, 1));
            });
            try {
                AfterSheetInit();
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& E) {
                // A failure in AfterSheetInit is reported but does not fail the sheet, which still
                // counts as initialised. Validate calls AfterSheetInit again without this catch.
                Application()->HandleException(E);
            }
        }
        HideRanges(Sheet);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& E) {
        std::string Fmt(InitSheetError);
        // Fills the first placeholder with the sheet name; the name is empty if reading it was
        // what failed.
        Fmt.replace(Fmt.find("%s"), 2, SheetName);
        ExcelUtils::RaiseBookError(E, Fmt);
    }
}

void TfrmZCExcelDocument::HideRanges(const Excel::Sheet& Sheet) {
    if (!Sheet.IsWorksheet())
        return;
    const Excel::Worksheet W = Sheet.AsWorksheet();
    // Each range gets its own try, so one that this sheet lacks does not keep the following ones
    // from being hidden.
    const auto Quietly = [](auto&& Step) {
        try {
            Step();
        } catch (const std::exception&) {
            // A sheet without the range is left alone.
        }
    };
    if (FHideBudgProvision)
        for (const char* Name : {"СуммаНП", "СуммаБОДо", "БОПосле"})
            Quietly([&] { W.Range(Name).EntireColumn().SetColumnWidth(0); });
    for (int I = 0; I < FRangesToHide.Count(); ++I) {
        const std::string Name = FRangesToHide.Strings(I);
        // The prefix decides the direction: a name beginning with "Кол" has its columns set to
        // zero width, and another name has its rows set to zero height.
        if (Name.starts_with("Кол"))
            Quietly([&] { W.Range(Name).EntireColumn().SetColumnWidth(0); });
        else
            Quietly([&] { W.Range(Name).EntireRow().SetRowHeight(0); });
    }
}

void TfrmZCExcelDocument::ShowCalcSheet() {
    const Excel::Worksheet Sheet = ExcelUtils::GetCalcSheet(*XLContainer);
    if (Sheet.IsNull())
        return;
    const Excel::Workbook Book = XLContainer->OleObject();
    // With a single sheet there is nothing to switch to.
    if (Book.Sheets().Count() <= 1)
        return;
    Sheet.Activate();
    const Excel::Window Window = Book.Windows(1);
    Window.SetVisible(false);
    Window.SetVisible(true);
}

// Drops the book together with all that was derived from it: the initialised sheets, the undo
// snapshot and the cached columns. FormCreate uses it to set the starting state.
void TfrmZCExcelDocument::ClearCalcBook() {
    XLContainer->DestroyObject();
    FInitedSheets.Clear();
    FLastDoc.reset();
    FLastDocIDs.clear();
    InvalidateRangeColumns();
}

// ---- Validation ----

void TfrmZCExcelDocument::Save() { Validate(); }

// Throws or aborts when the book must not be saved. The order matters: the sheets are initialised
// first, then checked for completeness, and external links are dealt with last.
void TfrmZCExcelDocument::Validate() {
    TStdDocumentForm::Validate();
    if (!IsContainerEmpty()) {
        const bool Was = FStayProtected;
        // Runs at the end of this block, also on an exception, so the checks below already work
        // under the protection the user had chosen.
        TScopeExit Back([this, Was] { SetStayProtected(Was); });
        SetStayProtected(false);
        // Sheets initialised earlier are skipped, so this mainly gives new or previously failed
        // ones another try.
        InitSheets(false);
        SetStayProtected(true);
    }
    // Throws when there is no calc sheet, which also covers an empty container.
    const Excel::Worksheet Sheet = GetCalcSheet();
    // A book whose sheets did not all initialise would compute wrong amounts.
    const Excel::Workbook Book = XLContainer->OleObject();
    // Collects the names of worksheets missing from FInitedSheets, giving for example "Лист1",
    // "Лист3". Chart sheets are not checked.
    std::string Failed;
    const Excel::Worksheets Sheets = Book.Worksheets();
    for (int32_t I = 1; I <= Sheets.Count(); ++I)
        if (FInitedSheets.IndexOf(Sheets.Item(I).CodeName()) < 0)
            Failed += (Failed.empty() ? "" : ", ") + ("\"" + Sheets.Item(I).Name() + "\"");
    if (!Failed.empty())
        throw Exception("Не удалось инициализировать листы книги: " + Failed +
                        ".\rИсправьте книгу и повторите сохранение.");
    AfterSheetInit();
    CheckExternalLinks();
}

// Replaces links to outside sources by their values once the user agrees. One consent covers all
// four link types, and a refusal aborts the validation that called this.
void TfrmZCExcelDocument::CheckExternalLinks() {
    const Excel::Workbook Book = XLContainer->OleObject();
    bool Asked = false;
    for (const int32_t Type : {Excel::xlExcelLinks, Excel::xlOLELinks, Excel::xlPublishers,
                               Excel::xlSubscribers}) {
        Variant Sources;
        ExcelUtils::WithBookError(LinksError, [&] { Sources = Book.LinkSources(Type); });
        // Excel returns an array only when links of this type exist, and an empty value otherwise.
        if (!VarIsArray(Sources))
            continue;
        if (!Asked) {
            // The second button is the default, so pressing Enter leaves the links alone and
            // cancels.
            if (Ask(std::string(LinksQuestion), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
                Abort();
            Asked = true;
        }
        ExcelUtils::WithBookError(LinksError, [&] {
            // The bounds are taken from the array itself, because arrays that come from Excel
            // usually start at 1, not 0.
            for (int I = VarArrayLowBound(Sources, 1); I <= VarArrayHighBound(Sources, 1); ++I)
                Book.BreakLink(VarToStr(Sources.GetElement(I)), Type);
        });
    }
}
