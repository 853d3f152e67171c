#pragma once
// The control layer without a screen: TControl (something on a parent, with
// bounds, text, colour and font), TWinControl (a control that holds controls
// and takes the focus) and the small value types both use. Nothing is drawn: a
// control holds its state and fires its events as the runtime does, so forms
// run, and are tested, headless.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/vcl/Component.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TPopupMenu;   // Menus.h
class TBasicAction; // ActnList.h
class TControl;
class TWinControl;

// ---- Sets ----

// A set of the enumerators of E (values 0..31), as the runtime's set types:
// Style + fsBold, Anchors.Contains(akRight).
template <class E> class TEnumSet {
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(E Item) : FBits(Bit(Item)) {}
    constexpr TEnumSet(std::initializer_list<E> Items) {
        for (E Item : Items)
            FBits |= Bit(Item);
    }
    constexpr bool Contains(E Item) const { return (FBits & Bit(Item)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TEnumSet& Include(E Item) {
        FBits |= Bit(Item);
        return *this;
    }
    constexpr TEnumSet& Exclude(E Item) {
        FBits &= ~Bit(Item);
        return *this;
    }
    constexpr uint32_t Bits() const { return FBits; }

    friend constexpr TEnumSet operator+(TEnumSet A, TEnumSet B) {
        return FromBits(A.FBits | B.FBits);
    }
    friend constexpr TEnumSet operator-(TEnumSet A, TEnumSet B) {
        return FromBits(A.FBits & ~B.FBits);
    }
    friend constexpr TEnumSet operator*(TEnumSet A, TEnumSet B) {
        return FromBits(A.FBits & B.FBits);
    }
    friend constexpr bool operator==(TEnumSet A, TEnumSet B) { return A.FBits == B.FBits; }

private:
    static constexpr uint32_t Bit(E Item) { return uint32_t(1) << static_cast<unsigned>(Item); }
    static constexpr TEnumSet FromBits(uint32_t Bits) {
        TEnumSet S;
        S.FBits = Bits;
        return S;
    }
    uint32_t FBits = 0;
};

// ---- Colours ----

// An RGB value (0x00BBGGRR) or, with the top bit set, a system colour index.
using TColor = uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clScrollBar = 0x80000000;
inline constexpr TColor clBackground = 0x80000001;
inline constexpr TColor clActiveCaption = 0x80000002;
inline constexpr TColor clInactiveCaption = 0x80000003;
inline constexpr TColor clMenu = 0x80000004;
inline constexpr TColor clWindow = 0x80000005;
inline constexpr TColor clWindowFrame = 0x80000006;
inline constexpr TColor clMenuText = 0x80000007;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clCaptionText = 0x80000009;
inline constexpr TColor clActiveBorder = 0x8000000A;
inline constexpr TColor clInactiveBorder = 0x8000000B;
inline constexpr TColor clAppWorkSpace = 0x8000000C;
inline constexpr TColor clHighlight = 0x8000000D;
inline constexpr TColor clHighlightText = 0x8000000E;
inline constexpr TColor clBtnFace = 0x8000000F;
inline constexpr TColor clBtnShadow = 0x80000010;
inline constexpr TColor clGrayText = 0x80000011;
inline constexpr TColor clBtnText = 0x80000012;
inline constexpr TColor clInactiveCaptionText = 0x80000013;
inline constexpr TColor clBtnHighlight = 0x80000014;
inline constexpr TColor cl3DDkShadow = 0x80000015;
inline constexpr TColor cl3DLight = 0x80000016;
inline constexpr TColor clInfoText = 0x80000017;
inline constexpr TColor clInfoBk = 0x80000018;

// The RGB value of a colour: system colours as a default desktop shows them,
// others unchanged.
TColor ColorToRGB(TColor Color);

// ---- Fonts ----

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TEnumSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset RUSSIAN_CHARSET = 204;

// Number * Numerator / Denominator rounded half away from zero; -1 when
// Denominator is 0.
int MulDiv(int Number, int Numerator, int Denominator);

// A font description. Owned by the control it describes (or by whoever made
// it); the screen is a fixed 96 dots per inch, so Height is -Size * 96 / 72.
// Text metrics are fixed too (see TextWidth) so that layouts computed from
// them are the same on every machine.
class TFont : public TPersistent {
public:
    static constexpr int PixelsPerInch = 96;

    TFont();
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;
    std::string ClassName() const override { return "TFont"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    int Size() const;
    void SetSize(int Value);
    // Negative: the character height without internal leading, in pixels.
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset Value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);

    // Takes every attribute of another TFont; one OnChange.
    void Assign(const TPersistent* Source) override;
    bool SameAs(const TFont& Other) const;

    // Fixed metrics: every character is (|Height| * 5 + 5) / 11 pixels wide, a
    // pixel more in bold (5 for the default 8-point font); a line is
    // |Height| * 13 / 11 pixels high, rounded (13 for 8 points).
    int TextWidth(std::string_view Text) const;
    int TextHeight() const;

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    friend class TControl;

    std::string FName = "Tahoma";
    int FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = fpDefault;
    // The owning control's own reaction; runs before OnChange.
    std::function<void()> FOwnerChanged;
};

// ---- Layout ----

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TEnumSet<TAnchorKind>;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Size limits of a control; 0 is no limit. Owned by its control; a change
// puts the control's bounds within the limits at once.
class TSizeConstraints : public TPersistent {
public:
    TSizeConstraints() = default;
    TSizeConstraints(const TSizeConstraints&) = delete;
    TSizeConstraints& operator=(const TSizeConstraints&) = delete;
    std::string ClassName() const override { return "TSizeConstraints"; }

    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int Value);
    int MinHeight() const { return FMinHeight; }
    void SetMinHeight(int Value);
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int Value);
    int MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int Value);

    // The width and height that the limits allow.
    int ConstrainWidth(int Width) const;
    int ConstrainHeight(int Height) const;

    void Assign(const TPersistent* Source) override;

    TNotifyEvent OnChange;

