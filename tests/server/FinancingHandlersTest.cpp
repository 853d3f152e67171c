// The financing documents on the embedded server: their registers, one row
// per line with the lists' filters; their saves; the expense documents
// created from one of them.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using server_test::Refusal;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Every test sends XML requests to a freshly seeded in-memory server and compares either the raw
// reply, the parsed one or a short form of the register's rows. The expected values rest on the
// seed: documents 251 and 252 are subventions, 253 and 254 subsidies, and the first new record
// gets ID 303. Records added to the seed can therefore shift the IDs and sums expected here.
class FinancingHandlers : public ::testing::Test {
protected:
    void SetUp() override { server.LoadSeed(server_test::ExampleSeedDir()); }

    // Returns the root element of the parsed reply; a refused request throws from Execute and ends
    // the test.
    XmlElement Reply(const std::string& request) {
        return Xmlutils::LoadFromXML(server.Execute(request));
    }

    // "document/line budget" of every row of the register.
    std::vector<std::string> Rows(const std::string& request) {
        std::vector<std::string> rows;
        for (const XmlElement& row : Xmlutils::GetChildElements(Reply(request)))
            rows.push_back(row.GetAttribute("ID") + "/" + row.GetAttribute("LINE_NUMBER") + " " +
                           row.GetAttribute("ZC_BUDGET_ID"));
        return rows;
    }

    TAppServer server{":memory:"};
};

TEST_F(FinancingHandlers, RegisterHasOneRowPerLineWithTheDocumentsFields) {
    const XmlElement list = Reply(
        R"(<REFERENCE ref_name="ZC_SUBVENTIONFK" action="list" DOCUMENTCLASS_ID_LIST="121"/>)");
    // The count is of rows, not documents: 251 has two lines and 252 has one. The sums run over
    // all rows too; the second row, for example, adds 2050000 to the 3600000 of AMOUNT2YEAR.
    EXPECT_EQ(list.GetAttribute("RECORD_COUNT"), "3");
    EXPECT_EQ(list.GetAttribute("SUM_AMOUNT2YEAR"), "3600000");
    EXPECT_EQ(list.GetAttribute("SUM_AMOUNT3YEAR"), "3700000");
    const XmlElement second = list.FirstChildElement().NextSiblingElement();
    EXPECT_EQ(
        second.Xml(),
        R"(<ZC_SUBVENTIONFK ID="251" VERSION="1" DOCUMENT_ID="251" DOCUMENTCLASS_ID="121")"
        R"( DISPSTATUS_ID="10" BUDGET_ID="1" DOC_NUMBER="1" DOC_DATE="2025-01-20")"
        R"( DESCRIPTION="Закон области о бюджете на 2025 год" REMARK="Субвенции на переданные полномочия")"
        R"( ZC_VER_ID="151" ZC_FUND_ID="162" ESTIMATE_ID="191" PL_CALCMETHOD_ID="242" VERTREE_ID="141")"
        R"( KFSR_CODE="1403" LINE_NUMBER="2" ZC_BUDGET_ID="109" AMOUNT="2000000")"
        R"( AMOUNT2YEAR="2050000" AMOUNT3YEAR="2100000" LINE_COUNT="2"/>)");
    // A document without lines is one row of its own.
    EXPECT_THAT(Rows(R"(<REFERENCE ref_name="ZC_SUBSIDYFSSR" action="list"/>)"),
                ElementsAre("253/1 102", "253/2 110", "253/3 111", "254/0 "));
}

