/*
 * Builds the grant workstation's window in code and brings it to its first loaded state. The
 * constructor makes actions and menus first, then the controls that point to them, then the caches
 * and event bindings that need those controls. Init must follow with the host object: it fills
 * empty reference stores, restores the user's filter, creates the pool of grid columns, starts the
 * editor frame and only then loads data. Each part of the fund has a tab with its amount, its
 * levelling criterion and a small grid over its own store, and the same part number leads to its
 * tab, its menu item and its block of ten PART fields.
 */
#include "Transfers/ZCFFPGrant_Form.h"

#include "Planning/ZC_Utils.h"
#include "platform/db/Dbutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"

namespace {

// The three sections of the pool's amounts: thousands separators, a minus
// without them, a blank for zero.
const std::string AmountDisplayFormat = ZC_Utils::MakeDisplayFormat(4, false);
const std::string AmountEditFormat = ZC_Utils::MakeEditFormat(4);

// A change column of the pool: base field, captions and title.
struct TPoolColumn {
    // Stem of three field names. BuildColumnPool appends _DELTA and _TOTAL, so BUDGPROVISION also
    // yields BUDGPROVISION_DELTA and BUDGPROVISION_TOTAL.
    const char* Base;
    const char* Caption;
    // Equal to the caption except in the first two rows, which put a shared prefix and a bar
    // before it.
    const char* Title;
};

// Row order is the order in which these columns are added, ahead of the PART and NORM series. Init
// repeats the base names inside its semicolon lists, so a name changed here must be changed there
// with the same spelling.
const TPoolColumn NamedColumns[] = {
    {"BUDGCORRECT2", "Метод выравнивания до максимально возможного уровня",
     "Объем дотаций|Метод выравнивания до максимально возможного уровня"},
    {"BUDGCORRECT3", "Комбинированный метод", "Объем дотаций|Комбинированный метод"},
    {"ADITIONALNORM", "Средства по дополнительному нормативу",
     "Средства по дополнительному нормативу"},
    {"NEGTRANSFERTAMOUNT", "Отрицательный трансферт", "Отрицательный трансферт"},
    {"RELBUDGPROVISION",
     "Уровень расчетной бюджетной обеспеченности после распределения дотации из ФФП",
     "Уровень расчетной бюджетной обеспеченности после распределения дотации из ФФП"},
    {"BUDGPROVISION", "Бюджетная обеспеченность", "Бюджетная обеспеченность"},
};

// Passed for each triple of the pool. It is independent of the 4 given to the two format builders
// above, so changing one leaves the other as it was.
constexpr int PoolDecimals = 6;

// The F7 key without modifiers (virtual key 0x76).
constexpr TShortCut ShortCutF7 = 0x76;

} // namespace

namespace ZCFFPGrant_Form {

// Each part owns ten consecutive PART numbers, two for each of its five stages. PartNo and StageNo
// count from 1 and Pair is 0 or 1: part 2, stage 3, pair 1 gives 10 + 4 + 1 + 1 = 16, hence
// PART16_TOTAL. Nothing checks the ranges; a stage 6 of part 1 would give 11, which is the first
// field of part 2. The numbering must agree with the loop in BuildColumnPool.
std::string GetStageFieldName(int PartNo, int StageNo, int Pair) {
    return "PART" + IntToStr(10 * (PartNo - 1) + 2 * (StageNo - 1) + Pair + 1) + "_TOTAL";
}

} // namespace ZCFFPGrant_Form

// The order of the steps matters: BuildControls hands out the actions and menus made by
// BuildActions, and everything after it dereferences frEditor or copies control pointers that
// exist only once the controls are built.
TfrmZCFFPGrantList::TfrmZCFFPGrantList(TComponent* AOwner)
    : TStdCustomForm(AOwner), FHelperMaker(ZCFFPGrantHelpers::HelperMaker()) {
    SetName("frmZCFFPGrantList");
    SetCaption("Расчет дотаций из ФФП");
    SetBounds(Left(), Top(), 900, 684);
    Constraints()->SetMinWidth(900);
    Constraints()->SetMinHeight(300);
    BuildActions();
    BuildControls();

    // Index 0 to 4 is the amount box of part 1 to 5, and the last entry is the box for the whole
    // fund. The pointers are copied, so this has to come after BuildControls.
    FFundEditArray = {edtFund[0], edtFund[1], edtFund[2], edtFund[3], edtFund[4], edtFundAmount};
    FDataSetLazyCache = std::make_unique<TDataSetLazyCache>(frEditor->Grid);
    FSavedFields.SetCaseSensitive(false);
    CreateCalcFormButtons();
    frEditor->cdsLines->OnFilterRecord = [this](TDataSet* DataSet, bool& Accept) {
        frEditorcdsLinesFilterRecord(DataSet, Accept);
    };
    // The tool bar's refresh button carries this same action, so pressing it runs the form's
    // handler too.
    frEditor->RefreshAction->OnExecute = [this](TObject* S) { frEditorRefreshActionExecute(S); };
    BindTotalsAndSave();
    BindLockDocumentsAndPrint();
    BindColumnRules();
}

