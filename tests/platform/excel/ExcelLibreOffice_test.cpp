// The formula engine checked against an independent spreadsheet: a book of
// the functions and edge rules the engine knows is written with wrong cached
// values, LibreOffice (headless, a fresh profile that recalculates every
// .xlsx on loading, Russian locale) exports every sheet to CSV in one run, and
// each formula's value must be the engine's. Skipped where soffice is not
// installed; the library itself never calls it.

#include "ExcelTestSupport.h"

#include "platform/formula/Value.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace Excel;
namespace fs = std::filesystem;

// Fills sheets from two tables of cell and formula pairs, saves them with spoiled cached values,
// and has the same bytes computed twice: by the engine in a second container and by a soffice
// process that writes CSV files. ReadCsv turns those files into rows of text and Disagreement
// compares one cell's value with its text. Mismatches are gathered so that one run reports them
// together. The fixture owns a temporary directory for the book, the profile, the log and the
// output, and removes it afterwards.
struct TFormula {
    const char* Cell;
    const char* Text; // English notation
};

// Inputs in A1:A10 and a Boolean in A12, names in B1:B5, a lookup table in
// D1:E5. Left out, where LibreOffice is not Excel: Booleans in ranges (it
// counts and sums them as numbers) and text arguments of SUM ("3" is 3 to
// Excel, #VALUE! to it); the engine's own tests hold Excel's rules there.
const TFormula FunctionsSheet[] = {
    {"G1", "=SUM(A1:A10)"},
    {"G2", "=SUM(A4,1)"},
    {"G4", "=SUM(TRUE,1)"},
    {"G5", "=A4+1"},
    {"G6", "=A5+1"},
    {"G7", "=A12+1"},
    {"G8", "=A7+1"},
    {"G9", "=A7&\"x\""},
    {"G10", "=AVERAGE(A1:A3)"},
    {"G11", "=MIN(A1:A10)"},
    {"G12", "=MAX(A1:A10)"},
    {"G13", "=COUNT(A1:A10)"},
    {"G14", "=COUNTA(A1:A10)"},
    {"G15", "=COUNTBLANK(A1:A10)"},
    {"G16", "=ROUND(A9,0)"},
    {"G17", "=ROUND(A2,0)"},
    {"G18", "=ROUND(1234.5678,-2)"},
    {"G19", "=ROUNDUP(A1,0)"},
    {"G20", "=ROUNDDOWN(A2,0)"},
    {"G21", "=ROUNDUP(-1.21,1)"},
    {"G22", "=INT(A2)"},
    {"G23", "=TRUNC(A2)"},
    {"G24", "=MOD(A10,3)"},
    {"G25", "=MOD(7,-3)"},
    {"G26", "=MOD(5,0)"},
    {"G27", "=ABS(A10)"},
    {"G28", "=SIGN(A2)"},
    {"G29", "=SQRT(A8)"},
    {"G30", "=SQRT(-1)"},
    {"G31", "=POWER(2,10)"},
    {"G32", "=-2^2"},
    {"G33", "=2^3^2"},
    {"G34", "=10%*3"},
    {"G35", "=PRODUCT(A1:A3)"},
    {"G36", "=PRODUCT(A8,A9)"},
    {"G37", "=IF(A1>1,\"да\",\"нет\")"},
    {"G38", "=IF(A3,1,2)"},
    {"G39", "=IF(A5=\"ТЕКСТ\",1,0)"},
    {"G40", "=AND(A12,A1>0)"},
    {"G41", "=OR(A3,A7)"},
    {"G42", "=NOT(A3)"},
    {"G43", "=\"a\"<\"B\""},
    {"G44", "=\"10\"<9"},
    {"G45", "=A4=3"},
    {"G46", "=CONCATENATE(B1,\" \",A1)"},
    {"G47", "=\"x\"&0.1+0.2"},
    {"G48", "=1/3&\"\""},
    {"G49", "=LEFT(B1,3)"},
    {"G50", "=RIGHT(B2,2)"},
    {"G51", "=MID(B3,2,3)"},
    {"G52", "=LEN(B5)"},
    {"G53", "=UPPER(B2)"},
    {"G54", "=LOWER(B1)"},
    {"G55", "=TRIM(\"  а  б  \")"},
    {"G56", "=VALUE(\"12\")"},
    {"G57", "=TEXT(0.25,\"0%\")"},
    {"G58", "=TEXT(42,\"00000\")"},
    {"G59", "=COUNTIF(A1:A10,\">0\")"},
    {"G60", "=COUNTIF(B1:B5,\"иванов\")"},
    {"G61", "=COUNTIF(B1:B5,\"И*\")"},
    {"G62", "=COUNTIF(A1:A10,\"<>0\")"},
    {"G63", "=SUMIF(A1:A10,\">0\")"},
    {"G64", "=SUMIF(B1:B5,\"иванов\",D1:D5)"},
    {"G65", "=MATCH(3,D1:D5,0)"},
    {"G66", "=MATCH(3.5,D1:D5)"},
    {"G67", "=MATCH(9,D1:D5,0)"},
    {"G68", "=MATCH(\"петров\",B1:B5,0)"},
    {"G69", "=VLOOKUP(4,D1:E5,2,FALSE)"},
    {"G70", "=VLOOKUP(4.7,D1:E5,2)"},
    {"G71", "=VLOOKUP(0,D1:E5,2)"},
    {"G72", "=INDEX(D1:E5,2,2)"},
    {"G73", "=INDEX(D1:D5,4)"},
    {"G74", "=CHOOSE(2,\"a\",\"b\",\"c\")"},
    {"G75", "=IFERROR(1/0,\"ошибка\")"},
    {"G76", "=ISERROR(A5+1)"},
    {"G77", "=ISNA(MATCH(9,D1:D5,0))"},
    {"G78", "=ISBLANK(A7)"},
    {"G79", "=ISNUMBER(A4)"},
    {"G80", "=ISTEXT(A4)"},
    {"G81", "=ROW()"},
    {"G82", "=COLUMN(C5)"},
    {"G83", "=ROWS(A1:A10)"},
    {"G84", "=COLUMNS(A1:E1)"},
    {"G85", "=SUMPRODUCT(D1:D5,D1:D5)"},
    {"G86", "=NA()"},
    {"G87", "=1/0"},
    {"G88", "=0.1+0.2-0.3"},
    {"G89", "=1E+300*1E+300"},
    {"G90", "=ROUND(2.675,2)"},
    {"G91", "=\"\"=A7"},
    {"G92", "=A7=0"},
    {"G93", "=MAX(A5,A8)"},
    {"G94", "=SUM(A1:A3)/COUNT(A1:A3)"},
    {"G95", "=IF(ISERROR(VLOOKUP(\"нет\",B1:E5,3,FALSE)),-1,0)"},
    {"G96", "=LEN(123.5)"},
    {"G97", "=\"Итого: \"&SUM(D1:D5)"},
    {"G98", "=TRUNC(-7.89,1)"},
    {"G99", "=INT(7.9)+MOD(-7,3)"},
};

