/*
 * Pins the behaviour of the control layer: colours and fonts, parents and owners, layout, focus,
 * keys and clicks, and actions bound to buttons. The control tests share a fixture that builds a
 * fresh form and hands out raw pointers to controls the form owns, so tests free one by hand just
 * to watch the lists react. Results are read back through getters or through event handlers that
 * append to a log, which makes the order of events part of what is checked. Focus and the action
 * binder live outside the form, so a test that replaces the binder has to put the old one back.
 */
#include "platform/vcl/Controls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// ---- Colours and fonts ----

TEST(ColorsTest, ConstantsAreTheSystemValues) {
    // Plain colours hold red in the low byte, so clRed is 0x0000FF. System colours set the top bit
    // and carry an index below it, as in 0x80000005 for clWindow.
    struct Case {
        const char* name;
        TColor color;
        TColor value;
    } cases[] = {
        {"clWindow", clWindow, 0x80000005}, {"clBtnFace", clBtnFace, 0x8000000F},
        {"clWhite", clWhite, 0xFFFFFF},     {"clBlack", clBlack, 0},
        {"clGray", clGray, 0x808080},       {"clRed", clRed, 0x0000FF},
        {"clNone", clNone, 0x1FFFFFFF},     {"clDefault", clDefault, 0x20000000},
    };
    for (const Case& c : cases) {
        // Names the table row in the failure message, since the assertion below reads the same for
        // each row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.color, c.value);
    }
}

// System colours map to fixed RGB values here, while a colour without the system bit comes back
// unchanged, named or not.
TEST(ColorsTest, ColorToRGBResolvesSystemColoursOnly) {
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0u);
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);
}

TEST(FontTest, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int number, numerator, denominator, result;
    } cases[] = {
        {8, 96, 72, 11}, {-8, 96, 72, -11}, {5, 1, 2, 3}, {-5, 1, 2, -3},
        {4, 1, 3, 1},    {7, 3, 0, -1},     {0, 5, 7, 0}, {9, 96, 72, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + "*" + std::to_string(c.numerator) + "/" +
                     std::to_string(c.denominator));
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result);
    }
}

// Height is the negated size times 96/72, rounded: size 8 gives 10.67 and so -11, size 10 gives
// 13.33 and so -13. Reading the size back must undo this despite the rounding: 13*72/96 is 9.75,
// which rounds to 10 again.
TEST(FontTest, SizeAndHeightAtNinetySixDpi) {
    struct Case {
        int size, height;
    } cases[] = {{8, -11}, {9, -12}, {10, -13}, {11, -15}, {12, -16}, {14, -19}, {20, -27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TFont f;
        f.SetSize(c.size);
        EXPECT_EQ(f.Height(), c.height);
        EXPECT_EQ(f.Size(), c.size);
    }
    TFont f;
    f.SetHeight(13); // a cell height: the size reads negative, as the runtime's does
    // -13*72/96 is -9.75, which rounds away from zero to -10.
    EXPECT_EQ(f.Size(), -10);
}

TEST(FontTest, DefaultsStyleSetAndChangeEvents) {
    TFont f;
    EXPECT_EQ(f.Name(), "Tahoma");
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.Color(), clWindowText);
    EXPECT_EQ(f.Charset(), DEFAULT_CHARSET);
    EXPECT_TRUE(f.Style().Empty());

    // Counts change events across the style edits and the later copy, so the expected totals are
    // cumulative.
    int changes = 0;
    f.OnChange = [&](TObject*) { ++changes; };
    f.SetStyle(f.Style() + fsBold);
    f.SetStyle(f.Style() + fsBold); // unchanged: no event
    EXPECT_TRUE(f.Style().Contains(fsBold));
    EXPECT_FALSE(f.Style().Contains(fsItalic));
    // The set expression is evaluated before the call, so adding italic and dropping bold arrives
    // as one change and raises one event. With the first bold edit that makes two.
    f.SetStyle(f.Style() + fsItalic - fsBold);
    EXPECT_EQ(f.Style(), TFontStyles{fsItalic});
    EXPECT_EQ(changes, 2);

    TFont other;
    other.SetName("Courier New");
    other.SetSize(10);
    other.SetColor(clRed);
    other.SetPitch(fpFixed);
    f.Assign(&other);
    EXPECT_EQ(changes, 3); // one event for the whole copy
    EXPECT_TRUE(f.SameAs(other));
    // The copied size of 10 shows up as its height at 96 dpi.
    EXPECT_EQ(f.Height(), -13);

    // Any persistent object that is not a font will do here; Assign must refuse it by throwing.
    TSizeConstraints notAFont;
    EXPECT_THROW(f.Assign(&notAFont), Exception);
}

