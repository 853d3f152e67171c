/*
 * Holds the state and user input of edits, labels, buttons, combo boxes and list boxes. The
 * methods ending in ByUser play the user's part: they check that input is allowed and take the
 * focus before they act. In the edits, typed text runs from TypeByUser through the virtual
 * AcceptTyped, which masked edits and memos replace. Memo, combo box and list box each own a
 * string list whose OnChange calls back into the control, so edits made directly to the list reach
 * it too.
 */
#include "platform/vcl/StdCtrls.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/VclDetail.h"

#include <algorithm>

namespace {


constexpr const char* SReadOnly = "Cannot type into a read-only control";
constexpr const char* SMaskEditErr = "Invalid input value.  Use escape key to abandon changes";

std::string CutToLength(const std::string& Value, int MaxLength) {
    if (MaxLength <= 0 || Utf8Length(Value) <= MaxLength)
        return Value;
    return Utf8Copy(Value, 0, MaxLength);
}

bool IsListStyle(TComboBoxStyle Style) {
    return Style == csDropDownList || Style == csOwnerDrawFixed || Style == csOwnerDrawVariable;
}

} // namespace

// ---- TCustomEdit ----

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    InitBounds(121, 21);
    InitColor(clWindow, false);
    SetTabStop(true);
}

int TCustomEdit::TextLength() const {
    return Utf8Length(Text());
}

void TCustomEdit::SetSelStart(int Value) {
    const int Length = TextLength();
    FSelStart = std::clamp(Value, 0, Length);
    FSelLength = std::min(FSelLength, Length - FSelStart);
}

void TCustomEdit::SetSelLength(int Value) {
    FSelLength = std::clamp(Value, 0, TextLength() - FSelStart);
}

std::string TCustomEdit::SelText() const {
    return Utf8Copy(Text(), FSelStart, FSelLength);
}

void TCustomEdit::SetSelText(const std::string& Value) {
    const std::string Old = Text();
    const std::string New = Utf8Copy(Old, 0, FSelStart) + Value +
                            Utf8Copy(Old, FSelStart + FSelLength, Utf8Length(Old));
    // Worked out before SetText, which puts FSelStart back to 0. Replacing 2 characters at 2 in
    // "abcdef" with "X" gives "abXef" and the caret at 3.
    const int Caret = FSelStart + Utf8Length(Value);
    SetText(New);
    SetSelStart(Caret);
}

void TCustomEdit::SelectAll() {
    FSelStart = 0;
    FSelLength = TextLength();
}

void TCustomEdit::SetText(const std::string& Value) {
    // Text set by the program counts as unmodified. The reset comes before the text is stored, so
    // code that the store sets off already finds the selection empty.
    FModified = false;
    FSelStart = 0;
    FSelLength = 0;
    TWinControl::SetText(Value);
}

void TCustomEdit::TextChanged() {
    TWinControl::TextChanged();
    Change();
}

