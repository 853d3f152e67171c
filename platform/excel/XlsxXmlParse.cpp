/*
 * Turns the text of a part into a pugixml tree and turns elements back into text. Load parses,
 * then walks the tree from the root element to refuse characters that XML forbids; LoadRoot builds
 * on it and also tests the root's name. IsNamed and Child compare names through LocalName, so a
 * prefix makes no difference to them, while Prefix and Reprefix work on the prefix itself. The
 * nodes and name views handed out point into the caller's document, which must outlive them.
 */
#include "platform/excel/XlsxXmlParse.h"

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxXmlText.h"

#include <cstring>

namespace XlsxXmlParse {

namespace {

// pugixml delivers its output in chunks, and each is appended to Out, so what the string already
// held stays in front. Out is a reference and must outlive the writer.
struct TStringWriter : pugi::xml_writer {
    std::string& Out;
    explicit TStringWriter(std::string& Target) : Out(Target) {}
    void write(const void* Data, std::size_t Size) override { Out.append(static_cast<const char*>(Data), Size); }
};

} // namespace

void Load(pugi::xml_document& Doc, std::string_view Part, std::string_view Text, unsigned Options)
{
    const pugi::xml_parse_result Result = Doc.load_buffer(Text.data(), Text.size(), Options, pugi::encoding_auto);
    if (!Result)
        XlsxError::Raise(Part, Text, Result.offset,
                         std::string("the XML does not parse (") + Result.description() + ")");
    if (!Doc.document_element())
        XlsxError::Raise(Part, "the XML has no root element");
    // The parser lets through what XML does not allow (a control character,
    // bytes that are not UTF-8, also written as references); the writer
    // could not write it back, so the book would change on its next save.
    const auto Check = [&](pugi::xml_node Node, const char* Value) {
        // The offset is the node's, so a bad attribute name or value is reported at the element
        // that carries it.
        if (XlsxXmlText::FirstNonXmlCharacter(Value) != std::string_view::npos)
            XlsxError::Raise(Part, Text, Node.offset_debug(),
                             "the XML does not parse (a character that XML does not allow)");
    };
    Walk(
        Doc.document_element(),
        [&](pugi::xml_node Node) {
            const pugi::xml_node_type Type = Node.type();
            if (Type == pugi::node_pcdata || Type == pugi::node_cdata) {
                Check(Node, Node.value());
            } else if (Type == pugi::node_element) {
                Check(Node, Node.name());
                for (pugi::xml_attribute A = Node.first_attribute(); A; A = A.next_attribute()) {
                    Check(Node, A.name());
                    Check(Node, A.value());
                }
            }
        },
        [](pugi::xml_node) {});
}

pugi::xml_node LoadRoot(pugi::xml_document& Doc, std::string_view Part, std::string_view Text, std::string_view Local,
                        std::string_view What, unsigned Options)
{
    Load(Doc, Part, Text, Options);
    const pugi::xml_node Root = Doc.document_element();
    if (!IsNamed(Root, Local))
        XlsxError::Raise(Part, Text, Root.offset_debug(), "the root element is not " + std::string(What));
    return Root;
}

void CopyAttributes(pugi::xml_node Node, XlsxAttributes& To)
{
    for (pugi::xml_attribute A = Node.first_attribute(); A; A = A.next_attribute())
        To.Items.emplace_back(A.name(), A.value());
}

std::string_view LocalName(const char* Name)
{
    const char* Colon = std::strchr(Name, ':');
    return Colon ? std::string_view(Colon + 1) : std::string_view(Name);
}

std::string_view Prefix(const char* Name)
{
    const char* Colon = std::strchr(Name, ':');
    // The colon is counted in: for "x:row" the colon is at index 1, the length is 2 and the result
    // is "x:".
    return Colon ? std::string_view(Name, static_cast<std::size_t>(Colon - Name + 1)) : std::string_view();
}

bool IsNamed(pugi::xml_node Node, std::string_view Local)
{
    return Node.type() == pugi::node_element && LocalName(Node.name()) == Local;
}

pugi::xml_node Child(pugi::xml_node Node, std::string_view Local)
{
    for (pugi::xml_node C = Node.first_child(); C; C = C.next_sibling())
        if (IsNamed(C, Local))
            return C;
    return {};
}

// From and To must not be views of a name inside this tree, such as a result of Prefix on Root:
// set_name may overwrite the characters they point to while the walk still needs them.
void Reprefix(pugi::xml_node Root, std::string_view From, std::string_view To)
{
    if (From == To)
        return;
    Walk(
        Root,
        [&](pugi::xml_node Node) {
            const std::string_view Name = Node.name();
            // The search for a further colon matters when From is empty, since every name starts
            // with an empty prefix. With From "" and To "x:", "row" becomes "x:row" but "r:row"
            // stays. Attribute names are not touched.
            if (Node.type() == pugi::node_element && Name.substr(0, From.size()) == From &&
                Name.find(':', From.size()) == std::string_view::npos)
                Node.set_name((std::string(To) + std::string(Name.substr(From.size()))).c_str());
        },
        [](pugi::xml_node) {});
}

bool IsTrue(std::string_view Value)
{
    // The comparison is exact, so "TRUE" and an empty value count as false.
    return Value == "1" || Value == "true" || Value == "on";
}

void AppendElementXml(std::string& Out, pugi::xml_node Node)
{
    TStringWriter Writer(Out);
    Node.print(Writer, "", pugi::format_raw, pugi::encoding_utf8);
}

std::string ElementXml(pugi::xml_node Node)
{
    std::string Out;
    AppendElementXml(Out, Node);
    return Out;
}

} // namespace XlsxXmlParse
