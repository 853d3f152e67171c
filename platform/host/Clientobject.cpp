/*
 * Implements objects that own a form, hold their named children counted and point back at an
 * uncounted owner. Initialize stores the identity and runs InternalInit; later results travel up
 * through DispatchEvent to the owner's NotifyEvent, which offers them to modal dialogs and then to
 * the form. Pickers answer field queries from a found store row or the form's handler, and
 * documents pass load and XML calls to their form. Dropping a child's name cuts its link to the
 * owner and queues it; ProcessReleased empties that process-wide queue only outside a TEventScope,
 * so an object can be released while its own event is still on the stack.
 */
#include "platform/host/Clientobject.h"

#include "platform/host/Stdcustomform.h"
#include "platform/host/Stdobjectform.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>

namespace Clientobject {

namespace {

std::vector<ComPtr<IClientObject>>& ReleaseQueue() {
    // The server must outlive the objects still waiting here when the process ends.
    ComServer();
    // Function statics are destroyed in reverse order of construction, so this one must be built
    // after the call above.
    static std::vector<ComPtr<IClientObject>> Queue;
    return Queue;
}

// A count, not a flag, because scopes nest: a Close inside a DispatchEvent takes it from 1 to 2
// and back to 1, and releases still wait.
int& EventDepth() {
    static int Depth = 0;
    return Depth;
}

} // namespace

void DeferRelease(ComPtr<IClientObject> Obj) {
    if (Obj)
        ReleaseQueue().push_back(std::move(Obj));
}

void ProcessReleased() {
    if (TEventScope::Active())
        return;
    // Freeing one may release others; take them in rounds.
    while (!ReleaseQueue().empty()) {
        std::vector<ComPtr<IClientObject>> Round;
        // The swap leaves the queue empty, so a destructor that calls DeferRelease appends to the
        // queue and not to the vector being cleared.
        Round.swap(ReleaseQueue());
        Round.clear();
    }
}

Utils::TInt64List& UsedDocs() {
    static Utils::TInt64List Docs;
    return Docs;
}

int PendingReleases() {
    return static_cast<int>(ReleaseQueue().size());
}

TEventScope::TEventScope() {
    ++EventDepth();
}

TEventScope::~TEventScope() {
    --EventDepth();
}

bool TEventScope::Active() {
    return EventDepth() > 0;
}

} // namespace Clientobject

// ---- TClientObject ----

TClientObject::TClientObject() = default;

TClientObject::~TClientObject() {
    // The form may still ask its object while it ends.
    FForm.reset();
    // A child may outlive this object through other references; with a null owner its
    // DispatchEvent returns false instead of following a dangling pointer. A child registered here
    // but owned elsewhere keeps its owner.
    for (auto& Child : FChildren)
        if (Child.second && Child.second->Owner() == this)
            Child.second->SetOwner(nullptr);
    FChildren.clear();
}

void* TClientObject::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<IClientObject>(this, Iid))
        return P;
    return TComObject::GetInterface(Iid);
}

void TClientObject::Initialize(IKernel* AKernel, IClientObject* AOwner,
                               const std::string& AClassName, const std::string& AName,
                               const std::string& AParams) {
    if (FInitialized)
        throw EInvalidOperation("Объект \"" + FName + "\" уже инициализирован");
    // Set before InternalInit runs, so an object whose set-up threw still refuses a second
    // Initialize.
    FInitialized = true;
    FKernel = AKernel;
    FOwner = AOwner;
    FClassName = AClassName;
    FName = AName;
    FParams = AParams;
    // Comes last because overrides read the fields stored above; the pickers parse Params() here.
    InternalInit();
}

ComPtr<IClientObject> TClientObject::Get_Children(const std::string& Name) {
    for (auto& Child : FChildren)
        if (SameText(Child.first, Name))
            return Child.second;
    return nullptr;
}

