/*
 * Checks how requests go to the application server and how its answers come back: direct calls
 * that return text, job calls that answer through a callback, and the parsing of a reply into a
 * document. Most tests create a ScriptedServer, which becomes the current channel for its scope,
 * script an answer, make the call and then compare the recorded requests. The current channel is
 * shared state, so it has to be installed before the call and is put back when the guard or the
 * scripted server goes out of scope. A channel that holds back a job's completion shows that the
 * callback runs when the channel decides, not when the call returns.
 */
#include "platform/server/Servintf.h"

#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The document handle is local, so callers rely on the returned element staying usable after that
// handle is gone.
XmlElement NewRequest(const char* name) {
    XmlDocument doc = XmlDocument::Create();
    XmlElement root = doc.CreateElement(name);
    doc.AppendChild(root);
    return root;
}

// The texts a job's callback saw.
struct JobOutcome {
    int Calls = 0;
    std::string Result;
    std::optional<ENError> Error;

    // The callback captures this object by address, so the JobOutcome must outlive the channel's
    // use of the callback and must not be moved meanwhile.
    TServerJobDone Callback() {
        return [this](const std::string& Result_, const ENError* Error_) {
            ++Calls;
            Result = Result_;
            // A null pointer means the job succeeded. The error is copied so that the test can
            // read it after the callback has returned.
            if (Error_)
                Error = *Error_;
        };
    }
};

// Keeps the job's completion to run it later, as a server with real jobs does.
class DeferringChannel : public IServerChannel {
public:
    // Records nothing, so a job sent through this method by mistake would leave Sent empty and
    // fail the test.
    std::string Execute(const std::string&) override { return {}; }
    void ExecuteJob(const std::string& RequestXml, TServerJobDone Done) override {
        Sent.push_back(RequestXml);
        // There is room for one completion; a second job would overwrite the first before it ran.
        Pending = std::move(Done);
    }
    std::vector<std::string> Sent;
    TServerJobDone Pending;
};

TEST(ExecXML, SendsTheElementTextExactly) {
    ScriptedServer server;
    server.On().Reply("<ROOT/>");

    XmlElement request = NewRequest("REFERENCE");
    request.SetAttribute("ref_name", "ZC_FUND");
    request.SetAttribute("action", "update");
    // An empty attribute has to reach the server as ID="" and not be dropped; the literal below
    // checks that.
    request.SetAttribute("ID", "");
    request.SetAttribute("CAPTION", "Фонд \"Север\" & <Юг>");
    request.AppendElement("ZC_FUND_LINE").SetAttribute("AMOUNT", "1.5");

    Servintf::ExecXML(request);

    // The first comparison ties the sent text to the element's own serialisation, the second pins
    // the exact bytes: attribute order, escaping of quotes, ampersand and angle brackets, and the
    // short form of an empty element.
    EXPECT_EQ(server.LastRequest(), request.Xml());
    EXPECT_EQ(
        server.LastRequest(),
        R"(<REFERENCE ref_name="ZC_FUND" action="update" ID="" )"
        R"(CAPTION="Фонд &quot;Север&quot; &amp; &lt;Юг&gt;"><ZC_FUND_LINE AMOUNT="1.5"/></REFERENCE>)");
}

TEST(ExecXML, SendsOnlyTheGivenElementOfItsDocument) {
    ScriptedServer server;
    server.On().Reply("<ROOT/>");
    XmlElement task = NewRequest("TASK");
    XmlElement inner = task.AppendElement("REFERENCE");
    inner.SetAttribute("ref_name", "ZC_BUDGET");
    inner.SetAttribute("action", "read");

    // The element has a parent, TASK, which must not show up in the request as a wrapper.
    Servintf::ExecXML(inner);

    server.ExpectRequests({R"(<REFERENCE ref_name="ZC_BUDGET" action="read"/>)"});
}

TEST(ExecXML, SendsTextAsItIsAndReturnsTheReplyAsItIs) {
    ScriptedServer server;
    // The line breaks and indentation would change if the reply were parsed and written out again,
    // so equality proves it is passed through untouched.
    const std::string reply = "<ROOT>\r\n  <ZC_FUND ID=\"1\" CAPTION=\"Фонд\"/>\r\n</ROOT>";
    server.On().Reply(reply);
    // The space before the closing slash serves the same purpose for the request: serialising it
    // anew would lose it.
    const std::string text = R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="1" />)";

    EXPECT_EQ(Servintf::ExecXML(text), reply);
    server.ExpectRequests({text});
}

