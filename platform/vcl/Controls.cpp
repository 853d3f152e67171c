/*
 * Models a tree of controls in memory: bounds, alignment, colours, fonts, focus and simulated user
 * input. Setters store a value, return early when nothing changes, and otherwise call a change
 * hook that may resize the control, realign its parent or pass a colour or font down to the
 * children. A parent keeps its window and graphic children in separate lists and frees those still
 * on it when it ends. The topmost parent remembers its focused descendant, while GFocused names
 * the one control focused across all windows, so both must be cleared before a control leaves the
 * tree. Input calls check that the control can be reached, then move the focus, then run the
 * handlers.
 */
#include "platform/vcl/Controls.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/VclDetail.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace {

using VclDetail::EraseValue;

constexpr const char* SCannotFocus = "Cannot focus a disabled or invisible window";
constexpr const char* SCannotClick = "Cannot click a disabled or invisible control";

// A plain pointer that owns nothing. Removing a control or a container above it resets this, as do
// the destructors.
TWinControl* GFocused = nullptr;

TControlActionBinder& Binder() {
    // Built on first use, so a binder can be registered from another unit's static initialisation
    // whatever order the units start in.
    static TControlActionBinder binder;
    return binder;
}

// Inner is Outer or lies below it; walks Inner's parents only, so Outer may
// already be on its way out.
bool IsWithin(const TControl* Inner, const TControl* Outer) {
    for (const TControl* c = Inner; c != nullptr; c = c->Parent())
        if (c == Outer)
            return true;
    return false;
}

// Whether C1 goes nearer the side than C2 among the controls aligned to it:
// the runtime orders them by where they stand now, not by their place in the
// list, so a splitter put below a top panel stays below it. Equal places keep
// the list order at the top and left and reverse it at the bottom and right.
bool AlignsBefore(const TControl* C1, const TControl* C2, TAlign Align) {
    switch (Align) {
    case alTop:
        return C1->Top() < C2->Top();
    case alBottom:
        return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
    case alLeft:
        return C1->Left() < C2->Left();
    case alRight:
        return C1->Left() + C1->Width() >= C2->Left() + C2->Width();
    // alClient has no side to be near, so no control goes ahead of another and the list order
    // stays.
    default:
        return false;
    }
}

// The visible children of Parent aligned to Align, nearest the side first.
std::vector<TControl*> AlignedInOrder(const TWinControl& Parent, TAlign Align) {
    std::vector<TControl*> Result;
    for (int i = 0; i < Parent.ControlCount(); ++i) {
        TControl* c = Parent.Controls(i);
        if (!c->Visible() || c->Align() != Align)
            continue;
        // Insertion sort: c goes before the first placed control it beats, or at the end. For
        // top-aligned controls at 30, 0 and 30 the second goes to the front and the third lands
        // behind the first.
        auto At = std::find_if(Result.begin(), Result.end(), [&](const TControl* Placed) {
            return AlignsBefore(c, Placed, Align);
        });
        Result.insert(At, c);
    }
    return Result;
}

} // namespace

// ---- Colours and fonts ----

TColor ColorToRGB(TColor Color) {
    // A default desktop's system colours, by index.
    static constexpr std::array<TColor, 25> System = {
        0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
        0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
        0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF};
    // The high bit marks a system colour whose index is in the low byte; other values are returned
    // as they are. 0x80000005 gives entry 5, 0xFFFFFF, and an index past the table gives clBlack.
    if ((Color & 0x80000000u) == 0)
        return Color;
    const TColor Index = Color & 0xFFu;
    return Index < System.size() ? System[Index] : clBlack;
}

