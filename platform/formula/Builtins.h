#pragma once
// Internal to the workbook: the built-in functions' code and the
// spreadsheet's rules for turning one kind of value into another. The
// functions live by group in Functions_Math.cpp, _Logic.cpp, _Text.cpp,
// _Lookup.cpp.
//
// Coercion, as the spreadsheet does it for an operand given directly:
// empty is 0 / "" / FALSE; a Boolean is 1 or 0; a text is a number only
// when it reads as one ("12", "1e3", "50%"), else #VALUE!; an error stays
// itself. Inside ranges, aggregates take numbers only and skip texts and
// Booleans.

#include "platform/formula/Evaluator.h"
#include "platform/formula/Functions.h"

#include <span>
#include <string>

namespace calc {

using BuiltinFunction = Operand (*)(EvalContext& C, std::span<Operand> Args);
BuiltinFunction GetBuiltin(FunctionId Id);

// Each group fills its entries of the table, indexed by FunctionId.
using BuiltinTable = BuiltinFunction[size_t(FunctionId::Count_)];
void AddMathFunctions(BuiltinTable& T);
void AddLogicFunctions(BuiltinTable& T);
void AddTextFunctions(BuiltinTable& T);
void AddLookupFunctions(BuiltinTable& T);

// A number, or the error that stands for it.
struct NumberOrError {
    double N = 0;
    bool Ok = true;
    ErrorValue Error = ErrorValue::Value;

    static NumberOrError Fail(ErrorValue E) { return {0, false, E}; }
};
NumberOrError ToNumber(const Value& V, const Locale& L);

struct TruthOrError {
    bool B = false;
    bool Ok = true;
    ErrorValue Error = ErrorValue::Value;
};
TruthOrError ToBoolean(const Value& V);
// The text of a value for text functions and "&" (errors are the caller's).
std::string ToText(const Value& V, const Locale& L);

// The spreadsheet's ordering of two values: numbers before texts before
// Booleans, texts without regard to case, numbers equal within 15 digits,
// empty as 0, "" or FALSE beside the other side. -1, 0 or 1.
int CompareValues(const Value& A, const Value& B);

// Whether an order (CompareValues) satisfies a comparison operator.
bool OrderSatisfies(Operator Op, int Order);

// A result checked for overflow: #NUM! for infinity and NaN.
Operand NumberResult(double X);

// The operand as one number (Scalar, then ToNumber); false with the error
// operand in Error when it is none.
bool ScalarNumber(EvalContext& C, const Operand& O, double& X, Operand& Error);

} // namespace calc
