/*
 * Numeric and date edits built on the plain edit. In the numeric edit the stored value is the
 * master and the text is derived from it: text set in code is normalized and parsed, typed text is
 * checked first, and both end in SetValue, which applies rounding and bounds, stores the value and
 * rewrites the text. The date edit works the other way round, keeping only its text and parsing it
 * on request.
 */
#include "platform/vcl/TzControls.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cstdint>

namespace {

// The number text without blanks (no-break spaces included), with "," or "."
// turned into the settings' decimal separator.
std::string NormalizeNumber(const std::string& Value) {
    const char Separator = FormatSettings().DecimalSeparator;
    std::string S;
    for (size_t i = 0; i < Value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(Value[i]);
        if (c == ' ' || c == '\t')
            continue;
        if (c == 0xC2 && i + 1 < Value.size() && static_cast<unsigned char>(Value[i + 1]) == 0xA0) {
            ++i;
            continue;
        }
        S += (c == ',' || c == '.') ? Separator : Value[i];
    }
    // Makes unfinished forms parseable: "12," becomes "12", ",5" becomes "0,5" and "-,5" becomes
    // "-0,5".
    if (!S.empty() && S.back() == Separator)
        S.pop_back();
    if (!S.empty() && S.front() == Separator)
        S.insert(S.begin(), '0');
    else if (S.size() > 1 && S[0] == '-' && S[1] == Separator)
        S.insert(S.begin() + 1, '0');
    return S;
}

} // namespace

TTzNumEdit::TTzNumEdit(TComponent* AOwner) : TEdit(AOwner) {
    Refresh();
}

void TTzNumEdit::SetNumType(TTzNumType Value) {
    if (FNumType == Value)
        return;
    FNumType = Value;
    FDecimals = FAccuracy = Value == ntInteger ? 0 : 2;
    // Runs the old value through Limit again, so 2.5 becomes 3 on a switch to integers.
    SetValue(FValue);
}

void TTzNumEdit::SetDecimals(int Value) {
    if (IsInteger())
        return;
    FDecimals = std::clamp(Value, 0, 18);
    SetValue(FValue);
}

void TTzNumEdit::SetAccuracy(int Value) {
    if (IsInteger())
        return;
    FAccuracy = std::clamp(Value, 0, 18);
}

Currency TTzNumEdit::Limit(Currency Value) const {
    if (IsInteger()) {
        const int64_t Raw = Value.Raw();
        int64_t Whole = Raw / Currency::Scale;
        const int64_t Rest = Raw % Currency::Scale;
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        if (Rest >= Currency::Scale / 2)
            ++Whole;
        else if (Rest <= -Currency::Scale / 2)
            --Whole;
        // Rounding the extremes away from zero leaves the range of money.
        constexpr int64_t MaxWhole = INT64_MAX / Currency::Scale;
        Value = Currency::FromRaw(std::clamp(Whole, -MaxWhole, MaxWhole) * Currency::Scale);
    }
    if (FMaxValue > FMinValue)
        Value = std::clamp(Value, FMinValue, FMaxValue);
    return Value;
}

std::string TTzNumEdit::Format(Currency Value) const {
    const std::string Pattern =
        FDecimals > 0 ? "0." + std::string(static_cast<size_t>(FDecimals), '0') : "0";
    return FormatCurr(Pattern, Value);
}

void TTzNumEdit::Refresh() {
    // Calls the base version because this class's SetText would parse the text back into the
    // value, cutting 1.2345 to the 1.23 shown.
    TEdit::SetText(Format(FValue));
}

void TTzNumEdit::SetValue(Currency Value) {
    Value = Limit(Value);
    const bool ValueChanged = Value != FValue;
    // Stored before the text changes, so an OnChange handler already reads the new value. When the
    // text stays the same, as from 1.231 to 1.234 with two decimals, Change is called directly.
    FValue = Value;
    const std::string NewText = Format(FValue);
    if (Text() != NewText)
        TEdit::SetText(NewText);
    else if (ValueChanged)
        Change();
}

int64_t TTzNumEdit::AsInteger() const {
    return FValue.Raw() / Currency::Scale;
}

std::string TTzNumEdit::GetAsString() const {
    return CurrToStr(FValue);
}

void TTzNumEdit::SetAsString(const std::string& Value) {
    Currency Parsed;
    // Unreadable text becomes 0 before the bounds apply, so with bounds 5 to 10 it ends as 5.
    if (!TryStrToCurr(NormalizeNumber(Value), Parsed))
        Parsed = Currency();
    SetValue(Parsed);
}

void TTzNumEdit::SetText(const std::string& Value) {
    SetAsString(Value);
}

bool TTzNumEdit::AcceptTyped(const std::string& Value) {
    std::string S;
    for (char c : Value)
        if (c != ' ' && c != '\t')
            S += c;
    if (S.empty()) {
        SetValue(Currency());
        return true;
    }
    size_t i = 0;
    if (S[0] == '-') {
        // Equal bounds set no limit, so a minus is then allowed.
        if (FMaxValue > FMinValue && FMinValue >= Currency())
            return false;
        i = 1;
    }
    int IntDigits = 0, DecDigits = 0;
    bool SeparatorSeen = false;
    for (; i < S.size(); ++i) {
        if (S[i] >= '0' && S[i] <= '9') {
            ++(SeparatorSeen ? DecDigits : IntDigits);
        } else if ((S[i] == ',' || S[i] == '.') && !SeparatorSeen && !IsInteger()) {
            SeparatorSeen = true;
        } else {
            return false;
        }
    }
    // Refuses a lone "-" or "," as well as too many digits. With Accuracy 2, "12,345" has three
    // decimals and is refused rather than rounded.
    if (IntDigits + DecDigits == 0 || IntDigits > FDigits || DecDigits > FAccuracy)
        return false;
    Currency Parsed;
    if (!TryStrToCurr(NormalizeNumber(S), Parsed))
        return false;
    // A number outside the bounds is still accepted, but brought to the nearest bound.
    SetValue(Parsed);
    return true;
}

// ---- TZCDateEdit ----

TDateTime TZCDateEdit::Date() const {
    TDateTime Value;
    if (TryStrToDate(Trim(Text()), Value))
        return Value;
    return TDateTime();
}

void TZCDateEdit::SetDate(TDateTime Value) {
    SetText(double(Value) <= 0 ? std::string() : DateToStr(Value));
}
