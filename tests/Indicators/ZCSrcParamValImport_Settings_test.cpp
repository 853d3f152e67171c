// The CSV import, continued: what the settings file says of each column, the
// value texts, the territory and budget lookups, the server's other refusals
// and stopping a run.

#include "ImportTestKit.h"
#include "Indicators/IncomeImportUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace ImportTestKit;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// RunWith imports the same good file under the settings given and condenses the run to a TRun, so
// a test can compare what the settings changed. The file gives two records for each of its value
// columns, 3 and 4, which is where the counts of 2 and 4 in the tests come from.
class ImportSettingsTest : public ImportTest {
protected:
    // The settings attributes the first record of the good file's first value
    // column carries, as text, and the log lines between the row warnings and the counts.
    struct TRun {
        std::string Attributes;
        std::vector<std::string> SettingsLog;
        size_t Inserts;
        bool Succeeded;
    };
    TRun RunWith(const std::string& Settings, const std::string& HostName = "IMPORT_SRC") {
        // Written before the form is shown, and in code page 1251, unlike the UTF-8 text passed
        // in.
        WriteSettings(Encoding::ToCodePage(Settings, 1251));
        Server.Clear();
        Show(HostName);
        TRun Run;
        Run.Succeeded = RunImport(FixtureFile("good_ansi.csv"));
        const std::vector<std::string> Sent = Inserts();
        Run.Inserts = Sent.size();
        if (!Sent.empty()) {
            const XmlElement First = Xmlutils::LoadFromXML(Sent.front());
            First.ForEachAttribute([&](std::string_view Name, std::string_view Value) {
                // These four are left out of the comparison. The others are joined in the order
                // the request has them, so the expected texts depend on that order too.
                if (Name != "ref_name" && Name != "action" && Name != "FORALLBUDGETS" &&
                    Name != "USE_NATIVE_DATABASE_UNIQUE_CONTROL")
                    Run.Attributes += std::string(Name) + "=" + std::string(Value) + ";";
            });
        }
        for (const std::string& Line : Log())
            if (Line.find("настроечного файла") != std::string::npos && Line.find("Загрузка") == std::string::npos)
                Run.SettingsLog.push_back(Line);
        return Run;
    }
};

