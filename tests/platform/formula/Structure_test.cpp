/*
 * Checks that formulas, values, names, formats and tracked ranges stay with their cells when rows
 * or columns are inserted, deleted or copied. A test lays out a sheet, changes its structure and
 * then reads back formula text, recalculated values and name definitions. Two numberings meet
 * here: A1 text counts from one, while the sheet's methods and {row, column} pairs count from
 * zero, so row 3 is passed as 2. Outside the two table tests, steps build on the layout left by
 * earlier ones, so moving a step changes the addresses expected after it.
 */
#include "FormulaTestSupport.h"

#include "platform/rtl/Exceptions.h"

namespace calc {
namespace {

using Kind = StructureChange::Kind;

struct AdjustCase {
    const char* name;
    const char* before; // the formula of Лист1!Z100, reading Лист1 and Лист2
    Kind what;
    int32_t first; // one-based row or column, as the spreadsheet numbers them
    int32_t count;
    // Expected text once the change is made, read from wherever the formula's own cell has gone.
    const char* after;
};

// Inserting at a range's first row moves it, inserting further inside stretches it, and inserting
// just below leaves it alone. A range pushed past the last row is cut to fit, but a single cell
// pushed off becomes #REF!. When a deletion covers the top of a range, the survivors close up:
// A3:A9 without rows 2 to 4 keeps five rows and becomes A2:A6. Whole columns ignore row changes
// and whole rows ignore column changes. The name "Строки" is not defined in these books, and its
// text must still be kept.
TEST(StructureTest, FormulasFollowInsertedAndDeletedLines) {
    const AdjustCase cases[] = {
        {"row inserted above moves down", "=A5+$A$5", Kind::InsertRows, 3, 2, "=A7+$A$7"},
        {"row inserted below leaves it", "=A5", Kind::InsertRows, 6, 1, "=A5"},
        {"inside a range makes it taller", "=SUM(A2:A5)", Kind::InsertRows, 3, 2, "=SUM(A2:A7)"},
        {"at its first row moves it", "=SUM(A2:A5)", Kind::InsertRows, 2, 1, "=SUM(A3:A6)"},
        {"just below it leaves it", "=SUM(A2:A5)", Kind::InsertRows, 6, 1, "=SUM(A2:A5)"},
        {"whole columns keep every row", "=SUM($F:$F Строки)", Kind::InsertRows, 1, 5,
         "=SUM($F:$F Строки)"},
        {"whole rows move", "=SUM(3:5)", Kind::InsertRows, 1, 1, "=SUM(4:6)"},
        {"a range to the last row stays there", "=SUM(A5:A65535)", Kind::InsertRows, 10, 3,
         "=SUM(A5:A65536)"},
        {"pushed off the grid", "=A65536", Kind::InsertRows, 1, 1, "=#REF!"},
        {"deleted cell", "=A5+1", Kind::DeleteRows, 5, 1, "=#REF!+1"},
        {"deleted below moves up", "=A5", Kind::DeleteRows, 2, 2, "=A3"},
        {"deleted inside shrinks", "=SUM(A2:A9)", Kind::DeleteRows, 4, 3, "=SUM(A2:A6)"},
        {"deleted over its top", "=SUM(A3:A9)", Kind::DeleteRows, 2, 3, "=SUM(A2:A6)"},
        {"deleted over its bottom", "=SUM(A3:A9)", Kind::DeleteRows, 8, 5, "=SUM(A3:A7)"},
        {"all of it deleted", "=SUM(A3:B4)", Kind::DeleteRows, 2, 5, "=SUM(#REF!)"},
        {"whole columns lose no rows", "=SUM(F:F)", Kind::DeleteRows, 2, 5, "=SUM(F:F)"},
        {"deleted whole row", "=SUM(3:3)*2", Kind::DeleteRows, 3, 1, "=SUM(#REF!)*2"},
        {"column inserted", "=B2+$C$3+SUM(B:C)", Kind::InsertColumns, 2, 1, "=C2+$D$3+SUM(C:D)"},
        {"column deleted", "=C2+SUM(B2:D2)+SUM(B:D)", Kind::DeleteColumns, 3, 1,
         "=#REF!+SUM(B2:C2)+SUM(B:C)"},
        {"whole rows keep every column", "=SUM(2:2)", Kind::DeleteColumns, 1, 3, "=SUM(2:2)"},
        {"other sheet untouched", "=Лист2!A5+A5", Kind::InsertRows, 1, 1, "=Лист2!A5+A6"},
        {"references to it from another sheet", "=Лист1!A5", Kind::DeleteRows, 1, 2, "=Лист1!A3"},
        {"intersection with a deleted row", "=SUM(A:D 5:5)", Kind::DeleteRows, 5, 1,
         "=SUM(A:D #REF!)"},
    };
    for (const AdjustCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new book for each case keeps one change from shifting the next case's cells.
        Workbook book;
        Sheet& s = book.AddSheet("Лист1");
        book.AddSheet("Лист2");
        s.SetFormula(At("Z100"), c.before);
        // The table counts lines from one and StructureChange from zero.
        StructureChange change{s.Id(), c.what, c.first - 1, c.count};
        const bool rows = change.OnRows();
        switch (c.what) {
        case Kind::InsertRows:
            s.InsertRows(c.first - 1, c.count);
            break;
        case Kind::DeleteRows:
            s.DeleteRows(c.first - 1, c.count);
            break;
        case Kind::InsertColumns:
            s.InsertColumns(c.first - 1, c.count);
            break;
        case Kind::DeleteColumns:
            s.DeleteColumns(c.first - 1, c.count);
            break;
        }
        // The formula's own cell moves as well: two rows inserted at row 3 take it from Z100 to
        // Z102. The result is dereferenced unchecked, so no case may delete row 100 or column Z.
        const CellAddress moved = *AdjustCell(At("Z100"), change);
        EXPECT_EQ(s.FormulaText(moved), c.after) << (rows ? "rows" : "columns");
    }
}

TEST(StructureTest, ValuesMoveWithTheirCells) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    for (int r = 0; r < 5; ++r)
        s.SetValue({r, 0}, Num(r + 1));
    s.SetFormula(At("B1"), "=SUM(A1:A5)");
    // Has no reference to adjust, so only its own position can change the result.
    s.SetFormula(At("B2"), "=ROW()*10");
    s.SetFormula(At("C1"), "=COUNT(A:A)");
    s.SetID(At("A3"), "ROWSID=3");
    s.SetStyle(At("A3"), 7);
    s.SetRowFormat(2, {15, false, 0});
    EXPECT_EQ(s.GetValue(At("B1")), Num(15));
    EXPECT_EQ(s.GetValue(At("B2")), Num(20));

