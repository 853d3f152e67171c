// The generic request shapes against a database in memory: read, list,
// perform, insert, delete and TASK, with identifiers and versions.

#include "ServerTestUtils.h"

#include "platform/server/Servintf.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using server_test::Refusal;

namespace {

// Sends XML requests to a server over an in-memory database and mostly compares the reply as exact
// text, so attribute order, escaping and the form of empty elements are checked too. GoogleTest
// builds a new fixture for each test, so each starts without records and numbers them from 1; the
// literal IDs in later requests depend on that and on the order of the saves before them. Reply
// parses an answer when a single attribute matters, and NewFund shortens the setup. The last test
// reaches the server through the installed channel instead of calling it directly.
class RequestShapes : public ::testing::Test {
protected:
    TAppServer server{":memory:"};

    // A refusal leaves Execute as an ENError before anything is parsed, so this suits only
    // requests that must succeed; Refusal is the counterpart for the others.
    XmlElement Reply(const std::string& request) {
        return Xmlutils::LoadFromXML(server.Execute(request));
    }

    // Saves a new fund and returns its reply root.
    XmlElement NewFund(const std::string& caption, const std::string& budget = "1") {
        // Caption and budget are pasted into the XML unescaped, so they must not hold quotes,
        // ampersands or angle brackets. The test of metacharacters below builds its requests
        // through the DOM for that reason.
        return Reply(
            R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="" VERSION="" CAPTION=")" +
            caption + R"(" BUDGET_ID=")" + budget + R"("/></REFERENCE>)");
    }
};

TEST_F(RequestShapes, PerformInsertsWithNewIdAndVersionOne) {
    // An empty ID asks for a new record. The answer is the record itself, with ID and VERSION
    // filled in where they stood and the other attributes in the order sent.
    const std::string reply = server.Execute(
        R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="" VERSION="" CAPTION="Фонд" BUDGET_ID="1"/></REFERENCE>)");
    EXPECT_EQ(reply, R"(<ZC_FUND ID="1" VERSION="1" CAPTION="Фонд" BUDGET_ID="1"/>)");
}

TEST_F(RequestShapes, IdentifiersGrowAcrossReferencesAndNeverRepeatAfterDelete) {
    // One counter serves all references: the fund takes 1, so the first ZC_VER record takes 2, not
    // 1.
    EXPECT_EQ(NewFund("А").GetAttribute("ID"), "1");
    EXPECT_EQ(Reply(R"(<REFERENCE ref_name="ZC_VER" action="insert" ID="" CAPTION="В"/>)")
                  .GetAttribute("ID"),
              "2");
    // Number 1 becomes free here, yet the next fund gets 3.
    server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="delete" ID="1"/>)");
    EXPECT_EQ(NewFund("Б").GetAttribute("ID"), "3");
}

TEST_F(RequestShapes, UpdateGrowsVersionByOneAndReplacesLines) {
    NewFund("Фонд");
    // A save names the version it starts from: sending 1 stores version 2, and sending 2 in the
    // next request stores version 3.
    server.Execute(
        R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="1" VERSION="1" CAPTION="Фонд">)"
        R"(<ZC_FUND_LINE1><ZC_FUND_LINE1 KD_CODE="1" LINE_NUMBER="1"/><ZC_FUND_LINE1 KD_CODE="2" LINE_NUMBER="2"/></ZC_FUND_LINE1>)"
        R"(</ZC_FUND></REFERENCE>)");
    // The first save stored lines with KD_CODE 1 and 2, this one sends only KD_CODE 3. The
    // expected record holds just that line, so lines are replaced as a set and not merged.
    // BUDGET_ID, which NewFund had set, is gone as well because the later saves leave it out.
    const std::string saved = server.Execute(
        R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="1" VERSION="2" CAPTION="Новое имя">)"
        R"(<ZC_FUND_LINE1><ZC_FUND_LINE1 KD_CODE="3" LINE_NUMBER="7"/></ZC_FUND_LINE1></ZC_FUND></REFERENCE>)");
    const std::string expected =
        R"(<ZC_FUND ID="1" VERSION="3" CAPTION="Новое имя"><ZC_FUND_LINE1><ZC_FUND_LINE1 KD_CODE="3" LINE_NUMBER="7"/></ZC_FUND_LINE1></ZC_FUND>)";
    EXPECT_EQ(saved, expected);
    // The read has to repeat the reply of the save, which shows that the reply matches what was
    // stored.
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="1"/>)"), expected);
}

