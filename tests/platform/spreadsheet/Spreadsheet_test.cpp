// A calculation sheet described by coordinates over a lines data set:
// computed through the server's column functions, the owner's custom values
// and the formula engine, then written back into the data set and to the
// owner.

#include "platform/spreadsheet/Spreadsheet_object.h"

#include "SheetFixture.h"
#include "support/ScriptedServer.h"

#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

// The grant sheet's shape: a hidden budget-level key, the server's
// subordinate-budget function, an amount, a result that the level-5 rows sum
// from their subordinate budgets, and three extra-section values.
struct TGrantSheet {
    // A column's number decides its letter: 1 is B, 2 is C, 3 is D. Negative numbers follow the
    // last main column, so -1 lands in E and -2 in F; formulas and tests below rely on these
    // letters.
    TSSCoords Columns;
    // An item's number plus one is its row on the page БК, with the caption in A and the value in
    // B: item 1, RATE, is B2.
    TSSCoords Extra;

    TGrantSheet() {
        TSSCoord& Level = Columns.Add(1, "Уровень бюджета");
        // The key name is the attribute that carries the row's level to the server, as
        // NAME_BUDGLEVEL="4" in ChildrenRequest; the key field is the data set's field the level
        // is read from.
        Level.SetKeyName("NAME_BUDGLEVEL");
        Level.SetKeyField("BUDGET_LEVEL");
        Level.SetKeyDBField("BUDGET_LEVEL");
        Level.SetVisible(false);
        TSSCoord& Children = Columns.Add(-1, "Подчинённые бюджеты");
        Children.SetVisible(false);
        Children.SetFunc("NAME=FUNC_NAME_1,\"CAPTION=Подчинённые бюджеты\",ID=FUNC_PL_BUDGLEVEL_CHILDREN,"
                         "\"PARAMS=NAME_BUDGLEVEL=5\"");
        Columns.Add(2, "Сумма", "AMOUNT", "");
        // The formula is written for row 1 and shifts with the row, while the absolute $БК!$B$2
        // stays on the rate: D4 is C4 * 0.5 = 20.
        TSSCoord& Result = Columns.Add(3, "Итог|Результат", "=C1*$БК!$B$2", "RESULT", "");
        Result.SetReadOnly(true);
        // On level-5 rows this replaces the column's formula. %-1% and %-2% stand for the letters
        // of the hidden columns, E and F, and %ROW_INDEX% for the row. Row 3 sums F over the rows
        // whose E equals E3, that is 103: 0 + 20 + 30 = 50.
        Result.SetRowFormulas("\",5==SUMIF(%-1%$1:%-1%$65536';CONCATENATE(\"\"=\"\";%-1%%ROW_INDEX%);"
                              "%-2%$1:%-2%$65536)\"");
        Result.SetRowStyle("\",5=STYLE_FONT_STYLE=STYLE_FONT_STYLE_BOLD\"");
        // Adds D only where F is not zero: 50 + 100 + 20 + 30 = 200. D3 stays out because it
        // already holds the amounts of rows 4 and 5.
        Result.SetTotalsFormula(
            "=SUMIF(%PRIMARY_SHEET%!$%-2%$1:$%-2%$65536;\"<>0\";%PRIMARY_SHEET%!$D$1:$D$65536)");
        Result.SetTotalsFieldName("RESULT_TOTAL");
        TSSCoord& Sub = Columns.Add(-2, "Итог|Результат. Значения подведомственных.");
        Sub.SetVisible(false);
        Sub.SetFunc("NAME=FUNC_NAME_2,\"CAPTION=Итог|Результат. Значения подведомственных.\",ID=FUNC_CUSTOM");
        // Repeats D row by row, so that D3 and the total can sum over F instead of over D itself.
        Sub.SetFormula("=D1");
        // F3 must be a constant. Row 3 also has 103 in E, so with =D3 here the sum in D3 would
        // include itself, and the total would count rows 4 and 5 twice.
        Sub.SetRowFormulas("\",5==0\"");

        Extra.Add(0, "FUND_AMOUNT", "").SetFunc("NAME=FUNC_NAME_3,\"CAPTION=Объем фонда\",ID=FUNC_CUSTOM");
        Extra.Add(1, false, "RATE").SetFunc("NAME=FUNC_NAME_4,CAPTION=Коэффициент,ID=FUNC_CUSTOM");
        // The flag makes the item read-only. Its value comes from the formula, 1000 * 0.5 = 500,
        // as the owner's Values hold no CHECK.
        TSSCoord& Check = Extra.Add(2, true, "CHECK");
        Check.SetFormula("=$БК!$B$1*$БК!$B$2");
    }
};

