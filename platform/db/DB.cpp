/*
 * Turns the text a dataset stores for each field into typed values and back. Readers take a
 * TFieldData through Data() and parse it; the number, boolean and date setters convert to a form
 * free of local settings and hand it to SetStoredText, or call Clear for blank text. Text for the
 * user takes its own path through GetTextOf and SetText, where an event handler may step in.
 * KeyOfData and KeyOfVariant must yield the same key for equal values, or a stored value and a
 * sought one would not meet. TFields holds the fields' order and the name index.
 */
#include "platform/db/DB.h"

#include "platform/db/DbDetail.h"
#include "platform/db/Nstringutils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

namespace {

using DbDetail::PointSettings;

const TFieldData& NullData() {
    static const TFieldData Data;
    return Data;
}

// A stored number: '.' first, the user's separator as a second chance.
bool ParseStoredFloat(std::string_view Text, double& Value) {
    return TryStrToFloat(Text, Value, PointSettings()) || TryStrToFloat(Text, Value);
}

// Text typed by the user may carry the digit grouping a display format
// wrote ("1 234,50"): blanks, no-break spaces and the thousands separator go.
std::string Ungrouped(std::string_view Text) {
    // A thousands separator equal to the decimal separator is left in, or "1,5" would turn into
    // "15". With a comma for decimals, "1 234,50" becomes "1234,50".
    const std::string& Thousands = FormatSettings().ThousandSeparator;
    std::string Result;
    Result.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size();) {
        if (Text[I] == ' ') {
            ++I;
        } else if (Text.substr(I, 2) == "\u00A0") {
            // A no-break space is two bytes in UTF-8.
            I += 2;
        } else if (!Thousands.empty() &&
                   Thousands != std::string(1, FormatSettings().DecimalSeparator) &&
                   Text.substr(I, Thousands.size()) == Thousands) {
            I += Thousands.size();
        } else {
            Result.push_back(Text[I++]);
        }
    }
    return Result;
}

// Text typed by the user: the user's separator first, '.' as a second chance.
bool ParseUserFloat(std::string_view Text, double& Value) {
    const std::string S = Ungrouped(Text);
    return TryStrToFloat(S, Value) || TryStrToFloat(S, Value, PointSettings());
}

// Whether a stored number is the very text the stored form of its own value
// has ("7", "-12.5", "0.05": no sign but a minus before a nonzero value, no
// leading or trailing zeros, a point), within IntDigits integer digits,
// Decimals decimals and MaxDigits digits in all. Such a text is read without
// a parse and shown as it is but for the decimal separator.
bool IsPlainStored(std::string_view Text, int IntDigits, int Decimals, int MaxDigits) {
    const auto IsDigit = [](char C) { return C >= '0' && C <= '9'; };
    // "-12.5" has two integer digits and one decimal and passes; "007", "1.50", "5.", "+7" and
    // "-0" do not, since the stored form of their values is written differently.
    std::size_t I = !Text.empty() && Text[0] == '-' ? 1 : 0;
    const std::size_t IntStart = I;
    while (I < Text.size() && IsDigit(Text[I]))
        ++I;
    const std::size_t IntCount = I - IntStart;
    if (IntCount == 0 || IntCount > std::size_t(IntDigits) ||
        (IntCount > 1 && Text[IntStart] == '0'))
        return false;
    const bool Zero = IntCount == 1 && Text[IntStart] == '0';
    std::size_t DecCount = 0;
    if (I < Text.size()) {
        if (Text[I] != '.')
            return false;
        const std::size_t DecStart = ++I;
        while (I < Text.size() && IsDigit(Text[I]))
            ++I;
        DecCount = I - DecStart;
        if (I != Text.size() || DecCount == 0 || DecCount > std::size_t(Decimals) ||
            Text.back() == '0')
            return false;
    }
    if (IntStart == 1 && Zero && DecCount == 0)
        return false; // "-0"
    // The 0 before the point is not counted: "0.05" has two digits here, "10.05" four.
    return (Zero ? 0 : IntCount) + DecCount <= std::size_t(MaxDigits);
}

// Fourteen integer digits and four decimals always fit a Currency.
bool IsPlainStoredCurr(std::string_view Text) {
    return IsPlainStored(Text, 14, 4, 18);
}

// Integer digits and decimals may each reach MaxDigits alone; the last limit holds their sum to
// it.
bool IsPlainStoredBcd(std::string_view Text) {
    return IsPlainStored(Text, TBcd::MaxDigits, TBcd::MaxDigits, TBcd::MaxDigits);
}

// The digits of a plain stored number as one mantissa, and its count of decimals.
__int128 PlainMantissa(std::string_view Text, int& Decimals) {
    // Text must have passed IsPlainStored: anything but a point or a minus is taken for a digit.
    // Point adds 1 to Decimals for each digit after it, so "-12.5" gives -125 with 1 decimal and
    // "0.05" gives 5 with 2.
    __int128 Mantissa = 0;
    Decimals = 0;
    bool Point = false;
    for (const char C : Text) {
        if (C == '.') {
            Point = true;
        } else if (C != '-') {
            Mantissa = Mantissa * 10 + (C - '0');
            Decimals += Point;
        }
    }
    return Text[0] == '-' ? -Mantissa : Mantissa;
}

bool ParseStoredCurr(std::string_view Text, Currency& Value) {
    if (IsPlainStoredCurr(Text)) {
        int Decimals = 0;
        int64_t Raw = int64_t(PlainMantissa(Text, Decimals));
        // Raw counts ten-thousandths: 12.5 arrives as 125 with one decimal and is multiplied three
        // times by 10 to 125000. With at most 18 digits it stays below 10 to the 18th, which
        // int64_t holds.
        for (; Decimals < 4; ++Decimals)
            Raw *= 10;
        Value = Currency::FromRaw(Raw);
        return true;
    }
    return TryStrToCurr(Text, Value, PointSettings()) || TryStrToCurr(Text, Value);
}

bool ParseUserCurr(std::string_view Text, Currency& Value) {
    const std::string S = Ungrouped(Text);
    return TryStrToCurr(S, Value) || TryStrToCurr(S, Value, PointSettings());
}

bool ParseStoredBcd(std::string_view Text, TBcd& Value) {
    if (IsPlainStoredBcd(Text)) {
        int Decimals = 0;
        const __int128 Mantissa = PlainMantissa(Text, Decimals);
        Value = TBcd::FromParts(Mantissa, Decimals);
        return true;
    }
    return TryStrToBcd(Text, Value, PointSettings()) || TryStrToBcd(Text, Value);
}

bool ParseUserBcd(std::string_view Text, TBcd& Value) {
    const std::string S = Ungrouped(Text);
    return TryStrToBcd(S, Value) || TryStrToBcd(S, Value, PointSettings());
}

