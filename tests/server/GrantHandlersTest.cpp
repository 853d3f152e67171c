// The grant workstation's requests on the example seed: the grant record of a
// fund, version and year, the fund's normatives and the grant's lines, also
// after a save of a new grant.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"
#include "server/SeedBudgets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using server_test::Refusal;

namespace {

// Sends request texts to an in-memory server and compares the answers with literal XML, with
// columns read from the parsed reply, or with a list rebuilt from the stored records. gtest makes
// a new fixture object for each test, so a save in one test cannot reach another; SetUp loads the
// example seed into the new server before the test body runs. Several tests chain requests: a save
// or a PutRecord changes the records, and a get_id or lines request then shows what became of
// them.
class GrantHandlers : public ::testing::Test {
protected:
    void SetUp() override { server.LoadSeed(server_test::ExampleSeedDir()); }

    // Parses the answer for checks on single attributes or children. Where the exact text matters,
    // attribute order included, the tests call server.Execute directly and compare strings.
    XmlElement Reply(const std::string& request) {
        return Xmlutils::LoadFromXML(server.Execute(request));
    }

    // The lines request as the grant lines frame sends it.
    static std::string LinesRequest(const std::string& fund, const std::string& ver,
                                    const std::string& period) {
        // The three values are joined in without XML escaping, so they must hold no quote,
        // ampersand or angle bracket. They are not checked here, which lets a test pass a
        // malformed year such as "01" to see it refused.
        return R"(<REFERENCE ref_name="ZC_FFPGRANT_LINE" action="list" ESTIMATE_ID="" PARENT_ESTIMATE_ID="" ZC_VER_ID=")" +
               ver + R"(" ZC_FUND_ID=")" + fund + R"(" PERIOD=")" + period + R"("/>)";
    }

    // Takes one attribute from each child in document order, so front() and back() are the first
    // and last rows. A row without the attribute still adds an entry, an empty string, which keeps
    // the positions in step with the rows.
    static std::vector<std::string> Column(const XmlElement& list, const std::string& name) {
        std::vector<std::string> values;
        for (const XmlElement& row : Xmlutils::GetChildElements(list))
            values.push_back(row.GetAttribute(name));
        return values;
    }

    TAppServer server{":memory:"};
};

// Fund 163, version 151 and year 0 together pick the seeded grant 170. Its amounts are compared as
// text, not as numbers: LEVELLING1_AMT must come back as "0,85" with its decimal comma.
TEST_F(GrantHandlers, GrantRecordOfTheFilterComesWithoutItsLines) {
    const XmlElement grant =
        Reply(R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="0"/>)");
    EXPECT_EQ(grant.TagName(), "ZC_FFPGRANT");
    EXPECT_EQ(grant.GetAttribute("ID"), "170");
    EXPECT_EQ(grant.GetAttribute("FUNDAMOUNT"), "1500000000");
    EXPECT_EQ(grant.GetAttribute("PART1_AMT_2"), "480000000");
    EXPECT_EQ(grant.GetAttribute("LEVELLING1_AMT"), "0,85");
    // A null element tests as false, so this fails on any child element, even an empty
    // ZC_FFPGRANT_LINE container.
    EXPECT_FALSE(grant.FirstChildElement()) << "the lines come with their own list";
}

// A filter that matches no grant is not an error. The answer is a record with an empty ID and the
// three filter values as sent, which the client can tell from a stored grant by that ID. The empty
// fund and the year -1 pass here, although a perform request with either of them is refused.
TEST_F(GrantHandlers, GrantNotSavedYetIsANewRecordOfTheFilter) {
    struct Case {
        const char* name;
        std::string request;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {"another planning year",
         R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="1"/>)",
         R"(<ZC_FFPGRANT ID="" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="1"/>)"},
        {"another fund",
         R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="161" ZC_VER_ID="151" PERIOD="0"/>)",
         R"(<ZC_FFPGRANT ID="" ZC_FUND_ID="161" ZC_VER_ID="151" PERIOD="0"/>)"},
        {"nothing chosen",
         R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="" ZC_VER_ID="" PERIOD="-1"/>)",
         R"(<ZC_FFPGRANT ID="" ZC_FUND_ID="" ZC_VER_ID="" PERIOD="-1"/>)"},
    };
    // Whole reply texts are compared, so an additional attribute or another attribute order fails
    // the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server.Execute(c.request), c.reply);
    }
}

