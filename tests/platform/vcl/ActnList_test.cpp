/*
 * Checks how actions run, update themselves, live in a list and drive the menu items and controls
 * linked to them. Execute first lets the action update its state, then offers the call to the
 * list's handler and last to the action's own. A linked client copies the action's properties when
 * it is attached and receives later changes through the link. Several tests free one side early,
 * because lists, actions and clients point at each other and must drop those pointers in whatever
 * order they go.
 */
#include "platform/vcl/ActnList.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A form stand-in: owns what the tests create.
struct Owner {
    // Components are created under this root, so the tests keep plain pointers to them. After Free
    // such a pointer must not be used again.
    TComponent Root{nullptr};
};

// The result of Execute has to agree with the run count: true when the handler ran, false when the
// action turned out to be disabled.
TEST(ActionExecute, RunsOnlyWhenEnabledAfterUpdate) {
    struct Case {
        const char* name;
        bool enabled;
        bool disableInUpdate;
        bool expectRan;
    };
    const Case cases[] = {
        {"enabled", true, false, true},
        {"disabled beforehand", false, false, false},
        {"OnUpdate disables", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owner o;
        auto* a = NewComponent<TAction>(&o.Root);
        a->SetEnabled(c.enabled);
        int runs = 0;
        a->OnExecute = [&](TObject* Sender) {
            EXPECT_EQ(Sender, a);
            ++runs;
        };
        // Here the action is still enabled when Execute is called and is switched off inside it.
        // Testing Enabled before the update would let the handler run once.
        if (c.disableInUpdate)
            a->OnUpdate = [&](TObject*) { a->SetEnabled(false); };
        EXPECT_EQ(a->Execute(), c.expectRan);
        EXPECT_EQ(runs, c.expectRan ? 1 : 0);
    }
}

TEST(ActionExecute, OnUpdateMayEnableAgain) {
    Owner o;
    auto* a = NewComponent<TAction>(&o.Root);
    // Starting disabled proves that Execute calls OnUpdate even then; an early exit on the flag
    // would leave the action stuck.
    a->SetEnabled(false);
    bool allowed = true;
    a->OnUpdate = [&](TObject*) { a->SetEnabled(allowed); };
    int runs = 0;
    a->OnExecute = [&](TObject*) { ++runs; };
    EXPECT_TRUE(a->Execute());
    allowed = false;
    EXPECT_FALSE(a->Execute());
    // The second Execute was refused by its update, so only the first one counts.
    EXPECT_EQ(runs, 1);
}

// Update returns false in each row because no OnUpdate is set, yet it still adjusts Enabled. Only
// the lack of OnExecute together with DisableIfNoHandler switches the action off.
TEST(ActionUpdate, NoHandlerDisablesUnlessTold) {
    struct Case {
        const char* name;
        bool hasExecute;
        bool disableIfNoHandler;
        bool expectEnabled;
    };
    const Case cases[] = {
        {"no handlers", false, true, false},
        {"execute handler only", true, true, true},
        {"no handlers, kept enabled", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owner o;
        auto* a = NewComponent<TAction>(&o.Root);
        if (c.hasExecute)
            a->OnExecute = [](TObject*) {};
        a->SetDisableIfNoHandler(c.disableIfNoHandler);
        EXPECT_FALSE(a->Update());
        EXPECT_EQ(a->Enabled(), c.expectEnabled);
    }
}

TEST(ActionList, KeepsOrderAndUpdatesAll) {
    Owner o;
    auto* list = NewComponent<TActionList>(&o.Root);
    std::vector<std::string> calls;
    std::vector<TAction*> actions;
    for (const char* name : {"actNew", "actEdit", "actDelete"}) {
        auto* a = NewComponent<TAction>(&o.Root);
        a->SetName(name);
        a->SetActionList(list);
        // The pointer is captured by value because the loop variable is gone when UpdateAll runs;
        // the log is captured by reference so that the calls share it.
        a->OnUpdate = [&calls, a](TObject*) { calls.push_back(a->Name()); };
        actions.push_back(a);
    }
    ASSERT_EQ(list->ActionCount(), 3);
    EXPECT_EQ(actions[1]->Index(), 1);

    // Moving the third action to index 0 shifts the others down by one: New, Edit, Delete becomes
    // Delete, New, Edit. UpdateAll then follows the new order.
    actions[2]->SetIndex(0);
    list->UpdateAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"actDelete", "actNew", "actEdit"}));
    EXPECT_THROW(list->Actions(3), EListError);
}

