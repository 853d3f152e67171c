/*
 * Gives the container and decoration controls their starting bounds and holds the behaviour of the
 * splitter and the radio group. A splitter drag looks up the neighbour, works out its new size,
 * lets OnCanResize have its say and then applies it. The radio group keeps its chosen index within
 * a list it watches for changes.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/VclDetail.h"

#include <algorithm>

// ---- TPanel ----

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    InitColor(clBtnFace, false);
    InitBounds(185, 41);
}

// ---- TBevel ----

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    InitBounds(50, 50);
}

// ---- TSplitter ----

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    InitBounds(3, 100);
    SetAlign(alLeft);
}

// The edges must meet exactly: with alLeft, a sibling at 0 with width 185 matches a splitter at
// Left 185, but not one at 186. The first match in child order wins.
TControl* TSplitter::ResizeControl() const {
    TWinControl* parent = Parent();
    if (parent == nullptr || Align() == alNone || Align() == alClient || Align() == alCustom)
        return nullptr;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align())
            continue;
        bool touches = false;
        switch (Align()) {
        case alLeft:
            touches = c->Left() + c->Width() == Left();
            break;
        case alRight:
            touches = c->Left() == Left() + Width();
            break;
        case alTop:
            touches = c->Top() + c->Height() == Top();
            break;
        case alBottom:
            touches = c->Top() == Top() + Height();
            break;
        default:
            break;
        }
        if (touches)
            return c;
    }
    return nullptr;
}

void TSplitter::DragByUser(int Delta) {
    CheckUserInput();
    TControl* control = ResizeControl();
    if (control == nullptr || Delta == 0)
        return;
    bool horizontal = Align() == alLeft || Align() == alRight;
    int size = horizontal ? control->Width() : control->Height();
    // Dragging towards the resized control shrinks it.
    int newSize = (Align() == alLeft || Align() == alTop) ? size + Delta : size - Delta;
    // With MinSize 30, dragging a 50-pixel control by -30 gives 20, which becomes 0 with AutoSnap
    // and 30 without.
    if (newSize < FMinSize)
        newSize = FAutoSnap ? 0 : FMinSize;
    bool accept = true;
    // Runs after the minimum is applied, so a size set by the handler is not limited again.
    if (OnCanResize)
        OnCanResize(this, newSize, accept);
    if (!accept || newSize == size)
        return;
    if (horizontal)
        control->SetWidth(newSize);
    else
        control->SetHeight(newSize);
    if (OnMoved)
        OnMoved(this);
}

// ---- TScrollBox ----

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
    InitBounds(185, 41);
}

// ---- TRadioGroup ----

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TStringList>()) {
    InitBounds(185, 105);
    SetTabStop(true);
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

TRadioGroup::~TRadioGroup() {
    // The handler captures this; dropping it first keeps the list from calling back into a group
    // being destroyed.
    FItems->OnChange = nullptr;
}

void TRadioGroup::SetItemIndex(int Value) {
    // With no items both limits are -1, so nothing can be chosen.
    Value = std::clamp(Value, -1, FItems->Count() - 1);
    if (Value == FItemIndex)
        return;
    FItemIndex = Value;
    if (FItemIndex >= 0)
        Click();
}

void TRadioGroup::SetColumns(int Value) {
    FColumns = std::clamp(Value, 1, 16);
}

void TRadioGroup::ClickItemByUser(int Index) {
    CheckUserInput();
    // Rejected before focus moves, since SetItemIndex would silently clamp it.
    if (Index < 0 || Index >= FItems->Count())
        VclDetail::ListIndexError(Index);
    FocusByUser();
    SetItemIndex(Index);
}

void TRadioGroup::ItemsChanged() {
    // Assigned directly to avoid Click: index 4 becomes 2 when three items remain, and -1 when
    // none do.
    FItemIndex = std::min(FItemIndex, FItems->Count() - 1);
}
