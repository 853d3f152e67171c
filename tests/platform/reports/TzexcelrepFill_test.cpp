// Filling the register template with many rows: cells given in any order,
// given twice, parameter texts repeated, quoted, in odd case or unreadable
// fill the sheet as the stored book of the same data shows.

#include "platform/reports/Tzexcelrep.h"

#include "support/Fixtures.h"

#include "platform/excel/XlsxWriter.h"
#include "platform/reports/ReportTemplates.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TColumn {
    std::string Index;
    std::string Value;
    std::string Params;
};

std::string Escaped(const std::string& Text) {
    std::string Out;
    for (const char C : Text)
        Out += C == '"' ? std::string("&quot;") : C == '&' ? std::string("&amp;") : std::string(1, C);
    return Out;
}

std::string RowXml(int Index, const std::vector<TColumn>& Columns) {
    std::string Xml = "<ROW INDEX=\"" + std::to_string(Index) + "\">";
    for (const TColumn& C : Columns)
        Xml += "<COLUMN INDEX=\"" + C.Index + "\" VALUE=\"" + Escaped(C.Value) + "\" PARAMS=\"" +
               Escaped(C.Params) + "\"/>";
    return Xml + "</ROW>";
}

const char* const Font = ",\"FONT_NAME=MS Sans Serif\",FONT_SIZE=8,FONT_COLOR=0";

// A record of the register: its columns out of their order, the amounts
// varying from record to record (so that thousands of parameter texts differ).
std::vector<TColumn> Record(int I) {
    const std::string Amount = std::to_string(I * 37) + "," + std::to_string(I % 10);
    const std::string Rank = std::to_string(I % 13);
    return {
        {"4", Amount, "\"AMOUNT=" + Amount + "\",FORMAT=1;4;1" + Font + ",FONT_STYLE=0"},
        {"0", "Бюджет № " + std::to_string(I), ""},
        {"2", Rank, "AMOUNT=" + Rank + ",FORMAT=0;0;0" + Font + ",FONT_STYLE=0"},
        {"1", "0160" + std::to_string(1000 + I), "FORMAT=@"},
        {"3", std::to_string(I), "AMOUNT=" + std::to_string(I) + ",FORMAT=@"},
        {"5", "", "amount=" + std::to_string(I % 7) + ",Format=1;2;0,Font_Style=0"},
    };
}

// Rows of every kind the data may hold, each a few times.
std::vector<TColumn> Odd(int I) {
    switch (I % 6) {
    case 0: // a column given twice: the later one is written over the first
        return {{"0", "первый", ""}, {"2", "5", "AMOUNT=5,FORMAT=0;0;0"}, {"0", "второй", "FORMAT=@"},
                {"2", "", "FONT_STYLE=1"}};
    case 1: // names given twice (the first counts), an amount that is no number, a bold row
        return {{"1", "x", "AMOUNT=abc,FORMAT=1;2;1,FONT_STYLE=1"},
                {"2", "7", "AMOUNT=7,AMOUNT=8,FORMAT=1;1;1,FORMAT=0;0;0,FONT_STYLE=1,FONT_STYLE=0"},
                {"3", "Итого", "FONT_STYLE=1"}};
    case 2: // columns of odd indexes: a decimal, digit groups, before the table, off the grid
        return {{"2.0", "два", ""}, {"1 0", "десять", ""}, {"-1", "слева", ""}, {"-100", "вне", ""},
                {"20000", "вне", ""}, {"99999999999", "вне", ""}, {"-4e300", "вне", ""}};
    case 3: // blanks and items without a value
        return {{"1", "  ", " AMOUNT = 3 , FORMAT=1;0;1 "}, {"2", "", "AMOUNT,FORMAT,=1"},
                {"4", "4", "\"AMOUNT=4\"\"\",FORMAT=0;0;0"}};
    case 4: // an empty row
        return {};
    default: // the columns backwards
        return {{"5", "5", "AMOUNT=5"}, {"4", "4", "AMOUNT=4"}, {"3", "3", "AMOUNT=3"},
                {"2", "2", "AMOUNT=2"}, {"1", "1", "AMOUNT=1"}, {"0", "0", "AMOUNT=0"}};
    }
}

