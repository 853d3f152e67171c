/*
 * Checks the text, selection and event rules of the standard controls on a form that is not shown.
 * Two ways in are kept apart throughout: setters, which stand for the program, and the ByUser
 * calls, which stand for a person; they differ in length limits, in the Modified flag and in which
 * events fire. Handlers write words into the fixture's log, so a test can read off what fired, how
 * often and in what order. Several checks count log entries over a whole run of calls, so a call
 * added in the middle can change the number expected at the end.
 */
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/TzControls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

struct StdCtrlsTest : ::testing::Test {
    std::unique_ptr<TForm> form = MakeForm<TForm>();
    std::vector<std::string> log;

    // The form owns the control even when parent is another one, so it is freed with the form.
    template <class T> T* Add(const std::string& name, TWinControl* parent = nullptr) {
        T* c = NewControl<T>(form.get());
        c->SetName(name);
        c->SetParent(parent != nullptr ? parent : form.get());
        return c;
    }
    TNotifyEvent Logger(const std::string& what) {
        // Holds a copy of the word but a plain pointer to the fixture, so the handler must not be
        // run after the test has ended.
        return [this, what](TObject*) { log.push_back(what); };
    }
};

TEST_F(StdCtrlsTest, ClassNamesAreTheSystemsOwn) {
    struct Case {
        std::string expected;
        TControl* control;
    } cases[] = {
        {"TEdit", Add<TEdit>("a")},
        {"TMaskEdit", Add<TMaskEdit>("b")},
        {"TMemo", Add<TMemo>("c")},
        {"TLabel", Add<TLabel>("d")},
        {"TCheckBox", Add<TCheckBox>("e")},
        {"TRadioButton", Add<TRadioButton>("f")},
        {"TComboBox", Add<TComboBox>("g")},
        {"TListBox", Add<TListBox>("h")},
        {"TButton", Add<TButton>("i")},
        {"TGroupBox", Add<TGroupBox>("j")},
        {"TTzMaskEdit", Add<TTzMaskEdit>("k")},
        {"TTzNumEdit", Add<TTzNumEdit>("l")},
        {"TForm", form.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.control->ClassName(), c.expected);
    }
}

// ---- Edits ----

TEST_F(StdCtrlsTest, EditFiresOnChangeWhenItsTextChangesInCode) {
    auto* edit = Add<TEdit>("edit");
    edit->OnChange = Logger("change");
    // Three of these four calls change the text: the repeated one fires nothing, while SetCaption
    // counts as a change because it sets the same text as SetText.
    edit->SetText("Бюджет");
    edit->SetText("Бюджет");
    edit->SetCaption("Фонд");
    edit->Clear();
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(edit->Text(), "");
    EXPECT_FALSE(edit->Modified());
}

