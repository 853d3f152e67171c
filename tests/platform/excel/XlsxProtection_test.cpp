// Sheet protection passwords: the legacy 16-bit hash this layer writes and the
// salted SHA-512 hash newer books carry. Expected values come from other
// implementations (openpyxl's hash, Python's hashlib), not from this code.

#include "platform/excel/Sha512.h"
#include "platform/excel/XlsxProtection.h"

#include "platform/rtl/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks password hashing from the bottom up: the SHA-512 digest itself, the two hash forms built
// for sheet protection, and then the check and set operations on a protection record. Hex and
// Bytes only adapt types, turning a digest into lower-case text and a string into a view of its
// bytes. The last two tests show how the record's fields interact: a legacy hash may stand beside
// a newer one, and setting a password replaces both.
std::string Hex(const Sha512::TDigest& Digest)
{
    static const char Digits[] = "0123456789abcdef";
    std::string Text;
    for (const uint8_t B : Digest) {
        // The high half comes first, so 0xCF becomes "cf".
        Text += Digits[B >> 4];
        Text += Digits[B & 0xF];
    }
    return Text;
}

// The view does not own its bytes. A temporary string passed in lives until the end of the full
// expression, which is long enough for a direct call but not for storing the result.
std::span<const uint8_t> Bytes(const std::string& S)
{
    return {reinterpret_cast<const uint8_t*>(S.data()), S.size()};
}

