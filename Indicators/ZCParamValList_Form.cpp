// The workstation's objects, its controls, creation, Init and showing, and
// the picker's operations.

#include "Indicators/ZCParamValList_Form.h"

#include "Planning/ZC_Utils.h"
#include "platform/com/ComObject.h"
#include "platform/db/Dbutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Forms.h"

#include <filesystem>
#include <utility>

namespace {

// A whole number of the form parameters; -1 when absent or not one.
int64_t ParamID(const TStringList& Params, const char* Name) {
    // The value -1 means "not given" throughout Init, so it cannot serve as a real ID, while 0
    // can. Blanks around the number are dropped: "FUNDID= 15" gives 15, and "FUNDID=abc" gives -1
    // just as a missing FUNDID does.
    int64_t Value = -1;
    if (!TryStrToInt64(Trim(Params.Values(Name)), Value))
        return -1;
    return Value;
}

// The edit presets a value given by the form parameters.
void Preset(TReferenceEdit* Edit, int64_t ID) {
    // With -1 the edit keeps what it already holds; nothing is cleared here. Callers that need an
    // empty edit clear it themselves, as Init does for the branch and the expense type.
    if (ID != -1)
        Edit->SetValue(Variant(IntToStr(ID)));
}

// The interacting-budget, budget and reference stores the lines show through
// lookups, read from the server when the host has not filled them.
void LoadEmptyStores() {
    // FormCreate calls this ahead of the lookups that depend on it: Init reads a fund's
    // INVESTMENT_FINANCING flag from ndsZCFund, and an unfilled store would make it reject a valid
    // fund. A store added to the lines' lookups belongs in this list as well.
    TPlanningDM& Planning = PlanningDM();
    TRefDataModule::RefetchEmptyStores({Planning.ndsZCFund, Planning.ndsZCVer, Planning.ndsZCBudget,
                                        Planning.ndsPlDeptAffiliation, Planning.ndsZCInvestmentProject,
                                        Planning.ndsPlObjType, ExpenseDM().ndsBudget_, ExpenseDM().ndsBudgLevel_,
                                        ClientDM().ndsTerritory_});
}

template <class T> void Register(ZelcorClasses::TClassRegistry& Registry, std::string_view Name) {
    // The lambda captures nothing and makes a new object on each call, so two windows of one class
    // share no state through the registry.
    Registry.RegisterClassFactory(Name, [] { return ComPtr<IUnknown>(MakeComObject<T>()); });
}

} // namespace

namespace ZCParamValList_Form {

// The IDs are those of the PARAMVALTYPE form parameter. Any other number, including the -1 that
// Init stores when the parameter is absent, gets the "не определено" caption instead of an error.
std::string TypeCaption(int64_t ParamValTypeID) {
    switch (ParamValTypeID) {
    case 1:
        return "Справочник индексов бюджетных расходов";
    case 2:
        return "Индекс налогового потенциала/Налоговый потенциал";
    case 3:
        return "Справочник расчетных коэффициентов";
    case 4:
        return "Справочник расчетных показателей";
    case 5:
        return "Справочник расчетных показателей ФР";
    default:
        return "не определено";
    }
}

void RegisterParamValClasses(ZelcorClasses::TClassRegistry& Registry) {
    // The helpers are installed before the classes are registered, so a window created through the
    // registry finds the factory filled. Otherwise its columns would have neither sheets nor
    // books.
    ZCParamValHelpers::InstallParamValHelpers();
    Register<TZCParamValModule>(Registry, "TZCParamValModule");
    Register<TZCParamValReference>(Registry, "TZCParamValReference");
}

} // namespace ZCParamValList_Form

// ---- Objects ----

void TZCParamValModule::InternalInit() {
    // The base is initialised before the form is made. The last argument of Init is false: the
    // window opens as a workstation, with the selection panel hidden, where TZCParamValReference
    // passes true.
    TClientObject::InternalInit();
    CreateForm<TfrmZCParamValList>()->Init(this, Params(), false);
}

void TZCParamValModule::loadFilterParams(const std::string& Params, bool) {
    if (TfrmZCParamValList* Form = ParamValForm())
        Form->LoadFilterParams(Params);
}

// Every call goes to the form; without one there is nothing to answer.
std::string TZCParamValModule::getCalcBook(const std::string& Template, const std::string& Params) {
    // Sheets pass through FConversion in both directions, keyed by Params: Hand on the way out
    // here, Take on the way back in setCalcBook before the form sees the text. A change to one
    // side needs its counterpart on the other.
    TfrmZCParamValList* Form = ParamValForm();
    return Form != nullptr ? FConversion.Hand(Params, Form->GetCalcBook(Template, Params, false))
                           : std::string();
}

void TZCParamValModule::setCalcBook(const std::string& CalcBook, const std::string& Params) {
    if (TfrmZCParamValList* Form = ParamValForm())
        Form->SetCalcBook(FConversion.Take(Params, CalcBook), Params);
}

std::string TZCParamValModule::getTemplate(const std::string& Params) {
    TfrmZCParamValList* Form = ParamValForm();
    return Form != nullptr ? Form->GetTemplate(Params) : std::string();
}

