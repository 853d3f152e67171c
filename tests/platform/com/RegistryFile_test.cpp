/*
 * Tests the text format behind the registry file and its handling on disk. Parse turns text into
 * keys and values while keeping every byte, so Text gives the input back; WriteKey and DeleteKey
 * then edit that text with as little change as possible. Malformed text and keys that the format
 * cannot express are refused with ERegistryException. The second half goes through LoadFromFile
 * and SaveToFile in a temporary directory and checks file modes, links and leftovers.
 */
#include "platform/com/RegistryFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace {

const std::string Header = "ZELCOR REGISTRY 1\n";

std::string ReadFile(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
}

// A key with two values, the default one and a named one, so the tests also cover how several
// values are written and read back.
TRegistryKey ClassKey() {
    return {"HKEY_CLASSES_ROOT\\CLSID\\{7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}\\InprocServer32",
            {{"", "/opt/zelcor/libzelcor.so"}, {"ThreadingModel", "Apartment"}}};
}

TEST(RegistryFile, ReadsKeysAndValues) {
    // Mixes what a hand-edited file may contain: comments, blank lines inside a key, spaces around
    // a key line, and CRLF line ends next to plain ones.
    const TRegistryFile File =
        TRegistryFile::Parse(Header + "\n"
                                      "; комментарий\n"
                                      "[HKEY_CLASSES_ROOT\\Zelcor.ZCFundModule]\n"
                                      "@=\"Фонды\"\n"
                                      "\n"
                                      "\"Escaped\"=\"a \\\"quoted\\\" C:\\\\path\"\n"
                                      "\"Empty\"=\"\"\n"
                                      "\"Count\"=dword:0000002A\n"
                                      "  [HKEY_LOCAL_MACHINE\\Software]  \r\n"
                                      "\"Name With Spaces\"=\"x\"\r\n");
    // Names come in file order and without the surrounding spaces or the carriage return of their
    // line.
    EXPECT_EQ(File.KeyNames(), (std::vector<std::string>{"HKEY_CLASSES_ROOT\\Zelcor.ZCFundModule",
                                                         "HKEY_LOCAL_MACHINE\\Software"}));
    struct Case {
        const char* name;
        const char* key;
        const char* value;
        // An absent value, or one that is not a string, gives nullopt, which differs from a value
        // whose data is empty.
        std::optional<std::string> expected;
    };
    // Lookup ignores the case of key and value names, as the Windows registry does.
    const Case cases[] = {
        {"default value, Cyrillic", "HKEY_CLASSES_ROOT\\Zelcor.ZCFundModule", "", "Фонды"},
        {"escapes", "HKEY_CLASSES_ROOT\\Zelcor.ZCFundModule", "Escaped", "a \"quoted\" C:\\path"},
        {"empty data", "HKEY_CLASSES_ROOT\\Zelcor.ZCFundModule", "Empty", ""},
        {"names ignore case", "hkey_classes_root\\zelcor.zcfundmodule", "ESCAPED",
         "a \"quoted\" C:\\path"},
        {"dword is no string", "HKEY_CLASSES_ROOT\\Zelcor.ZCFundModule", "Count", std::nullopt},
        {"missing value", "HKEY_CLASSES_ROOT\\Zelcor.ZCFundModule", "Other", std::nullopt},
        {"missing key", "HKEY_CLASSES_ROOT\\Other", "", std::nullopt},
        {"CRLF line", "HKEY_LOCAL_MACHINE\\Software", "Name With Spaces", "x"},
        {"key without default", "HKEY_LOCAL_MACHINE\\Software", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(File.ReadString(c.key, c.value), c.expected);
    }
}

TEST(RegistryFile, RefusesMalformedText) {
    struct Case {
        const char* name;
        std::string text;
        const char* line;
    };
    const Case cases[] = {
        {"no format line", "[HKEY_CLASSES_ROOT\\A]\n", "line 1"},
        {"other format line", "Windows Registry Editor Version 5.00\n", "line 1"},
        {"value before any key", Header + "@=\"x\"\n", "line 2"},
        {"unclosed key", Header + "[HKEY_CLASSES_ROOT\\A\n", "line 2"},
        {"unknown root", Header + "[HKEY_NOWHERE\\A]\n", "line 2"},
        {"empty key", Header + "[]\n", "line 2"},
        {"empty key part", Header + "[HKEY_CLASSES_ROOT\\\\A]\n", "line 2"},
        {"trailing backslash", Header + "[HKEY_CLASSES_ROOT\\A\\]\n", "line 2"},
        {"deletion line", Header + "[-HKEY_CLASSES_ROOT\\A]\n", "line 2"},
        {"duplicate key", Header + "[HKEY_CLASSES_ROOT\\A]\n[hkey_classes_root\\a]\n", "line 3"},
        {"unquoted data", Header + "[HKEY_CLASSES_ROOT\\A]\n@=x\n", "line 3"},
        {"unterminated string", Header + "[HKEY_CLASSES_ROOT\\A]\n@=\"x\n", "line 3"},
        {"bad escape", Header + "[HKEY_CLASSES_ROOT\\A]\n@=\"a\\nb\"\n", "line 3"},
        {"text after data", Header + "[HKEY_CLASSES_ROOT\\A]\n@=\"a\" b\n", "line 3"},
        {"no equals", Header + "[HKEY_CLASSES_ROOT\\A]\n\"N\" \"v\"\n", "line 3"},
        {"empty quoted name", Header + "[HKEY_CLASSES_ROOT\\A]\n\"\"=\"v\"\n", "line 3"},
        {"short dword", Header + "[HKEY_CLASSES_ROOT\\A]\n\"N\"=dword:1\n", "line 3"},
        {"hex value", Header + "[HKEY_CLASSES_ROOT\\A]\n\"N\"=hex:01,02\n", "line 3"},
        {"duplicate value", Header + "[HKEY_CLASSES_ROOT\\A]\n\"N\"=\"1\"\n\n\"n\"=\"2\"\n",
         "line 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TRegistryFile::Parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ERegistryException& E) {
            EXPECT_EQ(E.Message().rfind(c.line + std::string(":"), 0), 0u) << E.Message();
        }
    }
}

TEST(RegistryFile, TextIsKeptByteForByte) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty registry", Header},
        {"no final newline", Header + "[HKEY_CLASSES_ROOT\\A]\n@=\"a\""},
        {"CRLF lines", "ZELCOR REGISTRY 1\r\n\r\n[HKEY_CLASSES_ROOT\\A]\r\n@=\"a\"\r\n"},
        {"comments and blanks everywhere",
         Header + "; top\n\n\n[HKEY_CLASSES_ROOT\\A]\n  ; inside\n@=\"a\"\n\n"
                  "\t\n[HKEY_USERS\\B]\n\"x\"=dword:0000000f\n; end\n\n"},
        {"Cyrillic", Header + "[HKEY_CURRENT_USER\\Раздел]\n\"Имя\"=\"Значение\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsing may not normalise anything: an absent final newline, carriage returns and lines
        // with a lone tab all have to come back.
        EXPECT_EQ(TRegistryFile::Parse(c.text).Text(), c.text);
    }
    EXPECT_EQ(TRegistryFile::Parse("").Text(), Header);
    // A new registry already has its format line, so it can be saved and parsed again without
    // further steps.
    EXPECT_EQ(TRegistryFile().Text(), Header);
}

