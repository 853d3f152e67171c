// The source-data record document, continued: the monitoring attributes of
// a record (collection parameter, collection level, value type, reporting
// year, input date), what they hand to the line editor, and the checks
// before saving.

#include "Indicators/ZCSrcParamValDocument_Form.h"

#include "Planning/MonitoringUtils.h"
#include "platform/db/Nstringutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"

#include <initializer_list>

using namespace ZCSrcParamValDocument_Form;

namespace {

// Sets a bound reference edit's field with the edit's change handler detached.
template <class F> void Quietly(TCustomReferenceEdit* Edit, F&& Set) {
    // The detachment lasts only for this scope, so the handler comes back even when Set throws.
    // Callers use it because a live handler would start UpdateMonitoringControls or another sync
    // in the middle of the one in progress.
    TRestoreValue Detach(Edit->OnChange, TNotifyEvent{});
    Set();
}

} // namespace

void TfrmZCSrcParamValDocument::BuildMonitoring() {
    TFormBuilder B(this, this, ds_Doc);
    B.Rows({{.Control = chkMonitoring, .Name = "chkMonitoring", .Caption = "мониторинг", .At = {8, 258, 96},
             .OnClick = [this](TObject* Sender) { chkMonitoringClick(Sender); }}});
    B.LabelsBeside(96, 92).Rows({
        {.Control = edtMnGroupLevel, .Name = "edtMnGroupLevel", .At = {204, 256, 140}, .Label = lblMnGroupLevel,
         .LabelCaption = "Уровень сбора:", .Picker = {"MN_GROUPLEVEL", "ID", "CAPTION"},
         .OnChange = [this](TObject* Sender) { edtMnGroupLevelChange(Sender); }},
        {.Control = chkProgressiveTotal, .Name = "chkProgressiveTotal", .Caption = "нарастающим итогом",
         .At = {352, 258, 136}, .OnClick = [this](TObject*) { UpdateValueControls(); }},
    });
    B.LabelsBeside(68, 66).Rows({
        {.Control = edtInputDate, .Name = "edtInputDate", .At = {564, 256, 68}, .Label = lblInputDate,
         .LabelCaption = "Дата ввода:"},
    });
    // The level follows from the collection parameter and the year depends on the value type, so
    // both edits start locked. The year is opened by edtMnValueTypeChange; the level is only
    // shown.
    SetRefEditEnabled(edtMnGroupLevel, false);
    chkProgressiveTotal->SetEnabled(false);
    SetRefEditEnabled(edtRepYear, false);
}

// Reads the record's field rather than the edit. The guard makes a closed or empty record count as
// no type, so callers can ask before a record is loaded.
std::string TfrmZCSrcParamValDocument::PlanInRefKindID() const {
    return cds_Doc->Active() && !cds_Doc->IsEmpty() ? cds_Doc_PLANINREFKIND_ID->AsString() : std::string();
}

std::string TfrmZCSrcParamValDocument::MonitoringParamID() const {
    return cds_Doc->Active() && !cds_Doc->IsEmpty() ? cds_Doc_MONITORING_PARAM_ID->AsString() : std::string();
}

// With no type chosen StoreValue gives an empty text, which is not "1", so such a record does not
// count as monitored.
bool TfrmZCSrcParamValDocument::IsMonitoringKind() const {
    return MonitoringUtils::IsMonitoringOn() &&
           StoreValue(PlanningDM().cdsPlanInRefKind, PlanInRefKindID(), "MONITORING_ACTIVE") == "1";
}

void TfrmZCSrcParamValDocument::SetRefEditEnabled(TCustomReferenceEdit* Edit, bool Enabled) {
    if (Edit == nullptr)
        return;
    Edit->SetEnabled(Enabled);
    Edit->SetColor(Enabled ? clWindow : clBtnFace);
}