// DoDestroy runs here, while the form's own members are still alive; by the time the base class
// destructor runs they are already gone.
TfrmZCFFPGrantList::~TfrmZCFFPGrantList() {
    DoDestroy();
}

// The actions are kept in members because the menus below, the tool bar and the reference panel's
// button all point to them. A handler that is given here is fixed at creation, and the OnUpdate
// ones can refresh the action's state as well.
void TfrmZCFFPGrantList::BuildActions() {
    ActionList = NewComponent<TActionList>(this);
    ActionList->SetName("ActionList");
    TFormBuilder B(this, this);
    // Wraps a member function as a notify event. Member is captured by value because the event
    // lives on in the action or menu item long after this local lambda has gone.
    const auto Handler = [this](void (TfrmZCFFPGrantList::*Member)(TObject*)) {
        return TNotifyEvent([this, Member](TObject* Sender) { (this->*Member)(Sender); });
    };
    actRestoreFilter = B.AddAction(
        ActionList, {.Name = "actRestoreFilter",
                     .Caption = "Очистить фильтр",
                     .Hint = "Очистить фильтр",
                     .OnExecute = Handler(&TfrmZCFFPGrantList::actRestoreFilterExecute)});
    actLockEdit = B.AddAction(
        ActionList, {.Name = "actLockEdit", .Caption = "Заблокировать", .Hint = "Заблокировать"});
    // The handler given here does nothing: the calculations are items of XLMenu, which
    // BuildControls attaches to this action's button as its drop-down.
    actXLEdit = B.AddAction(ActionList, {.Name = "actXLEdit",
                                         .Caption = "Рассчитать суммы",
                                         .Hint = "Рассчитать суммы",
                                         .OnExecute = [](TObject*) {}});
    actCreateDocs = B.AddAction(
        ActionList,
        {.Name = "actCreateDocs", .Caption = "Создать документы", .Hint = "Создать документы"});
    actSetActiveColumn = B.AddAction(ActionList, {.Name = "actSetActiveColumn",
                                                  .Caption = "Сделать активной колонкой",
                                                  .Hint = "Сделать активной колонкой"});
    actFilter =
        B.AddAction(ActionList, {.Name = "actFilter",
                                 .Caption = "Фильтр",
                                 .Hint = "Фильтр",
                                 .OnExecute = Handler(&TfrmZCFFPGrantList::actFilterExecute)});
    actRecalcForms = B.AddAction(ActionList, {.Name = "actRecalcForms",
                                              .Caption = "Пересчитать расчетные формы",
                                              .Hint = "Пересчитать расчетные формы"});
    SelectAction =
        B.AddAction(ActionList, {.Name = "SelectAction",
                                 .Caption = "Выбрать",
                                 .Hint = "Выбрать",
                                 .OnExecute = Handler(&TfrmZCFFPGrantList::SelectActionExecute),
                                 .OnUpdate = Handler(&TfrmZCFFPGrantList::SelectActionUpdate)});
    actCreateNormAssign = B.AddAction(
        ActionList,
        {.Name = "actCreateNormAssign",
         .Caption = "Создать дополнительные нормативы в справочнике \"Нормативы отчислений\"",
         .Hint = "Создать дополнительные нормативы в справочнике \"Нормативы отчислений\""});
    actPrint = B.AddAction(ActionList, {.Name = "actPrint", .Hint = "Печать"});
    actRecalcIndex =
        B.AddAction(ActionList, {.Name = "actRecalcIndex",
                                 .Caption = "Автоматический расчет показателей",
                                 .Hint = "Автоматический расчет показателей",
                                 .OnExecute = Handler(&TfrmZCFFPGrantList::actRecalcIndexExecute),
                                 .OnUpdate = Handler(&TfrmZCFFPGrantList::actRecalcIndexUpdate)});
    actRecalcRank =
        B.AddAction(ActionList, {.Name = "actRecalcRank",
                                 .Caption = "Рассчитать ранги",
                                 .Hint = "Рассчитать ранги",
                                 .OnExecute = Handler(&TfrmZCFFPGrantList::actRecalcRankExecute),
                                 .OnUpdate = Handler(&TfrmZCFFPGrantList::actRecalcRankUpdate)});
    actSetPrecisionLeveling = B.AddAction(ActionList, {.Name = "actSetPrecisionLeveling",
                                                       .Caption = "Точность критерия",
                                                       .Hint = "Точность критерия"});
    actClose = B.AddAction(ActionList, {.Name = "actClose",
                                        .Caption = "Закрыть",
                                        .Hint = "Закрыть",
                                        .OnExecute = [this](TObject*) { Close(); }});
    // Executing either of these actions flips its checked state. Init calls actFilterExecute
    // directly, which runs the handler without that flip and so keeps the state as it stands.
    actLockEdit->SetAutoCheck(true);
    actFilter->SetAutoCheck(true);
    actSetActiveColumn->SetVisible(false);
    actRecalcForms->SetShortCut(ShortCutF7);
    actPrint->SetEnabled(false);

    // The default item has the same action as the tbCreateDocs button that opens this menu, so
    // pressing the button and taking the default item come to the same thing.
    CreateMenu = B.AddMenu("CreateMenu",
                           {{.Name = "mnuCreateDocs", .Action = actCreateDocs, .Default = true},
                            {.Name = "mnuCreateNormAssign", .Action = actCreateNormAssign}});
    // An edit box with a popup menu of its own no longer shows the system's edit menu, so undo,
    // the clipboard commands and select all are listed again under the precision item.
    // BuildPartTab gives this one menu to the criterion box of each part.
    ppmPrecisionLevel =
        B.AddMenu("ppmPrecisionLevel",
                  {{.Name = "mnuSetPrecisionLeveling", .Action = actSetPrecisionLeveling},
                   {.Name = "N1", .Caption = cLineCaption},
                   {.Name = "mnuEditUndo", .Caption = "&Отменить"},
                   {.Name = "N2", .Caption = cLineCaption},
                   {.Name = "mnuEditCut", .Caption = "Выреза&ть"},
                   {.Name = "mnuEditCopy", .Caption = "&Копировать"},
                   {.Name = "mnuEditPaste", .Caption = "&Вставить"},
                   {.Name = "mnuEditDelete", .Caption = "&Удалить"},
                   {.Name = "N3", .Caption = cLineCaption},
                   {.Name = "mnuEditSelectAll", .Caption = "Выделить &все"}});
    // The five part items share mnuPart1Click, so the handler has to tell them apart by its
    // sender. Their captions are only component names at this point. AddMenu writes each created
    // item through its Handle, which is why the members can be used straight after the call.
    XLMenu = B.AddMenu(
        "XLMenu",
        {{.Handle = &mnuPart1, .Name = "mnuPart1", .Caption = "mnuPart1", .OnClick = Handler(&TfrmZCFFPGrantList::mnuPart1Click)},
         {.Handle = &N7,
          .Name = "N7",
          .Caption = "Рассчитать дотацию на выравнивание методом выравнивания до максимально "
                     "возможного уровня",
          .OnClick = Handler(&TfrmZCFFPGrantList::N7Click)},
         {.Handle = &N8,
          .Name = "N8",
          .Caption = "Рассчитать дотацию на выравнивание комбинированным методом ",
          .OnClick = Handler(&TfrmZCFFPGrantList::N8Click)},
         {.Handle = &mnuPart2, .Name = "mnuPart2", .Caption = "mnuPart2", .OnClick = Handler(&TfrmZCFFPGrantList::mnuPart1Click)},
         {.Handle = &mnuAddNorm,
          .Name = "mnuAddNorm",
          .Caption = "Рассчитать средства по дополнительному нормативу",
          .OnClick = Handler(&TfrmZCFFPGrantList::mnuAddNormClick)},
         {.Handle = &mnuNegTrans,
          .Name = "mnuNegTrans",
          .Caption = "Рассчитать отрицательный трансферт",
          .OnClick = Handler(&TfrmZCFFPGrantList::mnuNegTransClick)},
         {.Handle = &mnuPart3, .Name = "mnuPart3", .Caption = "mnuPart3", .OnClick = Handler(&TfrmZCFFPGrantList::mnuPart1Click)},
         {.Handle = &mnuPart4, .Name = "mnuPart4", .Caption = "mnuPart4", .OnClick = Handler(&TfrmZCFFPGrantList::mnuPart1Click)},
         {.Handle = &mnuPart5, .Name = "mnuPart5", .Caption = "mnuPart5", .OnClick = Handler(&TfrmZCFFPGrantList::mnuPart1Click)},
         {.Handle = &mnuBudgProvision,
          .Name = "mnuBudgProvision",
          .Caption = "Рассчитать бюджетную обеспеченность",
          .OnClick = Handler(&TfrmZCFFPGrantList::mnuBudgProvisionClick)},
         {.Handle = &mnuFundAmount,
          .Name = "mnuFundAmount",
          .Caption = "Рассчитать объем фонда",
          .OnClick = Handler(&TfrmZCFFPGrantList::mnuFundAmountClick)}});
    XLMenu->OnPopup = Handler(&TfrmZCFFPGrantList::XLMenuPopup);
    N7->SetVisible(false);
    N8->SetVisible(false);
    // Entry P - 1 is the item of part P. The pointers are copied, so this must follow AddMenu,
    // which fills the five members.
    mnuPart = {mnuPart1, mnuPart2, mnuPart3, mnuPart4, mnuPart5};
}

