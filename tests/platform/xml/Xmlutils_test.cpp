// The Xmlutils helpers.

#include "platform/xml/Xmlutils.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Checks the Xmlutils helpers that load, copy, create and fill XML documents. Loading and copying
// return a root element or null, and the tests fix which input gives null and which throws. Copies
// are checked for independence from their source and for which document owns them. The remaining
// tests cover filtering children by tag, adding CDATA sections and merging attributes.
TEST(Xmlutils, LoadFromXMLGivesTheRootOrNull) {
    const struct {
        const char* name;
        std::string text;
        const char* root;
    } cases[] = {
        {"a reply", R"(<?xml version="1.0"?><REPLY STATUS="0"><ROW ID="1"/></REPLY>)", "REPLY"},
        {"an empty reply", "", nullptr},
        {"blanks", "\r\n", nullptr},
        {"not XML", "3020 Ошибка сервера", nullptr},
        {"cut short", "<REPLY><ROW", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlElement root = Xmlutils::LoadFromXML(c.text);
        // Empty, blank, non-XML and truncated replies all come back as a null root without an
        // exception, so callers must test the result.
        if (c.root == nullptr) {
            EXPECT_FALSE(root);
        } else {
            // ASSERT stops here on a null root, before TagName is called on it.
            ASSERT_TRUE(root);
            EXPECT_EQ(root.TagName(), c.root);
        }
    }
}

TEST(Xmlutils, LoadFromXMLDropsWhitespaceUnlessAsked) {
    const std::string text = "<A>\n  <B/>\n</A>";
    EXPECT_EQ(Xmlutils::LoadFromXML(text).ChildCount(), 1);
    // Passing false keeps the whitespace, so A has three children: the text before B, B itself and
    // the text after it.
    EXPECT_EQ(Xmlutils::LoadFromXML(text, false).ChildCount(), 3);
}

TEST(Xmlutils, LoadFromXMLReadsAnIndentedFixture) {
    // Binary mode hands the parser the file's bytes with their line ends unchanged.
    std::ifstream file(std::string(ZELCOR_FIXTURES) + "/xml/indented_sheet.xml", std::ios::binary);
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    const XmlElement root = Xmlutils::LoadFromXML(text.str());
    ASSERT_TRUE(root);
    // Every child of the indented root is an element.
    for (const XmlNode& child : root.ChildNodes())
        EXPECT_NO_THROW(child.AsElement());
    EXPECT_EQ(root.GetElementsByTagName("CELL").size(), 3u);
    // This depends on the whitespace being dropped: a kept indent before the section would be the
    // first child instead.
    EXPECT_EQ(root.FirstElementByTagName("SETTINGS").FirstChild().NodeType(), XmlNodeType::CData);
    EXPECT_EQ(root.GetAttribute("NAME"), "Расчёт субсидии");
}

TEST(Xmlutils, CloneXMLNodeToXMLDocMakesAnIndependentDocument) {
    const XmlElement reply =
        Xmlutils::LoadFromXML(R"(<R><ZC_FUND_LINE2 ID="5"><L N="1"/></ZC_FUND_LINE2></R>)");
    const XmlElement line = reply.FirstElementByTagName("ZC_FUND_LINE2");
    const XmlElement copy = Xmlutils::CloneXMLNodeToXMLDoc(line);
    ASSERT_TRUE(copy);
    // The copy is the root of its own new document, so it can be serialized or changed without
    // touching the reply.
    EXPECT_EQ(copy.OwnerDocument().DocumentElement(), copy);
    EXPECT_NE(copy.OwnerDocument(), reply.OwnerDocument());
    EXPECT_EQ(copy.Xml(), R"(<ZC_FUND_LINE2 ID="5"><L N="1"/></ZC_FUND_LINE2>)");
    copy.SetAttribute("ID", "6");
    EXPECT_EQ(line.GetAttribute("ID"), "5");
    // A document passed as the node stands for its root element.
    EXPECT_EQ(Xmlutils::CloneXMLNodeToXMLDoc(reply.OwnerDocument()).Xml(), reply.Xml());
    EXPECT_FALSE(Xmlutils::CloneXMLNodeToXMLDoc(XmlNode()));
    // A text node cannot be the root of a document, so the result is null, as it is for a null
    // node.
    EXPECT_FALSE(Xmlutils::CloneXMLNodeToXMLDoc(XmlDocument::Create().CreateTextNode("t")));
}

TEST(Xmlutils, CloneXMLNodeToXMLDocIntoAGivenDocument) {
    const XmlElement sheet =
        Xmlutils::LoadFromXML(R"(<SHEET><SPREADSHEET V="1"><C/></SPREADSHEET></SHEET>)");
    const XmlElement target = Xmlutils::CreateDocumentWithRoot("CALC_BOOK");
    // With a document given, the copy belongs to it but is not attached anywhere, and the caller
    // chooses its place. Here it goes under CALC_BOOK, since a document can have only one root
    // element.
    const XmlNode copy = Xmlutils::CloneXMLNodeToXMLDoc(sheet.FirstElementByTagName("SPREADSHEET"),
                                                        target.OwnerDocument());
    EXPECT_EQ(copy.OwnerDocument(), target.OwnerDocument());
    EXPECT_FALSE(copy.ParentNode());
    target.AppendChild(copy);
    EXPECT_EQ(target.OwnerDocument().Xml(),
              R"(<CALC_BOOK><SPREADSHEET V="1"><C/></SPREADSHEET></CALC_BOOK>)");
}

TEST(Xmlutils, CreateDocumentWithRoot) {
    const XmlElement root = Xmlutils::CreateDocumentWithRoot("TASK");
    EXPECT_EQ(root.OwnerDocument().DocumentElement(), root);
    EXPECT_EQ(root.OwnerDocument().Xml(), "<TASK/>");
    EXPECT_THROW(Xmlutils::CreateDocumentWithRoot(""), Exception);
}

TEST(Xmlutils, GetChildElementsSkipsOtherKinds) {
    // The root mixes text, a comment and a CDATA section with its three elements, which alone may
    // be returned.
    const XmlElement root =
        Xmlutils::LoadFromXML("<R>t<A i='1'/><!--c--><B i='2'/><![CDATA[x]]><A i='3'/></R>");
    const struct {
        const char* name;
        const char* tag;
        std::string ids;
    } cases[] = {
        {"any name", "", "123"},
        {"one name", "A", "13"},
        {"no match", "Z", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Joining the ids checks selection and order at once: tag A must give "13", not "31".
        std::string ids;
        for (const XmlElement& e : Xmlutils::GetChildElements(root, c.tag))
            ids += e.GetAttribute("i");
        EXPECT_EQ(ids, c.ids);
    }
    EXPECT_TRUE(Xmlutils::GetChildElements(XmlNode()).empty());
}

TEST(Xmlutils, AppendCDATAAndCopyAttributes) {
    const XmlElement record = Xmlutils::CreateDocumentWithRoot("ZC_FUND");
    const XmlElement caption = record.AppendElement("IBR_CAPTION");
    const XmlNode section = Xmlutils::AppendCDATA(caption, "Графа 1,,Графа 3");
    EXPECT_EQ(section.NodeType(), XmlNodeType::CData);
    EXPECT_EQ(caption.Xml(), "<IBR_CAPTION><![CDATA[Графа 1,,Графа 3]]></IBR_CAPTION>");
    EXPECT_THROW(Xmlutils::AppendCDATA(XmlNode(), "x"), Exception);
    // XML allows no CDATA section outside the root element, so a document is refused as the
    // parent, just as a null node is.
    EXPECT_THROW(Xmlutils::AppendCDATA(record.OwnerDocument(), "x"), Exception);

    const XmlElement sheet = Xmlutils::LoadFromXML(R"(<SHEET KEY_FIELDS="ID" NAME="Лист"/>)");
    const XmlElement dest = Xmlutils::CreateDocumentWithRoot("CALC_BOOK");
    dest.SetAttribute("NAME", "old");
    Xmlutils::CopyAttributes(sheet, dest);
    // NAME was already there, so it takes the new value and keeps its place; KEY_FIELDS is added
    // after it, although the source lists it first.
    EXPECT_EQ(dest.Xml(), R"(<CALC_BOOK NAME="Лист" KEY_FIELDS="ID"/>)");
}

} // namespace
