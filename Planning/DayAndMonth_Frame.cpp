/*
 * Edits one end of a period as a day plus a month or a quarter, with the input allowed set by the
 * kind held in FMode. SetPeriodKind stores the kind, presets the boxes and then runs
 * edtMonthChange and edtQuartChange, in that order; these refill blank boxes, bound the day and
 * keep month and quarter in step. FInternalChange tells both handlers to leave the day alone,
 * which SetDate and NotifyInternally rely on. GetDate joins the result with the caller's year.
 */
#include "Planning/DayAndMonth_Frame.h"

#include "platform/host/FormBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

// February allows 29: no year is known.
constexpr std::array<int, 12> DaysOfMonth{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// The days of the last month of each quarter.
constexpr std::array<int, 4> DaysOfQuarterEnd{31, 30, 30, 31};

// The day's upper bound while no month or quarter is chosen: the largest number the two-digit edit
// holds.
constexpr int NoBoundDay = 99;

bool IsIn(int Kind, std::initializer_list<int> Kinds) {
    for (int K : Kinds)
        if (K == Kind)
            return true;
    return false;
}

} // namespace

TfrDayAndMonth::TfrDayAndMonth(TComponent* AOwner) : TStdFrame(AOwner) {
    SetBounds(0, 0, 121, 21);
    TFormBuilder B(this, this);
    B.Rows({
        {.Control = edtDay, .Name = "edtDay", .At = {0, 0, 29}, .Integer = true},
        {.Control = edtMonth, .Name = "edtMonth", .At = {32, 0, 89},
         .Items = {"", "Января", "Февраля", "Марта", "Апреля", "Мая", "Июня", "Июля", "Августа",
                   "Сентября", "Октября", "Ноября", "Декабря"}},
    });
    edtDay->SetDigits(2);

    // The actions come before the menu because its items N1 and N3 take them by pointer.
    ActionList1 = NewComponent<TActionList>(this);
    ActionList1->SetName("ActionList1");
    actSetCurDate = B.AddAction(
        ActionList1, {.Name = "actSetCurDate", .Caption = "Указать текущую дату",
                      .Hint = "Проставить сегодняшнюю дату",
                      .OnExecute = [this](TObject* Sender) { actSetCurDateExecute(Sender); }});
    actRemoveDate = B.AddAction(
        ActionList1, {.Name = "actRemoveDate", .Caption = "Очистить", .Hint = "Очистить",
                      .OnExecute = [this](TObject* Sender) { actRemoveDateExecute(Sender); }});
    mnuPopup = B.AddMenu("mnuPopup", {{.Handle = &N1, .Name = "N1", .Action = actSetCurDate},
                                      {.Handle = &N2, .Name = "N2", .Caption = cLineCaption},
                                      {.Handle = &N3, .Name = "N3", .Action = actRemoveDate}});

    B.Rows({{.Control = edtQuart, .Name = "edtQuart", .At = {32, 0, 89},
             .Items = {"", "1 квартал", "2 квартал", "3 квартал", "4 квартал"}}});
    // Thirteen rows show the blank item and all twelve months without scrolling.
    for (TComboBox* List : {edtMonth, edtQuart})
        List->SetDropDownCount(13);

    // Kind 0 as designed: the month box shown but disabled, the quarter box hidden.
    edtMonth->SetEnabled(false);
    edtMonth->SetColor(clBtnFace);
    edtQuart->SetVisible(false);

    for (TControl* Editor : {static_cast<TControl*>(edtDay), static_cast<TControl*>(edtMonth),
                             static_cast<TControl*>(edtQuart)})
        Editor->SetPopupMenu(mnuPopup);

    edtDay->OnExit = [this](TObject* Sender) { edtDayExit(Sender); };
    edtMonth->OnChange = [this](TObject* Sender) { edtMonthChange(Sender); };
    edtQuart->OnChange = [this](TObject* Sender) { edtQuartChange(Sender); };
}

void TfrDayAndMonth::AfterConstruction() {
    FInternalChange = false;
    edtMonth->SetItemIndex(1);
    edtQuart->SetItemIndex(1);
    // Still in kind 0, the month handler bounds the day by January's 31 and leaves its value as it
    // is.
    edtMonthChange(this);
    edtQuartChange(this);
    TStdFrame::AfterConstruction();
}

// ---- State ----

int TfrDayAndMonth::Day() const {
    return static_cast<int>(edtDay->AsInteger());
}

void TfrDayAndMonth::SetDay(int Value) {
    // The frame's own day must not be cut by bounds that the next step resets.
    const bool Bounded = edtDay->MaxValue() > edtDay->MinValue();
    // Switching to kind 7 while February is shown meets a bound of 29; it is raised to 31 here,
    // and edtMonthChange sets December's own bound afterwards.
    if (Bounded && Currency(Value) > edtDay->MaxValue())
        edtDay->SetMaxValue(Currency(Value));
    edtDay->SetAsInteger(Value);
}

