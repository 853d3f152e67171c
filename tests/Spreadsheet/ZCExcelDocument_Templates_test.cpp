// The calculation-book document's templates: sheets from template records,
// new books and sheets from the default templates, the filling of one row,
// the calc sheet stored as a template, and the whole road against the
// embedded server with the example seed's default templates.

#include "ExcelDocFixture.h"

#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include "Analysis/CCConversionResult.h"
#include "Spreadsheet/ExcelUtils.h"
#include "platform/com/ComObject.h"
#include "platform/excel/ExcelMacros.h"
#include "platform/host/Clientobject.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/server/ServerChannel.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace ZCExcelDocument_Form;

// A child that answers field values: the template picker, a column dialog.
class TAnswering : public TClientObject, public virtual IReference {
public:
    // Tests set these between events. A name not in the map answers Null rather than an empty
    // text, so a missing field can be told from a blank one.
    std::map<std::string, std::string> Fields;
    void Show() override {}
    bool Select() override { return true; }
    bool Select(const std::string&, const Variant&) override { return false; }
    std::string Get_FieldNames() override { return {}; }
    Variant Get_FieldValues(const std::string& Name) override {
        const auto It = Fields.find(Name);
        return It == Fields.end() ? Variant::MakeNull() : Variant(It->second);
    }
    bool Get_ReadOnly() override { return false; }
    void Set_ReadOnly(bool) override {}
    bool Get_Active() override { return true; }

protected:
    // The reference interface is offered first and everything else is left to the base class, so
    // the double can be queried as a reference and still serve as an ordinary client object.
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IReference>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }
};

// Gives the text form in which both a template record's XL_TEMPLATE and a default template's
// system parameter carry a book.
std::string Base64Of(TCalcBook& Book) { return EncodeBase64(Book.Container.SaveToVariant()); }

// A book of one sheet: a calc sheet laid out as the default templates, or a plain one.
std::string OneSheetBook(bool Calc) {
    // The container is local and has no owner; only its Base64 text leaves the function.
    TNOleContainer C(nullptr);
    C.CreateObject("Excel.Sheet");
    const Excel::Worksheet S = C.OleObject().Worksheets().Item(1);
    S.SetName(Calc ? "Расчет" : "Данные");
    if (Calc) {
        // The sheet-level name РасчетныйЛист marks the calc sheet, not the sheet's title. The rows
        // range is the single row 4, between header row 3 and total row 5.
        S.Names().Add("РасчетныйЛист", "='Расчет'!$A$1");
        S.SetMacro("Init", ZCExcelDocument_Object::StandardInitMacro);
        S.Range("$3:$3").SetName("Заголовок");
        S.Range("$4:$4").SetName("Строки");
        S.Range("$5:$5").SetName("Итого");
        S.Range("$B:$B").SetName("Сумма");
    }
    return EncodeBase64(C.SaveToVariant());
}

// A template record as the server reads it.
std::string TemplateRecord(const std::string& ID, const std::string& Description, const std::string& Book,
                           const std::string& Params = "") {
    // An empty Params or Book leaves its element out altogether, which gives a record without a
    // book. The texts are joined in as they are, so callers must pass nothing that needs XML
    // escaping.
    return "<REFERENCE ref_name=\"SP_DOC_TEMPLATE\" ID=\"" + ID + "\" DESCRIPTION=\"" + Description + "\">" +
           (Params.empty() ? "" : "<PARAMS>" + Params + "</PARAMS>") +
           (Book.empty() ? "" : "<XL_TEMPLATE>" + Book + "</XL_TEMPLATE>") + "</REFERENCE>";
}

// Keeps one fixture book, a scripted server and a document session for each test. The constructor
// prepares the book, Open stores it into a new form, and the helpers read the sheet of the form
// now open. Changes a test makes to Fixture count only if they come before Open.
class Templates : public ::testing::Test {
protected:
    Templates() {
        // These names are the left-hand sides of the ColumnHeaders list in Open, such as
        // КолонкаКод=CODE: the range says where to write, the attribute says what.
        Fixture.Sheet().Range("$A:$A").SetName("КолонкаБюджета");
        Fixture.Sheet().Range("$B:$B").SetName("КолонкаКод");
        Fixture.Sheet().Range("$D:$D").SetName("СуммаПрошлая");
        const char* Norms[] = {"ОтчисленияВнебюджет", "ОтчисленияСубъект", "ОтчисленияГород", "ОтчисленияРайон",
                               "ОтчисленияПоселение"};
        for (int I = 0; I < 5; ++I) {
            const std::string L(1, char('E' + I));
            Fixture.Sheet().Range("$" + L + ":$" + L).SetName(Norms[I]);
        }
        AddRowsIDs(Fixture);
        Fixture.Sheet().SetMacro("Init", ZCExcelDocument_Object::StandardInitMacro);
        ZCExcelDocument_Object::RegisterStandardInitMacro();
        // Year and budget turn up again in expected requests, as FINYEAR="2026" and BUDGET_ID="1".
        SysDM().SetWorkYear(2026);
        SysDM().SetBudgetID(1);
    }
    // The system module is shared by the whole process, so year, budget and parameters set by one
    // test must not reach the next.
    ~Templates() override { SysDM().Reset(); }