TEST_F(RequestShapes, ReadGivesTheRecordWithItsLinesAsSaved) {
    // The wrapper and its items share the name ZC_BUDGET, and the items carry an ID of their own.
    // Only the record's ID is assigned on saving; 101 and 102 must come back as sent.
    const std::string body =
        R"(<ZC_BUDGGROUP ID="" VERSION="" CODE="01" CAPTION="Районы" BUDGET_ID="1">)"
        R"(<ZC_BUDGET><ZC_BUDGET BUDGET_ID="2" ID="101"/><ZC_BUDGET BUDGET_ID="3" ID="102"/></ZC_BUDGET></ZC_BUDGGROUP>)";
    server.Execute(R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="perform">)" + body +
                   "</REFERENCE>");
    EXPECT_EQ(
        server.Execute(R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="read" ID="1"/>)"),
        R"(<ZC_BUDGGROUP ID="1" VERSION="1" CODE="01" CAPTION="Районы" BUDGET_ID="1">)"
        R"(<ZC_BUDGET><ZC_BUDGET BUDGET_ID="2" ID="101"/><ZC_BUDGET BUDGET_ID="3" ID="102"/></ZC_BUDGET></ZC_BUDGGROUP>)");
}

TEST_F(RequestShapes, ListFiltersByAttributeEquality) {
    // These saves give the IDs 1, 2 and 3, with funds 1 and 3 sharing budget 1. The insert after
    // them becomes fund 4.
    NewFund("Первый", "1");
    NewFund("Второй", "2");
    NewFund("Третий", "1");
    // NewFund writes a BUDGET_ID each time, so the record that lacks the attribute is made by a
    // plain insert.
    server.Execute(
        R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Без бюджета"/>)");

    struct Case {
        const char* name;
        std::string request;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {"no filter: every record by ID, without lines",
         R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)",
         R"(<LIST ref_name="ZC_FUND" RECORD_COUNT="4"><ZC_FUND ID="1" VERSION="1" CAPTION="Первый" BUDGET_ID="1"/>)"
         R"(<ZC_FUND ID="2" VERSION="1" CAPTION="Второй" BUDGET_ID="2"/><ZC_FUND ID="3" VERSION="1" CAPTION="Третий" BUDGET_ID="1"/>)"
         R"(<ZC_FUND ID="4" VERSION="1" CAPTION="Без бюджета"/></LIST>)"},
        {"one filter", R"(<REFERENCE ref_name="ZC_FUND" action="list" BUDGET_ID="1"/>)",
         R"(<LIST ref_name="ZC_FUND" RECORD_COUNT="2"><ZC_FUND ID="1" VERSION="1" CAPTION="Первый" BUDGET_ID="1"/>)"
         R"(<ZC_FUND ID="3" VERSION="1" CAPTION="Третий" BUDGET_ID="1"/></LIST>)"},
        {"two filters, both must hold",
         R"(<REFERENCE ref_name="ZC_FUND" action="list" BUDGET_ID="1" CAPTION="Третий"/>)",
         R"(<LIST ref_name="ZC_FUND" RECORD_COUNT="1"><ZC_FUND ID="3" VERSION="1" CAPTION="Третий" BUDGET_ID="1"/></LIST>)"},
        {"an empty value matches a missing attribute",
         R"(<REFERENCE ref_name="ZC_FUND" action="list" BUDGET_ID=""/>)",
         R"(<LIST ref_name="ZC_FUND" RECORD_COUNT="1"><ZC_FUND ID="4" VERSION="1" CAPTION="Без бюджета"/></LIST>)"},
        {"by ID", R"(<REFERENCE ref_name="ZC_FUND" action="list" ID="2"/>)",
         R"(<LIST ref_name="ZC_FUND" RECORD_COUNT="1"><ZC_FUND ID="2" VERSION="1" CAPTION="Второй" BUDGET_ID="2"/></LIST>)"},
        {"nothing matches", R"(<REFERENCE ref_name="ZC_FUND" action="list" BUDGET_ID="9"/>)",
         R"(<LIST ref_name="ZC_FUND" RECORD_COUNT="0"/>)"},
        {"a known reference without records",
         R"(<REFERENCE ref_name="ZC_TARGET_PROGRAM" action="list"/>)",
         R"(<LIST ref_name="ZC_TARGET_PROGRAM" RECORD_COUNT="0"/>)"},
    };
    // The cases share these four records. A request added to the table must not save or delete, or
    // the counts expected by later cases shift.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server.Execute(c.request), c.reply);
    }
}

