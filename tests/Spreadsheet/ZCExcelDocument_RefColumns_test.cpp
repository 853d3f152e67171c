// The calculation-book document's reference-data columns: the add-reference
// menu, the fill request, the synchronisation of the sheet's rows with the
// opener's rows, the column dialog's and column list's results, and the
// clipboard kept over the row insertion.

#include "ExcelDocFixture.h"

#include "support/ScriptedServer.h"
#include "support/ScriptedUser.h"

#include "Spreadsheet/ExcelUtils.h"
#include "platform/com/ComObject.h"
#include "platform/excel/ExcelFaults.h"
#include "platform/host/Clientobject.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/xml/Xmlutils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace ZCExcelDocument_Form;

// A column is identified by this whole text, which is also its stored description. Where it is
// passed inside a list it has to be quoted, since it contains commas.
const std::string Population = "CAPTION=Население,REFNAME=ZC_SRCPARAMVAL,ZC_SRCREFKIND_ID=284";
const std::string Area = "CAPTION=Площадь,REFNAME=ZC_SRCPARAMVAL,ZC_SRCREFKIND_ID=285";

// A column dialog the book opens as "NewRef": it answers its REFSID field.
class TColumnDialog : public TClientObject, public virtual IReference {
public:
    // Answers by field name, filled in by the test. It also serves as the column list, whose
    // DELETED, MODIFIED and ID_MODIFIED fields are looked up the same way.
    std::map<std::string, std::string> Fields;
    int Shown = 0;

    void Show() override { ++Shown; }
    bool Select() override { return true; }
    bool Select(const std::string&, const Variant&) override { return false; }
    std::string Get_FieldNames() override { return "REFSID"; }
    Variant Get_FieldValues(const std::string& Name) override {
        const auto It = Fields.find(Name);
        // A field the test has not set is answered with null, not with an empty string.
        return It == Fields.end() ? Variant::MakeNull() : Variant(It->second);
    }
    bool Get_ReadOnly() override { return false; }
    void Set_ReadOnly(bool) override {}
    bool Get_Active() override { return true; }

protected:
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IReference>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }
};

// Amounts are ten times the budget number, so budget 2 is sent with 20 while the sheet holds 200.
// A test can thus tell the opener's amount from the one already in the row.
std::string RowsOf(const std::vector<int>& Budgets) {
    std::string Xml = "<ROWS PARAM_ID=\"4\">";
    for (const int B : Budgets)
        Xml += "<ROW ZC_BUDGET_ID=\"" + std::to_string(B) + "\" BUDGET_NAME=\"Бюджет " + std::to_string(B) +
               "\" AMOUNT=\"" + std::to_string(B * 10) + "\"/>";
    return Xml + "</ROWS>";
}

// The fill reply: each row with AMOUNT1 (and AMOUNT2) from its budget.
std::string ReplyOf(const std::vector<int>& Budgets, bool Second = false) {
    // AMOUNT1 belongs to the first reference column and is a thousand times the budget number, so
    // it cannot be mistaken for the opener's amount.
    std::string Xml = "<EXCELREFCALC><ROWS PARAM_ID=\"4\">";
    for (const int B : Budgets) {
        Xml += "<ROW ZC_BUDGET_ID=\"" + std::to_string(B) + "\" BUDGET_NAME=\"Бюджет " + std::to_string(B) +
               "\" AMOUNT=\"" + std::to_string(B * 10) + "\" AMOUNT1=\"" + std::to_string(B * 1000) + "\"";
        // Budget 2 deliberately gets no AMOUNT2, as an example of a value the server leaves out.
        // Budgets 1 and 3 get 1.5 and 3.5.
        if (Second && B != 2)
            Xml += " AMOUNT2=\"" + std::to_string(B) + ".5\"";
        Xml += "/>";
    }
    return Xml + "</ROWS></EXCELREFCALC>";
}

// The scripted user and server are declared ahead of the session, so they are in place before it
// is built and outlive it.
class RefColumns : public ::testing::Test {
protected:
    RefColumns() {
        // The whole of column A is named because ColumnHeaders in Open() maps this name to
        // BUDGET_NAME, which is how the budget texts reach the sheet.
        Fixture.Sheet().Range("$A:$A").SetName("КолонкаБюджета");
        AddRowsIDs(Fixture);
    }
    // The clipboard is shared by the process, so text left there would reach the next test.
    void TearDown() override { Clipboard().Clear(); }

