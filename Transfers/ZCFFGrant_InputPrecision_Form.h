#pragma once
// TfrmZCFFGrant_InputPrecision: the small modal dialog that asks for a number
// of decimal places (a grid column's precision, the levelling criterion's).
//
// Owned by its creator (MakeForm) or by AOwner; InputPrecision below makes,
// shows and frees one. The caller reads SpinEdit only after OK: the value is
// a whole number within the spin edit's bounds.

#include "platform/vcl/Forms.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <string>

class TfrmZCFFGrant_InputPrecision : public TForm {
public:
    // The spin edit's upper bound becomes MaxAccuracy, then its value
    // Precision (held within the bounds unless they are equal), and the
    // window's caption cpt.
    TfrmZCFFGrant_InputPrecision(TComponent* AOwner, int32_t Precision, const std::string& cpt,
                                 int32_t MaxAccuracy);
    std::string ClassName() const override { return "TfrmZCFFGrant_InputPrecision"; }

    TSpinEdit* SpinEdit = nullptr;
    TLabel* lbCaption = nullptr;
    TButton* bOK = nullptr;
    TButton* bCancel = nullptr;

    void bOKClick(TObject* Sender);
    void bCancelClick(TObject* Sender);
};

namespace ZCFFGrant_InputPrecision_Form {

// Asks the user for a number of decimal places: true and Precision the
// chosen number after OK; false with Precision untouched after Cancel or
// the window's close. Prepare, when given, changes the dialog before it is
// shown (the levelling criterion narrows the bounds to 0..4).
bool InputPrecision(int32_t& Precision, const std::string& Caption, int32_t MaxAccuracy,
                    const std::function<void(TfrmZCFFGrant_InputPrecision&)>& Prepare = {});

} // namespace ZCFFGrant_InputPrecision_Form
