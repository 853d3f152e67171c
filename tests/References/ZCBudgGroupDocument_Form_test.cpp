// The editor of one budget group: captions, its record XML with the member
// budgets, adding members through the picker of interacting budgets, and
// the save that asks before it overrides the server's refusals.

#include "References/ZCBudgGroupDocument_Form.h"

#include "BudgetTestKit.h"
#include "platform/vcl/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace BudgetTestKit;
using ::testing::ElementsAre;

// A stored group with one member. Its BUDGET_ID of 99 differs from the user's budget 70, which
// makes it visible when the editor replaces the value.
const char* const GroupRecord =
    R"(<ZC_BUDGGROUP ID="5" VERSION="2" CODE="01" CAPTION="Районы" BUDGET_ID="99">)"
    R"(<ZC_BUDGET><ZC_BUDGET BUDGET_ID="72" ID="13"/></ZC_BUDGET></ZC_BUDGGROUP>)";

// Works on a real group document made by the kernel, with its form driven through button presses.
// Members are read from the form's store and saves from the requests the scripted server received,
// so a test sees both what the editor holds and what it sends.
class BudgGroupDocumentTest : public BudgetsTest {
protected:
    // An empty Record opens a new group. The record is set before Show, so the form comes up
    // filled. Doc holds the latest document only, so a form returned by an earlier call must not
    // be used after another Open.
    TfrmZCBudgGroupDocument& Open(const std::string& Record) {
        Doc = Kernel.CreateObject("ZC_BUDGGROUP", nullptr, "", "");
        Doc->SetXMLData(Record);
        Doc->Show();
        return *FormOf<TfrmZCBudgGroupDocument>(Doc.Get());
    }
    // The user adds budgets through the frame's new button and the picker.
    bool AddMembers(TfrmZCBudgGroupDocument& F, std::initializer_list<int64_t> IDs) {
        EXPECT_TRUE(ScriptedUser::Press(*F.fr_Line->NewButton));
        ComPtr<IClientObject> Picker = Doc->Get_Children("zc_budget_ref");
        // The function returns a value, so a fatal gtest assertion cannot be used here; the
        // failure is recorded and false returned by hand. False alone can also mean that the
        // selection was refused.
        if (!Picker) {
            ADD_FAILURE() << "no picker";
            return false;
        }
        return ChooseInPicker(Picker.Get(), IDs);
    }
    // "BUDGET_ID/ID" of each member row, in store order.
    static std::vector<std::string> Members(TfrmZCBudgGroupDocument& F) {
        std::vector<std::string> Rows;
        // Reads the store by row and column position, so it shows the order in which members
        // joined. The grid's data set F.cds has an order of its own.
        for (int R = 0; R < F.nds->GetRecordCount(); ++R)
            Rows.push_back(F.nds->GetAsString(R, 0) + "/" + F.nds->GetAsString(R, 1));
        return Rows;
    }
    // UPDATE_GROUP_FORCE of every save sent.
    std::vector<std::string> Forces() const {
        std::vector<std::string> Values;
        // The group record lies one level down, inside the REFERENCE element that wraps a save.
        // This reads the fixture's server; a test that scripts its own server has to collect the
        // values from that one.
        for (const std::string& Request : Server.Requests())
            Values.push_back(
                Xmlutils::LoadFromXML(Request).FirstChildElement("ZC_BUDGGROUP").GetAttribute("UPDATE_GROUP_FORCE"));
        return Values;
    }
};

TEST_F(BudgGroupDocumentTest, CaptionNamesTheGroupByItsCode) {
    TfrmZCBudgGroupDocument& New = Open("");
    EXPECT_EQ(New.Caption(), "Новая группа бюджетов");
    TfrmZCBudgGroupDocument& Stored = Open(GroupRecord);
    EXPECT_EQ(Stored.Caption(), "Редактирование группы \"01\"");
    EXPECT_EQ(Stored.lblCaption->Caption(), "Код");
    EXPECT_EQ(Stored.lblDescription->Caption(), "Наименование");
    EXPECT_EQ(Stored.lblBudgets->Caption(), "Участвующие бюджеты:");
}

