/*
 * Collects the category and description of a new template in a small dialog and shows its fund.
 * The constructor creates the record fields and the edits bound to them, Init connects the edits
 * to the client object, and XMLToForm loads the record and narrows the category picker. Save only
 * validates.
 */
#include "Spreadsheet/ZCExcelTemplateDocument_Form.h"

#include "platform/host/FormBuilder.h"

TfrmZCExcelTemplateDocument::TfrmZCExcelTemplateDocument(TComponent* AOwner)
    : TStdSimpleDocDBForm(AOwner) {
    SetName("frmZCExcelTemplateDocument");
    SetCaption("Новые внешние данные");
    SetBounds(Left(), Top(), 440, 200);
    cds_Doc_CATEGORY_ID = AddDocField(ftLargeint, "CATEGORY_ID", 0, true, "Категория");
    cds_Doc_DESCRIPTION = AddDocField(ftString, "DESCRIPTION", 255, false, "Описание");
    cds_Doc_ZC_FUND_ID = AddDocField(ftLargeint, "ZC_FUND_ID", 0, false, "Фонд");
    TFormBuilder(this, this, ds_Doc).Rows({
        {.Control = edtCategory, .Name = "edtCategory", .Field = "CATEGORY_ID", .At = {8, 24, 420},
         .Label = TControlSlot::Of<TTzFieldLabel>(), .Picker = {"SP_CATEGORY"}},
        {.Control = edtDescription, .Name = "edtDescription", .Field = "DESCRIPTION",
         .At = {8, 68, 420}, .Label = TControlSlot::Of<TTzFieldLabel>()},
        {.Control = edtZCFund, .Name = "edtZCFund", .Field = "ZC_FUND_ID", .At = {8, 112, 420},
         .Label = TControlSlot::Of<TTzFieldLabel>(), .Picker = {"ZC_FUND"}, .ReadOnly = true},
    });
    // The fund is for display only, so it is greyed and the Tab key passes over it.
    edtZCFund->SetColor(clBtnFace);
    edtZCFund->SetTabStop(false);
}

void TfrmZCExcelTemplateDocument::Init(const std::string& AProcessorName, IClientObject* AObj,
                                       const std::string& AParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    Referenceedit::SetObjOfEdits(this, AObj);
    for (TCustomReferenceEdit* Edit : {static_cast<TCustomReferenceEdit*>(edtCategory),
                                       static_cast<TCustomReferenceEdit*>(edtZCFund)})
        Edit->SetModalPicker(true);
}

void TfrmZCExcelTemplateDocument::XMLToForm(const XmlElement& Element) {
    TStdSimpleDocDBForm::XMLToForm(Element);
    // A SUBSYSTYPE of 3 gives "SUBSYSTYPE=3,SUBSYSTYPENOTENABLE=0"; a null element leaves the
    // value after the first equals sign empty.
    edtCategory->SetReferenceParams("SUBSYSTYPE=" + (Element ? Element.GetAttribute("SUBSYSTYPE") : "") +
                                    ",SUBSYSTYPENOTENABLE=0");
}

void TfrmZCExcelTemplateDocument::Save() {
    // The base's Save is not called, so its own saving does not run beside the opener's.
    Validate();
}
