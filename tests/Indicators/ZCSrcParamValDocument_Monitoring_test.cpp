// The monitoring attributes of a source-data record in a user's session:
// when they show, what ticking "мониторинг" takes from the server and the
// host's stores, how the collection level and the value type shape the
// lines and the line editor, and the checks before saving.

#include "SrcRecordTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace SrcRecordTestKit;

// Runs the record document with monitoring switched on. Tests open a stored record by number, a
// new one, or a fixture part changed through OpenChanged, and then read the controls, the written
// XML and the requests. Opening makes a new document and form, so control pointers taken before it
// must not be used after it.
class SrcMonitoringTest : public SrcRecordTest {
protected:
    void SetUp() override {
        SrcRecordTest::SetUp();
        // Monitoring is on for each test unless the test overrides the parameter, as the first one
        // does with "0".
        SysDM().SetSysParam("monitoring.on", "1");
    }

    // The record of a fixture part with some attributes changed, handed to the document.
    TfrmZCSrcParamValDocument& OpenChanged(const std::string& Part,
                                           const std::vector<std::pair<std::string, std::string>>& Changes,
                                           bool WithoutLines = false) {
        // The fixture text is parsed afresh for each call, so the changes of one case do not leak
        // into the next.
        const XmlElement Record = Xmlutils::LoadFromXML(RecordText(Part));
        for (const auto& [Name, Value] : Changes)
            Record.SetAttribute(Name, Value);
        // A record without lines is needed where the collection level has to change, and where the
        // check for a missing value has to fire.
        if (WithoutLines)
            Record.RemoveChild(Record.FirstChildElement("ZC_SRCPARAMVAL_LINE"));
        MakeDocument();
        Doc->SetXMLData(Record.Xml());
        Doc.As<IClientObject>()->Show();
        return *Form;
    }

    // The input date edit is not in this list; tests check it separately because it also depends
    // on the box being ticked.
    std::vector<TControl*> MonitoringControls() const {
        return {Form->chkMonitoring, Form->lblMnValueType, Form->edtMnValueType, Form->lblMnGroupLevel,
                Form->edtMnGroupLevel, Form->chkProgressiveTotal, Form->lblRepYear, Form->edtRepYear,
                Form->lblMonitoringParam, Form->edtMonitoringParam};
    }
    std::string ValueOf(TField* Field) const { return Field->AsString(); }
};

