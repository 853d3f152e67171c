/*
 * Checks how a TCCCellData sheet changes when it is edited: filling gaps between rows and columns,
 * copying pattern formulas into cells, adding and deleting user columns, and renaming dimension
 * values. A test builds a small sheet in memory, keeps raw pointers to the cells it cares about,
 * makes the edit and then compares dimension text, formulas and amounts. That text shows dimension
 * order as well as content, so a reordered dimension or cell fails too. Fixture structs build the
 * sheets that several tests share, and a fresh one is made for each test or table case, so no
 * state passes between them.
 */
#include "Analysis/CCCellData_Object.h"

#include "Analysis/CCErrors.h"
#include "platform/rtl/Exceptions.h"
#include "tests/Analysis/CCSheetBuilder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sheet_test;

// From skips the cells that were there before an edit. With five old cells, From = 5 lists just
// what was appended, in list order.
std::vector<std::string> AllDims(const TCCCells& Cells, int32_t From = 0) {
    std::vector<std::string> Result;
    for (int32_t I = From; I < Cells.Count(); ++I)
        Result.push_back(DimsText(Cells.Get(I)->Dimensions()));
    return Result;
}

// ---- Cross product -------------------------------------------------------------

TEST(CCCellDataCells, CompletesTheCrossProduct) {
    struct Case {
        const char* name;
        std::vector<std::vector<Dim>> cells;
        std::vector<std::string> added;
    };
    // Column A has rows 1 to 3 and column B only rows 1 and 2. The full product is 3 x 2 = 6, so
    // exactly one cell, column B with row 3, is absent.
    const std::vector<std::vector<Dim>> Five = {
        {Row("1"), Column("A")}, {Row("2"), Column("A")}, {Row("3"), Column("A")},
        {Row("1"), Column("B")}, {Row("2"), Column("B")},
    };
    // Builds a new vector from Five plus the extra cells, so Five itself stays at five entries for
    // the cases that follow.
    auto With = [&Five](std::vector<std::vector<Dim>> More) {
        std::vector<std::vector<Dim>> All = Five;
        All.insert(All.end(), More.begin(), More.end());
        return All;
    };
    const Case Cases[] = {
        // Column dimensions first, then the row's.
        {"missing sixth cell", Five, {"Колонка=B;Строка=3"}},
        {"complete", With({{Row("3"), Column("B")}}), {}},
        // 3 x 2 = 6 cells in all, yet one of the six is missing.
        {"a total does not complete the product", With({{Column("A"), Total("1")}}), {"Колонка=B;Строка=3"}},
        {"nor does a parameter", With({{Constant("Ставка")}}), {"Колонка=B;Строка=3"}},
        {"two missing, by column then row", {{Row("1"), Column("A")}, {Row("2"), Column("B")}},
         {"Колонка=A;Строка=2", "Колонка=B;Строка=1"}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCCellData Sheet;
        for (const std::vector<Dim>& Dims : c.cells) {
            // The cell goes into the sheet bare and receives its dimensions one at a time, because
            // each case holds them in a vector filled at run time.
            TCCCell* Cell = AddCell(Sheet.Cells(), {});
            for (const Dim& D : Dims)
                Cell->Dimensions().Add(MakeDimension(D));
        }
        // Marks the border between given and created cells. It must be read before syncCells,
        // since new cells are expected after the existing ones.
        const int32_t Before = Sheet.Cells().Count();
        Sheet.syncCells();
        EXPECT_EQ(AllDims(Sheet.Cells(), Before), c.added);
        for (int32_t I = Before; I < Sheet.Cells().Count(); ++I) {
            const TCCCell* Cell = Sheet.Cells().Get(I);
            // A created cell has an empty amount, not zero. It also has its own identifier, and
            // the lookup by that identifier must lead back to the very same object, so the list's
            // search has to know about cells that syncCells made.
            EXPECT_EQ(Cell->Amount(), "");
            EXPECT_EQ(Cell->CC_GUID().size(), 33u);
            EXPECT_EQ(Sheet.Cells().findByGUID(Cell->CC_GUID()), Cell);
        }
    }
}

// Two cells on the diagonal give 2 rows x 2 columns = 4, so two more are created. They go into the
// list passed in, while the sheet's own cell list stays empty.
TEST(CCCellDataCells, WorksOnTheListGiven) {
    TCCCellData Sheet;
    TCCCells Other;
    AddCell(Other, {Row("1"), Column("A")});
    AddCell(Other, {Row("2"), Column("B")});
    Sheet.syncCells(&Other);
    EXPECT_EQ(Other.Count(), 4);
    EXPECT_EQ(Sheet.Cells().Count(), 0);
}

TEST(CCCellDataCells, ExtraSectionOnly) {
    TCCCellData Sheet;
    Sheet.syncCells();
    // An empty sheet counts as extra-section only: the answer turns false because of a
    // row-and-column cell, not because parameters are missing.
    EXPECT_TRUE(Sheet.IsExtraSectionOnly()) << "no cells at all";
    AddCell(Sheet.Cells(), {Constant("Ставка")});
    AddCell(Sheet.Cells(), {Constant("Норматив")});
    Sheet.syncCells();
    EXPECT_TRUE(Sheet.IsExtraSectionOnly());
    // Adding an ordinary cell does not refresh the answer by itself. Code that changes the cells
    // has to call syncCells before it relies on IsExtraSectionOnly.
    AddCell(Sheet.Cells(), {Row("1"), Column("A")});
    EXPECT_TRUE(Sheet.IsExtraSectionOnly()) << "kept until the next sync";
    Sheet.syncCells();
    EXPECT_FALSE(Sheet.IsExtraSectionOnly());
}

// ---- Cell patterns -------------------------------------------------------------

// Patterns for columns A (no formula), B (= A * 2), C (= A + the constant K)
// and the constant K; rows 1 and 2 of cells and the constant's cell.
struct PatternSheet {
    // The order of these members matters. Initialisers run in declaration order, so Sheet has to
    // exist before cells are added to it, and PA and PE have to exist before PB and PC, whose
    // formulas contain their identifiers.
    TCCCellData Sheet;
    TCCCell* PA = AddCell(Sheet.CellPatterns(), {Column("A")});
    TCCCell* PE = AddCell(Sheet.CellPatterns(), {Constant("K")}, "", "5");
    TCCCell* PB = AddCell(Sheet.CellPatterns(), {Column("B")}, "=" + PA->CC_GUID() + "*2", "0");
    TCCCell* PC = AddCell(Sheet.CellPatterns(), {Column("C")}, "=СУММ(" + PA->CC_GUID() + ";" + PE->CC_GUID() + ")");

    TCCCell *A1 = nullptr, *B1 = nullptr, *C1 = nullptr, *A2 = nullptr, *B2 = nullptr, *C2 = nullptr, *E = nullptr;

    // ConstantFirst changes only where the constant's cell stands in the list: index 0, or after
    // the six row cells. Its content is the same either way, so a different outcome can come only
    // from its position.
    explicit PatternSheet(bool ConstantFirst = false) {
        if (ConstantFirst)
            E = AddCell(Sheet.Cells(), {Constant("K")}, "old", "1");
        A1 = AddCell(Sheet.Cells(), {Row("1"), Column("A")}, "keep", "1");
        B1 = AddCell(Sheet.Cells(), {Row("1"), Column("B")}, "old", "9");
        C1 = AddCell(Sheet.Cells(), {Row("1"), Column("C")}, "old");
        A2 = AddCell(Sheet.Cells(), {Row("2"), Column("A")}, "keep", "2");
        B2 = AddCell(Sheet.Cells(), {Row("2"), Column("B")}, "old");
        C2 = AddCell(Sheet.Cells(), {Row("2"), Column("C")}, "old");
        if (!ConstantFirst)
            E = AddCell(Sheet.Cells(), {Constant("K")}, "old", "1");
        // A calculated value of "-" marks a cell for taking its pattern's formula. A1 is left out
        // on purpose and serves as the unmarked control.
        for (TCCCell* Cell : {A2, B1, C1, B2, C2, E})
            Cell->SetCalculatedValue("-");
    }

    static std::string Id(const TCCCell* Cell) { return Cell->CC_GUID(); }
};

// A pattern formula names other patterns, and each such identifier is replaced by that of the
// matching cell in the row being filled. PB refers to PA, so B1 gets A1's identifier and B2 gets
// A2's. The constant has no row, so C1 and C2 both point at the single cell E.
TEST(CCCellDataPatterns, MarkedCellsTakeThePatternFormulaOfTheirRow) {
    PatternSheet S;
    S.Sheet.syncCellPatterns();
    struct Case {
        const char* name;
        const TCCCell* cell;
        std::string formula, amount;
    };
    // The amount comes from the pattern along with the formula: B1 goes from "9" to "0", and E
    // from "1" to "5". A2 is marked, but pattern A has no formula, so both its formula and its
    // amount survive.
    const Case Cases[] = {
        {"not marked", S.A1, "keep", "1"},
        {"pattern without formula", S.A2, "keep", "2"},
        {"row 1", S.B1, "=" + S.Id(S.A1) + "*2", "0"},
        {"row 2", S.B2, "=" + S.Id(S.A2) + "*2", "0"},
        {"constant through its extra cell", S.C1, "=СУММ(" + S.Id(S.A1) + ";" + S.Id(S.E) + ")", ""},
        {"constant in row 2", S.C2, "=СУММ(" + S.Id(S.A2) + ";" + S.Id(S.E) + ")", ""},
        // Not a main-group pattern: its empty formula is a formula all the same.
        {"constant cell", S.E, "", "5"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.cell->Formula(), c.formula);
        EXPECT_EQ(c.cell->Amount(), c.amount);
    }
}

// With A2 gone, row 2 has no cell for pattern A. B2 then refers to A1, the cell of the first row,
// instead of keeping the pattern's identifier in its formula.
TEST(CCCellDataPatterns, MissingCellOfTheRowFallsBackToTheFirstRow) {
    PatternSheet S;
    S.Sheet.Cells().Delete(S.A2);
    S.Sheet.syncCellPatterns();
    EXPECT_EQ(S.B2->Formula(), "=" + S.Id(S.A1) + "*2");
}

TEST(CCCellDataPatterns, AbsoluteLinkPointsAtTheFirstRowsCell) {
    for (const bool ConstantFirst : {false, true}) {
        // The group of other cells goes last even when it comes first.
        SCOPED_TRACE(ConstantFirst ? "constant cell first" : "constant cell last");
        PatternSheet S(ConstantFirst);
        // The rule names column B alone, so column C in the same sheet shows what happens without
        // it. Ownership passes to the sheet with the move, after which Rule is empty.
        auto Rule = std::make_unique<TCCProperty>();
        Rule->SetOrder("1");
        AddDimensions(Rule->Dimensions(), {Column("B")});
        Rule->PropertyRec().SetCustomParams("ABSOLUTE_LINK=1");
        S.Sheet.Properties().Add(std::move(Rule));
        S.Sheet.syncCellPatterns();
        EXPECT_EQ(S.B1->Formula(), "=" + S.Id(S.A1) + "*2") << "the first row keeps its own";
        // In later rows the linked cell's formula is just the identifier of B1, with no "=" and no
        // "*2". The pattern's amount "0" is not copied either, so B2 ends up with an empty amount.
        EXPECT_EQ(S.B2->Formula(), S.Id(S.B1));
        EXPECT_EQ(S.B2->Amount(), "");
        EXPECT_EQ(S.C2->Formula(), "=СУММ(" + S.Id(S.A2) + ";" + S.Id(S.E) + ")");
        // The test never syncs the cell properties itself. A binding found for B2 shows that
        // syncCellPatterns did it on the way, which the absolute link depends on.
        EXPECT_NE(S.Sheet.CellProperties().findByCell(S.B2), nullptr) << "bindings were brought up to date";
    }
}

TEST(CCCellDataPatterns, UnresolvedReferencesStay) {
    PatternSheet S;
    // A newly made identifier matches no pattern in the sheet. It has to pass through unchanged,
    // while the reference to PA in the same formula is still replaced by A1.
    const std::string Foreign = CCCell_Object::NewCC_GUID();
    S.PB->SetFormula("=" + Foreign + "+" + S.PA->CC_GUID());
    S.Sheet.syncCellPatterns();
    EXPECT_EQ(S.B1->Formula(), "=" + Foreign + "+" + S.Id(S.A1));
}

// ---- User columns --------------------------------------------------------------

struct ColumnSheet {
    TCCCellData Sheet;
    TCCCell* R1;
    TCCCell* R2;
    // The two cells differ in formula and amount, "=1" with "10" against none with "20", so any
    // value carried over into a new column's cells would show up.
    ColumnSheet() {
        AddDimensions(Sheet.SheetDimensions(), {Row(""), Column("")});
        R1 = AddCell(Sheet.Cells(), {Row("1"), Column("X")}, "=1", "10");
        R2 = AddCell(Sheet.Cells(), {Row("2"), Column("X")}, "", "20");
    }
};

// The new dimension goes onto the old cells with an empty value. Each row also gets one new cell,
// where the old column is blank and the new dimension holds "Итого". Two rows therefore turn two
// cells into four.
TEST(CCCellDataUserColumns, CreateUserDimensionAddsAColumnToEveryRow) {
    ColumnSheet S;
    TCCDimension* Column = S.Sheet.createUserDimension("Произвольная колонка", "Итого", "-1");
    ASSERT_NE(Column, nullptr);
    EXPECT_EQ(S.Sheet.SheetDimensions().findByName("Произвольная колонка"), Column);
    EXPECT_EQ(Column->DimensionType(), dtColumn);
    EXPECT_EQ(Column->Value(), "");
    // The sheet started with two dimensions, so the new one is numbered 3.
    EXPECT_EQ(Column->RecordNumber(), 3);

    EXPECT_EQ(AllDims(S.Sheet.Cells()), (std::vector<std::string>{
                                            "Строка=1;Колонка=X;Произвольная колонка=",
                                            "Строка=2;Колонка=X;Произвольная колонка=",
                                            "Строка=1;Колонка=;Произвольная колонка=Итого",
                                            "Строка=2;Колонка=;Произвольная колонка=Итого",
                                        }));
    // Indexes 2 and 3 are the created cells. They take over neither formula, amount nor identifier
    // from their row; the third argument, "-1", becomes their calculated value.
    for (int32_t I = 2; I < 4; ++I) {
        const TCCCell* Cell = S.Sheet.Cells().Get(I);
        EXPECT_EQ(Cell->Formula(), "");
        EXPECT_EQ(Cell->Amount(), "");
        EXPECT_EQ(Cell->CalculatedValue(), "-1");
        EXPECT_NE(Cell->CC_GUID(), S.R1->CC_GUID());
        EXPECT_NE(Cell->CC_GUID(), S.R2->CC_GUID());
    }
}

TEST(CCCellDataUserColumns, CreateUserDimensionRefusesATakenName) {
    ColumnSheet S;
    S.Sheet.createUserDimension("Произвольная колонка", "", "");
    // Tries a name made by an earlier call and one the sheet was built with. Both count as taken.
    for (const std::string Name : {"Произвольная колонка", "Строка"}) {
        SCOPED_TRACE(Name);
        // Counts are taken before the call, so the checks after the catch prove that a refused
        // name leaves no half-made column behind.
        const int32_t Cells = S.Sheet.Cells().Count();
        const int32_t Dimensions = S.Sheet.SheetDimensions().Count();
        try {
            S.Sheet.createUserDimension(Name, "A", "");
            ADD_FAILURE() << "no exception";
        } catch (const TCCException& E) {
            EXPECT_EQ(E.ErrorCode(), 1001);
            EXPECT_EQ(E.ErrorType(), etError);
            EXPECT_EQ(E.Data(), Name);
            EXPECT_EQ(E.Message(), "Невозможно создать произвольную колонку с именем \"" + Name +
                                       "\", т.к. уже существует измерение с таким именем.");
        }
        EXPECT_EQ(S.Sheet.Cells().Count(), Cells);
        EXPECT_EQ(S.Sheet.SheetDimensions().Count(), Dimensions);
    }
}

// With no cells in the sheet, the rows come from the patterns. Row 1 appears there twice but
// counts once, so 2 rows x 2 new columns = 4 cells, listed column by column. The old column
// dimension is dropped from them, and "Год" arrives empty although the sheet holds "2024".
TEST(CCCellDataUserColumns, CreateUserDimensionsFromThePatternsRows) {
    TCCCellData Sheet;
    AddDimensions(Sheet.SheetDimensions(), {Row(""), Column(""), {"Год", "1001", "2024", 3}});
    AddCell(Sheet.CellPatterns(), {Row("1"), Column("A")});
    AddCell(Sheet.CellPatterns(), {Row("1"), Column("B")});
    AddCell(Sheet.CellPatterns(), {Row("2"), Column("A")});
    TStringList NameValues;
    NameValues.Add("Колонка 1=X");
    NameValues.Add("Колонка 2=Y");
    Sheet.createUserDimensions(NameValues);

    EXPECT_EQ(AllDims(Sheet.Cells()), (std::vector<std::string>{
                                          "Строка=1;Колонка 1=X;Год=",
                                          "Строка=2;Колонка 1=X;Год=",
                                          "Строка=1;Колонка 2=Y;Год=",
                                          "Строка=2;Колонка 2=Y;Год=",
                                      }));
    const TCCDimension* Second = Sheet.SheetDimensions().findByName("Колонка 2");
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(Second->Value(), "Y");
    EXPECT_EQ(Second->DimensionType(), dtColumn);
    // Three dimensions existed, so the two new ones are numbered 4 and 5, in the order of the name
    // list.
    EXPECT_EQ(Second->RecordNumber(), 5);
    EXPECT_EQ(DimsText(Sheet.CellPatterns().Get(0)->Dimensions()), "Строка=1;Колонка=A") << "patterns untouched";
}

// Without patterns the rows are read from the cells. Unlike createUserDimension, this call leaves
// the old cells as they were, and in the new cells the added dimension stands in place of the old
// column.
TEST(CCCellDataUserColumns, CreateUserDimensionsFromTheCellsRows) {
    ColumnSheet S;
    TStringList NameValues;
    NameValues.Add("Новая=Z");
    S.Sheet.createUserDimensions(NameValues);
    EXPECT_EQ(AllDims(S.Sheet.Cells()), (std::vector<std::string>{
                                            "Строка=1;Колонка=X",
                                            "Строка=2;Колонка=X",
                                            "Строка=1;Новая=Z",
                                            "Строка=2;Новая=Z",
                                        }));
    EXPECT_EQ(S.Sheet.Cells().Get(2)->Formula(), "");
    EXPECT_EQ(S.Sheet.Cells().Get(2)->Amount(), "");
}

TEST(CCCellDataUserColumns, CreateUserDimensionsRefusesATakenName) {
    ColumnSheet S;
    TStringList NameValues;
    // The valid name comes first on purpose. The counts at the end are still 2 and 2, so one taken
    // name must stop the whole list before anything is added.
    NameValues.Add("Новая=Z");
    NameValues.Add("Колонка=Q");
    try {
        S.Sheet.createUserDimensions(NameValues);
        ADD_FAILURE() << "no exception";
    } catch (const TCCException&) {
        ADD_FAILURE() << "the standard exception, not the engine's";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(),
                  "Невозможно создать произвольную колонку с именем \"Колонка\", т.к. уже существует измерение с таким именем.");
    }
    EXPECT_EQ(S.Sheet.SheetDimensions().Count(), 2);
    EXPECT_EQ(S.Sheet.Cells().Count(), 2);
}

