/*
 * Maps function ids to their code through one table built on first use, and holds the conversions
 * and the ordering that function code shares. Conversions report failure in their result, which
 * ScalarNumber turns into an error operand for the caller to return. CompareValues gives a sign
 * that OrderSatisfies then tests against an operator, so the two work as a pair.
 */
#include "platform/formula/Builtins.h"

#include "platform/formula/Arithmetic.h"
#include "platform/formula/NumberText.h"

#include "platform/rtl/StrUtils.h"

#include <cmath>

namespace calc {

namespace {

// Fills the slots that no group claims, so an id without code yields an error instead of a call
// through a null pointer.
Operand Unavailable(EvalContext&, std::span<Operand>) {
    return Operand::Error(ErrorValue::Name);
}

struct Table {
    BuiltinTable Entries;
    Table() {
        // The placeholder must go in first, since filling afterwards would wipe out the groups'
        // entries.
        for (auto& e : Entries)
            e = Unavailable;
        AddMathFunctions(Entries);
        AddLogicFunctions(Entries);
        AddTextFunctions(Entries);
        AddLookupFunctions(Entries);
    }
};

} // namespace

// The static table is built by the first call, once even with concurrent callers, and only read
// later. Id indexes it unchecked and must be below Count_.
BuiltinFunction GetBuiltin(FunctionId Id) {
    static const Table table;
    return table.Entries[size_t(Id)];
}

NumberOrError ToNumber(const Value& V, const Locale& L) {
    switch (V.GetKind()) {
    case Value::Kind::Empty:
        // The default result is 0 with Ok set, so an empty value is a successful zero.
        return {};
    case Value::Kind::Number:
        return {V.Number()};
    case Value::Kind::Boolean:
        return {V.Boolean() ? 1.0 : 0.0};
    case Value::Kind::Text:
        if (auto n = NumberText::Parse(V.Text(), L))
            return {*n};
        return NumberOrError::Fail(ErrorValue::Value);
    case Value::Kind::Error:
        return NumberOrError::Fail(V.Error());
    }
    return NumberOrError::Fail(ErrorValue::Value);
}

TruthOrError ToBoolean(const Value& V) {
    switch (V.GetKind()) {
    case Value::Kind::Empty:
        return {false};
    case Value::Kind::Number:
        return {V.Number() != 0};
    case Value::Kind::Boolean:
        return {V.Boolean()};
    case Value::Kind::Text:
        // Only these words convert. A text such as "1" fails here, although ToNumber reads it as a
        // number.
        if (SameText(V.Text(), "TRUE") || SameText(V.Text(), "ИСТИНА"))
            return {true};
        if (SameText(V.Text(), "FALSE") || SameText(V.Text(), "ЛОЖЬ"))
            return {false};
        return {false, false, ErrorValue::Value};
    case Value::Kind::Error:
        return {false, false, V.Error()};
    }
    return {false, false, ErrorValue::Value};
}

std::string ToText(const Value& V, const Locale& L) {
    return NumberText::FromValue(V, L);
}

namespace {

// Numbers 0, texts 1, Booleans 2; errors last.
int Rank(const Value& V) {
    switch (V.GetKind()) {
    case Value::Kind::Number:
        return 0;
    case Value::Kind::Text:
        return 1;
    case Value::Kind::Boolean:
        return 2;
    default:
        return 3;
    }
}

// Empty beside a value reads as that kind's blank.
Value BlankLike(const Value& Other) {
    switch (Other.GetKind()) {
    case Value::Kind::Text:
        return Value::FromText("");
    case Value::Kind::Boolean:
        return Value::FromBoolean(false);
    default:
        return Value::FromNumber(0);
    }
}

} // namespace

// A lone empty side is replaced by the other side's blank and compared again, one level deep
// because the blank is itself not empty. Empty against -2 becomes 0 against -2 and gives 1.
int CompareValues(const Value& A, const Value& B) {
    if (A.IsEmpty() && B.IsEmpty())
        return 0;
    if (A.IsEmpty())
        return CompareValues(BlankLike(B), B);
    if (B.IsEmpty())
        return CompareValues(A, BlankLike(A));
    const int ra = Rank(A), rb = Rank(B);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (A.GetKind()) {
    case Value::Kind::Number:
        // Tested before the less-than, so 0.1 + 0.2 against 0.3 gives 0 and not 1.
        if (Arithmetic::ApproxEqual(A.Number(), B.Number()))
            return 0;
        return A.Number() < B.Number() ? -1 : 1;
    case Value::Kind::Text: {
        const int c = AnsiCompareText(A.Text(), B.Text());
        if (c == 0 || SameText(A.Text(), B.Text()))
            return 0;
        return c < 0 ? -1 : 1;
    }
    case Value::Kind::Boolean:
        return int(A.Boolean()) - int(B.Boolean());
    default:
        // Two errors tie whatever their codes, so a caller that wants an error passed on has to
        // test for it beforehand.
        return 0;
    }
}

bool OrderSatisfies(Operator Op, int Order) {
    switch (Op) {
    case Operator::Equal:
        return Order == 0;
    case Operator::NotEqual:
        return Order != 0;
    case Operator::Less:
        return Order < 0;
    case Operator::LessEqual:
        return Order <= 0;
    case Operator::Greater:
        return Order > 0;
    case Operator::GreaterEqual:
        return Order >= 0;
    default:
        return false;
    }
}

Operand NumberResult(double X) {
    if (!std::isfinite(X))
        return Operand::Error(ErrorValue::Num);
    return Operand::Number(X);
}

// X is written only on success and Error only on failure, so the return value decides which one
// may be read.
bool ScalarNumber(EvalContext& C, const Operand& O, double& X, Operand& Error) {
    const NumberOrError n = ToNumber(C.Scalar(O), C.Loc());
    if (!n.Ok) {
        Error = Operand::Error(n.Error);
        return false;
    }
    X = n.N;
    return true;
}

} // namespace calc
