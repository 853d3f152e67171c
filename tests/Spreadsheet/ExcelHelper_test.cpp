// The module's Excel helper against a scripted server, a scripted user and a
// stand-in calculation-book document served under "ZC_EXCELDOC": the stored
// book, the document parameters, the rows handed over, the opening roads,
// and the amounts and range values taken back when the document closes.

#include "Spreadsheet/ExcelHelper.h"

#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TzControls.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The stand-in document: keeps what it was given, answers as scripted.
class TBookDouble : public TClientObject, public virtual IDocument, public virtual IPlanInCalcBook {
public:
    // The XML texts handed to SetXMLData, in order; RowsGiven below does the same for SetRows.
    // Their sizes show how often the helper handed something over, as well as what it was.
    std::vector<std::string> Given;
    std::vector<std::string> RowsGiven;
    int Shown = 0;
    std::string Answer;
    // When not empty, SetXMLData throws it as the error text, after noting the XML it was given.
    std::string Refusal;
    std::string RowsXml = "<ROWS/>";
    std::string RangesXml = "<ROOT/>";
    // Both flags start true, so closing takes the full road and writes the amounts unless a test
    // switches one off.
    bool Calc = true;
    bool Modified = true;

    void Show() override { ++Shown; }
    void Load(int64_t) override {}
    int64_t Get_ID() override { return 0; }
    std::string XMLData() override { return Answer; }
    void SetXMLData(const std::string& Value) override {
        Given.push_back(Value);
        if (!Refusal.empty())
            throw Exception(Refusal);
    }
    // Parsed anew on each call, so a test may set RowsXml at any time before the document is
    // closed.
    XmlElement GetRows() override { return Xmlutils::LoadFromXML(RowsXml); }
    void SetRows(const XmlElement& aRows) override { RowsGiven.push_back(aRows.Xml()); }
    XmlElement GetRanges(const TStrings&) override { return Xmlutils::LoadFromXML(RangesXml); }
    bool CanCalc() override { return Calc; }
    bool IsModified() override { return Modified; }
    int64_t SpDocTemplateId() override { return 0; }
    // Puts the asked name into the answer, so a test can tell that the right range was asked for.
    Variant GetValue(const std::string& RangeName) override { return Variant("value of " + RangeName); }

protected:
    // Adds the document and calculation-book interfaces to those of the base class, since the
    // helper works with the document through them.
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IDocument, IPlanInCalcBook>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }
};

// The module: its head comes from GetHeadXML when no head data set is given.
class TModule : public TClientObject, public IExcelCalculable {
public:
    void GetHeadXML(const XmlElement& XML) override { XML.SetAttribute("CAPTION", "Индекс"); }
    // Leaves a mark of its own, the DATA element, by which a test can see that the module was
    // asked for data and where the result ends up among the rows.
    void GetDataXML(const XmlElement& XML) override { XML.AppendElement("DATA").SetAttribute("N", "1"); }
    void SetDataXML(const XmlElement&) override {}

protected:
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IExcelCalculable>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }
};

// The answer as the server wraps it, with its own root name and ID. Neither belongs in the
// helper's book, so the loading test can check that both are dropped.
const char* const StoredBook =
    "<ZC_PARAMVALCALC ID=\"5\"><CALC_BOOK><![CDATA[UEsDBA==]]></CALC_BOOK>"
    "<PARAMS><![CDATA[A1=ROWSID]]></PARAMS></ZC_PARAMVALCALC>";

