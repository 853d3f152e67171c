#pragma once
// TfrDayAndMonth: one end of a period as a day and a month without a year, or
// a day and a quarter. The period kind (0..9) fixes what the user may change
// and which day is implied:
//
//   kind  set by SetPeriodKind           day        month box  quarter box
//   0     nothing                        editable   disabled   hidden
//   1     nothing                        editable   enabled    hidden
//   2     day 1                          read-only  enabled    hidden
//   3     day = last of the month        read-only  enabled    hidden
//   4     day 1                          editable   enabled    hidden
//   5     day = last of the month        editable   enabled    hidden
//   6     January, day 1                 read-only  disabled   hidden
//   7     December, day 31               read-only  disabled   hidden
//   8     quarter 1, day 1               read-only  hidden     shown
//   9     quarter 4, day 31              read-only  hidden     shown
//
// The frame owns its controls, actions and popup menu; it is owned by the
// form that embeds it. FOnChangeEvent belongs to the embedding form, which
// must clear it before the frame outlives whatever the handler captures.

#include "platform/host/Stdframe.h"
#include "platform/rtl/DateUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TzControls.h"

#include <string>

class TfrDayAndMonth : public TStdFrame {
public:
    explicit TfrDayAndMonth(TComponent* AOwner);
    std::string ClassName() const override { return "TfrDayAndMonth"; }

    void AfterConstruction() override;

    TTzNumEdit* edtDay = nullptr;
    // Item 0 is blank, items 1..12 the months in the genitive.
    TComboBox* edtMonth = nullptr;
    TPopupMenu* mnuPopup = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction* actSetCurDate = nullptr;
    TMenuItem* N1 = nullptr;
    TAction* actRemoveDate = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* N3 = nullptr;
    // Item 0 is blank, items 1..4 the quarters; in the month box's place.
    TComboBox* edtQuart = nullptr;

    // Told of a change of the frame's value; set by the embedding form.
    TNotifyEvent FOnChangeEvent;

    int PeriodKind() const { return FMode; }
    void SetPeriodKind(int Kind);

    // Shows the day and month of Date (its year is not kept); the day's
    // bounds stay as they were.
    void SetDate(TDateTime Date);
    // The day and month chosen, in Year. Exception "Число и/или месяц не
    // указаны!" when no month (or quarter) is chosen; EConvertError for a day
    // that Year's month does not have.
    TDateTime GetDate(int Year);
    // A month (or, when the quarter box is shown, a quarter) is chosen.
    bool CheckDateCorrect();
    void Clear();
    // FOnChangeEvent when assigned; otherwise the change handler of the box
    // in use, as if the user had chosen its item again.
    void NotifyChange();

    void edtMonthChange(TObject* Sender);
    void edtQuartChange(TObject* Sender);
    void edtDayExit(TObject* Sender);
    void actSetCurDateExecute(TObject* Sender);
    void actRemoveDateExecute(TObject* Sender);

private:
    int Day() const;
    void SetDay(int Value);
    void SetDayLimit(int MaxDay);
    // A period of Days days (a month or a quarter's last month) bounds the
    // day, which becomes NewDay (at most Days); 0 days: no period, no day.
    void FitDay(int Days, int NewDay);
    int Month() const;
    int Quarter() const;
    bool QuarterInUse() const;
    TComboBox* BoxInUse() const;
    void NotifyInternally();

    int FMode = 0;
    bool FInternalChange = false;
};