TEST_F(ImportSettingsTest, EverySectionGivesItsAttributes) {
    struct Case {
        const char* name;
        std::string Settings;
        std::string Attributes;
    };
    // The key in a section is the column number. The date word decides both kind and date:
    // 15.07.2015 with year gives kind 0 and 2015-01-01, with month kind 1 and 2015-07-01, with day
    // kind 2 and the date unchanged. With quarter, or no word, the date goes unchanged and
    // DATE_KIND is left out. The semicolon after a closing quote matters: a value wholly in quotes
    // loses them on reading, and its blank would then split it.
    const Case Cases[] = {
        {"a quoted name with blanks, then the unit; a year",
         "[IMPORT_SRC_ZC_SRCREFKIND]\n3=\"Численность населения\" чел.\n[IMPORT_SRC_DATE]\n3=15.07.2015 year\n"
         "[IMPORT_SRC_PLANINREFSRC]\n3=Росстат\n",
         "ZC_SRCREFKIND_NAME=Численность населения;ZC_SRCREFKIND_UNITNAME=чел.;DATE_KIND=0;"
         "SRC_DATE=2015-01-01;PLANINREFSRC_NAME=Росстат;"},
        {"two words without quotes are the name and the unit; a month in small letters",
         "[IMPORT_SRC_ZC_SRCREFKIND]\n3=Численность населения\n[IMPORT_SRC_DATE]\n3=15.07.2015 month\n"
         "[IMPORT_SRC_PLANINREFSRC]\n3=Росстат\n",
         "ZC_SRCREFKIND_NAME=Численность;ZC_SRCREFKIND_UNITNAME=населения;DATE_KIND=1;"
         "SRC_DATE=2015-07-01;PLANINREFSRC_NAME=Росстат;"},
        {"items separated by semicolons; a day",
         "[IMPORT_SRC_ZC_SRCREFKIND]\n3=Население;чел.\n[IMPORT_SRC_DATE]\n3=15.07.2015;Day\n"
         "[IMPORT_SRC_PLANINREFSRC]\n3=\"Управление ФНС\";\n",
         "ZC_SRCREFKIND_NAME=Население;ZC_SRCREFKIND_UNITNAME=чел.;DATE_KIND=2;SRC_DATE=2015-07-15;"
         "PLANINREFSRC_NAME=Управление ФНС;"},
        {"a quarter keeps the date and sends no kind; no unit",
         "[IMPORT_SRC_ZC_SRCREFKIND]\n3=Население\n[IMPORT_SRC_DATE]\n3=15.07.2015 QUARTER\n"
         "[IMPORT_SRC_PLANINREFSRC]\n3=Росстат\n",
         "ZC_SRCREFKIND_NAME=Население;SRC_DATE=2015-07-15;PLANINREFSRC_NAME=Росстат;"},
        {"a whole value in quotes loses them when read: its blank splits it",
         "[IMPORT_SRC_ZC_SRCREFKIND]\n3=\"Население района\"\n[IMPORT_SRC_DATE]\n3=01.01.2016\n"
         "[IMPORT_SRC_PLANINREFSRC]\n3=Росстат\n",
         "ZC_SRCREFKIND_NAME=Население;ZC_SRCREFKIND_UNITNAME=района;SRC_DATE=2016-01-01;"
         "PLANINREFSRC_NAME=Росстат;"},
        {"section names ignore case",
         "[import_src_zc_srcrefkind]\n3=Население\n[Import_Src_Date]\n3=01.01.2016 YEAR\n"
         "[IMPORT_SRC_PLANINREFSRC]\n3=Росстат\n",
         "ZC_SRCREFKIND_NAME=Население;DATE_KIND=0;SRC_DATE=2016-01-01;PLANINREFSRC_NAME=Росстат;"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        const TRun Run = RunWith(c.Settings);
        EXPECT_TRUE(Run.Succeeded);
        EXPECT_EQ(Run.Attributes, c.Attributes);
        // The log of the run is unsaved, so closing the form asks about it. The answer has to be
        // queued before Close.
        User.AnswerMessage(IDNO, "Лог не сохранён");
        Form()->Close();
    }
}

TEST_F(ImportSettingsTest, ObjectWithoutAHostNameGoesByItsClass) {
    const TRun Run = RunWith("[ZCSrcParamValImport1Module_ZC_SRCREFKIND]\n3=Население\n"
                             "[ZCSrcParamValImport1Module_DATE]\n3=01.01.2016 YEAR\n",
                             "");
    // With an empty host name the sections start with the class name in place of IMPORT_SRC. The
    // source section is absent, which leaves its attribute out but does not hold back the record.
    EXPECT_EQ(Run.Attributes, "ZC_SRCREFKIND_NAME=Население;DATE_KIND=0;SRC_DATE=2016-01-01;");
}

TEST_F(ImportSettingsTest, MissingIndicatorOrDateSendsNothingForTheColumn) {
    // Column 3 has a date and no indicator; column 4 has an indicator, a unit and a date but no
    // source. Only the first gap holds records back.
    const std::string Missing3 = "[IMPORT_SRC_ZC_SRCREFKIND]\n4=Протяженность км\n[IMPORT_SRC_DATE]\n"
                                 "3=01.01.2016 YEAR\n4=01.01.2016 YEAR\n";
    TRun Run = RunWith(Missing3);
    EXPECT_TRUE(Run.Succeeded);
    EXPECT_EQ(Run.Inserts, 2u) << "only column 4's records";
    EXPECT_THAT(Run.SettingsLog,
                ElementsAre("[Предупреждение] good_ansi.csv: (Колонка 3) Не удалось получить информацию о "
                            "характеристике исходных данных из настроечного файла. Запись не будет добавлена",
                            "[Предупреждение] good_ansi.csv: (Колонка 4) Не удалось получить информацию об "
                            "источнике из настроечного файла"));
    EXPECT_THAT(Log(), ::testing::Contains("[Информация] good_ansi.csv: Пропущено записей: 2"));
    EXPECT_EQ(Run.Attributes, "ZC_SRCREFKIND_NAME=Протяженность;ZC_SRCREFKIND_UNITNAME=км;DATE_KIND=0;"
                              "SRC_DATE=2016-01-01;")
        << "a column without a source is sent without it";
    User.AnswerMessage(IDNO, "Лог не сохранён");
    Form()->Close();

    Run = RunWith("[IMPORT_SRC_ZC_SRCREFKIND]\n3=Население\n4=Протяженность\n");
    EXPECT_EQ(Run.Inserts, 0u);
    // The source section is absent here too, but a column given up for its date gets no further
    // warning about its source.
    EXPECT_THAT(Run.SettingsLog,
                ElementsAre("[Предупреждение] good_ansi.csv: (Колонка 3) Не удалось получить информацию о дате "
                            "из настроечного файла. Запись не будет добавлена",
                            "[Предупреждение] good_ansi.csv: (Колонка 4) Не удалось получить информацию о дате "
                            "из настроечного файла. Запись не будет добавлена"));
    EXPECT_THAT(Log(), ::testing::Contains("[Информация] good_ansi.csv: Ни одна запись не была добавлена"));
}

TEST_F(ImportSettingsTest, DateThatIsNoDateEndsTheRunAsAFailureWithTheCounts) {
    // Column 3 has a proper date without a kind and goes through; column 4 names a day that
    // February does not have. An absent date just skips its column, as the test above shows, but a
    // malformed one ends the run, and the records sent before it still count.
    const TRun Run = RunWith("[IMPORT_SRC_ZC_SRCREFKIND]\n3=Население\n4=Протяженность\n"
                             "[IMPORT_SRC_DATE]\n3=01.01.2016\n4=31.02.2016 YEAR\n");
    EXPECT_FALSE(Run.Succeeded);
    EXPECT_EQ(Run.Inserts, 2u) << "column 3 was sent before";
    const std::vector<std::string> Lines = Log();
    // Guards the iterator arithmetic below, which would be undefined on a shorter log.
    ASSERT_GE(Lines.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(Lines.end() - 2, Lines.end()),
                ElementsAre("[Ошибка] good_ansi.csv: (Колонка 4) Дата \"31.02.2016\" (раздел [IMPORT_SRC_DATE], "
                            "ключ 4 настроечного файла) не является датой вида ДД.ММ.ГГГГ",
                            "[Информация] good_ansi.csv: Добавлено записей: 2"));
    EXPECT_EQ(User.ShownTexts().back(), "Импорт не был успешно завершен");
}

TEST_F(ImportSettingsTest, OtherServerRefusalsAreLoggedWithTheirText) {
    // This server is local to the test, and its rule answers the inserts. A refusal concerns its
    // record alone: the run goes on, ends as a success and counts all four records as skipped.
    ScriptedServer Refusing;
    Refusing.On().Name("REFERENCE").Action("insert").Fail(
        "0404 Характеристика исходных данных \"Население\" не найдена в справочнике ZC_SRCREFKIND");
    Show();
    ASSERT_TRUE(RunImport(FixtureFile("good_ansi.csv")));
    EXPECT_THAT(Log(), ::testing::Contains(
                           "[Предупреждение] good_ansi.csv: (Колонка 3) Запись не была добавлена. Ошибка: "
                           "\"0404 Характеристика исходных данных \"Население\" не найдена в справочнике "
                           "ZC_SRCREFKIND\""));
    EXPECT_THAT(Log(), ::testing::Contains("[Информация] good_ansi.csv: Пропущено записей: 4"));
}

TEST_F(ImportSettingsTest, AReplyWithoutARecordIsASkippedRecord) {
    ScriptedServer Empty;
    // An empty reply raises no refusal, yet the record is not counted as added: the import wants
    // it back from the server and warns when it is absent.
    Empty.On().Name("REFERENCE").Action("insert").Reply("");
    Show();
    ASSERT_TRUE(RunImport(FixtureFile("good_ansi.csv")));
    EXPECT_THAT(Log(), ::testing::Contains("[Предупреждение] good_ansi.csv(13): (Колонка 4) Запись не была "
                                           "добавлена: сервер не вернул добавленную запись"));
}

TEST_F(ImportSettingsTest, CancelStopsTheRunBetweenRecords) {
    Show();
    int Steps = 0;
    // The user presses "Отменить" at the fourth idle step and agrees to stop.
    for (int I = 0; I < 3; ++I)
        User.AtIdle([&] { ++Steps; });
    // The answer is queued before the button is pressed, because the question comes up during
    // Press.
    User.AtIdle([this] {
        User.AnswerMessage(IDYES, "Прервать выполнение задачи?", ScriptedUser::TextMatch::Exact);
        EXPECT_TRUE(Form()->btnCancel->Enabled()) << "the one control left enabled";
        EXPECT_FALSE(Form()->btnAccept->Enabled());
        ScriptedUser::Press(*Form()->btnCancel);
    });
    EXPECT_FALSE(RunImport(FixtureFile("good_ansi.csv")));
    // The fourth step falls while the rows are still being loaded, as the last operation in the
    // log shows, so no insert has been sent yet.
    EXPECT_THAT(Inserts(), IsEmpty());
    const std::vector<std::string> Lines = Log();
    ASSERT_GE(Lines.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(Lines.end() - 3, Lines.end()),
                ElementsAre("[Операция] good_ansi.csv: Загрузка строк файла...",
                            "[Статус]: Выполнение задачи прервано",
                            "[Информация] good_ansi.csv: Ни одна запись не была добавлена"));
    EXPECT_EQ(User.ShownTexts().back(), "Выполнение задачи прервано");
    EXPECT_TRUE(Form()->ProcessStopped());
    EXPECT_TRUE(Form()->btnAccept->Enabled());
}

TEST_F(ImportSettingsTest, StartingWantsAFileAndTheUsersYes) {
    TfrmZCSrcParamValImport1& F = Show();
    // Blanks count as no path. Press returns false, the focus goes to the path field, and the
    // start question is not asked, or its text would be among those shown.
    F.edtFileName->TypeByUser("   ");
    EXPECT_FALSE(ScriptedUser::Press(*F.btnAccept));
    EXPECT_THAT(User.ShownTexts(), ElementsAre("Необходимо указать путь к файлу"));
    EXPECT_EQ(F.ActiveControl(), F.edtFileName);
    User.ClearShown();
    F.edtFileName->TypeByUser(FixtureFile("good_ansi.csv"));
    User.AnswerMessage(IDNO, "Начать импорт данных ?");
    // Declining the question is no failure for Press, which returns true; that nothing started
    // shows in the absence of requests and log lines.
    EXPECT_TRUE(ScriptedUser::Press(*F.btnAccept));
    EXPECT_THAT(Server.Requests(), IsEmpty());
    EXPECT_EQ(F.GetLogCount(), 0);
}

TEST_F(ImportSettingsTest, KeptUnsavedLogStopsTheStart) {
    TfrmZCSrcParamValImport1& F = Show();
    ASSERT_TRUE(RunImport(FixtureFile("good_ansi.csv")));
    Server.Clear();
    const int Lines = F.GetLogCount();
    // The result is true although nothing was imported, so it does not tell this from a finished
    // run; the empty request list and the unchanged log length do.
    EXPECT_TRUE(RunImport(FixtureFile("good_ansi.csv"),
                          [this] { User.AnswerMessage(IDCANCEL, "Лог не сохранён"); }));
    EXPECT_THAT(Server.Requests(), IsEmpty());
    EXPECT_EQ(F.GetLogCount(), Lines);
}

// ---- Routines ----

TEST(NormalizeAmountText, ValueTextsAsTheRequestSendsThem) {
    struct Case {
        const char* Text;
        char Separator;
        const char* Sent;
        bool Number;
    };
    // Either comma or point is read as the decimal sign whatever separator is set, but both in one
    // text make it no number. Blanks and no-break spaces are dropped, 0,12346 is rounded to four
    // decimals as 0.1235, and trailing zeros go. Empty text is a valid 0, whereas abc and the
    // 17-digit number give 0 with a false result, so the text alone does not tell them apart.
    const Case Cases[] = {
        {"1 234,50", ',', "1234.5", true},   {"1 234.50", ',', "1234.5", true},
        {"1\u00A0234,5", ',', "1234.5", true}, {"  -12,125 ", ',', "-12.125", true},
        {"0,12346", ',', "0.1235", true},    {"1234,5", '.', "1234.5", true},
        {"", ',', "0", true},                {"   ", ',', "0", true},
        {"abc", ',', "0", false},            {"1.234,5", ',', "0", false},
        {"\"\"", ',', "0", false},           {"99999999999999999", ',', "0", false},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Text);
        // The format settings are shared, so each case starts from the defaults, and the reset
        // after the loop keeps the last separator from reaching other tests.
        ResetFormatSettings();
        FormatSettings().DecimalSeparator = c.Separator;
        std::string Sent;
        EXPECT_EQ(ZCSrcParamValImport1_Form::TryNormalizeAmountText(c.Text, Sent), c.Number);
        EXPECT_EQ(Sent, c.Sent);
        EXPECT_EQ(ZCSrcParamValImport1_Form::NormalizeAmountText(c.Text), c.Sent);
    }
    ResetFormatSettings();
}

