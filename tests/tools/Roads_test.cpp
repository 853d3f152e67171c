// The roads of examples/roads.txt, each in-process on a fresh in-memory
// database as scripts/demo runs them: every one runs through and its summary
// reads the figures it reached on the server; and the summary's own rules.

#include "tools/zchost/ZcHost.h"

#include "server/SeedBudgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

// One line of the list: the script's file name, its command-line words, and the summary template
// whose braces are filled in after the run.
struct TRoad {
    std::string Script;
    std::vector<std::string> Arguments;
    std::string Summary;
};

std::vector<TRoad> ReadRoads() {
    std::ifstream In(fs::path(ZELCOR_EXAMPLES) / "roads.txt");
    std::vector<TRoad> Roads;
    for (std::string Line; std::getline(In, Line);) {
        if (Line.find_first_not_of(" \t") == std::string::npos || Line.front() == '#')
            continue;
        const size_t Bar = Line.find('|');
        TRoad Road;
        std::istringstream Words(Line.substr(0, Bar));
        Words >> Road.Script;
        for (std::string Word; Words >> Word;)
            Road.Arguments.push_back(Word);
        if (Bar != std::string::npos)
            Road.Summary = Line.substr(Line.find_first_not_of(' ', Bar + 1));
        Roads.push_back(Road);
    }
    return Roads;
}

// Gives each test a temporary folder for the registry, settings and reports, and moves the process
// to the folder above the examples while it runs. A test may adjust Options, but has to do so
// before it constructs its host.
class RoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string Template = (fs::temp_directory_path() / "zc_roads_XXXXXX").string();
        // mkdtemp writes the unique name over the X's in the string itself, so it needs a mutable
        // buffer and Template holds the real path afterwards.
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        Dir = Template;
        Options.DatabasePath = ":memory:";
        Options.RegistryPath = (Dir / "registry.txt").string();
        Options.SettingsPath = (Dir / "settings.txt").string();
        Options.ReportOutput = (Dir / "reports").string();
        // Paths of a road's arguments are the repository's, as scripts/demo gives them.
        Before = fs::current_path();
        // ZELCOR_EXAMPLES is still used after this change of folder, so it has to be an absolute
        // path.
        fs::current_path(fs::path(ZELCOR_EXAMPLES).parent_path());
    }
    void TearDown() override {
        // The working folder belongs to the whole process, so it is put back for the tests that
        // follow.
        fs::current_path(Before);
        fs::remove_all(Dir);
    }

    fs::path Dir;
    fs::path Before;
    TZcHostOptions Options;
    std::ostringstream Out;
};

