/*
 * Checks how formulas are split into tokens and how cell mnemonics are taken apart.
 * getFormulaParams returns a comma-separated list of position=token, with positions counted from
 * 1. A formula holding at least one identifier is read in internal notation and yields identifiers
 * alone; otherwise the user mnemonics such as B12, @C and #2 are listed. getFormulaTokens gives
 * the same positions together with byte offsets, which ReplaceTokens uses to rewrite the text. The
 * tests are tables of small formulas, so a new rule is best added as a row.
 */
#include "Analysis/CCFormula_Notation.h"

#include "Analysis/CCCellData_Object.h"
#include "Analysis/CCCell_Object.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CCFormula_Notation::getFormulaTokens;

// The tokenizer tells identifiers from mnemonics by length, so its constant must follow the
// generator. If the two drift apart, internal formulas would no longer be recognised.
TEST(CCFormulaNotation, IdentifierLengthIsThatOfNewIdentifiers) {
    EXPECT_EQ(CCFormula_Notation::IdentifierLength(), 33u);
    EXPECT_EQ(CCFormula_Notation::IdentifierLength(), CCCell_Object::NewCC_GUID().size());
}

TEST(CCFormulaNotation, TokenListOfUserNotation) {
    struct Case {
        const char* name;
        std::string formula;
        std::string params;
    };
    // A reference is capital letters followed by digits, with one change between them. In
    // "=A1B2+C3" the run A1B2 changes more than once and is dropped, yet it still takes positions
    // 2 to 5, which puts C3 at 7. A total may lack digits but needs a letter before them, and a
    // constant needs digits alone after its mark.
    const Case Cases[] = {
        {"references, totals and constants", "=SUM(A1:B3)+@C+#2", "6=A1,9=B3,13=@C,16=#2"},
        {"simple", "=B12+#1", "2=B12,6=#1"},
        {"token at the first position", "A1+B2", "1=A1,4=B2"},
        {"trailing separator", "A1+", "1=A1"},
        {"empty formula", "", ""},
        {"no token characters", "=(+-*/)", ""},
        {"number first", "=12+A1", "5=A1"},
        {"letters only", "=A+B1", "4=B1"},
        {"two changes", "=A1B2+C3", "7=C3"},
        {"digit after @", "=@1+@B", "5=@B"},
        {"# alone and # with letters", "=#+#A+#07", "7=#07"},
        {"total with letters and digits", "=@AB+@AB12", "2=@AB,6=@AB12"},
        {"total with letters, digits, letters", "=@A1B", ""},
        {"function names end in letters", "=SUM(COLUMN(A1))", "13=A1"},
        {"lower case separates", "=a1+b2+Ab1", ""},
        {"absolute marks separate", "=$A$1", ""},
        {"# and @ inside count as neither", "=A1#+@A#1+@#", "2=A1#,6=@A#1,11=@#"},
        {"# inside a constant", "=#1#", ""},
        {"blanks, commas and quotes separate", "= B1, \"C2\";D3", "3=B1,8=C2,12=D3"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TCCCellData::getFormulaParams(c.formula), c.params) << c.formula;
    }
}

TEST(CCFormulaNotation, InternalNotationKeepsIdentifiersOnly) {
    const std::string A = CCCell_Object::NewCC_GUID();
    const std::string B = CCCell_Object::NewCC_GUID();
    // "=SUM(" is 5 code points; A sits at 6, "+" at 39, B at 40.
    EXPECT_EQ(TCCCellData::getFormulaParams("=SUM(" + A + "+" + B + ")+C1"), "6=" + A + ",40=" + B);

    // Identifier length alone decides, whatever the characters.
    const std::string Odd = "@" + std::string(32, 'A');
    EXPECT_EQ(TCCCellData::getFormulaParams("=B1+" + Odd), "5=" + Odd);
    // One character short or long is no identifier; the user branch then applies.
    const std::string Short = std::string(31, 'Z') + "1";
    EXPECT_EQ(TCCCellData::getFormulaParams("=B1+" + Short), "2=B1,5=" + Short);
    EXPECT_EQ(TCCCellData::getFormulaParams("=Z0123456789ABCDEF0123456789ABCDEF0"), "");
}

