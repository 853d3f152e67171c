// Fund and budget helpers as the grant workstation and the indicator forms
// use them: captions of indicator columns, budget groups expanded through
// the server, grid rows selected by identifiers, groups of fund columns,
// number formats and texts, fund parts and the order of budget rows.

#include "Planning/ZC_Utils.h"

#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/db/Nobtreeutils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/server/Nerror.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// ---- Number formats ----

TEST(ZCUtilsFormats, DisplayAndEditFormats) {
    // The simple format is one section. The full one has three, for positive, negative and zero
    // values, and the last is a single blank, so a zero amount shows as an empty-looking cell.
    struct Case {
        uint8_t decimals;
        const char* simple;
        const char* full;
        const char* edit;
    };
    const Case cases[] = {
        {0, ",0.", ",0.;-0.; ", "#."},
        {2, ",0.00", ",0.00;-0.00; ", "#.##"},
        {4, ",0.0000", ",0.0000;-0.0000; ", "#.####"},
    };
    for (const Case& c : cases) {
        // The cast is needed because a uint8_t would be printed as a character and not as a
        // number.
        SCOPED_TRACE(int(c.decimals));
        EXPECT_EQ(ZC_Utils::MakeDisplayFormat(c.decimals, true), c.simple);
        EXPECT_EQ(ZC_Utils::MakeDisplayFormat(c.decimals, false), c.full);
        EXPECT_EQ(ZC_Utils::MakeEditFormat(c.decimals), c.edit);
    }
}

// One store with a float, a BCD, an FMT-BCD and a text field, so that each kind can be shown
// through the same handler.
class NumericTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFormatSettings();
        Store->AddFieldDef("ID", ftLargeint);
        Store->AddFieldDef("FVAL", ftFloat);
        Store->AddFieldDef("BVAL", ftBCD, 4);
        Store->AddFieldDef("MVAL", ftFMTBcd, 6);
        Store->AddFieldDef("NAME", ftString, 50);
        Store->SetActive(true);
        DS->SetDataStore(Store);
    }
    void TearDown() override { ResetFormatSettings(); }

    // The display text of a field in a one-row store built from Row.
    std::string Shown(const char* field, const char* format, const char* rowXml) {
        // The data set is closed while the store's rows are replaced and the field is looked up
        // only after opening, because closing may free default fields and leave an older pointer
        // dangling.
        DS->Close();
        Store->PutXMLData(Xmlutils::LoadFromXML(std::string("<L>") + rowXml + "</L>"));
        DS->Open();
        TField* f = DS->FieldByName(field);
        // A text field has no display format, so the cast fails for it and the format argument is
        // ignored.
        if (auto* n = dynamic_cast<TNumericField*>(f))
            n->SetDisplayFormat(format);
        // The flag asks to keep an existing handler. The field has none here, so the numeric one
        // is assigned.
        ZC_Utils::AssignNumericGetText(f, false);
        return f->DisplayText();
    }

    // Owner has to stay the first member: the initialisers of the store and the data set below
    // already use it.
    TComponent Owner{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Owner);
    TNDataSet* DS = NewComponent<TNDataSet>(&Owner);
};

TEST_F(NumericTextTest, FormatsByFieldKind) {
    struct Case {
        const char* name;
        const char* field;
        const char* format;
        const char* row;
        std::string expected;
    };
    // A float is cut to four decimals before the format applies: 1.23456 becomes 1.2346 and five
    // places show "1,23460". BCD values keep their digits, so 98765432109.125 rounds to ",13". The
    // negative section "-0.00" has no comma, hence "-1234,50" without a thousands separator. The
    // FMT-BCD case has 23 digits, more than a double or a currency value can hold. Null gives an
    // empty text, unlike text that is no number, which shows as zero.
    const Case cases[] = {
        {"float keeps four decimals", "FVAL", "0.00000", R"(<R FVAL="1.23456"/>)", "1,23460"},
        {"float as money", "FVAL", ",0.0000", R"(<R FVAL="1234.56785"/>)", "1\u00A0234,5678"},
        {"float null", "FVAL", "0.00", R"(<R ID="1"/>)", ""},
        {"BCD exact", "BVAL", ",0.00", R"(<R BVAL="98765432109.125"/>)",
         "98\u00A0765\u00A0432\u00A0109,13"},
        {"BCD not a number shows 0", "BVAL", ",0.00", R"(<R BVAL="нет"/>)", "0,00"},
        {"BCD zero as a blank", "BVAL", ",0.00;-0.00; ", R"(<R BVAL="0"/>)", " "},
        {"BCD negative", "BVAL", ",0.00;-0.00; ", R"(<R BVAL="-1234.5"/>)", "-1234,50"},
        {"BCD null", "BVAL", ",0.00", R"(<R BVAL=""/>)", ""},
        {"FMT-BCD beyond money", "MVAL", "0.000000", R"(<R MVAL="12345678901234567.123456"/>)",
         "12345678901234567,123456"},
        {"text field", "NAME", "", R"(<R NAME="Фонд"/>)", "Фонд"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(c.field, c.format, c.row), c.expected);
    }
}

