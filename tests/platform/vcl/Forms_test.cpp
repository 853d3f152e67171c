/*
 * Checks forms, message dialogs and the global Screen and Application objects without a real
 * display, with a scripted user standing in for the person at the keyboard. A ScriptedUser
 * installs itself as the current user interface while it lives, and a test queues its answers
 * before calling ShowModal, MessageDlg or MessageBox. Those calls come back to it, take the next
 * suitable answer or run its callback on the open form, and leave a record in Shown. An answer
 * left over at the end of its life is itself a test failure, so queues must be used up. Screen and
 * Application are shared between tests, so changes to them are undone or measured relative to the
 * starting state.
 */
#include "platform/vcl/Forms.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UserInterface.h"
#include "tests/support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// A small dialog as the system's forms are written: controls built in the
// constructor, handlers assigned, FormCreate run from OnCreate.
class TfrmNameDialog : public TForm {
public:
    // The controls are owned by the form, so the raw pointers below need no deletion. Their names
    // matter too, as the tests look the controls up by name.
    explicit TfrmNameDialog(TComponent* AOwner) : TForm(AOwner) {
        SetName("frmNameDialog");
        SetCaption("Наименование");
        SetPosition(poScreenCenter);
        SetBorderStyle(bsDialog);
        edtName = NewControl<TEdit>(this);
        edtName->SetName("edtName");
        edtName->SetParent(this);
        btnOk = NewControl<TButton>(this);
        btnOk->SetName("btnOk");
        btnOk->SetParent(this);
        btnOk->SetDefault(true);
        // The button hands this result to the form before its OnClick runs, so a handler that
        // rejects the input has to take it back.
        btnOk->SetModalResult(mrOk);
        btnOk->OnClick = [this](TObject*) { btnOkClick(); };
        btnCancel = NewControl<TButton>(this);
        btnCancel->SetName("btnCancel");
        btnCancel->SetParent(this);
        btnCancel->SetCancel(true);
        btnCancel->SetModalResult(mrCancel);
        // Attached at the end of the constructor and run after it, once the controls exist.
        OnCreate = [this](TObject*) { FormCreate(); };
    }
    std::string ClassName() const override { return "TfrmNameDialog"; }

    void FormCreate() { Created = edtName != nullptr; }
    // Refuses a name that is empty or just blanks. The result is reset to mrNone before the throw,
    // because the button has already set mrOk and the form would otherwise close despite the
    // error.
    void btnOkClick() {
        if (Trim(edtName->Text()).empty()) {
            SetModalResult(mrNone);
            throw Exception("Не указано наименование");
        }
    }

    TEdit* edtName = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
    // Tells the tests that OnCreate ran and found the edit already built.
    bool Created = false;
};

// ---- Modal forms ----

