// The financing lines frame: lines added in bulk, the line document's
// context, the amounts typed in the grid, the display columns.

#include "SubFinDocTestKit.h"

#include "platform/server/Nerror.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace SubFinDocTestKit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A subsidy of the fund (163 finances investment objects) with these lines.
std::string Subsidy(const char* Fund, const std::string& Lines) {
    // Both arguments are pasted into the markup unescaped, so Lines must already be well-formed
    // XML: an outer ZC_SUBFINLINE holding one ZC_SUBFINLINE per line. An empty string gives a
    // subsidy without lines.
    return std::string(R"(<ZC_SUBSIDYFSSR ID="253" DISPSTATUS_ID="0" ZC_FUND_ID=")") + Fund +
           R"(" ESTIMATE_ID="191">)" + Lines + "</ZC_SUBSIDYFSSR>";
}

// Fixture for the lines frame. Each test opens a subsidy, works on its frLines frame and compares
// the rows of cdsLines with expected keys, amounts or XML.
class LinesFrameTest : public FinancingTest {
protected:
    // "budget/recipient/object/credit" of every line, in the lines' order.
    static std::vector<std::string> Keys(TfrZCSubFinLines& Lines) {
        // An empty field leaves its place empty between the slashes, so "101/2002//0" is budget
        // 101, recipient 2002, no object and not credit.
        std::vector<std::string> Keys;
        TNDataSet* D = Lines.cdsLines;
        // The walk moves the dataset's current row and ends past the last one. A test that needs a
        // particular current row has to locate it after calling this.
        for (D->First(); !D->Eof(); D->Next())
            Keys.push_back(D->FieldByName("ZC_BUDGET_ID")->AsString() + "/" +
                           D->FieldByName("ORG_ID")->AsString() + "/" +
                           D->FieldByName("ZC_INVESTMENT_PROJECT_ID")->AsString() + "/" +
                           D->FieldByName("INVPROJ_CREDIT")->AsString());
        return Keys;
    }
};

// AddLines takes a comma-separated list of ids and the name of the field they belong to. The cases
// cover both funds, because the uniqueness of a line depends on its object, and the object is
// hidden for fund 162 and shown for 163.
TEST_F(LinesFrameTest, AddLinesAddsWhatIsMissingWhateverIsHidden) {
    struct Case {
        const char* name;
        const char* fund;
        std::string lines;
        std::string ids;
        std::string key;
        std::vector<std::string> result;
        std::string refusal;
    };
    // The existing line has a budget and a recipient but no object. Choosing budget 101 again must
    // therefore match it, while choosing object 401, which also belongs to budget 101, must not.
    const std::string Line101 =
        R"(<ZC_SUBFINLINE><ZC_SUBFINLINE LINE_NUMBER="1" ZC_BUDGET_ID="101" ORG_ID="2002" INVPROJ_CREDIT="0"/></ZC_SUBFINLINE>)";
    // With the object shown, object 401 brings its budget 101, recipient 2002 and credit 1, giving
    // "101/2002/401/1". With it hidden the same choice gives "101/2002//1": the object is dropped
    // but the credit sign derived from it stays. An unknown budget still gets a line, with an
    // empty recipient. The id "-1" means a cancelled choice and passes silently, whereas an empty
    // list is refused.
    const Case cases[] = {
        {"budgets with their recipients",
         "162",
         "",
         "101,109",
         "ZC_BUDGET_ID",
         {"101/2002//0", "109/2010//0"},
         ""},
        {"a budget with its line adds nothing, the object hidden",
         "162",
         Line101,
         "101,102",
         "ZC_BUDGET_ID",
         {"101/2002//0", "102/2003//0"},
         ""},
        {"a budget with its line adds nothing, the object shown",
         "163",
         Line101,
         "101",
         "ZC_BUDGET_ID",
         {"101/2002//0"},
         ""},
        {"objects: a single project is credit, a group is not",
         "163",
         "",
         "401,402",
         "ZC_INVESTMENT_PROJECT_ID",
         {"101/2002/401/1", "102/2003/402/0"},
         ""},
        {"an object's line beside its budget's",
         "163",
         Line101,
         "401",
         "ZC_INVESTMENT_PROJECT_ID",
         {"101/2002//0", "101/2002/401/1"},
         ""},
        {"objects with the object hidden keep only the budget",
         "162",
         "",
         "401",
         "ZC_INVESTMENT_PROJECT_ID",
         {"101/2002//1"},
         ""},
        {"a budget the stores do not know", "162", "", "999", "ZC_BUDGET_ID", {"999///0"}, ""},
        {"a cancelled choice", "162", Line101, "-1", "ZC_BUDGET_ID", {"101/2002//0"}, ""},
        {"nothing chosen",
         "162",
         Line101,
         "",
         "ZC_BUDGET_ID",
         {"101/2002//0"},
         "Не указаны взаимодействующие бюджеты"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCSubFinDocDocument& F = OpenDocument("SUBSIDY", Subsidy(c.fund, c.lines));
        try {
            F.frLines->AddLines(c.ids, c.key);
            // Reached only when AddLines returns normally, so a case that expects a refusal fails
            // here if none was raised.
            EXPECT_EQ(c.refusal, "");
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), c.refusal);
        }
        // Checked after success and refusal alike: a refused call must leave the lines as they
        // were, and a duplicate must be skipped without a message to the user.
        EXPECT_EQ(Keys(*F.frLines), c.result);
        EXPECT_THAT(User.ShownTexts(), IsEmpty());
    }
}

