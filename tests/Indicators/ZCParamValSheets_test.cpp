// The calculation sheets and Excel books of the value columns: helper names
// and links, result fields and captions, the template sub-menu and the
// template picker, results coming back through the host event, the sheet's
// column description, the custom parameters, the head XML and the
// conversion of old books.

#include "ParamValTestKit.h"

#include "support/Fixtures.h"

#include <gmock/gmock.h>

using namespace ParamValTestKit;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A host object that reports back under a name of its own.
class TNamedChild : public TStdReferenceObject {
public:
    explicit TNamedChild(std::string AName) : FName(std::move(AName)) {}
    std::string Name() override { return FName; }
    // Answers for NAME alone, which is what a picked template is read from; other fields give
    // null.
    Variant GetFieldValues(const std::string& FieldName) override {
        return FieldName == "NAME" ? Variant(Picked) : Variant::MakeNull();
    }
    std::string Picked;

private:
    std::string FName;
};

// An Excel calculation-book document that reports back changed or not.
class TBookDocument : public TStdDocument, public IPlanInCalcBook {
public:
    // The document's name and its XML are given separately, so a test can make them disagree on
    // which column the book belongs to.
    TBookDocument(std::string AName, std::string AXml, bool AModified)
        : FName(std::move(AName)), FXml(std::move(AXml)), FModified(AModified) {}
    std::string Name() override { return FName; }
    std::string XMLData() override { return FXml; }
    XmlElement GetRows() override { return XmlElement(); }
    void SetRows(const XmlElement&) override {}
    XmlElement GetRanges(const TStrings&) override { return XmlElement(); }
    bool CanCalc() override { return true; }
    bool IsModified() override { return FModified; }
    int64_t SpDocTemplateId() override { return 0; }
    Variant GetValue(const std::string&) override { return Variant::MakeNull(); }

protected:
    // The window reaches the book through IPlanInCalcBook. That interface is offered first, and a
    // request for another one goes on to the base class.
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IPlanInCalcBook>(this, Iid))
            return P;
        return TStdDocument::GetInterface(Iid);
    }

private:
    std::string FName, FXml;
    bool FModified;
};

class SheetsTest : public Workstation {
protected:
    // Fund 15 in period 1 gets two rows, so that results and sheet descriptions have lines to work
    // on.
    SheetsTest() { Rows["15/1"] = {Row("1", "101", {{"PARAMVAL1", "3"}}), Row("2", "103", {{"PARAMVAL1", "4"}})}; }
    // The host reports a closed child of that name with the code.
    static void Report(TfrmZCParamValList& F, const std::string& Name, int Code) {
        // The window tells its children apart by name, so a bare object with the right name is
        // enough to play a closed sheet or book. The pointer keeps it alive during the call.
        const ComPtr<TNamedChild> Child = MakeComObject<TNamedChild>(Name);
        bool Processed = false;
        F.NotifyEvent(Child.Get(), Code, Variant(), Processed);
    }
};

