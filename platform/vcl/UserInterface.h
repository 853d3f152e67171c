#pragma once
// The user at the other end. Every message box, plain message, modal dialog
// and error display of the library goes through the IUserInterface that the
// host installs (the command-line host's console user, the tests' scripted
// user); nothing here opens a window.

#include "platform/rtl/Exceptions.h"

#include <memory>
#include <string>

class TCustomForm;

class IUserInterface {
public:
    virtual ~IUserInterface() = default;

    // A message box. Flags are the MB_ values of Dialogs.h (buttons, icon,
    // default button); the answer is the ID of the button pressed (IDOK,
    // IDCANCEL, IDYES, IDNO, ...).
    virtual int MessageBox(const std::string& Text, const std::string& Caption, int Flags) = 0;
    // A message with an OK button only; nothing to answer.
    virtual void ShowMessage(const std::string& Text) = 0;
    // The user's turn at a modal form that is already shown: the user sets its
    // controls, presses its buttons and ends with a modal result (mrOk, ...),
    // or mrNone for closing the window. A ModalResult that the form took
    // meanwhile (a button with ModalResult pressed) wins over the answer.
    virtual int RunModal(TCustomForm& Form) = 0;
    // An error the application shows to the user.
    virtual void ShowException(const Exception& E) = 0;
    // The wait cursor goes on (true) or off.
    virtual void SetWaitCursor(bool Wait) = 0;
    // The application processes its pending messages in the middle of a long
    // task (Application()->ProcessMessages()): the user's moment to press a
    // button of a form on screen. Nothing by default.
    virtual void ProcessMessages() {}
    // A report was written to the file Path for the user to open (the
    // spreadsheet program opens it on the desktop). Hosts that show no
    // reports leave it alone.
    virtual void ShowReport(const std::string& Path) { (void)Path; }
    // A long task's window (an import's log) tells what it does as it goes,
    // for hosts that show it at once: each new line of its log ...
    virtual void TaskLogLine(const std::string& Line) { (void)Line; }
    // ... and each move of its progress bar (Position of Min..Max; a negative
    // Position hides the bar). Hosts that show the window itself leave them.
    virtual void TaskProgress(int Position, int Min, int Max) {
        (void)Position;
        (void)Min;
        (void)Max;
    }
};

// Installs the user for the process (null uninstalls).
void SetUserInterface(std::shared_ptr<IUserInterface> UI);
// The installed user; Exception "Пользовательский интерфейс не установлен"
// when there is none.
IUserInterface& UserInterface();
bool UserInterfaceInstalled();

// Installs a user for one scope and puts the previous one back at its end.
class ScopedUserInterface {
public:
    explicit ScopedUserInterface(std::shared_ptr<IUserInterface> UI);
    ~ScopedUserInterface();
    ScopedUserInterface(const ScopedUserInterface&) = delete;
    ScopedUserInterface& operator=(const ScopedUserInterface&) = delete;

private:
    std::shared_ptr<IUserInterface> FPrevious;
};
