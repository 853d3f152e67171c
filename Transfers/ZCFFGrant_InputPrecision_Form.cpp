/*
 * Asks for a number of decimal places in a small modal window built in code, with one spin edit
 * and two buttons. InputPrecision creates the form, lets the caller adjust it, shows it and copies
 * the number out only after mrOk. The button handlers merely set the modal result, which is what
 * ends ShowModal.
 */
#include "Transfers/ZCFFGrant_InputPrecision_Form.h"

#include "platform/host/FormBuilder.h"

#include <memory>

TfrmZCFFGrant_InputPrecision::TfrmZCFFGrant_InputPrecision(TComponent* AOwner, int32_t Precision,
                                                           const std::string& cpt,
                                                           int32_t MaxAccuracy)
    : TForm(AOwner) {
    SetName("frmZCFFGrant_InputPrecision");
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetPosition(poScreenCenter);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-13);
    Font()->SetColor(clWindowText);

    TFormBuilder(this, this)
        .Rows({
            {.Control = SpinEdit, .Name = "SpinEdit", .At = {8, 28, 217, 24}},
            {.Control = lbCaption,
             .Name = "lbCaption",
             .Caption = "Количество знаков после запятой",
             .At = {8, 8}},
            {.Control = bOK,
             .Name = "bOK",
             .Caption = "OK",
             .At = {70, 62, 75, 25},
             .OnClick = [this](TObject* Sender) { bOKClick(Sender); }},
            {.Control = bCancel,
             .Name = "bCancel",
             .Caption = "Отмена",
             .At = {150, 62, 75, 25},
             .OnClick = [this](TObject* Sender) { bCancelClick(Sender); }},
        });
    // Starting values only: the constructor's arguments replace both further down.
    SpinEdit->SetMaxValue(8);
    SpinEdit->SetValue(0);
    // The window fits what it holds.
    SetAutoSize(true);
    // 233 is the spin edit's left 8 plus its width 217 plus a margin of 8; 95 is the buttons'
    // bottom edge, 62 + 25, plus the same margin.
    SetClientWidth(233);
    SetClientHeight(95);

    // The bound goes first, so that Precision is held against MaxAccuracy and not against the 8
    // set above.
    SpinEdit->SetMaxValue(MaxAccuracy);
    SpinEdit->SetValue(Precision);
    SetCaption(cpt);
}

void TfrmZCFFGrant_InputPrecision::bOKClick(TObject*) {
    SetModalResult(mrOk);
}

void TfrmZCFFGrant_InputPrecision::bCancelClick(TObject*) {
    SetModalResult(mrCancel);
}

namespace ZCFFGrant_InputPrecision_Form {

bool InputPrecision(int32_t& Precision, const std::string& Caption, int32_t MaxAccuracy,
                    const std::function<void(TfrmZCFFGrant_InputPrecision&)>& Prepare) {
    std::unique_ptr<TfrmZCFFGrant_InputPrecision> Dialog =
        MakeForm<TfrmZCFFGrant_InputPrecision>(Precision, Caption, MaxAccuracy);
    // Runs after the constructor has set bounds and value, so what Prepare sets is what the user
    // sees.
    if (Prepare)
        Prepare(*Dialog);
    if (Dialog->ShowModal() != mrOk)
        return false;
    Precision = Dialog->SpinEdit->Value();
    return true;
}

} // namespace ZCFFGrant_InputPrecision_Form
