// The source-data list: its objects, columns, the filter panel and the
// parameters of the list request, the presets an Excel add-column dialog
// hands it, and which records it shows.

#include "Indicators/ZCSrcParamValList_Form.h"

#include "IndicatorsTestKit.h"
#include "platform/db/Nstringutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace IndicatorsTestKit;
using namespace ZCSrcParamValList_Form;
using ::testing::ElementsAre;

// The request the list sends with nothing chosen in the period kind "Дата".
const char* const DefaultRequest =
    R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="list" PLANINREFSRC_ID="" ZCBUDGET_ID="")"
    R"( ZC_SRCREFKIND_ID="" YEAR="" FORALLBUDGETS="0" UNIT_ID="" PLANINREFKIND_ID="")"
    R"( PURPOSEFULGRANT_ID="" DATE_FROM="2004-01-01" DATE_TILL="2004-12-31" DATE_KIND="2")"
    R"( INPUT_DATE_FROM="" INPUT_DATE_TO="" MN_VALUETYPE_ID="" IS_MONITORING="" REP_YEAR="")"
    R"( IS_FORMULA="" IS_BALL=""/>)";

// Opens the list through its module and reads back what reached the server, so the tests can
// compare filter controls with the attributes of the request.
class SrcParamValListTest : public IndicatorsTest {
protected:
    // Opens the module with the given parameter string and returns its form. A test that calls
    // this in a loop closes the form at the end of each pass.
    TfrmZCSrcParamValList& Show(const std::string& Params = "") {
        ShowModule("ZC_SRCPARAMVAL", Params);
        return *FormOf<TfrmZCSrcParamValList>(Module.Get());
    }
    // The attributes of the last list request.
    XmlElement LastList() const {
        // Searches from the newest request backwards, because the last one need not be a list:
        // opening the form sends the list and then a read of the first record.
        for (auto It = Server.Requests().rbegin(); It != Server.Requests().rend(); ++It)
            if (const XmlElement R = Xmlutils::LoadFromXML(*It); R.GetAttribute("action") == "list")
                return R;
        // A function that returns a value cannot use the fatal assertions, so the failure is
        // recorded and an empty element goes back to the caller.
        ADD_FAILURE() << "no list request";
        return XmlElement();
    }
    // Reloads the list and returns one attribute of the request this sent. LastList can then read
    // further attributes of the same request without another reload.
    std::string Refreshed(TfrmZCSrcParamValList& F, const std::string& Param) {
        F.RefreshAction->Execute();
        return LastList().GetAttribute(Param);
    }
    // Collects the identifiers in the order shown. It moves the list's own cursor and leaves it
    // past the last record, so a caller that needs a current row must position it again.
    static std::vector<std::string> ShownIDs(TfrmZCSrcParamValList& F) {
        std::vector<std::string> IDs;
        for (F.cds->First(); !F.cds->Eof(); F.cds->Next())
            IDs.push_back(F.cds->FieldByName("ID")->AsString());
        return IDs;
    }
};

