/*
 * Keeps a whole number in the text of an edit: the text is the single store, read back by Value
 * and written by SetValue, and both pass the number through CheckValue. Once the bounds differ, a
 * changed bound rewrites the text. Stepping uses the same pair, and typed text is tested character
 * by character before the base edit takes it.
 */
#include "platform/vcl/Spin.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstdint>

TSpinEdit::TSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    SetText("0");
}

int32_t TSpinEdit::CheckValue(int64_t Value) const {
    if (Bounded())
        Value = std::clamp<int64_t>(Value, FMinValue, FMaxValue);
    return static_cast<int32_t>(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX));
}

void TSpinEdit::SetMinValue(int32_t AValue) {
    FMinValue = AValue;
    if (Bounded())
        SetValue(Value());
}

void TSpinEdit::SetMaxValue(int32_t AValue) {
    FMaxValue = AValue;
    if (Bounded())
        SetValue(Value());
}

int32_t TSpinEdit::Value() const {
    int32_t Read = 0;
    if (!TryStrToInt(Trim(Text()), Read))
        return FMinValue;
    return CheckValue(Read);
}

void TSpinEdit::SetValue(int32_t Value) {
    SetText(IntToStr(CheckValue(Value)));
}

void TSpinEdit::StepUp() {
    // The sum is made in 64 bits, so it cannot wrap: 2147483647 plus 1 is clamped back to
    // 2147483647.
    SetValue(CheckValue(int64_t(Value()) + FIncrement));
}

void TSpinEdit::StepDown() {
    SetValue(CheckValue(int64_t(Value()) - FIncrement));
}

void TSpinEdit::DoExit() {
    // Leaving puts the text in the form Value reads it.
    const std::string Shown = IntToStr(Value());
    if (Text() != Shown)
        SetText(Shown);
    TCustomEdit::DoExit();
}

bool TSpinEdit::AcceptTyped(const std::string& Value) {
    if (!FEditorEnabled)
        return false;
    for (size_t I = 0; I < Value.size(); ++I) {
        const char C = Value[I];
        const bool Sign = I == 0 && (C == '-' || C == '+');
        if (!Sign && (C < '0' || C > '9'))
            return false;
    }
    return TCustomEdit::AcceptTyped(Value);
}
