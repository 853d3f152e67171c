#pragma once
// What a host that loaded libzelcor.so hands the library besides its objects.
//
// The library carries its own copy of the platform, so the services a host
// installs in its own process (the road to the application server, the user,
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
#include "platform/server/ServerChannel.h"
#include "platform/vcl/UserInterface.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr TGUID CLSID_ZelcorHostServices =
    StaticGUID("{C39452C1-FC54-4EF9-97EB-4F52664177CB}");

// One per library, alive while it is loaded; references do not count. No
// call lets an exception out: failures come back as HRESULT.
struct IZelcorHostServices : virtual IUnknown {
    static constexpr TGUID IID = StaticGUID("{E0A53E4D-620F-4089-ABA6-8953290CD95C}");

    // The library's road to the application server (null removes it). The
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

protected:
    ~IZelcorHostServices() = default;
};