// Needs the actions and menus of BuildActions. Containers are created before what they hold: the
// panels and the editor frame come first, then the tool bar's buttons, the pickers, the part tabs
// and the reference buttons.
void TfrmZCFFPGrantList::BuildControls() {
    TFormBuilder B(this, this);
    // The starting rectangles adjoin one another: 26 + 33 = 59 is the editor's top, 59 + 361 = 420
    // is the top of pnlBottom, 420 + 49 = 469 that of pnlFunds, and 469 + 140 = 609 that of the
    // two hidden panels. The editor takes the remaining client area, so it absorbs the change when
    // a panel appears or the window is resized.
    B.Rows({{.Control = ToolBar, .Name = "ToolBar", .At = {0, 0, 892, 26}, .Align = alTop},
            {.Control = pnlTop, .Name = "pnlTop", .At = {0, 26, 892, 33}, .Align = alTop},
            {.Control = pnlBottom, .Name = "pnlBottom", .At = {0, 420, 892, 49}, .Align = alBottom},
            {.Control = pnlFunds, .Name = "pnlFunds", .At = {0, 469, 892, 140}, .Align = alBottom},
            {.Control = pnlAddFields,
             .Name = "pnlAddFields",
             .At = {0, 609, 892, 0},
             .Align = alBottom,
             .Visible = false},
            {.Control = ReferencePanel,
             .Name = "ReferencePanel",
             .At = {0, 609, 892, 41},
             .Align = alBottom,
             .Visible = false},
            {.Control = frEditor, .Name = "frEditor", .At = {0, 59, 892, 361}, .Align = alClient}});

    // The tool bar, left to right; separators between the groups.
    struct TButtonRow {
        // Where to store the created button; null marks a separator, which nobody needs to reach
        // later.
        TToolButton** Handle;
        const char* Name;
        // Null leaves the button without an action, so its caption and hint have to be set by
        // hand.
        TBasicAction* Action;
        // Null makes a plain button, anything else a drop-down one.
        TPopupMenu* Menu;
    };
    // The action and menu pointers are read when this table is initialised, so the editor frame
    // must already exist. Row order is the order on the bar.
    const TButtonRow Buttons[] = {
        {&tbRefresh, "tbRefresh", frEditor->RefreshAction, nullptr},
        {nullptr, "tbSeparator1", nullptr, nullptr},
        {&tbCreateDocs, "tbCreateDocs", actCreateDocs, CreateMenu},
        {nullptr, "tbSeparator2", nullptr, nullptr},
        {&tbRestoreFilter, "tbRestoreFilter", actRestoreFilter, nullptr},
        {&tbFilter, "tbFilter", actFilter, nullptr},
        {nullptr, "tbSeparator3", nullptr, nullptr},
        {&tbSave, "tbSave", frEditor->SaveAction, nullptr},
        {&tbCancel, "tbCancel", frEditor->CancelAction, nullptr},
        {nullptr, "tbSeparator4", nullptr, nullptr},
        {&tbClose, "tbClose", actClose, nullptr},
        {nullptr, "tbSeparator5", nullptr, nullptr},
        {&tbLockEdit, "tbLockEdit", actLockEdit, nullptr},
        {&tbXLEdit, "tbXLEdit", actXLEdit, XLMenu},
        {&tbRecalcForms, "tbRecalcForms", actRecalcForms, nullptr},
        {nullptr, "tbSeparator6", nullptr, nullptr},
        {&tbPrint, "tbPrint", actPrint, nullptr},
        {&btnCCRecalc, "btnCCRecalc", nullptr, nullptr},
        {nullptr, "tbSeparator7", nullptr, nullptr},
        {&btnRecalcIndex, "btnRecalcIndex", actRecalcIndex, nullptr},
        {&btnRecalcRank, "btnRecalcRank", actRecalcRank, nullptr},
    };
    TFormBuilder OnBar = B.On(ToolBar);
    for (const TButtonRow& Row : Buttons) {
        auto* Button = OnBar.Add<TToolButton>({.Name = Row.Name});
        // A separator leaves the loop here, before the null Handle would be written through.
        if (Row.Handle == nullptr) {
            Button->SetStyle(tbsSeparator);
            continue;
        }
        *Row.Handle = Button;
        if (Row.Action != nullptr)
            Button->SetAction(Row.Action);
        if (Row.Menu != nullptr) {
            Button->SetStyle(tbsDropDown);
            Button->SetDropdownMenu(Row.Menu);
        }
    }
    // The one button in the table with neither separator role nor action, so it has no action to
    // take these texts from.
    btnCCRecalc->SetCaption("Запустить пересчет зависимых данных");
    btnCCRecalc->SetHint("Запустить пересчет зависимых данных");

    // One event serves both pickers below, so a choice of budget and a choice of budget group go
    // through the same handler.
    const TNotifyEvent BudgetFilterClick = [this](TObject* S) { edtZCBudgetClick(S); };
    B.On(pnlTop).LabelsBeside(0, 0).Rows({
        {.Control = edtZCBudget,
         .Name = "edtZCBudget",
         .At = {56, 6, 300},
         .Label = lblZCBudget,
         .LabelCaption = "Бюджет:",
         .LabelAt = {8, 10, 46},
         .Picker = {.RefName = "ZC_BUDGET",
                    .ResultField = "BUDGET_NAME",
                    .Params = "MULTISELECT=1"},
         .OnClick = BudgetFilterClick},
        {.Control = edtZCBudgGroup,
         .Name = "edtZCBudgGroup",
         .At = {476, 6, 300},
         .Label = lblZCBudgGroup,
         .LabelCaption = "Группа бюджетов:",
         .LabelAt = {372, 10, 100},
         .Picker = {.RefName = "ZC_BUDGGROUP", .Params = "MULTISELECT=1"},
         .OnClick = BudgetFilterClick},
    });

    // The period's item index is the planning year less one: 0 is the first year and 2 the third.
    // Init stores that index as the old period value, so the items must keep their order.
    B.On(pnlBottom).LabelsBeside(0, 0).Rows({
        {.Control = edtZCFund,
         .Name = "edtZCFund",
         .At = {48, 4, 380},
         .Label = lblZCFund,
         .LabelCaption = "Фонд:",
         .LabelAt = {8, 8, 38},
         .Picker = {.RefName = "ZC_FUND"},
         .OnClick = [this](TObject* S) { edtZCFundClick(S); }},
        {.Control = edtZCVer,
         .Name = "edtZCVer",
         .At = {548, 4, 336},
         .Label = lblZCVer,
         .LabelCaption = "Версия зелькора:",
         .LabelAt = {440, 8, 104},
         .Picker = {.RefName = "ZC_VER"},
         .OnClick = [this](TObject* S) { edtZCVerClick(S); }},
        {.Control = edtFundAmount,
         .Name = "edtFundAmount",
         .At = {96, 26, 160},
         .Label = lblFundAmount,
         .LabelCaption = "Объем фонда:",
         .LabelAt = {8, 30, 86}},
        {.Control = edtPeriod,
         .Name = "edtPeriod",
         .At = {548, 26, 200},
         .Label = lblPeriod,
         .LabelCaption = "Период планирования",
         .LabelAt = {420, 30, 124},
         .Items = {"1-й год планирования", "2-й год планирования", "3-й год планирования"},
         .OnClick = [this](TObject* S) { edtPeriodClick(S); }},
    });
    // Nothing is chosen until the user's parameters say which year.
    edtPeriod->SetItemIndex(-1);

    B.On(pnlFunds).Rows(
        {{.Control = pcFund, .Name = "pcFund", .At = {0, 0, 892, 140}, .Align = alClient}});
    // Parts count from 1. The page control has to exist by now, because each tab is created inside
    // it.
    for (int P = 1; P <= PartCount; ++P)
        BuildPartTab(P);

    // The panel that holds these two boxes was created hidden and with zero height, so making it
    // visible is not enough: it needs a height as well.
    B.On(pnlAddFields)
        .LabelsBeside(0, 0)
        .Rows({
            {.Control = edtRest,
             .Name = "edtRest",
             .At = {180, 4, 120},
             .Label = lblRest,
             .LabelCaption = "Нераспределенный остаток",
             .LabelAt = {8, 8, 170}},
            {.Control = edt10Percent,
             .Name = "edt10Percent",
             .At = {580, 4, 120},
             .Label = lbl10Percent,
             .LabelCaption = "Предельный объем (10% от прогноза налога)",
             .LabelAt = {310, 8, 268}},
        });

    B.On(ReferencePanel)
        .Rows({
            {.Control = SelectButton, .Name = "SelectButton", .At = {712, 8, 80}},
            {.Control = RefCancelButton,
             .Name = "RefCancelButton",
             .Caption = "Отмена",
             .At = {800, 8, 80},
             .OnClick = [this](TObject* S) { RefCancelButtonClick(S); }},
        });
    // The select button was added without a caption because it takes its text from the action.
    // Enter presses it and Esc presses the cancel button; Init shows the panel only when the form
    // serves as a reference.
    SelectButton->SetAction(SelectAction);
    SelectButton->SetDefault(true);
    RefCancelButton->SetCancel(true);

    // The action was made invisible in BuildActions, so the frame's menu item follows it and
    // starts out hidden.
    frEditor->N6->SetAction(actSetActiveColumn);
}

