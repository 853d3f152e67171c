/*
 * Reads the named ranges of a legacy workbook's calculation sheet through Excel automation and
 * serves them as text: captions, rows, columns, single cells, title and totals. getRange turns a
 * range into nested comma text and caches it by name; ParsedRange splits that text into rows of
 * cells, which the getters then index. The sheet has to be found by GetWorksheet before FWorkSheet
 * is used. Row arguments are sheet rows, shifted by getRowDelta to rows of the range, while column
 * indexes count from the range's own first column.
 */
#include "Spreadsheet/CCWorksheetExpounder_Object.h"

#include "Spreadsheet/ExcelUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace CCWorksheetExpounder_Object {

// Undoes the two layers of comma text built by getRange: each outer item is a row, itself a comma
// text of cells. The text "a,b","c,d" gives two rows, {a, b} and {c, d}; empty text gives no rows.
std::vector<std::vector<std::string>> SplitRangeText(const std::string& Text) {
    std::vector<std::vector<std::string>> Rows;
    TStringList Outer;
    Outer.SetCommaText(Text);
    Rows.reserve(static_cast<std::size_t>(Outer.Count()));
    for (int I = 0; I < Outer.Count(); ++I) {
        TStringList Cells;
        Cells.SetCommaText(Outer[I]);
        std::vector<std::string>& Row = Rows.emplace_back();
        for (int J = 0; J < Cells.Count(); ++J)
            Row.push_back(Cells[J]);
    }
    return Rows;
}

bool IsExcelTrue(const Variant& Flag) {
    // Null has to be caught first: its text is empty, which the comparison below would count as
    // true.
    if (VarIsNull(Flag))
        return false;
    const std::string Text = VarToStr(Flag);
    // Whatever is neither FALSE nor 0 counts as true, so -1 and 1 do as well.
    return UpperCase(Text) != "FALSE" && Text != "0";
}

} // namespace CCWorksheetExpounder_Object

namespace {

using CCWorksheetExpounder_Object::IsExcelTrue;

// The text a legacy cell contributes; Hidden tells that its column is hidden.
std::string CellText(const Excel::Range& Cell, bool Hidden) {
    if (Hidden)
        return {};
    if (IsExcelTrue(Cell.HasFormula())) {
        // FormulaLocal is the formula in the user's language and separators; Formula stands in
        // when that is empty.
        const std::string Local = VarToStr(Cell.FormulaLocal());
        return Local.empty() ? VarToStr(Cell.Formula()) : Local;
    }
    return VarToStr(Cell.Value());
}

// Index counts from 1. The pointer leads into Rows, so it holds only while Rows is unchanged; null
// means out of range, which CellAt accepts.
const std::vector<std::string>* RowAt(const std::vector<std::vector<std::string>>& Rows, int32_t Index) {
    if (Index < 1 || Index > static_cast<int32_t>(Rows.size()))
        return nullptr;
    return &Rows[static_cast<std::size_t>(Index - 1)];
}

std::string CellAt(const std::vector<std::string>* Row, int32_t Index) {
    if (!Row || Index < 1 || Index > static_cast<int32_t>(Row->size()))
        return {};
    return (*Row)[static_cast<std::size_t>(Index - 1)];
}

std::string JoinComma(const std::vector<std::string>& Items) {
    TStringList List;
    for (const std::string& Item : Items)
        List.Add(Item);
    return List.CommaText();
}

} // namespace

TCCWorksheetExpounder::TCCWorksheetExpounder(const Excel::Workbook& OleObject) : FOleObject(OleObject) {}

// Takes the first calculation sheet in workbook order. Only success is remembered, so after a
// failure the next call searches again.
bool TCCWorksheetExpounder::GetWorksheet() {
    if (FHasWorksheet)
        return true;
    if (FOleObject.IsNull())
        return false;
    const Excel::Worksheets Sheets = FOleObject.Worksheets();
    const int32_t Count = Sheets.Count();
    for (int32_t I = 1; I <= Count; ++I) {
        const Excel::Worksheet Sheet = Sheets.Item(I);
        if (ExcelUtils::IsCalcSheet(Sheet)) {
            FWorkSheet = Sheet;
            FHasWorksheet = true;
            return true;
        }
    }
    return false;
}

