// The sheet in its grids: the main table (fields, columns, rows ordered by
// the framework rows), the relations rebuilt from it, the column layout, the
// dimensions' grid binding and the extra section's grid.

#include "Analysis/CCCellData_Object.h"

#include "Analysis/CCSheetBuilder.h"
#include "platform/db/DBCtrls.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "tests/Analysis/CCGridRig.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace sheet_test;
using Strings = std::vector<std::string>;

// The ROW_ID of a row without a framework row. It is the largest signed 32-bit number, so such
// rows sort behind the numbered ones.
const char* const kMax = "2147483647";

Dim Budget(const std::string& Value) {
    return {"Бюджет", kRow, Value, 1};
}

// The field name of a set with one row dimension, or one column value.
std::string RowField(const std::string& Name) {
    // The value can stay empty because it is no part of a row field's name: budgets 1 and 2 share
    // one field and differ in their rows.
    TCCDimensions Set;
    AddDimensions(Set, {{Name, kRow, "", 1}});
    return Set.getFieldName();
}
std::string ColumnField(const std::string& Value) {
    // Here the value does count: "Сумма" and "Остаток" give two different fields.
    TCCDimensions Set;
    AddDimensions(Set, {Column(Value)});
    return Set.getFieldName();
}

// Display captions of budget values, counting the lookups.
class CaptionLookup {
public:
    // The lookups are global, so the current ones are saved first and put back by the destructor.
    // The installed lambda captures this, which means it must not stay in place after the object
    // is gone.
    CaptionLookup() : Saved(CCDimension_Object::DimensionLookups()) {
        CCDimension_Object::TDimensionLookups Lookups;
        Lookups.RowCaption = [this](const std::string& ID, const std::string& Value) {
            ++Calls;
            if (Value == "1")
                return std::string("Бюджет области");
            if (Value == "2")
                return std::string("Бюджет Иркутска");
            // Other values come back with the ID of their dimension, so a test can see which
            // dimension was asked: value 5 of "Год" reads "1020:5".
            return ID + ":" + Value;
        };
        CCDimension_Object::SetDimensionLookups(Lookups);
    }
    ~CaptionLookup() { CCDimension_Object::SetDimensionLookups(Saved); }

    int Calls = 0;

private:
    CCDimension_Object::TDimensionLookups Saved;
};

// What the grid shows, read back from the rig.
Strings DataSetFields(const GridRig& Rig) {
    // A field exists on three levels: the store's definitions, the data set's fields and the
    // grid's columns. Each level has its own reader here so that a test can tell which of them is
    // out of step.
    Strings Names;
    for (TField* F : Rig.DataSet->Fields())
        Names.push_back(F->FieldName());
    return Names;
}
Strings StoreFields(const GridRig& Rig) {
    Strings Names;
    for (int I = 0; I < Rig.Store->FieldDefs().Count(); ++I)
        Names.push_back(Rig.Store->FieldDefs()[I]->Name());
    return Names;
}
Strings ColumnFields(const GridRig& Rig) {
    Strings Names;
    for (int I = 0; I < Rig.Grid->Columns().Count(); ++I)
        Names.push_back(Rig.Grid->Columns()[I]->FieldName());
    return Names;
}
Strings ColumnTitles(const GridRig& Rig) {
    Strings Titles;
    for (int I = 0; I < Rig.Grid->Columns().Count(); ++I)
        Titles.push_back(Rig.Grid->Columns()[I]->Title()->Caption());
    return Titles;
}
// Reads the store directly, record by record in the order of its field definitions, so the result
// does not depend on whether the data set is open.
std::vector<Strings> StoreRows(const GridRig& Rig) {
    std::vector<Strings> Rows;
    for (int R = 0; R < Rig.Store->GetRecordCount(); ++R) {
        Strings& Row = Rows.emplace_back();
        for (int F = 0; F < Rig.Store->FieldDefs().Count(); ++F)
            Row.push_back(Rig.Store->GetAsString(R, F));
    }
    return Rows;
}
TColumnEh* ColumnOf(const GridRig& Rig, const std::string& FieldName) {
    return Rig.Grid->ColumnByNameWithoutException(FieldName);
}

// The relation of a cell as "type:Data_ID:field"; "" without one.
std::string RelationOf(const TCCCellData& Sheet, const TCCCell* Cell) {
    const TCCRelation* R = Sheet.Relations().findByCell(Cell);
    // One text covers the type, the row, the field and a missing relation, so a single comparison
    // checks them all. A relation without a field, as parameters have, ends in a colon.
    return R ? IntToStr(R->CellType()) + ":" + R->Data_ID() + ":" + R->FieldName() : std::string();
}

// Adds the binding straight to the sheet, with no rule and no sync. With two digits, a splitter
// and a comma as the dot, the amount 1234.5 is shown as "1 234,50".
void BindNumberFormat(TCCCellData& Sheet, TCCCell* Cell) {
    auto Binding = std::make_unique<TCCCellProperty>();
    Binding->SetCell(Cell);
    TCCCellPropertyFormat& F = Binding->PropertyRec().CellFormat();
    F.SetPropertyType(1);
    F.SetDigitCount(2);
    F.SetSplitter(true);
    F.SetDot(",");
    Sheet.CellProperties().Add(std::move(Binding));
}

// ---- The main table ---------------------------------------------------------------

struct CellSpec {
    // An empty budget or column still adds the dimension to the cell, just without a value.
    std::string Budget;
    std::string Column;
    std::string Amount;
};

// Fields: "DATA_ID", "ROW_ID", "Бюджет" for the budget row field, else the
// column value of a column field.
std::string FieldOf(const std::string& Symbol) {
    // What is neither a service field nor "Бюджет" counts as a column value, so a test column must
    // not be called "Бюджет".
    if (Symbol == "DATA_ID" || Symbol == "ROW_ID")
        return Symbol;
    if (Symbol == "Бюджет")
        return RowField(Symbol);
    return ColumnField(Symbol);
}