// Names, the intersection operator, whole columns and other sheets.
const TFormula ReferencesSheet[] = {
    {"F8", "=SUM($F:$F Строки)"},
    {"G1", "=SUM(F2:F6)"},
    {"H1", "='Мой лист'!A1*2"},
    {"H2", "=Функции!A8+1"},
    {"H3", "=SUM(Функции!A1:A3)"},
    {"H14", "=INDEX(Строки,2,6)"},
    {"H15", "=COUNT(Строки)"},
    {"H6", "=SUM(Ставка*F2,F3)"},
    {"H7", "=F:F Итого"},
    {"H9", "=SUM(F2:F6 F4:F9)"},
    {"H10", "=SUM((F2,F4))"},
    {"H11", "=ROW(Итого)"},
    {"H12", "=SUM(C:C)"},
};

// Single quotes keep the shell from interpreting the text. An apostrophe cannot stand inside them,
// so each one closes the quote, adds an escaped apostrophe and opens it again: it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& Path) {
    return "'" + StringReplace(Path, "'", "'\\''", {rfReplaceAll}) + "'";
}

// The exit status of "command -v" is 0 when the shell finds the program. Program goes into the
// command unquoted, so it must be a plain word.
bool Installed(const char* Program) {
    return std::system((std::string("command -v ") + Program + " >/dev/null 2>&1").c_str()) == 0;
}

