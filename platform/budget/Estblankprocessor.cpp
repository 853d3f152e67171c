/*
 * Applies the rules of the chosen estimate to a form. Refresh finds the estimate's ID, takes its
 * record from a cache or the server, shows its kind and rules, locks the code pickers it fixes,
 * writes those codes into the data set and last lets a callback apply its recipient. Init comes
 * first; a control passed to it as null is skipped.
 */
#include "platform/budget/Estblankprocessor.h"

#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"

void TEstimateBlankProcessor::Init(TCustomReferenceEdit* AEstimateEdit,
                                   TCoordinateForm* ACodesPanel, TLabel* AKindLabel,
                                   TTzTreeView* ARulesTree, TDataSet* ADataSet,
                                   const std::string& AParams) {
    FEstimateEdit = AEstimateEdit;
    FCodesPanel = ACodesPanel;
    FKindLabel = AKindLabel;
    FRulesTree = ARulesTree;
    FDataSet = ADataSet;
    FParams = AParams;
}

// The edit, when given, wins over the data set even if its text is empty. Empty or non-numeric
// text gives 0, which Refresh takes as no estimate.
int64_t TEstimateBlankProcessor::CurrentEstimate() const {
    std::string Text;
    if (FEstimateEdit != nullptr)
        Text = FEstimateEdit->ValueText();
    else if (FDataSet != nullptr && FDataSet->Active())
        if (TField* Field = FDataSet->FindField("ESTIMATE_ID"))
            Text = Field->AsString();
    return StrToInt64Def(Text, 0);
}

const TEstimateBlankProcessor::TBlank& TEstimateBlankProcessor::ReadBlank(int64_t ID) {
    auto Known = FBlanks.find(ID);
    if (Known != FBlanks.end())
        return Known->second;
    const XmlElement Request = RequestXML::Reference("ESTIMATE", "read", {{"ID", IntToStr(ID)}});
    const XmlElement Record = Servintf::ParseResult(Servintf::ExecXML(Request)).DocumentElement();
    TBlank Blank;
    Blank.KindCaption = Record.GetAttribute("ESTKIND_CAPTION");
    Blank.RecipientRequired = Record.GetAttribute("RECIPIENT_REQUIRED") == "1";
    // -1 stands for no recipient; Refresh takes 0 and above as one.
    Blank.RecipientID = StrToInt64Def(Record.GetAttribute("RECIPIENT_ID"), -1);
    // The list and its items share one element name: the outer element holds the inner ones.
    if (const XmlElement Rules = Record.FirstChildElement("ESTIMATE_RULE"))
        for (XmlElement Rule = Rules.FirstChildElement("ESTIMATE_RULE"); Rule;
             Rule = Rule.NextSiblingElement("ESTIMATE_RULE")) {
            Blank.RuleCaptions.push_back(Rule.GetAttribute("CAPTION"));
            const std::string Field = Rule.GetAttribute("FIELD_NAME");
            // A rule without a field name is still listed but fixes no code.
            if (!Field.empty())
                Blank.Codes[Field] = Rule.GetAttribute("VALUE");
        }
    return FBlanks.emplace(ID, std::move(Blank)).first->second;
}

void TEstimateBlankProcessor::Refresh(bool ANew) {
    FEstimateID = CurrentEstimate();
    static const TBlank NoBlank;
    const TBlank& Blank = FEstimateID > 0 ? ReadBlank(FEstimateID) : NoBlank;
    const bool View = ViewMode();

    if (FKindLabel != nullptr)
        FKindLabel->SetCaption(Blank.KindCaption.empty() ? "Тип:" : "Тип: " + Blank.KindCaption);
    if (FRulesTree != nullptr) {
        FRulesTree->Items()->Clear();
        for (const std::string& Caption : Blank.RuleCaptions)
            FRulesTree->Items()->Add(nullptr, Caption);
    }
    FRecipientRequired = Blank.RecipientRequired;
    FRecipientID = Blank.RecipientID;
    FRecipientReadOnly = Blank.RecipientID >= 0;
    FFixedCodes = Blank.Codes;

    if (FCodesPanel != nullptr) {
        std::vector<TDBReferenceEdit*> Pickers;
        FCodesPanel->GetRefEditComponents(Pickers);
        for (TDBReferenceEdit* Picker : Pickers)
            Picker->SetReadOnly(View || FFixedCodes.count(Picker->DataField()) > 0);
    }
    if (!View && FDataSet != nullptr && FDataSet->Active())
        for (const auto& [FieldName, Code] : FFixedCodes) {
            TField* Field = FDataSet->FindField(FieldName);
            // With code "A" fixed, a field holding "B" is overwritten only when ANew is true, and
            // a null field is filled either way. One already holding "A" is passed over, so no
            // edit starts needlessly.
            if (Field == nullptr || Field->AsString() == Code || (!ANew && !Field->IsNull()))
                continue;
            if (!FDataSet->Editing())
                FDataSet->Edit();
            Field->SetAsString(Code);
        }
    // With lines of recipient "15" and FRecipientID 15 the callback is not run. Without
    // OnGetLinesRecipient there is nothing to compare, and it runs on each such refresh.
    if (!View && FRecipientID >= 0 && OnApplyBlankRecipient &&
        (!OnGetLinesRecipient || OnGetLinesRecipient() != IntToStr(FRecipientID)))
        OnApplyBlankRecipient();
}