class ExcelHelperTest : public ::testing::Test {
protected:
    // Two rows share budget 101 and differ in the project, which makes one key ambiguous and two
    // keys exact. The third amount is empty, to tell an untouched row from one that had zero
    // written into it.
    void SetUp() override {
        Kernel.RegisterClass("OWNER", [] { return ComPtr<IClientObject>(MakeComObject<TModule>()); });
        Kernel.RegisterClass(ExcelHelper::DocumentClass, [this] {
            ComPtr<TBookDouble> Doc(MakeComObject<TBookDouble>());
            // Keeps a reference to each document made, so a test can set its answers and inspect
            // it whatever the helper or the owner does with theirs.
            Docs.push_back(Doc);
            return ComPtr<IClientObject>(Doc.Get());
        }, kkDocument);
        Owner = Kernel.CreateTopLevelObject("OWNER", "");
        Store->AddFieldDef("ZC_BUDGET_ID", ftLargeint);
        Store->AddFieldDef("PROJECT_ID", ftLargeint);
        Store->AddFieldDef("ZCBudget_LU", ftString, 100);
        Store->AddFieldDef("AMOUNT", ftCurrency);
        Store->SetActive(true);
        Store->AddRow({"101", "1", "Березовский район", "100"});
        Store->AddRow({"101", "2", "Березовский район", "7"});
        Store->AddRow({"102", "1", "Каменский район", ""});
        Lines->SetDataStore(Store.get());
        Lines->Open();
        Lines->FieldByName("AMOUNT")->SetDisplayLabel("Сумма");
        // The fourth key is null on purpose: requests and saved XML must leave it out and not send
        // it empty.
        Settings.Fields = {Variant("3"), Variant("151"), Variant("2"), Variant::MakeNull()};
        Settings.CalcParamID = "7";
        Settings.TemplateName = "zelcor.xl.default_paramval_template";
        Settings.Headers = {{"ИмяСправочника", "CAPTION"}, {"Фонд", "ZC_FUND_NAME"}};
        Settings.ColumnHeaders = {{"КолонкаБюджета", "ZCBudget_LU"}};
        Settings.AmtColumns = {{"Сумма", "AMOUNT"}};
        Settings.KeyFields = "ZC_BUDGET_ID,PROJECT_ID";
        Settings.Subsystem = 2;
        Settings.ObjName = "CalcBook7";
    }
    // Docs holds references of its own, so it has to be emptied along with the owner before the
    // kernel is cleared; otherwise the documents would live on past their kernel.
    void TearDown() override {
        Owner = nullptr;
        Docs.clear();
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }

    // Builds the helper from Settings as they are at the call, so a test has to make its changes
    // to them first.
    std::unique_ptr<TExcelHelper> Make() {
        return std::make_unique<TExcelHelper>(Owner.Get(), nullptr, Lines.get(), Settings);
    }
    // Moves the cursor past the last row, so a test checks RecNo before calling it. The texts
    // carry the decimal comma of the display format.
    std::vector<std::string> Amounts() {
        std::vector<std::string> Out;
        for (Lines->First(); !Lines->Eof(); Lines->Next())
            Out.push_back(Lines->FieldByName("AMOUNT")->AsString());
        return Out;
    }

    ScriptedServer Server;
    ScriptedUser User;
    TKernel Kernel;
    ComPtr<IClientObject> Owner;
    std::vector<ComPtr<TBookDouble>> Docs;
    std::unique_ptr<TNDataStore> Store = std::make_unique<TNDataStore>(nullptr);
    std::unique_ptr<TNDataSet> Lines = std::make_unique<TNDataSet>(nullptr);
    TExcelHelperSettings Settings;
};

