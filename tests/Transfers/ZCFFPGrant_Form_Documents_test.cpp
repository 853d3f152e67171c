// The resulting documents of a locked grant: the request for each register
// mode, the refusals and questions before it, the lines it takes (every
// line, never a total line), and what the answer leads to.

#include "GrantTestKit.h"

#include "platform/vcl/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GrantTestKit;
using ::testing::ElementsAre;

// The register-mode test compares this with TextMatch::Exact, so both carriage returns and the
// blank before the question mark belong to the expected text.
const char* const AllowedQuestion =
    "Для строк будут созданы документы \"Справка об ассигнованиях\" и \"Прогноз по доходам\"."
    "\r\rПродолжить ?";
// Expected when PlanAssDocsCalcMethodUnknownDisabled is "1": the question itself says that the
// allocation documents are left out, and the request then carries no PLANASSDOC.
const char* const DisallowedQuestion =
    "Документы \"Справка об ассигнованиях\" не будут созданы, т.к. запрещено создавать документы с "
    "методом \"Не указано\". Для строк будут созданы документы \"Прогноз по доходам\".\r\r"
    "Продолжить ?";

// Two parts of 60 and 40 in balance with the lines: budget 101 gets 30 + 20
// (normatives 5 and 7), 102 gets 30 + 20 and pays a negative transfer of 25,
// 103 gets nothing.
const char* const LinesList =
    R"(<LIST ref_name="ZC_FFPGRANT_LINE">)"
    R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="101" PART1="30" PART11="20" NORM2="5" NORM4="7"/>)"
    R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="102" PART1="30" PART11="20" NEGTRANSFERTAMOUNT="25,5"/>)"
    R"(<ZC_FFPGRANT_LINE ZC_FFPGRANT_ID="55" ZC_BUDGET_ID="103" PART1="0" PART11="0"/>)"
    R"(</LIST>)";

// CAPTION and DOC_NUMBER of this answer end up in the closing message, here as "Справка об
// ассигнованиях № 1".
const char* const Created =
    R"(<TASK><PLANASSDOC><DOCUMENT ID="900" CAPTION="Справка об ассигнованиях" DOC_NUMBER="1"/></PLANASSDOC></TASK>)";

// Fixture with a scripted server for TASK requests. The handler captures the fixture and reads
// TaskReply and FailTask when a request arrives, so a test can change either one between two runs
// of the command.
class GrantDocumentsTest : public GrantTest {
protected:
    void SetUp() override {
        GrantTest::SetUp();
        UseTwoBalancedParts(LinesList);
        // Matches on the element name alone, whatever the TASK contains.
        Server.On().Name("TASK").ReplyWith([this](const XmlElement&) {
            // The failure is thrown as ENError from inside the handler, so the command meets it in
            // the middle of its request.
            if (FailTask)
                throw ENError(3001, "3001 Документы не могут быть созданы");
            return TaskReply;
        });
    }

    // The workstation on the year shown, locked, the requests of the opening forgotten.
    TfrmZCFFPGrantList& OpenLocked() {
        // These three values come back in the requests as ZC_FUND_ID="7", ZC_VER_ID="3" and
        // PERIOD="1".
        TfrmZCFFPGrantList& F = Open("7", "3", 1);
        // The create command is enabled only under the lock, so this has to precede any Execute in
        // the tests.
        F.actLockEdit->SetChecked(true);
        Server.Clear();
        return F;
    }

    // By default the answer names one created document; a test overwrites it to get an answer
    // without documents or an empty one.
    std::string TaskReply = Created;
    bool FailTask = false;
};