TEST_F(SrcMonitoringTest, WithoutMonitoringTheControlsHideAndTheRecordCarriesNone) {
    struct Case {
        const char* name;
        const char* on;
        const char* kind;
    };
    // Either condition alone is enough to hide monitoring: the switch is off for a kind that would
    // be collected, or it is on for a kind that is not.
    const std::vector<Case> cases = {
        {"monitoring is off", "0", "1"},
        {"the type of reference data is not collected", "1", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SysDM().SetSysParam("monitoring.on", c.on);
        OpenChanged("MONITORING", {{"PLANINREFKIND_ID", c.kind}});
        EXPECT_FALSE(Form->IsMonitoringKind());
        for (TControl* Control : MonitoringControls())
            EXPECT_FALSE(Control->Visible()) << Control->Name();
        EXPECT_FALSE(Form->edtInputDate->Visible());
        // The call needs this-> because the variable being declared already hides the method of
        // the same name.
        const XmlElement Written = Xmlutils::LoadFromXML(this->Written());
        EXPECT_EQ(Written.GetAttribute("IS_MONITORING"), "0");
        // Presence and value are checked separately, so an attribute that is written empty is told
        // apart from one that is left out.
        for (const char* Name : {"MN_VALUETYPE_ID", "INPUT_DATE", "REP_YEAR"}) {
            EXPECT_TRUE(Written.HasAttribute(Name)) << Name;
            EXPECT_EQ(Written.GetAttribute(Name), "") << Name;
        }
        // The box alone asks nothing of a record that is not collected.
        EXPECT_THAT(PressOK(), HasSubstr("<ZC_SRCPARAMVAL "));
    }
}

TEST_F(SrcMonitoringTest, TickingMonitoringTakesTheServersParameterTheTypesUnitAndTheWorkingDate) {
    OpenNew();
    EXPECT_FALSE(Form->chkMonitoring->Visible());
    // The box appears only once a kind is chosen, and the same choice narrows the parameter picker
    // to that kind.
    ChooseInEdit(Form->edtPlanInRefKind, "1");
    EXPECT_EQ(Form->edtMonitoringParam->ReferenceParams(), "PLANINREFKIND_ID=1");
    ASSERT_TRUE(Form->chkMonitoring->Visible());
    EXPECT_FALSE(Form->chkMonitoring->Checked());
    // Unticked: the default level and value type, no parameter, no input date.
    EXPECT_EQ(Form->edtMnGroupLevel->ValueText(), "296");
    EXPECT_EQ(ValueOf(Form->cds_Doc_MN_VALUETYPE_ID), "290");
    EXPECT_FALSE(Form->edtMnValueType->Enabled());
    EXPECT_FALSE(Form->edtMonitoringParam->Enabled());
    EXPECT_FALSE(Form->edtInputDate->Visible());
    EXPECT_FALSE(Form->edtMnGroupLevel->Enabled());
    EXPECT_EQ(Form->edtMnGroupLevel->Color(), clBtnFace);

    // Requests made while choosing the kind are dropped, so only those caused by the tick are
    // compared.
    Server.Clear();
    ASSERT_TRUE(ScriptedUser::Press(*Form->chkMonitoring));
    // The order matters: the first reply names parameter 289 as the default for kind 1, and the
    // second request asks for the texts of that very parameter.
    Server.ExpectRequests(
        {R"(<MONITORING_DATA_PROCESSOR action="get_monitoring_param_default" planinrefkind_id="1"/>)",
         R"(<MONITORING_DATA_PROCESSOR action="get_monitoring_param_text_value_list" monitoring_param_id="289"/>)"});
    EXPECT_EQ(ValueOf(Form->cds_Doc_MONITORING_PARAM_ID), "289");
    EXPECT_EQ(ValueOf(Form->cds_Doc_UNIT_ID), "4");
    EXPECT_EQ(Form->frDateKind1->grpDateKind->ItemIndex(), 2);
    EXPECT_TRUE(Form->chkProgressiveTotal->Checked());
    EXPECT_TRUE(Form->chkProgressiveTotal->Visible());
    EXPECT_FALSE(Form->chkProgressiveTotal->Enabled());
    EXPECT_TRUE(Form->edtInputDate->Visible());
    EXPECT_EQ(Form->edtInputDate->Date(), EncodeDate(2024, 6, 10));
    // The date kind and the unit now follow from the parameter, so the user may no longer edit
    // them, while the parameter and the value type open up.
    EXPECT_FALSE(Form->frDateKind1->grpDateKind->Enabled());
    EXPECT_FALSE(Form->edtUnit->Enabled());
    EXPECT_TRUE(Form->edtMonitoringParam->Enabled());
    EXPECT_TRUE(Form->edtMnValueType->Enabled());
    EXPECT_EQ(Form->edtMnValueType->Color(), clWindow);
    // The indicator group stays the user's to choose: "0" would name no group.
    EXPECT_EQ(ValueOf(Form->cds_Doc_ZC_SRCREFKIND_ID), "");
    EXPECT_TRUE(Form->edtZCSrcRefKind->Enabled());
    // The group is still empty after ticking, so saving is refused. Had monitoring filled in a
    // "0", the required field would have passed unnoticed.
    EXPECT_EQ(PressOK(), "Поле \"Группа показателей\" должно быть заполнено");

    // Unticking gives back what monitoring took.
    ASSERT_TRUE(ScriptedUser::Press(*Form->chkMonitoring));
    EXPECT_EQ(ValueOf(Form->cds_Doc_MONITORING_PARAM_ID), "");
    EXPECT_FALSE(Form->chkProgressiveTotal->Checked());
    EXPECT_FALSE(Form->chkProgressiveTotal->Visible());
    EXPECT_TRUE(Form->frDateKind1->grpDateKind->Enabled());
    EXPECT_TRUE(Form->edtUnit->Enabled());
    EXPECT_EQ(Form->edtInputDate->Date(), TDateTime());
}

TEST_F(SrcMonitoringTest, ALoadedRecordShowsItsLevelInputDateAndReportingYear) {
    Open(185);
    EXPECT_TRUE(Form->chkMonitoring->Checked());
    EXPECT_EQ(Form->edtMnGroupLevel->ValueText(), "296");
    // The date comes from the record, not from the working date that a fresh tick would give.
    EXPECT_EQ(Form->edtInputDate->Date(), EncodeDate(2024, 5, 20));
    EXPECT_EQ(Form->edtRepYear->ValueText(), "2024");
    EXPECT_TRUE(Form->edtRepYear->Enabled());
    EXPECT_TRUE(ColumnVisible("ABSOLUTE_ERROR_VALUE"));
    EXPECT_TRUE(ColumnVisible("RATIO_ERROR_VALUE"));
    EXPECT_TRUE(ColumnVisible("PARAM_VALUE"));
    EXPECT_FALSE(ColumnVisible("TEXT_VALUE"));
    // The record tells the line editor its page and whether to show errors through this text. The
    // errors are needed because of the record's value type, as the change below shows.
    EXPECT_EQ(Form->fr_Line->EditParams(), "SETTINGS=BUDGET,IS_NEED_ERROR=1");

    // A value type without errors: no error columns, no reporting year.
    ChooseInEdit(Form->edtMnValueType, "290");
    EXPECT_FALSE(ColumnVisible("ABSOLUTE_ERROR_VALUE"));
    EXPECT_FALSE(ColumnVisible("RATIO_ERROR_VALUE"));
    EXPECT_FALSE(Form->edtRepYear->Enabled());
    EXPECT_TRUE(Form->edtRepYear->IsEmpty());
    EXPECT_EQ(Form->fr_Line->EditParams(), "SETTINGS=BUDGET,IS_NEED_ERROR=0");
    // Only the value type and the year differ from what was loaded; the input date and the
    // monitoring mark are saved as they were.
    const XmlElement Saved = Xmlutils::LoadFromXML(PressOK());
    EXPECT_EQ(Saved.GetAttribute("MN_VALUETYPE_ID"), "290");
    EXPECT_EQ(Saved.GetAttribute("REP_YEAR"), "");
    EXPECT_EQ(Saved.GetAttribute("INPUT_DATE"), "2024-05-20");
    EXPECT_EQ(Saved.GetAttribute("IS_MONITORING"), "1");
}

TEST_F(SrcMonitoringTest, TheCollectionLevelShapesTheLinesTheNewButtonAndTheRepeatedLineMessage) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> changes;
        // The first three flags are the visible target columns; menu tells whether the new button
        // drops down pmNewLine, which happens at the budget level only.
        bool budget, org, territory, menu;
        const char* message;
        const char* settings;
    };
    // The organisation column shows at the budget level as well, since a budget line may name a
    // recipient there. That is why the repeated-line message for budgets speaks of the pair and
    // not of the budget alone.
    const std::vector<Case> cases = {
        {"by budgets", {}, true, true, false, true,
         "Расшифровка с таким взаимодействующим бюджетом и получателем уже существует", "BUDGET"},
        {"by organisations", {{"MONITORING_PARAM_ID", "282"}}, false, true, false, false,
         "Расшифровка с такой организацией уже существует", "ORG"},
        {"by territories", {{"PLANINREFKIND_ID", "3"}, {"MONITORING_PARAM_ID", "286"}, {"DATE_KIND", "0"}}, false,
         false, true, false, "Расшифровка с такой территорией уже существует", "TERRITORY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lines are left out because a line made for a budget would not fit the organisation
        // and territory levels.
        OpenChanged("MONITORING", c.changes, true);
        EXPECT_EQ(ColumnVisible("ZCBudget_LU"), c.budget);
        EXPECT_EQ(ColumnVisible("Org_LU"), c.org);
        EXPECT_EQ(ColumnVisible("Territory_LU"), c.territory);
        EXPECT_EQ(Form->fr_Line->NewButton->DropdownMenu() == Form->pmNewLine, c.menu);
        EXPECT_EQ(Form->LinesIndexViolationError(), c.message);
        // Parsed as a comma list so that SETTINGS can be compared alone, whatever other pairs the
        // text carries.
        TStringList Params;
        Params.SetCommaText(Form->fr_Line->EditParams());
        EXPECT_EQ(Params.Values("SETTINGS"), c.settings);
    }
}

