// The value-line document of a source-data record as its user meets it: the
// page its opener's parameter text asks for, the line it writes back from
// each page, the choice of the error, the budget groups the server expands,
// and the four refusals.

#include "SrcRecordTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using namespace SrcRecordTestKit;

// Opens one line document at a time under a shared opener. LineDoc keeps the document, while Line
// is a plain pointer to its form that each OpenLine sets anew, so a pointer from an earlier
// opening must not be kept. The members are public because the lambdas in the case tables reach
// them through a SrcLineDocumentTest reference, which protected access would not allow from the
// classes that TEST_F derives.
class SrcLineDocumentTest : public SrcRecordTest {
public:
    // The line document made as the record's lines frame makes it, with the
    // frame's parameter text, given the line XML and shown.
    TfrmZCSrcParamValDocumentLine& OpenLine(const std::string& Params, const std::string& LineXML) {
        // The opener is made once per test and then serves each further line opened in it.
        if (!Opener)
            Opener = Kernel.CreateTopLevelObject("OPENER", "");
        LineDoc = Kernel.CreateObject("ZC_SRCPARAMVAL_Line", Opener.Get(), "ZC_SRCPARAMVAL_Line_line_new", Params);
        EXPECT_TRUE(LineDoc);
        Line = IndicatorsTestKit::FormOf<TfrmZCSrcParamValDocumentLine>(LineDoc.As<IClientObject>().Get());
        EXPECT_NE(Line, nullptr);
        // The data goes in before the form is shown, so the page and the captions are checked on a
        // filled document.
        LineDoc->SetXMLData(LineXML);
        LineDoc.As<IClientObject>()->Show();
        return *Line;
    }
    // Puts the insert mode both into the parameter text and into the line XML. "SETTINGS=ORG"
    // becomes "SETTINGS=ORG,DocAction=Insert", and empty text gets no leading comma.
    TfrmZCSrcParamValDocumentLine& OpenNewLine(const std::string& Params) {
        return OpenLine(Params.empty() ? "DocAction=Insert" : Params + ",DocAction=Insert",
                        R"(<ZC_SRCPARAMVAL_Line DocAction="Insert"/>)");
    }
    // Pressing the edit's button opens a picker as a child of the line document, found by the
    // edit's ChildName. IDs may be a list such as "5,7" where the edit allows several.
    void Choose(TCustomReferenceEdit* Edit, const std::string& IDs) {
        Edit->EditButtonClickByUser();
        TScriptedPicker* Picker = PickerOf(LineDoc.As<IClientObject>().Get(), Edit->ChildName());
        ASSERT_NE(Picker, nullptr) << Edit->Name();
        Picker->Choose(IDs);
    }
    // The user presses OK: the message of the refusal (and its code), or empty.
    std::string PressLineOK(int* Code = nullptr) {
        // A refusal comes out of Execute as an ENError. Any other exception passes through and
        // fails the test, so it cannot be taken for a refusal.
        try {
            Line->OKAction->Execute();
        } catch (const ENError& E) {
            if (Code != nullptr)
                *Code = E.Code();
            return E.Message();
        }
        return std::string();
    }
    // Asks the document for its XML without pressing OK, so a test can look at the line several
    // times while it is being edited.
    std::string LineWritten() { return Canonical(LineDoc->XMLData()); }

    ComPtr<IDocument> LineDoc;
    TfrmZCSrcParamValDocumentLine* Line = nullptr;
};

