// The headless grid over a store's data set, used as the list forms and the
// calculation-sheet grid use it: columns and their order, titles and the
// title tree, footers that follow the data, marked rows, the current
// column, frozen columns, sort marks, cell editing and saved layouts.

#include "platform/db/NDBGrid.h"

#include "platform/db/Dbutils.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The numbers behind the expected texts of the tests: AMOUNT adds up to 100.50 + 20 + 3.25 =
// 123.75 and RATE to 1.25 + 2 = 3.25. The second row has no RATE on purpose, so that sums and
// averages meet a null. A change here moves the expected values all through the tests.
const char* const LinesXml =
    "<LINES>"
    "<ROW ID=\"1\" CAPTION=\"Бюджет Иркутска\" AMOUNT=\"100.50\" RATE=\"1.25\"/>"
    "<ROW ID=\"2\" CAPTION=\"Бюджет Ангарска\" AMOUNT=\"20\"/>"
    "<ROW ID=\"3\" CAPTION=\"Бюджет Братска\" AMOUNT=\"3.25\" RATE=\"2\"/>"
    "</LINES>";

// A footer's expected text.
struct FooterCase {
    // Shown by SCOPED_TRACE when the case fails, since all cases of a table share one EXPECT_EQ.
    const char* name;
    TColumnEh* column;
    // Counted from 0; row 1 needs a grid with SetFooterRowCount(2).
    int row;
    // Compared as a whole, with the prefix and the decimal comma as the grid shows them.
    std::string text;
};

class GridTest : public ::testing::Test {
protected:
    // The store gets its field definitions and rows before the data set opens over it. The display
    // label can be set only after Open, because no fields are made by hand here and FieldByName
    // needs them to exist.
    void SetUp() override {
        Store->AddFieldDef("ID", ftLargeint);
        Store->AddFieldDef("CAPTION", ftString, 100);
        Store->AddFieldDef("AMOUNT", ftCurrency);
        Store->AddFieldDef("RATE", ftBCD, 2);
        Store->SetActive(true);
        Store->PutXMLData(Xmlutils::LoadFromXML(LinesXml));
        DS->SetDataStore(Store);
        DS->Open();
        DS->FieldByName("CAPTION")->SetDisplayLabel("Бюджет");
        Source->SetDataSet(DS);
        Grid->SetDataSource(Source);
    }

    // Reopens the lines with a calculated field AMOUNT_X2 (twice AMOUNT)
    // whose calculations CalcCalls counts.
    void AddDoubledAmount() {
        // The data set is closed while its fields are built by hand. The four stored fields are
        // made again beside the calculated one, with types taken from the store's definitions, so
        // that the usual columns still find their fields after the reopening.
        DS->Close();
        for (const char* Name : {"ID", "CAPTION", "AMOUNT", "RATE"}) {
            TField* F = NewFieldOfType(&Root, Store->FieldDefs().Find(Name)->DataType());
            F->SetFieldName(Name);
            F->SetDataSet(DS);
        }
        auto* Doubled = NewComponent<TBCDField>(&Root);
        Doubled->SetFieldName("AMOUNT_X2");
        Doubled->SetFieldKind(fkCalculated);
        Doubled->SetDataSet(DS);
        // The handler counts each of its calls, which makes a walk over the records measurable:
        // one walk over the three records adds 3 to CalcCalls.
        DS->OnCalcFields = [this](TDataSet* D) {
            ++CalcCalls;
            D->FieldByName("AMOUNT_X2")->SetAsCurrency(D->FieldByName("AMOUNT")->AsCurrency() * 2);
        };
        DS->Open();
    }

    // Opening and moving through the data set may raise this too, so a test sets it to 0 right
    // before the reads it wants to measure.
    int CalcCalls = 0;

    // Adds the three usual columns.
    void AddColumns() {
        // Tests reach these columns by position, CAPTION at 0, AMOUNT at 1 and RATE at 2, so the
        // order matters. CAPTION gets no footer type here; tests that count rows set it
        // themselves.
        Dbutils::AddColumn(Grid, "CAPTION");
        Dbutils::AddColumn(Grid, "AMOUNT", fvtSum);
        Dbutils::AddColumn(Grid, "RATE", fvtSum);
    }

    // Takes the array by reference so that its length is deduced from the table and no count has
    // to be passed.
    template <size_t N>
    void ExpectFooters(const FooterCase (&Cases)[N]) {
        for (const auto& c : Cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(Grid->GetFooterValue(c.row, c.column), c.text);
        }
    }

    Strings FieldNames(const std::vector<TColumnEh*>& Columns) {
        Strings Names;
        for (TColumnEh* C : Columns)
            Names.push_back(C->FieldName());
        return Names;
    }

    Strings ColumnNames() {
        Strings Names;
        for (int I = 0; I < Grid->Columns().Count(); ++I)
            Names.push_back(Grid->Columns()[I]->FieldName());
        return Names;
    }

    // Returns the IDs in the order of the marked list, not in record order. It visits each
    // bookmark with the data set's own cursor, so the current record changes on the way.
    Strings SelectedIds() {
        Strings Ids;
        const TBookmark Saved = DS->GetBookmark();
        for (int I = 0; I < Grid->SelectedRows().Count(); ++I) {
            DS->GotoBookmark(Grid->SelectedRows()[I]);
            Ids.push_back(DS->FieldByName("ID")->AsString());
        }
        // Puts the cursor back, so that a test can go on from the record it was on before the
        // check.
        DS->GotoBookmark(Saved);
        return Ids;
    }

