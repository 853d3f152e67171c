// Comma text and delimited text of string lists: the entries a list writes
// read back as the same entries, for every delimiter, quote and strictness
// the system uses; a text read and written reads back as the same entries.

#include "platform/rtl/Classes.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

namespace {

struct Settings {
    char Delimiter;
    char Quote;
    bool Strict;
};

void Configure(TStringList& List, const Settings& S) {
    List.SetDelimiter(S.Delimiter);
    List.SetQuoteChar(S.Quote);
    List.SetStrictDelimiter(S.Strict);
}

void CheckSameEntries(const TStringList& Expected, const TStringList& Actual, const std::string& Text,
                      std::string_view What) {
    if (Expected.Equals(Actual))
        return;
    std::string Want;
    for (int I = 0; I < Expected.Count(); ++I)
        Want += "[" + Expected[I] + "]\n";
    std::string Got;
    for (int I = 0; I < Actual.Count(); ++I)
        Got += "[" + Actual[I] + "]\n";
    fuzz::Fail(std::string(What) + " (text: " + Text + ")", Want, Got);
}

// Entries (NUL-separated in the input) written and read back.
void Entries(std::string_view Input, const Settings& S) {
    TStringList List;
    Configure(List, S);
    for (std::string_view Entry : fuzz::Split(Input, '\0'))
        List.Add(std::string(Entry));

    const std::string Delimited = List.DelimitedText();
    TStringList Read;
    Configure(Read, S);
    Read.SetDelimitedText(Delimited);
    CheckSameEntries(List, Read, Delimited, "entries written as delimited text and read back");

    const std::string Comma = List.CommaText();
    TStringList FromComma;
    Configure(FromComma, S); // comma text ignores the list's own settings
    FromComma.SetCommaText(Comma);
    CheckSameEntries(List, FromComma, Comma, "entries written as comma text and read back");
}

// Any text read, written and read again gives the entries it gave first.
void Text(std::string_view Input, const Settings& S) {
    TStringList List;
    Configure(List, S);
    List.SetDelimitedText(std::string(Input));
    const std::string Written = List.DelimitedText();
    TStringList Again;
    Configure(Again, S);
    Again.SetDelimitedText(Written);
    CheckSameEntries(List, Again, Written, "a delimited text read, written and read again");

    TStringList Comma;
    Comma.SetCommaText(std::string(Input));
    const std::string CommaWritten = Comma.CommaText();
    TStringList CommaAgain;
    CommaAgain.SetCommaText(CommaWritten);
    CheckSameEntries(Comma, CommaAgain, CommaWritten, "a comma text read, written and read again");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static constexpr char Delimiters[] = {',', ';', '\t', '|', '='};
    static constexpr char Quotes[] = {'"', '\'', '\x02'};
    std::string_view Input = fuzz::AsText(Data, Size);
    const unsigned Choice = fuzz::TakeChoice(Input, 5 * 3 * 2 * 2);
    const char Delimiter = Delimiters[Choice % 5];
    const char Quote = Quotes[Choice / 5 % 3];
    // Reading skips blanks and control bytes around entries unless strict, as
    // the runtime does: such a byte as delimiter or quote works only with
    // StrictDelimiter.
    const Settings S{Delimiter, Quote, Choice / 15 % 2 == 1 || Quote <= ' ' || Delimiter <= ' '};
    if (Choice / 30 % 2 == 0)
        Entries(Input, S);
    else
        Text(Input, S);
    return 0;
}