    // Extra is appended directly behind the last parameter, so a non-empty one must begin with a
    // comma, as ",Subsystem=2" does. ColumnHeaders is quoted because its value has commas of its
    // own. With Stored false the form opens on an empty calculation, without a book.
    TfrmZCExcelDocument& Open(const std::string& Extra = "", bool Stored = true) {
        return Session.Open("KeyFields=ZC_BUDGET_ID,\"ColumnHeaders=КолонкаБюджета=BUDGET_NAME,КолонкаКод=CODE,"
                            "СуммаПрошлая=PREV\",AmtColumns=Сумма=AMOUNT,IgnoreRanges=НетТакой" +
                                Extra,
                            Stored ? StoredBookXml(Fixture) : std::string("<PLANINCALC/>"));
    }
    // Row 5 is the first row of the fixture's rows range, $5:$7. The sheet is looked up on each
    // call, so the helper follows the form opened last.
    Excel::Range Row5() const { return Session.Form().GetCalcSheet().Range("A5").EntireRow(); }
    // Reads the formula rather than the value, so a cell holding =1+1 compares as "=1+1" and a
    // kept formula can be told from its result.
    std::string Cell(const std::string& Address) const {
        return VarToStr(Session.Form().GetCalcSheet().Range(Address).Formula());
    }
    XmlElement Element(const std::string& Xml) const { return Xmlutils::LoadFromXML(Xml); }

    ScriptedUser User;
    ScriptedServer Server;
    TCalcBook Fixture;
    TExcelDocSession Session;
};

// Runs FillRowColumns over one row with different contents and attributes. Header columns take
// their attribute as it comes, while an amount column, and a header column whose range name begins
// with "Сумма", is written only where the cell is empty.
TEST_F(Templates, OneRowIsFilledAsItsColumnsAsk) {
    struct Case {
        const char* name;
        std::string Before;     // C5 (amount) and D5 (a "Сумма" text column) before
        std::string Row;        // the row element
        bool Amounts;
        std::vector<std::string> After; // A5, B5, C5, D5
    };
    // The cases run in order on the same row, and A5 and B5 are not reset between them. The second
    // case therefore also shows that a missing CODE empties the "0101" left by the first. With
    // amounts off, AMOUNT is skipped but PREV still lands in D5, since that column belongs to the
    // headers. For not_clear_formula its presence counts, even with an empty value.
    const Case cases[] = {
        {"texts stay texts, a filled amount stays", "100|", R"(<ROW BUDGET_NAME="Город" CODE="0101" AMOUNT="55" PREV="12"/>)",
         true, {"Город", "0101", "100", "12"}},
        {"an empty amount is written", "|7", R"(<ROW BUDGET_NAME="Город" AMOUNT="55" PREV="12"/>)", true,
         {"Город", "", "55", "7"}},
        {"a formula is not overwritten", "=1+1|", R"(<ROW AMOUNT="55"/>)", true, {"", "", "=1+1", ""}},
        {"amounts off", "|", R"(<ROW AMOUNT="55" PREV="3"/>)", false, {"", "", "", "3"}},
        {"a cleared row", "=1+1|7", R"(<ROW clear_row="1" BUDGET_NAME="Город"/>)", true, {"", "", "", ""}},
        {"a cleared row keeps formulas", "=1+1|7", R"(<ROW clear_row="1" not_clear_formula=""/>)", true,
         {"", "", "=1+1", ""}},
    };
    TfrmZCExcelDocument& F = Open();
    // The book's routines fill rows between an unprotect and a protect.
    F.UnprotectCalcBook(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Before holds two cells split at the bar: "100|" puts 100 in C5 and nothing in D5, "|7"
        // does the reverse.
        const std::string C = c.Before.substr(0, c.Before.find('|'));
        const std::string D = c.Before.substr(c.Before.find('|') + 1);
        F.GetCalcSheet().Range("C5").SetFormula(C);
        F.GetCalcSheet().Range("D5").SetFormula(D);
        F.FillRowColumns(Row5(), Element(c.Row), c.Amounts);
        EXPECT_EQ((std::vector<std::string>{Cell("A5"), Cell("B5"), Cell("C5"), Cell("D5")}), c.After);
    }
    // A code is kept as text, an amount (and a "Сумма" column) as a number.
    F.GetCalcSheet().Range("C5").SetFormula("");
    F.GetCalcSheet().Range("D5").SetFormula("");
    // C5 still held =1+1 from the last case, and a filled amount is not overwritten, so both cells
    // had to be emptied before this call.
    F.FillRowColumns(Row5(), Element(R"(<ROW CODE="0101" AMOUNT="55" PREV="12"/>)"), true);
    // The mask strips the array and by-reference flags, leaving the bare type to compare. Stored
    // as a number, the code would lose its leading zero and read 101.
    EXPECT_EQ(VarType(F.GetCalcSheet().Range("B5").Value()) & varTypeMask, varString);
    EXPECT_EQ(VarToStr(F.GetCalcSheet().Range("B5").Value()), "0101");
    EXPECT_EQ(VarType(F.GetCalcSheet().Range("C5").Value()) & varTypeMask, varDouble);
    EXPECT_EQ(VarType(F.GetCalcSheet().Range("D5").Value()) & varTypeMask, varDouble);
}

