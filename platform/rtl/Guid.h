#pragma once
// Globally unique identifiers of classes, interfaces and records: the 16-byte
// value with the runtime's braced text form.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct TGUID {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    uint8_t D4[8] = {};

    friend bool operator==(const TGUID&, const TGUID&) = default;
    friend auto operator<=>(const TGUID&, const TGUID&) = default;
};

inline constexpr TGUID GUID_NULL{};

// A fresh random identifier (version 4).
TGUID CreateGUID();

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
std::string GUIDToString(const TGUID& Guid);

// Reads the braced form (either case); EConvertError "'...' is not a valid
// GUID value" on any other text.
TGUID StringToGUID(std::string_view S);
bool TryStringToGUID(std::string_view S, TGUID& Guid);

namespace GuidDetail {

constexpr int HexValue(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

// Count hex digits at S[Pos]; false on a character that is not one.
constexpr bool ReadHex(std::string_view S, std::size_t Pos, int Count, uint32_t& Value) {
    Value = 0;
    for (int I = 0; I < Count; ++I) {
        const int Digit = HexValue(S[Pos + I]);
        if (Digit < 0)
            return false;
        Value = (Value << 4) | uint32_t(Digit);
    }
    return true;
}

// The braced form read into Guid, which is left alone on any other text.
// constexpr so that identifiers written in the code can be read at compile time.
constexpr bool ParseBraced(std::string_view S, TGUID& Guid) {
    if (S.size() != 38 || S[0] != '{' || S[37] != '}' || S[9] != '-' || S[14] != '-' ||
        S[19] != '-' || S[24] != '-')
        return false;
    uint32_t D1 = 0, D2 = 0, D3 = 0;
    if (!ReadHex(S, 1, 8, D1) || !ReadHex(S, 10, 4, D2) || !ReadHex(S, 15, 4, D3))
        return false;
    TGUID G;
    G.D1 = D1;
    G.D2 = uint16_t(D2);
    G.D3 = uint16_t(D3);
    constexpr std::size_t BytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int I = 0; I < 8; ++I) {
        uint32_t Byte = 0;
        if (!ReadHex(S, BytePos[I], 2, Byte))
            return false;
        G.D4[I] = uint8_t(Byte);
    }
    Guid = G;
    return true;
}

} // namespace GuidDetail

inline bool IsEqualGUID(const TGUID& A, const TGUID& B) {
    return A == B;
}

template <> struct std::hash<TGUID> {
    std::size_t operator()(const TGUID& G) const noexcept {
        uint64_t H = (uint64_t(G.D1) << 32) | (uint64_t(G.D2) << 16) | G.D3;
        uint64_t L = 0;
        for (uint8_t B : G.D4)
            L = (L << 8) | B;
        return std::hash<uint64_t>{}(H ^ (L * 0x9E3779B97F4A7C15ull));
    }
};