// The whole request expected on opening. Rows are numbered from 1, KEY joins the key fields'
// values with a comma, and the functions whose ID is FUNC_CUSTOM do not appear, since they are not
// the server's to calculate.
const char* const ChildrenRequest =
    R"(<FUNCTION action="calc_values" FACT_TABLE="ZC_FFPGRANT" KEY_FIELDS="ZC_BUDGET_ID,BUDGET_LEVEL">)"
    R"(<FUNC NAME="FUNC_NAME_1" ID="FUNC_PL_BUDGLEVEL_CHILDREN" CAPTION="Подчинённые бюджеты">)"
    R"(<PARAM NAME="NAME_BUDGLEVEL" VALUE="5"/></FUNC>)"
    R"(<ROW INDEX="1" KEY="101,4" ZC_BUDGET_ID="101" BUDGET_LEVEL="4" NAME_BUDGLEVEL="4"/>)"
    R"(<ROW INDEX="2" KEY="102,4" ZC_BUDGET_ID="102" BUDGET_LEVEL="4" NAME_BUDGLEVEL="4"/>)"
    R"(<ROW INDEX="3" KEY="103,5" ZC_BUDGET_ID="103" BUDGET_LEVEL="5" NAME_BUDGLEVEL="5"/>)"
    R"(<ROW INDEX="4" KEY="104,6" ZC_BUDGET_ID="104" BUDGET_LEVEL="6" NAME_BUDGLEVEL="6"/>)"
    R"(<ROW INDEX="5" KEY="105,6" ZC_BUDGET_ID="105" BUDGET_LEVEL="6" NAME_BUDGLEVEL="6"/>)"
    R"(</FUNCTION>)";

// Row 3 gets 103 just as its subordinates do, because its row formula takes the criterion from E
// of its own row. The zeros keep rows 1 and 2 out of that group.
const char* const ChildrenReply =
    R"(<FUNCTION><FUNC NAME="FUNC_NAME_1"><ROW INDEX="1" VALUE="0"/><ROW INDEX="2" VALUE="0"/>)"
    R"(<ROW INDEX="3" VALUE="103"/><ROW INDEX="4" VALUE="103"/><ROW INDEX="5" VALUE="103"/></FUNC></FUNCTION>)";

class SpreadsheetTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so Sheet goes first, before the owner, the lines and
    // the server it worked with.
    ScriptedServer Server;
    TLinesFixture Lines;
    ComPtr<TTestSheetOwner> Owner = MakeComObject<TTestSheetOwner>();
    TGrantSheet Shape;
    TSpreadSheet Sheet{nullptr, true};

    void SetUp() override {
        // Both the reply and the owner's values must be in place before OpenSheet, which asks for
        // them while opening.
        Server.On().Name("FUNCTION").Action("calc_values").Reply(ChildrenReply);
        Owner->Values = {{"FUND_AMOUNT", "1000"}, {"RATE", "0,5"}};
    }

    // The two key fields together name a row, as in 103,5; the request's KEY and RowKey show the
    // same text.
    void OpenSheet() {
        Sheet.Open(Shape.Columns, Shape.Extra, *Lines.Lines, "ZC_BUDGET_ID,BUDGET_LEVEL",
                   "FACT_TABLE=ZC_FFPGRANT", Owner.Get());
    }
};

