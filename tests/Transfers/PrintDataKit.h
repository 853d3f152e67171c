#pragma once
// Small print-data texts (CALCTABLE, as the grid reporter writes them) for
// the grant register's tests, and a short view of a table to compare with.

#include "platform/xml/XmlDom.h"

#include <string>
#include <vector>

namespace PrintData {

// One header cell; a placeholder has an empty caption.
struct TCell {
    int Row = 0;
    int Column = 0;
    std::string Caption;
    int RowSpan = 1;
    int ColumnSpan = 1;
    int Width = 0; // 0: 10 times the column plus 100, so widths tell columns apart
};

// A report: header cells (COLUMN_COUNT is the number of distinct columns),
// rows of values by column index, free parameters, and the cells' PARAMS
// texts by row and column where there are some (empty elsewhere).
struct TReport {
    int RowCount = 1;
    std::vector<TCell> Cells;
    std::vector<std::vector<std::string>> Rows;
    std::vector<std::string> Params;
    std::vector<std::vector<std::string>> CellParams{};
    std::string Root = "TASK";
};

// A one-row header of these captions, one cell per column.
std::vector<TCell> Captions(const std::vector<std::string>& Captions);
// The report as XML text: HEADER, ROWS, PARAMS under Root.
std::string Text(const TReport& Report);

// A table as lines: "HEADER <column count>x<row count>", then each header row
// ordered by column, cells as "Caption" (placeholders "·") with "{rows,cols}"
// when a span is not 1, separated by " | "; then each ROW ordered by column:
// "<INDEX>: value | value", a column with no value there as "·".
std::vector<std::string> View(const XmlElement& Table);
std::vector<std::string> View(const std::string& TableText);

} // namespace PrintData