// Monitoring tells whether the type allows monitoring at all. The input date pair follows the tick
// instead, because a type that allows it may still hold an unmonitored record.
void TfrmZCSrcParamValDocument::ShowMonitoringControls(bool Monitoring) {
    chkMonitoring->SetVisible(Monitoring);
    for (TControl* Control : std::initializer_list<TControl*>{
             lblMnValueType, edtMnValueType, lblMnGroupLevel, edtMnGroupLevel, chkProgressiveTotal, lblRepYear,
             edtRepYear, lblMonitoringParam, edtMonitoringParam})
        Control->SetVisible(Monitoring);
    lblInputDate->SetVisible(chkMonitoring->Checked());
    edtInputDate->SetVisible(chkMonitoring->Checked());
}

void TfrmZCSrcParamValDocument::UpdateMonitoringControls() {
    const bool Monitoring = IsMonitoringKind();
    chkMonitoring->SetVisible(Monitoring);
    // Run on scope exit so that visibility is settled last. chkMonitoringClick hides
    // chkProgressiveTotal when the box is unticked and this shows it again for a monitoring type;
    // it also runs when SyncMonitoringState throws over a changed level.
    TScopeExit Show([this, Monitoring] { ShowMonitoringControls(Monitoring); });
    if (Monitoring)
        chkMonitoringClick(chkMonitoring);
}

void TfrmZCSrcParamValDocument::edtPlanInRefKindChange(TObject*) {
    if (FReadingRecord)
        return;
    const std::string Kind = PlanInRefKindID();
    if (!Kind.empty()) {
        // A parameter belongs to one type, so choosing a type drops the old parameter before the
        // picker is narrowed to the new type. If the box is ticked, the sync below then puts in
        // the new type's default parameter.
        Quietly(edtMonitoringParam, [&] { SetRecordField(cds_Doc_MONITORING_PARAM_ID, std::string()); });
        edtMonitoringParam->SetReferenceParams("PLANINREFKIND_ID=" + Kind);
    } else {
        edtMonitoringParam->SetReferenceParams(std::string());
    }
    UpdateMonitoringControls();
}

void TfrmZCSrcParamValDocument::edtMonitoringParamChange(TObject*) {
    if (FReadingRecord)
        return;
    UpdateMonitoringControls();
}

// Returns true without asking while a record loads, when there are no lines, and when the level
// shown is empty or already the default one, since unticking then does not change the level the
// lines were entered for.
bool TfrmZCSrcParamValDocument::ConfirmLinesCleared() {
    if (FLoading || ndsLines->GetRecordCount() == 0)
        return true;
    const std::string Shown = edtMnGroupLevel->ValueText();
    if (Shown.empty() || Shown == IntToStr(MonitoringUtils::GetMnRefDefaultValueA()))
        return true;
    return Utils::ShowMessage("Введенные значения показателя будут удалены. Продолжить?", MB_OKCANCEL) == IDOK;
}

// Sets which edits are open for the ticked or unticked state, then lets SyncMonitoringState adjust
// the values. It is also called directly by UpdateMonitoringControls, so it must stay harmless
// when run again with the state unchanged.
void TfrmZCSrcParamValDocument::chkMonitoringClick(TObject*) {
    if (chkMonitoring->Checked()) {
        SetRefEditEnabled(edtMnValueType, true);
        lblInputDate->SetVisible(true);
        edtInputDate->SetVisible(true);
        chkProgressiveTotal->SetVisible(true);
        frDateKind1->grpDateKind->SetEnabled(false);
        // The indicator group stays the user's to choose: it is required.
        SetRefEditEnabled(edtUnit, false);
        SetRefEditEnabled(edtMonitoringParam, true);
    } else {
        // The lines of another collection level go only when the user agrees.
        if (!ConfirmLinesCleared()) {
            // The tick is put back with the handler detached, otherwise this method would run
            // again. Returning here skips the sync, so lines, level and parameter stay as they
            // were; SyncMonitoringState reads the restored tick as the user's refusal.
            TRestoreValue Detach(chkMonitoring->OnClick, TNotifyEvent{});
            chkMonitoring->SetChecked(true);
            return;
        }
        frDateKind1->grpDateKind->SetEnabled(true);
        SetRefEditEnabled(edtZCSrcRefKind, true);
        SetRefEditEnabled(edtMnValueType, false);
        chkProgressiveTotal->SetVisible(false);
        lblInputDate->SetVisible(false);
        edtInputDate->SetVisible(false);
        SetRefEditEnabled(edtUnit, true);
        SetRefEditEnabled(edtMonitoringParam, false);
    }
    SyncMonitoringState();
}