// These routines are plain functions of their arguments, so the test needs neither the form nor
// the scripted server.
TEST(SrcParamValListRoutines, NegationPeriodAndDateKind) {
    struct Negation {
        std::string Value;
        bool Except;
        std::string Param;
    };
    // The "!" is added only to a value that is not empty: "5,7" becomes "!5,7", but an empty value
    // stays empty. A lone "!" would be sent as a filter that names nothing.
    for (const Negation& N : {Negation{"", false, ""}, Negation{"", true, ""}, Negation{"5", false, "5"},
                              Negation{"5,7", true, "!5,7"}}) {
        SCOPED_TRACE(N.Value + (N.Except ? " except" : ""));
        EXPECT_EQ(NegationParam(N.Value, N.Except), N.Param);
    }
    struct Period {
        TDateTime Date;
        int64_t Kind;
        std::string Caption;
    };
    // Kind 0 gives a year, 1 a month, 3 a quarter and 2 a date. August falls in months 7 to 9 and
    // so in quarter 3, December in quarter 4. A date shows its time only when it has one, and the
    // unknown kind 7 is treated as a date.
    const Period Periods[] = {
        {EncodeDate(2024, 1, 1), 0, "2024 г."},
        {EncodeDate(2024, 3, 1), 1, "Март 2024 г."},
        {EncodeDate(2024, 8, 1), 3, "3 квартал 2024 г."},
        {EncodeDate(2024, 12, 1), 3, "4 квартал 2024 г."},
        {EncodeDate(2023, 5, 15), 2, "15.05.2023"},
        {EncodeDateTime(2023, 5, 15, 10, 30, 0, 0), 2, "15.05.2023 10:30:00"},
        {EncodeDate(2023, 5, 15), 7, "15.05.2023"},
    };
    for (const Period& P : Periods) {
        SCOPED_TRACE(P.Caption);
        EXPECT_EQ(DateCaption(P.Date, P.Kind), P.Caption);
    }
    // The argument is the position in the period list and the result is one less, so 4 gives "3".
    // Position 0 stands for no choice and gives an empty string, not "-1".
    EXPECT_EQ(DateKindParam(0), "");
    EXPECT_EQ(DateKindParam(1), "0");
    EXPECT_EQ(DateKindParam(4), "3");
}

// Pins what the form looks like when it is opened with no parameters: its role as a picker, its
// requests, the visible columns in order, and the filter panel.
TEST_F(SrcParamValListTest, ModuleOpensTheListAsAPickerWithItsColumnsAndFilter) {
    TfrmZCSrcParamValList& F = Show();
    EXPECT_EQ(F.Caption(), "Показатели исходных данных");
    EXPECT_TRUE(F.IsReference()) << "the module passes the picker flag as its reference object does";
    EXPECT_EQ(F.EditorName(), "ZC_SRCPARAMVAL");
    // Without an OWNER parameter the owner is -1, which sets no limit on the records.
    EXPECT_EQ(F.FormOwnerID(), -1);
    Server.ExpectRequests({DefaultRequest, R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="read" ID="181"/>)"});
    std::vector<std::string> Columns;
    // Field name and title are joined, so a column that shows the right title over the wrong field
    // is caught as well.
    for (TColumnEh* C : F.Grid->VisibleColumns())
        Columns.push_back(C->FieldName() + ":" + C->Title()->Caption());
    EXPECT_THAT(Columns, ElementsAre("REFKIND_CAPTION:Показатель", "SRC_CAPTION:Источник",
                                     "AllBudgets:для всех", "DATE_CAPTION:Период", "UNIT_CAPTION:Ед. изм."));
    EXPECT_TRUE(F.pnl_StdListFilter->Visible());
    EXPECT_TRUE(F.NewCopyAction->Visible());
    EXPECT_TRUE(F.act_RestoreFilter->Visible());
    // "Дата" is the starting kind, and it is what puts DATE_KIND="2" into the default request.
    EXPECT_EQ(F.cmbDateKind->Text(), "Дата");
    EXPECT_FALSE(F.cmbBudget->Visible());
    EXPECT_FALSE(F.lblBudget->Visible());
    EXPECT_EQ(F.tbCCRecalc->Hint(), "Запустить пересчет зависимых данных");
    for (TCheckBox* Box : {F.chkNotZCSrcRefKind, F.chkNotPlanInRefKind, F.chkPurposefulgrant, F.chkNotUnit,
                           F.chkNotSrc})
        EXPECT_EQ(Box->Caption(), "Кроме");
    EXPECT_EQ(F.edtZCSrcRefKind->ReferenceParams(), "MULTISELECT=1");
    EXPECT_EQ(F.gbLines->Caption(), "Значения");
}

// Each row pairs a request attribute with its edit and its "Кроме" box through pointers to
// members, so one loop covers all six filters. A new filter of this sort needs only a new row.
TEST_F(SrcParamValListTest, EachFilterEditSendsItsValueOrAllButItsValue) {
    struct Case {
        const char* Param;
        TReferenceEdit* TfrmZCSrcParamValList::*Edit;
        TCheckBox* TfrmZCSrcParamValList::*Except;
    };
    const Case Cases[] = {
        {"ZC_SRCREFKIND_ID", &TfrmZCSrcParamValList::edtZCSrcRefKind, &TfrmZCSrcParamValList::chkNotZCSrcRefKind},
        {"PLANINREFKIND_ID", &TfrmZCSrcParamValList::cmbPlanInRefKind, &TfrmZCSrcParamValList::chkNotPlanInRefKind},
        {"ZCBUDGET_ID", &TfrmZCSrcParamValList::cmbBudget, &TfrmZCSrcParamValList::chkNotBudget},
        {"PURPOSEFULGRANT_ID", &TfrmZCSrcParamValList::edtPurposefulgrant, &TfrmZCSrcParamValList::chkPurposefulgrant},
        {"UNIT_ID", &TfrmZCSrcParamValList::edtUnit, &TfrmZCSrcParamValList::chkNotUnit},
        {"PLANINREFSRC_ID", &TfrmZCSrcParamValList::cmbSrc, &TfrmZCSrcParamValList::chkNotSrc},
    };
    TfrmZCSrcParamValList& F = Show();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Param);
        // The member pointer is read from the case first and then applied to the form, as the dot
        // binds tighter than the ".*" operator.
        TCustomReferenceEdit* Edit = F.*C.Edit;
        TCheckBox* Except = F.*C.Except;
        // The box is ticked while the edit is still empty, to show that it has no effect alone.
        // The attribute then goes through "", "!5,7", "5,7" and "" again.
        Except->SetChecked(true);
        EXPECT_EQ(Refreshed(F, C.Param), "") << "\"Кроме\" without identifiers is no filter";
        Edit->SetValue(Variant("5,7"));
        EXPECT_EQ(Refreshed(F, C.Param), "!5,7");
        Except->SetChecked(false);
        EXPECT_EQ(Refreshed(F, C.Param), "5,7");
        // Clearing also leaves this filter empty for the cases that follow on the same form.
        Edit->Clear();
        EXPECT_EQ(Refreshed(F, C.Param), "");
    }
}

