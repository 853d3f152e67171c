/*
 * Lets the user give a date as a year, a month, a quarter or an exact day. edtDateChange goes from
 * the date text to the year, month and quarter controls; CalcDate goes the other way and stores
 * the first day of the chosen period in the date's field. Both directions meet in the same
 * controls, so FSyncing is set while they are being filled, and CalcDate returns at once when it
 * sees the flag. The choice of kind decides which controls are shown, and Layout places them
 * afterwards.
 */
#include "Planning/DateKind_Frame.h"

#include "platform/host/FormBuilder.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/StrUtils.h"
#include "platform/sys/Sys_dm.h"

#include <initializer_list>

namespace {

// How far the year may be stepped from the working year.
constexpr int YearSpan = 5;

int Half(int Value) {
    return static_cast<int>(Round(Value / 2.0));
}

} // namespace

TfrDateKind::TfrDateKind(TComponent* AOwner) : TStdFrame(AOwner) {
    SetBounds(0, 0, 273, 57);
    const std::vector<std::string> Months = {"Январь", "Февраль", "Март",     "Апрель",
                                             "Май",    "Июнь",    "Июль",     "Август",
                                             "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    TFormBuilder(this, this).Rows({
        {.Control = grpDateKind, .Name = "grpDateKind", .Caption = " Дата: ", .At = {0, 0, 161, 57},
         .Items = {"Год", "Месяц", "Число", "Квартал"}},
        {.Control = edtDate, .Name = "edtDate", .Field = "SRC_DATE", .At = {168, 20, 81},
         .MaxLength = 10},
        {.Control = edtYear, .Name = "edtYear", .At = {168, 29, 57}, .Integer = true},
        {.Control = cmbMonth, .Name = "cmbMonth", .At = {168, 4, 97}, .Items = Months},
        {.Control = spnYear, .Name = "spnYear"},
        {.Control = cmbQuart, .Name = "cmbQuart", .At = {168, 4, 97},
         .Items = {"1 квартал", "2 квартал", "3 квартал", "4 квартал"}},
    });
    grpDateKind->SetColumns(2);
    edtYear->SetDigits(4);
    for (TComboBox* List : {cmbMonth, cmbQuart})
        List->SetDropDownCount(12);
    spnYear->SetThousands(false);
    spnYear->SetAssociate(edtYear);

    // The handlers are attached last, so the setup above does not run them.
    edtDate->OnChange = [this](TObject* Sender) { edtDateChange(Sender); };
    grpDateKind->OnClick = [this](TObject* Sender) { grpDateKindClick(Sender); };
    grpDateKind->OnExit = [this](TObject* Sender) { grpDateKindExit(Sender); };
    edtYear->OnExit = [this](TObject* Sender) { edtYearExit(Sender); };
    edtYear->OnChange = [this](TObject* Sender) { edtYearChange(Sender); };
    spnYear->OnClick = [this](TObject* Sender, TUDBtnType Button) { spnYearClick(Sender, Button); };
    cmbMonth->OnChange = [this](TObject* Sender) { cmbMonthChange(Sender); };
    cmbQuart->OnChange = [this](TObject* Sender) { cmbQuartChange(Sender); };
}

void TfrDateKind::AfterConstruction() {
    TStdFrame::AfterConstruction();
    cmbMonth->SetItemIndex(0);
    cmbQuart->SetItemIndex(0);
    const int WorkYear = SysDM().WorkYear();
    // The spinner and the edit get the same limits, since both change the year: a working year of
    // 2024 allows 2019 to 2029.
    spnYear->SetMin(WorkYear - YearSpan);
    spnYear->SetMax(WorkYear + YearSpan);
    edtYear->SetMinValue(Currency(WorkYear - YearSpan));
    edtYear->SetMaxValue(Currency(WorkYear + YearSpan));
}

// ---- Operations ----

void TfrDateKind::SetDate(TDateTime Date) {
    {
        // Keeps the change of the year from storing a date while the controls are half filled. The
        // block ends the guard before edtDateChange, which sets its own.
        TRestoreValue Syncing(FSyncing, true);
        edtDate->SetText(DateToStr(Date));
        edtYear->SetAsInteger(YearOf(Date));
    }
    edtDateChange(this);
}

// The date goes in first because it selects the month that CalcDate then reads. A work date of 17
// May is therefore stored as 1 May.
void TfrDateKind::SetDefaultValues() {
    SetDate(SysDM().WorkDate());
    grpDateKind->SetItemIndex(dkMonth);
    CalcDate();
}

