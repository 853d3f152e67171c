#pragma once
// Fields, data sets and data sources: what every data set shares, whatever
// holds its records.
//
// A field's value is kept as the text that travels in record XML plus a null
// flag (TFieldData): numbers with '.' as the decimal separator, Booleans as
// "1"/"0", dates as the kernel's date text (Nstringutils). The typed accessors
// convert; AsString and the display texts speak the user's locale.

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Component.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TDataSet;
class TDataSource;
class TField;

class EDatabaseError : public Exception {
    using Exception::Exception;
};

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftFMTBcd,
    ftWideMemo,
};

// The runtime's name of a field type ("String", "Largeint", "FMTBcd", ...).
std::string FieldTypeName(TFieldType DataType);

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

// A small set of enumeration values: TFieldKinds{fkCalculated, fkLookup}.
template <class E> class TSmallSet {
public:
    TSmallSet() = default;
    TSmallSet(std::initializer_list<E> Items) {
        for (E Item : Items)
            Include(Item);
    }
    bool Contains(E Item) const { return (FBits & Bit(Item)) != 0; }
    void Include(E Item) { FBits |= Bit(Item); }
    void Exclude(E Item) { FBits &= ~Bit(Item); }
    bool Empty() const { return FBits == 0; }
    friend bool operator==(TSmallSet A, TSmallSet B) { return A.FBits == B.FBits; }

private:
    static unsigned Bit(E Item) { return 1u << static_cast<unsigned>(Item); }
    unsigned FBits = 0;
};

using TFieldKinds = TSmallSet<TFieldKind>;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter };

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSmallSet<TLocateOption>;

// What a post-error handler wants done with the failed post.
enum TDataAction { daFail, daAbort, daRetry };

enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    deFocusControl,
};

// One value: its XML text and whether it is null. A missing attribute reads
// as null; an empty text is a value of its own in storage but counts as null
// for every field (IsNull).
struct TFieldData {
    std::string Text;
    bool Null = true;

    bool IsNullOrEmpty() const { return Null || Text.empty(); }
    friend bool operator==(const TFieldData&, const TFieldData&) = default;
};

// A position in a data set that survives inserts and deletes of other rows:
// the record's stable identifier. Null when taken on no record.
class TBookmark {
public:
    TBookmark() = default;
    explicit TBookmark(int64_t Id) : FId(Id) {}
    bool IsNull() const { return FId < 0; }
    int64_t Id() const { return FId; }
    friend bool operator==(TBookmark, TBookmark) = default;

private:
    int64_t FId = -1;
};

using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, std::string& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const std::string& Text)>;

// ---- Fields ----

// One column of a data set: its definition (name, type, size, labels,
// formats, kind, lookup definition) and access to its value in the data set's
// current record. Owned by its owner component (the data set itself for
// fields it made at Open, which it frees at Close); listed in its data set's
// Fields, which it leaves when freed.
class TField : public TComponent {
public:
    ~TField() override;
    std::string ClassName() const override { return "TField"; }