    // Puts the reference columns on the fixture sheet and then opens a book made from it. Extra is
    // appended directly to the last parameter, so it has to begin with a comma.
    TfrmZCExcelDocument& Open(const std::vector<std::string>& Columns, const std::string& Extra = "") {
        if (!Columns.empty()) {
            TStringList List;
            for (const std::string& C : Columns)
                List.Add(C);
            ExcelUtils::AddRefColumns(Fixture.Sheet(), List);
        }
        return Session.Open("KeyFields=ZC_BUDGET_ID,ColumnHeaders=КолонкаБюджета=BUDGET_NAME,"
                            "AmtColumns=Сумма=AMOUNT" + Extra,
                            StoredBookXml(Fixture));
    }
    void SetRows(const std::string& Xml) { Session.Book().SetRows(Xmlutils::LoadFromXML(Xml)); }

    // Each row of "Строки": its ROWSID, the budget text, the amount and the
    // cells right of the amount column.
    std::vector<std::string> Sheet(int RefCount) const {
        // Reads the sheet back as text, one line per row, such as "ZC_BUDGET_ID=1|Бюджет
        // 1|100|1000". Cells are addressed from the start of the entire row, so 1 is column A, 3
        // the amount in C, and reference columns start at 4. An empty cell still leaves its
        // separator.
        const Excel::Worksheet S = Session.Form().GetCalcSheet();
        const Excel::Range Rows = S.Range("Строки").Rows();
        std::vector<std::string> Out;
        for (int32_t I = 1; I <= Rows.Count(); ++I) {
            const Excel::Range Row = Rows.Cells(I, 1).EntireRow();
            std::string Line = ExcelUtils::GetRangeIDValue(Row.Cells(1, 1), "ROWSID") + "|" +
                               VarToStr(Row.Cells(1, 1).Value()) + "|" + VarToStr(Row.Cells(1, 3).Value());
            for (int J = 0; J < RefCount; ++J)
                Line += "|" + VarToStr(Row.Cells(1, 4 + J).Value());
            Out.push_back(Line);
        }
        return Out;
    }
    // The named range consists of entire rows, so its address has row numbers alone, such as
    // "$5:$7". It shows whether the range grew or shrank with the rows.
    std::string RowsAddress() const { return Session.Form().GetCalcSheet().Range("Строки").Address(); }

    ScriptedUser User;
    ScriptedServer Server;
    TCalcBook Fixture;
    TExcelDocSession Session;
};