// The choice of period kind drives three things at once: the mode of both date frames, whether the
// year can be edited, and DATE_KIND, which is the position less one.
TEST_F(SrcParamValListTest, PeriodKindSetsTheFramesTheYearAndDateKind) {
    struct Case {
        int Item;
        std::string DateKind;
        int FromMode;
        int TillMode;
        bool YearEnabled;
    };
    // The till mode is one above the from mode in each row. Position 0 shares the modes of
    // position 1 but sends no kind and disables the year.
    const Case Cases[] = {
        {1, "0", 6, 7, true}, {2, "1", 2, 3, true}, {3, "2", 4, 5, true},
        {4, "3", 8, 9, true}, {0, "", 6, 7, false},
    };
    TfrmZCSrcParamValList& F = Show();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Item);
        // The year is filled in for each case, so the last one proves that a disabled year is not
        // sent although a value was put in.
        F.edtYear->SetValue(Variant("2024"));
        // Emptied after the year is set and before the kind is chosen. LastList then finds a
        // request only if the choice itself reloads the list.
        Server.Clear();
        F.cmbDateKind->SelectByUser(C.Item);
        EXPECT_EQ(F.frDayFrom->PeriodKind(), C.FromMode);
        EXPECT_EQ(F.frDayTill->PeriodKind(), C.TillMode);
        EXPECT_EQ(F.edtYear->Enabled(), C.YearEnabled);
        EXPECT_EQ(F.edtYear->Color(), C.YearEnabled ? clWindow : clBtnFace);
        const XmlElement Request = LastList();
        EXPECT_EQ(Request.GetAttribute("DATE_KIND"), C.DateKind);
        EXPECT_EQ(Request.GetAttribute("YEAR"), C.YearEnabled ? "2024" : "");
        // Every kind still sends its period: the whole year by default.
        EXPECT_EQ(Request.GetAttribute("DATE_FROM"), "2004-01-01");
        // The dates stay in 2004 while YEAR carries 2024: the chosen year travels in its own
        // attribute and does not alter the period.
        EXPECT_EQ(Request.GetAttribute("DATE_TILL"), "2004-12-31");
    }
    // Months chosen in the month kind.
    F.cmbDateKind->SelectByUser(2);
    // Position 2 is February, so in this list the position equals the month number.
    F.frDayFrom->edtMonth->SelectByUser(2);
    F.frDayTill->edtMonth->SelectByUser(2);
    EXPECT_EQ(Refreshed(F, "DATE_FROM"), "2004-02-01");
    // The end of the period is the last day of the chosen month. February 2004 has 29 days, so a
    // fixed length of 28 would fail.
    EXPECT_EQ(LastList().GetAttribute("DATE_TILL"), "2004-02-29");
}

