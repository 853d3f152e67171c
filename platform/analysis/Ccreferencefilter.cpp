/*
 * Carries values between a parameter text and the controls or data set fields bound to its names.
 * SetFilter writes to the controls through PutValue and keeps the result in FApplied, which
 * AppliedParams turns back into text; GetFilter reads the controls afresh, and GetRowParams reads
 * fields instead. All of them walk FBindings in the order of the AddBinding calls, so bindings
 * must be added before a filter is set: a name without a binding is dropped.
 */
#include "platform/analysis/Ccreferencefilter.h"

#include "platform/host/Referenceedit.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

TCCReferenceFilter::TCCReferenceFilter(TComponent* AOwner) : TComponent(AOwner) {}

void TCCReferenceFilter::AddBinding(const std::string& ParamName, std::vector<TControl*> Controls,
                                    const std::string& FieldName, TValueHook ValueHook) {
    FBindings.push_back({ParamName, std::move(Controls), FieldName, std::move(ValueHook)});
}

// The first binding of that name wins, ignoring case. The pointer leads into FBindings, so it must
// not be kept across AddBinding, which may move the elements.
const TCCReferenceFilter::TBinding*
TCCReferenceFilter::FindBinding(const std::string& ParamName) const {
    for (const TBinding& B : FBindings)
        if (SameText(B.ParamName, ParamName))
            return &B;
    return nullptr;
}

void TCCReferenceFilter::PutValue(TControl* Control, const std::string& Value) {
    if (auto* Ref = dynamic_cast<TCustomReferenceEdit*>(Control)) {
        if (Value.empty())
            Ref->Clear();
        else
            Ref->SetValue(Variant(Value));
    } else if (auto* Check = dynamic_cast<TCustomCheckBox*>(Control)) {
        Check->SetChecked(Value == "1");
    } else if (auto* Combo = dynamic_cast<TCustomComboBox*>(Control)) {
        // Item text goes before index. With the items "10", "20", "30", the value "20" selects the
        // second by text, "2" the third by index, and "7" lies past the end and selects nothing.
        int Index = Combo->Items()->IndexOf(Value);
        if (Index < 0 && TryStrToInt(Value, Index) && Index >= Combo->Items()->Count())
            Index = -1;
        Combo->SetItemIndex(Index);
    } else {
        Control->SetText(Value);
    }
}

std::string TCCReferenceFilter::ReadValue(TControl* Control) {
    if (auto* Ref = dynamic_cast<TCustomReferenceEdit*>(Control))
        return Ref->ValueText();
    if (auto* Check = dynamic_cast<TCustomCheckBox*>(Control))
        return Check->Checked() ? "1" : "0";
    // Combo boxes end up here too: they give back their text even when PutValue chose the item by
    // index.
    return Control->Text();
}

void TCCReferenceFilter::EnsurePanel() {
    // Runs at each SetFilter but builds the panel once. Without a form filter panel nothing is
    // made, which is why SetFilter tests FPanel again.
    if (FPanel != nullptr || FFormFilterPanel == nullptr)
        return;
    TComponent* Owner = FFormFilterPanel->Owner() != nullptr ? FFormFilterPanel->Owner() : this;
    FPanel = NewControl<TPanel>(Owner);
    FPanel->SetName("pnlReferenceFilter");
    FPanel->SetParent(FFormFilterPanel);
    FPanel->SetCaption("");
    FPanel->SetAlign(alBottom);
    FPanel->SetHeight(45);
    FParamsLabel = NewControl<TLabel>(Owner);
    FParamsLabel->SetName("lblReferenceFilterParams");
    FParamsLabel->SetParent(FPanel);
    FParamsLabel->SetBounds(8, 4, 400, 13);
    FButton = NewControl<TButton>(Owner);
    FButton->SetName("FilterParamsButton");
    FButton->SetParent(FPanel);
    FButton->SetCaption("Выбрать");
    FButton->SetBounds(8, 16, 100, 25);
}

void TCCReferenceFilter::SetFilter(const std::string& Params, bool EditMode) {
    FEditMode = EditMode;
    TStringList Given;
    Given.SetCommaText(Params);
    FApplied.clear();
    for (const TBinding& B : FBindings) {
        // IndexOfName tells a missing parameter from an empty one: a missing name leaves its
        // controls alone, while "Name=" goes on and empties them.
        const int At = Given.IndexOfName(B.ParamName);
        if (At < 0)
            continue;
        std::string Value = Given.ValueFromIndex(At);
        bool Handled = false;
        if (OnSetControlValues)
            OnSetControlValues(this, B.ParamName, Value, Handled);
        if (!Handled) {
            // For two controls "5;9" gives "5" and "9", while "5" alone gives "5" and an empty
            // text, so no old second part stays behind. A single control gets the whole value,
            // semicolons included.
            TStringList Parts;
            Parts.SetDelimiter(';');
            Parts.SetStrictDelimiter(true);
            Parts.SetDelimitedText(Value);
            for (size_t I = 0; I < B.Controls.size(); ++I)
                PutValue(B.Controls[I], B.Controls.size() == 1
                                            ? Value
                                            : (static_cast<int>(I) < Parts.Count()
                                                   ? Parts[static_cast<int>(I)]
                                                   : std::string()));
        }
        // Stored after the event, so a value changed by the handler is the one kept.
        FApplied.emplace_back(B.ParamName, Value);
    }
    EnsurePanel();
    if (FPanel != nullptr) {
        FPanel->SetVisible(EditMode);
        FParamsLabel->SetCaption(AppliedParams());
    }
    if (OnAfterSetFilter)
        OnAfterSetFilter(this);
}

std::string TCCReferenceFilter::AppliedParams() const {
    TStringList Pairs;
    for (const auto& [Name, Value] : FApplied)
        Pairs.Add(Name + "=" + Value);
    return Pairs.CommaText();
}

std::string TCCReferenceFilter::GetFilter() {
    TStringList Pairs;
    for (const TBinding& B : FBindings) {
        if (B.Controls.empty())
            continue;
        std::string Value;
        // Empty parts keep their separator ("5;" or ";9"), so SetFilter can put each part back
        // into the same control.
        for (size_t I = 0; I < B.Controls.size(); ++I)
            Value += (I == 0 ? "" : ";") + ReadValue(B.Controls[I]);
        // Needed only for the shared event signature; its result is not looked at here.
        bool Handled = false;
        if (OnGetControlValues)
            OnGetControlValues(this, B.ParamName, Value, Handled);
        Pairs.Add(B.ParamName + "=" + Value);
    }
    return Pairs.CommaText();
}

std::string TCCReferenceFilter::GetRowParams(TDataSet* DataSet) {
    TStringList Pairs;
    if (DataSet == nullptr)
        return std::string();
    for (const TBinding& B : FBindings) {
        if (B.FieldName.empty())
            continue;
        TField* Field = DataSet->FindField(B.FieldName);
        if (Field == nullptr)
            continue;
        std::string Value = Field->AsString();
        // The binding's hook runs after the event and so sees the value the handler left.
        if (OnGetFieldValue)
            OnGetFieldValue(this, B.ParamName, Field, Value);
        if (B.ValueHook)
            B.ValueHook(Value);
        Pairs.Add(B.ParamName + "=" + Value);
    }
    return Pairs.CommaText();
}
