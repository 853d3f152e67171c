/*
 * Tests the calculation of workbooks by editing them and reading values back. The first tests use
 * small fixed books: they write formulas, change something those read, such as a cell, a name, a
 * sheet or a registered function, and check the new values, with Counter showing how many calls a
 * change costs. The last test drives RandomBook, which makes seeded random edits and compares the
 * values calculated step by step with those of a full calculation and of a book rebuilt from its
 * texts. Reading a cell brings pending results up to date, so the order of writes and reads
 * matters wherever calls are counted.
 */
#include "FormulaTestSupport.h"

#include <random>

namespace calc {
namespace {

// A custom function that counts its calls: COUNTED(x) is x.
struct Counter {
    // Grows with each call and is never reset here; a test sets it to 0 before the step it
    // measures.
    int Calls = 0;
    // The registered function holds a pointer to this object, so the counter must stay alive and
    // in place for as long as the book may calculate.
    void Install(Workbook& Book) {
        Book.RegisterFunction("COUNTED", [this](const FunctionCall& call) {
            ++Calls;
            // An empty cell is turned into the number 0, so that the function always has a value
            // to add to.
            return call.Argument(0).IsEmpty() ? Num(0) : call.Argument(0);
        });
    }
};

// Ranges of every shape the dependency index files apart: a row's own cells,
// short blocks across bucket edges, wide rows, tall and whole columns.
TEST(CalculationTest, EveryShapeOfRangeHearsItsCellsChange) {
    // A range formula and one cell inside its range, often at a corner or the far edge, where a
    // wrong bound in the index would show.
    struct Case {
        const char* formula;
        const char* changed;
    };
    const Case cases[] = {
        {"=SUM(B8:C8)", "C8"},       {"=SUM(B7:C9)", "B7"},      {"=SUM(B7:C9)", "C9"},
        {"=SUM(B6:X6)", "X6"},       {"=SUM(B5:X20)", "M17"},    {"=SUM(A1:C3000)", "B2999"},
        {"=SUM(B7:AZ9)", "AZ9"},     {"=SUM(C:C)", "C60000"},    {"=SUM(2:3)", "IV3"},
        {"=SUM(B1000:B1100)", "B1100"}, {"=SUM(A1:Z5000)", "Z4097"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.formula) + " " + c.changed);
        Workbook book;
        Sheet& s = book.AddSheet("Лист1");
        // The formula stands in the last row but one and the last column but one, outside the
        // ranges of the cases, so it never reads itself.
        s.SetFormula(At("IU65535"), c.formula);
        // This read calculates the formula while its range is still empty. The later writes then
        // have to reach a cell that is already up to date; without this read, the first value
        // would be right even if no change were noticed.
        EXPECT_EQ(s.GetValue(At("IU65535")), Num(0));
        s.SetValue(At(c.changed), Num(5));
        EXPECT_EQ(s.GetValue(At("IU65535")), Num(5));
        // A second change checks that the formula is still listed as reading the cell after it has
        // been recalculated.
        s.SetValue(At(c.changed), Num(7));
        EXPECT_EQ(s.GetValue(At("IU65535")), Num(7));
    }
}

TEST(CalculationTest, ChangesRecalculateOnlyWhatDependsOnThem) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    Counter counter;
    counter.Install(book);
    // Column B: a chain off A1; column C: independent of A1.
    s.SetValue(At("A1"), Num(1));
    s.SetFormula(At("B1"), "=COUNTED(A1)+1");
    // Row index r is row r + 1 of the sheet, so the cell in column B reads the one right above it:
    // index 1 is B2 and reads B1. The loop fills rows 2 to 100.
    for (int r = 1; r < 100; ++r) {
        s.SetFormula({r, 1}, "=COUNTED(B" + std::to_string(r) + ")+1");
        s.SetFormula({r, 2}, "=COUNTED(" + std::to_string(r) + ")");
    }
    // B1 is 1 + 1 = 2 and each of the 99 cells below adds 1, which gives 101.
    EXPECT_EQ(s.GetValue(At("B100")), Num(101));
    // 100 calls from column B and 99 from column C. Column C is counted although B100 does not
    // need it: one read calculates whatever is pending.
    EXPECT_EQ(counter.Calls, 199);
    counter.Calls = 0;
    s.SetValue(At("A1"), Num(10));
    EXPECT_TRUE(book.IsCalculationPending());
    EXPECT_EQ(s.GetValue(At("B100")), Num(110));
    // Just the chain in column B runs again. Column C does not read A1, so its 99 calls are not
    // repeated.
    EXPECT_EQ(counter.Calls, 100);
    EXPECT_FALSE(book.IsCalculationPending());
    // A cell nothing reads costs nothing.
    counter.Calls = 0;
    s.SetValue(At("Z99"), Num(5));
    EXPECT_EQ(s.GetValue(At("B100")), Num(110));
    EXPECT_EQ(counter.Calls, 0);
    // Writing the same value again changes nothing.
    s.SetValue(At("A1"), Num(10));
    // No cell is read here, so the calculation is asked for outright; otherwise the count would
    // stay 0 whether or not the write had marked anything.
    book.Calculate();
    EXPECT_EQ(counter.Calls, 0);
}