TEST(RegistryFile, WriteThenDeleteGivesTheTextBack) {
    // The texts without a final newline are the hard ones. Writing a key has to end the last line
    // first, and deleting the key has to take that added newline away again.
    const std::string cases[] = {
        Header,
        Header + "\n[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n",
        Header + "[HKEY_CLASSES_ROOT\\A]\n@=\"a\"",
        Header + "[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n\n; trailing comment\n",
        "ZELCOR REGISTRY 1",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        TRegistryFile File = TRegistryFile::Parse(text);
        File.WriteKey(ClassKey());
        File.WriteKey({"HKEY_CLASSES_ROOT\\Zelcor.ZCFundModule", {{"", "ZCFundModule"}}});
        EXPECT_EQ(File.ReadString(ClassKey().Name, "ThreadingModel"), "Apartment");
        // What WriteKey produced must itself be valid text, so it is parsed anew and not just read
        // from the object in memory.
        const TRegistryFile Reread = TRegistryFile::Parse(File.Text());
        EXPECT_EQ(Reread.ReadString(ClassKey().Name, ""), "/opt/zelcor/libzelcor.so");
        EXPECT_TRUE(File.DeleteKey(ClassKey().Name));
        // Deletion ignores case like lookup does.
        EXPECT_TRUE(File.DeleteKey("hkey_classes_root\\ZELCOR.zcfundmodule"));
        EXPECT_EQ(File.Text(), text);
    }
}

