/*
 * Keeps a key together with the text shown for it. A key set in code gets its text from
 * LookupText; a key chosen by the user comes from the picker through ReferenceNotify and
 * ChoiceMade; a data-bound edit also reloads from its field. All three paths end in
 * SetValueAndText, which stores both and reports the change. ChildName links an edit to its
 * picker, so it must give the same name when the picker opens and when its result arrives.
 */
#include "platform/host/Referenceedit.h"

#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <cstdio>

// ---- TCustomReferenceEdit ----

TCustomReferenceEdit::TCustomReferenceEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

TCustomReferenceEdit::~TCustomReferenceEdit() = default;

void TCustomReferenceEdit::SetRefParams(IClientObject* AObj, const std::string& ARefName,
                                        const std::string& AKeyFieldName,
                                        const std::string& AResultFieldName,
                                        const std::string& AReferenceParams) {
    // Only stores the settings: a value already in the edit is not looked up again, so set these
    // before the value.
    FObj = AObj;
    FRefName = ARefName;
    FKeyFieldName = AKeyFieldName;
    FResultFieldName = AResultFieldName;
    FReferenceParams = AReferenceParams;
}

std::string TCustomReferenceEdit::ValueText() const {
    return VarToStr(FValue);
}

bool TCustomReferenceEdit::IsEmpty() const {
    return ValueText().empty();
}

void TCustomReferenceEdit::SetValueAndText(const Variant& AValue, const std::string& AText) {
    // Must be computed before FValue is replaced. The comparison is by text, so the number 5 over
    // the string "5" is no change.
    const bool Changed = VarToStr(AValue) != ValueText() || VarIsNull(AValue) != VarIsNull(FValue);
    FValue = VarIsEmpty(AValue) || (VarIsStr(AValue) && VarToStr(AValue).empty())
                 ? Variant::MakeNull()
                 : AValue;
    // Text set in code fires OnChange of the edit; the value's change fires it once.
    auto Saved = std::move(OnChange);
    OnChange = nullptr;
    SetText(AText);
    OnChange = std::move(Saved);
    // Fired last, so that the handler finds the new value and the new text both in place.
    if (Changed && OnChange)
        OnChange(this);
}

void TCustomReferenceEdit::SetValue(const Variant& AValue) {
    SetValueAndText(AValue, LookupText(AValue));
}

void TCustomReferenceEdit::Clear() {
    SetValueAndText(Variant::MakeNull(), std::string());
}

std::string TCustomReferenceEdit::ChildName() const {
    std::string Base = Name();
    // An unnamed edit uses its address, which no other living edit shares.
    if (Base.empty()) {
        char Buffer[32];
        std::snprintf(Buffer, sizeof Buffer, "%p", static_cast<const void*>(this));
        Base = Buffer;
    }
    // Frames of one kind on a form hold edits of the same names: the frame's
    // name tells their pickers apart.
    if (const auto* Frame = dynamic_cast<const TFrame*>(Owner()); Frame && !Frame->Name().empty())
        Base = Frame->Name() + "_" + Base;
    // Edit "edFund" on frame "fraLines" with reference "Funds" gives
    // "refedit_fraLines_edFund_Funds". Changing the reference changes the name, so a result from
    // the earlier picker is no longer accepted.
    return "refedit_" + Base + "_" + FRefName;
}

ComPtr<IReference> TCustomReferenceEdit::Picker(bool Create) {
    if (FObj == nullptr || FRefName.empty())
        return nullptr;
    ComPtr<IReference> Child = FObj->Get_Children(ChildName()).As<IReference>();
    if (Child || !Create)
        return Child;
    return FObj->Kernel().CreateChildObject(FRefName, FObj, ChildName(), FReferenceParams);
}

std::string TCustomReferenceEdit::LookupText(const Variant& AValue) {
    const std::string Key = VarToStr(AValue);
    if (Key.empty())
        return std::string();
    const bool SameField = SameText(FKeyFieldName, FResultFieldName) || FResultFieldName.empty();
    // A list picker finds the records in its store without being shown.
    ComPtr<IReference> Child = Picker(false);
    if (!Child && FObj != nullptr && !FRefName.empty())
        if (auto* Kernel = dynamic_cast<TKernel*>(&FObj->Kernel());
            Kernel != nullptr && Kernel->IsClassServed(FRefName, kkReference))
            Child = Picker(true);
    auto* List = dynamic_cast<TStdReferenceObject*>(Child.Get());
    // Without a store to search, the key can stand for itself only if it is also the result;
    // otherwise the text stays empty while the value is kept.
    if (List == nullptr || List->DataStore() == nullptr)
        return SameField ? Key : std::string();
    TStringList Keys;
    // The key "3,7" is looked up as two records, and a key that is not found adds no text.
    Keys.SetCommaText(Key);
    TStringList Texts;
    for (int I = 0; I < Keys.Count(); ++I)
        if (List->FindRecord(FKeyFieldName, Variant(Keys[I])))
            Texts.Add(VarToStr(List->GetFieldValues(SameField ? FKeyFieldName : FResultFieldName)));
    List->SelectRecord(-1);
    // A single text is shown as it is, because CommaText would put quotes around one with spaces;
    // several are joined.
    return Texts.Count() == 1 ? Texts[0] : Texts.CommaText();
}

