/*
 * Ties edit, memo, check box, combo and label controls to one dataset field through a link object
 * that the control owns. Data flows in when the link fires OnDataChange and the control reloads
 * from the field. Input flows back in steps: Edit() must succeed first, Modified() then marks the
 * input as pending, and UpdateRecord() on leaving the control has OnUpdateData write it. The
 * lookup combo differs by writing its key as soon as an item is picked, and the label only reads.
 * Edits and combos raise FLoading while they fill themselves, so that a reload is not taken for
 * user input.
 */
#include "platform/db/DBCtrls.h"

#include "platform/db/DbDetail.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace {

// Handlers are optional, and calling an empty std::function would throw std::bad_function_call.
void Call(const std::function<void()>& Event) {
    if (Event)
        Event();
}

// The ";"-separated texts of a ValueChecked / ValueUnchecked list.
std::vector<std::string> SplitValues(const std::string& Values) {
    // The result has at least one element, so front() is valid on it: an empty list gives one
    // empty text, and "Y;Yes" gives "Y" and then "Yes" once Start has moved to 2.
    std::vector<std::string> Result;
    size_t Start = 0;
    for (;;) {
        const size_t Semi = Values.find(';', Start);
        Result.push_back(Values.substr(Start, Semi == std::string::npos ? Semi : Semi - Start));
        if (Semi == std::string::npos)
            return Result;
        Start = Semi + 1;
    }
}

// Compares without regard to case, so "yes" matches the list "Y;Yes". Spaces around a semicolon
// count as part of the text.
bool ValueMatch(const std::string& Values, const std::string& Value) {
    for (const std::string& V : SplitValues(Values))
        if (AnsiSameText(V, Value))
            return true;
    return false;
}

} // namespace

// ---- TFieldDataLink ----

void TFieldDataLink::SetFieldName(const std::string& Value) {
    if (Value == FFieldName)
        return;
    FFieldName = Value;
    DataChange();
}

// Looks the field up anew on each call instead of keeping a pointer, so no stale field survives a
// change of dataset or name. Callers must expect nullptr.
TField* TFieldDataLink::Field() const {
    TDataSet* Set = DataSet();
    if (Set == nullptr || FFieldName.empty())
        return nullptr;
    return Set->FindField(FFieldName);
}

// Calculated and other derived kinds are refused even when the field itself is not read-only; data
// and lookup fields pass.
bool TFieldDataLink::CanModify() const {
    TField* F = Field();
    if (ReadOnly() || F == nullptr || F->ReadOnly() || !Active())
        return false;
    return F->FieldKind() == fkData || F->FieldKind() == fkLookup;
}

// Drops pending input: DataChange clears the modified flag and has the control show the field's
// value again.
void TFieldDataLink::Reset() {
    DataChange();
}

void TFieldDataLink::DataChange() {
    // Cleared before the handler runs, because what the control is about to show comes from the
    // field and is no longer user input.
    FModified = false;
    Call(OnDataChange);
}

void TFieldDataLink::ActiveChanged() {
    Call(OnActiveChange);
    DataChange();
}

void TFieldDataLink::EditingChanged() {
    Call(OnEditingChange);
}

void TFieldDataLink::LayoutChanged() {
    DataChange();
}

void TFieldDataLink::RecordChanged(TField* Changed) {
    // A null field stands for a change to the whole record; otherwise only a change to the linked
    // field causes a reload.
    if (Changed == nullptr || Changed == Field())
        DataChange();
}

void TFieldDataLink::UpdateData() {
    if (!FModified)
        return;
    Call(OnUpdateData);
    // Reached only if the handler did not throw. After a failed conversion the flag stays set, so
    // the input is still pending and the next update tries it again.
    FModified = false;
}

void TFieldDataLink::FocusControl(TField* Changed) {
    if (Changed != nullptr && Changed == Field())
        Call(OnFocusControl);
}

// ---- TDBEditControl ----

template <class Base>
TDBEditControl<Base>::TDBEditControl(TComponent* AOwner)
    : Base(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    // The handlers capture this, so they must not outlive the control; the destructor clears the
    // notifying ones before it detaches the link.
    FDataLink->OnDataChange = [this] { DataChange(); };
    FDataLink->OnEditingChange = [this] { UpdateReadOnly(); };
    FDataLink->OnActiveChange = [this] { UpdateReadOnly(); };
    FDataLink->OnUpdateData = [this] {
        if (TField* F = Field())
            SaveToField(F);
    };
    FDataLink->OnFocusControl = [this] {
        if (this->CanFocus())
            this->SetFocus();
    };
    UpdateReadOnly();
}

