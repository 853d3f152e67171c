/*
 * Runs a dialog that describes one calculation-book column over PLANINREF data and keeps its
 * caption in step with the choices. Changes in editors and date fields rewrite CAPTION through one
 * method; FApplying silences that, and the rule that the two budget levels exclude each other,
 * while stored values are loaded. Choices leave by three routes: FormToXML writes attributes that
 * ApplyRefParams reads back, GetFormParams and SetFormParams carry the dates as text, and
 * SourceListParams builds the filter of the source list. Init has to run before FormToXML and
 * ApplyRefParams, since it keeps the KD_CODE they fall back on.
 */
#include "Spreadsheet/PlanInRefExcelAddRef_Form.h"

#include "Planning/PlanningUtils.h"
#include "platform/db/Nstringutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"

using namespace CommonExcelAddRef_Form;

namespace {

// What a caption shows for a period end that is not given.
const std::string BlankDate = "  .  .    ";

} // namespace

TfrmPlanInRefExcelAddRef::TfrmPlanInRefExcelAddRef(TComponent* AOwner)
    : TfrmCommonExcelAddRef(AOwner) {
    SetName("frmPlanInRefExcelAddRef");
    SetCaption("Добавление колонки из справочника \"Отчетные данные и иные сведения для прогноза\"");
    SetBorderStyle(bsDialog);
    SetBounds(Left(), Top(), 620, 470);
    cds_Doc_KD_CODE = AddDocField(ftString, "KD_CODE", 4096, false, "КВД");
    cds_Doc_REFKIND_ID = AddDocField(ftInteger, "REFKIND_ID", 0, true, "Тип справочных данных");
    cds_Doc_REFSRC_ID = AddDocField(ftInteger, "REFSRC_ID", 0, false, "Источник данных");
    cds_Doc_FSD_ID = AddDocField(ftInteger, "FSD_ID", 0, true, "КВФО");
    cds_Doc_KESD_CODE = AddDocField(ftString, "KESD_CODE", 15, true, "КОСГУ");
    cds_Doc_FROMDATE = AddDocField(ftDate, "FROMDATE", 0, true, "Период с");
    cds_Doc_TODATE = AddDocField(ftDate, "TODATE", 0, true, "Период по");
    cds_Doc_GROUP_KVD = AddDocField(ftInteger, "GROUP_KVD", 0, false, "Группировать по КВД");
    cds_Doc_ONDATE = AddDocField(ftDate, "ONDATE", 0, false, "На дату");
    cds_Doc_UNIT_ID = AddDocField(ftInteger, "UNIT_ID", 0, false, "Единица измерения");

    edtCaption->SetReadOnly(true);
    edtCaption->SetColor(clBtnFace);

    alPlanInRef = NewComponent<TActionList>(this);
    alPlanInRef->SetName("alPlanInRef");
    TFormBuilder B(this, this, ds_Doc);
    // The update handler reads edtBudgLevel, which exists only after the Rows call below, so the
    // action must not be updated before then.
    actCheckIsConsolid = B.AddAction(alPlanInRef, {.Name = "actCheckIsConsolid",
                                                  .Caption = "Консолидированные данные",
                                                  .OnUpdate = [this](TObject*) {
                                                      actCheckIsConsolid->SetEnabled(!edtBudgLevel->IsEmpty());
                                                  }});
    act_ViewSource = B.AddAction(
        alPlanInRef, {.Name = "act_ViewSource", .Caption = "Показать справочник",
                      .Hint = "Показать справочник \"Отчетные данные и иные сведения для прогноза\"",
                      .OnExecute = [this](TObject* S) { act_ViewSourceExecute(S); }});

    const TNotifyEvent Changed = [this](TObject* Sender) { OnFieldChanged(Sender); };
    const TNotifyEvent Compose = [this](TObject*) { ComposeCaption(); };
    // The check boxes and the two level editors name no field, so the record doesn't hold their
    // values: ApplyRefParams and FormToXML must move each of them by hand.
    B.Rows({
        {.Control = edtRefKind, .Name = "edtRefKind", .Field = "REFKIND_ID", .At = {8, 68, 600},
         .Label = TControlSlot::Of<TTzFieldLabel>(), .Picker = {"PLANINREFKIND"}, .OnClick = Changed,
         .OnChange = Compose},
        {.Control = edtRefSrc, .Name = "edtRefSrc", .Field = "REFSRC_ID", .At = {8, 112, 600},
         .Label = TControlSlot::Of<TTzFieldLabel>(), .Picker = {"PLANINREFSRC"}, .OnClick = Changed,
         .OnChange = Compose},
        {.Control = ref_FSD, .Name = "ref_FSD", .Field = "FSD_ID", .At = {8, 156, 290},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "КВФО:",
         .Picker = {"FINSOURCE", "ID", "ID"}, .OnClick = Changed},
        {.Control = ref_KES, .Name = "ref_KES", .Field = "KESD_CODE", .At = {310, 156, 290},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "КОСГУ:",
         .Picker = {"KESD", "CODE", "CODE", "ANAL_KIND=1"}, .OnClick = Changed},
        {.Control = ref_KD, .Name = "ref_KD", .Field = "KD_CODE", .At = {8, 200, 440},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "КВД:",
         .Picker = {"KD", "CODE", "CODE", "ANAL_KIND=1,MULTISELECT=1"}, .OnClick = Changed},
        {.Control = chkGroupKESD, .Name = "chkGroupKESD", .Caption = "Группировать по КВД",
         .At = {456, 200, 150}},
        {.Control = edtPeriodFrom, .Name = "edtPeriodFrom", .Field = "FROMDATE", .At = {8, 244, 120},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Период с:", .OnClick = Changed,
         .OnChange = Compose},
        {.Control = edtPeriodTill, .Name = "edtPeriodTill", .Field = "TODATE", .At = {140, 244, 120},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "по:", .OnClick = Changed,
         .OnChange = Compose},
        {.Control = edtOnDate, .Name = "edtOnDate", .Field = "ONDATE", .At = {272, 244, 120},
         .Label = TControlSlot::Of<TTzFieldLabel>(), .OnClick = Changed, .OnChange = Compose},
        {.Control = edtUnit, .Name = "edtUnit", .Field = "UNIT_ID", .At = {404, 244, 200},
         .Label = TControlSlot::Of<TTzFieldLabel>(), .Picker = {"UNIT", "ID", "NAME"}},
        {.Control = chkIncludeChildTerritories, .Name = "chkIncludeChildTerritories",
         .Caption = "Суммировать с учетом нижестоящих территорий", .At = {8, 276, 400}},
        {.Control = edtVaultBudgLevel, .Name = "edtVaultBudgLevel", .At = {8, 320, 600},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Свод бюджетов разных уровней:",
         .Picker = {"PLANINVAULTBUDGLEVEL"},
         .OnChange = [this](TObject*) { LevelChanged(edtVaultBudgLevel, edtBudgLevel); }},
        {.Control = edtBudgLevel, .Name = "edtBudgLevel", .At = {8, 364, 440},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Уровень бюджета:",
         .Picker = {"BUDGLEVEL"},
         .OnChange = [this](TObject*) { LevelChanged(edtBudgLevel, edtVaultBudgLevel); }},
        {.Control = chkIsConsBudget, .Name = "chkIsConsBudget", .At = {456, 364, 150}},
        {.Control = btnViewSource, .Name = "btnViewSource", .At = {8, 396, 160}},
    });
    // Linking the action gives the check box its caption, since its row names none, and can also
    // pass on the action's enabled state. The explicit disabling therefore comes after it.
    chkIsConsBudget->SetAction(actCheckIsConsolid);
    chkIsConsBudget->SetEnabled(false);
    btnViewSource->SetAction(act_ViewSource);
    // Ticking the box only disables ref_KD; codes already picked stay in KD_CODE.
    chkGroupKESD->OnClick = [this](TObject*) { ref_KD->SetEnabled(!chkGroupKESD->Checked()); };
    // A date that code puts in the record reaches the caption this way too, unless FApplying is
    // on.
    for (TField* Date : {cds_Doc_FROMDATE, cds_Doc_TODATE, cds_Doc_ONDATE})
        Date->OnChange = [this](TField*) { ComposeCaption(); };
    for (TDBDateEdit* Edit : {edtPeriodFrom, edtPeriodTill, edtOnDate})
        Edit->OnExit = Changed;
}