// A replaced child's successor goes to the end of the list, which changes the order ChildNames
// reports. The new child's owner is not set here.
void TClientObject::Set_Children(const std::string& Name, IClientObject* Child) {
    auto It = std::find_if(FChildren.begin(), FChildren.end(),
                           [&](const auto& Entry) { return SameText(Entry.first, Name); });
    if (It != FChildren.end()) {
        // Registering the same child again must change nothing; going on would clear its owner and
        // queue it for release.
        if (It->second.Get() == Child)
            return;
        // Moved out before the erase so that the child stays alive for the calls below.
        ComPtr<IClientObject> Old = std::move(It->second);
        FChildren.erase(It);
        if (Old->Owner() == this)
            Old->SetOwner(nullptr);
        Clientobject::DeferRelease(std::move(Old));
    }
    if (Child != nullptr)
        FChildren.emplace_back(Name, ComPtr<IClientObject>(Child));
}

std::vector<std::string> TClientObject::ChildNames() const {
    std::vector<std::string> Names;
    for (const auto& Child : FChildren)
        Names.push_back(Child.first);
    return Names;
}

void TClientObject::Show() {
    if (FForm)
        FForm->Show();
}

TModalResult TClientObject::ShowModal() {
    return FForm ? FForm->ShowModal() : mrNone;
}

void TClientObject::Close(bool AReleaseName) {
    Clientobject::TEventScope Scope;
    // Holds the object through the whole call, since closing the form or releasing the name may
    // drop the other references. Declared after Scope, it is let go while the scope is still open.
    ComPtr<IClientObject> Keep(this);
    if (FForm && FForm->Visible())
        FForm->Close();
    // FOwner is tested only now because a FormClosed override may already have released the name,
    // which clears it. The pointer comparison spares another object that has since taken the same
    // name.
    if (AReleaseName && FOwner != nullptr && !FName.empty() &&
        FOwner->Get_Children(FName).Get() == static_cast<IClientObject*>(this))
        FOwner->Set_Children(FName, nullptr);
}

namespace {

// The framework forms running modally under Obj other than Own, the one
// made last first: dialogs made for the object (not as its form) open
// pickers under it too, and a nested dialog is the one at work.
std::vector<TStdCustomForm*> ModalFormsUnder(const IClientObject* Obj, const TCustomForm* Own) {
    // A snapshot: handlers may open or close forms while NotifyEvent walks it, which is why each
    // entry is checked with StillExists first.
    std::vector<TStdCustomForm*> Found;
    for (int I = Screen()->FormCount() - 1; I >= 0; --I) {
        auto* F = dynamic_cast<TStdCustomForm*>(Screen()->Forms(I));
        if (F != nullptr && F != Own && F->IsModal() && F->GetObj() == Obj)
            Found.push_back(F);
    }
    return Found;
}

// Compares addresses only and never dereferences Form, which may already be destroyed.
bool StillExists(const TCustomForm* Form) {
    for (int I = 0; I < Screen()->FormCount(); ++I)
        if (Screen()->Forms(I) == Form)
            return true;
    return false;
}

} // namespace

void TClientObject::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                                bool& Handled) {
    // While a dialog runs modally the user cannot reach the object's form, so
    // what arrives was opened from the dialog.
    for (TStdCustomForm* Dialog : ModalFormsUnder(this, FForm.get())) {
        // An earlier handler may have ended the dialog.
        if (StillExists(Dialog))
            Dialog->NotifyEvent(Sender, EventCode, Data, Handled);
        if (Handled)
            return;
    }
    if (auto* F = dynamic_cast<TStdCustomForm*>(FForm.get()))
        F->NotifyEvent(Sender, EventCode, Data, Handled);
}

bool TClientObject::DispatchEvent(int EventCode, const Variant& Data) {
    if (FOwner == nullptr)
        return false;
    // The owner may release this very child while handling the event. The open scope then keeps a
    // nested ProcessReleased from freeing it, and Keep covers any other reference that goes.
    Clientobject::TEventScope Scope;
    ComPtr<IClientObject> Keep(this);
    bool Handled = false;
    FOwner->NotifyEvent(this, EventCode, Data, Handled);
    return Handled;
}

