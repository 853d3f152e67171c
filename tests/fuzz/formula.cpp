// The workbook's formula language: a formula that parses in one notation
// prints, in each notation, a text that parses in that notation to the same
// tokens, and the printed text is a fixed point. The first byte picks the
// notation the text is read in; a copy moved one row and column down prints
// and reads back the same way.

#include "platform/formula/FormulaParser.h"
#include "platform/formula/FormulaPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "tests/fuzz/FuzzSupport.h"

#include <array>
#include <string>

namespace {

const std::array<calc::Notation, 3> Notations = {calc::Notation::English(), calc::Notation::Russian(),
                                                 calc::Notation::SheetPackage()};
const std::array<const char*, 3> NotationNames = {"English", "Russian", "SheetPackage"};

void CheckPrints(const calc::Formula& F, std::string_view Source) {
    for (size_t I = 0; I < Notations.size(); ++I) {
        const std::string Printed = calc::PrintFormula(F, Notations[I]);
        calc::ParseError Error;
        const calc::Formula Again = calc::ParseFormula(Printed, Notations[I], &Error);
        if (!Again.IsValid())
            fuzz::Fail(std::string("the printed formula does not parse in ") + NotationNames[I] + ": " +
                           Error.Message + " at " + std::to_string(Error.Position),
                       Source, Printed);
        if (!(Again == F))
            fuzz::Fail(std::string("the printed formula reads as other tokens in ") + NotationNames[I],
                       Source, Printed);
        fuzz::CheckEqual(Printed, calc::PrintFormula(Again, Notations[I]), "the printed formula printed again");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string_view Text = fuzz::AsText(Data, Size);
    const calc::Notation& N = Notations[fuzz::TakeChoice(Text, 3)];
    try {
        const calc::Formula F = calc::ParseFormula(Text, N);
        if (!F.IsValid()) {
            fuzz::CheckEqual(Text, F.InvalidText(), "the text of a formula that does not parse");
            return 0;
        }
        CheckPrints(F, Text);
        CheckPrints(F.Shifted(1, 1), Text);
    } catch (const Exception& E) {
        // Parsing and printing refuse nothing by raising: a refusal is an invalid formula.
        fuzz::Fail("an exception from parsing or printing: " + E.Message(), Text);
    }
    return 0;
}