template <class Base> TDBEditControl<Base>::~TDBEditControl() {
    // Handlers go first: detaching the source can notify the link, and a reload must not run on a
    // control that is being destroyed.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnEditingChange = nullptr;
    FDataLink->OnActiveChange = nullptr;
    FDataLink->SetDataSource(nullptr);
}

template <class Base> void TDBEditControl<Base>::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    DataChange();
}

template <class Base> void TDBEditControl<Base>::SetDataField(const std::string& Value) {
    FDataLink->SetFieldName(Value);
    DataChange();
}

template <class Base> void TDBEditControl<Base>::SetReadOnly(bool Value) {
    // The control's own wish is kept apart from the effective state, so it survives when the field
    // or dataset changes what is allowed.
    FOwnReadOnly = Value;
    FDataLink->SetReadOnly(Value);
    UpdateReadOnly();
}

template <class Base> void TDBEditControl<Base>::SetMaxLength(int Value) {
    // Zero means no limit of its own, which lets DataChange take the size of a string field;
    // negative values are treated the same.
    FOwnMaxLength = Value < 0 ? 0 : Value;
    DataChange();
}

template <class Base> void TDBEditControl<Base>::UpdateReadOnly() {
    Base::SetReadOnly(FOwnReadOnly || !FDataLink->CanModify());
}

template <class Base> void TDBEditControl<Base>::DataChange() {
    TField* F = Field();
    int MaxLength = FOwnMaxLength;
    // With no own limit, a string field of size 20 gives 20; an own limit of 10 stays 10. Other
    // field types keep 0. A successful cast also proves that F is not null.
    if (MaxLength == 0 && dynamic_cast<TStringField*>(F) != nullptr)
        MaxLength = F->Size();
    Base::SetMaxLength(MaxLength);
    // Setting the text can call Change(), which would otherwise mark the loaded value as modified.
    // The scope guard lowers the flag even if loading throws.
    FLoading = true;
    TScopeExit Done([this] { FLoading = false; });
    LoadFromField(F, this->Focused());
    UpdateReadOnly();
}

template <class Base> void TDBEditControl<Base>::LoadFromField(TField* F, bool Editing) {
    if (F == nullptr || F->DataSet() == nullptr || !F->DataSet()->Active()) {
        Base::SetText(std::string());
        return;
    }
    // A focused control shows the text form meant for editing, otherwise the formatted display
    // form.
    Base::SetText(Editing ? F->Text() : F->DisplayText());
}

template <class Base> void TDBEditControl<Base>::SaveToField(TField* F) {
    F->SetText(this->Text());
}

template <class Base> bool TDBEditControl<Base>::ReadOnly() const {
    return FOwnReadOnly || !FDataLink->CanModify();
}

template <class Base> bool TDBEditControl<Base>::TypeByUser(const std::string& Value) {
    // Brings the base's read-only flag up to date before the base class handles the input.
    UpdateReadOnly();
    return Base::TypeByUser(Value);
}

template <class Base> bool TDBEditControl<Base>::AcceptTyped(const std::string& Value) {
    // The dataset must enter edit state before the text changes. If it refuses, the typed value is
    // rejected and the base class never sees it.
    if (!FDataLink->Edit())
        return false;
    return Base::AcceptTyped(Value);
}

template <class Base> void TDBEditControl<Base>::Change() {
    if (!FLoading)
        FDataLink->Modified();
    Base::Change();
}

template <class Base> void TDBEditControl<Base>::DoEnter() {
    Base::DoEnter();
    // Switches to the editing form of the text on entry, but a reload would throw away pending
    // input, so that case is left alone.
    if (!FDataLink->IsModified())
        DataChange();
}

template <class Base> void TDBEditControl<Base>::DoExit() {
    if (FDataLink->IsModified()) {
        // A refused value stays selected, for the user to type over.
        TScopeFailure Refused([this] { this->SelectAll(); });
        // If writing the field throws, the base DoExit and the reload below are skipped and the
        // modified flag stays set. On success the reload brings back the display form.
        FDataLink->UpdateRecord();
    }
    Base::DoExit();
    if (!FDataLink->IsModified())
        DataChange();
}

// The member bodies live in this source file, so a further base class needs its own instantiation
// here or linking fails.
template class TDBEditControl<TCustomEdit>;
template class TDBEditControl<TCustomMemo>;
template class TDBEditControl<TTzNumEdit>;

// ---- TDBDateEdit ----