std::string TZCParamValModule::getDocumentHead() {
    TfrmZCParamValList* Form = ParamValForm();
    return Form != nullptr ? Form->GetDocumentHead() : std::string();
}

std::string TZCParamValModule::GetCustomParams(const std::string& Params) {
    TfrmZCParamValList* Form = ParamValForm();
    return Form != nullptr ? Form->GetCustomParams(Params) : std::string();
}

std::string TZCParamValModule::getCustomValues(int32_t RowID, const std::string& FieldName) {
    TfrmZCParamValList* Form = ParamValForm();
    return Form != nullptr ? Form->GetCustomValues(RowID, FieldName) : std::string();
}

void TZCParamValModule::setCustomValues(const std::string& FieldName, const std::string& Value) {
    if (TfrmZCParamValList* Form = ParamValForm())
        Form->SetCustomValues(FieldName, Value);
}

void TZCParamValModule::GetHeadXML(const XmlElement& XML) {
    if (TfrmZCParamValList* Form = ParamValForm())
        Form->GetHeadXML(XML);
}

void TZCParamValModule::GetDataXML(const XmlElement& XML) {
    if (TfrmZCParamValList* Form = ParamValForm())
        Form->GetDataXML(XML);
}

void TZCParamValModule::SetDataXML(const XmlElement& XML) {
    if (TfrmZCParamValList* Form = ParamValForm())
        Form->SetDataXML(XML);
}

TfrmZCParamValList* TZCParamValModule::ParamValForm() const {
    // The cast gives null both when there is no form and when the form is of another class. Every
    // forwarding method above relies on this single test and then does nothing or returns an empty
    // string.
    return dynamic_cast<TfrmZCParamValList*>(Form());
}

void* TZCParamValModule::GetInterface(const TGUID& Iid) {
    // The interfaces listed here are tried first and the base class answers for the rest. A
    // further interface of this class has to be added to the list, or a request for it falls
    // through to the base.
    if (void* P = OfferInterfaces<ILoadFilterParams, ICustomCalcConversionResult, ISpreadSheetCallback,
                                  IExcelCalculable>(this, Iid))
        return P;
    return TClientObject::GetInterface(Iid);
}

void TZCParamValReference::InternalInit() {
    TStdReferenceObject::InternalInit();
    TfrmZCParamValList* Form = CreateForm<TfrmZCParamValList>();
    // The four switches are found by searching the parameter text, so the name being present turns
    // a switch on whatever value follows it. They are set before the form's Init runs.
    const std::string& Text = Params();
    FGetFundIdFromFilter = Text.find("GET_FUND_ID_FROM_FILTER") != std::string::npos;
    FGetVerIdFromFilter = Text.find("GET_VER_ID_FROM_FILTER") != std::string::npos;
    FGetDeptaffiliationIdFromFilter =
        Text.find("GET_DEPTAFFILIATION_ID_FROM_FILTER") != std::string::npos;
    FGetExpenseTypeIdFromFilter = Text.find("GET_EXPENSETYPE_ID_FROM_FILTER") != std::string::npos;
    Form->Init(this, Text, true);
}

Variant TZCParamValReference::GetFieldValues(const std::string& FieldName) {
    // A switched-on field is answered from the filter edit as it stands now, not from the current
    // line, so it has an answer even when the list is empty. The name must match whole:
    // "ZC_VER_ID" is caught here, while a list such as "ID;ZC_VER_ID" goes to the base class.
    if (TfrmZCParamValList* Form = ParamValForm()) {
        if (FGetVerIdFromFilter && FieldName == "ZC_VER_ID")
            return Form->edtZCVer->Value();
        if (FGetFundIdFromFilter && FieldName == "ZC_FUND_ID")
            return Form->edtZCFund->Value();
        if (FGetDeptaffiliationIdFromFilter && FieldName == "PL_DEPTAFFILIATION_ID")
            return Form->edtDeptAffiliation->Value();
        if (FGetExpenseTypeIdFromFilter && FieldName == "EXPENSETYPE_ID")
            return Form->edtExpenseType->Value();
    }
    return TStdReferenceObject::GetFieldValues(FieldName);
}

TfrmZCParamValList* TZCParamValReference::ParamValForm() const {
    return dynamic_cast<TfrmZCParamValList*>(Form());
}

// ---- The form ----

TfrmZCParamValList::TfrmZCParamValList(TComponent* AOwner) : TStdCustomForm(AOwner) {
    SetName("frmZCParamValList");
    SetCaption("Справочник показателей зелькора");
    SetBounds(Left(), Top(), 900, 600);
    // The actions and menus have to exist before the controls, because the tool bar table in
    // BuildControls copies their pointers. In the other order the buttons would be built with null
    // actions and menus.
    BuildActions();
    BuildControls();
    BuildTotals();
    TzExcelRep = NewComponent<TTzExcelRep>(this);
    TzExcelRep->SetName("TzExcelRep");
    TzExcelRep->SetAddIn("LUMO2.xla");
    TzExcelRep->SetSection("Template");
}

TfrmZCParamValList::~TfrmZCParamValList() {
    // Called from this destructor and not left to the base's, because here the form's own members
    // still exist and virtual calls still reach this class.
    DoDestroy();
}