// Needs FWorkSheet to be set, so callers run GetWorksheet first. They ask here before calling
// Range(Name), which fails in Excel for an unknown name.
bool TCCWorksheetExpounder::HasWorkbookName(const std::string& Name) const {
    // The workbook's list names sheet-level names with their sheet in front,
    // so only workbook-level names match.
    const Excel::Names Names = FWorkSheet.Parent().Names();
    const int32_t Count = Names.Count();
    for (int32_t I = 1; I <= Count; ++I)
        if (SameText(Names.Item(I).Name(), Name))
            return true;
    return false;
}

std::string TCCWorksheetExpounder::getRange(const std::string& Name) {
    // An entry with an empty value is a hit too, so a missing name is searched for only once.
    if (const int Index = FRangesCache.IndexOfName(Name); Index >= 0)
        return FRangesCache.ValueFromIndex(Index);
    // Nothing is cached here, which leaves a later call free to find the sheet.
    if (!GetWorksheet())
        return {};
    if (!HasWorkbookName(Name)) {
        FRangesCache.Add(Name + "=");
        return {};
    }
    const Excel::Range R = FWorkSheet.Range(Name);
    const Excel::Range Used = FWorkSheet.UsedRange();
    // Counts, not positions: a range of whole columns reads as many rows as the used area has.
    const int32_t Rows = std::min(Used.Rows().Count(), R.Rows().Count());
    const int32_t Columns = std::min(Used.Columns().Count(), R.Columns().Count());
    std::vector<bool> Hidden(static_cast<std::size_t>(std::max(Columns, 0)));
    // Hidden is a property of the whole column, so it is asked once per column instead of once per
    // cell.
    for (int32_t J = 1; J <= Columns; ++J)
        Hidden[static_cast<std::size_t>(J - 1)] = IsExcelTrue(R.Cells(1, J).EntireColumn().Hidden());
    TStringList RowList;
    for (int32_t I = 1; I <= Rows; ++I) {
        TStringList Row;
        // A hidden column still adds an empty item; dropping it would shift the indexes of the
        // columns after it.
        for (int32_t J = 1; J <= Columns; ++J)
            Row.Add(CellText(R.Cells(I, J), Hidden[static_cast<std::size_t>(J - 1)]));
        RowList.Add(Row.CommaText());
    }
    const std::string Text = RowList.CommaText();
    FRangesCache.Add(Name + "=" + Text);
    return Text;
}

// The reference leads into FParsed; a later call for the same name may replace the rows behind it.
const TCCWorksheetExpounder::TRows& TCCWorksheetExpounder::ParsedRange(const std::string& Name) {
    const std::string Text = getRange(Name);
    auto Found = FParsed.find(Name);
    // A range read empty without a calc sheet may read otherwise later.
    if (Found == FParsed.end() || (Found->second.empty() && !Text.empty()))
        Found = FParsed.insert_or_assign(Name, CCWorksheetExpounder_Object::SplitRangeText(Text)).first;
    return Found->second;
}

std::string TCCWorksheetExpounder::getCaptions() {
    const TRows& Rows = ParsedRange(std::string(ExcelUtils::HeaderRangeName));
    return Rows.empty() ? std::string() : JoinComma(Rows.front());
}

std::string TCCWorksheetExpounder::getColumn(int32_t ColumnIndex) {
    const TRows& Rows = ParsedRange(std::string(ExcelUtils::RowsRangeName));
    // The first row sets the width for the whole range.
    if (Rows.empty() || ColumnIndex < 1 || ColumnIndex > static_cast<int32_t>(Rows.front().size()))
        return {};
    std::vector<std::string> Cells;
    Cells.reserve(Rows.size());
    // A row too short for the column adds an empty item, so item N stays row N of the range.
    for (const auto& Row : Rows)
        Cells.push_back(CellAt(&Row, ColumnIndex));
    return JoinComma(Cells);
}

std::string TCCWorksheetExpounder::getColumn(const std::string& ColumnName) {
    return getColumn(CCUtils::ColumnLettersToIndex(ColumnName));
}

int32_t TCCWorksheetExpounder::getColumnCount() {
    const TRows& Rows = ParsedRange(std::string(ExcelUtils::RowsRangeName));
    return Rows.empty() ? 0 : static_cast<int32_t>(Rows.front().size());
}

