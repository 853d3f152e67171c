/*
 * Describes a column by version, blank kinds, quarter or sum and a frame of classification code
 * pickers, and carries these values to XML attributes and back. The document class number flows
 * into the registry key, the caption and the saved attributes. Pickers still empty when the form
 * is shown are given defaults. The attributes of the frame have no fixed list here: both
 * directions walk its pickers and derive each attribute from the picker's name.
 */
#include "Spreadsheet/AssExcelAddRef_Form.h"

#include "platform/host/Client_utils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"

namespace AssExcelAddRef_Form {

// Writing and reading both rely on this result, so renaming a picker changes its attribute, and
// references saved under the earlier one no longer fill it. A name without "_" is used whole;
// cmb_FSR gives FSR_ID_LIST.
std::string PickerAttribute(const std::string& PickerName) {
    const std::size_t Sep = PickerName.find('_');
    const std::string Rest = Sep == std::string::npos ? PickerName : PickerName.substr(Sep + 1);
    return Rest + (UpperCase(Rest) == "FSR" ? "_ID" : "_CODE") + "_LIST";
}

} // namespace AssExcelAddRef_Form

TfrmAssExcelAddRef::TfrmAssExcelAddRef(TComponent* AOwner) : TfrmCommonExcelAddRef(AOwner) {
    SetName("frmAssExcelAddRef");
    SetBounds(Left(), Top(), 520, 560);
    const TNotifyEvent Changed = [this](TObject* Sender) { OnFieldChanged(Sender); };
    TFormBuilder(this, this, ds_Doc).Rows({
        {.Control = edtVer, .Name = "edtVer", .At = {8, 68, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Версия:",
         .Picker = {"SP_VERTREE", "ID", "CAPTION", "OWNER=EXPENSE"}, .OnClick = Changed},
        {.Control = edtEstKind, .Name = "edtEstKind", .At = {8, 112, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Тип бланка расходов:",
         .Picker = {"ESTKIND", "ID", "CAPTION", "MULTISELECT=1"}, .OnClick = Changed,
         .OnChange = Changed},
        {.Control = cmbParam, .Name = "cmbParam", .At = {8, 156, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Колонка:",
         .Items = {"1 кв", "2 кв", "3 кв", "4 кв", "сумма"}, .OnClick = Changed},
        {.Control = fr_BudgetCodesFilter, .Name = "fr_BudgetCodesFilter", .At = {8, 188, 500, 320}},
    });
    // Position 4 is the sum, the last of the five items.
    cmbParam->SetItemIndex(4);
    fr_BudgetCodesFilter->btnBudget->SetVisible(false);
    fr_BudgetCodesFilter->btnBudget->SetEnabled(false);
}

std::string TfrmAssExcelAddRef::GetFormRegistryKey() const {
    // Gives the document classes that share this form different keys.
    return TfrmCommonExcelAddRef::GetFormRegistryKey() + IntToStr(FDocClassID);
}

void TfrmAssExcelAddRef::Init(const std::string& AProcessorName, IClientObject* AObj,
                              const std::string& AParams) {
    // The frame goes first, so that its pickers are ready if the inherited Init restores a saved
    // reference through ApplyRefParams.
    fr_BudgetCodesFilter->Init(AObj, true, nullptr, nullptr);
    TfrmCommonExcelAddRef::Init(AProcessorName, AObj, AParams);
    TakeSavedAutoCaption();
}

void TfrmAssExcelAddRef::FormShow(TObject* Sender) {
    TfrmCommonExcelAddRef::FormShow(Sender);
    // A version already restored is kept; when no actual version is found (a result of 0 or less),
    // the picker stays empty.
    if (edtVer->IsEmpty())
        if (const int64_t Version = PlanningDM().GetActualVerTreeID("EXPENSE"); Version > 0)
            edtVer->SetIntValue(Version);
    if (edtEstKind->IsEmpty())
        edtEstKind->SetIntValue(1);
}

std::string TfrmAssExcelAddRef::GetAutoCaption() {
    std::string Document;
    // A class other than 8 or 9, the initial 0 included, gets a placeholder text and no exception.
    switch (FDocClassID) {
    case 8:
        Document = "ЭД \"Бюджетная заявка\"";
        break;
    case 9:
        Document = "ЭД \"Справка об ассигнованиях\"";
        break;
    default:
        Document = " [неизвестный класс документа]";
        break;
    }
    return "Колонка из " + Document + " Тип бланка расходов: " + edtEstKind->Text() +
           " Версия: " + edtVer->Text() + " Колонка: " + cmbParam->Text();
}

void TfrmAssExcelAddRef::FormToXML(const XmlElement& Element) {
    TfrmCommonExcelAddRef::FormToXML(Element);
    Element.SetAttribute("ESTKIND_LIST", edtEstKind->ValueText());
    Element.SetAttribute("VERTREE_ID", edtVer->ValueText());
    // Saved one higher than the list position, so the sum at position 4 becomes 5; no selection is
    // saved as an empty text.
    Element.SetAttribute("PARAM_ID", cmbParam->ItemIndex() >= 0 ? IntToStr(cmbParam->ItemIndex() + 1) : "");
    Element.SetAttribute("DOCUMENTCLASS_ID", IntToStr(FDocClassID));
    for (TReferenceEdit* Picker : fr_BudgetCodesFilter->Pickers())
        Element.SetAttribute(AssExcelAddRef_Form::PickerAttribute(Picker->Name()), Picker->ValueText());
}

void TfrmAssExcelAddRef::Validate() {
    TfrmCommonExcelAddRef::Validate();
    // Of this form's own fields only the blank kinds are required; version and column may be saved
    // empty.
    Client_utils::RequireField(edtEstKind, "Тип бланка расходов");
}

void TfrmAssExcelAddRef::ApplyRefParams(const XmlElement& RefElement) {
    edtEstKind->SetValue(Variant(RefElement.GetAttribute("ESTKIND_LIST")));
    edtVer->SetValue(Variant(RefElement.GetAttribute("VERTREE_ID")));
    // Undoes the shift of FormToXML: 5 gives position 4, while a missing, non-numeric or zero
    // value gives -1, no selection.
    cmbParam->SetItemIndex(StrToIntDef(RefElement.GetAttribute("PARAM_ID"), 0) - 1);
    for (TReferenceEdit* Picker : fr_BudgetCodesFilter->Pickers())
        Picker->SetValue(
            Variant(RefElement.GetAttribute(AssExcelAddRef_Form::PickerAttribute(Picker->Name()))));
    TfrmCommonExcelAddRef::ApplyRefParams(RefElement);
}
