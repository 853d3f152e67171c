/*
 * Gives access to one sheet through a workbook pointer and a sheet id, looking the sheet's data up
 * again on each call. Changes of content go through the workbook's own functions, while attributes
 * and line formats are written straight into the sheet's data. Reading calculated values first
 * asks the workbook to calculate; reading formulas, constants' text or attributes does not.
 * Copying joins both paths, content first and attributes after it.
 */
#include "platform/formula/Sheet.h"

#include "platform/formula/FormulaPrinter.h"
#include "platform/formula/NumberText.h"
#include "platform/formula/WorkbookImpl.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace calc {

namespace {

void CheckCell(CellAddress Cell) {
    if (!Cell.IsValid())
        throw Exception("Ячейка за пределами листа");
}

void CheckRange(const RangeAddress& R) {
    if (!R.IsValid())
        throw Exception("Диапазон за пределами листа");
}

} // namespace

const std::string& Sheet::Name() const {
    return FBook->Data(FId).Name;
}

size_t Sheet::Index() const {
    const auto& order = FBook->Order;
    // A linear search; an id missing from the order would give the number of sheets, not an error.
    return size_t(std::find(order.begin(), order.end(), FId) - order.begin());
}

Workbook& Sheet::Book() const {
    return FBook->Owner;
}

// ---- Content ----

void Sheet::SetValue(CellAddress Cell, const Value& V) {
    CheckCell(Cell);
    FBook->SetConstant(FBook->Data(FId), Cell, V);
}

bool Sheet::SetFormula(CellAddress Cell, std::string_view Text, const Notation& N,
                       ParseError* Error) {
    CheckCell(Cell);
    Formula f = ParseFormula(Text, N, Error);
    // Asked before the move below, after which f no longer holds the formula in a known state.
    const bool valid = f.IsValid();
    FBook->SetFormula(FBook->Data(FId), Cell, std::move(f));
    return valid;
}

void Sheet::SetFormula(CellAddress Cell, Formula F) {
    CheckCell(Cell);
    FBook->SetFormula(FBook->Data(FId), Cell, std::move(F));
}

// The tests run from the most explicit form to the least, and the first match wins. The leading
// apostrophe is tested before numbers, so '12 stays the text 12, and '=A1 is kept as text, not
// read as a formula. Numbers follow the workbook's locale whatever N says.
void Sheet::Enter(CellAddress Cell, std::string_view Input, const Notation& N) {
    CheckCell(Cell);
    if (Input.empty()) {
        SetValue(Cell, Value());
        return;
    }
    if (Input.front() == '=') {
        SetFormula(Cell, Input, N);
        return;
    }
    if (Input.front() == '\'') {
        SetValue(Cell, Value::FromText(std::string(Input.substr(1))));
        return;
    }
    if (auto n = NumberText::Parse(Input, FBook->Loc)) {
        SetValue(Cell, Value::FromNumber(*n));
        return;
    }
    if (SameText(Input, "TRUE") || SameText(Input, "ИСТИНА")) {
        SetValue(Cell, Value::FromBoolean(true));
        return;
    }
    if (SameText(Input, "FALSE") || SameText(Input, "ЛОЖЬ")) {
        SetValue(Cell, Value::FromBoolean(false));
        return;
    }
    if (auto e = ErrorFromText(Input)) {
        SetValue(Cell, Value::FromError(*e));
        return;
    }
    SetValue(Cell, Value::FromText(std::string(Input)));
}

void Sheet::ClearContents(const RangeAddress& R) {
    CheckRange(R);
    SheetData& s = FBook->Data(FId);
    // Addresses are collected first and cleared afterwards, so the cells are not changed while
    // ForEach is walking them. Cells with attributes only are skipped, having no content to
    // remove.
    std::vector<CellAddress> cells;
    s.Cells.ForEach(R, [&](CellAddress at, const Cell& c) {
        if (c.HasContent())
            cells.push_back(at);
    });
    for (CellAddress at : cells)
        FBook->ClearContent(s, at);
}