void TfrmZCParamValList::BuildActions() {
    ActionList = NewComponent<TActionList>(this);
    ActionList->SetName("ActionList");
    TFormBuilder B(this, this);
    // The caption doubles as the hint. A row without an Update argument gets an empty update
    // handler, so its enabled state is not recalculated by this form.
    const auto Row = [&](const char* Name, const char* Caption, TNotifyEvent Execute,
                         TNotifyEvent Update = {}) {
        return B.AddAction(ActionList, {.Name = Name, .Caption = Caption, .Hint = Caption,
                                        .OnExecute = std::move(Execute), .OnUpdate = std::move(Update)});
    };
    const TNotifyEvent DeleteUpdate = [this](TObject* S) { actDeleteSelectedUpdate(S); };
    actAddBudget = Row("actAddBudget", "Добавить бюджет", [this](TObject* S) { actAddBudgetExecute(S); });
    actAddBudget->SetShortCut(120);
    actAddBudgetGroup = Row("actAddBudgetGroup", "Добавить группу бюджетов",
                            [this](TObject* S) { actAddBudgetGroupExecute(S); });
    actAddInvProj = Row("actAddInvProj", "Добавить инвестиционный проект",
                        [this](TObject* S) { actAddInvProjExecute(S); });
    actDeleteSelected = Row("actDeleteSelected", "Удалить выделенные строки",
                            [this](TObject* S) { actDeleteSelectedExecute(S); }, DeleteUpdate);
    actDeleteBudget = Row("actDeleteBudget", "Удалить бюджет",
                          [this](TObject* S) { actDeleteBudgetExecute(S); }, DeleteUpdate);
    actDeleteBudgetGroup = Row("actDeleteBudgetGroup", "Удалить группу бюджетов",
                               [this](TObject* S) { actDeleteBudgetGroupExecute(S); }, DeleteUpdate);
    actCloneModule = Row("actCloneModule", "Открыть второе окно",
                         [this](TObject* S) { actCloneModuleExecute(S); });
    actXLEdit = Row("actXLEdit", "Рассчитать суммы", [this](TObject* S) { actXLEditExecute(S); },
                    [this](TObject* S) { actXLEditUpdate(S); });
    // Recalculating the Excel books has no handler of its own: the action
    // stays hidden, and disabled once calculation sheets are on.
    actXLRecalc = Row("actXLRecalc", "Перерасчитать суммы", {}, [this](TObject* S) { actXLRecalcUpdate(S); });
    actXLRecalc->SetVisible(false);
    actPrintDocs = Row("actPrintDocs", "Печать выделенных документов",
                       [this](TObject* S) { actPrintDocsExecute(S); }, [this](TObject* S) { actPrintDocsUpdate(S); });
    SelectAction = Row("SelectAction", "Выбрать", [this](TObject* S) { SelectActionExecute(S); },
                       [this](TObject* S) { SelectActionUpdate(S); });
    actRecalcIndex = Row("actRecalcIndex", "Автоматический расчет показателей",
                         [this](TObject* S) { actRecalcIndexExecute(S); },
                         [this](TObject* S) { actRecalcIndexUpdate(S); });

    // The default item of each menu is the same action the tool button beside it runs in
    // BuildControls: actAddBudget for btnNew and actDeleteSelected for btnDelete. Change the two
    // places together, or a click and the menu's default item will do different things.
    AddMenu = B.AddMenu("AddMenu", {{.Name = "miAddBudget", .Action = actAddBudget, .Default = true},
                                    {.Name = "miAddBudgetGroup", .Action = actAddBudgetGroup}});
    DelMenu = B.AddMenu("DelMenu",
                        {{.Name = "miDeleteSelected", .Action = actDeleteSelected, .Default = true},
                         {.Name = "miDeleteBudget", .Action = actDeleteBudget},
                         {.Name = "miDeleteBudgetGroup", .Action = actDeleteBudgetGroup}});
    // Created without items; BindEditor attaches the handler that runs each time the menu is about
    // to open.
    mnuSelectXLEditColumn = B.AddMenu("mnuSelectXLEditColumn", {});
}

