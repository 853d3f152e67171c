#pragma once
// TZCTargetProgramListForm: the reference book of target programs
// ("ZC_TARGET_PROGRAM") over the planning data module's store.

#include "platform/host/Stdlistform.h"

#include <string>

// Owned by its host object (module, or picker in selection mode), which
// creates it without owner. Its data set lies over
// PlanningDM().ndsZCTargetProgram, which outlives the form. No filter panel.
class TZCTargetProgramListForm : public TStdListForm {
public:
    explicit TZCTargetProgramListForm(TComponent* AOwner);
    std::string ClassName() const override { return "TZCTargetProgramListForm"; }
};
