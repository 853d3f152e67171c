// The generated seed of many budgets: fund 163 grows to the number asked, its
// grant gets a line per budget without a distributed grant, the lines list
// gives them all, and nothing is half added.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"
#include "server/SeedBudgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using server_test::Snapshot;

namespace {

class SeedBudgets_ : public ::testing::Test {
protected:
    void SetUp() override { server.LoadSeed(server_test::ExampleSeedDir()); }

    XmlElement GrantLines() {
        return Xmlutils::LoadFromXML(server.Execute(
            R"(<REFERENCE ref_name="ZC_FFPGRANT_LINE" action="list" ESTIMATE_ID="" PARENT_ESTIMATE_ID="" )"
            R"(ZC_VER_ID="151" ZC_FUND_ID="163" PERIOD="0"/>)"));
    }

    TAppServer server{":memory:"};
};

TEST_F(SeedBudgets_, TheFundGrowsToTheCountAskedAndItsGrantHasALinePerBudget) {
    struct Case {
        const char* name;
        int32_t Count;
        int32_t Added;
        int32_t Lines;
    };
    const Case cases[] = {
        {"fewer than the fund has: nothing", 5, 0, 12},
        {"as many as the fund has: nothing", 12, 0, 12},
        {"more", 40, 28, 40},
        {"again, more", 41, 1, 41},
        {"again, the same", 41, 0, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SeedBudgets::AddBudgets(server, c.Count), c.Added);
        const XmlElement List = GrantLines();
        EXPECT_EQ(List.GetAttribute("RECORD_COUNT"), std::to_string(c.Lines));
    }
    const std::vector<XmlElement> Lines = Xmlutils::GetChildElements(GrantLines());
    ASSERT_EQ(Lines.size(), 41u);
    // A generated line: the budget's own identifiers, indexes of a bundled line, no grant yet.
    const XmlElement Last = Lines.back();
    EXPECT_EQ(Last.GetAttribute("ZC_BUDGET_ID"), "300041");
    EXPECT_EQ(Last.GetAttribute("BUDGET_ID"), "200041");
    EXPECT_FALSE(Last.GetAttribute("INP").empty());
    for (const char* Amount : {"PART1", "PART3", "PART11", "LEVELLING1", "NORM2", "NORM4"})
        EXPECT_EQ(Last.GetAttribute(Amount), "0.00") << Amount;
    const XmlElement Budget = server.ReadRecord("ZC_BUDGET", 300041);
    EXPECT_EQ(Budget.GetAttribute("BUDGET_NAME"), "Бюджет муниципального образования № 41");
    const XmlElement Host = server.ReadRecord("BUDGET", 200041);
    EXPECT_EQ(Host.GetAttribute("PARENT_ID"), "1") << "the fund's own budget";
    EXPECT_EQ(server.ReadRecord("TERRITORY", 100041).GetAttribute("CODE"), "10000041");
    EXPECT_EQ(server.ReadRecord("ZC_FFPGRANT", 170).GetAttribute("VERSION"), "1")
        << "the grant as seeded, with more lines";
}

TEST_F(SeedBudgets_, WithoutTheBundledFundNothingIsAdded) {
    TAppServer empty(":memory:");
    const std::string Before = Snapshot(empty);
    try {
        SeedBudgets::AddBudgets(empty, 100);
        ADD_FAILURE() << "added";
    } catch (const ENError& E) {
        EXPECT_EQ(E.Code(), 404);
        EXPECT_NE(E.Msg().find("ZC_FUND ID=\"163\""), std::string::npos) << E.Msg();
    }
    EXPECT_EQ(Snapshot(empty), Before);
    // The fund without its grant: the budgets are not kept either.
    server.DeleteRecord("ZC_FFPGRANT", 170);
    const std::string Seeded = Snapshot(server);
    EXPECT_THROW(SeedBudgets::AddBudgets(server, 100), ENError);
    EXPECT_EQ(Snapshot(server), Seeded);
}

} // namespace
