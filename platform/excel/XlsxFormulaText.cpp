/*
 * Finds where the lexical pieces of a formula end and builds sheet-name lookup and renaming on
 * that. EachSheet walks the text with these scanners and hands its visitor each sheet name outside
 * a bracketed book, with its position. RefersToSheet compares those names, while RenameSheet uses
 * the positions to splice in the new reference. A quoted or bracketed piece left open ends at the
 * end of the text, so the walk still finishes.
 */
#include "platform/excel/XlsxFormulaText.h"

#include "platform/excel/XlsxAddress.h"
#include "platform/rtl/StrUtils.h"

namespace XlsxFormulaText {

namespace {

// Calls Visit(Start, End, Name) for each sheet name the formula refers to:
// F[Start, End) is the name as written (quoted or bare), Name the sheet's name.
template <class TVisit> void EachSheet(std::string_view F, TVisit Visit)
{
    std::size_t P = 0;
    bool External = false; // the last piece was a bracketed book
    while (P < F.size()) {
        const char C = F[P];
        if (C == '"') {
            P = QuotedEnd(F, P);
            External = false;
        } else if (C == '[') {
            P = BracketedEnd(F, P);
            External = true;
        } else if (C == '\'' || IsNameStart(C)) {
            const std::size_t End = C == '\'' ? QuotedEnd(F, P) : NameEnd(F, P);
            // A sheet name stands before "!", or before ":" and another sheet of a 3-D reference.
            bool Sheet = End < F.size() && F[End] == '!';
            if (!Sheet && End < F.size() && F[End] == ':' && End + 1 < F.size()) {
                const std::size_t Next = F[End + 1] == '\'' ? QuotedEnd(F, End + 1) : NameEnd(F, End + 1);
                // Requires a non-empty second name directly followed by '!', so the range "A1:B2"
                // is not read as two sheets.
                Sheet = Next > End + 1 && Next < F.size() && F[Next] == '!';
            }
            if (Sheet && !External) {
                std::string Name;
                if (C == '\'') {
                    // Stops before the closing quote and keeps one of each doubled pair, so
                    // 'It''s' gives It's.
                    for (std::size_t I = P + 1; I + 1 < End; ++I) {
                        Name += F[I];
                        if (F[I] == '\'')
                            ++I;
                    }
                } else {
                    Name = std::string(F.substr(P, End - P));
                }
                Visit(P, End, Name);
            }
            // In "[1]Sheet1:Sheet2!A1" the book covers both sheets, so External survives the first
            // name and its colon and is dropped after the second.
            if (!Sheet || End >= F.size() || F[End] != ':')
                External = false;
            P = End;
        } else {
            if (C != ':' && C != '!')
                External = false;
            ++P;
        }
    }
}

} // namespace

bool IsLetter(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

bool IsNameChar(char C)
{
    return IsLetter(C) || IsDigit(C) || C == '_' || C == '.' || C == '$' || C == '\\' || C == '?' ||
           static_cast<unsigned char>(C) >= 0x80;
}

bool IsNameStart(char C)
{
    return IsLetter(C) || C == '_' || C == '$' || C == '\\' || static_cast<unsigned char>(C) >= 0x80;
}

std::size_t QuotedEnd(std::string_view F, std::size_t P)
{
    // Reads F[P] unchecked, so P has to be on the opening quote.
    const char Quote = F[P++];
    while (P < F.size()) {
        if (F[P++] != Quote)
            continue;
        if (P < F.size() && F[P] == Quote) {
            ++P;
            continue;
        }
        break;
    }
    return P;
}

std::size_t BracketedEnd(std::string_view F, std::size_t P)
{
    // "[[A],[B]]" reaches depth 2 twice and ends at the bracket that brings it back to 0.
    int Depth = 0;
    while (P < F.size()) {
        const char C = F[P++];
        if (C == '[')
            ++Depth;
        else if (C == ']' && --Depth == 0)
            break;
    }
    return P;
}

std::size_t NameEnd(std::string_view F, std::size_t P)
{
    while (P < F.size() && IsNameChar(F[P]))
        ++P;
    return P;
}

std::string SheetReference(std::string_view Name)
{
    // Stricter than IsNameStart: a leading '$' or backslash forces quotes, as does an empty name.
    bool Bare = !Name.empty() && (IsLetter(Name[0]) || Name[0] == '_' || static_cast<unsigned char>(Name[0]) >= 0x80);
    for (const char C : Name)
        Bare = Bare && (IsLetter(C) || IsDigit(C) || C == '_' || C == '.' || static_cast<unsigned char>(C) >= 0x80);
    // Names that read as a cell ("A1", "R1C1") or a boolean need quotes.
    const std::string Upper = UpperCase(Name);
    // A name with R followed by a digit or C is quoted, even a plain word such as "Rcost"; quotes
    // are valid there too.
    const bool R1C1 = Upper.size() >= 2 && Upper[0] == 'R' && (IsDigit(Upper[1]) || Upper[1] == 'C');
    if (Bare && !XlsxAddress::ParseCell(Name) && !R1C1 && Upper != "TRUE" && Upper != "FALSE")
        return std::string(Name);
    std::string Quoted = "'";
    for (const char C : Name) {
        Quoted += C;
        if (C == '\'')
            Quoted += '\'';
    }
    return Quoted + "'";
}

bool RefersToSheet(std::string_view Formula, std::string_view Sheet)
{
    bool Found = false;
    EachSheet(Formula, [&](std::size_t, std::size_t, const std::string& Name) {
        Found = Found || AnsiSameText(Name, Sheet);
    });
    return Found;
}

std::string RenameSheet(std::string_view Formula, std::string_view OldName, std::string_view NewName)
{
    std::string Out;
    // Formula text before Copied is already dealt with. EachSheet goes left to right, so each
    // match first adds the untouched text since the last one.
    std::size_t Copied = 0;
    const std::string Reference = SheetReference(NewName);
    EachSheet(Formula, [&](std::size_t Start, std::size_t End, const std::string& Name) {
        if (!AnsiSameText(Name, OldName))
            return;
        Out.append(Formula.substr(Copied, Start - Copied));
        Out += Reference;
        Copied = End;
    });
    // Adds the tail, or the whole formula when nothing matched and Copied is still 0.
    Out.append(Formula.substr(Copied));
    return Out;
}

} // namespace XlsxFormulaText