TEST_F(LinesFrameTest, AddedLinesComeNumberedWithZeroAmountsAndMarkTheLinesChanged) {
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBSIDY", Subsidy("162", ""));
    F.frLines->AddLines("109, 101", "ZC_BUDGET_ID");
    // The root made here is the outer element of the result; GetXMLData adds one child per line
    // under the name passed to it.
    const XmlElement Lines = Xmlutils::CreateDocumentWithRoot("ZC_SUBFINLINE");
    F.frLines->GetXMLData(Lines, "ZC_SUBFINLINE");
    // The text is compared whole, so the order of attributes matters too. The three amounts are
    // written as "0" rather than left out, while the object, which has no value, gets no
    // attribute.
    EXPECT_EQ(
        Lines.Xml(),
        R"(<ZC_SUBFINLINE><ZC_SUBFINLINE LINE_NUMBER="1" ZC_BUDGET_ID="109" AMOUNT="0" ORG_ID="2010")"
        R"( INVPROJ_CREDIT="0" AMOUNT2YEAR="0" AMOUNT3YEAR="0"/><ZC_SUBFINLINE LINE_NUMBER="2")"
        R"( ZC_BUDGET_ID="101" AMOUNT="0" ORG_ID="2002" INVPROJ_CREDIT="0" AMOUNT2YEAR="0")"
        R"( AMOUNT3YEAR="0"/></ZC_SUBFINLINE>)");
    EXPECT_TRUE(F.frLines->Modified());
}

// The user picks a group, the frame reads that group from the server and adds a line for each
// budget found in it. The three replies stand for a full group, an empty one and a failed read.
TEST_F(LinesFrameTest, BudgetGroupsAreExpandedOnTheServer) {
    Server.On()
        .Name("REFERENCE")
        .RefName("ZC_BUDGGROUP")
        .Action("read")
        .Attr("ID", "121")
        .Reply(
            R"(<ZC_BUDGGROUP ID="121"><ZC_BUDGET><ZC_BUDGET ID="102"/><ZC_BUDGET ID="109"/></ZC_BUDGET></ZC_BUDGGROUP>)");
    Server.On()
        .Name("REFERENCE")
        .RefName("ZC_BUDGGROUP")
        .Action("read")
        .Attr("ID", "122")
        .Reply(R"(<ZC_BUDGGROUP ID="122"/>)");
    Server.On()
        .Name("REFERENCE")
        .RefName("ZC_BUDGGROUP")
        .Action("read")
        .Attr("ID", "123")
        .Fail("0404 Запись не найдена");
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBSIDY", Subsidy("162", ""));
    // Drops the requests made while the document was opening, so that the check below sees just
    // the group's read. The replies registered above stay in force.
    Server.Clear();
    // The answer has to be prepared before Execute, because the choice dialog runs inside that
    // call.
    ChooseInBudgSelect(User, "121");
    F.frLines->actAddBudgetGroup->Execute();
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="read" ID="121"/>)"});
    // Group 121 holds budgets 102 and 109, and each line gets its recipient from the budget: 2003
    // and 2010.
    EXPECT_EQ(Keys(*F.frLines), (std::vector<std::string>{"102/2003//0", "109/2010//0"}));

    struct Case {
        const char* name;
        std::string group;
        std::string refusal;
    };
    // These cases run on the document that already has the two lines from group 121, so the
    // expected count stays at 2. The empty group ends in the same refusal as an empty list given
    // to AddLines; the failed read passes the server's own message on.
    const Case cases[] = {
        {"a group without budgets", "122", "Не указаны взаимодействующие бюджеты"},
        {"a server failure stops before any line", "123", "0404 Запись не найдена"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChooseInBudgSelect(User, c.group);
        try {
            F.frLines->actAddBudgetGroup->Execute();
            // Reached only if Execute did not raise an exception; without it a missing refusal
            // would go unnoticed.
            ADD_FAILURE() << "added";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), c.refusal);
        }
        EXPECT_EQ(F.frLines->cdsLines->RecordCount(), 2);
    }
    // Cancelling is not an error: the action returns normally and adds nothing.
    CancelBudgSelect(User);
    F.frLines->actAddBudgets->Execute();
    EXPECT_EQ(F.frLines->cdsLines->RecordCount(), 2);
    // Three group dialogs, for 121, 122 and 123, then the cancelled budget dialog. The list is
    // exact, so it also proves that the refusals reached the caller as exceptions and not as
    // messages on the screen.
    EXPECT_THAT(User.ShownTexts(),
                ElementsAre("Выбор группы бюджетов", "Выбор группы бюджетов",
                            "Выбор группы бюджетов", "Выбор взаимодействующего бюджета"));
}