// Multiplies in 64 bits and rounds halves away from zero: 3 * 1 / 2 gives (6 + 2) / 4 = 2, and -3
// gives -2. A zero denominator or a result too large for int gives -1, which can also be an
// ordinary result, so callers can't tell the two apart.
int MulDiv(int Number, int Numerator, int Denominator) {
    if (Denominator == 0)
        return -1;
    const int64_t Product = int64_t(Number) * Numerator;
    const bool Negative = (Product < 0) != (Denominator < 0);
    const int64_t P = std::llabs(Product);
    const int64_t D = std::llabs(int64_t(Denominator));
    const int64_t Q = (2 * P + D) / (2 * D);
    if (Q > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(Negative ? -Q : Q);
}

TFont::TFont() = default;

void TFont::SetName(const std::string& Value) {
    if (FName == Value)
        return;
    FName = Value;
    Changed();
}

// A negative height stands for a positive point size. With 96 pixels per inch, SetSize(8) stores
// -11 and a height of -11 reads back as 8; because of the rounding, a height set directly need not
// survive a trip through Size.
int TFont::Size() const {
    return -MulDiv(FHeight, 72, PixelsPerInch);
}

void TFont::SetSize(int Value) {
    SetHeight(-MulDiv(Value, PixelsPerInch, 72));
}

void TFont::SetHeight(int Value) {
    if (FHeight == Value)
        return;
    FHeight = Value;
    Changed();
}

void TFont::SetStyle(TFontStyles Value) {
    if (FStyle == Value)
        return;
    FStyle = Value;
    Changed();
}

void TFont::SetColor(TColor Value) {
    if (FColor == Value)
        return;
    FColor = Value;
    Changed();
}

void TFont::SetCharset(TFontCharset Value) {
    if (FCharset == Value)
        return;
    FCharset = Value;
    Changed();
}

void TFont::SetPitch(TFontPitch Value) {
    if (FPitch == Value)
        return;
    FPitch = Value;
    Changed();
}

void TFont::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TFont*>(Source);
    if (Other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Comparing first keeps an equal font from announcing a change. The fields are then copied
    // directly rather than through the setters, so listeners hear once and never see a half-copied
    // font. The callbacks stay with their own font.
    if (Other == this || SameAs(*Other))
        return;
    FName = Other->FName;
    FHeight = Other->FHeight;
    FStyle = Other->FStyle;
    FColor = Other->FColor;
    FCharset = Other->FCharset;
    FPitch = Other->FPitch;
    Changed();
}

bool TFont::SameAs(const TFont& Other) const {
    return FName == Other.FName && FHeight == Other.FHeight && FStyle == Other.FStyle &&
           FColor == Other.FColor && FCharset == Other.FCharset && FPitch == Other.FPitch;
}

int TFont::TextWidth(std::string_view Text) const {
    // An estimate made without a drawing surface: five elevenths of the height, rounded to
    // nearest, plus one pixel for bold. Height -11 gives (55 + 5) / 11 = 5, so a text of
    // Utf8Length 4 measures 20, or 24 in bold.
    const int CharWidth = (std::abs(FHeight) * 5 + 5) / 11 + (FStyle.Contains(fsBold) ? 1 : 0);
    return Utf8Length(Text) * CharWidth;
}

int TFont::TextHeight() const {
    return MulDiv(std::abs(FHeight), 13, 11);
}

void TFont::Changed() {
    // The owning control reacts first, so an OnChange handler finds it already adjusted to the new
    // font.
    if (FOwnerChanged)
        FOwnerChanged();
    if (OnChange)
        OnChange(this);
}

// ---- Size constraints ----

void TSizeConstraints::SetMinWidth(int Value) {
    if (FMinWidth == Value)
        return;
    FMinWidth = Value;
    // The bound set last wins and drags the other along: with a maximum of 100, a minimum of 150
    // raises the maximum to 150. A maximum of 0 means no limit and is left alone.
    if (FMaxWidth > 0 && FMinWidth > FMaxWidth)
        FMaxWidth = FMinWidth;
    Changed();
}

void TSizeConstraints::SetMinHeight(int Value) {
    if (FMinHeight == Value)
        return;
    FMinHeight = Value;
    if (FMaxHeight > 0 && FMinHeight > FMaxHeight)
        FMaxHeight = FMinHeight;
    Changed();
}

void TSizeConstraints::SetMaxWidth(int Value) {
    if (FMaxWidth == Value)
        return;
    FMaxWidth = Value;
    // The reverse of SetMinWidth: with a minimum of 150, a maximum of 80 lowers the minimum to 80,
    // while a maximum of 0 lifts the limit and keeps the minimum.
    if (FMaxWidth > 0 && FMinWidth > FMaxWidth)
        FMinWidth = FMaxWidth;
    Changed();
}

void TSizeConstraints::SetMaxHeight(int Value) {
    if (FMaxHeight == Value)
        return;
    FMaxHeight = Value;
    if (FMaxHeight > 0 && FMinHeight > FMaxHeight)
        FMinHeight = FMaxHeight;
    Changed();
}

// Bounds of 0 or less are ignored. With a minimum of 50 and a maximum of 200, 250 becomes 200, 20
// becomes 50 and 120 stays.
int TSizeConstraints::ConstrainWidth(int Width) const {
    if (FMaxWidth > 0 && Width > FMaxWidth)
        Width = FMaxWidth;
    if (FMinWidth > 0 && Width < FMinWidth)
        Width = FMinWidth;
    return Width;
}

int TSizeConstraints::ConstrainHeight(int Height) const {
    if (FMaxHeight > 0 && Height > FMaxHeight)
        Height = FMaxHeight;
    if (FMinHeight > 0 && Height < FMinHeight)
        Height = FMinHeight;
    return Height;
}

void TSizeConstraints::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TSizeConstraints*>(Source);
    if (Other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Copied past the setters, which would adjust the bounds against each other halfway through
    // and announce each step.
    FMinWidth = Other->FMinWidth;
    FMinHeight = Other->FMinHeight;
    FMaxWidth = Other->FMaxWidth;
    FMaxHeight = Other->FMaxHeight;
    Changed();
}

void TSizeConstraints::Changed() {
    if (OnChange)
        OnChange(this);
}

// ---- Actions ----

void SetControlActionBinder(TControlActionBinder Binder_) {
    // Affects later SetAction calls; bindings already made stay as they are. An empty binder makes
    // SetAction fall back to a plain reference.
    Binder() = std::move(Binder_);
}

const TControlActionBinder& ControlActionBinder() {
    return Binder();
}

// ---- TControl ----

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()),
      FConstraints(std::make_unique<TSizeConstraints>()) {
    // Both callbacks capture a raw this, which holds because the control owns the font and the
    // constraints and can't be copied.
    FFont->FOwnerChanged = [this] { FontOwnerChanged(); };
    FConstraints->OnChange = [this](TObject*) { ConstraintsChanged(); };
}

