#pragma once
// Sheet protection as the file stores it, and its password hashes.
//
// A worksheet's sheetProtection element: every flag keeps the meaning of the
// file's attribute of the same name, and its default. True locks: Sheet means
// the sheet is protected, Objects and Scenarios that those are protected,
// FormatCells..PivotTables that the operation is NOT allowed while protected,
// SelectLockedCells / SelectUnlockedCells that selecting them is not allowed.
// A chart sheet has only Sheet (the file's "content") and Objects.
//
// The password is kept as the file has it: the legacy 16-bit hash (four hex
// digits, what this layer writes) and/or the newer salted hash of the
// algorithm AlgorithmName (kept as read, checked when it is SHA-512).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct XlsxSheetProtection {
    bool Sheet = false;
    bool Objects = false;
    bool Scenarios = false;
    bool FormatCells = true;
    bool FormatColumns = true;
    bool FormatRows = true;
    bool InsertColumns = true;
    bool InsertRows = true;
    bool InsertHyperlinks = true;
    bool DeleteColumns = true;
    bool DeleteRows = true;
    bool SelectLockedCells = false;
    bool Sort = true;
    bool AutoFilter = true;
    bool PivotTables = true;
    bool SelectUnlockedCells = false;

    std::string Password; // the legacy hash as hex digits ("83AF"), empty when none
    std::string AlgorithmName; // "SHA-512"
    std::string HashValue;     // base64
    std::string SaltValue;     // base64
    uint32_t SpinCount = 0;

    bool operator==(const XlsxSheetProtection&) const = default;
};

namespace XlsxProtection {

// The largest spin count CheckPassword will run: a file asking for more is
// taken as failing the check rather than hanging the caller.
constexpr uint32_t MaxSpinCount = 10'000'000;

// The legacy 16-bit hash of a password given as UTF-8. Each UTF-16 unit is
// taken down to a byte (its low byte, or its high byte when the low is zero),
// as the file format defines; "password" gives 0x83AF.
uint16_t LegacyHash(std::string_view Password);
// The hash as the file writes it: four upper-case hex digits.
std::string LegacyHashText(uint16_t Hash);

// The salted hash as the newer format stores it: base64 of SHA-512 iterated
// SpinCount times over salt + the UTF-16LE password.
std::string Sha512Hash(std::string_view Password, std::span<const uint8_t> Salt, uint32_t SpinCount);

// Sets the legacy hash of Password and drops the newer one; an empty password
// leaves the protection without a password.
void SetPassword(XlsxSheetProtection& Protection, std::string_view Password);

bool HasPassword(const XlsxSheetProtection& Protection);

// Whether Password opens the protection: true when it has no password; the
// newer hash decides when it is there and of a known algorithm, otherwise the
// legacy one; false when only a hash of an unknown algorithm is given.
bool CheckPassword(const XlsxSheetProtection& Protection, std::string_view Password);

} // namespace XlsxProtection
