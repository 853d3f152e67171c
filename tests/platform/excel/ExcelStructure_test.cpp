// The object model's structure: rows and columns inserted and deleted with
// names, formulas and live ranges following, AutoFill, clearing, widths,
// heights and locks.

#include "ExcelTestSupport.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace Excel;

// A calc sheet in small: data rows 5..8 named "Строки" with amounts 1..4 in
// F, the total row 10 named "Итого" summing them.
struct TCalcBook : TTestBook {
    // The amounts 1 to 4 in F5:F8 make the total 10, the number that later expectations start
    // from. G5 holds a relative formula, so tests can see references shift.
    TCalcBook() {
        Worksheet S = Sheet();
        S.Range("5:8").SetName("Строки");
        S.Range("10:10").SetName("Итого");
        S.Range("$F:$F").SetName("Сумма");
        for (int I = 0; I < 4; ++I)
            S.Cells(5 + I, 6).SetValue(I + 1);
        S.Range("$F:$F Итого").SetValue("=SUM($F:$F Строки)");
        S.Range("G5").SetFormula("=F5*2");
    }
    // The name is looked up anew at each call, so this reports where it points after an edit, and
    // raises if it points nowhere.
    std::string Where(const char* Name) const { return Sheet().Range(Name).Address(); }
    // The column is fixed as F, so this works only while the amounts stay there. Tests that move
    // columns spell out the new letter.
    double Total() const { return Sheet().Range("$F:$F Итого").Value().AsDouble(); }
};

class StructureTest : public ::testing::Test, public TCalcBook {};

