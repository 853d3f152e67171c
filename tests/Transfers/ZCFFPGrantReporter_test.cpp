/*
 * Checks how the grant register is put together from the workstation's grid report and the
 * calculation sheets of its parts, in terms of the XML the reporter takes and gives. Small tables
 * are written as text and added to a reporter, and the result is compared as exact XML or as the
 * compact lines View makes of it. Many tests run the whole print, which wants the reports and
 * header lines added before the result is asked for. Others call one merge or the preparation of
 * the parts, to see heights, column numbers and failures without the steps around them.
 */
#include "Transfers/ZCFFPGrantReporter.h"

#include "PrintDataKit.h"

#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The merge one step at a time.
struct ZCFFPGrantReporterSteps {
    // Joins one part to the table built so far with no preparation before it, so columns such as №
    // are not dropped here. Ordinal is the part's number, recorded in PartsReportColumns against
    // the column the part lands in.
    static std::string Merge(TZCFFPGrantReporter& R, const std::string& Accumulated,
                             const std::string& Part, int Ordinal) {
        return R.mergeReports(Accumulated, Part, Ordinal);
    }
    // Runs the preparation that a print would do itself. The reference points into the reporter,
    // so the parts must be added before the call and the reporter must outlive the result.
    static const std::vector<std::string>& PreparedParts(TZCFFPGrantReporter& R) {
        R.preparePartsReports();
        return R.FPartsReport;
    }
};

