/*
 * Sets up the subvention register on top of the common document list and adds a calculation method
 * filter. A change in the filter goes to the shared FilterControlClick handler, and the chosen
 * value reaches the store through SetDataStoreParams.
 */
#include "Transfers/ZCSubventionFKList_Form.h"

#include "platform/host/FormBuilder.h"

TfrmZCSubventionFKList::TfrmZCSubventionFKList(TComponent* AOwner) : TfrmZCSubFinDocList(AOwner) {
    SetName("frmZCSubventionFKList");
    SetCaption("Субвенции ФК");
    OwnDataStore->SetProviderName("ZC_SUBVENTIONFK");
    PlaceColumnAfter("PL_CalcMethod_LU", "ZC_FUND_LU");
    TFormBuilder B(this, pnl_StdListFilter);
    // clang-format off
    B.LabelsBeside(112, 110).Rows({
        {.Control = edtCalcMethod, .Name = "edtCalcMethod", .At = {464, 144, 220},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Метод расчета",
         .Picker = {"PL_CALCMETHOD"},
         .OnChange = [this](TObject* Sender) { FilterControlClick(Sender); }},
    });
    // clang-format on
}

void TfrmZCSubventionFKList::SetDataStoreParams() {
    // The base parameters are put first and the method is added to them, so the common filters
    // keep working.
    TfrmZCSubFinDocList::SetDataStoreParams();
    PutDataStoreParam("PL_CALCMETHOD_ID", edtCalcMethod->ValueText());
}

std::vector<TfrmZCSubFinDocList::TFilterRef> TfrmZCSubventionFKList::FilterRefs() const {
    std::vector<TFilterRef> Refs = TfrmZCSubFinDocList::FilterRefs();
    // The method filter joins the base's references, with the same SUBSYSTYPE=2 restriction as the
    // picker in the subvention editor.
    Refs.push_back({edtCalcMethod, "MULTISELECT=1,SUBSYSTYPE=2"});
    return Refs;
}

std::vector<TReferenceEdit*> TfrmZCSubventionFKList::SavedFilters() const {
    std::vector<TReferenceEdit*> Saved = TfrmZCSubFinDocList::SavedFilters();
    Saved.push_back(edtCalcMethod);
    return Saved;
}
