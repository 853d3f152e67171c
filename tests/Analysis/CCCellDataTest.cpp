/*
 * Checks the state a sheet keeps consistent by itself: its starting values, the links that hang on
 * its cells, the dimensions it spreads to cells and the dependency index. Relations and bindings
 * hold pointers to cells, so replacing a cell list must also remove the links into it. Dimensions
 * and dependencies aren't refreshed by an edit; the tests change the sheet, call the matching sync
 * method and then look at the cells or the index.
 */
#include "Analysis/CCCellData_Object.h"

#include "tests/Analysis/CCSheetBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace sheet_test;

TEST(CCCellData, StartsEmpty) {
    const TCCCellData Sheet;
    EXPECT_EQ(Sheet.Cells().Count(), 0);
    EXPECT_EQ(Sheet.CellPatterns().Count(), 0);
    EXPECT_EQ(Sheet.SheetDimensions().Count(), 0);
    EXPECT_EQ(Sheet.Relations().Count(), 0);
    EXPECT_EQ(Sheet.CellProperties().Count(), 0);
    EXPECT_EQ(Sheet.FrameworkRows(), "");
    EXPECT_FALSE(Sheet.IsExtraSectionOnly());
    EXPECT_FALSE(Sheet.AutoCaption());
    EXPECT_EQ(Sheet.Grid(), nullptr);
    EXPECT_EQ(Sheet.DocumentClientObject(), nullptr);
}

// The setter has a side effect: a caption set this way also switches AutoCaption on.
TEST(CCCellData, SettingTheCaptionSetsAutoCaption) {
    TCCCellData Sheet;
    Sheet.SetCaption("Расчет на 2024 год");
    EXPECT_EQ(Sheet.Caption(), "Расчет на 2024 год");
    EXPECT_TRUE(Sheet.AutoCaption());
}

// Relations and bindings point at cells: replacing the cells drops those
// that named the freed ones and keeps those of the patterns.
TEST(CCCellData, ReplacingTheCellsForgetsWhatNamedThem) {
    TCCCellData Sheet;
    TCCCell* Cell = AddCell(Sheet.Cells(), {Row("1"), Column("A")});
    TCCCell* Pattern = AddCell(Sheet.CellPatterns(), {Column("A")});
    // The two relations agree in type, data identifier and field, so the cell pointer is the one
    // thing that tells which of them has to go.
    Sheet.Relations().Add(Cell, ctStandart, "1", "FC_A");
    Sheet.Relations().Add(Pattern, ctStandart, "1", "FC_A");
    for (TCCCell* C : {Cell, Pattern}) {
        auto Binding = std::make_unique<TCCCellProperty>();
        Binding->SetCell(C);
        Sheet.CellProperties().Add(std::move(Binding));
    }

    auto Replacement = std::make_unique<TCCCells>();
    TCCCell* Fresh = AddCell(*Replacement, {Row("2"), Column("A")});
    Sheet.SetCells(std::move(Replacement));
    // The sheet adopts the list it is given rather than copying its cells, so Fresh stays valid
    // and its owner is now the sheet's own list.
    EXPECT_EQ(&Sheet.Cells(), Fresh->Owner());
    ASSERT_EQ(Sheet.Relations().Count(), 1);
    EXPECT_EQ(Sheet.Relations().Get(0)->Cell(), Pattern);
    ASSERT_EQ(Sheet.CellProperties().Count(), 1);
    EXPECT_EQ(Sheet.CellProperties().Get(0)->Cell(), Pattern);

    // Null stands for an empty list: CellPatterns() can still be called afterwards, and the links
    // to the old pattern are gone.
    Sheet.SetCellPatterns(nullptr);
    EXPECT_EQ(Sheet.CellPatterns().Count(), 0);
    EXPECT_EQ(Sheet.Relations().Count(), 0);
    EXPECT_EQ(Sheet.CellProperties().Count(), 0);
}

// The row has a value and the column is hidden, settings that the cells in the tests lack, so a
// copied attribute can be told from a default.
struct DimensionsSheet {
    TCCCellData Sheet;
    DimensionsSheet() {
        AddDimensions(Sheet.SheetDimensions(),
                      {{"Строка", kRow, "7", 1}, {"Колонка", kColumn, "Сумма", 2}, {"Год", "1001", "2024", 3}});
        Sheet.SheetDimensions().findByName("Колонка")->SetVisible(false);
    }
};

TEST(CCCellData, SyncDimensionsGivesCellsTheSheetDimensions) {
    struct Case {
        const char* name;
        bool patterns;
        std::string own, value, after;
    };
    // In the first case the cell keeps its own "Строка=1" instead of the sheet's 7, gets no
    // "Колонка", and "Год" is appended with 2024. As a pattern it gets "Год" too, but empty. The
    // cell's own dimensions stay in front of the added ones.
    const Case Cases[] = {
        // A missing row dimension comes with the sheet's value, or empty for
        // patterns; a missing column dimension stays missing.
        {"cells", false, "Строка", "1", "Строка=1;Год=2024"},
        {"patterns", true, "Строка", "1", "Строка=1;Год="},
        {"own column value kept", true, "Колонка", "Итого", "Колонка=Итого;Строка=;Год="},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        DimensionsSheet S;
        TCCCells Cells;
        TCCCell* Cell = AddCell(Cells, {{c.own, "", c.value, 0}});
        S.Sheet.syncDimensions(&Cells, c.patterns);
        EXPECT_EQ(DimsText(Cell->Dimensions()), c.after);
    }
}

