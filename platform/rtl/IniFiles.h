#pragma once
// TIniFile: settings files of sections and Name=Value keys, read as the
// Windows profile functions read them.

#include "platform/rtl/Classes.h"
#include "platform/rtl/System.h"

#include <cstdint>
#include <string>
#include <vector>

// One settings file. The file is read when the object is made (a missing
// file is an empty one): a byte-order mark decides its encoding, else the
// system's ANSI code page. Owned by its creator; it holds no handle.
//
// Reading follows the Windows profile functions: section and key names
// ignore case (Cyrillic included) and surrounding blanks; the first section
// of a name and the first key of a name in it count; a value is the text
// after the first "=", trimmed, and one pair of quotes (double or single)
// that encloses the whole value is removed ("\"a b\"" reads a b, "\"a\" \"b\""
// reads a" "b). Lines beginning with ";" and lines outside any section are
// ignored.
//
// Writing changes the file at once, in the ANSI code page with CR LF line
// breaks: a key is replaced in place, a new key goes to the end of its
// section, a new section to the end of the file.
class TIniFile : public TObject {
public:
    explicit TIniFile(std::string FileName);
    std::string ClassName() const override { return "TIniFile"; }

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default) const;
    // A whole number (decimal, or hexadecimal after "$" or "0x"), else Default.
    int32_t ReadInteger(const std::string& Section, const std::string& Ident,
                        int32_t Default) const;
    // "0" is false, any other number true; anything else gives Default.
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;
    bool SectionExists(const std::string& Section) const;
    bool ValueExists(const std::string& Section, const std::string& Ident) const;
    // The section names, in file order (Strings cleared first) ...
    void ReadSections(TStrings& Strings) const;
    // ... the key names of a section ...
    void ReadSection(const std::string& Section, TStrings& Strings) const;
    // ... and its Name=Value pairs as read.
    void ReadSectionValues(const std::string& Section, TStrings& Strings) const;

    void WriteString(const std::string& Section, const std::string& Ident,
                     const std::string& Value);
    void WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value);
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value);

private:
    struct TKey {
        std::string Name;
        std::string Value;
        int Line;
    };
    struct TSection {
        std::string Name;
        std::vector<TKey> Keys;
        int Line;
        int LastLine;
    };

    void Parse();
    const TSection* FindSection(const std::string& Section) const;
    static const TKey* FindKey(const TSection& Section, const std::string& Ident);
    void Save();

    std::string FFileName;
    // The file's lines as they are, and what they say.
    std::vector<std::string> FLines;
    std::vector<TSection> FSections;
};
