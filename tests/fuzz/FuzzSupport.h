#pragma once
// What every fuzz target shares: the input as text, the check that turns a
// broken property into a finding, and the splitting of one input into the
// several texts a target feeds in turn.
//
// A target catches Exception, the refusal the user would see; anything else
// escaping (another std::exception, a crash, a sanitizer report) is a finding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline std::string_view AsText(const uint8_t* Data, size_t Size) {
    return {reinterpret_cast<const char*>(Data), Size};
}

// A property that does not hold: prints what was expected and aborts, which
// libFuzzer records as a crash with the input that caused it.
[[noreturn]] inline void Fail(std::string_view What, std::string_view Expected = {},
                              std::string_view Actual = {}) {
    std::fprintf(stderr, "\n== property broken: %.*s\n", int(What.size()), What.data());
    if (!Expected.empty() || !Actual.empty()) {
        std::fprintf(stderr, "-- expected (%zu bytes):\n%.*s\n", Expected.size(), int(Expected.size()),
                     Expected.data());
        std::fprintf(stderr, "-- actual (%zu bytes):\n%.*s\n", Actual.size(), int(Actual.size()),
                     Actual.data());
    }
    std::abort();
}

inline void Check(bool Holds, std::string_view What) {
    if (!Holds)
        Fail(What);
}

inline void CheckEqual(std::string_view Expected, std::string_view Actual, std::string_view What) {
    if (Expected != Actual)
        Fail(What, Expected, Actual);
}

// The pieces of Text between the separators (a final empty piece included).
inline std::vector<std::string_view> Split(std::string_view Text, char Separator) {
    std::vector<std::string_view> Pieces;
    for (;;) {
        const size_t At = Text.find(Separator);
        if (At == std::string_view::npos) {
            Pieces.push_back(Text);
            return Pieces;
        }
        Pieces.push_back(Text.substr(0, At));
        Text.remove_prefix(At + 1);
    }
}

// Takes the first byte of Text as a small choice among Count, leaving the rest.
inline unsigned TakeChoice(std::string_view& Text, unsigned Count) {
    if (Text.empty())
        return 0;
    const unsigned Choice = static_cast<unsigned char>(Text.front()) % Count;
    Text.remove_prefix(1);
    return Choice;
}

} // namespace fuzz
