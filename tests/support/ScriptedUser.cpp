/*
 * Stands in for the person at the screen by serving boxes, messages and modal forms from one
 * shared queue of answers. Because message and modal answers share that queue, their relative
 * order matters: an answer of the wrong kind at the front blocks those behind it. What is shown is
 * logged in FShown whether or not an answer was found, so a test can inspect it after a failure.
 * Idle actions have a queue of their own, consumed by ProcessMessages. Press and FindOwned let a
 * test or a modal script work the controls of a form.
 */
#include "tests/support/ScriptedUser.h"

#include "platform/rtl/StrUtils.h"

#include <memory>
#include <utility>

namespace {

// The mask drops the icon and other modifier bits and leaves the button set. With the Win32
// values, an error icon on an OK box is 0x10 and masks to 0, which is MB_OK, while a Yes/No
// question is 0x24 and masks to 4.
bool IsOkOnly(int Flags) {
    return (Flags & MB_TYPEMASK) == MB_OK;
}

} // namespace

// The deleter does nothing because the test owns this object, and the scope must not delete it.
// FScope is the last member, so the queues and logs exist before the user is installed and outlive
// its removal.
ScriptedUser::ScriptedUser()
    : FScope(std::shared_ptr<IUserInterface>(this, [](IUserInterface*) {})) {}

ScriptedUser::~ScriptedUser() {
    for (const TAnswer& A : FAnswers)
        ADD_FAILURE() << "Scripted answer never used: " << A.Describe();
    if (!FIdleActions.empty())
        ADD_FAILURE() << FIdleActions.size() << " idle action(s) never taken";
}

ScriptedUser& ScriptedUser::AtIdle(std::function<void()> Action) {
    FIdleActions.push_back(std::move(Action));
    return *this;
}

void ScriptedUser::ProcessMessages() {
    // Steps without an action are counted too.
    ++FIdleSteps;
    if (FIdleActions.empty())
        return;
    // Taken before it runs: an action that makes the application idle again
    // meets the next one, not itself.
    std::function<void()> Action = std::move(FIdleActions.front());
    FIdleActions.pop_front();
    Action();
}

// Names an answer in failure texts, for instance: message box 6 containing "Удалить", where 6 is
// IDYES.
std::string ScriptedUser::TAnswer::Describe() const {
    std::string S = Modal ? "modal form" : "message box " + std::to_string(Answer);
    if (!Text.empty())
        S += Modal ? " of \"" + Text + "\""
                   : (Match == TextMatch::Exact ? " for \"" : " containing \"") + Text + "\"";
    return S;
}

ScriptedUser& ScriptedUser::AnswerMessage(int Answer) {
    return AnswerMessage(Answer, std::string());
}

ScriptedUser& ScriptedUser::AnswerMessage(int Answer, const std::string& Text, TextMatch Match) {
    TAnswer A;
    A.Answer = Answer;
    A.Text = Text;
    A.Match = Match;
    FAnswers.push_back(std::move(A));
    return *this;
}

ScriptedUser& ScriptedUser::AnswerModal(ModalScript Script) {
    return AnswerModal(std::string(), std::move(Script));
}

ScriptedUser& ScriptedUser::AnswerModal(const std::string& Form, ModalScript Script) {
    TAnswer A;
    A.Modal = true;
    A.Text = Form;
    A.Script = std::move(Script);
    FAnswers.push_back(std::move(A));
    return *this;
}

ScriptedUser& ScriptedUser::AutoAcknowledge(bool Value) {
    FAutoAcknowledge = Value;
    return *this;
}

std::vector<std::string> ScriptedUser::ShownTexts() const {
    std::vector<std::string> Texts;
    for (const TShown& S : FShown)
        Texts.push_back(S.Text);
    return Texts;
}

// An empty condition fits any text; otherwise the comparison is case-sensitive.
bool ScriptedUser::TextFits(const TAnswer& A, const std::string& Text) const {
    if (A.Text.empty())
        return true;
    return A.Match == TextMatch::Exact ? Text == A.Text : Text.find(A.Text) != std::string::npos;
}

// An answer without a text condition is refused here, so a self-acknowledged box cannot eat the
// answer meant for a later question.
bool ScriptedUser::TakeFittingMessage(const std::string& Text, int& Answer) {
    if (FAnswers.empty() || FAnswers.front().Modal || FAnswers.front().Text.empty() ||
        !TextFits(FAnswers.front(), Text))
        return false;
    Answer = FAnswers.front().Answer;
    FAnswers.pop_front();
    return true;
}

int ScriptedUser::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
    TShown Entry;
    Entry.Kind = ShownKind::MessageBox;
    Entry.Text = Text;
    Entry.Caption = Caption;
    Entry.Flags = Flags;
    int Answer = IDCANCEL;
    // With a Yes for "Удалить" at the front, an OK-only box "Готово" gets IDOK and leaves that
    // answer queued for the question to come.
    if (FAutoAcknowledge && IsOkOnly(Flags)) {
        if (!TakeFittingMessage(Text, Answer))
            Answer = IDOK;
    } else if (FAnswers.empty() || FAnswers.front().Modal) {
        ADD_FAILURE() << "Message box with no scripted answer: \"" << Text << "\" (flags " << Flags
                      << ")";
    } else {
        // The answer leaves the queue before its text is checked, so a mismatch costs one answer
        // and the box keeps IDCANCEL.
        const TAnswer A = std::move(FAnswers.front());
        FAnswers.pop_front();
        if (TextFits(A, Text))
            Answer = A.Answer;
        else
            ADD_FAILURE() << "Message box \"" << Text << "\" met the answer for " << A.Describe();
    }
    Entry.Answer = Answer;
    FShown.push_back(std::move(Entry));
    return Answer;
}