void TfrmPlanInRefExcelAddRef::Init(const std::string& AProcessorName, IClientObject* AObj,
                                    const std::string& AParams) {
    TakeParamText(AObj, AParams);
    FDefaultKD_Code = GetFormParamValue("KD_CODE");
    TfrmCommonExcelAddRef::Init(AProcessorName, AObj, AParams);
}

void TfrmPlanInRefExcelAddRef::ComposeCaption() {
    // Without an active record there is no CAPTION to write, and while FApplying is on the choices
    // may be half loaded, so a caption built now could mix old and new ones.
    if (!cds_Doc->Active() || FApplying)
        return;
    // A missing end of the period keeps its place as dots, while a missing date of state is left
    // out of the caption altogether.
    const std::string From = HasDate(cds_Doc_FROMDATE) ? DateFieldText(cds_Doc_FROMDATE) : BlankDate;
    const std::string Till = HasDate(cds_Doc_TODATE) ? DateFieldText(cds_Doc_TODATE) : BlankDate;
    std::string Caption = edtRefKind->Text() + ", " + edtRefSrc->Text() + ", с " + From + " по " + Till;
    if (HasDate(cds_Doc_ONDATE))
        Caption += " на дату " + DateFieldText(cds_Doc_ONDATE);
    // Writing the caption must not come back here through the field events.
    TRestoreValue Busy(FApplying, true);
    SetCaptionField(Caption);
}