TEST(CalculationTest, FormulaValues) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    s.SetFormula(At("A1"), "=B1");
    EXPECT_EQ(s.GetValue(At("A1")), Num(0)) << "an empty cell read is 0";
    s.SetFormula(At("A2"), "=\"\"");
    EXPECT_EQ(s.GetValue(At("A2")), Str(""));
    ParseError error;
    // The text does not parse, so the call returns false and fills in the error, yet the cell
    // still takes the formula: it keeps the text as typed and has the value #NAME?, which A4 then
    // passes on.
    EXPECT_FALSE(s.SetFormula(At("A3"), "=SUM(B1", Notation::English(), &error));
    EXPECT_EQ(error.Message, "Не закрыта скобка функции SUM");
    EXPECT_TRUE(s.HasFormula(At("A3")));
    EXPECT_EQ(s.GetValue(At("A3")), Err(ErrorValue::Name));
    EXPECT_EQ(s.FormulaText(At("A3")), "=SUM(B1");
    s.SetFormula(At("A4"), "=A3+1");
    EXPECT_EQ(s.GetValue(At("A4")), Err(ErrorValue::Name));
    s.SetFormula(At("A3"), "=5");
    EXPECT_EQ(s.GetValue(At("A4")), Num(6));
    // A formula replaced by a constant: what read it follows.
    s.SetValue(At("A3"), Num(7));
    EXPECT_FALSE(s.HasFormula(At("A3")));
    EXPECT_EQ(s.GetValue(At("A4")), Num(8));
    s.ClearContents(Rng("A3"));
    // The cleared A3 counts as 0 in the sum, leaving 0 + 1.
    EXPECT_EQ(s.GetValue(At("A4")), Num(1));
}

TEST(CalculationTest, CyclesGetNumAndAreListed) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    s.SetFormula(At("A1"), "=B1+1");
    s.SetFormula(At("B1"), "=A1+1");
    // C1 reads the cycle without being part of it: it gets the error as a value, but is not
    // expected among the circular cells below.
    s.SetFormula(At("C1"), "=A1*2");
    s.SetFormula(At("D1"), "=5");
    EXPECT_EQ(s.GetValue(At("A1")), Err(ErrorValue::Num));
    EXPECT_EQ(s.GetValue(At("B1")), Err(ErrorValue::Num));
    EXPECT_EQ(s.GetValue(At("C1")), Err(ErrorValue::Num));
    EXPECT_EQ(s.GetValue(At("D1")), Num(5));
    const std::vector<CellPosition> expected{{s.Id(), At("A1")}, {s.Id(), At("B1")}};
    EXPECT_EQ(book.CircularCells(), expected);
    // A constant in B1 breaks the cycle, and the cells must recover by themselves: A1 is 5 + 1 = 6
    // and C1 is 6 * 2 = 12.
    s.SetValue(At("B1"), Num(5));
    EXPECT_EQ(s.GetValue(At("A1")), Num(6));
    EXPECT_EQ(s.GetValue(At("C1")), Num(12));
    EXPECT_TRUE(book.CircularCells().empty());
    // A sum over its own column reads itself.
    s.SetFormula(At("E5"), "=SUM(E:E)");
    EXPECT_EQ(s.GetValue(At("E5")), Err(ErrorValue::Num));
    // Round a name.
    book.DefineName("Круг", "=Лист1!$F$1");
    // F1 reads the name and the name points to F1, so the cycle is found only if names are
    // followed to the cells they stand for.
    s.SetFormula(At("F1"), "=Круг+1");
    EXPECT_EQ(s.GetValue(At("F1")), Err(ErrorValue::Num));
}