TEST(XlsxProtection, HashesLegacyPasswords)
{
    struct Case {
        const char* password;
        const char* hash;
    };
    // For "a" the single code 61 (hex) rotated left by one bit is C2, XOR with the length 1 gives
    // C3, and XOR with CE4B gives CE88. The last entry is the character U+0100: its low byte is
    // zero, so 1 is used, which rotates to 2, becomes 3 with the length, and ends as CE48.
    const Case cases[] = {
        {"password", "83AF"},
        {"test", "CBEB"},
        {"Secret1", "C266"},
        {"a", "CE88"},
        {"P@ss w0rd!", "F489"},
        {"", "CE4B"},
        // Cyrillic letters are taken by their low byte: "пароль" hashes as "?0@>;L".
        {"пароль", "DB73"},
        // A character whose low byte is zero is taken by its high byte.
        {"\xC4\x80", "CE48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(XlsxProtection::LegacyHashText(XlsxProtection::LegacyHash(c.password)), c.hash);
    }
}

TEST(XlsxProtection, Sha512MatchesTheStandardVectors)
{
    EXPECT_EQ(Hex(Sha512::Of(Bytes(""))),
              "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd"
              "47417a81a538327af927da3e");
    EXPECT_EQ(Hex(Sha512::Of(Bytes("abc"))),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423"
              "643ce80e2a9ac94fa54ca49f");
    // Longer than one block, fed in pieces.
    Sha512 Pieces;
    const std::string A(200, 'a');
    // SHA-512 works on blocks of 128 bytes. The first 7 bytes leave a part-filled block, the next
    // 150 fill it and run 29 bytes into the second, and the last 43 are added to those, so
    // carrying over between calls is covered.
    Pieces.Update(Bytes(A.substr(0, 7)));
    Pieces.Update(Bytes(A.substr(7, 150)));
    Pieces.Update(Bytes(A.substr(157)));
    EXPECT_EQ(Hex(Pieces.Final()),
              "4b11459c33f52a22ee8236782714c150a3b2c60994e9acee17fe68947a3e6789f31e7668394592da7bef827cddca88c4e6f86e4d"
              "f7ed1ae6cba71f3e98faee9f");
}

TEST(XlsxProtection, HashesAsNewerBooksStoreIt)
{
    // Sha512Hash takes the salt as raw bytes, while a book stores it as base64, so it is decoded
    // first. The result comes back as base64, ready to compare with the stored value.
    const std::vector<uint8_t> Salt = DecodeBase64("AQIDBAUGBwgJCgsMDQ4PEA==");
    struct Case {
        const char* password;
        uint32_t spins;
        const char* hash;
    };
    // The Cyrillic password would show up a conversion that copes only with ASCII. Differing spin
    // counts, zero included, show that the count takes part in the result.
    const Case cases[] = {
        {"секрет", 100000,
         "zreZo0jzymuh+SxMoG4uRqaSHX5HpEhrJubiGzZTyFk194/Q93ruuj+brhgO6jd0jd4KJjxjJaGPagIr1bXfxA=="},
        {"password", 1000,
         "P7iwEHVoI4xQWVnCc4MlrPBSrD7fmJ29+xB3xlsxXZE7PqTzouKOISlBFSuI7ujksNtsrpOjKjdWAu6CsN4d0A=="},
        {"", 0, "tMTgRoJr0mGQ0JcV/DH05qcoIE6t0RKQWwixS38VxPOOKbL8VCZaEmMmxb3qZsGwjp5HcjstcAZawSYuzDe/sQ=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(XlsxProtection::Sha512Hash(c.password, Salt, c.spins), c.hash);
    }
}

TEST(XlsxProtection, ChecksPasswords)
{
    // A record left at its defaults holds no hash at all.
    XlsxSheetProtection None;
    XlsxSheetProtection Legacy;
    XlsxProtection::SetPassword(Legacy, "password");
    XlsxSheetProtection Lower;
    // Hash text is compared without regard to case; the hash case table has the same value as
    // "83AF".
    Lower.Password = "83af";
    XlsxSheetProtection Modern;
    Modern.AlgorithmName = "SHA-512";
    Modern.SaltValue = "AQIDBAUGBwgJCgsMDQ4PEA==";
    Modern.SpinCount = 1000;
    Modern.HashValue = "P7iwEHVoI4xQWVnCc4MlrPBSrD7fmJ29+xB3xlsxXZE7PqTzouKOISlBFSuI7ujksNtsrpOjKjdWAu6CsN4d0A==";
    // Only the algorithm differs from Modern, so the right password is refused here because of the
    // algorithm alone.
    XlsxSheetProtection Unknown = Modern;
    Unknown.AlgorithmName = "MD5";
    // With a legacy hash beside the algorithm it does not know, the check falls back to that hash.
    XlsxSheetProtection UnknownWithLegacy = Unknown;
    UnknownWithLegacy.Password = "83AF";
    XlsxSheetProtection Endless = Modern;
    Endless.SpinCount = XlsxProtection::MaxSpinCount + 1;
    XlsxSheetProtection BadSalt = Modern;
    BadSalt.SaltValue = "not base64!";

    struct Case {
        const char* name;
        // A reference, so the records above must outlive the table.
        const XlsxSheetProtection& protection;
        const char* password;
        bool opens;
    };
    // A record without a hash accepts any text, while one whose only hash cannot be evaluated
    // accepts none. The two must not be confused: an unknown algorithm does not count as having no
    // password.
    const Case cases[] = {
        {"no password opens with any", None, "anything", true},
        {"legacy, right", Legacy, "password", true},
        {"legacy, wrong", Legacy, "Password", false},
        {"legacy in lower-case hex", Lower, "password", true},
        {"modern, right", Modern, "password", true},
        {"modern, wrong", Modern, "passwort", false},
        {"unknown algorithm", Unknown, "password", false},
        {"unknown algorithm, legacy beside it", UnknownWithLegacy, "password", true},
        {"spin count beyond the limit", Endless, "password", false},
        {"salt that is not base64", BadSalt, "password", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XlsxProtection::CheckPassword(c.protection, c.password), c.opens);
    }
}

TEST(XlsxProtection, SettingAPasswordDropsTheNewerHash)
{
    XlsxSheetProtection P;
    // Placeholder values are enough, because they are only to be cleared and never evaluated.
    P.AlgorithmName = "SHA-512";
    P.HashValue = "x";
    P.SaltValue = "y";
    P.SpinCount = 100000;
    // All four newer fields have to go together. Left in place, they would describe the old
    // password beside the new legacy hash.
    XlsxProtection::SetPassword(P, "test");
    EXPECT_EQ(P.Password, "CBEB");
    EXPECT_EQ(P.AlgorithmName, "");
    EXPECT_EQ(P.HashValue, "");
    EXPECT_EQ(P.SaltValue, "");
    EXPECT_EQ(P.SpinCount, 0u);
    EXPECT_TRUE(XlsxProtection::HasPassword(P));
    // An empty password removes the protection hash instead of storing the hash of an empty text,
    // so afterwards any password passes.
    XlsxProtection::SetPassword(P, "");
    EXPECT_FALSE(XlsxProtection::HasPassword(P));
    EXPECT_TRUE(XlsxProtection::CheckPassword(P, "whatever"));
}

} // namespace