// Ticked, the parameter decides the type, level, interval, totals flag and text list; unticked,
// these fall back to defaults. The order matters: type and parameter are settled first, because
// the values below are looked up by them.
void TfrmZCSrcParamValDocument::SyncMonitoringState() {
    TDataSet* Params = PlanningDM().cdsMonitoringParam;
    if (chkMonitoring->Checked()) {
        const std::string Kind = PlanInRefKindID();
        const std::string Chosen = MonitoringParamID();
        // With no parameter chosen the type's default is taken. A type text that is no number is
        // looked up as 0.
        if (Chosen.empty()) {
            const int64_t Default =
                Kind.empty() ? 0 : MonitoringUtils::GetMonitoringParamDefault(StrToInt64Def(Kind, 0));
            // No default is no parameter: the user must choose one.
            if (Default > 0)
                Quietly(edtMonitoringParam,
                        [&] { SetRecordField(cds_Doc_MONITORING_PARAM_ID, IntToStr(Default)); });
        } else if (const std::string ParamKind = StoreValue(Params, Chosen, "PLANINREFKIND_ID"); ParamKind != Kind) {
            // When the two disagree the parameter wins and the record takes its type. The handler
            // is detached because edtPlanInRefKindChange would clear the very parameter that was
            // just chosen.
            Quietly(edtPlanInRefKind, [&] { SetRecordField(cds_Doc_PLANINREFKIND_ID, ParamKind); });
            edtMonitoringParam->SetReferenceParams("PLANINREFKIND_ID=" + ParamKind);
        }
        // Read again, since the default may have been put into the field just above.
        const std::string Param = MonitoringParamID();
        UpdateValueControls();

        if (const std::string Level = StoreValue(Params, Param, "MN_GROUPLEVEL_ID");
            Level != edtMnGroupLevel->ValueText()) {
            // Existing lines belong to the level shown, so another level is refused while there
            // are any. Unticking the box runs chkMonitoringClick, which asks the user where
            // needed. The exception follows either answer; after consent the box is left unticked
            // and the parameter emptied.
            if (ndsLines->GetRecordCount() > 0) {
                chkMonitoring->SetChecked(false);
                // The user kept the lines: the parameter of their level comes back.
                if (chkMonitoring->Checked()) {
                    // FSyncedKind and FSyncedParam still hold the pair of the last completed sync,
                    // as they are renewed only at the end of this branch. Restoring both keeps
                    // type, parameter and the kept lines in agreement.
                    Quietly(edtPlanInRefKind, [&] { SetRecordField(cds_Doc_PLANINREFKIND_ID, FSyncedKind); });
                    Quietly(edtMonitoringParam, [&] { SetRecordField(cds_Doc_MONITORING_PARAM_ID, FSyncedParam); });
                    UpdateValueControls();
                }
                throw Exception("Невозможно изменить Уровень сбора");
            }
            edtMnGroupLevel->SetValue(Level.empty() ? Variant::MakeNull() : Variant(Level));
        }
        // The interval number is used directly as the item index of the period group, which the
        // user cannot change while the box is ticked. A missing or unreadable interval selects
        // item 0.
        const int Interval = StrToIntDef(StoreValue(Params, Param, "COLLECTION_INTERVAL"), 0);
        if (frDateKind1->grpDateKind->ItemIndex() != Interval)
            frDateKind1->grpDateKind->SetItemIndex(Interval);
        chkProgressiveTotal->SetChecked(StoreValue(Params, Param, "YEAR_AGGREGATION") == "2");
        // "0" names no group: it must not pass for one.
        if (cds_Doc_ZC_SRCREFKIND_ID->AsString() == "0")
            SetRecordField(cds_Doc_ZC_SRCREFKIND_ID, std::string());
        // The unit edit is locked while monitoring is on, so the unit is taken from the type each
        // time; a type without a unit gives "0".
        SetRecordField(cds_Doc_UNIT_ID,
                       IntToStr(StrToInt64Def(StoreValue(PlanningDM().cdsPlanInRefKind, PlanInRefKindID(), "UNIT_ID"), 0)));
        // A date already entered is kept; only an empty one, stored as zero, becomes the working
        // date.
        if (double(edtInputDate->Date()) <= 0)
            edtInputDate->SetDate(SysDM().WorkDate());
        LoadTextValueList();
        FSyncedKind = PlanInRefKindID();
        FSyncedParam = MonitoringParamID();
    } else {
        const std::string Default = IntToStr(MonitoringUtils::GetMnRefDefaultValueA());
        // An empty level means none was shown yet, so there are no lines of another level to drop.
        // An unchanged default level keeps its lines too.
        if (const std::string Shown = edtMnGroupLevel->ValueText(); Default != Shown) {
            // Loading keeps the record's lines; the user agreed to lose them otherwise.
            if (!Shown.empty() && !FLoading)
                ndsLines->Clear();
            edtMnGroupLevel->SetValue(Variant(Default));
        }
        edtInputDate->SetDate(0);
        Quietly(edtMonitoringParam, [&] { SetRecordField(cds_Doc_MONITORING_PARAM_ID, std::string()); });
        UpdateValueControls();
        chkProgressiveTotal->SetChecked(false);
        if (cds_Doc_UNIT_ID->IsNull())
            SetRecordField(cds_Doc_UNIT_ID, "0");
        // Without a parameter the line editor offers no text list.
        LoadTextValueList();
    }

    const std::string DefaultType = IntToStr(MonitoringUtils::GetMnRefDefaultValueB());
    // The edit is open only after a ticked click. Then the user's value type stands and only what
    // depends on it is refreshed; otherwise the type returns to the default.
    if (edtMnValueType->Enabled()) {
        edtMnValueTypeChange(edtMnValueType);
    } else if (edtMnValueType->ValueText() != DefaultType) {
        Quietly(edtMnValueType, [&] { SetRecordField(cds_Doc_MN_VALUETYPE_ID, DefaultType); });
        // Called by hand because Quietly kept the edit from calling it, and the error columns and
        // year must still follow the new type.
        edtMnValueTypeChange(edtMnValueType);
    }
}

