/*
 * Escapes text for XML and handles the "_xHHHH_" escapes of string values in both directions.
 * Names, formulas and attribute values go straight to AppendEscaped, which copies unchanged runs
 * and replaces the rest; AppendStringValue first takes out the characters that need a "_xHHHH_"
 * escape and passes the stretches between them to the same function. SequenceLength is the one
 * judge of UTF-8, shared by the escaping and by FirstNonXmlCharacter, so what the check accepts
 * above ASCII is also what the escaping leaves alone. The functions keep no state between calls.
 */
#include "platform/excel/XlsxXmlText.h"

#include "platform/rtl/StrUtils.h"

#include <charconv>

namespace XlsxXmlText {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at S[Pos] (a byte >= 0x80), 0 when malformed.
std::size_t SequenceLength(std::string_view S, std::size_t Pos)
{
    const auto B = [&](std::size_t I) { return static_cast<unsigned char>(S[I]); };
    const unsigned char Lead = B(Pos);
    std::size_t Length;
    char32_t Min;
    char32_t C;
    // C0 and C1 could only start overlong forms and F5 upwards would pass U+10FFFF, so these fall
    // through to 0, as does a continuation byte without a lead. Min is the smallest code point
    // that needs this length.
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
        Min = 0x80;
        C = Lead & 0x1F;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        Min = 0x800;
        C = Lead & 0x0F;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        Min = 0x10000;
        C = Lead & 0x07;
    } else {
        return 0;
    }
    if (Pos + Length > S.size())
        return 0;
    for (std::size_t I = 1; I < Length; ++I) {
        if ((B(Pos + I) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and ends as
        // 0x20AC.
        C = (C << 6) | (B(Pos + I) & 0x3F);
    }
    // Overlong forms, such as E0 80 80 giving 0 where at least 0x800 is required, and surrogates
    // encoded as UTF-8 are malformed even though their bytes have the right shape.
    if (C < Min || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))
        return 0;
    // U+FFFE and U+FFFF are not XML characters.
    if (C == 0xFFFE || C == 0xFFFF)
        return 0;
    return Length;
}

bool IsHex(char C)
{
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f');
}

int HexValue(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return C - 'a' + 10;
}

// "_xHHHH_" at S[Pos]: its code unit, or -1.
int32_t EscapeAt(std::string_view S, std::size_t Pos)
{
    // The length test comes first, so any Pos is allowed, even one at the end of S;
    // DecodeStringValue relies on this when it looks for a second escape.
    if (Pos + 7 > S.size() || S[Pos] != '_' || S[Pos + 1] != 'x' || S[Pos + 6] != '_')
        return -1;
    int32_t V = 0;
    for (std::size_t I = Pos + 2; I < Pos + 6; ++I) {
        if (!IsHex(S[I]))
            return -1;
        V = V * 16 + HexValue(S[I]);
    }
    return V;
}

void AppendHexEscape(std::string& Out, uint32_t Unit)
{
    static const char Digits[] = "0123456789ABCDEF";
    Out += "_x";
    for (int Shift = 12; Shift >= 0; Shift -= 4)
        Out += Digits[(Unit >> Shift) & 0xF];
    Out += '_';
}

// Appends Text escaped for an element (InAttribute false) or an attribute
// value. The characters that stay as they are go in runs, not one by one.
void AppendEscaped(std::string& Out, std::string_view Text, bool InAttribute)
{
    // Run is where the text not yet written begins and Pos is the byte being examined. Whoever
    // replaces a byte must flush first and then set Run behind it, otherwise text is lost or
    // written twice.
    std::size_t Pos = 0;
    std::size_t Run = 0;
    const auto Flush = [&] { Out.append(Text.data() + Run, Pos - Run); };
    while (Pos < Text.size()) {
        const unsigned char C = static_cast<unsigned char>(Text[Pos]);
        if (C >= 0x80) {
            const std::size_t Length = SequenceLength(Text, Pos);
            if (Length != 0) {
                Pos += Length;
                continue;
            }
            Flush();
            Out += Replacement;
            // Only one byte is skipped, so reading resumes at the very next one: E2 82 followed by
            // "A" gives two replacement characters and then the "A".
            Run = ++Pos;
            continue;
        }
        // An XML reader turns a literal tab or line feed in an attribute value into a blank, so
        // there they become references. A carriage return is never kept, because line end
        // normalization would make it a line feed.
        const bool Kept = C >= 0x20 ? C != '&' && C != '<' && C != '>' && (C != '"' || !InAttribute)
                                    : (C == '\n' || C == '\t') && !InAttribute;
        if (Kept) {
            ++Pos;
            continue;
        }
        Flush();
        switch (C) {
        case '&': Out += "&amp;"; break;
        case '<': Out += "&lt;"; break;
        case '>': Out += "&gt;"; break;
        case '"': Out += "&quot;"; break;
        case '\r': Out += "&#13;"; break;
        case '\n': Out += "&#10;"; break;
        case '\t': Out += "&#9;"; break;
        default: break; // other control characters are no XML characters
        }
        Run = ++Pos;
    }
    Flush();
}

} // namespace

