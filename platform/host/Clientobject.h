#pragma once
// The framework's object classes: TClientObject (modules and the base of
// all), TStdAbstractReference with TStdReferenceObject (list pickers) and
// TStdReference (dialog pickers), TStdDocument (documents). Each owns the form
// it creates in InternalInit and holds its children by name.

#include "platform/com/ComObject.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Clientobj.h"
#include "platform/host/Kernel.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Forms.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TStdCustomForm;
class TStdObjectForm;

// One object of the host object model. Reference counted: the host (or the
// owner's children, or a test) holds it; the last reference frees it with its
// form. Holds its kernel, owner and the children registered under it by
// plain or counted reference: the owner by plain reference (the owner's end
// clears it), the children counted. Set up once by Initialize, which runs
// InternalInit.
class TClientObject : public TComObject, public virtual IClientObject {
public:
    TClientObject();
    ~TClientObject() override;

    // ---- IClientObject ----
    void Initialize(IKernel* AKernel, IClientObject* AOwner, const std::string& AClassName,
                    const std::string& AName, const std::string& AParams) override;
    ComPtr<IClientObject> Get_Children(const std::string& Name) override;
    // A released child is let go later (see Clientobject::ProcessReleased),
    // so one may be released from inside its own event.
    void Set_Children(const std::string& Name, IClientObject* Child) override;
    // Shows the form (nothing without one).
    void Show() override;
    void Close(bool AReleaseName) override;
    // Passes the event to the framework forms running modally with this
    // object as their GetObj() (dialogs made for the object, not its form),
    // the one made last first, then, unless one handled it, to the form.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override;
    std::string Name() override { return FName; }
    std::string ClassName() override { return FClassName; }
    IClientObject* Owner() override { return FOwner; }
    void SetOwner(IClientObject* AOwner) override { FOwner = AOwner; }
    std::string Params() override { return FParams; }
    Variant GetParamValue(const std::string& Name) override;
    void SetParamValue(const std::string& Name, const Variant& Value) override;
    // The kernel that made the object; the process's one before Initialize.
    IKernel& Kernel() override;

    // ---- The framework's operations, in their order ----
    virtual void InitCtxHelp() {}
    // Runs the form modally; mrNone without a form.
    virtual TModalResult ShowModal();
    // Raises a host event on the owner: its NotifyEvent with this object as
    // sender. True when the owner took it.
    virtual bool DispatchEvent(int EventCode, const Variant& Data = Variant());
    // The object's own set-up, called once by Initialize.
    virtual void InternalInit() {}
    // The form was closed (hidden) by the user or by code.
    virtual void FormClosed() {}

    // The form the object created; null before InternalInit made one.
    TCustomForm* Form() const { return FForm.get(); }
    void SetForm(std::unique_ptr<TCustomForm> AForm);
    // A new form without owner, created (OnCreate has run), kept as the form.
    template <class F, class... Args>
    F* CreateForm(Args&&... A) {
        std::unique_ptr<F> Made = MakeForm<F>(std::forward<Args>(A)...);
        F* Result = Made.get();
        SetForm(std::move(Made));
        return Result;
    }
    IClientObject* ClientObject() { return this; }
    bool Initialized() const { return FInitialized; }
    // The names of the children, in the order they were registered.
    std::vector<std::string> ChildNames() const;

protected:
    void* GetInterface(const TGUID& Iid) override;

private:
    IKernel* FKernel = nullptr;
    IClientObject* FOwner = nullptr;
    std::string FClassName;
    std::string FName;
    std::string FParams;
    bool FInitialized = false;
    std::unique_ptr<TCustomForm> FForm;
    std::vector<std::pair<std::string, ComPtr<IClientObject>>> FChildren;
};

// The common part of pickers: the reference interface over the form's
// reference handler, the read-only and multiple-choice flags read from the
// parameter text (READONLY=1, MULTISELECT=1) and whether the picker is in
// play (Get_Active).
class TStdAbstractReference : public TClientObject, public virtual IReference {
public:
    // ---- IReference ----
    bool Select() override;
    // The form's Select(KeyFields, KeyValues), with the flags handed to it first.
    bool Select(const std::string& KeyFields, const Variant& KeyValues) override;
    std::string Get_FieldNames() override;
    Variant Get_FieldValues(const std::string& FieldName) override { return GetFieldValues(FieldName); }
    bool Get_ReadOnly() override { return FReadOnly; }
    void Set_ReadOnly(bool Value) override;
    bool Get_Active() override { return FActive; }