    TDataSet* DataSet() const { return FDataSet; }
    // Adds the field to the end of DataSet's fields (leaving its former one).
    // A data set that is open refuses new fields.
    void SetDataSet(TDataSet* Value);

    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value);
    TFieldType DataType() const { return FDataType; }
    // Characters for text fields, decimals for BCD fields.
    int Size() const { return FSize; }
    void SetSize(int Value) { FSize = Value; }
    bool Required() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // The field name until a label is given.
    std::string DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const std::string& Value);
    std::string DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const;
    void SetDisplayWidth(int Value) { FDisplayWidth = Value; }
    // Position among the data set's fields; -1 without a data set.
    int Index() const;
    void SetIndex(int Value);
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind Value);
    bool Calculated() const { return FFieldKind == fkCalculated; }
    bool Lookup() const { return FFieldKind == fkLookup; }
    // The column of the data set's records the field reads; -1 when unbound.
    int FieldNo() const { return FFieldNo; }

    // Lookup definition: the value of LookupResultField in the record of
    // LookupDataSet whose LookupKeyFields equal this data set's KeyFields.
    TDataSet* LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* Value);
    const std::string& LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const std::string& Value) { FLookupKeyFields = Value; }
    const std::string& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const std::string& Value) { FLookupResultField = Value; }
    const std::string& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const std::string& Value) { FKeyFields = Value; }

    // ---- Value of the current record ----
    // Setting outside edit or insert state raises EDatabaseError (calculated
    // and lookup fields are also set while the data set calculates).
    bool IsNull() const;
    void Clear() { SetData(TFieldData{}); }
    // The stored text and null flag, unconverted.
    TFieldData Data() const;
    void SetData(TFieldData Value);

    virtual std::string AsString() const;
    virtual void SetAsString(const std::string& Value);
    virtual int32_t AsInteger() const;
    virtual void SetAsInteger(int32_t Value);
    virtual int64_t AsLargeInt() const;
    virtual void SetAsLargeInt(int64_t Value);
    virtual double AsFloat() const;
    virtual void SetAsFloat(double Value);
    virtual Currency AsCurrency() const;
    virtual void SetAsCurrency(Currency Value);
    virtual TBcd AsBCD() const;
    virtual void SetAsBCD(const TBcd& Value);
    virtual bool AsBoolean() const;
    virtual void SetAsBoolean(bool Value);
    virtual TDateTime AsDateTime() const;
    virtual void SetAsDateTime(TDateTime Value);
    // Null for a null value, otherwise the value in the variant kind of the field's type.
    virtual Variant Value() const;
    // Null and Empty clear the field.
    virtual void SetValue(const Variant& Value);
    Variant AsVariant() const { return Value(); }
    void SetAsVariant(const Variant& V) { SetValue(V); }

    // The texts a control shows: through OnGetText when set, otherwise the
    // field's own formatting (DisplayFormat / EditFormat for numbers and dates).
    std::string Text() const { return GetTextOf(false); }
    std::string DisplayText() const { return GetTextOf(true); }
    // Through OnSetText when set, otherwise SetAsString.
    void SetText(const std::string& Value);

    // Asks the data set's controls to focus the one that shows this field.
    void FocusControl();

    // ---- Comparison keys (data sets' Locate and Lookup) ----
    // A text by which equal values of this field are equal (numbers by value,
    // texts as they are); null and empty give one key of their own.
    virtual std::string KeyOfData(const TFieldData& Data) const;
    // The key of V taken as a value of this field; false when V is none.
    virtual bool KeyOfVariant(const Variant& V, std::string& Key) const;
    // The key that stands for null.
    static const std::string& NullKey();

    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    TFieldNotifyEvent OnChange;
    // Runs with the new value in place; raising refuses it.
    TFieldNotifyEvent OnValidate;

protected:
    TField(TComponent* AOwner, TFieldType DataType);

    // The text of a value under the field's own formatting, before OnGetText.
    virtual void GetText(std::string& Text, bool DisplayText) const;
    // Stores a non-null text (the caller has put it in the stored form).
    void SetStoredText(std::string Value) { SetData(TFieldData{std::move(Value), false}); }
    // The value as its source keeps it, when the source keeps it as an exact
    // Currency (see TDataSet::InternalFieldCurrency); false: read the text.
    bool StoredCurrency(Currency& Value) const;
    [[noreturn]] void AccessError(const std::string& TypeName) const;
    // Tells an open data set's controls that the field's look changed.
    void PropertyChanged(TDataEvent Event);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TDataSet;
    friend class TFields;

    std::string GetTextOf(bool DisplayText) const;

    TDataSet* FDataSet = nullptr;
    std::string FFieldName;
    TFieldType FDataType;
    int FSize = 0;
    bool FRequired = false;
    bool FReadOnly = false;
    bool FVisible = true;
    std::string FDisplayLabel;
    int FDisplayWidth = 0;
    TFieldKind FFieldKind = fkData;
    int FFieldNo = -1;
    int FCalcIndex = -1;
    TDataSet* FLookupDataSet = nullptr;
    std::string FLookupKeyFields;
    std::string FLookupResultField;
    std::string FKeyFields;
};

// Texts; Size is the most characters a value may have (0, the default: no
// limit); a longer value is refused with EDatabaseError.
class TStringField : public TField {
public:
    explicit TStringField(TComponent* AOwner);
    std::string ClassName() const override { return "TStringField"; }

