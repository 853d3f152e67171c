/*
 * Builds the import dialog and keeps its log as a vector of tagged lines, from which the virtual
 * list box draws its text on demand. AddLog brings lines in; copying, saving and closing work on
 * the same vector, and FLogSaved records whether clearing it would lose anything. A task clears
 * the stop flag, then calls SetProgressPosition and CheckProcessStopped as it goes. While it runs,
 * a confirmed Cancel merely sets the flag, and the next check turns that into an exception.
 */
#include "Indicators/BasicImport_Form.h"

#include "Planning/PlanningUtils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UserInterface.h"

#include <algorithm>

namespace {

constexpr TShortCut ShortCutCtrl = 0x4000;

// The file's name without its folder, whichever separator the folder uses.
std::string FileNameOnly(const std::string& FileName) {
    // C:\in\a.txt gives a.txt, and the colon covers a drive without a slash, as in C:a.txt. A name
    // that ends in a separator gives empty text.
    const std::size_t Slash = FileName.find_last_of("/\\:");
    return Slash == std::string::npos ? FileName : FileName.substr(Slash + 1);
}

// The host shows the task as it goes, when it shows anything.
void TellHostLine(const std::string& Line) {
    if (UserInterfaceInstalled())
        UserInterface().TaskLogLine(Line);
}

} // namespace

namespace BasicImport_Form {

std::string LogTypeCaption(TLogType LogType) {
    switch (LogType) {
    case ltOperation: return "Операция";
    case ltInfo: return "Информация";
    case ltStatus: return "Статус";
    case ltWarning: return "Предупреждение";
    case ltError: return "Ошибка";
    }
    return std::string();
}

} // namespace BasicImport_Form

TfrmBasicImport::TfrmBasicImport(TComponent* AOwner) : TStdCustomForm(AOwner) {
    SetName("frmBasicImport");
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 460, 560);
    Constraints()->SetMinWidth(460);
    Constraints()->SetMinHeight(560);

    alLog = NewComponent<TActionList>(this);
    alLog->SetName("alLog");
    TFormBuilder B(this, this);
    actSelectAll = B.AddAction(alLog, {.Name = "actSelectAll",
                                       .Caption = "Выделить все",
                                       .OnExecute = [this](TObject* S) { actSelectAllExecute(S); }});
    actSelectAll->SetShortCut(ShortCutCtrl | 'A');
    actCopy = B.AddAction(alLog, {.Name = "actCopy",
                                  .Caption = "Копировать",
                                  .OnExecute = [this](TObject* S) { actCopyExecute(S); }});
    actCopy->SetShortCut(ShortCutCtrl | 'C');
    actSave = B.AddAction(alLog, {.Name = "actSave",
                                  .Caption = "Сохранить сообщения",
                                  .OnExecute = [this](TObject* S) { actSaveExecute(S); },
                                  .OnUpdate = [this](TObject* S) { actSaveUpdate(S); }});
    actSave->SetShortCut(ShortCutCtrl | 'S');
    pmLog = B.AddMenu("pmLog", {{.Name = "miSelectAll", .Action = actSelectAll},
                                {.Name = "miCopy", .Action = actCopy},
                                {.Name = "miSeparator", .Caption = cLineCaption},
                                {.Name = "miSave", .Action = actSave}});

    B.Rows({
        {.Control = lblMessages, .Name = "lblMessages", .Caption = "Сообщения:", .At = {8, 8}},
        {.Control = lstLog, .Name = "lstLog", .At = {8, 24, 436, 372}, .Anchors = AnchorsAll},
        {.Control = btnSaveMessages, .Name = "btnSaveMessages", .At = {8, 402, 160, 25}},
        {.Control = lblProgress,
         .Name = "lblProgress",
         .Caption = "Прогресс выполнения:",
         .At = {8, 436}},
        {.Control = pnlProgress, .Name = "pnlProgress", .At = {8, 452, 436, 17}, .Anchors = AnchorsLTR},
        {.Control = pnlFileStat,
         .Name = "pnlFileStat",
         .At = {8, 474, 436, 21},
         .Anchors = AnchorsLTR},
        {.Control = btnAccept, .Name = "btnAccept", .Caption = "Применить", .At = {288, 500, 75, 25}},
        {.Control = btnCancel,
         .Name = "btnCancel",
         .Caption = "Отменить",
         .At = {369, 500, 75, 25},
         .OnClick = [this](TObject* S) { btnCancelClick(S); }},
    });
    // In virtual mode the list box is told only a count and asks lstLogData for the text it needs,
    // so the count must follow the size of FLogList.
    lstLog->SetStyle(lbVirtual);
    lstLog->SetMultiSelect(true);
    lstLog->Font()->SetName("Courier New");
    lstLog->SetPopupMenu(pmLog);
    lstLog->OnData = [this](TWinControl* C, int I, std::string& D) { lstLogData(C, I, D); };
    btnSaveMessages->SetAction(actSave);
    pnlFileStat->SetBevelOuter(bvNone);
    pnlFileStat->SetAlignment(taRightJustify);
    btnAccept->SetDefault(true);
    btnCancel->SetCancel(true);

    SaveDialog = NewComponent<TSaveDialog>(this);
    SaveDialog->SetName("SaveDialog");
    SaveDialog->SetDefaultExt("*.txt");
    SaveDialog->SetFilter("Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*");
    SaveDialog->SetOptions({ofOverwritePrompt, ofPathMustExist});

    OnCloseQuery = [this](TObject* S, bool& CanClose) { FormCloseQuery(S, CanClose); };
}

