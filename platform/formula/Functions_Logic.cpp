// The built-in logical and information functions.

#include "platform/formula/Builtins.h"

#include <cmath>
#include <optional>

namespace calc {

namespace {

using Args = std::span<Operand>;

// A branch as IF and CHOOSE return it: a reference stays a reference, a
// left-out argument is 0.
Operand Branch(Operand& O) {
    if (O.IsMissing())
        return Operand::Number(0);
    // O is a reference parameter, so a plain return would copy it. The argument is spent
    // afterwards and must not be read again.
    return std::move(O);
}

// Only the chosen branch is looked at, so an error in the other one does not reach the result. An
// error in the condition is returned in place of either branch.
Operand If(EvalContext& C, Args A) {
    const Value cond = C.Scalar(A[0]);
    const TruthOrError t = ToBoolean(cond);
    if (!t.Ok)
        return Operand::Error(t.Error);
    if (t.B)
        return Branch(A[1]);
    // IF(c, x) has no third operand and gives FALSE, while IF(c, x,) has a missing one and gives 0
    // through Branch.
    if (A.size() < 3)
        return Operand::Boolean(false);
    return Branch(A[2]);
}

Operand Choose(EvalContext& C, Args A) {
    double x;
    Operand error;
    if (!ScalarNumber(C, A[0], x, error))
        return error;
    const double i = std::trunc(x);
    // A[0] is the index itself, so A.size() is one more than the number of choices. CHOOSE(2.9, a,
    // b) truncates to 2 and takes A[2]; CHOOSE(3, a, b) has size 3 and is #VALUE!.
    if (i < 1 || i >= double(A.size()))
        return Operand::Error(ErrorValue::Value);
    return Branch(A[size_t(i)]);
}

// AND and OR: Booleans and numbers of references (texts and blanks there are
// skipped), values given directly as Booleans; #VALUE! when nothing is left.
Operand Logical(EvalContext& C, Args A, bool All) {
    // The start value is neutral: TRUE for AND, FALSE for OR. The count tells "nothing read" apart
    // from a real result.
    bool result = All;
    int count = 0;
    std::optional<ErrorValue> error;
    auto take = [&](bool b) {
        result = All ? (result && b) : (result || b);
        ++count;
    };
    // There is no early exit once the result is settled, so an error after a FALSE in AND still
    // becomes the result.
    for (const Operand& o : A) {
        if (o.IsMissing())
            continue;
        if (o.IsReference()) {
            for (const Area& area : o.Areas)
                C.ForEachValue(area, [&](CellAddress, const Value& v) {
                    // The callback has no result to stop the walk with, so cells after the first
                    // error are passed over here and that error is kept.
                    if (error)
                        return;
                    if (v.IsError())
                        error = v.Error();
                    else if (v.IsBoolean())
                        take(v.Boolean());
                    else if (v.IsNumber())
                        take(v.Number() != 0);
                });
            if (error)
                return Operand::Error(*error);
            continue;
        }
        const TruthOrError t = ToBoolean(o.V);
        if (!t.Ok)
            return Operand::Error(t.Error);
        take(t.B);
    }
    if (count == 0)
        return Operand::Error(ErrorValue::Value);
    return Operand::Boolean(result);
}

Operand And(EvalContext& C, Args A) {
    return Logical(C, A, true);
}

Operand Or(EvalContext& C, Args A) {
    return Logical(C, A, false);
}

Operand Not(EvalContext& C, Args A) {
    const TruthOrError t = ToBoolean(C.Scalar(A[0]));
    if (!t.Ok)
        return Operand::Error(t.Error);
    return Operand::Boolean(!t.B);
}

Operand True(EvalContext&, Args) {
    return Operand::Boolean(true);
}

Operand False(EvalContext&, Args) {
    return Operand::Boolean(false);
}

Operand NA(EvalContext&, Args) {
    return Operand::Error(ErrorValue::NA);
}

Operand IfError(EvalContext& C, Args A) {
    Value v = C.Scalar(A[0]);
    // The fallback is read only when the first value is an error. An error in the fallback itself
    // is returned as it is.
    if (v.IsError())
        v = C.Scalar(A[1]);
    // Covers a blank first value and a blank fallback alike.
    if (v.IsEmpty())
        return Operand::Number(0);
    return Operand::Of(std::move(v));
}

Operand IsError(EvalContext& C, Args A) {
    return Operand::Boolean(C.Scalar(A[0]).IsError());
}

Operand IsNA(EvalContext& C, Args A) {
    const Value v = C.Scalar(A[0]);
    return Operand::Boolean(v.IsError() && v.Error() == ErrorValue::NA);
}

// A blank cell; an empty text is not blank.
Operand IsBlank(EvalContext& C, Args A) {
    if (!A[0].IsReference())
        return Operand::Boolean(false);
    return Operand::Boolean(C.Scalar(A[0]).IsEmpty());
}

Operand IsNumber(EvalContext& C, Args A) {
    return Operand::Boolean(C.Scalar(A[0]).IsNumber());
}

Operand IsText(EvalContext& C, Args A) {
    return Operand::Boolean(C.Scalar(A[0]).IsText());
}

} // namespace

// Slots are indexed by FunctionId. The functions read A[0], and If also A[1], without a size test,
// so a call must respect MinArgs of the function table.
void AddLogicFunctions(BuiltinTable& T) {
    T[size_t(FunctionId::If)] = If;
    T[size_t(FunctionId::Choose)] = Choose;
    T[size_t(FunctionId::And)] = And;
    T[size_t(FunctionId::Or)] = Or;
    T[size_t(FunctionId::Not)] = Not;
    T[size_t(FunctionId::True)] = True;
    T[size_t(FunctionId::False)] = False;
    T[size_t(FunctionId::NA)] = NA;
    T[size_t(FunctionId::IfError)] = IfError;
    T[size_t(FunctionId::IsError)] = IsError;
    T[size_t(FunctionId::IsNA)] = IsNA;
    T[size_t(FunctionId::IsBlank)] = IsBlank;
    T[size_t(FunctionId::IsNumber)] = IsNumber;
    T[size_t(FunctionId::IsText)] = IsText;
}

} // namespace calc