TDateTime TDBDateEdit::Date() const {
    TDateTime Value;
    // Text that is blank or not a valid date gives a default TDateTime instead of an exception;
    // SaveToField is stricter.
    if (TryStrToDate(Trim(Text()), Value))
        return Value;
    return TDateTime();
}

void TDBDateEdit::SetDate(TDateTime Value) {
    // Zero stands for no date and shows as empty text.
    SetText(double(Value) == 0 ? std::string() : DateToStr(Value));
}

void TDBDateEdit::LoadFromField(TField* F, bool) {
    // A null field needs its own branch, or it would be shown as if it held a real date. The focus
    // argument is ignored: both states use the one format that StrToDate reads back.
    if (F == nullptr || F->DataSet() == nullptr || !F->DataSet()->Active() || F->IsNull()) {
        TCustomEdit::SetText(std::string());
        return;
    }
    TCustomEdit::SetText(DateToStr(F->AsDateTime()));
}

void TDBDateEdit::SaveToField(TField* F) {
    const std::string S = Trim(Text());
    if (S.empty()) {
        F->Clear();
        return;
    }
    // StrToDate throws on invalid text, which leaves the input pending and stops the exit in
    // DoExit. Blank text was already stored as null above.
    F->SetAsDateTime(StrToDate(S));
}

// ---- TTzDBNumEdit ----

void TTzDBNumEdit::LoadFromField(TField* F, bool) {
    // Null and no active dataset both show the default Currency value, so on screen a null looks
    // like that amount. SaveToField writes a number, never null.
    if (F == nullptr || F->DataSet() == nullptr || !F->DataSet()->Active() || F->IsNull()) {
        SetValue(Currency());
        return;
    }
    SetValue(F->AsCurrency());
}

void TTzDBNumEdit::SaveToField(TField* F) {
    F->SetAsCurrency(Value());
}

// ---- TDBCheckBox ----

TDBCheckBox::TDBCheckBox(TComponent* AOwner)
    : TCustomCheckBox(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->OnDataChange = [this] { DataChange(); };
    FDataLink->OnUpdateData = [this] { UpdateData(); };
}

TDBCheckBox::~TDBCheckBox() {
    FDataLink->OnDataChange = nullptr;
    FDataLink->SetDataSource(nullptr);
}

void TDBCheckBox::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    DataChange();
}

void TDBCheckBox::SetDataField(const std::string& Value) {
    // SetFieldName reports a new name through OnDataChange, which reloads the box.
    FDataLink->SetFieldName(Value);
}

void TDBCheckBox::SetValueChecked(const std::string& Value) {
    FValueChecked = Value;
    DataChange();
}

void TDBCheckBox::SetValueUnchecked(const std::string& Value) {
    FValueUnchecked = Value;
    DataChange();
}

void TDBCheckBox::DataChange() {
    TField* F = Field();
    // The state for null, for no active dataset and for a text found in neither list. The checked
    // list is tried first, so a value present in both shows as checked.
    const TCheckBoxState Other = AllowGrayed() ? cbGrayed : cbUnchecked;
    TCheckBoxState State = Other;
    if (F != nullptr && F->DataSet() != nullptr && F->DataSet()->Active() && !F->IsNull()) {
        if (dynamic_cast<TBooleanField*>(F) != nullptr)
            State = F->AsBoolean() ? cbChecked : cbUnchecked;
        else if (ValueMatch(FValueChecked, F->AsString()))
            State = cbChecked;
        else if (ValueMatch(FValueUnchecked, F->AsString()))
            State = cbUnchecked;
    }
    SetState(State);
}

void TDBCheckBox::UpdateData() {
    TField* F = Field();
    if (F == nullptr)
        return;
    // Grayed is the on-screen form of null, so it is written back as null.
    if (State() == cbGrayed) {
        F->Clear();
        return;
    }
    if (dynamic_cast<TBooleanField*>(F) != nullptr) {
        F->SetAsBoolean(Checked());
        return;
    }
    // Several texts may read as checked, but only the first is written: with "Y;Yes", a record
    // holding "Yes" becomes "Y" once the user has changed the box and checked it again.
    F->SetAsString(SplitValues(Checked() ? FValueChecked : FValueUnchecked).front());
}

void TDBCheckBox::UserClick() {
    // Edit() comes before the click because entering edit state can reload the box and undo the
    // toggle. Modified() comes last, since a reload clears that flag.
    if (FReadOnly || !FDataLink->CanModify() || !FDataLink->Edit())
        return;
    TCustomCheckBox::UserClick();
    FDataLink->Modified();
}

