#include "platform/xml/XmlDom.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

using pugi::xml_node;

namespace {

constexpr std::string_view kDataTypeNamespace = "urn:schemas-microsoft-com:datatypes";
constexpr std::string_view kBase64Type = "bin.base64";

[[noreturn]] void Fail(const std::string& message) {
    throw Exception(message);
}

void RequireNode(const pugi::xml_node_struct* node, const char* action) {
    if (node == nullptr)
        Fail(std::string("Cannot ") + action + ": the XML node is not assigned");
}

// Whether the zero-terminated s equals name. By hand rather than strncmp:
// names are short and most differ in their first byte.
bool NameIs(const char* s, std::string_view name) {
    for (const char c : name) {
        if (*s != c || c == '\0')
            return false;
        ++s;
    }
    return *s == '\0';
}

bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

void RequireName(std::string_view name, const char* what) {
    bool valid = !name.empty() && IsNameStart(static_cast<unsigned char>(name[0]));
    for (size_t i = 1; valid && i < name.size(); ++i)
        valid = IsNameChar(static_cast<unsigned char>(name[i]));
    if (!valid)
        Fail(std::string("Invalid XML ") + what + " name \"" + std::string(name) + "\"");
}

bool IsTextual(pugi::xml_node_type type) {
    return type == pugi::node_pcdata || type == pugi::node_cdata;
}

bool HasValue(pugi::xml_node_type type) {
    return type == pugi::node_pcdata || type == pugi::node_cdata || type == pugi::node_comment ||
           type == pugi::node_pi || type == pugi::node_declaration || type == pugi::node_doctype;
}

bool IsContainer(pugi::xml_node_type type) {
    return type == pugi::node_element || type == pugi::node_document;
}

bool IsWhitespace(const char* s) {
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r')
            return false;
    return true;
}

// ---- serialisation ---------------------------------------------------------

enum : uint8_t { kPlain = 0, kEscape = 1 };

constexpr std::array<uint8_t, 256> MakeEscapeTable(bool attribute) {
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 32; ++c)
        table[c] = kEscape;
    if (!attribute) {
        table['\t'] = kPlain;
        table['\n'] = kPlain;
    }
    table['&'] = kEscape;
    table['<'] = kEscape;
    table['>'] = kEscape;
    if (attribute)
        table['"'] = kEscape;
    return table;
}

constexpr std::array<uint8_t, 256> kTextEscapes = MakeEscapeTable(false);
constexpr std::array<uint8_t, 256> kAttributeEscapes = MakeEscapeTable(true);

// Text and attribute values: the markup characters as entities, control
// characters (tab, line feed and CR in attributes, CR in text) as character
// references so that the text parses back to the same value.
void AppendEscaped(std::string& out, std::string_view text, const std::array<uint8_t, 256>& table) {
    const char* s = text.data();
    const char* const end = s + text.size();
    const char* run = s;
    for (; s != end; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        if (table[c] == kPlain)
            continue;
        out.append(run, s - run);
        run = s + 1;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += "&#";
            out += std::to_string(c);
            out += ';';
        }
    }
    out.append(run, s - run);
}

// "]]>" cannot stay inside one section: it is split so that the sections
// parse back to the same text.
void AppendCData(std::string& out, const char* s) {
    out += "<![CDATA[";
    for (const char* end; (end = std::strstr(s, "]]>")) != nullptr; s = end + 2) {
        out.append(s, end + 2 - s);
        out += "]]><![CDATA[";
    }
    out += s;
    out += "]]>";
}

void AppendStartTag(std::string& out, xml_node element) {
    out += '<';
    out += element.name();
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        AppendEscaped(out, a.value(), kAttributeEscapes);
        out += '"';
    }
}

// A value of blanks only is written as references where the reader drops
// blank text (it keeps text written so); a document that keeps whitespace
// reads it back as it is.
void AppendText(std::string& out, const char* value, bool keepsBlankText) {
    if (keepsBlankText || !*value || !IsWhitespace(value)) {
        AppendEscaped(out, value, kTextEscapes);
        return;
    }
    for (; *value; ++value) {
        out += "&#";
        out += std::to_string(static_cast<unsigned char>(*value));
        out += ';';
    }
}

void AppendLeaf(std::string& out, xml_node node, bool keepsBlankText) {
    switch (node.type()) {
    case pugi::node_pcdata:
        AppendText(out, node.value(), keepsBlankText);
        break;
    case pugi::node_cdata:
        AppendCData(out, node.value());
        break;
    case pugi::node_comment:
        out += "<!--";
        out += node.value();
        out += "-->";
        break;
    case pugi::node_pi:
    case pugi::node_declaration:
        out += "<?";
        out += node.name();
        if (*node.value()) {
            out += ' ';
            out += node.value();
        }
        out += "?>";
        break;
    case pugi::node_doctype:
        out += "<!DOCTYPE ";
        out += node.value();
        out += '>';
        break;
    default:
        break;
    }
}

// The subtree of root, iteratively so that deep trees do not exhaust the stack.
void AppendSubtree(std::string& out, xml_node root, bool keepsBlankText) {
    xml_node cur = root;
    for (;;) {
        if (cur.type() == pugi::node_element) {
            AppendStartTag(out, cur);
            if (xml_node child = cur.first_child()) {
                out += '>';
                cur = child;
                continue;
            }
            out += "/>";
        } else {
            AppendLeaf(out, cur, keepsBlankText);
        }
        for (;;) {
            if (cur == root)
                return;
            if (xml_node next = cur.next_sibling()) {
                cur = next;
                break;
            }
            cur = cur.parent();
            out += "</";
            out += cur.name();
            out += '>';
        }
    }
}

} // namespace

// ---- the document's storage ------------------------------------------------