// Without the force flag a handler that is already set survives. With it the handler is replaced;
// the store has no rows, so the numeric handler gives an empty text and the earlier word
// disappears.
TEST_F(NumericTextTest, HandlerIsKeptUnlessForced) {
    DS->Open();
    TField* f = DS->FieldByName("BVAL");
    f->OnGetText = [](TField*, std::string& text, bool) { text = "свой"; };
    ZC_Utils::AssignNumericGetText(f, false);
    EXPECT_EQ(f->DisplayText(), "свой");
    ZC_Utils::AssignNumericGetText(f, true);
    EXPECT_EQ(f->DisplayText(), "");
}

// ---- Reference data of the host ----

class ZCUtilsTest : public ::testing::Test {
protected:
    // The reference stores belong to shared data modules and not to the fixture, so they are
    // emptied after each test.
    void TearDown() override {
        PlanningDM().ClearStores();
        ExpenseDM().ClearStores();
    }
    TComponent Owner{nullptr};
};

// The type picks the list: 1 IBR_CAPTION, 2 INP_CAPTION, 3 RATE_CAPTION, 4 and 5 VAL_CAPTION. The
// column counts from 1 within it. A column, type or fund that does not exist gives an empty text
// and no error.
TEST_F(ZCUtilsTest, FundLineCaptions) {
    PlanningDM().ndsZCFund->PutXMLData(Xmlutils::LoadFromXML(
        "<F>"
        R"(<R ID="12" CAPTION="Фонд" IBR_CAPTION="Доходы;Расходы бюджета" )"
        R"(INP_CAPTION="Население;&quot;Площадь земель&quot;" RATE_CAPTION="" )"
        R"(VAL_CAPTION="Норматив"/>)"
        R"(<R ID="13" CAPTION="Другой" IBR_CAPTION="Чужой"/>)"
        "</F>"));
    struct Case {
        const char* name;
        int col;
        int64_t type;
        int64_t fund;
        const char* expected;
    };
    // Lists are split at semicolons and also at blanks outside quotes. "Доходы;Расходы бюджета"
    // therefore has three entries, whereas the quoted "Площадь земель" stays one entry and that
    // list has only two.
    const Case cases[] = {
        {"first caption", 1, 1, 12, "Доходы"},
        {"a blank splits too", 2, 1, 12, "Расходы"},
        {"after the blank", 3, 1, 12, "бюджета"},
        {"one past the last", 4, 1, 12, ""},
        {"quoted caption keeps its blank", 2, 2, 12, "Площадь земель"},
        {"quoted list has two", 3, 2, 12, ""},
        {"empty list", 1, 3, 12, ""},
        {"type 4", 1, 4, 12, "Норматив"},
        {"type 5 reads the same column", 1, 5, 12, "Норматив"},
        {"type 6", 1, 6, 12, ""},
        {"type 0", 1, 0, 12, ""},
        {"column 0", 0, 1, 12, ""},
        {"other fund", 1, 1, 13, "Чужой"},
        {"unknown fund", 1, 1, 99, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZC_Utils::GetFundLineCaption(c.col, c.type, c.fund), c.expected);
    }
}

