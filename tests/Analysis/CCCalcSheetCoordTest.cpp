/*
 * Exercises a sheet coordinate, the typed lists that hold coordinates, and the settings block made
 * of three lists. A coordinate has two outside forms, a one-line text and an XML element, and the
 * tests push values through both and compare the individual lines, not just the joined text.
 * Failure tests fix what is left behind: a coordinate or list that cannot read its element keeps
 * its old content, while the settings block ends with its three lists empty. Targets are often
 * filled with old values first, so that a setter which merely adds or skips a member is noticed.
 */
#include "Analysis/CCCalcSheetCoord_Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Takes the lines out one by one, because the joined text hides where a line ends: with quoting, a
// comma or blank may belong to a line or separate two of them.
std::vector<std::string> LinesOf(const TCCCalcSheetCoord& C) {
    std::vector<std::string> Result;
    for (int I = 0; I < C.LineList().Count(); ++I)
        Result.push_back(C.LineList().Strings(I));
    return Result;
}

// saveToXML appends its element to the parent it is given, so a throwaway root serves as parent
// and its first child is the text to compare.
std::string Written(const TCCCalcSheetCoord& C) {
    const XmlElement List = Xmlutils::CreateDocumentWithRoot("L");
    C.saveToXML(List);
    return List.FirstChildElement().Xml();
}

TEST(CCCalcSheetCoord, ShapesAndTheirElements) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // True once the lines carry values ("Год=2024"). No line at all, or a bare dimension name,
        // counts as false.
        bool amount;
        const char* lines_text;
        const char* xml;
    };
    // The lines decide the shape of the element. A bare name goes into an attribute of a single
    // LINE. Lines with values give an AMOUNT with one LINE child per line, split at the equals
    // sign: "Год=2024" becomes SHEETDIMENSION_NAME "Год" and DIMENSION_TEXT "2024". Quoting
    // differs too: the bare name "Вид работ" is given out without quotes and must still read back
    // as one line, while "Вид работ=Ремонт дорог" is quoted.
    const Case Cases[] = {
        {"no line",
         {},
         false,
         "",
         R"(<LINE FIELD_NAME="F" TEMPLATED="0" SHEETDIMENSION_NAME=""/>)"},
        {"one dimension",
         {"Год"},
         false,
         "Год",
         R"(<LINE FIELD_NAME="F" TEMPLATED="0" SHEETDIMENSION_NAME="Год"/>)"},
        {"a name with a blank stays unquoted",
         {"Вид работ"},
         false,
         "Вид работ",
         R"(<LINE FIELD_NAME="F" TEMPLATED="0" SHEETDIMENSION_NAME="Вид работ"/>)"},
        {"one value",
         {"Год=2024"},
         true,
         "Год=2024",
         R"(<AMOUNT FIELD_NAME="F" TEMPLATED="0"><LINE SHEETDIMENSION_NAME="Год" DIMENSION_TEXT="2024"/></AMOUNT>)"},
        {"two values",
         {"Год=2024", "Вид=1"},
         true,
         "Год=2024,Вид=1",
         R"(<AMOUNT FIELD_NAME="F" TEMPLATED="0"><LINE SHEETDIMENSION_NAME="Год" DIMENSION_TEXT="2024"/>)"
         R"(<LINE SHEETDIMENSION_NAME="Вид" DIMENSION_TEXT="1"/></AMOUNT>)"},
        {"values with blanks",
         {"Вид работ=Ремонт дорог"},
         true,
         "\"Вид работ=Ремонт дорог\"",
         R"(<AMOUNT FIELD_NAME="F" TEMPLATED="0"><LINE SHEETDIMENSION_NAME="Вид работ" DIMENSION_TEXT="Ремонт дорог"/></AMOUNT>)"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCCalcSheetCoord C("F");
        for (const std::string& L : c.lines)
            C.AddLine(L);
        EXPECT_EQ(C.IsAmountCoord(), c.amount);
        EXPECT_EQ(C.Lines(), c.lines_text);
        EXPECT_EQ(Written(C), c.xml);
        // The text form reads back to the same lines, and so does the element.
        TCCCalcSheetCoord Back;
        Back.SetLines(C.Lines());
        EXPECT_EQ(LinesOf(Back), c.lines);
        TCCCalcSheetCoord Read;
        // Reads the expected literal, not what was just written, so a mistake made alike in
        // writing and reading cannot cancel itself out.
        Read.loadFromXML(Xmlutils::LoadFromXML(c.xml));
        EXPECT_EQ(LinesOf(Read), c.lines);
        EXPECT_EQ(Read.FieldName(), "F");
        EXPECT_FALSE(Read.Templated());
    }
}

