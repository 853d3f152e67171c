#pragma once
// The texts a sheet's coordinates carry, read for the formula engine: the
// placeholders of formula texts, the AUTOFIT goal seek, row keys and column
// function texts (Spreadsheet_object.h describes what they mean).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace SsFormula {

struct TContext {
    std::string PrimarySheet;               // the main page's name
    std::map<int32_t, std::string> Hidden;  // n -> the letters of hidden column -n
};

// Text with its placeholders filled in: "%PRIMARY_SHEET%_Итоги" and
// "%PRIMARY_SHEET%" by the page names (quoted when they need it, a "$" before
// them dropped), "%-n%" by the hidden column's letters ("#REF!" for a column
// the sheet does not have), "%ROW_INDEX%" by Row when Row > 0 (kept
// otherwise; after column letters as "$" + Row, a reference to that row that
// stays put when the formula is moved down to it); an apostrophe straight after a letter or digit (a stray
// one, as in "$65536'") dropped. String literals are left alone.
std::string Expand(std::string_view Text, const TContext& Context, int32_t Row = 0);
bool UsesRowIndex(std::string_view Text);

// The top-level arguments of the call that Text is ("=F(a;b)" -> a, b), split
// at ";" outside strings, quoted names and parentheses, blanks trimmed; none
// when Text is not a call of Function (case ignored).
std::optional<std::vector<std::string>> CallArguments(std::string_view Text,
                                                      std::string_view Function);

struct TAutoFit {
    std::string Cell;      // the reference to vary
    double Min = 0;
    double Step = 0;
    double Max = 0;
    std::string Condition; // a formula text without "="
};
// An AUTOFIT text's parts; none for another formula. Raises Exception when
// it is AUTOFIT with other arguments than five, or Min, Step, Max are not
// numbers, Step is not positive or Max is below Min.
std::optional<TAutoFit> ReadAutoFit(std::string_view Text);

// The parts of a row key ("" selects any value).
std::vector<std::string> SplitRowKey(std::string_view Key);
// Whether a row of these key values is selected by the key parts.
bool RowKeyMatches(const std::vector<std::string>& Parts, const std::vector<std::string>& RowKeys);
// The entries of a RowFormulas or RowStyle text: (key parts, value).
std::vector<std::pair<std::vector<std::string>, std::string>> ReadRowEntries(const std::string& Text);

// A column function text: comma text NAME, CAPTION, ID, PARAMS.
struct TFunction {
    std::string Name;
    std::string Caption;
    std::string ID;
    std::vector<std::pair<std::string, std::string>> Params;

    bool Empty() const { return ID.empty(); }
    // FUNC_CUSTOM: the owner's values (or the column formula), not the server's.
    bool IsCustom() const { return ID == "FUNC_CUSTOM"; }
    bool IsServer() const { return !ID.empty() && !IsCustom(); }
};
TFunction ReadFunction(const std::string& Text);

} // namespace SsFormula
