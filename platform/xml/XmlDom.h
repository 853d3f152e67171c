#pragma once
// The XML document model the system speaks: value handles over a pugixml tree.
//
// Every handle holds a counted reference to its whole document, as a COM
// reference to a DOM node does, so a routine may return an element of a
// document it made and the element stays valid. The count is not atomic: a
// document and its handles are used by one thread at a time. Handles are cheap to copy,
// compare equal when they name the same node and are null when absent.
// Reading through a null handle gives empty text and null handles; writing
// through one raises Exception.
//
// Nodes are never freed while their document lives: a removed or replaced
// node, and a node created but not yet inserted, is kept detached inside the
// document until the last handle into that document goes. Nothing invalidates
// a handle; LoadXML on a document with content detaches the old content.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace xmldom_detail {
struct Tree;
struct Access;

// The count of the handles into one document, and the reference each handle
// holds. Not atomic: a document and its handles belong to one thread at a
// time (the user-interface thread here), as the DOM's do, and handles are
// copied on every step through a tree.
struct Counted {
    uint32_t Refs = 0;
    virtual ~Counted() = default;
};

template <class T> class Ref {
public:
    Ref() = default;
    explicit Ref(T* object) noexcept : FObject(object) {
        if (FObject)
            ++FObject->Refs;
    }
    Ref(const Ref& other) noexcept : FObject(other.FObject) {
        if (FObject)
            ++FObject->Refs;
    }
    Ref(Ref&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(FObject, other.FObject);
        return *this;
    }
    ~Ref() {
        // The last handle frees the document.
        if (FObject && --FObject->Refs == 0)
            std::unique_ptr<Counted>{FObject};
    }

    T* get() const noexcept { return static_cast<T*>(FObject); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return FObject != nullptr; }

private:
    Counted* FObject = nullptr;
};
} // namespace xmldom_detail

class XmlDocument;
class XmlElement;

// The DOM's node kinds, numbered as the DOM numbers them.
enum class XmlNodeType : uint8_t {
    None = 0,
    Element = 1,
    Attribute = 2,
    Text = 3,
    CData = 4,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
};

// One node of a document (element, text, CDATA section, comment, the
// document itself). Owns a share of its document; see the file comment.
class XmlNode {
public:
    XmlNode() = default;

    explicit operator bool() const noexcept { return FNode != nullptr; }
    bool IsNull() const noexcept { return FNode == nullptr; }
    friend bool operator==(const XmlNode& a, const XmlNode& b) noexcept {
        return a.FNode == b.FNode;
    }

    XmlNodeType NodeType() const;
    // The tag of an element, "#text", "#cdata-section", "#comment", "#document".
    std::string NodeName() const;
    // NodeName() == name, without making the text.
    bool NodeNameIs(std::string_view name) const;
    // The value of a text, CDATA, comment or processing-instruction node; empty for others.
    std::string NodeValue() const;
    void SetNodeValue(std::string_view value) const;
    // The concatenated text of every text and CDATA node below (the node's own value for those).
    std::string Text() const;
    // On an element: replaces all children with one text node (none for empty text).
    void SetText(std::string_view text) const;

    XmlNode FirstChild() const;
    XmlNode LastChild() const;
    XmlNode NextSibling() const;
    XmlNode PreviousSibling() const;
    // Null for the document and for a node not inserted in a tree.
    XmlNode ParentNode() const;
    // A snapshot: changing the children afterwards does not change the vector.
    std::vector<XmlNode> ChildNodes() const;
    int32_t ChildCount() const;
    bool HasChildNodes() const;
    // Null for the document node itself.
    XmlDocument OwnerDocument() const;

    // Moves a node of the same document here; a node of another document is
    // copied deep and the copy is returned. A document accepts one element.
    XmlNode AppendChild(const XmlNode& newChild) const;
    // A null refChild appends.
    XmlNode InsertBefore(const XmlNode& newChild, const XmlNode& refChild) const;
    // Returns the removed node, now detached.
    XmlNode RemoveChild(const XmlNode& oldChild) const;
    // Returns the replaced node, now detached.
    XmlNode ReplaceChild(const XmlNode& newChild, const XmlNode& oldChild) const;
    // A detached copy in the same document; shallow copies an element with its attributes only.
    XmlNode CloneNode(bool deep) const;

    // The node's XML text: no declaration, no added whitespace. Text of blanks
    // only is written as character references unless PreserveWhiteSpace, so
    // that it reads back as it is.
    std::string Xml() const;
    // Appends the XML text to out (for callers building larger texts).
    void AppendXml(std::string& out) const;

    // XPath relative to this node. Attribute results are skipped. An invalid
    // expression raises Exception naming it.
    std::vector<XmlNode> SelectNodes(std::string_view xpath) const;
    XmlNode SelectSingleNode(std::string_view xpath) const;

    // Descendant elements named name ("*" for all), in document order.
    std::vector<XmlElement> GetElementsByTagName(std::string_view name) const;
    // The first of GetElementsByTagName(name), without collecting the rest.
    XmlElement FirstElementByTagName(std::string_view name) const;