// Follows the book from the server into the helper and on into the XML to be saved. The request
// names the three keys that have values and the parameter; FIELD4 is null and does not appear.
TEST_F(ExcelHelperTest, LoadsTheStoredBookOfItsKeys) {
    Server.On().RefName("ZC_PARAMVALCALC").Action("list").Reply(StoredBook);
    auto Helper = Make();
    EXPECT_FALSE(Helper->HasCalcBook());
    Helper->LoadCalcBook();
    EXPECT_EQ(Server.LastRequest(), "<REFERENCE ref_name=\"ZC_PARAMVALCALC\" action=\"list\" FIELD1=\"3\" "
                                    "FIELD2=\"151\" FIELD3=\"2\" CALCPARAM_ID=\"7\"/>");
    EXPECT_TRUE(Helper->HasCalcBook());
    // The book is wrapped anew: PARAM_ID comes from CalcParamID in the settings, and the server's
    // root name and ID="5" are gone.
    EXPECT_EQ(Helper->CalcBook().Xml(), "<CALC_BOOK PARAM_ID=\"7\"><CALC_BOOK><![CDATA[UEsDBA==]]></CALC_BOOK>"
                                        "<PARAMS><![CDATA[A1=ROWSID]]></PARAMS></CALC_BOOK>");
    EXPECT_EQ(Helper->GetCalcBookParams(), "A1=ROWSID");

    const XmlElement Saved = Xmlutils::CreateDocumentWithRoot("ZC_PARAMVAL");
    // Writes the keys onto the element given and hangs the book below it as a ZC_PARAMVALCALC
    // child with its fixed caption and flag.
    Helper->CalcBookToXML(Saved);
    EXPECT_EQ(Saved.Xml(), "<ZC_PARAMVAL FIELD1=\"3\" FIELD2=\"151\" FIELD3=\"2\" CALCPARAM_ID=\"7\">"
                           "<ZC_PARAMVALCALC CAPTION=\"Расчетная книга\" ACTUAL_FLAG=\"1\">"
                           "<CALC_BOOK><![CDATA[UEsDBA==]]></CALC_BOOK><PARAMS><![CDATA[A1=ROWSID]]></PARAMS>"
                           "</ZC_PARAMVALCALC></ZC_PARAMVAL>");
}

