// Ranges: widths, heights, hiding, locks and number formats.

#include "platform/excel/Excel.h"

#include "platform/excel/ExcelBook.h"
#include "platform/excel/ExcelFaults.h"
#include "platform/formula/NumberFormat.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Excel {

using namespace Detail;

namespace {

// The one value Of gives for every line First..Last, Null when they differ.
Variant Agreed(int32_t First, int32_t Last, const std::function<double(int32_t)>& Of) {
    // The first line is read without a look at Last, so the range must hold at least one line. The
    // comparison is exact and stops at the first difference: widths 10, 10, 12 give Null at the
    // third line.
    const double V = Of(First);
    for (int32_t I = First + 1; I <= Last; ++I)
        if (Of(I) != V)
            return Null();
    return V;
}

bool WholeLines(const calc::RangeAddress& R) {
    return R.IsWholeRows() || R.IsWholeColumns();
}

} // namespace

Variant Range::ColumnWidth() const {
    ExcelFaults::Check("Range.ColumnWidth");
    const TRangeAt At = Locate(*this);
    const XlsxSheet& S = At.Book.ShellSheet(At.Index);
    // A hidden column counts as width 0 whatever width is stored for it, so a range with one
    // hidden and one visible column of width 10 gives Null.
    return Agreed(At.Cells.FirstColumn, At.Cells.LastColumn,
                  [&](int32_t C) { return S.ColumnHidden(C) ? 0.0 : S.ColumnWidth(C); });
}

void Range::SetColumnWidth(double Value) const {
    ExcelFaults::Check("Range.ColumnWidth=");
    const TRangeAt At = Locate(*this);
    At.Book.CheckAllowed(At.Index, &XlsxSheetProtection::FormatColumns);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. The check comes before the loop, so a bad value changes no column.
    if (!(Value >= 0 && Value <= 255))
        Fail("Ширина столбца должна быть от 0 до 255");
    XlsxSheet& S = At.Book.ShellSheet(At.Index);
    for (int32_t C = At.Cells.FirstColumn; C <= At.Cells.LastColumn; ++C) {
        // Zero means hiding. The stored width is not overwritten with 0, and ColumnWidth still
        // reports 0 because it looks at the hidden flag first.
        if (Value == 0) {
            S.SetColumnHidden(C, true);
            continue;
        }
        S.SetColumnWidth(C, Value);
        // A positive width also shows the column; without this a hidden column would go on reading
        // as 0 after its width was set.
        S.SetColumnHidden(C, false);
    }
}

// Does not use Agreed, since a range of whole columns spans every row of the sheet. Only rows with
// an entry in S.Rows are visited, and the remaining ones are judged together by the default
// height.
Variant Range::RowHeight() const {
    ExcelFaults::Check("Range.RowHeight");
    const TRangeAt At = Locate(*this);
    const XlsxSheet& S = At.Book.ShellSheet(At.Index);
    const calc::RangeAddress& R = At.Cells;
    const auto Height = [&](int32_t Row) { return S.RowHidden(Row) ? 0.0 : S.RowHeight(Row); };
    // Rows without properties of their own all have the default.
    int32_t Own = 0;
    // Counts the rows of the range that have an entry. Rows is ordered by row number, so the walk
    // starts at the first entry not above the range and ends at the first one below it.
    for (auto It = S.Rows.lower_bound(R.FirstRow); It != S.Rows.end() && It->first <= R.LastRow; ++It)
        ++Own;
    const double First = Height(R.FirstRow);
    // Fewer entries than rows means that at least one row has the default height, so the default
    // must match the first row. With ten rows, two entries and a default of 15, a first row of 20
    // gives Null here without a further walk.
    if (Own < R.RowCount() && S.DefaultRowHeight() != First)
        return Null();
    // The default is settled by now, so only rows with an entry can still differ. Hidden ones
    // count as 0 through Height.
    for (auto It = S.Rows.lower_bound(R.FirstRow); It != S.Rows.end() && It->first <= R.LastRow; ++It)
        if (Height(It->first) != First)
            return Null();
    return First;
}