// A refusal names the code, the attribute with the value as it was sent, and the request it came
// in. The year is checked as text too: "3" is refused, and so is "01", although it reads as the
// number 1. An empty fund is malformed and gives 0400, while 9999 is well formed but has no record
// and gives 0404.
TEST_F(GrantHandlers, MalformedFilterValuesAreRefused) {
    struct Case {
        const char* name;
        std::string request;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"fund", R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="1 OR 1" ZC_VER_ID="151" PERIOD="0"/>)",
         R"(0400 Неверное значение ZC_FUND_ID="1 OR 1": ZC_FFPGRANT action="get_id")"},
        {"year", R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="3"/>)",
         R"(0400 Неверное значение PERIOD="3": ZC_FFPGRANT action="get_id")"},
        {"year as text", LinesRequest("163", "151", "01"),
         R"(0400 Неверное значение PERIOD="01": REFERENCE ref_name="ZC_FFPGRANT_LINE" action="list")"},
        {"normatives of no fund", R"(<ZC_FFPGRANT action="get_fund_norms_xml" ZC_FUND=""/>)",
         R"(0400 Неверное значение ZC_FUND="": ZC_FFPGRANT action="get_fund_norms_xml")"},
        {"normatives of an unknown fund",
         R"(<ZC_FFPGRANT action="get_fund_norms_xml" ZC_FUND="9999"/>)",
         R"(0404 Запись не найдена: ZC_FFPGRANT action="get_fund_norms_xml" (ZC_FUND ID="9999"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The full text is compared here; later tests check just the beginning of Message().
        EXPECT_EQ(Refusal(server, c.request).Msg(), c.message);
    }
}

// The rows keep their stored LINE_NUMBER values 1 and 3, gap included, and are not renumbered.
// Fund 162 has no normatives and answers with an empty ZC_FUND_LINE1, unlike an unknown fund,
// which is refused with 0404.
TEST_F(GrantHandlers, NormativesAreTheFundsOwn) {
    const XmlElement norms = Reply(R"(<ZC_FFPGRANT action="get_fund_norms_xml" ZC_FUND="163"/>)");
    const XmlElement rows = norms.FirstChildElement("ZC_FUND_LINE1");
    ASSERT_TRUE(rows);
    EXPECT_EQ(Column(rows, "LINE_NUMBER"), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Column(rows, "CAPTION"),
              (std::vector<std::string>{"Налог на доходы физических лиц",
                                        "Единый сельскохозяйственный налог"}));
    EXPECT_EQ(server.Execute(R"(<ZC_FFPGRANT action="get_fund_norms_xml" ZC_FUND="162"/>)"),
              "<ZC_FFPGRANT><ZC_FUND_LINE1/></ZC_FFPGRANT>");
}

TEST_F(GrantHandlers, LinesOfASavedGrantCarryItsID) {
    const XmlElement list = Reply(LinesRequest("163", "151", "0"));
    EXPECT_EQ(list.GetAttribute("ref_name"), "ZC_FFPGRANT_LINE");
    EXPECT_EQ(list.GetAttribute("RECORD_COUNT"), "12");
    // Twelve copies of "170" check two things at once: that each row names its grant, and that the
    // number of rows really is the one RECORD_COUNT gives.
    EXPECT_EQ(Column(list, "ZC_FFPGRANT_ID"), std::vector<std::string>(12, "170"));
    const std::vector<std::string> budgets = Column(list, "ZC_BUDGET_ID");
    EXPECT_EQ(budgets.front(), "101");
    EXPECT_EQ(budgets.back(), "112");
    const XmlElement first = list.FirstChildElement();
    // The coefficients of a line come with a decimal point and six digits, whereas the grant's own
    // LEVELLING1_AMT in the first test has a comma.
    EXPECT_EQ(first.GetAttribute("INP"), "0.612345");
    EXPECT_EQ(first.GetAttribute("IBR"), "1.120450");
    EXPECT_EQ(first.GetAttribute("NORM1"), "0.150000");
}