    bool IsElement() const noexcept;
    // Raises EInvalidCast "Interface not supported" when the node is not an element;
    // a null node gives a null element.
    XmlElement AsElement() const;

protected:
    XmlNode(xmldom_detail::Ref<xmldom_detail::Tree> tree, pugi::xml_node_struct* node) noexcept
        : FTree(std::move(tree)), FNode(node) {}

    xmldom_detail::Ref<xmldom_detail::Tree> FTree;
    pugi::xml_node_struct* FNode = nullptr;

    friend struct xmldom_detail::Access;
};

// An element node: tag, attributes in the order first written, child elements,
// base64-typed values. Owns a share of its document; see the file comment.
class XmlElement : public XmlNode {
public:
    XmlElement() = default;

    std::string TagName() const;

    // A missing attribute reads as empty text.
    std::string GetAttribute(std::string_view name) const;
    // Several attributes in one pass over the element's: values[i] is the
    // attribute names[i] (empty when missing) as a view that lasts until the
    // element changes. Names beyond the values given are not read.
    void GetAttributeViews(std::span<const std::string_view> names,
                           std::span<std::string_view> values) const;
    bool HasAttribute(std::string_view name) const;
    // An existing attribute keeps its place; a new one goes last.
    void SetAttribute(std::string_view name, std::string_view value) const;
    // SetAttribute for each pair in order, in one pass over the element's
    // attributes: thousands of them cost their number, not its square.
    void SetAttributes(
        std::initializer_list<std::pair<std::string_view, std::string_view>> attributes) const;
    void SetAttributes(std::span<const std::pair<std::string_view, std::string_view>> attributes) const;
    void SetAttributes(std::span<const std::pair<std::string, std::string>> attributes) const;
    void RemoveAttribute(std::string_view name) const;
    std::vector<std::pair<std::string, std::string>> Attributes() const;
    // Every attribute in order without copying: the views last until the element changes.
    void ForEachAttribute(
        const std::function<void(std::string_view name, std::string_view value)>& f) const;
    int32_t AttributeCount() const;
    // Empty text for an index out of range.
    std::string AttributeName(int32_t index) const;
    std::string AttributeValue(int32_t index) const;

    // The element's XML text with Content, pieces of XML text already written
    // (records read back from storage, replies of other requests), in place
    // of its children: <NAME attributes>pieces</NAME>, or <NAME attributes/>
    // when there is nothing in them. The pieces are taken as they are.
    std::string XmlAround(std::span<const std::string_view> Content) const;
    // One attribute as an element's XML text writes it: name="value", escaped.
    static std::string AttributeXml(std::string_view name, std::string_view value);
    // The same appended to out, for writers of many attributes.
    static void AppendAttributeXml(std::string& out, std::string_view name, std::string_view value);

    // Child elements, optionally of one name (empty name: any).
    XmlElement FirstChildElement(std::string_view name = {}) const;
    XmlElement NextSiblingElement(std::string_view name = {}) const;
    // Creates an element in this element's document, appends it and returns it.
    XmlElement AppendElement(std::string_view name) const;

    // The typed-value data type ("bin.base64"), marked as the DOM marks it:
    // xmlns:dt="urn:schemas-microsoft-com:datatypes" dt:dt="...". Empty text removes the mark.
    std::string DataType() const;
    void SetDataType(std::string_view dataType) const;
    // The bytes of a "bin.base64" element: its text decoded. Another data type raises Exception.
    std::vector<uint8_t> NodeTypedValueBytes() const;
    // Replaces the content with the base64 text of bytes.
    void SetNodeTypedValueBytes(std::span<const uint8_t> bytes) const;

private:
    using XmlNode::XmlNode;
    friend struct xmldom_detail::Access;
};

// A document: its node, the parser, and the factory of its nodes. A null
// handle is no document; XmlDocument::Create() makes one. Owns a share of the
// document it names; see the file comment.
class XmlDocument : public XmlNode {
public:
    XmlDocument() = default;
    static XmlDocument Create();

    // Replaces the content with the parsed UTF-8 text (whatever its declaration
    // says). Whitespace-only text is dropped unless PreserveWhiteSpace. On
    // failure (text not well-formed, not UTF-8, not exactly one root element,
    // an attribute given twice, a NUL, a character reference to NUL, to a
    // surrogate or past U+10FFFF) the document is left empty and ParseError()
    // tells why and where.
    bool LoadXML(std::string_view text) const;
    // The parser's message with the offset of the last failed LoadXML; empty after a success.
    std::string ParseError() const;
    bool PreserveWhiteSpace() const;
    void SetPreserveWhiteSpace(bool value) const;

    XmlElement DocumentElement() const;

    // New nodes of this document, not yet inserted anywhere.
    XmlElement CreateElement(std::string_view name) const;
    XmlNode CreateTextNode(std::string_view text) const;
    XmlNode CreateCDATASection(std::string_view text) const;
    XmlNode CreateComment(std::string_view text) const;
    // A copy of a node of any document, owned by this one and not yet inserted.
    XmlNode ImportNode(const XmlNode& node, bool deep) const;

private:
    using XmlNode::XmlNode;
    friend struct xmldom_detail::Access;
};
