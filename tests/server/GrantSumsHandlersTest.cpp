// The sums a grant workstation's additional-normative book is handed, from
// the example seed: planned receipts of the tax on the budget's territory
// (all levels or one) and the normatives of deductions by level.

#include "ServerTestUtils.h"

#include "server/AppServer.h"
#include "server/Seed.h"

#include <gtest/gtest.h>

#include <string>

using server_test::Refusal;

namespace {

// Builds a planned receipts request for budget 101; the attributes are raw text put inside the
// open tag. The tests below load the seed into an in-memory server and compare whole replies for
// requests that have an answer, and codes for those refused. Requests for normatives are written
// out in full, since they take no budget.
std::string Sums(const std::string& Attributes) {
    return R"(<ZC_FFPGRANT action="get_planinline_sums" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="0" ZC_BUDGET_ID="101" )" +
           Attributes + "/>";
}

TEST(GrantSumsHandlers, PlannedReceiptsAndNormativesComeFromTheRecords) {
    TAppServer Server{":memory:"};
    Seed::LoadSeed(Server, server_test::ExampleSeedDir());
    struct Case {
        const char* name;
        std::string Request;
        const char* Reply;
    };
    // The numbers agree with each other: 0.35 of 182400 is 63840, the receipts of level 4, and the
    // two normatives 0.35 and 0.65 add up to 1. Where no record matches, the sum is "0" and not a
    // refusal.
    const Case cases[] = {
        {"every level of the budget's territory",
         Sums(R"(PARAM_ID="0" VERTREE_ID="" KD_CODE="10102010010000110" KESD_CODE="110" KADMD_CODE="182")"),
         R"(<ZC_FFPGRANT AMOUNT="182400"/>)"},
        {"the budget's own level", Sums(R"(PARAM_ID="4" VERTREE_ID="" KD_CODE="10102010010000110")"),
         R"(<ZC_FFPGRANT AMOUNT="63840"/>)"},
        {"another sub-code holds nothing",
         Sums(R"(PARAM_ID="0" VERTREE_ID="" KD_CODE="10102010010000110" KESD_CODE="120")"),
         R"(<ZC_FFPGRANT AMOUNT="0"/>)"},
        {"the level's normative",
         R"(<ZC_FFPGRANT action="get_norm_sums" KD_CODE="10102010010000110" PERIOD="0" PARAM_ID="4"/>)",
         R"(<ZC_FFPGRANT AMOUNT="0.35"/>)"},
        {"the subject's normative",
         R"(<ZC_FFPGRANT action="get_norm_sums" KD_CODE="10102010010000110" PERIOD="0" PARAM_ID="4" FIELDNAME="NORM_SUBJECT"/>)",
         R"(<ZC_FFPGRANT AMOUNT="0.65"/>)"},
        {"no normative for the level",
         R"(<ZC_FFPGRANT action="get_norm_sums" KD_CODE="10102010010000110" PERIOD="0" PARAM_ID="6"/>)",
         R"(<ZC_FFPGRANT AMOUNT="0"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Server.Execute(c.Request), c.Reply);
    }
}

TEST(GrantSumsHandlers, ABudgetOrCodeMissingIsRefused) {
    TAppServer Server{":memory:"};
    Seed::LoadSeed(Server, server_test::ExampleSeedDir());
    // KD_CODE is absent here, although the budget is good.
    EXPECT_EQ(Refusal(Server, Sums(R"(PARAM_ID="0")")).Code(), 400);
    EXPECT_EQ(Refusal(Server, R"(<ZC_FFPGRANT action="get_planinline_sums" ZC_BUDGET_ID="x" KD_CODE="1"/>)").Code(), 400);
    // The budget is well formed but has no record, hence 404; "x" above is no identifier and gives
    // 400.
    EXPECT_EQ(Refusal(Server, R"(<ZC_FFPGRANT action="get_planinline_sums" ZC_BUDGET_ID="999" KD_CODE="1"/>)").Code(), 404);
    // The normatives request needs KD_CODE too.
    EXPECT_EQ(Refusal(Server, R"(<ZC_FFPGRANT action="get_norm_sums" PARAM_ID="4"/>)").Code(), 400);
}

} // namespace