    std::string AsString() const override;
    void SetAsString(const std::string& Value) override;
    int32_t AsInteger() const override;
    void SetAsInteger(int32_t Value) override;
    int64_t AsLargeInt() const override;
    void SetAsLargeInt(int64_t Value) override;
    double AsFloat() const override;
    void SetAsFloat(double Value) override;
    Currency AsCurrency() const override;
    void SetAsCurrency(Currency Value) override;
    TBcd AsBCD() const override;
    bool AsBoolean() const override;
    void SetAsBoolean(bool Value) override;
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime Value) override;
    Variant Value() const override;
    void SetValue(const Variant& Value) override;
    std::string KeyOfData(const TFieldData& Data) const override;
    bool KeyOfVariant(const Variant& V, std::string& Key) const override;

protected:
    TStringField(TComponent* AOwner, TFieldType DataType);
};

class TWideStringField : public TStringField {
public:
    explicit TWideStringField(TComponent* AOwner);
    std::string ClassName() const override { return "TWideStringField"; }
};

// Numbers: DisplayFormat and EditFormat are FormatFloat patterns.
class TNumericField : public TField {
public:
    std::string ClassName() const override { return "TNumericField"; }
    const std::string& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const std::string& Value);
    const std::string& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const std::string& Value) { FEditFormat = Value; }

    std::string KeyOfData(const TFieldData& Data) const override;
    bool KeyOfVariant(const Variant& V, std::string& Key) const override;

protected:
    TNumericField(TComponent* AOwner, TFieldType DataType);
    // The pattern for the text asked for: DisplayFormat for display, else
    // EditFormat; empty when none applies.
    const std::string& FormatFor(bool DisplayText) const;

private:
    std::string FDisplayFormat;
    std::string FEditFormat;
};

// 64-bit integers; TIntegerField narrows them to 32 bits.
class TLargeintField : public TNumericField {
public:
    explicit TLargeintField(TComponent* AOwner);
    std::string ClassName() const override { return "TLargeintField"; }

    std::string AsString() const override;
    void SetAsString(const std::string& Value) override;
    int32_t AsInteger() const override;
    void SetAsInteger(int32_t Value) override;
    int64_t AsLargeInt() const override;
    void SetAsLargeInt(int64_t Value) override;
    double AsFloat() const override;
    void SetAsFloat(double Value) override;
    Currency AsCurrency() const override;
    void SetAsCurrency(Currency Value) override;
    TBcd AsBCD() const override;
    void SetAsBCD(const TBcd& Value) override;
    bool AsBoolean() const override;
    void SetAsBoolean(bool Value) override;
    Variant Value() const override;
    void SetValue(const Variant& Value) override;

protected:
    TLargeintField(TComponent* AOwner, TFieldType DataType);
    void GetText(std::string& Text, bool DisplayText) const override;
    // The stored value; false when null. Text that is no integer raises EConvertError.
    bool GetValue(int64_t& Value) const;
};

class TIntegerField : public TLargeintField {
public:
    explicit TIntegerField(TComponent* AOwner);
    std::string ClassName() const override { return "TIntegerField"; }
    Variant Value() const override;

protected:
    TIntegerField(TComponent* AOwner, TFieldType DataType);
};

class TSmallintField : public TIntegerField {
public:
    explicit TSmallintField(TComponent* AOwner);
    std::string ClassName() const override { return "TSmallintField"; }
};

// Doubles. Precision is the count of significant digits of the plain text;
// with Currency set the text is money (ffCurrency for display, ffFixed for edit).
class TFloatField : public TNumericField {
public:
    explicit TFloatField(TComponent* AOwner);
    std::string ClassName() const override { return "TFloatField"; }

    int Precision() const { return FPrecision; }
    void SetPrecision(int Value) { FPrecision = Value < 2 ? 2 : (Value > 15 ? 15 : Value); }
    bool IsCurrency() const { return FCurrency; }
    void SetCurrency(bool Value) { FCurrency = Value; }

    std::string AsString() const override;
    void SetAsString(const std::string& Value) override;
    int32_t AsInteger() const override;
    void SetAsInteger(int32_t Value) override;
    int64_t AsLargeInt() const override;
    void SetAsLargeInt(int64_t Value) override;
    double AsFloat() const override;
    void SetAsFloat(double Value) override;
    ::Currency AsCurrency() const override;
    void SetAsCurrency(::Currency Value) override;
    TBcd AsBCD() const override;
    void SetAsBCD(const TBcd& Value) override;
    Variant Value() const override;
    void SetValue(const Variant& Value) override;

protected:
    TFloatField(TComponent* AOwner, TFieldType DataType);
    void GetText(std::string& Text, bool DisplayText) const override;
    bool GetValue(double& Value) const;

private:
    int FPrecision = 15;
    bool FCurrency = false;
};

