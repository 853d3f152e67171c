// The source-data list: its objects, fields, filter panel and the parameters
// of the list request. The value lines, the reference filter and the
// selection are in ZCSrcParamValList_Form_Lines.cpp.

#include "Indicators/ZCSrcParamValList_Form.h"

#include "Planning/MonitoringUtils.h"
#include "Planning/PlanningUtils.h"
#include "Planning/PlanningUtils_Precision.h"
#include "platform/db/Dbutils.h"
#include "platform/db/Nstringutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/sys/Planning_dm.h"

#include <initializer_list>

namespace ZCSrcParamValList_Form {

// An empty value stays empty even when its "Кроме" box is ticked, so a box beside an unfilled
// picker never sends a lone "!". The single mark is put before the whole text: "12" with Except
// becomes "!12".
std::string NegationParam(const std::string& Value, bool Except) {
    if (Value.empty())
        return std::string();
    return (Except ? "!" : "") + Value;
}

// The kinds are the indexes of the date-kind box less one: 0 year, 1 month, 3 quarter. Kind 2, the
// exact date, falls to the default branch, and so does the -1 that cdsCalcFields passes for a
// record without a kind.
std::string DateCaption(TDateTime Date, int64_t DateKind) {
    std::string Pattern;
    switch (DateKind) {
    case 0:
        Pattern = "YYYY г.";
        break;
    case 1:
        Pattern = "MMMM YYYY г.";
        break;
    case 3:
        // Integer division maps months 1-3 to quarter 1 and so on: May gives (5 - 1) / 3 + 1 = 2,
        // December (12 - 1) / 3 + 1 = 4. The digit is put into the pattern itself, and
        // FormatDateTime then adds the year.
        Pattern = IntToStr((MonthOf(Date) - 1) / 3 + 1) + " квартал YYYY г.";
        break;
    default:
        // The empty pattern: the short date, with the time when there is one.
        break;
    }
    return FormatDateTime(Pattern, Date);
}

// Both "<все>" (index 0) and no selection (-1) give an empty parameter. Other items are sent as
// the index less one, so "Квартал", index 4, goes out as "3", the kind DateCaption reads as a
// quarter.
std::string DateKindParam(int ItemIndex) {
    return ItemIndex <= 0 ? std::string() : IntToStr(ItemIndex - 1);
}

} // namespace ZCSrcParamValList_Form

using namespace ZCSrcParamValList_Form;

namespace {

// The list request's parameters in the order they are declared.
constexpr const char* ListParams[] = {
    "PLANINREFSRC_ID", "ZCBUDGET_ID",     "ZC_SRCREFKIND_ID", "YEAR",          "FORALLBUDGETS",
    "UNIT_ID",         "PLANINREFKIND_ID", "PURPOSEFULGRANT_ID", "DATE_FROM",  "DATE_TILL",
    "DATE_KIND",       "INPUT_DATE_FROM", "INPUT_DATE_TO",    "MN_VALUETYPE_ID", "IS_MONITORING",
    "REP_YEAR",        "IS_FORMULA",      "IS_BALL"};

// The items of the date-kind box.
enum { dkAll = 0, dkYear = 1, dkMonth = 2, dkDate = 3, dkQuarter = 4 };

// The year of the day-and-month frames: a leap year, so 29 February is a day.
constexpr int FrameYear = 2004;

// The kernel's date text of a date edit's date; empty without one.
std::string DateText(const TZCDateEdit* Edit) {
    // A date of zero counts as no date. Init and InitFilterParams rely on this when they empty the
    // input-date edits with SetDate(0).
    const TDateTime Date = Edit->Date();
    return double(Date) > 0 ? Nstringutils::DateTimeToNString(Date) : std::string();
}

} // namespace

// ---- Objects ----

void TZCSrcParamValModule::InternalInit() {
    TClientObject::InternalInit();
    // Opened as a picker, exactly as the reference object opens it.
    CreateForm<TfrmZCSrcParamValList>()->Init("ZC_SRCPARAMVAL", ClientObject(), Params(), true);
}

// The list's own interface is offered first and other requests go on to the base, so a caller
// holding the module can ask for ILoadFilterParams and reach loadFilterParams.
void* TZCSrcParamValModule::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<ILoadFilterParams>(this, Iid))
        return P;
    return TClientObject::GetInterface(Iid);
}

// The cast gives null both when there is no form and when the form is of another class. In either
// case the parameters are dropped silently.
void TZCSrcParamValModule::loadFilterParams(const std::string& Params, bool EditMode) {
    if (auto* List = dynamic_cast<TfrmZCSrcParamValList*>(Form()))
        List->ApplyFilterParams(Params, EditMode);
}

void TZCSrcParamValReference::InternalInit() {
    // Set before the base initialisation, so that whatever runs there already finds this data
    // store.
    SetDataStore(PlanningDM().ndsZCSrcParamVal);
    TStdReferenceObject::InternalInit();
}