// Reading is lenient and writing is strict, so the written element may differ from the one read: a
// flag comes out as 0 or 1, and a database name appears only when it differs from the field name.
TEST(CCCalcSheetCoord, ReadingFlagsAndDatabaseName) {
    struct Case {
        const char* name;
        const char* xml;
        bool templated;
        const char* db;
        const char* written;
    };
    // A missing TEMPLATED and an empty one mean opposite things: missing gives true, empty gives
    // false. A missing DB_FIELD_NAME is filled with the field name, so DBFieldName() answers "F"
    // although the element has none. In the last case the children make it an amount coordinate,
    // and ANY and X come out as AMOUNT and LINE.
    const Case Cases[] = {
        {"no TEMPLATED is templated", R"(<LINE FIELD_NAME="F" SHEETDIMENSION_NAME="Год"/>)", true,
         "F", R"(<LINE FIELD_NAME="F" TEMPLATED="1" SHEETDIMENSION_NAME="Год"/>)"},
        {"empty TEMPLATED is not",
         R"(<LINE FIELD_NAME="F" TEMPLATED="" SHEETDIMENSION_NAME="Год"/>)", false, "F",
         R"(<LINE FIELD_NAME="F" TEMPLATED="0" SHEETDIMENSION_NAME="Год"/>)"},
        {"any other text is", R"(<LINE FIELD_NAME="F" TEMPLATED="да" SHEETDIMENSION_NAME="Год"/>)",
         true, "F", R"(<LINE FIELD_NAME="F" TEMPLATED="1" SHEETDIMENSION_NAME="Год"/>)"},
        {"own database name", R"(<LINE FIELD_NAME="F" DB_FIELD_NAME="D" TEMPLATED="1"/>)", true,
         "D", R"(<LINE FIELD_NAME="F" DB_FIELD_NAME="D" TEMPLATED="1" SHEETDIMENSION_NAME=""/>)"},
        {"database name equal to the field",
         R"(<LINE FIELD_NAME="F" DB_FIELD_NAME="F" TEMPLATED="1"/>)", true, "F",
         R"(<LINE FIELD_NAME="F" TEMPLATED="1" SHEETDIMENSION_NAME=""/>)"},
        {"element name not looked at",
         R"(<ANY FIELD_NAME="F" TEMPLATED="0"><X SHEETDIMENSION_NAME="A" DIMENSION_TEXT="1"/></ANY>)",
         false, "F",
         R"(<AMOUNT FIELD_NAME="F" TEMPLATED="0"><LINE SHEETDIMENSION_NAME="A" DIMENSION_TEXT="1"/></AMOUNT>)"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCCalcSheetCoord C;
        C.loadFromXML(Xmlutils::LoadFromXML(c.xml));
        EXPECT_EQ(C.Templated(), c.templated);
        EXPECT_EQ(C.DBFieldName(), c.db);
        EXPECT_EQ(Written(C), c.written);
    }
}

TEST(CCCalcSheetCoord, ChildThatIsNoElementFailsAndChangesNothing) {
    TCCCalcSheetCoord C("OLD", "Год");
    // The bad node comes after a good LINE, so the failure strikes when part of the element has
    // already been read. The old field name and line survive only if nothing is taken over before
    // the whole element has been read.
    EXPECT_THROW(
        C.loadFromXML(Xmlutils::LoadFromXML(
            R"(<AMOUNT FIELD_NAME="F"><LINE SHEETDIMENSION_NAME="A" DIMENSION_TEXT="1"/><!-- x --></AMOUNT>)")),
        EInvalidCast);
    EXPECT_EQ(C.FieldName(), "OLD");
    EXPECT_EQ(C.Lines(), "Год");
}

TEST(CCCalcSheetCoord, AsStringRoundTrip) {
    TCCCalcSheetCoord C("F", "D", true, "A=1,B=2");
    // The order is flag, field and database name, parted by semicolons, then an equals sign and
    // the lines. The first equals sign is the border; the later ones, as in "A=1", belong to the
    // lines.
    EXPECT_EQ(C.AsString(), "1;F;D=A=1,B=2");
    TCCCalcSheetCoord Back;
    Back.SetAsString(C.AsString());
    EXPECT_TRUE(Back.Templated());
    EXPECT_EQ(Back.FieldName(), "F");
    EXPECT_EQ(Back.DBFieldName(), "D");
    EXPECT_EQ(LinesOf(Back), (std::vector<std::string>{"A=1", "B=2"}));
}

TEST(CCCalcSheetCoord, AsStringWriteSplitsAtSemicolons) {
    struct Case {
        const char* name;
        const char* text;
        bool templated;
        const char* field;
        const char* db;
        const char* lines;
    };
    // The head before the first equals sign is used up from the left, and what remains after the
    // semicolons is the database name. So "abc=X" has no flag and no field, just the database name
    // "abc", and "1;F=X" gives flag 1 and database name "F" with an empty field. An empty database
    // name stays empty here, unlike in XML reading, where the field name replaces it.
    const Case Cases[] = {
        {"all parts", "1;F;D=Год", true, "F", "D", "Год"},
        {"blanks trimmed", " 1 ; Сумма ; S =Год", true, "Сумма", "S", "Год"},
        {"no database name", "0;F;=A=1", false, "F", "", "A=1"},
        {"no semicolon", "abc=X", false, "", "abc", "X"},
        {"one semicolon", "1;F=X", true, "", "F", "X"},
        {"no equals sign", "1;F;D", true, "F", "D", ""},
        {"empty", "", false, "", "", ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        // Starts with old text in the three text members, so a part missing from the input has to
        // be emptied, not left as it was. The empty text therefore clears the coordinate.
        TCCCalcSheetCoord C("OLD", "OLD", false, "OLD");
        C.SetAsString(c.text);
        EXPECT_EQ(C.Templated(), c.templated);
        EXPECT_EQ(C.FieldName(), c.field);
        EXPECT_EQ(C.DBFieldName(), c.db);
        EXPECT_EQ(C.Lines(), c.lines);
    }
}

TEST(CCCalcSheetCoord, ConstructorsAndInfo) {
    TCCCalcSheetCoord A("F", "Год");
    EXPECT_FALSE(A.Templated());
    // The constructor does not copy the field name into the database name; that happens when an
    // element is read.
    EXPECT_EQ(A.DBFieldName(), "");
    TCCCalcSheetCoord B("F", true, "Год=1");
    EXPECT_TRUE(B.Templated());
    EXPECT_TRUE(B.IsAmountCoord());
    // Info is a comma text of four entries. They are quoted because each has a blank after its
    // colon.
    EXPECT_EQ(B.Info(), "\"Templated: 1\",\"FieldName: F\",\"DBFieldName: \",\"Lines: Год=1\"");
    TCCCalcSheetCoord Copy;
    Copy.Assign(&B);
    EXPECT_EQ(Copy.AsString(), B.AsString());
    Copy.Clear();
    // The separators are written even with nothing between them, so a cleared coordinate has a
    // text that is not empty.
    EXPECT_EQ(Copy.AsString(), "0;;=");
}

// A copy has the very lines: a dimension name holding a line break stays one
// line (it used to come back as two, and a sheet restored from its backup
// then differed from the original).
TEST(CCCalcSheetCoord, AssignCopiesTheLinesExactly) {
    // The breaks are given as character references because an XML parser turns a literal line
    // break in an attribute into a blank. As references they arrive in the lines as real LF and CR
    // LF characters.
    const XmlElement Amount = Xmlutils::LoadFromXML(
        R"(<AMOUNT FIELD_NAME="SUM_1" TEMPLATED="1"><LINE SHEETDIMENSION_NAME="Вид&#10;работ" DIMENSION_TEXT="Ремонт&#13;&#10;двора"/>)"
        R"(<LINE SHEETDIMENSION_NAME="Год" DIMENSION_TEXT="2024"/></AMOUNT>)");
    TCCCalcSheetCoord Source;
    Source.loadFromXML(Amount);
    ASSERT_EQ(Source.LineList().Count(), 2);
    TCCCalcSheetCoord Copy;
    // An old line that must be gone afterwards: Assign replaces the lines and does not append to
    // them.
    Copy.AddLine("OLD=1");
    Copy.Assign(&Source);
    EXPECT_TRUE(Copy.LineList().Equals(Source.LineList()));
    const XmlElement Written = Xmlutils::CreateDocumentWithRoot("R");
    Source.saveToXML(Written);
    const XmlElement CopyWritten = Xmlutils::CreateDocumentWithRoot("R");
    Copy.saveToXML(CopyWritten);
    EXPECT_EQ(CopyWritten.Xml(), Written.Xml());
    // Writing has to turn the breaks back into references; otherwise the next reading would see
    // blanks and the dimension name would have changed.
    EXPECT_EQ(Written.FirstChildElement().Xml(), Amount.Xml());
}

// ---- Lists --------------------------------------------------------------------------

TEST(CCCalcSheetCoords, ListAsStringRoundTrip) {
    // The items' own texts hold commas, quotes and equals signs, so the list text has to keep the
    // border between items apart from the border between lines. The second item also has an empty
    // field name, which must not make it vanish.
    TCCAmountCoords List;
    List.Add("F1", "D1", true, "\"Вид работ=Ремонт\",Год=2024");
    List.Add("", true, "Блок констант=Ставка");
    List.Add("F3");
    TCCAmountCoords Back;
    Back.Add("OLD");
    Back.SetAsString(List.AsString());
    ASSERT_EQ(Back.Count(), 3);
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Back.Get(I)->AsString(), List.Get(I)->AsString());
        EXPECT_EQ(LinesOf(*Back.Get(I)), LinesOf(*List.Get(I)));
    }
    // Compares with literal lines as well, since the loop above would also pass if both lists had
    // split the quoted text wrongly in the same way.
    EXPECT_EQ(LinesOf(*Back.Get(0)), (std::vector<std::string>{"Вид работ=Ремонт", "Год=2024"}));
}

