#include "platform/vcl/Tzutils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/ComCtrls.h"

namespace Tzutils {

void SetFocusAlways(TWinControl* Control) {
    if (Control == nullptr)
        return;
    for (TWinControl* Up = Control->Parent(); Up != nullptr; Up = Up->Parent())
        if (auto* Page = dynamic_cast<TTabSheet*>(Up); Page != nullptr && Page->PageControl() != nullptr)
            Page->PageControl()->SetActivePage(Page);
    if (!Control->CanFocus())
        return;
    try {
        Control->SetFocus();
    } catch (const EInvalidOperation&) {
        // A form not shown yet keeps its focus where it was.
    }
}

} // namespace Tzutils
