/*
 * Edits the settings of a spreadsheet column that refers to source data: indicator group, source,
 * kind, unit, period and territory. The pickers are bound to fields of the record, while the
 * period kind and the territory live only in their controls, so FormToXML and ApplyRefParams carry
 * those two by hand. The date frame's CalcDate runs before the date is used for a caption, a check
 * or saved parameters. The same settings also become the filter of the source list that the view
 * action opens.
 */
#include "Spreadsheet/SrcParamValExcelAddRef_Form.h"

#include "platform/db/Nstringutils.h"
#include "platform/host/Client_utils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Sys_dm.h"

using namespace CommonExcelAddRef_Form;

namespace SrcParamValExcelAddRef_Form {

// Both bounds are whole dates and belong to the period. For 15.02.2024 a month gives 01.02.2024 to
// 29.02.2024, and a day gives 15.02.2024 twice.
void PeriodBounds(int DateKind, TDateTime Date, TDateTime& From, TDateTime& Till) {
    const int Year = YearOf(Date);
    switch (DateKind) {
    case TfrDateKind::dkMonth:
        From = StartOfTheMonth(Date);
        // EndOfTheMonth returns the last moment of the day, so DateOf cuts the time off.
        Till = DateOf(EndOfTheMonth(Date));
        return;
    case TfrDateKind::dkDay:
        From = DateOf(Date);
        Till = From;
        return;
    case TfrDateKind::dkQuarter: {
        // Integer division finds the quarter's first month: for August (8 - 1) / 3 is 2, and 2 * 3
        // + 1 is 7, so the period runs from 1 July to 30 September.
        const int First = (MonthOf(Date) - 1) / 3 * 3 + 1;
        From = EncodeDate(Year, First, 1);
        Till = EncodeDate(Year, First + 2, DaysInAMonth(Year, First + 2));
        return;
    }
    // Serves the year and also any other index, such as -1 when no kind is chosen.
    default:
        From = EncodeDate(Year, 1, 1);
        Till = EncodeDate(Year, 12, 31);
        return;
    }
}

} // namespace SrcParamValExcelAddRef_Form

TfrmSrcParamValExcelAddRef::TfrmSrcParamValExcelAddRef(TComponent* AOwner)
    : TfrmCommonExcelAddRef(AOwner, 1000) {
    SetName("frmSrcParamValExcelAddRef");
    SetBounds(Left(), Top(), 483, 518);
    // The minimum equals the initial size, so the window can grow but not shrink below its layout.
    Constraints()->SetMinWidth(483);
    Constraints()->SetMinHeight(518);
    // The rows built below name these fields as text, so a renamed field must be changed in both
    // places.
    cds_Doc_SRC_DATE = AddDocField(ftDate, "SRC_DATE", 0, false, "Дата");
    cds_Doc_PLANINREFSRC_ID = AddDocField(ftInteger, "PLANINREFSRC_ID");
    cds_Doc_PLANINREFKIND_ID = AddDocField(ftInteger, "PLANINREFKIND_ID", 0, true, "Тип справочных данных");
    cds_Doc_UNIT_ID = AddDocField(ftString, "UNIT_ID", 20, true, "Единицы измерения");
    cds_Doc_ZC_SRCREFKIND_ID = AddDocField(ftInteger, "ZC_SRCREFKIND_ID");

    alSource = NewComponent<TActionList>(this);
    alSource->SetName("alSource");
    TFormBuilder B(this, this, ds_Doc);
    act_ViewSource = B.AddAction(alSource, {.Name = "act_ViewSource", .Caption = "Показать справочник",
                                            .Hint = "Показать справочник показателей исходных данных",
                                            .OnExecute = [this](TObject* S) { act_ViewSourceExecute(S); }});
    const TNotifyEvent Changed = [this](TObject* Sender) { OnFieldChanged(Sender); };
    B.Rows({
        {.Control = edtZCSrcRefKind, .Name = "edtZCSrcRefKind", .Field = "ZC_SRCREFKIND_ID",
         .At = {8, 68, 460}, .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Группы показателей:",
         .Picker = {"ZC_SRCREFKIND"}, .OnClick = Changed},
        {.Control = edtPlanInRefSrc, .Name = "edtPlanInRefSrc", .Field = "PLANINREFSRC_ID",
         .At = {8, 112, 460}, .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Источник",
         .Picker = {"PLANINREFSRC"}, .OnClick = Changed},
        {.Control = edtPlanInRefKind, .Name = "edtPlanInRefKind", .Field = "PLANINREFKIND_ID",
         .At = {8, 156, 460}, .Label = TControlSlot::Of<TLabel>(),
         .LabelCaption = "Тип справочных данных:", .Picker = {"PLANINREFKIND"}, .OnClick = Changed},
        {.Control = edtUnit, .Name = "edtUnit", .Field = "UNIT_ID", .At = {8, 200, 460},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Единица измерения",
         .Picker = {"UNIT", "ID", "NAME"}, .OnClick = Changed},
        {.Control = frDateKind1, .Name = "frDateKind1", .At = {8, 232, 460, 57}},
        {.Control = rgTerritory, .Name = "rgTerritory", .Caption = "Территория", .At = {8, 296, 460, 81},
         .Items = {"В разрезе территорий с учетом бюджетополучателей", "Значение для всех территорий",
                   "В разрезе территорий без учета бюджетополучателей"}},
        {.Control = btnViewSource, .Name = "btnViewSource", .At = {8, 388, 160}},
    });
    // Attached after the rows are built, because building them is what creates the button.
    btnViewSource->SetAction(act_ViewSource);
    rgTerritory->SetItemIndex(0);

    // The frame's date follows the record; its handlers also bring the caption along.
    TfrDateKind* F = frDateKind1;
    F->edtDate->SetDataSource(ds_Doc);
    // Assigning the event replaces the frame's own handler, so that handler is called first, and
    // the caption is made once the frame has reacted.
    F->grpDateKind->OnClick = [this, F](TObject* Sender) {
        F->grpDateKindClick(Sender);
        UpdateAutoCaption();
    };
    F->cmbMonth->OnChange = [this, F](TObject* Sender) {
        F->cmbMonthChange(Sender);
        UpdateAutoCaption();
    };
    F->edtDate->OnChange = Changed;
    F->edtYear->OnChange = Changed;
    F->edtYear->OnExit = Changed;
    F->spnYear->OnClick = [this](TObject* Sender, TUDBtnType) { OnFieldChanged(Sender); };
}