// An absent name gives null; a present one gives its value as text, so "READONLY=1" yields "1",
// not a number.
Variant TClientObject::GetParamValue(const std::string& Name) {
    TStringList List;
    List.SetCommaText(FParams);
    if (List.IndexOfName(Name) < 0)
        return Variant::MakeNull();
    return Variant(List.Values(Name));
}

// Rewrites the parameter text: with "READONLY=1", setting READONLY to 0 gives "READONLY=0", and
// then setting ID to 5 gives "READONLY=0,ID=5". Pickers parse their flags in InternalInit, so a
// later change here does not reach FReadOnly or FMultiSelect.
void TClientObject::SetParamValue(const std::string& Name, const Variant& Value) {
    TStringList List;
    List.SetCommaText(FParams);
    const std::string Text = VarToStr(Value);
    const int Index = List.IndexOfName(Name);
    if (Index >= 0)
        List.SetValueFromIndex(Index, Text);
    else
        List.Add(Name + "=" + Text);
    FParams = List.CommaText();
}

IKernel& TClientObject::Kernel() {
    return FKernel != nullptr ? *FKernel : Clientobject::LocalKernel();
}

void TClientObject::SetForm(std::unique_ptr<TCustomForm> AForm) {
    FForm = std::move(AForm);
    // NotifyEvent finds modal dialogs by GetObj(), so a form that already names another object
    // keeps it.
    if (auto* F = dynamic_cast<TStdCustomForm*>(FForm.get()); F != nullptr && F->GetObj() == nullptr)
        F->SetObj(this);
}

// ---- TStdAbstractReference ----

void* TStdAbstractReference::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<IReference>(this, Iid))
        return P;
    return TClientObject::GetInterface(Iid);
}

void TStdAbstractReference::InternalInit() {
    TClientObject::InternalInit();
    TStringList List;
    List.SetCommaText(Params());
    // Only the exact text "1" turns a flag on; an absent name or "true" leaves it off.
    FMultiSelect = List.Values("MULTISELECT") == "1";
    FReadOnly = List.Values("READONLY") == "1";
}

IReferenceHandler* TStdAbstractReference::Handler() const {
    // The handler interface is unrelated to TCustomForm, so this is a cross-cast; it gives null
    // both without a form and for a form that is no handler.
    return dynamic_cast<IReferenceHandler*>(Form());
}

void TStdAbstractReference::PrepareHandler() {
    if (IReferenceHandler* H = Handler()) {
        H->SetRefReadOnly(FReadOnly);
        H->SetRefMultiSelect(FMultiSelect);
    }
}

void TStdAbstractReference::StartShowing() {
    FActive = true;
    // A result left from an earlier showing would make FormClosed return early and keep the name
    // registered.
    FResultTaken = false;
}

bool TStdAbstractReference::Select() {
    StartShowing();
    PrepareHandler();
    const bool Chosen = ShowModal() == mrOk;
    // Assigned after the dialog has ended, so OK leaves the picker active even if FormClosed
    // cleared the flag on the way.
    FActive = Chosen;
    return Chosen;
}

bool TStdAbstractReference::Select(const std::string& KeyFields, const Variant& KeyValues) {
    PrepareHandler();
    IReferenceHandler* H = Handler();
    return H != nullptr && H->Select(KeyFields, KeyValues);
}

std::string TStdAbstractReference::Get_FieldNames() {
    if (IReferenceHandler* H = Handler())
        return H->GetFieldNames();
    return std::string();
}

void TStdAbstractReference::Set_ReadOnly(bool Value) {
    // Kept even without a form; PrepareHandler hands it over once there is one.
    FReadOnly = Value;
    if (IReferenceHandler* H = Handler())
        H->SetRefReadOnly(Value);
}

