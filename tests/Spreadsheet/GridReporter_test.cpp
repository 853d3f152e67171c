// The grid's print data: the title tree as header cells with spans, the
// records as rows with the callers' cell parameters, the totals row from the
// footers, the header lines, and the data set left as it was found.

#include "Spreadsheet/GridReporter.h"

#include "platform/db/Dbutils.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The amounts add up to 100.5 + 20 + 3.25 = 123.75, the figure the totals row must show. The
// captions share one word, so its absence from the printed rows proves that the caption column is
// gone.
const char* const LinesXml =
    "<LINES>"
    "<ROW ID=\"1\" CAPTION=\"Бюджет Иркутска\" AMOUNT=\"100.5\"/>"
    "<ROW ID=\"2\" CAPTION=\"Бюджет Ангарска\" AMOUNT=\"20\"/>"
    "<ROW ID=\"3\" CAPTION=\"Бюджет Братска\" AMOUNT=\"3.25\"/>"
    "</LINES>";

// Wires a full chain for each test: store, data set, data source, grid, reporter. Root is declared
// first and Reporter last, so the reporter is destroyed before the components it points to; the
// raw pointers are never deleted here.
class GridReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Store->AddFieldDef("ID", ftLargeint);
        Store->AddFieldDef("CAPTION", ftString, 100);
        Store->AddFieldDef("AMOUNT", ftCurrency);
        Store->SetActive(true);
        DS->SetDataStore(Store);
        Source->SetDataSet(DS);
        Grid->SetDataSource(Source);
        Reporter.SetGrid(Grid);
    }

    // Fills the store before the data set is opened, so the set opens on records already in place.
    void Load(const char* Xml) {
        Store->PutXMLData(Xmlutils::LoadFromXML(Xml));
        DS->Open();
    }

    // Adds one column per title, bound to the fields in the order ID, CAPTION, AMOUNT, with widths
    // 40, 50 and 60. Fields has three entries, so pass at most three titles. Only the third column
    // gets a summing footer.
    void AddColumns(const std::vector<std::string>& Titles) {
        const char* Fields[] = {"ID", "CAPTION", "AMOUNT"};
        for (size_t I = 0; I < Titles.size(); ++I)
            Dbutils::AddColumn(Grid, Fields[I], I == 2 ? fvtSum : fvtNon, Titles[I])->SetWidth(
                static_cast<int>(40 + 10 * I));
    }

    // Prints afresh on each call and keeps one part of the result as text, so a changed reporter
    // setting shows in the next call.
    std::string Part(const char* Name) {
        return Reporter.GetPrintData("TASK").FirstElementByTagName(Name).Xml();
    }

    TComponent Root{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Root);
    TNDataSet* DS = NewComponent<TNDataSet>(&Root);
    TDataSource* Source = NewComponent<TDataSource>(&Root);
    TNDBGrid* Grid = NewComponent<TNDBGrid>(&Root);
    TGridReporter Reporter;
};

// Spells out the expected cell attribute by attribute, because the comparison is textual and the
// attribute order counts. The caption goes in unescaped, so it must hold no XML special
// characters.
std::string Cell(int Row, int Column, int Width, int RowSpan, int ColumnSpan, const std::string& Caption) {
    return "<CELL ROW=\"" + std::to_string(Row) + "\" COLUMN=\"" + std::to_string(Column) +
           "\" WIDTH=\"" + std::to_string(Width) + "\" ROW_SPAN=\"" + std::to_string(RowSpan) +
           "\" COLUMN_SPAN=\"" + std::to_string(ColumnSpan) + "\" CAPTION=\"" + Caption + "\"/>";
}

