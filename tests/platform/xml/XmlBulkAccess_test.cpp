// Reading and writing several attributes at once, name tests without copies,
// and the text of trees built through the handles.

#include "platform/xml/XmlDom.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The document object is local, but the element returned keeps its tree usable, so callers need
// not hold the document.
XmlElement Root(const std::string& text) {
    const XmlDocument doc = XmlDocument::Create();
    EXPECT_TRUE(doc.LoadXML(text)) << doc.ParseError();
    return doc.DocumentElement();
}

// ---- GetAttributeViews -------------------------------------------------------

TEST(XmlAttributeViews, EachNameGetsItsAttributeOrEmpty) {
    struct Case {
        const char* name;
        const char* xml;
        std::array<const char*, 3> expected;
    };
    // Expected values follow the order of names, A, B, C, whatever the order in the XML.
    const Case cases[] = {
        {"all present, in another order", R"(<A C="3" A="1" B="2"/>)", {"1", "2", "3"}},
        {"missing and empty read alike", R"(<A B=""/>)", {"", "", ""}},
        {"escapes decoded, Cyrillic kept", R"(<A A="&quot;Сумма&quot; &amp; &lt;1&gt;" C="x&#9;y"/>)",
         {"\"Сумма\" & <1>", "", "x\ty"}},
        {"names are case sensitive", R"(<A a="1" B="2"/>)", {"", "2", ""}},
        {"no attributes at all", "<A/>", {"", "", ""}},
    };
    static constexpr std::string_view names[] = {"A", "B", "C"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlElement e = Root(c.xml);
        // Filled beforehand so that a slot left untouched shows: a missing name must be
        // overwritten with an empty view.
        std::string_view values[3] = {"stale", "stale", "stale"};
        e.GetAttributeViews(names, values);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(values[i], c.expected[i]) << names[i];
    }
}

TEST(XmlAttributeViews, NullElementGivesEmptyViews) {
    static constexpr std::string_view names[] = {"A"};
    std::string_view values[1] = {"stale"};
    // Reading from a null element gives empty text, while SetAttributes on one raises.
    XmlElement().GetAttributeViews(names, values);
    EXPECT_EQ(values[0], "");
}

// ---- SetAttributes -------------------------------------------------------------

TEST(XmlSetAttributes, ActsAsSetAttributeForEachPairInOrder) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"new element: the given order", "<E/>", R"(<E A="1" B="&quot;2&quot;" C=""/>)"},
        {"existing attributes keep their place", R"(<E C="old" Z="z"/>)",
         R"(<E C="" Z="z" A="1" B="&quot;2&quot;"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlElement e = Root(c.before);
        // The same three pairs go onto both elements. An empty value does not remove C: it
        // replaces the old text, and the attribute stays in its first place.
        e.SetAttributes({{"A", "1"}, {"B", "\"2\""}, {"C", ""}});
        EXPECT_EQ(e.Xml(), c.after);
    }
}

TEST(XmlSetAttributes, RepeatedNameKeepsFirstPlaceAndLastValue) {
    const XmlElement e = Root("<E/>");
    // The second A finds the one just added and only changes its value, so A stays ahead of B.
    e.SetAttributes({{"A", "1"}, {"B", "2"}, {"A", "3"}});
    EXPECT_EQ(e.Xml(), R"(<E A="3" B="2"/>)");
}

TEST(XmlSetAttributes, InvalidNameRaisesAndNullElementRaises) {
    // A name may not begin with a digit, so 1B raises even after a good pair.
    EXPECT_THROW(Root("<E/>").SetAttributes({{"A", "1"}, {"1B", "2"}}), Exception);
    EXPECT_THROW(XmlElement().SetAttributes({{"A", "1"}}), Exception);
}

// Many pairs, onto an element that has many: the same result as one
// SetAttribute each, through the index the long lists take.
TEST(XmlSetAttributes, ManyPairsActAsOneSetAttributeEach) {
    const XmlElement bulk = Root("<E/>");
    const XmlElement single = Root("<E/>");
    std::vector<std::pair<std::string, std::string>> first, second;
    for (int i = 0; i < 3000; ++i)
        first.emplace_back("A" + std::to_string(i), std::to_string(i));
    // A2990 to A2999 exist already and A3000 to A3009 are new, so the total is 3010.
    for (int i = 2990; i < 3010; ++i)
        second.emplace_back("A" + std::to_string(i), "new");
    // Repeats a name that is new in this same list: it must change that entry, keeping place 3000,
    // and not add another.
    second.emplace_back("A3000", "last");
    for (const auto* pairs : {&first, &second}) {
        bulk.SetAttributes(*pairs);
        for (const auto& [name, value] : *pairs)
            single.SetAttribute(name, value);
    }
    EXPECT_EQ(bulk.AttributeCount(), 3010);
    EXPECT_EQ(bulk.Xml(), single.Xml());
    EXPECT_EQ(bulk.GetAttribute("A2995"), "new");
    EXPECT_EQ(bulk.GetAttribute("A3000"), "last");
    EXPECT_EQ(bulk.AttributeName(3000), "A3000");
    // Pairs of views are accepted as well as pairs of strings, and the name check holds for them
    // too.
    const std::vector<std::pair<std::string_view, std::string_view>> views{{"A1", "x"}, {"1B", "y"}};
    EXPECT_THROW(bulk.SetAttributes(views), Exception);
}

