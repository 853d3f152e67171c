/*
 * Resolves fixture names against the ZELCOR_FIXTURES directory and reads files in binary mode, so
 * line endings survive; a file that won't open throws, never yielding an empty string.
 */
#include "tests/support/Fixtures.h"

#include "platform/rtl/Exceptions.h"

#include <fstream>
#include <iterator>

std::string FixturePath(const std::string& rel)
{
    return std::string(ZELCOR_FIXTURES) + "/" + rel;
}

std::string ReadFixture(const std::string& rel)
{
    const std::string path = FixturePath(rel);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Exception("Cannot read fixture " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
