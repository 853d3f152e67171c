/*
 * Exercises a frame that edits a date field as a year, month, day or quarter. Choices go from the
 * editors through CalcDate into the current record, where year, month and quarter kinds store the
 * first day of their period. In the other direction, a changed date or record moves the month,
 * quarter and year editors. The fixture supplies a two-record dataset, a fixed clock and a working
 * year, which has to be set before a frame is built because the year bounds are taken at
 * construction. Tests imitate user input and then check the field, the dataset state and the
 * focus.
 */
#include "Planning/DateKind_Frame.h"

#include "platform/db/DB.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The raw pointers refer to objects created with form as their owner, so they must not be used
// once form is reset.
struct DateKindTest : ::testing::Test {
    std::unique_ptr<TForm> form;
    TNDataStore* store = nullptr;
    TNDataSet* cds = nullptr;
    TDataSource* src = nullptr;
    TfrDateKind* fr = nullptr;
    TEdit* other = nullptr;

    void SetUp() override {
        // The working date (April 2016), the clock (March 2015) and the records (February 2014 and
        // April 2015) differ in year or month, so a result shows which source it came from.
        SysDM().SetWorkYear(2016);
        SysDM().SetWorkDate(EncodeDate(2016, 4, 12));
        SetClockForTesting(EncodeDateTime(2015, 3, 3, 10, 30, 0, 0));
        form = MakeForm<TForm>();
        store = NewComponent<TNDataStore>(form.get());
        store->AddFieldDef("ID", ftLargeint);
        store->AddFieldDef("SRC_DATE", ftDateTime);
        store->SetActive(true);
        cds = NewComponent<TNDataSet>(form.get());
        cds->SetDataStore(store);
        cds->Open();
        for (int id : {1, 2}) {
            cds->Append();
            cds->FieldByName("ID")->SetAsInteger(id);
            // Record 1 gets 10 February 2014 and record 2 gets 10 April 2015. Day 10 is not the
            // start of a period, so an unwanted rewrite would show.
            cds->FieldByName("SRC_DATE")->SetAsDateTime(EncodeDate(2013 + id, 2 * id, 10));
            cds->Post();
        }
        // Appending leaves the cursor on the second record; the tests expect to start on the
        // first.
        cds->First();
        src = NewComponent<TDataSource>(form.get());
        src->SetDataSet(cds);
        fr = MakeFrame();
        // A second place for the focus: moving there makes the frame's editors lose it, as when a
        // user leaves them.
        other = NewControl<TEdit>(form.get());
        other->SetName("edtOther");
        other->SetParent(form.get());
        other->SetTabStop(true);
    }
    void TearDown() override {
        // The form goes first, so the frames are gone before the clock and working settings they
        // depend on are reset.
        form.reset();
        ResetClock();
        SysDM().Reset();
    }

    TfrDateKind* MakeFrame() {
        auto* Frame = NewControl<TfrDateKind>(form.get());
        Frame->SetParent(form.get());
        // Binding makes the editors take over the current record's date, so a test that needs the
        // initial list items builds its own unbound frame.
        Frame->edtDate->SetDataSource(src);
        return Frame;
    }
    TDateTime Field() const { return cds->FieldByName("SRC_DATE")->AsDateTime(); }
    int Year() const { return static_cast<int>(fr->edtYear->AsInteger()); }
};

TEST_F(DateKindTest, OffersTheFourKindsAndTheirLists) {
    // Unbound: nothing has moved the lists from their first items yet.
    auto* fr = NewControl<TfrDateKind>(form.get());
    // The local fr hides the fixture's bound frame, which is reached below through this->fr.
    ASSERT_EQ(fr->grpDateKind->Items()->Count(), 4);
    EXPECT_EQ(fr->grpDateKind->Items()->Strings(0), "Год");
    EXPECT_EQ(fr->grpDateKind->Items()->Strings(1), "Месяц");
    EXPECT_EQ(fr->grpDateKind->Items()->Strings(2), "Число");
    EXPECT_EQ(fr->grpDateKind->Items()->Strings(3), "Квартал");
    EXPECT_EQ(fr->grpDateKind->Caption(), " Дата: ");
    EXPECT_EQ(fr->grpDateKind->Columns(), 2);
    EXPECT_EQ(fr->cmbMonth->Text(), "Январь");
    EXPECT_EQ(fr->cmbMonth->Items()->Strings(11), "Декабрь");
    EXPECT_EQ(fr->cmbQuart->Text(), "1 квартал");
    EXPECT_EQ(fr->edtDate->DataField(), "SRC_DATE");
    EXPECT_EQ(fr->grpDateKind->ItemIndex(), -1);
    // Bound: the lists follow the record's date.
    EXPECT_EQ(this->fr->cmbMonth->Text(), "Февраль");
    EXPECT_EQ(this->fr->edtYear->Text(), "2014");
}