TEST(CCCellData, SyncDimensionsCopiesTheSheetDimensionsAttributes) {
    DimensionsSheet S;
    TCCCell* Cell = AddCell(S.Sheet.Cells(), {{"Колонка", "", "Итого", 0}});
    // Null means the sheet's own cells. The existing column dimension takes identifier, type,
    // record number 2 and visibility from the sheet but keeps its value "Итого", not the sheet's
    // "Сумма". The missing row dimension arrives with the sheet's 7, because these aren't
    // patterns.
    S.Sheet.syncDimensions(nullptr, false);
    const TCCDimension* Column = Cell->Dimensions().findByName("Колонка");
    ASSERT_NE(Column, nullptr);
    EXPECT_EQ(Column->DimensionID(), "0");
    EXPECT_EQ(Column->DimensionType(), dtColumn);
    EXPECT_EQ(Column->RecordNumber(), 2);
    EXPECT_FALSE(Column->Visible());
    EXPECT_EQ(Column->Value(), "Итого");
    EXPECT_EQ(Column->Caption(), "Итого");
    const TCCDimension* Row = Cell->Dimensions().findByName("Строка");
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->DimensionID(), kRow);
    EXPECT_EQ(Row->Value(), "7");
}

// With no sheet dimensions to copy from, the cell's dimension is neither removed nor given an
// identifier.
TEST(CCCellData, SyncDimensionsWithoutSheetDimensionsDoesNothing) {
    TCCCellData Sheet;
    TCCCell* Cell = AddCell(Sheet.Cells(), {{"Строка", "", "1", 0}});
    Sheet.syncDimensions(nullptr, true);
    EXPECT_EQ(DimsText(Cell->Dimensions()), "Строка=1");
    EXPECT_EQ(Cell->Dimensions().Get(0)->DimensionID(), "");
}

TEST(CCCellData, DimensionsByGridField) {
    TCCCellData Sheet;
    TCCCell* Cell = AddCell(Sheet.Cells(), {Row("1"), Column("A")});
    // The qualifier is needed because the variable being declared is itself named Total and hides
    // the helper.
    TCCCell* Total = AddCell(Sheet.Cells(), {Column("A"), sheet_test::Total("1")});
    Sheet.Relations().Add(Cell, ctStandart, "5", "FC_A");
    Sheet.Relations().Add(Total, ctTotal, "1", "FC_A");

    struct Case {
        const char* name;
        TCellType type;
        std::string field, data, dims;
    };
    // Type, field and data identifier must all match. Data 5 belongs to the ordinary cell and 1 to
    // the total, so asking for a total with 5 finds nothing, although the field is right.
    const Case Cases[] = {
        {"ordinary cell", ctStandart, "FC_A", "5", "Строка=1;Колонка=A"},
        {"total", ctTotal, "FC_A", "1", "Колонка=A;Итог=1"},
        {"other type", ctTotal, "FC_A", "5", ""},
        {"other field", ctStandart, "FC_B", "5", ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TCCDimensions> Dims = Sheet.getDimensionsByFieldName(c.type, c.field, c.data);
        ASSERT_NE(Dims, nullptr);
        EXPECT_EQ(DimsText(*Dims), c.dims);
        // The caller owns the returned collection, a separate object from the cell's own. A miss
        // gives an empty collection and not null, as the check above demands for each case.
        EXPECT_NE(Dims.get(), &Cell->Dimensions());
    }
}

TEST(CCCellData, DependencyIndexThroughTheSheet) {
    TCCCellData Sheet;
    TCCCell* A = AddCell(Sheet.Cells(), {Row("1"), Column("A")}, "", "1");
    TCCCell* B = AddCell(Sheet.Cells(), {Row("1"), Column("B")}, "=" + A->CC_GUID() + "*2");
    TCCCell* C = AddCell(Sheet.Cells(), {Row("1"), Column("C")}, "=" + B->CC_GUID());
    Sheet.syncCellRelations();
    EXPECT_EQ(Sheet.CellRelations().getDirectRelations(A->CC_GUID()), Lines({B->CC_GUID(), C->CC_GUID()}));

    C->SetFormula("=" + A->CC_GUID());
    // Refreshing one cell must also clear its old links. C used B before and uses A now: it has to
    // disappear from the dependents of B, and its reverse list shrinks to A.
    Sheet.syncCellRelations(*C);
    EXPECT_EQ(Sheet.CellRelations().getDirectRelations(B->CC_GUID()), "");
    EXPECT_EQ(Sheet.CellRelations().getReverseRelations(C->CC_GUID()), Lines({A->CC_GUID()}));
}

} // namespace
