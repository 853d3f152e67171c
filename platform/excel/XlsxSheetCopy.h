#pragma once
// Copying a sheet into a book, from the same book or another one, as the
// spreadsheet program's Copy does: the copy brings its cells, rows, columns,
// merges, protection, code name and the parts it refers to (drawings, charts,
// comments, printer settings, each copied under a new name), its formats
// taken into the book's styles, its sheet-level names, and the book-level
// names that refer to it (as sheet-level names of the copy when the book has
// such a name already).
//
// A name taken in the book gets " (2)", " (3)"... as in the program; a taken
// code name gets the least number after it. Formulas and names that refer to
// the sheet by its old name are made to refer to the copy; references to other
// sheets stay as they are (the object model decides what they become in
// another book). Conditional formats bring their formats (dxfs) along; other
// kept XML that indexes the styles is left as it is. Dialog and macro sheets
// are not copied.

#include "platform/excel/XlsxPackage.h"

#include <cstddef>

namespace XlsxSheetCopy {

// The copy of From's sheet Index, put at Position in To (To may be From).
// Raises EXlsxError for a sheet that is not there or cannot be copied.
XlsxSheet& Copy(XlsxPackage& To, const XlsxPackage& From, std::size_t Index, std::size_t Position);

} // namespace XlsxSheetCopy