TControl::~TControl() {
    if (GFocused == this)
        GFocused = nullptr;
    FActionBinding.reset();
    // The parent link must still be in place here, since RemoveControl uses it to find focus
    // references to this control or to anything below it.
    if (FParent != nullptr)
        FParent->RemoveControl(this);
}

TControl* TControl::TopParent() {
    TControl* c = this;
    while (c->FParent != nullptr)
        c = c->FParent;
    return c;
}

const TControl* TControl::TopParent() const {
    const TControl* c = this;
    while (c->FParent != nullptr)
        c = c->FParent;
    return c;
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent)
        return;
    // Such a move would close the parent chain into a ring, and the loops that walk up it would
    // never end. Testing before the removal leaves the control on its old parent when this throws.
    if (AParent != nullptr && IsWithin(AParent, this))
        throw EInvalidOperation("A control cannot be put on itself or on a control it holds");
    if (FParent != nullptr)
        FParent->RemoveControl(this);
    if (AParent == nullptr)
        return;
    AParent->AddChild(this);
    // Needs the new parent link, from which the colour and font are taken. A control that is only
    // detached keeps the ones it had.
    ParentChanged();
    RequestAlign();
}

void TControl::SetVisible(bool Value) {
    if (FVisible == Value)
        return;
    FVisible = Value;
    VisibleChanged();
    RequestAlign();
}

bool TControl::Showing() const {
    // Asks each parent in turn, so one hidden container hides all it holds; a control without a
    // parent isn't showing here.
    return FVisible && FParent != nullptr && FParent->Showing();
}

void TControl::SetEnabled(bool Value) {
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    EnabledChanged();
}

bool TControl::Reachable() const {
    if (!FVisible || !FEnabled)
        return false;
    // Stops short of the topmost parent, whose own flags don't count. For a button on a panel on a
    // form, the button and the panel are tested and the form is not.
    for (const TControl* c = FParent; c != nullptr && c->FParent != nullptr; c = c->FParent)
        if (!c->FVisible || !c->FEnabled)
            return false;
    return true;
}

