#pragma once
// A parsed formula: its tokens in evaluation (postfix) order, as a
// spreadsheet keeps them, with the texts they use. Parsed once
// (FormulaParser.h), printed in any notation (FormulaPrinter.h), evaluated
// and moved by the workbook. A value type; nothing outside refers into it.
//
// References hold the cells they point at, not offsets: a formula reads the
// same wherever it stands. Shifted() moves its relative parts, as copying a
// cell or AutoFill does. Each reference names its sheet (by the workbook's
// SheetId once bound, by name until then) or none, meaning the sheet the
// formula stands on.
//
// A text that does not parse is kept as an invalid formula: it evaluates to
// #NAME? and prints as it was written.

#include "platform/formula/Grid.h"
#include "platform/formula/Value.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

enum class TokenKind : uint8_t {
    Number,    // Number
    Text,      // Index: the text
    Boolean,   // Code: 0 or 1
    Error,     // Code: ErrorValue
    Missing,   // an argument left out: IF(A1,,1)
    Reference, // Code: RefShape; Flags: RefFlags; Range; Sheet
    Name,      // Index: the name; Sheet: the sheet before "!" or NoSheet; Aux: workbook symbol
    Function,  // Index: FunctionId, or CustomFunctionId with the name in Aux; ArgCount
    Operator,  // Code: Operator
    Paren,     // the parentheses the writer put around the operand before it
};

enum class Operator : uint8_t {
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
    Concat,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    // Of one operand.
    Negate,
    Plus,
    Percent,
    // Between references: ":", " ", "," (";" in the Russian notation).
    Range,
    Intersect,
    Union,
};

// How strongly an operator binds, as the spreadsheet ranks them: union 0 (in
// parentheses only), comparisons 1, & 2, + - 3, * / 4, ^ 5, % 6, unary - and
// + 7, intersection 8, range 9.
constexpr int Precedence(Operator Op) {
    switch (Op) {
    case Operator::Equal:
    case Operator::NotEqual:
    case Operator::Less:
    case Operator::LessEqual:
    case Operator::Greater:
    case Operator::GreaterEqual:
        return 1;
    case Operator::Concat:
        return 2;
    case Operator::Add:
    case Operator::Subtract:
        return 3;
    case Operator::Multiply:
    case Operator::Divide:
        return 4;
    case Operator::Power:
        return 5;
    case Operator::Percent:
        return 6;
    case Operator::Negate:
    case Operator::Plus:
        return 7;
    case Operator::Intersect:
        return 8;
    case Operator::Range:
        return 9;
    case Operator::Union:
        return 0;
    }
    return 0;
}
// "+", "<=", ":", " " for the intersection, "," for the union (which the
// Russian notation writes ";").
std::string_view OperatorText(Operator Op);

enum class RefShape : uint8_t {
    Cell,    // A1
    Area,    // A1:B2
    Columns, // A:B, every row
    Rows,    // 1:2, every column
};

// Which parts of a reference are absolute ("$"), and how its sheet is given.
namespace RefFlags {
inline constexpr uint8_t AbsFirstRow = 0x01;
inline constexpr uint8_t AbsFirstColumn = 0x02;
inline constexpr uint8_t AbsLastRow = 0x04;
inline constexpr uint8_t AbsLastColumn = 0x08;
// Sheet is the index of the sheet's name in the formula's texts (not yet
// bound to a sheet of a workbook).
inline constexpr uint8_t SheetByName = 0x10;
} // namespace RefFlags

inline constexpr uint32_t NoSymbol = UINT32_MAX;

struct Token {
    TokenKind Kind = TokenKind::Missing;
    uint8_t Code = 0;
    uint8_t Flags = 0;
    uint8_t ArgCount = 0;
    uint32_t Index = 0;
    uint32_t Sheet = NoSheet;
    uint32_t Aux = NoSymbol;
    double Number = 0;
    RangeAddress Range;

    Operator Op() const { return Operator(Code); }
    RefShape Shape() const { return RefShape(Code); }
    bool HasSheet() const { return Sheet != NoSheet; }
    bool SheetIsName() const { return (Flags & RefFlags::SheetByName) != 0; }
};

class Formula {
public:
    Formula() = default;
    // A formula text that did not parse.
    static Formula Invalid(std::string Text);

    bool IsValid() const { return !FInvalid; }
    // The text of an invalid formula, as it was given.
    const std::string& InvalidText() const { return FInvalidText; }

    std::span<const Token> Tokens() const { return FTokens; }
    std::span<Token> MutableTokens() { return FTokens; }
    const std::string& String(uint32_t Index) const { return FStrings[Index]; }

    // Building (the parser, the workbook).
    void Append(const Token& T) { FTokens.push_back(T); }
    uint32_t AddString(std::string_view S);

    // ROW() or COLUMN() without an argument: the value depends on where the
    // formula stands.
    bool UsesOwnPosition() const;
    // Custom function or unbound sheet name somewhere in it.
    bool HasCustomFunctions() const;
    bool HasUnboundSheets() const;

    // The formula as it reads when copied Rows down and Columns right:
    // relative parts move, absolute ones stay; a reference moved off the
    // grid becomes #REF!.
    Formula Shifted(int32_t Rows, int32_t Columns) const;

    // Same tokens and texts (string indexes may differ).
    friend bool operator==(const Formula& a, const Formula& b);

private:
    std::vector<Token> FTokens;
    std::vector<std::string> FStrings;
    std::string FInvalidText;
    bool FInvalid = false;
};

} // namespace calc