void TfrmZCParamValList::BuildControls() {
    TFormBuilder B(this, this);
    B.Rows({{.Control = ToolBar, .Name = "ToolBar", .Align = alTop},
            {.Control = FilterPanel, .Name = "FilterPanel", .At = {0, 0, 0, 100}, .Align = alTop},
            {.Control = ReferencePanel, .Name = "ReferencePanel", .At = {0, 0, 0, 41},
             .Align = alBottom, .Visible = false}});
    // The frame is made before the tool bar table below, which reads the frame's Refresh, Save and
    // Cancel actions. It takes alClient, the space left over by the panels docked at the top and
    // bottom.
    frEditor = NewControl<TfrZCParamValEditor>(this);
    frEditor->SetParent(this);
    frEditor->SetAlign(alClient);

    // The tool bar, left to right; a button without a name is a separator.
    struct TToolRow {
        // The address of the form's member that receives the button, so that later code can reach
        // it by name. The loop tests this pointer, not Name, to tell a button from a separator.
        TToolButton** Handle;
        const char* Name;
        TBasicAction* Action;
        TPopupMenu* Menu;
    };
    int Separators = 0;
    for (const TToolRow& R : {
             TToolRow{&btnRefresh, "btnRefresh", frEditor->RefreshAction, nullptr},
             TToolRow{nullptr, nullptr, nullptr, nullptr},
             TToolRow{&btnNew, "btnNew", actAddBudget, AddMenu},
             TToolRow{&btnDelete, "btnDelete", actDeleteSelected, DelMenu},
             TToolRow{nullptr, nullptr, nullptr, nullptr},
             TToolRow{&btnSave, "btnSave", frEditor->SaveAction, nullptr},
             TToolRow{&btnCancel, "btnCancel", frEditor->CancelAction, nullptr},
             TToolRow{nullptr, nullptr, nullptr, nullptr},
             TToolRow{&btnClose, "btnClose", nullptr, nullptr},
             TToolRow{nullptr, nullptr, nullptr, nullptr},
             TToolRow{&btnClone, "btnClone", actCloneModule, nullptr},
             TToolRow{nullptr, nullptr, nullptr, nullptr},
             TToolRow{&ToolButton13, "ToolButton13", actXLEdit, mnuSelectXLEditColumn},
             TToolRow{&btnXLRecalc, "btnXLRecalc", actXLRecalc, nullptr},
             TToolRow{&btnPrint, "btnPrint", actPrintDocs, nullptr},
             TToolRow{nullptr, nullptr, nullptr, nullptr},
             TToolRow{&btnCCRecalc, "btnCCRecalc", nullptr, nullptr},
             TToolRow{nullptr, nullptr, nullptr, nullptr},
             TToolRow{&btnRecalcIndex, "btnRecalcIndex", actRecalcIndex, nullptr}}) {
        auto* Button = NewControl<TToolButton>(this);
        Button->SetParent(ToolBar);
        if (R.Handle == nullptr) {
            // Components of one owner need distinct names, so the separators are numbered as they
            // come: the table's seven become ToolSeparator1 to ToolSeparator7.
            Button->SetName("ToolSeparator" + IntToStr(++Separators));
            Button->SetStyle(tbsSeparator);
            continue;
        }
        *R.Handle = Button;
        Button->SetName(R.Name);
        if (R.Action != nullptr)
            Button->SetAction(R.Action);
        if (R.Menu != nullptr) {
            Button->SetStyle(tbsDropDown);
            Button->SetDropdownMenu(R.Menu);
        }
    }
    // The close button and the dependent-data button have no action in the table, so nothing
    // supplies their text or click. Both are set by hand here.
    btnClose->SetCaption("Закрыть");
    btnClose->SetHint("Закрыть");
    btnClose->OnClick = [this](TObject*) { Close(); };
    btnCCRecalc->SetCaption("Запустить пересчет зависимых данных");
    btnCCRecalc->SetHint("Запустить пересчет зависимых данных");
    btnCCRecalc->OnClick = [this](TObject* S) { btnCCRecalcClick(S); };

    B.On(FilterPanel).LabelsAbove(250).Rows({
        {.Control = edtZCFund, .Name = "edtZCFund", .At = {8, 24, 250}, .Label = lblZCFund,
         .LabelCaption = "Фонд:", .Picker = {"ZC_FUND", "ID", "CAPTION"},
         .OnClick = [this](TObject* S) { edtZCFundClick(S); }},
        {.Control = edtZCVer, .Name = "edtZCVer", .At = {266, 24, 250}, .Label = lblZCVer,
         .LabelCaption = "Версия зелькора:", .Picker = {"ZC_VER", "ID", "CAPTION"},
         .OnClick = [this](TObject* S) { edtZCVerClick(S); }},
        {.Control = edtPeriod, .Name = "edtPeriod", .At = {524, 24, 180}, .Label = lblPeriod,
         .LabelCaption = "Период планирования",
         .Items = {"1-й год планирования", "2-й год планирования", "3-й год планирования"},
         .OnChange = [this](TObject* S) { edtPeriodChange(S); }},
        {.Control = edtDeptAffiliation, .Name = "edtDeptAffiliation", .At = {8, 68, 250},
         .Label = lblDeptAffiliation, .LabelCaption = "Отрасль",
         .Picker = {"PL_DEPTAFFILIATION", "ID", "CAPTION"},
         .OnClick = [this](TObject* S) { edtDeptAffiliationClick(S); }},
        {.Control = edtExpenseType, .Name = "edtExpenseType", .At = {266, 68, 250},
         .Label = lblExpenseType, .LabelCaption = "Содержание расходов",
         .Picker = {"PL_EXPENSETYPE", "ID", "CAPTION"},
         .OnClick = [this](TObject* S) { edtExpenseTypeClick(S); }},
    });
    // No planning year until the parameters or the user choose one.
    edtPeriod->SetItemIndex(-1);

    B.On(ReferencePanel).Rows({
        {.Control = btnSelect, .Name = "btnSelect", .At = {8, 8, 100, 25}},
        {.Control = RefCancelButton, .Name = "RefCancelButton", .Caption = "Отмена",
         .At = {116, 8, 100, 25}, .OnClick = [this](TObject* S) { RefCancelButtonClick(S); }},
    });
    // The button's row above gives no caption because the action supplies it, together with the
    // click and the enabled state. Default and Cancel bind the two buttons to the Enter and Esc
    // keys.
    btnSelect->SetAction(SelectAction);
    btnSelect->SetDefault(true);
    RefCancelButton->SetCancel(true);

    // Comes last because it attaches handlers to the frame and to the column menu, both of which
    // must exist by now.
    BindEditor();
}

