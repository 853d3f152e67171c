// The normative records of a saved grant and the printed register: the
// normatives request and its answers, the print's walk over the three
// years, the cell, footer and header parameters of the register, the parts'
// calculation sheets reached through the sheet opening, and the register
// written as an .xlsx and read back.

#include "GrantTestKit.h"

#include "platform/spreadsheet/Spreadsheetdoc.h"
#include "platform/vcl/Dialogs.h"
#include "support/ReportsFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A prepared sheet document that answers its print data.
class TPrintedSheet : public TClientObject,
                      public virtual IDocument,
                      public virtual ISpreadSheetDocument {
public:
    explicit TPrintedSheet(std::string Data) : FData(std::move(Data)) {}
    void Load(int64_t) override {}
    int64_t Get_ID() override { return 0; }
    std::string XMLData() override { return {}; }
    void SetXMLData(const std::string&) override {}
    // Notes the flag of each call before answering, so a test can check both how often the data
    // was asked for and whether totals were wanted.
    std::string GetPrintData(bool WithTotals) override {
        Asked.push_back(WithTotals);
        return FData;
    }
    void ReCalculate() override {}
    std::vector<bool> Asked;

protected:
    // Each cast moves the pointer to the subobject of that interface before it turns into void*.
    // Returning plain this would hand the caller an address that does not fit the interface asked
    // for. Other identifiers go on to the base class.
    void* GetInterface(const TGUID& Iid) override {
        if (Iid == IDocument::IID)
            return static_cast<IDocument*>(this);
        if (Iid == ISpreadSheetDocument::IID)
            return static_cast<ISpreadSheetDocument*>(this);
        return TClientObject::GetInterface(Iid);
    }

private:
    std::string FData;
};

// A sheet helper that holds a sheet or not.
// A part's sheet helper that logs what the register asks of it and opens Sheet.
class TPartSheet : public TSheetStub {
public:
    // Log and Sheet are borrowed, one as a reference and one as a bare pointer, so both must
    // outlive the helper and the form that uses it.
    TPartSheet(bool Has, std::vector<std::string>& Log, IDocument* Sheet)
        : FHas(Has), FLog(Log), FSheet(Sheet) {}
    const std::string& Link() const override { return FLink; }
    void SetLink(const std::string& Value) override { FLink = Value; }
    // The answer decides whether the part has a sheet to print; the form must not open one when it
    // is false.
    bool HasCalcBook() override { return FHas; }
    std::string GetMenuTemplates(const std::string&) override { return {}; }
    bool HasLocalCalcBook() const override { return false; }
    XmlElement CalcBook() override { return {}; }
    ComPtr<IDocument> XLEdit(const std::string& Template, const std::string&, bool Show,
                             const std::string&) override {
        // The entry holds the link set before the call, the template in brackets and " shown" only
        // for a visible sheet. An entry ending in "[]" therefore means that no template was named
        // and that the sheet was opened hidden.
        FLog.push_back("prepare " + FLink + " [" + Template + "]" + (Show ? " shown" : ""));
        return ComPtr<IDocument>(FSheet);
    }
    // This and ClearChanges write to the same log as XLEdit, which lets a test check the order of
    // opening, closing and clearing.
    void CloseCancel() override { FLog.push_back("close cancel"); }
    void ClearChanges() override { FLog.push_back("clear changes"); }

private:
    bool FHas;
    std::vector<std::string>& FLog;
    IDocument* FSheet;
    std::string FLink;
};

// A minimal table: one header row with two columns and one data row, with rows and columns counted
// from 0. COLUMN_COUNT and ROW_COUNT in the header have to agree with the cells listed below them.
const char* const PartSheetData =
    R"(<CALCTABLE><HEADER COLUMN_COUNT="2" ROW_COUNT="1">)"
    R"(<CELL ROW="0" COLUMN="0" WIDTH="100" ROW_SPAN="1" COLUMN_SPAN="1" CAPTION="Взаимодействующий бюджет"/>)"
    R"(<CELL ROW="0" COLUMN="1" WIDTH="100" ROW_SPAN="1" COLUMN_SPAN="1" CAPTION="Налоги"/>)"
    R"(</HEADER><ROWS><ROW INDEX="0"><COLUMN INDEX="0" VALUE="Район"/><COLUMN INDEX="1" VALUE="10"/></ROW></ROWS></CALCTABLE>)";

