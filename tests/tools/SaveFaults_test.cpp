// Every save a user makes in a session, with the server failing at each of
// the save's requests in turn (zchost's "fail"): the failure reaches the
// user, the server's records, the document's record and its window are as
// they were before the save, and saving again stores exactly what an
// undisturbed save stores.

#include "tools/zchost/ZcHost.h"

#include "server/ServerTestUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A save: the session that leads to it, and the lines that make it: the
// answers to the questions it asks, then one action.
struct TSaveCase {
    const char* Name;
    std::string Session;
    std::string Save;
    int Requests; // the save sends
    // What the user sees of the document: its record, its window, its modified flag.
    std::string Show = "xml\nstate\nmodified\n";
    // A save that re-reads what it stored: the request that stores (the
    // later ones read; failing, they leave the records stored and the user
    // told); 0 for a save whose every request must leave all as before.
    int StoredBy = 0;
    // Whether the host reports the record saved (a document's perform).
    bool Reported = true;
};

// More requests than any of these saves sends: the test gives up past it.
constexpr int MaxRequests = 40;

// The records, one a line, with what Pattern finds removed, sorted.
std::string Without(const std::string& Records, const std::regex& Pattern) {
    std::vector<std::string> Lines;
    std::istringstream In(Records);
    for (std::string Line; std::getline(In, Line);)
        Lines.push_back(std::regex_replace(Line, Pattern, ""));
    std::sort(Lines.begin(), Lines.end());
    std::string Text;
    for (const std::string& Line : Lines)
        Text += Line + "\n";
    return Text;
}

// What an import stores whichever order its records came in.
std::string WithoutIdentifiers(const std::string& Records) {
    static const std::regex Identifier(R"( (DOCUMENT_)?ID="[0-9]+")");
    return Without(Records, Identifier);
}

class SaveFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string Template =
            (std::filesystem::temp_directory_path() / "zc_faults_XXXXXX").string();
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        Dir = Template;
        Options.DatabasePath = ":memory:";
        Options.RegistryPath = (Dir / "registry.txt").string();
        Options.SettingsPath = (Dir / "settings.txt").string();
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    // Runs Script on a fresh server and host (a script's objects go at its
    // end); its exit code, what it printed, and the records it left.
    int Run(const std::string& Script, std::string& Transcript, std::string& Records) {
        std::ostringstream Out;
        TZcHost Host(Options, Out);
        std::istringstream In(Script);
        const int Code = Host.RunScript(In, "save.zcs", ZELCOR_EXAMPLES);
        Transcript = Out.str();
        Records = server_test::Snapshot(Host.Server());
        return Code;
    }
    // The part of a transcript after the echo of Mark up to the next mark.
    static std::string Part(const std::string& Transcript, const std::string& Mark) {
        const size_t From = Transcript.find(Mark + "\n");
        if (From == std::string::npos)
            return "(no " + Mark + ")";
        const size_t Begin = From + Mark.size() + 1;
        return Transcript.substr(Begin, Transcript.find("== ", Begin) - Begin);
    }

    // Empty when the texts are equal, else their first lines that differ.
    static std::string Difference(const std::string& Expected, const std::string& Actual) {
        std::istringstream E(Expected), A(Actual);
        std::string LineE, LineA;
        for (int N = 1;; ++N) {
            const bool MoreE = static_cast<bool>(std::getline(E, LineE));
            const bool MoreA = static_cast<bool>(std::getline(A, LineA));
            if (!MoreE && !MoreA)
                return {};
            if (!MoreE || !MoreA || LineE != LineA)
                return "line " + std::to_string(N) + ":\n  was: " + (MoreE ? LineE : "(end)") +
                       "\n  now: " + (MoreA ? LineA : "(end)");
        }
    }

    // The session, the document, the save with its Kth request failing (with
    // or without the answers it queues), the document again.
    static std::string FailingScript(const TSaveCase& C, int K, bool WithAnswers,
                                     const std::string& Fault = "fail") {
        const std::string& Document = C.Show;
        std::string Save;
        std::istringstream Lines(C.Save);
        for (std::string Line; std::getline(Lines, Line);) {
            const bool Answer = Line.starts_with("answer ");
            if (!Answer)
                // Without its code: some documents show a server's error so.
                Save += "expect-error Сбой сервера приложений\n";
            if (!Answer || WithAnswers)
                Save += Line + "\n";
        }
        return C.Session + "echo == before\n" + Document + "echo == failing\n" + Fault + " " +
               std::to_string(K) + "\n" + Save + "echo == after\n" + Document;
    }

    // Runs the case with request 1, 2, ... of its save failing until the save
    // sends fewer requests; returns how many it sends.
    int ExpectEveryFailureLeavesAllAsBefore(const TSaveCase& C) {
        std::string Transcript, Before, Stored, Records;
        EXPECT_EQ(Run(C.Session, Transcript, Before), 0) << Transcript;
        EXPECT_EQ(Run(C.Session + C.Save, Transcript, Stored), 0) << Transcript;
        EXPECT_NE(Difference(Before, Stored), "") << "the save stores nothing";
        if (C.Reported) {
            EXPECT_THAT(Transcript, HasSubstr("сохранено:")) << Transcript;
        }
        for (int K = 1; K <= MaxRequests; ++K) {
            SCOPED_TRACE("request " + std::to_string(K) + " fails");
            // The answers only when the save comes to its questions before the failure.
            std::string Failing = FailingScript(C, K, false);
            Run(Failing, Transcript, Records);
            if (Part(Transcript, "== failing").find("!!") != std::string::npos) {
                Failing = FailingScript(C, K, true);
                Run(Failing, Transcript, Records);
            }
            if (Transcript.find("сбой запроса") == std::string::npos)
                return K - 1;
            const size_t At = Transcript.find("сбой запроса");
            const std::string Failure = Transcript.substr(At, Transcript.find('\n', At) - At);
            const std::string Saving = Part(Transcript, "== failing");
            EXPECT_THAT(Saving, HasSubstr("ошибка (ожидаемая)"))
                << "the failure did not reach the user:\n"
                << Saving;
            EXPECT_THAT(Saving, Not(HasSubstr("!!"))) << Saving;
            if (C.StoredBy > 0 && K > C.StoredBy) {
                EXPECT_EQ(Difference(Stored, Records), "") << "the records after " << Failure;
                continue;
            }
            EXPECT_THAT(Saving, Not(HasSubstr("сохранено:"))) << Saving;
            EXPECT_EQ(Difference(Before, Records), "") << "the records after " << Failure;
            EXPECT_EQ(Difference(Part(Transcript, "== before"), Part(Transcript, "== after")), "")
                << "the document after " << Failure;

            Run(Failing + "echo == again\n" + C.Save, Transcript, Records);
            EXPECT_THAT(Part(Transcript, "== again"), Not(HasSubstr("!!"))) << Transcript;
            if (C.Reported) {
                EXPECT_THAT(Part(Transcript, "== again"), HasSubstr("сохранено:")) << Transcript;
            }
            EXPECT_EQ(Difference(Stored, Records), "")
                << "the records saved again after " << Failure;
        }
        ADD_FAILURE() << "the save sends more than " << MaxRequests << " requests";
        return MaxRequests;
    }

    // The save with the reply of its Kth request lost (the server carried it
    // out), for each K up to the request that stores: the library asks again
    // with the call's key and the server answers with the reply it gave, so
    // the save ends as an undisturbed one: the same records (a new record
    // stored once), the document with its new ID, no error.
    void ExpectEveryLostReplyIsRecovered(const TSaveCase& C) {
        const auto Script = [&](const std::string& Fault) {
            return C.Session + "echo == saving\n" + Fault + C.Save + "echo == after\n" + C.Show;
        };
        std::string Undisturbed, Stored, Transcript, Records;
        ASSERT_EQ(Run(Script(""), Undisturbed, Stored), 0) << Undisturbed;
        const int Storing = C.StoredBy > 0 ? C.StoredBy : C.Requests;
        for (int K = 1; K <= Storing; ++K) {
            SCOPED_TRACE("the reply of request " + std::to_string(K) + " lost");
            EXPECT_EQ(Run(Script("lose " + std::to_string(K) + "\n"), Transcript, Records), 0)
                << Transcript;
            const std::string Saving = Part(Transcript, "== saving");
            EXPECT_THAT(Saving, HasSubstr("сбой запроса (ответ потерян)")) << Saving;
            EXPECT_THAT(Saving, HasSubstr("повтор запроса с тем же ключом")) << Saving;
            EXPECT_THAT(Saving, Not(HasSubstr("ошибка"))) << Saving;
            EXPECT_THAT(Saving, Not(HasSubstr("!!"))) << Saving;
            EXPECT_EQ(Difference(Stored, Records), "") << "the records";
            EXPECT_EQ(Difference(Part(Undisturbed, "== after"), Part(Transcript, "== after")), "")
                << "the document";
        }
    }

    // The save with the replies of every delivery of its Kth request lost:
    // the user is told the outcome is unknown; the records are those before
    // the save or those it stores (nothing half-stored); the document is as
    // before the save, still modified. Saved again unchanged, the calls go
    // with their keys and the save ends with exactly what one undisturbed
    // save stores: one record, its version counting one save.
    void ExpectAnUnknownOutcomeLeavesAStateToRetry(const TSaveCase& C) {
        std::string Transcript, Before, Stored, Records;
        Run(C.Session, Transcript, Before);
        Run(C.Session + C.Save, Transcript, Stored);
        const int Storing = C.StoredBy > 0 ? C.StoredBy : C.Requests;
        for (int K = 1; K <= Storing; ++K) {
            SCOPED_TRACE("every reply of request " + std::to_string(K) + " lost");
            std::string Failing = FailingScript(C, K, false, "lose-all");
            Run(Failing, Transcript, Records);
            if (Part(Transcript, "== failing").find("!!") != std::string::npos) {
                Failing = FailingScript(C, K, true, "lose-all");
                Run(Failing, Transcript, Records);
            }
            const std::string Saving = Part(Transcript, "== failing");
            EXPECT_THAT(Saving, HasSubstr("сбой запроса (ответ потерян)")) << Saving;
            EXPECT_THAT(Saving, HasSubstr("ошибка (ожидаемая)")) << Saving;
            EXPECT_THAT(Saving, HasSubstr("выполнен ли запрос — неизвестно")) << Saving;
            EXPECT_THAT(Saving, Not(HasSubstr("!!"))) << Saving;
            EXPECT_TRUE(Difference(Before, Records).empty() || Difference(Stored, Records).empty())
                << "half stored:\n"
                << Difference(Stored, Records);
            EXPECT_EQ(Difference(Part(Transcript, "== before"), Part(Transcript, "== after")), "")
                << "the document";

            Run(Failing + "echo == again\n" + C.Save, Transcript, Records);
            EXPECT_THAT(Part(Transcript, "== again"), Not(HasSubstr("!!"))) << Transcript;
            if (C.Reported) {
                EXPECT_THAT(Part(Transcript, "== again"), HasSubstr("сохранено:")) << Transcript;
            }
            EXPECT_EQ(Difference(Stored, Records), "") << "the records saved again";
        }
    }

    std::filesystem::path Dir;
    TZcHostOptions Options;
};

