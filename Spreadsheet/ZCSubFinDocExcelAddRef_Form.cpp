/*
 * Lets the user define a column by fund, version and classification codes, for one of two document
 * classes. The codes live in the document record through the profile's fields, but the fund and
 * version pickers are bound to no field. Their values are therefore carried by hand: FormToXML
 * writes them, ApplyRefParams restores them and Validate checks them. FDocClassID must be set
 * before Init, as it affects the registry key, the caption and the written PARAM_ID.
 */
#include "Spreadsheet/ZCSubFinDocExcelAddRef_Form.h"

#include "platform/host/FormBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Budget_dm.h"

namespace {

const std::string Profile = "EXPENSE_KBK";

} // namespace

TfrmZCSubFinDocExcelAddRef::TfrmZCSubFinDocExcelAddRef(TComponent* AOwner)
    : TfrmCommonExcelAddRef(AOwner) {
    SetName("frmZCSubFinDocExcelAddRef");
    SetBounds(Left(), Top(), 520, 420);
    // The classification fields join the record before the form comes alive.
    cds_Doc->Close();
    // The store and the dataset take the same profile, so their fields match; CodesPanel is given
    // that profile below.
    Budget_dm::ApplyProfileToDataStoreFields(str_Doc, Profile);
    Budget_dm::ApplyProfileToDataSet(cds_Doc, Profile);
    const TNotifyEvent Changed = [this](TObject* Sender) { OnFieldChanged(Sender); };
    TFormBuilder(this, this, ds_Doc).Rows({
        {.Control = edtZCFund, .Name = "edtZCFund", .At = {8, 68, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Фонд:", .Picker = {"ZC_FUND"},
         .OnClick = Changed},
        {.Control = edtZCVer, .Name = "edtZCVer", .At = {8, 112, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Версия зелькора:",
         .Picker = {"ZC_VER"}, .OnClick = Changed},
        {.Control = CodesPanel, .Name = "CodesPanel", .At = {8, 144, 500, 220}},
    });
    CodesPanel->SetProfile(Profile, ds_Doc);
}

std::string TfrmZCSubFinDocExcelAddRef::GetFormRegistryKey() const {
    return TfrmCommonExcelAddRef::GetFormRegistryKey() + IntToStr(FDocClassID);
}

void TfrmZCSubFinDocExcelAddRef::Init(const std::string& AProcessorName, IClientObject* AObj,
                                      const std::string& AParams) {
    CodesPanel->SetObj(AObj);
    TfrmCommonExcelAddRef::Init(AProcessorName, AObj, AParams);
    // Comes after the base's Init, and needs FDocClassID already set because the automatic caption
    // names the document class.
    TakeSavedAutoCaption();
}

std::string TfrmZCSubFinDocExcelAddRef::GetAutoCaption() {
    std::string Document;
    switch (FDocClassID) {
    case 121:
        Document = " ЭД \"Субвенции ФК\"";
        break;
    case 122:
        Document = " ЭД \"Субсидии\"";
        break;
    default:
        Document = " [неизвестный класс документа]";
        break;
    }
    return "Колонка из " + Document + " Фонд: " + edtZCFund->Text() + " Версия: " + edtZCVer->Text();
}

void TfrmZCSubFinDocExcelAddRef::FormToXML(const XmlElement& Element) {
    TfrmCommonExcelAddRef::FormToXML(Element);
    Element.SetAttribute("ZC_FUND_ID", edtZCFund->ValueText());
    Element.SetAttribute("ZC_VER_ID", edtZCVer->ValueText());
    // TfrmZCExcelRefReferenceList::ColumnRefName reads this number to choose the editor when the
    // column is edited again: 121 for subventions, 122 for subsidies.
    Element.SetAttribute("PARAM_ID", IntToStr(FDocClassID));
}

void TfrmZCSubFinDocExcelAddRef::Validate() {
    TfrmCommonExcelAddRef::Validate();
    if (edtZCFund->IsEmpty())
        throw Exception("Не указан фонд.");
    if (edtZCVer->IsEmpty())
        throw Exception("Не указана версия зелькора.");
}

void TfrmZCSubFinDocExcelAddRef::ApplyRefParams(const XmlElement& RefElement) {
    // Fund and version are set before the base runs, so a GetAutoCaption call made from there
    // already sees them.
    edtZCFund->SetValue(Variant(RefElement.GetAttribute("ZC_FUND_ID")));
    edtZCVer->SetValue(Variant(RefElement.GetAttribute("ZC_VER_ID")));
    TfrmCommonExcelAddRef::ApplyRefParams(RefElement);
}