    // Must stay the first of these members: they are initialised in the order of declaration, and
    // those below take its address as their owner.
    TComponent Root{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Root);
    TNDataSet* DS = NewComponent<TNDataSet>(&Root);
    TDataSource* Source = NewComponent<TDataSource>(&Root);
    TNDBGrid* Grid = NewComponent<TNDBGrid>(&Root);
};

// A layout store in memory.
class MemoryLayoutStore : public IGridLayoutStore {
public:
    // An unknown key returns false and leaves Entries as they were. For a known key Entries are
    // cleared first, so the result holds only the saved lines in their saved order.
    bool ReadLayout(const std::string& Key, TStrings& Entries) override {
        auto It = Layouts.find(Key);
        if (It == Layouts.end())
            return false;
        Entries.Clear();
        for (const std::string& E : It->second)
            Entries.Add(E);
        return true;
    }
    void WriteLayout(const std::string& Key, const TStrings& Entries) override {
        // Indexing the map creates the entry for a new key; for a known one the old lines are
        // cleared, so a second save replaces the layout and does not add to it.
        Strings& L = Layouts[Key];
        L.clear();
        for (int I = 0; I < Entries.Count(); ++I)
            L.push_back(Entries[I]);
    }
    // Public, so that tests can both look at what was written and put in entries of their own.
    std::map<std::string, Strings> Layouts;
};

// ---- Columns ----

TEST_F(GridTest, WithoutColumnsOfItsOwnTheGridShowsTheVisibleFields) {
    // While the column list is in the default state it is made from the fields, so hiding a field
    // is enough to drop its column.
    DS->FieldByName("RATE")->SetVisible(false);
    EXPECT_EQ(Grid->Columns().State(), csDefault);
    EXPECT_EQ(ColumnNames(), (Strings{"ID", "CAPTION", "AMOUNT"}));
    EXPECT_EQ(Grid->Columns()[1]->Title()->Caption(), "Бюджет");

    // The first column added by hand replaces the whole derived list instead of joining it: three
    // columns become the one for AMOUNT.
    Dbutils::AddColumn(Grid, "AMOUNT");
    EXPECT_EQ(Grid->Columns().State(), csCustomized);
    EXPECT_EQ(ColumnNames(), (Strings{"AMOUNT"}));
}

TEST_F(GridTest, ColumnsMoveByIndexAndHiddenOnesLeaveTheVisibleList) {
    AddColumns();
    // The lower-case name must find RATE, as lookup ignores case.
    TColumnEh* Rate = Grid->ColumnByNameWithoutException("rate");
    ASSERT_NE(Rate, nullptr);
    Rate->SetIndex(0);
    EXPECT_EQ(ColumnNames(), (Strings{"RATE", "CAPTION", "AMOUNT"}));
    EXPECT_EQ(Rate->Index(), 0);
    // Hiding keeps the column's place in Columns(): CAPTION stays at index 1 and is missing only
    // from VisibleColumns().
    Grid->Columns()[1]->SetVisible(false);
    EXPECT_EQ(FieldNames(Grid->VisibleColumns()), (Strings{"RATE", "AMOUNT"}));
    // An index past the end neither throws nor changes the order here, as AMOUNT is already the
    // last of the three.
    Grid->Columns()[2]->SetIndex(99);
    EXPECT_EQ(ColumnNames(), (Strings{"RATE", "CAPTION", "AMOUNT"}));
    Grid->Columns().Delete(0);
    EXPECT_EQ(ColumnNames(), (Strings{"CAPTION", "AMOUNT"}));
    // Two columns are left after the deletion, so 2 is the first index out of range.
    EXPECT_THROW(Grid->Columns().Items(2), EListError);
}

TEST_F(GridTest, ColumnLookupByFieldName) {
    AddColumns();
    EXPECT_EQ(Grid->ColumnByNameWithoutException("NONE"), nullptr);
    EXPECT_EQ(Grid->ColumnByNameWithoutException(""), nullptr);
    EXPECT_EQ(Grid->ColumnByNameWithoutException("Amount"), Grid->Columns()[1]);
    EXPECT_THROW(Grid->ColumnByName("NONE"), EDatabaseError);
    // A column names its field: a field that goes leaves the column without one.
    EXPECT_EQ(Grid->Columns()[1]->Field(), DS->FieldByName("AMOUNT"));
    // A column may name a field the data set does not have. It is still added and keeps its title,
    // but its field is null and its text empty, so code that uses Field() has to check it.
    TColumnEh* Ghost = Dbutils::AddColumn(Grid, "GHOST", fvtNon, "Нет поля");
    EXPECT_EQ(Ghost->Field(), nullptr);
    EXPECT_EQ(Ghost->Title()->Caption(), "Нет поля");
    EXPECT_EQ(Ghost->DisplayText(), "");
}

TEST_F(GridTest, MainIndexIsKeptAsGiven) {
    Grid->SetMainIndex("ZC_FFPGRANT_ID;ZC_BUDGET_ID");
    EXPECT_EQ(Grid->GetMainIndex(), "ZC_FFPGRANT_ID;ZC_BUDGET_ID");
}

TEST_F(GridTest, CellTextsFollowTheCurrentRecord) {
    AddColumns();
    TColumnEh* Amount = Grid->Columns()[1];
    EXPECT_EQ(Grid->GetCellText(Grid->Columns()[0]), "Бюджет Иркутска");
    Amount->SetDisplayFormat("0.00");
    DS->Next();
    // The format is written with a point while the text comes out with a decimal comma: 20 under
    // "0.00" gives "20,00".
    EXPECT_EQ(Grid->GetCellText(Amount), "20,00");
    DS->Next();
    EXPECT_EQ(Grid->GetCellText(Grid->Columns()[2]), "2");
}

