#pragma once
// Small helpers of the client framework: buttons inside edit boxes, the
// required-field check, the text-by-condition choice.

#include "platform/db/DB.h"
#include "platform/vcl/Controls.h"

#include <string>

// A small button inside an edit box. Owned and parented by its edit box; the
// edit's buttons are listed in the order they were added.
class TEditButton : public TGraphicControl {
public:
    explicit TEditButton(TComponent* AOwner) : TGraphicControl(AOwner) {}
    std::string ClassName() const override { return "TEditButton"; }

    // The look chosen when the button was added (0: the ellipsis).
    int GlyphKind() const { return FGlyphKind; }
    void SetGlyphKind(int Value) { FGlyphKind = Value; }
    // Images of the host's image list: the normal one, the one under the
    // mouse and the one shown while the button is disabled (-1: none).
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    int HotImageIndex() const { return FHotImageIndex; }
    void SetHotImageIndex(int Value) { FHotImageIndex = Value; }
    int DisabledImageIndex() const { return FDisabledImageIndex; }
    void SetDisabledImageIndex(int Value) { FDisabledImageIndex = Value; }

private:
    int FGlyphKind = 0;
    int FImageIndex = -1;
    int FHotImageIndex = -1;
    int FDisabledImageIndex = -1;
};

namespace Client_utils {

// Adds a button to the right end of Edit and returns it.
TEditButton* AddButtonToEditExt(TWinControl* Edit, int GlyphKind, TNotifyEvent OnClick = nullptr);
// The Index-th button added to Edit (from 0), or null.
TEditButton* GetButtonEdit(TWinControl* Edit, int Index);
// The edit box a button was added to, or null.
TWinControl* GetButtonEditEditor(TControl* Button);
int ButtonEditCount(TWinControl* Edit);

// The host's required-field check. An empty control (a picker without a
// key, an edit without text) or field (null) raises EDatabaseError "Поле
// "<caption>" должно быть заполнено", focusing the control (a field: its
// control) first when AFocus. The caption: Caption, else the field's
// display label, else the caption of the label that names the control
// (without a closing ":"), else the control's name.
void RequireField(TWinControl* Control, const std::string& Caption = std::string(),
                  bool AFocus = true);
void RequireField(TField* Field, const std::string& Caption = std::string(), bool AFocus = true);

inline std::string IfThen(bool Condition, const std::string& TrueText,
                          const std::string& FalseText = std::string()) {
    return Condition ? TrueText : FalseText;
}

} // namespace Client_utils
