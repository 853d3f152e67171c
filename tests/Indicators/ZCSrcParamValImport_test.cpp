// The CSV import of source data, road by road: a user's session against the
// scripted server, the insert requests and the log asserted as they are.

#include "ImportTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace ImportTestKit;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Adds nothing to ImportTest; the derived class only gives these tests a suite name of their own.
class SrcParamValImportTest : public ImportTest {};

// The per-budget and the all-budgets record of the good file's columns.
const char* const GoodInserts[] = {
    R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="insert" FORALLBUDGETS="0" USE_NATIVE_DATABASE_UNIQUE_CONTROL="0" ZC_SRCREFKIND_NAME="Численность населения" ZC_SRCREFKIND_UNITNAME="чел." DATE_KIND="0" SRC_DATE="2015-01-01" PLANINREFSRC_NAME="Росстат"><ZC_SRCPARAMVAL_LINE><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="101" PARAM_VALUE="18250"/><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="102" PARAM_VALUE="9432"/></ZC_SRCPARAMVAL_LINE></REFERENCE>)",
    R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="insert" FORALLBUDGETS="1" USE_NATIVE_DATABASE_UNIQUE_CONTROL="0" ZC_SRCREFKIND_NAME="Численность населения" ZC_SRCREFKIND_UNITNAME="чел." DATE_KIND="0" SRC_DATE="2015-01-01" PLANINREFSRC_NAME="Росстат"><ZC_SRCPARAMVAL_LINE><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" PARAM_VALUE="45682"/></ZC_SRCPARAMVAL_LINE></REFERENCE>)",
    R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="insert" FORALLBUDGETS="0" USE_NATIVE_DATABASE_UNIQUE_CONTROL="0" ZC_SRCREFKIND_NAME="Протяженность" ZC_SRCREFKIND_UNITNAME="км" DATE_KIND="1" SRC_DATE="2015-07-01" PLANINREFSRC_NAME="Министерство транспорта"><ZC_SRCPARAMVAL_LINE><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="101" PARAM_VALUE="125.5"/><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="102" PARAM_VALUE="88.25"/></ZC_SRCPARAMVAL_LINE></REFERENCE>)",
    R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="insert" FORALLBUDGETS="1" USE_NATIVE_DATABASE_UNIQUE_CONTROL="0" ZC_SRCREFKIND_NAME="Протяженность" ZC_SRCREFKIND_UNITNAME="км" DATE_KIND="1" SRC_DATE="2015-07-01" PLANINREFSRC_NAME="Министерство транспорта"><ZC_SRCPARAMVAL_LINE><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" PARAM_VALUE="305.75"/></ZC_SRCPARAMVAL_LINE></REFERENCE>)",
};

// What the good file's rows that give no line log, for the column numbered N.
std::vector<std::string> GoodRowWarnings(const std::string& File) {
    // Rows 8 to 12 each fail the territory lookup in a different way: unknown code, empty code,
    // ambiguous code, no budget, several budgets. Each warning names column 2, where the code
    // stands, and not the value column being handled, so the same five lines serve for both value
    // columns.
    return {
        "[Предупреждение] " + File + "(8): (Колонка 2) Не удалось найти территорию с кодом 09999999. Строка будет пропущена",
        "[Предупреждение] " + File + "(9): (Колонка 2) Не указан код территории. Строка будет пропущена",
        "[Предупреждение] " + File + "(10): (Колонка 2) Найдено более одной территории с кодом 01616000. Строка будет пропущена",
        "[Предупреждение] " + File + "(11): (Колонка 2) Для территории с кодом 01620000 не удалось найти взаимодействующий бюджет. Строка будет пропущена",
        "[Предупреждение] " + File + "(12): (Колонка 2) Для территории с кодом 01624000 найдено более одного взаимодействующего бюджета. Строка будет пропущена",
    };
}

