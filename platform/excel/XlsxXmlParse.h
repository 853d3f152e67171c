#pragma once
// Reading the XML of a part with pugixml: parse failures and positions as the
// layer's errors, element names compared without their namespace prefix (other
// writers put the main namespace under a prefix such as "x:").

#include "platform/excel/XlsxRawXml.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace XlsxXmlParse {

// Blanks-only text is kept when it is an element's only content (a cell text
// of one blank), dropped between elements.
constexpr unsigned DefaultOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// Parses Text into Doc (copying it, so Text stays as it was for positions).
// Raises EXlsxError "<Part>, line L, column C: the XML does not parse (...)",
// also when there is no root element.
void Load(pugi::xml_document& Doc, std::string_view Part, std::string_view Text,
          unsigned Options = DefaultOptions);

// Load, then the root element, which must be named Local (in any prefix):
// otherwise EXlsxError "<Part>, line L, column C: the root element is not <What>".
pugi::xml_node LoadRoot(pugi::xml_document& Doc, std::string_view Part, std::string_view Text, std::string_view Local,
                        std::string_view What, unsigned Options = DefaultOptions);

// Appends the node's attributes, in their order, to To.
void CopyAttributes(pugi::xml_node Node, XlsxAttributes& To);

// The name after the prefix.
std::string_view LocalName(const char* Name);
bool IsNamed(pugi::xml_node Node, std::string_view Local);
// The first child element of that local name, null when none.
pugi::xml_node Child(pugi::xml_node Node, std::string_view Local);
// The prefix with its colon ("x:"), empty for the default namespace.
std::string_view Prefix(const char* Name);

// Whether the node's text is the file format's true ("1", "true", "on").
bool IsTrue(std::string_view Value);

// Visits Root and every node below it in document order, Enter on the way
// down and Leave on the way up, without recursion (a file may nest deeply).
template <class TEnter, class TLeave> void Walk(pugi::xml_node Root, TEnter Enter, TLeave Leave)
{
    pugi::xml_node Node = Root;
    for (;;) {
        Enter(Node);
        if (const pugi::xml_node First = Node.first_child()) {
            Node = First;
            continue;
        }
        for (;;) {
            Leave(Node);
            if (Node == Root)
                return;
            if (const pugi::xml_node Next = Node.next_sibling()) {
                Node = Next;
                break;
            }
            Node = Node.parent();
        }
    }
}

// Element names under Root (and its own) with prefix From given prefix To
// instead ("x:" -> ""), for XML moved between parts that name the namespace
// differently.
void Reprefix(pugi::xml_node Root, std::string_view From, std::string_view To);

// The element as text, as pugixml writes it without indentation.
std::string ElementXml(pugi::xml_node Node);
void AppendElementXml(std::string& Out, pugi::xml_node Node);

} // namespace XlsxXmlParse
