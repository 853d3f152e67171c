/*
 * Edits a schedule of one of five models and stores it as a single date-time, SHELUDE_DATE, with a
 * caption number or a date name beside it for some models. Init reads the model from the
 * parameters and shows the one page that belongs to it. XMLToForm fills that page from the record,
 * Validate checks its time and FormToXML builds the stored date from it, each choosing its branch
 * by FModel. The change handlers tie a time to its date or day: without one the time is disabled
 * and emptied.
 */
#include "References/ZCMeasureDocShelude_Form.h"

#include "Planning/PlanningUtils_Precision.h"
#include "platform/db/Nstringutils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <initializer_list>

namespace {

const char* const TimeFormatMessage = "Неверный формат ввода времени";

// Blanks are empty positions of the mask: they read as zeros.
bool TryReadTime(const TTzMaskEdit* Edit, TDateTime& Time) {
    return TryStrToTime(PlanningUtils::NormalizeTimeText(Edit->Text(), false), Time);
}

TDateTime ReadTime(const TTzMaskEdit* Edit) {
    TDateTime Time;
    // Text that is no time gives zero, which leaves a date at midnight, and raises no error;
    // reporting bad text is the work of Validate.
    return TryReadTime(Edit, Time) ? Time : TDateTime();
}

// Something was typed: the mask's blanks and its colon do not count.
bool TimePresent(const TTzMaskEdit* Edit) {
    // An untouched mask is blanks around a colon and comes out empty, while a single typed digit,
    // even 0, counts as present.
    return !Trim(StringReplace(Edit->Text(), ":", "", {rfReplaceAll})).empty();
}

void ShowTime(TTzMaskEdit* Edit, TDateTime Value) {
    // Gives five characters, to fit the mask 99:99. The date part is dropped, and a zero date
    // shows as 00:00.
    Edit->SetText(FormatDateTime("hh:nn", Value));
}

// Enabled with a value to follow; a disabled time is cleared.
void FollowValue(TTzMaskEdit* Edit, bool HasValue) {
    Edit->SetEnabled(HasValue);
    if (!HasValue)
        Edit->Clear();
}

// The Monday of the week that holds the year's first Thursday.
TDateTime FirstWeekMonday(int Year) {
    const TDateTime NewYear = EncodeDate(Year, 1, 1);
    const int Weekday = DayOfTheWeek(NewYear);
    // Days are counted from Monday as 1. If 1 January is a Thursday, 4 takes off 3 days and gives
    // 29 December; if it is a Friday, 5 adds 3 days and gives 4 January.
    return Weekday <= 4 ? NewYear - (Weekday - 1) : NewYear + (8 - Weekday);
}

// A list position kept as a number from 1: the position before it, a
// number of 0 or less as it is; 1 when the text is no number.
int PositionOfNumber(const std::string& Text) {
    const int Number = StrToIntDef(Trim(Text), 1);
    // "03" gives position 2 and empty text gives 0, the first item; "-1" stays -1, which in a
    // combo box means nothing is chosen.
    return Number > 0 ? Number - 1 : Number;
}

std::string TwoDigits(int Number) {
    return PlanningUtils::PadLeft(IntToStr(Number), '0', 2);
}

// Ksutils.SetFocusAlways: the page first, so the edit can take the focus.
void SetFocusAlways(TTabSheet* Tab, TWinControl* Control) {
    if (Tab != nullptr && Tab->PageControl() != nullptr)
        Tab->PageControl()->SetActivePage(Tab);
    // In the VCL, SetFocus raises an error on a control that cannot take the focus, and that would
    // hide the message Validate is about to give.
    if (Control->CanFocus())
        Control->SetFocus();
}

} // namespace