private:
    void Changed();

    int FMinWidth = 0;
    int FMinHeight = 0;
    int FMaxWidth = 0;
    int FMaxHeight = 0;
};

// ---- Cursors, keys, mouse ----

using TCursor = int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TEnumSet<TShiftStateItem>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Virtual key codes the forms look at.
inline constexpr uint16_t VK_LBUTTON = 0x01;
inline constexpr uint16_t VK_RBUTTON = 0x02;
inline constexpr uint16_t VK_MBUTTON = 0x04;
inline constexpr uint16_t VK_BACK = 0x08;
inline constexpr uint16_t VK_TAB = 0x09;
inline constexpr uint16_t VK_RETURN = 0x0D;
inline constexpr uint16_t VK_SHIFT = 0x10;
inline constexpr uint16_t VK_CONTROL = 0x11;
inline constexpr uint16_t VK_MENU = 0x12;
inline constexpr uint16_t VK_ESCAPE = 0x1B;
inline constexpr uint16_t VK_SPACE = 0x20;
inline constexpr uint16_t VK_PRIOR = 0x21;
inline constexpr uint16_t VK_NEXT = 0x22;
inline constexpr uint16_t VK_END = 0x23;
inline constexpr uint16_t VK_HOME = 0x24;
inline constexpr uint16_t VK_LEFT = 0x25;
inline constexpr uint16_t VK_UP = 0x26;
inline constexpr uint16_t VK_RIGHT = 0x27;
inline constexpr uint16_t VK_DOWN = 0x28;
inline constexpr uint16_t VK_INSERT = 0x2D;
inline constexpr uint16_t VK_DELETE = 0x2E;
inline constexpr uint16_t VK_F1 = 0x70;
inline constexpr uint16_t VK_F2 = 0x71;
inline constexpr uint16_t VK_F3 = 0x72;
inline constexpr uint16_t VK_F4 = 0x73;
inline constexpr uint16_t VK_F5 = 0x74;
inline constexpr uint16_t VK_F12 = 0x7B;

// A typed character (a code point) that the handler may change or clear (0).
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
// A key going down or up; a handler that sets Key to 0 swallows it.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// ---- The link to actions ----

// What binds one control to its action: made by the action layer, owned by
// the control, ended when the control ends or takes another action. It copies
// the action's caption, hint, enabled, visible and checked state into the
// control (through the control's setters), follows the action's changes, and
// runs the action on a click. Action() reads null once the action is freed.
class TControlActionBinding {
public:
    virtual ~TControlActionBinding() = default;
    virtual TBasicAction* Action() const = 0;
    // Runs the action for a click on the control; false when nothing ran.
    virtual bool Execute() = 0;
};

using TControlActionBinder =
    std::function<std::unique_ptr<TControlActionBinding>(TControl& Control, TBasicAction& Action)>;

// Installed by the action layer. Without it a control only remembers its
// action and a click runs OnClick.
void SetControlActionBinder(TControlActionBinder Binder);
const TControlActionBinder& ControlActionBinder();

// ---- TControl ----