// Builds one tab from the outside in: the sheet, its edits and group box, then the store, data
// set, data source and grid of the stage amounts. Component names carry the 1-based number while
// the arrays are 0-based, so part 1 is edtFund1 in edtFund[0]. PartNo must lie between 1 and
// PartCount, since it indexes the arrays unchecked.
void TfrmZCFFPGrantList::BuildPartTab(int PartNo) {
    const size_t I = static_cast<size_t>(PartNo - 1);
    const std::string N = IntToStr(PartNo);
    // A reference to the array slot, not a copy: the builder stores the new sheet through it, and
    // the next builder then reads it as the parent. That is why the two cannot be merged into one.
    TTabSheet*& Tab = tsFund[I];
    TFormBuilder(this, pcFund)
        .Rows({{.Control = Tab, .Name = "tsFund" + N, .Caption = "tsFund" + N}});
    TFormBuilder OnTab = TFormBuilder(this, Tab).LabelsBeside(0, 0);
    OnTab.Rows({
        {.Control = edtFund[I],
         .Name = "edtFund" + N,
         .At = {56, 6, 160},
         .Label = lblFund[I],
         .LabelName = "lblFund" + N,
         .LabelCaption = "Сумма",
         .LabelAt = {8, 10, 46},
         .OnChange = [this](TObject* S) { edtFundChange(S); }},
        {.Control = edtLevelling[I],
         .Name = "edtLevelling" + N,
         .At = {360, 6, 120},
         .Label = lblLevelling[I],
         .LabelName = "lblLevelling" + N,
         .LabelCaption = "Критерий выравнивания:",
         .LabelAt = {224, 10, 134}},
        {.Control = gbxFund[I],
         .Name = "gbxFund" + N,
         .Caption = "Этапы распределения",
         .At = {4, 32, 880, 80},
         .Anchors = AnchorsAll},
    });
    edtFund[I]->SetDigits(10);
    edtLevelling[I]->SetDecimals(4);
    edtLevelling[I]->SetAccuracy(4);
    edtLevelling[I]->SetDigits(10);
    edtLevelling[I]->SetPopupMenu(ppmPrecisionLevel);

    // The stage amounts: one row, keyed by ID, whole answer in one packet.
    TNDataStore*& Store = strFund[I];
    // Store is a reference as well, so this assignment fills strFund[I]. Fields, key and index are
    // defined before SetActive, so the store has its full structure when it becomes active.
    Store = NewComponent<TNDataStore>(this);
    Store->SetName("strFund" + N);
    Dbutils::AddFieldDef(Store, "ID", ftLargeint);
    Store->AddHeadFieldDef("RECORD_COUNT", ftLargeint);
    Store->SetKeyFields("ID");
    Store->SetIndexFields("ID");
    Store->IndexDefs().Add("ID", "ID", true, true);
    Store->SetActive(true);
    cdsFund[I] = NewComponent<TNDataSet>(this);
    cdsFund[I]->SetName("cdsFund" + N);
    cdsFund[I]->SetDataStore(Store);
    Dbutils::AddLargeintField(cdsFund[I], "ID")->SetVisible(false);
    // Attached before Open, so no insert can pass unseen. The event comes before the new row
    // exists, while the insert can still be refused.
    cdsFund[I]->BeforeInsert = [this](TDataSet* D) { cdsFundBeforeInsert(D); };
    dsFund[I] = NewComponent<TDataSource>(this);
    dsFund[I]->SetName("dsFund" + N);
    dsFund[I]->SetDataSet(cdsFund[I]);
    // The grid gets its data source from the builder, which completes the chain of store, data
    // set, source and grid.
    TFormBuilder(this, gbxFund[I], dsFund[I])
        .Rows({{.Control = grdFund[I],
                .Name = "grdFund" + N,
                .At = {2, 15, 876, 63},
                .Align = alClient}});
    // The key stays in the data to identify the row, but the user does not see it.
    Dbutils::AddColumn(grdFund[I], "ID")->SetVisible(false);
    // Opened last, when the field, the insert hook and the grid column are all in place.
    cdsFund[I]->Open();
}