namespace xmldom_detail {

// One pugixml document plus the holder of its detached nodes: an unnamed
// element, the document node's first child, that navigation, search and
// serialisation never show. pugixml frees nodes only with their document, so
// keeping detached nodes there is what lets every handle stay valid.
struct Tree : Counted {
    pugi::xml_document Doc;
    xml_node Limbo;
    std::string ParseError;
    bool PreserveWhiteSpace = false;
    // The size of the last text parsed, and about what the nodes and values
    // made through the handles add to the text: together, what serialising
    // the whole tree is likely to need.
    size_t TextSize = 0;
    size_t BuiltSize = 0;

    xml_node Root() const { return Doc; }

    xml_node Detached() {
        if (!Limbo)
            Limbo = Doc.prepend_child(pugi::node_element);
        return Limbo;
    }

    bool IsLimbo(xml_node n) const { return Limbo && n == Limbo; }

    bool IsDetached(xml_node n) const {
        if (!Limbo)
            return false;
        for (; n; n = n.parent())
            if (n == Limbo)
                return true;
        return false;
    }

    xml_node FirstChild(xml_node n) const {
        xml_node c = n.first_child();
        return IsLimbo(c) ? c.next_sibling() : c;
    }

    xml_node LastChild(xml_node n) const {
        xml_node c = n.last_child();
        return IsLimbo(c) ? c.previous_sibling() : c;
    }

    xml_node Next(xml_node n) const {
        // Most documents never detach a node: no holder, nothing to skip.
        if (!Limbo)
            return n.next_sibling();
        if (IsLimbo(n.parent()))
            return {};
        xml_node s = n.next_sibling();
        return IsLimbo(s) ? s.next_sibling() : s;
    }

    xml_node Previous(xml_node n) const {
        if (!Limbo)
            return n.previous_sibling();
        if (IsLimbo(n.parent()))
            return {};
        xml_node s = n.previous_sibling();
        return IsLimbo(s) ? s.previous_sibling() : s;
    }

    xml_node Parent(xml_node n) const {
        xml_node p = n.parent();
        return IsLimbo(p) ? xml_node() : p;
    }

    void Detach(xml_node n) { Detached().append_move(n); }

    // Pre-order walk of the nodes below root; f returns false to stop.
    template <class F> void ForEachDescendant(xml_node root, F&& f) const {
        xml_node cur = FirstChild(root);
        while (cur) {
            if (!f(cur))
                return;
            if (xml_node child = cur.first_child()) {
                cur = child;
                continue;
            }
            for (;;) {
                if (xml_node next = Next(cur)) {
                    cur = next;
                    break;
                }
                cur = cur.parent();
                if (cur == root) {
                    cur = xml_node();
                    break;
                }
            }
        }
    }

    xml_node DocumentElement() const {
        for (xml_node c = FirstChild(Doc); c; c = Next(c))
            if (c.type() == pugi::node_element)
                return c;
        return {};
    }
};

struct Access {
    template <class H> static H Make(const Ref<Tree>& tree, xml_node node) {
        if (!node)
            return H();
        return H(tree, node.internal_object());
    }
    static xml_node Node(const XmlNode& h) { return xml_node(h.FNode); }
    static const Ref<Tree>& TreeOf(const XmlNode& h) { return h.FTree; }
};

} // namespace xmldom_detail

using xmldom_detail::Access;
using xmldom_detail::Ref;
using xmldom_detail::Tree;

namespace {

unsigned ParseOptions(bool preserveWhiteSpace) {
    unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_fragment;
    if (preserveWhiteSpace)
        options |= pugi::parse_ws_pcdata;
    return options;
}

// The parse as a document: one element at the top, nothing but comments and
// processing instructions beside it. Whitespace at the top is dropped.
std::string CheckTopLevel(pugi::xml_document& doc, size_t textSize) {
    int elements = 0;
    for (xml_node c = doc.first_child(); c;) {
        xml_node next = c.next_sibling();
        if (c.type() == pugi::node_pcdata && IsWhitespace(c.value())) {
            doc.remove_child(c);
        } else if (IsTextual(c.type())) {
            return "Text is not allowed at the top level of a document at offset " +
                   std::to_string(c.offset_debug());
        } else if (c.type() == pugi::node_element && ++elements > 1) {
            return "Only one top level element is allowed in a document at offset " +
                   std::to_string(c.offset_debug());
        }
        c = next;
    }
    if (elements == 0)
        return "No document element found at offset " + std::to_string(textSize);
    return {};
}

// UTF-8 well-formedness as a shift-based automaton: entry b of the table
// holds, at bit 6*s, the state (times 6) that byte b leads to from state s.
// Overlong forms, surrogates and values past U+10FFFF are refused.
enum : uint64_t {
    kUtfOk,
    kUtfError,
    kUtfNeed1,
    kUtfNeed2,
    kUtfNeed3,
    kUtfAfterE0,
    kUtfAfterED,
    kUtfAfterF0,
    kUtfAfterF4
};

constexpr std::array<uint64_t, 256> MakeUtf8Table() {
    std::array<uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        uint64_t next[9] = {kUtfError, kUtfError, kUtfError, kUtfError, kUtfError,
                            kUtfError, kUtfError, kUtfError, kUtfError};
        if (b < 0x80)
            next[kUtfOk] = kUtfOk;
        else if (b >= 0xC2 && b <= 0xDF)
            next[kUtfOk] = kUtfNeed1;
        else if (b == 0xE0)
            next[kUtfOk] = kUtfAfterE0;
        else if (b == 0xED)
            next[kUtfOk] = kUtfAfterED;
        else if (b >= 0xE1 && b <= 0xEF)
            next[kUtfOk] = kUtfNeed2;
        else if (b == 0xF0)
            next[kUtfOk] = kUtfAfterF0;
        else if (b == 0xF4)
            next[kUtfOk] = kUtfAfterF4;
        else if (b >= 0xF1 && b <= 0xF3)
            next[kUtfOk] = kUtfNeed3;
        if (b >= 0x80 && b <= 0xBF) {
            next[kUtfNeed1] = kUtfOk;
            next[kUtfNeed2] = kUtfNeed1;
            next[kUtfNeed3] = kUtfNeed2;
        }
        if (b >= 0xA0 && b <= 0xBF)
            next[kUtfAfterE0] = kUtfNeed1;
        if (b >= 0x80 && b <= 0x9F)
            next[kUtfAfterED] = kUtfNeed1;
        if (b >= 0x90 && b <= 0xBF)
            next[kUtfAfterF0] = kUtfNeed2;
        if (b >= 0x80 && b <= 0x8F)
            next[kUtfAfterF4] = kUtfNeed2;
        for (uint64_t state = 0; state < 9; ++state)
            table[b] |= (next[state] * 6) << (state * 6);
    }
    return table;
}

