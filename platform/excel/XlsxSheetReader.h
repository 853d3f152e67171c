#pragma once
// Reading one sheet part into its XlsxSheet: a worksheet's cells, rows,
// columns, merges, protection and kept elements, or a chart sheet's code name
// and protection. Every failure raises EXlsxError naming the part, the line and
// the column.

#include "platform/excel/XlsxPackage.h"
#include "platform/excel/XlsxSharedStrings.h"

#include <string_view>
#include <vector>

namespace XlsxSheetReader {

// What a sheet's cells may refer to.
struct TContext {
    const std::vector<XlsxSharedString>& Strings;
    uint32_t StyleCount; // cell formats in the styles
    bool Date1904;       // how t="d" dates become numbers
};

void ReadWorksheet(XlsxSheet& Sheet, std::string_view Part, std::string_view Text, const TContext& Context);
void ReadChartsheet(XlsxSheet& Sheet, std::string_view Part, std::string_view Text);

// Raises EXlsxError unless Root is in SpreadsheetML's main namespace (the
// transitional one; Strict books are refused with a message that says so).
void CheckNamespace(pugi::xml_node Root, std::string_view Part, std::string_view Text);

} // namespace XlsxSheetReader
