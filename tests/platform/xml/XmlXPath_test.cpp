// Selection by path: the XPath forms the system writes, and the safe selection by attribute.

#include "platform/xml/XmlDom.h"
#include "platform/xml/Xmlutils.h"

#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks node selection over one small sheet that holds TASK elements both directly under ROOT and
// under FUNCTIONS, so that a path reaching too deep or not deep enough gives different names. The
// tests load it afresh through Sheet and compare results by their NAME attributes in document
// order. They cover accepted XPath forms, results that are live nodes, attribute results, rejected
// expressions, and Xmlutils::SelectChildrenByAttribute, which takes the attribute's value apart
// from the path.
const char* const kSheet =
    R"(<ROOT>)"
    R"(<TASK INDEX="1" NAME="первая"/>)"
    R"(<TASK INDEX="2"><FUNCDIMENSION ORDER="1" NAME="a"/><FUNCDIMENSION ORDER="2" NAME="b"/></TASK>)"
    R"(<FUNCTIONS><TASK INDEX="3" NAME="c"/><TASK INDEX="1" NAME="d"/></FUNCTIONS>)"
    R"(</ROOT>)";

XmlDocument Sheet() {
    const XmlDocument doc = XmlDocument::Create();
    // EXPECT is used because the ASSERT macros return without a value and cannot compile in a
    // function that returns a document.
    EXPECT_TRUE(doc.LoadXML(kSheet));
    return doc;
}

std::vector<std::string> Names(const std::vector<XmlNode>& nodes) {
    std::vector<std::string> names;
    for (const XmlNode& n : nodes)
        names.push_back(n.AsElement().GetAttribute("NAME"));
    return names;
}

TEST(XmlXPath, TheSystemsForms) {
    const XmlDocument doc = Sheet();
    const XmlElement root = doc.DocumentElement();
    // Serves as a context below the root, so the dimension case shows that a relative path starts
    // at the node it is called on.
    const XmlNode task2 = root.SelectSingleNode(R"(TASK[@INDEX="2"])");
    const struct {
        const char* name;
        XmlNode context;
        const char* xpath;
        std::vector<std::string> names;
    } cases[] = {
        {"from the document", doc, R"(ROOT/TASK[@INDEX="1"])", {"первая"}},
        {"nested path", root, R"(FUNCTIONS/TASK[@INDEX="3"])", {"c"}},
        {"only direct children", root, R"(TASK[@INDEX="3"])", {}},
        {"dimension by order", task2, R"(FUNCDIMENSION[@ORDER="2"])", {"b"}},
        {"several in document order", root, "FUNCTIONS/TASK", {"c", "d"}},
        {"descendants", root, R"(.//TASK[@INDEX="1"])", {"первая", "d"}},
        {"single quotes", root, "TASK[@INDEX='1']", {"первая"}},
        {"Cyrillic value", root, R"(TASK[@NAME="первая"])", {"первая"}},
        {"no match", root, R"(TASK[@INDEX="9"])", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For INDEX 1 the descendant form finds "первая" and then "d" under FUNCTIONS, while the
        // plain TASK form finds "первая" alone.
        EXPECT_EQ(Names(c.context.SelectNodes(c.xpath)), c.names);
        const XmlNode single = c.context.SelectSingleNode(c.xpath);
        EXPECT_EQ(single ? single.AsElement().GetAttribute("NAME") : "<none>",
                  c.names.empty() ? "<none>" : c.names.front());
    }
}

TEST(XmlXPath, ResultsAreLiveNodesOfTheDocument) {
    const XmlDocument doc = Sheet();
    const XmlNode dim = doc.DocumentElement().SelectSingleNode(R"(TASK/FUNCDIMENSION[@ORDER="1"])");
    // The write goes through the selected node and is looked for in the whole document's text,
    // which a copied result would leave unchanged.
    dim.AsElement().SetAttribute("NAME", "changed");
    EXPECT_THAT(doc.Xml(), testing::HasSubstr(R"(<FUNCDIMENSION ORDER="1" NAME="changed"/>)"));
}

TEST(XmlXPath, AttributeResultsAreSkipped) {
    const XmlDocument doc = Sheet();
    // Two TASK elements under the root have an INDEX, yet the list is empty and the single result
    // is null: attributes matched by a path are dropped without an exception.
    EXPECT_TRUE(doc.DocumentElement().SelectNodes("TASK/@INDEX").empty());
    EXPECT_FALSE(doc.DocumentElement().SelectSingleNode("TASK/@INDEX"));
}

TEST(XmlXPath, InvalidExpressionNamesItself) {
    const XmlDocument doc = Sheet();
    // "1 + 1" is well-formed XPath but yields a number, not nodes, and is rejected like the
    // malformed ones.
    for (const char* xpath : {R"(TASK[@INDEX="1")", "TASK[", "///", "1 + 1", ""}) {
        SCOPED_TRACE(xpath);
        // A plain try block is needed because the message is inspected too: it must quote the
        // expression that failed.
        try {
            doc.DocumentElement().SelectNodes(xpath);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_THAT(e.Message(), testing::HasSubstr(std::string("\"") + xpath + "\""));
        }
        EXPECT_THROW(doc.DocumentElement().SelectSingleNode(xpath), Exception);
    }
}

TEST(XmlXPath, SelectChildrenByAttributeComparesTheValueAsData) {
    const XmlDocument doc = XmlDocument::Create();
    ASSERT_TRUE(doc.LoadXML(
        R"(<ROOT><FUNCTIONS><TASK INDEX="1" NAME="a"/><TASK INDEX="x&quot;] | //*[@INDEX=&quot;1" NAME="q"/>)"
        R"(<TASK NAME="none"/><TASK INDEX="" NAME="empty"/></FUNCTIONS><TASK INDEX="1" NAME="top"/></ROOT>)"));
    const XmlElement root = doc.DocumentElement();
    // Names cannot be reused here, as this selection returns XmlElement values rather than
    // XmlNode.
    const auto names = [](const std::vector<XmlElement>& elements) {
        std::vector<std::string> result;
        for (const XmlElement& e : elements)
            result.push_back(e.GetAttribute("NAME"));
        return result;
    };
    const struct {
        const char* name;
        const char* path;
        std::string value;
        std::vector<std::string> names;
    } cases[] = {
        {"nested path", "FUNCTIONS/TASK", "1", {"a"}},
        {"direct children", "TASK", "1", {"top"}},
        {"a value that would break an XPath text",
         "FUNCTIONS/TASK",
         R"(x"] | //*[@INDEX="1)",
         {"q"}},
        {"empty value needs the attribute present", "FUNCTIONS/TASK", "", {"empty"}},
        {"any name", "*/TASK", "1", {"a"}},
        {"no such path", "NOPE/TASK", "1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(Xmlutils::SelectChildrenByAttribute(root, c.path, "INDEX", c.value)),
                  c.names);
    }
    // With the document as context the path has to start at the root element's own name.
    EXPECT_EQ(names(Xmlutils::SelectChildrenByAttribute(doc, "ROOT/TASK", "INDEX", "1")),
              std::vector<std::string>{"top"});
    // An empty step between slashes is an error here, although in XPath it would mean descendants.
    EXPECT_THROW(Xmlutils::SelectChildrenByAttribute(root, "FUNCTIONS//TASK", "INDEX", "1"),
                 Exception);
    // A null context gives an empty list, not an exception.
    EXPECT_TRUE(Xmlutils::SelectChildrenByAttribute(XmlNode(), "TASK", "INDEX", "1").empty());
}

} // namespace
