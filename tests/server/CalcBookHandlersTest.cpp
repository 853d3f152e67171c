// The calculation books' requests answered by the embedded server: a system
// parameter saved by name with its value in PARAM_VALUE, and the income
// normatives of a territory.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <string>

using server_test::Refusal;

namespace {

// Sends XML requests to an embedded server loaded with the example seed and compares the replies
// as exact text. One half saves system parameters by name and checks identifiers, versions and
// refusals. The other half asks for a territory's normatives after Put has added narrower records
// beside the seeded ones. Each test has its own fixture and so its own server, which keeps the
// expected identifiers and versions independent of test order.
class CalcBookHandlers : public ::testing::Test {
protected:
    void SetUp() override { server.LoadSeed(server_test::ExampleSeedDir()); }

    void Put(const std::string& Ref, const std::string& Record) {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on
        // without the record.
        ASSERT_TRUE(server.PutRecord(Ref, Xmlutils::LoadFromXML(Record)));
    }
    std::string Stored(const std::string& Name) {
        std::string Text;
        // All records of the name are joined, so an accidental duplicate would show up as extra
        // text in the comparison.
        for (const XmlElement& R : server.ListRecords("SYSPARAM", {{"NAME", Name}}))
            Text += R.Xml();
        return Text;
    }

    TAppServer server{":memory:"};
};

TEST_F(CalcBookHandlers, ASystemParameterIsSavedByNameWithItsValue) {
    // A template key the example seed does not hold yet.
    const std::string Save =
        R"(<REFERENCE ref_name="SYSPARAM" action="perform" NAME="zelcor.xl.default_paramval_template">)"
        R"(<SYSPARAM><PARAM_VALUE><![CDATA[UEsDBBQ=]]></PARAM_VALUE></SYSPARAM></REFERENCE>)";
    // The text of PARAM_VALUE is stored as the VALUE attribute, and a new record starts at version
    // 1. The request's own NAME identifies the parameter, as the inner SYSPARAM has none.
    EXPECT_EQ(server.Execute(Save),
              R"(<SYSPARAM ID="303" VERSION="1" NAME="zelcor.xl.default_paramval_template" VALUE="UEsDBBQ="/>)");
    // Saved again: the same record takes the new value.
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="SYSPARAM" action="perform" NAME="zelcor.xl.default_paramval_template">)"
                             R"(<SYSPARAM><PARAM_VALUE><![CDATA[]]></PARAM_VALUE></SYSPARAM></REFERENCE>)"),
              R"(<SYSPARAM ID="303" VERSION="2" NAME="zelcor.xl.default_paramval_template" VALUE=""/>)");
    // Reading the store by name shows one record at version 2, so the second save updated it and
    // did not add another.
    EXPECT_EQ(Stored("zelcor.xl.default_paramval_template"),
              R"(<SYSPARAM ID="303" VERSION="2" NAME="zelcor.xl.default_paramval_template" VALUE=""/>)");
    // A seeded parameter saved as a record of attributes keeps its record.
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="SYSPARAM" action="perform"><SYSPARAM NAME="zelcor.armchecks" VALUE="0"/></REFERENCE>)"),
              R"(<SYSPARAM ID="202" VERSION="2" NAME="zelcor.armchecks" VALUE="0"/>)");
    // The list reply shows the same version 2 record that the save returned.
    EXPECT_EQ(server.Execute(R"(<REFERENCE ref_name="SYSPARAM" action="list" NAME="zelcor.armchecks"/>)"),
              R"(<LIST ref_name="SYSPARAM" RECORD_COUNT="1"><SYSPARAM ID="202" VERSION="2" NAME="zelcor.armchecks" VALUE="0"/></LIST>)");
}

TEST_F(CalcBookHandlers, ASystemParameterSaveWithoutRecordOrNameIsRefused) {
    struct Case {
        const char* name;
        std::string request;
        int code;
    };
    // Missing data is answered with 400. The last case names version 7 while the stored record is
    // at version 1, and that conflict is answered with 409.
    const Case cases[] = {
        {"no record", R"(<REFERENCE ref_name="SYSPARAM" action="perform" NAME="x"/>)", 400},
        {"no name", R"(<REFERENCE ref_name="SYSPARAM" action="perform"><SYSPARAM VALUE="1"/></REFERENCE>)", 400},
        {"stale version", R"(<REFERENCE ref_name="SYSPARAM" action="perform"><SYSPARAM ID="202" VERSION="7" NAME="zelcor.armchecks" VALUE="0"/></REFERENCE>)", 409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(server, c.request).Code(), c.code);
    }
    // After the refusals the seeded record still has its first version and value, so a refused
    // save changes nothing.
    EXPECT_EQ(Stored("zelcor.armchecks"), R"(<SYSPARAM ID="202" VERSION="1" NAME="zelcor.armchecks" VALUE="1"/>)");
}

