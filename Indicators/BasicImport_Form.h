#pragma once
// TfrmBasicImport: the base dialog of file imports. It owns the import's
// message log (one line per message, tagged with its kind, the file and the
// file line it concerns), shows it in a list box the user may select, copy
// and save, asks before an unsaved log is thrown away, and offers what a
// running import uses: the progress bar, the status line, locking the dialog
// and the request to stop.
//
// Owned by its host object (created without owner). The concrete import
// binds btnAccept to its work and switches ProcessStopped while it runs.

#include "platform/host/Stdcustomform.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <string>
#include <vector>

// The kind of a log line. Its type is fixed, so that a kind from outside the
// list (a server's message type, say) is still a value: a line without a tag.
enum TLogType : int { ltOperation, ltInfo, ltStatus, ltWarning, ltError };

class TfrmBasicImport : public TStdCustomForm {
public:
    explicit TfrmBasicImport(TComponent* AOwner);
    ~TfrmBasicImport() override;
    std::string ClassName() const override { return "TfrmBasicImport"; }

    // The host form's initialisation: the dialog's object and its parameter text.
    void Init(IClientObject* AObj, const std::string& AParams);

    // Appends a log line: "[kind]", then " file(line)" when a file is named
    // (the line only for an index of 0 or more, shown one-based), then ": "
    // and Msg. Unless AllowRepeatLastMessage, a line equal in text and kind
    // to the last one is dropped.
    virtual void AddLog(const std::string& FileName, const std::string& Msg, int LineIndex,
                        TLogType LogType, bool AllowRepeatLastMessage);
    // Resets the dialog before it is shown: the log, the progress bar, the status line.
    virtual void InitFields();

    // Clears the log, first offering to save an unsaved one; false when the
    // user kept it (Cancel, or no file chosen).
    bool InitLog();
    // The kind of a server message type (1 information, 2 warning, 3 error, 4 status).
    static TLogType MsgTypeToLogType(int MsgType);
    // Moves the progress bar (a negative Value hides it); past 1000 steps only
    // every hundredth position moves it. AllowProcessMessages lets the user
    // interface take its turn about a hundred times over the range.
    void SetProgressPosition(int Value, bool AllowProcessMessages);
    void SetProgressMinMax(int MinValue, int MaxValue);
    // The status line; shown while it holds text.
    void SetStatText(const std::string& S);
    int GetLogCount() const;
    // Line I, or empty text past the end.
    std::string GetLogLine(int I) const;
    // Disables the dialog's controls but SkipControls, and enables again those
    // it disabled (SkipControls excepted).
    void DisableControls(const std::vector<TControl*>& SkipControls);
    void EnableControls(const std::vector<TControl*>& SkipControls);
    // Gives the user interface its turn; when the user asked to stop, logs
    // "Выполнение задачи прервано" and raises it. False otherwise.
    bool CheckProcessStopped();

    // True when no task runs or the user asked to stop the running one.
    bool ProcessStopped() const { return FProcessStopped; }
    void SetProcessStopped(bool Value) { FProcessStopped = Value; }
    // While true the log list box is in update mode.
    bool LogLocked() const { return FLogLocked; }
    void SetLogLocked(bool Value);
    // True when the log holds nothing unsaved.
    bool LogSaved() const { return FLogSaved; }

    // ---- Handlers ----
    void FormCreate(TObject* Sender) override;
    void FormDestroy(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void lstLogData(TWinControl* Control, int Index, std::string& Data);
    void actCopyExecute(TObject* Sender);
    void actSelectAllExecute(TObject* Sender);
    void actSaveExecute(TObject* Sender);
    void actSaveUpdate(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    TLabel* lblMessages = nullptr;
    TListBox* lstLog = nullptr;
    TButton* btnSaveMessages = nullptr;
    TLabel* lblProgress = nullptr;
    TProgressBar* pnlProgress = nullptr;
    TPanel* pnlFileStat = nullptr;
    TButton* btnAccept = nullptr;
    TButton* btnCancel = nullptr;
    TActionList* alLog = nullptr;
    TAction* actSelectAll = nullptr;
    TAction* actCopy = nullptr;
    TAction* actSave = nullptr;
    TPopupMenu* pmLog = nullptr;
    TSaveDialog* SaveDialog = nullptr;

private:
    struct TLogLine {
        std::string Text;
        TLogType Kind;
    };

    // The log, in order; cleared only by InitLog.
    std::vector<TLogLine> FLogList;
    bool FLogSaved = true;
    bool FProcessStopped = true;
    bool FLogLocked = false;
};

namespace BasicImport_Form {

// The tag of a log kind ("Операция", "Информация", "Статус", "Предупреждение", "Ошибка").
std::string LogTypeCaption(TLogType LogType);

} // namespace BasicImport_Form