// Register and unregister run in two processes: the file is read again between them.
TEST(RegistryFile, WriteSaveReadDeleteKeepsTheFilesComments) {
    // Comments stand at the end, around a blank line, after a key and before one, where a deletion
    // could wrongly take them for part of the removed key.
    const std::string cases[] = {
        Header + "; a comment of the file's own\n",
        Header + "; first\n\n; second\n",
        Header + "[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n; after A\n",
        Header + "; before A\n[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        TRegistryFile Written = TRegistryFile::Parse(text);
        Written.WriteKey(ClassKey());
        Written.WriteKey({"HKEY_CLASSES_ROOT\\Zelcor.ZCFundModule", {{"", "ZCFundModule"}}});
        // The new object knows nothing of what was added, so DeleteKey must tell from the text
        // alone which blank line belongs to the key and which was there before.
        TRegistryFile Reread = TRegistryFile::Parse(Written.Text());
        EXPECT_TRUE(Reread.DeleteKey(ClassKey().Name));
        EXPECT_TRUE(Reread.DeleteKey("HKEY_CLASSES_ROOT\\Zelcor.ZCFundModule"));
        EXPECT_EQ(Reread.Text(), text);
    }
}

TEST(RegistryFile, NewKeysFollowAnEmptyLine) {
    TRegistryFile File;
    // The blank line before the key is WriteKey's own separator; the values follow in the order
    // given.
    File.WriteKey(ClassKey());
    EXPECT_EQ(
        File.Text(),
        Header +
            "\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}\\InprocServer32]\n"
            "@=\"/opt/zelcor/libzelcor.so\"\n"
            "\"ThreadingModel\"=\"Apartment\"\n");
}

TEST(RegistryFile, WritingAnExistingKeyReplacesItInPlace) {
    TRegistryFile File = TRegistryFile::Parse(Header + "; first\n"
                                                       "[HKEY_CLASSES_ROOT\\A]\n"
                                                       "@=\"old\"\n"
                                                       "\"Stale\"=\"1\"\n"
                                                       "\n"
                                                       "[HKEY_CLASSES_ROOT\\B]\n"
                                                       "@=\"b\"\n");
    // The whole key is replaced, not merged: its name takes the new spelling and Stale disappears.
    // Its place in the file, the comment above and the blank line below stay, and quotes in the
    // data are escaped.
    File.WriteKey({"hkey_classes_root\\a", {{"", "new \"one\""}}});
    EXPECT_EQ(File.Text(), Header + "; first\n"
                                    "[hkey_classes_root\\a]\n"
                                    "@=\"new \\\"one\\\"\"\n"
                                    "\n"
                                    "[HKEY_CLASSES_ROOT\\B]\n"
                                    "@=\"b\"\n");
    EXPECT_EQ(File.ReadString("HKEY_CLASSES_ROOT\\A", "Stale"), std::nullopt);
}

TEST(RegistryFile, DeleteKeyLeavesSubKeysAndOtherKeys) {
    TRegistryFile File = TRegistryFile::Parse(Header + "[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n"
                                                       "[HKEY_CLASSES_ROOT\\A\\Sub]\n@=\"s\"\n");
    // Deleting an absent key is not an error; the result just says that nothing was removed.
    EXPECT_FALSE(File.DeleteKey("HKEY_CLASSES_ROOT\\Missing"));
    EXPECT_TRUE(File.DeleteKey("HKEY_CLASSES_ROOT\\A"));
    EXPECT_FALSE(File.KeyExists("HKEY_CLASSES_ROOT\\A"));
    // Subkeys are separate entries in the file, so a caller who wants a whole branch gone has to
    // delete each key by name.
    EXPECT_EQ(File.ReadString("HKEY_CLASSES_ROOT\\A\\Sub", ""), "s");
}

