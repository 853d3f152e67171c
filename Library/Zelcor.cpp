// The library's entry points: what the host finds with dlsym after loading
// libzelcor.so. The factories are made once, while the library loads; each folder
// registers its own classes and the factories come out in the class table's order.
//
// DllRegisterServer / DllUnregisterServer write to the registry file named by the
// environment variable ZELCOR_REGISTRY; see platform/com/RegistryFile.h.
//
// The library holds its own copy of the platform; the host installs its services
// in it through the host-services class object (Library/ZelcorHost.h).

#include "Library/ZelcorHost.h"

#include "Analysis/CCDimension_Captions.h"
#include "Indicators/ZelcorIndicators.h"
#include "Planning/ZelcorClasses.h"
#include "References/ZelcorReferences.h"
#include "platform/com/ComServer.h"
#include "platform/com/DllEntryPoints.h"
#include "platform/db/DBGridEh.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Stdcustomform.h"
#include "platform/host/Stdlistform.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/sys/Analysis_dm.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Gridlayout.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Std_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/UserSettings.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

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
    ZelcorIndicators::RegisterIndicatorsClasses(Registry);
}

// In-process the host fills its data modules; here they are the library's copies,
// which only the library can reach, so they read their stores through the host's
// server channel. Dimension captions come from those modules, grid layouts go to
// the settings the host names.
void InstallHostRoads() {
    const auto Load = [](TNDataStore* Store) { Stdlistform::LoadDataStore(Store); };
    for (TRefDataModule* Module : std::initializer_list<TRefDataModule*>{
             &SysDM(), &PlanningDM(), &AnalysisDM(), &ClientDM(), &ExpenseDM(), &StdDM()})
        Module->SetRefetchHandler(Load);
    CCDimension_Captions::InstallHostLookups();
    InstallUserSettingsGridLayout();
}

