/*
 * Tests the ScriptedServer helper, which stands in for the server channel and answers requests by
 * rules. A test adds rules with On(), narrows them with conditions and gives them answers; a
 * request sent through Servintf is recorded and answered by the first rule that matches and is not
 * spent. Requests that get no answer fail the running test and raise an error in the calling code.
 * Several tests provoke such failures on purpose and capture them.
 */
#include "tests/support/ScriptedServer.h"

#include "platform/server/Servintf.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// These five requests overlap on purpose in element name, ref_name and action, so that each
// condition separates a different subset. The empty ID in the update is there to tell an empty
// attribute from a missing one.
const char* const FundRead = R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="7"/>)";
const char* const FundUpdate = R"(<REFERENCE ref_name="ZC_FUND" action="update" ID=""/>)";
const char* const BudgetRead = R"(<REFERENCE ref_name="ZC_BUDGET" action="read"/>)";
const char* const GrantPerform = R"(<ZC_FFPGRANT action="perform" YEAR="2024"/>)";
const char* const FuncDims = R"(<FUNCTION FUNC_ID="12" action="getFuncDims"/>)";

// The reply to text, or "ENError <code>" when the server raised one.
std::string Ask(const std::string& text) {
    try {
        // Error codes are folded into the returned text, so tables can list replies and errors
        // side by side.
        return Servintf::ExecXML(text);
    } catch (const ENError& e) {
        return "ENError " + std::to_string(e.Code());
    }
}

TEST(ScriptedServer, RecordsEveryRequestInOrder) {
    ScriptedServer server;
    server.On().Reply("<ROOT/>");
    // Before the first request the last one is an empty string rather than an error.
    EXPECT_EQ(server.LastRequest(), "");

    for (const char* text : {FundRead, BudgetRead, FundRead})
        Servintf::ExecXML(std::string(text));

    EXPECT_EQ(server.RequestCount(), 3u);
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{FundRead, BudgetRead, FundRead}));
    EXPECT_EQ(server.LastRequest(), FundRead);
    server.Clear();
    EXPECT_EQ(server.RequestCount(), 0u);
    // Clear forgets the recorded requests only, so a test can prepare data, clear, and go on with
    // the same rules.
    EXPECT_EQ(Ask(GrantPerform), "<ROOT/>") << "rules outlive Clear";
}

