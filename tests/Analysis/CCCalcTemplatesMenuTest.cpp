/*
 * Checks how a comma text of "kind=name" entries becomes the popup menu of calculation templates.
 * The menu is filled, flattened into one string per item and compared as a whole, so order,
 * separators, hints, tags and the default mark are covered together. Further tests fill the same
 * menu again and click through its items to see what the handler is given.
 */
#include "Analysis/CCUtils.h"

#include "platform/vcl/Menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Caption and hint of the item for the full list; its tag of -1 sets it apart from the template
// items, which have tag 0.
const std::string AllTemplates = "Шаблоны расчетных таблиц";

// One item as "caption|hint|tag", "*" appended for the default item; "-" for a separator.
std::vector<std::string> Describe(const TPopupMenu& Menu) {
    std::vector<std::string> Result;
    const TMenuItem* Items = Menu.Items();
    for (int I = 0; I < Items->Count(); ++I) {
        const TMenuItem* Item = Items->Items(I);
        // A separator that carries a hint, a tag or the default mark is reported as "bad line", so
        // it cannot pass for a plain one.
        if (Item->IsLine()) {
            Result.push_back(
                Item->Hint().empty() && Item->Tag() == 0 && !Item->Default() ? "-" : "bad line");
            continue;
        }
        Result.push_back(Item->Caption() + "|" + Item->Hint() + "|" + std::to_string(Item->Tag()) +
                         (Item->Default() ? "*" : ""));
    }
    return Result;
}

using Items = std::vector<std::string>;

TEST(FillCalcTemplatesMenu, BuildsItemsFromTheTemplateText) {
    struct Case {
        const char* name;
        std::string templates;
        bool all;
        Items items;
    };
    // Kind 2 is the current table, kind 1 a standard template, kind 0 another one, and the menu
    // follows that order whatever the order of the text. "1=A,0=B,2=Cur" gives Cur as default item
    // without a hint, a separator, A, a separator, B. The separators belong to the groups and not
    // to the gaps: one follows the current table even if nothing comes after it, and one precedes
    // the others even if nothing stands before them.
    const Case cases[] = {
        {"current, standard, other",
         "1=A,0=B,2=Cur",
         false,
         {"Cur||0*", "-", "A|A|0", "-", "B|B|0"}},
        {"with the all-templates item the others are left out",
         "1=A,0=B,2=Cur",
         true,
         {"Cur||0*", "-", "A|A|0", "-", AllTemplates + "|" + AllTemplates + "|-1"}},
        {"standard templates in order", "1=Б,1=А,1=В", false, {"Б|Б|0", "А|А|0", "В|В|0"}},
        {"others in order after the standard ones",
         "0=Y,1=A,0=X",
         false,
         {"A|A|0", "-", "Y|Y|0", "X|X|0"}},
        {"quoted names keep commas and blanks",
         "\"1=Расчет дотаций, 2025\",\"0=Прочие шаблоны\"",
         false,
         {"Расчет дотаций, 2025|Расчет дотаций, 2025|0", "-", "Прочие шаблоны|Прочие шаблоны|0"}},
        {"an unquoted blank ends the entry, as in any comma text",
         "1=Шаблон 1",
         false,
         {"Шаблон|Шаблон|0"}},
        {"an empty current table adds nothing", "2=,1=A", false, {"A|A|0"}},
        {"the first current table counts", "2=Первая,2=Вторая", false, {"Первая||0*", "-"}},
        {"unknown kinds and plain texts are ignored", "3=C,abc,1=A", false, {"A|A|0"}},
        {"a kind-0 entry with an empty name still opens the group",
         "1=A,0=",
         false,
         {"A|A|0", "-", "||0"}},
        {"nothing", "", false, {}},
        {"only the all-templates item", "", true, {"-", AllTemplates + "|" + AllTemplates + "|-1"}},
        {"only others", "0=X", false, {"-", "X|X|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPopupMenu Menu(nullptr);
        CCUtils::FillCalcTemplatesMenu(&Menu, c.templates, c.all, [](TObject*) {});
        EXPECT_EQ(Describe(Menu), c.items);
    }
}

TEST(FillCalcTemplatesMenu, ReplacesTheItemsItHad) {
    TPopupMenu Menu(nullptr);
    CCUtils::FillCalcTemplatesMenu(&Menu, "2=Cur,1=A,0=B", true, {});
    // A shorter text after a longer one, with no handler given: leftovers of the first filling
    // would show up beside C.
    CCUtils::FillCalcTemplatesMenu(&Menu, "1=C", false, {});
    EXPECT_EQ(Describe(Menu), (Items{"C|C|0"}));
    CCUtils::FillCalcTemplatesMenu(&Menu, "", false, {});
    EXPECT_EQ(Menu.Items()->Count(), 0);
}

TEST(FillCalcTemplatesMenu, EveryItemButTheSeparatorsCallsTheHandler) {
    TPopupMenu Menu(nullptr);
    std::vector<std::string> Clicks;
    // The entries are quoted because their names contain blanks, which would otherwise end them.
    // The all-templates item is asked for, so "Шаблон 0" is left out and three clicks are
    // expected.
    CCUtils::FillCalcTemplatesMenu(
        &Menu, "\"2=Текущая расчетная таблица\",\"1=Шаблон 1\",\"0=Шаблон 0\"", true,
        [&](TObject* Sender) {
            auto* Item = dynamic_cast<TMenuItem*>(Sender);
            ASSERT_NE(Item, nullptr);
            Clicks.push_back(std::to_string(Item->Tag()) + ":" + Item->Hint());
        });
    const TMenuItem* Items = Menu.Items();
    for (int I = 0; I < Items->Count(); ++I) {
        TMenuItem* Item = Items->Items(I);
        SCOPED_TRACE(Item->Caption());
        EXPECT_EQ(static_cast<bool>(Item->OnClick), !Item->IsLine());
        // Separators are clicked as well; having no handler, they must add nothing to the clicks.
        Item->Click();
    }
    // The current table reports an empty hint, so a handler can tell it from a template, whose
    // hint is its name.
    EXPECT_EQ(Clicks, (std::vector<std::string>{"0:", "0:Шаблон 1", "-1:" + AllTemplates}));
}

} // namespace
