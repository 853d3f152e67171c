/*
 * Evaluates worksheet functions and operators one formula at a time and compares each result with
 * an expected value or error. Before a test runs, SetUp fills a new workbook with the same sample
 * sheet. The test then hands a table of formula and result pairs to Check, which goes through Eval
 * to the workbook. Eval also names the cell the formula stands in, since ROW(), COLUMN() and bare
 * ranges depend on it. Expected numbers are worked out from the sample data, so changing one cell
 * in SetUp can alter results in several tests.
 */
#include "FormulaTestSupport.h"

#include <cmath>

namespace calc {
namespace {

struct Case {
    const char* formula;
    Value expected;
};

// A sheet of data the cases read:
//   A: 1, 2, 3, "4", TRUE, (blank), -1.5      B: "abc", "ABC", "a*c", "", "x", (blank)
//   C1: =1/0                                   D: 10..50   E: their names   F: fruit
//   G: 30, 20, 10 (descending)
class FunctionsTest : public ::testing::Test {
protected:
    // Must stay declared before S: members are initialised in declaration order, and S is obtained
    // from Book.
    Workbook Book;
    Sheet& S = Book.AddSheet("Данные");

    // Addresses in braces are zero-based {row, column} pairs, so {6, 0} is A7 while the formulas
    // count rows from one.
    void SetUp() override {
        const Value a[] = {Num(1), Num(2), Num(3), Str("4"), Bool(true), Value(), Num(-1.5)};
        const Value b[] = {Str("abc"), Str("ABC"), Str("a*c"), Str(""), Str("x")};
        for (int i = 0; i < 7; ++i)
            S.SetValue({i, 0}, a[i]);
        // Only five rows are written, so B6 stays blank while B4 holds an empty text.
        // COUNTA(B1:B6) is 5 because it counts B4, and COUNTBLANK gives 2 because it takes both.
        for (int i = 0; i < 5; ++i)
            S.SetValue({i, 1}, b[i]);
        S.SetFormula(At("C1"), "=1/0");
        const char* names[] = {"десять", "двадцать", "тридцать", "сорок", "пятьдесят"};
        const char* fruit[] = {"яблоко", "банан", "вишня", "груша", "дыня"};
        // Column D must stay ascending for the approximate MATCH and VLOOKUP cases, and E must
        // stand right of it to be column 2 of D1:E5. The fruit in F are not sorted, so they are
        // looked up by exact match only.
        for (int i = 0; i < 5; ++i) {
            S.SetValue({i, 3}, Num(10.0 * (i + 1)));
            S.SetValue({i, 4}, Str(names[i]));
            S.SetValue({i, 5}, Str(fruit[i]));
        }
        for (int i = 0; i < 3; ++i)
            S.SetValue({i, 6}, Num(30.0 - 10 * i));
    }

    // The formula's value standing in H10.
    Value Eval(const char* Text, const char* Cell = "H10",
               const Notation& N = Notation::English()) {
        // The cell decides what ROW() and COLUMN() return (10 and 8 for H10) and which cell a bare
        // range such as A1:A3 yields. Column H holds no sample data.
        return Book.Evaluate(Text, S.Id(), At(Cell), N);
    }

