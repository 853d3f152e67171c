#include "platform/sys/UserSettings.h"

#include "platform/rtl/StrUtils.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kSignature = "[zelcor user settings 1]";
// The line of an empty entry.
constexpr const char* kEmptyEntry = "\\e";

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
    if (Line.size() < 2 || Line.front() != '[' || Line.back() != ']')
        return false;
    std::string_view Inner = Line.substr(1, Line.size() - 2);
    // An odd run of backslashes before the last "]" escapes it.
    size_t Slashes = 0;
    while (Slashes < Inner.size() && Inner[Inner.size() - 1 - Slashes] == '\\')
        ++Slashes;
    if (Slashes % 2 != 0)
        return false;
    return Unescape(Inner, Key);
}

} // namespace

const TUserSettings::TSection* TUserSettings::Find(const std::string& Key) const {
    for (const TSection& S : FSections)
        if (SameText(S.Key, Key))
            return &S;
    return nullptr;
}

TUserSettings::TSection& TUserSettings::FindOrAdd(const std::string& Key) {
    if (const TSection* S = Find(Key))
        return const_cast<TSection&>(*S);
    FSections.push_back(TSection{Key, {}});
    return FSections.back();
}

void TUserSettings::SetSettingsFile(const std::string& Path) {
    FFile = Path;
    if (Path.empty())
        return;
    if (!Load(Path))
        FSections.clear();
}

bool TUserSettings::Load(const std::string& Path) {
    FSections.clear();
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        return false;
    std::string Line;
    if (!std::getline(In, Line))
        return false;
    if (!Line.empty() && Line.back() == '\r')
        Line.pop_back();
    if (Line != kSignature)
        return false;
    std::vector<TSection> Sections;
    std::string Text;
    while (std::getline(In, Line)) {
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        if (!Line.empty() && Line.front() == '[') {
            if (!ReadHeader(Line, Text))
                return false;
            Sections.push_back(TSection{Text, {}});
            continue;
        }
        if (Line.empty())
            continue;
        if (Sections.empty())
            return false;
        if (Line == kEmptyEntry)
            Text.clear();
        else if (!Unescape(Line, Text))
            return false;
        Sections.back().Entries.push_back(Text);
    }
    FSections = std::move(Sections);
    return true;
}

void TUserSettings::Save() const {
    if (FFile.empty())
        return;
    std::ostringstream Out;
    Out << kSignature << '\n';
    for (const TSection& S : FSections) {
        Out << '[' << Escape(S.Key, true) << "]\n";
        for (const std::string& E : S.Entries) {
            // An entry must not read as a header or a blank line.
            std::string Line = Escape(E, false);
            if (Line.empty())
                Line = kEmptyEntry;
            else if (Line.front() == '[')
                Line.insert(0, 1, '\\');
            Out << Line << '\n';
        }
    }
    const std::string Temp = FFile + ".tmp";
    {
        std::ofstream F(Temp, std::ios::binary | std::ios::trunc);
        if (!F)
            return;
        F << Out.str();
        F.flush();
        if (!F) {
            F.close();
            std::remove(Temp.c_str());
            return;
        }
    }
    // Settings are a convenience: a store that cannot be written stays in memory.
    if (std::rename(Temp.c_str(), FFile.c_str()) != 0)
        std::remove(Temp.c_str());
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
    TSection& S = FindOrAdd(Key);
    S.Entries.clear();
    for (int I = 0; I < Params.Count(); ++I)
        S.Entries.push_back(Params.Strings(I));
    Save();
}

bool TUserSettings::SectionExists(const std::string& Key) const {
    return Find(Key) != nullptr;
}

void TUserSettings::EraseSection(const std::string& Key) {
    for (auto It = FSections.begin(); It != FSections.end(); ++It) {
        if (SameText(It->Key, Key)) {
            FSections.erase(It);
            Save();
            return;
        }
    }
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
    FSections.clear();
    Save();
}

TUserSettings& UserSettings() {
    static TUserSettings Instance;
    return Instance;
}
