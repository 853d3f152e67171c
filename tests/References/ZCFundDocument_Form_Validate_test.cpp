// The checks a fund passes before it is saved, as a user's session against
// the scripted server and user.

#include "References/ZCFundDocument_Form.h"

#include "FundDocumentTestKit.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"
#include "platform/sys/Lumoutils.h"
#include "platform/vcl/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace FundDocumentTestKit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Has an ID, so the form treats it as stored, but no caption elements, so all 70 columns of each
// caption tab are blank. Coefficients and indicators are switched on; the other tabs are off.
const char* const StoredFund = R"(<ZC_FUND ID="7" VERSION="1" CAPTION="Фонд" IS_RATE="1" IS_VAL="1"/>)";
// Matched in full by the test where the user agrees. The last sentence is set off by \r\r here,
// not by \r\n.
const char* const BooksQuestion =
    "Для полей с вопросительными знаками в справочнике \"Коэффициенты\" по одной или нескольким "
    "версиям существуют колонки, для которых задана своя расчетная книга Excel.\r\rУдалить расчетные "
    "книги Excel и все суммы этих колонок во всех версиях?";
// Raised when the user declines to remove the books; by then the columns concerned carry question
// marks.
const char* const BooksRefused = "В полях с вопросительными знаками необходимо указать текст, определяющий "
                                 "заголовок колонки, для которой существует расчетная книга Excel";
// Raised when zelcor.armchecks is "1" and the fund has more than one normative.
const char* const ArmChecksRefused =
    "При включенной системной настройке \"Специальные контроли АРМ \"Расчет дотаций из ФФП\" количество "
    "записей на закладке \"Дополнительные нормативы\" не должно превышать 1";

// The message of the exception Validate raises; empty when it passes.
std::string ValidateMessage(TfrmZCFundDocument& Form) {
    // Turns the outcome into a string so that tables of cases can compare it. The type of the
    // exception is lost on the way, so the server failure test calls Validate itself.
    try {
        Form.Validate();
    } catch (const Exception& E) {
        return E.Message();
    }
    return std::string();
}

// Both ends are included: the defaults give five requests, for parts 1 to 5, in the order Validate
// sends them. An unsaved fund is sent with the ID "0".
std::vector<std::string> PartsAmountsRequests(const std::string& FundID, int First = 1, int Last = 5) {
    std::vector<std::string> Requests;
    for (int P = First; P <= Last; ++P)
        Requests.push_back(PartsAmounts(FundID, P));
    return Requests;
}

// Joins the phases of a save into one expected list, since ExpectRequests compares the whole
// sequence, order included.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> Parts) {
    std::vector<std::string> All;
    for (const auto& Part : Parts)
        All.insert(All.end(), Part.begin(), Part.end());
    return All;
}

