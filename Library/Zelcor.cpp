// The library's entry points: what the host finds with dlsym after loading
// libzelcor.so. The factories are made once, while the library loads; each folder
// registers its own classes and the factories come out in the class table's order.
//
// DllRegisterServer / DllUnregisterServer write to the registry file named by the
// environment variable ZELCOR_REGISTRY; see platform/com/RegistryFile.h.
//
// The library holds its own copy of the platform; the host installs its services
// in it through the host-services class object (platform/host/HostServices.h);
// the form commands it sends are run by Library/FormCommands, the calculation
// sheets it shows by Library/SheetView.

#include "Analysis/CCDimension_Captions.h"
#include "Indicators/ZelcorIndicators.h"
#include "Library/FormCommands.h"
#include "Library/SheetView.h"
#include "Planning/ZelcorClasses.h"
#include "References/ZelcorReferences.h"
#include "Spreadsheet/ZelcorSpreadsheet.h"
#include "Transfers/ZelcorTransfers.h"
#include "platform/com/ComServer.h"
#include "platform/com/DllEntryPoints.h"
#include "platform/host/Clientobject.h"
#include "platform/excel/Nolectnr.h"
#include "platform/host/HostServices.h"
#include "platform/host/Stdlistform.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Analysis_dm.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Gridlayout.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Std_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/UserSettings.h"
#include "platform/vcl/Forms.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#define ZELCOR_EXPORT extern "C" __attribute__((visibility("default")))

ZELCOR_EXPORT HRESULT DllGetClassObject(const TGUID* ClassID, const TGUID* Iid, void** Obj);
ZELCOR_EXPORT HRESULT DllCanUnloadNow();
ZELCOR_EXPORT HRESULT DllRegisterServer();
ZELCOR_EXPORT HRESULT DllUnregisterServer();

static_assert(std::is_same_v<decltype(&DllGetClassObject), TDllGetClassObject>);
static_assert(std::is_same_v<decltype(&DllCanUnloadNow), TDllCanUnloadNow>);
static_assert(std::is_same_v<decltype(&DllRegisterServer), TDllRegisterServer>);
static_assert(std::is_same_v<decltype(&DllUnregisterServer), TDllUnregisterServer>);

namespace {

// Each folder's registration, lowest layer first; a folder that is added adds its
// call here.
void RegisterClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZelcorClasses::RegisterPlanningClasses(Registry);
    ZelcorReferences::RegisterReferencesClasses(Registry);
    ZelcorSpreadsheet::RegisterSpreadsheetClasses(Registry);
    ZelcorTransfers::RegisterTransfersClasses(Registry);
    ZelcorIndicators::RegisterIndicatorsClasses(Registry);
}

// In-process the host fills its data modules; here they are the library's copies,
// which only the library can reach, so they read their stores through the host's
// server channel. Dimension captions come from those modules, grid layouts go to
// the settings the host names.
std::array<TRefDataModule*, 6> HostDataModules() {
    return {&SysDM(), &PlanningDM(), &AnalysisDM(), &ClientDM(), &ExpenseDM(), &StdDM()};
}

void ConnectToHost() {
    const auto Load = [](TNDataStore* Store) { Stdlistform::LoadDataStore(Store); };
    for (TRefDataModule* Module : HostDataModules())
        Module->SetRefetchHandler(Load);
    CCDimension_Captions::InstallHostLookups();
    InstallUserSettingsGridLayout();
}

HRESULT LoadLibraryClasses() {
    try {
        ConnectToHost();
        ZelcorClasses::TClassRegistry& Registry = ZelcorClasses::ClassRegistry();
        RegisterClasses(Registry);
        Registry.CreateFactories(ComServer());
        return S_OK;
    } catch (...) {
        // A registration mistake must not take the host down while it loads us;
        // every entry point reports it instead.
        return E_UNEXPECTED;
    }
}

// Made while the library loads, before the host can call in.
const HRESULT LoadResult = LoadLibraryClasses();

// A call whose text the host reads: its result, or on failure the error's message.
template <class F> HRESULT Reported(F&& Call, std::string& Result) {
    try {
        Result = Call();
        return S_OK;
    } catch (const Exception& E) {
        Result = E.Message();
    } catch (const std::exception& E) {
        Result = E.what();
    } catch (...) {
        Result = "Ошибка библиотеки";
    }
    return E_FAIL;
}

