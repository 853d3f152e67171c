// The save of the workstation: the request of types 1 and 5 as fixtures,
// the columns the fund no longer captions, exact amounts, the calculation
// sheets held, the filter the rows were loaded with, a refused save.

#include "ParamValTestKit.h"

#include "support/Fixtures.h"

#include <gmock/gmock.h>

using namespace ParamValTestKit;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Each test fills Rows under a "fund/period" key such as "7/0", opens a window on that filter,
// edits it and compares the request its save sent.
class SaveTest : public Workstation {
protected:
    // The request text, one row element per line, as the fixtures keep it.
    static std::string Readable(const std::string& Request) {
        // Each tag starts a line of its own, so a difference from a fixture shows up at one row.
        // The space after "<ZC_PARAMVAL" keeps that entry from matching the totals element, which
        // has its own entry. An insert at At moves the tag to At + 1, so the search resumes at At
        // + 2; resuming at At would find the same tag again without end.
        std::string Text = Request;
        for (const char* Tag : {"<REFERENCE", "<ZC_PARAMVAL ", "<CALCTABLES", "<ZC_PARAMVAL_TOTALS_LINES",
                                "<LINE", "</REFERENCE", "</TASK"})
            for (size_t At = Text.find(Tag); At != std::string::npos; At = Text.find(Tag, At + 2))
                Text.insert(At, "\n");
        return Text + "\n";
    }
    // Saves through the editor's own action and returns the one "perform" request it sent. The log
    // is cleared first so that requests from opening and editing the window do not count.
    std::string SaveRequest(TfrmZCParamValList& F) {
        Server.Clear();
        F.frEditor->SaveActionExecute(nullptr);
        const std::vector<std::string> Saves = Sent("action=\"perform\"");
        // A function that returns a value cannot use ASSERT, so the count is merely expected here
        // and the empty list is handled below before front() is reached.
        EXPECT_EQ(Saves.size(), 1u);
        return Saves.empty() ? std::string() : Saves.front();
    }
};

TEST_F(SaveTest, TypeOneSendsTheLinesOfItsFilter) {
    // The two stored rows and the later pick cover three fates in one request: 101 is changed, 102
    // is deleted and 103 is added.
    Rows["7/0"] = {Row("11", "101",
                       {{"VALAMOUNT", "1.123456789012345678"}, {"BUDGET_ID", "2"}, {"BUDGET_PARENT_ID", "1"},
                        {"PARAMVAL1", "1.5"}, {"PARAMVAL2", "2"}, {"PARAMVAL5", "7"}}),
                   Row("12", "102", {{"PARAMVAL1", "3"}})};
    TfrmZCParamValList& F = Open("PARAMVALTYPE=1,FUNDID=7,PERIOD=0");
    Type(F, "101", "PARAMVAL1_TOTAL", "2,5");
    // DeleteSelectedRows works on the current row, so the cursor must stand on 102 first.
    ASSERT_TRUE(F.frEditor->cdsLines->Locate("ZC_BUDGET_ID", Variant("102")));
    F.frEditor->DeleteSelectedRows(true);
    // The dialog's answer has to be in place before the action that opens the dialog runs.
    PickInDialog("103");
    F.actAddBudget->Execute();
    EXPECT_EQ(Readable(SaveRequest(F)), ReadFixture("Indicators/save_type1.xml"));
    EXPECT_FALSE(F.IsLinesModified());
}

TEST_F(SaveTest, TypeFiveNamesItsBranchAndExpenseType) {
    // The stored row carries an investment project besides its budget, and the row added below
    // comes from the project action instead of the budget one.
    Rows["20/1"] = {Row("21", "102", {{"ZC_INVESTMENT_PROJECT_ID", "502"}, {"PARAMVAL2", "4"}})};
    TfrmZCParamValList& F = Open("PARAMVALTYPE=5,FUNDID=20,PERIOD=1,DEPTAFFILIATIONID=8,EXPENSETYPEID=6");
    PickInDialog("103");
    F.actAddInvProj->Execute();
    EXPECT_EQ(Readable(SaveRequest(F)), ReadFixture("Indicators/save_type5.xml"));
}

TEST_F(SaveTest, ShownColumnsSendTheirValueHiddenOnesKeepTheStoredOne) {
    // Fund 7 captions the INP columns 1 and 3 only.
    Rows["7/0"] = {Row("11", "101", {{"PARAMVAL1", "1"}, {"PARAMVAL2", "22"}, {"PARAMVAL3", "3"}})};
    TfrmZCParamValList& F = Open("PARAMVALTYPE=2,FUNDID=7,PERIOD=0");
    // A third column is edited so that the line shows all cases side by side: 1 is captioned and
    // untouched, 3 is captioned and typed over, 2 is stored without a caption and 4 is neither.
    Type(F, "101", "PARAMVAL3_TOTAL", "30");
    const XmlElement Line = Xmlutils::LoadFromXML(SaveRequest(F)).FirstElementByTagName("ZC_PARAMVAL");
    EXPECT_EQ(Line.GetAttribute("PARAMVAL1"), "1");
    EXPECT_EQ(Line.GetAttribute("PARAMVAL2"), "22") << "not captioned: kept, not zeroed";
    EXPECT_EQ(Line.GetAttribute("PARAMVAL3"), "30");
    EXPECT_FALSE(Line.HasAttribute("PARAMVAL4")) << "nothing stored, nothing sent";
}

