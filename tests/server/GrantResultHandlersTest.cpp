// What the server makes of a calculated grant on the example seed: the
// resulting documents (made again by the next creation), the additional
// normative records (replaced only when asked), the register's print job,
// and the requests it refuses.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using server_test::Refusal;

namespace {

// Sends requests about a calculated grant to an in-memory server, then checks both the answer and
// the records left behind. Each test has its own server, loaded with the seed in SetUp. Within a
// test the order of requests matters: the creation tests send a second request to see whether it
// reuses, keeps or replaces what the first one stored. Refused requests are checked by their code,
// and for the documents also by the absence of new records.
class GrantResultHandlers : public ::testing::Test {
protected:
    void SetUp() override { server.LoadSeed(server_test::ExampleSeedDir()); }

    XmlElement Reply(const std::string& request) {
        return Xmlutils::LoadFromXML(server.Execute(request));
    }

    static std::string Documents(const std::string& lines, const std::string& kind = "PLANASSDOC",
                                 const std::string& extra = "") {
        // The lines are raw XML. The additional text lands inside the opening tag right after
        // PERIOD, so it must begin with a blank, as the NORMS_MODE argument does.
        return "<TASK work_description_in_res=\"1\"><" + kind +
               R"( action="ffpgrant_create" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="0")" + extra +
               ">" + lines + "</" + kind + "></TASK>";
    }

