// The director workstation: its request and grid, the due-date range, the
// owner and executor filter, executor names and their cache, row colours,
// which actions a row allows, and the parameter texts of the documents and
// tasks it opens.

#include "References/ARMDirectorList_Form.h"

#include "MeasureDocTestKit.h"
#include "References/ARMDirector_Object.h"
#include "support/Fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace MeasureDocTestKit;
using ::testing::ElementsAre;

// Drives the director's list form the way the host and the user would, against a scripted server.
// Each test but the last opens the module through the kernel and works on the form behind it, in
// most cases by moving the data set to a row by ID and reading what the form shows, enables or
// passes on. The list request is answered from RowsReply, so a test changes the rows by assigning
// that string before the load it is meant for. Rows counts those loads, and Openings records the
// documents the form asks for.
class DirectorTest : public MeasureDocTest {
protected:
    void SetUp() override {
        MeasureDocTest::SetUp();
        RowsReply = ReadFixture("References/armdirector_rows.xml");
        // The address of the rule is kept so that tests can count its hits. The lambda reads the
        // member at each request, so a reply assigned after SetUp still takes effect; a copied
        // string would freeze the fixture's rows.
        Rows = &Server.On()
                    .Name("REFERENCE")
                    .RefName("ARMDIRECTOR")
                    .Action("list")
                    .ReplyWith([this](const XmlElement&) { return RowsReply; });
    }

    // The module as the host makes it: by coclass, under its own name.
    TfrmARMDirectorList& Open(bool Show = true) {
        // Assigning Module lets go of the module of an earlier call, so a form reference from that
        // call must not be used once Open runs again.
        Module = Kernel.NewObject("ARMDirectorModule");
        Module->Initialize(&Kernel, nullptr, "ARMDirectorModule", "ARMDIRECTOR", "");
        // The form exists as soon as the module is initialized, before it is shown. Tests that
        // pass false rely on this to set filters ahead of the first request.
        auto& F = *FormOf<TfrmARMDirectorList>(Module.Get());
        if (Show)
            Module->Show();
        return F;
    }
    // Looks up by ID alone, although the store's key also holds the table name, so the rows of a
    // test need distinct IDs. A failed assertion leaves only this helper: the calling test goes
    // on, on whatever row is current.
    static void GoTo(TfrmARMDirectorList& F, int64_t ID) {
        ASSERT_TRUE(F.cds->Locate("ID", Variant(ID))) << "no row " << ID;
    }
    // Collects the rows that pass the client filter, in the data set's order. The walk ends past
    // the last row, so a test that needs a particular row afterwards has to call GoTo.
    static std::vector<int64_t> ShownIDs(TfrmARMDirectorList& F) {
        std::vector<int64_t> IDs;
        for (F.cds->First(); !F.cds->Eof(); F.cds->Next())
            IDs.push_back(F.cdsID->AsLargeInt());
        return IDs;
    }
    // Enters the text as the user's own input, in contrast to SetDate, with which the tests
    // prepare the starting state. An empty text clears the edit.
    static void TypeDate(TZCDateEdit* Edit, const std::string& Text) {
        ASSERT_TRUE(Edit->TypeByUser(Text));
    }

    // What the server answers to the list request, read when it is sent.
    std::string RowsReply;
    // Not owned: the rule belongs to Server, and the pointer is null until SetUp has run.
    ScriptedServer::Rule* Rows = nullptr;
};