const std::vector<TSaveCase>& DocumentSaves() {
    static const std::vector<TSaveCase> Cases = {
        {"a new fund", "document ZCFundDocument\nsetxml demo-fund.xml\n", "action OKAction\n", 14},
        {"a fund edited",
         "document ZCFundDocument\nload 161\nset edtDescription=Дотации муниципальным районам\n",
         "action OKAction\n", 14},
        {"a new budget group whose budgets are in another group, moved on the user's consent",
         "document ZCBudgGroupDocument\nsetxml demo-budggroup.xml\n"
         "picker ZC_BUDGET zc_budget_ref MULTISELECT=1\nchoose 101,102\nselect\nnotify\n",
         "answer yes\naction OKAction\n", 2},
        {"a budget group edited",
         "document ZCBudgGroupDocument\nload 121\nset edt_Caption=Районы области\n",
         "action OKAction\n", 1},
        {"a version edited",
         "document ZC_VER\nload 151\nset edtDescription=Бюджет на 2025 год и плановый период\n",
         "action OKAction\n", 1},
        {"an indicator type edited",
         "document ZC_PARAMVALTYPE\nload 3\nset edtDescription=Поправочные коэффициенты\n",
         "action OKAction\n", 1},
        {"a new indicator group",
         "document ZCSrcRefKindDocument\nsetxml indicators-group.xml\n"
         "set edtCaption=Здравоохранение\n",
         "action OKAction\n", 1},
        {"a source-data record with budgets and a budget group added",
         "document ZC_SRCPARAMVAL\nload 291\n"
         "picker ZC_BUDGET ZC_BUDGET_REF MULTISELECT=1\nchoose 101,104\nselect\nnotify\n"
         "picker ZC_BUDGGROUP ZC_BUDGGROUP_REF MULTISELECT=1\nchoose 122\nselect\nnotify\n",
         "action OKAction\n", 1},
        {"a monitoring record with its input date", "document ZC_SRCPARAMVAL\nload 295\nset edtInputDate=21.05.2024\n",
         "action OKAction\n", 1},
    };
    return Cases;
}

