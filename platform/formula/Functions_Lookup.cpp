// The built-in reference and lookup functions.

#include "platform/formula/Arithmetic.h"
#include "platform/formula/Builtins.h"
#include "platform/formula/Criteria.h"

#include "platform/rtl/StrUtils.h"

#include <cmath>
#include <optional>

namespace calc {

namespace {

using Args = std::span<Operand>;

// The one range of a reference argument; none for anything else.
std::optional<Area> SingleArea(const Operand& O) {
    // A reference of several areas gives none too, so each caller picks its own error for it.
    if (!O.IsReference() || O.Areas.size() != 1)
        return std::nullopt;
    return O.Areas.front();
}

bool SameForExactMatch(const Value& Cell, const Value& Wanted) {
    // Only the wanted text is taken as a pattern; a "*" inside a cell's text is plain text.
    // Numbers are compared with a tolerance, so a computed 0.1+0.2 is meant to find 0.3.
    if (Wanted.IsText() && Cell.IsText())
        return HasWildcards(Wanted.Text()) ? WildcardMatch(Wanted.Text(), Cell.Text())
                                           : SameText(Wanted.Text(), Cell.Text());
    if (Wanted.IsNumber() && Cell.IsNumber())
        return Arithmetic::ApproxEqual(Wanted.Number(), Cell.Number());
    return Cell == Wanted;
}

bool SameKind(const Value& A, const Value& B) {
    return A.GetKind() == B.GetKind();
}

// Where Wanted stands in Line (one row or one column), from 0: Type 0 the
// first equal value (wildcards in texts), 1 the last value not above it in
// an ascending line, -1 the last not below it in a descending one. Blank
// cells never match.
std::optional<int32_t> FindInLine(EvalContext& C, const Area& Line, const Value& Wanted, int Type) {
    std::optional<int32_t> found;
    bool done = false;
    // A single cell counts as vertical, which is harmless since its offset is 0 either way.
    const bool vertical = Line.Range.ColumnCount() == 1;
    C.ForEachValue(Line, [&](CellAddress at, const Value& v) {
        if (done)
            return;
        // The offset comes from the cell's address and not from a count of calls, so cells the
        // walk leaves out do not shift the position.
        const int32_t offset =
            vertical ? at.Row - Line.Range.FirstRow : at.Column - Line.Range.FirstColumn;
        if (Type == 0) {
            if (SameForExactMatch(v, Wanted)) {
                found = offset;
                done = true;
            }
            return;
        }
        // Cells of another kind are skipped and do not end the search, so a text heading above a
        // column of numbers does no harm.
        if (!SameKind(v, Wanted))
            return;
        const int order = CompareValues(v, Wanted);
        // A linear walk that relies on the cells coming in line order. For 25 in 10, 20, 30 with
        // Type 1, found becomes 0, then 1, and 30 ends the search with 1. Among equal values the
        // last one wins, because order 0 moves found on.
        if ((Type > 0 && order <= 0) || (Type < 0 && order >= 0))
            found = offset;
        else
            done = true;
    });
    return found;
}

Operand Match(EvalContext& C, Args A) {
    const Value wanted = C.Scalar(A[0]);
    if (wanted.IsError())
        return Operand::Of(wanted);
    // A blank wanted value is #N/A before any search, even if the line has blank cells.
    if (wanted.IsEmpty())
        return Operand::Error(ErrorValue::NA);
    int type = 1;
    if (A.size() > 2 && !A[2].IsMissing()) {
        double t;
        Operand error;
        if (!ScalarNumber(C, A[2], t, error))
            return error;
        // Only the sign of the number matters, so 0.5 counts as 1 and -7 as -1.
        type = t > 0 ? 1 : t < 0 ? -1 : 0;
    }
    auto line = SingleArea(A[1]);
    if (!line || (line->Range.RowCount() != 1 && line->Range.ColumnCount() != 1))
        return Operand::Error(ErrorValue::NA);
    auto at = FindInLine(C, *line, wanted, type);
    if (!at)
        return Operand::Error(ErrorValue::NA);
    // FindInLine counts from 0, the worksheet from 1.
    return Operand::Number(*at + 1);
}

Operand VLookup(EvalContext& C, Args A) {
    const Value wanted = C.Scalar(A[0]);
    if (wanted.IsError())
        return Operand::Of(wanted);
    auto table = SingleArea(A[1]);
    // An error given as the table is passed on; any other operand that is not one range is #N/A.
    if (!table)
        return Operand::Error(A[1].IsError() ? A[1].V.Error() : ErrorValue::NA);
    double column;
    Operand error;
    if (!ScalarNumber(C, A[2], column, error))
        return error;
    column = std::trunc(column);
    if (column < 1)
        return Operand::Error(ErrorValue::Value);
    // Both limits are tested before the search, so a bad column number is reported even when the
    // value would not be found. They also keep the later cast to int32_t in range.
    if (column > table->Range.ColumnCount())
        return Operand::Error(ErrorValue::Ref);
    bool approximate = true;
    if (A.size() > 3) {
        const TruthOrError t = ToBoolean(C.Scalar(A[3]));
        if (!t.Ok)
            return Operand::Error(t.Error);
        approximate = t.B;
    }
    if (wanted.IsEmpty())
        return Operand::Error(ErrorValue::NA);
    // Only the leftmost column of the table is searched; the rows stay those of the table, so the
    // offset found applies to it directly.
    const Area first{table->Sheet,
                     {table->Range.FirstRow, table->Range.FirstColumn, table->Range.LastRow,
                      table->Range.FirstColumn}};
    auto row = FindInLine(C, first, wanted, approximate ? 1 : 0);
    if (!row)
        return Operand::Error(ErrorValue::NA);
    // Column 1 is the search column itself. For the table B2:D10, column 3 and offset 4, the
    // 0-based address is row 1 + 4 and column 1 + 3 - 1, which is cell D6.
    const Value& v = C.CellValue(table->Sheet, {table->Range.FirstRow + *row,
                                                table->Range.FirstColumn + int32_t(column) - 1});
    // A blank cell shows as 0 when a formula returns it.
    if (v.IsEmpty())
        return Operand::Number(0);
    return Operand::Of(v);
}

// INDEX(range, row, [column]): the cell (a reference); row or column 0 is
// the whole column or row; one index into a one-row range counts columns.
Operand Index(EvalContext& C, Args A) {
    if (A[0].IsError())
        return A[0];
    auto index = [&](size_t i, double& n, Operand& error) {
        // An argument that is absent or left empty reads as 0, the whole row or column.
        if (A.size() <= i || A[i].IsMissing()) {
            n = 0;
            return true;
        }
        if (!ScalarNumber(C, A[i], n, error))
            return false;
        n = std::trunc(n);
        return true;
    };
    double row, column;
    Operand error;
    if (!index(1, row, error) || !index(2, column, error))
        return error;
    if (row < 0 || column < 0)
        return Operand::Error(ErrorValue::Value);
    // A single value acts as a range of one cell, so the indexes 0 and 1 give it back.
    if (!A[0].IsReference()) {
        if (row > 1 || column > 1)
            return Operand::Error(ErrorValue::Ref);
        return A[0];
    }
    // Of a reference with several areas only the first is used.
    const Area area = A[0].Areas.front();
    const RangeAddress& r = area.Range;
    // INDEX(A1:D1, 3) turns row 3 into column 3 with row 0, which gives C1. Without the swap, row
    // 3 would fail the size test below.
    if (A.size() == 2 && r.RowCount() == 1 && r.ColumnCount() > 1) {
        column = row;
        row = 0;
    }
    if (row > r.RowCount() || column > r.ColumnCount())
        return Operand::Error(ErrorValue::Ref);
    // Starts from the whole range and narrows each direction only for an index above 0, so
    // INDEX(r, 0, 0) returns r itself.
    RangeAddress out = r;
    if (row > 0)
        out.FirstRow = out.LastRow = r.FirstRow + int32_t(row) - 1;
    if (column > 0)
        out.FirstColumn = out.LastColumn = r.FirstColumn + int32_t(column) - 1;
    return Operand::Reference({area.Sheet, out});
}

Operand RowOrColumn(EvalContext& C, Args A, bool Row) {
    // Without an argument the answer comes from the context's own cell. Addresses count from 0,
    // hence the + 1.
    if (A.empty() || A[0].IsMissing())
        return Operand::Number((Row ? C.Cell.Row : C.Cell.Column) + 1);
    if (A[0].IsError())
        return A[0];
    auto area = SingleArea(A[0]);
    if (!area)
        return Operand::Error(ErrorValue::Value);
    // A range answers with its first row or column: ROW(B5:C9) has FirstRow 4 and gives 5.
    return Operand::Number((Row ? area->Range.FirstRow : area->Range.FirstColumn) + 1);
}

Operand Row(EvalContext& C, Args A) {
    return RowOrColumn(C, A, true);
}

Operand Column(EvalContext& C, Args A) {
    return RowOrColumn(C, A, false);
}

Operand Count(EvalContext&, Args A, bool Rows) {
    if (A[0].IsError())
        return A[0];
    // A value that is not a reference counts as one row and one column.
    if (!A[0].IsReference())
        return Operand::Number(1);
    auto area = SingleArea(A[0]);
    if (!area)
        return Operand::Error(ErrorValue::Ref);
    return Operand::Number(Rows ? area->Range.RowCount() : area->Range.ColumnCount());
}

Operand Rows(EvalContext& C, Args A) {
    return Count(C, A, true);
}

Operand Columns(EvalContext& C, Args A) {
    return Count(C, A, false);
}

} // namespace

// The table takes functions of the form (EvalContext&, Args), which is why Row, Column, Rows and
// Columns wrap the helpers that need an extra flag.
void AddLookupFunctions(BuiltinTable& T) {
    T[size_t(FunctionId::Match)] = Match;
    T[size_t(FunctionId::VLookup)] = VLookup;
    T[size_t(FunctionId::Index)] = Index;
    T[size_t(FunctionId::Row)] = Row;
    T[size_t(FunctionId::Column)] = Column;
    T[size_t(FunctionId::Rows)] = Rows;
    T[size_t(FunctionId::Columns)] = Columns;
}

} // namespace calc
