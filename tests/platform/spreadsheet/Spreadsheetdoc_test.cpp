// The sheet editor as its openers use it: created as a child, handed the
// payload, computed without being shown, worked by the user and closed with
// or without taking the changes; and a calculation sheet of the engine held
// and edited as it came.

#include "platform/spreadsheet/Spreadsheetdoc.h"

#include "SheetFixture.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedSheetUser.h"

#include "platform/host/Kernel.h"
#include "platform/spreadsheet/SpreadsheetHost.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The module that opens sheets: it answers the sheet's callback and, on the
// result event, takes the sheet back into its lines as the sheet helper does.
class TSheetOpener : public TClientObject, public ISpreadSheetCallback {
public:
    // Not owned; the fixture sets it before an editor is opened, because the result event writes
    // through it.
    TLinesFixture* Lines = nullptr;
    std::vector<std::string> Events;
    std::string TakenBack;

    // The request is not looked at; the one answer fills %ED_NAME% in the caption rule.
    std::string GetCustomParams(const std::string&) override { return "ED_NAME=Расчет"; }
    std::string getCustomValues(int32_t, const std::string& FieldName) override {
        return FieldName == "RATE" ? "0,5" : std::string();
    }
    void setCustomValues(const std::string& FieldName, const std::string& Value) override {
        Events.push_back("set " + FieldName + "=" + Value);
    }

    // Logs the code and the sender's name first, so that Events shows this event ahead of the
    // "set" entries the synchronisation below adds. Codes other than hecResult are only logged,
    // which is how closing without taking leaves the lines alone.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant&, bool& Handled) override {
        Events.push_back(std::to_string(EventCode) + " " + Sender->Name());
        Handled = true;
        if (EventCode != hecResult)
            return;
        // The editor is looked up among the opener's children by the sender's name, so it must
        // still be registered when the event arrives.
        const ComPtr<IDocument> Editor = Get_Children(Sender->Name()).As<IDocument>();
        TakenBack = Editor->XMLData();
        const XmlElement Root = Xmlutils::LoadFromXML(TakenBack);
        // The text is already kept in TakenBack. Only a SPREADSHEET can be read into the lines; a
        // sheet with the root SHEET, as in the last test, stops here.
        if (Root.TagName() != "SPREADSHEET")
            return;
        TSpreadSheet Sheet(nullptr, true);
        Sheet.LoadFromXML(Root);
        // Passing itself as owner sends the extra section's values back through setCustomValues.
        Sheet.syncToDataSet(Lines->Lines.get(), this);
    }

protected:
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<ISpreadSheetCallback>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }
};

const char* const EditorName = "ZC_FFPGRANT:ARM_PART1_SUM";

class SpreadsheetdocTest : public ::testing::Test {
protected:
    ScriptedServer Server;
    TKernel Kernel;
    TLinesFixture Lines;
    ComPtr<TSheetOpener> Opener;

    void SetUp() override {
        // The classes must be known to the kernel before OpenEditor or CreateTopLevelObject asks
        // for them by name.
        SpreadsheetHost::RegisterHostClasses(Kernel);
        Kernel.RegisterClass("OPENER", [] { return ComPtr<IClientObject>(MakeComObject<TSheetOpener>()); });
        Opener = ComPtr<TSheetOpener>(dynamic_cast<TSheetOpener*>(Kernel.CreateTopLevelObject("OPENER", "").Get()));
        Opener->Lines = &Lines;
        // Only rows 1 and 2 get a value; the reply has none for the other three.
        Server.On().Name("FUNCTION").Action("calc_values").Reply(
            R"(<FUNCTION><FUNC NAME="FUNC_NAME_1"><ROW INDEX="1" VALUE="7"/><ROW INDEX="2" VALUE="8"/></FUNC></FUNCTION>)");
    }
    void TearDown() override {
        // Drops the fixture's own reference first, so that it does not hold the opener while the
        // kernel clears its objects.
        Opener = nullptr;
        Kernel.Clear();
    }