Variant TStdAbstractReference::GetFieldValues(const std::string& FieldName) {
    if (IReferenceHandler* H = Handler())
        return H->GetFieldValues(FieldName);
    return Variant::MakeNull();
}

bool TStdAbstractReference::DispatchEvent(int EventCode, const Variant& Data) {
    if (EventCode == hecResult) {
        // Marked before the owner hears the event: if its handler closes the picker, FormClosed
        // must already see the result and leave the name, so the choice can still be read.
        FResultTaken = true;
        FActive = true;
    }
    return TClientObject::DispatchEvent(EventCode, Data);
}

void TStdAbstractReference::FormClosed() {
    if (FResultTaken)
        return;
    FActive = false;
    IClientObject* AOwner = Owner();
    if (AOwner != nullptr && !Name().empty() &&
        AOwner->Get_Children(Name()).Get() == static_cast<IClientObject*>(this))
        AOwner->Set_Children(Name(), nullptr);
}

// ---- TStdReferenceObject ----

std::unique_ptr<TStdCustomForm> TStdReferenceObject::CreateListForm() {
    throw Exception("Abstract Error");
}

void TStdReferenceObject::EnsureForm() {
    if (Form() == nullptr)
        SetForm(CreateListForm());
}

bool TStdReferenceObject::Select() {
    // The form must exist before the base calls PrepareHandler, which does nothing without a
    // handler.
    EnsureForm();
    FFoundRow = -1;
    return TStdAbstractReference::Select();
}

bool TStdReferenceObject::Select(const std::string& KeyFields, const Variant& KeyValues) {
    EnsureForm();
    return TStdAbstractReference::Select(KeyFields, KeyValues);
}

void TStdReferenceObject::Show() {
    EnsureForm();
    // Forgets a row found earlier; otherwise GetFieldValues would keep answering from the store
    // instead of the user's choice.
    FFoundRow = -1;
    StartShowing();
    PrepareHandler();
    TStdAbstractReference::Show();
}

TModalResult TStdReferenceObject::ShowModal() {
    EnsureForm();
    return TStdAbstractReference::ShowModal();
}

Variant TStdReferenceObject::GetFieldValues(const std::string& FieldName) {
    // A row index past the store's current end falls through to the form. Within range the store's
    // answer is final: an unknown or null field gives null without asking the form.
    if (FFoundRow >= 0 && FDataStore != nullptr && FFoundRow < FDataStore->GetRecordCount()) {
        const int Field = FDataStore->GetFieldIndex(FieldName);
        if (Field < 0 || FDataStore->IsNull(FFoundRow, Field))
            return Variant::MakeNull();
        return Variant(FDataStore->GetAsString(FFoundRow, Field));
    }
    return TStdAbstractReference::GetFieldValues(FieldName);
}

// Compares as text. For "ID;KIND" with the array (7, 2), Columns gets the two field indexes and
// Keys becomes "7" and "2"; the first row whose two texts equal both is found. An unknown field or
// a failed search leaves FFoundRow at -1.
bool TStdReferenceObject::FindRecord(const std::string& KeyFields, const Variant& KeyValues) {
    FFoundRow = -1;
    if (FDataStore == nullptr)
        return false;
    TStringList Fields;
    Fields.SetDelimiter(';');
    Fields.SetStrictDelimiter(true);
    Fields.SetDelimitedText(KeyFields);
    std::vector<int> Columns;
    for (int I = 0; I < Fields.Count(); ++I) {
        const int Column = FDataStore->GetFieldIndex(Trim(Fields[I]));
        if (Column < 0)
            return false;
        Columns.push_back(Column);
    }
    std::vector<std::string> Keys;
    if (Columns.size() == 1) {
        Keys.push_back(VarToStr(KeyValues));
    } else {
        if (!VarIsArray(KeyValues))
            return false;
        for (int I = VarArrayLowBound(KeyValues, 1); I <= VarArrayHighBound(KeyValues, 1); ++I)
            Keys.push_back(VarToStr(KeyValues.GetElement(I)));
        // The row loop indexes Keys by column, so the two counts must agree.
        if (Keys.size() != Columns.size())
            return false;
    }
    for (int Row = 0; Row < FDataStore->GetRecordCount(); ++Row) {
        bool Match = true;
        for (std::size_t K = 0; K < Columns.size() && Match; ++K)
            Match = FDataStore->GetAsString(Row, Columns[K]) == Keys[K];
        if (Match) {
            FFoundRow = Row;
            return true;
        }
    }
    return false;
}

