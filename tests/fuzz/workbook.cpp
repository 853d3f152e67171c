// An .xlsx file opened in the workbook object model (the OLE container's
// LoadFromVariant): any bytes load whole or are refused, leaving the
// container as it was; what loads saves, and the saved book opens again and
// saves to the same bytes, also after rows or columns were inserted or
// deleted through the model. The input's first byte chooses that change; the
// rest is that of XlsxParts.h.

#include "platform/excel/Excel.h"
#include "platform/excel/Nolectnr.h"
#include "platform/excel/XlsxError.h"
#include "platform/rtl/Exceptions.h"
#include "tests/fuzz/XlsxParts.h"

#include <string>
#include <vector>

namespace {

std::string AsString(const std::vector<uint8_t>& Bytes) {
    return std::string(Bytes.begin(), Bytes.end());
}

std::span<const uint8_t> AsBytes(const std::string& Text) {
    return {reinterpret_cast<const uint8_t*>(Text.data()), Text.size()};
}

// The change the choice names on the first worksheet: rows or columns
// inserted or deleted at a small position, or nothing.
void Change(const Excel::Workbook& Book, unsigned Choice) {
    const unsigned Kind = Choice % 5;
    const int32_t At = int32_t(Choice / 5) % 8 + 1;
    if (Kind == 0 || Book.Worksheets().Count() == 0)
        return;
    const Excel::Worksheet Sheet = Book.Worksheets().Item(1);
    const Excel::Range Cell = Sheet.Cells(At, At);
    switch (Kind) {
    case 1:
        Cell.EntireRow().Insert();
        break;
    case 2:
        Cell.EntireRow().Delete();
        break;
    case 3:
        Cell.EntireColumn().Insert();
        break;
    default:
        Cell.EntireColumn().Delete();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string_view Input = fuzz::AsText(Data, Size);
    const unsigned Choice = fuzz::TakeChoice(Input, 40);
    std::string Bytes;
    try {
        Bytes = fuzz::PackageBytes(Input);
    } catch (const EXlsxError&) {
        return 0; // part names the archive cannot hold
    }

    TNOleContainer Container(nullptr);
    Container.CreateObject("Excel.Sheet");
    const std::string Empty = AsString(Container.SaveToVariant());
    try {
        Container.LoadFromVariant(AsBytes(Bytes));
    } catch (const Exception&) {
        fuzz::CheckEqual(Empty, AsString(Container.SaveToVariant()),
                         "the container after a refused book");
        return 0;
    }
    std::string Saved;
    try {
        Saved = AsString(Container.SaveToVariant());
    } catch (const Exception& E) {
        fuzz::Fail("a book that opens does not save: " + E.Message());
    }
    bool Changed = true;
    try {
        Change(Container.OleObject(), Choice);
    } catch (const Exception&) {
        // Refused (protection, cells pushed off the grid): the book stays as it was.
        Changed = false;
        fuzz::CheckEqual(Saved, AsString(Container.SaveToVariant()),
                         "the book after a refused change");
    }
    try {
        if (Changed)
            Saved = AsString(Container.SaveToVariant());
    } catch (const Exception& E) {
        fuzz::Fail("a changed book does not save: " + E.Message());
    }
    std::string Again;
    try {
        TNOleContainer Second(nullptr);
        Second.LoadFromVariant(AsBytes(Saved));
        Again = AsString(Second.SaveToVariant());
    } catch (const Exception& E) {
        fuzz::Fail("a saved book does not open: " + E.Message());
    }
    if (Again != Saved)
        fuzz::FailWithFirstDifference("a saved book opened and saved again", Saved, Again);
    return 0;
}