TEST_F(SaveFaultsTest, EverySaveIsAllOrNothing) {
    for (const TSaveCase& C : DocumentSaves()) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(ExpectEveryFailureLeavesAllAsBefore(C), C.Requests);
    }
}

// The grant workstation on fund 163, version 151, the first planning year.
const std::string GrantSession = "open ZCFFPGrantModule\nshow\n"
           "picker ZC_FUND refedit_edtZCFund_ZC_FUND\nchoose 163\nselect\nnotify\n"
           "picker ZC_VER refedit_edtZCVer_ZC_VER\nchoose 151\nselect\nnotify\n"
           "set edtPeriod=1-й год планирования\n";
// The workstation shows no record XML: its window and its lines' flag.
const std::string WorkstationShow = "state\nmodified\n";

const std::vector<TSaveCase>& WorkstationAndFinancingSaves() {
    static const std::vector<TSaveCase> Cases = {
        // Stored by its perform, then read again (the grant record, the
        // fund's parts and normatives, the lines, the pieces' stored books).
        {"the grant workstation with its fund amount changed",
         GrantSession + "set edtFundAmount=1600000000\n",
         "answer yes\nanswer yes\nanswer yes\nanswer yes\nanswer yes\nanswer yes\nanswer yes\n"
         "answer yes\nanswer yes\nanswer yes\naction SaveAction\n",
         15, WorkstationShow, 1, false},
        {"a new subvention calculated by its method",
         "document ZCSubventionFKDocument\nsetxml financing-subvention.xml\nshow\nanswer ok\n"
         "action actCalc\n",
         "save\n", 1},
    };
    return Cases;
}

TEST_F(SaveFaultsTest, WorkstationAndFinancingSavesAreAllOrNothing) {
    for (const TSaveCase& C : WorkstationAndFinancingSaves()) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(ExpectEveryFailureLeavesAllAsBefore(C), C.Requests);
    }
}

TEST_F(SaveFaultsTest, ALostReplyIsAskedForAgainAndTheSaveEndsAsAnUndisturbedOne) {
    for (const auto* Saves : {&DocumentSaves(), &WorkstationAndFinancingSaves()})
        for (const TSaveCase& C : *Saves) {
            SCOPED_TRACE(C.Name);
            ExpectEveryLostReplyIsRecovered(C);
        }
}

TEST_F(SaveFaultsTest, AnUnknownOutcomeLeavesAStateTheUserCanRetryWithoutADuplicate) {
    for (const auto* Saves : {&DocumentSaves(), &WorkstationAndFinancingSaves()})
        for (const TSaveCase& C : *Saves) {
            SCOPED_TRACE(C.Name);
            ExpectAnUnknownOutcomeLeavesAStateToRetry(C);
        }
}