void Range::SetRowHeight(double Value) const {
    ExcelFaults::Check("Range.RowHeight=");
    const TRangeAt At = Locate(*this);
    At.Book.CheckAllowed(At.Index, &XlsxSheetProtection::FormatRows);
    if (!(Value >= 0 && Value <= 409))
        Fail("Высота строки должна быть от 0 до 409");
    XlsxSheet& S = At.Book.ShellSheet(At.Index);
    for (int32_t Row = At.Cells.FirstRow; Row <= At.Cells.LastRow; ++Row) {
        // As with columns, zero hides the row and leaves its stored height alone, while a positive
        // height below also makes the row visible.
        if (Value == 0) {
            S.SetRowHidden(Row, true);
            continue;
        }
        S.SetRowHeight(Row, Value);
        S.SetRowHidden(Row, false);
    }
}

Variant Range::Hidden() const {
    ExcelFaults::Check("Range.Hidden");
    const TRangeAt At = Locate(*this);
    const calc::RangeAddress& R = At.Cells;
    if (!WholeLines(R))
        Fail("Свойство Hidden есть только у целых строк и столбцов");
    const XlsxSheet& S = At.Book.ShellSheet(At.Index);
    // Agreed works on numbers, so the flags travel as 1 and 0. A range that counts as both whole
    // rows and whole columns is read by its rows.
    Variant V = R.IsWholeRows()
                    ? Agreed(R.FirstRow, R.LastRow, [&](int32_t Row) { return S.RowHidden(Row) ? 1.0 : 0.0; })
                    : Agreed(R.FirstColumn, R.LastColumn, [&](int32_t C) { return S.ColumnHidden(C) ? 1.0 : 0.0; });
    // Null, meaning that some lines are hidden and some are not, is passed on before AsDouble is
    // called; otherwise the number becomes a Boolean.
    return VarIsNull(V) ? V : Variant(V.AsDouble() != 0);
}

void Range::SetHidden(bool Value) const {
    ExcelFaults::Check("Range.Hidden=");
    const TRangeAt At = Locate(*this);
    const calc::RangeAddress& R = At.Cells;
    if (!WholeLines(R))
        Fail("Свойство Hidden есть только у целых строк и столбцов");
    XlsxSheet& S = At.Book.ShellSheet(At.Index);
    if (R.IsWholeRows()) {
        // Rows and columns are guarded by separate protection flags, so the check waits until the
        // direction is known, but still precedes the first change.
        At.Book.CheckAllowed(At.Index, &XlsxSheetProtection::FormatRows);
        for (int32_t Row = R.FirstRow; Row <= R.LastRow; ++Row)
            S.SetRowHidden(Row, Value);
        return;
    }
    At.Book.CheckAllowed(At.Index, &XlsxSheetProtection::FormatColumns);
    for (int32_t C = R.FirstColumn; C <= R.LastColumn; ++C)
        S.SetColumnHidden(C, Value);
}

