#pragma once
// The standard dialogs: the plain message, the message dialog with its type
// and buttons, the error display. Each goes through the installed
// IUserInterface; the message-box flags and answers are the Windows values the
// system passes around.

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

#include <string>

// Buttons.
inline constexpr int MB_OK = 0x0;
inline constexpr int MB_OKCANCEL = 0x1;
inline constexpr int MB_ABORTRETRYIGNORE = 0x2;
inline constexpr int MB_YESNOCANCEL = 0x3;
inline constexpr int MB_YESNO = 0x4;
inline constexpr int MB_RETRYCANCEL = 0x5;
inline constexpr int MB_TYPEMASK = 0xF;
// Icons.
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONHAND = 0x10;
inline constexpr int MB_ICONSTOP = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONEXCLAMATION = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int MB_ICONASTERISK = 0x40;
inline constexpr int MB_ICONMASK = 0xF0;
// Default button.
inline constexpr int MB_DEFBUTTON1 = 0x000;
inline constexpr int MB_DEFBUTTON2 = 0x100;
inline constexpr int MB_DEFBUTTON3 = 0x200;
inline constexpr int MB_DEFMASK = 0xF00;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
using TMsgDlgButtons = TEnumSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// The message with an OK button.
void ShowMessage(const std::string& Text);

// A message box of the dialog type's caption ("Предупреждение", "Ошибка",
// "Информация", "Подтверждение"; the application title for mtCustom) and icon.
// The buttons become the nearest message-box set: Yes/No/Cancel, Yes/No,
// Abort/Retry/Ignore, Retry/Cancel, OK/Cancel, else OK (buttons such as
// mbYesToAll have no message-box form). The answer is the modal result of the
// button pressed (mrYes is IDYES, and so on).
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
               int HelpCtx = 0);

// The dialog MessageDlg would show, as a form the caller may change before
// running it (ShowModal answers the modal result of the button pressed):
// caption as MessageDlg's, the text in the label "Message", one button per
// button of the set, in the set's order, named after it ("Yes", "No", "OK",
// "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll",
// "Help", "Close"), 75 pixels wide, 8 apart, with its modal result (mrYes
// ...) and Russian caption ("Да", "Нет", "OK", "Отмена", ...); the first is
// the default button, Cancel (or No without Cancel) the cancel button. Owned
// by the caller.
class TMessageForm : public TForm {
public:
    explicit TMessageForm(TComponent* AOwner) : TForm(AOwner) {}
    std::string ClassName() const override { return "TMessageForm"; }

    TMsgDlgType DlgType() const { return FDlgType; }
    TLabel* Message() const { return FMessage; }
    // The button of that name, null when the dialog has none.
    TButton* Button(const std::string& Name) const;

private:
    friend std::unique_ptr<TMessageForm> CreateMessageDialog(const std::string&, TMsgDlgType,
                                                             TMsgDlgButtons);
    TMsgDlgType FDlgType = mtCustom;
    TLabel* FMessage = nullptr;
};

std::unique_ptr<TMessageForm> CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType,
                                                  TMsgDlgButtons Buttons);

// ---- File dialogs ----

enum TOpenOption { ofOverwritePrompt, ofPathMustExist, ofFileMustExist, ofNoChangeDir };
using TOpenOptions = TEnumSet<TOpenOption>;

// The user names a file in a dialog that runs modally: the form
// TFileDialogForm (caption Title, else "Открыть" / "Сохранить как") with the
// edit "edtFileName" (starting with FileName) and the buttons "btnOK" and
// "btnCancel". Execute answers whether a file was taken; FileName is then
// the name typed, with DefaultExt added when it has no extension. With
// ofFileMustExist a missing file, with ofPathMustExist a missing folder is
// refused with a message and the dialog asks again; a save dialog with
// ofOverwritePrompt asks before taking an existing file. Owned by its form.
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}
    std::string ClassName() const override { return "TOpenDialog"; }

    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
    // "*.txt" or "txt": the extension a name without one gets.
    const std::string& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const std::string& Value) { FDefaultExt = Value; }
    // "Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*": shown only.
    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& Value) { FFilter = Value; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions Value) { FOptions = Value; }

    virtual bool Execute();

protected:
    virtual bool IsSave() const { return false; }

private:
    std::string FFileName;
    std::string FDefaultExt;
    std::string FFilter;
    std::string FTitle;
    TOpenOptions FOptions;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
    std::string ClassName() const override { return "TSaveDialog"; }

protected:
    bool IsSave() const override { return true; }
};

// A dialog's OK and Cancel buttons, side by side from Left: "btnOK" ("OK",
// the default button, mrOk) and "btnCancel" ("Отмена", the cancel button,
// mrCancel), owned by the form.
struct TDialogButtons {
    TButton* OK;
    TButton* Cancel;
};
TDialogButtons AddDialogButtons(TCustomForm* Form, int Left, int Top);

// The form a file dialog runs.
class TFileDialogForm : public TForm {
public:
    explicit TFileDialogForm(TComponent* AOwner);
    std::string ClassName() const override { return "TFileDialogForm"; }

    TLabel* lblFilter;
    TEdit* edtFileName;
    TButton* btnOK;
    TButton* btnCancel;
};

// The message-box flags MessageDlg shows with.
int MessageDlgFlags(TMsgDlgType DlgType, TMsgDlgButtons Buttons);

// The application's error display.
void ShowException(const Exception& E);