TEST(CalculationTest, WholeColumnsReadOnlyWhatIsThere) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    s.SetValue(At("A1"), Num(1));
    s.SetValue(At("A65536"), Num(2));
    s.SetFormula(At("B1"), "=SUM(A:A)+COUNT(A:A)*100+COUNTBLANK(A:A)");
    // The sum is 1 + 2 = 3, the count of 2 gives 200, and 65536 rows less 2 leave 65534 blanks.
    // The factor 100 lets the count show apart from the sum.
    EXPECT_EQ(s.GetValue(At("B1")), Num(3 + 200 + 65534));
    s.SetValue(At("A30000"), Num(4));
    // One more cell moves each of the three terms: the sum to 7, the count to 3 and the blanks
    // down to 65533.
    EXPECT_EQ(s.GetValue(At("B1")), Num(7 + 300 + 65533));
}

TEST(CalculationTest, NamesAndSheetsFollowTheirDefinitions) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    s.SetValue(At("A1"), Num(2));
    s.SetValue(At("A2"), Num(3));
    // The name does not exist yet. The formula is accepted all the same and gives #NAME?, and it
    // has to be recalculated once the name is defined.
    s.SetFormula(At("B1"), "=SUM(Итого)*10");
    EXPECT_EQ(s.GetValue(At("B1")), Err(ErrorValue::Name));
    book.DefineName("Итого", "=Лист1!$A$1");
    EXPECT_EQ(s.GetValue(At("B1")), Num(20));
    // Names are matched without regard to case, so this redefines the same name and the sum
    // becomes (2 + 3) * 10.
    book.DefineName("итого", "=Лист1!$A$1:$A$2");
    EXPECT_EQ(s.GetValue(At("B1")), Num(50));
    s.SetValue(At("A2"), Num(4));
    EXPECT_EQ(s.GetValue(At("B1")), Num(60));
    // A sheet-level name of the formula's sheet comes before the workbook's.
    book.DefineName("Итого", "=Лист1!$A$2", Notation::English(), s.Id());
    EXPECT_EQ(s.GetValue(At("B1")), Num(40));
    // With a scope given, just the name of that sheet goes, and the formula falls back to the
    // workbook's name.
    EXPECT_TRUE(book.RemoveName("Итого", s.Id()));
    EXPECT_EQ(s.GetValue(At("B1")), Num(60));
    EXPECT_TRUE(book.RemoveName("Итого"));
    EXPECT_EQ(s.GetValue(At("B1")), Err(ErrorValue::Name));

    // A sheet that is not there yet, then is, then is renamed and removed.
    s.SetFormula(At("C1"), "='Второй лист'!A1+1");
    // A missing sheet gives #REF!, but the formula keeps the sheet name and finds the sheet once
    // it is added.
    EXPECT_EQ(s.GetValue(At("C1")), Err(ErrorValue::Ref));
    Sheet& second = book.AddSheet("Второй лист");
    second.SetValue(At("A1"), Num(41));
    EXPECT_EQ(s.GetValue(At("C1")), Num(42));
    book.RenameSheet(second.Id(), "БК");
    // Formulas follow the sheet, not its old name. The quotes go as well, since the new name has
    // no blank that would need them.
    EXPECT_EQ(s.FormulaText(At("C1")), "=БК!A1+1");
    book.RemoveSheet(second.Id());
    // Removing the sheet puts #REF! into the formula text itself, unlike above, where the name of
    // the missing sheet was kept.
    EXPECT_EQ(s.FormulaText(At("C1")), "=#REF!+1");
    EXPECT_EQ(s.GetValue(At("C1")), Err(ErrorValue::Ref));
}