TEST(CCCalcSheetCoords, ClearForTemplateKeepsTemplatedInOrder) {
    TCCHeaderCoords List;
    // The item to drop stands between two that stay, so removing it shifts "C" to index 1. A walk
    // that loses its place after a removal would fail here.
    List.Add("A", true, "X");
    List.Add("B", false, "X");
    List.Add("C", true, "X");
    List.ClearForTemplate();
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Get(0)->FieldName(), "A");
    EXPECT_EQ(List.Get(1)->FieldName(), "C");
}

TEST(CCAmountCoords, DeleteByDimension) {
    TCCAmountCoords List;
    List.Add("ONLY", "A=1");
    List.Add("TWO", "A=1,B=2");
    List.Add("OTHER", "A=10");
    List.Add("BLANK", "\"Вид работ=1\",A=1");
    // A line matches on the whole name and the whole value, so "A=10" stays when "A=1" goes. A
    // coordinate that loses its last line is removed itself: "ONLY" disappears, while "TWO" lives
    // on with "B=2".
    List.deleteByDimension("A", "1");
    ASSERT_EQ(List.Count(), 3);
    EXPECT_EQ(List.Get(0)->FieldName(), "TWO");
    EXPECT_EQ(List.Get(0)->Lines(), "B=2");
    EXPECT_EQ(List.Get(1)->Lines(), "A=10");
    EXPECT_EQ(List.Get(2)->Lines(), "\"Вид работ=1\"");
    // Takes the one line left in "BLANK", so that coordinate goes as well and "OTHER" moves up to
    // index 1.
    List.deleteByDimension("Вид работ", "1");
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Get(1)->FieldName(), "OTHER");
}