void Sheet::Clear(const RangeAddress& R) {
    CheckRange(R);
    SheetData& s = FBook->Data(FId);
    std::vector<CellAddress> cells;
    s.Cells.ForEach(R, [&](CellAddress at, const Cell&) { cells.push_back(at); });
    for (CellAddress at : cells) {
        FBook->ClearContent(s, at);
        // Looked up again because the content has just been cleared and the cell may no longer be
        // there. The attributes must be reset before EraseIfBlank, or a cell with a style would
        // not count as blank.
        if (Cell* c = s.Cells.Find(at)) {
            c->Attributes = CellAttributes();
            s.Cells.EraseIfBlank(at);
        }
    }
}

Value Sheet::GetValue(CellAddress Cell) const {
    FBook->Calculate(false);
    return FBook->CellValue(FId, Cell);
}

bool Sheet::HasFormula(CellAddress Cell) const {
    // The parameter Cell hides the type of the same name, hence the qualified calc::Cell here and
    // in the methods below.
    const calc::Cell* c = FBook->Data(FId).Cells.Find(Cell);
    return c && c->Node != NoNode;
}

bool Sheet::HasCell(CellAddress Cell) const {
    return FBook->Data(FId).Cells.Find(Cell) != nullptr;
}

std::optional<Formula> Sheet::GetFormula(CellAddress Cell) const {
    const calc::Cell* c = FBook->Data(FId).Cells.Find(Cell);
    if (!c || c->Node == NoNode)
        return std::nullopt;
    return FBook->Nodes[c->Node].Program;
}

std::string Sheet::FormulaText(CellAddress Cell, const Notation& N) const {
    const calc::Cell* c = FBook->Data(FId).Cells.Find(Cell);
    if (!c)
        return {};
    if (c->Node != NoNode)
        return PrintFormula(FBook->Nodes[c->Node].Program, N, FBook);
    // Only constants get here, so no calculation is needed. The workbook's locale is copied and
    // just the decimal sign and the language of names are taken from N; the workbook itself keeps
    // its settings.
    Locale l = FBook->Loc;
    l.DecimalSeparator = N.DecimalSeparator;
    l.RussianNames = N.RussianNames;
    return NumberText::FromValue(c->Content, l);
}

// ---- Attributes ----

CellAttributes Sheet::Attributes(CellAddress Cell) const {
    const calc::Cell* c = FBook->Data(FId).Cells.Find(Cell);
    return c ? c->Attributes : CellAttributes();
}

void Sheet::SetAttributes(CellAddress Cell, const CellAttributes& A) {
    CheckCell(Cell);
    SheetData& s = FBook->Data(FId);
    // Default attributes on an absent cell change nothing, so no cell is created for them.
    if (!s.Cells.Find(Cell) && A.IsDefault())
        return;
    s.Cells.Obtain(Cell).Attributes = A;
    // Default attributes may leave a cell with nothing in it, which should not stay in the sparse
    // storage.
    s.Cells.EraseIfBlank(Cell);
}

void Sheet::SetStyle(CellAddress Cell, uint32_t Style) {
    // Reads the whole set, changes one field and writes it back, so the other attributes survive.
    CellAttributes a = Attributes(Cell);
    a.Style = Style;
    SetAttributes(Cell, a);
}

void Sheet::SetID(CellAddress Cell, std::string_view ID) {
    CellAttributes a = Attributes(Cell);
    a.ID = std::string(ID);
    SetAttributes(Cell, a);
}

namespace {

LineFormat FormatOf(const std::map<int32_t, LineFormat>& Lines, int32_t Line) {
    auto it = Lines.find(Line);
    return it == Lines.end() ? LineFormat() : it->second;
}

void SetFormatOf(std::map<int32_t, LineFormat>& Lines, int32_t Line, int32_t Limit,
                 const LineFormat& F) {
    if (Line < 0 || Line >= Limit)
        throw Exception("Номер строки или столбца за пределами листа");
    // Only formats that differ from the default are stored; FormatOf supplies the default for a
    // missing line.
    if (F.IsDefault())
        Lines.erase(Line);
    else
        Lines[Line] = F;
}

} // namespace

LineFormat Sheet::RowFormat(int32_t Row) const {
    return FormatOf(FBook->Data(FId).Rows, Row);
}