// An integer, also from a number text without a fraction ("12.0", "1E3").
bool ParseInt64(std::string_view Text, int64_t& Value) {
    // Whole numbers are read without passing through a double, which holds every integer only up
    // to 2 to the 53rd.
    if (TryStrToInt64(Text, Value))
        return true;
    double D = 0;
    // 12.0 and 1E3 pass and 12.5 does not; a NaN fails the comparison with itself. The bound lies
    // just under 2 to the 63rd, about 9.223e18, so the cast below is defined.
    if (!ParseStoredFloat(Text, D) || std::trunc(D) != D || std::fabs(D) >= 9.2e18)
        return false;
    Value = static_cast<int64_t>(D);
    return true;
}

std::string NumberKey(double Value) {
    // Equal values get equal keys however they were written: 7 and 7.0 both give "7", and minus
    // zero gives "0". Other values take the shortest text that reads back as the same double,
    // which fits the buffer.
    if (std::isfinite(Value) && std::trunc(Value) == Value && std::fabs(Value) < 9.2e18)
        return IntToStr(static_cast<int64_t>(Value));
    char Buffer[32];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    return std::string(Buffer, Result.ptr);
}

// Variants that name no value: Null and Empty.
bool IsNoValue(const Variant& V) {
    return VarIsNull(V) || VarIsEmpty(V);
}

[[noreturn]] void ConvertError(const std::string& Text, const char* What) {
    throw EConvertError("'" + Text + "' is not a valid " + What);
}

} // namespace

std::string FieldTypeName(TFieldType DataType) {
    // There is no default label, so a compiler can warn of an enumerator without a case; the
    // return after the switch serves values outside the enumeration.
    switch (DataType) {
    case ftUnknown:
        return "Unknown";
    case ftString:
        return "String";
    case ftSmallint:
        return "SmallInt";
    case ftInteger:
        return "Integer";
    case ftWord:
        return "Word";
    case ftBoolean:
        return "Boolean";
    case ftFloat:
        return "Float";
    case ftCurrency:
        return "Currency";
    case ftBCD:
        return "BCD";
    case ftDate:
        return "Date";
    case ftTime:
        return "Time";
    case ftDateTime:
        return "DateTime";
    case ftAutoInc:
        return "AutoInc";
    case ftBlob:
        return "Blob";
    case ftMemo:
        return "Memo";
    case ftFixedChar:
        return "FixedChar";
    case ftWideString:
        return "WideString";
    case ftLargeint:
        return "Largeint";
    case ftFMTBcd:
        return "FMTBcd";
    case ftWideMemo:
        return "WideMemo";
    }
    return "Unknown";
}

// ---- TField ----

TField::TField(TComponent* AOwner, TFieldType DataType) : TComponent(AOwner), FDataType(DataType) {}

// Leaves the dataset's list without the inactive check SetDataSet makes. FDataSet is cleared
// before FieldListChanged, so the dataset is told when the field is already detached on both
// sides.
TField::~TField() {
    if (FDataSet != nullptr) {
        TDataSet* DataSet = FDataSet;
        DataSet->FFields.Remove(this);
        FDataSet = nullptr;
        DataSet->FieldListChanged();
    }
}

// Both datasets are checked before anything changes, so a throw from either check leaves the field
// where it was. Old is needed because FDataSet is already null when the former dataset is told.
void TField::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet)
        return;
    if (Value != nullptr)
        Value->CheckInactive();
    if (FDataSet != nullptr) {
        FDataSet->CheckInactive();
        TDataSet* Old = FDataSet;
        Old->FFields.Remove(this);
        FDataSet = nullptr;
        Old->FieldListChanged();
    }
    if (Value != nullptr) {
        Value->FFields.Add(this);
        FDataSet = Value;
        Value->FieldListChanged();
    }
}

void TField::SetFieldName(const std::string& Value) {
    if (FDataSet != nullptr)
        FDataSet->CheckInactive();
    FFieldName = Value;
    // The name index of the list is keyed by field name and would still find the field under its
    // old one.
    if (FDataSet != nullptr)
        FDataSet->FFields.NamesChanged();
}

void TField::SetVisible(bool Value) {
    if (FVisible == Value)
        return;
    FVisible = Value;
    PropertyChanged(deLayoutChange);
}

void TField::SetDisplayLabel(const std::string& Value) {
    // A label equal to the field name is stored as empty, as if none had been given.
    FDisplayLabel = Value == FFieldName ? std::string() : Value;
    PropertyChanged(deLayoutChange);
}

// A width set by hand wins; a string field then takes its size, or 20 without one, and the rest
// get 10. A string field of size 40 is 40 wide.
int TField::DisplayWidth() const {
    if (FDisplayWidth > 0)
        return FDisplayWidth;
    switch (FDataType) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
        return FSize > 0 ? FSize : 20;
    default:
        return 10;
    }
}

int TField::Index() const {
    return FDataSet != nullptr ? FDataSet->FFields.IndexOf(this) : -1;
}

// Without a dataset there is no order to change. Move clamps Value: among five fields 99 becomes
// 4.
void TField::SetIndex(int Value) {
    if (FDataSet == nullptr)
        return;
    FDataSet->FFields.Move(this, Value);
    PropertyChanged(deLayoutChange);
}

// Events go out only while the dataset is active; changes made before that are silent.
void TField::PropertyChanged(TDataEvent Event) {
    if (FDataSet != nullptr && FDataSet->Active())
        FDataSet->DataEvent(Event);
}

void TField::SetFieldKind(TFieldKind Value) {
    if (FFieldKind == Value)
        return;
    if (FDataSet != nullptr)
        FDataSet->CheckInactive();
    FFieldKind = Value;
    if (FDataSet != nullptr)
        FDataSet->FieldListChanged();
}

void TField::SetLookupDataSet(TDataSet* Value) {
    SetFreeNotified(FLookupDataSet, Value);
}

// Forgets the lookup dataset when it is removed, so that FLookupDataSet does not point at a freed
// component.
void TField::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FLookupDataSet)
        FLookupDataSet = nullptr;
}

TFieldData TField::Data() const {
    // A field without a dataset reads as a default TFieldData; writing to one throws in SetData.
    return FDataSet != nullptr ? FDataSet->ReadFieldData(this) : NullData();
}

bool TField::IsNull() const {
    return FDataSet == nullptr || FDataSet->ReadFieldIsNull(this);
}

// True when the dataset can hand over the number as a Currency itself; on false the caller has to
// parse the stored text, as the decimal fields do.
bool TField::StoredCurrency(Currency& Value) const {
    return FDataSet != nullptr && FDataSet->ReadStoredCurrency(this, Value);
}

void TField::SetData(TFieldData Value) {
    if (FDataSet == nullptr)
        throw EDatabaseError("Field '" + DisplayName() + "' has no dataset");
    FDataSet->WriteFieldData(this, std::move(Value));
}