TEST(RegistryFile, WriteKeyRefusesWhatTheFileCannotHold) {
    struct Case {
        const char* name;
        TRegistryKey key;
    };
    // Line breaks would split an entry over two lines, a bracket would confuse the key line, and N
    // and n count as the same name. Written out, such text could not be read back as what was
    // meant.
    const Case cases[] = {
        {"no root", {"CLSID\\{x}", {}}},
        {"empty part", {"HKEY_CLASSES_ROOT\\\\x", {}}},
        {"bracket", {"HKEY_CLASSES_ROOT\\[x]", {}}},
        {"line break in data", {"HKEY_CLASSES_ROOT\\x", {{"", "a\nb"}}}},
        {"line break in name", {"HKEY_CLASSES_ROOT\\x", {{"a\rb", "v"}}}},
        {"value twice", {"HKEY_CLASSES_ROOT\\x", {{"N", "1"}, {"n", "2"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRegistryFile File;
        EXPECT_THROW(File.WriteKey(c.key), ERegistryException);
        // The check comes before the change: a refused key leaves the text as it was.
        EXPECT_EQ(File.Text(), Header);
    }
}

class RegistryFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        std::string Template = (std::filesystem::temp_directory_path() / "zc_reg_XXXXXX").string();
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        Dir = Template;
        Path = Dir / "registry.txt";
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    std::filesystem::path Dir;
    std::filesystem::path Path;
};

TEST_F(RegistryFileOnDisk, MissingFileIsEmpty) {
    // An absent file loads as an empty registry and does not raise, which is what makes a first
    // registration possible.
    EXPECT_EQ(TRegistryFile::LoadFromFile(Path.string()).Text(), Header);
}

TEST_F(RegistryFileOnDisk, SaveReplacesTheFileAndKeepsItsMode) {
    // The unnamed stream closes at once, so the mode can be changed and the file read right after.
    // The mode 0640 differs from the 0644 that the common umask 022 would give a new file, so
    // keeping it is a real test.
    std::ofstream(Path) << Header;
    ::chmod(Path.c_str(), 0640);
    TRegistryFile File = TRegistryFile::LoadFromFile(Path.string());
    File.WriteKey(ClassKey());
    File.SaveToFile(Path.string());
    EXPECT_EQ(ReadFile(Path), File.Text());
    struct stat St {};
    ASSERT_EQ(::stat(Path.c_str(), &St), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions with the setuid,
    // setgid and sticky bits.
    EXPECT_EQ(St.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 1)
        << "no temporary left";
}

TEST_F(RegistryFileOnDisk, NewFileFollowsTheUmask) {
    struct Case {
        mode_t umask;
        mode_t mode;
    };
    // A new file gets 0666 less the bits in the umask: 022 gives 0644, 077 gives 0600 and 002
    // gives 0664.
    for (const Case& c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}}) {
        SCOPED_TRACE(c.umask);
        // Removes the file of the previous round; an existing one would keep its old mode and the
        // umask would not matter.
        std::filesystem::remove(Path);
        // The umask belongs to the whole process, so it is put back straight after the save,
        // before a failing check can end the test.
        const mode_t Old = ::umask(c.umask);
        TRegistryFile().SaveToFile(Path.string());
        ::umask(Old);
        struct stat St {};
        ASSERT_EQ(::stat(Path.c_str(), &St), 0);
        EXPECT_EQ(St.st_mode & 07777, c.mode);
    }
}

// A link at the registry path is the user's: the file it names takes the
// new text and keeps its mode; the link stays a link.
TEST_F(RegistryFileOnDisk, LinkAtThePathIsWrittenThrough) {
    const std::filesystem::path Target = Dir / "kept" / "registry.txt";
    std::filesystem::create_directories(Target.parent_path());
    std::ofstream(Target) << Header;
    ::chmod(Target.c_str(), 0600);
    // The link's target is relative and so is resolved from the directory of the link, not from
    // the working directory.
    std::filesystem::create_symlink("kept/registry.txt", Path);
    TRegistryFile File = TRegistryFile::LoadFromFile(Path.string());
    File.WriteKey(ClassKey());
    File.SaveToFile(Path.string());
    // Replacing the link itself with a regular file would leave the target with its old text.
    EXPECT_TRUE(std::filesystem::is_symlink(Path));
    EXPECT_EQ(ReadFile(Target), File.Text());
    struct stat St {};
    ASSERT_EQ(::stat(Target.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 07777, 0600u);
    // Looks in the target's directory, which must hold nothing but the target after the save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Target.parent_path()), {}), 1)
        << "no temporary left";
}

TEST_F(RegistryFileOnDisk, UnreadableOrUnwritablePlacesFail) {
    // Unlike an absent file, a path that exists but cannot be read as a file is an error. Treating
    // it as empty would hide the problem until the save.
    EXPECT_THROW(TRegistryFile::LoadFromFile(Dir.string()), ERegistryException) << "a directory";
    // Saving does not create parent directories.
    EXPECT_THROW(TRegistryFile().SaveToFile((Dir / "no" / "such" / "dir.txt").string()),
                 ERegistryException);
}

TEST_F(RegistryFileOnDisk, ParseErrorsNameTheFile) {
    std::ofstream(Path) << "garbage\n";
    try {
        TRegistryFile::LoadFromFile(Path.string());
        ADD_FAILURE() << "accepted";
    } catch (const ERegistryException& E) {
        // When the text comes from a file, its path is put before the line number that Parse
        // reports.
        EXPECT_EQ(E.Message().rfind(Path.string() + ": line 1:", 0), 0u) << E.Message();
    }
}

} // namespace
