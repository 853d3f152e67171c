/*
 * Converts, compares and prints values whose kind is known at run time, and manages arrays of such
 * values. The index of the alternative held in FValue picks the branch in the conversions, and a
 * kind with no reading in the wanted type ends in an EVariantError naming both types. Arrays sit
 * behind a shared pointer: copying a variant shares the elements, and the first write through a
 * sharing copy clones them. Array creation and element writes go through VarAsType, so elements
 * follow the array's declared type. Equality and ordering both rest on VarCompareValue, except
 * that two arrays are compared by operator== itself.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/DivRound.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <vector>

// The elements of an array variant, in one flat vector addressed through ElementIndex. Items must
// hold the product of the dimension sizes, as VarArrayCreate sets it up.
struct Variant::TArray {
    TVarType ElementType = varVariant;
    int Dims = 1;
    // Bounds are inclusive, so 0 to -1 is an empty range. A one-dimensional array keeps these
    // defaults in its second slot, which lets operator== compare both slots without looking at
    // Dims.
    int Low[2] = {0, 0};
    int High[2] = {-1, -1};
    std::vector<Variant> Items;
};

namespace {

// Positions of the alternatives in FValue. std::get and index() use them as plain numbers, so the
// order here must match the declaration of FValue; a new kind needs an entry at the same place in
// both.
enum TIndex {
    ixEmpty,
    ixNull,
    ixBool,
    ixInt32,
    ixInt64,
    ixDouble,
    ixCurrency,
    ixString,
    ixDate,
    ixDispatch,
    ixArray,
    ixError
};

[[noreturn]] void CannotConvert(TVarType From, TVarType To) {
    throw EVariantError("Could not convert variant of type (" + VarTypeAsText(From) +
                        ") into type (" + VarTypeAsText(To) + ")");
}

[[noreturn]] void OutOfBounds() {
    throw EVariantError("Variant or safe array index out of bounds");
}

[[noreturn]] void NotAnArray() {
    throw EVariantError("Variant is not an array");
}

// The kinds that compare with each other by value. Boolean and Empty are left out, so True and -1
// compare as not equal although True converts to -1.
bool IsNumber(std::size_t Index) {
    return Index == ixInt32 || Index == ixInt64 || Index == ixDouble || Index == ixCurrency ||
           Index == ixDate;
}

// The reading of Empty and the number kinds as a double; false for the others.
template <class TValue> bool NumberAsDouble(const TValue& Value, double& Out) {
    // Null, strings, dispatch objects, arrays and error codes fall to the default and leave Out
    // untouched, so callers must test the result before using it.
    switch (Value.index()) {
    case ixEmpty:
        Out = 0;
        return true;
    case ixBool:
        // True is -1 here as in AsInt64 and AsCurrency; the three must agree, or one value would
        // give different numbers by route.
        Out = std::get<ixBool>(Value) ? -1 : 0;
        return true;
    case ixInt32:
        Out = std::get<ixInt32>(Value);
        return true;
    case ixInt64:
        Out = double(std::get<ixInt64>(Value));
        return true;
    case ixDouble:
        Out = std::get<ixDouble>(Value);
        return true;
    case ixDate:
        Out = std::get<ixDate>(Value).Value;
        return true;
    case ixCurrency:
        Out = std::get<ixCurrency>(Value).ToDouble();
        return true;
    default:
        return false;
    }
}

// Runs a conversion and turns an EOverflow from it into the EVariantError that names both types;
// other exceptions pass through. No return is needed after the catch because CannotConvert does
// not come back.
template <class F> auto Guard(TVarType From, TVarType To, F&& Convert) -> decltype(Convert()) {
    try {
        return Convert();
    } catch (const EOverflow&) {
        CannotConvert(From, To);
    }
}

} // namespace

void Variant::RaiseOverflow() {
    throw EVariantError("Variant overflow");
}

Variant Variant::MakeNull() {
    Variant V;
    V.FValue.emplace<TNull>();
    return V;
}

Variant Variant::MakeError(int32_t Code) {
    Variant V;
    V.FValue.emplace<TError>(TError{Code});
    return V;
}

// Accepts error variants alone: an integer is not read as a code but fails as a conversion to
// varError.
int32_t Variant::ErrorCode() const {
    if (FValue.index() != ixError)
        CannotConvert(VarType(), varError);
    return std::get<ixError>(FValue).Code;
}

TVarType Variant::VarType() const {
    switch (FValue.index()) {
    case ixError:
        return varError;
    case ixEmpty:
        return varEmpty;
    case ixNull:
        return varNull;
    case ixBool:
        return varBoolean;
    case ixInt32:
        return varInteger;
    case ixInt64:
        return varInt64;
    case ixDouble:
        return varDouble;
    case ixCurrency:
        return varCurrency;
    case ixString:
        return varString;
    case ixDate:
        return varDate;
    case ixDispatch:
        return varDispatch;
    default:
        // The one kind left is the array. Its type is the element type with the varArray bit
        // added, which VarIsArray tests and VarTypeAsText takes apart again.
        return TVarType(varArray | std::get<ixArray>(FValue)->ElementType);
    }
}

// Fractions are rounded to a whole number, not cut off. Null, arrays, dispatch objects and error
// codes have no integer reading and raise EVariantError.
int64_t Variant::AsInt64() const {
    const TVarType From = VarType();
    switch (FValue.index()) {
    case ixEmpty:
        return 0;
    case ixBool:
        return std::get<ixBool>(FValue) ? -1 : 0;
    case ixInt32:
        return std::get<ixInt32>(FValue);
    case ixInt64:
        return std::get<ixInt64>(FValue);
    case ixDouble:
        return Guard(From, varInt64, [&] { return Round(std::get<ixDouble>(FValue)); });
    case ixDate:
        return Guard(From, varInt64, [&] { return Round(std::get<ixDate>(FValue).Value); });
    case ixCurrency:
        // Divides the stored scaled integer directly, without passing through a double, so large
        // amounts keep their digits. The quotient cannot exceed the raw value, hence no Guard.
        return int64_t(
            RtlDetail::DivRoundHalfEven(std::get<ixCurrency>(FValue).Raw(), Currency::Scale));
    case ixString: {
        const std::string& S = std::get<ixString>(FValue);
        int64_t I;
        // The integer reading comes first because a double holds just 53 bits: "9007199254740993"
        // stays exact this way. It also accepts "$FF" as 255. Text with a decimal part falls
        // through to the floating reading, which depends on the process's decimal separator.
        if (TryStrToInt64(S, I))
            return I;
        double D;
        if (TryStrToFloat(S, D))
            return Guard(From, varInt64, [&] { return Round(D); });
        CannotConvert(From, varInt64);
    }
    default:
        CannotConvert(From, varInt64);
    }
}

int32_t Variant::AsInteger() const {
    const TVarType From = VarType();
    int64_t V;
    // AsInt64 would name varInt64 as the target; its error is replaced so that the message names
    // the type the caller asked for.
    try {
        V = AsInt64();
    } catch (const EVariantError&) {
        CannotConvert(From, varInteger);
    }
    // Checked before the cast, which would otherwise drop the high bits: 3000000000 fails here
    // instead of turning into a negative number.
    if (V < INT32_MIN || V > INT32_MAX)
        CannotConvert(From, varInteger);
    return int32_t(V);
}

double Variant::AsDouble() const {
    double D;
    if (NumberAsDouble(FValue, D))
        return D;
    // Text is read with the process's format settings, so whether "1,5" converts depends on the
    // current decimal separator.
    if (FValue.index() == ixString && TryStrToFloat(std::get<ixString>(FValue), D))
        return D;
    CannotConvert(VarType(), varDouble);
}

// Integers and currency go straight across without a double in between. The wider sources run
// under Guard because their range exceeds that of a money amount; an Int32 needs none.
Currency Variant::AsCurrency() const {
    const TVarType From = VarType();
    switch (FValue.index()) {
    case ixEmpty:
        return 0;
    case ixBool:
        return std::get<ixBool>(FValue) ? -1 : 0;
    case ixInt32:
        return std::get<ixInt32>(FValue);
    case ixInt64:
        return Guard(From, varCurrency, [&] { return Currency(std::get<ixInt64>(FValue)); });
    case ixDouble:
        return Guard(From, varCurrency, [&] { return Currency(std::get<ixDouble>(FValue)); });
    case ixDate:
        return Guard(From, varCurrency, [&] { return Currency(std::get<ixDate>(FValue).Value); });
    case ixCurrency:
        return std::get<ixCurrency>(FValue);
    case ixString: {
        Currency C;
        if (TryStrToCurr(std::get<ixString>(FValue), C))
            return C;
        CannotConvert(From, varCurrency);
    }
    default:
        CannotConvert(From, varCurrency);
    }
}

bool Variant::AsBoolean() const {
    // Strings are handled first because NumberAsDouble rejects them. They may be "True" or "False"
    // in any case, or a number.
    if (FValue.index() == ixString) {
        bool B;
        if (TryStrToBool(std::get<ixString>(FValue), B))
            return B;
        CannotConvert(varString, varBoolean);
    }
    double D;
    if (NumberAsDouble(FValue, D))
        return D != 0;
    CannotConvert(VarType(), varBoolean);
}

// Empty gives an empty string, but Null raises; callers that want text for Null use VarToStr or
// VarToStrDef.
std::string Variant::AsString() const {
    switch (FValue.index()) {
    case ixEmpty:
        return "";
    case ixBool:
        return BoolToStr(std::get<ixBool>(FValue), true);
    case ixInt32:
        return IntToStr(std::get<ixInt32>(FValue));
    case ixInt64:
        return IntToStr(std::get<ixInt64>(FValue));
    case ixDouble:
        return FloatToStr(std::get<ixDouble>(FValue));
    case ixDate:
        return DateTimeToStr(std::get<ixDate>(FValue));
    case ixCurrency:
        return CurrToStr(std::get<ixCurrency>(FValue));
    case ixString:
        return std::get<ixString>(FValue);
    default:
        CannotConvert(VarType(), varString);
    }
}

// A number is taken as the date's own floating value, so Empty becomes date 0. A string has to
// parse as a date and time; numeric text gets no separate numeric reading here.
TDateTime Variant::AsDateTime() const {
    double D;
    if (NumberAsDouble(FValue, D))
        return D;
    TDateTime T;
    if (FValue.index() == ixString && TryStrToDateTime(std::get<ixString>(FValue), T))
        return T;
    CannotConvert(VarType(), varDate);
}

std::shared_ptr<IDispatchObject> Variant::AsDispatch() const {
    switch (FValue.index()) {
    // Empty reads as a null object pointer, while Null is an error.
    case ixEmpty:
        return nullptr;
    case ixDispatch:
        return std::get<ixDispatch>(FValue);
    default:
        CannotConvert(VarType(), varDispatch);
    }
}

// Checks the kind, the number of dimensions and the bounds, then gives the position in Items. Both
// element reads and writes depend on it to run before they touch the array.
std::size_t Variant::ElementIndex(int I, int J, int Dims) const {
    if (FValue.index() != ixArray)
        NotAnArray();
    const TArray& A = *std::get<ixArray>(FValue);
    if (A.Dims != Dims || I < A.Low[0] || I > A.High[0])
        OutOfBounds();
    // J is a dummy 0 from the one-dimensional callers, so it must not reach the second bounds
    // check, which the default range 0 to -1 would fail.
    if (Dims == 1)
        return std::size_t(I - A.Low[0]);
    if (J < A.Low[1] || J > A.High[1])
        OutOfBounds();
    // Rows lie one after another, the last index moving fastest. With bounds 1..2 and 0..2 there
    // are 3 columns, and element (2, 1) is at (2 - 1) * 3 + (1 - 0) = 4.
    const std::size_t Columns = std::size_t(A.High[1] - A.Low[1] + 1);
    return std::size_t(I - A.Low[0]) * Columns + std::size_t(J - A.Low[1]);
}

// Hands out a copy. Writing into a nested array obtained this way therefore leaves this array
// unchanged; it has to be stored back with SetElement.
Variant Variant::GetElement(int I) const {
    const std::size_t Index = ElementIndex(I, 0, 1);
    return std::get<ixArray>(FValue)->Items[Index];
}

Variant Variant::GetElement(int I, int J) const {
    const std::size_t Index = ElementIndex(I, J, 2);
    return std::get<ixArray>(FValue)->Items[Index];
}

void Variant::SetElement(int I, Variant Value) {
    SetAt(ElementIndex(I, 0, 1), std::move(Value));
}

void Variant::SetElement(int I, int J, Variant Value) {
    SetAt(ElementIndex(I, J, 2), std::move(Value));
}

// Index must come from ElementIndex, as neither the kind nor the range is checked again.
// Conversion happens before the elements are cloned, so a failed one leaves the array as it was.
// Storing an array into itself makes no cycle: Value holds a second reference, which forces the
// clone.
void Variant::SetAt(std::size_t Index, Variant Value) {
    std::shared_ptr<TArray>& A = std::get<ixArray>(FValue);
    if (A->ElementType != varVariant)
        Value = VarAsType(Value, A->ElementType);
    // Copies share the elements until one of them writes.
    if (A.use_count() > 1)
        A = std::make_shared<TArray>(*A);
    // The clone is one level deep: nested arrays inside the elements stay shared until they are
    // written themselves.
    A->Items[Index] = std::move(Value);
}

bool operator==(const Variant& A, const Variant& B) {
    const std::size_t IA = A.FValue.index();
    const std::size_t IB = B.FValue.index();
    // VarCompareValue reports two arrays as not equal, so they are handled before it. Bounds and
    // elements must match, nested arrays recursively; the declared element type is not compared.
    if (IA == ixArray && IB == ixArray) {
        const Variant::TArray& X = *std::get<ixArray>(A.FValue);
        const Variant::TArray& Y = *std::get<ixArray>(B.FValue);
        return X.Dims == Y.Dims && X.Low[0] == Y.Low[0] && X.High[0] == Y.High[0] &&
               X.Low[1] == Y.Low[1] && X.High[1] == Y.High[1] && X.Items == Y.Items;
    }
    return VarCompareValue(A, B) == vrEqual;
}

bool operator<(const Variant& A, const Variant& B) {
    const TVariantRelationship R = VarCompareValue(A, B);
    // Values without an order, such as a number and a string or anything numeric with NaN, raise
    // instead of giving false. Sorting mixed variants can therefore throw.
    if (R == vrNotEqual)
        throw EVariantError("Invalid variant operation");
    return R == vrLessThan;
}

// Ranks two variants, picking the most exact common form for numbers: 64-bit integers, then scaled
// money, then double. Outside the numbers both must be of the same kind, so 1 and "1" are not
// equal, nor are Empty and Null.
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B) {
    auto Order = [](auto X, auto Y) {
        return X < Y ? vrLessThan : (Y < X ? vrGreaterThan : vrEqual);
    };
    const std::size_t IA = A.FValue.index();
    const std::size_t IB = B.FValue.index();
    if (IsNumber(IA) && IsNumber(IB)) {
        const bool IntA = IA == ixInt32 || IA == ixInt64;
        const bool IntB = IB == ixInt32 || IB == ixInt64;
        if (IntA && IntB)
            return Order(A.AsInt64(), B.AsInt64());
        if ((IntA || IA == ixCurrency) && (IntB || IB == ixCurrency)) {
            // Brings integers to the ten-thousandths that money is stored in: 3 becomes 30000 and
            // equals a money amount of 3. The 128-bit type is needed because a large 64-bit
            // integer times 10000 would overflow.
            auto Scaled = [](const Variant& V) {
                return V.FValue.index() == ixCurrency
                           ? __int128(std::get<ixCurrency>(V.FValue).Raw())
                           : __int128(V.AsInt64()) * 10000;
            };
            return Order(Scaled(A), Scaled(B));
        }
        const double X = A.AsDouble();
        const double Y = B.AsDouble();
        // With NaN both tests in Order are false, which would come out as equal, so it has to be
        // caught first.
        if (std::isnan(X) || std::isnan(Y))
            return vrNotEqual;
        return Order(X, Y);
    }
    if (IA != IB)
        return vrNotEqual;
    switch (IA) {
    case ixEmpty:
    case ixNull:
        return vrEqual;
    case ixBool:
        // Compared as 0 and 1, so False sorts before True even though True converts to -1.
        return Order(int(std::get<ixBool>(A.FValue)), int(std::get<ixBool>(B.FValue)));
    case ixString: {
        // Compares bytes, with regard to case and without the locale: "B" comes before "a".
        const int C = std::get<ixString>(A.FValue).compare(std::get<ixString>(B.FValue));
        return C < 0 ? vrLessThan : (C > 0 ? vrGreaterThan : vrEqual);
    }
    // Dispatch objects and error codes know equality only; operator< raises on two different ones.
    case ixDispatch:
        return std::get<ixDispatch>(A.FValue) == std::get<ixDispatch>(B.FValue) ? vrEqual
                                                                                : vrNotEqual;
    case ixError:
        return std::get<ixError>(A.FValue).Code == std::get<ixError>(B.FValue).Code ? vrEqual
                                                                                    : vrNotEqual;
    default:
        return vrNotEqual;
    }
}

namespace {

// Dim (counted from 1) as an index into V's bounds, checked.
int ArrayDimIndex(const Variant& V, int Dim) {
    const int Dims = VarArrayDimCount(V);
    // VarArrayDimCount gives 0 for anything but an array, which separates the wrong kind from a
    // wrong dimension number.
    if (Dims == 0)
        NotAnArray();
    if (Dim < 1 || Dim > Dims)
        OutOfBounds();
    return Dim - 1;
}

} // namespace

Variant Null() {
    return Variant::MakeNull();
}

Variant Unassigned() {
    return Variant();
}

TVarType VarType(const Variant& V) {
    return V.VarType();
}

std::string VarTypeAsText(TVarType Type) {
    std::string Name;
    switch (Type & varTypeMask) {
    case varEmpty:
        Name = "Empty";
        break;
    case varNull:
        Name = "Null";
        break;
    case varSmallint:
        Name = "Smallint";
        break;
    case varInteger:
        Name = "Integer";
        break;
    case varSingle:
        Name = "Single";
        break;
    case varDouble:
        Name = "Double";
        break;
    case varCurrency:
        Name = "Currency";
        break;
    case varDate:
        Name = "Date";
        break;
    case varOleStr:
        Name = "OleStr";
        break;
    case varDispatch:
        Name = "Dispatch";
        break;
    case varError:
        Name = "Error";
        break;
    case varBoolean:
        Name = "Boolean";
        break;
    case varVariant:
        Name = "Variant";
        break;
    case varUnknown:
        Name = "Unknown";
        break;
    case varShortInt:
        Name = "ShortInt";
        break;
    case varByte:
        Name = "Byte";
        break;
    case varWord:
        Name = "Word";
        break;
    case varLongWord:
        Name = "LongWord";
        break;
    case varInt64:
        Name = "Int64";
        break;
    case varString:
        Name = "String";
        break;
    default:
        // An unlisted code is shown as hexadecimal, at least four digits wide, so that error
        // messages can still name it: 0x50 would read "$0050".
        Name.assign(1, '$');
        Name += IntToHex(int(Type & varTypeMask), 4);
        break;
    }
    // The array bit was masked off for the lookup above and comes back as a prefix, as in "Array
    // Integer".
    if (!(Type & varArray))
        return Name;
    std::string Out("Array ");
    Out += Name;
    return Out;
}

bool VarIsEmpty(const Variant& V) {
    return V.VarType() == varEmpty;
}

bool VarIsNull(const Variant& V) {
    return V.VarType() == varNull;
}

bool VarIsError(const Variant& V) {
    return V.VarType() == varError;
}

// True for Empty and for a dispatch variant that holds no object. Null does not count as clear.
bool VarIsClear(const Variant& V) {
    return V.VarType() == varEmpty || (V.VarType() == varDispatch && !V.AsDispatch());
}

bool VarIsStr(const Variant& V) {
    return V.VarType() == varString;
}

// Boolean counts as numeric here and Date does not, the reverse of IsNumber, which serves
// comparison. The two are not interchangeable.
bool VarIsNumeric(const Variant& V) {
    switch (V.VarType()) {
    case varBoolean:
    case varInteger:
    case varInt64:
    case varDouble:
    case varCurrency:
        return true;
    default:
        return false;
    }
}

bool VarIsArray(const Variant& V) {
    return (V.VarType() & varArray) != 0;
}

std::string VarToStr(const Variant& V) {
    return VarToStrDef(V, "");
}

std::string VarToStrDef(const Variant& V, std::string_view Default) {
    // Tested before AsString, which raises on Null and would give an empty string for Empty
    // instead of Default.
    if (VarIsNull(V) || VarIsEmpty(V))
        return std::string(Default);
    return V.AsString();
}

// Maps a type code to the matching conversion. Codes without a kind of their own take the nearest
// one, so the result's VarType can differ from Type: asking for varSmallint gives varInteger, and
// varSingle gives varDouble.
Variant VarAsType(const Variant& V, TVarType Type) {
    switch (Type) {
    case varEmpty:
        return Variant();
    case varNull:
        return Null();
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
        return V.AsInteger();
    // An unsigned 32-bit value can exceed the Int32 range, so it is carried in 64 bits.
    case varLongWord:
    case varInt64:
        return V.AsInt64();
    case varSingle:
    case varDouble:
        return V.AsDouble();
    case varCurrency:
        return V.AsCurrency();
    case varDate:
        return V.AsDateTime();
    case varBoolean:
        return V.AsBoolean();
    case varOleStr:
    case varString:
        return V.AsString();
    case varVariant:
        return V;
    case varError:
        if (VarIsError(V))
            return V;
        CannotConvert(V.VarType(), Type);
    default:
        CannotConvert(V.VarType(), Type);
    }
}

// Bounds are low and high pairs, one per dimension: {1, 2, 0, 2} makes two rows of three, 6
// elements. Type must be a bare element type; flag bits such as varArray are refused.
Variant VarArrayCreate(std::initializer_list<int> Bounds, TVarType Type) {
    if ((Bounds.size() != 2 && Bounds.size() != 4) || (Type & ~varTypeMask) != 0)
        throw EVariantError("Error creating variant or safe array");
    auto A = std::make_shared<Variant::TArray>();
    A->ElementType = Type;
    A->Dims = int(Bounds.size() / 2);
    const int* B = Bounds.begin();
    std::size_t Count = 1;
    for (int D = 0; D < A->Dims; ++D) {
        A->Low[D] = B[2 * D];
        A->High[D] = B[2 * D + 1];
        // A high bound one below the low bound is allowed and means an empty dimension; anything
        // lower is an error.
        if (A->High[D] < A->Low[D] - 1)
            throw EVariantError("Error creating variant or safe array");
        // Widened to 64 bits before subtracting, since the distance between two int bounds may not
        // fit an int.
        Count *= std::size_t(int64_t(A->High[D]) - A->Low[D] + 1);
    }
    Variant Zero;
    // Typed elements start as Empty converted to the type, for example 0, False or an empty
    // string; varVariant elements stay Empty. A type that Empty cannot convert to, such as
    // varError, makes the creation fail.
    if (Type != varVariant) {
        try {
            Zero = VarAsType(Variant(), Type);
        } catch (const EVariantError&) {
            throw EVariantError("Error creating variant or safe array");
        }
    }
    A->Items.assign(Count, Zero);
    Variant V;
    V.FValue.emplace<std::shared_ptr<Variant::TArray>>(std::move(A));
    return V;
}

Variant VarArrayOf(std::initializer_list<Variant> Values) {
    // Three values give the bounds 0 to 2; an empty list gives 0 to -1, the empty range
    // VarArrayCreate accepts. V is the sole holder of the new array, so the writes below do not
    // clone it.
    Variant V = VarArrayCreate({0, int(Values.size()) - 1});
    int I = 0;
    for (const Variant& Item : Values)
        V.SetElement(I++, Item);
    return V;
}

int VarArrayDimCount(const Variant& V) {
    if (V.FValue.index() != ixArray)
        return 0;
    return std::get<ixArray>(V.FValue)->Dims;
}

int VarArrayLowBound(const Variant& V, int Dim) {
    // Must come first: it proves that V is an array and turns the 1-based Dim into an index, so
    // that the access below cannot fail.
    const int D = ArrayDimIndex(V, Dim);
    return std::get<ixArray>(V.FValue)->Low[D];
}

int VarArrayHighBound(const Variant& V, int Dim) {
    const int D = ArrayDimIndex(V, Dim);
    return std::get<ixArray>(V.FValue)->High[D];
}
