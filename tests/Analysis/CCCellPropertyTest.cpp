/*
 * Checks how cell values are turned into display text, how formats and the records holding them
 * travel through XML, and how those records are bound to cells. Most tests run a table of cases,
 * each named through SCOPED_TRACE so that a failure points to its row. The tests built on
 * FormatTest share the global FormatSettings object, which supplies a new format's defaults, so it
 * must be set before the format is created. The binding tests use cell lists instead: lookup goes
 * by cell pointer, and copying between sheets pairs old and new cells by position.
 */
#include "Analysis/CCCellProperty_Object.h"

#include "Analysis/CCErrors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/xml/Xmlutils.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Every test starts from the Russian regional settings and leaves them so.
class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFormatSettings(); }
    // Some tests write through the reference that FormatSettings() returns. GoogleTest runs
    // TearDown even after a fatal assertion, so a changed separator or currency does not reach the
    // tests that follow.
    void TearDown() override { ResetFormatSettings(); }
};

// ---- FormatString ----------------------------------------------------------------

struct FormatCase {
    const char* name;
    // 0 is general, 1 number, 2 money, 3 text and 4 percent, the order that the TypeNames test
    // fixes.
    int type;
    // Number of decimal places; -1 keeps the fraction as it was written instead of rounding it.
    int digits;
    // Asks for grouping by thousands in number and percent formats. Money is grouped even when
    // this is false: "1500" becomes "1 500,00 р.".
    bool splitter;
    // Where the money suffix goes: 0 before the amount, 1 after it, 2 before with a blank, 3 after
    // with a blank. Another value, such as 9, acts like 1. Number and percent ignore it.
    int sufixFormat;
    const char* value;
    const char* expected;
};

// Sets the same currency text for each case, so the number and percent rows also prove that it
// stays out of their results.
void Check(const FormatCase& c, const std::string& Dot = ",") {
    SCOPED_TRACE(c.name);
    TCCCellPropertyFormat F;
    F.SetPropertyType(c.type);
    F.SetDigitCount(c.digits);
    F.SetSplitter(c.splitter);
    F.SetSufix("р.");
    F.SetSufixFormat(c.sufixFormat);
    F.SetDot(Dot);
    EXPECT_EQ(F.FormatString(c.value), c.expected) << "value " << c.value;
}

// Rounding must carry through the fraction: 0.0996 to one place gives 0,1, and 9.996 to two places
// gives 10,00. Grouping comes after the carry, so 999.5 without places becomes "1 000". The
// twenty-digit fraction has to come back digit for digit, which a double could not do. With -1
// places a number that has no separator still gets ",0".
TEST_F(FormatTest, NumberFormats) {
    const FormatCase Cases[] = {
        {"grouped", 1, 2, true, 3, "1234.5678", "1 234,57"},
        {"not grouped", 1, 2, false, 3, "1234.5678", "1234,57"},
        {"carry into the integer part", 1, 2, false, 3, "9.996", "10,00"},
        {"carry out of one place", 1, 1, false, 3, "0.0996", "0,1"},
        {"leading zeros, fraction kept", 1, -1, false, 3, "007.5", "7,5"},
        {"no separator, two places", 1, 2, false, 3, "1234", "1234,00"},
        {"no separator, no places", 1, 0, false, 3, "1234", "1234"},
        {"no separator, fraction kept", 1, -1, false, 3, "1234", "1234,0"},
        {"no separator, fraction kept, grouped", 1, -1, true, 3, "-1234", "-1 234,0"},
        {"comma as separator", 1, 2, false, 3, "1234,5", "1234,50"},
        {"blanks removed first", 1, 1, false, 3, "1 000.5", "1000,5"},
        {"half rounds up", 1, 0, false, 3, "2.5", "3"},
        {"below half rounds down", 1, 0, false, 3, "2.4999", "2"},
        {"zero places carry", 1, 0, true, 3, "999.5", "1 000"},
        {"more places than digits", 1, 5, false, 3, "0.5", "0,50000"},
        {"long fraction kept", 1, -1, false, 3, "1.12345678901234567890", "1,12345678901234567890"},
        {"seven digits grouped", 1, 0, true, 3, "1234567", "1 234 567"},
        {"three digits not grouped", 1, 0, true, 3, "123", "123"},
        {"plus sign", 1, 2, false, 3, "+5", "5,00"},
        {"empty", 1, 2, false, 3, "", ""},
    };
    for (const FormatCase& c : Cases)
        Check(c);
}

