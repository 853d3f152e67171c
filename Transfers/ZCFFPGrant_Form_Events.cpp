// The form's own events: the helpers made when it is shown and freed when
// it closes, the host's command that brings back the stored settings, and
// the recalculation of the data that depends on the grant.

#include "Transfers/ZCFFPGrant_Form.h"

#include "platform/spreadsheet/Ssutils.h"
#include "platform/sys/Sys_dm.h"

void TfrmZCFFPGrantList::FormShow(TObject* Sender) {
    TStdCustomForm::FormShow(Sender);
    FDistributionOnStage =
        SysDM().GetSysParamValue("zelcor.distribution_on_stage", false, "") == "1";
    RecreateXLHelpers();
    CreateSheetHelpers();
    if (frEditor->cdsLines->Active())
        frEditor->cdsLines->SoftRefresh();
    ApplyColumnPrecisions();
}

void TfrmZCFFPGrantList::FormClose(TObject* Sender, TCloseAction& Action) {
    TStdCustomForm::FormClose(Sender, Action);
    FreeXLHelpers();
}

void TfrmZCFFPGrantList::RestoreParams() {
    FRestoreAll = true;
    LoadParams();
    // Nothing stored: SetFormParams did not run to clear the flag.
    FRestoreAll = false;
    RefreshData();
}

void TfrmZCFFPGrantList::btnCCRecalcClick(TObject*) {
    Ssutils::RecalcFactTable("ZC_FFPGRANT");
}