// The header is a full grid: each title level is a row and each column has a cell in it, even
// where a span covers it. A covered cell has an empty caption and spans of 1. For "A|B", "A|C",
// "D" this gives 2 x 3 = 6 cells: A spans two columns, D spans two rows, and the cells at (0,1)
// and (1,2) are empty.
TEST_F(GridReporterTest, HeaderCellsFollowTheTitleTree) {
    struct Case {
        const char* name;
        std::vector<std::string> titles;
        int rowCount;
        std::string cells;
    };
    // In the three-level case the third title has only two parts, so its last part starts in row 1
    // and spans rows 1 and 2. The last case shows that only neighbouring columns merge: with D
    // between them, the two A cells keep a column span of 1.
    const Case cases[] = {
        {"single-level titles", {"Код", "Бюджет", "Сумма"}, 1,
         Cell(0, 0, 40, 1, 1, "Код") + Cell(0, 1, 50, 1, 1, "Бюджет") + Cell(0, 2, 60, 1, 1, "Сумма")},
        {"A|B, A|C and D", {"A|B", "A|C", "D"}, 2,
         Cell(0, 0, 40, 1, 2, "A") + Cell(0, 1, 50, 1, 1, "") + Cell(0, 2, 60, 2, 1, "D") +
             Cell(1, 0, 40, 1, 1, "B") + Cell(1, 1, 50, 1, 1, "C") + Cell(1, 2, 60, 1, 1, "")},
        {"three levels",
         {"Итого|Доходы|План", "Итого|Доходы|Факт", "Итого|Расходы"}, 3,
         Cell(0, 0, 40, 1, 3, "Итого") + Cell(0, 1, 50, 1, 1, "") + Cell(0, 2, 60, 1, 1, "") +
             Cell(1, 0, 40, 1, 2, "Доходы") + Cell(1, 1, 50, 1, 1, "") +
             Cell(1, 2, 60, 2, 1, "Расходы") + Cell(2, 0, 40, 1, 1, "План") +
             Cell(2, 1, 50, 1, 1, "Факт") + Cell(2, 2, 60, 1, 1, "")},
        {"equal upper parts apart stay apart", {"A|B", "D", "A|C"}, 2,
         Cell(0, 0, 40, 1, 1, "A") + Cell(0, 1, 50, 2, 1, "D") + Cell(0, 2, 60, 1, 1, "A") +
             Cell(1, 0, 40, 1, 1, "B") + Cell(1, 1, 50, 1, 1, "") + Cell(1, 2, 60, 1, 1, "C")},
    };
    Load(LinesXml);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The records stay loaded through all cases; only the columns are replaced, or those of
        // the previous case would add to the three expected.
        Grid->Columns().Clear();
        AddColumns(c.titles);
        EXPECT_EQ(Part("HEADER"), "<HEADER COLUMN_COUNT=\"3\" ROW_COUNT=\"" +
                                      std::to_string(c.rowCount) + "\">" + c.cells + "</HEADER>");
    }
}

TEST_F(GridReporterTest, HiddenColumnsAreLeftOut) {
    Load(LinesXml);
    AddColumns({"A|B", "X", "A|C"});
    // Hiding the middle column makes the two A titles neighbours, so they merge into a span of 2.
    // The third column moves up to number 1 but keeps its own width of 60.
    Grid->Columns()[1]->SetVisible(false);
    EXPECT_EQ(Part("HEADER"), "<HEADER COLUMN_COUNT=\"2\" ROW_COUNT=\"2\">" +
                                  Cell(0, 0, 40, 1, 2, "A") + Cell(0, 1, 60, 1, 1, "") +
                                  Cell(1, 0, 40, 1, 1, "B") + Cell(1, 1, 60, 1, 1, "C") +
                                  "</HEADER>");
    // The hidden column is the one bound to CAPTION, so none of the caption texts may appear in
    // the rows.
    EXPECT_EQ(Part("ROWS").find("Бюджет"), std::string::npos);
}

