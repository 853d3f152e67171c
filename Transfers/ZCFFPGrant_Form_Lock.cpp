// The lock that freezes the figures before documents are made from them,
// the user's form parameters (filter, lock, criteria decimals) and the
// question before unsaved lines are closed away.

#include "Transfers/ZCFFPGrant_Form.h"

#include "Planning/PlanningUtils_Precision.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"

#include <cstdint>

// Wires the lock, document, print and close handlers to the form and decides when its figures may
// be edited. The lock state lives in the checked flag of actLockEdit: CheckFunds can overturn it,
// IsLineLocked reads it, and the form parameters carry it between sessions. GetFormParams and
// SetFormParams must agree on key names and text formats, since each value travels as text.
void TfrmZCFFPGrantList::BindLockDocumentsAndPrint() {
    const auto Handler = [this](void (TfrmZCFFPGrantList::*Member)(TObject*)) {
        return TNotifyEvent([this, Member](TObject* Sender) { (this->*Member)(Sender); });
    };
    actLockEdit->OnExecute = Handler(&TfrmZCFFPGrantList::actLockEditExecute);
    actLockEdit->OnUpdate = Handler(&TfrmZCFFPGrantList::actLockEditUpdate);
    actCreateDocs->OnExecute = Handler(&TfrmZCFFPGrantList::actCreateDocsExecute);
    actCreateDocs->OnUpdate = Handler(&TfrmZCFFPGrantList::actCreateDocsUpdate);
    actCreateNormAssign->OnExecute = Handler(&TfrmZCFFPGrantList::actCreateNormAssignExecute);
    actPrint->OnExecute = Handler(&TfrmZCFFPGrantList::actPrintExecute);
    actPrint->OnUpdate = Handler(&TfrmZCFFPGrantList::actPrintUpdate);
    btnCCRecalc->OnClick = Handler(&TfrmZCFFPGrantList::btnCCRecalcClick);
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };

    // Only the add-in and section are fixed here; actPrintExecute sets the template folder and
    // name before it starts the job, and PrintJobDone then runs the report.
    TzExcelRep = NewComponent<TTzExcelRep>(this);
    TzExcelRep->SetName("TzExcelRep");
    TzExcelRep->SetAddIn("LUMO2.xla");
    TzExcelRep->SetSection("Template");
}

// ---- Lock ----

void TfrmZCFFPGrantList::actLockEditUpdate(TObject*) {
    // The caption names what the next click will do, not the current state.
    const char* Caption = actLockEdit->Checked() ? "Разблокировать" : "Заблокировать";
    actLockEdit->SetCaption(Caption);
    actLockEdit->SetHint(Caption);
}

void TfrmZCFFPGrantList::actLockEditExecute(TObject*) {
    // A false CheckFunds reverses whichever state the action holds at that moment, so this works
    // in both directions, unlike CheckRestoredLock, which can only clear the lock.
    if (!CheckFunds())
        actLockEdit->SetChecked(!actLockEdit->Checked());
}

// The stored lock was checked against the figures of an earlier session.
void TfrmZCFFPGrantList::CheckRestoredLock() {
    if (actLockEdit->Checked() && !CheckFunds())
        actLockEdit->SetChecked(false);
}

// The form-wide lock wins whatever the argument. Otherwise only the current line counts, and no
// line means not locked.
bool TfrmZCFFPGrantList::IsLineLocked(bool IgnoreNegativeTransfer) const {
    if (actLockEdit->Checked())
        return true;
    TNDataSet* Lines = frEditor->cdsLines;
    if (!Lines->Active() || Lines->IsEmpty())
        return false;
    if (IgnoreNegativeTransfer)
        return false;
    const TField* Transfer = Lines->FindField("NEGTRANSFERTAMOUNT_TOTAL");
    // Strictly above zero: a missing field, a null, 0 or a negative amount leaves the line
    // editable.
    return Transfer != nullptr && !Transfer->IsNull() && Transfer->AsCurrency() > Currency();
}

