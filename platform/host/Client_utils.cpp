/*
 * Puts small buttons inside edit boxes and finds them again, and stops with an error when a
 * required control or field is empty. No list of buttons is kept: an edit's own child controls are
 * scanned on each call, so position, count and index all follow from the order of its children.
 * The required checks share one error routine and differ in how they judge emptiness and where
 * they look for a caption.
 */
#include "platform/host/Client_utils.h"

#include "platform/host/Referenceedit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Tzutils.h"

namespace Client_utils {

namespace {

// The buttons among the edit's windowless children, in the order added.
std::vector<TEditButton*> Buttons(TWinControl* Edit) {
    std::vector<TEditButton*> Result;
    if (Edit == nullptr)
        return Result;
    for (int I = 0; I < Edit->ControlCount(); ++I)
        if (auto* Button = dynamic_cast<TEditButton*>(Edit->Controls(I)))
            Result.push_back(Button);
    return Result;
}

} // namespace

TEditButton* AddButtonToEditExt(TWinControl* Edit, int GlyphKind, TNotifyEvent OnClick) {
    if (Edit == nullptr)
        return nullptr;
    // Leaves 2 pixels above and below, so a height of 21 gives 17; an edit of 4 or less falls back
    // to 17.
    const int Size = Edit->Height() > 4 ? Edit->Height() - 4 : 17;
    // Counted before SetParent makes the new button a child. Buttons fill the edit from right to
    // left: in a width of 100 with size 17 the first stands at 81 and the second at 64.
    const int Taken = ButtonEditCount(Edit) * Size;
    auto* Button = NewControl<TEditButton>(Edit);
    Button->SetGlyphKind(GlyphKind);
    Button->SetParent(Edit);
    Button->SetBounds(Edit->Width() - Taken - Size - 2, 2, Size, Size);
    // Keeps the button at the right edge when the edit is resized.
    Button->SetAnchors({akTop, akRight});
    Button->OnClick = std::move(OnClick);
    return Button;
}

TEditButton* GetButtonEdit(TWinControl* Edit, int Index) {
    const std::vector<TEditButton*> List = Buttons(Edit);
    if (Index < 0 || Index >= static_cast<int>(List.size()))
        return nullptr;
    return List[static_cast<std::size_t>(Index)];
}

TWinControl* GetButtonEditEditor(TControl* Button) {
    // A parent is returned only for a TEditButton; other controls and null give null.
    if (dynamic_cast<TEditButton*>(Button) == nullptr)
        return nullptr;
    return Button->Parent();
}

int ButtonEditCount(TWinControl* Edit) {
    return static_cast<int>(Buttons(Edit).size());
}

namespace {

[[noreturn]] void RequiredError(const std::string& Caption) {
    throw EDatabaseError("Поле \"" + Caption + "\" должно быть заполнено");
}

// The label on the control's form that names it.
std::string LabelCaption(const TWinControl* Control) {
    const TComponent* Root = Control->Owner();
    if (Root == nullptr)
        return std::string();
    // Looks among the components of the control's owner and takes the first label whose
    // FocusControl is this control. Trimming again after the colon is cut turns "Имя :" into
    // "Имя".
    for (int I = 0; I < Root->ComponentCount(); ++I)
        if (auto* Label = dynamic_cast<const TCustomLabel*>(Root->Components(I));
            Label != nullptr && Label->FocusControl() == Control) {
            std::string Text = Trim(Label->Caption());
            if (!Text.empty() && Text.back() == ':')
                Text.pop_back();
            return Trim(Text);
        }
    return std::string();
}

} // namespace

void RequireField(TWinControl* Control, const std::string& Caption, bool AFocus) {
    if (Control == nullptr)
        return;
    const auto* Ref = dynamic_cast<const TCustomReferenceEdit*>(Control);
    // A reference edit is asked itself whether it is empty, whatever text it shows; for other
    // controls text of blanks alone counts as empty.
    const bool Empty = Ref != nullptr ? Ref->IsEmpty() : Trim(Control->Text()).empty();
    if (!Empty)
        return;
    // Focus has to move before the error, because RequiredError does not return.
    if (AFocus)
        Tzutils::SetFocusAlways(Control);
    std::string Name = Caption;
    if (Name.empty())
        if (const auto* Bound = dynamic_cast<const TDBReferenceEdit*>(Control))
            if (TField* F = Bound->Field())
                Name = F->DisplayLabel();
    if (Name.empty())
        Name = LabelCaption(Control);
    RequiredError(Name.empty() ? Control->Name() : Name);
}

void RequireField(TField* Field, const std::string& Caption, bool AFocus) {
    // A missing field passes the check, as does one that holds a value, even an empty string that
    // is not null.
    if (Field == nullptr || !Field->IsNull())
        return;
    if (AFocus)
        Field->FocusControl();
    RequiredError(Caption.empty() ? Field->DisplayLabel() : Caption);
}

} // namespace Client_utils
