// What the sheet helper asks the server: whether a sheet exists, the stored
// sheet, templates and their menu, the parent template; what a save carries;
// the link strings.

#include "Spreadsheet/SpreadSheetHelper.h"

#include "HelperFixture.h"
#include "support/ScriptedServer.h"

#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The same text names the editor slot in the host: the template test empties that slot through
// Set_Children with this key.
const char* const EditorName = "ZC_FFPGRANT:ARM_PART1_SUM";
// The expected requests below spell this link out in full, so a change here has to be repeated in
// each of those literals.
const char* const PartLink = "ZC_FFPGRANT=12;7;1;ARM_PART1_SUM";
// Travels as the child element of the read_templates_names request, next to an empty NAME.
const char* const PartContext = R"(<ZC_FFPGRANTLIST SHEETNAME="ARM_PART1_SUM"/>)";

// Member order matters: Helper is built from Host and Lines, so both must be declared before it,
// and they are then destroyed after it. Several tests open a second ScriptedServer inside a loop.
// That inner one receives the requests while it lives, and the fixture's Server takes over again
// once it is gone.
class SpreadSheetHelperServer : public ::testing::Test {
protected:
    ScriptedServer Server;
    THelperHost Host;
    THelperLines Lines;
    TSpreadSheetHelper Helper{Host.Owner.Get(), Lines.Lines.get(), EditorName};

    void SetUp() override { Helper.SetLink(PartLink); }

    static XmlElement Sheet(const std::string& Xml) { return Xmlutils::LoadFromXML(Xml); }
};

// A held sheet settles the question without a request, even when the answer is no: DELETED="1"
// gives false with zero requests. The server is asked only when nothing is held, and then only the
// text "1" counts as yes, so "true" is a no.
TEST_F(SpreadSheetHelperServer, ASheetExistsWhenHeldAndNotDeletedOrWhenTheServerHasOne) {
    struct Case {
        const char* Name;
        std::string Held;
        std::string Reply;
        bool Expected;
        size_t Requests;
    };
    const Case Cases[] = {
        {"held", R"(<SPREADSHEET NAME="Свой"/>)", "", true, 0},
        {"held, deleted in the editor", R"(<SPREADSHEET NAME="Свой" DELETED="1"/>)", "", false, 0},
        {"held, not deleted", R"(<SPREADSHEET NAME="Свой" DELETED="0"/>)", "", true, 0},
        {"on the server", "", R"(<SPREADSHEET HAS_CALCBOOK="1"/>)", true, 1},
        {"not on the server", "", R"(<SPREADSHEET HAS_CALCBOOK="0"/>)", false, 1},
        {"only exactly 1 says so", "", R"(<SPREADSHEET HAS_CALCBOOK="true"/>)", false, 1},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        ScriptedServer Answers;
        Answers.On().Action("has_calcbook").Reply(c.Reply);
        // A new helper for each case, so that a sheet held in an earlier row cannot answer for a
        // later one.
        TSpreadSheetHelper H(Host.Owner.Get(), Lines.Lines.get(), EditorName);
        H.SetLink(PartLink);
        // An empty Held means that no sheet is set, which is what forces the request.
        if (!c.Held.empty())
            H.SetCalcBook(Sheet(c.Held));
        EXPECT_EQ(H.HasCalcBook(), c.Expected);
        // ASSERT rather than EXPECT: it leaves the test on a mismatch, so LastRequest is not read
        // when no request was made.
        ASSERT_EQ(Answers.RequestCount(), c.Requests);
        if (c.Requests > 0) {
            EXPECT_EQ(Answers.LastRequest(), R"(<SPREADSHEET LINK="ZC_FFPGRANT=12;7;1;ARM_PART1_SUM" action="has_calcbook"/>)");
        }
    }
}

