#include "platform/vcl/Dialogs.h"

#include "platform/vcl/UserInterface.h"

namespace {

const char* DialogCaption(TMsgDlgType DlgType) {
    switch (DlgType) {
    case mtWarning:
        return "Предупреждение";
    case mtError:
        return "Ошибка";
    case mtInformation:
        return "Информация";
    case mtConfirmation:
        return "Подтверждение";
    default:
        return "";
    }
}

} // namespace

void ShowMessage(const std::string& Text) {
    UserInterface().ShowMessage(Text);
}

int MessageDlgFlags(TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    int Flags = MB_OK;
    if (Buttons.Contains(mbYes) && Buttons.Contains(mbNo))
        Flags = Buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (Buttons.Contains(mbAbort) && Buttons.Contains(mbRetry) && Buttons.Contains(mbIgnore))
        Flags = MB_ABORTRETRYIGNORE;
    else if (Buttons.Contains(mbRetry) && Buttons.Contains(mbCancel))
        Flags = MB_RETRYCANCEL;
    else if (Buttons.Contains(mbOK) && Buttons.Contains(mbCancel))
        Flags = MB_OKCANCEL;
    switch (DlgType) {
    case mtWarning:
        return Flags | MB_ICONWARNING;
    case mtError:
        return Flags | MB_ICONERROR;
    case mtInformation:
        return Flags | MB_ICONINFORMATION;
    case mtConfirmation:
        return Flags | MB_ICONQUESTION;
    default:
        return Flags;
    }
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
    const std::string Caption =
        DlgType == mtCustom ? Application()->Title() : std::string(DialogCaption(DlgType));
    return UserInterface().MessageBox(Msg, Caption, MessageDlgFlags(DlgType, Buttons));
}

void ShowException(const Exception& E) {
    Application()->ShowException(E);
}