TEST(ModalFormTest, TheUserSetsAnEditAndPressesOk) {
    ScriptedUser user;
    auto dialog = MakeForm<TfrmNameDialog>();
    EXPECT_TRUE(dialog->Created);
    std::vector<std::string> log;
    dialog->OnShow = [&](TObject*) { log.push_back("show"); };
    dialog->OnClose = [&](TObject*, TCloseAction& a) {
        log.push_back("close");
        EXPECT_EQ(a, caHide);
    };
    // The callback runs inside ShowModal, while the form is visible, modal and active. Checks on
    // that state have to be made here, as it is gone once ShowModal returns.
    user.AnswerModal("TfrmNameDialog", [&](TCustomForm& f) {
        EXPECT_TRUE(f.IsModal());
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(Screen()->ActiveForm(), &f);
        ScriptedUser::Find<TEdit>(f, "edtName").TypeByUser("Фонд выравнивания");
        ScriptedUser::Find<TButton>(f, "btnOk").ClickByUser();
        // mrNone leaves the decision to the form, which already has mrOk from the button.
        return mrNone;
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(dialog->edtName->Text(), "Фонд выравнивания");
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_THAT(log, ElementsAre("show", "close"));
    EXPECT_EQ(dialog->Left(), (1920 - dialog->Width()) / 2); // centred on the screen
    ASSERT_EQ(user.Shown().size(), 1u);
    EXPECT_EQ(user.Shown()[0].Kind, ScriptedUser::ShownKind::ModalForm);
    EXPECT_EQ(user.Shown()[0].Text, "Наименование");
    // Answer records what the callback returned, not the form's final result, so it is mrNone
    // although ShowModal gave mrOk.
    EXPECT_EQ(user.Shown()[0].Answer, mrNone);
}

TEST(ModalFormTest, AFailedOkKeepsTheFormOpen) {
    ScriptedUser user;
    auto dialog = MakeForm<TfrmNameDialog>();
    // With no name given, this answer serves whichever form is shown next.
    user.AnswerModal([](TCustomForm& f) {
        auto& ok = ScriptedUser::Find<TButton>(f, "btnOk");
        // Press catches the handler's exception and returns false, so the callback can go on,
        // correct the input and press again.
        EXPECT_FALSE(ScriptedUser::Press(ok)); // shown as the application shows errors
        EXPECT_EQ(f.ModalResult(), mrNone);
        ScriptedUser::Find<TEdit>(f, "edtName").TypeByUser("Дотация");
        EXPECT_TRUE(ScriptedUser::Press(ok));
        return mrNone; // the form took mrOk from the button
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    // The form is recorded when it opens, so its caption precedes the error raised during the
    // user's turn.
    EXPECT_THAT(user.ShownTexts(), ElementsAre("Наименование", "Не указано наименование"));
    EXPECT_EQ(user.Shown()[1].Kind, ScriptedUser::ShownKind::Exception);
}

TEST(ModalFormTest, EscapePressesTheCancelButton) {
    ScriptedUser user;
    auto dialog = MakeForm<TfrmNameDialog>();
    user.AnswerModal([](TCustomForm& f) {
        ScriptedUser::Find<TEdit>(f, "edtName").TypeByUser("Дотация");
        // The key goes to the active control, not to the button. The form passes Escape on to the
        // button that has Cancel set, and its modal result closes the form.
        f.ActiveControl()->KeyByUser(VK_ESCAPE);
        return mrNone;
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST(ModalFormTest, CloseQueryAndCloseActionCanRefuse) {
    ScriptedUser user;
    auto form = MakeForm<TForm>();
    int asked = 0;
    // Refuses the first request and allows the later ones.
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
    TCloseAction next = caNone;
    // The first run answers caNone and prepares caHide for the second. A refusal by OnCloseQuery
    // must not reach this handler, or caNone would be spent too early.
    form->OnClose = [&](TObject*, TCloseAction& a) {
        a = next;
        next = caHide;
    };
    // A refused close gives the user another turn, so three answers are needed: the first is
    // stopped by the query, the second by caNone, and the third closes. Hence the query is asked
    // three times.
    for (int i = 0; i < 3; ++i)
        user.AnswerModal([](TCustomForm&) { return mrOk; });
    EXPECT_EQ(form->ShowModal(), mrOk); // refused by the query, then by the close action
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(user.PendingAnswers(), 0);
}

TEST(ModalFormTest, ClosingTheWindowGivesCancel) {
    ScriptedUser user;
    auto form = MakeForm<TForm>();
    user.AnswerModal([](TCustomForm& f) {
        // Closing a modal form does not hide it on the spot but sets its result to mrCancel, which
        // then takes precedence over the mrOk returned below.
        f.Close();
        EXPECT_EQ(f.ModalResult(), mrCancel);
        return mrOk; // the form's own result wins
    });
    // Here neither the form nor the user supplies a result, and the form still ends with mrCancel.
    user.AnswerModal([](TCustomForm&) { return mrNone; });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST(ModalFormTest, RefusesAVisibleFormAndNeedsAUser) {
    auto form = MakeForm<TForm>();
    {
        // Takes the user interface away for this block. ShowModal must then raise before the form
        // is left visible, which the check after the catch confirms.
        ScopedUserInterface none(nullptr);
        try {
            form->ShowModal();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Пользовательский интерфейс не установлен");
        }
        EXPECT_FALSE(form->Visible());
    }
    ScriptedUser user;
    // Shown without being modal first, since a form that is already visible cannot be turned into
    // a modal one.
    form->Show();
    try {
        form->ShowModal();
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Cannot make a visible window modal");
    }
    form->Hide();
}

TEST(ModalFormTest, AFailureDuringTheUsersTurnHidesTheForm) {
    ScriptedUser user;
    auto form = MakeForm<TForm>();
    // The return type is spelled out because the body only throws, and the lambda would otherwise
    // be deduced to return void.
    user.AnswerModal([](TCustomForm&) -> int { throw Exception("Ошибка сервера"); });
    // The exception passes through ShowModal to its caller, but the form must be hidden and no
    // longer modal by then, so that it can be shown again.
    EXPECT_THROW(form->ShowModal(), Exception);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->IsModal());
}

// ---- Showing, closing, lifetime ----

TEST(FormTest, CloseActions) {
    ScriptedUser user;
    TComponent owner(nullptr);
    struct Case {
        const char* name;
        TCloseAction action;
        bool visible, freed;
    } cases[] = {
        {"hide", caHide, false, false},
        {"none", caNone, true, false},
        {"free", caFree, false, true},
        {"minimize", caMinimize, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Owned by the component, so the test can ask the owner whether the form still exists.
        // After messages are processed the pointer may be dangling and must not be used to find
        // out.
        auto* form = NewControl<TForm>(&owner);
        form->SetName("form");
        form->OnClose = [&](TObject*, TCloseAction& a) { a = c.action; };
        form->Show();
        form->Close();
        EXPECT_EQ(form->Visible(), c.visible);
        EXPECT_NE(owner.FindComponent("form"), nullptr); // freeing waits for the message loop
        Application()->ProcessMessages();
        EXPECT_EQ(owner.FindComponent("form") == nullptr, c.freed);
        // Frees the survivors before the next case. Otherwise FindComponent would find the old
        // "form" and the caFree case would look as if nothing had been freed.
        if (!c.freed)
            form->Free();
    }
    // An ownerless form stays with its holder.
    auto held = MakeForm<TForm>();
    held->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    held->Show();
    held->Close();
    Application()->ProcessMessages();
    // Without an owner, caFree just marks the form as released. The object stays valid until its
    // holder lets go, so reading it here is allowed.
    EXPECT_TRUE(held->Released());
}

// A form that logs the size of its own list on creation and destruction, which shows whether the
// events run while the derived members are alive.
class TfrmWithState : public TForm {
public:
    // The log is kept by reference and written to during destruction, so it must outlive the form.
    TfrmWithState(TComponent* AOwner, std::vector<std::string>& Log) : TForm(AOwner), FLog(Log) {
        FList = std::make_unique<std::vector<int>>(3, 0);
        OnDestroy = [this](TObject*) {
            FLog.push_back("destroy " + std::to_string(FList->size()));
        };
    }
    // Members are destroyed before the base destructor runs, so firing the event from there would
    // be too late for a handler that uses them.
    ~TfrmWithState() override { DoDestroy(); } // its handler reads FList
    // Logs first, then lets the base class fire OnCreate. Being virtual, it reaches this class
    // only when called after construction, not from the base constructor.
    void DoCreate() override {
        FLog.push_back("create " + std::to_string(FList->size()));
        TForm::DoCreate();
    }
    std::string ClassName() const override { return "TfrmWithState"; }

private:
    std::vector<std::string>& FLog;
    std::unique_ptr<std::vector<int>> FList;
};

TEST(FormTest, CreateAfterTheConstructorsDestroyBeforeTheMembers) {
    std::vector<std::string> log;
    {
        auto form = MakeForm<TfrmWithState>(log);
        // MakeForm has already made this call, and a repeat must not log "create" again.
        form->AfterConstruction(); // once only
    }
    // The block above has ended, so the form is gone and its last entry is in the log.
    EXPECT_THAT(log, ElementsAre("create 3", "destroy 3"));
}

TEST(FormTest, ScreenKnowsTheFormsAndWhichIsActive) {
    EXPECT_EQ(Screen()->Width(), 1920);
    EXPECT_EQ(Screen()->Height(), 1080);
    // Forms may already be registered, so the counts below are relative to this one.
    const int before = Screen()->FormCount();
    auto a = MakeForm<TForm>();
    auto b = MakeForm<TForm>();
    EXPECT_EQ(Screen()->FormCount(), before + 2);
    // New forms are added at the end of the list, which puts the second one at before + 1.
    EXPECT_EQ(Screen()->Forms(before + 1), b.get());
    std::vector<std::string> log;
    a->OnActivate = [&](TObject*) { log.push_back("a on"); };
    a->OnDeactivate = [&](TObject*) { log.push_back("a off"); };
    b->OnActivate = [&](TObject*) { log.push_back("b on"); };
    a->Show();
    b->Show();
    EXPECT_EQ(Screen()->ActiveForm(), b.get());
    EXPECT_TRUE(b->Active());
    b->Hide();
    EXPECT_EQ(Screen()->ActiveForm(), a.get());
    // Showing b turns a off before b comes on, and hiding b brings a back. The hiding of b leaves
    // no entry because b has no OnDeactivate handler.
    EXPECT_THAT(log, ElementsAre("a on", "a off", "b on", "a on"));
    b.reset();
    EXPECT_EQ(Screen()->FormCount(), before + 1);
    a->Hide();
    EXPECT_EQ(Screen()->ActiveForm(), nullptr);
    // A hidden form cannot take the focus.
    EXPECT_THROW(a->SetFocus(), EInvalidOperation);
}

TEST(FormTest, ScreenCursorTurnsTheWaitCursorOnAndOff) {
    ScriptedUser user;
    Screen()->SetCursor(crHourGlass);
    EXPECT_TRUE(user.WaitCursor());
    Screen()->SetCursor(crSQLWait); // still waiting: nothing new
    Screen()->SetCursor(crDefault);
    EXPECT_FALSE(user.WaitCursor());
    // Only changes of state are reported: going from one waiting cursor to another adds nothing,
    // so three assignments give two entries.
    EXPECT_THAT(user.WaitCursorChanges(), ElementsAre(true, false));
    EXPECT_EQ(Screen()->Cursor(), crDefault);
}

TEST(FormTest, AFrameBelongsToTheFormItIsOn) {
    auto form = MakeForm<TForm>();
    auto* frame = NewControl<TFrame>(form.get());
    frame->SetParent(form.get());
    auto* edit = NewControl<TEdit>(frame);
    edit->SetParent(frame);
    EXPECT_EQ(frame->ClassName(), "TFrame");
    // The search climbs past the frame, which is a container but not a form.
    EXPECT_EQ(GetParentForm(edit), form.get());
    edit->SetFocus();
    EXPECT_EQ(form->ActiveControl(), edit);
    form->SetActiveControl(nullptr);
    EXPECT_EQ(form->ActiveControl(), nullptr);
    TEdit loose(nullptr);
    EXPECT_EQ(GetParentForm(&loose), nullptr);
    // For a control without a form, GetParentForm returns null where ValidParentForm raises.
    EXPECT_THROW(ValidParentForm(&loose), EInvalidOperation);
}

TEST(FormTest, ScrollInViewMovesTheChildren) {
    auto form = MakeForm<TForm>();
    auto* box = NewControl<TFrame>(form.get());
    box->SetParent(form.get());
    box->SetBounds(0, 0, 200, 100);
    auto* far = NewControl<TEdit>(form.get());
    far->SetParent(box);
    far->SetBounds(10, 300, 100, 21);
    // The range reaches the lowest edge of the children: 300 + 21 = 321, which exceeds the height
    // of 100 and makes the bar visible.
    EXPECT_EQ(box->VertScrollBar()->Range(), 321);
    EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
    box->ScrollInView(far);
    // Scrolls just far enough to show the bottom edge: 321 - 100 = 221. The child's Top drops by
    // the same amount, 300 - 221 = 79, so it ends exactly at 100.
    EXPECT_EQ(box->VertScrollBar()->Position(), 221);
    EXPECT_EQ(far->Top(), 79);
    // Scrolling shifts the children's actual Top, so going back to 0 must restore the 300.
    box->VertScrollBar()->SetPosition(0);
    EXPECT_EQ(far->Top(), 300);
}

// ---- Dialogs ----

TEST(DialogsTest, MessageDlgShowsTheTypesCaptionIconAndButtons) {
    ScriptedUser user;
    struct Case {
        const char* name;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        int flags;
        const char* caption;
    } cases[] = {
        {"confirm yes/no", mtConfirmation, mbYesNo, MB_YESNO | MB_ICONQUESTION, "Подтверждение"},
        {"warning ok/cancel", mtWarning, mbOKCancel, MB_OKCANCEL | MB_ICONWARNING,
         "Предупреждение"},
        {"error ok", mtError, {mbOK}, MB_OK | MB_ICONERROR, "Ошибка"},
        {"information", mtInformation, {mbOK}, MB_OK | MB_ICONINFORMATION, "Информация"},
        {"yes/no/cancel", mtConfirmation, mbYesNoCancel, MB_YESNOCANCEL | MB_ICONQUESTION,
         "Подтверждение"},
    };
    EXPECT_EQ(MB_ICONSTOP, 0x10);
    EXPECT_EQ(MB_DEFBUTTON2, 0x100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the record of the previous case, so exactly one box is expected below.
        user.ClearShown();
        // The same answer is queued for each case, even for OK/Cancel, as the scripted user does
        // not check it against the buttons offered.
        user.AnswerMessage(IDYES);
        const int answer = MessageDlg("Сохранить изменения?", c.type, c.buttons, 0);
        ASSERT_EQ(user.Shown().size(), 1u);
        EXPECT_EQ(user.Shown()[0].Flags, c.flags);
        EXPECT_EQ(user.Shown()[0].Caption, c.caption);
        if ((c.flags & MB_TYPEMASK) == MB_OK) {
            EXPECT_EQ(answer, IDOK); // acknowledged by itself; the answer waits
        } else {
            EXPECT_EQ(answer, mrYes);
        }
        // Boxes with just an OK button leave the queued answer unused. It is spent on a dummy
        // question, as a leftover would fail the test when the user is destroyed.
        while (user.PendingAnswers() > 0)
            MessageDlg("?", mtConfirmation, mbYesNo, 0);
    }
}

TEST(DialogsTest, PlainMessagesErrorsAndTheApplicationTitle) {
    ScriptedUser user;
    Application()->SetTitle("Зелкор");
    ShowMessage("Расчет выполнен");
    ShowException(Exception("Неверно указан год!"));
    // EAbort shows nothing, which is why five notices and one question appear as four texts less
    // one: it has no entry in the list below.
    Application()->HandleException(EAbort()); // silent
    Application()->HandleException(std::runtime_error("foreign"));
    user.AnswerMessage(IDOK, "Удалить");
    EXPECT_EQ(Application()->MessageBox("Удалить запись?", "", MB_OKCANCEL), IDOK);
    // Application outlives this test, so the title is cleared again.
    Application()->SetTitle("");
    EXPECT_THAT(user.ShownTexts(), ElementsAre("Расчет выполнен", "Неверно указан год!", "foreign",
                                               "Удалить запись?"));
    // The box was given no caption of its own and took the application's title.
    EXPECT_EQ(user.Shown()[3].Caption, "Зелкор");
}

// ---- The scripted user ----

TEST(ApplicationTest, ExeNameIsTheHostsPathElseTheRunningProgram) {
    // The link is resolved to the real path of the running test program, which is what ExeName
    // gives when the host has named none.
    const std::string Running = std::filesystem::canonical("/proc/self/exe").string();
    struct Case {
        const char* name;
        std::string set;
        std::string expected;
    } cases[] = {
        {"nothing set", "", Running},
        {"the host names itself", "/opt/Клиент/bin/client.exe", "/opt/Клиент/bin/client.exe"},
        {"set back to empty", "", Running},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application()->SetExeName(c.set);
        EXPECT_EQ(Application()->ExeName(), c.expected);
    }
}

TEST(ScriptedUserTest, AnswersInOrderMatchingTheirTexts) {
    ScriptedUser user;
    // Answers are taken in the order queued. The first must occur within the text, the second must
    // equal it, and the third sets no condition on it.
    user.AnswerMessage(IDNO, "Удалить расчетную форму", ScriptedUser::TextMatch::Contains)
        .AnswerMessage(IDYES, "Продолжить?", ScriptedUser::TextMatch::Exact)
        .AnswerMessage(IDCANCEL);
    EXPECT_EQ(UserInterface().MessageBox("Удалить расчетную форму \"B1\"?", "", MB_YESNO), IDNO);
    EXPECT_EQ(UserInterface().MessageBox("Продолжить?", "", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(UserInterface().MessageBox("Что угодно", "", MB_OKCANCEL), IDCANCEL);
}

TEST(ScriptedUserTest, OkOnlyBoxesAcknowledgeThemselvesUnlessScripted) {
    ScriptedUser user;
    user.AnswerMessage(IDYES);
    // The waiting IDYES is passed over here, as a box with just an OK button acknowledges itself.
    // The question further down still finds its answer.
    EXPECT_EQ(UserInterface().MessageBox("Сведения", "", MB_OK | MB_ICONINFORMATION), IDOK);
    UserInterface().ShowMessage("Готово");
    EXPECT_EQ(user.PendingAnswers(), 1); // still waiting for the question
    EXPECT_EQ(UserInterface().MessageBox("Вопрос?", "", MB_YESNO), IDYES);

    // An answer scripted for the text of such a box is used, so nothing is left pending.
    user.AnswerMessage(IDOK, "Особое");
    EXPECT_EQ(UserInterface().MessageBox("Особое сообщение", "", MB_OK), IDOK);
    EXPECT_EQ(user.PendingAnswers(), 0);

    // With automatic acknowledgement off, OK boxes and plain messages need an answer too, and the
    // two queued here are both used up.
    user.AutoAcknowledge(false).AnswerMessage(IDOK).AnswerMessage(IDOK);
    UserInterface().MessageBox("Теперь нужен ответ", "", MB_OK);
    UserInterface().ShowMessage("И здесь");
    EXPECT_EQ(user.PendingAnswers(), 0);
}

TEST(ScriptedUserTest, AnUnansweredQuestionFailsAndCancels) {
    ScriptedUser user;
    int answer = 0;
    // The macro passes when the statement reports exactly one non-fatal failure with this text.
    // The call still returns, with IDCANCEL, so the code under test takes its refusing path.
    EXPECT_NONFATAL_FAILURE(answer = UserInterface().MessageBox("Удалить?", "", MB_YESNO),
                            "Message box with no scripted answer: \"Удалить?\"");
    EXPECT_EQ(answer, IDCANCEL);
    user.AutoAcknowledge(false);
    EXPECT_NONFATAL_FAILURE(UserInterface().ShowMessage("Готово"),
                            "Message with no scripted answer");
}

TEST(ScriptedUserTest, AnAnswerWhoseTextDoesNotHoldFailsAndIsUsedUp) {
    ScriptedUser user;
    user.AnswerMessage(IDYES, "Сохранить");
    int answer = 0;
    // The 6 in the text is the value of IDYES. A mismatch does not leave the answer in the queue,
    // so it cannot slip through to a later box.
    EXPECT_NONFATAL_FAILURE(answer = UserInterface().MessageBox("Удалить?", "", MB_YESNO),
                            "met the answer for message box 6 containing \"Сохранить\"");
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(user.PendingAnswers(), 0);
}

TEST(ScriptedUserTest, ModalFormsNeedTheirAnswer) {
    ScriptedUser user;
    auto dialog = MakeForm<TfrmNameDialog>();
    // The name is compared with the form's class name or its Name. This one fits neither, so the
    // answer is used up, a failure is reported and the form is cancelled.
    user.AnswerModal("TfrmOther", [](TCustomForm&) { return mrOk; });
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = dialog->ShowModal(),
                            "met the answer for modal form of \"TfrmOther\"");
    EXPECT_EQ(result, mrCancel);

    user.AnswerModal("frmNameDialog", [](TCustomForm&) { return mrOk; }); // by Name
    EXPECT_EQ(dialog->ShowModal(), mrOk);

    // The queue is empty by now, and the failure names the form by its caption.
    EXPECT_NONFATAL_FAILURE(result = dialog->ShowModal(),
                            "Modal form with no scripted answer: \"Наименование\"");
    EXPECT_EQ(result, mrCancel);
}

TEST(ScriptedUserTest, AFormThatWillNotCloseStopsTheCode) {
    ScriptedUser user;
    auto form = MakeForm<TForm>();
    form->SetCaption("Упрямая");
    form->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
    // The missing answer would cancel the form, but the query refuses that as well. ShowModal then
    // raises instead of looping forever, and the form is hidden on the way out.
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW(form->ShowModal(), Exception),
                            "Modal form with no scripted answer");
    EXPECT_FALSE(form->Visible());
}

TEST(ScriptedUserTest, UnusedAnswersFailWhenTheUserEnds) {
    // The user lives inside the lambda, so its destructor, which reports unused answers, runs
    // while the macro is collecting failures.
    EXPECT_NONFATAL_FAILURE(([] {
                                ScriptedUser user;
                                user.AnswerMessage(IDYES, "Удалить");
                            }()),
                            "Scripted answer never used: message box 6 containing \"Удалить\"");
}

TEST(ScriptedUserTest, PutsThePreviousUserBack) {
    // Holds only if earlier tests have put back what they replaced.
    EXPECT_FALSE(UserInterfaceInstalled());
    {
        ScriptedUser outer;
        {
            ScriptedUser inner;
            // Users nest: the newest one is current, and its destruction makes the one before it
            // current again.
            EXPECT_EQ(&UserInterface(), &inner);
        }
        EXPECT_EQ(&UserInterface(), &outer);
    }
    EXPECT_FALSE(UserInterfaceInstalled());
}

TEST(ScriptedUserTest, FindLooksThroughOwnedComponents) {
    auto form = MakeForm<TForm>();
    auto* frame = NewControl<TFrame>(form.get());
    frame->SetName("frDateKind");
    // The edit is owned by the frame and has no parent, so the search must descend through owners
    // rather than through the visual tree. Names are matched without regard to case.
    auto* edit = NewControl<TEdit>(frame);
    edit->SetName("edtYear");
    EXPECT_EQ(&ScriptedUser::Find<TEdit>(*form, "EDTYEAR"), edit);
    // Find returns a reference and has no null to give back, so a component of the wrong type is
    // reported as a failure and then raised as an exception.
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW(ScriptedUser::Find<TButton>(*form, "edtYear"), Exception),
                            "\"edtYear\" in TForm is a TEdit");
}

} // namespace