// A column list entry whose range is not in the book stops the filling with an error naming that
// range, unless IgnoreRanges lists it, as Open does for НетТакой.
TEST_F(Templates, AColumnThatCannotBeFilledIsNamedUnlessIgnored) {
    TfrmZCExcelDocument& F = Open();
    F.UnprotectCalcBook(true);
    // The ignored name stands first on purpose: A5 can be filled only if the loop goes on past it.
    F.HeaderColumnsList.SetCommaText("НетТакой=X,КолонкаБюджета=BUDGET_NAME");
    F.FillRowColumns(Row5(), Element(R"(<ROW BUDGET_NAME="Город"/>)"), true);
    EXPECT_EQ(Cell("A5"), "Город");
    F.HeaderColumnsList.SetCommaText("Пропал=X");
    EXPECT_EQ(Raised([&] { F.FillRowColumns(Row5(), Element("<ROW/>"), true); }),
              "Ошибка при заполнении заголовка \"Пропал\"");
    // Without this the header error for Пропал could be raised in place of the amount column's
    // error.
    F.HeaderColumnsList.Clear();
    F.AmtColumnsList.SetCommaText("СуммаНет=AMOUNT");
    EXPECT_EQ(Raised([&] { F.FillRowColumns(Row5(), Element("<ROW/>"), true); }),
              "Ошибка при заполнении колонки \"СуммаНет\"");
}

// The template key decides whether filling a row also asks the server for normatives. The plain
// key sends no request, the diffdiff key fills F5 to I5 and leaves E5 empty, and either spelling
// of the off-budget key fills E5 as well.
TEST_F(Templates, TheVariantTemplatesTakeTheNormativesOfTheRowsTerritory) {
    struct Case {
        const char* name;
        std::string Key;
        std::string DocType;
        std::vector<std::string> Norms; // E5..I5
        int Requests;
    };
    const Case cases[] = {
        {"the plain calculation template", "planning.xl.default_calc_template", "", {"", "", "", "", ""}, 0},
        {"without off-budget funds", "planning.xl.default_calc_template_diffdiff", "", {"", "60", "40", "30", "10"}, 1},
        {"with off-budget funds", "planning.xl.default_calc_template_diffdiffoutbudg", "1",
         {"2", "60", "40", "30", "10"}, 1},
        {"the same key as the equalizer spells it", "planning.xl.default_calc_template_diffdiffoutbdg", "",
         {"2", "60", "40", "30", "10"}, 1},
    };
    // One reply serves every case. Its attributes match E5 to I5 from left to right, so the
    // diffdiff case must leave out NORM_OUTBUDG although the server sends it.
    Server.On().Name("PLANINDOC").Reply(
        R"(<PLANINDOC NORM_OUTBUDG="2" NORM_SUBJECT="60" NORM_CITY="40" NORM_MUNICIPAL="30" NORM_COLONY="10"/>)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCExcelDocument& F = Open("");
        F.UnprotectCalcBook(true);
        // Setting the key directly picks the variant without loading a template, so the fixture's
        // named columns stay in place.
        F.SetTemplateSysParamName(c.Key);
        // Only requests made by the filling itself are to be counted, not those from opening the
        // document.
        Server.Clear();
        F.FillRowColumns(Row5(), Element(R"(<ROW TERRITORY_ID="21" AMOUNT="5"/>)"), false);
        std::vector<std::string> Norms;
        for (const char* A : {"E5", "F5", "G5", "H5", "I5"})
            Norms.push_back(Cell(A));
        EXPECT_EQ(Norms, c.Norms);
        ASSERT_EQ(Server.RequestCount(), size_t(c.Requests));
        if (c.Requests) {
            // The territory comes from the row element and the year from the system module.
            EXPECT_EQ(Server.LastRequest(),
                      R"(<PLANINDOC action="get_values_by_territory" KD_CODE="" TERRITORY_ID="21" FINYEAR="2026"/>)");
        }
    }
}