TEST(FontTest, FixedTextMetricsCountCharacters) {
    TFont f;
    // The word has 8 characters but 16 bytes in UTF-8. Counting bytes would give 80 instead of 40.
    EXPECT_EQ(f.TextWidth("Название"), 8 * 5); // Cyrillic: one width per character
    EXPECT_EQ(f.TextHeight(), 13);
    f.SetStyle({fsBold});
    // Bold widens a character from 5 to 6 units, so the same word measures 48.
    EXPECT_EQ(f.TextWidth("Название"), 8 * 6);
    EXPECT_EQ(f.TextWidth(""), 0);
}

// ---- Parents and children ----

struct FormFixture : ::testing::Test {
    // The form is the owner of whatever Add creates, so resetting this pointer releases those
    // controls too.
    std::unique_ptr<TForm> form = MakeForm<TForm>();

    // The owner is the form even when the parent is a nested container. That is why
    // form->FindComponent finds a control at any depth, while ControlCount on a parent sees just
    // its direct children.
    template <class T> T* Add(TWinControl* parent, const std::string& name) {
        T* c = NewControl<T>(form.get());
        c->SetName(name);
        c->SetParent(parent);
        return c;
    }
};

using ParentTest = FormFixture;

// Creation order is edit1, label1, check, label2. Labels have no window and are listed ahead of
// the windowed controls, with creation order kept inside both groups, so an index into Controls is
// not a creation index.
TEST_F(ParentTest, ControlsListWindowlessFirstThenWindowedInCreationOrder) {
    auto* edit1 = Add<TEdit>(form.get(), "edit1");
    auto* label1 = Add<TLabel>(form.get(), "label1");
    auto* check = Add<TCheckBox>(form.get(), "check");
    auto* label2 = Add<TLabel>(form.get(), "label2");
    std::vector<TControl*> order;
    for (int i = 0; i < form->ControlCount(); ++i)
        order.push_back(form->Controls(i));
    EXPECT_THAT(order, ElementsAre(label1, label2, edit1, check));
    // Four controls occupy indexes 0 to 3, so 4 is the first one out of range.
    EXPECT_THROW(form->Controls(4), EListError);
    // The control is named "check"; the lookup ignores case.
    EXPECT_EQ(form->FindChildControl("CHECK"), check);
    EXPECT_EQ(form->FindComponent("label2"), label2);
}

TEST_F(ParentTest, ReparentingMovesBetweenListsAndRefusesCycles) {
    auto* panel = Add<TGroupBox>(form.get(), "panel");
    auto* inner = Add<TGroupBox>(panel, "inner");
    auto* edit = Add<TEdit>(form.get(), "edit");
    edit->SetParent(inner);
    // The edit left the form's own list when it moved, so just the panel remains there.
    // ContainsControl still finds the edit because it looks through nested levels.
    EXPECT_EQ(form->ControlCount(), 1);
    EXPECT_EQ(inner->Controls(0), edit);
    EXPECT_TRUE(form->ContainsControl(edit));
    EXPECT_FALSE(inner->ContainsControl(panel));
    // The inner box already sits on the panel, so this would close a loop in the parent chain. A
    // control as its own parent is the shortest such loop and is refused the same way.
    EXPECT_THROW(panel->SetParent(inner), EInvalidOperation);
    EXPECT_THROW(panel->SetParent(panel), EInvalidOperation);
    edit->SetParent(nullptr);
    EXPECT_EQ(inner->ControlCount(), 0);
    EXPECT_EQ(edit->Parent(), nullptr);
}

