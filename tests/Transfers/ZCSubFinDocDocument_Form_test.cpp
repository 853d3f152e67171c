// The financing document editor: its record XML, its status rules, the
// questions of a change of method or fund, and the checks before a save.

#include "SubFinDocTestKit.h"

#include "platform/rtl/SysUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace SubFinDocTestKit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string Fixture = SubventionFixture;

std::string FixtureXML() {
    return SubventionXML();
}

std::string FixtureWith(std::initializer_list<std::pair<const char*, const char*>> Changes) {
    return SubventionWith(Changes);
}

class DocumentEditorTest : public FinancingTest {};

// Loading the shared subvention and writing it back must change nothing, so an attribute the form
// dropped, added or reformatted would break the comparison. The parameters are read from the
// record's own element, and the budget names from the lines frame.
TEST_F(DocumentEditorTest, RecordRoundTripsThroughTheFormByteForByte) {
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBVENTION", FixtureXML());
    // Checked before XMLData is read, so the list covers the opening: reading blank 191 is the one
    // request it may cost.
    Server.ExpectRequests({BlankRead("191")});
    EXPECT_EQ(Doc->XMLData(), FixtureXML());
    EXPECT_EQ(F.CalcParams(), R"(<PARAMS SHARE="0.428;0.572"/>)");
    EXPECT_EQ(
        Column(F.frLines->cdsLines, "ZC_BUDGET_LU"),
        (std::vector<std::string>{"Бюджет Березовского района", "Бюджет города Новоречинск"}));
    EXPECT_THAT(User.ShownTexts(), IsEmpty());
}

TEST_F(DocumentEditorTest, CalcParamsAreOneCDataChildOrNone) {
    struct Case {
        const char* name;
        std::string params;
        std::string tail;
    };
    const Case cases[] = {
        {"parameters replace the old ones", R"(<P A="2"/>)",
         R"(</ZC_SUBFINLINE><CALCPARAMS><![CDATA[<P A="2"/>]]></CALCPARAMS></ZC_SUBVENTIONFK>)"},
        {"no parameters, no element", "", R"(</ZC_SUBFINLINE></ZC_SUBVENTIONFK>)"},
    };
    // One form serves both cases in turn. The second therefore starts with the parameters set by
    // the first, which makes it a test of removal and not just of absence.
    TfrmZCSubFinDocDocument& F = OpenDocument("SUBVENTION", FixtureXML());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        F.SetCalcParams(c.params);
        const std::string Xml = Doc->XMLData();
        // Only the end of the record is compared. The tail starts at the closing tag of the line
        // list, so the parameters must follow the lines directly and be the last child of the
        // root.
        EXPECT_EQ(Xml.substr(Xml.size() - c.tail.size()), c.tail);
    }
}

// A missing fund is written as the number 0, while missing parameters leave no element behind. The
// line list is written even when it is empty, and it comes first among the children.
TEST_F(DocumentEditorTest, DocumentWithoutParametersOrFundWritesNoneAndFundZero) {
    TfrmZCSubFinDocDocument& F = OpenDocument(
        "SUBVENTION", R"(<ZC_SUBVENTIONFK ID="7" DISPSTATUS_ID="0" ESTIMATE_ID="191"/>)");
    const XmlElement Written = Xmlutils::LoadFromXML(Doc->XMLData());
    EXPECT_EQ(Written.GetAttribute("ZC_FUND_ID"), "0");
    EXPECT_FALSE(Written.FirstElementByTagName("CALCPARAMS"));
    EXPECT_EQ(Written.FirstChildElement().Xml(), "<ZC_SUBFINLINE/>");
    EXPECT_TRUE(F.CalcParams().empty());
}

// The copy loses its ID and approval date but keeps the document number, here 1.
TEST_F(DocumentEditorTest, CopyStartsWithoutTheApprovalDate) {
    OpenDocument("SUBVENTION", FixtureXML(), "DocAction=InsertCopy");
    const XmlElement Written = Xmlutils::LoadFromXML(Doc->XMLData());
    EXPECT_EQ(Written.GetAttribute("ID"), "");
    EXPECT_EQ(Written.GetAttribute("APPROVE_BUDGET_DATE"), "");
    EXPECT_EQ(Written.GetAttribute("DOC_NUMBER"), "1");
}