TEST_F(DirectorTest, TheModuleListsTheMeasuresOfTheBudget) {
    TfrmARMDirectorList& F = Open();
    // With no filter set, the empty ones are left out of the request altogether, while the
    // unchecked box is still sent, as "0".
    Server.ExpectRequests(
        {R"(<REFERENCE ref_name="ARMDIRECTOR" action="list" DOCUMENTCLASS_ID_LIST="180,181")"
         R"( BUDGET_ID="70" DISABLE_TASK_DOC="0"/>)"});
    EXPECT_EQ(F.Caption(), "Ведение и контроль комплекса мероприятий");
    EXPECT_EQ(F.EditorName(), "ARMDIRECTOR");
    EXPECT_THAT(F.UsedClasses(), ElementsAre(180, 181));
    // Sorting by ID would put 601 last; here the task follows 501, the measure it belongs to.
    EXPECT_THAT(ShownIDs(F), ElementsAre(501, 601, 502, 503)) << "in line order";
    std::vector<std::string> Titles;
    // Field and title are joined into one string, so a single comparison fixes the order, the
    // binding and the caption of the visible columns.
    for (TColumnEh* Column : F.Grid->VisibleColumns())
        Titles.push_back(Column->FieldName() + ":" + Column->Title()->Caption());
    EXPECT_THAT(Titles, ElementsAre("DOC_NUMBER:№ п/п", "CAPTION:Наименование",
                                    "DATE:Дата создания", "SCHEDULE_DATE:Срок исполнения",
                                    "EXECUTERS_LIST:Исполнители", "luOwnerName:Владелец",
                                    "DocStatus_Name:Состояние", "REMARK:Комментарий"));
    EXPECT_EQ(F.Grid->FooterRowCount(), 0);
    // With the table name in the key, rows of different tables may carry the same ID without
    // colliding.
    EXPECT_EQ(F.DataStore()->PrimaryIndex()->Fields(), "TABLE_NAME;ID");
    EXPECT_EQ(F.DataStore()->GetHeadValue("RECORD_COUNT"), "4");
    EXPECT_EQ(F.edtDocStatus->ReferenceParams(), "68,9,67,66");
    for (TReferenceEdit* Edit : {F.edtOwner, F.edtExecuters, F.edtDateName}) {
        SCOPED_TRACE(Edit->Name());
        EXPECT_EQ(Edit->ReferenceParams(), "MULTISELECT=1");
        EXPECT_EQ(Edit->KeyFieldName(), "ID");
    }
    EXPECT_EQ(F.edtOwner->RefName(), "SYSUSER");
    EXPECT_EQ(F.edtOwner->ResultFieldName(), "REALNAME");
    EXPECT_EQ(F.edtDateName->RefName(), "PL_DATE_NAMES");
    EXPECT_EQ(F.edtDateName->ResultFieldName(), "CAPTION");

    GoTo(F, 501);
    EXPECT_EQ(F.Grid->GetCellText(F.Grid->ColumnByName("DOC_NUMBER")), "12");
    EXPECT_EQ(F.cdsDOC_NUMBER->AsString(), "   12") << "the stored number keeps its blanks";
    EXPECT_EQ(F.Grid->GetCellText(F.Grid->ColumnByName("SCHEDULE_DATE")), "01.02.2016 10:00");
    EXPECT_EQ(F.Grid->GetCellText(F.Grid->ColumnByName("luOwnerName")), "Петров П.П.");
    EXPECT_EQ(F.Grid->GetCellText(F.Grid->ColumnByName("DocStatus_Name")), "Исполнен");
    // Row 503 has no owner, so the lookup column must give an empty cell.
    GoTo(F, 503);
    EXPECT_EQ(F.Grid->GetCellText(F.Grid->ColumnByName("luOwnerName")), "");
}