void TCustomEdit::Change() {
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::DoEnter() {
    if (FAutoSelect)
        SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::CheckTyping() {
    CheckUserInput();
    if (FReadOnly)
        throw EInvalidOperation(SReadOnly);
    FocusByUser();
}

// CheckTyping throws before anything changes. After that Modified is set and the caret goes to the
// end even when AcceptTyped returns false, since a mask may have taken part of the text.
bool TCustomEdit::TypeByUser(const std::string& Value) {
    CheckTyping();
    const bool Accepted = AcceptTyped(Value);
    FModified = true;
    FSelStart = TextLength();
    FSelLength = 0;
    return Accepted;
}

bool TCustomEdit::AcceptTyped(const std::string& Value) {
    // Calls TWinControl::SetText directly, because the virtual SetText is the path for text set by
    // the program and clears Modified.
    TWinControl::SetText(CutToLength(Value, FMaxLength));
    return true;
}

// ---- TCustomMaskEdit ----

struct TCustomMaskEdit::TMask {
    // One character cell of the mask. A literal uses Char only; an input cell uses Kind and Case,
    // and its entered character lives in the control's FValues at the same index.
    struct TPos {
        bool Literal = false;
        char32_t Char = 0; // the literal
        char Kind = 0;     // the pattern character of an input position
        int Case = 0;      // 1 upper, -1 lower
    };
    std::vector<TPos> Positions;
    bool SaveLiterals = true;
    char32_t Blank = U'_';

    // Splits the mask into body, literal flag and blank character. "00-00;0;*" gives five
    // positions, SaveLiterals false and Blank "*"; a missing or empty section keeps the default.
    explicit TMask(const std::string& Mask) {
        // Sections split at ";" not escaped by "\".
        std::vector<std::string> Sections(1);
        for (size_t i = 0; i < Mask.size(); ++i) {
            if (Mask[i] == '\\' && i + 1 < Mask.size()) {
                Sections.back() += Mask.substr(i, 2);
                ++i;
            } else if (Mask[i] == ';') {
                Sections.emplace_back();
            } else {
                Sections.back() += Mask[i];
            }
        }
        if (Sections.size() > 1 && !Sections[1].empty())
            SaveLiterals = Sections[1][0] != '0';
        if (Sections.size() > 2 && !Sections[2].empty()) {
            size_t p = 0;
            Blank = Utf8Next(Sections[2], p);
        }
        ParseBody(Sections[0]);
    }

    void ParseBody(const std::string& Body) {
        const std::u32string Chars = Utf8ToUtf32(Body);
        int Case = 0;
        for (size_t i = 0; i < Chars.size(); ++i) {
            const char32_t c = Chars[i];
            switch (c) {
            case U'\\':
                if (i + 1 < Chars.size())
                    AddLiteral(Chars[++i]);
                break;
            case U'>':
                if (i + 1 < Chars.size() && Chars[i + 1] == U'<') {
                    Case = 0;
                    ++i;
                } else {
                    Case = 1;
                }
                break;
            case U'<':
                Case = -1;
                break;
            case U'!':
                break;
            case U':':
                // The separator is fetched while the mask is parsed, so a later change of the
                // format settings has no effect until the mask is set again. The cast keeps a byte
                // above 127 from turning into a huge code where char is signed.
                AddLiteral(static_cast<unsigned char>(FormatSettings().TimeSeparator));
                break;
            case U'/':
                AddLiteral(static_cast<unsigned char>(FormatSettings().DateSeparator));
                break;
            case U'0':
            case U'9':
            case U'#':
            case U'L':
            case U'l':
            case U'A':
            case U'a':
            case U'C':
            case U'c':
                Positions.push_back({false, 0, static_cast<char>(c), Case});
                break;
            default:
                AddLiteral(c);
                break;
            }
        }
    }

    void AddLiteral(char32_t c) { Positions.push_back({true, c, 0, 0}); }

    static bool IsLetter(char32_t c) {
        return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
               (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    }
    static bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
    static bool Required(char Kind) {
        return Kind == '0' || Kind == 'L' || Kind == 'A' || Kind == 'C';
    }

    static bool Accepts(char Kind, char32_t c) {
        switch (Kind) {
        case '0':
        case '9':
            return IsDigit(c);
        case '#':
            return IsDigit(c) || c == U'+' || c == U'-';
        case 'L':
        case 'l':
            return IsLetter(c);
        case 'A':
        case 'a':
            return IsLetter(c) || IsDigit(c);
        default:
            return c >= 0x20;
        }
    }

    static char32_t Convert(const TPos& Pos, char32_t c) {
        if (Pos.Case == 0)
            return c;
        std::string S;
        Utf8Append(S, c);
        S = Pos.Case > 0 ? AnsiUpperCase(S) : AnsiLowerCase(S);
        size_t p = 0;
        return Utf8Next(S, p);
    }

    // The value an input position takes from c; 0 leaves it empty.
    char32_t Take(const TPos& Pos, char32_t c) const {
        // A space is how Compose writes an empty position and Blank is how EditText shows one, so
        // both read back as empty here.
        if (c == U' ' || c == Blank || !Accepts(Pos.Kind, c))
            return 0;
        return Convert(Pos, c);
    }
};

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

TCustomMaskEdit::~TCustomMaskEdit() = default;

bool TCustomMaskEdit::IsMasked() const {
    return FMask && !FMask->Positions.empty();
}

void TCustomMaskEdit::SetEditMask(const std::string& Value) {
    // Read before the mask changes, then laid into the new one. FValues must be resized before
    // SetText, which indexes it by mask position.
    const std::string Old = Text();
    FEditMask = Value;
    FMask = Value.empty() ? nullptr : std::make_unique<TMask>(Value);
    FValues.assign(FMask ? FMask->Positions.size() : 0, 0);
    SetText(Old);
}

// Builds the stored text from FValues. With 1, 2, 3 and 4 entered in "00-00" it is "12-34", or
// "1234" when literals are not saved. An empty position becomes a space so that later characters
// keep their place.
std::string TCustomMaskEdit::Compose() const {
    std::string S;
    for (size_t i = 0; i < FMask->Positions.size(); ++i) {
        const auto& Pos = FMask->Positions[i];
        if (Pos.Literal) {
            if (FMask->SaveLiterals)
                Utf8Append(S, Pos.Char);
        } else {
            Utf8Append(S, FValues[i] != 0 ? FValues[i] : U' ');
        }
    }
    return S;
}

std::string TCustomMaskEdit::EditText() const {
    if (!IsMasked())
        return Text();
    std::string S;
    for (size_t i = 0; i < FMask->Positions.size(); ++i) {
        const auto& Pos = FMask->Positions[i];
        Utf8Append(S, Pos.Literal ? Pos.Char : (FValues[i] != 0 ? FValues[i] : FMask->Blank));
    }
    return S;
}

void TCustomMaskEdit::SetText(const std::string& Value) {
    if (!IsMasked()) {
        TCustomEdit::SetText(Value);
        return;
    }
    const std::u32string Chars = Utf8ToUtf32(Value);
    std::fill(FValues.begin(), FValues.end(), 0);
    size_t Next = 0;
    for (size_t i = 0; i < FMask->Positions.size(); ++i) {
        const auto& Pos = FMask->Positions[i];
        if (FMask->SaveLiterals) {
            // Position by position: a literal's place in Value is skipped.
            if (i < Chars.size() && !Pos.Literal)
                FValues[i] = FMask->Take(Pos, Chars[i]);
        } else if (!Pos.Literal && Next < Chars.size()) {
            // Without saved literals Value holds input characters only, so Next moves just on
            // input positions: for "00-00" the text "1234" fills positions 0, 1, 3 and 4. A
            // character the position refuses still uses up its place.
            FValues[i] = FMask->Take(Pos, Chars[Next++]);
        }
    }
    TCustomEdit::SetText(Compose());
}

// Lays typed characters into the mask from left to right. Literals may be typed or left out: in
// "00-00" both "12-34" and "1234" give the same values. A character that fits nowhere is dropped
// and makes the result false, but those after it are still tried while positions remain.
bool TCustomMaskEdit::AcceptTyped(const std::string& Value) {
    if (!IsMasked())
        return TCustomEdit::AcceptTyped(Value);
    const auto& Positions = FMask->Positions;
    std::fill(FValues.begin(), FValues.end(), 0);
    bool Accepted = true;
    size_t p = 0;
    for (char32_t c : Utf8ToUtf32(Value)) {
        if (p < Positions.size() && Positions[p].Literal) {
            if (c == Positions[p].Char) {
                ++p;
                continue;
            }
            while (p < Positions.size() && Positions[p].Literal)
                ++p;
        }
        // The positions are used up; what has been placed stays, and the remaining characters are
        // refused.
        if (p >= Positions.size()) {
            Accepted = false;
            break;
        }
        // A typed space skips an optional position. For a required one it goes on to Accepts,
        // which refuses it except for kind C.
        if (c == U' ' && !TMask::Required(Positions[p].Kind)) {
            ++p;
            continue;
        }
        if (!TMask::Accepts(Positions[p].Kind, c)) {
            // A literal typed early jumps past that literal, leaving blanks.
            size_t q = p;
            while (q < Positions.size() && !(Positions[q].Literal && Positions[q].Char == c))
                ++q;
            // In "99-99" the text "1-2" puts 1 at position 0, jumps from 1 over the "-" at 2 and
            // puts 2 at position 3.
            if (q < Positions.size())
                p = q + 1;
            else
                Accepted = false;
            continue;
        }
        FValues[p] = TMask::Convert(Positions[p], c);
        ++p;
    }
    TWinControl::SetText(Compose());
    return Accepted;
}

void TCustomMaskEdit::ValidateEdit() const {
    if (!IsMasked())
        return;
    for (size_t i = 0; i < FMask->Positions.size(); ++i) {
        const auto& Pos = FMask->Positions[i];
        if (!Pos.Literal && TMask::Required(Pos.Kind) && FValues[i] == 0)
            throw EDBEditError(SMaskEditErr);
    }
}

// Only text the user has typed into is checked, so the focus can pass through an unfinished value
// set by the program. A failed check throws before the base DoExit runs.
void TCustomMaskEdit::DoExit() {
    if (IsMasked() && Modified())
        ValidateEdit();
    TCustomEdit::DoExit();
}

// ---- TCustomMemo ----

TCustomMemo::TCustomMemo(TComponent* AOwner)
    : TCustomEdit(AOwner), FLines(std::make_unique<TStringList>()) {
    InitBounds(185, 89);
    FLines->OnChange = [this](TObject*) { TextChanged(); };
}

TCustomMemo::~TCustomMemo() {
    // Cut off first, so that nothing the list does while it is freed calls into a control already
    // partly destroyed.
    FLines->OnChange = nullptr;
}

TStrings* TCustomMemo::Lines() const {
    return FLines.get();
}

void TCustomMemo::SetLines(const TStrings* Value) {
    FLines->Assign(Value);
}

std::string TCustomMemo::Text() const {
    std::string S;
    for (int i = 0; i < FLines->Count(); ++i) {
        if (i > 0)
            S += sLineBreak;
        S += FLines->Strings(i);
    }
    return S;
}

void TCustomMemo::SetText(const std::string& Value) {
    SetModified(false);
    SetSelStart(0);
    if (Text() != Value)
        FLines->SetText(Value);
}

bool TCustomMemo::AcceptTyped(const std::string& Value) {
    const std::string Cut = CutToLength(Value, MaxLength());
    if (Text() != Cut)
        FLines->SetText(Cut);
    return true;
}

bool TCustomMemo::WantsKey(uint16_t Key) const {
    return (Key == VK_RETURN && FWantReturns) || (Key == VK_TAB && FWantTabs);
}

// ---- TCustomLabel ----

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    InitBounds(65, 13);
    InitAutoSize(true);
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
    SetFreeNotified(FFocusControl, Value);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

void TCustomLabel::SetWordWrap(bool Value) {
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    AdjustSize();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
    if (FShowAccelChar == Value)
        return;
    FShowAccelChar = Value;
    AdjustSize();
}

std::string TCustomLabel::DisplayText() const {
    const std::string S = Caption();
    if (!FShowAccelChar)
        return S;
    std::string Out;
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] == '&') {
            if (i + 1 < S.size() && S[i + 1] == '&')
                Out += S[++i];
            continue;
        }
        Out += S[i];
    }
    return Out;
}

