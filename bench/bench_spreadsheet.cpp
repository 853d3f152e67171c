// A calculation sheet of 2,000 rows by 30 formula columns (each column the
// one before it grown by a rate, plus the row's amount) computed and written
// back into its data set, against the formula engine's bare recalculation of
// the same 60,000 formula cells:
// - BM_SheetRecomputedAndSynchronised: an open sheet whose data set's
//   amounts all changed is refreshed, calculated and synchronised, against
//   BM_EngineRecalculation (the engine's full recalculation of a built book);
// - BM_SheetComputedAndSynchronised: the sheet opened anew from its
//   coordinates and data set each time, against
//   BM_EngineBuildAndRecalculation (the bare book built and calculated).

#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/formula/Workbook.h"
#include "platform/spreadsheet/Spreadsheet_object.h"
#include "platform/spreadsheet/Ssutils.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int Rows = 2000;
constexpr int FormulaColumns = 30;

// Column B (1) the amount; columns C.. (2..31) the formulas.
std::string FormulaOf(int Column) {
    const std::string Before = Ssutils::getNameByIndex(Column); // the column to its left
    return "=" + Before + "1*1.001+B1/100";
}

struct TLines {
    std::unique_ptr<TNDataStore> Store = std::make_unique<TNDataStore>(nullptr);
    std::unique_ptr<TNDataSet> DataSet = std::make_unique<TNDataSet>(nullptr);

    TLines() {
        Store->AddFieldDef("KEY", ftLargeint);
        Store->AddFieldDef("AMOUNT", ftFloat);
        for (int C = 1; C <= FormulaColumns; ++C)
            Store->AddFieldDef("R" + std::to_string(C), ftFloat);
        Store->SetActive(true);
        for (int R = 0; R < Rows; ++R)
            Store->AddRow({std::to_string(R + 1), std::to_string(1000 + R)});
        DataSet->SetDataStore(Store.get());
        DataSet->Open();
    }
    // Every amount changed, so that every formula has a new value.
    void ChangeAmounts(int Step) {
        const int Amount = Store->GetFieldIndex("AMOUNT");
        for (int R = 0; R < Rows; ++R)
            Store->SetAsString(R, Amount, std::to_string(1000 + R + Step));
    }
    // The results gone, so that every computation writes all of them again.
    void ClearResults() {
        for (int R = 0; R < Rows; ++R)
            for (int C = 1; C <= FormulaColumns; ++C)
                Store->SetNull(R, Store->GetFieldIndex("R" + std::to_string(C)));
    }
};

TSSCoords Columns() {
    TSSCoords Coords;
    Coords.Add(1, "Сумма", "AMOUNT", "");
    for (int C = 2; C <= FormulaColumns + 1; ++C)
        Coords.Add(C, "Расчет|Колонка " + std::to_string(C - 1), FormulaOf(C), "R" + std::to_string(C - 1), "")
            .SetReadOnly(true);
    return Coords;
}

void BM_SheetComputedAndSynchronised(benchmark::State& State) {
    TLines Lines;
    const TSSCoords Coords = Columns();
    const TSSCoords Extra;
    for (auto _ : State) {
        State.PauseTiming();
        Lines.ClearResults();
        State.ResumeTiming();
        TSpreadSheet Sheet(nullptr, true);
        Sheet.Open(Coords, Extra, *Lines.DataSet, "KEY", "", nullptr);
        Sheet.syncToDataSet(Lines.DataSet.get(), nullptr);
        benchmark::DoNotOptimize(Sheet.RowCount());
    }
    if (Lines.Store->GetAsString(Rows - 1, Lines.Store->GetFieldIndex("R30")).empty())
        State.SkipWithError("the results were not written");
    State.counters["cells"] = Rows * FormulaColumns;
}
BENCHMARK(BM_SheetComputedAndSynchronised)->Unit(benchmark::kMillisecond);

void BM_SheetRecomputedAndSynchronised(benchmark::State& State) {
    TLines Lines;
    const TSSCoords Coords = Columns();
    TSpreadSheet Sheet(nullptr, true);
    Sheet.Open(Coords, TSSCoords(), *Lines.DataSet, "KEY", "", nullptr);
    Sheet.syncToDataSet(Lines.DataSet.get(), nullptr);
    int Step = 0;
    for (auto _ : State) {
        State.PauseTiming();
        Lines.ChangeAmounts(++Step);
        State.ResumeTiming();
        Sheet.Refresh(*Lines.DataSet, nullptr);
        Sheet.syncToDataSet(Lines.DataSet.get(), nullptr);
    }
    if (Sheet.CellValue("Лист1", "B1").Number() != 1000 + Step)
        State.SkipWithError("the amounts were not taken");
    const double Last = Sheet.CellValue("Лист1", "AF" + std::to_string(Rows)).Number();
    const auto Written = Ssutils::ReadNumber(Lines.Store->GetAsString(Rows - 1, Lines.Store->GetFieldIndex("R30")));
    if (!Written || std::fabs(*Written - Last) > 1e-9 * std::fabs(Last))
        State.SkipWithError("the results were not written");
    State.counters["cells"] = Rows * FormulaColumns;
}
BENCHMARK(BM_SheetRecomputedAndSynchronised)->Unit(benchmark::kMillisecond);

// The same cells in a bare workbook: constants in B, the 30 formulas per row.
std::unique_ptr<calc::Workbook> BareBook() {
    auto Book = std::make_unique<calc::Workbook>();
    calc::Sheet& Sheet = Book->AddSheet("Лист1");
    for (int R = 0; R < Rows; ++R)
        Sheet.SetValue({R, 1}, calc::Value::FromNumber(1000 + R));
    for (int C = 2; C <= FormulaColumns + 1; ++C) {
        const calc::Formula F = Book->Parse(FormulaOf(C), calc::Notation::SheetPackage());
        for (int R = 0; R < Rows; ++R)
            Sheet.SetFormula({R, C}, F.Shifted(R, 0));
    }
    return Book;
}

void BM_EngineRecalculation(benchmark::State& State) {
    const auto Book = BareBook();
    for (auto _ : State) {
        Book->CalculateFull();
        benchmark::DoNotOptimize(Book->SheetAt(0).GetValue({Rows - 1, FormulaColumns + 1}));
    }
    State.counters["cells"] = Rows * FormulaColumns;
}
BENCHMARK(BM_EngineRecalculation)->Unit(benchmark::kMillisecond);

// For reference: the bare workbook built and calculated.
void BM_EngineBuildAndRecalculation(benchmark::State& State) {
    for (auto _ : State) {
        const auto Book = BareBook();
        Book->CalculateFull();
        benchmark::DoNotOptimize(Book->SheetAt(0).GetValue({Rows - 1, FormulaColumns + 1}));
    }
}
BENCHMARK(BM_EngineBuildAndRecalculation)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