TEST_F(DirectorTest, EveryFilterTravelsWithTheRequest) {
    // Opened without showing, so that the changes below gather in the edits and go out together in
    // the first request.
    TfrmARMDirectorList& F = Open(false);
    F.edtDocDateFrom->SetDate(At(2016, 1, 1));
    F.edtDocDateTo->SetDate(At(2016, 12, 31));
    F.edtDocStatus->SetValue(Variant("9,66"));
    F.edtStartDate->SetDate(At(2016, 2, 1));
    F.edtFinishDate->SetDate(At(2016, 3, 31));
    F.edtOwner->SetValue(Variant("3,7"));
    F.edtDateName->SetValue(Variant("12,14"));
    F.chkDisableTaskDoc->SetChecked(true);
    EXPECT_EQ(Server.RequestCount(), 0u) << "nothing is loaded before the list is shown";
    Module->Show();
    Server.ExpectRequests(
        {R"(<REFERENCE ref_name="ARMDIRECTOR" action="list" DOCUMENTCLASS_ID_LIST="180,181")"
         R"( BUDGET_ID="70" DATE_FROM="2016-01-01" DATE_TO="2016-12-31" DISPSTATUS_ID="9,66")"
         R"( START_DATE="2016-02-01" FINISH_DATE="2016-03-31" OWNER_ID_LIST="3,7")"
         R"( DATE_NAME_LIST="12,14" DISABLE_TASK_DOC="1"/>)"});

    // Cleared filters leave the request; the others keep their order.
    Server.Clear();
    F.edtStartDate->SetDate(0);
    // Drops what clearing the date sent. The expectation below then sees just the request caused
    // by clearing the owner, which must lack both START_DATE and OWNER_ID_LIST.
    Server.Clear();
    F.edtOwner->Clear();
    Server.ExpectRequests(
        {R"(<REFERENCE ref_name="ARMDIRECTOR" action="list" DOCUMENTCLASS_ID_LIST="180,181")"
         R"( BUDGET_ID="70" DATE_FROM="2016-01-01" DATE_TO="2016-12-31" DISPSTATUS_ID="9,66")"
         R"( FINISH_DATE="2016-03-31" DATE_NAME_LIST="12,14" DISABLE_TASK_DOC="1"/>)"});
}

// The edit the user typed into wins, and the other one follows when the range would be reversed:
// typing 20.02 as the start of 01.02 to 10.02 moves the finish to 20.02. The two sides differ when
// the other edit is empty: a start fills an empty finish, but a finish leaves an empty start
// alone.
TEST_F(DirectorTest, TheDueDateRangeStaysOrdered) {
    struct Case {
        const char* Name;
        // In the four date texts that are set or expected, an empty string stands for an edit
        // without a date.
        std::string Start;
        std::string Finish;
        bool SetStart; // which edit the user types into
        std::string Typed;
        std::string NewStart;
        std::string NewFinish;
    };
    const std::vector<Case> Cases = {
        {"a start after the finish moves the finish", "01.02.2016", "10.02.2016", true,
         "20.02.2016", "20.02.2016", "20.02.2016"},
        {"a start before the finish moves nothing", "01.02.2016", "10.02.2016", true, "05.02.2016",
         "05.02.2016", "10.02.2016"},
        {"a start on the finish moves nothing", "01.02.2016", "10.02.2016", true, "10.02.2016",
         "10.02.2016", "10.02.2016"},
        {"a start without a finish fills the finish", "", "", true, "05.02.2016", "05.02.2016",
         "05.02.2016"},
        {"a finish before the start moves the start", "10.02.2016", "20.02.2016", false,
         "01.02.2016", "01.02.2016", "01.02.2016"},
        {"a finish without a start changes nothing", "", "", false, "01.02.2016", "", "01.02.2016"},
        {"a finish after the start moves nothing", "10.02.2016", "20.02.2016", false, "25.02.2016",
         "10.02.2016", "25.02.2016"},
        {"clearing the start moves nothing", "10.02.2016", "20.02.2016", true, "", "",
         "20.02.2016"},
        {"clearing the finish moves nothing", "10.02.2016", "20.02.2016", false, "", "10.02.2016",
         ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new form for each case, so no range is carried over from the case before.
        TfrmARMDirectorList& F = Open();
        F.edtStartDate->SetDate(C.Start.empty() ? TDateTime() : StrToDate(C.Start));
        F.edtFinishDate->SetDate(C.Finish.empty() ? TDateTime() : StrToDate(C.Finish));
        // Counted after the starting dates are set, so that reloads caused by the preparation stay
        // out of the difference.
        const size_t Before = Rows->Hits();
        TypeDate(C.SetStart ? F.edtStartDate : F.edtFinishDate, C.Typed);
        EXPECT_EQ(F.edtStartDate->Text(), C.NewStart);
        EXPECT_EQ(F.edtFinishDate->Text(), C.NewFinish);
        // Holds also where the typed date moves the other edit: two edits change, yet the list is
        // requested once.
        EXPECT_EQ(Rows->Hits(), Before + 1) << "one reload for the user's change";
    }
}

// The scripted server returns the same four rows whatever the request says, so any difference in
// the shown rows comes from the form's own filter. A row with an empty owner or executor list
// passes that filter: owner 3 drops 601 (owner 7) and 502 (owner 5) but keeps 503, which has none.
TEST_F(DirectorTest, OwnersAndExecutorsFilterTheRowsOnTheClient) {
    struct Case {
        const char* Name;
        // Owners and Executors are comma-separated user IDs; an empty string means the filter is
        // not set.
        std::string Owners;
        std::string Executors;
        std::vector<int64_t> Shown;
    };
    // Rows: 501 owner 3, executors 3,7; 601 owner 7, executors 3,7;
    // 502 owner 5, no executors; 503 no owner, executor 5.
    const std::vector<Case> Cases = {
        {"no filter", "", "", {501, 601, 502, 503}},
        {"owner 3: rows without an owner pass", "3", "", {501, 503}},
        {"owners 5 and 7", "5,7", "", {601, 502, 503}},
        {"executor 7: rows without executors pass", "", "7", {501, 601, 502}},
        {"executor 5", "", "5", {502, 503}},
        {"executor 4: nobody's", "", "4", {502}},
        {"owner 3 and executor 5", "3", "5", {503}},
        {"a part of an identifier is no match", "", "37", {502}},
    };
    // One form serves all the cases, which works because each case sets both filters and so
    // replaces those of the one before.
    TfrmARMDirectorList& F = Open();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // An unset filter is given as null, not as an empty string. After this line the executor
        // filter is still that of the previous case, so the rows are read only once both are set.
        F.edtOwner->SetValue(C.Owners.empty() ? Variant::MakeNull() : Variant(C.Owners));
        F.edtExecuters->SetValue(C.Executors.empty() ? Variant::MakeNull() : Variant(C.Executors));
        EXPECT_EQ(ShownIDs(F), C.Shown);
    }
}