void TField::AccessError(const std::string& TypeName) const {
    throw EDatabaseError("Cannot access field '" + DisplayName() + "' as type " + TypeName);
}

std::string TField::AsString() const {
    // Data() returns by value; binding the result to a const reference keeps it alive to the end
    // of the function. The other readers written this way rely on the same rule.
    const TFieldData& D = Data();
    return D.Null ? std::string() : D.Text;
}

void TField::SetAsString(const std::string& Value) {
    SetStoredText(Value);
}

// The base accessors only refuse. A field class replaces those its kind of value can answer, and
// the others end in an error that names the field and the type asked for.
int32_t TField::AsInteger() const {
    AccessError("Integer");
}
void TField::SetAsInteger(int32_t) {
    AccessError("Integer");
}
int64_t TField::AsLargeInt() const {
    AccessError("Largeint");
}
void TField::SetAsLargeInt(int64_t) {
    AccessError("Largeint");
}
double TField::AsFloat() const {
    AccessError("Float");
}
void TField::SetAsFloat(double) {
    AccessError("Float");
}
Currency TField::AsCurrency() const {
    AccessError("Currency");
}
void TField::SetAsCurrency(Currency) {
    AccessError("Currency");
}
TBcd TField::AsBCD() const {
    AccessError("BCD");
}
void TField::SetAsBCD(const TBcd&) {
    AccessError("BCD");
}
bool TField::AsBoolean() const {
    AccessError("Boolean");
}
void TField::SetAsBoolean(bool) {
    AccessError("Boolean");
}
TDateTime TField::AsDateTime() const {
    AccessError("DateTime");
}
void TField::SetAsDateTime(TDateTime) {
    AccessError("DateTime");
}

Variant TField::Value() const {
    // Null and an empty text differ here, while KeyOfData puts both under NullKey.
    return IsNull() ? Null() : Variant(AsString());
}

void TField::SetValue(const Variant& Value) {
    if (IsNoValue(Value))
        Clear();
    else
        SetAsString(Value.AsString());
}

void TField::GetText(std::string& Text, bool) const {
    Text = AsString();
}

// A handler replaces GetText altogether and starts from an empty Text, so one that assigns nothing
// shows nothing. The cast is there because handlers take a non-const field.
std::string TField::GetTextOf(bool DisplayText) const {
    std::string Text;
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), Text, DisplayText);
    else
        GetText(Text, DisplayText);
    return Text;
}

// OnSetText takes over the whole write: unless the handler calls a setter itself, the field keeps
// its value.
void TField::SetText(const std::string& Value) {
    if (OnSetText)
        OnSetText(this, Value);
    else
        SetAsString(Value);
}

void TField::FocusControl() {
    if (FDataSet != nullptr && FDataSet->Active())
        FDataSet->DataEvent(deFocusControl, this);
}

const std::string& TField::NullKey() {
    // One NUL byte, built by count because a plain literal would end at the NUL and make an empty
    // string. It equals neither a number key nor the marked key of an unreadable text.
    static const std::string Key(1, '\0');
    return Key;
}

std::string TField::KeyOfData(const TFieldData& D) const {
    return D.IsNullOrEmpty() ? NullKey() : D.Text;
}

// False means the value cannot be one of this field's, so no key exists for it; as text every
// value converts.
bool TField::KeyOfVariant(const Variant& V, std::string& Key) const {
    if (IsNoValue(V)) {
        Key = NullKey();
        return true;
    }
    Key = V.AsString();
    if (Key.empty())
        Key = NullKey();
    return true;
}

// ---- Strings ----

TStringField::TStringField(TComponent* AOwner) : TStringField(AOwner, ftString) {}
TStringField::TStringField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) {}
TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner, ftWideString) {}

std::string TStringField::AsString() const {
    return TField::AsString();
}

void TStringField::SetAsString(const std::string& Value) {
    // A size of 0 sets no limit. The length is that of Utf8Length, not the count of bytes.
    if (Size() > 0 && Utf8Length(Value) > Size())
        throw EDatabaseError("Value of field '" + DisplayName() + "' is too long");
    SetStoredText(Value);
}

int32_t TStringField::AsInteger() const {
    const std::string S = AsString();
    return S.empty() ? 0 : StrToInt(S);
}
void TStringField::SetAsInteger(int32_t Value) {
    SetAsString(IntToStr(Value));
}
int64_t TStringField::AsLargeInt() const {
    const std::string S = AsString();
    return S.empty() ? 0 : StrToInt64(S);
}
void TStringField::SetAsLargeInt(int64_t Value) {
    SetAsString(IntToStr(Value));
}

// A string field holds text as the user types it, so the user's separator is tried before the
// point, the other way round from the number fields. Empty text reads as 0.
double TStringField::AsFloat() const {
    const std::string S = AsString();
    double D = 0;
    if (S.empty() || ParseUserFloat(S, D))
        return D;
    ConvertError(S, "floating point value");
}
void TStringField::SetAsFloat(double Value) {
    SetAsString(FloatToStr(Value));
}

Currency TStringField::AsCurrency() const {
    const std::string S = AsString();
    Currency C;
    if (S.empty() || ParseUserCurr(S, C))
        return C;
    ConvertError(S, "floating point value");
}
void TStringField::SetAsCurrency(Currency Value) {
    SetAsString(CurrToStr(Value));
}

TBcd TStringField::AsBCD() const {
    const std::string S = AsString();
    TBcd B;
    if (S.empty() || ParseUserBcd(S, B))
        return B;
    ConvertError(S, "BCD value");
}

bool TStringField::AsBoolean() const {
    const std::string S = AsString();
    if (S.empty())
        return false;
    // Only the first character counts: "Yes", "true" and "1" are true, and so is "Total"; "on" is
    // false.
    const char C = S[0];
    return C == 'T' || C == 't' || C == 'Y' || C == 'y' || C == '1';
}
void TStringField::SetAsBoolean(bool Value) {
    SetAsString(Value ? "1" : "0");
}

TDateTime TStringField::AsDateTime() const {
    const std::string S = AsString();
    TDateTime D;
    // The user's date format comes first, the stored form second; an empty text leaves D as
    // constructed.
    if (S.empty() || TryStrToDateTime(S, D) || Nstringutils::TryNStringToDateTime(S, D))
        return D;
    ConvertError(S, "date and time");
}
void TStringField::SetAsDateTime(TDateTime Value) {
    SetAsString(DateTimeToStr(Value));
}

Variant TStringField::Value() const {
    return IsNull() ? Null() : Variant(AsString());
}

void TStringField::SetValue(const Variant& Value) {
    if (IsNoValue(Value))
        Clear();
    else
        SetAsString(Value.AsString());
}

std::string TStringField::KeyOfData(const TFieldData& D) const {
    return TField::KeyOfData(D);
}

bool TStringField::KeyOfVariant(const Variant& V, std::string& Key) const {
    return TField::KeyOfVariant(V, Key);
}

