// The subvention's calculation by method and the two kinds' own rules: which
// of the two calculations a method allows, the method's parameter dialog and
// the stored parameters, the calculation request and every answer, and a
// subvention's data opened as a subsidy.

#include "SubFinDocTestKit.h"

#include "Transfers/ZCSubsidyFSSRDocument_Form.h"
#include "Transfers/ZCSubventionFKDocument_Form.h"
#include "platform/host/HostClasses.h"
#include "platform/vcl/StdCtrls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace SubFinDocTestKit;
using ::testing::ElementsAre;

const std::string Fixture = "Transfers/subvention_document.xml";
// Must equal the parameters held in the fixture file; the dialog test asserts this before relying
// on it.
const std::string StoredParams = R"(<PARAMS SHARE="0.428;0.572"/>)";

std::string FixtureWith(std::initializer_list<std::pair<const char*, const char*>> Changes) {
    return SubventionWith(Changes);
}

// Fixture for subventions with prepared server replies. ConfirmDialog sets up the user's answer to
// the parameter dialog, and CalcRequest builds the exact request the form should then send.
class SubventionTest : public FinancingTest {
protected:
    void SetUp() override {
        FinancingTest::SetUp();
        // The method's dialog: the host's parameter dialog stands in for the
        // library's own; both answer Select("PARAMS_XML") and "PARAMS_XML".
        HostClasses::RegisterCalcMethodClass(Kernel, "ZCMethod1Reference");
    }

    TfrmZCSubventionFKDocument& OpenSubvention(const std::string& Xml,
                                               const std::string& Params = "") {
        auto& F = dynamic_cast<TfrmZCSubventionFKDocument&>(
            OpenDocument("ZCSubventionFKDocument", Xml, Params));
        // Opening the document makes requests of its own; they are dropped so that the tests count
        // only those of the calculation.
        Server.Clear();
        return F;
    }

    // The user confirms the method's dialog, having seen Expected in it,
    // after typing Typed when it is not empty.
    void ConfirmDialog(const std::string& Expected, const std::string& Typed = "") {
        // The strings are captured by value because the handler runs later, when the dialog opens,
        // after ConfirmDialog has returned.
        User.AnswerModal("TfrmCalcMethodParams", [this, Expected, Typed](TCustomForm& F) {
            auto& Dialog = dynamic_cast<TfrmCalcMethodParams&>(F);
            // Recorded before anything is typed, so Seen holds what the form put into the dialog,
            // one entry per dialog in order.
            Seen.push_back(Dialog.memParams->Text());
            EXPECT_EQ(Dialog.memParams->Text(), Expected);
            if (!Typed.empty())
                Dialog.memParams->SetText(Typed);
            EXPECT_TRUE(ScriptedUser::Press(*Dialog.btnOK));
            return mrNone;
        });
    }

    // The request carries the document's whole XML followed by the parameters, with nothing
    // between them. Empty Params simply add nothing.
    std::string CalcRequest(const std::string& DocumentXML, const std::string& Params) {
        return R"(<PLCALCMETHODACTORPROCESSOR action="calc" JAVACLASS_NAME="zelcor.test.PopulationShare" DOCUMENT_NAME="ZC_SUBVENTIONFK">)" +
               DocumentXML + Params + "</PLCALCMETHODACTORPROCESSOR>";
    }

    std::vector<std::string> Seen;
};

