/*
 * Checks how controls are switched between read-only and editable, first one control at a time by
 * kind, then the direct children of a parent. The tests put controls on a panel of a fresh form,
 * lock them with false, restore them with true, and compare enabled, read-only and colour
 * afterwards. The child-control calls depend on each other: locking remembers which controls it
 * disabled, and a later restore acts on that memory, so the order of calls matters. The later
 * tests destroy locked controls before the restore, to show that the memory drops them.
 */
#include "Planning/PlanningUtils.h"

#include "platform/host/Referenceedit.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TzControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>

namespace {

class ReadOnlyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = MakeForm<TForm>();
        Panel = Put<TPanel>(Form.get(), "pnl");
    }

    // The form is the owner whatever Parent is, so the returned pointer stays valid until the
    // control is freed or Form is reset.
    template <class T> T* Put(TWinControl* Parent, const std::string& Name) {
        T* Control = NewControl<T>(Form.get());
        Control->SetName(Name);
        Control->SetParent(Parent);
        return Control;
    }

    std::unique_ptr<TForm> Form;
    // Points into Form. A test that resets Form has to put a new panel here before using it again.
    TPanel* Panel = nullptr;
};

// The state SetControlReadOnly leaves; colour is the control's own.
struct State {
    bool enabled;
    bool readOnly;
    TColor color;
    bool operator==(const State&) const = default;
};

// T must be a type that has ReadOnly, which is why callers holding a plain TControl cast it first.
template <class T> State StateOf(T* C) {
    return {C->Enabled(), C->ReadOnly(), C->Color()};
}