TEST_F(ZCUtilsTest, ExpandBudgetGroupsGroupByGroup) {
    ScriptedServer server;
    // Each group gets an answer of its own, told apart by ID, so the order of the result shows the
    // order in which the groups were read.
    server.On().Name("REFERENCE").Attr("ID", "7").Reply(
        R"(<ZC_BUDGGROUP ID="7"><ZC_BUDGET><R ID="70"/><R ID="71"/></ZC_BUDGET></ZC_BUDGGROUP>)");
    // The second ZC_BUDGET section carries 999, which must not turn up in the result: only the
    // first section of an answer is read.
    server.On().Name("REFERENCE").Attr("ID", "9").Reply(
        R"(<ZC_BUDGGROUP ID="9"><ZC_BUDGET><R ID="71"/><R ID="90"/></ZC_BUDGET>)"
        R"(<ZC_BUDGET><R ID="999"/></ZC_BUDGET></ZC_BUDGGROUP>)");
    server.On().Name("REFERENCE").Attr("ID", "5").Reply(R"(<ZC_BUDGGROUP ID="5"/>)");

    // Budgets are joined group by group without removing repeats. Group 7 gives 70 and 71, group 9
    // gives 71 and 90, and 71 stays in twice.
    EXPECT_EQ(ZC_Utils::ExpandBudgetGroups("7,9"), "70,71,71,90");
    server.ExpectRequests({R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="read" ID="7"/>)",
                           R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="read" ID="9"/>)"});
    // This forgets the requests recorded so far, so that the count below starts from zero. The
    // scripted answers stay, as the last check of this test still needs them.
    server.Clear();

    // "-1" and an empty list come back unchanged and cost no request.
    EXPECT_EQ(ZC_Utils::ExpandBudgetGroups("-1"), "-1");
    EXPECT_EQ(ZC_Utils::ExpandBudgetGroups(""), "");
    EXPECT_EQ(server.RequestCount(), 0u);

    // A group the answer gives no budgets for adds none.
    EXPECT_EQ(ZC_Utils::ExpandBudgetGroups("5,7"), "70,71");
}

// The failure is scripted without an ID and so meets whichever group is asked for. It must reach
// the caller as ENError and not shorten the list silently.
TEST_F(ZCUtilsTest, ExpandBudgetGroupsPassesServerErrors) {
    ScriptedServer server;
    server.On().Name("REFERENCE").Fail(3001, "3001 Нет доступа");
    EXPECT_THROW(ZC_Utils::ExpandBudgetGroups("7"), ENError);
}