void Sheet::SetRowFormat(int32_t Row, const LineFormat& F) {
    SetFormatOf(FBook->Data(FId).Rows, Row, MaxRows, F);
}

LineFormat Sheet::ColumnFormat(int32_t Column) const {
    return FormatOf(FBook->Data(FId).Columns, Column);
}

void Sheet::SetColumnFormat(int32_t Column, const LineFormat& F) {
    SetFormatOf(FBook->Data(FId).Columns, Column, MaxColumns, F);
}

// ---- Walking ----

std::optional<RangeAddress> Sheet::UsedRange() const {
    return FBook->Data(FId).Cells.UsedRange(true);
}

void Sheet::ForEachCell(const RangeAddress& R,
                        const std::function<void(CellAddress, const CellView&)>& F) const {
    CheckRange(R);
    FBook->Calculate(false);
    const WorkbookImpl& book = *FBook;
    book.Data(FId).Cells.ForEach(R, [&](CellAddress at, const calc::Cell& c) {
        const bool formula = c.Node != NoNode;
        // The view refers to the stored cell instead of copying it, which is why F must not change
        // the workbook.
        F(at, CellView{c.Content, formula, c.Attributes});
    });
}

// ---- Copying ----

void Sheet::CopyCell(const Sheet& Source, CellAddress From, CellAddress To) {
    CheckCell(From);
    CheckCell(To);
    if (&Source == this && From == To)
        return;
    const WorkbookImpl& source = *Source.FBook;
    const calc::Cell* from = source.Data(Source.FId).Cells.Find(From);
    SheetData& to = FBook->Data(FId);
    // Copying an absent cell empties the target, attributes included.
    if (!from) {
        Clear(RangeAddress::Cell(To));
        return;
    }
    // Copies first: writing To may move the cells of this sheet's column.
    const CellAttributes attributes = from->Attributes;
    const Value constant = from->Content;
    if (from->Node != NoNode) {
        // The shift is target minus source: from A1 to B3 it is 2 rows and 1 column, so a relative
        // C1 becomes D3.
        Formula f =
            source.Nodes[from->Node].Program.Shifted(To.Row - From.Row, To.Column - From.Column);
        if (&source != FBook) {
            // Another workbook: its sheets are known here by name only.
            for (Token& t : f.MutableTokens()) {
                if (t.Kind == TokenKind::Name)
                    t.Aux = NoSymbol;
                if ((t.Kind == TokenKind::Reference || t.Kind == TokenKind::Name) && t.HasSheet() &&
                    !t.SheetIsName()) {
                    // The source's sheet id is turned into a name held in the formula's own
                    // strings. The flag must be set with it, since Sheet now holds what AddString
                    // returned and no longer an id. References already by name are left alone.
                    t.Sheet = f.AddString(source.SheetName(t.Sheet));
                    t.Flags |= RefFlags::SheetByName;
                }
            }
        }
        FBook->SetFormula(to, To, std::move(f));
    } else {
        // A source cell with attributes only has an empty constant, which clears the target's
        // content.
        FBook->SetConstant(to, To, constant);
    }
    // Replaces all the target's attributes, using the copy because from may no longer be valid
    // after the write.
    SetAttributes(To, attributes);
}

// ---- Structure ----

void Sheet::InsertRows(int32_t First, int32_t Count) {
    // Handed to the workbook rather than done here, because formulas on other sheets may refer to
    // the moved rows. First and Count are passed on unchecked by this class, as in the three
    // methods below.
    FBook->ChangeStructure({FId, StructureChange::Kind::InsertRows, First, Count});
}

void Sheet::DeleteRows(int32_t First, int32_t Count) {
    FBook->ChangeStructure({FId, StructureChange::Kind::DeleteRows, First, Count});
}

void Sheet::InsertColumns(int32_t First, int32_t Count) {
    FBook->ChangeStructure({FId, StructureChange::Kind::InsertColumns, First, Count});
}

void Sheet::DeleteColumns(int32_t First, int32_t Count) {
    FBook->ChangeStructure({FId, StructureChange::Kind::DeleteColumns, First, Count});
}

} // namespace calc
