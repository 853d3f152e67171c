/*
 * Runs the modal budget choice dialog with a scripted user and checks the identifier text it hands
 * back. Answers are queued first; ExecuteZCBudgSelect then shows the dialog, whose edit opens a
 * picker as a child of the calling object, and the rows selected there return to the edit. OK
 * gives the identifiers joined by commas, possibly none, while the other ways of closing give
 * "-1". The store and the kernel's class registrations must be in place before the caller is
 * created, and the caller must be let go before the kernel is cleared.
 */
#include "Planning/ZCBudgSelect_Form.h"

#include "platform/db/Dbutils.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/host/Stdlistform.h"
#include "platform/sys/Planning_dm.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using ZCBudgSelect_Form::ExecuteZCBudgSelect;

// The interacting budgets' picker, over the planning module's budget store.
class TBudgetPickerForm : public TStdListForm {
public:
    explicit TBudgetPickerForm(TComponent* AOwner) : TStdListForm(AOwner) {
        // The scripted answers find the picker by this name, so it must match the one used in
        // ChooseInPicker and in the cancelled picker test.
        SetName("frmBudgetPicker");
        Dbutils::AddLargeintField(cds, "ID");
        Dbutils::AddStringField(cds, "BUDGET_NAME", 512);
    }
    std::string ClassName() const override { return "TBudgetPickerForm"; }
};

// The reference object behind the picker. It supplies the planning module's store as its data and
// builds the list form when the edit asks for a choice.
class TBudgetReference : public TStdReferenceObject {
protected:
    void InternalInit() override {
        // The store is assigned before the base class initialises, so the base already finds it in
        // place.
        SetDataStore(PlanningDM().ndsZCBudget);
        TStdReferenceObject::InternalInit();
    }
    std::unique_ptr<TStdCustomForm> CreateListForm() override {
        auto Form = MakeForm<TBudgetPickerForm>();
        // Params() hands on what the dialog's edit passed, such as MULTISELECT=1, so the picker
        // form sees the same parameters as the reference.
        Form->Init("ZC_BUDGET", this, Params(), true);
        return Form;
    }
};

// The caller: a module with a form of its own, as the grant workstation is.
class TCallerModule : public TClientObject {
protected:
    void InternalInit() override {
        TClientObject::InternalInit();
        CreateForm<TStdCustomForm>()->SetObj(this);
    }
};

// Three budgets allow a choice of the first and the last with one left out between them, which
// shows that the result follows the selection and not a range.
const char* const BudgetsXML = R"(<LIST ref_name="ZC_BUDGET" RECORD_COUNT="3">)"
                               R"(<ZC_BUDGET ID="11" BUDGET_NAME="Бюджет района"/>)"
                               R"(<ZC_BUDGET ID="12" BUDGET_NAME="Бюджет поселения"/>)"
                               R"(<ZC_BUDGET ID="13" BUDGET_NAME="Бюджет города"/>)"
                               R"(</LIST>)";

class BudgSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlanningDM().ndsZCBudget->PutXMLData(Xmlutils::LoadFromXML(BudgetsXML));
        Kernel.RegisterClass("CALLER",
                             [] { return ComPtr<IClientObject>(MakeComObject<TCallerModule>()); });
        // The registered name has to equal the reference name the dialog uses in mode 1. The group
        // and project references of modes 2 and 3 are not registered, so tests in those modes do
        // not open the picker.
        Kernel.RegisterClass(
            "ZC_BUDGET", [] { return ComPtr<IClientObject>(MakeComObject<TBudgetReference>()); },
            kkReference);
        Caller = Kernel.CreateTopLevelObject("CALLER", "");
    }
    void TearDown() override {
        // The reference to the caller is dropped first, then the kernel lets go of its objects,
        // and only then are the released ones processed. The store is emptied last, when the
        // reference objects that used it have been dealt with.
        Caller = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
        PlanningDM().ndsZCBudget->Clear();
    }

    // The cast is to a reference, so a form of another class raises std::bad_cast instead of
    // giving a null pointer.
    static TfrmZCBudgSelect& Dialog(TCustomForm& F) { return dynamic_cast<TfrmZCBudgSelect&>(F); }
    // The user picks the budgets in the picker the dialog opens.
    void ChooseInPicker(std::vector<int64_t> IDs) {
        // The answer runs later, inside the dialog's own modal loop, when this method has already
        // returned. The identifiers are therefore captured by value.
        User.AnswerModal("frmBudgetPicker", [IDs](TCustomForm& F) {
            auto& Picker = dynamic_cast<TBudgetPickerForm&>(F);
            for (int64_t ID : IDs) {
                // Selecting works on the current row, so the cursor has to be moved to the budget
                // first. Rows marked earlier in the loop stay selected.
                EXPECT_TRUE(Picker.cds->Locate("ID", Variant(ID)));
                Picker.Grid->SelectedRows().SetCurrentRowSelected(true);
            }
            EXPECT_TRUE(ScriptedUser::Press(*Picker.btnSelect));
            return mrOk;
        });
    }
    // Dialogs that still exist.
    static int Dialogs() {
        // Counts forms still registered with the screen; adding the comparison's result adds 1 for
        // each match. Zero after a run means that the dialog was freed and not merely hidden.
        int Count = 0;
        for (int I = 0; I < Screen()->FormCount(); ++I)
            Count += dynamic_cast<TfrmZCBudgSelect*>(Screen()->Forms(I)) != nullptr;
        return Count;
    }
    std::string Run(int Mode, const std::string& Params = std::string()) {
        // The starting text differs from both "" and "-1", so a result that was never assigned can
        // be told from a real one.
        std::string Result = "unset";
        ExecuteZCBudgSelect(Mode, Caller.Get(), Params, Result);
        return Result;
    }

    ScriptedUser User;
    TKernel Kernel;
    // Declared after the kernel, so it is destroyed before it even if TearDown did not run.
    ComPtr<IClientObject> Caller;
};

