/*
 * Checks how the extended controls behave when code or the user changes them: panel defaults,
 * radio group choices, splitter drags and the alignment of children on a form. The radio group
 * tests set a starting index, attach a counting handler and compare the index and the number of
 * clicks after a change. The splitter tests place a neighbour and a splitter with the same
 * alignment on a 600 by 400 form, then drag and read the neighbour's new size. Layout depends on
 * both position and list order, so the order in which controls get their bounds, alignment and
 * parent is part of what is tested.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Panel, DefaultsAndChildren) {
    TForm form(nullptr);
    auto* panel = NewControl<TPanel>(&form);
    panel->SetParent(&form);
    EXPECT_EQ(panel->ClassName(), "TPanel");
    // The panel starts with a colour of its own, which is why ParentColor is off although it
    // already has a parent.
    EXPECT_EQ(panel->Color(), clBtnFace);
    EXPECT_FALSE(panel->ParentColor());
    EXPECT_EQ(panel->BevelOuter(), bvRaised);
    EXPECT_EQ(panel->BevelInner(), bvNone);
    EXPECT_EQ(panel->Alignment(), taCenter);
    panel->SetCaption("Фильтр");
    EXPECT_EQ(panel->Caption(), "Фильтр");

    auto* bevel = NewControl<TBevel>(&form);
    bevel->SetParent(panel);
    auto* box = NewControl<TScrollBox>(&form);
    box->SetParent(panel);
    ASSERT_EQ(panel->ControlCount(), 2);
    EXPECT_EQ(panel->Controls(0), bevel);
    EXPECT_EQ(bevel->Shape(), bsBox);
    EXPECT_EQ(box->ClassName(), "TScrollBox");
    EXPECT_EQ(box->BorderStyle(), bsSingle);
}

TEST(RadioGroup, OnClickFiresWhenTheChoiceChanges) {
    struct Case {
        const char* name;
        int from;
        int to;
        int expectIndex;
        int expectClicks;
    };
    // With four items the valid indexes are -1 to 3, so 9 becomes 3 and -5 becomes -1. A click is
    // expected when the index after this clamping differs from the one before.
    const Case cases[] = {
        {"to another item", 0, 2, 2, 1},
        {"from none", -1, 1, 1, 1},
        {"same item", 1, 1, 1, 0},
        {"to none", 1, -1, -1, 0},
        {"beyond the last: the last", 0, 9, 3, 1},
        {"below -1: none", 2, -5, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRadioGroup rg(nullptr);
        rg.SetCaption("Территория");
        // The first two items contain spaces and are quoted to stay whole, as comma text also
        // splits at unquoted spaces. The list must come before the index, which is clamped to the
        // items present.
        rg.Items()->SetCommaText(
            "\"В разрезе территорий с учетом бюджетополучателей\",\"Значение для всех "
            "территорий\",Год,Месяц");
        // Set before OnClick is attached, so the move to the starting index is not counted.
        rg.SetItemIndex(c.from);
        int clicks = 0;
        rg.OnClick = [&](TObject* Sender) {
            EXPECT_EQ(Sender, &rg);
            ++clicks;
        };
        rg.SetItemIndex(c.to);
        EXPECT_EQ(rg.ItemIndex(), c.expectIndex);
        EXPECT_EQ(clicks, c.expectClicks);
    }
}

TEST(RadioGroup, ItemsChangesKeepTheIndexQuietly) {
    TRadioGroup rg(nullptr);
    rg.Items()->SetCommaText("Год,Месяц,Число,Квартал");
    rg.SetItemIndex(3);
    int clicks = 0;
    rg.OnClick = [&](TObject*) { ++clicks; };
    // Removing the last of four items leaves index 3 past the end, so it falls back to 2, the new
    // last item, without a click.
    rg.Items()->Delete(3);
    EXPECT_EQ(rg.ItemIndex(), 2);
    rg.Items()->Clear();
    EXPECT_EQ(rg.ItemIndex(), -1);
    // A first item in an emptied list is not chosen by itself.
    rg.Items()->Add("Год");
    EXPECT_EQ(rg.ItemIndex(), -1);
    EXPECT_EQ(clicks, 0);
}

TEST(RadioGroup, TheUserPicks) {
    TForm form(nullptr);
    auto* rg = NewControl<TRadioGroup>(&form);
    rg->SetParent(&form);
    rg->Items()->SetCommaText("А,Б");
    rg->SetColumns(2);
    EXPECT_EQ(rg->Columns(), 2);
    // The column count is capped at 16 rather than refused.
    rg->SetColumns(40);
    EXPECT_EQ(rg->Columns(), 16);
    std::vector<int> seen;
    rg->OnClick = [&](TObject*) { seen.push_back(rg->ItemIndex()); };
    // The second pick of item 1 changes nothing and fires no click, so the picks 1, 1, 0 are seen
    // as 1, 0.
    rg->ClickItemByUser(1);
    rg->ClickItemByUser(1);
    rg->ClickItemByUser(0);
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
    EXPECT_TRUE(rg->Focused());
    // With two items, index 2 is out of range. A pick by the user raises here, while SetItemIndex
    // would clamp the value.
    EXPECT_THROW(rg->ClickItemByUser(2), EListError);
    rg->SetEnabled(false);
    EXPECT_THROW(rg->ClickItemByUser(0), EInvalidOperation);
}

TEST(Splitter, DraggingResizesTheNeighbour) {
    struct Case {
        const char* name;
        TAlign align;
        int delta;
        bool autoSnap;
        int expectSize;
        int expectMoves;
    };
    // The neighbour starts at 100. A delta of -90 would leave 10, below the minimum of 30: with
    // snapping it shuts to 0, without it stops at 30. At the bottom the sign turns round, so 30
    // down gives 70.
    const Case cases[] = {
        {"top: down grows", alTop, 40, true, 140, 1},
        {"top: up shrinks", alTop, -60, true, 40, 1},
        {"top: below the minimum snaps shut", alTop, -90, true, 0, 1},
        {"top: below the minimum without snap", alTop, -90, false, 30, 1},
        {"bottom: down shrinks", alBottom, 30, true, 70, 1},
        {"left: right grows", alLeft, 15, true, 115, 1},
        {"no movement", alLeft, 0, true, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form(nullptr);
        form.SetBounds(0, 0, 600, 400);
        // A windowless neighbour: aligned before the splitter, which comes later.
        auto* pg = NewControl<TBevel>(&form);
        pg->SetAlign(c.align);
        pg->SetBounds(0, 0, 100, 100);
        pg->SetParent(&form);
        auto* splitter = NewControl<TSplitter>(&form);
        splitter->SetAlign(c.align);
        splitter->SetBounds(0, 0, 3, 3);
        splitter->SetParent(&form);
        ASSERT_EQ(splitter->ResizeControl(), pg);
        splitter->SetAutoSnap(c.autoSnap);
        int moves = 0;
        splitter->OnMoved = [&](TObject*) { ++moves; };
        splitter->DragByUser(c.delta);
        // A splitter at the left or right changes the neighbour's width, one at the top or bottom
        // its height. The other dimension follows the form through alignment and says nothing
        // about the drag.
        bool horizontal = c.align == alLeft || c.align == alRight;
        EXPECT_EQ(horizontal ? pg->Width() : pg->Height(), c.expectSize);
        EXPECT_EQ(moves, c.expectMoves);
    }
}

// A windowed panel, then a splitter put beyond its edge: the windowless
// splitter comes first in the parent's list, yet it must stay beside the
// panel, and the client panel takes what is left.
TEST(Splitter, PanelThenSplitterKeepTheirPlaces) {
    struct Case {
        const char* name;
        TAlign align;
        // The splitter's bounds as the designer put it, beyond the panel's edge.
        int sl, st, sw, sh;
        // Where the panel, the splitter and the client panel end up.
        int panelPos, splitterPos, clientPos, clientSize;
    };
    // For "top" the panel takes 0 to 100, the splitter 100 to 103 and the client the remaining 400
    // - 103 = 297. For "right" the panel starts at 600 - 100 = 500, the splitter at 497, and the
    // client keeps 497.
    const Case cases[] = {
        {"top", alTop, 0, 100, 600, 3, 0, 100, 103, 297},
        {"bottom", alBottom, 0, 297, 600, 3, 300, 297, 0, 297},
        {"left", alLeft, 100, 0, 3, 400, 0, 100, 103, 497},
        {"right", alRight, 497, 0, 3, 400, 500, 497, 0, 497},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form(nullptr);
        form.SetBounds(0, 0, 600, 400);
        const bool horizontal = c.align == alLeft || c.align == alRight;
        auto* panel = NewControl<TPanel>(&form);
        panel->SetBounds(0, 0, 100, 100);
        panel->SetAlign(c.align);
        panel->SetParent(&form);
        auto* splitter = NewControl<TSplitter>(&form);
        splitter->SetAlign(c.align);
        splitter->SetBounds(c.sl, c.st, c.sw, c.sh);
        splitter->SetParent(&form);
        auto* client = NewControl<TPanel>(&form);
        client->SetAlign(alClient);
        client->SetParent(&form);

        ASSERT_EQ(form.Controls(0), splitter) << "windowless controls are listed first";
        EXPECT_EQ(horizontal ? panel->Left() : panel->Top(), c.panelPos);
        EXPECT_EQ(horizontal ? splitter->Left() : splitter->Top(), c.splitterPos);
        EXPECT_EQ(horizontal ? client->Left() : client->Top(), c.clientPos);
        EXPECT_EQ(horizontal ? client->Width() : client->Height(), c.clientSize);
        EXPECT_EQ(splitter->ResizeControl(), panel);

        // The order holds when the layout runs again.
        splitter->DragByUser(c.align == alTop || c.align == alLeft ? 20 : -20);
        // The sign of the drag is picked so that the panel grows on each side, from 100 to 120.
        // The client panel pays for it: 297 becomes 277, and 497 becomes 477.
        EXPECT_EQ(horizontal ? panel->Width() : panel->Height(), 120);
        EXPECT_EQ(splitter->ResizeControl(), panel);
        EXPECT_EQ(horizontal ? client->Width() : client->Height(), c.clientSize - 20);
    }
}

// Controls standing at the same place when the layout runs.
TEST(Align, TiesKeepTheListOrderAtTheTopAndReverseItAtTheBottom) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 600, 400);
    TPanel* tops[2];
    TPanel* bottoms[2];
    // Holds the layout back until the four panels are in place. Otherwise the first ones would
    // already be moved away when the next arrive, and there would be no tie to settle.
    form.DisableAlign();
    for (TPanel*& p : tops) {
        p = NewControl<TPanel>(&form);
        p->SetBounds(0, 0, 100, 10);
        p->SetAlign(alTop);
        p->SetParent(&form);
    }
    for (TPanel*& p : bottoms) {
        p = NewControl<TPanel>(&form);
        p->SetBounds(0, 0, 100, 10);
        p->SetAlign(alBottom);
        p->SetParent(&form);
    }
    form.EnableAlign();
    EXPECT_EQ(tops[0]->Top(), 0);
    EXPECT_EQ(tops[1]->Top(), 10);
    // The later of the two bottom panels gets the edge, 400 - 10 = 390, and the earlier one is
    // stacked above it at 380.
    EXPECT_EQ(bottoms[1]->Top(), 390);
    EXPECT_EQ(bottoms[0]->Top(), 380);
}

TEST(Splitter, OnCanResizeMayChangeOrRefuse) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 600, 400);
    auto* pg = NewControl<TBevel>(&form);
    pg->SetAlign(alTop);
    pg->SetHeight(100);
    pg->SetParent(&form);
    auto* splitter = NewControl<TSplitter>(&form);
    splitter->SetAlign(alTop);
    splitter->SetHeight(3);
    splitter->SetParent(&form);
    // The handler gets the proposed size by reference: it may rewrite it, here rounding down to a
    // multiple of ten, or refuse it through Accept.
    splitter->OnCanResize = [](TObject*, int& NewSize, bool& Accept) {
        if (NewSize > 200)
            Accept = false;
        NewSize = NewSize / 10 * 10;
    };
    // 100 + 37 = 137, which the handler rounds down to 130.
    splitter->DragByUser(37);
    EXPECT_EQ(pg->Height(), 130);
    // 130 + 100 = 230 is over 200, so the drag is refused and the height stays.
    splitter->DragByUser(100);
    EXPECT_EQ(pg->Height(), 130);
    // Nothing to resize once the neighbour is hidden.
    pg->SetVisible(false);
    EXPECT_EQ(splitter->ResizeControl(), nullptr);
}

} // namespace