// A control is listed twice, by its parent for display and by its owner for lifetime. Freeing it
// must clear both entries, or the form would later free it again.
TEST_F(ParentTest, ChildFreedFirstLeavesParentAndOwnerLists) {
    auto* panel = Add<TGroupBox>(form.get(), "panel");
    auto* edit = Add<TEdit>(panel, "edit");
    Add<TEdit>(panel, "other");
    edit->Free();
    EXPECT_EQ(panel->ControlCount(), 1);
    EXPECT_EQ(form->FindComponent("edit"), nullptr);
    EXPECT_EQ(panel->Controls(0)->Name(), "other");
}

TEST_F(ParentTest, ParentFreedFreesTheChildrenOnIt) {
    auto* panel = Add<TGroupBox>(form.get(), "panel");
    Add<TEdit>(panel, "edit");
    Add<TLabel>(panel, "label");
    // With no owner, this check box depends on its parent alone to be freed.
    auto* unowned = NewControl<TCheckBox>(nullptr);
    unowned->SetParent(panel);
    const int before = form->ComponentCount();
    panel->Free(); // the edit and the label are the form's, the check box nobody's
    // The three are the panel, the edit and the label. The check box was never in the form's
    // component list, so it does not affect the count.
    EXPECT_EQ(form->ComponentCount(), before - 3);
    EXPECT_EQ(form->FindComponent("edit"), nullptr);
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(ParentTest, FormFreesEverythingWhateverTheOrderOfCreation) {
    // Children created before their parent: the owner frees the last first.
    auto* edit = NewControl<TEdit>(form.get());
    auto* panel = Add<TGroupBox>(form.get(), "panel");
    auto* inner = Add<TGroupBox>(panel, "inner");
    edit->SetParent(inner);
    // Focus is moved twice so that the form is destroyed while a nested control holds it. The
    // focused control is tracked outside the form and must not keep pointing at a freed object.
    inner->SetFocus();
    edit->SetFocus();
    form.reset();
    EXPECT_EQ(FocusedControl(), nullptr);
}

TEST_F(ParentTest, ShowingNeedsEveryParentVisible) {
    auto* panel = Add<TGroupBox>(form.get(), "panel");
    auto* edit = Add<TEdit>(panel, "edit");
    EXPECT_FALSE(edit->Showing()); // the form is not shown yet
    form->Show();
    EXPECT_TRUE(edit->Showing());
    panel->Hide();
    // Hiding the panel leaves the edit's own Visible flag alone. Showing is worked out from the
    // whole parent chain, so the edit reappears with the panel without being touched.
    EXPECT_TRUE(edit->Visible());
    EXPECT_FALSE(edit->Showing());
    panel->Show();
    edit->Hide();
    EXPECT_FALSE(edit->Showing());
    EXPECT_TRUE(panel->Showing());
    // Visible by itself is not enough: a control with no parent has no form to be shown on.
    TEdit loose(nullptr);
    EXPECT_FALSE(loose.Showing());
    form->Hide();
}

TEST_F(ParentTest, ColourAndFontFollowTheParentUntilSetHere) {
    auto* panel = Add<TGroupBox>(form.get(), "panel");
    auto* label = Add<TLabel>(panel, "label");
    auto* edit = Add<TEdit>(panel, "edit");
    EXPECT_EQ(form->Color(), clBtnFace);
    EXPECT_EQ(label->Color(), clBtnFace); // through the group box
    EXPECT_EQ(edit->Color(), clWindow);   // edits keep their own
    EXPECT_FALSE(edit->ParentColor());

    panel->SetColor(clWhite);
    EXPECT_EQ(label->Color(), clWhite);
    // Setting a colour directly breaks the link to the parent, so the panel's later change to grey
    // must not reach the label.
    label->SetColor(clRed);
    EXPECT_FALSE(label->ParentColor());
    panel->SetColor(clGray);
    EXPECT_EQ(label->Color(), clRed);
    // Restoring the link takes the parent's present colour, clGray, not the clWhite the label had
    // last inherited.
    label->SetParentColor(true);
    EXPECT_EQ(label->Color(), clGray);

    form->Font()->SetStyle({fsBold});
    EXPECT_TRUE(label->Font()->Style().Contains(fsBold));
    EXPECT_TRUE(label->ParentFont());
    // Changing one property through Font() detaches the entire font. The form's new name therefore
    // never reaches the label, which stays on Tahoma although only its size was changed.
    label->Font()->SetSize(12);
    EXPECT_FALSE(label->ParentFont());
    form->Font()->SetName("Courier New");
    EXPECT_EQ(label->Font()->Name(), "Tahoma");
    // The font link is separate from the colour link: the edit keeps its own colour yet still
    // follows the form's font.
    EXPECT_EQ(edit->Font()->Name(), "Courier New");
}

// ---- Bounds, alignment, anchors ----

using BoundsTest = FormFixture;

// Three resize events are expected: the first SetBounds, the clamp from 100 to 80 when the maximum
// is set, and the request for 10 that is raised to the minimum of 50. Moving with SetLeft raises
// none, nor does setting a minimum of 50 on a width of 100.
TEST_F(BoundsTest, ResizeFiresOnSizeChangeOnlyAndConstraintsHold) {
    auto* edit = Add<TEdit>(form.get(), "edit");
    int resized = 0;
    edit->OnResize = [&](TObject*) { ++resized; };
    edit->SetBounds(10, 20, 100, 21);
    EXPECT_EQ(resized, 1);
    edit->SetLeft(30);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(edit->Left(), 30);
    edit->Constraints()->SetMinWidth(50);
    edit->Constraints()->SetMaxWidth(80); // applies at once
    EXPECT_EQ(edit->Width(), 80);
    edit->SetWidth(10);
    EXPECT_EQ(edit->Width(), 50);
    EXPECT_EQ(resized, 3);
}

// Top and bottom take the full width first, 40 and 30 high, so the bottom box starts at
// 300-30=270. The left box gets the 230 between them, and the client box takes the remaining
// 400-100=300 by 230. The form's whole bounds count as client area.
TEST_F(BoundsTest, AlignedChildrenShareTheClientArea) {
    form->SetBounds(0, 0, 400, 300);
    auto* top = Add<TGroupBox>(form.get(), "top");
    // Size is set before the alignment because an edge-aligned control keeps its thickness and has
    // its other dimension stretched.
    top->SetHeight(40);
    top->SetAlign(alTop);
    auto* bottom = Add<TGroupBox>(form.get(), "bottom");
    bottom->SetHeight(30);
    bottom->SetAlign(alBottom);
    auto* left = Add<TGroupBox>(form.get(), "left");
    left->SetWidth(100);
    left->SetAlign(alLeft);
    auto* client = Add<TGroupBox>(form.get(), "client");
    client->SetAlign(alClient);

    struct Case {
        const char* name;
        TControl* c;
        int l, t, w, h;
    } cases[] = {
        {"top", top, 0, 0, 400, 40},
        {"bottom", bottom, 0, 270, 400, 30},
        {"left", left, 0, 40, 100, 230},
        {"client", client, 100, 40, 300, 230},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.c->Left(), c.l);
        EXPECT_EQ(c.c->Top(), c.t);
        EXPECT_EQ(c.c->Width(), c.w);
        EXPECT_EQ(c.c->Height(), c.h);
    }
    // A hidden control gives its space back: the client box moves up to 0 and grows to 300-30=270.
    top->Hide();
    EXPECT_EQ(client->Top(), 0);
    EXPECT_EQ(client->Height(), 270);
    form->SetWidth(500);
    EXPECT_EQ(client->Width(), 400);
}

