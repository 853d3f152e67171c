/*
 * Checks formatting rules that are tied to cells by dimensions, from matching a single rule to
 * choosing among many and storing them as XML. Fill and Rule build the inputs: a rule has an
 * order, kept as text, and a list of name and value pairs that a cell must contain. TCCProperties
 * picks a rule by comparing orders as numbers when none is given, and by exact text when one is.
 * The later tests cover loading, saving and copying, where a failed load must leave the old rules
 * in place.
 */
#include "Analysis/CCProperty_Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/xml/Xmlutils.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TDims = std::vector<std::pair<std::string, std::string>>;

// Appends in the given sequence and passes ownership of each dimension to the list.
void Fill(TCCDimensions& List, const TDims& Dims) {
    for (const auto& [Name, Value] : Dims) {
        auto D = std::make_unique<TCCDimension>(Name);
        D->SetValue(Value);
        List.Add(std::move(D));
    }
}

std::unique_ptr<TCCProperty> Rule(const std::string& Order, const TDims& Dims = {}) {
    auto R = std::make_unique<TCCProperty>();
    R->SetOrder(Order);
    Fill(R->Dimensions(), Dims);
    return R;
}

std::vector<std::string> Lines(const TStringList& List) {
    std::vector<std::string> Result;
    for (int I = 0; I < List.Count(); ++I)
        Result.push_back(List.Strings(I));
    return Result;
}

// A rule coincides when each of its dimensions is in the cell with the same name and value.
// Further cell dimensions and their sequence do not matter, so a rule without dimensions fits any
// cell. Names are compared with case, and an empty value is a value to match, not a wildcard.
TEST(CCProperty, Coincidence) {
    struct Case {
        const char* name;
        TDims rule, cell;
        bool coincides;
    };
    const Case Cases[] = {
        {"empty rule, empty cell", {}, {}, true},
        {"empty rule, any cell", {}, {{"KD", "101"}}, true},
        {"one value among more", {{"KD", "101"}}, {{"KD", "101"}, {"YEAR", "2020"}}, true},
        {"other value", {{"KD", "101"}}, {{"KD", "102"}, {"YEAR", "2020"}}, false},
        {"dimension missing", {{"KD", "101"}}, {{"YEAR", "2020"}}, false},
        {"rule on an empty cell", {{"KD", "101"}}, {}, false},
        {"name differs in case", {{"KD", "101"}}, {{"kd", "101"}}, false},
        {"Cyrillic values",
         {{"Вид", "Итог"}, {"Год", "2024"}},
         {{"Год", "2024"}, {"Вид", "Итог"}},
         true},
        {"one of two missing", {{"Вид", "Итог"}, {"Год", "2024"}}, {{"Вид", "Итог"}}, false},
        {"empty value must match empty", {{"KD", ""}}, {{"KD", ""}}, true},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        auto R = Rule("1", c.rule);
        TCCDimensions Cell;
        Fill(Cell, c.cell);
        EXPECT_EQ(R->GetCoincidence(Cell), c.coincides);
    }
}

