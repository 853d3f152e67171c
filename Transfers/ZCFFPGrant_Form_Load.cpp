// Loading the workstation: the grant record of the accepted fund, version
// and planning year, the fund's structure and normatives, the lines, and
// everything that follows the fund.

#include "Transfers/ZCFFPGrant_Form.h"

#include "Planning/ZC_Utils.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

namespace {

// The grant record's amounts are written in the user's number form.
Currency AmountAttribute(const XmlElement& Grant, const std::string& Name) {
    return StrToCurrDef(Grant.GetAttribute(Name), Currency());
}

// A levelling criterion is a number of any precision; the edit keeps four decimals.
Currency CriterionAttribute(const XmlElement& Grant, const std::string& Name) {
    double Value = 0;
    if (!TryStrToFloat(Grant.GetAttribute(Name), Value))
        return Currency();
    return Currency(Value);
}

// An identifier as the lines frame's parameters carry it: 0 for none.
std::string IDParam(const Variant& Value) {
    return IntToStr(StrToInt64Def(VarToStr(Value), 0));
}

} // namespace

void TfrmZCFFPGrantList::RefreshData() {
    TNDataSet* Lines = frEditor->cdsLines;
    const std::string UserIndex = Lines->IndexFields();
    TControlsDisabled<TNDataSet> Disabled(*Lines);
    // The user's sort comes back at the end, also when the load stops or fails;
    // the lines of a fund that totals by fund keep the order of the budget tree.
    TScopeExit RestoreSort([this, Lines, &UserIndex] {
        Lines->SetIndexFields(FCalcTotalByFund ? std::string(BudgetTreeIndex) : UserIndex);
    });
    Lines->SetIndexFields(frEditor->LinesDataStore->IndexFields());
    FDataSetLazyCache->EnableCalcFields();
    FSavedFields.Clear();

    if (HasUnsavedChanges() &&
        Utils::ShowMessage(
            "Имеются несохраненные изменения, которые будут потеряны.Вы уверены, что "
            "хотите произвести обновление",
            MB_OKCANCEL) != IDOK) {
        RollbackFilter();
        return;
    }
    FLoadIncomplete = false;
    TScopeFailure Incomplete([this] { FLoadIncomplete = true; });

    FRelBudgProvisionList.Clear();
    FBudgProvisionList.Clear();
    FID = Variant::MakeNull();
    edtFundAmount->SetValue(Currency());

    const XmlElement Grant = ReadGrantRecord();
    if (!Grant)
        return;
    TakeGrantRecord(Grant);

    FActiveField.clear();
    ShowActiveColumn();

    FBudgProvisionVisible = FundFlag("NO_BUDGPROVISION", false) == "0";
    actRecalcIndex->Update();
    actRecalcRank->Update();

    for (int P = 0; P < PartCount; ++P) {
        edtLevelling[P]->SetValue(
            CriterionAttribute(Grant, "LEVELLING" + IntToStr(P + 1) + "_AMT"));
        edtLevelling[P]->SetVisible(FBudgProvisionVisible);
        lblLevelling[P]->SetVisible(FBudgProvisionVisible);
    }
    edtRest->SetValue(AmountAttribute(Grant, "REST"));
    edt10Percent->SetValue(AmountAttribute(Grant, "TENPERCENT"));

    const std::string Fund = VarToStr(FOldFundValue);
    FPartsXML = FundFlag("IS_PARTS", true) == "1" ? ZC_Utils::GetFundPartsXML(Fund) : XmlElement();
    FNormsXML = FundFlag("IS_NORMS", true) == "1" ? ReadFundNorms() : XmlElement();
    mnuAddNorm->SetVisible(FNormsXML && FNormsXML.FirstChildElement());

    SetBudgProvisionVisible(FBudgProvisionVisible);
    SetColumnVisible("MunicipalTerritory_Calc",
                     !edtZCFund->IsEmpty() && FundFlag("ACCESSORY_MUNICIPAL", false) == "1");
    VisualizeFundParts(Grant);
    VisualizeFundNorms();

    // Known before the lines come: their open orders them by the budget tree.
    FCalcTotalByFund = FundFlag("IS_CALC_TOTAL", false) == "1";
    LoadLines();
    // What is on screen now is what a refused reload returns to.
    SaveRollbackValues();

    PlaceRankColumns();
    RecreateXLHelpers();
    if (IsCustomCalcEnabled()) {
        CreateSheetHelpers();
        SetHelpersLink();
        FHasBudgProvisionCalcBook = BudgProvisionSSHelper && BudgProvisionSSHelper->HasCalcBook();
    }
    CalcFormHelperList.LoadCalcForms();
    UpdateCalcFormButtons();
    UpdateCalcFormDeleteButtons();
    ApplyColumnPrecisions();
    if (actRecalcRank->Visible())
        actRecalcRankExecute(actRecalcRank);

    TDBGridEhOptions Options = frEditor->Grid->OptionsEh();
    if (FCalcTotalByFund)
        Options.Exclude(dghAutoSortMarking);
    else
        Options.Include(dghAutoSortMarking);
    frEditor->Grid->SetOptionsEh(Options);
    RecalcFooterSums();
}

