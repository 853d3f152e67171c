#pragma once
// Writing the model as the bytes of an .xlsx package.
//
// The workbook, its relationships, the sheets, the styles and the shared
// strings are made from the model; every kept part goes out as it came in,
// with its relationships and content type, unless nothing refers to it any
// more (the drawing of a removed sheet). The calculation chain goes too when
// the formulas are no longer those that were loaded (see XlsxPackageFile::
// LoadedFormulas). Every string goes to the shared string table, every
// formula is the cell's own (shared formulas are not made), values of formula
// cells are their cached results. The same model always gives the same bytes.
//
// A model the file cannot hold raises EXlsxError naming the fault and nothing
// is written: no sheet or no visible sheet, an invalid or repeated sheet name,
// cells, rows, columns or merges outside the grid, a style index beyond the
// cell formats, a defined name of a sheet that is not there or repeated in its
// scope. An active sheet that is hidden or not there is taken as the first
// visible one.

#include "platform/excel/XlsxPackage.h"

#include <string>

namespace XlsxWriter {

std::string Save(const XlsxPackage& Book);

} // namespace XlsxWriter