// Fixture for whole runs of Validate. The tests script the server and the user first, open a
// stored or a new fund, fill in what the rule needs and then compare the message and the exact
// requests. No fund is loaded in SetUp, because the two kinds take different paths.
class FundValidateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSystem();
        Form = NewFundForm();
    }
    // The form is released while the scripted server and user still exist; as members of the
    // fixture they outlive this call.
    void TearDown() override {
        Form.reset();
        SysDM().Reset();
    }

    // A stored fund whose captions are all blank, unless filled afterwards.
    void OpenStored() {
        Form->SetXMLData(StoredFund);
        // With an ID the fund counts as stored, which the requests about cleared columns depend
        // on.
        ASSERT_FALSE(Form->GetIsNew());
    }
    void OpenNew() {
        // Empty data opens a new fund. The name is a required field, so it is filled here to let
        // Validate get past that first check. A VCL dataset takes a field value only in an edit
        // state, hence Edit before it.
        Form->SetXMLData("");
        Form->cds_Doc->Edit();
        Form->cds_Doc_CAPTION->SetAsString("Новый фонд поддержки");
    }
    // Fills all 70 edits of one tab except the listed ones, which stay blank and are what Validate
    // then asks about: {5, 23, 40} on tabRate gives a check for "5,23,40".
    void FillCaptions(const std::string& Tab, std::initializer_list<int> Except = {}) {
        for (int N = 1; N <= 70; ++N)
            if (std::find(Except.begin(), Except.end(), N) == Except.end())
                CaptionEdit(*Form, Tab, N).SetText("Колонка " + IntToStr(N));
    }
    // Answers for a fund with no books and no sums anywhere. Tests that want another answer for
    // one type or part script that narrower rule before they call this.
    void AllColumnsFree() {
        Server.On().Action("check_can_clear_control").Reply(R"(<ROOT USED=""/>)");
        Server.On().Action("remove_controls_param_values").Reply("<ROOT/>");
        Server.On().Action("check_fund_parts_amounts").Reply(R"(<ROOT FFP_COUNT="0"/>)");
    }
    // The checks of every type on a fund whose captions are all blank.
    static std::vector<std::string> AllBlankChecks(int Through = 5) {
        // One request per value type with columns 1 to 70. There are five types for four caption
        // tabs: tabIBR is type 1, tabRate is type 3, and tabVal answers for both 4 and 5.
        std::vector<std::string> Requests;
        for (int T = 1; T <= Through; ++T)
            Requests.push_back(ClearCheck("7", T, Columns(1, 70)));
        return Requests;
    }
    // Removals use the same types and columns as the checks, but form a separate list because they
    // come after all the other rules.
    static std::vector<std::string> AllBlankRemovals() {
        std::vector<std::string> Requests;
        for (int T = 1; T <= 5; ++T)
            Requests.push_back(RemoveValues("7", T, Columns(1, 70)));
        return Requests;
    }
    // The first fund part divided, its first sub-row named and holding the total-provision option.
    void OneGoodPart() {
        // The smallest arrangement that satisfies the parts rules: the parts tab is on, part 1 is
        // divided, its page has one named row, and exactly one total is chosen. The cases of
        // PartsRules each start here and break one thing.
        Form->chkParts->SetChecked(true);
        PartCheck(*Form, 0, 1).SetChecked(true);
        PartName(*Form, 0, 1).SetText("Дотация");
        PartName(*Form, 1, 1).SetText("Первый этап");
        PartCheck(*Form, 1, 1).SetChecked(true);
    }
    void AddNorms(int Count) {
        // The running number keeps the income codes apart (10101, 10102 and so on); the list would
        // refuse a repeated one.
        for (int N = 1; N <= Count; ++N)
            Form->ndsNorms->AddRow({"70", "Норматив " + IntToStr(N), "182", "110", "1010" + IntToStr(N)});
    }

    ScriptedServer Server;
    ScriptedUser User;
    std::unique_ptr<TfrmZCFundDocument> Form;
};

// ---- Cleared captions ----

TEST_F(FundValidateTest, ANewFundAsksOnlyAboutItsUnnamedParts) {
    AllColumnsFree();
    OpenNew();
    EXPECT_EQ(ValidateMessage(*Form), "");
    // The caption tabs are just as blank as on a stored fund, but a new fund has nothing on the
    // server to clear, so no column check is sent. The five parts have no name and are still asked
    // about, with fund ID 0.
    Server.ExpectRequests(PartsAmountsRequests("0"));
}