// The panel grows by 60 across and 30 down. The right-anchored edit keeps its 10 units from the
// right edge and moves from 140 to 200, the one anchored on both sides widens from 180 to 240, and
// the button moves from 70 to 100. The first edit has default anchors and stays put.
TEST_F(BoundsTest, AnchorsKeepDistancesWhenTheParentResizes) {
    auto* panel = Add<TGroupBox>(form.get(), "panel");
    panel->SetBounds(0, 0, 200, 100);
    auto* fixed = Add<TEdit>(panel, "fixed");
    fixed->SetBounds(10, 10, 50, 21);
    auto* right = Add<TEdit>(panel, "right");
    right->SetBounds(140, 10, 50, 21);
    right->SetAnchors({akTop, akRight});
    auto* stretch = Add<TEdit>(panel, "stretch");
    stretch->SetBounds(10, 40, 180, 21);
    stretch->SetAnchors({akLeft, akTop, akRight});
    auto* bottom = Add<TButton>(panel, "bottom");
    bottom->SetBounds(10, 70, 75, 25);
    bottom->SetAnchors({akLeft, akBottom});

    panel->SetBounds(0, 0, 260, 130);
    EXPECT_EQ(fixed->Left(), 10);
    EXPECT_EQ(right->Left(), 200);
    EXPECT_EQ(stretch->Width(), 240);
    EXPECT_EQ(bottom->Top(), 100);
}

