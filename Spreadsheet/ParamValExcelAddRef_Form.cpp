/*
 * Lets the user pick one indicator after a type, a fund and a version, and stores the choice as
 * attributes of an XML element. A change in one of those three rebuilds the indicator list, so the
 * list holds only for the values it was built from. What is saved is the indicator's number, not
 * its position or caption. Loading therefore sets the three pickers before it looks for the
 * number.
 */
#include "Spreadsheet/ParamValExcelAddRef_Form.h"

#include "Planning/ZC_Utils.h"
#include "platform/host/Client_utils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

using namespace CommonExcelAddRef_Form;

TfrmParamValExcelAddRef::TfrmParamValExcelAddRef(TComponent* AOwner)
    : TfrmCommonExcelAddRef(AOwner) {
    SetName("frmParamValExcelAddRef");
    SetBounds(Left(), Top(), 520, 290);
    const TNotifyEvent Changed = [this](TObject* Sender) { OnFieldChanged(Sender); };
    const TNotifyEvent Rebuild = [this](TObject*) { FillParamList(); };
    // These rows name no data field, so FormToXML reads the controls directly and ApplyRefParams
    // has to set each of them.
    TFormBuilder(this, this, ds_Doc).Rows({
        {.Control = cmbParamValType, .Name = "cmbParamValType", .At = {8, 68, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Справочник:",
         .Picker = {"ZC_PARAMVALTYPE"}, .OnClick = Changed, .OnChange = Rebuild},
        {.Control = edtZCFund, .Name = "edtZCFund", .At = {8, 112, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Фонд:", .Picker = {"ZC_FUND"},
         .OnClick = Changed, .OnChange = Rebuild},
        {.Control = edtZCVer, .Name = "edtZCVer", .At = {8, 156, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Версия зелькора:",
         .Picker = {"ZC_VER"}, .OnClick = Changed, .OnChange = Rebuild},
        {.Control = cmbParam, .Name = "cmbParam", .At = {8, 200, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Показатель:", .OnClick = Changed},
    });
}

void TfrmParamValExcelAddRef::FillParamList() {
    FParams.Clear();
    // The list is cleared ahead of this check, so it stays empty while one of the three is
    // missing. The version must be filled too, although the captions are looked up by type and
    // fund alone.
    if (edtZCFund->IsEmpty() || edtZCVer->IsEmpty() || cmbParamValType->IsEmpty())
        return;
    const int64_t Type = StrToInt64Def(cmbParamValType->ValueText(), 0);
    const int64_t Fund = StrToInt64Def(edtZCFund->ValueText(), 0);
    for (int I = 1; I <= 70; ++I)
        if (const std::string Caption = ZC_Utils::GetFundLineCaption(I, Type, Fund); !Caption.empty())
            FParams.Add(Caption, I);
    // Negative numbers cannot clash with 1 to 70. As -2 is a different item for each type, a
    // stored PARAM_ID has a meaning only together with its type.
    if (Type == 1) {
        FParams.Add("ИБР", -2);
    } else if (Type == 2) {
        FParams.Add("ИНП", -2);
        FParams.Add("НП", -3);
    }
}

std::string TfrmParamValExcelAddRef::GetAutoCaption() {
    return Trim(cmbParamValType->Text() + " Фонд: " + edtZCFund->Text() + " Версия: " +
                edtZCVer->Text() + " Показатель: " + cmbParam->Text());
}

void TfrmParamValExcelAddRef::FormToXML(const XmlElement& Element) {
    TfrmCommonExcelAddRef::FormToXML(Element);
    Element.SetAttribute("ZC_PARAMVALTYPE_ID", cmbParamValType->ValueText());
    Element.SetAttribute("ZC_FUND_ID", edtZCFund->ValueText());
    Element.SetAttribute("ZC_VER_ID", edtZCVer->ValueText());
    Element.SetAttribute("PARAM_ID", FParams.HasChoice() ? IntToStr(FParams.Chosen()) : "");
}

void TfrmParamValExcelAddRef::Validate() {
    TfrmCommonExcelAddRef::Validate();
    // The first letter of "Cправочник" is the Latin C, as the users know the message.
    Client_utils::RequireField(cmbParamValType, "Cправочник");
    Client_utils::RequireField(edtZCFund, "Фонд");
    Client_utils::RequireField(edtZCVer, "Версия зелькора");
    // Checked last, because the list has items to choose from only when the three fields above are
    // filled.
    if (!FParams.HasChoice()) {
        cmbParam->SetFocus();
        throw Exception("Заполните поле \"Показатель\".");
    }
}

void TfrmParamValExcelAddRef::ApplyRefParams(const XmlElement& RefElement) {
    cmbParamValType->SetValue(Variant(RefElement.GetAttribute("ZC_PARAMVALTYPE_ID")));
    edtZCFund->SetValue(Variant(RefElement.GetAttribute("ZC_FUND_ID")));
    edtZCVer->SetValue(Variant(RefElement.GetAttribute("ZC_VER_ID")));
    int Number = 0;
    // FormToXML writes an empty PARAM_ID when nothing is chosen. That does not parse as a number,
    // so the selection is cleared.
    if (TryStrToInt(RefElement.GetAttribute("PARAM_ID"), Number))
        FParams.ChooseNumber(Number);
    else
        cmbParam->SetItemIndex(-1);
    TfrmCommonExcelAddRef::ApplyRefParams(RefElement);
}
