// The calculation-book document's data exchange with its opener: rows,
// single-cell ranges, range values, row identity texts and columns.

#include "ExcelDocFixture.h"

#include "support/ScriptedUser.h"

#include "Spreadsheet/ExcelUtils.h"
#include "platform/excel/ExcelMacros.h"
#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// Comma-separated text in which an item with commas of its own is quoted whole. The first item is
// therefore KeyFields with the value "ZC_BUDGET_ID,CODE". The pairs inside a value run from range
// name to attribute name, as in Сумма=AMOUNT.
const std::string Params =
    "\"KeyFields=ZC_BUDGET_ID,CODE\",AmtColumns=Сумма=AMOUNT,\"Headers=ЗагГод=FINYEAR,СуммаВсего=TOTAL\"";

// Macro is declared ahead of the book and the session, so it is destroyed after them and stays
// registered while they are taken down.
class ExcelExchange : public ::testing::Test {
protected:
    void SetUp() override {
        // The sheet's Init macro is bound to a stub that does nothing and returns an empty value,
        // so opening a book has a macro to run without changing any cell.
        Macro = std::make_unique<ExcelMacros::ScopedMacro>("ExchangeInit", [](const ExcelMacros::TMacroCall&) {
            return Variant();
        });
        Fixture.Sheet().SetMacro("Init", "ExchangeInit");
        // Gives rows 5 to 7 their ROWSID keys, budgets 1 to 3. Tests that need a row without a key
        // clear it afterwards.
        AddRowsIDs(Fixture);
    }
    // The fixture is turned into XML at this call, so a test has to shape the sheet before it
    // opens the book.
    TfrmZCExcelDocument& Open() { return Session.Open(Params, StoredBookXml(Fixture)); }
    XmlElement Rows(const std::string& Xml) { return Xmlutils::LoadFromXML(Xml); }

    ScriptedUser User;
    std::unique_ptr<ExcelMacros::ScopedMacro> Macro;
    TCalcBook Fixture;
    TExcelDocSession Session;
};

TEST_F(ExcelExchange, RowsComeBackWithTheirIdentityAndAmounts) {
    // A row without ROWSID (a subtotal) and an amount that is an error value.
    ExcelUtils::SetRangeIDValue(Fixture.At("A6"), "ROWSID", "");
    // Row 7 is still returned because it has a key, but its error value yields no AMOUNT
    // attribute. Row 6 has lost its key and is left out entirely. PARAM_ID 12 is the one passed in
    // with SetRows.
    Fixture.At("C7").SetValue("=1/0");
    Fixture.At("C5").SetValue(1234.5);
    Open();
    // The opener's rows are the sheet's: the fill leaves the keyed rows where they are.
    Session.Book().SetRows(Rows("<ROWS PARAM_ID=\"12\"><ROW ZC_BUDGET_ID=\"1\"/><ROW ZC_BUDGET_ID=\"3\"/></ROWS>"));
    EXPECT_EQ(Session.Book().GetRows().Xml(),
              "<ROWS PARAM_ID=\"12\"><ROW ZC_BUDGET_ID=\"1\" AMOUNT=\"1234.5\"/>"
              "<ROW ZC_BUDGET_ID=\"3\"/></ROWS>");
    // Back in the editing state: amounts open to the user.
    EXPECT_FALSE(Session.Form().GetCalcSheet().Range("C5").Locked().AsBoolean());
}

// The column list is changed after opening, so the missing range is met while the rows are read.
// The range error then arrives wrapped in the general read message.
TEST_F(ExcelExchange, AMissingAmountRangeIsAReadFailure) {
    Open();
    Session.Form().AmtColumnsList.SetCommaText("НетТакой=AMOUNT");
    EXPECT_EQ(Raised([&] { Session.Book().GetRows(); }),
              "Ошибка при чтении расчетного листа: \"На расчетном листе не найден диапазон \"НетТакой\".\".\r"
              "Возможна некорректная работа.");
}

// Without a calculation sheet the reads of rows and ranges raise, even for an empty list of names,
// while GetValue answers null and CanCalc answers false.
TEST_F(ExcelExchange, ABookWithoutCalcSheetGivesNoRows) {
    Session.Open(Params, "<PLANINCALC/>");
    EXPECT_EQ(Raised([&] { Session.Book().GetRows(); }), "Книга не содержит ни одного расчетного листа.");
    TStringList None;
    EXPECT_EQ(Raised([&] { Session.Book().GetRanges(None); }), "Книга не содержит ни одного расчетного листа.");
    EXPECT_TRUE(VarIsNull(Session.Book().GetValue("Сумма")));
    EXPECT_FALSE(Session.Book().CanCalc());
}

