#pragma once
// Internal to the workbook: the criterion of SUMIF and COUNTIF, and the
// wildcard match that MATCH and VLOOKUP share.
//
// A criterion is a value or a text with an operator in front: ">0", "<>x",
// "=5", "<=1,5" (the workbook's decimal sign), "=" (blank cells), "<>"
// (cells with content), "" (blank cells and empty texts), "a*b?c" (the
// wildcards * and ?, ~ before either to mean itself). Texts compare without
// regard to case. An equality with a number also matches texts that read as
// that number ("1" for 1), as the spreadsheet's COUNTIF does; the orderings
// (>, <, ...) compare values of one kind only.

#include "platform/formula/Formula.h"
#include "platform/formula/Locale.h"
#include "platform/formula/Value.h"

#include <string>
#include <string_view>

namespace calc {

class Criterion {
public:
    Criterion(const Value& C, const Locale& L);

    // Whether a cell of this value (empty for a blank cell) is counted.
    bool Matches(const Value& Cell) const;
    bool MatchesBlank() const { return FMatchesBlank; }

private:
    Operator FOp = Operator::Equal; // a comparison
    Value FOperand;                 // number, text (folded when a pattern), Boolean or error
    bool FPattern = false;
    bool FMatchesBlank = false;
    const Locale& FLocale;

    bool Equals(const Value& Cell) const;
    bool Orders(const Value& Cell) const;
};

// Pattern holds * and ? (and ~ escapes); Text is matched whole, without
// regard to case.
bool WildcardMatch(std::string_view Pattern, std::string_view Text);
bool HasWildcards(std::string_view Pattern);

} // namespace calc
