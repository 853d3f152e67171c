#include "platform/rtl/Guid.h"

#include "platform/rtl/Exceptions.h"

#include <cstdio>
#include <mutex>
#include <random>

namespace {

int HexValue(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

// Reads Count hex digits at S[Pos] into Value; false on a non-hex character.
bool ReadHex(std::string_view S, std::size_t Pos, int Count, uint64_t& Value) {
    Value = 0;
    for (int I = 0; I < Count; ++I) {
        const int V = HexValue(S[Pos + I]);
        if (V < 0)
            return false;
        Value = (Value << 4) | uint64_t(V);
    }
    return true;
}

} // namespace

TGUID CreateGUID() {
    static std::mutex Lock;
    static std::mt19937_64 Engine{[] {
        std::random_device Device;
        std::seed_seq Seed{Device(), Device(), Device(), Device(),
                           Device(), Device(), Device(), Device()};
        return std::mt19937_64(Seed);
    }()};
    uint64_t Hi, Lo;
    {
        std::lock_guard<std::mutex> Guard(Lock);
        Hi = Engine();
        Lo = Engine();
    }
    TGUID G;
    G.D1 = uint32_t(Hi >> 32);
    G.D2 = uint16_t(Hi >> 16);
    G.D3 = uint16_t((Hi & 0x0FFF) | 0x4000);
    for (int I = 0; I < 8; ++I)
        G.D4[I] = uint8_t(Lo >> (56 - 8 * I));
    G.D4[0] = uint8_t((G.D4[0] & 0x3F) | 0x80);
    return G;
}

std::string GUIDToString(const TGUID& G) {
    char Buffer[40];
    std::snprintf(Buffer, sizeof Buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  unsigned(G.D1), unsigned(G.D2), unsigned(G.D3), G.D4[0], G.D4[1], G.D4[2],
                  G.D4[3], G.D4[4], G.D4[5], G.D4[6], G.D4[7]);
    return Buffer;
}

bool TryStringToGUID(std::string_view S, TGUID& Guid) {
    if (S.size() != 38 || S[0] != '{' || S[37] != '}' || S[9] != '-' || S[14] != '-' ||
        S[19] != '-' || S[24] != '-')
        return false;
    TGUID G;
    uint64_t V;
    if (!ReadHex(S, 1, 8, V))
        return false;
    G.D1 = uint32_t(V);
    if (!ReadHex(S, 10, 4, V))
        return false;
    G.D2 = uint16_t(V);
    if (!ReadHex(S, 15, 4, V))
        return false;
    G.D3 = uint16_t(V);
    static constexpr std::size_t BytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int I = 0; I < 8; ++I) {
        if (!ReadHex(S, BytePos[I], 2, V))
            return false;
        G.D4[I] = uint8_t(V);
    }
    Guid = G;
    return true;
}

TGUID StringToGUID(std::string_view S) {
    TGUID G;
    if (!TryStringToGUID(S, G))
        throw EConvertError("'" + std::string(S) + "' is not a valid GUID value");
    return G;
}