// Every case fills a fresh sheet and grid, shows the sheet once and compares all levels: fields,
// columns, titles, rows, relations and the index. The row numbers in DATA_ID are given after
// sorting, so the expected relations depend on the framework rows as well as on the cells.
TEST(SheetGrid, MainTable) {
    struct Case {
        const char* name;
        std::vector<CellSpec> cells;
        // Per cell its framework entry row, column, width (none when all
        // are empty); no entries at all when empty.
        std::vector<Strings> framework;
        // These symbols serve twice: FieldOf turns them into field names, and from the third on
        // they are also the expected column titles.
        Strings fields;
        std::vector<Strings> rows;
        // Per cell its "DATA_ID", "" for none.
        Strings relations;
    };
    const std::vector<CellSpec> Four = {{"1", "Сумма", "100"},
                                        {"1", "Остаток", "10"},
                                        {"2", "Сумма", "200"},
                                        {"2", "Остаток", "20"}};
    // With framework rows 7, 7, 3, 3 the row of budget 2 comes first and gets DATA_ID 1, so the
    // cells of budget 1 point to row 2. With columns 5 and 3 "Остаток" moves in front of "Сумма".
    // A position may come from any cell of the field, as where the second and third cells supply 3
    // and 5. A cell without a column value still makes its row but gets no relation, and one
    // without any value makes neither.
    const std::vector<Case> cases = {
        {"no framework rows: the order cells were met",
         Four,
         {},
         {"DATA_ID", "ROW_ID", "Бюджет", "Сумма", "Остаток"},
         {{"1", kMax, "Бюджет области", "100", "10"}, {"2", kMax, "Бюджет Иркутска", "200", "20"}},
         {"1", "1", "2", "2"}},
        {"framework columns move the column fields, the row field keeps its place",
         Four,
         {{"", "5", ""}, {"", "3", ""}, {"", "5", ""}, {"", "3", ""}},
         {"DATA_ID", "ROW_ID", "Бюджет", "Остаток", "Сумма"},
         {{"1", kMax, "Бюджет области", "10", "100"}, {"2", kMax, "Бюджет Иркутска", "20", "200"}},
         {"1", "1", "2", "2"}},
        {"framework rows order the rows; relations carry the final numbers",
         Four,
         {{"7", "", ""}, {"7", "", ""}, {"3", "", ""}, {"3", "", ""}},
         {"DATA_ID", "ROW_ID", "Бюджет", "Сумма", "Остаток"},
         {{"1", "3", "Бюджет Иркутска", "200", "20"}, {"2", "7", "Бюджет области", "100", "10"}},
         {"2", "2", "1", "1"}},
        {"a position from a later cell of the field",
         Four,
         {{"", "", ""}, {"", "3", ""}, {"", "5", ""}, {"", "", ""}},
         {"DATA_ID", "ROW_ID", "Бюджет", "Остаток", "Сумма"},
         {{"1", kMax, "Бюджет области", "10", "100"}, {"2", kMax, "Бюджет Иркутска", "20", "200"}},
         {"1", "1", "2", "2"}},
        {"a row without framework row comes after the numbered ones",
         Four,
         {{"", "", ""}, {"", "", ""}, {"4", "", ""}, {"", "", ""}},
         {"DATA_ID", "ROW_ID", "Бюджет", "Сумма", "Остаток"},
         {{"1", "4", "Бюджет Иркутска", "200", "20"}, {"2", kMax, "Бюджет области", "100", "10"}},
         {"2", "2", "1", "1"}},
        {"cells without row values share the empty row",
         {{"", "Сумма", "5"}, {"", "Остаток", "6"}},
         {},
         {"DATA_ID", "ROW_ID", "Сумма", "Остаток"},
         {{"1", kMax, "5", "6"}},
         {"1", "1"}},
        {"a cell without any value is shown nowhere",
         {{"1", "Сумма", "100"}, {"", "", "7"}},
         {},
         {"DATA_ID", "ROW_ID", "Бюджет", "Сумма"},
         {{"1", kMax, "Бюджет области", "100"}},
         {"1", ""}},
        {"a cell without column value keeps its row, without relation",
         {{"2", "", "7"}, {"1", "Сумма", "100"}},
         {},
         {"DATA_ID", "ROW_ID", "Бюджет", "Сумма"},
         {{"1", kMax, "Бюджет Иркутска", ""}, {"2", kMax, "Бюджет области", "100"}},
         {"", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared first so that the lookups are in place before the sheet is shown and are
        // restored after the sheet and the rig are gone.
        CaptionLookup Captions;
        GridRig Rig;
        TCCCellData Sheet;
        Sheet.SetGrid(Rig.Grid);
        std::vector<TCCCell*> Cells;
        TIndexStringList Framework;
        for (std::size_t I = 0; I < c.cells.size(); ++I) {
            const CellSpec& S = c.cells[I];
            Cells.push_back(
                AddCell(Sheet.Cells(), {Budget(S.Budget), Column(S.Column)}, "", S.Amount));
            // Without this the index below would run past the empty vector; a case that does have
            // framework data needs one element per cell.
            if (c.framework.empty())
                continue;
            const Strings& E = c.framework[I];
            // Three empty strings stand for a cell that has no entry at all, so nothing is written
            // for it.
            if (!E[0].empty() || !E[1].empty() || !E[2].empty())
                Sheet.setRowColFromFramework(Cells.back()->CC_GUID(), E[0], E[1], E[2], Framework);
        }
        Sheet.SetFrameworkRows(Framework.CommaText());

        // Null means the grid given by SetGrid.
        Sheet.CellDataToGrid(nullptr);

        Strings Fields;
        for (const std::string& F : c.fields)
            Fields.push_back(FieldOf(F));
        EXPECT_EQ(DataSetFields(Rig), Fields);
        EXPECT_EQ(StoreFields(Rig), Fields);
        // DATA_ID is a field of the store and the data set but has no grid column, hence the start
        // at the second field.
        const Strings Columns(Fields.begin() + 1, Fields.end());
        EXPECT_EQ(ColumnFields(Rig), Columns);
        // The ROW_ID column has a blank as its title; the symbols after the two service fields
        // follow it.
        Strings Titles = {" "};
        Titles.insert(Titles.end(), c.fields.begin() + 2, c.fields.end());
        EXPECT_EQ(ColumnTitles(Rig), Titles);
        EXPECT_EQ(StoreRows(Rig), c.rows);
        // An assertion that stops the test, since the loop below indexes relations by cell.
        ASSERT_EQ(Cells.size(), c.relations.size());
        for (std::size_t I = 0; I < Cells.size(); ++I) {
            SCOPED_TRACE("cell " + std::to_string(I));
            const std::string& Expected = c.relations[I];
            if (Expected.empty()) {
                EXPECT_EQ(RelationOf(Sheet, Cells[I]), "");
                continue;
            }
            EXPECT_EQ(RelationOf(Sheet, Cells[I]),
                      IntToStr(ctStandart) + ":" + Expected + ":" + ColumnField(c.cells[I].Column));
        }
        // The loop looks at the cells of the case; the count also catches relations that belong to
        // none of them or are doubled.
        EXPECT_EQ(Sheet.Relations().Count(), static_cast<int32_t>(std::count_if(
                                                 c.relations.begin(), c.relations.end(),
                                                 [](const std::string& R) { return !R.empty(); })));
        EXPECT_TRUE(Rig.DataSet->Active());
        EXPECT_EQ(Rig.DataSet->IndexFields(), "DATA_ID");
        EXPECT_EQ(Rig.Grid->GetMainIndex(), "DATA_ID");
        EXPECT_EQ(Rig.DataSet->RecordCount(), static_cast<int>(c.rows.size()));
    }
}

// Gives each test a sheet already tied to a grid. Members are destroyed in reverse order, so the
// sheet goes before the grid it refers to, and the caption lookups are restored last.
class SheetGridTest : public ::testing::Test {
protected:
    void SetUp() override { Sheet.SetGrid(Rig.Grid); }

    CaptionLookup Captions;
    GridRig Rig;
    TCCCellData Sheet;
};

TEST_F(SheetGridTest, ColumnLayoutOfTheFields) {
    TCCCell* First = AddCell(Sheet.Cells(), {Budget("1"), Column("Сумма")}, "", "100");
    AddCell(Sheet.Cells(), {Budget("1"), Column("Остаток")}, "", "10");
    TCCCell* Later = AddCell(Sheet.Cells(), {Budget("2"), Column("Сумма")}, "", "200");
    TCCCell* Rest = AddCell(Sheet.Cells(), {Budget("2"), Column("Остаток")}, "", "20");
    // Set on the budget dimension of the first cell, the one that makes the row field. The flag
    // must therefore reach the "Бюджет" column and no other cell needs it.
    First->Dimensions().Get(0)->SetReadOnlyDimension(true);
    TIndexStringList Framework;
    // The entries belong to the cells that meet their fields second. Their positions 5 and 3 count
    // and put "Остаток" first, but their widths 80 and 90 are not used.
    Sheet.setRowColFromFramework(Later->CC_GUID(), "", "5", "80", Framework);
    Sheet.setRowColFromFramework(Rest->CC_GUID(), "", "3", "90", Framework);
    Sheet.SetFrameworkRows(Framework.CommaText());

    Sheet.CellDataToGrid(nullptr);

    EXPECT_EQ(ColumnFields(Rig), (Strings{"ROW_ID", RowField("Бюджет"), ColumnField("Остаток"),
                                           ColumnField("Сумма")}));
    // Positions come from later cells; widths only from the cell that made
    // the field, here cells without an entry.
    EXPECT_EQ(ColumnOf(Rig, ColumnField("Сумма"))->Width(), 64);
    EXPECT_EQ(ColumnOf(Rig, ColumnField("Остаток"))->Width(), 64);
    // The row field takes its flags from the dimension that made it.
    TColumnEh* Row = ColumnOf(Rig, RowField("Бюджет"));
    EXPECT_TRUE(Row->ReadOnly());
    EXPECT_TRUE(Row->KernelRowHeader());
    EXPECT_EQ(Row->Color(), clBtnFace);
    EXPECT_FALSE(ColumnOf(Rig, ColumnField("Сумма"))->KernelRowHeader());
    EXPECT_EQ(ColumnOf(Rig, ColumnField("Сумма"))->Footer()->ValueType(), fvtSum);
    EXPECT_EQ(Row->Footer()->ValueType(), fvtNon);
    EXPECT_TRUE(Rig.Grid->KernelMultiColumn());
}

TEST_F(SheetGridTest, WidthFromTheFieldsFirstCell) {
    TCCCell* A = AddCell(Sheet.Cells(), {Budget("1"), Column("Сумма")}, "", "100");
    AddCell(Sheet.Cells(), {Budget("2"), Column("Сумма")}, "", "200");
    // This cell is the one that makes the field, so its width applies although the second cell has
    // no entry.
    Sheet.setRowColFromFramework(A->CC_GUID(), "", "", "120");
    Sheet.CellDataToGrid(Rig.Grid);
    EXPECT_EQ(ColumnOf(Rig, ColumnField("Сумма"))->Width(), 120);
}

TEST_F(SheetGridTest, LayoutWithoutGrid) {
    TCCCell* Cell =
        AddCell(Sheet.Cells(),
                {Budget("1"), Column("Сумма"), {"Вид", kColumn, "План", 3}, {"Год", kRow, "", 4}},
                "", "100");
    // This flag must not show in the result: "Вид" has a higher record number than the "Сумма"
    // column and decides for the whole column set. Hiding "Вид" on the next line does show, as the
    // second 0 in the "План" line.
    Cell->Dimensions().Get(1)->SetReadOnlyDimension(true);
    Cell->Dimensions().Get(2)->SetVisible(false);
    AddCell(Sheet.Cells(),
            {Budget("2"), Column("Сумма"), {"Вид", kColumn, "Факт", 3}, {"Год", kRow, "", 4}}, "",
            "7");
    Sheet.setRowColFromFramework(Cell->CC_GUID(), "", "", "80");

    // Computes the layout and the rows without touching a grid. A layout line reads
    // field=read-only,visible,width,caption, and an empty width means the cell has none in the
    // framework.
    const TCCCellData::TGridLayout Layout = Sheet.getGridLayout();

    // The expected names are built from the column dimensions alone, as "Бюджет" and "Год" do not
    // enter a column field's name. "Год" has no value on either cell and so gets no field of its
    // own.
    TCCDimensions Plan;
    AddDimensions(Plan, {Column("Сумма"), {"Вид", kColumn, "План", 3}});
    TCCDimensions Fact;
    AddDimensions(Fact, {Column("Сумма"), {"Вид", kColumn, "Факт", 3}});
    // The column fields' flags come from "Вид", the highest record number;
    // the caption lists the values in key order as title levels.
    EXPECT_EQ(Layout.LayoutText(), RowField("Бюджет") + "=0,1,,Бюджет\r\n" + Plan.getFieldName() +
                                       "=0,0,80,Сумма|План\r\n" + Fact.getFieldName() +
                                       "=0,1,,Сумма|Факт\r\n");
    ASSERT_EQ(Layout.Rows.size(), 2u);
    // The strings are DATA_ID, ROW_ID and then the fields in layout order. Budget 1 has no "Факт"
    // cell and budget 2 no "План" cell, which leaves an empty string in each row.
    EXPECT_EQ(Layout.Rows[0], (Strings{"1", kMax, "Бюджет области", "100", ""}));
    EXPECT_EQ(Layout.Rows[1], (Strings{"2", kMax, "Бюджет Иркутска", "", "7"}));
    // The layout alone makes no relations; those come with CellDataToGrid.
    EXPECT_EQ(Sheet.Relations().Count(), 0);
}

TEST_F(SheetGridTest, TitlesWithCommasQuotesAndBlanksSurviveTheLayout) {
    // Commas separate the parts of a layout line, so titles holding commas, quotes or blanks must
    // be quoted on the way out and unquoted when the columns are made. An empty "Вид" adds no
    // title level, which leaves plain "Остаток".
    const Dim Region{"Район, тыс. руб.", kRow, "1", 1};
    const Dim Kind{"Вид", kColumn, "План \"на год\"", 3};
    AddCell(Sheet.Cells(), {Region, Column("Сумма, руб."), Kind}, "", "100");
    AddCell(Sheet.Cells(), {Region, Column("Остаток"), {"Вид", kColumn, "", 3}}, "", "10");

    Sheet.CellDataToGrid(nullptr);

    EXPECT_EQ(ColumnTitles(Rig),
              (Strings{" ", "Район, тыс. руб.", "Сумма, руб.|План \"на год\"", "Остаток"}));
    EXPECT_EQ(StoreRows(Rig), (std::vector<Strings>{{"1", kMax, "Бюджет области", "100", "10"}}));
}

TEST_F(SheetGridTest, CaptionsLookedUpOncePerValue) {
    for (const char* B : {"1", "2", "1", "2"})
        for (const char* C : {"Сумма", "Остаток"})
            AddCell(Sheet.Cells(), {Budget(B), Column(C)}, "", "1");
    Sheet.CellDataToGrid(nullptr);
    // Eight cells carry just two different budget values, so each caption is asked for once and
    // then reused.
    EXPECT_EQ(Captions.Calls, 2);
}

TEST_F(SheetGridTest, FormattedAmountShownAmountKept) {
    TCCCell* Cell = AddCell(Sheet.Cells(), {Budget("1"), Column("Сумма")}, "", "1234.5");
    AddCell(Sheet.Cells(), {Budget("2"), Column("Сумма")}, "", "99.5");
    BindNumberFormat(Sheet, Cell);
    Sheet.CellDataToGrid(nullptr);
    // The format changes the text in the store and leaves the cell's amount alone. The second cell
    // has no binding, so its 99.5 appears as it stands.
    EXPECT_EQ(StoreRows(Rig), (std::vector<Strings>{{"1", kMax, "Бюджет области", "1 234,50"},
                                                     {"2", kMax, "Бюджет Иркутска", "99.5"}}));
    EXPECT_EQ(Cell->Amount(), "1234.5");
}

TEST_F(SheetGridTest, EmptySheet) {
    Sheet.CellDataToGrid(nullptr);
    EXPECT_EQ(DataSetFields(Rig), (Strings{"DATA_ID", "ROW_ID"}));
    EXPECT_EQ(ColumnFields(Rig), (Strings{"ROW_ID"}));
    EXPECT_EQ(Rig.Store->GetRecordCount(), 0);
    // A sheet without rows gets the two service fields but no index, unlike a filled one, which is
    // indexed by DATA_ID.
    EXPECT_EQ(Rig.DataSet->IndexFields(), "");
    EXPECT_EQ(Rig.Grid->GetMainIndex(), "");
    EXPECT_FALSE(Rig.Grid->KernelMultiColumn());
}

TEST_F(SheetGridTest, ShownAgainReplacesEverything) {
    AddCell(Sheet.Cells(), {Budget("1"), Column("Сумма")}, "", "100");
    AddCell(Sheet.Cells(), {Budget("1"), Column("Остаток")}, "", "10");
    Sheet.CellDataToGrid(nullptr);
    // Relations refer to cells, so they are emptied before one of those cells is deleted. Showing
    // the sheet again then rebuilds the single relation left.
    Sheet.Relations().Clear();
    Sheet.Cells().Delete(1);
    Sheet.CellDataToGrid(nullptr);
    EXPECT_EQ(ColumnFields(Rig), (Strings{"ROW_ID", RowField("Бюджет"), ColumnField("Сумма")}));
    EXPECT_EQ(StoreRows(Rig), (std::vector<Strings>{{"1", kMax, "Бюджет области", "100"}}));
    EXPECT_EQ(Sheet.Relations().Count(), 1);
}

TEST_F(SheetGridTest, GridGivesBackItsFrameworkRows) {
    TCCCell* A = AddCell(Sheet.Cells(), {Budget("1"), Column("Сумма")}, "", "100");
    TCCCell* B = AddCell(Sheet.Cells(), {Budget("2"), Column("Сумма")}, "", "200");
    Sheet.setRowColFromFramework(A->CC_GUID(), "7", "", "");
    Sheet.setRowColFromFramework(B->CC_GUID(), "3", "", "");
    Sheet.CellDataToGrid(nullptr);
    // The column number is the zero-based place in the grid: ROW_ID is 0, "Бюджет" 1 and "Сумма"
    // 2. The width is the 64 the column got without an entry. A's entry stands first although its
    // row 7 is shown below row 3.
    EXPECT_EQ(Sheet.GridToFrameworkRows(), "\"" + A->CC_GUID() +
                                               "=ROW_ID=7,COLUMN_ID=2,WIDTH=64\",\"" +
                                               B->CC_GUID() + "=ROW_ID=3,COLUMN_ID=2,WIDTH=64\"");
}

// Keys that keep apart what the grid must keep apart.
TEST_F(SheetGridTest, RowsOfDifferentDimensionsWithOneValueStayApart) {
    // Both cells have 5 as their one row value, but in different dimensions. A key made of values
    // alone would merge them into one row and lose an amount.
    TCCCell* A =
        AddCell(Sheet.Cells(), {Budget("5"), {"Год", kRow, "", 3}, Column("Сумма")}, "", "100");
    TCCCell* B =
        AddCell(Sheet.Cells(), {Budget(""), {"Год", kRow, "5", 3}, Column("Сумма")}, "", "200");
    Sheet.CellDataToGrid(nullptr);
    // Fields: "Бюджет", "Сумма", then "Год", first met on the second cell.
    EXPECT_EQ(StoreRows(Rig), (std::vector<Strings>{{"1", kMax, "1020:5", "100", ""},
                                                     {"2", kMax, "", "200", "1020:5"}}));
    EXPECT_EQ(RelationOf(Sheet, A), IntToStr(ctStandart) + ":1:" + ColumnField("Сумма"));
    EXPECT_EQ(RelationOf(Sheet, B), IntToStr(ctStandart) + ":2:" + ColumnField("Сумма"));
}

TEST_F(SheetGridTest, ColumnSetsDifferingInEmptyColumnsShareTheirField) {
    // An empty column dimension adds nothing to the field name, so this cell and the next, which
    // lacks "Вид" altogether, land in the same column.
    TCCCell* A =
        AddCell(Sheet.Cells(), {Budget("1"), Column("Сумма"), {"Вид", kColumn, "", 3}}, "", "100");
    TCCCell* B = AddCell(Sheet.Cells(), {Budget("2"), Column("Сумма")}, "", "200");
    Sheet.CellDataToGrid(nullptr);
    EXPECT_EQ(ColumnFields(Rig), (Strings{"ROW_ID", RowField("Бюджет"), ColumnField("Сумма")}));
    EXPECT_EQ(StoreRows(Rig), (std::vector<Strings>{{"1", kMax, "Бюджет области", "100"},
                                                     {"2", kMax, "Бюджет Иркутска", "200"}}));
    EXPECT_EQ(RelationOf(Sheet, A), IntToStr(ctStandart) + ":1:" + ColumnField("Сумма"));
    EXPECT_EQ(RelationOf(Sheet, B), IntToStr(ctStandart) + ":2:" + ColumnField("Сумма"));
}

// ---- Relations --------------------------------------------------------------------

TEST_F(SheetGridTest, RelationsRebuiltWithTotalsAndParameters) {
    AddDimensions(
        Sheet.SheetDimensions(),
        {Budget(""), Column(""), {"Блок констант", kExtraSection, "", 3}, {"Итог", kTotal, "", 4}});
    TCCCell* B1 = AddCell(Sheet.Cells(), {Budget("1"), Column("Сумма")}, "", "100");
    TCCCell* B2 = AddCell(Sheet.Cells(), {Budget("2"), Column("Сумма")}, "", "200");
    TCCCell* Footer =
        AddCell(Sheet.Cells(), {Column("Сумма"), Total("1")}, "SUM(COLUMN(x))", "300");
    TCCCell* Rate = AddCell(Sheet.Cells(), {Constant("Ставка")}, "", "5");
    TCCCell* Norm = AddCell(Sheet.Cells(), {Constant("Норма")}, "", "6");
    Sheet.syncExtraSectionCells();
    Sheet.setRowColFromFramework(B1->CC_GUID(), "7", "", "");
    Sheet.setRowColFromFramework(B2->CC_GUID(), "3", "", "");
    // A stale relation that the grid no longer shows.
    Sheet.Relations().Add(B1, ctStandart, "9", "FC_OLD");

    Sheet.CellDataToGrid(nullptr);

    struct Case {
        const char* name;
        const TCCCell* cell;
        std::string relation;
    };
    const std::string Field = ColumnField("Сумма");
    // Framework rows 7 and 3 sort B2 in front of B1, so B1 is in row 2. The total shares the field
    // name of its column but has its own type and number. Parameters are numbered in cell order
    // and have no field, so their text ends in a colon.
    const std::vector<Case> cases = {
        {"second row after sorting", B1, IntToStr(ctStandart) + ":2:" + Field},
        {"first row after sorting", B2, IntToStr(ctStandart) + ":1:" + Field},
        {"total of the column", Footer, IntToStr(ctTotal) + ":1:" + Field},
        {"first parameter", Rate, IntToStr(ctExtraSection) + ":1:"},
        {"second parameter", Norm, IntToStr(ctExtraSection) + ":2:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RelationOf(Sheet, c.cell), c.relation);
    }
    EXPECT_EQ(Sheet.Relations().Count(), 5);
    // The way back from the grid to the cell. Row "1" and the same field lead to an amount or to a
    // total, so the type has to be part of the search.
    EXPECT_EQ(Sheet.Relations().findCellByGrid(ctStandart, "1", Field), B2);
    EXPECT_EQ(Sheet.Relations().findCellByGrid(ctTotal, "1", Field), Footer);
    EXPECT_EQ(StoreRows(Rig), (std::vector<Strings>{{"1", "3", "Бюджет Иркутска", "200"},
                                                     {"2", "7", "Бюджет области", "100"}}));
}

TEST_F(SheetGridTest, NoGrid) {
    // A sheet of its own, since the fixture's sheet already has a grid to fall back on.
    TCCCellData Alone;
    EXPECT_THROW(Alone.CellDataToGrid(nullptr), EInvalidOperation);
    EXPECT_THROW(Alone.ExtraSectionToGrid(nullptr), EInvalidOperation);
    GridRig Bare;
    // With a grid but no data source the error is a database one, which tells it apart from the
    // missing grid above.
    Bare.Grid->SetDataSource(nullptr);
    EXPECT_THROW(Alone.CellDataToGrid(Bare.Grid), EDatabaseError);
}

TEST_F(SheetGridTest, FailingCaptionLeavesStoreInactive) {
    AddCell(Sheet.Cells(), {Budget("1"), Column("Сумма")}, "", "100");
    Sheet.CellDataToGrid(nullptr);
    // A value the first, successful run did not look up, so the second run has to ask for its
    // caption and meets the exception.
    Sheet.Cells().Get(0)->Dimensions().Get(0)->SetValue("3");
    CCDimension_Object::TDimensionLookups Failing;
    Failing.RowCaption = [](const std::string&, const std::string&) -> std::string {
        throw Exception("Справочник недоступен");
    };
    // Replaces the fixture's lookups for the rest of the test; the destructor of Captions still
    // restores the ones saved before it.
    CCDimension_Object::SetDimensionLookups(Failing);
    EXPECT_THROW(Sheet.CellDataToGrid(nullptr), Exception);
    EXPECT_FALSE(Rig.Store->Active());
    // The one relation of the first run is still there: the failed run neither cleared nor doubled
    // it.
    EXPECT_EQ(Sheet.Relations().Count(), 1);
}

// ---- The column layout ---------------------------------------------------------------

TEST_F(SheetGridTest, CreateGridColumns) {
    // A width of -1 or "abc" is not accepted and the column keeps 64. FC_E has no caption part and
    // FC_F no values at all, so neither gets a column. The quotes around "Всего за год" are
    // removed from the title.
    Sheet.createGridColumns("FR_A=1,1,,Бюджет\r\n"
                            "FC_B=0,0,80,Сумма|План\r\n"
                            "FC_C=0,1,-1,Остаток\r\n"
                            "FC_D=1,1,abc,\"Всего за год\"\r\n"
                            "FC_E=0,1,50\r\n"
                            "FC_F\r\n",
                            nullptr);

    const Strings Fields = {"DATA_ID", "ROW_ID", "FR_A", "FC_B", "FC_C", "FC_D"};
    EXPECT_EQ(DataSetFields(Rig), Fields);
    EXPECT_EQ(StoreFields(Rig), Fields);
    EXPECT_EQ(ColumnFields(Rig), (Strings{"ROW_ID", "FR_A", "FC_B", "FC_C", "FC_D"}));
    EXPECT_EQ(ColumnTitles(Rig),
              (Strings{" ", "Бюджет", "Сумма|План", "Остаток", "Всего за год"}));
    EXPECT_EQ(Rig.Store->FieldDefs().Find("FR_A")->Size(), 2048);
    EXPECT_EQ(Rig.Store->FieldDefs().Find("DATA_ID")->DataType(), ftLargeint);
    EXPECT_EQ(Rig.DataSet->FieldByName("ROW_ID")->DisplayLabel(), " ");

    struct Case {
        const char* field;
        bool readOnly, visible, kernelVisible, rowHeader;
        int width;
        TFooterValueType footer;
    };
    // The FR_ field becomes a row header without a sum, and the FC_ fields get a sum footer.
    // ROW_ID is apart from both: Visible is set while KernelVisible is not.
    const std::vector<Case> cases = {
        {"ROW_ID", true, true, false, false, 64, fvtNon},
        {"FR_A", true, true, true, true, 64, fvtNon},
        {"FC_B", false, false, false, false, 80, fvtSum},
        {"FC_C", false, true, true, false, 64, fvtSum},
        {"FC_D", true, true, true, false, 64, fvtSum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TColumnEh* Column = ColumnOf(Rig, c.field);
        ASSERT_NE(Column, nullptr);
        EXPECT_EQ(Column->ReadOnly(), c.readOnly);
        EXPECT_EQ(Column->Visible(), c.visible);
        EXPECT_EQ(Column->KernelVisible(), c.kernelVisible);
        EXPECT_EQ(Column->KernelRowHeader(), c.rowHeader);
        EXPECT_EQ(Column->Width(), c.width);
        EXPECT_EQ(Column->Footers(0)->ValueType(), c.footer);
    }
    TColumnEh* RowID = ColumnOf(Rig, "ROW_ID");
    EXPECT_EQ(RowID->Color(), clGray);
    EXPECT_EQ(RowID->Font()->Color(), clBlack);
    EXPECT_FALSE(RowID->Title()->TitleButton());
    // The data set is connected to its source again and the columns' update bracket is closed when
    // the call returns.
    EXPECT_EQ(Rig.Source->DataSet(), Rig.DataSet);
    EXPECT_EQ(Rig.Grid->Columns().UpdateCount(), 0);
    EXPECT_TRUE(Rig.Grid->KernelMultiColumn());
    // Making columns sets no main index; a filled sheet gets "DATA_ID" from CellDataToGrid.
    EXPECT_EQ(Rig.Grid->GetMainIndex(), "");
}

TEST_F(SheetGridTest, CreateGridColumnsReplacesTheLayout) {
    // Puts an older layout with a record and an index in place, so the test can see that the
    // fields, columns and both index settings are replaced and nothing is merged.
    Rig.Store->AddFieldDef("ID", ftLargeint);
    Rig.Store->SetActive(true);
    Rig.Store->AddRow({"1"});
    Rig.DataSet->Open();
    Rig.DataSet->SetIndexFields("ID");
    Rig.Grid->SetMainIndex("ID");
    Sheet.createGridColumns("FC_A=0,1,,A\r\n", Rig.Grid);
    // An empty layout is valid and leaves the two service fields, so the FC_A column of the call
    // above must be gone too.
    Sheet.createGridColumns("", Rig.Grid);
    EXPECT_EQ(DataSetFields(Rig), (Strings{"DATA_ID", "ROW_ID"}));
    EXPECT_EQ(ColumnFields(Rig), (Strings{"ROW_ID"}));
    EXPECT_EQ(Rig.DataSet->IndexFields(), "");
    EXPECT_EQ(Rig.Grid->GetMainIndex(), "");
    EXPECT_FALSE(Rig.Grid->KernelMultiColumn());
}

TEST_F(SheetGridTest, CreateGridColumnsRestoresTheGridWhenAStepFails) {
    // "DATA_ID" is a large-integer field already: a text field of that name fails.
    EXPECT_THROW(Sheet.createGridColumns("DATA_ID=0,1,,X\r\n", nullptr), EDatabaseError);
    // Both must hold after the exception as well: otherwise the grid would stay cut off from its
    // data or stuck in an open update.
    EXPECT_EQ(Rig.Source->DataSet(), Rig.DataSet);
    EXPECT_EQ(Rig.Grid->Columns().UpdateCount(), 0);
}

// ---- Dimensions bound to a grid ------------------------------------------------------

TEST(DimensionsToGrid, FlagsOfASet) {
    struct Case {
        const char* name;
        std::vector<Dim> dims;
        // Index of a dimension made read-only and of one made hidden (-1: none).
        int readOnly, hidden;
        bool expectReadOnly, expectVisible;
    };
    // One dimension decides both flags. In the first case "Сумма" outranks the budget's record
    // number 1, so the read-only mark on the budget is ignored and the hidden mark on the column
    // counts. Among equal numbers the first in the set wins: "А" is hidden, and the read-only mark
    // on "Б" has no effect. A column without a value is passed over even with number 5. When no
    // dimension qualifies, the set is editable and visible.
    const std::vector<Case> cases = {
        {"highest record number decides", {Budget("1"), Column("Сумма")}, 0, 1, false, false},
        {"row dimension highest", {{"Год", kRow, "", 5}, Column("Сумма")}, 0, 1, true, true},
        {"column without value takes no part",
         {Budget("1"), {"Колонка", kColumn, "", 5}},
         0,
         1,
         true,
         true},
        {"first of equal numbers", {{"А", kRow, "", 2}, {"Б", kRow, "", 2}}, 1, 0, false, false},
        {"no record number of 0 or more", {{"А", kRow, "", -1}}, 0, 0, false, true},
        {"empty set", {}, -1, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCDimensions Set;
        for (const Dim& D : c.dims)
            Set.Add(MakeDimension(D));
        if (c.readOnly >= 0)
            Set.Get(c.readOnly)->SetReadOnlyDimension(true);
        if (c.hidden >= 0)
            Set.Get(c.hidden)->SetVisible(false);
        // Both start as the opposite of the defaults, so the empty set also proves that the call
        // writes them.
        bool ReadOnly = true, Visible = false;
        Set.getGridFlags(ReadOnly, Visible);
        EXPECT_EQ(ReadOnly, c.expectReadOnly);
        EXPECT_EQ(Visible, c.expectVisible);
    }
}

TEST(DimensionsToGrid, ColumnOfASet) {
    GridRig Rig;
    TCCDimensions Set;
    AddDimensions(Set, {Budget("1"), Column("Сумма")});
    // The column has the higher record number, so its flag makes the whole field read-only.
    Set.Get(1)->SetReadOnlyDimension(true);

    TColumnEh* Column = Set.addToGrid(Rig.Grid);

    ASSERT_NE(Column, nullptr);
    EXPECT_EQ(Column->FieldName(), Set.getFieldName());
    // A set that holds a column value is named as a column field even though a row dimension is in
    // it too, and it gets the sum footer of one.
    EXPECT_TRUE(Column->FieldName().starts_with("FC_"));
    const TNFieldDef* Def = Rig.Store->FieldDefs().Find(Set.getFieldName());
    ASSERT_NE(Def, nullptr);
    EXPECT_EQ(Def->DataType(), ftString);
    EXPECT_EQ(Def->Size(), 2048);
    TField* Field = Rig.DataSet->FindField(Set.getFieldName());
    ASSERT_NE(Field, nullptr);
    EXPECT_EQ(Field->Size(), 2048);
    EXPECT_EQ(Field->DisplayLabel(), "Бюджет|Сумма");
    EXPECT_EQ(Column->Title()->Caption(), "Бюджет|Сумма");
    EXPECT_EQ(Column->Footers(0)->ValueType(), fvtSum);
    EXPECT_EQ(Column->Footers(1)->ValueType(), fvtStaticText);
    EXPECT_EQ(Column->Footers(1)->Font()->Color(), clBlack);
    EXPECT_EQ(Column->Footers(1)->Alignment(), taCenter);
    EXPECT_TRUE(Column->ReadOnly());
    EXPECT_EQ(Column->Color(), clBtnFace);
    EXPECT_TRUE(Column->Visible());
}

TEST(DimensionsToGrid, SingleDimensionsAndExplicitFields) {
    GridRig Rig;
    TCCDimensions Set;
    AddDimensions(Set, {Budget("1"), Column("Сумма")});
    Set.Get(0)->SetVisible(false);

    // With an index the dimension stands for itself: name, caption and flags come from the budget
    // alone. It is hidden, as set above, while the column dimension has no say.
    TColumnEh* Row = Set.addToGrid(Rig.Grid, 0);
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->FieldName(), RowField("Бюджет"));
    EXPECT_EQ(Row->Title()->Caption(), "Бюджет");
    EXPECT_EQ(Row->Footers(0)->ValueType(), fvtNon);
    EXPECT_FALSE(Row->Visible());
    EXPECT_FALSE(Row->ReadOnly());

    TColumnEh* Column = Set.addToGrid(Rig.Grid, *Set.Get(1));
    EXPECT_EQ(Column->FieldName(), ColumnField("Сумма"));
    EXPECT_EQ(Column->Title()->Caption(), "Сумма");

    // The set has two dimensions, so 2 is past the end. The answer is null, and the column list
    // below shows that nothing was added for it.
    EXPECT_EQ(Set.addToGrid(Rig.Grid, 2), nullptr);
    // Here the name, the caption and the flags are the caller's and nothing is taken from the
    // dimensions of the set.
    TColumnEh* Named = Set.addToGrid(Rig.Grid, "FC_X", "Итого", true, false);
    EXPECT_EQ(Named->Title()->Caption(), "Итого");
    EXPECT_TRUE(Named->ReadOnly());
    EXPECT_FALSE(Named->Visible());
    EXPECT_EQ(ColumnFields(Rig), (Strings{RowField("Бюджет"), ColumnField("Сумма"), "FC_X"}));
    EXPECT_EQ(StoreFields(Rig), ColumnFields(Rig));
}

// ---- The extra section -------------------------------------------------------------

struct ExtraSectionRig : GridRig {
    // The extra section is written into fields that exist beforehand, unlike the main table, which
    // makes its own. The store is left closed here; filling it is up to the call under test.
    ExtraSectionRig() {
        Store->AddFieldDef("ID", ftLargeint);
        Store->AddFieldDef("NAME", ftString, 255);
        Store->AddFieldDef("VALUE", ftString, 255);
    }
};

TEST(SheetExtraSectionGrid, ParametersInCellOrder) {
    ExtraSectionRig Rig;
    TCCCellData Sheet;
    Sheet.SetGridExtraSection(Rig.Grid);
    AddCell(Sheet.Cells(), {Budget("1"), Column("Сумма")}, "", "100");
    AddCell(Sheet.Cells(), {Constant("Ставка")}, "", "5");
    // Its first extra-section dimension has no value: no parameter name.
    AddCell(Sheet.Cells(), {Constant(""), {"Второй блок", kExtraSection, "Лишний", 5}}, "", "1");
    // Gets ID 2 although it is the fourth cell: the amount cell and the one without a parameter
    // name are skipped and use up no number.
    TCCCell* Norm = AddCell(Sheet.Cells(), {Constant("Норма расхода")}, "", "1234.5");
    BindNumberFormat(Sheet, Norm);

    Sheet.ExtraSectionToGrid(nullptr);

    EXPECT_EQ(StoreRows(Rig),
              (std::vector<Strings>{{"1", "Ставка", "5"}, {"2", "Норма расхода", "1 234,50"}}));
    EXPECT_TRUE(Rig.DataSet->Active());
    EXPECT_EQ(Rig.DataSet->IndexFields(), "ID");
    EXPECT_EQ(Rig.Grid->GetMainIndex(), "ID");
    EXPECT_EQ(Rig.DataSet->RecordCount(), 2);
    // The controls and the store's updates are held back while rows are added, and both brackets
    // must be closed again at the end.
    EXPECT_FALSE(Rig.DataSet->ControlsDisabled());
    EXPECT_EQ(Rig.Store->UpdateCount(), 0);
    EXPECT_EQ(Norm->Amount(), "1234.5");
}

TEST(SheetExtraSectionGrid, AFailingRowLeavesNoBracketOpen) {
    ExtraSectionRig Rig;
    // The unique index on NAME makes the second "Ставка" row fail after the first went in, so the
    // exception comes in the middle of the filling.
    Rig.Store->IndexDefs().Add("BY_NAME", "NAME", true);
    TCCCellData Sheet;
    AddCell(Sheet.Cells(), {Constant("Ставка")}, "", "5");
    AddCell(Sheet.Cells(), {Constant("Ставка")}, "", "6");

    EXPECT_THROW(Sheet.ExtraSectionToGrid(Rig.Grid), EDatabaseError);

    EXPECT_FALSE(Rig.DataSet->ControlsDisabled());
    EXPECT_EQ(Rig.Store->UpdateCount(), 0);
    EXPECT_EQ(Rig.Source->DataSet(), Rig.DataSet);
}

TEST(SheetExtraSectionGrid, NoParameters) {
    struct Case {
        const char* name;
        bool indexedBefore;
        bool activeAfter;
    };
    // With no parameters no index is set, so whether the data set opens depends on an index left
    // from before. In both cases the old records must be gone.
    const std::vector<Case> cases = {
        {"never indexed: stays closed", false, false},
        {"indexed before: opens again, empty", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtraSectionRig Rig;
        TCCCellData Sheet;
        if (c.indexedBefore) {
            Rig.Store->SetActive(true);
            Rig.Store->AddRow({"1", "Старый", "2"});
            Rig.DataSet->SetIndexFields("ID");
            Rig.DataSet->Open();
        }
        // An ordinary amount cell, so the sheet is not empty but has nothing for the extra
        // section.
        AddCell(Sheet.Cells(), {Budget("1"), Column("Сумма")}, "", "100");
        Sheet.ExtraSectionToGrid(Rig.Grid);
        EXPECT_EQ(Rig.Store->GetRecordCount(), 0);
        EXPECT_EQ(Rig.DataSet->Active(), c.activeAfter);
        EXPECT_FALSE(Rig.DataSet->ControlsDisabled());
        EXPECT_EQ(Rig.Store->UpdateCount(), 0);
    }
}

} // namespace
