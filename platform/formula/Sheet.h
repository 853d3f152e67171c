#pragma once
// One sheet of a Workbook: 256 columns by 65536 rows of cells stored
// sparsely, each empty or holding a number, a text, a Boolean, an error or a
// formula with its calculated value, plus its attributes (CellAttributes.h),
// and the formats of its rows and columns.
//
// Owned by its workbook; the reference stays valid until the sheet is
// removed or the workbook destroyed. Reading a value first calculates
// whatever changes are pending in the workbook, so values read are always
// current (the workbook calculates only what the changes reach).
// Positions are zero-based (CellAddress {0, 0} is A1).

#include "platform/formula/CellAttributes.h"
#include "platform/formula/Formula.h"
#include "platform/formula/FormulaParser.h"
#include "platform/formula/Grid.h"
#include "platform/formula/Notation.h"
#include "platform/formula/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace calc {

class Workbook;
class WorkbookImpl;

// A cell as ForEachCell shows it; valid during the callback only.
struct CellView {
    const Value& Content; // the constant, or the formula's value
    bool HasFormula;
    const CellAttributes& Attributes;
};

class Sheet {
public:
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    SheetId Id() const { return FId; }
    const std::string& Name() const;
    // Position in the workbook's sheet order, from 0.
    size_t Index() const;
    Workbook& Book() const;

    // ---- Content ----

    // A constant; an empty value clears the content (attributes stay).
    void SetValue(CellAddress Cell, const Value& V);
    // A formula text ("=" optional). Text that does not parse is kept as the
    // cell's formula all the same, evaluating to #NAME?; then false, and
    // *Error says why.
    bool SetFormula(CellAddress Cell, std::string_view Text,
                    const Notation& N = Notation::English(), ParseError* Error = nullptr);
    // A formula parsed already (by ParseFormula or this workbook's Parse),
    // as it reads in this cell; for shared formulas, the first cell's
    // formula Shifted to each other cell.
    void SetFormula(CellAddress Cell, Formula F);
    // Input as a user types it: "=..." a formula, "'..." a text (without the
    // apostrophe), a number in the workbook's locale ("1,5" in a Russian
    // one, "50%"), TRUE/FALSE or ИСТИНА/ЛОЖЬ, an error text; anything else
    // is text, an empty input clears the content. The formula is read in N.
    void Enter(CellAddress Cell, std::string_view Input, const Notation& N = Notation::English());
    // Content of every cell of R removed; attributes stay.
    void ClearContents(const RangeAddress& R);
    // Content and attributes removed.
    void Clear(const RangeAddress& R);

    // The cell's value: its constant, or its formula's value (never empty
    // for a formula: a formula reading an empty cell gives 0).
    Value GetValue(CellAddress Cell) const;
    bool HasFormula(CellAddress Cell) const;
    // Whether the cell holds anything: content or attributes of its own.
    bool HasCell(CellAddress Cell) const;
    std::optional<Formula> GetFormula(CellAddress Cell) const;
    // Excel's Formula / FormulaLocal: the formula in notation N, or for a
    // constant its text (a number as General in N's decimal sign, TRUE or
    // ИСТИНА as N names it); "" for an empty cell.
    std::string FormulaText(CellAddress Cell, const Notation& N = Notation::English()) const;

    // ---- Attributes ----

    CellAttributes Attributes(CellAddress Cell) const;
    void SetAttributes(CellAddress Cell, const CellAttributes& A);
    void SetStyle(CellAddress Cell, uint32_t Style);
    void SetID(CellAddress Cell, std::string_view ID);
    LineFormat RowFormat(int32_t Row) const;
    void SetRowFormat(int32_t Row, const LineFormat& F);
    LineFormat ColumnFormat(int32_t Column) const;
    void SetColumnFormat(int32_t Column, const LineFormat& F);

    // ---- Walking ----

    // The smallest range holding every cell with content or non-default
    // attributes; none for a sheet without any.
    std::optional<RangeAddress> UsedRange() const;
    // F for each cell of R that has content or attributes, column by column,
    // top to bottom (values calculated). F must not change the workbook.
    void ForEachCell(const RangeAddress& R,
                     const std::function<void(CellAddress, const CellView&)>& F) const;

    // ---- Copying ----

    // Copies content and attributes of Source's cell From into To of this
    // sheet, as the spreadsheet's copy and AutoFill do: a formula moves its
    // relative references by the distance from From to To. Source may be
    // another sheet of this workbook.
    void CopyCell(const Sheet& Source, CellAddress From, CellAddress To);
    void CopyCell(CellAddress From, CellAddress To) { CopyCell(*this, From, To); }

    // ---- Structure ----

    // Whole rows/columns inserted before First or deleted from First on;
    // every formula, defined name and live range of the workbook follows
    // (StructureChange.h). Inserting raises Exception when cells with
    // content would be pushed off the grid; deleting beyond the grid
    // deletes up to its end.
    void InsertRows(int32_t First, int32_t Count);
    void DeleteRows(int32_t First, int32_t Count);
    void InsertColumns(int32_t First, int32_t Count);
    void DeleteColumns(int32_t First, int32_t Count);

    // Internal: made by the workbook.
    Sheet(WorkbookImpl& Book, SheetId Id) : FBook(&Book), FId(Id) {}

private:
    WorkbookImpl* FBook;
    SheetId FId;
};

} // namespace calc