class TCurrencyField : public TFloatField {
public:
    explicit TCurrencyField(TComponent* AOwner);
    std::string ClassName() const override { return "TCurrencyField"; }
};

// What the two decimal fields share, V being the number they keep (Currency
// or TBcd): the stored text, Precision (0: unchecked) and the currency flag,
// reading the number and showing it. Size is the count of decimals; a value
// whose integer digits do not fit Precision - Size is refused with
// EDatabaseError.
template <class V> class TDecimalField : public TNumericField {
public:
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value) { FPrecision = Value; }
    bool IsCurrency() const { return FCurrency; }
    void SetCurrency(bool Value) { FCurrency = Value; }

    std::string AsString() const override;
    // Blank text clears the field.
    void SetAsString(const std::string& Value) override;
    // Rounded half away from zero.
    int32_t AsInteger() const override;
    int64_t AsLargeInt() const override;

protected:
    TDecimalField(TComponent* AOwner, TFieldType DataType) : TNumericField(AOwner, DataType) {}
    void GetText(std::string& Text, bool DisplayText) const override;
    // False for a null field; EConvertError for a stored text that is no number.
    bool GetValue(V& Value) const;
    // The value, checked against Precision, as the field's stored text.
    void StoreValue(const V& Value);
    // Refuses a value of IntegerDigits integer digits that Precision does not allow.
    void CheckPrecision(int IntegerDigits) const;

private:
    int FPrecision = 0;
    bool FCurrency = false;
};

extern template class TDecimalField<Currency>;
extern template class TDecimalField<TBcd>;

// Fixed-point money (four decimals at most).
class TBCDField : public TDecimalField<Currency> {
public:
    explicit TBCDField(TComponent* AOwner);
    std::string ClassName() const override { return "TBCDField"; }

    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    double AsFloat() const override;
    void SetAsFloat(double Value) override;
    Currency AsCurrency() const override;
    void SetAsCurrency(Currency Value) override;
    TBcd AsBCD() const override;
    void SetAsBCD(const TBcd& Value) override;
    Variant Value() const override;
    void SetValue(const Variant& Value) override;
};

// Exact decimals of up to 38 digits; Size is the scale.
class TFMTBCDField : public TDecimalField<TBcd> {
public:
    explicit TFMTBCDField(TComponent* AOwner);
    std::string ClassName() const override { return "TFMTBCDField"; }

    void SetAsInteger(int32_t Value) override;
    void SetAsLargeInt(int64_t Value) override;
    double AsFloat() const override;
    void SetAsFloat(double Value) override;
    Currency AsCurrency() const override;
    void SetAsCurrency(Currency Value) override;
    TBcd AsBCD() const override;
    void SetAsBCD(const TBcd& Value) override;
    Variant Value() const override;
    void SetValue(const Variant& Value) override;
};

// Stored as "1"/"0"; the texts are DisplayValues ("True;False" until set).
class TBooleanField : public TField {
public:
    explicit TBooleanField(TComponent* AOwner);
    std::string ClassName() const override { return "TBooleanField"; }

    const std::string& DisplayValues() const { return FDisplayValues; }
    // "Да;Нет": the texts for true and false (either may be empty).
    void SetDisplayValues(const std::string& Value);

    std::string AsString() const override;
    void SetAsString(const std::string& Value) override;
    int32_t AsInteger() const override;
    void SetAsInteger(int32_t Value) override;
    int64_t AsLargeInt() const override { return AsInteger(); }
    bool AsBoolean() const override;
    void SetAsBoolean(bool Value) override;
    Variant Value() const override;
    void SetValue(const Variant& Value) override;
    std::string KeyOfData(const TFieldData& Data) const override;
    bool KeyOfVariant(const Variant& V, std::string& Key) const override;

protected:
    bool GetValue(bool& Value) const;

private:
    std::string FDisplayValues = "True;False";
    std::string FTrueText = "True";
    std::string FFalseText = "False";
};

// Moments, stored as the kernel's date text; DisplayFormat is a
// FormatDateTime pattern.
class TDateTimeField : public TField {
public:
    explicit TDateTimeField(TComponent* AOwner);
    std::string ClassName() const override { return "TDateTimeField"; }

