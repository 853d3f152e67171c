// The grant workstation's requests on the example seed: the grant record of a
// fund, version and year, the fund's normatives and the grant's lines, also
// after a save of a new grant.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using server_test::Refusal;

namespace {

class GrantHandlers : public ::testing::Test {
protected:
    void SetUp() override { server.LoadSeed(server_test::ExampleSeedDir()); }

    XmlElement Reply(const std::string& request) {
        return Xmlutils::LoadFromXML(server.Execute(request));
    }

    // The lines request as the grant lines frame sends it.
    static std::string LinesRequest(const std::string& fund, const std::string& ver,
                                    const std::string& period) {
        return R"(<REFERENCE ref_name="ZC_FFPGRANT_LINE" action="list" ESTIMATE_ID="" PARENT_ESTIMATE_ID="" ZC_VER_ID=")" +
               ver + R"(" ZC_FUND_ID=")" + fund + R"(" PERIOD=")" + period + R"("/>)";
    }

    static std::vector<std::string> Column(const XmlElement& list, const std::string& name) {
        std::vector<std::string> values;
        for (const XmlElement& row : Xmlutils::GetChildElements(list))
            values.push_back(row.GetAttribute(name));
        return values;
    }

    TAppServer server{":memory:"};
};

TEST_F(GrantHandlers, GrantRecordOfTheFilterComesWithoutItsLines) {
    const XmlElement grant =
        Reply(R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="0"/>)");
    EXPECT_EQ(grant.TagName(), "ZC_FFPGRANT");
    EXPECT_EQ(grant.GetAttribute("ID"), "170");
    EXPECT_EQ(grant.GetAttribute("FUNDAMOUNT"), "1500000000");
    EXPECT_EQ(grant.GetAttribute("PART1_AMT_2"), "480000000");
    EXPECT_EQ(grant.GetAttribute("LEVELLING1_AMT"), "0,85");
    EXPECT_FALSE(grant.FirstChildElement()) << "the lines come with their own list";
}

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server.Execute(c.request), c.reply);
    }
}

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
        EXPECT_EQ(Refusal(server, c.request).Msg(), c.message);
    }
}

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
    EXPECT_EQ(Column(list, "ZC_FFPGRANT_ID"), std::vector<std::string>(12, "170"));
    const std::vector<std::string> budgets = Column(list, "ZC_BUDGET_ID");
    EXPECT_EQ(budgets.front(), "101");
    EXPECT_EQ(budgets.back(), "112");
    const XmlElement first = list.FirstChildElement();
    EXPECT_EQ(first.GetAttribute("INP"), "0.612345");
    EXPECT_EQ(first.GetAttribute("IBR"), "1.120450");
    EXPECT_EQ(first.GetAttribute("NORM1"), "0.150000");
}

TEST_F(GrantHandlers, GrantNotSavedYetListsTheFundsRecipients) {
    const XmlElement list = Reply(LinesRequest("163", "151", "2"));
    EXPECT_EQ(list.GetAttribute("RECORD_COUNT"), "12");
    EXPECT_EQ(list.FirstChildElement().Xml(),
              R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="" ZC_BUDGET_ID="101" BUDGET_ID="2"/>)");
    EXPECT_EQ(Column(list, "BUDGET_ID").back(), "13");
    for (const char* fund : {"0", "9999"}) {
        SCOPED_TRACE(fund);
        EXPECT_EQ(server.Execute(LinesRequest(fund, "151", "0")),
                  R"(<LIST ref_name="ZC_FFPGRANT_LINE" RECORD_COUNT="0"/>)");
    }
}

TEST_F(GrantHandlers, SavedGrantIsFoundByItsFilterWithItsLines) {
    const XmlElement saved = Reply(
        R"(<TASK><REFERENCE ref_name="ZC_FFPGRANT" action="perform" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="2">)"
        R"(<ZC_FFPGRANT FUNDAMOUNT="10" PART1_AMT="10"><ZC_FFPGRANT_LINE>)"
        R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="" ZC_BUDGET_ID="101" PART1="6"/>)"
        R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="" ZC_BUDGET_ID="102" PART1="4"/>)"
        R"(</ZC_FFPGRANT_LINE><CALCTABLES/></ZC_FFPGRANT></REFERENCE></TASK>)");
    const std::string id = saved.FirstChildElement("ZC_FFPGRANT").GetAttribute("ID");
    ASSERT_FALSE(id.empty());

    EXPECT_EQ(
        server.Execute(
            R"(<ZC_FFPGRANT action="get_id" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="2"/>)"),
        R"(<ZC_FFPGRANT ID=")" + id +
            R"(" VERSION="1" FUNDAMOUNT="10" PART1_AMT="10" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="2"/>)");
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

} // namespace