TEST_F(SpreadsheetTest, ComputesFunctionsFormulasRowFormulasTotalsAndTheExtraSection) {
    OpenSheet();
    // Checked afterwards: the request went out while the sheet was opening.
    Server.ExpectRequests({ChildrenRequest});

    struct Case {
        const char* Page;
        const char* Cell;
        const char* Text;
    } Cases[] = {
        {"Лист1", "B3", "5"},          // the key column
        {"Лист1", "E4", "103"},        // the server's function, hidden column -1 at E
        {"Лист1", "C2", "200"},        // the data set's amount
        {"Лист1", "D1", "50"},         // =C1*rate
        {"Лист1", "D3", "50"},         // level 5: the sum of its subordinate budgets
        {"Лист1", "F3", "0"},          // the row formula of the hidden column
        {"Лист1", "F5", "30"},
        {"Лист1_Итоги", "D1", "200"},  // the totals formula skips the level-5 row
        {"Лист1_Итоги", "C1", "400"},  // the default total: the sum of the column
        {"БК", "B1", "1000"},          // custom values from the owner
        {"БК", "B2", "0,5"},
        {"БК", "A2", "Коэффициент"},
        {"БК", "B3", "500"},           // a formula over the extra section
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Page) + "!" + C.Cell);
        EXPECT_EQ(Sheet.CellText(C.Page, C.Cell), C.Text);
    }
    // Each extra item is asked for once, under row number 0, and CHECK is asked for too although a
    // formula gives its value.
    EXPECT_THAT(Owner->Asked, ElementsAre("FUND_AMOUNT@0", "RATE@0", "CHECK@0"));
}

TEST_F(SpreadsheetTest, WritesTheResultsIntoTheDataSetAndTheEditableValuesToTheOwner) {
    OpenSheet();
    Sheet.syncToDataSet(Lines.Lines.get(), Owner.Get());

    // Rows 1, 2, 4 and 5 are the amount times 0.5; row 3 is the sum 20 + 30, not its own amount of
    // 0.
    EXPECT_THAT(Lines.Results(), ElementsAre("50", "100", "50", "20", "30"));
    // The extra items come first, in their order, with the read-only CHECK among them; the column
    // total follows under its totals field name.
    EXPECT_THAT(Owner->Written, ElementsAre(Pair("FUND_AMOUNT", "1000"), Pair("RATE", "0,5"),
                                            Pair("CHECK", "500"), Pair("RESULT_TOTAL", "200")));
}

TEST_F(SpreadsheetTest, ATypedValueIsCalculatedThroughAndSynchronised) {
    OpenSheet();
    Sheet.EnterCell("Лист1", "C4", "80");
    // The rate feeds every row, so this one entry also changes rows 1, 2 and 5, which nobody typed
    // into.
    Sheet.EnterCell("БК", "B2", "0,25");

    EXPECT_EQ(Sheet.CellText("Лист1", "D4"), "20");
    EXPECT_EQ(Sheet.CellText("Лист1", "D3"), "35"); // (80 + 60) * 0.25
    EXPECT_TRUE(Sheet.Modified());
    // With no owner only the data set is written: 100 * 0.25 = 25, 200 * 0.25 = 50, and 60 * 0.25
    // = 15 in the last row.
    Sheet.syncToDataSet(Lines.Lines.get(), nullptr);
    EXPECT_THAT(Lines.Results(), ElementsAre("25", "50", "35", "20", "15"));
}

TEST_F(SpreadsheetTest, CellsTheUserMayNotTypeIntoAreRefused) {
    OpenSheet();
    // An empty Refusal means the cell takes typing. Each other case has its own reason: a
    // read-only or hidden column, a row or column outside the sheet, a total, an item with a
    // formula, a caption, an unknown page.
    struct Case {
        const char* Page;
        const char* Cell;
        const char* Refusal;
    } Cases[] = {
        {"Лист1", "C1", ""},
        {"Лист1", "D1", "Ячейка Лист1!D1 только для чтения"},
        {"Лист1", "B1", "Ячейка Лист1!B1 только для чтения"},
        {"Лист1", "E1", "Ячейка Лист1!E1 только для чтения"},
        {"Лист1", "C6", "Строки 6 нет в расчетном листе"},
        {"Лист1", "H1", "Колонки H нет в расчетном листе"},
        {"Лист1_Итоги", "D1", "Ячейка Лист1_Итоги!D1 — итог колонки, она не вводится"},
        {"БК", "B2", ""},
        {"БК", "B3", "Ячейка БК!B3 только для чтения"},
        {"БК", "A2", "Ячейка БК!A2 не относится к значениям расчетного листа"},
        {"Другой", "A1", "Страницы \"Другой\" нет в расчетном листе"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Page) + "!" + C.Cell);
        EXPECT_EQ(Sheet.CellRefusal(C.Page, C.Cell), C.Refusal);
    }
    // CellRefusal only reports the reason; EnterCell throws for such a cell.
    EXPECT_THROW(Sheet.EnterCell("Лист1", "D1", "5"), Exception);
}

