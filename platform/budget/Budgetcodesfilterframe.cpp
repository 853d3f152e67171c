/*
 * Lays out nine rows of label, picker and box in code and turns their state into request
 * parameters (SetStoreParams) or form parameters (GetParams, read back by SetParams). NewPicker
 * adds to FPickers and FChecks together, so one index means one row in both lists, and the loops
 * rely on that. Field and parameter names are derived from the component names. Init supplies the
 * host object and the handlers, and FQuiet mutes those handlers while SetParams fills the
 * controls.
 */
#include "platform/budget/Budgetcodesfilterframe.h"

#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Controls.h"

Tfr_ExpBudgetCodesFilter::Tfr_ExpBudgetCodesFilter(TComponent* AOwner) : TStdFrame(AOwner) {
    SetName("fr_BudgetCodesFilter");
    // Nine rows of 24 plus 36 for the button give 252; the button starts at 222 and ends at 247.
    SetHeight(9 * 24 + 36);
    cmb_KFSR = NewPicker("KFSR", "КФСР:", 0);
    cmb_KCSR = NewPicker("KCSR", "КЦСР:", 1);
    cmb_KVR = NewPicker("KVR", "КВР:", 2);
    cmb_KESR = NewPicker("KESR", "КОСГУ:", 3);
    cmb_KADMR = NewPicker("KADMR", "КВСР:", 4);
    cmb_KDF = NewPicker("KDF", "Доп. ФК:", 5);
    cmb_KDE = NewPicker("KDE", "Доп. ЭК:", 6);
    cmb_KDR = NewPicker("KDR", "Доп. КР:", 7);
    cmb_FSR = NewPicker("FSR", "КВФО:", 8);
    // Replaces the "CODE" set by NewPicker. PickerField makes the same exception for FSR, so the
    // two must change together.
    cmb_FSR->SetKeyFieldName("ID");
    cmb_FSR->SetResultFieldName("CAPTION");
    btnBudget = NewControl<TButton>(this);
    btnBudget->SetName("btnBudget");
    btnBudget->SetParent(this);
    btnBudget->SetCaption("Бюджет...");
    btnBudget->SetBounds(4, 9 * 24 + 6, 75, 25);
}

TReferenceEdit* Tfr_ExpBudgetCodesFilter::NewPicker(const std::string& Code,
                                                    const std::string& Caption, int Row) {
    // Row 2, for example, puts the picker at 4 + 48 = 52 and its label at 56.
    const int Top = 4 + Row * 24;
    auto* Label = NewControl<TLabel>(this);
    Label->SetName("lbl_" + Code);
    Label->SetParent(this);
    Label->SetCaption(Caption);
    Label->SetBounds(4, Top + 4, 70, 13);
    auto* Picker = NewControl<TReferenceEdit>(this);
    // The part after "_" must stay the code, since PickerField cuts the field name out of it.
    Picker->SetName("cmb_" + Code);
    Picker->SetParent(this);
    Picker->SetBounds(80, Top, 200, 21);
    Picker->SetRefName(Code);
    Picker->SetKeyFieldName("CODE");
    Picker->SetResultFieldName("CODE");
    // Goes through PickerChanged, which looks at FQuiet and OnChange when the event fires, so Init
    // may set the handler after construction.
    Picker->OnChange = [this](TObject* Sender) { PickerChanged(Sender); };
    Label->SetFocusControl(Picker);
    auto* Check = NewControl<TCheckBox>(this);
    Check->SetName("chk_" + Code);
    Check->SetParent(this);
    Check->SetCaption("кроме");
    Check->SetBounds(288, Top + 2, 60, 17);
    Check->OnClick = [this](TObject* Sender) { CheckChanged(Sender); };
    FPickers.push_back(Picker);
    FChecks.push_back(Check);
    return Picker;
}