TZCMeasureDocSheludeForm::TZCMeasureDocSheludeForm(TComponent* AOwner) : TStdDocumentForm(AOwner) {
    SetName("ZCMeasureDocSheludeForm");
    SetCaption("Редактор расписания");
    SetBounds(0, 0, 360, 200);

    TFormBuilder B(this, this);
    B.Rows({{.Control = pcShelude, .Name = "pcShelude", .Align = alClient}});
    B.On(pcShelude).Rows({
        {.Control = tsOnce, .Name = "tsOnce", .Caption = "Однократно"},
        {.Control = tsEveryDay, .Name = "tsEveryDay", .Caption = "Ежедневно"},
        {.Control = tsEveryWeek, .Name = "tsEveryWeek", .Caption = "Еженедельно"},
        {.Control = tsEveryMonth, .Name = "tsEveryMonth", .Caption = "Ежемесячно"},
        {.Control = tsUserShelude, .Name = "tsUserShelude", .Caption = "Выборочно"},
    });
    B.LabelsBeside(128, 120);
    B.On(tsOnce).Rows({
        {.Control = edtOnce_Date, .Name = "edtOnce_Date", .At = {136, 8, 100}, .Label = TControlSlot::Of<TLabel>(),
         .LabelCaption = "Дата", .OnChange = [this](TObject* Sender) { edtOnce_DateChange(Sender); }},
        TimeRow(edtOnce_Time, "edtOnce_Time", 36),
    });
    // A new form has no date, and edtOnce_DateChange enables the time once there is one. The time
    // of the chosen-date page starts in the same state.
    edtOnce_Time->SetEnabled(false);
    B.On(tsEveryDay).Rows({TimeRow(edtEveryDay_Time, "edtEveryDay_Time", 8)});
    B.On(tsEveryWeek).Rows({
        {.Control = cmbEveryWeek_SheludeCaption, .Name = "cmbEveryWeek_SheludeCaption",
         .At = {136, 8, 145}, .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "День недели",
         .Items = {"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"}},
        TimeRow(edtEveryWeek_Time, "edtEveryWeek_Time", 36),
    });
    // Day 0 is no day yet: the time waits for one.
    B.On(tsEveryMonth).Rows({
        {.Control = cmbEveryMonth_SheludeCaption, .Name = "cmbEveryMonth_SheludeCaption",
         .At = {136, 8, 145}, .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Месяц",
         .Items = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август",
                   "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"},
         .OnChange = [this](TObject* Sender) { cmbEveryMonth_SheludeCaptionChange(Sender); }},
        {.Control = edtEveryMonth_Day, .Name = "edtEveryMonth_Day", .At = {136, 36, 41},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "День", .Integer = true, .MaxValue = Currency(31),
         .OnChange = [this](TObject* Sender) { udEveryMonth_DayChanging(Sender); }},
        {.Control = udEveryMonth_Day, .Name = "udEveryMonth_Day"},
        TimeRow(edtEveryMonth_Time, "edtEveryMonth_Time", 64),
    });
    // Position 0 stands for "no day chosen". The limit of 31 holds until a month is known; then
    // cmbEveryMonth_SheludeCaptionChange sets it to that month's length.
    udEveryMonth_Day->SetMin(0);
    udEveryMonth_Day->SetMax(31);
    udEveryMonth_Day->SetThousands(false);
    // A click writes the new day into the edit, whose change runs the day
    // rule: the rule sees the day the click ends on, not the one before.
    udEveryMonth_Day->SetAssociate(edtEveryMonth_Day);
    B.On(tsUserShelude).Rows({
        {.Control = edtUserShelude_DateName, .Name = "edtUserShelude_DateName", .At = {136, 8, 200},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Наименование даты"},
        {.Control = edtUserShelude_Date, .Name = "edtUserShelude_Date", .At = {136, 36, 100},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Дата",
         .OnChange = [this](TObject* Sender) { edtUserShelude_DateChange(Sender); }},
        TimeRow(edtUserShelude_Time, "edtUserShelude_Time", 64),
    });
    edtUserShelude_Time->SetEnabled(false);
}

// Edit is a reference to the form's own pointer, because the builder stores the control it creates
// there; passing a copy would leave the member unset. The label and mask are the same for all five
// pages.
TControlRow TZCMeasureDocSheludeForm::TimeRow(TTzMaskEdit*& Edit, const std::string& Name, int Top) {
    return {.Control = Edit, .Name = Name, .At = {136, Top, 41}, .Label = TControlSlot::Of<TLabel>(),
            .LabelCaption = "Время", .Mask = "99:99", .MaxLength = 5};
}

void TZCMeasureDocSheludeForm::Init(const std::string& AProcessorName, IClientObject* AObj,
                                    const std::string& aObjParams) {
    TStdDocumentForm::Init(AProcessorName, AObj, aObjParams);
    const std::string ModelText = Trim(GetFormParamValue("MODEL"));
    // A missing model and one that is not a number are told apart in the message, and both stop
    // the opening before any page is shown.
    if (ModelText.empty())
        throw Exception("Не задана модель расписания (параметр MODEL)");
    int Model = 0;
    // The number is read into a local variable first, so FModel is not touched when the text is
    // bad.
    if (!TryStrToInt(ModelText, Model))
        throw Exception("Неверная модель расписания: MODEL=" + ModelText);
    FModel = Model;
    // The position in this array is the model number, so the order must agree with the sm
    // constants used in the switches below.
    TTabSheet* const Tabs[] = {tsOnce, tsEveryDay, tsEveryWeek, tsEveryMonth, tsUserShelude};
    for (int Index = 0; Index < 5; ++Index)
        Tabs[Index]->SetTabVisible(Index == FModel);
    // A number outside 0 to 4 raises no error: all pages are hidden and none is active.
    pcShelude->SetActivePage(FModel >= 0 && FModel < 5 ? Tabs[FModel] : nullptr);
    edtUserShelude_DateName->SetRefParams(AObj, "PL_DATE_NAMES", "ID", "CAPTION");
    cmbEveryMonth_SheludeCaptionChange(this);
}

