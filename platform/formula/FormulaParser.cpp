/*
 * Turns formula text into postfix tokens in two passes. The lexer cuts the whole text into lexemes
 * that view the input, settling what depends on neighbouring characters, such as whether A1 is a
 * cell, a sheet or the start of a longer word. The recursive-descent parser then settles
 * precedence and the meaning of blanks and separators, appending each operator after its operands.
 * A syntax error in either pass throws a Failure, which ParseFormula turns into an invalid formula
 * holding the original text. The name checks at the end reuse the lexer's character and reference
 * rules.
 */
#include "platform/formula/FormulaParser.h"

#include "platform/formula/Functions.h"

#include "platform/rtl/StrUtils.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <vector>

namespace calc {

namespace {

// ---- Characters ----

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes of non-ASCII characters count as letters: sheet and defined names
// are Cyrillic as often as not.
bool IsIdentStart(char c) {
    // The cast matters where char is signed: there the bytes of non-ASCII characters are negative
    // and would fail the comparison.
    return IsAsciiLetter(c) || c == '_' || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsIdentChar(char c) {
    // Digits, "." and "?" may continue a word but not start one, which keeps numbers and words
    // apart at the first character.
    return IsIdentStart(c) || IsDigit(c) || c == '.' || c == '?';
}

bool IsSpace(char c) {
    // A no-break space is not a blank here: its UTF-8 bytes pass as letters.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Same length first: SameText folds both texts.
bool IsWord(std::string_view w, std::string_view word) {
    return w.size() == word.size() && SameText(w, word);
}

bool IsBooleanWord(std::string_view w, bool& value) {
    // Both languages are accepted whatever the notation. The output is written only when the
    // result is true.
    if (IsWord(w, "TRUE") || IsWord(w, "ИСТИНА")) {
        value = true;
        return true;
    }
    if (IsWord(w, "FALSE") || IsWord(w, "ЛОЖЬ")) {
        value = false;
        return true;
    }
    return false;
}

// ---- Reference parts ----

struct CellPart {
    int32_t Column = 0; // may lie beyond the grid: the caller checks
    int64_t Row = 0;
    bool AbsColumn = false;
    bool AbsRow = false;
    size_t End = 0;
};

// "$?letters{1,3}$?digits" at i.
std::optional<CellPart> ReadCellPart(std::string_view s, size_t i) {
    // Results are zero-based. For $AB$12, A gives 1 and B makes it 1*26+2=28, so the column is 27
    // and the row 11, both absolute.
    CellPart p;
    if (i < s.size() && s[i] == '$') {
        p.AbsColumn = true;
        ++i;
    }
    size_t letters = 0;
    // A fourth letter is read only so that the word can be rejected; stopping there keeps Column
    // small however long the word is.
    while (i < s.size() && IsAsciiLetter(s[i]) && letters < 4) {
        char up = s[i] >= 'a' ? char(s[i] - 'a' + 'A') : s[i];
        p.Column = p.Column * 26 + (up - 'A' + 1);
        ++i;
        ++letters;
    }
    if (letters == 0 || letters > 3)
        return std::nullopt;
    p.Column -= 1;
    if (i < s.size() && s[i] == '$') {
        p.AbsRow = true;
        ++i;
    }
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        // Digits past the ninth are skipped over but not added, so Row cannot overflow before the
        // length check refuses the text.
        if (digits < 9)
            p.Row = p.Row * 10 + (s[i] - '0');
        ++i;
        ++digits;
    }
    // Rows count from 1 in the text, so A0 is no cell. Leading zeros pass: A01 reads as A1.
    if (digits == 0 || digits > 8 || p.Row == 0)
        return std::nullopt;
    p.Row -= 1;
    p.End = i;
    return p;
}

struct LinePart {
    int64_t Index = 0;
    bool Absolute = false;
    size_t End = 0;
};

// "$?letters{1,3}" (Letters) or "$?digits" at i.
std::optional<LinePart> ReadLinePart(std::string_view s, size_t i, bool Letters) {
    LinePart p;
    if (i < s.size() && s[i] == '$') {
        p.Absolute = true;
        ++i;
    }
    size_t n = 0;
    // Stopping at nine characters keeps Index in range. A longer run leaves its next character at
    // End, where the callers' test for ":" or for the end of the reference fails.
    while (i < s.size() && (Letters ? IsAsciiLetter(s[i]) : IsDigit(s[i])) && n < 9) {
        if (Letters) {
            char up = s[i] >= 'a' ? char(s[i] - 'a' + 'A') : s[i];
            p.Index = p.Index * 26 + (up - 'A' + 1);
        } else {
            p.Index = p.Index * 10 + (s[i] - '0');
        }
        ++i;
        ++n;
    }
    if (n == 0 || (Letters && n > 3) || p.Index == 0)
        return std::nullopt;
    p.Index -= 1;
    p.End = i;
    return p;
}

// Nothing that would make the reference part of a longer word follows.
bool EndsReference(std::string_view s, size_t i) {
    // The "(" keeps LOG10( a function rather than the cell LOG10, and the "!" keeps A1!B2 a
    // reference to a sheet called A1.
    return i >= s.size() || (!IsIdentChar(s[i]) && s[i] != '(' && s[i] != '!' && s[i] != '$');
}

bool LooksLikeCellReference(std::string_view w) {
    // Only the shape is tested, not the grid: a word with too large a column or row still counts.
    auto p = ReadCellPart(w, 0);
    return p && p->End == w.size();
}

// R1C1-style words the spreadsheet keeps apart from names: R, C, R2, C3, R2C3.
bool LooksLikeR1C1(std::string_view w) {
    size_t i = 0;
    auto part = [&](char letter) {
        if (i < w.size() && (w[i] == letter || w[i] == letter - 'A' + 'a')) {
            ++i;
            while (i < w.size() && IsDigit(w[i]))
                ++i;
            return true;
        }
        return false;
    };
    // R must come before C, and the digits are optional: RC and R2C match, CR does not.
    const bool r = part('R');
    const bool c = part('C');
    return (r || c) && i == w.size();
}

// ---- Lexemes ----

enum class Lx : uint8_t {
    // Closes every lexeme list, so the parser can look at the next lexeme without a bounds check.
    End,
    Number,
    Text,
    Boolean,
    Error,
    Ref,
    Name,
    // The "(" after the function name is already consumed by the lexer.
    Func,
    Op,
    LParen,
    RParen,
    Sep
};

// Texts are views into the formula text, quotes still doubled inside
// ("a""b", 'It''s'); Unquote makes them what they stand for.
struct Lexeme {
    Lx Kind = Lx::End;
    size_t Pos = 0;
    // The only trace a blank leaves; the parser needs it to recognise an intersection.
    bool SpaceBefore = false;
    double Number = 0;
    std::string_view Text; // text literal (doubled "), name, function name
    uint8_t Code = 0;      // Operator, ErrorValue, Boolean, RefShape
    uint8_t Flags = 0;
    RangeAddress Range;
    bool HasSheet = false;
    std::string_view Sheet; // doubled ' inside
};

std::string Unquote(std::string_view Raw, char Quote) {
    std::string s;
    s.reserve(Raw.size());
    for (size_t i = 0; i < Raw.size(); ++i) {
        s += Raw[i];
        // Skips the second quote of a pair, so a""b becomes a"b and It''s becomes It's.
        if (Raw[i] == Quote && i + 1 < Raw.size() && Raw[i + 1] == Quote)
            ++i;
    }
    return s;
}

struct Failure {
    // A byte offset into the full text, counting a leading "=".
    size_t Position;
    std::string Message;
};

[[noreturn]] void Fail(size_t Position, std::string Message) {
    throw Failure{Position, std::move(Message)};
}

struct ErrorWord {
    std::string_view Text;
    ErrorValue Error;
};

// Longer texts first where one starts another.
constexpr std::array<ErrorWord, 14> ErrorWords{{
    {"#NULL!", ErrorValue::Null},
    {"#DIV/0!", ErrorValue::Div0},
    {"#VALUE!", ErrorValue::Value},
    {"#REF!", ErrorValue::Ref},
    {"#NAME?", ErrorValue::Name},
    {"#NUM!", ErrorValue::Num},
    {"#N/A", ErrorValue::NA},
    {"#ПУСТО!", ErrorValue::Null},
    {"#ДЕЛ/0!", ErrorValue::Div0},
    {"#ЗНАЧ!", ErrorValue::Value},
    {"#ССЫЛКА!", ErrorValue::Ref},
    {"#ИМЯ?", ErrorValue::Name},
    {"#ЧИСЛО!", ErrorValue::Num},
    {"#Н/Д", ErrorValue::NA},
}};

class Lexer {
public:
    Lexer(std::string_view Text, const Notation& N) : S(Text), N(N) {}

    std::vector<Lexeme> Run(size_t Start) {
        std::vector<Lexeme> out;
        out.reserve(16);
        size_t i = Start;
        while (true) {
            bool space = false;
            while (i < S.size() && IsSpace(S[i])) {
                ++i;
                space = true;
            }
            Lexeme l;
            l.Pos = i;
            l.SpaceBefore = space;
            if (i >= S.size()) {
                // The End lexeme carries the text's length as its position, so errors about a
                // missing rest point behind the last character.
                out.push_back(std::move(l));
                return out;
            }
            i = Next(i, l);
            out.push_back(std::move(l));
        }
    }

private:
    std::string_view S;
    const Notation& N;

    size_t Next(size_t i, Lexeme& l) {
        const char c = S[i];
        // The order of these tests decides the reading. Next either returns a position past i or
        // throws, which is what ends the loop in Run.
        if (c == '"')
            return ReadText(i, l);
        if (c == '#')
            return ReadError(i, l);
        if (c == '{')
            Fail(i, "Массивы констант в формулах не поддерживаются");
        // Tested before numbers and operators, so the notation's separator is never taken for
        // anything else outside quotes.
        if (c == N.ArgumentSeparator) {
            l.Kind = Lx::Sep;
            return i + 1;
        }
        if (IsDigit(c) || (c == N.DecimalSeparator && i + 1 < S.size() && IsDigit(S[i + 1]))) {
            // Digits may begin a sheet name (2024!A1) or a row range (1:3). Both are tried before
            // the number, which would take the digits and leave the rest behind.
            if (size_t e = ReadSheetPrefix(i, l))
                return ReadAfterSheet(e, l);
            if (size_t e = ReadRows(i, l))
                return e;
            return ReadNumber(i, l);
        }
        if (c == '\'' || IsIdentStart(c) || c == '$') {
            // The sheet comes first because its name may look like a cell, and a reference comes
            // before a word because A1 would also pass as one.
            if (size_t e = ReadSheetPrefix(i, l))
                return ReadAfterSheet(e, l);
            if (size_t e = ReadReference(i, l))
                return e;
            // A word cannot start with "$", so once a cell or column range is ruled out, only rows
            // such as $1:$3 remain.
            if (c == '$') {
                if (size_t e = ReadRows(i, l))
                    return e;
                Fail(i, "Неверная ссылка");
            }
            if (c == '\'')
                Fail(i, "После имени листа в кавычках ожидается \"!\"");
            return ReadWord(i, l);
        }
        return ReadOperator(i, l);
    }

    size_t ReadText(size_t i, Lexeme& l) {
        // The opening quote's position is kept so that an unclosed text is reported where it
        // starts.
        const size_t start = i++;
        while (true) {
            if (i >= S.size())
                Fail(start, "Не закрыта кавычка текста");
            if (S[i] == '"') {
                // A doubled quote is part of the text: both characters are passed over, and the
                // parser reduces them to one later.
                if (i + 1 < S.size() && S[i + 1] == '"') {
                    i += 2;
                    continue;
                }
                l.Kind = Lx::Text;
                l.Text = S.substr(start + 1, i - start - 1);
                return i + 1;
            }
            ++i;
        }
    }

    size_t ReadError(size_t i, Lexeme& l) {
        for (const ErrorWord& w : ErrorWords) {
            if (i + w.Text.size() <= S.size() && SameText(S.substr(i, w.Text.size()), w.Text)) {
                l.Kind = Lx::Error;
                l.Code = uint8_t(w.Error);
                return i + w.Text.size();
            }
        }
        Fail(i, "Неизвестное значение ошибки");
    }

    size_t ReadNumber(size_t i, Lexeme& l) {
        // The number is copied with "." whatever the notation's decimal sign is: with a comma, 1,5
        // is collected as 1.5.
        std::string plain;
        while (i < S.size() && IsDigit(S[i]))
            plain += S[i++];
        if (i < S.size() && S[i] == N.DecimalSeparator) {
            plain += '.';
            ++i;
            while (i < S.size() && IsDigit(S[i]))
                plain += S[i++];
        }
        if (i < S.size() && (S[i] == 'E' || S[i] == 'e')) {
            size_t j = i + 1;
            if (j < S.size() && (S[j] == '+' || S[j] == '-'))
                ++j;
            // The exponent is taken only if a digit follows. In 1E+ the E is left in place, and
            // the check below rejects the number.
            if (j < S.size() && IsDigit(S[j])) {
                plain += 'e';
                plain.append(S.substr(i + 1, j - i - 1));
                i = j;
                while (i < S.size() && IsDigit(S[i]))
                    plain += S[i++];
            }
        }
        // Refuses 12abc and 1.2.3 as a whole instead of splitting them into two lexemes.
        if (i < S.size() && (IsIdentStart(S[i]) || S[i] == N.DecimalSeparator))
            Fail(i, "Неверное число");
        l.Kind = Lx::Number;
        l.Number = std::strtod(plain.c_str(), nullptr);
        // strtod gives infinity on overflow, so 1E999 is caught here. A number too small to
        // represent is accepted as zero or close to it.
        if (l.Number > 1.7976931348623157e308)
            Fail(l.Pos, "Слишком большое число");
        return i;
    }

    // "'Name'!", "Name!", with an optional "$" first; 0 when none is at i,
    // else the position after "!".
    size_t ReadSheetPrefix(size_t i, Lexeme& l) {
        // The lexeme is filled in only on success, so after a 0 the caller can try another reading
        // from the same position.
        size_t j = i;
        if (j < S.size() && S[j] == '$')
            ++j;
        if (j < S.size() && S[j] == '\'') {
            size_t k = j + 1;
            while (true) {
                if (k >= S.size())
                    Fail(j, "Не закрыта кавычка имени листа");
                if (S[k] == '\'') {
                    if (k + 1 < S.size() && S[k + 1] == '\'') {
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            const std::string_view name = S.substr(j + 1, k - j - 1);
            ++k;
            // Quoted text without "!" is not a sheet; the caller then reports the missing "!".
            if (k >= S.size() || S[k] != '!')
                return 0;
            if (name.empty())
                Fail(j, "Пустое имя листа");
            l.HasSheet = true;
            l.Sheet = name;
            return k + 1;
        }
        size_t k = j;
        // An unquoted sheet name may begin with a digit, but blanks and signs such as "-" end it
        // and so need quotes.
        while (k < S.size() && IsIdentChar(S[k]))
            ++k;
        if (k == j || k >= S.size() || S[k] != '!')
            return 0;
        l.HasSheet = true;
        l.Sheet = S.substr(j, k - j);
        return k + 1;
    }

    // After "Sheet!": a reference, a name or #REF!.
    size_t ReadAfterSheet(size_t i, Lexeme& l) {
        if (i < S.size() && S[i] == '#') {
            size_t e = ReadError(i, l);
            // An error token has no sheet, so Sheet1!#REF! is kept as plain #REF!.
            l.HasSheet = false;
            return e;
        }
        if (size_t e = ReadReference(i, l))
            return e;
        if (size_t e = ReadRows(i, l))
            return e;
        if (i < S.size() && IsIdentStart(S[i]) && S[i] != '$') {
            // A function call after a sheet is refused: Sheet1!SUM(A1) fails because the word
            // comes back as a function.
            size_t e = ReadWord(i, l);
            if (l.Kind != Lx::Name)
                Fail(i, "После имени листа ожидается ссылка или имя");
            return e;
        }
        Fail(i, "После имени листа ожидается ссылка или имя");
    }

    void SetRef(Lexeme& l, RefShape Shape, RangeAddress R, uint8_t Flags) {
        // A range over every row is whole columns, over every column whole
        // rows, however it was written.
        if (Shape == RefShape::Area && R.IsWholeColumns()) {
            Shape = RefShape::Columns;
            // Only the column flags still mean something once every row is covered, so a "$" on a
            // row number is dropped.
            Flags &= RefFlags::AbsFirstColumn | RefFlags::AbsLastColumn;
        } else if (Shape == RefShape::Area && R.IsWholeRows()) {
            Shape = RefShape::Rows;
            Flags &= RefFlags::AbsFirstRow | RefFlags::AbsLastRow;
        }
        l.Kind = Lx::Ref;
        l.Code = uint8_t(Shape);
        l.Flags = Flags;
        l.Range = R;
    }

    static void CheckCell(const CellPart& p, size_t Pos) {
        // Called once the text is known to be a reference, so an address too large is an error
        // here rather than a possible name.
        if (p.Column >= MaxColumns || p.Row >= MaxRows)
            Fail(Pos, "Ссылка за пределами листа (" + std::to_string(MaxColumns) + " столбцов, " +
                          std::to_string(MaxRows) + " строк)");
    }

    // "A1:B" at End, after a cell: a cell joined to a bare column, which is
    // no reference. Letters that go on into a function (A1:IF(...)), a sheet
    // (A1:B!C2) or a longer word are the range operator's right operand.
    bool JoinsBareColumn(size_t End) const {
        if (End >= S.size() || S[End] != ':')
            return false;
        const auto Column = ReadLinePart(S, End + 1, true);
        return Column && EndsReference(S, Column->End);
    }

    // A1, A1:B2, A:B; 0 when none is at i.
    size_t ReadReference(size_t i, Lexeme& l) {
        if (auto a = ReadCellPart(S, i)) {
            // When the right side is not a cell, as in A1:INDEX(B1:B9,2), only A1 is taken and ":"
            // is left for the parser as the range operator.
            if (a->End < S.size() && S[a->End] == ':') {
                auto b = ReadCellPart(S, a->End + 1);
                if (b && EndsReference(S, b->End)) {
                    CheckCell(*a, i);
                    CheckCell(*b, a->End + 1);
                    RangeAddress r = RangeAddress::Cells({int32_t(a->Row), a->Column},
                                                         {int32_t(b->Row), b->Column});
                    // Corners in order, each keeping its "$".
                    const CellPart& top = a->Row <= b->Row ? *a : *b;
                    const CellPart& bottom = a->Row <= b->Row ? *b : *a;
                    const CellPart& left = a->Column <= b->Column ? *a : *b;
                    const CellPart& right = a->Column <= b->Column ? *b : *a;
                    // B$5:$A1 is stored as $A1:B$5: row 1 and column A become the first corner,
                    // and each part brings its own "$" along.
                    uint8_t flags = uint8_t((top.AbsRow ? RefFlags::AbsFirstRow : 0) |
                                            (left.AbsColumn ? RefFlags::AbsFirstColumn : 0) |
                                            (bottom.AbsRow ? RefFlags::AbsLastRow : 0) |
                                            (right.AbsColumn ? RefFlags::AbsLastColumn : 0));
                    SetRef(l, RefShape::Area, r, flags);
                    return b->End;
                }
            }
            if (EndsReference(S, a->End) && !JoinsBareColumn(a->End)) {
                CheckCell(*a, i);
                // A single cell sets both its first and last flags, so that a shift moves its two
                // equal corners together.
                uint8_t flags = uint8_t(
                    (a->AbsRow ? RefFlags::AbsFirstRow | RefFlags::AbsLastRow : 0) |
                    (a->AbsColumn ? RefFlags::AbsFirstColumn | RefFlags::AbsLastColumn : 0));
                SetRef(l, RefShape::Cell, RangeAddress::Cell({int32_t(a->Row), a->Column}), flags);
                return a->End;
            }
            // Only a cell joined to a bare column gets this far, as in A1:B; the error points at
            // the ":".
            if (EndsReference(S, a->End))
                Fail(a->End, "Неверная ссылка");
        }
        // Column ranges need both sides of the ":", so a lone A goes on to be read as a word.
        // Sides in reverse order are swapped: $C:A is kept as A:$C.
        if (auto a = ReadLinePart(S, i, true); a && a->End < S.size() && S[a->End] == ':') {
            if (auto b = ReadLinePart(S, a->End + 1, true); b && EndsReference(S, b->End)) {
                if (a->Index >= MaxColumns || b->Index >= MaxColumns)
                    Fail(i, "Ссылка за пределами листа");
                const bool forward = a->Index <= b->Index;
                const LinePart& first = forward ? *a : *b;
                const LinePart& last = forward ? *b : *a;
                SetRef(l, RefShape::Columns,
                       RangeAddress::Columns(int32_t(first.Index), int32_t(last.Index)),
                       uint8_t((first.Absolute ? RefFlags::AbsFirstColumn : 0) |
                               (last.Absolute ? RefFlags::AbsLastColumn : 0)));
                return b->End;
            }
        }
        return 0;
    }

    // 1:3, $1:$3; 0 when none is at i.
    size_t ReadRows(size_t i, Lexeme& l) {
        auto a = ReadLinePart(S, i, false);
        if (!a || a->End >= S.size() || S[a->End] != ':')
            return 0;
        auto b = ReadLinePart(S, a->End + 1, false);
        // In 1:1.5 the "." after the second 1 stops it from ending a reference. The text is then
        // read as the number 1, ":" and 1.5, which the parser refuses.
        if (!b || !EndsReference(S, b->End))
            return 0;
        if (a->Index >= MaxRows || b->Index >= MaxRows)
            Fail(i, "Ссылка за пределами листа");
        const bool forward = a->Index <= b->Index;
        const LinePart& first = forward ? *a : *b;
        const LinePart& last = forward ? *b : *a;
        SetRef(l, RefShape::Rows, RangeAddress::Rows(int32_t(first.Index), int32_t(last.Index)),
               uint8_t((first.Absolute ? RefFlags::AbsFirstRow : 0) |
                       (last.Absolute ? RefFlags::AbsLastRow : 0)));
        return b->End;
    }

    // A function name (with its "("), TRUE/FALSE or a defined name.
    size_t ReadWord(size_t i, Lexeme& l) {
        size_t j = i;
        while (j < S.size() && IsIdentChar(S[j]))
            ++j;
        l.Text = S.substr(i, j - i);
        // The "(" must follow directly. With a blank between, the word is a name and the parser
        // sees an intersection with the parentheses.
        if (j < S.size() && S[j] == '(') {
            l.Kind = Lx::Func;
            return j + 1;
        }
        bool b;
        // After a sheet, TRUE is read as a defined name, not as a constant.
        if (!l.HasSheet && IsBooleanWord(l.Text, b)) {
            l.Kind = Lx::Boolean;
            l.Code = b;
            return j;
        }
        if (LooksLikeCellReference(l.Text))
            Fail(i, "Ссылка за пределами листа");
        l.Kind = Lx::Name;
        return j;
    }

    size_t ReadOperator(size_t i, Lexeme& l) {
        if (S[i] == '(' || S[i] == ')') {
            l.Kind = S[i] == '(' ? Lx::LParen : Lx::RParen;
            return i + 1;
        }
        // Two-character operators before their first characters.
        static constexpr Operator written[] = {
            Operator::LessEqual, Operator::GreaterEqual, Operator::NotEqual, Operator::Add,
            Operator::Subtract,  Operator::Multiply,     Operator::Divide,   Operator::Power,
            Operator::Concat,    Operator::Percent,      Operator::Range,    Operator::Equal,
            Operator::Less,      Operator::Greater};
        for (Operator op : written) {
            const std::string_view text = OperatorText(op);
            // compare shortens its range at the end of the text, so a final "<" is tested against
            // "<=" without reading past the end.
            if (S.compare(i, text.size(), text) == 0) {
                l.Kind = Lx::Op;
                l.Code = uint8_t(op);
                return i + text.size();
            }
        }
        std::string ch;
        size_t p = i;
        Utf8Append(ch, Utf8Next(S, p));
        Fail(i, "Неожиданный символ \"" + ch + "\"");
    }
};

// ---- Parser ----

// The operators written between operands, and %; unary - and + are told
// apart from binary ones by the parser.
int BinaryPrecedence(Operator op) {
    // Zero means the operator has no place in the binary loop. Percent, signs, intersection and
    // range bind tighter than ^ and have their own parsing steps; a union is read only inside
    // parentheses.
    const int p = Precedence(op);
    return op == Operator::Percent || op == Operator::Negate || op == Operator::Plus || p > 5 ? 0
                                                                                              : p;
}

class Parser {
public:
    // Tokens go straight into Out, so a failed parse leaves it half filled and the caller must
    // discard it.
    Parser(std::vector<Lexeme> Lexemes, Formula& Out) : L(std::move(Lexemes)), F(Out) {}

    void Run() {
        if (Peek().Kind == Lx::End)
            Fail(Peek().Pos, "Пустая формула");
        // Level 1 is the lowest binary precedence, the comparisons, so this takes a whole
        // expression. Whatever follows it must be the end of the text.
        ParseBinary(1);
        if (Peek().Kind != Lx::End)
            Unexpected();
    }

private:
    std::vector<Lexeme> L;
    Formula& F;
    size_t P = 0;

    // Each parenthesis, call and sign is a level of the parser's own calls; a
    // text nested deeper than any formula (the spreadsheet takes 64 levels of
    // functions) would exhaust the stack.
    static constexpr int MaxNesting = 255;
    int Nesting = 0;
    struct TLevel {
        int& Nesting;
        TLevel(int& Count, size_t Pos) : Nesting(Count) {
            // If this throws, the destructor does not run and the count stays raised, but the
            // parse is over by then.
            if (++Nesting > MaxNesting)
                Fail(Pos, "Формула вложена глубже " + std::to_string(MaxNesting) + " уровней");
        }
        ~TLevel() { --Nesting; }
        TLevel(const TLevel&) = delete;
        TLevel& operator=(const TLevel&) = delete;
    };

    const Lexeme& Peek() const { return L[P]; }
    // The reference stays valid because the list is not changed after construction. End must not
    // be taken, since nothing follows it.
    const Lexeme& Take() { return L[P++]; }
    bool PeekOp(Operator op) const { return Peek().Kind == Lx::Op && Operator(Peek().Code) == op; }

    [[noreturn]] void Unexpected() {
        const Lexeme& l = Peek();
        if (l.Kind == Lx::End)
            Fail(l.Pos, "Неожиданный конец формулы");
        if (l.Kind == Lx::RParen)
            Fail(l.Pos, "Лишняя закрывающая скобка");
        Fail(l.Pos, "Ожидается оператор");
    }

    void EmitOp(Operator op) {
        Token t;
        t.Kind = TokenKind::Operator;
        t.Code = uint8_t(op);
        F.Append(t);
    }

    void ParseBinary(int MinPrecedence) {
        ParsePostfix();
        while (Peek().Kind == Lx::Op) {
            const Operator op = Operator(Peek().Code);
            const int prec = BinaryPrecedence(op);
            if (prec == 0 || prec < MinPrecedence)
                break;
            Take();
            // Asking for a higher precedence on the right makes equal operators group to the left.
            // 1-2-3*4 gives 1 2 - 3 4 * -, and 2^3^2 is (2^3)^2, or 64.
            ParseBinary(prec + 1);
            EmitOp(op);
        }
    }

    void ParsePostfix() {
        // Signs are parsed below percent and the binary operators, so they bind tighter: -2^2 is
        // (-2)^2, or 4, and -5% negates before dividing.
        ParseUnary();
        while (PeekOp(Operator::Percent)) {
            Take();
            EmitOp(Operator::Percent);
        }
    }

    void ParseUnary() {
        if (PeekOp(Operator::Subtract) || PeekOp(Operator::Add)) {
            // Remembered before Take moves on. The recursion emits the innermost sign first, so
            // --A1 becomes A1 followed by two negations.
            const bool minus = PeekOp(Operator::Subtract);
            const TLevel Level(Nesting, Take().Pos);
            ParseUnary();
            EmitOp(minus ? Operator::Negate : Operator::Plus);
            return;
        }
        ParseIntersection();
    }

    // "A B": a blank between two references.
    void ParseIntersection() {
        ParseRange();
        while (true) {
            const Lexeme& next = Peek();
            // #REF! stands where a reference was deleted.
            auto deleted = [](const Lexeme& l) {
                return l.Kind == Lx::Error && ErrorValue(l.Code) == ErrorValue::Ref;
            };
            // ParseRange has taken at least one lexeme, so P - 1 exists. A closing parenthesis may
            // end a call or a group; either can yield a reference.
            const Lx prev = L[P - 1].Kind;
            const bool refBefore =
                prev == Lx::Ref || prev == Lx::Name || prev == Lx::RParen || deleted(L[P - 1]);
            const bool refAfter = next.Kind == Lx::Ref || next.Kind == Lx::Name ||
                                  next.Kind == Lx::Func || next.Kind == Lx::LParen || deleted(next);
            // Elsewhere a blank has no meaning. In 5 A1 the loop stops here, and the missing
            // operator is reported further up.
            if (!next.SpaceBefore || !refBefore || !refAfter)
                return;
            ParseRange();
            EmitOp(Operator::Intersect);
        }
    }

    // What may stand beside ":": a reference, a name, a function (that
    // returns a reference), a parenthesised expression, #REF!. A constant
    // there is no range (and 1:1.5 would print as the rows 1:1 in a notation
    // whose decimal sign is ",").
    static bool MayBeReference(const Lexeme& l) {
        return l.Kind == Lx::Ref || l.Kind == Lx::Name || l.Kind == Lx::Func || l.Kind == Lx::LParen ||
               (l.Kind == Lx::Error && ErrorValue(l.Code) == ErrorValue::Ref);
    }

    void ParseRange() {
        // Remembered because ParsePrimary may take many lexemes, as for a call. A constant at the
        // start is wrong only if ":" follows, so it is tested afterwards.
        const size_t first = P;
        ParsePrimary();
        if (PeekOp(Operator::Range) && !MayBeReference(L[first]))
            Fail(L[first].Pos, "Ожидается ссылка");
        while (PeekOp(Operator::Range)) {
            Take();
            if (!MayBeReference(Peek()))
                Fail(Peek().Pos, "Ожидается ссылка");
            ParsePrimary();
            // Emitted inside the loop, so a chain of ranges groups to the left.
            EmitOp(Operator::Range);
        }
    }

    uint32_t SheetIndex(const Lexeme& l) { return F.AddString(Unquote(l.Sheet, '\'')); }

    void ParsePrimary() {
        const Lexeme& l = Peek();
        Token t;
        switch (l.Kind) {
        case Lx::Number:
            t.Kind = TokenKind::Number;
            t.Number = l.Number;
            break;
        case Lx::Text:
            t.Kind = TokenKind::Text;
            t.Index = F.AddString(Unquote(l.Text, '"'));
            break;
        case Lx::Boolean:
            t.Kind = TokenKind::Boolean;
            t.Code = l.Code;
            break;
        case Lx::Error:
            t.Kind = TokenKind::Error;
            t.Code = l.Code;
            break;
        case Lx::Ref:
            t.Kind = TokenKind::Reference;
            t.Code = l.Code;
            t.Flags = l.Flags;
            t.Range = l.Range;
            if (l.HasSheet) {
                t.Sheet = SheetIndex(l);
                // Until the formula is bound to a workbook, Sheet holds a text index. Without this
                // flag it would be taken for a SheetId.
                t.Flags |= RefFlags::SheetByName;
            }
            break;
        case Lx::Name:
            t.Kind = TokenKind::Name;
            t.Index = F.AddString(l.Text);
            if (l.HasSheet) {
                t.Sheet = SheetIndex(l);
                t.Flags |= RefFlags::SheetByName;
            }
            break;
        case Lx::Func:
            // The branches that return have taken their own lexemes and appended their tokens; the
            // others share the Take and Append below.
            ParseCall();
            return;
        case Lx::LParen:
            ParseParenthesised();
            return;
        default:
            Unexpected();
        }
        Take();
        F.Append(t);
    }

    void ParseParenthesised() {
        const size_t open = Take().Pos;
        const TLevel Level(Nesting, open);
        if (Peek().Kind == Lx::End)
            Fail(open, "Не закрыта скобка");
        ParseBinary(1);
        // Inside bare parentheses a separator means union; directly inside a call it divides
        // arguments. SUM((A1,B2)) therefore has one argument and SUM(A1,B2) has two.
        while (Peek().Kind == Lx::Sep) {
            Take();
            ParseBinary(1);
            EmitOp(Operator::Union);
        }
        if (Peek().Kind != Lx::RParen)
            Peek().Kind == Lx::End ? Fail(open, "Не закрыта скобка") : Unexpected();
        Take();
        // Records that parentheses were written here. The token order already fixes the
        // calculation, and the evaluator passes over it.
        Token t;
        t.Kind = TokenKind::Paren;
        F.Append(t);
    }

    void ParseCall() {
        const Lexeme& name = Take();
        const size_t pos = name.Pos;
        const TLevel Level(Nesting, pos);
        const std::string_view text = name.Text;
        int count = 0;
        // F() has no arguments, whereas F(,) has two missing ones: the loop adds one before the
        // separator and one before the closing parenthesis.
        if (Peek().Kind == Lx::RParen) {
            Take();
        } else {
            while (true) {
                if (Peek().Kind == Lx::End)
                    Fail(pos, "Не закрыта скобка функции " + std::string(text));
                // An empty place still needs a token, because the evaluator takes exactly ArgCount
                // operands from the stack.
                if (Peek().Kind == Lx::Sep || Peek().Kind == Lx::RParen) {
                    Token t;
                    t.Kind = TokenKind::Missing;
                    F.Append(t);
                } else {
                    ParseBinary(1);
                }
                ++count;
                if (Peek().Kind == Lx::Sep) {
                    Take();
                    continue;
                }
                if (Peek().Kind == Lx::RParen) {
                    Take();
                    break;
                }
                if (Peek().Kind == Lx::End)
                    Fail(pos, "Не закрыта скобка функции " + std::string(text));
                Unexpected();
            }
        }
        // ArgCount is eight bits wide; 256 arguments would be stored as 0.
        if (count > 255)
            Fail(pos, "Слишком много аргументов функции " + std::string(text));
        Token t;
        t.Kind = TokenKind::Function;
        t.ArgCount = uint8_t(count);
        if (const FunctionInfo* info = FindFunction(text)) {
            if (count < info->MinArgs || count > info->MaxArgs)
                Fail(pos, "Неверное число аргументов функции " + std::string(text));
            t.Index = uint32_t(info->Id);
        } else {
            // An unknown name is no syntax error. It is kept as a custom function, without a check
            // of its argument count, and looked up when the formula is evaluated.
            t.Index = CustomFunctionId;
            t.Aux = F.AddString(text);
        }
        F.Append(t);
    }
};

} // namespace

Formula ParseFormula(std::string_view Text, const Notation& N, ParseError* Error) {
    // Only a "=" at the very start is skipped; after a blank it is read as the comparison and
    // fails for want of a left operand.
    const size_t start = (!Text.empty() && Text[0] == '=') ? 1 : 0;
    Formula f;
    try {
        Lexer lexer(Text, N);
        // The whole text is cut into lexemes first, so a bad character near the end is reported
        // before a misplaced operator near the start.
        Parser parser(lexer.Run(start), f);
        parser.Run();
    } catch (const Failure& e) {
        if (Error) {
            Error->Position = e.Position;
            Error->Message = e.Message;
        }
        // The half-built formula is dropped. The text is kept whole, with its "=" if it had one.
        return Formula::Invalid(std::string(Text));
    }
    if (Error)
        *Error = ParseError{};
    return f;
}

bool IsPlainIdentifier(std::string_view Name) {
    if (Name.empty() || !IsIdentStart(Name[0]) || Name[0] == '\\')
        return false;
    // Stricter than a defined name, which may also contain "?" and a backslash.
    for (char c : Name)
        if (!(IsIdentStart(c) || IsDigit(c) || c == '.') || c == '\\')
            return false;
    bool b;
    // Rules out words that would be read as something else, such as A1, R1C1 or TRUE; b only
    // receives the unused value.
    return !LooksLikeCellReference(Name) && !LooksLikeR1C1(Name) && !IsBooleanWord(Name, b);
}

bool IsValidDefinedName(std::string_view Name) {
    // The limit counts characters, not bytes: 255 Cyrillic letters take 510 bytes and still pass.
    if (Name.empty() || !IsIdentStart(Name[0]) || Utf8Length(Name) > 255)
        return false;
    for (char c : Name)
        if (!IsIdentChar(c))
            return false;
    bool b;
    return !LooksLikeCellReference(Name) && !LooksLikeR1C1(Name) && !IsBooleanWord(Name, b);
}

} // namespace calc