    // The new rows become 2 and 3, and everything from the old row 2 down moves by two: A3 to A5,
    // B2 to B4, the format at index 2 to index 4.
    s.InsertRows(1, 2);
    EXPECT_EQ(s.GetValue(At("A5")), Num(3));
    EXPECT_EQ(s.Attributes(At("A5")).ID, "ROWSID=3");
    EXPECT_EQ(s.Attributes(At("A5")).Style, 7u);
    EXPECT_EQ(s.RowFormat(4).Size, 15);
    EXPECT_TRUE(s.RowFormat(2).IsDefault());
    EXPECT_EQ(s.FormulaText(At("B1")), "=SUM(A1:A7)");
    EXPECT_EQ(s.GetValue(At("B4")), Num(40)) << "ROW() follows its cell";
    // A2 is one of the new blank rows inside the stretched A1:A7, so the sum grows from 15 to 115.
    s.SetValue(At("A2"), Num(100));
    EXPECT_EQ(s.GetValue(At("B1")), Num(115));

    // Rows 1 to 3 go, and the sum in B1 and the count in C1 with them. The ROW() formula moves
    // from B4 up to B1 and gives 1*10.
    s.DeleteRows(0, 3);
    EXPECT_EQ(s.FormulaText(At("B1")), "=ROW()*10");
    EXPECT_EQ(s.GetValue(At("B1")), Num(10));
    EXPECT_FALSE(s.HasFormula(At("C1"))) << "deleted with its row";
    EXPECT_EQ(s.GetValue(At("A2")), Num(3));
    EXPECT_EQ(s.Attributes(At("A2")).ID, "ROWSID=3");
}

TEST(StructureTest, WholeColumnReadsFollowDeletedRows) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    for (int r = 0; r < 5; ++r)
        s.SetValue({r, 0}, Num(r + 1));
    s.SetFormula(At("C1"), "=SUM(A:A)");
    s.SetFormula(At("C2"), "=INDEX(A:A,2)");
    EXPECT_EQ(s.GetValue(At("C1")), Num(15));
    // The text A:A does not change here, but the cells behind it do: the 3 is gone, so the sum
    // must drop from 15 to 12.
    s.DeleteRows(2, 1);
    EXPECT_EQ(s.GetValue(At("C1")), Num(12));
    // Column A now reads blank, 1, 2, 4, 5, so its second cell holds 1. The formula itself has
    // moved from C2 to C3.
    s.InsertRows(0, 1);
    EXPECT_EQ(s.GetValue(At("C3")), Num(1)) << "INDEX(A:A,2) is another cell now";
}

