#pragma once
// The engine suites' fixture files under tests/fixtures/Analysis, read as their
// element text: line breaks at the end of a file are not part of the XML.

#include "support/Fixtures.h"

#include <string>

inline std::string AnalysisFixture(const std::string& Name) {
    std::string Text = ReadFixture("Analysis/" + Name);
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r'))
        Text.pop_back();
    return Text;
}