// Runs each listed road on a host of its own and compares the filled-in summary with the expected
// text. The figures can be checked against each other: the two stages of the first part, 720 000
// 000 and 480 000 000, make up its 1 200 000 000. A road missing from Expected must still run to
// the end and have a readable summary. A failed ASSERT leaves the whole test, so the roads after
// it are not run.
TEST_F(RoadsTest, EveryRoadRunsThroughOnAFreshDatabaseAndSumsUpItsFigures) {
    // What the roads reach; a road added to the list runs here too, its summary read.
    const std::map<std::string, std::string> Expected = {
        {"demo.zcs", "фонд «Фонд софинансирования расходных обязательств» сохранен, дополнительных "
                     "нормативов 1; группа «Получатели субсидий на дороги», бюджетов 2"},
        {"grant.zcs", "расчет дотаций фонда 163: объем фонда 1 600 000 000 (первая часть 1 200 000 000, вторая "
                      "300 000 000), строк бюджетов 12; дотации первой части по книге: первый этап 720 000 000,00, "
                      "второй 480 000 000,00; дотации второй части по листу 299 999 999,98; созданных документов 12, "
                      "нормативов отчислений 27, реестр напечатан"},
        {"financing.zcs", "субвенция № 3 трем бюджетам: 545 604 043,60; субвенция № 4 из реестра двум "
                          "бюджетам: 114 210 395,60; бюджетных заявок 1"},
        {"grant-calcform.zcs", "форма удалена, объем фонда 1 500 000 000 в записи расчета не изменен"},
        {"indicators.zcs", "группа показателей «Здравоохранение» создана; у показателя 291 строк бюджетов 8; ИБР "
                           "первого года рассчитаны и сохранены: бюджет 101 — 1.158376841984363, бюджет 112 — "
                           "1.050293487120317; ИНП бюджета 101 в записи 0.7638, объем НП 356 365,50"},
        {"import.zcs", "из CSV импортировано записей исходных данных 4"},
        {"calcbook-rows.zcs", "книга первой части получила строки рабочего места дотаций, справочная колонка ИБР "
                              "заполнена сервером по строкам; книга сохранена шаблоном «Расчет дотаций из ФФП» фонда "
                              "163 в категории 401, шаблонов 2"},
    };
    // What a road sums up on its way, from its objects rather than the server.
    const std::map<std::string, std::string> AlongTheWay = {
        {"calcbook-rows.zcs", "итог: ИБР из справочника в книге первой части: бюджет 101 — 1.158377, бюджет 112 — "
                              "1.050293; введенная сумма бюджета 101 — 300 000 000"},
    };
    const std::vector<TRoad> Roads = ReadRoads();
    std::vector<std::string> Run;
    for (const TRoad& Road : Roads) {
        SCOPED_TRACE(Road.Script);
        // A copy for each road, so a host folder given to one does not carry over to the next.
        TZcHostOptions RoadOptions = Options;
        for (size_t I = 0; I < Road.Arguments.size(); ++I) {
            ASSERT_EQ(Road.Arguments[I], "--host-folder") << "an argument the roads' test does not give";
            ASSERT_LT(I + 1, Road.Arguments.size());
            RoadOptions.HostFolder = Road.Arguments[++I];
        }
        // Emptied before the host is built, since the constructor may write here as well; the
        // searches below then see this road's output alone.
        Out.str("");
        TZcHost Host(RoadOptions, Out);
        ASSERT_EQ(Host.RunScriptFile((fs::path(ZELCOR_EXAMPLES) / Road.Script).string()), 0) << Out.str();
        ASSERT_FALSE(Road.Summary.empty()) << "every road sums up what it did";
        const std::string Summary = Host.Summary(Road.Summary);
        if (const auto It = Expected.find(Road.Script); It != Expected.end()) {
            EXPECT_EQ(Summary, It->second);
        }
        if (const auto It = AlongTheWay.find(Road.Script); It != AlongTheWay.end()) {
            EXPECT_THAT(Out.str(), HasSubstr(It->second));
        }
        Run.push_back(Road.Script);
    }
    // Catches a road dropped from the list, which the loop above would pass over in silence.
    for (const auto& [Script, Summary] : Expected)
        EXPECT_THAT(Run, ::testing::Contains(Script));
}