// A period that ends before it starts must be stopped in the form. Besides raising the message,
// the form puts both dates back and moves the focus to the first one.
TEST_F(SrcParamValListTest, PeriodEndingBeforeItStartsIsRefusedAndPutBack) {
    TfrmZCSrcParamValList& F = Show();
    F.frDayFrom->SetDate(EncodeDate(2024, 6, 10));
    F.frDayTill->SetDate(EncodeDate(2024, 3, 1));
    Server.Clear();
    // A try block and not a throw assertion, because the text of the message is checked too.
    try {
        F.RefreshList(true);
        ADD_FAILURE() << "an inverted period was sent";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Дата начала периода не может быть больше даты окончания периода");
    }
    EXPECT_EQ(Server.RequestCount(), 0u);
    // Both frames return to the default whole year, so the next refresh has a valid period again.
    EXPECT_EQ(F.frDayFrom->GetDate(2004), EncodeDate(2004, 1, 1));
    EXPECT_EQ(F.frDayTill->GetDate(2004), EncodeDate(2004, 12, 31));
    EXPECT_TRUE(F.frDayFrom->Focused());
}

// Parameters passed along with FROMEXCEL=1 must appear in the filter and so in the first list
// request; without that flag they are ignored.
TEST_F(SrcParamValListTest, ExcelAddColumnDialogPresetsTheFilter) {
    // Switched on because the report year edit, which supplies REP_YEAR, is visible only with
    // monitoring.
    SysDM().SetSysParam("monitoring.on", "1");
    struct Case {
        const char* Name;
        std::string Params;
        std::vector<std::pair<std::string, std::string>> Sent;
        bool ForAll;
    };
    // Sent lists just the attributes a case is about. A pair whose value contains a comma is
    // quoted as a whole, as in "ZC_SRCREFKIND_ID=172,173". Dates are accepted both as 2004-03-01
    // and as 01.01.2004, and an omitted period falls back to the form's own.
    const std::vector<Case> Cases = {
        {"a record of some budgets",
         R"(FROMEXCEL=1,ZC_SRCREFKIND_ID=172,PLANINREFSRC_ID=1,YEAR=2024,DATE_FROM=2004-03-01,)"
         R"(DATE_TILL=2004-06-30,PLANINREFKIND_ID=2,UNIT_ID=1)",
         {{"ZC_SRCREFKIND_ID", "172"}, {"PLANINREFSRC_ID", "1"}, {"YEAR", "2024"}, {"DATE_FROM", "2004-03-01"},
          {"DATE_TILL", "2004-06-30"}, {"PLANINREFKIND_ID", "2"}, {"UNIT_ID", "1"}, {"FORALLBUDGETS", "0"},
          {"REP_YEAR", ""}},
         false},
        {"a record for all budgets with its report year and two groups",
         R"(FROMEXCEL=1,"ZC_SRCREFKIND_ID=172,173",PLANINREFSRC_ID=,YEAR=2023,DATE_FROM=01.01.2004,)"
         R"(DATE_TILL=31.12.2004,PLANINREFKIND_ID=5,UNIT_ID=3,FORALLBUDGETS=1,REP_YEAR=2023)",
         {{"ZC_SRCREFKIND_ID", "172,173"}, {"PLANINREFSRC_ID", ""}, {"YEAR", "2023"}, {"DATE_FROM", "2004-01-01"},
          {"DATE_TILL", "2004-12-31"}, {"FORALLBUDGETS", "1"}, {"REP_YEAR", "2023"}},
         true},
        {"no period, no group: the form's own",
         R"(FROMEXCEL=1,ZC_SRCREFKIND_ID=,YEAR=2024,PLANINREFKIND_ID=2,UNIT_ID=1)",
         {{"ZC_SRCREFKIND_ID", ""}, {"DATE_FROM", "2004-01-01"}, {"DATE_TILL", "2004-12-31"}, {"DATE_KIND", "2"}},
         false},
        {"presets only with FROMEXCEL", R"(ZC_SRCREFKIND_ID=172,YEAR=2024,FORALLBUDGETS=1)",
         {{"ZC_SRCREFKIND_ID", ""}, {"YEAR", ""}, {"FORALLBUDGETS", "0"}}, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Server.Clear();
        TfrmZCSrcParamValList& F = Show(C.Params);
        EXPECT_EQ(F.chkForAllBudgets->Checked(), C.ForAll);
        const XmlElement Request = LastList();
        for (const auto& [Name, Value] : C.Sent)
            EXPECT_EQ(Request.GetAttribute(Name), Value) << Name;
        // Closed so that the next case opens a form with its own parameters and inherits no filter
        // values.
        F.Close();
    }
}

// The owner decides which records are listed and whether a double click opens one. The name
// UNKNOWN gives 0 and ZELCOR gives 2, while a name that is not recognised gives -1, the same as no
// owner.
TEST_F(SrcParamValListTest, OwnerLimitsTheRecordsAndTheOpeningOfOne) {
    struct Case {
        const char* Name;
        std::string Params;
        int Owner;
        std::vector<std::string> IDs;
        bool Opens;
    };
    // Record 183 alone is listed for owner 0 and the other three for owner 2, so together they
    // make up the four records shown without a limit.
    const std::vector<Case> Cases = {
        {"no owner", "", -1, {"181", "182", "183", "184"}, false},
        {"an unknown owner", "OWNER=UNKNOWN", 0, {"183"}, false},
        {"owner of another name", "OWNER=ПРОЧЕЕ", -1, {"181", "182", "183", "184"}, false},
        {"zelcor", "OWNER=ZELCOR", 2, {"181", "182", "184"}, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The fixture gathers opened objects over the whole test, so the list is emptied for each
        // case.
        Opened.clear();
        TfrmZCSrcParamValList& F = Show(C.Params);
        EXPECT_EQ(F.FormOwnerID(), C.Owner);
        EXPECT_EQ(ShownIDs(F), C.IDs);
        // ShownIDs has left the cursor past the end, and the double click acts on the current row,
        // which must be 181 here.
        F.cds->First();
        F.Grid->DblClickByUser();
        if (C.Opens)
            EXPECT_THAT(Opened, ElementsAre("ZC_SRCPARAMVAL_181 load 181", "ZC_SRCPARAMVAL_181 show"));
        else
            EXPECT_TRUE(Opened.empty());
        // The list stays open after the double click in every case, although it works as a picker.
        EXPECT_TRUE(F.Visible());
        F.Close();
    }
}

// Runs once with monitoring off and once with it on. Controls, columns and records have to follow
// the switch together.
TEST_F(SrcParamValListTest, MonitoringRecordsControlsAndColumnsFollowTheSwitch) {
    for (const bool On : {false, true}) {
        SCOPED_TRACE(On ? "monitoring on" : "monitoring off");
        // Set before the form is shown, and a new form is opened for each state.
        SysDM().SetSysParam("monitoring.on", On ? "1" : "0");
        TfrmZCSrcParamValList& F = Show();
        // The fifth record is 185, the monitoring one, which is listed only when the switch is on.
        EXPECT_EQ(ShownIDs(F).size(), On ? 5u : 4u);
        // The element type is spelled out because the controls are of different classes; a bare
        // braced list would have no common type to deduce.
        for (TControl* Control : std::initializer_list<TControl*>{
                 F.edtMnValueType, F.lblMnValueType, F.chkIsMonitoring, F.edtInputDateFrom, F.edtInputDateTo,
                 F.edtRepYear, F.lblRepYear})
            EXPECT_EQ(Control->Visible(), On) << Control->Name();
        for (const char* Column : {"IsMonitoringClc", "progressiveTotal", "MN_VALUETYPE_CAPTION", "INPUT_DATE"})
            EXPECT_EQ(F.Grid->Columns().FindColumnByFieldName(Column)->Visible(), On) << Column;
        if (On) {
            F.chkIsMonitoring->SetChecked(true);
            F.edtInputDateFrom->SetDate(EncodeDate(2024, 5, 1));
            F.edtMnValueType->SetValue(Variant("1"));
            F.edtRepYear->SetValue(Variant("2024"));
            F.RefreshAction->Execute();
            const XmlElement Request = LastList();
            EXPECT_EQ(Request.GetAttribute("IS_MONITORING"), "1");
            EXPECT_EQ(Request.GetAttribute("INPUT_DATE_FROM"), "2024-05-01");
            // The two input dates are independent: with only the first one set, the other is sent
            // empty.
            EXPECT_EQ(Request.GetAttribute("INPUT_DATE_TO"), "");
            EXPECT_EQ(Request.GetAttribute("MN_VALUETYPE_ID"), "1");
            EXPECT_EQ(Request.GetAttribute("REP_YEAR"), "2024");
            // Must succeed before the fields are read, as they show the values of the current row.
            ASSERT_TRUE(F.cds->Locate("ID", Variant(int64_t(185))));
            EXPECT_EQ(F.cdsMN_VALUETYPE_CAPTION->AsString(), "Фактическое значение");
            EXPECT_EQ(F.cdsIsMonitoringClc->AsString(), "ДА");
            EXPECT_EQ(F.cdsprogressiveTotal->AsString(), "") << "nothing in the list fills it";
        }
        F.Close();
    }
}

// Checks the calculated columns row by row. Monitoring is not switched on here, so record 185 is
// not among the cases.
TEST_F(SrcParamValListTest, RowsShowTheirPeriodAndFlags) {
    struct Case {
        int64_t ID;
        std::string Period;
        std::string AllBudgets;
        std::string Monitoring;
    };
    const Case Cases[] = {{181, "2024 г.", "НЕТ", "НЕТ"},
                          {182, "3 квартал 2024 г.", "НЕТ", "НЕТ"},
                          {183, "Март 2024 г.", "НЕТ", "НЕТ"},
                          {184, "15.05.2023", "ДА", "НЕТ"}};
    TfrmZCSrcParamValList& F = Show();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.ID);
        // Moves the list to the record, whose calculated fields are then read as text.
        ASSERT_TRUE(F.cds->Locate("ID", Variant(C.ID)));
        EXPECT_EQ(F.cdsDATE_CAPTION->AsString(), C.Period);
        EXPECT_EQ(F.cdsAllBudgets->AsString(), C.AllBudgets);
        EXPECT_EQ(F.cdsIsMonitoringClc->AsString(), C.Monitoring);
    }
}

