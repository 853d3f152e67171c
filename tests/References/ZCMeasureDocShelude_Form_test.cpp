// The schedule editor of a measure: the anchor each model stores, on a
// stopped clock; reading a record back; the time following its date or day;
// the month's day limit; the time check; the model of the opening.

#include "References/ZCMeasureDocShelude_Form.h"

#include "MeasureDocTestKit.h"
#include "References/ZCMeasureDoc_Object.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace MeasureDocTestKit;

// Drives the schedule editor through Doc, which the base fixture holds: Open loads a record, the
// tests work the controls as a user would, and Doc->XMLData() gives the record built from their
// state. Results depend on the stopped clock, so tests that check a date set it before opening.
class SheludeTest : public MeasureDocTest {
protected:
    // The editor of the model, opened on Record ("" for a new schedule).
    TZCMeasureDocSheludeForm& Open(const std::string& Params, const std::string& Record = "") {
        Doc = Kernel.CreateObject("ZCMeasureDocSheludeDocument", nullptr, "", Params);
        // The record is handed over before Show, so the controls are already filled when a test
        // first looks at them. An empty string stands for a new schedule.
        Doc->SetXMLData(Record);
        Doc->Show();
        return *FormOf<TZCMeasureDocSheludeForm>(Doc.Get());
    }
    // Records are compared as whole strings, so the attributes must be given in the order in which
    // the editor writes them.
    static std::string Record(const std::string& Attributes) {
        return "<ZC_MEASUREDOC_SHELUDE " + Attributes + "/>";
    }
    static void Type(TCustomEdit* Edit, const std::string& Text) {
        // A failed ASSERT leaves only this helper; the calling test goes on, already marked as
        // failed.
        ASSERT_TRUE(Edit->TypeByUser(Text));
    }
};

TEST_F(SheludeTest, EachModelShowsOnlyItsOwnTab) {
    const char* const Captions[] = {"Однократно", "Ежедневно", "Еженедельно", "Ежемесячно",
                                    "Выборочно"};
    // 5 is the first number past the known models. It opens without an error but shows no tab and
    // has no active page.
    for (int Model = 0; Model <= 5; ++Model) {
        SCOPED_TRACE(Model);
        TZCMeasureDocSheludeForm& F = Open("MODEL=" + std::to_string(Model));
        EXPECT_EQ(F.Caption(), "Редактор расписания");
        EXPECT_EQ(F.Model(), Model);
        const bool Known = Model < 5;
        EXPECT_EQ(F.pcShelude->VisibleTabCount(), Known ? 1 : 0);
        if (Known)
            EXPECT_EQ(F.pcShelude->ActivePage()->Caption(), Captions[Model]);
        else
            EXPECT_EQ(F.pcShelude->ActivePage(), nullptr);
    }
}

