/*
 * Lists financing documents with one grid row per document line, narrows them by a filter panel
 * and creates expense documents from the current row. A change in a filter edit ends in
 * FilterControlClick, and SetDataStoreParams turns the edits into request parameters. Code that
 * sets filters itself first takes their change events away, so that the list is not reloaded for
 * each value. The popup's own items are rebuilt at every opening, and their names carry the
 * command: CreatePlanAssDocOnClick parses the name, then opens a single document or sends a server
 * request.
 */
#include "Transfers/ZCSubFinDocList_Form.h"

#include "References/ZCRefBookUtils.h"
#include "Transfers/ZCSubFinDocUtils.h"
#include "platform/budget/Expbudget_utils.h"
#include "platform/db/Dbutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/sys/Budget_dm.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/Dialogs.h"

#include <utility>

using namespace ZCSubFinDocUtils;

namespace ZCSubFinDocList_Form {

// "OTHER_8_ESTIMATE" gives class "8" with FromEstimate true, "OTHER_9_RECIPIENT" gives "9" with
// false. With neither number in the name DocClass is not set, and the caller stops on an empty
// one. The text is sought anywhere in the name, so an item named "OTHER_85" would be taken for
// class 8 as well.
TAssCommand ParseAssCommand(const std::string& ItemName) {
    TAssCommand Command;
    if (ItemName.find("OTHER_8") != std::string::npos)
        Command.DocClass = "8";
    else if (ItemName.find("OTHER_9") != std::string::npos)
        Command.DocClass = "9";
    Command.FromEstimate = ItemName.find("ESTIMATE") != std::string::npos;
    return Command;
}

} // namespace ZCSubFinDocList_Form

using ZCSubFinDocList_Form::StatusProcessed;

namespace {

constexpr const char* Profile = "EXPENSE_KBK";

// Filters of a calculation sheet: the key it hands over and the edit it sets.
struct TCCFilterKey {
    const char* Key;
    // A pointer to member lets the table be constant and exist before any frame does;
    // LoadCCFilterParams applies it to fr_BudgetCodesFilter.
    TReferenceEdit* Tfr_ExpBudgetCodesFilter::*Picker;
};

// These texts are the names looked up in the sheet's parameter list, so they must stay as the
// sheet writes them.
constexpr TCCFilterKey CodeFilterKeys[] = {
    {"CCFilter.КФСР Параметр", &Tfr_ExpBudgetCodesFilter::cmb_KFSR},
    {"CCFilter.КЦСР Параметр", &Tfr_ExpBudgetCodesFilter::cmb_KCSR},
    {"CCFilter.КВР Параметр", &Tfr_ExpBudgetCodesFilter::cmb_KVR},
    {"CCFilter.КЭС расходы Параметр", &Tfr_ExpBudgetCodesFilter::cmb_KESR},
    {"CCFilter.КВСР Параметр", &Tfr_ExpBudgetCodesFilter::cmb_KADMR},
    {"CCFilter.Доп. ФК Параметр", &Tfr_ExpBudgetCodesFilter::cmb_KDF},
    {"CCFilter.Доп. ЭК Параметр", &Tfr_ExpBudgetCodesFilter::cmb_KDE},
    {"CCFilter.Доп. КР Параметр", &Tfr_ExpBudgetCodesFilter::cmb_KDR},
    {"CCFilter.КВФО расходы Параметр", &Tfr_ExpBudgetCodesFilter::cmb_FSR},
};

// A filter value set by code: the edit's change would reload the list each time.
void SetQuietly(TCustomReferenceEdit* Edit, const std::string& Value) {
    // The handler is put back when the function is left, by an exception too. The caller has to
    // start the reload itself if one is wanted.
    TRestoreValue Quiet(Edit->OnChange, TNotifyEvent());
    if (Value.empty())
        Edit->Clear();
    else
        Edit->SetValue(Variant(Value));
}

} // namespace

TfrmZCSubFinDocList::TfrmZCSubFinDocList(TComponent* AOwner) : TStdDocListForm(AOwner) {
    SetName("frmZCSubFinDocList");
    SetWidth(900);
    SetHeight(600);
    BuildFields();
    BuildFilters();
    act_HeadersMode->SetVisible(true);
    act_HeadersMode->SetEnabled(true);
}

