#pragma once
// The bare parse a benchmark compares its phase with: Text parsed into a
// fresh document per iteration, its bytes counted.

#include "platform/xml/XmlDom.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace bench_parse {

inline void ParseEachIteration(benchmark::State& state, const std::string& Text) {
    for (auto _ : state) {
        const XmlDocument Doc = XmlDocument::Create();
        if (!Doc.LoadXML(Text))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(Doc.DocumentElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text.size()));
}

} // namespace bench_parse