// Each entry is KIND=NAME in the order of the reply, and an entry with spaces is put in quotes
// while 0=Мой stays bare. The entry under 2 is not in the template list; it appears only when
// has_calcbook answers "1".
TEST_F(SpreadSheetHelperServer, TheTemplateMenuPutsTheCurrentTableFirst) {
    struct Case {
        const char* Name;
        bool OnServer;
        std::string Menu;
    };
    const Case Cases[] = {
        {"with a sheet", true, "\"2=Текущая расчетная таблица\",\"1=Шаблон зелькор расчет части фонда\",0=Мой"},
        {"without one", false, "\"1=Шаблон зелькор расчет части фонда\",0=Мой"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        ScriptedServer Answers;
        Answers.On().Action("read_templates_names").Reply(
            R"(<SPREADSHEET><TEMPLATE KIND="1" NAME="Шаблон зелькор расчет части фонда"/><TEMPLATE KIND="0" NAME="Мой"/></SPREADSHEET>)");
        Answers.On().Action("has_calcbook").Reply(c.OnServer ? R"(<SPREADSHEET HAS_CALCBOOK="1"/>)"
                                                             : R"(<SPREADSHEET HAS_CALCBOOK="0"/>)");
        // The fixture's Helper serves both cases, yet each case expects both requests, so neither
        // the names nor the has_calcbook answer may be kept from one call to the next.
        EXPECT_EQ(Helper.GetMenuTemplates(PartContext), c.Menu);
        Answers.ExpectRequests({R"(<SPREADSHEET action="read_templates_names" NAME=""><ZC_FFPGRANTLIST SHEETNAME="ARM_PART1_SUM"/></SPREADSHEET>)",
                                R"(<SPREADSHEET LINK="ZC_FFPGRANT=12;7;1;ARM_PART1_SUM" action="has_calcbook"/>)"});
    }
}

// The name must match exactly, case included: "Шаблон частей" is standard and "шаблон частей" is
// not. Kinds 0 and 2 do not qualify.
TEST_F(SpreadSheetHelperServer, AStandardTemplateIsOneListedUnderKindOne) {
    Server.On().Action("read_templates_names").Reply(
        R"(<SPREADSHEET><TEMPLATE KIND="1" NAME="Шаблон частей"/><TEMPLATE KIND="0" NAME="Мой"/>)"
        R"(<TEMPLATE KIND="2" NAME="Текущая"/></SPREADSHEET>)");
    // With a sheet on the server the menu also offers "Текущая расчетная таблица"; the fourth case
    // shows that this name is still not a standard template.
    Server.On().Action("has_calcbook").Reply(R"(<SPREADSHEET HAS_CALCBOOK="1"/>)");
    struct Case {
        const char* Name;
        bool Standard;
    };
    const Case Cases[] = {{"Шаблон частей", true}, {"Мой", false}, {"Текущая", false},
                          {"Текущая расчетная таблица", false}, {"шаблон частей", false}};
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Helper.IsStdTemplate(c.Name, PartContext), c.Standard);
    }
    // Drops the requests recorded by the loop, so the zero below speaks for the empty name alone,
    // which is answered without the server.
    Server.Clear();
    EXPECT_FALSE(Helper.IsStdTemplate("", PartContext));
    EXPECT_EQ(Server.RequestCount(), 0u);
}