XmlElement TfrmZCFFPGrantList::ReadGrantRecord() {
    const XmlElement Request = Xmlutils::CreateDocumentWithRoot("ZC_FFPGRANT");
    Request.SetAttributes({{"action", "get_id"},
                           {"ZC_FUND_ID", VarToStr(FOldFundValue)},
                           {"ZC_VER_ID", VarToStr(FOldVerValue)},
                           {"PERIOD", IntToStr(StrToInt64Def(VarToStr(FOldPeriodValue), -1))}});
    return Xmlutils::LoadFromXML(Servintf::ExecXML(Request));
}

void TfrmZCFFPGrantList::TakeGrantRecord(const XmlElement& Grant) {
    FID = Grant.HasAttribute("ID") ? Variant(Grant.GetAttribute("ID")) : Variant::MakeNull();
    edtFundAmount->SetValue(AmountAttribute(Grant, "FUNDAMOUNT"));
    for (int P = 0; P < PartCount; ++P)
        edtFund[P]->SetValue(AmountAttribute(Grant, "PART" + IntToStr(P + 1) + "_AMT"));
    FNegTransfertAmountSum = AmountAttribute(Grant, "NEGTRANSFERTAMOUNTSUM");
    CalcFormHelperList.GetByObj(edtFundAmount)->calcform_id =
        StrToInt64Def(Grant.GetAttribute("FUNDAMOUNT_CALCFORM_ID"), 0);
    for (int P = 0; P < PartCount; ++P)
        CalcFormHelperList.GetByObj(edtFund[P])->calcform_id =
            StrToInt64Def(Grant.GetAttribute("PART" + IntToStr(P + 1) + "_AMT_CALCFORM_ID"), 0);
}

// The flags of the chosen fund in the planning data module: by the fund
// edit's value (nothing for an empty edit) or by the accepted fund.
std::string TfrmZCFFPGrantList::FundFlag(const std::string& Flag, bool ByAcceptedFund) const {
    if (ByAcceptedFund) {
        if (PlanningDM().ndsZCFund == nullptr)
            return {};
        return VarToStr(
            PlanningDM().ndsZCFund->LookupValues(Flag, Variant(VarToStr(FOldFundValue))));
    }
    if (edtZCFund->IsEmpty() || PlanningDM().cdsZCFund == nullptr)
        return {};
    return VarToStr(PlanningDM().cdsZCFund->Lookup("ID", edtZCFund->Value(), Flag));
}

// An answer without the normatives element leaves none: the previous fund's
// normatives must not stand for this fund's.
XmlElement TfrmZCFFPGrantList::ReadFundNorms() const {
    const XmlElement Request = Xmlutils::CreateDocumentWithRoot("ZC_FFPGRANT");
    Request.SetAttributes({{"action", "get_fund_norms_xml"}, {"ZC_FUND", VarToStr(FOldFundValue)}});
    const XmlElement Answer = Xmlutils::LoadFromXML(Servintf::ExecXML(Request));
    const XmlElement Norms = Answer ? Answer.FirstElementByTagName("ZC_FUND_LINE1") : XmlElement();
    return Norms ? Xmlutils::CloneXMLNodeToXMLDoc(Norms) : XmlElement();
}

// The lines are read again even when the filter did not change.
void TfrmZCFFPGrantList::LoadLines() {
    const std::string Params = "ZC_FUND_ID=" + IDParam(FOldFundValue) +
                               ",ZC_VER_ID=" + IDParam(FOldVerValue) +
                               ",PERIOD=" + IntToStr(StrToInt64Def(VarToStr(FOldPeriodValue), -1));
    const std::string Before = frEditor->Params();
    frEditor->SetParams(Params);
    if (frEditor->Params() == Before)
        frEditor->Refresh();
}

// The ranks stand beside the values they rank.
void TfrmZCFFPGrantList::PlaceRankColumns() {
    TNDBGrid* Grid = frEditor->Grid;
    SetColumnVisible("RankBeforeLevelling_Calc", FBudgProvisionVisible);
    SetColumnVisible("RankAfterLevelling_Calc", FBudgProvisionVisible);
    const std::pair<const char*, const char*> Places[] = {
        {"BUDGPROVISION_TOTAL", "RankBeforeLevelling_Calc"},
        {"RelBudgProvision_ARM_LU", "RankAfterLevelling_Calc"}};
    for (const auto& [Beside, Rank] : Places) {
        TColumnEh* Value = Grid->ColumnByNameWithoutException(Beside);
        TColumnEh* RankColumn = Grid->ColumnByNameWithoutException(Rank);
        if (Value != nullptr && RankColumn != nullptr)
            RankColumn->SetIndex(Value->Index() + 1);
    }
}
