/*
 * Lets the user choose a fund, a version and a column, and carries the choice to XML attributes
 * and back. The column list depends on the fund: AddFundColumns keeps the fixed items and rebuilds
 * the rest when the fund picker reports a change. The column is saved as its position in that
 * list, so a position past the fixed items means something only together with its fund.
 */
#include "Spreadsheet/ARMFFPExcelAddRef_Form.h"

#include "Planning/ZC_Utils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

using namespace CommonExcelAddRef_Form;

TfrmARMFFPExcelAddRef::TfrmARMFFPExcelAddRef(TComponent* AOwner) : TfrmCommonExcelAddRef(AOwner) {
    SetName("frmARMFFPExcelAddRef");
    SetBounds(Left(), Top(), 619, 258);
    Constraints()->SetMinWidth(619);
    Constraints()->SetMinHeight(258);
    const TNotifyEvent Changed = [this](TObject* Sender) { OnFieldChanged(Sender); };
    TFormBuilder(this, this, ds_Doc).Rows({
        {.Control = edtZCFund, .Name = "edtZCFund", .At = {8, 68, 600},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Фонд:", .Picker = {"ZC_FUND"},
         .OnClick = Changed, .OnChange = [this](TObject* Sender) { AddFundColumns(Sender); }},
        {.Control = edtZCVer, .Name = "edtZCVer", .At = {8, 112, 600},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Версия зелькора:",
         .Picker = {"ZC_VER"}, .OnClick = Changed},
        {.Control = cmbParam, .Name = "cmbParam", .At = {8, 156, 600},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Колонка:",
         .Items = {"Бюджетная обеспеченность",
                   "Уровень расчетной бюджетной обеспеченности после распределения дотаций из ФФП",
                   "Объем дотаций", "Средства по дополнительному нормативу - итого",
                   "Отрицательный трансферт", "Объем фонда"},
         .OnClick = Changed},
        {.Control = chkGroup, .Name = "chkGroup", .Caption = "Группировать по вышестоящему бюджету",
         .At = {8, 188, 400}},
    });
    cmbParam->SetItemIndex(-1);
}

void TfrmARMFFPExcelAddRef::AddFundColumns(TObject*) {
    TStrings& Items = *cmbParam->Items();
    // Read before the list shrinks, because the test below needs the position as it was chosen.
    const int Chosen = cmbParam->ItemIndex();
    // Deleting from the end leaves the fixed items at positions 0 to 5, so a chosen fixed column
    // keeps its place when the fund changes.
    while (Items.Count() > FixedColumns)
        Items.Delete(Items.Count() - 1);
    // The same position may be a different part under another fund, so a chosen part is dropped:
    // with 7 selected, the list goes back to six items and nothing is selected.
    if (Chosen >= FixedColumns)
        cmbParam->SetItemIndex(-1);
    if (edtZCFund->IsEmpty())
        return;
    const XmlElement Parts = ZC_Utils::GetFundPartsXML(edtZCFund->ValueText());
    // Parts without a caption leave no gap, so a position does not give the part number: if only
    // parts 1 and 3 have captions, they stand at positions 6 and 7.
    for (int Part = 1; Part <= 5; ++Part)
        if (const std::string Caption = Trim(ZC_Utils::GetPartControlValue(0, Part, 1, "TTzMaskEdit", Parts));
            !Caption.empty())
            Items.Add(Caption);
}

std::string TfrmARMFFPExcelAddRef::GetAutoCaption() {
    const std::string Where =
        " Фонд: " + edtZCFund->Text() + " Версия: " + edtZCVer->Text();
    // With nothing selected the index is -1, which also takes this branch.
    if (cmbParam->ItemIndex() < FixedColumns)
        return "Колонка из АРМ \"Расчет дотаций из ФФП\"" + Where + " Колонка: " + cmbParam->Text();
    return "АРМ \"Расчет дотаций из ФФП\"" + Where + " Итоговая сумма дотации: " + cmbParam->Text();
}

void TfrmARMFFPExcelAddRef::FormToXML(const XmlElement& Element) {
    TfrmCommonExcelAddRef::FormToXML(Element);
    Element.SetAttribute("ZC_FUND_ID", edtZCFund->ValueText());
    Element.SetAttribute("ZC_VER_ID", edtZCVer->ValueText());
    // Counted from zero; an empty attribute means no choice and is read back as -1.
    Element.SetAttribute("PARAM_ID", cmbParam->ItemIndex() >= 0 ? IntToStr(cmbParam->ItemIndex()) : "");
    Element.SetAttribute("GROUP", Flag(chkGroup->Checked()));
}

void TfrmARMFFPExcelAddRef::Validate() {
    TfrmCommonExcelAddRef::Validate();
    if (cmbParam->ItemIndex() < 0)
        throw Exception("Не указана колонка.");
    if (edtZCFund->IsEmpty())
        throw Exception("Не указан фонд.");
    if (edtZCVer->IsEmpty())
        throw Exception("Не указана версия зелькора.");
}

void TfrmARMFFPExcelAddRef::ApplyRefParams(const XmlElement& RefElement) {
    // The fund is restored before the column, since positions from 6 on belong to the parts of
    // this fund.
    edtZCFund->SetValue(Variant(RefElement.GetAttribute("ZC_FUND_ID")));
    edtZCVer->SetValue(Variant(RefElement.GetAttribute("ZC_VER_ID")));
    // A missing or non-numeric PARAM_ID leaves no column selected.
    cmbParam->SetItemIndex(StrToIntDef(RefElement.GetAttribute("PARAM_ID"), -1));
    chkGroup->SetChecked(ReadFlag(RefElement.GetAttribute("GROUP")));
    TfrmCommonExcelAddRef::ApplyRefParams(RefElement);
}
