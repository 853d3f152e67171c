/*
 * Checks formula text in both directions: ParseFormula turns it into a Formula made of tokens, and
 * PrintFormula turns that back into text in a chosen notation. Fixed tables pin down the printed
 * forms, the error messages with their positions, the naming rules and the shifting of relative
 * references. Tokens are listed operands first, then the operator that joins them. A seeded
 * generator then builds random formulas and requires print and parse to agree in the three
 * notations. Round trips compare Formula objects rather than source text, because printing
 * normalises what was typed.
 */
#include "FormulaTestSupport.h"

#include "platform/formula/FormulaParser.h"
#include "platform/formula/FormulaPrinter.h"
#include "platform/formula/Functions.h"

#include <random>

namespace calc {
namespace {

const Notation En = Notation::English();
const Notation Ru = Notation::Russian();
// Mixes the other two: semicolons between arguments but a decimal point, so 0;0.001;0.7 is three
// arguments. It also accepts a dollar before a sheet name, which printing drops.
const Notation Pkg = Notation::SheetPackage();

// One formula read in a single notation, with the text expected when the same parsed result is
// printed in English and in Russian.
struct PrintCase {
    const char* name;
    const char* text;
    // Applies to the input text only; both expected texts are checked whichever notation was read.
    Notation read;
    const char* english;
    const char* russian;
};

TEST(FormulaParserTest, PrintsInBothNotations) {
    // Several rows expect normalised output, not an echo. A$1:A$65536 covers the full height, so
    // it becomes A:A and loses its row dollars. B$5:A1 becomes A1:B$5: rows and columns are
    // ordered separately, and the dollar travels with row 5.
    const PrintCase cases[] = {
        {"sum of a range", "=SUM(A1:B2)", En, "=SUM(A1:B2)", "=СУММ(A1:B2)"},
        {"leading equals optional", "SUM(A1)", En, "=SUM(A1)", "=СУММ(A1)"},
        {"russian separators", "=СУММ(A1;B2)", Ru, "=SUM(A1,B2)", "=СУММ(A1;B2)"},
        {"decimal comma", "=A1*1,5", Ru, "=A1*1.5", "=A1*1,5"},
        {"nested logic", "=ЕСЛИ(ИЛИ(A1>0;И(B1>0;C1>0));1;0)", Ru,
         "=IF(OR(A1>0,AND(B1>0,C1>0)),1,0)", "=ЕСЛИ(ИЛИ(A1>0;И(B1>0;C1>0));1;0)"},
        {"texts stay as written", "=СЦЕПИТЬ(\"СУММ(1;2)\";A1;\"1,5\")", Ru,
         "=CONCATENATE(\"СУММ(1;2)\",A1,\"1,5\")", "=СЦЕПИТЬ(\"СУММ(1;2)\";A1;\"1,5\")"},
        {"doubled quotes", "=\"a\"\"b\"&A1", En, "=\"a\"\"b\"&A1", "=\"a\"\"b\"&A1"},
        {"cyrillic and quoted sheets", "=Лист1!A1+'Мой лист'!$B$2", En, "=Лист1!A1+'Мой лист'!$B$2",
         "=Лист1!A1+'Мой лист'!$B$2"},
        {"quote inside a sheet name", "='It''s'!A1", En, "='It''s'!A1", "='It''s'!A1"},
        {"sheet name that reads as a cell", "='A1'!B2", En, "='A1'!B2", "='A1'!B2"},
        {"sheet name with a leading digit", "='2024'!B2", En, "='2024'!B2", "='2024'!B2"},
        {"intersection with a name", "=SUM($F:$F Строки)", En, "=SUM($F:$F Строки)",
         "=СУММ($F:$F Строки)"},
        {"whole rows", "=SUM(3:5)+$1:$1", En, "=SUM(3:5)+$1:$1", "=СУММ(3:5)+$1:$1"},
        {"full height is whole columns", "=SUM(A$1:A$65536)", En, "=SUM(A:A)", "=СУММ(A:A)"},
        {"full width is whole rows", "=SUM($A2:$IV3)", En, "=SUM(2:3)", "=СУММ(2:3)"},
        {"corners put in order", "=SUM(B$5:A1)", En, "=SUM(A1:B$5)", "=СУММ(A1:B$5)"},
        {"names", "=Итого*2+Лист1!Строки", En, "=Итого*2+Лист1!Строки", "=Итого*2+Лист1!Строки"},
        {"numbered name", "=CALCULATED3+CALCULATED12", En, "=CALCULATED3+CALCULATED12",
         "=CALCULATED3+CALCULATED12"},
        {"booleans and errors", "=IF(TRUE,#N/A,#DIV/0!)", En, "=IF(TRUE,#N/A,#DIV/0!)",
         "=ЕСЛИ(ИСТИНА;#Н/Д;#ДЕЛ/0!)"},
        {"russian errors read", "=ЕСЛИ(ЛОЖЬ;#ССЫЛКА!;#ИМЯ?)", Ru, "=IF(FALSE,#REF!,#NAME?)",
         "=ЕСЛИ(ЛОЖЬ;#ССЫЛКА!;#ИМЯ?)"},
        {"negation before power", "=-2^2", En, "=-2^2", "=-2^2"},
        {"power of a negation", "=2^-2", En, "=2^-2", "=2^-2"},
        {"parentheses kept", "=(1+2)*3", En, "=(1+2)*3", "=(1+2)*3"},
        {"no parentheses added", "=1+2*3-4/5", En, "=1+2*3-4/5", "=1+2*3-4/5"},
        {"percent", "=A1%*50%", En, "=A1%*50%", "=A1%*50%"},
        {"concatenation and comparison", "=1&2=\"12\"", En, "=1&2=\"12\"", "=1&2=\"12\""},
        {"comparisons", "=AND(A1<>B1,A1<=B1,A1>=B1)", En, "=AND(A1<>B1,A1<=B1,A1>=B1)",
         "=И(A1<>B1;A1<=B1;A1>=B1)"},
        {"union in parentheses", "=SUM((A1,B2:C3))", En, "=SUM((A1,B2:C3))", "=СУММ((A1;B2:C3))"},
        {"left-out arguments", "=IF(A1,,1)", En, "=IF(A1,,1)", "=ЕСЛИ(A1;;1)"},
        {"dollar before the sheet dropped", "=$БК!$B$5+$Лист1_Итоги!B1", Pkg,
         "=БК!$B$5+Лист1_Итоги!B1", "=БК!$B$5+Лист1_Итоги!B1"},
        {"package notation", "=IF(SIGN(B1)>0;C1/B1;0.5)", Pkg, "=IF(SIGN(B1)>0,C1/B1,0.5)",
         "=ЕСЛИ(ЗНАК(B1)>0;C1/B1;0,5)"},
        {"numbers", "=1E+20+.5+0.001+999999999999", En, "=1E+20+0.5+0.001+999999999999",
         "=1E+20+0,5+0,001+999999999999"},
        {"yo written as e", "=СЧЕТ(A1:A3)+СЧЕТЕСЛИ(A1:A3;1)", Ru, "=COUNT(A1:A3)+COUNTIF(A1:A3,1)",
         "=СЧЁТ(A1:A3)+СЧЁТЕСЛИ(A1:A3;1)"},
        {"english names read in russian", "=SUM(A1;1,5)", Ru, "=SUM(A1,1.5)", "=СУММ(A1;1,5)"},
        {"unknown function kept", "=AUTOFIT(B5;0;0.001;0.7;C1>B5)", Pkg,
         "=AUTOFIT(B5,0,0.001,0.7,C1>B5)", "=AUTOFIT(B5;0;0,001;0,7;C1>B5)"},
        {"lower case", "=sum(a1:b$2)", En, "=SUM(A1:B$2)", "=СУММ(A1:B$2)"},
        {"blanks ignored", "= SUM( A1 , B1 ) ", En, "=SUM(A1,B1)", "=СУММ(A1;B1)"},
        {"sheet area", "='Лист 2'!A1:B2", En, "='Лист 2'!A1:B2", "='Лист 2'!A1:B2"},
        {"range operator", "=SUM(A1:INDEX(B:B,3))", En, "=SUM(A1:INDEX(B:B,3))",
         "=СУММ(A1:ИНДЕКС(B:B;3))"},
        {"range of a name, a parenthesis and #REF!", "=SUM(Итого:B2,(A1):C3,#REF!:A1)", En,
         "=SUM(Итого:B2,(A1):C3,#REF!:A1)", "=СУММ(Итого:B2;(A1):C3;#ССЫЛКА!:A1)"},
        {"range to a function of short name", "=SUM(A1:IF(TRUE,B2,C3))", En, "=SUM(A1:IF(TRUE,B2,C3))",
         "=СУММ(A1:ЕСЛИ(ИСТИНА;B2;C3))"},
        {"range to a sheet of short name", "=A1:Bz!C2", En, "=A1:Bz!C2", "=A1:Bz!C2"},
        // Written together, these names would read as whole columns, or as a cell joined to a column.
        {"names that read as columns keep apart from the colon", "=Bz:Итого+Bz : Nzz+A1 : Bz+A1 : C:D", En,
         "=Bz:Итого+Bz : Nzz+A1 : Bz+A1 : C:D", "=Bz:Итого+Bz : Nzz+A1 : Bz+A1 : C:D"},
        // A range of two cells as an operator is not the area A9:Y2 (nor A1:B2 then C3).
        {"cells joined by the range operator keep apart", "=SUM(A9: Y2,A1 :B2:C3,Лист1!A1 : B2,A1:B2:C3)", En,
         "=SUM(A9 : Y2,A1 : B2:C3,Лист1!A1 : B2,A1:B2:C3)", "=СУММ(A9 : Y2;A1 : B2:C3;Лист1!A1 : B2;A1:B2:C3)"},
        {"last cell", "=IV65536", En, "=IV65536", "=IV65536"},
        {"function without arguments", "=ROW()+TRUE()", En, "=ROW()+TRUE()", "=СТРОКА()+ИСТИНА()"},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParseError error;
        Formula f = ParseFormula(c.text, c.read, &error);
        // A fatal assertion: it leaves the whole test, so the rows after a formula that fails to
        // parse are not run.
        ASSERT_TRUE(f.IsValid()) << error.Message << " at " << error.Position;
        EXPECT_EQ(PrintFormula(f, En), c.english);
        EXPECT_EQ(PrintFormula(f, Ru), c.russian);
        // Comparing formulas catches a print that looks plausible but reads differently. If A9 :
        // Y2 were printed without its blanks, it would come back as one area instead of two cells
        // joined by an operator.
        EXPECT_EQ(ParseFormula(PrintFormula(f, Ru), Ru), f);
        EXPECT_EQ(ParseFormula(PrintFormula(f, En), En), f);
    }
}

// Looks at the tokens themselves, since a round trip alone would not notice a value stored wrongly
// but consistently.
TEST(FormulaParserTest, ReferenceTokens) {
    Formula f = ParseFormula("=$F:$F Строки", En);
    ASSERT_TRUE(f.IsValid());
    auto t = f.Tokens();
    // The blank between the reference and the name is an operator here, which is why two operands
    // give three tokens.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].Kind, TokenKind::Reference);
    EXPECT_EQ(t[0].Shape(), RefShape::Columns);
    // Addresses count from zero, so column F is 5.
    EXPECT_EQ(t[0].Range, RangeAddress::Columns(5, 5));
    // Each end of the range carries its own absolute flag, so $F:F would set only the first.
    EXPECT_EQ(t[0].Flags, RefFlags::AbsFirstColumn | RefFlags::AbsLastColumn);
    EXPECT_EQ(t[1].Kind, TokenKind::Name);
    // The token holds an index, and the name's text is looked up in the formula that owns the
    // token.
    EXPECT_EQ(f.String(t[1].Index), "Строки");
    EXPECT_EQ(t[2].Kind, TokenKind::Operator);
    EXPECT_EQ(t[2].Op(), Operator::Intersect);

    Formula g = ParseFormula("='Мой лист'!B$3", En);
    ASSERT_TRUE(g.IsValid());
    const Token& r = g.Tokens()[0];
    EXPECT_EQ(r.Shape(), RefShape::Cell);
    // Row comes first, then column, both from zero: B3 is row 2, column 1.
    EXPECT_EQ(r.Range, RangeAddress::Cell({2, 1}));
    EXPECT_TRUE(r.SheetIsName());
    // The sheet name is stored without its apostrophes; printing puts them back where they are
    // needed.
    EXPECT_EQ(g.String(r.Sheet), "Мой лист");
    // The mask keeps just the first corner's two flags, so this requires an absolute row and a
    // relative column without saying anything about the last corner.
    EXPECT_EQ(r.Flags & (RefFlags::AbsFirstRow | RefFlags::AbsFirstColumn), RefFlags::AbsFirstRow);
}

// A formula that must be refused, with the exact place and wording of the error.
struct ErrorCase {
    const char* name;
    const char* text;
    Notation read;
    // Counted in bytes of UTF-8 from the start of the text, including the equals sign. In
    // =Лист1!+1 the sheet name takes 9 bytes (four letters of 2 and a digit), so the plus after
    // the exclamation mark is at 1 + 9 + 1 = 11.
    size_t position;
    // Compared in full. The wording is Russian even for formulas read in English notation.
    const char* message;
};

TEST(FormulaParserTest, MalformedFormulasSayWhereAndWhy) {
    // Something left open is reported where it was opened, not where the text ran out: =SUM(A1
    // gives 1, the start of the function name. A missing operand is reported at the end instead,
    // so =1+ gives 3.
    const ErrorCase cases[] = {
        {"empty", "", En, 0, "Пустая формула"},
        {"equals alone", "=", En, 1, "Пустая формула"},
        {"unclosed call", "=SUM(A1", En, 1, "Не закрыта скобка функции SUM"},
        {"unclosed parenthesis", "=(1+2", En, 1, "Не закрыта скобка"},
        {"extra parenthesis", "=A1)", En, 3, "Лишняя закрывающая скобка"},
        {"operand missing", "=1+", En, 3, "Неожиданный конец формулы"},
        {"two operands", "=A1 2", En, 4, "Ожидается оператор"},
        {"unclosed text", "=\"abc", En, 1, "Не закрыта кавычка текста"},
        {"row beyond the grid", "=A65537", En, 1,
         "Ссылка за пределами листа (256 столбцов, 65536 строк)"},
        {"column beyond the grid", "=IW1", En, 1,
         "Ссылка за пределами листа (256 столбцов, 65536 строк)"},
        {"apostrophe after a range", "=SUMIF(A$1:A$65536';\"=5\";B$1:B$65536)", Pkg, 18,
         "Не закрыта кавычка имени листа"},
        {"array constant", "={1,2}", En, 1, "Массивы констант в формулах не поддерживаются"},
        {"wrong argument count", "=ROUND(1)", En, 1, "Неверное число аргументов функции ROUND"},
        {"too many arguments", "=IF(1,2,3,4)", En, 1, "Неверное число аргументов функции IF"},
        {"comma in russian", "=A1,5", Ru, 3, "Ожидается оператор"},
        {"comma as separator at top", "=1,5", En, 2, "Ожидается оператор"},
        {"unknown error", "=#FOO!", En, 1, "Неизвестное значение ошибки"},
        {"stray character", "=A1 @ B1", En, 4, "Неожиданный символ \"@\""},
        {"sheet without reference", "=Лист1!+1", En, 11,
         "После имени листа ожидается ссылка или имя"},
        {"unclosed sheet quote", "='Лист1!A1", En, 1, "Не закрыта кавычка имени листа"},
        // A constant beside ":" is no range: 1:1.5 would print as the rows 1:1 and ",5" in Russian.
        {"number before a range colon", "=1:1.5", En, 1, "Ожидается ссылка"},
        {"number after a range colon", "=A1:1.5", En, 4, "Ожидается ссылка"},
        {"numbers on both sides", "=1:1.", En, 1, "Ожидается ссылка"},
        {"a cell joined to a bare column", "=A1:Bz", En, 3, "Неверная ссылка"},
        {"text in a range", "=A1:\"B2\"", En, 4, "Ожидается ссылка"},
        {"boolean in a range", "=TRUE:A1", En, 1, "Ожидается ссылка"},
    };
    // Nested past any formula: refused at the level too many, not by exhausting the stack.
    const std::string Deep = "=" + std::string(300, '(') + "1" + std::string(300, ')');
    // Each level adds the four characters ABS( so the 256th call, the first one past the limit,
    // starts at 1 + 255 * 4 = 1021.
    const std::string DeepCalls = [] {
        std::string Text = "=";
        for (int I = 0; I < 300; ++I)
            Text += "ABS(";
        return Text + "1" + std::string(300, ')');
    }();
    const std::string DeepSigns = "=" + std::string(300, '-') + "1";
    // These rows keep pointers into the three strings above, so the strings must stay alive and
    // unchanged until the last loop has finished.
    const ErrorCase deep[] = {
        {"parentheses nested too deep", Deep.c_str(), En, 1 + 255, "Формула вложена глубже 255 уровней"},
        {"calls nested too deep", DeepCalls.c_str(), En, 1 + 255 * 4, "Формула вложена глубже 255 уровней"},
        {"signs nested too deep", DeepSigns.c_str(), En, 1 + 255, "Формула вложена глубже 255 уровней"},
    };
    std::vector<ErrorCase> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(deep), std::end(deep));
    for (const ErrorCase& c : all) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a message left by an earlier row cannot satisfy a later
        // one.
        ParseError error;
        Formula f = ParseFormula(c.text, c.read, &error);
        EXPECT_FALSE(f.IsValid());
        // A refused formula keeps its source text, and printing returns that text unchanged, so
        // what the user typed is not lost.
        EXPECT_EQ(f.InvalidText(), c.text);
        EXPECT_EQ(PrintFormula(f, En), c.text);
        EXPECT_EQ(error.Message, c.message);
        EXPECT_EQ(error.Position, c.position);
    }
}