// ---- Titles ----

TEST_F(GridTest, MultiLevelTitlesShareUpperNodesOfNeighbours) {
    struct Case {
        const char* name;
        Strings captions;
        // One flag for each caption; leaves, heights and hosts below have one item for each
        // visible column only, so they are shorter when a column is hidden.
        std::vector<bool> visible;
        int rows;
        // Per visible column: leaf text, leaf height, host text ("" root).
        Strings leaves;
        std::vector<int> heights;
        Strings hosts;
        // Pairs of visible columns that share their host.
        std::vector<std::pair<int, int>> shared;
    };
    // A leaf reaches down to the bottom title row, so a short caption gets a higher leaf. In the
    // three-level case "Итого|Расходы" has two parts in a bar of 3 rows: its host takes 1 row and
    // its leaf the other 2. In "a hidden column between" the two A columns become neighbours once
    // X is hidden, and so come under one node.
    const Case cases[] = {
        {"single level",
         {"Бюджет", "Сумма", "Ставка"},
         {true, true, true},
         1,
         {"Бюджет", "Сумма", "Ставка"},
         {1, 1, 1},
         {"", "", ""},
         {}},
        {"two levels beside one",
         {"A|B", "A|C", "D"},
         {true, true, true},
         2,
         {"B", "C", "D"},
         {1, 1, 2},
         {"A", "A", ""},
         {{0, 1}}},
        {"same prefix apart",
         {"A|B", "X", "A|C"},
         {true, true, true},
         2,
         {"B", "X", "C"},
         {1, 2, 1},
         {"A", "", "A"},
         {}},
        {"a hidden column between",
         {"A|B", "X", "A|C"},
         {true, false, true},
         2,
         {"B", "C"},
         {1, 1},
         {"A", "A"},
         {{0, 1}}},
        {"three levels",
         {"Итого|Доходы|План", "Итого|Доходы|Факт", "Итого|Расходы"},
         {true, true, true},
         3,
         {"План", "Факт", "Расходы"},
         {1, 1, 2},
         {"Доходы", "Доходы", "Итого"},
         {{0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same grid, so the columns of the case before must go first.
        Grid->Columns().Clear();
        const char* Fields[] = {"CAPTION", "AMOUNT", "RATE"};
        for (size_t I = 0; I < c.captions.size(); ++I) {
            TColumnEh* Column = Dbutils::AddColumn(Grid, Fields[I], fvtNon, c.captions[I]);
            Column->SetVisible(c.visible[I]);
        }
        EXPECT_EQ(Grid->TitleRowCount(), c.rows);
        const std::vector<TColumnEh*> Visible = Grid->VisibleColumns();
        // Fatal, because the loop below indexes the expected lists by visible column.
        ASSERT_EQ(Visible.size(), c.leaves.size());
        for (size_t I = 0; I < Visible.size(); ++I) {
            TTitleNodeEh* Leaf = Grid->LeafTitleNode(Visible[I]);
            ASSERT_NE(Leaf, nullptr);
            EXPECT_EQ(Leaf->Text(), c.leaves[I]);
            EXPECT_EQ(Leaf->Height(), c.heights[I]);
            EXPECT_EQ(Leaf->Column(), Visible[I]);
            ASSERT_NE(Leaf->Host(), nullptr);
            EXPECT_EQ(Leaf->Host()->Text(), c.hosts[I]);
        }
        // Every chain ends at the one root.
        const TTitleNodeEh* Root = nullptr;
        for (TColumnEh* Column : Visible) {
            const TTitleNodeEh* Top = Grid->LeafTitleNode(Column);
            while (Top->Host() != nullptr)
                Top = Top->Host();
            EXPECT_TRUE(Top->IsRoot());
            // The first column has nothing to compare with, so its top is compared with itself;
            // each later top must be the very same node as the one before.
            EXPECT_EQ(Top, Root == nullptr ? Top : Root);
            Root = Top;
        }
        // Compares the node pointers, as equal host texts alone would not prove that two columns
        // share a node.
        for (auto [A, B] : c.shared)
            EXPECT_EQ(Grid->LeafTitleNode(Visible[static_cast<size_t>(A)])->Host(),
                      Grid->LeafTitleNode(Visible[static_cast<size_t>(B)])->Host());
    }
}

TEST_F(GridTest, TitleTreeFollowsCaptionChangesAndHiddenColumnsHaveNoLeaf) {
    AddColumns();
    TColumnEh* Rate = Grid->Columns()[2];
    // No caption was given to this column, so the title falls back to the field name.
    EXPECT_EQ(Grid->LeafTitleNode(Rate)->Text(), "RATE");
    Rate->Title()->SetCaption("Ставки|Базовая");
    EXPECT_EQ(Grid->LeafTitleNode(Rate)->Text(), "Базовая");
    EXPECT_EQ(Grid->TitleRowCount(), 2);
    // RATE was the only column with a two-part caption, so hiding it also brings the title bar
    // back to one row.
    Rate->SetVisible(false);
    EXPECT_EQ(Grid->LeafTitleNode(Rate), nullptr);
    EXPECT_EQ(Grid->TitleRowCount(), 1);
    // With multi-titles off the bar sign is plain text: the caption is not split and the whole of
    // it becomes the leaf.
    Grid->SetUseMultiTitle(false);
    Rate->SetVisible(true);
    EXPECT_EQ(Grid->LeafTitleNode(Rate)->Text(), "Ставки|Базовая");
}

// ---- Footers ----

TEST_F(GridTest, FootersComputeOverTheRecords) {
    AddColumns();
    // The second row has to exist before Footers(1) is set up below.
    Grid->SetFooterRowCount(2);
    TColumnEh* Caption = Grid->Columns()[0];
    TColumnEh* Amount = Grid->Columns()[1];
    TColumnEh* Rate = Grid->Columns()[2];
    Caption->Footer()->SetValueType(fvtCount);
    Caption->Footer()->SetValue("Строк: ");
    Caption->Footers(1)->SetValueType(fvtStaticText);
    Caption->Footers(1)->SetValue("A");
    // The average divides by all records, the one with a null RATE included: 3.25 / 3 = 1.083,
    // shown as "1,08". Dividing by the two filled values would give 1,63.
    Rate->Footers(1)->SetValueType(fvtAvg);
    Rate->Footers(1)->SetDisplayFormat("0.00");

    const FooterCase cases[] = {
        {"count with its prefix", Caption, 0, "Строк: 3"}, {"static text", Caption, 1, "A"},
        {"sum of currency", Amount, 0, "123,75"},          {"sum skips nulls", Rate, 0, "3,25"},
        {"average over the records", Rate, 1, "1,08"},     {"no footer", Amount, 1, ""},
    };
    ExpectFooters(cases);
    // The comma in the format asks for digit grouping, which a sum below a thousand does not show.
    // SumValue gives the number itself, whatever the format.
    Amount->Footer()->SetDisplayFormat(",0.00");
    EXPECT_EQ(Grid->GetFooterValue(0, Amount), "123,75");
    EXPECT_EQ(Amount->Footer()->SumValue(), StrToBcd("123,75"));
}

TEST_F(GridTest, FootersFollowEditsInsertsDeletesAndFilters) {
    AddColumns();
    TColumnEh* Amount = Grid->Columns()[1];
    // Read once before the changes, so that every later check proves an already computed sum was
    // renewed.
    EXPECT_EQ(Amount->Footer()->DisplayText(), "123,75");

    // Record 2 goes from 20 to 1000: 100.50 + 1000 + 3.25 = 1103.75.
    DS->Locate("ID", Variant(2));
    DS->Edit();
    DS->FieldByName("AMOUNT")->SetAsCurrency(Currency(1000));
    DS->Post();
    EXPECT_EQ(Amount->Footer()->DisplayText(), "1103,75");

    // The new record adds 0.25, which makes 1104; without a display format no empty decimals are
    // shown.
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(4);
    DS->FieldByName("AMOUNT")->SetAsString("0,25");
    DS->Post();
    EXPECT_EQ(Amount->Footer()->DisplayText(), "1104");

    // Takes 100.50 off the sum: 1104 - 100.50 = 1003.5.
    DS->Locate("ID", Variant(1));
    DS->Delete();
    EXPECT_EQ(Amount->Footer()->DisplayText(), "1003,5");

    // The filter leaves out the record with 1000, so only 3.25 and 0.25 are summed.
    DS->OnFilterRecord = [](TDataSet* D, bool& Accept) {
        Accept = D->FieldByName("ID")->AsInteger() != 2;
    };
    DS->SetFiltered(true);
    EXPECT_EQ(Amount->Footer()->DisplayText(), "3,5");
}

// Every footer of the grid comes from one walk over the records: a
// calculated field is computed once per record, however many columns sum it.
TEST_F(GridTest, FootersOfSeveralColumnsShareOneWalk) {
    AddDoubledAmount();
    AddColumns();
    TColumnEh* Caption = Grid->Columns()[0];
    TColumnEh* Doubles = Dbutils::AddColumn(Grid, "AMOUNT_X2", fvtSum);
    Grid->SetFooterRowCount(2);
    Caption->Footer()->SetValueType(fvtCount);
    Doubles->Footers(1)->SetValueType(fvtAvg);
    // A footer may sum another field than its column's.
    Caption->Footers(1)->SetValueType(fvtSum);
    Caption->Footers(1)->SetFieldName("AMOUNT");

    // Set to 0 after all the setup, so that only calculations caused by reading footers are
    // counted.
    CalcCalls = 0;
    const FooterCase cases[] = {
        {"sum over a calculated field", Doubles, 0, "247,5"},
        {"average over a calculated field", Doubles, 1, "82,5"},
        {"sum of currency", Grid->Columns()[1], 0, "123,75"},
        {"sum skips nulls", Grid->Columns()[2], 0, "3,25"},
        {"count", Caption, 0, "3"},
        {"sum of another field", Caption, 1, "123,75"},
    };
    // The doubled amounts are 201, 40 and 6.5: their sum is 247.5 and their average over three
    // records 82.5.
    ExpectFooters(cases);
    EXPECT_EQ(CalcCalls, DS->RecordCount());

    // A footer changed later is computed alone, the others are kept.
    CalcCalls = 0;
    // Only this footer loses its value. Reading it takes one walk of 3 calculations, and reading
    // the sum of AMOUNT_X2 after it must add none, so the count stays at 3.
    Grid->Columns()[2]->Footer()->SetValueType(fvtAvg);
    Grid->Columns()[2]->Footer()->SetDisplayFormat("0.00");
    EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()[2]), "1,08");
    EXPECT_EQ(Grid->GetFooterValue(0, Doubles), "247,5");
    EXPECT_EQ(CalcCalls, DS->RecordCount());

    // A filter leaves its records out of every footer of the walk.
    DS->OnFilterRecord = [](TDataSet* D, bool& Accept) {
        Accept = D->FieldByName("ID")->AsInteger() != 1;
    };
    // Records 2 and 3 remain: 40 + 6.5 = 46.5 for the doubled field, 20 + 3.25 = 23.25 for AMOUNT,
    // and a count of 2.
    DS->SetFiltered(true);
    EXPECT_EQ(Grid->GetFooterValue(0, Doubles), "46,5");
    EXPECT_EQ(Grid->GetFooterValue(0, Caption), "2");
    EXPECT_EQ(Grid->GetFooterValue(1, Caption), "23,25");
}

// A walk the caller makes anyway fills the footers: reading them then takes
// no walk of their own, unless they were invalidated on the way.
TEST_F(GridTest, FootersTakeTheirSumsFromTheCallersWalk) {
    AddDoubledAmount();
    AddColumns();
    TColumnEh* Doubles = Dbutils::AddColumn(Grid, "AMOUNT_X2", fvtSum);
    Grid->Columns()[0]->Footer()->SetValueType(fvtCount);
    struct Case {
        const char* name;
        bool invalidated;
        // Calculations that reading the footers may cause after the walk: 0 when the walk's sums
        // are taken, 3 when one more walk over the three records is needed.
        int ownWalkCalls;
    };
    const Case cases[] = {{"walked", false, 0}, {"invalidated on the way", true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the sums left by the case before; otherwise the footers could show right values
        // without taking anything from the walk.
        Grid->InvalidateFooters();
        // As a report walks: the grid does not follow, and reads the footers
        // before it does again.
        TControlsDisabled<TDataSet> Controls(*DS);
        // The order of use is to create the walk, call Add once on each record, and call Finish
        // after the last one; the footers are read only after that.
        TDBGridEh::TFooterWalk Walk(*Grid);
        for (DS->First(); !DS->Eof(); DS->Next()) {
            Walk.Add();
            // Invalidating during the walk makes its sums outdated, so Finish must not hand them
            // over. The texts stay right all the same, because the footers are then computed when
            // read.
            if (c.invalidated)
                Grid->InvalidateFooters();
        }
        Walk.Finish();
        // The caller's own loop computes the calculated field as well, and those calls must not be
        // counted as the footers' own.
        CalcCalls = 0;
        const FooterCase footers[] = {
            {"sum over a calculated field", Doubles, 0, "247,5"},
            {"sum of currency", Grid->Columns()[1], 0, "123,75"},
            {"sum skips nulls", Grid->Columns()[2], 0, "3,25"},
            {"count", Grid->Columns()[0], 0, "3"},
        };
        ExpectFooters(footers);
        EXPECT_EQ(CalcCalls, c.ownWalkCalls);
    }
}

// A walk over some columns fills their footers only; the others are
// computed when read, in one walk of their own.
TEST_F(GridTest, AWalkOverSomeColumnsFillsOnlyTheirFooters) {
    AddDoubledAmount();
    AddColumns();
    TColumnEh* Doubles = Dbutils::AddColumn(Grid, "AMOUNT_X2", fvtSum);
    Grid->Columns()[0]->Footer()->SetValueType(fvtCount);
    Grid->InvalidateFooters();
    {
        TControlsDisabled<TDataSet> Controls(*DS);
        // Doubles is listed twice on purpose: its sum must stay 247.5 and not become 495.
        TDBGridEh::TFooterWalk Walk(*Grid, {Doubles, Grid->Columns()[0], Doubles});
        for (DS->First(); !DS->Eof(); DS->Next())
            Walk.Add();
        Walk.Finish();
        CalcCalls = 0;
        const FooterCase walked[] = {
            {"sum over a calculated field", Doubles, 0, "247,5"},
            {"count", Grid->Columns()[0], 0, "3"},
        };
        ExpectFooters(walked);
        // Must be checked before the other footers are read, as they start a walk that raises the
        // count.
        EXPECT_EQ(CalcCalls, 0);
    }
    const FooterCase others[] = {
        {"sum of currency", Grid->Columns()[1], 0, "123,75"},
        {"sum skips nulls", Grid->Columns()[2], 0, "3,25"},
    };
    // The count still stands at 0 from the block above, so a total of 3 shows that both remaining
    // footers came from a single walk.
    ExpectFooters(others);
    EXPECT_EQ(CalcCalls, DS->RecordCount());
}

TEST_F(GridTest, FootersOfAnEmptyGridAreNoughts) {
    AddColumns();
    TColumnEh* Caption = Grid->Columns()[0];
    Grid->SetFooterRowCount(2);
    Caption->Footer()->SetValueType(fvtCount);
    Caption->Footer()->SetValue("Строк: ");
    Grid->Columns()[2]->Footers(1)->SetValueType(fvtAvg);
    // Rejects every record, which leaves an open but empty data set.
    DS->OnFilterRecord = [](TDataSet*, bool& Accept) { Accept = false; };
    DS->SetFiltered(true);
    ASSERT_TRUE(DS->IsEmpty());
    EXPECT_EQ(Grid->GetFooterValue(0, Caption), "Строк: 0");
    EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()[1]), "0");
    // The average over no records is shown as 0, with no division by the count of 0.
    EXPECT_EQ(Grid->GetFooterValue(1, Grid->Columns()[2]), "0");
    // A closed data set differs from an empty one: the count still shows 0 after its prefix, while
    // the sum becomes an empty text.
    DS->Close();
    EXPECT_EQ(Grid->GetFooterValue(0, Caption), "Строк: 0");
    EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()[1]), "");
}

