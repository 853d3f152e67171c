// The built-in functions on numbers: aggregates, rounding, SUMIF and COUNTIF.

#include "platform/formula/Arithmetic.h"
#include "platform/formula/Builtins.h"
#include "platform/formula/Criteria.h"

#include <cmath>
#include <optional>

namespace calc {

namespace {

using Args = std::span<Operand>;
using Arithmetic::RoundMode;

// Walks the numbers of the arguments as SUM reads them: in references
// numbers only; given directly, numbers, Booleans and texts that read as
// numbers (another text is #VALUE!). The first error met ends the walk and
// is returned.
template <class Fn> std::optional<ErrorValue> ForEachNumber(EvalContext& C, Args A, Fn&& F) {
    // F may already have run for numbers before the error, so a caller must drop what it has
    // gathered when an error comes back. Arguments are read from left to right, which decides the
    // error that is returned.
    for (const Operand& o : A) {
        if (o.IsMissing())
            continue;
        if (o.IsReference()) {
            std::optional<ErrorValue> error;
            for (const Area& area : o.Areas)
                C.ForEachValue(area, [&](CellAddress, const Value& v) {
                    // The walk goes on after an error, so this test keeps the first error and
                    // stops further calls of F.
                    if (error)
                        return;
                    if (v.IsNumber())
                        F(v.Number());
                    else if (v.IsError())
                        error = v.Error();
                });
            if (error)
                return error;
            continue;
        }
        if (o.V.IsEmpty())
            continue;
        // Texts are read by the rules of C.Loc(), so whether a text counts as a number can depend
        // on the locale.
        const NumberOrError n = ToNumber(o.V, C.Loc());
        if (!n.Ok)
            return n.Error;
        F(n.N);
    }
    return std::nullopt;
}

Operand Sum(EvalContext& C, Args A) {
    double sum = 0;
    // The sum goes through Arithmetic::Add, as in AVERAGE, SUMIF and SUMPRODUCT. A plain + here
    // could make SUM differ from them on the same numbers.
    if (auto e = ForEachNumber(C, A, [&](double x) { sum = Arithmetic::Add(sum, x); }))
        return Operand::Error(*e);
    return NumberResult(sum);
}

Operand Product(EvalContext& C, Args A) {
    double product = 1;
    bool any = false;
    if (auto e = ForEachNumber(C, A, [&](double x) {
            product *= x;
            any = true;
        }))
        return Operand::Error(*e);
    // Without any number the result is 0 and not the start value 1.
    return NumberResult(any ? product : 0);
}

Operand Extreme(EvalContext& C, Args A, bool Max) {
    double best = 0;
    bool any = false;
    if (auto e = ForEachNumber(C, A, [&](double x) {
            // The first number is taken whatever it is. For MAX(-5, -2) best becomes -5 and then
            // -2; compared with the start value 0, neither would be taken. With no numbers at all
            // the result stays 0.
            if (!any || (Max ? x > best : x < best))
                best = x;
            any = true;
        }))
        return Operand::Error(*e);
    return Operand::Number(best);
}

Operand Min(EvalContext& C, Args A) {
    return Extreme(C, A, false);
}

Operand Max(EvalContext& C, Args A) {
    return Extreme(C, A, true);
}

Operand Average(EvalContext& C, Args A) {
    double sum = 0;
    int count = 0;
    if (auto e = ForEachNumber(C, A, [&](double x) {
            sum = Arithmetic::Add(sum, x);
            ++count;
        }))
        return Operand::Error(*e);
    // Tested before the division: no numbers means #DIV/0!.
    if (count == 0)
        return Operand::Error(ErrorValue::Div0);
    return NumberResult(sum / count);
}

// Numbers in references; given directly also Booleans and texts that read as numbers.
Operand Count(EvalContext& C, Args A) {
    // Errors are left out and do not become the result, unlike in SUM. Given directly, "12" adds 1
    // and "abc" adds 0.
    double count = 0;
    for (const Operand& o : A) {
        if (o.IsReference()) {
            for (const Area& area : o.Areas)
                C.ForEachValue(area, [&](CellAddress, const Value& v) { count += v.IsNumber(); });
        } else if (!o.IsMissing() && !o.V.IsEmpty() && !o.V.IsError()) {
            count += ToNumber(o.V, C.Loc()).Ok;
        }
    }
    return Operand::Number(count);
}

Operand CountA(EvalContext& C, Args A) {
    double count = 0;
    for (const Operand& o : A) {
        if (o.IsReference()) {
            // Every cell the walk visits counts, whatever it holds, so errors and empty texts are
            // included. A value given directly counts even when it is an error.
            for (const Area& area : o.Areas)
                C.ForEachValue(area, [&](CellAddress, const Value&) { ++count; });
        } else if (!o.IsMissing()) {
            ++count;
        }
    }
    return Operand::Number(count);
}

// Blank cells and cells holding an empty text.
Operand CountBlank(EvalContext& C, Args A) {
    if (!A[0].IsReference())
        return Operand::Error(ErrorValue::Value);
    double count = 0;
    for (const Area& area : A[0].Areas) {
        // The walk is relied on to leave out blank cells, so they are found by subtraction. In a
        // range of 10 cells with 3 numbers and 1 empty text, filled is 3 and 10 - 3 = 7 are blank.
        double filled = 0;
        C.ForEachValue(area, [&](CellAddress, const Value& v) {
            filled += !(v.IsText() && v.Text().empty());
        });
        count += double(area.Range.CellCount()) - filled;
    }
    return Operand::Number(count);
}

Operand CountIf(EvalContext& C, Args A) {
    if (!A[0].IsReference())
        return Operand::Error(ErrorValue::Value);
    // Built once before the walk and used for every area.
    const Criterion criterion(C.Scalar(A[1]), C.Loc());
    double count = 0;
    for (const Area& area : A[0].Areas) {
        double seen = 0;
        C.ForEachValue(area, [&](CellAddress, const Value& v) {
            ++seen;
            count += criterion.Matches(v);
        });
        // Blank cells are not visited, so a criterion that accepts them adds them as a number: of
        // 10 cells with 4 visited, 6 are added.
        if (criterion.MatchesBlank())
            count += double(area.Range.CellCount()) - seen;
    }
    return Operand::Number(count);
}

// SUMIF(range, criterion, [sum range]): the sum range has the shape of the
// range, from its own first cell.
Operand SumIf(EvalContext& C, Args A) {
    if (!A[0].IsReference() || A[0].Areas.size() != 1)
        return Operand::Error(ErrorValue::Value);
    const Area range = A[0].Areas.front();
    Area sums = range;
    if (A.size() > 2 && !A[2].IsMissing()) {
        if (!A[2].IsReference() || A[2].Areas.size() != 1)
            return Operand::Error(ErrorValue::Value);
        const Area given = A[2].Areas.front();
        // Only the first cell of the given sum range matters; its size comes from the criterion
        // range. SUMIF(A1:A5, c, C3) sums over C3:C7, since the 0-based last row is 2 + 5 - 1 = 6.
        // The minimum keeps the area within the sheet.
        const int32_t lastRow =
            std::min(MaxRows - 1, given.Range.FirstRow + range.Range.RowCount() - 1);
        const int32_t lastColumn =
            std::min(MaxColumns - 1, given.Range.FirstColumn + range.Range.ColumnCount() - 1);
        sums = {given.Sheet, {given.Range.FirstRow, given.Range.FirstColumn, lastRow, lastColumn}};
    }
    const Criterion criterion(C.Scalar(A[1]), C.Loc());
    // The distance from a criterion cell to its sum cell. For A1:A5 and C3 both are 2, so A2
    // belongs to C4.
    const int32_t dRow = sums.Range.FirstRow - range.Range.FirstRow;
    const int32_t dColumn = sums.Range.FirstColumn - range.Range.FirstColumn;
    double sum = 0;
    std::optional<ErrorValue> error;
    // Called only for cells whose criterion matched, so an error beside a cell that does not match
    // leaves the sum alone. Texts and Booleans add nothing.
    auto add = [&](const Value& v) {
        if (error)
            return;
        if (v.IsNumber())
            sum = Arithmetic::Add(sum, v.Number());
        else if (v.IsError())
            error = v.Error();
    };
    // Walking the criterion range would miss its blank cells, so here the sum cells are walked and
    // the offset is taken back to the criterion cell.
    if (criterion.MatchesBlank()) {
        // Blank criterion cells count: walk the cells that have something to add.
        C.ForEachValue(sums, [&](CellAddress at, const Value& v) {
            if (criterion.Matches(C.CellValue(range.Sheet, {at.Row - dRow, at.Column - dColumn})))
                add(v);
        });
    } else {
        // Here a blank criterion cell cannot match, so visiting the filled ones is enough.
        C.ForEachValue(range, [&](CellAddress at, const Value& v) {
            if (criterion.Matches(v))
                add(C.CellValue(sums.Sheet, {at.Row + dRow, at.Column + dColumn}));
        });
    }
    if (error)
        return Operand::Error(*error);
    return NumberResult(sum);
}

// SUMPRODUCT over ranges of one shape.
Operand SumProduct(EvalContext& C, Args A) {
    std::vector<Area> areas;
    for (const Operand& o : A) {
        if (o.IsError())
            return o;
        if (!o.IsReference() || o.Areas.size() != 1)
            return Operand::Error(ErrorValue::Value);
        areas.push_back(o.Areas.front());
        // Compares every area with the first, so the offsets below stay inside each of them. 2 by
        // 3 against 3 by 2 is #VALUE!, though both have six cells.
        if (areas.back().Range.RowCount() != areas.front().Range.RowCount() ||
            areas.back().Range.ColumnCount() != areas.front().Range.ColumnCount())
            return Operand::Error(ErrorValue::Value);
    }
    double sum = 0;
    std::optional<ErrorValue> error;
    C.ForEachValue(areas.front(), [&](CellAddress at, const Value& first) {
        if (error)
            return;
        if (first.IsError()) {
            error = first.Error();
            return;
        }
        double product = first.IsNumber() ? first.Number() : 0;
        for (size_t k = 1; k < areas.size(); ++k) {
            // Moves the position within the first range to range k. For A1:A3 and C5:C7, the cell
            // A2 has row 1, and 4 + 1 - 0 = 5 is the row of C6.
            const Value& v =
                C.CellValue(areas[k].Sheet,
                            {areas[k].Range.FirstRow + at.Row - areas[0].Range.FirstRow,
                             areas[k].Range.FirstColumn + at.Column - areas[0].Range.FirstColumn});
            if (v.IsError()) {
                error = v.Error();
                return;
            }
            // Texts, Booleans and blanks count as 0, which makes the whole product 0.
            product *= v.IsNumber() ? v.Number() : 0;
        }
        sum = Arithmetic::Add(sum, product);
    });
    if (error)
        return Operand::Error(*error);
    return NumberResult(sum);
}

// ---- One or two numbers in, one out ----

template <class Fn> Operand Unary(EvalContext& C, Args A, Fn&& F) {
    double x;
    Operand error;
    // F runs only when the argument reads as a number; otherwise the error filled in by
    // ScalarNumber is the result.
    if (!ScalarNumber(C, A[0], x, error))
        return error;
    return F(x);
}

template <class Fn> Operand Binary(EvalContext& C, Args A, Fn&& F) {
    double x, y;
    Operand error;
    // When the first argument fails, the second is not read, so the error of the first wins.
    if (!ScalarNumber(C, A[0], x, error) || !ScalarNumber(C, A[1], y, error))
        return error;
    return F(x, y);
}

// The digits argument: toward zero, as the spreadsheet reads it.
int DigitsOf(double D) {
    // Limited before the cast, because converting a double outside the range of int is undefined.
    // 1e10 becomes 400, and -2.7 passes both tests and gives -2.
    if (D > 400)
        return 400;
    if (D < -400)
        return -400;
    return int(std::trunc(D));
}

// The shared path of ROUND, ROUNDUP, ROUNDDOWN and TRUNC with digits, which differ only in Mode.
Operand RoundBy(EvalContext& C, Args A, RoundMode Mode) {
    return Binary(C, A, [&](double x, double d) {
        return NumberResult(Arithmetic::Round(x, DigitsOf(d), Mode));
    });
}

Operand Round(EvalContext& C, Args A) {
    return RoundBy(C, A, RoundMode::HalfAwayFromZero);
}

Operand RoundUp(EvalContext& C, Args A) {
    // Away from zero means that -2.1 goes to -3 and not to -2.
    return RoundBy(C, A, RoundMode::AwayFromZero);
}

Operand RoundDown(EvalContext& C, Args A) {
    return RoundBy(C, A, RoundMode::TowardZero);
}

Operand Trunc(EvalContext& C, Args A) {
    // RoundBy reads A[1], so the form without digits needs its own path with 0 digits.
    if (A.size() < 2 || A[1].IsMissing())
        return Unary(C, A, [](double x) {
            return NumberResult(Arithmetic::Round(x, 0, RoundMode::TowardZero));
        });
    return RoundBy(C, A, RoundMode::TowardZero);
}

Operand Int(EvalContext& C, Args A) {
    // Rounds down and not toward zero: INT(-2.5) is -3 where TRUNC(-2.5) is -2.
    return Unary(C, A,
                 [](double x) { return NumberResult(Arithmetic::Round(x, 0, RoundMode::Down)); });
}

// The remainder with the divisor's sign: MOD(-3, 2) = 1, MOD(3, -2) = -1.
Operand Mod(EvalContext& C, Args A) {
    return Binary(C, A, [](double n, double d) {
        // Must come before the division by d.
        if (d == 0)
            return Operand::Error(ErrorValue::Div0);
        // Rounding the quotient down is what gives the remainder the sign of d. For n = 7 and d =
        // -3 the quotient -2.33 becomes -3, and 7 - (-3 * -3) = -2.
        const double q = Arithmetic::Round(n / d, 0, RoundMode::Down);
        double r = Arithmetic::Subtract(n, d * q);
        // A quotient rounded up by a tiny error leaves a small remainder of the wrong sign; one
        // more d brings it back to the side of the divisor.
        if (r != 0 && (r < 0) != (d < 0))
            r += d;
        // A remainder must be smaller than its divisor, so one that about equals d stands for 0.
        // In binary 0.3 / 0.1 is slightly below 3; if it is taken as 2, r is about 0.1 and is set
        // to 0 here.
        if (Arithmetic::ApproxEqual(r, d))
            r = 0;
        return NumberResult(r);
    });
}

Operand Power(EvalContext& C, Args A) {
    return Binary(C, A, [](double x, double y) {
        // Both cases must be caught before std::pow, which returns 1 for 0 to the power 0 and
        // infinity for 0 to a negative power.
        if (x == 0 && y == 0)
            return Operand::Error(ErrorValue::Num);
        if (x == 0 && y < 0)
            return Operand::Error(ErrorValue::Div0);
        return NumberResult(std::pow(x, y));
    });
}

Operand Sqrt(EvalContext& C, Args A) {
    return Unary(C, A, [](double x) {
        // std::sqrt would give NaN for a negative number, so #NUM! is returned first.
        if (x < 0)
            return Operand::Error(ErrorValue::Num);
        return Operand::Number(std::sqrt(x));
    });
}

Operand Abs(EvalContext& C, Args A) {
    return Unary(C, A, [](double x) { return Operand::Number(std::fabs(x)); });
}

Operand Sign(EvalContext& C, Args A) {
    return Unary(C, A, [](double x) { return Operand::Number(x > 0 ? 1 : x < 0 ? -1 : 0); });
}

} // namespace

// Fills the slots of the functions in this group and touches no others. A function added above
// stays out of reach of formulas until it has its line here.
void AddMathFunctions(BuiltinTable& T) {
    T[size_t(FunctionId::Sum)] = Sum;
    T[size_t(FunctionId::Product)] = Product;
    T[size_t(FunctionId::Min)] = Min;
    T[size_t(FunctionId::Max)] = Max;
    T[size_t(FunctionId::Average)] = Average;
    T[size_t(FunctionId::Count)] = Count;
    T[size_t(FunctionId::CountA)] = CountA;
    T[size_t(FunctionId::CountBlank)] = CountBlank;
    T[size_t(FunctionId::CountIf)] = CountIf;
    T[size_t(FunctionId::SumIf)] = SumIf;
    T[size_t(FunctionId::SumProduct)] = SumProduct;
    T[size_t(FunctionId::Round)] = Round;
    T[size_t(FunctionId::RoundUp)] = RoundUp;
    T[size_t(FunctionId::RoundDown)] = RoundDown;
    T[size_t(FunctionId::Trunc)] = Trunc;
    T[size_t(FunctionId::Int)] = Int;
    T[size_t(FunctionId::Mod)] = Mod;
    T[size_t(FunctionId::Power)] = Power;
    T[size_t(FunctionId::Sqrt)] = Sqrt;
    T[size_t(FunctionId::Abs)] = Abs;
    T[size_t(FunctionId::Sign)] = Sign;
}

} // namespace calc