TEST(FormulaParserTest, NestingUpToTheLimitReads) {
    // 254 parentheses and a sign: 255 levels.
    const Formula f = ParseFormula("=" + std::string(254, '(') + "-1" + std::string(254, ')'), En);
    ASSERT_TRUE(f.IsValid());
    // Printing must not add a level of its own: at exactly 255 levels, one more pair of
    // parentheses would make this second parse fail.
    EXPECT_EQ(ParseFormula(PrintFormula(f, Ru), Ru), f);
}

TEST(FormulaParserTest, NamesAndIdentifiers) {
    struct Case {
        const char* name;
        // Whether the text can stand in a formula as an identifier without quotes.
        bool plain;
        // Whether the text may be given to a defined name. This is the wider rule: a\b is
        // definable though not plain.
        bool definable;
    };
    // Names that would read as something else are refused by both checks: cells (A1, IV65536), row
    // and column notation (R1C1, R) and booleans in either language.
    const Case cases[] = {
        {"Итого", true, true},       {"РасчетныйЛист", true, true}, {"CALCULATED3", true, true},
        {"Лист1_Итоги", true, true}, {"_x.y", true, true},          {"A1", false, false},
        {"IV65536", false, false},   {"R1C1", false, false},        {"R", false, false},
        {"TRUE", false, false},      {"ИСТИНА", false, false},      {"Мой лист", false, false},
        {"2024", false, false},      {"a\\b", false, true},         {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPlainIdentifier(c.name), c.plain);
        EXPECT_EQ(IsValidDefinedName(c.name), c.definable);
    }
    // Quotes are added only when the name needs them, and an apostrophe inside is doubled.
    EXPECT_EQ(QuoteSheetName("Лист1"), "Лист1");
    EXPECT_EQ(QuoteSheetName("It's"), "'It''s'");
    EXPECT_EQ(QuoteSheetName("Мой лист"), "'Мой лист'");
}