void TDBCheckBox::DoExit() {
    FDataLink->UpdateRecord();
    TCustomCheckBox::DoExit();
}

// ---- TDBComboBox ----

TDBComboBox::TDBComboBox(TComponent* AOwner)
    : TCustomComboBox(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->OnDataChange = [this] { DataChange(); };
    FDataLink->OnUpdateData = [this] {
        if (TField* F = Field())
            F->SetText(Text());
    };
}

TDBComboBox::~TDBComboBox() {
    FDataLink->OnDataChange = nullptr;
    FDataLink->SetDataSource(nullptr);
}

void TDBComboBox::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    DataChange();
}

void TDBComboBox::SetDataField(const std::string& Value) {
    FDataLink->SetFieldName(Value);
}

void TDBComboBox::DataChange() {
    FLoading = true;
    TScopeExit Done([this] { FLoading = false; });
    TField* F = Field();
    const bool Shown = F != nullptr && F->DataSet() != nullptr && F->DataSet()->Active();
    const std::string Value = Shown ? F->Text() : std::string();
    if (Style() == csDropDownList) {
        // A pure drop-down list can show only its own items, so the value is selected by position;
        // one missing from Items leaves nothing selected.
        SetItemIndex(Items()->IndexOf(Value));
        return;
    }
    SetText(Value);
}

void TDBComboBox::UserChanged() {
    if (FLoading)
        return;
    // Going into edit state shows the record again: the user's choice comes back after it.
    const int Index = ItemIndex();
    const std::string Chosen = Text();
    if (FReadOnly || !FDataLink->CanModify() || !FDataLink->Edit()) {
        // The control has already changed on screen by now, so a refused choice is replaced by the
        // field's value.
        FDataLink->Reset();
        return;
    }
    // Putting the choice back may call Change() again; the flag makes that nested call return at
    // once.
    FLoading = true;
    TScopeExit Done([this] { FLoading = false; });
    if (Style() == csDropDownList)
        SetItemIndex(Index);
    else
        SetText(Chosen);
    FDataLink->Modified();
}

void TDBComboBox::Change() {
    UserChanged();
    TCustomComboBox::Change();
}

void TDBComboBox::Select() {
    UserChanged();
    TCustomComboBox::Select();
}

void TDBComboBox::DoExit() {
    FDataLink->UpdateRecord();
    TCustomComboBox::DoExit();
}

// ---- TDBLookupComboBox ----

class TDBLookupComboBox::TListLink : public TDataLink {
public:
    // Watches the dataset that supplies the items, while FDataLink watches the record being
    // edited. The box owns this link, so the plain back pointer stays valid.
    explicit TListLink(TDBLookupComboBox* Box) : FBox(Box) {}

protected:
    void ActiveChanged() override { FBox->RefreshList(); }
    void DataSetChanged() override { FBox->RefreshList(); }
    void LayoutChanged() override { FBox->RefreshList(); }

private:
    TDBLookupComboBox* FBox;
};

TDBLookupComboBox::TDBLookupComboBox(TComponent* AOwner)
    : TCustomComboBox(AOwner), FDataLink(std::make_unique<TFieldDataLink>()),
      FListLink(std::make_unique<TListLink>(this)) {
    SetStyle(csDropDownList);
    // No OnUpdateData handler is set: SetKeyValue writes the field directly, so nothing waits for
    // the control to lose focus.
    FDataLink->OnDataChange = [this] { DataChange(); };
}

TDBLookupComboBox::~TDBLookupComboBox() {
    FDataLink->OnDataChange = nullptr;
    FDataLink->SetDataSource(nullptr);
    FListLink->SetDataSource(nullptr);
}

void TDBLookupComboBox::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    DataChange();
}

void TDBLookupComboBox::SetDataField(const std::string& Value) {
    FDataLink->SetFieldName(Value);
    DataChange();
}

TDataSource* TDBLookupComboBox::ListSource() const {
    return FListLink->DataSource();
}

void TDBLookupComboBox::SetListSource(TDataSource* Value) {
    FListLink->SetDataSource(Value);
    RefreshList();
}

void TDBLookupComboBox::SetKeyField(const std::string& Value) {
    FKeyField = Value;
    RefreshList();
}

void TDBLookupComboBox::SetListField(const std::string& Value) {
    FListField = Value;
    RefreshList();
}