// The frame's data set, grid and actions as this form handles them.
void TfrmZCParamValList::BindEditor() {
    // Assigning an event replaces the handler that was there before; it does not chain to it. A
    // form handler that still needs the frame's behaviour must call the frame itself, as
    // frEditorcdsLinesCalcFields does.
    TNDataSet* Lines = frEditor->cdsLines;
    Lines->OnCalcFields = [this](TDataSet* D) { frEditorcdsLinesCalcFields(D); };
    Lines->OnFilterRecord = [this](TDataSet* D, bool& Accept) { frEditorcdsLinesFilterRecord(D, Accept); };
    Lines->AfterOpen = [this](TDataSet* D) { frEditorcdsLinesAfterOpen(D); };
    Lines->AfterRefresh = [this](TDataSet* D) { frEditorcdsLinesAfterRefresh(D); };
    // The current cell is a row and a column together, so UpdateCalcBookColumns is called both
    // here, when the row changes, and from OnColExit below, when a column is left.
    Lines->AfterScroll = [this](TDataSet*) { UpdateCalcBookColumns(); };
    // These handlers sit on the field objects, so both amounts and ZCBudget_LU must already be in
    // the data set when the form binds the frame. A field created again later would not carry its
    // handler.
    for (const char* Name : {"VALAMOUNT", "NPAMOUNT"})
        Lines->FieldByName(Name)->OnGetText = [this](TField* F, std::string& Text, bool Display) {
            frEditorcdsLinesValAmountGetText(F, Text, Display);
        };
    Lines->FieldByName("ZCBudget_LU")->OnGetText = [this](TField* F, std::string& Text, bool Display) {
        frEditorcdsLinesZCBudget_LUGetText(F, Text, Display);
    };
    TNDBGrid* Grid = frEditor->Grid;
    Grid->OnGetFooterParams = [this](TObject* S, int DataCol, int Row, TColumnEh* Column, TFont* Font,
                                     TColor& Background, TAlignment& Alignment, TGridDrawState State,
                                     std::string& Text) {
        frEditorGridGetFooterParams(S, DataCol, Row, Column, Font, Background, Alignment, State, Text);
    };
    Grid->OnGetCellParams = [this](TObject* S, TColumnEh* Column, TFont* Font, TColor& Background,
                                   TGridDrawState State) {
        frEditorGridGetCellParams(S, Column, Font, Background, State);
    };
    Grid->OnTitleClick = [this](TColumnEh* Column) { frEditorGridTitleClick(Column); };
    Grid->OnColExit = [this](TObject*) { UpdateCalcBookColumns(); };
    // The frame's own actions stay on the tool bar, but their execution now goes through the form.
    frEditor->RefreshAction->OnExecute = [this](TObject* S) { frEditorRefreshActionExecute(S); };
    frEditor->SaveAction->OnExecute = [this](TObject* S) { frEditorSaveActionExecute(S); };
    frEditor->SetupGridAction->OnExecute = [this](TObject* S) { frEditorSetupGridActionExecute(S); };
    mnuSelectXLEditColumn->OnPopup = [this](TObject* S) { mnuSelectXLEditColumnPopup(S); };
    OnCloseQuery = [this](TObject* S, bool& CanClose) { FormCloseQuery(S, CanClose); };
}

void TfrmZCParamValList::BuildTotals() {
    TotalsDataStore = NewComponent<TNDataStore>(this);
    TotalsDataStore->SetName("TotalsDataStore");
    TotalsDataStore->SetKeyFields("ID");
    TotalsDataStore->SetActive(true);
    cdsTotals = NewComponent<TNDataSet>(this);
    cdsTotals->SetName("cdsTotals");
    cdsTotals->SetDataStore(TotalsDataStore);
    // Each field is declared twice under one name: as a definition in the store that holds the
    // rows and as a field of the data set that reads them. Init adds PARAMVAL1 and the following
    // columns in the same pair, so a new total needs both halves.
    for (const char* Name : {"ID", "ZC_VER_ID", "ZC_FUND_ID", "ZC_PARAMVALTYPE_ID", "ZC_BUDGET_ID",
                             "PL_DEPTAFFILIATION_ID", "ZC_INVESTMENT_PROJECT_ID", "PERIOD"}) {
        Dbutils::AddFieldDef(TotalsDataStore, Name, ftLargeint);
        Dbutils::AddLargeintField(cdsTotals, Name);
    }
    for (const char* Name : {"VALAMOUNT", "NPAMOUNT"}) {
        Dbutils::AddFieldDef(TotalsDataStore, Name, ftFMTBcd, 16);
        Dbutils::AddField(cdsTotals, Name, ftFMTBcd, 16);
    }
    Dbutils::AddFieldDef(TotalsDataStore, "EXPENSETYPE_ID", ftLargeint);
    Dbutils::AddLargeintField(cdsTotals, "EXPENSETYPE_ID");
    // A line's key leaves out the planning year. The totals index appends PERIOD, giving seven
    // fields, so that rows with the same version, fund, type, budget, branch and project but
    // different years are told apart.
    TotalsDataStore->IndexDefs().Add("KEY", std::string(TfrZCParamValEditor::IndexFields) + ";PERIOD");
    TotalsDataStore->IndexDefs().Add("ID", "ID");
    cdsTotals->SetFiltered(true);
}

