// The kernel's small services as the forms call them: message boxes answered
// by the user, flag texts, parameter texts, identifier lists and the wait
// cursor.

#include "platform/sys/Utils.h"

#include "platform/db/NDataSet.h"
#include "platform/sys/Lumoutils.h"
#include "platform/vcl/Forms.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The answers are queued before the first box opens, in the order of the boxes they belong to. The
// text passed along with an answer is a fragment of the box meant to receive it.
TEST(UtilsShowMessage, TheUsersAnswerComesBackWithTheFlagsShown) {
    ScriptedUser User;
    Application()->SetTitle("Зелькор");
    User.AnswerMessage(IDCANCEL, "Несохраненные изменения");
    User.AnswerMessage(IDYES, "Удалить");
    User.AnswerMessage(IDNO);
    EXPECT_EQ(Utils::ShowMessage("Несохраненные изменения будут потеряны! Продолжить ?", 0x31),
              IDCANCEL);
    EXPECT_EQ(Utils::ShowMessage("Удалить строку?", MB_YESNO | MB_ICONWARNING), IDYES);
    EXPECT_EQ(Utils::ShowMessage("Пересчитать?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    // An OK box is acknowledged by itself.
    EXPECT_EQ(Utils::ShowMessage("Готово", MB_ICONINFORMATION), IDOK);
    // The loop below indexes Shown() by position, so a wrong count has to stop the test here.
    ASSERT_EQ(User.Shown().size(), 4u);
    // The flags must arrive unchanged: 0x34 is MB_YESNO (4) with MB_ICONWARNING (0x30), 0x124 is 4
    // with the question icon (0x20) and the second default button (0x100), and 0x40 is the
    // information icon alone, since MB_OK is 0.
    const std::vector<int> Flags = {0x31, 0x34, 0x124, 0x40};
    for (size_t I = 0; I < Flags.size(); ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(User.Shown()[I].Kind, ScriptedUser::ShownKind::MessageBox);
        EXPECT_EQ(User.Shown()[I].Flags, Flags[I]);
        EXPECT_EQ(User.Shown()[I].Caption, "Зелькор");
    }
    EXPECT_EQ(User.Shown()[1].Text, "Удалить строку?");
}

TEST(UtilsTexts, FlagsAndParameters) {
    EXPECT_EQ(Utils::BoolTo01Str(true), "1");
    EXPECT_EQ(Utils::BoolTo01Str(false), "0");
    struct Case {
        const char* name;
        const char* params;
        const char* key;
        const char* value;
    };
    // The text is split like comma text before names are compared. Quotes hold an item together
    // only when they open it: "USER_LIST=5,12" in quotes is one item, while NAME="Фонд поддержки"
    // breaks at the space and leaves the value with its opening quote.
    const Case cases[] = {
        {"plain", "OWNER=INVESTMENT_PROJECT,MULTISELECT=1", "OWNER", "INVESTMENT_PROJECT"},
        {"names ignore case", "OWNER=FIN_OBJECT", "owner", "FIN_OBJECT"},
        {"absent", "MULTISELECT=1", "OWNER", ""},
        {"empty text", "", "OWNER", ""},
        {"quoted list", "\"USER_LIST=5,12\",MODE=1", "USER_LIST", "5,12"},
        {"unquoted list keeps its first item", "USER_LIST=5,12", "USER_LIST", "5"},
        {"Cyrillic value", "\"NAME=Фонд поддержки\"", "NAME", "Фонд поддержки"},
        {"quotes inside an item do not group", "NAME=\"Фонд поддержки\"", "NAME", "\"Фонд"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utils::InvokeParam(c.params, c.key), c.value);
    }
}

TEST(UtilsTexts, FieldNamesOfADataSet) {
    TComponent Root(nullptr);
    auto* Store = NewComponent<TNDataStore>(&Root);
    Store->AddFieldDef("ID", ftLargeint);
    Store->AddFieldDef("CAPTION", ftString, 100);
    Store->AddFieldDef("PARAMVAL1_TOTAL", ftFMTBcd, 4);
    Store->SetActive(true);
    auto* DS = NewComponent<TNDataSet>(&Root);
    DS->SetDataStore(Store);
    DS->Open();
    EXPECT_EQ(Utils::GetFieldNames(DS), "ID;CAPTION;PARAMVAL1_TOTAL");
    EXPECT_EQ(Utils::GetFieldNames(nullptr), "");
    EXPECT_EQ(Utils::RegFormsPath(), Utils::RegRootKeyPath() + "Forms\\");
}

TEST(UtilsInt64List, SortedAndUnsortedSearch) {
    Utils::TInt64List Sorted;
    // The entry that is no number is dropped, the duplicate 7 is kept and the rest is sorted.
    Sorted.SetCommaText("42, 7,x,9007199254740993,7");
    EXPECT_EQ(Sorted.CommaText(), "7,7,42,9007199254740993");
    int Index = -1;
    EXPECT_TRUE(Sorted.Find(42, Index));
    EXPECT_EQ(Index, 2);
    EXPECT_TRUE(Sorted.Find(7, Index));
    EXPECT_EQ(Index, 0);
    // A miss reports the place where the value would be inserted: 8 belongs after 7,7 and before
    // 42, hence 2. A hit on a duplicate reports the first one.
    EXPECT_FALSE(Sorted.Find(8, Index));
    EXPECT_EQ(Index, 2);
    EXPECT_TRUE(Sorted.Contains(9007199254740993));
    // 9007199254740993 is 2^53 + 1, which a double can't hold; a detour through floating point
    // would make these two numbers equal.
    EXPECT_FALSE(Sorted.Contains(9007199254740992));

    Utils::TInt64List Unsorted(false);
    Unsorted.Add(30);
    Unsorted.Add(-1);
    Unsorted.Add(10);
    EXPECT_EQ(Unsorted.IndexOf(10), 2);
    // Without sorting there is no insertion point, so a miss reports the count.
    EXPECT_FALSE(Unsorted.Find(11, Index));
    EXPECT_EQ(Index, 3);
    // Turning sorting on reorders the items already in the list.
    Unsorted.SetSorted(true);
    EXPECT_EQ(Unsorted.CommaText(), "-1,10,30");
    Unsorted.Delete(0);
    EXPECT_EQ(Unsorted[0], 10);
    EXPECT_THROW(Unsorted.Items(5), EListError);
}

TEST(LumoutilsWait, NestedCallsTurnTheCursorOnceEachWay) {
    ScriptedUser User;
    Lumoutils::WaitOn();
    Lumoutils::WaitOn();
    EXPECT_TRUE(User.WaitCursor());
    Lumoutils::WaitOff();
    EXPECT_TRUE(User.WaitCursor());
    Lumoutils::WaitOff();
    // One call too many must not push the level below zero. At -1, the guard below would only
    // bring it back to 0 and the cursor would not turn again.
    Lumoutils::WaitOff();
    EXPECT_FALSE(User.WaitCursor());
    EXPECT_EQ(User.WaitCursorChanges(), (std::vector<bool>{true, false}));
    try {
        Lumoutils::TWaitCursor Wait;
        // The guard's destructor runs while the exception unwinds the block, which gives the last
        // true, false pair.
        throw Exception("сбой сервера");
    } catch (const Exception&) {
    }
    EXPECT_EQ(Lumoutils::WaitLevel(), 0);
    EXPECT_EQ(User.WaitCursorChanges(), (std::vector<bool>{true, false, true, false}));
}

} // namespace
