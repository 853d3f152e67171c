#pragma once
// Writing one sheet of the model as its part: the modelled elements made from
// the model, the kept ones put back in the schema's order around them.

#include "platform/excel/XlsxPackage.h"
#include "platform/excel/XlsxSharedStrings.h"

#include <string>

namespace XlsxSheetWriter {

// Selected: the sheet is the workbook's active one (its view says so, the
// others' do not, or the program would open them grouped).
std::string WorksheetXml(const XlsxSheet& Sheet, XlsxSharedStringTable& Strings, bool Selected);
std::string ChartsheetXml(const XlsxSheet& Sheet, bool Selected);

} // namespace XlsxSheetWriter