TEST(CCCellDataUserColumns, DeleteUserDimensionKeepsOtherValues) {
    TCCCellData Sheet;
    AddDimensions(Sheet.SheetDimensions(), {Row(""), Column("")});
    TCCCell* X = AddCell(Sheet.Cells(), {Row("1"), Column("X")});
    TCCCell* Y = AddCell(Sheet.Cells(), {Row("1"), Column("Y")});
    // A blank value is treated like the deleted one: this cell loses the dimension together with
    // X, while Y keeps it. No cell is removed, so two cells are left with the same dimensions.
    TCCCell* Empty = AddCell(Sheet.Cells(), {Row("1"), Column("")});
    TCCCell* Pattern = AddCell(Sheet.CellPatterns(), {Column("X"), Row("")});
    Sheet.AmountCoords().Add("FX", "Колонка=X");
    Sheet.AmountCoords().Add("FY", "Колонка=Y");

    Sheet.deleteUserDimension("Колонка", "X");
    EXPECT_EQ(DimsText(X->Dimensions()), "Строка=1");
    EXPECT_EQ(DimsText(Y->Dimensions()), "Строка=1;Колонка=Y");
    EXPECT_EQ(DimsText(Empty->Dimensions()), "Строка=1");
    EXPECT_EQ(DimsText(Pattern->Dimensions()), "Строка=");
    EXPECT_EQ(Sheet.Cells().Count(), 3);
    EXPECT_EQ(DimsText(Sheet.SheetDimensions()), "Строка=");
    // The coordinate entry for X goes away and the one for Y stays. The count is asserted because
    // Get(0) on the next line needs an entry to read.
    ASSERT_EQ(Sheet.AmountCoords().Count(), 1);
    EXPECT_EQ(Sheet.AmountCoords().Get(0)->FieldName(), "FY");
}

