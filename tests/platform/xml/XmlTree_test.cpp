// Handles, their lifetime, and changing the tree.

#include "platform/xml/XmlDom.h"

#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Uses EXPECT because ASSERT returns without a value and cannot stand in a function that returns
// one. After a failed load the caller still gets the document, but with no root.
XmlDocument Parse(const std::string& text) {
    const XmlDocument doc = XmlDocument::Create();
    EXPECT_TRUE(doc.LoadXML(text)) << doc.ParseError();
    return doc;
}

// Reduces a list of elements to one attribute value each, in the order given, so that a search
// result can be compared as plain strings.
std::vector<std::string> Attr(const std::vector<XmlElement>& elements, const char* name) {
    std::vector<std::string> values;
    for (const XmlElement& e : elements)
        values.push_back(e.GetAttribute(name));
    return values;
}

// ---- lifetime --------------------------------------------------------------

XmlElement MakeRequest() {
    // This handle and the one for the root end with the function. Just the inner element is
    // returned, so whatever keeps the tree alive must come from that handle.
    const XmlDocument doc = XmlDocument::Create();
    const XmlElement root = doc.AppendChild(doc.CreateElement("REFERENCE")).AsElement();
    root.SetAttribute("ref_name", "ZC_FUND");
    return root.AppendElement("ZC_FUND");
}

// Returns the first child of the root's first child element. The document handle is a temporary
// that is gone once the statement ends, so the caller holds nothing but the text node.
XmlNode DeepestTextOf(const std::string& text) {
    return Parse(text).DocumentElement().FirstChildElement().FirstChild();
}

TEST(XmlLifetime, ElementOutlivesTheRoutineThatMadeItsDocument) {
    const XmlElement record = MakeRequest();
    ASSERT_TRUE(record);
    // Writes after the document handle has gone, then looks upwards, which shows that the parent
    // and the document are still there and not just the record.
    record.SetAttribute("ID", "");
    EXPECT_EQ(record.ParentNode().AsElement().GetAttribute("ref_name"), "ZC_FUND");
    EXPECT_EQ(record.OwnerDocument().Xml(),
              R"(<REFERENCE ref_name="ZC_FUND"><ZC_FUND ID=""/></REFERENCE>)");
}

TEST(XmlLifetime, TextNodeKeepsItsWholeDocument) {
    const XmlNode text = DeepestTextOf("<A><B>вложенный</B></A>");
    EXPECT_EQ(text.Text(), "вложенный");
    // Climbs from the text through B to A: the node keeps its ancestors alive, not only its own
    // content.
    EXPECT_EQ(text.ParentNode().ParentNode().NodeName(), "A");
    EXPECT_EQ(text.OwnerDocument().DocumentElement().Xml(), "<A><B>вложенный</B></A>");
}

TEST(XmlLifetime, RemovedNodeStaysUsableAfterItsDocumentHandleGoes) {
    // Declared outside the block so that it outlives both doc and root, the two handles used to
    // reach it.
    XmlNode removed;
    {
        const XmlDocument doc = Parse(R"(<A><B x="1"><C/></B></A>)");
        const XmlElement root = doc.DocumentElement();
        removed = root.RemoveChild(root.FirstChild());
        EXPECT_EQ(root.Xml(), "<A/>");
    }
    // Removal cuts the links to the parent and siblings, while the subtree and its attributes stay
    // and can still be changed.
    EXPECT_FALSE(removed.ParentNode());
    EXPECT_FALSE(removed.NextSibling());
    EXPECT_EQ(removed.Xml(), R"(<B x="1"><C/></B>)");
    removed.AsElement().SetAttribute("y", "2");
    EXPECT_EQ(removed.Xml(), R"(<B x="1" y="2"><C/></B>)");
}

