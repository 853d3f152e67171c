// The per-user settings store: sections of name=value entries per form or
// grid key, kept in a file when the host names one.

#include "platform/sys/UserSettings.h"

#include "platform/db/Dbutils.h"
#include "platform/db/NDBGrid.h"
#include "platform/sys/Gridlayout.h"
#include "tests/support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Checks the settings store first in memory, then through its file: round trips, files that do not
// read, safe saving, and several stores or processes sharing one file. Tests of the file usually
// write with one TUserSettings and read with a fresh one, so the answer has to come from disk. The
// last two tests put grid layouts on top of the store. The three helpers turn lists and files into
// plain values that can be compared.
Strings Entries(const TStrings& List) {
    Strings Result;
    for (int I = 0; I < List.Count(); ++I)
        Result.push_back(List[I]);
    return Result;
}

std::unique_ptr<TStringList> ListOf(const Strings& Items) {
    auto List = std::make_unique<TStringList>();
    for (const std::string& S : Items)
        List->Add(S);
    return List;
}

// Reads in binary so that line breaks are compared as written. A file that does not exist gives an
// empty text.
std::string ReadAll(const fs::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

class UserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep test runs that go on at the same time out of
        // each other's folders.
        Dir = fs::temp_directory_path() /
              ("zc_settings_" + std::to_string(::getpid()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left a folder of the same name.
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        // Only the path is set here; the file appears with the first save.
        File = (Dir / "user.settings").string();
    }
    void TearDown() override { fs::remove_all(Dir); }

    fs::path Dir;
    std::string File;
};

TEST_F(UserSettingsTest, SectionsInMemory) {
    TUserSettings S;
    TStringList Params;
    Params.Add("keep");
    // A failed read leaves the caller's list as it was, while the successful one further down
    // replaces it, "keep" included.
    EXPECT_FALSE(S.ReadSection("frmZCFundList", Params));
    EXPECT_EQ(Entries(Params), (Strings{"keep"}));

    auto Form = ListOf({"Left=10", "Width=607", "edtZCFund.Value=15"});
    S.WriteSection("frmZCFundList", *Form);
    ASSERT_TRUE(S.ReadSection("FRMZCFUNDLIST", Params));
    EXPECT_EQ(Entries(Params), (Strings{"Left=10", "Width=607", "edtZCFund.Value=15"}));
    EXPECT_EQ(S.ReadString("frmZCFundList", "edtZCFund.Value"), "15");
    EXPECT_EQ(S.ReadString("frmZCFundList", "missing", "d"), "d");
    EXPECT_EQ(S.ReadString("other", "Left", "d"), "d");

    // A changed entry is written in its place, and an empty value, as on the next line, removes
    // the entry.
    S.WriteString("frmZCFundList", "Width", "700");
    S.WriteString("frmZCFundList", "Left", "");
    // The comma makes the read happen before Params is turned into entries.
    EXPECT_EQ(Entries((S.ReadSection("frmZCFundList", Params), Params)),
              (Strings{"Width=700", "edtZCFund.Value=15"}));
    // A new write replaces the section whole.
    auto Two = ListOf({"Top=1"});
    S.WriteSection("frmZCFundList", *Two);
    S.ReadSection("frmZCFundList", Params);
    EXPECT_EQ(Entries(Params), (Strings{"Top=1"}));
    EXPECT_EQ(S.Keys(), (Strings{"frmZCFundList"}));
    S.EraseSection("FRMzcfundlist");
    EXPECT_FALSE(S.SectionExists("frmZCFundList"));
}

TEST_F(UserSettingsTest, TheFileRoundTripKeepsEveryText) {
    // Texts the file could take for its own marks: line breaks, backslashes, a header in brackets
    // and an empty line. They must come back unchanged and in order.
    const Strings Awkward = {
        "edtZCFund.Value=Фонд \"поддержки\", 2016",
        "Path=C:\\Reports\\Шаблон.xlt",
        "Multi=первая\r\nвторая",
        "[not a header]",
        "",
        "=empty name",
        "\\e",
    };
    {
        TUserSettings S;
        S.SetSettingsFile(File);
        auto L = ListOf(Awkward);
        S.WriteSection("frmZCParamValList_type1", *L);
        auto Grid = ListOf({"CAPTION=0,219,1,0"});
        // Section names need the same care: this one holds a backslash and a closing bracket.
        S.WriteSection("frmZCParamValList_type1\\gridLines]", *Grid);
        TStringList Empty;
        // A section without entries still exists after loading, and reading it empties the list it
        // is given.
        S.WriteSection("empty", Empty);
    }
    EXPECT_FALSE(fs::exists(File + ".tmp"));
    TUserSettings Read;
    Read.SetSettingsFile(File);
    TStringList L;
    ASSERT_TRUE(Read.ReadSection("frmZCParamValList_type1", L));
    EXPECT_EQ(Entries(L), Awkward);
    ASSERT_TRUE(Read.ReadSection("frmZCParamValList_type1\\gridLines]", L));
    EXPECT_EQ(Entries(L), (Strings{"CAPTION=0,219,1,0"}));
    EXPECT_TRUE(Read.ReadSection("empty", L));
    EXPECT_EQ(L.Count(), 0);
    EXPECT_EQ(Read.Keys().size(), 3u);
}

TEST_F(UserSettingsTest, AMalformedOrMissingFileStartsEmpty) {
    struct Case {
        const char* name;
        std::string content;
    };
    // One bad line spoils the whole file: nothing before it is kept either. The binary case gives
    // its length because its first byte is zero and would otherwise end the text.
    const Case cases[] = {
        {"no signature", "[frm]\nLeft=1\n"},
        {"entry before any section", "[zelcor user settings 1]\nLeft=1\n"},
        {"bad escape", "[zelcor user settings 1]\n[frm]\nPath=C:\\x\n"},
        {"open header", "[zelcor user settings 1]\n[frm\nLeft=1\n"},
        {"binary junk", std::string("\x00\xff\xfe[", 4)},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block closes the stream, so the content is on disk before the store reads
            // it.
            std::ofstream Out(File, std::ios::binary | std::ios::trunc);
            Out << c.content;
        }
        TUserSettings S;
        S.SetSettingsFile(File);
        EXPECT_TRUE(S.Keys().empty());
        // The next write replaces the bad file with a good one.
        auto L = ListOf({"Left=5"});
        S.WriteSection("frm", *L);
        TUserSettings Again;
        Again.SetSettingsFile(File);
        EXPECT_EQ(Again.ReadString("frm", "Left"), "5");
    }
    TUserSettings Missing;
    // The folder "absent" is never made, so loading finds no file and the later save has nowhere
    // to go.
    Missing.SetSettingsFile((Dir / "absent" / "user.settings").string());
    EXPECT_TRUE(Missing.Keys().empty());
    // A file that cannot be written leaves the store in memory.
    auto L = ListOf({"Left=5"});
    Missing.WriteSection("frm", *L);
    EXPECT_EQ(Missing.ReadString("frm", "Left"), "5");
}

