#pragma once
// TSpinEdit: an edit for a whole number with up and down buttons.

#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <string>

// Owned by its form like any control. Value is the text read as a whole
// number; text that is none reads as MinValue. While MaxValue differs from
// MinValue the value is held within them: setting, stepping and leaving the
// edit bring it back into the range (equal bounds leave it unbounded). The
// user types digits and one leading sign only; other text is refused whole.
class TSpinEdit : public TCustomEdit {
public:
    explicit TSpinEdit(TComponent* AOwner);
    std::string ClassName() const override { return "TSpinEdit"; }

    int32_t MinValue() const { return FMinValue; }
    void SetMinValue(int32_t AValue);
    int32_t MaxValue() const { return FMaxValue; }
    void SetMaxValue(int32_t AValue);
    int32_t Increment() const { return FIncrement; }
    void SetIncrement(int32_t Value) { FIncrement = Value; }
    // Whether the user may type (else only the buttons change the value).
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool Value) { FEditorEnabled = Value; }

    int32_t Value() const;
    void SetValue(int32_t Value);
    // The buttons: Value plus or minus Increment, held in the range.
    void StepUp();
    void StepDown();

    void DoExit() override;

protected:
    bool AcceptTyped(const std::string& Value) override;

private:
    bool Bounded() const { return FMaxValue != FMinValue; }
    int32_t CheckValue(int64_t Value) const;

    int32_t FMinValue = 0;
    int32_t FMaxValue = 0;
    int32_t FIncrement = 1;
    bool FEditorEnabled = true;
};