TEST_F(CalcBookHandlers, TheNormativesOfATerritoryPreferItsOwnAndTheYearsRecords) {
    // The seed's normatives hold for every territory and year; these narrow them.
    Put("NORMASSIGN", R"(<NORMASSIGN ID="400" VERSION="1" KD_CODE="10102010010000110" BUDGLEVEL_ID="3" TERRITORY_ID="30" NORM="0.4"/>)");
    // Record 400 fits territory 30 in any year and this one only in 2026. For 2026 both fit and
    // the one naming the year wins, giving NORM_CITY 0.45; for 2025 only 400 does, giving 0.4.
    // Territory 22 keeps the seed's 0.3.
    Put("NORMASSIGN", R"(<NORMASSIGN ID="401" VERSION="1" KD_CODE="10102010010000110" BUDGLEVEL_ID="3" TERRITORY_ID="30" FINYEAR="2026" NORM="0.45"/>)");
    // With a year but no territory, this reaches both 2025 replies as NORM_COLONY 0.1 and is
    // absent from the 2026 one.
    Put("NORMASSIGN", R"(<NORMASSIGN ID="402" VERSION="1" KD_CODE="10102010010000110" BUDGLEVEL_ID="6" FINYEAR="2025" NORM="0.1"/>)");
    // This holds for any year but only for territory 22, so NORM_OUTBUDG appears in the district's
    // reply alone. A level without a fitting record has no attribute in the reply, rather than a
    // zero.
    Put("NORMASSIGN", R"(<NORMASSIGN ID="403" VERSION="1" KD_CODE="10102010010000110" BUDGLEVEL_ID="7" TERRITORY_ID="22" NORM="0.05"/>)");
    struct Case {
        const char* name;
        std::string territory, year, reply;
    };
    const Case cases[] = {
        {"a district, 2025", "22", "2025",
         R"(<PLANINDOC NORM_OUTBUDG="0.05" NORM_SUBJECT="0.65" NORM_CITY="0.3" NORM_MUNICIPAL="0.35" NORM_COLONY="0.1"/>)"},
        {"a city, 2025", "30", "2025",
         R"(<PLANINDOC NORM_SUBJECT="0.65" NORM_CITY="0.4" NORM_MUNICIPAL="0.35" NORM_COLONY="0.1"/>)"},
        {"a city, 2026", "30", "2026",
         R"(<PLANINDOC NORM_SUBJECT="0.65" NORM_CITY="0.45" NORM_MUNICIPAL="0.35"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server.Execute(R"(<PLANINDOC action="get_values_by_territory" KD_CODE="10102010010000110" TERRITORY_ID=")" +
                                 c.territory + R"(" FINYEAR=")" + c.year + R"("/>)"),
                  c.reply);
    }
    // The code contains a double quote once decoded. It is compared as plain data, matches nothing
    // and gives an empty element, not a refusal.
    EXPECT_EQ(server.Execute(R"(<PLANINDOC action="get_values_by_territory" KD_CODE="1&quot;2" TERRITORY_ID="22" FINYEAR="2025"/>)"),
              "<PLANINDOC/>");
}

TEST_F(CalcBookHandlers, TheNormativesRequestChecksItsTerritoryAndYear) {
    struct Case {
        const char* name;
        std::string request;
        int code;
    };
    // A territory that is not a number and a missing year are bad requests, 400; a well-formed
    // territory that does not exist is 404.
    const Case cases[] = {
        {"territory not a number", R"(<PLANINDOC action="get_values_by_territory" KD_CODE="1" TERRITORY_ID="x" FINYEAR="2025"/>)", 400},
        {"year missing", R"(<PLANINDOC action="get_values_by_territory" KD_CODE="1" TERRITORY_ID="22"/>)", 400},
        {"unknown territory", R"(<PLANINDOC action="get_values_by_territory" KD_CODE="1" TERRITORY_ID="999" FINYEAR="2025"/>)", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(server, c.request).Code(), c.code);
    }
}

} // namespace
