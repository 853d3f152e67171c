// Formulas between the stored notation (cell identifiers) and the one the
// user reads and types (B12, @C, @C2, #3), through relations set up by hand
// and a small grid: letters in the last footer row, DATA_ID -> ROW_ID rows.

#include "Analysis/CCCellData_Object.h"

#include "Analysis/CCSheetBuilder.h"
#include "platform/db/Dbutils.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "tests/Analysis/CCGridRig.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sheet_test;

// A grid with the columns ROW_ID, FC_A .. FC_E. Footer row 0 holds texts
// that must never be taken for letters; row 1 (the last) holds the letters
// A, B, C, none for FC_D and "B" again for FC_E. Records: DATA_ID 101, 102,
// 110 show as rows 1, 2, 12.
class SheetMnemonics : public ::testing::Test, protected GridRig {
protected:
    // Builds the data first, then the grid with its letters, then the relations. Tests that close
    // the data set or swap the grid start from this state, in which B12, A1, @C, @C2 and #3
    // resolve.
    void SetUp() override {
        Store->AddFieldDef("DATA_ID", ftLargeint);
        Store->AddFieldDef("ROW_ID", ftLargeint);
        for (const char* F : {"FC_A", "FC_B", "FC_C", "FC_D", "FC_E"})
            Store->AddFieldDef(F, ftString, 50);
        Store->SetActive(true);
        Store->AddRow({"101", "1", "", "", "", "", ""});
        Store->AddRow({"102", "2", "", "", "", "", ""});
        // Third record, identifier 110, row 12: three different numbers, so a mnemonic built from
        // the record's position or its DATA_ID would not read B12.
        Store->AddRow({"110", "12", "", "", "", "", ""});
        DataSet->Open();
        // With two footer rows the last has index 1, so letters taken from the first row would
        // show up as "X".
        Grid->SetFooterRowCount(2);
        Dbutils::AddColumn(Grid, "ROW_ID");
        const std::vector<std::pair<const char*, const char*>> Letters = {
            {"FC_A", "A"}, {"FC_B", "B"}, {"FC_C", "C"}, {"FC_D", ""}, {"FC_E", "B"}};
        for (const auto& [Field, Caption] : Letters) {
            TColumnEh* Column = Dbutils::AddColumn(Grid, Field);
            Column->Footers(0)->SetValue("X");
            // FC_D keeps an untouched last footer, the case of a column that exists but has no
            // letters.
            if (*Caption)
                Column->Footers(1)->SetValue(Caption);
        }
        Sheet.SetGrid(Grid);

        // Name -> cell, with its relation.
        Relate("B12", ctStandart, "110", "FC_B");
        Relate("A1", ctStandart, "101", "FC_A");
        // Competes with B12: FC_E carries the same letters and the same record. Reading "=B12"
        // must give the cell of FC_B, the earlier column.
        Relate("E12", ctStandart, "110", "FC_E");
        // No record has DATA_ID 999, so the column resolves and the row does not.
        Relate("no row", ctStandart, "999", "FC_A");
        // For a total the data value is the footer row and not a DATA_ID: 1 is written as @C
        // without a number, 2 as @C2.
        Relate("@C", ctTotal, "1", "FC_C");
        Relate("@C2", ctTotal, "2", "FC_C");
        // A constant has no field; its data value alone makes the mnemonic #3.
        Relate("#3", ctExtraSection, "3", "");
        // The record exists but the grid has no column FC_Z, the reverse of "no row".
        Relate("no column", ctStandart, "101", "FC_Z");
        Relate("no letters", ctStandart, "101", "FC_D");
        Relate("total without letters", ctTotal, "2", "FC_D");
        // Added without Relate, so the cell is in the sheet and in the map but has no relation.
        Cell["unrelated"] = AddCell(Sheet.Cells(), {Row("Р9"), Column("К9")});
    }

    // The name becomes both the cell's row title and the key that Expand looks for in braces. It
    // is only a label: the mnemonic comes from the type, data and field.
    void Relate(const std::string& Name, TCellType Type, const std::string& Data,
                const std::string& Field) {
        TCCCell* C = AddCell(Sheet.Cells(), {Row(Name), Column(Field)});
        Cell[Name] = C;
        Sheet.Relations().Add(C, Type, Data, Field);
    }

