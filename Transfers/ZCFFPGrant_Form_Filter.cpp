// The filters of the workstation: the fund, version and planning year whose
// grant is loaded (the accepted filter, FOld...) with the values a refused
// change returns to, and the budget filter of the lines.

#include "Transfers/ZCFFPGrant_Form.h"

#include "Planning/ZC_Utils.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"

#include <utility>

namespace {

const char* const SaveChangesQuestion =
    "Имеются несохраненные изменения. Список будет очищен. Сохранить изменения ?";

} // namespace

bool TfrmZCFFPGrantList::HasUnsavedChanges() const {
    return frEditor->Modified() && !frEditor->ReadOnly();
}

// ---- Fund, version and planning year ----

namespace {

// What a filter change does with unsaved lines: false when the user cancels.
bool SettleUnsavedLines(TfrZCFFPGrantEditor* Editor) {
    switch (Utils::ShowMessage(SaveChangesQuestion, MB_YESNOCANCEL)) {
    case IDYES:
        Editor->SaveAction->Execute();
        return true;
    case IDNO:
        Editor->Cancel();
        return true;
    default:
        return false;
    }
}

} // namespace

// A fund or version chosen in its reference edit becomes the accepted one and is loaded.
void TfrmZCFFPGrantList::FilterEditChosen(TCustomReferenceEdit* Edit, Variant& Accepted) {
    const Variant Chosen = Edit->Value();
    if (Chosen == Accepted)
        return;
    if (HasUnsavedChanges() && !VarIsNull(Accepted) && !SettleUnsavedLines(frEditor)) {
        SetRefEditSilently(Edit, Accepted);
        return;
    }
    SaveRollbackValues();
    Accepted = Chosen;
    RefreshData();
}

void TfrmZCFFPGrantList::edtZCFundClick(TObject*) {
    FilterEditChosen(edtZCFund, FOldFundValue);
}

void TfrmZCFFPGrantList::edtZCVerClick(TObject*) {
    FilterEditChosen(edtZCVer, FOldVerValue);
}

void TfrmZCFFPGrantList::edtPeriodClick(TObject*) {
    const int64_t Chosen = edtPeriod->ItemIndex();
    if (Chosen == StrToInt64Def(VarToStr(FOldPeriodValue), -1))
        return;
    if (HasUnsavedChanges() && !SettleUnsavedLines(frEditor)) {
        SetComboSilently(edtPeriod, static_cast<int>(StrToInt64Def(VarToStr(FOldPeriodValue), -1)));
        return;
    }
    SaveRollbackValues();
    FOldPeriodValue = Variant(Chosen);
    RefreshData();
}

void TfrmZCFFPGrantList::frEditorRefreshActionExecute(TObject*) {
    RefreshData();
}

void TfrmZCFFPGrantList::SaveRollbackValues() {
    FRollbackFundValue = FOldFundValue;
    FRollbackVerValue = FOldVerValue;
    FRollbackPeriodValue = FOldPeriodValue;
}

void TfrmZCFFPGrantList::RollbackFilter() {
    SetRefEditSilently(edtZCFund, FRollbackFundValue);
    FOldFundValue = FRollbackFundValue;
    SetRefEditSilently(edtZCVer, FRollbackVerValue);
    FOldVerValue = FRollbackVerValue;
    const int Period = static_cast<int>(StrToInt64Def(VarToStr(FRollbackPeriodValue), -1));
    SetComboSilently(edtPeriod, Period);
    FOldPeriodValue = Variant(static_cast<int64_t>(Period));
}

void TfrmZCFFPGrantList::SetRefEditSilently(TCustomReferenceEdit* Edit, const Variant& Value) {
    TScopeExit PutBack(
        [Edit, Handler = std::exchange(Edit->OnChange, nullptr)] { Edit->OnChange = Handler; });
    Edit->SetValue(Value);
}

void TfrmZCFFPGrantList::SetComboSilently(TCustomComboBox* Combo, int Value) {
    TScopeExit PutBack(
        [Combo, Handler = std::exchange(Combo->OnChange, nullptr)] { Combo->OnChange = Handler; });
    Combo->SetItemIndex(Value);
}

// ---- Budget filter ----

void TfrmZCFFPGrantList::ApplyBudgetFilter() {
    FBudgFiltList.Clear();
    FBudgFiltList.SetSorted(true);
    FBudgFiltList.SetDuplicates(dupIgnore);
    FBudgFiltList.SetDelimiter(',');
    FBudgFiltList.SetDelimitedText(edtZCBudget->ValueText());
    // "-1" stands for all groups: no filter, not a group.
    const std::string Groups = edtZCBudgGroup->ValueText();
    if (!Groups.empty() && Groups != "-1") {
        TStringList Budgets;
        Budgets.SetCommaText(ZC_Utils::ExpandBudgetGroups(Groups));
        for (int I = 0; I < Budgets.Count(); ++I)
            if (Budgets[I] != "-1")
                FBudgFiltList.Add(Budgets[I]);
    }
    // Without budgets to keep the record filter need not run at all.
    TNDataSet* Lines = frEditor->cdsLines;
    const bool Filtering = FBudgFiltList.Count() > 0;
    if (Lines->Filtered() != Filtering)
        Lines->SetFiltered(Filtering);
    else if (Lines->Active())
        Lines->SoftRefresh();
}

void TfrmZCFFPGrantList::edtZCBudgetClick(TObject*) {
    ApplyBudgetFilter();
}

void TfrmZCFFPGrantList::actRestoreFilterExecute(TObject*) {
    edtZCBudget->Clear();
    edtZCBudgGroup->Clear();
    ApplyBudgetFilter();
}

bool TfrmZCFFPGrantList::BudgetPassesFilter(const std::string& InteractingBudget) const {
    int At = 0;
    return FBudgFiltList.Count() == 0 || FBudgFiltList.Find(InteractingBudget, At);
}

void TfrmZCFFPGrantList::frEditorcdsLinesFilterRecord(TDataSet* DataSet, bool& Accept) {
    if (Accept)
        Accept = BudgetPassesFilter(DataSet->FieldByName("ZC_BUDGET_ID")->AsString());
}

void TfrmZCFFPGrantList::actFilterExecute(TObject*) {
    pnlTop->SetVisible(actFilter->Checked());
}
