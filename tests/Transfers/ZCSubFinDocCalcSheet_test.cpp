// The financing documents' calculation sheet: the link, the document head
// the sheet asks for, the template picker, the standard templates, the
// hidden calculation of the conversion interface, and the sheet editor's
// answers under the document's status.

#include "SubFinDocTestKit.h"

#include "Transfers/ZCSubFinDocDocument_Object.h"
#include "Transfers/ZCSubventionFKDocument_Form.h"
#include "platform/spreadsheet/SpreadsheetHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace SubFinDocTestKit;
using ::testing::ElementsAre;

std::string FixtureXML() {
    return SubventionXML();
}

// The tests expect the fund dimension to lose its VALUE part when this record is loaded, where the
// full fixture yields VALUE=162.
std::string FixtureWithoutFund() {
    return SubventionWith({{"ZC_FUND_ID", ""}});
}

// Needed before a test that expects the sheet action to open a picker, a menu or an editor. The
// conversion tests run without it, so a hidden calculation is expected to work while this
// parameter is not set.
void EnableSheets() {
    SysDM().SetSysParam("customcalc.enabled", "1");
}

// The sheet helper of the tests: records what the editor asks of it. The
// editor it opens is a real sheet editor under the document's object (so
// that releasing it shows); taking the sheet back makes Sheet the local one.
class TRecordingSheetHelper : public TSpreadSheetHelper {
public:
    // AObj is kept a second time in FObj because XLEdit creates the editor under it. The log is
    // borrowed from the test and has to outlive the helper.
    TRecordingSheetHelper(IClientObject* AObj, TDataSet* ADataSet, const std::string& ObjName,
                          std::vector<std::string>* ALog)
        : TSpreadSheetHelper(AObj, ADataSet, ObjName), Log(ALog), FObj(AObj) {}

    // The entry is written before the editor exists and includes the link and fact table as they
    // stand at that moment. A link set too late would therefore show up as a wrong "link=" part.
    ComPtr<IDocument> XLEdit(const std::string& ATemplateName, const std::string& AXLEditParams,
                             bool AShow, const std::string& ACallContextParams) override {
        Log->push_back("XLEdit " + ATemplateName + " [" + AXLEditParams + "] " +
                       (AShow ? "shown" : "hidden") + " context=" + ACallContextParams +
                       " link=" + Link() + " fact=" + FactTable());
        // The editor becomes a child of the document under ObjName(), and the tests find it again
        // with Get_Children("ZC_SUBVENTIONFK").
        return FObj->Kernel().CreateObject("SPREADSHEETDOC", FObj, ObjName(), "");
    }
    // A null CalcBook means that the editor's own sheet is taken, here the text in Sheet. A given
    // element is stored as it came. The log keeps the two apart as "XLEditClosed editor" and
    // "XLEditClosed" followed by the XML.
    void XLEditClosed(const XmlElement& CalcBook) override {
        Log->push_back(CalcBook ? "XLEditClosed " + CalcBook.Xml() : "XLEditClosed editor");
        SetCalcBook(CalcBook ? CalcBook : Xmlutils::LoadFromXML(Sheet));
    }

    std::vector<std::string>* Log;
    // The default has neither columns nor rows, so its converted form has no cells. A test that
    // needs cells assigns another sheet before it asks for the calculation.
    std::string Sheet = R"(<SPREADSHEET NAME="Расчет субвенции"/>)";

private:
    IClientObject* FObj;
};

// The subvention editor over the recording helper; the link is logged too.
class TRecordingSubventionEditor : public TfrmZCSubventionFKDocument {
public:
    using TfrmZCSubventionFKDocument::TfrmZCSubventionFKDocument;
    // Static because the kernel creates the document through a factory without arguments, which
    // leaves no way to hand a log to the form. It must be set before a document opens, since Init
    // copies the pointer into the helper and SetCalcSheetLink dereferences it.
    static inline std::vector<std::string>* Log = nullptr;