void TfrmZCParamValList::FormCreate(TObject* Sender) {
    TStdCustomForm::FormCreate(Sender);
    // Null means that no filter value has been accepted yet. Init overwrites these with the values
    // the edits hold once the parameters have been applied.
    FOldFundValue = Variant::MakeNull();
    FOldVerValue = Variant::MakeNull();
    FOldDeptAffiliationValue = Variant::MakeNull();
    FOldExpenseTypeValue = Variant::MakeNull();
    FCalcErrorList = std::make_unique<TStringList>();
    AppendSystemMenuItem(cmPrintSetup, "Настроить печать ...");
    // The folder is derived from the program's own path, so it does not depend on the current
    // directory: a program at C:\App\client.exe takes its templates from C:\App\Reports.
    TzExcelRep->SetTemplateFolder(
        (std::filesystem::path(Application()->ExeName()).parent_path() / "Reports").string());
    LoadEmptyStores();
}

void TfrmZCParamValList::Init(IClientObject* AObj, const std::string& AEditParams,
                              bool AIsReference) {
    // 1. Nothing of an earlier opening.
    FSSHelpersInited = false;
    FFilterTerritories.clear();

    // 2. The form parameters.
    TStringList Params;
    // With strict delimiting off, blanks separate items as commas do, so a value containing either
    // must be quoted together with its name. "PARAMVALTYPE=2,FUNDID=15" gives type 2 and fund 15,
    // and leaves the version, branch, expense type and period at -1.
    Params.SetDelimiter(',');
    Params.SetQuoteChar('"');
    Params.SetStrictDelimiter(false);
    Params.SetDelimitedText(AEditParams);
    FParamValTypeID = ParamID(Params, "PARAMVALTYPE");
    FFundID = ParamID(Params, "FUNDID");
    FVerID = ParamID(Params, "VERID");
    FDeptAffiliationID = ParamID(Params, "DEPTAFFILIATIONID");
    FExpenseTypeID = ParamID(Params, "EXPENSETYPEID");
    FPeriod = ParamID(Params, "PERIOD");
    // Multiple selection is the default: a missing parameter or any text other than exactly "0"
    // leaves it on.
    FRefMultiSelect = Params.Values("MULTISELECT") != "0";

    // 3. The host form's own set-up.
    SetObj(AObj);
    // The text is kept whole because actCloneModuleExecute opens the second window from it.
    SetParamText(AEditParams);
    for (TReferenceEdit* Edit : {edtZCFund, edtZCVer, edtDeptAffiliation, edtExpenseType})
        Edit->SetObj(AObj);

    // 4. Picker mode.
    FIsReference = AIsReference;
    ReferencePanel->SetVisible(FIsReference);
    frEditor->Grid->SetAlternateSelection(FRefMultiSelect);

    // 5. The seventy change columns and their totals.
    const int Decimals = GetMaxAccuracy();
    frEditor->BeginChangeColumns();
    {
        TDataSource* Source = frEditor->Grid->DataSource();
        frEditor->Grid->SetDataSource(nullptr);
        // Guards run in reverse order of declaration, so the column update is ended first and the
        // grid gets its data source back afterwards, also when an exception leaves the block.
        // While detached, the grid does not follow the data set through the addition of seventy
        // columns. Swapping the two declarations would reattach it in the middle of the update.
        TScopeExit Attach([&] { frEditor->Grid->SetDataSource(Source); });
        TScopeExit End([&] { frEditor->EndChangeColumns(); });
        for (int N = 1; N <= ParamValColumnCount; ++N) {
            // For N = 7 the names are PARAMVAL7, PARAMVAL7_DELTA and PARAMVAL7_TOTAL. The totals
            // store receives the base name alone, with the same number of decimals as the line's
            // column, so sums are not held to a different accuracy.
            const std::string Base = "PARAMVAL" + IntToStr(N);
            frEditor->AddDeltaColumn(Base, Base + "_DELTA", Base + "_TOTAL", "", "", "", Decimals);
            Dbutils::AddFieldDef(TotalsDataStore, Base, ftFMTBcd, Decimals);
            Dbutils::AddField(cdsTotals, Base, ftFMTBcd, Decimals);
        }
        frEditor->AddLineField("ROW_NUM", ftLargeint, 0, std::string(), true)->SetReadOnly(true);
    }

    // 6, 7. The amount columns of types 1 and 2.
    const std::string DisplayFormat = ZC_Utils::MakeDisplayFormat(Decimals, true);
    const std::string EditFormat = ZC_Utils::MakeEditFormat(Decimals);
    TDataSet* Lines = frEditor->cdsLines;
    TNDBGrid* Grid = frEditor->Grid;
    // A field named in the third argument is set up with the number formats; named in the first,
    // it gets empty ones. Type 1 formats VALAMOUNT alone, labelled ИБР; type 2 formats both
    // amounts, with VALAMOUNT labelled ИНП; the remaining types format neither. Each amount goes
    // through exactly one of its two calls.
    if (FParamValTypeID == 2)
        ZC_Utils::SetupFundLineColumns("", "", "NPAMOUNT", Lines, Grid, DisplayFormat, EditFormat,
                                       false, false);
    else
        ZC_Utils::SetupFundLineColumns("NPAMOUNT", "", "", Lines, Grid, "", "", false, false);
    if (FParamValTypeID == 1 || FParamValTypeID == 2) {
        Lines->FieldByName("VALAMOUNT")->SetDisplayLabel(FParamValTypeID == 1 ? "ИБР" : "ИНП");
        ZC_Utils::SetupFundLineColumns("", "", "VALAMOUNT", Lines, Grid, DisplayFormat, EditFormat,
                                       false, false);
    } else {
        ZC_Utils::SetupFundLineColumns("VALAMOUNT", "", "", Lines, Grid, "", "", false, false);
    }

    // 8. The fund. A window of type 5 takes only investment-financing funds:
    // a preset of another fund is cleared before it is accepted, so the
    // first load does not read the rejected fund's rows.
    Preset(edtZCFund, FFundID);
    // Any answer other than "1" rejects the fund. FFundID is reset along with the edit so that the
    // two do not disagree about which fund is chosen.
    if (FParamValTypeID == 5 && !edtZCFund->IsEmpty() &&
        VarToStr(PlanningDM().ndsZCFund->LookupValues("INVESTMENT_FINANCING", edtZCFund->Value())) != "1") {
        edtZCFund->Clear();
        FFundID = -1;
    }
    // Taken from the edit after the check above, and not from FFundID, so the accepted filter
    // starts out without a rejected fund.
    FOldFundValue = edtZCFund->Value();

    // 9. The version: the given one, else the current one.
    if (FVerID != -1)
        Preset(edtZCVer, FVerID);
    else if (const int64_t Actual = PlanningDM().GetActualZCVerID(); Actual != 0)
        edtZCVer->SetValue(Variant(IntToStr(Actual)));
    // A version chosen by default is not written to FVerID, which stays -1; the edit and this
    // value hold the version in use. When the current version comes back as 0, meaning there is
    // none, the edit is left as it was.
    FOldVerValue = edtZCVer->Value();

    // 10. Branch and expense type, for type 5 only.
    const bool Investment = FParamValTypeID == 5;
    // The edits and labels are copied as pointers, but the old value is passed by address so that
    // the loop writes to the form's member. For types other than 5 the hidden edit is cleared, so
    // a DEPTAFFILIATIONID given with type 3 does not end up in the accepted filter.
    for (auto [Edit, Label, ID, Old] :
         {std::tuple{edtDeptAffiliation, lblDeptAffiliation, FDeptAffiliationID, &FOldDeptAffiliationValue},
          std::tuple{edtExpenseType, lblExpenseType, FExpenseTypeID, &FOldExpenseTypeValue}}) {
        Edit->SetVisible(Investment);
        Label->SetVisible(Investment);
        if (Investment)
            Preset(Edit, ID);
        else
            Edit->Clear();
        *Old = Edit->Value();
    }

    // 11. Fixed columns by type.
    if (FParamValTypeID == 1)
        FFixedColCount = 5;
    else if (FParamValTypeID == 2)
        FFixedColCount = 6;
    else if (FParamValTypeID >= 3 && FParamValTypeID <= 5)
        FFixedColCount = 4;

    // 12. The planning year.
    if (FPeriod != -1)
        edtPeriod->SetItemIndex(static_cast<int>(FPeriod));
    // The period is kept as an index into the list, counted from zero: PERIOD=0 shows the first
    // planning year and PERIOD=2 the third. With no parameter the index stays at its present
    // value, which is -1 in a newly built form.
    FOldPeriodValue = Variant(edtPeriod->ItemIndex());

    // 13, 14. The columns of the fund, then the lines frame.
    SetupParamValColumns();
    // Comes after the change columns, ROW_NUM and the filter values have been settled, because the
    // frame is initialised on top of them and takes its lines into change mode.
    frEditor->Init(this, GetObj(), AEditParams);
    // Saving started by the frame is handed to the form, which knows the filter and the value
    // columns.
    frEditor->SetSaveCallback([this] { SaveParamValues(); });

    // 15. Type 5 adds rows by investment project.
    if (Investment) {
        // The menus' further items work on budgets and budget groups, so for this type both
        // buttons become plain ones. The style and the menu are reset together; otherwise the
        // button would keep a drop-down arrow or a menu of budget actions.
        btnNew->SetAction(actAddInvProj);
        btnNew->SetStyle(tbsButton);
        btnNew->SetDropdownMenu(nullptr);
        btnDelete->SetAction(actDeleteSelected);
        btnDelete->SetStyle(tbsButton);
        btnDelete->SetDropdownMenu(nullptr);
        // Limits later choices in the fund picker by the same condition that step 8 applies to the
        // preset. The preset needs its own check because it does not pass through the picker.
        edtZCFund->SetReferenceParams("INVESTMENT_FINANCING_FILTER=1");
    }
}

