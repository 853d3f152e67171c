/*
 * Makes random version 4 identifiers and converts them to and from the braced text, leaving the
 * parsing to the constexpr reader in the header.
 */
#include "platform/rtl/Guid.h"

#include "platform/rtl/Exceptions.h"

#include <cstdio>
#include <mutex>
#include <random>

TGUID CreateGUID() {
    static std::mutex Lock;
    // Seeded once, on the first call; later calls only draw from it, under the lock.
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
    // Keeps 12 random bits and puts 4, the version, in the top digit: 0xABCD becomes 0x4BCD.
    G.D3 = uint16_t((Hi & 0x0FFF) | 0x4000);
    for (int I = 0; I < 8; ++I)
        G.D4[I] = uint8_t(Lo >> (56 - 8 * I));
    // Forces the top two bits to 10, the standard variant, so this byte lies in 0x80 to 0xBF.
    G.D4[0] = uint8_t((G.D4[0] & 0x3F) | 0x80);
    return G;
}

std::string GUIDToString(const TGUID& G) {
    // The text takes 38 characters plus the terminator.
    char Buffer[40];
    std::snprintf(Buffer, sizeof Buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  unsigned(G.D1), unsigned(G.D2), unsigned(G.D3), G.D4[0], G.D4[1], G.D4[2],
                  G.D4[3], G.D4[4], G.D4[5], G.D4[6], G.D4[7]);
    return Buffer;
}

bool TryStringToGUID(std::string_view S, TGUID& Guid) {
    return GuidDetail::ParseBraced(S, Guid);
}

TGUID StringToGUID(std::string_view S) {
    TGUID G;
    if (!TryStringToGUID(S, G))
        throw EConvertError("'" + std::string(S) + "' is not a valid GUID value");
    return G;
}