// The required field is checked first, before anything is sent.
TEST_F(FundValidateTest, ANewFundWithoutNameStopsAtTheRequiredField) {
    Form->SetXMLData("");
    EXPECT_EQ(ValidateMessage(*Form), "Поле \"Наименование\" должно быть заполнено");
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(FundValidateTest, BlankCaptionsWithoutBooksAreRemovedAfterEveryCheck) {
    AllColumnsFree();
    OpenStored();
    EXPECT_EQ(ValidateMessage(*Form), "");
    // Fifteen requests in three phases: five checks, five part amounts, five removals. Nothing is
    // removed until the last rule has passed, so a save that stops earlier leaves the stored
    // values alone.
    Server.ExpectRequests(Concat({AllBlankChecks(), PartsAmountsRequests("7"), AllBlankRemovals()}));
    EXPECT_THAT(User.Shown(), IsEmpty());
    // Every "ZC_FUND" request ran under the wait cursor.
    EXPECT_EQ(User.WaitCursorChanges().size(), 2u * Server.RequestCount());
    // Switching on and off makes two changes per request, 30 for these 15. The level back at zero
    // shows that the calls were paired.
    EXPECT_EQ(Lumoutils::WaitLevel(), 0);
}

TEST_F(FundValidateTest, AFilledTabSendsNothingForItsType) {
    AllColumnsFree();
    OpenStored();
    FillCaptions("tabIBR");
    FillCaptions("tabVal", {2, 70});
    EXPECT_EQ(ValidateMessage(*Form), "");
    // Type 1 is missing altogether because tabIBR has no blank column. The two blank columns of
    // tabVal appear under both type 4 and type 5, in the checks and again in the removals.
    Server.ExpectRequests({ClearCheck("7", 2, Columns(1, 70)), ClearCheck("7", 3, Columns(1, 70)),
                           ClearCheck("7", 4, "2,70"), ClearCheck("7", 5, "2,70"), PartsAmounts("7", 1),
                           PartsAmounts("7", 2), PartsAmounts("7", 3), PartsAmounts("7", 4),
                           PartsAmounts("7", 5), RemoveValues("7", 2, Columns(1, 70)),
                           RemoveValues("7", 3, Columns(1, 70)), RemoveValues("7", 4, "2,70"),
                           RemoveValues("7", 5, "2,70")});
}

// The check goes by the captions and not by the tab's switch: tabIBR is off in this record, yet
// its type 1 is the first one asked about.
TEST_F(FundValidateTest, ASwitchedOffTabIsCheckedAsWell) {
    AllColumnsFree();
    OpenStored();
    ASSERT_FALSE(Form->chkIBR->Checked());
    ValidateMessage(*Form);
    EXPECT_EQ(Server.Requests().front(), ClearCheck("7", 1, Columns(1, 70)));
}

TEST_F(FundValidateTest, AgreedBookRemovalIsSentOnlyOnceEveryRulePassed) {
    // The blanks around the list are deliberate: USED " 23,5,99 " comes back as "23,5,99" in the
    // removal of books, trimmed but in the server's order. Column 99 is passed on too, although
    // there is no edit for it.
    Server.On().Action("check_can_clear_control").Attr("ZC_PARAMVALTYPE_ID", "3").Reply(R"(<ROOT USED=" 23,5,99 "/>)");
    Server.On().Action("remove_controls_calc_book").Reply(R"(<ROOT CALCBOOK_AFFECTED="2"/>)");
    AllColumnsFree();
    OpenStored();
    FillCaptions("tabRate", {5, 23, 40});
    User.AnswerMessage(IDOK, BooksQuestion, ScriptedUser::TextMatch::Exact);

    EXPECT_EQ(ValidateMessage(*Form), "");
    // For type 3 the books go before the values. The two requests also differ in their columns:
    // the books request repeats the server's list, while the values request names the blank
    // captions 5, 23 and 40.
    Server.ExpectRequests(Concat({{ClearCheck("7", 1, Columns(1, 70)), ClearCheck("7", 2, Columns(1, 70)),
                                   ClearCheck("7", 3, "5,23,40"), ClearCheck("7", 4, Columns(1, 70)),
                                   ClearCheck("7", 5, Columns(1, 70))},
                                  PartsAmountsRequests("7"),
                                  {RemoveValues("7", 1, Columns(1, 70)), RemoveValues("7", 2, Columns(1, 70)),
                                   RemoveBooks("7", 3, "23,5,99"), RemoveValues("7", 3, "5,23,40"),
                                   RemoveValues("7", 4, Columns(1, 70)), RemoveValues("7", 5, Columns(1, 70))}}));
    // First the question, then the notice with the number of sheets, which is shown only after the
    // removal has been answered.
    ASSERT_EQ(User.Shown().size(), 2u);
    EXPECT_EQ(User.Shown()[0].Flags, MB_OKCANCEL);
    EXPECT_EQ(User.Shown()[1].Text, "Удалено расчетных листов: 2");
    EXPECT_EQ(User.Shown()[1].Flags, MB_OK);
    // After consent no question marks may remain: both columns with books are blank again.
    EXPECT_EQ(CaptionEdit(*Form, "tabRate", 5).Text(), "");
    EXPECT_EQ(CaptionEdit(*Form, "tabRate", 23).Text(), "");
}

// The notice needs a count above zero. An answer of 0, one without the attribute, one that is not
// a number and no answer at all pass silently, and the save still succeeds.
TEST_F(FundValidateTest, NoSheetsRemovedShowsNothing) {
    struct Case {
        const char* name;
        const char* reply;
    };
    const std::vector<Case> cases = {{"zero", R"(<ROOT CALCBOOK_AFFECTED="0"/>)"},
                                     {"missing", "<ROOT/>"},
                                     {"not a number", R"(<ROOT CALCBOOK_AFFECTED="много"/>)"},
                                     {"no answer", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Server and user are made anew for each case, so the message count and the request index
        // below start from zero.
        ScriptedServer Local;
        ScriptedUser LocalUser;
        Local.On().Action("check_can_clear_control").Attr("ZC_PARAMVALTYPE_ID", "3").Reply(R"(<ROOT USED="5"/>)");
        Local.On().Action("check_can_clear_control").Reply(R"(<ROOT USED=""/>)");
        Local.On().Action("remove_controls_calc_book").Reply(c.reply);
        Local.On().Action("remove_controls_param_values").Reply("<ROOT/>");
        Local.On().Action("check_fund_parts_amounts").Reply(R"(<ROOT FFP_COUNT="0"/>)");
        auto F = NewFundForm();
        F->SetXMLData(StoredFund);
        LocalUser.AnswerMessage(IDOK, "Коэффициенты");
        EXPECT_EQ(ValidateMessage(*F), "");
        EXPECT_EQ(LocalUser.Shown().size(), 1u);
        // Index 12 follows from the order of a save: 0 to 4 are the checks, 5 to 9 the part
        // amounts, 10 and 11 the values of types 1 and 2, and then come the books of type 3.
        EXPECT_EQ(Local.Requests()[12], RemoveBooks("7", 3, "5"));
    }
}

// Declining stops the save at once: types 4 and 5 are not even checked, and no removal is sent for
// the types before. Of the blank columns 5 and 23 only 23 has a book, so only 23 is marked, and
// its tab is brought forward for the user to type a caption.
TEST_F(FundValidateTest, DecliningTheBookRemovalEndsWithMarksAndNothingRemoved) {
    Server.On().Action("check_can_clear_control").Attr("ZC_PARAMVALTYPE_ID", "3").Reply(R"(<ROOT USED="23"/>)");
    AllColumnsFree();
    OpenStored();
    FillCaptions("tabRate", {5, 23});
    User.AnswerMessage(IDCANCEL, "Удалить расчетные книги Excel");

    EXPECT_EQ(ValidateMessage(*Form), BooksRefused);
    Server.ExpectRequests({ClearCheck("7", 1, Columns(1, 70)), ClearCheck("7", 2, Columns(1, 70)),
                           ClearCheck("7", 3, "5,23")});
    EXPECT_EQ(CaptionEdit(*Form, "tabRate", 23).Text(), "???");
    EXPECT_EQ(CaptionEdit(*Form, "tabRate", 5).Text(), "");
    EXPECT_EQ(Form->pg->ActivePage(), Form->tabRate);
}

// The user has already agreed to remove the books of type 1 when the last rule fails. The consent
// must have no effect on the server then: ten requests went out, and none of them is a removal.
TEST_F(FundValidateTest, ALaterRuleThatFailsLeavesEverythingOnTheServer) {
    Server.On().Action("check_can_clear_control").Attr("ZC_PARAMVALTYPE_ID", "1").Reply(R"(<ROOT USED="1"/>)");
    AllColumnsFree();
    // With the parameter on, the two normatives added below are one too many.
    SysDM().SetSysParam("zelcor.armchecks", "1");
    OpenStored();
    AddNorms(2);
    User.AnswerMessage(IDOK, "\"ИБР\"");

    EXPECT_EQ(ValidateMessage(*Form), ArmChecksRefused);
    Server.ExpectRequests(Concat({AllBlankChecks(), PartsAmountsRequests("7")}));
    for (const std::string& Request : Server.Requests())
        EXPECT_THAT(Request, ::testing::Not(::testing::HasSubstr("remove_")));
}

TEST_F(FundValidateTest, APartsRuleThatFailsLeavesEverythingOnTheServer) {
    Server.On().Action("check_can_clear_control").Attr("ZC_PARAMVALTYPE_ID", "4").Reply(R"(<ROOT USED="70"/>)");
    AllColumnsFree();
    OpenStored();
    Form->chkParts->SetChecked(true);
    // Part 2 is divided but has neither a named stage nor a total. The missing total is what gets
    // reported, so that rule comes before the one about names.
    PartCheck(*Form, 0, 2).SetChecked(true);
    User.AnswerMessage(IDOK, "Расчетные показатели");

    EXPECT_EQ(ValidateMessage(*Form), "Для всех этапов распределения должна быть выбрана одна опция "
                                      "\"Итоговая бюджетная обеспеченность\"");
    // The parts rules run after the column checks and before the questions about part amounts, so
    // only the five checks were sent.
    Server.ExpectRequests(AllBlankChecks());
}

// An empty answer does not count as permission: the values of type 2 are left alone, while the
// other types go on as usual.
TEST_F(FundValidateTest, ACheckWithoutAnswerLeavesItsTypeAlone) {
    Server.On().Action("check_can_clear_control").Attr("ZC_PARAMVALTYPE_ID", "2").Reply("");
    AllColumnsFree();
    OpenStored();
    EXPECT_EQ(ValidateMessage(*Form), "");
    const std::vector<std::string>& Sent = Server.Requests();
    EXPECT_EQ(std::count(Sent.begin(), Sent.end(), RemoveValues("7", 2, Columns(1, 70))), 0);
    EXPECT_EQ(std::count(Sent.begin(), Sent.end(), RemoveValues("7", 3, Columns(1, 70))), 1);
}

TEST_F(FundValidateTest, AServerFailureStopsTheSaveAndTheWaitCursor) {
    Server.On().Action("check_can_clear_control").Attr("ZC_PARAMVALTYPE_ID", "2").Fail(3001, "3001 Нет связи");
    AllColumnsFree();
    OpenStored();
    // Called directly, since the type of the exception matters here.
    EXPECT_THROW(Form->Validate(), ENError);
    // The wait cursor has to be given back on the failing path too, or it would stay on after the
    // error.
    EXPECT_EQ(Lumoutils::WaitLevel(), 0);
    EXPECT_FALSE(User.WaitCursor());
    // The failure on type 2 ends the run: one request for type 1, one for type 2, nothing after.
    EXPECT_EQ(Server.RequestCount(), 2u);
}

// ---- Parts ----

TEST_F(FundValidateTest, PartsRules) {
    struct Case {
        const char* name;
        bool stages;
        // Applied to the arrangement of OneGoodPart, so a case describes only how it differs from
        // a fund that passes.
        std::function<void(TfrmZCFundDocument&)> arrange;
        std::string message;
        int activePage; // the part page shown afterwards; 0: not checked
    };
    const std::vector<Case> cases = {
        {"one total on a named page passes", false, [](TfrmZCFundDocument&) {}, "", 0},
        {"a second total fails and takes the focus", false,
         [](TfrmZCFundDocument& F) {
             // Part 3 is divided first so that its page is shown, and its row gets a name so that
             // the second total is the only thing wrong.
             PartCheck(F, 0, 3).SetChecked(true);
             PartName(F, 3, 2).SetText("Второй");
             PartCheck(F, 3, 2).SetChecked(true);
         },
         "Для всех этапов распределения может быть выбрана только одна опция \"Итоговая бюджетная обеспеченность\"",
         3},
        {"two totals on one page fail as well", false,
         [](TfrmZCFundDocument& F) { PartCheck(F, 1, 4).SetChecked(true); },
         "Для всех этапов распределения может быть выбрана только одна опция \"Итоговая бюджетная обеспеченность\"",
         1},
        {"no total fails", false, [](TfrmZCFundDocument& F) { PartCheck(F, 1, 1).SetChecked(false); },
         "Для всех этапов распределения должна быть выбрана одна опция \"Итоговая бюджетная обеспеченность\"", 0},
        {"a shown page without names fails and is shown", false,
         [](TfrmZCFundDocument& F) {
             PartCheck(F, 0, 4).SetChecked(true);
             // Blanks alone do not make a name. The total on page 1 is still chosen, so the rule
             // about names is the one that fails.
             PartName(F, 4, 3).SetText("   ");
         },
         "Для указанной части фонда, необходимо заполнить хотя бы один этап распределения", 4},
        {"stage wording", true,
         [](TfrmZCFundDocument& F) { PartCheck(F, 0, 2).SetChecked(true); },
         "Для указанного этапа распределения, необходимо заполнить хотя бы одну часть фонда", 2},
        {"stage wording of the total", true, [](TfrmZCFundDocument& F) { PartCheck(F, 1, 1).SetChecked(false); },
         "Для всех частей фонда должна быть выбрана одна опция \"Итоговая бюджетная обеспеченность\"", 0},
        {"no budget provision skips the rules", false,
         [](TfrmZCFundDocument& F) {
             // On its own this would fail for want of a total; the option set next is what lets
             // the save through.
             PartCheck(F, 1, 1).SetChecked(false);
             F.chkNoBudgProvision->SetChecked(true);
         },
         "", 0},
        {"a hidden parts tab skips the rules", false,
         [](TfrmZCFundDocument& F) {
             // Again a missing total, this time excused because the parts tab is switched off.
             PartCheck(F, 1, 1).SetChecked(false);
             F.chkParts->SetChecked(false);
         },
         "", 0},
        {"no divided part skips the rules", false,
         [](TfrmZCFundDocument& F) { PartCheck(F, 0, 1).SetChecked(false); }, "", 0},
    };
    AllColumnsFree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSystem();
        // Set before the form is created, since a fresh form already shows the captions of its
        // mode.
        if (c.stages)
            SysDM().SetSysParam("zelcor.distribution_on_stage", "1");
        Form = NewFundForm();
        OpenNew();
        OneGoodPart();
        c.arrange(*Form);
        // Placed right before Validate so that the count checked below belongs to that call alone.
        Server.Clear();
        // Where the rules pass, four requests are due instead of five: part 1 is named, which
        // leaves only parts 2 to 5 to ask about.
        EXPECT_EQ(ValidateMessage(*Form), c.message);
        if (c.activePage > 0) {
            EXPECT_EQ(Form->pgParts->ActivePage(), &PartPage(*Form, c.activePage));
            // Only the focus brings the parts tab forward.
            if (c.message.find("только одна") != std::string::npos) {
                // Only the rule about a second total sets the focus into the page, and that is
                // what switches the outer tab. The rule about names changes just the inner page.
                EXPECT_EQ(Form->pg->ActivePage(), Form->tabParts);
            }
        }
        // A failed parts rule asks the server nothing.
        EXPECT_EQ(Server.RequestCount(), c.message.empty() ? 4u : 0u);
    }
}

TEST_F(FundValidateTest, TheSecondTotalReceivesTheFocus) {
    AllColumnsFree();
    OpenNew();
    OneGoodPart();
    PartCheck(*Form, 0, 2).SetChecked(true);
    PartName(*Form, 2, 1).SetText("Этап");
    PartCheck(*Form, 2, 1).SetChecked(true);
    // Leaves the parts tab on purpose, so that the focus has to come back from another page.
    Form->pg->SetActivePage(Form->tabRate);
    ValidateMessage(*Form);
    // The box on page 2 receives the focus and not the one on page 1: pages are walked in order,
    // and the first total found is the one that counts.
    EXPECT_EQ(Form->ActiveControl(), &PartCheck(*Form, 2, 1));
}

// Part 1 has a name and is skipped, part 2 has no sums, part 3 has two and stops the save. Parts 4
// and 5 are not asked about. The rule holds for a new fund as well, with ID 0.
TEST_F(FundValidateTest, ARemovedPartWithSumsStopsTheSave) {
    Server.On().Action("check_fund_parts_amounts").Attr("FUND_PART_NUMBER", "3").Reply(R"(<ROOT FFP_COUNT="2"/>)");
    AllColumnsFree();
    OpenNew();
    PartName(*Form, 0, 1).SetText("Дотация");
    EXPECT_EQ(ValidateMessage(*Form),
              "Вы пытаетесь удалить часть фонда, для которой в АРМ ФФП имеется не нулевая сумма");
    Server.ExpectRequests({PartsAmounts("0", 2), PartsAmounts("0", 3)});
}

// Only a count above zero blocks the save. With 0, a negative number, no attribute or no answer
// the walk goes on through all five unnamed parts.
TEST_F(FundValidateTest, PartAmountAnswersThatDoNotCount) {
    struct Case {
        const char* name;
        const char* reply;
    };
    const std::vector<Case> cases = {
        {"zero", R"(<ROOT FFP_COUNT="0"/>)"}, {"missing", "<ROOT/>"}, {"no answer", ""}, {"negative", R"(<ROOT FFP_COUNT="-1"/>)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer Local;
        Local.On().Action("check_fund_parts_amounts").Reply(c.reply);
        auto F = NewFundForm();
        F->SetXMLData("");
        F->cds_Doc->Edit();
        F->cds_Doc_CAPTION->SetAsString("Ф");
        EXPECT_EQ(ValidateMessage(*F), "");
        EXPECT_EQ(Local.RequestCount(), 5u);
    }
}

// ---- Normatives ----

TEST_F(FundValidateTest, SpecialChecksAllowOneNormative) {
    struct Case {
        const char* name;
        const char* armchecks; // nullptr: not set
        int norms;
        bool passes;
    };
    // Only the exact value "1" turns the limit on; "0", other text and a missing parameter leave
    // even ten normatives allowed. It is an upper limit, so a fund with no normatives passes too.
    const std::vector<Case> cases = {
        {"on, one", "1", 1, true}, {"on, two", "1", 2, false}, {"on, none", "1", 0, true},
        {"off, two", "0", 2, true}, {"not set, ten", nullptr, 10, true}, {"other text, three", "да", 3, true}};
    AllColumnsFree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSystem();
        if (c.armchecks != nullptr)
            SysDM().SetSysParam("zelcor.armchecks", c.armchecks);
        Form = NewFundForm();
        OpenNew();
        AddNorms(c.norms);
        EXPECT_EQ(ValidateMessage(*Form), c.passes ? "" : ArmChecksRefused);
    }
}

} // namespace
