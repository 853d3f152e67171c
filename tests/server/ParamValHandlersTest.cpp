// The indicator values on the embedded server: the list of a filter ("-1"
// for any value), the save of a filter's complete set, the totals.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using server_test::Refusal;
using server_test::Snapshot;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Checks how indicator values are listed, saved and totalled by a seeded in-memory server. The
// attributes of a save request form a filter and its child rows are the complete set for that
// filter: rows are updated, added or removed until the stored set equals the sent one, while rows
// outside the filter stay. Results are read back through list requests or straight from the store
// with ListRecords, and refused saves are checked for leaving the data as they were. The last
// tests cover Excel books sent along with the values and a register report that adds up its
// columns.
class ParamValServer : public ::testing::Test {
protected:
    // Runs before every test on a new server, so row IDs such as 34 can be written into the
    // requests as constants.
    void SetUp() override { server.LoadSeed(server_test::ExampleSeedDir()); }

    XmlElement Reply(const std::string& request) {
        return Xmlutils::LoadFromXML(server.Execute(request));
    }
    // "budget:PARAMVAL1" of each stored row of a filter, by ID.
    std::vector<std::string> Rows(const RecordStore::TAttributeList& filter,
                                  const char* field = "PARAMVAL1") {
        std::vector<std::string> rows;
        // Budget and project are joined without a separator: budget 101 with project 502 and value
        // 2 reads "101502:2", and a row without a project is just "101:2.5". The rows come from
        // the store and not from a list request, so a fault in listing cannot hide one in saving.
        for (const XmlElement& r : server.ListRecords("ZC_PARAMVAL", filter))
            rows.push_back(r.GetAttribute("ZC_BUDGET_ID") + r.GetAttribute("ZC_INVESTMENT_PROJECT_ID") +
                           ":" + r.GetAttribute(field));
        return rows;
    }

    TAppServer server{":memory:"};
};

// A template: %P must be replaced before sending. The "-1" fields do not narrow the list, and the
// empty ESTIMATE_ID still lets through seeded rows that have no such attribute.
const char* const ListType1 =
    R"(<REFERENCE ref_name="ZC_PARAMVAL" action="list" ESTIMATE_ID="" PARENT_ESTIMATE_ID="")"
    R"( ZC_VER_ID="151" ZC_FUND_ID="161" ZC_PARAMVALTYPE_ID="1" PL_DEPTAFFILIATION_ID="-1")"
    R"( PERIOD="%P" EXPENSETYPE_ID="-1"/>)";

// The text must contain %P. If it does not, find returns npos and replace throws
// std::out_of_range. Only the first occurrence is replaced.
std::string WithPeriod(const std::string& text, const std::string& period) {
    std::string s = text;
    s.replace(s.find("%P"), 2, period);
    return s;
}

