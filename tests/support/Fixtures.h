#pragma once
// Test fixture files under tests/fixtures, named by their path below it
// ("server/zc_fund_read.xml").

#include <string>

// The absolute path of the fixture.
std::string FixturePath(const std::string& rel);

// The fixture's bytes as they are. A missing or unreadable file raises Exception naming it.
std::string ReadFixture(const std::string& rel);