// The form is returned already initialised, with the same editor name and picker flag as the
// module uses, and ownership passes to the caller.
std::unique_ptr<TStdCustomForm> TZCSrcParamValReference::CreateListForm() {
    auto Form = MakeForm<TfrmZCSrcParamValList>();
    Form->Init("ZC_SRCPARAMVAL", ClientObject(), Params(), true);
    return Form;
}

// Only a request for exactly this one name is answered from the form. A list of several field
// names containing it does not match and goes to the base. Without an open list the answer is an
// empty string, not a null.
Variant TZCSrcParamValReference::Get_FieldValues(const std::string& FieldNames) {
    if (FieldNames != "ZC_BUDGET_ID_LIST")
        return TStdReferenceObject::Get_FieldValues(FieldNames);
    auto* List = dynamic_cast<TfrmZCSrcParamValList*>(Form());
    return Variant(List != nullptr ? List->GetBudgetIdList() : std::string());
}

// ---- The form ----

TfrmZCSrcParamValList::TfrmZCSrcParamValList(TComponent* AOwner) : TPlStdListForm(AOwner) {
    SetName("frmZCSrcParamValList");
    SetCaption("Показатели исходных данных");
    SetBounds(Left(), Top(), 1100, 600);
    OwnDataStore->SetIndexFields("ID");
    OwnDataStore->SetKeyFields("ID");
    OwnDataStore->SetPacketSize(0);
    // Each parameter is declared with an empty value, which fixes their order in the request.
    // SetDataStoreParam later replaces these entries in place instead of appending.
    for (const char* Name : ListParams)
        OwnDataStore->Params().Add(std::string(Name) + "=");
    OwnDataStore->AddHeadFieldDef("RECORD_COUNT");
    BuildFields();
    BuildFilterPanel();
    BuildLines();
    BuildReferenceFilter();

    TFormBuilder B(this, ToolBar);
    B.Rows({{.Control = tbCCRecalc, .Name = "tbCCRecalc",
             .Caption = "Запустить пересчет зависимых данных",
             .Hint = "Запустить пересчет зависимых данных",
             .OnClick = [this](TObject* Sender) { tbCCRecalcClick(Sender); }}});
    pnl_StdListFilter->SetVisible(true);
    NewCopyAction->SetVisible(true);
    act_RestoreFilter->SetVisible(true);
    FilterPnlAction->SetVisible(true);
}

TfrmZCSrcParamValList::~TfrmZCSrcParamValList() {
    DoDestroy();
    // The frames and data sets go one by one from here; none may reach the form then.
    for (TfrDayAndMonth* Frame : {frDayFrom, frDayTill})
        Frame->FOnChangeEvent = nullptr;
    linesTimer->SetEnabled(false);
    // These handlers capture this form and use its members, so they have to be detached before the
    // members are destroyed. An event raised by a data set during its own teardown would otherwise
    // run on a half-destroyed form.
    cds->AfterScroll = nullptr;
    cds->AfterRefresh = nullptr;
    DataSourceLines->OnDataChange = nullptr;
}