// ---- Form parameters ----

namespace {

// The keys spell the criteria edits with one "l".
std::string AccuracyKey(int PartNo) {
    // Part 1 gives "edtLeveling1.Accuracy". Correcting the spelling would orphan stored values,
    // and SetFormParams would fall back to 2 decimals.
    return "edtLeveling" + IntToStr(PartNo) + ".Accuracy";
}

} // namespace

void TfrmZCFFPGrantList::GetFormParams(TStrings& Params) {
    TStdCustomForm::GetFormParams(Params);
    Params.SetValues("edtZCFund.Value", edtZCFund->ValueText());
    Params.SetValues("edtZCVer.Value", edtZCVer->ValueText());
    Params.SetValues("edtZCBudget.Value", edtZCBudget->ValueText());
    Params.SetValues("edtZCBudgGroup.Value", edtZCBudgGroup->ValueText());
    Params.SetValues("actLockEdit.Checked", actLockEdit->Checked() ? "1" : "0");
    Params.SetValues("actFilter.Checked", actFilter->Checked() ? "1" : "0");
    Params.SetValues("edtPeriod.ItemIndex", IntToStr(edtPeriod->ItemIndex()));
    for (int P = 1; P <= PartCount; ++P)
        Params.SetValues(AccuracyKey(P),
                         IntToStr(edtLevelling[static_cast<size_t>(P - 1)]->Accuracy()));
}

void TfrmZCFFPGrantList::SetFormParams(const TStrings& Params) {
    TStdCustomForm::SetFormParams(Params);
    // The flag works once: this call stops after the base class has taken its parameters, and the
    // next one restores everything.
    if (FRestoreAll) {
        FRestoreAll = false;
        return;
    }
    const auto Restore = [&Params](TCustomReferenceEdit* Edit, const std::string& Key) {
        const std::string Text = Params.Values(Key);
        // A missing or empty parameter clears the edit to Null instead of setting an empty text.
        SetRefEditSilently(Edit, Text.empty() ? Variant::MakeNull() : Variant(Text));
    };
    Restore(edtZCVer, "edtZCVer.Value");
    Restore(edtZCFund, "edtZCFund.Value");
    Restore(edtZCBudget, "edtZCBudget.Value");
    Restore(edtZCBudgGroup, "edtZCBudgGroup.Value");
    // Anything but "1", a missing key included, means unchecked. The funds are not checked here;
    // that is left to CheckRestoredLock.
    actLockEdit->SetChecked(Params.Values("actLockEdit.Checked") == "1");
    actFilter->SetChecked(Params.Values("actFilter.Checked") == "1");
    // A 64-bit text, its low 32 bits; an index off the list chooses nothing.
    const uint64_t Period =
        static_cast<uint64_t>(StrToInt64Def(Params.Values("edtPeriod.ItemIndex"), -1));
    // A missing or unreadable index stays -1 through the casts, while 4294967298 would become 2.
    SetComboSilently(edtPeriod, static_cast<int32_t>(static_cast<uint32_t>(Period)));
    for (int P = 1; P <= PartCount; ++P)
        PlanningUtils::SetFieldPrecision(edtLevelling[static_cast<size_t>(P - 1)],
                                         StrToIntDef(Params.Values(AccuracyKey(P)), 2));
}

// ---- Closing ----

void TfrmZCFFPGrantList::FormCloseQuery(TObject*, bool& CanClose) {
    // With nothing unsaved, CanClose keeps the value the caller passed in.
    if (!HasUnsavedChanges())
        return;
    CanClose = Utils::ShowMessage("Несохраненные изменения будут потеряны! Продолжить ?",
                                  MB_OKCANCEL) == IDOK;
    // Edits are dropped only once the user agrees; otherwise the form stays open with them intact.
    if (CanClose)
        frEditor->Cancel();
}