// ---- Periods written into the field ----

TEST_F(DateKindTest, EachKindWritesTheFirstDayOfItsPeriod) {
    // The indexes count from zero: month 4 is May, and quarter 2 starts in month 2 * 3 + 1 = 7,
    // July. The year row carries a month and a quarter that the loop does not select.
    struct Case {
        const char* name;
        int kind;
        const char* year;
        int month, quarter; // list indexes chosen by the user
        TDateTime expected;
    } cases[] = {
        {"year", TfrDateKind::dkYear, "2016", 5, 2, EncodeDate(2016, 1, 1)},
        {"month", TfrDateKind::dkMonth, "2019", 4, 0, EncodeDate(2019, 5, 1)},
        {"December", TfrDateKind::dkMonth, "2012", 11, 0, EncodeDate(2012, 12, 1)},
        {"third quarter", TfrDateKind::dkQuarter, "2016", 0, 2, EncodeDate(2016, 7, 1)},
        {"fourth quarter", TfrDateKind::dkQuarter, "2021", 0, 3, EncodeDate(2021, 10, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fr->grpDateKind->ClickItemByUser(c.kind);
        fr->edtYear->TypeByUser(c.year);
        if (c.kind == TfrDateKind::dkMonth)
            fr->cmbMonth->SelectByUser(c.month);
        if (c.kind == TfrDateKind::dkQuarter)
            fr->cmbQuart->SelectByUser(c.quarter);
        other->SetFocus();
        EXPECT_EQ(Field(), c.expected);
        // The frame changes the field but leaves the record unposted. Posting here is up to the
        // caller and returns the dataset to browsing before the next case.
        EXPECT_EQ(cds->State(), dsEdit);
        cds->Post();
    }
}

TEST_F(DateKindTest, DayKindLeavesTheFieldToTheDateEdit) {
    fr->grpDateKind->ClickItemByUser(TfrDateKind::dkDay);
    // For the day kind CalcDate does not even start an edit; the field changes only through the
    // date edit.
    fr->CalcDate();
    EXPECT_EQ(cds->State(), dsBrowse);
    fr->edtDate->TypeByUser("25.12.2017");
    other->SetFocus();
    EXPECT_EQ(Field(), EncodeDate(2017, 12, 25));
    EXPECT_EQ(Year(), 2017);
    EXPECT_EQ(fr->cmbQuart->ItemIndex(), 3);
}

TEST_F(DateKindTest, SteppingTheYearRewritesThePeriod) {
    fr->SetDefaultValues();
    ASSERT_EQ(Field(), EncodeDate(2016, 4, 1));
    // A step writes the field without a focus change and keeps the month: 2016 goes to 2017, then
    // two steps back give 2015.
    fr->spnYear->ClickByUser(btNext);
    EXPECT_EQ(Year(), 2017);
    EXPECT_EQ(Field(), EncodeDate(2017, 4, 1));
    fr->spnYear->ClickByUser(btPrev);
    fr->spnYear->ClickByUser(btPrev);
    EXPECT_EQ(Field(), EncodeDate(2015, 4, 1));
}

// ---- Editors following the date ----

TEST_F(DateKindTest, TheQuarterContainsTheMonthOfTheDate) {
    // The index is (m - 1) / 3 in whole numbers, so April gives 1 and December 3. Day 28 exists in
    // all twelve months.
    const int quarters[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE("month " + std::to_string(m));
        fr->SetDate(EncodeDate(2014, m, 28));
        EXPECT_EQ(fr->cmbMonth->ItemIndex(), m - 1);
        EXPECT_EQ(fr->cmbQuart->ItemIndex(), quarters[m - 1]);
        EXPECT_EQ(Year(), 2014);
    }
    EXPECT_EQ(fr->edtDate->Text(), "28.12.2014");
}

TEST_F(DateKindTest, DateEditWithoutADateFollowsToday) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {{"empty", ""}, {"blank", "  "}, {"not a date", "31.02.2016"}, {"words", "вчера"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from November 2019 ensures that values left over from the previous case cannot
        // pass for today's, which are March 2015 by the fixed clock and not the working date.
        fr->SetDate(EncodeDate(2019, 11, 5));
        fr->edtDate->SetText(c.text);
        fr->edtDateChange(fr->edtDate);
        EXPECT_EQ(Year(), 2015);
        EXPECT_EQ(fr->cmbMonth->Text(), "Март");
        EXPECT_EQ(fr->cmbQuart->Text(), "1 квартал");
    }
}

TEST_F(DateKindTest, BrowsingRecordsDoesNotWriteThem) {
    // With the month kind chosen, a write caused by the editors moving would turn 10 April into 1
    // April and put the dataset into editing.
    fr->grpDateKind->SetItemIndex(TfrDateKind::dkMonth);
    cds->Next();
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(Field(), EncodeDate(2015, 4, 10));
    EXPECT_EQ(fr->cmbMonth->Text(), "Апрель");
    EXPECT_EQ(Year(), 2015);
    cds->First();
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(Field(), EncodeDate(2014, 2, 10));
}

TEST_F(DateKindTest, DefaultsAreTheWorkingDatesMonth) {
    // The working date is 12 April 2016, so the month kind stores 1 April and the date edit shows
    // that stored day.
    fr->SetDefaultValues();
    EXPECT_EQ(fr->grpDateKind->ItemIndex(), TfrDateKind::dkMonth);
    EXPECT_EQ(fr->cmbMonth->Text(), "Апрель");
    EXPECT_EQ(fr->cmbQuart->Text(), "2 квартал");
    EXPECT_EQ(Year(), 2016);
    EXPECT_EQ(Field(), EncodeDate(2016, 4, 1));
    EXPECT_EQ(fr->edtDate->Text(), "01.04.2016");
    cds->Post();
    EXPECT_EQ(Field(), EncodeDate(2016, 4, 1));
}

// ---- Year bounds ----

TEST_F(DateKindTest, YearStaysWithinFiveYearsOfTheWorkingYear) {
    // The working year 2016 gives 2011 to 2021. Stepping, typing and SetDate are all held to these
    // bounds, so the year shown can differ from that of the date passed in: 2000 shows as 2011.
    EXPECT_EQ(fr->spnYear->Min(), 2011);
    EXPECT_EQ(fr->spnYear->Max(), 2021);
    fr->grpDateKind->ClickItemByUser(TfrDateKind::dkYear);
    fr->edtYear->TypeByUser("2011");
    fr->spnYear->ClickByUser(btPrev);
    EXPECT_EQ(Year(), 2011);
    fr->edtYear->TypeByUser("2021");
    fr->spnYear->ClickByUser(btNext);
    EXPECT_EQ(Year(), 2021);
    fr->edtYear->TypeByUser("2030");
    EXPECT_EQ(Year(), 2021);
    fr->SetDate(EncodeDate(2000, 6, 1));
    EXPECT_EQ(Year(), 2011);
}

TEST_F(DateKindTest, BoundsComeFromTheWorkingYearAtConstruction) {
    // The new frame gets 2030 - 5 and 2030 + 5, while the one built earlier keeps its bounds.
    SysDM().SetWorkYear(2030);
    TfrDateKind* later = MakeFrame();
    EXPECT_EQ(later->spnYear->Min(), 2025);
    EXPECT_EQ(later->spnYear->Max(), 2035);
    EXPECT_EQ(fr->spnYear->Min(), 2011);
}

// ---- Failures ----

TEST_F(DateKindTest, YearThatMakesNoDateIsRefusedAndFocused) {
    // Working year 3: the bounds let the user type the year 0, which makes no date.
    SysDM().SetWorkYear(3);
    TfrDateKind* f = MakeFrame();
    // The bounds are now -2 to 8, so the record's 2014 is held to 8 and CalcDate stores 1 January
    // of year 8 as the valid starting value.
    f->grpDateKind->SetItemIndex(TfrDateKind::dkYear);
    f->CalcDate();
    cds->Post();
    const TDateTime before = Field();
    ASSERT_EQ(before, EncodeDate(8, 1, 1));

    // EConvertError derives from Exception, so it has to be caught first; otherwise the general
    // handler would take it and hide which type arrived.
    try {
        f->edtYear->TypeByUser("0");
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError&) {
        ADD_FAILURE() << "the conversion error passed on";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Неверно указан год!");
    }
    EXPECT_EQ(Field(), before);

    // From elsewhere the focus is brought back to the year, also from the
    // kind group, whose exit asks for the date once more.
    f->edtYear->OnExit = nullptr;
    // With the exit handler removed, the focus can leave the year while it still holds 0, and the
    // exception comes from the CalcDate call being checked.
    for (TWinControl* elsewhere :
         {static_cast<TWinControl*>(other), static_cast<TWinControl*>(f->grpDateKind)}) {
        SCOPED_TRACE(elsewhere->Name());
        elsewhere->SetFocus();
        EXPECT_THROW(f->CalcDate(), Exception);
        EXPECT_TRUE(f->edtYear->Focused());
        EXPECT_EQ(Field(), before);
    }
}

TEST_F(DateKindTest, OtherFailuresFocusTheYearAndPassOn) {
    fr->grpDateKind->SetItemIndex(TfrDateKind::dkMonth);
    // A closed dataset makes the write itself fail. The year is valid here, so the database error
    // keeps its type, yet the focus still goes to the year.
    cds->Close();
    other->SetFocus();
    EXPECT_THROW(fr->CalcDate(), EDatabaseError);
    EXPECT_TRUE(fr->edtYear->Focused());
}

// ---- Editors per kind ----

TEST_F(DateKindTest, ShowsAndPlacesTheEditorsOfTheKind) {
    // The group is 57 high at 0: the date edit sits at 0 + 28 - 10 + 2.
    struct Case {
        int kind;
        bool date, month, quarter, year;
        // The year sits at 25 when a list takes the top of the group and at 20 otherwise. For the
        // day kind its position is checked although it is hidden.
        int yearTop;
    } cases[] = {
        {TfrDateKind::dkYear, false, false, false, true, 20},
        {TfrDateKind::dkMonth, false, true, false, true, 25},
        {TfrDateKind::dkDay, true, false, false, false, 20},
        {TfrDateKind::dkQuarter, false, false, true, true, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fr->grpDateKind->Items()->Strings(c.kind));
        fr->grpDateKind->ClickItemByUser(c.kind);
        EXPECT_EQ(fr->edtDate->Visible(), c.date);
        EXPECT_EQ(fr->cmbMonth->Visible(), c.month);
        EXPECT_EQ(fr->cmbQuart->Visible(), c.quarter);
        EXPECT_EQ(fr->edtYear->Visible(), c.year);
        EXPECT_EQ(fr->spnYear->Visible(), c.year);
        EXPECT_EQ(fr->edtDate->Top(), 20);
        EXPECT_EQ(fr->edtYear->Top(), c.yearTop);
        EXPECT_EQ(fr->spnYear->Top(), c.yearTop);
        EXPECT_EQ(fr->spnYear->Left(), fr->edtYear->Left() + fr->edtYear->Width());
        if (c.month) {
            EXPECT_EQ(fr->cmbMonth->Top(), fr->grpDateKind->Top());
        }
        if (c.quarter) {
            EXPECT_EQ(fr->cmbQuart->Top(), fr->grpDateKind->Top());
        }
    }
}

TEST_F(DateKindTest, ChoosingAKindFollowsTheDateFirst) {
    // The date typed under the day kind carries over: August 2018 selects the third quarter, and
    // after the focus leaves, the field holds that quarter's first day, 1 July.
    fr->grpDateKind->ClickItemByUser(TfrDateKind::dkDay);
    fr->edtDate->TypeByUser("14.08.2018");
    fr->grpDateKind->ClickItemByUser(TfrDateKind::dkQuarter);
    EXPECT_EQ(fr->cmbQuart->Text(), "3 квартал");
    EXPECT_EQ(Year(), 2018);
    other->SetFocus();
    EXPECT_EQ(Field(), EncodeDate(2018, 7, 1));
}

} // namespace