void TfrDateKind::CalcDate() {
    if (FSyncing)
        return;
    const int Kind = grpDateKind->ItemIndex();
    int Month = 0;
    switch (Kind) {
    case dkYear:
        Month = 1;
        break;
    case dkMonth:
        Month = cmbMonth->ItemIndex() + 1;
        break;
    case dkQuarter:
        // The first month of the quarter: index 2, the third quarter, gives 3 * 2 + 1 = 7, July.
        Month = 3 * cmbQuart->ItemIndex() + 1;
        break;
    default:
        // An exact day, or no choice at all, needs no calculation here.
        return;
    }
    // Leaving the control that has the focus may ask for the date again.
    TScopeFailure BackToYear([this] {
        // Moving the focus can fire an exit handler that calls CalcDate; without the flag it would
        // meet the same bad year and throw again while the first exception is still on its way.
        TRestoreValue Quiet(FSyncing, true);
        FocusYear();
    });
    TDateTime Date;
    const int64_t Year = edtYear->AsInteger();
    // The range is tested on the 64-bit value first, so the cast to int cannot cut off digits.
    if (Year < 1 || Year > 9999 || !TryEncodeDate(static_cast<int>(Year), Month, 1, Date))
        throw Exception("Неверно указан год!");
    TDataSource* Source = edtDate->DataSource();
    TDataSet* DataSet = Source != nullptr ? Source->DataSet() : nullptr;
    // Without a dataset the year has still been checked, but there is nowhere to store the date.
    if (DataSet == nullptr)
        return;
    // The field can be assigned only in edit mode; the record is not posted here.
    DataSet->Edit();
    DataSet->FieldByName(edtDate->DataField())->SetAsDateTime(Date);
}

void TfrDateKind::FocusYear() {
    // The year may be hidden, as it is for an exact day, and then cannot take the focus.
    if (edtYear->CanFocus())
        edtYear->SetFocus();
}

// Depends on which list is visible, so it must run after the visibility is set. With a month or
// quarter list the year goes below it; otherwise the year takes the date edit's line.
void TfrDateKind::Layout() {
    edtDate->SetTop(grpDateKind->Top() + Half(grpDateKind->Height()) - Half(edtDate->Height()) + 2);
    TComboBox* Box = cmbMonth->Visible() ? cmbMonth : cmbQuart->Visible() ? cmbQuart : nullptr;
    if (Box != nullptr) {
        Box->SetTop(grpDateKind->Top());
        edtYear->SetTop(Box->Top() + Box->Height() + 4);
    } else {
        edtYear->SetTop(edtDate->Top());
    }
    spnYear->SetBounds(edtYear->Left() + edtYear->Width(), edtYear->Top(), spnYear->Width(),
                       edtYear->Height());
}

// ---- Handlers ----

void TfrDateKind::edtDateChange(TObject*) {
    TRestoreValue Syncing(FSyncing, true);
    TDateTime D;
    // Empty or unfinished text falls back to today, so the lists always have a valid month to
    // show.
    if (!TryStrToDate(Trim(edtDate->Text()), D))
        D = Date();
    spnYear->SetPosition(YearOf(D));
    const int Month = MonthOf(D);
    cmbMonth->SetItemIndex(Month - 1);
    // Integer division maps months to quarter indexes: August gives (8 - 1) / 3 = 2, the third
    // quarter.
    cmbQuart->SetItemIndex((Month - 1) / 3);
}

void TfrDateKind::grpDateKindClick(TObject* Sender) {
    // Refills the lists from the date text before they are shown. Nothing is stored yet; that
    // happens when the group loses the focus or another control changes.
    edtDateChange(Sender);
    const int Kind = grpDateKind->ItemIndex();
    edtDate->SetVisible(Kind == dkDay);
    cmbMonth->SetVisible(Kind == dkMonth);
    cmbQuart->SetVisible(Kind == dkQuarter);
    const bool YearShown = Kind == dkYear || Kind == dkMonth || Kind == dkQuarter;
    edtYear->SetVisible(YearShown);
    spnYear->SetVisible(YearShown);
    Layout();
}

void TfrDateKind::grpDateKindExit(TObject*) {
    CalcDate();
}

void TfrDateKind::edtYearExit(TObject*) {
    CalcDate();
}

void TfrDateKind::edtYearChange(TObject*) {
    // Also reached when SetDate fills the year, where FSyncing stops the calculation.
    CalcDate();
}

void TfrDateKind::spnYearClick(TObject*, TUDBtnType) {
    CalcDate();
}

void TfrDateKind::cmbMonthChange(TObject*) {
    // A choice from the list is stored at once, without waiting for the focus to leave.
    CalcDate();
}

void TfrDateKind::cmbQuartChange(TObject*) {
    CalcDate();
}