// The method chosen decides which calculation is offered, and in none of the cases are both
// enabled. Method 241 is calculated by the server, which also needs lines and an editable
// document; 242 leaves the sheet; no method leaves neither.
TEST_F(SubventionTest, MethodDecidesBetweenServerAndSheetCalculation) {
    struct Case {
        const char* name;
        std::string xml;
        std::string params;
        bool calc;
        bool sheet;
    };
    // The last two cases keep method 241 but take away the lines or the right to edit. The server
    // calculation goes off, yet the sheet does not come on in its place, since the method is still
    // one for the server.
    const Case cases[] = {
        {"a method the server calculates", FixtureWith({{"PL_CALCMETHOD_ID", "241"}}), "", true,
         false},
        {"a method of unknown type: the sheet", FixtureWith({{"PL_CALCMETHOD_ID", "242"}}), "",
         false, true},
        {"no method: neither", FixtureWith({{"PL_CALCMETHOD_ID", ""}}), "", false, false},
        {"no lines: no server calculation",
         R"(<ZC_SUBVENTIONFK ID="7" DISPSTATUS_ID="0" ESTIMATE_ID="191" PL_CALCMETHOD_ID="241"/>)",
         "", false, false},
        {"viewing: no server calculation", FixtureWith({{"PL_CALCMETHOD_ID", "241"}}),
         "DocAction=View", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCSubventionFKDocument& F = OpenSubvention(c.xml, c.params);
        F.ActionList->UpdateAll();
        EXPECT_EQ(F.actCalc->Enabled(), c.calc);
        EXPECT_EQ(F.frLines->btn_User2->Enabled(), c.calc);
        EXPECT_TRUE(F.frLines->btn_User2->Visible());
        // While the server calculation is available the amounts cannot be typed by hand; in the
        // other cases the column stays writable.
        EXPECT_EQ(F.frLines->cdsLinesAMOUNT->ReadOnly(), c.calc);
        EXPECT_EQ(F.actXLEdit->Enabled(), c.sheet);
        Doc->Close(true);
        // Disposes of the closed document's released objects before the next case opens its own.
        Clientobject::ProcessReleased();
    }
}

// A subsidy has no method, so its sheet calculation depends on the fund alone: on for 162, off for
// 163, which finances investment objects.
TEST_F(SubventionTest, SubsidyCalculatesItsSheetUnlessItFinancesInvestments) {
    struct Case {
        const char* name;
        const char* fund;
        bool sheet;
    };
    const Case cases[] = {{"an ordinary fund", "162", true}, {"an investment fund", "163", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCSubFinDocDocument& F = OpenDocument(
            "ZCSubsidyFSSRDocument",
            R"(<ZC_SUBSIDYFSSR ID="9" DISPSTATUS_ID="0" ESTIMATE_ID="191" ZC_FUND_ID=")" +
                std::string(c.fund) + R"("/>)");
        F.ActionList->UpdateAll();
        EXPECT_EQ(F.actXLEdit->Enabled(), c.sheet);
        EXPECT_EQ(F.actXLEdit->Caption(), "Расcчитать суммы");
        Doc->Close(true);
        Clientobject::ProcessReleased();
    }
}

// Confirming without typing must hand back the same parameters, and doing so twice must give two
// identical dialogs and two identical requests.
TEST_F(SubventionTest, DialogShowsTheStoredParametersAndAConfirmKeepsThem) {
    TfrmZCSubventionFKDocument& F = OpenSubvention(FixtureWith({{"PL_CALCMETHOD_ID", "241"}}));
    ASSERT_EQ(F.CalcParams(), StoredParams);
    // Taken before the first run and expected in both requests, so neither the confirmation nor an
    // answer without a document may alter the document's XML.
    const std::string Before = Doc->XMLData();
    Server.On().Name("PLCALCMETHODACTORPROCESSOR").Action("calc").Reply("<R/>");
    // One prepared answer per dialog: the two Execute calls below use them up in turn.
    ConfirmDialog(StoredParams);
    ConfirmDialog(StoredParams);
    F.actCalc->Execute();
    F.actCalc->Execute();
    EXPECT_THAT(Seen, ElementsAre(StoredParams, StoredParams));
    EXPECT_EQ(F.CalcParams(), StoredParams);
    Server.ExpectRequests({CalcRequest(Before, StoredParams), CalcRequest(Before, StoredParams)});
    EXPECT_THAT(User.ShownTexts(),
                ElementsAre("Параметры метода расчета", "Параметры метода расчета"));
}

// Typed parameters are stored in the document before the request goes out. When the server then
// fails, they remain, so the user need not type them again, and the lines keep their old amounts.
TEST_F(SubventionTest, ParametersTypedInTheDialogAreKeptAndSent) {
    TfrmZCSubventionFKDocument& F = OpenSubvention(FixtureWith({{"PL_CALCMETHOD_ID", "241"}}));
    const std::string Typed = R"(<PARAMS_XML><BLOCK1 ZC_SRCREFKIND_ID="284"/></PARAMS_XML>)";
    Server.On().Name("PLCALCMETHODACTORPROCESSOR").Action("calc").Fail(3055, "Метод не рассчитан");
    ConfirmDialog(StoredParams, Typed);
    // Press returns false because the calculation's error ends the click. The frame's button is
    // used here in place of the action to show that it leads to the same calculation.
    EXPECT_FALSE(ScriptedUser::Press(*F.frLines->btn_User2));
    // The document keeps the parameters although the calculation failed.
    EXPECT_EQ(F.CalcParams(), Typed);
    ASSERT_EQ(Server.RequestCount(), 1u);
    // Only the end of the request is compared: the typed text, not the stored parameters, must
    // come last before the closing tag.
    EXPECT_THAT(Server.Requests()[0], ::testing::EndsWith(Typed + "</PLCALCMETHODACTORPROCESSOR>"));
    EXPECT_EQ(Column(F.frLines->cdsLines, "AMOUNT"),
              (std::vector<std::string>{"1500000,5", "2000000"}));
}

// The method's dialog is a child of the document named CALCMETHOD_REF, and each run replaces it. A
// result from a replaced dialog must not start a calculation.
TEST_F(SubventionTest, OnlyTheLatestDialogCalculates) {
    TfrmZCSubventionFKDocument& F = OpenSubvention(FixtureWith({{"PL_CALCMETHOD_ID", "241"}}));
    Server.On().Name("PLCALCMETHODACTORPROCESSOR").Action("calc").Reply("<R/>");
    ConfirmDialog(StoredParams);
    F.actCalc->Execute();
    // Holding a reference keeps the first object alive after it is closed, so its address cannot
    // be reused and the comparison with the second one is sound.
    const ComPtr<IClientObject> First = Doc->Get_Children("CALCMETHOD_REF");
    ASSERT_TRUE(First);
    // The next run closes the first dialog before it makes its own, which
    // the user leaves without confirming.
    User.AnswerModal("TfrmCalcMethodParams", [](TCustomForm& Dialog) {
        EXPECT_TRUE(ScriptedUser::Press(*dynamic_cast<TfrmCalcMethodParams&>(Dialog).btnCancel));
        return mrNone;
    });
    F.actCalc->Execute();
    EXPECT_NE(Doc->Get_Children("CALCMETHOD_REF").Get(), First.Get());
    bool Handled = false;
    // A late result is sent by hand from the replaced dialog. The form must leave Handled false
    // and send nothing, so the request count stays at the one from the first run.
    F.NotifyEvent(First.Get(), hecResult, Variant(), Handled);
    EXPECT_FALSE(Handled);
    EXPECT_EQ(Server.RequestCount(), 1u);
}

// Both conditions are checked before any dialog is made: the method must be filled in, and it must
// have a client object that can ask for its parameters.
TEST_F(SubventionTest, MethodAndItsDialogAreRequired) {
    struct Case {
        const char* name;
        const char* method;
        std::string message;
    };
    const Case cases[] = {
        {"no method", "", "Поле \"Метод расчета\" должно быть заполнено"},
        {"a method without a dialog", "242",
         "Не удалось определить клиентский объект выбранного метода рассчета. Укажите другой "
         "метод расчета"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCSubventionFKDocument& F =
            OpenSubvention(FixtureWith({{"PL_CALCMETHOD_ID", c.method}}));
        try {
            // The handler is called directly, because actCalc is disabled for both of these
            // methods.
            F.actCalcExecute(nullptr);
            ADD_FAILURE() << "calculated";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), c.message);
        }
        EXPECT_FALSE(Doc->Get_Children("CALCMETHOD_REF"));
    }
}

