/*
 * Takes apart the texts that sheet coordinates carry: it fills placeholders in formulas, splits
 * calls into arguments, and reads goal seeks, row keys and column functions. Expand and
 * CallArguments both walk the text from left to right and hand quoted runs to CopyQuoted, so
 * separators and placeholders inside quotes have no effect. ReadAutoFit builds on CallArguments,
 * and ReadRowEntries yields the key parts that RowKeyMatches compares with a row. No state is kept
 * between calls.
 */
#include "platform/spreadsheet/SsFormula.h"

#include "platform/formula/FormulaParser.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/spreadsheet/Ssutils.h"

namespace SsFormula {

namespace {

constexpr std::string_view PrimaryPlaceholder = "%PRIMARY_SHEET%";
constexpr std::string_view TotalsSuffix = "_Итоги";
constexpr std::string_view RowPlaceholder = "%ROW_INDEX%";

bool IsAsciiAlnum(char C) {
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// Apostrophes inside a quoted name are doubled, so A'B becomes 'A''B'.
std::string PageReference(const std::string& Name) {
    if (calc::IsPlainIdentifier(Name))
        return Name;
    std::string Quoted = "'";
    for (char C : Name) {
        Quoted += C;
        if (C == '\'')
            Quoted += C;
    }
    return Quoted + "'";
}

// Copies a quoted run (a string literal or a quoted page name) starting at
// Text[I] into Out and returns the position after it.
size_t CopyQuoted(std::string_view Text, size_t I, std::string& Out) {
    const char Quote = Text[I];
    Out += Quote;
    for (++I; I < Text.size(); ++I) {
        Out += Text[I];
        if (Text[I] != Quote)
            continue;
        // A doubled quote stands for a quote inside the run, not its end. For "a""b";c from
        // position 0 the run "a""b" is copied and 6 is returned; an unclosed run is copied to the
        // end of the text.
        if (I + 1 < Text.size() && Text[I + 1] == Quote) {
            Out += Quote;
            ++I;
            continue;
        }
        return I + 1;
    }
    return I;
}

} // namespace

bool UsesRowIndex(std::string_view Text) {
    return Text.find(RowPlaceholder) != std::string_view::npos;
}

std::string Expand(std::string_view Text, const TContext& Context, int32_t Row) {
    std::string Out;
    Out.reserve(Text.size() + 16);
    size_t I = 0;
    while (I < Text.size()) {
        const char C = Text[I];
        if (C == '"') {
            I = CopyQuoted(Text, I, Out);
            continue;
        }
        if (C == '\'') {
            // The last written character decides: in A1'+B2 the apostrophe follows a 1 and is
            // dropped, while after an operator or at the start it opens a quoted page name. Bytes
            // outside ASCII do not count as letters here.
            const char Before = Out.empty() ? '\0' : Out.back();
            if (IsAsciiAlnum(Before)) {
                ++I; // a stray apostrophe after a reference
                continue;
            }
            I = CopyQuoted(Text, I, Out);
            continue;
        }
        if (C == '$' && Text.substr(I + 1).starts_with(PrimaryPlaceholder)) {
            ++I; // "$%PRIMARY_SHEET%!": the page needs no dollar
            continue;
        }
        if (C == '%') {
            const std::string_view Rest = Text.substr(I);
            if (Rest.starts_with(PrimaryPlaceholder)) {
                I += PrimaryPlaceholder.size();
                // The suffix is joined to the name before quoting, so that both end up inside the
                // same apostrophes.
                if (Text.substr(I).starts_with(TotalsSuffix)) {
                    I += TotalsSuffix.size();
                    Out += PageReference(Context.PrimarySheet + std::string(TotalsSuffix));
                } else {
                    Out += PageReference(Context.PrimarySheet);
                }
                continue;
            }
            if (Row > 0 && Rest.starts_with(RowPlaceholder)) {
                I += RowPlaceholder.size();
                // After column letters the row makes a reference to that very
                // row, which must not move with the formula.
                const char Before = Out.empty() ? '\0' : Out.back();
                // With Row 7, C%ROW_INDEX% becomes C$7 and 2*%ROW_INDEX% becomes 2*7.
                // C$%ROW_INDEX% also gives C$7, because the character before is then a dollar and
                // no second one is added.
                if ((Before >= 'A' && Before <= 'Z') || (Before >= 'a' && Before <= 'z'))
                    Out += '$';
                Out += std::to_string(Row);
                continue;
            }
            if (Rest.size() > 3 && Rest[1] == '-') {
                size_t J = 2;
                int32_t N = 0;
                // J stops at 8, so at most six digits are read and N cannot overflow. A longer
                // number has no percent sign at that place and is copied as plain text.
                while (J < Rest.size() && Rest[J] >= '0' && Rest[J] <= '9' && J < 8)
                    N = N * 10 + (Rest[J++] - '0');
                if (J > 2 && J < Rest.size() && Rest[J] == '%') {
                    const auto It = Context.Hidden.find(N);
                    Out += It != Context.Hidden.end() ? It->second : std::string("#REF!");
                    I += J + 1;
                    continue;
                }
            }
        }
        Out += C;
        ++I;
    }
    return Out;
}

std::optional<std::vector<std::string>> CallArguments(std::string_view Text,
                                                      std::string_view Function) {
    std::string_view T = Text;
    while (!T.empty() && (T.front() == ' ' || T.front() == '='))
        T.remove_prefix(1);
    if (T.size() <= Function.size() || !SameText(T.substr(0, Function.size()), Function))
        return std::nullopt;
    T.remove_prefix(Function.size());
    while (!T.empty() && T.front() == ' ')
        T.remove_prefix(1);
    while (!T.empty() && T.back() == ' ')
        T.remove_suffix(1);
    if (T.size() < 2 || T.front() != '(' || T.back() != ')')
        return std::nullopt;
    T = T.substr(1, T.size() - 2);
    std::vector<std::string> Arguments;
    std::string Current;
    int Depth = 0;
    for (size_t I = 0; I < T.size();) {
        const char C = T[I];
        if (C == '"' || C == '\'') {
            I = CopyQuoted(T, I, Current);
            continue;
        }
        if (C == '(')
            ++Depth;
        else if (C == ')')
            --Depth;
        // Only a semicolon outside nested parentheses separates: a;G(b;c) gives a and G(b;c).
        if (C == ';' && Depth == 0) {
            Arguments.push_back(Trim(Current));
            Current.clear();
        } else {
            Current += C;
        }
        ++I;
    }
    if (Depth != 0)
        return std::nullopt;
    // The last argument has no separator after it. F() therefore yields one empty argument, not an
    // empty list.
    Arguments.push_back(Trim(Current));
    return Arguments;
}

std::optional<TAutoFit> ReadAutoFit(std::string_view Text) {
    const auto Arguments = CallArguments(Text, "AUTOFIT");
    if (!Arguments)
        return std::nullopt;
    const std::string Shown(Text);
    if (Arguments->size() != 5)
        throw Exception("AUTOFIT ждет пять аргументов (ячейка; начало; шаг; конец; условие): " + Shown);
    const auto Min = Ssutils::ReadNumber((*Arguments)[1]);
    const auto Step = Ssutils::ReadNumber((*Arguments)[2]);
    const auto Max = Ssutils::ReadNumber((*Arguments)[3]);
    if (!Min || !Step || !Max)
        throw Exception("Начало, шаг и конец AUTOFIT должны быть числами: " + Shown);
    // Max equal to Min is accepted. A step of zero or less is refused, as it would never lead from
    // the start up to the end.
    if (*Step <= 0 || *Max < *Min)
        throw Exception("AUTOFIT ждет положительный шаг и конец не меньше начала: " + Shown);
    return TAutoFit{(*Arguments)[0], *Min, *Step, *Max, (*Arguments)[4]};
}

// Empty parts keep their place: 10,,A gives 10, an empty part and A. An empty key gives one empty
// part, so the result always has at least one.
std::vector<std::string> SplitRowKey(std::string_view Key) {
    std::vector<std::string> Parts;
    size_t Start = 0;
    while (true) {
        const size_t Comma = Key.find(',', Start);
        Parts.push_back(Trim(Key.substr(Start, Comma == std::string_view::npos ? std::string_view::npos
                                                                              : Comma - Start)));
        if (Comma == std::string_view::npos)
            return Parts;
        Start = Comma + 1;
    }
}

bool RowKeyMatches(const std::vector<std::string>& Parts, const std::vector<std::string>& RowKeys) {
    for (size_t I = 0; I < Parts.size(); ++I) {
        if (Parts[I].empty())
            continue;
        // A non-empty part beyond the row's keys fails the match, while row keys beyond the parts
        // are not looked at. The single part 10 matches a row with the keys 10 and 5.
        if (I >= RowKeys.size() || Trim(RowKeys[I]) != Parts[I])
            return false;
    }
    return true;
}

std::vector<std::pair<std::vector<std::string>, std::string>> ReadRowEntries(const std::string& Text) {
    std::vector<std::pair<std::vector<std::string>, std::string>> Entries;
    if (Text.empty())
        return Entries;
    TStringList List;
    List.SetCommaText(Text);
    for (int I = 0; I < List.Count(); ++I) {
        const std::string& Entry = List[I];
        // The first equals sign splits, so the value may hold more of them: 10,5=IF(A1=2;1;0)
        // gives the parts 10 and 5 and the value IF(A1=2;1;0). An entry whose key has commas must
        // be quoted in the comma text.
        const size_t Equals = Entry.find('=');
        if (Equals == std::string::npos)
            continue;
        Entries.emplace_back(SplitRowKey(std::string_view(Entry).substr(0, Equals)),
                             Entry.substr(Equals + 1));
    }
    return Entries;
}

TFunction ReadFunction(const std::string& Text) {
    TFunction F;
    if (Text.empty())
        return F;
    TStringList List;
    List.SetCommaText(Text);
    F.Name = List.Values("NAME");
    F.Caption = List.Values("CAPTION");
    F.ID = List.Values("ID");
    // PARAMS is comma text nested in one value of the outer list, so it is split a second time;
    // order and repeated names are kept.
    const std::string Params = List.Values("PARAMS");
    if (!Params.empty()) {
        TStringList P;
        P.SetCommaText(Params);
        for (int I = 0; I < P.Count(); ++I)
            F.Params.emplace_back(P.Names(I), P.ValueFromIndex(I));
    }
    return F;
}

} // namespace SsFormula