// Builds the whole log of a successful run, 14 lines: two for loading, five row warnings for each
// of two value columns, the count and the status. File is the bare file name, because the log
// never shows the folder.
std::vector<std::string> GoodLog(const std::string& File) {
    std::vector<std::string> Log = {
        "[Операция] " + File + ": Загрузка настроечного файла \"" + PlanningUtils::ImportSettingsFileName() + "\"",
        "[Операция] " + File + ": Загрузка строк файла...",
    };
    // The rows are gone through once per value column, so a skipped row is reported twice. The
    // first five warnings belong to column 3 and the next five to column 4, with identical text.
    for (int Column = 0; Column < 2; ++Column)
        for (const std::string& Line : GoodRowWarnings(File))
            Log.push_back(Line);
    // Two value columns times two records each, a per-budget and an all-budgets one, give 4. This
    // must stay equal to the number of entries in GoodInserts.
    Log.push_back("[Информация] " + File + ": Добавлено записей: 4");
    // The status line has no file name, unlike the lines before it, and it comes last only when
    // the run succeeds.
    Log.push_back("[Статус]: Импорт завершен");
    return Log;
}

// Checks the fixed texts and sizes of the dialog, then the ways to fill in the file name. No
// import is started here.
TEST_F(SrcParamValImportTest, DialogAndModule) {
    TfrmZCSrcParamValImport1& F = Show();
    EXPECT_EQ(F.Caption(), "Импорт данных для расчета межбюджетных трансфертов");
    EXPECT_EQ(F.Constraints()->MinHeight(), 355);
    EXPECT_EQ(F.Constraints()->MinWidth(), 460);
    EXPECT_EQ(F.lblFileName->Caption(), "Укажите файл с данными:");
    // The button sits inside the edit, so it is the edit and not the form that must be its parent.
    EXPECT_EQ(F.btnOpenFile->Parent(), F.edtFileName);
    EXPECT_EQ(F.btnOpenFile->Caption(), "...");
    EXPECT_EQ(F.btnOpenFile->Hint(), "Открыть файл");
    EXPECT_EQ(F.btnAccept->Caption(), "Применить");
    EXPECT_TRUE(F.btnAccept->Default());
    EXPECT_EQ(F.btnCancel->Caption(), "Отменить");
    EXPECT_EQ(F.GetObj(), Module.Get());
    EXPECT_EQ(F.OpenDialog->Filter(),
              "Файлы CSV (разделитель - точка с запятой) (*.csv)|*.csv|Все файлы (*.*)|*.*");
    // The file dialog fills the name; the double click opens it too.
    User.AnswerModal("TFileDialogForm", [](TCustomForm& Dialog) {
        // This edtFileName is looked up in the file dialog passed to the handler. It is a
        // different control from the form's edit of the same name, which is filled only after the
        // dialog returns mrOk.
        ScriptedUser::Find<TEdit>(Dialog, "edtFileName").TypeByUser(FixtureFile("good_ansi.csv"));
        return mrOk;
    });
    // The answer to the modal dialog has to be queued before the press, because the dialog opens
    // and closes within it.
    ASSERT_TRUE(ScriptedUser::Press(*F.btnOpenFile));
    EXPECT_EQ(F.edtFileName->Text(), FixtureFile("good_ansi.csv"));
    User.AnswerModal("TFileDialogForm", [](TCustomForm&) { return mrCancel; });
    // The handler is called directly with the edit as its sender. The queued mrCancel must leave
    // the name chosen in the step before.
    F.edtFileName->OnDblClick(F.edtFileName);
    EXPECT_EQ(F.edtFileName->Text(), FixtureFile("good_ansi.csv")) << "a cancelled dialog keeps the name";
    // Showing the dialog again starts empty.
    F.Hide();
    F.Show();
    EXPECT_EQ(F.edtFileName->Text(), "");
}