// A file that does not read is the user's all the same: it is kept under
// another name, the user is told where, and the store starts afresh.
TEST_F(UserSettingsTest, AMalformedFileIsSetAsideAndTheUserTold) {
    const std::string Broken = "[zelcor user settings 1]\n[frm]\nLeft=1\nPath=C:\\temp\n";
    {
        std::ofstream Out(File, std::ios::binary);
        Out << Broken;
    }
    ScriptedUser User;
    TUserSettings S;
    S.SetSettingsFile(File);
    EXPECT_TRUE(S.Keys().empty());
    ASSERT_EQ(User.ShownTexts(),
              (Strings{"Файл настроек \"" + File + "\" не прочитан (строка 4) и сохранен как \"" + File +
                       ".bad\"; настройки начаты заново."}));
    EXPECT_EQ(ReadAll(File + ".bad"), Broken);
    // The broken file was moved and not copied, so its name is free until the next save.
    EXPECT_FALSE(fs::exists(File));

    auto L = ListOf({"Left=5"});
    S.WriteSection("frm", *L);
    EXPECT_EQ(ReadAll(File), "[zelcor user settings 1]\n[frm]\nLeft=5\n");
    EXPECT_EQ(ReadAll(File + ".bad"), Broken) << "the backup stays as it was";

    // Broken again behind the store's back: the next write sets it aside too, beside the first.
    {
        std::ofstream Out(File, std::ios::binary | std::ios::trunc);
        // The store has already loaded a good file. It notices the change only because a write
        // reads the file again first; ".bad" is taken by then, so this one becomes ".bad.1".
        Out << "garbage\n";
    }
    S.WriteSection("frm", *L);
    EXPECT_EQ(ReadAll(File + ".bad.1"), "garbage\n");
    EXPECT_EQ(User.ShownTexts().size(), 2u);
    EXPECT_EQ(ReadAll(File), "[zelcor user settings 1]\n[frm]\nLeft=5\n");
}

