/*
 * Keeps keyed sections of text entries in memory and mirrors them to a line-based text file.
 * Lookups answer from memory and do not open the file. Changes go through Change, which takes the
 * file lock, rereads the file, applies the caller's edit and saves, so an edit lands on the newest
 * sections. Parsing fills a separate list that replaces the held one only when the whole text
 * reads. File errors are caught here and become states or a memory-only change, so callers see no
 * EInOutError from the file calls.
 */
#include "platform/sys/UserSettings.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/UserInterface.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr const char* kSignature = "[zelcor user settings 1]";
// The line of an empty entry.
constexpr const char* kEmptyEntry = "\\e";
// What a file that does not read is renamed to: its name and this.
constexpr const char* kBackupSuffix = ".bad";

// The result holds no raw line break or carriage return, so one key or entry fills exactly one
// line. With Key set, "a]b" becomes "a\]b"; as an entry it stays "a]b".
std::string Escape(const std::string& S, bool Key) {
    std::string R;
    R.reserve(S.size());
    for (char C : S) {
        switch (C) {
        case '\\':
            R += "\\\\";
            break;
        case '\n':
            R += "\\n";
            break;
        case '\r':
            R += "\\r";
            break;
        case ']':
            if (Key) {
                R += "\\]";
                break;
            }
            R += C;
            break;
        default:
            R += C;
        }
    }
    return R;
}

// False for a dangling or unknown escape.
bool Unescape(std::string_view S, std::string& R) {
    R.clear();
    for (size_t I = 0; I < S.size(); ++I) {
        if (S[I] != '\\') {
            R += S[I];
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the text has nothing
        // to escape.
        if (++I == S.size())
            return false;
        switch (S[I]) {
        case '\\':
            R += '\\';
            break;
        case 'n':
            R += '\n';
            break;
        case 'r':
            R += '\r';
            break;
        case ']':
            R += ']';
            break;
        // Escape does not produce this pair; Save puts the backslash before an entry's leading
        // "[". The empty-entry mark has no case here, as ParseSettings compares the whole line
        // with it first.
        case '[':
            R += '[';
            break;
        default:
            return false;
        }
    }
    return true;
}

// A section header "[key]" whose closing bracket is not escaped.
bool ReadHeader(std::string_view Line, std::string& Key) {
    // The length test comes first: it guards front() and back() on an empty line and keeps size()
    // - 2 from wrapping below zero. "[]" passes and gives an empty key.
    if (Line.size() < 2 || Line.front() != '[' || Line.back() != ']')
        return false;
    std::string_view Inner = Line.substr(1, Line.size() - 2);
    // An odd run of backslashes before the last "]" escapes it.
    size_t Slashes = 0;
    while (Slashes < Inner.size() && Inner[Inner.size() - 1 - Slashes] == '\\')
        ++Slashes;
    // "[a\]" has one backslash before the bracket, so the bracket belongs to the key and the
    // header is unclosed. "[a\\]" has two, an escaped backslash, and gives the key "a\".
    if (Slashes % 2 != 0)
        return false;
    return Unescape(Inner, Key);
}

// The sections of a settings text; false, with the line that does not read
// (1 for the first), when it is not one. An empty text (a file a crash left
// empty) holds none.
template <class Section>
bool ParseSettings(std::string_view Text, std::vector<Section>& Sections, int& BadLine) {
    Sections.clear();
    std::string Value;
    int LineNo = 0;
    // A final line break adds no extra line: Start then equals the size and the loop ends. Without
    // one, End is the size and Start passes it by one.
    for (size_t Start = 0; Start < Text.size();) {
        size_t End = Text.find('\n', Start);
        if (End == std::string_view::npos)
            End = Text.size();
        std::string_view Line = Text.substr(Start, End - Start);
        Start = End + 1;
        // Set before any check, so each failing return below already reports the current line.
        BadLine = ++LineNo;
        // Accepts CR LF line ends. No data is lost, because Save writes a carriage return inside
        // an entry as an escape.
        if (!Line.empty() && Line.back() == '\r')
            Line.remove_suffix(1);
        if (LineNo == 1) {
            if (Line != kSignature)
                return false;
            continue;
        }
        if (!Line.empty() && Line.front() == '[') {
            if (!ReadHeader(Line, Value))
                return false;
            Sections.push_back({Value, {}});
            continue;
        }
        if (Line.empty())
            continue;
        // An entry needs a section to go into, so text before the first header makes the file
        // malformed.
        if (Sections.empty())
            return false;
        if (Line == kEmptyEntry)
            Value.clear();
        else if (!Unescape(Line, Value))
            return false;
        Sections.back().Entries.push_back(Value);
    }
    return true;
}

} // namespace

// A linear scan in which the first match wins. The pointer is good only until FSections next
// changes, which includes a reread by ReadFile.
const TUserSettings::TSection* TUserSettings::Find(const std::string& Key) const {
    for (const TSection& S : FSections)
        if (SameText(S.Key, Key))
            return &S;
    return nullptr;
}

TUserSettings::TSection& TUserSettings::FindOrAdd(const std::string& Key) {
    if (const TSection* S = Find(Key))
        return const_cast<TSection&>(*S);
    // A new section keeps the caller's spelling of the key; an existing one keeps its own,
    // whatever case is asked for later.
    FSections.push_back(TSection{Key, {}});
    return FSections.back();
}

