// The built-in text functions. Lengths and positions count characters, not bytes.

#include "platform/formula/Builtins.h"
#include "platform/formula/NumberFormat.h"
#include "platform/formula/NumberText.h"

#include "platform/rtl/StrUtils.h"

#include <cmath>

namespace calc {

namespace {

using Args = std::span<Operand>;

// The argument as text; false with the error operand when it is an error.
bool ScalarText(EvalContext& C, const Operand& O, std::string& S, Operand& Error) {
    const Value v = C.Scalar(O);
    if (v.IsError()) {
        Error = Operand::Of(v);
        return false;
    }
    S = ToText(v, C.Loc());
    return true;
}

// A count argument: absent is Default, left out is 0, toward zero.
bool CountArgument(EvalContext& C, Args A, size_t I, double Default, double& N, Operand& Error) {
    // The size is tested before A[I] is read, because indexing a span past its end is undefined;
    // only an absent argument takes Default.
    if (A.size() <= I) {
        N = Default;
        return true;
    }
    if (!ScalarNumber(C, A[I], N, Error))
        return false;
    // Truncation comes before the callers test the sign, so -0.5 becomes a count of 0 and is
    // accepted, while -1 is still refused.
    N = std::trunc(N);
    return true;
}

Operand Text(std::string S) {
    return Operand::Of(Value::FromText(std::move(S)));
}

// Joins the operands in order. The first error ends the loop and is the result, so operands after
// it are not evaluated; no operands at all give an empty text.
Operand Concatenate(EvalContext& C, Args A) {
    std::string out;
    for (const Operand& o : A) {
        std::string s;
        Operand error;
        if (!ScalarText(C, o, s, error))
            return error;
        out += s;
    }
    return Text(std::move(out));
}

// Shared body of Left and Right. The text is evaluated before the count, so when both are errors
// the text's error is returned.
Operand LeftOrRight(EvalContext& C, Args A, bool Left) {
    std::string s;
    double n;
    Operand error;
    if (!ScalarText(C, A[0], s, error) || !CountArgument(C, A, 1, 1, n, error))
        return error;
    if (n < 0)
        return Operand::Error(ErrorValue::Value);
    const int length = Utf8Length(s);
    // The comparison is made in double, so a count like 1e20 is cut to the length before the cast
    // to int. For "abcd" and 2, Left copies from 0 and Right from 4 - 2 = 2.
    const int count = n > length ? length : int(n);
    return Text(Utf8Copy(s, Left ? 0 : length - count, count));
}

Operand Left(EvalContext& C, Args A) {
    return LeftOrRight(C, A, true);
}

Operand Right(EvalContext& C, Args A) {
    return LeftOrRight(C, A, false);
}

Operand Mid(EvalContext& C, Args A) {
    std::string s;
    double start, n;
    Operand error;
    if (!ScalarText(C, A[0], s, error) || !CountArgument(C, A, 1, 1, start, error) ||
        !CountArgument(C, A, 2, 0, n, error))
        return error;
    if (start < 1 || n < 0)
        return Operand::Error(ErrorValue::Value);
    const int length = Utf8Length(s);
    // A start past the last character gives an empty text, not an error. The test also bounds
    // start for the cast below: "abcd" with start 2 and n 2 copies two characters from zero-based
    // position 1.
    if (start > length)
        return Text("");
    return Text(Utf8Copy(s, int(start) - 1, n > length ? length : int(n)));
}

Operand Len(EvalContext& C, Args A) {
    std::string s;
    Operand error;
    if (!ScalarText(C, A[0], s, error))
        return error;
    return Operand::Number(Utf8Length(s));
}

// The value is handed on unconverted, so numbers can meet digit and date codes. Its error is
// tested before the format is evaluated and therefore wins; an empty result from Apply becomes the
// Value error.
Operand TextFunction(EvalContext& C, Args A) {
    const Value v = C.Scalar(A[0]);
    if (v.IsError())
        return Operand::Of(v);
    std::string format;
    Operand error;
    if (!ScalarText(C, A[1], format, error))
        return error;
    auto s = NumberFormat::Apply(v, format, C.Loc());
    if (!s)
        return Operand::Error(ErrorValue::Value);
    return Text(std::move(*s));
}

Operand ValueFunction(EvalContext& C, Args A) {
    const Value v = C.Scalar(A[0]);
    switch (v.GetKind()) {
    case Value::Kind::Error:
        return Operand::Of(v);
    case Value::Kind::Number:
        return Operand::Of(v);
    case Value::Kind::Empty:
        return Operand::Number(0);
    case Value::Kind::Text:
        if (auto n = NumberText::Parse(v.Text(), C.Loc()))
            return Operand::Number(*n);
        return Operand::Error(ErrorValue::Value);
    default:
        return Operand::Error(ErrorValue::Value);
    }
}

// Blanks at the ends removed, runs of blanks inside made one.
Operand Trim(EvalContext& C, Args A) {
    std::string s;
    Operand error;
    if (!ScalarText(C, A[0], s, error))
        return error;
    std::string out;
    bool blank = false;
    // A blank is only remembered here and written when a later character arrives, which drops
    // trailing blanks; the out.empty() test drops leading ones. "  a  b " gives "a b". Going by
    // bytes is fine in UTF-8, where no byte of a multibyte character equals ' '.
    for (char c : s) {
        if (c == ' ') {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += c;
    }
    return Text(std::move(out));
}

// The mapping is a template argument, not a parameter, so each instantiation is a plain function
// with the signature the table stores.
template <std::string (*Map)(std::string_view)> Operand MapText(EvalContext& C, Args A) {
    std::string s;
    Operand error;
    if (!ScalarText(C, A[0], s, error))
        return error;
    return Text(Map(s));
}

} // namespace

// The functions registered here read their required operands, such as A[0], without checking the
// count, so the caller must have checked it before calling through the table.
void AddTextFunctions(BuiltinTable& T) {
    T[size_t(FunctionId::Concatenate)] = Concatenate;
    T[size_t(FunctionId::Left)] = Left;
    T[size_t(FunctionId::Right)] = Right;
    T[size_t(FunctionId::Mid)] = Mid;
    T[size_t(FunctionId::Len)] = Len;
    T[size_t(FunctionId::Text)] = TextFunction;
    T[size_t(FunctionId::Value)] = ValueFunction;
    T[size_t(FunctionId::Trim)] = Trim;
    T[size_t(FunctionId::Upper)] = MapText<AnsiUpperCase>;
    T[size_t(FunctionId::Lower)] = MapText<AnsiLowerCase>;
}

} // namespace calc
