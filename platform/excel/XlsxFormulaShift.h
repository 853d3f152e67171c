#pragma once
// The relative shift of a formula's references, on its text: what a formula
// becomes when copied DRow rows down and DCol columns right. Used to expand the
// shared formulas of a file into the text of each cell, so it works on the
// file's own notation (English, "," separators, no leading "=") and needs no
// parser: the formula engine has its own shift on parsed formulas.
//
// Relative parts of A1 references move ("A1", "B$2", "$C3", "A1:B2", whole
// columns "A:C" and rows "1:3", with or without a sheet in front); absolute
// parts, defined names, function names, text literals, quoted sheet names,
// error values and bracketed structured or external parts stay as they are. A
// reference moved beyond the file format's grid (XFD, row 1048576) becomes
// "#REF!", a range with it as a whole.

#include <cstdint>
#include <string>
#include <string_view>

namespace XlsxFormulaShift {

std::string Shift(std::string_view Formula, int32_t DRow, int32_t DCol);

} // namespace XlsxFormulaShift