void ScriptedUser::ShowMessage(const std::string& Text) {
    TShown Entry;
    Entry.Kind = ShownKind::Message;
    Entry.Text = Text;
    FShown.push_back(Entry);
    int Answer = 0;
    // The fitting answer is tried first, so it is used up even when automatic acknowledgement
    // would have let the message pass.
    if (TakeFittingMessage(Text, Answer) || FAutoAcknowledge)
        return;
    if (FAnswers.empty() || FAnswers.front().Modal) {
        ADD_FAILURE() << "Message with no scripted answer: \"" << Text << "\"";
        return;
    }
    const TAnswer A = std::move(FAnswers.front());
    FAnswers.pop_front();
    if (!TextFits(A, Text))
        ADD_FAILURE() << "Message \"" << Text << "\" met the answer for " << A.Describe();
}

int ScriptedUser::RunModal(TCustomForm& Form) {
    TShown Entry;
    Entry.Kind = ShownKind::ModalForm;
    Entry.Text = Form.Caption();
    Entry.FormClass = Form.ClassName();
    Entry.FormName = Form.Name();
    // An index, not a reference, because a script that shows more makes FShown grow and may move
    // its entries.
    const size_t Index = FShown.size();
    FShown.push_back(Entry);

    if (FAnswers.empty() || !FAnswers.front().Modal) {
        // The first unanswered showing returns mrCancel and remembers the form. If the same form
        // comes back still unanswered, it refused to close, and throwing breaks what would be an
        // endless loop. A modal answer taken in between resets the memory.
        if (FUnansweredForm == &Form) {
            FUnansweredForm = nullptr;
            throw Exception("Scripted user: the modal form \"" + Form.Caption() +
                            "\" does not close and has no answer left");
        }
        FUnansweredForm = &Form;
        ADD_FAILURE() << "Modal form with no scripted answer: \"" << Form.Caption() << "\" ("
                      << Form.ClassName() << ")";
        FShown[Index].Answer = mrCancel;
        return mrCancel;
    }
    FUnansweredForm = nullptr;
    // Taken off the queue before the script runs, so a form opened from inside the script meets
    // the next answer.
    const TAnswer A = std::move(FAnswers.front());
    FAnswers.pop_front();
    if (!A.Text.empty() && !SameText(A.Text, Form.ClassName()) && !SameText(A.Text, Form.Name())) {
        ADD_FAILURE() << "Modal form \"" << Form.Caption() << "\" (" << Form.ClassName()
                      << ") met the answer for " << A.Describe();
        FShown[Index].Answer = mrCancel;
        return mrCancel;
    }
    const int Result = A.Script ? A.Script(Form) : mrCancel;
    // The script may have shown more; the entry stays where the form came.
    FShown[Index].Answer = Result;
    return Result;
}

void ScriptedUser::ShowException(const Exception& E) {
    TShown Entry;
    Entry.Kind = ShownKind::Exception;
    Entry.Text = E.Message();
    FShown.push_back(std::move(Entry));
}

void ScriptedUser::ShowReport(const std::string& Path) {
    TShown Entry;
    Entry.Kind = ShownKind::Report;
    Entry.Text = Path;
    FShown.push_back(std::move(Entry));
}

void ScriptedUser::SetWaitCursor(bool Wait) {
    FWaitCursor = Wait;
    // Repeated requests for the same state are logged too, so unbalanced calls show up.
    FWaitCursorChanges.push_back(Wait);
}

bool ScriptedUser::Press(TControl& Control) {
    try {
        Control.ClickByUser();
        return true;
    } catch (const Exception& E) {
        Application()->HandleException(E);
        return false;
    }
}

// Searches depth first, but a component's direct children are tried before anything deeper. Among
// siblings, a match deep inside the first wins over one deep inside the second.
TComponent* ScriptedUser::FindOwned(TComponent& Root, const std::string& Name) {
    if (TComponent* Direct = Root.FindComponent(Name))
        return Direct;
    for (int i = 0; i < Root.ComponentCount(); ++i)
        if (TComponent* Deep = FindOwned(*Root.Components(i), Name))
            return Deep;
    return nullptr;
}

void ScriptedUser::FailFind(TComponent& Root, const std::string& Name, TComponent* Found) {
    const std::string Where = Root.Name().empty() ? Root.ClassName() : Root.Name();
    const std::string What = Found == nullptr
                                 ? "no component \"" + Name + "\" in " + Where
                                 : "\"" + Name + "\" in " + Where + " is a " + Found->ClassName();
    ADD_FAILURE() << "ScriptedUser::Find: " << What;
    // Find dereferences its pointer right after this call, so control must not return.
    throw Exception("ScriptedUser::Find: " + What);
}