// Positions count code points: each Cyrillic letter is one, two bytes or not.
TEST(CCFormulaNotation, PositionsCountCodePoints) {
    struct Case {
        const char* name;
        std::string formula;
        std::string params;
    };
    const std::string G = CCCell_Object::NewCC_GUID();
    // In the last row the literal is split after \xFF because the compiler would otherwise take
    // the A and 1 as further hex digits. The stray byte then counts as position 1 and A1 starts at
    // 2.
    const Case Cases[] = {
        {"Cyrillic around mnemonics", "=Итого(B2)*Цена+#1", "8=B2,17=#1"},
        {"Cyrillic capitals separate", "=AЯ1+BЖ", ""},
        {"Cyrillic around an identifier", "Сумма " + G + " плюс @C", "7=" + G},
        {"three-byte characters", "€€B1", "3=B1"},
        {"four-byte characters", "😀B1", "2=B1"},
        {"a malformed byte is one position", "\xFF" "A1", "2=A1"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TCCCellData::getFormulaParams(c.formula), c.params);
    }
}

TEST(CCFormulaNotation, TokensCarryByteOffsetsForReplacing) {
    const std::string Formula = "=Итого(B2)*Цена+#1";
    const auto Tokens = getFormulaTokens(Formula);
    ASSERT_EQ(Tokens.size(), 2u);
    EXPECT_EQ(Tokens[0].Position, 8);
    EXPECT_EQ(Tokens[0].Offset, 12u); // "=" and five two-byte letters and "("
    EXPECT_EQ(Tokens[0].Token, "B2");
    EXPECT_EQ(Tokens[1].Position, 17);
    // Position and offset drift apart with each two-byte letter: "#1" is code point 17 but starts
    // at byte 25, so substr must be given the offset.
    EXPECT_EQ(Formula.substr(Tokens[1].Offset, 2), "#1");

    const std::string Replaced = CCFormula_Notation::ReplaceTokens(
        Formula, Tokens, [](const CCFormula_Notation::TFormulaToken& T, std::string& With) {
            // Returning false keeps the token as it stands; returning true puts With in its place.
            // The new text may be longer than the token, and the rest of the formula must still
            // follow intact.
            if (T.Token != "B2")
                return false;
            With = "Ячейка";
            return true;
        });
    EXPECT_EQ(Replaced, "=Итого(Ячейка)*Цена+#1");
}

TEST(CCFormulaNotation, MnemonicTypeAndParts) {
    struct Case {
        const char* name;
        std::string mnemonic;
        TCellType type;
        std::string letters, digits;
    };
    // The type depends on the first character alone, while the parts are gathered from the whole
    // text. "A-1b2" thus gives letters "A" and digits "12", since the minus and the lower-case b
    // are passed over.
    const Case Cases[] = {
        {"empty", "", ctStandart, "", ""},
        {"constant", "#1", ctExtraSection, "", "1"},
        {"constant number", "#12", ctExtraSection, "", "12"},
        {"total", "@A", ctTotal, "A", ""},
        {"total with footer row", "@AB12", ctTotal, "AB", "12"},
        {"standard", "B12", ctStandart, "B", "12"},
        {"others skipped", "A-1b2", ctStandart, "A", "12"},
        {"first character read for standard", "1A", ctStandart, "A", "1"},
        {"mark not read", "@@1", ctTotal, "", "1"},
        {"Cyrillic skipped", "ЯA1", ctStandart, "A", "1"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TCCCellData::getMnemonicType(c.mnemonic), c.type);
        // Both outputs start with old text to prove that they are overwritten, even where a
        // mnemonic has no letters or no digits.
        std::string Letters = "stale", Digits = "stale";
        TCCCellData::getMnemonicParams(c.mnemonic, Letters, Digits);
        EXPECT_EQ(Letters, c.letters);
        EXPECT_EQ(Digits, c.digits);
    }
}

} // namespace
