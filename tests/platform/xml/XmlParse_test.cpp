// Parsing and serialisation: the text that goes to the server is compared exactly.

#include "platform/xml/XmlDom.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// One row of the table: name labels the failure trace, input is loaded, and xml is both the
// expected output and the input of the second load. So each xml must already be in the form the
// writer produces.
struct RoundTripCase {
    const char* name;
    std::string input;
    std::string xml;
};

TEST(XmlParse, SerialisesAsTheDomWritesIt) {
    // Rows whose input equals xml pin what is kept, the others pin a normalisation. Attributes
    // come back in double quotes whatever quotes the input used, so a double quote inside a value
    // has to be escaped there, while an apostrophe is written as it is. In text both quote
    // characters are written literally.
    const RoundTripCase cases[] = {
        {"empty element", "<A/>", "<A/>"},
        {"empty element written with an end tag", "<A></A>", "<A/>"},
        {"blank before the slash is not written", "<A  x='1'  />", R"(<A x="1"/>)"},
        {"attributes in written order", R"(<R Z="1" A="2" M="3"/>)", R"(<R Z="1" A="2" M="3"/>)"},
        {"single-quoted attribute", "<A v='say \"hi\"'/>", R"(<A v="say &quot;hi&quot;"/>)"},
        {"declaration dropped", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<A/>",
         "<A/>"},
        {"byte order mark", "\xEF\xBB\xBF<A>x</A>", "<A>x</A>"},
        {"doctype dropped", "<!DOCTYPE A><A/>", "<A/>"},
        {"processing instruction dropped", "<A><?pi data?></A>", "<A/>"},
        {"whitespace between elements dropped", "<A>\r\n  <B/>\r\n  <C> </C>\r\n</A>",
         "<A><B/><C/></A>"},
        {"blanks around text kept", "<A> x </A>", "<A> x </A>"},
        {"mixed content", "<A>x<B>y</B>z</A>", "<A>x<B>y</B>z</A>"},
        {"entities in text", "<A>&lt;&amp;&gt;&quot;&apos;</A>", "<A>&lt;&amp;&gt;\"'</A>"},
        {"entities in attribute", R"(<A v="&lt;&amp;&gt;&quot;&apos;"/>)",
         R"(<A v="&lt;&amp;&gt;&quot;'"/>)"},
        {"character references in attribute kept", R"(<A v="a&#13;&#10;b&#9;c"/>)",
         R"(<A v="a&#13;&#10;b&#9;c"/>)"},
        {"literal line breaks in attribute become blanks", "<A v=\"a\r\nb\tc\"/>",
         R"(<A v="a b c"/>)"},
        {"CR in text kept as a reference", "<A>a&#13;b</A>", "<A>a&#13;b</A>"},
        {"CRLF in text becomes LF", "<A>a\r\nb</A>", "<A>a\nb</A>"},
        {"tab in text", "<A>a\tb</A>", "<A>a\tb</A>"},
        {"Cyrillic names, values and text", "<ОТЧЁТ ИМЯ=\"Бюджет «2024»\">Расходы ё</ОТЧЁТ>",
         "<ОТЧЁТ ИМЯ=\"Бюджет «2024»\">Расходы ё</ОТЧЁТ>"},
        {"Cyrillic character reference", "<A v=\"&#1041;\">&#x416;</A>", "<A v=\"Б\">Ж</A>"},
        {"CDATA kept", "<A><![CDATA[<x> & \"y\"]]></A>", "<A><![CDATA[<x> & \"y\"]]></A>"},
        {"CDATA of blanks kept", "<A><![CDATA[  ]]></A>", "<A><![CDATA[  ]]></A>"},
        {"CDATA split around ]]>", "<A><![CDATA[a]]]]><![CDATA[>b]]></A>",
         "<A><![CDATA[a]]]]><![CDATA[>b]]></A>"},
        {"empty CDATA", "<A><![CDATA[]]></A>", "<A><![CDATA[]]></A>"},
        {"comment kept", "<A><!-- note --><B/></A>", "<A><!-- note --><B/></A>"},
        {"comments beside the root", "<!--a--><A/><!--b-->", "<!--a--><A/><!--b-->"},
        {"namespaced names", R"(<x:A xmlns:x="urn:a" x:v="1"/>)",
         R"(<x:A xmlns:x="urn:a" x:v="1"/>)"},
        {"four-byte characters", "<A v=\"\xF0\x9F\x98\x80\">\xF4\x8F\xBF\xBF</A>",
         "<A v=\"\xF0\x9F\x98\x80\">\xF4\x8F\xBF\xBF</A>"},
        {"boundary code points",
         "<A>\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80</A>",
         "<A>\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80</A>"},
        {"deep nesting", "<A><B><C><D>t</D></C></B></A>", "<A><B><C><D>t</D></C></B></A>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlDocument doc = XmlDocument::Create();
        // A failed ASSERT leaves the whole test, so the rows after it do not run, while a failed
        // EXPECT lets the row continue. The error text is streamed to show why the load was
        // refused.
        ASSERT_TRUE(doc.LoadXML(c.input)) << doc.ParseError();
        EXPECT_EQ(doc.ParseError(), "");
        EXPECT_EQ(doc.Xml(), c.xml);
        // What was written parses back to the same text.
        const XmlDocument again = XmlDocument::Create();
        // The written text must be a fixed point. Text holding CR LF comes out with LF alone after
        // the first load, and the second load must then give exactly that again.
        ASSERT_TRUE(again.LoadXML(doc.Xml())) << again.ParseError();
        EXPECT_EQ(again.Xml(), c.xml);
    }
}

// Covers input with no root, broken markup and byte sequences that are not UTF-8. Each row must
// leave the document with no children at all, not with the part that was read before the error.
TEST(XmlParse, MalformedTextFailsWithoutADocumentElement) {
    const struct {
        const char* name;
        // A std::string with an explicit length is needed by the row of binary bytes: its third
        // byte is NUL, and a plain C string would end there after two of its eight bytes.
        std::string input;
    } cases[] = {
        {"empty", ""},
        {"blanks only", "  \r\n "},
        {"declaration only", "<?xml version=\"1.0\"?>"},
        {"comment only", "<!-- c -->"},
        {"unclosed element", "<A>"},
        {"unclosed child", "<A><B></A>"},
        {"mismatched end tag", "<A></B>"},
        {"end tag only", "</A>"},
        {"plain text", "not xml"},
        {"text before the root", "lead<A/>"},
        {"text after the root", "<A/>tail"},
        {"two roots", "<A/><B/>"},
        {"unquoted attribute", "<A x=1/>"},
        {"unterminated start tag", "<A x='1'"},
        {"unterminated comment", "<A><!-- x</A>"},
        {"unterminated CDATA", "<A><![CDATA[x</A>"},
        {"lone angle bracket", "<"},
        {"name starting with a digit", "<1A/>"},
        {"less-than in text", "<A>a < b</A>"},
        {"binary bytes", std::string("\xFF\xFE\x00\x01<A/>", 8)},
        {"windows-1251 text", "<A>\xC1\xFE\xE4\xE6\xE5\xF2</A>"},
        {"truncated sequence", "<A>\xD0</A>"},
        {"sequence cut at the end", "<A/>\xE2\x82"},
        {"overlong form", "<A>\xC0\xAF</A>"},
        {"surrogate", "<A>\xED\xA0\x80</A>"},
        {"overlong three-byte form", "<A>\xE0\x9F\xBF</A>"},
        {"overlong four-byte form", "<A>\xF0\x8F\xBF\xBF</A>"},
        {"lead byte past F4", "<A>\xF5\x80\x80\x80</A>"},
        {"past U+10FFFF", "<A>\xF4\x90\x80\x80</A>"},
        {"lone continuation byte", "<A v=\"\x80\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlDocument doc = XmlDocument::Create();
        EXPECT_FALSE(doc.LoadXML(c.input));
        EXPECT_FALSE(doc.DocumentElement());
        // Stricter than the missing root: a comment read before the error, as in the row with a
        // comment alone, must not stay behind as a child either.
        EXPECT_FALSE(doc.HasChildNodes());
        EXPECT_EQ(doc.Xml(), "");
        // The problem named differs from row to row, so here it is enough that some position is
        // reported. Exact messages are compared in the tests that follow.
        EXPECT_NE(doc.ParseError().find("at offset"), std::string::npos) << doc.ParseError();
    }
}

TEST(XmlParse, ParseErrorNamesTheProblemAndTheOffset) {
    // One document takes all four loads, which shows that each failure replaces the error of the
    // one before and that the final success clears it.
    const XmlDocument doc = XmlDocument::Create();
    ASSERT_FALSE(doc.LoadXML("<A><B>x</A>"));
    // Offsets count bytes from 0. The x stands at 6 and the wrong end tag opens at 7, so 9 is the
    // name after its two opening characters.
    EXPECT_EQ(doc.ParseError(), "Start-end tags mismatch at offset 9");
    ASSERT_FALSE(doc.LoadXML("<A>\xD0\x91\xC1</A>"));
    // The bytes at 3 and 4 form one valid Cyrillic letter. The byte C1 at 5 can never begin a
    // UTF-8 sequence, so the offset is that of the bad byte, not of the text run it stands in.
    EXPECT_EQ(doc.ParseError(), "Invalid UTF-8 byte sequence at offset 5");
    ASSERT_FALSE(doc.LoadXML("<A/><B/>"));
    // The second root opens at 4, and the offset reported is that of its name, one further.
    EXPECT_EQ(doc.ParseError(), "Only one top level element is allowed in a document at offset 5");
    ASSERT_TRUE(doc.LoadXML("<A/>"));
    EXPECT_EQ(doc.ParseError(), "");
}

// A repeated attribute, a NUL and a reference to no character are not XML:
// refused at once, with where, rather than read into a value that is cut
// short, stored twice or not UTF-8.
TEST(XmlParse, TextThatIsNotXmlIsRefusedWithItsOffset) {
    // Builds a start tag with forty distinct attributes, a0 to a39, so that the repeat of a17 has
    // to be found among many names and not just beside its twin.
    std::string manyAttributes = "<A";
    for (int i = 0; i < 40; ++i)
        manyAttributes += " a" + std::to_string(i) + "=\"\"";
    // The text appended next starts with a blank, hence the extra 1 to reach the name itself. Here
    // the size is 2 + 10 * 6 + 30 * 7 = 272, so the repeat is expected at 273. It must be taken
    // before the append.
    const size_t repeatAt = manyAttributes.size() + 1;
    manyAttributes += " a17=\"x\"/>";
    // For a repeated attribute the offset is that of the second name, for a reference it is that
    // of its ampersand. The decimal 4294967361 is 2 to the power 32 plus 65, so a 32-bit sum would
    // wrap to 65, the letter A. The check must therefore work on the number as written.
    const struct {
        const char* name;
        // Rows with a NUL pass an explicit length, because the literal alone would be cut at the
        // NUL and the test would load a shorter text.
        std::string input;
        std::string error;
    } cases[] = {
        {"attribute given twice", R"(<A ID="" ID="1"/>)",
         "Duplicate attribute \"ID\" at offset 9"},
        {"repeat on a child", R"(<R><X a="1" b="2" a="3"/></R>)",
         "Duplicate attribute \"a\" at offset 18"},
        {"repeat among many", manyAttributes,
         "Duplicate attribute \"a17\" at offset " + std::to_string(repeatAt)},
        {"NUL in text", std::string("<A>x\0y</A>", 10), "NUL character at offset 4"},
        {"NUL after the root", std::string("<A/>\0", 5), "NUL character at offset 4"},
        {"reference to NUL", R"(<A v="x&#0;y"/>)", "Invalid character reference at offset 7"},
        {"hexadecimal NUL", "<A>&#x0000;</A>", "Invalid character reference at offset 3"},
        {"high surrogate", "<S>&#xD800;</S>", "Invalid character reference at offset 3"},
        {"low surrogate in an attribute", R"(<Z D="&#xDFFF;"/>)",
         "Invalid character reference at offset 6"},
        {"decimal surrogate", "<S>a&#55296;</S>", "Invalid character reference at offset 4"},
        {"past U+10FFFF", "<S>&#x110000;</S>", "Invalid character reference at offset 3"},
        {"decimal past U+10FFFF", "<S>&#1114112;</S>", "Invalid character reference at offset 3"},
        {"a number the parser would wrap to 'A'", "<S>&#4294967361;</S>",
         "Invalid character reference at offset 3"},
        {"in a quoted value holding '>'", R"(<A v="a>b&#0;"/>)",
         "Invalid character reference at offset 9"},
        {"after literal ones in CDATA", "<A><![CDATA[&#0;]]>&#0;</A>",
         "Invalid character reference at offset 19"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlDocument doc = XmlDocument::Create();
        EXPECT_FALSE(doc.LoadXML(c.input));
        EXPECT_FALSE(doc.DocumentElement());
        // The whole message is compared, so a change of wording or of the point where the offset
        // is taken fails here.
        EXPECT_EQ(doc.ParseError(), c.error);
    }
}

// Where the parser keeps "&#" as it is, no character is made and nothing is refused.
TEST(XmlParse, ReferencesTheParserDoesNotReadAreText) {
    // The last row takes the code points at both edges of the surrogate range, D7FF and E000, and
    // the highest one, 10FFFF. Together with the refused rows above they fix the limits from both
    // sides. In the document type row the quoted angle bracket must not end the declaration early.
    const struct {
        const char* name;
        std::string input;
        std::string text;
    } cases[] = {
        {"CDATA", "<A><![CDATA[&#0;&#xD800;]]></A>", "&#0;&#xD800;"},
        {"comment and processing instruction", "<A><!-- &#0; --><?pi &#0;?>t</A>", "t"},
        {"document type", "<!DOCTYPE A [<!ENTITY e \"&#0;>\">]><A>t</A>", "t"},
        {"no digits", "<A>&#;&#x;</A>", "&#;&#x;"},
        {"no semicolon", "<A>&#0</A>", "&#0"},
        {"upper-case X", "<A>&#X0;</A>", "&#X0;"},
        {"last code points", "<A>&#xD7FF;&#xE000;&#x10FFFF;</A>",
         "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlDocument doc = XmlDocument::Create();
        ASSERT_TRUE(doc.LoadXML(c.input)) << doc.ParseError();
        // Text is compared rather than the serialised form, since an ampersand kept as plain text
        // would be written back escaped. Comments and processing instructions add nothing to it,
        // which leaves just t in the second row.
        EXPECT_EQ(doc.DocumentElement().Text(), c.text);
    }
}

// Blank text read from references is written so that every later read keeps it.
TEST(XmlSerialise, BlankTextReadsBackAsItWas) {
    // A text made wholly of blanks is written as references, because a literal one is dropped on
    // loading unless white space is preserved. One other character in the text is enough for
    // literal blanks to survive. The rows with a dropped processing instruction show that this is
    // decided on the joined text, not on its pieces.
    const struct {
        const char* name;
        std::string input;
        std::string text;
        std::string xml;
    } cases[] = {
        {"one blank", "<S>&#32;</S>", " ", "<S>&#32;</S>"},
        {"tab, line feed, CR", "<S>&#9;&#10;&#13;&#32;</S>", "\t\n\r ", "<S>&#9;&#10;&#13;&#32;</S>"},
        {"beside an element", "<S>&#32;<B/></S>", " ", "<S>&#32;<B/></S>"},
        {"not only blanks", "<S>&#32;x </S>", " x ", "<S> x </S>"},
        {"joined with the text past a dropped processing instruction", "<S>&#9;<?pi?> x</S>", "\t x",
         "<S>\t x</S>"},
        {"blanks on both sides of one", "<S>&#9;<?pi?>&#32;</S>", "\t ", "<S>&#9;&#32;</S>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.input;
        // Round 0 reads the row's input, and the next two read what the round before wrote. Blanks
        // lost or escaped twice would show up as a difference in a later round.
        for (int round = 0; round < 3; ++round) {
            const XmlDocument doc = XmlDocument::Create();
            ASSERT_TRUE(doc.LoadXML(text)) << doc.ParseError();
            EXPECT_EQ(doc.DocumentElement().Text(), c.text);
            text = doc.Xml();
            EXPECT_EQ(text, c.xml);
        }
    }
    // Set through the handles too.
    const XmlDocument doc = XmlDocument::Create();
    const XmlElement a = doc.AppendChild(doc.CreateElement("A")).AsElement();
    // No parser has seen this text, so the writer must choose the references from the characters
    // alone: two blanks give two references.
    a.SetText("  ");
    EXPECT_EQ(a.Xml(), "<A>&#32;&#32;</A>");
}

TEST(XmlParse, EveryTruncationOfADocumentFailsCleanly) {
    const std::string text =
        "<?xml version=\"1.0\"?><R A=\"1\" Б=\"ж\"><!--c--><X><![CDATA[q]]></X>t&amp;u</R>";
    // n stops one short of the full size, so each text tried is a proper prefix, starting with the
    // empty one. The root is closed by the very last character, so none of them is complete. Cuts
    // are by byte and some fall inside a two-byte Cyrillic letter.
    for (size_t n = 0; n < text.size(); ++n) {
        SCOPED_TRACE(n);
        const XmlDocument doc = XmlDocument::Create();
        EXPECT_FALSE(doc.LoadXML(text.substr(0, n)));
        EXPECT_FALSE(doc.DocumentElement());
    }
}

TEST(XmlParse, RandomlyDamagedTextNeverCrashes) {
    const std::string text = "<R A=\"1\"><X B='&lt;'><![CDATA[q]]><!--c--></X>Тест&#1041;<Y/></R>";
    // A fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 random(20240501);
    for (int round = 0; round < 3000; ++round) {
        // Each round starts from the intact text, so damage does not pile up. Up to three bytes
        // change: positions may coincide, and a new byte may equal the old one.
        std::string damaged = text;
        for (int k = 0; k < 3; ++k)
            damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
        const XmlDocument doc = XmlDocument::Create();
        // Damaged text may still be well formed, for example when a letter in a text changes into
        // another, so either result is allowed. What must hold is that a root exists exactly when
        // the load reports success, and that an accepted tree can be written.
        if (doc.LoadXML(damaged)) {
            ASSERT_TRUE(doc.DocumentElement());
            (void)doc.Xml();
        } else {
            ASSERT_FALSE(doc.DocumentElement());
        }
    }
}

TEST(XmlParse, WhitespaceIsKeptWhenAsked) {
    const XmlDocument doc = XmlDocument::Create();
    // Has to be set before the load, since blanks are dropped or kept while the text is read.
    doc.SetPreserveWhiteSpace(true);
    ASSERT_TRUE(doc.LoadXML("<?xml version=\"1.0\"?>\n<A>\n <B/>\n</A>\n"));
    // Line breaks outside the root are still not written. Inside it the blanks before and after B
    // become text nodes, which together with B make the three children counted next.
    EXPECT_EQ(doc.Xml(), "<A>\n <B/>\n</A>");
    EXPECT_EQ(doc.DocumentElement().ChildCount(), 3);
}

// Values written through the handles serialise so that they parse back unchanged.
TEST(XmlSerialise, WrittenValuesParseBackUnchanged) {
    // The same value goes into an attribute and into text, because the two are escaped
    // differently. Tab and line feed become references in the attribute, where literal ones would
    // be read back as blanks, and stay literal in text. CR needs a reference in both.
    const struct {
        const char* name;
        // The literal with the 01 byte is split in two because a hex escape takes all hex digits
        // that follow: written in one piece, the b would be absorbed into it.
        std::string value;
        std::string xml;
    } cases[] = {
        {"plain", "abc", R"(<A v="abc">abc</A>)"},
        {"markup characters", "<&>\"'", R"(<A v="&lt;&amp;&gt;&quot;'">&lt;&amp;&gt;"'</A>)"},
        {"control characters", "a\tb\nc\rd", "<A v=\"a&#9;b&#10;c&#13;d\">a\tb\nc&#13;d</A>"},
        {"other control characters",
         "a\x01"
         "b",
         "<A v=\"a&#1;b\">a&#1;b</A>"},
        {"end of CDATA marker in text", "x]]>y", R"(<A v="x]]&gt;y">x]]&gt;y</A>)"},
        {"Cyrillic", "Смета № 5 «итог»", "<A v=\"Смета № 5 «итог»\">Смета № 5 «итог»</A>"},
        {"empty", "", R"(<A v=""/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlDocument doc = XmlDocument::Create();
        const XmlElement a = doc.AppendChild(doc.CreateElement("A")).AsElement();
        a.SetAttribute("v", c.value);
        // For an empty value this adds no child, so the element is written in its short form with
        // just the attribute.
        a.SetText(c.value);
        EXPECT_EQ(a.Xml(), c.xml);
        const XmlDocument back = XmlDocument::Create();
        ASSERT_TRUE(back.LoadXML(a.Xml())) << back.ParseError();
        EXPECT_EQ(back.DocumentElement().GetAttribute("v"), c.value);
        EXPECT_EQ(back.DocumentElement().Text(), c.value);
    }
}

// A CDATA section cannot contain its own end marker, so the writer cuts each marker after its two
// brackets and starts a new section with the angle bracket. Two markers in a row thus give three
// sections, holding two brackets, an angle bracket with two brackets, and an angle bracket.
TEST(XmlSerialise, CDataWithEndMarkersParsesBackToTheSameText) {
    const struct {
        const char* name;
        std::string text;
        std::string xml;
    } cases[] = {
        {"inside", "a]]>b", "<A><![CDATA[a]]]]><![CDATA[>b]]></A>"},
        {"at the start", "]]>b", "<A><![CDATA[]]]]><![CDATA[>b]]></A>"},
        {"at the end", "a]]>", "<A><![CDATA[a]]]]><![CDATA[>]]></A>"},
        {"twice", "]]>]]>", "<A><![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]></A>"},
        {"brackets without the marker", "a]]b]>", "<A><![CDATA[a]]b]>]]></A>"},
        {"markup and Cyrillic", "<x a=\"1\">ё</x>", "<A><![CDATA[<x a=\"1\">ё</x>]]></A>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlDocument doc = XmlDocument::Create();
        const XmlElement a = doc.AppendChild(doc.CreateElement("A")).AsElement();
        a.AppendChild(doc.CreateCDATASection(c.text));
        EXPECT_EQ(a.Xml(), c.xml);
        const XmlDocument back = XmlDocument::Create();
        ASSERT_TRUE(back.LoadXML(a.Xml())) << back.ParseError();
        // The node written may come back as several sections, so the comparison uses the element's
        // Text, which joins them.
        EXPECT_EQ(back.DocumentElement().Text(), c.text);
        EXPECT_EQ(back.DocumentElement().FirstChild().NodeType(), XmlNodeType::CData);
    }
}

TEST(XmlSerialise, NodesOfEveryKind) {
    const XmlDocument doc = XmlDocument::Create();
    // Nodes that were created but never inserted can be written on their own.
    EXPECT_EQ(doc.CreateTextNode("a<b").Xml(), "a&lt;b");
    EXPECT_EQ(doc.CreateComment(" c ").Xml(), "<!-- c -->");
    EXPECT_EQ(doc.CreateCDATASection("x").Xml(), "<![CDATA[x]]>");
    doc.AppendChild(doc.CreateComment("head"));
    const XmlElement root = doc.AppendChild(doc.CreateElement("ROOT")).AsElement();
    // AppendElement returns the new child, so the attribute goes to the row and not to the root.
    root.AppendElement("ROW").SetAttribute("ID", "1");
    root.AppendElement("ROW").SetAttribute("ID", "2");
    EXPECT_EQ(doc.Xml(), R"(<!--head--><ROOT><ROW ID="1"/><ROW ID="2"/></ROOT>)");
    EXPECT_EQ(root.Xml(), R"(<ROOT><ROW ID="1"/><ROW ID="2"/></ROOT>)");
    // Starts with content to show that AppendXml adds to the string and does not replace it.
    std::string out = "prefix:";
    root.FirstChild().AppendXml(out);
    EXPECT_EQ(out, R"(prefix:<ROW ID="1"/>)");
}

// Loading, writing and searching all run over 100000 nested levels, and the tree is released when
// doc goes out of scope. A step that recursed once per level could use up the stack here.
TEST(XmlSerialise, VeryDeepTreesDoNotExhaustTheStack) {
    std::string text;
    // Must stay a constant: the brace conversions to size_t below are allowed for a constant that
    // fits, but would be narrowing errors for an ordinary int.
    const int depth = 100000;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    const XmlDocument doc = XmlDocument::Create();
    ASSERT_TRUE(doc.LoadXML(text));
    // The innermost element is empty and takes 4 characters; each of the 99999 around it takes 3
    // to open and 4 to close. That makes 99999 * 7 + 4 = 699997.
    EXPECT_EQ(doc.Xml().size(), size_t{depth - 1} * 7 + 4);
    EXPECT_EQ(doc.GetElementsByTagName("a").size(), size_t{depth});
}

} // namespace
