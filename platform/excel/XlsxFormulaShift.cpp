/*
 * Walks the formula text once from left to right, copying it unchanged except for the pieces that
 * read as A1 references. TShifter::Run picks a handler by the character at P; each handler appends
 * to Out and moves P past what it consumed, so the two stay in step. Quoted, bracketed and error
 * pieces are taken whole, so letters and digits inside them are not mistaken for references. Name
 * and Numeric look ahead past a colon to treat a range as one reference, and fall back to the
 * first token when the second does not fit.
 */
#include "platform/excel/XlsxFormulaShift.h"

#include "platform/excel/XlsxAddress.h"
#include "platform/excel/XlsxFormulaText.h"

#include <optional>

namespace XlsxFormulaShift {

namespace {

using XlsxFormulaText::IsDigit;
using XlsxFormulaText::IsLetter;
using XlsxFormulaText::IsNameChar;
using XlsxFormulaText::IsNameStart;

// One axis of a reference: its number (zero-based) and whether it is absolute.
struct TPart {
    int32_t Value = 0;
    bool Absolute = false;
};

struct TCell {
    TPart Col;
    TPart Row;
};

// "$A$1", "A$1", "$A1", "A1".
std::optional<TCell> ReadCell(std::string_view T)
{
    TCell Cell;
    std::size_t I = 0;
    if (I < T.size() && T[I] == '$') {
        Cell.Col.Absolute = true;
        ++I;
    }
    const std::size_t LettersStart = I;
    while (I < T.size() && IsLetter(T[I]))
        ++I;
    const std::optional<int32_t> Col = XlsxAddress::ParseColumn(T.substr(LettersStart, I - LettersStart));
    if (!Col)
        return std::nullopt;
    Cell.Col.Value = *Col;
    if (I < T.size() && T[I] == '$') {
        Cell.Row.Absolute = true;
        ++I;
    }
    const std::size_t DigitsStart = I;
    int64_t Row = 0;
    // At most eight digits are read, which keeps Row small; a ninth stays unread and fails the I
    // != T.size() test below.
    while (I < T.size() && IsDigit(T[I]) && I - DigitsStart < 8)
        Row = Row * 10 + (T[I++] - '0');
    // The whole token has to be used up, so a name such as "A1_total" or "AB12C" is not taken for
    // a cell.
    if (I == DigitsStart || I != T.size() || Row < 1 || Row > XlsxAddress::FormatMaxRows)
        return std::nullopt;
    Cell.Row.Value = static_cast<int32_t>(Row - 1);
    return Cell;
}

// "$A" or "A": a column of a whole-column range.
std::optional<TPart> ReadColumn(std::string_view T)
{
    TPart Part;
    if (!T.empty() && T[0] == '$') {
        Part.Absolute = true;
        T.remove_prefix(1);
    }
    const std::optional<int32_t> Col = XlsxAddress::ParseColumn(T);
    if (!Col)
        return std::nullopt;
    Part.Value = *Col;
    return Part;
}

// "$1" or "1": a row of a whole-row range.
std::optional<TPart> ReadRow(std::string_view T)
{
    TPart Part;
    if (!T.empty() && T[0] == '$') {
        Part.Absolute = true;
        T.remove_prefix(1);
    }
    // Seven digits are enough for row 1048576 and cannot overflow int32_t.
    if (T.empty() || T.size() > 7)
        return std::nullopt;
    int32_t Row = 0;
    for (const char C : T) {
        if (!IsDigit(C))
            return std::nullopt;
        Row = Row * 10 + (C - '0');
    }
    if (Row < 1 || Row > XlsxAddress::FormatMaxRows)
        return std::nullopt;
    Part.Value = Row - 1;
    return Part;
}

class TShifter {
public:
    TShifter(std::string_view Formula, int32_t DRow, int32_t DCol)
        : F(Formula), FDRow(DRow), FDCol(DCol) {}

