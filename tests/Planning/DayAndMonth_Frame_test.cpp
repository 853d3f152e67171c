/*
 * Drives a day, month and quarter editor placed on a form and checks the date it yields for period
 * kinds 0 to 9. The kind decides which boxes are open to change and whether the day is free or
 * fixed to the start or end of a month, quarter or year. The year is not kept: GetDate takes it as
 * an argument, so February allows 29 days until a year is given. Choosing a month or quarter
 * adjusts the day and its upper bound, while SetDate leaves that bound alone. Notifications go to
 * FOnChangeEvent or, when it is unset, to the OnChange of the box in use.
 */
#include "Planning/DayAndMonth_Frame.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each test gets its own form, frame and second edit box. Only the form is held by a smart
// pointer; fr and other are plain pointers that the fixture does not delete.
struct DayAndMonthTest : ::testing::Test {
    std::unique_ptr<TForm> form = MakeForm<TForm>();
    TfrDayAndMonth* fr = nullptr;
    TEdit* other = nullptr;
    int notified = 0;

    void SetUp() override {
        fr = NewControl<TfrDayAndMonth>(form.get());
        fr->SetName("frDayFrom");
        fr->SetParent(form.get());
        // Somewhere for the focus to go when the user leaves the day.
        other = NewControl<TEdit>(form.get());
        other->SetName("edtOther");
        other->SetParent(form.get());
        other->SetTabStop(true);
    }
    // Two tests set a fixed clock that is not part of the fixture, so it has to be put back here
    // or it would carry over into later tests.
    void TearDown() override { ResetClock(); }

    // Counts calls in notified and checks that the sender is the frame itself, not the box that
    // changed. Tests call it after their setup when they want earlier changes left out of the
    // count.
    void Listen() {
        fr->FOnChangeEvent = [this](TObject* Sender) {
            EXPECT_EQ(Sender, fr);
            ++notified;
        };
    }
    int Day() const { return static_cast<int>(fr->edtDay->AsInteger()); }
    int MaxDay() const { return static_cast<int>(fr->edtDay->MaxValue().ToDouble()); }
    // Typing alone does not run the step that settles the day. Moving the focus to the other box
    // does, and that step may fill in a month, clear the boxes or notify.
    void TypeDayAndLeave(const std::string& Text) {
        fr->edtDay->TypeByUser(Text);
        other->SetFocus();
    }
};

TEST_F(DayAndMonthTest, StartsInKindZeroWithJanuaryAndTheFirstQuarter) {
    EXPECT_EQ(fr->PeriodKind(), 0);
    EXPECT_EQ(fr->edtMonth->ItemIndex(), 1);
    EXPECT_EQ(fr->edtMonth->Text(), "Января");
    EXPECT_EQ(fr->edtQuart->ItemIndex(), 1);
    EXPECT_EQ(fr->edtQuart->Text(), "1 квартал");
    // Item 0 is blank, so an item's index equals its month number: 12 months and the blank make
    // 13. The quarter box works the same way with 4 and the blank.
    EXPECT_EQ(fr->edtMonth->Items()->Count(), 13);
    EXPECT_EQ(fr->edtMonth->Items()->Strings(12), "Декабря");
    EXPECT_EQ(fr->edtQuart->Items()->Count(), 5);
    EXPECT_EQ(fr->edtMonth->Items()->Strings(0), "");
    EXPECT_EQ(MaxDay(), 31);
}

TEST_F(DayAndMonthTest, PopupMenuOffersCurrentDateAndClear) {
    ASSERT_EQ(fr->mnuPopup->Items()->Count(), 3);
    EXPECT_EQ(fr->N1->Caption(), "Указать текущую дату");
    EXPECT_EQ(fr->N1->Hint(), "Проставить сегодняшнюю дату");
    EXPECT_TRUE(fr->N2->IsLine());
    EXPECT_EQ(fr->N3->Caption(), "Очистить");
    EXPECT_EQ(fr->N3->Hint(), "Очистить");
    EXPECT_EQ(fr->edtDay->PopupMenu(), fr->mnuPopup);
    EXPECT_EQ(fr->edtMonth->PopupMenu(), fr->mnuPopup);
    EXPECT_EQ(fr->edtQuart->PopupMenu(), fr->mnuPopup);
}