// One row per document line: the store's columns are the data fields, so an
// empty answer still has them.
void TfrmZCSubFinDocList::BuildFields() {
    // A null first entry means that no member keeps the field, and it is reached by name only. The
    // fields marked fkCalculated have no column in the store; cdsCalcFields fills them.
    Dbutils::AddFields(
        cds,
        {
            {&cdsID, "ID", ftLargeint},
            {nullptr, "VERSION", ftLargeint},
            {&cdsDOCUMENT_ID, "DOCUMENT_ID", ftLargeint},
            {&cdsDOCUMENTCLASS_ID, "DOCUMENTCLASS_ID", ftLargeint},
            {&cdsDISPSTATUS_ID, "DISPSTATUS_ID", ftLargeint},
            {nullptr, "OPERTYPE_ID", ftLargeint},
            {nullptr, "BUDGET_ID", ftLargeint},
            {nullptr, "DOC_NUMBER", ftString, 20, "Номер"},
            {nullptr, "DOC_DATE", ftDate, 0, "Дата"},
            {&cdsAMOUNT, "AMOUNT", ftBCD, 4, "Сумма (1-й год планирования)"},
            {nullptr, "DESCRIPTION", ftString, 2000, "Основание"},
            {nullptr, "REMARK", ftString, 255, "Комментарий"},
            {nullptr, "FOREIGN_KEY", ftString, 50},
            {nullptr, "ZC_VER_ID", ftLargeint},
            {nullptr, "ZC_FUND_ID", ftLargeint},
            {nullptr, "PARENT_ID", ftLargeint},
            {&cdsZC_BUDGET_ID, "ZC_BUDGET_ID", ftLargeint},
            {&cdsLINE_NUMBER, "LINE_NUMBER", ftLargeint},
            {&cdsLINE_COUNT, "LINE_COUNT", ftLargeint},
            {&cdsESTIMATE_ID, "ESTIMATE_ID", ftLargeint},
            {&cdsESTKIND_ID, "ESTKIND_ID", ftLargeint},
            {nullptr, "CALCPARAMS", ftMemo},
            {nullptr, "PL_CALCMETHOD_ID", ftLargeint},
            {&cdsVERTREE_ID, "VERTREE_ID", ftLargeint},
            {&cdsVARIANT_ID, "VARIANT_ID", ftLargeint},
            {&cdsAMOUNT2YEAR, "AMOUNT2YEAR", ftBCD, 4, "Сумма (2-й год планирования)"},
            {&cdsAMOUNT3YEAR, "AMOUNT3YEAR", ftBCD, 4, "Сумма (3-й год планирования)"},
            {nullptr, "EXTSTATUS_ID", ftLargeint},
            {nullptr, "APPROVE_BUDGET_DATE", ftDate, 0, "Дата утверждения бюджета"},
            {nullptr, "PL_PERMISSION_CAPTION", ftString, 4000,
             "Наименование полномочия, расходного обязательства"},
            {nullptr, "WARRANT_CODE", ftString, 255, "Код полномочия"},
            {&cdsZC_BUDGET_LU, "ZC_BUDGET_LU", ftString, 255, "Бюджет", false, true, fkCalculated},
            {&cdsVertreeCaption_Calc, "VertreeCaption_Calc", ftString, 255, "Версия расходов",
             false, true, fkCalculated},
            {&cdsVariantCaption_Calc, "VariantCaption_Calc", ftString, 255, "Вариант", false, true,
             fkCalculated},
        },
        OwnDataStore);
    // The format groups thousands and shows two decimals, so 1234.5 appears as 1,234.50 with the
    // locale's separators, though the field keeps four. The cast relies on ftBCD giving a
    // TBCDField.
    for (TField* Amount : {cdsAMOUNT, cdsAMOUNT2YEAR, cdsAMOUNT3YEAR})
        dynamic_cast<TBCDField*>(Amount)->SetDisplayFormat(",0.00");
    // Each lookup field finds its caption in a reference dataset through the id column named here,
    // so cdsCalcFields has nothing to do for it.
    ZCRefBookUtils::AddLookupField(cds, "ZC_VER_LU", 255, "Версия зелькора", "ZC_VER_ID",
                                   PlanningDM().cdsZCVer, "CAPTION");
    ZCRefBookUtils::AddLookupField(cds, "ZC_FUND_LU", 255, "Фонд", "ZC_FUND_ID",
                                   PlanningDM().cdsZCFund, "CAPTION");
    ZCRefBookUtils::AddLookupField(cds, "PL_CalcMethod_LU", 255, "Метод расчета",
                                   "PL_CALCMETHOD_ID", PlanningDM().cdsPlCalcMethod, "CAPTION");
    ZCRefBookUtils::AddLookupField(cds, "EstimateCaption_LU", 255, "Бланк расходов", "ESTIMATE_ID",
                                   ExpenseDM().cds_EstBlank_, "CAPTION");
    ZCRefBookUtils::AddLookupField(cds, "ExtStatusId_LU", 255, "Внешний статус", "EXTSTATUS_ID",
                                   ClientDM().cds_ExtStatus_, "CAPTION");

    OwnDataStore->SetProviderName("ZC_SUBFINDOC");
    OwnDataStore->SetPacketSize(100);
    // The count is the one whole number among these head fields; the sums are BCD so that they
    // keep their decimals exactly.
    for (const char* Head : {"RECORD_COUNT", "SUM_AMOUNT", "SUM_AMOUNT2YEAR", "SUM_AMOUNT3YEAR"})
        OwnDataStore->AddHeadFieldDef(Head,
                                      std::string(Head) == "RECORD_COUNT" ? ftLargeint : ftBCD);
    // A document with several lines gives several rows, so LINE_NUMBER completes the key. The text
    // "ID;LINE_NUMBER" is repeated in the index fields, the key fields, the index definition and
    // DocStoreGetPrimaryIndex; a change of key has to reach them all.
    OwnDataStore->SetIndexFields("ID;LINE_NUMBER");
    OwnDataStore->SetKeyFields("ID;LINE_NUMBER");
    OwnDataStore->IndexDefs().Add("ID_LINE_NUMBER", "ID;LINE_NUMBER", true, true);
    OwnDataStore->OnGetPrimaryIndex = [this](TNDataStore* Sender) {
        return DocStoreGetPrimaryIndex(Sender);
    };
    cds->SetIndexFields("ID;LINE_NUMBER");

    // The id columns stay out of the grid; their lookup and calculated captions stand in for them.
    for (const char* Field :
         {"DOC_NUMBER", "DOC_DATE", "AMOUNT", "REMARK", "ZC_BUDGET_LU", "ZC_VER_LU", "ZC_FUND_LU",
          "DESCRIPTION", "EstimateCaption_LU", "VertreeCaption_Calc", "VariantCaption_Calc",
          "WARRANT_CODE", "PL_PERMISSION_CAPTION", "AMOUNT2YEAR", "AMOUNT3YEAR", "ExtStatusId_LU",
          "APPROVE_BUDGET_DATE"})
        Dbutils::AddColumn(Grid, Field);
}