TEST_F(ReadOnlyTest, SetControlReadOnlyByKind) {
    struct Case {
        const char* name;
        std::function<TControl*()> make;
        std::function<State(TControl*)> state;
        State readOnly;
        State editable;
    };
    // The cast is valid for the rows that make a TCustomEdit descendant. The combo box and check
    // box rows need OtherState instead.
    const auto EditState = [](TControl* C) { return StateOf(static_cast<TCustomEdit*>(C)); };
    // Reports read-only as a fixed false, so rows using it check just enabled and colour.
    const auto OtherState = [](TControl* C) { return State{C->Enabled(), false, C->Color()}; };
    // Differs from both clBtnFace and clWindow, so a row that expects Marked shows that the colour
    // was left alone, and the other rows show that it was set.
    const TColor Marked = clYellow;
    const Case cases[] = {
        {"edit",
         [&] { return Put<TEdit>(Panel, "e1"); },
         EditState,
         {false, true, clBtnFace},
         {true, false, clWindow}},
        {"numeric edit",
         [&] { return Put<TTzNumEdit>(Panel, "e2"); },
         EditState,
         {false, true, clBtnFace},
         {true, false, clWindow}},
        {"masked edit",
         [&] { return Put<TMaskEdit>(Panel, "e3"); },
         EditState,
         {false, true, clBtnFace},
         {true, false, clWindow}},
        {"reference edit: read-only only",
         [&] { return Put<TReferenceEdit>(Panel, "e4"); },
         EditState,
         {false, true, Marked},
         {true, false, Marked}},
        {"combo box: colour only",
         [&] { return Put<TComboBox>(Panel, "e5"); },
         OtherState,
         {false, false, clBtnFace},
         {true, false, clWindow}},
        {"check box: enabled only",
         [&] { return Put<TCheckBox>(Panel, "e6"); },
         OtherState,
         {false, false, Marked},
         {true, false, Marked}},
        {"memo: enabled only",
         [&] { return Put<TMemo>(Panel, "e7"); },
         EditState,
         {false, false, Marked},
         {true, false, Marked}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TControl* Control = c.make();
        Control->SetColor(Marked);
        // The flag means editable: false locks the control, true opens it.
        PlanningUtils::SetControlReadOnly(Control, false);
        EXPECT_EQ(c.state(Control), c.readOnly);
        PlanningUtils::SetControlReadOnly(Control, true);
        // An edit goes from clYellow to clBtnFace and then to clWindow, so opening sets the
        // standard window colour and does not bring back the earlier one.
        EXPECT_EQ(c.state(Control), c.editable);
    }
    EXPECT_NO_THROW(PlanningUtils::SetControlReadOnly(nullptr, false));
}

TEST_F(ReadOnlyTest, RestoringEnablesExactlyWhatWasDisabled) {
    TEdit* Open = Put<TEdit>(Panel, "edtOpen");
    TEdit* Closed = Put<TEdit>(Panel, "edtClosed");
    // Disabled before the lock, so the lock must pass it by and not remember it.
    Closed->SetEnabled(false);
    TEdit* Kept = Put<TEdit>(Panel, "edtKept");
    TPanel* Inner = Put<TPanel>(Panel, "pnlInner");
    TEdit* Nested = Put<TEdit>(Inner, "edtNested");

    PlanningUtils::SetChildControlsReadOnly(false, {Kept}, Panel);
    EXPECT_EQ(StateOf(Open), (State{false, true, clBtnFace}));
    EXPECT_EQ(StateOf(Closed), (State{false, false, clWindow})) << "disabled before: untouched";
    EXPECT_TRUE(Kept->Enabled());
    // The inner panel is itself a direct child, so it is disabled as a whole while its edit keeps
    // its own state.
    EXPECT_FALSE(Inner->Enabled());
    EXPECT_TRUE(Nested->Enabled()) << "grandchildren are not visited";
    EXPECT_FALSE(Nested->ReadOnly());

    // A second read-only call finds the remembered ones disabled and keeps them.
    PlanningUtils::SetChildControlsReadOnly(false, {Kept}, Panel);
    // Kept is not listed as an exception here and needs no listing: the lock did not disable it,
    // so there is nothing to restore.
    PlanningUtils::SetChildControlsReadOnly(true, {}, Panel);
    EXPECT_EQ(StateOf(Open), (State{true, false, clWindow}));
    EXPECT_FALSE(Closed->Enabled()) << "was disabled before the read-only call";
    EXPECT_TRUE(Kept->Enabled());
    EXPECT_TRUE(Inner->Enabled());

    // Nothing is remembered any more.
    Open->SetEnabled(false);
    // The previous restore emptied the memory, so an edit disabled by hand since then stays
    // disabled.
    PlanningUtils::SetChildControlsReadOnly(true, {}, Panel);
    EXPECT_FALSE(Open->Enabled());
}

TEST_F(ReadOnlyTest, RestoringSkipsExceptedControls) {
    TEdit* Edit = Put<TEdit>(Panel, "edt");
    PlanningUtils::SetChildControlsReadOnly(false, {}, Panel);
    // An excepted control is skipped but stays remembered, which is why the next restore without
    // exceptions still enables it.
    PlanningUtils::SetChildControlsReadOnly(true, {Edit}, Panel);
    EXPECT_FALSE(Edit->Enabled());
    PlanningUtils::SetChildControlsReadOnly(true, {}, Panel);
    EXPECT_TRUE(Edit->Enabled());
}

TEST_F(ReadOnlyTest, AFreedControlIsForgotten) {
    TEdit* Gone = Put<TEdit>(Panel, "edtGone");
    PlanningUtils::SetChildControlsReadOnly(false, {}, Panel);
    Gone->Free();
    // A new control, possibly at the freed one's address, disabled by the form itself.
    TEdit* Fresh = Put<TEdit>(Panel, "edtFresh");
    Fresh->SetEnabled(false);
    PlanningUtils::SetChildControlsReadOnly(true, {}, Panel);
    EXPECT_FALSE(Fresh->Enabled());
    EXPECT_FALSE(Fresh->ReadOnly());
}

// The new control is made at the very address of the freed one, so a list
// that kept the freed control would take the new one for it.
TEST_F(ReadOnlyTest, AFreedControlIsForgottenEvenWhenItsAddressIsReused) {
    // Raw storage lets the test choose the address. The edits built in it have no owner, so the
    // test must run their destructors itself.
    alignas(TEdit) unsigned char Storage[sizeof(TEdit)];
    auto* Gone = new (Storage) TEdit(nullptr);
    Gone->SetParent(Panel);
    PlanningUtils::SetChildControlsReadOnly(false, {}, Panel);
    // Without a real lock there would be no remembered entry, and the rest of the test would prove
    // nothing.
    ASSERT_FALSE(Gone->Enabled());
    Gone->~TEdit();

    auto* Fresh = new (Storage) TEdit(nullptr);
    Fresh->SetParent(Panel);
    Fresh->SetEnabled(false);
    PlanningUtils::SetChildControlsReadOnly(true, {}, Panel);
    EXPECT_FALSE(Fresh->Enabled());
    EXPECT_EQ(Fresh->Color(), clWindow);
    // Must run before Storage goes out of scope, and while the panel it sits on still exists.
    Fresh->~TEdit();
}

TEST_F(ReadOnlyTest, AFreedParentLeavesNothingBehind) {
    TPanel* Other = Put<TPanel>(Form.get(), "pnlOther");
    Put<TEdit>(Other, "edtA");
    Put<TComboBox>(Other, "cmbB");
    PlanningUtils::SetChildControlsReadOnly(false, {}, Other);
    // Destroys the locked controls together with their parent and form, without a restore in
    // between.
    Form.reset();
    Form = MakeForm<TForm>();
    Panel = Put<TPanel>(Form.get(), "pnl");
    TEdit* Fresh = Put<TEdit>(Panel, "edtFresh");
    Fresh->SetEnabled(false);
    PlanningUtils::SetChildControlsReadOnly(true, {}, Panel);
    EXPECT_FALSE(Fresh->Enabled());
}

TEST_F(ReadOnlyTest, NullParentDoesNothing) {
    EXPECT_NO_THROW(PlanningUtils::SetChildControlsReadOnly(false, {}, nullptr));
}

} // namespace