void Range::AutoFit() const {
    ExcelFaults::Check("Range.AutoFit");
    const TRangeAt At = Locate(*this);
    const calc::RangeAddress& R = At.Cells;
    if (!WholeLines(R))
        Fail("Метод AutoFit применим только к целым строкам и столбцам");
    XlsxSheet& S = At.Book.ShellSheet(At.Index);
    if (R.IsWholeRows()) {
        At.Book.CheckAllowed(At.Index, &XlsxSheetProtection::FormatRows);
        // Nothing is measured for rows: the custom height is dropped. Rows without an entry have
        // the default already, so none are created for them.
        for (auto It = S.Rows.lower_bound(R.FirstRow); It != S.Rows.end() && It->first <= R.LastRow; ++It) {
            It->second.CustomHeight = false;
            It->second.Height = 0;
        }
        return;
    }
    At.Book.CheckAllowed(At.Index, &XlsxSheetProtection::FormatColumns);
    // The longest text each column shows, in characters of the normal font.
    const calc::Sheet& Cells = At.Book.CalcSheet(At.Index);
    const calc::Locale& L = At.Book.Calc.GetLocale();
    std::vector<int> Longest(std::size_t(R.ColumnCount()), 0);
    // Measures the text as displayed, after the number format and locale are applied, so 0.5 shown
    // as 50% counts as three characters. Empty cells do not contribute, even when they carry a
    // style.
    Cells.ForEachCell(R, [&](calc::CellAddress A, const calc::CellView& V) {
        if (V.Content.IsEmpty())
            return;
        const std::string Format = At.Book.NumberFormatOf(V.Attributes.Style);
        const std::string Shown = calc::NumberFormat::Apply(V.Content, Format, L)
                                      .value_or(std::string(calc::ErrorText(V.Content.Error(), true)));
        int& Width = Longest[std::size_t(A.Column - R.FirstColumn)];
        Width = std::max(Width, Utf8Length(Shown));
    });
    for (int32_t C = R.FirstColumn; C <= R.LastColumn; ++C) {
        const int Width = Longest[std::size_t(C - R.FirstColumn)];
        if (Width == 0) {
            // A column with no text loses its custom width. The lookup comes first so that
            // ColumnEntry is asked only for a column that already has an entry.
            if (S.FindColumn(C)) {
                XlsxColumn& Col = S.ColumnEntry(C);
                Col.Width = 0;
                Col.CustomWidth = false;
            }
            continue;
        }
        // The width never goes below the sheet default or above 255. With a default of 9, a text
        // of 20 characters gives 20.43 and one of 3 characters gives 9.
        S.SetColumnWidth(C, std::min(255.0, std::max(S.DefaultColumnWidth(), Width + 0.43)));
        S.ColumnEntry(C).BestFit = true;
    }
}

Variant Range::Locked() const {
    ExcelFaults::Check("Range.Locked");
    const TRangeAt At = Locate(*this);
    // Some and All together tell three cases apart: one locked and one unlocked style leave Some
    // true and All false, which gives Null. An empty set of styles would give true, as All starts
    // out true.
    bool Some = false;
    bool All = true;
    const auto Styles = At.Cells.IsSingleCell()
                            ? std::set<uint32_t>{At.Book.EffectiveStyle(At.Index, At.Cells.TopLeft())}
                            : At.Book.StylesIn(At.Index, At.Cells);
    for (uint32_t Style : Styles) {
        const bool L = At.Book.LockedStyle(Style);
        Some = Some || L;
        All = All && L;
    }
    if (All)
        return true;
    if (!Some)
        return false;
    return Null();
}

void Range::SetLocked(bool Value) const {
    ExcelFaults::Check("Range.Locked=");
    const TRangeAt At = Locate(*this);
    // Any protected sheet is refused here. Permission to format cells, which is enough for
    // SetNumberFormat, does not help.
    if (At.Book.Protected(At.Index))
        Fail("Невозможно установить свойство Locked: лист защищен");
    // The three optional settings go to ChangeFormat by position: the lock comes first and the
    // number format third. An empty optional marks a setting that this call does not supply.
    At.Book.ChangeFormat(At.Index, At.Cells, {Value, std::nullopt, std::nullopt});
}

std::string Range::NumberFormat() const {
    ExcelFaults::Check("Range.NumberFormat");
    const TRangeAt At = Locate(*this);
    // Only the top left cell is asked, so a range with mixed formats gives the format of that cell
    // and not Null as Locked does.
    return At.Book.NumberFormatOf(At.Book.EffectiveStyle(At.Index, At.Cells.TopLeft()));
}

void Range::SetNumberFormat(std::string_view Value) const {
    ExcelFaults::Check("Range.NumberFormat=");
    const TRangeAt At = Locate(*this);
    At.Book.CheckAllowed(At.Index, &XlsxSheetProtection::FormatCells);
    At.Book.ChangeFormat(At.Index, At.Cells, {std::nullopt, std::nullopt, std::string(Value)});
}

} // namespace Excel
