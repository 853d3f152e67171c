// The user's registry over the per-user settings store, as a form keeps the
// settings its form parameters do not cover under a key of its own.

#include "platform/sys/Registry.h"

#include "platform/sys/Utils.h"

#include <gtest/gtest.h>

namespace {

// Takes one TRegistry through opening, writing, reading and deleting under a form's path, then
// opens a second over the same TUserSettings, which shows that the values live in the store.
TEST(Registry, AFormsOwnKeyHoldsValuesBelowTheFormsPath) {
    TUserSettings Store;
    TRegistry Reg(Store);
    // With false a missing key is not created.
    EXPECT_FALSE(Reg.OpenKey(Utils::RegFormsPath() + "frmZCSrcRefKindTree\\Tree", false));
    ASSERT_TRUE(Reg.OpenKey(Utils::RegFormsPath() + "frmZCSrcRefKindTree", true));
    // A name without a leading backslash opens below the current key.
    ASSERT_TRUE(Reg.OpenKey("Tree", true));
    EXPECT_EQ(Reg.CurrentPath(), "Software\\Zelcor\\Forms\\frmZCSrcRefKindTree\\Tree");
    Reg.WriteInteger("Expanded", 12);
    Reg.WriteBool("ShowCodes", true);
    Reg.WriteString("Caption", "");
    EXPECT_TRUE(Reg.ValueExists("caption")) << "an empty text is kept";
    EXPECT_EQ(Reg.ReadInteger("EXPANDED"), 12);
    EXPECT_TRUE(Reg.ReadBool("ShowCodes"));
    EXPECT_EQ(Reg.ReadString("Missing"), "");
    // A missing text reads as empty, but a missing number throws.
    EXPECT_THROW(Reg.ReadInteger("Missing"), ERegistryError);
    EXPECT_TRUE(Reg.DeleteValue("Expanded"));
    EXPECT_FALSE(Reg.ValueExists("Expanded"));
    Reg.CloseKey();
    // Writing needs an open key.
    EXPECT_THROW(Reg.WriteString("X", "1"), ERegistryError);

    TRegistry Again(Store);
    // A leading backslash starts from the root; a trailing one is ignored.
    ASSERT_TRUE(Again.OpenKey("\\Software\\Zelcor\\Forms\\frmZCSrcRefKindTree\\Tree\\", false));
    EXPECT_TRUE(Again.ReadBool("ShowCodes"));
    EXPECT_TRUE(Again.DeleteKey("\\Software\\Zelcor\\Forms\\frmZCSrcRefKindTree\\Tree"));
    EXPECT_FALSE(Again.KeyExists("\\Software\\Zelcor\\Forms\\frmZCSrcRefKindTree\\Tree"));
}

} // namespace
