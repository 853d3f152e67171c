#pragma once
// Helpers over the XML document model that the system's code calls
// repeatedly: loading a text to its root element, copying elements into new
// documents, walking child elements, selecting by attribute without XPath.

#include "platform/xml/XmlDom.h"

#include <string_view>
#include <vector>

namespace Xmlutils {

// The root element of text, in a new document; null when the text is empty
// or not well-formed. DropWhitespace drops whitespace-only text nodes.
XmlElement LoadFromXML(std::string_view text, bool DropWhitespace = true);

// A deep copy of node as the document element of a new document. A document
// gives a copy of its document element; null or a node that is not an
// element gives null.
XmlElement CloneXMLNodeToXMLDoc(const XmlNode& node);
// A deep copy of node owned by doc's document, not yet inserted.
XmlNode CloneXMLNodeToXMLDoc(const XmlNode& node, const XmlDocument& doc);

// A new document with an empty document element named name; returns that element.
XmlElement CreateDocumentWithRoot(std::string_view name);

// The child elements of node, optionally of one name (empty name: any), in order.
std::vector<XmlElement> GetChildElements(const XmlNode& node, std::string_view name = {});

// The elements reached from node by path (element names joined by '/', "*"
// for any name; an empty path is node itself) whose attribute attrName
// equals attrValue exactly. For values from outside, where building an XPath
// text from them would not be safe.
std::vector<XmlElement> SelectChildrenByAttribute(const XmlNode& node, std::string_view path,
                                                  std::string_view attrName,
                                                  std::string_view attrValue);

// Creates a CDATA section in parent's document, appends it to parent and returns it.
XmlNode AppendCDATA(const XmlNode& parent, std::string_view text);

// Copies every attribute of source onto dest (same names; existing ones keep their place).
void CopyAttributes(const XmlElement& source, const XmlElement& dest);

} // namespace Xmlutils
