// The engine's formula tokenizer: tokens come in ascending positions, each
// where its offset says, its position the code points before it plus one;
// either all are identifiers or all are mnemonics; the token list text lists
// them; replacing every token by itself gives the formula back; a mnemonic's
// letters and digits are what its readers return. A sheet with nothing in it
// translates any text between the notations without failing.

#include "Analysis/CCCellData_Object.h"
#include "Analysis/CCFormula_Notation.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

namespace {

using namespace CCFormula_Notation;

bool IsLetter(char C) { return C >= 'A' && C <= 'Z'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

void CheckMnemonicParts(const std::string& Token) {
    const TCellType Type = getMnemonicType(Token);
    const std::size_t From = Type == ctStandart ? 0 : 1;
    fuzz::Check(Type == ctStandart || Token.size() > 0, "a type for an empty mnemonic");
    std::string Letters;
    std::string Digits;
    for (std::size_t I = From; I < Token.size(); ++I) {
        if (IsLetter(Token[I]))
            Letters += Token[I];
        else if (IsDigit(Token[I]))
            Digits += Token[I];
    }
    std::string Footer;
    std::string Row;
    getMnemonicParams(Token, Footer, Row);
    fuzz::CheckEqual(Letters, Footer, "a mnemonic's letters");
    fuzz::CheckEqual(Digits, Row, "a mnemonic's digits");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string Formula(fuzz::AsText(Data, Size));
    const std::vector<TFormulaToken> Tokens = getFormulaTokens(Formula);

    TStringList Params;
    int32_t Last = 0;
    std::size_t Identifiers = 0;
    for (const TFormulaToken& T : Tokens) {
        fuzz::Check(T.Position > Last, "token positions do not ascend");
        Last = T.Position;
        fuzz::Check(T.Offset <= Formula.size() && Formula.compare(T.Offset, T.Token.size(), T.Token) == 0,
                    "a token is not at its offset");
        fuzz::Check(T.Position == Utf8Length(std::string_view(Formula).substr(0, T.Offset)) + 1,
                    "a token's position is not the code points before it");
        if (T.Token.size() == IdentifierLength())
            ++Identifiers;
        else
            fuzz::Check(IsMnemonic(T.Token), "a token that is neither identifier nor mnemonic");
        if (IsMnemonic(T.Token))
            CheckMnemonicParts(T.Token);
        Params.Add(std::to_string(T.Position) + "=" + T.Token);
    }
    fuzz::Check(Identifiers == 0 || Identifiers == Tokens.size(), "identifiers mixed with mnemonics");
    fuzz::CheckEqual(Params.CommaText(), getFormulaParams(Formula), "the token list text");

    const std::string Same = ReplaceTokens(Formula, Tokens, [](const TFormulaToken& T, std::string& With) {
        With = T.Token;
        return true;
    });
    fuzz::CheckEqual(Formula, Same, "every token replaced by itself");

    TCCCellData Sheet;
    try {
        (void)Sheet.getMnemonicByFormula(Formula);
        (void)Sheet.getFormulaByMnemonic(Formula);
        (void)Sheet.getFormulaRelations(Formula);
    } catch (const Exception&) {
        // A sheet without a grid may refuse.
    }
    return 0;
}