// ---- Renaming ------------------------------------------------------------------

struct RenameSheet {
    TCCCellData Sheet;
    TCCCell* A = AddCell(Sheet.Cells(), {Row("1"), Column("A")});
    TCCCell* B = AddCell(Sheet.Cells(), {Row("1"), Column("B")});
    // Holds the same dimension twice, to show that a rename changes only the first match within
    // one cell.
    TCCCell* Twice = AddCell(Sheet.Cells(), {Column("A"), Column("A")});
    TCCCell* Pattern = AddCell(Sheet.CellPatterns(), {Column("A")});
    TCCProperty* Rule = nullptr;
    TCCCorrelation* Constant = nullptr;

    RenameSheet() {
        AddDimensions(Sheet.SheetDimensions(), {Column("A")});
        auto R = std::make_unique<TCCProperty>();
        AddDimensions(R->Dimensions(), {Column("A")});
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. It
        // stays usable only while the sheet keeps the rule.
        Rule = R.get();
        Sheet.Properties().Add(std::move(R));
        Sheet.AmountCoords().Add("F", "Колонка=A,Строка=1");
        auto C = std::make_unique<TCCCorrelation>();
        AddDimensions(C->Dimensions(), {Column("A")});
        Constant = C.get();
        auto F = std::make_unique<TCCFunction>();
        F->MapOut().CorrConsts().Add(std::move(C));
        Sheet.Functions().Add(std::move(F));
    }