    std::string Run()
    {
        Out.reserve(F.size() + 8);
        while (P < F.size()) {
            // The order of the tests matters: '$' also starts a name, so "$1" has to reach Numeric
            // before IsNameStart sees it.
            const char C = F[P];
            if (C == '"' || C == '\'')
                CopyPiece(XlsxFormulaText::QuotedEnd(F, P));
            else if (C == '[')
                CopyPiece(XlsxFormulaText::BracketedEnd(F, P));
            else if (C == '#')
                CopyError();
            else if (IsDigit(C) || (C == '$' && P + 1 < F.size() && IsDigit(F[P + 1])))
                Numeric();
            else if (IsNameStart(C))
                Name();
            else
                Out += F[P++];
        }
        // Out is a member, so it needs the explicit move; afterwards it is spent and P is at the
        // end, so a shifter is good for one Run.
        return std::move(Out);
    }

private:
    // A view of the caller's text, which has to outlive the shifter.
    std::string_view F;
    int32_t FDRow;
    int32_t FDCol;
    std::size_t P = 0;
    std::string Out;

    // End has to lie beyond P, or Run would loop forever; the scanners used here consume at least
    // the opening character.
    void CopyPiece(std::size_t End)
    {
        Out.append(F.substr(P, End - P));
        P = End;
    }

    // Takes "#DIV/0!", "#N/A" or "#NAME?" as one piece: the slash is allowed inside, and one
    // closing '!' or '?' is included.
    void CopyError()
    {
        const std::size_t Start = P++;
        while (P < F.size() && (IsLetter(F[P]) || IsDigit(F[P]) || F[P] == '/' || F[P] == '_'))
            ++P;
        if (P < F.size() && (F[P] == '!' || F[P] == '?'))
            ++P;
        Out.append(F.substr(Start, P - Start));
    }

    std::size_t NameEnd(std::size_t From) const { return XlsxFormulaText::NameEnd(F, From); }

    // Gives a null character past the end, so look-ahead needs no bounds checks and finds no
    // delimiter there.
    char At(std::size_t I) const { return I < F.size() ? F[I] : '\0'; }

    // Moves a relative part; false when it leaves the format's grid.
    bool Move(TPart& Part, int32_t By, int32_t Limit) const
    {
        if (Part.Absolute)
            return true;
        // Added in 64 bits so that a large shift cannot overflow before the range test. Row 1 is
        // stored as 0, so a shift of -1 gives -1 and fails.
        const int64_t V = static_cast<int64_t>(Part.Value) + By;
        if (V < 0 || V >= Limit)
            return false;
        Part.Value = static_cast<int32_t>(V);
        return true;
    }

    static void AppendColumn(std::string& S, const TPart& Col)
    {
        if (Col.Absolute)
            S += '$';
        S += XlsxAddress::ColumnName(Col.Value);
    }

    static void AppendRow(std::string& S, const TPart& Row)
    {
        if (Row.Absolute)
            S += '$';
        S += std::to_string(Row.Value + 1);
    }

    bool MoveCell(TCell& Cell) const
    {
        // When the row fails, the column has already moved, so a cell that returns false may be
        // half changed and must not be written; Name puts #REF! instead.
        return Move(Cell.Col, FDCol, XlsxAddress::FormatMaxColumns) &&
               Move(Cell.Row, FDRow, XlsxAddress::FormatMaxRows);
    }

    static void AppendCell(std::string& S, const TCell& Cell)
    {
        AppendColumn(S, Cell.Col);
        AppendRow(S, Cell.Row);
    }