// CalcByMethod is called without the dialog, so the cases differ only in the server's answer. A
// returned document replaces the lines and the remark as a whole; an answer without one leaves
// both alone and the document unmodified. Messages are shown in either case.
TEST_F(SubventionTest, CalculationAnswersReachTheDocument) {
    struct Case {
        const char* name;
        std::string reply;
        std::vector<std::string> amounts;
        std::string remark;
        bool modified;
        std::vector<std::string> shown;
    };
    const std::string Messages =
        R"(<MESSAGES><MESSAGE TEXT="Нет значения для бюджета 109" TYPE="2"/></MESSAGES>)";
    // The heading counts the messages, "1/1" for a single one, and carriage returns separate it
    // from the text.
    const std::vector<std::string> Warned = {"Сообщение 1/1:\r\rНет значения для бюджета 109"};
    // What a returned document omits is cleared, not kept: no lines element empties the lines just
    // as an empty one does, and no REMARK attribute blanks the remark. The first answer has one
    // line, so the second of the two old lines must go.
    const Case cases[] = {
        {"lines and remark",
         R"(<R><ZC_SUBVENTIONFK REMARK="Рассчитано"><ZC_SUBFINLINE><ZC_SUBFINLINE LINE_NUMBER="1" ZC_BUDGET_ID="101" AMOUNT="700" CALCSTR="7 × 100"/></ZC_SUBFINLINE></ZC_SUBVENTIONFK>)" +
             Messages + "</R>",
         {"700"},
         "Рассчитано",
         true,
         Warned},
        {"no document: only the messages",
         "<R>" + Messages + "</R>",
         {"1500000,5", "2000000"},
         "Субвенции на переданные полномочия",
         false,
         Warned},
        {"a document without lines empties them",
         R"(<R><ZC_SUBVENTIONFK REMARK="Пусто"/></R>)",
         {},
         "Пусто",
         true,
         {}},
        {"a document without a remark clears it",
         R"(<R><ZC_SUBVENTIONFK><ZC_SUBFINLINE/></ZC_SUBVENTIONFK></R>)",
         {},
         "",
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmZCSubventionFKDocument& F = OpenSubvention(FixtureWith({{"PL_CALCMETHOD_ID", "241"}}));
        // Each reply serves one request, so a case cannot be answered with the reply of the case
        // before it.
        Server.On().Name("PLCALCMETHODACTORPROCESSOR").Action("calc").Reply(c.reply).Once();
        User.ClearShown();
        // The request must contain the document as it stood before the answer was applied, so its
        // XML is taken first.
        const std::string Before = Doc->XMLData();
        F.CalcByMethod(StoredParams, "zelcor.test.PopulationShare");
        Server.ExpectRequests({CalcRequest(Before, StoredParams)});
        EXPECT_EQ(Column(F.frLines->cdsLines, "AMOUNT"), c.amounts);
        EXPECT_EQ(F.cds_Doc_REMARK->AsString(), c.remark);
        EXPECT_EQ(F.GetIsModified(), c.modified);
        EXPECT_EQ(User.ShownTexts(), c.shown);
        Doc->Close(true);
        Clientobject::ProcessReleased();
    }
}

// The exception must reach the caller, and nothing may be applied before the answer has arrived:
// amounts and the modified mark stay as they were. It also passes empty parameters.
TEST_F(SubventionTest, ServerFailureLeavesTheLines) {
    TfrmZCSubventionFKDocument& F = OpenSubvention(FixtureWith({{"PL_CALCMETHOD_ID", "241"}}));
    Server.On().Name("PLCALCMETHODACTORPROCESSOR").Action("calc").Fail(500, "Сервер недоступен");
    EXPECT_THROW(F.CalcByMethod("", "zelcor.test.PopulationShare"), Exception);
    EXPECT_EQ(Column(F.frLines->cdsLines, "AMOUNT"),
              (std::vector<std::string>{"1500000,5", "2000000"}));
    EXPECT_FALSE(F.GetIsModified());
}

// The same XML is opened by both kinds. The subsidy must drop the method and the calculation
// strings of its lines, though the lines themselves stay; the subvention keeps them, which shows
// that the data was there to lose.
TEST_F(SubventionTest, SubventionOpenedAsSubsidyLosesItsCalculationData) {
    TfrmZCSubFinDocDocument& F = OpenDocument("ZCSubsidyFSSRDocument", ReadFixture(Fixture));
    EXPECT_TRUE(F.cds_Doc_PL_CALCMETHOD_ID->IsNull());
    EXPECT_EQ(Column(F.frLines->cdsLines, "CALCSTR"), (std::vector<std::string>{"", ""}));
    TfrmZCSubFinDocDocument& G = OpenDocument("ZCSubventionFKDocument", ReadFixture(Fixture));
    EXPECT_EQ(G.cds_Doc_PL_CALCMETHOD_ID->AsString(), "241");
    EXPECT_EQ(Column(G.frLines->cdsLines, "CALCSTR"),
              (std::vector<std::string>{"42,8 %", "57,2 %"}));
}

// The caption is made of the mode, the kind, the number and the date, with 2025-03-01 shown as
// 01.03.2025. A new document has no number or date in its caption, and DocAction=View changes the
// first word from editing to viewing.
TEST_F(SubventionTest, CaptionsNameTheKindNumberAndDate) {
    EXPECT_EQ(OpenDocument("ZCSubventionFKDocument", "").Caption(), "Новая субвенция ФК");
    EXPECT_EQ(OpenDocument("ZCSubventionFKDocument", ReadFixture(Fixture)).Caption(),
              "Редактирование субвенции ФК № 1 от 20.01.2025");
    EXPECT_EQ(OpenDocument("ZCSubsidyFSSRDocument",
                           R"(<ZC_SUBSIDYFSSR ID="9" DOC_NUMBER="4" DOC_DATE="2025-03-01"/>)",
                           "DocAction=View")
                  .Caption(),
              "Просмотр субсидии № 4 от 01.03.2025");
}

} // namespace
