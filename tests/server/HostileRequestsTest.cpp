// Requests made to break the server (it runs inside the client, so a crash
// there is the client's): limits refused with 0400, shapes that are not XML,
// sizes that used to cost the square of their number, and a database that
// fails at the commit.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

using server_test::Refusal;
using server_test::Snapshot;

namespace {

std::string NestedTasks(int Depth) {
    std::string text;
    for (int i = 0; i < Depth; ++i)
        text += "<TASK>";
    text += R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Глубоко"/>)";
    for (int i = 0; i < Depth; ++i)
        text += "</TASK>";
    return text;
}

XmlElement Reply(TAppServer& server, const std::string& request) {
    return Xmlutils::LoadFromXML(server.Execute(request));
}

class HostileRequests : public ::testing::Test {
protected:
    TAppServer server{":memory:"};
};

// Nesting past the limit is refused before anything runs; at the limit it is
// an ordinary request. 20,000 levels used to take the whole process down.
TEST_F(HostileRequests, NestingDeeperThanTheLimitIsRefused) {
    const std::string before = Snapshot(server);
    for (const int depth : {TAppServer::MaxRequestDepth, 20000}) {
        SCOPED_TRACE(depth);
        const ENError e = Refusal(server, NestedTasks(depth));
        EXPECT_EQ(e.Code(), 400);
        EXPECT_EQ(e.Msg(), "0400 Элементы запроса вложены глубже 64 уровней: TASK");
        EXPECT_EQ(Snapshot(server), before);
    }
    // 63 TASK levels and the request inside them make 64.
    const XmlElement reply = Reply(server, NestedTasks(TAppServer::MaxRequestDepth - 1));
    EXPECT_EQ(reply.FirstElementByTagName("ZC_FUND").GetAttribute("CAPTION"), "Глубоко");
}

// Refused before it is read: the text is not even looked at.
TEST_F(HostileRequests, RequestLongerThanTheLimitIsRefused) {
    const std::string head = R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" NOTE=")";
    const std::string tail = "\"/>";
    const std::string request =
        head + std::string(TAppServer::MaxRequestSize + 1 - head.size() - tail.size(), 'x') + tail;
    const ENError e = Refusal(server, request);
    EXPECT_EQ(e.Code(), 400);
    EXPECT_EQ(e.Msg(), "0400 Запрос длиннее 64 МБ (67108865 байт)");
}

// Not XML, though the parser took it: an attribute given twice (the insert
// checked the first ID and stored the last, overwriting record 1 without a
// version check), a reference to no character (stored, then answered as
// bytes that are not UTF-8), a NUL. Refused with the parser's position.
TEST_F(HostileRequests, TextThatIsNotXmlIsNoRequest) {
    server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Свой"/>)");
    const std::string before = Snapshot(server);
    struct Case {
        std::string request;
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" ID="1" CAPTION="Чужой"/>)",
         "Duplicate attribute \"ID\" at offset 52"},
        {R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="" ID="1" CAPTION="Чужой"/></REFERENCE>)",
         "Duplicate attribute \"ID\" at offset 62"},
        {R"(<REFERENCE ref_name="ZC_FUND" ref_name="ZC_VER" action="list"/>)",
         "Duplicate attribute \"ref_name\" at offset 30"},
        {R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="a&#xD800;"/>)",
         "Invalid character reference at offset 62"},
        {R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="a&#0;b"/>)",
         "Invalid character reference at offset 62"},
        {std::string(R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)") + '\0' + "<X/>",
         "NUL character at offset 45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const ENError e = Refusal(server, c.request);
        EXPECT_EQ(e.Code(), 400);
        EXPECT_EQ(e.Msg(), "0400 Запрос не является документом XML: " + c.error);
        EXPECT_EQ(Snapshot(server), before);
    }
}

