// The host's summary of a road: figures read from the server's records, and
// what the coclasses without a class are.

#include "tools/zchost/ZcHost.h"
#include "tools/zchost/ZcHostText.h"

#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <tuple>
#include <string>
#include <vector>

namespace {

// A decimal amount of five digits or more (a point or a comma before its
// decimals), thousands apart, comma before the kopecks, as a reader takes
// money in; identifiers, codes and indexes as they are.
std::string Readable(const std::string& Value) {
    if (Value.empty())
        return Value;
    // Digits is where the digits begin, after an optional minus, and Whole counts those before any
    // separator.
    size_t I = Value.front() == '-' ? 1 : 0;
    const size_t Digits = I;
    while (I < Value.size() && std::isdigit(static_cast<unsigned char>(Value[I])))
        ++I;
    const size_t Whole = I - Digits;
    // Short numbers and ones with a leading zero come back untouched, so "1234.5" keeps its point
    // and "012345" is not grouped.
    if (Whole < 5 || Value[Digits] == '0')
        return Value;
    std::string Fraction;
    if (I < Value.size()) {
        // Anything after the digits other than one separator followed by digits alone means this
        // is not an amount: "12345-6", "12345." and "12345.6.7" all return as they came.
        if ((Value[I] != '.' && Value[I] != ',') || I + 1 == Value.size())
            return Value;
        Fraction = Value.substr(I + 1);
        for (char C : Fraction)
            if (!std::isdigit(static_cast<unsigned char>(C)))
                return Value;
        // A single decimal is padded to two ("5" becomes "50"); longer fractions are kept whole,
        // without rounding.
        if (Fraction.size() < 2)
            Fraction.resize(2, '0');
    }
    std::string Result = Value.substr(0, Digits);
    for (size_t D = 0; D < Whole; ++D) {
        // A space goes in wherever the number of digits still to come is a multiple of three.
        // "-1234567.5" has seven whole digits, so spaces fall before the second and the fifth,
        // giving "-1 234 567,50".
        if (D > 0 && (Whole - D) % 3 == 0)
            Result += ' ';
        Result += Value[Digits + D];
    }
    return Fraction.empty() ? Result : Result + "," + Fraction;
}

// A sum of amounts written with a point, to the kopeck.
std::string SumText(const std::vector<std::string>& Values) {
    // Adding up whole kopecks keeps binary fractions from piling up error across the lines.
    int64_t Kopecks = 0;
    for (const std::string& V : Values) {
        if (V.empty())
            continue;
        double D = 0;
        // from_chars ignores the locale, so the decimal sign is a point whatever the environment.
        // The End check refuses trailing text: "12,5" would otherwise count as 12.
        const auto [End, Error] = std::from_chars(V.data(), V.data() + V.size(), D);
        if (Error != std::errc() || End != V.data() + V.size())
            throw Exception("итог: не число: " + V);
        // The cast drops the fraction, so half a kopeck is added away from zero first. 0.29 * 100
        // comes out just under 29 and would become 28 without it.
        Kopecks += int64_t(D * 100 + (D < 0 ? -0.5 : 0.5));
    }
    const int64_t Whole = Kopecks / 100, Rest = (Kopecks < 0 ? -Kopecks : Kopecks) % 100;
    // The remainder is padded to two digits: 12.5 and 0.55 make 1305 kopecks, written "13.05". No
    // values at all give "0.00".
    return std::to_string(Whole) + "." + (Rest < 10 ? "0" : "") + std::to_string(Rest);
}

// Where the last blank-separated word starts; blanks inside double quotes
// belong to their word.
size_t LastWord(const std::string& Text) {
    size_t Start = 0;
    bool Quoted = false;
    for (size_t I = 0; I < Text.size(); ++I) {
        // A doubled quote inside a value flips the flag twice and leaves it as it was, so the
        // quoting Assignments accepts needs no special case. Text ending in an unquoted blank
        // would give its own length, hence callers pass trimmed text.
        if (Text[I] == '"')
            Quoted = !Quoted;
        else if (!Quoted && (Text[I] == ' ' || Text[I] == '\t'))
            Start = I + 1;
    }
    return Start;
}

} // namespace

