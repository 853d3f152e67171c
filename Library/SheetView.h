#pragma once
// A calculation sheet shown to a host that has no spreadsheet of its own: the
// library's engine reads the sheet's XML (asking the server for its
// functions' parameters, the host's data modules for its captions), lays it
// out in a grid as the sheet editor does and reports what the grid shows.

#include <string>

namespace SheetView {

// The sheet's caption and size, the grid's column titles (amount columns
// lettered as the user's notation names them) and rows, each formula in the
// user's notation, and the sheet written back as XML; lines end with LF.
// Raises Exception for text that is not a sheet.
std::string Show(const std::string& SheetXML);

} // namespace SheetView
