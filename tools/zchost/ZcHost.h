#pragma once
// The command-line host: loads libzelcor.so through its entry points, hands
// it the server, the user and the settings file, and runs session scripts.
//
// At start-up it hands the library the user's context: the region budget, its
// year and the system parameters and rights the server holds. Its script
// drives the current object's form by control and action names.
//
// TZcHost owns the loaded library, its embedded server (TAppServer), the
// console user, its kernel and the objects a script made; owned by main or a
// test. Everything it made goes when it ends; the library stays loaded for
// the process (its static state outlives the host's objects).

#include "platform/host/Clientobj.h"
#include "platform/host/HostServices.h"
#include "platform/host/Kernel.h"
#include "platform/vcl/UserInterface.h"
#include "server/AppServer.h"

#include <pugixml.hpp>

#include <deque>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>


struct TZcHostOptions {
    std::string LibraryPath;  // libzelcor.so; the built one when empty
    std::string DatabasePath; // ":memory:" when empty
    bool DatabaseIsUri = false; // DatabasePath is an SQLite URI, not a file name
    std::string RegistryPath; // a file in a private temporary folder, gone at the end, when empty
    std::string SettingsPath; // empty keeps the user's settings in memory
    std::string SeedPath;     // seed of a new database; the bundled examples/seed when empty
    int32_t SeedBudgets = 0;  // when above 0, fund 163 is made to distribute to that many budgets
    bool Interactive = false; // questions without a scripted answer are asked at the prompt
    std::string ReportsFolder; // report templates; "Reports" beside the library when empty
    std::string ReportOutput;  // where reports are written; a temporary folder when empty
    std::istream* Input = nullptr; // where the prompt reads answers; standard input when null
    std::string HostFolder;    // the library takes it for the host program's folder (Lumo2Imp.ini); zchost's own when empty
};

// What the user answers next: queued by the script, taken by the library's
// message boxes, messages, errors and modal forms in order of arrival.
struct TUserAnswer {
    enum TKind { akButton, akChoose, akCancelForm, akError } Kind = akButton;
    int Button = 0;      // IDOK, IDYES, ...
    std::string Text;    // the identifiers to choose; the expected error's text
    int Line = 0;        // the script line that queued it
};

// The user at the terminal: prints what the library shows and answers from
// the queue. An arrival without a queued answer is unexpected: counted, and
// answered Cancel; when interactive the question is asked at the prompt
// (read from In) until one of its buttons is named, and the end of the input
// leaves it unanswered.
class TConsoleUser : public IUserInterface {
public:
    TConsoleUser(std::ostream& Out, bool Interactive, std::istream& In);

    int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override;
    void ShowMessage(const std::string& Text) override;
    int RunModal(TCustomForm& Form) override;
    void ShowException(const Exception& E) override;
    void SetWaitCursor(bool Wait) override;
    // Prints the report's path: the file the user opens.
    void ShowReport(const std::string& Path) override;
    // A long task's log lines and progress, printed as they come.
    void TaskLogLine(const std::string& Line) override;
    void TaskProgress(int Position, int Min, int Max) override;

    void Queue(TUserAnswer Answer) { FAnswers.push_back(std::move(Answer)); }
    // An expected error queued for the action that runs now, taken when it raises.
    bool TakeExpectedError(const std::string& Message);
    const std::deque<TUserAnswer>& Pending() const { return FAnswers; }
    int Unexpected() const { return FUnexpected; }
    // What went wrong last, when it was more than an arrival without an answer.
    const std::string& Fault() const { return FFault; }
    void ClearPending() {
        FAnswers.clear();
        FFault.clear();
    }

    static std::string FlagsText(int Flags);

    // The user's turn at an embedded workbook: it is written to an .xlsx file
    // in Folder, whose path is printed; when interactive the user edits the
    // file and presses Enter. The file as left is read back.
    std::vector<uint8_t> EditWorkbook(const std::vector<uint8_t>& Book,
                                      const std::filesystem::path& Folder);

private:
    int Unanswered(const std::string& What);
    int ChooseThroughEdit(TCustomForm& Form, const TUserAnswer& Answer);
    int AskAtPrompt(int Flags);
    // A queued answer that cannot be given: counted as unexpected, with its reason.
    void Refuse(const std::string& Why);

    std::ostream& FOut;
    bool FInteractive;
    std::istream& FIn;
    std::deque<TUserAnswer> FAnswers;
    int FUnexpected = 0;
    int FWorkbooks = 0;
    std::string FFault;
};

class TFaultingChannel;

