// The normatives tab of the fund editor: the list, its limits and the usage
// checks against the grant workstation.

#include "References/ZCFundDocument_Form.h"

#include "FundDocumentTestKit.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace FundDocumentTestKit;

// Compared with TextMatch::Exact when a stored normative is changed, so the inner quotes and the
// \r\n before the last sentence count as well. The declining case matches that last sentence
// alone.
const char* const InUseQuestion =
    "В АРМ \"Расчет дотаций из ФФП\" для данной записи или для записи с большим порядковым номером "
    "существует одна или несколько колонок, хранящая в себе некоторое значение.\r\nИзменить данную запись?";

// Fixture with the stored fund of the fixture file open: ID 7 and two normatives. Income code
// 10102010010000110 has line number 1 on the server; 10503010010000110 has none yet. Most cases
// below turn on that difference.
class FundNormsTest : public ::testing::Test {
protected:
    // The system is reset before the form is created, and the record is loaded last. Tests that
    // need server answers script them afterwards in their own body.
    void SetUp() override {
        ResetSystem();
        Form = NewFundForm();
        Form->SetXMLData(ReadFixture("References/fund_full.xml"));
    }
    // The form goes first, while the scripted server and user and the system data are still there.
    void TearDown() override {
        Form.reset();
        SysDM().Reset();
    }

    // Makes the normative of that income code the current row.
    void Current(const std::string& KDCode) { ASSERT_TRUE(Form->cdsNorms->Locate("KD_CODE", Variant(KDCode))); }
    // Moves the list's cursor as a side effect, and so does LineOf, which calls this. The
    // assertion in Current leaves only Current itself: with an unknown code the test is marked as
    // failed, but the ID returned here is that of whatever row is current.
    int64_t RowIDOf(const std::string& KDCode) {
        Current(KDCode);
        return Form->cdsNorms->GetCurrentRowID();
    }
    // The stored row as the line document would send it back.
    XmlElement LineOf(const std::string& KDCode) {
        XmlElement Row = Xmlutils::CreateDocumentWithRoot("ZC_FUND_LINE1");
        // GetByRowID turns the lasting row ID into the index that GetXMLRow and SetXMLRow take.
        // The result is a document of its own, so changing its attributes does not touch the list.
        Form->ndsNorms->GetXMLRow(Form->ndsNorms->GetByRowID(RowIDOf(KDCode)), Row);
        return Row;
    }
    // Calls the frame's handler directly, without the update that would follow it. Allow is thrown
    // away, so a refusal can be seen here only as an exception.
    void Update(const XmlElement& Row, int64_t RowID) {
        bool Allow = true;
        Form->frNorms->OnBeforeUpdateRow(Form->frNorms, Row, RowID, Allow);
    }

    ScriptedServer Server;
    ScriptedUser User;
    std::unique_ptr<TfrmZCFundDocument> Form;
};

// The mask splits the 17 digits into groups of 1, 2, 5, 2, 4 and 3: 10102010010000110 reads
// 1.01.02010.01.0000.110. A level that is set reads as yes, while one that is not set stays blank
// instead of reading as no.
TEST_F(FundNormsTest, CodesAreShownThroughTheirMasksAndLevelsAsYes) {
    Current("10102010010000110");
    EXPECT_EQ(Form->cdsNormsKD_CODE->DisplayText(), "1.01.02010.01.0000.110") << "as typed, in its groups";
    EXPECT_EQ(Form->cdsNormsKADMD_CODE->DisplayText(), "182");
    EXPECT_EQ(Form->cdsNormsKESD_CODE->DisplayText(), "110");
    EXPECT_EQ(Form->cdsNormsCHECK_SUBJECT->DisplayText(), "Да");
    EXPECT_EQ(Form->cdsNormsCHECK_MUNICIPAL->DisplayText(), "Да");
    EXPECT_EQ(Form->cdsNormsCHECK_CITY->DisplayText(), "");
    EXPECT_EQ(Form->cdsNormsCHECK_OUTBUDG->DisplayText(), "");
    // The stored value stays as it is.
    EXPECT_EQ(Form->cdsNormsKD_CODE->AsString(), "10102010010000110");

    // With no row left the display texts must be empty, with no leftover dots from the mask.
    Form->ndsNorms->Clear();
    EXPECT_EQ(Form->cdsNormsKD_CODE->DisplayText(), "");
    EXPECT_EQ(Form->cdsNormsCHECK_SUBJECT->DisplayText(), "");
}