// ---- Period kinds ----

TEST_F(DayAndMonthTest, EachKindSetsTheEditorsAndTheImpliedDate) {
    struct Case {
        int kind;
        bool dayReadOnly, monthEnabled, monthVisible, quartVisible;
        int day, month; // after SetPeriodKind from 15 May
    } cases[] = {
        {0, false, false, true, false, 15, 5}, {1, false, true, true, false, 15, 5},
        {2, true, true, true, false, 1, 5},    {3, true, true, true, false, 31, 5},
        {4, false, true, true, false, 1, 5},   {5, false, true, true, false, 31, 5},
        {6, true, false, true, false, 1, 1},   {7, true, false, true, false, 31, 12},
        {8, true, false, false, true, 1, 1},   {9, true, false, false, true, 31, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        // Kind 1 keeps whatever date it is given, so passing through it starts each case from 15
        // May and not from what the previous kind left.
        fr->SetPeriodKind(1);
        fr->SetDate(EncodeDate(2016, 5, 15));
        fr->SetPeriodKind(c.kind);
        EXPECT_EQ(fr->edtDay->ReadOnly(), c.dayReadOnly);
        EXPECT_EQ(fr->edtMonth->Enabled(), c.monthEnabled);
        EXPECT_EQ(fr->edtMonth->Visible(), c.monthVisible);
        EXPECT_EQ(fr->edtMonth->Color(), c.monthEnabled ? clWhite : clBtnFace);
        EXPECT_EQ(fr->edtQuart->Visible(), c.quartVisible);
        EXPECT_EQ(fr->edtQuart->Enabled(), c.quartVisible);
        // The quarter box's colour is checked only where the box is shown.
        if (c.quartVisible) {
            EXPECT_EQ(fr->edtQuart->Color(), clWhite);
        }
        EXPECT_EQ(Day(), c.day);
        EXPECT_EQ(fr->edtMonth->ItemIndex(), c.month);
        // The quarter follows from the month by whole division: May gives (5 - 1) / 3 + 1 = 2 and
        // December gives (12 - 1) / 3 + 1 = 4.
        EXPECT_EQ(fr->edtQuart->ItemIndex(), (c.month - 1) / 3 + 1);
    }
}

TEST_F(DayAndMonthTest, YearKindsGiveTheFirstAndLastDayWhateverCameBefore) {
    // February leaves the day and its bound at 29. Kind 7 must still reach 31 December, so the old
    // bound may not cut the new day down.
    fr->SetPeriodKind(3);
    fr->edtMonth->SelectByUser(2);
    ASSERT_EQ(Day(), 29);
    fr->SetPeriodKind(7);
    EXPECT_EQ(fr->GetDate(2015), EncodeDate(2015, 12, 31));
    fr->SetPeriodKind(6);
    EXPECT_EQ(fr->GetDate(2015), EncodeDate(2015, 1, 1));
}

TEST_F(DayAndMonthTest, QuarterKindsGiveTheQuartersEnds) {
    fr->SetPeriodKind(1);
    // May lies in the second quarter, yet switching to a quarter kind does not keep it: kind 9
    // goes to the fourth quarter and kind 8 to the first.
    fr->edtMonth->SelectByUser(5);
    fr->SetPeriodKind(9);
    EXPECT_EQ(fr->GetDate(2016), EncodeDate(2016, 12, 31));
    fr->SetPeriodKind(8);
    EXPECT_EQ(fr->GetDate(2016), EncodeDate(2016, 1, 1));
}

TEST_F(DayAndMonthTest, EndOfQuarterFollowsTheChosenQuarter) {
    fr->SetPeriodKind(9);
    struct Case {
        // The order matters: going from quarter 2 to quarter 1 raises the end from 30 to 31, which
        // fails if the day is set while the old bound still holds.
        int quarter, day, month;
    } cases[] = {{3, 30, 9}, {2, 30, 6}, {1, 31, 3}, {4, 31, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE("quarter " + std::to_string(c.quarter));
        fr->edtQuart->SelectByUser(c.quarter);
        EXPECT_EQ(MaxDay(), c.day);
        EXPECT_EQ(Day(), c.day);
        EXPECT_EQ(fr->edtMonth->ItemIndex(), c.month);
    }
}

TEST_F(DayAndMonthTest, StartOfQuarterTakesTheQuartersFirstMonth) {
    fr->SetPeriodKind(8);
    fr->edtQuart->SelectByUser(3);
    EXPECT_EQ(fr->GetDate(2016), EncodeDate(2016, 7, 1));
    // The bound comes from the quarter's last day, 30 September, although the month shown is July
    // with 31 days. The day itself is fixed at 1.
    EXPECT_EQ(MaxDay(), 30);
}

TEST_F(DayAndMonthTest, EndOfMonthIsTheLastDayOfEachMonthChosen) {
    fr->SetPeriodKind(3);
    // March after February: the month's own end, not the 29 left behind.
    const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE("month " + std::to_string(m));
        fr->edtMonth->SelectByUser(m);
        EXPECT_EQ(Day(), days[m - 1]);
        EXPECT_EQ(MaxDay(), days[m - 1]);
    }
}

TEST_F(DayAndMonthTest, StartOfMonthIsAlwaysTheFirst) {
    fr->SetPeriodKind(2);
    fr->edtMonth->SelectByUser(4);
    EXPECT_EQ(fr->GetDate(2016), EncodeDate(2016, 4, 1));
}

// Kind 5 starts at the month's end but leaves the day to the user. A later month only lowers a day
// that no longer fits: 31 becomes 30 in April, while 12 stays 12 in May.
TEST_F(DayAndMonthTest, FreeEndDayIsLoweredToTheMonthsDays) {
    fr->SetPeriodKind(5);
    fr->edtMonth->SelectByUser(1);
    TypeDayAndLeave("31");
    fr->edtMonth->SelectByUser(4);
    EXPECT_EQ(Day(), 30);
    TypeDayAndLeave("12");
    fr->edtMonth->SelectByUser(5);
    EXPECT_EQ(Day(), 12);
}

TEST_F(DayAndMonthTest, FreeDayKeepsTheMonthsBoundsNotTheQuarters) {
    fr->SetPeriodKind(1);
    fr->edtMonth->SelectByUser(5);
    fr->SetPeriodKind(4);
    // May belongs to the quarter ending on 30 June. Taking the bound from the quarter would give
    // 30 here and make 31 May impossible to enter.
    EXPECT_EQ(MaxDay(), 31);
    TypeDayAndLeave("31");
    EXPECT_EQ(fr->GetDate(2016), EncodeDate(2016, 5, 31));
}

TEST_F(DayAndMonthTest, ReadingTheDateKeepsTheDayTheUserTyped) {
    fr->SetPeriodKind(4);
    fr->edtMonth->SelectByUser(5);
    TypeDayAndLeave("15");
    // Kind 4 puts the day on the first when it is chosen, but GetDate must not repeat that step.
    // The second read shows that the first one changed nothing.
    EXPECT_EQ(fr->GetDate(2016), EncodeDate(2016, 5, 15));
    EXPECT_EQ(fr->GetDate(2017), EncodeDate(2017, 5, 15));
}

TEST_F(DayAndMonthTest, BlankMonthEmptiesTheDayAndLiftsItsBounds) {
    fr->SetPeriodKind(1);
    fr->edtMonth->SelectByUser(3);
    TypeDayAndLeave("20");
    fr->edtMonth->SelectByUser(0);
    EXPECT_EQ(Day(), 0);
    EXPECT_EQ(MaxDay(), 99);
    EXPECT_EQ(fr->edtQuart->ItemIndex(), 0);
    // The day is typed without leaving the box, because leaving it with a blank month would pick
    // January. With the bound at 99, 45 is accepted until February lowers it to 29.
    fr->edtDay->TypeByUser("45");
    EXPECT_EQ(Day(), 45);
    fr->edtMonth->SelectByUser(2);
    EXPECT_EQ(MaxDay(), 29);
    EXPECT_EQ(Day(), 29);
}

TEST_F(DayAndMonthTest, MonthKindsNeverStayWithoutAMonth) {
    struct Case {
        // After clearing, the start kinds 2, 4 and 6 fall back to January and the end kinds 3, 5
        // and 7 to December, so a date can still be formed.
        int kind, month;
    } cases[] = {{2, 1}, {4, 1}, {6, 1}, {3, 12}, {5, 12}, {7, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        fr->SetPeriodKind(c.kind);
        fr->Clear();
        EXPECT_EQ(fr->edtMonth->ItemIndex(), c.month);
        EXPECT_TRUE(fr->CheckDateCorrect());
    }
}

// ---- Dates in and out ----

TEST_F(DayAndMonthTest, SetDateShowsDayMonthAndQuarterAndLeavesTheBounds) {
    fr->SetPeriodKind(1);
    fr->edtMonth->SelectByUser(2);
    ASSERT_EQ(MaxDay(), 29);
    fr->SetDate(EncodeDate(2014, 5, 15));
    EXPECT_EQ(fr->edtMonth->Text(), "Мая");
    EXPECT_EQ(fr->edtQuart->ItemIndex(), 2);
    EXPECT_EQ(Day(), 15);
    // The bound is still February's 29 although May is shown, since SetDate fills the boxes
    // without running the month's own adjustment.
    EXPECT_EQ(MaxDay(), 29);
    // A day beyond the old bounds is shown as it is.
    fr->SetDate(EncodeDate(2014, 5, 31));
    EXPECT_EQ(Day(), 31);
    EXPECT_EQ(fr->GetDate(2020), EncodeDate(2020, 5, 31));
}

TEST_F(DayAndMonthTest, GetDateWithoutMonthOrQuarterNamesWhatIsMissing) {
    struct Case {
        const char* name;
        int kind;
    } cases[] = {{"day only", 0}, {"day and month", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fr->SetPeriodKind(c.kind);
        fr->Clear();
        EXPECT_FALSE(fr->CheckDateCorrect());
        // EConvertError descends from Exception, so it is caught first. Otherwise a failed
        // conversion would reach the second handler and be told apart only by its text.
        try {
            fr->GetDate(2016);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError&) {
            ADD_FAILURE() << "conversion error";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), "Число и/или месяц не указаны!");
        }
    }
}

TEST_F(DayAndMonthTest, GetDateOfADayTheMonthLacksFailsAsAConversion) {
    fr->SetPeriodKind(1);
    fr->edtMonth->SelectByUser(2);
    TypeDayAndLeave("29");
    EXPECT_EQ(fr->GetDate(2016), EncodeDate(2016, 2, 29));
    // The editor accepts 29 February because it knows no year; 2016 has that day and 2015 does
    // not, so the error appears only when the date is built.
    EXPECT_THROW(fr->GetDate(2015), EConvertError);
    fr->SetPeriodKind(0);
    fr->edtDay->SetAsInteger(0);
    EXPECT_THROW(fr->GetDate(2016), EConvertError);
}

TEST_F(DayAndMonthTest, CheckDateCorrectLooksAtTheBoxInUse) {
    int monthRuns = 0, quartRuns = 0;
    fr->SetPeriodKind(8);
    // Assigning OnChange here replaces the handler of each box, so the counters show which box the
    // check addresses.
    fr->edtMonth->OnChange = [&](TObject*) { ++monthRuns; };
    fr->edtQuart->OnChange = [&](TObject*) { ++quartRuns; };
    fr->edtMonth->SetItemIndex(0);
    EXPECT_TRUE(fr->CheckDateCorrect());
    // A successful check runs the OnChange of the box in use once. The failed check below adds no
    // run.
    EXPECT_EQ(quartRuns, 1);
    EXPECT_EQ(monthRuns, 0);
    fr->edtQuart->SetItemIndex(0);
    EXPECT_FALSE(fr->CheckDateCorrect());
    EXPECT_EQ(quartRuns, 1);
}

// ---- Notifications ----

TEST_F(DayAndMonthTest, ChangeEventHearsKindsClearingAndTheDay) {
    Listen();
    fr->SetPeriodKind(4);
    EXPECT_EQ(notified, 1);
    fr->actRemoveDate->Execute();
    EXPECT_EQ(notified, 2);
    // Choosing a month does not reach FOnChangeEvent; the third notification comes from leaving
    // the day.
    fr->edtMonth->SelectByUser(3);
    TypeDayAndLeave("10");
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(fr->GetDate(2016), EncodeDate(2016, 3, 10));
}

// Covers the step that runs when the focus leaves the day. A zero day clears the month as well, a
// day without a month takes January, and kind 0 sends no notification.
TEST_F(DayAndMonthTest, LeavingTheDay) {
    struct Case {
        const char* name;
        int kind;
        int month; // chosen before typing; 0 for none
        const char* typed;
        int notifications;
        int dayAfter, monthAfter;
    } cases[] = {
        {"zero day clears", 1, 4, "0", 1, 0, 0},
        {"day without month takes January", 1, 0, "12", 1, 12, 1},
        {"free day notifies", 1, 4, "12", 1, 12, 4},
        {"free start day notifies", 4, 4, "12", 1, 12, 4},
        {"free end day notifies", 5, 4, "12", 1, 12, 4},
        {"day-only kind is quiet", 0, 1, "12", 0, 12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The listener is taken off during setup because SetPeriodKind notifies too; the counter
        // is reset before it goes back on.
        fr->FOnChangeEvent = nullptr;
        fr->SetPeriodKind(c.kind);
        if (c.kind == 1 || c.kind == 0)
            fr->Clear();
        if (c.month > 0) {
            fr->edtMonth->SetItemIndex(c.month);
            // Setting the index from code does not fire OnChange, so the handler is called by hand
            // to bring the day's bound in line with the month.
            fr->edtMonthChange(fr->edtMonth);
        }
        notified = 0;
        Listen();
        TypeDayAndLeave(c.typed);
        EXPECT_EQ(notified, c.notifications);
        EXPECT_EQ(Day(), c.dayAfter);
        EXPECT_EQ(fr->edtMonth->ItemIndex(), c.monthAfter);
    }
}

TEST_F(DayAndMonthTest, WithoutChangeEventTheBoxInUseHearsTheChange) {
    int monthRuns = 0, quartRuns = 0;
    fr->edtMonth->OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, fr->edtMonth);
        ++monthRuns;
    };
    fr->edtQuart->OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, fr->edtQuart);
        ++quartRuns;
    };
    fr->NotifyChange();
    EXPECT_EQ(monthRuns, 1);
    fr->SetPeriodKind(9);
    // SetPeriodKind notifies after the switch, so the quarter box hears it and the month's count
    // stays at 1.
    EXPECT_EQ(quartRuns, 1);
    EXPECT_EQ(monthRuns, 1);
}

