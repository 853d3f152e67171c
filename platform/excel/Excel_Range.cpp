// Ranges: where they are, what they hold, their names.

#include "platform/excel/Excel.h"

#include "platform/excel/ExcelBook.h"
#include "platform/excel/ExcelFaults.h"

#include <algorithm>

namespace Excel {

using namespace Detail;

namespace Detail {

// The gate that the members below pass before they touch cells: it raises for a range without
// state, a closed book or deleted cells. The position is read from Live at each call, so it must
// not be kept across changes to the sheet. Book in the result refers to the object that R's state
// holds.
TRangeAt Locate(const Range& R) {
    if (!R.State())
        Fail("Диапазон не задан");
    const TRangeState& S = *R.State();
    S.Book->CheckOpen();
    if (!S.Live.IsValid())
        Fail("Ячейки диапазона удалены с листа");
    return {*S.Book, S.Book->IndexOfCalc(S.Live.Sheet()), S.Live.Sheet(), S.Live.Range()};
}

Range MakeRange(const std::shared_ptr<TBookData>& Book, calc::SheetId Sheet, const calc::RangeAddress& Cells,
                TView View) {
    auto S = std::make_shared<TRangeState>();
    S->Book = Book;
    // Track ties the range to the cells and not to a fixed address; Locate later asks Live where
    // they are, or whether they still exist.
    S->Live = Book->Calc.Track({Sheet, Cells});
    S->View = View;
    return Range(std::move(S));
}

} // namespace Detail

namespace {

// The same tracked cells seen another way.
Range Viewed(const Range& R, TView View) {
    // Called for its checks alone. The new state copies Live and differs only in View, which Count
    // and Item go by.
    Locate(R);
    auto S = std::make_shared<TRangeState>();
    S->Book = R.State()->Book;
    S->Live = R.State()->Live;
    S->View = View;
    return Range(std::move(S));
}

// Callers work out Cells by plain arithmetic and leave the bounds to this check. The result may
// lie outside R, but not outside the sheet.
Range Sub(const Range& R, const calc::RangeAddress& Cells) {
    const TRangeAt At = Locate(R);
    if (!Cells.IsValid())
        Fail("Ячейка лежит за пределами листа");
    return MakeRange(R.State()->Book, At.Calc, Cells);
}

// ---- Reading ----

// One value per cell: the cell's own for a single cell, an array 1..rows,
// 1..columns for several; Missing for the cells that hold nothing.
template <class TCell>
Variant ReadCells(const TRangeAt& At, const Variant& Missing, TCell&& Cell) {
    const calc::Sheet& S = At.Book.CalcSheet(At.Index);
    const calc::RangeAddress& R = At.Cells;
    // The shape depends on the range, not on what it holds: one cell gives a bare value, while
    // even a single row of two gives a two-dimensional array.
    if (R.IsSingleCell())
        return S.HasCell(R.TopLeft()) ? Cell(R.TopLeft()) : Missing;
    Variant Out = VarArrayCreate({1, R.RowCount(), 1, R.ColumnCount()});
    // Needed only for a Missing other than Empty, such as the "" of ReadFormulas; otherwise the
    // elements are left as created.
    if (!VarIsEmpty(Missing))
        for (int32_t I = 1; I <= R.RowCount(); ++I)
            for (int32_t J = 1; J <= R.ColumnCount(); ++J)
                Out.SetElement(I, J, Missing);
    // The addresses are collected first, so that Cell, which reads the sheet itself, does not run
    // inside the walk.
    std::vector<calc::CellAddress> Present;
    S.ForEachCell(R, [&](calc::CellAddress A, const calc::CellView&) { Present.push_back(A); });
    // Sheet addresses count from 0 and the array from 1: in B3:C4 the cell C4 is row 3, column 2
    // and goes to element (2, 2).
    for (calc::CellAddress A : Present)
        Out.SetElement(A.Row - R.FirstRow + 1, A.Column - R.FirstColumn + 1, Cell(A));
    return Out;
}

Variant ReadValues(const TRangeAt& At, bool Dates) {
    const calc::Sheet& S = At.Book.CalcSheet(At.Index);
    return ReadCells(At, Variant(), [&](calc::CellAddress A) -> Variant {
        const calc::Value V = S.GetValue(A);
        // The sheet stores dates as plain numbers, so only the cell's style tells them apart.
        // Value asks for this conversion and Value2 does not.
        if (Dates && V.IsNumber() && At.Book.DateStyle(At.Book.EffectiveStyle(At.Index, A)))
            return TDateTime(V.Number());
        return ToVariant(V);
    });
}

// A data table has no formula text of its own and is put together from its attributes: r1 "B1" and
// r2 "B2" give "=TABLE(B1,B2)", r1 alone "=TABLE(B1)".
std::string FrozenText(const TCellExtra& E) {
    if (E.FrozenKind == XlsxFormulaKind::DataTable) {
        std::string Args(E.FormulaAttributes.Get("r1"));
        if (const std::string_view R2 = E.FormulaAttributes.Get("r2"); !R2.empty())
            Args += "," + std::string(R2);
        return "=TABLE(" + Args + ")";
    }
    return "=" + E.FrozenFormula;
}

Variant ReadFormulas(const TRangeAt& At, const calc::Notation& N) {
    const calc::Sheet& S = At.Book.CalcSheet(At.Index);
    return ReadCells(At, Variant(""), [&](calc::CellAddress A) -> Variant {
        const TCellExtra* E = At.Book.Extra(S.Attributes(A).Tag);
        // Frozen formulas live in the cell's extra and are returned as stored, whatever notation
        // was asked for.
        if (E && E->Frozen())
            return FrozenText(*E);
        return S.FormulaText(A, N);
    });
}

// ---- Writing ----

enum class TWrite { Value, Value2, Formula, FormulaLocal };

// Empty, Null and "" all mean clearing, so writing "" leaves no empty text in the cell.
bool Clears(const Variant& V) {
    return VarIsEmpty(V) || VarIsNull(V) || (VarIsStr(V) && V.AsString().empty());
}

void ClearCells(TRangeAt& At) {
    // Has to come before ClearContents, while the cells still hold what is about to go.
    At.Book.PrepareClear(At.Index, At.Cells);
    At.Book.CalcSheet(At.Index).ClearContents(At.Cells);
}

// Writes one cell and does not check that it may be written; WriteCells has done so for the whole
// range.
void WriteCell(TRangeAt& At, calc::CellAddress A, const Variant& V, TWrite How) {
    calc::Sheet& S = At.Book.CalcSheet(At.Index);
    if (Clears(V)) {
        TRangeAt One{At.Book, At.Index, At.Calc, calc::RangeAddress::Cell(A)};
        ClearCells(One);
        return;
    }
    At.Book.PrepareWrite(At.Index, A);
    switch (VarType(V)) {
    case varBoolean:
        S.SetValue(A, calc::Value::FromBoolean(V.AsBoolean()));
        return;
    case varInteger:
    case varInt64:
    case varDouble:
    case varCurrency:
        // Every numeric kind is stored as a double, which is exact for whole numbers up to 2^53.
        S.SetValue(A, calc::Value::FromNumber(V.AsDouble()));
        return;
    case varDate:
        // The date goes in as its number. Only a write through Value may then add a date format,
        // and only over "General"; Value2 and the formula writes leave the format alone.
        S.SetValue(A, calc::Value::FromNumber(V.AsDouble()));
        // A date shows as one where the cell has no format of its own.
        if (How == TWrite::Value && At.Book.NumberFormatOf(At.Book.EffectiveStyle(At.Index, A)) == "General")
            At.Book.ChangeFormat(At.Index, calc::RangeAddress::Cell(A), {std::nullopt, std::nullopt, "m/d/yyyy"});
        return;
    case varString:
        // Text goes through Enter in every mode, so "=A1" given to Value takes the same road as
        // one given to Formula. Only FormulaLocal reads it in Russian notation.
        At.Book.SyncLocale();
        S.Enter(A, V.AsString(),
                How == TWrite::FormulaLocal ? calc::Notation::Russian() : calc::Notation::English());
        return;
    case varError:
        S.SetValue(A, calc::Value::FromError(ErrorOfCode(V.ErrorCode())));
        return;
    default:
        Fail("Значение вида " + VarTypeAsText(VarType(V)) + " не записать в ячейку");
    }
}

void WriteCells(const Range& R, const Variant& V, TWrite How) {
    TRangeAt At = Locate(R);
    // Asked once for the whole range before the first cell changes, so a refusal leaves nothing
    // half written.
    At.Book.CheckWritable(At.Index, At.Cells);
    const calc::RangeAddress& C = At.Cells;
    if (!VarIsArray(V)) {
        // A clearing value is handled in one call for the whole range; inside an array, WriteCell
        // does it cell by cell.
        if (Clears(V)) {
            ClearCells(At);
            return;
        }
        for (int32_t Row = C.FirstRow; Row <= C.LastRow; ++Row)
            for (int32_t Col = C.FirstColumn; Col <= C.LastColumn; ++Col)
                WriteCell(At, {Row, Col}, V, How);
        return;
    }
    // An array lies over the range from its top left; a dimension of one
    // repeats, cells beyond a longer one get #N/A.
    const int Dims = VarArrayDimCount(V);
    // A one-dimensional array counts as a single row. Lower bounds are taken off, so arrays from 0
    // and from 1 land alike.
    const int RowLow = Dims == 2 ? VarArrayLowBound(V, 1) : 0;
    const int Rows = Dims == 2 ? VarArrayHighBound(V, 1) - RowLow + 1 : 1;
    const int ColLow = VarArrayLowBound(V, Dims);
    const int Cols = VarArrayHighBound(V, Dims) - ColLow + 1;
    for (int32_t I = 0; I < C.RowCount(); ++I)
        for (int32_t J = 0; J < C.ColumnCount(); ++J) {
            // Three values in one dimension over two rows of four columns fill both rows alike,
            // and the fourth column gets #N/A. A 2 by 1 array over three rows repeats across the
            // columns and leaves #N/A in the third row.
            const int AI = Rows == 1 ? 0 : I;
            const int AJ = Cols == 1 ? 0 : J;
            Variant Item = Variant::MakeError(xlErrNA);
            if (AI < Rows && AJ < Cols)
                Item = Dims == 2 ? V.GetElement(RowLow + AI, ColLow + AJ) : V.GetElement(ColLow + AJ);
            WriteCell(At, {C.FirstRow + I, C.FirstColumn + J}, Item, How);
        }
}

} // namespace

// ---- The handle ----

Variant Range::ToVariant() const {
    // The variant shares the state, so a range taken back from it follows the same tracked cells.
    return FState ? Variant(FState) : Variant();
}

Range Range::FromVariant(const Variant& V) {
    if (VarType(V) != varDispatch)
        return Range();
    // An object of another kind gives a range without state, not an error.
    return Range(std::dynamic_pointer_cast<TRangeState>(V.AsDispatch()));
}

class Worksheet Range::Worksheet() const {
    const TRangeAt At = Locate(*this);
    return Excel::Worksheet(FState->Book, At.Book.Entry(At.Index).Key);
}

class Application Range::Application() const {
    // The application does not depend on the range, but a dead range still has to raise here.
    Locate(*this);
    return {};
}

bool operator==(const Range& A, const Range& B) {
    // Two ranges without state are equal. Otherwise the view counts too, so a range differs from
    // its own Rows(). Nothing is located, so comparing does not raise for a closed book.
    if (!A.FState || !B.FState)
        return !A.FState && !B.FState;
    return A.FState->Book == B.FState->Book && A.FState->Live.GetArea() == B.FState->Live.GetArea() &&
           A.FState->View == B.FState->View;
}

// ---- Content ----

std::string Range::ID() const {
    ExcelFaults::Check("Range.ID");
    const TRangeAt At = Locate(*this);
    return At.Book.CalcSheet(At.Index).Attributes(At.Cells.TopLeft()).ID;
}

void Range::SetID(std::string_view Value) const {
    ExcelFaults::Check("Range.ID=");
    const TRangeAt At = Locate(*this);
    calc::Sheet& S = At.Book.CalcSheet(At.Index);
    const calc::CellAddress A = At.Cells.TopLeft();
    // An absent cell is created first, with the style its line gives it, so that it can carry the
    // ID.
    if (!S.HasCell(A))
        At.Book.SetCellStyle(At.Index, A, At.Book.LineStyle(At.Index, A));
    S.SetID(A, Value);
}

Variant Range::Value() const {
    ExcelFaults::Check("Range.Value");
    return ReadValues(Locate(*this), true);
}

void Range::SetValue(const Variant& Value) const {
    ExcelFaults::Check("Range.Value=");
    WriteCells(*this, Value, TWrite::Value);
}

Variant Range::Value2() const {
    ExcelFaults::Check("Range.Value2");
    return ReadValues(Locate(*this), false);
}

void Range::SetValue2(const Variant& Value) const {
    ExcelFaults::Check("Range.Value2=");
    WriteCells(*this, Value, TWrite::Value2);
}

Variant Range::Formula() const {
    ExcelFaults::Check("Range.Formula");
    return ReadFormulas(Locate(*this), calc::Notation::English());
}

void Range::SetFormula(const Variant& Value) const {
    ExcelFaults::Check("Range.Formula=");
    WriteCells(*this, Value, TWrite::Formula);
}

Variant Range::FormulaLocal() const {
    ExcelFaults::Check("Range.FormulaLocal");
    return ReadFormulas(Locate(*this), calc::Notation::Russian());
}

void Range::SetFormulaLocal(const Variant& Value) const {
    ExcelFaults::Check("Range.FormulaLocal=");
    WriteCells(*this, Value, TWrite::FormulaLocal);
}

Variant Range::HasFormula() const {
    ExcelFaults::Check("Range.HasFormula");
    const TRangeAt At = Locate(*this);
    const calc::Sheet& S = At.Book.CalcSheet(At.Index);
    int64_t Formulas = 0;
    S.ForEachCell(At.Cells, [&](calc::CellAddress, const calc::CellView& V) {
        const TCellExtra* E = At.Book.Extra(V.Attributes.Tag);
        // Frozen formulas are counted apart, since they are kept in the extra.
        if (V.HasFormula || (E && E->Frozen()))
            ++Formulas;
    });
    if (Formulas == 0)
        return false;
    if (Formulas == At.Cells.CellCount())
        return true;
    // Mixed. Absent cells are not visited but are part of CellCount: formulas in A1 and A2 with A3
    // empty make 2 of 3, which gives Null.
    return Null();
}

void Range::ClearContents() const {
    ExcelFaults::Check("Range.ClearContents");
    TRangeAt At = Locate(*this);
    At.Book.CheckWritable(At.Index, At.Cells);
    ClearCells(At);
}

// ---- Position ----

std::string Range::Address() const {
    ExcelFaults::Check("Range.Address");
    const calc::RangeAddress& R = Locate(*this).Cells;
    // The whole sheet is both whole rows and whole columns; it is written in the row form.
    if (R.IsWholeRows() && R.IsWholeColumns())
        return "$1:$" + std::to_string(calc::MaxRows);
    return calc::AddressText(R);
}

int32_t Range::Row() const {
    ExcelFaults::Check("Range.Row");
    return Locate(*this).Cells.FirstRow + 1;
}

int32_t Range::Column() const {
    ExcelFaults::Check("Range.Column");
    return Locate(*this).Cells.FirstColumn + 1;
}

int32_t Range::Count() const {
    ExcelFaults::Check("Range.Count");
    const calc::RangeAddress& R = Locate(*this).Cells;
    // For A1:C4 the answer is 4 as Rows, 3 as Columns and 12 as Cells.
    switch (FState->View) {
    case TView::Rows:
        return R.RowCount();
    case TView::Columns:
        return R.ColumnCount();
    case TView::Cells:
        break;
    }
    return int32_t(R.CellCount());
}

Range Range::Rows() const {
    ExcelFaults::Check("Range.Rows");
    return Viewed(*this, TView::Rows);
}

Range Range::Columns() const {
    ExcelFaults::Check("Range.Columns");
    return Viewed(*this, TView::Columns);
}

Range Range::Cells() const {
    ExcelFaults::Check("Range.Cells");
    return Viewed(*this, TView::Cells);
}

Range Range::Cells(int32_t I, int32_t J) const {
    ExcelFaults::Check("Range.Cells");
    const calc::RangeAddress& R = Locate(*this).Cells;
    // Counted from 1 at the top left and not held to the range: in B2:C3, Cells(3, 1) is B4 and
    // Cells(0, 1) is B1.
    return Sub(*this, calc::RangeAddress::Cell({R.FirstRow + I - 1, R.FirstColumn + J - 1}));
}

Range Range::Item(int32_t Index) const {
    ExcelFaults::Check("Range.Item");
    const calc::RangeAddress& R = Locate(*this).Cells;
    switch (FState->View) {
    case TView::Rows:
        return Sub(*this, {R.FirstRow + Index - 1, R.FirstColumn, R.FirstRow + Index - 1, R.LastColumn});
    case TView::Columns:
        return Sub(*this, {R.FirstRow, R.FirstColumn + Index - 1, R.LastRow, R.FirstColumn + Index - 1});
    case TView::Cells:
        break;
    }
    // Cells are numbered along each row, then down. In B2:D3, Item(5) has K = 4 and three columns,
    // so it is one down and one across: C3. A larger Index goes on below the range.
    const int32_t K = Index - 1;
    const int32_t Cols = R.ColumnCount();
    // Division rounds toward zero, so -1 / 3 would give row 0 and Item(0) would land inside the
    // range. Any Index below 1 takes the first column of the row above instead, and Sub refuses it
    // if there is none.
    const int32_t Row = K >= 0 ? K / Cols : -1;
    return Sub(*this, calc::RangeAddress::Cell({R.FirstRow + Row, R.FirstColumn + (K >= 0 ? K % Cols : 0)}));
}

Range Range::EntireRow() const {
    ExcelFaults::Check("Range.EntireRow");
    const calc::RangeAddress& R = Locate(*this).Cells;
    return Sub(*this, calc::RangeAddress::Rows(R.FirstRow, R.LastRow));
}

Range Range::EntireColumn() const {
    ExcelFaults::Check("Range.EntireColumn");
    const calc::RangeAddress& R = Locate(*this).Cells;
    return Sub(*this, calc::RangeAddress::Columns(R.FirstColumn, R.LastColumn));
}

// ---- Names ----

void Range::SetName(std::string_view Text) const {
    ExcelFaults::Check("Range.Name=");
    const TRangeAt At = Locate(*this);
    std::string_view Bare;
    // Text may name a sheet before the name; Bare receives the name alone. Without a sheet the
    // scope is NoSheet, the whole workbook.
    const calc::SheetId Scope = At.Book.QualifiedScope(Text, Bare, calc::NoSheet);
    At.Book.Calc.DefineName(Bare, calc::Area{At.Calc, At.Cells}, Scope);
}

DefinedName Range::Name() const {
    ExcelFaults::Check("Range.Name");
    const TRangeAt At = Locate(*this);
    const calc::Area Mine{At.Calc, At.Cells};
    for (const calc::DefinedNameInfo& N : At.Book.Calc.Names()) {
        const auto Areas = At.Book.Calc.ResolveName(N.Name, N.Scope);
        // Only a name that covers exactly these cells counts, not one that merely contains them or
        // has several areas. The first such name wins; with none the result is an empty
        // DefinedName.
        if (Areas && Areas->size() == 1 && Areas->front() == Mine)
            return DefinedName(FState->Book, N.Name, N.Scope);
    }
    return DefinedName();
}

} // namespace Excel