// The level's SETTINGS picks the line layout: "ORG" shows organisations, "TERRITORY" territories,
// and any other text, an empty one included, budgets with organisations. The duplicate message is
// switched along with the columns, so it names the key the user sees.
void TfrmZCSrcParamValDocument::edtMnGroupLevelChange(TObject*) {
    const std::string Settings = StoreValue(PlanningDM().cdsMnGroupLevel, edtMnGroupLevel->ValueText(), "SETTINGS");
    MergeLineEditorParams("SETTINGS=" + Settings);
    struct TLayout {
        bool Budget, Org, Territory, Menu;
        const char* Message;
    };
    const TLayout Layout = Settings == "ORG"         ? TLayout{false, true, false, false, OrgLineExists}
                           : Settings == "TERRITORY" ? TLayout{false, false, true, false, TerritoryLineExists}
                                                     : TLayout{true, true, false, true, BudgetLineExists};
    TDBGridColumnsEh& Columns = fr_Line->Grid->Columns();
    Columns.FindColumnByFieldName("ZCBudget_LU")->SetVisible(Layout.Budget);
    Columns.FindColumnByFieldName("Org_LU")->SetVisible(Layout.Org);
    Columns.FindColumnByFieldName("Territory_LU")->SetVisible(Layout.Territory);
    fr_Line->NewButton->SetDropdownMenu(Layout.Menu ? pmNewLine : nullptr);
    FLinesIndexViolationError = Layout.Message;
}