TEST(CCCalcSheetCoords, ListElementsByKind) {
    TCCHeaderCoords Header;
    TCCParamsCoords Params;
    TCCAmountCoords Amount;
    const XmlElement Root = Xmlutils::CreateDocumentWithRoot("S");
    // An empty list still writes its element. The name comes from the kind of list unless the
    // caller passes one, as the last call does.
    Header.saveToXML(Root);
    Params.saveToXML(Root);
    Amount.saveToXML(Root);
    Amount.saveToXML(Root, "OWN");
    EXPECT_EQ(Root.Xml(), "<S><HEADER/><PARAMS/><AMOUNT/><OWN/></S>");
}

TEST(CCCalcSheetCoords, LoadTakesEveryChildOrNone) {
    TCCHeaderCoords List;
    List.Add("KEPT", "X");
    // "A" is readable and the text after it is not. The list must not end up holding "A", nor lose
    // "KEPT".
    EXPECT_THROW(
        List.loadFromXML(Xmlutils::LoadFromXML(R"(<HEADER><LINE FIELD_NAME="A"/>text</HEADER>)")),
        EInvalidCast);
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.Get(0)->FieldName(), "KEPT");
    // A good read replaces the old items. The children's names are not looked at, so ANY counts
    // like LINE.
    List.loadFromXML(
        Xmlutils::LoadFromXML(R"(<HEADER><LINE FIELD_NAME="A"/><ANY FIELD_NAME="B"/></HEADER>)"));
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Get(1)->FieldName(), "B");
    // An absent element is no error: it stands for an empty list.
    List.loadFromXML(XmlElement());
    EXPECT_EQ(List.Count(), 0);
}