// Percent moves the separator two digits to the right before rounding or grouping: 0.12345 with
// its fraction kept gives 12,345%, and 12.5 gives "1 250%". When nothing is left after the shift,
// percent shows no fraction at all ("1" gives "100%"), while money in the same setting shows ",0".
TEST_F(FormatTest, PercentAndMoney) {
    const FormatCase Cases[] = {
        {"percent", 4, 2, false, 3, "0.1234", "12,34%"},
        {"percent of one", 4, 2, false, 3, "1", "100,00%"},
        {"percent, no places", 4, 0, false, 3, "0.5", "50%"},
        {"percent, fraction kept", 4, -1, false, 3, "0.12345", "12,345%"},
        {"percent without a separator, fraction kept", 4, -1, false, 3, "1", "100%"},
        {"money without a separator, fraction kept", 2, -1, false, 3, "1500", "1 500,0 р."},
        {"percent grouped", 4, 0, true, 3, "12.5", "1 250%"},
        {"money, suffix after a blank", 2, 2, false, 3, "1500", "1 500,00 р."},
        {"money, prefix", 2, 2, false, 0, "1500", "р.1 500,00"},
        {"money, suffix", 2, 2, false, 1, "1500", "1 500,00р."},
        {"money, prefix and blank", 2, 2, false, 2, "1500", "р. 1 500,00"},
        {"money, unknown placement", 2, 2, false, 9, "1500", "1 500,00р."},
    };
    for (const FormatCase& c : Cases)
        Check(c);
}

// The sign is handled apart from the digits. It stands before a currency prefix, does not count
// towards a group of three ("-123" gets no blank), and is dropped when the result is zero, as with
// -0.001 to two places. The last row needs care: the magnitude of the smallest 64-bit number does
// not fit the positive range, so it cannot simply be negated in a signed type.
TEST_F(FormatTest, NegativeAmountsLeadWithTheMinus) {
    const FormatCase Cases[] = {
        {"number", 1, 2, true, 3, "-1234.5", "-1 234,50"},
        {"three digits, no blank after the sign", 1, 0, true, 3, "-123", "-123"},
        {"carry", 1, 2, false, 3, "-9.996", "-10,00"},
        {"half rounds away from zero", 1, 0, false, 3, "-2.5", "-3"},
        {"rounds to zero", 1, 2, false, 3, "-0.001", "0,00"},
        {"zero kept as it is", 1, -1, false, 3, "-0.0", "0,0"},
        {"money, suffix", 2, 2, false, 3, "-1500", "-1 500,00 р."},
        {"money, prefix", 2, 2, false, 0, "-1500", "-р.1 500,00"},
        {"percent", 4, 2, false, 3, "-0.1234", "-12,34%"},
        {"smallest 64-bit number", 1, 0, false, 3, "-9223372036854775808", "-9223372036854775808"},
    };
    for (const FormatCase& c : Cases)
        Check(c);
}

