// String lists on the sizes the engine works with: comma text of 100,000
// entries both ways, and name lookups in a 100,000-entry hashed list.

#include "platform/rtl/Classes.h"
#include "platform/rtl/HashedStringList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kEntries = 100000;

// Plain identifiers, Cyrillic texts with blanks (quoted), name=value entries
// whose value needs doubled quotes, and plain Cyrillic names, in turn.
// Appending to a named string, not "literal" + temporary: GCC 12 warns
// falsely (-Wrestrict) on the latter at -O3.
std::string Join(std::string_view prefix, int i, std::string_view suffix = {}) {
    std::string s(prefix);
    s.append(std::to_string(i)).append(suffix);
    return s;
}

std::string MixedEntry(int i) {
    switch (i % 4) {
    case 0: {
        const std::string n = std::to_string(i);
        std::string id = "Z";
        return id.append(32 - n.size(), '0').append(n);
    }
    case 1:
        return Join("Код бюджета ", i);
    case 2:
        return Join("Name", i, "=a,\"b\"");
    default:
        return Join("Бюджет_", i);
    }
}

const TStringList& MixedList() {
    static TStringList list;
    if (list.Count() == 0) {
        for (int i = 0; i < kEntries; ++i)
            list.Add(MixedEntry(i));
    }
    return list;
}

void BM_CommaTextBuild(benchmark::State& state) {
    const TStringList& list = MixedList();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = list.CommaText();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CommaTextBuild)->Unit(benchmark::kMillisecond);

void BM_CommaTextParse(benchmark::State& state) {
    const std::string text = MixedList().CommaText();
    for (auto _ : state) {
        TStringList list;
        list.SetCommaText(text);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CommaTextParse)->Unit(benchmark::kMillisecond);

std::string NameOf(int i) {
    return Join(i % 2 ? "Бюджет_" : "FIELD_", i);
}

// Lookups of names in other case than stored (case-insensitive list), one in
// eight missing.
void BM_HashedIndexOfName(benchmark::State& state) {
    THashedStringList list;
    for (int i = 0; i < kEntries; ++i)
        list.Add(NameOf(i).append("=").append(std::to_string(i)));
    std::mt19937 rng(7);
    std::vector<std::string> probes;
    for (int k = 0; k < 4096; ++k) {
        const int i = static_cast<int>(rng() % kEntries);
        if (k % 8 == 0)
            probes.push_back(Join("missing_", i));
        else if (k % 2 == 0)
            probes.push_back(Join(i % 2 ? "БЮДЖЕТ_" : "field_", i));
        else
            probes.push_back(NameOf(i));
    }
    benchmark::DoNotOptimize(list.IndexOfName(probes[0])); // builds the hash outside the loop
    size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(list.IndexOfName(probes[k++ & 4095]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HashedIndexOfName);

// Get-or-create of 100,000 names, as the engine fills its indexes: every
// lookup follows an append.
void BM_HashedGetOrCreate(benchmark::State& state) {
    for (auto _ : state) {
        THashedStringList list;
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = NameOf(i % (kEntries / 2));
            if (list.IndexOfName(name) < 0)
                list.Add(std::string(name).append("=1"));
        }
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_HashedGetOrCreate)->Unit(benchmark::kMillisecond);

// Sorting goes through the Russian collator, case ignored.
void BM_SortMixed(benchmark::State& state) {
    std::mt19937 rng(11);
    std::vector<std::string> shuffled;
    for (int i = 0; i < kEntries; ++i)
        shuffled.push_back(MixedEntry(i));
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    std::unique_ptr<TStringList> list;
    for (auto _ : state) {
        state.PauseTiming();
        list = std::make_unique<TStringList>(); // the old one is freed untimed
        for (const auto& s : shuffled)
            list->Add(s);
        state.ResumeTiming();
        list->Sort();
        benchmark::DoNotOptimize(list->Count());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SortMixed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