void TCustomReferenceEdit::EditButtonClick() {
    if (ReadOnly() || !Enabled())
        return;
    // Runs before the picker is made, so a handler can still change the reference or its
    // parameters.
    if (OnEditButtonClick)
        OnEditButtonClick(this);
    ComPtr<IReference> Child = Picker(true);
    if (!Child)
        return;
    // A copy: what OnRefToEdit changes here affects the rows preselected in the picker, not the
    // edit's value.
    Variant Current = FValue;
    if (OnRefToEdit)
        OnRefToEdit(this, Current, true);
    if (auto* Obj = dynamic_cast<TClientObject*>(Child.Get()))
        if (auto* Handler = dynamic_cast<IAdvancedReferenceHandler*>(Obj->Form()))
            Handler->SelectRows(VarToStr(Current));
    if (FModalPicker) {
        // The result is taken here directly, without waiting for a host event; a cancelled picker
        // is removed, so the next click makes a new one.
        if (Child->Select())
            ReferenceNotify(Child.Get(), hecResult);
        else if (FObj != nullptr)
            FObj->Set_Children(ChildName(), nullptr);
        return;
    }
    Child->Show();
    if (!Child->Get_Active() && FObj != nullptr)
        FObj->Set_Children(ChildName(), nullptr);
}

void TCustomReferenceEdit::EditButtonClickByUser() {
    CheckUserInput();
    FocusByUser();
    EditButtonClick();
}

bool TCustomReferenceEdit::ReferenceNotify(IClientObject* Sender, int EventCode) {
    // The name check lets a form offer one event to all its edits: those whose picker did not send
    // it return false and stay unchanged.
    if (Sender == nullptr || EventCode != hecResult || Sender->Name() != ChildName())
        return false;
    ComPtr<IReference> Child = ComPtr<IClientObject>(Sender).As<IReference>();
    if (!Child)
        return false;
    Variant Key = Child->Get_FieldValues(FKeyFieldName);
    if (OnRefToEdit)
        OnRefToEdit(this, Key, false);
    const bool SameField = SameText(FKeyFieldName, FResultFieldName) || FResultFieldName.empty();
    // With a separate result field the text comes from the picker's record, even if OnRefToEdit
    // has just replaced the key.
    const std::string Text =
        SameField ? VarToStr(Key) : VarToStr(Child->Get_FieldValues(FResultFieldName));
    ChoiceMade(Key, Text);
    return true;
}

void TCustomReferenceEdit::ChoiceMade(const Variant& AValue, const std::string& AText) {
    SetValueAndText(AValue, AText);
    if (OnClick)
        OnClick(this);
    if (OnCloseOK)
        OnCloseOK(this);
}

// ---- TDBReferenceEdit ----

class TDBReferenceEdit::TLink : public TDataLink {
public:
    explicit TLink(TDBReferenceEdit& AEdit) : FEdit(AEdit) {}

protected:
    void ActiveChanged() override { FEdit.LoadFromField(); }
    void RecordChanged(TField* Field) override {
        // A null Field means the record as a whole changed; changes of other fields are ignored,
        // which saves a lookup.
        if (Field == nullptr || Field == FEdit.Field())
            FEdit.LoadFromField();
    }

private:
    TDBReferenceEdit& FEdit;
};

TDBReferenceEdit::TDBReferenceEdit(TComponent* AOwner)
    : TCustomReferenceEdit(AOwner), FLink(std::make_unique<TLink>(*this)) {}

// Defined here because the unique_ptr needs the complete TLink, which the header only declares.
TDBReferenceEdit::~TDBReferenceEdit() = default;

TDataSource* TDBReferenceEdit::DataSource() const {
    return FLink->DataSource();
}

void TDBReferenceEdit::SetDataSource(TDataSource* Value) {
    FLink->SetDataSource(Value);
    // Both setters reload, so source and field name may be set in either order; until both are
    // there, Field() is null and the edit is empty.
    LoadFromField();
}

void TDBReferenceEdit::SetDataField(const std::string& Value) {
    FDataField = Value;
    LoadFromField();
}

TField* TDBReferenceEdit::Field() const {
    TDataSet* DataSet = FLink->DataSet();
    if (DataSet == nullptr || !DataSet->Active() || FDataField.empty())
        return nullptr;
    return DataSet->FindField(FDataField);
}

void TDBReferenceEdit::LoadFromField() {
    // ChoiceMade is writing the field itself; reloading on that notification would replace the
    // picker's text with a lookup.
    if (FWriting)
        return;
    TField* F = Field();
    TCustomReferenceEdit::SetValue(F == nullptr || F->IsNull() ? Variant::MakeNull()
                                                               : Variant(F->AsString()));
}

void TDBReferenceEdit::ChoiceMade(const Variant& AValue, const std::string& AText) {
    if (TField* F = Field()) {
        // Covers only the field write and is restored even if that raises. The field is set before
        // the inherited call, so OnChange, OnClick and OnCloseOK run after the write.
        TRestoreValue Writing(FWriting, true);
        if (FLink->Edit()) {
            if (VarIsNull(AValue) || VarToStr(AValue).empty())
                F->Clear();
            else
                F->SetAsString(VarToStr(AValue));
        }
    }
    TCustomReferenceEdit::ChoiceMade(AValue, AText);
}

namespace Referenceedit {

void SetObjOfEdits(TComponent* Owner, IClientObject* Obj) {
    // Passing a null Obj detaches the edits: Picker then returns null and the button opens
    // nothing.
    for (int I = 0; I < Owner->ComponentCount(); ++I)
        if (auto* Edit = dynamic_cast<TCustomReferenceEdit*>(Owner->Components(I)))
            Edit->SetObj(Obj);
}

} // namespace Referenceedit