// Covers the template language case by case: a field of one record, a count marked with #, a sum
// over a record's lines, and the errors for what cannot be read. The number formats are part of
// the contract: identifiers and codes stay as stored, amounts get their thousands apart, and a sum
// of lines also shows two decimals.
TEST_F(RoadsTest, TheSummaryReadsRecordsCountsAndSumsAndNamesWhatItCannotRead) {
    struct Case {
        const char* name;
        std::string Template;
        std::string Result; // or the error's part
        bool Fails = false;
    };
    const Case cases[] = {
        {"plain text", "без цифр", "без цифр"},
        {"a field, an identifier as it is", "фонд {ZC_FFPGRANT ID=170 ZC_FUND_ID}", "фонд 163"},
        {"an amount, thousands apart", "{ZC_FFPGRANT ID=170 FUNDAMOUNT} руб.", "1 500 000 000 руб."},
        {"a quoted value", "{# ZC_BUDGGROUP CAPTION=\"Муниципальные районы\"}", "1"},
        {"records counted", "{# ZC_BUDGET}", "12"},
        {"lines counted", "{# ZC_FFPGRANT ID=170 ZC_FFPGRANT_LINE}", "12"},
        {"lines summed, to the kopeck", "{ZC_FFPGRANT ID=170 ZC_FFPGRANT_LINE/NORM4}", "256 388 000,00"},
        {"two figures", "{# ZC_FUND}/{# ZC_VER}", "3/1"},
        {"an empty field", "[{ZC_FFPGRANT ID=170 ACTIVEFIELD}]", "[]"},
        {"a code with a leading zero as it is", "{TERRITORY ID=22 CODE}", "01604000"},
        {"no such record", "{ZC_FUND ID=1 CAPTION}", "итог: нет записи {ZC_FUND ID=1 CAPTION}", true},
        {"no such field", "{ZC_FUND ID=163 NOTHING}", "итог: у записи нет поля {ZC_FUND ID=163 NOTHING}", true},
        {"no field named", "{ZC_FUND ID=163}", "итог: ожидалось {СПРАВОЧНИК ИМЯ=ЗНАЧЕНИЕ ... ПОЛЕ}", true},
        {"an open brace", "итог {# ZC_FUND", "итог: не закрыта скобка: {# ZC_FUND", true},
        {"a control without an object", "{@ edtFundAmount}", "итог: нет текущего объекта для {@ edtFundAmount}", true},
        {"a cell without an editor", "{! - Лист1 A1}",
         "итог: нет редактора расчетного листа или формы для {! - Лист1 A1}", true},
    };
    // No script runs on this host, so the figures are those it starts with: FUNDAMOUNT of record
    // 170 is 1 500 000 000 here, while the grant road leaves 1 600 000 000. It is also why the
    // control and cell cases find no current object or editor.
    TZcHost Host(Options, Out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(Host.Summary(c.Template), c.Result);
            // Reached only when nothing was raised, so a case that ought to fail but returns text
            // is caught here.
            EXPECT_FALSE(c.Fails);
        } catch (const Exception& E) {
            EXPECT_TRUE(c.Fails) << E.Message();
            EXPECT_THAT(E.Message(), HasSubstr(c.Result));
        }
    }
}

// Checks that a summary line reads the state at its own place in the script: three funds before
// the document is saved, four after it. The second script checks that a summary can read a control
// of the open document, and that a failure is reported with its script line.
TEST_F(RoadsTest, ASessionSumsUpAsItGoes) {
    TZcHost Host(Options, Out);
    std::istringstream Script("summary фондов {# ZC_FUND}\n"
                              "document ZCFundDocument\nsetxml demo-fund.xml\naction OKAction\n"
                              "summary фондов {# ZC_FUND}, новый — «{ZC_FUND ID=303 CAPTION}»\n");
    ASSERT_EQ(Host.RunScript(Script, "s.zcs", ZELCOR_EXAMPLES), 0) << Out.str();
    EXPECT_THAT(Out.str(), HasSubstr("итог: фондов 3\n"));
    EXPECT_THAT(Out.str(), HasSubstr("итог: фондов 4, новый — «Фонд софинансирования расходных обязательств»\n"));
    // Clears the first script's output, which already holds the same fund caption and could
    // satisfy the check below.
    Out.str("");
    std::istringstream Form("document ZCFundDocument\nsetxml demo-fund.xml\nsummary {@ edt_Caption}\n"
                            "summary {@ edtNothing}\n");
    // The last summary names an unknown control. It is the fourth line of the script, hence
    // s.zcs:4 in the message, and the third line's result is still printed before it.
    EXPECT_EQ(Host.RunScript(Form, "s.zcs", ZELCOR_EXAMPLES), 1);
    EXPECT_THAT(Out.str(), HasSubstr("итог: Фонд софинансирования расходных обязательств\n"));
    EXPECT_THAT(Out.str(), HasSubstr("s.zcs:4: ошибка: итог: в окне \"ZCFundDocument\" нет элемента edtNothing\n"));
}

