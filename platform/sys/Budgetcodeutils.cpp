/*
 * Formats classification codes by masks from a process-wide table that starts as a copy of the
 * built-in one. GetFormattedCode finds the mask by kind and passes the trimmed code to
 * FormatCodeWithDots, which strips separators and refills the mask. Text is split into UTF-8
 * characters, so a non-ASCII letter takes one position, not several.
 */
#include "platform/sys/Budgetcodeutils.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

namespace Budgetcodeutils {

namespace {

using TMaskTable = std::map<std::string, std::string>;

const TMaskTable& BuiltInMasks() {
    static const TMaskTable Masks = {
        {"KD", "0.00.00000.00.0000.000"},
        {"KDT", "000.0.00.00000.00.0000.000"},
        {"KI", "000.00.00.00.00.0000.000"},
        {"KIF", "000.00.00.00.00.0000.000"},
        {"KFSR", "00.00"},
        {"KCSR", "00.0.00.00000"},
        {"KVR", "000"},
        {"KES", "000"},
        {"KESR", "000"},
        {"KESD", "000"},
        {"KADM", "000"},
        {"KADMD", "000"},
        {"KADMR", "000"},
        {"OKVED", "00.00.00"},
    };
    return Masks;
}

// A separate copy, so that edits leave the built-in table intact for ResetCodeMasks.
TMaskTable& Masks() {
    static TMaskTable Table = BuiltInMasks();
    return Table;
}

std::string Key(const std::string& Classification) {
    return UpperCase(Trim(Classification));
}

std::vector<std::string> CodePoints(std::string_view S) {
    std::vector<std::string> Result;
    size_t Pos = 0;
    while (Pos < S.size()) {
        const size_t Start = Pos;
        Utf8Next(S, Pos);
        Result.emplace_back(S.substr(Start, Pos - Start));
    }
    return Result;
}

std::string FirstChar(const std::string& FillChar) {
    if (FillChar.empty())
        return "0";
    return CodePoints(FillChar).front();
}

} // namespace

std::string GetCodeMask(const std::string& Classification) {
    auto It = Masks().find(Key(Classification));
    return It == Masks().end() ? std::string() : It->second;
}

void SetCodeMask(const std::string& Classification, const std::string& Mask) {
    if (Mask.empty())
        Masks().erase(Key(Classification));
    else
        Masks()[Key(Classification)] = Mask;
}

void ResetCodeMasks() {
    Masks() = BuiltInMasks();
}

std::string FormatCodeWithDots(const std::string& Mask, const std::string& Code,
                               const std::string& FillChar, bool Complete) {
    if (Code.empty() || Mask.empty())
        return Code;
    const std::vector<std::string> MaskChars = CodePoints(Mask);
    std::vector<std::string> Chars;
    // Only separators that occur in this mask are dropped. With "00.00", the code "01-13" keeps
    // its dash, counts five characters against four positions and comes back unchanged. "0" is
    // excluded from the test because it marks a position and is also a real digit.
    for (std::string& C : CodePoints(Code)) {
        bool Separator = false;
        for (const std::string& M : MaskChars)
            if (M != "0" && M == C)
                Separator = true;
        if (!Separator)
            Chars.push_back(std::move(C));
    }
    const auto Positions = static_cast<size_t>(std::count(MaskChars.begin(), MaskChars.end(), "0"));
    if (Chars.size() > Positions)
        return Code;
    const std::string Fill = FirstChar(FillChar);
    std::string Result;
    size_t Next = 0;
    for (const std::string& M : MaskChars) {
        // Tested before a separator is written, so with "00.00" the code "01" gives "01", not
        // "01.", when Complete is off; with it on, the result is "01.00".
        if (!Complete && Next >= Chars.size())
            break;
        if (M != "0") {
            Result += M;
            continue;
        }
        Result += Next < Chars.size() ? Chars[Next] : Fill;
        ++Next;
    }
    return Result;
}

Variant FormatCodeWithDots(const std::string& Mask, const Variant& Code,
                           const std::string& FillChar, bool Complete) {
    // Returned before the conversion to text, which would lose the difference between Null, Empty
    // and an empty string.
    if (VarIsNull(Code) || VarIsEmpty(Code))
        return Code;
    return Variant(FormatCodeWithDots(Mask, VarToStr(Code), FillChar, Complete));
}

// Separators are left out: "00.0.00.00000" gives ten fill characters. An empty mask gives empty
// text.
std::string GetZeroCode(const std::string& Mask, const std::string& FillChar) {
    const std::string Fill = FirstChar(FillChar);
    std::string Result;
    for (const std::string& M : CodePoints(Mask))
        if (M == "0")
            Result += Fill;
    return Result;
}

std::string GetFormattedCode(const std::string& Kind, const std::string& Code) {
    // Spaces would otherwise take up digit positions. For KCSR, " 0110 " becomes "01.1.00.00000";
    // a blank code becomes empty text, not a row of zeros.
    const std::string Trimmed = Trim(Code);
    const std::string Mask = GetCodeMask(Kind);
    if (Mask.empty())
        return Trimmed;
    return FormatCodeWithDots(Mask, Trimmed, "0", true);
}

} // namespace Budgetcodeutils
