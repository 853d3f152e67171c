#pragma once
// Writes a Formula back as text in a notation (Notation.h): "=" first,
// function names, argument separator and decimal sign of the notation, the
// parentheses the writer put and those the structure needs, one blank for the
// intersection operator, blanks around ":" before letters that would read as
// a column joined to what comes before (Bz : Nzz). Texts in quotes and sheet names are written as they
// are. ParseFormula of the result in the same notation gives the same tokens.

#include "platform/formula/Formula.h"
#include "platform/formula/Notation.h"

#include <string>
#include <string_view>

namespace calc {

// The names of the sheets that bound references point at (the workbook).
class SheetNameSource {
public:
    virtual ~SheetNameSource() = default;
    // Empty for a sheet that is not there.
    virtual std::string SheetName(SheetId Sheet) const = 0;
};

std::string PrintFormula(const Formula& F, const Notation& N = Notation::English(),
                         const SheetNameSource* Sheets = nullptr);

// The sheet name as a formula writes it before "!": as it is when it reads
// as a plain identifier, else in single quotes with inner quotes doubled.
std::string QuoteSheetName(std::string_view Name);

// The shortest text that reads back as X, in the notation's decimal sign.
std::string PrintNumber(double X, const Notation& N);

} // namespace calc