// Fund 162 gives a drop-down button for adding budgets; with objects shown the same button adds
// objects directly and loses its menu. The switch is made on the open frame, so everything set for
// the first kind has to be undone for the second.
TEST_F(LinesFrameTest, NewButtonFollowsTheFinancingKind) {
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBSIDY", Subsidy("162", ""));
    TfrZCSubFinLines& L = *F.frLines;
    EXPECT_EQ(L.NewButton->Action(), L.NewAction);
    EXPECT_EQ(L.NewButton->Style(), tbsDropDown);
    EXPECT_EQ(L.NewButton->DropdownMenu(), L.AddMenu);
    EXPECT_EQ(L.NewAction->Caption(), "&Добавить один бюджет");
    EXPECT_FALSE(L.NewCopyAction->Visible());
    EXPECT_TRUE(L.btn_User1->Visible());
    EXPECT_FALSE(L.Grid->FindFieldColumn("InvProjCaption_LU")->Visible());
    EXPECT_FALSE(L.cdsLinesINVPROJ_CREDIT->Visible());

    L.InvestmentProjectVisible(true);
    EXPECT_EQ(L.NewButton->Action(), L.actAddInvestmentProjects);
    EXPECT_EQ(L.NewButton->Style(), tbsButton);
    EXPECT_EQ(L.NewButton->DropdownMenu(), nullptr);
    EXPECT_TRUE(L.Grid->FindFieldColumn("INVPROJ_CREDIT")->Visible());

    // Enabled is worked out in the update pass, so the pass must run before the first check. The
    // checks after SetReadOnly have no second pass, so read-only mode must take effect at once.
    L.Actions->UpdateAll();
    EXPECT_TRUE(L.actAddInvestmentProjects->Enabled());
    L.SetReadOnly(true);
    EXPECT_FALSE(L.actAddInvestmentProjects->Enabled());
    EXPECT_FALSE(L.NewAction->Enabled());
}

// The grid as a whole is editable, so what protects the other columns is the read-only mark on
// their fields. A field added to cdsLines without that mark would show up in the list below.
TEST_F(LinesFrameTest, SumsAreTheOnlyFieldsTypedInTheGrid) {
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBSIDY", Subsidy("162", ""));
    TfrZCSubFinLines& L = *F.frLines;
    EXPECT_TRUE(L.AllowEditSumsInGrid());
    EXPECT_FALSE(L.Grid->ReadOnly());
    EXPECT_TRUE(L.Grid->Options().Contains(dgEditing));
    EXPECT_FALSE(L.Grid->OptionsEh().Contains(dghRowHighlight));
    // Fields are gathered in the dataset's own order, and ElementsAre compares order as well as
    // names.
    std::vector<std::string> Writable;
    for (TField* Field : L.cdsLines->Fields())
        if (!Field->ReadOnly())
            Writable.push_back(Field->FieldName());
    EXPECT_THAT(Writable, ElementsAre("AMOUNT", "AMOUNT2YEAR", "AMOUNT3YEAR"));

    // Turning the setting off must close the grid itself and remove its editing option, not just
    // change what AllowEditSumsInGrid returns.
    L.SetAllowEditSumsInGrid(false);
    EXPECT_TRUE(L.Grid->ReadOnly());
    EXPECT_FALSE(L.Grid->Options().Contains(dgEditing));
}