TEST(ActionList, UpdateAllSkipsActionFreedByAnEarlierHandler) {
    Owner o;
    auto* list = NewComponent<TActionList>(&o.Root);
    auto* first = NewComponent<TAction>(&o.Root);
    auto* second = NewComponent<TAction>(&o.Root);
    first->SetActionList(list);
    second->SetActionList(list);
    bool secondRan = false;
    // The second action disappears while UpdateAll is still walking the list. The walk has to
    // notice this before its next step, or it would call into a freed object.
    first->OnUpdate = [&](TObject*) { second->Free(); };
    second->OnUpdate = [&](TObject*) { secondRan = true; };
    list->UpdateAll();
    EXPECT_FALSE(secondRan);
    // The freed action has also taken itself out of the list.
    EXPECT_EQ(list->ActionCount(), 1);
}

TEST(ActionList, HandlerOfTheListComesFirst) {
    struct Case {
        const char* name;
        bool listHandles;
        int expectOwnRuns;
    };
    const Case cases[] = {{"list handles", true, 0}, {"list passes", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owner o;
        auto* list = NewComponent<TActionList>(&o.Root);
        auto* a = NewComponent<TAction>(&o.Root);
        a->SetActionList(list);
        TBasicAction* seen = nullptr;
        // Setting Handled ends the call before the action's own handler. Execute returns true
        // either way, since one of the two handlers did the work.
        list->OnExecute = [&](TBasicAction* Action, bool& Handled) {
            seen = Action;
            Handled = c.listHandles;
        };
        int own = 0;
        a->OnExecute = [&](TObject*) { ++own; };
        EXPECT_TRUE(a->Execute());
        EXPECT_EQ(seen, a);
        EXPECT_EQ(own, c.expectOwnRuns);
    }
}

TEST(ActionList, FreeingTheListFreesItsActions) {
    Owner o;
    auto* list = NewComponent<TActionList>(&o.Root);
    auto* kept = NewComponent<TAction>(&o.Root);
    auto* listed = NewComponent<TAction>(&o.Root);
    listed->SetName("actListed");
    listed->SetActionList(list);
    list->Free();
    // The lookup goes by name because the pointer to the listed action is dangling by now. The
    // action went with its list although both belong to the root.
    EXPECT_EQ(o.Root.FindComponent("actListed"), nullptr);
    EXPECT_EQ(kept->ActionList(), nullptr);
    // Three components were created; the list and its action are gone, which leaves the action
    // that never joined a list.
    EXPECT_EQ(o.Root.ComponentCount(), 1);
}

TEST(ActionChecked, GroupAndAutoCheck) {
    Owner o;
    auto* list = NewComponent<TActionList>(&o.Root);
    auto* a = NewComponent<TAction>(&o.Root);
    auto* b = NewComponent<TAction>(&o.Root);
    auto* other = NewComponent<TAction>(&o.Root);
    for (TAction* x : {a, b, other}) {
        x->SetActionList(list);
        // The empty handler matters: Execute updates the action first, and an update can disable
        // an action that has no handler.
        x->OnExecute = [](TObject*) {};
    }
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    // This action stays outside group 1 and is checked first, so it shows that checking b clears
    // only a, its partner in the group.
    other->SetChecked(true);
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(other->Checked());

    // In a group AutoCheck only checks; alone it toggles.
    b->SetAutoCheck(true);
    b->Execute();
    EXPECT_TRUE(b->Checked());
    other->SetAutoCheck(true);
    other->Execute();
    EXPECT_FALSE(other->Checked());
}

TEST(ActionLink, MenuItemTakesAndFollowsTheAction) {
    Owner o;
    auto* a = NewComponent<TAction>(&o.Root);
    a->SetCaption("Очистить");
    a->SetHint("Очистить");
    a->SetImageIndex(4);
    auto* item = NewComponent<TMenuItem>(&o.Root);
    item->SetAction(a);
    EXPECT_EQ(item->Caption(), "Очистить");
    EXPECT_EQ(item->ImageIndex(), 4);
    // The action counts the items attached to it; these are the ones it passes its changes to.
    EXPECT_EQ(a->ClientCount(), 1);

    a->SetEnabled(false);
    a->SetVisible(false);
    a->SetCaption("Удалить");
    EXPECT_FALSE(item->Enabled());
    EXPECT_FALSE(item->Visible());
    EXPECT_EQ(item->Caption(), "Удалить");

    // A property the item changed on its own is its own from then on.
    item->SetHint("своя подсказка");
    // Had the item's own hint not broken the link for this property, the new text would overwrite
    // it.
    a->SetHint("Новая");
    EXPECT_EQ(item->Hint(), "своя подсказка");
}

TEST(ActionLink, ClickExecutesWithTheItemAsActionComponent) {
    Owner o;
    auto* a = NewComponent<TAction>(&o.Root);
    auto* item = NewComponent<TMenuItem>(&o.Root);
    item->SetAction(a);
    TComponent* during = nullptr;
    // The component that started the action is known only while the handler runs, so it has to be
    // read here. After the click it is null again.
    a->OnExecute = [&](TObject*) { during = a->ActionComponent(); };
    item->Click();
    EXPECT_EQ(during, item);
    EXPECT_EQ(a->ActionComponent(), nullptr);

    // An OnClick of the item's own wins over the action.
    bool own = false;
    // Reset so that a null at the end proves the action's handler was not reached by the second
    // click.
    during = nullptr;
    item->OnClick = [&](TObject*) { own = true; };
    item->Click();
    EXPECT_TRUE(own);
    EXPECT_EQ(during, nullptr);
}

TEST(ActionLink, EitherSideMayGoFirst) {
    Owner o;
    auto* a = NewComponent<TAction>(&o.Root);
    a->SetCaption("Создать");
    auto* item = NewComponent<TMenuItem>(&o.Root);
    auto* item2 = NewComponent<TMenuItem>(&o.Root);
    item->SetAction(a);
    item2->SetAction(a);
    // A freed client must leave the action's list, or the next property change would be sent to a
    // dead item.
    item2->Free();
    EXPECT_EQ(a->ClientCount(), 1);
    a->Free();
    EXPECT_EQ(item->Action(), nullptr);
    // The caption was copied into the item, so it survives the action it came from.
    EXPECT_EQ(item->Caption(), "Создать");
    // Without its action the item falls back to its own handler.
    bool clicked = false;
    item->OnClick = [&](TObject*) { clicked = true; };
    item->Click();
    EXPECT_TRUE(clicked);
}

TEST(ActionLink, ClientFreedByTheHandlerItRuns) {
    Owner o;
    auto* a = NewComponent<TAction>(&o.Root);
    auto* item = NewComponent<TMenuItem>(&o.Root);
    item->SetAction(a);
    // The handler destroys the item whose Click is still on the call stack. Neither Click nor the
    // action may touch the item once the handler returns.
    a->OnExecute = [&](TObject*) { item->Free(); };
    item->Click();
    EXPECT_EQ(a->ClientCount(), 0);
    // A pointer left here would refer to the freed item.
    EXPECT_EQ(a->ActionComponent(), nullptr);
}

TEST(ActionLink, ControlTakesAndFollowsTheAction) {
    Owner o;
    auto* a = NewComponent<TAction>(&o.Root);
    a->SetCaption("Удалить/Редактировать справочную колонку");
    a->SetHint("Удалить");
    // Set before the link exists, so the disabled button below proves that the state is copied on
    // attaching and not only on a change.
    a->SetEnabled(false);
    int runs = 0;
    TComponent* during = nullptr;
    a->OnExecute = [&](TObject*) {
        ++runs;
        during = a->ActionComponent();
    };
    auto* button = NewControl<TWinControl>(&o.Root);
    button->SetAction(a);
    EXPECT_EQ(button->Action(), a);
    EXPECT_EQ(button->Caption(), "Удалить/Редактировать справочную колонку");
    EXPECT_EQ(button->Hint(), "Удалить");
    EXPECT_FALSE(button->Enabled());

    a->SetEnabled(true);
    a->SetVisible(false);
    EXPECT_TRUE(button->Enabled());
    EXPECT_FALSE(button->Visible());
    // Click called from code runs the action even though the button is hidden.
    button->Click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(during, button);

    button->SetAction(nullptr);
    EXPECT_EQ(a->ClientCount(), 0);
    button->SetAction(a);
    a->Free();
    EXPECT_EQ(button->Action(), nullptr);
    // With the action gone and no handler of its own, a click does nothing, so the count stays at
    // 1.
    button->Click();
    EXPECT_EQ(runs, 1);
}

} // namespace