constexpr std::array<uint64_t, 256> kUtf8 = MakeUtf8Table();

bool IsValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    uint64_t state = kUtfOk;
    size_t i = 0;
    while (i < n) {
        if (state == kUtfOk && i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        for (const size_t end = std::min(i + 8, n); i < end; ++i)
            state = (kUtf8[s[i]] >> state) & 63;
        if (state == kUtfError * 6)
            return false;
    }
    return state == kUtfOk;
}

// The offset of the sequence that breaks UTF-8, or npos; slow, for the message.
size_t FindInvalidUtf8(std::string_view text) {
    if (IsValidUtf8(text))
        return std::string_view::npos;
    uint64_t state = kUtfOk;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (state == kUtfOk)
            start = i;
        state = (kUtf8[static_cast<unsigned char>(text[i])] >> state) & 63;
        if (state == kUtfError * 6)
            return start;
    }
    return start;
}

// ---- checks the parser leaves to us ---------------------------------------

// The code point a character reference at text[at] ("&#...;") stands for, as
// the parser reads it; false when the text there is no reference (the parser
// keeps such text as it is). Values past U+10FFFF saturate rather than wrap.
bool ReadCharacterReference(std::string_view text, size_t at, uint32_t& code) {
    size_t i = at + 2;
    const bool hex = i < text.size() && text[i] == 'x';
    if (hex)
        ++i;
    const size_t first = i;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (hex && (c | ' ') >= 'a' && (c | ' ') <= 'f')
            digit = uint32_t((c | ' ') - 'a' + 10);
        else
            break;
        value = std::min<uint32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
    }
    if (i == first || i == text.size() || text[i] != ';')
        return false;
    code = value;
    return true;
}

// NUL, surrogates and values past U+10FFFF are no characters of XML: the
// parser would cut the value at the NUL or write bytes that are not UTF-8.
bool IsForbiddenReference(std::string_view text, size_t at) {
    uint32_t code = 0;
    return ReadCharacterReference(text, at, code) &&
           (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF);
}

// The index of the first of names that repeats an earlier one, or 0.
size_t RepeatedName(const std::vector<const char*>& names) {
    if (names.size() <= 16) {
        for (size_t a = 1; a < names.size(); ++a)
            for (size_t b = 0; b < a; ++b)
                if (names[a][0] == names[b][0] && std::strcmp(names[a], names[b]) == 0)
                    return a;
        return 0;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(names.size());
    for (size_t a = 0; a < names.size(); ++a)
        if (!seen.insert(names[a]).second)
            return a;
    return 0;
}

// Calls visit for every node below root, in document order, without recursion.
template <class F> void VisitParsed(xml_node root, F&& visit) {
    xml_node cur = root.first_child();
    while (cur) {
        visit(cur);
        if (xml_node child = cur.first_child()) {
            cur = child;
            continue;
        }
        while (cur && !cur.next_sibling())
            cur = cur.parent();
        if (cur)
            cur = cur.next_sibling();
    }
}

// Where a value of a parsed node lies in the parsed text. Names and values
// point into the parser's copy of the text, as does the element's name,
// whose offset the parser tells.
ptrdiff_t OffsetInText(xml_node element, const char* pointer) {
    return element.offset_debug() + (pointer - element.name());
}

// A document with an attribute given twice is not XML; the parser takes it
// as it comes, so every element with more than one is looked at.
std::string CheckAttributesUnique(const pugi::xml_document& doc) {
    std::vector<const char*> names;
    std::string error;
    VisitParsed(doc, [&](xml_node n) {
        pugi::xml_attribute a = n.first_attribute();
        if (!error.empty() || !a)
            return;
        names.clear();
        for (; a; a = a.next_attribute())
            names.push_back(a.name());
        if (const size_t repeat = names.size() > 1 ? RepeatedName(names) : 0)
            error = "Duplicate attribute \"" + std::string(names[repeat]) + "\" at offset " +
                    std::to_string(OffsetInText(n, names[repeat]));
    });
    return error;
}

// Whether text may hold a reference the parser reads as a forbidden
// character, by a quick look at every "&#": most texts hold none at all.
bool MayHoldForbiddenReference(std::string_view text) {
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2))
        if (IsForbiddenReference(text, at))
            return true;
    return false;
}