// The seed has no grant for year 2, so the list is made from the fund's recipients instead of
// stored lines. Such a row has an empty ZC_FFPGRANT_ID, the budget and its host budget, and no
// amounts yet.
TEST_F(GrantHandlers, GrantNotSavedYetListsTheFundsRecipients) {
    const XmlElement list = Reply(LinesRequest("163", "151", "2"));
    EXPECT_EQ(list.GetAttribute("RECORD_COUNT"), "12");
    EXPECT_EQ(list.FirstChildElement().Xml(),
              R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="" ZC_BUDGET_ID="101" BUDGET_ID="2"/>)");
    EXPECT_EQ(Column(list, "BUDGET_ID").back(), "13");
    // A well-formed fund with no record gives an empty list with RECORD_COUNT 0. The normatives
    // request differs here: it refuses fund 9999 with 0404.
    for (const char* fund : {"0", "9999"}) {
        SCOPED_TRACE(fund);
        EXPECT_EQ(server.Execute(LinesRequest(fund, "151", "0")),
                  R"(<LIST ref_name="ZC_FFPGRANT_LINE" RECORD_COUNT="0"/>)");
    }
}

TEST_F(GrantHandlers, SavedGrantIsFoundByItsFilterWithItsLines) {
    // Fund, version and year stand on the REFERENCE, not on the grant element inside it. The
    // server writes them into the stored record, where the get_id answer below shows them after
    // the fields that were sent. Without them the grant could not be found by its filter.
    const XmlElement saved = Reply(
        R"(<TASK><REFERENCE ref_name="ZC_FFPGRANT" action="perform" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="2">)"
        R"(<ZC_FFPGRANT FUNDAMOUNT="10" PART1_AMT="10"><ZC_FFPGRANT_LINE>)"
        R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="" ZC_BUDGET_ID="101" PART1="6"/>)"
        R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="" ZC_BUDGET_ID="102" PART1="4"/>)"
        R"(</ZC_FFPGRANT_LINE><CALCTABLES/></ZC_FFPGRANT></REFERENCE></TASK>)");
    const std::string id = saved.FirstChildElement("ZC_FFPGRANT").GetAttribute("ID");
    // The server assigns the ID, so the expected texts below are put together around it. An empty
    // one means a grant that is not saved, and then the remaining checks would have nothing to
    // compare with.
    ASSERT_FALSE(id.empty());

    EXPECT_EQ(
        server.Execute(
            R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="2"/>)"),
        R"(<ZC_FFPGRANT ID=")" + id +
            R"(" VERSION="1" FUNDAMOUNT="10" PART1_AMT="10" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="2"/>)");
    // Both lines were sent with an empty ZC_FFPGRANT_ID and come back with the new one. The count
    // is 2, not 12: once a grant is stored, its own lines replace the list of recipients.
    EXPECT_EQ(server.Execute(LinesRequest("163", "151", "2")),
              R"(<LIST ref_name="ZC_FFPGRANT_LINE" RECORD_COUNT="2">)"
              R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID=")" +
                  id +
                  R"(" ZC_BUDGET_ID="101" PART1="6"/>)"
                  R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID=")" +
                  id +
                  R"(" ZC_BUDGET_ID="102" PART1="4"/>)"
                  "</LIST>");
    // The other years keep their own grants.
    EXPECT_EQ(Reply(LinesRequest("163", "151", "0")).GetAttribute("RECORD_COUNT"), "12");
}

