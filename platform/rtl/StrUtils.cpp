/*
 * Trims, compares, searches, replaces, converts and quotes text held as UTF-8 bytes. Decoding
 * rests on DecodeAt: FoldKeyNext derives case-insensitive keys from it and Utf8Next code points,
 * and both step over a malformed byte singly, so loops built on them keep advancing. Case mapping
 * and language-aware order use ICU objects that are kept per thread and opened on first use; ASCII
 * text and plain identifiers take shorter paths. When ICU gives no answer, case mapping returns
 * its input and the comparisons fall back to byte or folded order.
 */
#include "platform/rtl/StrUtils.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The parameter is unsigned so that UTF-8 bytes from 0x80 up compare above the space; as negative
// chars they would count as blanks and trimming would cut letters apart. Control characters count
// as blank, a no-break space does not.
bool IsBlank(unsigned char C) {
    return C <= ' ';
}

char AsciiUpper(char C) {
    return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C;
}
char AsciiLower(char C) {
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C;
}

bool IsAscii(std::string_view S) {
    return std::all_of(S.begin(), S.end(),
                       [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// Bytes after the lead byte of a sequence have the bit form 10xxxxxx.
bool IsContinuation(unsigned char C) {
    return (C & 0xC0) == 0x80;
}

// Length of the well-formed sequence at S[Pos] and its code point; 0 when the
// byte there starts none (overlong forms, surrogates and values above U+10FFFF
// are not well formed).
std::size_t DecodeAt(std::string_view S, std::size_t Pos, char32_t& C) {
    // Reading past the end yields 0, which is no continuation byte, so a sequence cut off by the
    // end of S fails the ordinary checks and needs no length test. Pos itself must lie inside S,
    // or that 0 would pass as a character.
    const auto Byte = [&](std::size_t I) -> unsigned char {
        return Pos + I < S.size() ? static_cast<unsigned char>(S[Pos + I]) : 0;
    };
    const unsigned char B0 = Byte(0);
    if (B0 < 0x80) {
        C = B0;
        return 1;
    }
    const unsigned char B1 = Byte(1);
    // Leads 0xC0 and 0xC1 are left out because they could only encode values below 0x80 in
    // overlong form. Example: D0 96 gives (0x10 << 6) | 0x16 = U+0416.
    if (B0 >= 0xC2 && B0 <= 0xDF) {
        if (!IsContinuation(B1))
            return 0;
        C = (char32_t(B0 & 0x1F) << 6) | (B1 & 0x3F);
        return 2;
    }
    if (B0 >= 0xE0 && B0 <= 0xEF) {
        // Only the second byte has special limits: after E0 anything below A0 would be overlong,
        // after ED anything above 9F would be a surrogate.
        const unsigned char Lo = B0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned char Hi = B0 == 0xED ? 0x9F : 0xBF;
        if (B1 < Lo || B1 > Hi || !IsContinuation(Byte(2)))
            return 0;
        C = (char32_t(B0 & 0x0F) << 12) | (char32_t(B1 & 0x3F) << 6) | (Byte(2) & 0x3F);
        return 3;
    }
    if (B0 >= 0xF0 && B0 <= 0xF4) {
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        const unsigned char Lo = B0 == 0xF0 ? 0x90 : 0x80;
        const unsigned char Hi = B0 == 0xF4 ? 0x8F : 0xBF;
        if (B1 < Lo || B1 > Hi || !IsContinuation(Byte(2)) || !IsContinuation(Byte(3)))
            return 0;
        C = (char32_t(B0 & 0x07) << 18) | (char32_t(B1 & 0x3F) << 12) |
            (char32_t(Byte(2) & 0x3F) << 6) | (Byte(3) & 0x3F);
        return 4;
    }
    return 0;
}

// Comparison key of the code point at S[Pos] under simple case folding; moves
// Pos past it. A bad byte keys above every code point by its own value, so
// different bad bytes stay different.
std::uint32_t FoldKeyNext(std::string_view S, std::size_t& Pos) {
    const unsigned char B = static_cast<unsigned char>(S[Pos]);
    if (B < 0x80) {
        ++Pos;
        return static_cast<unsigned char>(AsciiLower(static_cast<char>(B)));
    }
    char32_t C = 0;
    const std::size_t Len = DecodeAt(S, Pos, C);
    if (Len == 0) {
        ++Pos;
        // Code points end at 0x10FFFF, so the key cannot collide with one: a bad FF becomes
        // 0x1100FF. FoldCaseTo subtracts the same base to get the byte back.
        return 0x110000u + B;
    }
    Pos += Len;
    return static_cast<std::uint32_t>(u_foldCase(static_cast<UChar32>(C), U_FOLD_CASE_DEFAULT));
}

// Per-thread ICU objects; ICU's handles are cheap to share within a thread only.
struct TIcuObjects {
    UCaseMap* CaseMap = nullptr;
    UCollator* CollatorStr = nullptr;
    UCollator* CollatorText = nullptr;

    // Runs when the thread ends, since Icu() holds the object as thread_local. The handles given
    // out by CaseMap and Collator belong to this object and must not be closed by their users or
    // passed to another thread.
    ~TIcuObjects() {
        if (CaseMap)
            ucasemap_close(CaseMap);
        if (CollatorStr)
            ucol_close(CollatorStr);
        if (CollatorText)
            ucol_close(CollatorText);
    }
};

TIcuObjects& Icu() {
    thread_local TIcuObjects Objects;
    return Objects;
}

UCaseMap* CaseMap() {
    TIcuObjects& Objects = Icu();
    if (!Objects.CaseMap) {
        UErrorCode Status = U_ZERO_ERROR;
        Objects.CaseMap = ucasemap_open("", 0, &Status);
        // The slot stays null after a failure, so the next call tries again; meanwhile MapCase
        // hands non-ASCII text back unchanged.
        if (U_FAILURE(Status))
            Objects.CaseMap = nullptr;
    }
    return Objects.CaseMap;
}

UCollator* OpenRussianCollator(UColAttributeValue Strength) {
    UErrorCode Status = U_ZERO_ERROR;
    UCollator* Collator = ucol_open("ru", &Status);
    if (U_FAILURE(Status))
        return nullptr;
    // The host's sort order keeps the scripts in their common order, Latin
    // first; ICU's Russian tailoring would put Cyrillic first.
    const int32_t NoReorder = UCOL_REORDER_CODE_NONE;
    ucol_setReorderCodes(Collator, &NoReorder, 1, &Status);
    ucol_setStrength(Collator, Strength);
    return Collator;
}

UCollator* Collator(bool CaseSensitive) {
    TIcuObjects& Objects = Icu();
    // Slot is a reference into the thread's object, so the collator opened below is kept there for
    // later calls. Tertiary strength tells case apart; secondary ignores case but still sees
    // accents.
    UCollator*& Slot = CaseSensitive ? Objects.CollatorStr : Objects.CollatorText;
    if (!Slot)
        Slot = OpenRussianCollator(CaseSensitive ? UCOL_TERTIARY : UCOL_SECONDARY);
    return Slot;
}

using TCaseMapFn = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// Ascii must map single bytes just as Map would, since it replaces Map for pure ASCII text.
// Whenever ICU fails the result is S unchanged, with no error raised.
std::string MapCase(std::string_view S, TCaseMapFn Map, char (*Ascii)(char)) {
    std::string Result(S);
    if (IsAscii(S)) {
        std::transform(Result.begin(), Result.end(), Result.begin(), Ascii);
        return Result;
    }
    UCaseMap* Mapper = CaseMap();
    if (!Mapper)
        return Result;
    // Mapping can lengthen the text, so the first buffer has room to spare: 10 bytes of input get
    // 10 + 5 + 16 = 31.
    Result.resize(S.size() + S.size() / 2 + 16);
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
        UErrorCode Status = U_ZERO_ERROR;
        const int32_t Len = Map(Mapper, Result.data(), static_cast<int32_t>(Result.size()),
                                S.data(), static_cast<int32_t>(S.size()), &Status);
        // On overflow ICU reports the length it needs, and the second attempt uses exactly that.
        // The missing terminator in an exact fit is only a warning, which U_FAILURE does not
        // count.
        if (Status == U_BUFFER_OVERFLOW_ERROR) {
            Result.resize(static_cast<std::size_t>(Len));
            continue;
        }
        if (U_FAILURE(Status))
            return std::string(S);
        Result.resize(static_cast<std::size_t>(Len));
        return Result;
    }
    return std::string(S);
}

int Sign(int V) {
    return (V > 0) - (V < 0);
}

// The result 0 means undecided as well as equal: it also stands for a missing collator or an ICU
// error. Both callers therefore follow it with a comparison of their own.
int CollatorCompare(std::string_view S1, std::string_view S2, bool CaseSensitive) {
    UCollator* Coll = Collator(CaseSensitive);
    if (!Coll)
        return 0;
    UErrorCode Status = U_ZERO_ERROR;
    const UCollationResult R =
        ucol_strcollUTF8(Coll, S1.data(), static_cast<int32_t>(S1.size()), S2.data(),
                         static_cast<int32_t>(S2.size()), &Status);
    if (U_FAILURE(Status))
        return 0;
    return R == UCOL_LESS ? -1 : (R == UCOL_GREATER ? 1 : 0);
}

// Identifiers (GUIDs, field and range names) are most of what sorted lists
// hold. Made of ASCII letters, digits and '_' they collate as their
// case-folded bytes, with '_' before digits and digits before letters, so the
// collator can be skipped.
bool IsIdentifier(std::string_view S) {
    return std::all_of(S.begin(), S.end(), [](char C) {
        return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
               C == '_';
    });
}

int CompareIdentifiers(std::string_view S1, std::string_view S2) {
    // In ASCII '_' lies above the digits, so it is given key 1 to come first: "A_1" sorts before
    // "A1" because 1 < 0x31.
    const auto Key = [](char C) -> unsigned char {
        return C == '_' ? 1 : static_cast<unsigned char>(AsciiLower(C));
    };
    const std::size_t N = std::min(S1.size(), S2.size());
    for (std::size_t I = 0; I < N; ++I) {
        const unsigned char K1 = Key(S1[I]);
        const unsigned char K2 = Key(S2[I]);
        if (K1 != K2)
            return K1 < K2 ? -1 : 1;
    }
    // With a common beginning the shorter text comes first; at most one of the two terms is 1.
    return (S1.size() > N) - (S2.size() > N);
}

// Folding keys of Pattern, for matching it code point by code point.
std::vector<std::uint32_t> FoldKeys(std::string_view Pattern) {
    std::vector<std::uint32_t> Keys;
    for (std::size_t I = 0; I < Pattern.size();)
        Keys.push_back(FoldKeyNext(Pattern, I));
    return Keys;
}

// End of a case-insensitive match of Keys at S[Pos], or npos.
std::size_t MatchFoldedAt(std::string_view S, std::size_t Pos,
                          const std::vector<std::uint32_t>& Keys) {
    // Pos is a local copy that advances through S, so its final value is the end of the match. The
    // matched part may differ in byte length from the pattern. With no keys the match is empty and
    // ends where it began.
    for (std::uint32_t Key : Keys) {
        if (Pos >= S.size() || FoldKeyNext(S, Pos) != Key)
            return std::string_view::npos;
    }
    return Pos;
}

} // namespace

std::string RemoveDigitGroupSpaces(std::string_view S) {
    std::string Compact;
    Compact.reserve(S.size());
    for (size_t I = 0; I < S.size(); ++I) {
        const char C = S[I];
        if (C == ' ' || C == '\t')
            continue;
        if (C == '\xC2' && I + 1 < S.size() && S[I + 1] == '\xA0') {
            ++I;
            continue;
        }
        if (C == '\xE2' && I + 2 < S.size() && S[I + 1] == '\x80' && S[I + 2] == '\xAF') {
            I += 2;
            continue;
        }
        Compact += C;
    }
    return Compact;
}

std::string Trim(std::string_view S) {
    // The temporary from TrimRight lives until the full expression ends, and TrimLeft returns its
    // own copy, so the view between them does not dangle.
    return TrimLeft(TrimRight(S));
}

std::string TrimLeft(std::string_view S) {
    std::size_t I = 0;
    while (I < S.size() && IsBlank(static_cast<unsigned char>(S[I])))
        ++I;
    return std::string(S.substr(I));
}

std::string TrimRight(std::string_view S) {
    std::size_t N = S.size();
    while (N > 0 && IsBlank(static_cast<unsigned char>(S[N - 1])))
        --N;
    return std::string(S.substr(0, N));
}

// Changes ASCII letters only and leaves the bytes of other characters as they are; AnsiUpperCase
// maps those too.
std::string UpperCase(std::string_view S) {
    std::string Result(S);
    std::transform(Result.begin(), Result.end(), Result.begin(), AsciiUpper);
    return Result;
}

std::string LowerCase(std::string_view S) {
    std::string Result(S);
    std::transform(Result.begin(), Result.end(), Result.begin(), AsciiLower);
    return Result;
}

std::string AnsiUpperCase(std::string_view S) {
    return MapCase(S, ucasemap_utf8ToUpper, AsciiUpper);
}

std::string AnsiLowerCase(std::string_view S) {
    return MapCase(S, ucasemap_utf8ToLower, AsciiLower);
}

std::string FoldCase(std::string_view S) {
    std::string Result;
    FoldCaseTo(S, Result);
    return Result;
}

// S must not view Result's own storage, which is overwritten and shortened while S is still being
// read. Earlier content of Result is discarded, but its capacity can be reused by a caller folding
// many strings.
void FoldCaseTo(std::string_view S, std::string& Result) {
    // The ASCII head is lowered in place; the rest is decoded and folded.
    std::size_t I = 0;
    Result.resize(S.size());
    char* const Out = Result.data();
    for (; I < S.size() && static_cast<unsigned char>(S[I]) < 0x80; ++I)
        Out[I] = AsciiLower(S[I]);
    Result.resize(I);
    while (I < S.size()) {
        const unsigned char B = static_cast<unsigned char>(S[I]);
        if (B < 0x80) {
            Result += AsciiLower(static_cast<char>(B));
            ++I;
            continue;
        }
        const std::uint32_t Key = FoldKeyNext(S, I);
        // Keys from 0x110000 up carry a malformed byte, which goes out raw. Utf8Append would turn
        // it into the replacement character and make different bad bytes equal.
        if (Key >= 0x110000u)
            Result += static_cast<char>(Key - 0x110000u);
        else
            Utf8Append(Result, static_cast<char32_t>(Key));
    }
}

int CompareStr(std::string_view S1, std::string_view S2) {
    // string_view::compare promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return Sign(S1.compare(S2));
}

int CompareText(std::string_view S1, std::string_view S2) {
    // The two positions move separately because characters that fold alike can differ in byte
    // length: the Kelvin sign takes three bytes and folds to the one-byte "k".
    std::size_t I = 0;
    std::size_t J = 0;
    while (I < S1.size() && J < S2.size()) {
        const std::uint32_t K1 = FoldKeyNext(S1, I);
        const std::uint32_t K2 = FoldKeyNext(S2, J);
        if (K1 != K2)
            return K1 < K2 ? -1 : 1;
    }
    return (I < S1.size()) - (J < S2.size());
}

bool SameText(std::string_view S1, std::string_view S2) {
    // The shortcut needs both texts to be ASCII; only then do unequal bytes after lowering, or
    // matching sizes, settle the question. Everything else is compared by code point.
    if (S1.size() == S2.size() && IsAscii(S1) && IsAscii(S2))
        return std::equal(S1.begin(), S1.end(), S2.begin(),
                          [](char A, char B) { return AsciiLower(A) == AsciiLower(B); });
    return CompareText(S1, S2) == 0;
}

int AnsiCompareStr(std::string_view S1, std::string_view S2) {
    if (S1 == S2)
        return 0;
    // Case counts only after the whole texts tie without it, so "aB" comes before "Ac" by its
    // second letter. The loop may index S2 by S1's size because a zero result implies equal
    // lengths.
    if (IsIdentifier(S1) && IsIdentifier(S2)) {
        const int R = CompareIdentifiers(S1, S2);
        if (R != 0)
            return R;
        // Equal but for case: the first difference decides, small letter first.
        for (std::size_t I = 0; I < S1.size(); ++I) {
            if (S1[I] != S2[I])
                return S1[I] >= 'a' ? -1 : 1;
        }
        return 0;
    }
    const int R = CollatorCompare(S1, S2, true);
    // Texts that the collator ties are ordered by their bytes, so 0 comes back only for identical
    // strings and sorting has a fixed order.
    return R != 0 ? R : CompareStr(S1, S2);
}

int AnsiCompareText(std::string_view S1, std::string_view S2) {
    if (S1 == S2)
        return 0;
    if (IsIdentifier(S1) && IsIdentifier(S2))
        return CompareIdentifiers(S1, S2);
    const int R = CollatorCompare(S1, S2, false);
    // The folded comparison separates texts that differ only in characters the collator ignores,
    // and supplies the whole order when there is no collator.
    return R != 0 ? R : CompareText(S1, S2);
}

bool AnsiSameStr(std::string_view S1, std::string_view S2) {
    return S1 == S2;
}

bool AnsiSameText(std::string_view S1, std::string_view S2) {
    return SameText(S1, S2);
}

std::string StringReplace(std::string_view S, std::string_view OldPattern,
                          std::string_view NewPattern, TReplaceFlags Flags) {
    // An empty pattern would match at Done without moving it, and the loop below would never end
    // under rfReplaceAll.
    if (OldPattern.empty())
        return std::string(S);
    const bool All = Flags.Contains(rfReplaceAll);
    std::string Result;
    Result.reserve(S.size());
    // Done is the end of the input already copied. Each match appends the untouched stretch before
    // it and then the replacement, which is not searched again: "aaa" with "aa" replaced by "b"
    // gives "ba".
    std::size_t Done = 0;
    if (!Flags.Contains(rfIgnoreCase)) {
        for (std::size_t At = S.find(OldPattern); At != std::string_view::npos;
             At = S.find(OldPattern, Done)) {
            Result.append(S.substr(Done, At - Done)).append(NewPattern);
            Done = At + OldPattern.size();
            if (!All)
                break;
        }
        return Result.append(S.substr(Done));
    }
    const std::vector<std::uint32_t> Keys = FoldKeys(OldPattern);
    for (std::size_t At = 0; At < S.size();) {
        const std::size_t End = MatchFoldedAt(S, At, Keys);
        if (End == std::string_view::npos) {
            // Called only to move At past one whole code point, so that no match is tried in the
            // middle of a character.
            FoldKeyNext(S, At);
            continue;
        }
        Result.append(S.substr(Done, At - Done)).append(NewPattern);
        Done = At = End;
        if (!All)
            break;
    }
    return Result.append(S.substr(Done));
}

int Pos(std::string_view Sub, std::string_view S) {
    return PosEx(Sub, S, 1);
}

int PosEx(std::string_view Sub, std::string_view S, int Offset) {
    // Offset and the result are byte positions counted from 1, with 0 for not found. PosEx("b",
    // "abcb", 3) searches from index 2, finds index 3 and returns 4.
    if (Sub.empty() || Offset < 1 || static_cast<std::size_t>(Offset) > S.size())
        return 0;
    const std::size_t At = S.find(Sub, static_cast<std::size_t>(Offset - 1));
    return At == std::string_view::npos ? 0 : static_cast<int>(At + 1);
}

bool StartsText(std::string_view ASubText, std::string_view AText) {
    // Matching stops at the first differing key, so the rest of AText is not folded. An empty
    // ASubText matches any text.
    return MatchFoldedAt(AText, 0, FoldKeys(ASubText)) != std::string_view::npos;
}

bool EndsText(std::string_view ASubText, std::string_view AText) {
    // Both texts are folded first, since folding can change byte lengths and the start of the
    // suffix could not be counted back in the raw text.
    const std::string Sub = FoldCase(ASubText);
    const std::string Text = FoldCase(AText);
    return Text.size() >= Sub.size() &&
           Text.compare(Text.size() - Sub.size(), Sub.size(), Sub) == 0;
}

bool ContainsText(std::string_view AText, std::string_view ASubText) {
    return FoldCase(AText).find(FoldCase(ASubText)) != std::string::npos;
}

bool StartsStr(std::string_view ASubText, std::string_view AText) {
    return AText.starts_with(ASubText);
}

bool EndsStr(std::string_view ASubText, std::string_view AText) {
    return AText.ends_with(ASubText);
}

bool ContainsStr(std::string_view AText, std::string_view ASubText) {
    return AText.find(ASubText) != std::string_view::npos;
}

// Pos must be below S.size() on entry. A malformed byte yields ReplacementChar and moves Pos by
// one, so a broken sequence may give several of them.
char32_t Utf8Next(std::string_view S, std::size_t& Pos) {
    char32_t C = 0;
    const std::size_t Len = DecodeAt(S, Pos, C);
    if (Len == 0) {
        ++Pos;
        return ReplacementChar;
    }
    Pos += Len;
    return C;
}

void Utf8Append(std::string& Dest, char32_t C) {
    // Surrogates and values above U+10FFFF have no UTF-8 form; replacing them first keeps the
    // appended bytes well formed.
    if (C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))
        C = ReplacementChar;
    if (C < 0x80) {
        Dest += static_cast<char>(C);
    } else if (C < 0x800) {
        // The reverse of DecodeAt: U+0416 gives 0xC0 | 0x10 = D0 and 0x80 | 0x16 = 96.
        Dest += static_cast<char>(0xC0 | (C >> 6));
        Dest += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Dest += static_cast<char>(0xE0 | (C >> 12));
        Dest += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Dest += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Dest += static_cast<char>(0xF0 | (C >> 18));
        Dest += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Dest += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Dest += static_cast<char>(0x80 | (C & 0x3F));
    }
}