TfrmBasicImport::~TfrmBasicImport() {
    DoDestroy();
}

void TfrmBasicImport::Init(IClientObject* AObj, const std::string& AParams) {
    SetObj(AObj);
    SetParamText(AParams);
}

// ---- The log ----

void TfrmBasicImport::AddLog(const std::string& FileName, const std::string& Msg, int LineIndex,
                             TLogType LogType, bool AllowRepeatLastMessage) {
    // With C:\in\a.txt, index 4 and ltError the line becomes "[Ошибка] a.txt(5): Msg"; with no
    // file and ltStatus it is "[Статус]: Msg". The index is ignored when no file is named.
    const std::string Tag = BasicImport_Form::LogTypeCaption(LogType);
    std::string Line = Tag.empty() ? std::string() : "[" + Tag + "]";
    if (!FileName.empty()) {
        Line += " " + FileNameOnly(FileName);
        if (LineIndex >= 0)
            Line += "(" + IntToStr(LineIndex + 1) + ")";
    }
    Line += ": " + Msg;
    // Only the last line is compared, so the same text may return after a different one. Leaving
    // here keeps FLogSaved as it was and sends nothing to the host.
    if (!AllowRepeatLastMessage && !FLogList.empty() && FLogList.back().Text == Line &&
        FLogList.back().Kind == LogType)
        return;
    // The line has to be in the vector before the count grows, since the list box may then ask for
    // its text. The scroll width only grows here; InitLog sets it back to 0.
    FLogList.push_back({Line, LogType});
    lstLog->SetScrollWidth(std::max(lstLog->ScrollWidth(), lstLog->Font()->TextWidth(Line)));
    FLogSaved = false;
    lstLog->SetCount(GetLogCount());
    lstLog->SetItemIndex(GetLogCount() - 1);
    TellHostLine(Line);
}

// True means the log is now empty, whether it was saved, given up with No or had nothing to lose.
// On false its lines are kept, which FormCloseQuery uses to hold the dialog open.
bool TfrmBasicImport::InitLog() {
    if (!FLogSaved && !FLogList.empty()) {
        switch (Utils::ShowMessage("Лог не сохранён. Сохранить его в файл ?", MB_YESNOCANCEL)) {
        case IDCANCEL:
            return false;
        case IDYES:
            actSave->Execute();
            // The flag tells the outcome of the save: it is still false when the file dialog was
            // dismissed.
            if (!FLogSaved)
                return false;
            break;
        default:
            break;
        }
    }
    FLogList.clear();
    FLogSaved = true;
    lstLog->SetCount(0);
    lstLog->SetScrollWidth(0);
    return true;
}

// Type 1 and an unknown number both become ltInfo; ltOperation never comes from here.
TLogType TfrmBasicImport::MsgTypeToLogType(int MsgType) {
    switch (MsgType) {
    case 2: return ltWarning;
    case 3: return ltError;
    case 4: return ltStatus;
    default: return ltInfo;
    }
}

int TfrmBasicImport::GetLogCount() const {
    return static_cast<int>(FLogList.size());
}

std::string TfrmBasicImport::GetLogLine(int I) const {
    return I >= 0 && I < GetLogCount() ? FLogList[static_cast<std::size_t>(I)].Text : std::string();
}

void TfrmBasicImport::SetLogLocked(bool Value) {
    // BeginUpdate and EndUpdate must pair up. Because an unchanged value is skipped, two calls
    // with true open one update, which one call with false closes.
    if (Value == FLogLocked)
        return;
    FLogLocked = Value;
    if (Value)
        lstLog->Items()->BeginUpdate();
    else
        lstLog->Items()->EndUpdate();
}

void TfrmBasicImport::lstLogData(TWinControl*, int Index, std::string& Data) {
    Data = GetLogLine(Index);
}

void TfrmBasicImport::actCopyExecute(TObject*) {
    std::string Text;
    // The list box supplies just the selection; the text comes from FLogList by the same index.
    for (int I = 0; I < lstLog->Count(); ++I)
        if (lstLog->Selected(I))
            Text += GetLogLine(I) + "\r";
    Clipboard().SetAsText(Text);
}

