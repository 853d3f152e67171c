/*
 * Checks sheets built in memory, without a server: the amount and formula a cell had when loaded,
 * the caption made from a rule, and parameter values fetched from a document. As-loaded values
 * travel as one comma-separated text: SetVirginCells takes it, SetVirginValues then spreads it
 * over the cells, and IsChanged compares them with the current values. For captions and parameters
 * a TestDocument gives a canned answer and records in Asked the names requested of it.
 */
#include "Analysis/CCCellData_Object.h"

#include "platform/rtl/Exceptions.h"
#include "tests/Analysis/CCSheetBuilder.h"
#include "tests/Analysis/CCTestDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sheet_test;

namespace {

// What stands before the first semicolon is the amount and the rest is the formula, so the
// semicolons in IF(A;B;C) survive. Without a semicolon the whole value counts as formula: "7"
// gives an empty amount and the formula 7.
TEST(SheetVirginValues, EntriesSplitAtTheFirstSemicolon) {
    struct Case {
        const char* name;
        std::string value;
        std::string amount;
        std::string formula;
    };
    const std::vector<Case> cases = {
        {"amount and formula", "12.5;F", "12.5", "F"},
        {"formula with semicolons", "12.5;IF(A;B;C)", "12.5", "IF(A;B;C)"},
        {"no semicolon", "7", "", "7"},
        {"empty amount", ";Z1", "", "Z1"},
        {"empty value", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCCellData Sheet;
        TCCCell* Cell = AddCell(Sheet.Cells(), {Row("1"), Column("A")}, "X", "1");
        TStringList Entries;
        Entries.Add(Cell->CC_GUID() + "=" + c.value);
        // An id the sheet does not hold must be passed over without disturbing the other entry.
        Entries.Add("ZNOSUCHCELL=1;2");
        Sheet.SetVirginCells(Entries.CommaText());
        Sheet.SetVirginValues();
        EXPECT_EQ(Cell->VirginAmount(), c.amount);
        EXPECT_EQ(Cell->VirginFormula(), c.formula);
    }
}

TEST(SheetVirginValues, CreateVirginCellsListsTheCurrentValues) {
    TCCCellData Sheet;
    TCCCell* A = AddCell(Sheet.Cells(), {Row("1"), Column("A")}, "SUM(Z1; Z2)", "10");
    TCCCell* B = AddCell(Sheet.Cells(), {Row("2"), Column("A")}, "", "");
    const std::string Text = Sheet.createVirginCells();
    // The blank in the formula makes the first entry quoted as a whole. An empty cell still gets
    // its lone semicolon, which reads back as empty amount and empty formula.
    EXPECT_EQ(Text, "\"" + A->CC_GUID() + "=10;SUM(Z1; Z2)\"," + B->CC_GUID() + "=;");
    EXPECT_EQ(Sheet.VirginCells(), "");

    // Read back through the list, the values land where they came from.
    A->SetAmount("11");
    A->SetFormula("");
    Sheet.SetVirginCells(Text);
    Sheet.SetVirginValues();
    EXPECT_EQ(A->VirginAmount(), "10");
    EXPECT_EQ(A->VirginFormula(), "SUM(Z1; Z2)");
    EXPECT_TRUE(Sheet.IsChanged());
}

TEST(SheetVirginValues, ChangeTest) {
    struct Case {
        const char* name;
        std::string amount, virginAmount, formula, virginFormula;
        bool changed;
    };
    // Amounts compare as numbers to four decimals, formulas as exact text. 2.00004 still counts as
    // 2, while 2.00006 would round to 2.0001 and is a change.
    const std::vector<Case> cases = {
        {"same amount written differently", "10", "10.0000", "", "", false},
        {"below the fourth decimal", "2.00004", "2", "", "", false},
        {"at the fourth decimal", "2.00006", "2", "", "", true},
        {"formula differs in case only", "1", "1", "sum(z1)", "SUM(Z1)", true},
        {"same formula", "1", "1", "SUM(Z1)", "SUM(Z1)", false},
        {"amount gone", "", "5", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCCellData Sheet;
        AddCell(Sheet.Cells(), {Row("1"), Column("A")}, "", "1");
        TCCCell* Cell = AddCell(Sheet.Cells(), {Row("2"), Column("A")}, c.formula, c.amount);
        // The first cell matches its loaded amount, so the outcome rests on the second one; a
        // comparison that stopped after the first would miss it.
        Sheet.Cells().Get(0)->SetVirginAmount("1");
        Cell->SetVirginAmount(c.virginAmount);
        Cell->SetVirginFormula(c.virginFormula);
        EXPECT_EQ(Sheet.IsChanged(), c.changed);
    }
    EXPECT_FALSE(TCCCellData().IsChanged());
}

TEST(SheetCaption, PlaceholdersAnsweredByTheDocument) {
    struct Case {
        const char* name;
        std::string rule;
        std::string answer;
        std::string asked;
        std::string caption;
    };
    // Names between paired percent signs are asked for in one comma list, left to right, repeats
    // included. A name is replaced once, so the second %NAME% stays, as does a name the answer
    // lacks. In "%A% 100%" the last sign has no partner and is plain text.
    const std::vector<Case> cases = {
        {"two placeholders and a line break", "Смета %NAME%|%YEAR%", "NAME=Школа,YEAR=2024", "NAME,YEAR",
         "Смета Школа\r\n2024"},
        {"repeated placeholder: first only", "%NAME% и %NAME%", "NAME=Школа", "NAME,NAME", "Школа и %NAME%"},
        {"placeholder the answer lacks", "%NAME% %YEAR%", "NAME=Школа", "NAME,YEAR", "Школа %YEAR%"},
        {"quoted value with blanks", "%NAME%", "\"NAME=Средняя школа\"", "NAME", "Средняя школа"},
        {"unpaired sign ends the scan", "%A% 100%", "A=1", "A", "1 100%"},
        {"no placeholders", "Таблица", "", "", "Таблица"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDocument Document(c.answer);
        TCCCellData Sheet(&Document);
        Sheet.SetCaptionRule(c.rule);
        Sheet.SetCaption("Хранимая");
        EXPECT_EQ(Sheet.getAutoCaption(), c.caption);
        EXPECT_EQ(Sheet.getDataCaption(), c.caption);
        // Even a rule without placeholders asks, with an empty name list. front() needs a
        // non-empty vector, hence the assertion.
        ASSERT_FALSE(Document.Asked.empty());
        EXPECT_EQ(Document.Asked.front(), c.asked);
    }
}

TEST(SheetCaption, WithoutClientObjectTheStoredCaption) {
    TCCCellData Sheet;
    Sheet.SetCaptionRule("%NAME%");
    Sheet.SetCaption("Хранимая");
    EXPECT_TRUE(Sheet.AutoCaption());
    EXPECT_EQ(Sheet.getAutoCaption(), "Хранимая");
}

TEST(SheetCaption, ClientObjectWithoutTheInterfaceFails) {
    TestDocument Document("", false);
    TCCCellData Sheet(&Document);
    Sheet.SetCaptionRule("%NAME%");
    EXPECT_THROW(Sheet.getAutoCaption(), EInvalidCast);
    EXPECT_THROW(Sheet.getCallBackDimensions(), EInvalidCast);
    // The sheet still exists here, so zero shows that the failed calls left no reference behind.
    EXPECT_EQ(Document.Refs, 0u);
}

TEST(SheetCallback, ParameterValuesGoThroughTheSheet) {
    struct Case {
        const char* name;
        std::string answer;
        std::string year;
    };
    const std::vector<Case> cases = {
        {"answered", "YEAR=2025,BUDGET=7", "2025"},
        {"answer lacks the name", "BUDGET=7", ""},
        {"first entry wins", "YEAR=2025,YEAR=2026", "2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDocument Document(c.answer);
        TCCCellData Sheet(&Document);
        AddDimensions(Sheet.SheetDimensions(), {{"Год", kRow, "2024", 1}});
        TCCCell* Cell = AddCell(Sheet.Cells(), {{"Год", kRow, "2024", 1}, Column("A")});
        // Ties the parameter YEAR to the dimension Год. The answer's value goes to that dimension
        // both in the sheet and in the cell; when the answer lacks YEAR, the old 2024 is cleared.
        Sheet.ParamsCoords().Add("YEAR", "Год");
        Sheet.getCallBackDimensions();
        ASSERT_EQ(Document.Asked.size(), 1u);
        EXPECT_EQ(Document.Asked[0], "YEAR");
        EXPECT_EQ(Cell->Dimensions().findByName("Год")->Value(), c.year);
        EXPECT_EQ(Sheet.SheetDimensions().findByName("Год")->Value(), c.year);
    }
}

TEST(SheetCallback, AskedEvenWithoutParameters) {
    TestDocument Document;
    TCCCellData Sheet(&Document);
    Sheet.getCallBackDimensions();
    ASSERT_EQ(Document.Asked.size(), 1u);
    EXPECT_EQ(Document.Asked[0], "");
    // Without a client object there is nobody to ask, and the call returns quietly.
    TCCCellData Alone;
    EXPECT_NO_THROW(Alone.getCallBackDimensions());
}

TEST(SheetCallback, FailureOfTheDocumentPropagates) {
    TestDocument Document;
    Document.Failure = "Документ закрыт";
    TCCCellData Sheet(&Document);
    try {
        Sheet.getCallBackDimensions();
        FAIL();
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Документ закрыт");
    }
}

} // namespace
