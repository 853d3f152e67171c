// A user's session against the embedded server and its example seed: a new
// subvention of three budgets is calculated by the seeded method of source
// data (headcount times a normative for all budgets) and saved.

#include "SubFinDocTestKit.h"

#include "Transfers/ZCSubventionFKDocument_Form.h"
#include "platform/host/HostClasses.h"
#include "platform/server/ServerChannel.h"
#include "platform/vcl/StdCtrls.h"
#include "server/AppServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace SubFinDocTestKit;
using ::testing::ElementsAre;

// Runs the client forms against a real TAppServer held in memory, so the calculation and the
// saving pass through the server's code and not through prepared replies.
class SubventionSession : public FinancingTest {
protected:
    std::shared_ptr<TAppServer> Embedded = std::make_shared<TAppServer>(":memory:");
    // Routes the client's requests to Embedded for as long as it exists. Being declared after
    // Embedded, it is also destroyed before it.
    std::unique_ptr<ScopedServerChannel> Installed;

    void SetUp() override {
        FinancingTest::SetUp();
        Embedded->LoadSeed(std::string(ZELCOR_EXAMPLES) + "/seed");
        // The seed is loaded before the channel is installed, so the first request already finds
        // its data.
        Installed = std::make_unique<ScopedServerChannel>(Embedded);
        // The host's store of methods as the server holds them.
        const XmlElement Methods = Xmlutils::CreateDocumentWithRoot("R");
        // The form looks methods up in the client's own store, so the server's records are copied
        // there; otherwise method 241 would be unknown to it.
        for (const XmlElement& Method : Embedded->ListRecords("PL_CALCMETHOD", {}))
            Methods.AppendChild(Method);
        PlanningDM().ndsPlCalcMethod->PutXMLData(Methods);
        HostClasses::RegisterCalcMethodClass(Kernel, "ZCMethod1Reference");
    }
    void TearDown() override {
        // The embedded channel is removed before the base class takes down its own part, the
        // reverse of the order in SetUp.
        Installed.reset();
        FinancingTest::TearDown();
    }
};

TEST_F(SubventionSession, NewSubventionIsCalculatedByItsMethodAndSaved) {
    auto& F = dynamic_cast<TfrmZCSubventionFKDocument&>(OpenDocument("ZCSubventionFKDocument", ""));
    F.cds_Doc->Edit();
    F.cds_Doc_DOC_NUMBER->SetAsString("7");
    F.cds_Doc_DOC_DATE->SetAsString("01.03.2025");
    F.cds_Doc_ZC_FUND_ID->SetAsString("162");
    F.cds_Doc_ESTIMATE_ID->SetAsString("191");
    F.cds_Doc_VARIANT_ID->SetAsString("171");
    F.cds_Doc_PL_CALCMETHOD_ID->SetAsString("241");
    F.frLines->AddLines("101,102,109", "ZC_BUDGET_ID");

    // Headcount of each budget times the roads' length for all budgets.
    const std::string Params =
        R"(<PARAMS_XML>)"
        R"(<BLOCK1 ZC_SRCREFKIND_ID="284" PLANINREFSRC_ID="1" UNIT_ID="1" SRC_DATE="2024-01-01" DATE_KIND="0" BLOCK_NAME="Численность" FORM_TERRITORY="0" PLANINREFKIND_ID="2"/>)"
        R"(<BLOCK2 ZC_SRCREFKIND_ID="288" PLANINREFSRC_ID="3" UNIT_ID="3" SRC_DATE="2023-01-01" DATE_KIND="0" BLOCK_NAME="Норматив" FORM_TERRITORY="1" PLANINREFKIND_ID="5"/>)"
        R"(</PARAMS_XML>)";
    // Registered before the button is pressed, because the dialog opens inside that press. The
    // handler confirms through btnOK, so it returns mrNone and not a result of its own.
    User.AnswerModal("TfrmCalcMethodParams", [&](TCustomForm& Form) {
        auto& Dialog = dynamic_cast<TfrmCalcMethodParams&>(Form);
        Dialog.memParams->SetText(Params);
        EXPECT_TRUE(ScriptedUser::Press(*Dialog.btnOK));
        return mrNone;
    });
    // The action's state is refreshed after the fields and lines are filled in; a method and at
    // least one line are both needed for it to be enabled.
    F.ActionList->UpdateAll();
    ASSERT_TRUE(F.actCalc->Enabled());
    ASSERT_TRUE(ScriptedUser::Press(*F.frLines->btn_User2));

    // Each amount is headcount times normative: 9432 × 4125.8 = 38914545.6. The dataset shows a
    // comma, while CALCSTR is text from the server and keeps its point.
    EXPECT_EQ(Column(F.frLines->cdsLines, "AMOUNT"),
              (std::vector<std::string>{"75295850", "38914545,6", "431393648"}));
    EXPECT_EQ(Column(F.frLines->cdsLines, "CALCSTR"),
              (std::vector<std::string>{"18250 × 4125.8", "9432 × 4125.8", "104560 × 4125.8"}));
    EXPECT_EQ(F.cds_Doc_REMARK->AsString(),
              "Рассчитано методом \"Распределение пропорционально численности населения\"");
    // The document's amount is the sum of its lines: 75295850 + 38914545.6 + 431393648 =
    // 545604043.6.
    EXPECT_EQ(F.cds_Doc_AMOUNT->AsString(), "545604043,6");
    EXPECT_EQ(F.CalcParams(), Params);
    EXPECT_TRUE(F.GetIsModified());

    F.Save();
    const int64_t ID = F.ID();
    // The document was new, so a positive id shows that the server has stored it and returned its
    // number.
    ASSERT_GT(ID, 0);
    const XmlElement Stored = Embedded->ReadRecord("ZC_SUBVENTIONFK", ID);
    EXPECT_EQ(Stored.GetAttribute("PL_CALCMETHOD_ID"), "241");
    EXPECT_EQ(Stored.GetAttribute("AMOUNT"), "545604043.6");
    std::vector<std::string> Lines;
    for (const XmlElement& Line :
         Xmlutils::GetChildElements(Stored.FirstChildElement("ZC_SUBFINLINE"), "ZC_SUBFINLINE"))
        Lines.push_back(Line.GetAttribute("ZC_BUDGET_ID") + " " + Line.GetAttribute("AMOUNT"));
    EXPECT_THAT(Lines, ElementsAre("101 75295850", "102 38914545.6", "109 431393648"));
    // The parameters are stored as text inside CALCPARAMS, not as child elements, so that text is
    // parsed again before comparing.
    EXPECT_EQ(Xmlutils::LoadFromXML(Stored.FirstChildElement("CALCPARAMS").FirstChild().NodeValue())
                  .Xml(),
              Params);
}

} // namespace