TEST(CalculationTest, CustomFunctionsRecalculateWhenRegistered) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    // The formula is entered before its function exists, in a notation that separates arguments by
    // semicolons. Registering the function is enough to recalculate it; the formula is not entered
    // again.
    s.SetFormula(At("A1"), "=AUTOFIT(2;3)", Notation::SheetPackage());
    EXPECT_EQ(s.GetValue(At("A1")), Err(ErrorValue::Name));
    book.RegisterFunction("AUTOFIT", [](const FunctionCall& c) {
        return Num(c.Argument(0).Number() * c.Argument(1).Number());
    });
    EXPECT_EQ(s.GetValue(At("A1")), Num(6));

    // Arguments as the function gets them: references as ranges, left-out ones.
    book.RegisterFunction("ОПИСАТЬ", [](const FunctionCall& c) {
        std::string d = std::to_string(c.ArgumentCount()) + ":";
        for (size_t i = 0; i < c.ArgumentCount(); ++i) {
            // The left-out argument is asked about first, as it has neither a range nor a value to
            // describe.
            if (c.IsMissing(i))
                d += " -";
            else if (c.IsReference(i))
                d += " " + AddressText(c.Areas(i)[0].Range) + "=" + DebugText(c.Argument(i));
            else
                d += " " + DebugText(c.Argument(i));
        }
        return Str(d + " @" + AddressText(c.CallerCell()));
    });
    s.SetValue(At("C2"), Num(7));
    // Four arguments, the second left out but still counted. The function is found although the
    // formula spells it in lower case. The range C1:C3 reads as 7, the value of C2, which is in
    // the same row as the calling cell B2.
    s.SetFormula(At("B2"), "=описать(C1:C3;;\"x\";C2)", Notation::Russian());
    EXPECT_EQ(s.GetValue(At("B2")), Str("4: $C$1:$C$3=7 - \"x\" $C$2=7 @$B$2"));
    s.SetValue(At("C2"), Num(8));
    EXPECT_EQ(s.GetValue(At("B2")), Str("4: $C$1:$C$3=8 - \"x\" $C$2=8 @$B$2"));
}

TEST(CalculationTest, ManyConstantsBeforeTheFirstRead) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    s.SetFormula(At("B1"), "=SUM(A:A)");
    // The bound of MaxRows keeps the loop within the sheet. The formula is already there but has
    // not been read, so the writes pile up before the first calculation; the expected sum is one
    // for each row.
    for (int r = 0; r < 70000 && r < MaxRows; ++r)
        s.SetValue({r, 0}, Num(1));
    EXPECT_EQ(s.GetValue(At("B1")), Num(MaxRows));
}

// Random sheets of formulas, edited at random: after every edit the values
// calculated incrementally equal those of a full calculation, and those of a
// workbook built afresh from the formula texts.
class RandomBook {
public:
    // The seed fixes the sequence of the generator, so a failing seed can be run again by itself.
    explicit RandomBook(unsigned Seed) : Rng(Seed) {
        Book.AddSheet("Лист1");
        Book.AddSheet("Лист 2");
        Book.DefineName("Блок", "=Лист1!$B$2:$C$4");
        Book.DefineName("Столбец", "='Лист 2'!$A:$A");
    }

    Workbook Book;

