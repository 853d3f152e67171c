// The fund's document objects: their registration, the editors they open,
// and a user's session with the normatives of a fund.

#include "References/ZCFundDocument_Object.h"

#include "FundDocumentTestKit.h"
#include "References/ZCFundLine1Document_Form.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"
#include "platform/host/Kernel.h"
#include "platform/sys/Client_dm.h"
#include "platform/vcl/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace FundDocumentTestKit;

// The registry is a local one that starts empty, so the count of two shows that the call adds
// these two classes and no others. Checking the two names alone would let a third registration
// pass unnoticed.
TEST(FundDocumentClasses, BothDocumentsAreRegistered) {
    ZelcorClasses::TClassRegistry Registry;
    ZCFundDocument_Object::RegisterFundDocumentClasses(Registry);
    EXPECT_TRUE(Registry.IsRegistered("TZCFundDocument"));
    EXPECT_TRUE(Registry.IsRegistered("TZCFundLine1Document"));
    EXPECT_EQ(Registry.Count(), 2u);
}

// Each test gets its own kernel with one fund loaded from the fixture file. The client tables and
// system data are reached through global functions and outlive the test, so they are prepared in
// SetUp and cleared again in TearDown.
class FundSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSystem();
        ClientDM().ndsKD_->Clear();
        ClientDM().ndsKD_->AddRow({"1", "11105013050000120", "70", "Арендная плата за земли"});
        Kernel.RegisterClass("ZC_FUND", [] { return ComPtr<IClientObject>(MakeComObject<TZCFundDocument>()); });
        // The normatives list opens its editor by this name, so it has to match the EditorName
        // that frNorms reports.
        Kernel.RegisterClass("ZC_FUND_LINE1",
                             [] { return ComPtr<IClientObject>(MakeComObject<TZCFundLine1Document>()); }, kkDocument);
        Fund = Kernel.CreateTopLevelObject("ZC_FUND", "");
        ComPtr<IDocument> Doc = Fund.As<IDocument>();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a fund that
        // never loaded its XML.
        ASSERT_TRUE(Doc);
        Doc->SetXMLData(ReadFixture("References/fund_full.xml"));
    }
    void TearDown() override {
        // The fixture gives up its own reference first, so it holds no object of the kernel when
        // the kernel is cleared.
        Fund = nullptr;
        Kernel.Clear();
        ClientDM().ndsKD_->Clear();
        SysDM().Reset();
    }

    TfrmZCFundDocument& FundForm() {
        return *dynamic_cast<TfrmZCFundDocument*>(dynamic_cast<TStdDocument*>(Fund.Get())->DocumentForm());
    }
    // The line document the normatives list opened under that child name.
    TfrmZCFundLine1Document& LineForm(const std::string& ChildName) {
        ComPtr<IClientObject> Line = Fund->Get_Children(ChildName);
        // The function returns a reference and has no null to hand back, so a missing child ends
        // the test with an exception that carries the name looked for.
        if (!Line)
            throw Exception("no line document " + ChildName);
        return *dynamic_cast<TfrmZCFundLine1Document*>(dynamic_cast<TStdDocument*>(Line.Get())->DocumentForm());
    }
    // A failed ASSERT leaves only this helper, not the calling test. EditRecord is then skipped,
    // and the caller goes on to LineForm.
    void EditCurrent(const std::string& KDCode) {
        ASSERT_TRUE(FundForm().cdsNorms->Locate("KD_CODE", Variant(KDCode)));
        FundForm().frNorms->EditRecord();
    }
    // The child name is built from the row ID of the list, not from LINE_NUMBER or the income
    // code. Finding that ID moves the list's cursor to the row.
    std::string ChildOf(const std::string& KDCode) {
        FundForm().cdsNorms->Locate("KD_CODE", Variant(KDCode));
        return "ZC_FUND_LINE1_line_" + IntToStr(FundForm().cdsNorms->GetCurrentRowID());
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    ComPtr<IClientObject> Fund;
};

TEST_F(FundSessionTest, TheFundObjectOpensTheFundEditor) {
    TfrmZCFundDocument& Form = FundForm();
    EXPECT_EQ(Form.ProcessorName(), "ZC_FUND");
    EXPECT_EQ(Form.GetObj(), Fund.Get());
    EXPECT_EQ(Form.frNorms->EditorName(), "ZC_FUND_LINE1");
    // The same 7 comes back as the ZC_FUND attribute of the usage request in the next test.
    EXPECT_EQ(Fund.As<IDocument>()->Get_ID(), 7);
}

