// The saved filter controls of the framework's forms: their values written
// into and read from the form's parameters under a prefix.

#include "platform/host/Stdlistform.h"

#include "platform/db/DBCtrls.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

// Edits that show a field of a record: the record saves them, not the filter.
bool IsDataAwareEdit(TComponent* C) {
    // Each instantiation of the template is a type of its own, so every base needs its own cast; a
    // data-aware edit over another base has to be added here to be left out of the filter.
    return dynamic_cast<TDBEditControl<TCustomEdit>*>(C) != nullptr ||
           dynamic_cast<TDBEditControl<TCustomMemo>*>(C) != nullptr ||
           dynamic_cast<TDBEditControl<TTzNumEdit>*>(C) != nullptr;
}

// Every control Root owns, at any depth, that the filter saves.
template <class F> void ForEachFilterControl(TComponent* Root, const TStdListForm::TFilterControlQuery& Need,
                                             const F& Visit) {
    // Root itself is not visited, only what it owns. The descent goes on even below a control that
    // was refused or has no name, so a named edit inside an unnamed frame is still found.
    for (int I = 0; I < Root->ComponentCount(); ++I) {
        TComponent* C = Root->Components(I);
        // The name becomes the parameter's key, so an unnamed control could not be told from
        // another one. An empty Need accepts every named control.
        if (auto* Control = dynamic_cast<TControl*>(C); Control != nullptr && !C->Name().empty() &&
                                                        (!Need || Need(Control)))
            Visit(Control);
        ForEachFilterControl(C, Need, Visit);
    }
}

// Saved tells an empty value from a control of a kind the filter does not keep. SetFilterValue
// tests the same kinds in the same order; a kind added here must be added there too.
std::string FilterValue(TControl* Control, bool& Saved) {
    Saved = true;
    if (auto* Ref = dynamic_cast<TCustomReferenceEdit*>(Control))
        return Ref->ValueText();
    // The position is stored, not the text, so the items must stand in the same order when the
    // value is read back.
    if (auto* Combo = dynamic_cast<TCustomComboBox*>(Control))
        return IntToStr(Combo->ItemIndex());
    if (auto* Group = dynamic_cast<TRadioGroup*>(Control))
        return IntToStr(Group->ItemIndex());
    if (auto* Box = dynamic_cast<TCustomCheckBox*>(Control))
        return Box->Checked() ? "1" : "0";
    if (auto* Edit = dynamic_cast<TCustomEdit*>(Control); Edit != nullptr && !IsDataAwareEdit(Control))
        return Edit->Text();
    Saved = false;
    return std::string();
}

void SetReferenceValue(TCustomReferenceEdit* Ref, const std::string& Value) {
    auto* Bound = dynamic_cast<TDBReferenceEdit*>(Ref);
    TField* Field = Bound != nullptr ? Bound->Field() : nullptr;
    if (Field == nullptr) {
        Ref->SetValue(Value.empty() ? Variant::MakeNull() : Variant(Value));
        return;
    }
    // Leaves the data set out of edit mode when nothing changes. Null is compared as well as text:
    // a field holding an empty string that is not null still goes on to Clear.
    if (Field->AsString() == Value && Field->IsNull() == Value.empty())
        return;
    // A field takes a value only while its data set is editing; the change is not posted here.
    if (TDataSet* DataSet = Field->DataSet(); !DataSet->Editing())
        DataSet->Edit();
    if (Value.empty())
        Field->Clear();
    else
        Field->SetAsString(Value);
}

void SetFilterValue(TControl* Control, const std::string& Value) {
    // Text that is not a number selects nothing (-1), and a check box is checked by "1" alone.
    if (auto* Ref = dynamic_cast<TCustomReferenceEdit*>(Control))
        SetReferenceValue(Ref, Value);
    else if (auto* Combo = dynamic_cast<TCustomComboBox*>(Control))
        Combo->SetItemIndex(StrToIntDef(Value, -1));
    else if (auto* Group = dynamic_cast<TRadioGroup*>(Control))
        Group->SetItemIndex(StrToIntDef(Value, -1));
    else if (auto* Box = dynamic_cast<TCustomCheckBox*>(Control))
        Box->SetChecked(Value == "1");
    else if (auto* Edit = dynamic_cast<TCustomEdit*>(Control); Edit != nullptr && !IsDataAwareEdit(Control))
        Edit->SetText(Value);
}

} // namespace

void TStdListForm::GetFilterFromParams(TComponent* Form, TStrings& Params, const std::string& Prefix,
                                       const TFilterControlQuery& Need) {
    // With Prefix "F_" a control named "edName" is written as "F_edName". Controls under different
    // owners must not share a name, since the one visited later would overwrite the entry.
    ForEachFilterControl(Form, Need, [&](TControl* Control) {
        bool Saved = false;
        const std::string Value = FilterValue(Control, Saved);
        if (Saved)
            Params.SetValues(Prefix + Control->Name(), Value);
    });
}

void TStdListForm::SetFilterFromParams(TComponent* Form, const TStrings& Params,
                                       const std::string& Prefix, const TFilterControlQuery& Need) {
    ForEachFilterControl(Form, Need, [&](TControl* Control) {
        const std::string Name = Prefix + Control->Name();
        // A control without an entry keeps its present value instead of being cleared.
        if (Params.IndexOfName(Name) >= 0)
            SetFilterValue(Control, Params.Values(Name));
    });
}