// Runs the grant script on a larger fund: 60 budgets are asked for and 12 are there from the
// start, so 48 are added. The line for budget 60 shows that the last generated one reaches the
// output. The calculation then has 60 lines, while the fund amount is the same as with 12.
TEST_F(RoadsTest, TheGrantRoadRunsOnAGeneratedFundOfManyBudgets) {
    Options.SeedBudgets = 60;
    TZcHost Host(Options, Out);
    EXPECT_THAT(Out.str(), HasSubstr("Бюджетов фонда 163 добавлено: 48\n"));
    ASSERT_EQ(Host.RunScriptFile((fs::path(ZELCOR_EXAMPLES) / "grant.zcs").string()), 0) << Out.str();
    EXPECT_THAT(Out.str(), HasSubstr("\"Бюджет муниципального образования № 60\",10000060,"));
    EXPECT_EQ(Host.Summary("{# ZC_FFPGRANT ID=170 ZC_FFPGRANT_LINE}"), "60");
    EXPECT_EQ(Host.Summary("{ZC_FFPGRANT ID=170 FUNDAMOUNT}"), "1 600 000 000");
}

// Follows a book from the script through storage and back: first the stored template record and
// its parameters, then the new book that the script opens from it.
TEST_F(RoadsTest, TheGrantsBookIsStoredAsATemplateThatANewBookTakesWithOneEmptyRow) {
    TZcHost Host(Options, Out);
    ASSERT_EQ(Host.RunScriptFile((fs::path(ZELCOR_EXAMPLES) / "calcbook-rows.zcs").string()), 0) << Out.str();
    const std::vector<XmlElement> Stored = Host.Server().ListRecords("SP_DOC_TEMPLATE", {{"ZC_FUND_ID", "163"}});
    // Has to stop the test on a mismatch, because the lines below index the first record.
    ASSERT_EQ(Stored.size(), 1u);
    EXPECT_EQ(Stored[0].GetAttribute("CATEGORY_ID"), "401");
    EXPECT_EQ(Stored[0].GetAttribute("BUDGET_ID"), "1");
    EXPECT_EQ(Stored[0].GetAttribute("DESCRIPTION"), "Расчет дотаций из ФФП");
    // The template keeps the reference column's parameters, without rows.
    int64_t ID = 0;
    ASSERT_TRUE(TAppServer::ParseID(Stored[0].GetAttribute("ID"), ID));
    const std::string Params = Host.Server().ReadRecord("SP_DOC_TEMPLATE", ID).FirstChildElement("PARAMS").Text();
    EXPECT_THAT(Params, HasSubstr("PARAM_ID=-2,REFNAME=PARAMVAL_XL_REF"));
    EXPECT_THAT(Params, ::testing::Not(HasSubstr("ROWSID")));
    EXPECT_TRUE(Params.ends_with("Template=")) << Params;
    // The new book from it: the column's caption, one empty data row above the total.
    const std::string Transcript = Out.str();
    // Keeps only the text from the new book's heading on, so cells printed for an earlier book
    // cannot satisfy the check.
    const std::string NewBook = Transcript.substr(Transcript.find("== Новая книга из сохраненного шаблона"));
    // The lines must follow one another exactly, which proves the single empty row: the caption is
    // in row 10, the blank cells in row 11 and the total in row 12. A second data row would push
    // the total down to row 13.
    EXPECT_THAT(NewBook, HasSubstr("Расчет!I10 = Фонд: Фонд финансовой поддержки муниципальных районов (городских "
                                   "округов) Версия: Проект бюджета на 2025 год Показатель: ИБР\n"
                                   "  Расчет!A11 = \n  Расчет!B11 = \n  Расчет!I11 = \n  Расчет!A12 = Итого\n"));
}

// Entries without an implementing class are listed with the reason, yet stay out of the totals:
// both are marked as not served while the last line still reads 61 of 61. That count has to be
// updated here when the number of classes changes.
TEST_F(RoadsTest, ClassesWithoutAClassSayWhatTheyAre) {
    TZcHost Host(Options, Out);
    Host.ListClasses();
    EXPECT_THAT(Out.str(), HasSubstr("  ZCMeasureDocModule  (no class: module coclass of measure documents in "
                                     "the type library; no class implements it)  not served\n"));
    EXPECT_THAT(Out.str(), HasSubstr("  ARMDirectorReference  (no class: picker coclass of the director "
                                     "workstation in the type library; no class implements it)  not served\n"));
    EXPECT_THAT(Out.str(), HasSubstr("61 of 61 classes served\n"));
}

} // namespace