// The cache is keyed by the raw ID list, not by the row, so 501 and 601 share the entry "3,7". Row
// 501 has to be read before the user is renamed, otherwise the old name would never get into the
// cache.
TEST_F(DirectorTest, ExecutorNamesAreCachedUntilTheRefresh) {
    TfrmARMDirectorList& F = Open();
    TColumnEh* Executors = F.Grid->ColumnByName("EXECUTERS_LIST");
    GoTo(F, 501);
    // Names containing a blank come out in quotes, single words such as the one of row 503 do not.
    EXPECT_EQ(F.Grid->GetCellText(Executors), "\"Петров П.П.\",\"Сидорова Анна\"");
    EXPECT_EQ(F.ExecutersMap().Values("3,7"), "\"Петров П.П.\",\"Сидорова Анна\"");
    GoTo(F, 503);
    EXPECT_EQ(F.Grid->GetCellText(Executors), "Кузнецов");
    GoTo(F, 502);
    EXPECT_EQ(F.Grid->GetCellText(Executors), "");
    // The entries are "3,7" and "5"; the empty list of row 502 adds none.
    EXPECT_EQ(F.ExecutersMap().Count(), 2);

    // A renamed user: the second row with the same list is served from the cache.
    SysDM().SysUser->SetAsString(2, SysDM().SysUser->GetFieldIndex("REALNAME"), "Сидорова-Белова");
    GoTo(F, 601);
    EXPECT_EQ(F.Grid->GetCellText(Executors), "\"Петров П.П.\",\"Сидорова Анна\"");
    F.RefreshAction->Execute();
    // The reload itself resolves no names: the map stays empty until a cell is read again, and
    // then picks up the new name.
    EXPECT_EQ(F.ExecutersMap().Count(), 0);
    GoTo(F, 601);
    EXPECT_EQ(F.Grid->GetCellText(Executors), "\"Петров П.П.\",Сидорова-Белова");
}