void TfrmZCSrcParamValDocument::edtMnValueTypeChange(TObject*) {
    if (FReadingRecord)
        return;
    const std::string ValueType = cds_Doc->Active() && !cds_Doc->IsEmpty() ? cds_Doc_MN_VALUETYPE_ID->AsString()
                                                                            : std::string();
    // One flag drives four things that must agree: the two error columns, the line editor's
    // IS_NEED_ERROR, and whether the reporting year can be entered. A year left from another value
    // type is cleared.
    const bool NeedError = StoreValue(PlanningDM().cdsMnValueType, ValueType, "IS_NEED_ERROR") == "1";
    TDBGridColumnsEh& Columns = fr_Line->Grid->Columns();
    Columns.FindColumnByFieldName("ABSOLUTE_ERROR_VALUE")->SetVisible(NeedError);
    Columns.FindColumnByFieldName("RATIO_ERROR_VALUE")->SetVisible(NeedError);
    MergeLineEditorParams(NeedError ? "IS_NEED_ERROR=1" : "IS_NEED_ERROR=0");
    SetRefEditEnabled(edtRepYear, NeedError);
    if (!NeedError)
        edtRepYear->Clear();
}

// Puts the chosen parameter's texts into the combo box and the line editor. With no parameter the
// list is empty, while the cached one stays for when the same parameter is chosen again.
void TfrmZCSrcParamValDocument::LoadTextValueList() {
    std::string List;
    if (const std::string Param = MonitoringParamID(); !Param.empty()) {
        // The list of a parameter is asked once in the form's life.
        if (!FTextValueListLoaded || FTextValueListParam != Param) {
            FTextValueList = MonitoringUtils::GetMonitoringParamTextValueList(StrToInt64Def(Param, 0));
            FTextValueListParam = Param;
            FTextValueListLoaded = true;
        }
        List = FTextValueList;
    }
    if (cmbForAllBudgetsTextValue->Items()->CommaText() != List)
        cmbForAllBudgetsTextValue->Items()->SetCommaText(List);
    // An empty list takes the previous one away: the values are numbers then.
    TStringList Pair;
    // Going through a string list quotes the pair. A list such as a,b becomes one quoted item
    // "TEXT_VALUE_LIST=a,b"; unquoted, the comma would split it and MergeLineEditorParams would
    // drop b as an item without a name.
    Pair.Add("TEXT_VALUE_LIST=" + List);
    MergeLineEditorParams(Pair.CommaText());
}

// Replaces only the names given in Text, so SETTINGS, IS_NEED_ERROR and TEXT_VALUE_LIST can be set
// by different handlers without wiping one another.
void TfrmZCSrcParamValDocument::MergeLineEditorParams(const std::string& Text) {
    TStringList Pairs;
    Pairs.SetCommaText(Text);
    TStringList Params;
    Params.SetCommaText(fr_Line->EditParams());
    for (int I = 0; I < Pairs.Count(); ++I)
        if (const std::string Name = Pairs.Names(I); !Name.empty())
            Params.SetValues(Name, Pairs.ValueFromIndex(I));
    fr_Line->SetEditParams(Params.CommaText());
}

// ---- Record XML ----

