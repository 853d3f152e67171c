#pragma once
// The registry an in-process server writes itself into, kept as a text file.
//
// Linux has no system registry, so the host names a file and every server it
// loads registers there. The format follows .reg exports, one item a line:
//
//     ZELCOR REGISTRY 1
//
//     [HKEY_CLASSES_ROOT\CLSID\{7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}\InprocServer32]
//     @="/opt/zelcor/lib/libzelcor.so"
//     "ThreadingModel"="Apartment"
//
// The first line names the format. A key is a line "[path]" whose path starts
// at one of the HKEY_ roots; its values follow as @="data" (the default value)
// or "Name"="data", where data escapes \ and " with a backslash; "Name"=dword:
// and eight hexadecimal digits is also read. Lines empty or starting with ';'
// are kept as they are. Key and value names compare case-insensitively (ASCII).
// Anything else makes the file malformed: it is refused, never rewritten.

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exceptions.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A registry file that cannot be read, parsed or written.
class ERegistryException : public Exception {
    using Exception::Exception;
};

struct TRegistryValue {
    std::string Name; // empty for the default value
    std::string Data;
};

struct TRegistryKey {
    std::string Name; // the full path, "HKEY_CLASSES_ROOT\CLSID\{...}"
    std::vector<TRegistryValue> Values;
};

// The parsed file; a value of its own, detached from the file it came from.
// Keys it does not change keep their lines byte for byte, so deleting a key that
// was written gives back the text as it was before.
class TRegistryFile {
public:
    TRegistryFile(); // an empty registry: the format line only

    // Throws ERegistryException naming the line when Text is malformed. An empty
    // text is an empty registry.
    static TRegistryFile Parse(std::string_view Text);
    // A missing file is an empty registry.
    static TRegistryFile LoadFromFile(const std::string& FileName);

    std::string Text() const;
    // Replaces the file as platform/rtl/AtomicFile does: readers see the old
    // text or the new one, never a part; the file keeps its mode (a new one
    // follows the umask); a symbolic link at FileName is written through.
    void SaveToFile(const std::string& FileName) const;

    // Held by whoever loads the file to change and save it: registrations in
    // several processes at once take turns instead of losing each other's keys.
    class TWriteLock {
    public:
        explicit TWriteLock(const std::string& FileName);
        TWriteLock(const TWriteLock&) = delete;
        TWriteLock& operator=(const TWriteLock&) = delete;

    private:
        std::unique_ptr<AtomicFile::TFileLock> FLock;
    };

    bool KeyExists(std::string_view Key) const;
    std::vector<std::string> KeyNames() const;
    // The string value Name (empty: the default value) of Key, if there is one.
    std::optional<std::string> ReadString(std::string_view Key, std::string_view Name) const;

    // Sets Key to exactly these values: a key that exists keeps its place and the
    // lines before it; a new one is added at the end after an empty line.
    void WriteKey(const TRegistryKey& Key);
    // Removes Key and the lines before it that belong to it; false when absent.
    // Sub-keys are separate keys and stay.
    bool DeleteKey(std::string_view Key);

    static constexpr std::string_view FormatLine = "ZELCOR REGISTRY 1";

private:
    struct TValue {
        std::string Name;
        std::string Data;
        bool IsString = true;
    };
    struct TSection {
        std::vector<std::string> Leading; // empty and comment lines before the key line
        std::vector<std::string> Lines;   // the key line and its body, as read
        std::string Name;
        std::vector<TValue> Values;
    };

    TSection* FindSection(std::string_view Key);
    const TSection* FindSection(std::string_view Key) const;

    std::vector<std::string> FPreamble; // the format line and what follows before the first key
    std::vector<TSection> FSections;
    std::vector<std::string> FTrailer; // empty and comment lines after the last key
    bool FFinalNewline = true;
};
