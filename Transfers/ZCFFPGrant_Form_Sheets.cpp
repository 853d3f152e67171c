// Calculation sheets of the workstation: a piece's sheet prepared (and
// opened) on a template with the cell templates the workstation describes,
// and what each sheet's description is gathered from.

#include "Transfers/ZCFFPGrant_Form.h"

#include "Transfers/ZCFFPGrantCellTemplates.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Utils.h"

#include <algorithm>

namespace Templates = ZCFFPGrantCellTemplates;

namespace {

const char* const FactTable = "ZC_FFPGRANT";

// The template-menu context of a sheet.
std::string SheetContext(const std::string& SheetName) {
    return "<ZC_FFPGRANTLIST SHEETNAME=\"" + SheetName + "\"/>";
}

} // namespace

// Returns the XML of the sheet's local book, or an empty string when the name has no helper or the
// helper holds no local book. Without Show nobody will close the sheet by hand, so the closing
// step is run here, before the book is read.
std::string TfrmZCFFPGrantList::GetCalcBook(const std::string& TemplateName,
                                            const std::string& Params, bool Show) {
    IFFPGrantCalcSheet* Helper = GetSheetHelper(Utils::InvokeParam(Params, "PARAM_ID"));
    if (Helper == nullptr)
        return {};
    PrepareCalcSheet(TemplateName, Params, Show, Helper);
    if (!Show)
        Helper->XLEditClosed(XmlElement());
    std::string Result = Helper->HasLocalCalcBook() ? Helper->CalcBook().Xml() : std::string();
    // Comes after the result is taken, so the returned text does not depend on what clearing the
    // changes leaves in the helper.
    if (!Show)
        Helper->ClearChanges();
    return Result;
}

// Cell templates are described only for a standard template, except for ARM_ADITIONALNORM, which
// gets them on any template. Every other sheet is opened with both the templates and the call
// context empty. The helpers are linked before the first question is put to this one.
ComPtr<IDocument> TfrmZCFFPGrantList::PrepareCalcSheet(const std::string& TemplateName,
                                                       const std::string& Params, bool Show,
                                                       IFFPGrantCalcSheet* Helper) {
    if (Helper == nullptr)
        return nullptr;
    const std::string SheetName = Utils::InvokeParam(Params, "PARAM_ID");
    SetHelpersLink();
    const bool IsStandard = Helper->IsStdTemplate(TemplateName, SheetContext(SheetName));

    std::string CellTemplates, CallContext;
    if (IsStandard || SheetName == "ARM_ADITIONALNORM") {
        TStringList List;
        if (SheetName.find("PART") != std::string::npos) {
            // The part number is the ninth character: "ARM_PART3" gives 3. A name of eight
            // characters or fewer, or one with no digit there, counts as part 1.
            const int PartNo = SheetName.size() > 8 ? StrToIntDef(SheetName.substr(8, 1), 1) : 1;
            BuildPartCellTemplates(PartNo, List);
            // Only part sheets carry a call context. It is taken from the values now in the edits,
            // with the period as its list index, while the filters of the additional-norm sheets
            // use the FOld values.
            CallContext = "FUND.PARTNO=" + IntToStr(PartNo) + ",FUND.ID=" +
                          VarToStr(edtZCFund->Value()) + ",FUND.ZCVER=" +
                          VarToStr(edtZCVer->Value()) +
                          ",FUND.PERIOD=" + IntToStr(edtPeriod->ItemIndex());
        } else if (SheetName == "ARM_ADITIONALNORM") {
            if (IsWrelArmChecksEnabled())
                BuildRegionalAddNormCellTemplates(List);
            else
                BuildAddNormCellTemplates(List);
        } else if (SheetName == "ARM_FUNDAMOUNT")
            BuildFundAmountCellTemplates(List);
        else if (SheetName == "ARM_NEGTRANSFERT")
            BuildNegTransfertCellTemplates(List);
        else if (SheetName == "BUDGPROVISION")
            BuildBudgProvisionCellTemplates(List);
        // XLEdit takes the templates as one string. A standard sheet that matched no branch passes
        // an empty list.
        CellTemplates = List.CommaText();
    }
    Helper->SetFactTable(FactTable);
    return Helper->XLEdit(TemplateName, CellTemplates, Show, CallContext);
}

// ---- What the sheets are described from ----

bool TfrmZCFFPGrantList::PartShowsStages(int PartNo) const {
    // Having stages switched on is not enough: the provision must be visible and at least one
    // stage named. BuildPartCellTemplates relies on this to find at least one stage to list.
    if (!ShowStages(PartNo) || !FBudgProvisionVisible)
        return false;
    for (int S = 1; S <= StageCount; ++S)
        if (!GetStageName(PartNo, S).empty())
            return true;
    return false;
}

namespace {

// The fourth value is the INCVER_ID of the version, empty when there is no version to look up. The
// version store is refetched if empty first, since the lookup reads it.
Templates::TFilterValues FilterValues(const Variant& Fund, const Variant& Ver,
                                      const Variant& Period) {
    const std::string Version = VarToStr(Ver);
    TRefDataModule::RefetchEmptyStores({PlanningDM().ndsZCVer});
    return {Version, VarToStr(Fund), VarToStr(Period),
            Version.empty() ? std::string()
                            : VarToStr(PlanningDM().ndsZCVer->LookupValues("INCVER_ID",
                                                                           Variant(Version)))};
}

} // namespace

