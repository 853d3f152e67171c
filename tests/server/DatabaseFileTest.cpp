// Which files the server takes as its database: its own, new and empty ones;
// anything else is refused and left exactly as it was.

#include "ServerTestUtils.h"

#include "platform/xml/XmlDom.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using server_test::Refusal;

// Each test works on real files in a folder of its own. The helpers prepare a file, either with
// plain SQLite or through a server that is closed again, and the test then opens it with a new
// TAppServer and checks what that reports, what it stores and whether the bytes changed. A file
// must be closed by one side before the other opens it, hence the inner blocks in several tests.
class DatabaseFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process ID and the test name keep test processes running side by side out of each
        // other's folders. A folder left by an earlier run under the same name is removed before
        // use.
        folder = std::filesystem::temp_directory_path() /
                 ("zelcor-dbfile-" + std::to_string(::getpid()) + "-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // A test may have taken the write permission from the folder, and then its entries could
        // not be deleted. The permission is therefore added back before the removal.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(folder);
    }

    std::string File(const std::string& name) const { return (folder / name).string(); }

    // Runs SQL on a file as another program would.
    static void Sql(const std::string& path, const std::string& sql) {
        sqlite3* db = nullptr;
        // sqlite3_open creates a missing file, so this helper also makes new databases. A failed
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        // SQLite allocates the error text, so it is released with sqlite3_free, which accepts null
        // when there was no error.
        sqlite3_free(error);
        sqlite3_close(db);
    }

    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A server database holding one fund, closed again.
    std::string ServerDatabase(const std::string& name) const {
        const std::string path = File(name);
        // No seed is loaded, so the fund inserted next is the only one and FundCount gives "1".
        // The server is destroyed on return, before the caller touches the file.
        TAppServer server(path);
        server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Фонд"/>)");
        return path;
    }

    // RECORD_COUNT is read as text, which is why the tests compare it with "1" or "3" and not with
    // a number.
    static std::string FundCount(TAppServer& server) {
        const XmlDocument doc = XmlDocument::Create();
        doc.LoadXML(server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)"));
        return doc.DocumentElement().GetAttribute("RECORD_COUNT");
    }

    std::filesystem::path folder;
};