// A small state machine over the whole file, with Quoted telling whether commas and line ends are
// data. The line "a ""b""",1 gives the two fields a "b" and 1. A file that cannot be opened reads
// as empty text and gives one row without fields.
std::vector<std::vector<std::string>> ReadCsv(const fs::path& File) {
    std::ifstream In(File, std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    const std::string S = Text.str();
    // Starts with one open row, so Rows.back() is valid before the first character is read.
    std::vector<std::vector<std::string>> Rows(1);
    std::string Field;
    bool Quoted = false;
    for (std::size_t P = 0; P < S.size(); ++P) {
        const char C = S[P];
        if (Quoted) {
            // The doubled quote has to be tested before the single one, or the first of the pair
            // would end the field. The bound check covers a quote that is the file's last
            // character.
            if (C == '"' && P + 1 < S.size() && S[P + 1] == '"') {
                Field += '"';
                ++P;
            } else if (C == '"') {
                Quoted = false;
            } else {
                Field += C;
            }
        } else if (C == '"') {
            Quoted = true;
        } else if (C == ',') {
            Rows.back().push_back(std::move(Field));
            // A moved-from string has an unspecified value, so it is cleared before the next field
            // is collected.
            Field.clear();
        } else if (C == '\n') {
            Rows.back().push_back(std::move(Field));
            Field.clear();
            Rows.emplace_back();
        } else if (C != '\r') {
            // Outside quotes a carriage return is dropped, so CRLF and LF files read alike; inside
            // quotes it stays part of the field.
            Field += C;
        }
    }
    // Takes the last field of a file without a final line end. After a final line end both tests
    // are false, and the row opened by it stays empty.
    if (!Field.empty() || !Rows.back().empty())
        Rows.back().push_back(std::move(Field));
    return Rows;
}

// Why the engine's value and LibreOffice's text differ; empty when they agree.
std::string Disagreement(const Variant& Ours, const std::string& Theirs) {
    // The engine's type picks the rule, because the CSV side is plain text and does not say what
    // kind of value it holds.
    switch (VarType(Ours)) {
    case varDouble: {
        // The Russian locale writes a decimal comma and may group digits with spaces, plain or
        // no-break (C2 A0 in UTF-8). strtod stops at these in the C locale, so 1 234,5 is turned
        // into 1234.5 first.
        std::string T = StringReplace(Theirs, ",", ".", {rfReplaceAll});
        T = StringReplace(T, "\xC2\xA0", "", {rfReplaceAll});
        T = StringReplace(T, " ", "", {rfReplaceAll});
        char* End = nullptr;
        const double V = std::strtod(T.c_str(), &End);
        // The whole text must be consumed, so 12x is no number. Empty text needs its own test:
        // there End equals both the start and the end, and it would pass as 0.
        if (T.empty() || End != T.c_str() + T.size())
            return "a number against \"" + Theirs + "\"";
        const double X = Ours.AsDouble();
        // The tolerance is relative, 1e-12 of the value, with a floor of 1e-14 that takes over
        // below 0.01. Without the floor a result of exactly 0 would allow no difference, while
        // 0.1+0.2-0.3 may come out as 0 or about 5.6e-17.
        if (std::fabs(V - X) > std::max(1e-12 * std::fabs(X), 1e-14))
            return "the number " + FloatToStr(X) + " against " + Theirs;
        return {};
    }
    case varString:
        // Text is compared byte for byte, so case and spaces count.
        return Ours.AsString() == Theirs ? std::string() : "\"" + Ours.AsString() + "\" against \"" + Theirs + "\"";
    case varBoolean: {
        // The export runs in the Russian locale, so the logical values are spelled in Russian.
        const std::string Word = Ours.AsBoolean() ? "ИСТИНА" : "ЛОЖЬ";
        return Word == Theirs ? std::string() : Word + " against " + Theirs;
    }
    case varError: {
        // Subtracting the null error's code turns an Excel error code into the engine's
        // enumeration, which must therefore number its errors with the same gaps.
        const std::string Error(calc::ErrorText(calc::ErrorValue(Ours.ErrorCode() - xlErrNull)));
        // LibreOffice's own error codes (Err:502 ...) have no Excel name.
        if (Theirs == Error || (Theirs.starts_with("Err:") && !Error.empty()))
            return {};
        return Error + " against " + Theirs;
    }
    case varEmpty:
        return Theirs.empty() ? std::string() : "empty against " + Theirs;
    default:
        return "a value of kind " + VarTypeAsText(VarType(Ours));
    }
}

class LibreOfficeTest : public ExcelTest {
protected:
    // GTEST_SKIP returns from here with Dir still empty, and TearDown uses that to tell that there
    // is nothing to remove.
    void SetUp() override {
        if (!Installed("soffice"))
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char Template[] = "/tmp/zelcor-lo-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        Dir = Template;
    }
    void TearDown() override {
        if (!Dir.empty())
            fs::remove_all(Dir);
    }

    // The sheets' CSV texts as LibreOffice computes the book of Bytes.
    std::map<std::string, std::vector<std::vector<std::string>>> Recalculated(const std::string& Bytes) {
        const fs::path Book = Dir / "book.xlsx";
        // The stream is a temporary, destroyed at the end of the statement, so the file is flushed
        // and closed before soffice opens it. The profile below is written the same way.
        std::ofstream(Book, std::ios::binary) << Bytes;
        // The settings must be in place before the first start. Without forced recalculation the
        // export could show the cached values the test has spoiled.
        fs::create_directories(Dir / "profile/user");
        std::ofstream(Dir / "profile/user/registrymodifications.xcu")
            << R"(<?xml version="1.0" encoding="UTF-8"?>)"
               R"(<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
               R"(<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>)"
               R"(<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>ru-RU</value></prop></item>)"
               R"(</oor:items>)";
        // Comma, double quotes, UTF-8, from row 1; values (not as shown); every sheet.
        const std::string Command = "soffice -env:UserInstallation=file://" + (Dir / "profile").string() +
                                    " --headless --convert-to " +
                                    Quoted("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1") +
                                    " --outdir " + Quoted((Dir / "out").string()) + " " + Quoted(Book.string()) +
                                    " >" + Quoted((Dir / "soffice.log").string()) + " 2>&1";
        // std::system waits for the shell, so the CSV files are complete when the loop below reads
        // them. EXPECT is used because ASSERT cannot return from a function with a result; if no
        // output directory was made, the iterator throws.
        EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
        std::map<std::string, std::vector<std::vector<std::string>>> Sheets;
        for (const auto& E : fs::directory_iterator(Dir / "out")) {
            std::string Name = E.path().stem().string();
            // Each sheet goes to a file named after the book and the sheet, so book-Функции.csv is
            // stored under Функции.
            Sheets[Name.substr(std::string("book-").size())] = ReadCsv(E.path());
        }
        return Sheets;
    }

    fs::path Dir;
};

TEST_F(LibreOfficeTest, EveryFormulaComputesAsLibreOfficeComputesIt) {
    // The inputs.
    Worksheet F = Sheet();
    F.SetName("Функции");
    // Index 0 goes to A1 and index 9 to A10. The apostrophe makes A4 the text 3 and not a number,
    // and the empty Variant leaves A7 blank; several formulas test just these two cells.
    const Variant Inputs[] = {1.5, -2.5, 0, "'3", "текст", 4, Variant(), 10, 2.5, -7};
    for (int I = 0; I < 10; ++I)
        F.Cells(I + 1, 1).SetValue(Inputs[I]);
    F.Range("A12").SetValue(true);
    const char* People[] = {"Иванов", "петров", "Сидоров", "иванов", "Яковлев"};
    const char* Words[] = {"один", "два", "три", "четыре", "пять"};
    // Columns D and E are the lookup table, with D ascending as an approximate MATCH or VLOOKUP
    // needs: 3.5 finds position 3. Иванов and иванов differ in case alone, so a SUMIF that ignores
    // case adds rows 1 and 4, 1 + 4 = 5.
    for (int I = 0; I < 5; ++I) {
        F.Cells(I + 1, 2).SetValue(People[I]);
        F.Cells(I + 1, 4).SetValue(I + 1);
        F.Cells(I + 1, 5).SetValue(Words[I]);
    }
    for (const TFormula& T : FunctionsSheet)
        F.Range(T.Cell).SetFormula(T.Text);

    // The other sheets and the names are made before the formulas that refer to them are set.
    Worksheet Mine = Book().Worksheets().Add(nullptr, &F);
    Mine.SetName("Мой лист");
    Mine.Range("A1").SetValue(21);
    Worksheet R = Book().Worksheets().Add(nullptr, &Mine);
    R.SetName("Ссылки");
    R.Range("2:6").SetName("Строки");
    R.Range("8:8").SetName("Итого");
    Book().Names().Add("Ставка", "=0.5");
    // F2:F6 hold 1 to 5. So F8, column F crossed with rows 2:6, is 15; F2:F6 crossed with F4:F9 is
    // 3 + 4 + 5 = 12; and INDEX(Строки,2,6) is F3, which is 2.
    for (int I = 0; I < 5; ++I)
        R.Cells(I + 2, 6).SetValue(I + 1);
    R.Range("C3").SetValue(100);
    // H14 and H15 read the whole of rows 2:6 and so stand below them; inside that range they would
    // refer to themselves.
    for (const TFormula& T : ReferencesSheet)
        R.Range(T.Cell).SetFormula(T.Text);

    // Every cached value wrong in the file.
    XlsxPackage Package = Saved();
    std::size_t Formulas = 0;
    for (XlsxSheet& S : Package.Sheets)
        for (auto& [At, C] : S.Cells)
            if (C.HasFormula()) {
                // None of the formulas gives this number, so a value taken from the file without
                // recalculation shows up as a difference.
                C.SetNumber(-12345.678);
                ++Formulas;
            }
    // Catches a formula lost in saving, and two table entries written to the same cell, where the
    // second would replace the first.
    ASSERT_EQ(Formulas, std::size(FunctionsSheet) + std::size(ReferencesSheet));
    const std::string Bytes = XlsxWriter::Save(Package);

    // The engine's values, from the same bytes.
    TNOleContainer Ours(nullptr);
    // A second container loads the file, so the engine too starts from the spoiled values and not
    // from results already in memory.
    Ours.LoadFromVariant(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
    const auto Theirs = Recalculated(Bytes);
    // One CSV per sheet: the two checked ones and Мой лист, which holds just an input.
    ASSERT_EQ(Theirs.size(), 3u);

    std::vector<std::string> Differences;
    const auto Check = [&](const char* SheetName, std::span<const TFormula> Cells) {
        const Worksheet S = Ours.OleObject().Worksheets().Item(SheetName);
        const auto& Csv = Theirs.at(SheetName);
        for (const TFormula& T : Cells) {
            const Range Cell = S.Range(T.Cell);
            // Rows and columns count from 1 in the object model and from 0 in the CSV vectors.
            const std::size_t Row = std::size_t(Cell.Row() - 1);
            const std::size_t Col = std::size_t(Cell.Column() - 1);
            // A cell beyond the exported rows or columns reads as empty text. That agrees with an
            // empty value or an empty string, and is reported against a number.
            const std::string Text = Row < Csv.size() && Col < Csv[Row].size() ? Csv[Row][Col] : std::string();
            // Value2 gives dates as plain numbers, so Disagreement needs no case for them.
            const std::string Why = Disagreement(Cell.Value2(), Text);
            if (!Why.empty())
                Differences.push_back(std::string(SheetName) + "!" + T.Cell + " " + T.Text + ": " + Why);
        }
    };
    Check("Функции", FunctionsSheet);
    Check("Ссылки", ReferencesSheet);
    std::string All;
    for (const std::string& D : Differences)
        All += D + "\n";
    EXPECT_TRUE(Differences.empty()) << All;
}

} // namespace