// ---- Numbers ----

TNumericField::TNumericField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) {}

void TNumericField::SetDisplayFormat(const std::string& Value) {
    FDisplayFormat = Value;
    PropertyChanged(deDataSetChange);
}

// Each format stands in for the other: display text falls back to the edit format and edit text to
// the display format. An empty result means neither is set, and GetText then picks a form of its
// own.
const std::string& TNumericField::FormatFor(bool DisplayText) const {
    if (DisplayText && !FDisplayFormat.empty())
        return FDisplayFormat;
    return FEditFormat.empty() ? FDisplayFormat : FEditFormat;
}

std::string TNumericField::KeyOfData(const TFieldData& D) const {
    if (D.IsNullOrEmpty())
        return NullKey();
    double Value = 0;
    // A text that is no number keeps a key of its own: the leading byte of value 2 sets it apart
    // from the number keys, which start with a digit, a minus or a letter.
    if (!ParseStoredFloat(D.Text, Value))
        return "\x02" + D.Text;
    return NumberKey(Value);
}

// The Variant counterpart of KeyOfData: the number 7, the string " 7 " and a stored "7.00" all
// give "7". A string is read as typed by the user, stored text as stored, and both end in
// NumberKey. False means the Variant holds nothing comparable with a number.
bool TNumericField::KeyOfVariant(const Variant& V, std::string& Key) const {
    if (IsNoValue(V)) {
        Key = NullKey();
        return true;
    }
    double Value = 0;
    if (VarIsStr(V)) {
        const std::string S = Trim(V.AsString());
        if (S.empty()) {
            Key = NullKey();
            return true;
        }
        if (!ParseUserFloat(S, Value))
            return false;
    } else if (VarIsNumeric(V) || VarType(V) == varDate) {
        Value = V.AsDouble();
    } else {
        return false;
    }
    Key = NumberKey(Value);
    return true;
}

// ---- Integers ----

TLargeintField::TLargeintField(TComponent* AOwner) : TLargeintField(AOwner, ftLargeint) {}
TLargeintField::TLargeintField(TComponent* AOwner, TFieldType DataType)
    : TNumericField(AOwner, DataType) {}
TIntegerField::TIntegerField(TComponent* AOwner) : TIntegerField(AOwner, ftInteger) {}
TIntegerField::TIntegerField(TComponent* AOwner, TFieldType DataType)
    : TLargeintField(AOwner, DataType) {}
TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner, ftSmallint) {}

// False stands for null or empty and leaves Value alone, so AsLargeInt, which ignores the result,
// returns the 0 it set beforehand. Stored text that is no integer throws.
bool TLargeintField::GetValue(int64_t& Value) const {
    const TFieldData& D = Data();
    if (D.IsNullOrEmpty())
        return false;
    if (!ParseInt64(D.Text, Value))
        ConvertError(D.Text, "integer value");
    return true;
}

std::string TLargeintField::AsString() const {
    const TFieldData& D = Data();
    if (D.IsNullOrEmpty())
        return std::string();
    int64_t Value = 0;
    // Unlike GetValue this does not throw: a text that is no integer is shown as stored, and
    // "12.0" comes out as "12".
    return ParseInt64(D.Text, Value) ? IntToStr(Value) : D.Text;
}

void TLargeintField::SetAsString(const std::string& Value) {
    const std::string S = Trim(Value);
    if (S.empty()) {
        Clear();
        return;
    }
    int64_t V = 0;
    // Typed text has to be an integer as written, grouping aside; the detour through a double that
    // ParseInt64 makes is for stored text only.
    if (!TryStrToInt64(Ungrouped(S), V))
        ConvertError(Value, "integer value");
    SetAsLargeInt(V);
}

int32_t TLargeintField::AsInteger() const {
    const int64_t V = AsLargeInt();
    // 3000000000 fits the stored number but not int32_t, and throws here instead of wrapping.
    if (V < INT32_MIN || V > INT32_MAX)
        throw EConvertError("'" + IntToStr(V) + "' is not a valid integer value");
    return static_cast<int32_t>(V);
}
void TLargeintField::SetAsInteger(int32_t Value) {
    SetAsLargeInt(Value);
}

int64_t TLargeintField::AsLargeInt() const {
    int64_t V = 0;
    GetValue(V);
    return V;
}
void TLargeintField::SetAsLargeInt(int64_t Value) {
    SetStoredText(IntToStr(Value));
}

double TLargeintField::AsFloat() const {
    return static_cast<double>(AsLargeInt());
}

void TLargeintField::SetAsFloat(double Value) {
    // Keeps llround within int64_t and turns NaN and infinities away. Halves go away from zero:
    // 2.5 is stored as 3, -2.5 as -3.
    if (!std::isfinite(Value) || std::fabs(Value) >= 9.2e18)
        ConvertError(FloatToStr(Value), "integer value");
    SetAsLargeInt(static_cast<int64_t>(std::llround(Value)));
}

Currency TLargeintField::AsCurrency() const {
    return Currency(AsLargeInt());
}
void TLargeintField::SetAsCurrency(Currency Value) {
    SetAsFloat(Value.ToDouble());
}
TBcd TLargeintField::AsBCD() const {
    return IntegerToBcd(AsLargeInt());
}
void TLargeintField::SetAsBCD(const TBcd& Value) {
    SetAsFloat(BcdToDouble(Value));
}
bool TLargeintField::AsBoolean() const {
    return AsLargeInt() != 0;
}
void TLargeintField::SetAsBoolean(bool Value) {
    SetAsLargeInt(Value ? 1 : 0);
}

Variant TLargeintField::Value() const {
    int64_t V = 0;
    return GetValue(V) ? Variant(V) : Null();
}

Variant TIntegerField::Value() const {
    int64_t V = 0;
    if (!GetValue(V))
        return Null();
    // A value outside 32 bits, such as 3000000000, is handed out as a 64-bit Variant instead of
    // being cut.
    if (V >= INT32_MIN && V <= INT32_MAX)
        return Variant(static_cast<int32_t>(V));
    return Variant(V);
}

// Doubles and currencies go through SetAsFloat, which rounds to the nearest integer: 2.7 is stored
// as 3. Integer Variants bypass it and stay exact beyond 2 to the 53rd.
void TLargeintField::SetValue(const Variant& Value) {
    if (IsNoValue(Value))
        Clear();
    else if (VarIsStr(Value))
        SetAsString(Value.AsString());
    else if (VarType(Value) == varDouble || VarType(Value) == varCurrency)
        SetAsFloat(Value.AsDouble());
    else
        SetAsLargeInt(Value.AsInt64());
}

void TLargeintField::GetText(std::string& Text, bool DisplayText) const {
    int64_t V = 0;
    if (!GetValue(V)) {
        Text.clear();
        return;
    }
    const std::string& Fmt = FormatFor(DisplayText);
    // Only a format sends the number through a double; without one the digits are exact.
    Text = Fmt.empty() ? IntToStr(V) : FormatFloat(Fmt, static_cast<double>(V));
}