// The funds stand for four shapes of answer: 12 has the parts inside the reply, 13 a reply without
// parts, 14 an empty reply, and 15 a reply whose root is already the parts element.
TEST_F(ZCUtilsTest, FundPartsFromTheScriptedServer) {
    ScriptedServer server;
    server.On().Name("ZC_FFPGRANT").Action("get_fund_parts_xml").Attr("ZC_FUND", "12")
        .ReplyFixture("Planning/zc_fund_parts.xml");
    server.On().Name("ZC_FFPGRANT").Action("get_fund_parts_xml").Attr("ZC_FUND", "13")
        .Reply(R"(<ZC_FFPGRANT><ZC_FUND ID="13"/></ZC_FFPGRANT>)");
    server.On().Name("ZC_FFPGRANT").Action("get_fund_parts_xml").Attr("ZC_FUND", "14")
        .Reply("");
    server.On().Name("ZC_FFPGRANT").Action("get_fund_parts_xml").Attr("ZC_FUND", "15")
        .Reply(R"(<ZC_FUND_LINE2><ROW TAB="0" CONTROL_ROW="1" CONTROL_COL="1" )"
               R"(CONTROL_CLASSNAME="TTZMASKEDIT" CONTROL_VALUE="корень"/></ZC_FUND_LINE2>)");

    const XmlElement parts = ZC_Utils::GetFundPartsXML("12");
    server.ExpectRequests({R"(<ZC_FFPGRANT action="get_fund_parts_xml" ZC_FUND="12"/>)"});
    // The checks that follow read from the element, so the test stops here if it is null.
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts.TagName(), "ZC_FUND_LINE2");
    // The parts stand alone: the root of a document of their own.
    EXPECT_EQ(parts.OwnerDocument().DocumentElement(), parts);
    EXPECT_EQ(parts.ChildCount(), 5);

    struct Case {
        const char* name;
        int tab, row, col;
        const char* className;
        const char* expected;
    };
    // A control is found by tab, row, column and class name together. Row 1, column 2 holds "40.5"
    // for a TTzNumEdit, and asking for the same place with another class gives an empty text.
    const Case cases[] = {
        {"part caption, class ignoring case", 0, 1, 1, "TTZMASKEDIT", "Часть 1: дотации"},
        {"part that does not exist", 0, 2, 1, "TTZMASKEDIT", ""},
        {"other column", 0, 1, 2, "TTzNumEdit", "40.5"},
        {"other class", 0, 1, 2, "TTZMASKEDIT", ""},
        {"other tab", 1, 1, 1, "TTzMaskEdit", "Вкладка 1"},
        {"no such row", 0, 7, 1, "TTZMASKEDIT", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZC_Utils::GetPartControlValue(c.tab, c.row, c.col, c.className, parts),
                  c.expected);
    }
    // An empty node is accepted and reads like parts without the control.
    EXPECT_EQ(ZC_Utils::GetPartControlValue(0, 1, 1, "TTzMaskEdit", XmlNode()), "");

    // No parts in the answer: null, and every control reads empty.
    const XmlElement none = ZC_Utils::GetFundPartsXML("13");
    EXPECT_FALSE(none);
    EXPECT_EQ(ZC_Utils::GetPartControlValue(0, 1, 1, "TTzMaskEdit", none), "");
    EXPECT_FALSE(ZC_Utils::GetFundPartsXML("14"));
    // The answer's root itself may be the parts.
    const XmlElement root = ZC_Utils::GetFundPartsXML("15");
    // The reply spells the class "TTZMASKEDIT" and the call "TTzMaskEdit"; letter case does not
    // matter in the comparison.
    EXPECT_EQ(ZC_Utils::GetPartControlValue(0, 1, 1, "TTzMaskEdit", root), "корень");
}

// A server error must not look like a fund without parts, which gives a null element. It is passed
// on as an exception.
TEST_F(ZCUtilsTest, FundPartsPassServerErrors) {
    ScriptedServer server;
    server.On().Name("ZC_FFPGRANT").Fail(3054, "3054 Ошибка сервера");
    EXPECT_THROW(ZC_Utils::GetFundPartsXML("12"), ENError);
}

// ---- Grids ----