TEST(ExecXML, ErrorAnswerRaisesTheServerMessage) {
    ScriptedServer server;
    // No code is given separately, so it has to be read from the leading digits, 3054, even though
    // no space follows them.
    server.On().Fail("3054<ERROR><MESSAGE>Запись уже есть</MESSAGE></ERROR>");
    try {
        Servintf::ExecXML(NewRequest("ZC_FFPGRANT"));
        FAIL() << "no error raised";
    } catch (const ENError& e) {
        EXPECT_EQ(e.Code(), 3054);
        // Reading the code does not strip it: the message keeps both the digits and the XML after
        // them.
        EXPECT_EQ(e.Msg(), "3054<ERROR><MESSAGE>Запись уже есть</MESSAGE></ERROR>");
    }
}

TEST(ExecXML, NullElementIsRefusedBeforeSending) {
    ScriptedServer server;
    // An answer is scripted on purpose, so the error can only come from the check on the element
    // and not from a server with nothing to say.
    server.On().Reply("<ROOT/>");
    EXPECT_THROW(Servintf::ExecXML(XmlElement()), ENError);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST(ServerChannel, WithoutChannelEveryCallFailsClearly) {
    // A channel left installed by another test would make the calls below succeed, so the test
    // stops here in that case.
    ASSERT_FALSE(HasServerChannel());
    // A missing connection has to arrive as a plain Exception. An ENError would tell the caller
    // that the server had answered, so that handler reports a failure.
    const auto expectNoConnection = [](const char* name, auto call) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "no error raised";
        } catch (const ENError&) {
            ADD_FAILURE() << "raised as a server answer";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Нет соединения с сервером приложений");
        }
    };
    expectNoConnection("ServerChannel", [] { ServerChannel(); });
    expectNoConnection("ExecXML element", [] { Servintf::ExecXML(NewRequest("REFERENCE")); });
    expectNoConnection("ExecXML text", [] { Servintf::ExecXML(std::string("<REFERENCE/>")); });
    // The error is thrown to the caller even though a callback is given: without a channel there
    // is no job to report on.
    expectNoConnection("ExecJobXML", [] {
        Servintf::ExecJobXML(
            NewRequest("REP"), [](const std::string&, const ENError*) {}, nullptr, true);
    });
}

TEST(ServerChannel, ScopedGuardsNestAndRestore) {
    auto outer = std::make_shared<DeferringChannel>();
    {
        ScopedServerChannel outerGuard(outer);
        EXPECT_EQ(ServerChannel(), outer);
        {
            ScriptedServer inner;
            // A ScriptedServer installs itself as the current channel; it is a local object, so it
            // is compared by address.
            EXPECT_EQ(ServerChannel().get(), &inner);
        }
        EXPECT_EQ(ServerChannel(), outer);
    }
    // The outermost guard found no channel, so that is the state it has to restore.
    EXPECT_FALSE(HasServerChannel());
}