int Utf8Length(std::string_view S) {
    // Steps as Utf8Next does: a byte that starts no valid sequence is one character.
    int N = 0;
    char32_t C = 0;
    for (std::size_t I = 0; I < S.size(); ++N) {
        const std::size_t Len =
            static_cast<unsigned char>(S[I]) < 0x80 ? 1 : DecodeAt(S, I, C);
        I += Len == 0 ? 1 : Len;
    }
    return N;
}

// Index counts code points from 0, unlike the byte positions of PosEx; a negative one acts as 0.
// Both loops stop at the end of S, so too large an Index gives an empty string and too large a
// Count the remainder. In three two-byte letters, Index 1 and Count 1 cut bytes 2 to 4.
std::string Utf8Copy(std::string_view S, int Index, int Count) {
    if (Count <= 0)
        return {};
    std::size_t Begin = 0;
    for (int I = 0; I < Index && Begin < S.size(); ++I)
        Utf8Next(S, Begin);
    std::size_t End = Begin;
    for (int I = 0; I < Count && End < S.size(); ++I)
        Utf8Next(S, End);
    return std::string(S.substr(Begin, End - Begin));
}

std::u32string Utf8ToUtf32(std::string_view S) {
    std::u32string Result;
    // One code point per byte is the upper bound, so the appends below need no further allocation.
    Result.reserve(S.size());
    for (std::size_t I = 0; I < S.size();)
        Result += Utf8Next(S, I);
    return Result;
}