TEST_F(SrcMonitoringTest, ASecondLineForTheSameOrganisationIsRefused) {
    // Record 186 already holds a line for organisation 31, the one that is chosen again below.
    Open(186);
    ASSERT_TRUE(Form->fr_Line->NewAction->Execute());
    TfrmZCSrcParamValDocumentLine* Line = LineEditor();
    ASSERT_NE(Line, nullptr);
    // The editor opens on the organisation page; the parameter's text list is empty: a number.
    EXPECT_EQ(Line->ValuePage(), Line->tsOrg);
    EXPECT_TRUE(Line->edtOrgValue->Visible());
    // The organisation picker belongs to the line document, not to the record, so the line is
    // first looked up among the record's children by its name.
    IClientObject* LineObj = Doc.As<IClientObject>()->Get_Children("ZC_SRCPARAMVAL_Line_line_new").Get();
    Line->edtOrg->EditButtonClickByUser();
    PickerOf(LineObj, Line->edtOrg->ChildName())->Choose("31");
    try {
        // The line by itself is complete; it is refused because the record already has that
        // organisation. The error comes back through the line's own OK.
        Line->OKAction->Execute();
        ADD_FAILURE() << "the second line was taken";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Расшифровка с такой организацией уже существует");
    }
    // A line reads as budget/organisation/territory=number "text", so this is the original line
    // with its text and no number, and nothing was added.
    EXPECT_THAT(Lines(), ElementsAre("0/31/0= \"Исполнено\""));
}