TEST_F(FinancingHandlers, RegisterFiltersAsTheListsAsk) {
    struct Case {
        const char* name;
        std::string filters;
        std::vector<std::string> rows;
    };
    // A filter on ZC_BUDGET_ID picks single lines, so 251/1 stays while 251/2 drops out; BUDGET_ID
    // is the document's own budget, and 251 has 1 there. A leading "!" turns a code list round:
    // "!1403" leaves only 252. An empty value and -1 both switch a filter off, whereas a date
    // filter leaves out documents that have no such date.
    const std::vector<Case> cases = {
        {"empty filters filter nothing",
         R"(VERTREE_ID="" KFSR_CODE="" KFSR_CODE_LIST="" PL_DIRECTION_LIST="")",
         {"251/1 101", "251/2 109", "252/1 103"}},
        {"interacting budgets of the lines",
         R"(ZC_BUDGET_ID="101,103")",
         {"251/1 101", "252/1 103"}},
        {"status", R"(DISPSTATUS_ID="10")", {"251/1 101", "251/2 109"}},
        {"creation dates", R"(DATE_FROM="2025-02-01" DATE_TO="2025-02-28")", {"252/1 103"}},
        {"all but a code", R"(KFSR_CODE_LIST="!1403")", {"252/1 103"}},
        {"a code", R"(KFSR_CODE_LIST="1403,0801")", {"251/1 101", "251/2 109"}},
        {"calculation method", R"(PL_CALCMETHOD_ID="242")", {"251/1 101", "251/2 109"}},
        {"-1 stands for all", R"(ZC_FUND_ID="-1")", {"251/1 101", "251/2 109", "252/1 103"}},
        {"another class", R"(DOCUMENTCLASS_ID_LIST="122")", {}},
        {"the user's budget", R"(BUDGET_ID="2")", {}},
        {"approval dates of documents without one", R"(APPROVE_BUDGET_DATE_FROM="2025-01-01")", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filters are pasted in as ready attributes, which is why the cases write them with
        // their quotes.
        EXPECT_EQ(
            Rows(R"(<REFERENCE ref_name="ZC_SUBVENTIONFK" action="list" )" + c.filters + "/>"),
            c.rows);
    }
}

// An empty ID asks for a new document. The server adds the ID, version 1, class 122 for this
// document type and status 0. Lines are numbered by their position whatever the request says: the
// first had no number and gets 1, the second came with 9 and gets 2. The parameters keep their
// CDATA form in the saved document.
TEST_F(FinancingHandlers, SaveClassesAndNumbersTheDocument) {
    const XmlElement saved = Reply(
        R"(<REFERENCE ref_name="ZC_SUBSIDYFSSR" action="perform"><ZC_SUBSIDYFSSR ID="" DOC_NUMBER="7">)"
        R"(<ZC_SUBFINLINE><ZC_SUBFINLINE ZC_BUDGET_ID="101"/><ZC_SUBFINLINE ZC_BUDGET_ID="102" LINE_NUMBER="9"/>)"
        R"(</ZC_SUBFINLINE><CALCPARAMS><![CDATA[<PARAMS K="1"/>]]></CALCPARAMS></ZC_SUBSIDYFSSR></REFERENCE>)");
    EXPECT_EQ(
        saved.Xml(),
        R"(<ZC_SUBSIDYFSSR ID="303" VERSION="1" DOC_NUMBER="7" DOCUMENTCLASS_ID="122" DISPSTATUS_ID="0">)"
        R"(<ZC_SUBFINLINE><ZC_SUBFINLINE ZC_BUDGET_ID="101" LINE_NUMBER="1"/>)"
        R"(<ZC_SUBFINLINE ZC_BUDGET_ID="102" LINE_NUMBER="2"/></ZC_SUBFINLINE>)"
        R"(<CALCPARAMS><![CDATA[<PARAMS K="1"/>]]></CALCPARAMS></ZC_SUBSIDYFSSR>)");
    // The register shows the parameters as a column.
    const XmlElement row =
        Reply(R"(<REFERENCE ref_name="ZC_SUBSIDYFSSR" action="list" DOC_NUMBER="7"/>)")
            .FirstChildElement();
    EXPECT_EQ(row.GetAttribute("CALCPARAMS"), R"(<PARAMS K="1"/>)");
    EXPECT_EQ(row.GetAttribute("DOCUMENT_ID"), "303");
}

TEST_F(FinancingHandlers, CreateAssDocumentsMakesOneDocumentPerRecipient) {
    // Parent 253 has three lines, for budgets 102, 110 and 111, but only two documents come out,
    // since lines are gathered by recipient. Their numbers are the parent's number 5 with a
    // running suffix, and they take ID 303 and 304. The description is in the reply because
    // work_description_in_res is 1.
    EXPECT_EQ(
        server.Execute(R"(<ZC_SUBFINDOC action="create_ass_documents" parent_document_id="253")"
                       R"( documentclass_id="8" dispstatus_id="10" work_description_in_res="1"/>)"),
        R"(<ZC_SUBFINDOC>)"
        R"(<DOCUMENT ID="303" DOCUMENTCLASS_ID="8" DOC_NUMBER="5-1" DOC_DATE="2025-03-03" CAPTION="Бюджетная заявка" AMOUNT="1200000"/>)"
        R"(<DOCUMENT ID="304" DOCUMENTCLASS_ID="8" DOC_NUMBER="5-2" DOC_DATE="2025-03-03" CAPTION="Бюджетная заявка" AMOUNT="1500000"/>)"
        R"(<WORK_DESCRIPTION>Создано документов "Бюджетная заявка": 2 по документу № 5 от 2025-03-03</WORK_DESCRIPTION>)"
        R"(</ZC_SUBFINDOC>)");
    // Class 8 is stored as ASSREQUEST. The stored record shows more than the reply does: the
    // requested status 10, the recipient in ORG_ID and the PL_PARENT fields that lead back to
    // document 253 and its class, version tree and estimate.
    EXPECT_EQ(
        server.ReadRecord("ASSREQUEST", 304).Xml(),
        R"(<ASSREQUEST ID="304" VERSION="1" DOCUMENTCLASS_ID="8" DISPSTATUS_ID="10" BUDGET_ID="1")"
        R"( DOC_NUMBER="5-2" DOC_DATE="2025-03-03" ORG_ID="11" ZC_BUDGET_ID="110" AMOUNT="1500000")"
        R"( AMOUNT2YEAR="0" AMOUNT3YEAR="0" PL_PARENT_ID="253" PL_PARENT_DOCUMENT_ID="253")"
        R"( PL_PARENT_DOCUMENTCLASS_ID="122" PL_PARENT_CALCMETHOD="cmtOther" PL_PARENT_VERTREE_ID="141")"
        R"( PL_PARENT_ESTIMATE_ID="192"/>)");

    // Deferred assignment notes, without the description.
    const XmlElement notes =
        Reply(R"(<ZC_SUBFINDOC action="create_ass_documents" parent_document_id="251")"
              R"( documentclass_id="9" dispstatus_id="0"/>)");
    EXPECT_EQ(Xmlutils::GetChildElements(notes, "DOCUMENT").size(), 1u);
    EXPECT_FALSE(notes.FirstChildElement("WORK_DESCRIPTION"));
    EXPECT_EQ(server.ReadRecord("ASSREFERENCE", 305).GetAttribute("DISPSTATUS_ID"), "0");
    EXPECT_EQ(server.ReadRecord("ASSREFERENCE", 305).GetAttribute("AMOUNT"), "3500000");
}

TEST_F(FinancingHandlers, CreateAssDocumentsRefusals) {
    struct Case {
        const char* name;
        std::string attributes;
        int code;
        std::string text;
    };
    // Each case spoils one attribute and leaves the other two valid, so the code and text belong
    // to that attribute alone. Document 252 exists but is not in status 10, which gives the
    // separate code 3041 instead of 400 or 404.
    const std::vector<Case> cases = {
        {"parent not finished",
         R"(parent_document_id="252" documentclass_id="8" dispstatus_id="0")", 3041,
         "Расходные документы создаются только из документа в состоянии \"Обработка завершена\""},
        {"unknown parent", R"(parent_document_id="9999" documentclass_id="8" dispstatus_id="0")",
         404, "Документ финансирования не найден (ID=\"9999\")"},
        {"parent not a number", R"(parent_document_id="x" documentclass_id="8" dispstatus_id="0")",
         400, "Неверный идентификатор parent_document_id=\"x\""},
        {"other class", R"(parent_document_id="251" documentclass_id="7" dispstatus_id="0")", 400,
         "Неверный класс документа documentclass_id=\"7\""},
        {"other status", R"(parent_document_id="251" documentclass_id="8" dispstatus_id="5")", 400,
         "Неверное состояние документов dispstatus_id=\"5\""},
    };
    // One snapshot covers the whole loop, so a write by any of the cases would show at the end.
    const std::string before = server_test::Snapshot(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ENError e = Refusal(server, R"(<ZC_SUBFINDOC action="create_ass_documents" )" +
                                              c.attributes + "/>");
        EXPECT_EQ(e.Code(), c.code);
        EXPECT_THAT(e.Msg(), HasSubstr(c.text));
    }
    EXPECT_EQ(server_test::Snapshot(server), before);
}

TEST_F(FinancingHandlers, ParentWithoutLinesCreatesNothingAndSaysSo) {
    // Document 254 is first saved with status 10, because a parent in another state is refused
    // with 3041. With that met, having no lines is no refusal: the reply is a normal one with a
    // message of TYPE 2 and no DOCUMENT.
    server.Execute(R"(<REFERENCE ref_name="ZC_SUBSIDYFSSR" action="perform">)"
                   R"(<ZC_SUBSIDYFSSR ID="254" DISPSTATUS_ID="10"/></REFERENCE>)");
    EXPECT_EQ(
        server.Execute(R"(<ZC_SUBFINDOC action="create_ass_documents" parent_document_id="254")"
                       R"( documentclass_id="9" dispstatus_id="10"/>)"),
        R"(<ZC_SUBFINDOC><MESSAGES><MESSAGE TEXT="В документе нет строк: расходные документы не созданы" TYPE="2"/></MESSAGES></ZC_SUBFINDOC>)");
}

} // namespace