    // The payload the sheet helper hands over: a grant column that the server
    // fills, an amount, the result at the rate of the extra section.
    std::string Payload() const {
        TSSCoords Columns, Extra;
        Columns.Add(1, "Из функции").SetFunc("NAME=FUNC_NAME_1,CAPTION=Функция,ID=FUNC_ZCFFP_PLANINLINESUMS,"
                                             "\"PARAMS=NAME_ZC_VER=7,NAME_KD=10102010010000110\"");
        Columns.Add(2, "Часть 1|Сумма", "AMOUNT", "");
        // Here the rate is the first extra item, so it lies in B1 of БК. There is no row formula,
        // and the level-5 row is just 0 * 0.5 = 0.
        Columns.Add(3, "Часть 1|Результат", "=C1*$БК!$B$1", "RESULT", "").SetReadOnly(true);
        Extra.Add(0, false, "RATE").SetFunc("NAME=FUNC_NAME_2,CAPTION=Коэффициент,ID=FUNC_CUSTOM");
        TStringList Params;
        Columns.SaveToString(Params, "CELL_TEMPLATES");
        Extra.SaveToString(Params, "EXTRASECTION_TEMPLATES");
        // These entries travel in the same list as the two column descriptions; the list becomes
        // one comma text, which quotes items where needed.
        Params.Add("FACT_TABLE=ZC_FFPGRANT");
        Params.Add("CAPTION_RULE=%ED_NAME%: часть %FUND.PARTNO%");
        const XmlElement Root = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
        Xmlutils::AppendCDATA(Root.AppendElement("PARAMS"), Params.CommaText());
        Xmlutils::AppendCDATA(Root.AppendElement("DATASET"),
                              TSSSynchronizer::getDataSetAsString(*Lines.Lines, "ZC_BUDGET_ID"));
        // The sheet template brings only its name and key field; the columns come from PARAMS and
        // the rows from DATASET.
        const XmlElement Sheet = Root.AppendElement("SHEET").AppendElement("SPREADSHEET");
        Sheet.SetAttribute("NAME", "Шаблон частей");
        Sheet.SetAttribute("KEY_FIELDS", "ZC_BUDGET_ID");
        return Root.Xml();
    }

    // Setting the XML is what computes the sheet, so the callback and the scripted server must be
    // ready by then. The last argument of CreateObject is the call context, used by both the
    // caption and the function request.
    ComPtr<IDocument> OpenEditor(const char* Class = "SPREADSHEETDOC") {
        ComPtr<IDocument> Doc = Kernel.CreateObject(Class, Opener.Get(), EditorName, "FUND.PARTNO=1,FUND.ID=12");
        Doc->SetXMLData(Payload());
        return Doc;
    }
};

TEST_F(SpreadsheetdocTest, ComputesThePayloadWithoutBeingShown) {
    const ComPtr<IDocument> Doc = OpenEditor();
    const ComPtr<ISpreadSheetEditor> Editor = Spreadsheetdoc::EditorOf(Doc.Get());
    ASSERT_TRUE(Editor);
    EXPECT_FALSE(Editor->EditorShown());
    EXPECT_EQ(Editor->EditorCellText("Лист1", "B2"), "8");
    // 200 * 0.5 = 100, with the rate answered by the opener.
    EXPECT_EQ(Editor->EditorCellText("Лист1", "D2"), "100");
    EXPECT_EQ(Editor->EditorCaption(), "Расчет: часть 1");
    // The call context travels with the function request as the sheet's parameters.
    ASSERT_EQ(Server.RequestCount(), 1u);
    EXPECT_THAT(Server.LastRequest(), HasSubstr(R"(<PARAM NAME="FUND.PARTNO" VALUE="1"/><PARAM NAME="FUND.ID" VALUE="12"/>)"));
    EXPECT_THAT(Server.LastRequest(), HasSubstr(R"(<FUNC NAME="FUNC_NAME_1" ID="FUNC_ZCFFP_PLANINLINESUMS" CAPTION="Функция">)"
                                                R"(<PARAM NAME="NAME_ZC_VER" VALUE="7"/><PARAM NAME="NAME_KD" VALUE="10102010010000110"/></FUNC>)"));
    // The hidden computation is what a helper takes back at once.
    TSpreadSheet Sheet(nullptr, true);
    Sheet.LoadFromXML(Xmlutils::LoadFromXML(Doc->XMLData()));
    Sheet.syncToDataSet(Lines.Lines.get(), nullptr);
    EXPECT_THAT(Lines.Results(), ElementsAre("50", "100", "0", "20", "30"));
}