TEST_F(SheetsTest, LinksFollowTheAcceptedFilter) {
    TFakeHelpers Helpers(true);
    // Each helper name is built from the type and the column or amount, as in "PARAMVALTYPE=2_7".
    // Windows of different types can therefore share one set of fakes without taking each other's
    // helpers.
    struct Case {
        const char* name;
        std::string params, helper, link;
    } cases[] = {
        {"a column of type 2", "PARAMVALTYPE=2,FUNDID=15,VERID=3,PERIOD=1", "ZC_PARAMVAL:PARAMVALTYPE=2_7",
         "ZCPARAMVAL=2;15;3;1;7"},
        {"the INP amount", "PARAMVALTYPE=2,FUNDID=15,VERID=3,PERIOD=1", "ZC_PARAMVAL:PARAMVALTYPE=2_INP",
         "ZCPARAMVAL=2;15;3;1;;INP"},
        {"the tax potential is column 71", "PARAMVALTYPE=2,FUNDID=15,VERID=3,PERIOD=1",
         "ZC_PARAMVAL:PARAMVALTYPE=2_71", "ZCPARAMVAL=2;15;3;1;71"},
        {"the IBR amount", "PARAMVALTYPE=1,FUNDID=7,VERID=3,PERIOD=0", "ZC_PARAMVAL:PARAMVALTYPE=1_IBR",
         "ZCPARAMVAL=1;7;3;0;;IBR"},
        {"type 5 with branch and expense type",
         "PARAMVALTYPE=5,FUNDID=20,VERID=3,PERIOD=1,DEPTAFFILIATIONID=8,EXPENSETYPEID=4",
         "ZC_PARAMVAL:PARAMVALTYPE=5_7", "ZCPARAMVAL=5;20;3;1;8;4;7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.params);
        // Stops here if the window made no such helper, because the lookup on the next line would
        // add an empty entry and then go through it.
        ASSERT_TRUE(Helpers.Sheets.contains(c.helper));
        EXPECT_EQ(Helpers.Sheets[c.helper]->Link(), c.link);
    }
}

TEST_F(SheetsTest, FieldsAndCaptionsOfTheColumns) {
    TfrmZCParamValList& Two = Open("PARAMVALTYPE=2,FUNDID=15,PERIOD=1");
    TfrmZCParamValList& Four = Open("PARAMVALTYPE=4,FUNDID=15,PERIOD=1");
    // Column numbers run from 1 to 71, and 0 and 72 test both edges. Number 71 is the tax
    // potential and maps to NPAMOUNT instead of a numbered PARAMVAL field; a type without it gives
    // empty texts, just as an unknown number does.
    struct Case {
        const char* name;
        TfrmZCParamValList& form;
        int n;
        std::string field, caption;
    } cases[] = {
        {"an indicator column", Two, 2, "PARAMVAL2_TOTAL", "Н2"},
        {"the tax potential of type 2", Two, 71, "NPAMOUNT", "Объем НП"},
        {"no tax potential in type 4", Four, 71, "", ""},
        {"nothing before 1", Two, 0, "", ""},
        {"nothing past 71", Two, 72, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.form.GetFieldNameByIndex(c.n), c.field);
        EXPECT_EQ(c.form.GetColumnCaption(c.n), c.caption);
    }
}

TEST_F(SheetsTest, TheBookOfAColumn) {
    // The Excel books are made even with the calculation sheets switched off.
    TFakeHelpers Helpers(false);
    Open("PARAMVALTYPE=5,FUNDID=20,VERID=3,PERIOD=1,DEPTAFFILIATIONID=8,EXPENSETYPEID=4");
    const TParamValBookSpec& Spec = Helpers.Books.at("CalcBook7")->Spec;
    EXPECT_EQ(Spec.CalcParamID, "7");
    EXPECT_EQ(Spec.TemplateKey, "zelcor.xl.paramval_type5_template");
    // Rows of type 5 are told apart by budget and investment project together, so results matched
    // by budget alone could land on another project's line.
    EXPECT_EQ(Spec.KeyFields, "ZC_BUDGET_ID,ZC_INVESTMENT_PROJECT_ID");
    // Each pair is the heading in the book and the field of the lines that its values go to.
    EXPECT_EQ(Spec.AmtColumns, (TParamValRangeList{{"Сумма", "PARAMVAL7_TOTAL"}}));
    EXPECT_EQ(Spec.Params, "ADD_INVESTMENT_PROJECT_COLUMN=1");
}

TEST_F(SheetsTest, ClosingAColumnsSheet) {
    TFakeHelpers Helpers(true);
    struct Case {
        const char* name;
        int code;
        std::vector<std::string> calls;
        bool modified;
    } cases[] = {
        {"accepted: the results go into the lines", hecResult, {"XLEditClosed"}, true},
        {"cancelled: the changes are dropped", hecCancelled, {"CloseCancel"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCParamValList& F = Open("PARAMVALTYPE=2,FUNDID=15,PERIOD=1");
        // The helper is looked up after the window opens. The fakes are shared by both cases, yet
        // each expects a single call, so this must be the helper made for the window just opened.
        TFakeSheetHelper* NP = Helpers.Sheets.at("ZC_PARAMVAL:PARAMVALTYPE=2_71");
        Report(F, "ZC_PARAMVAL:PARAMVALTYPE=2_71", c.code);
        EXPECT_EQ(NP->Calls, c.calls);
        EXPECT_EQ(F.IsLinesModified(), c.modified);
        // Whether a book exists for the tax potential is worked out anew after a report: accepting
        // the sheet makes it true, cancelling leaves it false.
        EXPECT_EQ(F.HasNPCalcBook(), c.code == hecResult) << "asked again after every report";
    }
}

TEST_F(SheetsTest, AColumnBookIsFoundByItsParameter) {
    TFakeHelpers Helpers(false);
    struct Case {
        const char* name;
        std::string xml;
        bool modified;
        // How many times the helper of column 7 is told that its book was closed.
        int closed7;
    } cases[] = {
        {"column 7, changed", R"(<CALC_BOOK PARAM_ID="7"/>)", true, 1},
        {"column 7, unchanged", R"(<CALC_BOOK PARAM_ID="7"/>)", false, 0},
        {"no parameter: column 0", R"(<CALC_BOOK/>)", true, 0},
        {"past the last column", R"(<CALC_BOOK PARAM_ID="72"/>)", true, 0},
        {"a text that does not load", "<CALC_BOOK", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
        // The document is named CalcBook7 in every case, yet column 7 receives it just when
        // PARAM_ID says 7 and the book was changed. The column is thus taken from the XML and not
        // from the name.
        const ComPtr<TBookDocument> Book = MakeComObject<TBookDocument>("CalcBook7", c.xml, c.modified);
        bool Processed = false;
        F.NotifyEvent(Book.Get(), hecResult, Variant(), Processed);
        EXPECT_EQ(static_cast<int>(Helpers.Books.at("CalcBook7")->Closed.size()), c.closed7);
        EXPECT_EQ(F.IsLinesModified(), c.closed7 > 0);
        // Checked on the ignored and unreadable books too, since a path that leaves early must
        // also put the handler back.
        EXPECT_TRUE(F.frEditor->cdsLines->OnCalcFields) << "the calculated fields are attached again";
    }
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    bool Processed = false;
    // A report without a sender has nothing to identify; the test passes if the call returns
    // without raising.
    F.NotifyEvent(nullptr, hecResult, Variant(), Processed);
}

TEST_F(SheetsTest, ExcelBooksOfUnknownColumnsAreIgnored) {
    TFakeHelpers Helpers(false);
    TfrmZCParamValList& F = Open("PARAMVALTYPE=2,FUNDID=15,PERIOD=1");
    Report(F, "CalcBook_IBR", hecResult);  // type 2 has no IBR book
    Report(F, "CalcBook5", hecResult);     // no calculation-book document: nothing to read
    EXPECT_FALSE(F.IsLinesModified());
    // The INP book is found by its name, so this plain object is accepted where the numbered book
    // above needed a real book document.
    Report(F, "CalcBook_INP", hecResult);
    EXPECT_EQ(Helpers.Books.at("CalcBook_INP")->Closed, std::vector<bool>{true});
    EXPECT_TRUE(F.IsLinesModified());
}

TEST_F(SheetsTest, TheTemplateSubMenuOfAColumn) {
    TFakeHelpers Helpers(true);
    // The list is comma text with "number=name" entries. Both carry the number 1, so the menu has
    // to go by position and show the part after the equals sign.
    Helpers.Templates = "\"1=Шаблон А\",\"1=Шаблон Б\"";
    // Must be set before the window opens, as the held book changes the menu of the IBR amount.
    Helpers.HeldBooks = {"CalcBook_IBR"};
    TfrmZCParamValList& F = Open("PARAMVALTYPE=1,FUNDID=7,VERID=3,PERIOD=0");
    F.BuildXLEditMenu(F.mnuSelectXLEditColumn);
    TMenuItem* Items = F.mnuSelectXLEditColumn->Items();
    // The last of the four items is the IBR amount, the ones before it are numbered columns.
    ASSERT_EQ(Items->Count(), 4);
    // A default item is marked with " *", so that a single list comparison checks captions,
    // separators and the default together.
    const auto Captions = [](TMenuItem* Item) {
        std::vector<std::string> Result;
        for (int I = 0; I < Item->Count(); ++I)
            Result.push_back(Item->Items(I)->Caption() + (Item->Items(I)->Default() ? " *" : ""));
        return Result;
    };
    EXPECT_THAT(Captions(Items->Items(0)), ElementsAre("Шаблон А", "Шаблон Б", "-", "Шаблоны расчетных таблиц"));
    // The old Excel book of the IBR amount stands for its sheet.
    EXPECT_THAT(Captions(Items->Items(3)), ElementsAre("Текущий лист ранее произведенных расчетов *", "-", "Шаблон А",
                                                       "Шаблон Б", "-", "Шаблоны расчетных таблиц"));
    EXPECT_EQ(Helpers.Sheets.at("ZC_PARAMVAL:PARAMVALTYPE=1_1")->MenuXML, R"(<ZC_PARAMVAL PARAMVALTYPE_ID="1"/>)");
    // A template item opens the column's sheet on that template.
    Items->Items(0)->Items(1)->Click();
    // Items count from 0, so Items(0)->Items(1) is the second template of the first column, and
    // the sheet of column 1 opens with that name.
    EXPECT_THAT(Helpers.Sheets.at("ZC_PARAMVAL:PARAMVALTYPE=1_1")->Calls, ElementsAre("XLEdit shown Шаблон Б"));
}

TEST_F(SheetsTest, WithoutSheetsTheColumnItemsHaveNoTemplates) {
    TFakeHelpers Helpers(false);
    TfrmZCParamValList& F = Open("PARAMVALTYPE=1,FUNDID=7,VERID=3,PERIOD=0");
    F.BuildXLEditMenu(F.mnuSelectXLEditColumn);
    // Without this check an empty menu would make the access to its first item invalid.
    ASSERT_GT(F.mnuSelectXLEditColumn->Items()->Count(), 0);
    // The column item itself remains, so it can still be chosen; it just has no templates beneath
    // it.
    EXPECT_EQ(F.mnuSelectXLEditColumn->Items()->Items(0)->Count(), 0);
}

TEST_F(SheetsTest, TheTemplatePickerOfAColumn) {
    TFakeHelpers Helpers(true);
    int Made = 0;
    Kernel.RegisterClass(
        "SP_DOC_TEMPLATE",
        [&] {
            ++Made;
            return ComPtr<IClientObject>(MakeComObject<TScriptedPicker>());
        },
        kkReference);
    TfrmZCParamValList& F = Open("PARAMVALTYPE=3,FUNDID=7,VERID=3,PERIOD=0");
    // Choosing the templates caption opens the picker as a child whose name ends in the column's
    // parameter. The second click must find that child by its name.
    F.XLEditClick("Шаблоны расчетных таблиц", "12");
    F.XLEditClick("Шаблоны расчетных таблиц", "12");
    const ComPtr<IClientObject> Picker = F.GetObj()->Get_Children("SPREADSHEET_TEMPLATE_REF_PARAM_ID=12");
    ASSERT_TRUE(Picker);
    // The list of categories contains a comma, so the whole entry is quoted; unquoted it would
    // split into two parameters.
    EXPECT_EQ(Picker->Params(), "SUBSYSTYPE=4, \"VIEW_CATEGORIES=401,404\"");
    EXPECT_EQ(Made, 1) << "the second click shows the same child";
    // A separate object with the picker's name reports the choice. The column number is taken from
    // that name, which is why the sheet of column 12 opens.
    const ComPtr<TNamedChild> Picked = MakeComObject<TNamedChild>("SPREADSHEET_TEMPLATE_REF_PARAM_ID=12");
    Picked->Picked = "Т";
    bool Processed = false;
    F.NotifyEvent(Picked.Get(), hecResult, Variant(), Processed);
    EXPECT_THAT(Helpers.Sheets.at("ZC_PARAMVAL:PARAMVALTYPE=3_12")->Calls, ElementsAre("XLEdit shown Т"));
}

TEST_F(SheetsTest, TheColumnDescriptionOfASheet) {
    // stdTemplate is the name the fakes give as the standard template. The sheet is opened on "Ш"
    // in each case, so an equal name makes it standard and an empty one does not.
    struct Case {
        const char* name;
        std::string params, index, stdTemplate, fixture;
    } cases[] = {
        {"type 2, standard, totals by fund", "PARAMVALTYPE=2,FUNDID=15,PERIOD=1", "2", "Ш",
         "Indicators/sheet_type2_totals.txt"},
        {"type 2, not standard: a caption rule", "PARAMVALTYPE=2,FUNDID=15,PERIOD=1", "INP", "",
         "Indicators/sheet_type2_plain.txt"},
        {"type 5, severance template", "PARAMVALTYPE=5,FUNDID=21,PERIOD=1,DEPTAFFILIATIONID=8", "1", "Ш",
         "Indicators/sheet_type5_severance.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeHelpers Helpers(true);
        Helpers.StdTemplate = c.stdTemplate;
        // Set for all three cases, so the type-2 descriptions also show that this setting leaves
        // them alone.
        SysDM().SetSysParam("ss.templates.zc.paramval5.severance", "Ш");
        TfrmZCParamValList& F = Open(c.params);
        F.GetCalcBook("Ш", "PARAM_ID=" + c.index, true);
        // The type is read back from the form, which makes the helper's name follow the window
        // that was opened.
        const std::string Name = "ZC_PARAMVAL:PARAMVALTYPE=" + F.GetFormParamValue("PARAMVALTYPE") + "_" + c.index;
        TFakeSheetHelper* Sheet = Helpers.Sheets.at(Name);
        EXPECT_EQ(Sheet->FactTable, "ZCPARAMVAL");
        TStringList Params;
        // The parameters are split as comma text and written one to a line, so the fixture needs
        // no quoting and a difference points at one parameter.
        Params.SetCommaText(Sheet->EditParams);
        std::string Text;
        for (int I = 0; I < Params.Count(); ++I)
            Text += Params[I] + "\n";
        EXPECT_EQ(Text, ReadFixture(c.fixture));
    }
}

TEST_F(SheetsTest, AHiddenSheetIsReadBackAndLeavesNothingBehind) {
    TFakeHelpers Helpers(true);
    TfrmZCParamValList& F = Open("PARAMVALTYPE=2,FUNDID=15,PERIOD=1");
    TZCParamValModule* Module = dynamic_cast<TZCParamValModule*>(Objects.back().Get());
    ASSERT_NE(Module, nullptr);
    // The last argument is false, so the sheet is worked out without being shown and its text is
    // returned.
    const std::string Sheet = F.GetCalcBook("Ш", "PARAM_ID=INP", false);
    EXPECT_THAT(Sheet, HasSubstr(R"(LINK="ZCPARAMVAL=2;15;3;1;;INP")"));
    // Results are taken over before the changes are cleared. Clearing first would leave nothing to
    // return, and not clearing would leave a held sheet that the next save sends along.
    EXPECT_THAT(Helpers.Sheets.at("ZC_PARAMVAL:PARAMVALTYPE=2_INP")->Calls,
                ElementsAre("XLEdit hidden Ш", "XLEditClosed", "ClearChanges"));
    // Column 99 lies past 71, so the answer is an empty text and no sheet is opened.
    EXPECT_EQ(Module->getCalcBook("Ш", "PARAM_ID=99"), "");
}

// The conversion of an old book gets the engine's view of the column's
// sheet and gives the converted view back into that same sheet.
TEST_F(SheetsTest, TheConversionReadsAndWritesTheEnginesSheet) {
    TFakeHelpers Helpers(true);
    Open("PARAMVALTYPE=2,FUNDID=15,PERIOD=1");
    TZCParamValModule* Module = dynamic_cast<TZCParamValModule*>(Objects.back().Get());
    ASSERT_NE(Module, nullptr);
    // The module's call gives the view with a SHEET root, unlike the form's GetCalcBook, whose
    // text carries the sheet's LINK.
    const std::string View = Module->getCalcBook("Ш", "PARAM_ID=INP");
    EXPECT_EQ(Xmlutils::LoadFromXML(View).TagName(), "SHEET") << View;
    Module->setCalcBook(View, "PARAM_ID=INP");
    // Reading accounts for the first three calls and writing for the last. The word "sheet" marks
    // the call that was handed a sheet, in contrast to the plain close.
    EXPECT_THAT(Helpers.Sheets.at("ZC_PARAMVAL:PARAMVALTYPE=2_INP")->Calls,
                ElementsAre("XLEdit hidden Ш", "XLEditClosed", "ClearChanges", "XLEditClosed sheet"));
}

TEST_F(SheetsTest, TheConversionOfAnOldBook) {
    TFakeHelpers Helpers(true);
    TfrmZCParamValList& Two = Open("PARAMVALTYPE=2,FUNDID=15,PERIOD=1");
    // With no template known from the old book the type's own one is used. The result is comma
    // text: a name with spaces is quoted, while "1=Новый" below is not.
    EXPECT_EQ(Two.GetTemplate("PARAM_ID=INP"), "\"1=Шаблон зелькор индекс налогового потенциала\"");
    EXPECT_EQ(Two.GetTemplate("PARAM_ID=IBR"), "\"1=Шаблон зелькор индекс налогового потенциала\"")
        << "no IBR book in a type-2 window: the type's own template";
    ZCParamValHelpers::ParamValHelperFactory().NewTemplateOfBook = [](const std::string& Params, const std::string&) {
        return Params == "Template=Старый" ? std::string("Новый") : std::string();
    };
    // The old book's parameters name "Старый", which the function above maps to "Новый". Another
    // parameter text gives an empty name and so falls back to the type's template.
    Helpers.Books.at("CalcBook_INP")->BookParams = "Template=Старый";
    EXPECT_EQ(Two.GetTemplate("PARAM_ID=INP"), "1=Новый");
    Two.SetCalcBook(R"(<SPREADSHEET NAME="С"/>)", "PARAM_ID=INP");
    EXPECT_THAT(Helpers.Sheets.at("ZC_PARAMVAL:PARAMVALTYPE=2_INP")->Calls, ElementsAre("XLEditClosed sheet"));
    // A converted sheet counts as a change of the lines, so the user is left with something to
    // save.
    EXPECT_TRUE(Two.IsLinesModified());
    // An empty parameter names no column; the call must simply return.
    Two.SetCalcBook(R"(<SPREADSHEET/>)", "PARAM_ID=");
}

TEST_F(SheetsTest, CustomParametersAndTheHead) {
    TfrmZCParamValList& F = Open("PARAMVALTYPE=2,FUNDID=15,VERID=3,PERIOD=1");
    // Each name=key entry is replaced by the filter's value, so B=PERIOD becomes B=1. An unknown
    // key keeps its name with an empty value, as C does. Entries lacking a name or a key,
    // "=PERIOD" and "D=", are dropped. Values with spaces make the entry quoted.
    EXPECT_EQ(F.GetCustomParams("A=ZC_FUND_ID_CAPTION,B=PERIOD,C=UNKNOWN,=PERIOD,D=,E=PERIOD_CAPTION"),
              "\"A=Фонд поддержки\",B=1,C=,\"E=2-й год планирования\"");
    const XmlElement Head = Xmlutils::LoadFromXML(R"(<ROWS PARAM_ID="2"/>)");
    // The element acts as a handle: it is passed as a constant, yet the attributes written by the
    // call are seen through it afterwards.
    F.GetHeadXML(Head);
    EXPECT_EQ(Head.GetAttribute("PARAMNAME"), "Н2");
    EXPECT_EQ(Head.GetAttribute("ZC_FUND_ID"), "15");
    EXPECT_EQ(Head.GetAttribute("PERIOD"), "1");
    EXPECT_EQ(Head.GetAttribute("CAPTION"), "Индекс налогового потенциала/Налоговый потенциал");
    const XmlElement INP = Xmlutils::LoadFromXML(R"(<ROWS PARAM_ID="INP"/>)");
    F.GetHeadXML(INP);
    // An amount is not a numbered column, so no column caption is written for it.
    EXPECT_FALSE(INP.HasAttribute("PARAMNAME"));
}

} // namespace

namespace {

TEST_F(SheetsTest, AChangedExcelBookIsSavedWithTheValues) {
    TFakeHelpers Helpers(false);
    TfrmZCParamValList& F = Open("PARAMVALTYPE=2,FUNDID=15,VERID=3,PERIOD=1");
    // The log is cleared before each save, so the text returned belongs to that save and not to an
    // earlier one.
    const auto Save = [&] {
        Server.Clear();
        F.frEditor->SaveActionExecute(nullptr);
        const std::vector<std::string> Saves = Sent("action=\"perform\"");
        return Saves.empty() ? std::string() : Saves.front();
    };
    EXPECT_THAT(Save(), Not(HasSubstr("CALCBOOKS"))) << "no book came back: the request as ever";
    Report(F, "CalcBook_INP", hecResult);
    const std::string Request = Save();
    // The books come after the totals, as the last child of REFERENCE, each under the parameter
    // that names its column or amount.
    EXPECT_THAT(Request, HasSubstr(R"(</ZC_PARAMVAL_TOTALS_LINES><CALCBOOKS><CALCBOOK CALCPARAM_ID="INP">)"
                                   R"(<ZC_PARAMVALCALC><CALC_BOOK>Qk9PSw==</CALC_BOOK></ZC_PARAMVALCALC>)"
                                   R"(</CALCBOOK></CALCBOOKS></REFERENCE>)"));
    // After a successful save the book no longer counts as changed, so the next request leaves it
    // out.
    EXPECT_THAT(Save(), Not(HasSubstr("CALCBOOKS"))) << "stored once";
}

} // namespace

namespace {

// The library's own helpers know the calculation-sheet template of an old book.
TEST(ParamValInstalledHelpers, AnOldBookNamesItsNewTemplate) {
    // Installing replaces the factory shared by all windows, so the previous one is kept. It is
    // put back before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // pass the installed helpers on to later tests.
    const TParamValHelperFactory Saved = ZCParamValHelpers::ParamValHelperFactory();
    ZCParamValHelpers::InstallParamValHelpers();
    // Taken as a copy and not as a reference, so it stays usable after the factory is put back.
    const auto NewTemplate = ZCParamValHelpers::ParamValHelperFactory().NewTemplateOfBook;
    ZCParamValHelpers::ParamValHelperFactory() = Saved;
    ASSERT_TRUE(NewTemplate);
    // The old template is named in the book's parameters; the second argument, ZCPARAMVAL_2, ends
    // in the type whose new template is expected.
    EXPECT_EQ(NewTemplate("Template=zelcor.xl.default_paramval_template", "ZCPARAMVAL_2"),
              "Шаблон зелькор индекс налогового потенциала");
    EXPECT_EQ(NewTemplate("", "ZCPARAMVAL_2"), "") << "a book without a template names none";
}

} // namespace
