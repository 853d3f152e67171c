#pragma once
// TfrmZCBudgSelect: the modal choice of one or more interacting budgets (mode
// 1), budget groups (2) or financing objects (3) in one reference edit.
//
// Made and freed by ExecuteZCBudgSelect (no owner). Holds the caller's host
// object by plain reference for one ShowModalEx: the caller keeps it alive
// while the dialog runs. The picker it opens is a child of that object,
// released when the dialog closes.

#include "platform/host/Clientobj.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdcustomform.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <string>

class TfrmZCBudgSelect : public TStdCustomForm {
public:
    explicit TfrmZCBudgSelect(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCBudgSelect"; }

    TBevel* Bevel1 = nullptr;
    TLabel* lblRef = nullptr;
    TReferenceEdit* edtRef = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;

    // Shows the dialog for Mode under Obj; Result is the chosen identifiers
    // as comma text after OK (empty when none were chosen), "-1" otherwise.
    // ARefParams go to the picker before "MULTISELECT=1".
    void ShowModalEx(int Mode, IClientObject* Obj, const std::string& ARefParams,
                     std::string& Result);

    void btnOkClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
};

namespace ZCBudgSelect_Form {

// Runs the dialog once (see TfrmZCBudgSelect::ShowModalEx) and frees it,
// also when it fails.
void ExecuteZCBudgSelect(int Mode, IClientObject* Obj, const std::string& ARefParams,
                         std::string& Result);

} // namespace ZCBudgSelect_Form
