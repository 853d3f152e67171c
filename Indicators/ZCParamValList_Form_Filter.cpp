// Filter changes, the full refresh and the host's filter presets.

#include "Indicators/ZCParamValList_Form.h"

#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"

namespace {

// The value of a filter edit as the question compares it: the reference
// edit's key, the planning year's item index.
std::string EditText(const TControl* Edit) {
    if (const auto* Combo = dynamic_cast<const TComboBox*>(Edit))
        return IntToStr(Combo->ItemIndex());
    return static_cast<const TReferenceEdit*>(Edit)->ValueText();
}

Variant EditValue(const TControl* Edit) {
    if (const auto* Combo = dynamic_cast<const TComboBox*>(Edit))
        return Variant(Combo->ItemIndex());
    return static_cast<const TReferenceEdit*>(Edit)->Value();
}

void SetEditValue(TControl* Edit, const Variant& Value) {
    if (auto* Combo = dynamic_cast<TComboBox*>(Edit)) {
        Combo->SetItemIndex(VarIsNull(Value) || VarToStr(Value).empty() ? -1 : Value.AsInteger());
        return;
    }
    auto* Reference = static_cast<TReferenceEdit*>(Edit);
    if (VarIsNull(Value) || VarToStr(Value).empty())
        Reference->Clear();
    else
        Reference->SetValue(Value);
}

bool IsEmptyEdit(const TControl* Edit) {
    if (const auto* Combo = dynamic_cast<const TComboBox*>(Edit))
        return Combo->ItemIndex() < 0;
    return static_cast<const TReferenceEdit*>(Edit)->IsEmpty();
}

// A filter value as a whole number; Empty when it is empty or no number.
int64_t WholeNumber(const Variant& Value, int64_t Empty) {
    return StrToInt64Def(Trim(VarToStr(Value)), Empty);
}

} // namespace

// ---- A filter change ----

void TfrmZCParamValList::edtZCFundClick(TObject*) {
    FilterChanged(edtZCFund, FOldFundValue, FFundID);
}

void TfrmZCParamValList::edtZCVerClick(TObject*) {
    FilterChanged(edtZCVer, FOldVerValue, FVerID);
}

void TfrmZCParamValList::edtDeptAffiliationClick(TObject*) {
    FilterChanged(edtDeptAffiliation, FOldDeptAffiliationValue, FDeptAffiliationID);
}

void TfrmZCParamValList::edtExpenseTypeClick(TObject*) {
    FilterChanged(edtExpenseType, FOldExpenseTypeValue, FExpenseTypeID);
}

void TfrmZCParamValList::edtPeriodChange(TObject*) {
    FilterChanged(edtPeriod, FOldPeriodValue, FPeriod);
}

bool TfrmZCParamValList::IsLinesModified() const {
    return frEditor->Modified() && !frEditor->ReadOnly();
}

void TfrmZCParamValList::ConfirmFilterChange(TControl* Edit, const Variant& OldValue) {
    if (!IsLinesModified() || EditText(Edit) == VarToStr(OldValue))
        return;
    switch (Utils::ShowMessage("Имеются несохраненные изменения. Список будет очищен. Сохранить изменения ?",
                               MB_YESNOCANCEL)) {
    case IDYES:
        frEditor->Save();
        break;
    case IDNO:
        frEditor->Cancel();
        break;
    default:
        SetEditValue(Edit, OldValue);
        break;
    }
}

void TfrmZCParamValList::FilterChanged(TControl* Edit, Variant& OldValue, int64_t& ID) {
    // The rows stay those of the accepted filter until the refresh has loaded
    // the new one's: a refresh that is declined or fails puts the filter back.
    const TFilterState Before = SaveFilterState();
    TScopeFailure Restore([&] { RestoreFilterState(Before); });
    ConfirmFilterChange(Edit, OldValue);
    OldValue = EditValue(Edit);
    if (!IsEmptyEdit(Edit))
        ID = WholeNumber(EditValue(Edit), -1);
    SetupParamValColumns();
    BuildXLEditMenu(mnuSelectXLEditColumn);
    if (!RefreshParamValList())
        RestoreFilterState(Before);
}

TfrmZCParamValList::TFilterState TfrmZCParamValList::SaveFilterState() const {
    return {AcceptedFilter(), FFundID, FVerID, FPeriod, FDeptAffiliationID, FExpenseTypeID,
            FFilterTerritories};
}

void TfrmZCParamValList::RestoreFilterState(const TFilterState& State) {
    FOldFundValue = State.Accepted.Fund;
    FOldVerValue = State.Accepted.Ver;
    FOldPeriodValue = State.Accepted.Period;
    FOldDeptAffiliationValue = State.Accepted.DeptAffiliation;
    FOldExpenseTypeValue = State.Accepted.ExpenseType;
    FFundID = State.FundID;
    FVerID = State.VerID;
    FPeriod = State.Period;
    FDeptAffiliationID = State.DeptAffiliationID;
    FExpenseTypeID = State.ExpenseTypeID;
    FFilterTerritories = State.FilterTerritories;
    frEditor->cdsLines->SetFiltered(!FFilterTerritories.empty());
    SetEditValue(edtZCFund, FOldFundValue);
    SetEditValue(edtZCVer, FOldVerValue);
    SetEditValue(edtPeriod, FOldPeriodValue);
    SetEditValue(edtDeptAffiliation, FOldDeptAffiliationValue);
    SetEditValue(edtExpenseType, FOldExpenseTypeValue);
    SetupParamValColumns();
    BuildXLEditMenu(mnuSelectXLEditColumn);
}

