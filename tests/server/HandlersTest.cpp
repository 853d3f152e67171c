// Processor requests and specific actions: handlers registered in code, and
// the standard ones answering from the example seed; save rules.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using server_test::Refusal;
using server_test::Snapshot;

namespace {

// Checks what the server answers to XML requests, both for handlers a test registers itself and
// for the standard ones. A request goes in as text through Execute, and the answer is compared
// either as exact text or, once Reply has parsed it, field by field. Requests that must fail go
// through Refusal, and where a failed save must leave nothing behind, Snapshot is taken before and
// after. Expected IDs, captions and counts come largely from the example seed, so a change to that
// seed can break a test whose handler still works.
class Handlers : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so the seed is loaded into a fresh database
    // each time. Tests can save and move records without seeing one another's changes, and can
    // predict the ID a new record gets.
    void SetUp() override { server.LoadSeed(server_test::ExampleSeedDir()); }

    // Parses the answer for tests that look at single fields. Tests that pin the whole answer,
    // attribute order included, compare the text from Execute instead.
    XmlElement Reply(const std::string& request) {
        return Xmlutils::LoadFromXML(server.Execute(request));
    }

    // SQLite's in-memory database: the records go away with the fixture, so no cleanup is needed.
    TAppServer server{":memory:"};
};

TEST_F(Handlers, RegisteredHandlerGetsTheRequestAndReadsThroughTheServer) {
    // A handler is found by the request's tag name and its action. It gets the parsed request and
    // the server itself, so it can read stored records while the request is still running.
    server.RegisterHandler("TESTPROC", "echo", [](const XmlElement& request, TAppServer& s) {
        // Fund 162 comes from the seed. Its caption in the reply proves that the handler reached
        // stored data and did not just echo the request.
        const XmlElement fund = s.ReadRecord("ZC_FUND", 162);
        const XmlElement reply = Xmlutils::CreateDocumentWithRoot("TESTPROC");
        reply.SetAttribute("ASKED", request.GetAttribute("WHAT"));
        reply.SetAttribute("CAPTION", fund.GetAttribute("CAPTION"));
        return reply.Xml();
    });
    EXPECT_EQ(server.Execute(R"(<TESTPROC action="echo" WHAT="тест"/>)"),
              R"(<TESTPROC ASKED="тест" CAPTION="Фонд компенсаций"/>)");
    // The same name answers the reference shape of a specific action.
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="TESTPROC" action="echo" WHAT="ссылка"/>)"),
              R"(<TESTPROC ASKED="ссылка" CAPTION="Фонд компенсаций"/>)");
    // Registering again replaces the handler.
    server.RegisterHandler("TESTPROC", "echo",
                           [](const XmlElement&, TAppServer&) { return std::string("<OTHER/>"); });
    // Only the second handler may answer now. Were the first still in place, the reply would carry
    // the fund's caption.
    EXPECT_EQ(server.Execute(R"(<TESTPROC action="echo"/>)"), "<OTHER/>");
}