// ---- The settings block -------------------------------------------------------------

TEST(SettingsBlock, RoundTripInBothShapes) {
    TCCHeaderCoords Header;
    TCCParamsCoords Params;
    TCCAmountCoords Amount;
    Header.Add("BUDGET_ID", "BUDGET", true, "Бюджет");
    Params.Add("YEAR", "Год");
    Amount.Add("SUM_1", "", true, "Год=2024,\"Вид работ=Ремонт\"");
    Amount.Add("SUM_2", false, "Вид=1");
    // Mind the argument order: saving takes header, params, amount, while loading below takes
    // header, amount, params. The fixture holds the exact text expected, so a change in layout or
    // attribute order shows up too.
    const std::string Text = CCCalcSheetCoord_Object::saveSettingsToXML(Header, Params, Amount);
    EXPECT_EQ(Text, ReadFixture("Analysis/settings_block.xml"));

    TCCHeaderCoords H;
    TCCParamsCoords P;
    TCCAmountCoords A;
    A.Add("STALE");
    CCCalcSheetCoord_Object::loadSettingsFromXML(Text, H, A, P);
    EXPECT_EQ(H.AsString(), Header.AsString());
    ASSERT_EQ(A.Count(), 2);
    for (int I = 0; I < 2; ++I) {
        EXPECT_EQ(LinesOf(*A.Get(I)), LinesOf(*Amount.Get(I)));
        EXPECT_EQ(A.Get(I)->Templated(), Amount.Get(I)->Templated());
        // A database name not written reads back as the field name.
        EXPECT_EQ(A.Get(I)->DBFieldName(), Amount.Get(I)->FieldName());
    }
    ASSERT_EQ(P.Count(), 1);
    EXPECT_EQ(P.Get(0)->Lines(), "Год");
    EXPECT_EQ(P.Get(0)->DBFieldName(), "YEAR");
    // The database names filled in by reading equal the field names and are left out again, so a
    // second save gives the same text.
    EXPECT_EQ(CCCalcSheetCoord_Object::saveSettingsToXML(H, P, A), Text);
}