TEST_F(SpreadsheetdocTest, TheUserTypesAndTakesTheChanges) {
    // The returned pointer is released at the end of this line; the editor lives on as the
    // opener's child, and the scripted user finds it by name.
    OpenEditor()->Show();
    ScriptedSheetUser User(*Opener, EditorName);
    EXPECT_TRUE(User.Shown());
    User.Type("Лист1", "C1", "300");
    User.Type("БК", "B1", "0,1");
    EXPECT_EQ(User.Cell("Лист1", "D1"), "30");
    User.Close(true);

    // One result event, then the extra value the opener received while synchronising, in that
    // order.
    EXPECT_THAT(Opener->Events, ElementsAre("0 ZC_FFPGRANT:ARM_PART1_SUM", "set RATE=0,1"));
    // The typed 300 * 0.1 = 30, and the other rows at the new rate: 200 * 0.1 = 20, 0, 4 and 6.
    EXPECT_THAT(Lines.Results(), ElementsAre("30", "20", "0", "4", "6"));
    EXPECT_FALSE(User.Shown());
    // Released objects are processed here, and the name is looked up only after that.
    Clientobject::ProcessReleased();
    EXPECT_FALSE(Opener->Get_Children(EditorName)); // the child name went with the editor
}

TEST_F(SpreadsheetdocTest, ClosingWithoutTakingDropsWhatWasTyped) {
    const ComPtr<IDocument> Doc = OpenEditor();
    Doc->Show();
    const ComPtr<ISpreadSheetEditor> Editor = Spreadsheetdoc::EditorOf(Doc.Get());
    Editor->EditorEnterCell("Лист1", "C1", "300");
    Editor->EditorClose(false);

    EXPECT_THAT(Opener->Events, ElementsAre("1 ZC_FFPGRANT:ARM_PART1_SUM"));
    // Doc still holds the closed editor, so it can be asked: C1 is back at the data set's 100.
    EXPECT_EQ(Editor->EditorCellText("Лист1", "C1"), "100");
    // RESULT is still empty because the opener synchronises on the result event alone.
    EXPECT_THAT(Lines.Results(), ElementsAre("", "", "", "", ""));
    // U="1" marks a typed cell; none may be left in the text.
    EXPECT_EQ(Doc->XMLData().find("U=\"1\""), std::string::npos);
}

TEST_F(SpreadsheetdocTest, TheOpenerAsksForPrintDataAndARecalculation) {
    const ComPtr<IDocument> Doc = OpenEditor();
    const ComPtr<ISpreadSheetDocument> Sheet = ComPtr<IClientObject>(Doc.Get()).As<ISpreadSheetDocument>();
    ASSERT_TRUE(Sheet);
    const XmlElement Print = Xmlutils::LoadFromXML(Sheet->GetPrintData(true));
    ASSERT_TRUE(Print);
    EXPECT_EQ(Print.TagName(), "CALCTABLE");
    // The captions with a bar, such as Часть 1|Сумма, have two parts, and the header has two rows.
    EXPECT_EQ(Print.FirstChildElement("HEADER").GetAttribute("ROW_COUNT"), "2");
    EXPECT_EQ(Xmlutils::GetChildElements(Print.FirstChildElement("ROWS"), "ROW").size(), 6u);
    Sheet->ReCalculate();
    // One request from setting the XML and one from the recalculation.
    EXPECT_EQ(Server.RequestCount(), 2u);
}

TEST_F(SpreadsheetdocTest, ACalculationSheetOfTheEngineIsHeldAndEditedAsItCame) {
    const ComPtr<IDocument> Doc = Kernel.CreateObject("CELLDATADOC", Opener.Get(), "CCCONVERTER_FORM", "");
    // This document's cells are named by CC_GUID instead of by column and row, and the CELLS
    // element serves as the page name.
    Doc->SetXMLData(R"(<SHEET><CELLS><CELL CC_GUID="Z1" AMOUNT="10"/><CELL CC_GUID="Z2" AMOUNT="20" FORMULA="=Z1*2"/></CELLS></SHEET>)");
    const ComPtr<ISpreadSheetEditor> Editor = Spreadsheetdoc::EditorOf(Doc.Get());
    EXPECT_THAT(Editor->EditorPages(), ElementsAre("CELLS"));
    EXPECT_EQ(Editor->EditorCellText("CELLS", "Z2"), "20");
    EXPECT_EQ(Editor->EditorCellRefusal("CELLS", "Z2"), "Ячейка Z2 считается по формуле");
    EXPECT_EQ(Editor->EditorCellRefusal("CELLS", "Z9"), "Ячейки Z9 нет в расчетном листе");
    // Entered before the editor is shown: the editor interface works without a visible window.
    Editor->EditorEnterCell("CELLS", "Z1", "15");
    Doc->Show();
    Editor->EditorClose(true);
    EXPECT_THAT(Opener->Events, ElementsAre("0 CCCONVERTER_FORM"));
    // The typed amount replaces the attribute in place, and the cell keeps the form it came in.
    EXPECT_THAT(Opener->TakenBack, HasSubstr(R"(<CELL CC_GUID="Z1" AMOUNT="15"/>)"));
}

} // namespace
