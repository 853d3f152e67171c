// A stored sheet of the spreadsheet package handed to the conversion of a
// legacy book as the engine's calculation sheet, converted, and typed back:
// the subvention document's sheet and a grant part sheet over the fixture
// books, then the edges of the way back.

#include "ConversionRig.h"
#include "LegacyBookFixture.h"

#include "Analysis/CCCellData_Object.h"
#include "Analysis/CCCell_Object.h"
#include "Spreadsheet/CCCalcTableConverter_Object.h"
#include "Spreadsheet/SpreadSheetCellData.h"
#include "platform/spreadsheet/Spreadsheet_object.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* Subvention = "Субвенция ФК";
constexpr const char* GrantParts = "Части ФФП";

// The subvention document's sheet over its two budgets: the key column, the
// value of the first planning year, a read-only total.
const std::string SubventionSheet =
    "<SPREADSHEET NAME=\"Субвенция\" KEY_FIELDS=\"ZC_BUDGET_ID\"><CELL_TEMPLATES>"
    "<COORD COLUMN='0' CAPTION='Бюджет' KEYFIELD='ZC_BUDGET_ID'/>"
    "<COORD COLUMN='1' CAPTION='Значение|1-й год планирования' AMOUNTFIELD='SUMMA'/>"
    "<COORD COLUMN='2' CAPTION='Всего' AMOUNTFIELD='SUMMA_TOTAL' READONLY='1'/>"
    "</CELL_TEMPLATES><ROWS><ROW KEY=\"101\"><C COL=\"0\" V=\"101\"/><C COL=\"1\" V=\"7\"/></ROW>"
    "<ROW KEY=\"102\"><C COL=\"0\" V=\"102\"/><C COL=\"1\" V=\"8\"/></ROW></ROWS></SPREADSHEET>";

// A grant part sheet: the part, its stage and the stage's two values.
const std::string PartSheet =
    "<SPREADSHEET NAME=\"Часть 1\" KEY_FIELDS=\"ZC_BUDGET_ID\"><CELL_TEMPLATES>"
    "<COORD COLUMN='0' CAPTION='Бюджет' KEYFIELD='ZC_BUDGET_ID'/>"
    "<COORD COLUMN='1' CAPTION='Дотация на выравнивание|Первая часть|Дотации' AMOUNTFIELD='GRANT1'/>"
    "<COORD COLUMN='2' CAPTION='Дотация на выравнивание|Первая часть|Уровень расчетной бюджетной "
    "обеспеченности после получения дотаций' AMOUNTFIELD='LEVEL1'/>"
    "<COORD COLUMN='3' CAPTION='Дотация на выравнивание|Вторая часть|Дотации' AMOUNTFIELD='GRANT2'/>"
    "</CELL_TEMPLATES><ROWS><ROW KEY=\"101\"><C COL=\"0\" V=\"101\"/></ROW>"
    "<ROW KEY=\"102\"><C COL=\"0\" V=\"102\"/></ROW></ROWS></SPREADSHEET>";

// One name for each of the three parts that the bars separate in the captions of PartSheet.
const std::vector<std::string> PartLevels = {"Этап", "Часть", "Значение"};

class SpreadSheetCellDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before it is filled, so a parameter left by another test cannot take part in the
        // choice of the template.
        SysDM().ClearSysParams();
        // Each parameter ties a template key to the template name that the tests pass to
        // SetNewTemplate.
        SysDM().SetSysParam("customcalc.templates.zelcor.subventionfk.main", Subvention);
        SysDM().SetSysParam("customcalc.templates.zc.zcffpgrant.parts", GrantParts);
    }
    void TearDown() override { SysDM().ClearSysParams(); }

    // The owner hands its sheet, the book is converted into it, the owner takes it back.
    std::string ConvertThrough(TSpreadSheetCellData& Owner, const std::string& Book, const std::string& Head,
                               const std::string& Template, const std::string& Stored,
                               const std::vector<std::string>& Levels = {}) {
        const auto Legacy = LoadLegacyBook(Book);
        // The sheet must be handed before the conversion, because its view is what the converter
        // fills. Take must get the same PARAM_ID, otherwise the converted text comes back as it is
        // and never reaches the stored sheet.
        const std::string View = Owner.Hand("PARAM_ID=7", Stored, Levels);
        TCCWorksheetExpounder Reader(Legacy->Book());
        // The equalizer gets the book's old PARAMS text and the name of the head document. The new
        // template is set before the converter uses it.
        TCCObsoleteDataEqualizer Equalizer(Legacy->Params, Head);
        Equalizer.SetNewTemplate(Template);
        const std::string Converted =
            TCCCalcTableConverter(Rig.Host.Get(), View, Equalizer, Reader).getConvertedCellData();
        return Owner.Take("PARAM_ID=7", Converted);
    }

    TConversionRig Rig;
};

std::string Text(const std::string& Stored, const std::string& Address) {
    // The stored text is loaded into a fresh sheet and the cell is read from there, so what is
    // compared is the text the sheet shows: a formula's result and a decimal comma, not the raw
    // XML.
    TSpreadSheet Sheet(nullptr, false);
    Sheet.LoadFromXML(Xmlutils::LoadFromXML(Stored));
    return Sheet.CellText(Sheet.PrimarySheet(), Address);
}