TEST_F(GridReporterTest, RowsCarryDisplayTextsCellParamsAndTotals) {
    // Texts as the grid shows them, in the user's number format.
    Load(LinesXml);
    AddColumns({"Код", "Бюджет", "Сумма"});
    std::vector<std::string> Asked;
    // Records the field of each data cell asked about, and gives parameters to the amounts alone,
    // so a mix-up of columns would show in the output.
    Reporter.SetOnGetGridCellParams([&](const std::string& FieldName) {
        Asked.push_back(FieldName);
        return FieldName == "AMOUNT" ? "FORMAT=1;2;1" : "";
    });
    // Echoes its arguments into the parameters, which proves what the reporter passes: the
    // footer's text as printed, and an empty text for a column that has no sum.
    Reporter.SetOnGetGridFooterParams([](const std::string& FieldName, const std::string& Value) {
        return FieldName + "=" + Value + ",FONT_STYLE=1";
    });
    Reporter.SetShowTotals(true);
    // The totals row continues the numbering, so after records 0 to 2 it has index 3. Its sum is
    // printed as "123,75", without the currency suffix that the record cells carry.
    EXPECT_EQ(Part("ROWS"),
              "<ROWS>"
              "<ROW INDEX=\"0\"><COLUMN INDEX=\"0\" VALUE=\"1\" PARAMS=\"\"/>"
              "<COLUMN INDEX=\"1\" VALUE=\"Бюджет Иркутска\" PARAMS=\"\"/>"
              "<COLUMN INDEX=\"2\" VALUE=\"100,50 р.\" PARAMS=\"FORMAT=1;2;1\"/></ROW>"
              "<ROW INDEX=\"1\"><COLUMN INDEX=\"0\" VALUE=\"2\" PARAMS=\"\"/>"
              "<COLUMN INDEX=\"1\" VALUE=\"Бюджет Ангарска\" PARAMS=\"\"/>"
              "<COLUMN INDEX=\"2\" VALUE=\"20,00 р.\" PARAMS=\"FORMAT=1;2;1\"/></ROW>"
              "<ROW INDEX=\"2\"><COLUMN INDEX=\"0\" VALUE=\"3\" PARAMS=\"\"/>"
              "<COLUMN INDEX=\"1\" VALUE=\"Бюджет Братска\" PARAMS=\"\"/>"
              "<COLUMN INDEX=\"2\" VALUE=\"3,25 р.\" PARAMS=\"FORMAT=1;2;1\"/></ROW>"
              "<ROW INDEX=\"3\"><COLUMN INDEX=\"0\" VALUE=\"\" PARAMS=\"ID=,FONT_STYLE=1\"/>"
              "<COLUMN INDEX=\"1\" VALUE=\"\" PARAMS=\"CAPTION=,FONT_STYLE=1\"/>"
              "<COLUMN INDEX=\"2\" VALUE=\"123,75\" PARAMS=\"AMOUNT=123,75,FONT_STYLE=1\"/></ROW>"
              "</ROWS>");
    // Three records of three columns make nine questions; the totals cells go to the footer
    // callback and are not counted here.
    EXPECT_EQ(Asked.size(), 9u);
}

TEST_F(GridReporterTest, WithoutCallbacksEveryParamsIsEmpty) {
    Load(LinesXml);
    AddColumns({"Код"});
    Reporter.SetShowTotals(true);
    const XmlElement Data = Reporter.GetPrintData("TASK");
    for (const XmlElement& Column : Data.GetElementsByTagName("COLUMN"))
        EXPECT_EQ(Column.GetAttribute("PARAMS"), "");
    // One column over three records and the totals row makes four cells. Without this count the
    // loop above would also pass on a print with no cells at all.
    EXPECT_EQ(Data.GetElementsByTagName("COLUMN").size(), 4u);
}

// With no records the rows element is empty, unless totals are asked for: then the totals row is
// the only one and takes index 0.
TEST_F(GridReporterTest, EmptyDataSetGivesNoRowsOrOnlyTheTotals) {
    Load("<LINES/>");
    AddColumns({"Код", "Бюджет", "Сумма"});
    EXPECT_EQ(Part("ROWS"), "<ROWS/>");
    Reporter.SetShowTotals(true);
    const XmlElement Rows = Reporter.GetPrintData("TASK").FirstElementByTagName("ROWS");
    ASSERT_EQ(Rows.GetElementsByTagName("ROW").size(), 1u);
    EXPECT_EQ(Rows.FirstElementByTagName("ROW").GetAttribute("INDEX"), "0");
}