TEST_F(SrcLineDocumentTest, TheParameterTextChoosesThePageTheValueControlAndTheErrorPage) {
    struct Case {
        const char* name;
        const char* params;
        const char* page;
        bool textValued;
        bool errorPage;
    };
    // A pair whose value holds commas is quoted as a whole, so "TEXT_VALUE_LIST=Да,Нет" stays one
    // pair instead of splitting at the inner comma. The last case shows that BUDGET leads to the
    // same page as no SETTINGS at all.
    const std::vector<Case> cases = {
        {"no parameters: budgets and a number", "", "tsBudget", false, false},
        {"organisations with a text list and errors", R"(SETTINGS=ORG,"TEXT_VALUE_LIST=Да,Нет",IS_NEED_ERROR=1)",
         "tsOrg", true, true},
        {"territories, errors not needed", "SETTINGS=TERRITORY,IS_NEED_ERROR=0", "tsTerritory", false, false},
        {"another level is by budgets", R"(SETTINGS=BUDGET,"TEXT_VALUE_LIST=Да,Нет",IS_NEED_ERROR=1)", "tsBudget",
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenNewLine(c.params);
        EXPECT_EQ(Line->Caption(), "Новое значение");
        // Of the three value pages exactly one may show its tab; the error page is checked apart
        // because it depends on IS_NEED_ERROR only.
        for (TTabSheet* Page : {Line->tsBudget, Line->tsOrg, Line->tsTerritory})
            EXPECT_EQ(Page->TabVisible(), Page->Name() == c.page) << Page->Name();
        EXPECT_EQ(Line->pcLine->ActivePage()->Name(), c.page);
        EXPECT_EQ(Line->tsError->TabVisible(), c.errorPage);
        EXPECT_EQ(Line->tsError->Caption(), "Погрешность");
        const std::string Page = c.page;
        // Each value page has its own number edit and its own text list, so the pair to check is
        // picked by the expected page. Exactly one of the two is visible.
        TTzDBNumEdit* Number = Page == "tsOrg"         ? Line->edtOrgValue
                               : Page == "tsTerritory" ? Line->edtTerritoryValue
                                                       : Line->edtZCBudgetParamValue;
        TComboBox* List = Page == "tsOrg"         ? Line->cmbOrgValue
                          : Page == "tsTerritory" ? Line->cmbTerritoryValue
                                                  : Line->cmbZCBudgetParamValue;
        EXPECT_EQ(Number->Visible(), !c.textValued);
        EXPECT_EQ(List->Visible(), c.textValued);
        EXPECT_EQ(List->Items()->CommaText(), c.textValued ? "Да,Нет" : "");
        EXPECT_EQ(Number->DataField(), "PARAM_VALUE");
        // Closes this case's document and lets released objects go before the next case opens
        // another under the same opener and name.
        LineDoc.As<IClientObject>()->Close(false);
        Clientobject::ProcessReleased();
    }
}

TEST_F(SrcLineDocumentTest, EachPageWritesWhomTheValueIsFor) {
    struct Case {
        const char* name;
        const char* params;
        // Receives the fixture as an argument, because the lambdas in the table capture nothing.
        std::function<void(SrcLineDocumentTest&)> enter;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"budgets and a recipient", "",
         [](SrcLineDocumentTest& T) {
             // Two budgets chosen together stay one line with the list "5,7". The recipient goes
             // into ORG_ID, the attribute that the organisation page uses for its own choice, and
             // the decimal comma typed as "2,5" is written as "2.5".
             T.Choose(T.Line->edtBudget, "5,7");
             T.Choose(T.Line->edtReceiver, "31");
             ASSERT_TRUE(T.Line->edtZCBudgetParamValue->TypeByUser("2,5"));
         },
         R"(<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="5,7" PARAM_VALUE="2.5" ORG_ID="31" TERRITORY_ID="0" RATIO_ERROR_VALUE="0" ABSOLUTE_ERROR_VALUE="0" TEXT_VALUE=""/>)"},
        {"a budget without recipient", "",
         [](SrcLineDocumentTest& T) {
             // With no recipient chosen ORG_ID is written as "0", not left empty.
             T.Choose(T.Line->edtBudget, "9");
             ASSERT_TRUE(T.Line->edtZCBudgetParamValue->TypeByUser("7"));
         },
         R"(<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="9" PARAM_VALUE="7" ORG_ID="0" TERRITORY_ID="0" RATIO_ERROR_VALUE="0" ABSOLUTE_ERROR_VALUE="0" TEXT_VALUE=""/>)"},
        {"an organisation and a text", R"(SETTINGS=ORG,"TEXT_VALUE_LIST=Исполнено,""Не исполнено""")",
         [](SrcLineDocumentTest& T) {
             T.Choose(T.Line->edtOrg, "31");
             // Inside the quoted pair the inner quotes are doubled, so the list reads as two texts
             // and index 1 is "Не исполнено". The number was never entered, so PARAM_VALUE stays
             // empty.
             T.Line->cmbOrgValue->SelectByUser(1);
         },
         R"(<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" PARAM_VALUE="" ORG_ID="31" TERRITORY_ID="0" RATIO_ERROR_VALUE="0" ABSOLUTE_ERROR_VALUE="0" TEXT_VALUE="Не исполнено"/>)"},
        {"a territory with its error", "SETTINGS=TERRITORY,IS_NEED_ERROR=1",
         [](SrcLineDocumentTest& T) {
             T.Choose(T.Line->edtTerritory, "23");
             ASSERT_TRUE(T.Line->edtTerritoryValue->TypeByUser("0,0125"));
             // The value and its error sit on different pages of one line, and both must reach the
             // XML: 0.0125 from the territory page and 3 from this one.
             T.Line->pcLine->SetActivePage(T.Line->tsError);
             ASSERT_TRUE(T.Line->edtRatioErrorValue->TypeByUser("3"));
         },
         R"(<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" PARAM_VALUE="0.0125" ORG_ID="0" TERRITORY_ID="23" RATIO_ERROR_VALUE="3" ABSOLUTE_ERROR_VALUE="0" TEXT_VALUE=""/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenNewLine(c.params);
        c.enter(*this);
        // The XML is compared before OK is pressed; after that OK must pass without a refusal and
        // the opener must hear from the line under the name it was created with.
        EXPECT_EQ(LineWritten(), c.line);
        EXPECT_EQ(PressLineOK(), "");
        EXPECT_THAT(Heard.empty() ? std::string() : Heard.back().Sender, "ZC_SRCPARAMVAL_Line_line_new");
        Clientobject::ProcessReleased();
    }
    // Nothing of a line goes to the server.
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(SrcLineDocumentTest, ATextValueKeepsTheNumberOfTheField) {
    OpenLine(R"(SETTINGS=ORG,"TEXT_VALUE_LIST=Исполнено,""Не исполнено""")",
             R"(<ZC_SRCPARAMVAL_Line ZC_BUDGET_ID="0" PARAM_VALUE="4" ORG_ID="31" TEXT_VALUE="Исполнено"/>)");
    EXPECT_EQ(Line->Caption(), "Редактирование значения");
    EXPECT_EQ(Line->cmbOrgValue->ItemIndex(), 0);
    Line->cmbOrgValue->SelectByUser(1);
    // Only the text changes. PARAM_VALUE keeps the 4 it was loaded with, although the number edit
    // is not shown for a text value.
    EXPECT_EQ(LineWritten(),
              R"(<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" PARAM_VALUE="4" ORG_ID="31" TERRITORY_ID="0" RATIO_ERROR_VALUE="0" ABSOLUTE_ERROR_VALUE="0" TEXT_VALUE="Не исполнено"/>)");
    // A text not in the list selects nothing.
    OpenLine(R"(SETTINGS=ORG,"TEXT_VALUE_LIST=Исполнено,""Не исполнено""")",
             R"(<ZC_SRCPARAMVAL_Line ORG_ID="31" TEXT_VALUE="Отменено"/>)");
    EXPECT_EQ(Line->cmbOrgValue->ItemIndex(), -1);
}

TEST_F(SrcLineDocumentTest, ChoosingTheKindOfErrorClearsTheOtherAndLocksItsEdit) {
    OpenLine("IS_NEED_ERROR=1", R"(<ZC_SRCPARAMVAL_Line ZC_BUDGET_ID="5" PARAM_VALUE="1" RATIO_ERROR_VALUE="0" ABSOLUTE_ERROR_VALUE="2"/>)");
    // The kind is worked out from the loaded values: an absolute error of 2 beside a relative one
    // of 0 selects index 1.
    EXPECT_EQ(Line->rgError->ItemIndex(), 1);
    EXPECT_TRUE(Line->edtAbsolutErrorValue->Enabled());
    EXPECT_FALSE(Line->edtRatioErrorValue->Enabled());
    // The raw string needs its own delimiter because the text holds a bracket followed by a quote,
    // which would end a plain one early.
    EXPECT_EQ(Line->rgError->Items()->CommaText(), R"~("Относительная (%)",Абсолютная)~");

    Line->pcLine->SetActivePage(Line->tsError);
    // Moving to the relative kind drops the loaded absolute 2, so the line then carries 5 and 0.
    Line->rgError->ClickItemByUser(0);
    EXPECT_TRUE(Line->edtRatioErrorValue->Enabled());
    EXPECT_FALSE(Line->edtAbsolutErrorValue->Enabled());
    ASSERT_TRUE(Line->edtRatioErrorValue->TypeByUser("5"));
    EXPECT_THAT(LineWritten(), ::testing::HasSubstr(R"(RATIO_ERROR_VALUE="5" ABSOLUTE_ERROR_VALUE="0")"));

    // Moving back clears the 5 but does not bring the earlier 2 back, so both errors are 0 until
    // the user types again.
    Line->rgError->ClickItemByUser(1);
    EXPECT_FALSE(Line->edtRatioErrorValue->Enabled());
    EXPECT_THAT(LineWritten(), ::testing::HasSubstr(R"(RATIO_ERROR_VALUE="0" ABSOLUTE_ERROR_VALUE="0")"));

    // Without the error page the errors are written as 0, whatever the line held.
    OpenLine("", R"(<ZC_SRCPARAMVAL_Line ZC_BUDGET_ID="5" PARAM_VALUE="1" RATIO_ERROR_VALUE="4" ABSOLUTE_ERROR_VALUE="2"/>)");
    EXPECT_THAT(LineWritten(), ::testing::HasSubstr(R"(RATIO_ERROR_VALUE="0" ABSOLUTE_ERROR_VALUE="0")"));
}

TEST_F(SrcLineDocumentTest, ANewLineOffersSeveralBudgetsAndGroupsAnExistingOneNeither) {
    // Several budgets can be picked only while the line is new. The radio buttons decide which of
    // the two edits accepts a choice, and single budgets are the starting state.
    OpenNewLine("");
    EXPECT_EQ(Line->edtBudget->ReferenceParams(), "MULTISELECT=1");
    EXPECT_TRUE(Line->rbBudgetGroup->Enabled());
    EXPECT_TRUE(Line->rbBudget->Checked());
    EXPECT_FALSE(Line->edtBudget->ReadOnly());
    EXPECT_TRUE(Line->edtBudgetGroup->ReadOnly());

    OpenLine("", R"(<ZC_SRCPARAMVAL_Line ZC_BUDGET_ID="7" PARAM_VALUE="1" ORG_ID="0"/>)");
    // An existing line stands for one budget, so the edit loses MULTISELECT and the switch to
    // groups is disabled.
    EXPECT_EQ(Line->edtBudget->ReferenceParams(), "");
    EXPECT_FALSE(Line->rbBudgetGroup->Enabled());
    EXPECT_EQ(Line->edtBudget->ValueText(), "7");
    // A recipient of 0 is none.
    EXPECT_TRUE(Line->edtReceiver->IsEmpty());
}

TEST_F(SrcLineDocumentTest, TwoChosenBudgetGroupsAreWrittenAsTheBudgetsTheServerNames) {
    OpenNewLine("");
    ScriptedUser::Press(*Line->rbBudgetGroup);
    EXPECT_TRUE(Line->edtBudget->ReadOnly());
    EXPECT_FALSE(Line->edtBudgetGroup->ReadOnly());
    EXPECT_EQ(Line->edtBudgetGroup->ReferenceParams(), "MULTISELECT=1");
    Choose(Line->edtBudgetGroup, "121,122");
    // Whatever was sent while choosing is dropped, so the check below counts only what writing the
    // line causes.
    Server.Clear();
    // The budgets of both groups are joined as the server names them. Budget 7 comes twice and is
    // kept twice; the line does not remove duplicates.
    EXPECT_EQ(LineWritten(),
              R"(<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="5,7,7,9" PARAM_VALUE="" ORG_ID="0" TERRITORY_ID="0" RATIO_ERROR_VALUE="0" ABSOLUTE_ERROR_VALUE="0" TEXT_VALUE=""/>)");
    // Both groups go in one request, not one request each.
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="get_budgetlist_from_budgetgrouplist" BUDGGROUP_ID_LIST="121,122"/>)"});

    // A refused expansion gives no line.
    FailingGroups = "121,122";
    try {
        // The groups are expanded again each time the XML is asked for, so the same document that
        // gave a line above now fails.
        LineDoc->XMLData();
        ADD_FAILURE() << "a line was written";
    } catch (const ENError& E) {
        EXPECT_EQ(E.Message(), "0404 Группа бюджетов не найдена");
    }
}

TEST_F(SrcLineDocumentTest, ALineMustSayForWhomItHolds) {
    struct Case {
        const char* name;
        const char* params;
        // Tells whether the user switches to budget groups before pressing OK, which changes both
        // the message and the edit that gets the focus.
        bool groups;
        const char* lineXML;
        const char* message;
        const char* focused;
    };
    const std::vector<Case> cases = {
        {"no budget", "", false, R"(<ZC_SRCPARAMVAL_Line DocAction="Insert"/>)", "Не выбран бюджет", "edtBudget"},
        {"no budget group", "", true, R"(<ZC_SRCPARAMVAL_Line DocAction="Insert"/>)", "Не выбрана группа бюджетов",
         "edtBudgetGroup"},
        {"no organisation", "SETTINGS=ORG", false, R"(<ZC_SRCPARAMVAL_Line DocAction="Insert"/>)",
         "Не выбрана организация", "edtOrg"},
        {"the organisation 0", "SETTINGS=ORG", false, R"(<ZC_SRCPARAMVAL_Line ORG_ID="0" PARAM_VALUE="1"/>)",
         "Не выбрана организация", "edtOrg"},
        {"no territory", "SETTINGS=TERRITORY", false, R"(<ZC_SRCPARAMVAL_Line TERRITORY_ID="0"/>)",
         "Не выбрана территория", "edtTerritory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages of earlier cases are dropped, so the emptiness check below speaks of this case
        // alone.
        Heard.clear();
        // The mode follows the line XML: a line marked Insert gets DocAction=Insert added, after a
        // comma if there are other parameters. The other lines are opened as existing ones.
        OpenLine(std::string(c.params) + (std::string(c.lineXML).find("Insert") != std::string::npos
                                              ? (std::string(c.params).empty() ? "DocAction=Insert" : ",DocAction=Insert")
                                              : ""),
                 c.lineXML);
        if (c.groups)
            ScriptedUser::Press(*Line->rbBudgetGroup);
        // Starts from the error page on purpose, so the refusal has to bring the value page
        // forward before it can focus the missing field.
        Line->pcLine->SetActivePage(Line->tsError);
        int Code = 0;
        EXPECT_EQ(PressLineOK(&Code), c.message);
        EXPECT_EQ(Code, -1);
        EXPECT_EQ(Line->pcLine->ActivePage(), Line->ValuePage());
        ASSERT_NE(Line->ActiveControl(), nullptr);
        EXPECT_EQ(Line->ActiveControl()->Name(), c.focused);
        // A refused line must not be announced to the opener, or the record would take a line that
        // names nobody.
        EXPECT_TRUE(Heard.empty());
        LineDoc.As<IClientObject>()->Close(false);
        Clientobject::ProcessReleased();
    }
}

TEST_F(SrcLineDocumentTest, TheModesAreNamedInTheCaption) {
    // The mode comes from the parameters alone here; the line XML carries no DocAction.
    OpenLine("DocAction=View", R"(<ZC_SRCPARAMVAL_Line ZC_BUDGET_ID="5" PARAM_VALUE="1"/>)");
    EXPECT_EQ(Line->Caption(), "Просмотр значения");
}

} // namespace
