// A data set over a store, used as the forms use it: navigation, editing
// with its events, filters, calculated and lookup fields, search, order,
// several data sets over one store, and the notification of data sources.

#include "platform/db/NDataSet.h"

#include "platform/db/NDataStore.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Four records chosen for their odd spots. Record 3 starts with a lower-case ё, which tests case
// folding and sort order. Record 4 has no INVESTMENT_FINANCING attribute and an empty AMOUNT, and
// the tests read both as null. Budget 70 occurs twice, 71 and 72 once, so a search by budget alone
// can be ambiguous.
const char* const FundsXml =
    "<ZC_FUND>"
    "<ROW ID=\"1\" CAPTION=\"Фонд финансовой поддержки\" BUDGET_ID=\"70\" "
    "INVESTMENT_FINANCING=\"0\" AMOUNT=\"100.50\"/>"
    "<ROW ID=\"2\" CAPTION=\"Региональный фонд развития\" BUDGET_ID=\"71\" "
    "INVESTMENT_FINANCING=\"1\" AMOUNT=\"20\"/>"
    "<ROW ID=\"3\" CAPTION=\"ёмкость\" BUDGET_ID=\"70\" INVESTMENT_FINANCING=\"1\" "
    "AMOUNT=\"3.25\"/>"
    "<ROW ID=\"4\" CAPTION=\"Фонд компенсаций\" BUDGET_ID=\"72\" AMOUNT=\"\"/>"
    "</ZC_FUND>";

// Each test runs on a new fixture object, so edits made by one test are not seen by the next.
// After SetUp the store is active and loaded while the data set is attached but still closed. A
// test can therefore set filters, fields or handlers before it calls Open.
class NDataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order of these calls fixes the column numbers that tests pass to the store: ID is 0,
        // CAPTION 1, BUDGET_ID 2, INVESTMENT_FINANCING 3 and AMOUNT 4. Moving a line here breaks
        // checks such as GetAsString(3, 2) without a compile error.
        Store->AddFieldDef("ID", ftLargeint);
        // The trailing true makes CAPTION required, which RequiredFieldRefusal relies on. The rule
        // acts when a data set posts: rows added straight to the store, such as the one with an
        // empty caption in IndexFieldsOrderTheRecords, are taken.
        Store->AddFieldDef("CAPTION", ftString, 100, true);
        Store->AddFieldDef("BUDGET_ID", ftLargeint);
        Store->AddFieldDef("INVESTMENT_FINANCING", ftLargeint);
        Store->AddFieldDef("AMOUNT", ftBCD, 2);
        Store->SetActive(true);
        Store->PutXMLData(Xmlutils::LoadFromXML(FundsXml));
        DS->SetDataStore(Store);
    }

    // The IDs of the records in view order, walking from the first.
    Strings Ids(TDataSet* ds = nullptr) {
        // The walk moves the cursor and leaves it on the last record with Eof set. A caller that
        // still needs its place must check the current record first, or keep a bookmark as
        // ChangesMendTheViewInPlace does. With an edit pending, the walk would also post or cancel
        // it.
        ds = ds ? ds : DS;
        Strings ids;
        for (ds->First(); !ds->Eof(); ds->Next())
            ids.push_back(ds->FieldByName("ID")->AsString());
        return ids;
    }

    // Records the data set's events by name.
    void Trace() {
        // Builds one handler per event, and they all append to the shared Events list, so the list
        // shows the order across different events. Only the pointer to the name is captured, which
        // is enough because the callers pass string literals.
        auto on = [this](const char* name) {
            return [this, name](TDataSet*) { Events.push_back(name); };
        };
        // These assignments replace whatever handlers were set before. A test that wants a handler
        // of its own must set it after Trace, and must push the name itself if the event should
        // still show in the list.
        DS->BeforeOpen = on("BeforeOpen");
        DS->AfterOpen = on("AfterOpen");
        DS->BeforeClose = on("BeforeClose");
        DS->AfterClose = on("AfterClose");
        DS->BeforeInsert = on("BeforeInsert");
        DS->AfterInsert = on("AfterInsert");
        DS->OnNewRecord = on("OnNewRecord");
        DS->BeforeEdit = on("BeforeEdit");
        DS->AfterEdit = on("AfterEdit");
        DS->BeforePost = on("BeforePost");
        DS->AfterPost = on("AfterPost");
        DS->BeforeCancel = on("BeforeCancel");
        DS->AfterCancel = on("AfterCancel");
        DS->BeforeDelete = on("BeforeDelete");
        DS->AfterDelete = on("AfterDelete");
        DS->BeforeScroll = on("BeforeScroll");
        DS->AfterScroll = on("AfterScroll");
        DS->BeforeRefresh = on("BeforeRefresh");
        DS->AfterRefresh = on("AfterRefresh");
    }
    // Swapping empties Events as it returns them, so each call gives just what happened since the
    // one before. Tests also call it for the emptying alone, to drop the events of their
    // preparation.
    Strings TakeEvents() {
        Strings taken;
        taken.swap(Events);
        return taken;
    }

    // Must stay above Store and DS: members are initialized in the order they are declared, and
    // both initializers below take the address of Owner.
    TComponent Owner{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Owner);
    TNDataSet* DS = NewComponent<TNDataSet>(&Owner);
    Strings Events;
};

// Checks how Bof, Eof and the distance returned by MoveBy go together, first on four records, then
// on an emptied store, then on a closed data set.
TEST_F(NDataSetTest, Navigation) {
    DS->Open();
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(DS->RecordCount(), 4);
    EXPECT_TRUE(DS->Bof());
    EXPECT_FALSE(DS->Eof());
    EXPECT_EQ(DS->RecNo(), 1);

    struct Step {
        const char* name;
        std::function<int()> action;
        // The signed distance really covered, not the one asked for. From record 3, MoveBy(-10)
        // can go back two records and so returns -2.
        int moved;
        const char* id;
        bool bof;
        bool eof;
    };
    // The steps form one chain, each starting where the one before left the cursor, so they can't
    // be reordered. Landing on the last record does not set Eof. It takes a further MoveBy(1),
    // which returns 0 and leaves the cursor on record 4. Bof behaves differently here: the move
    // cut short at record 1 sets it at once.
    const Step steps[] = {
        {"next", [&] { return DS->MoveBy(1); }, 1, "2", false, false},
        {"by two", [&] { return DS->MoveBy(2); }, 2, "4", false, false},
        {"past the end", [&] { return DS->MoveBy(1); }, 0, "4", false, true},
        {"back from the end", [&] { return DS->MoveBy(-1); }, -1, "3", false, false},
        {"beyond the start", [&] { return DS->MoveBy(-10); }, -2, "1", true, false},
        {"before the first", [&] { return DS->MoveBy(-1); }, 0, "1", true, false},
        {"last",
         [&] {
             // Last and SetRecNo give no distance to compare, so these lambdas return 0 to fit the
             // table. Unlike a move that lands on the last record, Last sets Eof directly.
             DS->Last();
             return 0;
         },
         0, "4", false, true},
        {"record number",
         [&] {
             DS->SetRecNo(2);
             return 0;
         },
         0, "2", false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.action(), s.moved);
        EXPECT_EQ(DS->FieldByName("ID")->AsString(), s.id);
        EXPECT_EQ(DS->Bof(), s.bof);
        EXPECT_EQ(DS->Eof(), s.eof);
    }
    EXPECT_EQ(Ids(), (Strings{"1", "2", "3", "4"}));
    // Ids left the cursor on the fourth record. This index counts from 0 while RecNo counts from
    // 1, hence 3 here.
    EXPECT_EQ(DS->GetCurrentRecordIndex(), 3);

    // Clearing the store empties the open data set at once. Bof and Eof are then both true, RecNo
    // is 0, the record index is -1, and fields can still be read but give null.
    Store->Clear();
    EXPECT_TRUE(DS->IsEmpty());
    EXPECT_TRUE(DS->Bof());
    EXPECT_TRUE(DS->Eof());
    EXPECT_EQ(DS->RecNo(), 0);
    EXPECT_TRUE(DS->FieldByName("ID")->IsNull());
    EXPECT_EQ(DS->GetCurrentRecordIndex(), -1);
    // The exception is caught by hand because its text matters, which EXPECT_THROW does not
    // compare. ADD_FAILURE marks the test failed when nothing is thrown.
    try {
        DS->Delete();
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot perform this operation on an empty dataset");
    }
    DS->Close();
    EXPECT_THROW(DS->First(), EDatabaseError);
}