// Adds to the grant fixture the two server answers that printing and the normatives need. Tests
// steer them through NormsPut and look at what was sent through RequestsOf.
class GrantPrintTest : public GrantTest {
protected:
    void SetUp() override {
        GrantTest::SetUp();
        // The print request is answered with its own XML, so the register is built from exactly
        // what the form sent.
        Server.On().Name("REP_CUSTOMCALC").Action("print").ReplyWith([](const XmlElement& R) {
            return R.Xml();
        });
        // The handler reads NormsPut when the request arrives and not when it is registered here,
        // so a test may change the reply at any time before it runs the action.
        Server.On()
            .Name("ZC_FFPGRANT")
            .Action("create_normassign")
            .ReplyWith([this](const XmlElement&) { return NormsPut; });
    }
    // The requests of a kind, in order.
    std::vector<std::string> RequestsOf(const std::string& Start) {
        std::vector<std::string> Found;
        // A match at position 0 is required, so a request that merely contains the text further on
        // is not counted.
        for (const std::string& R : Server.Requests())
            if (R.rfind(Start, 0) == 0)
                Found.push_back(R);
        return Found;
    }

    std::string NormsPut = R"(<ZC_FFPGRANT COUNT_NORMS_PUT="3"/>)";
    TReportsFolder Reports{"zelcor-grant-print"};
};

// ---- Normative records ----

TEST_F(GrantPrintTest, NormativeRecordsAskWhetherToReplaceAndTellTheCount) {
    struct Case {
        const char* name;
        int answer;
        std::string reply;
        std::string request; // empty: none sent
        std::string told;
    };
    // The text stops inside the open quotes of FL_EXCHANGE_RECORD; each row closes them with True
    // or False and adds PERIOD. PERIOD is 1 because the form is opened on the year with index 1.
    const std::string Request =
        R"(<ZC_FFPGRANT action="create_normassign" ZC_FFPGRANT_ID="55" FL_EXCHANGE_RECORD=")";
    // Yes sends True and No sends False, while Cancel sends nothing. A reply without
    // COUNT_NORMS_PUT is told to the user in the same words as a count of 0.
    const Case cases[] = {
        {"replace", IDYES, R"(<ZC_FFPGRANT COUNT_NORMS_PUT="3"/>)",
         Request + R"(True" PERIOD="1"/>)",
         "В справочнике \"Нормативы отчислений\" создано записей: 3"},
        {"keep the records there", IDNO, R"(<ZC_FFPGRANT COUNT_NORMS_PUT="0"/>)",
         Request + R"(False" PERIOD="1"/>)",
         "В справочнике \"Нормативы отчислений\" не создано ни одной записи."},
        {"a reply without the count", IDNO, R"(<ZC_FFPGRANT/>)", Request + R"(False" PERIOD="1"/>)",
         "В справочнике \"Нормативы отчислений\" не создано ни одной записи."},
        {"cancel", IDCANCEL, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCFFPGrantList& F = Open("7", "3", 1);
        NormsPut = c.reply;
        // Opening the form sends requests of its own. Clearing them here leaves only those of the
        // action, which the exact list further down needs.
        Server.Clear();
        User.ClearShown();
        // The answer has to be waiting before Execute, because the question is asked during that
        // call.
        User.AnswerMessage(c.answer,
                           "Заменять встречающиеся записи в справочнике \"Нормативы отчислений\"?",
                           ScriptedUser::TextMatch::Exact);
        F.actCreateNormAssign->Execute();
        // After a cancel there is no second message to look at, so the row ends here.
        if (c.request.empty()) {
            EXPECT_TRUE(Server.Requests().empty());
            continue;
        }
        Server.ExpectRequests({c.request});
        // The first message is the question and the second the result. The count is asserted
        // because the next line reads index 1.
        ASSERT_EQ(User.Shown().size(), 2u);
        EXPECT_EQ(User.Shown()[1].Text, c.told);
    }
}