// ---- Focus ----

using FocusTest = FormFixture;

// The form's active control, the screen's active control and the focused control have to agree
// after a focus change. Freeing the focused edit clears the record and does not pass focus to
// edit1.
TEST_F(FocusTest, SetFocusRecordsTheActiveControl) {
    auto* edit1 = Add<TEdit>(form.get(), "edit1");
    auto* edit2 = Add<TEdit>(form.get(), "edit2");
    edit1->SetFocus();
    EXPECT_EQ(form->ActiveControl(), edit1);
    EXPECT_TRUE(edit1->Focused());
    edit2->SetFocus();
    EXPECT_EQ(form->ActiveControl(), edit2);
    EXPECT_FALSE(edit1->Focused());
    EXPECT_EQ(Screen()->ActiveControl(), edit2);
    edit2->Free();
    EXPECT_EQ(form->ActiveControl(), nullptr);
    EXPECT_EQ(FocusedControl(), nullptr);
}

TEST_F(FocusTest, HiddenOrDisabledControlsRefuse) {
    auto* panel = Add<TGroupBox>(form.get(), "panel");
    auto* edit = Add<TEdit>(panel, "edit");
    auto* other = Add<TEdit>(form.get(), "other");
    // Gives the form a known active control, so a refused SetFocus can be shown to leave it
    // unchanged.
    other->SetFocus();
    struct Case {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"hidden", [&] { edit->Hide(); }},
        {"disabled", [&] { edit->SetEnabled(false); }},
        {"hidden parent", [&] { panel->Hide(); }},
        {"disabled parent", [&] { panel->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_FALSE(edit->CanFocus());
        // A try block is used because EXPECT_THROW checks the type alone, and the message text
        // matters here too.
        try {
            edit->SetFocus();
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), "Cannot focus a disabled or invisible window");
        }
        EXPECT_EQ(form->ActiveControl(), other);
        // Undoes whatever the case arranged, so the next one is refused for its own reason and not
        // for a leftover state.
        edit->Show();
        edit->SetEnabled(true);
        panel->Show();
        panel->SetEnabled(true);
    }
    EXPECT_TRUE(edit->CanFocus());
    TEdit elsewhere(nullptr); // not on this form
    EXPECT_THROW(form->SetActiveControl(&elsewhere), EInvalidOperation);
}

// Only containers that are really entered or left get events. Going from edit1 to edit2 leaves
// panel1 and enters panel2, exits running from the inside out and enters from the outside in.
// Going from edit2 to edit3 stays within panel2, so the panel logs nothing.
TEST_F(FocusTest, EnterAndExitRunThroughTheContainers) {
    auto* panel1 = Add<TGroupBox>(form.get(), "panel1");
    auto* edit1 = Add<TEdit>(panel1, "edit1");
    auto* panel2 = Add<TGroupBox>(form.get(), "panel2");
    auto* edit2 = Add<TEdit>(panel2, "edit2");
    auto* edit3 = Add<TEdit>(panel2, "edit3");
    std::vector<std::string> log;
    for (TWinControl* c : std::vector<TWinControl*>{panel1, edit1, panel2, edit2, edit3}) {
        // The control is captured by value because the loop variable changes on each pass; the log
        // is shared by reference.
        c->OnEnter = [&log, c](TObject*) { log.push_back("enter " + c->Name()); };
        c->OnExit = [&log, c](TObject*) { log.push_back("exit " + c->Name()); };
    }
    edit1->SetFocus();
    edit2->SetFocus();
    edit3->SetFocus();
    EXPECT_THAT(log, ElementsAre("enter panel1", "enter edit1", "exit edit1", "exit panel1",
                                 "enter panel2", "enter edit2", "exit edit2", "enter edit3"));
}