TEST_F(FundNormsTest, TheGridShowsFourColumnsInCodeOrder) {
    TNDBGrid* Grid = Form->frNorms->Grid;
    std::vector<std::string> Shown;
    for (TColumnEh* Column : Grid->VisibleColumns())
        Shown.push_back(Column->FieldName() + " " + Column->Title()->Caption() + " " + IntToStr(Column->Width()));
    EXPECT_THAT(Shown, ::testing::ElementsAre("CAPTION Наименование КВД 150", "KD_CODE КВД 90",
                                              "KADMD_CODE Гл. администратор 133", "KESD_CODE КОСГУ 83"));
    // The column exists in the grid although it is not among the visible ones.
    EXPECT_NE(Grid->FindFieldColumn("CHECK_COLONY"), nullptr);
    // Added after the two loaded rows, yet expected first, which shows that the order comes from
    // the code and not from the order of adding.
    Form->ndsNorms->AddRow({"70", "Первый по коду", "000", "000", "00000000000000000"});
    Form->cdsNorms->First();
    EXPECT_EQ(Form->cdsNormsCAPTION->AsString(), "Первый по коду");
}

// The limit works through the state of the add action: nine rows leave it enabled, ten disable it.
// A read-only list disables it whatever the count.
TEST_F(FundNormsTest, NoMoreThanTenNormatives) {
    struct Case {
        const char* name;
        int rows;
        bool readOnly;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"two", 2, false, true}, {"nine", 9, false, true}, {"ten", 10, false, false}, {"read-only", 2, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Form->ndsNorms->Clear();
        // The codes must differ (20200, 20201 and so on), because the list refuses a second row
        // with the same income code.
        for (int N = 0; N < c.rows; ++N)
            Form->ndsNorms->AddRow({"70", "Норматив", "000", "000", "2020" + IntToStr(N)});
        Form->frNorms->SetReadOnly(c.readOnly);
        // Enabled() is worked out by the action's update, so that has to run after both the rows
        // and the read-only state are set.
        Form->frNorms->NewAction->Update();
        EXPECT_EQ(Form->frNorms->NewAction->Enabled(), c.enabled);
    }
}

// The rule covers both ways in: adding a row, and rewriting another row so that it takes a code
// already present. Both raise an exception and the list keeps its two rows.
TEST_F(FundNormsTest, AnIncomeCodeAppearsOncePerFund) {
    XmlElement Row = Xmlutils::CreateDocumentWithRoot("ZC_FUND_LINE1");
    Row.SetAttribute("CAPTION", "Повтор");
    Row.SetAttribute("KD_CODE", "10102010010000110");
    try {
        Form->ndsNorms->AddXMLRow(Row);
        FAIL() << "added";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Строка с таким КВД уже существует");
    }
    const int Second = Form->ndsNorms->GetByRowID(RowIDOf("10503010010000110"));
    EXPECT_THROW(Form->ndsNorms->SetXMLRow(Second, Row), Exception);
    EXPECT_EQ(Form->ndsNorms->GetRecordCount(), 2);
}

TEST_F(FundNormsTest, AChangedStoredNormativeIsCheckedWithTheWorkstation) {
    Server.On().Name("ZC_FFPGRANT").Reply(R"(<ROOT CHECK_RESULT="1"/>)");
    XmlElement Row = LineOf("10102010010000110");
    Row.SetAttribute("CAPTION", "НДФЛ");
    // CHECK_RESULT 1 leads to the question; yes lets the update go on without an exception. The
    // request names the fund by its ID and the normative by its line number. It also carries
    // DONT_THROW_EXCEPTION, which the request before a deletion does not.
    User.AnswerMessage(IDYES, InUseQuestion, ScriptedUser::TextMatch::Exact);

    EXPECT_NO_THROW(Update(Row, RowIDOf("10102010010000110")));
    Server.ExpectRequests({R"(<ZC_FFPGRANT action="get_fund_norm_using_state" ZC_FUND="7" LINE_NUMBER="1" DONT_THROW_EXCEPTION="1"/>)"});
    EXPECT_EQ(User.Shown().at(0).Flags, MessageDlgFlags(mtConfirmation, mbYesNo));
}

// A result of 2 asks just as 1 does. No raises EAbort, the exception a VCL application ends an
// action with without showing a message.
TEST_F(FundNormsTest, DecliningTheChangeEndsSilently) {
    Server.On().Name("ZC_FFPGRANT").Reply(R"(<ROOT CHECK_RESULT="2"/>)");
    XmlElement Row = LineOf("10102010010000110");
    Row.SetAttribute("KESD_CODE", "120");
    User.AnswerMessage(IDNO, "Изменить данную запись?");
    EXPECT_THROW(Update(Row, RowIDOf("10102010010000110")), EAbort);
}

