/*
 * Splits a formula into runs of token characters, then keeps those that are references in the
 * notation the formula uses. The choice of notation is made once for the whole formula, after all
 * runs are known. The mnemonic readers work on a single token and do not check that it is well
 * formed.
 */
#include "Analysis/CCFormula_Notation.h"

#include "Analysis/CCCell_Object.h"
#include "platform/rtl/StrUtils.h"

namespace CCFormula_Notation {

namespace {

bool IsLetter(char C) { return C >= 'A' && C <= 'Z'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsTokenChar(char C) { return IsLetter(C) || IsDigit(C) || C == '#' || C == '@'; }

// Changes between letters and digits from From on, starting among letters;
// "#" and "@" change nothing.
int StateChanges(std::string_view Token, std::size_t From) {
    // Starting among letters makes a leading digit count as a change. "B12" gives 1 and "B1C2"
    // gives 3.
    bool InDigits = false;
    int Changes = 0;
    for (std::size_t I = From; I < Token.size(); ++I) {
        const char C = Token[I];
        if (IsDigit(C) && !InDigits) {
            InDigits = true;
            ++Changes;
        } else if (IsLetter(C) && InDigits) {
            InDigits = false;
            ++Changes;
        }
    }
    return Changes;
}

// Every maximal run of token characters, with its position.
std::vector<TFormulaToken> AllTokens(std::string_view Formula) {
    std::vector<TFormulaToken> Tokens;
    std::size_t Pos = 0;
    // Position counts code points from 1 while Pos counts bytes from 0. In "ЯЯ+B1" the token B1
    // has position 4 but offset 5, since each Я takes two bytes.
    int32_t Position = 1;
    while (Pos < Formula.size()) {
        if (!IsTokenChar(Formula[Pos])) {
            // Separators may be any code point; token characters are all ASCII.
            if (static_cast<unsigned char>(Formula[Pos]) < 0x80)
                ++Pos;
            else
                Utf8Next(Formula, Pos);
            ++Position;
            continue;
        }
        const std::size_t Begin = Pos;
        while (Pos < Formula.size() && IsTokenChar(Formula[Pos]))
            ++Pos;
        Tokens.push_back(TFormulaToken{Position, Begin, std::string(Formula.substr(Begin, Pos - Begin))});
        Position += static_cast<int32_t>(Pos - Begin);
    }
    return Tokens;
}

} // namespace

std::size_t IdentifierLength() {
    // Measured once, on the first call, from a freshly created identifier, so the tokenizer
    // follows the generator's format.
    static const std::size_t Length = CCCell_Object::NewCC_GUID().size();
    return Length;
}

bool IsMnemonic(std::string_view Token) {
    if (Token.empty())
        return false;
    const char First = Token.front();
    if (First == '#') {
        if (Token.size() < 2)
            return false;
        for (std::size_t I = 1; I < Token.size(); ++I)
            if (!IsDigit(Token[I]))
                return false;
        return true;
    }
    if (First == '@')
        return Token.size() >= 2 && !IsDigit(Token[1]) && StateChanges(Token, 1) <= 1;
    // Plain numbers such as 12 are literals, not references.
    if (IsDigit(First))
        return false;
    // A letter: letters then digits; a trailing letter is a function name (SUM, COLUMN).
    return !IsLetter(Token.back()) && StateChanges(Token, 0) == 1;
}

std::vector<TFormulaToken> getFormulaTokens(std::string_view Formula) {
    std::vector<TFormulaToken> Tokens = AllTokens(Formula);
    const std::size_t Length = IdentifierLength();
    // One token of identifier length switches the whole formula, so a B12 beside it is dropped
    // rather than read as a mnemonic.
    bool Internal = false;
    for (const TFormulaToken& T : Tokens)
        if (T.Token.size() == Length) {
            Internal = true;
            break;
        }
    std::erase_if(Tokens, [&](const TFormulaToken& T) {
        return Internal ? T.Token.size() != Length : !IsMnemonic(T.Token);
    });
    return Tokens;
}

std::string getFormulaParams(std::string_view Formula) {
    std::string Result;
    for (const TFormulaToken& T : getFormulaTokens(Formula)) {
        if (!Result.empty())
            Result += ',';
        // Positions and token characters never need quoting in comma text.
        Result += std::to_string(T.Position);
        Result += '=';
        Result += T.Token;
    }
    return Result;
}

TCellType getMnemonicType(std::string_view Mnemonic) {
    if (Mnemonic.empty())
        return ctStandart;
    if (Mnemonic.front() == '#')
        return ctExtraSection;
    if (Mnemonic.front() == '@')
        return ctTotal;
    return ctStandart;
}

void getMnemonicParams(std::string_view Mnemonica, std::string& m_footer, std::string& m_row) {
    // Both outputs are emptied before Mnemonica is read, so it must not be a view into either of
    // them.
    m_footer.clear();
    m_row.clear();
    // Skips the leading mark: "@C2" gives "C" and "2", "#3" gives an empty m_footer and "3".
    const std::size_t From = getMnemonicType(Mnemonica) == ctStandart ? 0 : 1;
    for (std::size_t I = From; I < Mnemonica.size(); ++I) {
        const char C = Mnemonica[I];
        if (IsLetter(C))
            m_footer += C;
        else if (IsDigit(C))
            m_row += C;
    }
}

} // namespace CCFormula_Notation
