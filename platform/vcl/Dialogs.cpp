/*
 * Builds and runs the message and file dialogs, and hands plain messages and errors to the user
 * interface or the application object. A message request takes one of two routes: MessageDlg
 * reduces the buttons to message-box flags and lets the user interface show the box, while
 * CreateMessageDialog lays out a form with one button per requested entry and returns it for the
 * caller to run. Both take their caption from the same type-to-text mapping or, for mtCustom, from
 * the application title. TOpenDialog::Execute builds a form for each call and shows it repeatedly
 * until the name passes the checks or the user gives up; the save dialog shares that loop and
 * differs through IsSave.
 */
#include "platform/vcl/Dialogs.h"

#include "platform/vcl/UserInterface.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The empty string is the answer for mtCustom, but both callers test for that type first and use
// the application title instead.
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

// Name becomes the component name, which is what TMessageForm::Button looks up, so it stays
// untranslated while Caption is the text shown.
struct TButtonInfo {
    TMsgDlgBtn Button;
    const char* Name;
    const char* Caption;
    TModalResult Result;
};

// CreateMessageDialog walks this table, so the row order fixes the left-to-right order of the
// buttons and which one comes first and becomes the default.
constexpr TButtonInfo ButtonInfos[] = {
    {mbYes, "Yes", "Да", mrYes},
    {mbNo, "No", "Нет", mrNo},
    {mbOK, "OK", "OK", mrOk},
    {mbCancel, "Cancel", "Отмена", mrCancel},
    {mbAbort, "Abort", "Прервать", mrAbort},
    {mbRetry, "Retry", "Повторить", mrRetry},
    {mbIgnore, "Ignore", "Пропустить", mrIgnore},
    {mbAll, "All", "Все", mrAll},
    {mbNoToAll, "NoToAll", "Нет для всех", mrNoToAll},
    {mbYesToAll, "YesToAll", "Да для всех", mrYesToAll},
    {mbHelp, "Help", "Справка", mrNone},
    {mbClose, "Close", "Закрыть", mrClose},
};

} // namespace

// The cast also gives null when the name belongs to a component that is not a button, such as the
// label "Message".
TButton* TMessageForm::Button(const std::string& Name) const {
    return dynamic_cast<TButton*>(FindComponent(Name));
}

std::unique_ptr<TMessageForm> CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType,
                                                  TMsgDlgButtons Buttons) {
    constexpr int ButtonWidth = 75;
    constexpr int ButtonHeight = 25;
    constexpr int Gap = 8;
    auto Form = MakeForm<TMessageForm>();
    Form->SetName("MessageDlg");
    Form->FDlgType = DlgType;
    Form->SetCaption(DlgType == mtCustom ? Application()->Title()
                                         : std::string(DialogCaption(DlgType)));
    Form->SetBorderStyle(bsDialog);
    Form->SetPosition(poScreenCenter);
    Form->FMessage = NewControl<TLabel>(Form.get());
    Form->FMessage->SetName("Message");
    Form->FMessage->SetParent(Form.get());
    Form->FMessage->SetCaption(Msg);
    Form->FMessage->SetBounds(52, 16, 300, 13);

    int Left = 52;
    TButton* First = nullptr;
    TButton* CancelButton = nullptr;
    TButton* NoButton = nullptr;
    // Each button moves Left on by 83: Yes and No land at 52 and 135, leaving Left at 218 for the
    // width calculation.
    for (const TButtonInfo& Info : ButtonInfos) {
        if (!Buttons.Contains(Info.Button))
            continue;
        auto* B = NewControl<TButton>(Form.get());
        B->SetName(Info.Name);
        B->SetParent(Form.get());
        B->SetCaption(Info.Caption);
        B->SetModalResult(Info.Result);
        B->SetBounds(Left, 48, ButtonWidth, ButtonHeight);
        Left += ButtonWidth + Gap;
        if (First == nullptr)
            First = B;
        if (Info.Button == mbCancel)
            CancelButton = B;
        if (Info.Button == mbNo)
            NoButton = B;
    }
    if (First != nullptr)
        First->SetDefault(true);
    // Cancel takes precedence over No whatever else is in the set; with neither, as in a lone OK,
    // no button is marked as the cancel button.
    if (TButton* C = CancelButton != nullptr ? CancelButton : NoButton)
        C->SetCancel(true);
    // Left is one gap past the last button, so the gap is taken off before the right margin of 52
    // is added. Two buttons give 218 - 8 + 52 = 262, raised to the minimum of 360; five give 467 -
    // 8 + 52 = 511. An empty set also gets 360.
    Form->SetClientWidth(std::max(Left - Gap + 52, 360));
    Form->SetClientHeight(48 + ButtonHeight + 16);
    return Form;
}

void ShowMessage(const std::string& Text) {
    UserInterface().ShowMessage(Text);
}

