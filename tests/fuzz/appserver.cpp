// The embedded server's request handler on ":memory:", seeded from
// examples/: every request (several per input, "\x01" between them, so that
// a save can be followed by its read) is answered with a reply that is an
// XML document or refused with ENError carrying its four-digit code; a
// refused request leaves every record as it was.

#include "platform/rtl/Exceptions.h"
#include "platform/server/Nerror.h"
#include "platform/xml/XmlDom.h"
#include "server/AppServer.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cctype>
#include <string>

namespace {

std::string Snapshot(TAppServer& Server) {
    std::string Text;
    for (const std::string& Ref : Server.References())
        for (const XmlElement& Record : Server.ListRecords(Ref, {}, true))
            Text += Record.Xml() + "\n";
    return Text;
}

bool HasCode(const std::string& Message) {
    if (Message.size() < 5 || Message[4] != ' ')
        return false;
    for (int I = 0; I < 4; ++I)
        if (!std::isdigit(static_cast<unsigned char>(Message[I])))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TAppServer Server(":memory:");
    Server.LoadSeed(ZELCOR_EXAMPLES "/seed");
    for (std::string_view Request : fuzz::Split(fuzz::AsText(Data, Size), '\x01')) {
        const std::string Text(Request);
        const std::string Before = Snapshot(Server);
        std::string Reply;
        try {
            Reply = Server.Execute(Text);
        } catch (const ENError& E) {
            fuzz::Check(HasCode(E.Message()), "a refusal without its code: " + E.Message());
            fuzz::CheckEqual(Before, Snapshot(Server), "a refused request changed the records");
            continue;
        }
        const XmlDocument Doc = XmlDocument::Create();
        if (!Doc.LoadXML(Reply))
            fuzz::Fail("the reply is not XML: " + Doc.ParseError(), Text, Reply);
    }
    return 0;
}