void TfrmBasicImport::actSelectAllExecute(TObject*) {
    for (int I = 0; I < lstLog->Count(); ++I)
        lstLog->SetSelected(I, true);
}

void TfrmBasicImport::actSaveExecute(TObject*) {
    if (FLogList.empty())
        throw Exception("Лог отсутствует");
    if (!SaveDialog->Execute())
        return;
    std::string Text;
    for (const TLogLine& Line : FLogList)
        Text += Line.Text + "\r\n";
    // A failed write is reported with a message meant for the user, and the throw skips the line
    // that marks the log as saved.
    try {
        Encoding::WriteTextFile(SaveDialog->FileName(), Text);
    } catch (const Exception&) {
        throw Exception("Не удалось сохранить лог в указанный файл. Возможно файл занят другим "
                        "приложением. Укажите другое имя файла");
    }
    FLogSaved = true;
}

// FormCreate and InitLog mark an empty log as saved, so the action is off until AddLog adds a
// line, and again after a successful save.
void TfrmBasicImport::actSaveUpdate(TObject*) {
    actSave->SetEnabled(!FLogSaved);
}

// ---- Progress ----

void TfrmBasicImport::SetProgressPosition(int Value, bool AllowProcessMessages) {
    // With a maximum of 5000, position 250 is passed over and 300 is taken. A skipped position
    // reaches neither the bar nor the host and lets no messages run.
    if (pnlProgress->Max() > 1000 && Value % 100 != 0)
        return;
    const bool Shown = Value >= 0;
    pnlProgress->SetVisible(Shown);
    lblProgress->SetVisible(Shown);
    if (Shown)
        pnlProgress->SetPosition(Value);
    if (UserInterfaceInstalled())
        UserInterface().TaskProgress(Value, pnlProgress->Min(), pnlProgress->Max());
    if (!AllowProcessMessages)
        return;
    // A range of 0 to 500 gives a step of 5, so messages run at 5, 10, 15 and so on. A range under
    // 100 gives 0, which must be tested first because a remainder by zero is undefined; no
    // messages are processed then.
    const int Step = (pnlProgress->Max() - pnlProgress->Min()) / 100;
    if (Step != 0 && pnlProgress->Position() % Step == 0)
        Application()->ProcessMessages();
}

void TfrmBasicImport::SetProgressMinMax(int MinValue, int MaxValue) {
    pnlProgress->SetMin(MinValue);
    pnlProgress->SetMax(MaxValue);
}

void TfrmBasicImport::SetStatText(const std::string& S) {
    pnlFileStat->SetCaption(S);
    pnlFileStat->SetVisible(!S.empty());
}

// ---- Controls and tasks ----

void TfrmBasicImport::DisableControls(const std::vector<TControl*>& SkipControls) {
    PlanningUtils::SetChildControlsReadOnly(false, SkipControls, this);
}

void TfrmBasicImport::EnableControls(const std::vector<TControl*>& SkipControls) {
    PlanningUtils::SetChildControlsReadOnly(true, SkipControls, this);
}

// Messages are processed first so that a waiting click on Cancel can set the flag before it is
// read. FormCreate leaves the flag true, so a task has to call SetProcessStopped(false) before its
// first check, or it ends there.
bool TfrmBasicImport::CheckProcessStopped() {
    Application()->ProcessMessages();
    if (!FProcessStopped)
        return false;
    AddLog(std::string(), "Выполнение задачи прервано", -1, ltStatus, false);
    throw Exception("Выполнение задачи прервано");
}

// With no task running the button closes the dialog. During a task it asks and sets the flag, and
// the work goes on until its next CheckProcessStopped; a further click then closes.
void TfrmBasicImport::btnCancelClick(TObject*) {
    if (FProcessStopped) {
        Close();
        return;
    }
    if (Utils::ShowMessage("Прервать выполнение задачи?", MB_YESNO) == IDYES)
        FProcessStopped = true;
}

// ---- Life ----

void TfrmBasicImport::FormCreate(TObject* Sender) {
    TStdCustomForm::FormCreate(Sender);
    FLogList.clear();
    FLogSaved = true;
    FProcessStopped = true;
}

void TfrmBasicImport::FormDestroy(TObject* Sender) {
    TStdCustomForm::FormDestroy(Sender);
    FLogList.clear();
}

void TfrmBasicImport::FormShow(TObject* Sender) {
    TStdCustomForm::FormShow(Sender);
    InitFields();
}

// FormShow calls this virtual method, so a derived import's override runs at each showing. InitLog
// may prompt here if unsaved lines remain.
void TfrmBasicImport::InitFields() {
    InitLog();
    SetProgressPosition(0, false);
    SetStatText(std::string());
}

void TfrmBasicImport::FormCloseQuery(TObject*, bool& CanClose) {
    CanClose = InitLog();
}
