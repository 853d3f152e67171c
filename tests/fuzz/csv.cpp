// CSV lines as the source-data import reads them: the records
// ParseCSVRecord finds walking the lines are the records SplitCSVLines
// writes, each line the comma text of its fields (which reads back as the
// same fields), and the delta list counts the lines each record joined.

#include "Planning/PlanningUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>
#include <vector>

namespace {

std::string Show(const TStrings& List) {
    std::string S;
    for (int I = 0; I < List.Count(); ++I)
        S += "[" + List[I] + "]\n";
    return S;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static constexpr char Delimiters[] = {';', ',', '\t', '|'};
    static constexpr char Quotes[] = {'"', '\'', '\x02'};
    std::string_view Input = fuzz::AsText(Data, Size);
    const unsigned Choice = fuzz::TakeChoice(Input, 4 * 3);
    const char Delimiter = Delimiters[Choice % 4];
    const char Quote = Quotes[Choice / 4];

    // Comma text, like every text of the runtime, ends at a NUL: a file
    // holding one is not a text file, and not these routines' to read.
    if (Input.find('\0') != std::string_view::npos)
        return 0;
    TStringList Lines;
    Lines.SetText(std::string(Input));

    // The records, walking the lines as the import does.
    std::vector<std::vector<std::string>> Records;
    std::vector<int> Joined; // the lines joined so far, after each record
    int Total = 0;
    for (int Line = 0; Line < Lines.Count();) {
        TStringList Fields;
        const int Extra = PlanningUtils::ParseCSVRecord(&Lines, &Fields, Line, Quote, Delimiter);
        // A quote still open when the lines run out counts the last line too.
        fuzz::Check(Extra >= 0 && Line + Extra <= Lines.Count(), "a record took lines that are not there");
        std::vector<std::string>& Record = Records.emplace_back();
        for (int I = 0; I < Fields.Count(); ++I)
            Record.push_back(Fields[I]);
        Total += Extra;
        Joined.push_back(Total);
        Line += Extra + 1;
    }

    TStringList Split;
    Split.Assign(&Lines);
    TStringList Delta;
    PlanningUtils::SplitCSVLines(&Split, Quote, Delimiter, &Delta);
    fuzz::Check(Split.Count() == static_cast<int>(Records.size()), "SplitCSVLines found other records");

    int DeltaAt = 0;
    for (size_t R = 0; R < Records.size(); ++R) {
        TStringList Fields;
        for (const std::string& F : Records[R])
            Fields.Add(F);
        const std::string& Line = Split[static_cast<int>(R)];
        fuzz::CheckEqual(Fields.CommaText(), Line, "a record's line is not the comma text of its fields");
        TStringList Read;
        Read.SetCommaText(Line);
        if (!Read.Equals(Fields))
            fuzz::Fail("a record's line does not read back as its fields", Show(Fields), Show(Read));
        if (Joined[R] == 0)
            continue;
        const std::string Expected = IntToStr(static_cast<int>(R) + 1) + "=" + IntToStr(Joined[R]);
        fuzz::Check(DeltaAt < Delta.Count(), "the delta list is short");
        fuzz::CheckEqual(Expected, Delta[DeltaAt++], "an entry of the delta list");
    }
    fuzz::Check(DeltaAt == Delta.Count(), "the delta list is long");
    return 0;
}