void TDBLookupComboBox::RefreshList() {
    // Walking the list makes it tell its links again; that echo is this refresh.
    if (FListing)
        return;
    TRestoreValue Listing(FListing, true);
    FLoading = true;
    TScopeExit Done([this] { FLoading = false; });
    // FKeys and Items run in parallel: the key at position i belongs to the item at position i.
    // They must be cleared and filled together.
    FKeys.clear();
    Items()->Clear();
    TDataSet* List = ListSource() != nullptr ? ListSource()->DataSet() : nullptr;
    TField* Key = List != nullptr && List->Active() ? List->FindField(FKeyField) : nullptr;
    TField* Text = List != nullptr && List->Active() ? List->FindField(FListField) : nullptr;
    if (Key != nullptr && Text != nullptr) {
        // Destroyed in reverse order, so the cursor is put back while the list's controls are
        // still disabled and they do not follow the walk.
        TControlsDisabled Quiet(*List);
        TCursorKeeper Back(*List);
        for (List->First(); !List->Eof(); List->Next()) {
            FKeys.push_back(Key->AsString());
            Items()->Add(Text->AsString());
        }
    }
    // Refilling lost the selection, so the remembered key is looked up again; it may now sit at
    // another position or be gone.
    ShowKey(FHasKey ? FKey : std::string());
}

void TDBLookupComboBox::ShowKey(const std::string& Key) {
    const auto At = std::find(FKeys.begin(), FKeys.end(), Key);
    // FHasKey separates a null from a real key that is an empty text. With duplicate keys the
    // first wins: "20" in 10, 20, 20 selects index 1. An unknown key selects nothing.
    SetItemIndex(FHasKey && At != FKeys.end() ? static_cast<int>(At - FKeys.begin()) : -1);
}

void TDBLookupComboBox::DataChange() {
    TField* F = Field();
    if (F == nullptr || F->DataSet() == nullptr || !F->DataSet()->Active()) {
        // Without a field the box works unbound, and the key given to SetKeyValue must survive.
        // With a field but no active dataset there is no key to show.
        if (F != nullptr)
            FHasKey = false;
    } else {
        FHasKey = !F->IsNull();
        FKey = FHasKey ? F->AsString() : std::string();
    }
    FLoading = true;
    TScopeExit Done([this] { FLoading = false; });
    ShowKey(FKey);
}

Variant TDBLookupComboBox::KeyValue() const {
    return FHasKey ? Variant(FKey) : Variant::MakeNull();
}

void TDBLookupComboBox::SetKeyValue(const Variant& Value) {
    const bool Has = !VarIsNull(Value) && !VarIsEmpty(Value);
    const std::string Key = Has ? VarToStr(Value) : std::string();
    if (TField* F = Field()) {
        // When a field is bound it is the only store: the key goes there, and FKey follows when
        // DataChange next reads the field. A refusal changes nothing.
        if (FReadOnly || !FDataLink->CanModify() || !FDataLink->Edit())
            return;
        if (Has)
            F->SetAsString(Key);
        else
            F->Clear();
        return;
    }
    FHasKey = Has;
    FKey = Key;
    FLoading = true;
    TScopeExit Done([this] { FLoading = false; });
    ShowKey(FKey);
}

void TDBLookupComboBox::Select() {
    if (!FLoading) {
        const int Index = ItemIndex();
        // The key is copied out before SetKeyValue runs, as entering edit state can reload the box
        // and move ItemIndex.
        const Variant Chosen = Index >= 0 && Index < static_cast<int>(FKeys.size())
                                   ? Variant(FKeys[static_cast<size_t>(Index)])
                                   : Variant::MakeNull();
        // The pick cannot be stored, so the box goes back to the field's key.
        if (Field() != nullptr && (FReadOnly || !FDataLink->CanModify()))
            DataChange();
        else
            SetKeyValue(Chosen);
    }
    TCustomComboBox::Select();
}

// ---- TTzFieldLabel ----

TTzFieldLabel::TTzFieldLabel(TComponent* AOwner)
    : TCustomLabel(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->OnDataChange = [this] { TakeLabel(); };
}

TTzFieldLabel::~TTzFieldLabel() {
    FDataLink->OnDataChange = nullptr;
    FDataLink->SetDataSource(nullptr);
}

void TTzFieldLabel::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    TakeLabel();
}

void TTzFieldLabel::SetDataField(const std::string& Value) {
    FDataLink->SetFieldName(Value);
    TakeLabel();
}

void TTzFieldLabel::TakeLabel() {
    // With no field the present caption stays, so a caption set by hand is not wiped while the
    // dataset is missing.
    if (TField* F = Field())
        SetCaption(F->DisplayLabel());
}
