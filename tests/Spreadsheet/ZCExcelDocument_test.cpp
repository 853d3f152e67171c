// The calculation-book document: the opener's parameter text, the document
// XML, sheet initialisation, protection, validation, editing with undo and
// the close question.

#include "ExcelDocFixture.h"

#include "support/ScriptedUser.h"

#include "Spreadsheet/ExcelUtils.h"
#include "platform/excel/ExcelMacros.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>

namespace {

using namespace ZCExcelDocument_Form;
using ::testing::ElementsAre;

// The XML with the CDATA's base64 text replaced by "...".
std::string WithoutBytes(const std::string& Xml) {
    // The pattern needs at least one character and stops at the first "]", which base64 text does
    // not contain. An empty CDATA section is therefore left as it stands and would show up in a
    // comparison.
    return std::regex_replace(Xml, std::regex(R"(<!\[CDATA\[[^\]]+\]\]>)"), "<![CDATA[...]]>");
}

// Gives the base64 text between the CDATA brackets through the first capture group, or an empty
// string when the XML carries no book.
std::string BytesOf(const std::string& Xml) {
    std::smatch M;
    return std::regex_search(Xml, M, std::regex(R"(<!\[CDATA\[([^\]]+)\]\]>)")) ? M[1].str() : "";
}

// Pins down how the opener's comma text becomes settings. An entry with commas inside is wrapped
// in quotes, and a quoted list within such an entry has its quotes doubled, so the inner value is
// unpacked in two steps.
TEST(ExcelDocParams, TheOpenersTextIsReadAsTheBookExpectsIt) {
    struct Case {
        const char* name;
        std::string Text;
        // The expected caption replaces the first word by "Расчет" when there are several: "Бюджет
        // города 2027" gives "Расчет города 2027". A single word has nothing to give up and is
        // joined on without a space, so "Смета" gives "РасчетСмета".
        std::string Caption;
        bool View, Hide, Expense, Federal, Investment, KDCode;
        int Subsystem;
        std::string RangesToHide;
    };
    // The near misses matter as much as the hits. "view" in lower case does not switch on the view
    // mode, "true", "yes" and "2" do not set a flag, and a Subsystem that is no number falls back
    // to 0.
    const Case cases[] = {
        {"three words", "\"DOC_CAPTION=Бюджет города 2027\"", "Расчет города 2027", false, false,
         false, false, false, false, 0, ""},
        {"one word appended", "DOC_CAPTION=Смета", "РасчетСмета", false, false, false, false, false,
         false, 0, ""},
        {"nothing anywhere", "", "Расчет", false, false, false, false, false, false, 0, ""},
        {"inner caption", "Params=DOC_CAPTION=Документ", "РасчетДокумент", false, false,
         false, false, false, false, 0, ""},
        {"view is exact", "DocAction=view,Subsystem=4", "Расчет", false, false, false, false, false,
         false, 4, ""},
        {"view", "DocAction=View,Subsystem=x", "Расчет", true, false, false, false, false, false, 0, ""},
        {"only 1 is a flag",
         "\"Params=HideBudgProvision=true,EXPENSE_TYPE=2,ISFEDERALOROUTBUDGET=yes,GET_KD_CODE=0\"",
         "Расчет", false, false, false, false, false, false, 0, ""},
        {"flags",
         "\"Params=HideBudgProvision=1,EXPENSE_TYPE=1,ISFEDERALOROUTBUDGET=1,"
         "ADD_INVESTMENT_PROJECT_COLUMN=1,GET_KD_CODE=1\"",
         "Расчет", false, true, true, true, true, true, 0, ""},
        {"quoted inner value with commas",
         "\"Params=\"\"RangesToHide=КолНорматив;Итого2,HideBudgProvision=1\"\"\"",
         "Расчет", false, true, false, false, false, false, 0, "КолНорматив;Итого2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TExcelDocParams P = ParseParams(c.Text);
        EXPECT_EQ(P.Caption, c.Caption);
        EXPECT_EQ(P.View, c.View);
        EXPECT_EQ(P.HideBudgProvision, c.Hide);
        EXPECT_EQ(P.ExpenseType, c.Expense);
        EXPECT_EQ(P.IsFederalOrOutBudget, c.Federal);
        EXPECT_EQ(P.AddInvestmentProject, c.Investment);
        EXPECT_EQ(P.GetKDCode, c.KDCode);
        EXPECT_EQ(P.Subsystem, c.Subsystem);
        EXPECT_EQ(P.RangesToHide, c.RangesToHide);
    }
}

// The text goes into calculations and stored XML, so a number must come out with a point whatever
// the regional settings. The last check shows that a text value is passed through as it is: "0,5"
// keeps its comma.
TEST(ExcelDocParams, NumbersAreWrittenWithAPointAndNoGrouping) {
    EXPECT_EQ(CellText(Variant(1234567.5)), "1234567.5");
    EXPECT_EQ(CellText(Variant(-0.25)), "-0.25");
    EXPECT_EQ(CellText(Variant(12)), "12");
    EXPECT_EQ(CellText(Variant("0,5")), "0,5");
}

// Common ground for the tests that open a form. Session is declared after User and so is destroyed
// before it, which keeps the scripted user alive while the session closes down.
class ExcelDocument : public ::testing::Test {
protected:
    // The rights live in the object behind SysDM(), outside the fixture, so a test that switches
    // them on would otherwise pass them on to the next one.
    void TearDown() override { SysDM().SetFullRights(false); }
    ScriptedUser User;
    TExcelDocSession Session;
};

// The settings arrive on two levels: Subsystem, template, Headers and AmtColumns stand in the
// outer list, while EXPENSE_TYPE and DOCUMENTCLASS_ID sit inside Params. In
// "Headers=ЗаголовокГод=FINYEAR" the first equals sign ends the name, and the remainder is itself
// a name with a value.
TEST_F(ExcelDocument, InitTakesTheOpenersSettings) {
    TfrmZCExcelDocument& F = Session.Open(
        "\"DOC_CAPTION=Распределение дотаций\",Subsystem=4,template=zelcor.xl.default_paramval_template,"
        "\"Headers=ЗаголовокГод=FINYEAR\",\"AmtColumns=Сумма=AMOUNT\",KeyFields=ZC_BUDGET_ID,"
        "\"Params=EXPENSE_TYPE=1,DOCUMENTCLASS_ID=121\"");
    EXPECT_EQ(F.Caption(), "Расчет дотаций");
    EXPECT_EQ(F.Subsystem(), 4);
    EXPECT_EQ(F.TemplateSysParamName(), "zelcor.xl.default_paramval_template");
    EXPECT_EQ(F.actSaveAsDefault->Hint(), "zelcor.xl.default_paramval_template");
    EXPECT_EQ(F.HeadersList.CommaText(), "ЗаголовокГод=FINYEAR");
    EXPECT_EQ(F.AmtColumnsList.Values("Сумма"), "AMOUNT");
    EXPECT_EQ(F.DocumentClassID(), "121");
    EXPECT_FALSE(F.StayProtected());
    EXPECT_EQ(F.XLContainer->Text(), "Расчет");
    // These two answers differ on purpose: with no book loaded nothing has failed, so AllOk holds,
    // but there is no calc sheet to calculate on.
    EXPECT_TRUE(F.AllOk());
    EXPECT_FALSE(F.CanCalc());
}

// The variants exclude one another: the plain item goes as soon as an expense type is given, and
// the federal flag swaps the ordinary pair for the outbudget pair. N2 stays visible in the three
// cases.
TEST_F(ExcelDocument, TheInsertSheetMenuOffersTheVariantsOfTheExpenseKind) {
    struct Case {
        const char* name;
        std::string Params;
        std::vector<bool> Visible; // N1, NoDiff, Diff, NoDiffOutbudg, DiffOutbudg, N2
    };
    const Case cases[] = {
        {"no expense type", "", {true, false, false, false, false, true}},
        {"expense type", "\"Params=EXPENSE_TYPE=1\"", {false, true, true, false, false, true}},
        {"federal", "\"Params=EXPENSE_TYPE=1,ISFEDERALOROUTBUDGET=1\"",
         {false, false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCExcelDocument& F = Session.Open(c.Params);
        // Comparing the six states as one vector makes a failure print the whole menu, which shows
        // at once whether a pair was swapped or a single item went wrong.
        EXPECT_EQ((std::vector<bool>{F.N1->Visible(), F.miDiffNoDiff->Visible(), F.miDiffDiff->Visible(),
                                     F.miDiffNoDiffOutbudg->Visible(), F.miDiffDiffOutbudg->Visible(),
                                     F.N2->Visible()}),
                  c.Visible);
    }
}

// Checks both directions of storage. The row IDs are not part of the workbook bytes; they travel
// beside them in PARAMS, so a book and its IDs have to be written and read together.
TEST_F(ExcelDocument, AStoredBookRoundTripsThroughTheDocumentXml) {
    TCalcBook Fixture;
    AddRowsIDs(Fixture);
    TfrmZCExcelDocument& F = Session.Open("", StoredBookXml(Fixture));
    EXPECT_TRUE(F.CanCalc());
    EXPECT_EQ(F.ParamID(), "7");
    // AddRowsIDs marks the rows from 5 to 7 with the budget IDs 1 to 3, so row 6 must answer with
    // 2 once PARAMS has been applied to the loaded sheet.
    EXPECT_EQ(ExcelUtils::GetRangeIDValue(F.GetCalcSheet().Range("A6"), "ROWSID"), "ZC_BUDGET_ID=2");

    // The root element is written under the document's own name, whatever root the loaded text
    // had. PARAMS lists address=name=value entries separated by commas and ends with the Template
    // entry, which is present even when it has no value.
    const std::string Xml = Session.Document().XMLData();
    EXPECT_EQ(WithoutBytes(Xml),
              "<ZC_PARAMVALCALC PARAM_ID=\"7\"><CALC_BOOK><![CDATA[...]]></CALC_BOOK>"
              "<PARAMS>$A$5=ROWSID=ZC_BUDGET_ID=1,$A$6=ROWSID=ZC_BUDGET_ID=2,$A$7=ROWSID=ZC_BUDGET_ID=3,"
              "Template=</PARAMS></ZC_PARAMVALCALC>");

    // What was stored opens again as the same book.
    TNOleContainer Reloaded(nullptr);
    // The bytes are opened in a separate container and not through the form, so this proves that
    // the stored workbook itself is complete.
    Reloaded.LoadFromVariant(DecodeBase64(BytesOf(Xml)));
    const Excel::Worksheet Sheet = Reloaded.OleObject().Worksheets().Item(1);
    EXPECT_EQ(VarToStr(Sheet.Range("A6").Value()), "Верхнеозерский");
    EXPECT_DOUBLE_EQ(Sheet.Range("C7").Value().AsDouble(), 300);
}

// Goes through three poorer inputs in the same session: no book at all, a book with no calc sheet,
// and a book whose PARAMS are absent. Each must open without an error, and what is saved again
// must not invent the absent parts.
TEST_F(ExcelDocument, EmptyAndPartialDocumentsOpen) {
    TfrmZCExcelDocument& F = Session.Open("", "<PLANINCALC/>");
    EXPECT_TRUE(F.IsContainerEmpty());
    EXPECT_TRUE(F.AllOk());
    EXPECT_FALSE(F.CanCalc());
    EXPECT_EQ(Session.Document().XMLData(),
              "<ZC_PARAMVALCALC PARAM_ID=\"\"><CALC_BOOK/><PARAMS/></ZC_PARAMVALCALC>");

    // A book without a calc sheet keeps no PARAMS text.
    TCalcBook Plain;
    // The defined name "РасчетныйЛист" is what makes a sheet a calc sheet. Deleting it leaves the
    // cells untouched but takes away CanCalc and the PARAMS text.
    Plain.Sheet().Names().Item("РасчетныйЛист").Delete();
    Session.Open("", StoredBookXml(Plain, "3"));
    EXPECT_FALSE(Session.Book().CanCalc());
    EXPECT_EQ(WithoutBytes(Session.Document().XMLData()),
              "<ZC_PARAMVALCALC PARAM_ID=\"3\"><CALC_BOOK><![CDATA[...]]></CALC_BOOK><PARAMS/>"
              "</ZC_PARAMVALCALC>");

    // Without PARAMS the book opens without cell IDs.
    TCalcBook Fixture;
    AddRowsIDs(Fixture);
    std::string Xml = StoredBookXml(Fixture);
    // The 9 is the length of "</PARAMS>", so the count runs from the opening tag to just past the
    // closing one and the element disappears whole.
    Xml.replace(Xml.find("<PARAMS>"), Xml.find("</PARAMS>") + 9 - Xml.find("<PARAMS>"), "");
    TfrmZCExcelDocument& G = Session.Open("", Xml);
    EXPECT_TRUE(G.CanCalc());
    EXPECT_EQ(ExcelUtils::GetRangeIDValue(G.GetCalcSheet().Range("A6"), "ROWSID"), "");
}

// The payload is valid base64 around text that is no workbook, so the decoding succeeds and the
// failure comes from loading the book.
TEST_F(ExcelDocument, ABookThatFailsToLoadCannotCalculate) {
    const std::string Broken =
        "<CALC_BOOK PARAM_ID=\"1\"><CALC_BOOK><![CDATA[" + EncodeBase64(std::string_view("not a book")) +
        "]]></CALC_BOOK></CALC_BOOK>";
    // The form is opened without a document first, so that the error of the later SetXMLData
    // reaches the test and the form is still there to be questioned afterwards.
    TfrmZCExcelDocument& F = Session.Open("");
    EXPECT_ANY_THROW(Session.Document().SetXMLData(Broken));
    EXPECT_FALSE(F.AllOk());
    EXPECT_FALSE(Session.Book().CanCalc());
}

// The calc sheet's Init, bound to a behaviour of the library.
struct TInitMacro {
    // The lambda holds the address of this object, so an instance must stay where it was built: a
    // copy or a move would leave the macro writing into the old one.
    explicit TInitMacro(std::string Name = "TestCalcInit")
        : Macro(Name, [this](const ExcelMacros::TMacroCall& Call) {
              // The run is recorded before the possible throw, so failed attempts count in Runs as
              // well.
              Runs.push_back(Call.Sheet.Name());
              Objects.push_back(ExcelMacros::ArgumentObject(Call.Arguments[0]).Get() != nullptr);
              if (Fail)
                  throw EOleError("Ошибка в макросе");
              return Variant();
          }) {}
    std::vector<std::string> Runs;
    std::vector<bool> Objects;
    bool Fail = false;
    // Declared last, so the macro is registered after the vectors and the flag exist and is
    // withdrawn before they are destroyed.
    ExcelMacros::ScopedMacro Macro;
};

// An initialised sheet is remembered by the form, and both the explicit InitSheets and the one
// inside Validate must skip it. A second run could repeat changes the macro has already made to
// the sheet.
TEST_F(ExcelDocument, EachCalcSheetsInitRunsOncePerForm) {
    TInitMacro Init;
    TCalcBook Fixture;
    Fixture.Sheet().SetMacro("Init", "TestCalcInit");
    TfrmZCExcelDocument& F = Session.Open("", StoredBookXml(Fixture));
    EXPECT_THAT(Init.Runs, ElementsAre("Расчет"));
    EXPECT_THAT(Init.Objects, ElementsAre(true));
    // Two sheets are recorded though the macro ran for one: a sheet that does not call it counts
    // as initialised too.
    EXPECT_EQ(F.InitedSheets().Count(), 2);
    F.InitSheets(true);
    F.Validate();
    EXPECT_THAT(Init.Runs, ElementsAre("Расчет"));
}

// Opening and validating treat the same failure differently. Opening reports it and goes on, so
// the user can still see the book; validating reports it and raises an error, so a book with a
// failed sheet is not saved.
TEST_F(ExcelDocument, AFailedInitIsShownAndTheOtherSheetsGoOn) {
    TInitMacro Init;
    Init.Fail = true;
    TCalcBook Fixture;
    Fixture.Sheet().SetMacro("Init", "TestCalcInit");
    TfrmZCExcelDocument& F = Session.Open("", StoredBookXml(Fixture));
    EXPECT_THAT(User.ShownTexts(),
                ElementsAre("Ошибка при инициализации листа \"Расчет\": \"Не удалось выполнить макрос "
                            "Init: \"Ошибка в макросе\"\".\rВозможна некорректная работа."));
    // The failed sheet is left out of the record, and that is what makes a later attempt possible.
    // CanCalc does not depend on the macro's success.
    EXPECT_EQ(F.InitedSheets().Count(), 1);
    EXPECT_TRUE(F.CanCalc());

    // Validating stops at the failed sheet, shows why and refuses.
    User.ClearShown();
    // The reason goes to the user as a message, while the raised error names the sheets concerned.
    // The list of shown texts was cleared before, so the count below covers this validation alone.
    EXPECT_EQ(Raised([&] { F.Validate(); }),
              "Не удалось инициализировать листы книги: \"Расчет\".\rИсправьте книгу и повторите сохранение.");
    ASSERT_EQ(User.ShownTexts().size(), 1u);
    EXPECT_THAT(User.ShownTexts()[0], ::testing::StartsWith("Ошибка при инициализации книги: "));

    // Once the macro works, the sheet is tried again.
    Init.Fail = false;
    F.Validate();
    // One run on opening, one in the refused validation and one in the successful one make three.
    EXPECT_EQ(Init.Runs.size(), 3u);
    EXPECT_EQ(F.InitedSheets().Count(), 2);
}

// A macro name from the book is looked up among the registered behaviours and nothing else. An
// unknown name ends like a failing Init: a message is shown, the sheet stays uninitialised and the
// form opens.
TEST_F(ExcelDocument, AnInitBoundToNoRegisteredBehaviourRunsNothing) {
    TCalcBook Fixture;
    Fixture.Sheet().SetMacro("Init", "Shell.Run");
    TfrmZCExcelDocument& F = Session.Open("", StoredBookXml(Fixture));
    ASSERT_EQ(User.ShownTexts().size(), 1u);
    EXPECT_THAT(User.ShownTexts()[0],
                ::testing::StartsWith("Ошибка при инициализации листа \"Расчет\": \"Не удалось выполнить макрос Init: "));
    EXPECT_EQ(F.InitedSheets().Count(), 1);
}

// Columns B and row 6 are hidden through the list, column C through HideBudgProvision, which works
// on the name "СуммаНП". The name "Нет" is absent from the book and must be passed over without a
// message.
TEST_F(ExcelDocument, RangesToHideAreHiddenOnEverySheet) {
    TInitMacro Init;
    TCalcBook Fixture;
    const Excel::Worksheet S = Fixture.Sheet();
    S.SetMacro("Init", "TestCalcInit");
    S.Range("$B:$B").SetName("КолКод");
    S.Range("$6:$6").SetName("СтрокаВторая");
    S.Range("$C:$C").SetName("СуммаНП");
    TfrmZCExcelDocument& F = Session.Open(
        "\"Params=\"\"RangesToHide=КолКод;СтрокаВторая;Нет,HideBudgProvision=1\"\"\"", StoredBookXml(Fixture));
    const Excel::Worksheet Sheet = F.GetCalcSheet();
    // A hidden column or row reads back as width or height 0. Column A is checked as well, to show
    // that the hiding did not spread to its neighbours.
    EXPECT_DOUBLE_EQ(Sheet.Range("B1").ColumnWidth().AsDouble(), 0);
    EXPECT_DOUBLE_EQ(Sheet.Range("A6").RowHeight().AsDouble(), 0);
    EXPECT_DOUBLE_EQ(Sheet.Range("C1").ColumnWidth().AsDouble(), 0);
    EXPECT_GT(Sheet.Range("A1").ColumnWidth().AsDouble(), 0);
    EXPECT_THAT(User.ShownTexts(), ElementsAre());
}

TEST_F(ExcelDocument, ProtectionFollowsTheMode) {
    TCalcBook Fixture;
    TfrmZCExcelDocument& F = Session.Open("DocAction=View", StoredBookXml(Fixture));
    EXPECT_TRUE(F.StayProtected());
    EXPECT_TRUE(F.GetCalcSheet().ProtectContents());
    // The Locked value may arrive as the text "True" or as a boolean, and either form is accepted
    // here.
    EXPECT_TRUE(VarToStr(F.GetCalcSheet().Range("C5").Locked()) == "True" ||
                F.GetCalcSheet().Range("C5").Locked().AsBoolean());

    // Reading for the opener leaves it protected, also when the read fails.
    TStringList Missing;
    Missing.Add("Нет");
    // The name "Нет" does not exist, so the read breaks off with an exception. The protection must
    // be back in place on that path too, or a view-only book would be left open to changes.
    EXPECT_ANY_THROW(F.GetCalcSheetRanges(Missing));
    EXPECT_TRUE(F.GetCalcSheet().ProtectContents());

    // Leaving the protected state has to reach both the action's check mark and the cells, since
    // the user goes by the one and the spreadsheet by the other.
    F.SetStayProtected(false);
    EXPECT_FALSE(F.actXLProtect->Checked());
    EXPECT_FALSE(F.GetCalcSheet().Range("C5").Locked().AsBoolean());
}

TEST_F(ExcelDocument, ExternalLinksAreBrokenAfterOneQuestion) {
    std::ifstream In(std::string(ZELCOR_FIXTURES) + "/linked_calcbook.xlsx", std::ios::binary);
    const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // A stream on an absent file yields an empty string and no error, so this stops the test
    // before it goes on with no book.
    ASSERT_FALSE(Bytes.empty());
    const std::string Xml = "<CALC_BOOK PARAM_ID=\"1\"><CALC_BOOK><![CDATA[" + EncodeBase64(Bytes) +
                            "]]></CALC_BOOK></CALC_BOOK>";
    TfrmZCExcelDocument& F = Session.Open("", Xml);
    const Excel::Worksheet Sheet = F.XLContainer->OleObject().Worksheets().Item(1);
    // The fixture's sheet has no calc sheet name, and validation refuses a book without one. The
    // name is added to the loaded book so that the links are the remaining obstacle.
    Sheet.Names().Add("РасчетныйЛист", "='" + Sheet.Name() + "'!$A$1");
    const Excel::Workbook Book = F.XLContainer->OleObject();

    // Cancel stops the validation silently and breaks nothing.
    User.AnswerMessage(IDCANCEL, "Расчетная книга имеет ссылки на внешние данные.");
    // EAbort is the exception that ends an operation without a message. The link list is still an
    // array afterwards, so the sources were not touched before the answer.
    EXPECT_THROW(F.Validate(), EAbort);
    EXPECT_TRUE(VarIsArray(Book.LinkSources(Excel::xlExcelLinks)));

    // One question for both kinds of links.
    User.AnswerMessage(IDOK, "Отвязать от внешних источников");
    F.Validate();
    EXPECT_TRUE(VarIsEmpty(Book.LinkSources(Excel::xlExcelLinks)));
    EXPECT_TRUE(VarIsEmpty(Book.LinkSources(Excel::xlOLELinks)));
    // Two validations asked two questions, one each, though the second removed two kinds of links.
    // The default button is the second one, Cancel, so a hasty Enter does not break the links.
    EXPECT_EQ(User.Shown().size(), 2u);
    EXPECT_EQ(User.Shown()[1].Flags, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
}

// Save validates first, so an empty book is refused with this message.
TEST_F(ExcelDocument, ValidationNeedsACalcSheet) {
    TfrmZCExcelDocument& F = Session.Open("", "<PLANINCALC/>");
    EXPECT_EQ(Raised([&] { F.Save(); }), "Книга не содержит ни одного расчетного листа.");
}

// A user at the spreadsheet's window, as a script.
struct TScriptedEditor : IWorkbookEditor {
    std::function<void(TNOleContainer&)> Script;
    void EditWorkbook(TNOleContainer& C) override { Script(C); }
};

// The snapshot taken before an edit serves for one step back. Enabled is refreshed by
// UpdateActions, which the test calls by hand because no message loop does it here.
TEST_F(ExcelDocument, EditingInTheSpreadsheetCanBeUndoneOnce) {
    TCalcBook Fixture;
    AddRowsIDs(Fixture);
    TfrmZCExcelDocument& F = Session.Open("", StoredBookXml(Fixture));
    F.UpdateActions();
    EXPECT_FALSE(F.actUndo->Enabled());

    auto Editor = std::make_shared<TScriptedEditor>();
    ScopedWorkbookEditor Installed(Editor);
    // The user edits a copy the file road gives back: the cell IDs do not come with it.
    Editor->Script = [](TNOleContainer& C) {
        // The change is made in a second container and handed back as bytes, so the form's book is
        // replaced as a whole and not altered cell by cell.
        TNOleContainer Window(nullptr);
        Window.LoadFromVariant(C.SaveToVariant());
        Window.OleObject().Worksheets().Item(1).Range("C5").SetValue(555);
        C.LoadFromVariant(Window.SaveToVariant());
    };
    F.RunEditAction();
    EXPECT_TRUE(F.GetIsModified());
    EXPECT_DOUBLE_EQ(F.GetCalcSheet().Range("C5").Value().AsDouble(), 555);
    EXPECT_EQ(F.XLContainer->OleObject().Windows(1).WindowState(), Excel::xlMaximized);
    F.UpdateActions();
    EXPECT_TRUE(F.actUndo->Enabled());

    // No keeps the edit.
    User.AnswerMessage(IDNO, "Вернуть документ в состояние");
    F.actUndo->Execute();
    EXPECT_DOUBLE_EQ(F.GetCalcSheet().Range("C5").Value().AsDouble(), 555);

    User.AnswerMessage(IDYES, "Вернуть документ в состояние, которое было у него до последнего "
                              "редактирования документа в Excel?", ScriptedUser::TextMatch::Exact);
    F.actUndo->Execute();
    EXPECT_DOUBLE_EQ(F.GetCalcSheet().Range("C5").Value().AsDouble(), 100);
    // The edit lost the cell IDs, so finding this one again shows that the snapshot keeps them
    // beside the workbook bytes.
    EXPECT_EQ(ExcelUtils::GetRangeIDValue(F.GetCalcSheet().Range("A7"), "ROWSID"), "ZC_BUDGET_ID=3");
    F.UpdateActions();
    // The undo used up the snapshot, so there is nothing further to return to and the action goes
    // grey.
    EXPECT_FALSE(F.actUndo->Enabled());
    EXPECT_FALSE(F.HasUndoSnapshot());
}

// Refusing raises EAbort and leaves the book whole. Agreeing also empties the list of initialised
// sheets, so no entry is left for a sheet that is gone.
TEST_F(ExcelDocument, ClearingAsksAndEmptiesTheBook) {
    TCalcBook Fixture;
    TfrmZCExcelDocument& F = Session.Open("", StoredBookXml(Fixture));
    User.AnswerMessage(IDNO, "Удалить все листы?");
    EXPECT_THROW(F.actXLClearExecute(nullptr), EAbort);
    EXPECT_FALSE(F.IsContainerEmpty());
    User.AnswerMessage(IDYES, "Удалить все листы?");
    F.actXLClearExecute(nullptr);
    EXPECT_TRUE(F.IsContainerEmpty());
    EXPECT_TRUE(F.GetIsModified());
    EXPECT_EQ(F.InitedSheets().Count(), 0);
}

TEST_F(ExcelDocument, ABlankSheetIsAddedUnderAUniqueName) {
    TfrmZCExcelDocument& F = Session.Open("", "<PLANINCALC/>");
    F.actAddClearSheetExecute(nullptr);
    F.actAddClearSheetExecute(nullptr);
    const Excel::Workbook Book = F.XLContainer->OleObject();
    ASSERT_EQ(Book.Worksheets().Count(), 2);
    // The second sheet is put in front of the first and takes the suffix, so the newer one, "Новый
    // лист (2)", is Item 1.
    EXPECT_EQ(Book.Worksheets().Item(1).Name(), "Новый лист (2)");
    EXPECT_EQ(Book.Worksheets().Item(2).Name(), "Новый лист");
    EXPECT_TRUE(F.GetIsModified());
}

// The rights are on while the book opens, which makes the action visible, and are taken away
// before it runs. A visible action is thus no proof of permission, and Execute has to ask again.
TEST_F(ExcelDocument, SavingAsDefaultChecksTheRightsWhenItRuns) {
    SysDM().SetFullRights(true);
    TCalcBook Fixture;
    TfrmZCExcelDocument& F = Session.Open("template=planning.xl.default_calc_template", StoredBookXml(Fixture));
    EXPECT_TRUE(F.actSaveAsDefault->Visible());
    SysDM().SetFullRights(false);
    EXPECT_EQ(Raised([&] { F.actSaveAsDefaultExecute(nullptr); }),
              "Недостаточно прав для сохранения шаблона по умолчанию");
}

// CloseMode 1 with changes outside the view mode is the one combination that asks. Yes turns the
// mode to 0, the value of closing through OK; No clears the modified flag and lets the form go;
// Cancel changes nothing but keeps it open.
TEST_F(ExcelDocument, TheCloseQuestionKeepsOrDropsTheChanges) {
    struct Case {
        const char* name;
        bool Modified;
        bool View;
        int CloseMode;
        int Answer; // 0: nothing asked
        bool CanClose;
        int CloseModeAfter;
        bool ModifiedAfter;
    };
    const Case cases[] = {
        {"unchanged", false, false, 1, 0, true, 1, false},
        {"view mode", true, true, 1, 0, true, 1, true},
        {"closed through OK", true, false, 0, 0, true, 0, true},
        {"yes keeps", true, false, 1, IDYES, true, 0, true},
        {"no drops", true, false, 1, IDNO, true, 1, false},
        {"cancel stays", true, false, 1, IDCANCEL, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCExcelDocument& F = Session.Open(c.View ? "DocAction=View" : "");
        F.SetIsModified(c.Modified);
        F.SetCloseMode(c.CloseMode);
        // An answer is queued just for the cases that expect the question, so the script matches
        // the number of questions.
        if (c.Answer)
            User.AnswerMessage(c.Answer, "Сохранить сделанные изменения в расчетах?",
                               ScriptedUser::TextMatch::Exact);
        // The handler is given true, as a form would do it, and has to change it in the cancel
        // case alone.
        bool CanClose = true;
        F.FormCloseQuery(nullptr, CanClose);
        EXPECT_EQ(CanClose, c.CanClose);
        EXPECT_EQ(F.CloseMode(), c.CloseModeAfter);
        EXPECT_EQ(F.GetIsModified(), c.ModifiedAfter);
    }
}

} // namespace