void TfrmZCSrcParamValList::BuildFields() {
    // The hidden fields are still needed. cdsCalcFields reads FORALLBUDGETS, SRC_DATE, DATE_KIND
    // and IS_MONITORING, and cdsFilterRecord reads IS_MONITORING and OWNER, all by name. Entries
    // with a Handle also store the created field in a member, through which the calculated texts
    // are written.
    Dbutils::AddFields(cds, {
        {.FieldName = "ID", .DataType = ftLargeint, .Visible = false},
        {.FieldName = "VERSION", .DataType = ftLargeint, .DisplayLabel = "Версия", .Visible = false},
        {.FieldName = "ZC_SRCREFKIND_ID", .DataType = ftLargeint, .Visible = false},
        {.FieldName = "DATE_KIND", .DataType = ftLargeint, .DisplayLabel = "Тип периода", .Visible = false},
        {.FieldName = "SRC_DATE", .DataType = ftDateTime, .DisplayLabel = "Начало периода", .Visible = false},
        {.FieldName = "PLANINREFKIND_ID", .DataType = ftLargeint, .Visible = false},
        {.FieldName = "UNIT_CAPTION", .Size = 100, .DisplayLabel = "Ед. изм."},
        {.FieldName = "UNIT_ID", .DataType = ftLargeint, .Visible = false},
        {.FieldName = "REFKIND_CAPTION", .Size = 1000, .DisplayLabel = "Показатель"},
        {.FieldName = "SRC_CAPTION", .Size = 100, .DisplayLabel = "Источник"},
        {.FieldName = "FORALLBUDGETS", .DataType = ftLargeint, .Visible = false},
        {.FieldName = "PLANINREFSRC_ID", .DataType = ftLargeint, .Visible = false},
        {.FieldName = "PURPOSEFULGRANT_ID", .DataType = ftLargeint, .DisplayLabel = "Целевое  назначение",
         .Visible = false},
        {.FieldName = "IS_MONITORING", .DataType = ftLargeint, .Visible = false},
        {.FieldName = "MN_VALUETYPE_ID", .DataType = ftLargeint, .Visible = false},
        {.FieldName = "INPUT_DATE", .DataType = ftDateTime, .DisplayLabel = "Дата ввода"},
        {.FieldName = "OWNER", .DataType = ftLargeint, .Visible = false},
        {.FieldName = "REP_YEAR", .DataType = ftLargeint, .Visible = false},
        {.Handle = &cdsAllBudgets, .FieldName = "AllBudgets", .Size = 5, .DisplayLabel = "для всех",
         .Kind = fkCalculated},
        {.Handle = &cdsZC_BUDGET_ID_LIST, .FieldName = "ZC_BUDGET_ID_LIST", .Size = 1024,
         .Visible = false, .Kind = fkCalculated},
        {.Handle = &cdsDATE_CAPTION, .FieldName = "DATE_CAPTION", .Size = 100, .DisplayLabel = "Период",
         .Kind = fkCalculated},
        {.Handle = &cdsIsMonitoringClc, .FieldName = "IsMonitoringClc", .Size = 5,
         .DisplayLabel = "Мониторинг", .Kind = fkCalculated},
        {.Handle = &cdsMN_VALUETYPE_CAPTION, .FieldName = "MN_VALUETYPE_CAPTION", .Size = 2000,
         .DisplayLabel = "Тип значения", .Kind = fkLookup},
        // Shown with the monitoring columns; nothing in the list's data fills it.
        {.Handle = &cdsprogressiveTotal, .FieldName = "progressiveTotal", .Size = 10,
         .DisplayLabel = "Нарастающим итогом", .Kind = fkCalculated},
    });
    // The value type's caption is found on the client: the record's MN_VALUETYPE_ID is matched
    // with ID in the shared value-type data set and that row's CAPTION is shown.
    cdsMN_VALUETYPE_CAPTION->SetLookupDataSet(PlanningDM().cdsMnValueType);
    cdsMN_VALUETYPE_CAPTION->SetKeyFields("MN_VALUETYPE_ID");
    cdsMN_VALUETYPE_CAPTION->SetLookupKeyFields("ID");
    cdsMN_VALUETYPE_CAPTION->SetLookupResultField("CAPTION");
    cds->OnCalcFields = [this](TDataSet* DataSet) { cdsCalcFields(DataSet); };
    cds->OnFilterRecord = [this](TDataSet* DataSet, bool& Accept) { cdsFilterRecord(DataSet, Accept); };
    // OnFilterRecord has an effect only while filtering is on. Without this line, records of other
    // owners and monitoring records would appear in the list regardless of cdsFilterRecord.
    cds->SetFiltered(true);
    cds->AfterScroll = [this](TDataSet* DataSet) { cdsAfterScroll(DataSet); };
    cds->AfterRefresh = [this](TDataSet* DataSet) { cdsAfterRefresh(DataSet); };

    // The order here is the order on screen. Init and the alignment line below look columns up by
    // field name and use the result unchecked, so a column removed or renamed here has to be
    // changed there as well.
    Dbutils::AddColumns(Grid, {{.FieldName = "ID", .Visible = false},
                               {.FieldName = "VERSION", .Visible = false},
                               {.FieldName = "REFKIND_CAPTION"},
                               {.FieldName = "SRC_CAPTION"},
                               {.FieldName = "AllBudgets"},
                               {.FieldName = "DATE_CAPTION"},
                               {.FieldName = "UNIT_CAPTION"},
                               {.FieldName = "MN_VALUETYPE_CAPTION"},
                               {.FieldName = "progressiveTotal"},
                               {.FieldName = "IsMonitoringClc"},
                               {.FieldName = "INPUT_DATE"}});
    Grid->Columns().FindColumnByFieldName("AllBudgets")->SetAlignment(taCenter);
}

