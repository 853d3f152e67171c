/*
 * Reads and edits an INI file held as its raw lines, with an index of sections and keys parsed
 * from them. Reads go through the index; writes change the lines, parse them again and save the
 * whole file at once. Keeping the raw lines is what lets comments, blank lines and the order of
 * entries survive a write.
 */
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <filesystem>

namespace {

// One pair of quotes around the whole value goes, as the profile functions drop it.
std::string Unquote(std::string Value) {
    // The length test keeps a lone quote from matching itself as both ends; the two characters ""
    // give an empty value.
    if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') &&
        Value.back() == Value.front())
        return Value.substr(1, Value.size() - 2);
    return Value;
}

} // namespace

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {
    std::error_code Error;
    // A missing file is no error: the object starts empty, and the first write saves under this
    // name.
    if (!std::filesystem::exists(FFileName, Error))
        return;
    TStringList Lines;
    Lines.LoadFromFile(FFileName);
    for (int I = 0; I < Lines.Count(); ++I)
        FLines.push_back(Lines[I]);
    Parse();
}

// Rebuilds the index from FLines, recording line numbers that WriteString later edits by. Every
// pointer into FSections from before the call is invalid afterwards.
void TIniFile::Parse() {
    FSections.clear();
    TSection* Current = nullptr;
    for (int I = 0; I < static_cast<int>(FLines.size()); ++I) {
        const std::string Line = Trim(FLines[static_cast<size_t>(I)]);
        if (Line.empty() || Line.front() == ';')
            continue;
        if (Line.front() == '[') {
            const size_t Close = Line.find(']');
            // Without a closing bracket the rest of the line is the name, so "[Main" and "[Main]
            // x" both give "Main".
            const std::string Name =
                Trim(Line.substr(1, Close == std::string::npos ? std::string::npos : Close - 1));
            FSections.push_back({Name, {}, I, I});
            // Taken anew after each push_back, because growth may move the sections.
            Current = &FSections.back();
            continue;
        }
        // Keys above the first section header are not indexed, though their lines stay in FLines
        // and are saved back.
        if (Current == nullptr)
            continue;
        // Advances only on key lines, so blank lines and comments trailing a section lie beyond
        // LastLine.
        Current->LastLine = I;
        // The first "=" splits: "a=b=c" is name "a" with value "b=c". A line without one is a name
        // with an empty value.
        const size_t Equal = Line.find('=');
        const std::string Name = Trim(Line.substr(0, Equal));
        const std::string Value = Equal == std::string::npos ? std::string() : Trim(Line.substr(Equal + 1));
        Current->Keys.push_back({Name, Value, I});
    }
}

// Searches in file order and returns the first match, so a repeated section of the same name is
// not reached. The pointer lasts until the next Parse.
const TIniFile::TSection* TIniFile::FindSection(const std::string& Section) const {
    const std::string Wanted = Trim(Section);
    for (const TSection& S : FSections)
        if (SameText(S.Name, Wanted))
            return &S;
    return nullptr;
}

const TIniFile::TKey* TIniFile::FindKey(const TSection& Section, const std::string& Ident) {
    const std::string Wanted = Trim(Ident);
    for (const TKey& K : Section.Keys)
        if (SameText(K.Name, Wanted))
            return &K;
    return nullptr;
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
    const TSection* S = FindSection(Section);
    const TKey* K = S == nullptr ? nullptr : FindKey(*S, Ident);
    return K == nullptr ? Default : Unquote(K->Value);
}

int32_t TIniFile::ReadInteger(const std::string& Section, const std::string& Ident,
                              int32_t Default) const {
    // An absent key arrives as empty text, leaving the fallback to StrToIntDef together with text
    // that is not a number.
    return StrToIntDef(ReadString(Section, Ident, std::string()), Default);
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
    // The default travels as 1 or 0, and any non-zero number reads as true.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const std::string& Section) const {
    return FindSection(Section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident) const {
    const TSection* S = FindSection(Section);
    return S != nullptr && FindKey(*S, Ident) != nullptr;
}

void TIniFile::ReadSections(TStrings& Strings) const {
    Strings.Clear();
    for (const TSection& S : FSections)
        Strings.Add(S.Name);
}

void TIniFile::ReadSection(const std::string& Section, TStrings& Strings) const {
    Strings.Clear();
    if (const TSection* S = FindSection(Section))
        for (const TKey& K : S->Keys)
            Strings.Add(K.Name);
}

void TIniFile::ReadSectionValues(const std::string& Section, TStrings& Strings) const {
    Strings.Clear();
    if (const TSection* S = FindSection(Section))
        for (const TKey& K : S->Keys)
            Strings.Add(K.Name + "=" + Unquote(K.Value));
}

// Has three cases: a new section goes at the end of the file, an existing key has its whole line
// replaced, and a new key is inserted into its section.
void TIniFile::WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) {
    const std::string Line = Trim(Ident) + "=" + Value;
    const TSection* S = FindSection(Section);
    if (S == nullptr) {
        // Sets the new section apart with a blank line, unless the file is empty or already ends
        // with one.
        if (!FLines.empty() && !Trim(FLines.back()).empty())
            FLines.emplace_back();
        FLines.push_back("[" + Trim(Section) + "]");
        FLines.push_back(Line);
    } else if (const TKey* K = FindKey(*S, Ident)) {
        FLines[static_cast<size_t>(K->Line)] = Line;
    } else {
        FLines.insert(FLines.begin() + S->LastLine + 1, Line);
    }
    // An insertion shifts the lines below it, so the recorded numbers must be rebuilt before
    // another write uses them.
    Parse();
    Save();
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

void TIniFile::Save() {
    TStringList Lines;
    for (const std::string& Line : FLines)
        Lines.Add(Line);
    Lines.SaveToFile(FFileName);
}
