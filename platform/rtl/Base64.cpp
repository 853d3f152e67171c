/*
 * Turns bytes into base64 text and back, three bytes to four digits. Encoding fills a string of
 * the final size in place. Decoding looks each character up in a table made at compile time and
 * has two paths: a quick one for runs of four digits, and a character by character one that deals
 * with whitespace, padding and errors, then hands back to the quick one at a group boundary.
 */
#include "platform/rtl/Base64.h"

#include "platform/rtl/Exceptions.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Decode table: 0..63 a digit, then the classes below.
constexpr uint8_t kSkip = 64;
constexpr uint8_t kPad = 65;
constexpr uint8_t kBad = 255;

// Entries start as bad, so a character that is not named here is rejected.
constexpr std::array<uint8_t, 256> MakeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (auto& entry : table)
        entry = kBad;
    for (uint8_t i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = i;
    for (char c : {' ', '\t', '\r', '\n', '\f', '\v'})
        table[static_cast<uint8_t>(c)] = kSkip;
    table[static_cast<uint8_t>('=')] = kPad;
    return table;
}

constexpr std::array<uint8_t, 256> kDecode = MakeDecodeTable();

[[noreturn]] void Fail(const char* what, size_t position) {
    throw EConvertError(std::string(what) + " in base64 text at position " +
                        std::to_string(position));
}

} // namespace

std::string EncodeBase64(std::span<const uint8_t> bytes) {
    const size_t n = bytes.size();
    // The size is rounded up to whole groups and prefilled with '=', so the tail below writes just
    // its digits and the padding is already there: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    std::string out((n + 2) / 3 * 4, '=');
    const uint8_t* s = bytes.data();
    char* p = out.data();
    size_t i = 0;
    for (; i + 3 <= n; i += 3, p += 4) {
        const uint32_t v = (uint32_t{s[i]} << 16) | (uint32_t{s[i + 1]} << 8) | s[i + 2];
        p[0] = kAlphabet[v >> 18];
        p[1] = kAlphabet[(v >> 12) & 63];
        p[2] = kAlphabet[(v >> 6) & 63];
        p[3] = kAlphabet[v & 63];
    }
    // One byte left gives two digits, two bytes give three. "M" (77) gives 19 and 16, so "TQ==".
    if (n - i == 1) {
        const uint32_t v = uint32_t{s[i]} << 16;
        p[0] = kAlphabet[v >> 18];
        p[1] = kAlphabet[(v >> 12) & 63];
    } else if (n - i == 2) {
        const uint32_t v = (uint32_t{s[i]} << 16) | (uint32_t{s[i + 1]} << 8);
        p[0] = kAlphabet[v >> 18];
        p[1] = kAlphabet[(v >> 12) & 63];
        p[2] = kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::string EncodeBase64(std::string_view bytes) {
    return EncodeBase64(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> DecodeBase64(std::string_view text) {
    std::vector<uint8_t> out;
    // The extra 2 covers an unpadded tail: 7 digits reserve 3 + 2 = 5 bytes, just what they decode
    // to.
    out.reserve(text.size() / 4 * 3 + 2);
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    uint32_t acc = 0;
    int count = 0; // digits of the current group
    int pads = 0;  // '=' seen; once there, only whitespace and the rest of the padding may follow
    size_t i = 0;
    while (i < n) {
        // Whole groups of four digits, the common case.
        if (count == 0 && pads == 0) {
            while (i + 4 <= n) {
                const uint8_t a = kDecode[s[i]], b = kDecode[s[i + 1]], c = kDecode[s[i + 2]],
                              d = kDecode[s[i + 3]];
                // The skip, pad and bad classes all have bit 6 set and digits do not, so one test
                // of the OR finds a non-digit among the four. Nothing has been consumed then, and
                // the slower path takes over from the same position.
                if ((a | b | c | d) >= 64)
                    break;
                const uint32_t v =
                    (uint32_t{a} << 18) | (uint32_t{b} << 12) | (uint32_t{c} << 6) | d;
                out.push_back(static_cast<uint8_t>(v >> 16));
                out.push_back(static_cast<uint8_t>(v >> 8));
                out.push_back(static_cast<uint8_t>(v));
                i += 4;
            }
            if (i >= n)
                break;
        }
        const uint8_t c = kDecode[s[i]];
        if (c < 64) {
            if (pads > 0)
                Fail("Data after padding", i);
            // acc gathers six bits a digit and is emptied at four digits, so it holds at most 24
            // bits.
            acc = (acc << 6) | c;
            if (++count == 4) {
                out.push_back(static_cast<uint8_t>(acc >> 16));
                out.push_back(static_cast<uint8_t>(acc >> 8));
                out.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                count = 0;
            }
        } else if (c == kPad) {
            // Padding can follow two or three digits and fill the group up to four: after "TQ" two
            // '=' pass and a third fails. Fewer are accepted.
            if (count < 2 || count + pads >= 4)
                Fail("Misplaced padding", i);
            ++pads;
        } else if (c == kBad) {
            Fail("Invalid character", i);
        }
        ++i;
    }
    // A single digit carries six bits, less than one byte.
    if (count == 1)
        Fail("Incomplete final group", n);
    if (count >= 2) {
        // Moves a short group to where a full one would have its bits. "TQ" is 19 * 64 + 16 =
        // 1232; shifted left by 12 and right by 16 it is 77, the byte "M".
        acc <<= 6 * (4 - count);
        out.push_back(static_cast<uint8_t>(acc >> 16));
        if (count == 3)
            out.push_back(static_cast<uint8_t>(acc >> 8));
    }
    return out;
}