// Four rows: groups, indicators and budgets; the period; grant, unit and
// source; the monitoring attributes.
void TfrmZCSrcParamValList::BuildFilterPanel() {
    pnl_StdListFilter->SetHeight(184);
    const TNotifyEvent Filter = [this](TObject* Sender) { FilterControlClick(Sender); };
    // The pickers share ID as the key and allow several rows to be chosen; they differ only in the
    // reference they open and the field they show.
    const auto Pick = [](const char* RefName, const char* Shown) {
        return TPickerSpec{RefName, "ID", Shown, "MULTISELECT=1"};
    };
    TFormBuilder B(this, pnl_StdListFilter);
    // The items of cmbDateKind must keep the order of the dk constants: cmbDateKindChange compares
    // the index with them and DateKindParam sends it less one. The two day-and-month frames get no
    // change handler here; FormCreate attaches it through FOnChangeEvent.
    B.LabelsAbove(220).Rows({
        {.Control = edtZCSrcRefKind, .Name = "edtZCSrcRefKind", .At = {8, 20, 220},
         .Label = lblZCSrcRefKind, .LabelCaption = "Группа показателей",
         .Picker = Pick("ZC_SRCREFKIND", "CAPTION"), .OnChange = Filter},
        {.Control = chkNotZCSrcRefKind, .Name = "chkNotZCSrcRefKind", .Caption = "Кроме",
         .At = {232, 22, 60}, .OnClick = Filter},
        {.Control = cmbPlanInRefKind, .Name = "cmbPlanInRefKind", .At = {300, 20, 260},
         .Label = lblPlanInRefKind, .LabelCaption = "Показатель",
         .Picker = Pick("PLANINREFKIND", "CAPTION"), .OnChange = Filter},
        {.Control = chkNotPlanInRefKind, .Name = "chkNotPlanInRefKind", .Caption = "Кроме",
         .At = {564, 22, 60}, .OnClick = Filter},
        {.Control = chkForAllBudgets, .Name = "chkForAllBudgets", .Caption = "для всех",
         .At = {632, 22, 80}, .OnClick = [this](TObject* Sender) { chkForAllBudgetsClick(Sender); }},
        {.Control = cmbBudget, .Name = "cmbBudget", .At = {720, 20, 220}, .Label = lblBudget,
         .LabelCaption = "Бюджет", .Picker = Pick("ZC_BUDGET", "BUDGET_NAME"), .Visible = false,
         .OnChange = Filter},
        {.Control = chkNotBudget, .Name = "chkNotBudget", .Caption = "Кроме", .At = {944, 22, 60},
         .Visible = false, .OnClick = Filter},
        {.Control = cmbDateKind, .Name = "cmbDateKind", .At = {8, 64, 120}, .Label = lblDateKind,
         .LabelCaption = "Тип фильтра по дате:",
         .Items = {"<все>", "Год", "Месяц", "Дата", "Квартал"},
         .OnChange = [this](TObject* Sender) { cmbDateKindChange(Sender); }},
        {.Control = frDayFrom, .Name = "frDayFrom", .At = {136, 64, 200, 24}, .Label = lblDayFrom,
         .LabelCaption = "За период с:"},
        {.Control = frDayTill, .Name = "frDayTill", .At = {344, 64, 200, 24}, .Label = lblDayTill,
         .LabelCaption = "по:"},
        {.Control = edtYear, .Name = "edtYear", .At = {552, 64, 160}, .Label = lblYear,
         .LabelCaption = "Год:", .OnChange = Filter},
        {.Control = edtPurposefulgrant, .Name = "edtPurposefulgrant", .At = {8, 108, 220},
         .Label = lblPurposefulgrant, .LabelCaption = "Целевое назначение:",
         .Picker = Pick("PURPOSEFULGRANT", "DESCRIPTION"), .OnChange = Filter},
        {.Control = chkPurposefulgrant, .Name = "chkPurposefulgrant", .Caption = "Кроме",
         .At = {232, 110, 60}, .OnClick = Filter},
        {.Control = edtUnit, .Name = "edtUnit", .At = {300, 108, 160}, .Label = lblUnit,
         .LabelCaption = "Единица измерния:", .Picker = Pick("UNIT", "NAME"), .OnChange = Filter},
        {.Control = chkNotUnit, .Name = "chkNotUnit", .Caption = "Кроме", .At = {464, 110, 60},
         .OnClick = Filter},
        {.Control = cmbSrc, .Name = "cmbSrc", .At = {532, 108, 220}, .Label = lblSrc,
         .LabelCaption = "Источник:", .Picker = Pick("PLANINREFSRC", "CAPTION"), .OnChange = Filter},
        {.Control = chkNotSrc, .Name = "chkNotSrc", .Caption = "Кроме", .At = {756, 110, 60},
         .OnClick = Filter},
        {.Control = edtMnValueType, .Name = "edtMnValueType", .At = {8, 152, 220},
         .Label = lblMnValueType, .LabelCaption = "Тип значения:",
         .Picker = Pick("MN_VALUETYPE", "CAPTION"), .OnChange = Filter},
        {.Control = chkIsMonitoring, .Name = "chkIsMonitoring", .Caption = "Мониторинг",
         .At = {232, 154, 90}, .OnClick = [this](TObject* Sender) { chkForAllBudgetsClick(Sender); }},
        {.Control = edtInputDateFrom, .Name = "edtInputDateFrom", .At = {332, 152, 100},
         .Label = lblInputDateFrom, .LabelCaption = "Дата ввода с:", .OnChange = Filter},
        {.Control = edtInputDateTo, .Name = "edtInputDateTo", .At = {440, 152, 100},
         .Label = lblInputDateTo, .LabelCaption = "по:", .OnChange = Filter},
        {.Control = edtRepYear, .Name = "edtRepYear", .At = {548, 152, 160}, .Label = lblRepYear,
         .LabelCaption = "Отчетный год:", .OnChange = Filter},
    });
    // The row's Visible setting is given for the budget picker; its label is hidden separately so
    // that it does not stand alone on the panel.
    lblBudget->SetVisible(false);
}