// ---- Floats ----

TFloatField::TFloatField(TComponent* AOwner) : TFloatField(AOwner, ftFloat) {}
TFloatField::TFloatField(TComponent* AOwner, TFieldType DataType)
    : TNumericField(AOwner, DataType) {}
TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner, ftCurrency) {
    SetCurrency(true);
}

bool TFloatField::GetValue(double& Value) const {
    const TFieldData& D = Data();
    if (D.IsNullOrEmpty())
        return false;
    if (!ParseStoredFloat(D.Text, Value))
        ConvertError(D.Text, "floating point value");
    return true;
}

std::string TFloatField::AsString() const {
    const TFieldData& D = Data();
    if (D.IsNullOrEmpty())
        return std::string();
    double V = 0;
    return ParseStoredFloat(D.Text, V) ? FloatToStr(V) : D.Text;
}

void TFloatField::SetAsString(const std::string& Value) {
    const std::string S = Trim(Value);
    if (S.empty()) {
        Clear();
        return;
    }
    double V = 0;
    if (!ParseUserFloat(S, V))
        ConvertError(Value, "floating point value");
    SetAsFloat(V);
}

int32_t TFloatField::AsInteger() const {
    return static_cast<int32_t>(std::llround(AsFloat()));
}
void TFloatField::SetAsInteger(int32_t Value) {
    SetAsFloat(Value);
}
int64_t TFloatField::AsLargeInt() const {
    return std::llround(AsFloat());
}
void TFloatField::SetAsLargeInt(int64_t Value) {
    SetAsFloat(static_cast<double>(Value));
}

double TFloatField::AsFloat() const {
    double V = 0;
    GetValue(V);
    return V;
}

void TFloatField::SetAsFloat(double Value) {
    if (!std::isfinite(Value))
        throw EDatabaseError("Value of field '" + DisplayName() + "' is out of range");
    // Written with a point whatever the user's settings, since ParseStoredFloat tries the point
    // first: 1.5 typed as "1,5" is stored as "1.5".
    SetStoredText(FloatToStr(Value, PointSettings()));
}

::Currency TFloatField::AsCurrency() const {
    return ::Currency(AsFloat());
}
void TFloatField::SetAsCurrency(::Currency Value) {
    SetAsFloat(Value.ToDouble());
}
TBcd TFloatField::AsBCD() const {
    return DoubleToBcd(AsFloat());
}
void TFloatField::SetAsBCD(const TBcd& Value) {
    SetAsFloat(BcdToDouble(Value));
}

Variant TFloatField::Value() const {
    double V = 0;
    return GetValue(V) ? Variant(V) : Null();
}

void TFloatField::SetValue(const Variant& Value) {
    if (IsNoValue(Value))
        Clear();
    else if (VarIsStr(Value))
        SetAsString(Value.AsString());
    else
        SetAsFloat(Value.AsDouble());
}

void TFloatField::GetText(std::string& Text, bool DisplayText) const {
    double V = 0;
    if (!GetValue(V)) {
        Text.clear();
        return;
    }
    // With no format set, a currency field uses ffCurrency for display and ffFixed for editing,
    // both with the user's currency decimals; another float is shown in ffGeneral.
    const std::string& Fmt = FormatFor(DisplayText);
    if (!Fmt.empty())
        Text = FormatFloat(Fmt, V);
    else if (FCurrency)
        Text = FloatToStrF(V, DisplayText ? ffCurrency : ffFixed, FPrecision,
                           FormatSettings().CurrencyDecimals);
    else
        Text = FloatToStrF(V, ffGeneral, FPrecision, 0);
}

// ---- BCD ----

namespace {

// The count of integer digits of a decimal text ("-123.45" has 3).
int IntegerDigits(const TFloatRec& Rec) {
    // No digits stand for zero. A value below 1 has an exponent of 0 or less, which max turns into
    // no integer digits.
    return Rec.Digits.empty() ? 0 : std::max(Rec.Exponent, 0);
}

// How each decimal field reads, writes and shows the number it keeps.
template <class V> struct TDecimalTraits;

// Text follows the user's settings, StoredText uses the point. Decimal takes the number straight
// from the Currency and ignores the text.
template <> struct TDecimalTraits<Currency> {
    static bool IsPlain(std::string_view Text) { return IsPlainStoredCurr(Text); }
    static bool ParseStored(std::string_view Text, Currency& Value) { return ParseStoredCurr(Text, Value); }
    static bool ParseUser(std::string_view Text, Currency& Value) { return ParseUserCurr(Text, Value); }
    static std::string Text(Currency Value) { return CurrToStr(Value); }
    static std::string StoredText(Currency Value) { return CurrToStr(Value, PointSettings()); }
    static std::string Formatted(const std::string& Fmt, Currency Value) { return FormatCurr(Fmt, Value); }
    static Currency AsCurrency(Currency Value) { return Value; }
    static TFloatRec Decimal(Currency Value, const std::string&) { return CurrToDecimal(Value); }
};

template <> struct TDecimalTraits<TBcd> {
    static bool IsPlain(std::string_view Text) { return IsPlainStoredBcd(Text); }
    static bool ParseStored(std::string_view Text, TBcd& Value) { return ParseStoredBcd(Text, Value); }
    static bool ParseUser(std::string_view Text, TBcd& Value) { return ParseUserBcd(Text, Value); }
    static std::string Text(const TBcd& Value) { return BcdToStr(Value); }
    static std::string StoredText(const TBcd& Value) { return BcdToStr(Value, PointSettings()); }
    static std::string Formatted(const std::string& Fmt, const TBcd& Value) { return FormatBcd(Fmt, Value); }
    static Currency AsCurrency(const TBcd& Value) { return BcdToCurr(Value); }
    // Splits the text StoreValue has just made with StoredText, hence the fixed '.'; a text in the
    // user's format would not do here.
    static TFloatRec Decimal(const TBcd&, const std::string& StoredText) {
        TFloatRec Rec;
        TextToDecimal(StoredText, '.', Rec);
        return Rec;
    }
};

} // namespace

template <class V> bool TDecimalField<V>::GetValue(V& Value) const {
    const TFieldData& D = Data();
    if (D.IsNullOrEmpty())
        return false;
    if (!TDecimalTraits<V>::ParseStored(D.Text, Value))
        ConvertError(D.Text, "BCD value");
    return true;
}

