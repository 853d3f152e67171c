/*
 * Builds, copies, walks and edits XML trees through node handles. The functions that make a
 * document return its root element, not the document, so callers depend on that handle to keep the
 * tree alive. Text that does not parse gives a null element, while an empty path step or a parent
 * without an owner document throws Exception.
 */
#include "platform/xml/Xmlutils.h"

#include "platform/rtl/Exceptions.h"

namespace Xmlutils {

XmlElement LoadFromXML(std::string_view text, bool DropWhitespace) {
    const XmlDocument doc = XmlDocument::Create();
    // Must come before LoadXML, because whitespace is kept or dropped while the text is being
    // parsed.
    doc.SetPreserveWhiteSpace(!DropWhitespace);
    if (!doc.LoadXML(text))
        return {};
    return doc.DocumentElement();
}

XmlElement CloneXMLNodeToXMLDoc(const XmlNode& node) {
    XmlElement source;
    if (node.NodeType() == XmlNodeType::Document)
        source = node.FirstElementByTagName("*");
    else if (node.IsElement())
        source = node.AsElement();
    if (!source)
        return {};
    const XmlDocument doc = XmlDocument::Create();
    // source belongs to another document than the new doc, so AppendChild puts in a copy and the
    // caller's tree keeps its element.
    return doc.AppendChild(source).AsElement();
}

XmlNode CloneXMLNodeToXMLDoc(const XmlNode& node, const XmlDocument& doc) {
    return doc.ImportNode(node, true);
}

XmlElement CreateDocumentWithRoot(std::string_view name) {
    const XmlDocument doc = XmlDocument::Create();
    return doc.AppendChild(doc.CreateElement(name)).AsElement();
}

std::vector<XmlElement> GetChildElements(const XmlNode& node, std::string_view name) {
    std::vector<XmlElement> children;
    for (XmlNode c = node.FirstChild(); c; c = c.NextSibling())
        if (c.IsElement() && (name.empty() || c.NodeName() == name))
            children.push_back(c.AsElement());
    return children;
}

std::vector<XmlElement> SelectChildrenByAttribute(const XmlNode& node, std::string_view path,
                                                  std::string_view attrName,
                                                  std::string_view attrValue) {
    std::vector<XmlNode> level{node};
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (step.empty())
            throw Exception("Empty step in the element path");
        std::vector<XmlNode> next;
        for (const XmlNode& parent : level)
            for (XmlNode c = parent.FirstChild(); c; c = c.NextSibling())
                if (c.IsElement() && (step == "*" || c.NodeName() == step))
                    next.push_back(c);
        level = std::move(next);
    }
    std::vector<XmlElement> selected;
    for (const XmlNode& n : level) {
        // With an empty path level still holds node itself, which may be a document.
        if (!n.IsElement())
            continue;
        const XmlElement e = n.AsElement();
        // HasAttribute keeps an element that lacks the attribute from matching an empty attrValue.
        if (e.HasAttribute(attrName) && e.GetAttribute(attrName) == attrValue)
            selected.push_back(e);
    }
    return selected;
}

XmlNode AppendCDATA(const XmlNode& parent, std::string_view text) {
    const XmlDocument doc = parent.OwnerDocument();
    if (!doc)
        throw Exception(parent ? "Cannot append a CDATA section to a document"
                               : "Cannot append a CDATA section: the XML node is not assigned");
    return parent.AppendChild(doc.CreateCDATASection(text));
}

void CopyAttributes(const XmlElement& source, const XmlElement& dest) {
    if (source == dest)
        return;
    // Views into source, which the copy does not change.
    std::vector<std::pair<std::string_view, std::string_view>> attributes;
    source.ForEachAttribute([&](std::string_view name, std::string_view value) {
        attributes.emplace_back(name, value);
    });
    dest.SetAttributes(attributes);
}

} // namespace Xmlutils