    // A mismatch does not stop the loop, and the trace adds the formula's text to the failure
    // message. Cases run with Eval's defaults, so they are written in English notation even after
    // a test changes the workbook's locale.
    void Check(std::initializer_list<Case> Cases) {
        for (const Case& c : Cases) {
            SCOPED_TRACE(c.formula);
            EXPECT_EQ(Eval(c.formula), c.expected);
        }
    }
};

// Variadic because the preprocessor splits arguments at the commas inside braces; __VA_ARGS__
// joins them again into one initializer list.
#define CHECK_CASES(...) Check({__VA_ARGS__})

const Value Div0 = Err(ErrorValue::Div0);
const Value VALUE = Err(ErrorValue::Value);
const Value NA = Err(ErrorValue::NA);
const Value REF = Err(ErrorValue::Ref);
const Value NUM = Err(ErrorValue::Num);
const Value NAME = Err(ErrorValue::Name);
// NULL is a standard macro, so that spelling is not available for this constant.
const Value NUL = Err(ErrorValue::Null);

// SUM(A1:A7) is 1+2+3-1.5 = 4.5 and AVERAGE divides it by the four numbers, giving 1.125; the text
// "4" and TRUE are skipped. With no numbers at all MAX gives 0 but AVERAGE gives #DIV/0!. SUM
// passes on an error in its range, while COUNT skips it. SUM(0.1,0.2,-0.3) must be 0 although
// plain double addition leaves about 5.6E-17. SUMPRODUCT is 10*30+20*40 = 1100 and needs ranges of
// equal size.
TEST_F(FunctionsTest, Aggregates) {
    CHECK_CASES(
        // In ranges numbers only; given directly Booleans and number texts too.
        {"=SUM(A1:A7)", Num(4.5)}, {"=SUM(1,\"2\",TRUE)", Num(4)}, {"=SUM(\"x\")", VALUE},
        {"=SUM(A1:A3,C1)", Div0}, {"=SUM(0.1,0.2,-0.3)", Num(0)}, {"=SUM(A:A)", Num(4.5)},
        {"=SUM(A6)", Num(0)}, {"=SUM(A1:A2,A3)", Num(6)}, {"=PRODUCT(A1:A3)", Num(6)},
        {"=PRODUCT(A6)", Num(0)}, {"=MIN(A1:A7)", Num(-1.5)}, {"=MAX(A1:A7)", Num(3)},
        {"=MAX(B1:B5)", Num(0)}, {"=MIN(5,\"3\")", Num(3)}, {"=AVERAGE(A1:A3)", Num(2)},
        {"=AVERAGE(B1:B5)", Div0}, {"=AVERAGE(A1:A7)", Num(1.125)}, {"=COUNT(A1:A7)", Num(4)},
        {"=COUNT(1,\"2\",\"x\",TRUE)", Num(3)}, {"=COUNT(C1,A1)", Num(1)},
        {"=COUNTA(A1:A7)", Num(6)}, {"=COUNTA(B1:B6)", Num(5)}, {"=COUNTA(C1)", Num(1)},
        {"=COUNTBLANK(B1:B6)", Num(2)}, {"=COUNTBLANK(A:A)", Num(65536 - 6)},
        {"=SUMPRODUCT(D1:D2,D3:D4)", Num(1100)}, {"=SUMPRODUCT(D1:D2,D1:D3)", VALUE});
}

// Three similar criteria differ on B1:B6: "" matches the empty text and the blank cell (2), "="
// only the blank (1), "<>" everything but the blank (5). An ordering criterion does not read text
// as a number, so ">=2" finds 2 and 3 but not "4". "<>0" matches blanks too, hence 65536 for a
// whole column. A sum range given as D1 is stretched to the size of the criteria range, so rows 1
// and 2 add 10+20 = 30.
TEST_F(FunctionsTest, CountIfAndSumIf) {
    CHECK_CASES({"=COUNTIF(A1:A7,\">0\")", Num(3)},
                // Equality with a number also matches the text "4".
                {"=COUNTIF(A1:A7,4)", Num(1)}, {"=COUNTIF(A1:A7,\"4\")", Num(1)},
                {"=COUNTIF(A1:A7,\"<=2\")", Num(3)}, {"=COUNTIF(A1:A7,TRUE)", Num(1)},
                {"=COUNTIF(B1:B6,\"abc\")", Num(2)}, {"=COUNTIF(B1:B6,\"a*\")", Num(3)},
                {"=COUNTIF(B1:B6,\"a~*c\")", Num(1)}, {"=COUNTIF(B1:B6,\"?b?\")", Num(2)},
                {"=COUNTIF(B1:B6,\"<>abc\")", Num(4)}, {"=COUNTIF(B1:B6,\"\")", Num(2)},
                {"=COUNTIF(B1:B6,\"=\")", Num(1)}, {"=COUNTIF(B1:B6,\"<>\")", Num(5)},
                {"=COUNTIF(A:A,\"<>0\")", Num(65536)}, {"=COUNTIF(A:A,\">=2\")", Num(2)},
                {"=COUNTIF(F1:F5,\">в\")", Num(4)}, {"=COUNTIF(C1:C2,\"#DIV/0!\")", Num(1)},
                {"=COUNTIF(D1:D5,\">\"&D2)", Num(3)}, {"=SUMIF(A1:A7,\">1\")", Num(5)},
                {"=SUMIF(B1:B3,\"abc\",A1:A3)", Num(3)}, {"=SUMIF(B1:B6,\"<>abc\",A1:A6)", Num(3)},
                {"=SUMIF(A:A,\"<>0\",D:D)", Num(150)}, {"=SUMIF(B1:B3,\"abc\",D1)", Num(30)},
                {"=SUMIF(D1:D5,\">25\")", Num(120)}, {"=SUMIF(A1:A3,\">0\",C1:C3)", Div0},
                {"=SUMIF(1,\">0\")", VALUE});
}

// Halves go away from zero, and rounding works on the decimal value the user sees, not on the
// stored double. 1.005 is stored slightly below itself yet must give 1.01; 0.1+0.2 is stored
// slightly above 0.3 yet ROUNDUP must not reach 0.4. A fractional digit count is cut, so 0.9 means
// 0. INT goes down and TRUNC toward zero: -1.5 gives -2 and -1.
TEST_F(FunctionsTest, Rounding) {
    CHECK_CASES({"=ROUND(2.5,0)", Num(3)}, {"=ROUND(-2.5,0)", Num(-3)}, {"=ROUND(0.5,0)", Num(1)},
                {"=ROUND(1.005,2)", Num(1.01)}, {"=ROUND(-1.005,2)", Num(-1.01)},
                {"=ROUND(2.675,2)", Num(2.68)}, {"=ROUND(1234.5,-2)", Num(1200)},
                {"=ROUND(1250,-2)", Num(1300)}, {"=ROUND(1.5,0.9)", Num(2)},
                {"=ROUND(123456789.123456,3)", Num(123456789.123)}, {"=ROUND(\"x\",1)", VALUE},
                {"=ROUNDUP(1.201,2)", Num(1.21)}, {"=ROUNDUP(-1.201,2)", Num(-1.21)},
                {"=ROUNDUP(0.1+0.2,1)", Num(0.3)}, {"=ROUNDUP(3.2,0)", Num(4)},
                {"=ROUNDDOWN(1.299,2)", Num(1.29)}, {"=ROUNDDOWN(-1.299,2)", Num(-1.29)},
                {"=ROUNDDOWN(0.3,1)", Num(0.3)}, {"=ROUNDDOWN(1299,-2)", Num(1200)},
                {"=INT(-1.5)", Num(-2)}, {"=INT(1.9)", Num(1)}, {"=INT(-2)", Num(-2)},
                {"=TRUNC(-1.5)", Num(-1)}, {"=TRUNC(1.259,2)", Num(1.25)});
}

// MOD takes the divisor's sign, as x-y*INT(x/y): -3-2*(-2) = 1 and 3-(-2)*(-2) = -1. Operator
// binding differs from common mathematics: powers group from the left, so 2^3^2 is 8^2 = 64, and
// unary minus binds tighter than ^, so -2^2 is 4. A result beyond the range of a double, such as
// 10^400, is #NUM!. Unary plus leaves text alone but turns a blank into 0.
TEST_F(FunctionsTest, Arithmetic) {
    CHECK_CASES({"=MOD(-3,2)", Num(1)}, {"=MOD(3,-2)", Num(-1)}, {"=MOD(5.5,2)", Num(1.5)},
                {"=MOD(-3,-2)", Num(-1)}, {"=MOD(6,3)", Num(0)}, {"=MOD(1,0)", Div0},
                {"=POWER(2,10)", Num(1024)}, {"=POWER(0,0)", NUM}, {"=POWER(0,-1)", Div0},
                {"=POWER(-8,1/3)", NUM}, {"=2^0.5", Num(std::sqrt(2.0))}, {"=2^3^2", Num(64)},
                {"=-2^2", Num(4)}, {"=10^400", NUM}, {"=SQRT(16)", Num(4)}, {"=SQRT(-1)", NUM},
                {"=ABS(-3)", Num(3)}, {"=SIGN(-0.5)", Num(-1)}, {"=SIGN(0)", Num(0)},
                {"=SIGN(A6)", Num(0)}, {"=1/0", Div0}, {"=\"a\"+1", VALUE}, {"=\"2\"+1", Num(3)},
                {"=TRUE+1", Num(2)}, {"=A6+1", Num(1)}, {"=A4*2", Num(8)}, {"=-A1", Num(-1)},
                {"=50%", Num(0.5)}, {"=0.3-0.1-0.2", Num(0)}, {"=#N/A+1", NA}, {"=1+C1", Div0},
                {"=C1&\"x\"", Div0}, {"=+B1", Str("abc")}, {"=+A6", Num(0)});
}

// Across types any number sorts below any text, and any text below a Boolean. Comparison does not
// convert text to a number, so "10"=10 is false although "2"+1 is 3. A blank equals the empty
// text, 0 and FALSE alike. The letter "ё" must sort between "е" and "ж", which its character code
// would not give.
TEST_F(FunctionsTest, Comparisons) {
    CHECK_CASES({"=0.1+0.2=0.3", Bool(true)}, {"=\"a\"<\"b\"", Bool(true)},
                {"=\"A\"=\"a\"", Bool(true)}, {"=1<\"a\"", Bool(true)}, {"=\"a\"<TRUE", Bool(true)},
                {"=\"я\">\"е\"", Bool(true)}, {"=\"ё\"<\"ж\"", Bool(true)},
                {"=A6=\"\"", Bool(true)}, {"=A6=0", Bool(true)}, {"=A6=FALSE", Bool(true)},
                {"=A1<>A2", Bool(true)}, {"=2>=2", Bool(true)}, {"=\"10\"=10", Bool(false)},
                {"=C1=1", Div0});
}

// An argument left out and one left empty differ: IF(0,"y") gives FALSE, but IF(FALSE,1,) gives 0.
// The branch not taken must not bring in its error, as in IF(1,1,1/0). IF and CHOOSE can hand back
// a whole range, so SUM around them adds 10+20 = 30. AND skips text in a range, but a range of
// nothing but text is #VALUE!.
TEST_F(FunctionsTest, Logical) {
    CHECK_CASES({"=IF(1,\"y\",\"n\")", Str("y")}, {"=IF(0,\"y\")", Bool(false)},
                {"=IF(TRUE,,1)", Num(0)}, {"=IF(FALSE,1,)", Num(0)}, {"=IF(\"abc\",1,2)", VALUE},
                {"=IF(C1,1,2)", Div0}, {"=IF(\"TRUE\",1,2)", Num(1)}, {"=IF(A6,1,2)", Num(2)},
                {"=IF(1,1,1/0)", Num(1)}, {"=SUM(IF(1,D1:D2,D3))", Num(30)},
                {"=AND(TRUE,1)", Bool(true)}, {"=AND(A1:A3)", Bool(true)},
                {"=AND(A1:A7,0)", Bool(false)}, {"=AND(B1:B2)", VALUE}, {"=AND(\"abc\")", VALUE},
                {"=AND(C1,TRUE)", Div0}, {"=OR(0,FALSE)", Bool(false)}, {"=OR(A6:A7)", Bool(true)},
                {"=OR(\"TRUE\")", Bool(true)}, {"=NOT(0)", Bool(true)}, {"=NOT(\"x\")", VALUE},
                {"=NOT(A1)", Bool(false)}, {"=CHOOSE(2,\"a\",\"b\")", Str("b")},
                {"=CHOOSE(3,\"a\",\"b\")", VALUE}, {"=SUM(CHOOSE(1,D1:D5,E1))", Num(150)},
                {"=TRUE()", Bool(true)}, {"=FALSE()", Bool(false)});
}

// ISERROR(A1:A3) is true because a bare range read from H10 has no cell in row 10 and becomes
// #VALUE!. IFERROR turns a blank into 0. An unknown function or name gives #NAME?, an unknown
// sheet #REF!.
TEST_F(FunctionsTest, Information) {
    CHECK_CASES(
        {"=ISERROR(C1)", Bool(true)}, {"=ISERROR(1)", Bool(false)}, {"=ISERROR(A1:A3)", Bool(true)},
        {"=IFERROR(C1,\"e\")", Str("e")}, {"=IFERROR(5,\"e\")", Num(5)}, {"=IFERROR(A6,1)", Num(0)},
        {"=IFERROR(1/0,)", Num(0)}, {"=ISBLANK(A6)", Bool(true)}, {"=ISBLANK(B4)", Bool(false)},
        {"=ISBLANK(\"\")", Bool(false)}, {"=ISNA(NA())", Bool(true)}, {"=ISNA(C1)", Bool(false)},
        {"=ISNUMBER(A4)", Bool(false)}, {"=ISNUMBER(A1)", Bool(true)}, {"=ISTEXT(A4)", Bool(true)},
        {"=FOO(1)", NAME}, {"=Неизвестно", NAME}, {"='Нет листа'!A1", REF});
}

// Numbers become text with at most 15 significant digits. "&" binds looser than "+", so
// "a"&0.1+0.2 joins "a" with 0.3, while the bracketed form tries to add to a text. LEFT without a
// count takes one letter, but with an empty count takes none. Lengths and positions count letters,
// not bytes. In VALUE a thousands comma needs three digits after it, so "1,00" fails.
TEST_F(FunctionsTest, Text) {
    CHECK_CASES(
        {"=CONCATENATE(\"a\",1.5,TRUE)", Str("a1.5TRUE")}, {"=CONCATENATE(A6,\"x\")", Str("x")},
        {"=\"a\"&1/3", Str("a0.333333333333333")}, {"=\"a\"&1E+20", Str("a1E+20")},
        {"=\"a\"&123456789012345678", Str("a1.23456789012346E+17")},
        {"=\"a\"&0.1+0.2", Str("a0.3")}, {"=(\"a\"&0.1)+0.2", VALUE}, {"=CONCATENATE(C1)", Div0},
        {"=CONCATENATE(\"=\",D1)", Str("=10")}, {"=LEFT(\"Привет\",3)", Str("При")},
        {"=LEFT(\"abc\")", Str("a")}, {"=LEFT(\"abc\",-1)", VALUE}, {"=LEFT(\"abc\",)", Str("")},
        {"=RIGHT(\"Привет\",2)", Str("ет")}, {"=RIGHT(\"ab\",5)", Str("ab")},
        {"=MID(\"Привет\",2,3)", Str("рив")}, {"=MID(\"abc\",5,1)", Str("")},
        {"=MID(\"abc\",0,1)", VALUE}, {"=LEN(\"Привет\")", Num(6)}, {"=LEN(12.5)", Num(4)},
        {"=TRIM(\"  a   b \")", Str("a b")}, {"=UPPER(\"привет ё\")", Str("ПРИВЕТ Ё")},
        {"=LOWER(\"ABC\")", Str("abc")}, {"=VALUE(\"1.5\")", Num(1.5)},
        {"=VALUE(\" 12 \")", Num(12)}, {"=VALUE(\"50%\")", Num(0.5)},
        {"=VALUE(\"1,000\")", Num(1000)}, {"=VALUE(\"1,00\")", VALUE}, {"=VALUE(\"(7)\")", Num(-7)},
        {"=VALUE(\"abc\")", VALUE}, {"=VALUE(A6)", Num(0)}, {"=VALUE(TRUE)", VALUE});
}

// The second section of a format supplies its own sign, so -1.5 shows as (1.5) with no minus. A
// comma after the last digit divides by 1000: 1234567 becomes 1,235. The letter m means months,
// but minutes after h. Text goes through a number format unchanged unless it reads as a number, as
// "5" does.
TEST_F(FunctionsTest, TextFormats) {
    CHECK_CASES(
        {"=TEXT(1234.567,\"#,##0.00\")", Str("1,234.57")}, {"=TEXT(0.5,\"0%\")", Str("50%")},
        {"=TEXT(5,\"000\")", Str("005")}, {"=TEXT(-1.5,\"0.0;(0.0)\")", Str("(1.5)")},
        {"=TEXT(-1.5,\"0.0\")", Str("-1.5")}, {"=TEXT(0,\"0;-0;\"\"zero\"\"\")", Str("zero")},
        {"=TEXT(1.5,\"General\")", Str("1.5")}, {"=TEXT(12345,\"0.00E+00\")", Str("1.23E+04")},
        {"=TEXT(0.00012,\"0.0E+0\")", Str("1.2E-4")}, {"=TEXT(1.25,\"#.#\")", Str("1.3")},
        {"=TEXT(2,\"#.##\")", Str("2.")}, {"=TEXT(1234567,\"#,##0,\")", Str("1,235")},
        {"=TEXT(3.5,\"\\$0.00\")", Str("$3.50")},
        {"=TEXT(45000,\"dd.mm.yyyy\")", Str("15.03.2023")},
        {"=TEXT(45000.75,\"d/m/yy h:mm\")", Str("15/3/23 18:00")},
        {"=TEXT(0.75,\"hh:mm:ss AM/PM\")", Str("06:00:00 PM")},
        {"=TEXT(45000,\"mmmm\")", Str("March")}, {"=TEXT(\"abc\",\"0.00\")", Str("abc")},
        {"=TEXT(\"abc\",\"[Red]@!\")", Str("abc!")}, {"=TEXT(\"5\",\"0.00\")", Str("5.00")},
        {"=TEXT(C1,\"0\")", Div0});
}

// INDEX gives a reference, so it can end a range: D1:INDEX(D1:D5,3) is D1:D3, summing to 60. Row 0
// means the whole column, and in a one-row range the single index counts columns. MATCH without a
// type finds the last value not above 35, which is 30; type -1 needs descending data and finds 30
// for 25. A VLOOKUP column past the table is #REF!, but column 0 is #VALUE!.
TEST_F(FunctionsTest, References) {
    CHECK_CASES(
        {"=ROW()", Num(10)}, {"=ROW(C5)", Num(5)}, {"=COLUMN(C5)", Num(3)}, {"=COLUMN()", Num(8)},
        {"=ROW(A:A)", Num(1)}, {"=ROWS(A1:B3)", Num(3)}, {"=COLUMNS(A1:B3)", Num(2)},
        {"=ROWS(5)", Num(1)}, {"=ROW(1)", VALUE}, {"=INDEX(D1:D5,3)", Num(30)},
        {"=INDEX(D1:E5,2,2)", Str("двадцать")}, {"=INDEX(D1:D5,6)", REF},
        {"=INDEX(D1:D5,-1)", VALUE}, {"=SUM(INDEX(D1:E5,0,1))", Num(150)},
        {"=INDEX(D1:H1,3)", Str("яблоко")}, {"=INDEX(7,1)", Num(7)}, {"=INDEX(A6:A7,1)", Num(0)},
        {"=SUM(D1:INDEX(D1:D5,3))", Num(60)}, {"=MATCH(30,D1:D5,0)", Num(3)},
        {"=MATCH(35,D1:D5)", Num(3)}, {"=MATCH(5,D1:D5)", NA}, {"=MATCH(99,D1:D5)", Num(5)},
        {"=MATCH(\"ВИШНЯ\",F1:F5,0)", Num(3)}, {"=MATCH(\"г*\",F1:F5,0)", Num(4)},
        {"=MATCH(25,G1:G3,-1)", Num(1)}, {"=MATCH(10,G1:G3,-1)", Num(3)},
        {"=MATCH(40,G1:G3,-1)", NA}, {"=MATCH(A6,D1:D5,0)", NA}, {"=MATCH(1,D1:E2,0)", NA},
        {"=MATCH(\"десять\",D1:H1,0)", Num(2)}, {"=VLOOKUP(30,D1:E5,2,FALSE)", Str("тридцать")},
        {"=VLOOKUP(35,D1:E5,2)", Str("тридцать")}, {"=VLOOKUP(35,D1:E5,2,FALSE)", NA},
        {"=VLOOKUP(30,D1:E5,3)", REF}, {"=VLOOKUP(30,D1:E5,0)", VALUE},
        {"=VLOOKUP(30,D:E,2,0)", Str("тридцать")}, {"=VLOOKUP(1,A1:B7,2,0)", Str("abc")},
        {"=VLOOKUP(-1.5,A7:C7,3,0)", Num(0)}, {"=VLOOKUP(C1,D1:E5,2)", Div0});
}

TEST_F(FunctionsTest, ReferenceOperators) {
    // A range in a cell's formula reads the cell of the formula's row or column.
    EXPECT_EQ(Eval("=A1:A3", "H2"), Num(2));
    // Row 9 lies outside A1:A3, so there is no cell to pick.
    EXPECT_EQ(Eval("=A1:A3", "H9"), VALUE);
    EXPECT_EQ(Eval("=D1:H1", "E9"), Str("десять"));
    EXPECT_EQ(Eval("=A:A", "H3"), Num(3));
    // A space intersects, a comma inside brackets unites and a second colon widens. D1:E3 and
    // D2:F5 share D2:E3, whose numbers are 20+30 = 50; D1:D2:D4 is D1:D4, or 100. Ranges with
    // nothing in common give #NULL!.
    CHECK_CASES({"=SUM(D1:E3 E2:F5)", Num(0)}, {"=SUM(D1:E3 D2:F5)", Num(50)},
                {"=SUM((D1:D2,D4))", Num(70)}, {"=D1:D2 F5:F6", NUL}, {"=SUM(D1:D2 D2)", Num(20)},
                {"=SUM(D1:D2:D4)", Num(100)}, {"=SUM(Данные!D1:D2)", Num(30)},
                {"=COUNT((D1:D2,D4))", Num(3)});
}

TEST_F(FunctionsTest, RussianNotationAndLocale) {
    // Notation changes the function names, the argument separator and the decimal mark of the
    // formula itself: 10+20+1.5 = 31.5.
    EXPECT_EQ(Eval("=СУММ(D1:D2;1,5)", "H10", Notation::Russian()), Num(31.5));
    EXPECT_EQ(Eval("=ЕСЛИ(ИЛИ(A1>0;И(D1>0;G1>0));1;0)", "H10", Notation::Russian()), Num(1));
    // The locale governs how values turn into text and back, apart from the notation formulas are
    // written in. It stays set for the cases below, which remain in English notation.
    Book.SetLocale(Locale::Russian());
    // The expected "1 234,50" is written as two literals because a hex escape takes in every hex
    // digit after it, and "\xA0" would otherwise swallow the digits 234. The criterion "<=1,5" is
    // read as 1.5 and matches 1 and -1.5.
    CHECK_CASES({"=CONCATENATE(1.5)", Str("1,5")}, {"=TRUE&\"\"", Str("ИСТИНА")},
                {"=TEXT(1234.5,\"# ##0,00\")", Str("1\xC2\xA0"
                                                   "234,50")},
                {"=VALUE(\"1,5\")", Num(1.5)}, {"=\"1,5\"*2", Num(3)},
                {"=COUNTIF(A1:A7,\"<=1,5\")", Num(2)},
                {"=TEXT(45000,\"ДД.ММ.ГГГГ\")", Str("15.03.2023")},
                {"=TEXT(45000,\"ММММ\")", Str("Март")}, {"=#DIV/0!&\"\"", Div0});
}

} // namespace
} // namespace calc