    // Lists the eight places where a dimension value is stored, in a fixed order. The expected
    // lists in the test below follow it position by position, so a new place must be added to
    // both.
    std::vector<std::string> Everywhere() const {
        return {DimsText(A->Dimensions()),       DimsText(B->Dimensions()),
                DimsText(Twice->Dimensions()),   DimsText(Pattern->Dimensions()),
                DimsText(Sheet.SheetDimensions()), DimsText(Rule->Dimensions()),
                Sheet.AmountCoords().Get(0)->Lines(), DimsText(Constant->Dimensions())};
    }
};

TEST(CCCellDataRename, ChangeDimensionValue) {
    struct Case {
        const char* name;
        std::string oldValue;
        bool ignore;
        std::vector<std::string> after;
    };
    // The fourth entry, the pattern, reads "Колонка=A" in every case, because a rename does not
    // reach patterns. Ignoring the old value changes B as well, yet Twice still has only its first
    // dimension renamed. An old value that nothing holds leaves everything as it was.
    const Case Cases[] = {
        {"only the old value", "A", false,
         {"Строка=1;Колонка=Z", "Строка=1;Колонка=B", "Колонка=Z;Колонка=A", "Колонка=A", "Колонка=Z", "Колонка=Z",
          "Колонка=Z,Строка=1", "Колонка=Z"}},
        {"any value", "", true,
         {"Строка=1;Колонка=Z", "Строка=1;Колонка=Z", "Колонка=Z;Колонка=A", "Колонка=A", "Колонка=Z", "Колонка=Z",
          "Колонка=Z,Строка=1", "Колонка=Z"}},
        {"a value nobody has", "Q", false,
         {"Строка=1;Колонка=A", "Строка=1;Колонка=B", "Колонка=A;Колонка=A", "Колонка=A", "Колонка=A", "Колонка=A",
          "Колонка=A,Строка=1", "Колонка=A"}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        RenameSheet S;
        S.Sheet.changeDimensionValue("Колонка", "Z", c.oldValue, c.ignore);
        EXPECT_EQ(S.Everywhere(), c.after);
    }
}

TEST(CCCellDataRename, ChangeDimensionValuesByCaptions) {
    TCCCellData Sheet;
    TCCCell* Taken = AddCell(Sheet.Cells(), {Row("1"), Column("A")});
    TCCCell* LastNotMatched = AddCell(Sheet.Cells(), {Row("2"), Column("B")});
    TCCCell* NoRow = AddCell(Sheet.Cells(), {Column("A")});
    auto Rule = std::make_unique<TCCProperty>();
    AddDimensions(Rule->Dimensions(), {Row("2"), Column("B")});
    const TCCProperty* RulePtr = Rule.get();
    Sheet.Properties().Add(std::move(Rule));
    AddDimensions(Sheet.SheetDimensions(), {Column("A")});

    TStringList Captions;
    // An entry is a dimension name, then pairs of old and new value: row 1 becomes 10 and row 2
    // becomes 20. The first "=" ends the name, and later ones split the pairs.
    Captions.Add("Строка=1=10,2=20");
    Captions.Add("Колонка=A=AA");
    Sheet.changeDimensionValue(Captions);
    EXPECT_EQ(DimsText(Taken->Dimensions()), "Строка=10;Колонка=AA");
    // Only the last entry's value decides, so row 2 keeps its value here.
    EXPECT_EQ(DimsText(LastNotMatched->Dimensions()), "Строка=2;Колонка=B");
    // A cell without the row dimension is left alone, even though its column value A has a new
    // caption.
    EXPECT_EQ(DimsText(NoRow->Dimensions()), "Колонка=A");
    // A rule is renamed entry by entry, unlike a cell: row 2 becomes 20 although column B has no
    // caption. The sheet's own dimensions are not touched at all.
    EXPECT_EQ(DimsText(RulePtr->Dimensions()), "Строка=20;Колонка=B");
    EXPECT_EQ(DimsText(Sheet.SheetDimensions()), "Колонка=A");
}

} // namespace