// The lines list as it is made from the stored records one by one: the
// grant's stored lines each with its ID, or a new line per budget whose host
// budget is subordinate to the fund's.
std::string LinesOneByOne(TAppServer& server, const std::string& fund, const std::string& period) {
    // Builds the expected answer from ListRecords and ReadRecord, so that the handler's list can
    // be compared with it text for text. Attributes and rows must therefore be added in the order
    // in which the handler writes them.
    const XmlElement list = Xmlutils::CreateDocumentWithRoot("LIST");
    list.SetAttribute("ref_name", "ZC_FFPGRANT_LINE");
    int count = 0;
    // The version is fixed at 151, so a request compared with this result must ask for version 151
    // as well.
    const std::vector<XmlElement> grants = server.ListRecords(
        "ZC_FFPGRANT", {{"ZC_FUND_ID", fund}, {"ZC_VER_ID", "151"}, {"PERIOD", period}});
    if (!grants.empty()) {
        const std::string id = grants.front().GetAttribute("ID");
        const XmlElement grant = server.ReadRecord("ZC_FFPGRANT", std::stoll(id));
        for (const XmlElement& line :
             Xmlutils::GetChildElements(grant.FirstChildElement("ZC_FFPGRANT_LINE"))) {
            // The ID is set on the node that AppendChild returns, the one standing in the list.
            // This also covers a line that was sent without ZC_FFPGRANT_ID, as the second line of
            // the year 1 grant below.
            list.AppendChild(line).AsElement().SetAttribute("ZC_FFPGRANT_ID", id);
            ++count;
        }
    } else {
        // The fund must be a decimal number, or std::stoll throws. For a fund without a BUDGET_ID
        // the owner is an empty string, which still takes part in the comparison below.
        const std::string owner =
            server.ReadRecord("ZC_FUND", std::stoll(fund)).GetAttribute("BUDGET_ID");
        for (const XmlElement& budget : server.ListRecords("ZC_BUDGET")) {
            int64_t host = 0;
            // A budget whose host cannot be read as an ID is passed over. The text "2 " of budget
            // 90015, with its trailing blank, fails here, although host budget 2 exists.
            if (!TAppServer::ParseID(budget.GetAttribute("BUDGET_ID"), host))
                continue;
            const XmlElement hostBudget = server.ReadRecord("BUDGET", host);
            // The parent is compared as text. A host without a PARENT_ID therefore matches a fund
            // without a budget, since both sides are empty. The null check comes first because a
            // budget may name a host that has no record.
            if (!hostBudget || hostBudget.GetAttribute("PARENT_ID") != owner)
                continue;
            list.AppendElement("ZC_FFPGRANT_LINE")
                .SetAttributes({{"ZC_FFPGRANT_ID", ""},
                                {"ZC_BUDGET_ID", budget.GetAttribute("ID")},
                                {"BUDGET_ID", budget.GetAttribute("BUDGET_ID")}});
            ++count;
        }
    }
    // Set last because the number is known only now; this also puts RECORD_COUNT after ref_name,
    // as in the handler's text.
    list.SetAttribute("RECORD_COUNT", std::to_string(count));
    return list.Xml();
}

TEST_F(GrantHandlers, LinesListIsTheStoredRecordsAsTheyAreOneByOne) {
    // After this call grant 170 has 40 lines and the fund has 40 recipients, as the counts in the
    // cases below show. Of the budgets added next, 90016 alone joins the recipients, which makes
    // 41.
    SeedBudgets::AddBudgets(server, 40);
    // Budgets that take no part: a host budget of another, a missing one, none, a malformed one.
    for (const char* record :
         {R"(<BUDGET ID="90001" VERSION="1" PARENT_ID="2"/>)", R"(<BUDGET ID="90002" VERSION="1"/>)",
          R"(<ZC_BUDGET ID="90011" VERSION="1" BUDGET_ID="90001"/>)",
          R"(<ZC_BUDGET ID="90012" VERSION="1" BUDGET_ID="90002"/>)",
          R"(<ZC_BUDGET ID="90013" VERSION="1" BUDGET_ID="90009"/>)",
          R"(<ZC_BUDGET ID="90014" VERSION="1"/>)",
          R"(<ZC_BUDGET ID="90015" VERSION="1" BUDGET_ID="2 "/>)",
          R"(<ZC_BUDGET ID="90016" VERSION="1" BUDGET_ID="2" CAPTION="Бюджет &quot;с кавычками&quot;"/>)"})
        ASSERT_TRUE(server.PutRecord(Xmlutils::LoadFromXML(record).TagName(),
                                     Xmlutils::LoadFromXML(record)));
    // Another year's grant of the fund with lines of its own.
    server.Execute(
        R"(<TASK><REFERENCE ref_name="ZC_FFPGRANT" action="perform" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="1">)"
        R"(<ZC_FFPGRANT FUNDAMOUNT="10"><ZC_FFPGRANT_LINE>)"
        R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="" ZC_BUDGET_ID="102" PART1="6,5" NOTE="&lt;&amp;&gt;"/>)"
        R"(<ZC_FFPGRANT_LINE ZC_BUDGET_ID="101" PART1="4"/>)"
        R"(</ZC_FFPGRANT_LINE><CALCTABLES/></ZC_FFPGRANT></REFERENCE></TASK>)");
    // A fund of no budget distributes to the budgets of host budgets of none.
    ASSERT_TRUE(server.PutRecord("ZC_FUND", Xmlutils::LoadFromXML(R"(<ZC_FUND ID="90100"/>)")));
    struct Case {
        const char* name;
        const char* fund;
        const char* period;
        // A null pointer means that the case pins no number and looks for one particular budget
        // instead.
        const char* count;
    };
    const Case cases[] = {
        {"the seeded grant", "163", "0", "40"},
        {"the other year's grant alone", "163", "1", "2"},
        {"a grant not saved yet", "163", "2", "41"},
        {"a fund of no budget", "90100", "0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply = server.Execute(LinesRequest(c.fund, "151", c.period));
        // The main check: the handler's text must equal the list built record by record, whichever
        // way the rows were found.
        EXPECT_EQ(reply, LinesOneByOne(server, c.fund, c.period));
        // For the fund of no budget, the row of 90012 has to be present: its host 90002 has no
        // PARENT_ID, so the empty parent equals the fund's empty budget. The same 90012 is left
        // out for fund 163.
        if (c.count)
            EXPECT_EQ(Xmlutils::LoadFromXML(reply).GetAttribute("RECORD_COUNT"), c.count);
        else
            EXPECT_NE(reply.find(R"(ZC_BUDGET_ID="90012")"), std::string::npos);
    }
    const XmlElement other = Reply(LinesRequest("163", "151", "1"));
    // The lines keep the order in which they were saved, 102 before 101, and are not sorted by
    // budget.
    EXPECT_EQ(Column(other, "ZC_BUDGET_ID"), (std::vector<std::string>{"102", "101"}));
    // The escaped NOTE comes back as the characters "<&>" after a save, a list and a parse; the
    // line sent without a NOTE reads as empty.
    EXPECT_EQ(Column(other, "NOTE"), (std::vector<std::string>{"<&>", ""}));
    const std::vector<std::string> recipients =
        Column(Reply(LinesRequest("163", "151", "2")), "ZC_BUDGET_ID");
    // Host 90001 of 90011 has parent 2, not the fund's budget; host 90002 of 90012 has no parent;
    // host 90009 of 90013 has no record; 90014 names no host; 90015 names "2 " with a blank. 90016
    // names host 2 correctly and must appear exactly once, whatever the quotes in its caption.
    for (const char* budget : {"90011", "90012", "90013", "90014", "90015", "90016"}) {
        SCOPED_TRACE(budget);
        EXPECT_EQ(std::count(recipients.begin(), recipients.end(), budget),
                  std::string(budget) == "90016" ? 1 : 0);
    }
}