// Both versions are blank in each case, so the refusal shows which one the status asks for. Status
// 0 shows the variant and keeps the expense version 370 wide; status 10 hides the variant, widens
// the expense version to 758 and demands that instead.
TEST_F(DocumentEditorTest, StatusDecidesBetweenVariantAndExpenseVersion) {
    struct Case {
        const char* name;
        const char* status;
        bool variantShown;
        int vertreeWidth;
        std::string refusal;
    };
    const Case cases[] = {
        {"deferred", "0", true, 370, "Поле \"Вариант\" должно быть заполнено"},
        {"finished", "10", false, 758, "Поле \"Версия расходов\" должно быть заполнено"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCSubFinDocDocument& F = OpenDocument(
            "SUBVENTION",
            FixtureWith({{"DISPSTATUS_ID", c.status}, {"VERTREE_ID", ""}, {"VARIANT_ID", ""}}));
        EXPECT_EQ(F.edtVariant->Visible(), c.variantShown);
        EXPECT_EQ(F.lblVariant->Visible(), c.variantShown);
        // A hidden variant must be read-only as well as out of sight.
        EXPECT_EQ(F.edtVariant->ReadOnly(), !c.variantShown);
        EXPECT_EQ(F.edtSpVertree->Width(), c.vertreeWidth);
        try {
            F.Validate();
            ADD_FAILURE() << "saved without its version";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), c.refusal);
        }
        // The case's document is closed and its released objects are processed here, so the next
        // status starts with a newly opened form.
        Doc->Close(true);
        Clientobject::ProcessReleased();
    }
}

TEST_F(DocumentEditorTest, ExternalStatusShowsBesideTheStatus) {
    TfrmZCSubFinDocDocument& F =
        OpenDocument("SUBVENTION", FixtureWith({{"DISPSTATUS_ID", "58"}, {"EXTSTATUS_ID", "5"}}));
    EXPECT_EQ(F.StatusAction->Caption(), "Выгружен (Принят казначейством)");
    EXPECT_EQ(F.StatusAction->Hint(), "Принят казначейством");
    // The same status without an external one keeps the brackets and puts a question mark in them.
    TfrmZCSubFinDocDocument& G = OpenDocument("SUBVENTION", FixtureWith({{"DISPSTATUS_ID", "58"}}));
    EXPECT_EQ(G.StatusAction->Caption(), "Выгружен (?)");
}

// The frame's handler completes the row that a line editor will receive. With method 241 it adds
// AMOUNT_RO, which is absent otherwise. Blank 191 gives RECIPIENT_ID -1 and leaves the line's own
// recipient 2002, while blank 193 gives 7 and also overwrites ORG_ID with 7.
TEST_F(DocumentEditorTest, LineDocumentGetsTheDocumentsContext) {
    struct Case {
        const char* name;
        std::string blank;
        std::string method;
        std::string context;
    };
    const Case cases[] = {
        {"a method: the first amount is the method's", "191", "241",
         R"( ZC_FUND_ID="162" AMOUNT_RO="1" RECIPIENT_IS_READ_ONLY="0" RECIPIENT_REQUIRED="0" RECIPIENT_ID="-1")"},
        {"no method: amounts are typed", "191", "",
         R"( ZC_FUND_ID="162" RECIPIENT_IS_READ_ONLY="0" RECIPIENT_REQUIRED="0" RECIPIENT_ID="-1")"},
        {"a blank that fixes its recipient", "193", "",
         R"( ZC_FUND_ID="162" RECIPIENT_IS_READ_ONLY="1" RECIPIENT_REQUIRED="1" RECIPIENT_ID="7")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCSubFinDocDocument& F =
            OpenDocument("SUBVENTION", FixtureWith({{"PL_CALCMETHOD_ID", c.method.c_str()},
                                                    {"ESTIMATE_ID", c.blank.c_str()}}));
        XmlElement Row = F.frLines->CurrentRowXML();
        // The handler is called directly on the current row's XML, so no editor has to be opened
        // to see what it adds. The added attributes must stand after the row's own, because the
        // whole string is compared.
        F.frLines->OnGetXML(F.frLines, Row);
        EXPECT_EQ(Row.Xml(),
                  R"(<ZC_SUBFINDOCLINE LINE_NUMBER="1" ZC_BUDGET_ID="101" AMOUNT="1500000,5")"
                  R"( CALCSTR="42,8 %" ORG_ID=")" +
                      std::string(c.blank == "193" ? "7" : "2002") +
                      R"(" INVPROJ_CREDIT="0" AMOUNT2YEAR="1550000" AMOUNT3YEAR="1600000")" +
                      c.context + "/>");
    }
}

} // namespace