void TControl::SetText(const std::string& Value) {
    if (FText == Value)
        return;
    FText = Value;
    TextChanged();
}

void TControl::TextChanged() {
    if (FAutoSize)
        AdjustSize();
}

bool TControl::ShowHint() const {
    // Looked up on each read rather than copied down like the colour and font, so a change on the
    // parent needs no pass over the children.
    if (FParentShowHint && FParent != nullptr)
        return FParent->ShowHint();
    return FShowHint;
}

void TControl::SetShowHint(bool Value) {
    FShowHint = Value;
    FParentShowHint = false;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Limits apply before the comparison, so asking again for a size that is cut back to the
    // current one changes nothing and raises no event. Negative sizes become 0.
    AWidth = std::max(0, FConstraints->ConstrainWidth(AWidth));
    AHeight = std::max(0, FConstraints->ConstrainHeight(AHeight));
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    const int OldWidth = FWidth;
    const int OldHeight = FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    // A mere move stops here, without OnResize and without realigning the parent. During the
    // parent's own align pass the request below returns at once, because FAligning is set.
    if (OldWidth != FWidth || OldHeight != FHeight) {
        SizeChanged(OldWidth, OldHeight);
        if (FAlign != alNone)
            RequestAlign();
    }
}

void TControl::SizeChanged(int, int) {
    Resize();
}

void TControl::Resize() {
    if (OnResize)
        OnResize(this);
}

// Writes the size directly, past the constraints, the anchors and OnResize.
void TControl::InitBounds(int AWidth, int AHeight) {
    FWidth = AWidth;
    FHeight = AHeight;
}

void TControl::SetAutoSize(bool Value) {
    if (FAutoSize == Value)
        return;
    FAutoSize = Value;
    if (FAutoSize)
        AdjustSize();
}

void TControl::SetAlign(TAlign Value) {
    if (FAlign == Value)
        return;
    FAlign = Value;
    RequestAlign();
}

void TControl::RequestAlign() {
    if (FParent != nullptr && (FAlign != alNone || !FVisible))
        FParent->Realign();
}

void TControl::SetColor(TColor Value) {
    // Cleared before the comparison, so choosing a colour stops the control from following its
    // parent even when the colour is the one it already has.
    FParentColor = false;
    if (FColor == Value)
        return;
    FColor = Value;
    ColorChanged();
}

// Turning this on takes the parent's colour at once; turning it off keeps the present colour and
// only stops following.
void TControl::SetParentColor(bool Value) {
    FParentColor = Value;
    if (FParentColor)
        TakeParentColor();
}

void TControl::InitColor(TColor Value, bool AParentColor) {
    FColor = Value;
    FParentColor = AParentColor;
}

void TControl::SetParentFont(bool Value) {
    FParentFont = Value;
    if (FParentFont)
        TakeParentFont();
}

void TControl::ParentChanged() {
    TakeParentColor();
    TakeParentFont();
}

void TControl::TakeParentColor() {
    // Stopping at an equal colour also ends the spread down the tree, since the children are only
    // asked from ColorChanged.
    if (!FParentColor || FParent == nullptr || FColor == FParent->FColor)
        return;
    FColor = FParent->FColor;
    ColorChanged();
}

void TControl::TakeParentFont() {
    if (!FParentFont || FParent == nullptr || FFont->SameAs(*FParent->FFont))
        return;
    // Assign calls back into FontOwnerChanged, which would take this for a font set on the control
    // itself and clear FParentFont. The guard marks the change as inherited until the scope ends.
    TRestoreValue Guard(FTakingParentFont, true);
    FFont->Assign(FParent->FFont.get());
}

void TControl::FontOwnerChanged() {
    if (!FTakingParentFont)
        FParentFont = false;
    FontChanged();
}

void TControl::FontChanged() {
    if (FAutoSize)
        AdjustSize();
}

void TControl::ConstraintsChanged() {
    // Passing the current bounds through SetBounds applies the new limits: a width of 200 under a
    // new maximum of 150 shrinks to 150.
    SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    // Also asks to hear of the menu's end, upon which Notification clears the field; the control
    // doesn't own the menu.
    SetFreeNotified(FPopupMenu, Value);
}