TEST_F(Handlers, OneAttributeOfEveryRecordThatHasItByID) {
    TAppServer empty{":memory:"};
    // The records go in out of ID order (30, 4, 200, 7) and differ in one point each: a filled
    // CODE, a filled CODE plus a line with its own CODE, an empty CODE, no CODE, and another
    // record type that reuses the attribute name.
    for (const char* record :
         {R"(<X_TEST ID="30" VERSION="1" CODE="c30" NAME="Тридцать"/>)",
          R"(<X_TEST ID="4" VERSION="1" CODE="c4"><LINE CODE="line"/></X_TEST>)",
          R"(<X_TEST ID="200" VERSION="1" CODE=""/>)", R"(<X_TEST ID="7" VERSION="1"/>)",
          R"(<X_OTHER ID="5" VERSION="1" CODE="other"/>)"})
        ASSERT_TRUE(empty.PutRecord(Xmlutils::LoadFromXML(record).TagName(),
                                    Xmlutils::LoadFromXML(record)));
    using Values = RecordStore::TValuesByID;
    EXPECT_EQ(empty.ListValues("X_TEST", "CODE"), (Values{{4, "c4"}, {30, "c30"}}))
        << "in ID order; an empty value or none is no entry; the lines are not the record's";
    // Order is by number, not by text: sorted as text, 200 and 30 would come before 4. Records 7
    // and 200, left out of the CODE list, appear here because their ID is filled.
    EXPECT_EQ(empty.ListValues("X_TEST", "ID"), (Values{{4, "4"}, {7, "7"}, {30, "30"}, {200, "200"}}));
    EXPECT_EQ(empty.ListValues("X_TEST", "code"), Values{}) << "names are exact";
    EXPECT_EQ(empty.ListValues("X_NONE", "CODE"), Values{});
    // Only record 4 has a child element, so it is the only one reported as having lines.
    EXPECT_EQ(empty.WithLines("X_TEST"), std::vector<int64_t>{4});
}

TEST_F(Handlers, HandlerRepliesJoinATask) {
    // The handler's text starts with an XML declaration, which is legal only at the very start of
    // a document. The task has to take over the root element alone, or the joined reply would not
    // be XML.
    server.RegisterHandler("TESTPROC", "one", [](const XmlElement&, TAppServer&) {
        return std::string(R"(<?xml version="1.0"?><ONE/>)");
    });
    // The first 37 characters end just inside the attribute after ref_name. That is enough to show
    // both replies in request order under one TASK, without tying the test to the contents of
    // version 151.
    EXPECT_EQ(
        server
            .Execute(
                R"(<TASK><TESTPROC action="one"/><REFERENCE ref_name="ZC_VER" action="list" ID="151"/></TASK>)")
            .substr(0, 37),
        R"(<TASK><ONE/><LIST ref_name="ZC_VER" R)");
}