// The rare case of a forbidden "&#" somewhere: it counts only where the
// parser reads references (text and attribute values, not comments or CDATA
// sections). The text is read again with references and line ends left as
// they are, so that a value's place in the text is where it lies.
std::string CheckReferences(std::string_view text, bool preserveWhiteSpace) {
    pugi::xml_document raw;
    const unsigned options =
        ParseOptions(preserveWhiteSpace) & ~(pugi::parse_escapes | pugi::parse_eol);
    if (!raw.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8))
        return {};
    ptrdiff_t found = -1;
    const auto check = [&](std::string_view value, ptrdiff_t offset) {
        for (size_t at = value.find("&#"); found < 0 && at != std::string_view::npos;
             at = value.find("&#", at + 2))
            if (IsForbiddenReference(value, at))
                found = offset + ptrdiff_t(at);
    };
    VisitParsed(raw, [&](xml_node n) {
        if (found >= 0)
            return;
        if (n.type() == pugi::node_pcdata)
            check(n.value(), n.offset_debug());
        if (n.type() == pugi::node_element)
            for (pugi::xml_attribute a = n.first_attribute(); a && found < 0; a = a.next_attribute())
                check(a.value(), OffsetInText(n, a.value()));
    });
    return found < 0 ? std::string()
                     : "Invalid character reference at offset " + std::to_string(found);
}

// The parser drops processing instructions: the text on both sides of one
// comes as two text nodes, which the written text joins. They are joined
// here, so that a document reads as the text it writes.
void JoinSplitText(pugi::xml_document& doc) {
    VisitParsed(doc, [](xml_node n) {
        if (n.type() != pugi::node_pcdata)
            return;
        for (xml_node next = n.next_sibling(); next && next.type() == pugi::node_pcdata;
             next = n.next_sibling()) {
            n.set_value((std::string(n.value()) + next.value()).c_str());
            n.parent().remove_child(next);
        }
    });
}

// Parses into doc; on failure doc is left empty and the message returned.
std::string Parse(pugi::xml_document& doc, std::string_view text, bool preserveWhiteSpace) {
    std::string error;
    if (const size_t bad = FindInvalidUtf8(text); bad != std::string_view::npos)
        error = "Invalid UTF-8 byte sequence at offset " + std::to_string(bad);
    else if (const void* nul = std::memchr(text.data(), 0, text.size()))
        error = "NUL character at offset " +
                std::to_string(static_cast<const char*>(nul) - text.data());
    if (!error.empty()) {
        doc.reset();
        return error;
    }
    const pugi::xml_parse_result result = doc.load_buffer(
        text.data(), text.size(), ParseOptions(preserveWhiteSpace), pugi::encoding_utf8);
    if (!result) {
        error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
    } else {
        // A declaration opens most texts; only an instruction past it can split text.
        if (text.find("<?", 1) != std::string_view::npos)
            JoinSplitText(doc);
        error = CheckTopLevel(doc, text.size());
    }
    if (error.empty())
        error = CheckAttributesUnique(doc);
    if (error.empty() && MayHoldForbiddenReference(text))
        error = CheckReferences(text, preserveWhiteSpace);
    if (!error.empty())
        doc.reset();
    return error;
}

xml_node CopyShallow(xml_node parent, xml_node proto) {
    if (proto.type() != pugi::node_element)
        return parent.append_copy(proto);
    xml_node copy = parent.append_child(pugi::node_element);
    copy.set_name(proto.name());
    for (pugi::xml_attribute a = proto.first_attribute(); a; a = a.next_attribute())
        copy.append_copy(a);
    return copy;
}

// A detached copy of node (from any document) owned by tree.
xml_node CopyInto(Tree& tree, xml_node node, bool deep) {
    return deep ? tree.Detached().append_copy(node) : CopyShallow(tree.Detached(), node);
}

const char* TypeName(pugi::xml_node_type type) {
    switch (type) {
    case pugi::node_element:
        return "an element";
    case pugi::node_pcdata:
        return "a text node";
    case pugi::node_cdata:
        return "a CDATA section";
    case pugi::node_comment:
        return "a comment";
    case pugi::node_document:
        return "a document";
    default:
        return "a processing instruction";
    }
}

} // namespace

// ---- XmlNode ---------------------------------------------------------------

XmlNodeType XmlNode::NodeType() const {
    switch (xml_node(FNode).type()) {
    case pugi::node_element:
        return XmlNodeType::Element;
    case pugi::node_pcdata:
        return XmlNodeType::Text;
    case pugi::node_cdata:
        return XmlNodeType::CData;
    case pugi::node_comment:
        return XmlNodeType::Comment;
    case pugi::node_pi:
    case pugi::node_declaration:
        return XmlNodeType::ProcessingInstruction;
    case pugi::node_doctype:
        return XmlNodeType::DocumentType;
    case pugi::node_document:
        return XmlNodeType::Document;
    default:
        return XmlNodeType::None;
    }
}

bool XmlNode::NodeNameIs(std::string_view name) const {
    const xml_node n(FNode);
    return n.type() == pugi::node_element ? NameIs(n.name(), name) : NodeName() == name;
}

std::string XmlNode::NodeName() const {
    const xml_node n(FNode);
    switch (n.type()) {
    case pugi::node_element:
    case pugi::node_pi:
    case pugi::node_declaration:
        return n.name();
    case pugi::node_pcdata:
        return "#text";
    case pugi::node_cdata:
        return "#cdata-section";
    case pugi::node_comment:
        return "#comment";
    case pugi::node_document:
        return "#document";
    case pugi::node_doctype: {
        const std::string_view value = n.value();
        return std::string(value.substr(0, value.find_first_of(" \t\r\n[")));
    }
    default:
        return {};
    }
}

std::string XmlNode::NodeValue() const {
    const xml_node n(FNode);
    return HasValue(n.type()) ? n.value() : std::string();
}

void XmlNode::SetNodeValue(std::string_view value) const {
    RequireNode(FNode, "set a node value");
    xml_node n(FNode);
    if (!HasValue(n.type()))
        Fail(std::string("Cannot set the value of ") + TypeName(n.type()));
    n.set_value(value.data(), value.size());
}