// An empty CALC_BOOK element counts as no book at all, and then the PARAMS sent with it must go
// too: "A1=X" would describe ranges of a book that is not held.
TEST_F(ExcelHelperTest, AnAnswerWithoutAUsableBookLeavesOnlyTheParameter) {
    struct Case {
        const char* name;
        const char* reply;
    };
    const Case cases[] = {
        {"no CALC_BOOK", "<ZC_PARAMVALCALC/>"},
        {"an empty CALC_BOOK", "<ZC_PARAMVALCALC><CALC_BOOK/><PARAMS>A1=X</PARAMS></ZC_PARAMVALCALC>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a server of its own, so the reply of one cannot answer the request of the
        // next.
        ScriptedServer Answers;
        Answers.On().Action("list").Reply(c.reply);
        auto Helper = Make();
        Helper->LoadCalcBook();
        EXPECT_FALSE(Helper->HasCalcBook());
        EXPECT_EQ(Helper->CalcBook().Xml(), "<CALC_BOOK PARAM_ID=\"7\"/>");
        EXPECT_EQ(Helper->GetCalcBookParams(), "");
    }
}

// The first reply serves one request, and the second request fails. The error must reach the
// caller, and the book loaded before must still be there.
TEST_F(ExcelHelperTest, AFailedLoadKeepsTheBook) {
    Server.On().Action("list").Reply(StoredBook).Once();
    auto Helper = Make();
    Helper->LoadCalcBook();
    Server.On().Action("list").Fail(3054, "нет связи");
    EXPECT_ANY_THROW(Helper->LoadCalcBook());
    EXPECT_TRUE(Helper->HasCalcBook());
}

// The parameters are one comma text. An item with a comma in its value is quoted as a whole, and
// quotes inside it are doubled: the ranges Итого and "Сумма 2" come out as
// "IgnoreRanges=Итого,""Сумма 2""". Settings left empty give no item, and a read-only opening puts
// DocAction=View in front.
TEST_F(ExcelHelperTest, DocumentParameters) {
    struct Case {
        const char* name;
        std::function<void(TExcelHelperSettings&)> change;
        bool readOnly;
        std::string expected;
    };
    const std::string Tail =
        "\"Headers=ИмяСправочника=CAPTION,Фонд=ZC_FUND_NAME\",ColumnHeaders=КолонкаБюджета=ZCBudget_LU,"
        "\"KeyFields=ZC_BUDGET_ID,PROJECT_ID\",AmtColumns=Сумма=AMOUNT,Subsystem=2";
    const Case cases[] = {
        {"as made", [](TExcelHelperSettings&) {}, false, "template=zelcor.xl.default_paramval_template," + Tail},
        {"read-only", [](TExcelHelperSettings&) {}, true,
         "DocAction=View,template=zelcor.xl.default_paramval_template," + Tail},
        {"no template key", [](TExcelHelperSettings& S) { S.TemplateName.clear(); }, false, Tail},
        {"ignored ranges and further lines",
         [](TExcelHelperSettings& S) {
             S.IgnoreRanges = "Итого, \"Сумма 2\"";
             // The lines of Params become a list joined by commas inside one quoted item, so they
             // cannot be mistaken for parameters of the document itself.
             S.Params = "ADD_INVESTMENT_PROJECT_COLUMN=1\nMODE=2";
         },
         false,
         "template=zelcor.xl.default_paramval_template,\"Headers=ИмяСправочника=CAPTION,Фонд=ZC_FUND_NAME\","
         "ColumnHeaders=КолонкаБюджета=ZCBudget_LU,\"IgnoreRanges=Итого,\"\"Сумма 2\"\"\","
         "\"KeyFields=ZC_BUDGET_ID,PROJECT_ID\",AmtColumns=Сумма=AMOUNT,Subsystem=2,"
         "\"Params=ADD_INVESTMENT_PROJECT_COLUMN=1,MODE=2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TExcelHelperSettings S = Settings;
        c.change(S);
        TExcelHelper Helper(Owner.Get(), nullptr, Lines.get(), S);
        // Opening comes before XLParams is read, because read-only is an argument of XLEdit and
        // not one of the settings.
        Helper.XLEdit(false, c.readOnly);
        EXPECT_EQ(Helper.XLParams(), c.expected);
        // Frees the child name; otherwise the next case would find this document still open and
        // get no new one.
        Owner->Set_Children("CalcBook7", nullptr);
    }
}

// Without a held book the document still gets XML, an empty PLANINCALC. The rows carry the
// parameter, the module's head and one ROW per record; the empty amount of the third record leaves
// its attribute out, and the module's DATA comes last.
TEST_F(ExcelHelperTest, WithoutAStoredBookTheDocumentGetsAnEmptyBookAndTheRows) {
    Settings.ForceCallback = true;
    auto Helper = Make();
    // Stands on the middle record, so a walk through the rows that failed to return to its place
    // would be noticed.
    Lines->SetRecNo(2);
    const ComPtr<IDocument> Doc = Helper->XLEdit(true, false);
    ASSERT_EQ(Docs.size(), 1u);
    EXPECT_EQ(Doc.Get(), static_cast<IDocument*>(Docs[0].Get()));
    EXPECT_EQ(Docs[0]->Given, std::vector<std::string>{"<PLANINCALC/>"});
    EXPECT_EQ(Docs[0]->RowsGiven,
              std::vector<std::string>{
                  "<ROWS PARAM_ID=\"7\" CAPTION=\"Индекс\">"
                  "<ROW ZC_BUDGET_ID=\"101\" PROJECT_ID=\"1\" ZCBudget_LU=\"Березовский район\" AMOUNT=\"100\"/>"
                  "<ROW ZC_BUDGET_ID=\"101\" PROJECT_ID=\"2\" ZCBudget_LU=\"Березовский район\" AMOUNT=\"7\"/>"
                  "<ROW ZC_BUDGET_ID=\"102\" PROJECT_ID=\"1\" ZCBudget_LU=\"Каменский район\"/>"
                  "<DATA N=\"1\"/></ROWS>"});
    EXPECT_EQ(Docs[0]->Shown, 1);
    EXPECT_EQ(Docs[0]->Name(), "CalcBook7");
    EXPECT_EQ(Lines->RecNo(), 2);
    EXPECT_FALSE(Lines->ControlsDisabled());

    // A second call finds the open document and hands nothing again.
    EXPECT_EQ(Helper->XLEdit(true, false).Get(), Doc.Get());
    EXPECT_EQ(Docs.size(), 1u);
    EXPECT_EQ(Docs[0]->RowsGiven.size(), 1u);
    EXPECT_EQ(Docs[0]->Shown, 2);
}

// A held book is passed on in the helper's own wrapping, PARAM_ID included. With a false first
// argument the document is prepared but not shown.
TEST_F(ExcelHelperTest, AHeldBookGoesToTheDocument) {
    Server.On().Action("list").Reply(StoredBook);
    auto Helper = Make();
    Helper->LoadCalcBook();
    Helper->XLEdit(false, false);
    ASSERT_EQ(Docs.size(), 1u);
    EXPECT_EQ(Docs[0]->Given, std::vector<std::string>{Helper->CalcBook().Xml()});
    EXPECT_EQ(Docs[0]->Shown, 0);
}

// A document that refuses its book leaves the choice to the user. Yes keeps the child and shows
// it; No ends in EAbort and takes the child away, so a half-opened document cannot be found by the
// next XLEdit.
TEST_F(ExcelHelperTest, AnOpeningErrorAsksWhetherToGoOn) {
    struct Case {
        const char* name;
        int answer;
        bool kept;
    };
    const Case cases[] = {{"Yes goes on", IDYES, true}, {"No releases the child", IDNO, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Docs.clear();
        Owner->Set_Children("CalcBook7", nullptr);
        // Registers the class again with documents that refuse their XML. The refusal has to be
        // set while the object is being made, as the helper hands over the book before a test
        // could reach it.
        Kernel.RegisterClass(ExcelHelper::DocumentClass, [this] {
            ComPtr<TBookDouble> Doc(MakeComObject<TBookDouble>());
            Doc->Refusal = "Книга повреждена";
            Docs.push_back(Doc);
            return ComPtr<IClientObject>(Doc.Get());
        }, kkDocument);
        auto Helper = Make();
        // Clears the messages of the case before, so that the last one shown belongs to this case.
        User.ClearShown();
        User.AnswerMessage(c.answer, "Ошибка при открытии расчетной книги:\r\"Книга повреждена\"\r"
                                     "Продолжить открытие?",
                           ScriptedUser::TextMatch::Exact);
        if (c.kept) {
            EXPECT_TRUE(Helper->XLEdit(true, false));
            EXPECT_TRUE(Owner->Get_Children("CalcBook7"));
            EXPECT_EQ(Docs[0]->Shown, 1);
        } else {
            EXPECT_THROW(Helper->XLEdit(true, false), EAbort);
            EXPECT_FALSE(Owner->Get_Children("CalcBook7"));
        }
        // No answer left over means that the question was asked, with exactly this text.
        EXPECT_EQ(User.PendingAnswers(), 0);
        ASSERT_FALSE(User.Shown().empty());
        // MB_DEFBUTTON2 makes No the default, so pressing Enter without reading does not go on
        // with a damaged book.
        EXPECT_EQ(User.Shown().back().Flags, MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2);
    }
}

// The document's XML after closing, holding the book.
const char* const ClosedXml = "<PLANINCALC><CALC_BOOK><![CDATA[TkVX]]></CALC_BOOK></PLANINCALC>";

// Shows how a row of the book finds its record. With both keys 101/2 hits the second record, and
// 999 hits none and is passed over. With the budget alone 101 hits the first of its two records. A
// row lacking one of the keys matches nothing. With no key fields the amount goes to the current
// record.
TEST_F(ExcelHelperTest, ClosingWritesTheAmountsOfTheRowsItLocates) {
    struct Case {
        const char* name;
        std::string keyFields;
        std::string rows;
        std::vector<std::string> amounts;
    };
    const Case cases[] = {
        {"two keys", "ZC_BUDGET_ID,PROJECT_ID",
         "<ROWS><ROW ZC_BUDGET_ID=\"101\" PROJECT_ID=\"2\" AMOUNT=\"12.5\"/>"
         "<ROW ZC_BUDGET_ID=\"102\" PROJECT_ID=\"1\" AMOUNT=\"1234567.89\"/>"
         "<ROW ZC_BUDGET_ID=\"999\" PROJECT_ID=\"1\" AMOUNT=\"5\"/></ROWS>",
         {"100", "12,5", "1234567,89"}},
        {"one key finds the first match", "ZC_BUDGET_ID",
         "<ROWS><ROW ZC_BUDGET_ID=\"101\" AMOUNT=\"12,5\"/><ROW ZC_BUDGET_ID=\"102\"/></ROWS>",
         {"12,5", "7", "0"}},
        {"a partial key matches nothing", "ZC_BUDGET_ID,PROJECT_ID",
         "<ROWS><ROW ZC_BUDGET_ID=\"101\" AMOUNT=\"1\"/></ROWS>", {"100", "7", ""}},
        {"no keys: the current record", "", "<ROWS><ROW AMOUNT=\"-3.25\"/></ROWS>", {"100", "-3,25", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has written into the store, so the rows are set back to their first
        // state, and the data set is reopened to read them.
        Store->Clear();
        Store->AddRow({"101", "1", "Березовский район", "100"});
        Store->AddRow({"101", "2", "Березовский район", "7"});
        Store->AddRow({"102", "1", "Каменский район", ""});
        Lines->Close();
        Lines->Open();
        Owner->Set_Children("CalcBook7", nullptr);
        Settings.KeyFields = c.keyFields;
        auto Helper = Make();
        Helper->XLEdit(false, false);
        // Docs grows with each case, so the document just opened is the last one and not the
        // first.
        TBookDouble& Doc = *Docs.back();
        Doc.Answer = ClosedXml;
        Doc.RowsXml = c.rows;
        // Set right before closing, for two reasons: the case without keys writes to this record,
        // hence "-3,25" in the second place, and the other cases must return to it.
        Lines->SetRecNo(2);
        Helper->XLEditClosed(&Doc, true);
        EXPECT_EQ(Lines->RecNo(), 2);
        EXPECT_EQ(Amounts(), c.amounts);
        // The helper keeps the closed document's XML as it came, PLANINCALC root included, and
        // that counts as a held book.
        EXPECT_EQ(Helper->CalcBook().Xml(), ClosedXml);
        EXPECT_TRUE(Helper->HasCalcBook());
    }
}

// The first row is good and the second is not, so the failure comes in the middle of the writing.
// The book goes back to the one held before, while the 5 already posted to the first record stays.
TEST_F(ExcelHelperTest, AnAmountThatIsNoNumberIsRefusedAndTheOldBookComesBack) {
    Server.On().Action("list").Reply(StoredBook);
    auto Helper = Make();
    Helper->LoadCalcBook();
    const std::string Before = Helper->CalcBook().Xml();
    Helper->XLEdit(false, false);
    TBookDouble& Doc = *Docs.back();
    // A book different from the one loaded, or the comparison with Before could not show that the
    // old one came back.
    Doc.Answer = ClosedXml;
    Doc.RowsXml = "<ROWS><ROW ZC_BUDGET_ID=\"101\" PROJECT_ID=\"1\" AMOUNT=\"5\"/>"
                  "<ROW ZC_BUDGET_ID=\"101\" PROJECT_ID=\"2\" AMOUNT=\"двенадцать\"/></ROWS>";
    Lines->SetRecNo(3);
    try {
        Helper->XLEditClosed(&Doc, false);
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_STREQ(E.what(), "Некорректный формат данных для поля \"Сумма\"");
    }
    EXPECT_EQ(Helper->CalcBook().Xml(), Before);
    EXPECT_EQ(Amounts(), (std::vector<std::string>{"5", "7", ""}));
    // The error must leave the data set usable: back on its record, its controls enabled again,
    // and the edit of the failing row not left open.
    EXPECT_EQ(Lines->RecNo(), 3);
    EXPECT_FALSE(Lines->ControlsDisabled());
    EXPECT_FALSE(Lines->Editing());
}

// Two ways for a closed document to have nothing to give: the user changed nothing, or its XML
// cannot be parsed. Both end quietly, with no book held and no amount written.
TEST_F(ExcelHelperTest, ClosingWithoutChangeOrUnreadableXmlChangesNothing) {
    struct Case {
        const char* name;
        bool modified;
        std::string answer;
    };
    const Case cases[] = {{"not modified", false, ClosedXml}, {"not XML", true, "<PLANINCALC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owner->Set_Children("CalcBook7", nullptr);
        auto Helper = Make();
        Helper->XLEdit(false, false);
        TBookDouble& Doc = *Docs.back();
        Doc.Modified = c.modified;
        Doc.Answer = c.answer;
        // Offers an amount that would be found and written, so the unchanged 100 proves that the
        // rows were not taken.
        Doc.RowsXml = "<ROWS><ROW ZC_BUDGET_ID=\"101\" PROJECT_ID=\"1\" AMOUNT=\"5\"/></ROWS>";
        Helper->XLEditClosed(&Doc, true);
        EXPECT_FALSE(Helper->CalcBook());
        EXPECT_EQ(Amounts(), (std::vector<std::string>{"100", "7", ""}));
    }
}

// The amounts of a book that cannot calculate are not to be relied on, so the offered 5 is not
// written in either case. The warning appears only when the document has a book; an empty
// PLANINCALC passes in silence.
TEST_F(ExcelHelperTest, ABookThatCannotCalculateLeavesTheRows) {
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"a book is held: the user is warned", ClosedXml, {ExcelHelper::NotUpdatedMessage}},
        {"no book: the amounts stay", "<PLANINCALC/>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owner->Set_Children("CalcBook7", nullptr);
        User.ClearShown();
        auto Helper = Make();
        Helper->XLEdit(false, false);
        TBookDouble& Doc = *Docs.back();
        Doc.Calc = false;
        Doc.Answer = c.answer;
        Doc.RowsXml = "<ROWS><ROW ZC_BUDGET_ID=\"101\" PROJECT_ID=\"1\" AMOUNT=\"5\"/></ROWS>";
        Helper->XLEditClosed(&Doc, false);
        EXPECT_EQ(User.ShownTexts(), c.shown);
        EXPECT_EQ(Amounts(), (std::vector<std::string>{"100", "7", ""}));
    }
}

// INDEX is the position in Settings.Ranges, counted from 0. Entry 0 fills the edit and entry 1 the
// number box, where 12.5 shows as "12,5". The label is not a control that takes values, and entry
// 3 has no control, so both are passed over.
TEST_F(ExcelHelperTest, RangeValuesGoToTheirControls) {
    TComponent Form(nullptr);
    // The controls belong to Form and are freed with it, so the test does not delete them itself.
    auto* Plain = new TEdit(&Form);
    auto* Number = new TTzNumEdit(&Form);
    auto* Other = new TLabel(&Form);
    Settings.Ranges = {{"Итого", Plain}, {"Сумма", Number}, {"Подпись", Other}, {"Пусто", nullptr},
                       {"Пятая", Plain}};
    auto Helper = Make();
    Helper->XLEdit(false, false);
    TBookDouble& Doc = *Docs.back();
    Doc.Answer = ClosedXml;
    // The indexes 7 and -1 lie outside the five ranges, and the last element has none; all three
    // must be ignored. Had the missing index been read as 0, "мимо" would have replaced "итог" in
    // the edit. The fifth range gets no value and so does not empty the edit it shares.
    Doc.RangesXml = "<ROOT><R INDEX=\"0\" VALUE=\"итог\"/><R INDEX=\"1\" VALUE=\"12.5\"/>"
                    "<R INDEX=\"2\" VALUE=\"подпись\"/><R INDEX=\"3\" VALUE=\"x\"/>"
                    "<R INDEX=\"7\" VALUE=\"мимо\"/><R INDEX=\"-1\" VALUE=\"мимо\"/><R VALUE=\"мимо\"/></ROOT>";
    Helper->XLEditClosed(&Doc, false);
    EXPECT_EQ(Plain->Text(), "итог");
    EXPECT_EQ(Number->GetAsString(), "12,5");
    EXPECT_EQ(Other->Caption(), "");
}

// Asking before any document is open gives null and no error; afterwards the question goes to the
// open document.
TEST_F(ExcelHelperTest, ValuesComeFromTheOpenDocumentOnly) {
    auto Helper = Make();
    EXPECT_TRUE(VarIsNull(Helper->GetValue("Итого")));
    Helper->XLEdit(false, false);
    EXPECT_EQ(VarToStr(Helper->GetValue("Итого")), "value of Итого");
}

// The keys count from 1, so key 2 is the second entry of Fields, "151". Key 4 is null and reads as
// an empty text until it is set; 5 is past the end and throws.
TEST_F(ExcelHelperTest, KeysAreReadAndWrittenByIndex) {
    auto Helper = Make();
    EXPECT_EQ(Helper->GetFieldX(2), "151");
    EXPECT_EQ(Helper->GetFieldX(4), "");
    Helper->SetFieldX(4, "9");
    EXPECT_EQ(Helper->GetFieldX(4), "9");
    EXPECT_THROW(Helper->GetFieldX(5), Exception);
}

// The point and the comma both serve as the decimal sign, and spaces around the number are
// dropped. An empty text is a valid zero, which is why a book row without AMOUNT writes 0. A space
// inside the number, as in "1 234,5", or a second point makes it unreadable.
TEST(ExcelHelperAmounts, ReadsThePointAndTheCommaFormsOnly) {
    struct Case {
        const char* text;
        bool ok;
        const char* value;
    };
    const Case cases[] = {{"12.5", true, "12.5"}, {"12,5", true, "12.5"}, {"-0.01", true, "-0.01"},
                          {"", true, "0"},       {" 3 ", true, "3"},     {"abc", false, ""},
                          {"1 234,5", false, ""}, {"1.2.3", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TBcd V;
        EXPECT_EQ(ExcelHelper::ReadAmount(c.text, V), c.ok);
        // The value is compared only after a successful reading; for a refused text nothing is
        // expected of V.
        if (c.ok) {
            EXPECT_EQ(BcdToStr(V, FormatSettingsWithPoint()), c.value);
        }
    }
}

} // namespace

namespace {

// The amounts show with a comma on screen but must travel to the book with a point, whatever the
// display format.
TEST_F(ExcelHelperTest, RowAmountsGoToTheBookWithAPoint) {
    Lines->First();
    Lines->Edit();
    // The number is parsed with the point format named outright, so the test's own input does not
    // depend on the current decimal sign.
    Lines->FieldByName("AMOUNT")->SetAsBCD(StrToBcd("1234.5", FormatSettingsWithPoint()));
    Lines->Post();
    auto Helper = Make();
    Helper->XLEdit(false, false);
    ASSERT_EQ(Docs.back()->RowsGiven.size(), 1u);
    EXPECT_NE(Docs.back()->RowsGiven[0].find("AMOUNT=\"1234.5\""), std::string::npos);
}

} // namespace