// ---- The full refresh ----

std::string TfrmZCParamValList::FrameLoadParams() const {
    TStringList Params;
    Params.Add("ZC_FUND_ID=" + IntToStr(WholeNumber(FOldFundValue, 0)));
    Params.Add("ZC_VER_ID=" + IntToStr(WholeNumber(FOldVerValue, 0)));
    Params.Add("PL_DEPTAFFILIATION_ID=" + IntToStr(WholeNumber(FOldDeptAffiliationValue, -1)));
    Params.Add("EXPENSETYPE_ID=" + IntToStr(WholeNumber(FOldExpenseTypeValue, -1)));
    Params.Add("ZC_PARAMVALTYPE_ID=" + IntToStr(FParamValTypeID));
    // The accepted planning year: the rows' year, whatever the list shows.
    Params.Add("PERIOD=" + IntToStr(WholeNumber(FOldPeriodValue, -1)));
    return Params.CommaText();
}

bool TfrmZCParamValList::RefreshParamValList() {
    // 1. Unsaved changes are dropped only when the user agrees.
    if (IsLinesModified() &&
        Utils::ShowMessage("Имеются несохраненные изменения, которые будут потеряны.Вы уверены, что "
                           "хотите произвести обновление данных?",
                           MB_OKCANCEL) != IDOK)
        return false;
    // 2. The lines of the accepted filter, read again also for the same parameters.
    const std::string Params = FrameLoadParams();
    if (Params == frEditor->Params())
        frEditor->Refresh();
    else
        frEditor->SetParams(Params);
    // 3.
    FCalcTotalByFund =
        !edtZCFund->IsEmpty() &&
        VarToStr(PlanningDM().ndsZCFund->LookupValues("IS_CALC_TOTAL", edtZCFund->Value())) == "1";
    // 4, 5. The Excel books of the columns.
    CreateExcelHelpers();
    if (FParamValTypeID == 1 && XLHelperIBR)
        XLHelperIBR->LoadCalcBook();
    if (FParamValTypeID == 2 && XLHelperINP)
        XLHelperINP->LoadCalcBook();
    // 6. The calculation sheets of the columns.
    if (IsCustomCalcEnabled()) {
        CreateSpreadSheetHelpers();
        SetCalcSheetLinks();
        FHasIBRCalcBook = SSHelperIBR && SSHelperIBR->HasCalcBook();
        FHasINPCalcBook = SSHelperINP && SSHelperINP->HasCalcBook();
        FHasNPCalcBook = SSHelper[ParamValNPColumn] && SSHelper[ParamValNPColumn]->HasCalcBook();
    }
    // 7. The totals of the filter and the decimals stored for its columns.
    LoadTotals();
    ApplyColumnPrecisions();
    // 8. Totals by fund keep the rows in the budget tree's order.
    TDBGridEhOptions Options = frEditor->Grid->OptionsEh();
    if (FCalcTotalByFund)
        Options.Exclude(dghAutoSortMarking);
    else
        Options.Include(dghAutoSortMarking);
    frEditor->Grid->SetOptionsEh(Options);
    return true;
}

// ---- Filter presets of the host ----

void TfrmZCParamValList::LoadFilterParams(const std::string& Params) {
    const TFilterState Before = SaveFilterState();
    TScopeFailure Restore([&] { RestoreFilterState(Before); });
    TStringList List;
    List.SetCommaText(Params);
    // 1. The presets.
    if (List.IndexOfName("NAME_ZC_FUND") >= 0)
        SetEditValue(edtZCFund, Variant(List.Values("NAME_ZC_FUND")));
    if (List.IndexOfName("NAME_ZC_VER") >= 0)
        SetEditValue(edtZCVer, Variant(List.Values("NAME_ZC_VER")));
    if (List.IndexOfName("NAME_ZC_PERIOD") >= 0)
        edtPeriod->SetItemIndex(StrToInt(List.Values("NAME_ZC_PERIOD")));
    // 2. The territories, unless the presets ask for normative values.
    if (List.IndexOfName("NAME_CHECKBOX_NORMVALUE") >= 0 &&
        List.Values("NAME_CHECKBOX_NORMVALUE") != "1" && List.IndexOfName("NAME_TERRITORY") >= 0)
        FFilterTerritories = List.Values("NAME_TERRITORY");
    frEditor->cdsLines->SetFiltered(!FFilterTerritories.empty());
    // 3. The presets become the filter ...
    FOldFundValue = edtZCFund->Value();
    if (!VarIsNull(FOldFundValue))
        FFundID = WholeNumber(FOldFundValue, -1);
    FOldVerValue = edtZCVer->Value();
    if (!VarIsNull(FOldVerValue))
        FVerID = WholeNumber(FOldVerValue, -1);
    FOldPeriodValue = Variant(edtPeriod->ItemIndex());
    if (edtPeriod->ItemIndex() >= 0)
        FPeriod = edtPeriod->ItemIndex();
    // 4. ... once the lines are loaded for them.
    if (!RefreshParamValList()) {
        RestoreFilterState(Before);
        return;
    }
    SetupParamValColumns();
    BuildXLEditMenu(mnuSelectXLEditColumn);
}