// Two rows of financing filters under the list's own, the budget codes below.
void TfrmZCSubFinDocList::BuildFilters() {
    pnl_StdListFilter->SetVisible(true);
    // The height must hold the lowest control: the budget codes frame starts at 28 and is 200
    // high, so it ends at 228.
    pnl_StdListFilter->SetHeight(232);
    // The reference edits share this handler. The two date edits have their own, because the range
    // has to be put in order before the list reloads.
    const TNotifyEvent Filter = [this](TObject* Sender) { FilterControlClick(Sender); };
    const TControlSlot Label = TControlSlot::Of<TLabel>();
    TFormBuilder B(this, pnl_StdListFilter);
    // clang-format off
    B.LabelsBeside(112, 110).Rows({
        {.Control = edtZCVer, .Name = "edtZCVer", .At = {120, 32, 220}, .Label = Label,
         .LabelCaption = "Версия:", .Picker = {"ZC_VER"}, .OnChange = Filter},
        {.Control = edtZCBudget, .Name = "edtZCBudget", .At = {464, 32, 220}, .Label = Label,
         .LabelCaption = "Взаимод. бюджет:", .Picker = {"ZC_BUDGET", "ID", "BUDGET_NAME"},
         .OnChange = Filter},
        {.Control = edtFund, .Name = "edtFund", .At = {120, 60, 220}, .Label = Label,
         .LabelCaption = "Фонд:", .Picker = {"ZC_FUND"}, .OnChange = Filter},
        {.Control = edtVerTree, .Name = "edtVerTree", .At = {464, 60, 220}, .Label = Label,
         .LabelCaption = "Версия расходов:", .Picker = {"SP_VERTREE"}, .OnChange = Filter},
        {.Control = edtVariant, .Name = "edtVariant", .At = {120, 88, 220}, .Label = Label,
         .LabelCaption = "Вариант:", .Picker = {"SP_VARIANT"}, .OnChange = Filter},
        {.Control = edtExtStatus, .Name = "edtExtStatus", .At = {464, 88, 220}, .Label = Label,
         .LabelCaption = "Внешний статус:", .Picker = {"EXTSTATUS"}, .OnChange = Filter},
        {.Control = edtApproveBudgetDateFrom, .Name = "edtApproveBudgetDateFrom",
         .At = {120, 116, 85}, .Label = Label, .LabelCaption = "Дата утверждения с:",
         .OnChange = [this](TObject* Sender) { edtApproveBudgetDateFromClick(Sender); }},
        {.Control = edtSpDocTemplate, .Name = "edtSpDocTemplate", .At = {464, 116, 220},
         .Label = Label, .LabelCaption = "Шаблон РТ:", .Picker = {"SP_DOC_TEMPLATE", "ID", "NAME"},
         .OnChange = Filter},
        {.Control = edtWarrantCode, .Name = "edtWarrantCode", .At = {120, 144, 220},
         .Label = Label, .LabelCaption = "Код полномочия:",
         .Picker = {"PL_PERMISSION", "ID", "CODE_CAPTION"}, .OnChange = Filter},
    });
    // clang-format on
    // clang-format off
    B.LabelsBeside(28, 28).Rows({
        {.Control = edtApproveBudgetDateTo, .Name = "edtApproveBudgetDateTo", .At = {240, 116, 85},
         .Label = Label, .LabelCaption = "по:",
         .OnChange = [this](TObject* Sender) { edtApproveBudgetDateToClick(Sender); }},
    });
    // clang-format on
    // clang-format off
    B.LabelsAbove(560).Rows({
        {.Control = edtPlPermission, .Name = "edtPlPermission", .At = {8, 188, 676}, .Label = Label,
         .LabelCaption = "Наименование полномочия, расходного обязательства:",
         .Picker = {"PL_PERMISSION"}, .OnChange = Filter},
    });
    // clang-format on
    B.Rows({{.Control = TControlSlot::Of<Tfr_ExpBudgetCodesFilter>(fr_BudgetCodesFilter),
             .Name = "fr_BudgetCodesFilter",
             .At = {696, 28, 360, 200}}});

    actCCRecalc = B.AddAction(ActionList,
                              {.Name = "actCCRecalc",
                               .Caption = "Запустить пересчет зависимых данных",
                               .Hint = "Запустить пересчет зависимых данных",
                               .OnExecute = [this](TObject* Sender) { btnCCRecalcClick(Sender); }});
    btnCCSeparator = NewControl<TToolButton>(this);
    btnCCSeparator->SetName("btnCCSeparator");
    btnCCSeparator->SetStyle(tbsSeparator);
    btnCCSeparator->SetParent(ToolBar);
    btnCCRecalc = NewControl<TToolButton>(this);
    btnCCRecalc->SetName("btnCCRecalc");
    btnCCRecalc->SetParent(ToolBar);
    // Caption, hint and click come from the action, so none of them is set on the button.
    btnCCRecalc->SetAction(actCCRecalc);
}