void TfrDayAndMonth::SetDayLimit(int MaxDay) {
    // Zero stays allowed because it stands for a day not given.
    edtDay->SetMinValue(Currency(0));
    edtDay->SetMaxValue(Currency(MaxDay));
}

void TfrDayAndMonth::FitDay(int Days, int NewDay) {
    if (Days == 0) {
        SetDayLimit(NoBoundDay);
        if (Day() != 0)
            SetDay(0);
        return;
    }
    // The bound goes first, then the value: with 31 shown and February chosen, the bound becomes
    // 29 and the day min(31, 29) = 29.
    SetDayLimit(Days);
    SetDay(std::min(NewDay, Days));
}

int TfrDayAndMonth::Month() const {
    // The blank item 0 and no selection at all (-1) both read as 0.
    const int Index = edtMonth->ItemIndex();
    return Index >= 1 && Index <= 12 ? Index : 0;
}

int TfrDayAndMonth::Quarter() const {
    const int Index = edtQuart->ItemIndex();
    return Index >= 1 && Index <= 4 ? Index : 0;
}

bool TfrDayAndMonth::QuarterInUse() const {
    return FMode == 8 || FMode == 9;
}

TComboBox* TfrDayAndMonth::BoxInUse() const {
    // Goes by visibility, not by FMode; the two agree once SetPeriodKind has switched the boxes.
    return edtQuart->Visible() ? edtQuart : edtMonth;
}

// ---- Operations ----

void TfrDayAndMonth::SetPeriodKind(int Kind) {
    // Stored first, because QuarterInUse and both change handlers below read it.
    FMode = Kind;
    switch (Kind) {
    case 2:
    case 4:
        SetDay(1);
        break;
    case 3:
    case 5:
        // February gives 29. With no month chosen nothing is set here; edtMonthChange then selects
        // December.
        if (Month() > 0)
            SetDay(DaysOfMonth[Month() - 1]);
        break;
    case 6:
        edtMonth->SetItemIndex(1);
        SetDay(1);
        break;
    case 7:
        edtMonth->SetItemIndex(12);
        SetDay(31);
        break;
    // The month follows the quarter in these kinds; choosing it here keeps
    // the month box's change step from taking the quarter back.
    case 8:
        edtQuart->SetItemIndex(1);
        edtMonth->SetItemIndex(1);
        SetDay(1);
        break;
    case 9:
        edtQuart->SetItemIndex(4);
        edtMonth->SetItemIndex(12);
        SetDay(31);
        break;
    default:
        break;
    }

    edtDay->SetReadOnly(IsIn(Kind, {2, 3, 6, 7, 8, 9}));
    const bool MonthEnabled = Kind >= 1 && Kind <= 5;
    edtMonth->SetEnabled(MonthEnabled);
    edtMonth->SetVisible(!QuarterInUse());
    edtMonth->SetColor(MonthEnabled ? clWhite : clBtnFace);
    edtQuart->SetEnabled(QuarterInUse());
    edtQuart->SetVisible(QuarterInUse());
    edtQuart->SetColor(QuarterInUse() ? clWhite : clBtnFace);

    // The month handler must run first, since it overwrites the quarter from the month; in kinds 8
    // and 9 the quarter handler then has the last word on the day's bound and the month.
    edtMonthChange(this);
    edtQuartChange(this);
    NotifyChange();
}

void TfrDayAndMonth::SetDate(TDateTime Date) {
    // Keeps the two handlers below from replacing the date's day with the one the kind implies.
    TRestoreValue Internal(FInternalChange, true);
    int Year = 0, MonthOfDate = 0, DayOfDate = 0;
    DecodeDate(Date, Year, MonthOfDate, DayOfDate);
    edtMonth->SetItemIndex(MonthOfDate);
    // August gives (8 - 1) / 3 + 1 = 3.
    edtQuart->SetItemIndex((MonthOfDate - 1) / 3 + 1);
    // The date's own day, whatever the bounds of the month shown before.
    const Currency MinValue = edtDay->MinValue();
    const Currency MaxValue = edtDay->MaxValue();
    // Equal bounds count as none, as in SetDay, so the date's day is taken uncut.
    edtDay->SetMinValue(Currency());
    edtDay->SetMaxValue(Currency());
    edtDay->SetAsInteger(DayOfDate);
    edtDay->SetMinValue(MinValue);
    edtDay->SetMaxValue(MaxValue);
    edtMonthChange(this);
    // In kind 8 this moves the month to the start of the quarter: 20 May ends as quarter 2 with
    // April selected, the day still 20.
    edtQuartChange(this);
}