// Several chosen templates are read in one request and added one after another. A failure on a
// later one leaves the sheets of the earlier ones in the book.
TEST_F(Templates, TemplateRecordsAreReadInOneRequestInTheOrderChosen) {
    TfrmZCExcelDocument& F = Open("", false);
    // An empty choice asks nothing.
    F.AddTemplateSheets("");
    EXPECT_EQ(Server.RequestCount(), 0u);

    TCalcBook Second;
    Second.Sheet().SetMacro("Init", ZCExcelDocument_Object::StandardInitMacro);
    // Record 12 has no book and is passed over without an error. Record 7 brings the calc sheet,
    // so record 9, which has one too, is refused: a book holds a single calc sheet.
    Server.On().Name("TASK").Reply("<TASK>" + TemplateRecord("12", "Без книги", "") +
                                   TemplateRecord("7", "Первый", Base64Of(Fixture), "$A$5=ROWSID=ZC_BUDGET_ID=9,Template=") +
                                   TemplateRecord("9", "Второй", Base64Of(Second)) + "</TASK>");
    EXPECT_EQ(Raised([&] { F.AddTemplateSheets("12,7,9"); }),
              "Ошибка при добавлении листов из \"Второй\": \"Расчетная книга эксель уже содержит расчетный лист\".");
    Server.ExpectRequests({"<TASK><REFERENCE ref_name=\"SP_DOC_TEMPLATE\" action=\"read\" ID=\"12\"/>"
                           "<REFERENCE ref_name=\"SP_DOC_TEMPLATE\" action=\"read\" ID=\"7\"/>"
                           "<REFERENCE ref_name=\"SP_DOC_TEMPLATE\" action=\"read\" ID=\"9\"/></TASK>"});
    // The first book's sheets with its range metadata; protected again.
    EXPECT_EQ(F.XLContainer->OleObject().Sheets().Count(), 2);
    // The metadata text from PARAMS splits at its first equals signs: range $A$5, key ROWSID,
    // value ZC_BUDGET_ID=9. The value keeps its own equals sign.
    EXPECT_EQ(ExcelUtils::GetRangeIDValue(F.GetCalcSheet().Range("A5"), "ROWSID"), "ZC_BUDGET_ID=9");
    // Protection and the modified flag must hold even though the call ended in an error.
    EXPECT_TRUE(F.GetCalcSheet().ProtectContents());
    EXPECT_TRUE(F.GetIsModified());
}

TEST_F(Templates, ATemplateWithoutCalcSheetAddsItsSheetsBehindTheBooks) {
    TfrmZCExcelDocument& F = Open();
    TCalcBook Plain;
    // Without this name the sheet no longer counts as a calc sheet, though its title is still
    // "Расчет". That lets its book join one that already has a calc sheet.
    Plain.Sheet().Names().Item("РасчетныйЛист").Delete();
    Server.On().Name("TASK").Reply("<TASK>" + TemplateRecord("8", "Пояснения", Base64Of(Plain)) + "</TASK>");
    F.AddTemplateSheets("8");
    const Excel::Sheets Sheets = F.XLContainer->OleObject().Sheets();
    // Two sheets of the open book plus two from the template. The first added one comes third, and
    // as its title is taken Excel appends "(2)".
    ASSERT_EQ(Sheets.Count(), 4);
    EXPECT_EQ(Sheets.Item(3).Name(), "Расчет (2)");
    EXPECT_TRUE(F.HasUndoSnapshot());
}

// The picker's result reaches the form as an event from the child. One chosen ID becomes the
// book's template ID; a list such as "31,32" names no single template, so the ID goes back to 0.
TEST_F(Templates, OneChosenTemplateIsTheBooksTemplate) {
    TfrmZCExcelDocument& F = Open("", false);
    auto Picker = MakeComObject<TAnswering>();
    Picker->Initialize(&Session.Kernel, nullptr, "SP_DOC_TEMPLATE", "TemplateRef", "");
    // The reply holds no records, so no sheets are added and only the template ID is under test.
    Server.On().Name("TASK").Reply("<TASK/>");
    bool Handled = false;
    Picker->Fields["ID"] = "31";
    F.NotifyEvent(Picker.Get(), hecResult, Variant(), Handled);
    EXPECT_EQ(Session.Book().SpDocTemplateId(), 31);
    Picker->Fields["ID"] = "31,32";
    F.NotifyEvent(Picker.Get(), hecResult, Variant(), Handled);
    EXPECT_EQ(Session.Book().SpDocTemplateId(), 0);
}

