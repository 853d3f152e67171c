#pragma once
// The standard controls: edits (plain, masked, memo), labels, check boxes,
// radio buttons, combo boxes, list boxes, buttons and group boxes. Each holds
// its state and fires its events as the runtime does; the *ByUser operations
// play the user's part (typing, choosing, clicking) with the events a user's
// action fires, which setting the same state in code may not.

#include "platform/rtl/Classes.h"
#include "platform/vcl/Controls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// ---- Edits ----

// A one-line text box. Text set in code or typed fires OnChange when it
// differs from the old text. MaxLength (in characters, 0 for none) limits
// what the user types, not what code sets. The selection counts characters.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);
    std::string ClassName() const override { return "TCustomEdit"; }

    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value) { FMaxLength = Value < 0 ? 0 : Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // Set when the user typed since the text was last set in code.
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    // Entering by the keyboard or SetFocus selects the whole text.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }

    int SelStart() const { return FSelStart; }
    void SetSelStart(int Value);
    int SelLength() const { return FSelLength; }
    void SetSelLength(int Value);
    std::string SelText() const;
    // Replaces the selection (the caret when nothing is selected).
    void SetSelText(const std::string& Value);
    void SelectAll();
    void Clear() { SetText(std::string()); }

    void SetText(const std::string& Value) override;

    // The user replaces the whole text by typing Value: the edit must be
    // reachable (EInvalidOperation otherwise, also when read-only) and takes
    // the focus; the text is cut at MaxLength. False when the edit refused
    // some of what was typed (kinds that check their input).
    virtual bool TypeByUser(const std::string& Value);

    void DoEnter() override;

    TNotifyEvent OnChange;

protected:
    void TextChanged() override;
    virtual void Change();
    // Typed text after the read-only and reachability checks and the focus.
    virtual bool AcceptTyped(const std::string& Value);
    void CheckTyping();
    int TextLength() const;

private:
    int FMaxLength = 0;
    bool FReadOnly = false;
    bool FModified = false;
    bool FAutoSelect = true;
    int FSelStart = 0;
    int FSelLength = 0;
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
    std::string ClassName() const override { return "TEdit"; }
};

class EDBEditError : public Exception {
    using Exception::Exception;
};

// An edit with an input mask: "99:99", "!000;0;_". A mask is the pattern,
// then optionally ";" and "0" (literals are not part of Text) or "1" (they
// are; the default), then ";" and the blank character (default "_").
// Pattern characters: 0 digit, 9 digit or blank, # digit, sign or blank,
// L letter, l letter or blank, A letter or digit, a the same or blank, C any
// character, c any or blank; > and < turn what follows to upper or lower
// case, <> back to as typed; \ takes the next character as a literal; : and /
// are the time and date separators of the format settings; ! is accepted and
// ignored; anything else is a literal.
//
// Text holds the literals (when kept) and a blank for every empty position:
// the empty "99:99" reads "  :  ". EditText shows the blank character instead.
// Setting Text in code matches it position by position (literals kept) or
// fills the positions in order (literals not kept); characters a position
// does not take leave it empty. Typing fills positions in order, skips the
// literals (typing one jumps past it, leaving the positions before it blank)
// and refuses characters a position does not take. Leaving the edit after typing with a required
// position empty raises EDBEditError "Invalid input value.  Use escape key to abandon changes".
class TCustomMaskEdit : public TCustomEdit {
public:
    explicit TCustomMaskEdit(TComponent* AOwner);
    ~TCustomMaskEdit() override;
    std::string ClassName() const override { return "TCustomMaskEdit"; }

    const std::string& EditMask() const { return FEditMask; }
    void SetEditMask(const std::string& Value);
    bool IsMasked() const;
    std::string EditText() const;

    void SetText(const std::string& Value) override;
    // Raises EDBEditError when a required position is empty.
    void ValidateEdit() const;
    void DoExit() override;

protected:
    bool AcceptTyped(const std::string& Value) override;

private:
    struct TMask;
    std::string Compose() const;

    std::string FEditMask;
    std::unique_ptr<TMask> FMask;
    std::vector<char32_t> FValues;
};

