#pragma once
// Reads a formula text into a Formula.
//
// The A1 syntax of the spreadsheet: numbers, "texts" with doubled quotes,
// TRUE/FALSE (ИСТИНА/ЛОЖЬ), error values, references A1, $A$1, A1:B2, whole
// columns $F:$F and rows 3:5, with a sheet before "!" (Лист1!A1,
// 'Sheet name'!A1 with doubled quotes; a "$" before the sheet, as the host's
// spreadsheet package writes it, is read and dropped), defined names
// (Итого, Лист1!Строки), function calls, the operators : (range), space
// (intersection: SUM($F:$F Строки)), union inside parentheses ((A1,B2)),
// unary - +, %, ^, * /, + -, &, = <> < <= > >= with the spreadsheet's
// precedence. Whitespace elsewhere is ignored. A range covering every row
// reads as whole columns (A1:A65536 is A:A), as the spreadsheet reads it.
// Array constants ({1,2}) are not part of the language here.

#include "platform/formula/Formula.h"
#include "platform/formula/Notation.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace calc {

struct ParseError {
    size_t Position = 0; // byte offset in the text given
    std::string Message;
};

// The formula of Text; a leading "=" is optional. When Text does not parse,
// an invalid formula keeping Text, and *Error (when given) says where and why.
Formula ParseFormula(std::string_view Text, const Notation& N = Notation::English(),
                     ParseError* Error = nullptr);

// Sheet and defined names as the parser reads them unquoted: letters of any
// alphabet, digits, "_" and "."; not starting with a digit, not a cell
// reference, not TRUE/FALSE.
bool IsPlainIdentifier(std::string_view Name);
// A defined name the spreadsheet accepts: a plain identifier (also "\" and
// "?" inside, "\" first) of at most 255 characters, other than "R" and "C".
bool IsValidDefinedName(std::string_view Name);

} // namespace calc
