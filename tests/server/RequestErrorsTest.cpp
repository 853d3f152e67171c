// Refusals: each carries its four-digit code, names the request, and leaves
// the database exactly as it was.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using server_test::Refusal;
using server_test::Snapshot;

namespace {

// Each test starts with a server of its own in memory, built before SetUp runs. It holds a single
// fund with ID 1 at version 2, and the IDs and versions in the requests below rely on that.
class RequestErrors : public ::testing::Test {
protected:
    void SetUp() override {
        server.Execute(
            R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="" CAPTION="Фонд" BUDGET_ID="1">)"
            R"(<ZC_FUND_LINE1><ZC_FUND_LINE1 KD_CODE="1" LINE_NUMBER="1"/></ZC_FUND_LINE1></ZC_FUND></REFERENCE>)");
        // Saving with version 1 moves the fund to version 2. That leaves version 1 as a real but
        // outdated version for the tests to send.
        server.Execute(
            R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="1" VERSION="1" CAPTION="Фонд 2"/></REFERENCE>)");
    }

    TAppServer server{":memory:"};
};

TEST_F(RequestErrors, EachRefusalHasItsCodeNamesTheRequestAndChangesNothing) {
    struct Case {
        const char* name;
        std::string request;
        int code;
        // A message ending in a space is compared as a prefix only, because the XML parser's own
        // words follow it; others must match in full. It must not be empty, since the loop looks
        // at its last character.
        std::string message;
    };
    // For a refused save the ID and VERSION in the message come from the record inside the
    // request, not from the REFERENCE element. In the TASK row the second request raises the fund
    // from version 2 to 3, so the third, a delete with version 1, is told that the current version
    // is 3. In the nested row BAD is request 2 of the inner TASK, which is request 1 of the outer
    // one; the positions are appended from the inside out.
    const std::vector<Case> cases = {
        {"empty text", "", 400, "0400 Пустой запрос"},
        {"not XML", "REFERENCE ref_name=ZC_FUND", 400, "0400 Запрос не является документом XML: "},
        {"unclosed element", R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="1">)", 400,
         "0400 Запрос не является документом XML: "},
        {"no ref_name", R"(<REFERENCE action="read" ID="1"/>)", 400,
         R"(0400 В запросе не указан справочник (ref_name): REFERENCE action="read")"},
        {"unknown action", R"(<REFERENCE ref_name="ZC_FUND" action="explode"/>)", 400,
         R"(0400 Неизвестное действие: REFERENCE ref_name="ZC_FUND" action="explode")"},
        {"no action", R"(<REFERENCE ref_name="ZC_FUND"/>)", 400,
         R"(0400 Неизвестное действие: REFERENCE ref_name="ZC_FUND")"},
        {"known processor, unknown action", R"(<ZC_FUND action="explode"/>)", 400,
         R"(0400 Неизвестное действие: ZC_FUND action="explode")"},
        {"ID not a number", R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="1 OR 1=1"/>)", 400,
         R"(0400 Неверный идентификатор записи: REFERENCE ref_name="ZC_FUND" action="read" ID="1 OR 1=1")"},
        {"read without ID", R"(<REFERENCE ref_name="ZC_FUND" action="read"/>)", 400,
         R"(0400 Неверный идентификатор записи: REFERENCE ref_name="ZC_FUND" action="read" ID="")"},
        {"perform without its record",
         R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_VER ID=""/></REFERENCE>)", 400,
         R"(0400 В запросе нет записи ZC_FUND: REFERENCE ref_name="ZC_FUND" action="perform")"},
        {"insert with an ID",
         R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="1" CAPTION="x"/>)", 400,
         R"(0400 Добавление записи с заданным идентификатором: REFERENCE ref_name="ZC_FUND" action="insert" ID="1")"},
        {"unknown reference", R"(<REFERENCE ref_name="NO_SUCH_REF" action="read" ID="1"/>)", 404,
         R"(0404 Неизвестный справочник: REFERENCE ref_name="NO_SUCH_REF" action="read")"},
        {"unknown reference, perform",
         R"(<REFERENCE ref_name="NO_SUCH_REF" action="perform"><NO_SUCH_REF ID=""/></REFERENCE>)",
         404, R"(0404 Неизвестный справочник: REFERENCE ref_name="NO_SUCH_REF" action="perform")"},
        {"unknown reference, specific action",
         R"(<REFERENCE ref_name="NO_SUCH_REF" action="get_all"/>)", 404,
         R"(0404 Неизвестный справочник: REFERENCE ref_name="NO_SUCH_REF" action="get_all")"},
        {"unknown processor", R"(<NOSUCHPROCESSOR action="getinfo" X="1"/>)", 404,
         R"(0404 Неизвестный запрос: NOSUCHPROCESSOR action="getinfo")"},
        {"unknown record, read", R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="99"/>)", 404,
         R"(0404 Запись не найдена: REFERENCE ref_name="ZC_FUND" action="read" ID="99")"},
        {"unknown record, save",
         R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="99" VERSION="1"/></REFERENCE>)",
         404, R"(0404 Запись не найдена: REFERENCE ref_name="ZC_FUND" action="perform" ID="99")"},
        {"unknown record, delete", R"(<REFERENCE ref_name="ZC_FUND" action="delete" ID="99"/>)",
         404, R"(0404 Запись не найдена: REFERENCE ref_name="ZC_FUND" action="delete" ID="99")"},
        {"stale version, save",
         R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="1" VERSION="1" CAPTION="Чужая правка"/></REFERENCE>)",
         409,
         R"(0409 Запись изменена другим пользователем: REFERENCE ref_name="ZC_FUND" action="perform" ID="1" VERSION="1" (текущая версия 2))"},
        {"empty version, save",
         R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="1" VERSION=""/></REFERENCE>)",
         409,
         R"(0409 Запись изменена другим пользователем: REFERENCE ref_name="ZC_FUND" action="perform" ID="1" VERSION="" (текущая версия 2))"},
        {"stale version, delete",
         R"(<REFERENCE ref_name="ZC_FUND" action="delete" ID="1" VERSION="3"/>)", 409,
         R"(0409 Запись изменена другим пользователем: REFERENCE ref_name="ZC_FUND" action="delete" ID="1" VERSION="3" (текущая версия 2))"},
        {"failing request inside TASK",
         R"(<TASK><REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Первый"/>)"
         R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="1" VERSION="2" CAPTION="Правка"/></REFERENCE>)"
         R"(<REFERENCE ref_name="ZC_FUND" action="delete" ID="1" VERSION="1"/>)"
         R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Не дойдет"/></TASK>)",
         409,
         R"(0409 Запись изменена другим пользователем: REFERENCE ref_name="ZC_FUND" action="delete" ID="1" VERSION="1" (текущая версия 3) (TASK, запрос 3))"},
        {"nested TASK",
         R"(<TASK><TASK><REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="x"/><BAD action="x"/></TASK></TASK>)",
         404, R"(0404 Неизвестный запрос: BAD action="x" (TASK, запрос 2) (TASK, запрос 1))"},
    };

    // One snapshot serves the whole table. As no case may change anything, the cases do not depend
    // on their order.
    const std::string before = Snapshot(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ENError e = Refusal(server, c.request);
        EXPECT_EQ(e.Code(), c.code);
        // The code is also readable from the text alone: CodeOf turns the leading 0400 into 400,
        // so the message and the error object must agree.
        EXPECT_EQ(ENError::CodeOf(e.Msg()), c.code);
        if (c.message.back() == ' ')
            EXPECT_EQ(e.Msg().substr(0, c.message.size()), c.message);
        else
            EXPECT_EQ(e.Msg(), c.message);
        // Compared after each case, so that a change left behind is reported under the name of the
        // request that made it.
        EXPECT_EQ(Snapshot(server), before);
    }
    // Identifiers taken by failed requests are given again: the next new record gets 2.
    EXPECT_EQ(
        Xmlutils::LoadFromXML(
            server.Execute(
                R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Следующий"/>)"))
            .GetAttribute("ID"),
        "2");
}

