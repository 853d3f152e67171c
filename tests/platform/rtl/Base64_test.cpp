/*
 * Checks EncodeBase64 and DecodeBase64 against fixed tables, malformed text and random data. The
 * tables pair raw bytes with their text, and Bytes turns a string into the byte vector that
 * decoding returns, so the two can be compared. The random test feeds the encoder's output back to
 * the decoder, first as one line and then broken into CRLF lines.
 */
#include "platform/rtl/Base64.h"

#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(Base64, StandardVectors) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\x00\x00", 3), "AAAA"},
        {"\xFB\xFF\xBF", "+/+/"},
        {"Бюджет", "0JHRjtC00LbQtdGC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EncodeBase64(c.bytes), c.text);
        // The temporary vector lives until the whole expression ends, so the span stays valid
        // during the call.
        EXPECT_EQ(EncodeBase64(std::span<const uint8_t>(Bytes(c.bytes))), c.text);
        EXPECT_EQ(DecodeBase64(c.text), Bytes(c.bytes));
    }
}

TEST(Base64, DecodingIgnoresWhitespaceAndMissingPadding) {
    const struct {
        const char* name;
        std::string text;
        std::string bytes;
    } cases[] = {
        {"CRLF line breaks", "Zm9v\r\nYmFy\r\n", "foobar"},
        {"LF every few characters", "Zm\n9v\nYg\n==", "foob"},
        {"blanks and tabs", " Zm9v YmE= \t", "fooba"},
        {"whitespace inside the padding", "Zg= =", "f"},
        {"no padding, two digits", "Zg", "f"},
        {"no padding, three digits", "Zm8", "fo"},
        {"only whitespace", " \r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeBase64(c.text), Bytes(c.bytes));
    }
}

TEST(Base64, InvalidTextRaisesAConversionError) {
    // The NUL case passes its length, 9, because a string built from the literal alone would stop
    // at the NUL and leave the valid "Zm9v".
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"character outside the alphabet", "Zm9v!mFy"},
        {"URL-safe alphabet", "Zm9v-_8="},
        {"Cyrillic letter", "Zm9vЖ"},
        {"NUL byte", std::string("Zm9v\0YmFy", 9)},
        {"data after padding", "Zg==Zg=="},
        {"padding too early", "Z==="},
        {"padding at the start", "=Zm9"},
        {"too much padding", "Zm8=="},
        {"single digit left over", "Zm9vY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(DecodeBase64(c.text), EConvertError);
    }
    // Positions count from zero: "Zm9v" fills 0 to 3, so the "!" is at 4.
    EXPECT_THAT(
        [&] { DecodeBase64("Zm9v!"); },
        testing::ThrowsMessage<EConvertError>("Invalid character in base64 text at position 4"));
}

TEST(Base64, RandomBytesRoundTrip) {
    // The fixed seed gives the same bytes on every run, so a failing length can be reproduced.
    std::mt19937 random(7);
    for (size_t n = 0; n < 300; ++n) {
        std::vector<uint8_t> bytes(n);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(random());
        const std::string text = EncodeBase64(bytes);
        // Padding fills the last group of four: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
        ASSERT_EQ(text.size(), (n + 2) / 3 * 4);
        ASSERT_EQ(DecodeBase64(text), bytes) << n;
        // Line breaks every 76 characters, as other writers insert them.
        std::string wrapped;
        for (size_t i = 0; i < text.size(); i += 76)
            wrapped += text.substr(i, 76) + "\r\n";
        ASSERT_EQ(DecodeBase64(wrapped), bytes) << n;
    }
}

} // namespace
