// Files replaced whole: the mode kept or taken from the umask, links written
// through, nothing left behind, and a file set aside never over another.

#include "platform/rtl/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives an empty text for a file that cannot be opened, so a check against "" would not prove that
// the file exists.
std::string ReadAll(const fs::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

// The mask drops the file type and keeps the permission bits. Links are followed, so the mode is
// that of the file at the end.
mode_t ModeOf(const fs::path& Path) {
    struct stat St {};
    EXPECT_EQ(::stat(Path.c_str(), &St), 0) << Path;
    return St.st_mode & 07777;
}

// Counts direct entries only, hidden ones included, so a temporary file left beside the target
// shows up.
size_t EntriesIn(const fs::path& Dir) {
    return size_t(std::distance(fs::directory_iterator(Dir), {}));
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string Template = (fs::temp_directory_path() / "zc_atomic_XXXXXX").string();
        // mkdtemp replaces the X's in place, which is why Template is a mutable string and is read
        // only afterwards.
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        Dir = Template;
        // Only the path is set; each test creates the file itself if it needs one.
        File = Dir / "settings.txt";
    }
    void TearDown() override { fs::remove_all(Dir); }

    fs::path Dir;
    fs::path File;
};

TEST_F(AtomicFileTest, ReplaceKeepsTheModeOrFollowsTheUmask) {
    // The umask belongs to the whole process, so it is put back right after the one call that
    // needs it. A new file gets 0666 without the bits of 027, which is 0640.
    const mode_t Old = ::umask(027);
    AtomicFile::Replace(File, "первый");
    ::umask(Old);
    EXPECT_EQ(ReadAll(File), "первый");
    EXPECT_EQ(ModeOf(File), 0640u);

    ::chmod(File.c_str(), 0600);
    // The file exists now, so its own 0600 counts and the umask does not.
    AtomicFile::Replace(File, "второй");
    EXPECT_EQ(ReadAll(File), "второй");
    EXPECT_EQ(ModeOf(File), 0600u) << "a file the user made private stays private";
    EXPECT_EQ(EntriesIn(Dir), 1u) << "no temporary left";
}

TEST_F(AtomicFileTest, LinksAreWrittenThroughToTheirEnd) {
    fs::create_directories(Dir / "real");
    std::ofstream(Dir / "real" / "file.txt") << "old";
    // A relative target is resolved from the folder of the link, while the next link is absolute;
    // the chain covers both kinds.
    fs::create_symlink("real/file.txt", Dir / "middle");
    fs::create_symlink(Dir / "middle", File);
    EXPECT_EQ(AtomicFile::WriteTarget(File), Dir.string() + "/real/file.txt");
    AtomicFile::Replace(File, "new");
    EXPECT_TRUE(fs::is_symlink(File));
    EXPECT_TRUE(fs::is_symlink(Dir / "middle"));
    EXPECT_EQ(ReadAll(Dir / "real" / "file.txt"), "new");
    // No temporary file stays in the folder of the real file either.
    EXPECT_EQ(EntriesIn(Dir / "real"), 1u);
    // A link whose end does not exist yet: the end is made.
    fs::create_symlink("made.txt", Dir / "dangling");
    AtomicFile::Replace(Dir / "dangling", "made");
    EXPECT_EQ(ReadAll(Dir / "made.txt"), "made");
}

// A write that cannot finish (the disk is full) and a place that cannot be
// written: the old file stays as it was, no temporary file stays.
TEST_F(AtomicFileTest, FailureLeavesTheOldFileAndNoTemporary) {
    std::ofstream(File) << "old";
    {
        // Writing past the size limit raises SIGXFSZ, which ends the process by default. Ignored,
        // it lets the write fail with an error instead.
        const auto Handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Old{};
        ::getrlimit(RLIMIT_FSIZE, &Old);
        rlimit Full = Old;
        // Only the soft limit is lowered, so it can be raised again. One byte is less than the
        // eight of "new text".
        Full.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &Full);
        EXPECT_THROW(AtomicFile::Replace(File, "new text"), EInOutError);
        ::setrlimit(RLIMIT_FSIZE, &Old);
        // Restored after the limit, so the signal cannot strike in between.
        std::signal(SIGXFSZ, Handler);
    }
    EXPECT_EQ(ReadAll(File), "old");
    EXPECT_EQ(EntriesIn(Dir), 1u);
    fs::create_directories(Dir / "folder" / "inside");
    EXPECT_THROW(AtomicFile::Replace(Dir / "folder", "x"), EInOutError);
    EXPECT_TRUE(fs::is_directory(Dir / "folder" / "inside"));
    // The two entries are settings.txt and the folder.
    EXPECT_EQ(EntriesIn(Dir), 2u);
    EXPECT_THROW(AtomicFile::Replace(Dir / "no" / "such" / "file", "x"), EInOutError);
}

TEST_F(AtomicFileTest, ReadTellsAMissingFileFromAnEmptyOne) {
    EXPECT_FALSE(AtomicFile::Read(File).has_value());
    std::ofstream(File) << "";
    // An empty file gives an empty text, a missing one gives no value.
    EXPECT_EQ(AtomicFile::Read(File), std::optional<std::string>(""));
    EXPECT_THROW(AtomicFile::Read(Dir), EInOutError) << "a folder";
}

TEST_F(AtomicFileTest, MoveAsideNeverReplacesAnotherFile) {
    const std::string Names[] = {".bad", ".bad.1", ".bad.2"};
    for (const std::string& Name : Names) {
        // The file is made anew each pass, since the last move took it away. Its content is the
        // suffix it should receive, so the final loop would reveal any file written over another.
        std::ofstream(File) << Name;
        EXPECT_EQ(AtomicFile::MoveAside(File, ".bad"), File.string() + Name);
    }
    EXPECT_FALSE(fs::exists(File));
    for (const std::string& Name : Names)
        EXPECT_EQ(ReadAll(File.string() + Name), Name);
}

} // namespace
