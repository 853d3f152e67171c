/*
 * Computes a formula's result by walking its postfix tokens over a stack: operands are pushed, and
 * each operator or function replaces its inputs with one result. References stay unread until an
 * operation asks the context for a single value, so functions and range operators still see the
 * ranges themselves. A defined name re-enters the same walk on the same stack, above the caller's
 * entries, and hands back one operand. Errors in a formula travel as operands, like other values.
 * The two public entry points differ in their last step: one reduces the operand to a value, the
 * other keeps its ranges.
 */
#include "platform/formula/Evaluator.h"

#include "platform/formula/Arithmetic.h"
#include "platform/formula/Builtins.h"

#include <cmath>

namespace calc {

// ---- EvalContext ----

EvalContext::EvalContext(const WorkbookImpl& Book, SheetId Sheet, CellAddress Cell)
    : Book(Book), Sheet(Sheet), Cell(Cell) {}

const Locale& EvalContext::Loc() const {
    return Book.Loc;
}

const Value& EvalContext::CellValue(SheetId S, CellAddress C) const {
    return Book.CellValue(S, C);
}

Value EvalContext::Scalar(const Operand& O) const {
    switch (O.K) {
    case Operand::Kind::Value:
        return O.V;
    case Operand::Kind::Missing:
        return {};
    case Operand::Kind::Reference:
        break;
    }
    if (O.Areas.size() != 1)
        return Value::FromError(ErrorValue::Value);
    const Area& a = O.Areas.front();
    const RangeAddress& r = a.Range;
    // Tested before the row and column cases: a single cell is also one column wide and would
    // otherwise be read only from its own row.
    if (r.IsSingleCell())
        return CellValue(a.Sheet, r.TopLeft());
    // A formula in row 5 that uses A1:A10 as one value reads A5; in row 11 it gets #VALUE!. Only
    // the row is matched, so a range on another sheet works the same way.
    if (r.ColumnCount() == 1 && Cell.Row >= r.FirstRow && Cell.Row <= r.LastRow)
        return CellValue(a.Sheet, {Cell.Row, r.FirstColumn});
    if (r.RowCount() == 1 && Cell.Column >= r.FirstColumn && Cell.Column <= r.LastColumn)
        return CellValue(a.Sheet, {r.FirstRow, Cell.Column});
    return Value::FromError(ErrorValue::Value);
}

bool EvalContext::AnyValueIn(const Area& A) const {
    bool any = false;
    ForEachValue(A, [&](CellAddress, const Value&) { any = true; });
    return any;
}

namespace {

// The arguments of a custom function's call.
class CallArguments final : public FunctionCall {
public:
    // Keeps a reference to the context and a view of operands on the evaluation stack, so it must
    // not outlive the call it is made for.
    CallArguments(EvalContext& C, std::span<Operand> Args) : C(C), Args(Args) {}