TEST_F(Handlers, StandardRequestsAnswerFromTheSeed) {
    // The name is only for the failure trace; request and reply are complete texts, so a changed
    // attribute order fails a case too.
    struct Case {
        const char* name;
        std::string request;
        std::string reply;
    };
    // A lookup that finds nothing is often an ordinary answer here: kind 9 has no monitoring
    // default and gets a bare element. In the first drill-down the cell has "Колонка" with the
    // text "Итог", which is the pair OUTCONST names in the escaped MAPPINGOUT document, so the
    // function "Расчет" is reported. In the second the map is empty, nothing matches, and both
    // attributes come back empty.
    const std::vector<Case> cases = {
        {"calculation method description",
         R"(<PLCALCMETHODACTORPROCESSOR action="getinfo" JAVACLASS_NAME="zelcor.calc.CoefficientMethod"/>)",
         R"(<PLCALCMETHODACTORPROCESSOR><CALCMETHOD_INFO ID="242" VERSION="1" JAVACLASS_NAME="zelcor.calc.CoefficientMethod")"
         R"( CAPTION="Расчет по коэффициентам" CALCMETHODTYPE="COEF" ALLOW_MANUAL_ROW_OPERATIONS="1")"
         R"( CLIENTOBJECT_NAME="PLCALCMETHODCOEFREFERENCE"/></PLCALCMETHODACTORPROCESSOR>)"},
        {"monitoring default",
         R"(<MONITORING_DATA_PROCESSOR action="get_monitoring_param_default" planinrefkind_id="1"/>)",
         R"(<MONITORING_DATA_PROCESSOR MONITORING_PARAM_ID="281"/>)"},
        {"monitoring default of a kind without one",
         R"(<MONITORING_DATA_PROCESSOR action="get_monitoring_param_default" planinrefkind_id="9"/>)",
         R"(<MONITORING_DATA_PROCESSOR/>)"},
        {"monitoring values",
         R"(<MONITORING_DATA_PROCESSOR action="get_monitoring_param_text_value_list" monitoring_param_id="281"/>)",
         R"(<MONITORING_DATA_PROCESSOR TEXT_VALUE_LIST="Исполнено,&quot;Исполнено частично&quot;,&quot;Не исполнено&quot;"/>)"},
        {"organisations of an affiliation",
         R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listorgid" PL_DEPTAFFILIATION_ID="302"/>)",
         R"(<PL_DEPTAFFILIATION LIST_VIEW_ORG_ID="1002,1003"/>)"},
        {"affiliations of an organisation",
         R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listidbyorg" ORG_ID="1002"/>)",
         R"(<PL_DEPTAFFILIATION LIST_VIEW_ID="301,302"/>)"},
        {"fund columns with calculation books",
         R"(<ZC_FUND action="check_can_clear_control" ZC_FUND_ID="161" ZC_PARAMVALTYPE_ID="1" CALCPARAMS="4,5"/>)",
         R"(<ZC_FUND USED=""/>)"},
        {"removing calculation books",
         R"(<ZC_FUND action="remove_controls_calc_book" ZC_FUND_ID="161" ZC_PARAMVALTYPE_ID="1" CALCPARAMS="4"/>)",
         R"(<ZC_FUND CALCBOOK_AFFECTED="0"/>)"},
        {"removing values",
         R"(<ZC_FUND action="remove_controls_param_values" ZC_FUND_ID="161" ZC_PARAMVALTYPE_ID="1" CALCPARAMS="4"/>)",
         R"(<ZC_FUND/>)"},
        {"part sums of a new fund",
         R"(<ZC_FUND action="check_fund_parts_amounts" ZC_FUND_ID="0" FUND_PART_NUMBER="3"/>)",
         R"(<ZC_FUND FFP_COUNT="0"/>)"},
        {"normative in use",
         R"(<ZC_FFPGRANT action="get_fund_norm_using_state" ZC_FUND="161" LINE_NUMBER="1" DONT_THROW_EXCEPTION="1"/>)",
         R"(<ZC_FFPGRANT CHECK_RESULT="0"/>)"},
        {"function dimensions", R"(<FUNCTION FUNC_ID="261" action="getFuncDims"/>)",
         R"(<FUNCTION FUNC_ID="261" NAME="Значение показателя"><FUNCDIMENSION ORDER="0" NAME="BUDGET" ID="1021" CAPTION="Бюджет"/>)"
         R"(<FUNCDIMENSION ORDER="1" NAME="YEAR" ID="1014" CAPTION="Год"/></FUNCTION>)"},
        {"drill-down by the output constant",
         R"(<FUNCTION action="getDrillDownInfo"><SHEET><CELL><CELL AMOUNT="5"><DIM><DIM NAME="Бюджет" VAL="2"/>)"
         R"(<DIM NAME="Колонка" TEXT="Итог"/></DIM></CELL></CELL><FUNCTION><FUNCTION NAME="Расчет" FUNC_ID="261")"
         R"( MAPPINGOUT="&lt;MAP&gt;&lt;OUTCONST CT_DIM=&quot;Колонка&quot; CTDIM_VALUE=&quot;Итог&quot;/&gt;&lt;/MAP&gt;"/>)"
         R"(</FUNCTION></SHEET></FUNCTION>)",
         R"(<FUNCTION CLIENTOBJECT="ZC_PARAMVAL" FUNCTIONNAME="Расчет"/>)"},
        {"drill-down on a cell no function explains",
         R"(<FUNCTION action="getDrillDownInfo"><SHEET><CELL><CELL><DIM><DIM NAME="Колонка" TEXT="Сумма"/></DIM></CELL></CELL>)"
         R"(<FUNCTION><FUNCTION NAME="Расчет" FUNC_ID="261" MAPPINGOUT="&lt;MAP/&gt;"/></FUNCTION></SHEET></FUNCTION>)",
         R"(<FUNCTION CLIENTOBJECT="" FUNCTIONNAME=""/>)"},
    };
    // The cases share one server and run in order, so a new case that changes records is visible
    // to those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server.Execute(c.request), c.reply);
    }
}