HRESULT LoadLibraryClasses() {
    try {
        InstallHostRoads();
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

// ---- The form road ----

// Depth first over what the component owns, frames' components included.
template <class F> void ForEachOwned(TComponent* Owner, F&& Visit) {
    for (int I = 0; I < Owner->ComponentCount(); ++I) {
        TComponent* C = Owner->Components(I);
        Visit(C);
        ForEachOwned(C, Visit);
    }
}

TComponent* FindOwned(TComponent* Owner, const std::string& Name) {
    TComponent* Found = nullptr;
    ForEachOwned(Owner, [&](TComponent* C) {
        if (Found == nullptr && SameText(C->Name(), Name))
            Found = C;
    });
    return Found;
}

// Newest first: a document opened again over the same caption is the one meant.
TCustomForm* FindForm(const std::string& Key) {
    for (int I = Screen()->FormCount() - 1; I >= 0; --I) {
        TCustomForm* Form = Screen()->Forms(I);
        if (Form->Caption() == Key || SameText(Form->Name(), Key))
            return Form;
        if (auto* Std = dynamic_cast<TStdCustomForm*>(Form))
            if (IClientObject* Obj = Std->GetObj();
                Obj != nullptr && !Key.empty() &&
                (Obj->Name() == Key || SameText(Obj->ClassName(), Key)))
                return Form;
    }
    throw Exception("Окно \"" + Key + "\" не найдено");
}

std::string FormTitle(const TCustomForm& Form) {
    return "окно \"" + Form.Caption() + "\"";
}

// Shown by itself and by every parent below the form (the form may be hidden).
bool VisibleOnForm(const TControl* Control) {
    for (const TControl* C = Control; C != nullptr; C = C->Parent()) {
        if (dynamic_cast<const TCustomForm*>(C) != nullptr)
            return true;
        if (!C->Visible())
            return false;
    }
    return true;
}

// The value a control shows its user; false for controls without one.
bool ControlValue(const TComponent* C, std::string& Value) {
    if (const auto* Box = dynamic_cast<const TCustomCheckBox*>(C))
        Value = Box->Checked() ? "1" : "0";
    else if (const auto* Edit = dynamic_cast<const TCustomEdit*>(C))
        Value = Edit->Text();
    else if (const auto* Combo = dynamic_cast<const TCustomComboBox*>(C))
        Value = Combo->Text();
    else
        return false;
    return true;
}

// What leaving the control does: a data-aware one writes its field.
void LeaveControl(TWinControl& Control) {
    Control.DoExit();
}

// The control of "Name=Value" and the value.
std::pair<TComponent*, std::string> NamedControl(TCustomForm& Form, const std::string& Argument) {
    const auto Eq = Argument.find('=');
    if (Eq == std::string::npos || Eq == 0)
        throw Exception(FormTitle(Form) + ": ожидалось ИМЯ=ЗНАЧЕНИЕ: " + Argument);
    const std::string Name = Argument.substr(0, Eq);
    TComponent* C = FindOwned(&Form, Name);
    if (C == nullptr)
        throw Exception(FormTitle(Form) + ": нет элемента " + Name);
    return {C, Argument.substr(Eq + 1)};
}

std::string ControlTitle(const TCustomForm& Form, const TComponent& Control) {
    return FormTitle(Form) + ", элемент " + Control.Name() + " (" + Control.ClassName() + ")";
}

void SetControl(TCustomForm& Form, const std::string& Argument) {
    const auto [C, Value] = NamedControl(Form, Argument);
    const std::string Where = ControlTitle(Form, *C) + ": ";
    try {
        if (auto* Box = dynamic_cast<TCustomCheckBox*>(C)) {
            if (Value != "1" && Value != "0")
                throw Exception("ожидалось 1 или 0: " + Value);
            Box->SetChecked(Value == "1");
            LeaveControl(*Box);
        } else if (auto* Edit = dynamic_cast<TCustomEdit*>(C)) {
            if (!Edit->TypeByUser(Value))
                throw Exception("текст не принят: " + Value);
            LeaveControl(*Edit);
        } else if (auto* Combo = dynamic_cast<TCustomComboBox*>(C)) {
            const int Index = Combo->Items()->IndexOf(Value);
            if (Index < 0)
                throw Exception("нет строки списка " + Value);
            Combo->SelectByUser(Index);
            LeaveControl(*Combo);
        } else {
            throw Exception("значение не задаётся");
        }
    } catch (const Exception& E) {
        if (E.Message().starts_with(Where))
            throw;
        throw Exception(Where + E.Message());
    }
}

// "set" that only a check box takes: ticking any other control is a mistake.
void CheckControl(TCustomForm& Form, const std::string& Argument) {
    const TComponent* C = NamedControl(Form, Argument).first;
    if (dynamic_cast<const TCustomCheckBox*>(C) == nullptr)
        throw Exception(ControlTitle(Form, *C) + ": не флажок");
    SetControl(Form, Argument);
}

void RunAction(TCustomForm& Form, const std::string& Name) {
    auto* Action = dynamic_cast<TBasicAction*>(FindOwned(&Form, Name));
    if (Action == nullptr)
        throw Exception(FormTitle(Form) + ": нет действия " + Name);
    if (!Action->Execute())
        throw Exception(FormTitle(Form) + ": действие " + Name + " недоступно");
}

// Every row of the grid's data set, the cursor put back where it was (a data
// set reloaded since may have no current row to go back to).
void GridRows(TDBGridEh& Grid, TStrings& Lines) {
    TDataSet* Data = Grid.DataSource() != nullptr ? Grid.DataSource()->DataSet() : nullptr;
    if (Data == nullptr || !Data->Active() || Data->IsEmpty())
        return;
    const std::vector<TColumnEh*> Columns = Grid.VisibleColumns();
    const TBookmark Mark = Data->GetBookmark();
    Data->DisableControls();
    struct TEnable {
        TDataSet* Data;
        ~TEnable() { Data->EnableControls(); }
    } Enable{Data};
    for (Data->First(); !Data->Eof(); Data->Next()) {
        TStringList Row;
        for (const TColumnEh* Column : Columns)
            Row.Add(Column->Field() != nullptr ? Column->Field()->DisplayText() : "");
        Lines.Add(Row.CommaText());
    }
    if (Data->BookmarkValid(Mark))
        Data->GotoBookmark(Mark);
}

std::string FormState(TCustomForm& Form) {
    TStringList Lines;
    Lines.Add(Form.Caption());
    TDBGridEh* Grid = nullptr;
    ForEachOwned(&Form, [&](TComponent* C) {
        std::string Value;
        const auto* Control = dynamic_cast<const TControl*>(C);
        if (Control != nullptr && !C->Name().empty() && VisibleOnForm(Control) &&
            ControlValue(C, Value))
            Lines.Add(C->Name() + "=" + Value);
        if (Grid == nullptr)
            Grid = dynamic_cast<TDBGridEh*>(C);
    });
    if (Grid != nullptr)
        GridRows(*Grid, Lines);
    // Lines end with LF whatever the platform's line break: the host splits them.
    std::string Text;
    for (int I = 0; I < Lines.Count(); ++I)
        Text += Lines[I] + "\n";
    return Text;
}

std::string RunFormCommand(const std::string& Key, const std::string& Command,
                           const std::string& Argument) {
    TCustomForm* Form = FindForm(Key);
    if (Command == "set")
        SetControl(*Form, Argument);
    else if (Command == "check")
        CheckControl(*Form, Argument);
    else if (Command == "action")
        RunAction(*Form, Argument);
    else if (Command == "state")
        return FormState(*Form);
    else
        throw Exception(FormTitle(*Form) + ": неизвестная команда " + Command);
    return {};
}

void InstallSystemContext(int64_t BudgetID, int32_t WorkYear, double WorkDate,
                          const std::string& SysParams, const std::string& Rights) {
    TStringList Params;
    Params.SetCommaText(SysParams);
    TStringList Granted;
    Granted.SetCommaText(Rights);
    TSysDM& Sys = SysDM();
    Sys.SetBudgetID(BudgetID);
    Sys.SetWorkYear(WorkYear);
    Sys.SetWorkDate(TDateTime(WorkDate));
    Sys.ClearSysParams();
    for (int I = 0; I < Params.Count(); ++I)
        if (!Params.Names(I).empty())
            Sys.SetSysParam(Params.Names(I), Params.ValueFromIndex(I));
    Sys.ClearRights();
    for (int I = 0; I < Granted.Count(); ++I)
        if (!Granted[I].empty())
            Sys.GrantRight(Granted[I]);
}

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
    HRESULT SetSettingsFile(const std::string& Path) override {
        return Guarded([&] { UserSettings().SetSettingsFile(Path); });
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
    HRESULT FormCommand(const std::string& FormCaption, const std::string& Command,
                        const std::string& Argument, std::string& Result) override {
        try {
            Result = RunFormCommand(FormCaption, Command, Argument);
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