TEST_F(GridTest, FootersWaitWhileControlsAreDisabled) {
    AddColumns();
    TColumnEh* Amount = Grid->Columns()[1];
    // This first read is needed, as it gives the footer a value to keep while controls are
    // disabled.
    EXPECT_EQ(Amount->Footer()->DisplayText(), "123,75");
    DS->DisableControls();
    DS->Edit();
    DS->FieldByName("AMOUNT")->SetAsCurrency(Currency(0));
    DS->Post();
    EXPECT_EQ(Amount->Footer()->DisplayText(), "123,75");
    // Enabling the controls brings the footer up to date: the first record now has 0, so 20 + 3.25
    // = 23.25 is left.
    DS->EnableControls();
    EXPECT_EQ(Amount->Footer()->DisplayText(), "23,25");
}

TEST_F(GridTest, SumsOffShowOnlyTheFooterText) {
    AddColumns();
    TColumnEh* Amount = Grid->Columns()[1];
    Amount->Footer()->SetValue("Итого: ");
    EXPECT_EQ(Amount->Footer()->DisplayText(), "Итого: 123,75");
    // With the sums off the number disappears but the footer's own text stays.
    Grid->SumList().SetActive(false);
    EXPECT_EQ(Amount->Footer()->DisplayText(), "Итого: ");
    // A text column has no sum.
    Grid->SumList().SetActive(true);
    Grid->Columns()[0]->Footer()->SetValueType(fvtSum);
    EXPECT_EQ(Grid->Columns()[0]->Footer()->DisplayText(), "");
}

