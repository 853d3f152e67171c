// Filter changes of the workstation: the unsaved-changes questions, the
// accepted filter, the load parameters; the presets of the host; the column
// menu; the second window and the picker's operations.

#include "ParamValTestKit.h"

#include <gmock/gmock.h>

using namespace ParamValTestKit;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Both questions are compared as whole texts and also tie a queued answer to its question, so any
// change of wording in the window has to be repeated here.
const char* const SaveQuestion = "Имеются несохраненные изменения. Список будет очищен. Сохранить изменения ?";
const char* const RefreshQuestion =
    "Имеются несохраненные изменения, которые будут потеряны.Вы уверены, что хотите произвести "
    "обновление данных?";

class FilterTest : public Workstation {
protected:
    // Filled in the constructor, so the rows are there before any window opens. Each key is
    // fund/period and has its own set of budgets and values, so the lines in the grid tell which
    // filter was really loaded.
    FilterTest() {
        Rows["7/0"] = {Row("1", "101", {{"PARAMVAL1", "5"}}), Row("2", "102", {{"PARAMVAL1", "6"}})};
        Rows["15/0"] = {Row("3", "103", {{"PARAMVAL1", "9"}})};
        Rows["7/1"] = {Row("4", "101", {{"PARAMVAL1", "8"}})};
    }

    // Each request in short: "list 15/0", "perform 7/0", "totals 15/0".
    std::vector<std::string> Requests() const {
        // Reduces the recorded requests to action and filter, in the order they were sent. That
        // order matters: a save has to come before the list that replaces the rows.
        std::vector<std::string> Result;
        for (const std::string& Text : Server.Requests()) {
            const XmlElement R = Xmlutils::LoadFromXML(Text);
            // A TASK element wraps the request proper as its first child, and the fund, the period
            // and the action are attributes of that child. The totals request is recognized by its
            // tag and gets the short name "totals" instead of its action.
            const XmlElement Ref = R.TagName() == "TASK" ? R.FirstChildElement() : R;
            const std::string Filter = Ref.GetAttribute("ZC_FUND_ID") + "/" + Ref.GetAttribute("PERIOD");
            if (R.TagName() == "ZC_PARAMVAL_TOTALS")
                Result.push_back("totals " + Filter);
            else
                Result.push_back(Ref.GetAttribute("action") + " " + Filter);
        }
        return Result;
    }
};

