#pragma once
// Reading an .xlsx package from its bytes into the model.
//
// All or nothing: Load returns the whole book or raises EXlsxError, whose
// message names the part and the line and column in it: a damaged or
// truncated archive, a missing part ([Content_Types].xml, _rels/.rels, the
// workbook, a sheet, styles or shared strings the workbook names), XML that
// does not parse (or holds a character XML does not allow), a cell or range
// outside the grid of 256 columns by 65536 rows, no sheet or none visible, a
// cell given twice, a value of the wrong kind, a reference to a style
// or shared string that is not there, sheet names that are invalid or taken
// twice. Unpacking is bounded by XlsxZipLimits.
//
// Shared formulas are expanded into each cell's own text by
// XlsxFormulaShift; a calculation chain, like every part the model does not
// hold, is kept in File.Parts.

#include "platform/excel/XlsxPackage.h"
#include "platform/excel/XlsxZip.h"

#include <string_view>

namespace XlsxReader {

XlsxPackage Load(std::string_view Bytes, const XlsxZipLimits& Limits = {});

} // namespace XlsxReader