TEST(ParseResult, GoodReplyGivesItsRootAsDocumentElement) {
    struct Case {
        const char* name;
        std::string reply;
    };
    const Case cases[] = {
        {"plain", R"(<ROOT><ZC_FUND ID="7" CAPTION="Фонд поддержки"/></ROOT>)"},
        {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT><ZC_FUND ID=\"7\" "
                        "CAPTION=\"Фонд поддержки\"/></ROOT>"},
        {"indented",
         "\r\n<ROOT>\r\n  <ZC_FUND ID=\"7\" CAPTION=\"Фонд поддержки\"/>\r\n</ROOT>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlDocument doc = Servintf::ParseResult(c.reply);
        const XmlElement root = doc.DocumentElement();
        ASSERT_TRUE(root);
        EXPECT_EQ(root.TagName(), "ROOT");
        // In the indented case the whitespace around ZC_FUND must not count as a child, or the
        // number would be higher than 1.
        EXPECT_EQ(root.ChildCount(), 1);
        EXPECT_EQ(root.FirstChildElement("ZC_FUND").GetAttribute("CAPTION"), "Фонд поддержки");
    }
}

TEST(ParseResult, EmptyReplyGivesNoDocumentElement) {
    // Whitespace alone is treated like an empty reply, not as malformed XML.
    for (const std::string reply : {"", " ", "\r\n\t"}) {
        SCOPED_TRACE("[" + reply + "]");
        const XmlDocument doc = Servintf::ParseResult(reply);
        // The document itself is valid and only its root is missing, so callers have to test
        // DocumentElement before using it.
        ASSERT_TRUE(doc);
        EXPECT_FALSE(doc.DocumentElement());
    }
}

TEST(ParseResult, ReplyThatIsNotXmlRaisesWithCodeMinusOne) {
    struct Case {
        const char* name;
        std::string reply;
    };
    const Case cases[] = {
        {"plain text", "Сервер недоступен"},
        {"error text", "0001 Ошибка"},
        {"unclosed", "<ROOT><ZC_FUND ID=\"1\">"},
        {"mismatched", "<ROOT></ZC_FUND>"},
        {"two roots", "<A/><B/>"},
        {"bad attribute", "<ROOT ID=1/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Servintf::ParseResult(c.reply);
            ADD_FAILURE() << "no error raised";
        } catch (const ENError& e) {
            // The code stays -1 even for "0001 Ошибка": digits at the start of a reply are not
            // taken for a server code here, only in an error answer.
            EXPECT_EQ(e.Code(), -1);
            // Searching backwards from position 0 can match only at the very start, so this checks
            // the prefix and leaves the rest of the message open.
            EXPECT_EQ(e.Msg().rfind("Ответ сервера приложений не является XML: ", 0), 0u)
                << e.Msg();
        }
    }
}

TEST(ExecJobXML, AnswerReachesTheCallback) {
    ScriptedServer server;
    server.On().Name("REP_CUSTOMCALC").Action("print").Reply("<CALCTABLE/>");
    XmlElement request = NewRequest("REP_CUSTOMCALC");
    request.SetAttribute("action", "print");
    JobOutcome outcome;

    Servintf::ExecJobXML(request, outcome.Callback(), nullptr, true);

    // With this server the callback has already run, once, by the time ExecJobXML returns.
    EXPECT_EQ(outcome.Calls, 1);
    EXPECT_EQ(outcome.Result, "<CALCTABLE/>");
    EXPECT_FALSE(outcome.Error);
    server.ExpectRequests({R"(<REP_CUSTOMCALC action="print"/>)"});
}

TEST(ExecJobXML, ErrorReachesTheCallback) {
    ScriptedServer server;
    server.On().Fail(3020, "3020 Нет данных для печати");
    JobOutcome outcome;

    // A failed job does not throw here: the callback takes the error, the result stays empty, and
    // the caller goes on normally.
    Servintf::ExecJobXML(NewRequest("REP_CUSTOMCALC"), outcome.Callback(), nullptr, false);

    EXPECT_EQ(outcome.Calls, 1);
    EXPECT_EQ(outcome.Result, "");
    // Has to stop the test when no error came, because the next lines dereference the optional.
    ASSERT_TRUE(outcome.Error);
    EXPECT_EQ(outcome.Error->Code(), 3020);
    EXPECT_EQ(outcome.Error->Msg(), "3020 Нет данных для печати");
}

TEST(ExecJobXML, ErrorRaisedAgainByTheCallbackReachesTheCaller) {
    struct Case {
        const char* name;
        bool failing;
    };
    for (const Case c : {Case{"failed job", true}, Case{"callback fails on an answer", false}}) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        if (c.failing)
            server.On().Fail("3020 Нет данных");
        else
            server.On().Reply("<CALCTABLE/>");
        int calls = 0;
        // Throws in both cases: it passes on the job's error if there is one, and otherwise fails
        // on a good answer.
        const auto done = [&calls](const std::string&, const ENError* E) {
            ++calls;
            if (E)
                throw *E;
            throw ENError(-1, "Шаблон не найден");
        };
        EXPECT_THROW(Servintf::ExecJobXML(NewRequest("REP"), done, nullptr, true), ENError);
        // In the second case the callback's own ENError must not be taken for a failed job and
        // handed back to it, which would make this 2.
        EXPECT_EQ(calls, 1);
    }
}

TEST(ExecJobXML, WithoutCallbackAnErrorIsRaised) {
    ScriptedServer server;
    server.On().Fail("3020 Нет данных");
    // With no callback to take the error, throwing is the only way the caller learns of it.
    EXPECT_THROW(Servintf::ExecJobXML(NewRequest("REP"), nullptr, nullptr, true), ENError);
}

TEST(ExecJobXML, GoesThroughTheChannelsJobCall) {
    auto channel = std::make_shared<DeferringChannel>();
    ScopedServerChannel guard(channel);
    JobOutcome outcome;

    Servintf::ExecJobXML(NewRequest("REP"), outcome.Callback(), nullptr, true);
    // The call has returned but the job is not finished, so nothing may have been reported yet.
    EXPECT_EQ(outcome.Calls, 0);
    ASSERT_EQ(channel->Sent, std::vector<std::string>{"<REP/>"});

    // Plays the server finishing the job later; only now does the outcome change.
    channel->Pending("<CALCTABLE/>", nullptr);
    EXPECT_EQ(outcome.Calls, 1);
    EXPECT_EQ(outcome.Result, "<CALCTABLE/>");
}

} // namespace