class ZCUtilsGridTest : public ZCUtilsTest {
protected:
    // Builds a grid over a sorted data set. The A columns get no values in the rows, since the
    // tests here look only at their visibility, order and formats.
    void SetUp() override {
        Store->AddFieldDef("ID", ftLargeint);
        Store->AddFieldDef("CAPTION", ftString, 100);
        for (const char* name : {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"})
            Store->AddFieldDef(name, ftBCD, 4);
        Store->SetActive(true);
        // The rows go in unsorted while the index on ID sorts them, so a result in store order can
        // be told from one in data set order.
        for (const char* id : {"30", "10", "20", "40", "50"})
            Store->AddRow({id, std::string("Бюджет ") + id});
        DS->SetDataStore(Store);
        DS->SetIndexFields("ID");
        DS->Open();
        Source->SetDataSet(DS);
        Grid->SetDataSource(Source);
        Grid->SetAlternateSelection(true);
    }

    void AddColumns(const Strings& names) {
        for (const std::string& name : names)
            Grid->Columns().Add()->SetFieldName(name);
    }
    // The position is looked up anew on every call, because the set-up under test moves columns.
    int IndexOf(const char* name) { return Grid->ColumnByName(name)->Index(); }
    Strings SelectedIds() {
        Strings ids;
        // Reading the selection walks the data set through the bookmarks. The current record is
        // saved and restored, as the tests check afterwards that it has not moved.
        const TBookmark here = DS->GetBookmark();
        for (int i = 0; i < Grid->SelectedRows().Count(); ++i) {
            DS->GotoBookmark(Grid->SelectedRows()[i]);
            ids.push_back(DS->FieldByName("ID")->AsString());
        }
        DS->GotoBookmark(here);
        return ids;
    }

    TNDataStore* Store = NewComponent<TNDataStore>(&Owner);
    TNDataSet* DS = NewComponent<TNDataSet>(&Owner);
    TDataSource* Source = NewComponent<TDataSource>(&Owner);
    TNDBGrid* Grid = NewControl<TNDBGrid>(&Owner);
};

// The current record starts on 40, which is not in the list, so the checks on key show that the
// cursor returns after the rows have been visited.
TEST_F(ZCUtilsGridTest, SelectRowsByIdentifiers) {
    TField* key = DS->FieldByName("ID");
    ASSERT_TRUE(DS->Locate("ID", 40));
    // The result counts the rows found and not the identifiers given: 77 does not exist, so four
    // identifiers give 3.
    EXPECT_EQ(ZC_Utils::SelectGridRowsByIDs("20,50,77,10", Grid, key, true), 3);
    // The selection is kept in data set order, not in the order of the list, which began with 20.
    EXPECT_EQ(SelectedIds(), (Strings{"10", "20", "50"}));
    EXPECT_EQ(key->AsString(), "40");

    // Added to the selection, or replacing it.
    EXPECT_EQ(ZC_Utils::SelectGridRowsByIDs("30", Grid, key, false), 1);
    // Without the clear flag, row 30 joins the three selected before. With it, as in the next
    // call, it is the only one left.
    EXPECT_EQ(SelectedIds().size(), 4u);
    EXPECT_EQ(ZC_Utils::SelectGridRowsByIDs("30", Grid, key, true), 1);
    EXPECT_EQ(SelectedIds(), (Strings{"30"}));

    // "-1" leaves the selection as it was, clear flag or not.
    EXPECT_EQ(ZC_Utils::SelectGridRowsByIDs("-1", Grid, key, true), 0);
    EXPECT_EQ(SelectedIds(), (Strings{"30"}));
    // A missing grid or key field gives 0 and leaves the data set where it was.
    EXPECT_EQ(ZC_Utils::SelectGridRowsByIDs("10", nullptr, key, true), 0);
    EXPECT_EQ(ZC_Utils::SelectGridRowsByIDs("10", Grid, nullptr, true), 0);
    EXPECT_EQ(key->AsString(), "40");
}

// Moving to the rows cannot happen in the middle of an edit. The pending change is posted and not
// cancelled, so the new caption is still there once the data set is back in browse state.
TEST_F(ZCUtilsGridTest, SelectRowsLeavesAnEditFirst) {
    TField* key = DS->FieldByName("ID");
    ASSERT_TRUE(DS->Locate("ID", 20));
    DS->Edit();
    DS->FieldByName("CAPTION")->SetAsString("Изменён");
    EXPECT_EQ(ZC_Utils::SelectGridRowsByIDs("20", Grid, key, true), 1);
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(DS->FieldByName("CAPTION")->AsString(), "Изменён");
    EXPECT_EQ(key->AsString(), "20");
}

TEST_F(ZCUtilsGridTest, ShownColumnsKeptTogether) {
    AddColumns({"ID", "CAPTION", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"});
    // Show-list columns at positions 2, 8 and 5.
    ASSERT_EQ(IndexOf("A1"), 2);
    ASSERT_EQ(IndexOf("A7"), 8);
    ASSERT_EQ(IndexOf("A4"), 5);
    // The label has to be set before the call, since the grid titles are taken from the field
    // labels there.
    DS->FieldByName("A7")->SetDisplayLabel("Часть 7");
    // The first two lists name columns to hide and the third those to show. Names without a field,
    // here NO_SUCH, are passed over and do not use up a position.
    ZC_Utils::SetupFundLineColumns("A2;NO_SUCH", "A3", "A1;A7;NO_SUCH;A4", DS, Grid, ",0.00",
                                   "#.##", true, true);
    // The shown columns close up from position 2, where A1 already stands, in the order of the
    // list. A7 moves from 8 to 3, which pushes A4 from 5 to 6, and A4 then moves back to 4.
    EXPECT_EQ(IndexOf("A1"), 2);
    EXPECT_EQ(IndexOf("A7"), 3);
    EXPECT_EQ(IndexOf("A4"), 4);

    // Hiding has to reach the field, the grid column and the column's KernelVisible flag; all
    // three are checked for a name from each of the two hide lists.
    for (const char* name : {"A2", "A3"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DS->FieldByName(name)->Visible());
        EXPECT_FALSE(Grid->ColumnByName(name)->Visible());
        EXPECT_FALSE(Grid->ColumnByName(name)->KernelVisible());
    }
    for (const char* name : {"A1", "A7", "A4"}) {
        SCOPED_TRACE(name);
        auto* f = dynamic_cast<TNumericField*>(DS->FieldByName(name));
        EXPECT_TRUE(f->Visible());
        EXPECT_EQ(f->DisplayFormat(), ",0.00");
        EXPECT_EQ(f->EditFormat(), "#.##");
        // Besides the formats, the shown fields get the numeric text handler. The next test passes
        // false for both flags and finds none.
        EXPECT_TRUE(bool(f->OnGetText));
        EXPECT_TRUE(Grid->ColumnByName(name)->Visible());
    }
    // The second pass gives the titles back their fields' labels.
    EXPECT_EQ(Grid->ColumnByName("A7")->Title()->Caption(), "Часть 7");
    EXPECT_EQ(Grid->ColumnByName("A1")->Title()->Caption(), "A1");
    // The data set's controls and the grid's columns are held still while columns move. Both holds
    // must be released again, or the grid would stay frozen.
    EXPECT_FALSE(DS->ControlsDisabled());
    EXPECT_EQ(Grid->Columns().UpdateCount(), 0);
}

// With both flags false the columns are shown and formatted where they stand, and no text handler
// is assigned.
TEST_F(ZCUtilsGridTest, ShownColumnsStayWhereTheyAreWithoutKeepTogether) {
    AddColumns({"ID", "CAPTION", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"});
    ZC_Utils::SetupFundLineColumns("", "", "A1;A7;A4", DS, Grid, ",0.0000", "#.####", false,
                                   false);
    EXPECT_EQ(IndexOf("A1"), 2);
    EXPECT_EQ(IndexOf("A7"), 8);
    EXPECT_EQ(IndexOf("A4"), 5);
    EXPECT_FALSE(bool(DS->FieldByName("A1")->OnGetText));
    // A hidden column shown again is offered by the column set-up again.
    ZC_Utils::SetupFundLineColumns("A4", "", "", DS, Grid, "", "", false, false);
    ZC_Utils::SetupFundLineColumns("", "", "A4", DS, Grid, "", "", false, false);
    EXPECT_TRUE(Grid->ColumnByName("A4")->Visible());
    EXPECT_TRUE(Grid->ColumnByName("A4")->KernelVisible());
}

// ---- Budget tree ----

TEST_F(ZCUtilsTest, BudgetRowsFollowTheBudgetTree) {
    // Tree order: 0 R, 1 X, 2 Y, 3 D (level 5) with 4 A and 5 B, 6 E, 7 F (level 5, no children).
    ExpenseDM().ndsBudget_->PutXMLData(Xmlutils::LoadFromXML(
        "<B>"
        R"(<R ID="1" CAPTION="R" BUDGLEVEL_ID="2"/>)"
        R"(<R ID="2" PARENT_ID="1" CAPTION="X" BUDGLEVEL_ID="3"/>)"
        R"(<R ID="3" PARENT_ID="1" CAPTION="Y" BUDGLEVEL_ID="3"/>)"
        R"(<R ID="4" PARENT_ID="1" CAPTION="D" BUDGLEVEL_ID="5"/>)"
        R"(<R ID="5" PARENT_ID="4" CAPTION="A" BUDGLEVEL_ID="6"/>)"
        R"(<R ID="6" PARENT_ID="4" CAPTION="B" BUDGLEVEL_ID="6"/>)"
        R"(<R ID="7" PARENT_ID="1" CAPTION="E" BUDGLEVEL_ID="4"/>)"
        R"(<R ID="8" PARENT_ID="1" CAPTION="F" BUDGLEVEL_ID="5"/>)"
        "</B>"));
    // There are lines for budgets 4, 5, 99, 6, 2, 7 and 8, deliberately not in tree order. Budgets
    // 1 and 3 have no line, so their tree positions stay unused.
    TNDataStore* lines = NewComponent<TNDataStore>(&Owner);
    lines->AddFieldDef("ID", ftLargeint);
    lines->AddFieldDef("BUDGET_ID", ftLargeint);
    lines->AddFieldDef("ROW_NUM", ftLargeint);
    lines->SetActive(true);
    // Budget 99 is not in the tree and keeps its row number.
    for (auto [id, budget] : {std::pair{"100", "4"}, {"101", "5"}, {"102", "99"}, {"103", "6"},
                              {"104", "2"}, {"105", "7"}, {"106", "8"}})
        lines->AddRow({id, budget});
    TNDataSet* ds = NewComponent<TNDataSet>(&Owner);
    ds->SetDataStore(lines);
    ds->Open();
    // The cursor is put on a row whose place changes when the rows are numbered and sorted, to
    // show that the record is kept and not the position.
    ASSERT_TRUE(ds->Locate("ID", 103));
    TPanel* panel = NewControl<TPanel>(&Owner);
    // The tree is built on the panel for a time. The count taken here is compared at the end to
    // see that it was removed.
    const int children = panel->ControlCount();

    // The callback sets the class of the tree's nodes. The third argument lists the sort fields:
    // row number first, then ID for equal numbers.
    ZC_Utils::BuildBudgetTree(ds, panel, "ROW_NUM;ID", [](TCustomTreeView*, TTreeNodeClass& c) {
        c = NodeClassOf<Nobtreeutils::TDSTreeNode>;
    });

    Strings rowNums;
    for (int r = 0; r < lines->GetRecordCount(); ++r)
        rowNums.push_back(lines->GetAsString(r, 2));
    // These are in store order. A budget takes its tree position, but a level 5 budget with
    // children goes behind them: D stands at 3 with two children and gets 5, while A and B move up
    // from 4 and 5 to 3 and 4. F is also level 5, but has no children and keeps 7.
    EXPECT_EQ(rowNums, (Strings{"5", "3", "2", "4", "1", "6", "7"}));
    Strings order;
    // The loop below walks the whole data set, so the record is saved first and restored before
    // the check on ID 103.
    const TBookmark here = ds->GetBookmark();
    for (ds->First(); !ds->Eof(); ds->Next())
        order.push_back(ds->FieldByName("BUDGET_ID")->AsString());
    ds->GotoBookmark(here);
    // Read through the data set, the lines follow the new numbers: budget 2 at 1, 99 at 2, 5 at 3,
    // 6 at 4, 4 at 5, then 7 and 8.
    EXPECT_EQ(order, (Strings{"2", "99", "5", "6", "4", "7", "8"}));
    EXPECT_EQ(ds->FieldByName("ID")->AsString(), "103");
    EXPECT_FALSE(ds->ControlsDisabled());
    // The tree built on the way is gone.
    EXPECT_EQ(panel->ControlCount(), children);
}

// With no rows the call returns before it sorts, so the index fields stay empty although sort
// fields were passed. The callback is empty too, as no tree is needed.
TEST_F(ZCUtilsTest, BudgetTreeOfAnEmptyDataSetDoesNothing) {
    TNDataStore* lines = NewComponent<TNDataStore>(&Owner);
    lines->AddFieldDef("ID", ftLargeint);
    lines->AddFieldDef("BUDGET_ID", ftLargeint);
    lines->AddFieldDef("ROW_NUM", ftLargeint);
    lines->SetActive(true);
    TNDataSet* ds = NewComponent<TNDataSet>(&Owner);
    ds->SetDataStore(lines);
    ds->Open();
    TPanel* panel = NewControl<TPanel>(&Owner);
    ZC_Utils::BuildBudgetTree(ds, panel, "ROW_NUM;ID", {});
    EXPECT_EQ(ds->IndexFields(), "");
}

} // namespace