// Reads the editors and writes nothing. Unlike ComposeCaption it labels the source and omits the
// date of state, so comparing the two texts doesn't tell whether the choices changed.
std::string TfrmPlanInRefExcelAddRef::GetAutoCaption() {
    return edtRefKind->Text() + ", источник: " + edtRefSrc->Text() + ", период с " +
           edtPeriodFrom->Text() + " по " + edtPeriodTill->Text();
}

void TfrmPlanInRefExcelAddRef::FormToXML(const XmlElement& Element) {
    TfrmCommonExcelAddRef::FormToXML(Element);
    Element.SetAttribute("GROUP_KVD", Flag(chkGroupKESD->Checked()));
    // Codes in the record win; those given at opening go into the element only when the record has
    // none, and the record itself isn't changed.
    if (cds_Doc_KD_CODE->AsString().empty() && !FDefaultKD_Code.empty())
        Element.SetAttribute("KD_CODE", FDefaultKD_Code);
    Element.SetAttribute("INCLUDECHILDTERRITORIES", Flag(chkIncludeChildTerritories->Checked()));
    Element.SetAttribute("VAULTBUDGLEVEL", edtVaultBudgLevel->ValueText());
    Element.SetAttribute("BUDGLEVEL", edtBudgLevel->ValueText());
    Element.SetAttribute("IS_CONSBUDGET", Flag(chkIsConsBudget->Checked()));
}

