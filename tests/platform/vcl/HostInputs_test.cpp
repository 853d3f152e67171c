// The inputs a host hands the forms besides message boxes: the spin edit,
// the key state, the message dialog with captions of the caller's, the
// system menu's commands and the idle step of a long task.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/KeyState.h"
#include "platform/vcl/Spin.h"
#include "tests/support/ScriptedUser.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

TEST(SpinEdit, HoldsItsValueWithinTheBoundsAndRefusesWhatIsNoNumber) {
    ScriptedUser User;
    auto Form = MakeForm<TForm>();
    auto* Spin = NewControl<TSpinEdit>(Form.get());
    Spin->SetParent(Form.get());
    Spin->SetMaxValue(8);
    Spin->SetValue(4);
    Form->Show();
    struct Case {
        const char* Typed;
        bool Accepted;
        int Value;
    };
    // The rows run in order on one control, so a refused row expects what the row before it left:
    // "+2" gives 2, and "abc" and "1.5" must both leave it there. Accepted numbers are cut into
    // the bounds, "12" to the maximum 8 and "-3" to 0, the lower bound in force before any
    // SetMinValue.
    const Case Cases[] = {
        {"6", true, 6},    {"12", true, 8},    {"-3", true, 0},
        {"+2", true, 2},   {"abc", false, 2},  {"1.5", false, 2},
        {"", true, 0}, // no number reads as MinValue
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Typed);
        EXPECT_EQ(Spin->TypeByUser(C.Typed), C.Accepted);
        EXPECT_EQ(Spin->Value(), C.Value);
    }
    Spin->SetValue(7);
    Spin->StepUp();
    Spin->StepUp();
    EXPECT_EQ(Spin->Value(), 8);
    Spin->SetMinValue(0);
    // Lowering the maximum under the held value must pull the value along: 8 becomes 4, and the
    // text follows without a SetValue.
    Spin->SetMaxValue(4);
    EXPECT_EQ(Spin->Text(), "4");
    Spin->SetMinValue(0);
    Spin->SetMaxValue(0);
    Spin->SetValue(100);
    EXPECT_EQ(Spin->Value(), 100); // equal bounds: no bounds
}

TEST(KeyState, AnswersDownAndPressedSinceTheLastQuestion) {
    // The key state belongs to no object of this test, so presses left by an earlier one would be
    // seen here without the reset.
    KeyState::Reset();
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
    KeyState::Click(VK_RBUTTON);
    // After a click the key is up again, but the press is still owed to the next question, hence
    // non-zero once and 0 after that.
    EXPECT_NE(GetAsyncKeyState(VK_RBUTTON), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0); // the press is told once
    KeyState::Press(VK_RBUTTON);
    // The mask picks the down bit, because the first answer after a press may carry the
    // pressed-since bit as well. Asking uses that bit up, so the second answer must be exactly
    // 0x8000 while the key stays down.
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON) & 0x8000, 0x8000);
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), static_cast<int16_t>(0x8000));
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
    KeyState::Release(VK_RBUTTON);
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
    EXPECT_EQ(GetAsyncKeyState(999), 0);
}

TEST(MessageDialog, TheCallerRenamesAndWidensItsButtonsAndTheUserPressesOne) {
    struct Case {
        const char* Press;
        int Result;
    };
    for (const Case& C : {Case{"Yes", mrYes}, Case{"No", mrNo}}) {
        SCOPED_TRACE(C.Press);
        ScriptedUser User;
        std::string Seen;
        // The answer runs inside ShowModal, so Seen holds the captions as the user meets them,
        // after the renaming. Button still finds "Yes" and "No", since it goes by name and not by
        // caption.
        User.AnswerModal("TMessageForm", [&](TCustomForm& F) {
            auto& Dlg = dynamic_cast<TMessageForm&>(F);
            Seen = Dlg.Caption() + "|" + Dlg.Message()->Caption() + "|" +
                   Dlg.Button("Yes")->Caption() + "|" + Dlg.Button("No")->Caption();
            ScriptedUser::Press(*Dlg.Button(C.Press));
            // mrNone leaves the result open, so the mrYes or mrNo that ShowModal returns must come
            // from the button pressed.
            return mrNone;
        });
        std::unique_ptr<TMessageForm> Dlg =
            CreateMessageDialog("На каком статусе создать документы?", mtConfirmation, mbYesNo);
        Dlg->SetCaption("Создание расходных документов");
        Dlg->Button("Yes")->SetCaption("Отложен");
        TButton* No = Dlg->Button("No");
        No->SetCaption("Обработка завершена");
        No->SetWidth(160);
        Dlg->SetClientWidth(No->Left() + 180);
        EXPECT_EQ(Dlg->ShowModal(), C.Result);
        EXPECT_EQ(Seen, "Создание расходных документов|На каком статусе создать "
                        "документы?|Отложен|Обработка завершена");
        EXPECT_EQ(Dlg->ClientWidth(), No->Left() + 180);
    }
}