std::string XmlNode::Text() const {
    const xml_node n(FNode);
    if (!n)
        return {};
    if (HasValue(n.type()))
        return n.value();
    // The common case, one text child, without a walk.
    const xml_node first = FTree->FirstChild(n);
    if (first && IsTextual(first.type()) && !FTree->Next(first))
        return first.value();
    std::string text;
    FTree->ForEachDescendant(n, [&](xml_node d) {
        if (IsTextual(d.type()))
            text += d.value();
        return true;
    });
    return text;
}

void XmlNode::SetText(std::string_view text) const {
    RequireNode(FNode, "set the text");
    xml_node n(FNode);
    FTree->BuiltSize += text.size();
    if (HasValue(n.type())) {
        n.set_value(text.data(), text.size());
        return;
    }
    if (n.type() != pugi::node_element)
        Fail(std::string("Cannot set the text of ") + TypeName(n.type()));
    xml_node first = n.first_child();
    if (first && first.type() == pugi::node_pcdata && !first.next_sibling() && !text.empty()) {
        first.set_value(text.data(), text.size());
        return;
    }
    while (xml_node c = n.first_child())
        FTree->Detach(c);
    if (!text.empty())
        n.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
}

XmlNode XmlNode::FirstChild() const {
    return FNode ? Access::Make<XmlNode>(FTree, FTree->FirstChild(xml_node(FNode))) : XmlNode();
}

XmlNode XmlNode::LastChild() const {
    return FNode ? Access::Make<XmlNode>(FTree, FTree->LastChild(xml_node(FNode))) : XmlNode();
}

XmlNode XmlNode::NextSibling() const {
    return FNode ? Access::Make<XmlNode>(FTree, FTree->Next(xml_node(FNode))) : XmlNode();
}

XmlNode XmlNode::PreviousSibling() const {
    return FNode ? Access::Make<XmlNode>(FTree, FTree->Previous(xml_node(FNode))) : XmlNode();
}

XmlNode XmlNode::ParentNode() const {
    return FNode ? Access::Make<XmlNode>(FTree, FTree->Parent(xml_node(FNode))) : XmlNode();
}

std::vector<XmlNode> XmlNode::ChildNodes() const {
    std::vector<XmlNode> children;
    if (!FNode)
        return children;
    for (xml_node c = FTree->FirstChild(xml_node(FNode)); c; c = FTree->Next(c))
        children.push_back(Access::Make<XmlNode>(FTree, c));
    return children;
}

int32_t XmlNode::ChildCount() const {
    int32_t count = 0;
    if (FNode)
        for (xml_node c = FTree->FirstChild(xml_node(FNode)); c; c = FTree->Next(c))
            ++count;
    return count;
}

bool XmlNode::HasChildNodes() const {
    return FNode && FTree->FirstChild(xml_node(FNode));
}

XmlDocument XmlNode::OwnerDocument() const {
    if (!FNode || xml_node(FNode).type() == pugi::node_document)
        return {};
    return Access::Make<XmlDocument>(FTree, FTree->Root());
}

namespace {

// The node to insert under parent: newChild itself when it belongs to the
// same document, else a deep copy made there. Raises when the DOM forbids
// the insertion; replaced is the child newChild is about to take the place of.
xml_node PrepareInsert(Tree& tree, xml_node parent, const XmlNode& newChild, xml_node replaced) {
    RequireNode(Access::Node(newChild).internal_object(), "insert a node");
    xml_node child = Access::Node(newChild);
    const pugi::xml_node_type type = child.type();
    if (!IsContainer(parent.type()))
        Fail(std::string("Cannot insert a child into ") + TypeName(parent.type()));
    if (type == pugi::node_document)
        Fail("Cannot insert a document into another node");
    if (parent.type() == pugi::node_document) {
        if (IsTextual(type))
            Fail("Text is not allowed at the top level of a document");
        if (type == pugi::node_element) {
            const xml_node current = tree.DocumentElement();
            if (current && current != child && current != replaced)
                Fail("Only one top level element is allowed in a document");
        }
    }
    if (Access::TreeOf(newChild).get() != &tree)
        return tree.Detached().append_copy(child);
    for (xml_node p = parent; p; p = p.parent())
        if (p == child)
            Fail("Cannot insert a node below itself");
    return child;
}

void RequireChildOf(xml_node parent, xml_node child, const char* action) {
    if (!child || child.parent() != parent)
        Fail(std::string("Cannot ") + action + ": the node is not a child of this node");
}

} // namespace

XmlNode XmlNode::AppendChild(const XmlNode& newChild) const {
    RequireNode(FNode, "append a child");
    xml_node parent(FNode);
    xml_node child = PrepareInsert(*FTree, parent, newChild, xml_node());
    if (child.parent() == parent && child == parent.last_child())
        return Access::Make<XmlNode>(FTree, child);
    return Access::Make<XmlNode>(FTree, parent.append_move(child));
}

XmlNode XmlNode::InsertBefore(const XmlNode& newChild, const XmlNode& refChild) const {
    if (!refChild)
        return AppendChild(newChild);
    RequireNode(FNode, "insert a child");
    xml_node parent(FNode);
    const xml_node ref = Access::Node(refChild);
    RequireChildOf(parent, ref, "insert before a node");
    xml_node child = PrepareInsert(*FTree, parent, newChild, xml_node());
    if (child == ref)
        return newChild;
    return Access::Make<XmlNode>(FTree, parent.insert_move_before(child, ref));
}

XmlNode XmlNode::RemoveChild(const XmlNode& oldChild) const {
    RequireNode(FNode, "remove a child");
    const xml_node old = Access::Node(oldChild);
    RequireChildOf(xml_node(FNode), old, "remove a child");
    FTree->Detach(old);
    return oldChild;
}

XmlNode XmlNode::ReplaceChild(const XmlNode& newChild, const XmlNode& oldChild) const {
    RequireNode(FNode, "replace a child");
    xml_node parent(FNode);
    const xml_node old = Access::Node(oldChild);
    RequireChildOf(parent, old, "replace a child");
    xml_node child = PrepareInsert(*FTree, parent, newChild, old);
    if (child == old)
        return oldChild;
    parent.insert_move_before(child, old);
    FTree->Detach(old);
    return oldChild;
}

