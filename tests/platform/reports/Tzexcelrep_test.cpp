// The report component: print data of two planning years filled into the
// grant register's template, written as an .xlsx file and read back.

#include "platform/reports/Tzexcelrep.h"

#include "support/ReportsFolder.h"
#include "support/ScriptedUser.h"

#include "platform/rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// A grid of three columns titled A|B, A|C and D (D two title rows high),
// two records and the totals row, as the grid's print data gives them.
std::string Table(const std::string& Id, const std::string& Caption, const std::string& Amount) {
    // Caption and Amount are pasted in unescaped, so they must be plain text; a decimal comma in
    // Amount would split the unquoted AMOUNT item. The first record shows the quoted form, with
    // &quot; around "AMOUNT=1000,5". The total is fixed at 3000.5, which is the sum only when
    // Amount is 2000 (1000.5 + 2000). Title cells covered by a span are still listed, with an
    // empty caption.
    return "<TASK ID=\"" + Id + "\" CAPTION=\"" + Caption + "\">"
           R"(<HEADER>)"
           R"(<CELL ROW="0" COLUMN="0" WIDTH="140" ROW_SPAN="1" COLUMN_SPAN="2" CAPTION="Часть 1"/>)"
           R"(<CELL ROW="0" COLUMN="1" WIDTH="70" ROW_SPAN="1" COLUMN_SPAN="1" CAPTION=""/>)"
           R"(<CELL ROW="0" COLUMN="2" WIDTH="70" ROW_SPAN="2" COLUMN_SPAN="1" CAPTION="Объем дотаций"/>)"
           R"(<CELL ROW="1" COLUMN="0" WIDTH="140" ROW_SPAN="1" COLUMN_SPAN="1" CAPTION="Бюджет"/>)"
           R"(<CELL ROW="1" COLUMN="1" WIDTH="70" ROW_SPAN="1" COLUMN_SPAN="1" CAPTION="Ранг"/>)"
           R"(<CELL ROW="1" COLUMN="2" WIDTH="70" ROW_SPAN="1" COLUMN_SPAN="1" CAPTION=""/>)"
           R"(</HEADER><ROWS>)"
           R"(<ROW INDEX="0"><COLUMN INDEX="0" VALUE="Березовский район" PARAMS=""/>)"
           R"(<COLUMN INDEX="1" VALUE="1" PARAMS="AMOUNT=1,FORMAT=0;0;0,&quot;FONT_NAME=MS Sans Serif&quot;,FONT_SIZE=8,FONT_COLOR=0,FONT_STYLE=0"/>)"
           R"(<COLUMN INDEX="2" VALUE="1 000,50" PARAMS="&quot;AMOUNT=1000,5&quot;,FORMAT=1;4;1"/></ROW>)"
           R"(<ROW INDEX="1"><COLUMN INDEX="0" VALUE="Каменский район" PARAMS=""/>)"
           R"(<COLUMN INDEX="1" VALUE="2" PARAMS="AMOUNT=2,FORMAT=0;0;0"/>)"
           R"(<COLUMN INDEX="2" VALUE=")" + Amount + R"(" PARAMS="AMOUNT=)" + Amount + R"(,FORMAT=1;4;1"/></ROW>)"
           R"(<ROW INDEX="2"><COLUMN INDEX="0" VALUE="Строк: 2" PARAMS="&quot;AMOUNT=Строк: 2&quot;,FORMAT=0;0;0,FONT_STYLE=1"/>)"
           R"(<COLUMN INDEX="1" VALUE="" PARAMS=""/>)"
           R"(<COLUMN INDEX="2" VALUE="3 000,50" PARAMS="AMOUNT=3000.5,FORMAT=1;2;1,FONT_STYLE=1"/></ROW>)"
           R"(</ROWS><PARAMS><PARAM INDEX="0" VALUE="Фонд: Фонд финансовой поддержки"/>)"
           R"(<PARAM INDEX="1" VALUE="Версия зелькора: Основная"/><PARAM INDEX="2" VALUE="Объем фонда: 3000,50"/></PARAMS>)"
           "</TASK>";
}