TEST_F(SrcMonitoringTest, AParameterOfAnotherLevelIsRefusedWhileTheRecordHasLines) {
    Open(185);
    try {
        // Parameter 282 collects by organisations, while the record's line is for budget 7, so
        // taking it would leave a line without a valid target.
        ChooseInEdit(Form->edtMonitoringParam, "282");
        ADD_FAILURE() << "the level changed under the lines";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Невозможно изменить Уровень сбора");
    }
    // The refusal does not put everything back: the box ends up unticked, while the level and the
    // line stay as they were.
    EXPECT_FALSE(Form->chkMonitoring->Checked());
    EXPECT_EQ(Form->edtMnGroupLevel->ValueText(), "296");
    EXPECT_THAT(Lines(), ElementsAre("7//=87.5"));

    // Without lines the level follows the parameter.
    OpenChanged("MONITORING", {}, true);
    // The same choice now succeeds and moves the level from 296 to 297, together with the
    // repeated-line message.
    ChooseInEdit(Form->edtMonitoringParam, "282");
    EXPECT_TRUE(Form->chkMonitoring->Checked());
    EXPECT_EQ(Form->edtMnGroupLevel->ValueText(), "297");
    EXPECT_EQ(Form->LinesIndexViolationError(), "Расшифровка с такой организацией уже существует");
}

