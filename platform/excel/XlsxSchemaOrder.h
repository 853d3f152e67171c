#pragma once
// The order the schema gives the children of a workbook, a worksheet and a
// chart sheet: each element name's place in it, so kept elements and modelled
// ones are written back in a valid order.

#include <cstdint>
#include <string_view>

namespace XlsxSchemaOrder {

// The place of an element (by local name) among the children of the part's
// root; 0 when the schema does not name it there (such elements stay after the
// element that preceded them in the file).
int32_t WorkbookRank(std::string_view Local);
int32_t WorksheetRank(std::string_view Local);
int32_t ChartsheetRank(std::string_view Local);

} // namespace XlsxSchemaOrder