// The question to the user comes last, so it is asked only about choices that passed the other
// checks. Equal dates pass, which allows a period of one day.
void TfrmPlanInRefExcelAddRef::Validate() {
    TfrmCommonExcelAddRef::Validate();
    if (cds_Doc_TODATE->AsDateTime() < cds_Doc_FROMDATE->AsDateTime())
        throw Exception(
            "Дата начала периода не может быть более поздней, чем дата окончания периода.");
    // An empty level means none was chosen and passes. Otherwise the text must be a whole number
    // from 1 to 7: "7" passes, while "0", "8" and "2a" are refused.
    if (const std::string Level = edtBudgLevel->ValueText(); !Level.empty()) {
        int Number = 0;
        if (!TryStrToInt(Level, Number) || Number < 1 || Number > 7)
            throw Exception("Указан недопустимый уровень бюджета.");
    }
    if (edtVaultBudgLevel->IsEmpty())
        return;
    // This data set belongs to the planning data module, not to the dialog. It is opened on demand
    // and left open, and Locate moves its current row, which the field reads below depend on. A
    // consolidation that isn't found is let through without a question.
    TNDataSet* Levels = PlanningDM().cdsPlVaultBudgLevel;
    if (!Levels->Active())
        Levels->Open();
    if (!Levels->Locate("ID", Variant(edtVaultBudgLevel->ValueText())))
        return;
    const TField* ValidFrom = Levels->FieldByName("DATE_FROM");
    const TField* ValidTo = Levels->FieldByName("DATE_TO");
    // A null bound is open on its side. With DATE_FROM 01.01.2024 and DATE_TO null, a period
    // starting 31.12.2023 is outside, and one starting 01.01.2024 is inside however late it ends.
    const bool Outside =
        (!ValidFrom->IsNull() && cds_Doc_FROMDATE->AsDateTime() < ValidFrom->AsDateTime()) ||
        (!ValidTo->IsNull() && cds_Doc_TODATE->AsDateTime() > ValidTo->AsDateTime());
    if (Outside &&
        Utils::ShowMessage("Период действия консолидации данных не соответстствует значению поля "
                           "\"Период с\" \"по\" окна запроса. Продолжить?",
                           MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        throw EAbort();
}

void TfrmPlanInRefExcelAddRef::LevelChanged(TReferenceEdit* Changed, TReferenceEdit* Other) {
    // Done before the early return, so the check box follows the budget level even while values
    // are being loaded.
    chkIsConsBudget->SetEnabled(!edtBudgLevel->IsEmpty());
    if (FApplying || Changed->IsEmpty() || Other->IsEmpty())
        return;
    // If Clear fires the change event again, Changed is empty by then and the inner call returns
    // instead of throwing. The check box is set once more because the cleared editor may be the
    // budget level itself. The throw comes last, since nothing after it would run.
    Changed->Clear();
    chkIsConsBudget->SetEnabled(!edtBudgLevel->IsEmpty());
    throw Exception("Указать можно значение только одного из полей \"Свод бюджетов разных "
                    "уровней\" или \"Уровень бюджета\".");
}

void TfrmPlanInRefExcelAddRef::GetFormParams(TStrings& Params) {
    TfrmCommonExcelAddRef::GetFormParams(Params);
    Params.SetValues("edtPeriodFrom", DateFieldText(cds_Doc_FROMDATE));
    Params.SetValues("edtPeriodTill", DateFieldText(cds_Doc_TODATE));
    Params.SetValues("edtOnDate", DateFieldText(cds_Doc_ONDATE));
}

void TfrmPlanInRefExcelAddRef::SetFormParams(const TStrings& Params) {
    TfrmCommonExcelAddRef::SetFormParams(Params);
    {
        // The guard spans all three dates, so no change event composes a caption from a half-set
        // period. The block must end before ComposeCaption, which would otherwise return without
        // writing. A missing or unreadable text becomes date 0, not an error.
        TRestoreValue Busy(FApplying, true);
        SetDateField(cds_Doc_FROMDATE, StrToDateDef(Params.Values("edtPeriodFrom"), TDateTime(0)));
        SetDateField(cds_Doc_TODATE, StrToDateDef(Params.Values("edtPeriodTill"), TDateTime(0)));
        SetDateField(cds_Doc_ONDATE, StrToDateDef(Params.Values("edtOnDate"), TDateTime(0)));
    }
    ComposeCaption();
}

void TfrmPlanInRefExcelAddRef::ApplyRefParams(const XmlElement& RefElement) {
    {
        TRestoreValue Busy(FApplying, true);
        chkGroupKESD->SetChecked(ReadFlag(RefElement.GetAttribute("GROUP_KVD")));
        // The same fallback as in FormToXML, but here it fills the record. EditRecord comes first
        // because a field can be assigned only while its record is being edited.
        if (cds_Doc_KD_CODE->AsString().empty() && !FDefaultKD_Code.empty()) {
            EditRecord();
            cds_Doc_KD_CODE->SetAsString(FDefaultKD_Code);
        }
        chkIncludeChildTerritories->SetChecked(
            ReadFlag(RefElement.GetAttribute("INCLUDECHILDTERRITORIES")));
        edtVaultBudgLevel->SetValue(Variant(RefElement.GetAttribute("VAULTBUDGLEVEL")));
        edtBudgLevel->SetValue(Variant(RefElement.GetAttribute("BUDGLEVEL")));
        chkIsConsBudget->SetChecked(ReadFlag(RefElement.GetAttribute("IS_CONSBUDGET")));
    }
    chkIsConsBudget->SetEnabled(!edtBudgLevel->IsEmpty());
    TfrmCommonExcelAddRef::ApplyRefParams(RefElement);
}

std::string TfrmPlanInRefExcelAddRef::SourceListParams() const {
    TStringList P;
    P.Add("FROMEXCEL=1");
    P.Add("CLEAR_FILTER=1");
    P.SetValues("REFKIND", edtRefKind->ValueText());
    P.SetValues("UNIT_ID", edtUnit->ValueText());
    P.SetValues("REFSRC", edtRefSrc->ValueText());
    P.SetValues("REFFSD", ref_FSD->ValueText());
    P.SetValues("REFKES", ref_KES->ValueText());
    // The result is comma text and several codes are themselves joined by commas, so semicolons
    // keep them one value: "101,102" becomes "101;102".
    P.SetValues("REFKD", StringReplace(ref_KD->ValueText(), ",", ";", {rfReplaceAll}));
    if (!cds_Doc_ONDATE->IsNull())
        P.SetValues("ONDATE", DateTimeToStr(cds_Doc_ONDATE->AsDateTime()));
    const bool From = !cds_Doc_FROMDATE->IsNull();
    const bool Till = !cds_Doc_TODATE->IsNull();
    if (From)
        P.SetValues("PERIODFROM", IntToStr(MonthOf(cds_Doc_FROMDATE->AsDateTime())));
    if (Till)
        P.SetValues("PERIODTILL", IntToStr(MonthOf(cds_Doc_TODATE->AsDateTime())));
    // The year is taken from the start when there is one, otherwise from the end. A period from
    // 01.11.2023 to 28.02.2024 gives PERIODFROM 11, PERIODTILL 2 and YEAR 2023.
    if (From || Till)
        P.SetValues("YEAR", IntToStr(YearOf((From ? cds_Doc_FROMDATE : cds_Doc_TODATE)->AsDateTime())));
    // Months and one year cannot name a period that crosses a year end; the
    // dates themselves can.
    if (From)
        P.SetValues("DATE_FROM", Nstringutils::DateTimeToNString(cds_Doc_FROMDATE->AsDateTime()));
    if (Till)
        P.SetValues("DATE_TILL", Nstringutils::DateTimeToNString(cds_Doc_TODATE->AsDateTime()));
    if (!edtBudgLevel->IsEmpty()) {
        P.SetValues("BUDGLEVEL_ID", edtBudgLevel->ValueText());
        P.SetValues("IS_CONSBUDGET", Flag(chkIsConsBudget->Checked()));
    }
    // Has to follow the budget level block: SetValues replaces an entry of the same name, so when
    // both editors hold values the consolidation decides. Its levels get semicolons like the codes
    // above, and the consolidated flag becomes 0.
    if (!edtVaultBudgLevel->IsEmpty()) {
        const std::string Levels =
            PlanningUtils::GetConsolidationBudgetLevels(Variant(edtVaultBudgLevel->ValueText()));
        P.SetValues("BUDGLEVEL_ID", StringReplace(Levels, ",", ";", {rfReplaceAll}));
        P.SetValues("IS_CONSBUDGET", "0");
    }
    return P.CommaText();
}

void TfrmPlanInRefExcelAddRef::act_ViewSourceExecute(TObject*) {
    OpenSourceList("PLANINREF", SourceListParams());
}