TEST_F(SpreadSheetCellDataTest, TheEngineViewNamesRowsByKeyAndColumnsByCaption) {
    const TCCCellData View(Xmlutils::LoadFromXML(SpreadSheetCellData::ToCellData(SubventionSheet, {})));
    // Two rows of two value columns: the key column is no cell.
    ASSERT_EQ(View.Cells().Count(), 4);
    // The first cell is row 101 in the first value column, so its amount is 7. The row key is
    // found under the budget's dimension. No level names were given, so each part of the caption
    // serves as both the name and the value of its dimension.
    const TCCCell* Cell = View.Cells().Get(0);
    EXPECT_EQ(Cell->Amount(), "7");
    EXPECT_EQ(Cell->Dimensions().findByName("Взаимодействующий бюджет")->Value(), "101");
    EXPECT_EQ(Cell->Dimensions().findByName("Значение")->Value(), "Значение");
    EXPECT_EQ(Cell->Dimensions().findByName("1-й год планирования")->Value(), "1-й год планирования");
}

TEST_F(SpreadSheetCellDataTest, ASubventionBookComesBackIntoTheDocumentsSheet) {
    TSpreadSheetCellData Owner;
    const std::string Stored =
        ConvertThrough(Owner, "subfindoc", "ZC_SUBVENTIONFK", Subvention, SubventionSheet);
    struct Case {
        const char* name;
        const char* address;
        const char* text;
    };
    // The stored sheet had 7 and 8 in column B. The book puts 1500 in B1, and B2 becomes 1500*2 =
    // 3000.
    const Case cases[] = {
        {"a value of the book is typed in", "B1", "1500"},
        // "=F5*2": twice the first budget's value, as the book had it.
        {"a formula of the book computes its cell", "B2", "3000"},
        {"the key stays", "A1", "101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(Stored, c.address), c.text);
    }
    // COL counts from zero, so COL 1 is column B; the amount from the book is stored with U="1".
    EXPECT_NE(Stored.find("<C COL=\"1\" V=\"1500\" U=\"1\"/>"), std::string::npos) << Stored;
    // A row formula is stored as the row key, an equals sign and the formula. The formula begins
    // with its own equals sign, hence the two in a row.
    EXPECT_NE(Stored.find("ROWFORMULAS=\"102==$B$1*2\""), std::string::npos) << Stored;
}

TEST_F(SpreadSheetCellDataTest, AGrantPartBookComesBackIntoThePartSheet) {
    TSpreadSheetCellData Owner;
    const std::string Stored = ConvertThrough(Owner, "grant_parts", "ZC_FFPGRANT", GrantParts, PartSheet, PartLevels);
    struct Case {
        const char* name;
        const char* address;
        const char* text;
    };
    // PartSheet holds only its keys, so the values found here can come only from the book. Columns
    // B and C belong to the first part, D to the second, which also checks that the stages are not
    // mixed up.
    const Case cases[] = {
        {"first stage grant, first budget", "B1", "50"},
        {"first stage level, first budget", "C1", "0,9"},
        {"second stage grant, first budget", "D1", "10"},
        {"first stage grant, second budget", "B2", "150"},
        {"second stage grant, second budget", "D2", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(Stored, c.address), c.text);
    }
}

// Converted formulas on the way back: a cell's formula becomes its column's
// row formula for its row, unless the sheet cannot compute it as written.
TEST_F(SpreadSheetCellDataTest, AConvertedFormulaBecomesARowFormulaOfItsColumn) {
    // Column B takes values, column C computes itself, column D takes values.
    const std::string Sheet =
        "<SPREADSHEET NAME=\"Лист\" KEY_FIELDS=\"ZC_BUDGET_ID\"><CELL_TEMPLATES>"
        "<COORD COLUMN='0' CAPTION='Бюджет' KEYFIELD='ZC_BUDGET_ID'/>"
        "<COORD COLUMN='1' CAPTION='Сумма' AMOUNTFIELD='SUMMA'/>"
        "<COORD COLUMN='2' CAPTION='Втрое' AMOUNTFIELD='TRIPLE' FORMULA='=B1*3'/>"
        "<COORD COLUMN='3' CAPTION='Доля' AMOUNTFIELD='SHARE' ROWFORMULAS='103=0'/>"
        "</CELL_TEMPLATES><ROWS><ROW KEY=\"101\"><C COL=\"0\" V=\"101\"/><C COL=\"1\" V=\"10\"/></ROW>"
        "<ROW KEY=\"102\"><C COL=\"0\" V=\"102\"/><C COL=\"1\" V=\"30\"/><C COL=\"3\" V=\"5\" U=\"1\"/></ROW>"
        "</ROWS></SPREADSHEET>";
    // The engine's cell identifiers as the cases use them: the first group of digits is the column
    // counted from one, the tail is the row. 00000002 with tail 1 is B1, 00000004 with tail 2 is
    // D2.
    const std::string B1 = "S00000002000000000000000000000001", B2 = "S00000002000000000000000000000002";
    struct Case {
        const char* name;
        const char* id;      // of the converted cell
        std::string formula; // the engine's
        const char* address;
        const char* text;       // the cell afterwards
        const char* rowFormulas; // of its column, empty: none
    };
    // B1 is 10 and B2 is 30, so the quotient is 0,333333333333333 and the share of the column
    // total is 10/40 = 0,25. The total turns into a reference to the sheet of totals. The formula
    // already stored for key 103 stays beside the new one. A reference left as F5 or $F$5 gives no
    // row formula, and the cell stays empty.
    const Case cases[] = {
        {"a reference to another cell", "S00000004000000000000000000000002", B1 + "/" + B2, "D2", "0,333333333333333",
         "102==$B$1/$B$2,103=0"},
        {"the total of a column", "S00000004000000000000000000000001", B1 + "/SUM(COLUMN(" + B2 + "))", "D1", "0,25",
         "101==$B$1/%PRIMARY_SHEET%_Итоги!$B$1,103=0"},
        {"a book cell the conversion did not find", "S00000004000000000000000000000001", B1 + "+F5", "D1", "",
         "103=0"},
        {"an absolute book cell the conversion did not find", "S00000004000000000000000000000001",
         B1 + "+$F$5", "D1", "", "103=0"},
        // Not calculated again: the sheet computes the column when it opens.
        {"a column computing itself", "S00000003000000000000000000000001", B2 + "*2", "C1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view is made anew for each case, so the formula of one case does not remain in the
        // next.
        TCCCellData View(Xmlutils::LoadFromXML(SpreadSheetCellData::ToCellData(Sheet, {})));
        bool Found = false;
        for (int32_t I = 0; I < View.Cells().Count(); ++I)
            if (TCCCell* Cell = View.Cells().Get(I); Cell->CC_GUID() == c.id) {
                // The amount is emptied, so a value found in the cell afterwards must come from
                // the formula.
                Cell->SetAmount("");
                Cell->SetFormula(c.formula);
                Found = true;
            }
        // If the identifier matched no cell, nothing would be changed, and the checks below would
        // be about an untouched sheet.
        ASSERT_TRUE(Found);
        const std::string Stored = SpreadSheetCellData::FromCellData(Sheet, View.XMLData().Xml());
        EXPECT_EQ(Text(Stored, c.address), c.text) << Stored;
        TSpreadSheet Back(nullptr, false);
        Back.LoadFromXML(Xmlutils::LoadFromXML(Stored));
        // The letter is turned into the zero-based column number of the templates: 'D' gives 3.
        // This works for single-letter columns only.
        EXPECT_EQ(Back.Columns().getByColumn(c.address[0] - 'A')->RowFormulas(), c.rowFormulas);
        EXPECT_EQ(Text(Stored, "B1"), "10") << "the other cells stay";
    }
}

TEST_F(SpreadSheetCellDataTest, WhatWasNotHandedPassesAsItCame) {
    struct Case {
        const char* name;
        std::string handed;
        std::string params;
        std::string book;
    };
    const std::string Engine = "<SHEET VERSION=\"1\"/>";
    // Four ways to get the text back unchanged: it is already a stored sheet, it is not XML, it
    // carries another PARAM_ID than the one handed, or an empty sheet was handed.
    const Case cases[] = {
        {"a stored sheet", SubventionSheet, "PARAM_ID=7", R"(<SPREADSHEET NAME="Из книги"/>)"},
        {"no XML", SubventionSheet, "PARAM_ID=7", "не XML"},
        {"another sheet's result", SubventionSheet, "PARAM_ID=8", Engine},
        {"nothing handed", "", "PARAM_ID=7", Engine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpreadSheetCellData Owner;
        Owner.Hand("PARAM_ID=7", c.handed);
        EXPECT_EQ(Owner.Take(c.params, c.book), c.book);
    }
}

TEST_F(SpreadSheetCellDataTest, AnEmptySheetIsHandedAsNothing) {
    TSpreadSheetCellData Owner;
    EXPECT_EQ(Owner.Hand("PARAM_ID=7", ""), "");
}

TEST_F(SpreadSheetCellDataTest, AConvertedCellOfAReadOnlyColumnKeepsItsValue) {
    TSpreadSheetCellData Owner;
    Owner.Hand("PARAM_ID=7", SubventionSheet);
    TCCCellData View(Xmlutils::LoadFromXML(SpreadSheetCellData::ToCellData(SubventionSheet, {})));
    // The new amount goes into every cell of the view, those of the read-only total too. On the
    // way back only column B accepts it: B1 shows 99, while C1 stays empty as it was stored.
    for (int32_t I = 0; I < View.Cells().Count(); ++I)
        View.Cells().Get(I)->SetAmount("99");
    const std::string Stored = Owner.Take("PARAM_ID=7", View.XMLData().Xml());
    EXPECT_EQ(Text(Stored, "B1"), "99");
    EXPECT_EQ(Text(Stored, "C1"), "");
}

} // namespace
