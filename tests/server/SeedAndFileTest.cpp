// Seed loading (a fixture directory, single files, broken files, the bundled
// example) and a database file that outlives its server.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using server_test::Refusal;
using server_test::Snapshot;

namespace {

// Loads seeds into servers and compares what is stored with the known contents of the seed files,
// then checks that a database file keeps its records after its server is gone. The Seed tests make
// their own in-memory servers, while the FileDatabase tests work in a temporary folder. Reply
// parses an answer that must succeed, Snapshot turns the stored records into one string for
// comparing before and after, and Refusal catches an expected error. The literal IDs, captions and
// counts repeat the seeds, so a change to a seed has to be made here too.
XmlElement Reply(TAppServer& server, const std::string& request) {
    return Xmlutils::LoadFromXML(server.Execute(request));
}

TEST(Seed, DirectoryLoadsEveryXmlFileAsReadWouldAnswer) {
    TAppServer server(":memory:");
    // The result is the number of records added: two of BUDGLEVEL and one of TEST_REF.
    EXPECT_EQ(server.LoadSeed(server_test::SeedFixtureDir()), 3);

    // Seeded identifiers and versions are kept as written: the second record stays 3 at version 2
    // and is not numbered anew.
    EXPECT_EQ(
        server.Execute(R"(<REFERENCE ref_name="BUDGLEVEL" action="list"/>)"),
        R"(<LIST ref_name="BUDGLEVEL" RECORD_COUNT="2"><BUDGLEVEL ID="1" VERSION="1" CAPTION="Бюджет субъекта РФ"/>)"
        R"(<BUDGLEVEL ID="3" VERSION="2" CAPTION="Бюджет городского округа"/></LIST>)");
    // A reference only the seed names becomes known; CDATA and lines are kept.
    EXPECT_TRUE(server.HasReference("TEST_REF"));
    EXPECT_EQ(
        server.Execute(R"(<REFERENCE ref_name="TEST_REF" action="read" ID="40"/>)"),
        R"(<TEST_REF ID="40" VERSION="1" CAPTION="Запись с &quot;кавычками&quot; и &lt;скобками&gt;">)"
        R"(<NOTE><![CDATA[текст; с разделителем]]></NOTE><TEST_REF_LINE><TEST_REF_LINE N="1"/><TEST_REF_LINE N="2"/>)"
        R"(</TEST_REF_LINE></TEST_REF>)");
    // New identifiers follow the largest seeded one.
    EXPECT_EQ(
        Reply(server, R"(<REFERENCE ref_name="BUDGLEVEL" action="insert" ID="" CAPTION="Новый"/>)")
            .GetAttribute("ID"),
        "41");
}

TEST(Seed, LoadingAgainKeepsStoredRecords) {
    TAppServer server(":memory:");
    server.LoadSeed(server_test::SeedFixtureDir());
    // VERSION 1 is the seeded version, so the save is accepted and the stored caption now differs
    // from the one in the seed.
    server.Execute(
        R"(<REFERENCE ref_name="BUDGLEVEL" action="perform"><BUDGLEVEL ID="1" VERSION="1" CAPTION="Изменен"/></REFERENCE>)");
    // Nothing is added, because the seed's records are already stored. The read that follows shows
    // that the edited caption was not overwritten.
    EXPECT_EQ(server.LoadSeed(server_test::SeedFixtureDir()), 0);
    EXPECT_EQ(Reply(server, R"(<REFERENCE ref_name="BUDGLEVEL" action="read" ID="1"/>)")
                  .GetAttribute("CAPTION"),
              "Изменен");
}

TEST(Seed, BrokenSeedsAreRefusedWholeAndNamed) {
    struct Case {
        const char* name;
        std::string path;
        int code;
        // Text the message must contain, so that the reader learns which path failed or, for a
        // wrong root, which element was expected.
        std::string part;
    };
    const std::vector<Case> cases = {
        {"missing path", server_test::BadSeedFixture("no_such_dir"), 404, "no_such_dir"},
        {"not XML", server_test::BadSeedFixture("seed_broken.xml"), 400, "seed_broken.xml"},
        {"wrong root", server_test::BadSeedFixture("seed_wrong_root.xml"), 400, "<SEED ref_name="},
        {"record without ID, after a good one", server_test::BadSeedFixture("seed_no_id.xml"), 400,
         "seed_no_id.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server, so whatever one case might leave behind cannot affect the
        // next.
        TAppServer server(":memory:");
        const std::string before = Snapshot(server);
        try {
            server.LoadSeed(c.path);
            // Reached only when the load succeeds. ADD_FAILURE records the failure without leaving
            // the test, so the snapshot is still compared and the other cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const ENError& e) {
            EXPECT_EQ(e.Code(), c.code);
            EXPECT_NE(e.Msg().find(c.part), std::string::npos) << e.Msg();
        }
        // Placed after the try block so that it is checked on both paths. In the last case a good
        // record precedes the broken one, and it must not stay behind either.
        EXPECT_EQ(Snapshot(server), before);
    }
}

TEST(Seed, ExampleHoldsTheRegionItsMunicipalitiesAndSettings) {
    TAppServer server(":memory:");
    // Only a positive total is asked for; the exact counts are checked per reference below, so
    // records of other references may be added to the seed freely.
    EXPECT_GT(server.LoadSeed(server_test::ExampleSeedDir()), 0);

    EXPECT_EQ(Reply(server, R"(<REFERENCE ref_name="BUDGET" action="read" ID="1"/>)")
                  .GetAttribute("CAPTION"),
              "Областной бюджет");
    const XmlElement municipalities =
        Reply(server, R"(<REFERENCE ref_name="BUDGET" action="list" PARENT_ID="1"/>)");
    EXPECT_EQ(municipalities.GetAttribute("RECORD_COUNT"), "12");
    // The set folds the twelve budgets to their distinct levels: both 3 and 4 must occur, and no
    // other level may.
    std::set<std::string> levels;
    for (const XmlElement& budget : Xmlutils::GetChildElements(municipalities))
        levels.insert(budget.GetAttribute("BUDGLEVEL_ID"));
    EXPECT_EQ(levels, (std::set<std::string>{"3", "4"}));

    // Every interacting budget stands for a seeded host budget under its own name.
    const XmlElement interacting =
        Reply(server, R"(<REFERENCE ref_name="ZC_BUDGET" action="list"/>)");
    EXPECT_EQ(interacting.GetAttribute("RECORD_COUNT"), "12");
    // BUDGET_ID leads to the host record. Name and level are held in both records, so an edit of
    // one in the seed must be repeated in the other.
    for (const XmlElement& zc : Xmlutils::GetChildElements(interacting)) {
        SCOPED_TRACE(zc.GetAttribute("ID"));
        const XmlElement host = Reply(server, R"(<REFERENCE ref_name="BUDGET" action="read" ID=")" +
                                                  zc.GetAttribute("BUDGET_ID") + R"("/>)");
        EXPECT_EQ(zc.GetAttribute("BUDGET_NAME"), host.GetAttribute("CAPTION"));
        EXPECT_EQ(zc.GetAttribute("BUDGLEVEL_ID"), host.GetAttribute("BUDGLEVEL_ID"));
    }

    const XmlElement funds =
        Reply(server, R"(<REFERENCE ref_name="ZC_FUND" action="list" BUDGET_ID="1"/>)");
    // ASSERT and not EXPECT: front() below is undefined on an empty vector, so the test has to
    // stop here if the count is wrong.
    ASSERT_EQ(funds.GetAttribute("RECORD_COUNT"), "3");
    // Lists come in order of ID, so the front element is the fund of budget 1 with the smallest
    // ID.
    const XmlElement ffp = Xmlutils::GetChildElements(funds).front();
    EXPECT_EQ(ffp.GetAttribute("CAPTION"),
              "Фонд финансовой поддержки муниципальных районов (городских округов)");
    // The caption lists reach the list as columns of 70 items.
    for (const char* column : {"IBR_CAPTION", "INP_CAPTION", "RATE_CAPTION", "VAL_CAPTION"}) {
        SCOPED_TRACE(column);
        const std::string captions = ffp.GetAttribute(column);
        // The semicolons separate the items and do not end them, so 70 items give 69.
        EXPECT_EQ(std::count(captions.begin(), captions.end(), ';'), 69);
    }
    EXPECT_EQ(
        Reply(server, R"(<REFERENCE ref_name="ZC_FUND" action="list" CAPTION="Фонд компенсаций"/>)")
            .GetAttribute("RECORD_COUNT"),
        "1");

    // The grant workstation's fund: parts and stages, and its grant of the first year.
    const XmlElement grantFund =
        Reply(server, R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="163"/>)");
    EXPECT_EQ(grantFund.GetAttribute("IS_PARTS"), "1");
    // The fund's child element is the wrapper; the lines are the wrapper's children, so the count
    // is taken one level down.
    EXPECT_EQ(Xmlutils::GetChildElements(grantFund.FirstChildElement("ZC_FUND_LINE1")).size(), 2u);
    const XmlElement grant =
        Reply(server, R"(<REFERENCE ref_name="ZC_FFPGRANT" action="read" ID="170"/>)");
    EXPECT_EQ(grant.GetAttribute("ZC_FUND_ID"), "163");
    EXPECT_EQ(Xmlutils::GetChildElements(grant.FirstChildElement("ZC_FFPGRANT_LINE")).size(), 12u);

    EXPECT_EQ(Reply(server, R"(<REFERENCE ref_name="ZC_VER" action="list" ACTIVE_FLAG="1"/>)")
                  .GetAttribute("RECORD_COUNT"),
              "1");
    EXPECT_EQ(Reply(server, R"(<REFERENCE ref_name="BUDGLEVEL" action="list"/>)")
                  .GetAttribute("RECORD_COUNT"),
              "7");

    struct Param {
        const char* name;
        const char* value;
    };
    // The parameters are found by NAME, so the seed may number them in any way. The reply is a
    // list, and its first child is the record.
    for (const Param& p :
         {Param{"planning.years_delta", "DELTA_PREV=3;DELTA_NEXT=3"},
          Param{"zelcor.armchecks", "1"}, Param{"zelcor.distribution_on_stage", "0"}}) {
        SCOPED_TRACE(p.name);
        const XmlElement found =
            Reply(server, std::string(R"(<REFERENCE ref_name="SYSPARAM" action="list" NAME=")") +
                              p.name + R"("/>)")
                .FirstChildElement();
        EXPECT_EQ(found.GetAttribute("VALUE"), p.value);
    }
    // Group members name interacting budgets of the seed.
    const XmlElement group =
        Reply(server, R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="read" ID="122"/>)");
    // The wrapper and its members are both called ZC_BUDGET. The first match has to be the
    // wrapper, and its children of the same name are the four members.
    EXPECT_EQ(
        Xmlutils::GetChildElements(group.FirstElementByTagName("ZC_BUDGET"), "ZC_BUDGET").size(),
        4u);
}

// Gives each test a folder of its own below the system's temporary directory. The process number
// and the test name are part of the folder name, so runs in parallel do not share files.
class FileDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zelcor-appserver-" + std::to_string(::getpid()) + "-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed never reaches TearDown, and process numbers are reused, so
        // leftovers are cleared first. remove_all accepts a path that does not exist.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    // Runs after the test body, when the servers declared in it have already been destroyed.
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(FileDatabase, RecordsReferencesAndIdentifiersSurviveReopening) {
    const std::string path = (folder / "zelcor.sqlite").string();
    std::string snapshot;
    {
        // The inner block destroys this server before the file is opened again, so the second one
        // can only know what reached the file.
        TAppServer server(path);
        server.LoadSeed(server_test::SeedFixtureDir());
        server.Execute(
            R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Сохраненный"/>)");
        // A refused request must not use up an identifier: the insert before it takes 41, after
        // the seed's 40, and the one after reopening gets 42.
        EXPECT_EQ(
            Refusal(server, R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="5" CAPTION="x"/>)")
                .Code(),
            400);
        snapshot = Snapshot(server);
    }
    TAppServer reopened(path);
    EXPECT_EQ(Snapshot(reopened), snapshot);
    EXPECT_TRUE(reopened.HasReference("TEST_REF"));
    EXPECT_EQ(Reply(reopened, R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="41"/>)")
                  .GetAttribute("CAPTION"),
              "Сохраненный");
    EXPECT_EQ(
        Reply(reopened, R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="После"/>)")
            .GetAttribute("ID"),
        "42");
}

TEST_F(FileDatabase, DefaultIsAFreshFileInTheWorkingFolder) {
    // The working folder belongs to the whole process, so it is remembered and put back. Otherwise
    // later tests would run in a folder that TearDown removes.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::string first;
    std::string second;
    {
        TAppServer a;
        first = a.DatabasePath();
        a.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="А"/>)");
        // Both servers are alive at once, and this one lists none of the funds stored through the
        // first, so each default server has a file of its own.
        TAppServer b;
        second = b.DatabasePath();
        EXPECT_EQ(Reply(b, R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)")
                      .GetAttribute("RECORD_COUNT"),
                  "0");
    }
    std::filesystem::current_path(previous);
    EXPECT_NE(first, second);
    // The working folder has changed back by now, so this holds only because the reported path is
    // absolute.
    EXPECT_EQ(std::filesystem::path(first).parent_path(), folder);
    // The server is gone at this point; its file stays.
    EXPECT_TRUE(std::filesystem::exists(first));
}

TEST_F(FileDatabase, AFileThatIsNotADatabaseIsRefused) {
    const std::string path = (folder / "not-a-database.sqlite").string();
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // server opens it. Cyrillic letters take two bytes in UTF-8, which makes the text longer than
    // SQLite's header of 100 bytes.
    std::ofstream(path)
        << "это не база данных, а просто текст, довольно длинный, чтобы занять заголовок файла";
    // The refusal has to come from the constructor, since no request is sent.
    try {
        TAppServer server(path);
        ADD_FAILURE() << "opened";
    } catch (const ENError& e) {
        EXPECT_EQ(e.Code(), 500);
        EXPECT_NE(e.Msg().find(path), std::string::npos) << e.Msg();
    }
}

} // namespace