TEST_F(SrcParamValImportTest, GoodFileSendsTwoRecordsPerValueColumn) {
    // The three files differ in encoding only as far as the result goes: each must give the same
    // four inserts and the same log, apart from the file name in it.
    for (const char* File : {"good_ansi.csv", "good_utf8_bom.csv", "good_utf16le_bom.csv"}) {
        SCOPED_TRACE(File);
        // Requests and shown messages pile up over the loop, so both are emptied; otherwise the
        // exact comparisons below would also see those of the file before.
        Server.Clear();
        User.ClearShown();
        TfrmZCSrcParamValImport1& F = Show();
        ASSERT_TRUE(RunImport(FixtureFile(File)));
        // The all-budgets value is not the sum of the lines sent. In column 3 budgets 101 and 102
        // give 18250 + 9432 = 27682, while the all-budgets record carries 45682; in column 4 it is
        // 213.75 against 305.75. Adding up the accepted rows in its place would fail here.
        EXPECT_THAT(Inserts(), ElementsAreArray(GoodInserts));
        EXPECT_THAT(Log(), ElementsAreArray(GoodLog(File)));
        EXPECT_THAT(User.ShownTexts(), ElementsAre("Начать импорт данных ?", "Импорт завершен"));
        // The run is over: idle, the dialog enabled, the log shown.
        EXPECT_TRUE(F.ProcessStopped());
        EXPECT_TRUE(F.btnAccept->Enabled());
        EXPECT_TRUE(F.edtFileName->Enabled());
        EXPECT_FALSE(F.LogLocked());
        // The visible list must have caught up with the log kept by the form once the run is over
        // and the list is unlocked.
        EXPECT_EQ(F.lstLog->Count(), F.GetLogCount());
        EXPECT_FALSE(F.pnlFileStat->Visible());
        EXPECT_EQ(F.pnlProgress->Position(), 0);
        // Ask before the next run throws the log away.
        User.AnswerMessage(IDNO, "Лог не сохранён");
        // Closing with an unsaved log asks a question, so its answer is queued just before. The
        // form is closed so that the next encoding starts with a fresh dialog.
        F.Close();
    }
}

TEST_F(SrcParamValImportTest, HostHearsLogAndProgressWhileTheListStaysLocked) {
    Show();
    ASSERT_TRUE(RunImport(FixtureFile("good_ansi.csv")));
    EXPECT_THAT(User.TaskLines(), ElementsAreArray(GoodLog("good_ansi.csv")));
    // The steps are compared as text, whole and in order. A changed range, a missing step or an
    // extra reset to 0 fails the test, even if the import itself gives the right records.
    EXPECT_THAT(User.TaskProgressSteps(), ElementsAre("0 (0..100)", "2 (0..3)", "3 (0..3)", "0 (0..3)", "0 (0..3)"));
}

// Covers fields in quotes and the row number reported after them. The file has one value column
// that yields records, so two inserts are expected and not four.
TEST_F(SrcParamValImportTest, QuotedFieldsKeepDelimitersAndShiftTheLineNumbers) {
    Show();
    ASSERT_TRUE(RunImport(FixtureFile("quoted_fields.csv")));
    // Here the accepted rows do add up to the all-budgets value: 18250 + 9432 = 27682.
    EXPECT_THAT(Inserts(), ElementsAre(
        R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="insert" FORALLBUDGETS="0" USE_NATIVE_DATABASE_UNIQUE_CONTROL="0" ZC_SRCREFKIND_NAME="Численность населения" ZC_SRCREFKIND_UNITNAME="чел." DATE_KIND="0" SRC_DATE="2015-01-01" PLANINREFSRC_NAME="Росстат"><ZC_SRCPARAMVAL_LINE><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="101" PARAM_VALUE="18250"/><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="102" PARAM_VALUE="9432"/></ZC_SRCPARAMVAL_LINE></REFERENCE>)",
        R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="insert" FORALLBUDGETS="1" USE_NATIVE_DATABASE_UNIQUE_CONTROL="0" ZC_SRCREFKIND_NAME="Численность населения" ZC_SRCREFKIND_UNITNAME="чел." DATE_KIND="0" SRC_DATE="2015-01-01" PLANINREFSRC_NAME="Росстат"><ZC_SRCPARAMVAL_LINE><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" PARAM_VALUE="27682"/></ZC_SRCPARAMVAL_LINE></REFERENCE>)"));
    // The row number 12 is part of the compared text, so another way of counting lines past the
    // quoted fields fails here even when the inserts are right.
    EXPECT_THAT(Log(), ElementsAre(
        "[Операция] quoted_fields.csv: Загрузка настроечного файла \"" + PlanningUtils::ImportSettingsFileName() + "\"",
        "[Операция] quoted_fields.csv: Загрузка строк файла...",
        "[Предупреждение] quoted_fields.csv(12): (Колонка 2) Не указан код территории. Строка будет пропущена",
        "[Информация] quoted_fields.csv: Добавлено записей: 2",
        "[Статус]: Импорт завершен"));
}