TEST(XmlLifetime, ReloadingADocumentDetachesHeldNodes) {
    const XmlDocument doc = Parse(R"(<OLD v="1"><X/></OLD>)");
    const XmlElement old = doc.DocumentElement();
    const XmlElement oldChild = old.FirstChildElement();
    // The reload replaces the content of the same document object. Nodes held from before become a
    // detached tree: the old root loses its parent, yet its child still hangs below it, and both
    // keep their values.
    ASSERT_TRUE(doc.LoadXML(R"(<NEW v="2"/>)"));
    EXPECT_EQ(doc.Xml(), R"(<NEW v="2"/>)");
    EXPECT_EQ(old.Xml(), R"(<OLD v="1"><X/></OLD>)");
    EXPECT_FALSE(old.ParentNode());
    EXPECT_EQ(oldChild.ParentNode(), old);
    // Detached is not ownerless: the old root still names this document, although it no longer
    // appears in it.
    EXPECT_EQ(old.OwnerDocument(), doc);
    // A failed reload leaves the document empty and the held nodes intact.
    const XmlElement second = doc.DocumentElement();
    // The previous content is discarded even though the new text is refused, so a caller cannot
    // fall back on the old root through the document. A handle taken earlier, such as second,
    // still works.
    EXPECT_FALSE(doc.LoadXML("<broken"));
    EXPECT_FALSE(doc.DocumentElement());
    EXPECT_EQ(second.GetAttribute("v"), "2");
}

TEST(XmlLifetime, CopiesNameTheSameNode) {
    const XmlDocument doc = Parse("<A><B/></A>");
    const XmlElement b1 = doc.DocumentElement().FirstChildElement();
    // The same node is reached in two ways, by navigation and by search. Equality compares the
    // node named and not the handle object, so a write through one handle is seen through the
    // other.
    const XmlElement b2 = doc.GetElementsByTagName("B").front();
    EXPECT_EQ(b1, b2);
    b1.SetAttribute("k", "v");
    EXPECT_EQ(b2.GetAttribute("k"), "v");
    EXPECT_NE(b1, doc.DocumentElement());
}

// ---- null handles ----------------------------------------------------------

TEST(XmlNull, ReadingGivesEmptyResults) {
    // A default handle names no node. Reads on it give an empty string, zero, an empty list or
    // another null handle, so a chain of lookups can run through a missing node without a check at
    // each step.
    const XmlElement e;
    EXPECT_TRUE(e.IsNull());
    EXPECT_FALSE(e);
    EXPECT_EQ(e.NodeType(), XmlNodeType::None);
    EXPECT_EQ(e.NodeName(), "");
    EXPECT_EQ(e.Text(), "");
    EXPECT_EQ(e.Xml(), "");
    EXPECT_EQ(e.GetAttribute("ID"), "");
    EXPECT_FALSE(e.HasAttribute("ID"));
    EXPECT_EQ(e.AttributeCount(), 0);
    EXPECT_EQ(e.AttributeName(0), "");
    EXPECT_TRUE(e.Attributes().empty());
    EXPECT_FALSE(e.FirstChild());
    EXPECT_FALSE(e.ParentNode());
    EXPECT_FALSE(e.OwnerDocument());
    EXPECT_FALSE(e.FirstChildElement());
    EXPECT_FALSE(e.NextSiblingElement());
    EXPECT_FALSE(e.HasChildNodes());
    EXPECT_EQ(e.ChildCount(), 0);
    EXPECT_TRUE(e.ChildNodes().empty());
    EXPECT_TRUE(e.GetElementsByTagName("*").empty());
    EXPECT_TRUE(e.SelectNodes("A").empty());
    EXPECT_FALSE(e.SelectSingleNode("A"));
    // AsElement on a null handle gives null again. It raises an error just when there is a node
    // and that node is of another kind.
    EXPECT_FALSE(e.AsElement());
    EXPECT_FALSE(e.IsElement());
    EXPECT_TRUE(e.NodeTypedValueBytes().empty());
    const XmlDocument d;
    EXPECT_FALSE(d.DocumentElement());
    EXPECT_EQ(d.ParseError(), "");
}

