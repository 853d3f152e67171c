/*
 * Checks menus put together in code: filling and refilling them, opening a popup, finding and
 * moving items, the one default among siblings, freeing, clicking and stripping hotkey marks. An
 * item has two ties, an owner that frees it and a parent item that lists it, and much of the
 * checking is that a change to one leaves the other right. The owner is a bare TComponent named
 * form, and its component count shows what is still alive, while the captions under the root show
 * what is still listed.
 */
#include "platform/vcl/Menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A menu item carrying what the system's own items carry beside the caption.
class TTemplateMenuItem : public TMenuItem {
public:
    using TMenuItem::TMenuItem;
    std::string ClientObjectName;
    std::string Params;
};

std::vector<std::string> Captions(const TMenuItem* Root) {
    std::vector<std::string> out;
    for (int i = 0; i < Root->Count(); ++i)
        out.push_back(Root->Items(i)->Caption());
    return out;
}

// Makes an item that Owner will free and Parent lists, two ties that the tests undo separately. A
// caption of "-" gives a separator.
TMenuItem* AddItem(TComponent* Owner, TMenuItem* Parent, const std::string& Caption,
                   const std::string& Hint = "") {
    auto* item = NewComponent<TMenuItem>(Owner);
    item->SetCaption(Caption);
    item->SetHint(Hint);
    Parent->Add(item);
    return item;
}

TEST(PopupMenu, BuiltAtRunTimeWithSeparatorsAndDefault) {
    TComponent form(nullptr);
    auto* menu = NewComponent<TPopupMenu>(&form);
    std::vector<std::pair<intptr_t, std::string>> clicks;
    TNotifyEvent onClick = [&](TObject* Sender) {
        auto* item = dynamic_cast<TMenuItem*>(Sender);
        clicks.emplace_back(item->Tag(), item->Hint());
    };

    // Rebuilt twice: the second build must not keep anything of the first.
    for (int build = 0; build < 2; ++build) {
        SCOPED_TRACE(build);
        // Clear has to free the old items and not merely unlist them: they are owned by form,
        // whose count after the second build must be 6, the menu and five items, and not 11.
        menu->Items()->Clear();
        TMenuItem* current = AddItem(&form, menu->Items(), "Текущая расчетная таблица");
        current->SetDefault(true);
        AddItem(&form, menu->Items(), "-");
        AddItem(&form, menu->Items(), "Шаблон А", "Шаблон А");
        AddItem(&form, menu->Items(), "-");
        TMenuItem* all =
            AddItem(&form, menu->Items(), "Шаблоны расчетных таблиц", "Шаблоны расчетных таблиц");
        all->SetTag(-1);
        for (int i = 0; i < menu->Items()->Count(); ++i)
            if (!menu->Items()->Items(i)->IsLine())
                menu->Items()->Items(i)->OnClick = onClick;

        EXPECT_EQ(Captions(menu->Items()),
                  (std::vector<std::string>{"Текущая расчетная таблица", "-", "Шаблон А", "-",
                                            "Шаблоны расчетных таблиц"}));
        EXPECT_EQ(form.ComponentCount(), 1 + 5);
    }
    TMenuItem* root = menu->Items();
    EXPECT_TRUE(root->Items(0)->Default());
    EXPECT_TRUE(root->Items(1)->IsLine());
    EXPECT_FALSE(root->Items(2)->IsLine());

    root->Items(4)->Click();
    root->Items(0)->Click();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], (std::pair<intptr_t, std::string>{-1, "Шаблоны расчетных таблиц"}));
    // The first item was given neither tag nor hint, hence 0 and an empty text.
    EXPECT_EQ(clicks[1], (std::pair<intptr_t, std::string>{0, ""}));
}