// A rejected value is replaced by one hash for each character of the original text. Blanks are
// included although parsing drops them, so " 5 ." gives four, and "сто" gives three although it
// takes six bytes in UTF-8. The limit is the signed 64-bit range after scaling and rounding:
// 9223372036854775807.5 rounds up past it, and 92233720368547758.08 exceeds it by one once
// multiplied by 100.
TEST_F(FormatTest, TextThatIsNoAmountGivesHashes) {
    const FormatCase Cases[] = {
        {"letter inside", 1, 2, false, 3, "12a.5", "#####"},
        {"no integer part", 1, 2, false, 3, ".5", "##"},
        {"no fraction part", 1, 2, false, 3, "5.", "##"},
        {"blanks count", 1, 2, false, 3, " 5 .", "####"},
        {"Cyrillic counts by characters", 2, 2, false, 3, "сто", "###"},
        {"sign in the fraction", 1, 2, false, 3, "1.-5", "####"},
        {"two signs", 1, 2, false, 3, "--5", "###"},
        {"hexadecimal", 1, 2, false, 3, "$FF", "###"},
        {"too large", 1, 0, false, 3, "9223372036854775808", "###################"},
        {"carry past the largest", 1, 0, false, 3, "9223372036854775807.5",
         "#####################"},
        {"percent past the largest", 4, 0, false, 3, "92233720368547758.08",
         "####################"},
    };
    for (const FormatCase& c : Cases)
        Check(c);
}

TEST_F(FormatTest, GeneralTextAndUnknownTypesKeepTheValue) {
    // 5 and -1 lie outside the known types and behave like general and text. The first three
    // values would give hashes as a number, and 1234.5678 would be rounded, so an unchanged result
    // shows that no parsing took place.
    for (int Type : {0, 3, 5, -1}) {
        for (const char* Value : {"12a.5", ".5", "5.", "1234.5678", "-1"}) {
            SCOPED_TRACE(std::to_string(Type) + " " + Value);
            TCCCellPropertyFormat F;
            F.SetPropertyType(Type);
            EXPECT_EQ(F.FormatString(Value), Value);
        }
    }
}

// The input may use a point or a comma, and the configured mark replaces either one. The mark need
// not be one that the parser accepts by default, as the slash shows.
TEST_F(FormatTest, DotIsWrittenWhateverTheInputUsed) {
    Check({"slash as mark", 1, 2, true, 3, "1234.5678", "1 234/57"}, "/");
    Check({"point as mark", 2, 2, false, 3, "1234,5", "1 234.50 р."}, ".");
}

TEST_F(FormatTest, WithoutSeparatorInTheTextTheUsersOneSplits) {
    // The text below has neither point nor comma, so the regional separator is what splits it into
    // 12 and 345; two places then round 345 to 35.
    FormatSettings().DecimalSeparator = '/';
    TCCCellPropertyFormat F;
    F.SetPropertyType(1);
    F.SetDigitCount(2);
    // A format created after the change above would take the slash as its own mark. Setting the
    // comma keeps the separator used for reading distinct from the one used for writing.
    F.SetDot(",");
    EXPECT_EQ(F.FormatString("12/345"), "12,35");
}

TEST_F(FormatTest, DefaultsComeFromTheRegionalSettings) {
    {
        TCCCellPropertyFormat F;
        EXPECT_EQ(F.PropertyType(), 0);
        EXPECT_EQ(F.DigitCount(), 2);
        EXPECT_EQ(F.Dot(), ",");
        EXPECT_FALSE(F.Splitter());
        EXPECT_EQ(F.Sufix(), "р.");
        EXPECT_EQ(F.SufixFormat(), 3);
        EXPECT_EQ(F.ExType(), "");
    }
    // This is a reference, so the assignments change the shared settings. They have to come before
    // the next format is created for it to pick them up.
    TFormatSettings& S = FormatSettings();
    S.DecimalSeparator = '.';
    S.CurrencyString = "$";
    S.CurrencyFormat = 0;
    S.CurrencyDecimals = 3;
    TCCCellPropertyFormat F;
    EXPECT_EQ(F.DigitCount(), 3);
    EXPECT_EQ(F.Dot(), ".");
    EXPECT_EQ(F.Sufix(), "$");
    EXPECT_EQ(F.SufixFormat(), 0);
}