// Compares the menu by the class each item opens, order included. In the third case the two
// settings together add the projects item and drop ARM_FFP_XL_REF and PLANINREF_XL_REF.
TEST_F(RefColumns, TheMenuOffersTheSourcesOfTheBooksSubsystem) {
    struct Case {
        const char* name;
        std::string Params;
        std::vector<std::string> Items;
    };
    const Case cases[] = {
        {"income forecast", "Subsystem=1",
         {"SRCPARAMVAL_XL_REF", "PLPFP_SED_XL_REF", "PLANINDOC_XL_REF", "PLANINNORMASSIGN_XL_REF",
          "TAXRATESPEC_XL_REF"}},
        {"transfers", "Subsystem=2",
         {"PARAMVAL_XL_REF", "SRCPARAMVAL_XL_REF", "PLPFP_SED_XL_REF", "ARM_FFP_XL_REF", "PLANINREF_XL_REF",
          "PLANINDOCUMENT_XL_REF", "ZC_SUBVENTION_XL_REF", "ZC_SUBSIDY_XL_REF", "ZC_ASSREQ_XL_REF",
          "ZC_ASSREF_XL_REF"}},
        {"transfers with projects, budget provision hidden",
         "Subsystem=2,\"Params=ADD_INVESTMENT_PROJECT_COLUMN=1,HideBudgProvision=1\"",
         {"PARAMVAL_XL_REF", "SRCPARAMVAL_XL_REF", "PLPFP_SED_XL_REF", "ZC_INVPROJ_XL_REF",
          "PLANINDOCUMENT_XL_REF", "ZC_SUBVENTION_XL_REF", "ZC_SUBSIDY_XL_REF", "ZC_ASSREQ_XL_REF",
          "ZC_ASSREF_XL_REF"}},
        {"expenses", "Subsystem=3", {"SRCPARAMVAL_XL_REF", "PL_FINLASTYEAR_XL_REF"}},
        {"any other", "",
         {"PARAMVAL_XL_REF", "SRCPARAMVAL_XL_REF", "PLPFP_SED_XL_REF", "PL_FINLASTYEAR_XL_REF",
          "ARM_FFP_XL_REF", "PLANINREF_XL_REF", "PLANINDOCUMENT_XL_REF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened afresh for each case, since the subsystem arrives with the document's parameters.
        // No book is needed to build the menu.
        TfrmZCExcelDocument& F = Session.Open(c.Params);
        std::vector<std::string> Items;
        for (int I = 0; I < F.mnuAddRef->Items()->Count(); ++I)
            Items.push_back(dynamic_cast<TAddRefMenuItem&>(*F.mnuAddRef->Items()->Items(I)).ClientObjectName);
        EXPECT_EQ(Items, c.Items);
    }
    // In the income menu, item 4 is the tax rates source and item 2 the PLANINDOC one; each
    // carries its own starting parameters.
    const TfrmZCExcelDocument& F = Session.Open("Subsystem=1");
    const auto& Rates = dynamic_cast<TAddRefMenuItem&>(*F.mnuAddRef->Items()->Items(4));
    EXPECT_EQ(Rates.Caption(), "Добавить из справочника Ставки налогов");
    EXPECT_EQ(Rates.Params, "KD_CODE=");
    EXPECT_EQ(dynamic_cast<TAddRefMenuItem&>(*F.mnuAddRef->Items()->Items(2)).Params, "ПрогнозированиеДоходов");
}

TEST_F(RefColumns, AMenuItemOpensItsDialogAsNewRef) {
    // No subsystem is given below, so the first menu item is PARAMVAL_XL_REF, and that class has
    // to be registered for the click to create anything.
    Session.Kernel.RegisterClass("PARAMVAL_XL_REF", [] { return ComPtr<IClientObject>(MakeComObject<TColumnDialog>()); });
    TfrmZCExcelDocument& F = Open({}, ",\"Params=DOCUMENTCLASS_ID=121\"");
    F.mnuAddRef->Items()->Items(0)->Click();
    const ComPtr<IClientObject> Child = Session.Document().Get_Children("NewRef");
    ASSERT_TRUE(Child);
    // The dialog receives the class name with a leading underscore, followed by the content of the
    // book's own Params entry.
    EXPECT_EQ(Child->Params(), "_PARAMVAL_XL_REF,DOCUMENTCLASS_ID=121");
    EXPECT_EQ(dynamic_cast<TColumnDialog&>(*Child.Get()).Shown, 1);
}

TEST_F(RefColumns, TheFillRequestCarriesEveryColumnAndTheOpenersRows) {
    TStringList Refs;
    // The three columns cover the cases of KD_CODE: "0" and a missing code both take the
    // document's 10102, while a code of the column's own, 18210102, is kept. The part without an
    // equals sign does not become an attribute.
    Refs.Add("CAPTION=Население,KD_CODE=0,_PARAMVAL_XL_REF,REFNAME=ZC_SRCPARAMVAL");
    Refs.Add("CAPTION=Налог,KD_CODE=18210102,REFNAME=PLANINREF");
    Refs.Add("CAPTION=Прочее");
    const XmlElement Rows = Xmlutils::LoadFromXML("<ROWS PARAM_ID=\"4\" CAPTION=\"x\"><ROW ZC_BUDGET_ID=\"1\"/></ROWS>");
    EXPECT_EQ(RefsAmountRequest(Refs, Rows, "10102").Xml(),
              "<EXCELREFCALC action=\"get_refs_amount\"><REFS>"
              "<REFSID CAPTION=\"Население\" KD_CODE=\"10102\" REFNAME=\"ZC_SRCPARAMVAL\"/>"
              "<REFSID CAPTION=\"Налог\" KD_CODE=\"18210102\" REFNAME=\"PLANINREF\"/>"
              "<REFSID CAPTION=\"Прочее\" KD_CODE=\"10102\"/></REFS>"
              "<ROWS PARAM_ID=\"4\" CAPTION=\"x\"><ROW ZC_BUDGET_ID=\"1\"/></ROWS></EXCELREFCALC>");
    // Without a document code a KD_CODE of "0" goes as it is.
    EXPECT_EQ(RefsAmountRequest(Refs, Rows, "0").FirstElementByTagName("REFSID").GetAttribute("KD_CODE"), "0");
}

// Rows are matched by ROWSID. A known key keeps its place and amount, a new one is appended, and
// one the opener did not send is removed.
TEST_F(RefColumns, TheSheetsRowsFollowTheOpenersRows) {
    struct Case {
        const char* name;
        std::vector<int> Sent;           // the opener's rows
        std::vector<int> Answered;       // the reply's rows
        std::string Duplicate;           // a ROWSID put on row 6 too
        std::vector<std::string> Rows;   // ROWSID|budget|amount|reference value
        std::string Address;
    };
    // Two cases are worth tracing. With no rows sent, the last row is emptied and not deleted,
    // because deleting it would leave the named range without cells. With a doubled key, rows 5
    // and 6 both stand for budget 1 with 100 and 200; the upper one goes, so 200 remains.
    const Case cases[] = {
        {"rows all known keep their places and amounts",
         {3, 1, 2}, {3, 1, 2}, "",
         {"ZC_BUDGET_ID=1|Бюджет 1|100|1000", "ZC_BUDGET_ID=2|Бюджет 2|200|2000",
          "ZC_BUDGET_ID=3|Бюджет 3|300|3000"},
         "$5:$7"},
        {"new rows are appended in reply order with their amounts",
         {1, 2, 3, 6, 4}, {1, 2, 3, 6, 4}, "",
         {"ZC_BUDGET_ID=1|Бюджет 1|100|1000", "ZC_BUDGET_ID=2|Бюджет 2|200|2000",
          "ZC_BUDGET_ID=3|Бюджет 3|300|3000", "ZC_BUDGET_ID=6|Бюджет 6|60|6000",
          "ZC_BUDGET_ID=4|Бюджет 4|40|4000"},
         "$5:$9"},
        {"rows the opener no longer has go",
         {2}, {2}, "", {"ZC_BUDGET_ID=2|Бюджет 2|200|2000"}, "$5:$5"},
        {"the last row left is emptied and loses its key",
         {}, {}, "", {"|||"}, "$5:$5"},
        {"of two rows with one key the upper one goes too",
         {1, 3}, {1, 3}, "ZC_BUDGET_ID=1",
         {"ZC_BUDGET_ID=1|Бюджет 1|200|1000", "ZC_BUDGET_ID=3|Бюджет 3|300|3000"}, "$5:$6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new book for each case, because adding the reference column and the doubled key
        // changes the sheet itself.
        TCalcBook Book;
        Book.Sheet().Range("$A:$A").SetName("КолонкаБюджета");
        AddRowsIDs(Book);
        if (!c.Duplicate.empty())
            ExcelUtils::SetRangeIDValue(Book.At("A6"), "ROWSID", c.Duplicate);
        TStringList List;
        List.Add(Population);
        ExcelUtils::AddRefColumns(Book.Sheet(), List);
        Session.Open("KeyFields=ZC_BUDGET_ID,ColumnHeaders=КолонкаБюджета=BUDGET_NAME,AmtColumns=Сумма=AMOUNT",
                     StoredBookXml(Book));
        // Sets the request count back, so the check below proves that this case asked the server
        // once.
        Server.Clear();
        Server.On().Name("EXCELREFCALC").Once().Reply(ReplyOf(c.Answered));
        SetRows(RowsOf(c.Sent));
        EXPECT_EQ(Sheet(1), c.Rows);
        EXPECT_EQ(RowsAddress(), c.Address);
        EXPECT_EQ(Server.RequestCount(), 1u);
        if (c.Rows.size() == 1 && c.Sent.empty()) {
            // The emptied row has no key any more, so it must not come back to the opener as a
            // row.
            EXPECT_EQ(Session.Book().GetRows().Xml(), "<ROWS PARAM_ID=\"4\"/>");
        }
    }
}

TEST_F(RefColumns, AKeyedRowTakesTheServersReferenceValuesAndKeepsTheAmountItHolds) {
    // Row 5 holds budget 1 with the user's amount 100 and a reference value of an earlier fill.
    TfrmZCExcelDocument& F = Open({Population});
    // The stale value is written past the form, so the protection is lifted for it and restored
    // before the fill, as it would be in use.
    F.UnprotectCalcBook(true);
    F.GetCalcSheet().Range("D5").SetValue(Variant(std::string("999")));
    F.ProtectCalcBook();
    Server.On().Name("EXCELREFCALC").Reply(ReplyOf({1, 2, 3}));
    SetRows(RowsOf({1, 2, 3}));
    // The opener sent 10, 20, 30: the amounts typed into the keyed rows stay.
    EXPECT_EQ(Sheet(1), (std::vector<std::string>{"ZC_BUDGET_ID=1|Бюджет 1|100|1000",
                                                  "ZC_BUDGET_ID=2|Бюджет 2|200|2000",
                                                  "ZC_BUDGET_ID=3|Бюджет 3|300|3000"}));
}

TEST_F(RefColumns, AFreshTemplateRowTakesTheFirstRowAndTheRestAreInsertedBelow) {
    // One unkeyed row with a formula in the amount column.
    Fixture.Sheet().Range("$6:$7").EntireRow().Delete();
    // An empty key marks the row as a template: the first budget may take it over, and the other
    // four are inserted below it.
    ExcelUtils::SetRangeIDValue(Fixture.At("A5"), "ROWSID", "");
    Fixture.At("A5").SetValue("");
    Fixture.At("C5").SetValue("");
    Fixture.At("B5").SetValue("=ROW()");
    TfrmZCExcelDocument& F = Open({Population});
    Server.On().Name("EXCELREFCALC").Reply(ReplyOf({1, 2, 3, 4, 5}));
    SetRows(RowsOf({1, 2, 3, 4, 5}));
    EXPECT_EQ(RowsAddress(), "$5:$9");
    EXPECT_EQ(Sheet(1), (std::vector<std::string>{
                            "ZC_BUDGET_ID=1|Бюджет 1|10|1000", "ZC_BUDGET_ID=2|Бюджет 2|20|2000",
                            "ZC_BUDGET_ID=3|Бюджет 3|30|3000", "ZC_BUDGET_ID=4|Бюджет 4|40|4000",
                            "ZC_BUDGET_ID=5|Бюджет 5|50|5000"}));
    // The template row's formula was carried down, the total counts every row.
    EXPECT_EQ(VarToStr(F.GetCalcSheet().Range("B9").Formula()), "=ROW()");
    // Four inserted rows push the total from row 6 to row 10. The sum 1000 + 2000 + 3000 + 4000 +
    // 5000 = 15000 shows that its formula grew along with the rows.
    EXPECT_EQ(VarToStr(F.GetCalcSheet().Range("D10").Value()), "15000");
}

// AMOUNT1 goes to the column added first and AMOUNT2 to the second. Budget 2 has no AMOUNT2, so
// its line ends in a bare separator and not in a zero.
TEST_F(RefColumns, AValueTheServerDidNotSendStaysEmpty) {
    Open({Population, Area});
    Server.On().Name("EXCELREFCALC").Reply(ReplyOf({1, 2, 3}, true));
    SetRows(RowsOf({1, 2, 3}));
    EXPECT_EQ(Sheet(2), (std::vector<std::string>{"ZC_BUDGET_ID=1|Бюджет 1|100|1000|1.5",
                                                  "ZC_BUDGET_ID=2|Бюджет 2|200|2000|",
                                                  "ZC_BUDGET_ID=3|Бюджет 3|300|3000|3.5"}));
}

// The opener's rows are then used as they are: budget 2 keeps its 200, budget 5 is appended with
// the 50 that was sent, and budgets 1 and 3 go.
TEST_F(RefColumns, WithoutReferenceColumnsNothingIsAskedOfTheServer) {
    Open({});
    SetRows(RowsOf({2, 5}));
    EXPECT_EQ(Server.RequestCount(), 0u);
    EXPECT_EQ(Sheet(0), (std::vector<std::string>{"ZC_BUDGET_ID=2|Бюджет 2|200", "ZC_BUDGET_ID=5|Бюджет 5|50"}));
}

TEST_F(RefColumns, AFailedFillNamesItselfAndPutsScreenAndClipboardBack) {
    Open({Population});
    Clipboard().SetAsText("скопированный текст");
    // Budget 4 is not on the sheet yet, so the fill has to insert a row, and the fault is placed
    // in that step.
    Server.On().Name("EXCELREFCALC").Reply(ReplyOf({1, 2, 3, 4}));
    ExcelFaults::ScopedFaults Faults;
    Faults.Inject("Range.AutoFill", "Сбой заполнения");
    EXPECT_EQ(Raised([&] { SetRows(RowsOf({1, 2, 3, 4})); }),
              "Ошибка при заполнении расчетного листа: \"Сбой заполнения\".\rВозможна некорректная работа.");
    EXPECT_EQ(Clipboard().AsText(), "скопированный текст");
    // Both settings belong to the Excel application and not to one book, so a fill that left them
    // off would freeze it for the user.
    const Excel::Application App = Fixture.Book().Application();
    EXPECT_TRUE(App.ScreenUpdating());
    EXPECT_TRUE(App.Interactive());

    // And after a fill that inserted rows.
    Server.On().Name("EXCELREFCALC").Reply(ReplyOf({1, 2, 3, 4}));
    SetRows(RowsOf({1, 2, 3, 4}));
    EXPECT_EQ(Clipboard().AsText(), "скопированный текст");
}

TEST_F(RefColumns, AColumnThatCannotBeFilledIsTakenAwayAgain) {
    auto Dialog = MakeComObject<TColumnDialog>();
    // The outer quotes keep the description together as one item of the field; without them its
    // commas would split it.
    Dialog->Fields["REFSID"] = "\"" + Population + "\"";
    // The factory returns this same object, so the test can later pass the very dialog that the
    // menu opened as the sender of its result.
    Session.Kernel.RegisterClass("SRCPARAMVAL_XL_REF", [Dialog] { return ComPtr<IClientObject>(Dialog); });
    TfrmZCExcelDocument& F = Open({});
    // Gives the form rows to fill a new column with. There are no reference columns yet, so the
    // server is not involved.
    SetRows(RowsOf({1, 2, 3}));
    // Set beforehand so that taking the failed column away can be shown not to clear a change made
    // earlier.
    F.SetIsModified(true);
    F.mnuAddRef->Items()->Items(1)->Click();

    // Limited to one request, so the second delivery of the same result below is served by the
    // successful reply.
    Server.On().Name("EXCELREFCALC").Once().Fail(500, "0500 Сбой сервера приложений");
    bool Handled = false;
    EXPECT_EQ(Raised([&] { F.NotifyEvent(Dialog.Get(), hecResult, Variant(), Handled); }),
              "Ошибка при заполнении расчетного листа: \"0500 Сбой сервера приложений\".\r"
              "Возможна некорректная работа.");
    TStringList Refs;
    ExcelUtils::GetRefColumns(F.GetCalcSheet(), Refs);
    // The column had been added before its values were requested, so the failure has to remove it
    // again, or an unfilled column would stay in the book.
    EXPECT_EQ(Refs.Count(), 0);
    // The earlier change still asks to be saved; the book is protected for editing again.
    EXPECT_TRUE(F.GetIsModified());
    EXPECT_TRUE(F.GetCalcSheet().ProtectContents());

    // Filled: the column stays with its values.
    Server.On().Name("EXCELREFCALC").Reply(ReplyOf({1, 2, 3}));
    F.NotifyEvent(Dialog.Get(), hecResult, Variant(), Handled);
    EXPECT_EQ(Sheet(1), (std::vector<std::string>{"ZC_BUDGET_ID=1|Бюджет 1|100|1000",
                                                  "ZC_BUDGET_ID=2|Бюджет 2|200|2000",
                                                  "ZC_BUDGET_ID=3|Бюджет 3|300|3000"}));
    EXPECT_TRUE(F.GetCalcSheet().ProtectContents());
}

// One result carries a deletion and a renaming. Both are applied before the sheet is filled again,
// so a single request is enough.
TEST_F(RefColumns, TheColumnListDeletesAndRenamesColumnsAndFillsAgain) {
    auto List = MakeComObject<TColumnDialog>();
    TfrmZCExcelDocument& F = Open({Population, Area});
    Server.On().Name("EXCELREFCALC").Reply(ReplyOf({1, 2, 3}));
    SetRows(RowsOf({1, 2, 3}));
    // The list is not opened through the menu here, so the test gives it the class and object name
    // that the form sees on its sender.
    List->Initialize(&Session.Kernel, nullptr, "ZCEXCELREFREFERENCE", "DelRef", "");
    List->Fields["DELETED"] = "\"" + Area + "\"";
    // MODIFIED names the column by its old text and ID_MODIFIED gives the new one. Only the
    // caption differs, so the column stays in D and D3 shows the new heading.
    List->Fields["MODIFIED"] = "\"" + Population + "\"";
    List->Fields["ID_MODIFIED"] = "\"CAPTION=Жители,REFNAME=ZC_SRCPARAMVAL,ZC_SRCREFKIND_ID=284\"";
    // Forgets the request of the first fill, so the one counted below comes from the column
    // change.
    Server.Clear();
    bool Handled = false;
    F.NotifyEvent(List.Get(), hecResult, Variant(), Handled);
    TStringList Refs;
    ExcelUtils::GetRefColumns(F.GetCalcSheet(), Refs);
    EXPECT_EQ(Refs.Count(), 1);
    EXPECT_EQ(VarToStr(F.GetCalcSheet().Range("D3").Value()), "Жители");
    ASSERT_EQ(Server.RequestCount(), 1u);
    EXPECT_NE(Server.LastRequest().find("<REFSID CAPTION=\"Жители\""), std::string::npos);
    EXPECT_TRUE(F.GetCalcSheet().ProtectContents());
}

// The form lifts the protection to change columns, so an error half-way must not leave the sheet
// open to edits.
TEST_F(RefColumns, AColumnChangeThatFailsLeavesTheBookProtected) {
    auto Dialog = MakeComObject<TColumnDialog>();
    // Two senders are prepared, one reporting a new column and one a deletion, since the form
    // words its error after the kind of change.
    Dialog->Initialize(&Session.Kernel, nullptr, "SRCPARAMVAL_XL_REF", "NewRef", "");
    Dialog->Fields["REFSID"] = "\"" + Area + "\"";
    auto List = MakeComObject<TColumnDialog>();
    List->Initialize(&Session.Kernel, nullptr, "ZCEXCELREFREFERENCE", "DelRef", "");
    List->Fields["DELETED"] = "\"" + Population + "\"";
    TfrmZCExcelDocument& F = Open({Population});
    bool Handled = false;
    struct Case {
        const char* name;
        IClientObject* Sender;
        std::string Member;
        std::string Message;
    };
    // Adding a column inserts cells and deleting one removes them, so the fault is set on the
    // matching range method.
    const Case cases[] = {
        {"adding", Dialog.Get(), "Range.Insert",
         "Ошибка при добавление справочных данных: \"Сбой листа\".\rВозможна некорректная работа."},
        {"deleting", List.Get(), "Range.Delete",
         "Ошибка при удалении справочных данных: \"Сбой листа\".\rВозможна некорректная работа."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so the insertion fault is gone before the deletion is
        // tried.
        ExcelFaults::ScopedFaults Faults;
        Faults.Inject(c.Member, "Сбой листа");
        EXPECT_EQ(Raised([&] { F.NotifyEvent(c.Sender, hecResult, Variant(), Handled); }), c.Message);
        EXPECT_TRUE(F.GetCalcSheet().ProtectContents());
    }
    // The column list without columns to show.
    TCalcBook Fresh;
    // The fixture's sheet already has a reference column, so a new book is needed to show that the
    // column list refuses to open with nothing to list.
    TfrmZCExcelDocument& G = Session.Open("KeyFields=ZC_BUDGET_ID", StoredBookXml(Fresh));
    EXPECT_EQ(Raised([&] { G.actDelRefCol->Execute(); }), "На расчетном листе нет колонок со справочными данными");
    EXPECT_TRUE(G.GetCalcSheet().ProtectContents());
}

} // namespace