// Inserting a sheet takes the calculation template while the book has no calc sheet, and the data
// template once it has one. The steps share one form, and each relies on the state left by the one
// before.
TEST_F(Templates, NewSheetsComeFromTheDefaultTemplates) {
    TCalcBook Two;
    const std::string One = OneSheetBook(true);
    const std::string Data = OneSheetBook(false);

    // No calculation template.
    TfrmZCExcelDocument& F = Open(",template=planning.xl.default_calc_template", false);
    EXPECT_EQ(Raised([&] { F.actInsertNewSheet->Execute(); }),
              "Ошибка при добавлении нового листа: \"Не задан шаблон для расчетных листов. Задайте шаблон в списке "
              "Excel-листов.\".");
    // A refused template must leave no half-made book behind; the successful insert further down
    // starts from this empty container.
    EXPECT_TRUE(F.IsContainerEmpty());
    // One of two sheets.
    SysDM().SetSysParam("planning.xl.default_calc_template", Base64Of(Two));
    EXPECT_EQ(Raised([&] { F.actInsertNewSheet->Execute(); }),
              "Ошибка при добавлении нового листа: \"Шаблон для расчетных листов содержит больше одного листа. "
              "Задайте корректный шаблон в списке Excel-листов.\".");
    EXPECT_TRUE(F.IsContainerEmpty());
    // The book from the calculation template.
    SysDM().SetSysParam("planning.xl.default_calc_template", One);
    F.actInsertNewSheet->Execute();
    EXPECT_TRUE(F.HasCalcSheet());
    EXPECT_TRUE(F.GetIsModified());
    // A book with a calc sheet asks for the data template, which is not set.
    EXPECT_EQ(Raised([&] { F.actInsertNewSheet->Execute(); }),
              "Ошибка при добавлении нового листа: \"Не задан шаблон для листов данных. Задайте шаблон в списке "
              "Excel-листов.\".");
    SysDM().SetSysParam("planning.xl.default_data_template", Data);
    F.actInsertNewSheet->Execute();
    const Excel::Sheets Sheets = F.XLContainer->OleObject().Sheets();
    ASSERT_EQ(Sheets.Count(), 2);
    EXPECT_EQ(Sheets.Item(2).Name(), "Данные");

    // A variant item keeps its key; the fourth is read under either spelling.
    TfrmZCExcelDocument& G = Open("", false);
    // The parameter is stored under "outbdg" while the menu item's key is spelled "outbudg". The
    // template must be found, yet the form keeps the menu item's own key.
    SysDM().SetSysParam("planning.xl.default_calc_template_diffdiffoutbdg", One);
    G.miDiffDiffOutbudg->Click();
    EXPECT_EQ(G.TemplateSysParamName(), "planning.xl.default_calc_template_diffdiffoutbudg");
    EXPECT_TRUE(G.HasCalcSheet());
}

