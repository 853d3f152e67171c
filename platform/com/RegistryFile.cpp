/*
 * Parses, edits and prints a registry kept as text, holding each line as it was read beside the
 * names and values taken from it. Parse gathers empty and comment lines in a pending list until a
 * later line shows whether they lead a key or sit inside one; what is left goes to the trailer, or
 * to the preamble when there is no key. Text prints preamble, sections and trailer in that order,
 * so an untouched file comes out byte for byte. WriteKey and DeleteKey replace or remove whole
 * sections, and a caller that saves should hold a TWriteLock from load to save.
 */
#include "platform/com/RegistryFile.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 5> Roots = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                                   "HKEY_CURRENT_CONFIG"};

// Folds only a to z, whatever the locale; the bytes of a UTF-8 letter beyond ASCII have to match
// exactly.
char AsciiUpper(char C) {
    return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C;
}

bool SameName(std::string_view A, std::string_view B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return AsciiUpper(X) == AsciiUpper(Y);
           });
}

std::string_view WithoutCR(std::string_view Line) {
    if (!Line.empty() && Line.back() == '\r')
        Line.remove_suffix(1);
    return Line;
}

std::string_view TrimBlanks(std::string_view S) {
    while (!S.empty() && (S.front() == ' ' || S.front() == '\t'))
        S.remove_prefix(1);
    while (!S.empty() && (S.back() == ' ' || S.back() == '\t'))
        S.remove_suffix(1);
    return S;
}

bool IsTrivia(std::string_view Line) {
    const std::string_view S = TrimBlanks(WithoutCR(Line));
    return S.empty() || S.front() == ';';
}

// Empty when Key is a well-formed path, else what is wrong with it.
std::string KeyProblem(std::string_view Key) {
    if (Key.empty())
        return "empty key name";
    const std::size_t Slash = Key.find('\\');
    // Without a backslash Slash is npos and the whole key is the root, so a bare root is a valid
    // key.
    const std::string_view Root = Key.substr(0, Slash);
    if (std::none_of(Roots.begin(), Roots.end(),
                     [&](std::string_view R) { return SameName(R, Root); }))
        return "key '" + std::string(Key) + "' does not start at a registry root";
    if (Key.back() == '\\' || Key.find("\\\\") != std::string_view::npos)
        return "key '" + std::string(Key) + "' has an empty part";
    // These characters would break the one-line "[path]" form the key is stored in.
    if (Key.find_first_of("[]\r\n") != std::string_view::npos)
        return "key '" + std::string(Key) + "' holds a bracket or a line break";
    return {};
}

// Reads a quoted string at S[Pos] (Pos at the opening quote); advances Pos past it.
bool ReadQuoted(std::string_view S, std::size_t& Pos, std::string& Out) {
    if (Pos >= S.size() || S[Pos] != '"')
        return false;
    Out.clear();
    for (++Pos; Pos < S.size(); ++Pos) {
        const char C = S[Pos];
        if (C == '"') {
            ++Pos;
            return true;
        }
        if (C == '\\') {
            // A backslash may stand only before another backslash or a quote; a backslash followed
            // by n, for one, is refused and not read as a line break.
            if (++Pos >= S.size() || (S[Pos] != '\\' && S[Pos] != '"'))
                return false;
        }
        Out += S[Pos];
    }
    return false;
}

// The inverse of ReadQuoted; line breaks are not escaped, so WriteKey refuses them beforehand.
std::string Quoted(std::string_view S) {
    std::string Out = "\"";
    for (char C : S) {
        if (C == '\\' || C == '"')
            Out += '\\';
        Out += C;
    }
    return Out + '"';
}

[[noreturn]] void Malformed(std::size_t LineNo, const std::string& What) {
    throw ERegistryException("line " + std::to_string(LineNo) + ": " + What);
}

} // namespace

TRegistryFile::TRegistryFile() : FPreamble{std::string(FormatLine)} {}