void TfrmSrcParamValExcelAddRef::SetDefaultValues() {
    TfrmCommonExcelAddRef::SetDefaultValues();
    // Only gaps are filled: a period kind or date that is already set stays.
    if (frDateKind1->grpDateKind->ItemIndex() < 0)
        frDateKind1->grpDateKind->SetItemIndex(TfrDateKind::dkDay);
    if (cds_Doc_SRC_DATE->IsNull())
        SetSourceDate(SysDM().WorkDate());
}

void TfrmSrcParamValExcelAddRef::SetSourceDate(TDateTime Value) {
    // A data set field takes a value only while its record is being edited or inserted, so this
    // comes first.
    EditRecord();
    cds_Doc_SRC_DATE->SetAsDateTime(Value);
}

std::string TfrmSrcParamValExcelAddRef::FormatPeriodText() const {
    const TDateTime Date = cds_Doc_SRC_DATE->AsDateTime();
    // For 15.08.2024 a year gives "2024 г." and a month gives the month's name with the year. The
    // other kinds show the date itself.
    switch (frDateKind1->grpDateKind->ItemIndex()) {
    case TfrDateKind::dkYear:
        return FormatDateTime("yyyy г.", Date);
    case TfrDateKind::dkMonth:
        return FormatDateTime("mmmm yyyy г.", Date);
    default:
        return DateTimeToStr(Date);
    }
}

std::string TfrmSrcParamValExcelAddRef::GetAutoCaption() {
    // Comes first because the period text is made from SRC_DATE, which must match what the frame
    // shows.
    frDateKind1->CalcDate();
    // Kind "K", year 2024, source "S" and unit "U" give "K за 2024 г. по данным S, U."
    std::string Caption = edtPlanInRefKind->Text() + " за " + FormatPeriodText() + " по данным ";
    Caption += edtPlanInRefSrc->IsEmpty() ? "не указан, " : edtPlanInRefSrc->Text() + ", ";
    if (!edtUnit->IsEmpty())
        Caption += edtUnit->Text();
    return Caption + ".";
}

void TfrmSrcParamValExcelAddRef::FormToXML(const XmlElement& Element) {
    TfrmCommonExcelAddRef::FormToXML(Element);
    Element.SetAttribute("DATE_KIND", IntToStr(frDateKind1->grpDateKind->ItemIndex()));
    // Left out when nothing is chosen; ApplyRefParams then falls back to the first item.
    if (rgTerritory->ItemIndex() >= 0)
        Element.SetAttribute("FORM_TERRITORY", IntToStr(rgTerritory->ItemIndex()));
}