// The host's reference stores the workstation reads (funds, budgets, levels,
// territories) are read from the server when the host has not filled them.
void TfrmZCFFPGrantList::LoadReferenceStores() {
    // A store that already has rows is left alone, however old they are, and a null one is
    // skipped. A table that is really empty on the server is asked for again at each Init.
    for (TNDataStore* Store :
         {PlanningDM().ndsZCFund, PlanningDM().ndsZCBudget, ExpenseDM().ndsBudget_,
          ExpenseDM().ndsBudgLevel_, ClientDM().ndsTerritory_})
        if (Store != nullptr && Store->GetRecordCount() == 0)
            Store->Refetch();
}

// Called once the form is constructed. The host object is set first because the pickers and the
// editor frame both receive it, and the pickers have it before the stored parameters put values
// into them.
void TfrmZCFFPGrantList::Init(IClientObject* AObj, const std::string& AEditParams,
                              bool AIsReference) {
    LoadReferenceStores();
    SetObj(AObj);
    SetParamText(AEditParams);
    FIsReference = AIsReference;
    ReferencePanel->SetVisible(FIsReference);
    for (TCustomReferenceEdit* Edit : {edtZCBudget, edtZCBudgGroup, edtZCFund, edtZCVer})
        Edit->SetObj(AObj);
    // The user's stored filter is what the first load accepts.
    TStdCustomForm::RestoreParams();

    // Taken after RestoreParams, so the old values start out equal to what the controls show.
    // Taken earlier they would hold the blank state, and the restored choice would look like a
    // change. With no year chosen the period is stored as -1.
    FOldFundValue = edtZCFund->Value();
    FOldVerValue = edtZCVer->Value();
    FOldPeriodValue = Variant(static_cast<int64_t>(edtPeriod->ItemIndex()));

    // Must come before SetupFundLineColumns, whose lists refer to the pool's fields by name.
    BuildColumnPool();

    // Defaults of the pool before any fund shows or hides more of it.
    ZC_Utils::SetupFundLineColumns(
        "BUDGCORRECT2;BUDGCORRECT3;ADITIONALNORM;RELBUDGPROVISION;BUDGCORRECT2_TOTAL;"
        "BUDGCORRECT3_TOTAL;RELBUDGPROVISION_TOTAL;LEVELLING1;LEVELLING2;LEVELLING3;LEVELLING4;"
        "LEVELLING5;BUDGPROVISION",
        "BUDGCORRECT2_DELTA;BUDGCORRECT3_DELTA;ADITIONALNORM_DELTA;RELBUDGPROVISION_DELTA;"
        "LEVELLING1_DELTA;LEVELLING2_DELTA;LEVELLING3_DELTA;LEVELLING4_DELTA;LEVELLING5_DELTA;"
        "BUDGPROVISION_DELTA",
        "ADITIONALNORM_TOTAL;LEVELLING1_TOTAL;LEVELLING2_TOTAL;LEVELLING3_TOTAL;LEVELLING4_TOTAL;"
        "LEVELLING5_TOTAL;BUDGPROVISION_TOTAL",
        frEditor->cdsLines, frEditor->Grid, AmountDisplayFormat, AmountEditFormat, false, false);
    // The transfer goes through a call of its own with the same formats and flags.
    // ADITIONALNORM_TOTAL stands in the third list of both calls.
    ZC_Utils::SetupFundLineColumns("NEGTRANSFERTAMOUNT", "NEGTRANSFERTAMOUNT_DELTA",
                                   "ADITIONALNORM_TOTAL;NEGTRANSFERTAMOUNT_TOTAL",
                                   frEditor->cdsLines, frEditor->Grid, AmountDisplayFormat,
                                   AmountEditFormat, false, false);

    frEditor->Init(this, GetObj(), AEditParams);
    // The editor saves through the form: its callback runs SaveData, and it holds this form's
    // pointer for as long as it is set.
    frEditor->SetSaveCallback([this] { SaveData(); });

    // The first load runs with the restored filter and the finished pool. The lock check, the
    // budget filter and the row filter follow because they work on what has been loaded.
    RefreshData();
    CheckRestoredLock();
    ApplyBudgetFilter();
    actFilterExecute(actFilter);

    // Amounts show their exact decimals whatever columns were added later.
    for (const auto& Column : frEditor->Grid->Columns()) {
        // A grid column may have no field behind it; such a column is skipped.
        TField* Field = Column->Field();
        if (Field == nullptr)
            continue;
        // The two types differ: an ftFMTBcd field gets the amount handler even if it had another,
        // while an ftBCD field keeps one that is already set.
        if (Field->DataType() == ftFMTBcd || (Field->DataType() == ftBCD && !Field->OnGetText))
            Field->OnGetText = frEditor->AmountTextHandler(Field);
    }
}

