// Deleting the calculation form of one of a grant's amounts on the example
// seed: the form goes, the grant's field is cleared, its lines and version
// stay; requests that name no such form are refused and change nothing.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using server_test::Refusal;

namespace {

// SetUp links a calculation form to a seeded grant, and the tests then ask the server to delete it
// by fund, version, period, field and form ID. Records are read and written directly through the
// server to prepare the data and to check the outcome. The link is a plain attribute of the grant,
// so both records have to be looked at after a deletion.
class GrantCalcFormHandlers : public ::testing::Test {
protected:
    // The seeded grant 170 with a calculation form of its part 1.
    void SetUp() override {
        server.LoadSeed(server_test::ExampleSeedDir());
        const XmlElement form = Xmlutils::LoadFromXML(
            R"(<PL_CALCFORM ID="900" VERSION="1" CALCFORMULA="B0*0,6" RES_AMOUNT="900000000"/>)");
        // A failed ASSERT in SetUp makes the framework skip the test body, so no test runs on
        // half-prepared data.
        ASSERT_TRUE(server.PutRecord("PL_CALCFORM", form));
        const XmlElement grant = server.ReadRecord("ZC_FFPGRANT", 170);
        ASSERT_TRUE(grant);
        grant.SetAttribute("PART1_AMT_CALCFORM_ID", "900");
        // The stored grant is replaced under its old ID 170: the record just read gets the form's
        // ID, the old one is deleted, and the changed one is put in its place with its lines.
        server.DeleteRecord("ZC_FFPGRANT", 170);
        ASSERT_TRUE(server.PutRecord("ZC_FFPGRANT", grant));
    }

    // Fund 163, version 151 and period 0 lead to grant 170; the field and the ID then say which
    // form is meant. Values are inserted as given, so a case can pass a malformed one.
    static std::string Request(const std::string& field, const std::string& id,
                               const std::string& period = "0") {
        return R"(<ZC_FFPGRANT action="delete_calcform" zc_fund_id="163" zc_ver_id="151" period=")" +
               period + R"(" update_field=")" + field + R"(" calcform_id=")" + id + R"("/>)";
    }

    TAppServer server{":memory:"};
};

TEST_F(GrantCalcFormHandlers, TheFormGoesAndTheGrantNoLongerNamesIt) {
    // This has to be read before the request, as the values to compare with.
    const XmlElement before = server.ReadRecord("ZC_FFPGRANT", 170);
    EXPECT_EQ(server.Execute(Request("PART1_AMT_CALCFORM_ID", "900")),
              R"(<ZC_FFPGRANT ID="170" PART1_AMT_CALCFORM_ID=""/>)");
    EXPECT_FALSE(server.ReadRecord("PL_CALCFORM", 900));
    const XmlElement after = server.ReadRecord("ZC_FFPGRANT", 170);
    EXPECT_EQ(after.GetAttribute("PART1_AMT_CALCFORM_ID"), "");
    // Clearing the field does not count as a new version of the grant, so the version must stay
    // equal.
    EXPECT_EQ(after.GetAttribute("VERSION"), before.GetAttribute("VERSION"));
    EXPECT_EQ(after.GetAttribute("FUNDAMOUNT"), before.GetAttribute("FUNDAMOUNT"));
    EXPECT_EQ(Xmlutils::GetChildElements(after.FirstChildElement("ZC_FFPGRANT_LINE")).size(), 12u);
}

TEST_F(GrantCalcFormHandlers, RequestsNamingNoSuchFormAreRefused) {
    struct Case {
        const char* name;
        std::string request;
        std::string message;
    };
    // A well-formed request that matches nothing gets 404, a malformed value 400. Form 900 does
    // exist, but it is not found under PART2 or in period 1, so field and year must both fit.
    // ZC_FUND_ID really holds 163 and is still refused, because it is not a form's field. "900 OR
    // 1" shows that the whole value must be a number, not just its beginning.
    const std::vector<Case> cases = {
        {"another form", Request("PART1_AMT_CALCFORM_ID", "901"),
         R"(0404 Расчетная форма не найдена: ZC_FFPGRANT action="delete_calcform" (PART1_AMT_CALCFORM_ID="901"))"},
        {"another amount", Request("PART2_AMT_CALCFORM_ID", "900"),
         R"(0404 Расчетная форма не найдена: ZC_FFPGRANT action="delete_calcform" (PART2_AMT_CALCFORM_ID="900"))"},
        {"another year", Request("PART1_AMT_CALCFORM_ID", "900", "1"),
         R"(0404 Расчетная форма не найдена: ZC_FFPGRANT action="delete_calcform" (PART1_AMT_CALCFORM_ID="900"))"},
        {"not an amount's field", Request("ZC_FUND_ID", "163"),
         R"(0400 Неверное значение update_field="ZC_FUND_ID": ZC_FFPGRANT action="delete_calcform")"},
        {"no number", Request("PART1_AMT_CALCFORM_ID", "900 OR 1"),
         R"(0400 Неверное значение calcform_id="900 OR 1": ZC_FFPGRANT action="delete_calcform")"},
        {"no year", Request("PART1_AMT_CALCFORM_ID", "900", "-1"),
         R"(0400 Неверное значение period="-1": ZC_FFPGRANT action="delete_calcform")"},
    };
    const std::string before = server_test::Snapshot(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The full text is compared, including the leading four-digit code, so no separate check
        // of the code is needed.
        EXPECT_EQ(Refusal(server, c.request).Msg(), c.message);
    }
    EXPECT_EQ(server_test::Snapshot(server), before);
}

} // namespace
