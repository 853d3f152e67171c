// A user's session against the embedded server and its example seed: the
// grant workstation's part sheet is started from the seeded standard
// template, worked in the editor, taken back into the lines, saved with the
// grant record and opened again from the server.

#include "Spreadsheet/SpreadSheetHelper.h"

#include "HelperFixture.h"
#include "support/ScriptedSheetUser.h"
#include "support/ScriptedUser.h"

#include "platform/rtl/Classes.h"
#include "platform/server/ServerChannel.h"
#include "platform/spreadsheet/Sscoord_object.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using ::testing::ElementsAre;

namespace {

const char* const EditorName = "ZC_FFPGRANT:ARM_PART1_SUM";

class SpreadSheetHelperSession : public ::testing::Test {
protected:
    std::shared_ptr<TAppServer> Server = std::make_shared<TAppServer>(":memory:");
    ScopedServerChannel Installed{Server};
    ScriptedUser User;
    THelperHost Host;
    THelperLines Lines;
    TSpreadSheetHelper Helper{Host.Owner.Get(), Lines.Lines.get(), EditorName};

    void SetUp() override {
        Server->LoadSeed(std::string(ZELCOR_EXAMPLES) + "/seed");
        Host.Owner->Helper = &Helper;
        Host.Owner->Values["PARTLEVELLING1"] = "0,5";
        Helper.SetLink(SpreadSheetHelper::MakeLink("ZC_FFPGRANT", {"161", "151", "1", "ARM_PART1_SUM"}));
    }

    // The part's columns as the workstation describes them: the budget, the
    // shortfall the user types and the grant at the sheet's levelling criterion.
    static std::string CellTemplates() {
        TSSCoords Columns, Extra;
        Columns.Add(0, "Бюджет", true, "ZCBudget_LU", "").SetHideFooter(true);
        Columns.Add(2, "Часть 1|Объем недостающих средств до выравнивания", "AMOUNT", "");
        Columns.Add(3, "Часть 1|Дотации", "=C1*$БК!$B$1", "RESULT", "").SetReadOnly(true);
        Extra.Add(0, false, "PARTLEVELLING1").SetFunc("NAME=FUNC_NAME_1,\"CAPTION=Критерий выравнивания\",ID=FUNC_CUSTOM");
        TStringList Params;
        Columns.SaveToString(Params, "CELL_TEMPLATES");
        Extra.SaveToString(Params, "EXTRASECTION_TEMPLATES");
        return Params.CommaText();
    }
};

TEST_F(SpreadSheetHelperSession, APartSheetFromTheStandardTemplateIsWorkedSavedAndOpenedAgain) {
    // The standard template the workstation reads from its system parameter.
    const std::vector<XmlElement> Key =
        Server->ListRecords("SYSPARAM", {{"NAME", "customcalc.templates.zc.zcffpgrant.parts"}});
    ASSERT_EQ(Key.size(), 1u);
    const std::string Template = Key.front().GetAttribute("VALUE");
    ASSERT_EQ(Template, "Шаблон зелькор расчет части фонда");
    const std::string Context = R"(<ZC_FFPGRANTLIST SHEETNAME="ARM_PART1_SUM"/>)";
    EXPECT_FALSE(Helper.HasCalcBook());
    EXPECT_EQ(Helper.GetMenuTemplates(Context), "\"1=Шаблон зелькор расчет части фонда\"");
    ASSERT_TRUE(Helper.IsStdTemplate(Template, Context));

    // Opened for the user on the template, with the part's call context.
    Helper.SetFactTable("ZC_FFPGRANT");
    ASSERT_TRUE(Helper.XLEdit(Template, CellTemplates(), true, "FUND.PARTNO=1,FUND.ID=161,FUND.ZCVER=151,FUND.PERIOD=1"));
    {
        ScriptedSheetUser Sheet(*Host.Owner, EditorName);
        EXPECT_TRUE(Sheet.Shown());
        EXPECT_EQ(Sheet.Editor().EditorCaption(), "Часть 1: расчет дотаций");
        EXPECT_EQ(Sheet.Cell("Лист1", "A2"), "Каменский район");
        EXPECT_EQ(Sheet.Cell("Лист1", "D2"), "100");
        Sheet.Type("Лист1", "C2", "300");
        Sheet.Type("БК", "B1", "0,1");
        EXPECT_EQ(Sheet.Cell("Лист1", "D2"), "30");
        Sheet.Close(true);
    }
    Clientobject::ProcessReleased();

    // Taken back into the lines; the sheet is held until the save.
    EXPECT_THAT(Host.Owner->Events, ElementsAre("0 ZC_FFPGRANT:ARM_PART1_SUM"));
    EXPECT_THAT(Lines.Column("RESULT"), ElementsAre("10", "30", "4"));
    EXPECT_THAT(Host.Owner->Written, ElementsAre("PARTLEVELLING1=0,1"));
    ASSERT_TRUE(Helper.HasLocalCalcBook());
    EXPECT_FALSE(Helper.GetOpenedSpreadSheet());

    // Saved with the grant record: the server keeps the sheet under its link.
    if (!Server->HasReference("ZC_FFPGRANT"))
        Server->RegisterReference("ZC_FFPGRANT");
    const XmlElement Save = Xmlutils::CreateDocumentWithRoot("REFERENCE");
    Save.SetAttributes({{"ref_name", "ZC_FFPGRANT"}, {"action", "perform"}});
    const XmlElement Grant = Save.AppendElement("ZC_FFPGRANT");
    Grant.SetAttributes({{"ID", ""}, {"ZC_FUND_ID", "161"}, {"ZC_VER_ID", "151"}, {"PERIOD", "1"}});
    Helper.AddToCalcTables(Grant.AppendElement("CALCTABLES"));
    Server->Execute(Save.Xml());
    Helper.ClearChanges();
    EXPECT_FALSE(Helper.HasLocalCalcBook());
    EXPECT_TRUE(Helper.HasCalcBook());
    EXPECT_EQ(Helper.getParentTemplate(), Template);

    // The menu now offers the current table, which opens from the server as it was left.
    EXPECT_EQ(Helper.GetMenuTemplates(Context),
              "\"2=Текущая расчетная таблица\",\"1=Шаблон зелькор расчет части фонда\"");
    ASSERT_TRUE(Helper.XLEdit("", CellTemplates(), true, "FUND.PARTNO=1"));
    {
        ScriptedSheetUser Sheet(*Host.Owner, EditorName);
        EXPECT_EQ(Sheet.Cell("Лист1", "C2"), "300");
        EXPECT_EQ(Sheet.Cell("БК", "B1"), "0,1");
        Sheet.Close(false);
    }
    EXPECT_THAT(Host.Owner->Events, ElementsAre("0 ZC_FFPGRANT:ARM_PART1_SUM", "1 ZC_FFPGRANT:ARM_PART1_SUM"));
    EXPECT_FALSE(Helper.HasLocalCalcBook());
    const XmlElement Stored = Xmlutils::LoadFromXML(Helper.GetLinkByServer());
    EXPECT_EQ(Stored.GetAttribute("NAME"), Template);
    EXPECT_EQ(Stored.GetAttribute("LINK"), "ZC_FFPGRANT=161;151;1;ARM_PART1_SUM");
    TStringList Params;
    Params.SetCommaText(Stored.FirstChildElement("PARAMS").Text());
    EXPECT_EQ(Params.Values("FACT_TABLE"), "ZC_FFPGRANT");
    EXPECT_EQ(Params.Values("PARENT_TEMPLATE_ID"), "222");
}

} // namespace
