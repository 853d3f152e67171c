// Every save a user makes in a session, with the server failing at each of
// the save's requests in turn (zchost's "fail"): the failure reaches the
// user, the server's records, the document's record and its window are as
// they were before the save, and saving again stores exactly what an
// undisturbed save stores.

#include "tools/zchost/ZcHost.h"

#include "server/ServerTestUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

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
};

// More requests than any of these saves sends: the test gives up past it.
constexpr int MaxRequests = 40;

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
    static std::string FailingScript(const TSaveCase& C, int K, bool WithAnswers) {
        const std::string Document = "xml\nstate\n";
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
        return C.Session + "echo == before\n" + Document + "echo == failing\nfail " +
               std::to_string(K) + "\n" + Save + "echo == after\n" + Document;
    }

    // Runs the case with request 1, 2, ... of its save failing until the save
    // sends fewer requests; returns how many it sends.
    int ExpectEveryFailureLeavesAllAsBefore(const TSaveCase& C) {
        std::string Transcript, Before, Stored, Records;
        EXPECT_EQ(Run(C.Session, Transcript, Before), 0) << Transcript;
        EXPECT_EQ(Run(C.Session + C.Save, Transcript, Stored), 0) << Transcript;
        EXPECT_THAT(Transcript, HasSubstr("сохранено:")) << "the save stores nothing";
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
            EXPECT_THAT(Saving, Not(HasSubstr("сохранено:"))) << Saving;
            EXPECT_THAT(Saving, Not(HasSubstr("!!"))) << Saving;
            EXPECT_EQ(Difference(Before, Records), "") << "the records after " << Failure;
            EXPECT_EQ(Difference(Part(Transcript, "== before"), Part(Transcript, "== after")), "")
                << "the document after " << Failure;

            Run(Failing + "echo == again\n" + C.Save, Transcript, Records);
            EXPECT_THAT(Part(Transcript, "== again"), HasSubstr("сохранено:")) << Transcript;
            EXPECT_EQ(Difference(Stored, Records), "")
                << "the records saved again after " << Failure;
        }
        ADD_FAILURE() << "the save sends more than " << MaxRequests << " requests";
        return MaxRequests;
    }

    std::filesystem::path Dir;
    TZcHostOptions Options;
};

TEST_F(SaveFaultsTest, EverySaveIsAllOrNothing) {
    const TSaveCase Cases[] = {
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
    for (const TSaveCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(ExpectEveryFailureLeavesAllAsBefore(C), C.Requests);
    }
}

} // namespace