TEST_F(DayAndMonthTest, CurrentDateInAFreeDayKindKeepsTodaysDay) {
    // No change event: the month box's own step hears the change and must not
    // put the start day back to the first.
    fr->SetPeriodKind(4);
    fr->edtMonth->SelectByUser(6);
    // 17 June differs from the clock's 23 August in both day and month, so neither a leftover day
    // nor a reset to the first can pass.
    TypeDayAndLeave("17");
    SetClockForTesting(EncodeDate(2016, 8, 23));
    fr->actSetCurDate->Execute();
    EXPECT_EQ(fr->GetDate(2016), EncodeDate(2016, 8, 23));
}

TEST_F(DayAndMonthTest, CurrentDateActionShowsTodayAndNotifies) {
    SetClockForTesting(EncodeDateTime(2016, 11, 7, 14, 30, 0, 0));
    fr->SetPeriodKind(1);
    Listen();
    fr->actSetCurDate->Execute();
    EXPECT_EQ(fr->edtMonth->Text(), "Ноября");
    EXPECT_EQ(fr->edtQuart->ItemIndex(), 4);
    EXPECT_EQ(Day(), 7);
    EXPECT_EQ(notified, 1);
}

TEST_F(DayAndMonthTest, ClearActionEmptiesEverythingAndNotifies) {
    fr->SetPeriodKind(1);
    fr->SetDate(EncodeDate(2016, 5, 15));
    Listen();
    fr->actRemoveDate->Execute();
    EXPECT_EQ(Day(), 0);
    EXPECT_EQ(fr->edtMonth->ItemIndex(), 0);
    EXPECT_EQ(fr->edtQuart->ItemIndex(), 0);
    // In kind 1 the month may stay blank, so clearing also lifts the bound to 99.
    EXPECT_EQ(MaxDay(), 99);
    EXPECT_EQ(notified, 1);
}

} // namespace