TEST_F(FormatTest, TypeNames) {
    const char* Names[] = {"Общий", "Числовой", "Денежный", "Текстовый", "Процентный"};
    // The position in Names is the type number, so both lookups are checked against the same list.
    for (int Type = 0; Type < 5; ++Type) {
        EXPECT_EQ(TCCCellPropertyFormat::GetNameByType(Type), Names[Type]);
        EXPECT_EQ(TCCCellPropertyFormat::GetTypeByName(Names[Type]), Type);
    }
    EXPECT_EQ(TCCCellPropertyFormat::GetNameByType(5), "");
    // The lookup is case-sensitive, and an unknown name falls back to 0. A result of 0 therefore
    // does not tell the general type from a name that was not found.
    EXPECT_EQ(TCCCellPropertyFormat::GetTypeByName("числовой"), 0);
    EXPECT_EQ(TCCCellPropertyFormat::GetTypeByName(""), 0);
}

// ---- CELLFORMAT ------------------------------------------------------------------

TEST_F(FormatTest, CellFormatRoundTrip) {
    // Each value set here differs from that of a new format, so an attribute lost in saving or
    // loading would make the comparison with Read fail.
    TCCCellPropertyFormat F;
    F.SetPropertyType(2);
    F.SetDigitCount(-1);
    F.SetDot(".");
    F.SetSplitter(true);
    F.SetSufix("руб.");
    F.SetSufixFormat(1);
    F.SetExType("Сумма");
    const XmlElement Record = Xmlutils::CreateDocumentWithRoot("PROPERTY");
    // Saving adds a CELLFORMAT child to the element it is given, while loading expects that child
    // itself; hence FirstChildElement below.
    F.saveToXML(Record);
    EXPECT_EQ(Record.Xml(),
              R"(<PROPERTY><CELLFORMAT TYPE="2" DIGITCOUNT="-1" DOT="." SPLITTER="1" SUFIX="руб." )"
              R"(SUFIXFORMAT="1" EXTYPE="Сумма"/></PROPERTY>)");
    TCCCellPropertyFormat Read;
    Read.loadFromXML(Record.FirstChildElement());
    EXPECT_TRUE(Read.Equals(&F));
    EXPECT_EQ(Read.ExType(), "Сумма");
}

// Defaults for missing attributes are not those of a new format: the digit count becomes -1
// instead of the regional 2, and the suffix becomes empty instead of the regional currency text.
TEST_F(FormatTest, CellFormatDefaultsWhenAttributesAreMissing) {
    struct Case {
        const char* name;
        const char* xml;
        std::function<void(const TCCCellPropertyFormat&)> check;
    };
    const Case Cases[] = {
        {"nothing", "<CELLFORMAT/>",
         [](const TCCCellPropertyFormat& F) {
             EXPECT_EQ(F.PropertyType(), 0);
             EXPECT_EQ(F.DigitCount(), -1);
             EXPECT_EQ(F.Dot(), ",");
             EXPECT_FALSE(F.Splitter());
             EXPECT_EQ(F.Sufix(), "");
             EXPECT_EQ(F.SufixFormat(), 3);
             EXPECT_EQ(F.FormatString("1.23456"), "1.23456");
         }},
        {"not numbers", R"(<CELLFORMAT TYPE="x" DIGITCOUNT="two" SPLITTER="yes" SUFIXFORMAT=""/>)",
         [](const TCCCellPropertyFormat& F) {
             // Text that is not a number is treated like a missing attribute and raises no error.
             EXPECT_EQ(F.PropertyType(), 0);
             EXPECT_EQ(F.DigitCount(), -1);
             EXPECT_FALSE(F.Splitter());
             EXPECT_EQ(F.SufixFormat(), 3);
         }},
        {"dot takes its first character", R"(<CELLFORMAT TYPE="1" DOT="·x" SPLITTER="2"/>)",
         [](const TCCCellPropertyFormat& F) {
             // The mark is cut by character and not by byte, since the middle dot takes two bytes
             // in UTF-8. SPLITTER="2" also shows that 1 is not the sole value meaning true.
             EXPECT_EQ(F.Dot(), "·");
             EXPECT_TRUE(F.Splitter());
             EXPECT_EQ(F.FormatString("1234.5"), "1 234·5");
         }},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCCellPropertyFormat F;
        // Gives the format a leftover value, so the first case can prove that a missing SUFIX
        // clears the suffix and does not leave the old one standing.
        F.SetSufix("keep?");
        F.loadFromXML(Xmlutils::LoadFromXML(c.xml));
        c.check(F);
    }
}