// A failure inside the library reaches the host as a code, never as an exception.
template <class F> HRESULT Guarded(F&& Call) {
    try {
        Call();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

void InstallSystemContext(int64_t BudgetID, int32_t WorkYear, double WorkDate,
                          const std::string& SysParams, const std::string& Rights) {
    TStringList Params;
    Params.SetCommaText(SysParams);
    TStringList Granted;
    Granted.SetCommaText(Rights);
    // A new session's records are read from its server, not kept from the last one's.
    for (TRefDataModule* Module : HostDataModules())
        Module->ClearStores();
    TSysDM& Sys = SysDM();
    Sys.SetBudgetID(BudgetID);
    Sys.SetWorkYear(WorkYear);
    Sys.SetWorkDate(TDateTime(WorkDate));
    Sys.ClearSysParams();
    // A refresh read asks the server: a parameter saved meanwhile (a
    // calculation book's template workbook) is read as stored.
    Sys.OnRefreshSysParam = TSysDM::ReadSysParamFromServer;
    for (int I = 0; I < Params.Count(); ++I)
        if (!Params.Names(I).empty())
            Sys.SetSysParam(Params.Names(I), Params.ValueFromIndex(I));
    Sys.ClearRights();
    for (int I = 0; I < Granted.Count(); ++I)
        if (!Granted[I].empty())
            Sys.GrantRight(Granted[I]);
}

// The host's editing of an embedded workbook, through its bytes.
class THostWorkbookEditor final : public IWorkbookEditor {
public:
    explicit THostWorkbookEditor(TWorkbookEditFunction Edit) : FEdit(std::move(Edit)) {}
    void EditWorkbook(TNOleContainer& Container) override {
        Container.LoadFromVariant(FEdit(Container.SaveToVariant()));
    }

private:
    TWorkbookEditFunction FEdit;
};

// The host-services class object: lives as long as the library, so references
// are not counted and it does not keep the library loaded.
class THostServices final : public IZelcorHostServices {
public:
    HRESULT QueryInterface(const TGUID& Iid, void** Obj) override {
        return AnswerQuery(*this, OfferInterfaces<IUnknown, IZelcorHostServices>(this, Iid), Obj);
    }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }

    HRESULT SetServerChannel(std::shared_ptr<IServerChannel> Channel) override {
        return Guarded([&] { ::SetServerChannel(std::move(Channel)); });
    }
    HRESULT SetUserInterface(std::shared_ptr<IUserInterface> UI) override {
        return Guarded([&] { ::SetUserInterface(std::move(UI)); });
    }
    HRESULT SetWorkbookEditor(TWorkbookEditFunction Edit) override {
        return Guarded([&] {
            ::SetWorkbookEditor(Edit ? std::make_shared<THostWorkbookEditor>(std::move(Edit)) : nullptr);
        });
    }
    HRESULT SetSettingsFile(const std::string& Path) override {
        return Guarded([&] { UserSettings().SetSettingsFile(Path); });
    }
    HRESULT SetHostProgram(const std::string& Path) override {
        return Guarded([&] { Application()->SetExeName(Path); });
    }
    HRESULT ProcessMessages() override {
        return Guarded([] {
            Clientobject::ProcessReleased();
            Application()->ProcessMessages();
        });
    }
    std::vector<std::string> FormCaptions() override {
        std::vector<std::string> Captions;
        try {
            for (int I = 0; I < Screen()->FormCount(); ++I)
                Captions.push_back(Screen()->Forms(I)->Caption());
        } catch (...) {
            Captions.clear();
        }
        return Captions;
    }
    HRESULT SetSystemContext(int64_t BudgetID, int32_t WorkYear, double WorkDate,
                             const std::string& SysParams, const std::string& Rights) override {
        return Guarded(
            [&] { InstallSystemContext(BudgetID, WorkYear, WorkDate, SysParams, Rights); });
    }
    HRESULT SetSysParam(const std::string& Name, const std::string& Value) override {
        if (Name.empty())
            return E_INVALIDARG;
        return Guarded([&] { SysDM().SetSysParam(Name, Value); });
    }
    HRESULT FormCommand(const std::string& FormCaption, const std::string& Command,
                        const std::string& Argument, std::string& Result) override {
        return Reported([&] { return FormCommands::Run(FormCaption, Command, Argument); },
                        Result);
    }
    std::vector<TZelcorClassEntry> ClassTable() override {
        std::vector<TZelcorClassEntry> Entries;
        for (const ZelcorClasses::TZelcorClassInfo& C : ZelcorClasses::Classes())
            Entries.push_back({C.ClassID, std::string(C.ClassIDText), std::string(C.CoClassName),
                               std::string(C.ClassName),
                               std::string(ZelcorClasses::KindName(C.Kind)), C.Subsystem});
        for (const ZelcorClasses::TCoClassInfo& C : ZelcorClasses::ClasslessCoClasses())
            Entries.push_back({C.ClassID, std::string(C.ClassIDText), std::string(C.CoClassName),
                               {}, {}, 0});
        return Entries;
    }
    HRESULT ShowCalcSheet(const std::string& SheetXML, std::string& Result) override {
        return Reported([&] { return SheetView::Show(SheetXML); }, Result);
    }
};

THostServices HostServices;

HRESULT UpdateRegistry(bool Register) {
    if (Failed(LoadResult))
        return SELFREG_E_CLASS;
    try {
        ComServer().UpdateRegistry(Register);
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

} // namespace

HRESULT DllGetClassObject(const TGUID* ClassID, const TGUID* Iid, void** Obj) {
    if (Obj == nullptr)
        return E_POINTER;
    *Obj = nullptr;
    if (ClassID == nullptr || Iid == nullptr)
        return E_POINTER;
    if (Failed(LoadResult))
        return LoadResult;
    if (*ClassID == CLSID_ZelcorHostServices)
        return HostServices.QueryInterface(*Iid, Obj);
    return ComServer().GetClassObject(*ClassID, *Iid, Obj);
}

HRESULT DllCanUnloadNow() {
    return ComServer().CanUnloadNow() ? S_OK : S_FALSE;
}

HRESULT DllRegisterServer() {
    return UpdateRegistry(true);
}

HRESULT DllUnregisterServer() {
    return UpdateRegistry(false);
}