TRegistryFile TRegistryFile::Parse(std::string_view Text) {
    TRegistryFile Result;
    if (Text.empty())
        return Result;

    std::vector<std::string_view> Lines;
    // Text ending in a newline yields no extra empty line; FFinalNewline remembers the difference
    // so that Text can leave the last newline out again.
    for (std::size_t Start = 0; Start < Text.size();) {
        const std::size_t End = Text.find('\n', Start);
        if (End == std::string_view::npos) {
            Lines.push_back(Text.substr(Start));
            break;
        }
        Lines.push_back(Text.substr(Start, End - Start));
        Start = End + 1;
    }
    Result.FFinalNewline = Text.back() == '\n';

    if (WithoutCR(Lines[0]) != FormatLine)
        Malformed(1, "the first line is not '" + std::string(FormatLine) + "'");
    Result.FPreamble.assign(1, std::string(Lines[0]));

    std::vector<std::string> Pending; // trivia not yet known to lead a key or end a body
    TSection* Current = nullptr;
    for (std::size_t I = 1; I < Lines.size(); ++I) {
        const std::size_t LineNo = I + 1;
        const std::string_view Raw = Lines[I];
        if (IsTrivia(Raw)) {
            Pending.emplace_back(Raw);
            continue;
        }
        const std::string_view Line = TrimBlanks(WithoutCR(Raw));
        if (Line.front() == '[') {
            if (Line.back() != ']')
                Malformed(LineNo, "a key line does not end with ']'");
            // A lone "[" fails the test above, so Line has at least two characters and the length
            // cannot wrap below zero; "[]" gives an empty name, which KeyProblem refuses.
            const std::string_view Name = Line.substr(1, Line.size() - 2);
            if (const std::string Problem = KeyProblem(Name); !Problem.empty())
                Malformed(LineNo, Problem);
            if (Result.FindSection(Name) != nullptr)
                Malformed(LineNo, "key '" + std::string(Name) + "' appears twice");
            // Growing FSections can move the sections, so a kept pointer such as Current is stale
            // from here until it is set again below.
            TSection& Section = Result.FSections.emplace_back();
            Section.Leading = std::move(Pending);
            // A moved-from vector has no promised content, so it is emptied by hand.
            Pending.clear();
            Section.Lines.emplace_back(Raw);
            Section.Name = std::string(Name);
            Current = &Section;
            continue;
        }
        if (Current == nullptr)
            Malformed(LineNo, "a value outside any key");

        TValue Value;
        std::size_t Pos = 0;
        // An empty quoted name is refused, since an empty Name stands for the default value, which
        // is written @.
        if (Line.front() == '@') {
            Pos = 1;
        } else if (!ReadQuoted(Line, Pos, Value.Name) || Value.Name.empty()) {
            Malformed(LineNo, "a value name is neither @ nor a quoted name");
        }
        // No blanks are allowed around '=': both "Name" ="x" and "Name"= "x" are refused.
        if (Pos >= Line.size() || Line[Pos] != '=')
            Malformed(LineNo, "'=' expected after the value name");
        const std::string_view Data = Line.substr(Pos + 1);
        if (Data.starts_with("dword:")) {
            const std::string_view Digits = Data.substr(6);
            if (Digits.size() != 8 ||
                Digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
                Malformed(LineNo, "dword: takes eight hexadecimal digits");
            // The digits stay text and are not converted; IsString keeps ReadString from returning
            // them.
            Value.Data = std::string(Digits);
            Value.IsString = false;
        } else {
            Pos = 0;
            if (!ReadQuoted(Data, Pos, Value.Data) || Pos != Data.size())
                Malformed(LineNo, "the value data is not one quoted string");
        }
        // Two @ lines collide too, both having the empty name.
        if (std::any_of(Current->Values.begin(), Current->Values.end(),
                        [&](const TValue& V) { return SameName(V.Name, Value.Name); }))
            Malformed(LineNo, "value " + (Value.Name.empty() ? "@" : Quoted(Value.Name)) +
                                  " appears twice in its key");
        // Another value follows, so the waiting lines lie inside this key; as part of its body
        // they go when WriteKey replaces or DeleteKey removes it.
        Current->Lines.insert(Current->Lines.end(), Pending.begin(), Pending.end());
        Pending.clear();
        Current->Lines.emplace_back(Raw);
        Current->Values.push_back(std::move(Value));
    }
    if (Current == nullptr)
        Result.FPreamble.insert(Result.FPreamble.end(), Pending.begin(), Pending.end());
    else
        Result.FTrailer = std::move(Pending);
    return Result;
}

TRegistryFile TRegistryFile::LoadFromFile(const std::string& FileName) {
    std::optional<std::string> Text;
    try {
        Text = AtomicFile::Read(FileName);
    } catch (const EInOutError& E) {
        throw ERegistryException("cannot read the registry file: " + E.Message());
    }
    if (!Text)
        return TRegistryFile();
    // Puts the file name before the line number Malformed gave.
    try {
        return Parse(*Text);
    } catch (const ERegistryException& E) {
        throw ERegistryException(FileName + ": " + E.Message());
    }
}

std::string TRegistryFile::Text() const {
    std::string Out;
    auto Add = [&Out](const std::vector<std::string>& Lines) {
        for (const std::string& Line : Lines)
            Out.append(Line).push_back('\n');
    };
    Add(FPreamble);
    for (const TSection& Section : FSections) {
        Add(Section.Leading);
        Add(Section.Lines);
    }
    Add(FTrailer);
    // Each line was printed with a newline, and FPreamble always holds the format line, so there
    // is one to take off.
    if (!FFinalNewline)
        Out.pop_back();
    return Out;
}

void TRegistryFile::SaveToFile(const std::string& FileName) const {
    try {
        AtomicFile::Replace(FileName, Text());
    } catch (const EInOutError& E) {
        throw ERegistryException("cannot write the registry file: " + E.Message());
    }
}

TRegistryFile::TWriteLock::TWriteLock(const std::string& FileName) {
    try {
        FLock = std::make_unique<AtomicFile::TFileLock>(FileName);
    } catch (const EInOutError& E) {
        throw ERegistryException("cannot lock the registry file: " + E.Message());
    }
}

// The pointer is good only until a section is added or erased.
TRegistryFile::TSection* TRegistryFile::FindSection(std::string_view Key) {
    auto It = std::find_if(FSections.begin(), FSections.end(),
                           [&](const TSection& S) { return SameName(S.Name, Key); });
    return It == FSections.end() ? nullptr : &*It;
}

const TRegistryFile::TSection* TRegistryFile::FindSection(std::string_view Key) const {
    return const_cast<TRegistryFile*>(this)->FindSection(Key);
}

bool TRegistryFile::KeyExists(std::string_view Key) const {
    return FindSection(Key) != nullptr;
}

std::vector<std::string> TRegistryFile::KeyNames() const {
    std::vector<std::string> Names;
    for (const TSection& Section : FSections)
        Names.push_back(Section.Name);
    return Names;
}

std::optional<std::string> TRegistryFile::ReadString(std::string_view Key,
                                                     std::string_view Name) const {
    const TSection* Section = FindSection(Key);
    if (Section == nullptr)
        return std::nullopt;
    // A dword value is passed over, so a name that has one reads as if it were absent.
    for (const TValue& Value : Section->Values)
        if (Value.IsString && SameName(Value.Name, Name))
            return Value.Data;
    return std::nullopt;
}

void TRegistryFile::WriteKey(const TRegistryKey& Key) {
    if (const std::string Problem = KeyProblem(Key.Name); !Problem.empty())
        throw ERegistryException(Problem);
    // The section is built in full before FSections is touched, so a refused value leaves the
    // registry as it was.
    TSection Section;
    Section.Name = Key.Name;
    Section.Lines.push_back("[" + Key.Name + "]");
    for (const TRegistryValue& Value : Key.Values) {
        if (Value.Name.find_first_of("\r\n") != std::string::npos ||
            Value.Data.find_first_of("\r\n") != std::string::npos)
            throw ERegistryException("a value of key '" + Key.Name + "' holds a line break");
        if (std::any_of(Section.Values.begin(), Section.Values.end(),
                        [&](const TValue& V) { return SameName(V.Name, Value.Name); }))
            throw ERegistryException("key '" + Key.Name + "' is given a value twice");
        Section.Lines.push_back((Value.Name.empty() ? "@" : Quoted(Value.Name)) + "=" +
                                Quoted(Value.Data));
        Section.Values.push_back({Value.Name, Value.Data, true});
    }
    if (TSection* Existing = FindSection(Key.Name)) {
        Section.Leading = std::move(Existing->Leading);
        *Existing = std::move(Section);
        return;
    }
    // FTrailer still prints after the new section, so comments at the end of the file stay at the
    // end. DeleteKey takes this one empty line away again.
    Section.Leading.emplace_back();
    FSections.push_back(std::move(Section));
}

bool TRegistryFile::DeleteKey(std::string_view Key) {
    const TSection* Section = FindSection(Key);
    if (Section == nullptr)
        return false;
    const std::size_t Index = std::size_t(Section - FSections.data());
    // The lines before a key may hold the file's own comments, not only the blank
    // line WriteKey puts there: they stay where the key was.
    std::vector<std::string> Kept = std::move(FSections[Index].Leading);
    // Of an empty line, a comment and another empty line before the key, only the last is dropped
    // and the first two are kept.
    if (!Kept.empty() && TrimBlanks(WithoutCR(Kept.back())).empty())
        Kept.pop_back();
    std::vector<std::string>& Next =
        Index + 1 < FSections.size() ? FSections[Index + 1].Leading : FTrailer;
    // Comes before the erase, which would shift the sections and leave Next referring to another
    // one. The kept lines go ahead of those the next key already has, so the order in the file
    // holds.
    Next.insert(Next.begin(), Kept.begin(), Kept.end());
    FSections.erase(FSections.begin() + std::ptrdiff_t(Index));
    return true;
}
