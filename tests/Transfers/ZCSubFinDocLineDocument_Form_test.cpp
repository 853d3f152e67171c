// The financing line editor, opened by the lines frame of a document: what
// the document tells it, the recipient, the credit flag, the written line.

#include "SubFinDocTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace SubFinDocTestKit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A document of the kind, fund and blank with one line 101 (recipient 2002,
// financing object 401 when Project).
std::string Document(const char* Root, const char* Fund, const char* Blank, const char* Method = "",
                     bool Project = false) {
    // The list and the line inside it share one element name, so the line is the inner of the two.
    // The amount is written with a decimal point, and the credit flag is 1 only together with
    // object 401.
    return std::string("<") + Root + R"( ID="5" DISPSTATUS_ID="0" ZC_FUND_ID=")" + Fund +
           R"(" ESTIMATE_ID=")" + Blank + R"(" PL_CALCMETHOD_ID=")" + Method +
           R"("><ZC_SUBFINLINE><ZC_SUBFINLINE LINE_NUMBER="1" ZC_BUDGET_ID="101" ORG_ID="2002")" +
           (Project ? R"( ZC_INVESTMENT_PROJECT_ID="401" INVPROJ_CREDIT="1")"
                    : R"( INVPROJ_CREDIT="0")") +
           R"( AMOUNT="1500000.5" AMOUNT2YEAR="10" AMOUNT3YEAR="20"/></ZC_SUBFINLINE></)" + Root +
           ">";
}

class LineEditorTest : public FinancingTest {
protected:
    // The user adds one line (the new button's own command while no
    // financing objects are shown): its editor.
    TfrmZCSubFinDocLineDocument& NewLine(TfrmZCSubFinDocDocument& F) {
        F.frLines->NewAction->Execute();
        TfrmZCSubFinDocLineDocument* Line = LineEditor("ZC_SUBFINDOCLINE_line_new");
        EXPECT_NE(Line, nullptr);
        return *Line;
    }
    // The user opens the current line: its editor.
    TfrmZCSubFinDocLineDocument& EditLine(TfrmZCSubFinDocDocument& F) {
        // The button opens the editor of the current row, and that row's ID is part of the
        // editor's object name. The current row must not move between the press and the lookup.
        EXPECT_TRUE(ScriptedUser::Press(*F.frLines->EditButton));
        const int64_t ID = F.frLines->cdsLines->GetCurrentRowID();
        TfrmZCSubFinDocLineDocument* Line =
            LineEditor("ZC_SUBFINDOCLINE_line_" + std::to_string(ID));
        EXPECT_NE(Line, nullptr);
        return *Line;
    }
    // The user picks a value into the line's field.
    static void Pick(TfrmZCSubFinDocLineDocument& L, TField* Field, int64_t Value) {
        // A field can be set only while its dataset is being edited. The record is left in that
        // state, so several picks build up one unposted change and later direct assignments to
        // other fields need no Edit of their own.
        if (!L.cds_Doc->Editing())
            L.cds_Doc->Edit();
        Field->SetAsLargeInt(Value);
    }
};