class TMaskEdit : public TCustomMaskEdit {
public:
    explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
    std::string ClassName() const override { return "TMaskEdit"; }
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A text box of several lines. Lines is the text as a list (owned by the
// memo); Text is the lines joined by CR LF, without a line break after the
// last one. A change of the lines, in code or typed, fires OnChange.
class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;
    std::string ClassName() const override { return "TCustomMemo"; }

    TStrings* Lines() const;
    void SetLines(const TStrings* Value);
    std::string Text() const override;
    void SetText(const std::string& Value) override;

    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value) { FWordWrap = Value; }
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value) { FScrollBars = Value; }

    // With WantReturns Enter, with WantTabs Tab, stays in the memo instead of
    // reaching the form.
    bool WantsKey(uint16_t Key) const override;

protected:
    bool AcceptTyped(const std::string& Value) override;

private:
    std::unique_ptr<TStringList> FLines;
    bool FWordWrap = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
    TScrollStyle FScrollBars = ssNone;
};

class TMemo : public TCustomMemo {
public:
    explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
    std::string ClassName() const override { return "TMemo"; }
};

// ---- Labels ----

enum TTextLayout { tlTop, tlCenter, tlBottom };

// A caption on its parent. With AutoSize (the default) the label takes the
// size of its caption in the fixed font metrics (see TFont::TextWidth); with
// WordWrap as well it keeps its width and grows in height, line by line. A
// right-justified or centred label keeps its right edge or its centre.
// FocusControl is cleared when that control is freed.
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* AOwner);
    std::string ClassName() const override { return "TCustomLabel"; }

    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value) { FLayout = Value; }
    // "&" marks the accelerator ("&&" is one "&").
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);

protected:
    void AdjustSize() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::string DisplayText() const;

    TWinControl* FFocusControl = nullptr;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
};

class TLabel : public TCustomLabel {
public:
    explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
    std::string ClassName() const override { return "TLabel"; }
};

// ---- Buttons and boxes ----

class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* AOwner);
    std::string ClassName() const override { return "TButtonControl"; }

    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value) { FWordWrap = Value; }

protected:
    // Set while an action sets the checked state: no click then.
    bool FClicksDisabled = false;

private:
    bool FWordWrap = false;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A check box. A change of State, in code or by the user, fires OnClick (the
// system's forms rely on it: setting Checked runs their click handlers), except
// when an action sets it. The user's click steps unchecked -> checked ->
// unchecked, or unchecked -> grayed -> checked -> unchecked when AllowGrayed.
class TCustomCheckBox : public TButtonControl {
public:
    explicit TCustomCheckBox(TComponent* AOwner);
    std::string ClassName() const override { return "TCustomCheckBox"; }

    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState Value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    // The next state of a user's click, then its events.
    void Toggle();

    void SetCheckedByAction(bool Value) override;

protected:
    void UserClick() override { Toggle(); }

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TAlignment FAlignment = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
public:
    explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
    std::string ClassName() const override { return "TCheckBox"; }
};

// A radio button. Checking it (in code or by the user's click) unchecks the
// other radio buttons of the same parent and fires OnClick; unchecking fires
// nothing.
class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    std::string ClassName() const override { return "TRadioButton"; }

    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }

    void SetCheckedByAction(bool Value) override;

protected:
    void UserClick() override { SetChecked(true); }

private:
    bool FChecked = false;
    TAlignment FAlignment = taRightJustify;
};

// A push button. A click first gives the parent form the button's
// ModalResult (closing a modal form unless OnClick sets it back), then runs
// OnClick. Enter presses the Default button and Esc the Cancel button of the
// form, as long as they are reachable.
class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner);
    std::string ClassName() const override { return "TButton"; }

    int ModalResult() const { return FModalResult; }
    void SetModalResult(int Value) { FModalResult = Value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }

    void Click() override;
    bool DialogKey(uint16_t Key) override;

private:
    int FModalResult = 0;
    bool FDefault = false;
    bool FCancel = false;
};

// A frame with a caption around controls.
class TCustomGroupBox : public TCustomControl {
public:
    explicit TCustomGroupBox(TComponent* AOwner);
    std::string ClassName() const override { return "TCustomGroupBox"; }
};

class TGroupBox : public TCustomGroupBox {
public:
    explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
    std::string ClassName() const override { return "TGroupBox"; }
};