TEST_F(GridReporterTest, NoDataSourceGivesEmptyRows) {
    Load(LinesXml);
    AddColumns({"Код"});
    // The source is detached once the column exists. Even with totals switched on, no row is
    // printed, unlike the case of an open but empty data set.
    Grid->SetDataSource(nullptr);
    Reporter.SetShowTotals(true);
    EXPECT_EQ(Part("ROWS"), "<ROWS/>");
}

TEST_F(GridReporterTest, HeaderParamsAreCommaTextItems) {
    Load(LinesXml);
    AddColumns({"Код"});
    EXPECT_EQ(Part("PARAMS"), "<PARAMS/>");
    // The quotes keep the comma inside the first item, so the text splits into two items and not
    // three, and the quotes themselves are not printed.
    Reporter.SetHeaderParams("\"Бюджет: Иркутская область, 2027\",Итого");
    EXPECT_EQ(Part("PARAMS"), "<PARAMS><PARAM INDEX=\"0\" VALUE=\"Бюджет: Иркутская область, 2027\"/>"
                              "<PARAM INDEX=\"1\" VALUE=\"Итого\"/></PARAMS>");
}

TEST_F(GridReporterTest, PrintDataIsADetachedElementWithThePartsInOrder) {
    Load(LinesXml);
    AddColumns({"Код"});
    const XmlElement Data = Reporter.GetPrintData("TASK");
    EXPECT_EQ(Data.TagName(), "TASK");
    // A result without a parent can be placed by the caller into any tree of its own.
    EXPECT_FALSE(Data.ParentNode());
    std::vector<std::string> Names;
    for (const XmlNode& Child : Data.ChildNodes())
        Names.push_back(Child.NodeName());
    EXPECT_EQ(Names, (std::vector<std::string>{"HEADER", "ROWS", "PARAMS"}));
}

TEST_F(GridReporterTest, DataSetIsRestoredAfterTheWalkAndAfterAFailure) {
    Load(LinesXml);
    AddColumns({"Код", "Бюджет", "Сумма"});
    int Scrolls = 0;
    DS->AfterScroll = [&](TDataSet*) { ++Scrolls; };
    // Starts on the second record, so that a walk ending on the first or the last one would be
    // noticed. The move may itself raise AfterScroll, hence the counter is zeroed after it.
    DS->SetRecNo(2);
    Scrolls = 0;

    Reporter.GetPrintData("TASK");
    EXPECT_EQ(DS->FieldByName("ID")->AsString(), "2");
    EXPECT_FALSE(DS->ControlsDisabled());
    // The handler must still be attached after the print; otherwise the scroll count below would
    // stay low for the wrong reason.
    ASSERT_TRUE(DS->AfterScroll);
    const int AfterGood = Scrolls;

    int Calls = 0;
    Reporter.SetOnGetGridCellParams([&](const std::string&) -> std::string {
        // With three cells to a record, the fourth call is the first cell of the second record, so
        // the exception leaves from the middle of the walk and not before it has begun.
        if (++Calls == 4)
            throw Exception("сбой ячейки");
        return "";
    });
    EXPECT_THROW(Reporter.GetPrintData("TASK"), Exception);
    EXPECT_EQ(DS->FieldByName("ID")->AsString(), "2");
    EXPECT_FALSE(DS->ControlsDisabled());
    ASSERT_TRUE(DS->AfterScroll);
    // The walk itself is not heard; only the return to the record may be.
    EXPECT_LE(Scrolls - AfterGood, 1);
}