class TZcHost {
public:
    // Loads the library, registers it in the registry file and installs the
    // services. Raises Exception naming what failed.
    TZcHost(const TZcHostOptions& Options, std::ostream& Out);
    ~TZcHost();
    TZcHost(const TZcHost&) = delete;
    TZcHost& operator=(const TZcHost&) = delete;

    // Runs the script's lines; returns 0 when it ran to its end without an
    // unexpected message, 1 otherwise. Source names the script in errors;
    // files it names are read relative to BaseDir.
    int RunScript(std::istream& Script, const std::string& Source, const std::string& BaseDir);
    // The script in the file Path, its files read beside it. Raises Exception
    // when there is no such file, it is a folder or it cannot be read.
    int RunScriptFile(const std::string& Path);
    // The same checks alone, before a host is made.
    static void CheckScriptFile(const std::string& Path);
    // The class table with what the loaded library serves.
    void ListClasses();
    // What a coclass the table lists without a class is ("module of the task documents").
    static std::string ClasslessCoClassText(const std::string& CoClassName);
    // Template with the server's figures put in (the "summary" verb, zchost --help).
    // Raises Exception naming a placeholder it cannot read.
    std::string Summary(const std::string& Template);

    TAppServer& Server() { return *FServer; }
    TKernel& Kernel() { return FKernel; }
    static std::string Help();
    // What a request refused by "fail" without a text answers.
    static constexpr const char* DefaultFailure = "0500 Сбой сервера приложений";

private:
    struct TLine {
        int Number;
        std::string Verb;
        std::string Rest;
    };

    void RunLine(const TLine& Line, const std::string& BaseDir);
    void RegisterLibraryClasses();
    // The client objects of the server's calculation methods that nothing serves yet
    // become the host's method dialogs.
    void RegisterCalcMethodClasses();
    ComPtr<IClientObject> NewLibraryObject(const TGUID& ClassID);
    std::string CoClassName(const std::string& NameOrID) const;
    // The class of the library's class table served by that coclass ("ZCFundReference"), or null.
    const TZelcorClassEntry* FindClass(const std::string& CoClassName) const;
    IClientObject& Current(const TLine& Line);
    IDocument& CurrentDocument(const TLine& Line);
    IReference& CurrentPicker(const TLine& Line);
    void Save(const TLine& Line);
    // Runs the action of the current object's form; the records it saved on
    // the way (perform requests), each as "REF ID VERSION" text. Context
    // attributes ride on those requests as a grant's fund and version do.
    std::vector<std::string> RunFormAction(const TLine& Line, const std::string& Action,
                                           const std::vector<std::pair<std::string, std::string>>& Context = {});
    void PrintRecords(const TLine& Line);
    void ReadSheet(const TLine& Line, const std::filesystem::path& File);
    void PrintState();
    // The text the control Name of the current object's form shows (a summary's {@ Name}).
    std::string ControlText(const std::string& Name);
    // A cell of the current object's sheet editor or calculation form (a summary's
    // {! CHILD|- PAGE ADDRESS}).
    std::string EditorCellText(const std::string& Args);
    void PrintChoice(IReference& Picker);
    // The sheet editor or calculation form commands of "editor".
    void Editor(const TLine& Line);
    // The server's records of the reference, filtered by one NAME=VALUE; they live in Reply.
    std::vector<pugi::xml_node> ListServer(pugi::xml_document& Reply, const std::string& Ref,
                                           const std::string& Filter = std::string());
    void InstallSystemContext();
    // A form command on the current object's form; its result.
    std::string FormCommand(const TLine& Line, const std::string& Command,
                            const std::string& Argument);
    void Release();

    std::ostream& FOut;
    TZcHostOptions FOptions;
    // A private folder of the system's temporary one, removed with what it
    // holds when the host goes (a failed start-up included).
    struct TTempFolder {
        std::filesystem::path Path;
        TTempFolder() = default;
        TTempFolder(const TTempFolder&) = delete;
        TTempFolder& operator=(const TTempFolder&) = delete;
        ~TTempFolder();
        void Make();
    };
    TTempFolder FTempFolder; // holds the registry file when none was named
    void* FHandle = nullptr;
    void* FGetClassObject = nullptr;
    IZelcorHostServices* FServices = nullptr;
    // The library's class table, read once it is loaded.
    std::vector<TZelcorClassEntry> FClasses;
    std::shared_ptr<TAppServer> FServer;
    // What the library and the host's objects send through: FServer, with
    // the failures a script injects.
    std::shared_ptr<TFaultingChannel> FChannel;
    std::shared_ptr<TConsoleUser> FUser;
    TKernel FKernel;
    ComPtr<IClientObject> FObject;
    ComPtr<IReference> FPicker;
    std::vector<ComPtr<IClientObject>> FTopLevel;
    int64_t FLastSaved = 0;
};