int32_t TCCWorksheetExpounder::getRowCount() {
    return static_cast<int32_t>(ParsedRange(std::string(ExcelUtils::RowsRangeName)).size());
}

std::string TCCWorksheetExpounder::getRow(int32_t RowIndex) {
    const TRows& Rows = ParsedRange(std::string(ExcelUtils::RowsRangeName));
    // With a range starting at sheet row 8 the delta is 7, so sheet row 10 is the range's third
    // row.
    const std::vector<std::string>* Row = RowAt(Rows, RowIndex - getRowDelta());
    return Row ? JoinComma(*Row) : std::string();
}

std::string TCCWorksheetExpounder::getRow(const std::string& RowIndex) {
    // Text that is not a number becomes 0, which lies above the first sheet row.
    return getRow(StrToIntDef(RowIndex, 0));
}

std::string TCCWorksheetExpounder::getValue(int32_t RowIndex, int32_t ColumnIndex) {
    const TRows& Rows = ParsedRange(std::string(ExcelUtils::RowsRangeName));
    return CellAt(RowAt(Rows, RowIndex - getRowDelta()), ColumnIndex);
}

std::string TCCWorksheetExpounder::getValue(const std::string& RowIndex, const std::string& ColumnIndex) {
    return getValue(StrToIntDef(RowIndex, 0), CCUtils::ColumnLettersToIndex(ColumnIndex));
}

std::string TCCWorksheetExpounder::getValue(int32_t RowIndex, const std::string& ColumnIndex) {
    return getValue(RowIndex, CCUtils::ColumnLettersToIndex(ColumnIndex));
}

std::string TCCWorksheetExpounder::getValue(const std::string& RowIndex, int32_t ColumnIndex) {
    return getValue(StrToIntDef(RowIndex, 0), ColumnIndex);
}

std::string TCCWorksheetExpounder::FirstCell(const std::string& Name) {
    const TRows& Rows = ParsedRange(Name);
    return Rows.empty() ? std::string() : CellAt(&Rows.front(), 1);
}

std::string TCCWorksheetExpounder::getDocumentTitle() {
    // The order is a priority: the first name whose range has any text supplies the title.
    for (const char* Name : {"Документ", "ИмяДокумента", "ИмяСправочника", "ИмяПоказателя"})
        if (!getRange(Name).empty())
            return FirstCell(Name);
    return {};
}

std::string TCCWorksheetExpounder::getDocumentTotals() {
    return FirstCell(std::string(ExcelUtils::TotalRangeName));
}

int32_t TCCWorksheetExpounder::RangeRow(const std::string& Name) {
    try {
        return FWorkSheet.Range(Name).Row();
    } catch (const EAbort&) {
        // EAbort is a deliberate cancel and has to reach the caller, so it is caught ahead of the
        // general handler that turns failures into -1.
        throw;
    } catch (const std::exception&) {
        return -1;
    }
}

// The number of sheet rows above the rows range. Only a value read from the sheet is kept; the 0
// for a missing sheet or name and the -1 for a failed read are worked out again on the next call.
int32_t TCCWorksheetExpounder::getRowDelta() {
    if (FOldRowDelta >= 0)
        return FOldRowDelta;
    const std::string Name(ExcelUtils::RowsRangeName);
    if (!GetWorksheet() || !HasWorkbookName(Name))
        return 0;
    const int32_t Row = RangeRow(Name);
    if (Row < 0)
        return -1;
    FOldRowDelta = Row - 1;
    return FOldRowDelta;
}

// Gives the sheet row itself, not an offset, and -1 when there is no sheet, name or readable
// range. As in getRowDelta, a negative field means not yet known.
int32_t TCCWorksheetExpounder::getTotalsRow() {
    if (FOldRowTotals >= 0)
        return FOldRowTotals;
    const std::string Name(ExcelUtils::TotalRangeName);
    if (!GetWorksheet() || !HasWorkbookName(Name))
        return -1;
    const int32_t Row = RangeRow(Name);
    if (Row < 0)
        return -1;
    FOldRowTotals = Row;
    return FOldRowTotals;
}
