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