// The description is a caption, a space and PARAMNAME: "Индексы" and "ИБР" give "Индексы ИБР". For
// a document class the space stays even when nothing follows it, so an unknown class yields a lone
// space. A grant book without a caption falls back to a fixed text.
TEST_F(Templates, TheDefaultDescriptionNamesWhatTheBookCalculates) {
    PlanningDM().ndsPlDocType->PutXMLData(Element(R"(<ROWS><ROW ID="4" CAPTION="Прогноз доходов"/></ROWS>)"));
    SysDM().ndsDocumentClass->PutXMLData(Element(R"(<ROWS><ROW ID="121" CAPTION="Субвенции"/></ROWS>)"));
    struct Case {
        const char* name;
        std::string Params;
        std::string Rows;
        std::string Description;
    };
    const Case cases[] = {
        {"a grant book without caption", "Subsystem=2", "<ROWS/>", "Расчет дотаций из ФФП"},
        {"a grant book", "Subsystem=2", R"(<ROWS CAPTION="Индексы" PARAMNAME="ИБР"/>)", "Индексы ИБР"},
        {"a document class", "\"Params=DOCUMENTCLASS_ID=121\"", "<ROWS/>", "Субвенции "},
        {"an unknown class", "\"Params=DOCUMENTCLASS_ID=5\"", "<ROWS/>", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCExcelDocument& F = Session.Open(c.Params);
        F.SetRowsInCalcSheet(Element(c.Rows));
        EXPECT_EQ(F.DefaultTemplateDescription(), c.Description);
    }
    // The data sets belong to shared modules and outlast the test, so they are emptied again here.
    PlanningDM().ndsPlDocType->PutXMLData(Element("<ROWS/>"));
    SysDM().ndsDocumentClass->PutXMLData(Element("<ROWS/>"));
}

// Storing sends the calc sheet cut down to one empty row, while the open book must keep its rows,
// row identifiers, protection and modified flag.
TEST_F(Templates, StoringATemplateSendsOneEmptyRowAndKeepsTheUsersBook) {
    TStringList Columns;
    Columns.Add("CAPTION=Население,REFNAME=ZC_SRCPARAMVAL");
    // The column has to be in the fixture before Open stores the book. Its definition comes back
    // in the expected PARAMS as the REFSID of $D$3.
    ExcelUtils::AddRefColumns(Fixture.Sheet(), Columns);
    Fixture.Sheet().Range("C6").SetFormula("=C5*2");
    // Both states are tried because storing must neither set the modified flag nor clear it.
    for (const bool Modified : {false, true}) {
        SCOPED_TRACE(Modified ? "modified" : "as loaded");
        TfrmZCExcelDocument& F = Open();
        F.SetIsModified(Modified);
        Server.Clear();
        Server.On().Name("REFERENCE").Action("insert").Reply(R"(<SP_DOC_TEMPLATE ID="400"/>)");
        F.SaveAsTemplate(R"(<SP_DOC_TEMPLATE SUBSYSTYPE="2" CATEGORY_ID="401" DESCRIPTION="Шаблон" ZC_FUND_ID="0"/>)");
        ASSERT_EQ(Server.RequestCount(), 1u);
        const std::string Sent = Server.LastRequest();
        // The book's bytes are masked so the rest of the request can be compared exactly. The
        // definition contains a comma, so it is quoted inside PARAMS with its inner quotes
        // doubled. The row identifiers do not appear there, as the rows they belong to are not
        // part of the template.
        EXPECT_EQ(std::regex_replace(Sent, std::regex(R"(<!\[CDATA\[[^\]]+\]\]>)"), "..."),
                  "<REFERENCE ref_name=\"SP_DOC_TEMPLATE\" action=\"insert\" BUDGET_ID=\"1\" CATEGORY_ID=\"401\" "
                  "DESCRIPTION=\"Шаблон\" ZC_FUND_ID=\"0\"><PARAMS>\"$D$3=\"\"REFSID=CAPTION=Население,"
                  "REFNAME=ZC_SRCPARAMVAL\"\"\",Template=</PARAMS><XL_TEMPLATE>...</XL_TEMPLATE></REFERENCE>");
        // The stored book: one empty row, the formula of the kept row.
        std::smatch M;
        // Base64 has no closing bracket, so the group captures the whole payload up to the end of
        // the CDATA section.
        ASSERT_TRUE(std::regex_search(Sent, M, std::regex(R"(<!\[CDATA\[([^\]]+)\]\]>)")));
        // The sent book is opened in a container of its own, apart from the user's book checked
        // below.
        TNOleContainer Stored(nullptr);
        Stored.LoadFromVariant(DecodeBase64(M[1].str()));
        const Excel::Worksheet S = ExcelUtils::GetCalcSheet(Stored);
        EXPECT_EQ(S.Range("Строки").Address(), "$5:$5");
        EXPECT_EQ(VarToStr(S.Range("A5").Value()), "");
        EXPECT_EQ(VarToStr(S.Range("C5").Value()), "");
        EXPECT_EQ(VarToStr(S.Range("D5").Value()), "");
        // The user's book as it was.
        EXPECT_EQ(F.GetCalcSheet().Range("Строки").Address(), "$5:$7");
        EXPECT_EQ(ExcelUtils::GetRangeIDValue(F.GetCalcSheet().Range("A7"), "ROWSID"), "ZC_BUDGET_ID=3");
        EXPECT_EQ(VarToStr(F.GetCalcSheet().Range("A6").Value()), "Верхнеозерский");
        EXPECT_EQ(F.GetIsModified(), Modified);
        EXPECT_TRUE(F.GetCalcSheet().ProtectContents());
    }
}

// Follows a template all the way round: default template, rows, an indicator column, storing, and
// reading back into a new book, with a real in-memory server answering instead of scripted
// replies.
TEST_F(Templates, TheTemplateRoadRunsAgainstTheEmbeddedServer) {
    auto App = std::make_shared<TAppServer>(":memory:");
    ScopedServerChannel Installed(App);
    App->LoadSeed(std::string(ZELCOR_EXAMPLES) + "/seed");
    // With this hook, system parameters are read from the server, which is how the seeded default
    // template reaches the insert action.
    SysDM().OnRefreshSysParam = TSysDM::ReadSysParamFromServer;

    // A book from the seeded default template, the opener's rows, a column of indicator values.
    TfrmZCExcelDocument& F =
        Session.Open("template=planning.xl.default_calc_template,KeyFields=ZC_BUDGET_ID,"
                     "ColumnHeaders=КолонкаБюджета=BUDGET_NAME,AmtColumns=Сумма=AMOUNT,Subsystem=2",
                     "<PLANINCALC/>");
    F.actInsertNewSheet->Execute();
    ASSERT_TRUE(F.HasCalcSheet());
    // The rows are given only after the insert, since they need a calc sheet to be laid out in.
    Session.Book().SetRows(Element(R"(<ROWS PARAM_ID="1"><ROW ZC_BUDGET_ID="101" BUDGET_NAME="Березовский" AMOUNT="5"/>)"
                                   R"(<ROW ZC_BUDGET_ID="102" BUDGET_NAME="Верхнеозерский" AMOUNT="7"/></ROWS>)"));
    auto Dialog = MakeComObject<TAnswering>();
    Dialog->Initialize(&Session.Kernel, nullptr, "PARAMVAL_XL_REF", "NewRef", "");
    // The inner quotes keep the definition together as one list entry; without them its commas
    // would split it into several columns.
    Dialog->Fields["REFSID"] =
        "\"CAPTION=ИБР,REFNAME=ZC_PARAMVAL,ZC_FUND_ID=161,ZC_VER_ID=151,ZC_PARAMVALTYPE_ID=1,PARAM_ID=1\"";
    bool Handled = false;
    F.NotifyEvent(Dialog.Get(), hecResult, Variant(), Handled);
    const Excel::Worksheet S = F.GetCalcSheet();
    // The template's single row 4 grew to two rows, which moved the total down to row 6. There B6
    // shows 5 + 7 = 12.
    EXPECT_EQ(S.Range("Строки").Address(), "$4:$5");
    EXPECT_EQ(VarToStr(S.Range("A4").Value()), "Березовский");
    EXPECT_EQ(VarToStr(S.Range("C3").Value()), "ИБР");
    EXPECT_EQ(VarToStr(S.Range("C4").Value()), "1.294");
    EXPECT_EQ(VarToStr(S.Range("C5").Value()), "1.28");
    EXPECT_EQ(VarToStr(S.Range("B6").Value()), "12");

    // Stored as a template and read back into a new book.
    F.SaveAsTemplate(R"(<SP_DOC_TEMPLATE CATEGORY_ID="401" DESCRIPTION="Индексы" ZC_FUND_ID="161"/>)");
    // SaveAsTemplate hands back no ID here, so the new record is found by its description.
    const std::vector<XmlElement> Stored = App->ListRecords("SP_DOC_TEMPLATE", {{"DESCRIPTION", "Индексы"}});
    ASSERT_EQ(Stored.size(), 1u);
    TfrmZCExcelDocument& G = Session.Open("KeyFields=ZC_BUDGET_ID", "<PLANINCALC/>");
    G.AddTemplateSheets(Stored[0].GetAttribute("ID"));
    ASSERT_TRUE(G.HasCalcSheet());
    // The two data rows are not stored, so the new book starts with one row again, while the
    // indicator column survives with both its caption and its definition.
    EXPECT_EQ(G.GetCalcSheet().Range("Строки").Address(), "$4:$4");
    EXPECT_EQ(VarToStr(G.GetCalcSheet().Range("C3").Value()), "ИБР");
    TStringList Refs;
    ExcelUtils::GetRefColumns(G.GetCalcSheet(), Refs);
    EXPECT_EQ(Refs.Count(), 1);
    // The hook sits in the shared module and would otherwise go on reading from a server that ends
    // with this test.
    SysDM().OnRefreshSysParam = nullptr;
}

} // namespace