// Thousands of attributes and of text columns are stored, listed and
// filtered on as a few are (they used to take the square of their number).
TEST_F(HostileRequests, ThousandsOfAttributesAndTextColumnsAreStoredWhole) {
    const int count = 20000;
    std::string insert = R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="")";
    std::string columns = R"(<REFERENCE ref_name="ZC_VER" action="perform"><ZC_VER ID="" ACTIVE_FLAG="1">)";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        insert += " A" + n + "=\"" + n + "\"";
        columns += "<C" + n + "><![CDATA[" + n + "]]></C" + n + ">";
    }
    insert += "/>";
    columns += "</ZC_VER></REFERENCE>";

    const XmlElement fund = Reply(server, insert);
    ASSERT_EQ(fund.AttributeCount(), count + 2);
    EXPECT_EQ(fund.AttributeName(0), "ID");
    EXPECT_EQ(fund.AttributeName(1), "VERSION");
    EXPECT_EQ(fund.AttributeName(count + 1), "A" + std::to_string(count - 1));
    const XmlElement found = Reply(server, R"(<REFERENCE ref_name="ZC_FUND" action="list" A12345="12345"/>)");
    EXPECT_EQ(found.GetAttribute("RECORD_COUNT"), "1");

    Reply(server, columns);
    const XmlElement version =
        Reply(server, R"(<REFERENCE ref_name="ZC_VER" action="list" C19999="19999"/>)").FirstChildElement();
    ASSERT_TRUE(version);
    EXPECT_EQ(version.GetAttribute("C0"), "0");
    EXPECT_EQ(version.AttributeCount(), count + 3); // ID, VERSION, ACTIVE_FLAG and the columns
}

// The names and values of replies are written by the XML layer: what a
// reference is called comes back as the same text.
TEST_F(HostileRequests, RepliesEscapeWhatTheyName) {
    const std::string name = "R&<\"'>";
    server.RegisterReference(name);
    const XmlElement list = Reply(server, R"(<REFERENCE ref_name="R&amp;&lt;&quot;'&gt;" action="list"/>)");
    EXPECT_EQ(list.GetAttribute("ref_name"), name);
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="R&amp;&lt;&quot;'&gt;" action="list"/>)"),
              R"(<LIST ref_name="R&amp;&lt;&quot;'&gt;" RECORD_COUNT="0"/>)");
    const ENError e = Refusal(server, R"(<REFERENCE ref_name="R&amp;&lt;&quot;'&gt;" action="read" ID="a&#10;b"/>)");
    EXPECT_EQ(e.Msg(), "0400 Неверный идентификатор записи: REFERENCE ref_name=\"R&amp;&lt;&quot;'&gt;\" "
                       "action=\"read\" ID=\"a&#10;b\"");
}

// Writes of any file of this process fail while it lives: the disk is full.
class TDiskFull {
public:
    TDiskFull() {
        FHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit none = FOld;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~TDiskFull() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FHandler);
    }
    TDiskFull(const TDiskFull&) = delete;
    TDiskFull& operator=(const TDiskFull&) = delete;

private:
    rlimit FOld{};
    void (*FHandler)(int) = SIG_DFL;
};

// The request runs in full; the commit cannot write. The refusal is the
// server's 0500 like any other failure, and nothing of the request stays.
TEST(HostileDatabase, FailureAtTheCommitIsTheServersRefusal) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zelcor-diskfull-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        TAppServer server((folder / "server.sqlite").string());
        server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Был"/>)");
        const std::string before = Snapshot(server);
        const std::string request =
            R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="1" VERSION="1" CAPTION="Стал"/></REFERENCE>)";
        {
            const TDiskFull full;
            const ENError e = Refusal(server, request);
            EXPECT_EQ(e.Code(), 500);
            EXPECT_EQ(e.Msg().rfind("0500 Ошибка сервера приложений: ошибка базы данных", 0), 0u) << e.Msg();
            EXPECT_NE(e.Msg().find("REFERENCE ref_name=\"ZC_FUND\" action=\"perform\""), std::string::npos)
                << e.Msg();
        }
        EXPECT_EQ(Snapshot(server), before);
        // The same request goes through once the disk has room.
        EXPECT_EQ(Reply(server, request).GetAttribute("VERSION"), "2");
    }
    {
        TAppServer reopened((folder / "server.sqlite").string());
        EXPECT_EQ(Reply(reopened, R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="1"/>)").GetAttribute("CAPTION"),
                  "Стал");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