TEST_F(DatabaseFile, OtherFilesAreRefusedUnchangedAndNamed) {
    struct Case {
        const char* name;
        std::string sql; // what another program put in the file; empty: plain text
        const char* reason;
    };
    // The third case has no application_id but a table named zc_record, so a familiar table name
    // alone does not make a file the server's. The fourth carries the server's own marker, and
    // only user_version 2 rules it out. The last reason is in English because it is part of
    // SQLite's own error text.
    const Case cases[] = {
        {"another program's database", "CREATE TABLE people(name TEXT); INSERT INTO people VALUES('Иван');",
         "это база данных другой программы"},
        {"another program's marker", "PRAGMA application_id = 42; PRAGMA user_version = 1;",
         "это база данных другой программы"},
        {"tables of the same names, not the server's",
         "CREATE TABLE zc_record(x); PRAGMA user_version = 1;", "это база данных другой программы"},
        {"a newer server", "PRAGMA application_id = 1514361686; PRAGMA user_version = 2;",
         "создана более новой версией сервера"},
        {"not a database", "", "not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File(std::string(c.name) + ".sqlite");
        // The temporary stream is destroyed at the end of its statement, so the text is on disk
        // before Bytes reads it. SQLite's file header takes 100 bytes, and the text is longer than
        // that.
        if (c.sql.empty())
            std::ofstream(path) << "это не база данных, а просто текст, довольно длинный, чтобы "
                                   "занять весь заголовок файла базы данных";
        else
            Sql(path, c.sql);
        const std::string before = Bytes(path);
        // The constructor itself must throw. If it does not, the failure is recorded and the loop
        // goes on with the next case.
        try {
            TAppServer server(path);
            ADD_FAILURE() << "opened";
        } catch (const ENError& e) {
            EXPECT_EQ(e.Code(), 500);
            // A result of 0 from rfind with start 0 means the message begins with this text: the
            // four-digit code, then the full path. The reason may stand anywhere after it.
            EXPECT_EQ(e.Msg().rfind("0500 Не удалось открыть базу данных \"" + path + "\": ", 0), 0u)
                << e.Msg();
            EXPECT_NE(e.Msg().find(c.reason), std::string::npos) << e.Msg();
        }
        EXPECT_EQ(Bytes(path), before) << "the file is left as it was";
    }
}

TEST_F(DatabaseFile, AnEmptyFileIsANewDatabase) {
    const std::string path = File("empty.sqlite");
    // Opening and closing the stream leaves a file of zero bytes, which the server reports as
    // created although the path already existed.
    std::ofstream(path).close();
    ASSERT_EQ(std::filesystem::file_size(path), 0u);
    {
        TAppServer server(path);
        EXPECT_TRUE(server.DatabaseCreated()) << "the host seeds it";
        EXPECT_FALSE(server.DatabaseReadOnly());
        server.LoadSeed(server_test::ExampleSeedDir());
        EXPECT_EQ(FundCount(server), "3");
    }
    // The first server is gone by now, so the three funds can only come from the file.
    TAppServer again(path);
    EXPECT_FALSE(again.DatabaseCreated()) << "the second time it is the server's own";
    EXPECT_EQ(FundCount(again), "3");
}

TEST_F(DatabaseFile, AnEarlierServerDatabaseIsTakenAndMarked) {
    const std::string path = ServerDatabase("earlier.sqlite");
    // Clearing application_id gives a server database without the marker. Its tables are real
    // ones, unlike the single-column zc_record in the refusal test, and so it is accepted.
    Sql(path, "PRAGMA application_id = 0;");
    {
        TAppServer server(path);
        EXPECT_FALSE(server.DatabaseCreated());
        EXPECT_EQ(FundCount(server), "1");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // The marker is read with plain SQLite after the server has closed, which shows that opening
    // the file wrote it back. The statement has to be finalized before sqlite3_close, which
    // otherwise refuses to close the connection.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(s, 0), 1514361686);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_F(DatabaseFile, AReadOnlyServerDatabaseIsReadAndNotWritten) {
    const std::string path = ServerDatabase("server.sqlite");
    const std::string before = Bytes(path);
    // The Uri kind lets SQLite interpret ?mode=ro, so the connection is read-only while the file
    // itself stays writable.
    TAppServer server("file:" + path + "?mode=ro", RecordStore::TPathKind::Uri);
    EXPECT_TRUE(server.DatabaseReadOnly());
    EXPECT_FALSE(server.DatabaseCreated());
    EXPECT_EQ(FundCount(server), "1");
    EXPECT_TRUE(server.HasReference("ZC_BUDGGROUP"));
    const ENError refused =
        Refusal(server, R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Ещё"/>)");
    // The insert reaches SQLite and fails there, so its "readonly" text appears in a refusal with
    // code 500. The server goes on answering lists afterwards.
    EXPECT_EQ(refused.Code(), 500);
    EXPECT_NE(refused.Msg().find("readonly"), std::string::npos) << refused.Msg();
    EXPECT_EQ(FundCount(server), "1");
    EXPECT_EQ(Bytes(path), before);
}

TEST_F(DatabaseFile, AWriteProtectedServerDatabaseIsRead) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const std::string path = ServerDatabase("server.sqlite");
    // The database has to be complete before this point, since creating it needs write access. The
    // folder loses its write permission too, so no journal can be created beside the file, but it
    // keeps the execute permission needed to reach it. Here the path is a plain one, and the
    // server finds out by itself that it cannot write.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
    TAppServer server(path);
    EXPECT_TRUE(server.DatabaseReadOnly());
    EXPECT_EQ(FundCount(server), "1");
    EXPECT_EQ(Refusal(server, R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID=""/>)").Code(), 500);
}

TEST_F(DatabaseFile, NamesThatLookLikeUrisAreFileNames) {
    const std::filesystem::path previous = std::filesystem::current_path();
    // The name has to begin with "file:" to look like a URI, so it cannot be given with the folder
    // in front. The working directory is changed instead, for the whole process, and put back
    // before TearDown removes the folder.
    std::filesystem::current_path(folder);
    {
        TAppServer server("file:zelcor.sqlite?mode=ro");
        EXPECT_TRUE(server.DatabaseCreated());
        EXPECT_FALSE(server.DatabaseReadOnly()) << "?mode=ro is part of the name";
        server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" CAPTION="Фонд"/>)");
        EXPECT_EQ(server.DatabasePath(), "file:zelcor.sqlite?mode=ro");
    }
    std::filesystem::current_path(previous);
    // Read as a URI, the name would have meant zelcor.sqlite, so the absence of that file is
    // checked as well.
    EXPECT_TRUE(std::filesystem::exists(folder / "file:zelcor.sqlite?mode=ro"));
    EXPECT_FALSE(std::filesystem::exists(folder / "zelcor.sqlite"));
}

} // namespace