TEST_F(GridTest, FooterParamsEventHasTheLastWord) {
    AddColumns();
    TColumnEh* Amount = Grid->Columns()[1];
    // Hidden so that the column number given to the event can be told from the index in Columns():
    // RATE has index 2 but is number 1 among the visible columns.
    Amount->SetVisible(false);
    std::vector<int> Columns;
    Grid->OnGetFooterParams = [&](TObject*, int DataCol, int Row, TColumnEh* Column, TFont*,
                                  TColor&, TAlignment&, TGridDrawState, std::string& Text) {
        // Text comes in already computed and is passed by reference, so what the handler leaves in
        // it is what GetFooterValue returns.
        Columns.push_back(DataCol);
        if (Column->FieldName() == "RATE" && Row == 0)
            Text = "[" + Text + "]";
    };
    EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()[2]), "[3,25]");
    EXPECT_EQ(Grid->GetFooterValue(0, Amount), "123,75");
    // One call for each value read; the hidden AMOUNT column still has its sum but is reported as
    // -1.
    EXPECT_EQ(Columns, (std::vector<int>{1, -1}));
}

TEST_F(GridTest, FieldValueFooterShowsTheCurrentRecord) {
    AddColumns();
    TColumnFooterEh* F = Grid->Columns()[0]->Footer();
    F->SetValueType(fvtFieldValue);
    EXPECT_EQ(F->DisplayText(), "Бюджет Иркутска");
    // Moving the cursor is enough to change this footer, with no edit or invalidation, unlike the
    // sums.
    DS->Last();
    EXPECT_EQ(F->DisplayText(), "Бюджет Братска");
}