void TfrmZCSubFinDocList::PlaceColumnAfter(const std::string& Field, const std::string& After) {
    // The column is found or added before the position is worked out, so a column the grid did not
    // have yet can be placed too. With After at index 3, a newly added column moves from the end
    // to index 4. After must already be in the grid, since its result is used without a test.
    TColumnEh* Column = Grid->FindFieldColumn(Field);
    if (Column == nullptr)
        Column = Dbutils::AddColumn(Grid, Field);
    Column->SetIndex(Grid->FindFieldColumn(After)->Index() + 1);
}

void TfrmZCSubFinDocList::FormCreate(TObject* Sender) {
    // Store, dataset and grid must all get the same profile, or their budget code fields would not
    // match. The calls stay ahead of the base FormCreate, which then works on prepared objects.
    Budget_dm::ApplyProfileToDataStoreFields(OwnDataStore, Profile);
    Budget_dm::ApplyProfileToDataStoreParamsAsList(OwnDataStore, Profile);
    Budget_dm::ApplyProfileToDataSet(cds, Profile);
    Budget_dm::ApplyProfileToGrid(Grid, Profile);
    Budget_dm::ApplyProfileToDataStoreParams(OwnDataStore, Profile);
    TStdDocListForm::FormCreate(Sender);
}

void TfrmZCSubFinDocList::Init(const std::string& AEditorName, IClientObject* AObj,
                               const std::string& AEditParams,
                               const std::vector<int64_t>& AUsedClasses) {
    const TNotifyEvent Filter = [this](TObject* Sender) { FilterControlClick(Sender); };
    // The codes frame and the reference edits get their client object before the base Init, so
    // whatever that does with the filters finds them ready.
    fr_BudgetCodesFilter->Init(AObj, true, Filter, Filter);
    for (const TFilterRef& Ref : FilterRefs())
        Ref.Edit->SetObj(AObj);
    TStdDocListForm::Init(AEditorName, AObj, AEditParams, AUsedClasses);
}