    // A token that starts like a name: a cell, a cell range, a column range,
    // a sheet name, a function or a defined name.
    void Name()
    {
        const std::size_t End = NameEnd(P);
        const std::string_view Token = F.substr(P, End - P);
        const char Next = At(End);
        // A function such as LOG10( or a sheet such as Q1! can look like a cell, so the delimiter
        // decides before ReadCell is tried.
        if (Next == '(' || Next == '!') {
            Out.append(Token);
            P = End;
            return;
        }
        if (std::optional<TCell> First = ReadCell(Token)) {
            if (Next == ':') {
                const std::size_t End2 = NameEnd(End + 1);
                if (std::optional<TCell> Last = ReadCell(F.substr(End + 1, End2 - End - 1))) {
                    // In "A1:LOG10(B2)" the second token is a function, so only A1 is moved below
                    // and the rest is left to later passes.
                    if (At(End2) != '!' && At(End2) != '(') {
                        // Moved by one row and one column, "A$1:B2" becomes "B$1:C3".
                        if (MoveCell(*First) && MoveCell(*Last)) {
                            AppendCell(Out, *First);
                            Out += ':';
                            AppendCell(Out, *Last);
                        } else {
                            Out += "#REF!";
                        }
                        P = End2;
                        return;
                    }
                }
            }
            if (MoveCell(*First))
                AppendCell(Out, *First);
            else
                Out += "#REF!";
            P = End;
            return;
        }
        // A lone "A" may be a name, so letters are read as a column only with a colon after them.
        if (Next == ':') {
            const std::size_t End2 = NameEnd(End + 1);
            const std::optional<TPart> First = ReadColumn(Token);
            std::optional<TPart> Last = ReadColumn(F.substr(End + 1, End2 - End - 1));
            // "JAN:MAR!A1" spans sheets although both names are also valid columns; the '!' after
            // the second keeps them unchanged.
            if (First && Last && At(End2) != '!' && At(End2) != '(') {
                TPart A = *First;
                TPart B = *Last;
                if (Move(A, FDCol, XlsxAddress::FormatMaxColumns) &&
                    Move(B, FDCol, XlsxAddress::FormatMaxColumns)) {
                    AppendColumn(Out, A);
                    Out += ':';
                    AppendColumn(Out, B);
                } else {
                    Out += "#REF!";
                }
                P = End2;
                return;
            }
        }
        Out.append(Token);
        P = End;
    }

    // A number, or a whole-row range "1:3" / "$1:$3".
    void Numeric()
    {
        std::size_t End = P + (F[P] == '$' ? 1 : 0);
        while (End < F.size() && IsDigit(F[End]))
            ++End;
        if (At(End) == ':') {
            std::size_t End2 = End + 1 + (At(End + 1) == '$' ? 1 : 0);
            const std::size_t DigitsStart = End2;
            while (End2 < F.size() && IsDigit(F[End2]))
                ++End2;
            const std::optional<TPart> First = ReadRow(F.substr(P, End - P));
            const std::optional<TPart> Last = ReadRow(F.substr(End + 1, End2 - End - 1));
            // The range must not run on into a name character, so "1:3A" is no row range.
            if (First && Last && End2 > DigitsStart && !IsNameChar(At(End2))) {
                TPart A = *First;
                TPart B = *Last;
                // Down two rows, "1:3" has the values 0 and 2, which become 2 and 4 and are
                // written as "3:5".
                if (Move(A, FDRow, XlsxAddress::FormatMaxRows) && Move(B, FDRow, XlsxAddress::FormatMaxRows)) {
                    AppendRow(Out, A);
                    Out += ':';
                    AppendRow(Out, B);
                } else {
                    Out += "#REF!";
                }
                P = End2;
                return;
            }
        }
        // A '$' that begins no row range is written alone, and the digits after it are copied as a
        // number on the next pass.
        if (F[P] == '$') {
            Out += F[P++];
            return;
        }
        // A number literal with its fraction and exponent, so "1E5" is not read as a name.
        End = P;
        while (End < F.size() && (IsDigit(F[End]) || F[End] == '.'))
            ++End;
        // The exponent counts only with a digit after the E or after its sign; left out, the "E5"
        // of "1E5" would move as a cell.
        if ((At(End) == 'E' || At(End) == 'e') &&
            (IsDigit(At(End + 1)) || ((At(End + 1) == '+' || At(End + 1) == '-') && IsDigit(At(End + 2))))) {
            // Steps over the E and the sign or first digit that the test has just confirmed.
            End += 2;
            while (End < F.size() && IsDigit(F[End]))
                ++End;
        }
        Out.append(F.substr(P, End - P));
        P = End;
    }
};

} // namespace

std::string Shift(std::string_view Formula, int32_t DRow, int32_t DCol)
{
    return TShifter(Formula, DRow, DCol).Run();
}

} // namespace XlsxFormulaShift