// Runs the life of a data set as one chain of steps and compares the full list of events after
// each, so an extra event fails the test just as a missing one does.
TEST_F(NDataSetTest, EventOrder) {
    Trace();
    // Set after Trace because it takes the place of the traced handler, and so it records its own
    // name. The budget it fills in is a default for new records; the last check of the test finds
    // it in the store.
    DS->OnNewRecord = [this](TDataSet* ds) {
        Events.push_back("OnNewRecord");
        ds->FieldByName("BUDGET_ID")->SetAsInteger(70);
    };
    struct Step {
        const char* name;
        std::function<void()> action;
        Strings events;
    };
    const Step steps[] = {
        {"open", [&] { DS->Open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
        {"append",
         [&] { DS->Append(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"post",
         [&] {
             // The ID and the caption are set here while BUDGET_ID is left alone, so the 70 found
             // later can only come from OnNewRecord.
             DS->FieldByName("ID")->SetAsInteger(5);
             DS->FieldByName("CAPTION")->SetAsString("Новый фонд");
             DS->Post();
         },
         {"BeforePost", "AfterPost"}},
        {"edit", [&] { DS->Edit(); }, {"BeforeEdit", "AfterEdit"}},
        {"edit again does nothing", [&] { DS->Edit(); }, {}},
        {"cancel", [&] { DS->Cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {"scroll over an unmodified edit cancels it",
         [&] {
             // Nothing is changed between Edit and First, so leaving the record cancels the edit.
             // The cancel events come before BeforeScroll: the edit is settled before the cursor
             // moves.
             DS->Edit();
             DS->First();
         },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}},
        {"scroll over a modified edit posts it",
         [&] {
             // The cursor is on record 1 after the step above. Setting the caption makes the
             // record modified, so Next posts it before scrolling and ends on record 2, which the
             // delete step then removes.
             DS->Edit();
             DS->FieldByName("CAPTION")->SetAsString("Изменён");
             DS->Next();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        {"delete",
         [&] { DS->Delete(); },
         {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"insert then delete cancels",
         [&] {
             // Delete on a record that was never posted just drops it. The events are those of
             // Cancel, with no BeforeDelete or AfterDelete, and the store keeps its row count.
             DS->Insert();
             DS->Delete();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
          "BeforeCancel", "AfterCancel"}},
        {"refresh", [&] { DS->Refresh(); }, {"BeforeRefresh", "AfterRefresh"}},
        {"close", [&] { DS->Close(); }, {"BeforeClose", "AfterClose"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.action();
        EXPECT_EQ(TakeEvents(), s.events);
    }
    // Four rows to start with, one appended and record 2 deleted, leave records 1, 3, 4 and 5.
    // That puts the appended record at row 3.
    EXPECT_EQ(Store->GetRecordCount(), 4);
    EXPECT_EQ(Store->GetAsString(0, 1), "Изменён");
    EXPECT_EQ(Store->GetAsString(3, 0), "5");
    EXPECT_EQ(Store->GetAsString(3, 2), "70");
}

// Follows the field values between the data set and the store: what is typed stays in the data set
// until Post, and Cancel leaves the store as it was.
TEST_F(NDataSetTest, EditingWritesThroughToTheStore) {
    DS->Open();
    DS->Next();
    DS->Edit();
    EXPECT_EQ(DS->State(), dsEdit);
    // The field takes text with a space between thousands and a decimal comma. The store returns
    // the same number as 1000.25, with a point and no space, so the two texts are not
    // interchangeable in checks.
    DS->FieldByName("AMOUNT")->SetAsString("1 000,25");
    EXPECT_EQ(Store->GetAsString(1, 4), "20") << "the store changes only at Post";
    EXPECT_TRUE(DS->Modified());
    DS->Post();
    EXPECT_EQ(Store->GetAsString(1, 4), "1000.25");
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(DS->FieldByName("ID")->AsString(), "2");

    // Insert puts the new record before the current one, Cancel drops it.
    DS->Insert();
    // The pending record takes place 2 in front of the old record 2, yet RecordCount stays 4,
    // since a record is not counted until it is posted.
    EXPECT_EQ(DS->RecNo(), 2);
    EXPECT_EQ(DS->RecordCount(), 4);
    EXPECT_TRUE(DS->FieldByName("ID")->IsNull());
    DS->Cancel();
    EXPECT_EQ(DS->FieldByName("ID")->AsString(), "2");
    EXPECT_EQ(Store->GetRecordCount(), 4);

    // Edit on an empty data set appends.
    Store->Clear();
    DS->Edit();
    EXPECT_EQ(DS->State(), dsInsert);
    DS->Cancel();
    EXPECT_TRUE(DS->IsEmpty());
    // The data set is back in browse state after Cancel, and Post throws when there is no edit or
    // insert to post.
    EXPECT_THROW(DS->Post(), EDatabaseError);
}

TEST_F(NDataSetTest, RequiredFieldRefusal) {
    DS->Open();
    // The refusal message names the field by its display label, not by its field name, so the
    // label must be set for the texts expected below.
    DS->FieldByName("CAPTION")->SetDisplayLabel("Наименование");
    Trace();
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(9);
    TakeEvents();
    struct Case {
        const char* name;
        const char* caption;
    };
    // A required field is refused when it is null and also when it holds an empty string. The
    // first case leaves the caption of the appended record untouched; the second writes the empty
    // text through SetData.
    for (const Case& c : {Case{"null", nullptr}, Case{"empty", ""}}) {
        SCOPED_TRACE(c.name);
        if (c.caption)
            DS->FieldByName("CAPTION")->SetData(TFieldData{c.caption, false});
        try {
            DS->Post();
            ADD_FAILURE() << "posted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Поле \"Наименование\" должно быть заполнено");
        }
        // The refused record stays in insert state, which lets the next case and the handlers
        // below work on it without another Append. The event list shows that the refusal comes
        // after BeforePost and before AfterPost.
        EXPECT_EQ(DS->State(), dsInsert);
        EXPECT_EQ(TakeEvents(), (Strings{"BeforePost"}));
    }
    EXPECT_EQ(Store->GetRecordCount(), 4);

    // The post-error handler sees the refusal and may turn it into a silent abort.
    std::string seen;
    // With daAbort the caller gets EAbort in place of the original error, so the handler is the
    // one place where the message can still be read. The record stays pending.
    DS->OnPostError = [&](TDataSet*, Exception& E, TDataAction& Action) {
        seen = E.Message();
        Action = daAbort;
    };
    EXPECT_THROW(DS->Post(), EAbort);
    EXPECT_EQ(seen, "Поле \"Наименование\" должно быть заполнено");

    // A retry after the handler fixed the record posts it.
    DS->OnPostError = [](TDataSet* ds, Exception&, TDataAction& Action) {
        // The handler must repair the record before asking for daRetry, as the same check runs
        // again on it. The events expected below hold BeforePost once, so the retry does not raise
        // it a second time.
        ds->FieldByName("CAPTION")->SetAsString("Заполнено обработчиком");
        Action = daRetry;
    };
    TakeEvents();
    DS->Post();
    EXPECT_EQ(TakeEvents(), (Strings{"BeforePost", "AfterPost"}));
    EXPECT_EQ(Store->GetAsString(4, 1), "Заполнено обработчиком");
}

// A bookmark names a record, not a position. The test shifts the rows around the marked one and
// then deletes the marked one itself.
TEST_F(NDataSetTest, BookmarksSurviveOtherInsertsAndDeletes) {
    DS->Open();
    DS->SetRecNo(3);
    const TBookmark mark = DS->GetBookmark();
    ASSERT_FALSE(mark.IsNull());

    // With no order set, the inserted record is posted at the end of the store. Deleting row 0
    // then removes record 1 and moves record 3 from row 2 to row 1. A mark that kept the row
    // number would now lead to record 4.
    DS->First();
    DS->Insert();
    DS->FieldByName("ID")->SetAsInteger(10);
    DS->FieldByName("CAPTION")->SetAsString("Вставлен первым");
    DS->Post();
    Store->DeleteRow(0);
    DS->Last();

    ASSERT_TRUE(DS->BookmarkValid(mark));
    DS->GotoBookmark(mark);
    EXPECT_EQ(DS->FieldByName("ID")->AsString(), "3");
    // The mark is const and is still asked about after this call, so freeing it does not end its
    // use as a value here.
    DS->FreeBookmark(mark);

    // The cursor is on the marked record, so this removes the very record the mark names.
    // BookmarkValid then answers false, while GotoBookmark throws.
    DS->Delete();
    EXPECT_FALSE(DS->BookmarkValid(mark));
    try {
        DS->GotoBookmark(mark);
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Record not found");
    }
    EXPECT_FALSE(DS->BookmarkValid(TBookmark()));
}

// Two filters work side by side. OnFilterRecord counts only while Filtered is true; the function
// given to SetRowFilter applies until it is replaced or cleared.
TEST_F(NDataSetTest, TheOwnersRowFilterHoldsWhateverFilteredSays) {
    // Turns away record 2, the only one of budget 71. The row filter below turns away records 2
    // and 3, so the two together leave 1 and 4.
    DS->OnFilterRecord = [](TDataSet* D, bool& Accept) {
        Accept = D->FieldByName("BUDGET_ID")->AsString() != "71";
    };
    DS->SetFiltered(true);
    DS->Open();
    const int Investment = Store->GetFieldIndex("INVESTMENT_FINANCING");
    // This filter reads the store by row number and not through the fields of the data set. The
    // column number is captured by value, since the function is called long after this statement.
    // Record 4, whose value is null, passes because its text is not "1".
    DS->SetRowFilter([Investment](const TNDataStore& S, int Row) {
        return S.GetAsString(Row, Investment) != "1";
    });
    EXPECT_EQ(Ids(), (Strings{"1", "4"}));
    DS->SetFiltered(false);
    EXPECT_EQ(Ids(), (Strings{"1", "4"})) << "rows 2 and 3 stay out";
    // The data set is not refreshed by hand here: it tests the changed row by itself. Row 0 is
    // record 1, which now carries "1" and drops out, leaving record 4.
    Store->SetAsString(0, Investment, "1");
    EXPECT_EQ(Ids(), (Strings{"4"})) << "a row that changes leaves the view";
    Store->AddRow({"5", "Новый", "70", "1", "1"});
    EXPECT_EQ(Ids(), (Strings{"4"})) << "an appended row is held back too";
    // A null function removes the filter. Filtered is false by now as well, so all five rows show.
    DS->SetRowFilter(nullptr);
    EXPECT_EQ(Ids(), (Strings{"1", "2", "3", "4", "5"}));
}

// Follows a handler filter from being set without effect, through Filtered and a refresh, to a
// record that leaves the view because of its own edit.
TEST_F(NDataSetTest, FilterHidesRejectedRecords) {
    std::string wanted = "1";
    int calls = 0;
    DS->OnFilterRecord = [&](TDataSet* ds, bool& Accept) {
        ++calls;
        // While the handler runs, the data set is in dsFilter state and its fields give the values
        // of the record under test, which is how FieldByName below reads the right row.
        EXPECT_EQ(ds->State(), dsFilter);
        Accept = ds->FieldByName("INVESTMENT_FINANCING")->AsString() == wanted;
    };
    DS->Open();
    EXPECT_EQ(DS->RecordCount(), 4) << "the handler alone filters nothing";
    EXPECT_EQ(calls, 0);

    DS->SetFiltered(true);
    EXPECT_EQ(DS->RecordCount(), 2);
    EXPECT_EQ(Ids(), (Strings{"2", "3"}));
    // The sum takes in only the records that pass the filter: 20 and 3.25 make 23.25. Over the
    // whole store it would be 123.75.
    EXPECT_EQ(DS->GetSumAmountBCD("AMOUNT"), StrToBcd("23,25"));

    wanted = "0";
    EXPECT_EQ(Ids(), (Strings{"2", "3"})) << "a changed handler waits for a refresh";
    // Makes the handler judge the records again. With "0" wanted just record 1 passes; record 4
    // does not, because its null is not equal to "0".
    DS->SoftRefresh();
    EXPECT_EQ(Ids(), (Strings{"1"}));

    // A record posted outside the filter leaves the view.
    DS->First();
    DS->Edit();
    DS->FieldByName("INVESTMENT_FINANCING")->SetAsString("1");
    DS->Post();
    EXPECT_TRUE(DS->IsEmpty());
    // The record is still in row 0 of the store, but LocateByRowID searches the filtered view, so
    // it is not found until the filter is off.
    EXPECT_FALSE(DS->LocateByRowID(Store->GetRowID(0)));

    DS->SetFiltered(false);
    EXPECT_EQ(DS->RecordCount(), 4);
    EXPECT_TRUE(DS->LocateByRowID(Store->GetRowID(2)));
    EXPECT_EQ(DS->FieldByName("ID")->AsString(), "3");
}

// Covers fields that have no column in the store: two worked out by a handler and one fetched from
// a second data set.
TEST_F(NDataSetTest, CalculatedAndLookupFields) {
    // The budgets a lookup field reads from.
    TNDataStore* budgets = NewComponent<TNDataStore>(&Owner);
    budgets->AddFieldDef("ID", ftLargeint);
    budgets->AddFieldDef("CAPTION", ftString, 100);
    budgets->SetActive(true);
    budgets->AddRow({"70", "Областной бюджет"});
    budgets->AddRow({"71", "Бюджет района"});
    TNDataSet* budgetSet = NewComponent<TNDataSet>(&Owner);
    budgetSet->SetDataStore(budgets);
    budgetSet->Open();

    // Once fields are made by code, Open adds none of its own. INVESTMENT_FINANCING is left out,
    // so the data set ends up with these four plus the three below, seven in all.
    for (const char* name : {"ID", "CAPTION", "BUDGET_ID", "AMOUNT"}) {
        TField* f = NewFieldOfType(&Owner, Store->FieldDefs().Find(name)->DataType());
        f->SetFieldName(name);
        f->SetDataSet(DS);
    }
    auto* upper = NewComponent<TStringField>(&Owner);
    upper->SetFieldName("CAPTION_UPPER");
    upper->SetFieldKind(fkCalculated);
    upper->SetDataSet(DS);
    auto* doubled = NewComponent<TBCDField>(&Owner);
    doubled->SetFieldName("AMOUNT_X2");
    doubled->SetFieldKind(fkCalculated);
    doubled->SetDataSet(DS);
    auto* budget = NewComponent<TStringField>(&Owner);
    budget->SetFieldName("Budget_LU");
    budget->SetFieldKind(fkLookup);
    // The lookup takes BUDGET_ID of the current record, finds the row of budgetSet with that ID
    // and shows its CAPTION. Record 2 has budget 71 and so reads "Бюджет района".
    budget->SetLookupDataSet(budgetSet);
    budget->SetKeyFields("BUDGET_ID");
    budget->SetLookupKeyFields("ID");
    budget->SetLookupResultField("CAPTION");
    budget->SetDataSet(DS);

    int calcCalls = 0;
    // Calculated fields can be written while this handler runs, because the data set is then in
    // dsCalcFields state. The same assignment while browsing throws, as checked further down.
    DS->OnCalcFields = [&](TDataSet* ds) {
        ++calcCalls;
        EXPECT_EQ(ds->State(), dsCalcFields);
        ds->FieldByName("CAPTION_UPPER")
            ->SetAsString(AnsiUpperCase(ds->FieldByName("CAPTION")->AsString()));
        // Skipping a null amount leaves AMOUNT_X2 without a value, so record 4 shows an empty text
        // and not 0.
        if (!ds->FieldByName("AMOUNT")->IsNull())
            ds->FieldByName("AMOUNT_X2")
                ->SetAsCurrency(ds->FieldByName("AMOUNT")->AsCurrency() * 2);
    };
    DS->Open();
    EXPECT_EQ(DS->FieldCount(), 7);
    EXPECT_EQ(calcCalls, 1);

    struct Row {
        const char* upper;
        const char* doubled;
        const char* budget;
    };
    // The numbers come out with a decimal comma and no trailing zeros: 100.50 doubled is "201" and
    // 3.25 doubled is "6,5". Record 4 has budget 72, which is not among the budgets, so its lookup
    // is empty.
    const Row rows[] = {
        {"ФОНД ФИНАНСОВОЙ ПОДДЕРЖКИ", "201", "Областной бюджет"},
        {"РЕГИОНАЛЬНЫЙ ФОНД РАЗВИТИЯ", "40", "Бюджет района"},
        {"ЁМКОСТЬ", "6,5", "Областной бюджет"},
        {"ФОНД КОМПЕНСАЦИЙ", "", ""},
    };
    // Drops the call counted at Open. First and three Next calls make the four records current;
    // the fourth Next only reaches the end, so the expected count is 4, not 5.
    calcCalls = 0;
    DS->First();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.upper);
        EXPECT_EQ(upper->AsString(), r.upper);
        EXPECT_EQ(doubled->AsString(), r.doubled);
        EXPECT_EQ(budget->AsString(), r.budget);
        DS->Next();
    }
    EXPECT_EQ(calcCalls, 4) << "once per record made current";

    // Values are per record, computed again when the record changes while edited.
    DS->First();
    // The calculated and lookup values follow the typed values before any Post. Cancel brings back
    // the old record, and the calculated value returns with it.
    DS->Edit();
    DS->FieldByName("CAPTION")->SetAsString("новое имя");
    DS->FieldByName("BUDGET_ID")->SetAsInteger(71);
    EXPECT_EQ(upper->AsString(), "НОВОЕ ИМЯ");
    EXPECT_EQ(budget->AsString(), "Бюджет района");
    DS->Cancel();
    EXPECT_EQ(upper->AsString(), "ФОНД ФИНАНСОВОЙ ПОДДЕРЖКИ");

    // Calculated values are not stored and cannot be set while browsing.
    EXPECT_THROW(upper->SetAsString("x"), EDatabaseError);
    EXPECT_EQ(Store->FieldDefs().Count(), 5);
    // Lookup can return a calculated field of a record that is not current: the cursor stands on
    // record 1 while the value belongs to record 3.
    EXPECT_EQ(DS->Lookup("ID", 3, "CAPTION_UPPER").AsString(), "ЁМКОСТЬ");

    // The lookup data set going away leaves the field without a source.
    budgetSet->Free();
    EXPECT_EQ(budget->LookupDataSet(), nullptr);
    DS->Next();
    EXPECT_TRUE(budget->IsNull());
}

// Locate moves the cursor to the record it finds; Lookup returns values and leaves the cursor
// alone. Both are tried with one field and with several.
TEST_F(NDataSetTest, LocateAndLookup) {
    DS->Open();
    struct Case {
        const char* name;
        const char* fields;
        Variant key;
        TLocateOptions options;
        // The ID expected after the search; nullptr means that nothing should be found.
        const char* id;
    };
    // The key may differ in type from the field, as "2" does for the numeric ID. A partial key has
    // to match from the start: "фонд развития" occurs inside the caption of record 2, but not at
    // its beginning. "Фонд" fits records 1 and 4, and the first in view order wins. Text that is
    // no number simply finds nothing.
    const std::vector<Case> cases = {
        {"by number", "ID", 3, {}, "3"},
        {"by number text", "ID", "2", {}, "2"},
        {"text exactly", "CAPTION", "Фонд компенсаций", {}, "4"},
        {"text in other case is not equal", "CAPTION", "ФОНД КОМПЕНСАЦИЙ", {}, nullptr},
        {"Cyrillic ignoring case", "CAPTION", "ФОНД КОМПЕНСАЦИЙ", {loCaseInsensitive}, "4"},
        {"ё ignoring case", "CAPTION", "ЁМКОСТЬ", {loCaseInsensitive}, "3"},
        {"partial", "CAPTION", "Фонд", {loPartialKey}, "1"},
        {"partial ignoring case", "CAPTION", "регион", {loCaseInsensitive, loPartialKey}, "2"},
        {"partial is a prefix",
         "CAPTION",
         "фонд развития",
         {loCaseInsensitive, loPartialKey},
         nullptr},
        {"two fields", "BUDGET_ID;INVESTMENT_FINANCING", VarArrayOf({70, "1"}), {}, "3"},
        {"null value", "INVESTMENT_FINANCING", Null(), {}, "4"},
        {"not a number", "ID", "три", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each search starts from record 2, so a failed one can be seen to leave the cursor there
        // and not on the first or last record.
        DS->First();
        DS->Next();
        const bool found = DS->Locate(c.fields, c.key, c.options);
        EXPECT_EQ(found, c.id != nullptr);
        EXPECT_EQ(DS->FieldByName("ID")->AsString(), c.id ? c.id : "2");
    }
    EXPECT_TRUE(DS->Locate("BUDGET_ID;ID", std::vector<Variant>{70, 1}));
    // Two field names need a key of two values; a single value throws. An unknown field name
    // throws as well, unlike a value that is not found, which just gives false.
    EXPECT_THROW(DS->Locate("ID;BUDGET_ID", 1), EDatabaseError);
    EXPECT_THROW(DS->Locate("NAME", 1), EDatabaseError);

    DS->Last();
    EXPECT_EQ(DS->Lookup("ID", 2, "CAPTION").AsString(), "Региональный фонд развития");
    EXPECT_EQ(DS->FieldByName("ID")->AsString(), "4") << "Lookup does not move";
    EXPECT_TRUE(VarIsNull(DS->Lookup("ID", 99, "CAPTION")));
    // Null has two meanings here: no record 99 exists, and record 4 exists with a null AMOUNT. A
    // caller of Lookup cannot tell the two apart by the result.
    EXPECT_TRUE(VarIsNull(DS->Lookup("ID", 4, "AMOUNT")));
    // With several result fields the answer is an array holding the values in the order the names
    // were given.
    const Variant both = DS->Lookup("CAPTION", "ёмкость", "ID;AMOUNT");
    ASSERT_TRUE(VarIsArray(both));
    EXPECT_EQ(both.GetElement(0).AsInt64(), 3);
    EXPECT_EQ(both.GetElement(1).AsCurrency(), StrToCurr("3,25"));

    // A lookup sees posted changes.
    DS->First();
    DS->Edit();
    DS->FieldByName("CAPTION")->SetAsString("Переименован");
    DS->Post();
    EXPECT_EQ(DS->Lookup("CAPTION", "Переименован", "ID").AsInt64(), 1);
    // The old caption must stop matching after the post, so a search can't rely on values
    // remembered from before the change.
    EXPECT_TRUE(VarIsNull(DS->Lookup("CAPTION", "Фонд финансовой поддержки", "ID")));
}

// Searches find their fields by name once, and again whenever the fields
// change: a field freed, added or renamed since is never taken for another.
TEST_F(NDataSetTest, SearchesFollowTheFieldsAsTheyChange) {
    DS->Open();
    // Generation is a number that changes with the list of fields. It is taken after Open because
    // the fields are first made there when code has added none.
    const uint64_t Opened = DS->Fields().Generation();
    EXPECT_EQ(DS->Lookup("ID", 2, "CAPTION").AsString(), "Региональный фонд развития");
    EXPECT_EQ(DS->Fields().Generation(), Opened) << "searching changes no field";

    DS->Close();
    // BUDGET_ID is left out on purpose. The store still has the column, but a search goes through
    // the fields of the data set, so naming it throws below.
    for (const char* Name : {"ID", "CAPTION", "AMOUNT"}) {
        TField* F = NewFieldOfType(&Owner, Store->FieldDefs().Find(Name)->DataType());
        F->SetFieldName(Name);
        F->SetDataSet(DS);
    }
    EXPECT_NE(DS->Fields().Generation(), Opened);
    DS->Open();
    EXPECT_EQ(DS->Lookup("ID", 2, "CAPTION").AsString(), "Региональный фонд развития");
    EXPECT_THROW(DS->Lookup("ID", 2, "BUDGET_ID"), EDatabaseError);

    DS->Close();
    const uint64_t Added = DS->Fields().Generation();
    // The same field object now answers to another name and reads the column of that name: record
    // 3 gives "70". A search that kept the old object for CAPTION would return a budget as a
    // caption; it has to throw instead.
    DS->FieldByName("CAPTION")->SetFieldName("BUDGET_ID");
    EXPECT_NE(DS->Fields().Generation(), Added);
    DS->Open();
    EXPECT_EQ(DS->Lookup("ID", 3, "BUDGET_ID").AsString(), "70");
    EXPECT_THROW(DS->Lookup("ID", 2, "CAPTION"), EDatabaseError);

    DS->Close();
    // A freed field leaves the list of the data set. Searches by the fields that remain must still
    // work, which the Locate below confirms.
    DS->FieldByName("AMOUNT")->Free();
    DS->Open();
    EXPECT_THROW(DS->Lookup("ID", 2, "AMOUNT"), EDatabaseError);
    EXPECT_TRUE(DS->Locate("BUDGET_ID", 71));
    EXPECT_EQ(DS->FieldByName("ID")->AsString(), "2");

    // Every list of fields has numbers of its own.
    TNDataSet* Other = NewComponent<TNDataSet>(&Owner);
    EXPECT_NE(Other->Fields().Generation(), DS->Fields().Generation());
}

// Covers ordering by text, by number and by two fields, then what happens to the cursor, to new
// rows and to the store's own order.
TEST_F(NDataSetTest, IndexFieldsOrderTheRecords) {
    Store->Clear();
    // ID, caption and budget. The captions mix case, Latin and Cyrillic, е and ё, and one is
    // empty. The budgets 9, 10, 100 and -1 would come out differently if they were compared as
    // text.
    const char* const rows[][3] = {
        {"1", "яблоко", "10"}, {"2", "Ель", "9"},    {"3", "ёлка", "10"},   {"4", "арбуз", "100"},
        {"5", "Елка", "9"},    {"6", "banana", "9"}, {"7", "ЯБЛОКО", "-1"}, {"8", "", "9"},
    };
    for (const auto& r : rows)
        Store->AddRow({r[0], r[1], r[2]});
    DS->Open();
    struct Case {
        const char* name;
        const char* fields;
        Strings ids;
    };
    // Equal keys keep store order: "яблоко" and "ЯБЛОКО" count as equal, so 1 stays before 7. In
    // the last case budget 9 is shared by records 8, 6, 5 and 2, which the caption then puts in
    // order as empty, banana, Елка, Ель.
    const Case cases[] = {
        {"store order", "", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"text: empty first, Latin before Cyrillic, ё after е, case ignored and stable",
         "CAPTION",
         {"8", "6", "4", "5", "3", "2", "1", "7"}},
        {"numbers by value, stable", "BUDGET_ID", {"7", "2", "5", "6", "8", "1", "3", "4"}},
        {"two fields", "BUDGET_ID;CAPTION", {"7", "8", "6", "5", "2", "3", "1", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DS->SetIndexFields(c.fields);
        EXPECT_EQ(DS->IndexFields(), c.fields);
        EXPECT_EQ(Ids(), c.ids);
    }
    // The cursor keeps its record when the order changes; new rows take their place.
    DS->SetIndexFields("CAPTION");
    ASSERT_TRUE(DS->Locate("ID", 3));
    DS->SetIndexFields("BUDGET_ID");
    EXPECT_EQ(DS->FieldByName("ID")->AsString(), "3");
    // By budget the order is 7, 2, 5, 6, 8, 1, 3, 4, which makes record 3 the seventh.
    EXPECT_EQ(DS->RecNo(), 7);
    // Budget 0 belongs between -1 and 9, so the new row appears second although it is last in the
    // store.
    Store->AddRow({"9", "вишня", "0"});
    EXPECT_EQ(Ids(), (Strings{"7", "9", "2", "5", "6", "8", "1", "3", "4"}));
    // The store's own order applies when the data set has none.
    DS->SetIndexFields("");
    Store->SetIndexFields("ID");
    EXPECT_EQ(Ids(), (Strings{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_THROW(DS->SetIndexFields("NAME"), EDatabaseError);
}

// Each data set has its own cursor and its own pending edit, while the posted rows are shared
// through the store.
TEST_F(NDataSetTest, TwoDataSetsOverOneStore) {
    TNDataSet* other = NewComponent<TNDataSet>(&Owner);
    other->SetDataStore(Store);
    DS->Open();
    other->Open();
    other->Last();

    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(5);
    DS->FieldByName("CAPTION")->SetAsString("Добавлен первым набором");
    EXPECT_EQ(other->RecordCount(), 4) << "an unposted record is not seen";
    DS->Post();
    EXPECT_EQ(other->RecordCount(), 5);
    EXPECT_EQ(other->FieldByName("ID")->AsString(), "4") << "the other keeps its record";
    other->Last();
    EXPECT_EQ(other->FieldByName("CAPTION")->AsString(), "Добавлен первым набором");

    other->Edit();
    other->FieldByName("CAPTION")->SetAsString("Исправлен вторым");
    other->Post();
    // DS is still on the record it appended, the one just changed through the other data set. It
    // shows the new caption without a refresh.
    EXPECT_EQ(DS->FieldByName("CAPTION")->AsString(), "Исправлен вторым");

    // Both cursors are put on record 1, so the delete takes away the current record of DS as well.
    DS->First();
    other->First();
    other->Delete();
    EXPECT_EQ(DS->FieldByName("ID")->AsString(), "2")
        << "the deleted record's place goes to the next";
    EXPECT_EQ(DS->RecordCount(), 4);

    // A record deleted by one while the other edits it cannot be posted.
    DS->Edit();
    DS->FieldByName("CAPTION")->SetAsString("Поздно");
    other->First();
    other->Delete();
    try {
        DS->Post();
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Record not found or changed by another user");
    }
    // The failed Post leaves the edit pending, so it must be cancelled before going on. Five
    // records less the two deleted make three.
    DS->Cancel();
    EXPECT_EQ(DS->RecordCount(), 3);
}

// One ordered data set keeps its cursor on a record while the other changes the store around it.
// After each step the order, the current record and its calculated value are checked.
TEST_F(NDataSetTest, ChangesMendTheViewInPlace) {
    TNDataSet* other = NewComponent<TNDataSet>(&Owner);
    other->SetDataStore(Store);
    other->Open();
    int calcCalls = 0;
    auto* upper = NewComponent<TStringField>(&Owner);
    for (const char* name : {"ID", "CAPTION", "BUDGET_ID", "INVESTMENT_FINANCING"}) {
        TField* f = NewFieldOfType(&Owner, Store->FieldDefs().Find(name)->DataType());
        f->SetFieldName(name);
        f->SetDataSet(DS);
    }
    upper->SetFieldName("UPPER");
    upper->SetFieldKind(fkCalculated);
    upper->SetDataSet(DS);
    DS->OnCalcFields = [&](TDataSet* ds) {
        ++calcCalls;
        ds->FieldByName("UPPER")->SetAsString(
            AnsiUpperCase(ds->FieldByName("CAPTION")->AsString()));
    };
    DS->SetIndexFields("CAPTION");
    DS->Open();
    // "ёмкость" sorts with "е", before "Р" and "Ф".
    ASSERT_EQ(Ids(), (Strings{"3", "2", "4", "1"}));
    ASSERT_TRUE(DS->Locate("ID", 4));

    struct Step {
        const char* name;
        std::function<void()> action;
        Strings ids;
        const char* current;
        const char* upperText;
    };
    // Each step builds on the rows left by the one before. Under the shared first word "Фонд" the
    // second word decides: "компенсаций", "поддержки", "резервный", "финансовой". That is why
    // record 2 moves behind 4 once renamed, and record 5 lands between them.
    const Step steps[] = {
        {"the other renames a record past ours",
         [&] {
             other->Locate("ID", 2);
             other->Edit();
             other->FieldByName("CAPTION")->SetAsString("Фонд резервный");
             other->Post();
         },
         {"3", "4", "2", "1"},
         "4",
         "ФОНД КОМПЕНСАЦИЙ"},
        {"the other renames our record in place",
         [&] {
             other->Locate("ID", 4);
             other->Edit();
             other->FieldByName("CAPTION")->SetAsString("Фонд компенсаций и выплат");
             other->Post();
         },
         {"3", "4", "2", "1"},
         "4",
         "ФОНД КОМПЕНСАЦИЙ И ВЫПЛАТ"},
        {"the other appends into the middle",
         [&] {
             other->Append();
             other->FieldByName("ID")->SetAsInteger(5);
             other->FieldByName("CAPTION")->SetAsString("Фонд поддержки");
             other->Post();
         },
         {"3", "4", "5", "2", "1"},
         "4",
         "ФОНД КОМПЕНСАЦИЙ И ВЫПЛАТ"},
        {"the other deletes before ours",
         [&] {
             other->Locate("ID", 2);
             other->Delete();
         },
         {"3", "4", "5", "1"},
         "4",
         "ФОНД КОМПЕНСАЦИЙ И ВЫПЛАТ"},
        {"the other deletes ours: the next takes its place",
         [&] {
             other->Locate("ID", 4);
             other->Delete();
         },
         {"3", "5", "1"},
         "5",
         "ФОНД ПОДДЕРЖКИ"},
        {"our own append lands in order",
         [&] {
             DS->Append();
             DS->FieldByName("ID")->SetAsInteger(6);
             DS->FieldByName("CAPTION")->SetAsString("Альфа");
             DS->Post();
         },
         {"6", "3", "5", "1"},
         "6",
         "АЛЬФА"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        EXPECT_EQ(DS->FieldByName("ID")->AsString(), step.current);
        EXPECT_EQ(upper->AsString(), step.upperText);
        // Ids runs the cursor to the end, so the place is marked before and restored after.
        // Without this the next step would not start from the record it is about. The checks above
        // have to come before the walk for the same reason.
        const TBookmark here = DS->GetBookmark();
        EXPECT_EQ(Ids(), step.ids);
        DS->GotoBookmark(here);
    }
    EXPECT_GT(calcCalls, 0);
}

// Changes single values directly in the store, past any Edit and Post, and checks that the open
// view stays ordered and filtered with its cursor on record 4.
TEST_F(NDataSetTest, OneValueSetInTheStoreKeepsOrMovesItsRecord) {
    DS->SetIndexFields("CAPTION;ID");
    const int Amount = Store->GetFieldIndex("AMOUNT");
    const int Caption = Store->GetFieldIndex("CAPTION");
    DS->SetRowFilter([Amount](const TNDataStore& S, int Row) {
        return S.GetAsString(Row, Amount) != "-1";
    });
    DS->Open();
    ASSERT_EQ(Ids(), (Strings{"3", "2", "4", "1"}));
    struct Step {
        const char* name;
        int row;
        int column;
        const char* value; // nullptr: null
        Strings ids;
    };
    // The row numbers are store rows counted from 0, so row 2 is record 3 and row 0 is record 1,
    // wherever they stand in the view. An amount of -1 hides record 3; setting it to 0 brings it
    // back to its ordered place, first, and not to the end.
    const Step steps[] = {
        {"a value the order does not read", 1, Amount, "77.5", {"3", "2", "4", "1"}},
        {"a null the order does not read", 0, Amount, nullptr, {"3", "2", "4", "1"}},
        {"a value the row filter refuses", 2, Amount, "-1", {"2", "4", "1"}},
        {"a value the row filter takes again", 2, Amount, "0", {"3", "2", "4", "1"}},
        {"a value of the order moves the record", 2, Caption, "Ящик", {"2", "4", "1", "3"}},
        {"another value of the order moves it first", 0, Caption, "Альфа", {"1", "2", "4", "3"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The walk at the end of each step leaves the cursor on another record, so it is put back
        // on record 4 before the store is touched.
        ASSERT_TRUE(DS->Locate("ID", 4));
        if (step.value)
            Store->SetAsString(step.row, step.column, step.value);
        else
            Store->SetNull(step.row, step.column);
        EXPECT_EQ(DS->FieldByName("ID")->AsString(), "4") << "the current record stays";
        EXPECT_EQ(Ids(), step.ids);
    }
    EXPECT_EQ(Store->GetAsString(1, Amount), "77.5");
    EXPECT_TRUE(Store->IsNull(0, Amount));
}

// The new record stands at place 2 while it is being filled in. With no order set, Post stores it
// as the last row, and the cursor follows it from place 2 to place 5.
TEST_F(NDataSetTest, InsertWithoutOrderPostsAtTheEnd) {
    DS->Open();
    DS->SetRecNo(2);
    DS->Insert();
    DS->FieldByName("ID")->SetAsInteger(5);
    DS->FieldByName("CAPTION")->SetAsString("Вставлен");
    DS->Post();
    EXPECT_EQ(DS->FieldByName("ID")->AsString(), "5");
    EXPECT_EQ(DS->RecNo(), 5);
    EXPECT_EQ(Ids(), (Strings{"1", "2", "3", "4", "5"}));
}

// The walks of the sheet exchange: every record edited and posted, over a
// filtered and ordered data set of some thousands of rows.
TEST_F(NDataSetTest, EachEditStartsFromItsOwnRecord) {
    DS->Open();
    DS->Edit();
    DS->FieldByName("CAPTION")->SetAsString("Фонд поддержки");
    DS->FieldByName("AMOUNT")->SetAsString("7,5");
    DS->Post();
    DS->Next();
    DS->Edit();
    EXPECT_EQ(DS->FieldByName("CAPTION")->AsString(), "Региональный фонд развития");
    // The amount typed into record 1 was 7,5. Reading 20 here shows that the second edit was
    // filled from its own record and not from values left by the first.
    EXPECT_EQ(DS->FieldByName("AMOUNT")->AsString(), "20");
    DS->FieldByName("AMOUNT")->SetAsString("21");
    DS->Post();
    EXPECT_EQ(Store->GetAsString(0, 1), "Фонд поддержки");
    EXPECT_EQ(Store->GetAsString(0, 4), "7.5");
    EXPECT_EQ(Store->GetAsString(1, 1), "Региональный фонд развития");
    EXPECT_EQ(Store->GetAsString(1, 4), "21");
    // A record inserted after the edits starts empty.
    DS->Insert();
    for (const char* Name : {"ID", "CAPTION", "BUDGET_ID", "AMOUNT"}) {
        SCOPED_TRACE(Name);
        EXPECT_TRUE(DS->FieldByName(Name)->IsNull());
    }
    DS->Cancel();
    // A refused post keeps what was typed for the next try.
    DS->Edit();
    // Clearing the required caption makes the post fail. The amount is not touched, so the last
    // check also shows that the refused post did not harm the other values.
    DS->FieldByName("CAPTION")->Clear();
    EXPECT_THROW(DS->Post(), EDatabaseError);
    EXPECT_EQ(DS->State(), dsEdit);
    DS->FieldByName("CAPTION")->SetAsString("Фонд развития");
    DS->Post();
    EXPECT_EQ(Store->GetAsString(1, 1), "Фонд развития");
    EXPECT_EQ(Store->GetAsString(1, 4), "21");
}

TEST_F(NDataSetTest, WalkPostingEveryRecord) {
    // The whole table is replaced between BeginUpdate and EndUpdate, while the data set is still
    // closed.
    Store->BeginUpdate();
    Store->Clear();
    constexpr int Rows = 6000;
    // INVESTMENT_FINANCING is 1 for odd i, which are the even IDs, so the filter keeps 3000 of the
    // 6000 rows. BUDGET_ID runs from 0 to 6, which makes the view order differ from the store
    // order.
    for (int i = 0; i < Rows; ++i)
        Store->AddRow({std::to_string(i + 1), "Строка " + std::to_string(Rows - i),
                       std::to_string(i % 7), std::to_string(i % 2)});
    Store->EndUpdate();
    DS->OnFilterRecord = [](TDataSet* ds, bool& Accept) {
        Accept = ds->FieldByName("INVESTMENT_FINANCING")->AsString() == "1";
    };
    DS->SetFiltered(true);
    DS->SetIndexFields("BUDGET_ID;ID");
    DS->Open();
    ASSERT_EQ(DS->RecordCount(), Rows / 2);
    DS->DisableControls();
    int walked = 0;
    for (DS->First(); !DS->Eof(); DS->Next()) {
        // The loop has no Post: Next posts the changed record before it moves. AMOUNT is used by
        // neither the filter nor the order, so posting it doesn't move or hide the record and the
        // walk meets each one once.
        DS->Edit();
        DS->FieldByName("AMOUNT")->SetAsString(DS->FieldByName("ID")->AsString() + ",5");
        ++walked;
    }
    // Posts the edit of the last record if it is still pending when the loop ends, as the sum
    // below needs it in.
    if (DS->State() == dsEdit)
        DS->Post();
    DS->EnableControls();
    EXPECT_EQ(walked, Rows / 2);
    EXPECT_EQ(DS->State(), dsBrowse);
    // The even IDs from 2 to 6000 add up to 3000 * 3001 = 9003000, and the 3000 halves add 1500,
    // which is Rows / 4. The expected sum is 9004500.
    EXPECT_EQ(DS->GetSumAmountBCD("AMOUNT"),
              StrToBcd(std::to_string((Rows / 2) * (Rows / 2 + 1) + Rows / 4)));
}

TEST_F(NDataSetTest, StoreDefinitionsChangeUnderAnOpenDataSet) {
    DS->Open();
    DS->Next();
    DS->Edit();
    DS->FieldByName("CAPTION")->SetAsString("Не сохранится");
    // Removing the first column moves the others down by one. The fields must find their columns
    // again, or CAPTION would read the value of BUDGET_ID.
    Store->FieldDefs().Delete(0);
    EXPECT_EQ(DS->State(), dsBrowse) << "the edit is dropped";
    EXPECT_TRUE(DS->FieldByName("ID")->IsNull()) << "its column went";
    EXPECT_EQ(DS->FieldByName("CAPTION")->AsString(), "Региональный фонд развития");
    EXPECT_EQ(DS->FieldByName("AMOUNT")->AsString(), "20");
}

// The data set stays open while its store is inactive and merely looks empty. Rows replaced in
// that time show up once the store is active again, without another Open.
TEST_F(NDataSetTest, InactiveStoreShowsNothing) {
    DS->Open();
    Store->SetActive(false);
    EXPECT_TRUE(DS->IsEmpty());
    Store->Clear();
    Store->AddRow({"7", "Новый"});
    Store->SetActive(true);
    EXPECT_EQ(Ids(), (Strings{"7"}));
}

TEST_F(NDataSetTest, FieldsAddedByCodeKeepTheirOrder) {
    // The reverse of the store's column order, so the checks below can tell the order of the
    // fields from the order of the columns.
    for (const char* name : {"CAPTION", "ID"}) {
        TField* f = NewFieldOfType(&Owner, Store->FieldDefs().Find(name)->DataType());
        f->SetFieldName(name);
        f->SetDataSet(DS);
    }
    DS->Open();
    ASSERT_EQ(DS->FieldCount(), 2);
    EXPECT_EQ(DS->Fields()[0]->FieldName(), "CAPTION");
    EXPECT_EQ(DS->Fields()[1]->FieldName(), "ID");
    EXPECT_EQ(DS->Fields()[1]->AsString(), "1");
    DS->Close();
    DS->Fields()[1]->SetIndex(0);
    EXPECT_EQ(DS->Fields()[0]->FieldName(), "ID");
    EXPECT_EQ(DS->FieldCount(), 2) << "fields made by code stay after Close";

    // A field whose name matches no column stops Open with an error, and the data set must be left
    // closed and not half open.
    auto* missing = NewComponent<TStringField>(&Owner);
    missing->SetFieldName("NAME");
    missing->SetDataSet(DS);
    try {
        DS->Open();
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'NAME' not found");
    }
    EXPECT_FALSE(DS->Active());
}

// A control's view of a data set: what it heard, in order.
class RecordingLink : public TDataLink {
public:
    // Calls of different kinds go into this one list, so tests can check the order in which they
    // arrive.
    Strings Heard;

protected:
    void ActiveChanged() override { Heard.push_back(Active() ? "active" : "inactive"); }
    void DataSetChanged() override { Heard.push_back("changed"); }
    void DataSetScrolled(int Distance) override {
        Heard.push_back("scrolled " + std::to_string(Distance));
    }
    void EditingChanged() override { Heard.push_back(Editing() ? "editing" : "not editing"); }
    // A null Field means that the record as a whole changed, not one field, and is written as "-".
    void RecordChanged(TField* Field) override {
        Heard.push_back("record " + (Field ? Field->FieldName() : "-"));
    }
    void UpdateData() override { Heard.push_back("update"); }
    void LayoutChanged() override { Heard.push_back("layout"); }
};

// Adds the chain from data set to data source to link. Both ends keep a list of their own, since
// one change can reach the source and the link in different forms.
class DataSourceTest : public NDataSetTest {
protected:
    void SetUp() override {
        // The base SetUp has to run too, because it attaches the store without which DS cannot be
        // opened.
        NDataSetTest::SetUp();
        Source->SetDataSet(DS);
        Source->OnDataChange = [this](TObject*, TField* Field) {
            SourceHeard.push_back("data " + (Field ? Field->FieldName() : std::string("-")));
        };
        Source->OnStateChange = [this](TObject*) {
            // The state is kept as a number. In the lists below 0 is an inactive data set, 1
            // browsing and 2 editing.
            SourceHeard.push_back("state " + std::to_string(Source->State()));
        };
        Source->OnUpdateData = [this](TObject*) { SourceHeard.push_back("update data"); };
        Link.SetDataSource(Source);
    }
    Strings Take(Strings& list) {
        Strings taken;
        taken.swap(list);
        return taken;
    }

    TDataSource* Source = NewComponent<TDataSource>(&Owner);
    RecordingLink Link;
    Strings SourceHeard;
};

TEST_F(DataSourceTest, LinksHearTheDataSet) {
    struct Step {
        const char* name;
        std::function<void()> action;
        Strings link;
        Strings source;
    };
    // Next is reported to the link as a scroll by 1, but First as a general change. In the post
    // step "update" comes first, while the data set is still editing, so controls get to hand over
    // their values before the record is written.
    const Step steps[] = {
        {"open", [&] { DS->Open(); }, {"active"}, {"state 1"}},
        {"next", [&] { DS->Next(); }, {"scrolled 1"}, {"data -"}},
        {"first", [&] { DS->First(); }, {"changed"}, {"data -"}},
        {"edit", [&] { DS->Edit(); }, {"editing", "record -"}, {"state 2", "data -"}},
        {"field",
         [&] { DS->FieldByName("CAPTION")->SetAsString("Другой"); },
         {"record CAPTION"},
         {"data CAPTION"}},
        {"post",
         [&] { DS->Post(); },
         {"update", "not editing", "changed"},
         {"update data", "state 1", "data -"}},
        {"visible", [&] { DS->FieldByName("AMOUNT")->SetVisible(false); }, {"layout"}, {"data -"}},
        {"disabled source",
         [&] {
             // A disabled source looks inactive to its link, so the Next in between is not heard
             // at all. Enabling it again is reported like an opening.
             Source->SetEnabled(false);
             DS->Next();
             Source->SetEnabled(true);
         },
         {"inactive", "active"},
         {"state 0", "state 1"}},
        {"close", [&] { DS->Close(); }, {"inactive"}, {"state 0"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.action();
        EXPECT_EQ(Take(Link.Heard), s.link);
        EXPECT_EQ(Take(SourceHeard), s.source);
    }
}

TEST_F(DataSourceTest, DisableControlsHoldsNotificationsBack) {
    DS->Open();
    Take(Link.Heard);
    Take(SourceHeard);
    // The calls are counted: two DisableControls need two EnableControls, and after the first of
    // them nothing is heard yet.
    DS->DisableControls();
    DS->DisableControls();
    EXPECT_TRUE(DS->ControlsDisabled());
    for (DS->First(); !DS->Eof(); DS->Next()) {
        DS->Edit();
        DS->FieldByName("INVESTMENT_FINANCING")->SetAsString("1");
        DS->Post();
    }
    Store->AddRow({"5", "Без уведомления"});
    DS->EnableControls();
    EXPECT_TRUE(Link.Heard.empty());
    EXPECT_TRUE(SourceHeard.empty());
    DS->EnableControls();
    EXPECT_FALSE(DS->ControlsDisabled());
    // Four edits, a whole walk and an added row come out as a single change. No state is reported,
    // because the data set is browsing again as it was when notifications were stopped.
    EXPECT_EQ(Take(Link.Heard), (Strings{"changed"}));
    EXPECT_EQ(Take(SourceHeard), (Strings{"data -"}));
    // An extra EnableControls with nothing disabled has no effect and sends no second notice.
    DS->EnableControls();
    EXPECT_TRUE(Link.Heard.empty());

    // A state left different while disabled is announced first.
    DS->DisableControls();
    DS->Edit();
    DS->EnableControls();
    EXPECT_EQ(Take(Link.Heard), (Strings{"editing", "changed"}));
    EXPECT_EQ(Take(SourceHeard), (Strings{"state 2", "data -"}));
}

// Frees the data set, the source and the store in turn and checks that whatever pointed to each
// one no longer does.
TEST_F(DataSourceTest, FreedPartsAreDropped) {
    DS->Open();
    Take(Link.Heard);
    TNDataSet* other = NewComponent<TNDataSet>(&Owner);
    other->SetDataStore(Store);
    other->Open();
    // A source belongs to one data set at a time, so this takes it out of the list of DS.
    Source->SetDataSet(other);
    EXPECT_EQ(DS->DataSourceCount(), 0);
    ASSERT_EQ(other->DataSourceCount(), 1);
    EXPECT_EQ(Take(Link.Heard), Strings{}) << "both open: the link stays active";

    other->Free();
    EXPECT_EQ(Source->DataSet(), nullptr);
    EXPECT_EQ(Link.DataSet(), nullptr);
    EXPECT_FALSE(Link.Active());
    EXPECT_EQ(Take(Link.Heard), (Strings{"inactive"}));

    Source->SetDataSet(DS);
    EXPECT_TRUE(Link.Active());
    // The link outlives the source it was attached to, and must drop the pointer and report itself
    // inactive.
    Source->Free();
    EXPECT_EQ(Link.DataSource(), nullptr);
    EXPECT_FALSE(Link.Active());
    EXPECT_EQ(DS->DataSourceCount(), 0);

    // A store freed first closes its data sets.
    Store->Free();
    EXPECT_FALSE(DS->Active());
    EXPECT_EQ(DS->DataStore(), nullptr);
    EXPECT_THROW(DS->Open(), EDatabaseError);
}

// Link.Edit starts an edit and returns true only if the source permits it through AutoEdit, which
// is on unless a test turns it off.
TEST_F(DataSourceTest, AutoEditThroughTheLink) {
    DS->Open();
    EXPECT_TRUE(Link.Edit());
    EXPECT_EQ(DS->State(), dsEdit);
    // Back to browsing, so that the last check shows the refused Link.Edit did not start an edit.
    DS->Cancel();
    Source->SetAutoEdit(false);
    EXPECT_FALSE(Link.Edit());
    EXPECT_EQ(DS->State(), dsBrowse);
}

} // namespace