// The full print without the cells (header cells, row and totals columns)
// numbered as one of Left.
std::string WithoutColumns(const XmlElement& Data, const std::vector<std::string>& Left) {
    // Numbers are compared as texts, just as they stand in the attributes.
    auto IsLeft = [&Left](const std::string& Number) {
        return std::find(Left.begin(), Left.end(), Number) != Left.end();
    };
    // Nodes are removed while the found list is being walked, so the list must not change with the
    // tree. COLUMN_COUNT, the spans and the numbers of the remaining cells are left as they were,
    // which makes them part of what the test expects.
    for (const XmlElement& Cell : Data.GetElementsByTagName("CELL"))
        if (IsLeft(Cell.GetAttribute("COLUMN")))
            Cell.ParentNode().RemoveChild(Cell);
    for (const XmlElement& Column : Data.GetElementsByTagName("COLUMN"))
        if (IsLeft(Column.GetAttribute("INDEX")))
            Column.ParentNode().RemoveChild(Column);
    // Data itself has been changed by now, so callers pass a copy if they still need the full
    // print.
    return Data.Xml();
}

TEST_F(GridReporterTest, ColumnsLeftOutAreTheFullPrintWithoutTheirCells) {
    struct Case {
        const char* name;
        std::vector<bool> selected;
        std::vector<std::string> left;
    };
    // A true in selected keeps the printed column at that position; an answer shorter than the
    // header keeps the rest. Thus {false} drops column 0 and prints 1 to 3, while an empty answer
    // prints all four.
    const Case cases[] = {
        {"nothing asked: every column", {}, {}},
        {"the first, whose upper title spans the second", {false, true, true, true}, {"0"}},
        {"the second, under a span kept", {true, false, true, true}, {"1"}},
        {"the summed one with its total", {true, true, false, true}, {"2"}},
        {"two apart", {false, true, false, true}, {"0", "2"}},
        {"columns past the answer print", {false}, {"0"}},
        {"none", {false, false, false, false}, {"0", "1", "2", "3"}},
    };
    Load(LinesXml);
    AddColumns({"A|B", "A|C", "D"});
    // A hidden column neither prints nor counts.
    Dbutils::AddColumn(Grid, "CAPTION", fvtNon, "X")->SetVisible(false);
    Dbutils::AddColumn(Grid, "ID", fvtNon, "E")->SetWidth(70);
    std::vector<std::string> Asked;
    Reporter.SetOnGetGridCellParams([&](const std::string& FieldName) {
        Asked.push_back(FieldName);
        return "P=" + FieldName;
    });
    Reporter.SetOnGetGridFooterParams([](const std::string& FieldName, const std::string& Value) {
        return FieldName + "=" + Value;
    });
    Reporter.SetShowTotals(true);
    // Taken before any column choice is installed, this print is the base from which each case's
    // expected text is cut.
    const XmlElement Full = Reporter.GetPrintData("TASK");
    const std::string FullHeader = Full.FirstElementByTagName("HEADER").Xml();
    ASSERT_EQ(Asked.size(), 12u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clone keeps Full whole for the next case.
        const std::string Expected = WithoutColumns(Full.CloneNode(true).AsElement(), c.left);
        std::string HeaderSeen;
        // The callback refers to locals of this pass of the loop; it is replaced in the next pass
        // before another print is made.
        Reporter.SetOnSelectGridColumns([&](const XmlElement& Header) {
            HeaderSeen = Header.Xml();
            return c.selected;
        });
        Asked.clear();
        EXPECT_EQ(Reporter.GetPrintData("TASK").Xml(), Expected);
        // The choice is made on the whole header; the cells left out are not asked for.
        EXPECT_EQ(HeaderSeen, FullHeader);
        // Two columns left out give 3 * (4 - 2) = 6 questions, and with all four left out there
        // must be none.
        EXPECT_EQ(Asked.size(), 3 * (4 - c.left.size()));
    }
}

TEST_F(GridReporterTest, WithoutAGridTheCallFailsClearly) {
    TGridReporter Bare;
    EXPECT_THROW(Bare.GetPrintData("TASK"), Exception);
}

} // namespace