int TZCMeasureDocSheludeForm::MonthDay() const {
    return static_cast<int>(edtEveryMonth_Day->AsInteger());
}

void TZCMeasureDocSheludeForm::XMLToForm(const XmlElement& Element) {
    TStdDocumentForm::XMLToForm(Element);
    const TDateTime D = Nstringutils::NStringToDateTime(Element.GetAttribute("SHELUDE_DATE"));
    // A missing date arrives as zero. The weekly and monthly models then fall back on
    // SHELUDE_CAPTION, the one place where the weekday or month is still recorded.
    const bool NoDate = double(D) == 0;
    switch (FModel) {
    case smOnce:
        edtOnce_Date->SetDate(D);
        ShowTime(edtOnce_Time, D);
        // Must follow ShowTime: for a record without a date the time has just been set to 00:00,
        // and this call empties and disables it.
        edtOnce_DateChange(this);
        break;
    case smEveryDay:
        ShowTime(edtEveryDay_Time, D);
        break;
    case smEveryWeek:
        // With a date, its own weekday decides and the stored caption is ignored: a Wednesday is
        // day 3 and selects position 2.
        cmbEveryWeek_SheludeCaption->SetItemIndex(
            NoDate ? PositionOfNumber(Element.GetAttribute("SHELUDE_CAPTION"))
                   : DayOfTheWeek(D) - 1);
        ShowTime(edtEveryWeek_Time, D);
        break;
    case smEveryMonth:
        cmbEveryMonth_SheludeCaption->SetItemIndex(
            NoDate ? PositionOfNumber(Element.GetAttribute("SHELUDE_CAPTION")) : MonthOf(D) - 1);
        // The month's length first, so the day is limited by its own month.
        cmbEveryMonth_SheludeCaptionChange(this);
        // No stored date is no day: the zero date's own day (30) means nothing.
        udEveryMonth_Day->SetPosition(NoDate ? 0 : DayOf(D));
        ShowTime(edtEveryMonth_Time, D);
        // Comes last because it acts on the day just set: day 0 clears the 00:00 that ShowTime
        // wrote, any later day enables the time.
        udEveryMonth_DayChanging(this);
        break;
    case smUserShelude: {
        const std::string DateNameID = Element.GetAttribute("PL_DATE_NAME_ID");
        // An empty ID becomes null, so the picker shows no choice instead of looking for a record
        // with an empty key.
        edtUserShelude_DateName->SetValue(DateNameID.empty() ? Variant::MakeNull()
                                                             : Variant(DateNameID));
        edtUserShelude_Date->SetDate(D);
        ShowTime(edtUserShelude_Time, D);
        edtUserShelude_DateChange(this);
        break;
    }
    default:
        break;
    }
    cmbEveryMonth_SheludeCaptionChange(this);
}