// PARENT_ID may stand on a BUDGET as an attribute or as a child element of the same name, and the
// attribute alone decides. Host 90003 has the value 1 in a child, so budget 90017 is left out;
// host 90004 has it as an attribute, so 90018 is listed.
TEST_F(GrantHandlers, HostBudgetIsSubordinateByItsOwnParentAttributeAlone) {
    // A host budget with lines: a column among them is no attribute of its.
    for (const char* record :
         {R"(<BUDGET ID="90003" VERSION="1"><PARENT_ID>1</PARENT_ID><LINE CODE="x"/></BUDGET>)",
          R"(<BUDGET ID="90004" VERSION="1" PARENT_ID="1"><LINE CODE="x"/></BUDGET>)",
          R"(<ZC_BUDGET ID="90017" VERSION="1" BUDGET_ID="90003"/>)",
          R"(<ZC_BUDGET ID="90018" VERSION="1" BUDGET_ID="90004"/>)"})
        ASSERT_TRUE(server.PutRecord(Xmlutils::LoadFromXML(record).TagName(),
                                     Xmlutils::LoadFromXML(record)));
    // Year 2 has no grant here, so the list is made from the recipients and the host budgets are
    // looked at; a stored grant would answer with its own lines.
    const std::string reply = server.Execute(LinesRequest("163", "151", "2"));
    EXPECT_EQ(reply, LinesOneByOne(server, "163", "2"));
    const std::vector<std::string> recipients =
        Column(Xmlutils::LoadFromXML(reply), "ZC_BUDGET_ID");
    EXPECT_EQ(std::count(recipients.begin(), recipients.end(), "90017"), 0);
    EXPECT_EQ(std::count(recipients.begin(), recipients.end(), "90018"), 1);
}

