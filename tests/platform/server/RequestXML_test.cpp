/*
 * Checks the exact XML that the RequestXML builders produce for reference and processor requests,
 * comparing whole strings so that a change in attribute order or escaping shows.
 */
#include "platform/server/RequestXML.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RequestXML, RequestsNameTheirTargetAndActionFirst) {
    // The target and action come first, then the given attributes in their order. An empty value
    // such as ID is written out, not dropped.
    const struct Case {
        const char* name;
        XmlElement request;
        const char* xml;
    } cases[] = {
        {"reference", RequestXML::Reference("ZC_BUDGET", "insert", {{"ID", ""}, {"BUDGET_ID", "7"}}),
         R"(<REFERENCE ref_name="ZC_BUDGET" action="insert" ID="" BUDGET_ID="7"/>)"},
        {"reference without attributes", RequestXML::Reference("ZC_FUND", "list"),
         R"(<REFERENCE ref_name="ZC_FUND" action="list"/>)"},
        {"processor", RequestXML::Processor("ZC_VER", "set_actual", {{"ID", "3"}, {"VERSION", "2"}}),
         R"(<ZC_VER action="set_actual" ID="3" VERSION="2"/>)"},
        {"values escaped", RequestXML::Processor("ZC_FUND", "check", {{"CAPTION", "a<b&\"c\""}}),
         R"(<ZC_FUND action="check" CAPTION="a&lt;b&amp;&quot;c&quot;"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request.Xml(), c.xml);
        // Each request is a document of its own.
        EXPECT_EQ(c.request.OwnerDocument().DocumentElement().Xml(), c.xml);
    }
}

} // namespace
