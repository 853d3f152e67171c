// The base import dialog: its log lines and their repeats, the progress bar,
// the status line, copying and saving the log, the question before an unsaved
// log goes, and stopping a task.

#include "Indicators/BasicImport_Form.h"

#include "platform/rtl/Encoding.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test gets a freshly shown dialog, a scripted user and a folder of its own. User is declared
// before F and F is reset in TearDown, so the scripted user is there for the whole life of the
// dialog.
class BasicImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs that go on at the same time out of each
        // other's files.
        Folder = std::filesystem::temp_directory_path() /
                 ("zelcor-basic-import-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Folder);
        F = MakeForm<TfrmBasicImport>();
        F->Show();
    }
    void TearDown() override {
        // The dialog goes before its folder, so nothing it holds can outlast the files.
        F.reset();
        std::filesystem::remove_all(Folder);
    }

    // Reads the stored log rather than the list box, so the two can be checked against each other.
    std::vector<std::string> Log() const {
        std::vector<std::string> Lines;
        for (int I = 0; I < F->GetLogCount(); ++I)
            Lines.push_back(F->GetLogLine(I));
        return Lines;
    }
    // The user names Path in the save dialog.
    void SaveAs(const std::string& Path) {
        // This only prepares the answer, so it has to be called before the action that opens the
        // dialog. Path is captured by value because the lambda runs after SaveAs has returned.
        User.AnswerModal("TFileDialogForm", [Path](TCustomForm& Dialog) {
            ScriptedUser::Find<TEdit>(Dialog, "edtFileName").TypeByUser(Path);
            return mrOk;
        });
    }

    ScriptedUser User;
    std::filesystem::path Folder;
    std::unique_ptr<TfrmBasicImport> F;
};

TEST_F(BasicImportTest, LogLinesNameKindFileAndLine) {
    struct Case {
        const char* name;
        std::string File;
        int LineIndex;
        TLogType Kind;
        std::string Line;
    };
    // Line indexes count from 0 and the printed numbers from 1, so index 11 shows as (12), and -1
    // leaves the number out. Only the last part of the path is printed, for backslashes and
    // slashes alike.
    const Case Cases[] = {
        {"a file of a Windows folder, index 11", R"(C:\in\data.csv)", 11, ltError,
         "[Ошибка] data.csv(12): текст"},
        {"a file without a line", "/home/user/data.csv", -1, ltWarning,
         "[Предупреждение] data.csv: текст"},
        {"line index 4", "data.csv", 4, ltOperation, "[Операция] data.csv(5): текст"},
        {"no file: no location, whatever the index", "", 7, ltInfo, "[Информация]: текст"},
        {"status", "", -1, ltStatus, "[Статус]: текст"},
        {"an unknown kind has no tag", "", -1, TLogType(9), ": текст"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        // Repeats are allowed here, so each case adds exactly one line and the newest line is the
        // one to compare.
        F->AddLog(c.File, "текст", c.LineIndex, c.Kind, true);
        EXPECT_EQ(F->GetLogLine(F->GetLogCount() - 1), c.Line);
    }
    EXPECT_EQ(F->lstLog->Count(), 6);
    EXPECT_EQ(F->lstLog->ItemIndex(), 5) << "the box shows the last line";
    EXPECT_EQ(F->lstLog->ItemText(0), "[Ошибка] data.csv(12): текст") << "the virtual box asks the log";
    EXPECT_EQ(F->GetLogLine(6), "") << "past the end";
}

// A repeat is judged by kind as well as text. The second warning is dropped, the same words as
// ltInfo go in, and the last call goes in only because it allows repeats: four calls, three lines.
TEST_F(BasicImportTest, RepeatedLineIsDroppedUnlessAllowedOrOfAnotherKind) {
    F->AddLog("", "Строка пропущена", -1, ltWarning, false);
    F->AddLog("", "Строка пропущена", -1, ltWarning, false);
    F->AddLog("", "Строка пропущена", -1, ltInfo, false);
    F->AddLog("", "Строка пропущена", -1, ltInfo, true);
    EXPECT_THAT(Log(), ElementsAre("[Предупреждение]: Строка пропущена", "[Информация]: Строка пропущена",
                                   "[Информация]: Строка пропущена"));
    // The dropped line must not reach the host either, so both records hold the same three lines.
    EXPECT_THAT(User.TaskLines(), ElementsAre("[Предупреждение]: Строка пропущена",
                                              "[Информация]: Строка пропущена",
                                              "[Информация]: Строка пропущена"))
        << "the host hears each line added";
}

TEST_F(BasicImportTest, LongLineWidensTheScrollRange) {
    F->AddLog("", "коротко", -1, ltInfo, true);
    const int Short = F->lstLog->ScrollWidth();
    // The scroll range is the pixel width of the whole line, tag included, measured in the box's
    // own font.
    EXPECT_EQ(Short, F->lstLog->Font()->TextWidth("[Информация]: коротко"));
    F->AddLog("", std::string(200, 'x'), -1, ltInfo, true);
    EXPECT_GT(F->lstLog->ScrollWidth(), Short);
    const int Long = F->lstLog->ScrollWidth();
    // A short line must not narrow the range again, or the end of the long one could no longer be
    // scrolled into view.
    F->AddLog("", "x", -1, ltInfo, true);
    EXPECT_EQ(F->lstLog->ScrollWidth(), Long);
}

TEST_F(BasicImportTest, ProgressPositionsPastAThousandStepsMoveByHundreds) {
    F->SetProgressMinMax(0, 5000);
    struct Case {
        int Value;
        bool Shown;
        int Position;
    };
    // The rows build on each other, as each starts from the position the last one left. From 200,
    // the values 150 and 151 are too close to move the bar, while 300 moves it. A negative value
    // hides bar and label but leaves the position at 300, and 0 shows them again and takes the bar
    // back.
    const Case Cases[] = {{200, true, 200}, {150, true, 200}, {151, true, 200},
                          {300, true, 300}, {-100, false, 300}, {0, true, 0}};
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Value);
        F->SetProgressPosition(c.Value, false);
        EXPECT_EQ(F->pnlProgress->Visible(), c.Shown);
        EXPECT_EQ(F->lblProgress->Visible(), c.Shown);
        EXPECT_EQ(F->pnlProgress->Position(), c.Position);
    }
    // The false argument keeps the user out, so none of these calls may take an idle step.
    EXPECT_EQ(User.IdleSteps(), 0);
    F->SetProgressMinMax(0, 10);
    F->SetProgressPosition(7, false);
    EXPECT_EQ(F->pnlProgress->Position(), 7) << "a short range moves at every step";
}