// With CustomCalc=1 the form neither loads on opening nor reloads when a filter changes, in
// contrast to the period kind test, where a choice sends a request at once.
TEST_F(SrcParamValListTest, CustomCalculationOpensWithoutLoading) {
    TfrmZCSrcParamValList& F = Show("CustomCalc=1");
    EXPECT_FALSE(F.GetAutoOpen());
    EXPECT_EQ(Server.RequestCount(), 0u);
    F.chkForAllBudgets->SetChecked(true);
    EXPECT_EQ(Server.RequestCount(), 0u) << "no refresh after a filter change";
}

// Restoring does not return to the state the form opens in: the period kind goes to position 0,
// which sends an empty DATE_KIND, and not back to "Дата".
TEST_F(SrcParamValListTest, RestoringTheFilterShowsEveryPeriod) {
    SysDM().SetSysParam("monitoring.on", "1");
    TfrmZCSrcParamValList& F = Show();
    F.edtZCSrcRefKind->SetValue(Variant("172"));
    F.chkIsMonitoring->SetChecked(true);
    F.edtRepYear->SetValue(Variant("2024"));
    // Emptied after the filters are set, so that the count below covers only what restoring sends.
    Server.Clear();
    F.act_RestoreFilter->Execute();
    EXPECT_EQ(F.cmbDateKind->ItemIndex(), 0);
    EXPECT_TRUE(F.edtZCSrcRefKind->IsEmpty());
    EXPECT_FALSE(F.chkIsMonitoring->Checked());
    EXPECT_TRUE(F.edtRepYear->IsEmpty());
    // Restoring resets several controls, and each change could reload the list by itself. Only
    // list requests are counted, since a read of the current record may follow.
    ASSERT_EQ(std::count_if(Server.Requests().begin(), Server.Requests().end(),
                            [](const std::string& R) { return R.find(R"(action="list")") != std::string::npos; }),
              1) << "one reload";
    EXPECT_EQ(LastList().GetAttribute("DATE_KIND"), "");
    EXPECT_EQ(LastList().GetAttribute("ZC_SRCREFKIND_ID"), "");
}