// Gives each test a reports folder and a scripted user who records the reports shown. The helpers
// pass on to TReportsFolder so that the checks stay short.
class TzexcelrepTest : public ::testing::Test {
protected:
    TReportsFolder Reports{"zelcor-reports-test"};
    // Bound to a member of Reports, so it has to be declared after it.
    const fs::path& Folder = Reports.Folder;
    ScriptedUser User;

    static XlsxPackage ReadBack(const std::string& Path) { return TReportsFolder::ReadBack(Path); }
    static std::string Text(const XlsxSheet& S, const char* Cell) {
        return TReportsFolder::Text(S, Cell);
    }
    static double Number(const XlsxSheet& S, const char* Cell) {
        return TReportsFolder::Number(S, Cell);
    }
};

TEST_F(TzexcelrepTest, TheGrantRegisterIsWrittenAndReadsBackWithItsHeaderAndTotals) {
    TTzExcelRep Report;
    Report.SetAddIn("LUMO2.xla");
    // This folder does not exist, and the run still has to find the template by its name.
    Report.SetTemplateFolder("/нет такой папки/Reports/");
    Report.SetTemplateName("ARMFFPReport.xlt");
    // Two TASK elements under one root become two sheets, each named by its CAPTION.
    const std::string Data = "<REP_CUSTOMCALC action=\"print\">" + Table("1", "1-й год планирования", "2000") +
                             Table("2", "2-й год планирования", "1500") + "</REP_CUSTOMCALC>";
    // Kind 0 shows the finished report to the user, which is why one shown entry is expected
    // below; kind 1 in the next test shows nothing.
    const std::string Path = Report.RunReport(0, Data);

    EXPECT_EQ(fs::path(Path).parent_path(), Folder / "Out");
    EXPECT_EQ(fs::path(Path).extension(), ".xlsx");
    // Fatal, because the entry is indexed right after.
    ASSERT_EQ(User.Shown().size(), 1u);
    EXPECT_EQ(User.Shown()[0].Kind, ScriptedUser::ShownKind::Report);
    EXPECT_EQ(User.Shown()[0].Text, Path);

    // Read from the file and not from memory, so the checks cover the writing as well as the
    // filling.
    const XlsxPackage Book = ReadBack(Path);
    ASSERT_EQ(Book.Sheets.size(), 2u);
    EXPECT_EQ(Book.Sheets[0].Name, "1-й год планирования");
    EXPECT_EQ(Book.Sheets[1].Name, "2-й год планирования");
    const XlsxSheet& S = Book.Sheets[0];

    // The layout these cells pin down: the caption in row 2, PARAM 0 to 2 in rows 3 to 5, the two
    // title rows in 7 and 8, then the data from row 9. ROW INDEX 2, the totals, therefore lands in
    // row 11, and the template's closing line follows in row 13.
    struct Case {
        const char* Cell;
        const char* Text;
    } Texts[] = {
        {"A1", "Расчет дотаций из фонда финансовой поддержки"},
        {"A2", "1-й год планирования"},
        {"A3", "Фонд: Фонд финансовой поддержки"},
        {"A4", "Версия зелькора: Основная"},
        {"A5", "Объем фонда: 3000,50"},
        {"A7", "Часть 1"},
        {"B7", ""},
        {"C7", "Объем дотаций"},
        {"A8", "Бюджет"},
        {"B8", "Ранг"},
        {"A9", "Березовский район"},
        {"A11", "Строк: 2"},
        {"A13", "Исполнитель: ______________________"},
    };
    for (const Case& C : Texts) {
        SCOPED_TRACE(C.Cell);
        EXPECT_EQ(Text(S, C.Cell), C.Text);
    }
    // The number comes from AMOUNT, not from the displayed VALUE "1 000,50". Both decimal signs
    // are read: 1000,5 here with a comma, and 3000.5 in the totals row with a point.
    EXPECT_EQ(Number(S, "C9"), 1000.5);
    EXPECT_EQ(Number(S, "B10"), 2);
    EXPECT_EQ(Number(S, "C10"), 2000);
    EXPECT_EQ(Number(S, "C11"), 3000.5);
    // The second sheet takes its amount from its own table, 1500 and not 2000.
    EXPECT_EQ(Number(Book.Sheets[1], "C10"), 1500);

    std::vector<std::string> Merges;
    for (const XlsxRangeRef& R : S.MergedCells)
        Merges.push_back(XlsxAddress::RangeName(R));
    // COLUMN_SPAN 2 in the first title cell gives A7:B7, and ROW_SPAN 2 in the third gives C7:C8.
    // Cells with spans of 1 are not merged.
    EXPECT_THAT(Merges, ElementsAre("A7:B7", "C7:C8"));

    // Number formats follow FORMAT; the totals row is bold (the template's #TOTAL# format).
    EXPECT_EQ(Book.Styles.CellFormat(S.FindCell({8, 2})->Style).NumberFormat, "#,##0.0000");
    // FindCell counts rows and columns from zero, so {9, 1} is B10. The middle number of FORMAT
    // sets the decimals: 0;0;0 gives "0", 1;2;1 gives two places and 1;4;1 gives four.
    EXPECT_EQ(Book.Styles.CellFormat(S.FindCell({9, 1})->Style).NumberFormat, "0");
    EXPECT_EQ(Book.Styles.CellFormat(S.FindCell({10, 2})->Style).NumberFormat, "#,##0.00");
    const XlsxPackage Template = ReportTemplates::Make("ARMFFPReport.xlt");
    // The cell B6 of the untouched template holds the totals format. Comparing style numbers
    // across the two books works only while filling keeps the template's style numbering.
    const uint32_t Bold = Template.Sheets[0].FindCell({5, 1})->Style;
    // Without this check the next one would also pass if data rows and totals shared one style.
    EXPECT_NE(S.FindCell({10, 0})->Style, S.FindCell({8, 0})->Style);
    EXPECT_EQ(S.FindCell({10, 0})->Style, Bold);
    // Column A has WIDTH 140 in the title cells and reads back as 20; the tolerance allows for the
    // width being stored as a decimal text.
    EXPECT_NEAR(S.ColumnWidth(0), 20, 0.01);
}