// Two kinds of refusal are told apart: 400 for a request that lacks a value or has a malformed
// one, 404 for a well-formed request that names something the server does not have.
TEST_F(Handlers, StandardRequestsRefuseWhatTheyDoNotKnow) {
    struct Case {
        const char* name;
        std::string request;
        int code;
    };
    // FUNC_ID "5" and "5;" show where the line runs. The first is a number with no function behind
    // it and gives 404; the second is not a number as a whole and gives 400, so the leading 5 must
    // not be picked out and looked up.
    const std::vector<Case> cases = {
        {"unknown calculation method",
         R"(<PLCALCMETHODACTORPROCESSOR action="getinfo" JAVACLASS_NAME="no.such.Method"/>)", 404},
        {"no calculation method", R"(<PLCALCMETHODACTORPROCESSOR action="getinfo"/>)", 400},
        {"a calculation method the server does not run",
         R"(<PLCALCMETHODACTORPROCESSOR action="calc" JAVACLASS_NAME="x"/>)", 404},
        {"unknown function", R"(<FUNCTION FUNC_ID="5" action="getFuncDims"/>)", 404},
        {"function identifier not a number", R"(<FUNCTION FUNC_ID="5;" action="getFuncDims"/>)",
         400},
        {"drill-down without a sheet", R"(<FUNCTION action="getDrillDownInfo"/>)", 400},
        {"unknown fund parts", R"(<ZC_FFPGRANT action="get_fund_parts_xml" ZC_FUND="999"/>)", 404},
        {"part number out of range",
         R"(<ZC_FUND action="check_fund_parts_amounts" ZC_FUND_ID="161" FUND_PART_NUMBER="6"/>)",
         400},
        {"unknown affiliation",
         R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listorgid" PL_DEPTAFFILIATION_ID="1"/>)",
         404},
        {"unknown calculation form", R"(<PL_CALCFORM action="get_calc_form" ID="1"/>)", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ENError e = Refusal(server, c.request);
        EXPECT_EQ(e.Code(), c.code);
        // Whatever the reason for the refusal, its message has to name the request. The expected
        // part is built with the server's own Describe, so the test follows a change in that
        // format; find is used because the wording around it differs from case to case.
        EXPECT_NE(e.Msg().find(TAppServer::Describe(Xmlutils::LoadFromXML(c.request))),
                  std::string::npos)
            << e.Msg();
    }
}

TEST_F(Handlers, FundPartsComeFromTheStoredFund) {
    const XmlElement reply = Reply(R"(<ZC_FFPGRANT action="get_fund_parts_xml" ZC_FUND="161"/>)");
    EXPECT_EQ(reply.TagName(), "ZC_FFPGRANT");
    // The list and its rows share one tag. The first match below the reply is the list, and the
    // rows are its direct children.
    const XmlElement parts = reply.FirstElementByTagName("ZC_FUND_LINE2");
    // The assertion stops the test here if the list is absent, since the checks after it read its
    // children.
    ASSERT_TRUE(parts);
    EXPECT_EQ(Xmlutils::GetChildElements(parts, "ZC_FUND_LINE2").size(), 15u);
    EXPECT_EQ(Xmlutils::GetChildElements(parts).front().GetAttribute("CONTROL_VALUE"),
              "Выравнивание бюджетной обеспеченности");
}

TEST_F(Handlers, PartSumsCountGrantsOfTheFundWithNonZeroSums) {
    // A grant per version and planning year of the fund.
    const std::pair<const char*, const char*> grants[] = {
        {"1500.25", R"(ZC_VER_ID="151" PERIOD="0")"},
        {"0", R"(ZC_VER_ID="151" PERIOD="1")"},
        {"0.00", R"(ZC_VER_ID="151" PERIOD="2")"},
        {"", R"(ZC_VER_ID="152" PERIOD="0")"}};
    // Each pass has its own version and period, so the saves add up to four grants and do not
    // replace one another. Of their PART2_AMT values 1500.25, 0, 0.00 and an empty one, only the
    // first is a non-zero sum; "0.00" shows that the value is compared as a number and not as
    // text.
    for (const auto& [amount, filter] : grants)
        server.Execute(
            std::string(R"(<REFERENCE ref_name="ZC_FFPGRANT" action="perform" ZC_FUND_ID="161" )") +
            filter + R"(><ZC_FFPGRANT ID="" PART2_AMT=")" + amount + R"("/></REFERENCE>)");
    // A non-zero sum in the same part, but of fund 162. If the count ignored the fund, the next
    // check would give 2 and not 1.
    server.Execute(
        R"(<REFERENCE ref_name="ZC_FFPGRANT" action="perform" ZC_FUND_ID="162" ZC_VER_ID="151" PERIOD="0"><ZC_FFPGRANT ID="" PART2_AMT="7"/></REFERENCE>)");
    EXPECT_EQ(
        server.Execute(
            R"(<ZC_FUND action="check_fund_parts_amounts" ZC_FUND_ID="161" FUND_PART_NUMBER="2"/>)"),
        R"(<ZC_FUND FFP_COUNT="1"/>)");
    // The same grants asked about part 1, for which the rows above carry no amount:
    // FUND_PART_NUMBER selects the column that is examined.
    EXPECT_EQ(
        server.Execute(
            R"(<ZC_FUND action="check_fund_parts_amounts" ZC_FUND_ID="161" FUND_PART_NUMBER="1"/>)"),
        R"(<ZC_FUND FFP_COUNT="0"/>)");
}

// At most one version of the budget may be actual, so making one actual has to clear the flag on
// the version that had it, within the same request.
TEST_F(Handlers, SetActualMovesTheFlagWithinTheBudget) {
    const XmlElement added = Reply(
        R"(<REFERENCE ref_name="ZC_VER" action="perform">)"
        R"(<ZC_VER ID="" VERSION="" CAPTION="Уточнение" EXPVER_ID="141" INCVER_ID="142" BUDGET_ID="1"/></REFERENCE>)");
    // The request sends neither of these two fields. A new version starts as not actual, and the
    // caption is filled in from the expense version that EXPVER_ID points to.
    EXPECT_EQ(added.GetAttribute("ACTIVE_FLAG"), "0");
    EXPECT_EQ(added.GetAttribute("EXP_CAPTION"), "Расходы: проект бюджета на 2025 год");
    const std::string id = added.GetAttribute("ID");

    // The stored VERSION is 1, so sending 7 means the caller holds a different state of the
    // record. The server answers 409 and must not move the flag.
    EXPECT_EQ(Refusal(server, R"(<ZC_VER action="set_actual" ID=")" + id +
                                  R"(" VERSION="7" BUDGET_ID="1"/>)")
                  .Code(),
              409);
    // With the matching VERSION the request passes, and the change itself raises the number from 1
    // to 2.
    const XmlElement actual =
        Reply(R"(<ZC_VER action="set_actual" ID=")" + id + R"(" VERSION="1" BUDGET_ID="1"/>)");
    EXPECT_EQ(actual.GetAttribute("ACTIVE_FLAG"), "1");
    EXPECT_EQ(actual.GetAttribute("VERSION"), "2");
    // Version 151 was actual in the seed. Losing the flag is a change to that record as well, so
    // its VERSION goes up and a client still holding the earlier one will meet a conflict.
    const XmlElement old = Reply(R"(<REFERENCE ref_name="ZC_VER" action="read" ID="151"/>)");
    EXPECT_EQ(old.GetAttribute("ACTIVE_FLAG"), "0");
    EXPECT_EQ(old.GetAttribute("VERSION"), "2");
    // Counts over all stored versions, so a flag left behind on any other record would show up
    // here.
    EXPECT_EQ(Reply(R"(<REFERENCE ref_name="ZC_VER" action="list" ACTIVE_FLAG="1"/>)")
                  .GetAttribute("RECORD_COUNT"),
              "1");
}