void TStdReferenceObject::CreateFilter(const std::string& FilterParams) {
    FFilterParams = FilterParams;
}

void TStdReferenceObject::DestroyFilter() {
    FFilterParams.clear();
}

bool TStdReferenceObject::SelectRecord(int Row) {
    if (FDataStore == nullptr || Row < 0 || Row >= FDataStore->GetRecordCount()) {
        // A bad row also drops the earlier find, so field reads go back to the form.
        FFoundRow = -1;
        return false;
    }
    FFoundRow = Row;
    return true;
}

bool TStdReferenceObject::HasNext() {
    // Needs a found row to start from, so at -1 it is false. With 3 rows, row 1 has a next (2 < 3)
    // and row 2 has none.
    return FDataStore != nullptr && FFoundRow >= 0 && FFoundRow + 1 < FDataStore->GetRecordCount();
}

// Steps to the next store row, not the next match of FindRecord; at the end it returns false and
// stays on the last row.
bool TStdReferenceObject::SelectNext() {
    if (!HasNext())
        return false;
    ++FFoundRow;
    return true;
}

// ---- TStdReference ----

void TStdReference::Show() {
    if (Form() == nullptr)
        return;
    StartShowing();
    PrepareHandler();
    // ShowModal blocks, so the result event or the release has happened before Show returns, and
    // Get_Active is settled for the opener.
    if (ShowModal() == mrOk)
        DispatchEvent(hecResult);
    else
        TStdAbstractReference::FormClosed();
}

// ---- TStdDocument ----

void* TStdDocument::GetInterface(const TGUID& Iid) {
    if (void* P = OfferInterfaces<IDocument>(this, Iid))
        return P;
    return TClientObject::GetInterface(Iid);
}

TStdObjectForm* TStdDocument::DocumentForm() const {
    return dynamic_cast<TStdObjectForm*>(Form());
}

void TStdDocument::Load(int64_t ID) {
    TStdObjectForm* F = DocumentForm();
    // Loading without a form raises, whereas Get_ID, XMLData and SetXMLData then give 0, empty
    // text or do nothing.
    if (F == nullptr)
        throw EInvalidOperation("У документа \"" + Name() + "\" нет формы");
    int64_t LoadedVersion = 0;
    F->Load(ID, 0, LoadedVersion);
}

int64_t TStdDocument::Get_ID() {
    TStdObjectForm* F = DocumentForm();
    return F != nullptr ? F->ID() : 0;
}

std::string TStdDocument::XMLData() {
    TStdObjectForm* F = DocumentForm();
    return F != nullptr ? F->GetXMLData() : std::string();
}

void TStdDocument::SetXMLData(const std::string& Value) {
    TStdObjectForm* F = DocumentForm();
    if (F == nullptr)
        return;
    F->SetXMLData(Value);
}

void TStdDocument::FormClosed() {
    TStdObjectForm* F = DocumentForm();
    // The event must precede the release below, which clears the owner and would leave
    // DispatchEvent nobody to tell.
    if (F != nullptr && !F->Saved())
        DispatchEvent(hecCancelled);
    // Read afresh after the event, since the owner's handler may already have released this
    // document.
    IClientObject* AOwner = Owner();
    if (AOwner != nullptr && !Name().empty() &&
        AOwner->Get_Children(Name()).Get() == static_cast<IClientObject*>(this))
        AOwner->Set_Children(Name(), nullptr);
}
