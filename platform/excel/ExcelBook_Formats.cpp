// A workbook's cell formats: what a cell shows (its own format, its row's,
// its column's), changing the formats of a range, keeping what a cell's
// content carried, and the protection that guards them.

#include "platform/excel/ExcelBook.h"

#include <algorithm>
#include <map>

namespace Excel::Detail {

// ---- Which format a cell shows ----

uint32_t TBookData::LineStyle(std::size_t Index, calc::CellAddress Cell) const {
    // A row's format counts only with CustomFormat set. It then hides the column's even when it is
    // 0; 0 is also the answer when neither line has a format.
    const XlsxSheet& S = FShell.Sheets[Index];
    if (const auto Row = S.Rows.find(Cell.Row); Row != S.Rows.end() && Row->second.CustomFormat)
        return Row->second.Style;
    if (const XlsxColumn* Col = S.FindColumn(Cell.Column))
        return Col->Style;
    return 0;
}

uint32_t TBookData::EffectiveStyle(std::size_t Index, calc::CellAddress Cell) const {
    const calc::Sheet& S = CalcSheet(Index);
    // A cell that exists answers with its own format even when that is 0. This is why a cell
    // showing 0 in a formatted line has to stay present as a pin.
    if (S.HasCell(Cell))
        return S.Attributes(Cell).Style;
    return LineStyle(Index, Cell);
}

std::set<uint32_t> TBookData::StylesIn(std::size_t Index, const calc::RangeAddress& R) const {
    std::set<uint32_t> Out;
    // Present counts the cells that exist in R. When they fill it, no row or column format shows
    // through and the lines need no look.
    int64_t Present = 0;
    CalcSheet(Index).ForEachCell(R, [&](calc::CellAddress, const calc::CellView& V) {
        Out.insert(V.Attributes.Style);
        ++Present;
    });
    if (Present == R.CellCount())
        return Out;
    // The empty cells show their rows' formats, or their columns'.
    const XlsxSheet& S = FShell.Sheets[Index];
    int32_t Formatted = 0;
    for (auto It = S.Rows.lower_bound(R.FirstRow); It != S.Rows.end() && It->first <= R.LastRow; ++It)
        if (It->second.CustomFormat) {
            Out.insert(It->second.Style);
            ++Formatted;
        }
    // With a format on every row of R, no empty cell can show its column's. Otherwise at least one
    // row lets the columns through.
    if (Formatted == R.RowCount())
        return Out;
    int32_t Covered = 0;
    for (const XlsxColumn& Col : S.Columns) {
        // Each column entry is clipped to R. For columns 2 to 5 and an entry over 0 to 3, First is
        // 2, Last is 3 and Covered grows by 2; 2 of 4 leaves columns without an entry, so format 0
        // joins the set. The count relies on entries that do not overlap.
        const int32_t First = std::max(Col.First, R.FirstColumn);
        const int32_t Last = std::min(Col.Last, R.LastColumn);
        if (First > Last)
            continue;
        Out.insert(Col.Style);
        Covered += Last - First + 1;
    }
    if (Covered < R.ColumnCount())
        Out.insert(0);
    return Out;
}

bool TBookData::LockedStyle(uint32_t Style) const {
    // An index past the style table counts as locked, so a protected sheet refuses the write.
    return Style >= FShell.Styles.CellFormatCount() || FShell.Styles.CellFormat(Style).Locked;
}

std::string TBookData::NumberFormatOf(uint32_t Style) const {
    if (Style >= FShell.Styles.CellFormatCount())
        return "General";
    return FShell.Styles.CellFormat(Style).NumberFormat;
}

namespace {

// Whether a number format code shows dates or times: a d, m, y, h or s
// outside quoted texts, escapes and bracketed parts ([Red], [$-419]).
bool ShowsDates(std::string_view Code) {
    for (std::size_t P = 0; P < Code.size(); ++P) {
        const char C = Code[P];
        if (C == '"') {
            const std::size_t End = Code.find('"', P + 1);
            if (End == std::string_view::npos)
                return false;
            // P stops on the closing quote and the loop's step moves past it. In 0.00" m" the m is
            // skipped this way and the code is no date.
            P = End;
        } else if (C == '\\' || C == '_' || C == '*') {
            // These three take the next character as their operand (a literal, a width, a fill),
            // so a letter there is not a date part.
            ++P;
        } else if (C == '[') {
            const std::size_t End = Code.find(']', P + 1);
            if (End == std::string_view::npos)
                return false;
            const std::string_view Inner = Code.substr(P + 1, End - P - 1);
            // Elapsed time: [h], [mm], [ss].
            if (!Inner.empty() && Inner.find_first_not_of("hHmMsS") == std::string_view::npos)
                return true;
            P = End;
        } else if (std::string_view("dDmMyYhHsS").find(C) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

bool TBookData::DateStyle(uint32_t Style) {
    // Answers are worked out once for each format and kept by its index. The table grows before
    // the reference into it is taken, as a resize could move the elements.
    if (Style >= FDateStyles.size())
        FDateStyles.resize(Style + 1, -1);
    int8_t& Known = FDateStyles[Style];
    if (Known < 0) {
        const std::string Code = NumberFormatOf(Style);
        Known = Code != "General" && ShowsDates(Code) ? 1 : 0;
    }
    return Known == 1;
}

// ---- Setting formats ----

void TBookData::SetCellStyle(std::size_t Index, calc::CellAddress Cell, uint32_t Style) {
    calc::Sheet& S = CalcSheet(Index);
    // SetStyle comes first because the test after it asks whether a cell is still there. With
    // format 0 in a row of format 7, an absent cell would show 7 again, so an empty cell with the
    // pin tag holds the 0.
    S.SetStyle(Cell, Style);
    if (Style == 0 && !S.HasCell(Cell) && LineStyle(Index, Cell) != 0)
        S.SetAttributes(Cell, {0, std::string(), PinTag});
}

void TBookData::ChangeFormat(std::size_t Index, const calc::RangeAddress& R, const XlsxFormatChange& Change) {
    // The cached date answers go, since this call changes the style table they were read from.
    FDateStyles.clear();
    std::map<uint32_t, uint32_t> Derived;
    // Gives the changed counterpart of a format, deriving it once per call however many cells,
    // rows and columns share it.
    const auto D = [&](uint32_t Style) {
        const auto It = Derived.find(Style);
        if (It != Derived.end())
            return It->second;
        const uint32_t New = FShell.Styles.Derive(Style, Change);
        Derived.emplace(Style, New);
        return New;
    };
    calc::Sheet& S = CalcSheet(Index);
    XlsxSheet& Sh = FShell.Sheets[Index];
    // The existing cells are noted with their old formats before anything changes. Cells created
    // further down are not in this list and already get a derived format, so the change is applied
    // to none of them twice.
    std::vector<std::pair<calc::CellAddress, uint32_t>> Present;
    S.ForEachCell(R, [&](calc::CellAddress A, const calc::CellView& V) { Present.emplace_back(A, V.Attributes.Style); });

    const bool AllColumns = R.FirstColumn == 0 && R.LastColumn == calc::MaxColumns - 1;
    // A range down to the grid's end changes its columns' formats, which
    // every empty cell of it shows, instead of a cell for each row.
    const bool ToTheEnd = R.LastRow == calc::MaxRows - 1 && R.FirstRow < R.RowCount();
    const auto CustomRows = [&] {
        std::vector<int32_t> Rows;
        for (auto It = Sh.Rows.lower_bound(R.FirstRow); It != Sh.Rows.end() && It->first <= R.LastRow; ++It)
            if (It->second.CustomFormat)
                Rows.push_back(It->first);
        return Rows;
    };
    if (ToTheEnd) {
        // The empty cells above the range keep what they show.
        std::vector<std::pair<calc::CellAddress, uint32_t>> Pins;
        for (int32_t C = R.FirstColumn; C <= R.LastColumn && R.FirstRow > 0; ++C) {
            const XlsxColumn* Col = Sh.FindColumn(C);
            const uint32_t Old = Col ? Col->Style : 0;
            // A column whose format comes out the same needs no pins above the range.
            if (D(Old) == Old)
                continue;
            for (int32_t Row = 0; Row < R.FirstRow; ++Row) {
                const auto It = Sh.Rows.find(Row);
                if ((It == Sh.Rows.end() || !It->second.CustomFormat) && !S.HasCell({Row, C}))
                    Pins.emplace_back(calc::CellAddress{Row, C}, Old);
            }
        }
        // Rows with a format of their own hide the column's, so changing the columns does not
        // reach their empty cells. They are handled separately below.
        const std::vector<int32_t> Rows = CustomRows();
        for (int32_t C = R.FirstColumn; C <= R.LastColumn; ++C) {
            XlsxColumn& Col = Sh.ColumnEntry(C);
            Col.Style = D(Col.Style);
        }
        // The pins wait until the columns have their new formats. SetCellStyle keeps a cell of
        // format 0 only where its line shows another, so an old format 0 set any earlier would
        // leave no cell, and the new column format would show above the range.
        for (const auto& [At, Old] : Pins)
            SetCellStyle(Index, At, Old);
        for (int32_t Row : Rows) {
            XlsxRow& Line = Sh.Rows[Row];
            if (AllColumns) {
                Line.Style = D(Line.Style);
                continue;
            }
            for (int32_t C = R.FirstColumn; C <= R.LastColumn; ++C)
                if (!S.HasCell({Row, C}))
                    SetCellStyle(Index, {Row, C}, D(Line.Style));
        }
    } else if (AllColumns) {
        for (int32_t Row = R.FirstRow; Row <= R.LastRow; ++Row) {
            XlsxRow& Line = Sh.Rows[Row];
            // The row's new format will hide the column formats, so empty cells under a formatted
            // column first get cells of their own. With format 5 on column 3, the cell there takes
            // D(5) while the row takes D(0). Doing this before the row changes also lets
            // SetCellStyle pin a result of 0 against the column's format.
            if (!Line.CustomFormat)
                for (const XlsxColumn& Col : Sh.Columns)
                    for (int32_t C = Col.First; C <= Col.Last && Col.Style != 0; ++C)
                        if (!S.HasCell({Row, C}))
                            SetCellStyle(Index, {Row, C}, D(Col.Style));
            Line.Style = D(Line.CustomFormat ? Line.Style : 0);
            Line.CustomFormat = true;
        }
    } else {
        // For a partial block no line may change, as cells outside it would show that too. Each
        // empty cell becomes a real one, derived from the format it showed.
        for (int32_t Row = R.FirstRow; Row <= R.LastRow; ++Row)
            for (int32_t C = R.FirstColumn; C <= R.LastColumn; ++C)
                if (!S.HasCell({Row, C}))
                    SetCellStyle(Index, {Row, C}, D(LineStyle(Index, {Row, C})));
    }
    // Existing cells come last, when the rows and columns have their final formats, because
    // SetCellStyle decides by those whether a result of 0 needs a pin.
    for (const auto& [A, Style] : Present)
        SetCellStyle(Index, A, D(Style));
}

void TBookData::InheritFormats(std::size_t Index, const calc::StructureChange& C) {
    // Lines inserted at the very start have no line before them to copy, and deletions have
    // nothing to fill.
    if (C.First == 0 || !C.Inserts())
        return;
    calc::Sheet& S = CalcSheet(Index);
    XlsxSheet& Sh = FShell.Sheets[Index];
    // Expects the insertion to be done already: for 2 rows inserted at 5, the model is row 4 and
    // rows 5 and 6 are filled.
    const int32_t From = C.First - 1;
    const int32_t Last = C.First + C.Count - 1;
    std::vector<std::pair<int32_t, uint32_t>> Styles; // position along the line, format
    if (C.OnRows()) {
        S.ForEachCell(calc::RangeAddress::Rows(From, From), [&](calc::CellAddress A, const calc::CellView& V) {
            if (V.Attributes.Style != 0)
                Styles.emplace_back(A.Column, V.Attributes.Style);
        });
        const auto Above = Sh.Rows.find(From);
        for (int32_t Row = C.First; Row <= Last && Row < calc::MaxRows; ++Row) {
            if (Above != Sh.Rows.end()) {
                XlsxRow& New = Sh.Rows[Row];
                // Only height and format pass to the new row; nothing else of the row above is
                // copied.
                New.Height = Above->second.Height;
                New.CustomHeight = Above->second.CustomHeight;
                New.Style = Above->second.Style;
                New.CustomFormat = Above->second.CustomFormat;
            }
            for (const auto& [Col, Style] : Styles)
                SetCellStyle(Index, {Row, Col}, Style);
        }
    } else {
        S.ForEachCell(calc::RangeAddress::Columns(From, From), [&](calc::CellAddress A, const calc::CellView& V) {
            if (V.Attributes.Style != 0)
                Styles.emplace_back(A.Row, V.Attributes.Style);
        });
        const XlsxColumn* Left = Sh.FindColumn(From);
        // The model is held by value, because ColumnEntry may rearrange the column entries that
        // Left points into.
        const std::optional<XlsxColumn> Model = Left ? std::optional<XlsxColumn>(*Left) : std::nullopt;
        for (int32_t Col = C.First; Col <= Last && Col < calc::MaxColumns; ++Col) {
            if (Model) {
                XlsxColumn& New = Sh.ColumnEntry(Col);
                New.Width = Model->Width;
                New.CustomWidth = Model->CustomWidth;
                New.Style = Model->Style;
            }
            for (const auto& [Row, Style] : Styles)
                SetCellStyle(Index, {Row, Col}, Style);
        }
    }
}

// ---- What content carries ----

uint32_t TBookData::ContentlessTag(std::size_t Index, calc::CellAddress Cell, uint32_t Style) const {
    return Style == 0 && LineStyle(Index, Cell) != 0 ? PinTag : 0;
}

void TBookData::PrepareWrite(std::size_t Index, calc::CellAddress Cell) {
    calc::Sheet& S = CalcSheet(Index);
    // Marks the cell first, so that saving does not bring back the formula text it was loaded
    // with.
    Rewritten(FEntries[Index].Calc, Cell);
    if (!S.HasCell(Cell)) {
        // Has to happen before the content arrives: once the cell exists, its own format is what
        // shows and the line's no longer counts.
        if (const uint32_t Style = LineStyle(Index, Cell))
            S.SetStyle(Cell, Style);
        return;
    }
    calc::CellAttributes A = S.Attributes(Cell);
    // The tag leads to the old content's extra, such as text runs or a formula kept from the file.
    // Dropping it keeps these from attaching to the new content; the format stays.
    if (A.Tag != 0 && A.Tag != PinTag) {
        A.Tag = ContentlessTag(Index, Cell, A.Style);
        S.SetAttributes(Cell, A);
    }
}

void TBookData::PrepareClear(std::size_t Index, const calc::RangeAddress& R) {
    calc::Sheet& S = CalcSheet(Index);
    // Changes are collected during the walk and applied after it, so the sheet is not altered
    // while its cells are being visited.
    std::vector<std::pair<calc::CellAddress, calc::CellAttributes>> Changed;
    S.ForEachCell(R, [&](calc::CellAddress At, const calc::CellView& V) {
        if (V.HasFormula)
            Rewritten(FEntries[Index].Calc, At);
        const calc::CellAttributes& A = V.Attributes;
        // A pinned cell, or an untagged one with its own format, already keeps what it shows
        // without content. A plain cell of format 0 goes on: in a column of format 5 it gets the
        // pin, or clearing it would let the 5 show.
        if (A.Tag == PinTag || (A.Tag == 0 && A.Style != 0))
            return;
        calc::CellAttributes Kept = A;
        Kept.Tag = ContentlessTag(Index, At, A.Style);
        if (Kept != A)
            Changed.emplace_back(At, Kept);
    });
    for (const auto& [At, A] : Changed)
        S.SetAttributes(At, A);
}

// ---- Protection ----

const XlsxSheetProtection* TBookData::SheetProtection(std::size_t Index) const {
    const auto& P = FShell.Sheets[Index].Protection;
    return P ? &*P : nullptr;
}

bool TBookData::Protected(std::size_t Index) const {
    const XlsxSheetProtection* P = SheetProtection(Index);
    // A sheet can carry a protection record that is switched off, so the record alone is not
    // enough.
    return P && P->Sheet;
}

void TBookData::CheckWritable(std::size_t Index, const calc::RangeAddress& R) const {
    if (!Protected(Index))
        return;
    if (R.IsSingleCell()) {
        if (LockedStyle(EffectiveStyle(Index, R.TopLeft())))
            FailProtected();
        return;
    }
    // One locked format among those of R refuses the whole range. Called before a change, this
    // leaves no range half written.
    for (uint32_t Style : StylesIn(Index, R))
        if (LockedStyle(Style))
            FailProtected();
}

void TBookData::CheckAllowed(std::size_t Index, bool XlsxSheetProtection::*Forbidden) const {
    // Protected is tested first because SheetProtection gives null for a sheet without a record.
    if (Protected(Index) && SheetProtection(Index)->*Forbidden)
        FailProtected();
}

} // namespace Excel::Detail