TEST_F(Handlers, CalcFormComesInsideAWrapper) {
    server.Execute(
        R"(<REFERENCE ref_name="PL_CALCFORM" action="perform"><PL_CALCFORM ID="" RES_AMOUNT="10" CALCFORMULA="A+B">)"
        R"(<PL_CALCFORM_LINE><PL_CALCFORM_LINE MNEMONIC="A" RECORD_VALUE="4"/></PL_CALCFORM_LINE></PL_CALCFORM></REFERENCE>)");
    // 303 is the first ID handed out after the seed is loaded. Records added to the seed may shift
    // it, here and in the budget test below.
    const XmlElement reply = Reply(R"(<PL_CALCFORM action="get_calc_form" ID="303"/>)");
    EXPECT_EQ(reply.TagName(), "PL_CALCFORM");
    // The outer element is only a wrapper and has no attributes. The form's own fields sit on the
    // element of the same name inside it.
    EXPECT_EQ(reply.AttributeCount(), 0);
    const XmlElement form = reply.FirstElementByTagName("PL_CALCFORM");
    EXPECT_EQ(form.GetAttribute("CALCFORMULA"), "A+B");
    EXPECT_EQ(
        form.FirstElementByTagName("PL_CALCFORM_LINE").FirstChildElement().GetAttribute("MNEMONIC"),
        "A");
}