TEST_F(RequestShapes, ListShowsTextChildrenAsColumnsButNotLines) {
    // The record has three kinds of children: a text element, a list with an item and an empty
    // list. Only the text may become a column; the empty ZC_FUND_LINE1 must not show up as an
    // empty attribute.
    server.Execute(
        R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="" CAPTION="Ф">)"
        R"(<IBR_CAPTION><![CDATA["Первая колонка";;вторая]]></IBR_CAPTION>)"
        R"(<ZC_FUND_LINE2><ZC_FUND_LINE2 TAB="0"/></ZC_FUND_LINE2><ZC_FUND_LINE1/></ZC_FUND></REFERENCE>)");
    // The text moves from CDATA into an attribute value, so its quotes are now written as entities
    // while the semicolons stay as they were.
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)"),
              R"(<LIST ref_name="ZC_FUND" RECORD_COUNT="1"><ZC_FUND ID="1" VERSION="1" CAPTION="Ф")"
              R"( IBR_CAPTION="&quot;Первая колонка&quot;;;вторая"/></LIST>)");
    // The column filters like any attribute.
    EXPECT_EQ(
        Reply(
            R"(<REFERENCE ref_name="ZC_FUND" action="list" IBR_CAPTION="&quot;Первая колонка&quot;;;вторая"/>)")
            .GetAttribute("RECORD_COUNT"),
        "1");
}

TEST_F(RequestShapes, InsertTakesTheRequestAttributes) {
    // For an insert the REFERENCE element itself describes the record: ref_name and action are
    // dropped, the remaining attributes are stored, and VERSION appears right after ID.
    EXPECT_EQ(
        server.Execute(
            R"(<REFERENCE ref_name="ZC_TARGET_PROGRAM" action="insert" ID="" CAPTION="Программа" YEAR_FROM="2025"/>)"),
        R"(<ZC_TARGET_PROGRAM ID="1" VERSION="1" CAPTION="Программа" YEAR_FROM="2025"/>)");
    EXPECT_EQ(Reply(R"(<REFERENCE ref_name="ZC_TARGET_PROGRAM" action="read" ID="1"/>)")
                  .GetAttribute("YEAR_FROM"),
              "2025");
}

TEST_F(RequestShapes, DeleteAnswersAndRemoves) {
    NewFund("Удаляемый");
    NewFund("Остается");
    // A new record has version 1, so the VERSION sent here passes the check.
    EXPECT_EQ(
        server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="delete" ID="1" VERSION="1"/>)"),
        R"(<DELETED ref_name="ZC_FUND" ID="1"/>)");
    // If the read succeeded, Refusal would report a failure and return code -1, so a record that
    // is still there fails the test twice over.
    EXPECT_EQ(Refusal(server, R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="1"/>)").Code(),
              404);
    EXPECT_EQ(
        Reply(R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)").GetAttribute("RECORD_COUNT"),
        "1");
    // Without VERSION there is no version check.
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="delete" ID="2"/>)"),
              R"(<DELETED ref_name="ZC_FUND" ID="2"/>)");
}

TEST_F(RequestShapes, PerformTakesTheRequestContextTheRecordLacks) {
    // ZC_FUND_ID and ZC_VER_ID are absent from the record, so they are taken from the request and
    // follow the record's own attributes. PERIOD stands in both, and the record's 1 wins over the
    // request's 0. The empty line list is kept.
    const XmlElement saved = Reply(
        R"(<REFERENCE ref_name="ZC_FFPGRANT" action="perform" ZC_FUND_ID="5" ZC_VER_ID="6" PERIOD="0">)"
        R"(<ZC_FFPGRANT ID="" FUNDAMOUNT="100" PERIOD="1"><ZC_FFPGRANT_LINE/></ZC_FFPGRANT></REFERENCE>)");
    EXPECT_EQ(
        saved.Xml(),
        R"(<ZC_FFPGRANT ID="1" VERSION="1" FUNDAMOUNT="100" PERIOD="1" ZC_FUND_ID="5" ZC_VER_ID="6"><ZC_FFPGRANT_LINE/></ZC_FFPGRANT>)");
}