void TfrmZCParamValList::FormShow(TObject* Sender) {
    {
        // The settings restored on showing leave the filter the lines load with.
        TRestoreValue<bool> Keep(FRestoreAll, true);
        TStdCustomForm::FormShow(Sender);
    }
    SetCaption(ZCParamValList_Form::TypeCaption(FParamValTypeID));
    // Runs after the guard's block has ended, so FRestoreAll has its former value again while the
    // lines load. Moved into that block, the load would run as if settings were still being
    // restored.
    RefreshParamValList();
}

void TfrmZCParamValList::FormClose(TObject* Sender, TCloseAction& Action) {
    TStdCustomForm::FormClose(Sender, Action);
    // Both kinds of helper hold plain pointers to the host object and the lines data set, so they
    // are released at closing, while both still exist.
    FreeExcelHelpers();
    FreeSpreadSheetHelpers();
}

int TfrmZCParamValList::GetMaxAccuracy() const {
    // Any other value of the parameter, including a missing one, gives 6 decimals. Init uses the
    // result for the size of the seventy value fields and their totals and for the formats of the
    // amount columns.
    return SysDM().GetSysParamValue("planning.zc.refaccuracy.ext") == "1" ? 15 : 6;
}

void TfrmZCParamValList::frEditorcdsLinesCalcFields(TDataSet* DataSet) {
    // BindEditor puts this handler on the data set in place of any other, so the frame's
    // calculated fields depend on this call. Without it the budget level, territory and object
    // type would stay empty.
    frEditor->cdsLinesCalcFields(DataSet);
    // The flags of the automatic calculation stay with the line.
    DataSet->FieldByName("CalcErrorField")
        ->SetAsString(DataSet->FieldByName(TfrZCParamValEditor::CalcErrorsField)->AsString());
}