TEST_F(DirectorTest, AnUnknownExecutorShowsAnEmptyName) {
    // Set before Open, because showing the module already loads the list.
    RowsReply =
        R"(<LIST><ARMDIRECTOR LINE_NUMBER="1" ID="1" TABLE_NAME="T" EXECUTERS_LIST="7,99,3"/></LIST>)";
    TfrmARMDirectorList& F = Open();
    // Names keep the order of the IDs in the list, 7 before 3. The unknown 99 leaves an empty
    // place between two commas, so the positions still match.
    EXPECT_EQ(F.cdsEXECUTERS_LIST->DisplayText(), "\"Сидорова Анна\",,\"Петров П.П.\"");
}

// The status colour gives way only when the row is selected and the grid has the focus at the same
// time; either condition alone keeps it.
TEST_F(DirectorTest, RowsAreColouredByTheirStatus) {
    struct Case {
        const char* Name;
        int64_t Row;
        TGridDrawState State;
        bool GridFocused;
        TColor Background;
    };
    const TColor Window = clWindow;
    const std::vector<Case> Cases = {
        {"status 9", 501, {}, false, 65280},
        {"status 66", 601, {}, true, 16776960},
        {"the selected row without the focus", 501, {gdSelected}, false, 65280},
        {"the selected row of the focused grid", 501, {gdSelected}, true, Window},
        {"a status without a colour", 503, {}, false, Window},
        {"a row without a status", 502, {}, false, Window},
    };
    TfrmARMDirectorList& F = Open();
    TColumnEh* Column = F.Grid->ColumnByName("CAPTION");
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        GoTo(F, C.Row);
        // The focus is placed explicitly in both branches, since an earlier case may have left it
        // on the grid.
        if (C.GridFocused)
            F.Grid->SetFocus();
        else
            F.edtStartDate->SetFocus();
        TFont Font;
        // The handler receives the background by reference. It starts as the window colour, so a
        // row without a status colour is recognised by the value staying untouched.
        TColor Background = Window;
        F.GridGetCellParams(F.Grid, Column, &Font, Background, C.State);
        EXPECT_EQ(Background, C.Background);
    }
}

// A document in use elsewhere blocks editing only; copying it or making a task for it stays
// possible. A task row offers no further task, and a measure without a document offers none of the
// three actions.
TEST_F(DirectorTest, WhatARowAllows) {
    struct Case {
        const char* Name;
        int64_t Row;
        // Whether the row's ID is entered among the used documents before the actions are updated.
        bool Used;
        bool Edit;
        bool Copy;
        bool Task;
    };
    const std::vector<Case> Cases = {
        {"a measure document", 501, false, true, true, true},
        {"a measure document open elsewhere", 501, true, false, true, true},
        {"a task", 601, false, true, true, false},
        {"a task open elsewhere", 601, true, false, true, false},
        {"a measure without a document", 502, false, false, false, false},
    };
    TfrmARMDirectorList& F = Open();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The list of used documents is shared beyond the form, so it is emptied before each case.
        // The last case adds nothing and leaves it empty.
        Clientobject::UsedDocs().Clear();
        if (C.Used)
            Clientobject::UsedDocs().Add(C.Row);
        GoTo(F, C.Row);
        // The actions are re-evaluated by hand after the move; without this the checks could read
        // the state of the previous row.
        F.ActionList->UpdateAll();
        EXPECT_EQ(F.EditAction->Enabled(), C.Edit);
        EXPECT_EQ(F.NewCopyAction->Enabled(), C.Copy);
        EXPECT_EQ(F.actCreateTaskDoc->Enabled(), C.Task);
    }

    // An empty list leaves no current row. The actions must then be off, and the parameter text
    // must still be complete, with zeros for the row's values and class 180 as the default.
    RowsReply = "<LIST/>";
    F.RefreshAction->Execute();
    F.ActionList->UpdateAll();
    EXPECT_FALSE(F.EditAction->Enabled());
    EXPECT_FALSE(F.NewCopyAction->Enabled());
    EXPECT_FALSE(F.actCreateTaskDoc->Enabled());
    EXPECT_EQ(F.GetEditParams(),
              "DOCUMENTCLASS_ID=180,ZC_MEASUREDOC_ID=0,ZC_MEASUREDOC_DOCUMENT_ID=0,"
              "ZC_MEASUREDOC_DOCUMENTCLASS_ID=180,ZC_MEASUREDOC_PL_MEASURE_GROUP_ID=0");
}