TEST(StructureTest, NamesAndLiveRangesFollow) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    // A calc sheet's layout: header row 2, rows 3..5, total row 6, a column name.
    book.DefineName("Заголовок", Area{s.Id(), Rng("A2:IV2")});
    book.DefineName("Строки", Area{s.Id(), Rng("A3:IV5")});
    book.DefineName("Итого", Area{s.Id(), Rng("A6:IV6")});
    // Ends at the last row of the grid, so rows inserted within it leave both ends where they are.
    book.DefineName("CALCULATED1", Area{s.Id(), Rng("F2:F65536")});
    // Defined for this sheet only, so it is looked up below with the sheet's id instead of
    // NoSheet.
    book.DefineName("Сумма", "=Лист1!$E$3:$E$5", Notation::English(), s.Id());
    // Tracked ranges have no name, but must follow the same changes as the names do.
    LiveRange rows = book.Track({s.Id(), Rng("A3:IV5")});
    LiveRange cell = book.Track({s.Id(), Rng("F4")});
    for (int r = 2; r < 5; ++r)
        s.SetValue({r, 5}, Num(r));
    // The intersection is F3:F5, holding 2+3+4 = 9. It leaves out F6, so the total does not read
    // itself although $F:$F contains it.
    s.SetFormula(At("F6"), "=SUM($F:$F Строки)");
    EXPECT_EQ(s.GetValue(At("F6")), Num(9));

    s.InsertRows(5, 2); // below the rows: nothing grows
    EXPECT_EQ(*book.NameDefinition("Строки", NoSheet), "=Лист1!$3:$5");
    EXPECT_EQ(*book.NameDefinition("Итого", NoSheet), "=Лист1!$8:$8");
    EXPECT_EQ(rows.Range(), Rng("A3:IV5"));

    s.InsertRows(3, 1); // inside: the rows grow, the total moves
    EXPECT_EQ(*book.NameDefinition("Строки", NoSheet), "=Лист1!$3:$6");
    EXPECT_EQ(*book.NameDefinition("Итого", NoSheet), "=Лист1!$9:$9");
    EXPECT_EQ(*book.NameDefinition("Сумма", s.Id()), "=Лист1!$E$3:$E$6");
    EXPECT_EQ(*book.NameDefinition("CALCULATED1", NoSheet), "=Лист1!$F$2:$F$65536");
    EXPECT_EQ(rows.Range(), Rng("A3:IV6"));
    EXPECT_EQ(cell.Range(), Rng("F5"));
    // F4 is the newly inserted row, and the tracked cell has moved on to F5. The total, now in F9,
    // must take in the new value: 9+10 = 19.
    s.SetValue(At("F4"), Num(10));
    EXPECT_EQ(s.GetValue(At("F9")), Num(19));

    // The fill loop: delete rows of "Строки" from the last, re-reading the count.
    for (int i = rows.Range().RowCount(); i >= 1; --i)
        if (rows.Range().RowCount() > 1)
            s.DeleteRows(rows.Range().FirstRow + i - 1, 1);
    // The range had four rows, 3 to 6. The passes for i = 4, 3 and 2 deleted rows 6, 5 and 4, and
    // the last pass stopped at the row-count check, so row 3 remains and the total has come up
    // from row 9 to row 6.
    EXPECT_EQ(rows.Range(), Rng("A3:IV3"));
    EXPECT_EQ(*book.NameDefinition("Строки", NoSheet), "=Лист1!$3:$3");
    EXPECT_EQ(*book.NameDefinition("Итого", NoSheet), "=Лист1!$6:$6");
    // Its row 5 went in the second pass. From then on IsValid() tells that the cell is gone, since
    // Range() still returns an address.
    EXPECT_FALSE(cell.IsValid());
    EXPECT_EQ(cell.Range(), Rng("F5")) << "keeps what it last was";
    EXPECT_EQ(s.GetValue(At("F6")), Num(2));

    // With its last row deleted the name stays defined as #REF! but resolves to nothing, and the
    // total that uses it shows the error.
    s.DeleteRows(2, 1);
    EXPECT_FALSE(rows.IsValid());
    EXPECT_EQ(*book.NameDefinition("Строки", NoSheet), "=#REF!");
    EXPECT_EQ(s.GetValue(At("F5")), Err(ErrorValue::Ref));
    EXPECT_FALSE(book.ResolveName("Строки", s.Id()));
}