// A save goes through a temporary file of its own: a link planted under the
// old fixed name is left alone, and a file the user made private stays so.
TEST_F(UserSettingsTest, SavingKeepsTheModeAndNeverWritesThroughAPlantedName) {
    const fs::path Victim = Dir / "victim";
    std::ofstream(Victim) << "do not touch";
    // Writing to this name would follow the link and change the victim.
    fs::create_symlink(Victim, File + ".tmp");
    TUserSettings S;
    S.SetSettingsFile(File);
    auto L = ListOf({"Left=5"});
    S.WriteSection("frm", *L);
    ::chmod(File.c_str(), 0600);
    // The save puts a new file in place of the old one, so the 0600 set just before has to be
    // carried over.
    S.WriteSection("frm", *L);
    EXPECT_EQ(ReadAll(Victim), "do not touch");
    struct stat St {};
    ASSERT_EQ(::stat(File.c_str(), &St), 0);
    // The mask leaves the permission bits and drops the file type.
    EXPECT_EQ(St.st_mode & 07777, 0600u);
    // A fourth entry would be a temporary file left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), {}), 3) << "the file, the link, the victim";
}

// Two stores on one file, as two processes have: each change goes on top of
// what the other wrote.
TEST_F(UserSettingsTest, StoresOnOneFileKeepEachOthersSections) {
    TUserSettings First;
    TUserSettings Second;
    First.SetSettingsFile(File);
    // Both stores load before either writes, so each starts out empty and knows nothing of the
    // other's section.
    Second.SetSettingsFile(File);
    auto A = ListOf({"Left=1"});
    auto B = ListOf({"Left=2"});
    First.WriteSection("frmA", *A);
    // Second has never seen frmA. Writing only what it holds would lose that section, so it has to
    // take in the file first.
    Second.WriteSection("frmB", *B);
    // In the same way First must erase frmA without dropping frmB, which it did not write.
    First.EraseSection("frmA");
    TUserSettings Later;
    Later.SetSettingsFile(File);
    EXPECT_EQ(Later.Keys(), (Strings{"frmB"}));
    EXPECT_EQ(Later.ReadString("frmB", "Left"), "2");
}

// Processes saving at once: a reader always finds a whole file, and at the
// end every process's section is there (before, the file came out empty or
// torn and a process loading then started with no settings).
TEST_F(UserSettingsTest, ProcessesSavingAtOnceLeaveAWholeFile) {
    constexpr int Writers = 8;
    constexpr int Saves = 25;
    std::vector<pid_t> Children;
    for (int W = 0; W < Writers; ++W) {
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        // The child has to end through _exit: returning from here would run TearDown and delete
        // the folder while the others still save.
        if (Child == 0) {
            TUserSettings Own;
            Own.SetSettingsFile(File);
            for (int I = 0; I < Saves; ++I) {
                // The long second entry makes the file bigger, so a torn write is easier to catch.
                auto L = ListOf({"Save=" + std::to_string(I), std::string(200, 'x')});
                Own.WriteSection("frm" + std::to_string(W), *L);
            }
            ::_exit(0);
        }
        Children.push_back(Child);
    }
    int Torn = 0;
    for (int Left = Writers; Left > 0;) {
        const std::string Text = ReadAll(File);
        // Empty is allowed because the file does not exist before the first save. Otherwise a
        // whole file starts with the signature and ends with a line break.
        if (!Text.empty() && (Text.rfind("[zelcor user settings 1]\n", 0) != 0 || Text.back() != '\n'))
            ++Torn;
        int Status = 0;
        // WNOHANG collects the children that have ended without waiting for the rest, so the file
        // is read again and again while they write.
        while (Left > 0 && ::waitpid(-1, &Status, WNOHANG) > 0)
            --Left;
    }
    EXPECT_EQ(Torn, 0);
    TUserSettings After;
    After.SetSettingsFile(File);
    // Each section must hold its writer's last save, number 24. A smaller number or none would
    // mean that another process wrote over it.
    for (int W = 0; W < Writers; ++W)
        EXPECT_EQ(After.ReadString("frm" + std::to_string(W), "Save"), std::to_string(Saves - 1)) << W;
}

