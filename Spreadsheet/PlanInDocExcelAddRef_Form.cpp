/*
 * Collects a version, a column and two sets of codes, and writes them as attributes of an XML
 * element. The version and the codes sit in data fields, while the column and the grouping box
 * have none and are read and set by hand. The column list is filled in FormCreate, which has to
 * run before a stored column can be chosen again. Two of its items share the number 0, so the
 * consolidated budget is told apart by its position.
 */
#include "Spreadsheet/PlanInDocExcelAddRef_Form.h"

#include "platform/host/Client_utils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Sys_dm.h"

using namespace CommonExcelAddRef_Form;

namespace PlanInDocExcelAddRef_Form {

// The item number is the quarter, not the position. If the caption of quarter 2 is empty, the
// first three positions hold quarters 1, 3 and 4.
void AddQuarterItems(TNumberedItems& Items) {
    for (int Quarter = 1; Quarter <= 4; ++Quarter)
        if (const std::string Caption =
                SysDM().GetSysParamValue("planning.income.q" + IntToStr(Quarter) + "_amt");
            !Caption.empty())
            Items.Add(Caption, Quarter);
}

} // namespace PlanInDocExcelAddRef_Form

TfrmPlanInDocExcelAddRef::TfrmPlanInDocExcelAddRef(TComponent* AOwner)
    : TfrmCommonExcelAddRef(AOwner) {
    SetName("frmPlanInDocExcelAddRef");
    SetBounds(Left(), Top(), 520, 290);
    // The fields are added before the builder runs, because its rows refer to them by name.
    cds_Doc_KVD = AddDocField(ftString, "KVD", 4096);
    cds_Doc_VERTREE_ID = AddDocField(ftInteger, "VERTREE_ID");
    cds_Doc_KES = AddDocField(ftString, "KES", 4096);
    const TNotifyEvent Changed = [this](TObject* Sender) { OnFieldChanged(Sender); };
    TFormBuilder(this, this, ds_Doc).Rows({
        {.Control = edtVer, .Name = "edtVer", .Field = "VERTREE_ID", .At = {8, 68, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Версия:",
         .Picker = {"SP_VERTREE", "ID", "CAPTION", "OWNER=INCOME"}, .OnClick = Changed},
        {.Control = cmbParam, .Name = "cmbParam", .At = {8, 112, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Колонка:", .OnClick = Changed},
        {.Control = ref_KD, .Name = "ref_KD", .Field = "KVD", .At = {8, 156, 340},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "КВД:",
         .Picker = {"KD", "CODE", "CODE", "ANAL_KIND=1,MULTISELECT=1"}, .OnClick = Changed},
        {.Control = chkGroupKD, .Name = "chkGroupKD", .Caption = "Группировать по КВД",
         .At = {356, 156, 150}},
        {.Control = ref_KESD, .Name = "ref_KESD", .Field = "KES", .At = {8, 200, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "КОСГУ:",
         .Picker = {"KES", "CODE", "CODE", "ANAL_KIND=1,MULTISELECT=1"}},
    });
    // Set after the builder has made the box. The handler only enables or disables the KVD picker:
    // it does not clear codes already entered, and FormToXML writes whatever the picker holds.
    chkGroupKD->OnClick = [this](TObject*) { ref_KD->SetEnabled(!chkGroupKD->Checked()); };
}

void TfrmPlanInDocExcelAddRef::FormCreate(TObject* Sender) {
    TfrmCommonExcelAddRef::FormCreate(Sender);
    // Clearing first keeps a repeated call from doubling the items.
    FParams.Clear();
    PlanInDocExcelAddRef_Form::AddQuarterItems(FParams);
    FParams.Add("Общая сумма", 0);
    // The count before the item is added is the position it will get: 5 with all four quarters and
    // the total in the list, 1 when no quarter has a caption.
    FConsolidatedIndex = FParams.Count();
    FParams.Add("Консолидированный бюджет субъекта РФ", 0);
}

std::string TfrmPlanInDocExcelAddRef::GetAutoCaption() {
    // The KOSGU codes and the grouping are not part of the caption, so columns that differ only in
    // these get the same one.
    return "Колонка из документа \"Прогноз по доходам\" \"" + cmbParam->Text() + "\" Версия: " +
           edtVer->Text() + " Код: " + ref_KD->Text();
}

void TfrmPlanInDocExcelAddRef::FormToXML(const XmlElement& Element) {
    TfrmCommonExcelAddRef::FormToXML(Element);
    const auto CodesOrAll = [](const TDBReferenceEdit* Codes) {
        return Codes->IsEmpty() ? std::string("-1") : Codes->ValueText();
    };
    Element.SetAttribute("VERTREE_ID", edtVer->ValueText());
    Element.SetAttribute("KD_CODE", CodesOrAll(ref_KD));
    Element.SetAttribute("KESD_CODE", CodesOrAll(ref_KESD));
    Element.SetAttribute("PARAM_ID", FParams.HasChoice() ? IntToStr(FParams.Chosen()) : "");
    Element.SetAttribute("GROUP_KVD", Flag(chkGroupKD->Checked()));
    // The consolidated budget by what the item is, wherever the quarters put it.
    Element.SetAttribute("GROUP_TERRITORY", Flag(cmbParam->ItemIndex() == FConsolidatedIndex));
}

void TfrmPlanInDocExcelAddRef::Validate() {
    TfrmCommonExcelAddRef::Validate();
    Client_utils::RequireField(edtVer, "Версия");
    if (!FParams.HasChoice()) {
        cmbParam->SetFocus();
        throw Exception("Не указана колонка.");
    }
    // One of the two code sets is enough, and grouping by KVD stands in for both.
    if (ref_KD->IsEmpty() && ref_KESD->IsEmpty() && !chkGroupKD->Checked())
        throw Exception("Не заполнены поля КВД и КОСГУ.");
}

void TfrmPlanInDocExcelAddRef::ApplyRefParams(const XmlElement& RefElement) {
    int Number = 0;
    // Without a number in PARAM_ID the current selection is left as it is.
    if (TryStrToInt(RefElement.GetAttribute("PARAM_ID"), Number))
        FParams.ChooseNumber(Number);
    chkGroupKD->SetChecked(ReadFlag(RefElement.GetAttribute("GROUP_KVD")));
    TfrmCommonExcelAddRef::ApplyRefParams(RefElement);
}
