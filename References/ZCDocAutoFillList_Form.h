#pragma once
// TfrmZCDocAutoFillList: the reference book of document auto-fill settings
// ("ZC_DOCAUTOFILL"), one setting per fund of the user's current budget,
// with the expense and income coordinates of the budget classification.

#include "platform/db/NDataStore.h"
#include "platform/host/Stdlistform.h"

#include <string>

// Owned by its host object (module, or picker in selection mode), which
// creates it without owner. Unlike most lists it reads its rows into a store
// of its own, ndsZCDocAutoFill, which lives and dies with the form; the rows
// are those of the budget current when the list was last loaded.
class TfrmZCDocAutoFillList : public TStdListForm {
public:
    explicit TfrmZCDocAutoFillList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCDocAutoFillList"; }

    void FormCreate(TObject* Sender) override;
    // The settings of the current budget only.
    void SetParamsDataStore() override;
    // Prefixes the list's label of every field of the profile with
    // "(" + FieldLabelPrefix + ")"; profile fields the list lacks are skipped.
    void CorrectProfileFieldLabels(const std::string& Profile, const std::string& FieldLabelPrefix);
    // A second setting of one fund.
    void ndsZCDocAutoFillIndexViolation(TNDataStore* Sender, TNIndexDef* IndexDef);

    TNDataStore* ndsZCDocAutoFill;
};
