// The workstation's calculation sheets against the embedded server and its
// example seed, as they run in zchost: a piece's sheet is prepared on its
// standard template with the columns the workstation describes, the
// spreadsheet package computes it, and the amounts come back into the lines.

#include "Planning/ZelcorClasses.h"
#include "Transfers/ZCFFPGrantHelpers.h"
#include "Transfers/ZCFFPGrantSheetHelper.h"
#include "Transfers/ZCFFPGrant_Form.h"
#include "Transfers/ZCFFPGrant_Object.h"
#include "platform/com/ComServer.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/host/Stdlistform.h"
#include "platform/rtl/Classes.h"
#include "platform/server/ServerChannel.h"
#include "platform/spreadsheet/SpreadsheetHost.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"
#include "support/OpenerModule.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::array<TRefDataModule*, 3> Modules() {
    return {&PlanningDM(), &ExpenseDM(), &ClientDM()};
}

class GrantSheetRoad : public ::testing::Test {
protected:
    GrantSheetRoad() : Channel(std::make_shared<TAppServer>(":memory:")), Installed(Channel) {
        Channel->LoadSeed(std::string(ZELCOR_EXAMPLES) + "/seed");
        SysDM().Reset();
        for (const XmlElement& Param : Channel->ListRecords("SYSPARAM", {}))
            SysDM().SetSysParam(Param.GetAttribute("NAME"), Param.GetAttribute("VALUE"));
        for (TRefDataModule* Module : Modules())
            Module->SetRefetchHandler([](TNDataStore* Store) { Stdlistform::LoadDataStore(Store); });
        ZCFFPGrantHelpers::HelperMaker() = {};
        ZCFFPGrantSheetHelper::InstallSheetHelpers();
        ZCFFPGrantHelpers::HelperMaker().CustomCalcEnabled = [] { return true; };
        ZCFFPGrant_Object::RegisterFFPGrantClasses(Registry);
        Registry.CreateFactories(Com);
        SpreadsheetHost::RegisterHostClasses(Kernel);
    }
    ~GrantSheetRoad() override {
        Module = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
        for (TRefDataModule* M : Modules()) {
            M->SetRefetchHandler({});
            M->ClearStores();
        }
        ZCFFPGrantHelpers::HelperMaker() = {};
        SysDM().Reset();
    }

    // The seeded grant: fund 163 of two parts, version 151, the first year.
    TfrmZCFFPGrantList& Open() {
        Module = Kernel.CreateTopLevelObject("ZCFFPGrantModule", "");
        Module.As<ILoadFilterParams>()->loadFilterParams(
            "\"CCFilter.Фонд Параметр=163\",\"CCFilter.Версия зелькора Параметр=151\","
            "\"CCFilter.Выпадающий список Период Параметр=0\"",
            false);
        return *TestOpener::FormOf<TfrmZCFFPGrantList>(Module.Get());
    }

    std::string LineValue(TfrmZCFFPGrantList& F, const std::string& Budget, const std::string& Field) {
        TNDataSet* Lines = F.frEditor->cdsLines;
        EXPECT_TRUE(Lines->Locate("ZC_BUDGET_ID", Variant(Budget))) << Budget;
        return Lines->FieldByName(Field)->AsString();
    }

    std::shared_ptr<TAppServer> Channel;
    ScopedServerChannel Installed;
    ScriptedUser User;
    ZelcorClasses::TClassRegistry Registry;
    TComServer Com;
    TKernel Kernel{&Com};
    ComPtr<IClientObject> Module;
};

// The values the stored sheet keeps for a row, by sheet column.
std::map<std::string, std::string> RowValues(const XmlElement& Sheet, const std::string& Key) {
    std::map<std::string, std::string> Values;
    for (const XmlElement& Row : Xmlutils::GetChildElements(Sheet.FirstChildElement("ROWS"), "ROW"))
        if (Row.GetAttribute("KEY") == Key)
            for (const XmlElement& Cell : Xmlutils::GetChildElements(Row, "C"))
                Values[Cell.GetAttribute("COL")] = Cell.GetAttribute("V");
    return Values;
}

TEST_F(GrantSheetRoad, PartTwoIsComputedOnItsSheetAndItsAmountsComeBackIntoTheLines) {
    TfrmZCFFPGrantList& F = Open();
    ASSERT_EQ(F.frEditor->cdsLines->RecordCount(), 12);
    ASSERT_TRUE(F.Part2SSHelper);
    F.FGlobalPartNo = 2;
    const std::string Template = F.GetSheetTemplateName("ARM_PART2_SUM");
    ASSERT_EQ(Template, "Шаблон зелькор расчет части фонда");
    // The grant of one budget typed in the grid with more decimals than the total keeps.
    TNDataSet* Lines = F.frEditor->cdsLines;
    ASSERT_TRUE(Lines->Locate("ZC_BUDGET_ID", Variant("101")));
    Lines->Edit();
    Lines->FieldByName("PART11_TOTAL")->SetAsString("29825881,2949");
    Lines->Post();

    const std::string Text =
        F.GetCalcBook(Template, "PARAM_ID=ARM_PART2_SUM", false);
    ASSERT_FALSE(Text.empty());
    const XmlElement Sheet = Xmlutils::LoadFromXML(Text);
    EXPECT_EQ(Sheet.GetAttribute("LINK"), "ZC_FFPGRANT=163;151;0;ARM_PART2_SUM");
    EXPECT_FALSE(F.Part2SSHelper->HasLocalCalcBook()) << "dropped again after the values came back";

    // Column 2: the provision part 1 left after its second stage; 4 the grant,
    // 5 the provision after it, 6 the part's total rounded to kopecks.
    const std::map<std::string, std::string> Row = RowValues(Sheet, "101,4");
    EXPECT_EQ(Row.at("2"), "0.800422");
    EXPECT_EQ(Row.at("4"), "29825881.2949");
    EXPECT_EQ(Row.at("5"), "0.815335");
    EXPECT_EQ(Row.at("6"), "29825881.29");
    EXPECT_EQ(RowValues(Sheet, "102,4").at("6"), "28136236.25");
    EXPECT_EQ(LineValue(F, "101", "PART11_TOTAL"), "29825881,2949");
    EXPECT_EQ(LineValue(F, "102", "PART12_TOTAL"), "0,862558");
    EXPECT_EQ(F.edtFund[1]->GetAsString(), "300000000") << "the part's amount written back as it was";
}