// The first matching combination wins, so larger sets are tested before the smaller ones they
// contain. A set that matches none, such as a lone mbYes or mbAbortIgnore, keeps MB_OK. The icon
// occupies separate bits and is combined with OR: Yes/No/Cancel with mtWarning gives 0x3 | 0x30 =
// 0x33.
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

// The help context is accepted but has no effect here, hence the unnamed parameter.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
    const std::string Caption =
        DlgType == mtCustom ? Application()->Title() : std::string(DialogCaption(DlgType));
    return UserInterface().MessageBox(Msg, Caption, MessageDlgFlags(DlgType, Buttons));
}

void ShowException(const Exception& E) {
    Application()->ShowException(E);
}

// ---- File dialogs ----

TFileDialogForm::TFileDialogForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("FileDialog");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(420);
    SetClientHeight(96);
    lblFilter = NewControl<TLabel>(this);
    lblFilter->SetName("lblFilter");
    lblFilter->SetParent(this);
    lblFilter->SetBounds(8, 8, 400, 13);
    edtFileName = NewControl<TEdit>(this);
    edtFileName->SetName("edtFileName");
    edtFileName->SetParent(this);
    edtFileName->SetBounds(8, 28, 404, 21);
    // From 256 the second button starts at 337 and ends at 412, flush with the right edge of the
    // edit (8 + 404).
    const TDialogButtons Buttons = AddDialogButtons(this, 256, 60);
    btnOK = Buttons.OK;
    btnCancel = Buttons.Cancel;
}

TDialogButtons AddDialogButtons(TCustomForm* Form, int Left, int Top) {
    auto Make = [&](const char* Name, const char* Caption, TModalResult Result, int At) {
        auto* Button = NewControl<TButton>(Form);
        Button->SetName(Name);
        Button->SetParent(Form);
        Button->SetCaption(Caption);
        Button->SetModalResult(Result);
        Button->SetBounds(At, Top, 75, 25);
        return Button;
    };
    // Braced initialisation evaluates left to right, so OK is created and parented before Cancel.
    // The step of 81 is the 75-pixel width plus a gap of 6.
    TDialogButtons Buttons{Make("btnOK", "OK", mrOk, Left),
                           Make("btnCancel", "Отмена", mrCancel, Left + 81)};
    Buttons.OK->SetDefault(true);
    Buttons.Cancel->SetCancel(true);
    return Buttons;
}

// One form serves all the attempts of a call, so after a refusal the user finds the typed text
// still there. FFileName is written just before the successful return; cancelling leaves it as it
// was.
bool TOpenDialog::Execute() {
    auto Form = MakeForm<TFileDialogForm>();
    Form->SetCaption(!FTitle.empty() ? FTitle : (IsSave() ? "Сохранить как" : "Открыть"));
    Form->lblFilter->SetCaption(FFilter);
    Form->edtFileName->SetText(FFileName);
    for (;;) {
        if (Form->ShowModal() != mrOk)
            return false;
        std::string Name = Form->edtFileName->Text();
        // An empty name brings the dialog back without a message.
        if (Name.empty())
            continue;
        // Reduces the accepted spellings to one form: "*.txt" loses its star, "txt" gains a dot,
        // and both end as ".txt". An empty value or a bare "*" ends empty and adds nothing.
        std::string Ext = FDefaultExt;
        if (Ext.starts_with("*"))
            Ext.erase(0, 1);
        if (!Ext.empty() && Ext.front() != '.')
            Ext.insert(0, ".");
        // An existing extension is kept even if it differs from the default: with ".txt", "report"
        // becomes "report.txt" but "report.v2" stays. The checks below use the completed name.
        const std::filesystem::path Path(Name);
        if (!Ext.empty() && !Path.has_extension())
            Name += Ext;
        // With an error code passed in, a failed lookup counts as not found instead of throwing. A
        // bare file name has an empty parent path and skips the folder check.
        std::error_code Error;
        const std::filesystem::path Folder = std::filesystem::path(Name).parent_path();
        if (FOptions.Contains(ofPathMustExist) && !Folder.empty() &&
            !std::filesystem::is_directory(Folder, Error)) {
            UserInterface().MessageBox("Папка \"" + Folder.string() + "\" не найдена",
                                       Form->Caption(), MB_OK | MB_ICONWARNING);
            continue;
        }
        const bool Exists = std::filesystem::exists(Name, Error);
        if (FOptions.Contains(ofFileMustExist) && !Exists) {
            UserInterface().MessageBox("Файл \"" + Name + "\" не найден", Form->Caption(),
                                       MB_OK | MB_ICONWARNING);
            continue;
        }
        // The question comes last in the condition, so it appears just when the other three hold.
        // An answer other than Yes returns to the dialog rather than ending it.
        if (IsSave() && Exists && FOptions.Contains(ofOverwritePrompt) &&
            UserInterface().MessageBox("Файл \"" + Name + "\" уже существует. Заменить?",
                                       Form->Caption(), MB_YESNO | MB_ICONWARNING) != IDYES)
            continue;
        FFileName = Name;
        return true;
    }
}
