/*
 * Checks how a list of facts, each a table name, is written to XML and read back. Saving puts one
 * FACT container under the given parent, with one FACT element per fact inside it, so container
 * and item share a name and the reader must be handed the container. Reading appends to the list
 * and looks at direct children. The tests compare exact XML text, so attribute order and
 * self-closing tags count too.
 */
#include "Analysis/CCFact_Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> TableNames(const TCCFacts& Facts) {
    std::vector<std::string> Result;
    for (int I = 0; I < Facts.Count(); ++I)
        Result.push_back(Facts.Get(I)->TableName());
    return Result;
}

TEST(CCFacts, SaveWritesOneContainerEvenWhenEmpty) {
    const XmlElement Sheet = Xmlutils::CreateDocumentWithRoot("SHEET");
    TCCFacts Facts;
    Facts.saveToXML(Sheet);
    EXPECT_EQ(Sheet.Xml(), "<SHEET><FACT/></SHEET>");
    TCCFacts Read;
    Read.loadFromXML(Sheet.FirstChildElement("FACT"));
    EXPECT_EQ(Read.Count(), 0);
}

TEST(CCFacts, RoundTripKeepsOrderAndCyrillic) {
    const XmlElement Sheet = Xmlutils::CreateDocumentWithRoot("SHEET");
    TCCFacts Facts;
    Facts.Add("FACT_BUDGET");
    Facts.Add("Факт 2024");
    Facts.Add("");
    Facts.saveToXML(Sheet);
    EXPECT_EQ(Sheet.Xml(), "<SHEET><FACT><FACT TABLENAME=\"FACT_BUDGET\"/><FACT TABLENAME=\"Факт "
                           "2024\"/><FACT TABLENAME=\"\"/></FACT></SHEET>");
    TCCFacts Read;
    Read.loadFromXML(Sheet.FirstChildElement("FACT"));
    EXPECT_EQ(TableNames(Read), (std::vector<std::string>{"FACT_BUDGET", "Факт 2024", ""}));
}

// FACT2 is skipped because the whole name must match, and a FACT without TABLENAME still yields an
// item with an empty name. "KEPT" stays in front because loading does not clear the list.
TEST(CCFacts, LoadTakesOnlyFactChildrenAndAppends) {
    const XmlElement Container =
        Xmlutils::LoadFromXML(R"(<FACT><FACT TABLENAME="A"/><FACT2 TABLENAME="X"/><FACT/></FACT>)");
    TCCFacts Facts;
    Facts.Add("KEPT");
    Facts.loadFromXML(Container);
    EXPECT_EQ(TableNames(Facts), (std::vector<std::string>{"KEPT", "A", ""}));
}

TEST(CCFacts, ChildThatIsNoElementFailsTheWholeRead) {
    for (const char* Text : {"<FACT><FACT TABLENAME=\"A\"/><!-- x --></FACT>",
                             "<FACT><FACT TABLENAME=\"A\"/>text</FACT>"}) {
        SCOPED_TRACE(Text);
        TCCFacts Facts;
        EXPECT_THROW(Facts.loadFromXML(Xmlutils::LoadFromXML(Text)), EInvalidCast);
        // The good element "A" comes before the bad node, yet it is not in the list afterwards: a
        // failed read adds nothing.
        EXPECT_EQ(Facts.Count(), 0);
    }
}

TEST(CCFact, OtherElementNamesChangeNothing) {
    TCCFact Fact("OLD");
    Fact.loadFromXML(Xmlutils::LoadFromXML(R"(<TABLE TABLENAME="NEW"/>)"));
    EXPECT_EQ(Fact.TableName(), "OLD");
    // A matching element without the attribute overwrites the old name with an empty one, while
    // the TABLE element above left it as it was.
    Fact.loadFromXML(Xmlutils::LoadFromXML(R"(<FACT/>)"));
    EXPECT_EQ(Fact.TableName(), "");
    EXPECT_EQ(TCCFact("T").Info(), "\"TableName: T\"");
}

TEST(CCFacts, AssignCopies) {
    TCCFacts Facts;
    Facts.Add("A");
    TCCFacts Copy;
    Copy.Assign(&Facts);
    ASSERT_EQ(Copy.Count(), 1);
    // Different pointers with equal names show that the copy owns its own items.
    EXPECT_NE(Copy.Get(0), Facts.Get(0));
    EXPECT_EQ(Copy.Get(0)->TableName(), "A");
}

} // namespace