TEST(StructureTest, RefColumnsInsertedRightOfTheAmount) {
    Workbook book;
    Sheet& s = book.AddSheet("Расчет");
    book.DefineName("Заголовок", Area{s.Id(), Rng("A1:IV1")});
    book.DefineName("Строки", Area{s.Id(), Rng("A2:IV4")});
    book.DefineName("Итого", Area{s.Id(), Rng("A5:IV5")});
    book.DefineName("Сумма", Area{s.Id(), Rng("C:C")});
    s.SetFormula(At("D5"), "=SUM($D:$D Строки)");
    for (int r = 1; r < 4; ++r) {
        s.SetValue({r, 2}, Num(r * 100));
        s.SetValue({r, 3}, Num(r));
    }
    EXPECT_EQ(s.GetValue(At("D5")), Num(6));
    // A reference column goes right of "Сумма" and gets its numbered name and total.
    const int32_t c = (*book.ResolveName("Сумма", s.Id()))[0].Range.FirstColumn;
    // c is the zero-based column of "Сумма", 2 for C, so the new column comes in at index 3, which
    // is D. The old D with its total formula moves to E.
    s.InsertColumns(c + 1, 1);
    const int32_t n = c + 1;
    // Spelled out from the first row to the last, the range is the same as a whole column, and the
    // definition prints as $D:$D.
    book.DefineName("CALCULATED1", Area{s.Id(), {0, n, MaxRows - 1, n}});
    // Intersecting the column with the total row finds the cell for the new total, D5, without
    // counting rows.
    auto total = book.ResolveReference(AddressText(RangeAddress::Columns(n, n)) + " Итого", s.Id());
    // ASSERT rather than EXPECT, because the lines below dereference total and read its first
    // area.
    ASSERT_TRUE(total);
    ASSERT_EQ(total->size(), 1u);
    EXPECT_EQ((*total)[0].Range, Rng("D5"));
    s.SetFormula((*total)[0].Range.TopLeft(),
                 "=SUM(" + AddressText(RangeAddress::Columns(n, n)) + " Строки)");
    s.SetValue(At("D3"), Num(7));
    EXPECT_EQ(s.FormulaText(At("D5")), "=SUM($D:$D Строки)");
    EXPECT_EQ(s.GetValue(At("D5")), Num(7));
    EXPECT_EQ(s.FormulaText(At("E5")), "=SUM($E:$E Строки)") << "the old column moved right";
    EXPECT_EQ(s.GetValue(At("E5")), Num(6));
    EXPECT_EQ(*book.NameDefinition("CALCULATED1", NoSheet), "=Расчет!$D:$D");
    // The name loses its column and becomes #REF!. The older total returns from E5 to D5, and its
    // text goes from $E:$E back to $D:$D, so it looks the same as the formula just deleted.
    s.DeleteColumns(n, 1);
    EXPECT_EQ(*book.NameDefinition("CALCULATED1", NoSheet), "=#REF!");
    EXPECT_EQ(s.FormulaText(At("D5")), "=SUM($D:$D Строки)");
}

