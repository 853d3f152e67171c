// The converter: legacy cell formulas from Excel's A1 notation into the
// sheet's cell identifiers.

#include "Spreadsheet/CCCalcTableConverter_Object.h"

#include "Analysis/CCFormula_Notation.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <string_view>

namespace {

using CCFormula_Notation::TFormulaToken;

// A reference cut into its column and row parts: B12 gives the letters B and the digits 12.
struct TCellReference {
    std::string Letters;
    std::string Digits;
};

// Letters A..Z and digits 0..9 of a reference, in order; others ignored.
TCellReference splitCellReference(std::string_view Reference) {
    TCellReference Result;
    for (char C : Reference) {
        if (C >= 'A' && C <= 'Z')
            Result.Letters += C;
        else if (C >= '0' && C <= '9')
            Result.Digits += C;
    }
    return Result;
}

// Digits 0..9, and everything else as the letters.
TCellReference splitRowDigits(std::string_view Reference) {
    // Keeps what splitCellReference drops, such as lower-case letters and non-ASCII bytes, so that
    // a longer word is not shortened into something that looks like a reference.
    TCellReference Result;
    for (char C : Reference)
        (C >= '0' && C <= '9' ? Result.Digits : Result.Letters) += C;
    return Result;
}

std::string WithoutLeadingEquals(const std::string& Formula) {
    // Removes one sign at most; both later stages call this, so each accepts a formula with or
    // without it.
    return StartsStr("=", Formula) ? Formula.substr(1) : Formula;
}

// A range A:B written forwards as the ";"-list of its cells, row by row; empty
// when it is no such range.
std::string ExpandedRange(const std::string& A, const std::string& B) {
    const TCellReference First = splitCellReference(A);
    const TCellReference Last = splitCellReference(B);
    if (First.Letters.empty() || Last.Letters.empty())
        return {};
    // Missing or unreadable digits count as row 0, which the check below refuses along with ranges
    // written backwards, such as B3:A1.
    const int32_t Row1 = StrToIntDef(First.Digits, 0);
    const int32_t Row2 = StrToIntDef(Last.Digits, 0);
    const int32_t Col1 = CCUtils::ColumnLettersToIndex(First.Letters);
    const int32_t Col2 = CCUtils::ColumnLettersToIndex(Last.Letters);
    if (Row1 <= 0 || Row2 <= 0 || Row1 > Row2 || Col1 > Col2)
        return {};
    std::string List;
    // Columns run inside rows: A1:B2 gives A1;B1;A2;B2.
    for (int32_t R = Row1; R <= Row2; ++R)
        for (int32_t C = Col1; C <= Col2; ++C)
            List += (List.empty() ? "" : ";") + CCUtils::ColumnIndexToLetters(C) + IntToStr(R);
    return List;
}

// Russian function names and their English ones, tried in this order. A
// name with "(" matches only where a bracket follows.
struct TFunctionName {
    std::string_view Russian;
    std::string_view English;
    bool Bracket;
};

// Names are compared whole and byte by byte, so "И" does not match the start of "ИСТИНА", and a
// name in another letter case is not found.
constexpr TFunctionName FunctionNames[] = {
    {"ЗНАК", "SIGN", false},       {"ЕСЛИ", "IF", false},        {"ИЛИ", "OR", true},
    {"И", "AND", true},            {"ИСТИНА", "TRUE", false},    {"ЛОЖЬ", "FALSE", false},
    {"НЕ", "NOT", true},           {"ПРОИЗВЕД", "PRODUCT", false}, {"СРЗНАЧ", "AVERAGE", false},
    {"СТОЛБЕЦ", "COLUMN", false},  {"СТРОКА", "ROW", false},     {"СУММ", "SUM", false},
    {"МИН", "MIN", false},         {"МАКС", "MAX", false},       {"КОРЕНЬ", "SQRT", false},
    {"ОКРУГЛ", "ROUND", false},
};

// A character of a name: ASCII letters, digits, "_", "." and every byte of
// a non-ASCII letter.
bool IsNameByte(unsigned char C) {
    return C >= 0x80 || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') ||
           C == '_' || C == '.';
}

} // namespace

// The order of the stages matters. Ranges and total-row references must be rewritten while they
// are still in A1 notation, because replaceReferences then turns single tokens into cell
// identifiers. Function names come last, on the text with the identifiers already in it.
std::string TCCCalcTableConverter::translateFormula(const std::string& Formula, int32_t Row, int32_t FuncCount) {
    return translateFunctionNames(replaceReferences(expandReferences(Formula, Row), FuncCount));
}