TEST_F(GrantPrintTest, UnsavedEditsAreNotTakenIntoTheNormatives) {
    TfrmZCFFPGrantList& F = Open();
    // The flag alone brings up the warning; no field has to be edited. Cancelling it must end the
    // action before anything is sent.
    F.frEditor->SetModified(true);
    Server.Clear();
    User.AnswerMessage(IDCANCEL,
                       "В АРМ есть несохраненные изменения.\rНесохраненные изменения НЕ будут "
                       "учитываться при создании нормативов.",
                       ScriptedUser::TextMatch::Exact);
    F.actCreateNormAssign->Execute();
    EXPECT_TRUE(Server.Requests().empty());
}

// ---- Print parameters ----

TEST_F(GrantPrintTest, CellParametersByColumn) {
    TfrmZCFFPGrantList& F = Open();
    // The parameters are taken from the current line, so the first line is made current to give
    // the fixed amounts below.
    Lines().First();
    const std::string Amount = F.frEditor->cdsLinesINP->AsString();
    struct Case {
        const char* field;
        std::string params;
    };
    // The result is comma-separated text, so a pair with a comma or a blank in it is quoted as a
    // whole: "AMOUNT=0,9" is, AMOUNT=1000 is not. The expected rank is read from the field, as it
    // is calculated. The territory code gets the text format @ and no amount, and the budget name
    // gets no parameters.
    const Case cases[] = {
        {"INP", "\"AMOUNT=0,9\",FORMAT=1;4;1,\"FONT_NAME=MS Sans Serif\",FONT_SIZE=8,FONT_COLOR=0,"
                "FONT_STYLE=0"},
        {"NPAMOUNT", "AMOUNT=1000,FORMAT=1;4;1,\"FONT_NAME=MS Sans Serif\",FONT_SIZE=8,"
                     "FONT_COLOR=0,FONT_STYLE=0"},
        {"RankBeforeLevelling_Calc",
         "AMOUNT=" + CurrToStr(F.frEditor->cdsLinesRankBeforeLevelling_Calc->AsCurrency()) +
             ",FORMAT=0;0;0,\"FONT_NAME=MS Sans Serif\",FONT_SIZE=8,FONT_COLOR=0,FONT_STYLE=0"},
        {"TerritoryCode_Calc", "FORMAT=@"},
        {"ZCBudget_LU", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(F.GetPrintCellParams(c.field), c.params);
    }
}

TEST_F(GrantPrintTest, FooterTotalsAreReadAsNumbersWhateverTheSeparators) {
    TfrmZCFFPGrantList& F = Open();
    // The footer's font differs from that of the cells only in FONT_STYLE, which is 1 here and 0
    // there.
    const std::string Font = "\"FONT_NAME=MS Sans Serif\",FONT_SIZE=8,FONT_COLOR=0,FONT_STYLE=1";
    struct Case {
        const char* name;
        // The non-breaking blank is given as its two UTF-8 bytes, and the literal is broken after
        // each one. Unbroken, the digits that follow would be read as part of the hexadecimal
        // escape.
        std::string footer;
        std::string params;
    };
    // A footer that reads as a number is written anew, so "1 234,50" loses its blank and its last
    // zero and becomes 1234,5, and a decimal point turns into a comma. Text that is no number,
    // such as the row count, is passed on as it stands and takes the format 0;0;0; so does an
    // empty footer.
    const Case cases[] = {
        {"blanks between thousands", "1 234,50", "\"AMOUNT=1234,5\",FORMAT=1;2;1," + Font},
        {"non-breaking blanks",
         "1\xC2\xA0"
         "234\xC2\xA0"
         "567,25",
         "\"AMOUNT=1234567,25\",FORMAT=1;2;1," + Font},
        {"a decimal point", "1234.5", "\"AMOUNT=1234,5\",FORMAT=1;2;1," + Font},
        {"negative", "-12,3", "\"AMOUNT=-12,3\",FORMAT=1;2;1," + Font},
        {"the row count of the budget column", "Строк: 4",
         "\"AMOUNT=Строк: 4\",FORMAT=0;0;0," + Font},
        {"empty", "", "AMOUNT=,FORMAT=0;0;0," + Font},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(F.GetPrintFooterParams("LineFundAmount", c.footer), c.params);
    }
    // The user's own thousands separator goes too, even a point or a comma.
    TFormatSettings& Settings = FormatSettings();
    // The settings are shared by the whole process through the reference above, so a copy is kept
    // and put back at the end. The check in between is an EXPECT, which lets the test go on to the
    // restoring line even when it fails.
    const TFormatSettings Saved = Settings;
    // With the point as thousands separator, "1.234,5" has to give 1234,5, although the table
    // above reads the point in "1234.5" as the decimal sign.
    Settings.ThousandSeparator = ".";
    EXPECT_EQ(F.GetPrintFooterParams("LineFundAmount", "1.234,5"),
              "\"AMOUNT=1234,5\",FORMAT=1;2;1," + Font);
    Settings = Saved;
}

TEST_F(GrantPrintTest, HeaderLinesNameTheFilterThePartsAndTheirStageShares) {
    struct Case {
        const char* name;
        std::string part1;
        std::string stage2;
        // For a part of 1000, stage 1 gets 12.5 %, which is 125,00; the typed 333,33 is 33,333 %
        // and shown as 33,33; 20 is 2 %. For a part of 0 the amounts typed stay, but each share is
        // shown as 0 instead of being divided by zero. Stage 3 has no amount and gets no line.
        std::vector<std::string> stages;
    };
    // Stage 1 is 12.5 % of the part by the fund's structure, stage 2 typed, stage 4 20.
    const Case cases[] = {
        {"shares cut to two decimals",
         "1000",
         "333,33",
         {"Этап 1 (12.5%): 125,00 (12,5 %)", "Этап 2: 333,33 (33,33 %)", "Этап 4: 20,00 (2 %)"}},
        {"a part of 0 shares nothing out",
         "0",
         "300",
         {"Этап 1 (12.5%): 0,00 (0 %)", "Этап 2: 300,00 (0 %)", "Этап 4: 20,00 (0 %)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only stages 2 and 4 are in the reply. Stage 1 is left out so that its amount has to come
        // from the percentage in the fund's structure.
        GrantReply = R"(<ZC_FFPGRANT ID="55" FUNDAMOUNT="1500" PART1_AMT=")" + c.part1 +
                     R"(" PART2_AMT="500" PART4_AMT="0" PART1_AMT_2=")" + c.stage2 +
                     R"(" PART1_AMT_4="20"/>)";
        TfrmZCFFPGrantList& F = Open("7", "3", 0);
        TStringList Header;
        // The header arrives as comma text. Splitting it through the list also removes the quotes,
        // so amounts such as 125,00 stay in one piece.
        Header.SetCommaText(F.GetPrintHeaderParams());
        std::vector<std::string> Lines;
        for (int I = 0; I < Header.Count(); ++I)
            Lines.push_back(Header[I]);
        // Empty strings stand for the blank lines of the header. The names of fund, version and
        // part come from the edits, so the test does not depend on their wording; period index 0
        // reads as the first year.
        std::vector<std::string> Expected = {"",
                                             "Расчет дотаций из ФФП",
                                             "",
                                             "Фонд: " + F.edtZCFund->Text(),
                                             "Версия зелькора: " + F.edtZCVer->Text(),
                                             "Объем фонда: 1500,00",
                                             "Период планирования: 1-й год планирования",
                                             "",
                                             "Выравнивание: " + F.edtFund[0]->Text(),
                                             "Критерий выравнивания: 0,0000"};
        // The stages belong to the first part, so they stand after its criterion and before the
        // line of the next part.
        Expected.insert(Expected.end(), c.stages.begin(), c.stages.end());
        for (const char* Line : {"Сбалансированность: 500,00", "Критерий выравнивания: 0,0000",
                                 "Резерв: 0,00", "Критерий выравнивания: 0,0000", ""})
            Expected.push_back(Line);
        EXPECT_EQ(Lines, Expected);
    }
}

// ---- The print ----

TEST_F(GrantPrintTest, PrintWalksTheYearsFromTheOneShownAndWritesTheRegister) {
    TfrmZCFFPGrantList& F = Open("7", "3", 1);
    Server.Clear();
    F.actPrint->Execute();
    // Starting from index 1 the walk reads 2, 0 and 1. The year on screen is already loaded and
    // goes into the register first; the last read only brings the form back to it.
    const std::vector<std::string> Reads = RequestsOf("<ZC_FFPGRANT action=\"get_id\"");
    EXPECT_THAT(Reads, ElementsAre(HasSubstr("PERIOD=\"2\""), HasSubstr("PERIOD=\"0\""),
                                   HasSubstr("PERIOD=\"1\"")))
        << "the year after the one shown, then round to it again";
    // Both the visible choice and the remembered old value must be back at the starting year;
    // checking one would not reveal a mismatch between them.
    EXPECT_EQ(F.edtPeriod->ItemIndex(), 1);
    EXPECT_EQ(VarToStr(F.FOldPeriodValue), "1");

    // The three years travel as tasks of a single request, not as one request each.
    const std::vector<std::string> Prints = RequestsOf("<REP_CUSTOMCALC");
    ASSERT_EQ(Prints.size(), 1u);
    const XmlElement Print = Xmlutils::LoadFromXML(Prints[0]);
    EXPECT_EQ(Print.GetAttribute("action"), "print");
    std::vector<std::string> Tasks;
    for (const XmlElement& Task : Xmlutils::GetChildElements(Print, "TASK"))
        Tasks.push_back(Task.GetAttribute("ID") + " " + Task.GetAttribute("CAPTION"));
    // A task's ID is the year's index plus one, so the order 1, 2, 0 of the indexes appears as 2,
    // 3, 1.
    EXPECT_THAT(Tasks, ElementsAre("2 2-й год планирования", "3 3-й год планирования",
                                   "1 1-й год планирования"));
    EXPECT_EQ(F.TzExcelRep->TemplateName(), "ARMFFPReport.xlt");

    // The register: one sheet per year, named after it.
    ASSERT_FALSE(F.TzExcelRep->LastReport().empty());
    // The workbook is read back from the file that was written, so the sheet names checked are
    // those really stored. They have to match the captions of the tasks, in the same order.
    const XlsxPackage Book = TReportsFolder::ReadBack(F.TzExcelRep->LastReport());
    std::vector<std::string> Sheets;
    for (const XlsxSheet& Sheet : Book.Sheets)
        Sheets.push_back(Sheet.Name);
    EXPECT_THAT(Sheets, ElementsAre("2-й год планирования", "3-й год планирования",
                                    "1-й год планирования"));
    EXPECT_THAT(User.ShownTexts(), ::testing::Contains(F.TzExcelRep->LastReport()));
}

TEST_F(GrantPrintTest, NoYearChosenIsRefused) {
    TfrmZCFFPGrantList& F = Open("7", "3", 0);
    // Index -1 means that nothing is chosen. It is set before the requests are cleared, so
    // anything that the change itself sends is not blamed on the print.
    F.edtPeriod->SetItemIndex(-1);
    Server.Clear();
    // Caught by hand because the wording of the message is checked too, not just the type of the
    // exception.
    try {
        F.actPrint->Execute();
        ADD_FAILURE() << "no refusal";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Не указан период планирования!");
    }
    EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(GrantPrintTest, UnsavedEditsAreSavedFirstOrThePrintStops) {
    PartsReply = ReadFixture("Transfers/fund_parts_two.xml");
    // The parts add up to 60 + 40 = 100 against a fund of 90. This difference is what makes saving
    // ask the balance question answered further down.
    GrantReply = R"(<ZC_FFPGRANT ID="55" FUNDAMOUNT="90" PART1_AMT="60" PART2_AMT="40"/>)";
    TfrmZCFFPGrantList& F = Open();
    F.frEditor->SetModified(true);
    Server.Clear();
    const char* const Question =
        "Чтобы продолжить печать необходимо сохранить сделанные изменения. Сохранить?";
    // Cancelling leaves the edits unsaved, so the modified flag still stands and the second
    // Execute asks the same question again.
    User.AnswerMessage(IDCANCEL, Question, ScriptedUser::TextMatch::Exact);
    F.actPrint->Execute();
    EXPECT_TRUE(Server.Requests().empty());

    // Saved only after the balance questions: declined, nothing is printed.
    User.AnswerMessage(IDOK, Question, ScriptedUser::TextMatch::Exact);
    // Matched by a piece of its text, unlike the first question. OK starts the save, No to the
    // balance question gives it up, and the print ends with it, so neither a save nor a print
    // request goes out.
    User.AnswerMessage(IDNO, "составляющих. Продолжить?");
    F.actPrint->Execute();
    EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(GrantPrintTest, PrintJobErrorReachesTheUser) {
    TfrmZCFFPGrantList& F = Open("7", "3", 0);
    const ENError Failure(3000, "3000 Задание печати не выполнено");
    // The handler is called directly with a failed job, so no print has to run. The error must
    // leave it as an exception of the same type.
    EXPECT_THROW(F.PrintJobDone("", &Failure), ENError);
}

TEST_F(GrantPrintTest, PrintDisabledUntilTheGridShowsColumns) {
    TfrmZCFFPGrantList& F = Open();
    F.actPrint->Update();
    EXPECT_TRUE(F.actPrint->Enabled());
    // Enabled is worked out in Update, so hiding the columns has no effect on the action until
    // Update is called again.
    for (const auto& Column : F.frEditor->Grid->Columns())
        Column->SetVisible(false);
    F.actPrint->Update();
    EXPECT_FALSE(F.actPrint->Enabled());
}

// ---- The parts' calculation sheets ----

TEST_F(GrantPrintTest, PartSheetsJoinTheRegisterWhenCalculationSheetsAreOn) {
    struct Case {
        const char* name;
        bool sheetsOn;
        int part;
        bool printed;
        std::vector<std::string> log;
    };
    // In the first row the link joins version 7, fund 3, period index 0 and the part's parameter;
    // the empty brackets say that no template is named. The third row asks for the same part 1
    // that does have a sheet, so only the switch can keep it out.
    const Case cases[] = {
        {"the part's sheet",
         true,
         1,
         true,
         {"prepare ZC_FFPGRANT=7;3;0;ARM_PART1_SUM []", "close cancel", "clear changes"}},
        {"a part without a sheet", true, 2, false, {}},
        {"calculation sheets off: the grid and the header only", false, 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> Log;
        const bool On = c.sheetsOn;
        ZCFFPGrantHelpers::HelperMaker().CustomCalcEnabled = [On] { return On; };
        ComPtr<TPrintedSheet> Sheet = MakeComObject<TPrintedSheet>(PartSheetData);
        // Only ARM_PART1_SUM is said to have a sheet. The other parts get a helper as well, but
        // one whose HasCalcBook is false. The maker is filled before Open so that the form works
        // with these helpers.
        ZCFFPGrantHelpers::HelperMaker().CalcSheet = [&](IClientObject*, TDataSet*,
                                                         const std::string& Name) {
            return std::make_unique<TPartSheet>(Name == "ZC_FFPGRANT:ARM_PART1_SUM", Log,
                                                Sheet.As<IDocument>().Get());
        };

        TfrmZCFFPGrantList& F = Open("7", "3", 0);
        const XmlElement Part = F.GetPartPrintData(c.part);
        EXPECT_EQ(bool(Part), c.printed);
        if (Part) {
            EXPECT_EQ(Part.TagName(), "CALCTABLE");
        }
        // The order counts: the sheet is opened, closed without saving, and then its changes are
        // cleared, so printing leaves no trace in the grant. In the other rows the log stays empty
        // because no sheet may be opened.
        EXPECT_EQ(Log, c.log);
        // The printed sheet is asked exactly once, with totals; the others are not asked at all.
        EXPECT_EQ(Sheet->Asked, c.printed ? std::vector<bool>{true} : std::vector<bool>{});
        // The form is let go while Log and Sheet, which its helpers only borrow, still exist, and
        // before the next row opens a new one.
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
}

} // namespace