XmlNode XmlNode::CloneNode(bool deep) const {
    const xml_node n(FNode);
    if (!n)
        return {};
    if (n.type() != pugi::node_document)
        return Access::Make<XmlNode>(FTree, CopyInto(*FTree, n, deep));
    const XmlDocument copy = XmlDocument::Create();
    copy.SetPreserveWhiteSpace(FTree->PreserveWhiteSpace);
    if (deep)
        for (xml_node c = FTree->FirstChild(n); c; c = FTree->Next(c))
            Access::TreeOf(copy)->Doc.append_copy(c);
    return copy;
}

std::string XmlNode::Xml() const {
    std::string out;
    const xml_node n(FNode);
    // A whole tree (the document, its element or a detached top element) is
    // likely to come back at the size it was read or built at: a text of
    // megabytes made in one allocation rather than grown and copied step by
    // step. An estimate far too large is given back.
    if (n && (n.type() == pugi::node_document || n == FTree->DocumentElement() ||
              FTree->IsLimbo(n.parent()))) {
        const size_t expected = FTree->TextSize + FTree->BuiltSize;
        out.reserve(expected + expected / 16);
    }
    AppendXml(out);
    if (out.capacity() > 4 * out.size() + 4096)
        out.shrink_to_fit();
    return out;
}

void XmlNode::AppendXml(std::string& out) const {
    const xml_node n(FNode);
    if (!n)
        return;
    if (n.type() != pugi::node_document) {
        AppendSubtree(out, n, FTree->PreserveWhiteSpace);
        return;
    }
    for (xml_node c = FTree->FirstChild(n); c; c = FTree->Next(c))
        AppendSubtree(out, c, FTree->PreserveWhiteSpace);
}

namespace {

pugi::xpath_node_set Evaluate(xml_node context, std::string_view xpath) {
    try {
        const pugi::xpath_query query(std::string(xpath).c_str());
        pugi::xpath_node_set set = query.evaluate_node_set(context);
        set.sort();
        return set;
    } catch (const pugi::xpath_exception& e) {
        Fail("Invalid XPath expression \"" + std::string(xpath) + "\": " + e.what());
    }
}

// The nodes xpath selects from context in document order, detached ones left
// out unless the context is detached itself; visit returns false to stop.
template <class F>
void ForEachSelected(const Tree& tree, xml_node context, std::string_view xpath, F&& visit) {
    const bool contextDetached = tree.IsDetached(context);
    for (const pugi::xpath_node& found : Evaluate(context, xpath)) {
        const xml_node n = found.node();
        if (n && (contextDetached || !tree.IsDetached(n)) && !visit(n))
            return;
    }
}

// The elements below root named name ("*": any), in document order; visit
// returns false to stop.
template <class F>
void ForEachElementByTagName(const Tree& tree, xml_node root, std::string_view name, F&& visit) {
    const bool any = name == "*";
    tree.ForEachDescendant(root, [&](xml_node d) {
        return d.type() != pugi::node_element || !(any || NameIs(d.name(), name)) || visit(d);
    });
}

} // namespace

std::vector<XmlNode> XmlNode::SelectNodes(std::string_view xpath) const {
    std::vector<XmlNode> nodes;
    if (FNode)
        ForEachSelected(*FTree, xml_node(FNode), xpath, [&](xml_node n) {
            nodes.push_back(Access::Make<XmlNode>(FTree, n));
            return true;
        });
    return nodes;
}

XmlNode XmlNode::SelectSingleNode(std::string_view xpath) const {
    XmlNode node;
    if (FNode)
        ForEachSelected(*FTree, xml_node(FNode), xpath, [&](xml_node n) {
            node = Access::Make<XmlNode>(FTree, n);
            return false;
        });
    return node;
}

std::vector<XmlElement> XmlNode::GetElementsByTagName(std::string_view name) const {
    std::vector<XmlElement> elements;
    if (FNode)
        ForEachElementByTagName(*FTree, xml_node(FNode), name, [&](xml_node d) {
            elements.push_back(Access::Make<XmlElement>(FTree, d));
            return true;
        });
    return elements;
}

XmlElement XmlNode::FirstElementByTagName(std::string_view name) const {
    XmlElement element;
    if (FNode)
        ForEachElementByTagName(*FTree, xml_node(FNode), name, [&](xml_node d) {
            element = Access::Make<XmlElement>(FTree, d);
            return false;
        });
    return element;
}

bool XmlNode::IsElement() const noexcept {
    return xml_node(FNode).type() == pugi::node_element;
}

XmlElement XmlNode::AsElement() const {
    if (!FNode)
        return {};
    if (!IsElement())
        throw EInvalidCast("Interface not supported");
    return Access::Make<XmlElement>(FTree, xml_node(FNode));
}

// ---- XmlElement ------------------------------------------------------------

namespace {

pugi::xml_attribute FindAttribute(xml_node element, std::string_view name) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
        if (NameIs(a.name(), name))
            return a;
    return {};
}

pugi::xml_attribute AttributeAt(xml_node element, int32_t index) {
    if (index < 0)
        return {};
    pugi::xml_attribute a = element.first_attribute();
    for (; a && index > 0; --index)
        a = a.next_attribute();
    return a;
}

xml_node FirstElement(const Tree& tree, xml_node from, std::string_view name) {
    for (xml_node c = from; c; c = tree.Next(c))
        if (c.type() == pugi::node_element && (name.empty() || NameIs(c.name(), name)))
            return c;
    return {};
}

} // namespace

std::string XmlElement::TagName() const {
    return xml_node(FNode).name();
}