    const std::string& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const std::string& Value);

    std::string AsString() const override;
    void SetAsString(const std::string& Value) override;
    double AsFloat() const override;
    void SetAsFloat(double Value) override;
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime Value) override;
    Variant Value() const override;
    void SetValue(const Variant& Value) override;
    std::string KeyOfData(const TFieldData& Data) const override;
    bool KeyOfVariant(const Variant& V, std::string& Key) const override;

protected:
    TDateTimeField(TComponent* AOwner, TFieldType DataType);
    void GetText(std::string& Text, bool DisplayText) const override;
    bool GetValue(TDateTime& Value) const;
    // The value as this kind keeps it (a date field drops the time).
    virtual TDateTime Normalize(TDateTime Value) const { return Value; }
    virtual std::string FormatValue(TDateTime Value) const;

private:
    std::string FDisplayFormat;
};

class TDateField : public TDateTimeField {
public:
    explicit TDateField(TComponent* AOwner);
    std::string ClassName() const override { return "TDateField"; }

protected:
    TDateTime Normalize(TDateTime Value) const override { return DateOf(Value); }
    std::string FormatValue(TDateTime Value) const override;
};

class TTimeField : public TDateTimeField {
public:
    explicit TTimeField(TComponent* AOwner);
    std::string ClassName() const override { return "TTimeField"; }

protected:
    TDateTime Normalize(TDateTime Value) const override { return TimeOf(Value); }
    std::string FormatValue(TDateTime Value) const override;
};

// Long texts and binary data kept as text (binary as base64).
class TBlobField : public TField {
public:
    explicit TBlobField(TComponent* AOwner);
    std::string ClassName() const override { return "TBlobField"; }
    std::string AsString() const override;
    void SetAsString(const std::string& Value) override;
    Variant Value() const override;
    void SetValue(const Variant& Value) override;

protected:
    TBlobField(TComponent* AOwner, TFieldType DataType);
};

class TMemoField : public TBlobField {
public:
    explicit TMemoField(TComponent* AOwner);
    std::string ClassName() const override { return "TMemoField"; }

protected:
    TMemoField(TComponent* AOwner, TFieldType DataType);
};

class TWideMemoField : public TMemoField {
public:
    explicit TWideMemoField(TComponent* AOwner);
    std::string ClassName() const override { return "TWideMemoField"; }
};

// A new field of the kind that holds DataType, owned by AOwner (ftUnknown and
// other types without a kind of their own give a string field).
TField* NewFieldOfType(TComponent* AOwner, TFieldType DataType);

// The fields of one data set, in order. Does not own them: each belongs to
// its owner component. Lookups by name ignore case.
class TFields {
public:
    explicit TFields(TDataSet* ADataSet) : FDataSet(ADataSet) {}
    TFields(const TFields&) = delete;
    TFields& operator=(const TFields&) = delete;

    int Count() const { return static_cast<int>(FList.size()); }
    // EListError for a bad index.
    TField* Fields(int Index) const;
    TField* operator[](int Index) const { return Fields(Index); }
    TField* FindField(std::string_view FieldName) const;
    // EDatabaseError "Field 'X' not found".
    TField* FieldByName(std::string_view FieldName) const;
    int IndexOf(const TField* Field) const;
    TDataSet* DataSet() const { return FDataSet; }
    // Frees every field (the data set must be closed).
    void Clear();
    // Another number whenever a field is added, removed, renamed or moved,
    // never the same for two lists: fields found by name or position stay
    // valid while it stays.
    uint64_t Generation() const { return FGeneration; }

    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

private:
    friend class TDataSet;
    friend class TField;

    void Add(TField* Field);
    void Remove(TField* Field);
    void Move(TField* Field, int NewIndex);
    void NamesChanged();
    static uint64_t NewGeneration();

    TDataSet* FDataSet;
    std::vector<TField*> FList;
    mutable std::unordered_map<std::string, TField*> FNameIndex;
    mutable bool FNameIndexValid = false;
    uint64_t FGeneration = NewGeneration();
};

// ---- Data sets ----

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;
using TDataSetErrorEvent =
    std::function<void(TDataSet* DataSet, Exception& E, TDataAction& Action)>;