TfrmZCParamValList::TAcceptedFilter TfrmZCParamValList::AcceptedFilter() const {
    // The values are matched to the structure by position: fund, version, period, branch, expense
    // type. They are all variants, so swapping two of them would compile and silently mix up the
    // filter.
    return {FOldFundValue, FOldVerValue, FOldPeriodValue, FOldDeptAffiliationValue,
            FOldExpenseTypeValue};
}

void TfrmZCParamValList::btnCCRecalcClick(TObject*) {
    // Names the whole fact table: neither the current filter nor the marked lines limit what is
    // recalculated.
    Ssutils::RecalcFactTable("ZC_PARAMVAL");
}

// ---- Second window ----

void TfrmZCParamValList::actCloneModuleExecute(TObject*) {
    IClientObject* Obj = GetObj();
    if (Obj == nullptr)
        return;
    // The second window gets the same class and the parameter text stored by Init, not the present
    // contents of the filter edits: "PARAMVALTYPE=3" becomes "PARAMVALTYPE=3,CLONE=1". If no
    // object is created, nothing opens and no message appears.
    const ComPtr<IClientObject> Clone =
        Obj->Kernel().CreateTopLevelObject(Obj->ClassName(), ParamText() + ",CLONE=1");
    if (Clone)
        Clone->Show();
}

// ---- Picker ----

void TfrmZCParamValList::SetRefReadOnly(bool Value) {
    SelectAction->SetEnabled(!Value);
}

void TfrmZCParamValList::SetRefMultiSelect(bool Value) {
    FRefMultiSelect = Value;
}

bool TfrmZCParamValList::Select() {
    // Moves to no line; it answers whether the list is open and has at least one row to return.
    // Active is tested first so that emptiness is asked only of an open data set.
    TDataSet* Lines = frEditor->cdsLines;
    return Lines->Active() && !Lines->IsEmpty();
}

bool TfrmZCParamValList::Select(const std::string& KeyFields, const Variant& KeyValues) {
    return ZC_Utils::LocateLines(frEditor->cdsLines, frEditor->Grid, KeyFields, KeyValues);
}

std::string TfrmZCParamValList::GetFieldNames() {
    return Utils::GetFieldNames(frEditor->cdsLines);
}

Variant TfrmZCParamValList::GetFieldValues(const std::string& FieldNames) {
    return ZC_Utils::MarkedLinesValues(frEditor->cdsLines, frEditor->Grid, FieldNames);
}

void TfrmZCParamValList::SelectActionExecute(TObject*) {
    // A modal picker asks CloseQuery itself before setting the result, because mrOk ends the modal
    // loop; when closing is refused, the window stays open and no result is set. Otherwise the
    // result event is sent before Close, so that its receiver can still read the chosen lines from
    // this form.
    if (IsModal()) {
        if (CloseQuery())
            SetModalResult(mrOk);
        return;
    }
    DispatchEvent(hecResult);
    Close();
}

void TfrmZCParamValList::SelectActionUpdate(TObject*) {
    TDataSet* Lines = frEditor->cdsLines;
    SelectAction->SetEnabled(Lines->Active() && !Lines->IsEmpty());
}

void TfrmZCParamValList::RefCancelButtonClick(TObject*) {
    // Sends no hecResult and sets no mrOk, so the caller does not take the current line as a
    // selection.
    Close();
}
