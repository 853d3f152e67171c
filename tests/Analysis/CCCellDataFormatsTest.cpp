/*
 * Checks how syncCellProperties turns the format rules of a sheet into one binding per selected
 * cell. Each test adds rules to a small sheet, runs the sync and reads the alignment back through
 * findByCell. The order matters: rules go into Properties() first, and a later change to a rule
 * does not reach bindings already made. The cases cover which cells a rule selects, which rule
 * wins on a cell, which cell list is bound and how far the bindings depend on the rule's record.
 */
#include "Analysis/CCCellData_Object.h"

#include "tests/Analysis/CCSheetBuilder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sheet_test;

// The sheet takes the rule over by move, and its place in the list is the order of the calls. That
// place counts when two rules have the same Order.
void AddRule(TCCCellData& Sheet, const std::string& Order, std::initializer_list<Dim> Dims,
             const std::string& Alignment, const std::string& Custom = "") {
    auto Rule = std::make_unique<TCCProperty>();
    Rule->SetOrder(Order);
    AddDimensions(Rule->Dimensions(), Dims);
    Rule->PropertyRec().SetHorizontalAlignment(Alignment);
    Rule->PropertyRec().SetCustomParams(Custom);
    Sheet.Properties().Add(std::move(Rule));
}

// Row 1 has columns A and B, row 2 column A.
struct Sheet3 {
    // Declared before the cell pointers, because their initialisers add cells to it and members
    // are built in the order of declaration.
    TCCCellData Sheet;
    TCCCell* A1 = AddCell(Sheet.Cells(), {Row("1"), Column("A")});
    TCCCell* B1 = AddCell(Sheet.Cells(), {Row("1"), Column("B")});
    TCCCell* A2 = AddCell(Sheet.Cells(), {Row("2"), Column("A")});

    // The alignment bound to each cell, "-" for none.
    std::vector<std::string> Bound() const {
        std::vector<std::string> Result;
        // This order fixes how the expected vectors read: first A1, then B1, then A2.
        for (const TCCCell* Cell : {A1, B1, A2}) {
            const TCCCellProperty* Binding = Sheet.CellProperties().findByCell(Cell);
            Result.push_back(Binding ? Binding->PropertyRec().HorizontalAlignment() : "-");
        }
        return Result;
    }
};