TEST_F(SaveTest, AmountsTravelAsTheExactDecimalsHeld) {
    // An empty "typed" leaves the stored amount alone. The first amount has 19 significant digits,
    // more than a double keeps. The large one would fit a double exactly, with 47 bits before the
    // point and 3 after, but takes 18 digits to write out, so printing it with 17 would already
    // lose the last 5.
    struct Case {
        const char* name;
        std::string stored, typed, sent;
    } cases[] = {
        {"eighteen decimals, more than a double holds", "1.123456789012345678", "", "1.123456789012345678"},
        {"a large amount", "123456789012345.125", "", "123456789012345.125"},
        {"typed in the user's form", "1", "0,1", "0.1"},
        {"no amount", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no stored amount the row is built without the VALAMOUNT field at all, which is a
        // different input from a zero.
        Rows["7/0"] = {c.stored.empty() ? Row("11", "101") : Row("11", "101", {{"VALAMOUNT", c.stored}})};
        TfrmZCParamValList& F = Open("PARAMVALTYPE=1,FUNDID=7,PERIOD=0");
        if (!c.typed.empty())
            Type(F, "101", "VALAMOUNT", c.typed);
        const XmlElement Line = Xmlutils::LoadFromXML(SaveRequest(F)).FirstElementByTagName("ZC_PARAMVAL");
        // Presence is checked apart from the value: a line with no amount must still send
        // VALAMOUNT, as an empty attribute.
        EXPECT_TRUE(Line.HasAttribute("VALAMOUNT"));
        EXPECT_EQ(Line.GetAttribute("VALAMOUNT"), c.sent);
        EXPECT_EQ(Line.GetAttribute("NPAMOUNT"), "");
    }
}

TEST_F(SaveTest, TheRowsGoUnderTheFilterTheyWereLoadedWith) {
    // The fund edit shows another fund while the question is open (the user
    // chose it); the save it asks for sends the rows under their own fund.
    Rows["7/0"] = {Row("11", "101", {{"PARAMVAL1", "1"}})};
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    Type(F, "101", "PARAMVAL1_TOTAL", "2");
    Server.Clear();
    // The answer is queued before the fund changes, because the question comes up inside Choose.
    User.AnswerMessage(IDYES);
    Choose(F.edtZCFund, "15");
    const std::vector<std::string> Saves = Sent("action=\"perform\"");
    ASSERT_EQ(Saves.size(), 1u);
    // The old fund 7 must stand both in the head of the request and on the row itself. If either
    // took the newly chosen 15, the rows would be stored under the wrong fund.
    EXPECT_THAT(Saves[0], HasSubstr(R"(action="perform" ZC_FUND_ID="7" ZC_VER_ID="3" PERIOD="0" ZC_PARAMVALTYPE_ID="4">)"));
    EXPECT_THAT(Saves[0], HasSubstr(R"(ZC_FUND_ID="7" ZC_PARAMVALTYPE_ID="4" ZC_BUDGET_ID="101")"));
    // Once the save is done the window does move on to the fund the user chose.
    EXPECT_EQ(VarToStr(F.AcceptedFilter().Fund), "15");
}

TEST_F(SaveTest, HeldCalculationSheetsGoWithTheSave) {
    Rows["7/0"] = {Row("11", "101", {{"PARAMVAL1", "1"}})};
    // The held sheets are marked in the order INP, 7, 71 but expected as 7, 71, INP, so the order
    // in the request must come from the window and not from the marking.
    struct Case {
        const char* name;
        bool sheetsOn;
        std::vector<std::string> held;
        std::string calcTables;
    } cases[] = {
        {"sheets off: no CALCTABLES", false, {}, ""},
        {"sheets on, none held: an empty CALCTABLES", true, {}, "<CALCTABLES/>"},
        {"the sheets held, columns first, then IBR and INP", true,
         {"ZC_PARAMVAL:PARAMVALTYPE=2_INP", "ZC_PARAMVAL:PARAMVALTYPE=2_7", "ZC_PARAMVAL:PARAMVALTYPE=2_71"},
         R"(<CALCTABLES><SPREADSHEET LINK="ZCPARAMVAL=2;7;3;0;7"/><SPREADSHEET LINK="ZCPARAMVAL=2;7;3;0;71"/>)"
         R"(<SPREADSHEET LINK="ZCPARAMVAL=2;7;3;0;;INP"/></CALCTABLES>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes are put in place before the window opens, since the window asks for its
        // helpers as it is built.
        TFakeHelpers Helpers(c.sheetsOn);
        TfrmZCParamValList& F = Open("PARAMVALTYPE=2,FUNDID=7,PERIOD=0");
        // The 73 sheets are the 71 columns plus the IBR and INP amounts. A type-2 window has no
        // IBR book, hence one book fewer than sheets.
        EXPECT_EQ(Helpers.Sheets.size(), c.sheetsOn ? 73u : 0u);
        EXPECT_EQ(Helpers.Books.size(), 72u) << "71 columns and the INP book";
        // operator[] on a map would add an empty entry for a missing name, so the name is asserted
        // before the entry is used.
        ASSERT_TRUE(Helpers.Books.contains("CalcBook_INP"));
        EXPECT_EQ(Helpers.Books["CalcBook_INP"]->Loads, 1);
        for (const std::string& Name : c.held)
            Helpers.Sheets.at(Name)->Held = true;
        const XmlElement Reference = Xmlutils::LoadFromXML(SaveRequest(F)).FirstChildElement();
        const XmlElement Tables = Reference.FirstChildElement("CALCTABLES");
        // A missing element becomes an empty text, which keeps "no CALCTABLES" apart from an empty
        // "<CALCTABLES/>".
        EXPECT_EQ(Tables ? Tables.Xml() : std::string(), c.calcTables);
        // The totals stay the last child, so CALCTABLES has to be placed before them.
        EXPECT_EQ(Reference.LastChild().NodeName(), "ZC_PARAMVAL_TOTALS_LINES");
    }
}

TEST_F(SaveTest, TheLinksFollowTheAcceptedFilter) {
    TFakeHelpers Helpers(true);
    TfrmZCParamValList& F = Open("PARAMVALTYPE=5,FUNDID=20,VERID=3,PERIOD=1,DEPTAFFILIATIONID=8,EXPENSETYPEID=4");
    // The parts are type, fund, version, period, branch, expense type and column: 5;20;3;1;8;4;7.
    // For an amount the column's place stays empty and the name follows it, which gives the double
    // semicolon before INP.
    EXPECT_EQ(F.SheetHelper(7)->Link(), "ZCPARAMVAL=5;20;3;1;8;4;7");
    EXPECT_EQ(F.SheetHelperINP()->Link(), "ZCPARAMVAL=5;20;3;1;8;4;;INP");
    EXPECT_EQ(Helpers.Books.at("CalcBook7")->Spec.KeyFields, "ZC_BUDGET_ID,ZC_INVESTMENT_PROJECT_ID");
    EXPECT_EQ(Helpers.Books.at("CalcBook7")->Spec.TemplateKey, "zelcor.xl.paramval_type5_template");
    EXPECT_EQ(Helpers.Books.at("CalcBook71")->Spec.AmtColumns.front().second, "") << "no NP amount of type 5";
    TfrmZCParamValList& Two = Open("PARAMVALTYPE=2,FUNDID=15,VERID=3,PERIOD=1");
    // A type without branch and expense type leaves their places out altogether, so the column
    // comes fifth here and seventh in type 5.
    EXPECT_EQ(Two.SheetHelper(7)->Link(), "ZCPARAMVAL=2;15;3;1;7");
    EXPECT_EQ(Two.SheetHelperINP()->Link(), "ZCPARAMVAL=2;15;3;1;;INP");
    EXPECT_EQ(Helpers.Sheets.count("ZC_PARAMVAL:PARAMVALTYPE=2_71"), 1u);
}

TEST_F(SaveTest, ARefusedSaveKeepsTheRowsAndTheirChanges) {
    Rows["7/0"] = {Row("11", "101", {{"PARAMVAL1", "1"}})};
    TfrmZCParamValList& F = Open("PARAMVALTYPE=4,FUNDID=7,PERIOD=0");
    Type(F, "101", "PARAMVAL1_TOTAL", "2");
    SaveFailure = "0400 Строка показателей повторяется";
    // The server's refusal has to reach the caller as an exception. The typed 2 and the modified
    // flag must outlast it so that the user can save again.
    EXPECT_THROW(F.frEditor->SaveActionExecute(nullptr), ENError);
    EXPECT_TRUE(F.IsLinesModified());
    EXPECT_EQ(Lines(F), std::vector<std::string>{"101:2"});
    // Without a planning year nothing is sent.
    TfrmZCParamValList& NoYear = Open("PARAMVALTYPE=4,FUNDID=7");
    // No row is edited in this window, so it is marked as modified by hand.
    NoYear.frEditor->SetModified(true);
    Server.Clear();
    try {
        NoYear.SaveParamValues();
        // Reached when the save returns normally. The exception is caught by hand because its text
        // is checked as well as its type.
        ADD_FAILURE() << "no message";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Не указан период планирования!");
    }
    EXPECT_THAT(Server.Requests(), IsEmpty());
}

} // namespace
