// Keyed requests: a call carried out once whatever number of times it is
// delivered, within its own session only, its reply kept in the transaction
// of its change, in the database file, for the latest calls only.

#include "ServerTestUtils.h"

#include "server/AppServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using ::testing::HasSubstr;

// The empty ID asks for a new record, so ZC_FUND grows by one whenever this text is really carried
// out. The tests count runs by counting funds, and a replayed reply leaves that count alone.
const std::string NewFund =
    R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="" VERSION="" CAPTION="Фонд"/></REFERENCE>)";

// Gives back the ENError that Deliver throws. Google Test records the failure only once the
// message after ADD_FAILURE is complete, so a throw from Deliver inside that message leaves no
// failure behind. When Deliver answers, the failure shows the reply, and the code -1 returned
// makes the caller's own checks fail too.
ENError Refusal(TAppServer& Server, const std::string& Request, const TRequestEnvelope& Envelope) {
    try {
        ADD_FAILURE() << "answered: " << Server.Deliver(Request, Envelope);
    } catch (const ENError& E) {
        return E;
    }
    return ENError(-1, "");
}

size_t Funds(TAppServer& Server) {
    return Server.ListRecords("ZC_FUND").size();
}

TEST(ReplayJournal, ACallDeliveredAgainIsAnsweredAsBeforeAndRunOnce) {
    TAppServer Server(":memory:");
    struct Case {
        const char* Name;
        TRequestEnvelope Envelope;
        bool Runs;
    };
    // Order matters, since the rows share one server. The first call stores one fund, and four
    // later rows run: key 2, session-2, and the two without a key. Expected therefore goes 1, 1,
    // 2, 3, 3, 4, 5. The third delivery comes after other calls, so it shows that more than the
    // last reply is remembered.
    const Case Cases[] = {
        {"the call", {"session-1", "1"}, true},
        {"the call delivered again", {"session-1", "1"}, false},
        {"the next call of the same session", {"session-1", "2"}, true},
        {"another session's call of the same key", {"session-2", "1"}, true},
        {"the call delivered a third time", {"session-1", "1"}, false},
        {"a request without a key", {}, true},
        {"a request without a key again", {}, true},
    };
    const std::string First = Server.Deliver(NewFund, Cases[0].Envelope);
    size_t Expected = 1;
    for (const Case& C : Cases) {
        // The first row was already delivered to obtain First. Comparing addresses works because C
        // is a reference into Cases; a copy would never match, and the row would be checked as a
        // run.
        if (&C == &Cases[0])
            continue;
        SCOPED_TRACE(C.Name);
        const std::string Reply = Server.Deliver(NewFund, C.Envelope);
        Expected += C.Runs ? 1 : 0;
        EXPECT_EQ(Funds(Server), Expected);
        // A call that runs creates a record with a new ID, so its reply must differ from First
        // even though the request text is the same.
        if (C.Runs)
            EXPECT_NE(Reply, First);
        else
            EXPECT_EQ(Reply, First) << "the reply the call was given, its new ID in it";
    }
}

TEST(ReplayJournal, AKeyComingBackWithOtherTextIsRefused) {
    TAppServer Server(":memory:");
    const TRequestEnvelope Call{"s", "1"};
    Server.Deliver(NewFund, Call);
    std::string Other = NewFund;
    // std::string::replace counts bytes, and the four Cyrillic letters take two bytes each in
    // UTF-8, hence 8.
    Other.replace(Other.find("Фонд"), 8, "Другой фонд");
    const ENError E = Refusal(Server, Other, Call);
    EXPECT_EQ(E.Code(), 409);
    EXPECT_EQ(E.Msg(), R"(0409 Ключ запроса key="1" уже использован для другого запроса)");
    EXPECT_EQ(Funds(Server), 1u);
}

// The ID a save's reply gives its record.
std::string IdOf(const std::string& Reply) {
    // The reply's root element is the saved record itself. EXPECT_TRUE only reports a reply that
    // does not parse, so the function still goes on to return a value.
    const XmlDocument Doc = XmlDocument::Create();
    EXPECT_TRUE(Doc.LoadXML(Reply)) << Reply;
    return Doc.DocumentElement().GetAttribute("ID");
}

// Only a call that changed something has its reply journalled. The same read is delivered twice
// under one key, with an unkeyed save between that takes the record from version 1 to 2; a
// journalled reply would still show version 1.
TEST(ReplayJournal, ACallThatChangedNothingIsRunAgain) {
    TAppServer Server(":memory:");
    const std::string ID = IdOf(Server.Execute(NewFund));
    const std::string Read = R"(<REFERENCE ref_name="ZC_FUND" action="read" ID=")" + ID + R"("/>)";
    const TRequestEnvelope Call{"s", "1"};
    EXPECT_THAT(Server.Deliver(Read, Call), HasSubstr(R"(VERSION="1")"));
    Server.Execute(R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID=")" + ID +
                   R"(" VERSION="1" CAPTION="Фонд 2"/></REFERENCE>)");
    EXPECT_THAT(Server.Deliver(Read, Call), HasSubstr(R"(VERSION="2")"))
        << "a read answers what is stored now";
}