TEST(MessageDialog, ButtonsComeInTheSetsOrderWithTheirResults) {
    std::unique_ptr<TMessageForm> Dlg = CreateMessageDialog("?", mtWarning, mbYesNoCancel);
    EXPECT_EQ(Dlg->Caption(), "Предупреждение");
    std::vector<std::string> Seen;
    for (const char* Name : {"Yes", "No", "Cancel"}) {
        TButton* B = Dlg->Button(Name);
        ASSERT_NE(B, nullptr) << Name;
        // An entry reads caption, modal result, left edge and flags, as in "Да:6:52:default". The
        // left edges 52, 135 and 218 lie 83 apart, so a changed button width, gap or order shows
        // here.
        Seen.push_back(B->Caption() + ":" + std::to_string(B->ModalResult()) + ":" +
                       std::to_string(B->Left()) + (B->Default() ? ":default" : "") +
                       (B->Cancel() ? ":cancel" : ""));
    }
    EXPECT_THAT(Seen, ElementsAre("Да:6:52:default", "Нет:7:135", "Отмена:2:218:cancel"));
    EXPECT_EQ(Dlg->Button("OK"), nullptr);
}

// Records the commands its WMSysCommand receives, so a test can tell those handed to the form's
// own handler from those dealt with before it.
class TSysMenuForm : public TForm {
public:
    explicit TSysMenuForm(TComponent* AOwner) : TForm(AOwner) {}
    std::vector<int> Commands;

protected:
    void WMSysCommand(int Command) override { Commands.push_back(Command); }
};

TEST(SystemMenu, AFormHearsTheCommandsOfItsOwnItems) {
    ScriptedUser User;
    auto Form = MakeForm<TSysMenuForm>();
    Form->AppendSystemMenuItem(0, "");
    Form->AppendSystemMenuItem(0xE006, "Настроить печать ...");
    ASSERT_EQ(Form->SystemMenuItems().size(), 2u);
    EXPECT_EQ(Form->SystemMenuItems()[1].Caption, "Настроить печать ...");
    Form->Show();
    // 57350 is 0xE006, the identifier of the second item appended.
    Form->SysCommand(57350);
    EXPECT_THAT(Form->Commands, ElementsAre(57350));
    // SC_CLOSE hides the form and does not reach WMSysCommand, so Commands keeps its single entry.
    Form->SysCommand(SC_CLOSE);
    EXPECT_FALSE(Form->Visible());
    EXPECT_THAT(Form->Commands, ElementsAre(57350));
}

TEST(IdleStep, TheUserActsWhileALongTaskProcessesMessages) {
    ScriptedUser User;
    bool Stopped = false;
    // Each ProcessMessages call takes one idle step off the script: the first does nothing, the
    // second sets Stopped, and the loop ends with Steps at 2. The limit of 10 ends it should the
    // steps not run.
    User.AtIdle([] {}).AtIdle([&] { Stopped = true; });
    int Steps = 0;
    while (!Stopped && Steps < 10) {
        ++Steps;
        Application()->ProcessMessages();
    }
    EXPECT_EQ(Steps, 2);
    EXPECT_EQ(User.IdleSteps(), 2);
}