std::string XmlElement::GetAttribute(std::string_view name) const {
    return FindAttribute(xml_node(FNode), name).value();
}

void XmlElement::GetAttributeViews(std::span<const std::string_view> names,
                                   std::span<std::string_view> values) const {
    const size_t count = std::min(names.size(), values.size());
    // A view without data is one not found yet; an attribute's value, even
    // empty, always has data.
    std::fill_n(values.begin(), count, std::string_view());
    for (pugi::xml_attribute a = xml_node(FNode).first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        for (size_t i = 0; i < count; ++i)
            if (values[i].data() == nullptr && NameIs(name, names[i]))
                values[i] = a.value();
    }
}

bool XmlElement::HasAttribute(std::string_view name) const {
    return static_cast<bool>(FindAttribute(xml_node(FNode), name));
}

void XmlElement::SetAttribute(std::string_view name, std::string_view value) const {
    RequireNode(FNode, "set an attribute");
    xml_node n(FNode);
    pugi::xml_attribute a = FindAttribute(n, name);
    if (!a) {
        RequireName(name, "attribute");
        a = n.append_attribute(std::string(name).c_str());
    }
    a.set_value(value.data(), value.size());
    FTree->BuiltSize += name.size() + value.size() + 4;
}

namespace {

// SetAttribute for each pair: a few by search, many through an index of the
// names, so that the cost stays linear in the attributes and the pairs.
template <class Pairs> void SetEachAttribute(Tree& tree, xml_node n, const Pairs& pairs) {
    constexpr size_t kSearched = 16;
    size_t existing = 0;
    for (pugi::xml_attribute a = n.first_attribute(); a && existing <= kSearched;
         a = a.next_attribute())
        ++existing;
    const auto set = [&](pugi::xml_attribute a, std::string_view value) {
        a.set_value(value.data(), value.size());
        tree.BuiltSize += value.size();
    };
    const auto append = [&](std::string_view name) {
        RequireName(name, "attribute");
        tree.BuiltSize += name.size() + 4;
        return n.append_attribute(std::string(name).c_str());
    };
    // A search per pair costs the attributes' number; the index, their number once.
    if (pairs.size() <= 4 || existing + pairs.size() <= kSearched) {
        for (const auto& [name, value] : pairs) {
            pugi::xml_attribute a = FindAttribute(n, name);
            set(a ? a : append(name), value);
        }
        return;
    }
    std::unordered_map<std::string_view, pugi::xml_attribute> index;
    index.reserve(existing + pairs.size());
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        index.emplace(a.name(), a);
    for (const auto& [name, value] : pairs) {
        const auto found = index.find(std::string_view(name));
        if (found != index.end()) {
            set(found->second, value);
            continue;
        }
        const pugi::xml_attribute a = append(name);
        index.emplace(a.name(), a);
        set(a, value);
    }
}

} // namespace

void XmlElement::SetAttributes(
    std::initializer_list<std::pair<std::string_view, std::string_view>> attributes) const {
    RequireNode(FNode, "set an attribute");
    xml_node n(FNode);
    // On an element without attributes, names that do not repeat go on in
    // order without a search: the common case of an element just made.
    bool append = !n.first_attribute() && attributes.size() <= 8;
    for (auto a = attributes.begin(); append && a != attributes.end(); ++a)
        for (auto b = attributes.begin(); append && b != a; ++b)
            append = a->first != b->first;
    if (!append) {
        SetEachAttribute(*FTree, n, attributes);
        return;
    }
    for (const auto& [name, value] : attributes) {
        RequireName(name, "attribute");
        n.append_attribute(std::string(name).c_str()).set_value(value.data(), value.size());
        FTree->BuiltSize += name.size() + value.size() + 4;
    }
}

void XmlElement::SetAttributes(
    std::span<const std::pair<std::string_view, std::string_view>> attributes) const {
    RequireNode(FNode, "set an attribute");
    SetEachAttribute(*FTree, xml_node(FNode), attributes);
}

void XmlElement::SetAttributes(std::span<const std::pair<std::string, std::string>> attributes) const {
    RequireNode(FNode, "set an attribute");
    SetEachAttribute(*FTree, xml_node(FNode), attributes);
}

void XmlElement::RemoveAttribute(std::string_view name) const {
    RequireNode(FNode, "remove an attribute");
    xml_node n(FNode);
    if (pugi::xml_attribute a = FindAttribute(n, name))
        n.remove_attribute(a);
}

std::vector<std::pair<std::string, std::string>> XmlElement::Attributes() const {
    std::vector<std::pair<std::string, std::string>> attributes;
    for (pugi::xml_attribute a = xml_node(FNode).first_attribute(); a; a = a.next_attribute())
        attributes.emplace_back(a.name(), a.value());
    return attributes;
}

void XmlElement::ForEachAttribute(
    const std::function<void(std::string_view, std::string_view)>& f) const {
    for (pugi::xml_attribute a = xml_node(FNode).first_attribute(); a; a = a.next_attribute())
        f(a.name(), a.value());
}

int32_t XmlElement::AttributeCount() const {
    int32_t count = 0;
    for (pugi::xml_attribute a = xml_node(FNode).first_attribute(); a; a = a.next_attribute())
        ++count;
    return count;
}

std::string XmlElement::AttributeName(int32_t index) const {
    return AttributeAt(xml_node(FNode), index).name();
}

std::string XmlElement::AttributeValue(int32_t index) const {
    return AttributeAt(xml_node(FNode), index).value();
}

std::string XmlElement::XmlAround(std::span<const std::string_view> Content) const {
    const xml_node n(FNode);
    if (!n)
        return {};
    size_t size = 0;
    for (const std::string_view piece : Content)
        size += piece.size();
    std::string out;
    out.reserve(size + 2 * std::strlen(n.name()) + 64);
    AppendStartTag(out, n);
    if (size == 0) {
        out += "/>";
        return out;
    }
    out += '>';
    for (const std::string_view piece : Content)
        out += piece;
    out += "</";
    out += n.name();
    out += '>';
    return out;
}

