// Cell lookups of a 50,000-cell sheet: by dimensions and by identifier.
// Cells have two row dimensions (1000 budgets x 5 years) and one column
// dimension (10 columns).

#include "Analysis/CCCell_Object.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Times dimension and GUID lookups, and the building of the cells and of their index. TSheet holds
// the cells with one prepared query of each kind per cell, so the lookup loops create no queries
// of their own. Sheet() shares one instance among the benchmarks, and its constructor proves the
// lookups right before anything is timed with it. BM_BuildSheet makes sheets of its own instead.
constexpr int kBudgets = 1000;
constexpr int kYears = 5;
constexpr int kColumns = 10;

// Order becomes the record number: 1 and 2 for the two row dimensions, 3 for the column. The set
// takes ownership of the new dimension.
void AddDimension(TCCDimensions& Dims, const std::string& Name, const std::string& ID, const std::string& Value,
                  int32_t Order) {
    auto D = std::make_unique<TCCDimension>(Name);
    D->SetDimensionID(ID);
    D->SetValue(Value);
    D->SetRecordNumber(Order);
    Dims.Add(std::move(D));
}

// Cells are added column fastest, so budget B, year Y, column C is number B*50 + Y*10 + C. For 2,
// 3, 4 that is cell 134: budget "3", year "2023", "Сумма 5", amount 8. Amounts repeat, but each
// combination of dimensions occurs once.
std::unique_ptr<TCCCells> BuildSheet() {
    auto Cells = std::make_unique<TCCCells>();
    for (int B = 0; B < kBudgets; ++B)
        for (int Y = 0; Y < kYears; ++Y)
            for (int C = 0; C < kColumns; ++C) {
                auto Cell = std::make_unique<TCCCell>();
                AddDimension(Cell->Dimensions(), "Бюджет", "1020", std::to_string(B + 1), 1);
                AddDimension(Cell->Dimensions(), "Год", "1001", std::to_string(2020 + Y), 2);
                AddDimension(Cell->Dimensions(), "Колонка", "0", "Сумма " + std::to_string(C + 1), 3);
                Cell->SetAmount(std::to_string(B * C));
                Cells->Add(std::move(Cell));
            }
    return Cells;
}

struct TSheet {
    std::unique_ptr<TCCCells> Cells = BuildSheet();
    std::vector<std::unique_ptr<TCCDimensions>> Queries;   // every cell's full set
    std::vector<std::unique_ptr<TCCDimensions>> RowSets;   // its row dimensions only
    std::vector<std::string> GUIDs;

    TSheet() {
        for (int I = 0; I < Cells->Count(); ++I) {
            const TCCCell* Cell = Cells->Get(I);
            auto Query = std::make_unique<TCCDimensions>();
            Query->Assign(&Cell->Dimensions());
            Queries.push_back(std::move(Query));
            auto Rows = std::make_unique<TCCDimensions>();
            // Without the column dimension, ten cells share each set: cells 0 to 9 all give budget
            // 1, year 2020.
            Rows->Assign(&Cell->Dimensions().RowDims());
            RowSets.push_back(std::move(Rows));
            GUIDs.push_back(Cell->CC_GUID());
        }
        // Compares pointers, which works because every full set is unique. The row sets are left
        // out, since ten cells fit each of them.
        for (int I = 0; I < Cells->Count(); ++I)
            if (Cells->getSimilarCellByDimensions(*Queries[size_t(I)], ctStandart) != Cells->Get(I) ||
                Cells->findByGUID(GUIDs[size_t(I)]) != Cells->Get(I))
                throw std::logic_error("lookup found the wrong cell");
    }
};

// Built on the first call, which the benchmarks make ahead of their timed loops. If the
// constructor throws, the static stays uninitialised and the next call tries again.
TSheet& Sheet() {
    static TSheet Instance;
    return Instance;
}

void BM_BuildSheet(benchmark::State& State) {
    for (auto _ : State) {
        // The cells are destroyed at the end of each pass, so freeing all 50,000 is timed too.
        auto Cells = BuildSheet();
        benchmark::DoNotOptimize(Cells.get());
    }
    State.SetItemsProcessed(State.iterations() * kBudgets * kYears * kColumns);
}

void BM_FindEveryCellByDimensions(benchmark::State& State) {
    TSheet& S = Sheet();
    for (auto _ : State)
        for (const auto& Query : S.Queries)
            benchmark::DoNotOptimize(S.Cells->getSimilarCellByDimensions(*Query, ctStandart));
    State.SetItemsProcessed(State.iterations() * int64_t(S.Queries.size()));
}

// A subset of a cell's dimensions (its row): the search through the shortest candidate list.
void BM_FindEveryRowByDimensions(benchmark::State& State) {
    TSheet& S = Sheet();
    for (auto _ : State)
        for (const auto& Query : S.RowSets)
            benchmark::DoNotOptimize(S.Cells->getSimilarCellByDimensions(*Query, ctStandart));
    State.SetItemsProcessed(State.iterations() * int64_t(S.RowSets.size()));
}

void BM_FindEveryCellThroughCellsTable(benchmark::State& State) {
    TSheet& S = Sheet();
    // Fetched once before the loop, so the time covers only lookups through the table.
    const auto Table = S.Cells->getCellsTable();
    for (auto _ : State)
        for (const auto& Query : S.Queries)
            benchmark::DoNotOptimize(S.Cells->getSimilarCellByDimensions(*Query, *Table));
    State.SetItemsProcessed(State.iterations() * int64_t(S.Queries.size()));
}

void BM_FindEveryCellByGUID(benchmark::State& State) {
    TSheet& S = Sheet();
    for (auto _ : State)
        for (const std::string& GUID : S.GUIDs)
            benchmark::DoNotOptimize(S.Cells->findByGUID(GUID));
    State.SetItemsProcessed(State.iterations() * int64_t(S.GUIDs.size()));
}

// The first lookup after the cells' dimensions changed rebuilds the dimension index.
void BM_RebuildDimensionIndex(benchmark::State& State) {
    TSheet& S = Sheet();
    TCCDimension* D = S.Cells->Get(0)->Dimensions().Get(0);
    for (auto _ : State) {
        // Writes the same value back, so cell 0 still fits Queries[0] and the shared sheet keeps
        // its contents for other benchmarks. Each pass costs one rebuild and one lookup.
        D->SetValue(D->Value());
        benchmark::DoNotOptimize(S.Cells->getSimilarCellByDimensions(*S.Queries[0], ctStandart));
    }
}

BENCHMARK(BM_BuildSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEveryCellByDimensions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEveryRowByDimensions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEveryCellThroughCellsTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEveryCellByGUID)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildDimensionIndex)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