TEST(ProgressBar, ThePositionStaysWithinItsRange) {
    TProgressBar Bar(nullptr);
    Bar.SetMax(4);
    Bar.SetPosition(7);
    EXPECT_EQ(Bar.Position(), 4);
    Bar.SetMin(2);
    Bar.SetPosition(-1);
    EXPECT_EQ(Bar.Position(), 2);
    Bar.SetStep(1);
    Bar.StepIt();
    EXPECT_EQ(Bar.Position(), 3);
    // A minimum of 5 would pass the maximum of 4 and is refused with an exception, unlike a
    // position out of range, which is cut.
    EXPECT_THROW(Bar.SetMin(5), EInvalidOperation);
}

TEST(FileDialogs, TheUserNamesAFileAndTheDialogHoldsItToItsOptions) {
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() /
                                      ("zelcor-dialogs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    const std::string Existing = (Dir / "log.txt").string();
    std::ofstream(Existing) << "old";
    auto Type = [](const std::string& Name) {
        // Name is captured by copy, because the string passed in is a temporary that is gone when
        // the dialog runs the handler.
        return [Name](TCustomForm& F) {
            dynamic_cast<TFileDialogForm&>(F).edtFileName->SetText(Name);
            return mrOk;
        };
    };
    {
        SCOPED_TRACE("save: the extension is added, an existing file is replaced only on Yes");
        ScriptedUser User;
        // "log" becomes log.txt, which exists, so the question comes up; No leads back to the
        // dialog, where "new" becomes new.txt and is accepted.
        User.AnswerModal("TFileDialogForm", Type((Dir / "log").string()))
            .AnswerMessage(IDNO, "уже существует")
            .AnswerModal("TFileDialogForm", Type((Dir / "new").string()));
        TSaveDialog Save(nullptr);
        Save.SetDefaultExt("*.txt");
        Save.SetOptions(TOpenOptions{ofOverwritePrompt, ofPathMustExist});
        ASSERT_TRUE(Save.Execute());
        EXPECT_EQ(Save.FileName(), (Dir / "new.txt").string());
    }
    {
        SCOPED_TRACE("open: a missing file is refused, cancelling takes nothing");
        ScriptedUser User;
        User.AnswerModal("TFileDialogForm", Type((Dir / "none.csv").string()))
            .AnswerMessage(IDOK, "не найден")
            .AnswerModal("TFileDialogForm", [](TCustomForm&) { return mrCancel; });
        TOpenDialog Open(nullptr);
        Open.SetOptions(TOpenOptions{ofFileMustExist});
        Open.SetFileName("start.csv");
        // The refused name none.csv must not replace start.csv, since the dialog ends in a cancel.
        // Three windows were shown: dialog, message, dialog.
        EXPECT_FALSE(Open.Execute());
        EXPECT_EQ(Open.FileName(), "start.csv");
        ASSERT_EQ(User.Shown().size(), 3u);
        EXPECT_EQ(User.Shown()[0].Text, "Открыть");
    }
    std::filesystem::remove_all(Dir);
}

} // namespace

#include "platform/vcl/Tzutils.h"

namespace {

TEST(SetFocusAlways, TheEditsPageComesForwardAndTheEditTakesTheFocus) {
    auto Form = MakeForm<TForm>();
    auto* Pages = NewControl<TPageControl>(Form.get());
    Pages->SetParent(Form.get());
    auto* First = NewControl<TTabSheet>(Form.get());
    First->SetPageControl(Pages);
    auto* Second = NewControl<TTabSheet>(Form.get());
    Second->SetPageControl(Pages);
    auto* Edit = NewControl<TEdit>(Form.get());
    Edit->SetParent(Second);
    Tzutils::SetFocusAlways(Edit); // the form is not shown: no focus, no error
    EXPECT_EQ(Pages->ActivePage(), Second);
    Pages->SetActivePage(First);
    Form->Show();
    Tzutils::SetFocusAlways(Edit);
    EXPECT_EQ(Pages->ActivePage(), Second);
    EXPECT_TRUE(Edit->Focused());
    Tzutils::SetFocusAlways(nullptr);
}

} // namespace
