// The formula engine on a book of 50,000 formulas: a full calculation, the
// incremental one after a single change (which must stay far below the full
// one), building the book, and parsing formula texts in both notations.

#include "platform/formula/FormulaParser.h"
#include "platform/formula/Workbook.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace calc;

constexpr int kRows = 25000; // two formulas a row, 50,000 in all

std::string Row(int r) {
    return std::to_string(r + 1);
}

// A: amounts; B and C formulas of the row; D1 the column total over C, E1 a
// count over B with a criterion: every row's formula reads its own row.
std::unique_ptr<Workbook> MakeBook() {
    auto book = std::make_unique<Workbook>();
    Sheet& s = book->AddSheet("Расчет");
    for (int r = 0; r < kRows; ++r) {
        s.SetValue({r, 0}, Value::FromNumber(r % 97 + 0.25));
        s.SetFormula({r, 1}, "=A" + Row(r) + "*1.5+1");
        s.SetFormula({r, 2}, "=IF(B" + Row(r) + ">10,ROUND(B" + Row(r) + "/3,2),B" + Row(r) + "-A" +
                                 Row(r) + ")");
    }
    s.SetFormula({0, 3}, "=SUM(C:C)");
    s.SetFormula({0, 4}, "=COUNTIF(B:B,\">50\")");
    book->Calculate();
    return book;
}

void BM_FullRecalculation(benchmark::State& state) {
    auto book = MakeBook();
    for (auto _ : state) {
        book->CalculateFull();
        benchmark::DoNotOptimize(book->SheetAt(0).GetValue({0, 3}));
    }
    state.counters["formulas"] = 2.0 * kRows + 2;
}
BENCHMARK(BM_FullRecalculation)->Unit(benchmark::kMillisecond);

// One amount changes: its row's two formulas and the two column totals.
void BM_IncrementalRecalculation(benchmark::State& state) {
    auto book = MakeBook();
    Sheet& s = book->SheetAt(0);
    int i = 0;
    for (auto _ : state) {
        s.SetValue({(i * 7919) % kRows, 0}, Value::FromNumber(i % 50));
        ++i;
        book->Calculate();
        benchmark::DoNotOptimize(s.GetValue({0, 3}));
    }
}
BENCHMARK(BM_IncrementalRecalculation)->Unit(benchmark::kMicrosecond);

// One amount changes in a book whose formulas read only their own row.
void BM_IncrementalRecalculationNoTotals(benchmark::State& state) {
    auto book = MakeBook();
    Sheet& s = book->SheetAt(0);
    s.ClearContents({0, 3, 0, 4});
    book->Calculate();
    int i = 0;
    for (auto _ : state) {
        s.SetValue({(i * 7919) % kRows, 0}, Value::FromNumber(i % 50));
        ++i;
        book->Calculate();
    }
}
BENCHMARK(BM_IncrementalRecalculationNoTotals)->Unit(benchmark::kMicrosecond);

void BM_BuildBook(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeBook());
    state.counters["formulas"] = 2.0 * kRows + 2;
}
BENCHMARK(BM_BuildBook)->Unit(benchmark::kMillisecond);

const std::vector<std::string>& EnglishTexts() {
    static const std::vector<std::string> texts = {
        "=SUM($F:$F Строки)",
        "=IF(SIGN(B5)>0,C5/B5,0)",
        "=SUMIF(A$1:A$65536,CONCATENATE(\"=\",A7),C$1:C$65536)",
        "=ROUND('Лист 2'!B3+Итоги!H1,2)*100%",
        "=IF(OR(A1>0,AND(B1>0,C1>0)),VLOOKUP(D1,$A$1:$E$100,3,FALSE),\"нет\")",
        "=A1*1.5+B2-C3/D4^2&\"x\"",
    };
    return texts;
}

void BM_Parse(benchmark::State& state) {
    const auto& texts = EnglishTexts();
    size_t bytes = 0;
    for (auto _ : state)
        for (const std::string& t : texts) {
            benchmark::DoNotOptimize(ParseFormula(t));
            bytes += t.size();
        }
    state.SetBytesProcessed(int64_t(bytes));
    state.SetItemsProcessed(int64_t(state.iterations() * texts.size()));
}
BENCHMARK(BM_Parse);

void BM_ParseRussian(benchmark::State& state) {
    const std::vector<std::string> texts = {
        "=СУММ($F:$F Строки)",
        "=ЕСЛИ(ЗНАК(B5)>0;C5/B5;0)",
        "=СУММЕСЛИ(A$1:A$65536;СЦЕПИТЬ(\"=\";A7);C$1:C$65536)",
        "=ОКРУГЛ('Лист 2'!B3+Итоги!H1;2)*100%",
        "=ЕСЛИ(ИЛИ(A1>0;И(B1>0;C1>0));ВПР(D1;$A$1:$E$100;3;ЛОЖЬ);\"нет\")",
        "=A1*1,5+B2-C3/D4^2&\"x\"",
    };
    for (auto _ : state)
        for (const std::string& t : texts)
            benchmark::DoNotOptimize(ParseFormula(t, Notation::Russian()));
    state.SetItemsProcessed(int64_t(state.iterations() * texts.size()));
}
BENCHMARK(BM_ParseRussian);

} // namespace
BENCHMARK_MAIN();
