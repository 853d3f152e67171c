/*
 * Reads INI fixtures in two encodings and writes a new file, checking names, quotes, defaults and
 * the exact bytes saved. Lookups ignore letter case and the blanks around names, and the first
 * match counts, yet the listing calls report sections as they stand in the file. A missing
 * section, key or file is no error: the caller's default comes back.
 */
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/Encoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Fixture(const std::string& Name) {
    return std::string(ZELCOR_FIXTURES) + "/rtl/" + Name;
}

std::vector<std::string> Entries(const TStrings& L) {
    std::vector<std::string> R;
    for (int I = 0; I < L.Count(); ++I)
        R.push_back(L[I]);
    return R;
}

TEST(IniFile, ReadsAsTheProfileFunctionsDoInEitherEncoding) {
    struct Case {
        const char* Section;
        const char* Key;
        const char* Expected;
    };
    const Case Cases[] = {
        // One pair of quotes goes only when it encloses the whole value.
        {"Импорт1_ZC_SRCREFKIND", "3", "\"Численность населения\" человек"},
        {"Импорт1_ZC_SRCREFKIND", "4", "Доходы бюджета"},
        {"Импорт1_ZC_SRCREFKIND", "5", "Площадь   км2"},
        // Section and key names ignore case, Cyrillic included, and blanks around them.
        {"ИМПОРТ1_DATE", "3", "01.01.2015 YEAR"},
        {"  импорт1_Date ", "key with blanks", "в одинарных кавычках"},
        {"импорт1_date", "4", "a\" \"b"},
        // The first key and the first section of a name count.
        {"import1_planinrefsrc", "3", "Росстат"},
        {"Импорт1_ZC_SRCREFKIND", "6", "<нет>"},
        {"Импорт1_DATE", "9", "<нет>"},
        {"Нет такой", "3", "<нет>"},
    };
    // Both files must give the same answers, so the encoding may not affect how names are matched.
    for (const char* File : {"import-settings-1251.ini", "import-settings-utf8-bom.ini"}) {
        TIniFile Ini(Fixture(File));
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(File) + " [" + C.Section + "] " + C.Key);
            EXPECT_EQ(Ini.ReadString(C.Section, C.Key, "<нет>"), C.Expected);
        }
    }
}

TEST(IniFile, ListsSectionsKeysAndValues) {
    TIniFile Ini(Fixture("import-settings-1251.ini"));
    TStringList L;
    Ini.ReadSections(L);
    // The repeated section is listed twice, although reading a key looks only in the first one.
    EXPECT_THAT(Entries(L), testing::ElementsAre("Импорт1_ZC_SRCREFKIND", "импорт1_date",
                                                 "IMPORT1_PLANINREFSRC", "Импорт1_ZC_SRCREFKIND"));
    // The list still holds the section names here; the call replaces its content rather than
    // adding to it.
    Ini.ReadSection("импорт1_DATE", L);
    EXPECT_THAT(Entries(L), testing::ElementsAre("3", "Key With Blanks", "4"));
    Ini.ReadSectionValues("импорт1_DATE", L);
    EXPECT_THAT(Entries(L), testing::ElementsAre("3=01.01.2015 YEAR",
                                                 "Key With Blanks=в одинарных кавычках", "4=a\" \"b"));
    EXPECT_TRUE(Ini.SectionExists("IMPORT1_PlanInRefSrc"));
    EXPECT_FALSE(Ini.ValueExists("IMPORT1_PlanInRefSrc", "4"));
    // The key exists, but 01.01.2015 YEAR is no whole number, so the default is returned just as
    // for an absent key.
    EXPECT_EQ(Ini.ReadInteger("импорт1_date", "3", -1), -1);
    EXPECT_EQ(Ini.ReadInteger("Импорт1_ZC_SRCREFKIND", "нет", 7), 7);
}

TEST(IniFile, AMissingFileReadsAsEmptyAndWritingCreatesIt) {
    const std::string Path = (std::filesystem::temp_directory_path() /
                              ("zelcor-ini-" + std::to_string(::getpid()) + ".ini"))
                                 .string();
    // A file left by an earlier run with the same process id would spoil the check of a missing
    // file.
    std::filesystem::remove(Path);
    {
        // The inner scope destroys the writer before the bytes are checked, so the check doesn't
        // depend on when the object saves.
        TIniFile Ini(Path);
        EXPECT_EQ(Ini.ReadString("A", "B", "def"), "def");
        Ini.WriteString("Раздел", "Ключ", "Значение");
        Ini.WriteInteger("Раздел", "Число", 42);
        // Finds the pair written above despite the other case and overwrites it in place: the key
        // takes the new spelling and stays ahead of Число, while the section keeps its first
        // spelling.
        Ini.WriteString("раздел", "ключ", "Новое");
        Ini.WriteBool("Второй", "Флаг", true);
    }
    EXPECT_EQ(Encoding::ReadFileBytes(Path),
              Encoding::ToCodePage("[Раздел]\r\nключ=Новое\r\nЧисло=42\r\n\r\n[Второй]\r\nФлаг=1\r\n",
                                   1251));
    // A new object has nothing in memory, so these values come from the saved file.
    TIniFile Again(Path);
    EXPECT_EQ(Again.ReadInteger("РАЗДЕЛ", "число", 0), 42);
    EXPECT_TRUE(Again.ReadBool("второй", "флаг", false));
    std::filesystem::remove(Path);
}

} // namespace