    // Makes one random edit on one of the two sheets. Of the 12 choices, three write a number and
    // three a formula; the others write an empty value, shift rows or columns, redefine a name or
    // copy a cell.
    void Edit() {
        Sheet& s = Book.SheetAt(size_t(Pick(2)));
        const CellAddress at{Pick(Size), Pick(Size)};
        switch (Pick(12)) {
        case 0:
            s.SetValue(at, Value());
            break;
        case 1:
        case 2:
        case 3:
            // Gives -10 to 10, so the comparisons with 0 in the random formulas go either way.
            s.SetValue(at, Num(Pick(21) - 10));
            break;
        case 4:
            s.InsertRows(Pick(Size), 1 + Pick(2));
            break;
        case 5:
            s.DeleteRows(Pick(Size), 1 + Pick(2));
            break;
        case 6:
            if (Pick(2))
                s.InsertColumns(Pick(Size), 1);
            else
                s.DeleteColumns(Pick(Size), 1);
            break;
        case 7:
            // The two corners are drawn separately, so the second may lie above or to the left of
            // the first. Formulas that use the name have to follow the new range.
            Book.DefineName("Блок", "=Лист1!" + Cell() + ":" + Cell());
            break;
        case 8:
            // Source and target are drawn separately and may be the same cell.
            s.CopyCell({Pick(Size), Pick(Size)}, at);
            break;
        default:
            s.SetFormula(at, RandomFormula());
            break;
        }
    }

    // Every cell's value and formula text, row by row.
    std::vector<std::string> Snapshot() {
        // The window is 6 rows and 3 columns larger than the area edited, to take in cells that
        // insertions push outwards. It has 14 rows of 11 cells, 154 entries a sheet: entry 200 is
        // the second sheet, 46 entries in, row index 4 and column index 2, so C5.
        std::vector<std::string> out;
        for (size_t i = 0; i < Book.SheetCount(); ++i) {
            Sheet& s = Book.SheetAt(i);
            for (int r = 0; r < Size + 6; ++r)
                for (int c = 0; c < Size + 3; ++c)
                    out.push_back(s.FormulaText({r, c}) + " -> " + DebugText(s.GetValue({r, c})));
        }
        return out;
    }

    // A new workbook from the texts of this one, calculated once.
    std::vector<std::string> Rebuilt() {
        Workbook fresh;
        // Sheets come first, then names, then cells, so that the names and formulas find the
        // sheets they refer to.
        for (size_t i = 0; i < Book.SheetCount(); ++i)
            fresh.AddSheet(Book.SheetAt(i).Name());
        // The names are defined without a scope, which fits because this class defines its names
        // for the whole workbook.
        for (const DefinedNameInfo& n : Book.Names())
            fresh.DefineName(n.Name, *Book.NameDefinition(n.Name, n.Scope));
        for (size_t i = 0; i < Book.SheetCount(); ++i) {
            Sheet& from = Book.SheetAt(i);
            Sheet& to = fresh.SheetAt(i);
            // Goes over the full height of the sheet, not just the window compared: whole-column
            // sums also read cells that insertions have pushed out of it.
            from.ForEachCell(RangeAddress::Rows(0, MaxRows - 1),
                             [&](CellAddress at, const CellView& v) {
                                 // Formulas go over as text and are parsed again, so a formula
                                 // whose text no longer matches what it calculates, say after rows
                                 // were inserted, shows up as a difference.
                                 if (v.HasFormula)
                                     to.SetFormula(at, from.FormulaText(at));
                                 else
                                     to.SetValue(at, v.Content);
                             });
        }
        std::vector<std::string> out;
        for (size_t i = 0; i < fresh.SheetCount(); ++i) {
            Sheet& s = fresh.SheetAt(i);
            for (int r = 0; r < Size + 6; ++r)
                for (int c = 0; c < Size + 3; ++c)
                    out.push_back(s.FormulaText({r, c}) + " -> " + DebugText(s.GetValue({r, c})));
        }
        return out;
    }

private:
    // Edits and single references stay in A1:H8, which is small enough for the formulas to read
    // one another and to form cycles often.
    static constexpr int Size = 8;
    std::mt19937 Rng;

    // Gives 0 to N - 1; N must be above 0.
    int Pick(int N) { return int(Rng() % unsigned(N)); }

