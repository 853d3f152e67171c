#pragma once
// Peak memory of one step of a benchmark: the process's resident-set high
// water mark is reset before the step (Linux /proc/self/clear_refs) and read
// after it, so the figure is what the step itself brought in at its peak.
// Held is what the step's result keeps while it lives.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace bench_memory {

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS"); 0 when unknown.
inline uint64_t StatusBytes(const std::string& Field) {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind(Field + ":", 0) == 0)
            return std::stoull(Line.substr(Field.size() + 1)) * 1024;
    return 0;
}

class TPeakMemory {
public:
    // Gives freed memory back first, so the step does not reuse what an earlier one left.
    void Start() {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        FBase = StatusBytes("VmRSS");
    }
    // How far above the resident set at Start the step went.
    uint64_t Increase() const {
        const uint64_t Peak = StatusBytes("VmHWM");
        return Peak > FBase ? Peak - FBase : 0;
    }
    // How far above the resident set at Start the process is now, what was
    // freed since given back.
    uint64_t Held() const {
        malloc_trim(0);
        const uint64_t Now = StatusBytes("VmRSS");
        return Now > FBase ? Now - FBase : 0;
    }

private:
    uint64_t FBase = 0;
};

// The counters of a step that reads an XML text of TextBytes: the text, the
// peak and what the result holds in megabytes, and both as multiples of the
// text (the target: what is held stays within 4x the text).
inline void ReportAgainstText(benchmark::State& State, uint64_t TextBytes, uint64_t Peak, uint64_t Held) {
    State.counters["TextMB"] = double(TextBytes) / 1e6;
    State.counters["PeakMB"] = double(Peak) / 1e6;
    State.counters["HeldMB"] = double(Held) / 1e6;
    State.counters["PeakPerText"] = double(Peak) / double(TextBytes);
    State.counters["HeldPerText"] = double(Held) / double(TextBytes);
}

} // namespace bench_memory