void Tfr_ExpBudgetCodesFilter::Init(IClientObject* AObj, bool AMultiSelect, TNotifyEvent AOnChange,
                                    TNotifyEvent AOnCheckChange) {
    SetObj(AObj);
    for (TReferenceEdit* Picker : FPickers) {
        Picker->SetObj(AObj);
        Picker->SetReferenceParams(AMultiSelect ? "MULTISELECT=1" : "");
    }
    OnChange = std::move(AOnChange);
    OnCheckChange = std::move(AOnCheckChange);
}

void Tfr_ExpBudgetCodesFilter::PickerChanged(TObject* Sender) {
    if (!FQuiet && OnChange)
        OnChange(Sender);
}

void Tfr_ExpBudgetCodesFilter::CheckChanged(TObject* Sender) {
    if (!FQuiet && OnCheckChange)
        OnCheckChange(Sender);
}

// "cmb_KFSR" gives "KFSR_CODE" and "cmb_FSR" gives "FSR_ID". A name without "_" is taken whole.
std::string Tfr_ExpBudgetCodesFilter::PickerField(const TReferenceEdit* Picker) {
    const std::string& Name = Picker->Name();
    const size_t Bar = Name.find('_');
    const std::string Code = Bar == std::string::npos ? Name : Name.substr(Bar + 1);
    return Code + (SameText(Code, "FSR") ? "_ID" : "_CODE");
}

// Null for a picker that is not one of this frame's.
TCheckBox* Tfr_ExpBudgetCodesFilter::CheckOf(const TReferenceEdit* Picker) const {
    for (size_t I = 0; I < FPickers.size(); ++I)
        if (FPickers[I] == Picker)
            return FChecks[I];
    return nullptr;
}

void Tfr_ExpBudgetCodesFilter::InitFilterValues() {
    // No saved choice is no filter.
    SetParams(TStringList(), std::string());
}

void Tfr_ExpBudgetCodesFilter::SetStoreParams(TNDataStore* Store, const std::string& Prefix) {
    if (Store == nullptr)
        return;
    TStringList& Params = Store->Params();
    for (size_t I = 0; I < FPickers.size(); ++I) {
        const std::string Name = Prefix + PickerField(FPickers[I]) + "_LIST";
        std::string Value = FPickers[I]->ValueText();
        // The keys "01,02" with the box on become "!01,02". With nothing chosen the value stays
        // empty, so a box alone excludes nothing.
        if (!Value.empty() && FChecks[I]->Checked())
            Value = "!" + Value;
        // The whole Name=Value line is written, so a picker without a choice still leaves its
        // parameter in place as "Name=".
        const int At = Params.IndexOfName(Name);
        if (At >= 0)
            Params.SetStrings(At, Name + "=" + Value);
        else
            Params.Add(Name + "=" + Value);
    }
}

// The box is stored separately here, not as a "!" prefix, so its state is kept even when the
// picker is empty.
void Tfr_ExpBudgetCodesFilter::GetParams(TStrings& Params, const std::string& Prefix) const {
    for (size_t I = 0; I < FPickers.size(); ++I) {
        Params.SetValues(Prefix + FPickers[I]->Name() + ".Value", FPickers[I]->ValueText());
        Params.SetValues(Prefix + FChecks[I]->Name() + ".Checked",
                         FChecks[I]->Checked() ? "1" : "0");
    }
}

void Tfr_ExpBudgetCodesFilter::SetParams(const TStrings& Params, const std::string& Prefix) {
    // Without this, filling the controls would reach the owner's handlers row by row, with the
    // filter half loaded. The guard puts the old value back on leaving, also by an exception.
    TRestoreValue Quiet(FQuiet, true);
    for (size_t I = 0; I < FPickers.size(); ++I) {
        const std::string Value = Params.Values(Prefix + FPickers[I]->Name() + ".Value");
        if (Value.empty())
            FPickers[I]->Clear();
        else
            FPickers[I]->SetValue(Variant(Value));
        // Anything but "1", a missing entry included, switches the box off.
        FChecks[I]->SetChecked(Params.Values(Prefix + FChecks[I]->Name() + ".Checked") == "1");
    }
}