TEST_F(SheludeTest, AMissingOrNonNumericModelIsNamedInTheMessage) {
    struct Case {
        const char* Name;
        std::string Params;
        std::string Message;
    };
    // Only an absent, empty or non-integer MODEL is refused. A whole number out of range is
    // accepted, as the cases with 5 and 9 show. A malformed value is repeated in the message so
    // that the opener's mistake can be found.
    const std::vector<Case> Cases = {
        {"no MODEL", "", "Не задана модель расписания (параметр MODEL)"},
        {"an empty MODEL", "MODEL=", "Не задана модель расписания (параметр MODEL)"},
        {"a word", "MODEL=weekly", "Неверная модель расписания: MODEL=weekly"},
        {"a fraction", "MODEL=2.5", "Неверная модель расписания: MODEL=2.5"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        try {
            Kernel.CreateObject("ZCMeasureDocSheludeDocument", nullptr, "", C.Params);
            // Reached only if no exception was thrown.
            ADD_FAILURE() << "the editor opened";
        } catch (const EConvertError& E) {
            // EConvertError is caught ahead of the general Exception, as a handler for the base
            // class would otherwise take it. A raw conversion error counts as a failure even
            // though it is an exception too.
            ADD_FAILURE() << "a conversion failure: " << E.Message();
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
    }
}

// The anchor of every model, the clock stopped on 15 March 2016 (or in 2015).
TEST_F(SheludeTest, TheAnchorOfEachModel) {
    // Work performs the user's edits on the opened form, and Written lists the attributes expected
    // afterwards. Clock matters because several models derive their anchor from the current day or
    // year.
    struct Case {
        const char* Name;
        TDateTime Clock;
        std::string Params;
        std::function<void(TZCMeasureDocSheludeForm&)> Work;
        std::string Written;
    };
    const TDateTime In2016 = At(2016, 3, 15, 9, 30);
    // A midnight time is left out of the written value, so a date alone has no T part. A schedule
    // with no date is written as 1899-12-30, day zero of TDateTime, and not as an empty attribute.
    // A model outside 0..4 writes that same date and nothing else.
    const std::vector<Case> Cases = {
        {"once, a date and a time", In2016, "MODEL=0",
         [](TZCMeasureDocSheludeForm& F) {
             // The date has to be typed first, because the time field is disabled until there is
             // one.
             Type(F.edtOnce_Date, "20.05.2016");
             Type(F.edtOnce_Time, "1445");
         },
         R"(SHELUDE_DATE="2016-05-20T14:45:00")"},
        {"once, a date without a time", In2016, "MODEL=0",
         [](TZCMeasureDocSheludeForm& F) { Type(F.edtOnce_Date, "20.05.2016"); },
         R"(SHELUDE_DATE="2016-05-20")"},
        {"once without a date", In2016, "MODEL=0", [](TZCMeasureDocSheludeForm&) {},
         R"(SHELUDE_DATE="1899-12-30")"},
        {"daily at 07:05: yesterday", In2016, "MODEL=1",
         [](TZCMeasureDocSheludeForm& F) { Type(F.edtEveryDay_Time, "0705"); },
         R"(SHELUDE_DATE="2016-03-14T07:05:00")"},
        {"daily without a time: yesterday at midnight", In2016, "MODEL=1",
         [](TZCMeasureDocSheludeForm&) {}, R"(SHELUDE_DATE="2016-03-14")"},
        {"weekly, Wednesday 10:30 in 2016", In2016, "MODEL=2",
         [](TZCMeasureDocSheludeForm& F) {
             // The item index plus one becomes the two-digit caption: 2 gives "03". The date is
             // that weekday in the first ISO week of the clock's year. In 2016 that week starts on
             // Monday 4 January, and two days on is the 6th. In 2015 it starts on 29 December
             // 2014, which is why the Monday case lands in the previous year.
             F.cmbEveryWeek_SheludeCaption->SelectByUser(2);
             Type(F.edtEveryWeek_Time, "1030");
         },
         R"(SHELUDE_CAPTION="03" SHELUDE_DATE="2016-01-06T10:30:00")"},
        {"weekly, Monday in 2015 lies in December 2014", At(2015, 7, 1), "MODEL=2",
         [](TZCMeasureDocSheludeForm& F) { F.cmbEveryWeek_SheludeCaption->SelectByUser(0); },
         R"(SHELUDE_CAPTION="01" SHELUDE_DATE="2014-12-29")"},
        {"weekly, Sunday in 2021 (1 January a Friday)", At(2021, 2, 1), "MODEL=2",
         [](TZCMeasureDocSheludeForm& F) {
             // 1 January 2021 is a Friday and still belongs to the last ISO week of 2020. The
             // first week starts on Monday 4 January, and index 6 leads to Sunday the 10th.
             F.cmbEveryWeek_SheludeCaption->SelectByUser(6);
             Type(F.edtEveryWeek_Time, "2359");
         },
         R"(SHELUDE_CAPTION="07" SHELUDE_DATE="2021-01-10T23:59:00")"},
        {"monthly, 29 February 08:00 in a leap year", In2016, "MODEL=3",
         [](TZCMeasureDocSheludeForm& F) {
             // The month is chosen before the day, as it sets the day's upper limit: index 1 is
             // February, which has 29 days in 2016. Without a day, as in the December case below,
             // the date falls back to day zero and the month survives only in the caption.
             F.cmbEveryMonth_SheludeCaption->SelectByUser(1);
             Type(F.edtEveryMonth_Day, "29");
             Type(F.edtEveryMonth_Time, "0800");
         },
         R"(SHELUDE_CAPTION="02" SHELUDE_DATE="2016-02-29T08:00:00")"},
        {"monthly, December without a day", In2016, "MODEL=3",
         [](TZCMeasureDocSheludeForm& F) { F.cmbEveryMonth_SheludeCaption->SelectByUser(11); },
         R"(SHELUDE_CAPTION="12" SHELUDE_DATE="1899-12-30")"},
        {"named date, a date and a time", In2016, "MODEL=4",
         [](TZCMeasureDocSheludeForm& F) {
             // The chosen name is stored by its ID. The attribute is written even when nothing is
             // chosen, then with an empty value.
             F.edtUserShelude_DateName->SetValue(Variant("12"));
             Type(F.edtUserShelude_Date, "01.04.2016");
             Type(F.edtUserShelude_Time, "0900");
         },
         R"(PL_DATE_NAME_ID="12" SHELUDE_DATE="2016-04-01T09:00:00")"},
        {"named date, nothing chosen", In2016, "MODEL=4", [](TZCMeasureDocSheludeForm&) {},
         R"(PL_DATE_NAME_ID="" SHELUDE_DATE="1899-12-30")"},
        {"a model outside 0..4", In2016, "MODEL=9", [](TZCMeasureDocSheludeForm&) {},
         R"(SHELUDE_DATE="1899-12-30")"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The clock is stopped before the form opens, so the editor never sees another date. With
        // 15 March 2016 the daily anchor is 14 March, one day back, and the weekly one is counted
        // within 2016.
        SetClockForTesting(C.Clock);
        TZCMeasureDocSheludeForm& F = Open(C.Params);
        C.Work(F);
        // The record is read without pressing OK, so it reflects the controls as they stand.
        EXPECT_EQ(Doc->XMLData(), Record(C.Written));
    }
}

TEST_F(SheludeTest, ARecordIsShownAsItWasStored) {
    struct Case {
        const char* Name;
        std::string Params;
        std::string Stored;
        std::function<void(TZCMeasureDocSheludeForm&)> Check;
    };
    const std::vector<Case> Cases = {
        {"once", "MODEL=0", R"(SHELUDE_DATE="2016-05-20T14:45:00")",
         [](TZCMeasureDocSheludeForm& F) {
             EXPECT_EQ(F.edtOnce_Date->Date(), At(2016, 5, 20));
             EXPECT_EQ(F.edtOnce_Time->Text(), "14:45");
             EXPECT_TRUE(F.edtOnce_Time->Enabled());
         }},
        {"once without a date: the time is off and empty", "MODEL=0",
         R"(SHELUDE_DATE="1899-12-30")",
         [](TZCMeasureDocSheludeForm& F) {
             EXPECT_EQ(F.edtOnce_Date->Text(), "");
             EXPECT_FALSE(F.edtOnce_Time->Enabled());
             // Two blanks either side of the colon are the text of an empty time field, not an
             // empty string.
             EXPECT_EQ(F.edtOnce_Time->Text(), "  :  ");
         }},
        {"daily", "MODEL=1", R"(SHELUDE_DATE="2016-03-14T07:05:00")",
         [](TZCMeasureDocSheludeForm& F) { EXPECT_EQ(F.edtEveryDay_Time->Text(), "07:05"); }},
        {"weekly: the weekday of the date", "MODEL=2",
         R"(SHELUDE_CAPTION="01" SHELUDE_DATE="2016-01-06T10:30:00")",
         [](TZCMeasureDocSheludeForm& F) {
             // The date outranks the caption: "01" would be Monday, but 6 January 2016 is a
             // Wednesday.
             EXPECT_EQ(F.cmbEveryWeek_SheludeCaption->Text(), "Среда");
             EXPECT_EQ(F.edtEveryWeek_Time->Text(), "10:30");
         }},
        {"weekly without a date: the caption", "MODEL=2", R"(SHELUDE_CAPTION="05" SHELUDE_DATE="")",
         [](TZCMeasureDocSheludeForm& F) {
             // With no date to go by, the caption decides: "05" less one is index 4, Friday.
             EXPECT_EQ(F.cmbEveryWeek_SheludeCaption->Text(), "Пятница");
         }},
        {"weekly, caption no number: Monday", "MODEL=2", R"(SHELUDE_CAPTION="пт")",
         [](TZCMeasureDocSheludeForm& F) {
             // A caption that cannot be read as a number falls back to the first item.
             EXPECT_EQ(F.cmbEveryWeek_SheludeCaption->ItemIndex(), 0);
         }},
        {"weekly, caption 0 is used as it is", "MODEL=2", R"(SHELUDE_CAPTION="0")",
         [](TZCMeasureDocSheludeForm& F) {
             // Zero also ends on the first item and is not shifted down to -1, which would leave
             // nothing chosen.
             EXPECT_EQ(F.cmbEveryWeek_SheludeCaption->ItemIndex(), 0);
         }},
        {"weekly, a negative caption chooses nothing", "MODEL=2", R"(SHELUDE_CAPTION="-3")",
         [](TZCMeasureDocSheludeForm& F) {
             // A negative caption, unlike an unreadable one, leaves the box without a choice.
             EXPECT_EQ(F.cmbEveryWeek_SheludeCaption->ItemIndex(), -1);
         }},
        {"monthly", "MODEL=3", R"(SHELUDE_CAPTION="07" SHELUDE_DATE="2016-07-31T18:00:00")",
         [](TZCMeasureDocSheludeForm& F) {
             EXPECT_EQ(F.cmbEveryMonth_SheludeCaption->Text(), "Июль");
             // The up-down control and the edit field both hold the day and must agree, here and
             // when there is no day.
             EXPECT_EQ(F.udEveryMonth_Day->Position(), 31);
             EXPECT_EQ(F.edtEveryMonth_Day->AsInteger(), 31);
             EXPECT_EQ(F.edtEveryMonth_Time->Text(), "18:00");
         }},
        {"monthly without a date: the month of the caption and no day", "MODEL=3",
         R"(SHELUDE_CAPTION="11" SHELUDE_DATE="1899-12-30")",
         [](TZCMeasureDocSheludeForm& F) {
             // Day zero counts as no date, so the month comes from the caption: 11 is November.
             // Reading it from 1899-12-30 would give December.
             EXPECT_EQ(F.cmbEveryMonth_SheludeCaption->Text(), "Ноябрь");
             EXPECT_EQ(F.udEveryMonth_Day->Position(), 0);
             EXPECT_EQ(F.edtEveryMonth_Day->AsInteger(), 0);
             EXPECT_FALSE(F.edtEveryMonth_Time->Enabled());
             EXPECT_EQ(F.edtEveryMonth_Time->Text(), "  :  ");
         }},
        {"named date", "MODEL=4", R"(PL_DATE_NAME_ID="12" SHELUDE_DATE="2016-04-01T09:00:00")",
         [](TZCMeasureDocSheludeForm& F) {
             EXPECT_EQ(F.edtUserShelude_DateName->ValueText(), "12");
             EXPECT_EQ(F.edtUserShelude_Date->Date(), At(2016, 4, 1));
             EXPECT_EQ(F.edtUserShelude_Time->Text(), "09:00");
             EXPECT_TRUE(F.edtUserShelude_Time->Enabled());
         }},
        {"named date without a date", "MODEL=4", R"(PL_DATE_NAME_ID="" SHELUDE_DATE="")",
         [](TZCMeasureDocSheludeForm& F) {
             EXPECT_TRUE(F.edtUserShelude_DateName->IsEmpty());
             EXPECT_FALSE(F.edtUserShelude_Time->Enabled());
         }},
    };
    // The clock stands in 2016, the year of the stored dates.
    SetClockForTesting(At(2016, 3, 15, 9, 30));
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Check(Open(C.Params, Record(C.Stored)));
    }
}

TEST_F(SheludeTest, StoredRecordsComeBackUnchanged) {
    struct Case {
        const char* Name;
        std::string Params;
        std::string Stored;
    };
    // The stored values suit this clock: 14 March is the day before it, 6 January lies in the
    // first week of its year, and 29 February exists in it. Under a clock in another year the
    // monthly record would not come back unchanged.
    const std::vector<Case> Cases = {
        {"once", "MODEL=0", R"(SHELUDE_DATE="2016-05-20T14:45:00")"},
        {"daily at 07:05", "MODEL=1", R"(SHELUDE_DATE="2016-03-14T07:05:00")"},
        {"weekly", "MODEL=2", R"(SHELUDE_CAPTION="03" SHELUDE_DATE="2016-01-06T10:30:00")"},
        {"monthly", "MODEL=3", R"(SHELUDE_CAPTION="02" SHELUDE_DATE="2016-02-29T08:00:00")"},
        {"monthly without a day", "MODEL=3", R"(SHELUDE_CAPTION="11" SHELUDE_DATE="1899-12-30")"},
        {"named date", "MODEL=4", R"(PL_DATE_NAME_ID="12" SHELUDE_DATE="2016-04-01T09:00:00")"},
    };
    SetClockForTesting(At(2016, 3, 15, 9, 30));
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Open(C.Params, Record(C.Stored));
        // Nothing is edited between loading and reading, so a difference can only come from the
        // round trip through the controls.
        EXPECT_EQ(Doc->XMLData(), Record(C.Stored));
    }
}

TEST_F(SheludeTest, TheTimeFollowsItsDateOrDay) {
    SetClockForTesting(At(2016, 3, 15));
    {
        SCOPED_TRACE("once");
        TZCMeasureDocSheludeForm& F = Open("MODEL=0");
        EXPECT_FALSE(F.edtOnce_Time->Enabled());
        Type(F.edtOnce_Date, "20.05.2016");
        EXPECT_TRUE(F.edtOnce_Time->Enabled());
        Type(F.edtOnce_Time, "1445");
        // Removing the date must also wipe the 14:45 typed before; a disabled field that kept it
        // would bring the old time back with the next date.
        Type(F.edtOnce_Date, "");
        EXPECT_FALSE(F.edtOnce_Time->Enabled());
        EXPECT_EQ(F.edtOnce_Time->Text(), "  :  ");
    }
    {
        SCOPED_TRACE("named date");
        TZCMeasureDocSheludeForm& F = Open("MODEL=4");
        EXPECT_FALSE(F.edtUserShelude_Time->Enabled());
        Type(F.edtUserShelude_Date, "01.04.2016");
        EXPECT_TRUE(F.edtUserShelude_Time->Enabled());
        Type(F.edtUserShelude_Time, "0900");
        // Text that is not a date is treated like no date at all: the time is switched off and
        // emptied.
        Type(F.edtUserShelude_Date, "не дата");
        EXPECT_FALSE(F.edtUserShelude_Time->Enabled());
        EXPECT_EQ(F.edtUserShelude_Time->Text(), "  :  ");
    }
    {
        SCOPED_TRACE("monthly: the day the click ends on");
        // An empty date with caption "04" opens on April with day 0, the state in which no day is
        // chosen and the time is disabled.
        TZCMeasureDocSheludeForm& F =
            Open("MODEL=3", Record(R"(SHELUDE_CAPTION="04" SHELUDE_DATE="")"));
        EXPECT_FALSE(F.edtEveryMonth_Time->Enabled());
        // The time's state must follow the position after the click, 1, and not the 0 it started
        // from. On the way back the same holds in reverse: the click ends on 0 and the time is
        // switched off and emptied.
        F.udEveryMonth_Day->ClickByUser(btNext);
        EXPECT_EQ(F.udEveryMonth_Day->Position(), 1);
        EXPECT_TRUE(F.edtEveryMonth_Time->Enabled());
        Type(F.edtEveryMonth_Time, "1200");
        F.udEveryMonth_Day->ClickByUser(btPrev);
        EXPECT_EQ(F.udEveryMonth_Day->Position(), 0);
        EXPECT_FALSE(F.edtEveryMonth_Time->Enabled());
        EXPECT_EQ(F.edtEveryMonth_Time->Text(), "  :  ");
    }
}

TEST_F(SheludeTest, TheDayGoesUpToTheMonthsLengthInTheCurrentYear) {
    struct Case {
        const char* Name;
        int Year;
        int MonthIndex;
        std::string Typed;
        int MaxDay;
        int Day;
    };
    const std::vector<Case> Cases = {
        {"February of a leap year", 2016, 1, "29", 29, 29},
        {"February of another year", 2017, 1, "29", 28, 28},
        {"April", 2017, 3, "31", 30, 30},
        {"January", 2017, 0, "31", 31, 31},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The current year settles the length of February: 29 days in 2016, 28 in 2017.
        SetClockForTesting(At(C.Year, 6, 1));
        TZCMeasureDocSheludeForm& F = Open("MODEL=3");
        F.cmbEveryMonth_SheludeCaption->SelectByUser(C.MonthIndex);
        EXPECT_EQ(F.udEveryMonth_Day->Max(), C.MaxDay);
        // The limit is held twice, by the up-down control and by the edit field. If one lagged
        // behind, typing and clicking would allow different days.
        EXPECT_EQ(F.edtEveryMonth_Day->MaxValue(), Currency(C.MaxDay));
        // Called directly and not through Type, as the return value is not what matters here. A
        // day above the limit is cut to it: 29 becomes 28 in February 2017, and 31 becomes 30 in
        // April.
        F.edtEveryMonth_Day->TypeByUser(C.Typed);
        EXPECT_EQ(F.udEveryMonth_Day->Position(), C.Day);
    }
}

TEST_F(SheludeTest, AChosenDayTheNewMonthLacksBecomesItsLastDay) {
    SetClockForTesting(At(2017, 6, 1));
    TZCMeasureDocSheludeForm& F =
        Open("MODEL=3", Record(R"(SHELUDE_CAPTION="01" SHELUDE_DATE="2017-01-31T10:00:00")"));
    F.cmbEveryMonth_SheludeCaption->SelectByUser(1);
    // Day 31 does not exist in February 2017 and is lowered to 28. The 10:00 stays, because a day
    // is still chosen.
    EXPECT_EQ(F.udEveryMonth_Day->Position(), 28);
    EXPECT_EQ(Doc->XMLData(), Record(R"(SHELUDE_CAPTION="02" SHELUDE_DATE="2017-02-28T10:00:00")"));

    // A stored leap day read in another year.
    Open("MODEL=3", Record(R"(SHELUDE_CAPTION="02" SHELUDE_DATE="2016-02-29T08:00:00")"));
    // Merely opening the record changes it: the year becomes that of the clock, 2017, and the 29th
    // becomes the 28th.
    EXPECT_EQ(Doc->XMLData(), Record(R"(SHELUDE_CAPTION="02" SHELUDE_DATE="2017-02-28T08:00:00")"));
}

TEST_F(SheludeTest, ABadTimeStopsTheSaveAndTakesTheFocus) {
    struct Case {
        const char* Name;
        std::string Params;
        // Work enters the time, and Refused names the field that should be rejected. It is a
        // function because the form does not exist until the case runs.
        std::function<void(TZCMeasureDocSheludeForm&)> Work;
        std::function<TCustomEdit*(TZCMeasureDocSheludeForm&)> Refused; // null: saved
    };
    // Blanks count as zeros by position, so "7 : 5" is read as 70:05 and refused, while " 9:05" is
    // 09:05 and passes. The bounds are strict: 24:00 and 12:60 are both refused. An untouched time
    // does not stop the save, either in the daily model, where it means midnight, or in the weekly
    // one.
    const std::vector<Case> Cases = {
        {"daily, 25:00", "MODEL=1",
         [](TZCMeasureDocSheludeForm& F) { Type(F.edtEveryDay_Time, "2500"); },
         [](TZCMeasureDocSheludeForm& F) { return F.edtEveryDay_Time; }},
        {"daily, blanks become zeros: 70:05", "MODEL=1",
         [](TZCMeasureDocSheludeForm& F) { F.edtEveryDay_Time->SetText("7 : 5"); },
         [](TZCMeasureDocSheludeForm& F) { return F.edtEveryDay_Time; }},
        {"daily, blanks become zeros: 09:05", "MODEL=1",
         [](TZCMeasureDocSheludeForm& F) { F.edtEveryDay_Time->SetText(" 9:05"); }, nullptr},
        {"daily, no time at all is midnight", "MODEL=1", [](TZCMeasureDocSheludeForm&) {}, nullptr},
        {"once with a date, 12:60", "MODEL=0",
         [](TZCMeasureDocSheludeForm& F) {
             Type(F.edtOnce_Date, "20.05.2016");
             Type(F.edtOnce_Time, "1260");
         },
         [](TZCMeasureDocSheludeForm& F) { return F.edtOnce_Time; }},
        {"weekly, no time: no check", "MODEL=2", [](TZCMeasureDocSheludeForm&) {}, nullptr},
        {"weekly, 24:00", "MODEL=2",
         [](TZCMeasureDocSheludeForm& F) { Type(F.edtEveryWeek_Time, "2400"); },
         [](TZCMeasureDocSheludeForm& F) { return F.edtEveryWeek_Time; }},
        {"monthly, a day and 99:99", "MODEL=3",
         [](TZCMeasureDocSheludeForm& F) {
             // The day comes first, since the time field is enabled only once a day is chosen.
             Type(F.edtEveryMonth_Day, "5");
             Type(F.edtEveryMonth_Time, "9999");
         },
         [](TZCMeasureDocSheludeForm& F) { return F.edtEveryMonth_Time; }},
        {"named date, 30:15", "MODEL=4",
         [](TZCMeasureDocSheludeForm& F) {
             Type(F.edtUserShelude_Date, "01.04.2016");
             Type(F.edtUserShelude_Time, "3015");
         },
         [](TZCMeasureDocSheludeForm& F) { return F.edtUserShelude_Time; }},
    };
    SetClockForTesting(At(2016, 3, 15, 9, 30));
    // Scripted once for all cases: those with a valid time need an answer to their save.
    Server.On()
        .Name("REFERENCE")
        .RefName("ZC_MEASUREDOC_SHELUDE")
        .Action("perform")
        .Reply(R"(<ROOT ID="44"/>)");
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Requests and messages are reset for every case, so the counts below belong to a single
        // press of OK.
        Server.Clear();
        User.ClearShown();
        TZCMeasureDocSheludeForm& F = Open(C.Params);
        C.Work(F);
        // The result of the press is ignored, because the checks below tell a refused save from a
        // completed one.
        ScriptedUser::Press(*F.btnOK);
        // An empty std::function converts to false, which selects the branch for a completed save.
        if (C.Refused) {
            // The time check has to come before the request. A refusal sends nothing, shows
            // exactly one message and puts the focus on the field to correct.
            EXPECT_EQ(Server.RequestCount(), 0u);
            EXPECT_EQ(User.ShownTexts(), std::vector<std::string>{"Неверный формат ввода времени"});
            EXPECT_TRUE(C.Refused(F)->Focused());
        } else {
            EXPECT_EQ(Server.RequestCount(), 1u);
            EXPECT_TRUE(User.Shown().empty());
        }
    }
}