// ---- Marked rows ----

TEST_F(GridTest, MarkedRowsAreBookmarksInTheOrderMarked) {
    Grid->SetAlternateSelection(true);
    EXPECT_TRUE(Grid->Options().Contains(dgMultiSelect));
    // Marks the last record before the first, so that the order of marking differs from record
    // order. The second marking of record 1 must not add a second entry.
    DS->Last();
    Grid->SelectedRows().SetCurrentRowSelected(true);
    DS->First();
    Grid->SelectedRows().SetCurrentRowSelected(true);
    Grid->SelectedRows().SetCurrentRowSelected(true);
    EXPECT_TRUE(Grid->SelectedRows().CurrentRowSelected());
    EXPECT_EQ(SelectedIds(), (Strings{"3", "1"}));

    // Neither kind of refresh may drop marks or change their order.
    DS->Refresh();
    EXPECT_EQ(SelectedIds(), (Strings{"3", "1"}));
    DS->SoftRefresh();
    EXPECT_EQ(SelectedIds(), (Strings{"3", "1"}));

    // Deleting a marked record takes its mark along and leaves the mark on record 1.
    DS->Locate("ID", Variant(3));
    DS->Delete();
    EXPECT_EQ(SelectedIds(), (Strings{"1"}));
    DS->First();
    Grid->SelectedRows().SetCurrentRowSelected(false);
    EXPECT_EQ(Grid->SelectedRows().Count(), 0);
}

TEST_F(GridTest, ReloadedRowsAreNoLongerMarked) {
    Grid->SelectedRows().SelectAll();
    EXPECT_EQ(SelectedIds(), (Strings{"1", "2", "3"}));
    // Selecting all rows must not leave the cursor on another record.
    EXPECT_EQ(DS->FieldByName("ID")->AsString(), "1");
    // The same XML with the same IDs is loaded, yet the marks go: they belong to the loaded rows
    // and not to key values.
    Store->PutXMLData(Xmlutils::LoadFromXML(LinesXml));
    EXPECT_EQ(Grid->SelectedRows().Count(), 0);
}