// The line stores ids; the captions, budget level and territory code are looked up or calculated
// from them. Budget 109, for example, yields its own name, its level and territory "110", and
// object 401 yields the bridge's name.
TEST_F(LinesFrameTest, DisplayColumnsOfALine) {
    TfrmZCSubFinDocDocument& F = OpenDocument(
        "SUBSIDY",
        Subsidy(
            "163",
            R"(<ZC_SUBFINLINE><ZC_SUBFINLINE LINE_NUMBER="1" ZC_BUDGET_ID="109" ORG_ID="2010")"
            R"( ZC_INVESTMENT_PROJECT_ID="401" INVPROJ_CREDIT="1" AMOUNT="1500000.5"/></ZC_SUBFINLINE>)"));
    TNDataSet* D = F.frLines->cdsLines;
    EXPECT_EQ(D->FieldByName("ZC_BUDGET_LU")->AsString(), "Бюджет города Новоречинск");
    EXPECT_EQ(D->FieldByName("OrgCaption_Calc")->AsString(), "Администрация города Новоречинск");
    EXPECT_EQ(D->FieldByName("BudgLevelCaption_Calc")->AsString(), "Бюджет городского округа");
    EXPECT_EQ(D->FieldByName("TerritoryCode_Calc")->AsString(), "110");
    EXPECT_EQ(D->FieldByName("InvProjCaption_LU")->AsString(), "Мост через реку Березовка");
    EXPECT_EQ(F.frLines->Grid->GetFooterValue(0, F.frLines->Grid->FindFieldColumn("AMOUNT")),
              "Сумма: 1\u00a0500\u00a0000,50");

    struct Case {
        const char* stored;
        const char* shown;
    };
    // Just a stored "0" reads as "Нет". An empty value counts as "Да", the same as "1".
    const Case cases[] = {{"0", "Нет"}, {"1", "Да"}, {"", "Да"}};
    TNDataStore* Store = F.frLines->strLines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The value is written to the store beneath the dataset, and the field must show it
        // without the data being loaded again.
        Store->SetAsString(0, Store->GetFieldIndex("INVPROJ_CREDIT"), c.stored);
        EXPECT_EQ(D->FieldByName("INVPROJ_CREDIT")->DisplayText(), c.shown);
    }
    // Null is set through a call of its own, apart from the empty string above, and must also read
    // as "Да".
    Store->SetNull(0, Store->GetFieldIndex("INVPROJ_CREDIT"));
    EXPECT_EQ(D->FieldByName("INVPROJ_CREDIT")->DisplayText(), "Да");
}

// Fund 163 shows objects, so the line's document must be opened with INVESTMENT_PROJECT_VISIBLE=1.
// The parameters are compared as one string, which fixes their order.
TEST_F(LinesFrameTest, LineDocumentIsToldTheDocumentClassAndTheObjectsVisibility) {
    TfrmZCSubFinDocDocument& F = OpenDocument(
        "SUBSIDY",
        Subsidy(
            "163",
            R"(<ZC_SUBFINLINE><ZC_SUBFINLINE LINE_NUMBER="1" ZC_BUDGET_ID="101"/></ZC_SUBFINLINE>)"));
    ASSERT_TRUE(ScriptedUser::Press(*F.frLines->EditButton));
    // The line's document is registered as a child under a name ending in the row's id, not its
    // LINE_NUMBER, so the id is taken from the current row.
    const int64_t Row = F.frLines->cdsLines->GetCurrentRowID();
    ComPtr<IClientObject> Line = Doc->Get_Children("ZC_SUBFINDOCLINE_line_" + std::to_string(Row));
    ASSERT_TRUE(Line);
    EXPECT_EQ(Line->Params(), "INVESTMENT_PROJECT_VISIBLE=1,DOCUMENTCLASS_ID=122");
    EXPECT_EQ(Line->ClassName(), "ZC_SUBFINDOCLINE");
}