// Back to no filter: the edits cleared without reloading, the codes frame
// initialised while its change event is away.
void TfrmZCSubFinDocList::InitFilterParams() {
    TStdDocListForm::InitFilterParams();
    for (const TFilterRef& Ref : FilterRefs())
        SetQuietly(Ref.Edit, std::string());
    // Dates are no reference edits, so SetQuietly does not fit them and their event is taken away
    // here. A zero TDateTime stands for no date; edtApproveBudgetDateFromClick likewise takes only
    // values above 0 as set.
    for (TZCDateEdit* Date : {edtApproveBudgetDateFrom, edtApproveBudgetDateTo}) {
        TRestoreValue Quiet(Date->OnChange, TNotifyEvent());
        Date->SetDate(TDateTime());
    }
    TRestoreValue Quiet(fr_BudgetCodesFilter->OnChange, TNotifyEvent());
    fr_BudgetCodesFilter->InitFilterValues();
}

void TfrmZCSubFinDocList::SetDataStoreParams() {
    TStdDocListForm::SetDataStoreParams();
    const std::pair<const char*, TReferenceEdit*> Refs[] = {
        {"VERTREE_ID", edtVerTree},    {"VARIANT_ID", edtVariant}, {"EXTSTATUS_ID", edtExtStatus},
        {"ZC_BUDGET_ID", edtZCBudget}, {"ZC_VER_ID", edtZCVer},    {"ZC_FUND_ID", edtFund},
    };
    // The parameters are written on every call, empty ones too, so a filter the user has cleared
    // does not linger from the previous request.
    for (const auto& [Name, Edit] : Refs)
        PutDataStoreParam(Name, Edit->ValueText());
    PutDataStoreParam("APPROVE_BUDGET_DATE_FROM", DateParamText(edtApproveBudgetDateFrom->Date()));
    PutDataStoreParam("APPROVE_BUDGET_DATE_TO", DateParamText(edtApproveBudgetDateTo->Date()));
    PutDataStoreParam("SP_DOC_TEMPLATE_ID_LIST", edtSpDocTemplate->ValueText());
    // Both edits pick from PL_PERMISSION, one showing the code and the other the name, so their
    // ids go into one parameter. "3,5" and "7" give "3,5,7"; if one side is empty the other is
    // passed alone, without a stray comma.
    const std::string Codes = edtWarrantCode->ValueText();
    const std::string Permissions = edtPlPermission->ValueText();
    PutDataStoreParam("PL_DIRECTION_LIST", Permissions.empty() ? Codes
                                           : Codes.empty()     ? Permissions
                                                               : Codes + "," + Permissions);
    fr_BudgetCodesFilter->SetStoreParams(DataStore(), std::string());
}

// The reference filters, each with the parameters for its picker. An edit added here gets its
// client object in Init, is cleared by InitFilterParams and receives its parameters at FormShow.
// It still needs its own entry in SetDataStoreParams to affect the request, and one in
// SavedFilters to be remembered.
std::vector<TfrmZCSubFinDocList::TFilterRef> TfrmZCSubFinDocList::FilterRefs() const {
    return {{edtZCVer, "MULTISELECT=1"},
            {edtZCBudget, "MULTISELECT=1"},
            {edtFund, "MULTISELECT=1"},
            {edtVerTree, "MULTISELECT=1,OWNER=EXPENSE"},
            {edtVariant, "MULTISELECT=1,OWNER=ZELCOR"},
            {edtExtStatus, "MULTISELECT=1"},
            {edtSpDocTemplate, "MULTISELECT=1,SUBSYSTYPE=4"},
            {edtPlPermission, "MULTISELECT=1"},
            {edtWarrantCode, "MULTISELECT=1"}};
}

// A subset of FilterRefs: GetFormParams and SetFormParams do not carry the external status,
// template and permission edits, nor the approval dates.
std::vector<TReferenceEdit*> TfrmZCSubFinDocList::SavedFilters() const {
    return {edtZCVer, edtZCBudget, edtVerTree, edtVariant, edtFund};
}

void TfrmZCSubFinDocList::GetFormParams(TStrings& Params) {
    TStdDocListForm::GetFormParams(Params);
    fr_BudgetCodesFilter->GetParams(Params, "Filter.");
    // The key is built from the control's name, for example "edtFund.Value", so renaming an edit
    // loses the values saved under the old name.
    for (TReferenceEdit* Edit : SavedFilters())
        Params.SetValues(Edit->Name() + ".Value", Edit->ValueText());
}

void TfrmZCSubFinDocList::SetFormParams(const TStrings& Params) {
    TStdDocListForm::SetFormParams(Params);
    fr_BudgetCodesFilter->SetParams(Params, "Filter.");
    // A key missing from Params reads as empty text, and SetQuietly then clears the edit instead
    // of keeping its former value. No reload starts from this loop.
    for (TReferenceEdit* Edit : SavedFilters())
        SetQuietly(Edit, Params.Values(Edit->Name() + ".Value"));
}

