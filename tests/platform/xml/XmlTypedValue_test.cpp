// Base64-typed element values ("bin.base64"), as workbooks travel in requests.

#include "platform/xml/XmlDom.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Checks typed element values in the XML DOM: bytes written under the bin.base64 type become
// base64 text, and that text decodes back to the same bytes. The round trip is tried on the
// element that wrote the text and again after the text alone has passed through a second document.
// The other tests pin the exact markup, tolerance of line breaks, and the errors for a missing
// type or bad text. The type has to be set on an element before its bytes are written or read.
std::vector<uint8_t> AllBytes() {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<uint8_t>(i));
    // Counting down needs a signed type, since i >= 0 ends the loop only at -1. Both loops give
    // 512 bytes, or 684 base64 characters, long enough for an encoder that wraps lines to show it.
    for (int i = 255; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(i));
    return bytes;
}

TEST(XmlTypedValue, BinaryBytesRoundTripThroughTheText) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"every byte value", AllBytes()},
        {"one byte", {0x00}},
        {"two bytes", {0xFF, 0x00}},
        {"three bytes", {0xD0, 0x91, 0x0A}},
        {"zip header", {0x50, 0x4B, 0x03, 0x04, 0x14, 0x00, 0x06, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlDocument doc = XmlDocument::Create();
        const XmlElement scratch = doc.CreateElement("B");
        // The type goes first: writing bytes to an element without one throws, as the Errors test
        // shows.
        scratch.SetDataType("bin.base64");
        scratch.SetNodeTypedValueBytes(c.bytes);
        EXPECT_EQ(scratch.DataType(), "bin.base64");
        EXPECT_EQ(scratch.NodeTypedValueBytes(), c.bytes);
        EXPECT_EQ(scratch.Text().find_first_of("\r\n "), std::string::npos);
        // The text alone, moved elsewhere as a CDATA section, decodes the same.
        const XmlElement book = doc.CreateElement("CALC_BOOK");
        // Only the text moves, not the type mark, so the loaded element must be given bin.base64
        // again before it is read.
        book.AppendChild(doc.CreateCDATASection(scratch.Text()));
        const XmlDocument back = XmlDocument::Create();
        ASSERT_TRUE(back.LoadXML(book.Xml()));
        const XmlElement loaded = back.DocumentElement();
        loaded.SetDataType("bin.base64");
        EXPECT_EQ(loaded.NodeTypedValueBytes(), c.bytes);
    }
}

TEST(XmlTypedValue, MarksTheElementAsTheDomDoes) {
    // The document is a temporary that ends with this statement, so the test also relies on the
    // element handle keeping its tree usable.
    const XmlElement e = XmlDocument::Create().CreateElement("B");
    e.SetAttribute("ID", "7");
    e.SetDataType("bin.base64");
    e.SetNodeTypedValueBytes(std::vector<uint8_t>{'M', 'a', 'n'});
    EXPECT_EQ(
        e.Xml(),
        R"(<B ID="7" xmlns:dt="urn:schemas-microsoft-com:datatypes" dt:dt="bin.base64">TWFu</B>)");
    // Empty bytes leave no text, so the element closes itself, but the type mark stays.
    e.SetNodeTypedValueBytes(std::vector<uint8_t>{});
    EXPECT_EQ(e.Xml(),
              R"(<B ID="7" xmlns:dt="urn:schemas-microsoft-com:datatypes" dt:dt="bin.base64"/>)");
    EXPECT_TRUE(e.NodeTypedValueBytes().empty());
}

TEST(XmlTypedValue, TextWithLineBreaksDecodes) {
    const XmlDocument doc = XmlDocument::Create();
    ASSERT_TRUE(doc.LoadXML("<CALC_BOOK><![CDATA[AAEC\r\nAwQ=\r\n]]></CALC_BOOK>"));
    const XmlElement book = doc.DocumentElement();
    book.SetDataType("bin.base64");
    // AAEC gives 0, 1, 2 and AwQ= gives 3, 4; the break between the groups and the one at the end
    // are skipped.
    EXPECT_EQ(book.NodeTypedValueBytes(), (std::vector<uint8_t>{0, 1, 2, 3, 4}));
}

TEST(XmlTypedValue, Errors) {
    const XmlDocument doc = XmlDocument::Create();
    ASSERT_TRUE(doc.LoadXML("<X>not base64!</X>"));
    const XmlElement x = doc.DocumentElement();
    // While the element has no type, both reading and writing bytes throw, whatever its text is.
    EXPECT_THROW(x.NodeTypedValueBytes(), Exception);
    EXPECT_THROW(x.SetNodeTypedValueBytes(std::vector<uint8_t>{1}), Exception);
    x.SetDataType("bin.base64");
    // Setting the type did not check the text; the "!" is refused only when the value is decoded.
    EXPECT_THROW(x.NodeTypedValueBytes(), EConvertError);
    x.SetDataType("");
    EXPECT_EQ(x.DataType(), "");
    EXPECT_FALSE(x.HasAttribute("dt:dt"));
}

} // namespace