// On insert the server copies the name, territory, level and financial year of the budget that
// BUDGET_ID refers to. The caller sends only the reference, and the copied fields follow the sent
// ones in the record.
TEST_F(Handlers, InteractingBudgetTakesItsHostBudgetFields) {
    EXPECT_EQ(
        server.Execute(R"(<REFERENCE ref_name="ZC_BUDGET" action="insert" ID="" BUDGET_ID="1"/>)"),
        R"(<ZC_BUDGET ID="303" VERSION="1" BUDGET_ID="1" BUDGET_NAME="Областной бюджет" TERRITORY_ID="21")"
        R"( BUDGLEVEL_ID="2" BUDG_FINYEAR="2025"/>)");
    // An unknown host budget leaves the record as sent.
    EXPECT_EQ(server.Execute(
                  R"(<REFERENCE ref_name="ZC_BUDGET" action="insert" ID="" BUDGET_ID="9999"/>)"),
              R"(<ZC_BUDGET ID="304" VERSION="1" BUDGET_ID="9999"/>)");
}

// A row without LINE_NUMBER, or with an empty one, gets the number of the row before it plus two;
// a number that was sent is kept. Here 4 stays, and the next two rows become 6 and 8.
TEST_F(Handlers, FundNormativesGetLineNumbers) {
    const XmlElement saved = Reply(
        R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="161" VERSION="1" CAPTION="Фонд"><ZC_FUND_LINE1>)"
        R"(<ZC_FUND_LINE1 KD_CODE="1" LINE_NUMBER="4"/><ZC_FUND_LINE1 KD_CODE="2"/><ZC_FUND_LINE1 KD_CODE="3" LINE_NUMBER=""/>)"
        R"(</ZC_FUND_LINE1></ZC_FUND></REFERENCE>)");
    std::vector<std::string> numbers;
    for (const XmlElement& row :
         Xmlutils::GetChildElements(saved.FirstChildElement("ZC_FUND_LINE1")))
        numbers.push_back(row.GetAttribute("LINE_NUMBER"));
    // Two apart: normative L takes the grant lines' NORM L and NORM L+1.
    EXPECT_EQ(numbers, (std::vector<std::string>{"4", "6", "8"}));
    // A new fund has no number to continue from, so its rows start at 1 and go on with 3.
    const XmlElement first = Reply(
        R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="" CAPTION="Новый"><ZC_FUND_LINE1>)"
        R"(<ZC_FUND_LINE1 KD_CODE="1"/><ZC_FUND_LINE1 KD_CODE="2"/></ZC_FUND_LINE1></ZC_FUND></REFERENCE>)");
    // The vector is used for both funds; without clearing it the second comparison would still see
    // 4, 6 and 8.
    numbers.clear();
    for (const XmlElement& row :
         Xmlutils::GetChildElements(first.FirstChildElement("ZC_FUND_LINE1")))
        numbers.push_back(row.GetAttribute("LINE_NUMBER"));
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "3"}));
}