template <class V> std::string TDecimalField<V>::AsString() const {
    const TFieldData& D = Data();
    if (D.IsNullOrEmpty())
        return std::string();
    // A plain text already has the form its value is stored in, so only the separator is changed:
    // "12.5" becomes "12,5" for a user with a comma. Other texts are parsed and printed anew, and
    // unreadable ones are shown as stored.
    if (TDecimalTraits<V>::IsPlain(D.Text)) {
        std::string Text = D.Text;
        if (const std::size_t Point = Text.find('.'); Point != std::string::npos)
            Text[Point] = FormatSettings().DecimalSeparator;
        return Text;
    }
    V Value;
    return TDecimalTraits<V>::ParseStored(D.Text, Value) ? TDecimalTraits<V>::Text(Value) : D.Text;
}

template <class V> void TDecimalField<V>::SetAsString(const std::string& Value) {
    const std::string S = Trim(Value);
    if (S.empty()) {
        Clear();
        return;
    }
    V Parsed;
    if (!TDecimalTraits<V>::ParseUser(S, Parsed))
        ConvertError(Value, "BCD value");
    // Each number type goes to its own setter, so neither is converted on the way to StoreValue.
    if constexpr (std::is_same_v<V, Currency>)
        SetAsCurrency(Parsed);
    else
        SetAsBCD(Parsed);
}

template <class V> int32_t TDecimalField<V>::AsInteger() const {
    return static_cast<int32_t>(std::llround(AsFloat()));
}

template <class V> int64_t TDecimalField<V>::AsLargeInt() const {
    return std::llround(AsFloat());
}

template <class V> void TDecimalField<V>::CheckPrecision(int Digits) const {
    // Precision counts all digits and Size those after the point: with 10 and 2, eight are left
    // for the integer part, and 123456789 is refused.
    if (FPrecision > 0 && Digits > FPrecision - std::max(Size(), 0))
        throw EDatabaseError("Value of field '" + DisplayName() + "' is out of range");
}

template <class V> void TDecimalField<V>::StoreValue(const V& Value) {
    // The text is made once, for the check and for storing. Only integer digits are checked;
    // decimals beyond Size are not cut here.
    const std::string Text = TDecimalTraits<V>::StoredText(Value);
    // Without a precision there is nothing to check the digits against.
    if (FPrecision > 0)
        CheckPrecision(IntegerDigits(TDecimalTraits<V>::Decimal(Value, Text)));
    SetStoredText(Text);
}

template <class V> void TDecimalField<V>::GetText(std::string& Text, bool DisplayText) const {
    V Value;
    if (!GetValue(Value)) {
        Text.clear();
        return;
    }
    const std::string& Fmt = FormatFor(DisplayText);
    if (!Fmt.empty())
        Text = TDecimalTraits<V>::Formatted(Fmt, Value);
    else if (FCurrency)
        Text = CurrToStrF(TDecimalTraits<V>::AsCurrency(Value), DisplayText ? ffCurrency : ffFixed,
                          FormatSettings().CurrencyDecimals);
    else
        Text = TDecimalTraits<V>::Text(Value);
}

// The members are defined in this source file, so only the types instantiated here can be linked;
// another one needs a line here and its own TDecimalTraits.
template class TDecimalField<Currency>;
template class TDecimalField<TBcd>;

TBCDField::TBCDField(TComponent* AOwner) : TDecimalField<Currency>(AOwner, ftBCD) {
    // Four is also the number of decimals a Currency holds.
    SetSize(4);
}

void TBCDField::SetAsInteger(int32_t Value) {
    SetAsCurrency(Currency(Value));
}
void TBCDField::SetAsLargeInt(int64_t Value) {
    SetAsCurrency(Currency(Value));
}
double TBCDField::AsFloat() const {
    return AsCurrency().ToDouble();
}
void TBCDField::SetAsFloat(double Value) {
    SetAsCurrency(Currency(Value));
}

Currency TBCDField::AsCurrency() const {
    Currency V;
    // Asks the dataset for a ready Currency first and parses the text only if it has none. Null
    // leaves V as constructed.
    if (!StoredCurrency(V))
        GetValue(V);
    return V;
}

void TBCDField::SetAsCurrency(Currency Value) {
    StoreValue(Value);
}

TBcd TBCDField::AsBCD() const {
    return CurrToBcd(AsCurrency());
}
void TBCDField::SetAsBCD(const TBcd& Value) {
    SetAsCurrency(BcdToCurr(Value));
}

Variant TBCDField::Value() const {
    Currency V;
    return GetValue(V) ? Variant(V) : Null();
}

// Numbers go through the Variant's Currency form, not through a double as in TFloatField.
void TBCDField::SetValue(const Variant& Value) {
    if (IsNoValue(Value))
        Clear();
    else if (VarIsStr(Value))
        SetAsString(Value.AsString());
    else
        SetAsCurrency(Value.AsCurrency());
}

TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TDecimalField<TBcd>(AOwner, ftFMTBcd) {
    SetSize(8);
}

void TFMTBCDField::SetAsInteger(int32_t Value) {
    SetAsBCD(IntegerToBcd(Value));
}
void TFMTBCDField::SetAsLargeInt(int64_t Value) {
    SetAsBCD(IntegerToBcd(Value));
}
double TFMTBCDField::AsFloat() const {
    return BcdToDouble(AsBCD());
}
void TFMTBCDField::SetAsFloat(double Value) {
    // A decimal number has no digits for NaN or infinity.
    if (!std::isfinite(Value))
        throw EDatabaseError("Value of field '" + DisplayName() + "' is out of range");
    SetAsBCD(DoubleToBcd(Value));
}
Currency TFMTBCDField::AsCurrency() const {
    Currency V;
    // The dataset's Currency spares parsing a TBcd and converting it.
    return StoredCurrency(V) ? V : BcdToCurr(AsBCD());
}
void TFMTBCDField::SetAsCurrency(Currency Value) {
    SetAsBCD(CurrToBcd(Value));
}

TBcd TFMTBCDField::AsBCD() const {
    TBcd V;
    GetValue(V);
    return V;
}

void TFMTBCDField::SetAsBCD(const TBcd& Value) {
    StoreValue(Value);
}

Variant TFMTBCDField::Value() const {
    TBcd V;
    // The Variant carries a double, so digits beyond a double's precision are to be had only from
    // AsBCD and AsString.
    return GetValue(V) ? Variant(BcdToDouble(V)) : Null();
}

// Currency and integer Variants have their own ways into a TBcd and take them; other numbers pass
// through a double.
void TFMTBCDField::SetValue(const Variant& Value) {
    if (IsNoValue(Value))
        Clear();
    else if (VarIsStr(Value))
        SetAsString(Value.AsString());
    else if (VarType(Value) == varCurrency)
        SetAsCurrency(Value.AsCurrency());
    else if (VarType(Value) == varInteger || VarType(Value) == varInt64)
        SetAsLargeInt(Value.AsInt64());
    else
        SetAsFloat(Value.AsDouble());
}

// ---- Booleans ----

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner, ftBoolean) {}