void TfrmZCSubFinDocList::FormShow(TObject* Sender) {
    TStdDocListForm::FormShow(Sender);
    SetFilterRefParams();
}

void TfrmZCSubFinDocList::SetFilterRefParams() {
    // The parameters limit what each picker offers, for instance OWNER=EXPENSE for the expense
    // version and OWNER=ZELCOR for the variant.
    for (const TFilterRef& Ref : FilterRefs())
        Ref.Edit->SetReferenceParams(Ref.Params);
}

void TfrmZCSubFinDocList::cdsCalcFields(TDataSet* DataSet) {
    TStdDocListForm::cdsCalcFields(DataSet);
    cdsZC_BUDGET_LU->SetAsString(InteractingBudgetCaption(cdsZC_BUDGET_ID->Value()));
    // A null count is taken as 0. Rows of documents with at most one line get state -1; with three
    // lines the state is 0 in headers mode and 1 otherwise.
    const int64_t Lines = cdsLINE_COUNT->IsNull() ? 0 : cdsLINE_COUNT->AsLargeInt();
    cdsLineState->SetAsLargeInt(Lines <= 1 ? -1 : (HeadersMode() ? 0 : 1));
    // VarToStr turns a Null lookup result into empty text, so such a row shows a blank caption.
    cdsVertreeCaption_Calc->SetAsString(
        VarToStr(LookupByID(PlanningDM().cdsPlVertree, cdsVERTREE_ID->Value(), "CAPTION")));
    cdsVariantCaption_Calc->SetAsString(
        VarToStr(LookupByID(PlanningDM().cdsPlVariant, cdsVARIANT_ID->Value(), "CAPTION")));
}

TNIndexDef* TfrmZCSubFinDocList::DocStoreGetPrimaryIndex(TNDataStore* Sender) {
    // Finds the definition that BuildFields added; the text must equal the one used there.
    return Sender->IndexDefs().FindKey("ID;LINE_NUMBER");
}

void TfrmZCSubFinDocList::btnCCRecalcClick(TObject*) {
    Ssutils::RecalcFactTable("ZC_SUBFINDOC");
}

void TfrmZCSubFinDocList::edtApproveBudgetDateFromClick(TObject*) {
    const TDateTime From = edtApproveBudgetDateFrom->Date();
    // If the start is later than the end, the end is moved to the start: 10 May with an end of 1
    // May gives 10 May for both. An empty end date counts as 0, so choosing only a start fills the
    // end with the same day.
    if (double(From) > 0 && From > edtApproveBudgetDateTo->Date()) {
        // One reload follows, not one for each edge.
        TRestoreValue Quiet(edtApproveBudgetDateTo->OnChange, TNotifyEvent());
        edtApproveBudgetDateTo->SetDate(From);
    }
    FilterControlClick(edtApproveBudgetDateFrom);
}

void TfrmZCSubFinDocList::edtApproveBudgetDateToClick(TObject*) {
    CheckDateEdits(edtApproveBudgetDateTo, edtApproveBudgetDateFrom, false);
}

// ---- Creating expense documents ----

TMenuItem* TfrmZCSubFinDocList::AddPopupItem(TMenuItem* Parent, const std::string& Name,
                                             const std::string& Caption, bool WithClick) {
    // Without WithClick the handler stays empty, as for the separator line and the two parent
    // items, which only hold sub-items.
    TNotifyEvent Click;
    if (WithClick)
        Click = [this](TObject* Sender) { CreatePlanAssDocOnClick(Sender); };
    TMenuItem* Item = NewItem(Caption, 0, false, true, Click, 0, Name);
    Parent->Add(Item);
    // Only top items are remembered. Their sub-items are freed with them, so recording those too
    // would free them twice in ClearPopupItems.
    if (Parent == mnu_popup->Items())
        FPopupItems.push_back(Item);
    return Item;
}

// The items of the last popup go with their sub-items (freeing an item takes
// it out of its menu).
void TfrmZCSubFinDocList::ClearPopupItems() {
    for (TMenuItem* Item : FPopupItems)
        std::unique_ptr<TMenuItem> Gone(Item);
    // The pointers are dangling after the loop and must not survive until the next popup.
    FPopupItems.clear();
}

