// The conversion of a legacy income book of 1,000 rows into its calculation
// sheet: the book's nine template columns read range by range, each row
// found by its ROWSID, each value and formula put into its cell, every
// formula (two of five columns) translated into the sheet's identifiers.

#include "Spreadsheet/CCCalcTableConverter_Object.h"
#include "Spreadsheet/ExcelUtils.h"
#include "platform/excel/Nolectnr.h"
#include "platform/sys/Sys_dm.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Builds an Excel sheet and a matching calculation sheet in XML, then times the conversion of the
// one into the other. LegacyBook fills the book and hands its range IDs back through Params, while
// Sheet writes the empty cells that are to receive the data. Both take their column captions from
// Columns and their row numbers from 5 to 1004, so the two sides correspond. The benchmark
// prepares both once and repeats only the reading and converting.
constexpr int Rows = 1000;
constexpr const char* Template = "Доходы без разделения";
const char* const Columns[] = {"Бюджет субъекта РФ", "Бюджет городского округа", "Бюджет муниципального района",
                               "Бюджет поселения", "Сумма"};

// R serves as the payer ID, which keeps the IDs distinct; Sheet gives its cells the same payer,
// territory 10 and code 100.
std::string RowsID(int R) {
    return "RECEIVER_ID=1,PAYER_ID=" + std::to_string(R) + ",TERRITORY_ID=10,KDD_CODE=100";
}

// Captions in row 3, the rows from row 5, the total below them.
std::unique_ptr<TNOleContainer> LegacyBook(std::string& Params) {
    auto Container = std::make_unique<TNOleContainer>(nullptr);
    Container->CreateObject("Excel.Sheet");
    const Excel::Worksheet S = Container->OleObject().Worksheets().Item(1);
    const char* Keys[] = {"Получатель", "Плательщик", "Территория", "Доп. КД"};
    for (int C = 0; C < 4; ++C)
        S.Cells(3, C + 1).SetValue(Keys[C]);
    // The captions fall in columns E to I, in the order of Columns; H gets a caption but no row
    // values.
    for (int C = 0; C < 5; ++C)
        S.Cells(3, C + 5).SetValue(Columns[C]);
    for (int R = 5; R < 5 + Rows; ++R) {
        const std::string N = std::to_string(R);
        S.Cells(R, 1).SetValue("Казна");
        ExcelUtils::SetRangeIDValue(S.Cells(R, 1), "ROWSID", RowsID(R));
        S.Cells(R, 5).SetFormulaLocal("=$I$" + N + "*0,4");
        S.Cells(R, 6).SetValue(R);
        S.Cells(R, 7).SetFormulaLocal("=СУММ(E" + N + ":F" + N + ")");
        S.Cells(R, 9).SetValue(R * 10);
    }
    const std::string Total = std::to_string(5 + Rows);
    S.Cells(5 + Rows, 9).SetFormulaLocal("=СУММ(I5:I" + std::to_string(4 + Rows) + ")");
    S.Names().Add("РасчетныйЛист", "='" + S.Name() + "'!$A$1");
    S.Range("$3:$3").SetName("Заголовок");
    S.Range("$5:$" + std::to_string(4 + Rows)).SetName("Строки");
    S.Range("$" + Total + ":$" + Total).SetName("Итого");
    // Collected last, when the row IDs and the named ranges are already in the book.
    Params = ExcelUtils::GetBookRangeIDs(S, true, "planning.xl.default_calc_template");
    return Container;
}

std::string Sheet() {
    // Pairs with Columns by index: the name becomes the dimension's NAME, the caption the part of
    // its TEXT after the bar.
    const char* Names[] = {"Бюджет 11", "Бюджет 12", "Бюджет 13", "Бюджет 14", "Сумма 1"};
    std::string Cells;
    for (int R = 5; R < 5 + Rows; ++R)
        for (int C = 0; C < 5; ++C)
            Cells += "<CELL AMOUNT=\"\" FORMULA=\"\"><DIM><DIM NAME=\"Получатель\" VAL=\"1\"/><DIM NAME=\"Плательщик\" "
                     "VAL=\"" + std::to_string(R) + "\"/><DIM NAME=\"Территория\" VAL=\"10\"/><DIM NAME=\"Доп. КД\" "
                     "VAL=\"100\"/><DIM NAME=\"" + std::string(Names[C]) + "\" TEXT=\"1-й год|" + Columns[C] +
                     "\"/></DIM></CELL>";
    return "<SHEET VERSION=\"1\"><CELL>" + Cells + "</CELL></SHEET>";
}

void BM_ConvertLegacyBook(benchmark::State& State) {
    SysDM().SetSysParam("customcalc.templates.income.nodiff", Template);
    std::string Params;
    const std::unique_ptr<TNOleContainer> Book = LegacyBook(Params);
    const std::string Empty = Sheet();
    for (auto _ : State) {
        // The reader, equalizer and converter are made anew in each pass, so their construction is
        // part of the measured time.
        TCCWorksheetExpounder Reader(Book->OleObject());
        TCCObsoleteDataEqualizer Equalizer(Params, "");
        Equalizer.SetNewTemplate(Template);
        TCCCalcTableConverter Converter(nullptr, Empty, Equalizer, Reader);
        benchmark::DoNotOptimize(Converter.getConvertedCellData());
    }
    State.counters["rows"] = Rows;
}
BENCHMARK(BM_ConvertLegacyBook)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