// Copies the template through and replaces each {...} with a figure. "@" and "!" ask the host for
// a text, "#" counts, and any other first word is handed to the server as the kind of record to
// list. Text outside the braces is kept as written, and any malformed or unanswerable figure
// throws, so no partial result is returned.
std::string TZcHost::Summary(const std::string& Template) {
    std::string Result;
    size_t At = 0;
    for (;;) {
        const size_t Open = Template.find('{', At);
        if (Open == std::string::npos)
            return Result + Template.substr(At);
        // The first closing brace ends the figure even inside quotes, so a value in the template
        // cannot contain one.
        const size_t Close = Template.find('}', Open);
        if (Close == std::string::npos)
            throw Exception("итог: не закрыта скобка: " + Template.substr(Open));
        Result += Template.substr(At, Open - At);
        // At moves past the brace before any branch runs, so each continue below resumes after
        // this figure.
        At = Close + 1;
        const std::string Figure = Template.substr(Open, At - Open);
        auto [Ref, Rest] = ZcHostText::SplitWord(Template.substr(Open + 1, Close - Open - 1));
        if (Ref == "@" || Ref == "!") {
            Result += Readable(Ref == "@" ? ControlText(Rest) : EditorCellText(Rest));
            continue;
        }
        const bool Count = Ref == "#";
        if (Count)
            std::tie(Ref, Rest) = ZcHostText::SplitWord(Rest);
        // The last word without "=" names the field (or, counted, the lines).
        std::string Field;
        // In "DOC ID=5 TOTAL" the last word has no "=", so Field is TOTAL and Rest becomes "ID=5".
        // In "DOC ID=5" it does have one, so Field stays empty and the whole of Rest is
        // conditions.
        if (const size_t Last = LastWord(Rest); Rest.find('=', Last) == std::string::npos) {
            Field = Rest.substr(Last);
            Rest = ZcHostText::Trimmed(Rest.substr(0, Last));
        }
        // A count may go without a field, since it then counts the records themselves; a value
        // needs one.
        if (Ref.empty() || (!Count && Field.empty()))
            throw Exception("итог: ожидалось {СПРАВОЧНИК ИМЯ=ЗНАЧЕНИЕ ... ПОЛЕ}: " + Figure);
        // "LINES/SUM" gives LINES here and SUM further down; without a slash the whole field is
        // taken. A counted field names the lines by itself, so OfLines asks for a slash only when
        // a value is wanted.
        const std::string Lines = Field.substr(0, Field.find('/'));
        const bool OfLines = Count ? !Field.empty() : Field.find('/') != std::string::npos;
        const std::vector<XmlElement> Records =
            FServer->ListRecords(Ref, ZcHostText::Assignments(Rest, 0), OfLines);
        if (Count && !OfLines) {
            Result += std::to_string(Records.size());
            continue;
        }
        if (Count) {
            // Lines are counted over all the records found, and a record without that child
            // element adds nothing. Counts skip Readable, so they are never grouped.
            size_t N = 0;
            for (const XmlElement& R : Records)
                if (const XmlElement L = R.FirstChildElement(Lines))
                    N += Xmlutils::GetChildElements(L).size();
            Result += std::to_string(N);
            continue;
        }
        // A count of nothing is a valid 0, but a value has no record to come from. When several
        // records match, the first one is used.
        if (Records.empty())
            throw Exception("итог: нет записи " + Figure);
        if (!OfLines) {
            if (!Records.front().HasAttribute(Field))
                throw Exception("итог: у записи нет поля " + Figure);
            Result += Readable(Records.front().GetAttribute(Field));
            continue;
        }
        std::vector<std::string> Values;
        const std::string Name = Field.substr(Field.find('/') + 1);
        // Without the child element Values stays empty and the sum reads "0.00". SumText writes a
        // point, which Readable turns into a comma when it groups a large sum.
        if (const XmlElement L = Records.front().FirstChildElement(Lines))
            for (const XmlElement& Line : Xmlutils::GetChildElements(L))
                Values.push_back(Line.GetAttribute(Name));
        Result += Readable(SumText(Values));
    }
}

// The name's ending picks the kind and its beginning picks the area, both case-sensitive:
// "TaskDocModule" gives "module coclass of task documents in the type library; no class implements
// it". The kind is used only when a prefix matches; otherwise the general sentence is returned.
std::string TZcHost::ClasslessCoClassText(const std::string& CoClassName) {
    struct TArea {
        const char* Prefix;
        const char* What;
    };
    static const TArea Areas[] = {
        {"ZCMeasureDoc", "measure documents"},
        {"TaskDoc", "task documents"},
        {"ARMDirector", "the director workstation"},
    };
    const char* Kind = CoClassName.ends_with("Module")      ? "module"
                       : CoClassName.ends_with("Document")  ? "document"
                       : CoClassName.ends_with("Reference") ? "picker"
                                                            : "coclass";
    for (const TArea& A : Areas)
        if (CoClassName.starts_with(A.Prefix))
            return std::string(Kind) + " coclass of " + A.What +
                   " in the type library; no class implements it";
    return "a coclass of the type library; no class implements it";
}
