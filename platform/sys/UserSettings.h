#pragma once
// The per-user settings store: for each key (a form's registry key, a grid's
// layout key) an ordered list of name=value entries. The forms keep their
// parameters here (GetFormParams / SetFormParams), the grids their column
// layout. Held in memory; when the host names a file, the store is read from
// it and every change is written back to it at once.

#include "platform/rtl/Classes.h"

#include <functional>
#include <string>
#include <vector>

// Owns its sections. One process instance (UserSettings()); tests may make
// their own. Keys compare ignoring case, as registry keys do.
//
// File format: UTF-8 text, the first line "[zelcor user settings 1]", then
// per section a line "[" key "]" and one line per entry. In keys and entries
// "\" is written "\\", a line break "\n", a carriage return "\r"; a key's "]"
// is written "\]", an entry's leading "[" "\[", an empty entry "\e". A file
// that does not read this way is kept, renamed to the file's name plus ".bad"
// (".bad.1", ... when taken), and the user is told; the store starts empty.
//
// Every change is written at once, as platform/rtl/AtomicFile replaces a file
// (a crash or a reader sees the old text or the new one; the file keeps its
// mode; a link at the path is written through), under the file's write lock
// and on top of what the file holds at that moment: stores of several
// processes on one file take turns and keep each other's sections. A file
// that cannot be written leaves the store in memory.
class TUserSettings {
public:
    TUserSettings() = default;
    TUserSettings(const TUserSettings&) = delete;
    TUserSettings& operator=(const TUserSettings&) = delete;

    // Binds the store to a file and reads it (an empty Path: memory only,
    // keeping what is held). A missing or malformed file gives an empty store
    // (the malformed one set aside, see above).
    void SetSettingsFile(const std::string& Path);
    const std::string& SettingsFile() const { return FFile; }

    // Fills Params with the section's entries (cleared first); false, leaving
    // Params alone, when there is no section of that key.
    bool ReadSection(const std::string& Key, TStrings& Params) const;
    // Replaces the section with the entries of Params (an empty list keeps an
    // empty section).
    void WriteSection(const std::string& Key, const TStrings& Params);
    bool SectionExists(const std::string& Key) const;
    void EraseSection(const std::string& Key);

    // One entry of a section: Default when the section or the name is absent.
    std::string ReadString(const std::string& Key, const std::string& Name,
                           const std::string& Default = std::string()) const;
    // Sets (or, with an empty Value, removes) one entry.
    void WriteString(const std::string& Key, const std::string& Name, const std::string& Value);

    // Every key, in the order first written.
    std::vector<std::string> Keys() const;
    // Drops every section (and writes the empty store when bound to a file).
    void Clear();

private:
    struct TSection {
        std::string Key;
        std::vector<std::string> Entries;
    };

    // What reading the bound file found.
    enum class TFileState { Read, Missing, Malformed, Unreadable };

    const TSection* Find(const std::string& Key) const;
    TSection& FindOrAdd(const std::string& Key);
    // Apply changes the store; the file, when bound, is read first and written after.
    void Change(const std::function<void()>& Apply);
    // Takes the file's sections; a malformed file is set aside (the store is left alone).
    TFileState ReadFile();
    // False when the malformed file could not be moved: it is then not written over.
    bool SetAside(int Line);
    void Save() const;

    std::vector<TSection> FSections;
    std::string FFile;
};

// The process's store.
TUserSettings& UserSettings();
