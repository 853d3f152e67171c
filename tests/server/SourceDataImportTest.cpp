// The inserts of the source-data import: names that become identifiers, and
// the records the server keeps unique when the request asks it to.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using server_test::Refusal;
using server_test::Snapshot;
using ::testing::HasSubstr;

namespace {

// Sends inserts of ZC_SRCPARAMVAL that give reference entries by name, and checks how the names
// are resolved, how a repeated record is refused and how an unknown name is reported. The example
// seed is loaded before each test, so expected identifiers such as 284 belong to its records.
// Insert builds the requests and keeps the dates and the line constant, so two calls with equal
// arguments describe the same record.
class SourceDataImport : public ::testing::Test {
protected:
    void SetUp() override { server.LoadSeed(server_test::ExampleSeedDir()); }

    XmlElement Reply(const std::string& request) { return Xmlutils::LoadFromXML(server.Execute(request)); }

    // An insert as the import sends it.
    static std::string Insert(const std::string& ForAll, const std::string& Names,
                              const std::string& Unique = R"( USE_NATIVE_DATABASE_UNIQUE_CONTROL="0")") {
        // The arguments are pasted in as they are, so Names and Unique need a leading space and
        // escaped values. The default Unique, with the value 0, makes the server check for a
        // repeat; an empty string leaves the attribute out, and then nothing is checked.
        return R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="insert" FORALLBUDGETS=")" + ForAll + "\"" + Unique +
               Names + R"( DATE_KIND="0" SRC_DATE="2015-01-01"><ZC_SRCPARAMVAL_LINE>)"
               R"(<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="101" PARAM_VALUE="18250"/></ZC_SRCPARAMVAL_LINE></REFERENCE>)";
    }
    static constexpr const char* Names =
        R"( ZC_SRCREFKIND_NAME="Население" ZC_SRCREFKIND_UNITNAME="чел." PLANINREFSRC_NAME="Росстат")";

    TAppServer server{":memory:"};
};

TEST_F(SourceDataImport, NamesBecomeTheRecordsIdentifiersAndCaptions) {
    const XmlElement Saved = Reply(Insert("0", Names));
    EXPECT_EQ(Saved.GetAttribute("ZC_SRCREFKIND_ID"), "284");
    EXPECT_EQ(Saved.GetAttribute("UNIT_ID"), "1");
    EXPECT_EQ(Saved.GetAttribute("PLANINREFSRC_ID"), "1");
    EXPECT_EQ(Saved.GetAttribute("UNIT_CAPTION"), "чел.");
    EXPECT_EQ(Saved.GetAttribute("SRC_CAPTION"), "Росстат");
    // The names and the control attribute serve the request only and must not end up in the stored
    // record.
    for (const char* Gone : {"ZC_SRCREFKIND_NAME", "ZC_SRCREFKIND_UNITNAME", "PLANINREFSRC_NAME",
                             "USE_NATIVE_DATABASE_UNIQUE_CONTROL"})
        EXPECT_FALSE(Saved.HasAttribute(Gone)) << Gone;
    EXPECT_EQ(Saved.FirstChildElement("ZC_SRCPARAMVAL_LINE").Xml(),
              R"(<ZC_SRCPARAMVAL_LINE><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="101" PARAM_VALUE="18250"/></ZC_SRCPARAMVAL_LINE>)");
    // The record for all budgets of the same column is another record.
    EXPECT_TRUE(Reply(Insert("1", Names)));
}

TEST_F(SourceDataImport, RepeatedRecordIsRefusedWithItsKeyAndNothingChanges) {
    const std::string First = Reply(Insert("0", Names)).GetAttribute("ID");
    const std::string Before = Snapshot(server);
    const ENError e = Refusal(server, Insert("0", Names));
    EXPECT_EQ(e.Code(), 3054);
    // Four characters stand before the XML in the message, and substr(4) drops them so that the
    // rest can be parsed. Its ID is that of the record already stored, not of the refused one.
    const XmlElement Error = Xmlutils::LoadFromXML(e.Msg().substr(4));
    ASSERT_TRUE(Error) << e.Msg();
    EXPECT_EQ(Error.GetAttribute("ID"), First);
    // FORALLBUDGETS is part of the key, which is why the same names with the value 1 make another
    // record in the test above.
    EXPECT_EQ(Error.GetAttribute("KEY_FIELDS_VALUES"),
              "ZC_SRCREFKIND_ID=284 (Население), UNIT_ID=1 (чел.), PLANINREFSRC_ID=1 (Росстат), DATE_KIND=0, "
              "SRC_DATE=2015-01-01, FORALLBUDGETS=0");
    EXPECT_EQ(Snapshot(server), Before);
    // Without the request's own control the server keeps no such rule.
    EXPECT_TRUE(Reply(Insert("0", Names, "")));
}

TEST_F(SourceDataImport, UnknownNameIsRefused) {
    const ENError e = Refusal(server, Insert("0", R"( ZC_SRCREFKIND_NAME="Нет такой" PLANINREFSRC_NAME="Росстат")"));
    EXPECT_EQ(e.Code(), 404);
    EXPECT_THAT(e.Msg(), HasSubstr("Характеристика исходных данных \"Нет такой\" не найдена в справочнике ZC_SRCREFKIND"));
    // The kind is known here and no source is named, so the unit is the only name that can be
    // missing.
    const ENError u = Refusal(server, Insert("0", R"( ZC_SRCREFKIND_NAME="Население" ZC_SRCREFKIND_UNITNAME="шт.")"));
    EXPECT_THAT(u.Msg(), HasSubstr("Единица измерения \"шт.\" не найдена в справочнике UNIT"));
}

} // namespace