TEST_F(ParamValServer, ListTakesMinusOneForAnyValue) {
    // Year 0 holds all 12 rows of this filter and year 1 holds none, so "-1" has to give 12 again;
    // taken literally as a year it would give 0.
    struct Case {
        const char* name;
        std::string period;
        int count;
    } cases[] = {{"the seeded year", "0", 12}, {"another year", "1", 0}, {"any year", "-1", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlElement list = Reply(WithPeriod(ListType1, c.period));
        EXPECT_EQ(list.GetAttribute("RECORD_COUNT"), std::to_string(c.count));
        // The announced count and the rows actually sent are checked separately, since either
        // could be wrong alone.
        EXPECT_EQ(static_cast<int>(list.GetElementsByTagName("ZC_PARAMVAL").size()), c.count);
    }
    // Row 34, budget 101 with the value 1.294, is the starting point for the save tests that
    // follow.
    const XmlElement first = Reply(WithPeriod(ListType1, "0")).FirstChildElement();
    EXPECT_EQ(first.GetAttribute("ID"), "34");
    EXPECT_EQ(first.GetAttribute("ZC_BUDGET_ID"), "101");
    EXPECT_EQ(first.GetAttribute("PARAMVAL1"), "1.294");
}

TEST_F(ParamValServer, PerformSavesTheFiltersCompleteSet) {
    // Row 34 (budget 101) is updated, budget 102 is matched by its key, budget
    // 301 is new; the ten other rows of the filter go; type 2 stays as it was.
    const std::string typeTwoBefore = Reply(
        R"(<REFERENCE ref_name="ZC_PARAMVAL" action="list" ZC_PARAMVALTYPE_ID="2"/>)").Xml();
    // The three rows show three ways to find a stored row: by ID, by key fields when there is no
    // ID, and not at all, which makes a new one. The third row names only its budget; fund,
    // version, year and type come from the request.
    const XmlElement saved = Reply(
        R"(<TASK><REFERENCE ref_name="ZC_PARAMVAL" action="perform" ZC_FUND_ID="161" ZC_VER_ID="151")"
        R"( PERIOD="0" ZC_PARAMVALTYPE_ID="1">)"
        R"(<ZC_PARAMVAL ID="34" DELETED="0" ZC_BUDGET_ID="101" PARAMVAL1="2.5" PARAMVAL1_DELTA="1.206")"
        R"( PARAMVAL1_TOTAL="2.5" VALAMOUNT="1.25" ROW_NUM="1"/>)"
        R"(<ZC_PARAMVAL ZC_VER_ID="151" ZC_FUND_ID="161" PERIOD="0" PL_DEPTAFFILIATION_ID="")"
        R"( EXPENSETYPE_ID="" ZC_PARAMVALTYPE_ID="1" ZC_BUDGET_ID="102" ZC_INVESTMENT_PROJECT_ID="")"
        R"( DELETED="0" PARAMVAL1="7"/>)"
        R"(<ZC_PARAMVAL ZC_BUDGET_ID="301" PARAMVAL1="0.000000000000000001"/>)"
        R"(<ZC_PARAMVAL_TOTALS_LINES><LINE ID="" ZC_FUND_ID="161" PARAMVAL1="9.5"/></ZC_PARAMVAL_TOTALS_LINES>)"
        R"(</REFERENCE></TASK>)");
    const XmlElement list = saved.FirstChildElement("LIST");
    EXPECT_EQ(list.GetAttribute("RECORD_COUNT"), "3");
    const XmlElement first = list.FirstChildElement();
    // PARAMVAL1 goes from 1.294 to 2.5. The sent PARAMVAL1_DELTA of 1.206 is just that difference
    // and is dropped, as are the total, DELETED and ROW_NUM. PARAMVAL2 and PARAMVAL3 were not sent
    // and keep their stored values.
    EXPECT_EQ(first.Xml(),
              R"(<ZC_PARAMVAL ID="34" VERSION="2" ZC_VER_ID="151" ZC_FUND_ID="161" ZC_PARAMVALTYPE_ID="1")"
              R"( ZC_BUDGET_ID="101" PERIOD="0" VALAMOUNT="1.25" BUDGET_ID="2" BUDGET_PARENT_ID="1")"
              R"( PARAMVAL1="2.5" PARAMVAL2="1.05" PARAMVAL3="1.144"/>)")
        << "the client's grid fields are not stored; what the row leaves out stays";
    // Budget 102 was sent without an ID and comes back as row 35, so the stored row was updated
    // and not replaced by a new one.
    EXPECT_EQ(first.NextSiblingElement().GetAttribute("ID"), "35");
    // The value with 18 decimals comes back digit for digit, neither rounded to 0 nor turned into
    // exponent form.
    EXPECT_THAT(Rows({{"ZC_FUND_ID", "161"}, {"PERIOD", "0"}, {"ZC_PARAMVALTYPE_ID", "1"}}),
                ElementsAre("101:2.5", "102:7", "301:0.000000000000000001"));
    EXPECT_EQ(Reply(R"(<REFERENCE ref_name="ZC_PARAMVAL" action="list" ZC_PARAMVALTYPE_ID="2"/>)").Xml(),
              typeTwoBefore);
    const std::vector<XmlElement> totals = server.ListRecords("ZC_PARAMVAL_TOTALS");
    // An assertion and not an expectation, because the lines below index the first element.
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].GetAttribute("PARAMVAL1"), "9.5");
    // The LINE element has no type of its own; the stored total takes it from the filter of the
    // save.
    EXPECT_EQ(totals[0].GetAttribute("ZC_PARAMVALTYPE_ID"), "1");
}