// The behaviour every data set shares: opening and closing, the cursor over
// its records (filtered by OnFilterRecord when Filtered), editing through an
// edit buffer, calculated and lookup fields per current record, bookmarks,
// Locate and Lookup, events and the notification of its data sources.
//
// A descendant supplies the records (see the Internal… operations): it lists
// them in its order as handles, gives the stored values of a handle, and
// stores posted and deleted records. It reports every change of its records
// at once (the Source… operations): the data set mends its view for a change
// of one record and re-reads all of them, when next needed, for any other;
// handles are valid until then.
//
// Owns the fields it made at Open (default fields) through the component
// tree; fields made by code belong to their owners. Freeing the data set
// closes it without events and drops it from its data sources.
class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;
    std::string ClassName() const override { return "TDataSet"; }

    // ---- Opening ----
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool Value);
    TDataSetState State() const { return FState; }
    // True for dsEdit and dsInsert.
    bool Editing() const { return FState == dsEdit || FState == dsInsert; }
    // Fields were made by the data set at Open (none had been added by code).
    bool DefaultFields() const { return FDefaultFields; }

    // ---- Fields ----
    TFields& Fields() { return FFields; }
    const TFields& Fields() const { return FFields; }
    int FieldCount() const { return FFields.Count(); }
    TField* FindField(std::string_view FieldName) const { return FFields.FindField(FieldName); }
    TField* FieldByName(std::string_view FieldName) const { return FFields.FieldByName(FieldName); }

    // ---- Cursor ----
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // The number of records actually moved.
    int MoveBy(int Distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    // One-based position of the current record; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int Value);
    // The records that pass the filter (a record being inserted is not counted).
    int RecordCount() const;

    // ---- Editing ----
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a modified edit, cancels an unmodified one.
    void CheckBrowseMode();
    // Lets the controls write their pending text into the fields.
    void UpdateRecord();
    bool Modified() const { return FModified; }
    // Re-reads the records and shows them again on the same record.
    void Refresh();

    // ---- Search ----
    // KeyFields is a ";"-list; KeyValues one value per key field (a variant
    // array for several). Numbers compare by value, texts exactly unless
    // loCaseInsensitive, a text key with loPartialKey as a prefix; Null
    // finds null or empty values. Posts or cancels a pending edit first, then
    // moves to the first match and returns true.
    bool Locate(const std::string& KeyFields, const Variant& KeyValues,
                TLocateOptions Options = {});
    bool Locate(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                TLocateOptions Options = {});
    // The ResultFields values (a variant array for several) of the first
    // record whose KeyFields equal KeyValues (as Locate without options);
    // Null when none does. Reads the stored values; does not move and leaves
    // a pending edit alone.
    Variant Lookup(const std::string& KeyFields, const Variant& KeyValues,
                   const std::string& ResultFields);
    Variant Lookup(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                   const std::string& ResultFields);

    // ---- Bookmarks ----
    TBookmark GetBookmark() const;
    // EDatabaseError "Record not found" when the record is gone or filtered out.
    void GotoBookmark(const TBookmark& Bookmark);
    bool BookmarkValid(const TBookmark& Bookmark) const;
    // Bookmarks are values; kept for the system's calling pattern.
    void FreeBookmark(const TBookmark&) {}
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmark& Value) { GotoBookmark(Value); }

    // ---- Filter ----
    bool Filtered() const { return FFiltered; }
    // Switching re-reads the records and moves to the first.
    void SetFiltered(bool Value);

    // ---- Controls ----
    // Nested; while disabled the data sources hear nothing, and the last
    // EnableControls sends one change.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }
    int DataSourceCount() const { return static_cast<int>(FDataSources.size()); }
    TDataSource* DataSources(int Index) const {
        return FDataSources.at(static_cast<size_t>(Index));
    }

    // ---- Events ----
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, OnNewRecord;
    TDataSetNotifyEvent BeforeEdit, AfterEdit, BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforeScroll, AfterScroll, BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnCalcFields;
    TFilterRecordEvent OnFilterRecord;
    TDataSetErrorEvent OnPostError;