TEST_F(SheludeTest, TheSaveSendsTheRecordOfTheModel) {
    SetClockForTesting(At(2016, 3, 15, 9, 30));
    Server.On()
        .Name("REFERENCE")
        .RefName("ZC_MEASUREDOC_SHELUDE")
        .Action("perform")
        .Reply(R"(<ROOT ID="44"/>)");
    TZCMeasureDocSheludeForm& F = Open("MODEL=2");
    // Index 4 is Friday and gives the caption "05". The first ISO week of 2016 starts on 4
    // January, so the anchor is four days later, the 8th.
    F.cmbEveryWeek_SheludeCaption->SelectByUser(4);
    Type(F.edtEveryWeek_Time, "0815");
    ASSERT_TRUE(ScriptedUser::Press(*F.btnOK));
    // The record travels as a child of the perform request, with the same attributes that
    // XMLData() gives for this model. No ID is sent for a new schedule.
    Server.ExpectRequests(
        {R"(<REFERENCE ref_name="ZC_MEASUREDOC_SHELUDE" action="perform">)"
         R"(<ZC_MEASUREDOC_SHELUDE SHELUDE_CAPTION="05" SHELUDE_DATE="2016-01-08T08:15:00"/>)"
         R"(</REFERENCE>)"});
}

} // namespace
