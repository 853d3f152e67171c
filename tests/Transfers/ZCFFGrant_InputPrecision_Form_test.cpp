/*
 * Runs the precision dialog both built directly and through the modal call that code uses,
 * checking its layout, the clamping of the number and what reaches the caller's variable. In the
 * modal tests a ScriptedUser must have its answer registered under the form's class name before
 * InputPrecision is called, since that call hands the open form to the answer. The answer types
 * and presses buttons like a user, then control returns to the test, which checks the result and
 * the variable passed by reference.
 */
#include "Transfers/ZCFFGrant_InputPrecision_Form.h"

#include "support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using ZCFFGrant_InputPrecision_Form::InputPrecision;

// The cast to a reference throws std::bad_cast for a form of another class, so a wrong dialog
// fails the test instead of being read as this one.
TfrmZCFFGrant_InputPrecision& Dialog(TCustomForm& F) {
    return dynamic_cast<TfrmZCFFGrant_InputPrecision&>(F);
}

TEST(InputPrecisionForm, IsDesignedAsASmallDialog) {
    auto D = MakeForm<TfrmZCFFGrant_InputPrecision>(2, "Сумма", 8);
    EXPECT_EQ(D->Caption(), "Сумма");
    EXPECT_EQ(D->lbCaption->Caption(), "Количество знаков после запятой");
    EXPECT_EQ(D->bOK->Caption(), "OK");
    EXPECT_EQ(D->bCancel->Caption(), "Отмена");
    // With neither property set on either button, Enter and Escape are not tied to OK or Cancel.
    EXPECT_FALSE(D->bOK->Default() || D->bOK->Cancel() || D->bCancel->Default() ||
                 D->bCancel->Cancel());
    EXPECT_EQ(D->BorderIcons(), TBorderIcons{biSystemMenu});
    EXPECT_TRUE(D->AutoSize());
    EXPECT_EQ(D->Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(D->Font()->Height(), -13);
    EXPECT_EQ(D->Font()->Color(), clWindowText);
    EXPECT_EQ(D->SpinEdit->MinValue(), 0);
    // The label above the spin edit, the buttons below it to the right, OK first.
    EXPECT_LT(D->lbCaption->Top(), D->SpinEdit->Top());
    EXPECT_GT(D->bOK->Top(), D->SpinEdit->Top());
    EXPECT_LT(D->bOK->Left(), D->bCancel->Left());
    EXPECT_LE(D->bCancel->Left() + D->bCancel->Width(), D->ClientWidth());
}

TEST(InputPrecisionForm, ShowsThePrecisionWithinTheBounds) {
    struct Case {
        const char* name;
        int precision, maxAccuracy, shown;
    } cases[] = {
        {"within", 3, 8, 3},
        {"at the upper bound", 8, 8, 8},
        {"above the upper bound", 12, 8, 8},
        {"negative", -2, 8, 0},
        {"indicator list's extended accuracy", 14, 15, 14},
        // Equal bounds hold nothing back.
        {"equal bounds", 5, 0, 5},
    };
    // The lower bound is 0 throughout. So 12 with a maximum of 8 shows 8, and -2 shows 0. A
    // maximum of 0 makes both bounds equal, which switches the clamping off, and 5 stays 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto D = MakeForm<TfrmZCFFGrant_InputPrecision>(c.precision, "Колонка", c.maxAccuracy);
        EXPECT_EQ(D->SpinEdit->MaxValue(), c.maxAccuracy);
        EXPECT_EQ(D->SpinEdit->Value(), c.shown);
    }
}

TEST(InputPrecisionForm, OkGivesTheNumberAnythingElseLeavesItAlone) {
    struct Case {
        const char* name;
        std::function<int(TfrmZCFFGrant_InputPrecision&)> work;
        bool confirmed;
        int precision;
    } cases[] = {
        {"OK with the number changed",
         [](TfrmZCFFGrant_InputPrecision& D) {
             // The answers return mrNone so that the outcome comes from the form's own
             // ModalResult, set by the button or the system menu, and not from the script.
             EXPECT_TRUE(D.SpinEdit->TypeByUser("5"));
             EXPECT_TRUE(ScriptedUser::Press(*D.bOK));
             EXPECT_EQ(D.ModalResult(), mrOk);
             return mrNone;
         },
         true, 5},
        {"Cancel",
         [](TfrmZCFFGrant_InputPrecision& D) {
             EXPECT_TRUE(D.SpinEdit->TypeByUser("5"));
             EXPECT_TRUE(ScriptedUser::Press(*D.bCancel));
             EXPECT_EQ(D.ModalResult(), mrCancel);
             return mrNone;
         },
         false, 2},
        {"the system menu's close",
         [](TfrmZCFFGrant_InputPrecision& D) {
             EXPECT_TRUE(D.SpinEdit->TypeByUser("5"));
             D.SysCommand(SC_CLOSE);
             EXPECT_EQ(D.ModalResult(), mrCancel);
             return mrNone;
         },
         false, 2},
        {"text that is no number reads as the lower bound",
         [](TfrmZCFFGrant_InputPrecision& D) {
             // The variable starts at 2, so the 0 expected here shows that empty text is read as
             // the minimum and does not keep the old number.
             D.SpinEdit->SetText("");
             EXPECT_TRUE(ScriptedUser::Press(*D.bOK));
             return mrNone;
         },
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser User;
        auto work = c.work;
        User.AnswerModal("TfrmZCFFGrant_InputPrecision", [work](TCustomForm& F) {
            EXPECT_EQ(F.Caption(), "Сумма");
            EXPECT_EQ(Dialog(F).SpinEdit->Value(), 2);
            return work(Dialog(F));
        });
        int32_t Precision = 2;
        EXPECT_EQ(InputPrecision(Precision, "Сумма", 8), c.confirmed);
        EXPECT_EQ(Precision, c.precision);
    }
}

TEST(InputPrecisionForm, BoundsNarrowedAfterCreationHoldTheUsersNumber) {
    // The levelling criterion: made with 8, then narrowed to 0..4.
    ScriptedUser User;
    User.AnswerModal("TfrmZCFFGrant_InputPrecision", [](TCustomForm& F) {
        TfrmZCFFGrant_InputPrecision& D = Dialog(F);
        EXPECT_TRUE(D.SpinEdit->TypeByUser("5"));
        // Leaving the spin edit for OK puts the number back within the bounds.
        EXPECT_TRUE(ScriptedUser::Press(*D.bOK));
        EXPECT_EQ(D.SpinEdit->Text(), "4");
        return mrNone;
    });
    int32_t Precision = 2;
    EXPECT_TRUE(
        InputPrecision(Precision, "Критерий выравнивания", 8, [](TfrmZCFFGrant_InputPrecision& D) {
            // The callback sets the bounds before the user types, so 5 meets a maximum of 4.
            // Pressing OK then returns 4 and not the 5 typed.
            D.SpinEdit->SetMinValue(0);
            D.SpinEdit->SetMaxValue(4);
        }));
    EXPECT_EQ(Precision, 4);
}

} // namespace