TEST_F(DirectorTest, TheNewButtonOffersAMeasureDocumentAndATask) {
    TfrmARMDirectorList& F = Open();
    EXPECT_TRUE(F.NewCopyAction->Visible());
    EXPECT_EQ(F.NewButton->Style(), tbsDropDown);
    ASSERT_EQ(F.NewButton->DropdownMenu(), F.pmNew);
    ASSERT_EQ(F.pmNew->Items()->Count(), 2);
    EXPECT_EQ(F.pmNew->Items()->Items(0)->Caption(), "Cоздать документ Мероприятие");
    EXPECT_TRUE(F.pmNew->Items()->Items(0)->Default());
    EXPECT_EQ(F.pmNew->Items()->Items(1)->Caption(), "Cоздать документ Задача");

    F.pmNew->Items()->Items(0)->Click();
    ASSERT_EQ(Openings.size(), 1u);
    EXPECT_EQ(Openings[0].ClassName, "ARMDIRECTOR");
    EXPECT_EQ(Openings[0].Action, "new");
    // The same text that row 501 gives for editing, with DocAction=Insert appended. The measure
    // fields are 0 because a new measure document has no parent measure.
    EXPECT_EQ(
        Openings[0].Params,
        "DOCUMENTCLASS_ID=180,ZC_MEASUREDOC_ID=0,ZC_MEASUREDOC_DOCUMENT_ID=0,"
        "ZC_MEASUREDOC_DOCUMENTCLASS_ID=180,ZC_MEASUREDOC_PL_MEASURE_GROUP_ID=31,DocAction=Insert");
}

// Opening the popup adds a separator and the task item behind the menu's own items, or takes them
// away again. The cases alternate between the two, so a leftover or doubled pair would show up in
// the count.
TEST_F(DirectorTest, TheTaskItemJoinsThePopupForOneMeasureDocument) {
    struct Case {
        const char* Name;
        int64_t Row;
        std::vector<int64_t> Marked;
        bool Offered;
    };
    const std::vector<Case> Cases = {
        {"a measure document", 501, {}, true},
        {"a task", 601, {}, false},
        {"a measure without a document", 502, {}, false},
        {"several rows marked", 501, {501, 503}, false},
        {"a measure document again", 503, {}, true},
    };
    TfrmARMDirectorList& F = Open();
    // Taken before the first popup, so it counts the menu's own items and is also the index at
    // which the separator must appear.
    const int Own = F.mnu_popup->Items()->Count();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        F.Grid->SelectedRows().Clear();
        for (int64_t ID : C.Marked) {
            // Marking applies to the current row, so the cursor has to move first.
            GoTo(F, ID);
            F.Grid->SelectedRows().SetCurrentRowSelected(true);
        }
        // Marking leaves the cursor on the last marked row, 503 in the case with two marks, so the
        // row under test is selected afterwards.
        GoTo(F, C.Row);
        F.mnu_popup->Popup(0, 0);
        TMenuItem* Items = F.mnu_popup->Items();
        // A fatal check, because the indexes below exist only if the count is right.
        ASSERT_EQ(Items->Count(), Own + (C.Offered ? 2 : 0));
        if (C.Offered) {
            EXPECT_TRUE(Items->Items(Own)->IsLine());
            EXPECT_EQ(Items->Items(Own + 1)->Action(), F.actCreateTaskDoc);
            EXPECT_EQ(Items->Items(Own + 1)->Caption(), "Cоздать документ Задача");
        }
    }
}