// Budget 101 has 30 + 20 = 50. With register mode "0" the whole 50 is requested; with the other
// modes its normatives are taken off, 50 - 5 - 7 = 38. Budget 102 has no normatives and stays at
// 50 in each mode. Budget 103 has zero in both parts and gets no LINE at all.
TEST_F(GrantDocumentsTest, RequestFollowsTheRegisterMode) {
    struct Case {
        const char* name;
        const char* registerMode;
        const char* allocation; // planning.expence.PlanAssDocsCalcMethodUnknownDisabled
        const char* question;
        std::string request;
    };
    // The whole request is compared as text, so attribute order and element order count as well as
    // the values.
    const std::string Head = R"(<TASK work_description_in_res="1">)";
    // The same fund, version and year stand on each document element of a request, not on the TASK
    // around them.
    const std::string Filter = R"(ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="1")";
    // The negative transfer becomes an income document of its own. Only budget 102 has one, and
    // the amount keeps its decimal comma. It is expected in all four cases, whatever the register
    // mode and even when allocation documents are not allowed.
    const std::string Transfer = R"(<PLANINDOC action="ffpgrant_create" )" + Filter +
                                 R"(><LINE ZC_BUDGET_ID="102" AMOUNT="25,5"/></PLANINDOC>)";
    // Mode "1" deducts the normatives and adds one PLANINDOC with NORMS_MODE="1" for each of them:
    // 5 under KD_CODE 202 and 7 under the second code, so 38 + 5 + 7 gives the 50 again. Mode "2"
    // deducts them too but adds no such documents.
    const Case cases[] = {
        {"the whole grant", "0", "0", AllowedQuestion,
         Head + R"(<PLANASSDOC action="ffpgrant_create" )" + Filter +
             R"(><LINE ZC_BUDGET_ID="101" AMOUNT="50"/><LINE ZC_BUDGET_ID="102" AMOUNT="50"/></PLANASSDOC>)" +
             Transfer + "</TASK>"},
        {"income register: the grant without its normatives, a document per normative", "1", "0",
         AllowedQuestion,
         Head + R"(<PLANASSDOC action="ffpgrant_create" )" + Filter +
             R"(><LINE ZC_BUDGET_ID="101" AMOUNT="38"/><LINE ZC_BUDGET_ID="102" AMOUNT="50"/></PLANASSDOC>)" +
             Transfer + R"(<PLANINDOC action="ffpgrant_create" )" + Filter +
             R"( NORMS_MODE="1"><LINE ZC_BUDGET_ID="101" AMOUNT="5" KD_CODE="202" KESD_CODE="12" KADMD_CODE="1"/></PLANINDOC>)" +
             R"(<PLANINDOC action="ffpgrant_create" )" + Filter +
             R"( NORMS_MODE="1"><LINE ZC_BUDGET_ID="101" AMOUNT="7" KD_CODE="10503010010000110" KESD_CODE="110" KADMD_CODE="182"/></PLANINDOC>)" +
             "</TASK>"},
        {"another register value: the grant without normatives, no normative documents", "2", "0",
         AllowedQuestion,
         Head + R"(<PLANASSDOC action="ffpgrant_create" )" + Filter +
             R"(><LINE ZC_BUDGET_ID="101" AMOUNT="38"/><LINE ZC_BUDGET_ID="102" AMOUNT="50"/></PLANASSDOC>)" +
             Transfer + "</TASK>"},
        {"allocation documents not allowed", "0", "1", DisallowedQuestion,
         Head + Transfer + "</TASK>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both parameters are set on each pass, so no case inherits the value left by the one
        // before it.
        SysDM().SetSysParam("zelcor.arm.register.income", c.registerMode);
        SysDM().SetSysParam("planning.expence.PlanAssDocsCalcMethodUnknownDisabled", c.allocation);
        TfrmZCFFPGrantList& F = OpenLocked();
        // The answer is scripted before Execute, because the question is put while the command
        // runs.
        User.AnswerMessage(IDYES, c.question, ScriptedUser::TextMatch::Exact);
        // Drops what was shown while opening, so the list below holds just the question and the
        // result.
        User.ClearShown();
        F.actCreateDocs->Execute();
        // One request is expected for everything: all documents of a case travel in a single TASK.
        Server.ExpectRequests({c.request});
        EXPECT_THAT(User.ShownTexts(),
                    ElementsAre(c.question, "Созданы документы:\r\nСправка об ассигнованиях № 1"));
    }
}

// The enabled state is worked out in Update, so the test calls it again after the lock changes and
// before it looks at Enabled.
TEST_F(GrantDocumentsTest, CommandIsEnabledOnlyWhileLocked) {
    TfrmZCFFPGrantList& F = Open();
    F.actCreateDocs->Update();
    EXPECT_FALSE(F.actCreateDocs->Enabled());
    F.actLockEdit->SetChecked(true);
    F.actCreateDocs->Update();
    EXPECT_TRUE(F.actCreateDocs->Enabled());
}

// Each case spoils one thing in an otherwise complete workstation and expects the message for that
// thing, with no question shown and no request sent.
TEST_F(GrantDocumentsTest, MissingFilterIsRefusedBeforeAnythingIsAsked) {
    struct Case {
        const char* name;
        std::function<void(TfrmZCFFPGrantList&)> change;
        const char* error;
    };
    const Case cases[] = {
        {"no lines", [](TfrmZCFFPGrantList& F) { F.frEditor->cdsLines->Close(); }, "Нет данных!"},
        {"no fund", [](TfrmZCFFPGrantList& F) { F.edtZCFund->SetValue(Variant::MakeNull()); },
         "Не указан фонд!"},
        {"no version", [](TfrmZCFFPGrantList& F) { F.edtZCVer->SetValue(Variant::MakeNull()); },
         "Не указана версия зелькора!"},
        {"no planning year", [](TfrmZCFFPGrantList& F) { F.edtPeriod->SetItemIndex(-1); },
         "Не указан период планирования!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case: if the null fund of one case remained, the next would be
        // refused with the fund message instead of the version one.
        TfrmZCFFPGrantList& F = OpenLocked();
        c.change(F);
        User.ClearShown();
        // Caught by hand rather than with EXPECT_THROW, because the text of the message is what
        // tells the refusals apart.
        try {
            F.actCreateDocs->Execute();
            // Reached only if Execute returns normally; without it a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << "no refusal";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), c.error);
        }
        EXPECT_TRUE(User.ShownTexts().empty());
        EXPECT_TRUE(Server.Requests().empty());
    }
}

// Covers both places where the user can back out: the question about creating the documents, and
// the earlier one about saving, which comes up only with unsaved edits.
TEST_F(GrantDocumentsTest, DeclinedQuestionsSendNothing) {
    TfrmZCFFPGrantList& F = OpenLocked();
    // Without TextMatch::Exact a fragment of the question is enough, so this answer does not
    // depend on which documents the question lists.
    User.AnswerMessage(IDNO, "Продолжить ?");
    F.actCreateDocs->Execute();
    EXPECT_TRUE(Server.Requests().empty());

    // Unsaved edits: Cancel at the save question ends the command at once.
    F.frEditor->SetModified(true);
    User.AnswerMessage(IDCANCEL,
                       "Перед созданием документов, необходимо сохранить введенные "
                       "изменения. Сохранить ?",
                       ScriptedUser::TextMatch::Exact);
    F.actCreateDocs->Execute();
    EXPECT_TRUE(Server.Requests().empty());
}

// The documents are made on the server, so edits still held in the workstation have to reach it
// first; the test pins that order.
TEST_F(GrantDocumentsTest, UnsavedEditsAreSavedBeforeTheDocuments) {
    TfrmZCFFPGrantList& F = OpenLocked();
    F.frEditor->SetModified(true);
    User.AnswerMessage(IDOK, "Перед созданием документов");
    User.AnswerMessage(IDYES, "Продолжить ?");
    F.actCreateDocs->Execute();
    std::vector<std::string> Kinds;
    // Other requests may come between, so only TASK elements are counted. One that mentions
    // PLANASSDOC is the creation of documents, any other is taken for the save.
    for (const std::string& R : Server.Requests())
        if (R.rfind("<TASK", 0) == 0)
            Kinds.push_back(R.find("PLANASSDOC") != std::string::npos ? "documents" : "save");
    EXPECT_THAT(Kinds, ElementsAre("save", "documents"));
    EXPECT_FALSE(F.HasUnsavedChanges());
}

// Agreeing to save is not enough. The save has a question of its own, and when that is declined
// the command must stop, or documents would be made from amounts the server does not have.
TEST_F(GrantDocumentsTest, SaveThatDidNotHappenStopsTheCommand) {
    TfrmZCFFPGrantList& F = OpenLocked();
    // The parts of 60 and 40 add up to 100, so a fund amount of 90 breaks the balance.
    F.edtFundAmount->SetValue(Currency(90)); // off balance: the save asks first
    F.frEditor->SetModified(true);
    User.AnswerMessage(IDOK, "Перед созданием документов");
    User.AnswerMessage(IDNO, "составляющих. Продолжить?");
    F.actCreateDocs->Execute();
    EXPECT_TRUE(Server.Requests().empty()) << "neither saved nor created";
    // The edits are still marked as unsaved, so the user can correct the amounts and try again.
    EXPECT_TRUE(F.HasUnsavedChanges());
}

// The budget filter narrows what is shown, not what is granted. The command has to go through all
// the lines and then put the filter back as it was.
TEST_F(GrantDocumentsTest, EveryLineCountsWhateverTheBudgetFilterShows) {
    SysDM().SetSysParam("zelcor.arm.register.income", "0");
    TfrmZCFFPGrantList& F = OpenLocked();
    Server.On()
        .Name("REFERENCE")
        .RefName("ZC_BUDGGROUP")
        .Action("read")
        .Reply(
            R"(<ZC_BUDGGROUP ID="1"><ZC_BUDGET><ZC_BUDGET ID="103"/></ZC_BUDGET></ZC_BUDGGROUP>)");
    F.edtZCBudget->SetValue(Variant("101"));
    F.ApplyBudgetFilter();
    // Proves that the filter really hides lines; otherwise the check for budget 102 below would
    // show nothing.
    ASSERT_EQ(Lines().RecordCount(), 1);
    // The filter asks the server for the budget group, and that request must not be counted with
    // the command's own.
    Server.Clear();
    User.AnswerMessage(IDYES, "Продолжить ?");
    F.actCreateDocs->Execute();
    // Stops the test here if there is no request, since the next check reads the first one.
    ASSERT_EQ(Server.Requests().size(), 1u);
    // Budget 102 is hidden by the filter, yet it is in the request with its 30 + 20 = 50.
    EXPECT_NE(Server.Requests()[0].find(R"(<LINE ZC_BUDGET_ID="102" AMOUNT="50"/>)"),
              std::string::npos);
    EXPECT_EQ(Lines().RecordCount(), 1) << "the filter is back";
    EXPECT_EQ(Field("ZC_BUDGET_ID")->AsString(), "101");
}

TEST_F(GrantDocumentsTest, CurrentLineStaysAfterSuccessOrFailure) {
    TfrmZCFFPGrantList& F = OpenLocked();
    // The middle one of the three lines: a cursor left at the first or the last line by the pass
    // over the data would be noticed.
    Lines().Locate("ZC_BUDGET_ID", Variant("102"));
    User.AnswerMessage(IDYES, "Продолжить ?");
    F.actCreateDocs->Execute();
    EXPECT_EQ(Field("ZC_BUDGET_ID")->AsString(), "102");

    FailTask = true;
    User.AnswerMessage(IDYES, "Продолжить ?");
    // The server error reaches the caller, and the current line has to be restored on this path
    // too, not just after a normal return.
    EXPECT_THROW(F.actCreateDocs->Execute(), ENError);
    EXPECT_EQ(Field("ZC_BUDGET_ID")->AsString(), "102");
}

// Two answers that look alike are treated differently: a TASK element with nothing in it raises an
// error, while an empty string ends the command quietly.
TEST_F(GrantDocumentsTest, AnswerWithoutDocumentsIsAnError) {
    TfrmZCFFPGrantList& F = OpenLocked();
    TaskReply = "<TASK/>";
    User.AnswerMessage(IDYES, "Продолжить ?");
    try {
        F.actCreateDocs->Execute();
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Документы не были созданы");
    }
    // An empty answer is no result at all: nothing is shown.
    TaskReply = "";
    User.AnswerMessage(IDYES, "Продолжить ?");
    User.ClearShown();
    F.actCreateDocs->Execute();
    // The question is the only text shown, with neither a result nor an error message after it.
    EXPECT_THAT(User.ShownTexts(), ElementsAre(::testing::HasSubstr("Продолжить ?")));
}

// In this mode the line set also contains totals. Taking them as ordinary lines would grant the
// same money twice, so only budgets 101, 106 and 107 may appear in the request.
TEST_F(GrantDocumentsTest, TotalLinesOfAFundThatTotalsByFundMakeNoDocuments) {
    // The totals and the fund flag are prepared before opening, and FCalcTotalByFund is checked
    // afterwards to make sure that the mode is on.
    UseTotalsByFund();
    SetFundFlag("IS_CALC_TOTAL", "1");
    TfrmZCFFPGrantList& F = OpenLocked();
    ASSERT_TRUE(F.FCalcTotalByFund);
    // Builds the request directly, without the questions or the server. Comparing the complete XML
    // means that one extra total line would fail the test.
    EXPECT_EQ(F.BuildDocumentsTask("0", true).Xml(),
              R"(<TASK work_description_in_res="1">)"
              R"(<PLANASSDOC action="ffpgrant_create" ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="1">)"
              R"(<LINE ZC_BUDGET_ID="101" AMOUNT="10"/><LINE ZC_BUDGET_ID="106" AMOUNT="22"/>)"
              R"(<LINE ZC_BUDGET_ID="107" AMOUNT="33"/></PLANASSDOC>)"
              R"(<PLANINDOC action="ffpgrant_create" ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="1">)"
              R"(<LINE ZC_BUDGET_ID="106" AMOUNT="3"/><LINE ZC_BUDGET_ID="107" AMOUNT="4"/>)"
              R"(</PLANINDOC></TASK>)");
}

// The amount of a normative stands in the field numbered one above its LINE_NUMBER: 1 reads
// NORM2_TOTAL (5), 3 reads NORM4_TOTAL (7), and a record without a number is read like number 1.
// Number 20 would need NORM21_TOTAL, which is not there, so the record is passed over without an
// error.
TEST_F(GrantDocumentsTest, NormativeRecordOfAnotherNumberOrWithoutOneReadsItsField) {
    struct Case {
        const char* name;
        std::string norms;
        std::vector<std::string> amounts;
    };
    const Case cases[] = {
        {"LINE_NUMBER 3 reads NORM4_TOTAL",
         R"(<ZC_FFPGRANT><ZC_FUND_LINE1><ZC_FUND_LINE1 KD_CODE="1" LINE_NUMBER="3"/></ZC_FUND_LINE1></ZC_FFPGRANT>)",
         {"7"}},
        {"no number reads NORM2_TOTAL",
         R"(<ZC_FFPGRANT><ZC_FUND_LINE1><ZC_FUND_LINE1 KD_CODE="1"/></ZC_FUND_LINE1></ZC_FFPGRANT>)",
         {"5"}},
        {"a field that does not exist makes no document",
         R"(<ZC_FFPGRANT><ZC_FUND_LINE1><ZC_FUND_LINE1 KD_CODE="1" LINE_NUMBER="20"/></ZC_FUND_LINE1></ZC_FFPGRANT>)",
         {}},
        {"blanks and comments between the records are skipped",
         "<ZC_FFPGRANT><ZC_FUND_LINE1>\n  <!-- НДФЛ -->\n  <ZC_FUND_LINE1 KD_CODE=\"1\" "
         "LINE_NUMBER=\"1\"/>\n</ZC_FUND_LINE1></ZC_FFPGRANT>",
         {"5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the workstation is opened, so that the opening finds these normatives.
        NormsReply = c.norms;
        TfrmZCFFPGrantList& F = OpenLocked();
        // Register mode "1" is the one that makes a document per normative, so it is the one used
        // here.
        const XmlElement Task = F.BuildDocumentsTask("1", true);
        std::vector<std::string> Amounts;
        // The negative transfer of budget 102 is a PLANINDOC as well; NORMS_MODE="1" keeps its
        // 25,5 out of the collected amounts.
        for (const XmlElement& Doc : Xmlutils::GetChildElements(Task, "PLANINDOC"))
            if (Doc.GetAttribute("NORMS_MODE") == "1")
                for (const XmlElement& Line : Xmlutils::GetChildElements(Doc, "LINE"))
                    Amounts.push_back(Line.GetAttribute("AMOUNT"));
        EXPECT_EQ(Amounts, c.amounts);
    }
}

} // namespace