TEST(ScriptedServer, EachConditionMatchesItsOwnRequests) {
    struct Case {
        const char* name;
        // The condition is applied to a rule that already has its answer, which shows that the
        // order of conditions and answers in the chain doesn't matter.
        std::function<void(ScriptedServer::Rule&)> condition;
        std::vector<const char*> matched;
    };
    const Case cases[] = {
        {"element name", [](auto& r) { r.Name("REFERENCE"); }, {FundRead, FundUpdate, BudgetRead}},
        {"ref_name", [](auto& r) { r.RefName("ZC_FUND"); }, {FundRead, FundUpdate}},
        {"action", [](auto& r) { r.Action("read"); }, {FundRead, BudgetRead}},
        {"attribute set",
         [](auto& r) { r.RefName("ZC_FUND").Action("read").Attr("ID", "7"); },
         {FundRead}},
        {"empty value is not a missing one", [](auto& r) { r.Attr("ID", ""); }, {FundUpdate}},
        {"name and action",
         [](auto& r) { r.Name("ZC_FFPGRANT").Action("perform"); },
         {GrantPerform}},
        {"exact text", [](auto& r) { r.Text(FuncDims); }, {FuncDims}},
        {"predicate",
         [](auto& r) {
             r.Where([](const XmlElement& e) { return e.GetAttribute("YEAR") == "2024"; });
         },
         {GrantPerform}},
        {"nothing: any request",
         [](auto&) {},
         {FundRead, FundUpdate, BudgetRead, GrantPerform, FuncDims}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        c.condition(server.On().Reply("hit"));
        // Catches what the first rule lets through. It has to be added second, since an earlier
        // rule without conditions would answer everything.
        server.On().Reply("miss");
        for (const char* text : {FundRead, FundUpdate, BudgetRead, GrantPerform, FuncDims}) {
            SCOPED_TRACE(text);
            // This compares pointers, not characters. It works because both lists are built from
            // the same constants; a literal written directly into the table might not be found.
            const bool expected =
                std::find(c.matched.begin(), c.matched.end(), text) != c.matched.end();
            EXPECT_EQ(Ask(text), expected ? "hit" : "miss");
        }
    }
}

TEST(ScriptedServer, FirstRuleAddedWins) {
    ScriptedServer server;
    // Rules run from narrow to broad. FundRead fits the first three and gets the first; FundUpdate
    // fails only the first and stops at the second, so the more exact update rule at the end is
    // not reached.
    server.On().RefName("ZC_FUND").Action("read").Reply("fund read");
    server.On().RefName("ZC_FUND").Reply("fund");
    server.On().Name("REFERENCE").Reply("reference");
    server.On().RefName("ZC_FUND").Action("update").Reply("never: shadowed");

    EXPECT_EQ(Ask(FundRead), "fund read");
    EXPECT_EQ(Ask(FundUpdate), "fund");
    EXPECT_EQ(Ask(BudgetRead), "reference");
}

TEST(ScriptedServer, AnswersOnceAlwaysAndInSequence) {
    struct Case {
        const char* name;
        std::function<void(ScriptedServer::Rule&)> answers;
        std::vector<std::string> replies;
    };
    // With several answers a rule gives them in turn and repeats the last. Once makes the rule
    // step aside after its last answer, so "a, b once" yields a, b and then the fallback's text.
    const Case cases[] = {
        {"always by default", [](auto& r) { r.Reply("a"); }, {"a", "a", "a"}},
        {"once", [](auto& r) { r.Reply("a").Once(); }, {"a", "later", "later"}},
        {"sequence, last repeats", [](auto& r) { r.Reply("a").Reply("b"); }, {"a", "b", "b"}},
        {"sequence once", [](auto& r) { r.Reply("a").Reply("b").Once(); }, {"a", "b", "later"}},
        {"always undoes once", [](auto& r) { r.Reply("a").Once().Always(); }, {"a", "a", "a"}},
        {"error in a sequence",
         [](auto& r) { r.Fail("3054 Дубликат").Reply("a"); },
         {"ENError 3054", "a", "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        c.answers(server.On().RefName("ZC_FUND"));
        // The fallback makes a spent rule visible: without it the request would go unanswered and
        // fail the test.
        server.On().Reply("later");
        std::vector<std::string> replies;
        // Sends as many requests as the case lists replies, so a case must be long enough to show
        // what happens after the sequence ends.
        for (size_t i = 0; i < c.replies.size(); ++i)
            replies.push_back(Ask(FundRead));
        EXPECT_EQ(replies, c.replies);
    }
}

TEST(ScriptedServer, HitsCountTheRequestsARuleAnswered) {
    ScriptedServer server;
    // This reference is read after another rule has been added, so the server must keep its rules
    // at stable addresses.
    auto& fund = server.On().RefName("ZC_FUND").Reply("<ROOT/>");
    auto& other = server.On().Reply("<ROOT/>");
    Ask(FundRead);
    Ask(BudgetRead);
    Ask(FundUpdate);
    EXPECT_EQ(fund.Hits(), 2u);
    EXPECT_EQ(other.Hits(), 1u);
}

TEST(ScriptedServer, ErrorAnswersCarryCodeAndMessage) {
    struct Case {
        const char* name;
        std::function<void(ScriptedServer::Rule&)> answer;
        int code;
        std::string msg;
    };
    // A code passed to Fail is used even when the text starts with other digits: -1 stays -1
    // beside 3059. With text alone the code comes from its first four digits, or is -1 when they
    // are absent, as in the XML case.
    const Case cases[] = {
        {"code given", [](auto& r) { r.Fail(-1, "3059 не разбирается"); }, -1,
         "3059 не разбирается"},
        {"code read from the text", [](auto& r) { r.Fail("3033 Бюджет в другой группе"); }, 3033,
         "3033 Бюджет в другой группе"},
        {"XML error", [](auto& r) { r.Fail("<ERROR><MESSAGE>Текст</MESSAGE></ERROR>"); }, -1,
         "<ERROR><MESSAGE>Текст</MESSAGE></ERROR>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        c.answer(server.On());
        try {
            Servintf::ExecXML(std::string(FundRead));
            ADD_FAILURE() << "no error raised";
        } catch (const ENError& e) {
            EXPECT_EQ(e.Code(), c.code);
            EXPECT_EQ(e.Msg(), c.msg);
        }
    }
}

TEST(ScriptedServer, ReplyCanBeMadeFromTheRequest) {
    ScriptedServer server;
    // The function runs per request and receives the parsed element, so a reply can echo its
    // attributes; here FUNC_ID 12 is copied into the answer.
    server.On().Name("FUNCTION").ReplyWith([](const XmlElement& request) {
        return "<ROOT FUNC_ID=\"" + request.GetAttribute("FUNC_ID") + "\"/>";
    });
    EXPECT_EQ(Ask(FuncDims), R"(<ROOT FUNC_ID="12"/>)");
}

TEST(ScriptedServer, PredicateSeesNullForTextThatIsNotXml) {
    ScriptedServer server;
    bool sawNull = false;
    // The rule is still tried when the text can't be parsed, but with a null element. A predicate
    // that may meet such text has to test the element before relying on it.
    server.On()
        .Where([&sawNull](const XmlElement& request) {
            sawNull = !request;
            return true;
        })
        .Reply("ok");
    EXPECT_EQ(Ask("не XML"), "ok");
    EXPECT_TRUE(sawNull);
}

TEST(ScriptedServer, ReplyFromAFixtureFile) {
    ScriptedServer server;
    server.On().RefName("ZC_FUND").ReplyFixture("server/zc_fund_read.xml");

    // The file's text arrives unchanged, and it must also parse as a real result, so the caption
    // is read back through ParseResult.
    const std::string reply = Ask(FundRead);
    EXPECT_EQ(reply, ReadFixture("server/zc_fund_read.xml"));
    const XmlElement fund =
        Servintf::ParseResult(reply).DocumentElement().FirstChildElement("ZC_FUND");
    EXPECT_EQ(fund.GetAttribute("CAPTION"), "Фонд финансовой поддержки");
}

TEST(ScriptedServer, MissingFixtureFailsWhereTheRuleIsWritten) {
    ScriptedServer server;
    try {
        // The file is looked up when the rule is written, so a mistyped path fails here, naming
        // the full path, and not later in the middle of the code under test.
        server.On().ReplyFixture("server/no_such_reply.xml");
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(FixturePath("server/no_such_reply.xml")), std::string::npos)
            << e.Message();
    }
}

TEST(ScriptedServer, UnansweredRequestFailsTheTestAndStopsTheCode) {
    ScriptedServer server;
    server.On().RefName("ZC_BUDGET").Reply("<ROOT/>");
    bool raised = false;
    // Captures the failure that the block reports, so that this test passes only if exactly one
    // non-fatal failure containing the text occurs.
    EXPECT_NONFATAL_FAILURE(
        {
            try {
                Servintf::ExecXML(std::string(FundRead));
            } catch (const ENError& e) {
                raised = e.Code() == -1;
            }
        },
        std::string("no rule answers request #1:\n") + FundRead);
    // The calling code also gets an ENError with code -1, so it stops instead of going on with an
    // invented reply. The request is recorded all the same.
    EXPECT_TRUE(raised);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{FundRead});
}

TEST(ScriptedServer, SpentRuleLeavesTheRequestUnanswered) {
    ScriptedServer server;
    server.On().Reply("<ROOT/>").Once();
    Ask(FundRead);
    // The number in the message is the position among the sent requests: the first was answered,
    // so the second is the one reported.
    EXPECT_NONFATAL_FAILURE(Ask(BudgetRead), "no rule answers request #2");
}

TEST(ScriptedServer, RuleWithoutAnswerIsReported) {
    ScriptedServer server;
    server.On().RefName("ZC_FUND");
    // A rule that matches but was given no answer reports its own failure text, and the caller
    // sees the same -1 as for an unmatched request.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(Ask(FundRead), "ENError -1"), "has no answer");
}

TEST(ScriptedServer, UnansweredJobReachesTheCallbackAsAnError) {
    ScriptedServer server;
    XmlDocument doc = XmlDocument::Create();
    doc.AppendChild(doc.CreateElement("REP"));
    bool gotError = false;
    // A job reports its error through the callback's second argument, which is null on success,
    // and not by throwing. The flag is read right after the call, so the callback must have run by
    // the time ExecJobXML returns.
    EXPECT_NONFATAL_FAILURE(
        Servintf::ExecJobXML(
            doc.DocumentElement(),
            [&gotError](const std::string&, const ENError* E) { gotError = E != nullptr; }, nullptr,
            true),
        "no rule answers request #1:\n<REP/>");
    EXPECT_TRUE(gotError);
}

TEST(ScriptedServer, ExpectRequestsComparesTheWholeSequence) {
    ScriptedServer server;
    server.On().Reply("<ROOT/>");
    Ask(FundRead);
    Ask(BudgetRead);

    // The whole list must match in order and length. The checks below cover the three ways to
    // differ: another text at some position, a request too many, and a request too few. Each
    // message names the first place of difference.
    server.ExpectRequests({FundRead, BudgetRead});
    EXPECT_NONFATAL_FAILURE(server.ExpectRequests({FundRead, FundUpdate}),
                            std::string("Request #2 differs.\n  sent:     ") + BudgetRead +
                                "\n  expected: " + FundUpdate);
    EXPECT_NONFATAL_FAILURE(server.ExpectRequests({FundRead}),
                            std::string("the first extra:\n  ") + BudgetRead);
    EXPECT_NONFATAL_FAILURE(server.ExpectRequests({FundRead, BudgetRead, GrantPerform}),
                            std::string("the first missing:\n  ") + GrantPerform);
    // An empty list is a real expectation, that nothing was sent, and not a way to skip the check.
    EXPECT_NONFATAL_FAILURE(server.ExpectRequests({}), "2 requests sent, 0 expected");
}

TEST(ScriptedServer, InstallsItselfForItsLifetime) {
    // Holds only if no earlier test left a channel installed, so leftovers in the same process
    // show up here.
    EXPECT_FALSE(HasServerChannel());
    {
        ScriptedServer server;
        // The installed channel is this very object on the stack, so it has to be withdrawn when
        // the scope ends, or later calls would use a dead pointer.
        EXPECT_EQ(ServerChannel().get(), &server);
    }
    EXPECT_FALSE(HasServerChannel());
}

} // namespace
