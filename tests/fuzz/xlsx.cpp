// The .xlsx package loader: any bytes load whole or are refused with
// EXlsxError; what loads saves, and the saved package loads again and saves
// to the same bytes. An input starting "PK" is the archive itself; any other
// is a list of parts, each "\x01" name "\n" content, packed here, so that
// mutations reach the part readers rather than the archive's checksums.

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxWriter.h"
#include "platform/excel/XlsxZip.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>
#include <vector>

namespace {

std::string Pack(std::string_view Input) {
    std::vector<XlsxZipEntry> Entries;
    for (std::string_view Part : fuzz::Split(Input, '\x01')) {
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
[[noreturn]] void FailWithFirstDifference(const std::string& Saved, const std::string& Again) {
    const std::vector<XlsxZipEntry> A = XlsxZip::Read(Saved);
    const std::vector<XlsxZipEntry> B = XlsxZip::Read(Again);
    for (size_t I = 0; I < A.size() && I < B.size(); ++I)
        if (A[I].Name != B[I].Name || A[I].Data != B[I].Data)
            fuzz::Fail("a saved book loaded and saved again differs in " + A[I].Name, A[I].Data,
                       B[I].Name + ":\n" + B[I].Data);
    fuzz::Fail("a saved book loaded and saved again has other parts");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string_view Input = fuzz::AsText(Data, Size);
    std::string Bytes;
    try {
        Bytes = Input.starts_with("PK") ? std::string(Input) : Pack(Input);
    } catch (const EXlsxError&) {
        return 0; // part names the archive cannot hold
    }
    XlsxPackage Book;
    try {
        Book = XlsxReader::Load(Bytes);
    } catch (const EXlsxError&) {
        return 0;
    }
    std::string Saved;
    try {
        Saved = XlsxWriter::Save(Book);
    } catch (const EXlsxError& E) {
        fuzz::Fail("a book that loads does not save: " + E.Message());
    }
    std::string Again;
    try {
        Again = XlsxWriter::Save(XlsxReader::Load(Saved));
    } catch (const EXlsxError& E) {
        fuzz::Fail("a saved book does not load: " + E.Message());
    }
    if (Again != Saved)
        FailWithFirstDifference(Saved, Again);
    return 0;
}