// The first delivery must fail and the second succeed with the very same text, because other text
// under the same key would be refused. The test therefore changes the database between the two and
// leaves the request as it is.
TEST(ReplayJournal, ARefusedCallLeavesNoReplyAndRunsWhenDeliveredAgain) {
    TAppServer Server(":memory:");
    // Stores a fund, then reads a record that is not there: all or nothing.
    const std::string Task = "<TASK>" + NewFund +
                             R"(<REFERENCE ref_name="ZC_FUND" action="read" ID="900000"/></TASK>)";
    const TRequestEnvelope Call{"s", "1"};
    EXPECT_EQ(Refusal(Server, Task, Call).Code(), 404);
    EXPECT_EQ(Funds(Server), 0u);

    const XmlDocument Doc = XmlDocument::Create();
    ASSERT_TRUE(Doc.LoadXML(R"(<ZC_FUND ID="900000" VERSION="1" CAPTION="Старый фонд"/>)"));
    // Stores the record under the ID the task reads, so the task can now finish. The count then
    // becomes 2: this fund and the one the task inserts.
    ASSERT_TRUE(Server.PutRecord("ZC_FUND", Doc.DocumentElement()));
    const std::string Reply = Server.Deliver(Task, Call);
    EXPECT_EQ(Funds(Server), 2u);
    EXPECT_EQ(Server.Deliver(Task, Call), Reply);
    EXPECT_EQ(Funds(Server), 2u);
}

// Gives a test its own database file, so that it can close one server, alter the file and open
// another on it. The process ID and the test name in the folder name keep parallel runs apart.
class ReplayJournalFile : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = std::filesystem::temp_directory_path() /
                 ("zelcor-replay-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name; an old database would
        // upset the fund counts.
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }
    std::string Path() const { return (Folder / "server.sqlite").string(); }
    std::filesystem::path Folder;
};

TEST_F(ReplayJournalFile, TheReplyOutlivesTheServerProcess) {
    const TRequestEnvelope Call{"s", "1"};
    std::string Reply;
    {
        // The inner scope destroys this server before the next one opens the file, so the reply
        // can only come from the database and not from memory.
        TAppServer Server(Path());
        Reply = Server.Deliver(NewFund, Call);
    }
    TAppServer Server(Path());
    EXPECT_EQ(Server.Deliver(NewFund, Call), Reply);
    EXPECT_EQ(Funds(Server), 1u);
}