TEST_F(StdCtrlsTest, EditTypingCutsAtMaxLengthAndRefusesReadOnly) {
    auto* edit = Add<TEdit>("edit");
    edit->SetMaxLength(5);
    edit->OnChange = Logger("change");
    // Cutting is no refusal: the call returns true, the caret goes behind the fifth character and
    // the edit becomes the active control.
    EXPECT_TRUE(edit->TypeByUser("Расчетная форма"));
    EXPECT_EQ(edit->Text(), "Расче"); // five characters, ten bytes
    EXPECT_TRUE(edit->Modified());
    EXPECT_EQ(edit->SelStart(), 5);
    EXPECT_EQ(form->ActiveControl(), edit);
    edit->SetText("Код 1234567"); // code is not limited
    EXPECT_EQ(edit->Text(), "Код 1234567");
    EXPECT_FALSE(edit->Modified());

    edit->SetReadOnly(true);
    // A read-only or hidden edit throws instead of returning false, and fires no OnChange: the two
    // log entries are the typing and the SetText above.
    EXPECT_THROW(edit->TypeByUser("x"), EInvalidOperation);
    edit->SetReadOnly(false);
    edit->Hide();
    EXPECT_THROW(edit->TypeByUser("x"), EInvalidOperation);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(StdCtrlsTest, EditSelectionCountsCharacters) {
    auto* edit = Add<TEdit>("edit");
    edit->SetText("Объем фонда");
    // Position 6 is behind "Объем " and the text has 11 characters, so a length of 100 is cut to
    // 5. Replacing the selection leaves the caret behind the new word, 6 + 5 = 11.
    edit->SetSelStart(6);
    edit->SetSelLength(100);
    EXPECT_EQ(edit->SelLength(), 5);
    EXPECT_EQ(edit->SelText(), "фонда");
    edit->SetSelText("части");
    EXPECT_EQ(edit->Text(), "Объем части");
    EXPECT_EQ(edit->SelStart(), 11);
    edit->SetSelLength(0);
    EXPECT_EQ(edit->SelLength(), 0);
    edit->SetFocus(); // AutoSelect
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(edit->SelLength(), 11);
}

TEST_F(StdCtrlsTest, MaskEditKeepsLiteralsAndBlanks) {
    auto* edit = Add<TMaskEdit>("time");
    edit->SetEditMask("99:99");
    EXPECT_TRUE(edit->IsMasked());
    EXPECT_EQ(edit->Text(), "  :  ");
    EXPECT_EQ(edit->EditText(), "__:__");

    // The acts run in order on one edit, but each replaces the whole text, so no row builds on the
    // one before. In "1x:3" the x leaves its place blank; in the typed "9:05" the colon jumps past
    // the empty second place, giving "9 :05". A refused row returns false yet keeps the characters
    // that fit: "1a2" leaves 1 and 2.
    struct Case {
        const char* name;
        std::function<bool()> act;
        bool accepted;
        const char* text;
    } cases[] = {
        {"set in code",
         [&] {
             edit->SetText("12:30");
             return true;
         },
         true, "12:30"},
        {"code, odd characters",
         [&] {
             edit->SetText("1x:3");
             return true;
         },
         true, "1 :3 "},
        {"typed digits skip the literal", [&] { return edit->TypeByUser("0915"); }, true, "09:15"},
        {"typed literal is taken", [&] { return edit->TypeByUser("9:05"); }, true, "9 :05"},
        {"typed partly", [&] { return edit->TypeByUser("12:3"); }, true, "12:3 "},
        {"letters refused", [&] { return edit->TypeByUser("1a2"); }, false, "12:  "},
        {"too long", [&] { return edit->TypeByUser("123456"); }, false, "12:34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.act(), c.accepted);
        EXPECT_EQ(edit->Text(), c.text);
    }
}

TEST_F(StdCtrlsTest, MaskEditSectionsCaseAndRequiredPositions) {
    auto* code = Add<TMaskEdit>("code");
    // In this mask ">" puts letters in upper case, L wants a letter and 0 a digit. The second
    // part, 0, leaves the literals out of Text, and the third, "*", marks a blank place in
    // EditText.
    code->SetEditMask(">LL-000;0;*");
    EXPECT_EQ(code->EditText(), "**-***");
    EXPECT_TRUE(code->TypeByUser("аб123"));
    EXPECT_EQ(code->Text(), "АБ123"); // literals not kept, letters in upper case
    EXPECT_EQ(code->EditText(), "АБ-123");
    code->SetText("вг45");
    EXPECT_EQ(code->EditText(), "ВГ-45*");

    auto* other = Add<TEdit>("other");
    code->SetFocus();
    // Two of the three required digits are still missing, so leaving the edit must throw and the
    // focus must stay where it was.
    EXPECT_TRUE(code->TypeByUser("аб1"));
    try {
        other->SetFocus();
        ADD_FAILURE() << "no exception";
    } catch (const EDBEditError& e) {
        EXPECT_EQ(e.Message(), "Invalid input value.  Use escape key to abandon changes");
    }
    EXPECT_EQ(form->ActiveControl(), code);
    code->SetText("аб123"); // set in code: not checked on leaving
    other->SetFocus();
    EXPECT_EQ(form->ActiveControl(), other);
}

TEST_F(StdCtrlsTest, MemoLinesAndText) {
    auto* memo = Add<TMemo>("memo");
    memo->OnChange = Logger("change");
    memo->Lines()->Add("Первая");
    memo->Lines()->Add("Вторая");
    // Text puts breaks between the lines, while Lines()->Text ends the last one with a break too.
    EXPECT_EQ(memo->Text(), "Первая\r\nВторая");
    EXPECT_EQ(memo->Lines()->Text(), "Первая\r\nВторая\r\n");
    memo->SetText("a\nb\nc");
    EXPECT_EQ(memo->Lines()->Count(), 3);
    // The memo already holds these three lines with the same breaks, so this is no change. That is
    // why the log has four entries for five edits: two Adds, the first SetText and the typing,
    // which replaces the three lines by one.
    memo->SetText("a\r\nb\r\nc");
    EXPECT_TRUE(memo->TypeByUser("x"));
    EXPECT_EQ(memo->Lines()->Count(), 1);
    EXPECT_EQ(log.size(), 4u);
}

// ---- Labels ----

TEST_F(StdCtrlsTest, LabelSizesToItsCaption) {
    auto* label = Add<TLabel>("label");
    label->SetLeft(100);
    label->SetCaption("&Название");
    // The "&" takes no room: eight letters at 5 pixels make 40.
    EXPECT_EQ(label->Width(), 8 * 5);
    EXPECT_EQ(label->Height(), 13);

    label->SetAlignment(taRightJustify);
    label->SetCaption("Код");
    EXPECT_EQ(label->Width(), 15);
    // 40 wide from 100 put the right edge at 140; "Код" is 15 wide, so Left must move to 125.
    EXPECT_EQ(label->Left() + label->Width(), 140); // right edge kept

    auto* wrapped = Add<TLabel>("wrapped");
    wrapped->SetWordWrap(true);
    wrapped->SetWidth(113);
    // 29 characters need 145 pixels at 5 each, more than 113, so the text breaks after "бюдж."
    // into two lines of 14, each 13 high.
    wrapped->SetCaption("Итоговая бюдж. обеспеченность");
    EXPECT_EQ(wrapped->Width(), 113);
    EXPECT_EQ(wrapped->Height(), 2 * 13);

    auto* fixed = Add<TLabel>("fixed");
    fixed->SetAutoSize(false);
    fixed->SetBounds(0, 0, 150, 33);
    fixed->SetCaption("% от суммы части фонда");
    EXPECT_EQ(fixed->Width(), 150);
    EXPECT_EQ(fixed->Height(), 33);
}

TEST_F(StdCtrlsTest, LabelForgetsAFreedFocusControl) {
    auto* label = Add<TLabel>("label");
    auto* edit = Add<TEdit>("edit");
    label->SetFocusControl(edit);
    EXPECT_EQ(label->FocusControl(), edit);
    edit->Free();
    EXPECT_EQ(label->FocusControl(), nullptr);
}

// ---- Check boxes and radio buttons ----

TEST_F(StdCtrlsTest, CheckBoxClicksWhenItsStateChangesInCode) {
    auto* check = Add<TCheckBox>("check");
    // Reports the state seen inside the event, so it must be set before OnClick runs. Going from
    // unchecked to grayed fires too, which gives the second "unchecked".
    check->OnClick = [&](TObject*) { log.push_back(check->Checked() ? "checked" : "unchecked"); };
    check->SetChecked(true);
    check->SetChecked(true);
    check->SetChecked(false);
    check->SetState(cbGrayed);
    EXPECT_FALSE(check->Checked());
    EXPECT_THAT(log, ElementsAre("checked", "unchecked", "unchecked"));
    check->SetCheckedByAction(true); // an action sets it without a click
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(StdCtrlsTest, CheckBoxUserClicksStepThroughTheStates) {
    struct Case {
        const char* name;
        bool allowGrayed;
        // The steps start from unchecked. Without gray two states alternate; with it the round is
        // grayed, checked, unchecked and then grayed again, and each step fires one OnClick.
        std::vector<TCheckBoxState> steps;
    } cases[] = {
        {"two states", false, {cbChecked, cbUnchecked, cbChecked}},
        {"grayed allowed", true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* check = Add<TCheckBox>(std::string("check") + (c.allowGrayed ? "3" : "2"));
        check->SetAllowGrayed(c.allowGrayed);
        int clicks = 0;
        check->OnClick = [&](TObject*) { ++clicks; };
        for (TCheckBoxState expected : c.steps) {
            check->ClickByUser();
            EXPECT_EQ(check->State(), expected);
        }
        EXPECT_EQ(clicks, static_cast<int>(c.steps.size()));
    }
}

TEST_F(StdCtrlsTest, RadioButtonsOfOneParentExcludeEachOther) {
    auto* group = Add<TGroupBox>("group");
    auto* a = Add<TRadioButton>("a", group);
    auto* b = Add<TRadioButton>("b", group);
    auto* elsewhere = Add<TRadioButton>("elsewhere");
    a->OnClick = Logger("a");
    b->OnClick = Logger("b");
    elsewhere->SetChecked(true);
    a->SetChecked(true);
    // Checking b unchecks a without an event for a, so the log holds one word for each of the two.
    // The button elsewhere has the form as its parent and is left alone.
    b->ClickByUser();
    b->ClickByUser(); // already checked: nothing
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(elsewhere->Checked());
    EXPECT_THAT(log, ElementsAre("a", "b"));
}

// ---- Buttons ----

TEST_F(StdCtrlsTest, ButtonGivesTheFormItsModalResultBeforeOnClick) {
    auto* ok = Add<TButton>("ok");
    ok->SetModalResult(mrOk);
    auto* check = Add<TButton>("check");
    check->SetModalResult(mrOk);
    check->OnClick = [&](TObject*) {
        // The form already holds mrOk, 1, when the handler runs. Were the result set after
        // OnClick, it would overwrite the mrNone with which the handler refuses.
        log.push_back(std::to_string(form->ModalResult()));
        form->SetModalResult(mrNone); // refuses to close
    };
    ok->Click();
    EXPECT_EQ(form->ModalResult(), mrOk);
    check->Click();
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_THAT(log, ElementsAre("1"));
}

// ---- Combo boxes and list boxes ----

TEST_F(StdCtrlsTest, ComboBoxChangesInCodeFireNothing) {
    auto* combo = Add<TComboBox>("combo");
    combo->SetStyle(csDropDownList);
    combo->OnChange = Logger("change");
    combo->OnClick = Logger("click");
    for (const char* s : {"1-й год планирования", "2-й год планирования", "3-й год планирования"})
        combo->Items()->Add(s);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "2-й год планирования");
    combo->SetItemIndex(7);
    EXPECT_EQ(combo->ItemIndex(), -1);
    // In this style a text picks the item that equals it, case ignored; a text without a match
    // leaves the choice alone.
    combo->SetText("3-Й ГОД ПЛАНИРОВАНИЯ");
    EXPECT_EQ(combo->ItemIndex(), 2);
    combo->SetText("нет такого");
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_TRUE(log.empty());
    combo->Items()->Clear();
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
}

TEST_F(StdCtrlsTest, ComboBoxUserChoiceFiresClickThenSelectOrChange) {
    auto* combo = Add<TComboBox>("combo");
    combo->SetStyle(csDropDownList);
    // The pointers carry plain numbers and must not be followed; reading one back casts it to
    // intptr_t again.
    combo->Items()->AddObject("Январь", reinterpret_cast<TObject*>(intptr_t(1)));
    combo->Items()->AddObject("Февраль", reinterpret_cast<TObject*>(intptr_t(2)));
    combo->Items()->AddObject("Март", reinterpret_cast<TObject*>(intptr_t(3)));
    combo->OnChange = Logger("change");
    combo->OnClick = Logger("click");
    combo->SelectByUser(1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(combo->Items()->Objects(combo->ItemIndex())), 2);
    // Once OnSelect is set it fires in place of OnChange, so the second choice logs "select". The
    // beginning of an item, case ignored, is enough to choose it, and "Апрель", which matches
    // none, logs nothing.
    combo->OnSelect = Logger("select");
    EXPECT_TRUE(combo->TypeByUser("мар"));
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_FALSE(combo->TypeByUser("Апрель"));
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_THROW(combo->SelectByUser(3), EListError);
    EXPECT_THAT(log, ElementsAre("click", "change", "click", "select"));

    // The arrow keys move the choice as the user's choice does.
    log.clear();
    combo->OnSelect = nullptr;
    uint16_t key = VK_UP;
    combo->DoKeyDown(key, {});
    key = VK_DOWN;
    combo->DoKeyDown(key, {});
    EXPECT_EQ(combo->ItemIndex(), 2);
    key = VK_DOWN;
    combo->DoKeyDown(key, {}); // the last item: nothing further
    EXPECT_THAT(log, ElementsAre("click", "change", "click", "change"));
}

TEST_F(StdCtrlsTest, ComboBoxWithAnEditTakesTypedText) {
    auto* combo = Add<TComboBox>("combo");
    combo->Items()->Add("Год");
    combo->Items()->Add("Месяц");
    combo->SetMaxLength(3);
    combo->OnChange = Logger("change");
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "Месяц");
    // The box has its own edit here, so text outside the list is held and the index drops to -1;
    // MaxLength does not cut it, being a limit on typing.
    combo->SetText("Другое");
    EXPECT_EQ(combo->ItemIndex(), -1);
    // Cut to "год", which equals "Год" but for case, so item 0 is chosen while the text stays as
    // typed.
    EXPECT_TRUE(combo->TypeByUser("годовой"));
    EXPECT_EQ(combo->Text(), "год");
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_THAT(log, ElementsAre("change"));
}

TEST_F(StdCtrlsTest, ListBoxSelection) {
    auto* list = Add<TListBox>("list");
    list->OnClick = Logger("click");
    for (const char* s : {"КВД", "КОСГУ", "КЦСР"})
        list->Items()->Add(s);
    list->SetItemIndex(1);
    EXPECT_TRUE(list->Selected(1));
    EXPECT_EQ(list->SelCount(), -1);
    list->SelectByUser(2);
    EXPECT_FALSE(list->Selected(1));
    EXPECT_EQ(log.size(), 1u);

    list->SetMultiSelect(true);
    // Item 2 stays selected through the switch, so a click with Ctrl on 0 makes two; the same
    // click again takes 0 out.
    list->SelectByUser(0, {ssCtrl});
    EXPECT_EQ(list->SelCount(), 2);
    list->SelectByUser(0, {ssCtrl});
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_THROW(list->Selected(3), EListError);
    list->SetMultiSelect(false);
    list->SetItemIndex(2);
    list->Items()->Delete(2); // the current item goes
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(0);
    list->Clear();
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->Items()->Count(), 0);
}

TEST_F(StdCtrlsTest, VirtualListBoxAsksForItsTexts) {
    auto* list = Add<TListBox>("virtual");
    list->Items()->Add("stays out");
    list->SetStyle(lbVirtual);
    EXPECT_EQ(list->Count(), 0) << "switching the style empties the box";
    std::vector<int> Asked;
    list->OnData = [&](TWinControl* Control, int Index, std::string& Data) {
        EXPECT_EQ(Control, list);
        Asked.push_back(Index);
        Data = "строка " + std::to_string(Index);
    };
    list->SetMultiSelect(true);
    list->SetCount(3);
    EXPECT_EQ(list->Items()->Count(), 0);
    // Fetches this one text alone: Asked holds just 2, so setting the count asked for nothing.
    EXPECT_EQ(list->ItemText(2), "строка 2");
    EXPECT_EQ(Asked, std::vector<int>{2});
    list->SetSelected(1, true);
    list->SetSelected(2, true);
    EXPECT_EQ(list->SelCount(), 2);
    list->SetCount(2);
    EXPECT_EQ(list->SelCount(), 1) << "selections past the count go";
    // OnData would answer for any index, so the box itself must check 2 against the count.
    EXPECT_THROW(list->ItemText(2), EListError);
    list->SetItemIndex(1);
    EXPECT_EQ(list->ItemIndex(), 1);
    list->SetCount(0);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetScrollWidth(-5);
    EXPECT_EQ(list->ScrollWidth(), 0);

    auto* plain = Add<TListBox>("plain");
    plain->SetCount(5);
    EXPECT_EQ(plain->Count(), 0) << "a standard box counts its items";
    plain->Items()->Add("КБК");
    EXPECT_EQ(plain->ItemText(0), "КБК");
}

// ---- The read-only switch of the system's forms ----

// Walks the direct children by class, as the system switches forms to read-only.
void SetChildrenReadOnly(TWinControl& parent, bool editable) {
    // The walk stops at direct children: a container among them is switched itself, not the
    // controls in it. An edit is made read-only and coloured, a combo box coloured, and other
    // controls are just enabled or disabled.
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        c->SetEnabled(editable);
        if (auto* edit = dynamic_cast<TCustomEdit*>(c)) {
            edit->SetReadOnly(!editable);
            edit->SetColor(editable ? clWindow : clBtnFace);
        } else if (dynamic_cast<TCustomComboBox*>(c) != nullptr) {
            c->SetColor(editable ? clWindow : clBtnFace);
        }
    }
}

TEST_F(StdCtrlsTest, ControlsWalkedByClassTakeReadOnlyAndColour) {
    auto* panel = Add<TGroupBox>("panel");
    auto* edit = Add<TEdit>("edit", panel);
    auto* num = Add<TTzNumEdit>("num", panel);
    auto* combo = Add<TComboBox>("combo", panel);
    auto* check = Add<TCheckBox>("check", panel);
    SetChildrenReadOnly(*panel, false);
    EXPECT_TRUE(edit->ReadOnly());
    // num is reached through TCustomEdit, so an edit class that did not derive from it would not
    // be made read-only.
    EXPECT_TRUE(num->ReadOnly());
    EXPECT_EQ(num->Color(), clBtnFace);
    EXPECT_EQ(combo->Color(), clBtnFace);
    EXPECT_FALSE(check->Enabled());
    EXPECT_EQ(check->Color(), clBtnFace); // the group box's, as before
    SetChildrenReadOnly(*panel, true);
    EXPECT_FALSE(edit->ReadOnly());
    EXPECT_EQ(edit->Color(), clWindow);
}

} // namespace