void TBooleanField::SetDisplayValues(const std::string& Value) {
    FDisplayValues = Value;
    // "Yes;No" gives Yes and No. Without a semicolon the whole text is the true one and the false
    // one is empty; everything after the first semicolon belongs to the false text.
    const std::size_t At = Value.find(';');
    FTrueText = Value.substr(0, At);
    FFalseText = At == std::string::npos ? std::string() : Value.substr(At + 1);
}

namespace {

// "1"/"0" as stored; the runtime's texts and numbers as read elsewhere.
bool ParseBool(std::string_view Text, bool& Value) {
    if (Text == "1" || Text == "-1") {
        Value = true;
        return true;
    }
    if (Text == "0") {
        Value = false;
        return true;
    }
    return TryStrToBool(Text, Value);
}

} // namespace

bool TBooleanField::GetValue(bool& Value) const {
    const TFieldData& D = Data();
    if (D.IsNullOrEmpty())
        return false;
    if (!ParseBool(D.Text, Value))
        ConvertError(D.Text, "boolean value");
    return true;
}

std::string TBooleanField::AsString() const {
    bool V = false;
    if (!GetValue(V))
        return std::string();
    return V ? FTrueText : FFalseText;
}

void TBooleanField::SetAsString(const std::string& Value) {
    const std::string S = Trim(Value);
    if (S.empty()) {
        Clear();
        return;
    }
    // The display texts are tried before the stored forms, so they win: with display values "0;1"
    // a typed "0" means true. An empty one is skipped.
    bool V = false;
    if (!FTrueText.empty() && AnsiSameText(S, FTrueText))
        V = true;
    else if (!FFalseText.empty() && AnsiSameText(S, FFalseText))
        V = false;
    else if (!ParseBool(S, V))
        ConvertError(Value, "boolean value");
    SetAsBoolean(V);
}

int32_t TBooleanField::AsInteger() const {
    return AsBoolean() ? 1 : 0;
}
void TBooleanField::SetAsInteger(int32_t Value) {
    SetAsBoolean(Value != 0);
}

bool TBooleanField::AsBoolean() const {
    bool V = false;
    GetValue(V);
    return V;
}

void TBooleanField::SetAsBoolean(bool Value) {
    SetStoredText(Value ? "1" : "0");
}

Variant TBooleanField::Value() const {
    bool V = false;
    return GetValue(V) ? Variant(V) : Null();
}

void TBooleanField::SetValue(const Variant& Value) {
    if (IsNoValue(Value))
        Clear();
    else if (VarIsStr(Value))
        SetAsString(Value.AsString());
    else
        SetAsBoolean(Value.AsBoolean());
}

std::string TBooleanField::KeyOfData(const TFieldData& D) const {
    bool V = false;
    if (D.IsNullOrEmpty())
        return NullKey();
    // Stored "1", "-1" and whatever else reads as true share the key "1"; unreadable text is set
    // apart by the same leading byte as in the number fields.
    return ParseBool(D.Text, V) ? (V ? "1" : "0") : "\x02" + D.Text;
}

bool TBooleanField::KeyOfVariant(const Variant& V, std::string& Key) const {
    if (IsNoValue(V)) {
        Key = NullKey();
        return true;
    }
    bool B = false;
    if (VarIsStr(V)) {
        const std::string S = Trim(V.AsString());
        if (S.empty()) {
            Key = NullKey();
            return true;
        }
        // S is not empty here, so an empty display text cannot match. A match with the false text
        // leaves B at false and skips ParseBool.
        if (AnsiSameText(S, FTrueText))
            B = true;
        else if (!AnsiSameText(S, FFalseText) && !ParseBool(S, B))
            return false;
    } else if (VarIsNumeric(V)) {
        B = V.AsBoolean();
    } else {
        return false;
    }
    Key = B ? "1" : "0";
    return true;
}

// ---- Dates ----

TDateTimeField::TDateTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftDateTime) {}
TDateTimeField::TDateTimeField(TComponent* AOwner, TFieldType DataType)
    : TField(AOwner, DataType) {}
TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner, ftDate) {}
TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftTime) {}

void TDateTimeField::SetDisplayFormat(const std::string& Value) {
    FDisplayFormat = Value;
    PropertyChanged(deDataSetChange);
}

bool TDateTimeField::GetValue(TDateTime& Value) const {
    const TFieldData& D = Data();
    if (D.IsNullOrEmpty())
        return false;
    // Stored text is read only in the form DateTimeToNString writes; the user's date format is not
    // tried here.
    if (!Nstringutils::TryNStringToDateTime(D.Text, Value))
        ConvertError(D.Text, "date and time");
    return true;
}

// The step in which date, time and date-time fields differ when they show a value; AsString uses
// it, and so does GetText without a display format.
std::string TDateTimeField::FormatValue(TDateTime Value) const {
    return DateTimeToStr(Value);
}
std::string TDateField::FormatValue(TDateTime Value) const {
    return DateToStr(Value);
}
std::string TTimeField::FormatValue(TDateTime Value) const {
    return TimeToStr(Value);
}

std::string TDateTimeField::AsString() const {
    TDateTime V;
    return GetValue(V) ? FormatValue(V) : std::string();
}

void TDateTimeField::SetAsString(const std::string& Value) {
    const std::string S = Trim(Value);
    if (S.empty()) {
        Clear();
        return;
    }
    TDateTime V;
    // Typed text may be in either form; whichever is read, SetAsDateTime stores the one form.
    if (!TryStrToDateTime(S, V) && !Nstringutils::TryNStringToDateTime(S, V))
        ConvertError(Value, "date and time");
    SetAsDateTime(V);
}

double TDateTimeField::AsFloat() const {
    return AsDateTime().Value;
}
void TDateTimeField::SetAsFloat(double Value) {
    SetAsDateTime(TDateTime(Value));
}

TDateTime TDateTimeField::AsDateTime() const {
    TDateTime V;
    GetValue(V);
    return V;
}

void TDateTimeField::SetAsDateTime(TDateTime Value) {
    // The same Normalize and DateTimeToNString steps make the keys below; a change to one must be
    // made to all, or stored values and keys drift apart.
    SetStoredText(Nstringutils::DateTimeToNString(Normalize(Value)));
}

Variant TDateTimeField::Value() const {
    TDateTime V;
    return GetValue(V) ? Variant(V) : Null();
}

void TDateTimeField::SetValue(const Variant& Value) {
    if (IsNoValue(Value))
        Clear();
    else if (VarIsStr(Value))
        SetAsString(Value.AsString());
    else
        SetAsDateTime(Value.AsDateTime());
}

void TDateTimeField::GetText(std::string& Text, bool DisplayText) const {
    TDateTime V;
    if (!GetValue(V)) {
        Text.clear();
        return;
    }
    // The display format is not used for editing, so edit text stays in the FormatValue form.
    Text =
        DisplayText && !FDisplayFormat.empty() ? FormatDateTime(FDisplayFormat, V) : FormatValue(V);
}

