/*
 * Exercises the splitting of CSV text held in a string list, where a quoted field may run over
 * several physical lines. SplitCSVLines rewrites its list in place with one comma text line per
 * record, and fills a second list with "record=extra lines" pairs that lead from a record back to
 * its source lines. ParseCSVRecord reads the fields of one record and returns its count of extra
 * lines. The tests load a TStringList from a table row, run the function and compare whole lists,
 * so a missing, surplus or misplaced line fails.
 */
#include "Planning/PlanningUtils.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAreArray;

std::vector<std::string> Entries(const TStrings& List) {
    std::vector<std::string> Result;
    for (int I = 0; I < List.Count(); ++I)
        Result.push_back(List[I]);
    return Result;
}

// Clears first, so the list holds just the given lines whatever it held before.
void Fill(TStrings& List, const std::vector<std::string>& Lines) {
    List.Clear();
    for (const std::string& Line : Lines)
        List.Add(Line);
}

// The last two members have defaults, so a row gives a quote and delimiter only where it departs
// from the double quote and semicolon. Rows are filled by position, which makes the member order
// part of each table below.
struct SplitCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> records;
    std::vector<std::string> delta;
    char quote = '"';
    char delimiter = ';';
};

TEST(SplitCSVLines, RecordsAndDeltaList) {
    const SplitCase cases[] = {
        {"plain fields", {"a;b;c", "1;2;3"}, {"a,b,c", "1,2,3"}, {}},
        {"delimiter inside quotes belongs to the field", {R"("a;b";c)"}, {"a;b,c"}, {}},
        {"doubled quote gives one quote", {R"("say ""hi""";x)"}, {R"("say ""hi""",x)"}, {}},
        {"comma, blank and quote are quoted in the record line",
         {R"(a,b;Бюджет района;"x""y")"},
         {R"("a,b","Бюджет района","x""y")"},
         {}},
        {"trailing delimiter ends with an empty field", {"a;b;"}, {"a,b,"}, {}},
        {"empty line is one empty field", {"", "x"}, {R"("")", "x"}, {}},
        {"quoted empty field is empty", {R"("")"}, {R"("")"}, {}},
        {"two empty fields", {";"}, {","}, {}},
        {"quoted field over three lines",
         {R"("line1)", "line2", R"(line3";x)", "next"},
         {"line1line2line3,x", "next"},
         {"1=2", "2=2"}},
        {"records after a join carry the running total",
         {"a", R"("b)", R"(c";d)", "e", R"("f)", R"(g")"},
         {"a", "bc,d", "e", "fg"},
         {"2=1", "3=1", "4=2"}},
        {"blanks then a quote: taken unchanged", {R"(  "x;y";z)"}, {R"("  ""x;y""",z)"}, {}},
        {"text after the closing quote is dropped", {R"("ab"cd;e)"}, {"ab,e"}, {}},
        {"unclosed quote takes all remaining lines", {"a", R"("b;c)", "d"}, {"a", "b;cd"}, {"2=2"}},
        {"quote in the middle of a field keeps the delimiter inside",
         {R"(a"b;c"d;e)"},
         {R"("a""b;c""d",e)"},
         {}},
        {"Cyrillic with a comma", {R"("Иванов, Пётр";10)"}, {R"("Иванов, Пётр",10)"}, {}},
        {"other quote and delimiter",
         {"'a,b',c", "'it''s'"},
         {R"("a,b",c)", "it's"},
         {},
         '\'',
         ','},
        {"tab delimiter", {"a b\tc"}, {R"("a b",c)"}, {}, '"', '\t'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList Lines;
        Fill(Lines, c.lines);
        TStringList Delta;
        // The stale pair must be gone afterwards, which shows that the delta list is emptied even
        // when no record spans lines.
        Delta.Add("stale=1");
        PlanningUtils::SplitCSVLines(&Lines, c.quote, c.delimiter, &Delta);
        EXPECT_THAT(Entries(Lines), ElementsAreArray(c.records));
        EXPECT_THAT(Entries(Delta), ElementsAreArray(c.delta));
    }
}

TEST(SplitCSVLines, QuotedEmptyFieldKeptAsItsQuotesWhenAsked) {
    // With this option a field written as two quote characters keeps them as its value. The comma
    // text then doubles both and wraps them, which makes six quotes in the record line. Two
    // apostrophes stay as they are, because comma text gives them no special meaning. Four quotes
    // are a field holding one quote, not an empty one, so the option leaves them alone.
    const SplitCase cases[] = {
        {"alone", {R"("")"}, {R"("""""")"}, {}},
        {"among others", {R"(a;"";;b)"}, {R"(a,"""""",,b)"}, {}},
        {"text after the closing quote still goes", {R"(""x;y)"}, {R"("""""",y)"}, {}},
        {"a quote inside is no empty field", {R"("""";z)"}, {R"("""",z)"}, {}},
        {"other quote character", {"'';x"}, {"'',x"}, {}, '\'', ';'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList Lines;
        Fill(Lines, c.lines);
        // Passed because the call refuses a null delta list; every record here sits on one line,
        // so its content is not compared.
        TStringList Delta;
        PlanningUtils::SplitCSVLines(&Lines, c.quote, c.delimiter, &Delta,
                                     PlanningUtils::TQuotedEmptyField::Quotes);
        EXPECT_THAT(Entries(Lines), ElementsAreArray(c.records));
    }
}

// Record n (1-based) ends on physical line n + t, t from the nearest pair at or before n.
TEST(SplitCSVLines, DeltaListLocatesEachRecordsLastLine) {
    const std::vector<std::string> Physical = {"h1;h2", R"("a)",   R"(b";1)", "c;2",   R"("d)",
                                               "e",     R"(f";3)", "g;4",     R"("h)", R"(";5)"};
    TStringList Lines;
    Fill(Lines, Physical);
    TStringList Delta;
    PlanningUtils::SplitCSVLines(&Lines, '"', ';', &Delta);
    const std::vector<int> ExpectedLastLine = {1, 3, 4, 7, 8, 10};
    ASSERT_EQ(Lines.Count(), static_cast<int>(ExpectedLastLine.size()));
    int T = 0;
    for (int N = 1; N <= Lines.Count(); ++N) {
        const std::string Value = Delta.Values(std::to_string(N));
        if (!Value.empty())
            T = std::stoi(Value);
        EXPECT_EQ(N + T, ExpectedLastLine[static_cast<size_t>(N - 1)]) << "record " << N;
    }
}

TEST(SplitCSVLines, RecordLineIsTheStringListsCommaText) {
    // No field holds the semicolon or the \x02 character used below, so joining and splitting must
    // give back the same fields, including empty ones and those with double quotes.
    const std::vector<std::vector<std::string>> FieldSets = {
        {"plain", "Ёлка", "x=y"},
        {"a b", "", "end"},
        {"with \"quote\"", "a,b", "tab\there"},
        {"", ""},
        {"", "x"},
        {"\x01", "Пётр Иванович"},
    };
    for (const auto& Fields : FieldSets) {
        std::string Line;
        for (size_t I = 0; I < Fields.size(); ++I)
            Line += (I > 0 ? ";" : "") + Fields[I];
        SCOPED_TRACE(Line);
        TStringList Lines;
        Lines.Add(Line);
        TStringList Delta;
        // With \x02 as the quote character the double quotes in the fields are ordinary text, and
        // the record line shows nothing but the quoting done by comma text.
        PlanningUtils::SplitCSVLines(&Lines, '\x02', ';', &Delta);
        TStringList Expected;
        for (const std::string& F : Fields)
            Expected.Add(F);
        ASSERT_EQ(Lines.Count(), 1);
        EXPECT_EQ(Lines[0], Expected.CommaText());
    }
}

TEST(SplitCSVLines, ReplacesTheContentOnce) {
    const std::vector<std::string> Physical = {R"("a)", R"(b";c)", "d;e", R"("x)", R"(y")", "z"};
    const std::vector<std::string> Records = {"ab,c", "d,e", "xy", "z"};
    TStringList Plain;
    Fill(Plain, Physical);
    int Changes = 0;
    // Attached after the list is filled, so that only changes made by SplitCSVLines are counted.
    // Listeners must see one change for the whole replacement, not one per line.
    Plain.OnChange = [&](TObject*) { ++Changes; };
    TStringList Delta;
    PlanningUtils::SplitCSVLines(&Plain, '"', ';', &Delta);
    EXPECT_THAT(Entries(Plain), ElementsAreArray(Records));
    EXPECT_EQ(Changes, 1);

    // Lines that carry objects lose them, as when the content is replaced.
    TStringList Owning(true);
    // Each line gets an object, otherwise the nullptr checks below would pass without proving
    // anything.
    for (const std::string& Line : Physical)
        Owning.AddObject(Line, new TObject);
    PlanningUtils::SplitCSVLines(&Owning, '"', ';', &Delta);
    EXPECT_THAT(Entries(Owning), ElementsAreArray(Records));
    for (int I = 0; I < Owning.Count(); ++I)
        EXPECT_EQ(Owning.Objects(I), nullptr);
    EXPECT_THAT(Entries(Delta), ElementsAreArray({"1=1", "2=1", "3=2", "4=2"}));
}

TEST(SplitCSVLines, NullListsAndEmptyInput) {
    TStringList Delta;
    EXPECT_NO_THROW(PlanningUtils::SplitCSVLines(nullptr, '"', ';', &Delta));
    TStringList Lines;
    Lines.Add("a;b");
    // Caught by hand rather than with EXPECT_THROW because the message text is checked too.
    try {
        PlanningUtils::SplitCSVLines(&Lines, '"', ';', nullptr);
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Необходимо указать DeltaList");
    }
    // The refusal comes before any change, so the lines are still unsplit.
    EXPECT_THAT(Entries(Lines), ElementsAreArray({"a;b"}));
    TStringList Empty;
    // Empty input gives no records but still clears what the delta list held.
    Delta.Add("x=1");
    PlanningUtils::SplitCSVLines(&Empty, '"', ';', &Delta);
    EXPECT_EQ(Empty.Count(), 0);
    EXPECT_EQ(Delta.Count(), 0);
}

// The member first is the zero-based index of the line where the record starts; extra is the
// expected return value.
struct ParseCase {
    const char* name;
    std::vector<std::string> lines;
    int first;
    std::vector<std::string> fields;
    int extra;
};

TEST(ParseCSVRecord, FieldsAndExtraLines) {
    // The return value is the number of lines the record takes beyond its first, so "p / q";r
    // gives 1. An unclosed quote adds one more: two lines give 2, and a single line gives 1. This
    // is where the total of an unclosed record in SplitCSVLines gets its extra line.
    const ParseCase cases[] = {
        {"one line", {"a;b"}, 0, {"a", "b"}, 0},
        {"from a later line", {"x", R"("p)", R"(q";r)"}, 1, {"pq", "r"}, 1},
        {"blanks kept in unquoted fields", {" a ; b "}, 0, {" a ", " b "}, 0},
        {"unclosed quote counts its last line", {R"("a)", "b"}, 0, {"ab"}, 2},
        {"doubled quotes without closing quote", {R"("a""b)"}, 0, {R"(a"b)"}, 1},
        {"past the end gives nothing", {"a"}, 1, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList Lines;
        Fill(Lines, c.lines);
        TStringList Fields;
        // Must vanish even when the start index lies past the end and no field is read.
        Fields.Add("stale");
        EXPECT_EQ(PlanningUtils::ParseCSVRecord(&Lines, &Fields, c.first, '"', ';'), c.extra);
        EXPECT_THAT(Entries(Fields), ElementsAreArray(c.fields));
    }
}

TEST(ParseCSVRecord, NullListsDoNothing) {
    TStringList Lines;
    Lines.Add("a;b");
    TStringList Fields;
    Fields.Add("kept");
    EXPECT_EQ(PlanningUtils::ParseCSVRecord(nullptr, &Fields, 0, '"', ';'), 0);
    EXPECT_EQ(PlanningUtils::ParseCSVRecord(&Lines, nullptr, 0, '"', ';'), 0);
    // A null argument returns before the field list is cleared, unlike a start index past the end.
    EXPECT_THAT(Entries(Fields), ElementsAreArray({"kept"}));
}

} // namespace