namespace {

// A document child: the template record document, the converted sheet.
class TDocumentDouble : public TClientObject, public virtual IDocument {
public:
    // Serves both directions: the form writes the proposed record here, and a test overwrites it
    // to play the user's edits before sending the result event.
    std::string Xml;
    int Shown = 0;
    void Show() override { ++Shown; }
    void Load(int64_t) override {}
    int64_t Get_ID() override { return 0; }
    std::string XMLData() override { return Xml; }
    void SetXMLData(const std::string& Value) override { Xml = Value; }

protected:
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IDocument>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }
};

// An opener that takes a converted calculation sheet in place of its book.
class TConvertingOpener : public TClientObject, public ICustomCalcConversionResult {
public:
    // One "book|parameters" entry per call, so a test can check how often the opener was called as
    // well as what it was given.
    std::vector<std::string> Taken;
    std::string getCalcBook(const std::string&, const std::string&) override { return {}; }
    void setCalcBook(const std::string& CalcBook, const std::string& Params) override {
        Taken.push_back(CalcBook + "|" + Params);
    }
    std::string getTemplate(const std::string&) override { return {}; }
    std::string getDocumentHead() override { return {}; }

protected:
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<ICustomCalcConversionResult>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }
};

// Creating a template first shows a record document filled with the book's defaults. Nothing is
// stored until that document reports a result, and then its edited XML is what counts.
TEST_F(Templates, ANewTemplateRecordStartsFromTheBooksDefaultsAndIsStoredWhenConfirmed) {
    ComPtr<TDocumentDouble> Record;
    // The factory captures this pointer by reference, which lets the test reach the very object
    // the form creates. It stays empty until the action runs.
    Session.Kernel.RegisterClass("ZC_EXCELTEMPLATEDOC", [&Record] {
        Record = MakeComObject<TDocumentDouble>();
        return ComPtr<IClientObject>(Record);
    });
    TfrmZCExcelDocument& F = Open(",Subsystem=2");
    // The fund in the rows element is passed on to the new record. With no CAPTION there, the
    // description is the fixed text for grant books.
    F.SetRowsInCalcSheet(Element(R"(<ROWS PARAM_ID="4" ZC_FUND_ID="161"><ROW ZC_BUDGET_ID="1"/><ROW ZC_BUDGET_ID="2"/>)"
                                 R"(<ROW ZC_BUDGET_ID="3"/></ROWS>)"));
    F.actCreateTemplate->Execute();
    ASSERT_TRUE(Record);
    EXPECT_EQ(Record->Name(), "ZC_EXCELTEMPLATEDOC_DOC");
    EXPECT_EQ(Record->Xml, R"(<SP_DOC_TEMPLATE SUBSYSTYPE="2" DESCRIPTION="Расчет дотаций из ФФП" ZC_FUND_ID="161"/>)");
    EXPECT_EQ(Record->Shown, 1);

    // Stands for the user's changes in the record document: another description and a chosen
    // category.
    Record->Xml = R"(<SP_DOC_TEMPLATE CATEGORY_ID="402" DESCRIPTION="Мой шаблон" ZC_FUND_ID="161"/>)";
    Server.On().Name("REFERENCE").Action("insert").Reply(R"(<SP_DOC_TEMPLATE ID="400"/>)");
    bool Handled = false;
    F.NotifyEvent(Record.Get(), hecResult, Variant(), Handled);
    ASSERT_EQ(Server.RequestCount(), 1u);
    // Only the head of the request is compared, 130 bytes on each side, which keeps the book's
    // payload out of it. A Cyrillic letter takes two bytes in UTF-8.
    EXPECT_EQ(Server.LastRequest().substr(0, 130),
              std::string(R"(<REFERENCE ref_name="SP_DOC_TEMPLATE" action="insert" BUDGET_ID="1" CATEGORY_ID="402" )"
                          R"(DESCRIPTION="Мой шаблон" ZC_FUND_ID="161">)")
                  .substr(0, 130));
}

