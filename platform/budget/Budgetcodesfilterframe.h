#pragma once
// Tfr_ExpBudgetCodesFilter: the budget packages' filter of a list by expense
// classification codes, one picker per classification with its "all but
// these" box.

#include "platform/db/NDataStore.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdframe.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/StdCtrls.h"

#include <string>
#include <vector>

// Owned by its form. The pickers, in component order: cmb_KFSR, cmb_KCSR,
// cmb_KVR, cmb_KESR, cmb_KADMR (КВСР), cmb_KDF (Доп. ФК), cmb_KDE (Доп. ЭК),
// cmb_KDR (Доп. КР), cmb_FSR (КВФО). A picker's field is its name after the
// first "_" followed by "_CODE" ("_ID" for FSR): KFSR_CODE ... FSR_ID. Each
// picker opens the classification of that name, keyed and shown by "CODE"
// (FSR: keyed by "ID", shown by "CAPTION"); its box chk_<name> ("кроме")
// turns the filter into "all but the chosen ones". btnBudget, the choice of
// the budget whose codes are offered, stays with the user's budget here:
// it does nothing.
class Tfr_ExpBudgetCodesFilter : public TStdFrame {
public:
    explicit Tfr_ExpBudgetCodesFilter(TComponent* AOwner);
    std::string ClassName() const override { return "Tfr_ExpBudgetCodesFilter"; }

    // AObj: the pickers' host object; AMultiSelect: a picker chooses several
    // codes ("MULTISELECT=1"); AOnChange runs after a picker's value
    // changed, AOnCheckChange after a box was switched.
    void Init(IClientObject* AObj, bool AMultiSelect, TNotifyEvent AOnChange,
              TNotifyEvent AOnCheckChange);
    TNotifyEvent OnChange;
    TNotifyEvent OnCheckChange;

    // No filter: every picker empty, every box off; runs neither event.
    virtual void InitFilterValues();
    // Request parameters: for each picker, Prefix + its field + "_LIST" :=
    // the chosen keys as comma text, "!" in front when its box is on, empty
    // when nothing is chosen; an existing parameter keeps its place.
    void SetStoreParams(TNDataStore* Store, const std::string& Prefix);
    // Form parameters: Prefix + picker name + ".Value" (the key text) and
    // Prefix + box name + ".Checked" ("1"/"0") ...
    void GetParams(TStrings& Params, const std::string& Prefix) const;
    // ... read back (absent entries clear); runs neither event.
    void SetParams(const TStrings& Params, const std::string& Prefix);

    const std::vector<TReferenceEdit*>& Pickers() const { return FPickers; }
    // The field a picker filters ("KFSR_CODE").
    static std::string PickerField(const TReferenceEdit* Picker);
    // The box of a picker.
    TCheckBox* CheckOf(const TReferenceEdit* Picker) const;

    TReferenceEdit* cmb_KFSR;
    TReferenceEdit* cmb_KCSR;
    TReferenceEdit* cmb_KVR;
    TReferenceEdit* cmb_KESR;
    TReferenceEdit* cmb_KADMR;
    TReferenceEdit* cmb_KDF;
    TReferenceEdit* cmb_KDE;
    TReferenceEdit* cmb_KDR;
    TReferenceEdit* cmb_FSR;
    TButton* btnBudget;

private:
    TReferenceEdit* NewPicker(const std::string& Code, const std::string& Caption, int Row);
    void PickerChanged(TObject* Sender);
    void CheckChanged(TObject* Sender);

    std::vector<TReferenceEdit*> FPickers;
    std::vector<TCheckBox*> FChecks;
    bool FQuiet = false;
};