    using TfrmZCSubventionFKDocument::Init;
    // The inherited Init goes first because the helper is built from GetObj() and the lines'
    // dataset. Assigning SSHelper afterwards makes the recording helper the one that remains in
    // use.
    void Init(const std::string& AProsessorName, IClientObject* AObj, int ClassNum) override {
        TfrmZCSubventionFKDocument::Init(AProsessorName, AObj, ClassNum);
        SSHelper = std::make_unique<TRecordingSheetHelper>(GetObj(), frLines->cdsLines,
                                                           "ZC_SUBVENTIONFK", Log);
    }
    // The link is logged after the inherited call, so the entry shows the value just computed. Its
    // place in the log proves that the link was set before the sheet was opened or taken back.
    void SetCalcSheetLink(TSpreadSheetHelper* Sheet) override {
        TfrmZCSubventionFKDocument::SetCalcSheetLink(Sheet);
        Log->push_back("SetCalcSheetLink " + Sheet->Link());
    }
    // The cast is unchecked and relies on Init having put the recording helper into SSHelper.
    TRecordingSheetHelper& Helper() { return static_cast<TRecordingSheetHelper&>(*SSHelper); }
};

class TRecordingSubvention : public TZCSubventionFKDocument {
protected:
    // Calls TStdDocument's version directly and so bypasses the one of TZCSubventionFKDocument,
    // because the form created here has to be the recording one. The class number 121 is also the
    // DOCUMENTCLASS_ID used by the status test at the end.
    void InternalInit() override {
        TStdDocument::InternalInit();
        CreateForm<TRecordingSubventionEditor>()->Init("ZC_SUBVENTIONFK", ClientObject(), 121);
    }
};

// The host's template picker as the tests see it: every showing is noted
// with the picker's parameters; its choice is the template "Распределение".
class TTemplatePickerDouble : public TStdReferenceObject {
public:
    // Static because the kernel creates the picker itself. The list outlives a test and therefore
    // has to be cleared in SetUp.
    static inline std::vector<std::string> Shown;
    void Show() override { Shown.push_back(Params()); }
    // Fields other than NAME answer null. The name returned here is the one expected later in the
    // helper's "XLEdit" entry.
    Variant Get_FieldValues(const std::string& FieldName) override {
        return FieldName == "NAME" ? Variant(std::string("Распределение")) : Variant::MakeNull();
    }
};

class CalcSheetTest : public FinancingTest {
protected:
    void SetUp() override {
        FinancingTest::SetUp();
        SpreadsheetHost::RegisterHostClasses(Kernel);
        // The static pointer is set anew for every test, because the log of the previous fixture
        // object is gone by then.
        TRecordingSubventionEditor::Log = &Log;
        TTemplatePickerDouble::Shown.clear();
        Kernel.RegisterClass("RECORDING_SUBVENTION", [] {
            return ComPtr<IClientObject>(MakeComObject<TRecordingSubvention>());
        });
        Kernel.RegisterClass(
            "SP_DOC_TEMPLATE",
            [] { return ComPtr<IClientObject>(MakeComObject<TTemplatePickerDouble>()); },
            kkReference);
    }

    // A cast to a reference throws std::bad_cast when the opened form is of another class, so a
    // wrong registration stops the test here.
    TRecordingSubventionEditor& OpenRecording(const std::string& Xml) {
        return dynamic_cast<TRecordingSubventionEditor&>(OpenDocument("RECORDING_SUBVENTION", Xml));
    }

    // Tests that compare entries by position clear the log after their preparation, so that
    // entries from opening the document do not shift the positions.
    std::vector<std::string> Log;
};