TEST_F(BasicImportTest, ProgressLetsTheUserInAboutAHundredTimes) {
    F->SetProgressMinMax(0, 500);
    // The 501 calls pass through 0, 5, 10 and so on up to 500, which makes 101 idle steps and not
    // 100, since both ends count.
    for (int I = 0; I <= 500; ++I)
        F->SetProgressPosition(I, true);
    EXPECT_EQ(User.IdleSteps(), 101) << "every fifth position of 500";
    F->SetProgressMinMax(0, 50);
    // The counter runs on from the first part, so an unchanged 101 means that this call added
    // nothing.
    F->SetProgressPosition(10, true);
    EXPECT_EQ(User.IdleSteps(), 101) << "under a hundred steps: never";
}

TEST_F(BasicImportTest, StatusLineIsShownWhileItHoldsText) {
    F->SetStatText("Строка 3/12");
    EXPECT_TRUE(F->pnlFileStat->Visible());
    EXPECT_EQ(F->pnlFileStat->Caption(), "Строка 3/12");
    // An empty text hides the panel, so there is no separate call for taking the status line away.
    F->SetStatText("");
    EXPECT_FALSE(F->pnlFileStat->Visible());
}

TEST_F(BasicImportTest, CopyPutsTheSelectedLinesEachEndedByACarriageReturn) {
    for (const char* Text : {"первая", "вторая", "третья", "четвертая"})
        F->AddLog("", Text, -1, ltInfo, true);
    // Adding lines also moves the box's current line, so the selection is emptied before the three
    // lines are picked.
    F->lstLog->ClearSelection();
    for (int I : {0, 2, 3})
        F->lstLog->SetSelected(I, true);
    F->actCopy->Execute();
    // The lines come in list order without the unselected second one, and the last line gets its
    // carriage return too.
    EXPECT_EQ(Clipboard().AsText(),
              "[Информация]: первая\r[Информация]: третья\r[Информация]: четвертая\r");
    F->actSelectAll->Execute();
    EXPECT_EQ(F->lstLog->SelCount(), 4);
}