void TZCMeasureDocSheludeForm::FormToXML(const XmlElement& Element) {
    TStdDocumentForm::FormToXML(Element);
    // Starts as zero and stays so when the page gives no date; XMLToForm recognises that zero as
    // "no date". A TDateTime counts days, with the time as the fraction, so a time can simply be
    // added to a date.
    TDateTime Anchor;
    switch (FModel) {
    case smOnce:
        if (edtOnce_Date->Date() > 0)
            Anchor = edtOnce_Date->Date() + ReadTime(edtOnce_Time);
        break;
    case smEveryDay:
        // Yesterday at the given time, so the stored moment is already past whatever time was
        // typed. When loaded back, the time alone is used.
        Anchor = Date() - 1 + ReadTime(edtEveryDay_Time);
        break;
    case smEveryWeek: {
        const int Weekday = cmbEveryWeek_SheludeCaption->ItemIndex() + 1;
        Element.SetAttribute("SHELUDE_CAPTION", TwoDigits(Weekday));
        // The date serves as a carrier for the weekday: Wednesday stores the caption "03" and the
        // first week's Monday plus 2 days. XMLToForm gets position 2 back from that date's
        // weekday.
        Anchor = FirstWeekMonday(PlanningUtils::GetCurrentYear()) + (Weekday - 1);
        // The weekly time is optional; left blank, the date stays at midnight. TimeToCheck makes
        // the same exception.
        if (TimePresent(edtEveryWeek_Time))
            Anchor = Anchor + ReadTime(edtEveryWeek_Time);
        break;
    }
    case smEveryMonth: {
        const int Month = cmbEveryMonth_SheludeCaption->ItemIndex() + 1;
        Element.SetAttribute("SHELUDE_CAPTION", TwoDigits(Month));
        // EncodeDate accepts no day 0, so without a day the date stays zero and the month survives
        // in the caption alone: March is kept as "03" and loads as position 2.
        if (MonthDay() > 0)
            Anchor =
                EncodeDate(PlanningUtils::GetCurrentYear(), Month, udEveryMonth_Day->Position()) +
                ReadTime(edtEveryMonth_Time);
        break;
    }
    case smUserShelude:
        Element.SetAttribute("PL_DATE_NAME_ID", edtUserShelude_DateName->ValueText());
        // When the date is emptied its change handler clears the time as well, so no stray time is
        // added here.
        Anchor = edtUserShelude_Date->Date() + ReadTime(edtUserShelude_Time);
        break;
    default:
        break;
    }
    Element.SetAttribute("SHELUDE_DATE", Nstringutils::DateTimeToNString(Anchor));
}

// Names the time edit whose text matters for the current model, or null if there is none. The
// conditions follow those in FormToXML: a time that would not be stored does not hold up saving. A
// change to one belongs in the other too.
TTzMaskEdit* TZCMeasureDocSheludeForm::TimeToCheck() const {
    switch (FModel) {
    case smOnce:
        return edtOnce_Date->Date() > 0 ? edtOnce_Time : nullptr;
    case smEveryDay:
        return edtEveryDay_Time;
    case smEveryWeek:
        return TimePresent(edtEveryWeek_Time) ? edtEveryWeek_Time : nullptr;
    case smEveryMonth:
        return MonthDay() > 0 ? edtEveryMonth_Time : nullptr;
    case smUserShelude:
        return edtUserShelude_Time;
    default:
        return nullptr;
    }
}

void TZCMeasureDocSheludeForm::Validate() {
    TStdDocumentForm::Validate();
    TTzMaskEdit* Edit = TimeToCheck();
    TDateTime Time;
    // The parsed time is thrown away, as FormToXML reads it anew. Blank positions read as zeros,
    // so an empty time passes, while an hour such as 25 does not.
    if (Edit == nullptr || TryReadTime(Edit, Time))
        return;
    // The edit's parent is its page; should it be something else, the cast gives null and
    // SetFocusAlways skips the page switch.
    SetFocusAlways(dynamic_cast<TTabSheet*>(Edit->Parent()), Edit);
    throw Exception(TimeFormatMessage);
}

void TZCMeasureDocSheludeForm::edtOnce_DateChange(TObject*) {
    FollowValue(edtOnce_Time, edtOnce_Date->Date() > 0);
}

void TZCMeasureDocSheludeForm::edtUserShelude_DateChange(TObject*) {
    FollowValue(edtUserShelude_Time, edtUserShelude_Date->Date() > 0);
}

void TZCMeasureDocSheludeForm::udEveryMonth_DayChanging(TObject*) {
    // Reads the up-down control's position, which is tied to the day edit. It runs on changes of
    // that edit and once more from XMLToForm.
    FollowValue(edtEveryMonth_Time, udEveryMonth_Day->Position() > 0);
}

void TZCMeasureDocSheludeForm::cmbEveryMonth_SheludeCaptionChange(TObject*) {
    const int Month = cmbEveryMonth_SheludeCaption->ItemIndex() + 1;
    // With no month chosen there is no length to look up, and the limits stay as they are. This
    // makes the calls from Init and XMLToForm harmless for the other models.
    if (Month < 1)
        return;
    // The current year is used because FormToXML builds the date in that year: February allows 29
    // in a leap year and 28 otherwise. With day 31 set, changing to April lowers both limits to 30
    // and then the day itself.
    const int Days = DaysInAMonth(PlanningUtils::GetCurrentYear(), Month);
    udEveryMonth_Day->SetMax(Days);
    edtEveryMonth_Day->SetMaxValue(Currency(Days));
    // A day the new month lacks becomes its last day, so the date can be made.
    if (MonthDay() > Days)
        edtEveryMonth_Day->SetAsInteger(Days);
}
