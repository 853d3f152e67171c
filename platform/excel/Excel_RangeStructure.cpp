// Ranges: inserting and deleting rows and columns, and AutoFill.

#include "platform/excel/Excel.h"

#include "platform/excel/ExcelBook.h"
#include "platform/excel/ExcelFaults.h"

namespace Excel {

using namespace Detail;

// Inserts as many whole rows or columns as the range has, starting at its first one. The
// permission check comes before the change, and a range that is neither kind fails with the sheet
// untouched.
void Range::Insert() const {
    ExcelFaults::Check("Range.Insert");
    const TRangeAt At = Locate(*this);
    const calc::RangeAddress R = At.Cells;
    calc::Sheet& S = At.Book.CalcSheet(At.Index);
    if (R.IsWholeRows()) {
        At.Book.CheckAllowed(At.Index, &XlsxSheetProtection::InsertRows);
        S.InsertRows(R.FirstRow, R.RowCount());
        // Runs after the cells have moved and describes the same change by kind, first line and
        // count. The two calls must agree on these numbers, or formats would be inherited by the
        // wrong lines.
        At.Book.InheritFormats(At.Index, {At.Calc, calc::StructureChange::Kind::InsertRows, R.FirstRow, R.RowCount()});
    } else if (R.IsWholeColumns()) {
        At.Book.CheckAllowed(At.Index, &XlsxSheetProtection::InsertColumns);
        S.InsertColumns(R.FirstColumn, R.ColumnCount());
        At.Book.InheritFormats(At.Index,
                               {At.Calc, calc::StructureChange::Kind::InsertColumns, R.FirstColumn, R.ColumnCount()});
    } else {
        Fail("Вставлять можно только целые строки или столбцы (EntireRow, EntireColumn)");
    }
}

void Range::Delete() const {
    ExcelFaults::Check("Range.Delete");
    const TRangeAt At = Locate(*this);
    const calc::RangeAddress R = At.Cells;
    calc::Sheet& S = At.Book.CalcSheet(At.Index);
    if (R.IsWholeRows()) {
        At.Book.CheckAllowed(At.Index, &XlsxSheetProtection::DeleteRows);
        // Deleting destroys cells, so besides the permission to delete rows the range itself must
        // pass CheckWritable, which Insert does not ask for. Both checks come before the deletion,
        // since a failure after it would leave the rows gone.
        At.Book.CheckWritable(At.Index, R);
        S.DeleteRows(R.FirstRow, R.RowCount());
    } else if (R.IsWholeColumns()) {
        At.Book.CheckAllowed(At.Index, &XlsxSheetProtection::DeleteColumns);
        At.Book.CheckWritable(At.Index, R);
        S.DeleteColumns(R.FirstColumn, R.ColumnCount());
    } else {
        Fail("Удалять можно только целые строки или столбцы (EntireRow, EntireColumn)");
    }
}

namespace {

// Line From of the source (a row or a column of cells) copied onto the line
// Rows down and Columns right of it: content with formulas moved, formats,
// and for whole lines the line's own format; the target cells keep their IDs.
void FillLine(const TRangeAt& At, const calc::RangeAddress& From, int32_t Rows, int32_t Columns) {
    TBookData& Book = At.Book;
    calc::Sheet& S = Book.CalcSheet(At.Index);
    const calc::RangeAddress To{From.FirstRow + Rows, From.FirstColumn + Columns, From.LastRow + Rows,
                                From.LastColumn + Columns};
    // The IDs are collected before the clearing, which would otherwise lose them. They belong to
    // the target positions and are not taken from the source.
    std::vector<std::pair<calc::CellAddress, std::string>> IDs;
    S.ForEachCell(To, [&](calc::CellAddress A, const calc::CellView& V) {
        if (!V.Attributes.ID.empty())
            IDs.emplace_back(A, V.Attributes.ID);
    });
    // Must run while the target cells still have their content and attributes, that is, before
    // Clear.
    Book.PrepareClear(At.Index, To);
    S.Clear(To);
    // The source cells are listed first and copied afterwards, so the sheet is not changed while
    // ForEachCell walks it. Positions without a source cell stay cleared in the target.
    std::vector<std::pair<calc::CellAddress, calc::CellAttributes>> Source;
    S.ForEachCell(From, [&](calc::CellAddress A, const calc::CellView& V) { Source.emplace_back(A, V.Attributes); });
    for (const auto& [A, Attr] : Source) {
        const calc::CellAddress Target{A.Row + Rows, A.Column + Columns};
        S.CopyCell(A, Target);
        // Style and tag follow the source, but the ID is left blank so that two cells never end up
        // with the same one.
        calc::CellAttributes Kept{Attr.Style, std::string(), Attr.Tag};
        // What stands for a formula the engine does not compute stays where it was.
        if (const TCellExtra* E = Book.Extra(Attr.Tag); E && E->Frozen())
            Kept.Tag = Book.ContentlessTag(At.Index, Target, Attr.Style);
        S.SetAttributes(Target, Kept);
    }
    // Has to follow SetAttributes, which writes a blank ID. Target cells with no counterpart in
    // the source get their IDs back here too.
    for (const auto& [A, ID] : IDs)
        S.SetID(A, ID);

    XlsxSheet& Sh = Book.ShellSheet(At.Index);
    if (From.IsWholeRows()) {
        const auto Line = Sh.Rows.find(From.FirstRow);
        XlsxRow& Target = Sh.Rows[To.FirstRow];
        // A source row without an entry acts as a default row, so the target loses its own height
        // and style instead of keeping them. Only the four fields below are copied; the target's
        // other properties stay.
        const XlsxRow Model = Line != Sh.Rows.end() ? Line->second : XlsxRow();
        Target.Height = Model.Height;
        Target.CustomHeight = Model.CustomHeight;
        Target.Style = Model.Style;
        Target.CustomFormat = Model.CustomFormat;
    } else if (From.IsWholeColumns()) {
        const XlsxColumn* Line = Sh.FindColumn(From.FirstColumn);
        // Copied by value before ColumnEntry is called for the target, so the model does not
        // depend on the pointer staying valid when an entry is added.
        const XlsxColumn Model = Line ? *Line : XlsxColumn();
        XlsxColumn& Target = Sh.ColumnEntry(To.FirstColumn);
        Target.Width = Model.Width;
        Target.CustomWidth = Model.CustomWidth;
        Target.Style = Model.Style;
    }
}

} // namespace

void Range::AutoFill(const Range& Destination) const {
    ExcelFaults::Check("Range.AutoFill");
    const TRangeAt At = Locate(*this);
    const TRangeAt Into = Locate(Destination);
    // Books are compared by address and sheets by their calc identifier, so equal addresses on two
    // different sheets are not mistaken for one place.
    if (&At.Book != &Into.Book || At.Calc != Into.Calc)
        Fail("Метод AutoFill: диапазон назначения лежит на другом листе");
    const calc::RangeAddress& S = At.Cells;
    const calc::RangeAddress& D = Into.Cells;
    const bool SameColumns = S.FirstColumn == D.FirstColumn && S.LastColumn == D.LastColumn;
    const bool SameRows = S.FirstRow == D.FirstRow && S.LastRow == D.LastRow;
    // The destination must share the source's columns and either its first or its last row. One
    // that grows both up and down at once matches neither direction and is refused.
    const bool Vertical = SameColumns && (D.FirstRow == S.FirstRow || D.LastRow == S.LastRow);
    const bool Horizontal = SameRows && (D.FirstColumn == S.FirstColumn || D.LastColumn == S.LastColumn);
    if (!D.Contains(S) || (!Vertical && !Horizontal))
        Fail("Метод AutoFill: диапазон назначения должен продолжать исходный диапазон по строкам или столбцам");
    // Filling a range onto itself is a no-op and succeeds before CheckWritable is reached.
    if (D == S)
        return;
    At.Book.CheckWritable(At.Index, D);
    if (Vertical && !SameRows) {
        const int32_t N = S.RowCount();
        const bool Down = D.FirstRow == S.FirstRow;
        for (int32_t T = D.FirstRow; T <= D.LastRow; ++T) {
            // Source lines are never targets, so each copy is made from an original line and not
            // from an earlier copy.
            if (T >= S.FirstRow && T <= S.LastRow)
                continue;
            // Repeats the source as a pattern counted from the shared edge. Down, source rows 2 to
            // 3: row 4 takes 2, row 5 takes 3, row 6 takes 2. Up, source rows 5 to 7: row 4 takes
            // 7 - 3 % 3 = 7 and row 3 takes 7 - 4 % 3 = 6.
            const int32_t From = Down ? S.FirstRow + (T - S.FirstRow) % N : S.LastRow - (S.LastRow - T) % N;
            FillLine(At, {From, S.FirstColumn, From, S.LastColumn}, T - From, 0);
        }
        return;
    }
    const int32_t N = S.ColumnCount();
    const bool Right = D.FirstColumn == S.FirstColumn;
    for (int32_t T = D.FirstColumn; T <= D.LastColumn; ++T) {
        if (T >= S.FirstColumn && T <= S.LastColumn)
            continue;
        // The same pattern by columns: with source columns 1 to 2 filled to the right, column 3
        // takes 1, column 4 takes 2 and column 5 takes 1 again.
        const int32_t From = Right ? S.FirstColumn + (T - S.FirstColumn) % N : S.LastColumn - (S.LastColumn - T) % N;
        FillLine(At, {S.FirstRow, From, S.LastRow, From}, 0, T - From);
    }
}

} // namespace Excel