// Shifting moves the parts without a dollar and leaves the others. The result must equal the
// parsed expected text, so its shape and flags have to be normalised too, not just its addresses.
TEST(FormulaParserTest, ShiftMovesRelativeParts) {
    struct Case {
        const char* text;
        int rows;
        int columns;
        const char* expected;
    };
    // In =$A1:A$5 moved down 10 rows, the relative row 1 becomes 11 and passes the fixed row 5.
    // The rows are swapped together with their dollars, giving $A$5:A11. A reference pushed off
    // the sheet becomes #REF! while its neighbours still move.
    const Case cases[] = {
        {"=A1+$A$1+A$1+$A1", 2, 1, "=B3+$A$1+B$1+$A3"},
        {"=SUM(A1:B2)", 3, 0, "=SUM(A4:B5)"},
        {"=SUM($F:$F Строки)", 5, 0, "=SUM($F:$F Строки)"},
        {"=SUM(F:F)", 0, 2, "=SUM(H:H)"},
        {"=SUM(3:3)", 4, 7, "=SUM(7:7)"},
        {"=A1", -1, 0, "=#REF!"},
        {"=A1+B1", 0, -1, "=#REF!+A1"},
        {"=$A1:A$5", 10, 0, "=$A$5:A11"},
        {"=Лист1!B2*2", 1, 1, "=Лист1!C3*2"},
        // Moved onto every row or column: whole columns or rows, as the text reads.
        {"=SUM($A$1:W65535)", 1, 0, "=SUM($A:W)"},
        {"=SUM(Лист1!$A1:IU3)", 0, 1, "=SUM(Лист1!1:3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Formula f = ParseFormula(c.text, En);
        ASSERT_TRUE(f.IsValid());
        // Returns a new formula and takes the row offset before the column offset.
        const Formula Moved = f.Shifted(c.rows, c.columns);
        EXPECT_EQ(PrintFormula(Moved, En), c.expected);
        EXPECT_EQ(Moved, ParseFormula(c.expected, En));
    }
}

// Random formulas: each prints in every notation and reads back to the same tokens.
class FormulaGenerator {
public:
    explicit FormulaGenerator(unsigned Seed) : Rng(Seed) {}

    // Builds a random expression by recursion. Depth falls by one on the way down and zero yields
    // an atom, which bounds the size of the text.
    std::string Expression(int Depth) {
        if (Depth <= 0)
            return Atom();
        // Nine equally likely values: binary operators take two of them and calls take 7 and 8, so
        // these two forms come up twice as often as the others.
        switch (Pick(9)) {
        case 0:
            return "-" + Operand(Depth - 1);
        case 1:
            return Operand(Depth - 1) + "%";
        case 2:
        case 3: {
            static const char* ops[] = {"+", "-",  "*", "/",  "^", "&",
                                        "=", "<>", "<", "<=", ">", ">="};
            return Operand(Depth - 1) + ops[Pick(12)] + Operand(Depth - 1);
        }
        case 4:
            return "(" + Expression(Depth - 1) + ")";
        case 5:
            return Reference() + " " + Reference();
        case 6:
            // The parentheses are required: a bare comma would separate arguments inside a call
            // and be an error outside one.
            return "(" + Reference() + "," + Reference() + ")";
        default:
            return Call(Depth - 1);
        }
    }

private:
    // Advanced by every Pick, so adding or reordering a choice changes all the formulas that
    // follow for the same seed.
    std::mt19937 Rng;

    // Gives 0 to N - 1. N must be positive, since zero would divide by zero.
    int Pick(int N) { return int(Rng() % unsigned(N)); }

    // Parentheses make the operator apply to the whole sub-expression. Without them, (1)+(2)
    // multiplied by (3) would bind the 2 to the 3 first.
    std::string Operand(int Depth) { return "(" + Expression(Depth) + ")"; }

    // Calls a random known function, by its English or Russian name, with commas between
    // arguments. The text is later read in English notation, so that notation has to accept
    // Russian names as well.
    std::string Call(int Depth) {
        const auto all = AllFunctions();
        const FunctionInfo& f = all[size_t(Pick(int(all.size())))];
        // Caps long argument lists at three to keep the formulas small. With MinArgs 1 and MaxArgs
        // 30, count is 1 + Pick(3), that is 1 to 3. This relies on MinArgs not exceeding 3, or
        // Pick would get a range of zero or less.
        const int most = std::min<int>(f.MaxArgs, 3);
        const int count = f.MinArgs + Pick(most - f.MinArgs + 1);
        std::string s = std::string(Pick(2) ? f.English : f.Russian) + "(";
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                s += ",";
            // A lone argument cannot be left out: F() has none.
            if (count == 1 || Pick(8) != 0)
                s += Expression(Depth);
        }
        return s + ")";
    }

    // Writes a cell, an area, whole columns, whole rows or a name, with an optional sheet in
    // front. The corners are drawn independently, so they may come out reversed, and the parser
    // has to order them.
    std::string Reference() {
        static const char* sheets[] = {"",         "",    "Лист1!", "'Мой лист'!",
                                       "'It''s'!", "БК!", "'2 кв'!"};
        std::string s = sheets[Pick(7)];
        auto dollar = [&] { return Pick(2) ? "$" : ""; };
        auto column = [&] { return ColumnLetters(Pick(MaxColumns)); };
        // Rows are written from 1, hence the added one; columns are drawn from zero and turned
        // into letters.
        auto row = [&] { return std::to_string(1 + Pick(MaxRows)); };
        switch (Pick(5)) {
        case 0:
            return s + dollar() + column() + dollar() + row();
        case 1:
            return s + dollar() + column() + dollar() + row() + ":" + dollar() + column() +
                   dollar() + row();
        case 2:
            return s + dollar() + column() + ":" + dollar() + column();
        case 3:
            return s + dollar() + row() + ":" + dollar() + row();
        default: {
            static const char* names[] = {"Итого", "Строки", "CALCULATED3", "РасчетныйЛист",
                                          "_a.b"};
            return s + names[Pick(5)];
        }
        }
    }

    std::string Atom() {
        switch (Pick(6)) {
        case 0: {
            static const char* numbers[] = {
                "0", "1", "2.5", "0.001", "1E+20", "123456789012345", "3.14159"};
            return numbers[Pick(7)];
        }
        case 1: {
            // Separators, a decimal comma, a function name and quotes inside texts: printing must
            // leave them alone when it switches notation.
            static const char* texts[] = {"\"\"",      "\"a;b\"",       "\"1,5\"",
                                          "\"СУММ(\"", "\"\"\"q\"\"\"", "\"'x'\""};
            return texts[Pick(6)];
        }
        case 2:
            return Pick(2) ? "TRUE" : "ЛОЖЬ";
        case 3: {
            static const char* errors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                           "#NAME?", "#NUM!",   "#N/A"};
            return errors[Pick(7)];
        }
        default:
            return Reference();
        }
    }
};

TEST(FormulaParserTest, RandomFormulasRoundTripInEveryNotation) {
    // A fixed seed repeats the same formulas on each run of a build, so a failure can be
    // reproduced.
    FormulaGenerator gen(20240611);
    for (int i = 0; i < 3000; ++i) {
        // Depth cycles through 1 to 4, far below the nesting limit.
        const std::string text = "=" + gen.Expression(1 + i % 4);
        SCOPED_TRACE(text);
        ParseError error;
        const Formula f = ParseFormula(text, En, &error);
        ASSERT_TRUE(f.IsValid()) << error.Message << " at " << error.Position;
        for (const Notation& n : {En, Ru, Pkg}) {
            // Not compared with the generated text, which may hold Russian names or reversed
            // corners that printing rewrites.
            const std::string printed = PrintFormula(f, n);
            const Formula back = ParseFormula(printed, n, &error);
            ASSERT_TRUE(back.IsValid())
                << printed << ": " << error.Message << " at " << error.Position;
            EXPECT_EQ(back, f) << printed;
            // Printing must be stable: once normalised, another parse and print changes nothing.
            EXPECT_EQ(PrintFormula(back, n), printed);
        }
    }
}

} // namespace
} // namespace calc