// A cell with a value at the grid's edge blocks an insertion, while one with only a format does
// not. The refusal must come before anything moves, which is why A65536 is read again after the
// exception.
TEST(StructureTest, InsertingRefusesToPushContentOffTheGrid) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    s.SetValue(At("A65536"), Num(1));
    s.SetStyle(At("B65535"), 3);
    try {
        s.InsertRows(0, 1);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Невозможно вставить строки: ячейки с данными вышли бы за пределы листа");
    }
    EXPECT_EQ(s.GetValue(At("A65536")), Num(1)) << "nothing moved";
    s.ClearContents(Rng("A65536"));
    // Now that A65536 is empty the insertion goes through, and the style moves from B65535 to the
    // last row.
    s.InsertRows(0, 1);
    EXPECT_EQ(s.Attributes(At("B65536")).Style, 3u);
    s.InsertRows(0, 1);
    EXPECT_EQ(s.UsedRange(), std::nullopt) << "a format pushed off is dropped";
    // IV is the last column, so a value there blocks inserting columns in the same way.
    s.SetValue(At("IV1"), Num(1));
    EXPECT_THROW(s.InsertColumns(3, 1), Exception);
    EXPECT_THROW(s.InsertRows(MaxRows, 1), Exception);
    // Only six rows are left from index 65530, so a count of 100 must be cut short instead of
    // refused.
    s.DeleteRows(65530, 100); // to the end of the grid
}

TEST(StructureTest, ListenersHearEveryChange) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    std::vector<StructureChange> heard;
    const int id = book.AddStructureListener([&](const StructureChange& c) { heard.push_back(c); });
    s.InsertColumns(2, 3);
    s.DeleteRows(65530, 100);
    // The insertion after this must not be heard, so the list stays at two changes.
    book.RemoveStructureListener(id);
    s.InsertRows(1, 1);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].What, Kind::InsertColumns);
    EXPECT_EQ(heard[0].First, 2);
    EXPECT_EQ(heard[0].Count, 3);
    // Listeners get the count actually applied: 65536-65530 = 6, not the 100 asked for.
    EXPECT_EQ(heard[1].Count, 6) << "clipped to the grid";
}

// Tests the address arithmetic alone, with no workbook. Here first is already zero-based:
// inserting at index 3 means before row 4, inside B3:C4, so the range grows to B3:C6, whereas
// index 4 is just below it and changes nothing.
TEST(StructureTest, AdjustRangeRules) {
    struct Case {
        const char* name;
        const char* range;
        Kind what;
        int32_t first; // zero-based
        int32_t count;
        const char* expected; // "" when gone
    };
    const Case cases[] = {
        {"insert above", "B3:C4", Kind::InsertRows, 0, 2, "B5:C6"},
        {"insert inside", "B3:C4", Kind::InsertRows, 3, 2, "B3:C6"},
        {"insert below", "B3:C4", Kind::InsertRows, 4, 2, "B3:C4"},
        {"insert left", "B3:C4", Kind::InsertColumns, 0, 1, "C3:D4"},
        {"delete all", "B3:C4", Kind::DeleteRows, 1, 5, ""},
        {"delete part", "B3:C6", Kind::DeleteRows, 3, 2, "B3:C4"},
        {"whole columns on rows", "B:C", Kind::DeleteRows, 0, 10, "B:C"},
        {"whole columns on columns", "B:C", Kind::DeleteColumns, 1, 1, "B:B"},
        {"whole rows on columns", "3:4", Kind::InsertColumns, 0, 10, "3:4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = AdjustRange(Rng(c.range), {0, c.what, c.first, c.count});
        // An empty expected text means the whole range was deleted and no address comes back.
        if (*c.expected == 0)
            EXPECT_FALSE(r);
        else
            EXPECT_EQ(r, Rng(c.expected));
    }
}

TEST(StructureTest, CopyingMovesRelativeReferences) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    Sheet& other = book.AddSheet("Лист2");
    s.SetValue(At("A1"), Num(1));
    s.SetValue(At("A2"), Num(2));
    s.SetFormula(At("B1"), "=A1*$C$1+A$1");
    s.SetValue(At("C1"), Num(10));
    s.SetStyle(At("B1"), 5);
    // One row down, A1 becomes A2, while $C$1 and the row of A$1 stay fixed: 2*10+1 = 21. The
    // style is copied along.
    s.CopyCell(At("B1"), At("B2"));
    EXPECT_EQ(s.FormulaText(At("B2")), "=A2*$C$1+A$1");
    EXPECT_EQ(s.GetValue(At("B2")), Num(21));
    EXPECT_EQ(s.Attributes(At("B2")).Style, 5u);
    // One column to the left of A there is nothing, so both references to column A turn into
    // #REF!, even A$1, whose column is relative. $C$1 is unaffected.
    s.CopyCell(At("B1"), At("A1"));
    EXPECT_EQ(s.FormulaText(At("A1")), "=#REF!*$C$1+#REF!") << "moved off the grid";
    // The target has the same address, so nothing shifts, and references without a sheet name now
    // read the sheet they were copied to.
    other.CopyCell(s, At("B2"), At("B2"));
    EXPECT_EQ(other.FormulaText(At("B2")), "=A2*$C$1+A$1") << "reads its own sheet";
    // Copying a blank cell is not a no-op: it removes the target's formula and style.
    s.CopyCell(At("Z9"), At("B2"));
    EXPECT_FALSE(s.HasFormula(At("B2")));
    EXPECT_TRUE(s.Attributes(At("B2")).IsDefault()) << "a blank cell copies blank";
}