TEST_F(BudgSelectTest, OkWithTwoBudgetsGivesTheirIdentifiers) {
    User.AnswerModal("TfrmZCBudgSelect", [](TCustomForm& F) {
        TfrmZCBudgSelect& D = Dialog(F);
        // The click opens the picker inside the dialog's answer. That is why the picker's answer
        // is queued below, before Run, although it is used second.
        D.edtRef->EditButtonClickByUser();
        // The edit shows the quoted names, whereas the dialog's result is made of the identifiers
        // of the same rows.
        EXPECT_EQ(D.edtRef->Text(), "\"Бюджет района\",\"Бюджет города\"");
        EXPECT_TRUE(ScriptedUser::Press(*D.btnOk));
        // The pressed button has already decided how the dialog ends, and mrNone adds no other
        // outcome.
        return mrNone;
    });
    ChooseInPicker({11, 13});
    EXPECT_EQ(Run(1), "11,13");
    EXPECT_EQ(Dialogs(), 0);
    EXPECT_FALSE(Caller->Get_Children("refedit_edtRef_ZC_BUDGET"))
        << "the picker ends with the dialog";
}

// OK without a choice is a valid answer and gives an empty text, which callers can tell from the
// "-1" of a cancelled dialog.
TEST_F(BudgSelectTest, OkWithNothingChosenGivesAnEmptyValue) {
    User.AnswerModal("TfrmZCBudgSelect", [](TCustomForm& F) {
        EXPECT_TRUE(ScriptedUser::Press(*Dialog(F).btnOk));
        return mrNone;
    });
    EXPECT_EQ(Run(1), "");
}