TEST_F(UserSettingsTest, CrLfFilesReadAsWell) {
    {
        std::ofstream Out(File, std::ios::binary);
        // The blank line is skipped and gives no entry, so an empty entry has to be written in
        // some other form to survive a round trip.
        Out << "[zelcor user settings 1]\r\n[frm]\r\nLeft=1\r\n\r\nTop=2\r\n";
    }
    TUserSettings S;
    S.SetSettingsFile(File);
    TStringList L;
    ASSERT_TRUE(S.ReadSection("frm", L));
    EXPECT_EQ(Entries(L), (Strings{"Left=1", "Top=2"}));
    // Clearing goes to the file at once and leaves the signature alone.
    S.Clear();
    EXPECT_EQ(ReadAll(File), "[zelcor user settings 1]\n");
}

TEST_F(UserSettingsTest, GridLayoutsLiveInTheSettings) {
    TUserSettings S;
    S.SetSettingsFile(File);
    // Declared before Root, the layout store outlives the grid that points to it.
    TUserSettingsLayoutStore Layouts(S);
    TComponent Root(nullptr);
    auto* Grid = NewComponent<TNDBGrid>(&Root);
    Grid->SetLayoutStore(&Layouts);
    Dbutils::AddColumn(Grid, "CAPTION")->SetWidth(219);
    Dbutils::AddColumn(Grid, "AMOUNT");
    // AMOUNT moves to the front, so the saved layout has an order to keep as well as a width.
    Grid->Columns()[1]->SetIndex(0);
    ASSERT_TRUE(Grid->SaveColumnsLayout("frmZCFFPGrantList\\gridLines"));

    TUserSettings Later;
    Later.SetSettingsFile(File);
    TUserSettingsLayoutStore LaterLayouts(Later);
    auto* Again = NewComponent<TNDBGrid>(&Root);
    Again->SetLayoutStore(&LaterLayouts);
    // The new grid starts with CAPTION first and no width set; AMOUNT in front and the 219 can
    // only come from the restored layout.
    Dbutils::AddColumn(Again, "CAPTION");
    Dbutils::AddColumn(Again, "AMOUNT");
    ASSERT_TRUE(Again->RestoreColumnsLayout("frmZCFFPGrantList\\gridLines"));
    EXPECT_EQ(Again->Columns()[0]->FieldName(), "AMOUNT");
    EXPECT_EQ(Again->ColumnByName("CAPTION")->Width(), 219);
}

TEST_F(UserSettingsTest, TheProcessStoreServesTheGrids) {
    // This grid gets no layout store of its own, so GlSave goes to the one installed for the
    // process.
    InstallUserSettingsGridLayout();
    TComponent Root(nullptr);
    auto* Grid = NewComponent<TNDBGrid>(&Root);
    Dbutils::AddColumn(Grid, "CAPTION");
    Grid->GlSave("zc_test_grid");
    EXPECT_EQ(UserSettings().ReadString("zc_test_grid", "CAPTION"), "0,64,1,0");
    // The process store and the installed layout outlive the test, so both are put back by hand.
    UserSettings().EraseSection("zc_test_grid");
    SetGridLayoutStore(nullptr);
}

} // namespace