// The document already has a line for recipient 2002, and the new line must not take it over. Its
// recipient is 0 with blanks 191 and 192 and 7 with blank 193. Blank 192 makes the field required
// but still open to the user; 193 also locks it.
TEST_F(LineEditorTest, NewLineTakesTheBlanksRecipient) {
    struct Case {
        const char* name;
        const char* blank;
        std::string org;
        bool readOnly;
        bool required;
    };
    const Case cases[] = {
        {"a blank without recipient", "191", "0", false, false},
        {"a blank that requires one", "192", "0", false, true},
        {"a blank that fixes one", "193", "7", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCSubFinDocDocument& F =
            OpenDocument("SUBVENTION", Document("ZC_SUBVENTIONFK", "162", c.blank));
        TfrmZCSubFinDocLineDocument& L = NewLine(F);
        EXPECT_EQ(L.cds_Doc_ORG_ID->AsString(), c.org);
        EXPECT_EQ(L.edtOrg->ReadOnly(), c.readOnly);
        EXPECT_EQ(L.cds_Doc_ORG_ID->Required(), c.required);
        // The fund and the document class reach the line editor from the document that opened it:
        // 162 is the fund given above, and 121 is the class of subventions.
        EXPECT_EQ(L.ZCFundId(), 162);
        EXPECT_EQ(L.DocumentClassId(), 121);
        EXPECT_EQ(L.Caption(), "Новая строка документа");
        // The document's existing line holds 1500000.5 and 20 in these two fields, so zeros show
        // that nothing was copied from it.
        EXPECT_EQ(L.cds_Doc_AMOUNT->AsString(), "0") << "a new line starts from nothing";
        EXPECT_EQ(L.cds_Doc_AMOUNT3YEAR->AsString(), "0");
        Doc->Close(true);
        Clientobject::ProcessReleased();
    }
}

// Method 241 supplies the first amount, so the user may not type it; the amounts of the second and
// third years stay open.
TEST_F(LineEditorTest, MethodMakesTheFirstAmountReadOnlyOutsideTheViewMode) {
    TfrmZCSubFinDocDocument& F =
        OpenDocument("SUBVENTION", Document("ZC_SUBVENTIONFK", "162", "191", "241"));
    TfrmZCSubFinDocLineDocument& L = EditLine(F);
    EXPECT_TRUE(L.edtAmount->ReadOnly());
    EXPECT_FALSE(L.edtAmount2Year->ReadOnly());
    EXPECT_FALSE(L.edtAmount3Year->ReadOnly());
    EXPECT_EQ(L.Caption(), "Редактирование строки документа");

    // This line document is created without the frame, in the view mode, with AMOUNT_RO set in its
    // XML. It shows that the flag is passed over when it arrives in that mode.
    ComPtr<IDocument> Viewing =
        Kernel.CreateObject("ZC_SUBFINDOCLINE", Opener.Get(), "viewed_line", "DocAction=View");
    Viewing->SetXMLData(R"(<ZC_SUBFINDOCLINE ZC_BUDGET_ID="101" AMOUNT_RO="1"/>)");
    auto* Viewed = FormOf<TfrmZCSubFinDocLineDocument>(Viewing.Get());
    ASSERT_EQ(Viewed->GetCurMode(), cmView);
    // The mode is switched after the data has been loaded, and the edit's own flag is asked. A
    // flag taken from the XML during loading would still be seen here.
    Viewed->SetCurMode(cmEdit);
    EXPECT_FALSE(Viewed->edtAmount->OwnReadOnly()) << "no effect in the view mode";
}

// Budget 109 has no recipient of its own, so moving from 101 to 109 empties the field that held
// 2002. Moving on to 102 then fills the empty field with 2003. The budget level follows the pick
// at once, before the record is posted.
TEST_F(LineEditorTest, ChangedBudgetTakesItsOwnRecipientOrNone) {
    TfrmZCSubFinDocDocument& F =
        OpenDocument("SUBVENTION", Document("ZC_SUBVENTIONFK", "162", "191"));
    TfrmZCSubFinDocLineDocument& L = EditLine(F);
    EXPECT_EQ(L.edtBudgLevel->Text(), "Бюджет муниципального района");
    EXPECT_EQ(L.edtTerritoryCode->Text(), "101");
    Pick(L, L.cds_Doc_ZC_BUDGET_ID, 109);
    EXPECT_TRUE(L.cds_Doc_ORG_ID->IsNull()) << "the recipient went with the old budget";
    EXPECT_EQ(L.edtBudgLevel->Text(), "Бюджет городского округа");
    Pick(L, L.cds_Doc_ZC_BUDGET_ID, 102);
    EXPECT_EQ(L.cds_Doc_ORG_ID->AsString(), "2003") << "an empty recipient takes the budget's own";
    L.cds_Doc->Post();
    EXPECT_EQ(L.edtTerritoryCode->Text(), "102");
}

// Enabled and checked are separate results. The flag can be changed only when a subsidy, fund 163
// and single object 401 come together. It stays checked for 401 even where it is disabled, and
// group 402 clears it.
TEST_F(LineEditorTest, CreditMayBeChosenOnlyForASingleProjectOfAnInvestmentSubsidy) {
    struct Case {
        const char* name;
        const char* kind;
        const char* root;
        const char* fund;
        int64_t project;
        bool enabled;
        bool checked;
    };
    const Case cases[] = {
        {"subsidy, investment fund, single project", "SUBSIDY", "ZC_SUBSIDYFSSR", "163", 401, true,
         true},
        {"a group of projects", "SUBSIDY", "ZC_SUBSIDYFSSR", "163", 402, false, false},
        {"a fund without investment financing", "SUBSIDY", "ZC_SUBSIDYFSSR", "162", 401, false,
         true},
        {"a subvention", "SUBVENTION", "ZC_SUBVENTIONFK", "163", 401, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCSubFinDocDocument& F =
            OpenDocument(c.kind, Document(c.root, c.fund, "191", "", true));
        // The object's controls are shown by force. With fund 162 the frame would leave them
        // hidden, as WrittenLineWithoutTheObjectsControls shows, and the case could not be
        // observed.
        F.frLines->InvestmentProjectVisible(true);
        TfrmZCSubFinDocLineDocument& L = EditLine(F);
        EXPECT_TRUE(L.edtInvProj->Visible());
        EXPECT_TRUE(L.chkCredit->Visible());
        // The line starts with object 401 and its credit flag set, so only the case with 402
        // really changes the object.
        Pick(L, L.cds_Doc_ZC_INVESTMENT_PROJECT_ID, c.project);
        EXPECT_EQ(L.chkCredit->Enabled(), c.enabled);
        EXPECT_EQ(L.chkCredit->Checked(), c.checked);
        Doc->Close(true);
        Clientobject::ProcessReleased();
    }
}

// The flag starts as 1 from the line, and the user clears it. Leaving the field with 401 unchanged
// keeps it cleared, 402 leaves it cleared, and returning to 401 sets it again.
TEST_F(LineEditorTest, LeavingTheObjectUnchangedKeepsTheUsersCreditChoice) {
    TfrmZCSubFinDocDocument& F =
        OpenDocument("SUBSIDY", Document("ZC_SUBSIDYFSSR", "163", "191", "", true));
    TfrmZCSubFinDocLineDocument& L = EditLine(F);
    EXPECT_TRUE(L.chkCredit->Checked()) << "the line's credit flag";
    EXPECT_TRUE(L.chkCredit->Enabled());
    L.chkCredit->SetChecked(false);
    // The exit handler is called directly, as if the focus had left the field. It must tell an
    // unchanged object from a new one, or it would overwrite the user's choice.
    L.edtInvProj->OnExit(L.edtInvProj);
    EXPECT_FALSE(L.chkCredit->Checked());
    Pick(L, L.cds_Doc_ZC_INVESTMENT_PROJECT_ID, 402);
    EXPECT_FALSE(L.chkCredit->Checked());
    Pick(L, L.cds_Doc_ZC_INVESTMENT_PROJECT_ID, 401);
    EXPECT_TRUE(L.chkCredit->Checked()) << "another object resets the choice";
    L.chkCredit->SetChecked(false);
    L.edtInvProj->OnExit(L.edtInvProj);
    // Saving passes the choice back to the document's line, whose flag goes from 1 to 0.
    ASSERT_TRUE(ScriptedUser::Press(*L.btnOK));
    EXPECT_EQ(Column(F.frLines->cdsLines, "INVPROJ_CREDIT"), (std::vector<std::string>{"0"}));
}

// The document's line has object 401 and credit 1, but fund 162 keeps the object's controls
// hidden. The line is then written with an empty object and credit 0, while its budget, recipient
// and amounts are kept.
TEST_F(LineEditorTest, WrittenLineWithoutTheObjectsControls) {
    TfrmZCSubFinDocDocument& F =
        OpenDocument("SUBSIDY", Document("ZC_SUBSIDYFSSR", "162", "191", "", true));
    TfrmZCSubFinDocLineDocument& L = EditLine(F);
    EXPECT_FALSE(L.edtInvProj->Visible());
    // The editor's object is found among the document's children by its name, and its XML is
    // parsed and written again before it is compared.
    EXPECT_EQ(
        Xmlutils::LoadFromXML(Doc->Get_Children(L.GetObj()->Name()).As<IDocument>()->XMLData())
            .Xml(),
        R"(<ZC_SUBFINDOCLINE ZC_BUDGET_ID="101" AMOUNT="1500000.5" ORG_ID="2002")"
        R"( ZC_INVESTMENT_PROJECT_ID="" INVPROJ_CREDIT="0" AMOUNT2YEAR="10" AMOUNT3YEAR="20"/>)");
}

// Fund 163 of a subsidy shows the object field without any further call, and a shown field must be
// filled. The refused save leaves the editor open, so the same line can be completed and saved. A
// group such as 402 satisfies the check as well as a single object would.
TEST_F(LineEditorTest, FinancingObjectIsRequiredWhileShown) {
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBSIDY", Document("ZC_SUBSIDYFSSR", "163", "191"));
    TfrmZCSubFinDocLineDocument& L = NewLine(F);
    Pick(L, L.cds_Doc_ZC_BUDGET_ID, 102);
    EXPECT_FALSE(ScriptedUser::Press(*L.btnOK));
    EXPECT_THAT(User.ShownTexts(), ElementsAre("Заполните поле \"Объект финансирования\""));
    Pick(L, L.cds_Doc_ZC_INVESTMENT_PROJECT_ID, 402);
    ASSERT_TRUE(ScriptedUser::Press(*L.btnOK));
    EXPECT_EQ(F.frLines->cdsLines->RecordCount(), 2);
}

TEST_F(LineEditorTest, AmountsShowFourDecimals) {
    TfrmZCSubFinDocDocument& F =
        OpenDocument("SUBVENTION", Document("ZC_SUBVENTIONFK", "162", "191"));
    TfrmZCSubFinDocLineDocument& L = EditLine(F);
    struct Case {
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {{"1500000.5", "1\u00a0500\u00a0000,5000"}, {"-5", "-5,0000"}, {"0", " "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Picking the budget the line already has changes no value; it puts the dataset into
        // editing so that the amount can be set.
        Pick(L, L.cds_Doc_ZC_BUDGET_ID, 101);
        L.cds_Doc_AMOUNT->SetAsString(c.stored);
        EXPECT_EQ(L.cds_Doc_AMOUNT->DisplayText(), c.shown);
    }
    EXPECT_EQ(dynamic_cast<TNumericField*>(L.cds_Doc_AMOUNT2YEAR)->EditFormat(), "#.####");
}

// The sum is kept by the document: 1500000.5 from the existing line and 500 from the new one give
// 1500500,5. The new line takes the next number, 2.
TEST_F(LineEditorTest, NewLineGoesIntoTheDocumentAndItsSums) {
    TfrmZCSubFinDocDocument& F =
        OpenDocument("SUBVENTION", Document("ZC_SUBVENTIONFK", "162", "191"));
    TfrmZCSubFinDocLineDocument& L = NewLine(F);
    Pick(L, L.cds_Doc_ZC_BUDGET_ID, 109);
    // The recipient is set by hand because budget 109 brings none of its own.
    L.cds_Doc_ORG_ID->SetAsLargeInt(2010);
    L.cds_Doc_AMOUNT->SetAsString("500");
    ASSERT_TRUE(ScriptedUser::Press(*L.btnOK));
    EXPECT_EQ(Column(F.frLines->cdsLines, "ZC_BUDGET_ID"),
              (std::vector<std::string>{"101", "109"}));
    EXPECT_EQ(Column(F.frLines->cdsLines, "LINE_NUMBER"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(F.cds_Doc_AMOUNT->AsString(), "1500500,5");
    EXPECT_THAT(User.ShownTexts(), IsEmpty());
}

} // namespace
