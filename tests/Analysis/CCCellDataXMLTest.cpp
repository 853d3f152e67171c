/*
 * Loads sheets from XML and checks what is built, written back, copied or refused. SetXMLText
 * parses the text, asks the server for the dimensions of the functions named in it and, if a
 * client object is set, asks that for parameter values; XMLData writes the sheet out again. The
 * full sample sheet reads and writes to the very same text, so tests compare whole strings and
 * make variants by replacing one fragment. A load that fails at any of the stages tried here must
 * leave the sheet's earlier content in place.
 */
#include "Analysis/CCCellData_Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/server/Nerror.h"
#include "platform/xml/Xmlutils.h"
#include "tests/Analysis/CCSheetBuilder.h"
#include "tests/Analysis/CCTestDocument.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sheet_test;

namespace {

// Loading the full sheet sends getFuncDims requests, so the scripted reply has to be in place
// before a test calls SetXMLText.
class SheetXML : public ::testing::Test {
protected:
    void SetUp() override {
        Server.On().Name("FUNCTION").Action("getFuncDims").Reply(ReadFixture("Analysis/getfuncdims_reply.xml"));
        Full = ReadFixture("Analysis/sheet_full.xml");
        // The writer puts no line break after the closing tag, and the comparisons are exact. The
        // loop takes off CR and LF alike, however many there are.
        while (!Full.empty() && (Full.back() == '\n' || Full.back() == '\r'))
            Full.pop_back();
    }

