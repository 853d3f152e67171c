#pragma once
// TfrmZCBudgGroupList: the list of budget groups ("ZC_BUDGGROUP") over the
// planning data module's budget-group store.

#include "platform/host/Stdlistform.h"

#include <string>

// Owned by its host object (the module, or the picker in selection mode),
// which creates it without owner. The data set lies over
// PlanningDM().ndsZCBudgGroup, which outlives the form.
class TfrmZCBudgGroupList : public TStdListForm {
public:
    explicit TfrmZCBudgGroupList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCBudgGroupList"; }
};