TEST_F(ParamValServer, PerformKeepsOtherBranchesAndExpenseTypes) {
    // Only the branch and the rows vary. Fund, version, year, expense type and value type stay
    // fixed, so the branch alone separates one saved set from another.
    const auto save = [&](const std::string& branch, const std::string& rows) {
        server.Execute(R"(<REFERENCE ref_name="ZC_PARAMVAL" action="perform" ZC_FUND_ID="163")"
                       R"( ZC_VER_ID="151" PERIOD="0" PL_DEPTAFFILIATION_ID=")" +
                       branch + R"(" EXPENSETYPE_ID="4" ZC_PARAMVALTYPE_ID="5">)" + rows +
                       "</REFERENCE>");
    };
    save("301", R"(<ZC_PARAMVAL ZC_INVESTMENT_PROJECT_ID="501" ZC_BUDGET_ID="101" PARAMVAL1="1"/>)");
    save("302", R"(<ZC_PARAMVAL ZC_INVESTMENT_PROJECT_ID="502" ZC_BUDGET_ID="101" PARAMVAL1="2"/>)");
    // The second save for branch 301 is its new complete set: project 501 goes and 503 takes its
    // place. Project 502 belongs to branch 302, outside this filter, and has to survive.
    save("301", R"(<ZC_PARAMVAL ZC_INVESTMENT_PROJECT_ID="503" ZC_BUDGET_ID="102" PARAMVAL1="3"/>)");
    EXPECT_THAT(Rows({{"ZC_FUND_ID", "163"}}), ElementsAre("101502:2", "102503:3"));
}

TEST_F(ParamValServer, ASavedRowKeepsTheColumnsItDoesNotCarry) {
    // The workstation's lines do not hold the expense type: a save of all
    // expense types sends rows without it, and the rows keep theirs.
    server.Execute(R"(<REFERENCE ref_name="ZC_PARAMVAL" action="perform" ZC_FUND_ID="163" ZC_VER_ID="151")"
                   R"( PERIOD="0" PL_DEPTAFFILIATION_ID="301" EXPENSETYPE_ID="4" ZC_PARAMVALTYPE_ID="5">)"
                   R"(<ZC_PARAMVAL ZC_INVESTMENT_PROJECT_ID="501" ZC_BUDGET_ID="101" PARAMVAL1="1" PARAMVAL2="2"/>)"
                   R"(</REFERENCE>)");
    // The second save addresses the row by this ID. It names no expense type, either in the filter
    // or in the row.
    const std::string id = server.ListRecords("ZC_PARAMVAL", {{"ZC_FUND_ID", "163"}}).at(0).GetAttribute("ID");
    server.Execute(R"(<REFERENCE ref_name="ZC_PARAMVAL" action="perform" ZC_FUND_ID="163" ZC_VER_ID="151")"
                   R"( PERIOD="0" PL_DEPTAFFILIATION_ID="301" ZC_PARAMVALTYPE_ID="5">)"
                   R"(<ZC_PARAMVAL ID=")" + id + R"(" ZC_INVESTMENT_PROJECT_ID="501" ZC_BUDGET_ID="101" PARAMVAL1="5"/>)"
                   R"(</REFERENCE>)");
    // PARAMVAL1 was sent again and changes from 1 to 5; EXPENSETYPE_ID and PARAMVAL2 were not sent
    // and keep 4 and 2. The same ID shows that the row was not deleted and inserted anew.
    const XmlElement row = server.ListRecords("ZC_PARAMVAL", {{"ZC_FUND_ID", "163"}}).at(0);
    EXPECT_EQ(row.GetAttribute("ID"), id);
    EXPECT_EQ(row.GetAttribute("EXPENSETYPE_ID"), "4");
    EXPECT_EQ(row.GetAttribute("PARAMVAL1"), "5");
    EXPECT_EQ(row.GetAttribute("PARAMVAL2"), "2");
}

TEST_F(ParamValServer, PerformRefusesRowsItCannotKeepAndChangesNothing) {
    // Leaves the REFERENCE element open: the cases built on it add their rows and the closing tag.
    const std::string head = R"(<REFERENCE ref_name="ZC_PARAMVAL" action="perform" ZC_FUND_ID="161")"
                             R"( ZC_VER_ID="151" PERIOD="0" ZC_PARAMVALTYPE_ID="1">)";
    // An ID that exists outside the filter (46) gives 0400, while one that exists nowhere (9999)
    // gives 0404. Numbers need a decimal point, so "1,25" is refused. PERIOD "-1" means any year
    // in a list, but a save replaces a whole set and needs one definite year.
    struct Case {
        const char* name;
        std::string request;
        const char* message;
    } cases[] = {
        {"a row of another fund",
         head + R"(<ZC_PARAMVAL ID="34" ZC_FUND_ID="162" ZC_BUDGET_ID="101"/></REFERENCE>)",
         R"(0400 Строка показателей не относится к сохраняемому отбору: ZC_FUND_ID="162" вместо ZC_FUND_ID="161")"},
        {"a row of another year, by its ID",
         head + R"(<ZC_PARAMVAL ID="46" ZC_BUDGET_ID="101"/></REFERENCE>)",
         "0400 Строка показателей не найдена в сохраняемом отборе"},
        {"an unknown ID", head + R"(<ZC_PARAMVAL ID="9999" ZC_BUDGET_ID="101"/></REFERENCE>)",
         "0404 Строка показателей не найдена в сохраняемом отборе"},
        {"a budget twice",
         head + R"(<ZC_PARAMVAL ZC_BUDGET_ID="101"/><ZC_PARAMVAL ZC_BUDGET_ID="101"/></REFERENCE>)",
         "0400 Строка показателей повторяется"},
        {"a number in the user's form",
         head + R"(<ZC_PARAMVAL ZC_BUDGET_ID="101" VALAMOUNT="1,25"/></REFERENCE>)",
         R"(0400 Значение показателя не является числом: VALAMOUNT="1,25")"},
        {"no year", R"(<REFERENCE ref_name="ZC_PARAMVAL" action="perform" ZC_FUND_ID="161")"
                    R"( ZC_VER_ID="151" PERIOD="-1" ZC_PARAMVALTYPE_ID="1"/>)",
         "0400 Не указан отбор сохраняемых показателей (PERIOD)"},
    };
    // One snapshot serves all cases, because none of them may change anything.
    const std::string before = Snapshot(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(Refusal(server, c.request).Msg(), HasSubstr(c.message));
        EXPECT_EQ(Snapshot(server), before);
    }
}