TEST_F(GrantSheetRoad, AConvertedPartSheetComesBackIntoTheLines) {
    TfrmZCFFPGrantList& F = Open();
    F.FGlobalPartNo = 2;
    const ComPtr<ICustomCalcConversionResult> Conversion = Module.As<ICustomCalcConversionResult>();
    const XmlElement View = Xmlutils::LoadFromXML(
        Conversion->getCalcBook(F.GetSheetTemplateName("ARM_PART2_SUM"), "PARAM_ID=ARM_PART2_SUM"));
    ASSERT_TRUE(View);
    ASSERT_EQ(View.TagName(), "SHEET");
    // Sheet column 4 holds part 1's grant of its second stage: part | stage | value.
    XmlElement Grant;
    for (const XmlElement& Cell : View.GetElementsByTagName("CELL")) {
        if (!Cell.GetAttribute("CC_GUID").starts_with("S00000005"))
            continue;
        for (const XmlElement& D : Cell.GetElementsByTagName("DIM"))
            if (D.GetAttribute("NAME") == "Взаимодействующий бюджет" && D.GetAttribute("VAL") == "101")
                Grant = Cell;
    }
    ASSERT_TRUE(Grant) << View.Xml();
    bool Named = false;
    for (const XmlElement& D : Grant.GetElementsByTagName("DIM"))
        Named = Named || (D.GetAttribute("NAME") == "Значение" && D.GetAttribute("TEXT") == "Дотации");
    EXPECT_TRUE(Named) << Grant.Xml();

    Grant.SetAttribute("AMOUNT", "12345");
    Conversion->setCalcBook(View.Xml(), "PARAM_ID=ARM_PART2_SUM");
    EXPECT_EQ(LineValue(F, "101", "PART11_TOTAL"), "12345");
    EXPECT_TRUE(F.Part2SSHelper->HasLocalCalcBook());
}

TEST_F(GrantSheetRoad, TheNormativeSheetReplacesTheGrantByTheServersRevenueForecast) {
    SysDM().SetSysParam("zelcor.armchecks", "0");
    TfrmZCFFPGrantList& F = Open();
    EXPECT_EQ(LineValue(F, "101", "NORM2_TOTAL"), "61875000");
    const std::string Text =
        F.GetCalcBook(F.GetSheetTemplateName("ARM_ADITIONALNORM"), "PARAM_ID=ARM_ADITIONALNORM", false);
    ASSERT_FALSE(Text.empty());
    // The replaced grant is the forecast revenue of the tax (the server's
    // plan-in lines) times the line's final normative.
    const std::map<std::string, std::string> Row = RowValues(Xmlutils::LoadFromXML(Text), "101,4");
    EXPECT_EQ(Row.at("3"), "182400");
    EXPECT_EQ(LineValue(F, "101", "NORM1_TOTAL"), "0,15");
    EXPECT_EQ(LineValue(F, "101", "NORM2_TOTAL"), "27360");
    EXPECT_EQ(LineValue(F, "102", "NORM2_TOTAL"), "14452,5");
    EXPECT_EQ(LineValue(F, "101", "NORM4_TOTAL"), "0") << "no forecast of the second tax";
}

TEST_F(GrantSheetRoad, TheRegionalNormativeIsFittedAndATaxWithoutLocalShareReplacesNothing) {
    TfrmZCFFPGrantList& F = Open();
    ASSERT_TRUE(F.IsWrelArmChecksEnabled());
    const std::string Text =
        F.GetCalcBook(F.GetSheetTemplateName("ARM_ADITIONALNORM"), "PARAM_ID=ARM_ADITIONALNORM", false);
    ASSERT_FALSE(Text.empty());
    // The fitted normative 0,7 of the first tax: 63840 of local revenue at
    // a local normative of 0,35 replace 127680 of the grant.
    const std::map<std::string, std::string> Row = RowValues(Xmlutils::LoadFromXML(Text), "101,4");
    EXPECT_EQ(Row.at("3"), "182400");
    EXPECT_EQ(Row.at("5"), "0.35");
    EXPECT_EQ(Row.at("6"), "63840");
    EXPECT_EQ(Row.at("13"), "283603668.79") << "the grant after the replacement";
    EXPECT_EQ(LineValue(F, "102", "NORM2_TOTAL"), "67445");
    EXPECT_EQ(LineValue(F, "102", "NORM1_TOTAL"), "0,7");
    // The second tax has no local normative: nothing of the grant is replaced.
    EXPECT_EQ(Row.at("19"), "0");
    EXPECT_EQ(LineValue(F, "101", "NORM4_TOTAL"), "0");
}

} // namespace