std::string TDateTimeField::KeyOfData(const TFieldData& D) const {
    if (D.IsNullOrEmpty())
        return NullKey();
    TDateTime V;
    if (!Nstringutils::TryNStringToDateTime(D.Text, V))
        return "\x02" + D.Text;
    return Nstringutils::DateTimeToNString(Normalize(V));
}

bool TDateTimeField::KeyOfVariant(const Variant& V, std::string& Key) const {
    if (IsNoValue(V)) {
        Key = NullKey();
        return true;
    }
    TDateTime D;
    // Strings, numbers and dates all end in one text key, equal to that of the stored value for
    // the same moment. False means no date can be read from V.
    if (VarIsStr(V)) {
        const std::string S = Trim(V.AsString());
        if (S.empty()) {
            Key = NullKey();
            return true;
        }
        if (!TryStrToDateTime(S, D) && !Nstringutils::TryNStringToDateTime(S, D))
            return false;
    } else if (VarIsNumeric(V) || VarType(V) == varDate) {
        D = V.AsDateTime();
    } else {
        return false;
    }
    Key = Nstringutils::DateTimeToNString(Normalize(D));
    return true;
}

// ---- Blobs ----

TBlobField::TBlobField(TComponent* AOwner) : TBlobField(AOwner, ftBlob) {}
TBlobField::TBlobField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) {}
TMemoField::TMemoField(TComponent* AOwner) : TMemoField(AOwner, ftMemo) {}
TMemoField::TMemoField(TComponent* AOwner, TFieldType DataType) : TBlobField(AOwner, DataType) {}
TWideMemoField::TWideMemoField(TComponent* AOwner) : TMemoField(AOwner, ftWideMemo) {}

std::string TBlobField::AsString() const {
    return TField::AsString();
}
// Stored as given, with neither the trimming of the number fields nor the length check of the
// string fields.
void TBlobField::SetAsString(const std::string& Value) {
    SetStoredText(Value);
}
Variant TBlobField::Value() const {
    return IsNull() ? Null() : Variant(AsString());
}
void TBlobField::SetValue(const Variant& Value) {
    if (IsNoValue(Value))
        Clear();
    else
        SetAsString(Value.AsString());
}

// ---- Factory ----

TField* NewFieldOfType(TComponent* AOwner, TFieldType DataType) {
    // Types without a class of their own share one: word and auto-increment fields become
    // TIntegerField, fixed-length and unknown ones TStringField. The constructor used then sets
    // ftInteger or ftString as the type, not the one asked for.
    switch (DataType) {
    case ftWideString:
        return NewComponent<TWideStringField>(AOwner);
    case ftSmallint:
        return NewComponent<TSmallintField>(AOwner);
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return NewComponent<TIntegerField>(AOwner);
    case ftLargeint:
        return NewComponent<TLargeintField>(AOwner);
    case ftFloat:
        return NewComponent<TFloatField>(AOwner);
    case ftCurrency:
        return NewComponent<TCurrencyField>(AOwner);
    case ftBCD:
        return NewComponent<TBCDField>(AOwner);
    case ftFMTBcd:
        return NewComponent<TFMTBCDField>(AOwner);
    case ftBoolean:
        return NewComponent<TBooleanField>(AOwner);
    case ftDate:
        return NewComponent<TDateField>(AOwner);
    case ftTime:
        return NewComponent<TTimeField>(AOwner);
    case ftDateTime:
        return NewComponent<TDateTimeField>(AOwner);
    case ftBlob:
        return NewComponent<TBlobField>(AOwner);
    case ftMemo:
        return NewComponent<TMemoField>(AOwner);
    case ftWideMemo:
        return NewComponent<TWideMemoField>(AOwner);
    case ftUnknown:
    case ftString:
    case ftFixedChar:
        break;
    }
    return NewComponent<TStringField>(AOwner);
}

// ---- TFields ----

TField* TFields::Fields(int Index) const {
    if (Index < 0 || Index >= Count())
        DbDetail::ListIndexError(Index);
    return FList[static_cast<size_t>(Index)];
}

TField* TFields::FindField(std::string_view FieldName) const {
    // Up to seven fields are compared one by one. From eight on, an index by folded name is built
    // on the first lookup and kept until NamesChanged marks it stale.
    if (FList.size() < 8) {
        for (TField* F : FList)
            if (SameText(F->FieldName(), FieldName))
                return F;
        return nullptr;
    }
    if (!FNameIndexValid) {
        FNameIndex.clear();
        for (TField* F : FList)
            FNameIndex.emplace(FoldCase(F->FieldName()), F);
        FNameIndexValid = true;
    }
    // Folded into a buffer kept per thread: a lookup allocates nothing.
    thread_local std::string Folded;
    FoldCaseTo(FieldName, Folded);
    const auto It = FNameIndex.find(Folded);
    return It == FNameIndex.end() ? nullptr : It->second;
}

TField* TFields::FieldByName(std::string_view FieldName) const {
    TField* F = FindField(FieldName);
    if (F == nullptr)
        throw EDatabaseError("Field '" + std::string(FieldName) + "' not found");
    return F;
}

int TFields::IndexOf(const TField* Field) const {
    for (size_t I = 0; I < FList.size(); ++I)
        if (FList[I] == Field)
            return static_cast<int>(I);
    return -1;
}

void TFields::Clear() {
    if (FDataSet != nullptr)
        FDataSet->CheckInactive();
    // Freeing a field takes it out of FList through its destructor, which is what ends the loop.
    // Going from the back, no remaining field has to shift.
    while (!FList.empty())
        FList.back()->Free();
}

void TFields::Add(TField* Field) {
    FList.push_back(Field);
    NamesChanged();
}

void TFields::Remove(TField* Field) {
    const int I = IndexOf(Field);
    if (I >= 0)
        FList.erase(FList.begin() + I);
    NamesChanged();
}

void TFields::NamesChanged() {
    // The index is rebuilt at the next lookup that needs it; the new generation lets a holder of
    // an older number see that the list changed.
    FNameIndexValid = false;
    FGeneration = NewGeneration();
}

uint64_t TFields::NewGeneration() {
    // One counter serves all lists in the process, so two lists do not share a generation; the
    // first number given out is 1.
    static std::atomic<uint64_t> Last{0};
    return ++Last;
}

void TFields::Move(TField* Field, int NewIndex) {
    const int I = IndexOf(Field);
    if (I < 0)
        return;
    // Count is at least 1, since the field was found. The index is the place after the move: in A,
    // B, C moving A to 1 takes it out, leaving B, C, and puts it back between them.
    NewIndex = std::clamp(NewIndex, 0, Count() - 1);
    FList.erase(FList.begin() + I);
    FList.insert(FList.begin() + NewIndex, Field);
    // Only the order changed, so the name index, which holds pointers and not positions, stays
    // valid.
    FGeneration = NewGeneration();
}