TEST_F(BasicImportTest, SaveWritesTheLogInTheAnsiCodePageWithCrLf) {
    // Update works out the enabled state, so it has to run before each look at Enabled; otherwise
    // the value would be left over from before.
    F->actSave->Update();
    EXPECT_FALSE(F->actSave->Enabled()) << "nothing unsaved";
    try {
        // Calls the handler directly, past the disabled action, to reach its own check for an
        // empty log.
        F->actSaveExecute(nullptr);
        FAIL() << "an empty log was saved";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Лог отсутствует");
    }
    F->AddLog("d.csv", "Файл пуст", -1, ltError, true);
    F->AddLog("", "Импорт завершен", -1, ltStatus, true);
    F->actSave->Update();
    EXPECT_TRUE(F->actSave->Enabled());
    const std::string Path = (Folder / "log.txt").string();
    SaveAs(Path);
    ASSERT_TRUE(F->actSave->Execute());
    // Compares bytes, so the code page and the line ends both count: in 1251 each of these
    // Cyrillic letters is one byte, where UTF-8 would take two.
    EXPECT_EQ(Encoding::ReadFileBytes(Path),
              Encoding::ToCodePage("[Ошибка] d.csv: Файл пуст\r\n[Статус]: Импорт завершен\r\n", 1251));
    EXPECT_TRUE(F->LogSaved());
    F->actSave->Update();
    EXPECT_FALSE(F->actSave->Enabled());
}

TEST_F(BasicImportTest, SaveToAFileThatCannotBeWrittenKeepsTheLogUnsaved) {
    F->AddLog("", "строка", -1, ltInfo, true);
    // A folder already bears the chosen name, so opening it as a file fails even for a user whom
    // file permissions would not stop.
    std::filesystem::create_directories(Folder / "busy.txt");
    SaveAs((Folder / "busy.txt").string());
    User.AnswerMessage(IDYES, "busy.txt"); // the dialog asks before taking an existing name
    try {
        F->actSaveExecute(nullptr);
        FAIL() << "the log was saved";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Не удалось сохранить лог в указанный файл. Возможно файл занят "
                               "другим приложением. Укажите другое имя файла");
    }
    // A failed save must not mark the log as saved, or the question before clearing it would be
    // skipped and the lines lost.
    EXPECT_FALSE(F->LogSaved());
}

TEST_F(BasicImportTest, UnsavedLogIsOfferedForSavingBeforeItGoes) {
    struct Case {
        const char* name;
        int Answer;
        bool SaveChosen;
        bool Cleared;
    };
    const Case Cases[] = {
        {"Cancel keeps it", IDCANCEL, false, false},
        {"No throws it away", IDNO, false, true},
        {"Yes and a file saves it first", IDYES, true, true},
        {"Yes, then no file, keeps it", IDYES, false, false},
    };
    // Each round meets what the one before it left. Cancel keeps its line, so the next round has
    // to throw that line away before it can start with an empty log.
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        // The answer is prepared only when a line is left over, because an empty log brings no
        // question that would use it up.
        if (F->GetLogCount() > 0)
            User.AnswerMessage(IDNO, "Лог не сохранён");
        ASSERT_TRUE(F->InitLog());
        F->AddLog("", "строка", -1, ltInfo, true);
        User.AnswerMessage(c.Answer, "Лог не сохранён. Сохранить его в файл ?",
                           ScriptedUser::TextMatch::Exact);
        const std::string Path = (Folder / (std::string(c.name) + ".txt")).string();
        // Yes leads on to the save dialog, which needs an answer of its own: a path, or mrCancel
        // to back out.
        if (c.Answer == IDYES) {
            if (c.SaveChosen)
                SaveAs(Path);
            else
                User.AnswerModal("TFileDialogForm", [](TCustomForm&) { return mrCancel; });
        }
        // InitLog tells whether the log was cleared. False means the lines are still there, so a
        // caller must not go on as if it had a fresh log.
        EXPECT_EQ(F->InitLog(), c.Cleared);
        EXPECT_EQ(F->GetLogCount(), c.Cleared ? 0 : 1);
        EXPECT_EQ(F->lstLog->Count(), F->GetLogCount());
        EXPECT_EQ(std::filesystem::exists(Path), c.SaveChosen);
    }
    // A saved log goes without a question.
    User.AnswerMessage(IDNO, "Лог не сохранён");
    ASSERT_TRUE(F->InitLog());
    F->AddLog("", "строка", -1, ltInfo, true);
    SaveAs((Folder / "saved.txt").string());
    F->actSave->Execute();
    EXPECT_TRUE(F->InitLog());
    EXPECT_EQ(F->GetLogCount(), 0);
}

TEST_F(BasicImportTest, ClosingWithAnUnsavedLogAsksAndCancelKeepsTheDialogOpen) {
    F->AddLog("", "строка", -1, ltInfo, true);
    // The button press succeeds both times; the answer to the question decides whether the dialog
    // goes. Cancel leaves it open with its log, and No lets it close.
    User.AnswerMessage(IDCANCEL, "Лог не сохранён");
    ASSERT_TRUE(ScriptedUser::Press(*F->btnCancel));
    EXPECT_TRUE(F->Visible());
    User.AnswerMessage(IDNO, "Лог не сохранён");
    ASSERT_TRUE(ScriptedUser::Press(*F->btnCancel));
    EXPECT_FALSE(F->Visible()) << "no task runs: Отменить closes";
}