// A new group "03" of the region holding the member rows, with or without the user's consent.
std::string NewGroupSave(const std::string& rows, const char* force) {
    // The rows are inserted as raw markup, so the caller must pass well-formed ZC_BUDGET elements.
    // The empty ID makes every call a request for a new group.
    return R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="perform"><ZC_BUDGGROUP ID="" CODE="03" CAPTION="Новая")"
           R"( BUDGET_ID="1" UPDATE_GROUP_FORCE=")" +
           std::string(force) + R"("><ZC_BUDGET>)" + rows + "</ZC_BUDGET></ZC_BUDGGROUP></REFERENCE>";
}

TEST_F(Handlers, BudgetInAnotherGroupIsRefusedUntilForced) {
    auto with = [](const char* force) {
        return NewGroupSave(R"(<ZC_BUDGET BUDGET_ID="3" ID="102"/>)", force);
    };
    // The refused request would also have created group "03". Comparing snapshots covers that as
    // well as the members of the old group.
    const std::string before = Snapshot(server);
    const ENError e = Refusal(server, with("0"));
    EXPECT_EQ(e.Code(), 3022);
    EXPECT_EQ(e.Msg(), "3022 Бюджет \"Бюджет Верхнеозерского муниципального района\" уже входит в "
                       "группу \"Муниципальные районы\"");
    EXPECT_EQ(Snapshot(server), before);

    // The same request, now with the user's consent. UPDATE_GROUP_FORCE steers this one save and
    // must not become a field of the new group or, as checked below, of the old one.
    const XmlElement saved = Reply(with("1"));
    EXPECT_FALSE(saved.HasAttribute("UPDATE_GROUP_FORCE"));
    EXPECT_EQ(saved.FirstElementByTagName("ZC_BUDGET").FirstChildElement().GetAttribute("ID"),
              "102");
    // The budget moved: its old group lost it in a save of its own.
    const XmlElement old = Reply(R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="read" ID="121"/>)");
    EXPECT_EQ(old.GetAttribute("VERSION"), "2");
    EXPECT_FALSE(old.HasAttribute("UPDATE_GROUP_FORCE"));
    std::vector<std::string> left;
    for (const XmlElement& row : Xmlutils::GetChildElements(old.FirstElementByTagName("ZC_BUDGET")))
        left.push_back(row.GetAttribute("ID"));
    // Only 102 is gone; the remaining members keep their order.
    EXPECT_EQ(left, (std::vector<std::string>{"101", "103", "104", "105", "106", "107", "108"}));
    // The group itself may keep its own members.
    EXPECT_EQ(
        Reply(
            R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="perform"><ZC_BUDGGROUP ID="121" VERSION="2" CODE="01")"
            R"( CAPTION="Районы" BUDGET_ID="1"><ZC_BUDGET><ZC_BUDGET BUDGET_ID="2" ID="101"/></ZC_BUDGET></ZC_BUDGGROUP></REFERENCE>)")
            .GetAttribute("VERSION"),
        "3");
}

