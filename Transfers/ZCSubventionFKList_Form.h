#pragma once
// TfrmZCSubventionFKList: the register of subvention financing documents
// ("Субвенции ФК"), which also filters and shows the calculation method.

#include "Transfers/ZCSubFinDocList_Form.h"

// Owned as its base; the calculation-method filter belongs to it.
class TfrmZCSubventionFKList : public TfrmZCSubFinDocList {
public:
    explicit TfrmZCSubventionFKList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCSubventionFKList"; }

    void SetDataStoreParams() override;

    TReferenceEdit* edtCalcMethod;

protected:
    std::vector<TFilterRef> FilterRefs() const override;
    std::vector<TReferenceEdit*> SavedFilters() const override;
};