void TUserSettings::SetSettingsFile(const std::string& Path) {
    FFile = Path;
    if (Path.empty())
        return;
    // Cleared before reading, because ReadFile leaves the list alone unless the file parses;
    // sections of the former file would otherwise stay.
    FSections.clear();
    std::unique_ptr<AtomicFile::TFileLock> Lock;
    try {
        Lock = std::make_unique<AtomicFile::TFileLock>(FFile);
    } catch (const EInOutError&) {
        // A folder that cannot be locked is read all the same.
    }
    ReadFile();
}

// FSections is replaced only on Read. Missing also covers a malformed file that was moved away,
// since the path is then free for a new one.
TUserSettings::TFileState TUserSettings::ReadFile() {
    std::optional<std::string> Text;
    try {
        Text = AtomicFile::Read(FFile);
    } catch (const EInOutError&) {
        return TFileState::Unreadable;
    }
    if (!Text)
        return TFileState::Missing;
    std::vector<TSection> Sections;
    int BadLine = 0;
    if (!ParseSettings(*Text, Sections, BadLine))
        return SetAside(BadLine) ? TFileState::Missing : TFileState::Malformed;
    FSections = std::move(Sections);
    return TFileState::Read;
}

// An empty Backup stands for a failed move; it picks the message and the result. Without an
// installed user interface the result is the same, with no message.
bool TUserSettings::SetAside(int Line) {
    std::string Backup;
    try {
        Backup = AtomicFile::MoveAside(AtomicFile::WriteTarget(FFile), kBackupSuffix);
    } catch (const EInOutError&) {
        // Then it stays where it is, and is not written over.
    }
    const std::string Unread =
        "Файл настроек \"" + FFile + "\" не прочитан (строка " + std::to_string(Line) + ")";
    if (UserInterfaceInstalled())
        UserInterface().ShowMessage(
            Backup.empty() ? Unread + " и оставлен как есть; настройки этого сеанса не сохраняются."
                           : Unread + " и сохранен как \"" + Backup + "\"; настройки начаты заново.");
    return !Backup.empty();
}

void TUserSettings::Change(const std::function<void()>& Apply) {
    if (FFile.empty()) {
        Apply();
        return;
    }
    // Declared at function level so that the lock spans the reread, the edit and the save.
    std::unique_ptr<AtomicFile::TFileLock> Lock;
    try {
        Lock = std::make_unique<AtomicFile::TFileLock>(FFile);
    } catch (const EInOutError&) {
        // No folder to lock is no folder to write in: the change stays in memory.
    }
    // What other processes wrote meanwhile is kept; this change goes on top.
    const bool Writable = Lock && ReadFile() != TFileState::Malformed;
    Apply();
    if (Writable)
        Save();
}

void TUserSettings::Save() const {
    std::string Out = std::string(kSignature) + '\n';
    for (const TSection& S : FSections) {
        Out += '[' + Escape(S.Key, true) + "]\n";
        for (const std::string& E : S.Entries) {
            // An entry must not read as a header or a blank line.
            std::string Line = Escape(E, false);
            if (Line.empty())
                Line = kEmptyEntry;
            else if (Line.front() == '[')
                Line.insert(0, 1, '\\');
            Out += Line + '\n';
        }
    }
    try {
        AtomicFile::Replace(FFile, Out);
    } catch (const EInOutError&) {
        // Settings are a convenience: a store that cannot be written stays in memory.
    }
}

bool TUserSettings::ReadSection(const std::string& Key, TStrings& Params) const {
    const TSection* S = Find(Key);
    if (S == nullptr)
        return false;
    Params.BeginUpdate();
    Params.Clear();
    for (const std::string& E : S->Entries)
        Params.Add(E);
    Params.EndUpdate();
    return true;
}

void TUserSettings::WriteSection(const std::string& Key, const TStrings& Params) {
    // Copied out before Change and then moved in, which relies on Change running Apply exactly
    // once.
    std::vector<std::string> Entries;
    for (int I = 0; I < Params.Count(); ++I)
        Entries.push_back(Params.Strings(I));
    Change([&] { FindOrAdd(Key).Entries = std::move(Entries); });
}

bool TUserSettings::SectionExists(const std::string& Key) const {
    return Find(Key) != nullptr;
}

void TUserSettings::EraseSection(const std::string& Key) {
    if (!SectionExists(Key))
        return;
    // Removes each match, not just the first: the parser does not merge repeated headers, and Find
    // would otherwise bring up the next one.
    Change([&] {
        std::erase_if(FSections, [&](const TSection& S) { return SameText(S.Key, Key); });
    });
}

std::string TUserSettings::ReadString(const std::string& Key, const std::string& Name,
                                      const std::string& Default) const {
    TStringList Params;
    if (!ReadSection(Key, Params))
        return Default;
    const int I = Params.IndexOfName(Name);
    return I < 0 ? Default : Params.ValueFromIndex(I);
}

void TUserSettings::WriteString(const std::string& Key, const std::string& Name,
                                const std::string& Value) {
    TStringList Params;
    // A false result needs no handling: Params stays empty and WriteSection then creates the
    // section.
    ReadSection(Key, Params);
    Params.SetValues(Name, Value);
    WriteSection(Key, Params);
}

std::vector<std::string> TUserSettings::Keys() const {
    std::vector<std::string> R;
    for (const TSection& S : FSections)
        R.push_back(S.Key);
    return R;
}

void TUserSettings::Clear() {
    // Runs after the reread, so sections that other processes added are dropped too.
    Change([&] { FSections.clear(); });
}

TUserSettings& UserSettings() {
    static TUserSettings Instance;
    return Instance;
}