TEST_F(SpreadsheetTest, TheStoredSheetCarriesItsValuesAndReloadsWithoutServerOrOwner) {
    OpenSheet();
    // Changes D1 to 300 * 0.5 = 150 and the total to 150 + 100 + 20 + 30 = 300, the values
    // expected after reloading.
    Sheet.EnterCell("Лист1", "C1", "300");
    const XmlElement Stored = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
    std::string Text;
    Sheet.SaveToXML(Stored, Text);
    EXPECT_EQ(Text, Stored.Xml());
    // Sets the request count back to zero, so the request made by OpenSheet does not hide one made
    // by the reload. The scripted rules stay.
    Server.Clear();

    TSpreadSheet Again(nullptr, true);
    Again.LoadFromXML(Xmlutils::LoadFromXML(Text));
    EXPECT_EQ(Server.RequestCount(), 0u);
    EXPECT_EQ(Again.CellText("Лист1", "D1"), "150");
    EXPECT_EQ(Again.CellText("Лист1", "E3"), "103");
    EXPECT_EQ(Again.CellText("Лист1_Итоги", "D1"), "300");
    EXPECT_EQ(Again.RowKey(3), "103,5");
    // A sheet read from text can be written back without having been opened over the data set.
    Again.syncToDataSet(Lines.Lines.get(), nullptr);
    EXPECT_THAT(Lines.Results(), ElementsAre("150", "100", "50", "20", "30"));
}

TEST_F(SpreadsheetTest, ARefreshCalculatesWhatTheChangedRecordsReach) {
    OpenSheet();
    Sheet.EnterCell("Лист1", "C2", "1000"); // typed values stay over the data set's
    Lines.Lines->First();
    Lines.Lines->Edit();
    Lines.Lines->FieldByName("AMOUNT")->SetAsFloat(300);
    Lines.Lines->Post();
    // Changing the map alone does nothing to the sheet; Refresh asks the owner again and brings
    // the new rate in.
    Owner->Values["RATE"] = "0,1";
    Server.Clear();

    Sheet.Refresh(*Lines.Lines, Owner.Get());
    EXPECT_EQ(Server.RequestCount(), 0u); // the same rows: the functions are not asked again
    // Row 1 takes the new amount, 300 * 0.1 = 30; row 2 keeps the typed one, 1000 * 0.1 = 100; row
    // 3 sums its subordinates, 4 + 6 = 10.
    EXPECT_EQ(Sheet.CellText("Лист1", "D1"), "30");
    EXPECT_EQ(Sheet.CellText("Лист1", "D2"), "100");
    EXPECT_EQ(Sheet.CellText("Лист1", "D3"), "10");

    Lines.Store->AddRow({"106", "6", "Новое поселение", "50", ""});
    Sheet.Refresh(*Lines.Lines, Owner.Get());
    EXPECT_EQ(Server.RequestCount(), 1u); // a new row: opened anew
    EXPECT_EQ(Sheet.RowCount(), 6);
    // Opening anew drops typed values, so the 1000 gives way to the data set's 200.
    EXPECT_EQ(Sheet.CellText("Лист1", "C2"), "200");
}