void TfrmZCSrcParamValList::SetDataStoreParam(const std::string& Name, const std::string& Value) {
    TStringList& Params = DataStore()->Params();
    // The first declared name serves as a probe for the whole set. When the data store's list
    // lacks it, the missing names are added in declared order before the value is written, and
    // names already there are left alone.
    if (Params.IndexOfName(ListParams[0]) < 0)
        for (const char* Declared : ListParams)
            if (Params.IndexOfName(Declared) < 0)
                Params.Add(std::string(Declared) + "=");
    const int At = Params.IndexOfName(Name);
    // The whole "Name=Value" entry is replaced at its index, so an empty value leaves "Name=" in
    // place and the parameter keeps its position. A name outside the declared set is appended.
    if (At >= 0)
        Params.SetStrings(At, Name + "=" + Value);
    else
        Params.Add(Name + "=" + Value);
}

// The owner and the custom-calculation flag are taken from the parameters before the base Init
// runs, because GetAutoOpen, GetIsAutoRefresh and cdsFilterRecord depend on them and may be called
// from then on.
void TfrmZCSrcParamValList::Init(const std::string& AEditorName, IClientObject* AObj,
                                 const std::string& AEditParams, bool AIsReference) {
    TStringList Params;
    Params.SetCommaText(AEditParams);
    // IndexOfName separates an absent OWNER from an empty one. An absent one gives -1, with which
    // cdsFilterRecord lets records of every owner through; an empty one is still passed to
    // GetPlanningKind.
    FformOwnerID = Params.IndexOfName("OWNER") >= 0 ? PlanningUtils::GetPlanningKind(Params.Values("OWNER")) : -1;
    FIsCallFromCustomCalc = Params.Values("CustomCalc") == "1";
    // This stays set after Init. The scoped guards in cmbDateKindChange and
    // act_RestoreFilterExecute put back the value they found, so they do not switch refreshing on
    // again for a custom calculation.
    if (FIsCallFromCustomCalc)
        FStopAutoRefresh = true;

    TPlStdListForm::Init(AEditorName, AObj, AEditParams, AIsReference);
    for (TCustomReferenceEdit* Edit : {edtZCSrcRefKind, cmbPlanInRefKind, cmbBudget, edtYear,
                                       edtPurposefulgrant, edtUnit, cmbSrc, edtMnValueType, edtRepYear})
        Edit->SetObj(AObj);

    PlanningUtils::SetFieldPrecision(cdsLinesPARAM_VALUE, PlanningUtils::GetPrecisionParam(3, 4));

    const bool Monitoring = MonitoringUtils::IsMonitoringOn();
    for (TControl* Control : std::initializer_list<TControl*>{
             edtMnValueType, lblMnValueType, edtInputDateFrom, lblInputDateFrom, edtInputDateTo,
             lblInputDateTo, chkIsMonitoring, edtRepYear, lblRepYear})
        Control->SetVisible(Monitoring);
    for (const char* Column : {"IsMonitoringClc", "progressiveTotal", "MN_VALUETYPE_CAPTION", "INPUT_DATE"})
        Grid->Columns().FindColumnByFieldName(Column)->SetVisible(Monitoring);
    // Hiding the controls is not enough, since a value left in one could still filter the list
    // unseen. It matters most for REP_YEAR, which FillDataStoreParams sends without checking
    // whether monitoring is on.
    if (!Monitoring) {
        edtMnValueType->Clear();
        edtInputDateFrom->SetDate(0);
        edtInputDateTo->SetDate(0);
        edtRepYear->Clear();
    }

    // For a list opened with FROMEXCEL=1 the parameters replace the filter: a reference edit whose
    // parameter is absent or empty is cleared, not left at its former value. The period dates
    // differ, as a frame without a date parameter keeps what it has.
    if (GetFormParamValue("FROMEXCEL") == "1") {
        const std::pair<TCustomReferenceEdit*, const char*> Presets[] = {
            {edtZCSrcRefKind, "ZC_SRCREFKIND_ID"}, {cmbSrc, "PLANINREFSRC_ID"},
            {cmbPlanInRefKind, "PLANINREFKIND_ID"}, {edtUnit, "UNIT_ID"},
            {edtYear, "YEAR"},                      {edtRepYear, "REP_YEAR"}};
        for (const auto& [Edit, Name] : Presets) {
            const std::string Value = GetFormParamValue(Name);
            if (Value.empty())
                Edit->Clear();
            else
                Edit->SetValue(Variant(Value));
        }
        for (const auto& [Frame, Name] : {std::pair{frDayFrom, "DATE_FROM"}, std::pair{frDayTill, "DATE_TILL"}})
            if (const std::string Date = GetFormParamValue(Name); !Date.empty())
                Frame->SetDate(Nstringutils::NStringToDateTime(Date));
        chkForAllBudgets->SetChecked(StrToBoolDef(GetFormParamValue("FORALLBUDGETS"), false));
    }
    // Brings the frames' period modes and the year box in line with the date kind now selected,
    // and ends with one call of FilterControlClick for everything set above.
    cmbDateKindChange(cmbDateKind);
}