TEST_F(FundSessionTest, EditingAStoredNormativeInUseAsksFirst) {
    Server.On().Name("ZC_FFPGRANT").Reply(R"(<ROOT CHECK_RESULT="1"/>)");
    const std::string Child = ChildOf("10102010010000110");
    EditCurrent("10102010010000110");
    TfrmZCFundLine1Document& Line = LineForm(Child);
    EXPECT_EQ(Line.ProcessorName(), Child);
    EXPECT_EQ(Line.Caption(), "Редактирование норматива \"Налог на доходы физических лиц\"");

    Line.cds_Doc->Edit();
    Line.cds_Doc_CAPTION->SetAsString("НДФЛ");
    // The question is raised while OK is being pressed, so the answer has to be scripted before
    // the press.
    User.AnswerMessage(IDYES, "Изменить данную запись?");
    EXPECT_TRUE(ScriptedUser::Press(*Line.btnOK));

    // The usage check identifies the normative by fund ID and stored line number; the income code
    // is not sent.
    Server.ExpectRequests({R"(<ZC_FFPGRANT action="get_fund_norm_using_state" ZC_FUND="7" LINE_NUMBER="1" DONT_THROW_EXCEPTION="1"/>)"});
    EXPECT_EQ(FundForm().cdsNormsCAPTION->AsString(), "НДФЛ");
    // The line keeps the budget that wrote it.
    EXPECT_EQ(FundForm().cdsNormsBUDGET_ID->AsString(), "70");
}

TEST_F(FundSessionTest, ADeclinedChangeLeavesTheNormativeAsItWas) {
    Server.On().Name("ZC_FFPGRANT").Reply(R"(<ROOT CHECK_RESULT="1"/>)");
    const std::string Child = ChildOf("10102010010000110");
    EditCurrent("10102010010000110");
    TfrmZCFundLine1Document& Line = LineForm(Child);
    Line.cds_Doc->Edit();
    Line.cds_Doc_CAPTION->SetAsString("НДФЛ");
    User.AnswerMessage(IDNO, "Изменить данную запись?");
    EXPECT_FALSE(ScriptedUser::Press(*Line.btnOK));

    // The edited text was set in the line's own dataset. This reads the fund's list instead, which
    // must still hold the old name.
    FundForm().cdsNorms->Locate("KD_CODE", Variant(std::string("10102010010000110")));
    EXPECT_EQ(FundForm().cdsNormsCAPTION->AsString(), "Налог на доходы физических лиц");
    // The silent abort shows nothing beyond the question.
    ASSERT_EQ(User.Shown().size(), 1u);
    EXPECT_EQ(User.Shown()[0].Kind, ScriptedUser::ShownKind::MessageBox);
}

TEST_F(FundSessionTest, ANewNormativeTakesTheNameOfItsIncomeCode) {
    FundForm().frNorms->NewAction->Execute();
    TfrmZCFundLine1Document& Line = LineForm("ZC_FUND_LINE1_line_new");
    EXPECT_EQ(Line.Caption(), "Новый дополнительный норматив");
    // Setting the code is enough to name the line: 11105013050000120 is found in the row added by
    // SetUp, and its last value becomes the caption.
    Line.cds_Doc_KD_CODE->SetAsString("11105013050000120");
    EXPECT_EQ(Line.cds_Doc_CAPTION->AsString(), "Арендная плата за земли");
    EXPECT_TRUE(ScriptedUser::Press(*Line.btnOK));

    // The fixture's two normatives plus the new one.
    EXPECT_EQ(FundForm().ndsNorms->GetRecordCount(), 3);
    ASSERT_TRUE(FundForm().cdsNorms->Locate("KD_CODE", Variant(std::string("11105013050000120"))));
    EXPECT_EQ(FundForm().cdsNormsCAPTION->AsString(), "Арендная плата за земли");
    // The user never touched these fields. They are the values a new line opens with, carried into
    // the list by OK.
    EXPECT_EQ(FundForm().cdsNormsKADMD_CODE->AsString(), "000");
    EXPECT_EQ(FundForm().cdsNormsCHECK_SUBJECT->AsString(), "1");
    // A new normative has no stored number yet, and OK sends no usage request for it, unlike the
    // edit of a stored one.
    EXPECT_TRUE(FundForm().cdsNormsLINE_NUMBER->IsNull());
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(FundSessionTest, ADuplicateIncomeCodeIsRefusedAndTheLineStaysOpen) {
    FundForm().frNorms->NewAction->Execute();
    TfrmZCFundLine1Document& Line = LineForm("ZC_FUND_LINE1_line_new");
    Line.cds_Doc_KD_CODE->SetAsString("10503010010000110");
    // SetUp's income code table has no row for this code, so no name is filled in. One is typed
    // here so that the duplicate check, not the empty name check, is what refuses the line.
    Line.cds_Doc_CAPTION->SetAsString("Повтор");
    EXPECT_FALSE(ScriptedUser::Press(*Line.btnOK));
    EXPECT_THAT(User.ShownTexts(), ::testing::ElementsAre("Строка с таким КВД уже существует"));
    EXPECT_EQ(FundForm().ndsNorms->GetRecordCount(), 2);
    EXPECT_TRUE(Fund->Get_Children("ZC_FUND_LINE1_line_new"));
}

} // namespace