TEST_F(BudgGroupDocumentTest, MembersComeWithTheRecordAndShowTheirBudgetNames) {
    TfrmZCBudgGroupDocument& F = Open(GroupRecord);
    EXPECT_THAT(Members(F), ElementsAre("72/13"));
    EXPECT_THAT(Column(F.cds, "BUDGETNAME"), ElementsAre("Бюджет Асиновского района"));
    EXPECT_EQ(F.fr_Line->Grid->VisibleColumns().at(0)->FieldName(), "BUDGETNAME");
    EXPECT_EQ(F.fr_Line->Grid->VisibleColumns().at(0)->Width(), 288);
    EXPECT_EQ(F.fr_Line->EditorName(), "ZC_BUDGET");
    EXPECT_EQ(F.fr_Line->ParamText(), "1");
    EXPECT_FALSE(F.fr_Line->EditAction->Visible());
    EXPECT_FALSE(F.fr_Line->NewCopyAction->Visible());
    // The action is updated before the check, so a handler that enabled it again would be noticed
    // even though the action is hidden.
    F.fr_Line->EditAction->Update();
    EXPECT_FALSE(F.fr_Line->EditAction->Enabled()) << "a member is never edited";
    EXPECT_FALSE(F.IgnorUserException());
}

TEST_F(BudgGroupDocumentTest, RecordAlwaysCarriesTheUsersBudget) {
    Open(GroupRecord);
    // The stored budget 99 gives way to 70 and the force flag is added as 0, while the identifier,
    // version and member list come back unchanged.
    EXPECT_EQ(Doc->XMLData(),
              R"(<ZC_BUDGGROUP ID="5" VERSION="2" CODE="01" CAPTION="Районы" BUDGET_ID="70" UPDATE_GROUP_FORCE="0">)"
              R"(<ZC_BUDGET><ZC_BUDGET BUDGET_ID="72" ID="13"/></ZC_BUDGET></ZC_BUDGGROUP>)");
    // A new group still writes all its attributes, empty where nothing is known, and an empty
    // member list element.
    Open("");
    EXPECT_EQ(Doc->XMLData(),
              R"(<ZC_BUDGGROUP ID="" VERSION="" CODE="" CAPTION="" BUDGET_ID="70" UPDATE_GROUP_FORCE="0"><ZC_BUDGET/></ZC_BUDGGROUP>)");
}