void TfrmZCFFPGrantList::BuildPartCellTemplates(int PartNo, TStrings& List) {
    Templates::TPartSheet Sheet;
    Sheet.PartNo = PartNo;
    Sheet.PartName = GetPartName(PartNo);
    Sheet.ByFund = FCalcTotalByFund;
    int Named = 0;
    for (int P = 1; P <= PartCount; ++P)
        Named += GetPartName(P).empty() ? 0 : 1;
    // Ranks are asked for only when exactly one part has a name, whichever part the sheet is for.
    Sheet.Ranks = Named == 1 && FBudgProvisionVisible;

    // The provision before the grant is what the previous named part left
    // after its last stage.
    const int Previous = PartNo > 1 ? GetPreviousPartNo(PartNo) : -1;
    // Part 1, or a part with no named one before it, starts from the line's whole provision.
    if (Previous < 1) {
        Sheet.ProvisionBefore = "BUDGPROVISION_TOTAL";
    } else {
        // A previous part that shows no stages keeps its amounts in the fields of stage 1; the
        // lower bound gives the same stage when no visible one is found.
        const int LastStage =
            PartShowsStages(Previous) ? std::max(1, GetLastVisibleStage(Previous)) : 1;
        Sheet.ProvisionBefore = ZCFFPGrant_Form::GetStageFieldName(Previous, LastStage, 1);
    }

    Sheet.ShowsStages = PartShowsStages(PartNo);
    if (Sheet.ShowsStages) {
        for (int S = 1; S <= StageCount; ++S) {
            const std::string Name = GetStageName(PartNo, S);
            if (Name.empty())
                continue;
            // Field names follow the real stage number, not the position in the list: with only
            // stages 1 and 3 named, the second entry still uses the fields of stage 3.
            Sheet.Stages.push_back({Name, Trim(PartsValue(PartNo, S, "TCheckBox")) == "1",
                                    ZCFFPGrant_Form::GetStageFieldName(PartNo, S, 0),
                                    ZCFFPGrant_Form::GetStageFieldName(PartNo, S, 1)});
        }
    } else {
        // A part without stages is described as one unnamed stage on the fields of stage 1, so the
        // list has an entry in both cases.
        Sheet.Stages.push_back({"", false, ZCFFPGrant_Form::GetStageFieldName(PartNo, 1, 0),
                                ZCFFPGrant_Form::GetStageFieldName(PartNo, 1, 1)});
    }

    // The number may come from a sheet name, where any digit can stand, so it is checked before it
    // indexes the five-part arrays.
    if (PartNo >= 1 && PartNo <= PartCount) {
        const size_t I = static_cast<size_t>(PartNo - 1);
        if (gbxFund[I]->Visible()) {
            const TNDataSet* Tab = cdsFund[I];
            // Field 0 is left out, as it is when SaveData writes the stage fields.
            for (int F = 1; F < Tab->FieldCount(); ++F)
                Sheet.TabFields.push_back({Tab->Fields()[F]->FieldName(),
                                           Tab->Fields()[F]->DisplayName()});
        }
    }
    Templates::BuildPartCellTemplates(Sheet, List);
}

namespace {

std::vector<Templates::TNormative> Normatives(const XmlElement& NormsXML) {
    return NormsXML ? Templates::ReadNormatives(NormsXML) : std::vector<Templates::TNormative>();
}

} // namespace

void TfrmZCFFPGrantList::BuildAddNormCellTemplates(TStrings& List) {
    const std::vector<Templates::TNormative> Norms = Normatives(FNormsXML);
    // A null pointer tells the builder that no normatives XML is loaded, which differs from a
    // loaded one that lists none. The vector must outlive the call.
    Templates::BuildAddNormCellTemplates(
        FNormsXML ? &Norms : nullptr, FCalcTotalByFund,
        FilterValues(FOldFundValue, FOldVerValue, FOldPeriodValue), List);
}

void TfrmZCFFPGrantList::BuildRegionalAddNormCellTemplates(TStrings& List) {
    const std::vector<Templates::TNormative> Norms = Normatives(FNormsXML);
    // Unlike the ordinary additional-norm sheet, this one is not told whether totals are
    // calculated by fund.
    Templates::BuildRegionalAddNormCellTemplates(
        FNormsXML ? &Norms : nullptr, FilterValues(FOldFundValue, FOldVerValue, FOldPeriodValue),
        List);
}

void TfrmZCFFPGrantList::BuildFundAmountCellTemplates(TStrings& List) {
    std::vector<int> Named;
    for (int P = 1; P <= PartCount; ++P)
        if (!GetPartName(P).empty())
            Named.push_back(P);
    Templates::BuildFundAmountCellTemplates(Named, List);
    // A side effect of describing this sheet: the total of the negative transfers is taken anew
    // each time, so it is as fresh as the last build.
    FNegTransfertAmountSum = GetFieldSum("NEGTRANSFERTAMOUNT_TOTAL", false);
}

void TfrmZCFFPGrantList::BuildNegTransfertCellTemplates(TStrings& List) {
    Templates::BuildSubordinateCellTemplates(FCalcTotalByFund, List);
}

// Shares its builder with the negative-transfer sheet, so a change to that builder alters both.
void TfrmZCFFPGrantList::BuildBudgProvisionCellTemplates(TStrings& List) {
    Templates::BuildSubordinateCellTemplates(FCalcTotalByFund, List);
}