    std::string Cell() { return ColumnLetters(Pick(Size)) + std::to_string(1 + Pick(Size)); }
    // Makes a range of 1 to 3 columns and 2 to 4 rows. It may reach past the edited area: from H8
    // it can go as far as J11.
    std::string Range() {
        const int r = Pick(Size), c = Pick(Size);
        return ColumnLetters(c) + std::to_string(1 + r) + ":" + ColumnLetters(c + Pick(3)) +
               std::to_string(2 + r + Pick(3));
    }

    // Picks one of 11 forms; the default covers just the number 9. The cells are random, so a
    // formula may read its own cell or close a cycle, and the error values this gives are compared
    // like others.
    Formula RandomFormula() {
        std::string text;
        switch (Pick(11)) {
        case 10:
            // The blank between the two ranges is the intersection operator: the sum takes the
            // part of the named block that lies in these columns, which may be none.
            text =
                "=SUM($" + ColumnLetters(Pick(Size)) + ":$" + ColumnLetters(Pick(Size)) + " Блок)";
            break;
        case 0:
            text = "=" + Cell() + "+" + Cell() + "*2";
            break;
        case 1:
            text = "=SUM(" + Range() + ")";
            break;
        case 2:
            text = "=IF(" + Cell() + ">0," + Cell() + ",'Лист 2'!" + Cell() + ")";
            break;
        case 3:
            text = "=SUM(Блок)+COUNT(Столбец)";
            break;
        case 4:
            text = "=SUMIF(" + Range() + ",\">0\")-ROW()";
            break;
        case 5:
            text = "=Лист1!" + Cell() + "-'Лист 2'!" + Cell();
            break;
        case 6:
            text = "=INDEX(" + Range() + ",1,1)+MAX(A:A)";
            break;
        case 7:
            text = "=COUNTIF($A$1:$H$8,\"<>0\")+" + Cell();
            break;
        case 8:
            // Whole columns crossed with whole rows; the ends are drawn in either order, so C:A or
            // 5:2 can come up too.
            text = "=SUM(" + ColumnLetters(Pick(Size)) + ":" + ColumnLetters(Pick(Size)) + " " +
                   std::to_string(1 + Pick(Size)) + ":" + std::to_string(1 + Pick(Size)) + ")";
            break;
        default:
            text = "=ROUND(" + Cell() + "/3,2)";
            break;
        }
        return ParseFormula(text);
    }
};

// The first entry where two snapshots differ, for the failure message.
std::string FirstDifference(const std::vector<std::string>& A, const std::vector<std::string>& B) {
    // Goes through the part both lists have. The text returned is empty just when the lists are
    // equal, which is what the test compares with.
    for (size_t i = 0; i < A.size() && i < B.size(); ++i)
        if (A[i] != B[i])
            return "entry " + std::to_string(i) + ": " + A[i] + " | " + B[i];
    return A.size() == B.size() ? "" : "sizes differ";
}

TEST(CalculationTest, IncrementalEqualsFullOnRandomBooks) {
    for (unsigned seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        RandomBook b(seed);
        for (int step = 0; step < 150; ++step) {
            b.Edit();
            // Values are read at each third step, so the edits in between pile up: steps 1, 2 and
            // 3 are calculated together at step 3. That also tests several changes taken in by one
            // calculation.
            if (step % 3 != 0)
                continue;
            // Must be taken before CalculateFull, which recalculates the same book and would
            // replace the values being checked.
            const auto incremental = b.Snapshot();
            b.Book.CalculateFull();
            // Stops the test at the first difference, since later steps would build on a book
            // already known to be wrong.
            ASSERT_EQ(FirstDifference(b.Snapshot(), incremental), "") << "step " << step;
            // The rebuild is the slower check, so it runs at each fifth one: 10 times in 150
            // steps, against 50 full calculations.
            if (step % 15 == 0) {
                ASSERT_EQ(FirstDifference(b.Rebuilt(), incremental), "") << "step " << step;
            }
        }
    }
}

} // namespace
} // namespace calc
