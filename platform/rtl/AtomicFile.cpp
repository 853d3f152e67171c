/*
 * Replaces whole files through a synced temporary file and a rename, and reads them back whole.
 * Replace and TFileLock both resolve the path with WriteTarget, so a symbolic link and the file it
 * names lead to the same folder and the same lock. Replace takes no lock itself: a caller that
 * reads, changes and rewrites a file holds a TFileLock around all of it. Failures raise
 * EInOutError with the path and the system's error text.
 */
#include "platform/rtl/AtomicFile.h"

#include "platform/rtl/ScopeGuards.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace AtomicFile {

namespace {

// The default argument reads errno at the call, so a caller that closes or unlinks first saves
// errno and passes it.
[[noreturn]] void Fail(const std::string& What, const std::string& Path, int Error = errno) {
    throw EInOutError(What + " '" + Path + "': " + std::strerror(Error));
}

// "/etc/a" gives "/etc", "/a" gives "/", and a bare "a" gives ".", so the result can be opened as
// a directory.
std::string Folder(const std::string& Path) {
    const size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// The process's umask without changing it (which would race other threads
// creating files); 022 when the kernel does not tell.
mode_t CurrentUmask() {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(Line.substr(6), nullptr, 8));
    return 022;
}

// write may take just a part of the text, so the loop goes on from what was accepted. A return of
// 0 sets no errno and is reported as a full disk.
void WriteAll(int Fd, std::string_view Text, const std::string& Path) {
    for (size_t Done = 0; Done < Text.size();) {
        const ssize_t N = ::write(Fd, Text.data() + Done, Text.size() - Done);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            Fail("cannot write", Path, N < 0 ? errno : ENOSPC);
        Done += size_t(N);
    }
}

// The rename itself must reach the disk, not only the file's text.
void SyncFolder(const std::string& Path) {
    // The rename has already happened here, so a folder that cannot be opened or synced is not
    // reported as a failed replace.
    const int Fd = ::open(Folder(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
        return;
    ::fsync(Fd);
    ::close(Fd);
}

} // namespace

std::string WriteTarget(const std::string& Path) {
    std::string Current = Path;
    // As many links as the kernel follows before it gives up (ELOOP).
    for (int Hop = 0; Hop < 40; ++Hop) {
        struct stat St {};
        if (::lstat(Current.c_str(), &St) != 0 || !S_ISLNK(St.st_mode))
            return Current;
        // readlink adds no terminating zero and returns the length, to which the buffer is cut
        // below. Some file systems report size 0 for a link, hence the 256.
        std::string Link(size_t(St.st_size > 0 ? St.st_size : 256) + 1, '\0');
        const ssize_t N = ::readlink(Current.c_str(), Link.data(), Link.size());
        if (N < 0)
            Fail("cannot read the link", Current);
        Link.resize(size_t(N));
        // A relative link counts from the folder of the link itself: "../b" at "/etc/app/a"
        // becomes "/etc/app/../b".
        Current = Link.front() == '/' ? Link : Folder(Current) + "/" + Link;
    }
    Fail("too many links at", Path, ELOOP);
}

std::optional<std::string> Read(const std::string& Path) {
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) {
        // Only a missing file is an empty result; a file that exists but cannot be opened raises,
        // so a caller does not take it for absent.
        if (errno == ENOENT)
            return std::nullopt;
        Fail("cannot open", Path);
    }
    std::string Text;
    char Buffer[8192];
    for (;;) {
        const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0) {
            const int Error = errno;
            ::close(Fd);
            Fail("cannot read", Path, Error);
        }
        if (N == 0)
            break;
        Text.append(Buffer, size_t(N));
    }
    ::close(Fd);
    return Text;
}

void Replace(const std::string& Path, std::string_view Text) {
    const std::string Target = WriteTarget(Path);
    // The temporary file shares the target's folder because rename cannot cross file systems.
    std::string TempName = Target + ".XXXXXX";
    const int Fd = ::mkstemp(TempName.data());
    if (Fd < 0)
        Fail("cannot create a file beside", Target);
    bool Closed = false;
    {
        // Covers each failure up to the close: the descriptor is closed if still open and the
        // temporary file removed.
        TScopeFailure Discard([&] {
            if (!Closed)
                ::close(Fd);
            ::unlink(TempName.c_str());
        });
        struct stat Old {};
        // mkstemp creates the file with mode 0600. fchmod ignores the umask, so for a new file the
        // umask is taken off by hand.
        const mode_t Mode =
            ::stat(Target.c_str(), &Old) == 0 ? (Old.st_mode & 07777) : (0666 & ~CurrentUmask());
        if (::fchmod(Fd, Mode) != 0)
            Fail("cannot set the mode of", TempName);
        WriteAll(Fd, Text, TempName);
        // The text must be on disk before the rename; otherwise a crash could leave the new name
        // on an empty or partial file.
        if (::fsync(Fd) != 0)
            Fail("cannot write", TempName);
        // Set before the call because Linux frees the descriptor even when close fails; a second
        // close could hit a file another thread has just opened.
        Closed = true;
        if (::close(Fd) != 0)
            Fail("cannot write", TempName);
    }
    // The guard's scope has ended, so this failure removes the temporary file itself.
    if (::rename(TempName.c_str(), Target.c_str()) != 0) {
        const int Error = errno;
        ::unlink(TempName.c_str());
        Fail("cannot replace", Target, Error);
    }
    SyncFolder(Target);
}

std::string MoveAside(const std::string& Path, const std::string& Suffix) {
    for (int N = 0;; ++N) {
        const std::string Name = Path + Suffix + (N == 0 ? "" : "." + std::to_string(N));
        // The kernel tests for the name and renames in one step, so no other process can take the
        // name in between; a taken name leads to the next number.
        if (::renameat2(AT_FDCWD, Path.c_str(), AT_FDCWD, Name.c_str(), RENAME_NOREPLACE) == 0)
            return Name;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            Fail("cannot rename", Path);
        // A file system without the exclusive rename: a new link cannot be
        // made over another file either.
        if (::link(Path.c_str(), Name.c_str()) == 0) {
            ::unlink(Path.c_str());
            return Name;
        }
        if (errno != EEXIST)
            Fail("cannot rename", Path);
    }
}

TFileLock::TFileLock(const std::string& Path) {
    // The lock is on the folder because Replace puts a new file under the name: a lock on the old
    // file would not hold back a writer that opens the new one.
    const std::string LockedFolder = Folder(WriteTarget(Path));
    FFd = ::open(LockedFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFd < 0)
        Fail("cannot lock the folder", LockedFolder);
    while (::flock(FFd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        const int Error = errno;
        ::close(FFd);
        Fail("cannot lock the folder", LockedFolder, Error);
    }
}

TFileLock::~TFileLock() {
    ::close(FFd);
}

} // namespace AtomicFile