    ScriptedServer Server;
    std::string Full;
};

// Changes the first occurrence only. A missing fragment is reported as a failure, as the variant
// would otherwise silently equal the original. EXPECT is used because a fatal gtest assertion
// cannot stand in a function that returns a value.
std::string Replace(std::string Text, const std::string& From, const std::string& To) {
    const std::size_t At = Text.find(From);
    EXPECT_NE(At, std::string::npos) << From;
    if (At != std::string::npos)
        Text.replace(At, From.size(), To);
    return Text;
}

TEST_F(SheetXML, ReadWriteReadGivesTheSameText) {
    TCCCellData Sheet;
    Sheet.SetXMLText(Full);
    // The sheet holds two functions, and reading it asks the server for the dimensions of both.
    Server.ExpectRequests({R"(<FUNCTION FUNC_ID="77" action="getFuncDims"/>)",
                           R"(<FUNCTION FUNC_ID="78" action="getFuncDims"/>)"});
    const std::string Written = Sheet.XMLData().Xml();
    EXPECT_EQ(Written, Full);

    // The second sheet is built from an element instead of a text; both ways in must give the same
    // result.
    TCCCellData Again(Xmlutils::LoadFromXML(Written));
    EXPECT_EQ(Again.XMLData().Xml(), Full);

    // What the synchronisation built.
    EXPECT_EQ(Sheet.Cells().Count(), 6);
    EXPECT_EQ(Sheet.CellPatterns().Count(), 1);
    EXPECT_EQ(Sheet.SheetDimensions().Count(), 4);
    EXPECT_EQ(Sheet.Functions().Count(), 2);
    EXPECT_EQ(Sheet.Facts().Count(), 2);
    EXPECT_EQ(Sheet.HeaderCoords().Count(), 1);
    EXPECT_EQ(Sheet.AmountCoords().Count(), 2);
    EXPECT_EQ(Sheet.Properties().Count(), 2);
    EXPECT_EQ(Sheet.CellProperties().Count(), 6);
    EXPECT_EQ(Sheet.Cells().Get(0)->Dimensions().findByName("Год")->DimensionID(), "1020");
    // Setting a constant by name reaches its cell, the fifth, through the parameter index, so this
    // also shows that loading built the index.
    Sheet.SetNewExtraSectionValue("Ставка", "2");
    EXPECT_EQ(Sheet.Cells().Get(4)->Amount(), "2");
    EXPECT_EQ(Sheet.CellRelations().getDirectRelations(Sheet.Cells().Get(0)->CC_GUID()),
              Lines({Sheet.Cells().Get(2)->CC_GUID(), Sheet.Cells().Get(5)->CC_GUID()}));
}

TEST_F(SheetXML, ChildrenInAnyOrderOnlyTheFirstOfEachName) {
    const XmlElement Root = Xmlutils::LoadFromXML(Full);
    // The vector keeps its own handles to the nodes, so removing them from the tree neither
    // disturbs the loop nor loses them before they are put back in reverse.
    std::vector<XmlNode> Children = Root.ChildNodes();
    for (const XmlNode& Child : Children)
        Root.RemoveChild(Child);
    for (auto It = Children.rbegin(); It != Children.rend(); ++It)
        Root.AppendChild(*It);
    // A second list of cells and an unknown element are not looked at.
    Root.AppendElement("CELL").AppendElement("CELL").SetAttribute("CC_GUID", "ZSECOND");
    Root.AppendElement("UNKNOWN");
    TCCCellData Sheet(Root);
    // The text equals the original although the children were read backwards: the writer uses its
    // own fixed order.
    EXPECT_EQ(Sheet.XMLData().Xml(), Full);
}

// A cell that names one dimension twice keeps the first: the sheet read is
// at its fixed point at once, its text the same on every later read and
// write (it used to grow by cells, and a TEXT turned VAL, until the third).
TEST_F(SheetXML, ACellNamingADimensionTwiceReadsAsItsFirst) {
    // These fragments occur in the full sheet, and Replace touches the first occurrence, so a
    // single cell gets the repeated dimension.
    const std::string Year = R"(<DIM NAME="Год" VAL="2024"/><DIM NAME="Колонка" TEXT="Сумма"/>)";
    const std::string Rate = R"(<DIM NAME="Блок констант" TEXT="Ставка"/>)";
    const std::string Total = R"(<DIM NAME="Итог" TEXT="1"/>)";
    struct Case {
        const char* name;
        std::string from;
        std::string to;
    };
    const std::vector<Case> cases = {
        {"a row dimension after the column", Year, Year + R"(<DIM NAME="Год" VAL="2025"/>)"},
        {"a row dimension before the column", Year, R"(<DIM NAME="Год" VAL="2024"/><DIM NAME="Год" VAL="2025"/>)"
                                                    R"(<DIM NAME="Колонка" TEXT="Сумма"/>)"},
        {"the column", Year, Year + R"(<DIM NAME="Колонка" TEXT="Доля &quot;итого&quot;"/>)"},
        {"a total twice", Year, Year + Total + R"(<DIM NAME="Итог" TEXT="2"/>)"},
        {"a constant", Rate, Rate + R"(<DIM NAME="Блок констант" TEXT="Ставка2"/>)"},
        {"a constant with a column twice", Rate,
         Rate + R"(<DIM NAME="Колонка" TEXT="Сумма"/><DIM NAME="Колонка" TEXT="Сумма2"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string Text = Replace(Full, c.from, c.to);
        TCCCellData First;
        First.SetXMLText(Text);
        // Written is not compared with Text, because the repeat is dropped on reading. From the
        // first write on, the text must stay the same.
        const std::string Written = First.XMLData().Xml();
        TCCCellData Second;
        Second.SetXMLText(Written);
        EXPECT_EQ(Second.XMLData().Xml(), Written);
        EXPECT_EQ(Second.Cells().Count(), First.Cells().Count());
    }
    // The first value stands; the repeat is gone.
    TCCCellData Sheet;
    Sheet.SetXMLText(Replace(Full, Year, Year + R"(<DIM NAME="Год" VAL="2025"/>)"));
    const TCCDimensions& Dims = Sheet.Cells().Get(0)->Dimensions();
    int Years = 0;
    // Counted by hand, since findByName gives back one match and would hide a second.
    for (int32_t I = 0; I < Dims.Count(); ++I)
        Years += Dims.Get(I)->Name() == "Год" ? 1 : 0;
    EXPECT_EQ(Years, 1);
    EXPECT_EQ(Dims.findByName("Год")->Value(), "2024");
}

TEST_F(SheetXML, RootAttributes) {
    struct Case {
        const char* name;
        std::string root;
        std::string header;
    };
    const std::string Tail =
        R"( CAPTION_RULE="" CAPTION="" AUTOCAPTION="0" PARENTTEMPLATE="" BUDGET_ID="")";
    // A missing VERSION keeps the 9 set beforehand, but an empty one replaces it. A missing
    // CAPTION clears the old caption. A missing PARENTTEMPLATE takes the sheet's name, so NAME="Т"
    // alone gives PARENTTEMPLATE="Т". Any deleted value but 1 is dropped.
    const std::vector<Case> cases = {
        {"version absent keeps the old one", R"(<SHEET NAME="Т"/>)",
         R"(<SHEET VERSION="9" NAME="Т" CAPTION_RULE="" CAPTION="" AUTOCAPTION="0" PARENTTEMPLATE="Т" BUDGET_ID="")"},
        {"parent template given", R"(<SHEET VERSION="" NAME="Т" PARENTTEMPLATE="Р" deleted="1"/>)",
         R"(<SHEET VERSION="" NAME="Т" deleted="1" CAPTION_RULE="" CAPTION="" AUTOCAPTION="0" PARENTTEMPLATE="Р" BUDGET_ID="")"},
        {"deleted only for 1", R"(<SHEET deleted="true"/>)", R"(<SHEET VERSION="9" NAME="")" + Tail},
        {"caption without AUTOCAPTION", R"(<SHEET CAPTION="К"/>)",
         R"(<SHEET VERSION="9" NAME="" CAPTION_RULE="" CAPTION="К" AUTOCAPTION="0" PARENTTEMPLATE="" BUDGET_ID="")"},
        {"autocaption 1", R"(<SHEET AUTOCAPTION="1" BUDGET_ID="5" CAPTION_RULE="%A%"/>)",
         R"(<SHEET VERSION="9" NAME="" CAPTION_RULE="%A%" CAPTION="" AUTOCAPTION="1" PARENTTEMPLATE="" BUDGET_ID="5")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCCellData Sheet;
        Sheet.SetVersion("9");
        Sheet.SetCaption("Старая");
        Sheet.SetXMLText(c.root);
        const std::string Xml = Sheet.XMLData().Xml();
        // Cuts the text before the first closing bracket, leaving the root's start tag without its
        // end. This works because no attribute value in these cases contains that character.
        EXPECT_EQ(Xml.substr(0, Xml.find('>')), c.header);
        EXPECT_EQ(Sheet.IsTemplate(), "");
    }
    TCCCellData Sheet;
    Sheet.SetXMLText(R"(<SHEET ISTEMPLATE="1"/>)");
    EXPECT_EQ(Sheet.IsTemplate(), "1");

    // The writer removes a "deleted" the element had.
    const XmlElement E = Xmlutils::LoadFromXML(R"(<SHEET deleted="1" EXTRA="x"/>)");
    // fillHeader works on an element that already exists: it sets its own attributes there and
    // leaves foreign ones such as EXTRA alone.
    Sheet.fillHeader(E);
    EXPECT_FALSE(E.HasAttribute("deleted"));
    EXPECT_EQ(E.GetAttribute("EXTRA"), "x");
}

TEST_F(SheetXML, AlwaysWrittenElementsOfAnEmptySheet) {
    TCCCellData Sheet;
    const XmlElement E = Sheet.XMLData();
    // The element comes back detached: it belongs to a document, but that document has no root
    // yet.
    EXPECT_FALSE(E.OwnerDocument().DocumentElement());
    // Empty lists are still written as empty elements. SETTINGS and PROPERTY carry their content
    // as XML text inside CDATA, not as child elements, which is also the form the reader insists
    // on.
    EXPECT_EQ(E.Xml(), R"(<SHEET VERSION="" NAME="" CAPTION_RULE="" CAPTION="" AUTOCAPTION="0" PARENTTEMPLATE="" BUDGET_ID="">)"
                       R"(<CELL/><CELLPATTERN/><DIMENSION/><FUNCTION/><FACT/><SETTINGS><![CDATA[<SETTINGS><HEADER/><PARAMS/><AMOUNT/></SETTINGS>]]></SETTINGS>)"
                       R"(<PROPERTY><![CDATA[<PROPERTY/>]]></PROPERTY></SHEET>)");
}

TEST_F(SheetXML, AsLoadedValuesAndFramework) {
    const std::string G1 = "Z00000000000000000000000000000001";
    const std::string G2 = "Z00000000000000000000000000000002";
    const std::string Virgin = "<VIRGINXML><![CDATA[" + G1 + "=10.5000;," + G2 + "=21;]]></VIRGINXML>";
    const std::string Framework = R"(<FRAMEWORK><ROWS><CELL GUID=")" + G1 +
                                  R"(" COLUMN_ID="3" ROW_ID="5" WIDTH="64"/></ROWS></FRAMEWORK>)";
    TCCCellData Sheet;
    Sheet.SetXMLText(Replace(Full, "</SHEET>", Virgin + Framework + "</SHEET>"));
    EXPECT_EQ(Sheet.Cells().Get(0)->VirginAmount(), "10.5000");
    EXPECT_EQ(Sheet.Cells().Get(1)->VirginAmount(), "21");
    EXPECT_TRUE(Sheet.IsChanged());
    // A framework cell becomes one line, its GUID followed by a comma list with ROW_ID first,
    // whatever the order in the XML. The commas inside make the whole line quoted.
    EXPECT_EQ(Sheet.FrameworkRows(), "\"" + G1 + "=ROW_ID=5,COLUMN_ID=3,WIDTH=64\"");
    EXPECT_EQ(Sheet.getRowFromFramework(G1), "5");

    // Neither is in the plain text; the framework comes on request.
    EXPECT_EQ(Sheet.XMLData().Xml().find("VIRGINXML"), std::string::npos);
    EXPECT_EQ(Sheet.XMLData().Xml().find("FRAMEWORK"), std::string::npos);
    const XmlElement E = Xmlutils::CreateDocumentWithRoot("SHEET");
    Sheet.CellDataToXML(E, true, true);
    // The framework goes in as the last child and must equal the input, with no attribute added
    // that the input lacked.
    EXPECT_EQ(E.LastChild().Xml(), Framework);
    EXPECT_EQ(E.Xml().find("COLUMN_INDEX"), std::string::npos);

    TCCCellData NoRows;
    const XmlElement Empty = Xmlutils::CreateDocumentWithRoot("SHEET");
    NoRows.CellDataToXML(Empty, false, true);
    // Unlike the lists that are written even when empty, a framework without rows gives no element
    // at all, even on request.
    EXPECT_FALSE(Empty.FirstChildElement("FRAMEWORK"));
}

TEST_F(SheetXML, ParameterValuesAskedOfTheDocument) {
    TestDocument Document("YEAR=2030");
    TCCCellData Sheet(&Document);
    Sheet.SetXMLText(Full);
    // The client object was set before loading, so SetXMLText itself asks, once. The answer 2030
    // then overrides the 2024 that stands in the text.
    ASSERT_EQ(Document.Asked.size(), 1u);
    EXPECT_EQ(Document.Asked[0], "YEAR");
    EXPECT_EQ(Sheet.Cells().Get(0)->Dimensions().findByName("Год")->Value(), "2030");
}

// Every failure leaves the sheet as it was before the call.
TEST_F(SheetXML, BadInputLeavesTheSheetAlone) {
    struct Case {
        const char* name;
        std::string text;
        bool convertError;
    };
    // Text the parser refuses gives EConvertError; well-formed XML with the wrong kind of node in
    // a place gives EInvalidCast. References to a surrogate or to NUL belong to the first group,
    // since XML allows neither character. The reader expects elements in the root and in its
    // lists, and CDATA first in SETTINGS, PROPERTY and VIRGINXML, so a comment or plain text there
    // fails.
    const std::vector<Case> cases = {
        {"not well formed", "<SHEET><CELL></SHEET>", true},
        {"empty text", "", true},
        {"a name referring to a surrogate", Replace(Full, R"(NAME="Расчет дотации")", R"(NAME="a&#xD800;")"), true},
        {"a value referring to NUL", Replace(Full, R"(AMOUNT="20")", R"(AMOUNT="2&#0;0")"), true},
        {"comment among the root's children", Replace(Full, "<CELLPATTERN>", "<!--x--><CELLPATTERN>"), false},
        {"text inside the cell list", Replace(Full, "<CELL><CELL ", "<CELL>t<CELL "), false},
        {"comment inside the dimension list", Replace(Full, "<DIMENSION><DIMENSION ", "<DIMENSION><!--x--><DIMENSION "),
         false},
        {"settings without CDATA", Replace(Full, "<SETTINGS><![CDATA[", "<SETTINGS>t<![CDATA["), false},
        {"property without CDATA", Replace(Full, "<PROPERTY><![CDATA[", "<PROPERTY><X/><![CDATA["), false},
        {"virgin values without CDATA", Replace(Full, "</SHEET>", "<VIRGINXML>a</VIRGINXML></SHEET>"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCCCellData Sheet;
        Sheet.SetXMLText(Full);
        TCCCell* Cell = Sheet.Cells().Get(0);
        // Relations and framework rows are not part of the plain XML text, so comparing texts
        // would not notice their loss. They get values here and checks of their own below.
        Sheet.Relations().Add(Cell, ctStandart, "1", "FC_A");
        Sheet.SetFrameworkRows("ZA=ROW_ID=1");
        const std::string Before = Sheet.XMLData().Xml();
        if (c.convertError)
            EXPECT_THROW(Sheet.SetXMLText(c.text), EConvertError);
        else
            EXPECT_THROW(Sheet.SetXMLText(c.text), EInvalidCast);
        EXPECT_EQ(Sheet.XMLData().Xml(), Before);
        // The same object must remain, not an equal copy: the relation and the caller both hold
        // pointers to this cell.
        EXPECT_EQ(Sheet.Cells().Get(0), Cell);
        ASSERT_EQ(Sheet.Relations().Count(), 1);
        EXPECT_EQ(Sheet.Relations().Get(0)->Cell(), Cell);
        EXPECT_EQ(Sheet.FrameworkRows(), "ZA=ROW_ID=1");
        EXPECT_EQ(Sheet.CellProperties().Count(), 6);
    }
}

TEST_F(SheetXML, FailingRequestOrCallbackLeavesTheSheetAlone) {
    // This document does not offer the interface the sheet needs, so loading gets as far as asking
    // for parameter values and fails there. Not even the name may have been taken over by then.
    TestDocument Document("", false);
    TCCCellData Sheet(&Document);
    EXPECT_THROW(Sheet.SetXMLText(Full), EInvalidCast);
    EXPECT_EQ(Sheet.Cells().Count(), 0);
    EXPECT_EQ(Sheet.Name(), "");

    // With no client object the same sheet loads normally, which gives the second half a filled
    // sheet to protect.
    Sheet.SetDocumentClientObject(nullptr);
    Sheet.SetXMLText(Full);
    const std::string Before = Sheet.XMLData().Xml();
    // While it exists, this server answers in place of the fixture's one, and its failure reaches
    // the caller as ENError.
    ScriptedServer Failing;
    Failing.On().Name("FUNCTION").Fail("Нет функции");
    EXPECT_THROW(Sheet.SetXMLText(Full), ENError);
    EXPECT_EQ(Sheet.XMLData().Xml(), Before);
}

TEST_F(SheetXML, ReloadStartsRelationsAndParametersAfresh) {
    TCCCellData Sheet;
    Sheet.SetXMLText(Full);
    Sheet.Relations().Add(Sheet.Cells().Get(0), ctStandart, "1", "FC_A");
    // Adds one relation to the one made by hand, hence the count of two.
    Sheet.syncExtraRelations();
    ASSERT_EQ(Sheet.Relations().Count(), 2);
    Sheet.SetXMLText(Full);
    // Relations left over from before would point at cells that the reload has replaced.
    EXPECT_EQ(Sheet.Relations().Count(), 0);
    // The parameter index names the new cells.
    Sheet.SetNewExtraSectionValue("Ставка", "3");
    EXPECT_EQ(Sheet.Cells().Get(4)->Amount(), "3");
    // Takes the constant's cell out of the sheet as well, so six cells become five.
    Sheet.DeleteExtraSectionCell("Ставка");
    EXPECT_EQ(Sheet.Cells().Count(), 5);
}

// The backup a rollback restores from is exact: a coordinate's dimension
// name holding a line break stays one line in the copy.
TEST_F(SheetXML, AssignKeepsACoordinateLineWithALineBreak) {
    TCCCellData Source;
    // The break is given as a character reference because an XML parser turns a literal line break
    // in an attribute into a blank.
    Source.SetXMLText(Replace(Full, R"(SHEETDIMENSION_NAME="Вид работ")", R"(SHEETDIMENSION_NAME="Вид&#10;работ")"));
    // The settings are XML text within CDATA, so their inner references are not resolved here and
    // the break still shows as &#10; in the result.
    const auto Settings = [](const TCCCellData& Sheet) {
        return Sheet.XMLData().FirstElementByTagName("SETTINGS").Text();
    };
    // Without this, two settings that had both lost the break would compare equal and the test
    // would prove nothing.
    ASSERT_NE(Settings(Source).find("Вид&#10;работ"), std::string::npos);
    TCCCellData Copy;
    Copy.Assign(&Source);
    EXPECT_EQ(Settings(Copy), Settings(Source));
}

// Every cell's dimensions hold the sheet's few texts once, yet each cell's
// dimension stays its own: a change reaches neither another cell nor a copy.
TEST_F(SheetXML, CellsShareDimensionTextsButNotDimensions) {
    TCCCellData Sheet;
    Sheet.SetXMLText(Full);
    TCCDimension* First = Sheet.Cells().Get(0)->Dimensions().findByName("Колонка");
    TCCDimension* Second = Sheet.Cells().Get(1)->Dimensions().findByName("Колонка");
    const TCCDimension* OfSheet = Sheet.SheetDimensions().findByName("Колонка");
    ASSERT_TRUE(First && Second && OfSheet);
    EXPECT_NE(First, Second);
    // The addresses are compared, not the texts: equal addresses mean that one string serves both
    // cells and the sheet, although the dimension objects differ.
    EXPECT_EQ(&First->Name(), &Second->Name());
    EXPECT_EQ(&First->Name(), &OfSheet->Name());
    EXPECT_EQ(&First->Value(), &Second->Value());
    EXPECT_EQ(&First->DimensionID(), &OfSheet->DimensionID());

    TCCCellData Copy;
    Copy.Assign(&Sheet);
    // Both texts are taken before any change and serve as the yardstick for the checks below.
    const std::string Written = Sheet.XMLData().Xml();
    const std::string CopyWritten = Copy.XMLData().Xml();
    TCCDimension* InCopy = Copy.Cells().Get(0)->Dimensions().findByName("Колонка");
    ASSERT_TRUE(InCopy);
    EXPECT_NE(InCopy, First);
    EXPECT_EQ(&InCopy->Value(), &First->Value());

    // From here on a shared string must not be altered in place. The setters have to give this one
    // dimension another text and leave its sharers with the old one.
    First->SetValue("Остаток");
    First->SetName("Столбец");
    EXPECT_EQ(Second->Name(), "Колонка");
    EXPECT_EQ(Second->Value(), "Сумма");
    EXPECT_EQ(OfSheet->Name(), "Колонка");
    // Index 1 is the column, after Год. The list's own view of the names has to follow a rename
    // made directly on the dimension.
    EXPECT_EQ(Sheet.Cells().Get(0)->Dimensions().Strings(1), "Столбец");
    EXPECT_EQ(Sheet.Cells().Get(1)->Dimensions().Strings(1), "Колонка");
    EXPECT_EQ(Copy.XMLData().Xml(), CopyWritten);

    InCopy->SetValue("Итого");
    Copy.SheetDimensions().findByName("Год")->SetName("Период");
    EXPECT_EQ(Sheet.SheetDimensions().findByName("Год")->Name(), "Год");
    EXPECT_EQ(Second->Value(), "Сумма");
    // Undoing the two changes must restore the first text exactly, which also shows that the edits
    // made in the copy never reached this sheet.
    First->SetValue("Сумма");
    First->SetName("Колонка");
    EXPECT_EQ(Sheet.XMLData().Xml(), Written);
}

TEST_F(SheetXML, AssignCopiesIntoAnotherSheet) {
    TestDocument Document;
    TCCCellData Source;
    Source.SetXMLText(Full);
    // Set after loading, so the load above asks the document nothing.
    Source.SetDocumentClientObject(&Document);
    Source.Relations().Add(Source.Cells().Get(0), ctStandart, "1", "FC_A");
    Source.SetFrameworkRows("ZA=ROW_ID=1");
    Source.SetVirginCells("ZA=1;2");

    TCCCellData Copy;
    Copy.SetBudgetID("99");
    Copy.Assign(&Source);
    // The budget stays the copy's own; a function's copy carries no version.
    std::string Expected = Replace(Full, R"(BUDGET_ID="17")", R"(BUDGET_ID="99")");
    // The two functions have different versions, 3 and 0, and Replace handles one occurrence at a
    // time, so each is emptied by its own call.
    Expected = Replace(Replace(Expected, R"(CC_VERSION="3")", R"(CC_VERSION="")"), R"(CC_VERSION="0")",
                       R"(CC_VERSION="")");
    EXPECT_EQ(Copy.XMLData().Xml(), Expected);
    EXPECT_EQ(Copy.DocumentClientObject(), &Document);
    EXPECT_EQ(Copy.FrameworkRows(), "ZA=ROW_ID=1");
    EXPECT_EQ(Copy.VirginCells(), "ZA=1;2");
    ASSERT_EQ(Copy.Relations().Count(), 1);
    // The copied relation must point at the copy's own cell; a pointer into the source would
    // dangle once the source is gone.
    EXPECT_EQ(Copy.Relations().Get(0)->Cell(), Copy.Cells().Get(0));
    EXPECT_NE(Copy.Cells().Get(0), Source.Cells().Get(0));
    ASSERT_EQ(Copy.CellProperties().Count(), 6);
    EXPECT_EQ(Copy.CellProperties().Get(0)->Cell()->Owner(), &Copy.Cells());
    Copy.SetNewExtraSectionValue("Ставка", "7");
    // The copy's parameter index leads to the copy's cell. The source keeps its 1,25, written with
    // a comma exactly as loaded.
    EXPECT_EQ(Copy.Cells().Get(4)->Amount(), "7");
    EXPECT_EQ(Source.Cells().Get(4)->Amount(), "1,25");
    // Assign accepts a pointer to a list of cells at compile time, so the wrong type is refused at
    // run time.
    EXPECT_THROW(Copy.Assign(&Source.Cells()), Exception);
}

} // namespace