// When the opener implements the conversion interface, a converted sheet is handed to it together
// with the calculation's PARAM_ID.
TEST_F(Templates, AConvertedSheetGoesToTheOpenerInPlaceOfTheBook) {
    Session.Kernel.RegisterClass("CONVERTING", [] { return ComPtr<IClientObject>(MakeComObject<TConvertingOpener>()); });
    const ComPtr<IClientObject> Opener = Session.Kernel.CreateTopLevelObject("CONVERTING", "");
    // The document is created through the kernel rather than the session, because it needs this
    // particular opener as its parent.
    const ComPtr<IDocument> Doc =
        Session.Kernel.CreateObject("ZC_EXCELDOC", Opener.Get(), "ZC_EXCELDOC", "KeyFields=ZC_BUDGET_ID");
    Doc->SetXMLData(StoredBookXml(Fixture, "7"));
    TfrmZCExcelDocument& F = *dynamic_cast<TZCExcelDocument&>(*Doc.Get()).ExcelForm();
    auto Sheet = MakeComObject<TDocumentDouble>();
    Sheet->Xml = "<SHEET/>";
    bool Handled = false;
    // Without the child nothing happens.
    Sheet->Initialize(&Session.Kernel, nullptr, "CELLDATADOC", "CCCONVERTER_FORM", "");
    F.NotifyEvent(Sheet.Get(), hecResult, Variant(), Handled);
    auto& Owner = dynamic_cast<TConvertingOpener&>(*Opener.Get());
    EXPECT_TRUE(Owner.Taken.empty());
    // The sender's name alone is not enough: the document must hold the sheet as its child under
    // CCCONVERTER_FORM before the same event has an effect.
    Doc->Set_Children("CCCONVERTER_FORM", Sheet.Get());
    F.NotifyEvent(Sheet.Get(), hecResult, Variant(), Handled);
    // The single entry also confirms that the earlier event passed nothing on. The 7 is the
    // PARAM_ID given to StoredBookXml above.
    EXPECT_EQ(Owner.Taken, (std::vector<std::string>{"<SHEET/>|PARAM_ID=7"}));
    // Unlinks the sheet so the document no longer refers to it when the local objects are
    // released.
    Doc->Set_Children("CCCONVERTER_FORM", nullptr);
}

} // namespace