TEST_F(StructureTest, InsertedAndDeletedRowsMoveNamesFormulasAndRanges) {
    struct Case {
        const char* name;
        const char* rows;
        bool insert;
        std::string lines;  // where "Строки" is afterwards
        std::string total;  // where "Итого" is
        int32_t count;      // rows of a live range of "Строки"
        double sum;
        std::string formula; // of the cell that was G5
    };
    // Inserting at row 6 falls inside "Строки" and stretches it to 5..9, while inserting at its
    // first row or just below it only moves what follows. Deleting row 6 drops the amount 2, so 10
    // becomes 8. Deleting 4:5 drops the 1, leaving 9, and moves old rows 6..8 up two to 4..6. An
    // empty formula marks that G5 itself was deleted.
    const Case cases[] = {
        {"insert inside", "6:6", true, "$5:$9", "$11:$11", 5, 10, "=F5*2"},
        {"insert at the first row", "5:6", true, "$7:$10", "$12:$12", 4, 10, "=F7*2"},
        {"insert just below", "9:9", true, "$5:$8", "$11:$11", 4, 10, "=F5*2"},
        {"delete inside", "6:6", false, "$5:$7", "$9:$9", 3, 8, "=F5*2"},
        {"delete the first rows", "4:5", false, "$4:$6", "$8:$8", 3, 9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new book for each row, since every case is stated against the starting layout and
        // edits would pile up.
        TCalcBook Fresh;
        // Both ranges are taken before the edit; the point is that handles already held follow the
        // cells.
        const Range Lines = Fresh.Sheet().Range("Строки").Rows();
        const Range G5 = Fresh.At("G5");
        const Range Rows = Fresh.Sheet().Range(c.rows).EntireRow();
        if (c.insert)
            Rows.Insert();
        else
            Rows.Delete();
        EXPECT_EQ(Fresh.Where("Строки"), c.lines);
        EXPECT_EQ(Fresh.Where("Итого"), c.total);
        EXPECT_EQ(Lines.Count(), c.count);
        EXPECT_EQ(Lines.Address(), c.lines);
        EXPECT_DOUBLE_EQ(Fresh.Total(), c.sum);
        if (c.formula.empty())
            EXPECT_THROW(G5.Address(), EOleError);
        else
            EXPECT_EQ(VarToStr(G5.Formula()), c.formula);
    }
}

// The name survives the loss of its cells and can still be listed, but resolving it raises. The
// total, found through its own name, which is still valid, takes on the reference error.
TEST_F(StructureTest, DeletingEveryRowOfANameLeavesItReferringToNothing) {
    Sheet().Range("5:8").Delete();
    EXPECT_THROW(Sheet().Range("Строки"), EOleError);
    EXPECT_EQ(Book().Names().Item("Строки").RefersTo(), "=#REF!");
    const Variant Sum = Sheet().Range("$F:$F Итого").Value();
    ASSERT_TRUE(VarIsError(Sum));
    EXPECT_EQ(Sum.ErrorCode(), xlErrRef);
}

TEST_F(StructureTest, ColumnsInsertedAndDeleted) {
    // A column before F moves the amounts to G and the doubled cell to H5. Deleting two blank
    // columns then brings the amounts to E, with the sum still 10.
    Sheet().Range("B1").EntireColumn().Insert();
    EXPECT_EQ(Where("Сумма"), "$G:$G");
    EXPECT_EQ(VarToStr(At("H5").Formula()), "=G5*2");
    EXPECT_EQ(VarToStr(At("G10").Formula()), "=SUM($G:$G Строки)");
    Sheet().Range("C:D").Delete();
    EXPECT_EQ(Where("Сумма"), "$E:$E");
    EXPECT_DOUBLE_EQ(Sheet().Range("$E:$E Итого").Value().AsDouble(), 10);
}

TEST_F(StructureTest, ALoopOverRowsSeesTheRangeShrinkAsRowsGo) {
    // Rows 6 and 8 carry IDs; the others go, as the row filler does it.
    At("A6").SetID("ROWSID=a");
    At("A8").SetID("ROWSID=b");
    const Range R = Sheet().Range("Строки").Rows();
    // Counting down means a deletion moves only rows already visited. Row 8 stays, 7 goes, 6
    // stays, 5 goes, leaving the amounts 2 + 4 = 6.
    for (int32_t I = R.Count(); I >= 1; --I) {
        const Range Row = R.Cells(I, 1).EntireRow();
        // The count is read live, so the last remaining row is never deleted; without it the name
        // would refer to nothing.
        if (Row.Cells(1, 1).ID().empty() && R.Count() > 1)
            Row.Delete();
    }
    EXPECT_EQ(R.Count(), 2);
    EXPECT_EQ(Where("Строки"), "$5:$6");
    EXPECT_EQ(At("A5").ID(), "ROWSID=a");
    EXPECT_EQ(At("A6").ID(), "ROWSID=b");
    EXPECT_DOUBLE_EQ(Total(), 6);
}

TEST_F(StructureTest, InsertedLinesTakeTheFormatsOfTheLineBefore) {
    At("E1").EntireColumn().SetColumnWidth(16.86);
    At("E5").SetLocked(false);
    // The new F copies column E cell by cell: the width, and the unlocked state of row 5 only.
    // Values are not copied, and the old F5 is now G5.
    At("F1").EntireColumn().Insert();
    EXPECT_DOUBLE_EQ(At("F1").ColumnWidth().AsDouble(), 16.86);
    EXPECT_FALSE(At("F5").Locked().AsBoolean());
    EXPECT_TRUE(At("F6").Locked().AsBoolean());
    EXPECT_TRUE(VarIsEmpty(At("F5").Value()));
    EXPECT_DOUBLE_EQ(At("G5").Value().AsDouble(), 1);

    At("A5").EntireRow().SetRowHeight(20);
    At("B5").SetLocked(false);
    // Both inserted rows take after row 5, not just the nearer one. B8 is the former B6 and keeps
    // its own lock.
    Sheet().Range("6:7").Insert();
    EXPECT_DOUBLE_EQ(At("A7").RowHeight().AsDouble(), 20);
    EXPECT_FALSE(At("B6").Locked().AsBoolean());
    EXPECT_FALSE(At("B7").Locked().AsBoolean());
    EXPECT_TRUE(At("B8").Locked().AsBoolean());
}

TEST_F(StructureTest, AutoFillCarriesFormulasAndFormatsAndKeepsIDs) {
    // A column: the one left of a new column is filled into it, then cleared.
    Worksheet S = Sheet();
    S.Range("G1").SetValue("'Заголовок");
    S.Range("G5:G8").SetLocked(false);
    const Range Prev = S.Cells(1, 7).EntireColumn();
    S.Cells(1, 8).EntireColumn().Insert();
    const Range N = S.Cells(1, 8).EntireColumn();
    N.Cells(1, 1).SetID("REFSID=x");
    Prev.SetColumnWidth(16.86);
    // The target has to contain the source, hence G and H together. Relative references shift by
    // one column, so "=F5*2" in G becomes "=G5*2" in H.
    Prev.AutoFill(S.Range(Prev, N));
    EXPECT_EQ(VarToStr(S.Range("H5").Formula()), "=G5*2");
    EXPECT_EQ(VarToStr(S.Range("H1").Value()), "Заголовок");
    EXPECT_EQ(S.Range("H1").ID(), "REFSID=x");
    EXPECT_DOUBLE_EQ(N.ColumnWidth().AsDouble(), 16.86);
    // Only contents go: the width, the locks taken from G and the ID of H1 stay.
    N.ClearContents();
    EXPECT_TRUE(VarIsEmpty(S.Range("H5").Value()));
    EXPECT_FALSE(S.Range("H5").Locked().AsBoolean());
    EXPECT_TRUE(S.Range("H9").Locked().AsBoolean());
    EXPECT_EQ(S.Range("H1").ID(), "REFSID=x");

    // Rows: the data rows' pattern repeats over rows appended below them.
    S.Range("H5").SetFormula("=ROW()");
    S.Range("H6").SetFormula("=F6+100");
    const Range R = S.Range("Строки").Rows();
    S.Range(S.Cells(9, 1), S.Cells(11, 1)).EntireRow().Insert();
    // Rows inserted just below a name do not join it, so it is defined again as 5..11. R still
    // covers 5..8 and serves as the source.
    S.Range(S.Cells(R.Row(), 1), S.Cells(11, 1)).EntireRow().SetName("Строки");
    // Four source rows repeat over three new ones: row 9 takes after 5, 10 after 6 and 11 after 7.
    // That is why G11 is empty, like G7, and F11 is 3.
    R.AutoFill(S.Range("Строки"));
    EXPECT_EQ(VarToStr(S.Range("G9").Formula()), "=F9*2");
    EXPECT_TRUE(VarIsEmpty(S.Range("G11").Value()));
    EXPECT_EQ(VarToStr(S.Range("H9").Formula()), "=ROW()");
    EXPECT_DOUBLE_EQ(S.Range("H9").Value().AsDouble(), 9);
    EXPECT_EQ(VarToStr(S.Range("H10").Formula()), "=F10+100");
    EXPECT_DOUBLE_EQ(S.Range("F11").Value().AsDouble(), 3); // constants are copied
    EXPECT_THROW(R.AutoFill(S.Range("B2:C3")), EOleError);
}

TEST_F(StructureTest, ClearContentsKeepsFormatsAndIDs) {
    At("F5").SetLocked(false);
    At("F5").SetID("ROWSID=1");
    // Clearing F5 and F6 removes 1 and 2 from the sum and leaves 3 + 4 = 7.
    At("F5:F6").ClearContents();
    EXPECT_TRUE(VarIsEmpty(At("F5").Value()));
    EXPECT_FALSE(At("F5").Locked().AsBoolean());
    EXPECT_EQ(At("F5").ID(), "ROWSID=1");
    EXPECT_DOUBLE_EQ(Total(), 7);
}

TEST_F(StructureTest, WidthsHeightsAndHiding) {
    const Range E = At("E1").EntireColumn();
    EXPECT_DOUBLE_EQ(E.ColumnWidth().AsDouble(), 8.43);
    E.SetColumnWidth(16.86);
    EXPECT_DOUBLE_EQ(E.ColumnWidth().AsDouble(), 16.86);
    // D keeps the default width and E does not, so there is no common answer and the result is
    // Null.
    EXPECT_TRUE(VarIsNull(At("D1:E1").ColumnWidth()));
    // Hiding and zero width are one state: zero hides the column and a later positive width shows
    // it again.
    E.SetColumnWidth(0);
    EXPECT_TRUE(E.Hidden().AsBoolean());
    EXPECT_DOUBLE_EQ(E.ColumnWidth().AsDouble(), 0);
    E.SetColumnWidth(12);
    EXPECT_FALSE(E.Hidden().AsBoolean());
    EXPECT_THROW(E.SetColumnWidth(256), EOleError);

    const Range Row = At("A7").EntireRow();
    EXPECT_DOUBLE_EQ(Row.RowHeight().AsDouble(), 15);
    Row.SetRowHeight(0);
    EXPECT_TRUE(Row.Hidden().AsBoolean());
    Row.SetRowHeight(30.75);
    EXPECT_DOUBLE_EQ(Row.RowHeight().AsDouble(), 30.75);
    // The row is empty, so fitting returns it to the default height of 15.
    Row.AutoFit();
    EXPECT_DOUBLE_EQ(Row.RowHeight().AsDouble(), 15);
    // Hidden is answered for entire rows or columns only; a single cell raises.
    EXPECT_THROW(At("A7").Hidden(), EOleError);

    At("K3").SetValue("Очень длинный заголовок колонки");
    At("K1").EntireColumn().AutoFit();
    // The heading has 31 characters. Only a lower bound is checked, which leaves room for how the
    // text is measured.
    EXPECT_GT(At("K1").ColumnWidth().AsDouble(), 30);

    Reload();
    EXPECT_DOUBLE_EQ(At("E1").ColumnWidth().AsDouble(), 12);
    EXPECT_DOUBLE_EQ(At("A7").RowHeight().AsDouble(), 15);
}

TEST_F(StructureTest, LocksOfRangesDownToTheGridsEndAndOfTheWholeSheet) {
    Sheet().Cells().SetLocked(false);
    EXPECT_FALSE(Sheet().Cells().Locked().AsBoolean());
    // The lock runs to the last row of the grid over a sheet that was unlocked as a whole, so the
    // narrower, later setting must win.
    Sheet().Range(Sheet().Cells(5, 6), Sheet().Cells(65536, 6)).SetLocked(true);
    struct Case {
        const char* cell;
        bool locked;
    };
    const Case cases[] = {{"F4", false}, {"F5", true}, {"F6", true}, {"F65536", true},
                          {"G100", false}, {"E100", false}, {"A1", false}};
    // The first round checks the book in memory and the second the same cells after saving and
    // loading.
    for (int Round = 0; Round < 2; ++Round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.cell) + (Round ? " after reloading" : ""));
            EXPECT_EQ(At(c.cell).Locked().AsBoolean(), c.locked);
        }
        // F1 to F4 are unlocked and F5 to F10 locked, so the range has no single answer.
        EXPECT_TRUE(VarIsNull(At("F1:F10").Locked()));
        Reload();
    }
}

} // namespace