TEST_F(BudgSelectTest, AnythingButOkGivesMinusOneEvenWithAChoice) {
    struct Case {
        const char* name;
        std::function<int(TfrmZCBudgSelect&)> close;
    } cases[] = {
        {"Cancel button",
         [](TfrmZCBudgSelect& D) {
             EXPECT_TRUE(ScriptedUser::Press(*D.btnCancel));
             return mrNone;
         }},
        {"Esc key",
         [](TfrmZCBudgSelect& D) {
             D.edtRef->KeyByUser(VK_ESCAPE);
             return mrNone;
         }},
        {"window's close button", [](TfrmZCBudgSelect&) { return mrNone; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto close = c.close;
        User.AnswerModal("TfrmZCBudgSelect", [close](TCustomForm& F) {
            TfrmZCBudgSelect& D = Dialog(F);
            D.edtRef->EditButtonClickByUser();
            // This confirms that a budget is held before the dialog closes. The "-1" then comes
            // from the way of closing and not from an empty edit.
            EXPECT_EQ(D.edtRef->ValueText(), "12");
            return close(D);
        });
        ChooseInPicker({12});
        EXPECT_EQ(Run(1), "-1");
        EXPECT_EQ(Dialogs(), 0);
    }
}

// Cancelling the picker ends only the picker. The dialog stays open with an empty edit, and OK
// still gives "" and not "-1".
TEST_F(BudgSelectTest, CancelledPickerLeavesTheDialogEmpty) {
    User.AnswerModal("TfrmZCBudgSelect", [](TCustomForm& F) {
        TfrmZCBudgSelect& D = Dialog(F);
        D.edtRef->EditButtonClickByUser();
        EXPECT_TRUE(D.edtRef->IsEmpty());
        EXPECT_TRUE(ScriptedUser::Press(*D.btnOk));
        return mrNone;
    });
    User.AnswerModal("frmBudgetPicker", [](TCustomForm& F) {
        EXPECT_TRUE(ScriptedUser::Press(*dynamic_cast<TBudgetPickerForm&>(F).btnCancel));
        return mrNone;
    });
    EXPECT_EQ(Run(1), "");
}

// Modes outside 1 to 3 leave the caption, the label and the reference name empty, but the result
// field is still CAPTION. Only mode 1 reads BUDGET_NAME.
TEST_F(BudgSelectTest, EachModeNamesItsReference) {
    struct Case {
        int mode;
        const char* caption;
        const char* label;
        const char* refName;
        const char* resultField;
    } cases[] = {
        {1, "Выбор взаимодействующего бюджета",
         "Укажите один или несколько взаимодействующих бюджетов", "ZC_BUDGET", "BUDGET_NAME"},
        {2, "Выбор группы бюджетов", "Укажите одну или несколько групп взаимодействующих бюджетов",
         "ZC_BUDGGROUP", "CAPTION"},
        {3, "Выбор объектов финансирования", "Укажите один или несколько объектов финансирования",
         "ZC_INVESTMENT_PROJECT", "CAPTION"},
        {0, "", "", "", "CAPTION"},
        {4, "", "", "", "CAPTION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        User.AnswerModal("TfrmZCBudgSelect", [&c, this](TCustomForm& F) {
            TfrmZCBudgSelect& D = Dialog(F);
            EXPECT_EQ(D.Caption(), c.caption);
            EXPECT_EQ(D.lblRef->Caption(), c.label);
            EXPECT_EQ(D.edtRef->RefName(), c.refName);
            EXPECT_EQ(D.edtRef->KeyFieldName(), "ID");
            EXPECT_EQ(D.edtRef->ResultFieldName(), c.resultField);
            EXPECT_EQ(D.edtRef->Obj(), Caller.Get());
            return mrCancel;
        });
        EXPECT_EQ(Run(c.mode), "-1");
    }
    // One dialog is shown per case, in table order, so index 1 is mode 2.
    ASSERT_EQ(User.Shown().size(), 5u);
    EXPECT_EQ(User.Shown()[1].Text, "Выбор группы бюджетов");
}

// The dialog appends MULTISELECT=1 to the caller's parameters, with a comma only if there are any.
// Quoted values pass through with their quotes, and the picker must receive exactly the same text.
TEST_F(BudgSelectTest, CallersParametersComeBeforeTheMultipleChoice) {
    struct Case {
        const char* params;
        const char* expected;
    } cases[] = {
        {"", "MULTISELECT=1"},
        {"BUDGGROUP_ID=5", "BUDGGROUP_ID=5,MULTISELECT=1"},
        {"FILTER=\"Бюджет района\"", "FILTER=\"Бюджет района\",MULTISELECT=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        std::string pickerParams;
        User.AnswerModal("TfrmZCBudgSelect", [&](TCustomForm& F) {
            TfrmZCBudgSelect& D = Dialog(F);
            EXPECT_EQ(D.edtRef->ReferenceParams(), c.expected);
            D.edtRef->EditButtonClickByUser();
            // The picker object has to be read while the dialog is open, since it ends together
            // with the dialog.
            if (ComPtr<IClientObject> Picker = Caller->Get_Children(D.edtRef->ChildName()))
                pickerParams = Picker->Params();
            return mrCancel;
        });
        ChooseInPicker({11});
        Run(1, c.params);
        EXPECT_EQ(pickerParams, c.expected);
    }
}

TEST_F(BudgSelectTest, DialogIsFreedWhenTheUsersTurnFails) {
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void and not fit an answer that returns int.
    User.AnswerModal("TfrmZCBudgSelect", [](TCustomForm&) -> int {
        throw std::runtime_error("the user's session ended");
    });
    std::string Result = "unset";
    EXPECT_THROW(ExecuteZCBudgSelect(1, Caller.Get(), "", Result), std::runtime_error);
    // The result is left untouched when an exception passes through, so the caller does not
    // mistake the failure for a cancel.
    EXPECT_EQ(Result, "unset");
    EXPECT_EQ(Dialogs(), 0);
}

TEST_F(BudgSelectTest, IsACentredFixedDialog) {
    User.AnswerModal("TfrmZCBudgSelect", [](TCustomForm& F) {
        TfrmZCBudgSelect& D = Dialog(F);
        EXPECT_EQ(D.Position(), poScreenCenter);
        EXPECT_EQ(D.BorderStyle(), bsDialog);
        EXPECT_EQ(D.btnOk->Caption(), "ОК");
        EXPECT_TRUE(D.btnOk->Default());
        EXPECT_EQ(D.btnCancel->Caption(), "Отмена");
        EXPECT_TRUE(D.btnCancel->Cancel());
        EXPECT_TRUE(D.lblRef->WordWrap());
        // With no owner there is nothing else that would free the dialog, so ExecuteZCBudgSelect
        // has to do it on every way out.
        EXPECT_EQ(D.Owner(), nullptr);
        return mrCancel;
    });
    Run(2);
}

} // namespace
