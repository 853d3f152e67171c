#pragma once
// TCCWorksheetExpounder: reads a legacy Excel calculation book for its
// conversion into a calculation sheet. It finds the book's calc sheet and
// gives the content of its workbook-level named ranges as range text: the
// comma text of the rows, top to bottom, each row the comma text of its cell
// texts, left to right. A cell's text is empty when its whole column is
// hidden, else its FormulaLocal (its Formula when that is empty) when it has
// a formula, else its value as text.
//
// Only reads. Each range is read from Excel once and each row offset once
// found; later calls answer from memory, so a reader must not outlive a
// change of its workbook. Owned by its creator (one per conversion); the
// workbook is the caller's and must stay open. Automation errors while
// reading a range pass to the caller; nothing is cached for that range.

#include "Analysis/CCUtils.h"
#include "platform/excel/Excel.h"
#include "platform/rtl/System.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class TCCWorksheetExpounder : public TObject {
public:
    explicit TCCWorksheetExpounder(const Excel::Workbook& OleObject);
    std::string ClassName() const override { return "TCCWorksheetExpounder"; }

    // The range text of the workbook-level name Name (without regard to
    // case); empty without a calc sheet or such a name.
    std::string getRange(const std::string& Name);
    // The first row of "Заголовок" as comma text; empty without one.
    std::string getCaptions();
    // The column's cell texts in all rows of "Строки" as comma text; empty
    // beyond the cells of the first row. Columns count from 1 = "A".
    std::string getColumn(int32_t ColumnIndex);
    std::string getColumn(const std::string& ColumnName);
    int32_t getColumnCount();
    int32_t getRowCount();
    // The row of "Строки" at sheet row RowIndex as comma text; empty when
    // there is none. A text that is no number counts as 0.
    std::string getRow(int32_t RowIndex);
    std::string getRow(const std::string& RowIndex);
    // The cell text at sheet row RowIndex and column ColumnIndex of
    // "Строки" (a text row is its number, a text column its letters).
    std::string getValue(int32_t RowIndex, int32_t ColumnIndex);
    std::string getValue(const std::string& RowIndex, const std::string& ColumnIndex);
    std::string getValue(int32_t RowIndex, const std::string& ColumnIndex);
    std::string getValue(const std::string& RowIndex, int32_t ColumnIndex);
    // The first cell of the first non-empty of "Документ", "ИмяДокумента",
    // "ИмяСправочника", "ИмяПоказателя".
    std::string getDocumentTitle();
    // The first cell of "Итого".
    std::string getDocumentTotals();
    // The sheet row of the first row of "Строки" less 1: 0 without a calc
    // sheet or the name, -1 when Excel fails reading it (asked again later).
    int32_t getRowDelta();
    // The sheet row of "Итого"; -1 without a calc sheet or the name, or when
    // Excel fails reading it.
    int32_t getTotalsRow();

private:
    using TRows = std::vector<std::vector<std::string>>;

    // Finds the calc sheet; a search that finds none is not remembered.
    bool GetWorksheet();
    bool HasWorkbookName(const std::string& Name) const;
    // The range's rows, parsed once from its range text.
    const TRows& ParsedRange(const std::string& Name);
    // The sheet row of the named range; -1 when Excel fails.
    int32_t RangeRow(const std::string& Name);
    std::string FirstCell(const std::string& Name);

    Excel::Workbook FOleObject;
    // Range name = range text, an empty value for a range found missing.
    TIndexStringList FRangesCache;
    int32_t FOldRowDelta = -1;
    int32_t FOldRowTotals = -1;
    Excel::Worksheet FWorkSheet;
    bool FHasWorksheet = false;
    std::unordered_map<std::string, TRows> FParsed;
};

namespace CCWorksheetExpounder_Object {

// The rows of a range text (the inverse of what getRange writes).
std::vector<std::vector<std::string>> SplitRangeText(const std::string& Text);
// A flag read from Excel: true unless Null, "FALSE" (in any case) or "0".
bool IsExcelTrue(const Variant& Flag);

} // namespace CCWorksheetExpounder_Object
