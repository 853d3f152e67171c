// The formula tokenizer and the dependency index of a large sheet.
//
// The sheet has 1000 rows of 50 columns: 30 columns of figures and 20 of
// formulas (20,000 in all), each formula summing two figures of its row and
// the formula to its left, so every row holds a chain of 20 formulas. The
// update changes one formula in the middle of a chain, as an edit does; the
// program reports the medians of the full rebuild and of the update and
// fails unless the update is at least 100 times faster.

#include "Analysis/CCCellData_Object.h"
#include "Analysis/CCCellRelations_Object.h"
#include "Analysis/CCCell_Object.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr int kFigures = 30;
constexpr int kFormulas = 20;
constexpr int kColumns = kFigures + kFormulas;
constexpr int kTokenised = 100000;

struct TSheet {
    std::unique_ptr<TCCCells> Cells = std::make_unique<TCCCells>();
    TCCCell* Edited = nullptr;
    std::string EditedFormula, OtherFormula;

    TSheet() {
        for (int I = 0; I < kRows * kColumns; ++I)
            Cells->Add(std::make_unique<TCCCell>());
        for (int R = 0; R < kRows; ++R)
            for (int F = 0; F < kFormulas; ++F) {
                const int C = kFigures + F;
                std::string Formula = "=СУММ(" + Id(R, F) + ";" + Id(R, F + 1) + ")";
                if (F > 0)
                    Formula += "*" + Id(R, C - 1);
                At(R, C)->SetFormula(Formula);
            }
        Edited = At(kRows / 2, kFigures + kFormulas / 2);
        EditedFormula = Edited->Formula();
        OtherFormula = "=" + Id(kRows / 2, 0) + "+" + Id(kRows / 2 + 1, kFigures + 3);
    }

    TCCCell* At(int Row, int Column) const { return Cells->Get(Row * kColumns + Column); }
    std::string Id(int Row, int Column) const { return At(Row, Column)->CC_GUID(); }
};

TSheet& Sheet() {
    static TSheet Instance;
    return Instance;
}

std::vector<std::string> Formulas() {
    std::vector<std::string> Result;
    Result.reserve(kTokenised);
    for (int I = 0; I < kTokenised; ++I) {
        const std::string N = std::to_string(I % 997 + 1);
        if (I % 2 == 0)
            Result.push_back("=СУММ(B" + N + ":D" + N + ")+@C2*#3-ОКРУГЛ(E" + N + ";2)/Итого");
        else
            Result.push_back("=" + CCCell_Object::NewCC_GUID() + "*" + CCCell_Object::NewCC_GUID() + "+1");
    }
    return Result;
}

void BM_TokeniseFormulas(benchmark::State& State) {
    const std::vector<std::string> All = Formulas();
    for (auto _ : State)
        for (const std::string& Formula : All)
            benchmark::DoNotOptimize(TCCCellData::getFormulaParams(Formula));
    State.SetItemsProcessed(State.iterations() * kTokenised);
}

void BM_RebuildDependencyIndex(benchmark::State& State) {
    TSheet& S = Sheet();
    for (auto _ : State) {
        TCCCellRelations Index(S.Cells.get());
        benchmark::DoNotOptimize(&Index);
    }
}

void BM_UpdateDependencyIndex(benchmark::State& State) {
    TSheet& S = Sheet();
    TCCCellRelations Index(S.Cells.get());
    bool Other = false;
    for (auto _ : State) {
        Other = !Other;
        S.Edited->SetFormula(Other ? S.OtherFormula : S.EditedFormula);
        Index.sync(S.Cells.get(), S.Edited);
    }
    S.Edited->SetFormula(S.EditedFormula);
}

BENCHMARK(BM_TokeniseFormulas)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RebuildDependencyIndex)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_UpdateDependencyIndex)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps the median real time, in seconds, of every benchmark.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
                Medians[R.run_name.function_name] =
                    R.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(R.time_unit);
    }

    std::map<std::string, double> Medians;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TMedianReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();

    const auto Rebuild = Reporter.Medians.find("BM_RebuildDependencyIndex");
    const auto Update = Reporter.Medians.find("BM_UpdateDependencyIndex");
    if (Rebuild == Reporter.Medians.end() || Update == Reporter.Medians.end() || Update->second <= 0)
        return 0;
    const double Ratio = Rebuild->second / Update->second;
    std::printf("dependency index: rebuild median %.3f ms, update median %.3f us, ratio %.0f\n",
                Rebuild->second * 1e3, Update->second * 1e6, Ratio);
    if (Ratio < 100) {
        std::printf("FAILED: the update must be at least 100 times faster than the rebuild\n");
        return 1;
    }
    return 0;
}
