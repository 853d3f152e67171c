#pragma once
// The input of the package targets: an input starting "PK" is the archive
// itself; any other is a list of parts, each "\x01" name "\n" content,
// packed here, so that mutations reach the part readers rather than the
// archive's checksums.

#include "platform/excel/XlsxZip.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The archive's bytes; raises EXlsxError for part names an archive cannot hold.
inline std::string PackageBytes(std::string_view Input) {
    if (Input.starts_with("PK"))
        return std::string(Input);
    std::vector<XlsxZipEntry> Entries;
    for (std::string_view Part : Split(Input, '\x01')) {
        const size_t Eol = Part.find('\n');
        if (Eol == std::string_view::npos || Eol == 0)
            continue;
        const std::string Name(Part.substr(0, Eol));
        bool Taken = false;
        for (const XlsxZipEntry& E : Entries)
            Taken = Taken || E.Name == Name;
        if (!Taken)
            Entries.push_back({Name, std::string(Part.substr(Eol + 1))});
    }
    return XlsxZip::Write(Entries);
}

// Names the first part that differs between two packages.
[[noreturn]] inline void FailWithFirstDifference(std::string_view What, const std::string& Saved,
                                                 const std::string& Again) {
    const std::vector<XlsxZipEntry> A = XlsxZip::Read(Saved);
    const std::vector<XlsxZipEntry> B = XlsxZip::Read(Again);
    for (size_t I = 0; I < A.size() && I < B.size(); ++I)
        if (A[I].Name != B[I].Name || A[I].Data != B[I].Data)
            Fail(std::string(What) + " differs in " + A[I].Name, A[I].Data,
                 B[I].Name + ":\n" + B[I].Data);
    Fail(std::string(What) + " has other parts");
}

} // namespace fuzz