TBasicAction* TControl::Action() const {
    if (FActionBinding)
        return FActionBinding->Action();
    return FAction;
}

void TControl::SetAction(TBasicAction* Value) {
    if (Value != nullptr && Value == Action())
        return;
    FActionBinding.reset();
    if (FAction != nullptr)
        RemoveFreeNotification(FAction);
    FAction = nullptr;
    if (Value == nullptr)
        return;
    // With a binder registered the binding carries the action and FAction stays null. Without one
    // the control keeps just a reference, cleared by Notification, and Click doesn't execute it.
    if (Binder()) {
        FActionBinding = Binder()(*this, *Value);
        return;
    }
    FAction = Value;
    FreeNotification(FAction);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    if (AComponent == FPopupMenu)
        FPopupMenu = nullptr;
    if (AComponent == FAction)
        FAction = nullptr;
}

void TControl::BringToFront() {
    if (FParent == nullptr)
        return;
    // The end of a list is the front. Window and graphic controls have separate lists, so a
    // control changes places only among its own kind, and the tab order isn't touched.
    auto& List =
        dynamic_cast<TWinControl*>(this) ? FParent->FWinControls : FParent->FGraphicControls;
    EraseValue(List, this);
    List.push_back(this);
    // Aligned controls at equal places go by list order, so the new order can change the layout.
    FParent->Realign();
}

void TControl::SendToBack() {
    if (FParent == nullptr)
        return;
    auto& List =
        dynamic_cast<TWinControl*>(this) ? FParent->FWinControls : FParent->FGraphicControls;
    EraseValue(List, this);
    List.insert(List.begin(), this);
    FParent->Realign();
}