std::string Table(int Id, int Records) {
    std::string Xml = "<TASK ID=\"" + std::to_string(Id) + "\" CAPTION=\"" + std::to_string(Id) +
                      "-й год планирования\"><HEADER COLUMN_COUNT=\"6\" ROW_COUNT=\"1\">";
    for (int C = 0; C < 6; ++C)
        Xml += "<CELL ROW=\"0\" COLUMN=\"" + std::to_string(C) + "\" WIDTH=\"" + std::to_string(60 + 10 * C) +
               "\" ROW_SPAN=\"1\" COLUMN_SPAN=\"1\" CAPTION=\"Графа " + std::to_string(C + 1) + "\"/>";
    Xml += "</HEADER><ROWS>";
    for (int I = 0; I < Records; ++I)
        Xml += RowXml(I, I % 50 == 7 ? Odd(I / 50) : Record(I));
    Xml += "</ROWS><EXTRA_SECTION_ROWS>";
    for (int I = 0; I < 6; ++I)
        Xml += RowXml(I, Odd(I));
    Xml += "</EXTRA_SECTION_ROWS><PARAMS><PARAM INDEX=\"0\" VALUE=\"Фонд: Фонд финансовой поддержки\"/>"
           "<PARAM INDEX=\"1\" VALUE=\"Объем фонда: 3000,50\"/></PARAMS></TASK>";
    return Xml;
}

std::string Filled(const std::string& Data) {
    const XmlElement Root = Xmlutils::LoadFromXML(Data);
    return XlsxWriter::Save(Tzexcelrep::FillTemplate(ReportTemplates::Make("ARMFFPReport.xlt"), "Template", Root));
}

TEST(TzexcelrepFill, ManyRowsFillTheBookAsStored) {
    const std::string Data = "<REP_CUSTOMCALC action=\"print\">" + Table(1, 2600) + Table(2, 320) + Table(3, 0) +
                             "</REP_CUSTOMCALC>";
    EXPECT_TRUE(Filled(Data) == ReadFixture("reports/many-rows.xlsx"));
}

// The same cells given in another order (and some given twice) fill the same sheet.
TEST(TzexcelrepFill, CellsInAnyOrderFillTheSameSheet) {
    const std::vector<TColumn> InOrder = {
        {"0", "A", ""}, {"1", "1", "AMOUNT=1,FORMAT=0;0;0"}, {"2", "2,5", "\"AMOUNT=2,5\",FORMAT=1;2;1"},
        {"3", "код", "FORMAT=@"}};
    const std::vector<TColumn> Shuffled = {
        {"3", "старый", "AMOUNT=9"}, {"1", "1", "AMOUNT=1,FORMAT=0;0;0"}, {"0", "A", ""},
        {"2", "2,5", "\"AMOUNT=2,5\",FORMAT=1;2;1"}, {"3", "код", "FORMAT=@"}};
    const auto Data = [](const std::vector<TColumn>& Columns) {
        return "<TASK CAPTION=\"Т\"><HEADER ROW_COUNT=\"1\"><CELL ROW=\"0\" COLUMN=\"0\" CAPTION=\"Г\"/></HEADER><ROWS>" +
               RowXml(0, Columns) + RowXml(1, Columns) + "</ROWS></TASK>";
    };
    const auto Sheet = [](const std::string& Xml) {
        const XlsxPackage Book = Tzexcelrep::FillTemplate(ReportTemplates::Make("ARMFFPReport.xlt"), "Template",
                                                          Xmlutils::LoadFromXML(Xml));
        std::vector<std::string> Cells;
        for (const auto& [At, Cell] : Book.Sheets[0].Cells)
            Cells.push_back(XlsxAddress::CellName(At) + " " + std::to_string(static_cast<int>(Cell.Type)) + " " +
                            std::to_string(Cell.Number) + " " + Cell.Text + " " +
                            Book.Styles.CellFormat(Cell.Style).NumberFormat);
        return Cells;
    };
    EXPECT_EQ(Sheet(Data(Shuffled)), Sheet(Data(InOrder)));
}

} // namespace