std::string Utf32ToUtf8(std::u32string_view S) {
    std::string Result;
    Result.reserve(S.size());
    for (char32_t C : S)
        Utf8Append(Result, C);
    return Result;
}

std::string QuotedStr(std::string_view S) {
    return AnsiQuotedStr(S, '\'');
}

std::string AnsiQuotedStr(std::string_view S, char Quote) {
    std::string Result;
    Result.reserve(S.size() + 2);
    Result += Quote;
    for (char C : S) {
        // Quotes inside the text are doubled, which lets AnsiExtractQuotedStr tell them from the
        // closing one: it's becomes 'it''s'.
        Result += C;
        if (C == Quote)
            Result += Quote;
    }
    Result += Quote;
    return Result;
}

std::string AnsiDequotedStr(std::string_view S, char Quote) {
    if (S.empty() || S.front() != Quote)
        return std::string(S);
    // The extraction reads up to a terminating zero, which a string_view need not have, so it
    // works on a copy. Text after the closing quote is dropped.
    const std::string Text(S);
    const char* P = Text.c_str();
    return AnsiExtractQuotedStr(P, Quote);
}

// P is moved for the caller: past the closing quote, or to the terminating zero if none closes the
// text. When P is null or not at a quote, it stays put and the result is empty. From 'a''b'c the
// result is a'b and P is left at c.
std::string AnsiExtractQuotedStr(const char*& P, char Quote) {
    std::string Result;
    if (P == nullptr || *P != Quote)
        return Result;
    ++P;
    for (;;) {
        const char* Start = P;
        while (*P != '\0' && *P != Quote)
            ++P;
        Result.append(Start, P);
        if (*P == '\0')
            return Result;
        // At a quote: a doubled one is text, a single one closes.
        ++P;
        if (*P != Quote)
            return Result;
        Result += Quote;
        ++P;
    }
}