TEST_F(ExcelExchange, SingleCellRangesAreReadInRequestOrder) {
    // C8 holds the total of the three amounts, 100 + 200 + 300 = 600.
    Fixture.Sheet().Range("C8").SetName("ИтогоСумма");
    Fixture.Sheet().Range("A5").SetName("Первый");
    Fixture.Sheet().Range("B9").SetValue("=NA()");
    Fixture.Sheet().Range("B9").SetName("Ошибочный");
    Open();
    TStringList Names;
    // With a calculation sheet present, an empty request is valid and gives an empty root. INDEX
    // in the later replies is the zero-based place of the name in the request.
    EXPECT_EQ(Session.Book().GetRanges(Names).Xml(), "<ROOT/>");
    Names.Add("ИтогоСумма");
    Names.Add("Первый");
    EXPECT_EQ(Session.Book().GetRanges(Names).Xml(),
              "<ROOT><ROW INDEX=\"0\" NAME=\"ИтогоСумма\" VALUE=\"600\"/>"
              "<ROW INDEX=\"1\" NAME=\"Первый\" VALUE=\"Березовский\"/></ROOT>");

    Names.Add("Ошибочный");
    // One unreadable cell fails the whole request, although the two names before it can be read.
    EXPECT_EQ(Raised([&] { Session.Book().GetRanges(Names); }),
              "Ошибка при чтении расчетного листа: \"Невозможно прочитать значения диапазона "
              "\"Ошибочный\"\".\rВозможна некорректная работа.");
    TStringList Wide;
    // This name covers several rows, and GetRanges accepts single cells only.
    Wide.Add("Строки");
    EXPECT_THAT(Raised([&] { Session.Book().GetRanges(Wide); }),
                ::testing::HasSubstr("Некорректный расчетный лист."));
}

TEST_F(ExcelExchange, ValuesAreNullBeforeRowsThenCellsOrArrays) {
    Fixture.Sheet().Range("A5:C6").SetName("Блок");
    Open();
    // The range already exists in the book, yet its value stays null until SetRows has been
    // called.
    EXPECT_TRUE(VarIsNull(Session.Book().GetValue("Блок")));
    Session.Book().SetRows(Rows("<ROWS PARAM_ID=\"1\"><ROW ZC_BUDGET_ID=\"1\"/><ROW ZC_BUDGET_ID=\"2\"/>"
                                "<ROW ZC_BUDGET_ID=\"3\"/></ROWS>"));
    Fixture.Sheet().Range("C5").SetName("Одна");
    const Variant Block = Session.Book().GetValue("Блок");
    // A5:C6 has two rows and three columns, and the array is indexed from zero with the row first.
    // Its upper bounds are 1 and 2, element (1, 0) is A6 and element (0, 2) is C5.
    ASSERT_EQ(VarArrayDimCount(Block), 2);
    EXPECT_EQ(VarArrayHighBound(Block, 1), 1);
    EXPECT_EQ(VarArrayHighBound(Block, 2), 2);
    EXPECT_EQ(VarToStr(Block.GetElement(1, 0)), "Верхнеозерский");
    EXPECT_DOUBLE_EQ(Block.GetElement(0, 2).AsDouble(), 100);
    EXPECT_DOUBLE_EQ(Session.Book().GetValue("Итого").GetElement(0, 2).AsDouble(), 600);
}