// OnExit has to run before the active control is replaced. A validating handler can then throw,
// and the exception reaches the caller of SetFocus with edit1 still active.
TEST_F(FocusTest, AnExitHandlerThatRaisesKeepsTheFocus) {
    auto* edit1 = Add<TEdit>(form.get(), "edit1");
    auto* edit2 = Add<TEdit>(form.get(), "edit2");
    edit1->SetFocus();
    edit1->OnExit = [](TObject*) { throw Exception("Неверно указан год!"); };
    EXPECT_THROW(edit2->SetFocus(), Exception);
    EXPECT_EQ(form->ActiveControl(), edit1);
}

TEST_F(FocusTest, TabOrderAndSelectNext) {
    auto* a = Add<TEdit>(form.get(), "a");
    auto* panel = Add<TGroupBox>(form.get(), "panel");
    auto* b = Add<TEdit>(panel, "b");
    auto* c = Add<TEdit>(form.get(), "c");
    auto* hidden = Add<TEdit>(form.get(), "hidden");
    hidden->Hide();
    EXPECT_EQ(a->TabOrder(), 0);
    EXPECT_EQ(c->TabOrder(), 2);
    // Tab positions count within one parent, so b on the panel takes none of the form's. Moving c
    // to 0 pushes a to 1 and the panel to 2.
    c->SetTabOrder(0);
    EXPECT_EQ(c->TabOrder(), 0);
    EXPECT_EQ(a->TabOrder(), 1);

    std::vector<TWinControl*> order;
    // The list goes depth first, a container followed by its children, and filters nothing: the
    // hidden edit and the group box are both in it. Skipping them is left to SelectNext.
    form->GetTabOrderList(order);
    EXPECT_THAT(order, ElementsAre(c, a, panel, b, hidden));

    c->SetFocus();
    form->SelectNext(form->ActiveControl(), true, true);
    EXPECT_EQ(form->ActiveControl(), a);
    form->SelectNext(form->ActiveControl(), true, true); // the group box has no tab stop
    EXPECT_EQ(form->ActiveControl(), b);
    form->SelectNext(form->ActiveControl(), true, true); // the hidden edit is skipped; wraps
    EXPECT_EQ(form->ActiveControl(), c);
    // Going backwards from the first control wraps to the end of the list, passes over the hidden
    // edit and lands on b.
    form->SelectNext(form->ActiveControl(), false, true);
    EXPECT_EQ(form->ActiveControl(), b);
}

// ---- Clicks, keys, links ----

using EventsTest = FormFixture;

TEST_F(EventsTest, UserClickNeedsAReachableControlAndFocusesIt) {
    auto* edit = Add<TEdit>(form.get(), "edit");
    auto* button = Add<TButton>(form.get(), "button");
    std::vector<std::string> log;
    edit->OnExit = [&](TObject*) { log.push_back("exit edit"); };
    button->OnClick = [&](TObject*) { log.push_back("click"); };
    edit->SetFocus();
    // A simulated user click moves focus before it clicks, so the edit's exit handler runs first
    // and could still validate its input.
    button->ClickByUser();
    EXPECT_THAT(log, ElementsAre("exit edit", "click"));
    EXPECT_EQ(form->ActiveControl(), button);

    button->SetEnabled(false);
    try {
        button->ClickByUser();
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Cannot click a disabled or invisible control");
    }
    // Click skips the reachability check that ClickByUser makes, so the log gains a third entry
    // although the button is disabled.
    button->Click(); // code may still click it
    EXPECT_EQ(log.size(), 3u);
}