TEST_F(ReplayJournalFile, ADatabaseOfAnEarlierServerGetsItsJournal) {
    {
        TAppServer Server(Path());
        Server.Execute(NewFund);
    }
    sqlite3* Db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &Db), SQLITE_OK);
    // Without zc_replay the file looks like one written before the journal existed. The server
    // opened next has to create the table while keeping the fund already stored, which is why the
    // final count is 2.
    EXPECT_EQ(sqlite3_exec(Db, "DROP TABLE zc_replay", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(Db);

    TAppServer Server(Path());
    EXPECT_FALSE(Server.DatabaseCreated());
    const TRequestEnvelope Call{"s", "1"};
    const std::string Reply = Server.Deliver(NewFund, Call);
    EXPECT_EQ(Server.Deliver(NewFund, Call), Reply);
    EXPECT_EQ(Funds(Server), 2u);
}

TEST(ReplayJournal, OnlyTheLatestRepliesAreKept) {
    TAppServer Server(":memory:");
    const auto Call = [](int64_t N) { return TRequestEnvelope{"s", std::to_string(N)}; };
    // One call more than the journal holds, so that key 1 is pushed out and key 2 becomes the
    // oldest still kept.
    for (int64_t N = 1; N <= RecordStore::TRecordStore::ReplayKept + 1; ++N)
        Server.Deliver(NewFund, Call(N));
    const size_t Stored = Funds(Server);
    // Key 2 has to be tried before key 1: delivering the forgotten key 1 runs it and journals a
    // new reply, which would push key 2 out in turn.
    Server.Deliver(NewFund, Call(2));
    EXPECT_EQ(Funds(Server), Stored) << "a recent call is still known";
    Server.Deliver(NewFund, Call(1));
    EXPECT_EQ(Funds(Server), Stored + 1) << "the oldest call was forgotten";
}

TEST(ReplayJournal, RepliesPastTheBytesKeptAreForgottenOldestFirst) {
    TAppServer Server(":memory:");
    const size_t Reply = Server.Deliver(NewFund, {"s", "0"}).size();
    // Room for two replies: the third pushes the first out, never itself.
    Server.SetReplayBounds(100, int64_t(2 * Reply + Reply / 2));
    // With a reply of 100 bytes the bound is 250: two replies take 200 and fit, a third makes 300
    // and does not. After key 3 the journal holds keys 2 and 3.
    for (const char* Key : {"1", "2", "3"})
        Server.Deliver(NewFund, {"s", Key});
    const size_t Stored = Funds(Server);
    for (const char* Key : {"3", "2"})
        Server.Deliver(NewFund, {"s", Key});
    EXPECT_EQ(Funds(Server), Stored) << "the latest two are still known";
    Server.Deliver(NewFund, {"s", "1"});
    EXPECT_EQ(Funds(Server), Stored + 1) << "the first was forgotten";

    // One byte is less than any reply here. Key 4 still runs once and is answered from the journal
    // the second time, so the count rises by one only.
    Server.SetReplayBounds(100, 1);
    Server.Deliver(NewFund, {"s", "4"});
    Server.Deliver(NewFund, {"s", "4"});
    EXPECT_EQ(Funds(Server), Stored + 2) << "the newest is kept whatever its size";
}

// Runs Sql on the database file, beside the server.
void OnFile(const std::string& Path, const char* Sql) {
    sqlite3* Db = nullptr;
    // A failed ASSERT_EQ leaves only this function, and the calling test goes on. The callers have
    // no server open on the file at that moment.
    ASSERT_EQ(sqlite3_open(Path.c_str(), &Db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Db);
    sqlite3_close(Db);
}

TEST_F(ReplayJournalFile, AKeyComingBackWithTextOfAnotherDigestOrSizeIsRefused) {
    const TRequestEnvelope Call{"s", "1"};
    std::string Same = NewFund;
    // Swaps one two-byte letter for another, so the size stays equal and only the digest can tell
    // the texts apart.
    Same.replace(Same.find("Фонд"), 8, "Фанд");
    ASSERT_EQ(Same.size(), NewFund.size());
    struct Case {
        const char* Name;
        const char* Sql; // done to the journal first
        const std::string& Text;
        bool Refused;
    };
    // The rows act on one file in turn, and the changes to the journal stay. A size that differs
    // refuses even the same text, while -1 stands for a size not known, which leaves the matching
    // digest to decide.
    const Case Cases[] = {
        {"other text of the same size", "", Same, true},
        {"the same text, journalled with another size",
         "UPDATE zc_replay SET request_size = request_size + 1", NewFund, true},
        {"the same text, journalled before sizes were", "UPDATE zc_replay SET request_size = -1",
         NewFund, false},
    };
    {
        TAppServer Server(Path());
        Server.Deliver(NewFund, Call);
    }
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (*C.Sql)
            OnFile(Path(), C.Sql);
        // Opened after the journal was altered and destroyed at the end of the pass, so the next
        // row's SQL finds the file closed.
        TAppServer Server(Path());
        if (C.Refused) {
            const ENError E = Refusal(Server, C.Text, Call);
            EXPECT_EQ(E.Msg(), R"(0409 Ключ запроса key="1" уже использован для другого запроса)");
        } else {
            Server.Deliver(C.Text, Call);
        }
        EXPECT_EQ(Funds(Server), 1u);
    }
}

TEST_F(ReplayJournalFile, AJournalOfAnEarlierServerGetsTheRequestsSizes) {
    const TRequestEnvelope Call{"s", "1"};
    std::string Reply;
    {
        TAppServer Server(Path());
        Reply = Server.Deliver(NewFund, Call);
    }
    OnFile(Path(), "ALTER TABLE zc_replay DROP COLUMN request_size");
    TAppServer Server(Path());
    EXPECT_EQ(Server.Deliver(NewFund, Call), Reply) << "its replies still known";
    // C++ does not fix which argument is evaluated first, and it makes no difference: one delivery
    // runs and journals its reply, the other repeats it. This also shows that new replies can be
    // journalled once the column is back.
    EXPECT_EQ(Server.Deliver(NewFund, {"s", "2"}), Server.Deliver(NewFund, {"s", "2"}));
    EXPECT_EQ(Funds(Server), 2u);
}

TEST_F(ReplayJournalFile, AChangeWhoseReplyCannotBeJournalledIsNotKept) {
    {
        TAppServer Server(Path());
        Server.Deliver(NewFund, {"s", "1"});
    }
    // The trigger is stored in the database file, so it also binds the server opened next. It
    // makes the insert of a reply fail after the fund has been written, which shows whether both
    // are in one transaction.
    OnFile(Path(), "CREATE TRIGGER full BEFORE INSERT ON zc_replay "
                   "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    {
        TAppServer Server(Path());
        const ENError E = Refusal(Server, NewFund, {"s", "2"});
        EXPECT_EQ(E.Code(), 500);
        EXPECT_THAT(E.Msg(), HasSubstr("database or disk is full"));
        EXPECT_EQ(Funds(Server), 1u) << "the change is rolled back with its reply";
        Server.Execute(NewFund);
        EXPECT_EQ(Funds(Server), 2u) << "a request without a key is not journalled";
    }
    OnFile(Path(), "DROP TRIGGER full");
    TAppServer Server(Path());
    Server.Deliver(NewFund, {"s", "2"});
    EXPECT_EQ(Funds(Server), 3u) << "no reply was kept for the failed call: it runs now";
    Server.Deliver(NewFund, {"s", "2"});
    EXPECT_EQ(Funds(Server), 3u);
}

} // namespace
