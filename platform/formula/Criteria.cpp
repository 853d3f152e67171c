/*
 * Parses a criterion once into an operator and a typed operand, then tests cell values against the
 * pair. Matches sends = and <> to Equals, which lets a numeric text equal a number, and the
 * orderings to Orders, which keeps kinds apart. Blank cells are settled during parsing as well, so
 * MatchesBlank answers without a cell and has to agree with what Matches says of an empty value.
 */
#include "platform/formula/Criteria.h"

#include "platform/formula/Arithmetic.h"
#include "platform/formula/Builtins.h"
#include "platform/formula/NumberText.h"

#include "platform/rtl/StrUtils.h"

#include <vector>

namespace calc {

// L is kept by reference and used again by Equals, so it must outlive the criterion.
Criterion::Criterion(const Value& C, const Locale& L) : FLocale(L) {
    if (!C.IsText()) {
        // An empty criterion cell asks for blank cells, as "" does.
        FOperand = C.IsEmpty() ? Value::FromText("") : C;
        FMatchesBlank = C.IsEmpty();
        return;
    }
    std::string_view s = C.Text();
    // Two-character operators before their first characters.
    static constexpr Operator prefixes[] = {Operator::LessEqual, Operator::GreaterEqual,
                                            Operator::NotEqual,  Operator::Less,
                                            Operator::Greater,   Operator::Equal};
    bool explicitOp = false;
    // Trying < first would read "<=5" as < with the operand "=5".
    for (Operator op : prefixes) {
        if (s.starts_with(OperatorText(op))) {
            FOp = op;
            s.remove_prefix(OperatorText(op).size());
            explicitOp = true;
            break;
        }
    }
    if (s.empty()) {
        // "" is blank cells and empty texts, "=" blank cells only, "<>" every
        // cell with content.
        if (explicitOp)
            FOperand = Value();
        else
            FOperand = Value::FromText("");
        // A bare ordering such as ">" also ends here; its empty operand matches no cell in Orders.
        FMatchesBlank = FOp == Operator::Equal;
        return;
    }
    // The first reading that succeeds wins, so "5" becomes a number and only what nothing else
    // accepts stays text.
    if (auto n = NumberText::Parse(s, L)) {
        FOperand = Value::FromNumber(*n);
    } else if (SameText(s, "TRUE") || SameText(s, "ИСТИНА")) {
        FOperand = Value::FromBoolean(true);
    } else if (SameText(s, "FALSE") || SameText(s, "ЛОЖЬ")) {
        FOperand = Value::FromBoolean(false);
    } else if (auto e = ErrorFromText(s)) {
        FOperand = Value::FromError(*e);
    } else {
        // After an ordering, * and ? are ordinary characters: ">a*" compares with the text "a*".
        FPattern = (FOp == Operator::Equal || FOp == Operator::NotEqual) && HasWildcards(s);
        FOperand = Value::FromText(std::string(s));
    }
    // A blank cell equals no operand that is present, so only <> accepts it.
    FMatchesBlank = FOp == Operator::NotEqual;
}

bool Criterion::Equals(const Value& Cell) const {
    // Left by a bare operator. A cell holding an empty text is not empty here, so "=" skips it and
    // "<>" counts it.
    if (FOperand.IsEmpty())
        return Cell.IsEmpty();
    switch (FOperand.GetKind()) {
    case Value::Kind::Number:
        if (Cell.IsNumber())
            return Arithmetic::ApproxEqual(Cell.Number(), FOperand.Number());
        if (Cell.IsText())
            if (auto n = NumberText::Parse(Cell.Text(), FLocale))
                return Arithmetic::ApproxEqual(*n, FOperand.Number());
        return false;
    case Value::Kind::Text:
        if (Cell.IsEmpty())
            return FOperand.Text().empty();
        if (!Cell.IsText())
            return false;
        if (FPattern)
            return WildcardMatch(FOperand.Text(), Cell.Text());
        return SameText(Cell.Text(), FOperand.Text());
    default:
        return Cell == FOperand;
    }
}

// Numbers with numbers, texts with texts, Booleans with Booleans.
bool Criterion::Orders(const Value& Cell) const {
    // Numeric texts are not converted here: ">5" leaves out the text "7", although "=7" takes it.
    if (Cell.IsEmpty() || Cell.GetKind() != FOperand.GetKind() || Cell.IsError())
        return false;
    int c;
    if (Cell.IsNumber()) {
        const double a = Cell.Number(), b = FOperand.Number();
        c = Arithmetic::ApproxEqual(a, b) ? 0 : (a < b ? -1 : 1);
    } else {
        c = CompareValues(Cell, FOperand);
    }
    return OrderSatisfies(FOp, c);
}

bool Criterion::Matches(const Value& Cell) const {
    switch (FOp) {
    case Operator::Equal:
        return Equals(Cell);
    case Operator::NotEqual:
        // Plain negation, so cells of another kind pass too: "<>5" accepts the text "abc" and
        // error values.
        return !Equals(Cell);
    default:
        return Orders(Cell);
    }
}

bool HasWildcards(std::string_view Pattern) {
    // The ~ counts as well, because "a~*b" needs WildcardMatch to remove the escape before
    // comparing.
    return Pattern.find_first_of("*?~") != std::string_view::npos;
}

bool WildcardMatch(std::string_view Pattern, std::string_view Text) {
    // Decoded to code points so that ? takes a whole one and not a single UTF-8 byte.
    const std::u32string p = Utf8ToUtf32(FoldCase(Pattern));
    const std::u32string t = Utf8ToUtf32(FoldCase(Text));
    // Pattern items: a literal code point, any one (?) or any run (*).
    struct Item {
        char32_t C;
        int Kind; // 0 literal, 1 one, 2 run
    };
    std::vector<Item> items;
    for (size_t i = 0; i < p.size(); ++i) {
        // A ~ before any other character, or at the end, stands for itself.
        if (p[i] == U'~' && i + 1 < p.size() &&
            (p[i + 1] == U'*' || p[i + 1] == U'?' || p[i + 1] == U'~'))
            items.push_back({p[++i], 0});
        else if (p[i] == U'*')
            items.push_back({0, 2});
        else if (p[i] == U'?')
            items.push_back({0, 1});
        else
            items.push_back({p[i], 0});
    }
    // Greedy match with one backtrack point per run.
    size_t pi = 0, ti = 0, starItem = SIZE_MAX, starText = 0;
    // A run first takes nothing and grows by one code point after each mismatch. For "a*bc" on
    // "abbc", c fails at index 2, so the run takes the first b and matching resumes there with
    // success. Only the latest run is retried, as it can absorb whatever a longer earlier run
    // would have.
    while (ti < t.size()) {
        if (pi < items.size() && items[pi].Kind != 2 &&
            (items[pi].Kind == 1 || items[pi].C == t[ti])) {
            ++pi;
            ++ti;
        } else if (pi < items.size() && items[pi].Kind == 2) {
            starItem = pi++;
            starText = ti;
        } else if (starItem != SIZE_MAX) {
            pi = starItem + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up, so only runs, which may be empty, can remain in a matching pattern.
    while (pi < items.size() && items[pi].Kind == 2)
        ++pi;
    return pi == items.size();
}

} // namespace calc