TEST_F(BasicImportTest, CancelWhileATaskRunsAsksAndStopsOnYes) {
    // Setting the flag to false marks a task as running, and that changes the button from closing
    // the dialog to asking whether to stop.
    F->SetProcessStopped(false);
    User.AnswerMessage(IDNO, "Прервать выполнение задачи?", ScriptedUser::TextMatch::Exact);
    ASSERT_TRUE(ScriptedUser::Press(*F->btnCancel));
    EXPECT_FALSE(F->ProcessStopped());
    EXPECT_FALSE(F->CheckProcessStopped());
    User.AnswerMessage(IDYES, "Прервать выполнение задачи?", ScriptedUser::TextMatch::Exact);
    // The press has to come while CheckProcessStopped lets the user in, so it is put off until
    // idle time instead of being made here. The call then meets the stop within the same check.
    User.AtIdle([this] { ScriptedUser::Press(*F->btnCancel); });
    try {
        // Stopping shows as an exception and not as a return value, so it unwinds the running task
        // from wherever it makes this check.
        F->CheckProcessStopped();
        FAIL() << "the task was not stopped";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Выполнение задачи прервано");
    }
    EXPECT_TRUE(F->Visible()) << "stopping does not close";
    EXPECT_THAT(Log(), ElementsAre("[Статус]: Выполнение задачи прервано"));
}

TEST_F(BasicImportTest, ServerMessageTypesBecomeLogKinds) {
    // Types 1 to 4 have kinds of their own; 0 and 7 lie outside that range and fall back to
    // ltInfo.
    const std::pair<int, TLogType> Cases[] = {{1, ltInfo},   {2, ltWarning}, {3, ltError},
                                              {4, ltStatus}, {0, ltInfo},    {7, ltInfo}};
    for (const auto& [Type, Kind] : Cases)
        EXPECT_EQ(TfrmBasicImport::MsgTypeToLogType(Type), Kind) << Type;
}

TEST_F(BasicImportTest, DisablingSparesTheListedControlsAndEnablingRestoresOnlyItsOwn) {
    // This button is off before DisableControls runs. EnableControls has to remember which
    // controls were switched off by its counterpart, because enabling everything would turn this
    // one on as well.
    F->btnSaveMessages->SetEnabled(false);
    F->DisableControls({F->btnCancel, F->pnlProgress});
    EXPECT_FALSE(F->btnAccept->Enabled());
    EXPECT_FALSE(F->lstLog->Enabled());
    EXPECT_TRUE(F->btnCancel->Enabled());
    EXPECT_TRUE(F->pnlProgress->Enabled());
    F->EnableControls({F->btnCancel, F->pnlProgress});
    EXPECT_TRUE(F->btnAccept->Enabled());
    EXPECT_TRUE(F->lstLog->Enabled());
    EXPECT_FALSE(F->btnSaveMessages->Enabled()) << "it was disabled before";
}

TEST_F(BasicImportTest, LockedLogKeepsTheListInUpdateMode) {
    // The lock is a flag and not a count: the second call leaves UpdateCount at 1, a single unlock
    // ends it, and one more unlock must not take the count below 0.
    F->SetLogLocked(true);
    F->SetLogLocked(true);
    EXPECT_EQ(F->lstLog->Items()->UpdateCount(), 1);
    F->SetLogLocked(false);
    EXPECT_EQ(F->lstLog->Items()->UpdateCount(), 0);
    F->SetLogLocked(false);
    EXPECT_EQ(F->lstLog->Items()->UpdateCount(), 0);
}

TEST_F(BasicImportTest, ShowingResetsLogProgressAndStatus) {
    F->AddLog("", "строка", -1, ltInfo, true);
    F->SetProgressMinMax(0, 10);
    F->SetProgressPosition(5, false);
    F->SetStatText("Строка 1/1");
    // SetUp has already shown the dialog, so it has to be hidden first for the next Show to count
    // as a new showing.
    F->Hide();
    // Showing clears the log by way of the usual question about unsaved lines, so the answer has
    // to be ready before Show is called.
    User.AnswerMessage(IDNO, "Лог не сохранён");
    F->Show();
    EXPECT_THAT(Log(), IsEmpty());
    EXPECT_EQ(F->pnlProgress->Position(), 0);
    EXPECT_FALSE(F->pnlFileStat->Visible());
}

} // namespace