// The import stores one record per value column and budget kind, each its
// own step, after reading the host's territories and budgets. A lost reply
// is asked for again and the import goes on as an undisturbed one. A refused
// read stores nothing; a refused insert is logged naming its column, the
// import goes on and says how many it skipped; an insert whose every reply
// was lost is logged so too though the server stored. Importing the file
// again then ends with what one undisturbed import stores: the records there
// already are met as duplicates and skipped, the missing one added.
TEST_F(SaveFaultsTest, AnImportShortOfARecordIsCompletedByImportingAgain) {
    Options.HostFolder = ZELCOR_EXAMPLES "/import";
    const std::string Open = "open ZCSrcParamValImport1Module\nshow\nset edtFileName=" ZELCOR_EXAMPLES
                             "/import/sources.csv\n";
    const std::string Import = "answer yes\nanswer ok\nclick btnAccept\n";
    // Again: not saving the log of the first import; going on past the duplicates.
    const std::string Again = "answer yes\nanswer no\nanswer yes\nanswer ok\nclick btnAccept\n";
    const std::string AgainRead = "answer yes\nanswer no\nanswer ok\nclick btnAccept\n";
    std::string Transcript, Before, Stored, Records;
    ASSERT_EQ(Run(Open, Transcript, Before), 0) << Transcript;
    ASSERT_EQ(Run(Open + Import, Transcript, Stored), 0) << Transcript;
    ASSERT_THAT(Transcript, HasSubstr("Добавлено записей: 4"));

    int Inserts = 0;
    for (int K = 1; K <= MaxRequests; ++K) {
        bool Beyond = false;
        for (const std::string Fault : {"fail", "lose", "lose-all"}) {
            SCOPED_TRACE(Fault + " " + std::to_string(K));
            std::string Faulty = Open + Fault + " " + std::to_string(K) + "\n" + Import;
            Run(Faulty, Transcript, Records);
            if (Transcript.find("сбой запроса") == std::string::npos) {
                Beyond = true;
                break;
            }
            if (Fault == "lose") {
                EXPECT_THAT(Transcript, HasSubstr("повтор запроса с тем же ключом"));
                EXPECT_THAT(Transcript, HasSubstr("Добавлено записей: 4"));
                EXPECT_THAT(Transcript, Not(HasSubstr("Запись не была добавлена")));
                EXPECT_EQ(Difference(Stored, Records), "") << "each record stored once";
                continue;
            }
            const bool Insert = Transcript.find("ref_name=\"ZC_SRCPARAMVAL\" action=\"insert\"") !=
                                std::string::npos;
            const bool Lost = Fault == "lose-all";
            if (!Insert) {
                // The import stops at the failed read and shows its error.
                Faulty = Open + Fault + " " + std::to_string(K) +
                         "\nanswer yes\nexpect-error Сбой сервера приложений\nclick btnAccept\n";
                ASSERT_EQ(Run(Faulty, Transcript, Records), 0) << Transcript;
                EXPECT_EQ(Difference(Before, Records), "") << "a read stores nothing";
            } else {
                EXPECT_EQ(Run(Faulty, Transcript, Records), 0) << Transcript;
                Inserts += Lost ? 0 : 1;
                EXPECT_THAT(Transcript,
                            HasSubstr("Запись не была добавлена. Ошибка: \"0500 Сбой сервера приложений"));
                EXPECT_THAT(Transcript, HasSubstr("Пропущено записей: 1"));
                if (Lost) {
                    EXPECT_EQ(Difference(Stored, Records), "") << "the server stored it";
                } else {
                    EXPECT_NE(Difference(Stored, Records), "");
                }
            }
            ASSERT_EQ(Run(Faulty + (Insert ? Again : AgainRead), Transcript, Records), 0) << Transcript;
            EXPECT_EQ(Difference(WithoutIdentifiers(Stored), WithoutIdentifiers(Records)), "");
        }
        if (Beyond)
            break;
    }
    EXPECT_EQ(Inserts, 4) << "an insert per value column and budget kind";
}

} // namespace
