#pragma once
// SHA-512 (FIPS 180-4), for checking the password hash that newer spreadsheet
// programs store with a protected sheet.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class Sha512 {
public:
    using TDigest = std::array<uint8_t, 64>;

    Sha512();
    void Update(std::span<const uint8_t> Data);
    TDigest Final();

    static TDigest Of(std::span<const uint8_t> Data);

private:
    std::array<uint64_t, 8> FState;
    std::array<uint8_t, 128> FBlock{};
    std::size_t FFill = 0;
    uint64_t FLength = 0;

    void Compress(const uint8_t* Block);
};