// Amounts are stored with a decimal point but handed to the line's document with the user's
// separator. The test follows one line out to its document and back, under both separators, and
// expects the stored value to be unchanged.
TEST_F(LinesFrameTest, AmountsTravelToTheLineDocumentInTheUsersFormat) {
    struct Case {
        const char* name;
        char separator;
        std::string amount;
    };
    const Case cases[] = {{"decimal comma", ',', "1500000,5"}, {"decimal point", '.', "1500000.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the document is opened, so that opening, editing and saving all run under the
        // same separator.
        FormatSettings().DecimalSeparator = c.separator;
        TfrmZCSubFinDocDocument& F = OpenDocument(
            "SUBSIDY",
            Subsidy(
                "162",
                R"(<ZC_SUBFINLINE><ZC_SUBFINLINE LINE_NUMBER="1" ZC_BUDGET_ID="101")"
                R"( ORG_ID="2002" AMOUNT="1500000.5" AMOUNT2YEAR="-7" AMOUNT3YEAR="0"/></ZC_SUBFINLINE>)"));
        // CurrentRowXML supplies the row and GetLineXML then rewrites its amounts in place:
        // 1500000.5 becomes "1500000,5" under a comma. A whole number such as -7 looks the same
        // either way.
        XmlElement Row = F.frLines->CurrentRowXML();
        F.frLines->GetLineXML(F.frLines, Row);
        EXPECT_EQ(Row.GetAttribute("AMOUNT"), c.amount);
        EXPECT_EQ(Row.GetAttribute("AMOUNT2YEAR"), "-7");

        // The line comes back unchanged through its document.
        ASSERT_TRUE(ScriptedUser::Press(*F.frLines->EditButton));
        const int64_t ID = F.frLines->cdsLines->GetCurrentRowID();
        TfrmZCSubFinDocLineDocument* Line =
            LineEditor("ZC_SUBFINDOCLINE_line_" + std::to_string(ID));
        ASSERT_NE(Line, nullptr);
        // The line's document has parsed the user's format back, so its data holds a point even
        // when the separator is a comma.
        EXPECT_EQ(Line->cds_Doc_AMOUNT->Data().Text, "1500000.5");
        ASSERT_TRUE(ScriptedUser::Press(*Line->btnOK));
        EXPECT_EQ(Column(F.frLines->cdsLines, "AMOUNT2YEAR"), (std::vector<std::string>{"-7"}));
        // Read from the store and not through the dataset, whose text follows the user's
        // separator.
        EXPECT_EQ(F.frLines->strLines->GetAsString(0, F.frLines->strLines->GetFieldIndex("AMOUNT")),
                  "1500000.5");
    }
}

TEST_F(LinesFrameTest, DuplicateLineFromItsDocumentIsRefused) {
    TfrmZCSubFinDocDocument& F = OpenDocument(
        "SUBSIDY",
        Subsidy(
            "162",
            R"(<ZC_SUBFINLINE><ZC_SUBFINLINE LINE_NUMBER="1" ZC_BUDGET_ID="101" ORG_ID="2002" INVPROJ_CREDIT="0"/>)"
            R"(<ZC_SUBFINLINE LINE_NUMBER="2" ZC_BUDGET_ID="109" ORG_ID="2002" INVPROJ_CREDIT="0"/></ZC_SUBFINLINE>)"));
    // EditButton opens the current row, so the second line must be made current first. The cast
    // gives the Variant a 64-bit integer.
    ASSERT_TRUE(F.frLines->cdsLines->Locate("ZC_BUDGET_ID", ::Variant(int64_t(109))));
    ASSERT_TRUE(ScriptedUser::Press(*F.frLines->EditButton));
    const int64_t ID = F.frLines->cdsLines->GetCurrentRowID();
    TfrmZCSubFinDocLineDocument* Line = LineEditor("ZC_SUBFINDOCLINE_line_" + std::to_string(ID));
    ASSERT_NE(Line, nullptr);
    Line->cds_Doc->Edit();
    // Only the budget really differs between the two lines. The recipient is written after it, so
    // the key ends as 101/2002 whatever the change of budget does to the recipient.
    Line->cds_Doc_ZC_BUDGET_ID->SetAsLargeInt(101);
    Line->cds_Doc_ORG_ID->SetAsLargeInt(2002);
    // A refused confirmation must leave the line's document open for correction and the frame's
    // rows as they were, which the checks below cover.
    EXPECT_FALSE(ScriptedUser::Press(*Line->btnOK));
    EXPECT_THAT(User.ShownTexts(), ElementsAre("Строка с таким полями уже присутствует в списке"));
    EXPECT_TRUE(Line->Visible());
    EXPECT_EQ(Column(F.frLines->cdsLines, "ZC_BUDGET_ID"),
              (std::vector<std::string>{"101", "109"}));
}

} // namespace