// ---- Lists ----

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A combo box. Items (owned, with objects) and ItemIndex (-1 for none);
// Text is the chosen item's text in a drop-down list, the edit's text
// otherwise. Setting ItemIndex or Text in code fires nothing, as in the
// runtime; the user's choice (SelectByUser, the arrow keys) fires OnClick,
// then OnSelect, or OnChange when OnSelect is not assigned; the user's typing
// fires OnChange. An index outside the items selects nothing; clearing the
// items clears the choice and the text.
class TCustomComboBox : public TWinControl {
public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;
    std::string ClassName() const override { return "TCustomComboBox"; }

    TStrings* Items() const;
    void SetItems(const TStrings* Value);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value);
    bool Sorted() const;
    void SetSorted(bool Value);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value) { FDropDownCount = Value; }
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value) { FMaxLength = Value < 0 ? 0 : Value; }

    std::string Text() const override;
    // A drop-down list selects the item of that text (ignoring case) and
    // keeps its choice when there is none; the others take the text and
    // select the item of that text, if any.
    void SetText(const std::string& Value) override;
    void Clear();

    // The user chooses item Index (EListError outside the items).
    void SelectByUser(int Index);
    // The user types Value: a drop-down list selects the first item that
    // begins with it (ignoring case), as its incremental search does, and
    // refuses (false) when none does; the others take the text (cut at
    // MaxLength) and fire OnChange.
    bool TypeByUser(const std::string& Value);
    // Up and down move the choice as the user's choice does.
    void DoKeyDown(uint16_t& Key, TShiftState Shift) override;

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    virtual void Change();
    virtual void Select();

private:
    void ItemsChanged();
    void SelectIndex(int Index);

    std::unique_ptr<TStringList> FItems;
    int FItemIndex = -1;
    std::string FEditText;
    TComboBoxStyle FStyle = csDropDown;
    int FDropDownCount = 8;
    int FMaxLength = 0;
};

class TComboBox : public TCustomComboBox {
public:
    explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
    std::string ClassName() const override { return "TComboBox"; }
};

enum TListBoxStyle { lbStandard, lbVirtual };

// A virtual list box asks for the text of item Index when it shows it.
using TLBGetDataEvent = std::function<void(TWinControl* Control, int Index, std::string& Data)>;

// A list box. ItemIndex is the current item (-1 for none); with MultiSelect
// several items may be selected. Setting ItemIndex in code fires nothing; the
// user's choice fires OnClick. A virtual box (Style lbVirtual) holds no
// texts: it shows Count items, each asked from OnData; Items stays empty.
// ScrollWidth is the width its horizontal scroll bar covers (0: none).
class TCustomListBox : public TWinControl {
public:
    explicit TCustomListBox(TComponent* AOwner);
    ~TCustomListBox() override;
    std::string ClassName() const override { return "TCustomListBox"; }

    TStrings* Items() const;
    void SetItems(const TStrings* Value);
    int ItemIndex() const { return FItemIndex; }
    // Selects that item alone (every item off for -1 or an index outside).
    void SetItemIndex(int Value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool Sorted() const;
    void SetSorted(bool Value);
    // EListError outside the items.
    bool Selected(int Index) const;
    void SetSelected(int Index, bool Value);
    // The number of selected items; -1 without MultiSelect, as the runtime answers.
    int SelCount() const;
    void ClearSelection();
    void Clear();

    // The user clicks item Index (EListError outside the items); with
    // MultiSelect and ssCtrl it toggles the item and keeps the others.
    void SelectByUser(int Index, TShiftState Shift = {});

    TListBoxStyle Style() const { return FStyle; }
    // Switching the style empties the box.
    void SetStyle(TListBoxStyle Value);
    // The items shown: Items' count, or a virtual box's own.
    int Count() const;
    // A virtual box's item count (selections past it go); ignored otherwise.
    void SetCount(int Value);
    // The text item Index shows (EListError outside the items).
    std::string ItemText(int Index) const;
    int ScrollWidth() const { return FScrollWidth; }
    void SetScrollWidth(int Value) { FScrollWidth = Value < 0 ? 0 : Value; }

    TLBGetDataEvent OnData;

private:
    void ItemsChanged();
    void CountChanged(int Count);
    void CheckIndex(int Index) const;

    std::unique_ptr<TStringList> FItems;
    std::vector<bool> FSelected;
    int FItemIndex = -1;
    bool FMultiSelect = false;
    TListBoxStyle FStyle = lbStandard;
    int FVirtualCount = 0;
    int FScrollWidth = 0;
};

class TListBox : public TCustomListBox {
public:
    explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
    std::string ClassName() const override { return "TListBox"; }
};