// Something shown on a parent: bounds, visibility, text, colour, font, hint,
// events. Belongs to its owner (who frees it) and is listed by its parent
// (which shows it and frees what is still on it when the parent ends). A
// control freed first leaves its parent's list and the focus it had.
//
// Colour and font follow the parent while ParentColor / ParentFont hold;
// setting either one here ends that.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;
    std::string ClassName() const override { return "TControl"; }

    // Runs after the constructors of the most derived class (see NewControl);
    // forms and frames finish building themselves here.
    virtual void AfterConstruction() {}

    TWinControl* Parent() const { return FParent; }
    // Appends the control to AParent's list (null takes it off any list).
    virtual void SetParent(TWinControl* AParent);
    // The control at the top of the parents (itself when it has no parent).
    TControl* TopParent();
    const TControl* TopParent() const;

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and on every parent, up to a top-level window that is shown.
    virtual bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);
    // Visible and enabled here and on every parent below the top-level one:
    // what the user can reach once the window is on screen.
    bool Reachable() const;

    // Caption and Text are the same text, as in the runtime.
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& Value) { SetText(Value); }
    virtual std::string Text() const { return FText; }
    virtual void SetText(const std::string& Value);

    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    bool ShowHint() const;
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value) { FParentShowHint = Value; }

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // Width and height go through Constraints; a change of size fires OnResize.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // No borders are modelled: the client area is the whole control.
    int ClientWidth() const { return FWidth; }
    int ClientHeight() const { return FHeight; }
    void SetClientWidth(int Value) { SetWidth(Value); }
    void SetClientHeight(int Value) { SetHeight(Value); }
    TSizeConstraints* Constraints() const { return FConstraints.get(); }

    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool Value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value) { FAnchors = Value; }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* Value) { FFont->Assign(Value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value) { FCursor = Value; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }

    // Cleared when the menu is freed.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);

    TBasicAction* Action() const;
    // Binds the control to Value through the action layer (null unbinds).
    void SetAction(TBasicAction* Value);
    // What an action's Checked means to this control; nothing by default.
    virtual void SetCheckedByAction(bool) {}

    // Moves the control to the end (front) or the start (back) of its
    // parent's list of the same kind.
    void BringToFront();
    void SendToBack();

    // OnClick, or the action when OnClick is not assigned.
    virtual void Click();
    virtual void DblClick();

    // The user at work: the control must be Reachable (else EInvalidOperation
    // "Cannot click a disabled or invisible control"); a windowed control with
    // TabStop takes the focus first, as a mouse click gives it. Then the
    // control's own reaction to a click (UserClick): a check box toggles, a
    // button presses, others Click.
    void ClickByUser();
    // Fires OnDblClick after the same checks.
    void DblClickByUser();
    // A key pressed while this control has the focus: the form's handlers
    // first when its KeyPreview is on, then OnKeyDown, the dialog keys (Enter
    // and Esc reach the default and cancel buttons unless the control wants
    // them), OnKeyPress for keys that type a character, OnKeyUp.
    void KeyByUser(uint16_t Key, TShiftState Shift = {});

    // Fires the key events; a form with KeyPreview sees them first.
    virtual void DoKeyDown(uint16_t& Key, TShiftState Shift);
    virtual void DoKeyPress(char32_t& Key);
    virtual void DoKeyUp(uint16_t& Key, TShiftState Shift);
    // Enter or Esc offered to the controls of a window: true when one took it.
    virtual bool DialogKey(uint16_t Key);
    // Keys the control handles itself instead of the window (a memo's Enter).
    virtual bool WantsKey(uint16_t) const { return false; }
    // Whether this window previews the keys of its controls.
    virtual bool PreviewsKeys() const { return false; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

protected:
    // EInvalidOperation unless the user can reach the control (see ClickByUser).
    void CheckUserInput() const;
    // Gives the focus to a windowed control with TabStop, as the user's click does.
    void FocusByUser();
    virtual void UserClick() { Click(); }

    // Called after the text changed (not when set to the same text).
    virtual void TextChanged();
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() {}
    virtual void FontChanged();
    virtual void ColorChanged() {}
    // After the bounds changed size; fires OnResize through Resize.
    virtual void SizeChanged(int OldWidth, int OldHeight);
    virtual void Resize();
    // Size the control to its content when AutoSize is on; nothing by default.
    virtual void AdjustSize() {}

    // A descendant's own defaults, without ending ParentColor / ParentFont.
    void InitColor(TColor Value, bool AParentColor);
    void InitParentFont(bool Value) { FParentFont = Value; }
    void InitBounds(int AWidth, int AHeight);
    void InitAutoSize(bool Value) { FAutoSize = Value; }
    void InitVisible(bool Value) { FVisible = Value; }

    // Takes the parent's colour and font where this control follows them.
    virtual void ParentChanged();

    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TWinControl;
    void SetParentField(TWinControl* AParent) { FParent = AParent; }
    void FontOwnerChanged();
    void ConstraintsChanged();
    void RequestAlign();
    void TakeParentColor();
    void TakeParentFont();

    TWinControl* FParent = nullptr;
    std::string FText;
    std::string FHint;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    bool FShowHint = false;
    bool FParentShowHint = true;
    bool FAutoSize = false;
    bool FParentColor = true;
    bool FParentFont = true;
    bool FTakingParentFont = false;
    TAnchors FAnchors{akLeft, akTop};
    TAlign FAlign = alNone;
    TColor FColor = clWindow;
    TCursor FCursor = crDefault;
    int FHelpContext = 0;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TSizeConstraints> FConstraints;
    TPopupMenu* FPopupMenu = nullptr;
    TBasicAction* FAction = nullptr;
    std::unique_ptr<TControlActionBinding> FActionBinding;
};

// A control without a window of its own (labels, bevels): never takes the
// focus; its parent lists such controls before the windowed ones.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
    std::string ClassName() const override { return "TGraphicControl"; }
};

