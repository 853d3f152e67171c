#include "platform/host/Client_utils.h"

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
    const int Size = Edit->Height() > 4 ? Edit->Height() - 4 : 17;
    const int Taken = ButtonEditCount(Edit) * Size;
    auto* Button = NewControl<TEditButton>(Edit);
    Button->SetGlyphKind(GlyphKind);
    Button->SetParent(Edit);
    Button->SetBounds(Edit->Width() - Taken - Size - 2, 2, Size, Size);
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
    if (dynamic_cast<TEditButton*>(Button) == nullptr)
        return nullptr;
    return Button->Parent();
}

int ButtonEditCount(TWinControl* Edit) {
    return static_cast<int>(Buttons(Edit).size());
}

} // namespace Client_utils
