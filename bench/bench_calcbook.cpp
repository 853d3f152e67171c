// The calculation book's bulk operations on a calc sheet of 1,000 budget
// rows: twenty reference-data columns added in one call (each insertion
// moves the names and formulas right of it and rebuilds the column list),
// and the PARAMS text of the rows' and columns' ID texts built and applied.

#include "Spreadsheet/ExcelUtils.h"
#include "platform/excel/Nolectnr.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int Rows = 1000;
constexpr int Columns = 20;

// Captions in row 1, the rows from row 2, the total below them; budget, code
// and amount columns; every row's first cell with its ROWSID.
std::unique_ptr<TNOleContainer> CalcBook() {
    auto Container = std::make_unique<TNOleContainer>(nullptr);
    Container->CreateObject("Excel.Sheet");
    const Excel::Worksheet S = Container->OleObject().Worksheets().Item(1);
    S.Range("A1").SetValue("Бюджет");
    S.Range("B1").SetValue("Код");
    S.Range("C1").SetValue("Сумма");
    for (int R = 2; R <= Rows + 1; ++R) {
        S.Cells(R, 1).SetValue("Бюджет " + std::to_string(R));
        S.Cells(R, 1).SetID("ROWSID=" + std::to_string(100 + R));
        S.Cells(R, 2).SetValue("'01" + std::to_string(R));
        S.Cells(R, 3).SetValue(R * 10);
    }
    const std::string Total = std::to_string(Rows + 2);
    S.Range("C" + Total).SetValue("=SUM(C2:C" + std::to_string(Rows + 1) + ")");
    S.Names().Add("РасчетныйЛист", "='" + S.Name() + "'!$A$1");
    S.Range("$1:$1").SetName("Заголовок");
    S.Range("$2:$" + std::to_string(Rows + 1)).SetName("Строки");
    S.Range("$" + Total + ":$" + Total).SetName("Итого");
    S.Range("$C:$C").SetName("Сумма");
    return Container;
}

void ColumnParams(TStringList& Params) {
    for (int I = 1; I <= Columns; ++I)
        Params.Add("\"CAPTION=Показатель " + std::to_string(I) + "\",REF=ZC_PARAMVAL,TYPE=" +
                   std::to_string(I));
}

void BM_AddRefColumns(benchmark::State& State) {
    TStringList Params;
    ColumnParams(Params);
    for (auto _ : State) {
        State.PauseTiming();
        std::unique_ptr<TNOleContainer> Book = CalcBook();
        const Excel::Worksheet S = ExcelUtils::GetCalcSheet(*Book);
        State.ResumeTiming();
        ExcelUtils::AddRefColumns(S, Params);
    }
    State.counters["columns"] = Columns;
}
BENCHMARK(BM_AddRefColumns)->Unit(benchmark::kMillisecond);

void BM_BookRangeIDs(benchmark::State& State) {
    std::unique_ptr<TNOleContainer> Book = CalcBook();
    const Excel::Worksheet S = ExcelUtils::GetCalcSheet(*Book);
    TStringList Params;
    ColumnParams(Params);
    ExcelUtils::AddRefColumns(S, Params);
    for (auto _ : State) {
        const std::string Text = ExcelUtils::GetBookRangeIDs(S, true, "");
        ExcelUtils::SetBookRangeIDs(S, Text);
        benchmark::DoNotOptimize(Text);
    }
    State.counters["pairs"] = Rows + Columns;
}
BENCHMARK(BM_BookRangeIDs)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
