#pragma once
// What a host that loaded libzelcor.so hands the library besides its objects.
//
// The library carries its own copy of the platform, so the services a host
// installs in its own process (the channel to the application server, the user,
// the per-user settings) must be installed inside the library as well. The
// host asks DllGetClassObject for CLSID_ZelcorHostServices as
// IZelcorHostServices, installs its services there, and then makes objects
// as its kernel does in-process: DllGetClassObject for the class, CreateInstance
// as IClientObject, then IClientObject::Initialize with its kernel, the owner,
// class name, child name and parameter text (which runs InternalInit).
//
// The class identifier is the library's own: it is in no type library, never
// registered and makes no objects.

#include "platform/com/ComInterfaces.h"
#include "platform/rtl/Guid.h"
#include "platform/server/ServerChannel.h"
#include "platform/vcl/UserInterface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr TGUID CLSID_ZelcorHostServices =
    StaticGUID("{C39452C1-FC54-4EF9-97EB-4F52664177CB}");

// One coclass of the library's type library, as its class table has it.
struct TZelcorClassEntry {
    TGUID ClassID{};
    std::string ClassIDText;   // "{7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}"
    std::string CoClassName;   // "ZCFundModule"
    std::string ClassName;     // "TZCFundModule"; empty for a coclass without a class
    std::string KindName;      // "module", "list reference", ...; empty without a class
    int Subsystem = 0;
};

// The user's editing of a workbook in the spreadsheet's own window: takes the
// workbook as the bytes of an .xlsx file and returns the bytes as the user
// left it.
using TWorkbookEditFunction = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& Book)>;

// One per library, alive while it is loaded; references do not count. No
// call lets an exception out: failures come back as HRESULT.
struct IZelcorHostServices : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{E0A53E4D-620F-4089-ABA6-8953290CD95C}");

    // The library's channel to the application server (null removes it). The
    // library holds a share of the channel; its reference stores are read
    // through it with list requests.
    virtual HRESULT SetServerChannel(std::shared_ptr<IServerChannel> Channel) = 0;
    // The user of every message box and modal form (null removes it).
    virtual HRESULT SetUserInterface(std::shared_ptr<IUserInterface> UI) = 0;
    // The file of the per-user settings (forms' parameters, grid layouts),
    // read now and written on every change; a missing or unreadable file
    // starts them empty. An empty path keeps them in memory.
    virtual HRESULT SetSettingsFile(const std::string& Path) = 0;
    // The host's idle step: frees the forms and objects released meanwhile
    // (a picker its opener let go). Run it when no call into the library is
    // under way; until then DllCanUnloadNow may stay S_FALSE.
    virtual HRESULT ProcessMessages() = 0;
    // The captions of the library's forms, in the order they were made.
    virtual std::vector<std::string> FormCaptions() = 0;
    // The user's working context in the library's system module: the current
    // budget, the working year and date, the system parameters (comma text of
    // Name=Value; they replace those held) and the user's rights (comma text
    // of names; they replace those granted).
    virtual HRESULT SetSystemContext(int64_t BudgetID, int32_t WorkYear, double WorkDate,
                                     const std::string& SysParams, const std::string& Rights) = 0;
    // One system parameter changed within the session (the host has saved it):
    // the library's system module holds Value under Name from now on. Unlike a
    // new context it keeps the other parameters, the rights, the working
    // context and the records the library has read, so open windows stay whole.
    virtual HRESULT SetSysParam(const std::string& Name, const std::string& Value) = 0;
    // Drives a library form as its user would. The form is named by its
    // caption, its component name, or its object's name or class name (the
    // newest such form wins). Commands:
    //   "set"    Argument "ControlName=Value": an edit takes the text, a check
    //            box "1"/"0", a combo box chooses the item of that text;
    //   "check"  Argument "ControlName=1|0": as "set", refused for a control
    //            that is not a check box;
    //   "action" runs the action named Argument (refused when it is disabled);
    //   "button" Argument "EditName [N]": presses the N-th button (from 1, the
    //            first by default) inside the edit box (refused when it is
    //            hidden or disabled);
    //   "click"  presses the button named Argument (refused when it is disabled
    //            or hidden); what its click raises is the failure;
    //   "menu"   the form's popup menus are popped up in turn until one offers
    //            the item named Argument, which is clicked (refused when it or
    //            an item above it is hidden or disabled);
    //   "state"  Result: the caption, one line "Name=Value" per visible
    //            control with a value, then the rows of the form's first grid,
    //            each the comma text of its visible columns;
    //   "modified" Result: "1" or "0", the modified flag of a document's form
    //            or of the form's editable lines (refused for a form with neither).
    // On failure Result is the error's message, naming the form or control.
    virtual HRESULT FormCommand(const std::string& FormCaption, const std::string& Command,
                                const std::string& Argument, std::string& Result) = 0;
    // The library's type library: its classes in the order their factories
    // are made (whether served or not), then the coclasses no class implements.
    virtual std::vector<TZelcorClassEntry> ClassTable() = 0;
    // Reads a calculation sheet (its XML text) into the library's engine,
    // which asks the server for its functions' parameters and the host's data
    // modules for its dimensions' captions, and shows it as its grid does.
    // Result: the sheet's caption and size, the grid (a line of column titles,
    // then a line per row), its formulas in the user's notation and the sheet
    // written back as XML, each line ending with LF. On failure Result is the
    // error's message.
    virtual HRESULT ShowCalcSheet(const std::string& SheetXML, std::string& Result) = 0;
    // The full path of the host program, as the library's application takes
    // it (settings files such as the import's Lumo2Imp.ini lie beside it);
    // empty: the program running the process. Set before any object is made.
    virtual HRESULT SetHostProgram(const std::string& Path) = 0;
    // Where the library's embedded workbooks go when the user edits them in
    // the spreadsheet (null: nowhere; editing then fails).
    virtual HRESULT SetWorkbookEditor(TWorkbookEditFunction Edit) = 0;

protected:
    ~IZelcorHostServices() = default;
};