// Replies wrap texts that are XML already; the element's own tag is written
// by the layer, its children give way to the pieces.
TEST(XmlAround, WritesTheElementAroundTextsGiven) {
    const XmlElement e = Root(R"(<LIST ref_name="A&amp;B" n="1"><OLD/></LIST>)");
    const std::vector<std::string_view> pieces{"<R ID=\"1\"/>", "", "<R ID=\"2\"/>"};
    // OLD is not written, the empty piece adds nothing, and the given pieces go in unescaped. The
    // attribute value is escaped again.
    EXPECT_EQ(e.XmlAround(pieces), R"(<LIST ref_name="A&amp;B" n="1"><R ID="1"/><R ID="2"/></LIST>)");
    EXPECT_EQ(e.XmlAround({}), R"(<LIST ref_name="A&amp;B" n="1"/>)");
    EXPECT_EQ(XmlElement().XmlAround(pieces), "");
    // The line break becomes a character reference, because an XML parser would turn a raw one in
    // an attribute into a space.
    EXPECT_EQ(XmlElement::AttributeXml("ID", "a\"<&>\n"), R"(ID="a&quot;&lt;&amp;&gt;&#10;")");
}

// Attributes written one after another into a text that is being built read
// back as the values given, a view that stops short of its text's end included.
TEST(XmlAround, AttributesAppendedToATextReadBack) {
    std::string out = "<R ";
    const std::string value = "1,5 < 2\tи \"три\"!!!";
    // Cuts off the three exclamation marks without a terminator at the cut; code that read on to
    // the end of the string would write them too.
    XmlElement::AppendAttributeXml(out, "A", std::string_view(value).substr(0, value.size() - 3));
    out += ' ';
    XmlElement::AppendAttributeXml(out, "B", "");
    out += "/>";
    EXPECT_EQ(out, R"(<R A="1,5 &lt; 2&#9;и &quot;три&quot;" B=""/>)");
    const XmlElement r = Root(out);
    EXPECT_EQ(r.GetAttribute("A"), "1,5 < 2\tи \"три\"");
    // Asks for presence, as an empty value alone could also mean a missing attribute.
    EXPECT_TRUE(r.HasAttribute("B"));
}

// ---- NodeNameIs ------------------------------------------------------------------

TEST(XmlNodeNameIs, MatchesNodeNameExactly) {
    const XmlElement e = Root("<CELL>text<DIM/><!--c--></CELL>");
    const XmlNode text = e.FirstChild();
    const XmlNode dim = text.NextSibling();
    const XmlNode comment = dim.NextSibling();
    EXPECT_TRUE(e.NodeNameIs("CELL"));
    EXPECT_FALSE(e.NodeNameIs("CEL"));
    EXPECT_FALSE(e.NodeNameIs("CELLS"));
    EXPECT_FALSE(e.NodeNameIs("cell"));
    // Five bytes with a zero at the end: a comparison that stops at the zero would wrongly match
    // CELL.
    EXPECT_FALSE(e.NodeNameIs(std::string_view("CELL\0", 5)));
    EXPECT_TRUE(text.NodeNameIs("#text"));
    EXPECT_TRUE(dim.NodeNameIs("DIM"));
    EXPECT_TRUE(comment.NodeNameIs("#comment"));
}

// ---- Text of built trees -----------------------------------------------------------

TEST(XmlBuiltText, DetachedTopElementWritesWholeAndTight) {
    const XmlDocument doc = XmlDocument::Create();
    // Created by the document but never appended to it, so the text must be written from a
    // detached element.
    const XmlElement sheet = doc.CreateElement("SHEET");
    const XmlElement list = sheet.AppendElement("CELL");
    std::string expected = "<SHEET><CELL>";
    for (int i = 0; i < 2000; ++i) {
        list.AppendElement("CELL").SetAttributes({{"AMOUNT", std::to_string(i)}, {"CALC", "<"}});
        expected += "<CELL AMOUNT=\"" + std::to_string(i) + "\" CALC=\"&lt;\"/>";
    }
    expected += "</CELL></SHEET>";
    const std::string text = sheet.Xml();
    EXPECT_EQ(text, expected);
    // Limits the spare room: the returned string may hold at most twice what it needs.
    EXPECT_LE(text.capacity(), 2 * text.size());
}

TEST(XmlBuiltText, SmallElementOfALargeDocumentGetsNoLargeBuffer) {
    // The document comes to about 64,000 bytes, so a buffer sized for it would be far over the
    // 4096 allowed below.
    std::string big = "<R>";
    for (int i = 0; i < 5000; ++i)
        big += "<X A=\"" + std::to_string(i) + "\"/>";
    big += "</R>";
    const XmlElement root = Root(big);
    const XmlElement made = root.OwnerDocument().CreateElement("SMALL");
    made.SetAttribute("A", "1");
    const std::string text = made.Xml();
    EXPECT_EQ(text, R"(<SMALL A="1"/>)");
    EXPECT_LT(text.capacity(), 4096u);
}

TEST(XmlBuiltText, WalkingSkipsTheHolderOfDetachedNodesOnceThereIsOne) {
    const XmlElement root = Root("<R><A/><B/><C/></R>");
    const XmlNode b = root.FirstChild().NextSibling();
    // The handle b still refers to the removed node, which the last two checks use: it must have
    // lost both neighbours.
    root.RemoveChild(b);
    std::string names;
    // Only R may appear at this level, and A and C below it; a removed B or its holder would add a
    // name.
    for (XmlNode n = root.OwnerDocument().FirstChild(); n; n = n.NextSibling())
        names += n.NodeName() + ";";
    for (XmlNode n = root.FirstChild(); n; n = n.NextSibling())
        names += n.NodeName() + ";";
    EXPECT_EQ(names, "R;A;C;");
    EXPECT_FALSE(b.NextSibling());
    EXPECT_FALSE(b.PreviousSibling());
}

} // namespace
