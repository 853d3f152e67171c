// The grant register of two parts printed through the report component into
// the register's template, and the written .xlsx read back.

#include "Transfers/ZCFFPGrantReporter.h"

#include "PrintDataKit.h"
#include "support/ReportsFolder.h"

#include "platform/reports/Tzexcelrep.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using PrintData::Captions;
using PrintData::TReport;
using ::testing::ElementsAre;

class GrantRegisterPrint : public ::testing::Test {
protected:
    TReportsFolder Reports{"zelcor-grant-register"};
    const fs::path& Folder = Reports.Folder;

    static XlsxPackage ReadBack(const std::string& Path) { return TReportsFolder::ReadBack(Path); }
    static std::string Text(const XlsxSheet& S, const char* Cell) {
        return TReportsFolder::Text(S, Cell);
    }
    static double Number(const XlsxSheet& S, const char* Cell) {
        return TReportsFolder::Number(S, Cell);
    }
};

// Three tables go in: the grid's report, a part with a one-row title and a part with a two-row
// title. The register gets columns A to F in the order budget, rank, taxes, two income columns,
// grants; the parts' № columns are gone.
TEST_F(GrantRegisterPrint, TwoPartsPrintIntoTheRegisterTemplate) {
    // AMOUNT holds the number that lands in the sheet cell, beside the display text given in the
    // row; FORMAT=1;2;1 comes out as the cell format #,##0.00.
    const std::string Amount = "AMOUNT=100,FORMAT=1;2;1";
    TReport Station{
        1,
        Captions({"Взаимодействующий бюджет", "Объем дотаций", "Ранг (место) до выравнивания"}),
        {{"Район", "100", "2"}, {"Город", "50", "1"}, {"Итого", "150", ""}},
        {},
        {{"", Amount, "AMOUNT=2,FORMAT=0;0;0"},
         {"", "AMOUNT=50,FORMAT=1;2;1", "AMOUNT=1,FORMAT=0;0;0"},
         {"FONT_STYLE=1", "AMOUNT=150,FORMAT=1;2;1,FONT_STYLE=1", "FONT_STYLE=1"}}};
    // The second part's title has two rows, one more than the table before it.
    TReport Taxes{1, Captions({"№", "Налоги"}), {{"1", "10"}, {"2", "30"}}, {}};
    TReport Income{2,
                   {{0, 0, "№", 2, 1},
                    {0, 1, "Доходы", 1, 2},
                    {0, 2, ""},
                    {1, 0, ""},
                    {1, 1, "план"},
                    {1, 2, "факт"}},
                   {{"1", "7", "8"}, {"2", "9", "10"}},
                   {}};

    TZCFFPGrantReporter Reporter;
    Reporter.addARMFFPReport(PrintData::Text(Station));
    Reporter.addPartReport(PrintData::Text(Taxes));
    Reporter.addPartReport(PrintData::Text(Income));
    Reporter.addHeaderParams(
        R"("Фонд: Фонд финансовой поддержки","Версия: Основная","Объем фонда: 150")");
    // The reports and header lines must be added before this call, which builds the register from
    // them. The caption set on the element afterwards becomes both the sheet's name and the text
    // of A2.
    const XmlElement Register = Reporter.GetPrintData("TASK");
    Register.SetAttribute("ID", "1");
    Register.SetAttribute("CAPTION", "1-й год планирования");

    TTzExcelRep Report;
    Report.SetTemplateName("ARMFFPReport.xlt");
    const XlsxPackage Book = ReadBack(Report.RunReport(1, Register.Xml()));
    ASSERT_EQ(Book.Sheets.size(), 1u);
    const XlsxSheet& S = Book.Sheets[0];
    EXPECT_EQ(S.Name, "1-й год планирования");

    // The heading takes rows 1 to 5, the titles rows 7 and 8, and the data starts at 9. Part rows
    // pair with the grid's by position, so tax 10 and income 7 and 8 stand beside Район; the parts
    // have no totals row, which leaves C11 empty.
    struct Case {
        const char* Cell;
        const char* Text;
    } Texts[] = {
        {"A1", "Расчет дотаций из фонда финансовой поддержки"},
        {"A2", "1-й год планирования"},
        {"A3", "Фонд: Фонд финансовой поддержки"},
        {"A4", "Версия: Основная"},
        {"A5", "Объем фонда: 150"},
        {"A7", "Взаимодействующий бюджет"},
        {"B7", "Ранг (место) до выравнивания"},
        {"C7", "Налоги"},
        {"D7", "Доходы"},
        {"E7", ""},
        {"F7", "Объем дотаций"},
        {"A8", ""},
        {"D8", "план"},
        {"E8", "факт"},
        {"A9", "Район"},
        {"C9", "10"},
        {"D9", "7"},
        {"E9", "8"},
        {"A10", "Город"},
        {"E10", "10"},
        {"A11", "Итого"},
        {"C11", ""},
    };
    for (const Case& C : Texts) {
        SCOPED_TRACE(C.Cell);
        EXPECT_EQ(Text(S, C.Cell), C.Text);
    }
    // The cells' parameters travel with their values.
    EXPECT_EQ(Number(S, "B9"), 2);
    EXPECT_EQ(Number(S, "F9"), 100);
    EXPECT_EQ(Number(S, "F10"), 50);
    EXPECT_EQ(Number(S, "F11"), 150);
    // The cell holds just a style index; its number format is found through the workbook's styles.
    EXPECT_EQ(Book.Styles.CellFormat(S.FindCell(*XlsxAddress::ParseCell("F9"))->Style).NumberFormat,
              "#,##0.00");

    std::vector<std::string> Merges;
    for (const XlsxRangeRef& R : S.MergedCells)
        Merges.push_back(XlsxAddress::RangeName(R));
    // Доходы merges across its two columns, the one-row titles down over the second title row.
    // ElementsAre fixes the order too, which is that of the header cells: the taller income part
    // first, then the grid's cells as it gave them (A, F, B), then taxes.
    EXPECT_THAT(Merges, ElementsAre("D7:E7", "A7:A8", "F7:F8", "B7:B8", "C7:C8"));
}

} // namespace