TEST_F(CalcSheetTest, SheetLinkNamesTheDocumentOrItsPlaceholder) {
    struct Case {
        const char* name;
        const char* kind;
        std::string xml;
        std::string link;
    };
    // An empty xml opens a new document, which has no ID yet, so the link holds the placeholder
    // %DOCUMENT_ID%. A record with ID="15" gives "ZC_SUBSIDYFSSR=15" instead.
    const Case cases[] = {
        {"a new subsidy", "ZCSubsidyFSSRDocument", "", "ZC_SUBSIDYFSSR=%DOCUMENT_ID%"},
        {"a stored subsidy", "ZCSubsidyFSSRDocument",
         R"(<ZC_SUBSIDYFSSR ID="15" DISPSTATUS_ID="0" ESTIMATE_ID="191"/>)", "ZC_SUBSIDYFSSR=15"},
        {"a stored subvention", "ZCSubventionFKDocument", FixtureXML(), "ZC_SUBVENTIONFK=251"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCSubFinDocDocument& F = OpenDocument(c.kind, c.xml);
        // No object or dataset is needed, because the test merely sets the link and reads it back.
        TSpreadSheetHelper Sheet(nullptr, nullptr, "x");
        F.SetCalcSheetLink(&Sheet);
        EXPECT_EQ(Sheet.Link(), c.link);
        ASSERT_TRUE(F.GetSSHelper());
        EXPECT_EQ(F.GetSSHelper()->ObjName(), std::string(c.kind) == "ZCSubsidyFSSRDocument"
                                                  ? "ZC_SUBSIDYFSSR"
                                                  : "ZC_SUBVENTIONFK");
    }
}

TEST_F(CalcSheetTest, DocumentHeadAnswersTheSheetsCustomParameters) {
    struct Case {
        const char* name;
        const char* kind;
        std::string params;
        std::string head;
    };
    // In a request the left side is the name used in the answer and the right side is the
    // attribute to read: N=DOC_NUMBER becomes N=1. ED_NAME is appended with the kind's default
    // unless the request names it. A pair containing a space is quoted as a whole, which is why
    // the two default names are written differently.
    const Case cases[] = {
        {"a subsidy's fund and its default name", "ZCSubsidyFSSRDocument", "FUND=ZC_FUND_ID",
         "FUND=162,ED_NAME=субсидия"},
        {"a subvention's default name", "ZCSubventionFKDocument", "N=DOC_NUMBER",
         "N=1,\"ED_NAME=субвенция ФК\""},
        {"a named ED_NAME reads its attribute", "ZCSubsidyFSSRDocument", "ED_NAME=REMARK",
         "\"ED_NAME=Субвенции на переданные полномочия\""},
        {"a missing attribute keeps its name", "ZCSubsidyFSSRDocument", "X=NO_SUCH",
         "X=,ED_NAME=субсидия"},
        {"pairs with an empty side are skipped", "ZCSubsidyFSSRDocument",
         "=DOC_NUMBER,Y=", "ED_NAME=субсидия"},
        {"looked-up values", "ZCSubsidyFSSRDocument",
         "B=BUDGET_ID,F=ZC_FUND_ID_CAPTION,V=ZC_VER_ID_CAPTION",
         "B=1,\"F=Фонд компенсаций\",\"V=Версия 2025\",ED_NAME=субсидия"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The subsidy cases load the subvention record too, so FUND=162 comes from the same
        // fixture and just the default ED_NAME depends on the kind.
        OpenDocument(c.kind, FixtureXML());
        const ComPtr<ISpreadSheetCallback> Callback =
            ComPtr<IClientObject>(Doc.Get()).As<ISpreadSheetCallback>();
        ASSERT_TRUE(Callback);
        EXPECT_EQ(Callback->GetCustomParams(c.params), c.head);
        EXPECT_EQ(Callback->getCustomValues(1, "AMOUNT"), "");
        EXPECT_EQ(Callback->getCustomValues(0, "ZC_FUND_ID"), "");
        // The whole record is compared before and after, so a value handed in by the sheet must
        // leave no trace anywhere in the document.
        const std::string Before = Doc->XMLData();
        Callback->setCustomValues("AMOUNT", "5");
        EXPECT_EQ(Doc->XMLData(), Before);
    }
}

TEST_F(CalcSheetTest, TemplatePickerAsksForTheKindsCategoriesAndIsShownAgain) {
    struct Case {
        const char* name;
        const char* kind;
        std::string params;
    };
    // A financing class that is neither subvention nor subsidy shows the fallback: category 401
    // alone, without 407 or 408.
    Kernel.RegisterClass("OTHER_FINANCING", [] {
        return ComPtr<IClientObject>(MakeComObject<TTestFinancingDocument<130>>());
    });
    EnableSheets();
    const Case cases[] = {
        {"subvention", "ZCSubventionFKDocument", "SUBSYSTYPE=4, \"VIEW_CATEGORIES=401,407\""},
        {"subsidy", "ZCSubsidyFSSRDocument", "SUBSYSTYPE=4, \"VIEW_CATEGORIES=401,408\""},
        {"another class", "OTHER_FINANCING", "SUBSYSTYPE=4, \"VIEW_CATEGORIES=401\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is static and would otherwise carry the showings of the previous case into this
        // one.
        TTemplatePickerDouble::Shown.clear();
        TfrmZCSubFinDocDocument& F = OpenDocument(c.kind, "");
        TMenuItem AllTemplates(nullptr);
        // The tag -1 marks the entry that leads to the picker instead of to a named template.
        AllTemplates.SetTag(-1);
        F.actXLEditExecute(&AllTemplates);
        // The second run must show the picker again with the same parameters although the first
        // one is still a child of the document, hence two equal entries below.
        F.actXLEditExecute(&AllTemplates);
        EXPECT_THAT(TTemplatePickerDouble::Shown, ElementsAre(c.params, c.params));
        ASSERT_TRUE(Doc->Get_Children("SPREADSHEET_TEMPLATE_REF"));
    }
}

TEST_F(CalcSheetTest, WithoutSheetsTheActionOnlyAsksForNumberAndDate) {
    TRecordingSubventionEditor& F = OpenRecording("");
    try {
        // The new document has no number, so the action must raise before it touches the helper or
        // the server. ADD_FAILURE does not throw, so the handler below sees nothing but the
        // action's own exception.
        F.actXLEditExecute(F.actXLEdit);
        ADD_FAILURE() << "ran without a number";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Поле \"Номер\" должно быть заполнено");
    }
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(CalcSheetTest, ButtonDropsTheTemplateMenuDownAndAnItemOpensItsTemplate) {
    EnableSheets();
    // A method of unknown type is calculated through a sheet.
    TRecordingSubventionEditor& F = OpenRecording(SubventionWith({{"PL_CALCMETHOD_ID", "242"}}));
    EXPECT_EQ(F.frLines->btn_User1->Style(), tbsDropDown);
    EXPECT_EQ(F.frLines->btn_User1->DropdownMenu(), F.mnuXLEdit);
    // Both replies are scripted before the action runs, because the menu is filled from the
    // template names the server returns.
    Server.On().Action("has_calcbook").Reply(R"(<SPREADSHEET HAS_CALCBOOK="0"/>)");
    Server.On()
        .Action("read_templates_names")
        .Reply(R"(<SPREADSHEET><TEMPLATE KIND="1" NAME="Субвенция"/></SPREADSHEET>)");
    ASSERT_TRUE(F.actXLEdit->Execute());
    std::vector<std::string> Items;
    for (int I = 0; I < F.mnuXLEdit->Items()->Count(); ++I)
        Items.push_back(F.mnuXLEdit->Items()->Items(I)->Caption());
    // The server's template comes first, then a separator, then the entry for the full list of
    // templates.
    EXPECT_THAT(Items, ElementsAre("Субвенция", "-", "Шаблоны расчетных таблиц"));
    Log.clear();
    F.mnuXLEdit->Items()->Items(0)->Click();
    // The first entry is the link and the second the opening of the sheet, so Log[1] is the one to
    // look at.
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_THAT(Log[1], ::testing::StartsWith("XLEdit Субвенция ["));
}

TEST_F(CalcSheetTest, TheChosenTemplateOpensInTheSheetEditor) {
    EnableSheets();
    TRecordingSubventionEditor& F = OpenRecording(FixtureXML());
    TMenuItem AllTemplates(nullptr);
    AllTemplates.SetTag(-1);
    // The picker has to be opened first: the notification below is sent in the name of the
    // document's picker child.
    F.actXLEditExecute(&AllTemplates);
    Log.clear();
    bool Handled = false;
    F.NotifyEvent(Doc->Get_Children("SPREADSHEET_TEMPLATE_REF").Get(), hecResult, Variant(),
                  Handled);
    EXPECT_TRUE(Handled);
    // PARAMFIELDS holds a comma-separated list inside another such list. The inner list is quoted
    // because of its commas, and those quotes are doubled when the outer item is quoted in turn.
    EXPECT_THAT(Log, ElementsAre("SetCalcSheetLink ZC_SUBVENTIONFK=251",
                                 "XLEdit Распределение [\"PARAMFIELDS=\"\"CAPTION=Фонд,"
                                 "NAME=NAME_ZC_FUND,FIELD=ZC_FUND_ID,VALUE=162\"\"\"] shown "
                                 "context= link=ZC_SUBVENTIONFK=251 fact=ZC_SUBFINDOC"));
}

TEST_F(CalcSheetTest, HiddenCalculationTakesTheSheetBackAndLeavesNothingBehind) {
    TRecordingSubventionEditor& F = OpenRecording(FixtureWithoutFund());
    const ComPtr<ICustomCalcConversionResult> Conversion =
        ComPtr<IClientObject>(Doc.Get()).As<ICustomCalcConversionResult>();
    ASSERT_TRUE(Conversion);
    Log.clear();
    // The conversion reads the engine's calculation sheet: a sheet without
    // columns or rows has no cells.
    EXPECT_EQ(Conversion->getCalcBook("Шаблон субвенции", "PARAM_ID=1"),
              R"(<SHEET VERSION="1" NAME="Расчет субвенции"><CELL/><DIMENSION/></SHEET>)");
    // Without a fund the dimension has no VALUE.
    EXPECT_THAT(Log, ElementsAre("SetCalcSheetLink ZC_SUBVENTIONFK=251",
                                 "XLEdit Шаблон субвенции [\"PARAMFIELDS=\"\"CAPTION=Фонд,"
                                 "NAME=NAME_ZC_FUND,FIELD=ZC_FUND_ID\"\"\"] hidden context= "
                                 "link=ZC_SUBVENTIONFK=251 fact=ZC_SUBFINDOC",
                                 "XLEditClosed editor"));
    // Taking the sheet back made it the local one for a moment. The calculation has to drop it
    // again, or a merely computed sheet would count as an edit of the document.
    EXPECT_FALSE(F.GetSSHelper()->HasLocalCalcBook());
    // The hidden editor was created under this name, so an empty answer shows that it was
    // released.
    EXPECT_FALSE(Doc->Get_Children("ZC_SUBVENTIONFK"));
    EXPECT_EQ(Conversion->getDocumentHead(), "financing_doc");
}

TEST_F(CalcSheetTest, SheetTakenFromTheConversionBecomesTheLocalSheet) {
    TRecordingSubventionEditor& F = OpenRecording(FixtureXML());
    const ComPtr<ICustomCalcConversionResult> Conversion =
        ComPtr<IClientObject>(Doc.Get()).As<ICustomCalcConversionResult>();
    Log.clear();
    // A sheet already in the SPREADSHEET form goes to the helper unchanged. Unlike the hidden
    // calculation it stays as the local sheet and marks the document modified.
    Conversion->setCalcBook(R"(<SPREADSHEET NAME="Из книги"/>)", "");
    EXPECT_THAT(Log, ElementsAre("SetCalcSheetLink ZC_SUBVENTIONFK=251",
                                 R"(XLEditClosed <SPREADSHEET NAME="Из книги"/>)"));
    EXPECT_TRUE(F.GetSSHelper()->HasLocalCalcBook());
    EXPECT_TRUE(F.GetIsModified());
}

TEST_F(CalcSheetTest, AConvertedSheetComesBackIntoTheSheetItWasHandedAs) {
    TRecordingSubventionEditor& F = OpenRecording(FixtureXML());
    // Column 0 holds the key ZC_BUDGET_ID and column 1 the amount SUMMA. The single row has the
    // key 101 and the amount 7.
    F.Helper().Sheet = "<SPREADSHEET NAME=\"Расчет субвенции\" KEY_FIELDS=\"ZC_BUDGET_ID\"><CELL_TEMPLATES>"
                       "<COORD COLUMN='0' CAPTION='Бюджет' KEYFIELD='ZC_BUDGET_ID'/>"
                       "<COORD COLUMN='1' CAPTION='Значение|1-й год планирования' AMOUNTFIELD='SUMMA'/>"
                       "</CELL_TEMPLATES><ROWS><ROW KEY=\"101\"><C COL=\"0\" V=\"101\"/>"
                       "<C COL=\"1\" V=\"7\"/></ROW></ROWS></SPREADSHEET>";
    const ComPtr<ICustomCalcConversionResult> Conversion =
        ComPtr<IClientObject>(Doc.Get()).As<ICustomCalcConversionResult>();
    const XmlElement View = Xmlutils::LoadFromXML(Conversion->getCalcBook("Шаблон субвенции", "PARAM_ID=1"));
    ASSERT_TRUE(View);
    ASSERT_EQ(View.TagName(), "SHEET");
    // The conversion fills the one cell of budget 101.
    const std::vector<XmlElement> Cells = View.GetElementsByTagName("CELL");
    // Two elements for one cell: the first is the container, which the empty sheet of the hidden
    // calculation shows as a bare CELL, and the second is the cell itself.
    ASSERT_EQ(Cells.size(), 2u) << View.Xml();
    Cells[1].SetAttribute("AMOUNT", "1500");
    Log.clear();
    Conversion->setCalcBook(View.Xml(), "PARAM_ID=1");
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_THAT(Log[1], ::testing::StartsWith("XLEditClosed <SPREADSHEET NAME=\"Расчет субвенции\""));
    // The amount 1500 set in the converted view has to replace the 7 in column 1 of the original
    // layout. A SPREADSHEET must come back, not the SHEET that was handed in.
    EXPECT_THAT(Log[1], ::testing::HasSubstr("<C COL=\"1\" V=\"1500\" U=\"1\"/>"));
    EXPECT_TRUE(F.GetSSHelper()->HasLocalCalcBook());
    EXPECT_TRUE(F.GetIsModified());
}

TEST_F(CalcSheetTest, StandardTemplatesOnlyAreTheConversionsTemplates) {
    struct Case {
        const char* name;
        std::string reply;
        std::string templates;
    };
    // KIND="1" is kept and KIND="0" dropped. The kept names are joined as KIND=NAME pairs, and
    // "Субвенция 2" is quoted because of its space.
    const Case cases[] = {
        {"standard ones kept whole",
         R"(<SPREADSHEET><TEMPLATE KIND="1" NAME="Субвенция"/><TEMPLATE KIND="0" NAME="Прочий"/><TEMPLATE KIND="1" NAME="Субвенция 2"/></SPREADSHEET>)",
         "1=Субвенция,\"1=Субвенция 2\""},
        {"none", "<SPREADSHEET/>", ""},
    };
    OpenDocument("ZCSubventionFKDocument", FixtureXML());
    const ComPtr<ICustomCalcConversionResult> Conversion =
        ComPtr<IClientObject>(Doc.Get()).As<ICustomCalcConversionResult>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server.Clear();
        // Once limits a reply to a single request, so the second case cannot be answered with the
        // templates of the first.
        Server.On().Action("has_calcbook").Reply(R"(<SPREADSHEET HAS_CALCBOOK="0"/>)").Once();
        Server.On().Action("read_templates_names").Reply(c.reply).Once();
        EXPECT_EQ(Conversion->getTemplate("x"), c.templates);
    }
}

TEST_F(CalcSheetTest, SheetEditorAnswersReachTheLinesOnlyWhereTheStatusAllowsUpdates) {
    struct Case {
        const char* name;
        bool allowed;
        int code;
        bool takenBack;
    };
    const Case cases[] = {
        {"taken, updates allowed", true, hecResult, true},
        {"dropped, updates allowed", true, hecCancelled, false},
        {"taken, status forbids updates", false, hecResult, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The permitted operations are replaced before the document opens. An "update" row for
        // class 121 at status 10 allows the change, an empty table forbids it.
        SysDM().ndsDocOperation->PutXMLData(Xmlutils::LoadFromXML(
            c.allowed ? R"(<R><R DOCUMENTCLASS_ID="121" DISPSTATUS_ID="10" NAME="update"/></R>)"
                      : "<R/>"));
        TRecordingSubventionEditor& F = OpenRecording(FixtureXML());
        // The helper is called directly, which creates the editor child that the notification
        // needs as its sender.
        F.GetSSHelper()->XLEdit("Шаблон", "", true, "");
        Log.clear();
        bool Handled = false;
        F.NotifyEvent(Doc->Get_Children("ZC_SUBVENTIONFK").Get(), c.code, Variant(), Handled);
        // The answer counts as handled even when the sheet is dropped or the status forbids taking
        // it. What differs is the log, the modified flag and the local sheet, and these three must
        // agree.
        EXPECT_TRUE(Handled);
        EXPECT_EQ(!Log.empty(), c.takenBack);
        EXPECT_EQ(F.GetIsModified(), c.takenBack);
        EXPECT_EQ(F.GetSSHelper()->HasLocalCalcBook(), c.takenBack);
        // Closing and releasing the document ends the life of F, so the checks on it have to stand
        // above this line.
        Doc->Close(true);
        Clientobject::ProcessReleased();
    }
}

} // namespace