// The ZC_MEASUREDOC_ID fields name the parent, not the row: a measure gets zeros, while task 601
// gets its parent 501 with document 9001. DOCUMENTCLASS_ID stays 180 even for the task, whose own
// class is 181. Row 502 yields a text as well, although its edit action is disabled.
TEST_F(DirectorTest, ARowOpensWithItsMeasureContext) {
    struct Case {
        const char* Name;
        int64_t Row;
        std::string Params;
    };
    const std::vector<Case> Cases = {
        {"a measure document", 501,
         "DOCUMENTCLASS_ID=180,ZC_MEASUREDOC_ID=0,ZC_MEASUREDOC_DOCUMENT_ID=0,"
         "ZC_MEASUREDOC_DOCUMENTCLASS_ID=180,ZC_MEASUREDOC_PL_MEASURE_GROUP_ID=31"},
        {"a task: its parent measure", 601,
         "DOCUMENTCLASS_ID=180,ZC_MEASUREDOC_ID=501,ZC_MEASUREDOC_DOCUMENT_ID=9001,"
         "ZC_MEASUREDOC_DOCUMENTCLASS_ID=180,ZC_MEASUREDOC_PL_MEASURE_GROUP_ID=31"},
        {"a measure of another group", 502,
         "DOCUMENTCLASS_ID=180,ZC_MEASUREDOC_ID=0,ZC_MEASUREDOC_DOCUMENT_ID=0,"
         "ZC_MEASUREDOC_DOCUMENTCLASS_ID=180,ZC_MEASUREDOC_PL_MEASURE_GROUP_ID=32"},
    };
    TfrmARMDirectorList& F = Open();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        GoTo(F, C.Row);
        EXPECT_EQ(F.GetEditParams(), C.Params);
    }

    GoTo(F, 601);
    F.EditAction->Execute();
    ASSERT_EQ(Openings.size(), 1u);
    // The object's name is built from the list's name and the row ID.
    EXPECT_EQ(Openings[0].Name, "ARMDIRECTOR_601");
    EXPECT_EQ(Openings[0].Action, "load 601");
    EXPECT_EQ(Openings[0].Params,
              "DOCUMENTCLASS_ID=180,ZC_MEASUREDOC_ID=501,ZC_MEASUREDOC_DOCUMENT_ID=9001,"
              "ZC_MEASUREDOC_DOCUMENTCLASS_ID=180,ZC_MEASUREDOC_PL_MEASURE_GROUP_ID=31");
}

TEST_F(DirectorTest, ACopyIsOfTheRowsOwnClass) {
    TfrmARMDirectorList& F = Open();
    GoTo(F, 601);
    F.NewCopyAction->Execute();
    ASSERT_EQ(Openings.size(), 1u);
    EXPECT_EQ(Openings[0].Name, "ARMDIRECTOR_copy_601");
    // Unlike an edit, a copy carries the class of the row, 181 for a task, while the parent's
    // class in ZC_MEASUREDOC_DOCUMENTCLASS_ID remains 180.
    EXPECT_EQ(Openings[0].Params,
              "DOCUMENTCLASS_ID=181,ZC_MEASUREDOC_ID=501,ZC_MEASUREDOC_DOCUMENT_ID=9001,"
              "ZC_MEASUREDOC_DOCUMENTCLASS_ID=180,ZC_MEASUREDOC_PL_MEASURE_GROUP_ID=31,DocAction="
              "InsertCopy");
    // The row's class applies to the copy alone. Afterwards the form's class is back at -1 and the
    // next parameter text starts with 180 again; otherwise later openings would inherit the class
    // of the copied task.
    EXPECT_EQ(F.DocumentClass(), -1);
    // Twenty characters cover exactly "DOCUMENTCLASS_ID=180".
    EXPECT_EQ(F.GetEditParams().substr(0, 20), "DOCUMENTCLASS_ID=180");
}

