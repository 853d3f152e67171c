/*
 * Stores a parsed formula as a flat token list with a side table of texts, and answers questions
 * about it by scanning that list. Tokens name their texts by index, so a token has meaning only
 * together with its own formula, and comparison looks texts up through both owners. Moving a
 * formula edits a copy: relative coordinates shift first, then corner order and shape are put back
 * into the form the parser produces.
 */
#include "platform/formula/Formula.h"

#include "platform/formula/Functions.h"

#include <algorithm>
#include <utility>

namespace calc {

std::string_view OperatorText(Operator Op) {
    // Indexed by the enumerator's value, so the order must follow Operator exactly. Some texts
    // occur twice: "-" is both Subtract and Negate.
    static constexpr std::string_view texts[] = {"+",  "-", "*",  "/", "^", "&", "=", "<>", "<",
                                                 "<=", ">", ">=", "-", "+", "%", ":", " ",  ","};
    return texts[size_t(Op)];
}

Formula Formula::Invalid(std::string Text) {
    Formula f;
    f.FInvalid = true;
    f.FInvalidText = std::move(Text);
    return f;
}

uint32_t Formula::AddString(std::string_view S) {
    // An exact match reuses its index, so texts differing only in case get separate entries.
    for (uint32_t i = 0; i < FStrings.size(); ++i)
        if (FStrings[i] == S)
            return i;
    FStrings.emplace_back(S);
    return uint32_t(FStrings.size() - 1);
}

bool Formula::UsesOwnPosition() const {
    return std::any_of(FTokens.begin(), FTokens.end(), [](const Token& t) {
        // ROW(A1) has an argument and does not count. Names are not followed into their
        // definitions.
        return t.Kind == TokenKind::Function && t.ArgCount == 0 &&
               (t.Index == uint32_t(FunctionId::Row) || t.Index == uint32_t(FunctionId::Column));
    });
}

bool Formula::HasCustomFunctions() const {
    return std::any_of(FTokens.begin(), FTokens.end(), [](const Token& t) {
        return t.Kind == TokenKind::Function && t.Index == CustomFunctionId;
    });
}

bool Formula::HasUnboundSheets() const {
    return std::any_of(FTokens.begin(), FTokens.end(), [](const Token& t) {
        return (t.Kind == TokenKind::Reference || t.Kind == TokenKind::Name) && t.HasSheet() &&
               t.SheetIsName();
    });
}

namespace {

// Moves one coordinate unless it is absolute; false when it leaves the grid.
bool Move(int32_t& Coordinate, bool Absolute, int32_t Delta, int32_t Limit) {
    if (Absolute)
        return true;
    // The coordinate is changed even when the result is false, so the caller must then discard the
    // reference.
    Coordinate += Delta;
    return Coordinate >= 0 && Coordinate < Limit;
}

Token RefError() {
    // Starts from a fresh token, so the sheet and range of the lost reference are dropped with it.
    Token t;
    t.Kind = TokenKind::Error;
    t.Code = uint8_t(ErrorValue::Ref);
    return t;
}

} // namespace

Formula Formula::Shifted(int32_t Rows, int32_t Columns) const {
    Formula f = *this;
    for (Token& t : f.FTokens) {
        if (t.Kind != TokenKind::Reference)
            continue;
        RangeAddress& r = t.Range;
        bool ok = true;
        // Whole columns already span every row; shifting their rows would push one end off the
        // grid and make a valid reference #REF!. The same holds for whole rows below.
        if (t.Shape() != RefShape::Columns) {
            ok = ok && Move(r.FirstRow, t.Flags & RefFlags::AbsFirstRow, Rows, MaxRows);
            ok = ok && Move(r.LastRow, t.Flags & RefFlags::AbsLastRow, Rows, MaxRows);
        }
        if (t.Shape() != RefShape::Rows) {
            ok = ok && Move(r.FirstColumn, t.Flags & RefFlags::AbsFirstColumn, Columns, MaxColumns);
            ok = ok && Move(r.LastColumn, t.Flags & RefFlags::AbsLastColumn, Columns, MaxColumns);
        }
        if (!ok) {
            t = RefError();
            continue;
        }
        // A mixed reference may turn round ($A1:A$5 moved down): keep its
        // corners in order, each with its own "$".
        if (r.FirstRow > r.LastRow) {
            // $A1:A$5 moved down 6 has row 7 first and row 5 last. The swap puts 5 before 7 and
            // exchanges the flags, giving $A$5:A7.
            std::swap(r.FirstRow, r.LastRow);
            const uint8_t first = t.Flags & RefFlags::AbsFirstRow,
                          last = t.Flags & RefFlags::AbsLastRow;
            t.Flags =
                uint8_t((t.Flags & ~(RefFlags::AbsFirstRow | RefFlags::AbsLastRow)) |
                        (first ? RefFlags::AbsLastRow : 0) | (last ? RefFlags::AbsFirstRow : 0));
        }
        if (r.FirstColumn > r.LastColumn) {
            std::swap(r.FirstColumn, r.LastColumn);
            const uint8_t first = t.Flags & RefFlags::AbsFirstColumn,
                          last = t.Flags & RefFlags::AbsLastColumn;
            t.Flags = uint8_t((t.Flags & ~(RefFlags::AbsFirstColumn | RefFlags::AbsLastColumn)) |
                              (first ? RefFlags::AbsLastColumn : 0) |
                              (last ? RefFlags::AbsFirstColumn : 0));
        }
        // An area moved onto every row is whole columns (onto every column,
        // whole rows), as the parser reads its text ($A$1:W65536 is $A:W).
        const uint8_t Sheet = t.Flags & RefFlags::SheetByName;
        // For example, an area from row 2 to an absolute last row, moved up one, covers every row.
        // The row flags are then cleared, since leftovers would make equal references compare as
        // different.
        if (t.Shape() == RefShape::Area && r.IsWholeColumns()) {
            t.Code = uint8_t(RefShape::Columns);
            t.Flags = uint8_t((t.Flags & (RefFlags::AbsFirstColumn | RefFlags::AbsLastColumn)) | Sheet);
        } else if (t.Shape() == RefShape::Area && r.IsWholeRows()) {
            t.Code = uint8_t(RefShape::Rows);
            t.Flags = uint8_t((t.Flags & (RefFlags::AbsFirstRow | RefFlags::AbsLastRow)) | Sheet);
        }
    }
    return f;
}

namespace {

bool SameToken(const Formula& fa, const Token& a, const Formula& fb, const Token& b) {
    if (a.Kind != b.Kind || a.Code != b.Code || a.Flags != b.Flags || a.ArgCount != b.ArgCount)
        return false;
    auto sameSheet = [&] {
        // NoSheet is not a text index, so it must be ruled out before String is called. Flags were
        // found equal above, so both sheets are given the same way.
        if (a.Sheet == NoSheet || b.Sheet == NoSheet)
            return a.Sheet == b.Sheet;
        return a.SheetIsName() ? fa.String(a.Sheet) == fb.String(b.Sheet) : a.Sheet == b.Sheet;
    };
    switch (a.Kind) {
    case TokenKind::Number:
        return a.Number == b.Number;
    case TokenKind::Text:
        return fa.String(a.Index) == fb.String(b.Index);
    case TokenKind::Reference:
        return a.Range == b.Range && sameSheet();
    case TokenKind::Name:
        return fa.String(a.Index) == fb.String(b.Index) && sameSheet();
    case TokenKind::Function:
        if (a.Index != b.Index)
            return false;
        // All custom functions share one Index; only the name in Aux tells them apart.
        return a.Index != CustomFunctionId || fa.String(a.Aux) == fb.String(b.Aux);
    default:
        return true;
    }
}

} // namespace

bool operator==(const Formula& a, const Formula& b) {
    if (a.FInvalid != b.FInvalid)
        return false;
    // Invalid formulas have no tokens to compare, so their original texts decide.
    if (a.FInvalid)
        return a.FInvalidText == b.FInvalidText;
    if (a.FTokens.size() != b.FTokens.size())
        return false;
    for (size_t i = 0; i < a.FTokens.size(); ++i)
        if (!SameToken(a, a.FTokens[i], b, b.FTokens[i]))
            return false;
    return true;
}

} // namespace calc
