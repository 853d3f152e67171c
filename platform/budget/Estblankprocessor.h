#pragma once
// TEstimateBlankProcessor: the budget packages' rules of an expense blank
// applied to a document: the blank's kind and rules shown, the
// classification codes it fixes, and the budget recipient it fixes or
// demands.

#include "platform/budget/Profileview.h"
#include "platform/db/DB.h"
#include "platform/host/Referenceedit.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Owned by its form; holds the controls and the data set it was given by
// plain reference (they belong to the same form).
//
// The blank is the record field ESTIMATE_ID (or the value of the blank's
// picker when one was given). It is read once per processor with
// <REFERENCE ref_name="ESTIMATE" action="read" ID="..."/>; the record carries
// ESTKIND_CAPTION (its kind), RECIPIENT_REQUIRED ("1": every line needs a
// recipient), RECIPIENT_ID (the recipient it fixes; empty: none) and its
// rules as lines ESTIMATE_RULE (CAPTION shown; FIELD_NAME with VALUE: a
// classification code the blank fixes).
//
// Refresh(ANew) applies it:
// - the kind label reads "Тип: " followed by the kind (plain "Тип:" without
//   a blank), the rules tree one node per rule caption;
// - RecipientRequired, RecipientReadOnly (a fixed recipient) and RecipientID
//   (-1 without one) answer for the blank;
// - every code the blank fixes makes its picker of the codes panel read-only;
//   outside view mode (OnIsViewMode) the record field takes the code when
//   ANew or when the field is empty;
// - outside view mode, a fixed recipient that the lines do not all have
//   (OnGetLinesRecipient answers something else) runs OnApplyBlankRecipient.
// Without a blank everything is open: no rules, no recipient demands,
// pickers editable (unless view mode).
class TEstimateBlankProcessor : public TObject {
public:
    std::string ClassName() const override { return "TEstimateBlankProcessor"; }

    void Init(TCustomReferenceEdit* AEstimateEdit, TCoordinateForm* ACodesPanel, TLabel* AKindLabel,
              TTzTreeView* ARulesTree, TDataSet* ADataSet, const std::string& AParams);
    void Refresh(bool ANew);

    bool RecipientReadOnly() const { return FRecipientReadOnly; }
    bool RecipientRequired() const { return FRecipientRequired; }
    int64_t RecipientID() const { return FRecipientID; }
    // The blank applied last; 0 for none.
    int64_t EstimateID() const { return FEstimateID; }
    // The codes the blank fixes, field name -> code.
    const std::map<std::string, std::string>& FixedCodes() const { return FFixedCodes; }

    std::function<bool()> OnIsViewMode;
    // The common recipient of the lines: empty without lines, "-1" when they differ.
    std::function<std::string()> OnGetLinesRecipient;
    std::function<void()> OnApplyBlankRecipient;

private:
    struct TBlank {
        std::string KindCaption;
        bool RecipientRequired = false;
        int64_t RecipientID = -1;
        std::vector<std::string> RuleCaptions;
        std::map<std::string, std::string> Codes;
    };

    int64_t CurrentEstimate() const;
    const TBlank& ReadBlank(int64_t ID);
    bool ViewMode() const { return OnIsViewMode && OnIsViewMode(); }

    TCustomReferenceEdit* FEstimateEdit = nullptr;
    TCoordinateForm* FCodesPanel = nullptr;
    TLabel* FKindLabel = nullptr;
    TTzTreeView* FRulesTree = nullptr;
    TDataSet* FDataSet = nullptr;
    std::string FParams;
    std::map<int64_t, TBlank> FBlanks;
    int64_t FEstimateID = 0;
    bool FRecipientReadOnly = false;
    bool FRecipientRequired = false;
    int64_t FRecipientID = -1;
    std::map<std::string, std::string> FFixedCodes;
};