// The perform request as the workstation sends it for fund 163, version 151
// and the first planning year (the seeded grant 170), with these lines.
std::string SaveRequest(const std::string& lines, const std::string& calcTables = "<CALCTABLES/>") {
    // Both arguments go in as raw XML and must be whole elements. As the filter is that of grant
    // 170, a successful save updates that grant rather than adding one.
    return R"(<TASK><REFERENCE ref_name="ZC_FFPGRANT" action="perform" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="0">)"
           R"(<ZC_FFPGRANT FUNDAMOUNT="1400,5" PART1_AMT="1400,5" REST="0" ACTIVEFIELD=""><ZC_FFPGRANT_LINE>)" +
           lines + "</ZC_FFPGRANT_LINE>" + calcTables + "</ZC_FFPGRANT></REFERENCE></TASK>";
}

// A save to a filter that already has a grant keeps its ID, and VERSION is 2 afterwards. The lines
// are replaced as a whole: the twelve seeded ones give way to the single line sent. Fields of the
// grant itself are merged, so those not sent keep their values.
TEST_F(GrantHandlers, SaveOfTheSeededGrantUpdatesItInPlace) {
    const XmlElement saved = Reply(SaveRequest(
        R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="170" ZC_BUDGET_ID="101" PART1="6,25" PART1_TOTAL="6.25" NOTE="1,5 раза"/>)"));
    EXPECT_EQ(saved.FirstChildElement("ZC_FFPGRANT").GetAttribute("ID"), "170");
    const std::vector<XmlElement> grants = server.ListRecords(
        "ZC_FFPGRANT", {{"ZC_FUND_ID", "163"}, {"ZC_VER_ID", "151"}, {"PERIOD", "0"}});
    // Stops the test on a wrong count, because front() below needs a record and would mean little
    // if there were two.
    ASSERT_EQ(grants.size(), 1u) << "one grant per fund, version and year";
    const XmlElement grant = grants.front();
    EXPECT_EQ(grant.GetAttribute("VERSION"), "2");
    // The grant's own amount keeps its comma, while PART1 of the line goes from "6,25" to "6.25"
    // in the list below.
    EXPECT_EQ(grant.GetAttribute("FUNDAMOUNT"), "1400,5");
    EXPECT_EQ(grant.GetAttribute("TENPERCENT"), "150000000") << "what the save does not send stays";
    // Amounts of the lines are kept in the stored form; other texts as sent.
    EXPECT_EQ(server.Execute(LinesRequest("163", "151", "0")),
              R"(<LIST ref_name="ZC_FFPGRANT_LINE" RECORD_COUNT="1">)"
              R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="170" ZC_BUDGET_ID="101" PART1="6.25")"
              R"( PART1_TOTAL="6.25" NOTE="1,5 раза"/></LIST>)");
}