TEST_F(TzexcelrepTest, OneTableGivesOneSheetAndKindOneTellsNobody) {
    TTzExcelRep Report;
    Report.SetTemplateName("ARMDocsReestr.xlt");
    // The data here is a bare TASK with no enclosing element, and it still counts as one table.
    const std::string Path = Report.RunReport(1, Table("1", "", "10"));
    // Nobody is told about the file with kind 1, so the caller relies on the returned path or on
    // LastReport.
    EXPECT_EQ(Report.LastReport(), Path);
    EXPECT_TRUE(User.Shown().empty());
    const XlsxPackage Book = ReadBack(Path);
    ASSERT_EQ(Book.Sheets.size(), 1u);
    EXPECT_EQ(Book.Sheets[0].Name, "Отчет 1");
    // This title belongs to the other template, which proves that the template name was followed.
    EXPECT_EQ(Text(Book.Sheets[0], "A1"), "Реестр значений показателей");
}

TEST_F(TzexcelrepTest, FailuresNameWhatIsMissing) {
    // One case for each thing a run needs: a template that can be found, a template name, data
    // that parses, and at least one table in it. Messages are compared whole, so a changed wording
    // fails here; the first one also lists the folders searched.
    struct Case {
        const char* Name;
        std::string Template;
        std::string Data;
        std::string Message;
    } Cases[] = {
        {"no template", "Нет.xlt", Table("1", "", "1"),
         "Шаблон отчета \"Нет.xlt\" не найден (папки: " + (Folder / "Reports").string() + ")"},
        {"no name", "", Table("1", "", "1"), "Не задан шаблон отчета"},
        {"data that is not XML", "ARMFFPReport.xlt", "печать", "Данные отчета не читаются: они не являются XML"},
        {"no table", "ARMFFPReport.xlt", "<REP_CUSTOMCALC/>",
         "Данные отчета не содержат ни одной таблицы (элемента с HEADER)"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTzExcelRep Report;
        Report.SetTemplateName(C.Template);
        // Caught by hand instead of with EXPECT_THROW, because the text of the error is what is
        // being checked.
        try {
            Report.RunReport(0, C.Data);
            // Reached only when RunReport returns normally. It does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
    }
    // Checked after all the cases: none of the failures got as far as making the output folder.
    EXPECT_FALSE(fs::exists(Folder / "Out"));
}

} // namespace