void TfrmZCSubFinDocList::mnu_popupPopup(TObject* Sender) {
    TStdDocListForm::mnu_popupPopup(Sender);
    // The old items go before any test on the row, so a row that allows no creation is not left
    // with the commands of the row before.
    ClearPopupItems();
    // The setting is kept per budget: for budget 12 the name is "planning.CreateReqWithRospis.12".
    // Text that is no boolean counts as false.
    const bool WithSchedule = StrToBoolDef(
        SysDM().GetSysParamValue("planning.CreateReqWithRospis." + IntToStr(SysDM().BudgetID()),
                                 false, "0"),
        false);
    const TBMListEh& Marked = Grid->SelectedRows();
    // The commands read the current record of cds, not the marks. A single marked row is therefore
    // accepted only if it is the current one, and with several marked rows nothing is offered.
    const bool OneDocument =
        Marked.Count() == 0 || (Marked.Count() == 1 && Marked.CurrentRowSelected());
    // The order matters: the status may be read only once the dataset is known to be open and not
    // empty, and its value only once it is not null.
    if (OneDocument && cds->Active() && !cds->IsEmpty() && !cdsDISPSTATUS_ID->IsNull() &&
        cdsDISPSTATUS_ID->AsLargeInt() == StatusProcessed) {
        TMenuItem* Root = mnu_popup->Items();
        AddPopupItem(Root, std::string(), cLineCaption, false);
        TMenuItem* Request = AddPopupItem(Root, "OTHER_8", "Создать бюджетную заявку", false);
        TMenuItem* Note = AddPopupItem(Root, "OTHER_9", "Создать справку об ассигнованиях", false);
        // A null kind becomes 0 and so falls under the ordinary case below.
        const int64_t Kind = cdsESTKIND_ID->IsNull() ? 0 : cdsESTKIND_ID->AsLargeInt();
        // The note gets both sub-items. The request loses the one for the source document's
        // estimates when the kind is 2 or 3 and WithSchedule is false: kind 2 without schedule
        // leaves only "OTHER_8_RECIPIENT", while kind 1, or kind 2 with schedule, gives both. The
        // names made here are what ParseAssCommand reads, so prefix and suffix must stay in step
        // with it.
        for (TMenuItem* Parent : {Request, Note}) {
            if (Parent == Note || !((Kind == 2 || Kind == 3) && !WithSchedule))
                AddPopupItem(Parent, Parent->Name() + "_ESTIMATE",
                             "По бланкам расходов исходного документа", true);
            AddPopupItem(Parent, Parent->Name() + "_RECIPIENT",
                         "По бланкам расходов бюджетополучателей", true);
        }
    }
    TMenuItem* Root = mnu_popup->Items();
    // Runs for every row, whether or not commands were added. The item is found by its caption,
    // and a caption changed elsewhere would leave it visible.
    if (TMenuItem* Sign = Root->Find("Подписать")) {
        Sign->SetVisible(false);
        const int At = Sign->MenuIndex();
        // An item at index 0 has nothing before it. The separator above is hidden as well, so no
        // loose line remains.
        if (At > 0 && Root->Items(At - 1)->IsLine())
            Root->Items(At - 1)->SetVisible(false);
    }
}

void TfrmZCSubFinDocList::CreatePlanAssDocOnClick(TObject* Sender) {
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    if (Item == nullptr)
        return;
    // The item's name is the whole command; no other state passes from mnu_popupPopup to this
    // click.
    const ZCSubFinDocList_Form::TAssCommand Command =
        ZCSubFinDocList_Form::ParseAssCommand(Item->Name());
    if (Command.DocClass.empty())
        return;
    // The estimate variant opens one document prefilled from the current row, for the user to
    // finish. The recipient variant asks for a status and lets the server create the documents.
    if (Command.FromEstimate)
        InsertToZCDoc(Command.DocClass, "cmtOther");
    else
        CreateAssDocuments(Command.DocClass);
}