// Without changes a new choice loads at once. With changes, another fund or year first brings the
// save question: Yes saves under the old filter and loads the new one, No drops the changes and
// loads. Cancel puts the edit back and leads to the refresh question, where OK reloads the old
// filter and Cancel leaves everything as it was. Choosing the same fund skips the save question
// and goes straight to the refresh question.
TEST_F(FilterTest, TheFilterChangeMatrix) {
    struct Case {
        const char* name;
        bool modified;                                    // the user typed a value first
        // Receives the fixture as well as the window, because choosing a fund goes through the
        // fixture's Choose; changing the year needs only the window.
        std::function<void(FilterTest&, TfrmZCParamValList&)> change;
        std::vector<int> answers;                         // to the questions, in order
        std::vector<std::string> questions;
        std::vector<std::string> requests;
        // The accepted fund and the text of the edit are kept apart, since the edit can show a
        // choice that was not accepted. After a Cancel both must be 7 again.
        std::string acceptedFund, fundEdit, acceptedPeriod;
        std::vector<std::string> lines;
        bool stillModified;
    };
    // Makes the change step for one fund. The inner lambda copies the pointer, which stays valid
    // because the callers pass string literals.
    const auto Fund = [](const char* ID) {
        return [ID](FilterTest& T, TfrmZCParamValList& F) { T.Choose(F.edtZCFund, ID); };
    };
    // The list index doubles as the PERIOD value, so Year(1) loads the rows of "7/1".
    const auto Year = [](int Index) {
        return [Index](FilterTest&, TfrmZCParamValList& F) { F.edtPeriod->SelectByUser(Index); };
    };
    const std::vector<Case> cases = {
        {"no changes: the new fund loads without a question", false, Fund("15"), {}, {},
         {"list 15/0", "totals 15/0"}, "15", "15", "0", {"103:9"}, false},
        {"no changes, the same fund: asks nothing and reads the lines again", false, Fund("7"), {}, {},
         {"list 7/0", "totals 7/0"}, "7", "7", "0", {"101:5", "102:6"}, false},
        {"changes, the same fund: only the refresh question; declined, nothing reloads", true,
         Fund("7"), {IDCANCEL}, {RefreshQuestion}, {}, "7", "7", "0", {"101:12", "102:6"}, true},
        {"changes, Yes: saved under the old fund, then the new one loads", true, Fund("15"), {IDYES},
         {SaveQuestion}, {"perform 7/0", "list 15/0", "totals 15/0"}, "15", "15", "0", {"103:9"}, false},
        {"changes, No: dropped, the new fund loads", true, Fund("15"), {IDNO}, {SaveQuestion},
         {"list 15/0", "totals 15/0"}, "15", "15", "0", {"103:9"}, false},
        {"changes, Cancel: the fund goes back; OK reloads it, dropping the changes", true, Fund("15"),
         {IDCANCEL, IDOK}, {SaveQuestion, RefreshQuestion}, {"list 7/0", "totals 7/0"}, "7", "7", "0",
         {"101:5", "102:6"}, false},
        {"changes, Cancel, Cancel: the grid and the filter stay", true, Fund("15"), {IDCANCEL, IDCANCEL},
         {SaveQuestion, RefreshQuestion}, {}, "7", "7", "0", {"101:12", "102:6"}, true},
        {"the planning year, no changes", false, Year(1), {}, {}, {"list 7/1", "totals 7/1"}, "7", "7",
         "1", {"101:8"}, false},
        {"the planning year, changes, Cancel, Cancel: the year goes back", true, Year(1),
         {IDCANCEL, IDCANCEL}, {SaveQuestion, RefreshQuestion}, {}, "7", "7", "0", {"101:12", "102:6"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a window of its own, so edits and an accepted filter do not carry over
        // to the next one.
        TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
        // Changes budget 101 from 5 to 12. A later "101:12" means the typed value survived,
        // "101:5" that the lines were read again.
        if (c.modified)
            Type(F, "101", "PARAMVAL1_TOTAL", "12");
        // Opening the window sends requests too. Both logs are emptied here so that only the
        // effects of the change are compared.
        Server.Clear();
        User.ClearShown();
        // The answers are queued before the change because the questions appear while it is still
        // running.
        for (int Answer : c.answers)
            User.AnswerMessage(Answer);
        c.change(*this, F);
        EXPECT_EQ(User.ShownTexts(), c.questions);
        EXPECT_EQ(Requests(), c.requests);
        EXPECT_EQ(VarToStr(F.AcceptedFilter().Fund), c.acceptedFund);
        EXPECT_EQ(F.edtZCFund->ValueText(), c.fundEdit);
        EXPECT_EQ(VarToStr(F.AcceptedFilter().Period), c.acceptedPeriod);
        // The comparison works because the index of a year equals its PERIOD value. It catches a
        // year list left on the refused choice while the filter has gone back.
        EXPECT_EQ(IntToStr(F.edtPeriod->ItemIndex()), c.acceptedPeriod) << "the year shown is the accepted one";
        EXPECT_EQ(Lines(F), c.lines);
        EXPECT_EQ(F.IsLinesModified(), c.stillModified);
    }
}

// One opening text with every filter value set is followed into three places: the list request,
// the totals request and the parameters of the lines editor. All the values differ, so two swapped
// ones would show.
TEST_F(FilterTest, TheLinesLoadForTheAcceptedFilter) {
    TfrmZCParamValList& F = Open("PARAMVALTYPE=5,FUNDID=20,VERID=4,PERIOD=2,DEPTAFFILIATIONID=8,EXPENSETYPEID=6");
    // ListRequest takes fund, version, type, period, branch and expense type in this order, which
    // is not the order of the opening text.
    Server.ExpectRequests({ListRequest("20", "4", "5", "2", "8", "6"),
                           R"(<ZC_PARAMVAL_TOTALS action="get_totals" ZC_VER_ID="4" ZC_FUND_ID="20")"
                           R"( ZC_PARAMVALTYPE_ID="5" PL_DEPTAFFILIATION_ID="8" PERIOD="2" EXPENSETYPE_ID="6")"
                           R"( OUT=")" + [] {
                               // In the totals store's order: the amounts, then the columns.
                               std::string Out = "VALAMOUNT,NPAMOUNT";
                               // OUT names 72 fields, the two amounts and then PARAMVAL1 to
                               // PARAMVAL70. The lambda is called on the spot, so its text becomes
                               // part of the expected request.
                               for (int N = 1; N <= 70; ++N)
                                   Out += ",PARAMVAL" + std::to_string(N);
                               return Out;
                           }() + R"("/>)"});
    // The editor's parameters carry the same filter under the field names of the data, so fund 20
    // appears as ZC_FUND_ID=20 and not as FUNDID.
    EXPECT_EQ(F.frEditor->Params(),
              "ZC_FUND_ID=20,ZC_VER_ID=4,PL_DEPTAFFILIATION_ID=8,EXPENSETYPE_ID=6,ZC_PARAMVALTYPE_ID=5,PERIOD=2");
    // Empty filter values: fund and version 0, branch and expense type -1, no year -1.
    Server.Clear();
    Open("PARAMVALTYPE=3");
    // Only the type is given, so the request goes out with fund 0 and period -1. The version is
    // sent as 3, as in the other tests that open without VERID. The list request is the first one,
    // ahead of the totals.
    EXPECT_EQ(Server.Requests().front(), ListRequest("0", "3", "3", "-1"));
}

// Presets that arrive over unsaved changes are all taken or all refused. After a refusal the fund,
// the year and the territories must still describe the rows in the grid, because a later save
// sends those rows under the filter held at that moment.
TEST_F(FilterTest, ADeclinedPresetKeepsTheFilterTheLinesWereLoadedWith) {
    IClientObject* Obj = Make("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    Obj->Show();
    TfrmZCParamValList& F = FormOf(Obj);
    Type(F, "101", "PARAMVAL1_TOTAL", "12");
    // The presets are handed over through a second interface of the same window object, as a host
    // would do it.
    const ComPtr<ILoadFilterParams> Presets = ComPtr<IClientObject>(Obj).As<ILoadFilterParams>();
    ASSERT_TRUE(Presets);
    Server.Clear();
    User.AnswerMessage(IDCANCEL, RefreshQuestion);
    Presets->loadFilterParams("NAME_ZC_FUND=15,NAME_ZC_PERIOD=1,NAME_CHECKBOX_NORMVALUE=0,NAME_TERRITORY=22", true);
    // The question comes before anything is read: a refusal sends no request at all.
    EXPECT_THAT(Server.Requests(), IsEmpty());
    EXPECT_EQ(VarToStr(F.AcceptedFilter().Fund), "7");
    EXPECT_EQ(F.edtZCFund->ValueText(), "7");
    EXPECT_EQ(F.edtPeriod->ItemIndex(), 0);
    EXPECT_EQ(F.FilterTerritories(), "");
    EXPECT_EQ(F.FundID(), 7);
    // Saving now sends the rows under their own filter.
    F.frEditor->SaveActionExecute(nullptr);
    // The count is asserted first, since the next line reads element 0.
    ASSERT_EQ(Sent("perform").size(), 1u);
    EXPECT_THAT(Sent("perform")[0], HasSubstr(R"(ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="0")"));

    // Accepted, the presets become the filter.
    Server.Clear();
    // Budget 103 lies in territory 24: the territory filter keeps its row.
    Presets->loadFilterParams("NAME_ZC_FUND=15,NAME_CHECKBOX_NORMVALUE=0,NAME_TERRITORY=24", false);
    // The save above left no unsaved changes, so these presets are accepted without a question and
    // no answer is queued. They name no year, and the list request below still carries period 0.
    EXPECT_EQ(VarToStr(F.AcceptedFilter().Fund), "15");
    EXPECT_EQ(F.FilterTerritories(), "24");
    EXPECT_EQ(Server.Requests().front(), ListRequest("15", "3", "4", "0"));
    EXPECT_EQ(Lines(F), std::vector<std::string>{"103:9"});
}

// The save fails after the user has already chosen the new fund. The error must reach the caller,
// but before that the edit has to return to 7, with the typed 12 still in the grid and still
// marked as modified, so that the user can try again.
TEST_F(FilterTest, AFailedSaveOnYesPutsTheFilterBack) {
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    Type(F, "101", "PARAMVAL1_TOTAL", "12");
    // Set after opening, so that only the save triggered by the Yes answer meets the error.
    SaveFailure = "0500 Сервер недоступен";
    Server.Clear();
    User.AnswerMessage(IDYES, SaveQuestion);
    EXPECT_THROW(Choose(F.edtZCFund, "15"), ENError);
    EXPECT_EQ(F.edtZCFund->ValueText(), "7");
    EXPECT_EQ(VarToStr(F.AcceptedFilter().Fund), "7");
    EXPECT_TRUE(F.IsLinesModified());
    EXPECT_EQ(Lines(F), (std::vector<std::string>{"101:12", "102:6"}));
    // No list request may follow a failed save: loading fund 15 would overwrite the values that
    // were not stored. The refresh question is not asked either, unlike after a Cancel.
    EXPECT_THAT(Sent("list"), IsEmpty());
    EXPECT_THAT(User.ShownTexts(), ElementsAre(SaveQuestion));
}

// The menu offers only columns that have a caption for the type, fund and year, followed by the
// amounts of the type. Without a fund or a year it stays empty.
TEST_F(FilterTest, TheColumnMenuPerType) {
    struct Case {
        const char* name;
        std::string params;
        std::vector<std::string> items;
    } cases[] = {
        {"type 2: captioned columns, then NP and INP", "PARAMVALTYPE=2,FUNDID=7,PERIOD=0",
         {"1 Рассчитать \"Доходы\"", "3 Рассчитать \"Налоги\"", "71 Рассчитать Объем НП", "0 Рассчитать ИНП"}},
        {"type 1 ends with IBR", "PARAMVALTYPE=1,FUNDID=7,PERIOD=1",
         {"1 Рассчитать \"К1\"", "2 Рассчитать \"К2\"", "3 Рассчитать \"К3\"", "0 Рассчитать ИБР"}},
        {"type 3: no captions, nothing", "PARAMVALTYPE=3,FUNDID=7,PERIOD=0", {}},
        {"no planning year: empty", "PARAMVALTYPE=2,FUNDID=7", {}},
        {"no fund: empty", "PARAMVALTYPE=2,PERIOD=0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCParamValList& F = Open(c.params);
        // The menu is built by a direct call, so the popup need not be opened.
        F.BuildXLEditMenu(F.mnuSelectXLEditColumn);
        std::vector<std::string> Items;
        TMenuItem* Root = F.mnuSelectXLEditColumn->Items();
        // Tag and caption are joined, as in "71 Рассчитать Объем НП". The tag is the column number
        // for a column, 71 for the tax potential and 0 for INP or IBR, so a caption tied to the
        // wrong tag fails the comparison.
        for (int I = 0; I < Root->Count(); ++I)
            Items.push_back(IntToStr(Root->Items(I)->Tag()) + " " + Root->Items(I)->Caption());
        EXPECT_EQ(Items, c.items);
    }
}

// The new window repeats the text the first one was opened with, not its present filter: fund 15
// has been accepted here, yet the second window starts with fund 7.
TEST_F(FilterTest, TheSecondWindowStartsFromTheOpeningsParameters) {
    TfrmZCParamValList& F = Open("PARAMVALTYPE=2,FUNDID=7,PERIOD=0");
    Choose(F.edtZCFund, "15");
    ASSERT_EQ(VarToStr(F.AcceptedFilter().Fund), "15");
    const size_t Before = Kernel.TopLevelObjects().size();
    F.actCloneModule->Execute();
    // Stops the test if no window was added; otherwise back() below would return some earlier
    // object.
    ASSERT_EQ(Kernel.TopLevelObjects().size(), Before + 1);
    IClientObject* Clone = Kernel.TopLevelObjects().back().Get();
    EXPECT_EQ(Clone->Params(), "PARAMVALTYPE=2,FUNDID=7,PERIOD=0,CLONE=1");
    TfrmZCParamValList& Second = FormOf(Clone);
    EXPECT_EQ(Second.ParamValTypeID(), 2);
    EXPECT_EQ(VarToStr(Second.AcceptedFilter().Fund), "7");
    EXPECT_TRUE(Second.Visible());
}

TEST_F(FilterTest, PickerSelectsRowsAndAnswersFieldValues) {
    // Adds budget 103 to fund 7, so that two of the three rows can be selected and one left out.
    Rows["7/0"].push_back(Row("5", "103", {{"PARAMVAL1", "7"}}));
    IClientObject* Obj = Make("PARAMVALTYPE=4,FUNDID=7,PERIOD=0,GET_FUND_ID_FROM_FILTER=1",
                             "ZCParamValReference");
    auto* Picker = dynamic_cast<IReference*>(Obj);
    ASSERT_NE(Picker, nullptr);
    Obj->Show();
    TfrmZCParamValList& F = FormOf(Obj);
    EXPECT_TRUE(F.IsReference());
    EXPECT_TRUE(F.ReferencePanel->Visible());
    // Multiple selection: every id found is selected.
    EXPECT_TRUE(Picker->Select("ZC_BUDGET_ID", Variant("101,103,999")));
    EXPECT_EQ(F.frEditor->Grid->SelectedRows().Count(), 2);
    EXPECT_EQ(VarToStr(Picker->Get_FieldValues("ZC_BUDGET_ID")), "101,103");
    // With its flag in the parameter text, the fund comes from the filter as a single 7. The
    // version has no flag and is collected from the selected rows, one value per row, hence "3,3".
    EXPECT_EQ(VarToStr(Picker->Get_FieldValues("ZC_FUND_ID")), "7") << "from the filter";
    EXPECT_EQ(VarToStr(Picker->Get_FieldValues("ZC_VER_ID")), "3,3") << "the rows' own: no flag";
    EXPECT_FALSE(Picker->Select("ZC_BUDGET_ID", Variant("999")));
    // A row the lines do not hold yet is looked for again after the store is read anew.
    F.frEditor->LinesDataStore->OnRefresh = [](TNDataStore* Store) {
        const XmlElement Row = Xmlutils::CreateDocumentWithRoot("ZC_PARAMVAL");
        Row.SetAttributes({{"ZC_BUDGET_ID", "104"}, {"DELETED", "0"}});
        Store->AddXMLRow(Row);
        return true;
    };
    EXPECT_TRUE(Picker->Select("ZC_BUDGET_ID", Variant("104")));
    // Removed again so that a later refresh of this store does not add another row for 104.
    F.frEditor->LinesDataStore->OnRefresh = nullptr;
    EXPECT_THAT(Picker->Get_FieldNames(), HasSubstr("ZC_BUDGET_ID"));

    // Chosen in the window: "Выбрать" closes a modal picker with OK.
    User.AnswerModal("frmZCParamValList", [](TCustomForm& Form) {
        auto& List = dynamic_cast<TfrmZCParamValList&>(Form);
        // Any selection the window starts with is dropped, so the answer can hold nothing but 102.
        List.frEditor->Grid->SelectedRows().Clear();
        EXPECT_TRUE(List.frEditor->cdsLines->Locate("ZC_BUDGET_ID", Variant("102")));
        List.frEditor->Grid->SelectedRows().SetCurrentRowSelected(true);
        EXPECT_TRUE(ScriptedUser::Press(*List.btnSelect));
        // The script passes on the result that the button itself set. If the button did not close
        // the window with OK, Select() below would not return true.
        return static_cast<int>(List.ModalResult());
    });
    auto* Modal = dynamic_cast<IReference*>(Make("PARAMVALTYPE=4,FUNDID=7,PERIOD=0", "ZCParamValReference"));
    EXPECT_TRUE(Modal->Select());
    EXPECT_EQ(VarToStr(Modal->Get_FieldValues("ZC_BUDGET_ID")), "102");

    // One row at a time without multiple selection.
    TfrmZCParamValList& Single = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0,MULTISELECT=0", "ZCParamValReference");
    // MULTISELECT=0 in the opening text switches multiple selection off; Select then works with a
    // single id and the field answers with one value, 6 for budget 102.
    EXPECT_FALSE(Single.RefMultiSelect());
    EXPECT_TRUE(Single.Select("ZC_BUDGET_ID", Variant("102")));
    EXPECT_EQ(VarToStr(Single.GetFieldValues("PARAMVAL1_TOTAL")), "6");

    // Each flag of the parameter text answers its filter edit.
    IClientObject* Flags = Make("PARAMVALTYPE=5,FUNDID=20,VERID=4,PERIOD=0,DEPTAFFILIATIONID=8,EXPENSETYPEID=6,"
                                "GET_VER_ID_FROM_FILTER=1,GET_DEPTAFFILIATION_ID_FROM_FILTER=1,"
                                "GET_EXPENSETYPE_ID_FROM_FILTER=1",
                                "ZCParamValReference");
    // This picker is never shown and has no selected rows, so its answers can come only from the
    // filter edits. The fund is set to 20 but has no flag, and therefore gives null.
    auto* Filtered = dynamic_cast<IReference*>(Flags);
    EXPECT_EQ(VarToStr(Filtered->Get_FieldValues("ZC_VER_ID")), "4");
    EXPECT_EQ(VarToStr(Filtered->Get_FieldValues("PL_DEPTAFFILIATION_ID")), "8");
    EXPECT_EQ(VarToStr(Filtered->Get_FieldValues("EXPENSETYPE_ID")), "6");
    EXPECT_TRUE(VarIsNull(Filtered->Get_FieldValues("ZC_FUND_ID"))) << "no flag, no rows";
}

// The button sends one request that names only the table, without fund, year or type, so the
// recalculation is not limited to the filter of the window.
TEST_F(FilterTest, TheDependentSheetsAreRecalculated) {
    Server.On().Name("SPREADSHEET").Action("recalc_fact_table").Reply(R"(<SPREADSHEET RECALCULATED="2"/>)");
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    Server.Clear();
    EXPECT_TRUE(ScriptedUser::Press(*F.btnCCRecalc));
    Server.ExpectRequests({R"(<SPREADSHEET action="recalc_fact_table" FACT_TABLE="ZC_PARAMVAL"/>)"});
    EXPECT_EQ(F.SystemMenuItems().back().Caption, "Настроить печать ...");
    // The command is below 0xF000, where the system menu commands of Windows itself begin, so the
    // added item cannot be mistaken for one of them.
    EXPECT_EQ(F.SystemMenuItems().back().Command, 0xE006);
    EXPECT_EQ(F.TzExcelRep->AddIn(), "LUMO2.xla");
    EXPECT_EQ(F.TzExcelRep->Section(), "Template");
}

} // namespace