TEST(XmlNull, WritingRaisesAClearError) {
    const XmlElement e;
    const XmlDocument d;
    // A real document and element are needed so that one side of each call is valid and the null
    // handle is the sole cause of the error.
    const XmlDocument real = XmlDocument::Create();
    const XmlElement some = real.CreateElement("X");
    const struct {
        const char* name;
        // The lambdas hold the handles by reference, which is fine here because the handles are
        // declared before the table and outlive it.
        std::function<void()> write;
    } cases[] = {
        {"SetAttribute", [&] { e.SetAttribute("A", "1"); }},
        {"RemoveAttribute", [&] { e.RemoveAttribute("A"); }},
        {"SetText", [&] { e.SetText("x"); }},
        {"AppendChild", [&] { e.AppendChild(some); }},
        {"AppendChild of a null child", [&] { some.AppendChild(e); }},
        {"AppendElement", [&] { e.AppendElement("A"); }},
        {"RemoveChild", [&] { e.RemoveChild(some); }},
        {"SetDataType", [&] { e.SetDataType("bin.base64"); }},
        {"LoadXML", [&] { d.LoadXML("<A/>"); }},
        {"CreateElement", [&] { d.CreateElement("A"); }},
        {"CreateCDATASection", [&] { d.CreateCDATASection("x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written out rather than with EXPECT_THROW because the message is checked as well.
        // ADD_FAILURE is reached just when the write returned normally.
        try {
            c.write();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& ex) {
            EXPECT_THAT(ex.Message(), testing::HasSubstr("not assigned"));
        }
    }
}

// ---- navigation and kinds --------------------------------------------------

TEST(XmlNavigation, KindsNamesAndValues) {
    const XmlDocument doc = Parse("<A>t<![CDATA[c]]><!--m--><B/></A>");
    const XmlElement a = doc.DocumentElement();
    const std::vector<XmlNode> kids = a.ChildNodes();
    // Must be an ASSERT: the loop below indexes expected by the position in kids, and a longer
    // list would read past its four rows.
    ASSERT_EQ(kids.size(), 4u);
    const struct {
        XmlNodeType type;
        const char* name;
        const char* value;
    } expected[] = {
        {XmlNodeType::Text, "#text", "t"},
        {XmlNodeType::CData, "#cdata-section", "c"},
        {XmlNodeType::Comment, "#comment", "m"},
        {XmlNodeType::Element, "B", ""},
    };
    for (size_t i = 0; i < kids.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(kids[i].NodeType(), expected[i].type);
        EXPECT_EQ(kids[i].NodeName(), expected[i].name);
        // An element has no value of its own, so the last row expects an empty one. Its content is
        // read through Text instead.
        EXPECT_EQ(kids[i].NodeValue(), expected[i].value);
        EXPECT_EQ(kids[i].ParentNode(), a);
    }
    EXPECT_EQ(doc.NodeType(), XmlNodeType::Document);
    EXPECT_EQ(doc.NodeName(), "#document");
    // The document is itself a node and the parent of the root, so climbing ends one step above
    // the root, at a node whose own parent is null.
    EXPECT_EQ(a.ParentNode(), doc);
    EXPECT_FALSE(doc.ParentNode());
    EXPECT_EQ(a.FirstChild(), kids[0]);
    EXPECT_EQ(a.LastChild(), kids[3]);
    EXPECT_EQ(kids[1].NextSibling(), kids[2]);
    EXPECT_EQ(kids[1].PreviousSibling(), kids[0]);
    EXPECT_FALSE(kids[0].PreviousSibling());
    EXPECT_FALSE(kids[3].NextSibling());
    EXPECT_EQ(a.ChildCount(), 4);
    EXPECT_TRUE(a.HasChildNodes());
    EXPECT_FALSE(kids[3].HasChildNodes());
}

TEST(XmlNavigation, TextConcatenatesTextAndCDataBelow) {
    const XmlDocument doc = Parse("<A>x<B>y<!--no--></B><![CDATA[z]]><C>ё</C></A>");
    // Text and CDATA below the node are joined in document order at any depth, with nothing
    // between them, and the comment inside B is left out.
    EXPECT_EQ(doc.DocumentElement().Text(), "xyzё");
    EXPECT_EQ(doc.Text(), "xyzё");
    EXPECT_EQ(doc.DocumentElement().FirstChildElement("B").Text(), "y");
}

TEST(XmlNavigation, NodesNotYetInsertedAreInvisibleToTheDocument) {
    const XmlDocument doc = Parse(R"(<R><X id="in"/></R>)");
    // A created node belongs to the document but has no place in it yet. The checks below cover
    // each way of looking that might still come upon it: writing, counting, siblings, search by
    // name and path queries.
    const XmlElement loose = doc.CreateElement("X");
    loose.SetAttribute("id", "loose");
    doc.CreateComment("loose comment");
    EXPECT_EQ(doc.Xml(), R"(<R><X id="in"/></R>)");
    EXPECT_EQ(doc.ChildCount(), 1);
    EXPECT_EQ(doc.FirstChild(), doc.DocumentElement());
    EXPECT_FALSE(doc.DocumentElement().PreviousSibling());
    EXPECT_THAT(Attr(doc.GetElementsByTagName("X"), "id"), testing::ElementsAre("in"));
    // The path starts at the document and not at the root it is called on, so it would reach a
    // loose X if such nodes were kept anywhere under the document.
    EXPECT_EQ(doc.DocumentElement().SelectNodes("//X").size(), 1u);
    EXPECT_EQ(doc.SelectNodes("/*").size(), 1u);
    EXPECT_FALSE(loose.ParentNode());
    EXPECT_EQ(loose.OwnerDocument(), doc);
}

TEST(XmlNavigation, AsElementOnOtherKindsRaisesTheInterfaceError) {
    const XmlDocument doc = Parse("<A>text<!--c--><![CDATA[d]]></A>");
    for (const XmlNode& n : doc.DocumentElement().ChildNodes()) {
        SCOPED_TRACE(n.NodeName());
        EXPECT_FALSE(n.IsElement());
        // The call is wrapped in a lambda because the matcher has to run it itself in order to
        // catch the exception and compare its message.
        EXPECT_THAT([&] { n.AsElement(); },
                    testing::ThrowsMessage<EInvalidCast>("Interface not supported"));
    }
    EXPECT_THROW(doc.AsElement(), EInvalidCast);
    EXPECT_EQ(doc.FirstChild().AsElement().TagName(), "A");
}

// ---- attributes ------------------------------------------------------------

TEST(XmlAttributes, OrderIsTheOrderFirstWritten) {
    // The document is a temporary, so from here on the element alone keeps it alive.
    const XmlElement e = XmlDocument::Create().CreateElement("ROW");
    e.SetAttribute("ID", "1");
    e.SetAttribute("NAME", "Бюджет");
    e.SetAttribute("CODE", "07");
    // Overwriting changes the value and leaves the attribute in its first place.
    e.SetAttribute("ID", "2");
    EXPECT_EQ(e.Xml(), R"(<ROW ID="2" NAME="Бюджет" CODE="07"/>)");
    e.RemoveAttribute("NAME");
    // Removing an attribute that is not there is no error and changes nothing.
    e.RemoveAttribute("MISSING");
    // NAME was removed before, so it now counts as new and goes to the end, behind CODE.
    e.SetAttribute("NAME", "");
    EXPECT_EQ(e.Xml(), R"(<ROW ID="2" CODE="07" NAME=""/>)");
    EXPECT_EQ(e.AttributeCount(), 3);
    EXPECT_EQ(e.AttributeName(1), "CODE");
    EXPECT_EQ(e.AttributeValue(1), "07");
    // Valid indexes run from 0 to 2 here. One past the end and a negative index both give an empty
    // name instead of an error.
    EXPECT_EQ(e.AttributeName(3), "");
    EXPECT_EQ(e.AttributeName(-1), "");
    using Pair = std::pair<std::string, std::string>;
    EXPECT_THAT(e.Attributes(),
                testing::ElementsAre(Pair{"ID", "2"}, Pair{"CODE", "07"}, Pair{"NAME", ""}));
    std::string visited;
    // The callback gets string views, so it copies them into strings before joining. The order
    // visited is the same as the order written.
    e.ForEachAttribute([&](std::string_view name, std::string_view value) {
        visited += std::string(name) + "=" + std::string(value) + ";";
    });
    EXPECT_EQ(visited, "ID=2;CODE=07;NAME=;");
    // An empty value and a missing attribute both read as an empty string, so HasAttribute is the
    // way to tell them apart.
    EXPECT_TRUE(e.HasAttribute("NAME"));
    EXPECT_EQ(e.GetAttribute("NAME"), "");
    // One name is a prefix of NAME and the next is longer than it: names must match in full
    // length.
    EXPECT_FALSE(e.HasAttribute("NAM"));
    EXPECT_FALSE(e.HasAttribute("NAMEX"));
}

TEST(XmlAttributes, InvalidNamesAreRefused) {
    const XmlDocument doc = XmlDocument::Create();
    // Each name is tried for an element and for an attribute, so both must follow the same rule.
    // Digits and a hyphen are refused at the start but accepted further on, as the last check in
    // this test shows.
    for (const char* name : {"", "1A", "A B", "A<", "-x", "a=b"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(doc.CreateElement(name), Exception);
        EXPECT_THROW(doc.CreateElement("E").SetAttribute(name, "v"), Exception);
    }
    EXPECT_EQ(doc.CreateElement("ДОКУМЕНТ").TagName(), "ДОКУМЕНТ");
    EXPECT_EQ(doc.CreateElement("x:a_b-1.2").TagName(), "x:a_b-1.2");
}

// ---- changing the tree -----------------------------------------------------

TEST(XmlTree, AppendChildMovesANodeOfTheSameDocument) {
    const XmlDocument doc = Parse("<R><A><X/></A><B/></R>");
    const XmlElement a = doc.DocumentElement().FirstChildElement("A");
    const XmlElement b = doc.DocumentElement().FirstChildElement("B");
    const XmlNode x = a.FirstChild();
    // Within one document the node itself moves and comes back as the result. It leaves its old
    // parent without a separate RemoveChild.
    EXPECT_EQ(b.AppendChild(x), x);
    EXPECT_EQ(doc.Xml(), "<R><A/><B><X/></B></R>");
    EXPECT_EQ(x.ParentNode(), b);
    // Appending the last child again changes nothing.
    b.AppendChild(x);
    EXPECT_EQ(doc.Xml(), "<R><A/><B><X/></B></R>");
}

TEST(XmlTree, AppendChildCopiesANodeOfAnotherDocument) {
    const XmlDocument source = Parse(R"(<S><ITEM id="1"><SUB>т</SUB></ITEM></S>)");
    const XmlElement item = source.DocumentElement().FirstChildElement();
    const XmlDocument target = Parse("<T/>");
    const XmlNode copy = target.DocumentElement().AppendChild(item);
    // Across documents the result is a new node, so a caller that wants to go on editing what was
    // inserted must use the returned handle. The original stays in its own tree.
    EXPECT_NE(copy, item);
    EXPECT_EQ(copy.OwnerDocument(), target);
    EXPECT_EQ(target.Xml(), R"(<T><ITEM id="1"><SUB>т</SUB></ITEM></T>)");
    EXPECT_EQ(source.Xml(), R"(<S><ITEM id="1"><SUB>т</SUB></ITEM></S>)");
    copy.AsElement().SetAttribute("id", "2");
    EXPECT_EQ(item.GetAttribute("id"), "1");
}

TEST(XmlTree, AppendChildOfTheDocumentSetsTheDocumentElement) {
    const XmlDocument doc = XmlDocument::Create();
    EXPECT_FALSE(doc.DocumentElement());
    doc.AppendChild(doc.CreateComment("c"));
    const XmlElement root = doc.AppendChild(doc.CreateElement("ROOT")).AsElement();
    EXPECT_EQ(doc.DocumentElement(), root);
    // A document takes one root element and no text at its top level, while comments are allowed
    // there. The refused calls leave the document as it was.
    EXPECT_THROW(doc.AppendChild(doc.CreateElement("SECOND")), Exception);
    EXPECT_THROW(doc.AppendChild(doc.CreateTextNode("x")), Exception);
    EXPECT_EQ(doc.Xml(), "<!--c--><ROOT/>");
    // Replacing the document element is allowed.
    const XmlElement other = doc.CreateElement("OTHER");
    // Succeeds although a root exists, because the new element takes the place of the old one. The
    // node taken out is returned.
    EXPECT_EQ(doc.ReplaceChild(other, root), root);
    EXPECT_EQ(doc.DocumentElement(), other);
    EXPECT_EQ(doc.Xml(), "<!--c--><OTHER/>");
}

TEST(XmlTree, RefusedInsertions) {
    const XmlDocument doc = Parse("<R><A><B/></A></R>");
    const XmlElement r = doc.DocumentElement();
    const XmlElement a = r.FirstChildElement();
    const XmlElement b = a.FirstChildElement();
    const XmlNode text = doc.CreateTextNode("t");
    // The first two rows would make a node its own ancestor. The last three name B, which is a
    // grandchild of R: being further down the tree is not enough, the node must be a direct child.
    const struct {
        const char* name;
        std::function<void()> insert;
    } cases[] = {
        {"under itself", [&] { a.AppendChild(a); }},
        {"under its descendant", [&] { b.AppendChild(r); }},
        {"under a text node", [&] { text.AppendChild(doc.CreateElement("X")); }},
        {"a document", [&] { a.AppendChild(XmlDocument::Create()); }},
        {"before a node that is not a child", [&] { r.InsertBefore(doc.CreateElement("X"), b); }},
        {"remove a node that is not a child", [&] { r.RemoveChild(b); }},
        {"replace a node that is not a child", [&] { r.ReplaceChild(doc.CreateElement("X"), b); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.insert(), Exception);
    }
    // Compared after all rows have run: a refused call must fail before it changes anything, so no
    // node is left half moved.
    EXPECT_EQ(doc.Xml(), "<R><A><B/></A></R>");
}

TEST(XmlTree, InsertBeforeRemoveAndReplace) {
    const XmlDocument doc = Parse("<R><A/><C/></R>");
    const XmlElement r = doc.DocumentElement();
    const XmlElement c = r.FirstChildElement("C");
    r.InsertBefore(doc.CreateElement("B"), c);
    EXPECT_EQ(r.Xml(), "<R><A/><B/><C/></R>");
    // A null reference node means insertion at the end, the same as appending.
    r.InsertBefore(doc.CreateElement("D"), XmlNode());
    EXPECT_EQ(r.Xml(), "<R><A/><B/><C/><D/></R>");
    // C is already a child, so it is moved to the front and not duplicated.
    r.InsertBefore(c, r.FirstChild());
    EXPECT_EQ(r.Xml(), "<R><C/><A/><B/><D/></R>");
    const XmlNode replaced = r.ReplaceChild(doc.CreateElement("Z"), r.FirstChildElement("A"));
    EXPECT_EQ(replaced.NodeName(), "A");
    EXPECT_FALSE(replaced.ParentNode());
    EXPECT_EQ(r.Xml(), "<R><C/><Z/><B/><D/></R>");
    r.RemoveChild(c);
    EXPECT_EQ(r.Xml(), "<R><Z/><B/><D/></R>");
    // A removed node can be inserted again.
    r.AppendChild(c);
    EXPECT_EQ(r.Xml(), "<R><Z/><B/><D/><C/></R>");
}

TEST(XmlTree, ChildNodesIsASnapshot) {
    const XmlDocument doc = Parse("<R><A/>t<B/><!--c--></R>");
    const XmlElement r = doc.DocumentElement();
    // The list is taken once before the loop, so removing nodes does not disturb the iteration.
    // With a live list, each removal would shift the children that are still to be visited.
    for (const XmlNode& n : r.ChildNodes())
        r.RemoveChild(n);
    EXPECT_EQ(r.Xml(), "<R/>");
    EXPECT_FALSE(r.HasChildNodes());
}

TEST(XmlTree, SetTextReplacesTheChildren) {
    const XmlDocument doc = Parse("<R><A/>old<B>x</B></R>");
    const XmlElement r = doc.DocumentElement();
    const XmlElement b = r.FirstChildElement("B");
    r.SetText("новый & <текст>");
    EXPECT_EQ(r.Xml(), "<R>новый &amp; &lt;текст&gt;</R>");
    EXPECT_EQ(r.ChildCount(), 1);
    // The former child is detached and not destroyed, since b still holds it.
    EXPECT_FALSE(b.ParentNode());
    r.SetText("second");
    EXPECT_EQ(r.Xml(), "<R>second</R>");
    // Empty text removes the children and leaves no empty text node behind.
    r.SetText("");
    EXPECT_EQ(r.Xml(), "<R/>");
    const XmlNode t = doc.CreateTextNode("a");
    // On a text node the same call replaces the node's own value, as SetNodeValue does.
    t.SetText("b");
    EXPECT_EQ(t.NodeValue(), "b");
    t.SetNodeValue("c");
    EXPECT_EQ(t.Text(), "c");
    // An element has no value to set, so this is refused, and so is text set on the document
    // itself.
    EXPECT_THROW(r.SetNodeValue("x"), Exception);
    EXPECT_THROW(doc.SetText("x"), Exception);
}

TEST(XmlTree, CloneNodeDeepAndShallow) {
    const XmlDocument doc = Parse(R"(<R><A x="1" y="2"><B>t</B><!--c--></A></R>)");
    const XmlElement a = doc.DocumentElement().FirstChildElement();
    const XmlNode deep = a.CloneNode(true);
    // A shallow copy keeps the attributes and leaves out the children.
    const XmlNode shallow = a.CloneNode(false);
    EXPECT_EQ(deep.Xml(), R"(<A x="1" y="2"><B>t</B><!--c--></A>)");
    EXPECT_EQ(shallow.Xml(), R"(<A x="1" y="2"/>)");
    EXPECT_FALSE(deep.ParentNode());
    EXPECT_EQ(deep.OwnerDocument(), doc);
    // The copy is changed in an attribute and below a child, then the original is compared, which
    // proves that no level of the tree is shared.
    deep.AsElement().SetAttribute("x", "changed");
    deep.FirstChild().AsElement().SetText("changed");
    EXPECT_EQ(a.Xml(), R"(<A x="1" y="2"><B>t</B><!--c--></A>)");
    // Cloning does not insert: the original A still has no sibling.
    EXPECT_EQ(doc.DocumentElement().FirstChild().NextSibling(), XmlNode());
    // For a text node the content is the node's own value, so even a shallow copy carries it.
    EXPECT_EQ(a.FirstChild().FirstChild().CloneNode(false).Xml(), "t");

    const XmlNode docCopy = doc.CloneNode(true);
    EXPECT_EQ(docCopy.NodeType(), XmlNodeType::Document);
    EXPECT_EQ(docCopy.Xml(), doc.Xml());
    // A document has no attributes, so its shallow copy is an empty document.
    EXPECT_EQ(doc.CloneNode(false).Xml(), "");
}

TEST(XmlTree, ImportNodeCopiesFromAnotherDocument) {
    const XmlDocument source = Parse(R"(<S><A k="v"><B/></A></S>)");
    const XmlDocument target = XmlDocument::Create();
    // ImportNode makes a copy that belongs to the target but stands outside its tree. The target
    // therefore stays empty until the copy is appended.
    const XmlNode deep = target.ImportNode(source.DocumentElement().FirstChild(), true);
    const XmlNode shallow = target.ImportNode(source.DocumentElement().FirstChild(), false);
    EXPECT_EQ(deep.OwnerDocument(), target);
    EXPECT_FALSE(deep.ParentNode());
    EXPECT_EQ(deep.Xml(), R"(<A k="v"><B/></A>)");
    EXPECT_EQ(shallow.Xml(), R"(<A k="v"/>)");
    EXPECT_EQ(target.Xml(), "");
    target.AppendChild(deep);
    EXPECT_EQ(target.Xml(), R"(<A k="v"><B/></A>)");
    // A null source gives a null result here, whereas appending a null node raises an error.
    // Importing a whole document is refused.
    EXPECT_FALSE(target.ImportNode(XmlNode(), true));
    EXPECT_THROW(target.ImportNode(source, true), Exception);
}

// ---- searching -------------------------------------------------------------

TEST(XmlSearch, GetElementsByTagNameInDocumentOrder) {
    const XmlDocument doc =
        Parse(R"(<A i="0"><A i="1"><A i="2"><A i="3"/></A><B i="b1"/><A i="4"/></A>)"
              R"(<B i="b2"><A i="5"/></B><A i="6"/></A>)");
    const XmlElement root = doc.DocumentElement();
    const struct {
        const char* name;
        // Declared as the base handle so that a row can start from the document or from an
        // element. The difference matters: the starting node itself is not counted, so the root
        // with i 0 is found just when the search starts at the document.
        XmlNode from;
        const char* tag;
        // Expected in document order, a parent before its children: 3 lies inside 2 and so comes
        // before b1 and 4.
        std::vector<std::string> ids;
    } cases[] = {
        {"descendants only, not the element itself", root, "A", {"1", "2", "3", "4", "5", "6"}},
        {"from the document the root counts", doc, "A", {"0", "1", "2", "3", "4", "5", "6"}},
        {"every element", root, "*", {"1", "2", "3", "b1", "4", "b2", "5", "6"}},
        {"another name", root, "B", {"b1", "b2"}},
        {"a subtree", root.FirstChildElement(), "A", {"2", "3", "4"}},
        {"no match", root, "C", {}},
        {"names are case-sensitive", root, "a", {}},
        {"a leaf", doc.GetElementsByTagName("B").back().FirstChildElement(), "*", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Attr(c.from.GetElementsByTagName(c.tag), "i"), c.ids);
        const XmlElement first = c.from.FirstElementByTagName(c.tag);
        // When nothing matches, first is a null handle, and reading its attribute gives the empty
        // string expected here. Otherwise it must agree with the head of the full list.
        EXPECT_EQ(first.GetAttribute("i"), c.ids.empty() ? "" : c.ids.front());
    }
}

TEST(XmlSearch, ChildElementsByName) {
    const XmlDocument doc = Parse("<R>t<A n='1'/><!--c--><B n='2'/><A n='3'/></R>");
    const XmlElement r = doc.DocumentElement();
    EXPECT_EQ(r.FirstChildElement().GetAttribute("n"), "1");
    EXPECT_EQ(r.FirstChildElement("B").GetAttribute("n"), "2");
    // Without a name the next element of any name is taken, and the comment between the two is
    // skipped. With the name A, the next line also passes over B and reaches the third element.
    EXPECT_EQ(r.FirstChildElement("A").NextSiblingElement().GetAttribute("n"), "2");
    EXPECT_EQ(r.FirstChildElement("A").NextSiblingElement("A").GetAttribute("n"), "3");
    EXPECT_FALSE(r.FirstChildElement("A").NextSiblingElement("A").NextSiblingElement());
    EXPECT_FALSE(r.FirstChildElement("Z"));
    EXPECT_FALSE(r.NextSiblingElement());
}

} // namespace