TEST_F(SpreadsheetTest, ARefreshTakesTheDataColumnsFieldsAndNotTheFormulaColumnsOwn) {
    // C computes RESULT and writes it, while D only reads it: C passes the field as its amount
    // field, D as the last argument. The two must not be mixed up when the sheet is refreshed.
    TSSCoords Columns;
    Columns.Add(1, "Сумма", "AMOUNT", "");
    Columns.Add(2, "Результат", "=B1*2", "RESULT", "").SetReadOnly(true);
    Columns.Add(3, "Прежний результат", "", "RESULT"); // shows the result the data set holds
    Sheet.Open(Columns, TSSCoords(), *Lines.Lines, "ZC_BUDGET_ID,BUDGET_LEVEL", "", nullptr);
    EXPECT_EQ(Sheet.CellText("Лист1", "C2"), "400");
    EXPECT_EQ(Sheet.CellText("Лист1", "D2"), "");
    // Puts 200, 400, 0, 80, 120 into RESULT; column D shows them only after the next Refresh.
    Sheet.syncToDataSet(Lines.Lines.get(), nullptr);

    // Store rows count from 0 and sheet rows from 1, so this is budget 102, in row 2 of the sheet.
    Lines.Store->SetAsString(1, Lines.Store->GetFieldIndex("AMOUNT"), "250");
    Sheet.Refresh(*Lines.Lines, nullptr);
    // C2 must follow the new amount, 250 * 2 = 500, and not pick up the 400 stored in its own
    // field, while D2 must show just that 400.
    struct Case {
        const char* Cell;
        const char* Text;
    } Cases[] = {{"B2", "250"}, {"C2", "500"}, {"D2", "400"}, {"D1", "200"}, {"C1", "200"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Cell);
        EXPECT_EQ(Sheet.CellText("Лист1", C.Cell), C.Text);
    }
    Sheet.syncToDataSet(Lines.Lines.get(), nullptr);
    EXPECT_THAT(Lines.Results(), ElementsAre("200", "500", "0", "80", "120"));

    // A new row opens the sheet anew: its data column is read too.
    Lines.Store->AddRow({"106", "6", "Новое поселение", "10", "7"});
    Sheet.Refresh(*Lines.Lines, nullptr);
    EXPECT_EQ(Sheet.CellText("Лист1", "C6"), "20");
    EXPECT_EQ(Sheet.CellText("Лист1", "D6"), "7");
    // The second synchronisation stored 500, so reopening reads it in place of the earlier 400.
    EXPECT_EQ(Sheet.CellText("Лист1", "D2"), "500");
}

TEST_F(SpreadsheetTest, ARecalculationAsksTheServerAndTheOwnerAgain) {
    OpenSheet();
    Server.Clear();
    Server.On().Name("FUNCTION").Action("calc_values").Reply(
        R"(<FUNCTION><FUNC NAME="FUNC_NAME_1"><ROW INDEX="1" VALUE="103"/><ROW INDEX="2" VALUE="103"/>)"
        R"(<ROW INDEX="3" VALUE="103"/><ROW INDEX="4" VALUE="103"/><ROW INDEX="5" VALUE="103"/></FUNC></FUNCTION>)");
    Owner->Values["RATE"] = "1";
    Sheet.ReCalculate(Owner.Get());
    // The count was cleared after opening, so this one request is the recalculation's own.
    EXPECT_EQ(Server.RequestCount(), 1u);
    EXPECT_EQ(Sheet.CellText("Лист1", "E1"), "0"); // the first rule still answers first
    EXPECT_EQ(Sheet.CellText("Лист1", "D1"), "100");
    // At rate 1 the total is 100 + 200 + 40 + 60 = 400, still without the level-5 row.
    EXPECT_EQ(Sheet.CellText("Лист1_Итоги", "D1"), "400");
}