TEST_F(SrcMonitoringTest, UntickingMonitoringAsksBeforeTheLinesOfAnotherLevelGo) {
    Open(186);
    // The answer has to be prepared before the press, since the question is asked while the press
    // is still running.
    User.AnswerMessage(IDCANCEL, "Введенные значения показателя будут удалены. Продолжить?");
    ASSERT_TRUE(ScriptedUser::Press(*Form->chkMonitoring));
    // Cancelling puts the tick back, and the level, the parameter and the line are untouched.
    EXPECT_TRUE(Form->chkMonitoring->Checked());
    EXPECT_EQ(Form->edtMnGroupLevel->ValueText(), "297");
    EXPECT_EQ(ValueOf(Form->cds_Doc_MONITORING_PARAM_ID), "282");
    EXPECT_THAT(Lines(), ElementsAre("0/31/0= \"Исполнено\""));

    User.AnswerMessage(IDOK, "Введенные значения показателя будут удалены. Продолжить?");
    ASSERT_TRUE(ScriptedUser::Press(*Form->chkMonitoring));
    EXPECT_FALSE(Form->chkMonitoring->Checked());
    // Level 297 falls back to the default 296. The organisation line cannot exist there, so it is
    // deleted and the budget column returns.
    EXPECT_EQ(Form->edtMnGroupLevel->ValueText(), "296");
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(ColumnVisible("ZCBudget_LU"));
    EXPECT_EQ(Form->LinesIndexViolationError(),
              "Расшифровка с таким взаимодействующим бюджетом и получателем уже существует");
    ASSERT_EQ(User.Shown().size(), 2u);
    // The mask takes the button set out of the flags, so an icon flag would not disturb the
    // comparison.
    EXPECT_EQ(User.Shown()[0].Flags & MB_TYPEMASK, MB_OKCANCEL);
}