TEST_F(FundNormsTest, ChangesTheWorkstationDoesNotMindAskNothing) {
    struct Case {
        const char* name;
        const char* reply;
    };
    const std::vector<Case> cases = {
        {"zero", R"(<ROOT CHECK_RESULT="0"/>)"}, {"empty", R"(<ROOT CHECK_RESULT=""/>)"}, {"missing", "<ROOT/>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A server per case lets the count start at zero. One request in each case also shows that
        // Update left the list as it was: had the new caption been stored, the next case would
        // find nothing changed and send nothing.
        ScriptedServer Local;
        Local.On().Name("ZC_FFPGRANT").Reply(c.reply);
        XmlElement Row = LineOf("10102010010000110");
        Row.SetAttribute("CAPTION", "Иное");
        EXPECT_NO_THROW(Update(Row, RowIDOf("10102010010000110")));
        EXPECT_EQ(Local.RequestCount(), 1u);
    }
    EXPECT_TRUE(User.Shown().empty());
}

TEST_F(FundNormsTest, UnchangedOrNewNormativesAreNotChecked) {
    struct Case {
        const char* name;
        const char* code;
        std::function<void(XmlElement&)> change;
    };
    // The comparison ignores BUDGET_ID, attributes that are gone from the row and attributes the
    // stored row does not have. The last case does change a caption, but its row has no line
    // number the server could be asked about.
    const std::vector<Case> cases = {
        {"only the budget differs", "10102010010000110", [](XmlElement& R) { R.SetAttribute("BUDGET_ID", "99"); }},
        {"fewer attributes", "10102010010000110", [](XmlElement& R) { R.RemoveAttribute("CAPTION"); }},
        {"a new attribute", "10102010010000110", [](XmlElement& R) { R.SetAttribute("DocAction", "Edit"); }},
        {"no line number yet", "10503010010000110", [](XmlElement& R) { R.SetAttribute("CAPTION", "Иное"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlElement Row = LineOf(c.code);
        c.change(Row);
        EXPECT_NO_THROW(Update(Row, RowIDOf(c.code)));
    }
    // One count after the loop covers all four cases, since they share the fixture's server.
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(FundNormsTest, TheRowConcernedIsTheRowUpdated) {
    Server.On().Name("ZC_FFPGRANT").Reply(R"(<ROOT CHECK_RESULT="0"/>)");
    XmlElement Row = LineOf("10102010010000110");
    Row.SetAttribute("CAPTION", "Иное");
    const int64_t RowID = RowIDOf("10102010010000110");
    // Must come after RowIDOf, which moves the cursor itself. The current row is now the one
    // without a line number, so a handler that looked at the cursor instead of RowID would send
    // nothing.
    Current("10503010010000110");
    Update(Row, RowID);
    EXPECT_THAT(Server.LastRequest(), ::testing::HasSubstr("LINE_NUMBER=\"1\""));
}

// A deletion leaves the decision to the server: its error reaches the caller as ENError, the user
// is asked nothing, and the row stays in the list.
TEST_F(FundNormsTest, DeletingAStoredNormativeAsksTheServerWhichMayRefuse) {
    Server.On().Name("ZC_FFPGRANT").Fail("3070 Норматив используется в АРМ");
    Current("10102010010000110");
    EXPECT_THROW(Form->frNorms->DeleteRecord(), ENError);
    Server.ExpectRequests({R"(<ZC_FFPGRANT action="get_fund_norm_using_state" ZC_FUND="7" LINE_NUMBER="1"/>)"});
    EXPECT_EQ(Form->ndsNorms->GetRecordCount(), 2);
}

TEST_F(FundNormsTest, DeletingANormativeTheServerAllows) {
    // The same result that raises a question on a change is no obstacle to a deletion. Only an
    // error from the server stops it.
    Server.On().Name("ZC_FFPGRANT").Reply(R"(<ROOT CHECK_RESULT="1"/>)");
    Current("10102010010000110");
    Form->frNorms->DeleteRecord();
    EXPECT_EQ(Form->ndsNorms->GetRecordCount(), 1);
    EXPECT_TRUE(User.Shown().empty());

    // A normative added since the load is deleted without asking.
    Current("10503010010000110");
    // This row has no line number, so the request count stays at the one sent for the first
    // deletion.
    Form->frNorms->DeleteRecord();
    EXPECT_EQ(Form->ndsNorms->GetRecordCount(), 0);
    EXPECT_EQ(Server.RequestCount(), 1u);
}

} // namespace
