#pragma once
// A scripted user for tests. It installs itself as the process's user for its
// lifetime (putting the previous one back at the end), answers message boxes
// and modal forms from a script, in the order the answers were added, and
// records everything shown to it.
//
//   ScriptedUser user;
//   user.AnswerMessage(IDYES, "Удалить");                   // a question containing "Удалить"
//   user.AnswerModal("TfrmZCBudgSelect", [](TCustomForm& f) {
//       ScriptedUser::Find<TEdit>(f, "edtName").TypeByUser("Бюджет");
//       return mrOk;
//   });
//   ... run the code ...
//   EXPECT_THAT(user.ShownTexts(), ElementsAre(...));
//
// Answers: a message box takes the next answer, which must be a message
// answer whose text condition (if any) holds. OK-only boxes (MB_OK with any
// icon) and plain messages are acknowledged by themselves while
// AutoAcknowledge is on (the default) unless the next answer is a message
// answer with a text condition that holds for them; questions (any other
// buttons) always need an answer. A modal form takes the next answer, which
// must be a modal answer whose form condition (class name or Name, ignoring
// case) holds; its script works the form and returns the modal result.
//
// Failures: a box or form with no fitting answer fails the running test
// (naming the text or caption) and is answered IDCANCEL or mrCancel; an
// answer whose condition does not hold is used up. A modal form left
// unanswered twice in a row (it refused to close on Cancel) raises Exception,
// so the code under test stops. Answers never used fail the test when the
// user ends. Errors shown (ShowException) are only recorded.

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UserInterface.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class ScriptedUser : public IUserInterface {
public:
    enum class ShownKind { MessageBox, Message, Exception, ModalForm, Report };

    // One thing shown to the user. Text is the message, the error's message,
    // the form's caption or the report's file; Caption the box's caption; Flags the box's MB_
    // flags; FormClass and FormName the modal form's; Answer what the user
    // answered (0 for messages and errors).
    struct TShown {
        ShownKind Kind = ShownKind::Message;
        std::string Text;
        std::string Caption;
        int Flags = 0;
        std::string FormClass;
        std::string FormName;
        int Answer = 0;
    };

    enum class TextMatch { Exact, Contains };
    using ModalScript = std::function<int(TCustomForm& Form)>;

    ScriptedUser();
    ~ScriptedUser() override;
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    // The next message box is answered with Answer (IDOK, IDYES, ...).
    ScriptedUser& AnswerMessage(int Answer);
    // ... and its text must equal or contain Text.
    ScriptedUser& AnswerMessage(int Answer, const std::string& Text,
                                TextMatch Match = TextMatch::Contains);
    // The next modal form is worked by Script.
    ScriptedUser& AnswerModal(ModalScript Script);
    // ... and must be of that class name or Name.
    ScriptedUser& AnswerModal(const std::string& Form, ModalScript Script);
    // Whether OK-only boxes and plain messages acknowledge themselves.
    ScriptedUser& AutoAcknowledge(bool Value);
    // What the user does at an idle step of a long task (the application's
    // ProcessMessages), in the order added: each step takes the next action,
    // steps without one pass. Actions never taken fail the test at the end.
    ScriptedUser& AtIdle(std::function<void()> Action);
    // The idle steps the application made so far.
    int IdleSteps() const { return FIdleSteps; }

    const std::vector<TShown>& Shown() const { return FShown; }
    // The texts of Shown(), in order.
    std::vector<std::string> ShownTexts() const;
    void ClearShown() { FShown.clear(); }
    int PendingAnswers() const { return static_cast<int>(FAnswers.size()); }
    // The wait cursor's state and every change asked for, in order.
    bool WaitCursor() const { return FWaitCursor; }
    const std::vector<bool>& WaitCursorChanges() const { return FWaitCursorChanges; }

    // The user clicks Control as the application would have it clicked: an
    // error it raises is handled by the application (shown, or nothing for
    // the silent abort) instead of passing on. False when it raised.
    static bool Press(TControl& Control);

    // The component named Name among those Root owns, at any depth (frames
    // own their controls), as T; fails the test and raises Exception when
    // there is none or it is not a T.
    template <class T> static T& Find(TComponent& Root, const std::string& Name) {
        TComponent* Found = FindOwned(Root, Name);
        auto* Typed = dynamic_cast<T*>(Found);
        if (Typed == nullptr)
            FailFind(Root, Name, Found);
        return *Typed;
    }

    int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override;
    void ShowMessage(const std::string& Text) override;
    int RunModal(TCustomForm& Form) override;
    void ShowException(const Exception& E) override;
    // A report written for the user: recorded as shown (its path).
    void ShowReport(const std::string& Path) override;
    void SetWaitCursor(bool Wait) override;
    void ProcessMessages() override;
    void TaskLogLine(const std::string& Line) override { FTaskLines.push_back(Line); }
    void TaskProgress(int Position, int Min, int Max) override {
        FTaskProgress.push_back(std::to_string(Position) + " (" + std::to_string(Min) + ".." +
                                std::to_string(Max) + ")");
    }
    // What long tasks told as they went: their log lines, and their progress
    // as "Position (Min..Max)", in order.
    const std::vector<std::string>& TaskLines() const { return FTaskLines; }
    const std::vector<std::string>& TaskProgressSteps() const { return FTaskProgress; }

private:
    struct TAnswer {
        bool Modal = false;
        int Answer = 0;
        std::string Text;
        TextMatch Match = TextMatch::Contains;
        ModalScript Script;
        std::string Describe() const;
    };

    static TComponent* FindOwned(TComponent& Root, const std::string& Name);
    [[noreturn]] static void FailFind(TComponent& Root, const std::string& Name, TComponent* Found);
    bool TextFits(const TAnswer& A, const std::string& Text) const;
    // Takes the next answer when it is a message answer whose text condition
    // is given and holds for Text.
    bool TakeFittingMessage(const std::string& Text, int& Answer);

    std::deque<TAnswer> FAnswers;
    std::vector<TShown> FShown;
    bool FAutoAcknowledge = true;
    bool FWaitCursor = false;
    std::vector<bool> FWaitCursorChanges;
    TCustomForm* FUnansweredForm = nullptr;
    std::deque<std::function<void()>> FIdleActions;
    std::vector<std::string> FTaskLines;
    std::vector<std::string> FTaskProgress;
    int FIdleSteps = 0;
    ScopedUserInterface FScope;
};
