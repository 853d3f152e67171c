/*
 * Rebuilds a formula's text from its token list, in which operands come before the operator or
 * call that uses them. The tokens are walked once: a literal, reference or name pushes a piece of
 * text, while an operator or call pops its operands and pushes the joined result. The piece on top
 * at the end becomes the text after "=". Each piece carries a precedence level, from which the
 * operator above decides on parentheses, and flags that tell the range operator when ":" needs
 * blanks around it.
 */
#include "platform/formula/FormulaPrinter.h"

#include "platform/formula/FormulaParser.h"
#include "platform/formula/Functions.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace calc {

namespace {

// Precedence levels of printed operands: an operand below what its operator
// needs is put in parentheses.
constexpr int UnionLevel = Precedence(Operator::Union);
constexpr int UnaryLevel = Precedence(Operator::Negate);
constexpr int PercentLevel = Precedence(Operator::Percent);
constexpr int RangeLevel = Precedence(Operator::Range);
// One above the range operator, so text that holds together by itself (a literal, a call, anything
// in parentheses) is not wrapped as an operand.
constexpr int AtomLevel = RangeLevel + 1;

// Union takes its sign from the notation, the same one that separates arguments; Call has to wrap
// unions for that reason.
std::string Symbol(Operator op, const Notation& N) {
    if (op == Operator::Union)
        return std::string(1, N.ArgumentSeparator);
    return std::string(OperatorText(op));
}

struct Piece {
    std::string Text;
    // Level of the operator applied last in Text, not of the tightest one inside it.
    int Level = AtomLevel;
    // What the text begins and ends with, where ":" between two pieces would
    // join them into one reference: letters that read as a column (a name
    // such as "Bz", whole columns "C:D"), a cell ("B2", "B2:C3"), a lone cell
    // at the end ("A1", "Лист1!A1").
    bool StartsAsColumn = false;
    bool StartsAsCell = false;
    bool EndsAsCell = false;
};

// A name the parser would read as column letters next to ":".
bool ReadsAsColumn(std::string_view Name) {
    // Setting bit 0x20 folds ASCII capitals to small letters; bytes of other alphabets fall
    // outside a to z. Only length and letters are checked, so "Nzz" passes and "Total" does not.
    return !Name.empty() && Name.size() <= 3 &&
           std::all_of(Name.begin(), Name.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

std::string Wrapped(Piece p, bool Wrap) {
    if (!Wrap)
        return std::move(p.Text);
    return "(" + p.Text + ")";
}

std::string Dollar(uint8_t Flags, uint8_t Bit) {
    return (Flags & Bit) ? "$" : "";
}

std::string ReferenceText(const Token& t) {
    const RangeAddress& r = t.Range;
    auto col = [&](int32_t c, uint8_t bit) { return Dollar(t.Flags, bit) + ColumnLetters(c); };
    // Rows are stored from zero and written from one: row 4 with its absolute bit set prints as
    // $5.
    auto row = [&](int32_t rw, uint8_t bit) {
        return Dollar(t.Flags, bit) + std::to_string(rw + 1);
    };
    switch (t.Shape()) {
    case RefShape::Cell:
        return col(r.FirstColumn, RefFlags::AbsFirstColumn) +
               row(r.FirstRow, RefFlags::AbsFirstRow);
    case RefShape::Area:
        return col(r.FirstColumn, RefFlags::AbsFirstColumn) +
               row(r.FirstRow, RefFlags::AbsFirstRow) + ":" +
               col(r.LastColumn, RefFlags::AbsLastColumn) + row(r.LastRow, RefFlags::AbsLastRow);
    case RefShape::Columns:
        return col(r.FirstColumn, RefFlags::AbsFirstColumn) + ":" +
               col(r.LastColumn, RefFlags::AbsLastColumn);
    case RefShape::Rows:
        return row(r.FirstRow, RefFlags::AbsFirstRow) + ":" + row(r.LastRow, RefFlags::AbsLastRow);
    }
    return {};
}

// Keeps references to the formula and notation, so both must outlive it. Run leaves its result on
// the stack, so an object serves for one run. The tokens A1, B1, +, C1, * give "A1+B1", which is
// below the level of * and becomes "(A1+B1)*C1".
class Printer {
public:
    Printer(const Formula& F, const Notation& N, const SheetNameSource* Sheets)
        : F(F), N(N), Sheets(Sheets) {}

    std::string Run() {
        for (const Token& t : F.Tokens())
            Step(t);
        if (Stack.empty())
            return "=";
        return "=" + Stack.back().Text;
    }

private:
    const Formula& F;
    const Notation& N;
    const SheetNameSource* Sheets;
    std::vector<Piece> Stack;

    // An empty stack yields an empty atom, so an operator short of operands still prints, with
    // nothing in their place.
    Piece Pop() {
        if (Stack.empty())
            return {};
        Piece p = std::move(Stack.back());
        Stack.pop_back();
        return p;
    }

    // The sheet field is a string index when SheetIsName holds, otherwise a number looked up in
    // Sheets. An unknown sheet, or no source at all, gives "#REF!", which the reference case
    // compares against to drop the cell address.
    std::string SheetPrefix(const Token& t) {
        if (!t.HasSheet())
            return {};
        std::string name;
        if (t.SheetIsName())
            name = F.String(t.Sheet);
        else if (Sheets)
            name = Sheets->SheetName(t.Sheet);
        if (name.empty())
            return "#REF!";
        return QuoteSheetName(name) + "!";
    }

    void Step(const Token& t) {
        switch (t.Kind) {
        case TokenKind::Number: {
            std::string s = PrintNumber(t.Number, N);
            // A negative number prints its own minus, so it ranks as a negation and is wrapped
            // wherever a negated operand would be.
            Stack.push_back({s, s[0] == '-' ? UnaryLevel : AtomLevel});
            return;
        }
        case TokenKind::Text: {
            std::string s = "\"";
            for (char c : F.String(t.Index)) {
                s += c;
                if (c == '"')
                    s += '"';
            }
            Stack.push_back({s + "\"", AtomLevel});
            return;
        }
        case TokenKind::Boolean:
            if (N.RussianNames)
                Stack.push_back({t.Code ? "ИСТИНА" : "ЛОЖЬ", AtomLevel});
            else
                Stack.push_back({t.Code ? "TRUE" : "FALSE", AtomLevel});
            return;
        case TokenKind::Error:
            Stack.push_back(
                {std::string(ErrorText(ErrorValue(t.Code), N.RussianNames)), AtomLevel});
            return;
        case TokenKind::Missing:
            // The empty text keeps the argument's place, so the separators around it still count
            // correctly, as in IF(A1,,2).
            Stack.push_back({"", AtomLevel});
            return;
        case TokenKind::Reference: {
            std::string prefix = SheetPrefix(t);
            // A sheet prefix hides how the address starts but not how it ends, so only the two
            // start flags require an empty prefix.
            if (prefix == "#REF!")
                Stack.push_back({prefix, AtomLevel});
            else
                Stack.push_back({prefix + ReferenceText(t), AtomLevel,
                                 prefix.empty() && t.Shape() == RefShape::Columns,
                                 prefix.empty() && (t.Shape() == RefShape::Cell || t.Shape() == RefShape::Area),
                                 t.Shape() == RefShape::Cell});
            return;
        }
        case TokenKind::Name: {
            const std::string Prefix = SheetPrefix(t);
            Stack.push_back({Prefix + F.String(t.Index), AtomLevel, Prefix.empty() && ReadsAsColumn(F.String(t.Index))});
            return;
        }
        case TokenKind::Function:
            Call(t);
            return;
        case TokenKind::Operator:
            Apply(t.Op());
            return;
        case TokenKind::Paren: {
            // Parentheses stored in the formula make the piece an atom, so the operator above does
            // not add a second pair.
            Piece p = Pop();
            Stack.push_back({"(" + p.Text + ")", AtomLevel});
            return;
        }
        }
    }

    void Call(const Token& t) {
        std::vector<Piece> args(t.ArgCount);
        // The last argument is on top of the stack, so the slots are filled from the end. The test
        // comes before the decrement, which lets a call without arguments skip the loop.
        for (size_t i = args.size(); i-- > 0;)
            args[i] = Pop();
        std::string s;
        if (t.Index == CustomFunctionId)
            s = F.String(t.Aux);
        else {
            const FunctionInfo& info = GetFunctionInfo(FunctionId(t.Index));
            s = std::string(N.RussianNames ? info.Russian : info.English);
        }
        s += '(';
        for (size_t i = 0; i < args.size(); ++i) {
            if (i > 0)
                s += N.ArgumentSeparator;
            // Without its own parentheses a union would split into arguments: SUM((A1,B2)) has
            // one, SUM(A1,B2) has two.
            const bool wrap = args[i].Level <= UnionLevel;
            s += Wrapped(std::move(args[i]), wrap);
        }
        Stack.push_back({s + ")", AtomLevel});
    }

    void Apply(Operator op) {
        const int level = Precedence(op);
        if (op == Operator::Negate || op == Operator::Plus) {
            Piece a = Pop();
            // An equal level needs no parentheses, so a double negation prints as --A1.
            const bool wrap = a.Level < UnaryLevel;
            Stack.push_back({Symbol(op, N) + Wrapped(std::move(a), wrap), level});
            return;
        }
        if (op == Operator::Percent) {
            Piece a = Pop();
            const bool wrap = a.Level < PercentLevel;
            Stack.push_back({Wrapped(std::move(a), wrap) + "%", level});
            return;
        }
        // The right operand was pushed last and must be popped first.
        Piece right = Pop();
        Piece left = Pop();
        bool wrapLeft = left.Level < level;
        // Operators group from the left, so an equal level is wrapped only on the right:
        // A1-(B1-C1) keeps its parentheses, while (A1-B1)-C1 can print as A1-B1-C1.
        bool wrapRight = right.Level <= level;
        if (op == Operator::Range) {
            wrapLeft = left.Level < RangeLevel;
            wrapRight = right.Level < AtomLevel;
            // Blanks keep apart what written together would read as one
            // reference: Bz : Nzz (whole columns), A1 : Bz (a cell joined to
            // a column), A9 : Y2 and A1 : B2:C3 (an area).
            const bool Apart = !wrapRight && (right.StartsAsColumn ||
                                              (!wrapLeft && left.EndsAsCell && right.StartsAsCell));
            Piece Joined;
            Joined.Level = level;
            Joined.StartsAsColumn = !wrapLeft && left.StartsAsColumn;
            Joined.StartsAsCell = !wrapLeft && left.StartsAsCell;
            // The end flag passes on for chained ranges: Bz:A1 ends as a cell, so a following B2
            // is set apart as Bz:A1 : B2. A wrapped side ends in a parenthesis and clears it.
            Joined.EndsAsCell = !wrapRight && right.EndsAsCell;
            Joined.Text = Wrapped(std::move(left), wrapLeft) + (Apart ? " : " : ":") +
                          Wrapped(std::move(right), wrapRight);
            Stack.push_back(std::move(Joined));
            return;
        }
        Stack.push_back({Wrapped(std::move(left), wrapLeft) + Symbol(op, N) +
                             Wrapped(std::move(right), wrapRight),
                         level});
    }
};

} // namespace

std::string PrintFormula(const Formula& F, const Notation& N, const SheetNameSource* Sheets) {
    // An invalid formula comes back exactly as it was kept, with no "=" added and no change of
    // notation.
    if (!F.IsValid())
        return F.InvalidText();
    return Printer(F, N, Sheets).Run();
}

std::string QuoteSheetName(std::string_view Name) {
    // Names that would read as something else, such as a sheet called A1, fail this test and are
    // quoted too. Inner apostrophes are doubled: Year's becomes 'Year''s'.
    if (IsPlainIdentifier(Name))
        return std::string(Name);
    std::string s = "'";
    for (char c : Name) {
        s += c;
        if (c == '\'')
            s += '\'';
    }
    return s + "'";
}

std::string PrintNumber(double X, const Notation& N) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // whatever the locale; 64 bytes are ample for that.
    auto r = std::to_chars(buf, buf + sizeof buf, X);
    std::string s(buf, r.ptr);
    // The exponent and decimal signs are replaced one for one: 1e+30 becomes 1E+30, and 0.5
    // becomes 0,5 where the separator is a comma.
    for (char& c : s) {
        if (c == 'e')
            c = 'E';
        else if (c == '.')
            c = N.DecimalSeparator;
    }
    return s;
}

} // namespace calc
