#pragma once
// The component library's edits: the masked edit and the numeric edit the
// system's forms are built from.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <string>

// The library's masked edit ("99:99" for times); Mask is its EditMask.
class TTzMaskEdit : public TMaskEdit {
public:
    explicit TTzMaskEdit(TComponent* AOwner) : TMaskEdit(AOwner) {}
    std::string ClassName() const override { return "TTzMaskEdit"; }

    const std::string& Mask() const { return EditMask(); }
    void SetMask(const std::string& Value) { SetEditMask(Value); }
};

enum TTzNumType { ntInteger, ntDecimal };

// A numeric edit. Holds its value as Currency (four decimals); Text shows it
// with Decimals decimals and the decimal separator of the format settings,
// without thousands separators ("1234,50"). Two decimal counts: Decimals, what
// the text shows, and Accuracy, the most decimals the user may type and the
// precision the edit reports; both are 2 in decimal mode and 0 in integer
// mode, where values are whole.
//
// Bounds: with MaxValue above MinValue every value set or typed is brought
// within them; equal bounds (0 and 0 by default) set no limit. Changing the
// bounds leaves the current value alone. Digits limits the integer digits
// the user may type (15 by default).
//
// A change of the value or of its text fires OnChange. GetAsString is the
// value's shortest text ("12,5"); SetAsString reads a number with "," or "."
// as decimal separator and blanks ignored; empty text or text that is not a
// number reads as 0.
class TTzNumEdit : public TEdit {
public:
    explicit TTzNumEdit(TComponent* AOwner);
    std::string ClassName() const override { return "TTzNumEdit"; }

    TTzNumType NumType() const { return FNumType; }
    void SetNumType(TTzNumType Value);
    bool IsInteger() const { return FNumType == ntInteger; }
    int Decimals() const { return FDecimals; }
    void SetDecimals(int Value);
    int Accuracy() const { return FAccuracy; }
    void SetAccuracy(int Value);
    int Digits() const { return FDigits; }
    void SetDigits(int Value) { FDigits = Value < 1 ? 1 : Value; }

    Currency MinValue() const { return FMinValue; }
    void SetMinValue(Currency Value) { FMinValue = Value; }
    Currency MaxValue() const { return FMaxValue; }
    void SetMaxValue(Currency Value) { FMaxValue = Value; }

    Currency Value() const { return FValue; }
    void SetValue(Currency Value);
    Currency GetAsCurrency() const { return FValue; }
    Currency AsCurrency() const { return FValue; }
    void SetAsCurrency(Currency Value) { SetValue(Value); }
    // Whole part, toward zero.
    int64_t AsInteger() const;
    void SetAsInteger(int64_t Value) { SetValue(Currency(Value)); }
    double AsFloat() const { return FValue.ToDouble(); }
    void SetAsFloat(double Value) { SetValue(Currency(Value)); }
    std::string GetAsString() const;
    std::string AsString() const { return GetAsString(); }
    void SetAsString(const std::string& Value);

    // Text set in code is read as SetAsString reads it.
    void SetText(const std::string& Value) override;

protected:
    // Typed text must be a number the edit takes: digits, one decimal
    // separator ("," or ".") in decimal mode with at most Accuracy decimals
    // after it, at most Digits digits before it, a leading minus only when
    // the bounds allow negative values. Anything else is refused whole.
    bool AcceptTyped(const std::string& Value) override;

private:
    Currency Limit(Currency Value) const;
    std::string Format(Currency Value) const;
    void Refresh();

    TTzNumType FNumType = ntDecimal;
    int FDecimals = 2;
    int FAccuracy = 2;
    int FDigits = 15;
    Currency FMinValue;
    Currency FMaxValue;
    Currency FValue;
};

// The host's plain date edit (not bound to a field): a date typed as short
// date text. Owned by its form like any control. No text (or text that is no
// date) is no date, read as 0; setting 0 or less clears the text. Text set in
// code or typed fires OnChange when it changes.
class TZCDateEdit : public TCustomEdit {
public:
    explicit TZCDateEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
    std::string ClassName() const override { return "TZCDateEdit"; }

    TDateTime Date() const;
    void SetDate(TDateTime Value);
};