TEST_F(SrcMonitoringTest, TheLineEditorTakesTheParametersTextListAndAnEmptyListTakesItAway) {
    OpenNew();
    ChooseInEdit(Form->edtPlanInRefKind, "1");
    ASSERT_TRUE(ScriptedUser::Press(*Form->chkMonitoring));
    Server.Clear();
    ChooseInEdit(Form->edtMonitoringParam, "281");
    // Choosing a parameter by hand asks only for its texts; the default parameter is requested on
    // ticking alone.
    Server.ExpectRequests(
        {R"(<MONITORING_DATA_PROCESSOR action="get_monitoring_param_text_value_list" monitoring_param_id="281"/>)"});
    // The list is a comma text inside a comma text: the whole pair is quoted, and the quotes
    // around the texts with spaces are doubled.
    EXPECT_EQ(Form->fr_Line->EditParams(),
              R"(SETTINGS=BUDGET,IS_NEED_ERROR=0,"TEXT_VALUE_LIST=Исполнено,""Исполнено частично"",""Не исполнено""")");
    EXPECT_EQ(Form->cmbForAllBudgetsTextValue->Items()->CommaText(),
              R"(Исполнено,"Исполнено частично","Не исполнено")");
    // Texts take the place of the number in the lines, so exactly one of the two value columns
    // shows.
    EXPECT_TRUE(ColumnVisible("TEXT_VALUE"));
    EXPECT_FALSE(ColumnVisible("PARAM_VALUE"));

    // The line editor offers the texts.
    ASSERT_TRUE(Form->fr_Line->NewAction->Execute());
    ASSERT_NE(LineEditor(), nullptr);
    EXPECT_EQ(LineEditor()->cmbZCBudgetParamValue->Items()->Count(), 3);
    EXPECT_TRUE(LineEditor()->cmbZCBudgetParamValue->Visible());
    // The line is cancelled so that the record stays without lines; with one, the move to
    // parameter 282 and its other level would be refused.
    LineEditor()->CancelAction->Execute();

    // A text-valued parameter without texts: the editor's list goes with the old one.
    ChooseInEdit(Form->edtMonitoringParam, "282");
    // The TEXT_VALUE_LIST pair is removed altogether instead of staying with an empty value, so
    // the line editor cannot offer the texts of parameter 281.
    EXPECT_EQ(Form->fr_Line->EditParams(), "SETTINGS=ORG,IS_NEED_ERROR=0");
    EXPECT_EQ(Form->cmbForAllBudgetsTextValue->Items()->Count(), 0);

    // Other pairs of the editor's text stay when some are set.
    Form->MergeLineEditorParams("IS_NEED_ERROR=1,EXTRA=2");
    // The pair already present gets its new value in place, the unknown one is added at the end,
    // and SETTINGS is not touched.
    EXPECT_EQ(Form->fr_Line->EditParams(), "SETTINGS=ORG,IS_NEED_ERROR=1,EXTRA=2");
}

TEST_F(SrcMonitoringTest, AValueForAllBudgetsOfATextValuedParameterIsOneOfItsTexts) {
    OpenNew();
    ChooseInEdit(Form->edtPlanInRefKind, "1");
    ASSERT_TRUE(ScriptedUser::Press(*Form->chkMonitoring));
    ChooseInEdit(Form->edtMonitoringParam, "281");
    ASSERT_TRUE(ScriptedUser::Press(*Form->chkForAllBudgets));
    // A text-valued parameter swaps the number edit for the list, just as it does in the line
    // editor.
    EXPECT_TRUE(Form->cmbForAllBudgetsTextValue->Visible());
    EXPECT_FALSE(Form->edtForAllBudgets->Visible());
    Form->cmbForAllBudgetsTextValue->SelectByUser(1);
    const XmlElement Written = Xmlutils::LoadFromXML(this->Written());
    // A value for all budgets is stored as one line with budget 0, inside an outer element of the
    // same name. Index 1 of the three texts is "Исполнено частично".
    EXPECT_EQ(Written.FirstChildElement("ZC_SRCPARAMVAL_LINE").Xml(),
              R"(<ZC_SRCPARAMVAL_LINE><ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" TEXT_VALUE="Исполнено частично"/></ZC_SRCPARAMVAL_LINE>)");

    // Read back, the text is chosen again.
    const std::string Text = Written.Xml();
    MakeDocument();
    // The form is not shown here: setting the data alone must be enough to select the text.
    Doc->SetXMLData(Text);
    EXPECT_EQ(Form->cmbForAllBudgetsTextValue->Text(), "Исполнено частично");
}

TEST_F(SrcMonitoringTest, AMonitoringRecordIsCheckedInOrder) {
    // The input date first.
    Open(185);
    // Record 185 is otherwise complete, so emptying the date is the only reason for the refusal,
    // and the focus goes to that edit.
    ASSERT_TRUE(Form->edtInputDate->TypeByUser(""));
    EXPECT_EQ(PressOK(), "Заполните поле \"Дата ввода\"");
    EXPECT_EQ(Form->ActiveControl(), Form->edtInputDate);

    // Then the lines.
    OpenChanged("MONITORING", {}, true);
    // The fixture keeps its input date, so the check gets past the first step and stops at the
    // missing lines.
    EXPECT_EQ(PressOK(), "Сохранение не возможно.  Не указано значение показателя");

    // Then the collection parameter (a record for all budgets has no lines to check).
    DefaultParams.erase("1");
    OpenChanged("MONITORING", {{"MONITORING_PARAM_ID", ""}, {"FORALLBUDGETS", "1"}}, true);
    EXPECT_EQ(PressOK(), "Заполните поле \"Параметр сбора\"");
    EXPECT_EQ(Form->ActiveControl(), Form->edtMonitoringParam);

    // The required fields come before all of them.
    OpenChanged("MONITORING", {{"UNIT_ID", ""}, {"INPUT_DATE", ""}}, true);
    Form->cds_Doc->Edit();
    // The unit is cleared in the dataset after loading too, because a collection parameter can
    // bring its own unit, as 289 brings 4 on ticking. The dataset must be in edit state for that.
    Form->cds_Doc_UNIT_ID->Clear();
    EXPECT_EQ(PressOK(), "Поле \"Единица измерения\" должно быть заполнено");
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(SrcMonitoringTest, AViewedRecordLeavesTheMonitoringControlsAsTheyWere) {
    // In view mode the box stays unticked and the level empty although the record holds parameter
    // 289. The stored data must be read from the fields, not from these controls.
    Open(185, "DocAction=View");
    EXPECT_FALSE(Form->chkMonitoring->Checked());
    EXPECT_TRUE(Form->edtMnGroupLevel->IsEmpty());
    EXPECT_EQ(ValueOf(Form->cds_Doc_MONITORING_PARAM_ID), "289");
    EXPECT_THAT(Lines(), ElementsAre("7//=87.5"));
}

} // namespace
