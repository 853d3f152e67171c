#pragma once
// The zip archive of a package, read from and written to memory (libzip).
//
// Reading unpacks every entry at once and refuses what a sound package never
// is: a damaged or truncated archive, an entry that fails its checksum or is
// encrypted, one name stored twice, and more unpacked bytes than the limits
// (so a small file cannot blow up into unbounded memory). Writing packs the
// entries in the order given, deflated, every entry dated 1980-01-01 00:00 so
// the same entries always give the same bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct XlsxZipEntry {
    std::string Name; // the part name, without a leading "/"
    std::string Data;
};

// Ceilings on what reading an archive may unpack.
struct XlsxZipLimits {
    uint64_t MaxPartSize = uint64_t{256} << 20; // one entry: 256 MiB
    uint64_t MaxTotalSize = uint64_t{512} << 20; // all entries: 512 MiB
    uint32_t MaxEntries = 10000;
};

namespace XlsxZip {

// Every file entry in the archive's order (directory entries are skipped).
// Failures raise EXlsxError.
std::vector<XlsxZipEntry> Read(std::string_view Bytes, const XlsxZipLimits& Limits = {});

// The archive of Entries. Failures raise EXlsxError.
std::string Write(std::span<const XlsxZipEntry> Entries);

} // namespace XlsxZip