// With KeyPreview on, the form sees a key before the control does. A letter then goes on to the
// control's key press event, while Enter and Escape end as clicks on the default and cancel
// buttons and log no press.
TEST_F(EventsTest, KeysReachPreviewControlAndDialogButtons) {
    auto* edit = Add<TEdit>(form.get(), "edit");
    auto* ok = Add<TButton>(form.get(), "ok");
    ok->SetDefault(true);
    auto* cancel = Add<TButton>(form.get(), "cancel");
    cancel->SetCancel(true);
    auto* memo = Add<TMemo>(form.get(), "memo");
    std::vector<std::string> log;
    form->SetKeyPreview(true);
    // The key is passed by reference so that a handler can change it or, by setting it to 0, stop
    // it.
    form->OnKeyDown = [&](TObject* s, uint16_t& k, TShiftState) {
        log.push_back((s == form.get() ? "form down " : "? ") + std::to_string(k));
    };
    edit->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) {
        log.push_back("edit down " + std::to_string(k));
    };
    edit->OnKeyPress = [&](TObject*, char32_t& c) {
        log.push_back("edit press " + std::to_string(static_cast<int>(c)));
    };
    ok->OnClick = [&](TObject*) { log.push_back("ok"); };
    cancel->OnClick = [&](TObject*) { log.push_back("cancel"); };

    edit->KeyByUser('A', {ssShift});
    edit->KeyByUser(VK_RETURN);
    edit->KeyByUser(VK_ESCAPE);
    memo->KeyByUser(VK_RETURN); // the memo keeps Enter for itself
    EXPECT_THAT(log, ElementsAre("form down 65", "edit down 65", "edit press 65", "form down 13",
                                 "edit down 13", "ok", "form down 27", "edit down 27", "cancel",
                                 "form down 13"));

    log.clear();
    // The edit and button handlers are still in place, so an empty log shows that neither the
    // control nor the default button saw the key.
    form->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) { k = 0; }; // swallowed by the form
    edit->KeyByUser(VK_RETURN);
    EXPECT_TRUE(log.empty());
}

// The edit refers to the menu but does not own it; the form does. The reference has to be cleared
// when the menu goes, or the getter would return a dangling pointer.
TEST_F(EventsTest, PopupMenuIsForgottenWhenFreed) {
    auto* edit = Add<TEdit>(form.get(), "edit");
    auto* menu = NewComponent<TPopupMenu>(form.get());
    edit->SetPopupMenu(menu);
    EXPECT_EQ(edit->PopupMenu(), menu);
    menu->Free();
    EXPECT_EQ(edit->PopupMenu(), nullptr);
}

// A binding the way the action layer makes one, counting what it is asked.
class CountingBinding : public TControlActionBinding {
public:
    // Neither argument is owned. The counter belongs to the test and must outlive the binding,
    // which writes to it on execution.
    CountingBinding(TBasicAction& action, int& executed) : FAction(&action), FExecuted(executed) {}
    TBasicAction* Action() const override { return FAction; }
    bool Execute() override {
        ++FExecuted;
        return true;
    }

private:
    TBasicAction* FAction;
    int& FExecuted;
};

TEST_F(EventsTest, ClickRunsTheBoundActionUnlessOnClickIsAssigned) {
    // The action layer installs its binder with the first action; ours goes in after.
    auto* action = NewComponent<TAction>(form.get());
    // The binder is global, so the present one is kept and put back at the end for the tests that
    // follow.
    const TControlActionBinder saved = ControlActionBinder();
    int bound = 0, executed = 0;
    SetControlActionBinder([&](TControl&, TBasicAction& a) {
        ++bound;
        return std::make_unique<CountingBinding>(a, executed);
    });
    auto* button = Add<TButton>(form.get(), "button");
    button->SetAction(action);
    // The binding is made when the action is assigned, not when the button is clicked.
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(button->Action(), action);
    button->Click();
    EXPECT_EQ(executed, 1);
    int clicked = 0;
    button->OnClick = [&](TObject*) { ++clicked; };
    button->Click();
    // An assigned OnClick takes the place of the action: the handler runs once and the action's
    // count stays at 1.
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(clicked, 1);
    button->SetAction(nullptr);
    EXPECT_EQ(button->Action(), nullptr);

    // Without an action layer the control only remembers the action.
    SetControlActionBinder(nullptr);
    button->SetAction(action);
    EXPECT_EQ(button->Action(), action);
    // Even without a binding the button must notice that its action is freed and drop the pointer.
    action->Free();
    EXPECT_EQ(button->Action(), nullptr);
    SetControlActionBinder(saved);
}

} // namespace