TEST(StoredSheet, AnEmptyValueMarkedTypedIsNoTypedValue) {
    // Typing nothing clears a typed value, and the sheet writes no empty
    // cell: a typed mark without a value read as typed would hide the
    // formula until the next reading.
    const std::string Stored =
        R"(<SPREADSHEET NAME="Лист" KEY_FIELDS="ID"><CELL_TEMPLATES>)"
        R"(<COORD COLUMN="1" CAPTION="Сумма" AMOUNTFIELD="AMOUNT"/>)"
        R"(<COORD COLUMN="2" CAPTION="Итог" FORMULA="=B1*2" READONLY="1"/></CELL_TEMPLATES>)"
        R"(<ROWS><ROW KEY="1"><C COL="1" V="5"/><C COL="2" U="1"/></ROW></ROWS>)"
        R"(<EXTRASECTION_TEMPLATES><COORD COLUMN="0" CAPTION="Норматив" AMOUNTFIELD="NORM"/></EXTRASECTION_TEMPLATES>)"
        R"(<EXTRA><ITEM POS="0" U="1"/></EXTRA></SPREADSHEET>)";
    TSpreadSheet Sheet(nullptr, true);
    Sheet.LoadFromXML(Xmlutils::LoadFromXML(Stored));
    EXPECT_EQ(Sheet.CellText("Лист1", "C1"), "10");
    const XmlElement Once = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
    std::string Text;
    Sheet.SaveToXML(Once, Text);
    // The calculated 10 is saved as a plain value without the U mark, so the next reading again
    // leaves the cell to its formula.
    EXPECT_THAT(Text, ::testing::HasSubstr(R"(<ROW KEY="1"><C COL="1" V="5"/><C COL="2" V="10"/></ROW>)"));
    EXPECT_THAT(Text, ::testing::HasSubstr("<EXTRA/>"));

    // Saving what was just read must give the same text, so repeated loading and saving does not
    // alter a stored sheet.
    TSpreadSheet Again(nullptr, true);
    Again.LoadFromXML(Xmlutils::LoadFromXML(Text));
    const XmlElement Twice = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
    std::string TextAgain;
    Again.SaveToXML(Twice, TextAgain);
    EXPECT_EQ(TextAgain, Text);
}

} // namespace

TEST(StoredSheet, ACellOfAColumnNoSlotCanHaveIsNotRead) {
    // Stored text is outside input: a column past the grid, negative or
    // fractional names no cell, whether or not it is marked typed.
    const std::string Stored =
        R"(<SPREADSHEET NAME="Лист" KEY_FIELDS="ID"><CELL_TEMPLATES>)"
        R"(<COORD COLUMN="1" CAPTION="Сумма" AMOUNTFIELD="AMOUNT"/></CELL_TEMPLATES>)"
        R"(<ROWS><ROW KEY="1"><C COL="3.33e126" V="7" U="1"/><C COL="-1" V="8" U="1"/>)"
        R"(<C COL="1.5" V="9" U="1"/><C COL="256" V="6" U="1"/><C COL="1" V="5"/></ROW></ROWS></SPREADSHEET>)";
    TSpreadSheet Sheet(nullptr, true);
    Sheet.LoadFromXML(Xmlutils::LoadFromXML(Stored));
    // The valid cell stands last in its row, so this also shows that reading goes on after the
    // four rejected ones.
    EXPECT_EQ(Sheet.CellText("Лист1", "B1"), "5");
    const XmlElement Once = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
    std::string Text;
    Sheet.SaveToXML(Once, Text);
    // The rejected cells are not carried along either: saving writes only the cell that has a
    // column.
    EXPECT_THAT(Text, ::testing::HasSubstr(R"(<ROW KEY="1"><C COL="1" V="5"/></ROW>)"));
}

TEST(StoredSheet, AHiddenColumnAfterAColumnPastTheGridIsRefusedByName) {
    // The hidden column's place counts from the last main column: a stored
    // number at the end of the integer range must not wrap it onto the grid.
    const std::string Stored =
        R"(<SPREADSHEET NAME="Лист" KEY_FIELDS="ID"><CELL_TEMPLATES>)"
        R"(<COORD COLUMN="2147483647" CAPTION="Сумма" AMOUNTFIELD="AMOUNT"/>)"
        R"(<COORD COLUMN="-11" CAPTION="Скрытая" AMOUNTFIELD="HIDDEN"/></CELL_TEMPLATES></SPREADSHEET>)";
    // Column -11 would lie eleven places after the last main one, at 2147483647 + 11, which a
    // 32-bit integer cannot hold.
    TSpreadSheet Sheet(nullptr, true);
    try {
        Sheet.LoadFromXML(Xmlutils::LoadFromXML(Stored));
        // FAIL returns from the test rather than throwing an Exception, so the handler below does
        // not swallow it.
        FAIL() << "a column past the grid was laid out";
    } catch (const Exception& E) {
        EXPECT_THAT(E.Message(), ::testing::HasSubstr("не помещается на расчетный лист"));
    }
}