TEST(CCCellDataFormats, RulesSelectCells) {
    struct Case {
        const char* name;
        std::string order;
        std::vector<Dim> dims;
        std::vector<std::string> bound;
    };
    // Rule {1, A} needs both values, so it binds A1 alone. In the next case no cell carries 2099,
    // so that value is dropped and column A selects A1 and A2. Once no value is left, or none was
    // given, an order 1 rule binds nothing, whereas order 0 ignores even its Row("1").
    const Case Cases[] = {
        {"order 0 binds every cell", "0", {Row("1")}, {"x", "x", "x"}},
        {"all values occur", "1", {Row("1"), Column("A")}, {"x", "-", "-"}},
        {"a value no cell carries does not narrow", "1", {Column("A"), {"Год", "1001", "2099", 3}}, {"x", "-", "x"}},
        {"no value occurs", "1", {{"Год", "1001", "2099", 3}}, {"-", "-", "-"}},
        {"no dimensions", "1", {}, {"-", "-", "-"}},
        // Name and value are not one text: "Строк" + "а1" is no dimension "Строка" = "1".
        {"name and value kept apart", "1", {{"Строк", kRow, "а1", 1}}, {"-", "-", "-"}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        Sheet3 S;
        // Built by hand because AddRule takes an initializer_list, which cannot be made from the
        // vector a Case stores.
        auto Rule = std::make_unique<TCCProperty>();
        Rule->SetOrder(c.order);
        for (const Dim& D : c.dims)
            Rule->Dimensions().Add(MakeDimension(D));
        Rule->PropertyRec().SetHorizontalAlignment("x");
        S.Sheet.Properties().Add(std::move(Rule));
        S.Sheet.syncCellProperties();
        EXPECT_EQ(S.Bound(), c.bound);
    }
}

// The rules are added in reverse to show that Order decides and not the list place. A1 gets
// "general", then "left", then "right"; its COLOR goes from red to blue, while READONLY and ALL
// stay because no later rule names them. Three rules match A1, yet the count is one binding per
// cell.
TEST(CCCellDataFormats, LaterRulesDecideAndCustomParametersAccumulate) {
    Sheet3 S;
    AddRule(S.Sheet, "2", {Column("A")}, "right", "COLOR=blue");
    AddRule(S.Sheet, "1", {Row("1"), Column("A")}, "left", "READONLY=1,COLOR=red");
    AddRule(S.Sheet, "0", {}, "general", "ALL=1");
    S.Sheet.syncCellProperties();
    EXPECT_EQ(S.Bound(), (std::vector<std::string>{"right", "general", "right"}));
    const TCCPropertyRec& A1 = S.Sheet.CellProperties().findByCell(S.A1)->PropertyRec();
    EXPECT_EQ(A1.getCustomParameter("READONLY"), "1");
    EXPECT_EQ(A1.getCustomParameter("COLOR"), "blue");
    EXPECT_EQ(A1.getCustomParameter("ALL"), "1");
    EXPECT_EQ(S.Sheet.CellProperties().Count(), 3);
}

TEST(CCCellDataFormats, OrdersGoByNumberAndThenByListPlace) {
    Sheet3 S;
    // As text "10" would come before "2".
    AddRule(S.Sheet, "10", {Column("A")}, "ten");
    AddRule(S.Sheet, "2", {Column("A")}, "two");
    AddRule(S.Sheet, "3", {Row("1")}, "three, first");
    AddRule(S.Sheet, "3", {Row("1")}, "three, second");
    S.Sheet.syncCellProperties();
    // Column A matches orders 2 and 10, so A1 and A2 end with "ten". B1 matches just the two rules
    // of order 3, where the later in the list wins.
    EXPECT_EQ(S.Bound(), (std::vector<std::string>{"ten", "three, second", "ten"}));
}

TEST(CCCellDataFormats, OnlyTheGivenCellsKeepBindings) {
    Sheet3 S;
    TCCCell* Pattern = AddCell(S.Sheet.CellPatterns(), {Column("A")});
    AddRule(S.Sheet, "1", {Column("A")}, "x");
    S.Sheet.syncCellProperties();
    EXPECT_EQ(S.Bound(), (std::vector<std::string>{"x", "-", "x"}));

    // Syncing another list drops the bindings of the cells outside it, so the three sheet cells
    // lose theirs and the pattern cell is the one left.
    S.Sheet.syncCellProperties(&S.Sheet.CellPatterns());
    EXPECT_EQ(S.Bound(), (std::vector<std::string>{"-", "-", "-"}));
    ASSERT_EQ(S.Sheet.CellProperties().Count(), 1);
    EXPECT_EQ(S.Sheet.CellProperties().Get(0)->Cell(), Pattern);
}

TEST(CCCellDataFormats, BindingsOwnCopiesOfTheRecords) {
    Sheet3 S;
    AddRule(S.Sheet, "0", {}, "left");
    S.Sheet.syncCellProperties();
    // No sync follows, so the bindings must still show the value they were made with.
    S.Sheet.Properties().Get(0)->PropertyRec().SetHorizontalAlignment("changed");
    EXPECT_EQ(S.Bound(), (std::vector<std::string>{"left", "left", "left"}));
}

// The bindings of one rule share its record until one of them is changed:
// the change is that binding's alone.
TEST(CCCellDataFormats, ABindingChangedLeavesTheOthersOfItsRule) {
    Sheet3 S;
    AddRule(S.Sheet, "0", {}, "left", "ALL=1");
    S.Sheet.syncCellProperties();
    TCCCellProperty* B1 = S.Sheet.CellProperties().findByCell(S.B1);
    B1->PropertyRec().SetHorizontalAlignment("right");
    B1->PropertyRec().setCustomParameter("READONLY", "1");
    // The font is an object inside the record, so a change made through it must also part B1 from
    // the shared record. A1 then still reads size 8 below.
    B1->PropertyRec().Font().SetSize(12);
    EXPECT_EQ(S.Bound(), (std::vector<std::string>{"left", "right", "left"}));
    const TCCCellProperty* A1 = S.Sheet.CellProperties().findByCell(S.A1);
    EXPECT_EQ(A1->PropertyRec().getCustomParameter("READONLY"), "");
    EXPECT_EQ(A1->PropertyRec().Font().Size(), 8);
    EXPECT_EQ(S.Sheet.Properties().Get(0)->PropertyRec().HorizontalAlignment(), "left");

    // A copy of a shared binding is a binding of its own too.
    TCCCellProperty Copy;
    Copy.Assign(S.Sheet.CellProperties().findByCell(S.A2));
    Copy.PropertyRec().SetHorizontalAlignment("copy");
    EXPECT_EQ(S.Bound(), (std::vector<std::string>{"left", "right", "left"}));
}

} // namespace
