#pragma once
// Variant: a value of one of the runtime's variant kinds (empty, null, Boolean,
// Integer, Int64, Double, Currency, string, date, automation object, error
// code, array of variants in one or two dimensions). Copies are values: an array is shared
// between copies until one of them changes it. Conversions follow the runtime
// and read text with the process format settings.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

using TVarType = uint16_t;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varError = 0x000A;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varString = 0x0100;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;

// An automation object a variant can hold. Owned jointly by the variants that
// hold it; the automation layers derive their objects from it.
class IDispatchObject {
public:
    virtual ~IDispatchObject() = default;
};

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
public:
    Variant() = default;
    Variant(bool V) : FValue(std::in_place_type<bool>, V) {}
    // Integers that fit 32 bits become Integer, others Int64.
    template <std::integral T>
    requires(!std::same_as<T, bool>) Variant(T V) {
        if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>))
            FValue.template emplace<int32_t>(int32_t(V));
        else
            FValue.template emplace<int64_t>(CheckedInt64(V));
    }
    Variant(double V) : FValue(std::in_place_type<double>, V) {}
    Variant(Currency V) : FValue(std::in_place_type<Currency>, V) {}
    Variant(TDateTime V) : FValue(std::in_place_type<TDateTime>, V) {}
    Variant(std::string V) : FValue(std::in_place_type<std::string>, std::move(V)) {}
    Variant(std::string_view V) : FValue(std::in_place_type<std::string>, V) {}
    Variant(const char* V) : FValue(std::in_place_type<std::string>, V ? V : "") {}
    template <std::derived_from<IDispatchObject> T>
    Variant(std::shared_ptr<T> V)
        : FValue(std::in_place_type<std::shared_ptr<IDispatchObject>>, std::move(V)) {}

    static Variant MakeNull();
    // An error value (varError) carrying Code, as an automation server returns
    // a failed cell (Excel's CVErr: 2007 for #DIV/0!). It converts to nothing.
    static Variant MakeError(int32_t Code);

    // varEmpty, varNull, varBoolean, varInteger, varInt64, varDouble,
    // varCurrency, varString, varDate, varDispatch, varError, or varArray |
    // element type.
    TVarType VarType() const;

    // Conversions: EVariantError "Could not convert variant of type (String)
    // into type (Double)" when the value has no such reading (Null never has).
    int32_t AsInteger() const;
    int64_t AsInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    bool AsBoolean() const;
    std::string AsString() const;
    TDateTime AsDateTime() const;
    // The object held, null for an empty variant.
    std::shared_ptr<IDispatchObject> AsDispatch() const;
    // The code of an error value; EVariantError for other kinds.
    int32_t ErrorCode() const;

    // Elements of an array: EVariantError "Variant or safe array index out of
    // bounds" for an index outside the bounds or the wrong count of indices.
    Variant GetElement(int I) const;
    Variant GetElement(int I, int J) const;
    void SetElement(int I, Variant Value);
    void SetElement(int I, int J, Variant Value);

    friend bool operator==(const Variant& A, const Variant& B);
    // Like kinds only (numbers with numbers, texts with texts, ...);
    // EVariantError "Invalid variant operation" otherwise.
    friend bool operator<(const Variant& A, const Variant& B);
    friend bool operator>(const Variant& A, const Variant& B) { return B < A; }
    friend bool operator<=(const Variant& A, const Variant& B) { return !(B < A); }
    friend bool operator>=(const Variant& A, const Variant& B) { return !(A < B); }

    struct TArray;

private:
    struct TNull {};
    struct TError {
        int32_t Code = 0;
    };
    template <std::integral T> static int64_t CheckedInt64(T V) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= 8)
            if (V > T(INT64_MAX))
                RaiseOverflow();
        return int64_t(V);
    }
    [[noreturn]] static void RaiseOverflow();
    std::size_t ElementIndex(int I, int J, int Dims) const;
    void SetAt(std::size_t Index, Variant Value);

    friend TVariantRelationship VarCompareValue(const Variant& A, const Variant& B);
    friend Variant VarArrayCreate(std::initializer_list<int> Bounds, TVarType VarType);
    friend int VarArrayDimCount(const Variant& V);
    friend int VarArrayLowBound(const Variant& V, int Dim);
    friend int VarArrayHighBound(const Variant& V, int Dim);

    std::variant<std::monostate, TNull, bool, int32_t, int64_t, double, Currency, std::string,
                 TDateTime, std::shared_ptr<IDispatchObject>, std::shared_ptr<TArray>, TError>
        FValue;
};

Variant Null();
Variant Unassigned();

TVarType VarType(const Variant& V);
// "Empty", "Integer", "String", "Array Variant", ...
std::string VarTypeAsText(TVarType VarType);
bool VarIsEmpty(const Variant& V);
bool VarIsNull(const Variant& V);
// An error value (Variant::MakeError).
bool VarIsError(const Variant& V);
// Empty, or an automation variant that holds no object.
bool VarIsClear(const Variant& V);
bool VarIsStr(const Variant& V);
// Integers, Booleans, Double and Currency.
bool VarIsNumeric(const Variant& V);
bool VarIsArray(const Variant& V);
// "" for Null and Empty, the value's text otherwise.
std::string VarToStr(const Variant& V);
std::string VarToStrDef(const Variant& V, std::string_view Default);
// V converted to one of the kinds a variant holds (varSmallint, varByte ... as
// Integer, varSingle as Double).
Variant VarAsType(const Variant& V, TVarType VarType);

TVariantRelationship VarCompareValue(const Variant& A, const Variant& B);

// Bounds as pairs, low then high, for one or two dimensions:
// VarArrayCreate({0, 2, 1, 3}, varVariant) is 3 x 3 rows 0..2, columns 1..3.
// Elements start as the element type's zero (Empty for varVariant).
Variant VarArrayCreate(std::initializer_list<int> Bounds, TVarType VarType = varVariant);
// A one-dimensional 0-based array of the values.
Variant VarArrayOf(std::initializer_list<Variant> Values);
// 0 for a variant that is not an array.
int VarArrayDimCount(const Variant& V);
// Dim counts from 1; EVariantError "Variant is not an array" for other variants.
int VarArrayLowBound(const Variant& V, int Dim);
int VarArrayHighBound(const Variant& V, int Dim);
