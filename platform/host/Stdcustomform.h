#pragma once
// TStdCustomForm: the base of every form of the framework. It knows its host
// object, its parameter text (a Name=Value list), keeps its per-user
// parameters under its registry key and hears the host events of its object.

#include "platform/host/Clientobj.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/Forms.h"

#include <string>

// The system-menu command of a form's print set-up item ("Настроить печать ...").
inline constexpr int cmPrintSetup = 0xE006;

// Owned by its host object (created without owner, see TClientObject::CreateForm)
// or by whoever made it. Holds its object by plain reference: the object
// outlives the form it owns. The handlers FormCreate, FormShow, FormClose and
// FormDestroy are bound to OnCreate, OnShow, OnClose and OnDestroy; forms
// override them and call the inherited one. A form whose FormDestroy reads
// its own members calls DoDestroy() in its destructor.
//
// Per-user parameters: LoadParams reads the form's entry of the user settings
// store (key GetFormRegistryKey) and hands it to SetFormParams; SaveParams
// (run when the form closes) stores what GetFormParams writes. The base keeps
// the bounds ("Left", "Top", "Width", "Height").
class TStdCustomForm : public TForm {
public:
    explicit TStdCustomForm(TComponent* AOwner);
    ~TStdCustomForm() override;
    std::string ClassName() const override { return "TStdCustomForm"; }

    // The form's host object; null until Init (or the object) sets it.
    IClientObject* GetObj() const { return FObj; }
    void SetObj(IClientObject* AObj) { FObj = AObj; }

    // ---- Parameters of the opening ----
    const std::string& ParamText() const { return FParamText; }
    // Parses Value (comma text of Name=Value pairs) into the form parameters.
    void SetParamText(const std::string& Value);
    const TStringList& FormParamList() const { return FFormParams; }
    // The value of the key in the parameter text; empty when absent.
    std::string GetFormParamValue(const std::string& Name) const;
    bool HasFormParam(const std::string& Name) const;

    // ---- Per-user parameters ----
    // The class name without its first letter ("frmZCFundList").
    virtual std::string GetFormRegistryKey() const;
    virtual void GetFormParams(TStrings& Params);
    virtual void SetFormParams(const TStrings& Params);
    virtual void SaveParams();
    virtual void LoadParams();
    // LoadParams, once in the form's life.
    void RestoreParams();

    // ---- Host events ----
    // A host event of the form's object; the base passes it to the
    // reference edits and then the frames on the form until one handles it.
    virtual void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                             bool& Handled);
    // Raises a host event of the form's object on its owner; false when no
    // object or nobody took it.
    bool DispatchEvent(int EventCode, const Variant& Data = Variant());

    // The form's print set-up, reached through its system menu (cmPrintSetup);
    // the base has none.
    virtual void CallPrintSetup() {}

    // ---- Handlers ----
    virtual void FormCreate(TObject* Sender);
    virtual void FormShow(TObject* Sender);
    virtual void FormClose(TObject* Sender, TCloseAction& Action);
    virtual void FormDestroy(TObject* Sender);

protected:
    // After the close handlers: a form that went away tells its object.
    void DoClose(TCloseAction& Action) override;
    // cmPrintSetup runs CallPrintSetup.
    void WMSysCommand(int Command) override;

private:
    IClientObject* FObj = nullptr;
    std::string FParamText;
    TStringList FFormParams;
    bool FParamsRestored = false;
};

namespace Stdcustomform {

// The registry key of a class name: the name without its first letter.
std::string FormRegistryKey(const std::string& FormClassName);

} // namespace Stdcustomform