TEST_F(RequestErrors, StaleVersionKeepsTheStoredRecordAndItsLines) {
    // The reply to a read is kept as text and compared whole after the refusal, so a change to
    // anything it shows is noticed, not only to the caption.
    const std::string stored =
        server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="1"/>)");
    const ENError e = Refusal(
        server,
        R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="1" VERSION="1" CAPTION="Старая копия"/></REFERENCE>)");
    // The fund is at version 2 after SetUp, so a save naming version 1 is out of date. Naming
    // version 2 below is accepted and gives version 3, which shows that the refusal did not use up
    // a version.
    EXPECT_EQ(e.Code(), 409);
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="1"/>)"), stored);
    // The current version is accepted.
    EXPECT_EQ(
        Xmlutils::LoadFromXML(
            server.Execute(
                R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="1" VERSION="2" CAPTION="Свежая"/></REFERENCE>)"))
            .GetAttribute("VERSION"),
        "3");
}

TEST_F(RequestErrors, TaskIsAllOrNothing) {
    const std::string before = Snapshot(server);
    // The first two requests are valid and touch two different references; the third reads a
    // record that does not exist. The error has to undo both earlier changes, not just the request
    // that failed.
    const ENError e = Refusal(
        server,
        R"(<TASK>)"
        R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="1" VERSION="2" CAPTION="Правка"/></REFERENCE>)"
        R"(<REFERENCE ref_name="ZC_VER" action="insert" ID="" CAPTION="Версия"/>)"
        R"(<REFERENCE ref_name="ZC_VER" action="read" ID="12345"/>)"
        R"(</TASK>)");
    EXPECT_EQ(e.Code(), 404);
    // The position counts from 1 and names the request that failed within the TASK.
    EXPECT_NE(e.Msg().find("(TASK, запрос 3)"), std::string::npos) << e.Msg();
    EXPECT_EQ(Snapshot(server), before);
    // Asks for ZC_VER by itself: the insert made by the second request must be gone, and an empty
    // list is still a normal answer.
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="ZC_VER" action="list"/>)"),
              R"(<LIST ref_name="ZC_VER" RECORD_COUNT="0"/>)");
}