// The button sends one request that names the fact table. The scripted reply reports nothing
// recalculated, and no list request is expected after it.
TEST_F(SrcParamValListTest, RecalculationOfDependentDataAsksTheServer) {
    Server.On().Name("SPREADSHEET").Action("recalc_fact_table").Reply(R"(<SPREADSHEET RECALCULATED="0"/>)");
    TfrmZCSrcParamValList& F = Show();
    // Drops the requests sent on opening, so that the recalculation stands alone in the
    // comparison.
    Server.Clear();
    ASSERT_TRUE(ScriptedUser::Press(*F.tbCCRecalc));
    Server.ExpectRequests({R"(<SPREADSHEET action="recalc_fact_table" FACT_TABLE="ZC_SRCPARAMVAL"/>)"});
}

// Opened as a picker, the list works on the store of the planning module and sends the same two
// requests as when it is opened through its own module.
TEST_F(SrcParamValListTest, PickerListsThePlanningStore) {
    // Loading is hooked up here to the store's refetch event, so a refetch of the shared store
    // goes to the scripted server.
    PlanningDM().ndsZCSrcParamVal->OnRefetch = [](TNDataStore* S) { Stdlistform::LoadDataStore(S); };
    ComPtr<IReference> Picker = MakePicker("ZC_SRCPARAMVAL", "src");
    Picker.As<IClientObject>()->Show();
    auto& F = *FormOf<TfrmZCSrcParamValList>(Picker.As<IClientObject>().Get());
    EXPECT_EQ(F.DataStore(), PlanningDM().ndsZCSrcParamVal);
    EXPECT_TRUE(F.IsReference());
    Server.ExpectRequests({DefaultRequest, R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="read" ID="181"/>)"});
}

} // namespace