// Creates every line column that a fund may need, so that later steps only set up existing ones.
// With five parts it adds 6 named triples, 50 PART, 5 LEVELLING and 20 NORM ones, 81 in all, plus
// a sum column for each part and one for the norms.
void TfrmZCFFPGrantList::BuildColumnPool() {
    TfrZCFFPGrantEditor* F = frEditor;
    F->BeginChangeColumns();
    // The grid stays off its data source while the columns settle, also when a column fails.
    TScopeExit Settle([F] {
        // Runs at scope exit, also when an exception leaves the function, so the begin and end
        // calls stay paired. The source is read at that moment, detached while EndChangeColumns
        // applies the batch, and then put back.
        TDataSource* Source = F->Grid->DataSource();
        F->Grid->SetDataSource(nullptr);
        F->EndChangeColumns();
        F->Grid->SetDataSource(Source);
    });
    const auto AddTriple = [F](const std::string& Base, const std::string& Caption,
                               const std::string& Title) {
        // For PART16 this makes PART16, PART16_DELTA and PART16_TOTAL; the last is the name
        // GetStageFieldName returns for part 2, stage 3, pair 1.
        F->AddDeltaColumn(Base, Base + "_DELTA", Base + "_TOTAL", Caption, Caption, Title,
                          PoolDecimals);
    };
    for (const TPoolColumn& Column : NamedColumns)
        AddTriple(Column.Base, Column.Caption, Column.Title);
    for (int N = 1; N <= 10 * PartCount; ++N) {
        AddTriple("PART" + IntToStr(N), "", "");
        // Only a multiple of ten closes a part. At N = 20 the fields PART11 to PART20 are
        // complete, so P = 2 and LEVELLING2 and the sum column of part 2 follow them directly.
        if (N % 10 != 0)
            continue;
        const int P = N / 10;
        AddTriple("LEVELLING" + IntToStr(P), "", "Объем недостающих средств до выравнивания");
        AddCalcColumn(GetPartSumFieldName(P), "Итоговая сумма дотаций");
    }
    for (int N = 1; N <= 20; ++N)
        AddTriple("NORM" + IntToStr(N), "", "");
    // Added after the twenty NORM triples, so the total stands behind the columns it belongs to.
    AddCalcColumn(GetNormSumFieldName(), "Итого");
    // The field is defined in the store first and then exposed by the data set. No grid column is
    // added for it, and it is read-only, so a row's number cannot be edited.
    Dbutils::AddFieldDef(F->LinesDataStore, "ROW_NUM", ftLargeint);
    TField* RowNum = Dbutils::AddLargeintField(F->cdsLines, "ROW_NUM");
    RowNum->SetReadOnly(true);
    RowNum->SetVisible(false);
}