TEST(GetRowValue, MapValuesNameOneColumnOrSeveral) {
    TStringList Fields;
    Fields.SetCommaText(R"(" Березовский ",0160,"4000 ",x)");
    TStringList Map;
    // Columns count from 0. Several are joined in order, 0160 and 4000 to 01604000, and outer
    // blanks, which the quotes preserved in the fields, are trimmed. Column 9 is past the four
    // fields and adds nothing, leaving x.
    Map.Add("TERRITORY_NAME=0");
    Map.Add("TERRITORY_CODE=1,2");
    Map.Add("OUTSIDE=3,9");
    EXPECT_EQ(IncomeImportUtils::GetRowValue(Fields, Map, "TERRITORY_NAME"), "Березовский");
    EXPECT_EQ(IncomeImportUtils::GetRowValue(Fields, Map, "TERRITORY_CODE"), "01604000");
    EXPECT_EQ(IncomeImportUtils::GetRowValue(Fields, Map, "OUTSIDE"), "x") << "a column past the record gives nothing";
    EXPECT_EQ(IncomeImportUtils::GetRowValue(Fields, Map, "NONE"), "");
}

TEST_F(ImportSettingsTest, TerritoriesByCodeAndTheirBudgets) {
    int Count = 0;
    std::string Captions;
    // Two territories share this code. One ID is still returned, so the count and the quoted
    // captions are what tell a caller that the match is ambiguous.
    EXPECT_EQ(IncomeImportUtils::FindTerritoryByCode("01616000", Count, Captions), 44) << "the lowest ID";
    EXPECT_EQ(Count, 2);
    EXPECT_EQ(Captions, "\"Заречное поселение\",\"Заречный район\"");
    EXPECT_EQ(IncomeImportUtils::FindTerritoryByCode("01604000", Count, Captions), 41);
    EXPECT_EQ(Count, 1);
    EXPECT_EQ(Captions, "\"Березовский район\"");
    // Both outputs are overwritten even when nothing is found, so the values of the search before
    // do not linger.
    EXPECT_EQ(IncomeImportUtils::FindTerritoryByCode("0160", Count, Captions), -1) << "no prefix matches";
    EXPECT_EQ(Count, 0);
    EXPECT_EQ(Captions, "");
    const IncomeImportUtils::TTerritoryLookup Lookup;
    // The result is a budget ID or one of two negative values, -1 and -2; a caller that tests for
    // -1 alone would take -2 for an ID.
    EXPECT_EQ(Lookup.FindTerritoryBudget(41), 101);
    EXPECT_EQ(Lookup.FindTerritoryBudget(46), -1);
    EXPECT_EQ(Lookup.FindTerritoryBudget(47), -2);
    EXPECT_EQ(Lookup.FindTerritoryBudget(4), -1);
    EXPECT_EQ(Lookup.FindTerritoryByCode("01616000", Count, Captions), 44);
    EXPECT_EQ(Count, 2);
}

} // namespace