// ---- TWinControl ----

// A control that holds controls and may take the focus. Lists its children by
// plain reference: Controls(i) gives the windowless ones first, then the
// windowed ones, each in the order they were put on it (as the runtime lists
// them). Freeing it frees the components it owns first and then every child
// still on it, whoever owns that child; a control held elsewhere (say in a
// std::unique_ptr) must leave this parent before the parent ends.
//
// Children aligned to a side or to the client area are laid out inside the
// client area whenever it changes; the others keep their anchored distances
// when the parent is resized. Controls aligned to the same side line up in
// the order they stand at the time (by Top for alTop, by bottom edge for
// alBottom, by Left, by right edge), whatever their order in the list.
//
// Focus: SetFocus gives the focus to this control; the top-level window (a
// form) records it as its ActiveControl. Leaving a control fires OnExit on it
// and on each container being left, entering fires OnEnter on each container
// entered and on the control. A hidden or disabled control, or one under a
// hidden or disabled parent, refuses with EInvalidOperation "Cannot focus a
// disabled or invisible window". The top-level window need not be shown:
// forms set their focus while they are built.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;
    std::string ClassName() const override { return "TWinControl"; }

    int ControlCount() const;
    // EListError on a bad index.
    TControl* Controls(int Index) const;
    // True for this control and for everything below it.
    bool ContainsControl(const TControl* Control) const;
    // A direct child of that name (ignoring case), or null.
    TControl* FindChildControl(const std::string& ControlName) const;
    void InsertControl(TControl* Control) { Control->SetParent(this); }
    void RemoveControl(TControl* Control);

    // Position among the windowed siblings as Tab walks them; -1 without a parent.
    int TabOrder() const;
    void SetTabOrder(int Value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }
    // Every windowed control below this one in Tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& List) const;

    virtual bool CanFocus() const;
    // This control has the focus of the process.
    bool Focused() const;
    virtual void SetFocus();
    // The next control the Tab key reaches from CurControl (wrapping around),
    // or null.
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                 bool CheckParent) const;
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

    // Lays the aligned children out again; brackets hold it back.
    void Realign();
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();

    bool DialogKey(uint16_t Key) override;

    // Run when the focus enters or leaves this control (or, for containers,
    // something inside it).
    virtual void DoEnter();
    virtual void DoExit();

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    virtual void AlignControls();
    // The top-level window's part in focusing: records Control as the focused
    // one, running the exit and enter events between the old and the new.
    virtual void FocusDescendant(TWinControl* Control);
    // The focused control (or one above it) is leaving this top-level window.
    virtual void DescendantRemoving(TControl* Control);
    // Moves the focus from Old to New inside this window: exits, Commit, enters.
    void MoveFocus(TWinControl* Old, TWinControl* New, const std::function<void()>& Commit);
    // The control this top-level window recorded as focused, or null.
    TWinControl* FocusedChild() const { return FFocusedChild; }
    // Takes the focus away from everything in this window (exit events run).
    void FocusNothing();
    void SizeChanged(int OldWidth, int OldHeight) override;
    void FontChanged() override;
    void ColorChanged() override;

private:
    friend class TControl;
    void AddChild(TControl* Control);
    void DropChild(TControl* Control);
    void ApplyAnchors(int DeltaWidth, int DeltaHeight);

    std::vector<TControl*> FGraphicControls;
    std::vector<TControl*> FWinControls;
    std::vector<TWinControl*> FTabList;
    bool FTabStop = false;
    int FAlignLevel = 0;
    bool FAligning = false;
    TWinControl* FFocusedChild = nullptr;
};

// A windowed control that paints itself (group boxes, panels); nothing here
// paints.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
    std::string ClassName() const override { return "TCustomControl"; }
};

// The control that has the focus of the process, or null.
TWinControl* FocusedControl();

// Creates a component of class T owned by AOwner and runs its
// AfterConstruction; when that fails the control is freed and the failure
// passes on.
template <class T, class... Args> T* NewControl(TComponent* AOwner, Args&&... args) {
    T* Control = new T(AOwner, std::forward<Args>(args)...);
    TScopeFailure Discard([Control] { Control->Free(); });
    Control->AfterConstruction();
    return Control;
}