void TfrmZCSrcParamValList::FormCreate(TObject* Sender) {
    TPlStdListForm::FormCreate(Sender);
    {
        // Filling the year lists and choosing the date kind would otherwise each count as a change
        // by the user. The guard restores the flag at the end of the inner block, so the call of
        // cmbDateKindChange after it is reported normally.
        TRestoreValue Lock(FisLockPanelUpdate, true);
        PlanningUtils::InitYearsReferenceEdit(edtYear, true);
        PlanningUtils::InitYearsReferenceEdit(edtRepYear, true);
        for (TfrDayAndMonth* Frame : {frDayFrom, frDayTill})
            Frame->FOnChangeEvent = [this](TObject* S) { FilterControlClick(S); };
        cmbDateKind->SetItemIndex(dkDate);
    }
    cmbDateKindChange(cmbDateKind);
}

void TfrmZCSrcParamValList::FormShow(TObject* Sender) {
    TPlStdListForm::FormShow(Sender);
    LoadParams();
}

void TfrmZCSrcParamValList::FillDataStoreParams() {
    TStringList& Params = DataStore()->Params();
    // The dates of the previous request are copied before anything is overwritten. They are what
    // the frames are set back to when the new period turns out to be reversed.
    const std::string RememberedFrom = Params.Values("DATE_FROM");
    const std::string RememberedTill = Params.Values("DATE_TILL");
    const bool Monitoring = MonitoringUtils::IsMonitoringOn();

    SetDataStoreParam("PLANINREFKIND_ID",
                      NegationParam(cmbPlanInRefKind->ValueText(), chkNotPlanInRefKind->Checked()));
    SetDataStoreParam("UNIT_ID", NegationParam(edtUnit->ValueText(), chkNotUnit->Checked()));
    // With monitoring off, these parameters are sent empty whatever the controls hold. An unticked
    // monitoring box also sends an empty value, while FORALLBUDGETS below sends "0" for an
    // unticked box.
    SetDataStoreParam("MN_VALUETYPE_ID", Monitoring ? edtMnValueType->ValueText() : std::string());
    SetDataStoreParam("IS_MONITORING", Monitoring && chkIsMonitoring->Checked() ? "1" : "");
    SetDataStoreParam("INPUT_DATE_FROM", Monitoring ? DateText(edtInputDateFrom) : std::string());
    SetDataStoreParam("INPUT_DATE_TO", Monitoring ? DateText(edtInputDateTo) : std::string());
    SetDataStoreParam("PLANINREFSRC_ID", NegationParam(cmbSrc->ValueText(), chkNotSrc->Checked()));
    SetDataStoreParam("ZC_SRCREFKIND_ID",
                      NegationParam(edtZCSrcRefKind->ValueText(), chkNotZCSrcRefKind->Checked()));
    SetDataStoreParam("ZCBUDGET_ID", NegationParam(cmbBudget->ValueText(), chkNotBudget->Checked()));
    SetDataStoreParam("YEAR", edtYear->ValueText());
    SetDataStoreParam("REP_YEAR", edtRepYear->ValueText());
    SetDataStoreParam("PURPOSEFULGRANT_ID",
                      NegationParam(edtPurposefulgrant->ValueText(), chkPurposefulgrant->Checked()));

    for (TfrDayAndMonth* Frame : {frDayFrom, frDayTill})
        if (Frame->edtMonth->ItemIndex() <= 0)
            Frame->edtMonthChange(Frame->edtMonth);
    // When either frame holds an incorrect date, neither date parameter is touched, so the request
    // keeps the period it had before.
    if (frDayFrom->CheckDateCorrect() && frDayTill->CheckDateCorrect()) {
        // Both dates are taken in the same year, so the comparison is of day and month alone; the
        // years wanted travel separately in YEAR. From 15 March to 10 February is therefore a
        // reversed period, and equal dates are accepted.
        const TDateTime From = frDayFrom->GetDate(FrameYear);
        const TDateTime Till = frDayTill->GetDate(FrameYear);
        // A reversed period is refused only while the form is visible. Before that, for instance
        // while parameters are being loaded, the dates are sent as they are and no message
        // interrupts the opening.
        if (Till < From && Visible()) {
            for (const auto& [Frame, Remembered] :
                 {std::pair{frDayFrom, RememberedFrom}, std::pair{frDayTill, RememberedTill}})
                if (!Remembered.empty())
                    Frame->SetDate(Nstringutils::NStringToDateTime(Remembered));
            if (frDayFrom->CanFocus())
                frDayFrom->SetFocus();
            // The exception leaves DATE_FROM, DATE_TILL, FORALLBUDGETS and DATE_KIND at their
            // earlier values, but the parameters set above it already hold the new ones. The next
            // successful call writes them all again.
            throw Exception("Дата начала периода не может быть больше даты окончания периода");
        }
        SetDataStoreParam("DATE_FROM", Nstringutils::DateTimeToNString(From));
        SetDataStoreParam("DATE_TILL", Nstringutils::DateTimeToNString(Till));
    }
    SetDataStoreParam("FORALLBUDGETS", chkForAllBudgets->Checked() ? "1" : "0");
    SetDataStoreParam("DATE_KIND", DateKindParam(cmbDateKind->ItemIndex()));
}