TEST_F(RequestErrors, HandlerFailuresRollBackWhatTheHandlerWrote) {
    // The handler answers a TESTPROC element with this action. Its inner Execute succeeds, yet
    // what that wrote must not outlive the failure of the outer request, so the nested call may
    // not commit for itself.
    server.RegisterHandler(
        "TESTPROC", "write_then_fail", [](const XmlElement&, TAppServer& s) -> std::string {
            s.Execute(
                R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Промежуточная"/>)");
            // A plain Exception carries no code. The server turns it into 500, puts its own words
            // in front and adds the description of the request at the end.
            throw Exception("сбой обработчика");
        });
    server.RegisterHandler(
        "TESTPROC", "refuse", [](const XmlElement& r, TAppServer& s) -> std::string {
            s.Execute(
                R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Промежуточная"/>)");
            // Fail has to throw: the lambda promises a string and has no return after this call.
            // The handler picks the code and describes the request itself.
            TAppServer::Fail(3022, "Отказ: " + TAppServer::Describe(r));
        });
    // Taken after both handlers are registered and before either runs, so the same text serves for
    // both comparisons.
    const std::string before = Snapshot(server);

    const ENError failed = Refusal(server, R"(<TESTPROC action="write_then_fail"/>)");
    EXPECT_EQ(failed.Code(), 500);
    EXPECT_EQ(
        failed.Msg(),
        R"(0500 Ошибка сервера приложений: сбой обработчика: TESTPROC action="write_then_fail")");
    EXPECT_EQ(Snapshot(server), before);

    const ENError refused = Refusal(server, R"(<TESTPROC action="refuse"/>)");
    // An ENError raised by a handler passes through as it is: the code stays 3022, and the server
    // neither wraps the message nor describes the request a second time.
    EXPECT_EQ(refused.Code(), 3022);
    EXPECT_EQ(refused.Msg(), R"(3022 Отказ: TESTPROC action="refuse")");
    EXPECT_EQ(Snapshot(server), before);
}

TEST_F(RequestErrors, MalformedTextNeverBreaksTheServer) {
    struct Case {
        std::string text;
        int code;
    };
    // These texts must be refused as a whole, with 400, before any request in them is carried out.
    // They include a document with no root element, one with two, bytes that cannot occur in UTF-8
    // and a long run of opening brackets. The last row gives its length, 4 + 1 + 4 = 9 bytes,
    // because a string built from the literal alone would stop at the NUL and hold just the first
    // element.
    const std::vector<Case> cases = {
        {"<", 400},
        {"<>", 400},
        {"<REFERENCE", 400},
        {"<?xml version=\"1.0\"?>", 400},
        {"<!-- только комментарий -->", 400},
        {"<A/><B/>", 400},
        {"\xff\xfe<A/>", 400},
        {"<TASK><REFERENCE", 400},
        {std::string(10000, '<'), 400},
        // A NUL is no character of XML: nothing before or after it is taken as a request.
        {std::string("<A/>\0<B/>", 9), 400},
    };
    for (const Case& c : cases) {
        // Cut to 40 bytes so that the row of 10000 brackets does not flood the output of a failed
        // test.
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(Refusal(server, c.text).Code(), c.code);
    }
    // After the whole series the same server still answers an ordinary request, and the fund from
    // SetUp is still the only one.
    EXPECT_EQ(
        Xmlutils::LoadFromXML(server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)"))
            .GetAttribute("RECORD_COUNT"),
        "1");
}

} // namespace
