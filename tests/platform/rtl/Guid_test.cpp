/*
 * Takes GUIDs from text to fields and back, then checks refusal of malformed text, the bits of
 * generated values, and ordering. Parsing accepts either letter case, while formatting gives
 * capitals in braces.
 */
#include "platform/rtl/Guid.h"

#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace {

TEST(GuidTest, TextRoundTrip) {
    const TGUID g = StringToGUID("{0B2F3D4A-5C6E-4F70-8192-A3B4C5D6E7F8}");
    EXPECT_EQ(g.D1, 0x0B2F3D4Au);
    EXPECT_EQ(g.D2, 0x5C6E);
    EXPECT_EQ(g.D3, 0x4F70);
    EXPECT_EQ(g.D4[0], 0x81);
    EXPECT_EQ(g.D4[1], 0x92);
    EXPECT_EQ(g.D4[7], 0xF8);
    EXPECT_EQ(GUIDToString(g), "{0B2F3D4A-5C6E-4F70-8192-A3B4C5D6E7F8}");
    EXPECT_EQ(StringToGUID("{0b2f3d4a-5c6e-4f70-8192-a3b4c5d6e7f8}"), g);
    EXPECT_EQ(GUIDToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidTest, RejectsBadText) {
    // Each text breaks the form in its own way: no braces, a digit too few or too many, a letter
    // beyond F, a dash out of place, a blank, or a plus sign that a lenient number parser would
    // let through.
    const char* cases[] = {
        "",
        "0B2F3D4A-5C6E-4F70-8192-A3B4C5D6E7F8",
        "{0B2F3D4A-5C6E-4F70-8192-A3B4C5D6E7F}",
        "{0B2F3D4A-5C6E-4F70-8192-A3B4C5D6E7F80}",
        "{0B2F3D4A-5C6E-4F70-8192-A3B4C5D6E7FG}",
        "{0B2F3D4A5-C6E-4F70-8192-A3B4C5D6E7F8}",
        "{0B2F3D4A-5C6E-4F70-8192-A3B4C5D6E7F8 ",
        " {0B2F3D4A-5C6E-4F70-8192-A3B4C5D6E7F8}",
        "(0B2F3D4A-5C6E-4F70-8192-A3B4C5D6E7F8)",
        "{+B2F3D4A-5C6E-4F70-8192-A3B4C5D6E7F8}",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        TGUID g = GUID_NULL;
        // A mark that differs from the null GUID shows whether a failed parse wrote to its output.
        g.D1 = 7;
        EXPECT_FALSE(TryStringToGUID(text, g));
        EXPECT_EQ(g.D1, 7u);
        EXPECT_THAT([&] { StringToGUID(text); },
                    testing::ThrowsMessage<EConvertError>(std::string("'") + text +
                                                          "' is not a valid GUID value"));
    }
}

TEST(GuidTest, CreateGuidIsRandomVersion4) {
    std::unordered_set<TGUID> seen;
    for (int i = 0; i < 200; ++i) {
        const TGUID g = CreateGUID();
        // The top four bits of D3 hold the version; the top two bits of D4[0] must be 10, the
        // standard variant.
        EXPECT_EQ(g.D3 >> 12, 4);
        EXPECT_EQ(g.D4[0] & 0xC0, 0x80);
        EXPECT_TRUE(seen.insert(g).second);
        EXPECT_EQ(StringToGUID(GUIDToString(g)), g);
    }
}

TEST(GuidTest, OrderAndEquality) {
    const TGUID a = StringToGUID("{00000001-0000-0000-0000-000000000000}");
    // Differs from the first value in the last byte alone, so the comparison has to run through
    // the whole of D4.
    const TGUID b = StringToGUID("{00000001-0000-0000-0000-000000000001}");
    EXPECT_LT(a, b);
    EXPECT_TRUE(IsEqualGUID(a, a));
    EXPECT_FALSE(IsEqualGUID(a, b));
    std::set<TGUID> ordered{b, a};
    EXPECT_EQ(*ordered.begin(), a);
}

} // namespace