    size_t ArgumentCount() const override { return Args.size(); }
    // An index past the last argument counts as missing, so a function can probe optional
    // arguments without checking the count.
    bool IsMissing(size_t I) const override { return I >= Args.size() || Args[I].IsMissing(); }
    bool IsReference(size_t I) const override { return I < Args.size() && Args[I].IsReference(); }
    Value Argument(size_t I) const override {
        return I < Args.size() ? C.Scalar(Args[I]) : Value();
    }
    std::vector<Area> Areas(size_t I) const override {
        return IsReference(I) ? Args[I].Areas.ToVector() : std::vector<Area>{};
    }
    Value CellValue(SheetId Sheet, CellAddress Cell) const override {
        return C.CellValue(Sheet, Cell);
    }
    SheetId CallerSheet() const override { return C.Sheet; }
    CellAddress CallerCell() const override { return C.Cell; }

private:
    EvalContext& C;
    std::span<Operand> Args;
};

Operand ArithmeticResult(Operator Op, double A, double B) {
    switch (Op) {
    case Operator::Add:
        return NumberResult(Arithmetic::Add(A, B));
    case Operator::Subtract:
        return NumberResult(Arithmetic::Subtract(A, B));
    case Operator::Multiply:
        return NumberResult(A * B);
    case Operator::Divide:
        // Floating-point division by zero would give an infinity or NaN, so it is caught before
        // dividing.
        if (B == 0)
            return Operand::Error(ErrorValue::Div0);
        return NumberResult(A / B);
    case Operator::Power:
        // std::pow(0, 0) returns 1, so 0^0 has to be turned into #NUM! by hand.
        if (A == 0 && B == 0)
            return Operand::Error(ErrorValue::Num);
        if (A == 0 && B < 0)
            return Operand::Error(ErrorValue::Div0);
        return NumberResult(std::pow(A, B));
    default:
        return Operand::Error(ErrorValue::Value);
    }
}

bool IsComparison(Operator Op) {
    // Relies on the comparison operators standing together in the enum, from Equal to
    // GreaterEqual.
    return Op >= Operator::Equal && Op <= Operator::GreaterEqual;
}

// The reference operators; both operands references of one sheet.
Operand ReferenceOperator(Operator Op, const Operand& L, const Operand& R) {
    if (L.IsError())
        return L;
    if (R.IsError())
        return R;
    if (!L.IsReference() || !R.IsReference())
        return Operand::Error(ErrorValue::Value);
    const SheetId sheet = L.Areas.front().Sheet;
    for (const Operand* o : {&L, &R})
        for (const Area& a : o->Areas)
            if (a.Sheet != sheet)
                return Operand::Error(ErrorValue::Value);
    Operand out;
    out.K = Operand::Kind::Reference;
    switch (Op) {
    case Operator::Range: {
        // The box starts as the left side's first area and grows over all areas of both sides:
        // (A1,C3):B5 gives A1:C5.
        RangeAddress box = L.Areas.front().Range;
        for (const Operand* o : {&L, &R})
            for (const Area& a : o->Areas)
                box = BoundingBox(box, a.Range);
        out.Areas.push_back({sheet, box});
        return out;
    }
    case Operator::Intersect:
        // Intersects every pair of areas, so a cell covered by two areas on one side can appear
        // twice in the result.
        for (const Area& a : L.Areas)
            for (const Area& b : R.Areas)
                if (auto r = Intersect(a.Range, b.Range))
                    out.Areas.push_back({sheet, *r});
        if (out.Areas.empty())
            return Operand::Error(ErrorValue::Null);
        return out;
    default:
        // Reached for the union. Areas are joined in order without merging, so a cell named on
        // both sides is listed twice.
        out.Areas = L.Areas;
        for (const Area& a : R.Areas)
            out.Areas.push_back(a);
        return out;
    }
}

} // namespace

// ---- Evaluator ----

Operand Evaluator::EvaluateName(const Formula& F, const Token& T, EvalContext& C) {
    uint32_t symbol = T.Aux;
    if (symbol == NoSymbol)
        symbol = FBook.FindSymbol(F.String(T.Index));
    SheetId qualifier = NoSheet;
    if (T.HasSheet()) {
        // A sheet still given by its text, or an id the workbook has no data for, gives #REF!
        // before the name is looked up.
        if (T.SheetIsName() || !FBook.FindData(T.Sheet))
            return Operand::Error(ErrorValue::Ref);
        qualifier = T.Sheet;
    }
    const NameEntry* name =
        symbol == NoSymbol ? nullptr : FBook.ResolveName(symbol, C.Sheet, qualifier);
    // The depth limit ends names that refer to themselves, directly or in a circle, with #NAME?
    // instead of endless recursion.
    if (!name || FNameDepth >= MaxNameDepth)
        return Operand::Error(ErrorValue::Name);
    ++FNameDepth;
    // References without a sheet inside the definition belong to the name's own sheet, or to the
    // calling sheet for a workbook-wide name. C is passed on unchanged, so the position stays that
    // of the calling cell.
    Operand result = Run(name->Definition, C, name->Scope != NoSheet ? name->Scope : C.Sheet);
    --FNameDepth;
    return result;
}

Operand Evaluator::Run(const Formula& F, EvalContext& C, SheetId Host) {
    if (!F.IsValid())
        return Operand::Error(ErrorValue::Name);
    // Entries below base belong to the evaluation that started this one. An index is kept because
    // nested pushes may move the vector's storage. Every return leaves the stack at this height.
    const size_t base = FStack.size();
    std::vector<Operand>& stack = FStack;
    auto depth = [&] { return stack.size() - base; };
    auto pop = [&] {
        Operand o = std::move(stack.back());
        stack.pop_back();
        return o;
    };
    auto fail = [&] {
        stack.resize(base);
        return Operand::Error(ErrorValue::Value);
    };
    // 1+2*3 comes as 1 2 3 * +: the stack grows to 1 2 3, then * leaves 1 6 and + leaves 7.
    for (const Token& t : F.Tokens()) {
        switch (t.Kind) {
        case TokenKind::Number:
            stack.push_back(Operand::Number(t.Number));
            break;
        case TokenKind::Text:
            stack.push_back(Operand::Of(Value::FromText(F.String(t.Index))));
            break;
        case TokenKind::Boolean:
            stack.push_back(Operand::Boolean(t.Code != 0));
            break;
        case TokenKind::Error:
            stack.push_back(Operand::Error(ErrorValue(t.Code)));
            break;
        case TokenKind::Missing:
            stack.push_back(Operand::Missing());
            break;
        case TokenKind::Reference: {
            SheetId sheet = Host;
            if (t.HasSheet())
                sheet = t.SheetIsName() ? NoSheet : t.Sheet;
            if (sheet == NoSheet || !FBook.FindData(sheet))
                stack.push_back(Operand::Error(ErrorValue::Ref));
            else
                stack.push_back(Operand::Reference({sheet, t.Range}));
            break;
        }
        case TokenKind::Name: {
            Operand named = EvaluateName(F, t, C);
            stack.push_back(std::move(named));
            break;
        }
        case TokenKind::Function: {
            if (depth() < t.ArgCount)
                return fail();
            // The view points into the stack, so nothing may be pushed while the function runs.
            // The result is built aside, the arguments are dropped, and only then is it pushed.
            std::span<Operand> args(stack.data() + stack.size() - t.ArgCount, t.ArgCount);
            Operand result;
            if (t.Index != CustomFunctionId) {
                result = GetBuiltin(FunctionId(t.Index))(C, args);
            } else if (const CustomFunction* body = FBook.FindCustom(F.String(t.Aux))) {
                CallArguments call(C, args);
                result = Operand::Of((*body)(call));
            } else {
                result = Operand::Error(ErrorValue::Name);
            }
            stack.resize(stack.size() - t.ArgCount);
            stack.push_back(std::move(result));
            break;
        }
        case TokenKind::Paren:
            break;
        case TokenKind::Operator: {
            const Operator op = t.Op();
            if (op == Operator::Negate || op == Operator::Plus || op == Operator::Percent) {
                if (depth() < 1)
                    return fail();
                Operand a = pop();
                if (op == Operator::Plus) {
                    // Unary plus reduces a range to one value but does not convert it, so text
                    // stays text.
                    stack.push_back(Operand::Of(C.Scalar(a)));
                    break;
                }
                double x;
                Operand error;
                if (!ScalarNumber(C, a, x, error))
                    stack.push_back(std::move(error));
                else
                    stack.push_back(Operand::Number(op == Operator::Negate ? -x : x / 100));
                break;
            }
            if (depth() < 2)
                return fail();
            // The right operand was pushed last and comes off first; swapping these two lines
            // would turn 5-3 into 3-5.
            Operand r = pop();
            Operand l = pop();
            // Handled before the operands are reduced to single values, which would lose their
            // ranges.
            if (op == Operator::Range || op == Operator::Intersect || op == Operator::Union) {
                stack.push_back(ReferenceOperator(op, l, r));
                break;
            }
            const Value a = C.Scalar(l), b = C.Scalar(r);
            // The left error wins when both sides fail. Testing here keeps errors out of
            // comparison and concatenation.
            if (a.IsError() || b.IsError()) {
                stack.push_back(Operand::Of(a.IsError() ? a : b));
                break;
            }
            if (IsComparison(op)) {
                stack.push_back(Operand::Boolean(OrderSatisfies(op, CompareValues(a, b))));
                break;
            }
            if (op == Operator::Concat) {
                stack.push_back(
                    Operand::Of(Value::FromText(ToText(a, C.Loc()) + ToText(b, C.Loc()))));
                break;
            }
            const NumberOrError x = ToNumber(a, C.Loc()), y = ToNumber(b, C.Loc());
            if (!x.Ok || !y.Ok) {
                stack.push_back(Operand::Error(!x.Ok ? x.Error : y.Error));
                break;
            }
            stack.push_back(ArithmeticResult(op, x.N, y.N));
            break;
        }
        }
    }
    // A well-formed formula leaves exactly one operand. A default-constructed formula has no
    // tokens and ends here with #VALUE!.
    if (depth() != 1)
        return fail();
    return pop();
}

Value Evaluator::Evaluate(const Formula& F, SheetId Sheet, CellAddress Cell) {
    EvalContext c(FBook, Sheet, Cell);
    Value v = c.Scalar(Run(F, c, Sheet));
    if (v.IsEmpty())
        return Value::FromNumber(0);
    return v;
}

std::optional<std::vector<Area>> Evaluator::EvaluateReference(const Formula& F, SheetId Sheet) {
    // No cell is given, so anything that depends on the formula's position sees the default
    // address.
    EvalContext c(FBook, Sheet, {});
    Operand o = Run(F, c, Sheet);
    if (!o.IsReference())
        return std::nullopt;
    return o.Areas.ToVector();
}

} // namespace calc