TEST_F(GridTest, TheUserTogglesMarksOnlyInMultiSelect) {
    // Outside multi-select the user's toggle does nothing and raises no error.
    Grid->ToggleRowSelectionByUser();
    EXPECT_EQ(Grid->SelectedRows().Count(), 0);
    Grid->SetAlternateSelection(true);
    Grid->ToggleRowSelectionByUser();
    EXPECT_EQ(SelectedIds(), (Strings{"1"}));
    Grid->ToggleRowSelectionByUser();
    EXPECT_EQ(Grid->SelectedRows().Count(), 0);
    // Marks the row again, so that turning multi-select off has a mark to clear.
    Grid->ToggleRowSelectionByUser();
    Grid->SetAlternateSelection(false);
    EXPECT_EQ(Grid->SelectedRows().Count(), 0);
}

// ---- Current column, frozen columns, titles clicked ----

TEST_F(GridTest, SelectedColumnMovesWithItsEvents) {
    AddColumns();
    Strings Events;
    Grid->OnColExit = [&](TObject*) {
        // Both handlers read the selected column at the time of the event, which shows that the
        // exit event comes before the change and the enter event after it.
        Events.push_back("exit " + Grid->SelectedColumn()->FieldName());
    };
    Grid->OnColEnter = [&](TObject*) {
        Events.push_back("enter " + Grid->SelectedColumn()->FieldName());
    };
    EXPECT_EQ(Grid->SelectedIndex(), 0);
    Grid->SetSelectedField(DS->FieldByName("RATE"));
    EXPECT_EQ(Grid->SelectedField(), DS->FieldByName("RATE"));
    // Neither of these two calls may fire events: 7 is out of range for three columns, and 2 is
    // already the current index.
    Grid->SetSelectedIndex(7);
    Grid->SetSelectedIndex(2);
    EXPECT_EQ(Events, (Strings{"exit CAPTION", "enter RATE"}));
}

TEST_F(GridTest, FrozenColumnsMustFitTheGrid) {
    AddColumns();
    // Narrow enough for two frozen columns but not three; AMOUNT and RATE alone take 64 each at
    // their default width.
    Grid->SetWidth(150);
    Grid->SetFrozenCols(2);
    EXPECT_EQ(Grid->FrozenCols(), 2);
    EXPECT_THROW(Grid->SetFrozenCols(3), EInvalidOperation);
    EXPECT_THROW(Grid->SetFrozenCols(-1), EInvalidOperation);
    // A refused value leaves the earlier setting in place.
    EXPECT_EQ(Grid->FrozenCols(), 2);
    // With width no longer the limit, the number of columns is: 4 is refused, while freezing all
    // three is allowed.
    Grid->SetWidth(1000);
    EXPECT_THROW(Grid->SetFrozenCols(4), EInvalidOperation);
    Grid->SetFrozenCols(3);
    EXPECT_EQ(Grid->FrozenCols(), 3);
}

TEST_F(GridTest, TitleClicksTurnTheSortMarker) {
    AddColumns();
    Strings Clicked;
    Grid->OnTitleClick = [&](TColumnEh* C) { Clicked.push_back(C->FieldName()); };
    TColumnEh* Caption = Grid->Columns()[0];
    TColumnEh* Amount = Grid->Columns()[1];
    Grid->TitleClickByUser(Caption);
    // Without dghAutoSortMarking a click is still reported to OnTitleClick but sets no marker.
    EXPECT_EQ(Caption->Title()->SortMarker(), smNoneEh);

    // From here a click turns the marker from none to down and then up, and a click on another
    // title clears the one before, so at most one of the two columns is marked.
    Grid->SetOptionsEh(Grid->OptionsEh() + dghAutoSortMarking);
    Grid->TitleClickByUser(Caption);
    EXPECT_EQ(Caption->Title()->SortMarker(), smDownEh);
    Grid->TitleClickByUser(Caption);
    EXPECT_EQ(Caption->Title()->SortMarker(), smUpEh);
    Grid->TitleClickByUser(Amount);
    EXPECT_EQ(Caption->Title()->SortMarker(), smNoneEh);
    EXPECT_EQ(Amount->Title()->SortMarker(), smDownEh);
    EXPECT_EQ(Clicked, (Strings{"CAPTION", "CAPTION", "CAPTION", "AMOUNT"}));
}

// ---- Painting and editing ----

TEST_F(GridTest, CellParamsStartFromTheColumn) {
    AddColumns();
    TColumnEh* Amount = Grid->Columns()[1];
    Amount->SetColor(clBtnFace);
    Amount->Font()->SetStyle(TFontStyles{fsBold});
    Grid->OnGetCellParams = [](TObject*, TColumnEh* Column, TFont* Font, TColor& Background,
                               TGridDrawState) {
        // Record 1 with 100.50 turns red and keeps the column's bold; record 2 with 20 keeps the
        // column's colour and loses the bold.
        if (Column->Field()->AsCurrency() > Currency(100))
            Background = clRed;
        else
            Font->SetStyle(TFontStyles{});
    };
    // The same font and colour go into both calls. The second call gives clBtnFace although clRed
    // was passed in, so the column's own settings are put in before the event runs.
    TFont Font;
    TColor Background = clWindow;
    Grid->GetCellParams(Amount, &Font, Background, {});
    EXPECT_EQ(Background, clRed);
    EXPECT_TRUE(Font.Style().Contains(fsBold));
    DS->Next();
    Grid->GetCellParams(Amount, &Font, Background, {});
    EXPECT_EQ(Background, clBtnFace);
    EXPECT_FALSE(Font.Style().Contains(fsBold));
}