protected:
    // ---- What a descendant supplies ----
    // Binds the fields to the record columns (FieldNo); when the data set has
    // no fields, makes default ones first (AddDefaultField).
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // Every record, in the data set's order, as handles (>= 0).
    virtual void InternalGetRecords(std::vector<int32_t>& Handles) = 0;
    virtual int64_t InternalRecordId(int32_t Handle) const = 0;
    // The stored value of a column of a record.
    virtual TFieldData InternalFieldData(int32_t Handle, int FieldNo) const = 0;
    // Whether that value is null or empty, for sources that tell it without the text.
    virtual bool InternalFieldIsNull(int32_t Handle, int FieldNo) const {
        return InternalFieldData(Handle, FieldNo).IsNullOrEmpty();
    }
    // The value as Currency when the source keeps it as a number Currency
    // holds exactly, the value its text reads as; false otherwise.
    virtual bool InternalFieldCurrency(int32_t /*Handle*/, int /*FieldNo*/, Currency& /*Value*/) const {
        return false;
    }
    // Columns of a record: the size of the edit buffer.
    virtual int InternalColumnCount() const = 0;
    // Stores a record (Id -1: a new one) and returns its identifier.
    virtual int64_t InternalPost(int64_t Id, const std::vector<TFieldData>& Buffer) = 0;
    virtual void InternalDelete(int64_t Id) = 0;
    // Re-reads the source for Refresh.
    virtual void InternalRefresh() {}

    // Re-reads the descendant's records when next needed ...
    void SourceChanged();
    // ... or mends the view in place when one record changed: its values
    // (it may have to leave the view or move), or it was added after all
    // others, or it went (later handles move down by one).
    // OrderKept: the change touched nothing the order reads.
    void SourceRecordChanged(int32_t Handle, bool OrderKept = false);
    void SourceRecordAppended(int32_t Handle);
    void SourceRecordDeleted(int32_t Handle);
    // The source's changes are over: tell the data sources (unless they came
    // from this data set's own post or delete, which tells them itself).
    void SourceUpdated();
    // Records the descendant keeps out of view whatever Filtered says; every
    // record passes unless HasRecordFilter.
    virtual bool HasRecordFilter() const { return false; }
    virtual bool InternalAcceptRecord(int32_t /*Handle*/) const { return true; }
    // The descendant's order of two records of the view (<0 when A comes
    // first); records of equal keys keep the order of their handles.
    virtual int InternalCompare(int32_t A, int32_t B) const { return A < B ? -1 : (A > B ? 1 : 0); }
    // A field the data set owns and frees at Close.
    TField* AddDefaultField(const std::string& FieldName, TFieldType DataType, int Size,
                            bool Required);
    static void BindField(TField* Field, int FieldNo) { Field->FFieldNo = FieldNo; }
    // Closes without Before/AfterClose (descendants call it from their destructors).
    void CloseQuietly();
    // The descendant's handle of the current record; -1 when there is none
    // (also while a new record is being inserted).
    int32_t CurrentRecordHandle() const;
    // Runs Action with each record that passes the filter read as the
    // current one (fields read it; calculated fields are computed for it).
    void ForEachRecord(const std::function<void()>& Action);

    void DataEvent(TDataEvent Event, TField* Field = nullptr, int Info = 0);
    [[noreturn]] void DatabaseError(const std::string& Message) const;
    void CheckActive() const;
    void CheckInactive() const;