void TfrmZCSubFinDocList::InsertToZCDoc(const std::string& DocClass,
                                        const std::string& CalcMethod) {
    IClientObject* Obj = GetObj();
    if (Obj == nullptr || DocClass.empty())
        return;
    // Anything other than "8" is treated as the reference class, which holds because
    // ParseAssCommand yields only "8" or "9". A further class needs its branch in both places.
    const std::string ClassName = DocClass == "8" ? "ASSREQUEST" : "ASSREFERENCE";
    // The name joins class and row id, for example "ASSREQUEST_InsertToZCDoc_15", so a request and
    // a note made from the same row do not take each other's place. The line number is not part of
    // it: all lines with one ID share the document.
    const std::string ChildName = ClassName + "_InsertToZCDoc_" + cdsID->AsString();
    ComPtr<IClientObject> Child = Obj->Get_Children(ChildName);
    if (!Child) {
        // Pairs with empty values stay: the document reads every key.
        TStringList Params;
        Params.Add("PL_PARENT_ID=" + cdsID->AsString());
        Params.Add("PL_PARENT_DOCUMENT_ID=" + cdsDOCUMENT_ID->AsString());
        Params.Add("PL_PARENT_DOCUMENTCLASS_ID=" + cdsDOCUMENTCLASS_ID->AsString());
        Params.Add("PL_PARENT_CALCMETHOD=" + CalcMethod);
        Params.Add("PL_PARENT_VERTREE_ID=" + cdsVERTREE_ID->AsString());
        Params.Add("PL_PARENT_ESTIMATE_ID=" + cdsESTIMATE_ID->AsString());
        IKernel& Kernel = Obj->Kernel();
        ComPtr<IDocument> Doc = Kernel.CreateObject(
            ClassName, Kernel.GetClassOwner(ClassName).Get(), ChildName, Params.CommaText());
        // Thrown before Set_Children, so a failed creation leaves no entry, and the next click
        // tries again.
        if (!Doc)
            throw Exception("Класс \"" + ClassName + "\" не создает документов");
        Child = Doc.As<IClientObject>();
        // The document belongs to its class's owner; the list keeps it by
        // name so the same row shows it again instead of making another.
        Obj->Set_Children(ChildName, Child.Get());
    }
    // Reached both for a document just made and for one found by name.
    Child->Show();
}

void TfrmZCSubFinDocList::CreateAssDocuments(const std::string& DocClass) {
    std::unique_ptr<TMessageForm> Dialog =
        CreateMessageDialog("На каком статусе создать документы?", mtConfirmation, mbYesNo);
    Dialog->SetCaption("Создание расходных документов");
    // The standard Yes and No buttons are relabelled to offer the two statuses, so mrYes and mrNo
    // below stand for a status and not for consent or refusal.
    Dialog->Button("Yes")->SetCaption("Отложен");
    TButton* No = Dialog->Button("No");
    No->SetCaption("Обработка завершена");
    No->SetWidth(160);
    // The button is now 160 wide, so this leaves 20 to the right of it.
    Dialog->SetClientWidth(No->Left() + 180);
    std::string Status;
    // "Yes" gives status "0" and "No" gives "10". Closing the dialog in another way returns before
    // a request is built, so nothing is created.
    switch (Dialog->ShowModal()) {
    case mrYes:
        Status = "0";
        break;
    case mrNo:
        Status = "10";
        break;
    default:
        return;
    }
    // The parent is named by the row's ID, not by its DOCUMENT_ID, and only the current row is
    // sent.
    const XmlElement Request = RequestXML::Processor("ZC_SUBFINDOC", "create_ass_documents",
                                                     {{"parent_document_id", cdsID->AsString()},
                                                      {"documentclass_id", DocClass},
                                                      {"dispstatus_id", Status}});
    // Has to stand between building the request and sending it, since it works on the request that
    // ExecXML then takes.
    Expbudget_utils::SetParamsForResult(Request);
    const XmlElement Answer = Servintf::ParseResult(Servintf::ExecXML(Request)).DocumentElement();
    Expbudget_utils::ProcessResult(Answer, GetObj(), true);
}

// ---- A filter from a calculation sheet ----

void TfrmZCSubFinDocList::LoadCCFilterParams(const std::string& Params) {
    // Comes before the sheet's values are set, so that those have the last word.
    act_RestoreFilter->Execute();
    TStringList List;
    List.SetCommaText(Params);
    // Two keys lead to the budget edit. The loop follows this order, so if both are present the
    // one ending in "Параметр" wins.
    const std::pair<const char*, TReferenceEdit*> Keys[] = {
        {"CCFilter.Фонд Параметр", edtFund},
        {"CCFilter.Версия зелькора Параметр", edtZCVer},
        {"CCFilter.Взаимодействующий бюджет", edtZCBudget},
        {"CCFilter.Взаимодействующий бюджет Параметр", edtZCBudget},
    };
    // Presence of the key is tested, not its value: a key with an empty value clears the edit,
    // while an absent key leaves it as it is.
    for (const auto& [Key, Edit] : Keys)
        if (List.IndexOfName(Key) >= 0)
            SetQuietly(Edit, List.Values(Key));
    {
        // SetQuietly silences only the single edit, so the frame's own change event is taken away
        // as well. The inner block ends before the call below, and by then the event is back.
        TRestoreValue Quiet(fr_BudgetCodesFilter->OnChange, TNotifyEvent());
        for (const TCCFilterKey& Code : CodeFilterKeys)
            if (List.IndexOfName(Code.Key) >= 0)
                SetQuietly(fr_BudgetCodesFilter->*Code.Picker, List.Values(Code.Key));
    }
    // The one reload for all the values set above, which were put in without events.
    FilterControlClick(nullptr);
}