// Here the current row itself is the parent, so its ID goes into ZC_MEASUREDOC_ID, where the edit
// text of the same row has 0. Three numbers must be kept apart: row 501, its document 9001 and its
// measure 801.
TEST_F(DirectorTest, ATaskIsMadeForTheRowsMeasure) {
    struct Case {
        const char* Name;
        int64_t Row;
        // Ends in the measure's number, not the row's. This name is what lets a second request for
        // the same measure find the open task.
        std::string ChildName;
        std::string Params;
    };
    const std::vector<Case> Cases = {
        {"measure 801", 501, "_InsertToZCMeasureDoc_801",
         "ZC_MEASUREDOC_ID=501,ZC_MEASUREDOC_DOCUMENT_ID=9001,ZC_MEASUREDOC_DOCUMENTCLASS_ID=180,"
         "ZC_MEASUREDOC_PL_MEASURE_GROUP_ID=31"},
        {"measure 804", 503, "_InsertToZCMeasureDoc_804",
         "ZC_MEASUREDOC_ID=503,ZC_MEASUREDOC_DOCUMENT_ID=9003,ZC_MEASUREDOC_DOCUMENTCLASS_ID=180,"
         "ZC_MEASUREDOC_PL_MEASURE_GROUP_ID=31"},
    };
    TfrmARMDirectorList& F = Open();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        GoTo(F, C.Row);
        EXPECT_EQ(F.TaskDocChildName(), C.ChildName);
        EXPECT_EQ(F.TaskDocParams(), C.Params);
    }

    GoTo(F, 501);
    F.actCreateTaskDoc->Execute();
    ASSERT_EQ(Openings.size(), 1u);
    EXPECT_EQ(Openings[0].ClassName, "TASKDOC");
    EXPECT_EQ(Openings[0].Name, "_InsertToZCMeasureDoc_801");
    EXPECT_EQ(Openings[0].Owner, "TASKDOC") << "the kernel's object of the class owns it";
    EXPECT_EQ(Openings[0].Params, Cases[0].Params);
    EXPECT_EQ(Openings[0].Shown, 1);

    // The same measure again: the open task is shown, none is made.
    F.actCreateTaskDoc->Execute();
    // Still one opening, and its show count goes from 1 to 2.
    ASSERT_EQ(Openings.size(), 1u);
    EXPECT_EQ(Openings[0].Shown, 2);

    // Not for a task row.
    GoTo(F, 601);
    F.actCreateTaskDoc->Execute();
    // The action is disabled on a task row, so executing it adds no opening.
    EXPECT_EQ(Openings.size(), 1u);
}

// The registry knows the classes with a leading T, while the kernel creates them by coclass names
// without it.
TEST_F(DirectorTest, TheThreeClassesAreServedByName) {
    EXPECT_EQ(Registry.Count(), 3u);
    for (const char* Name :
         {"TZCMeasureDocSheludeDocument", "TZCMeasureDocDateDocument", "TARMDirectorModule"})
        EXPECT_TRUE(Registry.IsRegistered(Name)) << Name;
    EXPECT_EQ(Com.Factories().size(), 3u);
    ComPtr<IClientObject> Director = Kernel.NewObject("ARMDirectorModule");
    // The director is a plain module: it must offer neither the document nor the reference
    // interface, unlike the two document classes made below.
    EXPECT_FALSE(Director.As<IDocument>());
    EXPECT_FALSE(Director.As<IReference>());
    // Scripted ahead of the loop, so that a request for this list made while a document is being
    // created is answered with an empty one.
    Server.On().Name("REFERENCE").RefName("ZC_MEASUREDOC_DATE").Reply("<LIST/>");
    for (const char* Document : {"ZCMeasureDocSheludeDocument", "ZCMeasureDocDateDocument"}) {
        SCOPED_TRACE(Document);
        ComPtr<IDocument> Made = Kernel.CreateObject(Document, nullptr, "", "MODEL=1");
        EXPECT_TRUE(Made);
    }
}

} // namespace