void TfrmSrcParamValExcelAddRef::Validate() {
    TfrmCommonExcelAddRef::Validate();
    // Brings the date up to date with the frame before the check that it is filled in.
    frDateKind1->CalcDate();
    Client_utils::RequireField(cds_Doc_SRC_DATE);
}

void TfrmSrcParamValExcelAddRef::ApplyRefParams(const XmlElement& RefElement) {
    // DATE_KIND has to be present and numeric, since StrToInt raises otherwise. FORM_TERRITORY may
    // be missing.
    frDateKind1->grpDateKind->SetItemIndex(StrToInt(RefElement.GetAttribute("DATE_KIND")));
    rgTerritory->SetItemIndex(StrToIntDef(RefElement.GetAttribute("FORM_TERRITORY"), 0));
    // The frame shows the column's date before the caption is made from it, so
    // the caption names the column's own period.
    frDateKind1->SetDate(Nstringutils::NStringToDateTime(RefElement.GetAttribute("SRC_DATE")));
    // Calls the frame's method directly and not the handler set in the constructor, so this call
    // does not remake the caption before the base class has run.
    frDateKind1->grpDateKindClick(this);
    TfrmCommonExcelAddRef::ApplyRefParams(RefElement);
}

void TfrmSrcParamValExcelAddRef::GetFormParams(TStrings& Params) {
    frDateKind1->CalcDate();
    frDateKind1->edtDateChange(this);
    TfrmCommonExcelAddRef::GetFormParams(Params);
    // The date is kept as the edit's text under the same key that SetFormParams reads, so the two
    // must change together.
    Params.SetValues("edtDate", frDateKind1->edtDate->Text());
}

void TfrmSrcParamValExcelAddRef::SetFormParams(const TStrings& Params) {
    TfrmCommonExcelAddRef::SetFormParams(Params);
    // A missing or unreadable date becomes zero, for which SourceListParams sends no period
    // bounds.
    SetSourceDate(StrToDateDef(Params.Values("edtDate"), TDateTime(0)));
    frDateKind1->edtDateChange(this);
    // Follows the date, because an automatic caption names the period. A caption that was restored
    // is not replaced by a new one here.
    if (EditCaptionText().empty())
        SetCaptionField(GetAutoCaption());
    else
        TakeSavedAutoCaption();
}

std::string TfrmSrcParamValExcelAddRef::SourceListParams() const {
    TStringList P;
    P.Add("FROMEXCEL=1");
    // SetValues with an empty value leaves no entry, so an empty picker does not narrow the list.
    P.SetValues("ZC_SRCREFKIND_ID", edtZCSrcRefKind->ValueText());
    P.SetValues("PLANINREFSRC_ID", edtPlanInRefSrc->ValueText());
    if (!cds_Doc_SRC_DATE->IsNull()) {
        const TDateTime Date = cds_Doc_SRC_DATE->AsDateTime();
        P.SetValues("YEAR", IntToStr(YearOf(Date)));
        // A zero date stands for no date, so no bounds are sent. For 15.08.2024 with a quarter
        // chosen they are 01.07.2024 and 30.09.2024, beside YEAR=2024.
        if (Date.Value != 0) {
            TDateTime From, Till;
            SrcParamValExcelAddRef_Form::PeriodBounds(frDateKind1->grpDateKind->ItemIndex(), Date,
                                                      From, Till);
            P.SetValues("DATE_FROM", Nstringutils::DateTimeToNString(From));
            P.SetValues("DATE_TILL", Nstringutils::DateTimeToNString(Till));
        }
    }
    P.SetValues("PLANINREFKIND_ID", edtPlanInRefKind->ValueText());
    P.SetValues("UNIT_ID", edtUnit->ValueText());
    // Index 1 is the single value for all territories. The other two choices add nothing, so the
    // list cannot tell them apart.
    if (rgTerritory->ItemIndex() == 1)
        P.SetValues("FORALLBUDGETS", "1");
    return P.CommaText();
}

void TfrmSrcParamValExcelAddRef::act_ViewSourceExecute(TObject*) {
    // The parameters are gathered at the moment of the click, so the list follows what the form
    // shows now.
    OpenSourceList("ZC_SRCPARAMVAL", SourceListParams());
}