void TfrmZCSrcParamValList::cmbDateKindChange(TObject*) {
    {
        // Both flags are raised because changing the frames and clearing the year may fire change
        // handlers. The guards restore the earlier values when the block ends, including when an
        // exception leaves it.
        TRestoreValue Stop(FStopAutoRefresh, true);
        TRestoreValue Lock(FisLockPanelUpdate, true);
        const int Item = cmbDateKind->ItemIndex();
        // The first number of a pair is the mode of the "from" frame, the second that of the
        // "till" frame. The year, "<все>" and no selection share the pair 6 and 7, which
        // InitFilterParams also sets directly.
        const std::pair<int, int> Modes = Item == dkMonth     ? std::pair{2, 3}
                                          : Item == dkDate    ? std::pair{4, 5}
                                          : Item == dkQuarter ? std::pair{8, 9}
                                                              : std::pair{6, 7};
        frDayFrom->SetPeriodKind(Modes.first);
        frDayTill->SetPeriodKind(Modes.second);
        // Without a date kind the year does not apply, so it is emptied as well as disabled;
        // otherwise FillDataStoreParams would go on sending the year left in the greyed box.
        const bool AllDates = Item == dkAll || Item < 0;
        if (AllDates)
            edtYear->Clear();
        edtYear->SetEnabled(!AllDates);
        edtYear->SetColor(AllDates ? clBtnFace : clWindow);
    }
    // Called after the block so that the flags are back to what they were. A plain change of the
    // box is then reported once, while a caller that holds the lock itself, such as
    // act_RestoreFilterExecute, keeps it suppressed.
    FilterControlClick(cmbDateKind);
}

void TfrmZCSrcParamValList::InitFilterParams() {
    TPlStdListForm::InitFilterParams();
    {
        // The lock covers the whole reset, so that clearing the controls one by one does not act
        // on half-reset filters. The single report comes from cmbDateKindChange below, which also
        // moves the frames from modes 6 and 7 to 4 and 5 for dkDate.
        TRestoreValue Lock(FisLockPanelUpdate, true);
        for (TCustomReferenceEdit* Edit : {edtZCSrcRefKind, cmbPlanInRefKind, cmbBudget, edtYear,
                                           edtPurposefulgrant, edtUnit, cmbSrc, edtMnValueType, edtRepYear})
            Edit->Clear();
        for (TCheckBox* Box : {chkNotZCSrcRefKind, chkNotPlanInRefKind, chkForAllBudgets, chkNotBudget,
                               chkPurposefulgrant, chkNotUnit, chkNotSrc, chkIsMonitoring})
            Box->SetChecked(false);
        edtInputDateFrom->SetDate(0);
        edtInputDateTo->SetDate(0);
        frDayFrom->SetPeriodKind(6);
        frDayTill->SetPeriodKind(7);
        cmbDateKind->SetItemIndex(dkDate);
    }
    cmbDateKindChange(cmbDateKind);
}

