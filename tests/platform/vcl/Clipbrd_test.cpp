/*
 * Exercises the clipboard as a store of several formats, each with its own bytes. A write outside
 * Open and Close replaces the whole content, while writes between them collect side by side.
 * Nested opens are counted, and the old content goes with the first write, not with the opening.
 * The clipboard is shared by the tests, so the fixture empties it before and after each of its
 * own.
 */
#include "platform/vcl/Clipbrd.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A plain literal is cut at its first zero byte on the way into the string, so data containing
// zeros must be passed with an explicit length.
std::vector<uint8_t> Bytes(const std::string& S) {
    return std::vector<uint8_t>(S.begin(), S.end());
}

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { Clipboard().Clear(); }
    void TearDown() override { Clipboard().Clear(); }
};

TEST_F(ClipboardTest, TextRoundTrip) {
    const char* texts[] = {"Строка 1\tСумма", "", "a\r\nb", "Ёё"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Clipboard().SetAsText(text);
        EXPECT_EQ(Clipboard().AsText(), text);
        // An empty text still counts as present. AsText returns "" for an empty clipboard too, so
        // only HasFormat tells the two apart.
        EXPECT_TRUE(Clipboard().HasFormat(CF_TEXT));
        EXPECT_EQ(Clipboard().FormatCount(), 1);
    }
    Clipboard().Clear();
    EXPECT_EQ(Clipboard().AsText(), "");
    EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
}

TEST_F(ClipboardTest, WritesOutsideOpenReplaceTheContent) {
    uint32_t biff = RegisterClipboardFormat("Biff8");
    Clipboard().SetAsText("x");
    Clipboard().SetData(biff, Bytes("\x09\x08"));
    EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
    EXPECT_EQ(Clipboard().FormatCount(), 1);
}

// Saving every format and putting them back, as a form does around a paste
// of its own.
TEST_F(ClipboardTest, SaveAndRestoreEveryFormat) {
    uint32_t biff = RegisterClipboardFormat("Biff8");
    uint32_t html = RegisterClipboardFormat("HTML Format");
    // Without this bracket each write would replace the one before, and only the HTML would be
    // left.
    Clipboard().Open();
    Clipboard().SetAsText("старое");
    Clipboard().SetData(biff, Bytes(std::string("\x00\x01\x02", 3)));
    Clipboard().SetData(html, Bytes("<b>1</b>"));
    Clipboard().Close();
    ASSERT_EQ(Clipboard().FormatCount(), 3);

    // Save.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> saved;
    Clipboard().Open();
    for (int i = 0; i < Clipboard().FormatCount(); ++i) {
        uint32_t f = Clipboard().Formats(i);
        saved.emplace_back(f, Clipboard().GetData(f));
    }
    Clipboard().Clear();
    Clipboard().Close();
    EXPECT_EQ(Clipboard().FormatCount(), 0);

    // Something else uses the clipboard meanwhile.
    Clipboard().SetAsText("временное");

    // Restore.
    Clipboard().Clear();
    // The bracket is needed again so that the three formats end up together, in the order in which
    // they were saved.
    Clipboard().Open();
    for (auto& [format, data] : saved)
        Clipboard().SetData(format, data);
    Clipboard().Close();

    ASSERT_EQ(Clipboard().FormatCount(), 3);
    EXPECT_EQ(Clipboard().Formats(0), CF_TEXT);
    EXPECT_EQ(Clipboard().Formats(1), biff);
    EXPECT_EQ(Clipboard().Formats(2), html);
    EXPECT_EQ(Clipboard().AsText(), "старое");
    EXPECT_EQ(Clipboard().DataSize(biff), 3u);
    EXPECT_EQ(Clipboard().GetData(html), Bytes("<b>1</b>"));
}

TEST_F(ClipboardTest, OpenEmptiesOnceOnTheFirstWrite) {
    Clipboard().SetAsText("до");
    Clipboard().Open();
    Clipboard().Open();
    EXPECT_EQ(Clipboard().AsText(), "до");
    // The first write drops the old text; the next one joins it, which makes two formats.
    Clipboard().SetData(CF_LOCALE, Bytes("\x19\x04"));
    Clipboard().SetAsText("после");
    Clipboard().Close();
    EXPECT_TRUE(Clipboard().IsOpen());
    Clipboard().Close();
    // A surplus Close has no effect.
    Clipboard().Close();
    EXPECT_FALSE(Clipboard().IsOpen());
    EXPECT_EQ(Clipboard().FormatCount(), 2);
    EXPECT_EQ(Clipboard().AsText(), "после");
}

TEST_F(ClipboardTest, AbsentFormatsAndBadIndexes) {
    EXPECT_TRUE(Clipboard().GetData(CF_UNICODETEXT).empty());
    EXPECT_EQ(Clipboard().DataSize(CF_UNICODETEXT), 0u);
    // Zero stands for no format at a bad index; nothing is thrown.
    EXPECT_EQ(Clipboard().Formats(0), 0u);
    EXPECT_EQ(Clipboard().Formats(-1), 0u);
}

TEST(ClipboardFormats, RegisteredNamesKeepTheirNumbers) {
    uint32_t a = RegisterClipboardFormat("XML Spreadsheet");
    EXPECT_GE(a, 0xC000u);
    // Names match regardless of case, and the first spelling is kept.
    EXPECT_EQ(RegisterClipboardFormat("xml spreadsheet"), a);
    EXPECT_NE(RegisterClipboardFormat("Link"), a);
    EXPECT_EQ(GetClipboardFormatName(a), "XML Spreadsheet");
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT), "");
}

} // namespace