    bool MultiSelect() const { return FMultiSelect; }
    // Marks the picker in play and the result taken when the event is a result.
    bool DispatchEvent(int EventCode, const Variant& Data = Variant()) override;
    // Closed without a result: out of play, and the owner releases its name.
    void FormClosed() override;
    void InternalInit() override;

    // The field of the result, from the form's reference handler; null without one.
    virtual Variant GetFieldValues(const std::string& FieldName);

protected:
    void* GetInterface(const TGUID& Iid) override;
    // The form as a reference handler, or null.
    IReferenceHandler* Handler() const;
    // Hands the flags to the form's handler.
    void PrepareHandler();
    // The picker is shown anew: in play, no result yet.
    void StartShowing();

    bool FResultTaken = false;

private:
    bool FReadOnly = false;
    bool FMultiSelect = false;
    bool FActive = false;
};

// A list picker: a list form in selection mode over the data store the object
// offers (a store the host owns, which outlives the object). The form is made
// by CreateListForm when first needed unless InternalInit made it. Without a
// form the object still finds records of its store (FindRecord, SelectRecord,
// HasNext, SelectNext) and reads their fields.
class TStdReferenceObject : public TStdAbstractReference {
public:
    TNDataStore* DataStore() const { return FDataStore; }
    void SetDataStore(TNDataStore* Value) { FDataStore = Value; }

    using TStdAbstractReference::Select;
    bool Select() override;
    // The form (made when needed) looks for the keys.
    bool Select(const std::string& KeyFields, const Variant& KeyValues) override;
    void Show() override;
    TModalResult ShowModal() override;

    // The store row found last (FindRecord, SelectRecord), else the form's result.
    Variant GetFieldValues(const std::string& FieldName) override;
    // The first store row whose ";"-listed KeyFields equal KeyValues (one
    // value, or a variant array for several); false when none does.
    virtual bool FindRecord(const std::string& KeyFields, const Variant& KeyValues);
    // A filter of the store's rows by parameter text, kept until DestroyFilter.
    virtual void CreateFilter(const std::string& FilterParams);
    virtual void DestroyFilter();
    // The picker form, in selection mode; the base has none to make and raises.
    virtual std::unique_ptr<TStdCustomForm> CreateListForm();
    // Store row Row becomes the found row; false outside the rows.
    virtual bool SelectRecord(int Row);
    virtual bool HasNext();
    virtual bool SelectNext();

    const std::string& FilterParams() const { return FFilterParams; }
    // The row found last, -1 for none.
    int FoundRow() const { return FFoundRow; }

protected:
    // Makes the form through CreateListForm when there is none.
    void EnsureForm();

private:
    TNDataStore* FDataStore = nullptr;
    std::string FFilterParams;
    int FFoundRow = -1;
};

// A dialog picker: its form runs modally; OK is the result. The dialog ends
// with a modal result and leaves the result event to the object.
class TStdReference : public TStdAbstractReference {
public:
    // Runs the dialog; on OK the result event goes to the owner, otherwise
    // the picker is out of play and the owner releases its name.
    void Show() override;
};

// A document: its form is a TStdObjectForm; the object forgets its name in
// the owner when the form closes, and tells the owner (code 1) when it closed
// without saving.
class TStdDocument : public TClientObject, public virtual IDocument {
public:
    void Load(int64_t ID) override;
    int64_t Get_ID() override;
    std::string XMLData() override;
    void SetXMLData(const std::string& Value) override;
    void FormClosed() override;

    TStdObjectForm* DocumentForm() const;

protected:
    void* GetInterface(const TGUID& Iid) override;
};

namespace Clientobject {

// Lets a released object go once no host event is being delivered.
void DeferRelease(ComPtr<IClientObject> Obj);
// Frees the released objects now, unless an event is being delivered (then
// they wait for the next call). The kernel calls it before it makes an object.
void ProcessReleased();
int PendingReleases();

// The identifiers of the documents the host has open for editing (a list
// does not open one for editing twice); lives as long as the process. The
// host (or a test) fills it.
Utils::TInt64List& UsedDocs();

// Marks a host event (or a close) being delivered, during which released
// objects are kept.
class TEventScope {
public:
    TEventScope();
    ~TEventScope();
    TEventScope(const TEventScope&) = delete;
    TEventScope& operator=(const TEventScope&) = delete;
    static bool Active();
};

} // namespace Clientobject
