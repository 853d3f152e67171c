/*
 * Computes and checks the two password hashes a protected sheet can carry: a 16-bit legacy hash
 * and a salted, iterated SHA-512. Both work on the UTF-16 units of the password, so the UTF-8 text
 * is converted first. SetPassword writes only the legacy form, while CheckPassword recomputes
 * whichever stored form applies and compares the results. No state is kept between calls; it all
 * lives in the XlsxSheetProtection passed in.
 */
#include "platform/excel/XlsxProtection.h"

#include "platform/excel/Sha512.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <vector>

namespace XlsxProtection {

namespace {

std::u16string ToUtf16(std::string_view Text)
{
    std::u16string Units;
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        const char32_t C = Utf8Next(Text, Pos);
        // Above U+FFFF a character takes two units: U+1F600 leaves 0xF600, whose upper bits give
        // 0xD83D and lower ten bits 0xDE00.
        if (C >= 0x10000) {
            Units += static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10));
            Units += static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF));
        } else {
            Units += static_cast<char16_t>(C);
        }
    }
    return Units;
}

bool ParseHex(std::string_view Text, uint32_t& Value)
{
    // Eight digits are the most that 32 bits hold, so Value cannot overflow below.
    if (Text.empty() || Text.size() > 8)
        return false;
    Value = 0;
    for (const char C : Text) {
        uint32_t D;
        if (C >= '0' && C <= '9')
            D = C - '0';
        else if (C >= 'A' && C <= 'F')
            D = C - 'A' + 10;
        else if (C >= 'a' && C <= 'f')
            D = C - 'a' + 10;
        else
            return false;
        Value = Value * 16 + D;
    }
    return true;
}

bool IsSha512(std::string_view Name)
{
    return SameText(Name, "SHA-512") || SameText(Name, "SHA512");
}

} // namespace

uint16_t LegacyHash(std::string_view Password)
{
    const std::u16string Units = ToUtf16(Password);
    uint32_t Hash = 0;
    // Units are folded from last to first, and the 15-bit value is rotated left by one before each
    // byte goes in. For "a", 0x61 rotates to 0xC2, the length makes it 0xC3 and the constant gives
    // 0xCE88.
    for (auto It = Units.rbegin(); It != Units.rend(); ++It) {
        const uint8_t Low = static_cast<uint8_t>(*It & 0xFF);
        const uint8_t Byte = Low != 0 ? Low : static_cast<uint8_t>(*It >> 8);
        Hash = ((Hash >> 14) & 0x01) | ((Hash << 1) & 0x7FFF);
        Hash ^= Byte;
    }
    Hash = ((Hash >> 14) & 0x01) | ((Hash << 1) & 0x7FFF);
    Hash ^= static_cast<uint32_t>(Units.size());
    Hash ^= 0xCE4B;
    return static_cast<uint16_t>(Hash);
}

std::string LegacyHashText(uint16_t Hash)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string Text(4, '0');
    // Filling from the right keeps leading zeros, so 0xA3 becomes "00A3".
    for (int I = 3; I >= 0; --I, Hash >>= 4)
        Text[I] = Digits[Hash & 0xF];
    return Text;
}

std::string Sha512Hash(std::string_view Password, std::span<const uint8_t> Salt, uint32_t SpinCount)
{
    const std::u16string Units = ToUtf16(Password);
    std::vector<uint8_t> Bytes;
    Bytes.reserve(Units.size() * 2);
    for (const char16_t U : Units) {
        Bytes.push_back(static_cast<uint8_t>(U & 0xFF));
        Bytes.push_back(static_cast<uint8_t>(U >> 8));
    }
    Sha512 First;
    First.Update(Salt);
    First.Update(Bytes);
    Sha512::TDigest Hash = First.Final();
    for (uint32_t I = 0; I < SpinCount; ++I) {
        const uint8_t Iterator[4] = {static_cast<uint8_t>(I), static_cast<uint8_t>(I >> 8),
                                     static_cast<uint8_t>(I >> 16), static_cast<uint8_t>(I >> 24)};
        Sha512 Next;
        Next.Update(Hash);
        Next.Update(Iterator);
        Hash = Next.Final();
    }
    return EncodeBase64(std::span<const uint8_t>(Hash));
}

void SetPassword(XlsxSheetProtection& Protection, std::string_view Password)
{
    // The newer hash has to go, since CheckPassword would let it decide before the legacy one.
    Protection.AlgorithmName.clear();
    Protection.HashValue.clear();
    Protection.SaltValue.clear();
    Protection.SpinCount = 0;
    Protection.Password = Password.empty() ? std::string() : LegacyHashText(LegacyHash(Password));
}

bool HasPassword(const XlsxSheetProtection& Protection)
{
    return !Protection.Password.empty() || !Protection.HashValue.empty();
}

bool CheckPassword(const XlsxSheetProtection& Protection, std::string_view Password)
{
    if (!Protection.HashValue.empty() && IsSha512(Protection.AlgorithmName)) {
        if (Protection.SpinCount > MaxSpinCount)
            return false;
        std::vector<uint8_t> Salt;
        try {
            Salt = DecodeBase64(Protection.SaltValue);
        } catch (const EConvertError&) {
            return false;
        }
        return Sha512Hash(Password, Salt, Protection.SpinCount) == Trim(Protection.HashValue);
    }
    if (!Protection.Password.empty()) {
        uint32_t Stored = 0;
        // Numbers are compared, not text, so a stored "83af" matches as well as "83AF".
        return ParseHex(Protection.Password, Stored) && Stored == LegacyHash(Password);
    }
    return Protection.HashValue.empty();
}

} // namespace XlsxProtection