TEST_F(RequestShapes, TaskAnswersEachRequestInOrder) {
    NewFund("Старый");
    // The replies show the order of work: the new fund gets 2 because 1 is taken, then fund 1 is
    // deleted, and the list counts one record. A list run before the delete would count two.
    const std::string reply = server.Execute(
        R"(<TASK><REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="" CAPTION="Новый"/></REFERENCE>)"
        R"(<REFERENCE ref_name="ZC_FUND" action="delete" ID="1"/>)"
        R"(<REFERENCE ref_name="ZC_FUND" action="list"/></TASK>)");
    EXPECT_EQ(
        reply,
        R"(<TASK><ZC_FUND ID="2" VERSION="1" CAPTION="Новый"/><DELETED ref_name="ZC_FUND" ID="1"/>)"
        R"(<LIST ref_name="ZC_FUND" RECORD_COUNT="1"><ZC_FUND ID="2" VERSION="1" CAPTION="Новый"/></LIST></TASK>)");
    // A TASK without requests is answered with an empty TASK and is not refused.
    EXPECT_EQ(server.Execute("<TASK/>"), "<TASK/>");
}

TEST_F(RequestShapes, ValuesWithSqlAndXmlMetacharactersComeBackVerbatim) {
    // Each value strains another layer: apostrophes end an SQL string, percent and underscore are
    // LIKE wildcards, star and question mark are GLOB ones. A raw tab in an XML attribute is read
    // back as a space, so it survives only when written as a character reference.
    const std::vector<std::string> values = {
        "O'Brien",
        "'; DROP TABLE zc_record; --",
        "\" OR 1=1 --",
        "Robert'); DELETE FROM zc_attr; --",
        "<тег> & \"кавычки\"",
        "%_*?",
        "строка\tс табуляцией",
        "",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        // Building the request as a DOM leaves the escaping to the serializer. Pasted into a
        // literal, a value with quotes or an angle bracket would break the request itself.
        const XmlDocument doc = XmlDocument::Create();
        const XmlElement request = doc.AppendChild(doc.CreateElement("REFERENCE")).AsElement();
        request.SetAttribute("ref_name", "ZC_FUND");
        request.SetAttribute("action", "perform");
        const XmlElement record = request.AppendElement("ZC_FUND");
        record.SetAttribute("ID", "");
        record.SetAttribute("CAPTION", value);
        const std::string id = Reply(request.Xml()).GetAttribute("ID");

        const XmlElement read =
            Reply(R"(<REFERENCE ref_name="ZC_FUND" action="read" ID=")" + id + R"("/>)");
        EXPECT_EQ(read.GetAttribute("CAPTION"), value);

        // The value now serves as a filter. ID pins the answer to the record just saved, so a
        // count of 1 means that its caption equals the value literally, the empty caption
        // included.
        const XmlElement list = Xmlutils::CreateDocumentWithRoot("REFERENCE");
        list.SetAttribute("ref_name", "ZC_FUND");
        list.SetAttribute("action", "list");
        list.SetAttribute("CAPTION", value);
        list.SetAttribute("ID", id);
        EXPECT_EQ(Reply(list.Xml()).GetAttribute("RECORD_COUNT"), "1");
    }
    // One record per value must be left. Had the DROP or DELETE text run as SQL, the count would
    // differ.
    EXPECT_EQ(
        Reply(R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)").GetAttribute("RECORD_COUNT"),
        std::to_string(values.size()));
}

TEST_F(RequestShapes, AnswersThroughTheInstalledChannel) {
    // The object needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, before the calls below use the channel.
    const ScopedServerChannel installed(server);
    const XmlDocument reply = Servintf::ParseResult(Servintf::ExecXML(
        R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Через канал"/>)"));
    EXPECT_EQ(reply.DocumentElement().GetAttribute("ID"), "1");

    // The starting values matter: result is already empty, so only the change of code from 0 to
    // 404 proves that the callback ran with an error.
    std::string result;
    int code = 0;
    const XmlElement request =
        Xmlutils::LoadFromXML(R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="77"/>)");
    // Here the error arrives as a pointer in the callback, not as an exception. The callback
    // writes to locals by reference and they are checked right afterwards, so the test relies on
    // the job being finished when the call returns.
    Servintf::ExecJobXML(
        request,
        [&](const std::string& r, const ENError* e) { result = r, code = e ? e->Code() : 0; },
        nullptr, false);
    EXPECT_EQ(result, "");
    EXPECT_EQ(code, 404);
}

} // namespace
