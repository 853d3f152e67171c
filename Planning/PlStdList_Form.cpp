/*
 * Gives planning lists a minimum size and narrows the framework's automatic refresh, which a
 * derived form can suspend.
 */
#include "Planning/PlStdList_Form.h"

TPlStdListForm::TPlStdListForm(TComponent* AOwner) : TStdListForm(AOwner) {
    Constraints()->SetMinWidth(308);
    Constraints()->SetMinHeight(182);
}

bool TPlStdListForm::GetFilterAutoRefresh() {
    if (FStopAutoRefresh)
        return false;
    return TStdListForm::GetFilterAutoRefresh();
}

void TPlStdListForm::SetParamsDataStore() {
    FillDataStoreParams();
}

bool TPlStdListForm::GetIsAutoRefresh() {
    // Must precede the other tests, or a stopped picker would stay closed.
    if (IsReference() && !cds->Active())
        return true;
    if (!GetAutoOpen() || !GetFilterAutoRefresh())
        return false;
    return TStdListForm::GetIsAutoRefresh();
}
