#pragma once
// The runtime's text routines over std::string holding UTF-8.
//
// Plain functions, no state of their own except per-thread ICU objects (the
// case mapper and the Russian collators), created on first use and released
// when the thread ends. Bytes that are not well-formed UTF-8 never fail: a bad
// byte counts as one code point U+FFFD, and is kept as it is where text is
// copied or compared.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// Blanks and control characters (bytes <= ' ') removed at the ends.
std::string Trim(std::string_view S);
// The text without the spaces that group a number's digits: blanks, tabs and
// the no-break spaces U+00A0 and U+202F, wherever they stand.
std::string RemoveDigitGroupSpaces(std::string_view S);
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);

// ASCII letters only; every other byte is left alone.
std::string UpperCase(std::string_view S);
std::string LowerCase(std::string_view S);

// Full Unicode case mapping ("ёлка" -> "ЁЛКА", "ß" -> "SS").
std::string AnsiUpperCase(std::string_view S);
std::string AnsiLowerCase(std::string_view S);

// Unicode simple case folding of every code point; two texts are SameText
// exactly when their foldings are equal. Hash keys of case-insensitive lists.
std::string FoldCase(std::string_view S);
// The same into Dest (replacing its content), for callers that reuse a buffer.
void FoldCaseTo(std::string_view S, std::string& Dest);

// Comparisons return <0, 0 or >0.
// Byte order.
int CompareStr(std::string_view S1, std::string_view S2);
// Code-point order of the case-folded texts; right for Cyrillic.
int CompareText(std::string_view S1, std::string_view S2);
bool SameText(std::string_view S1, std::string_view S2);

// Russian collation (Latin before Cyrillic, "ё" right after "е"). Str tells
// case apart, Text does not. Texts the collator finds equal are ordered by
// CompareStr / CompareText, so 0 means AnsiSameStr / AnsiSameText.
int AnsiCompareStr(std::string_view S1, std::string_view S2);
int AnsiCompareText(std::string_view S1, std::string_view S2);
bool AnsiSameStr(std::string_view S1, std::string_view S2);
bool AnsiSameText(std::string_view S1, std::string_view S2);

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };

// A set of TReplaceFlag: StringReplace(S, "a", "b", {rfReplaceAll, rfIgnoreCase}).
class TReplaceFlags {
public:
    TReplaceFlags() = default;
    TReplaceFlags(TReplaceFlag Flag) : FBits(Bit(Flag)) {}
    TReplaceFlags(std::initializer_list<TReplaceFlag> Flags) {
        for (TReplaceFlag Flag : Flags)
            FBits |= Bit(Flag);
    }
    bool Contains(TReplaceFlag Flag) const { return (FBits & Bit(Flag)) != 0; }

private:
    static unsigned Bit(TReplaceFlag Flag) { return 1u << static_cast<unsigned>(Flag); }
    unsigned FBits = 0;
};

// Replaces the first (or, with rfReplaceAll, every) occurrence of OldPattern.
// An empty OldPattern leaves S unchanged.
std::string StringReplace(std::string_view S, std::string_view OldPattern,
                          std::string_view NewPattern, TReplaceFlags Flags);

// One-based byte position of the first Sub in S, 0 when absent or Sub is empty.
int Pos(std::string_view Sub, std::string_view S);
// The same, searching from the one-based byte position Offset; 0 when Offset is
// outside S.
int PosEx(std::string_view Sub, std::string_view S, int Offset = 1);

// Argument order as the runtime's: the part first, except ContainsText/ContainsStr.
bool StartsText(std::string_view ASubText, std::string_view AText);
bool EndsText(std::string_view ASubText, std::string_view AText);
bool ContainsText(std::string_view AText, std::string_view ASubText);
bool StartsStr(std::string_view ASubText, std::string_view AText);
bool EndsStr(std::string_view ASubText, std::string_view AText);
bool ContainsStr(std::string_view AText, std::string_view ASubText);

// Code points of UTF-8.
inline constexpr char32_t ReplacementChar = 0xFFFD;

// Decodes the code point at S[Pos] (Pos < S.size()) and moves Pos past it; a
// byte that does not start a well-formed sequence gives U+FFFD and moves one byte.
char32_t Utf8Next(std::string_view S, std::size_t& Pos);
// Appends C as UTF-8; surrogates and values above U+10FFFF become U+FFFD.
void Utf8Append(std::string& Dest, char32_t C);

int Utf8Length(std::string_view S);
// Count code points from the zero-based code point Index; clipped to S.
std::string Utf8Copy(std::string_view S, int Index, int Count);
std::u32string Utf8ToUtf32(std::string_view S);
std::string Utf32ToUtf8(std::u32string_view S);

// Forward range over the code points of a text: for (char32_t C : TUtf8View(S)).
// Views S; invalidated when S's storage changes.
class TUtf8View {
public:
    class iterator {
    public:
        using value_type = char32_t;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(std::string_view S, std::size_t Pos) : FText(S), FPos(Pos) { Load(); }
        char32_t operator*() const { return FChar; }
        iterator& operator++() {
            FPos = FNext;
            Load();
            return *this;
        }
        iterator operator++(int) {
            iterator Old = *this;
            ++*this;
            return Old;
        }
        bool operator==(const iterator& Other) const { return FPos == Other.FPos; }
        // Byte offset of the current code point.
        std::size_t Position() const { return FPos; }

    private:
        void Load() {
            FNext = FPos;
            if (FPos < FText.size())
                FChar = Utf8Next(FText, FNext);
        }
        std::string_view FText;
        std::size_t FPos = 0;
        std::size_t FNext = 0;
        char32_t FChar = 0;
    };

    explicit TUtf8View(std::string_view S) : FText(S) {}
    iterator begin() const { return iterator(FText, 0); }
    iterator end() const { return iterator(FText, FText.size()); }

private:
    std::string_view FText;
};

// 'S' with every inner ' doubled.
std::string QuotedStr(std::string_view S);
// Quote + S with every Quote doubled + Quote.
std::string AnsiQuotedStr(std::string_view S, char Quote);
// The text inside the quotes when S starts with Quote (doubled quotes made
// single, anything after the closing quote dropped); S unchanged otherwise.
std::string AnsiDequotedStr(std::string_view S, char Quote);
// Reads a quoted text at P (a NUL-terminated buffer) and moves P past its closing
// quote, or to the terminating NUL when the quote is not closed. Empty text and P
// unchanged when P is not at Quote.
std::string AnsiExtractQuotedStr(const char*& P, char Quote);