// Checks both directions: row to identity text, then text back to row. Attributes outside the key
// fields are lost on the way, and so is an empty key.
TEST_F(ExcelExchange, TheRowIdentityTextFollowsTheKeyFields) {
    TfrmZCExcelDocument& F = Open();
    struct Case {
        const char* name;
        std::string Row;
        std::string RowsID;
        std::string Back; // the row made from the text
    };
    // The parts follow the order of KeyFields, so CODE comes second even where the row names it
    // first. "0101" keeps its leading zero because it is handled as text. A value with a comma has
    // its part quoted, or it would split in two when read back.
    const Case cases[] = {
        {"both keys", "<ROW CODE=\"0101\" ZC_BUDGET_ID=\"5\"/>", "ZC_BUDGET_ID=5,CODE=0101",
         "<ROW ZC_BUDGET_ID=\"5\" CODE=\"0101\"/>"},
        {"empty key left out", "<ROW ZC_BUDGET_ID=\"\" CODE=\"7\"/>", "CODE=7", "<ROW CODE=\"7\"/>"},
        {"no key", "<ROW OTHER=\"1\"/>", "line_id=1", "<ROW line_id=\"1\"/>"},
        {"quoted", "<ROW ZC_BUDGET_ID=\"1\" CODE=\"a, b\"/>", "ZC_BUDGET_ID=1,\"CODE=a, b\"",
         "<ROW ZC_BUDGET_ID=\"1\" CODE=\"a, b\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string RowsID = F.GetRowsIDFromKeys(Rows(c.Row));
        EXPECT_EQ(RowsID, c.RowsID);
        EXPECT_EQ(F.CreateRowFromRowsID(RowsID).Xml(), c.Back);
    }
}

TEST_F(ExcelExchange, HeadRangesTakeTextUnlessTheyAreAmounts) {
    Fixture.Sheet().Range("E1").SetName("ЗагГод");
    Fixture.Sheet().Range("F1").SetName("СуммаВсего");
    TfrmZCExcelDocument& F = Open();
    // The unknown range stands in the middle on purpose: it must cause a message and no exception,
    // and the range after it must still be filled.
    F.HeadersList.SetCommaText("ЗагГод=FINYEAR,Нет=X,СуммаВсего=TOTAL");
    // The sheet is protected after opening, and FillHeaderRanges is called here directly, outside
    // the normal fill, so the protection has to be lifted first.
    F.UnprotectCalcBook(true);
    F.FillHeaderRanges(F.GetCalcSheet(), Rows("<ROWS FINYEAR=\"2027\" TOTAL=\"15.5\"/>"));
    EXPECT_EQ(VarType(F.GetCalcSheet().Range("E1").Value()), varString);
    EXPECT_EQ(VarToStr(F.GetCalcSheet().Range("E1").Value()), "2027");
    EXPECT_DOUBLE_EQ(F.GetCalcSheet().Range("F1").Value().AsDouble(), 15.5);
    EXPECT_THAT(User.ShownTexts(),
                ElementsAre("Отсутствует регион с именем \"Нет\". Возможна некорректная работа."));
}

TEST_F(ExcelExchange, ColumnsFollowInsertedColumnsOnceForgotten) {
    TfrmZCExcelDocument& F = Open();
    EXPECT_EQ(F.GetRangeColumn("Сумма"), 3);
    F.GetCalcSheet().Range("A1").EntireColumn().Insert();
    // Column numbers are remembered by range name, so whoever shifts columns has to drop them. One
    // column inserted before A moves Сумма from 3 to 4.
    F.InvalidateRangeColumns();
    EXPECT_EQ(F.GetRangeColumn("Сумма"), 4);
    EXPECT_EQ(Raised([&] { F.GetRangeColumn("Нет"); }), "На расчетном листе не найден диапазон \"Нет\".");
}

} // namespace

namespace {

TEST_F(ExcelExchange, TheUserReadsAndTypesTheBooksCellsAsInExcel) {
    TfrmZCExcelDocument& F = Open();
    const ComPtr<ISpreadSheetEditor> Editor = ComPtr<IDocument>(&Session.Document()).As<ISpreadSheetEditor>();
    ASSERT_TRUE(Editor);
    EXPECT_THAT(Editor->EditorPages(), ElementsAre("Расчет", "Пояснения"));
    // Reset so that the later check proves that typing into cells marks the book as modified.
    F.SetIsModified(false);
    // The decimal comma is understood as typed by the user, and the text comes back with a point.
    // That a number was stored shows in C6: 1234.5 * 2 = 2469.
    Editor->EditorEnterCell("Расчет", "C5", "1234,5");
    Editor->EditorEnterCell("Расчет", "C6", "=C5*2");
    Editor->EditorEnterCell("Расчет", "C7", "=C5/0");
    EXPECT_EQ(Editor->EditorCellText("Расчет", "C5"), "1234.5");
    EXPECT_EQ(Editor->EditorCellText("Расчет", "C6"), "2469");
    EXPECT_EQ(Editor->EditorCellText("Расчет", "C7"), "#DIV/0!");
    Editor->EditorEnterCell("Расчет", "C7", "нет данных");
    // Plain text replaces the formula that was in the cell and is stored as a string.
    EXPECT_EQ(VarType(F.GetCalcSheet().Range("C7").Value2()), varString);
    EXPECT_TRUE(F.GetIsModified());
    // A locked cell of the protected sheet, a sheet the book lacks.
    F.UnprotectCalcBook(true);
    F.GetCalcSheet().Range("A5").SetLocked(true);
    // Locking has an effect only while the sheet is protected, so protection is switched back on
    // after the cell is locked.
    F.SetStayProtected(true);
    EXPECT_EQ(Editor->EditorCellRefusal("Расчет", "A5"), "Ячейка A5 листа \"Расчет\" защищена от изменений");
    // Entering raises the same text that EditorCellRefusal returns, so a caller can ask beforehand
    // or handle the exception.
    EXPECT_EQ(Raised([&] { Editor->EditorEnterCell("Расчет", "A5", "Другой"); }),
              "Ячейка A5 листа \"Расчет\" защищена от изменений");
    EXPECT_EQ(Raised([&] { Editor->EditorCellText("Итоги", "A1"); }), "В книге нет листа \"Итоги\"");
    // A book opened for viewing takes nothing.
    Session.Open("DocAction=View," + Params, StoredBookXml(Fixture));
    // Opening again gives the session another document, so the editor interface has to be fetched
    // anew. C5 took input in the editing book and is refused here because of the view mode.
    const ComPtr<ISpreadSheetEditor> Viewer = ComPtr<IDocument>(&Session.Document()).As<ISpreadSheetEditor>();
    EXPECT_EQ(Viewer->EditorCellRefusal("Расчет", "C5"), "Книга открыта только для просмотра");
}

} // namespace