std::size_t FirstNonXmlCharacter(std::string_view Text)
{
    for (std::size_t Pos = 0; Pos < Text.size();) {
        const unsigned char C = static_cast<unsigned char>(Text[Pos]);
        if (C >= 0x80) {
            const std::size_t Length = SequenceLength(Text, Pos);
            if (Length == 0)
                return Pos;
            Pos += Length;
        } else if (C < 0x20 && C != '\t' && C != '\n' && C != '\r') {
            return Pos;
        } else {
            ++Pos;
        }
    }
    return std::string_view::npos;
}

void AppendText(std::string& Out, std::string_view Text)
{
    AppendEscaped(Out, Text, false);
}

void AppendAttribute(std::string& Out, std::string_view Name, std::string_view Value)
{
    Out += ' ';
    Out += Name;
    Out += "=\"";
    AppendEscaped(Out, Value, true);
    Out += '"';
}

void AppendAttribute(std::string& Out, std::string_view Name, int64_t Value)
{
    char Digits[24];
    // The longest value, the lowest int64_t, takes 20 characters. to_chars writes no terminating
    // zero, so the end pointer bounds the append.
    const auto End = std::to_chars(Digits, Digits + sizeof Digits, Value).ptr;
    Out += ' ';
    Out += Name;
    Out += "=\"";
    Out.append(Digits, End);
    Out += '"';
}

void AppendStringValue(std::string& Out, std::string_view Text)
{
    std::size_t Pos = 0;
    std::size_t Plain = 0;
    const auto Flush = [&](std::size_t Upto) {
        if (Upto > Plain)
            AppendEscaped(Out, Text.substr(Plain, Upto - Plain), false);
    };
    while (Pos < Text.size()) {
        const unsigned char C = static_cast<unsigned char>(Text[Pos]);
        if (C < 0x20 && C != '\t' && C != '\n') {
            Flush(Pos);
            AppendHexEscape(Out, C);
            Plain = ++Pos;
        } else if (C == '_' && EscapeAt(Text, Pos) >= 0) {
            Flush(Pos);
            Out += "_x005F";
            // Plain stays on the underscore, so it goes out with the next stretch and closes the
            // guard: "_x0041_" becomes "_x005F_x0041_". Pos moves by just one, so an escape that
            // shares an underscore with this one, as in "_x0041_x0042_", is found and guarded too.
            Plain = Pos;
            // U+FFFE and U+FFFF are caught here in their UTF-8 form, EF BF BE and EF BF BF, since
            // AppendEscaped would treat them as malformed and lose them.
            ++Pos;
        } else if (C == 0xEF && Pos + 2 < Text.size() && static_cast<unsigned char>(Text[Pos + 1]) == 0xBF &&
                   (static_cast<unsigned char>(Text[Pos + 2]) == 0xBE ||
                    static_cast<unsigned char>(Text[Pos + 2]) == 0xBF)) {
            Flush(Pos);
            AppendHexEscape(Out, static_cast<unsigned char>(Text[Pos + 2]) == 0xBE ? 0xFFFE : 0xFFFF);
            Plain = Pos += 3;
        } else {
            ++Pos;
        }
    }
    Flush(Pos);
}

std::string DecodeStringValue(std::string_view Text)
{
    if (Text.find("_x") == std::string_view::npos)
        return std::string(Text);
    std::string Out;
    Out.reserve(Text.size());
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        const int32_t Unit = Text[Pos] == '_' ? EscapeAt(Text, Pos) : -1;
        if (Unit < 0) {
            Out += Text[Pos++];
            continue;
        }
        Pos += 7;
        char32_t C = static_cast<char32_t>(Unit);
        // An escape holds one UTF-16 unit, so a character above U+FFFF takes two. "_xD83D__xDE00_"
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (C >= 0xD800 && C <= 0xDBFF) {
            const int32_t Low = EscapeAt(Text, Pos);
            if (Low >= 0xDC00 && Low <= 0xDFFF) {
                C = 0x10000 + ((C - 0xD800) << 10) + (static_cast<char32_t>(Low) - 0xDC00);
                Pos += 7;
            } else {
                // A high surrogate without its partner becomes U+FFFD, and Pos stays behind it, so
                // whatever follows is decoded on its own.
                C = 0xFFFD;
            }
        } else if (C >= 0xDC00 && C <= 0xDFFF) {
            C = 0xFFFD;
        }
        Utf8Append(Out, C);
    }
    return Out;
}

bool NeedsSpacePreserved(std::string_view Text)
{
    if (Text.empty())
        return false;
    const auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; };
    return Blank(Text.front()) || Blank(Text.back()) || Text.find('\n') != std::string_view::npos ||
           Text.find('\t') != std::string_view::npos || Text.find("  ") != std::string_view::npos;
}

void AppendNumber(std::string& Out, double Value)
{
    char Digits[32];
    // Without a format or precision, to_chars gives the shortest text that restores the same
    // double, and it ignores the locale, so the decimal separator is a point.
    char* End = std::to_chars(Digits, Digits + sizeof Digits, Value).ptr;
    for (char* P = Digits; P != End; ++P)
        if (*P == 'e')
            *P = 'E';
    Out.append(Digits, End);
}

} // namespace XlsxXmlText