TEST(SettingsBlock, ReadingChildren) {
    struct Case {
        const char* name;
        const char* text;
        int header, params, amount;
    };
    // The root's name is not checked and the lists may come in any order. A repeated list element
    // replaces what the earlier one gave: two lines, then one, leave a count of 1, not 3. A list
    // with no element in the text ends empty.
    const Case Cases[] = {
        {"any order",
         R"(<SETTINGS><AMOUNT><AMOUNT FIELD_NAME="S"><LINE SHEETDIMENSION_NAME="A" DIMENSION_TEXT="1"/></AMOUNT></AMOUNT>)"
         R"(<HEADER><LINE FIELD_NAME="H" SHEETDIMENSION_NAME="Год"/></HEADER></SETTINGS>)",
         1, 0, 1},
        {"other names skipped",
         R"(<ROOT><OTHER><LINE FIELD_NAME="X"/></OTHER><PARAMS><LINE FIELD_NAME="P"/></PARAMS></ROOT>)",
         0, 1, 0},
        {"second list replaces the first",
         R"(<SETTINGS><HEADER><LINE/><LINE/></HEADER><HEADER><LINE/></HEADER></SETTINGS>)", 1, 0,
         0},
        {"empty text", "", 0, 0, 0},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCHeaderCoords H;
        TCCParamsCoords P;
        TCCAmountCoords A;
        // Old items in all three lists show that loading clears even those the text does not
        // mention, and does so for an empty text too.
        H.Add("STALE");
        P.Add("STALE");
        A.Add("STALE");
        CCCalcSheetCoord_Object::loadSettingsFromXML(c.text, H, A, P);
        EXPECT_EQ(H.Count(), c.header);
        EXPECT_EQ(P.Count(), c.params);
        EXPECT_EQ(A.Count(), c.amount);
    }
}

TEST(SettingsBlock, UnreadableTextFailsWithTheListsEmpty) {
    struct Case {
        const char* name;
        const char* text;
        bool convert; // else EInvalidCast
    };
    // Text that cannot be parsed raises EConvertError; a node that is not an element raises
    // EInvalidCast. In the last two cases the header has been read before the failure, so its line
    // has to be taken out again.
    const Case Cases[] = {
        {"not XML", "<SETTINGS><HEADER>", true},
        {"comment among the lists",
         R"(<SETTINGS><HEADER><LINE FIELD_NAME="H"/></HEADER><!-- x --></SETTINGS>)", false},
        {"text inside a list",
         R"(<SETTINGS><HEADER><LINE FIELD_NAME="H"/></HEADER><AMOUNT>x</AMOUNT></SETTINGS>)",
         false},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TCCHeaderCoords H;
        TCCParamsCoords P;
        TCCAmountCoords A;
        A.Add("STALE");
        if (c.convert)
            EXPECT_THROW(CCCalcSheetCoord_Object::loadSettingsFromXML(c.text, H, A, P),
                         EConvertError);
        else
            EXPECT_THROW(CCCalcSheetCoord_Object::loadSettingsFromXML(c.text, H, A, P),
                         EInvalidCast);
        // Counts cannot be negative, so a sum of zero means that each of the three lists is empty.
        EXPECT_EQ(H.Count() + P.Count() + A.Count(), 0);
    }
}

} // namespace
