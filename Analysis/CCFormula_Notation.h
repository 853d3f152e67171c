#pragma once
// The tokenizer that both formula notations share (cell identifiers in the
// internal notation, mnemonics such as B12, @C2 and #3 in the user notation)
// and the small readers of a mnemonic. Plain functions, no state; the sheet
// (TCCCellData), the dependency index and the legacy-book conversion call them.
//
// Token positions are counted in code points of the UTF-8 text, 1 for the
// first, as the platform's Utf8 routines count them (a byte that is not
// well-formed UTF-8 is one code point). A Cyrillic letter is one position,
// whatever its byte length; every position in the project means this.

#include "Analysis/CCUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace CCFormula_Notation {

// One reference of a formula. Token characters are ASCII, so Token's length
// in code points is its length in bytes.
struct TFormulaToken {
    // 1-based, in code points: the number written into the token list.
    int32_t Position = 0;
    // Where the token starts in the formula's bytes, for replacing it in place.
    std::size_t Offset = 0;
    std::string Token;
};

// The length of a newly created cell identifier (33). Tokens of exactly this
// length are identifiers, whatever their characters.
std::size_t IdentifierLength();

// The references of Formula in ascending order of position. When one token
// has the identifier length the formula is internal: only such tokens are
// kept. Otherwise it is user notation and only well-formed mnemonics are
// kept (IsMnemonic). Token characters are "#", "@", "0"-"9" and "A"-"Z";
// every other character (lower case, Cyrillic, operators, blanks) separates.
std::vector<TFormulaToken> getFormulaTokens(std::string_view Formula);

// The same as comma text of position=token entries: "2=B12,6=#1" for "=B12+#1".
std::string getFormulaParams(std::string_view Formula);

// A user-notation reference: "#" and digits; "@", no digit next, letters
// then optionally digits; or letters then digits. "#" and "@" after the
// first character count as neither letter nor digit.
bool IsMnemonic(std::string_view Token);

// "#" first: ctExtraSection; "@" first: ctTotal; otherwise (and for "") ctStandart.
TCellType getMnemonicType(std::string_view Mnemonic);

// The letters (m_footer) and digits (m_row) of a mnemonic, read from its
// second character for "#" and "@" mnemonics; other characters are skipped.
void getMnemonicParams(std::string_view Mnemonica, std::string& m_footer, std::string& m_row);

// Formula with every token for which Replace gives true replaced in place by
// the text Replace put into its second argument. Tokens are those of
// getFormulaTokens; they are replaced from the last to the first.
template <class F>
std::string ReplaceTokens(std::string_view Formula, const std::vector<TFormulaToken>& Tokens, F&& Replace) {
    std::string Result(Formula);
    std::string With;
    for (auto It = Tokens.rbegin(); It != Tokens.rend(); ++It) {
        With.clear();
        if (Replace(*It, With))
            Result.replace(It->Offset, It->Token.size(), With);
    }
    return Result;
}

} // namespace CCFormula_Notation
