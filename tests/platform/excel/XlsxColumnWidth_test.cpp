// Column widths between the object model's characters and the file's unit.

#include "platform/excel/XlsxColumnWidth.h"

#include <gtest/gtest.h>

namespace {

TEST(XlsxColumnWidth, ConvertsThroughWholePixels)
{
    struct Case {
        const char* name;
        double characters;
        double file;
    };
    const Case cases[] = {
        {"the calculation book's column", 16.86, 17.5703125},
        {"the default width", 8.43, 9.140625},
        {"ten characters", 10, 10.7109375},
        {"one character", 1, 1.7109375},
        {"below one character the padding shrinks", 0.5, 0.85546875},
        {"zero stays zero", 0, 0},
        {"the widest column", 255, 255.7109375},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(XlsxColumnWidth::FileWidthFromCharacters(c.characters), c.file);
        EXPECT_DOUBLE_EQ(XlsxColumnWidth::CharactersFromFileWidth(c.file), c.characters);
    }
}

TEST(XlsxColumnWidth, ReadsWidthsOfOtherWritersAtTheirPixel)
{
    // Widths not on a pixel come back as the width of the pixel they show.
    EXPECT_DOUBLE_EQ(XlsxColumnWidth::CharactersFromFileWidth(12.5), 11.71);
    EXPECT_DOUBLE_EQ(XlsxColumnWidth::CharactersFromFileWidth(20), 19.29);
    // A wider digit (another normal font) gives another width.
    EXPECT_DOUBLE_EQ(XlsxColumnWidth::FileWidthFromCharacters(10, 8), 10.625);
}

TEST(XlsxColumnWidth, DefaultsFromTheBaseWidth)
{
    EXPECT_DOUBLE_EQ(XlsxColumnWidth::DefaultCharacters(), 8.43);
    EXPECT_DOUBLE_EQ(XlsxColumnWidth::DefaultCharacters(10), 10.71);
}

} // namespace
