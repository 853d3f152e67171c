/*
 * Tests the two lookups between department affiliations and organisations. Each puts an identifier
 * into a REFERENCE request, sends it and returns one attribute of the reply as text. A
 * ScriptedServer supplies the reply and records the request, so the exact XML sent and the value
 * read are checked together.
 */
#include "Planning/PlanningUtils.h"

#include "platform/server/Nerror.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The lookup is held as a std::function so that both functions, which share a signature, run
// through one table.
struct LookupCase {
    const char* name;
    std::function<std::string(const std::string&)> lookup;
    const char* id;
    const char* request;
    const char* reply;
    const char* result;
};

TEST(DeptAffiliation, LookupsSendTheRequestAndReadTheReply) {
    // Each lookup reads its own attribute: the missing attribute case replies with
    // LIST_VIEW_ORG_ID to the function that reads LIST_VIEW_ID, and gets an empty string.
    const LookupCase cases[] = {
        {"organisations of an affiliation", PlanningUtils::GetDeptAffiliationOrgIDs, "12",
         R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listorgid" PL_DEPTAFFILIATION_ID="12"/>)",
         R"(<ROOT LIST_VIEW_ORG_ID="1,2,3"/>)", "1,2,3"},
        {"affiliations of an organisation", PlanningUtils::GetOrgDeptAffiliationIDs, "77",
         R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listidbyorg" ORG_ID="77"/>)",
         R"(<ROOT LIST_VIEW_ID="5"/>)", "5"},
        {"missing attribute gives an empty result", PlanningUtils::GetOrgDeptAffiliationIDs, "78",
         R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listidbyorg" ORG_ID="78"/>)",
         R"(<ROOT LIST_VIEW_ORG_ID="9"/>)", ""},
        {"empty reply gives an empty result", PlanningUtils::GetDeptAffiliationOrgIDs, "13",
         R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listorgid" PL_DEPTAFFILIATION_ID="13"/>)",
         "", ""},
        {"the identifier is escaped, not spliced into the text",
         PlanningUtils::GetDeptAffiliationOrgIDs, R"(1" action="drop"><X a="&)",
         R"(<REFERENCE ref_name="PL_DEPTAFFILIATION" action="get_listorgid" PL_DEPTAFFILIATION_ID="1&quot; action=&quot;drop&quot;&gt;&lt;X a=&quot;&amp;"/>)",
         R"(<ROOT LIST_VIEW_ORG_ID=""/>)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so the request list compared below holds just this case's
        // request.
        ScriptedServer Server;
        Server.On().Name("REFERENCE").RefName("PL_DEPTAFFILIATION").Reply(c.reply);
        EXPECT_EQ(c.lookup(c.id), c.result);
        Server.ExpectRequests({c.request});
    }
}

TEST(DeptAffiliation, FailedRequestRaisesTheServerError) {
    ScriptedServer Server;
    Server.On().Name("REFERENCE").Fail(3001, "3001 Нет доступа");
    try {
        PlanningUtils::GetDeptAffiliationOrgIDs("1");
        FAIL() << "no exception";
    } catch (const ENError& E) {
        // The server's text arrives whole, with its leading code still in place.
        EXPECT_EQ(E.Msg(), "3001 Нет доступа");
    }
}

} // namespace