TEST_F(ParamValServer, TotalsAreExactSumsOfTheFilter) {
    // The amounts are chosen to expose binary floating point: as doubles, 0.1 + 0.2 prints as
    // 0.30000000000000004, and 12345678901234567.5 has more digits than a double can hold. Budget
    // 103 has no values and must add nothing.
    server.Execute(R"(<REFERENCE ref_name="ZC_PARAMVAL" action="perform" ZC_FUND_ID="170")"
                   R"( ZC_VER_ID="151" PERIOD="1" ZC_PARAMVALTYPE_ID="4">)"
                   R"(<ZC_PARAMVAL ZC_BUDGET_ID="101" PARAMVAL1="0.1" PARAMVAL2="12345678901234567.5"/>)"
                   R"(<ZC_PARAMVAL ZC_BUDGET_ID="102" PARAMVAL1="0.2" PARAMVAL2="0.5"/>)"
                   R"(<ZC_PARAMVAL ZC_BUDGET_ID="103"/></REFERENCE>)");
    // OUT names the columns to sum. PARAMVAL2 gives 12345678901234567.5 + 0.5 = 12345678901234568,
    // written without a fraction, and VALAMOUNT, which no row has, gives 0 and not an empty value.
    // The filter fields are repeated in the answer, empty ones included.
    EXPECT_EQ(server.Execute(R"(<ZC_PARAMVAL_TOTALS action="get_totals" ZC_VER_ID="151" ZC_FUND_ID="170")"
                             R"( ZC_PARAMVALTYPE_ID="4" PL_DEPTAFFILIATION_ID="" PERIOD="1")"
                             R"( EXPENSETYPE_ID="" OUT="PARAMVAL1,PARAMVAL2,VALAMOUNT"/>)"),
              R"(<ZC_PARAMVAL_TOTALS><ZC_PARAMVAL_TOTALS ID="" ZC_FUND_ID="170" ZC_VER_ID="151")"
              R"( PERIOD="1" ZC_PARAMVALTYPE_ID="4" PL_DEPTAFFILIATION_ID="" EXPENSETYPE_ID="")"
              R"( PARAMVAL1="0.3" PARAMVAL2="12345678901234568" VALAMOUNT="0"/></ZC_PARAMVAL_TOTALS>)");
}

} // namespace