void TCustomLabel::AdjustSize() {
    if (!AutoSize())
        return;
    const TFont& F = *Font();
    // The caption's own lines, then (with WordWrap) lines broken at blanks.
    std::vector<std::string> Lines(1);
    for (char c : DisplayText()) {
        if (c == '\n')
            Lines.emplace_back();
        else if (c != '\r')
            Lines.back() += c;
    }
    int NewWidth = Width();
    int LineCount = 0;
    if (FWordWrap) {
        const int Space = F.TextWidth(" ");
        for (const std::string& Line : Lines) {
            ++LineCount;
            // -1 means that the line has no word yet, so a first word is placed even if it is
            // wider than the label. At width 50 with a blank of 5, words of 30, 15 and 20 take two
            // lines: 30 + 5 + 15 just fits, the 20 moves down.
            int Used = -1;
            size_t Start = 0;
            while (Start <= Line.size()) {
                size_t End = Line.find(' ', Start);
                if (End == std::string::npos)
                    End = Line.size();
                const int Word = F.TextWidth(std::string_view(Line).substr(Start, End - Start));
                if (Used < 0)
                    Used = Word;
                else if (Used + Space + Word <= Width())
                    Used += Space + Word;
                else {
                    ++LineCount;
                    Used = Word;
                }
                Start = End + 1;
            }
        }
    } else {
        NewWidth = 0;
        for (const std::string& Line : Lines)
            NewWidth = std::max(NewWidth, F.TextWidth(Line));
        LineCount = static_cast<int>(Lines.size());
    }
    // Keeps the aligned edge or centre in place: shrinking from 65 to 45 at Left 10 moves Left to
    // 30 when right-justified and to 20 when centred.
    int NewLeft = Left();
    if (FAlignment == taRightJustify)
        NewLeft += Width() - NewWidth;
    else if (FAlignment == taCenter)
        NewLeft += (Width() - NewWidth) / 2;
    SetBounds(NewLeft, Top(), NewWidth, LineCount * F.TextHeight());
}