void TfrmZCSrcParamValList::act_RestoreFilterExecute(TObject* Sender) {
    // Tells whether refreshing was allowed on entry, which makes this call responsible for
    // reporting the change. When it was already stopped, the outer caller or the
    // custom-calculation mode decides about refreshing.
    const bool SetHere = !FStopAutoRefresh;
    {
        TRestoreValue Stop(FStopAutoRefresh, true);
        // The lock is raised only when this call does the reporting; otherwise the flag keeps the
        // value it had, whether set or not.
        TRestoreValue Lock(FisLockPanelUpdate, SetHere || FisLockPanelUpdate);
        TPlStdListForm::act_RestoreFilterExecute(Sender);
        // Runs after the base has restored its filter, so these settings win over it: no date
        // kind, hence an empty and disabled year, and no monitoring conditions.
        cmbDateKind->SetItemIndex(dkAll);
        cmbDateKindChange(cmbDateKind);
        edtMnValueType->Clear();
        chkIsMonitoring->SetChecked(false);
        edtRepYear->Clear();
    }
    // The guards have been released by now, so the whole restore leads to one report here.
    if (SetHere)
        FilterControlClick(Sender);
}

// Shared by the "для всех" and "Мониторинг" boxes. It adds nothing to the common handler, so a
// change made here affects both.
void TfrmZCSrcParamValList::chkForAllBudgetsClick(TObject* Sender) {
    FilterControlClick(Sender);
}

void TfrmZCSrcParamValList::tbCCRecalcClick(TObject*) {
    // Only the table's name is passed, so neither the selected record nor the current filter
    // limits the recalculation.
    Ssutils::RecalcFactTable("ZC_SRCPARAMVAL");
}

void TfrmZCSrcParamValList::GridDblClick(TObject* Sender) {
    // A double click does nothing both when no owner was given (-1) and for kind 0, whereas
    // cdsFilterRecord takes 0 as an owner to filter by.
    if (FformOwnerID <= 0)
        return;
    // A picker chooses the record; the module, though opened with the picker
    // flag too, has nobody to hand a choice to and opens the record instead.
    if (dynamic_cast<IReference*>(GetObj()) != nullptr)
        TPlStdListForm::GridDblClick(Sender);
    else
        EditAction->Execute();
}

bool TfrmZCSrcParamValList::GetAutoOpen() {
    // A custom calculation overrules the base's answer here and in GetIsAutoRefresh, so the list
    // neither opens nor refreshes by itself, independently of FStopAutoRefresh.
    return !FIsCallFromCustomCalc && TPlStdListForm::GetAutoOpen();
}

bool TfrmZCSrcParamValList::GetIsAutoRefresh() {
    return !FIsCallFromCustomCalc && TPlStdListForm::GetIsAutoRefresh();
}

// The layout of the lines grid is kept under a subkey of the form's own key. LoadParams has to
// build the same subkey, or the saved layout is no longer found.
void TfrmZCSrcParamValList::SaveParams() {
    TPlStdListForm::SaveParams();
    gridLines->GlSave(GetFormRegistryKey() + "\\gridLines");
}

void TfrmZCSrcParamValList::LoadParams() {
    gridLines->GlLoad(GetFormRegistryKey() + "\\gridLines");
    TPlStdListForm::LoadParams();
}

void TfrmZCSrcParamValList::cdsFilterRecord(TDataSet* DataSet, bool& Accept) {
    const TField* Monitoring = DataSet->FieldByName("IS_MONITORING");
    // Checked before the owner, so with monitoring off a monitoring record is hidden even if its
    // owner matches. A null flag counts as an ordinary record.
    if (!Monitoring->IsNull() && Monitoring->AsLargeInt() == 1 && !MonitoringUtils::IsMonitoringOn()) {
        Accept = false;
        return;
    }
    const TField* Owner = DataSet->FieldByName("OWNER");
    // A record without an owner passes only when no owner was asked for. With FformOwnerID 2, for
    // example, owners 1 and null are hidden; with -1 both are shown.
    Accept = FformOwnerID < 0 || (!Owner->IsNull() && Owner->AsLargeInt() == FformOwnerID);
}

void TfrmZCSrcParamValList::cdsCalcFields(TDataSet* DataSet) {
    // A null flag reads as not set, so such records show "НЕТ" and not an empty cell.
    const auto Flag = [DataSet](const char* Name) {
        const TField* Field = DataSet->FieldByName(Name);
        return !Field->IsNull() && Field->AsLargeInt() != 0;
    };
    cdsAllBudgets->SetAsString(Flag("FORALLBUDGETS") ? "ДА" : "НЕТ");
    const TField* Date = DataSet->FieldByName("SRC_DATE");
    const TField* Kind = DataSet->FieldByName("DATE_KIND");
    // A record without a date gets an empty caption. One dated 1 April 2010 with kind 3 shows "2
    // квартал 2010 г."; with a null kind, -1 is passed and the plain short date appears.
    cdsDATE_CAPTION->SetAsString(
        Date->IsNull() ? std::string()
                       : DateCaption(Date->AsDateTime(), Kind->IsNull() ? -1 : Kind->AsLargeInt()));
    cdsIsMonitoringClc->SetAsString(Flag("IS_MONITORING") ? "ДА" : "НЕТ");
}
