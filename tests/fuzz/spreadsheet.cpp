// The spreadsheet package's sheets: a stored sheet ("SPREADSHEET" with
// CELL_TEMPLATES, ROWS...) or the editor's payload (PARAMS, DATASET, SHEET)
// opens whole or is refused with Exception; the stored sheet it writes opens
// again and writes the same text (one pass reaches the fixed point). The
// input's first byte chooses the reading: a stored sheet, or a payload.

#include "platform/rtl/Exceptions.h"
#include "platform/server/ServerChannel.h"
#include "platform/spreadsheet/Spreadsheet_object.h"
#include "platform/xml/Xmlutils.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

namespace {

// The server knows none of the sheet's functions: every value comes back empty.
class NoValues : public IServerChannel {
public:
    std::string Execute(const std::string&) override { return "<FUNCTION/>"; }
};

std::string Stored(const TSpreadSheet& Sheet) {
    const XmlElement Root = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
    std::string Text;
    Sheet.SaveToXML(Root, Text);
    return Text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static NoValues Server;
    static ScopedServerChannel Channel(Server);

    std::string_view Input = fuzz::AsText(Data, Size);
    const bool Payload = fuzz::TakeChoice(Input, 2) == 1;
    std::string Once;
    try {
        const XmlElement Root = Xmlutils::LoadFromXML(std::string(Input));
        TSpreadSheet Sheet;
        if (Payload)
            Sheet.LoadPayload(Root, nullptr);
        else
            Sheet.LoadFromXML(Root);
        Once = Stored(Sheet);
    } catch (const Exception&) {
        return 0; // refused, as the user would be told
    }

    TSpreadSheet Again;
    try {
        Again.LoadFromXML(Xmlutils::LoadFromXML(Once));
    } catch (const Exception& E) {
        fuzz::Fail("the written sheet is refused: " + E.Message(), Once);
    }
    fuzz::CheckEqual(Once, Stored(Again), "the written sheet read and written again");
    return 0;
}
