/*
 * Ties a form's life-cycle events to virtual handlers, keeps its bounds in the user settings and
 * links it with its host object. Showing the form restores the saved parameters and closing it
 * writes them back; both pass through the virtual GetFormParams and SetFormParams, where a derived
 * form can add its own values. Host events go down from here to the owned reference edits and
 * frames, while DispatchEvent and DoClose report up to the object.
 */
#include "platform/host/Stdcustomform.h"

#include "platform/host/Clientobject.h"
#include "platform/host/HostDetail.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdframe.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/UserSettings.h"

namespace Stdcustomform {

// "TStdCustomForm" gives "StdCustomForm"; a name of one letter or none comes back whole, so that
// cutting does not leave an empty key.
std::string FormRegistryKey(const std::string& FormClassName) {
    return FormClassName.size() > 1 ? FormClassName.substr(1) : FormClassName;
}

} // namespace Stdcustomform

using HostDetail::CollectOwned;

TStdCustomForm::TStdCustomForm(TComponent* AOwner) : TForm(AOwner) {
    // The lambdas call virtual methods when the event fires, so a derived override runs although
    // the binding is made in this constructor.
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
}

TStdCustomForm::~TStdCustomForm() {
    DoDestroy();
}

void TStdCustomForm::SetParamText(const std::string& Value) {
    FParamText = Value;
    FFormParams.SetCommaText(Value);
}

std::string TStdCustomForm::GetFormParamValue(const std::string& Name) const {
    return FFormParams.Values(Name);
}

bool TStdCustomForm::HasFormParam(const std::string& Name) const {
    return FFormParams.IndexOfName(Name) >= 0;
}

std::string TStdCustomForm::GetFormRegistryKey() const {
    return Stdcustomform::FormRegistryKey(ClassName());
}

void TStdCustomForm::GetFormParams(TStrings& Params) {
    Params.SetValues("Left", IntToStr(Left()));
    Params.SetValues("Top", IntToStr(Top()));
    Params.SetValues("Width", IntToStr(Width()));
    Params.SetValues("Height", IntToStr(Height()));
}

void TStdCustomForm::SetFormParams(const TStrings& Params) {
    // A missing or non-numeric value keeps the current bound: with "Width=800" alone, the position
    // and height stay.
    const int ALeft = StrToIntDef(Params.Values("Left"), Left());
    const int ATop = StrToIntDef(Params.Values("Top"), Top());
    const int AWidth = StrToIntDef(Params.Values("Width"), Width());
    const int AHeight = StrToIntDef(Params.Values("Height"), Height());
    SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TStdCustomForm::SaveParams() {
    TStringList Params;
    GetFormParams(Params);
    UserSettings().WriteSection(GetFormRegistryKey(), Params);
}

void TStdCustomForm::LoadParams() {
    TStringList Params;
    if (!UserSettings().ReadSection(GetFormRegistryKey(), Params))
        return;
    SetFormParams(Params);
}

void TStdCustomForm::RestoreParams() {
    if (FParamsRestored)
        return;
    // Set before loading, so a nested call returns at once. TStdListForm calls this from Init and
    // again through FormShow; the second call does nothing.
    FParamsRestored = true;
    LoadParams();
}

void TStdCustomForm::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                                 bool& Handled) {
    if (Sender == nullptr)
        return;
    std::vector<TCustomReferenceEdit*> Edits;
    CollectOwned(this, Edits);
    for (TCustomReferenceEdit* Edit : Edits) {
        // Checked before each receiver, so an event that arrives already handled reaches none of
        // them.
        if (Handled)
            return;
        Handled = Edit->ReferenceNotify(Sender, EventCode);
    }
    std::vector<TStdFrame*> Frames;
    CollectOwned(this, Frames);
    for (TStdFrame* Frame : Frames) {
        if (Handled)
            return;
        Frame->NotifyEvent(Sender, EventCode, Data, Handled);
    }
}

bool TStdCustomForm::DispatchEvent(int EventCode, const Variant& Data) {
    // A null object also fails the cast, so both cases return false.
    auto* Obj = dynamic_cast<TClientObject*>(FObj);
    if (Obj == nullptr)
        return false;
    return Obj->DispatchEvent(EventCode, Data);
}

void TStdCustomForm::FormCreate(TObject*) {}

void TStdCustomForm::FormShow(TObject*) {
    RestoreParams();
}

void TStdCustomForm::FormClose(TObject*, TCloseAction&) {
    SaveParams();
}

void TStdCustomForm::FormDestroy(TObject*) {}

void TStdCustomForm::WMSysCommand(int Command) {
    if (Command == cmPrintSetup)
        CallPrintSetup();
    else
        TForm::WMSysCommand(Command);
}

void TStdCustomForm::DoClose(TCloseAction& Action) {
    // The inherited call comes first because the close handlers may still change Action, which
    // decides whether the form really goes away.
    TForm::DoClose(Action);
    // Whoever runs a modal form takes its outcome.
    if (Action == caNone || Action == caMinimize || IsModal())
        return;
    // The object is told only while this is still its form, so another form holding the same
    // object does not end it.
    if (auto* Obj = dynamic_cast<TClientObject*>(FObj); Obj != nullptr && Obj->Form() == this) {
        Clientobject::TEventScope Scope;
        Obj->FormClosed();
    }
}
