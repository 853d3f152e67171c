/*
 * Checks two kinds of special cells in a sheet: named parameters of the extra section, and footer
 * cells that total a column. Parameters are added, changed and deleted by name, and the tests
 * follow the cells, their relation numbers and the amount coordinates together, since these must
 * stay in step. Footer tests first let the sheet create missing totals, then build the footer
 * relations, and only then look totals up by field name. Cells added directly to the list need the
 * sync calls before lookups by name or field.
 */
#include "Analysis/CCCellData_Object.h"

#include "Analysis/CCErrors.h"
#include "tests/Analysis/CCSheetBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace sheet_test;

namespace {

// The relation numbers of the parameters, in relation order, as name=number.
std::vector<std::string> Numbers(const TCCCellData& Sheet) {
    std::vector<std::string> Result;
    for (int32_t I = 0; I < Sheet.Relations().Count(); ++I) {
        const TCCRelation* R = Sheet.Relations().Get(I);
        // Relations of other cell types share this list and are skipped, so the result has
        // parameters only and GetExtraSectionDimension is called just for their cells.
        if (R->CellType() != ctExtraSection)
            continue;
        Result.push_back(R->Cell()->Dimensions().GetExtraSectionDimension()->Value() + "=" + R->Data_ID());
    }
    return Result;
}

// Returns 0 when the action does not throw. Exceptions of other types pass through and fail the
// test. Data is written only when an exception is caught, so otherwise it keeps the text of an
// earlier call.
int32_t ErrorCodeOf(const std::function<void()>& Action, std::string* Data = nullptr) {
    try {
        Action();
    } catch (const TCCException& E) {
        if (Data)
            *Data = E.Data();
        return E.ErrorCode();
    }
    return 0;
}

TEST(SheetExtraSection, AddChangeDelete) {
    for (const bool WithSection : {true, false}) {
        SCOPED_TRACE(WithSection ? "sheet with an extra-section dimension" : "sheet without one");
        TCCCellData Sheet;
        AddDimensions(Sheet.SheetDimensions(), {{"Строка", kRow, "", 1}});
        if (WithSection)
            AddDimensions(Sheet.SheetDimensions(), {{"Константы", kExtraSection, "", 3}});
        EXPECT_EQ(Sheet.isExtraSectionCellTable(), WithSection);
        // This ordinary cell takes index 0, so the three parameters stand at indexes 1 to 3 and
        // the cell count reaches 4.
        AddCell(Sheet.Cells(), {Row("1"), Column("A")});

        TCCDimension* D = Sheet.AddExtraSectionCell("Ставка", "1");
        ASSERT_NE(D, nullptr);
        // The new cell uses the sheet's own extra-section dimension name if there is one, and a
        // built-in name otherwise.
        EXPECT_EQ(D->Name(), WithSection ? "Константы" : "Блок констант");
        EXPECT_EQ(D->DimensionID(), "5");
        EXPECT_EQ(D->Value(), "Ставка");
        Sheet.AddExtraSectionCell("Коэффициент", "2");
        Sheet.AddExtraSectionCell("Норматив", "3");
        ASSERT_EQ(Sheet.Cells().Count(), 4);
        const TCCCell* Rate = Sheet.Cells().Get(1);
        // The row dimension comes with the sheet's own value.
        EXPECT_NE(Rate->Dimensions().findByName("Строка"), nullptr);
        EXPECT_EQ(Numbers(Sheet), (std::vector<std::string>{"Ставка=1", "Коэффициент=2", "Норматив=3"}));
        // Amount coordinates are made only for a sheet that has the extra-section dimension: one
        // per parameter, so 3 or 0.
        EXPECT_EQ(Sheet.AmountCoords().Count(), WithSection ? 3 : 0);
        if (WithSection) {
            EXPECT_EQ(Sheet.AmountCoords().Get(0)->Lines(), "Константы=Ставка");
            EXPECT_TRUE(Sheet.AmountCoords().Get(0)->Templated());
            EXPECT_EQ(Sheet.AmountCoords().Get(0)->FieldName(), "");
        }

        // A name just added is found again, whatever the sheet's dimensions.
        std::string Data;
        EXPECT_EQ(ErrorCodeOf([&] { Sheet.AddExtraSectionCell("Ставка", "9"); }, &Data), 1091);
        EXPECT_EQ(Data, "Ставка");
        Sheet.SetNewExtraSectionValue("Коэффициент", "1,5");
        EXPECT_EQ(Sheet.Cells().Get(2)->Amount(), "1,5");
        // Setting a value under an unknown name is silently ignored, whereas deleting an unknown
        // name raises error 1101.
        EXPECT_NO_THROW(Sheet.SetNewExtraSectionValue("Нет такого", "1"));

        // Deleting the second of three parameters closes the gap: "Норматив" moves from number 3
        // to 2, and its coordinate entry count drops from 3 to 2 where coordinates exist.
        Sheet.DeleteExtraSectionCell("Коэффициент");
        EXPECT_EQ(Sheet.Cells().Count(), 3);
        EXPECT_EQ(Numbers(Sheet), (std::vector<std::string>{"Ставка=1", "Норматив=2"}));
        EXPECT_EQ(Sheet.AmountCoords().Count(), WithSection ? 2 : 0);
        EXPECT_EQ(ErrorCodeOf([&] { Sheet.DeleteExtraSectionCell("Коэффициент"); }, &Data), 1101);
        EXPECT_EQ(Data, "Коэффициент");
        // The name is free again.
        EXPECT_NO_THROW(Sheet.AddExtraSectionCell("Коэффициент", "3"));
    }
}

TEST(SheetExtraSection, NameRequired) {
    TCCCellData Sheet;
    EXPECT_EQ(ErrorCodeOf([&] { Sheet.AddExtraSectionCell("", "1"); }), 1201);
    EXPECT_EQ(Sheet.Cells().Count(), 0);
}

// Numbers follow the position in the cell list, not the name or the amount. "Б" stands first and
// gets 1, "А" gets 2, and the ordinary cell between them uses up no number.
TEST(SheetExtraSection, IndexFollowsTheCells) {
    TCCCellData Sheet;
    AddDimensions(Sheet.SheetDimensions(), {Constant("")});
    AddCell(Sheet.Cells(), {Constant("Б")}, "", "2");
    AddCell(Sheet.Cells(), {Row("1"), Column("A")});
    AddCell(Sheet.Cells(), {Constant("А")}, "", "1");
    // These cells were put in the list directly, so both calls are needed to make the name lookup
    // and the relations aware of them.
    Sheet.syncExtraSectionCells();
    Sheet.syncExtraRelations();
    EXPECT_EQ(Numbers(Sheet), (std::vector<std::string>{"Б=1", "А=2"}));
    Sheet.SetNewExtraSectionValue("А", "5");
    EXPECT_EQ(Sheet.Cells().Get(2)->Amount(), "5");
}

TEST(SheetFooter, MissingTotalsAreCreated) {
    TCCCellData Sheet;
    AddDimensions(Sheet.SheetDimensions(), {{"Итого", kTotal, "", 4}});
    EXPECT_TRUE(Sheet.isTotalCellTable());
    const TCCCell* A1 = AddCell(Sheet.Cells(), {Row("1"), Column("A")});
    AddCell(Sheet.Cells(), {Row("2"), Column("A")});
    const TCCCell* B1 = AddCell(Sheet.Cells(), {Row("1"), Column("B")});
    AddCell(Sheet.Cells(), {Row("2"), Column("B")});
    // Column B has its total already.
    AddCell(Sheet.Cells(), {Column("B"), {"Итого", kTotal, "1", 4}}, "SUM(COLUMN(Z))", "3");

    Sheet.syncFooterCells();
    // Five cells were given and only column A lacks a total, so one is added at index 5. Its
    // formula refers to A1, the column's first cell.
    ASSERT_EQ(Sheet.Cells().Count(), 6);
    const TCCCell* Total = Sheet.Cells().Get(5);
    EXPECT_EQ(DimsText(Total->Dimensions()), "Колонка=A;Итого=1");
    EXPECT_EQ(Total->Dimensions().findByName("Итого")->DimensionID(), "6");
    EXPECT_EQ(Total->Formula(), "SUM(COLUMN(" + A1->CC_GUID() + "))");
    EXPECT_EQ(Total->Amount(), "0");
    // A second run finds both totals present and must add nothing.
    Sheet.syncFooterCells();
    EXPECT_EQ(Sheet.Cells().Count(), 6);

    Sheet.syncFooterCellsRelations();
    const std::string FieldA = A1->Dimensions().ColDims().getFieldName();
    const std::string FieldB = B1->Dimensions().ColDims().getFieldName();
    TCCCell* Found = nullptr;
    EXPECT_TRUE(Sheet.GetFooterCell(FieldA, Found, 0));
    EXPECT_EQ(Found, Total);
    EXPECT_TRUE(Sheet.GetFooterCell(FieldB, Found, 0));
    EXPECT_EQ(Found, Sheet.Cells().Get(4));
    // The last argument counts from 0 and column B has a single total, so 1 finds nothing. The
    // output pointer is then cleared and does not keep the total found before.
    EXPECT_FALSE(Sheet.GetFooterCell(FieldB, Found, 1));
    EXPECT_EQ(Found, nullptr);
    EXPECT_FALSE(Sheet.GetFooterCell("FC_NONE", Found, 0));
}

TEST(SheetFooter, SeveralFooterRowsAndDefaultNames) {
    TCCCellData Sheet;
    const TCCCell* A1 = AddCell(Sheet.Cells(), {Row("1"), Column("A")});
    AddCell(Sheet.Cells(), {Column("A"), Total("2")});
    Sheet.syncFooterCells();
    EXPECT_EQ(Sheet.Cells().Count(), 2); // no total dimension: nothing made

    // Footer is built from the cells as they stand now, with one total for column A in footer row
    // 2. Asked for 3 footer rows, the call creates just rows 1 and 3, and the count goes from 2 to
    // 4.
    const TCCFooterRelations Footer(&Sheet.Cells());
    Sheet.syncFooterCell(*A1, A1->Dimensions().ColDims().getFieldName(), 3, Footer, "Итог", "6");
    ASSERT_EQ(Sheet.Cells().Count(), 4);
    EXPECT_EQ(DimsText(Sheet.Cells().Get(2)->Dimensions()), "Колонка=A;Итог=1");
    EXPECT_EQ(DimsText(Sheet.Cells().Get(3)->Dimensions()), "Колонка=A;Итог=3");
}

} // namespace