// ---- Buttons and boxes ----

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    InitBounds(97, 17);
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
    if (FState == Value)
        return;
    FState = Value;
    if (!FClicksDisabled)
        Click();
}

void TCustomCheckBox::Toggle() {
    switch (FState) {
    case cbUnchecked:
        SetState(FAllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

void TCustomCheckBox::SetCheckedByAction(bool Value) {
    // Holds Click back for this call; the guard puts the former flag value back on leaving, also
    // when something throws.
    TRestoreValue Guard(FClicksDisabled, true);
    SetChecked(Value);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    InitBounds(113, 17);
}

// FChecked is set before the siblings are cleared, and their calls with false return before
// reaching the loop, so the recursion is one deep. Click comes last, when the other radio buttons
// of the parent are already off. Without a parent there is no group.
void TRadioButton::SetChecked(bool Value) {
    if (FChecked == Value)
        return;
    FChecked = Value;
    if (!FChecked)
        return;
    if (Parent() != nullptr)
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* Sibling = dynamic_cast<TRadioButton*>(Parent()->Controls(i));
                Sibling && Sibling != this)
                Sibling->SetChecked(false);
    if (!FClicksDisabled)
        Click();
}

void TRadioButton::SetCheckedByAction(bool Value) {
    TRestoreValue Guard(FClicksDisabled, true);
    SetChecked(Value);
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    InitBounds(75, 25);
    InitColor(clBtnFace, false);
}

void TButton::Click() {
    // The result goes to the form first, so code run by the base Click can still replace it.
    if (TCustomForm* Form = GetParentForm(this))
        Form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

// Answers Enter for the default button and Escape for the cancel button. False leaves the key to
// the caller; a button that is not Reachable also leaves it.
bool TButton::DialogKey(uint16_t Key) {
    if (!((Key == VK_RETURN && FDefault) || (Key == VK_ESCAPE && FCancel)) || !Reachable())
        return false;
    Click();
    return true;
}

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    InitBounds(185, 105);
}

// ---- TCustomComboBox ----

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TStringList>()) {
    InitBounds(145, 21);
    InitColor(clWindow, false);
    SetTabStop(true);
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

TCustomComboBox::~TCustomComboBox() {
    FItems->OnChange = nullptr;
}

TStrings* TCustomComboBox::Items() const {
    return FItems.get();
}

void TCustomComboBox::SetItems(const TStrings* Value) {
    FItems->Assign(Value);
}

// Keeps FItemIndex inside the list when its items change. Emptying the list also clears the text;
// losing just the selected index leaves FEditText alone.
void TCustomComboBox::ItemsChanged() {
    if (FItems->Count() == 0) {
        FItemIndex = -1;
        FEditText.clear();
    } else if (FItemIndex >= FItems->Count()) {
        FItemIndex = -1;
    }
}

void TCustomComboBox::SetItemIndex(int Value) {
    if (Value < -1 || Value >= FItems->Count())
        Value = -1;
    FItemIndex = Value;
    if (!IsListStyle(FStyle))
        FEditText = Value >= 0 ? FItems->Strings(Value) : std::string();
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
    FStyle = Value;
    FEditText =
        FItemIndex >= 0 && !IsListStyle(FStyle) ? FItems->Strings(FItemIndex) : std::string();
}

bool TCustomComboBox::Sorted() const {
    return FItems->Sorted();
}

void TCustomComboBox::SetSorted(bool Value) {
    FItems->SetSorted(Value);
}

std::string TCustomComboBox::Text() const {
    if (IsListStyle(FStyle))
        return FItemIndex >= 0 ? FItems->Strings(FItemIndex) : std::string();
    return FEditText;
}

// In a list style a text that is no item changes nothing. Otherwise any text is kept and the index
// is -1 when no item matches.
void TCustomComboBox::SetText(const std::string& Value) {
    const int Index = FItems->IndexOf(Value);
    if (IsListStyle(FStyle)) {
        if (Index >= 0)
            FItemIndex = Index;
        return;
    }
    FEditText = Value;
    FItemIndex = Index;
}

void TCustomComboBox::Clear() {
    FItems->Clear();
    // Repeated here because clearing an already empty list may report no change, and typed text
    // must still go.
    FItemIndex = -1;
    FEditText.clear();
}

// The common path for choices by click, key and typing. It does not check Index, so callers must
// pass one in range. Click runs before Select.
void TCustomComboBox::SelectIndex(int Index) {
    FItemIndex = Index;
    FEditText = FItems->Strings(Index);
    Click();
    Select();
}

void TCustomComboBox::SelectByUser(int Index) {
    CheckUserInput();
    FocusByUser();
    if (Index < 0 || Index >= FItems->Count())
        VclDetail::ListIndexError(Index);
    SelectIndex(Index);
}

bool TCustomComboBox::TypeByUser(const std::string& Value) {
    CheckUserInput();
    FocusByUser();
    // A list style has no room for free text: typing picks the first item that starts with Value,
    // ignoring case, or returns false and leaves the selection.
    if (IsListStyle(FStyle)) {
        for (int i = 0; i < FItems->Count(); ++i)
            if (StartsText(Value, FItems->Strings(i))) {
                SelectIndex(i);
                return true;
            }
        return false;
    }
    FEditText = CutToLength(Value, FMaxLength);
    FItemIndex = FItems->IndexOf(FEditText);
    Change();
    return true;
}

void TCustomComboBox::DoKeyDown(uint16_t& Key, TShiftState Shift) {
    // Runs first because Key is passed by reference and may be changed there; the arrows act on
    // what is left. With nothing selected, Down takes item 0, and an empty list is left alone.
    TWinControl::DoKeyDown(Key, Shift);
    if (Key == VK_DOWN && FItemIndex < FItems->Count() - 1)
        SelectIndex(FItemIndex + 1);
    else if (Key == VK_UP && FItemIndex > 0)
        SelectIndex(FItemIndex - 1);
}

void TCustomComboBox::Change() {
    if (OnChange)
        OnChange(this);
}

void TCustomComboBox::Select() {
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

// ---- TCustomListBox ----

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TStringList>()) {
    InitBounds(121, 97);
    InitColor(clWindow, false);
    SetTabStop(true);
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

TCustomListBox::~TCustomListBox() {
    FItems->OnChange = nullptr;
}

TStrings* TCustomListBox::Items() const {
    return FItems.get();
}

void TCustomListBox::SetItems(const TStrings* Value) {
    FItems->Assign(Value);
}

// In the virtual style the count comes from SetCount, so string list changes must not resize the
// flags.
void TCustomListBox::ItemsChanged() {
    if (FStyle == lbStandard)
        CountChanged(FItems->Count());
}

// FSelected holds one flag per item and must match Count, as the other methods index it after
// checking against Count. Added items start unselected.
void TCustomListBox::CountChanged(int Count) {
    FSelected.resize(static_cast<size_t>(Count), false);
    if (FItemIndex >= Count)
        FItemIndex = -1;
}

void TCustomListBox::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count())
        VclDetail::ListIndexError(Index);
}

bool TCustomListBox::Sorted() const {
    return FItems->Sorted();
}

void TCustomListBox::SetSorted(bool Value) {
    FItems->SetSorted(Value);
}

// Leaves just the given item selected, also with MultiSelect; an index out of range clears the
// selection.
void TCustomListBox::SetItemIndex(int Value) {
    if (Value < -1 || Value >= Count())
        Value = -1;
    std::fill(FSelected.begin(), FSelected.end(), false);
    FItemIndex = Value;
    if (Value >= 0)
        FSelected[static_cast<size_t>(Value)] = true;
}

void TCustomListBox::SetMultiSelect(bool Value) {
    FMultiSelect = Value;
    if (!FMultiSelect)
        SetItemIndex(FItemIndex);
}

bool TCustomListBox::Selected(int Index) const {
    CheckIndex(Index);
    return FSelected[static_cast<size_t>(Index)];
}

void TCustomListBox::SetSelected(int Index, bool Value) {
    CheckIndex(Index);
    if (!FMultiSelect) {
        if (Value)
            SetItemIndex(Index);
        else if (Index == FItemIndex)
            SetItemIndex(-1);
        return;
    }
    FSelected[static_cast<size_t>(Index)] = Value;
}

int TCustomListBox::SelCount() const {
    if (!FMultiSelect)
        return -1;
    return static_cast<int>(std::count(FSelected.begin(), FSelected.end(), true));
}

void TCustomListBox::ClearSelection() {
    std::fill(FSelected.begin(), FSelected.end(), false);
    if (!FMultiSelect)
        FItemIndex = -1;
}

void TCustomListBox::Clear() {
    FItems->Clear();
    // Set here directly, since ItemsChanged does nothing in the virtual style.
    FVirtualCount = 0;
    FSelected.clear();
    FItemIndex = -1;
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
    if (Value == FStyle)
        return;
    // Cleared before the switch, so the new style starts with a count of 0 and no flags left from
    // the other source of items.
    Clear();
    FStyle = Value;
}

int TCustomListBox::Count() const {
    return FStyle == lbVirtual ? FVirtualCount : FItems->Count();
}

void TCustomListBox::SetCount(int Value) {
    if (FStyle != lbVirtual)
        return;
    FVirtualCount = Value < 0 ? 0 : Value;
    CountChanged(FVirtualCount);
}

std::string TCustomListBox::ItemText(int Index) const {
    CheckIndex(Index);
    if (FStyle == lbStandard)
        return FItems->Strings(Index);
    std::string Data;
    // Items outside lbStandard have no stored text and are asked for on each call; without a
    // handler the text is empty. The cast is needed because the handler takes a non-const sender.
    if (OnData)
        OnData(const_cast<TCustomListBox*>(this), Index, Data);
    return Data;
}

// Ctrl with MultiSelect flips one item and makes it current, even when it was just switched off;
// any other choice selects that item alone. Click runs last, also when the same item is chosen
// again.
void TCustomListBox::SelectByUser(int Index, TShiftState Shift) {
    CheckUserInput();
    FocusByUser();
    CheckIndex(Index);
    if (FMultiSelect && Shift.Contains(ssCtrl)) {
        FSelected[static_cast<size_t>(Index)] = !FSelected[static_cast<size_t>(Index)];
        FItemIndex = Index;
    } else {
        SetItemIndex(Index);
    }
    Click();
}
