/*
 * Builds the column dialog around one picker bound to PL_OBJPROP_ID, whose text GetAutoCaption
 * returns as the column's caption.
 */
#include "Spreadsheet/ZCInvProjExcelAddRef_Form.h"

#include "platform/host/FormBuilder.h"

TZCInvProjExcelAddRefForm::TZCInvProjExcelAddRefForm(TComponent* AOwner)
    : TfrmCommonExcelAddRef(AOwner) {
    SetName("ZCInvProjExcelAddRefForm");
    SetBounds(Left(), Top(), 520, 160);
    cds_Doc_PL_OBJPROP_ID = AddDocField(ftInteger, "PL_OBJPROP_ID", 0, true, "Показатель");
    // Each change of the property is passed to the inherited OnFieldChanged.
    TFormBuilder(this, this, ds_Doc).Rows({
        {.Control = edtPLObjProp, .Name = "edtPLObjProp", .Field = "PL_OBJPROP_ID",
         .At = {8, 68, 500}, .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Показатель:",
         .Picker = {"PL_OBJPROP", "ID", "PROPNAME"},
         .OnChange = [this](TObject* Sender) { OnFieldChanged(Sender); }},
    });
}
