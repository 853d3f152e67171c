/*
 * Drives the zelcor library from a text script: it loads the shared object, registers it, and
 * gives it an in-process server, a console user and settings. RunScript cuts the script into a
 * verb and its rest, and RunLine applies them to the current object, the picker or the server.
 * Answers are queued on the console user before the line whose window, question or error uses them
 * up. The library's requests pass through the faulting channel, while listings and raw requests of
 * the script go straight to the server. An unexpected message or an answer left over makes the run
 * fail.
 */
#include "tools/zchost/ZcHost.h"
#include "tools/zchost/ZcHostText.h"

#include "tools/zchost/ConversionOwner.h"
#include "platform/analysis/Ccfunctiondlg.h"
#include "platform/com/ComInterfaces.h"
#include "platform/com/ComObject.h"
#include "platform/com/DllEntryPoints.h"
#include "platform/host/Clientobject.h"
#include "platform/host/HostClasses.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/reports/Tzexcelrep.h"
#include "platform/server/RequestKeys.h"
#include "platform/server/ServerFaults.h"
#include "platform/spreadsheet/SpreadsheetHost.h"
#include "platform/spreadsheet/Spreadsheetdoc.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "server/SeedBudgets.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <utility>

#include <dlfcn.h>

namespace {

using ZcHostText::Assignments;
using ZcHostText::Lower;
using ZcHostText::SplitWord;
using ZcHostText::Trimmed;

// Serialises the node with its subtree and without added line breaks or indents, so no whitespace
// gets into the request that was not in the tree.
std::string ElementText(const pugi::xml_node& Node) {
    std::ostringstream Out;
    Node.print(Out, "", pugi::format_raw);
    return Out.str();
}

// Record XML one element a line, children indented, as a reader follows it;
// text that does not parse is printed as it is.
std::string IndentedXml(const std::string& Text) {
    pugi::xml_document Doc;
    // The extra flag keeps blanks that are an element's sole content, so a value of one space
    // survives, while the whitespace between elements is dropped and cannot disturb the new
    // indents.
    if (!Doc.load_string(Text.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single) ||
        !Doc.document_element())
        return Text;
    std::ostringstream Out;
    Doc.document_element().print(Out, "  ", pugi::format_indent);
    std::string Result = Out.str();
    // pugixml ends indented output with a line break and the caller writes its own, so one is
    // taken off.
    if (!Result.empty() && Result.back() == '\n')
        Result.pop_back();
    return Result;
}

std::string ReadFile(const std::filesystem::path& Path) {
    // Binary mode hands the bytes on as they are in the file, line ends included.
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        throw Exception("Файл не найден: " + Path.string());
    std::ostringstream Out;
    // Copying an empty file inserts nothing and sets the stream's fail bit, but str() still
    // returns an empty string, so an empty file is not an error here.
    Out << In.rdbuf();
    return Out.str();
}

// Why the script stopped; names the line.
class EScriptError : public Exception {
public:
    using Exception::Exception;
};

// Shared by the answer verb, the prompt and ButtonName. The order here is also the order of the
// words at the prompt: a Yes/No/Cancel box asks "cancel|yes|no", whatever order BoxButtons
// returns. A new button needs an entry here before a script can name it.
const struct {
    const char* Word;
    const char* Russian; // what the user at the prompt may type instead
    int Button;
} Buttons[] = {{"ok", "ок", IDOK},          {"cancel", "отмена", IDCANCEL},
               {"abort", "прервать", IDABORT}, {"retry", "повтор", IDRETRY},
               {"ignore", "пропустить", IDIGNORE}, {"yes", "да", IDYES},
               {"no", "нет", IDNO}};

// The buttons of a message box's kind.
std::vector<int> BoxButtons(int Flags) {
    // The kind sits in the low bits next to the icon bits, so it is masked out first: MB_YESNO
    // with MB_ICONQUESTION is 0x24 and leaves 0x04, which gives yes and no. A kind without a case
    // gets a lone OK.
    switch (Flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

// Turns a button code back into its script word for the transcript; a code that is not in the
// table is printed as its number.
std::string ButtonName(int Button) {
    for (const auto& B : Buttons)
        if (B.Button == Button)
            return B.Word;
    return std::to_string(Button);
}

// Host class names the library's forms open pickers and documents by; areas
// whose objects take their reference from the name they were made by open
// their module by it too.
const struct {
    // The name a form asks the kernel for. One name can stand for several coclasses, told apart by
    // the kind they are registered under in RegisterLibraryClasses: ZC_VER asked for as a
    // reference is ZCVerReference, and asked for as a document is ZCVerDocument.
    const char* HostName;
    // Registered under kkAny. A null here or in the two fields below means the name has no class
    // of that kind, and the entry is skipped.
    const char* Module;
    const char* Reference;
    const char* Document;
} LibraryHostNames[] = {
    {"ZC_FUND", nullptr, "ZCFundReference", "ZCFundDocument"},
    {"ZC_BUDGET", nullptr, "ZCBudgetReference", "ZCBudgetDocument"},
    {"ZC_BUDGGROUP", nullptr, "ZCBudgGroupReference", "ZCBudgGroupDocument"},
    {"ZC_VER", nullptr, "ZCVerReference", "ZCVerDocument"},
    {"ZC_PARAMVALTYPE", "ZCParamValTypeModule", "ZCParamValTypeReference", "ZCParamValTypeDocument"},
    {"ZC_SRCREFKIND", "ZCSrcRefKindModule", "ZCSrcRefKindReference", "ZCSrcRefKindDocument"},
    {"ZC_SRCPARAMVAL", "ZCSrcParamValModule", "ZCSrcParamValReference", "ZCSrcParamValDocument"},
    {"ZC_SUBFINDOCLINE", nullptr, nullptr, "ZCSubFinDocLineDocument"},
    {"ZC_SUBVENTIONFK", nullptr, nullptr, "ZCSubventionFKDocument"},
    {"ZC_SUBSIDYFSSR", nullptr, nullptr, "ZCSubsidyFSSRDocument"},
    // The value-line document the record document's lines frame opens.
    {"ZC_SRCPARAMVAL_Line", nullptr, nullptr, "ZCSrcParamValDocumentLine"},
    // The add-column dialogs of calculation books, by the names the book and
    // its column list open them under, and the column list and template record.
    {"PARAMVAL_XL_REF", nullptr, "ParamValRefExcelReference", nullptr},
    {"SRCPARAMVAL_XL_REF", nullptr, "SrcParamValRefExcelReference", nullptr},
    {"ARM_FFP_XL_REF", nullptr, "ARMFFPRefExcelReference", nullptr},
    {"PLANINREF_XL_REF", nullptr, "PlanInRefExcelReference", nullptr},
    {"PLANINDOCUMENT_XL_REF", nullptr, "PlanInDocRefExcelReference", nullptr},
    {"PLANINPROGDOC_XL_REF", nullptr, "PlanInProgDocRefExcelReference", nullptr},
    {"ZC_SUBVENTION_XL_REF", nullptr, "ZCSubventionExcelAddRefReference", nullptr},
    {"ZC_SUBSIDY_XL_REF", nullptr, "ZCSubsidyExcelAddRefReference", nullptr},
    {"ZC_ASSREQ_XL_REF", nullptr, "AssReqExcelAddRefReference", nullptr},
    {"ZC_ASSREF_XL_REF", nullptr, "AssRefExcelAddRefReference", nullptr},
    {"ZC_INVPROJ_XL_REF", nullptr, "ZCInvProjRefExcelReference", nullptr},
    {"ZCEXCELREFREFERENCE", nullptr, "ZCExcelRefReference", nullptr},
    {"ZC_EXCELTEMPLATEDOC", nullptr, nullptr, "ZCExcelTemplateDocument"},
    // The calculation book a module's Excel helper opens.
    {"ZC_EXCELDOC", nullptr, nullptr, "ZCExcelDocument"},
};

// Between the library and the server while a form's action runs: puts the
// script's save context on perform requests and notes the records saved.
class TSaveWatch : public IServerChannel {
public:
    // Wraps another channel for the length of one RunFormAction call. Context holds the attributes
    // to add, as name and value pairs.
    TSaveWatch(std::shared_ptr<IServerChannel> Server,
               std::vector<std::pair<std::string, std::string>> Context)
        : FServer(std::move(Server)), FContext(std::move(Context)) {}

    // Goes through Deliver with an empty envelope, so requests made by either call are watched.
    std::string Execute(const std::string& RequestXml) override {
        return Deliver(RequestXml, TRequestEnvelope{});
    }
    std::string Deliver(const std::string& RequestXml, const TRequestEnvelope& Envelope) override {
        pugi::xml_document Request;
        // Just a REFERENCE request with action="perform" counts as a save. Text that does not
        // parse fails the first test and is passed on unchanged, so the wrapped channel answers
        // for it. pugixml returns empty strings for a missing name or attribute, which keeps the
        // comparisons valid.
        const bool Perform = Request.load_string(RequestXml.c_str()) &&
                             std::string_view(Request.document_element().name()) == "REFERENCE" &&
                             std::string_view(Request.document_element().attribute("action").value()) ==
                                 "perform";
        if (!Perform)
            return FServer->Deliver(RequestXml, Envelope);
        std::string Text = RequestXml;
        // Without context the request goes on byte for byte; it is written out anew just when
        // there are attributes to add.
        if (!FContext.empty()) {
            pugi::xml_node Root = Request.document_element();
            // An attribute the form has already put on the request wins: with YEAR=2024 in the
            // script and YEAR="2023" in the request, 2023 is sent.
            for (const auto& [Name, Value] : FContext)
                if (!Root.attribute(Name.c_str()))
                    Root.append_attribute(Name.c_str()) = Value.c_str();
            std::ostringstream Out;
            Root.print(Out, "", pugi::format_raw);
            Text = Out.str();
        }
        std::string Reply = FServer->Deliver(Text, Envelope);
        // A reply whose root element has an ID is noted as a saved record: <ZC_FUND ID="5"
        // VERSION="2"/> becomes "ZC_FUND ID=5 VERSION=2". A reply without ID, or one that does not
        // parse, adds nothing, and when Deliver throws this point is not reached. The reply itself
        // is returned untouched.
        pugi::xml_document Saved;
        if (Saved.load_string(Reply.c_str()))
            if (const pugi::xml_node S = Saved.document_element(); S.attribute("ID"))
                FSaved.push_back(std::string(S.name()) + " ID=" + S.attribute("ID").value() +
                                 " VERSION=" + S.attribute("VERSION").value());
        return Reply;
    }
    // The envelope is forwarded unchanged, so the wrapped channel is the one that knows whether
    // replay keys travel with it.
    bool CarriesReplayKeys() const override { return FServer->CarriesReplayKeys(); }
    const std::vector<std::string>& Saved() const { return FSaved; }

private:
    // In RunFormAction this is the faulting channel, not the server itself, so failures ordered by
    // the script still strike requests made during an action.
    std::shared_ptr<IServerChannel> FServer;
    std::vector<std::pair<std::string, std::string>> FContext;
    // In the order the replies came; one action may save several records, and the caller prints a
    // line for each entry.
    std::vector<std::string> FSaved;
};

// How a form command finds an object's form: a child by its name, the others
// by their class name.
std::string FormKey(IClientObject& Obj) {
    // The library looks the form up by this text, so the commands for the current object, the
    // child verb and the state listing must all build it here.
    return Obj.Name().empty() ? Obj.ClassName() : Obj.Name();
}

} // namespace

// ---- TConsoleUser ----

TConsoleUser::TConsoleUser(std::ostream& Out, bool Interactive, std::istream& In)
    : FOut(Out), FInteractive(Interactive), FIn(In) {}

// Passes the book through a file: writes the bytes, prints the path, lets the user work on it when
// there is a prompt, and returns what the file holds afterwards. Folder must exist already; the
// editor callback set in the constructor sees to that.
std::vector<uint8_t> TConsoleUser::EditWorkbook(const std::vector<uint8_t>& Book,
                                               const std::filesystem::path& Folder) {
    // The counter gives every book of a run its own name, calcbook-1.xlsx and then
    // calcbook-2.xlsx, so a later book does not overwrite one the user may still have open.
    const std::filesystem::path File = Folder / ("calcbook-" + std::to_string(++FWorkbooks) + ".xlsx");
    {
        // The inner block closes the stream before the path is announced, so the buffered bytes
        // have left the stream when the user or the reader below opens the file.
        std::ofstream Out(File, std::ios::binary | std::ios::trunc);
        Out.write(reinterpret_cast<const char*>(Book.data()), std::streamsize(Book.size()));
        if (!Out)
            throw Exception("Книга не записана: " + File.string());
    }
    FOut << "workbook: " << File.string() << "\n";
    if (FInteractive) {
        FOut << "Отредактируйте книгу, сохраните её и нажмите Enter> " << std::flush;
        std::string Ignored;
        // The typed text does not matter, the line end is the signal. When the input has ended,
        // getline returns at once and the file is read as it stands.
        std::getline(FIn, Ignored);
    }
    // The file is opened afresh by name after the wait, so a file that a spreadsheet program has
    // replaced with a new one is read in its new form.
    std::ifstream In(File, std::ios::binary);
    if (!In)
        throw Exception("Книга не прочитана: " + File.string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Describes a box in words for the transcript. Kind and icon are separate bit fields, so each has
// its own switch: MB_YESNO with MB_ICONWARNING gives "Да/Нет, предупреждение", and a box without
// an icon gets its buttons alone.
std::string TConsoleUser::FlagsText(int Flags) {
    std::string Text;
    switch (Flags & MB_TYPEMASK) {
    case MB_OKCANCEL: Text = "ОК/Отмена"; break;
    case MB_ABORTRETRYIGNORE: Text = "Прервать/Повтор/Пропустить"; break;
    case MB_YESNOCANCEL: Text = "Да/Нет/Отмена"; break;
    case MB_YESNO: Text = "Да/Нет"; break;
    case MB_RETRYCANCEL: Text = "Повтор/Отмена"; break;
    default: Text = "ОК"; break;
    }
    switch (Flags & MB_ICONMASK) {
    case MB_ICONERROR: Text += ", ошибка"; break;
    case MB_ICONQUESTION: Text += ", вопрос"; break;
    case MB_ICONWARNING: Text += ", предупреждение"; break;
    case MB_ICONINFORMATION: Text += ", информация"; break;
    default: break;
    }
    return Text;
}

// Records that the script had no answer and lets the library go on as if the user had cancelled.
// Nothing is thrown here: RunScript compares the count before and after a line and stops the
// script there. Window callers drop the returned IDCANCEL through a comma expression and return
// mrCancel instead.
int TConsoleUser::Unanswered(const std::string& What) {
    ++FUnexpected;
    // Empties the reason left by an earlier Refuse, so RunScript falls back to its general wording
    // instead of naming an old fault.
    FFault.clear();
    FOut << "  !! неожиданно: " << What << "\n";
    return IDCANCEL;
}

// Counts like Unanswered, but keeps the reason, which RunScript then prints with the script line.
// Used where the script did give an answer that the window cannot carry out.
void TConsoleUser::Refuse(const std::string& Why) {
    ++FUnexpected;
    FFault = Why;
    FOut << "  !! " << Why << "\n";
}

// Asks until the user names a button the box really has. The loop ends with that button or with
// the end of the input.
int TConsoleUser::AskAtPrompt(int Flags) {
    const std::vector<int> Offered = BoxButtons(Flags);
    std::string Words;
    for (const auto& B : Buttons)
        if (std::find(Offered.begin(), Offered.end(), B.Button) != Offered.end())
            Words += std::string(Words.empty() ? "" : "|") + B.Word;
    for (;;) {
        FOut << "  ответ (" << Words << ")> " << std::flush;
        std::string Line;
        // At the end of the input getline fails again and again, so without this return the loop
        // would print the prompt forever.
        if (!std::getline(FIn, Line))
            return Unanswered("ввод окончен, вопрос остался без ответа");
        const std::string Word = AnsiLowerCase(Trimmed(Line));
        // Either language is accepted, but the button must be among those offered: "yes" typed at
        // an OK/Cancel box is reported as not understood and asked again.
        for (const auto& B : Buttons)
            if ((Word == B.Word || Word == B.Russian) &&
                std::find(Offered.begin(), Offered.end(), B.Button) != Offered.end())
                return B.Button;
        FOut << "  ответ не понят: " << Trimmed(Line) << "\n";
    }
}

int TConsoleUser::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
    // A box without a caption is titled by its kind, as the runtime's message dialogs are.
    std::string Title = Caption;
    if (Title.empty())
        switch (Flags & MB_ICONMASK) {
        case MB_ICONERROR: Title = "Ошибка"; break;
        case MB_ICONQUESTION: Title = "Подтверждение"; break;
        case MB_ICONWARNING: Title = "Предупреждение"; break;
        case MB_ICONINFORMATION: Title = "Информация"; break;
        default: Title = "Сообщение"; break;
        }
    FOut << "  [" << Title << "] " << Text << " {" << FlagsText(Flags) << "}\n";
    // A scripted answer comes before the prompt, also in an interactive run. Just the front of the
    // queue is looked at: a choose or an expected error waiting there is not skipped, so answers
    // have to be queued in the order the questions come.
    if (!FAnswers.empty() && FAnswers.front().Kind == TUserAnswer::akButton) {
        const int Button = FAnswers.front().Button;
        FAnswers.pop_front();
        FOut << "  > " << ButtonName(Button) << "\n";
        return Button;
    }
    if (FInteractive)
        return AskAtPrompt(Flags);
    return Unanswered("вопрос без ответа в сценарии");
}

void TConsoleUser::ShowMessage(const std::string& Text) {
    FOut << "  [сообщение] " << Text << "\n";
    // A plain message can be acknowledged with ok and nothing else. Another button at the front
    // stays queued for the question it was meant for, and the message counts as unexpected unless
    // the run is interactive, where it passes without waiting.
    if (!FAnswers.empty() && FAnswers.front().Kind == TUserAnswer::akButton &&
        FAnswers.front().Button == IDOK) {
        FAnswers.pop_front();
        FOut << "  > ok\n";
        return;
    }
    if (!FInteractive)
        Unanswered("сообщение без ответа в сценарии");
}

// Takes the place of the modal loop: instead of waiting for clicks it takes the front answer from
// the queue, works the form accordingly and returns the modal result the caller would have got.
// Message dialogs, windows closed by a button, cancelled windows and row pickers are told apart in
// that order.
int TConsoleUser::RunModal(TCustomForm& Form) {
    // A message dialog with buttons of its own is answered like a message box.
    if (auto* Dialog = dynamic_cast<TMessageForm*>(&Form)) {
        FOut << "  [" << Form.Caption() << "] " << Dialog->Message()->Caption() << "\n";
        // The comma expression records the missing answer and then returns mrCancel. The form
        // stays untouched.
        if (FAnswers.empty() || FAnswers.front().Kind != TUserAnswer::akButton)
            return Unanswered("вопрос без ответа в сценарии"), int(mrCancel);
        const int Button = FAnswers.front().Button;
        FAnswers.pop_front();
        // The search serves the transcript: it prints the caption the dialog itself gives to the
        // answered button. The result is the answered code.
        for (int I = 0; I < Dialog->ComponentCount(); ++I)
            if (auto* B = dynamic_cast<TButton*>(Dialog->Components(I)); B && B->ModalResult() == Button)
                FOut << "  > " << B->Caption() << "\n";
        return Button;
    }
    FOut << "  [окно] " << Form.Caption() << "\n";
    // An expected error at the front is no answer to a window, so it stays in the queue and the
    // window is reported.
    if (FAnswers.empty() || (FAnswers.front().Kind != TUserAnswer::akChoose &&
                             FAnswers.front().Kind != TUserAnswer::akCancelForm &&
                             FAnswers.front().Kind != TUserAnswer::akButton))
        return Unanswered("окно без ответа в сценарии"), int(mrCancel);
    // Copied, not referenced, because the pop below destroys the queue's front entry. It is popped
    // before the form is worked, so that windows and questions opened by the form find their own
    // answers at the front.
    const TUserAnswer Answer = FAnswers.front();
    FAnswers.pop_front();
    // A window without rows to choose (a document, a dialog) is closed with the button answered.
    if (Answer.Kind == TUserAnswer::akButton) {
        FOut << "  > " << ButtonName(Answer.Button) << "\n";
        if (auto* Document = dynamic_cast<TStdObjectForm*>(&Form);
            Document != nullptr && Answer.Button == IDOK) {
            try {
                // Runs the document's own OK action instead of just returning IDOK, so its checks
                // and its save take place. Questions it raises come back into MessageBox or
                // RunModal and use up the next queued answers.
                Document->OKAction->Execute();
            } catch (const Exception& E) {
                // An error of the action ends the window's turn: it is shown, matched against a
                // queued expect-error, and the window counts as cancelled.
                ShowException(E);
                return mrCancel;
            }
            // mrNone means the action ran but did not close the form, for instance after a check
            // refused the data. There is no second turn for the user here, so it is returned as
            // mrCancel.
            return Document->ModalResult() == mrNone ? int(mrCancel) : Document->ModalResult();
        }
        // The button code is returned as the modal result as it is, which relies on the two
        // numberings agreeing, as the comparison with ModalResult in the message dialog branch
        // does too.
        return Answer.Button;
    }
    if (Answer.Kind == TUserAnswer::akCancelForm) {
        FOut << "  > отмена\n";
        return mrCancel;
    }
    // A window that can mark rows offers this interface; any other form is tried as a dialog with
    // a reference edit.
    auto* Handler = dynamic_cast<IAdvancedReferenceHandler*>(&Form);
    if (Handler == nullptr)
        return ChooseThroughEdit(Form, Answer);
    Handler->SelectRows(Answer.Text);
    // The window is asked what it has really marked, because marking an identifier it does not
    // hold need not fail.
    const std::string Marked = Handler->GetSelectedRows();
    // An identifier the window does not hold is the script's mistake: nothing is chosen.
    TStringList Asked, Found, Missing;
    Asked.SetCommaText(Answer.Text);
    Found.SetCommaText(Marked);
    // With "1,2,9" asked and "1,2" marked, Missing becomes "9" and the whole choice is refused.
    // Empty items are passed over, and the order of the identifiers does not matter.
    for (int I = 0; I < Asked.Count(); ++I)
        if (const std::string ID = Trimmed(Asked[I]); !ID.empty() && Found.IndexOf(ID) < 0)
            Missing.Add(ID);
    if (Missing.Count() > 0) {
        // Takes back the marks that did succeed, so that no partial choice stays behind in a
        // window that is reported as cancelled.
        Handler->SelectRows("");
        Refuse("в окне \"" + Form.Caption() + "\" нет строк с ID " + Missing.CommaText() +
               ", ничего не выбрано");
        return mrCancel;
    }
    FOut << "  > выбрано: " << (Marked.empty() ? "(ничего)" : Marked) << "\n";
    // The window's OK: the marked rows become the picker's result.
    return Handler->Select() ? int(mrOk) : int(mrCancel);
}

// A dialog whose one reference edit opens its picker within the dialog's
// turn: the user presses the edit's button, chooses there, then OK.
int TConsoleUser::ChooseThroughEdit(TCustomForm& Form, const TUserAnswer& Answer) {
    // Both must be found before anything is pressed: the edit that opens the picker and the
    // dialog's default button that accepts its result.
    TCustomReferenceEdit* Edit = nullptr;
    TButton* Default = nullptr;
    for (int I = 0; I < Form.ComponentCount(); ++I) {
        if (auto* E = dynamic_cast<TCustomReferenceEdit*>(Form.Components(I)); E && E->ModalPicker()) {
            // With two such edits the answer does not say which one is meant, so the dialog is
            // given up instead of filling the first.
            if (Edit != nullptr)
                return Unanswered("в окне несколько полей выбора"), int(mrCancel);
            Edit = E;
        }
        if (auto* B = dynamic_cast<TButton*>(Form.Components(I)); B && B->Default())
            Default = B;
    }
    if (Edit == nullptr || Default == nullptr)
        return Unanswered("в окне нельзя выбрать строки"), int(mrCancel);
    FOut << "  > кнопка поля " << Edit->Name() << "\n";
    // The answer was already popped by RunModal. It goes back to the front because the click below
    // opens the picker, which calls RunModal again, and that inner call uses it up on the picker's
    // rows.
    FAnswers.push_front(Answer);
    Edit->EditButtonClickByUser();
    // An edit still empty after its picker closed means nothing was chosen there, so OK is not
    // pressed.
    if (Edit->IsEmpty())
        return mrCancel;
    FOut << "  > " << Default->Caption() << "\n";
    // Clears a result left from before, so the value read after the click can come from the button
    // alone. If the dialog refuses to close, the result stays mrNone and is returned as mrCancel.
    Form.SetModalResult(mrNone);
    Default->Click();
    return Form.ModalResult() == mrNone ? int(mrCancel) : Form.ModalResult();
}

// Reached when an error is shown to the user instead of being thrown to the host. A matching
// expect-error at the front is used up; otherwise the error counts as unexpected and stops the
// script after this line.
void TConsoleUser::ShowException(const Exception& E) {
    FOut << "  [ошибка] " << E.Message() << "\n";
    if (!TakeExpectedError(E.Message()))
        Unanswered("ошибка");
}

void TConsoleUser::SetWaitCursor(bool) {}

void TConsoleUser::ShowReport(const std::string& Path) {
    FOut << "  отчет: " << Path << "\n";
}

void TConsoleUser::TaskLogLine(const std::string& Line) {
    FOut << "  | " << Line << "\n";
}

// A negative position is the signal that the progress bar is hidden; Min and Max are not printed
// then.
void TConsoleUser::TaskProgress(int Position, int Min, int Max) {
    if (Position < 0)
        FOut << "  прогресс скрыт\n";
    else
        FOut << "  прогресс: " << Position << " (" << Min << ".." << Max << ")\n";
}

// Uses up the front answer when it is an expected error whose text occurs anywhere in Message, so
// "0500" matches "0500 Сбой". ShowException calls it for errors the library shows and RunScript
// for errors that reach the host, which lets expect-error cover both. On a mismatch the queue is
// left alone.
bool TConsoleUser::TakeExpectedError(const std::string& Message) {
    if (FAnswers.empty() || FAnswers.front().Kind != TUserAnswer::akError ||
        Message.find(FAnswers.front().Text) == std::string::npos)
        return false;
    FAnswers.pop_front();
    return true;
}

// ---- TZcHost ----

TZcHost::TZcHost(const TZcHostOptions& Options, std::ostream& Out)
    : FOut(Out), FOptions(Options) {
#ifdef ZELCOR_DEFAULT_LIBRARY
    if (FOptions.LibraryPath.empty())
        FOptions.LibraryPath = ZELCOR_DEFAULT_LIBRARY;
#endif
    if (FOptions.SeedPath.empty())
        FOptions.SeedPath = ZELCOR_DEFAULT_SEED;
    // SQLite's name for a database held in memory, so a run that names no database leaves none
    // behind.
    if (FOptions.DatabasePath.empty())
        FOptions.DatabasePath = ":memory:";
    // The library's report component reads its folders from the environment;
    // the host's own looks beside the library too.
    if (!FOptions.ReportsFolder.empty())
        ::setenv(Tzexcelrep::ReportsFolderVariable, FOptions.ReportsFolder.c_str(), 1);
    if (!FOptions.ReportOutput.empty())
        ::setenv(Tzexcelrep::OutputFolderVariable, FOptions.ReportOutput.c_str(), 1);
    // Without a folder given, Reports beside the library is used: lib/libzelcor.so leads to
    // lib/Reports. The library's own copy of the component does not see this call, which is why
    // the environment is set as well.
    Tzexcelrep::SetReportsFolder(
        !FOptions.ReportsFolder.empty()
            ? FOptions.ReportsFolder
            : (std::filesystem::path(FOptions.LibraryPath).parent_path() / "Reports").string());
    Tzexcelrep::SetOutputFolder(FOptions.ReportOutput);
    if (FOptions.RegistryPath.empty()) {
        // Nothing is left in the working folder by a run that names no files.
        FTempFolder.Make();
        // The folder belongs to a member that is already constructed, so it is removed even when a
        // later step of this constructor throws and the host's destructor does not run.
        FOptions.RegistryPath = (FTempFolder.Path / "registry.txt").string();
    }

    // RTLD_NOW resolves the library's undefined functions right here, so a missing one fails with
    // dlerror's text instead of in the middle of a script. RTLD_LOCAL keeps the library's symbols
    // from being used to resolve libraries loaded later.
    FHandle = ::dlopen(FOptions.LibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (FHandle == nullptr)
        throw Exception(std::string("Библиотека не загружена: ") + ::dlerror());
    // Kept untyped and cast back to TDllGetClassObject wherever a factory is asked for. Both entry
    // points are looked up before the test, so one message covers either being absent.
    FGetClassObject = ::dlsym(FHandle, DllGetClassObjectName);
    auto* RegisterServer =
        reinterpret_cast<TDllRegisterServer>(::dlsym(FHandle, DllRegisterServerName));
    if (FGetClassObject == nullptr || RegisterServer == nullptr)
        throw Exception("В библиотеке нет точек входа: " + FOptions.LibraryPath);

    // Registering creates a missing registry file, whole and under the file's lock.
    ::setenv(RegistryFileVariable, FOptions.RegistryPath.c_str(), 1);
    // The environment variable has to be set before this call, since it tells the library which
    // registry file to write.
    if (Failed(RegisterServer()))
        throw Exception("Библиотека не зарегистрирована в " + FOptions.RegistryPath);

    void* P = nullptr;
    auto* GetClassObject = reinterpret_cast<TDllGetClassObject>(FGetClassObject);
    // The services object comes through the same entry point as the classes, but directly by its
    // own interface, without a factory in between. P may be cast because the interface identifier
    // asked for is that of IZelcorHostServices.
    if (Failed(GetClassObject(&CLSID_ZelcorHostServices, &IZelcorHostServices::IID, &P)))
        throw Exception("Библиотека не принимает службы хоста");
    FServices = static_cast<IZelcorHostServices*>(P);

    FServer = std::make_shared<TAppServer>(
        FOptions.DatabasePath,
        FOptions.DatabaseIsUri ? RecordStore::TPathKind::Uri : RecordStore::TPathKind::FileName);
    // The seed goes into a database that was just made; an existing one keeps its records and gets
    // nothing added here.
    if (FServer->DatabaseCreated())
        FServer->LoadSeed(FOptions.SeedPath);
    // Has to follow the seed, which brings the fund that the generated budgets are attached to.
    // With a database opened again, the budgets are added to what it holds.
    if (FOptions.SeedBudgets > 0)
        FOut << "Бюджетов фонда " << SeedBudgets::FundID << " добавлено: "
             << SeedBudgets::AddBudgets(*FServer, FOptions.SeedBudgets) << "\n";
    FUser = std::make_shared<TConsoleUser>(FOut, FOptions.Interactive,
                                           FOptions.Input != nullptr ? *FOptions.Input : std::cin);
    // Stands between the library and the server, so fail and lose count the requests that come
    // through it. The host's own listings call FServer directly and do not shift that count.
    FChannel = std::make_shared<TFaultingChannel>(FServer);
    // The transcript names the request a script's "fail" refuses ("lose": whose
    // reply is lost), and the lost call delivered again with its key.
    const auto Name = [this](const char* What, const std::string& RequestXml) {
        // Prints the root element with the attributes that are present, such as REFERENCE
        // ref_name="ZC_FUND" action="perform". The parse result is not tested: a request that does
        // not parse just prints without a name.
        pugi::xml_document Request;
        Request.load_string(RequestXml.c_str());
        const pugi::xml_node Root = Request.document_element();
        FOut << What << Root.name();
        for (const char* Attribute : {"ref_name", "action"})
            if (const pugi::xml_attribute A = Root.attribute(Attribute))
                FOut << " " << Attribute << "=\"" << A.value() << "\"";
        FOut << "\n";
    };
    // Name is captured by value, because the callback lives on in the channel after this
    // constructor's locals are gone. The wording is chosen when the failure happens, as that is
    // when the channel knows whether the reply was lost.
    FChannel->SetOnFailure([this, Name](const std::string& RequestXml) {
        Name(FChannel->ReplyLost() ? "  сбой запроса (ответ потерян): " : "  сбой запроса: ",
             RequestXml);
    });
    FChannel->SetOnRepeat([Name](const std::string& RequestXml) {
        Name("  повтор запроса с тем же ключом: ", RequestXml);
    });
    // The steps run in this order and the first failure skips the rest. The host program is passed
    // as a file path made up from the folder, since the library expects a program and takes its
    // folder from it; the path is made absolute so that it does not depend on the working folder
    // later.
    if (Failed(FServices->SetServerChannel(FChannel)) ||
        Failed(FServices->SetUserInterface(FUser)) ||
        Failed(FServices->SetSettingsFile(FOptions.SettingsPath)) ||
        Failed(FServices->SetHostProgram(
            FOptions.HostFolder.empty()
                ? std::string()
                : (std::filesystem::absolute(FOptions.HostFolder) / "zchost").string())) ||
        Failed(FServices->SetWorkbookEditor([this](const std::vector<uint8_t>& Book) {
            // When the registry path was given, no temporary folder exists yet, so it is made at
            // the first edited book.
            if (FTempFolder.Path.empty())
                FTempFolder.Make();
            return FUser->EditWorkbook(Book, FTempFolder.Path);
        })))
        throw Exception("Службы хоста не установлены");
    // Reads the budget, parameters and rights from FServer, so the database must be seeded by now,
    // and needs FServices to pass them on. It comes before the classes are registered, so objects
    // created later find the context in place.
    InstallSystemContext();
    // The host's own objects (none of the library's) talk to the same server and user.
    SetServerChannel(FChannel);
    SetUserInterface(FUser);
    // The host's stand-ins first: a class the library serves itself wins.
    HostClasses::RegisterHostClasses(FKernel);
    SpreadsheetHost::RegisterHostClasses(FKernel);
    Ccfunctiondlg::RegisterHostClasses(FKernel);
    RegisterLibraryClasses();
    // Comes last because it asks the kernel which method classes are already served, and that
    // holds good after the host's and the library's registrations.
    RegisterCalcMethodClasses();
}

// Makes every client object named by the server's calculation methods available. Methods without
// such a name are passed over.
void TZcHost::RegisterCalcMethodClasses() {
    pugi::xml_document Reply;
    for (const pugi::xml_node& Method : ListServer(Reply, "PL_CALCMETHOD")) {
        const std::string Name = Method.attribute("CLIENTOBJECT_NAME").value();
        if (Name.empty())
            continue;
        // The host steps in just where no reference class of that name is registered, so a class
        // from the library is not replaced. The parameters below are set in both cases.
        if (!FKernel.IsClassServed(Name, kkReference))
            HostClasses::RegisterCalcMethodClass(FKernel, Name);
        // The host's definition of the client object names the method's own
        // parameters ("METHOD=1").
        FKernel.SetClassParams(Name, Method.attribute("CLIENTOBJECT_PARAMS").value());
    }
}

// Objects go first, while the server and the user are still attached and can be called during
// their release. After that the library and the host's own objects are cut loose from them.
TZcHost::~TZcHost() {
    Release();
    if (FServices != nullptr) {
        FServices->SetServerChannel(nullptr);
        FServices->SetUserInterface(nullptr);
        FServices->SetSettingsFile("");
        // The editor callback captures this, so it must be withdrawn before the host is gone.
        FServices->SetWorkbookEditor(nullptr);
    }
    SetServerChannel(nullptr);
    SetUserInterface(nullptr);
}

void TZcHost::TTempFolder::Make() {
    // mkdtemp replaces the six X characters in this very string, so Folder holds the real name
    // afterwards. Path is set after success alone, which keeps the destructor from removing a
    // folder that was not made here.
    std::string Folder = (std::filesystem::temp_directory_path() / "zchost-XXXXXX").string();
    if (::mkdtemp(Folder.data()) == nullptr)
        throw Exception("Не создана временная папка: " + Folder);
    Path = Folder;
}

TZcHost::TTempFolder::~TTempFolder() {
    // With an error code remove_all reports a failure instead of throwing it, which a destructor
    // could not let out. An empty Path means that no folder was made.
    std::error_code Ignored;
    if (!Path.empty())
        std::filesystem::remove_all(Path, Ignored);
}

// Lets go of everything the script opened. It runs at the end of RunScript and again in the
// destructor, where the second pass finds the lists empty.
void TZcHost::Release() {
    // The host's own references go first, so that they do not keep an object alive past the
    // closing and the idle step below.
    FPicker = nullptr;
    FObject = nullptr;
    for (ComPtr<IClientObject>& Obj : FTopLevel)
        FKernel.CloseTopLevelObject(Obj.Get());
    FTopLevel.clear();
    FKernel.Clear();
    // Objects that were let go are freed at the idle step, not at once. The host's queue is worked
    // here and the library's by ProcessMessages, because each side keeps its own.
    Clientobject::ProcessReleased();
    if (FServices != nullptr)
        FServices->ProcessMessages();
}

// Runs a list request and returns its record elements. The nodes point into Reply, so the caller
// must keep that document alive and unchanged as long as it uses them. Filter is empty or one
// NAME=VALUE condition.
std::vector<pugi::xml_node> TZcHost::ListServer(pugi::xml_document& Reply, const std::string& Ref,
                                                const std::string& Filter) {
    pugi::xml_document Request;
    pugi::xml_node Root = Request.append_child("REFERENCE");
    Root.append_attribute("ref_name") = Ref.c_str();
    Root.append_attribute("action") = "list";
    if (!Filter.empty()) {
        // Cut at the first equals sign, so "ID=1" becomes the attribute ID="1" and a value may
        // itself contain further equals signs.
        const auto Eq = Filter.find('=');
        Root.append_attribute(Filter.substr(0, Eq).c_str()) = Filter.substr(Eq + 1).c_str();
    }
    // The parse result is not tested: a reply that does not parse has no document element, and the
    // list comes back empty.
    Reply.load_string(FServer->Execute(ElementText(Root)).c_str());
    std::vector<pugi::xml_node> Records;
    for (const pugi::xml_node& R : Reply.document_element().children())
        if (R.type() == pugi::node_element)
            Records.push_back(R);
    return Records;
}

// The region's budget, its financial year, and what the server holds of the
// system's parameters and the user's rights; the working date opens the year.
void TZcHost::InstallSystemContext() {
    constexpr int64_t RegionBudget = 1;
    pugi::xml_document Budgets, Params, Rights;
    const auto Budget = ListServer(Budgets, "BUDGET", "ID=" + std::to_string(RegionBudget));
    // Zero stands for an absent budget as well as for a missing or unreadable FINYEAR, since
    // as_int gives 0 then; in these cases the current year is taken. A FINYEAR of 2024 makes 2024
    // the year and its first of January the working date.
    int Year = Budget.empty() ? 0 : Budget.front().attribute("FINYEAR").as_int();
    if (Year <= 0)
        Year = YearOf(Date());
    TStringList ParamList, RightList;
    // Sent as one text of NAME=VALUE items. CommaText quotes an item that holds blanks or commas,
    // so a parameter's value is not split on the other side.
    for (const pugi::xml_node& R : ListServer(Params, "SYSPARAM"))
        ParamList.Add(std::string(R.attribute("NAME").value()) + "=" + R.attribute("VALUE").value());
    for (const pugi::xml_node& R : ListServer(Rights, "SYSRIGHT"))
        RightList.Add(R.attribute("NAME").value());
    if (Failed(FServices->SetSystemContext(RegionBudget, Year, EncodeDate(Year, 1, 1),
                                           ParamList.CommaText(), RightList.CommaText())))
        throw Exception("Системный контекст не установлен");
}

// Sends a command to the current object's form and returns its answer. On failure the same Result
// holds the reason, which is thrown as a plain Exception, so a queued expect-error can match it.
std::string TZcHost::FormCommand(const TLine& Line, const std::string& Command,
                                 const std::string& Argument) {
    IClientObject& Obj = Current(Line);
    std::string Result;
    if (Failed(FServices->FormCommand(FormKey(Obj), Command, Argument, Result)))
        throw Exception(Result);
    return Result;
}

// Takes the usual COM path of a factory first and an instance second. The kernel calls it through
// the lambdas that RegisterLibraryClasses hands over, so it must work as long as the kernel keeps
// them.
ComPtr<IClientObject> TZcHost::NewLibraryObject(const TGUID& ClassID) {
    auto* GetClassObject = reinterpret_cast<TDllGetClassObject>(FGetClassObject);
    void* P = nullptr;
    if (Failed(GetClassObject(&ClassID, &IClassFactory::IID, &P)))
        throw Exception("Класс не обслуживается библиотекой: " + GUIDToString(ClassID));
    // AttachComPtr takes over the reference the call returned without adding another. That frees P
    // for the second call, and the factory is released when this method ends.
    ComPtr<IClassFactory> Factory = AttachComPtr<IClassFactory>(P);
    if (Failed(Factory->CreateInstance(nullptr, IClientObject::IID, &P)))
        throw Exception("Объект не создан: " + GUIDToString(ClassID));
    return AttachComPtr<IClientObject>(P);
}

void TZcHost::RegisterLibraryClasses() {
    auto* GetClassObject = reinterpret_cast<TDllGetClassObject>(FGetClassObject);
    // The copy kept here serves name and identifier lookups later on; FindClass returns pointers
    // into it, so it must not be filled again while such a pointer is in use.
    FClasses = FServices->ClassTable();
    std::vector<std::string> Served;
    for (const TZelcorClassEntry& Class : FClasses) {
        void* P = nullptr;
        // Asking for the factory is the test of whether the library serves the class. Entries
        // without a class name, and those refused, are left to whatever the host has registered.
        if (Class.ClassName.empty() ||
            Failed(GetClassObject(&Class.ClassID, &IClassFactory::IID, &P)))
            continue;
        // The temporary takes over the probe's reference and gives it back at once; the real
        // factory is asked for again when an object is created.
        AttachComPtr<IClassFactory>(P);
        // The lambda keeps a copy of the identifier, so it does not depend on the table entry it
        // was read from.
        const TGUID ID = Class.ClassID;
        FKernel.RegisterClass(Class.CoClassName, [this, ID] { return NewLibraryObject(ID); });
        Served.push_back(Class.CoClassName);
    }
    auto IsServed = [&](const std::string& Name) {
        return std::find(Served.begin(), Served.end(), Name) != Served.end();
    };
    for (const auto& Host : LibraryHostNames)
        for (const auto& [CoClass, Kind] : {std::pair{Host.Module, kkAny},
                                            std::pair{Host.Reference, kkReference},
                                            std::pair{Host.Document, kkDocument}}) {
            if (CoClass == nullptr || !IsServed(CoClass))
                continue;
            if (const TZelcorClassEntry* C = FindClass(CoClass)) {
                const TGUID ID = C->ClassID;
                FKernel.RegisterClass(Host.HostName, [this, ID] { return NewLibraryObject(ID); }, Kind);
            }
        }
}

// Compares the names exactly, case included, and returns null when the table has no such coclass.
const TZelcorClassEntry* TZcHost::FindClass(const std::string& CoClassName) const {
    for (const TZelcorClassEntry& Class : FClasses)
        if (Class.CoClassName == CoClassName)
            return &Class;
    return nullptr;
}

// Lets a script give a class by name or by {identifier}. Text that does not start with a brace is
// taken as a name and returned unchecked; an identifier must match an entry that has a class,
// upper and lower case being equal.
std::string TZcHost::CoClassName(const std::string& NameOrID) const {
    if (NameOrID.empty() || NameOrID.front() != '{')
        return NameOrID;
    for (const TZelcorClassEntry& Class : FClasses)
        if (!Class.ClassName.empty() && Lower(Class.ClassIDText) == Lower(NameOrID))
            return Class.CoClassName;
    throw Exception("Неизвестный идентификатор класса " + NameOrID);
}

// Prints the whole table and asks for a factory again, so the list shows what the library serves
// now. Entries without a class are shown but not counted: with three entries, one of them
// classless and one refused, the last line reads "1 of 2 classes served".
void TZcHost::ListClasses() {
    auto* GetClassObject = reinterpret_cast<TDllGetClassObject>(FGetClassObject);
    int Count = 0;
    int Classes = 0;
    for (const TZelcorClassEntry& Class : FClasses) {
        if (Class.ClassName.empty()) {
            FOut << Class.ClassIDText << "  " << Class.CoClassName << "  (no class: "
                 << ClasslessCoClassText(Class.CoClassName) << ")  not served\n";
            continue;
        }
        ++Classes;
        void* P = nullptr;
        const bool Served = Succeeded(GetClassObject(&Class.ClassID, &IClassFactory::IID, &P));
        if (Served) {
            AttachComPtr<IClassFactory>(P);
            ++Count;
        }
        FOut << Class.ClassIDText << "  " << Class.CoClassName << "  (" << Class.KindName
             << ", subsystem " << Class.Subsystem << ")  " << (Served ? "served" : "not served")
             << "\n";
    }
    FOut << Count << " of " << Classes << " classes served\n";
}

// A raw literal, so line breaks and indents are printed exactly as typed here. A verb added to or
// changed in RunLine has to be described here by hand, as nothing ties the two together.
std::string TZcHost::Help() {
    return R"(usage: zchost [options] SCRIPT     run a session script ("-" reads standard input)
       zchost [options] classes    list the class table with what the library serves
       zchost --help

options:
  --library PATH    libzelcor.so to load (default: the one built with zchost)
  --db PATH         the server's SQLite database file (default ":memory:", kept in memory).
                    A new database (a missing or empty file) is made and seeded from
                    examples/seed (or --seed PATH); the server's own database is used as
                    it is, read-only when it may only be read; any other file is refused
                    and left unchanged. PATH is a file name even when it starts with "file:"
  --db-uri          PATH of --db is an SQLite URI (file:zelcor.sqlite?mode=ro)
  --registry PATH   the registry file DllRegisterServer writes (default: a temporary
                    file, removed when zchost ends)
  --settings PATH   the per-user settings file (default: kept in memory)
  --interactive     questions the script does not answer are asked at the prompt; a
                    calculation book edited in the spreadsheet ("Редактировать") is written
                    to an .xlsx file whose path is printed, and read back once the user,
                    having edited and saved it, presses Enter (without --interactive it is
                    read back at once)
  --reports PATH    the folder of the report templates (default: Reports beside the library)
  --report-output PATH  where reports are written (default: a folder in the temporary one);
                    the path of each report written is printed
  --seed-budgets N  fund 163 of the seed distributes to N budgets (generated, with their
                    host budgets and territories), and its grant 170 has a line for each
  --summary TEXT    once the script ran through, prints "итог: " and TEXT with the server's
                    figures put in, as the summary action does
  --host-folder PATH  the folder the library takes for the host program's: the source-data
                    import reads its settings file Lumo2Imp.ini there (default: zchost's own)

session script: one action per line; blank lines and lines starting with # are skipped.
  child NAME [ACTION]          the current object's child NAME (a window its form opened, as
                               a list's new document "ZC_SUBVENTIONFK_new") becomes current;
                               with ACTION, the action runs on the child's form instead and the
                               current object stays (a calculation's book: actXLEdit hands the
                               workbook to the user, OKAction accepts it)
  open CLASS [PARAMS]          a top-level object by coclass name or {class identifier};
                               PARAMS is its parameter text (NAME=VALUE,...). It becomes current.
  document CLASS [PARAMS]      a new document object; it becomes current
  calcbook SHEET TEMPLATE      a calculation-book document (ZC_EXCELDOC) opened by a module that
                               offers the sheet template TEMPLATE with the calculation sheet in
                               file SHEET for the book's conversion; the document becomes current
  picker CLASS CHILD [PARAMS]  a picker, child CHILD of the current object (or of none)
  show                         shows the current object
  close                        closes the current object's form and lets the object go (it
                               and its form are freed at the next idle step); no object is
                               current afterwards
  load ID|last                 the current document reads record ID (last: the last saved)
  setxml FILE                  the file's record XML becomes the current document's content
  xml                          prints the current document's record XML, one element a line
  editor CHILD|- COMMAND       works the sheet editor, calculation form or calculation book CHILD
                               of the current object (- the current object itself): pages (its
                               caption and pages; a book's sheets), cell PAGE ADDRESS... (prints
                               cells; a calculation form's
                               page PL_CALCFORM has CALCFORMULA, RES_AMOUNT and its mnemonics),
                               type PAGE ADDRESS VALUE, ok (closes taking the changes: event 0),
                               cancel (closes dropping them: event 1)
  report TEMPLATE FILE         fills the report template with the print data (CALCTABLE) in
                               FILE and prints the path of the report written
  sheet FILE                   the engine reads the calculation sheet in FILE (asking the server
                               for its functions' parameters) and prints it written back
  save [NAME=VALUE ...]        the current document form's OK: its checks and questions, then
                               the record saved (perform) and the form closed; NAME=VALUE are
                               context attributes of the save request
  choose IDS                   the next picker window marks the rows IDS (1,2,...) and takes them;
                               a dialog of one picker field (the budget selection) gets them
                               through its field's picker, then its OK
  cancel-form                  the next window is closed with Cancel
  select                       the current picker lets the user choose; prints the choice
  notify                       hands the picker's choice to the current object (result event)
  answer ok|cancel|yes|no|abort|retry|ignore
                               the answer to the next question or message (also in Russian:
                               ок, отмена, да, нет, прервать, повтор, пропустить), or to the next
                               window without rows to choose (a dialog; a document: ok saves it)
  expect-error TEXT            the next error must contain TEXT (otherwise it is unexpected)
  fail N [TEXT]                the library's Nth server request from now fails before the
                               server sees it, with TEXT (a four-digit code first; by default
                               "0500 Сбой сервера приложений"); the transcript names the request
  lose N [TEXT]                as fail, but the server carries the request out and its reply
                               is lost on the way back (a broken connection); the library
                               sends the call again with its replay key and gets the reply the
                               server gave it, without the server running it twice
  lose-all N [TEXT]            as lose, but the reply to the call sent again is lost too: the
                               user is told the outcome is unknown; the same call sent later
                               (the same data saved again) goes with the same key
  records REF [NAME=VALUE ...] lists the server's records of reference REF whose attributes
                               hold those values; a value with blanks goes in double quotes
                               (CAPTION="Муниципальные районы", a quote inside doubled)
  request XML                  sends a raw request text to the server and prints the reply
  sysparam NAME VALUE          stores the system parameter NAME on the server and hands the
                               library its new value (open windows keep what they have read)
  set NAME=VALUE               the control NAME of the current object's form takes VALUE as its
                               user would type or choose it (edits, combo boxes)
  check NAME 1|0               checks or clears the check box NAME of the current object's form
                               (a grid NAME: 1 marks all its rows, 0 clears the marks)
  button EDIT [N]              presses the N-th button (default 1) inside the edit box EDIT of
                               the current object's form (an amount's calculation form: 1 opens,
                               2 deletes)
  action NAME                  runs the action NAME of the current object's form (e.g. OKAction)
                               and prints the records it saved
  click NAME                   presses the button NAME of the current object's form (e.g.
                               btnAccept); a long task prints its log lines ("| ...") and
                               progress as it goes
  menu ITEM[/CAPTION]          right-clicks the current object's form and chooses the popup item
                               named ITEM (for the grid's current row), or the sub-item CAPTION
                               the menu offers under it (a calculation's template)
  state                        prints the current object, the library's form captions, and the
                               object's form: its controls (NAME=VALUE) and its grid's rows
  modified                     prints whether the current object's form holds unsaved changes
                               (a document's, or its editable lines')
  idle                         the idle step: forms and objects let go are freed
  echo TEXT                    prints TEXT
  summary TEXT                 prints "итог: " and TEXT with the server's figures put in:
                               {REF NAME=VALUE ... FIELD} the field of the first record of REF
                               with those values (its lines' fields summed when the record has
                               none: {ZC_SUBVENTIONFK DOC_NUMBER=4 ZC_SUBFINLINE/AMOUNT}),
                               {# REF NAME=VALUE ...} the number of such records,
                               {# REF NAME=VALUE ... LINES} the number of their LINES elements
                               {@ CONTROL} the text of the current object's form's CONTROL
                               {! CHILD|- PAGE ADDRESS} a cell of the sheet editor, calculation
                               form or calculation book, as "editor ... cell" prints it

Errors name the script line. The exit code is 0 only when the script ran to its end
without an unexpected message, error or window, and every queued answer was used.
)";
}

// The common check of the verbs that need an object. Its error is an EScriptError, which RunScript
// does not compare with expect-error, because a missing object is a mistake in the script and not
// an answer of the library.
IClientObject& TZcHost::Current(const TLine& Line) {
    if (!FObject)
        throw EScriptError("строка " + std::to_string(Line.Number) + ": нет текущего объекта");
    return *FObject;
}

// The returned reference is valid as long as FObject stays the same object, so it is to be used
// within one verb and not kept.
IDocument& TZcHost::CurrentDocument(const TLine& Line) {
    Current(Line);
    ComPtr<IDocument> Doc = FObject.As<IDocument>();
    if (!Doc)
        throw EScriptError("строка " + std::to_string(Line.Number) +
                           ": текущий объект не документ");
    return *Doc; // FObject holds it
}

IReference& TZcHost::CurrentPicker(const TLine& Line) {
    if (!FPicker)
        throw EScriptError("строка " + std::to_string(Line.Number) + ": нет справочника выбора");
    return *FPicker;
}

// Reads one cell for the summary's {! ...} part. "- PL_CALCFORM RES_AMOUNT" splits into the
// current object itself, the page PL_CALCFORM and the cell RES_AMOUNT.
std::string TZcHost::EditorCellText(const std::string& Args) {
    const auto [Child, Rest] = SplitWord(Args);
    const auto [Page, Cell] = SplitWord(Rest);
    ComPtr<IClientObject> Obj;
    // Without a current object Obj stays null, and a child that is not found ends the same way, so
    // the test below answers for these cases with one message.
    if (FObject)
        Obj = Child == "-" ? FObject : FObject->Get_Children(Child);
    const ComPtr<ISpreadSheetEditor> Editor = Obj ? Spreadsheetdoc::EditorOf(Obj.Get()) : nullptr;
    if (!Editor || Page.empty() || Cell.empty())
        throw Exception("итог: нет редактора расчетного листа или формы для {! " + Args + "}");
    return Editor->EditorCellText(Page, Cell);
}

// Works a sheet editor found through the object, whether that is a sheet, a calculation form or a
// book. A wrong child or command is a script mistake and stops the run, while errors from the
// editor itself can be expected by the script.
void TZcHost::Editor(const TLine& Line) {
    const std::string Where = "строка " + std::to_string(Line.Number);
    const auto [Child, Rest] = SplitWord(Line.Rest);
    const auto [Command, Args] = SplitWord(Rest);
    ComPtr<IClientObject> Obj = Child == "-" ? ComPtr<IClientObject>(&Current(Line)) : Current(Line).Get_Children(Child);
    if (!Obj)
        throw EScriptError(Where + ": у текущего объекта нет дочернего объекта " + Child);
    const ComPtr<ISpreadSheetEditor> Editor = Spreadsheetdoc::EditorOf(Obj.Get());
    if (!Editor)
        throw EScriptError(Where + ": " + Child + " не редактор расчетного листа или формы");
    if (Command == "pages") {
        FOut << "  " << Editor->EditorCaption() << (Editor->EditorShown() ? " (показан)" : " (не показан)") << ":";
        for (const std::string& Page : Editor->EditorPages())
            FOut << " " << Page;
        FOut << "\n";
    } else if (Command == "cell") {
        auto [Page, Cells] = SplitWord(Args);
        // Takes one address off the front at a time: "cell 1 A1 B2" prints 1!A1 and then 1!B2. A
        // page without addresses prints nothing.
        while (!Cells.empty()) {
            const auto [Cell, More] = SplitWord(Cells);
            FOut << "  " << Page << "!" << Cell << " = " << Editor->EditorCellText(Page, Cell) << "\n";
            Cells = More;
        }
    } else if (Command == "type") {
        const auto [Page, CellValue] = SplitWord(Args);
        // The value is all that remains after the address, so it may contain blanks.
        const auto [Cell, Value] = SplitWord(CellValue);
        Editor->EditorEnterCell(Page, Cell, Value);
        // The cell is read back after typing, so the transcript shows what the editor made of the
        // value and not merely what was typed.
        FOut << "  " << Page << "!" << Cell << " = " << Editor->EditorCellText(Page, Cell) << "\n";
    } else if (Command == "ok" || Command == "cancel") {
        Editor->EditorClose(Command == "ok");
        FOut << (Command == "ok" ? "  редактор закрыт, изменения приняты\n" : "  редактор закрыт без изменений\n");
    } else {
        throw EScriptError(Where + ": ожидалось editor ДОЧЕРНИЙ|- pages|cell|type|ok|cancel");
    }
}

// Prints the chosen identifiers, or a note that there are none, after a successful or an abandoned
// choice alike.
void TZcHost::PrintChoice(IReference& Picker) {
    const Variant IDs = Picker.Get_FieldValues("ID");
    FOut << "  выбраны ID: " << (VarIsNull(IDs) ? "(ничего)" : VarToStr(IDs)) << "\n";
    // A dialog's result is in fields of its own (the column text of an add-column dialog).
    TStringList Fields;
    Fields.SetCommaText(Picker.Get_FieldNames());
    // A picker with an ID field has now shown its result in full. For the others the fields are
    // printed one by one.
    if (Fields.IndexOf("ID") >= 0)
        return;
    for (int I = 0; I < Fields.Count(); ++I) {
        const Variant Value = Picker.Get_FieldValues(Fields[I]);
        FOut << "  " << Fields[I] << ": " << (VarIsNull(Value) || VarIsEmpty(Value) ? "(ничего)" : VarToStr(Value)) << "\n";
    }
}

// Shows as much as there is: the current object, the document's ID, the captions of the library's
// windows, and then the object's own form. Missing parts are printed as such and do not stop the
// script.
void TZcHost::PrintState() {
    if (FObject)
        FOut << "  объект: " << FObject->ClassName()
             << (FObject->Name().empty() ? "" : " \"" + FObject->Name() + "\"") << "\n";
    else
        FOut << "  объект: нет\n";
    if (ComPtr<IDocument> Doc = FObject ? FObject.As<IDocument>() : ComPtr<IDocument>())
        FOut << "  ID документа: " << Doc->Get_ID() << "\n";
    // Printed before the test for a current object, so open windows are listed even when there is
    // none.
    for (const std::string& Caption : FServices->FormCaptions())
        FOut << "  окно: " << Caption << "\n";
    if (!FObject)
        return;
    std::string Form;
    // Calls the services directly and not through FormCommand, which would turn an object without
    // a form into an error.
    if (Failed(FServices->FormCommand(FormKey(*FObject), "state", "", Form))) {
        FOut << "  " << Form << "\n"; // an object without a form of its own
        return;
    }
    FOut << "  окно объекта: ";
    std::istringstream Lines(Form);
    std::string Text;
    // The first line of the reply is the form's caption and goes on the heading line; the controls
    // and grid rows after it are indented below.
    std::getline(Lines, Text);
    FOut << Text << "\n";
    while (std::getline(Lines, Text))
        FOut << "    " << Text << "\n";
}

// Finds a control's value for the summary's {@ ...} part by searching the same listing that the
// state verb prints. The first matching line wins.
std::string TZcHost::ControlText(const std::string& Name) {
    if (!FObject)
        throw Exception("итог: нет текущего объекта для {@ " + Name + "}");
    std::string Form;
    if (Failed(FServices->FormCommand(FormKey(*FObject), "state", "", Form)))
        throw Exception("итог: " + Form);
    std::istringstream Lines(Form);
    std::string Text;
    std::getline(Lines, Text); // the caption
    // The equals sign belongs to the comparison, so looking for AMOUNT does not hit a line
    // "AMOUNT2=5"; what follows the sign is returned.
    while (std::getline(Lines, Text))
        if (Text.starts_with(Name + "="))
            return Text.substr(Name.size() + 1);
    throw Exception("итог: в окне \"" + FObject->ClassName() + "\" нет элемента " + Name);
}

// Runs a form's action with a TSaveWatch in the library's path and returns the records that were
// saved meanwhile. FChannel itself is not replaced, so the script's pending failures stay in
// force.
std::vector<std::string> TZcHost::RunFormAction(
    const TLine& Line, const std::string& Action,
    const std::vector<std::pair<std::string, std::string>>& Context) {
    const auto Watch = std::make_shared<TSaveWatch>(FChannel, Context);
    if (Failed(FServices->SetServerChannel(Watch)))
        throw Exception("Службы хоста не установлены");
    // Puts the plain channel back on leaving, also when FormCommand throws; otherwise the library
    // would go on sending through this action's watch and its context attributes would land on
    // later saves. The captures are copies, so the restoring needs nothing from this method.
    TScopeExit Restore([Services = FServices, Channel = FChannel] { Services->SetServerChannel(Channel); });
    FormCommand(Line, "action", Action);
    // A document form's OK saves the record: load last reads it.
    if (ComPtr<IDocument> Doc = FObject ? FObject.As<IDocument>() : ComPtr<IDocument>())
        if (Doc->Get_ID() > 0)
            FLastSaved = Doc->Get_ID();
    return Watch->Saved();
}

// The document form's OK: its validation, its questions, its save.
void TZcHost::Save(const TLine& Line) {
    // Called for its check: a current object that is not a document stops the script before the
    // action runs.
    CurrentDocument(Line);
    const std::vector<std::string> Saved =
        RunFormAction(Line, "OKAction", Assignments(Line.Rest, Line.Number));
    // The action can end without an error and still save nothing, for instance when a question was
    // answered with no, so this is reported and not treated as a failure.
    if (Saved.empty())
        FOut << "  запись не сохранена\n";
    for (const std::string& Record : Saved)
        FOut << "  сохранено: " << Record << "\n";
}

// Lists records by sending the script's conditions as attributes of a list request; the selection
// is made by the server. The request goes around the faulting channel, so it can be used between
// fail and the action it is meant for.
void TZcHost::PrintRecords(const TLine& Line) {
    const auto [Ref, Filters] = SplitWord(Line.Rest);
    if (Ref.empty())
        throw EScriptError("строка " + std::to_string(Line.Number) + ": records без справочника");
    pugi::xml_document Request;
    pugi::xml_node Root = Request.append_child("REFERENCE");
    Root.append_attribute("ref_name") = Ref.c_str();
    Root.append_attribute("action") = "list";
    for (const auto& [Name, Value] : Assignments(Filters, Line.Number))
        Root.append_attribute(Name.c_str()) = Value.c_str();
    pugi::xml_document Reply;
    Reply.load_string(FServer->Execute(ElementText(Root)).c_str());
    const pugi::xml_node List = Reply.document_element();
    // The number is the one the server states in RECORD_COUNT, not a count of the lines printed
    // below.
    FOut << "  " << Ref << ": записей " << List.attribute("RECORD_COUNT").value() << "\n";
    for (const pugi::xml_node& R : List.children()) {
        if (R.type() != pugi::node_element)
            continue;
        FOut << "    ID=" << R.attribute("ID").value();
        // Prints those of these attributes that a record has, so one listing fits references of
        // different shape.
        for (const char* Name : {"CODE", "CAPTION", "BUDGET_NAME", "NAME", "VALUE"})
            if (const pugi::xml_attribute A = R.attribute(Name))
                FOut << " " << Name << "=\"" << A.value() << "\"";
        FOut << "\n";
    }
}

// The library's engine reads a calculation sheet, asking the server for its
// functions' parameters and the host's data for its captions, and shows it.
void TZcHost::ReadSheet(const TLine& Line, const std::filesystem::path& File) {
    const std::string Text = ReadFile(File);
    // Parsed here just to tell a broken file from a refused sheet: text that is not XML is a
    // script mistake, while a refusal by the engine is thrown as an Exception that expect-error
    // can match. The engine gets the raw text.
    pugi::xml_document Sheet;
    if (!Sheet.load_string(Text.c_str()) || !Sheet.document_element())
        throw EScriptError("строка " + std::to_string(Line.Number) + ": " + File.string() +
                           " не является XML");
    std::string Shown;
    if (Failed(FServices->ShowCalcSheet(Text, Shown)))
        throw Exception(Shown);
    FOut << Shown;
}

// Carries out one action. A return means the line went through, apart from unexpected messages,
// which RunScript finds by the user's count. File names are joined to BaseDir: "a.xml" with
// "tests" gives tests/a.xml, and an absolute name replaces the base.
void TZcHost::RunLine(const TLine& Line, const std::string& BaseDir) {
    const std::string& V = Line.Verb;
    const std::string Where = "строка " + std::to_string(Line.Number);
    if (V == "echo") {
        FOut << Line.Rest << "\n";
    } else if (V == "open") {
        const auto [Class, Params] = SplitWord(Line.Rest);
        FObject = FKernel.CreateTopLevelObject(CoClassName(Class), Params);
        // The second reference keeps the object open when another one becomes current, and tells
        // Release to close it through the kernel.
        FTopLevel.push_back(FObject);
        FOut << "  открыт " << FObject->ClassName() << "\n";
    } else if (V == "document") {
        const auto [Class, Params] = SplitWord(Line.Rest);
        // Created without a parent and not added to FTopLevel, so FObject is the reference this
        // class keeps; making another object current lets go of it.
        ComPtr<IDocument> Doc = FKernel.CreateObject(CoClassName(Class), nullptr, "", Params);
        if (!Doc)
            throw EScriptError(Where + ": класс " + Class + " не документ");
        FObject = Doc.As<IClientObject>();
        FOut << "  создан документ " << FObject->ClassName() << "\n";
    } else if (V == "calcbook") {
        // A legacy calculation book, opened by a module that offers a sheet template for it.
        const auto [SheetFile, Template] = SplitWord(Line.Rest);
        // The sheet file is read before anything is created, so a missing file leaves no
        // half-opened module behind.
        ComPtr<IClientObject> Owner(MakeComObject<TConversionOwner>(
            FOut, Template, ReadFile(std::filesystem::path(BaseDir) / SheetFile)));
        // The module gets its kernel and name before it becomes the parent of the document made
        // below, and it is kept in FTopLevel because FObject will point at the document.
        Owner->Initialize(&FKernel, nullptr, "CONVERSIONOWNER", "CONVERSIONOWNER", "");
        FTopLevel.push_back(Owner);
        ComPtr<IDocument> Doc = FKernel.CreateObject(CoClassName("ZCExcelDocument"), Owner.Get(), "ZC_EXCELDOC", "");
        if (!Doc)
            throw EScriptError(Where + ": нет документа расчетной книги");
        FObject = Doc.As<IClientObject>();
        FOut << "  создан документ " << FObject->ClassName() << " модуля с шаблоном " << Template << "\n";
    } else if (V == "picker") {
        const auto [Class, Rest] = SplitWord(Line.Rest);
        const auto [Child, Params] = SplitWord(Rest);
        // Without a current object the parent passed is null. The picker is kept apart from
        // FObject, so that notify can hand it to the object that is current.
        FPicker = FKernel.CreateChildObject(CoClassName(Class), FObject.Get(), Child, Params);
        if (!FPicker)
            throw EScriptError(Where + ": класс " + Class + " не справочник выбора");
        FOut << "  справочник выбора " << FPicker->ClassName() << "\n";
    } else if (V == "child") {
        // A window the current object's form opened (a list's new document)
        // becomes current; with an action, the action runs on its form and
        // the current object stays (a calculation book accepted by its module).
        const auto [Name, Action] = SplitWord(Line.Rest);
        ComPtr<IClientObject> Child = Current(Line).Get_Children(Name);
        if (!Child)
            throw EScriptError(Where + ": у текущего объекта нет дочернего объекта " + Name);
        if (!Action.empty()) {
            std::string Result;
            // Addresses the child's form directly, because FormCommand works on the current
            // object. No TSaveWatch is set here, so records saved by the action are not printed
            // and FLastSaved keeps its value.
            if (Failed(FServices->FormCommand(FormKey(*Child), "action", Action, Result)))
                throw Exception(Result);
            FOut << "  " << Name << ": выполнено " << Action << "\n";
            return;
        }
        FObject = Child;
        FOut << "  текущий объект " << FObject->ClassName() << " \"" << Name << "\"\n";
    } else if (V == "summary") {
        FOut << "итог: " << Summary(Line.Rest) << "\n";
    } else if (V == "show") {
        Current(Line).Show();
    } else if (V == "close") {
        // The user closes the window: the host lets go of its object, which
        // goes with its form at the next idle step.
        ComPtr<IClientObject> Closing = FObject;
        // Closing still holds the object while the other references are dropped, so its class name
        // can be printed at the end.
        Current(Line).Close(false);
        FObject = nullptr;
        // Taken out of the list here so that Release does not close it a second time. A document
        // made by the document verb is not in the list and skips this step.
        if (auto It = std::find(FTopLevel.begin(), FTopLevel.end(), Closing); It != FTopLevel.end()) {
            FTopLevel.erase(It);
            FKernel.CloseTopLevelObject(Closing.Get());
        }
        FOut << "  закрыт " << Closing->ClassName() << "\n";
    } else if (V == "load") {
        // atoll gives 0 for text that is not a number, so "load abc" is refused by the test below
        // before the document is touched.
        const int64_t ID = Line.Rest == "last" ? FLastSaved : std::atoll(Line.Rest.c_str());
        if (ID <= 0)
            throw EScriptError(Where + ": нет записи для load: " + Line.Rest);
        CurrentDocument(Line).Load(ID);
        FOut << "  загружена запись " << ID << "\n";
    } else if (V == "setxml") {
        CurrentDocument(Line).SetXMLData(ReadFile(std::filesystem::path(BaseDir) / Line.Rest));
    } else if (V == "sheet") {
        ReadSheet(Line, std::filesystem::path(BaseDir) / Line.Rest);
    } else if (V == "editor") {
        Editor(Line);
    } else if (V == "report") {
        const auto [Template, File] = SplitWord(Line.Rest);
        // Filled by the host's own copy of the report component, not by the library, which is why
        // the constructor sets its folders directly.
        TTzExcelRep Report;
        Report.SetTemplateName(Template);
        Report.RunReport(0, ReadFile(std::filesystem::path(BaseDir) / File));
    } else if (V == "xml") {
        FOut << IndentedXml(CurrentDocument(Line).XMLData()) << "\n";
    } else if (V == "save") {
        Save(Line);
    } else if (V == "choose") {
        // Nothing happens at this line: the answer waits until RunModal takes it. The line number
        // goes along so that an answer left over can be reported at its place in the script.
        FUser->Queue({TUserAnswer::akChoose, 0, Line.Rest, Line.Number});
    } else if (V == "cancel-form") {
        FUser->Queue({TUserAnswer::akCancelForm, 0, {}, Line.Number});
    } else if (V == "select") {
        IReference& Picker = CurrentPicker(Line);
        // The result is printed even when no choice was made, which shows what the picker holds
        // after being cancelled.
        if (!Picker.Select())
            FOut << "  выбор не сделан\n";
        PrintChoice(Picker);
    } else if (V == "notify") {
        // Starts as false, so an object that does not react to the event is reported as not having
        // accepted the choice.
        bool Handled = false;
        Current(Line).NotifyEvent(&CurrentPicker(Line), hecResult, Variant(), Handled);
        FOut << (Handled ? "  выбор принят\n" : "  выбор не принят\n");
    } else if (V == "answer") {
        // Words are compared in lower case, so "Да" finds the entry "да" and queues IDYES. Whether
        // the next window has that button is not known at this point.
        for (const auto& B : Buttons)
            if (const std::string Word = AnsiLowerCase(Line.Rest); Word == B.Word || Word == B.Russian) {
                FUser->Queue({TUserAnswer::akButton, B.Button, {}, Line.Number});
                return;
            }
        throw EScriptError(Where + ": неизвестный ответ: " + Line.Rest);
    } else if (V == "expect-error") {
        FUser->Queue({TUserAnswer::akError, 0, Line.Rest, Line.Number});
    } else if (V == "fail" || V == "lose" || V == "lose-all") {
        // The count starts from now and runs over the library's requests: "fail 2" lets the next
        // one pass and strikes the one after it. Zero, a negative number or a word is refused,
        // since atoi gives 0 for a word.
        const auto [Count, Text] = SplitWord(Line.Rest);
        const int Nth = std::atoi(Count.c_str());
        if (Nth <= 0)
            throw EScriptError(Where + ": ожидалось " + V + " N [ТЕКСТ]");
        std::string Message = Text.empty() ? std::string(DefaultFailure) : Text;
        // fail stops the request before the server, lose lets it be carried out and drops the
        // reply. The last argument is the number of deliveries whose reply is lost: one for lose,
        // so the repeated call gets through, and as many as a request may have for lose-all.
        if (V == "fail")
            FChannel->FailRequest(Nth, std::move(Message));
        else
            FChannel->LoseReply(Nth, std::move(Message),
                                V == "lose" ? 1 : RequestKeys::MaxDeliveries);
    } else if (V == "records") {
        PrintRecords(Line);
    } else if (V == "request") {
        // Sent to the server as typed, past the faulting channel, so it neither uses up a fail nor
        // meets one.
        FOut << "  " << FServer->Execute(Line.Rest) << "\n";
    } else if (V == "sysparam") {
        const auto [Name, Value] = SplitWord(Line.Rest);
        if (Name.empty())
            throw EScriptError(Where + ": ожидалось sysparam ИМЯ ЗНАЧЕНИЕ");
        pugi::xml_document Request;
        pugi::xml_node Root = Request.append_child("REFERENCE");
        Root.append_attribute("ref_name") = "SYSPARAM";
        Root.append_attribute("action") = "perform";
        Root.append_attribute("NAME") = Name.c_str();
        // Set as element text, so pugixml escapes characters such as < and & in the value.
        Root.append_child("SYSPARAM").append_child("PARAM_VALUE").text() = Value.c_str();
        // The server is told first: if this call throws, the library is not given a value that was
        // not stored.
        FServer->Execute(ElementText(Root));
        // A changed parameter, not a new session: the library keeps what it has read.
        if (Failed(FServices->SetSysParam(Name, Value)))
            throw Exception("Системный параметр не передан библиотеке: " + Name);
        FOut << "  системный параметр " << Name << " = " << Value << "\n";
    } else if (V == "set") {
        FormCommand(Line, "set", Line.Rest);
    } else if (V == "button") {
        FormCommand(Line, "button", Line.Rest);
    } else if (V == "check") {
        const auto [Name, Value] = SplitWord(Line.Rest);
        if (Name.empty() || (Value != "1" && Value != "0"))
            throw EScriptError(Where + ": ожидалось check ИМЯ 1|0");
        // Name and value are joined with an equals sign for the command, once the value is known
        // to be 1 or 0.
        FormCommand(Line, "check", Name + "=" + Value);
    } else if (V == "action") {
        // Remembered because the action can end without throwing although a question stayed
        // unanswered on the way; the count is then the sign of it.
        const int UnexpectedBefore = FUser->Unexpected();
        const std::vector<std::string> Saved = RunFormAction(Line, Line.Rest);
        if (FUser->Unexpected() != UnexpectedBefore)
            return; // not run as the script meant: the script stops here
        // The framework's save actions say when the user's answers left the record unsaved.
        const bool SaveAction = Line.Rest == "OKAction" || Line.Rest == "ApplyAction";
        FOut << "  выполнено " << Line.Rest
             << (SaveAction && Saved.empty() ? ": запись не сохранена" : "") << "\n";
        for (const std::string& Record : Saved)
            FOut << "  сохранено: " << Record << "\n";
    } else if (V == "click") {
        // Runs on the normal channel without a TSaveWatch, so records saved by a button are not
        // listed. The line below is printed when the press raised no error.
        FormCommand(Line, "click", Line.Rest);
        FOut << "  нажата " << Line.Rest << "\n";
    } else if (V == "menu") {
        FormCommand(Line, "menu", Line.Rest);
        FOut << "  выбран пункт " << Line.Rest << "\n";
    } else if (V == "state") {
        PrintState();
    } else if (V == "modified") {
        // The form answers with text, and "1" stands for unsaved changes.
        FOut << "  изменено: " << (FormCommand(Line, "modified", "") == "1" ? "да" : "нет") << "\n";
    } else if (V == "idle") {
        // The same two steps as at the end of Release, the host's objects first and then the
        // library's, but with what is still open left alone.
        Clientobject::ProcessReleased();
        FServices->ProcessMessages();
    } else {
        throw EScriptError(Where + ": неизвестное действие: " + V);
    }
}

// Gives a clear reason for a script that cannot be run. It needs no host object state, just the
// path.
void TZcHost::CheckScriptFile(const std::string& Path) {
    namespace fs = std::filesystem;
    std::error_code Error;
    // The overload with an error code does not throw; a file that is missing or cannot be examined
    // fails the exists test below.
    const fs::file_status Status = fs::status(Path, Error);
    if (!fs::exists(Status))
        throw Exception("Нет файла сценария: " + Path);
    // Tested apart from reading, because opening a folder as a stream can succeed on Linux and the
    // script would then look empty.
    if (fs::is_directory(Status))
        throw Exception("Сценарий " + Path + " — папка, а не файл");
    if (!std::ifstream(Path, std::ios::binary))
        throw Exception("Файл сценария не читается: " + Path);
}

int TZcHost::RunScriptFile(const std::string& Path) {
    CheckScriptFile(Path);
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        throw Exception("Файл сценария не читается: " + Path);
    // Files named in the script are looked for beside it: "tests/run.txt" gives "tests", and a
    // bare "run.txt" has an empty parent, for which "." is used.
    const std::filesystem::path Base = std::filesystem::path(Path).parent_path();
    return RunScript(In, Path, Base.empty() ? "." : Base.string());
}

// Runs the script up to its end or to the first failure and returns 0 or 1. Source is used in
// messages and BaseDir for file names. On each way out of the loop the queue is emptied and the
// objects are let go, so another script can follow on the same host.
int TZcHost::RunScript(std::istream& Script, const std::string& Source,
                       const std::string& BaseDir) {
    std::string Text;
    int Number = 0;
    int Result = 0;
    while (std::getline(Script, Text)) {
        ++Number;
        // An editor's byte order mark opens the first line; it is no part of the action.
        if (Number == 1 && Text.starts_with("\xEF\xBB\xBF"))
            Text.erase(0, 3);
        const std::string T = Trimmed(Text);
        if (T.empty() || T.front() == '#')
            continue;
        const auto [Verb, Rest] = SplitWord(T);
        // The verb is put in lower case and the rest keeps its spelling, so "OPEN" works while
        // class names and values stay as written. Blank and comment lines were counted above, so
        // Number matches the file.
        const TLine Line{Number, Lower(Verb), Rest};
        // echo is not repeated as a command, because its own text would then appear twice.
        if (Line.Verb != "echo")
            FOut << "> " << T << "\n";
        // The user's count grows over the whole run, so a comparison with the value before the
        // line shows what this line added.
        const int UnexpectedBefore = FUser->Unexpected();
        try {
            RunLine(Line, BaseDir);
        } catch (const EScriptError& E) {
            // Caught ahead of its base class Exception, so a mistake in the script stops the run
            // even when an expect-error with fitting text is queued.
            FOut << Source << ":" << Number << ": " << E.Message() << "\n";
            Result = 1;
            break;
        } catch (const Exception& E) {
            // An expected error uses up its entry and the script goes on with the next line,
            // unless the same line also brought something unexpected, which the count below finds.
            if (FUser->TakeExpectedError(E.Message())) {
                FOut << "  ошибка (ожидаемая): " << E.Message() << "\n";
            } else {
                FOut << Source << ":" << Number << ": ошибка: " << E.Message() << "\n";
                Result = 1;
                break;
            }
        } catch (const std::exception& E) {
            // Errors of the standard library, such as those of the filesystem calls, end the run
            // with their own text and are not compared with expect-error.
            FOut << Source << ":" << Number << ": ошибка: " << E.what() << "\n";
            Result = 1;
            break;
        }
        // Catches what did not throw: inside the library an unanswered question was just
        // cancelled. The reason left by Refuse is printed when there is one.
        if (FUser->Unexpected() != UnexpectedBefore) {
            FOut << Source << ":" << Number << ": "
                 << (FUser->Fault().empty() ? "неожиданное сообщение" : FUser->Fault()) << "\n";
            Result = 1;
            break;
        }
    }
    // An answer nobody asked for means that the script and the program took different paths, so
    // the run fails, with the line of the first one named. After an earlier failure leftovers are
    // to be expected, and they would hide the real cause.
    if (Result == 0 && !FUser->Pending().empty()) {
        FOut << Source << ":" << FUser->Pending().front().Line
             << ": ответ сценария не понадобился\n";
        Result = 1;
    }
    // Emptied before Release, so that messages raised while objects are being freed cannot use up
    // answers meant for the script.
    FUser->ClearPending();
    Release();
    return Result;
}
