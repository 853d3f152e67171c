// The stored Excel books of calculated parameters: a module's save form
// stored by its keys, listed back as the Excel helper reads it, replaced by a
// later save and removed by a save without a book.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <string>

using server_test::Refusal;

namespace {

const char* const List =
    R"(<REFERENCE ref_name="ZC_PARAMVALCALC" action="list" FIELD1="3" FIELD2="151" FIELD3="2" CALCPARAM_ID="7"/>)";

std::string Save(const std::string& Book) {
    return R"(<REFERENCE ref_name="ZC_PARAMVALCALC" action="perform">)"
           R"(<ZC_PARAMVAL FIELD1="3" FIELD2="151" FIELD3="2" CALCPARAM_ID="7">)" +
           Book + "</ZC_PARAMVAL></REFERENCE>";
}

std::string Book(const std::string& Workbook) {
    return R"(<ZC_PARAMVALCALC CAPTION="Расчетная книга" ACTUAL_FLAG="1"><CALC_BOOK><![CDATA[)" + Workbook +
           "]]></CALC_BOOK><PARAMS><![CDATA[A1=ROWSID]]></PARAMS></ZC_PARAMVALCALC>";
}

TEST(ParamValCalcHandlers, ABookIsStoredByItsKeysAndListedBack) {
    TAppServer server{":memory:"};
    EXPECT_EQ(server.Execute(List), "<ZC_PARAMVALCALC/>");

    server.Execute(Save(Book("UEsDBA==")));
    const std::string Listed = server.Execute(List);
    EXPECT_EQ(Listed, R"(<ZC_PARAMVALCALC FIELD1="3" FIELD2="151" FIELD3="2" CALCPARAM_ID="7" ID=")" +
                          Xmlutils::LoadFromXML(Listed).GetAttribute("ID") +
                          R"("><CALC_BOOK><![CDATA[UEsDBA==]]></CALC_BOOK><PARAMS><![CDATA[A1=ROWSID]]></PARAMS></ZC_PARAMVALCALC>)");

    // Other keys hold no book: a key left out is an empty one.
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="ZC_PARAMVALCALC" action="list" FIELD1="3" FIELD2="151" FIELD3="2" FIELD4="1" CALCPARAM_ID="7"/>)"),
              "<ZC_PARAMVALCALC/>");
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="ZC_PARAMVALCALC" action="list" FIELD1="3" FIELD2="151" FIELD3="2" CALCPARAM_ID="8"/>)"),
              "<ZC_PARAMVALCALC/>");

    // A later save replaces the book; one without a book removes it.
    server.Execute(Save(Book("TkVX")));
    EXPECT_NE(server.Execute(List).find("TkVX"), std::string::npos);
    EXPECT_EQ(server.ListRecords("ZC_PARAMVALCALC").size(), 1u);
    server.Execute(Save(""));
    EXPECT_EQ(server.Execute(List), "<ZC_PARAMVALCALC/>");
}

TEST(ParamValCalcHandlers, RequestsWithoutTheParameterAreRefused) {
    TAppServer server{":memory:"};
    EXPECT_EQ(Refusal(server, R"(<REFERENCE ref_name="ZC_PARAMVALCALC" action="list" FIELD1="3"/>)").Code(), 400);
    EXPECT_EQ(Refusal(server, R"(<REFERENCE ref_name="ZC_PARAMVALCALC" action="perform"><ZC_PARAMVAL FIELD1="3"/></REFERENCE>)").Code(), 400);
    EXPECT_EQ(Refusal(server, R"(<REFERENCE ref_name="ZC_PARAMVALCALC" action="perform"/>)").Code(), 400);
}

} // namespace