TEST(StructureTest, CopySheetIntoAnotherWorkbook) {
    Workbook templ;
    Sheet& t = templ.AddSheet("Шаблон");
    templ.AddSheet("Справка").SetValue(At("A1"), Num(5));
    templ.DefineName("РасчетныйЛист", "=Шаблон!$A$1", Notation::English(), t.Id());
    templ.DefineName("Строки", Area{t.Id(), Rng("A2:IV3")});
    t.SetValue(At("A2"), Num(2));
    // Mixes three kinds of reference that copying treats differently: the copied sheet by name, a
    // workbook-level name, and another sheet that stays behind.
    t.SetFormula(At("B2"), "=SUM(Шаблон!A2,Строки A:A,Справка!A1)");
    t.SetID(At("A2"), "ROWSID=7");
    t.SetColumnFormat(1, {16.86, false, 2});

    Workbook book;
    book.AddSheet("Лист1");
    book.DefineName("Строки", "=Лист1!$A$1");
    Sheet& copy = book.CopySheet(t, 1, "Копия");
    EXPECT_EQ(copy.FormulaText(At("B2")), "=SUM(Копия!A2,Строки A:A,Справка!A1)");
    // The reference to the sheet left behind keeps its text, and only its value is an error.
    EXPECT_EQ(copy.GetValue(At("B2")), Err(ErrorValue::Ref)) << "no sheet Справка here";
    book.AddSheet("Справка").SetValue(At("A1"), Num(1));
    // Adding a sheet of that name revives the formula. A2 gives 2, rows 2 to 3 of column A give 2,
    // and this book's own "Справка" gives 1, not the template's 5.
    EXPECT_EQ(copy.GetValue(At("B2")), Num(2 + 2 + 1));
    EXPECT_EQ(copy.Attributes(At("A2")).ID, "ROWSID=7");
    EXPECT_EQ(copy.ColumnFormat(1).Size, 16.86);
    EXPECT_EQ(*book.NameDefinition("РасчетныйЛист", copy.Id()), "=Копия!$A$1");
    // The book had a workbook-level "Строки": the copy's is sheet-level.
    EXPECT_EQ(*book.NameDefinition("Строки", copy.Id()), "=Копия!$2:$3");
    EXPECT_EQ(*book.NameDefinition("Строки", NoSheet), "=Лист1!$A$1");
    EXPECT_EQ(copy.Index(), 1u);
}

TEST(StructureTest, UsedRangeAndIntersect) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    EXPECT_EQ(s.UsedRange(), std::nullopt);
    s.SetValue(At("C3"), Num(1));
    s.SetStyle(At("B7"), 2);
    s.SetFormula(At("E4"), "=1");
    // A format or a formula counts as use just as a value does: C3, B7 and E4 together span
    // columns B to E and rows 3 to 7.
    EXPECT_EQ(s.UsedRange(), Rng("B3:E7"));
    // Clear takes the format away too, so B7 no longer stretches the used range.
    s.Clear(Rng("B7"));
    EXPECT_EQ(s.UsedRange(), Rng("C3:E4"));
    EXPECT_EQ(Intersect(Rng("A1:IV1"), Rng("C3:E4")), std::nullopt);
    EXPECT_EQ(Intersect(Rng("A3:IV3"), Rng("C1:E65536")), Rng("C3:E3"));
}

} // namespace
} // namespace calc