// CalcBook fetches the sheet on first use. A bare <SPREADSHEET/> counts as no sheet, just like an
// empty answer. Template mode changes only the result, which gets no LINK; the request carries the
// link either way.
TEST_F(SpreadSheetHelperServer, TheHeldSheetIsReadByLinkAndCarriesTheLink) {
    struct Case {
        const char* Name;
        std::string Reply;
        bool Template;
        std::string Held;
    };
    const Case Cases[] = {
        {"none on the server", "<SPREADSHEET/>", false, ""},
        {"an empty answer", "", false, ""},
        {"the stored sheet, stamped", R"(<SPREADSHEET ID="40" VERSION="2" NAME="Лист"/>)", false,
         R"(<SPREADSHEET ID="40" VERSION="2" NAME="Лист" LINK="ZC_FFPGRANT=12;7;1;ARM_PART1_SUM"/>)"},
        {"a template is not stamped", R"(<SPREADSHEET ID="40" NAME="Шаблон"/>)", true,
         R"(<SPREADSHEET ID="40" NAME="Шаблон"/>)"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        ScriptedServer Answers;
        Answers.On().Action("read_by_link_simple").Reply(c.Reply);
        TSpreadSheetHelper H(Host.Owner.Get(), Lines.Lines.get(), EditorName);
        H.SetLink(PartLink);
        H.SetTemplateMode(c.Template);
        EXPECT_EQ(H.CalcBook().Xml(), c.Held);
        // A single request is expected for this line and the one above together, so asking whether
        // a sheet is held sends nothing, even after a read that found none.
        EXPECT_EQ(H.HasLocalCalcBook(), !c.Held.empty());
        Answers.ExpectRequests({R"(<SPREADSHEET LINK="ZC_FFPGRANT=12;7;1;ARM_PART1_SUM" action="read_by_link_simple"/>)"});
    }
    // Every read stamps the link as it is now, without asking again.
    Server.On().Action("read_by_link_simple").Reply(R"(<SPREADSHEET NAME="Лист"/>)");
    // This call makes the one request. The key 7 then becomes 8 in the link, and the next read
    // returns the same held sheet with the new link on it.
    Helper.GetCalcBook();
    Helper.SetLink("ZC_FFPGRANT=12;8;1;ARM_PART1_SUM");
    EXPECT_EQ(Helper.GetCalcBook().GetAttribute("LINK"), "ZC_FFPGRANT=12;8;1;ARM_PART1_SUM");
    EXPECT_EQ(Server.RequestCount(), 1u);
    // The text comes back as the server sent it, without the LINK stamp.
    EXPECT_EQ(Helper.GetLinkByServer(), R"(<SPREADSHEET NAME="Лист"/>)");
}

// Saving must not fetch: with nothing held, CALCTABLES stays empty and no request goes out, unlike
// GetCalcBook, which would read the sheet. A sheet marked deleted is still written, with its mark
// and the link.
TEST_F(SpreadSheetHelperServer, ASaveCarriesTheHeldSheetsOnly) {
    const XmlElement Save = Xmlutils::CreateDocumentWithRoot("ZC_FFPGRANT");
    const XmlElement Tables = Save.AppendElement("CALCTABLES");
    Helper.AddToCalcTables(Tables);
    EXPECT_EQ(Save.Xml(), "<ZC_FFPGRANT><CALCTABLES/></ZC_FFPGRANT>");
    EXPECT_EQ(Server.RequestCount(), 0u);

    Helper.SetCalcBook(Sheet(R"(<SPREADSHEET NAME="Лист" DELETED="1"/>)"));
    // Tables refers to the node inside Save, so what is added here shows up in Save.Xml().
    Helper.AddToCalcTables(Tables);
    EXPECT_EQ(Save.Xml(), R"(<ZC_FFPGRANT><CALCTABLES><SPREADSHEET NAME="Лист" DELETED="1" )"
                          R"(LINK="ZC_FFPGRANT=12;7;1;ARM_PART1_SUM"/></CALCTABLES></ZC_FFPGRANT>)");
    Helper.ClearChanges();
    EXPECT_FALSE(Helper.HasLocalCalcBook());
    // An empty element is refused with an exception; ClearChanges is the way to drop the held
    // sheet.
    EXPECT_THROW(Helper.SetCalcBook(XmlElement()), Exception);
}

// The sheet handed to the editor loses its ID in both modes. For a document the 283 moves to
// PARENT_TEMPLATE_ID in PARAMS; in template mode TEMPLATE_MODE=1 stands there instead.
TEST_F(SpreadSheetHelperServer, ATemplateRemembersWhereTheSheetCameFrom) {
    struct Case {
        const char* Name;
        bool Template;
        std::string Params;
    };
    const Case Cases[] = {
        {"a document's sheet keeps the template's identifier", false, "FACT_TABLE=ZC_FFPGRANT,PARENT_TEMPLATE_ID=283"},
        {"a template being edited keeps none", true, "FACT_TABLE=ZC_FFPGRANT,TEMPLATE_MODE=1"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        ScriptedServer Answers;
        Answers.On().Action("read_template").Reply(
            R"(<SPREADSHEET ID="283" NAME="Шаблон частей" PARENTTEMPLATE="Общий" KEY_FIELDS="ZC_BUDGET_ID"/>)");
        auto& Editors = Host.UseRecordingEditor();
        TSpreadSheetHelper H(Host.Owner.Get(), Lines.Lines.get(), EditorName);
        H.SetTemplateMode(c.Template);
        H.SetFactTable("ZC_FFPGRANT");
        H.XLEdit("Шаблон частей", "", false, "");
        // Given.back() is the last XML passed to the newest editor; its PARAMS and SHEET children
        // are checked separately.
        const XmlElement Payload = Xmlutils::LoadFromXML(Editors.back()->Given.back());
        EXPECT_EQ(Payload.FirstChildElement("PARAMS").Text(), c.Params);
        EXPECT_EQ(Payload.FirstChildElement("SHEET").FirstChildElement().Xml(),
                  R"(<SPREADSHEET NAME="Шаблон частей" PARENTTEMPLATE="Общий" KEY_FIELDS="ZC_BUDGET_ID"/>)");
        // The template's own PARENTTEMPLATE wins over its name. Without that attribute the name
        // itself is the parent, as the next test shows.
        EXPECT_EQ(H.getParentTemplate(), "Общий");
        Answers.ExpectRequests({R"(<SPREADSHEET NAME="Шаблон частей" action="read_template"/>)"});
        // Host is shared by both cases, so the slot is emptied before the next helper opens an
        // editor under the same name.
        Host.Owner->Set_Children(EditorName, nullptr);
    }
}

// A failed read_template also discards what the earlier successful one left behind. The three
// requests are the good read, the failed read and one get_parenttemplate, whose answer is then
// remembered.
TEST_F(SpreadSheetHelperServer, AFailedTemplateLeavesNoWorkingCopyAndNoParent) {
    // Once limits this reply to the first read; the second read_template falls through to the
    // failure scripted next.
    Server.On().Action("read_template").Once().Reply(R"(<SPREADSHEET ID="283" NAME="Шаблон частей"/>)");
    Server.On().Action("read_template").Fail("0404 Шаблон расчетной таблицы \"Нет\" не найден");
    Server.On().Action("get_parenttemplate").Reply(R"(<SPREADSHEET PARENTTEMPLATE="С сервера"/>)");
    Helper.GetTemplateByServer("Шаблон частей");
    EXPECT_EQ(Helper.getParentTemplate(), "Шаблон частей");
    EXPECT_THROW(Helper.GetTemplateByServer("Нет"), ENError);
    EXPECT_EQ(Helper.getKeyFields(), "");
    // Not known any more: the server is asked, once.
    EXPECT_EQ(Helper.getParentTemplate(), "С сервера");
    EXPECT_EQ(Helper.getParentTemplate(), "С сервера");
    EXPECT_EQ(Server.LastRequest(), R"(<SPREADSHEET LINK="ZC_FFPGRANT=12;7;1;ARM_PART1_SUM" action="get_parenttemplate"/>)");
    EXPECT_EQ(Server.RequestCount(), 3u);
}

// The opposite of a failed template read: here the error reaches the caller but the sheet set
// before it stays, and its key fields can still be read.
TEST_F(SpreadSheetHelperServer, AFailedReadByLinkKeepsTheWorkingCopy) {
    Server.On().Action("read_by_link").Fail("0500 Ошибка сервера приложений");
    Helper.SetCalcBook(Sheet(R"(<SPREADSHEET NAME="Свой" KEY_FIELDS="ZC_BUDGET_ID"/>)"));
    EXPECT_THROW(Helper.RefreshCalcBookByServer(""), ENError);
    EXPECT_EQ(Helper.getKeyFields(), "ZC_BUDGET_ID");
    Server.ExpectRequests({R"(<SPREADSHEET LINK="ZC_FFPGRANT=12;7;1;ARM_PART1_SUM" NAME="" action="read_by_link"/>)"});
}

TEST_F(SpreadSheetHelperServer, TheOpenSheetIsCalculatedAgainOnRequest) {
    Server.On().Name("FUNCTION").Action("calc_values").Reply(
        R"(<FUNCTION><FUNC NAME="FUNC_NAME_1"><ROW INDEX="1" VALUE="250"/></FUNC></FUNCTION>)");
    Helper.ReCalculate(); // nothing open: nothing asked
    EXPECT_EQ(Server.RequestCount(), 0u);
    Helper.SetFactTable("ZC_FFPGRANT");
    // The sheet is set beforehand, so opening it needs no read, and its FUNC cell gives the
    // calculation something to ask for. The single request after XLEdit is therefore calc_values.
    Helper.SetCalcBook(Sheet(R"(<SPREADSHEET KEY_FIELDS="ZC_BUDGET_ID"><CELL_TEMPLATES>)"
                             R"(<COORD COLUMN="1" CAPTION="Консолидированный" FUNC="NAME=FUNC_NAME_1,ID=FUNC_PL_BUDGLEVEL_CHILDREN"/>)"
                             R"(</CELL_TEMPLATES></SPREADSHEET>)"));
    Helper.XLEdit("", "", false, "");
    EXPECT_EQ(Server.RequestCount(), 1u);
    Helper.ReCalculate();
    EXPECT_EQ(Server.RequestCount(), 2u);
    // There are just two requests, so this compares the recalculation with the one made on
    // opening: they must be identical.
    EXPECT_EQ(Server.LastRequest(), Server.Requests().front());
}

// MakeLink turns the owner into upper case and joins the keys with semicolons. An empty key keeps
// its place, as in "1;;INP", so the later keys do not shift. DocumentLink writes %DOCUMENT_ID% in
// place of an identifier of 0.
TEST(SpreadSheetHelperLinks, LinksNameTheOwnerAndItsKeys) {
    struct Case {
        std::string Link, Expected;
    };
    const Case Cases[] = {
        {SpreadSheetHelper::MakeLink("ZC_FFPGRANT", {"12", "7", "1", "ARM_PART2_SUM"}), "ZC_FFPGRANT=12;7;1;ARM_PART2_SUM"},
        {SpreadSheetHelper::MakeLink("zc_ffpgrant", {"", "7", "1", "BUDGPROVISION"}), "ZC_FFPGRANT=;7;1;BUDGPROVISION"},
        {SpreadSheetHelper::MakeLink("ZCPARAMVAL", {"2", "15", "3", "1", "7"}), "ZCPARAMVAL=2;15;3;1;7"},
        {SpreadSheetHelper::MakeLink("ZCPARAMVAL", {"2", "15", "3", "1", "", "INP"}), "ZCPARAMVAL=2;15;3;1;;INP"},
        {SpreadSheetHelper::MakeLink("ZCPARAMVAL", {"5", "15", "3", "1", "8", "4", "7"}), "ZCPARAMVAL=5;15;3;1;8;4;7"},
        {SpreadSheetHelper::DocumentLink("ZC_SUBSIDYFSSR", 304), "ZC_SUBSIDYFSSR=304"},
        {SpreadSheetHelper::DocumentLink("ZC_SUBVENTIONFK", 0), "ZC_SUBVENTIONFK=%DOCUMENT_ID%"},
    };
    for (const Case& c : Cases)
        EXPECT_EQ(c.Link, c.Expected);
}

} // namespace