namespace {

using PrintData::Captions;
using PrintData::TCell;
using PrintData::Text;
using PrintData::TReport;
using PrintData::View;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using Lines = std::vector<std::string>;

// The workstation's grid: two budgets and the totals row; "Примечание" is
// not a register column.
TReport Workstation() {
    // The grid's column order is not the register's: Объем дотаций comes third here and last in
    // the register. The rows get the indexes 0 to 2, and the totals row at 2 has no match in the
    // two-row parts.
    return {1,
            Captions({"Взаимодействующий бюджет", "Примечание", "Объем дотаций",
                      "Бюджетная обеспеченность", "Ранг (место) до выравнивания",
                      "Ранг (место) после выравнивания"}),
            {{"Район", "прим", "100", "0,9", "2", "1"},
             {"Город", "", "50", "1,2", "1", "2"},
             {"Итого", "", "150", "", "", ""}},
            {"FONT_NAME=Arial"}};
}

// A part's calculation sheet: its number column, the budget, the levelling
// columns the register has already, and two columns of its own.
TReport Part(const std::string& First, const std::string& Second) {
    // Of the six columns just First and Second survive preparation, which leaves the rows 10 | 20
    // and 30 | 40. The number column counts from 1, but rows are joined by their index from 0, so
    // the row numbered 1 goes beside Район.
    return {1,
            Captions({"№", "Взаимодействующий бюджет", First, "Объем средств",
                      "Критерий выравнивания", Second}),
            {{"1", "Район", "10", "5", "0,5", "20"}, {"2", "Город", "30", "6", "0,6", "40"}},
            {"Часть"}};
}

// A part whose title has two rows: "Налоги" over "план" and "факт".
TReport TallPart() {
    // A covered place still has a cell of its own with an empty caption, such as the one right of
    // the wide Налоги or the one under №. Preparation takes out № and Объем средств, which leaves
    // two columns under one wide cell.
    return {2,
            {{0, 0, "№", 2, 1},
             {0, 1, "Налоги", 1, 2},
             {0, 2, ""},
             {0, 3, "Объем средств", 2, 1},
             {1, 0, ""},
             {1, 1, "план"},
             {1, 2, "факт"},
             {1, 3, ""}},
            {{"1", "10", "11", "5"}, {"2", "30", "31", "6"}},
            {}};
}

// In these lines an empty value stays empty, · marks a place that has no value or caption, and a
// suffix like {2,1} is a span of two rows and one column. Here Примечание is gone, Бюджетная
// обеспеченность has its longer register caption, and the columns stand in register order.
const Lines WorkstationAlone{
    "HEADER 5x1",
    "Взаимодействующий бюджет | Уровень бюджетной обеспеченности до получения дотаций из ФФП | "
    "Ранг (место) до выравнивания | Ранг (место) после выравнивания | Объем дотаций",
    "0: Район | 0,9 | 2 | 1 | 100",
    "1: Город | 1,2 | 1 | 2 | 50",
    "2: Итого |  |  |  | 150",
};

struct Register {
    TReport Station = Workstation();
    bool WithStation = true;
    std::vector<std::string> Parts;
    std::string HeaderLines;
};

// Uses a fresh reporter for each print, so nothing recorded in one case reaches the next. The
// parts keep the order of R.Parts, which decides their place in the register and their number in a
// warning.
XmlElement Print(const Register& R) {
    TZCFFPGrantReporter Reporter;
    if (R.WithStation)
        Reporter.addARMFFPReport(Text(R.Station));
    for (const std::string& P : R.Parts)
        Reporter.addPartReport(P);
    Reporter.addHeaderParams(R.HeaderLines);
    return Reporter.GetPrintData("TASK");
}

// The workstation's report handed over as the grid reporter's tree makes
// the register its text makes.
TEST(GrantRegister, TheWorkstationReportAsATreeMakesTheSameRegister) {
    TReport Tall = TallPart();
    Tall.Rows = {{"1", "p2a", "p2b", "x"}};
    const std::vector<std::vector<std::string>> Cases = {
        {}, {Text({1, Captions({"№", "Первая"}), {{"1", "p1"}}, {}}), Text(Tall)}};
    for (const std::vector<std::string>& Parts : Cases) {
        SCOPED_TRACE(Parts.size());
        TZCFFPGrantReporter FromText;
        TZCFFPGrantReporter FromTree;
        FromText.addARMFFPReport(Text(Workstation()));
        // The element is made but not attached to its document, as is the one GetPrintData
        // returns, so the reporter cannot count on finding the table through the document element.
        const XmlElement Tree = XmlDocument::Create().CreateElement("TASK");
        for (const XmlNode& Child : Xmlutils::LoadFromXML(Text(Workstation())).ChildNodes())
            Tree.AppendChild(Child);
        FromTree.addARMFFPReport(Tree);
        for (const std::string& Part : Parts) {
            FromText.addPartReport(Part);
            FromTree.addPartReport(Part);
        }
        FromText.addHeaderParams("Реестр");
        FromTree.addHeaderParams("Реестр");
        EXPECT_EQ(FromTree.GetPrintData("TASK").Xml(), FromText.GetPrintData("TASK").Xml());
    }
}

TEST(GrantRegister, WithoutPartsIsThePreparedWorkstationReport) {
    TZCFFPGrantReporter Reporter;
    Reporter.addARMFFPReport(Text(Workstation()));
    // The header text is read as a comma list in which a space outside quotes also separates:
    // Период 2025 gives two parameters, while the quoted first item keeps its space. Doubled
    // quotes give a quote character, and the quoted empty item at the end still makes a parameter,
    // INDEX 5.
    Reporter.addHeaderParams(R"("Реестр дотаций",Фонд,Период 2025,"""Итог""","")");
    const XmlElement Result = Reporter.GetPrintData("TASK");
    EXPECT_EQ(Result.NodeName(), "TASK");
    EXPECT_FALSE(Result.OwnerDocument().DocumentElement())
        << "the element is not the document element";
    auto Cell = [](const char* Column, const char* Width, const char* Caption) {
        return std::string(R"(<CELL ROW="0" COLUMN=")") + Column + R"(" WIDTH=")" + Width +
               R"(" ROW_SPAN="1" COLUMN_SPAN="1" CAPTION=")" + Caption + R"("/>)";
    };
    auto Value = [](const char* Index, const char* Value) {
        return std::string(R"(<COLUMN INDEX=")") + Index + R"(" VALUE=")" + Value +
               R"(" PARAMS=""/>)";
    };
    // Cells and values stay in the grid's order and get new numbers instead: Объем дотаций is the
    // second cell but has COLUMN 4, and its width 120 goes with it. The report's own
    // FONT_NAME=Arial does not come through, as PARAMS holds the header lines alone.
    EXPECT_EQ(Result.Xml(),
              "<TASK>"
              R"(<HEADER COLUMN_COUNT="5" ROW_COUNT="1">)" +
                  Cell("0", "100", "Взаимодействующий бюджет") + Cell("4", "120", "Объем дотаций") +
                  Cell("1", "130", "Уровень бюджетной обеспеченности до получения дотаций из ФФП") +
                  Cell("2", "140", "Ранг (место) до выравнивания") +
                  Cell("3", "150", "Ранг (место) после выравнивания") +
                  "</HEADER>"
                  "<ROWS>"
                  R"(<ROW INDEX="0">)" +
                  Value("0", "Район") + Value("4", "100") + Value("1", "0,9") + Value("2", "2") +
                  Value("3", "1") +
                  "</ROW>"
                  R"(<ROW INDEX="1">)" +
                  Value("0", "Город") + Value("4", "50") + Value("1", "1,2") + Value("2", "1") +
                  Value("3", "2") +
                  "</ROW>"
                  R"(<ROW INDEX="2">)" +
                  Value("0", "Итого") + Value("4", "150") + Value("1", "") + Value("2", "") +
                  Value("3", "") +
                  "</ROW>"
                  "</ROWS>"
                  "<EXTRA_SECTION_ROWS/>"
                  "<PARAMS>"
                  R"(<PARAM INDEX="0" VALUE="Реестр дотаций"/>)"
                  R"(<PARAM INDEX="1" VALUE="Фонд"/>)"
                  R"(<PARAM INDEX="2" VALUE="Период"/>)"
                  R"(<PARAM INDEX="3" VALUE="2025"/>)"
                  R"(<PARAM INDEX="4" VALUE="&quot;Итог&quot;"/>)"
                  R"(<PARAM INDEX="5" VALUE=""/>)"
                  "</PARAMS>"
                  "</TASK>");
}

TEST(GrantRegister, EmptyHeaderLinesGiveAnEmptyParams) {
    // The default register still has its grid report, so the empty PARAMS comes from the header
    // lines and not from an empty table. Both elements are written even with nothing in them.
    const XmlElement Result = Print({});
    EXPECT_EQ(Result.FirstChildElement("EXTRA_SECTION_ROWS").Xml(), "<EXTRA_SECTION_ROWS/>");
    EXPECT_EQ(Result.FirstChildElement("PARAMS").Xml(), "<PARAMS/>");
}

TEST(GrantRegister, WorkstationCaptionsMatchTrimmedAndInAnyCase) {
    Register R;
    // The comparison ignores blanks around a caption and its letter case, but the caption is
    // printed as the grid gave it, tab included.
    R.Station = {
        1, Captions({" \tвзаимодействующий БЮДЖЕТ ", "объем дотаций"}), {{"Район", "100"}}, {}};
    EXPECT_THAT(View(Print(R)),
                ElementsAre("HEADER 2x1", " \tвзаимодействующий БЮДЖЕТ  | объем дотаций",
                            "0: Район | 100"));
}

TEST(GrantRegister, WorkstationTitleOfTwoRowsKeepsItsTopRow) {
    // "Показатели" stands over two register columns; no slot of the order
    // has its caption, so its columns follow the others, each in a place of
    // its own.
    Register R;
    // The bottom captions decide that the columns under Показатели are kept, while the top row
    // supplies the title that is printed. Примечание has a register caption in neither row and
    // goes, which leaves four columns and one title row.
    R.Station = {2,
                 {{0, 0, "Взаимодействующий бюджет", 2, 1},
                  {0, 1, "Показатели", 1, 2},
                  {0, 2, ""},
                  {0, 3, "Объем дотаций", 2, 1},
                  {0, 4, "Примечание", 2, 1},
                  {1, 0, ""},
                  {1, 1, "Налоговый потенциал"},
                  {1, 2, "Индекс бюджетных расходов"},
                  {1, 3, ""},
                  {1, 4, ""}},
                 {{"Район", "7", "1,1", "100", "прим"}},
                 {}};
    const XmlElement Result = Print(R);
    EXPECT_THAT(View(Result),
                ElementsAre("HEADER 4x1",
                            "Взаимодействующий бюджет | Объем дотаций | Показатели{1,2} | ·",
                            "0: Район | 100 | 7 | 1,1"));
    // With one title row left, the cells that spanned two rows have to be cut back to one, or they
    // would reach into the data.
    for (const XmlElement& Cell :
         Result.FirstElementByTagName("HEADER").GetElementsByTagName("CELL"))
        EXPECT_EQ(Cell.GetAttribute("ROW_SPAN"), "1");
}

// The grid's print leaves out the columns RegisterColumns does not keep;
// without their cells the register is the one the whole print makes.
TEST(GrantRegister, TheColumnsTheRegisterKeepsMakeTheSameRegister) {
    struct Case {
        const char* name;
        TReport station;
        std::vector<bool> kept;
    };
    // There is one flag per grid column. In the second case column 1 goes because neither
    // Примечание nor прочее is a register caption, column 0 stays for its bottom caption and
    // column 2 for its top one. With no known caption the flags are all false, and the list still
    // has its full length.
    const Case cases[] = {
        {"one title row", Workstation(), {true, false, true, true, true, true}},
        {"register captions under titles of two columns",
         {2,
          {{0, 0, "Примечание", 1, 2},
           {0, 1, ""},
           {0, 2, "Взаимодействующий бюджет", 2, 1},
           {0, 3, "Показатели", 1, 2},
           {0, 4, ""},
           {1, 0, "Налоговый потенциал"},
           {1, 1, "прочее"},
           {1, 2, ""},
           {1, 3, "Объем дотаций"},
           {1, 4, "Индекс бюджетных расходов"}},
          {{"7", "x", "Район", "100", "1,1"}, {"8", "y", "Город", "50", "0,9"}},
          {}},
         {true, false, true, true, true}},
        {"nothing kept", {1, Captions({"Примечание", "№"}), {{"a", "1"}}, {}}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlElement Full = Xmlutils::LoadFromXML(Text(c.station));
        const std::vector<bool> Kept =
            ZCFFPGrantReporter::RegisterColumns(Full.FirstElementByTagName("HEADER"));
        EXPECT_EQ(Kept, c.kept);
        const XmlElement Cut = Full.CloneNode(true).AsElement();
        auto Dropped = [&Kept](const std::string& Column) {
            return !Kept.at(static_cast<size_t>(std::stoi(Column)));
        };
        // The cells go, but the numbers of those that remain and COLUMN_COUNT do not change. The
        // reporter thus gets a table with gaps, such as columns 0, 2, 3, 4 and 5, and must still
        // come to the same result.
        for (const XmlElement& Cell : Cut.GetElementsByTagName("CELL"))
            if (Dropped(Cell.GetAttribute("COLUMN")))
                Cell.ParentNode().RemoveChild(Cell);
        for (const XmlElement& Column : Cut.GetElementsByTagName("COLUMN"))
            if (Dropped(Column.GetAttribute("INDEX")))
                Column.ParentNode().RemoveChild(Column);
        for (const std::vector<std::string>& Parts : {Lines{}, Lines{Text(TallPart())}}) {
            TZCFFPGrantReporter FromFull;
            TZCFFPGrantReporter FromCut;
            FromFull.addARMFFPReport(Full.Xml());
            FromCut.addARMFFPReport(Cut.Xml());
            for (const std::string& Part : Parts) {
                FromFull.addPartReport(Part);
                FromCut.addPartReport(Part);
            }
            EXPECT_EQ(FromCut.GetPrintData("TASK").Xml(), FromFull.GetPrintData("TASK").Xml());
        }
    }
}

TEST(GrantRegister, TwoWorkstationColumnsOfOneCaptionKeepTheirOwnPlaces) {
    Register R;
    // A caption is not a unique key: both columns go to the place of Код территории, side by side
    // in grid order, and their values 01 and 02 stay apart.
    R.Station = {1,
                 Captions({"Код территории", "Взаимодействующий бюджет", "Код территории"}),
                 {{"01", "Район", "02"}},
                 {}};
    EXPECT_THAT(View(Print(R)),
                ElementsAre("HEADER 3x1",
                            "Взаимодействующий бюджет | Код территории | Код территории",
                            "0: Район | 01 | 02"));
}

// The parts stand between the ranks before and after levelling. When the heights differ, the cells
// at the bottom of the shorter title take up the extra rows: one row against two turns a span of 1
// into {2,1}, with fillers in the row below. This works both ways, as the part is the shorter one
// in the last merge. The parts have no row 2, so the totals row shows · in their columns.
TEST(GrantRegister, MergesPartTablesOfEveryHeight) {
    const std::string Taxes = Text(Part("Налоги", "Расходы"));
    TReport ShortPart{1, Captions({"№", "Доходы"}), {{"1", "70"}, {"2", "80"}}, {}};
    struct Case {
        const char* name;
        std::vector<std::string> parts;
        Lines view;
    } cases[] = {
        {"no parts", {}, WorkstationAlone},
        {"one part of the same height",
         {Taxes},
         {"HEADER 7x1",
          "Взаимодействующий бюджет | Уровень бюджетной обеспеченности до получения дотаций из ФФП "
          "| "
          "Ранг (место) до выравнивания | Налоги | Расходы | Ранг (место) после выравнивания | "
          "Объем дотаций",
          "0: Район | 0,9 | 2 | 10 | 20 | 1 | 100", "1: Город | 1,2 | 1 | 30 | 40 | 2 | 50",
          "2: Итого |  |  | · | · |  | 150"}},
        {"a taller part: the workstation's cells grow, fillers under them",
         {Text(TallPart())},
         {"HEADER 7x2",
          "Взаимодействующий бюджет{2,1} | Уровень бюджетной обеспеченности до получения дотаций "
          "из ФФП{2,1} | "
          "Ранг (место) до выравнивания{2,1} | Налоги{1,2} | · | Ранг (место) после "
          "выравнивания{2,1} | "
          "Объем дотаций{2,1}",
          "· | · | · | план | факт | · | ·", "0: Район | 0,9 | 2 | 10 | 11 | 1 | 100",
          "1: Город | 1,2 | 1 | 30 | 31 | 2 | 50",
          // The part has no totals row: the workstation's joins whole.
          "2: Итого |  |  | · | · |  | 150"}},
        {"a taller accumulated table: the part's cells grow",
         {Text(TallPart()), Text(ShortPart)},
         {"HEADER 8x2",
          "Взаимодействующий бюджет{2,1} | Уровень бюджетной обеспеченности до получения дотаций "
          "из ФФП{2,1} | "
          "Ранг (место) до выравнивания{2,1} | Налоги{1,2} | · | Доходы{2,1} | Ранг (место) после "
          "выравнивания{2,1} | "
          "Объем дотаций{2,1}",
          "· | · | · | план | факт | · | · | ·", "0: Район | 0,9 | 2 | 10 | 11 | 70 | 1 | 100",
          "1: Город | 1,2 | 1 | 30 | 31 | 80 | 2 | 50", "2: Итого |  |  | · | · | · |  | 150"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Register R;
        R.Parts = c.parts;
        EXPECT_THAT(View(Print(R)), ElementsAreArray(c.view));
    }
}

TEST(GrantRegister, EqualHeightsJoinThePartRightOfTheTable) {
    TZCFFPGrantReporter Reporter;
    // The merge step itself drops nothing, so the captions here need not be known ones. With equal
    // heights the part goes to the right: its column 0 moves past the table's two and becomes
    // column 2, recorded below as 2=1, column 2 from part 1.
    const std::string Merged = ZCFFPGrantReporterSteps::Merge(
        Reporter, Text({1, Captions({"А", "Б"}), {{"a0", "b0"}, {"a1", "b1"}}, {}}),
        Text({1, Captions({"В"}), {{"v0"}, {"v1"}}, {}}), 1);
    EXPECT_THAT(View(Merged),
                ElementsAre("HEADER 3x1", "А | Б | В", "0: a0 | b0 | v0", "1: a1 | b1 | v1"));
    EXPECT_EQ(Reporter.PartsReportColumns().CommaText(), "2=1");
}

TEST(GrantRegister, FillersCarryTheWidthOfTheirColumns) {
    TZCFFPGrantReporter Reporter;
    // The last number of a cell is its width, different in each column so that a filler with
    // another column's width would show.
    TReport Short{1, {{0, 0, "А", 1, 1, 70}, {0, 1, "Б", 1, 1, 80}}, {{"a", "b"}}, {}};
    TReport Tall{2, {{0, 0, "В", 2, 1, 90}, {1, 0, "", 1, 1, 90}}, {{"v"}}, {}};
    const XmlElement Merged =
        Xmlutils::LoadFromXML(ZCFFPGrantReporterSteps::Merge(Reporter, Text(Short), Text(Tall), 2));
    std::vector<std::string> Header;
    for (const XmlElement& Cell :
         Merged.FirstElementByTagName("HEADER").GetElementsByTagName("CELL"))
        Header.push_back(Cell.Xml());
    // The taller part leads: its column stays 0, and the table's columns 0 and 1 become 1 and 2. А
    // and Б grow to two rows, and their fillers come after the title cells, in row 1 with the
    // widths 70 and 80.
    EXPECT_THAT(
        Header,
        ElementsAre(
            R"(<CELL ROW="0" COLUMN="0" WIDTH="90" ROW_SPAN="2" COLUMN_SPAN="1" CAPTION="В"/>)",
            R"(<CELL ROW="1" COLUMN="0" WIDTH="90" ROW_SPAN="1" COLUMN_SPAN="1" CAPTION=""/>)",
            R"(<CELL ROW="0" COLUMN="1" WIDTH="70" ROW_SPAN="2" COLUMN_SPAN="1" CAPTION="А"/>)",
            R"(<CELL ROW="0" COLUMN="2" WIDTH="80" ROW_SPAN="2" COLUMN_SPAN="1" CAPTION="Б"/>)",
            R"(<CELL ROW="1" COLUMN="1" WIDTH="70" ROW_SPAN="1" COLUMN_SPAN="1" CAPTION=""/>)",
            R"(<CELL ROW="1" COLUMN="2" WIDTH="80" ROW_SPAN="1" COLUMN_SPAN="1" CAPTION=""/>)"));
    EXPECT_EQ(Merged.FirstElementByTagName("HEADER").GetAttribute("COLUMN_COUNT"), "3");
    EXPECT_EQ(Merged.FirstElementByTagName("HEADER").GetAttribute("ROW_COUNT"), "2");
    // The taller part went first; the table's own columns keep no part.
    EXPECT_EQ(Reporter.PartsReportColumns().CommaText(), "0=2");
}

TEST(GrantRegister, OnlyTheCellsThatReachTheBottomGrow) {
    // Accumulated four title rows; the part's three.
    TReport Table{4, {{0, 0, "А", 4, 1}, {1, 0, ""}, {2, 0, ""}, {3, 0, ""}}, {{"a"}}, {}};
    // One row has to be added to these three. Сумма starts at row 2 with a span of 1, so it
    // reaches the bottom (2+1=3) and becomes {2,2}; Г likewise becomes {2,1}. Т ends at 0+2=2 and
    // Итого at 0+1=1, so both keep their spans.
    TReport Part{3,
                 {{0, 0, "Итого", 1, 2},
                  {0, 1, ""},
                  {0, 2, "Т", 2, 1},
                  {1, 0, "Б"},
                  {1, 1, "В"},
                  {1, 2, ""},
                  {2, 0, "Сумма", 1, 2},
                  {2, 1, ""},
                  {2, 2, "Г"}},
                 {{"s", "", "g"}},
                 {}};
    TZCFFPGrantReporter Reporter;
    // A cell over two columns grows once, its placeholder stays one by one;
    // a tall cell above a bottom one stays as it is.
    EXPECT_THAT(View(ZCFFPGrantReporterSteps::Merge(Reporter, Text(Table), Text(Part), 1)),
                ElementsAre("HEADER 4x4", "А{4,1} | Итого{1,2} | · | Т{2,1}", "· | Б | В | ·",
                            "· | Сумма{2,2} | · | Г{2,1}", "· | · | · | ·", "0: a | s |  | g"));
}

TEST(GrantRegister, PartColumnsRepeatingTheWorkstationsAreDropped) {
    TZCFFPGrantReporter Reporter;
    Reporter.addPartReport(Text(Part("Налоги", "Расходы")));
    const std::vector<std::string>& Prepared = ZCFFPGrantReporterSteps::PreparedParts(Reporter);
    ASSERT_EQ(Prepared.size(), 1u);
    EXPECT_THAT(View(Prepared[0]),
                ElementsAre("HEADER 2x1", "Налоги | Расходы", "0: 10 | 20", "1: 30 | 40"));
    EXPECT_EQ(Xmlutils::LoadFromXML(Prepared[0]).FirstElementByTagName("PARAMS"), XmlElement());
}

TEST(GrantRegister, AReportWithoutATableKeepsItsParamsThroughPreparation) {
    // One report has no rows, the other no header. Both come back letter for letter and keep their
    // places in the list, whereas a part with a table loses its PARAMS in the same step.
    const std::string NoRows = R"(<TASK><HEADER COLUMN_COUNT="1" ROW_COUNT="1"/><PARAMS/></TASK>)";
    const std::string NoHeader =
        R"(<TASK><ROWS/><PARAMS><PARAM INDEX="0" VALUE="x"/></PARAMS></TASK>)";
    TZCFFPGrantReporter Reporter;
    Reporter.addPartReport(NoRows);
    Reporter.addPartReport(NoHeader);
    EXPECT_THAT(ZCFFPGrantReporterSteps::PreparedParts(Reporter), ElementsAre(NoRows, NoHeader));
}

TEST(GrantRegister, ColumnsStandInRegisterOrderWithThePartsBetween) {
    // Every workstation caption, the grid's order mixed up; the second part
    // is taller than the table built before it, so it goes first in its step.
    Register R;
    // Each value is the place its column should take among the workstation's columns, so the
    // result must read 1 to 12, with the part values p1, p2a and p2b between 10 and 11. The two
    // provision columns, 8 and 9, end up with the same caption.
    R.Station = {
        1,
        Captions({"Объем дотаций", "Ранг (место) после выравнивания", "Налоговый потенциал",
                  "Взаимодействующий бюджет", "Ранг (место) до выравнивания", "Код территории",
                  "Бюджетная обеспеченность (расч.)", "Уровень бюджета",
                  "Индекс бюджетных расходов", "Муниципальный район", "Бюджетная обеспеченность",
                  "Индекс налогового потенциала"}),
        {{"12", "11", "5", "1", "10", "2", "9", "4", "7", "3", "8", "6"}},
        {}};
    TReport Tall = TallPart();
    Tall.Rows = {{"1", "p2a", "p2b", "x"}};
    R.Parts = {Text({1, Captions({"№", "Первая"}), {{"1", "p1"}}, {}}), Text(Tall)};
    const std::string Provision = "Уровень бюджетной обеспеченности до получения дотаций из ФФП";
    EXPECT_THAT(
        View(Print(R)),
        ElementsAre(
            "HEADER 15x2",
            "Взаимодействующий бюджет{2,1} | Код территории{2,1} | Муниципальный район{2,1} | "
            "Уровень бюджета{2,1} | Налоговый потенциал{2,1} | Индекс налогового потенциала{2,1} | "
            "Индекс бюджетных расходов{2,1} | " +
                Provision + "{2,1} | " + Provision +
                "{2,1} | Ранг (место) до выравнивания{2,1} | Первая{2,1} | Налоги{1,2} | · | "
                "Ранг (место) после выравнивания{2,1} | Объем дотаций{2,1}",
            "· | · | · | · | · | · | · | · | · | · | · | план | факт | · | ·",
            "0: 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9 | 10 | p1 | p2a | p2b | 11 | 12"));
}

TEST(GrantRegister, PartsAfterTheFifthFollowIt) {
    Register R;
    R.Station = {
        1, Captions({"Взаимодействующий бюджет", "Объем дотаций"}), {{"Район", "100"}}, {}};
    // Six parts that keep one column each, Ч1 to Ч6, with the values v1 to v6. A part out of turn
    // would show in both the title and the row.
    for (int I = 1; I <= 6; ++I)
        R.Parts.push_back(Text(
            {1, Captions({"№", "Ч" + std::to_string(I)}), {{"1", "v" + std::to_string(I)}}, {}}));
    EXPECT_THAT(
        View(Print(R)),
        ElementsAre("HEADER 8x1",
                    "Взаимодействующий бюджет | Ч1 | Ч2 | Ч3 | Ч4 | Ч5 | Ч6 | Объем дотаций",
                    "0: Район | v1 | v2 | v3 | v4 | v5 | v6 | 100"));
}

TEST(GrantRegister, APartRowTheTableHasNotGotJoinsItInIndexOrder) {
    Register R;
    R.Station = {
        1, Captions({"Взаимодействующий бюджет", "Объем дотаций"}), {{"Район", "100"}}, {}};
    // The part has three rows against the table's one. Index 0 meets Район; indexes 1 and 2 are
    // added as new rows, with · in the table's columns because it has nothing for them.
    R.Parts = {Text({1, Captions({"№", "Налоги"}), {{"1", "10"}, {"2", "20"}, {"3", "30"}}, {}})};
    EXPECT_THAT(View(Print(R)),
                ElementsAre("HEADER 3x1", "Взаимодействующий бюджет | Налоги | Объем дотаций",
                            "0: Район | 10 | 100", "1: · | 20 | ·", "2: · | 30 | ·"));
}

TEST(GrantRegister, PartsWithoutATableAreLeftOutAndNamed) {
    const std::string Taxes = Text(Part("Налоги", "Расходы"));
    const std::string Income = Text({1, Captions({"№", "Доходы"}), {{"1", "70"}, {"2", "80"}}, {}});
    // The three cases expect this same table: a part that is left out takes no column, and the
    // parts after it close up.
    const Lines Both{
        "HEADER 8x1",
        "Взаимодействующий бюджет | Уровень бюджетной обеспеченности до получения дотаций из ФФП | "
        "Ранг (место) до выравнивания | Налоги | Расходы | Доходы | Ранг (место) после "
        "выравнивания | "
        "Объем дотаций",
        "0: Район | 0,9 | 2 | 10 | 20 | 70 | 1 | 100", "1: Город | 1,2 | 1 | 30 | 40 | 80 | 2 | 50",
        "2: Итого |  |  | · | · | · |  | 150"};
    struct Case {
        const char* name;
        std::vector<std::string> parts;
        Lines view;
        const char* message;
    } cases[] = {
        {"no header",
         {Taxes, R"(<TASK><ROWS><ROW INDEX="0"/></ROWS></TASK>)", Income},
         Both,
         "Данные расчетного листа № 2 (по порядку частей) не вошли в реестр: в них нет таблицы с "
         "заголовком и "
         "строками."},
        {"no rows",
         {Taxes, R"(<TASK><HEADER COLUMN_COUNT="0" ROW_COUNT="1"/></TASK>)", Income},
         Both,
         "Данные расчетного листа № 2 (по порядку частей) не вошли в реестр: в них нет таблицы с "
         "заголовком и "
         "строками."},
        {"text that does not parse, and an empty one",
         {"<TASK>", Taxes, "", Income},
         Both,
         "Данные расчетных листов № 1, 3 (по порядку частей) не вошли в реестр: в них нет таблицы "
         "с заголовком и "
         "строками."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to exist before the print, because it catches the message box the print shows. One
        // box names the left-out parts together, numbered from 1 in the order they were added, and
        // its wording changes for several: numbers 1 and 3 in the last case.
        ScriptedUser User;
        Register R;
        R.Parts = c.parts;
        EXPECT_THAT(View(Print(R)), ElementsAreArray(c.view));
        ASSERT_EQ(User.Shown().size(), 1u);
        EXPECT_EQ(User.Shown()[0].Text, c.message);
        EXPECT_EQ(User.Shown()[0].Flags, MB_OK | MB_ICONWARNING);
    }
}

TEST(GrantRegister, WithoutAWorkstationTableThePartsMakeTheRegister) {
    const XmlElement NoRows =
        Xmlutils::LoadFromXML(Text({1, Captions({"Взаимодействующий бюджет"}), {{"Район"}}, {}}));
    NoRows.RemoveChild(NoRows.FirstChildElement("ROWS"));
    struct Case {
        const char* name;
        std::string station;
    } cases[] = {
        {"no workstation report", ""},
        {"a workstation report that does not parse", "<TASK"},
        {"a workstation report without rows", NoRows.Xml()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZCFFPGrantReporter Reporter;
        Reporter.addARMFFPReport(c.station);
        Reporter.addPartReport(Text(Part("Налоги", "Расходы")));
        // The part's columns that repeat the grid's are dropped even when there is no grid table
        // to hold them, so neither the budget names nor a totals row appear.
        EXPECT_THAT(View(Reporter.GetPrintData("TASK")),
                    ElementsAre("HEADER 2x1", "Налоги | Расходы", "0: 10 | 20", "1: 30 | 40"));
    }
}

TEST(GrantRegister, NoReportAtAllGivesAnEmptyTableWithTheHeaderLines) {
    TZCFFPGrantReporter Reporter;
    Reporter.addHeaderParams("Реестр");
    // HEADER and ROWS are written even for an empty table, with both counts 0, so whatever reads
    // the register finds the same elements as in a full one.
    EXPECT_EQ(Reporter.GetPrintData("TASK").Xml(),
              R"(<TASK><HEADER COLUMN_COUNT="0" ROW_COUNT="0"/><ROWS/><EXTRA_SECTION_ROWS/>)"
              R"(<PARAMS><PARAM INDEX="0" VALUE="Реестр"/></PARAMS></TASK>)");
}

TEST(GrantRegister, ParamsElementsOutsideTheRootFailThePrint) {
    // The table is complete, with a register caption and one row. What fails is the PARAMS element
    // inside ROW, where it is not a child of the root.
    const std::string Nested =
        R"(<TASK><HEADER COLUMN_COUNT="1" ROW_COUNT="1"><CELL ROW="0" COLUMN="0" CAPTION="Объем дотаций"/></HEADER>)"
        R"(<ROWS><ROW INDEX="0"><PARAMS/></ROW></ROWS></TASK>)";
    struct Case {
        const char* name;
        bool inStation;
    } cases[] = {{"in the workstation report", true}, {"in a part report", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZCFFPGrantReporter Reporter;
        Reporter.addARMFFPReport(c.inStation ? Nested : Text(Workstation()));
        if (!c.inStation)
            Reporter.addPartReport(Nested);
        // The failure belongs to building the register, as the add calls stand outside the check
        // and must pass. It stops the whole print; a part like this is not left out with a
        // warning.
        EXPECT_THROW(Reporter.GetPrintData("TASK"), Exception);
    }
}

TEST(GrantRegister, AColumnCountThatIsNoNumberFailsTheMergeStep) {
    TZCFFPGrantReporter Reporter;
    const std::string Table = Text({1, Captions({"А"}), {{"a"}}, {}});
    std::string Bad = Text({1, Captions({"№", "Б"}), {{"1", "b"}}, {}});
    Bad.replace(Bad.find(R"(COLUMN_COUNT="2")"), 16, R"(COLUMN_COUNT="x")");
    EXPECT_THROW(ZCFFPGrantReporterSteps::Merge(Reporter, Table, Bad, 1), EConvertError);
    EXPECT_EQ(Reporter.PartsReportColumns().Count(), 0) << "nothing recorded before the failure";
    // Preparation counts a part's columns afresh, so a print gets past it.
    Register R;
    // The workstation's five columns and the one left of the part after № is dropped make 6, so
    // the unreadable count never reaches the merge.
    R.Parts = {Bad};
    EXPECT_EQ(View(Print(R)).front(), "HEADER 6x1");
}

TEST(GrantRegister, HeaderCountsNoTableComesNearFailTheMergeStep) {
    // Laying out millions of filler cells would exhaust the memory instead.
    TZCFFPGrantReporter Reporter;
    std::string Tall = Text({1, Captions({"А"}), {{"a"}}, {}});
    // The replaced attribute text is 13 characters long. The other table has one title row, so
    // evening out the heights would mean fillers for 2999999 rows.
    Tall.replace(Tall.find(R"(ROW_COUNT="1")"), 13, R"(ROW_COUNT="3000000")");
    try {
        ZCFFPGrantReporterSteps::Merge(Reporter, Tall, Text({1, Captions({"Б"}), {{"b"}}, {}}), 1);
        FAIL() << "no failure";
    } catch (const Exception& E) {
        // The message gives the counts of the oversized table itself; the merged one would have
        // had two columns.
        EXPECT_STREQ(E.what(),
                     "Заголовок таблицы в данных для печати слишком велик: строк 3000000, "
                     "колонок 1.");
    }
}

} // namespace
