/*
 * Moves Cyrillic text between UTF-8 strings in memory and bytes on disk, through a string list and
 * through the code page functions directly, and pins the wording of the errors. The ANSI code page
 * is one setting for the whole process. The load and save tests count on it being 1251, so the
 * test that switches it has to put 1251 back before it ends.
 */
#include "platform/rtl/Encoding.h"

#include "platform/rtl/Classes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Fixture(const std::string& Name) {
    return std::string(ZELCOR_FIXTURES) + "/rtl/" + Name;
}

// A scratch file in the test's temporary folder, removed at the end.
class TScratch {
public:
    // The process id in the name keeps test runs going on at the same time apart; within one run,
    // two scratch files need different names.
    explicit TScratch(const std::string& Name)
        : FPath((std::filesystem::temp_directory_path() /
                 ("zelcor-encoding-" + std::to_string(::getpid()) + "-" + Name))
                    .string()) {}
    ~TScratch() {
        // The overload with an error code is used because a throw from a destructor would end the
        // program; a file that was never created is no error either.
        std::error_code E;
        std::filesystem::remove(FPath, E);
    }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

std::vector<std::string> Lines(const TStrings& L) {
    std::vector<std::string> R;
    for (int I = 0; I < L.Count(); ++I)
        R.push_back(L[I]);
    return R;
}

TEST(Encoding, ReadsAFileByItsByteOrderMarkElseInTheAnsiCodePage) {
    struct Case {
        const char* Name;
        const char* File;
    };
    const Case Cases[] = {
        {"no mark: Windows-1251", "lines-1251.txt"},
        {"UTF-8 with its mark", "lines-utf8-bom.txt"},
        {"UTF-16 LE with its mark", "lines-utf16le-bom.txt"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TStringList L;
        L.LoadFromFile(Fixture(C.File));
        // One expectation serves the three files, since they hold the same text and differ in
        // their bytes alone. The separators stay inside the line, and the mark must not show up at
        // the start of the first entry.
        EXPECT_THAT(Lines(L), testing::ElementsAre("Территория;Код;Значение", "Всего;;12,5",
                                                   "Ёлкино;33;"));
    }
}

TEST(Encoding, SavesInTheAnsiCodePageWithCrLfAndNoMark) {
    TScratch File("save.txt");
    TStringList L;
    L.Add("[Ошибка] data.csv(12): нет кода");
    L.Add("ascii line");
    L.SaveToFile(File.Path());
    // The raw bytes are compared because reading the file back into a list would hide a wrong line
    // end or an unwanted mark.
    const std::string Bytes = Encoding::ReadFileBytes(File.Path());
    EXPECT_EQ(Bytes, std::string("[\xCE\xF8\xE8\xE1\xEA\xE0] data.csv(12): \xED\xE5\xF2 "
                                 "\xEA\xEE\xE4\xE0\r\nascii line\r\n"));
    TStringList Back;
    Back.LoadFromFile(File.Path());
    EXPECT_THAT(Lines(Back), testing::ElementsAre("[Ошибка] data.csv(12): нет кода", "ascii line"));
}

TEST(Encoding, CharactersTheCodePageLacksBecomeQuestionMarks) {
    // Σ takes two bytes in UTF-8 but gives a single question mark, so the replacement counts
    // characters, not bytes.
    EXPECT_EQ(Encoding::ToCodePage("Σ=сумма", 1251), "?=\xF1\xF3\xEC\xEC\xE0");
    EXPECT_EQ(Encoding::FromCodePage("\xB8\xA8", 1251), "ёЁ");
    EXPECT_EQ(Encoding::ToCodePage("Ёж", Encoding::CP_UTF8), "Ёж");
}

TEST(Encoding, TheAnsiCodePageIsASettingOfTheProcess) {
    EXPECT_EQ(Encoding::DefaultAnsiCodePage(), 1251);
    Encoding::SetDefaultAnsiCodePage(866);
    // These bytes carry no mark, so the current setting decides: the same word has other bytes in
    // 866 than in 1251 below.
    EXPECT_EQ(Encoding::DecodeText("\x8F\xE0\xA8\xA2\xA5\xE2"), "Привет");
    Encoding::SetDefaultAnsiCodePage(1251);
    EXPECT_EQ(Encoding::DecodeText("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
    try {
        Encoding::SetDefaultAnsiCodePage(99999);
        FAIL() << "an unknown code page was taken";
    } catch (const EEncodingError& E) {
        EXPECT_EQ(E.Message(), "Кодовая страница 99999 не поддерживается");
    }
    // A refused page must leave the earlier setting in force, not a half-made change.
    EXPECT_EQ(Encoding::DefaultAnsiCodePage(), 1251);
}

TEST(Encoding, AMissingFileNamesItselfInTheError) {
    const std::string Missing = Fixture("no-such-file.txt");
    TStringList L;
    try {
        L.LoadFromFile(Missing);
        FAIL() << "a missing file was read";
    } catch (const EFOpenError& E) {
        EXPECT_EQ(E.Message(), "Не удалось открыть файл \"" + Missing + "\"");
    }
    try {
        L.SaveToFile("/no-such-folder/log.txt");
        FAIL() << "a file was written into a missing folder";
    } catch (const EFCreateError& E) {
        EXPECT_EQ(E.Message(), "Не удалось создать файл \"/no-such-folder/log.txt\"");
    }
}

} // namespace