    // The text with each {name} replaced by that cell's identifier.
    std::string Expand(std::string Text) const {
        for (const auto& [Name, C] : Cell) {
            const std::string Mark = "{" + Name + "}";
            // Repeats until the mark is gone, so one formula may name a cell several times. The
            // closing brace belongs to the mark, which keeps {@C} from matching the start of
            // {@C2}. A name that isn't in the map stays in the text with its braces.
            for (std::size_t At; (At = Text.find(Mark)) != std::string::npos;)
                Text.replace(At, Mark.size(), C->CC_GUID());
        }
        return Text;
    }

    TCCCellData Sheet;
    // Plain pointers to cells added to Sheet, not owned here. Indexing with an unknown name would
    // insert a null pointer, so the names used in the tests must match those in SetUp exactly.
    std::map<std::string, TCCCell*> Cell;
};

// ---- One identifier ----------------------------------------------------------

TEST_F(SheetMnemonics, MnemonicOfOneCell) {
    struct Case {
        const char* name;
        std::string guid;
        std::string mnemonic;
    };
    // The two halves are not equal: a missing row still leaves the letters ("A"), while missing
    // letters leave nothing at all, even when the row is known.
    const std::vector<Case> cases = {
        {"letters and row number", "{B12}", "B12"},
        {"another column and row", "{A1}", "A1"},
        {"first footer row has no number", "{@C}", "@C"},
        {"second footer row", "{@C2}", "@C2"},
        {"constant", "{#3}", "#3"},
        {"no data row: letters only", "{no row}", "A"},
        {"cell without relation", "{unrelated}", ""},
        {"no such cell", "ZFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", ""},
        {"empty identifier", "", ""},
        // Without letters the row number alone would read as a number.
        {"field without a column", "{no column}", ""},
        {"column without letters", "{no letters}", ""},
        {"total of a column without letters", "{total without letters}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sheet.getMnemonicByGUID(Expand(c.guid)), c.mnemonic);
        // Passing the sheet's own grid must give the same answer as passing none.
        EXPECT_EQ(Sheet.getMnemonicByGUID(Expand(c.guid), Grid), c.mnemonic);
    }
}

TEST_F(SheetMnemonics, AGivenGridWinsOverTheSheets) {
    TNDBGrid* Other = NewComponent<TNDBGrid>(&Owner);
    Other->SetFooterRowCount(1);
    // With one footer row, index 0 is also the last row, so "Q" counts as the letters here, unlike
    // the "X" in the fixture's row 0.
    Dbutils::AddColumn(Other, "FC_B")->Footers(0)->SetValue("Q");
    // No data set behind it: no row numbers.
    EXPECT_EQ(Sheet.getMnemonicByGUID(Cell["B12"]->CC_GUID(), Other), "Q");
    // The grid passed above served that one call; the sheet still answers from its own.
    EXPECT_EQ(Sheet.getMnemonicByGUID(Cell["B12"]->CC_GUID()), "B12");

    TCCCellData Gridless;
    TCCCell* C = AddCell(Gridless.Cells(), {Constant("К1")});
    TCCCell* D = AddCell(Gridless.Cells(), {Row("1"), Column("1")});
    Gridless.Relations().Add(C, ctExtraSection, "1", "");
    Gridless.Relations().Add(D, ctStandart, "101", "FC_A");
    // A constant needs neither letters nor a row, so it resolves without a grid; the ordinary cell
    // below needs one from the sheet or from the call.
    EXPECT_EQ(Gridless.getMnemonicByGUID(C->CC_GUID()), "#1");
    EXPECT_EQ(Gridless.getMnemonicByGUID(D->CC_GUID()), "");
    EXPECT_EQ(Gridless.getMnemonicByGUID(D->CC_GUID(), Grid), "A1");
}

TEST_F(SheetMnemonics, ClosedDataSetGivesNoRowNumbers) {
    DataSet->Close();
    EXPECT_EQ(Sheet.getMnemonicByGUID(Cell["B12"]->CC_GUID()), "B");
    // Without row numbers B12 can't be matched to a record and stays as typed. #3 doesn't depend
    // on the data set and is still replaced.
    EXPECT_EQ(Sheet.getFormulaByMnemonic("=B12+#3"), Expand("=B12+{#3}"));
}

// ---- Whole formulas ----------------------------------------------------------

TEST_F(SheetMnemonics, FormulaToUserNotation) {
    struct Case {
        const char* name;
        std::string formula;
        std::string user;
    };
    // Whatever gives an empty mnemonic for a single cell becomes "<?>" inside a formula, so the
    // loss stays visible. Only full identifiers are replaced: a short B12 standing beside one is
    // left alone, and so is a formula already in user notation.
    const std::vector<Case> cases = {
        {"every kind", "={B12}+{@C}*{@C2}-{#3}", "=B12+@C*@C2-#3"},
        {"function names stay", "=SUM({A1}:{B12})/COLUMN()", "=SUM(A1:B12)/COLUMN()"},
        {"Cyrillic around the references", "=СУММ({A1};{B12})*Доля", "=СУММ(A1;B12)*Доля"},
        {"unknown identifier", "={B12}+ZFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "=B12+<?>"},
        {"cell without relation", "={unrelated}*2", "=<?>*2"},
        {"no letters", "={no letters}+1", "=<?>+1"},
        {"a short token beside identifiers stays", "={A1}+B12", "=A1+B12"},
        {"user notation comes back as it is", "=B12+@C+#3", "=B12+@C+#3"},
        {"empty", "", ""},
        {"no references", "=1+2", "=1+2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sheet.getMnemonicByFormula(Expand(c.formula)), c.user);
    }
}

TEST_F(SheetMnemonics, UserNotationToFormula) {
    struct Case {
        const char* name;
        std::string user;
        std::string formula;
    };
    // A reference that can't be resolved stays as typed and doesn't stop the others. @C1 means the
    // same total as @C, but @C01 is not accepted as a footer row. One identifier anywhere makes
    // the whole text count as stored: in "={A1}+B12" even the resolvable B12 is not converted.
    const std::vector<Case> cases = {
        {"every kind", "=B12+@C*@C2-#3", "={B12}+{@C}*{@C2}-{#3}"},
        {"first footer row written out", "=@C1", "={@C}"},
        {"first column with the letters wins", "=B12", "={B12}"},
        {"Cyrillic around the references", "=СУММ(A1;B12)*Доля", "=СУММ({A1};{B12})*Доля"},
        {"unknown letters stay", "=Q1+A1", "=Q1+{A1}"},
        {"unknown row stays", "=B99+B12", "=B99+{B12}"},
        {"a row number past any integer stays", "=B99999999999999999999+A1",
         "=B99999999999999999999+{A1}"},
        {"unknown constant stays", "=#9+#3", "=#9+{#3}"},
        {"footer row without a total stays", "=@C7", "=@C7"},
        {"leading zero is no footer row", "=@C01", "=@C01"},
        {"the unknown mark stays", "=<?>+B12", "=<?>+{B12}"},
        {"lower case is no reference", "=b12", "=b12"},
        {"function names stay", "=SUM(A1:B12)", "=SUM({A1}:{B12})"},
        {"a text holding an identifier comes back as it is", "={A1}+B12", "={A1}+B12"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sheet.getFormulaByMnemonic(Expand(c.user)), Expand(c.formula));
        EXPECT_EQ(Sheet.getFormulaByMnemonic(Expand(c.user), Grid), Expand(c.formula));
    }
}

TEST_F(SheetMnemonics, AnIdentifierIsNeverReadAsAMnemonic) {
    // An identifier of digits only reads as the letters "Z" and the row 12:
    // with a column "Z" and that row it would name a cell, were it a mnemonic.
    const std::string Digits = "Z00000000000000000000000000000012";
    // The made-up identifier has to be as long as a real one, or the checks below would not test
    // identifier recognition.
    ASSERT_EQ(Digits.size(), Cell["B12"]->CC_GUID().size());
    Dbutils::AddColumn(Grid, "FC_Y")->Footers(1)->SetValue("Z");
    Relate("Z12", ctStandart, "110", "FC_Y");
    // Proves that Z12 does resolve as a mnemonic. Without this the checks below would pass merely
    // because no such cell exists.
    ASSERT_EQ(Sheet.getFormulaByMnemonic("=Z12"), Expand("={Z12}"));

    EXPECT_EQ(Sheet.getFormulaByMnemonic("=" + Digits + "+1"), "=" + Digits + "+1");
    // The relation lookup must skip the identifier too, and not find the cell of row 12 in it.
    EXPECT_EQ(Sheet.getFormulaRelations("=" + Digits)->Count(), 0);
}

TEST_F(SheetMnemonics, RoundTripWhenEveryReferenceResolves) {
    // Only references that lead back to the same cell belong here. E12 would not do: its letters
    // and row also read B12, which resolves to the cell of FC_B.
    for (const std::string Formula :
         {"={B12}+{@C}*{@C2}-{#3}", "=СУММ({A1};{B12})", "=ЕСЛИ({A1}>0;{@C2};{#3})"}) {
        SCOPED_TRACE(Formula);
        const std::string Stored = Expand(Formula);
        const std::string User = Sheet.getMnemonicByFormula(Stored);
        // The identifiers begin with "Z" and no letters in this grid contain one, so a "Z" left in
        // the text means an identifier was not translated.
        EXPECT_EQ(User.find('Z'), std::string::npos) << User;
        EXPECT_EQ(Sheet.getFormulaByMnemonic(User), Stored);
    }
    // A deleted cell: "<?>" on the way out, and it stays on the way back.
    const std::string Lost =
        Sheet.getMnemonicByFormula(Expand("={A1}+ZFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"));
    // "<?>" carries no trace of the cell it stood for, so this trip doesn't restore the stored
    // formula; the resolvable part still returns to its identifier.
    EXPECT_EQ(Sheet.getFormulaByMnemonic(Lost), Expand("={A1}+<?>"));
}

// ---- Relations a formula refers to -------------------------------------------

TEST_F(SheetMnemonics, FormulaRelations) {
    struct Case {
        const char* name;
        std::string formula;
        // Entries in order, each with the name of the cell whose relation it holds.
        std::vector<std::pair<std::string, std::string>> entries;
    };
    // Each entry is "position=reference", counted from 1 with the "=" included: in "=B12+@C2*#3"
    // the references begin at 2, 6 and 10. With the last one first, replacing text at one position
    // doesn't shift those still to come. The reference is kept as typed, so "10=@C1" leads to the
    // relation of @C.
    const std::vector<Case> cases = {
        {"last position first",
         "=B12+@C2*#3",
         {{"10=#3", "#3"}, {"6=@C2", "@C2"}, {"2=B12", "B12"}}},
        {"unresolved references left out", "=Q1+B99+@C+#9+<?>", {{"9=@C", "@C"}}},
        {"Cyrillic counts one position a letter",
         "=СУММ(A1;@C1)",
         {{"10=@C1", "@C"}, {"7=A1", "A1"}}},
        {"must begin with =", "B12+#3", {}},
        {"empty", "", {}},
        {"identifiers are no mnemonics", Expand("={B12}"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TStringList> Result = Sheet.getFormulaRelations(c.formula);
        // Must stop the case on a mismatch, because the loop indexes the expected entries by the
        // result's count.
        ASSERT_EQ(Result->Count(), static_cast<int>(c.entries.size()));
        // The inner lists are freed together with the result, so a caller must not keep them
        // longer.
        EXPECT_TRUE(Result->OwnsObjects());
        for (int I = 0; I < Result->Count(); ++I) {
            EXPECT_EQ(Result->Strings(I), c.entries[I].first);
            // Two levels: the entry's object is another list, which repeats the entry's text and
            // holds the relation as the object of its single line.
            const auto* Inner = dynamic_cast<const TStringList*>(Result->Objects(I));
            ASSERT_NE(Inner, nullptr);
            ASSERT_EQ(Inner->Count(), 1);
            EXPECT_EQ(Inner->Strings(0), c.entries[I].first);
            const auto* Relation = dynamic_cast<const TCCRelation*>(Inner->Objects(0));
            ASSERT_NE(Relation, nullptr);
            // Compares pointers: the list refers to the sheet's own relation, not to a copy of it.
            EXPECT_EQ(Relation, Sheet.Relations().findByCell(Cell.at(c.entries[I].second)));
        }
    }
}

TEST_F(SheetMnemonics, FormulaRelationsUseTheSheetsGrid) {
    // Without a grid B12 can't be resolved and is left out, but it still counts in the position:
    // #3 is the sixth character.
    Sheet.SetGrid(nullptr);
    const std::unique_ptr<TStringList> Result = Sheet.getFormulaRelations("=B12+#3");
    ASSERT_EQ(Result->Count(), 1);
    EXPECT_EQ(Result->Strings(0), "6=#3");
}

} // namespace
