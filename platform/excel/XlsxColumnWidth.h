#pragma once
// Column widths between the object model's characters and the file's unit.
//
// The object model's ColumnWidth counts characters: how many digits of the
// normal style's font fit into the column. The file stores the same width plus
// the cell padding (2 pixels each side and a grid line, 5 pixels in all),
// expressed in characters and truncated to 1/256. Excel snaps a width to whole
// pixels, so the conversion goes through pixels:
//   pixels     = round(chars * MDW) + 5            (chars >= 1)
//              = round(chars * (MDW + 5))          (chars < 1: the padding shrinks with the column)
//   file width = trunc(pixels / MDW * 256) / 256
// and back
//   pixels     = trunc((256 * file width + trunc(128 / MDW)) / 256 * MDW)
//   chars      = round((pixels - 5) / MDW, 2)      (pixels >= MDW + 5)
//              = round(pixels / (MDW + 5), 2)      (narrower)
// where MDW is the maximum digit width of the normal font in pixels: 7 for
// Calibri 11 at 96 dpi, the default of a new book. So 16.86 characters are
// stored as 17.5703125 and read back as 16.86; the default 8.43 as 9.140625.

namespace XlsxColumnWidth {

constexpr int CalibriMaxDigitWidth = 7;

// The file's width of a column Chars characters wide (0 stays 0).
double FileWidthFromCharacters(double Chars, int MaxDigitWidth = CalibriMaxDigitWidth);
// The characters of a column whose file width is Width.
double CharactersFromFileWidth(double Width, int MaxDigitWidth = CalibriMaxDigitWidth);
// The width in characters of a column without a width of its own: from the
// sheet's baseColWidth (characters without padding, 8 when absent), padded and
// rounded up to a multiple of 8 pixels as Excel does, so 8 gives 8.43.
double DefaultCharacters(int BaseColWidth = 8, int MaxDigitWidth = CalibriMaxDigitWidth);

} // namespace XlsxColumnWidth