std::string XmlElement::AttributeXml(std::string_view name, std::string_view value) {
    std::string out;
    AppendAttributeXml(out, name, value);
    return out;
}

void XmlElement::AppendAttributeXml(std::string& out, std::string_view name, std::string_view value) {
    out += name;
    out += "=\"";
    AppendEscaped(out, value, kAttributeEscapes);
    out += '"';
}

XmlElement XmlElement::FirstChildElement(std::string_view name) const {
    const xml_node n(FNode);
    return n ? Access::Make<XmlElement>(FTree, FirstElement(*FTree, FTree->FirstChild(n), name))
             : XmlElement();
}

XmlElement XmlElement::NextSiblingElement(std::string_view name) const {
    const xml_node n(FNode);
    return n ? Access::Make<XmlElement>(FTree, FirstElement(*FTree, FTree->Next(n), name))
             : XmlElement();
}

XmlElement XmlElement::AppendElement(std::string_view name) const {
    RequireNode(FNode, "append an element");
    RequireName(name, "element");
    xml_node child = xml_node(FNode).append_child(std::string(name).c_str());
    FTree->BuiltSize += 2 * name.size() + 5;
    return Access::Make<XmlElement>(FTree, child);
}

std::string XmlElement::DataType() const {
    return GetAttribute("dt:dt");
}

void XmlElement::SetDataType(std::string_view dataType) const {
    RequireNode(FNode, "set the data type");
    if (dataType.empty()) {
        RemoveAttribute("dt:dt");
        return;
    }
    SetAttribute("xmlns:dt", kDataTypeNamespace);
    SetAttribute("dt:dt", dataType);
}

namespace {

void RequireBase64(const XmlElement& element) {
    if (element.DataType() != kBase64Type)
        Fail("The typed value of <" + element.TagName() + "> is not of the data type " +
             std::string(kBase64Type));
}

} // namespace

std::vector<uint8_t> XmlElement::NodeTypedValueBytes() const {
    if (!FNode)
        return {};
    RequireBase64(*this);
    return DecodeBase64(Text());
}

void XmlElement::SetNodeTypedValueBytes(std::span<const uint8_t> bytes) const {
    RequireNode(FNode, "set the typed value");
    RequireBase64(*this);
    SetText(EncodeBase64(bytes));
}

// ---- XmlDocument -----------------------------------------------------------

XmlDocument XmlDocument::Create() {
    const Ref<Tree> tree(new Tree);
    return Access::Make<XmlDocument>(tree, tree->Root());
}

bool XmlDocument::LoadXML(std::string_view text) const {
    RequireNode(FNode, "load XML");
    Tree& tree = *FTree;
    tree.TextSize = text.size();
    if (!tree.Doc.first_child()) {
        tree.ParseError = Parse(tree.Doc, text, tree.PreserveWhiteSpace);
        return tree.ParseError.empty();
    }
    // Handles may point into the current content: it is detached, not freed,
    // and the new content is copied in from a scratch parse.
    pugi::xml_document parsed;
    tree.ParseError = Parse(parsed, text, tree.PreserveWhiteSpace);
    while (xml_node c = tree.FirstChild(tree.Doc))
        tree.Detach(c);
    for (xml_node c = parsed.first_child(); c; c = c.next_sibling())
        tree.Doc.append_copy(c);
    return tree.ParseError.empty();
}

std::string XmlDocument::ParseError() const {
    return FTree ? FTree->ParseError : std::string();
}

bool XmlDocument::PreserveWhiteSpace() const {
    return FTree && FTree->PreserveWhiteSpace;
}

void XmlDocument::SetPreserveWhiteSpace(bool value) const {
    RequireNode(FNode, "set PreserveWhiteSpace");
    FTree->PreserveWhiteSpace = value;
}

XmlElement XmlDocument::DocumentElement() const {
    return FTree ? Access::Make<XmlElement>(FTree, FTree->DocumentElement()) : XmlElement();
}

XmlElement XmlDocument::CreateElement(std::string_view name) const {
    RequireNode(FNode, "create an element");
    RequireName(name, "element");
    xml_node element = FTree->Detached().append_child(std::string(name).c_str());
    FTree->BuiltSize += 2 * name.size() + 5;
    return Access::Make<XmlElement>(FTree, element);
}

namespace {

XmlNode CreateValueNode(const Ref<Tree>& tree, pugi::xml_node_type type, std::string_view value,
                        const char* action) {
    RequireNode(tree ? tree->Root().internal_object() : nullptr, action);
    xml_node node = tree->Detached().append_child(type);
    node.set_value(value.data(), value.size());
    tree->BuiltSize += value.size() + 12;
    return Access::Make<XmlNode>(tree, node);
}

} // namespace

XmlNode XmlDocument::CreateTextNode(std::string_view text) const {
    return CreateValueNode(FTree, pugi::node_pcdata, text, "create a text node");
}

XmlNode XmlDocument::CreateCDATASection(std::string_view text) const {
    return CreateValueNode(FTree, pugi::node_cdata, text, "create a CDATA section");
}

XmlNode XmlDocument::CreateComment(std::string_view text) const {
    return CreateValueNode(FTree, pugi::node_comment, text, "create a comment");
}

XmlNode XmlDocument::ImportNode(const XmlNode& node, bool deep) const {
    RequireNode(FNode, "import a node");
    const xml_node source = Access::Node(node);
    if (!source)
        return {};
    if (source.type() == pugi::node_document)
        Fail("Cannot import a document node");
    return Access::Make<XmlNode>(FTree, CopyInto(*FTree, source, deep));
}