TEST_F(GrantHandlers, RefusedSaveLeavesTheGrantAsItWas) {
    // Taken once for the whole loop: as no refused request may change anything, the same snapshot
    // has to fit after each case.
    const std::string before = server_test::Snapshot(server);
    struct Case {
        const char* name;
        std::string request;
        std::string refusal;
    };
    // In the first two cases the first line is good and the second is at fault, so a save that
    // stored lines one at a time would leave a trace in the snapshot.
    const Case cases[] = {
        {"a line without its budget",
         SaveRequest(R"(<ZC_FFPGRANT_LINE ZC_BUDGET_ID="101"/><ZC_FFPGRANT_LINE PART1="1"/>)"),
         "0400 Строка расчета дотаций без взаимодействующего бюджета (ZC_BUDGET_ID=\"\")"},
        {"a budget twice",
         SaveRequest(R"(<ZC_FFPGRANT_LINE ZC_BUDGET_ID="101"/><ZC_FFPGRANT_LINE ZC_BUDGET_ID="101"/>)"),
         "0400 Взаимодействующий бюджет ZC_BUDGET_ID=\"101\" указан в расчете дотаций дважды"},
        {"a sheet without its link",
         SaveRequest(R"(<ZC_FFPGRANT_LINE ZC_BUDGET_ID="101"/>)",
                     "<CALCTABLES><SPREADSHEET NAME=\"x\"/></CALCTABLES>"),
         "0400 Расчетный лист без ссылки (LINK) в CALCTABLES"},
        {"no planning year",
         std::string(R"(<REFERENCE ref_name="ZC_FFPGRANT" action="perform" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="-1"><ZC_FFPGRANT/></REFERENCE>)"),
         "0400 Неверное значение PERIOD=\"-1\""},
        {"no fund",
         std::string(R"(<REFERENCE ref_name="ZC_FFPGRANT" action="perform" ZC_FUND_ID="" ZC_VER_ID="151" PERIOD="0"><ZC_FFPGRANT/></REFERENCE>)"),
         "0400 Неверное значение ZC_FUND_ID=\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = Refusal(server, c.request).Message();
        // rfind from position 0 can match only at the very start, so this is a starts-with check.
        // The message may go on after the expected part.
        EXPECT_EQ(message.rfind(c.refusal, 0), 0u) << message;
        EXPECT_EQ(server_test::Snapshot(server), before) << "the server as it was";
    }
}

TEST_F(GrantHandlers, CalculationFormIsStoredAndNamedInTheGrant) {
    // Sends one calculation form for a field of the grant and returns the identifier from the
    // answer. The filter attributes are in lower case in this request. The formula is joined in
    // unescaped, so it must hold no markup characters.
    const auto Update = [this](const std::string& id, const std::string& formula) {
        return Reply(R"(<ZC_FFPGRANT action="update_calcform" zc_fund_id="163" zc_ver_id="151" period="0")"
                     R"( update_field="PART2_AMT_CALCFORM_ID" calcform_id=")" +
                     id + R"("><PL_CALCFORM ID="" CALCFORMULA=")" + formula + R"("/></ZC_FFPGRANT>)")
            .GetAttribute("calcform_id");
    };
    // With the identifier "0" the server stores a new form and answers with its ID, which the
    // grant then holds in PART2_AMT_CALCFORM_ID.
    const std::string id = Update("0", "B1/4");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(Reply(R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="0"/>)")
                  .GetAttribute("PART2_AMT_CALCFORM_ID"),
              id);
    EXPECT_EQ(Reply(R"(<PL_CALCFORM action="get_calc_form" ID=")" + id + R"("/>)")
                  .FirstChildElement("PL_CALCFORM")
                  .GetAttribute("CALCFORMULA"),
              "B1/4");
    // Sending the known identifier back with another formula returns the same one, so the grant's
    // reference stays valid.
    EXPECT_EQ(Update(id, "B1/5"), id) << "the same form again";
    EXPECT_EQ(Reply(LinesRequest("163", "151", "0")).GetAttribute("RECORD_COUNT"), "12")
        << "the grant keeps its lines";

    // A save after it keeps the identifier the save does not carry.
    Reply(SaveRequest(R"(<ZC_FFPGRANT_LINE ZC_BUDGET_ID="101"/>)"));
    EXPECT_EQ(Reply(R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="0"/>)")
                  .GetAttribute("PART2_AMT_CALCFORM_ID"),
              id);
}

// Each case is wrong in one respect: the field is no calculation form's, the form is absent, or
// the filter has no stored grant.
TEST_F(GrantHandlers, CalculationFormRequestsThatNameNoGrantFieldAreRefused) {
    // Begins with the closing bracket of the opening tag, which the requests that use it leave
    // open.
    const std::string form = R"(><PL_CALCFORM CALCFORMULA="1"/></ZC_FFPGRANT>)";
    struct Case {
        const char* name;
        std::string request;
        std::string refusal;
    };
    const Case cases[] = {
        {"a field that is not a calculation form's",
         R"(<ZC_FFPGRANT action="update_calcform" zc_fund_id="163" zc_ver_id="151" period="0" update_field="FUNDAMOUNT" calcform_id="0")" + form,
         "0400 Неверное значение update_field=\"FUNDAMOUNT\""},
        {"no form",
         R"(<ZC_FFPGRANT action="update_calcform" zc_fund_id="163" zc_ver_id="151" period="0" update_field="FUNDAMOUNT_CALCFORM_ID" calcform_id="0"/>)",
         "0400 В запросе нет расчетной формы PL_CALCFORM"},
        {"a grant not saved",
         R"(<ZC_FFPGRANT action="update_calcform" zc_fund_id="163" zc_ver_id="151" period="2" update_field="FUNDAMOUNT_CALCFORM_ID" calcform_id="0")" + form,
         "0404 Расчет дотаций не найден"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = Refusal(server, c.request).Message();
        EXPECT_EQ(message.rfind(c.refusal, 0), 0u) << message;
    }
    // Matters most for the last case, where field and form are good and just the grant is absent:
    // the form must not be stored without a grant to name it. The seed itself has no such records.
    EXPECT_TRUE(server.ListRecords("PL_CALCFORM").empty());
}

} // namespace