    TAppServer server{":memory:"};
};

// A document is found again by its budget within the same fund, version and year. The second
// creation names budget 101 alone: its document keeps the ID and gets the new amount, and the one
// of budget 102 stays.
TEST_F(GrantResultHandlers, DocumentsAreMadeOnePerLineAndMadeAgainByTheNextCreation) {
    const std::string Request = Documents(
        R"(<LINE ZC_BUDGET_ID="101" AMOUNT="1200,5"/><LINE ZC_BUDGET_ID="102" AMOUNT="30"/>)");
    const XmlElement First = Reply(Request);
    ASSERT_EQ(First.TagName(), "TASK");
    const XmlElement Made = First.FirstChildElement("PLANASSDOC");
    const std::vector<XmlElement> Docs = Xmlutils::GetChildElements(Made, "DOCUMENT");
    ASSERT_EQ(Docs.size(), 2u);
    EXPECT_EQ(Docs[0].GetAttribute("CAPTION"),
              "Справка об ассигнованиях: Бюджет Березовского муниципального района");
    // The amount was sent as "1200,5" and is answered with a decimal point.
    EXPECT_EQ(Docs[0].GetAttribute("AMOUNT"), "1200.5");
    EXPECT_EQ(Docs[0].GetAttribute("DOCUMENTCLASS_ID"), "PLANASSDOC");
    const std::vector<XmlElement> Stored = server.ListRecords("PLANASSDOC");
    ASSERT_EQ(Stored.size(), 2u);
    // The line names budget 101, and the document also records that budget's host budget, 2.
    EXPECT_EQ(Stored[0].GetAttribute("BUDGET_ID"), "2");
    EXPECT_EQ(Stored[0].GetAttribute("ZC_FUND_ID"), "163");

    const XmlElement Again = Reply(Documents(R"(<LINE ZC_BUDGET_ID="101" AMOUNT="99"/>)"));
    const XmlElement Redone = Again.FirstChildElement("PLANASSDOC").FirstChildElement("DOCUMENT");
    EXPECT_EQ(Redone.GetAttribute("ID"), Docs[0].GetAttribute("ID")) << "the same document";
    // Still two: nothing was added for budget 101, and the document of budget 102 is not removed
    // by a request that leaves it out.
    EXPECT_EQ(server.ListRecords("PLANASSDOC").size(), 2u);
    // Read from the stored record rather than the reply, to show that the amount was replaced in
    // storage.
    EXPECT_EQ(server.ReadRecord("PLANASSDOC", std::stoll(Redone.GetAttribute("ID")))
                  .GetAttribute("AMOUNT"),
              "99");
}

// Both requests name the same budget, fund, version and year, yet they must not share a document.
// The first carries NORMS_MODE and a KD_CODE, the second neither; if these did not count, the
// second would overwrite the first.
TEST_F(GrantResultHandlers, IncomeDocumentsOfTheNormativesAreKeptApartByTaxCode) {
    const std::string Line =
        R"(<LINE ZC_BUDGET_ID="101" AMOUNT="5" KD_CODE="10102010010000110" KESD_CODE="110" KADMD_CODE="182"/>)";
    Reply(Documents(Line, "PLANINDOC", R"( NORMS_MODE="1")"));
    Reply(Documents(R"(<LINE ZC_BUDGET_ID="101" AMOUNT="7"/>)", "PLANINDOC"));
    const std::vector<XmlElement> Stored = server.ListRecords("PLANINDOC");
    ASSERT_EQ(Stored.size(), 2u) << "the normative's and the negative transfer's";
    EXPECT_EQ(Stored[0].GetAttribute("NORMS_MODE"), "1");
    EXPECT_EQ(Stored[0].GetAttribute("KD_CODE"), "10102010010000110");
    EXPECT_EQ(Stored[1].GetAttribute("CAPTION"),
              "Прогноз по доходам: Бюджет Березовского муниципального района");
}

TEST_F(GrantResultHandlers, EmptyTaskMakesNothing) {
    // A task without document requests is answered with an empty TASK, and its own attribute is
    // not repeated.
    EXPECT_EQ(server.Execute(R"(<TASK work_description_in_res="1"/>)"), "<TASK/>");
}

TEST_F(GrantResultHandlers, MalformedDocumentRequestsAreRefusedWhole) {
    struct Case {
        const char* name;
        std::string request;
        int code;
    };
    // A value that is absent or malformed gives 400, while the well-formed budget 999 without a
    // record gives 404. In the last case the first line is good, so the lines must be checked
    // before any document is stored.
    const Case cases[] = {
        {"no fund",
         R"(<PLANASSDOC action="ffpgrant_create" ZC_VER_ID="151" PERIOD="0"><LINE ZC_BUDGET_ID="101" AMOUNT="1"/></PLANASSDOC>)",
         400},
        {"no planning year",
         R"(<PLANASSDOC action="ffpgrant_create" ZC_FUND_ID="163" ZC_VER_ID="151" PERIOD="-1"/>)",
         400},
        {"an amount of 0", Documents(R"(<LINE ZC_BUDGET_ID="101" AMOUNT="0"/>)"), 400},
        {"an amount that is no number", Documents(R"(<LINE ZC_BUDGET_ID="101" AMOUNT="x"/>)"), 400},
        {"an unknown budget", Documents(R"(<LINE ZC_BUDGET_ID="999" AMOUNT="1"/>)"), 404},
        {"a child that is no line", Documents(R"(<ROW ZC_BUDGET_ID="101" AMOUNT="1"/>)"), 400},
        {"a good line before a bad one",
         Documents(
             R"(<LINE ZC_BUDGET_ID="101" AMOUNT="1"/><LINE ZC_BUDGET_ID="102" AMOUNT="-1"/>)"),
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(server, c.request).Code(), c.code);
        // As no case may leave a document, one server serves the whole loop, and a leftover shows
        // at the case that made it.
        EXPECT_TRUE(server.ListRecords("PLANASSDOC").empty());
    }
}

TEST_F(GrantResultHandlers, NormativeRecordsAreReplacedOnlyWhenAsked) {
    // Runs the creation for grant 170 with the given flag and returns the number of records put,
    // as text.
    const auto Count = [this](const char* Exchange) {
        return Reply(
                   std::string(
                       R"(<ZC_FFPGRANT action="create_normassign" ZC_FFPGRANT_ID="170" FL_EXCHANGE_RECORD=")") +
                   Exchange + R"(" PERIOD="0"/>)")
            .GetAttribute("COUNT_NORMS_PUT");
    };
    // The total is measured against this number, so normative records already in the seed do not
    // disturb the checks.
    const size_t Before = server.ListRecords("NORMASSIGN").size();
    // Two normatives (LINE_NUMBER 1 and 3) of twelve budgets, each with a rate.
    EXPECT_EQ(Count("False"), "24");
    EXPECT_EQ(server.ListRecords("NORMASSIGN").size(), Before + 24);
    // The order of the three runs matters. The first fills an empty place with 24 records, this
    // one finds them and puts none, and the next, with "True", puts 24 again while the total stays
    // the same.
    EXPECT_EQ(Count("False"), "0") << "the records there stay";
    EXPECT_EQ(Count("True"), "24");
    EXPECT_EQ(server.ListRecords("NORMASSIGN").size(), Before + 24) << "replaced, not added";
    // One budget and one tax code must give a single record even after the replacement.
    const std::vector<XmlElement> Made = server.ListRecords(
        "NORMASSIGN", {{"ZC_BUDGET_ID", "101"}, {"KD_CODE", "10503010010000110"}});
    ASSERT_EQ(Made.size(), 1u);
    EXPECT_EQ(Made[0].GetAttribute("NORM"), "0.02");
    EXPECT_EQ(Made[0].GetAttribute("BUDGET_ID"), "2");
    EXPECT_EQ(Made[0].GetAttribute("PERIOD"), "0");

    EXPECT_EQ(
        Refusal(
            server,
            R"(<ZC_FFPGRANT action="create_normassign" ZC_FFPGRANT_ID="999" FL_EXCHANGE_RECORD="True" PERIOD="0"/>)")
            .Code(),
        404);
    // The flag is taken as the word "True" or "False"; "1" is refused.
    EXPECT_EQ(
        Refusal(
            server,
            R"(<ZC_FFPGRANT action="create_normassign" ZC_FFPGRANT_ID="170" FL_EXCHANGE_RECORD="1" PERIOD="0"/>)")
            .Code(),
        400);
}

// The years are sent as 2 and then 1 and must come back that way: the reply keeps the order of the
// request and does not sort by ID.
TEST_F(GrantResultHandlers, PrintJobAnswersTheYearsTablesInOrder) {
    const std::string Table = R"(<HEADER COLUMN_COUNT="1" ROW_COUNT="1"/><ROWS/>)";
    const XmlElement Report =
        Reply(R"(<REP_CUSTOMCALC action="print"><TASK ID="2" CAPTION="2-й год планирования">)" +
              Table + R"(</TASK><TASK ID="1" CAPTION="1-й год планирования">)" + Table +
              "</TASK></REP_CUSTOMCALC>");
    std::vector<std::string> Ids;
    for (const XmlElement& Task : Xmlutils::GetChildElements(Report, "TASK"))
        Ids.push_back(Task.GetAttribute("ID"));
    EXPECT_EQ(Ids, (std::vector<std::string>{"2", "1"}));
    // A TASK without its HEADER and ROWS is refused.
    EXPECT_EQ(
        Refusal(server, R"(<REP_CUSTOMCALC action="print"><TASK ID="1"/></REP_CUSTOMCALC>)").Code(),
        400);
}

// The reply holds the tables byte for byte as a document of them writes
// them: escaped attributes, texts, comments and sections as they were sent.
TEST_F(GrantResultHandlers, PrintJobAnswersTheTablesAsADocumentOfThemWritesThem) {
    const std::string Tables =
        R"(<TASK ID="1" CAPTION="&quot;Итог&quot; &amp; &lt;1&gt; 'а'"><HEADER ROW_COUNT="1">)"
        R"(<CELL ROW="0" COLUMN="0" CAPTION="a&#10;b&#9;c"/></HEADER><ROWS><ROW INDEX="0">)"
        R"(<COLUMN INDEX="0" VALUE="1 000,50" PARAMS="&quot;AMOUNT=1000,5&quot;,FORMAT=1;4;1"/>)"
        R"(<NOTE>текст &amp; &lt;знаки&gt;<![CDATA[<сырой>]]><!--примечание--></NOTE>  </ROW></ROWS></TASK>)"
        R"(<TASK ID="2"><HEADER/><ROWS/><PARAMS><PARAM INDEX="0" VALUE=" с пробелами "/></PARAMS></TASK>)";
    const XmlElement Request = Xmlutils::LoadFromXML(R"(<REP_CUSTOMCALC action="print">)" + Tables + "</REP_CUSTOMCALC>");
    // The expected text is what the XML classes write for the same tasks put under a REPORT root,
    // so the handler is held to their escaping and spacing.
    const XmlElement Expected = Xmlutils::CreateDocumentWithRoot("REPORT");
    // The walk continues from Task after it was appended, so it relies on AppendChild leaving Task
    // in its place among the request's children.
    for (XmlElement Task = Request.FirstChildElement(); Task; Task = Task.NextSiblingElement())
        Expected.AppendChild(Task);
    EXPECT_EQ(server.Execute(R"(<REP_CUSTOMCALC action="print">)" + Tables + "</REP_CUSTOMCALC>"), Expected.Xml());
}

} // namespace