TEST_F(GridTest, TheUserEditsWritableCellsOnly) {
    AddColumns();
    TColumnEh* Caption = Grid->Columns()[0];
    TColumnEh* Amount = Grid->Columns()[1];
    Caption->SetReadOnly(true);
    EXPECT_THROW(Grid->EditCellByUser(Caption, "Новый"), EInvalidOperation);
    // The refusal comes before the data set is put into edit mode, so there is nothing to cancel.
    EXPECT_EQ(DS->State(), dsBrowse);

    // Makes the cell's column current and leaves the record in edit mode; posting is up to the
    // caller.
    Grid->EditCellByUser(Amount, "1,5");
    EXPECT_EQ(DS->State(), dsEdit);
    EXPECT_EQ(Grid->SelectedColumn(), Amount);
    DS->Post();
    // The user types a decimal comma, but the store gives the value with a point.
    EXPECT_EQ(Store->GetAsString(0, Store->GetFieldIndex("AMOUNT")), "1.5");
    EXPECT_EQ(Amount->Footer()->DisplayText(), "24,75");

    Grid->SetReadOnly(true);
    EXPECT_THROW(Grid->EditCellByUser(Amount, "2"), EInvalidOperation);
    // Lifted so that the last check depends on the read-only field alone.
    Grid->SetReadOnly(false);
    DS->FieldByName("AMOUNT")->SetReadOnly(true);
    EXPECT_FALSE(Amount->CanModify());
}

// ---- Layouts ----

TEST_F(GridTest, LayoutsAreSavedAndRestoredPerKey) {
    MemoryLayoutStore Layouts;
    Grid->SetLayoutStore(&Layouts);
    AddColumns();
    // After this move the order is RATE, CAPTION, AMOUNT, so the indexes below mean CAPTION at 1,
    // AMOUNT at 2 and RATE at 0.
    Grid->Columns()[2]->SetIndex(0);
    Grid->Columns()[1]->SetWidth(219);
    Grid->Columns()[2]->SetVisible(false);
    Grid->Columns()[0]->Title()->SetSortMarker(smUpEh);
    ASSERT_TRUE(Grid->SaveColumnsLayout("frmZCFundList\\gridLines"));
    // An entry reads field=position,width,visible,sort marker. RATE=0,64,1,2 is the first column,
    // 64 wide, visible and marked smUpEh; hidden columns such as AMOUNT are saved too.
    EXPECT_EQ(Layouts.Layouts["frmZCFundList\\gridLines"],
              (Strings{"RATE=0,64,1,2", "CAPTION=1,219,1,0", "AMOUNT=2,64,0,0"}));

    // A second grid with its own column order and an ID column the layout does not know. Saved
    // columns take their saved places, and ID comes after them, still visible.
    TNDBGrid* Other = NewComponent<TNDBGrid>(&Root);
    Other->SetLayoutStore(&Layouts);
    Other->SetDataSource(Source);
    Dbutils::AddColumn(Other, "CAPTION");
    Dbutils::AddColumn(Other, "ID");
    Dbutils::AddColumn(Other, "AMOUNT");
    Dbutils::AddColumn(Other, "RATE");
    EXPECT_FALSE(Other->RestoreColumnsLayout("another key"));
    ASSERT_TRUE(Other->RestoreColumnsLayout("frmZCFundList\\gridLines"));
    Strings Names;
    for (int I = 0; I < Other->Columns().Count(); ++I)
        Names.push_back(Other->Columns()[I]->FieldName());
    EXPECT_EQ(Names, (Strings{"RATE", "CAPTION", "AMOUNT", "ID"}));
    EXPECT_EQ(Other->ColumnByName("CAPTION")->Width(), 219);
    EXPECT_FALSE(Other->ColumnByName("AMOUNT")->Visible());
    EXPECT_EQ(Other->ColumnByName("RATE")->Title()->SortMarker(), smUpEh);
    EXPECT_TRUE(Other->ColumnByName("ID")->Visible());
}

TEST_F(GridTest, LayoutsNeedAStore) {
    AddColumns();
    // The grid has no store of its own here, so it depends on the shared one; without either,
    // saving returns false and does not throw.
    SetGridLayoutStore(nullptr);
    EXPECT_FALSE(Grid->SaveColumnsLayout("key"));
    auto Shared = std::make_shared<MemoryLayoutStore>();
    SetGridLayoutStore(Shared);
    EXPECT_TRUE(Grid->SaveColumnsLayout("key"));
    EXPECT_EQ(Shared->Layouts["key"].size(), 3u);
    // The shared store is not part of the fixture, so it is taken away again to keep it from
    // reaching other tests.
    SetGridLayoutStore(nullptr);
}

TEST_F(GridTest, AMalformedLayoutEntryIsSkipped) {
    MemoryLayoutStore Layouts;
    // Each entry is bad in its own way. "x" is no position, so CAPTION is not placed and ends up
    // last. AMOUNT takes position 0 but keeps its width of 64, as "abc" is no number. NOSUCH has
    // no column. RATE takes its position and width, while 9 is no sort marker and leaves none set.
    Layouts.Layouts["k"] = {"CAPTION=x", "AMOUNT=0,abc,1", "NOSUCH=0,10,1", "RATE=1,30,1,9"};
    Grid->SetLayoutStore(&Layouts);
    AddColumns();
    // Bad entries do not make the restore fail; the usable parts are applied and the result is
    // still true.
    ASSERT_TRUE(Grid->RestoreColumnsLayout("k"));
    EXPECT_EQ(ColumnNames(), (Strings{"AMOUNT", "RATE", "CAPTION"}));
    EXPECT_EQ(Grid->ColumnByName("AMOUNT")->Width(), 64);
    EXPECT_EQ(Grid->ColumnByName("RATE")->Width(), 30);
    EXPECT_EQ(Grid->ColumnByName("RATE")->Title()->SortMarker(), smNoneEh);
}

} // namespace