std::string TCCCalcTableConverter::expandReferences(const std::string& Formula, int32_t Row) {
    // Without the absolute marks $B$3 and B3 are the same token, and the token offsets below refer
    // to the cleaned text.
    std::string S = StringReplace(Formula, "$", "", {rfReplaceAll});

    // Ranges, from the end, so that the offsets of earlier references hold.
    std::vector<TFormulaToken> Tokens = CCFormula_Notation::getFormulaTokens(S);
    // Each step looks at the pair I-1 and I. The index is signed because stepping back by two from
    // 1 gives -1, which has to end the loop.
    for (int I = static_cast<int>(Tokens.size()) - 1; I > 0;) {
        const TFormulaToken& A = Tokens[static_cast<std::size_t>(I - 1)];
        const TFormulaToken& B = Tokens[static_cast<std::size_t>(I)];
        const std::string Range = A.Token + ":" + B.Token;
        // The pair is a range only if a single ":" stands directly between the two tokens; any
        // other text there makes the comparison fail.
        if (S.compare(A.Offset, Range.size(), Range) == 0) {
            if (const std::string List = ExpandedRange(A.Token, B.Token); !List.empty()) {
                S.replace(A.Offset, Range.size(), List);
                // Both tokens are used up, so the next pair ends at the token before A.
                I -= 2;
                continue;
            }
        }
        // Only B is passed over, since A may still be the end of a range that begins before it.
        --I;
    }

    // References to the total row: the total of their column.
    const int32_t Totals = FWorksheetExpounder.getTotalsRow();
    if (Totals > 0) {
        const std::string TotalsText = IntToStr(Totals);
        // The tokens are taken afresh, because expanding ranges has shifted the offsets found
        // earlier.
        S = CCFormula_Notation::ReplaceTokens(
            S, CCFormula_Notation::getFormulaTokens(S), [&](const TFormulaToken& Token, std::string& With) {
                const TCellReference Reference = splitCellReference(Token.Token);
                if (Reference.Digits != TotalsText)
                    return false;
                // The formula's own row stands in for the total row, which leaves a reference that
                // replaceReferences can look up. With totals in row 20, C20 in a formula of row 5
                // becomes SUM(COLUMN(C5)).
                With = "SUM(COLUMN(" + Reference.Letters + IntToStr(Row) + "))";
                return true;
            });
    }
    return S;
}

std::string TCCCalcTableConverter::replaceReferences(const std::string& Formula, int32_t FuncCount) {
    const std::string S = WithoutLeadingEquals(Formula);
    const std::string CaptionsText = FWorksheetExpounder.getCaptions();
    TStringList Captions;
    Captions.SetCommaText(CaptionsText);
    return CCFormula_Notation::ReplaceTokens(
        S, CCFormula_Notation::getFormulaTokens(S), [&](const TFormulaToken& Token, std::string& With) {
            const TCellReference Reference = splitRowDigits(Token.Token);
            const int32_t Column = CCUtils::ColumnLettersToIndex(Reference.Letters);
            // A column number outside the caption list gets an empty caption and is still looked
            // up by its letters.
            const std::string Caption =
                Column >= 1 && Column <= Captions.Count() ? Captions[Column - 1] : std::string();
            const TCCCell* Cell =
                FindCell(FObsoleteDataEqualizer.getRow(Reference.Digits),
                         getColumnDimensions(Reference.Letters, Caption, CaptionsText, FuncCount));
            // A token without a matching cell stays in the formula as written.
            if (!Cell)
                return false;
            With = Cell->CC_GUID();
            return true;
        });
}

std::string TCCCalcTableConverter::translateFunctionNames(const std::string& Formula) {
    const std::string S = WithoutLeadingEquals(Formula);
    std::string Result;
    Result.reserve(S.size());
    std::size_t I = 0;
    while (I < S.size()) {
        const unsigned char C = static_cast<unsigned char>(S[I]);
        if (C == '"') {
            // A text literal stays as written, doubled quotes included.
            std::size_t End = I + 1;
            // Two quotes in a row belong to the text and are stepped over together, so "a""b" is
            // read as one literal; a quote not followed by another ends it.
            while (End < S.size() && !(S[End] == '"' && (End + 1 >= S.size() || S[End + 1] != '"')))
                End += S[End] == '"' ? 2 : 1;
            // Takes in the closing quote; a literal that is never closed runs to the end of the
            // formula, and the limit keeps the index inside the text.
            End = std::min(End + 1, S.size());
            Result.append(S, I, End - I);
            I = End;
            continue;
        }
        if (!IsNameByte(C)) {
            Result += S[I++];
            continue;
        }
        std::size_t End = I;
        while (End < S.size() && IsNameByte(static_cast<unsigned char>(S[End])))
            ++End;
        const std::string_view Name(S.data() + I, End - I);
        // The bracket must follow at once: "И(" becomes "AND(", while "И" before a space stays as
        // it is.
        const bool Bracket = End < S.size() && S[End] == '(';
        std::string_view English;
        for (const TFunctionName& F : FunctionNames)
            if (F.Russian == Name && (Bracket || !F.Bracket)) {
                English = F.English;
                break;
            }
        // Names the table does not hold pass through unchanged, English function names included.
        if (English.empty())
            Result.append(Name);
        else
            Result.append(English);
        I = End;
    }
    return Result;
}
