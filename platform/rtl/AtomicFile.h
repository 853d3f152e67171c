#pragma once
// Files the system keeps for the user (the settings, the registry of its
// servers), written so that a reader sees the old text or the new one and
// never a part, and so that writers in several processes take turns.
//
// A file is replaced through a temporary file of a unique name in its own
// folder (created exclusively: nothing planted under a name can be written
// through), synced to disk, given the old file's mode (a new file: 0666 less
// the umask) and renamed over the old one. A symbolic link at the path is
// written through: the file it names is replaced, the link stays.

#include "platform/rtl/Exceptions.h"

#include <optional>
#include <string>
#include <string_view>

namespace AtomicFile {

// The file a write of Path replaces: Path itself, or where the chain of
// symbolic links at Path ends (the end may not exist yet).
std::string WriteTarget(const std::string& Path);

// The whole text of the file; nullopt when there is none.
std::optional<std::string> Read(const std::string& Path);

// Replaces the file at Path (see the file comment). On failure the old file
// is as it was and no temporary file stays.
void Replace(const std::string& Path, std::string_view Text);

// Renames the file at Path to Path + Suffix, or, when that name is taken,
// Path + Suffix + ".1", ".2", ...; never over another file. Returns the new name.
std::string MoveAside(const std::string& Path, const std::string& Suffix);

// The writers of one file take turns: each holds this lock, on the folder of
// the file's write target, from reading the file to replacing it. Blocks
// until the lock is free; released when it goes. The lock is advisory and
// per folder: it orders the writers that take it, in every process, and
// stops nobody else. Not reentrant: one holder of a folder at a time.
class TFileLock {
public:
    explicit TFileLock(const std::string& Path);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int FFd = -1;
};

} // namespace AtomicFile