private:
    friend class TField;
    friend class TFields;
    friend class TDataSource;

    static constexpr int32_t kNoHandle = -1;

    // Fields and buffers.
    TFieldData ReadFieldData(const TField* Field) const;
    // The record a data field's value is read from in the source, or
    // kNoHandle when it comes from a buffer or from nowhere.
    int32_t SourceHandleOf(const TField* Field) const;
    bool ReadFieldIsNull(const TField* Field) const;
    bool ReadStoredCurrency(const TField* Field, Currency& Value) const;
    void WriteFieldData(TField* Field, TFieldData Value);
    void FieldListChanged();
    void AssignCalcIndexes();
    bool HasCalcFields() const { return FCalcFieldCount > 0; }
    void CalculateFields();
    void CalculateLookupField(TField* Field);
    void RecalcCurrent();
    std::vector<TFieldData>& CalcBuffer() const;

    // The view of the records.
    void EnsureView() const;
    void RebuildView();
    void InvalidateView();
    bool AcceptRecord(int32_t Handle);
    int32_t CurrentHandle() const;
    void SetCurrent(int Position);
    // The record Id when the view still has it, else the one that took its place.
    void SetCurrentOrNeighbour(int64_t Id);
    bool Filtering() const { return FFiltered && OnFilterRecord; }
    int ViewPositionOfId(int64_t Id) const;
    int FindRecord(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                   TLocateOptions Options);
    std::vector<Variant> SplitKeyValues(const std::vector<TField*>& Fields,
                                        const Variant& KeyValues) const;
    std::vector<TField*> FieldList(const std::string& Names) const;

    void BeginInsertAppend(bool Append);
    void DropInsertPlaceholder();
    // Forgets the edit buffer: no longer editing, nothing modified.
    void ClearEditBuffer();
    // After a post or a delete: browsing again, on a record unless none is left.
    void SettleInBrowse();
    void CheckRequiredFields();
    void SetState(TDataSetState Value);
    void DoEvent(const TDataSetNotifyEvent& Event) {
        if (Event)
            Event(this);
    }
    void DoBeforeScroll() { DoEvent(BeforeScroll); }
    void DoAfterScroll() { DoEvent(AfterScroll); }
    void AddDataSource(TDataSource* Source);
    void RemoveDataSource(TDataSource* Source);

    TFields FFields;
    std::vector<TDataSource*> FDataSources;
    TDataSetState FState = dsInactive;
    bool FDefaultFields = false;
    bool FFiltered = false;
    bool FModified = false;
    int FDisableCount = 0;
    TDataSetState FDisableState = dsInactive;
    TDataEvent FEnableEvent = deDataSetChange;

    // Records in view order (filtered); kNoHandle marks the record being inserted.
    mutable std::vector<int32_t> FView;
    mutable bool FViewValid = false;
    bool FRebuilding = false;
    bool FPosting = false;
    int FCur = -1;
    int64_t FCurId = -1;
    bool FBof = true;
    bool FEof = true;
    int FInsertPos = 0;
    // Where this data set's own post put its record in the view (-1: not known).
    int FPostedPos = -1;
    mutable std::unordered_map<int64_t, int> FViewPos;
    mutable bool FViewPosValid = false;
    // Lookup and Locate: per ";"-list of fields and case rule, key -> position.
    std::unordered_map<std::string, std::unordered_map<std::string, int>> FKeyCache;
    // FieldList's answers while the fields stay those of FFieldListsGeneration
    // (lookup fields ask for their keys on every record).
    mutable std::unordered_map<std::string, std::vector<TField*>> FFieldLists;
    mutable uint64_t FFieldListsGeneration = 0;

    // The edit buffer (columns) while editing or inserting.
    bool FEditActive = false;
    int64_t FEditId = -1;
    std::vector<TFieldData> FEditBuffer;
    // Calculated values of the current record, and of a record read aside
    // (filter, Locate, Lookup) while FReadHandle is set.
    int FCalcFieldCount = 0;
    mutable std::vector<TFieldData> FCalcBuffer;
    mutable std::vector<TFieldData> FAsideCalcBuffer;
    // The current record's values changed under it: calculate again before reading.
    mutable bool FCalcDirty = false;
    int32_t FReadHandle = kNoHandle;
};

// ---- Data sources and links ----

// What a control (or a grid) keeps to hear from a data set through a data
// source. Not owned by the data source; detaches itself when destroyed and is
// detached when its data source goes.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    TDataSet* DataSet() const;
    // The data source is enabled and its data set open.
    bool Active() const { return FActive; }
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // Puts the data set into edit state when the data source allows it; true when editing.
    bool Edit();
    // Calls UpdateData (without RecordChanged echoing back).
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int /*Distance*/) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField* /*Field*/) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    // Field is null when the whole record changed.
    virtual void RecordChanged(TField* /*Field*/) {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    void DataEvent(TDataEvent Event, TField* Field, int Info);
    void UpdateState();

    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
};

using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;

// Connects one data set to the controls (data links) that show it, and
// passes the data set's events on as its own. Holds no records. Owned by its
// owner; dropped by its data set and links when freed, and drops its data set
// when that is freed.
class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* AOwner);
    ~TDataSource() override;
    std::string ClassName() const override { return "TDataSource"; }

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool Value) { FAutoEdit = Value; }
    // The data set's state, dsInactive without one or while disabled.
    TDataSetState State() const { return FState; }
    // Puts the data set into edit state when AutoEdit and browsing.
    void Edit();

    int DataLinkCount() const { return static_cast<int>(FDataLinks.size()); }
    TDataLink* DataLinks(int Index) const { return FDataLinks.at(static_cast<size_t>(Index)); }

    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;
    TNotifyEvent OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;

    void DataEvent(TDataEvent Event, TField* Field, int Info);
    void UpdateState();
    void AddDataLink(TDataLink* Link);
    void RemoveDataLink(TDataLink* Link);
    void NotifyLinks(TDataEvent Event, TField* Field, int Info);

    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TDataSetState FState = dsInactive;
    std::vector<TDataLink*> FDataLinks;
};
