// The .xlsx package loader: any bytes load whole or are refused with
// EXlsxError; what loads saves, and the saved package loads again and saves
// to the same bytes. The input is that of XlsxParts.h.

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxWriter.h"
#include "tests/fuzz/XlsxParts.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string Bytes;
    try {
        Bytes = fuzz::PackageBytes(fuzz::AsText(Data, Size));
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
        fuzz::FailWithFirstDifference("a saved book loaded and saved again", Saved, Again);
    return 0;
}