void TfrmZCSrcParamValDocument::LoadMonitoring(const XmlElement& Element) {
    if (IsMonitoringKind()) {
        const std::string Level = StoreValue(PlanningDM().cdsMonitoringParam, MonitoringParamID(), "MN_GROUPLEVEL_ID");
        // The level and the synced pair are set before the tick. The sync that a click starts then
        // finds the level already matching and does not refuse the record because of its lines.
        edtMnGroupLevel->SetValue(Level.empty() ? Variant::MakeNull() : Variant(Level));
        FSyncedKind = PlanInRefKindID();
        FSyncedParam = MonitoringParamID();
        chkMonitoring->SetChecked(Element.GetAttribute("IS_MONITORING") == "1");
        const std::string InputDate = Trim(Element.GetAttribute("INPUT_DATE"));
        // Set after the tick, so the stored date replaces the working date a sync may have filled
        // in; a record without a date stays without one.
        edtInputDate->SetDate(InputDate.empty() ? TDateTime() : Nstringutils::NStringToDateTime(InputDate));
        const int64_t Year = StrToInt64Def(Element.GetAttribute("REP_YEAR"), 0);
        if (Year > 0)
            edtRepYear->SetValue(Variant(IntToStr(Year)));
        else
            edtRepYear->Clear();
    } else {
        // A type without monitoring keeps no monitoring values, so whatever the record carried is
        // emptied here, in the record field as well as in the edits.
        Quietly(edtMnValueType, [&] { SetRecordField(cds_Doc_MN_VALUETYPE_ID, std::string()); });
        edtMnGroupLevel->Clear();
        edtInputDate->SetDate(0);
        edtRepYear->Clear();
    }
    LoadTextValueList();
}

void TfrmZCSrcParamValDocument::WriteMonitoring(const XmlElement& Element) {
    // Blanks are written explicitly, so values from an earlier monitored state do not stay in the
    // record XML.
    if (!IsMonitoringKind()) {
        Element.SetAttribute("IS_MONITORING", "0");
        for (const char* Name : {"MN_VALUETYPE_ID", "INPUT_DATE", "REP_YEAR"})
            Element.SetAttribute(Name, "");
        return;
    }
    Element.SetAttribute("IS_MONITORING", Utils::BoolTo01Str(chkMonitoring->Checked()));
    const TDateTime InputDate = edtInputDate->Date();
    // A zero date stands for no date and is written as an empty text.
    Element.SetAttribute("INPUT_DATE", double(InputDate) > 0 ? Nstringutils::DateTimeToNString(InputDate)
                                                             : std::string());
    Element.SetAttribute("REP_YEAR", edtRepYear->ValueText());
}

// ---- Checks before saving ----

void TfrmZCSrcParamValDocument::Validate() {
    // The general required fields are reported first; an exception there keeps the monitoring
    // checks from running.
    TStdSimpleDocDBForm::Validate();
    ValidateMonitoring();
}

void TfrmZCSrcParamValDocument::ValidateMonitoring() {
    // A record of a type without monitoring is saved as none, whatever the box says.
    if (!chkMonitoring->Checked() || !IsMonitoringKind())
        return;
    // The checks stop at the first failure, in the order date, values, parameter. Focus is moved
    // only when the control can take it, so the user still gets the message otherwise.
    if (edtInputDate->Visible() && double(edtInputDate->Date()) <= 0) {
        if (edtInputDate->CanFocus())
            edtInputDate->SetFocus();
        throw Exception("Заполните поле \"Дата ввода\"");
    }
    // A record for all budgets holds its value in its own edit, so the lines are not required for
    // it.
    if (!chkForAllBudgets->Checked() && ndsLines->GetRecordCount() == 0)
        throw Exception("Сохранение не возможно.  Не указано значение показателя");
    if (MonitoringParamID().empty()) {
        if (edtMonitoringParam->CanFocus())
            edtMonitoringParam->SetFocus();
        throw Exception("Заполните поле \"Параметр сбора\"");
    }
}
