// The text the .xlsx parts are written with: escapes of element text and
// attribute values, what XML cannot carry, and when blanks need keeping.

#include "platform/excel/XlsxXmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XlsxXmlText, TextAndAttributesAreEscapedAsXmlReadsThemBack) {
    // Text and attributes differ in the quote, the line feed and the tab, which are escaped in
    // attributes alone: a parser turns raw breaks and tabs there into blanks. A carriage return is
    // escaped in both, as parsers read a raw one as a line feed. Each byte of a malformed or
    // disallowed sequence gives its own U+FFFD, so the cut-off E2 82 gives two.
    struct Case {
        const char* Name;
        std::string Input;
        std::string Text;      // as element text
        std::string Attribute; // as the value of v=""
    } Cases[] = {
        {"empty", "", "", " v=\"\""},
        {"plain", "plain text", "plain text", " v=\"plain text\""},
        {"markup", "a&b<c>d\"e'", "a&amp;b&lt;c&gt;d\"e'", " v=\"a&amp;b&lt;c&gt;d&quot;e'\""},
        {"line breaks and tabs", "a\nb\tc\rd", "a\nb\tc&#13;d", " v=\"a&#10;b&#9;c&#13;d\""},
        {"control characters", "\x01x\x1fy\x7f", "xy\x7f", " v=\"xy\x7f\""},
        {"Cyrillic", "Бюджет района", "Бюджет района", " v=\"Бюджет района\""},
        {"malformed UTF-8", "ab\xC3(\xE2\x82", "ab\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD",
         " v=\"ab\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"no XML character", "\xEF\xBF\xBE!", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!",
         " v=\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!\""},
        {"escapes at both ends", "&Итог<", "&amp;Итог&lt;", " v=\"&amp;Итог&lt;\""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The text starts with a raw bracket to show that the function appends, and escapes just
        // what it adds.
        std::string Text = "<";
        XlsxXmlText::AppendText(Text, C.Input);
        EXPECT_EQ(Text, "<" + C.Text);
        std::string Attribute;
        XlsxXmlText::AppendAttribute(Attribute, "v", C.Input);
        EXPECT_EQ(Attribute, C.Attribute);
    }
}

TEST(XlsxXmlText, StringValuesKeepWhatXmlCannotCarryThroughTheFilesEscapes) {
    // A literal _x0041_ has its first underscore written as _x005F_; otherwise a reader would
    // decode it to the letter A. An underscore that starts no escape stays. The literal in the
    // control character case is split because b is a hex digit and would join the escape before
    // it.
    struct Case {
        const char* Name;
        std::string Input;
        std::string Written;
    } Cases[] = {
        {"plain", "Бюджет & район", "Бюджет &amp; район"},
        {"control character", "a\x01" "b", "a_x0001_b"},
        {"carriage return", "a\rb", "a_x000D_b"},
        {"a literal escape", "_x0041_", "_x005F_x0041_"},
        {"an underscore alone", "a_b", "a_b"},
        {"U+FFFF", "\xEF\xBF\xBF", "_xFFFF_"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::string Out;
        XlsxXmlText::AppendStringValue(Out, C.Input);
        EXPECT_EQ(Out, C.Written);
    }
}

TEST(XlsxXmlText, BlanksNeedKeepingAtTheEndsTwiceOverOrAsTabsAndBreaks) {
    // A single blank between words is kept anyway; a blank at either end, two in a row, or a tab
    // or break anywhere needs the mark.
    struct Case {
        const char* Text;
        bool Preserved;
    } Cases[] = {
        {"", false},        {"a b", false},   {" a", true},   {"a ", true},
        {"a  b", true},     {"a\tb", true},   {"a\nb", true}, {"\ra", true},
        {"Бюджет", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(XlsxXmlText::NeedsSpacePreserved(C.Text), C.Preserved);
    }
}

} // namespace