namespace {

TEST_F(ParamValServer, ExcelBooksSentWithTheValuesAreStored) {
    // CALCBOOKS travels inside the same save as the value rows but is not one of them; each
    // CALCBOOK carries its own keys.
    const std::string save =
        R"(<TASK><REFERENCE ref_name="ZC_PARAMVAL" action="perform" ZC_FUND_ID="161" ZC_VER_ID="151")"
        R"( PERIOD="0" ZC_PARAMVALTYPE_ID="1"><ZC_PARAMVAL ID="34" ZC_BUDGET_ID="101"/>)"
        R"(<CALCBOOKS><CALCBOOK FIELD1="161" FIELD2="151" FIELD3="1" CALCPARAM_ID="IBR">)"
        R"(<ZC_PARAMVALCALC CAPTION="Расчетная книга" ACTUAL_FLAG="1"><CALC_BOOK>Qk9PSw==</CALC_BOOK></ZC_PARAMVALCALC>)"
        R"(</CALCBOOK></CALCBOOKS></REFERENCE></TASK>)";
    Reply(save);
    // Read back through the books' own list request with the same keys, which shows that the book
    // was stored as if it had been saved separately.
    const XmlElement book = Reply(R"(<REFERENCE ref_name="ZC_PARAMVALCALC" action="list" FIELD1="161" FIELD2="151")"
                                  R"( FIELD3="1" CALCPARAM_ID="IBR"/>)");
    EXPECT_EQ(book.FirstChildElement("CALC_BOOK").Text(), "Qk9PSw==");
}

TEST_F(ParamValServer, ABookWithoutItsParameterRefusesTheWholeSave) {
    const std::string before = Reply(R"(<REFERENCE ref_name="ZC_PARAMVAL" action="list" ZC_PARAMVALTYPE_ID="1"/>)").Xml();
    // The value row is valid and would set PARAMVAL1 to 9, but the book beside it lacks
    // CALCPARAM_ID. Values and books are saved together or not at all, so the list must read as
    // before.
    const ENError refusal = Refusal(server,
        R"(<TASK><REFERENCE ref_name="ZC_PARAMVAL" action="perform" ZC_FUND_ID="161" ZC_VER_ID="151")"
        R"( PERIOD="0" ZC_PARAMVALTYPE_ID="1"><ZC_PARAMVAL ID="34" ZC_BUDGET_ID="101" PARAMVAL1="9"/>)"
        R"(<CALCBOOKS><CALCBOOK FIELD1="161"/></CALCBOOKS></REFERENCE></TASK>)");
    EXPECT_EQ(refusal.Code(), 400);
    EXPECT_THAT(refusal.Msg(), HasSubstr("CALCPARAM_ID"));
    EXPECT_EQ(Reply(R"(<REFERENCE ref_name="ZC_PARAMVAL" action="list" ZC_PARAMVALTYPE_ID="1"/>)").Xml(), before);
}

TEST_F(ParamValServer, TheRegisterTotalsTheNamedFieldsAndListsTheFilter) {
    // Column 1 is totalled because its header cell has the field NPAMOUNT. MISSING matches no
    // header cell and is passed over without an error.
    const XmlElement table = Reply(
        R"(<REP_ARMDOCSREESTR action="run" CAPTION="Реестр"><FILTERS><FILTER CAPTION="Фонд" VALUE="Ф"/></FILTERS>)"
        R"(<TOTALS><TOTAL FIELD="NPAMOUNT"/><TOTAL FIELD="MISSING"/></TOTALS>)"
        R"(<HEADER COLUMN_COUNT="2" ROW_COUNT="1"><CELL ROW="0" COLUMN="0" CAPTION="Бюджет" FIELD="ZCBudget_LU"/>)"
        R"(<CELL ROW="0" COLUMN="1" CAPTION="НП" FIELD="NPAMOUNT"/></HEADER>)"
        R"(<ROWS><ROW><COLUMN INDEX="0" VALUE="А"/><COLUMN INDEX="1" VALUE="1.25" PARAMS="AMOUNT=1.25"/></ROW>)"
        R"(<ROW><COLUMN INDEX="0" VALUE="Б"/><COLUMN INDEX="1" VALUE="2"/></ROW></ROWS></REP_ARMDOCSREESTR>)");
    EXPECT_EQ(table.TagName(), "CALCTABLE");
    XmlElement total = table.FirstChildElement("ROWS").FirstChildElement();
    // The total is appended after the data rows, so the loop walks to the last sibling; an element
    // that does not exist tests as false and ends it.
    while (total.NextSiblingElement())
        total = total.NextSiblingElement();
    // 1.25 + 2 = 3.25. The second row has no AMOUNT parameter and still counts, and the sum is
    // given both as the shown value and as AMOUNT.
    EXPECT_EQ(total.Xml(), R"(<ROW><COLUMN INDEX="0" VALUE="Итого" PARAMS="FONT_STYLE=1"/>)"
                           R"(<COLUMN INDEX="1" VALUE="3.25" PARAMS="AMOUNT=3.25,FONT_STYLE=1"/></ROW>)");
    // Each filter becomes one line of text, its caption and value joined by a colon.
    EXPECT_EQ(table.FirstChildElement("PARAMS").Xml(), R"(<PARAMS><PARAM INDEX="0" VALUE="Фонд: Ф"/></PARAMS>)");
    // Without any table content there is nothing to build a report from, and the request is
    // refused.
    EXPECT_EQ(Refusal(server, R"(<REP_ARMDOCSREESTR action="run"/>)").Code(), 400);
}

} // namespace
