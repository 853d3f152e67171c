// XML text through the document model: what parses writes a text that parses
// again and writes the same (the writer's text is a fixed point), with and
// without kept whitespace; a refusal leaves an empty document and says why;
// copies into another document write the same text.

#include "platform/xml/XmlDom.h"
#include "platform/xml/Xmlutils.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void RoundTrip(std::string_view Text, bool Preserve) {
    const XmlDocument Doc = XmlDocument::Create();
    Doc.SetPreserveWhiteSpace(Preserve);
    if (!Doc.LoadXML(Text)) {
        fuzz::Check(!Doc.ParseError().empty(), "a refused text without a parse error");
        fuzz::Check(!Doc.DocumentElement() && !Doc.HasChildNodes(), "a refused text left content");
        return;
    }
    fuzz::Check(Doc.ParseError().empty(), "a parse error after a success");
    const std::string Once = Doc.Xml();

    const XmlDocument Again = XmlDocument::Create();
    Again.SetPreserveWhiteSpace(Preserve);
    if (!Again.LoadXML(Once))
        fuzz::Fail("the written text does not parse: " + Again.ParseError(), Text, Once);
    fuzz::CheckEqual(Once, Again.Xml(), "the written text read and written again");

    // The root element copied into a document of its own, and imported deep
    // (blank text is written by the rule of the document that holds it).
    const XmlElement Root = Doc.DocumentElement();
    const XmlElement Copy = Xmlutils::CloneXMLNodeToXMLDoc(Root);
    Copy.OwnerDocument().SetPreserveWhiteSpace(Preserve);
    fuzz::CheckEqual(Root.Xml(), Copy.Xml(), "a copy of the root");
    const XmlDocument Other = XmlDocument::Create();
    Other.SetPreserveWhiteSpace(Preserve);
    fuzz::CheckEqual(Root.Xml(), Other.ImportNode(Root, true).Xml(), "an imported root");

    // Every attribute reads as it was listed and writes back as the element wrote it.
    for (const XmlElement& E : Doc.GetElementsByTagName("*")) {
        const int32_t Count = E.AttributeCount();
        for (int32_t I = 0; I < Count; ++I) {
            const std::string Name = E.AttributeName(I);
            fuzz::CheckEqual(E.AttributeValue(I), E.GetAttribute(Name), "an attribute read by name");
            const std::string Written = XmlElement::AttributeXml(Name, E.AttributeValue(I));
            const XmlElement Single = Xmlutils::LoadFromXML("<A " + Written + "/>", !Preserve);
            fuzz::Check(bool(Single), "a written attribute does not parse");
            fuzz::CheckEqual(E.AttributeValue(I), Single.GetAttribute(Name), "a written attribute read back");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string_view Text = fuzz::AsText(Data, Size);
    // Nothing here may raise: a text is refused by LoadXML's answer.
    RoundTrip(Text, false);
    RoundTrip(Text, true);
    return 0;
}