// Runs a table of files that cannot be imported, each with the one error it must log. The import
// has to fail on all of them before it asks the server for anything.
TEST_F(SrcParamValImportTest, UnreadableFilesEndTheRunAsAFailureBeforeAnyRequest) {
    struct Case {
        const char* name;
        std::string File;
        std::string Error;
    };
    // The errors differ in what they can point to. Too few columns is reported at row 5, the
    // header row, while a missing header or total record has no row to name and so carries the
    // file name alone.
    const Case Cases[] = {
        {"no such file", (HostFolder() / "missing.csv").string(),
         "[Ошибка] missing.csv: Не удалось открыть файл"},
        {"empty", FixtureFile("empty.csv"), "[Ошибка] empty.csv: Файл пуст"},
        {"fewer than five records", FixtureFile("no_header.csv"),
         "[Ошибка] no_header.csv: В файле нет строки заголовка (строка 5): строк в файле 2"},
        {"two columns only", FixtureFile("too_few_columns.csv"),
         "[Ошибка] too_few_columns.csv(5): Количество колонок в файле меньшее, чем требуется"},
        {"no total record", FixtureFile("missing_total.csv"),
         "[Ошибка] missing_total.csv: В файле нет итоговой строки \"ВСЕГО\""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        Server.Clear();
        User.ClearShown();
        TfrmZCSrcParamValImport1& F = Show();
        EXPECT_FALSE(RunImport(c.File));
        // Even a missing total record, which can be known only once the records have been read,
        // must be found before the first insert; otherwise part of the file would already be
        // stored.
        EXPECT_THAT(Server.Requests(), IsEmpty());
        // The case holds a full path but the log gives the last part only, so the expected lines
        // are built from the file name.
        const std::string Name = std::filesystem::path(c.File).filename().string();
        // Both loading lines come before the error, even for a file that does not exist. After the
        // error there is neither a count nor a status line, which ElementsAre checks by its exact
        // length.
        EXPECT_THAT(Log(), ElementsAre(
            "[Операция] " + Name + ": Загрузка настроечного файла \"" + PlanningUtils::ImportSettingsFileName() + "\"",
            "[Операция] " + Name + ": Загрузка строк файла...", c.Error));
        EXPECT_THAT(User.ShownTexts(), ElementsAre("Начать импорт данных ?", "Импорт не был успешно завершен"));
        EXPECT_TRUE(F.ProcessStopped());
        EXPECT_TRUE(F.btnAccept->Enabled());
        User.AnswerMessage(IDNO, "Лог не сохранён");
        F.Close();
    }
}

// Bytes that form no readable text must end as an ordinary logged failure. The wording after the
// file name is left open, since it depends on where reading gives up.
TEST_F(SrcParamValImportTest, BytesThatAreNoTextEndTheRunWithoutACrash) {
    Show();
    EXPECT_FALSE(RunImport(FixtureFile("binary_garbage.csv")));
    EXPECT_THAT(Server.Requests(), IsEmpty());
    // An ASSERT, because the next line reads the third entry and would run past the end of a
    // shorter log.
    ASSERT_EQ(Log().size(), 3u);
    // rfind with position 0 can match only at the start, so this is a test for a prefix; the full
    // line is printed when it fails.
    EXPECT_EQ(Log()[2].rfind("[Ошибка] binary_garbage.csv", 0), 0u) << Log()[2];
    EXPECT_EQ(User.ShownTexts().back(), "Импорт не был успешно завершен");
}

// A bad number drops one value, not its row or the run. Column 3 has bad values in rows 6, 8 and
// 9, yet the same rows still count for column 4.
TEST_F(SrcParamValImportTest, ValuesThatAreNoNumbersAreLoggedAndLeftOut) {
    Show();
    ASSERT_TRUE(RunImport(FixtureFile("bad_numbers.csv")));
    // Three records and not four: the all-budgets value of column 3 is the "x" of row 9, so that
    // record is left out. Its per-budget record keeps budget 102 alone, and a value of 0 is still
    // sent. Column 4 is complete, with 1234.5 + 12.5 + 7 = 1254.
    EXPECT_THAT(Inserts(), ElementsAre(
        R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="insert" FORALLBUDGETS="0" USE_NATIVE_DATABASE_UNIQUE_CONTROL="0" ZC_SRCREFKIND_NAME="Численность населения" ZC_SRCREFKIND_UNITNAME="чел." DATE_KIND="0" SRC_DATE="2015-01-01" PLANINREFSRC_NAME="Росстат"><ZC_SRCPARAMVAL_LINE><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="102" PARAM_VALUE="0"/></ZC_SRCPARAMVAL_LINE></REFERENCE>)",
        R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="insert" FORALLBUDGETS="0" USE_NATIVE_DATABASE_UNIQUE_CONTROL="0" ZC_SRCREFKIND_NAME="Протяженность" ZC_SRCREFKIND_UNITNAME="км" DATE_KIND="1" SRC_DATE="2015-07-01" PLANINREFSRC_NAME="Министерство транспорта"><ZC_SRCPARAMVAL_LINE><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="101" PARAM_VALUE="1234.5"/><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="102" PARAM_VALUE="12.5"/><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="103" PARAM_VALUE="7"/></ZC_SRCPARAMVAL_LINE></REFERENCE>)",
        R"(<REFERENCE ref_name="ZC_SRCPARAMVAL" action="insert" FORALLBUDGETS="1" USE_NATIVE_DATABASE_UNIQUE_CONTROL="0" ZC_SRCREFKIND_NAME="Протяженность" ZC_SRCREFKIND_UNITNAME="км" DATE_KIND="1" SRC_DATE="2015-07-01" PLANINREFSRC_NAME="Министерство транспорта"><ZC_SRCPARAMVAL_LINE><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" PARAM_VALUE="1254"/></ZC_SRCPARAMVAL_LINE></REFERENCE>)"));
    // In the warning for row 8 the outer quotes belong to the message and the inner two are the
    // value itself.
    EXPECT_THAT(Log(), ElementsAre(
        "[Операция] bad_numbers.csv: Загрузка настроечного файла \"" + PlanningUtils::ImportSettingsFileName() + "\"",
        "[Операция] bad_numbers.csv: Загрузка строк файла...",
        "[Предупреждение] bad_numbers.csv(6): (Колонка 3) Значение \"abc\" не является числом. Значение не будет добавлено",
        "[Предупреждение] bad_numbers.csv(8): (Колонка 3) Значение \"\"\"\" не является числом. Значение не будет добавлено",
        "[Предупреждение] bad_numbers.csv(9): (Колонка 3) Значение \"x\" не является числом. Значение не будет добавлено",
        "[Информация] bad_numbers.csv: Добавлено записей: 3",
        "[Статус]: Импорт завершен"));
}