TEST(PopupMenu, PopupFiresOnPopupThenUpdatesItemActions) {
    TComponent form(nullptr);
    auto* menu = NewComponent<TPopupMenu>(&form);
    auto* action = NewComponent<TAction>(&form);
    action->SetCaption("Cоздать документ Задача");
    bool rowAllowsTask = false;
    action->OnUpdate = [&](TObject*) { action->SetEnabled(rowAllowsTask); };
    action->OnExecute = [](TObject*) {};
    std::vector<std::string> order;
    TMenuItem* added = nullptr;
    menu->OnPopup = [&](TObject* Sender) {
        EXPECT_EQ(Sender, menu);
        order.push_back("popup");
        // The handler adds the item on the first popup and finds it there on the second, so the
        // menu is not filled twice.
        if (added == nullptr) {
            added = NewComponent<TMenuItem>(&form);
            added->SetAction(action);
            menu->Items()->Add(added);
        }
    };
    rowAllowsTask = true;
    menu->Popup(10, 20);
    EXPECT_EQ(order.size(), 1u);
    EXPECT_EQ(menu->PopupX(), 10);
    EXPECT_EQ(menu->PopupY(), 20);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Caption(), "Cоздать документ Задача");
    EXPECT_TRUE(added->Enabled());

    // Nothing here sets the item itself: the flag reaches it through OnUpdate and the Enabled of
    // the action it is tied to, and it takes a new Popup to run that chain.
    rowAllowsTask = false;
    menu->Popup(0, 0);
    EXPECT_FALSE(added->Enabled());
}

TEST(PopupMenu, PopupComponentIsForgottenWhenFreed) {
    TComponent form(nullptr);
    auto* menu = NewComponent<TPopupMenu>(&form);
    auto* control = NewComponent<TComponent>(&form);
    menu->SetPopupComponent(control);
    EXPECT_EQ(menu->PopupComponent(), control);
    control->Free();
    EXPECT_EQ(menu->PopupComponent(), nullptr);
}

TEST(MenuItem, ListOperations) {
    TComponent form(nullptr);
    // Declared after form, so it is destroyed first; the other way round the owner would free a
    // menu that lives on the stack.
    TMainMenu menu(&form);
    TMenuItem* root = menu.Items();
    TMenuItem* a = AddItem(&form, root, "&Добавить один бюджет");
    TMenuItem* b = AddItem(&form, root, "Печать && экспорт");
    auto* c = NewComponent<TMenuItem>(&form);
    c->SetCaption("Подписать");
    root->Insert(1, c);
    EXPECT_EQ(Captions(root), (std::vector<std::string>{"&Добавить один бюджет", "Подписать",
                                                        "Печать && экспорт"}));
    EXPECT_EQ(c->MenuIndex(), 1);
    EXPECT_EQ(c->Parent(), root);
    EXPECT_EQ(c->GetParentMenu(), &menu);

    struct FindCase {
        const char* caption;
        TMenuItem* expect;
    };
    // Find drops hotkey marks on both sides and ignores case, but wants the whole caption:
    // "Печать" does not find "Печать && экспорт". An empty text finds nothing.
    const FindCase finds[] = {
        {"Добавить один бюджет", a}, {"ДОБАВИТЬ ОДИН БЮДЖЕТ", a}, {"&Подписать", c},
        {"Печать && экспорт", b},    {"Печать", nullptr},         {"", nullptr},
    };
    for (const FindCase& f : finds) {
        SCOPED_TRACE(f.caption);
        EXPECT_EQ(root->Find(f.caption), f.expect);
    }

    EXPECT_THROW(root->Add(c), EMenuError);
    EXPECT_THROW(root->Items(3), EMenuError);
    TMenuItem loose(nullptr);
    // Place 5 lies past the three items and is refused; the count of 2 after the Delete below
    // shows that loose was not taken in.
    EXPECT_THROW(root->Insert(5, &loose), EMenuError);

    // Delete takes the item off the list without freeing it, so a can be put back and removed
    // again below.
    root->Delete(0);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(root->Count(), 2);
    root->Insert(0, a);
    root->Remove(a);
    EXPECT_THROW(root->Remove(a), EMenuError);
    // 5 is past the end and is cut to the last place, so c moves from 0 to 1, behind b.
    c->SetMenuIndex(5);
    EXPECT_EQ(Captions(root), (std::vector<std::string>{"Печать && экспорт", "Подписать"}));
    a->Free();
}

