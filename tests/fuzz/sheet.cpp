// The calculation-sheet XML: a sheet the engine reads writes a text that it
// reads again and writes the same (one pass reaches the fixed point), and a
// copy (Assign, which the undo backup is made with) writes it too; a user
// function that fails half-way leaves the sheet exactly as it was.

#include "Analysis/CCCellData_Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/server/Nerror.h"
#include "platform/server/ServerChannel.h"
#include "tests/fuzz/FuzzSupport.h"

#include <memory>
#include <string>

namespace {

// Answers every function's parameter request alike; refuses the requests
// after the first FailAfter once that is set.
class FunctionDims : public IServerChannel {
public:
    int FailAfter = -1;

    std::string Execute(const std::string&) override {
        if (FailAfter >= 0 && FailAfter-- == 0)
            throw ENError(500, "Нет функции");
        return R"(<ROOT><FUNCDIMENSION ORDER="1" NAME="P_YEAR" ID="1020" CAPTION="Год"/>)"
               R"(<FUNCDIMENSION ORDER="0" NAME="P_BUDGET" ID="1010" CAPTION="Бюджет"/></ROOT>)";
    }
};

// The sheet's text without what Assign does not copy: the budget and the
// functions' versions (the undo backup adds them).
std::string WithoutUncopied(const XmlElement& Sheet) {
    Sheet.RemoveAttribute("BUDGET_ID");
    for (const XmlElement& Function : Sheet.GetElementsByTagName("FUNCTION"))
        Function.RemoveAttribute("CC_VERSION");
    return Sheet.Xml();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static FunctionDims Server;
    static ScopedServerChannel Channel(Server);

    TCCCellData Sheet;
    try {
        Sheet.SetXMLText(std::string(fuzz::AsText(Data, Size)));
    } catch (const Exception&) {
        return 0; // refused, as the user would be told
    }
    const std::string Once = Sheet.XMLData().Xml();

    TCCCellData Again;
    try {
        Again.SetXMLText(Once);
    } catch (const Exception& E) {
        fuzz::Fail("the written sheet is refused: " + E.Message(), Once);
    }
    fuzz::CheckEqual(Once, Again.XMLData().Xml(), "the written sheet read and written again");

    TCCCellData Copy;
    Copy.Assign(&Sheet);
    fuzz::CheckEqual(WithoutUncopied(Sheet.XMLData()), WithoutUncopied(Copy.XMLData()), "a copy of the sheet");

    // Two new user functions, the second failing at the server after the
    // first changed the sheet: the sheet comes back exactly as it was.
    Server.FailAfter = 1;
    try {
        Sheet.createUserFunction(R"(<ROOT><TASK INDEX="1" Caption="Первая"/><TASK INDEX="2" Caption="Вторая"/></ROOT>)",
                                 "77", false);
    } catch (const Exception&) {
    }
    Server.FailAfter = -1;
    fuzz::CheckEqual(Once, Sheet.XMLData().Xml(), "the sheet after a user function rolled back");
    return 0;
}