TEST_F(SrcParamValImportTest, DuplicatesAskOnceAndYesSkipsTheLaterOnesSilently) {
    // This server refuses every record as one that exists already.
    ScriptedServer Refusing;
    // The text in KEY_FIELDS_VALUES comes back word for word in the log lines expected below, so
    // the two must be changed together.
    Refusing.On().Name("REFERENCE").Action("insert").Fail(
        R"(3054<ERROR KEY_FIELDS_VALUES="ZC_SRCREFKIND_ID=284, UNIT_ID=1"/>)");
    Show();
    // A run in which every record is skipped still counts as successful. Only one answer to the
    // duplicate question is queued, and its text must match exactly.
    ASSERT_TRUE(RunImport(FixtureFile("good_ansi.csv"), [this] {
        User.AnswerMessage(IDYES,
                           "В справочнике существует запись, полностью соответствующая добавляемой "
                           "записи. В случае продолжения импорта и повторения подобной ситуации, "
                           "записи будут пропущены автоматически.\r\rПродолжить импорт?",
                           ScriptedUser::TextMatch::Exact);
    }));
    // Index 1 is the duplicate question, as index 0 is the question that starts the import.
    EXPECT_EQ(User.Shown()[1].Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(Refusing.RequestCount(), 4u) << "every record is sent";
    const std::string Found = "Обнаружена запись, дублирующая существующую. Набор полей и значений: "
                              "\"ZC_SRCREFKIND_ID=284, UNIT_ID=1\". Запись будет пропущена";
    const std::vector<std::string> Actual = Log();
    ASSERT_GE(Actual.size(), 2u);
    // The two loading lines are copied from the actual log, as other tests compare them; the check
    // above makes sure that they exist.
    std::vector<std::string> Expected(Actual.begin(), Actual.begin() + 2);
    // For each value column the five row warnings come first, then one line per refused record,
    // which makes 2 + 2 * 7 + 3 = 19 lines in all.
    for (const char* Column : {"3", "4"}) {
        for (const std::string& Line : GoodRowWarnings("good_ansi.csv"))
            Expected.push_back(Line);
        Expected.push_back("[Информация] good_ansi.csv: (Колонка " + std::string(Column) + ") " + Found);
        // The all-budgets record comes from the single total row, so its line names row 13. The
        // per-budget record gathers several rows and is logged without a number.
        Expected.push_back("[Информация] good_ansi.csv(13): (Колонка " + std::string(Column) + ") " + Found);
    }
    // With nothing added the log uses this sentence in place of a count of 0, followed by the
    // number skipped.
    Expected.push_back("[Информация] good_ansi.csv: Ни одна запись не была добавлена");
    Expected.push_back("[Информация] good_ansi.csv: Пропущено записей: 4");
    Expected.push_back("[Статус]: Импорт завершен");
    EXPECT_THAT(Actual, ElementsAreArray(Expected));
    EXPECT_EQ(User.PendingAnswers(), 0) << "one question only";
}

TEST_F(SrcParamValImportTest, DuplicateAnsweredNoStopsTheRunAsAFailureAfterTheCounts) {
    ScriptedServer Once;
    // The first rule answers one insert and is then used up, so the second insert meets the
    // refusal. That is the all-budgets record of column 3, which is why row 13 and column 3 appear
    // below.
    Once.On().Name("REFERENCE").Action("insert").Reply("<ZC_SRCPARAMVAL ID=\"501\"/>").Once();
    Once.On().Name("REFERENCE").Action("insert").Fail(
        R"(3054<ERROR KEY_FIELDS_VALUES="SRC_DATE=2015-01-01"/>)");
    Show();
    EXPECT_FALSE(RunImport(FixtureFile("good_ansi.csv"),
                           [this] { User.AnswerMessage(IDNO, "Продолжить импорт?"); }));
    EXPECT_EQ(Once.RequestCount(), 2u) << "nothing after the answer";
    // The local variable hides the fixture's method of the same name, hence the explicit this.
    const std::vector<std::string> Log = this->Log();
    ASSERT_GE(Log.size(), 3u);
    // Only the last three lines matter here. The record stored before the stop is still counted,
    // and no status line follows the count.
    EXPECT_THAT(std::vector<std::string>(Log.end() - 3, Log.end()),
                ElementsAre("[Информация] good_ansi.csv(13): (Колонка 3) Обнаружена запись, "
                            "дублирующая существующую. Набор полей и значений: "
                            "\"SRC_DATE=2015-01-01\". Запись будет пропущена",
                            "[Информация] good_ansi.csv(13): (Колонка 3) Импорт был прерван",
                            "[Информация] good_ansi.csv: Добавлено записей: 1"));
    EXPECT_EQ(User.ShownTexts().back(), "Импорт не был успешно завершен");
}

} // namespace