TEST(MenuItem, OneDefaultAmongSiblings) {
    TComponent form(nullptr);
    TPopupMenu menu(&form);
    TMenuItem* a = AddItem(&form, menu.Items(), "A");
    TMenuItem* b = AddItem(&form, menu.Items(), "B");
    a->SetDefault(true);
    b->SetDefault(true);
    EXPECT_FALSE(a->Default());
    EXPECT_TRUE(b->Default());
    // A default item added later takes over.
    auto* c = NewComponent<TMenuItem>(&form);
    // With no parent yet there are no siblings to clear, so Add has to take the default from b.
    c->SetDefault(true);
    menu.Items()->Add(c);
    EXPECT_FALSE(b->Default());
}

TEST(MenuItem, FreeingKeepsEveryListRight) {
    TComponent form(nullptr);
    auto* menu = NewComponent<TPopupMenu>(&form);
    TMenuItem* sub = AddItem(&form, menu->Items(), "Подменю");
    AddItem(&form, sub, "1");
    AddItem(&form, sub, "2");
    // This item has no owner, so the parent must free it. The count of 5 below leaves it out: the
    // menu, sub, "1", "2" and other.
    sub->Add(NewItem("3", 0, false, true, nullptr, 0, "N3"));
    TMenuItem* other = AddItem(&form, menu->Items(), "Другое");
    EXPECT_EQ(form.ComponentCount(), 5);

    // An item freed on its own leaves its parent.
    other->Free();
    EXPECT_EQ(menu->Items()->Count(), 1);
    // A parent frees its sub-items, owned or free-standing.
    sub->Free();
    EXPECT_EQ(menu->Items()->Count(), 0);
    EXPECT_EQ(form.ComponentCount(), 1);
}

TEST(MenuItem, ClickRules) {
    struct Case {
        const char* name;
        bool enabled;
        bool autoCheck;
        int expectClicks;
        bool expectChecked;
    };
    // A disabled item neither fires nor checks itself, though AutoCheck is on.
    const Case cases[] = {
        {"plain", true, false, 1, false},
        {"auto check", true, true, 1, true},
        {"disabled", false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMenuItem item(nullptr);
        item.SetEnabled(c.enabled);
        item.SetAutoCheck(c.autoCheck);
        int clicks = 0;
        item.OnClick = [&](TObject*) { ++clicks; };
        item.Click();
        EXPECT_EQ(clicks, c.expectClicks);
        EXPECT_EQ(item.Checked(), c.expectChecked);
    }
}

TEST(MenuItem, SubclassKeepsItsFields) {
    TComponent form(nullptr);
    TPopupMenu menu(&form);
    auto* item = NewComponent<TTemplateMenuItem>(&form);
    item->SetCaption("Бюджетная заявка");
    item->ClientObjectName = "ZC_ASS_XL_REF";
    item->Params = "DOCUMENTCLASS_ID=9";
    menu.Items()->Add(item);
    std::string opened;
    item->OnClick = [&](TObject* Sender) {
        opened = dynamic_cast<TTemplateMenuItem*>(Sender)->ClientObjectName;
    };
    // The menu hands the item back as a TMenuItem, yet the object is still the subclass, so the
    // cast in the handler succeeds.
    menu.Items()->Items(0)->Click();
    EXPECT_EQ(opened, "ZC_ASS_XL_REF");
}

TEST(MenuItem, StripHotkey) {
    struct Case {
        const char* text;
        const char* expect;
    };
    // A single mark goes, a doubled one becomes one "&", and a mark with nothing after it is
    // dropped.
    const Case cases[] = {{"&Файл", "Файл"}, {"A&&B", "A&B"}, {"&", ""}, {"", ""}, {"x&", "x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StripHotkey(c.text), c.expect);
    }
}

} // namespace