void TControl::Click() {
    // A handler takes the place of the bound action; the two don't both run.
    if (OnClick) {
        OnClick(this);
        return;
    }
    if (FActionBinding && FActionBinding->Action() != nullptr)
        FActionBinding->Execute();
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::CheckUserInput() const {
    if (!Reachable())
        throw EInvalidOperation(SCannotClick);
}

void TControl::FocusByUser() {
    auto* Win = dynamic_cast<TWinControl*>(this);
    // Skips graphic controls and those without a tab stop, so clicking them leaves the focus where
    // it was.
    if (Win != nullptr && Win->TabStop() && !Win->Focused())
        Win->SetFocus();
}

void TControl::ClickByUser() {
    CheckUserInput();
    // Focus moves before the click, so the OnExit of the control being left runs ahead of the
    // click handler.
    FocusByUser();
    UserClick();
}

void TControl::DblClickByUser() {
    CheckUserInput();
    FocusByUser();
    DblClick();
}

namespace {

// The character a key types, 0 for keys that type none.
char32_t KeyChar(uint16_t Key, TShiftState Shift) {
    switch (Key) {
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_RETURN:
        return 13;
    case VK_ESCAPE:
        return 27;
    case VK_SPACE:
        return U' ';
    default:
        break;
    }
    if (Key >= '0' && Key <= '9')
        return Key;
    // Letter keys carry the capital's code: 'A' without Shift becomes 'a'. Digits ignore Shift,
    // and the other modifiers have no effect here.
    if (Key >= 'A' && Key <= 'Z')
        return Shift.Contains(ssShift) ? Key : Key - 'A' + 'a';
    return 0;
}

} // namespace

// Sends one key through down, press and up, each time to the top parent first if it previews keys.
// Handlers get Key and Char by reference: setting Key to 0 in key down ends the whole sequence,
// while setting Char to 0 drops only the press and key up still follows. A handler may also put in
// another key, which the later steps then use.
void TControl::KeyByUser(uint16_t Key, TShiftState Shift) {
    CheckUserInput();
    TControl* Top = TopParent();
    const bool Preview = Top != this && Top->PreviewsKeys();
    if (Preview)
        Top->DoKeyDown(Key, Shift);
    if (Key != 0)
        DoKeyDown(Key, Shift);
    if (Key == 0)
        return;
    // Return and Escape go to the dialog unless the control wants them. Once something there has
    // handled the key, neither press nor key up follows, even for the previewing parent.
    if ((Key == VK_RETURN || Key == VK_ESCAPE) && !WantsKey(Key) && Top->DialogKey(Key))
        return;
    char32_t Char = KeyChar(Key, Shift);
    if (Char != 0) {
        if (Preview)
            Top->DoKeyPress(Char);
        if (Char != 0)
            DoKeyPress(Char);
    }
    if (Preview)
        Top->DoKeyUp(Key, Shift);
    if (Key != 0)
        DoKeyUp(Key, Shift);
}

void TControl::DoKeyDown(uint16_t& Key, TShiftState Shift) {
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TControl::DoKeyPress(char32_t& Key) {
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TControl::DoKeyUp(uint16_t& Key, TShiftState Shift) {
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

bool TControl::DialogKey(uint16_t) {
    return false;
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // Also sets Destroying, which keeps Realign from laying out the children that are left while
    // they go one by one.
    DestroyComponents();
    // What remains was placed here but is owned elsewhere or by nobody; the parent frees it all
    // the same, so such a control must not be freed again by other code.
    while (!FWinControls.empty() || !FGraphicControls.empty()) {
        TControl* Child = !FWinControls.empty() ? FWinControls.back() : FGraphicControls.back();
        // Ending the child takes it off these lists.
        std::unique_ptr<TControl> Owned(Child);
        Owned.reset();
    }
    if (GFocused == this)
        GFocused = nullptr;
}

int TWinControl::ControlCount() const {
    return static_cast<int>(FGraphicControls.size() + FWinControls.size());
}

TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount())
        VclDetail::ListIndexError(Index);
    const auto I = static_cast<size_t>(Index);
    // Graphic controls come first in the joint numbering. With two graphic and three window
    // controls, index 3 is the second window control.
    if (I < FGraphicControls.size())
        return FGraphicControls[I];
    return FWinControls[I - FGraphicControls.size()];
}

bool TWinControl::ContainsControl(const TControl* Control) const {
    // A control counts as containing itself.
    return Control != nullptr && IsWithin(Control, this);
}

TControl* TWinControl::FindChildControl(const std::string& ControlName) const {
    if (ControlName.empty())
        return nullptr;
    // Looks at direct children only. They may have different owners and so share a name, in which
    // case the first in Controls order is returned.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (SameText(c->Name(), ControlName))
            return c;
    }
    return nullptr;
}

void TWinControl::AddChild(TControl* Control) {
    // The cast decides the list, so a window control must be built at least as far as TWinControl
    // before it gets a parent; earlier it would be filed as graphic and have no place in the tab
    // order.
    if (auto* Win = dynamic_cast<TWinControl*>(Control)) {
        FWinControls.push_back(Control);
        FTabList.push_back(Win);
        // No longer a top-level window: the focus is kept above it now.
        Win->FFocusedChild = nullptr;
    } else {
        FGraphicControls.push_back(Control);
    }
    Control->SetParentField(this);
}

void TWinControl::RemoveControl(TControl* Control) {
    if (Control == nullptr || Control->Parent() != this)
        return;
    // Must come before DropChild: the focus test walks up the parent links that DropChild cuts.
    // The top parent is asked because it keeps the focused descendant for the whole tree.
    if (auto* Top = dynamic_cast<TWinControl*>(TopParent()))
        Top->DescendantRemoving(Control);
    DropChild(Control);
    if (Control->Align() != alNone)
        Realign();
}

void TWinControl::DropChild(TControl* Control) {
    // Tries all three lists rather than casting, since a control that calls this from ~TControl is
    // no longer a TWinControl to dynamic_cast.
    EraseValue(FGraphicControls, Control);
    EraseValue(FWinControls, Control);
    EraseValue(FTabList, Control);
    Control->SetParentField(nullptr);
}

void TWinControl::DescendantRemoving(TControl* Control) {
    // Covers focus on the control itself or anywhere below it. The focus is just forgotten, with
    // no OnExit.
    if (FFocusedChild != nullptr && IsWithin(FFocusedChild, Control))
        FFocusedChild = nullptr;
    if (GFocused != nullptr && IsWithin(GFocused, Control))
        GFocused = nullptr;
}

int TWinControl::TabOrder() const {
    if (Parent() == nullptr)
        return -1;
    const auto& List = Parent()->FTabList;
    auto it = std::find(List.begin(), List.end(), this);
    return it == List.end() ? -1 : static_cast<int>(it - List.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (Parent() == nullptr || Value < 0)
        return;
    auto& List = Parent()->FTabList;
    EraseValue(List, this);
    // The limit is taken after the removal, so the list is one shorter. In A, B, C, moving A to 1
    // gives B, A, C, and any larger value puts it last.
    const auto Pos = std::min(static_cast<size_t>(Value), List.size());
    List.insert(List.begin() + static_cast<std::ptrdiff_t>(Pos), this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
    // Depth first, each container ahead of what it holds: a panel P holding X, followed by Y,
    // gives P, X, Y.
    for (TWinControl* c : FTabList) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

bool TWinControl::CanFocus() const {
    return Reachable();
}

bool TWinControl::Focused() const {
    return GFocused == this;
}

void TWinControl::SetFocus() {
    if (!CanFocus())
        throw EInvalidOperation(SCannotFocus);
    // The cast can't fail: the top is either this window control or one of its parents, which are
    // window controls too.
    auto* Top = dynamic_cast<TWinControl*>(TopParent());
    Top->FocusDescendant(this);
}

void TWinControl::FocusDescendant(TWinControl* Control) {
    // Old is the control this window remembers, not GFocused, so coming back from another window
    // to the same control updates GFocused without enter or exit events.
    MoveFocus(FFocusedChild, Control, [this, Control] {
        FFocusedChild = Control;
        GFocused = Control;
    });
}

void TWinControl::FocusNothing() {
    // Kept in a local because OnExit handlers run before the commit, which clears GFocused only if
    // it is still this control and so leaves another window's focus alone.
    TWinControl* Old = FFocusedChild;
    MoveFocus(Old, nullptr, [this, Old] {
        FFocusedChild = nullptr;
        if (GFocused != nullptr && GFocused == Old)
            GFocused = nullptr;
    });
}

// Runs the exits, then Commit, then the enters, so OnExit handlers still see the old focus and
// OnEnter handlers the new one. From A on panel P1 to B on panel P2, A and P1 exit, then P2 and B
// enter; between two controls on P1 the panel hears nothing. The top window itself gets neither
// event.
void TWinControl::MoveFocus(TWinControl* Old, TWinControl* New,
                            const std::function<void()>& Commit) {
    if (Old == New) {
        Commit();
        return;
    }
    // Leaving: Old and each container above it that does not hold New.
    std::vector<TWinControl*> Exits;
    // With New null nothing can hold it, so the exits run all the way up to the top window.
    for (TWinControl* c = Old; c != nullptr && c != this && !IsWithin(New, c); c = c->Parent())
        Exits.push_back(c);
    for (TWinControl* c : Exits)
        c->DoExit();
    Commit();
    // Entering: from the outermost container that did not hold Old down to New.
    std::vector<TWinControl*> Enters;
    for (TWinControl* c = New; c != nullptr && c != this && !(Old != nullptr && IsWithin(Old, c));
         c = c->Parent())
        Enters.push_back(c);
    // Collected from the inside out, so the list is run backwards to enter containers before their
    // contents.
    for (auto it = Enters.rbegin(); it != Enters.rend(); ++it)
        (*it)->DoEnter();
}

void TWinControl::DoEnter() {
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit)
        OnExit(this);
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward,
                                          bool CheckTabStop, bool CheckParent) const {
    std::vector<TWinControl*> List;
    GetTabOrderList(List);
    if (List.empty())
        return nullptr;
    const int Count = static_cast<int>(List.size());
    auto it = std::find(List.begin(), List.end(), CurControl);
    int Start = it == List.end() ? -1 : static_cast<int>(it - List.begin());
    // For a control not in the list, or null, the start is chosen so that the first step lands on
    // the first entry going forward or the last going back.
    if (Start < 0)
        Start = GoForward ? Count - 1 : 0;
    int I = Start;
    // Goes once round the list with wrapping and tests the start last. CurControl itself never
    // qualifies, so the result is null when nothing else does.
    do {
        if (GoForward) {
            if (++I == Count)
                I = 0;
        } else {
            if (I == 0)
                I = Count;
            --I;
        }
        TWinControl* c = List[static_cast<size_t>(I)];
        if (c != CurControl && c->CanFocus() && (!CheckTabStop || c->TabStop()) &&
            (!CheckParent || c->Parent() == this))
            return c;
    } while (I != Start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // With tab stops checked the search covers the whole tree below; without them it keeps to
    // direct children.
    if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        Next->SetFocus();
}

void TWinControl::SizeChanged(int OldWidth, int OldHeight) {
    // Anchored children move first, then the aligned ones fill the new area, and OnResize comes
    // last so its handler sees the finished layout.
    ApplyAnchors(Width() - OldWidth, Height() - OldHeight);
    Realign();
    TControl::SizeChanged(OldWidth, OldHeight);
}

void TWinControl::ApplyAnchors(int DeltaWidth, int DeltaHeight) {
    if (DeltaWidth == 0 && DeltaHeight == 0)
        return;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Align() != alNone)
            continue;
        const TAnchors A = c->Anchors();
        int L = c->Left(), T = c->Top(), W = c->Width(), H = c->Height();
        // For a parent 20 wider, both side anchors add 20 to the width, the right one alone moves
        // the control by 20, neither moves it by 10, and the left one alone changes nothing.
        // Halves are cut toward zero, so growing by 1 moves an unanchored control not at all. The
        // vertical part works alike.
        if (A.Contains(akRight)) {
            if (A.Contains(akLeft))
                W += DeltaWidth;
            else
                L += DeltaWidth;
        } else if (!A.Contains(akLeft)) {
            L += DeltaWidth / 2;
        }
        if (A.Contains(akBottom)) {
            if (A.Contains(akTop))
                H += DeltaHeight;
            else
                T += DeltaHeight;
        } else if (!A.Contains(akTop)) {
            T += DeltaHeight / 2;
        }
        c->SetBounds(L, T, W, H);
    }
}

void TWinControl::Realign() {
    // FAligning stops the recursion that the children's SetBounds would start. A request dropped
    // while FAlignLevel is above 0 is made good by EnableAlign.
    if (FAlignLevel > 0 || FAligning || Destroying())
        return;
    TRestoreValue Guard(FAligning, true);
    AlignControls();
}

void TWinControl::EnableAlign() {
    // Only the call that brings the level to 0 lays out the children; a call without a matching
    // disable does nothing.
    if (FAlignLevel > 0 && --FAlignLevel == 0)
        Realign();
}

// Each control takes a strip off the rectangle still free, and the order of kinds settles the
// corners. In a 200 by 100 client area, a top control 20 high leaves a left one 50 wide the area
// from 20 down, 80 high, and the client control gets 150 by 80 at (50, 20).
void TWinControl::AlignControls() {
    int L = 0, T = 0, R = ClientWidth(), B = ClientHeight();
    for (TAlign Kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : AlignedInOrder(*this, Kind)) {
            const int W = std::max(0, R - L);
            const int H = std::max(0, B - T);
            switch (Kind) {
            case alTop:
                c->SetBounds(L, T, W, c->Height());
                // The height is read again after SetBounds, since constraints may have changed it
                // and the next strip must start at the real edge.
                T += c->Height();
                break;
            case alBottom:
                c->SetBounds(L, B - c->Height(), W, c->Height());
                B -= c->Height();
                break;
            case alLeft:
                c->SetBounds(L, T, c->Width(), H);
                L += c->Width();
                break;
            case alRight:
                c->SetBounds(R - c->Width(), T, c->Width(), H);
                R -= c->Width();
                break;
            default:
                // Takes nothing off the free rectangle, so several client controls lie on top of
                // each other.
                c->SetBounds(L, T, W, H);
                break;
            }
        }
    }
}

void TWinControl::FontChanged() {
    TControl::FontChanged();
    // A child that takes the font runs its own FontChanged and so passes it on; one with its own
    // font ends the spread in its branch.
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->TakeParentFont();
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->TakeParentColor();
}

bool TWinControl::DialogKey(uint16_t Key) {
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // The first control to handle the key ends the search. A hidden or disabled container is
        // skipped with all it holds.
        if (c->Visible() && c->Enabled() && c->DialogKey(Key))
            return true;
    }
    return false;
}

TWinControl* FocusedControl() {
    return GFocused;
}
