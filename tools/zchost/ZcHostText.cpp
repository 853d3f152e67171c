/*
 * Cuts text into trimmed words and NAME=VALUE pairs, keeping no state between calls. SplitWord
 * rests on Trimmed, so peeling words off one after another never leaves stray blanks on either
 * half. Assignments does its own scan with a single index, because a quoted value may hold blanks
 * that word splitting would break. It either returns every pair in written order, duplicates
 * included, or throws.
 */
#include "tools/zchost/ZcHostText.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cctype>

namespace ZcHostText {

std::string Trimmed(const std::string& S) {
    const auto First = S.find_first_not_of(" \t\r\n");
    // Text of blanks alone has no first character to keep; past this check the find_last_not_of
    // below is sure to succeed.
    if (First == std::string::npos)
        return {};
    return S.substr(First, S.find_last_not_of(" \t\r\n") - First + 1);
}

std::pair<std::string, std::string> SplitWord(const std::string& S) {
    const std::string T = Trimmed(S);
    const auto Blank = T.find_first_of(" \t");
    if (Blank == std::string::npos)
        return {T, {}};
    return {T.substr(0, Blank), Trimmed(T.substr(Blank))};
}

std::string Lower(std::string S) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of non-ASCII text can be where char is signed.
    std::transform(S.begin(), S.end(), S.begin(),
                   [](unsigned char C) { return char(std::tolower(C)); });
    return S;
}

std::vector<std::pair<std::string, std::string>> Assignments(const std::string& Text, int Line) {
    const std::string Where = Line > 0 ? "строка " + std::to_string(Line) + ": " : std::string();
    auto Blank = [](char C) { return C == ' ' || C == '\t'; };
    std::vector<std::pair<std::string, std::string>> Result;
    size_t I = 0;
    for (;;) {
        while (I < Text.size() && Blank(Text[I]))
            ++I;
        if (I == Text.size())
            return Result;
        const size_t Start = I;
        while (I < Text.size() && Text[I] != '=' && !Blank(Text[I]))
            ++I;
        // Rejects an empty name ("=5") and a word without "=". The loop runs on to the next blank
        // so that the message quotes the whole word.
        if (I == Start || I == Text.size() || Text[I] != '=') {
            while (I < Text.size() && !Blank(Text[I]))
                ++I;
            throw Exception(Where + "ожидалось ИМЯ=ЗНАЧЕНИЕ: " + Text.substr(Start, I - Start));
        }
        std::string Name = Text.substr(Start, I - Start);
        std::string Value;
        ++I;
        if (I < Text.size() && Text[I] == '"') {
            for (++I;; ++I) {
                if (I == Text.size())
                    throw Exception(Where + "не закрыта кавычка значения " + Name);
                if (Text[I] == '"') {
                    // A doubled quote adds one quote and stays inside the value; a single one ends
                    // it. An empty pair ("") therefore gives an empty value.
                    if (I + 1 < Text.size() && Text[I + 1] == '"') {
                        Value += '"';
                        ++I;
                        continue;
                    }
                    ++I;
                    break;
                }
                Value += Text[I];
            }
            if (I < Text.size() && !Blank(Text[I]))
                throw Exception(Where + "после кавычки значения " + Name + " ожидался пробел");
        } else {
            while (I < Text.size() && !Blank(Text[I]))
                Value += Text[I++];
        }
        Result.emplace_back(std::move(Name), std::move(Value));
    }
}

} // namespace ZcHostText