TEST(CCProperties, OrdersAscendByNumber) {
    struct Case {
        const char* name;
        std::vector<std::string> orders, expected;
    };
    // As text, "10" would come before "2". Orders that are no numbers follow the numbers, sorted
    // as text among themselves, with the empty one first.
    const Case Cases[] = {
        {"numbers, not text", {"2", "10", "9"}, {"2", "9", "10"}},
        {"repeats once", {"1", "1"}, {"1"}},
        {"zero first", {"3", "0", "12", "0"}, {"0", "3", "12"}},
        {"texts that are no numbers last", {"b", "5", "", "A", "-1"}, {"-1", "5", "", "A", "b"}},
        {"none", {}, {}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCProperties Rules;
        for (const std::string& Order : c.orders)
            Rules.Add(Rule(Order));
        EXPECT_EQ(Lines(*Rules.GetOrders()), c.expected);
    }
}

TEST(CCProperties, GreatestOrderWinsBothWays) {
    // Rules applied in GetOrders' sequence end with the one GetIndexByDimensions picks.
    TCCProperties Rules;
    Rules.Add(Rule("9", {{"KD", "1"}}));
    Rules.Add(Rule("10", {{"KD", "1"}}));
    Rules.Add(Rule("2", {{"KD", "1"}}));
    TCCDimensions Cell;
    Fill(Cell, {{"KD", "1"}});
    // All three rules coincide, so the order alone decides: 10 at index 1. Compared as text, "9"
    // would win.
    EXPECT_EQ(Rules.GetIndexByDimensions(Cell, ""), 1);
    EXPECT_EQ(Lines(*Rules.GetOrders()).back(), "10");
}

// Without a given order the greatest coinciding one wins, and the earliest rule among equals. With
// a given order the last coinciding rule wins instead, so the two searches settle ties in opposite
// ways.
TEST(CCProperties, IndexByDimensions) {
    TCCProperties Rules;
    Rules.Add(Rule("1", {{"KD", "1"}}));      // 0
    Rules.Add(Rule("3", {{"KD", "1"}}));      // 1
    Rules.Add(Rule("3", {}));                 // 2
    Rules.Add(Rule("1", {{"YEAR", "2020"}})); // 3
    Rules.Add(Rule("5", {{"KD", "2"}}));      // 4
    Rules.Add(Rule("-7", {}));                // 5
    struct Case {
        const char* name;
        TDims cell;
        std::string order;
        int32_t index;
    };
    // In the first case rules 0 to 3 coincide with orders 1, 3, 3 and 1; indexes 1 and 2 tie at 3,
    // so 1 is picked. Asking for "1" leaves 0 and 3, and the later one is picked. "03" finds
    // nothing, because no rule has its order spelled that way.
    const Case Cases[] = {
        {"greatest coinciding order, earliest of equals", {{"KD", "1"}, {"YEAR", "2020"}}, "", 1},
        {"greater order does not coincide", {{"KD", "1"}}, "", 1},
        {"only the rule without dimensions", {{"KD", "9"}}, "", 2},
        {"given order: last coinciding", {{"KD", "1"}, {"YEAR", "2020"}}, "1", 3},
        {"given order: only one coincides", {{"KD", "1"}}, "1", 0},
        {"given order: none", {{"KD", "1"}}, "4", -1},
        {"order given as text", {}, "03", -1},
        {"negative order only when asked for", {}, "-7", 5},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCDimensions Cell;
        Fill(Cell, c.cell);
        EXPECT_EQ(Rules.GetIndexByDimensions(Cell, c.order), c.index);
        // Holds for -1 too: a failed lookup must return just what Get returns for that index.
        EXPECT_EQ(Rules.GetByDimensions(Cell, c.order), Rules.Get(c.index));
    }
    TCCDimensions None;
    EXPECT_EQ(TCCProperties().GetIndexByDimensions(None, ""), -1);
}

TEST(CCProperties, OrderThatIsNoNumberFailsTheLookup) {
    TCCProperties Rules;
    // The second rule has no ORDER attribute, so its order is the empty text. GetOrders can sort
    // such an order, but the lookup has to convert it to a number and cannot.
    Rules.loadFromXML(
        Xmlutils::LoadFromXML(R"(<PROPERTY><PROPERTY ORDER="1"/><PROPERTY/></PROPERTY>)"));
    ASSERT_EQ(Rules.Count(), 2);
    EXPECT_EQ(Rules.Get(1)->Order(), "");
    TCCDimensions Cell;
    EXPECT_THROW(Rules.GetIndexByDimensions(Cell, ""), EConvertError);
    // Throws although the first rule has the order asked for and coincides with the empty cell.
    EXPECT_THROW(Rules.GetIndexByDimensions(Cell, "1"), EConvertError);
}

TEST(CCProperties, ByOrderCopies) {
    TCCProperties Rules;
    Rules.Add(Rule("1", {{"KD", "1"}}));
    Rules.Add(Rule("2"));
    Rules.Add(Rule("1", {{"KD", "2"}}));
    // Set before the copy is made, so that finding it in the result shows the property record is
    // copied along with the dimensions.
    Rules.Get(2)->PropertyRec().setCustomParameter("READONLY", "1");
    const auto Ones = Rules.GetByOrder("1");
    ASSERT_EQ(Ones->Count(), 2);
    EXPECT_NE(Ones->Get(0), Rules.Get(0));
    // The rule at index 2 becomes index 1 of the result, since the rule with order "2" between
    // them is left out.
    EXPECT_EQ(Ones->Get(1)->Dimensions().Get(0)->Value(), "2");
    EXPECT_EQ(Ones->Get(1)->PropertyRec().getCustomParameter("READONLY"), "1");
    EXPECT_EQ(Rules.GetByOrder("01")->Count(), 0);
}

TEST(CCProperties, RulesRoundTrip) {
    ResetFormatSettings();
    TCCProperties Rules;
    Rules.Add(Rule("0"));
    auto R = Rule("2", {{"Вид", "Итог"}, {"Год", "2024"}});
    R->PropertyRec().Font().SetStyle(TFontStyles{fsBold});
    R->PropertyRec().CellFormat().SetPropertyType(2);
    R->PropertyRec().setCustomParameter("READONLY", "1");
    R->PropertyRec().SetHorizontalAlignment("RIGHT");
    Rules.Add(std::move(R));
    const XmlElement List = Xmlutils::CreateDocumentWithRoot("PROPERTY");
    Rules.saveToXML(List);
    // Compares the whole text, so even a change in the sequence of attributes or elements fails
    // here.
    EXPECT_EQ(List.Xml(), ReadFixture("Analysis/format_rules.xml"));

    TCCProperties Read;
    // Must disappear: loading replaces the rules instead of adding to them, which the count of 2
    // confirms.
    Read.Add(Rule("9"));
    Read.loadFromXML(Xmlutils::LoadFromXML(List.Xml()));
    ASSERT_EQ(Read.Count(), 2);
    const TCCProperty* Second = Read.Get(1);
    EXPECT_EQ(Second->Order(), "2");
    ASSERT_EQ(Second->Dimensions().Count(), 2);
    EXPECT_EQ(Second->Dimensions().Get(0)->Name(), "Вид");
    EXPECT_EQ(Second->Dimensions().Get(1)->Value(), "2024");
    // Equal by content, as the loaded record is a different object from the saved one.
    EXPECT_TRUE(Second->PropertyRec().Equals(&Rules.Get(1)->PropertyRec()));
    EXPECT_EQ(Read.Get(0)->Dimensions().Count(), 0);

    const XmlElement Again = Xmlutils::CreateDocumentWithRoot("PROPERTY");
    // Saving what was loaded must give the same text, which would expose a value lost or altered
    // while reading.
    Read.saveToXML(Again);
    EXPECT_EQ(Again.Xml(), List.Xml());
}

TEST(CCProperties, LoadingTakesAnyChildNameAndAnAbsentElementEmpties) {
    TCCProperties Rules;
    // Each child element becomes a rule whatever its name. The comment between them is skipped,
    // and the unknown element inside the second rule does no harm.
    Rules.loadFromXML(Xmlutils::LoadFromXML(
        R"(<ROOT><RULE ORDER="4"/><!-- c --><X ORDER="5"><OTHER/></X></ROOT>)"));
    ASSERT_EQ(Rules.Count(), 2);
    EXPECT_EQ(Rules.Get(1)->Order(), "5");
    Rules.loadFromXML(XmlElement());
    EXPECT_EQ(Rules.Count(), 0);
}

TEST(CCProperties, BadDimensionLeavesTheRulesAsTheyWere) {
    TCCProperties Rules;
    Rules.Add(Rule("7"));
    // DIM_ORDER must be a number, so "x" stops the load partway. The rule with order "7" survives
    // only if the new rules are complete before the old ones are replaced.
    EXPECT_THROW(
        Rules.loadFromXML(Xmlutils::LoadFromXML(
            R"(<PROPERTY><PROPERTY ORDER="1"><DIMENSION><DIMENSION DIM_ORDER="x"/></DIMENSION></PROPERTY></PROPERTY>)")),
        EConvertError);
    ASSERT_EQ(Rules.Count(), 1);
    EXPECT_EQ(Rules.Get(0)->Order(), "7");
}

TEST(CCProperty, AssignAndInfo) {
    auto Source = Rule("3", {{"KD", "1"}});
    Source->PropertyRec().SetVerticalAlignment("TOP");
    TCCProperty Copy;
    Copy.Assign(Source.get());
    EXPECT_EQ(Copy.Order(), "3");
    EXPECT_EQ(Copy.Dimensions().Get(0)->Value(), "1");
    // The dimensions are copied as new objects, so changing one rule leaves the other alone.
    EXPECT_NE(Copy.Dimensions().Get(0), Source->Dimensions().Get(0));
    EXPECT_EQ(Copy.PropertyRec().VerticalAlignment(), "TOP");
    // The expected text is built from the identities of Copy's own members, since Info describes
    // nested objects by identity and not by content.
    EXPECT_EQ(Copy.Info(), "\"Order: 3\",\"Dimensions: $" +
                               CCUtils::ObjectIdentity(&Copy.Dimensions()) + "\",\"PropertyRec: $" +
                               CCUtils::ObjectIdentity(&Copy.PropertyRec()) + "\"");
}

} // namespace