TDateTime TfrDayAndMonth::GetDate(int Year) {
    // The check also brings the month in line with the quarter, which Month() below needs in the
    // quarter kinds. It does not look at the day; a day of 0 fails in EncodeDate.
    if (!CheckDateCorrect())
        throw Exception("Число и/или месяц не указаны!");
    return EncodeDate(Year, Month(), Day());
}

bool TfrDayAndMonth::CheckDateCorrect() {
    TComboBox* Box = BoxInUse();
    if (Box->ItemIndex() <= 0)
        return false;
    if (Box->OnChange) {
        // Only to bring month and quarter in step: the day the user gave stays.
        TRestoreValue Internal(FInternalChange, true);
        Box->OnChange(Box);
    }
    return true;
}

void TfrDayAndMonth::Clear() {
    edtDay->SetAsInteger(0);
    edtMonth->SetItemIndex(0);
    edtQuart->SetItemIndex(0);
    // Blank boxes need not stay blank: the handlers choose January 1 again in kinds 2, 4 and 6,
    // December 31 in kind 3, and the first or last quarter in kinds 8 and 9. Only kinds 0 and 1
    // end up entirely empty.
    edtMonthChange(this);
    edtQuartChange(this);
}

void TfrDayAndMonth::NotifyChange() {
    if (FOnChangeEvent) {
        FOnChangeEvent(this);
        return;
    }
    TComboBox* Box = BoxInUse();
    if (Box->OnChange)
        Box->OnChange(Box);
}

void TfrDayAndMonth::NotifyInternally() {
    // When the month handler serves as the notification, kind 4 would otherwise reset a typed 15
    // to 1.
    TRestoreValue Internal(FInternalChange, true);
    NotifyChange();
}

// ---- Handlers ----

void TfrDayAndMonth::edtMonthChange(TObject*) {
    if (Month() == 0) {
        if (IsIn(FMode, {2, 4, 6}))
            edtMonth->SetItemIndex(1);
        else if (IsIn(FMode, {3, 5, 7}))
            edtMonth->SetItemIndex(12);
    }
    const int M = Month();
    if (!FInternalChange) {
        const int Days = M > 0 ? DaysOfMonth[M - 1] : 0;
        // Where no rule below applies the day shown is kept, and FitDay cuts it to the month's
        // length.
        int NewDay = Day();
        if (FMode == 1 && NewDay == 0)
            NewDay = 1;
        else if (IsIn(FMode, {2, 4, 6}))
            NewDay = 1;
        else if (FMode == 3)
            // The end of a month period is the month's last day, not
            // whatever was left from the month before.
            NewDay = Days;
        FitDay(Days, NewDay);
    }
    // November gives (11 - 1) / 3 + 1 = 4; a blank month blanks the quarter too.
    edtQuart->SetItemIndex(M > 0 ? (M - 1) / 3 + 1 : 0);
}

void TfrDayAndMonth::edtQuartChange(TObject*) {
    if (Quarter() == 0) {
        if (FMode == 8)
            edtQuart->SetItemIndex(1);
        else if (FMode == 9)
            edtQuart->SetItemIndex(4);
    }
    const int Q = Quarter();
    // Outside the quarter kinds the month sets the day's bounds.
    if (!FInternalChange && QuarterInUse()) {
        // Only the last month of the quarter counts, as kind 9 ends on its last day: quarter 2
        // gives 30.
        const int Days = Q > 0 ? DaysOfQuarterEnd[Q - 1] : 0;
        int NewDay = Day();
        if (FMode == 8 && NewDay == 0)
            NewDay = 1;
        else if (FMode == 9)
            NewDay = Days;
        FitDay(Days, NewDay);
    }
    // Quarter 3 selects month 3 * 2 + 1 = 7 in kind 8 and 3 * 3 = 9 in kind 9; GetDate reads the
    // month from the hidden box.
    if (Q > 0 && FMode == 8)
        edtMonth->SetItemIndex(3 * (Q - 1) + 1);
    else if (Q > 0 && FMode == 9)
        edtMonth->SetItemIndex(3 * Q);
}

void TfrDayAndMonth::edtDayExit(TObject*) {
    const int D = Day();
    const int M = Month();
    if (D == 0 && M > 0) {
        Clear();
        NotifyChange();
    } else if (D != 0 && M == 0) {
        // A day without a month gets January. The bound was 99 until now, so a typed 45 becomes 31
        // in edtMonthChange.
        edtMonth->SetItemIndex(1);
        edtMonthChange(this);
        NotifyChange();
    } else if (D != 0 && IsIn(FMode, {1, 4, 5})) {
        NotifyInternally();
    }
}

void TfrDayAndMonth::actSetCurDateExecute(TObject*) {
    SetDate(Date());
    // Today's day has to survive the notification, so the handlers run with the day left alone.
    NotifyInternally();
}

void TfrDayAndMonth::actRemoveDateExecute(TObject*) {
    Clear();
    NotifyChange();
}