// ---- Format records ---------------------------------------------------------------

void FillRecord(TCCPropertyRec& R) {
    R.Font().SetName("Arial");
    R.Font().SetColor(clBtnFace);
    R.Font().SetPitch(fpFixed);
    R.Font().SetStyle(TFontStyles{fsBold, fsUnderline});
    R.Font().SetSize(12);
    R.Font().SetCharset(RUSSIAN_CHARSET);
    R.CellFormat().SetPropertyType(1);
    R.CellFormat().SetDigitCount(2);
    R.CellFormat().SetSplitter(true);
    // Entries are separated by commas, and one that contains a blank is quoted as a whole. After
    // saving and loading, the first two remain. The others are lost: an empty name, an empty
    // value, no equals sign, and a name starting with a digit, which XML does not allow for an
    // attribute.
    R.SetCustomParams("READONLY=1,\"Подсказка=Итог года\",=пусто,EMPTY=,NOEQUALS,1BAD=x");
    R.SetHorizontalAlignment("RIGHT");
    R.SetVerticalAlignment("CENTER");
}

TEST_F(FormatTest, RecordXml) {
    TCCPropertyRec R;
    FillRecord(R);
    const XmlElement Rule = Xmlutils::CreateDocumentWithRoot("PROPERTY");
    R.saveToXML(Rule);
    // The comparison is by exact text, so a change in attribute order or in the way a value is
    // written also needs a new fixture.
    EXPECT_EQ(Rule.Xml(), ReadFixture("Analysis/format_record.xml"));

    TCCPropertyRec Read;
    // The record is written as a PROPERTY child inside the root, which here has the same name, so
    // loading has to start one level down.
    Read.loadFromXML(Rule.FirstChildElement("PROPERTY"));
    EXPECT_EQ(Read.Font().Name(), "Arial");
    EXPECT_EQ(Read.Font().Color(), clBtnFace);
    EXPECT_EQ(Read.Font().Pitch(), fpFixed);
    EXPECT_TRUE(Read.Font().Style() == (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(Read.Font().Size(), 12);
    // Size and height describe the same thing at 96 dots per inch: 12 points * 96 / 72 = 16,
    // negative by the Windows convention for character height.
    EXPECT_EQ(Read.Font().Height(), -16);
    EXPECT_EQ(Read.Font().Charset(), RUSSIAN_CHARSET);
    EXPECT_EQ(Read.CustomParams(), "READONLY=1,\"Подсказка=Итог года\"");
    EXPECT_EQ(Read.HorizontalAlignment(), "RIGHT");
    EXPECT_EQ(Read.VerticalAlignment(), "CENTER");
    EXPECT_TRUE(Read.CellFormat().Equals(&R.CellFormat()));
}

// SIZE in the XML has no effect; the size follows from HEIGHT. With HEIGHT="-16" the size is 16 *
// 72 / 96 = 12 despite SIZE="20". Without a height, -13 is used, which rounds from 9.75 to size
// 10. A charset of 300 does not fit in a byte and falls back to 1.
TEST_F(FormatTest, FontHeightDecidesAndHasItsDefaults) {
    struct Case {
        const char* name;
        const char* font;
        int size, height, charset;
    };
    const Case Cases[] = {
        {"size without height", R"(<FONT NAME="Tahoma" SIZE="12"/>)", 10, -13, 1},
        {"height after size", R"(<FONT SIZE="20" HEIGHT="-16"/>)", 12, -16, 1},
        {"nothing", "<FONT/>", 10, -13, 1},
        {"charset out of range", R"(<FONT CHARSET="300" HEIGHT="-11"/>)", 8, -11, 1},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCPropertyRec R;
        // None of the cases has a colour, so the final check for black proves that loading resets
        // the font's colour instead of keeping this red.
        R.Font().SetColor(clRed);
        R.loadFromXML(Xmlutils::LoadFromXML(std::string("<PROPERTY>") + c.font + "</PROPERTY>"));
        EXPECT_EQ(R.Font().Size(), c.size);
        EXPECT_EQ(R.Font().Height(), c.height);
        EXPECT_EQ(R.Font().Charset(), c.charset);
        EXPECT_EQ(R.Font().Color(), clBlack);
    }
}

// The name of the root is not checked, and an unknown child is passed over. A child that is absent
// leaves its field alone, so LEFT survives, but CUSTOM_PARAMS replaces the whole list: OLD
// disappears instead of being merged.
TEST_F(FormatTest, RecordSkipsUnknownChildrenAndReplacesCustomParams) {
    TCCPropertyRec R;
    R.SetCustomParams("OLD=1");
    R.SetHorizontalAlignment("LEFT");
    R.loadFromXML(Xmlutils::LoadFromXML(
        R"(<ANY><BORDER/><CUSTOM_PARAMS READONLY="1" NOTE="a b"/><VALIGN ALIGN="TOP"/></ANY>)"));
    EXPECT_EQ(R.CustomParams(), "READONLY=1,\"NOTE=a b\"");
    EXPECT_EQ(R.HorizontalAlignment(), "LEFT");
    EXPECT_EQ(R.VerticalAlignment(), "TOP");
}

TEST_F(FormatTest, RecordEquality) {
    TCCPropertyRec Base;
    FillRecord(Base);
    // Replaces the parameters from FillRecord with two short ones that the cases can reorder,
    // change and extend.
    Base.SetCustomParams("A=1,B=2");
    struct Case {
        const char* name;
        std::function<void(TCCPropertyRec&)> change;
        bool equal;
    };
    const Case Cases[] = {
        {"copy", [](TCCPropertyRec&) {}, true},
        {"params in other order", [](TCCPropertyRec& R) { R.SetCustomParams("B=2,A=1"); }, true},
        {"param value", [](TCCPropertyRec& R) { R.setCustomParameter("B", "3"); }, false},
        {"param more", [](TCCPropertyRec& R) { R.setCustomParameter("C", "3"); }, false},
        {"format", [](TCCPropertyRec& R) { R.CellFormat().SetExType("x"); }, false},
        {"font name", [](TCCPropertyRec& R) { R.Font().SetName("Tahoma"); }, false},
        {"font colour", [](TCCPropertyRec& R) { R.Font().SetColor(clRed); }, false},
        {"font style", [](TCCPropertyRec& R) { R.Font().SetStyle({}); }, false},
        {"font height", [](TCCPropertyRec& R) { R.Font().SetHeight(-17); }, false},
        {"alignment", [](TCCPropertyRec& R) { R.SetVerticalAlignment("TOP"); }, false},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCPropertyRec R;
        R.Assign(&Base);
        c.change(R);
        EXPECT_EQ(R.Equals(&Base), c.equal);
        // Checked in both directions because of cases such as "param more": a comparison that
        // looked just for its own A and B in the other record would miss the extra C from one
        // side.
        EXPECT_EQ(Base.Equals(&R), c.equal);
    }
}

TEST_F(FormatTest, CustomParameters) {
    TCCPropertyRec R;
    R.setCustomParameter("READONLY", "1");
    R.setCustomParameter("Подсказка", "Итог года");
    // An empty name is ignored without an error, and reading it back gives an empty string, as for
    // an unknown name.
    R.setCustomParameter("", "x");
    EXPECT_EQ(R.CustomParams(), "READONLY=1,\"Подсказка=Итог года\"");
    EXPECT_EQ(R.getCustomParameter("Подсказка"), "Итог года");
    EXPECT_EQ(R.getCustomParameter(""), "");
    EXPECT_EQ(R.getCustomParameter("NONE"), "");
    // Setting an empty value removes the parameter.
    R.setCustomParameter("READONLY", "");
    EXPECT_EQ(R.CustomParams(), "\"Подсказка=Итог года\"");
    // The second list wins and a replaced entry keeps its place; new names go to the end. In the
    // next line "A=" removes A, and X is ignored because it has no equals sign.
    EXPECT_EQ(TCCPropertyRec::MergeCustomParams("A=1,B=2", "B=3,C=4"), "A=1,B=3,C=4");
    EXPECT_EQ(TCCPropertyRec::MergeCustomParams("A=1,B=2", "A=,X"), "B=2");
    EXPECT_EQ(TCCPropertyRec::MergeCustomParams("", ""), "");
}

// ---- Format bindings --------------------------------------------------------------

void AddCells(TCCCells& Cells, int N) {
    for (int I = 0; I < N; ++I)
        Cells.Add(std::make_unique<TCCCell>());
}

// The alignment serves as a label that tells bindings apart in the checks; it need not be a real
// alignment. The binding holds a plain pointer to the cell, so the cell must outlive its use.
std::unique_ptr<TCCCellProperty> Binding(TCCCell* Cell, const std::string& Align) {
    auto B = std::make_unique<TCCCellProperty>();
    B->SetCell(Cell);
    B->PropertyRec().SetHorizontalAlignment(Align);
    return B;
}

TEST(CCCellProperties, FindByCellFollowsAddDeleteAndChange) {
    TCCCells Cells;
    AddCells(Cells, 3);
    TCCCellProperties Bindings;
    EXPECT_EQ(Bindings.Add(Binding(Cells.Get(0), "A")), 0);
    Bindings.Add(Binding(Cells.Get(1), "B"));
    // One cell may have several bindings; lookup returns the one that comes first in the list.
    Bindings.Add(Binding(Cells.Get(1), "B2"));
    EXPECT_EQ(Bindings.findByCell(Cells.Get(0))->PropertyRec().HorizontalAlignment(), "A");
    EXPECT_EQ(Bindings.findByCell(Cells.Get(1))->PropertyRec().HorizontalAlignment(), "B");
    EXPECT_EQ(Bindings.findByCell(Cells.Get(2)), nullptr);

    Bindings.Delete(1); // the second binding of cell 1 takes over
    EXPECT_EQ(Bindings.findByCell(Cells.Get(1))->PropertyRec().HorizontalAlignment(), "B2");
    Bindings.Delete(1);
    EXPECT_EQ(Bindings.findByCell(Cells.Get(1)), nullptr);

    // Changing the cell of a binding already in the list must reach the lookup too: the old cell
    // no longer finds it and the new one does.
    Bindings.Get(0)->SetCell(Cells.Get(2));
    EXPECT_EQ(Bindings.findByCell(Cells.Get(0)), nullptr);
    EXPECT_EQ(Bindings.findByCell(Cells.Get(2)), Bindings.Get(0));
    Bindings.Clear();
    EXPECT_EQ(Bindings.findByCell(Cells.Get(2)), nullptr);
    // The list accepts bindings and refuses a plain list item, although Add takes the general item
    // type.
    EXPECT_THROW(Bindings.Add(std::make_unique<TCCListItem>()), EInvalidCast);
}

// Cells are matched by index: a binding to old cell 2 becomes one to new cell 2. The source is
// deliberately not in cell order, so matching by the position of the binding would be caught.
TEST(CCCellProperties, AssignRebindsToTheNewCells) {
    TCCCells OldCells;
    TCCCells NewCells;
    AddCells(OldCells, 3);
    AddCells(NewCells, 3);
    TCCCell Outsider;
    TCCCellProperties Source;
    Source.Add(Binding(OldCells.Get(2), "C"));
    Source.Add(Binding(OldCells.Get(0), "A"));
    Source.Add(Binding(&Outsider, "X"));
    TCCCellProperties Copy;
    // This binding is there to be dropped: Assign replaces the target's contents, and new cell 1
    // must have no binding afterwards.
    Copy.Add(Binding(NewCells.Get(1), "OLD"));
    Copy.Assign(Source, OldCells, NewCells);
    ASSERT_EQ(Copy.Count(), 3);
    EXPECT_EQ(Copy.findByCell(NewCells.Get(0))->PropertyRec().HorizontalAlignment(), "A");
    EXPECT_EQ(Copy.findByCell(NewCells.Get(2))->PropertyRec().HorizontalAlignment(), "C");
    EXPECT_EQ(Copy.findByCell(NewCells.Get(1)), nullptr);
    EXPECT_EQ(Copy.findByCell(OldCells.Get(0)), nullptr);
    // A cell the old sheet does not have keeps its bindings.
    EXPECT_EQ(Copy.findByCell(&Outsider)->PropertyRec().HorizontalAlignment(), "X");
    // Copies, not the source's records.
    EXPECT_NE(&Copy.findByCell(NewCells.Get(0))->PropertyRec(), &Source.Get(1)->PropertyRec());
    EXPECT_EQ(Source.findByCell(OldCells.Get(0)), Source.Get(1));
}

// Source and target are the same list here. Clearing the target before the copies are made would
// lose both bindings, so the count must still be 2 and each binding must have moved to the new
// cell at its index.
TEST(CCCellProperties, AssignFromItself) {
    TCCCells OldCells;
    TCCCells NewCells;
    AddCells(OldCells, 2);
    AddCells(NewCells, 2);
    TCCCellProperties Bindings;
    Bindings.Add(Binding(OldCells.Get(0), "A"));
    Bindings.Add(Binding(OldCells.Get(1), "B"));
    Bindings.Assign(Bindings, OldCells, NewCells);
    ASSERT_EQ(Bindings.Count(), 2);
    EXPECT_EQ(Bindings.findByCell(NewCells.Get(0))->PropertyRec().HorizontalAlignment(), "A");
    EXPECT_EQ(Bindings.findByCell(NewCells.Get(1))->PropertyRec().HorizontalAlignment(), "B");
    EXPECT_EQ(Bindings.findByCell(OldCells.Get(0)), nullptr);
}

// The sizes, 1 and 2, have to be compared before the target is touched; otherwise the KEPT binding
// would be gone when the exception arrives.
TEST(CCCellProperties, AssignBetweenSheetsOfDifferentSizeFailsAndChangesNothing) {
    TCCCells OldCells;
    TCCCells NewCells;
    AddCells(OldCells, 1);
    AddCells(NewCells, 2);
    TCCCellProperties Source;
    Source.Add(Binding(OldCells.Get(0), "A"));
    TCCCellProperties Target;
    Target.Add(Binding(NewCells.Get(1), "KEPT"));
    // A plain try block is used because the error code and the full message are checked as well as
    // the exception type.
    try {
        Target.Assign(Source, OldCells, NewCells);
        FAIL() << "no error";
    } catch (const TCCException& E) {
        EXPECT_EQ(E.ErrorCode(), 1031);
        EXPECT_EQ(E.Message(),
                  "Ошибка при попытке выполнить метод Assign для связей свойств. Количество "
                  "ячеек у исходного объекта CellData не равно количеству ячеек у нового "
                  "объекта CellData.");
    }
    ASSERT_EQ(Target.Count(), 1);
    EXPECT_EQ(Target.findByCell(NewCells.Get(1))->PropertyRec().HorizontalAlignment(), "KEPT");
}

TEST(CCCellProperty, AssignKeepsTheCellAndCopiesTheRecord) {
    TCCCell Cell;
    auto Source = Binding(&Cell, "RIGHT");
    TCCCellProperty Copy;
    Copy.Assign(Source.get());
    // The cell is shared by pointer, while the record is a separate object with equal contents, so
    // editing the copy leaves the source alone.
    EXPECT_EQ(Copy.Cell(), &Cell);
    EXPECT_NE(&Copy.PropertyRec(), &Source->PropertyRec());
    EXPECT_TRUE(Copy.PropertyRec().Equals(&Source->PropertyRec()));
    // The text contains the identities of live objects, so the expected value is built at run
    // time. It must name the copy's own record and not the source's.
    EXPECT_EQ(Copy.Info(), "\"Cell: $" + CCUtils::ObjectIdentity(&Cell) + "\",\"PropertyRec: $" +
                               CCUtils::ObjectIdentity(&Copy.PropertyRec()) + "\"");
}

} // namespace