TEST_F(BudgGroupDocumentTest, ChosenBudgetsJoinInTheOrderChosen) {
    TfrmZCBudgGroupDocument& F = Open(GroupRecord);
    ASSERT_TRUE(AddMembers(F, {14, 12}));
    // The picks 14 and 12 are added behind the stored member in the order given, not sorted. In
    // the data set below, the stored member stands in the middle instead.
    EXPECT_THAT(Members(F), ElementsAre("72/13", "73/14", "71/12"));
    EXPECT_THAT(Column(F.cds, "BUDGETNAME"),
                ElementsAre("Бюджет ЗАТО Северск", "Бюджет Асиновского района", "Бюджет Томского района"))
        << "shown by identifier";
    // The picker stays reachable as a child of the document after the choice, so its parameters
    // and form can still be examined.
    ComPtr<IClientObject> Picker = Doc->Get_Children("zc_budget_ref");
    EXPECT_EQ(Picker->Params(), "MULTISELECT=1");
    EXPECT_NE(FormOf<TStdListForm>(Picker.Get())->ClassName().find("TfrmZCBudgetList"), std::string::npos);
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(BudgGroupDocumentTest, RefusedSelectionLeavesTheMembersAsTheyWere) {
    struct Case {
        const char* Name;
        std::initializer_list<int64_t> Chosen;
    };
    // Budget 13 is already a member and stands alone, last or in the middle of the selection. The
    // outcome is the same each time: one message, and none of the new budgets joins, not even
    // those chosen before the duplicate.
    const Case Cases[] = {
        {"a member chosen again", {13}},
        {"a new budget with a member", {12, 13}},
        {"a member among new budgets", {14, 13, 12}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        User.ClearShown();
        // Each case starts from a fresh document, so members from one case cannot affect the next.
        TfrmZCBudgGroupDocument& F = Open(GroupRecord);
        EXPECT_FALSE(AddMembers(F, C.Chosen));
        EXPECT_THAT(User.ShownTexts(), ElementsAre("Введенный бюджет уже присутствует в данной группе"));
        EXPECT_THAT(Members(F), ElementsAre("72/13"));
        EXPECT_EQ(F.cds->RecordCount(), 1);
    }
}

TEST_F(BudgGroupDocumentTest, SameBudgetInTwoSelectionsIsRefusedTheSecondTime) {
    TfrmZCBudgGroupDocument& F = Open("");
    ASSERT_TRUE(AddMembers(F, {12}));
    // Budget 11 is new and comes first, yet it is not added either: the duplicate 12 refuses the
    // selection as a whole. Members that joined through the picker count just like those loaded
    // with the record.
    EXPECT_FALSE(AddMembers(F, {11, 12}));
    EXPECT_THAT(Members(F), ElementsAre("71/12"));
}

TEST_F(BudgGroupDocumentTest, SelectionWithoutBudgetsChangesNothing) {
    TfrmZCBudgGroupDocument& F = Open(GroupRecord);
    // The picker is created under the name the editor gives its own, but it is never shown and
    // nothing is chosen in it. The result event is then delivered by hand.
    ComPtr<IReference> Picker = Kernel.CreateChildObject("ZC_BUDGET", Doc.Get(), "zc_budget_ref", "MULTISELECT=1");
    bool Handled = false;
    Doc->NotifyEvent(Picker.Get(), hecResult, Variant(), Handled);
    // The event counts as handled even though it adds nothing, and no message appears.
    EXPECT_TRUE(Handled);
    EXPECT_THAT(Members(F), ElementsAre("72/13"));
    EXPECT_TRUE(User.Shown().empty());
}

TEST_F(BudgGroupDocumentTest, MembersCanBeRemoved) {
    TfrmZCBudgGroupDocument& F = Open(GroupRecord);
    ASSERT_TRUE(AddMembers(F, {12}));
    // The delete button acts on the current row, so the cursor is moved to member 13 first. The
    // member added a moment ago is the one that remains.
    ASSERT_TRUE(F.cds->Locate("ID", Variant(13)));
    ASSERT_TRUE(ScriptedUser::Press(*F.fr_Line->DeleteButton));
    EXPECT_THAT(Members(F), ElementsAre("71/12"));
}

// ---- Saving ----

struct TSaveCase {
    const char* Name;
    int Refusal;                       // the first answer's code, 0 for a success
    std::optional<int> Answer;         // the user's answer to the question, if asked
    std::vector<std::string> Forces;   // UPDATE_GROUP_FORCE of each save sent
    std::vector<std::string> Shown;    // what the user saw
    bool Closed;
};

TEST_F(BudgGroupDocumentTest, SaveAsksBeforeOverridingTheThreeRefusals) {
    const auto Asked = [&](int Code) { return std::to_string(Code) + " Бюджет уже входит в другую группу. Продолжить?"; };
    // With 3022 and Yes, the first request carries "0" and is refused, the question is shown, and
    // the second request carries "1", succeeds and closes the form. With No there is no second
    // request. Code 3054 is outside the three that may be overridden, so its text appears without
    // the question and the editor stays open.
    const std::vector<TSaveCase> Cases = {
        {"saved at once", 0, std::nullopt, {"0"}, {}, true},
        {"3022 and Yes saves again with the override", 3022, IDYES, {"0", "1"}, {Asked(3022)}, true},
        {"3059 and Yes", 3059, IDYES, {"0", "1"}, {Asked(3059)}, true},
        {"3033 and Yes", 3033, IDYES, {"0", "1"}, {Asked(3033)}, true},
        {"3022 and No keeps the editor open", 3022, IDNO, {"0"}, {Asked(3022)}, false},
        {"another refusal is shown, not asked", 3054, std::nullopt, {"0"},
         {"3054 Бюджет уже входит в другую группу"}, false},
    };
    for (const TSaveCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A server for each case keeps its requests and unused answers out of the next case.
        ScriptedServer Scripted;
        // The refusal is valid once and is registered before the success, so the first save meets
        // it and a repeated save gets the reply below.
        if (C.Refusal != 0)
            Scripted.On().Action("perform").Fail(C.Refusal, std::to_string(C.Refusal) + " Бюджет уже входит в другую группу").Once();
        Scripted.On().Action("perform").Reply(R"(<ZC_BUDGGROUP ID="5" VERSION="3"/>)");
        // An answer is prepared only where a question is expected, so none is left over for a
        // later case.
        if (C.Answer)
            User.AnswerMessage(*C.Answer, "Продолжить?");
        User.ClearShown();
        TfrmZCBudgGroupDocument& F = Open(GroupRecord);

        ScriptedUser::Press(*F.btnOK);

        std::vector<std::string> Forces;
        for (const std::string& Request : Scripted.Requests())
            Forces.push_back(Xmlutils::LoadFromXML(Request).FirstChildElement("ZC_BUDGGROUP").GetAttribute("UPDATE_GROUP_FORCE"));
        EXPECT_EQ(Forces, C.Forces);
        EXPECT_EQ(User.ShownTexts(), C.Shown);
        EXPECT_EQ(!F.Visible(), C.Closed);
        // The override is dropped again after every outcome, whether the save succeeded, was
        // declined or failed.
        EXPECT_FALSE(F.IgnorUserException());
        if (C.Answer) {
            ASSERT_FALSE(User.Shown().empty());
            EXPECT_EQ(User.Shown()[0].Flags, MB_YESNO | MB_ICONWARNING);
        }
    }
}

TEST_F(BudgGroupDocumentTest, SaveSendsTheRecordWithItsMembers) {
    Server.On().Action("perform").Reply(R"(<ZC_BUDGGROUP ID="5" VERSION="3"/>)");
    TfrmZCBudgGroupDocument& F = Open(GroupRecord);
    ASSERT_TRUE(AddMembers(F, {11}));
    ASSERT_TRUE(ScriptedUser::Press(*F.btnOK));
    // The new member is appended after the stored one. The two values of 70 are separate things:
    // on the group it is the user's budget, on the last member the budget that was chosen.
    Server.ExpectRequests({R"(<REFERENCE ref_name="ZC_BUDGGROUP" action="perform">)"
                           R"(<ZC_BUDGGROUP ID="5" VERSION="2" CODE="01" CAPTION="Районы" BUDGET_ID="70" UPDATE_GROUP_FORCE="0">)"
                           R"(<ZC_BUDGET><ZC_BUDGET BUDGET_ID="72" ID="13"/><ZC_BUDGET BUDGET_ID="70" ID="11"/></ZC_BUDGET>)"
                           R"(</ZC_BUDGGROUP></REFERENCE>)"});
}

TEST_F(BudgGroupDocumentTest, ConsentCoversOnlyTheSaveItWasGivenFor) {
    // Yes to the first refusal; the forced save fails otherwise; the next
    // save is the user's own again and is asked about again.
    Server.On().Action("perform").Fail(3022, "3022 Бюджет уже входит в другую группу").Once();
    Server.On().Action("perform").Fail(3001, "3001 Нет связи с базой данных").Once();
    Server.On().Action("perform").Fail(3022, "3022 Бюджет уже входит в другую группу").Once();
    User.AnswerMessage(IDYES, "Продолжить?");
    User.AnswerMessage(IDNO, "Продолжить?");
    TfrmZCBudgGroupDocument& F = Open(GroupRecord);

    // This one press sends two requests: the plain save is refused with 3022, Yes repeats it with
    // the override, and that one fails with 3001. The flag must be clear afterwards even though
    // the forced save ended in an error.
    EXPECT_FALSE(ScriptedUser::Press(*F.btnOK));
    EXPECT_FALSE(F.IgnorUserException());
    ScriptedUser::Press(*F.btnOK);

    // The third save starts from "0" again and meets the last scripted refusal, which brings the
    // question back. If the earlier consent had been kept, the list would end in "1".
    EXPECT_EQ(Forces(), (std::vector<std::string>{"0", "1", "0"}));
    EXPECT_THAT(User.ShownTexts(), ElementsAre("3022 Бюджет уже входит в другую группу. Продолжить?",
                                               "3001 Нет связи с базой данных",
                                               "3022 Бюджет уже входит в другую группу. Продолжить?"));
    EXPECT_TRUE(F.Visible());
}

TEST_F(BudgGroupDocumentTest, OtherServerErrorsComeBackWithoutTheirCode) {
    Server.On().Action("perform").Fail(3054, "3054 Запись уже существует");
    TfrmZCBudgGroupDocument& F = Open(GroupRecord);
    try {
        // The handler is called directly because a button press would show the error to the user;
        // here the exception itself has to reach the test.
        F.OkActionExecute(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const ENError& E) {
        // The number is gone from the code property, which is -1, but the message text still
        // begins with 3054.
        EXPECT_EQ(E.Code(), -1);
        EXPECT_EQ(E.Msg(), "3054 Запись уже существует");
    }
}

TEST_F(BudgGroupDocumentTest, CodeAndNameAreRequired) {
    struct Case {
        const char* Name;
        const char* Record;
        const char* Message;
    };
    const Case Cases[] = {
        {"no code", R"(<ZC_BUDGGROUP ID="5" VERSION="2" CODE="" CAPTION="Районы"/>)", "Поле \"Код\" должно быть заполнено"},
        {"no name", R"(<ZC_BUDGGROUP ID="5" VERSION="2" CODE="02" CAPTION=""/>)", "Поле \"Наименование\" должно быть заполнено"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        User.ClearShown();
        TfrmZCBudgGroupDocument& F = Open(C.Record);
        EXPECT_FALSE(ScriptedUser::Press(*F.btnOK));
        EXPECT_THAT(User.ShownTexts(), ElementsAre(C.Message));
    }
    // Both cases stop at the required-field check, before a request is built and sent.
    EXPECT_EQ(Server.RequestCount(), 0u);
}

} // namespace