TEST_F(Handlers, EveryBudgetInAnotherGroupIsNamedAndMovedTogether) {
    auto with = [](const char* force) {
        return NewGroupSave(R"(<ZC_BUDGET BUDGET_ID="2" ID="101"/><ZC_BUDGET BUDGET_ID="10" ID="109"/>)"
                            R"(<ZC_BUDGET BUDGET_ID="3" ID="102"/>)",
                            force);
    };
    const std::string before = Snapshot(server);
    const ENError e = Refusal(server, with("0"));
    EXPECT_EQ(e.Code(), 3022);
    // Conflicts are listed in the order the rows were sent, not gathered by group, so
    // "Муниципальные районы" is named twice, with the city district between. All of them appear in
    // one message, and the user can decide once for the whole save.
    EXPECT_EQ(e.Msg(), "3022 Бюджет \"Бюджет Березовского муниципального района\" уже входит в группу "
                       "\"Муниципальные районы\", бюджет \"Бюджет городского округа город Новоречинск\" — в "
                       "группу \"Городские округа\", "
                       "бюджет \"Бюджет Верхнеозерского муниципального района\" — в группу "
                       "\"Муниципальные районы\"");
    EXPECT_EQ(Snapshot(server), before);

    // Budgets 101 and 102 leave the same old group in one save while 109 leaves another, so
    // removing one member must not bring back the other.
    Reply(with("1"));
    std::map<std::string, int> groupsOf; // member ID -> number of groups holding it
    for (const XmlElement& group : server.ListRecords("ZC_BUDGGROUP", {}, true))
        for (const XmlElement& row : Xmlutils::GetChildElements(group.FirstElementByTagName("ZC_BUDGET")))
            ++groupsOf[row.GetAttribute("ID")];
    // The map knows only budgets found in some group. One that had dropped out of all of them
    // would pass this loop unnoticed, which is why 109 is looked up by itself afterwards.
    for (const auto& [id, count] : groupsOf) {
        SCOPED_TRACE(id);
        EXPECT_EQ(count, 1) << "a budget never ends in two groups";
    }
    EXPECT_EQ(groupsOf.count("109"), 1u);
}

TEST_F(Handlers, AFactTablesDependentDataAreRecalculated) {
    // Having nothing to recalculate is a normal answer with a count of 0, whereas leaving out the
    // table's name is refused.
    EXPECT_EQ(server.Execute(R"(<SPREADSHEET action="recalc_fact_table" FACT_TABLE="ZC_PARAMVAL"/>)"),
              R"(<SPREADSHEET FACT_TABLE="ZC_PARAMVAL" RECALCULATED="0"/>)");
    EXPECT_EQ(Refusal(server, R"(<SPREADSHEET action="recalc_fact_table"/>)").Code(), 400);
}

TEST_F(Handlers, ExpenseBlanksAndDocumentsMadeFromParentsAreRecords) {
    const XmlElement blank = Reply(R"(<REFERENCE ref_name="ESTIMATE" action="read" ID="192"/>)");
    EXPECT_EQ(blank.GetAttribute("RECIPIENT_REQUIRED"), "1");
    EXPECT_EQ(blank.FirstElementByTagName("ESTIMATE_RULE").FirstChildElement().GetAttribute("VALUE"),
              "1403");
    // Both document kinds go through the same generic save, so the new record gets VERSION 1 and
    // keeps the reference to its parent exactly as sent.
    for (const char* ref : {"ASSREQUEST", "ASSREFERENCE"}) {
        SCOPED_TRACE(ref);
        const XmlElement saved = Reply(std::string(R"(<REFERENCE ref_name=")") + ref +
                                       R"(" action="perform"><)" + ref +
                                       R"( ID="" PL_PARENT_ID="31" DOC_NUMBER="15"/></REFERENCE>)");
        EXPECT_EQ(saved.GetAttribute("PL_PARENT_ID"), "31");
        EXPECT_EQ(saved.GetAttribute("VERSION"), "1");
    }
}

} // namespace
