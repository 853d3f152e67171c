/*
 * Covers the page control, tab control, tree view, up-down, date picker and tool bar. Much of it
 * turns on who makes a change: for tabs and dates, setting a value in code is silent, while the
 * ByUser calls fire the events and may be refused. The tree differs, since selecting a node in
 * code fires both selection events. Other tests watch what happens to the active page, the
 * selection or a linked object when something is hidden, moved or freed. The tables run one
 * scenario per row, and in a few of them a row starts from the state left by the previous one.
 */
#include "platform/vcl/ComCtrls.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---- Page control ----

const char* const kTabs[] = {
    "ИБР", "ИНП", "Коэффициенты", "Расчетные показатели", "Части", "Дополнительные нормативы"};

class PageControlTest : public ::testing::Test {
protected:
    // Joining a page to the control appends it, so the order of the captions fixes the page
    // indexes. The handlers are attached after the pages are in place, so the counters see nothing
    // of the set-up.
    void SetUp() override {
        Form = MakeForm<TForm>();
        Pg = NewControl<TPageControl>(Form.get());
        Pg->SetParent(Form.get());
        for (const char* caption : kTabs) {
            auto* page = NewControl<TTabSheet>(Form.get());
            page->SetCaption(caption);
            page->SetPageControl(Pg);
        }
        Pg->OnChanging = [this](TObject*, bool& Allow) {
            ++Changing;
            Allow = AllowChange;
        };
        Pg->OnChange = [this](TObject*) { ++Changes; };
    }

    // "101100": tab k visible when the k-th character is '1'.
    void ShowTabs(const std::string& Mask) {
        // The mask needs a character for each page. Tabs change one at a time from the left, so
        // hiding the active one moves the active page along the way; a test that depends on the
        // active page sets it after this call.
        for (int i = 0; i < Pg->PageCount(); ++i)
            Pg->Pages(i)->SetTabVisible(Mask[size_t(i)] == '1');
    }

    // Owns the page control and the pages; the pointer below is only borrowed and is dead after a
    // test frees the control.
    std::unique_ptr<TForm> Form;
    TPageControl* Pg = nullptr;
    int Changing = 0;
    int Changes = 0;
    // The answer OnChanging gives; tests clear it to refuse a change.
    bool AllowChange = true;
};

TEST_F(PageControlTest, PagesInOrderAndNoneActiveAtFirst) {
    ASSERT_EQ(Pg->PageCount(), 6);
    EXPECT_EQ(Pg->Pages(3)->Caption(), "Расчетные показатели");
    EXPECT_EQ(Pg->Pages(3)->PageIndex(), 3);
    EXPECT_EQ(Pg->ActivePage(), nullptr);
    EXPECT_EQ(Pg->ActivePageIndex(), -1);
    EXPECT_EQ(Pg->Pages(2)->Parent(), Pg);
    // A page is parented to the control at once but stays invisible until it becomes active.
    EXPECT_FALSE(Pg->Pages(0)->Visible());
    EXPECT_THROW(Pg->Pages(6), EListError);
}

TEST_F(PageControlTest, SelectNextPageSkipsHiddenTabsAndWraps) {
    struct Case {
        const char* name;
        const char* visible;
        int active;
        bool forward;
        bool checkVisible;
        int expect;
        int expectChanges;
    };
    // With "001101" the tabs 2, 3 and 5 are visible. Forward from 3 passes the hidden 4 and stops
    // at 5, and forward from 5 wraps to 2. Without the visibility check, 4 itself is taken. When
    // only the active page is visible the search comes back to it, and no change is reported.
    const Case cases[] = {
        {"none active, forward: first visible", "001101", -1, true, true, 2, 1},
        {"none active, back: last visible", "001101", -1, false, true, 5, 1},
        {"skips a hidden tab", "001101", 3, true, true, 5, 1},
        {"wraps forward", "001101", 5, true, true, 2, 1},
        {"wraps back", "001101", 2, false, true, 5, 1},
        {"only the active one visible: stays", "000100", 3, true, true, 3, 0},
        {"hidden tabs count without the check", "001101", 3, true, false, 4, 1},
        {"nothing visible", "000000", -1, true, true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the selection first keeps the new mask from moving the page left active by the
        // previous row.
        Pg->SetActivePageIndex(-1);
        ShowTabs(c.visible);
        Pg->SetActivePageIndex(c.active);
        // Only the events of the call under test are to be counted.
        Changes = 0;
        Pg->SelectNextPage(c.forward, c.checkVisible);
        EXPECT_EQ(Pg->ActivePageIndex(), c.expect);
        EXPECT_EQ(Changes, c.expectChanges);
    }
}

TEST_F(PageControlTest, ChoosingPagesInCodeFiresNothing) {
    Pg->SetActivePage(Pg->Pages(4));
    Pg->SetActivePageIndex(1);
    // An index out of range clears the selection instead of throwing, unlike Pages().
    Pg->SetActivePageIndex(99);
    EXPECT_EQ(Pg->ActivePage(), nullptr);
    EXPECT_EQ(Changing + Changes, 0);
}

TEST_F(PageControlTest, OnlyTheActivePageIsVisible) {
    Pg->SetActivePageIndex(1);
    Pg->SetActivePageIndex(2);
    for (int i = 0; i < Pg->PageCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Pg->Pages(i)->Visible(), i == 2);
    }
}

TEST_F(PageControlTest, OnChangingMayRefuse) {
    Pg->SetActivePageIndex(0);
    AllowChange = false;
    // Unlike setting the index in code, this call asks OnChanging first. It asks once, and after
    // the refusal there is no OnChange.
    Pg->SelectNextPage(true);
    EXPECT_EQ(Pg->ActivePageIndex(), 0);
    EXPECT_EQ(Changing, 1);
    EXPECT_EQ(Changes, 0);
}

TEST_F(PageControlTest, HidingTheActivePagesTab) {
    struct Case {
        const char* name;
        const char* visible;
        int active;
        int hide;
        int expectActive;
        int expectTabIndex;
    };
    // The tab index counts visible tabs only. In the second row pages 0, 1, 4 and 5 have tabs;
    // hiding 1 activates page 4, which is then the second visible tab, so the page index is 4 and
    // the tab index 1.
    const Case cases[] = {
        {"next visible tab takes its place", "111111", 2, 2, 3, 2},
        {"hidden tabs in between are passed", "110011", 1, 1, 4, 1},
        {"last visible: the one before", "111100", 3, 3, 2, 2},
        {"only visible: none", "000100", 3, 3, -1, -1},
        {"another tab: active stays", "111111", 2, 4, 2, 2},
        {"a tab before it: its tab index shifts", "111111", 2, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowTabs(c.visible);
        Pg->SetActivePageIndex(c.active);
        Changes = 0;
        Pg->Pages(c.hide)->SetTabVisible(false);
        EXPECT_EQ(Pg->ActivePageIndex(), c.expectActive);
        EXPECT_EQ(Pg->TabIndex(), c.expectTabIndex);
        // The control moved to another page by itself, but since code caused it, OnChange stays
        // silent.
        EXPECT_EQ(Changes, 0);
        if (c.expectActive >= 0) {
            EXPECT_TRUE(Pg->Pages(c.expectActive)->Visible());
        }
    }
}

TEST_F(PageControlTest, ShowingATabLeavesTheActivePage) {
    ShowTabs("000000");
    Pg->Pages(3)->SetTabVisible(true);
    // Showing the first tab does not activate its page; the selection stays empty until it is set.
    EXPECT_EQ(Pg->ActivePage(), nullptr);
    Pg->SetActivePageIndex(3);
    Pg->Pages(1)->SetTabVisible(true);
    EXPECT_EQ(Pg->ActivePageIndex(), 3);
    // Page 1 now stands before the active page 3, so the tab index goes from 0 to 1 while the page
    // index stays.
    EXPECT_EQ(Pg->TabIndex(), 1);
    EXPECT_EQ(Pg->VisibleTabCount(), 2);
}

TEST_F(PageControlTest, APageWithAHiddenTabMayStillBeActive) {
    Pg->Pages(5)->SetTabVisible(false);
    // Code may activate a page that has no tab. It then has a page index but no tab index, so the
    // two must not be used for each other.
    Pg->SetActivePage(Pg->Pages(5));
    EXPECT_EQ(Pg->ActivePageIndex(), 5);
    EXPECT_EQ(Pg->TabIndex(), -1);
    EXPECT_EQ(Pg->Pages(5)->TabIndex(), -1);
}

TEST_F(PageControlTest, TheUserClicksATab) {
    Pg->SetActivePageIndex(0);
    ShowTabs("101111");
    // The user's index counts visible tabs: with page 1 hidden, tab 1 is page 2.
    Pg->SelectTabByUser(1);
    EXPECT_EQ(Pg->ActivePageIndex(), 2);
    EXPECT_EQ(Changing, 1);
    EXPECT_EQ(Changes, 1);
    // A click on the tab that is already active changes nothing and fires nothing.
    Pg->SelectTabByUser(1);
    EXPECT_EQ(Changes, 1);
    // Five tabs are visible, so 4 is the last valid index.
    EXPECT_THROW(Pg->SelectTabByUser(5), EListError);
    Pg->SetEnabled(false);
    // A disabled control refuses the simulated click with an exception, so a test can't do what a
    // user could not.
    EXPECT_THROW(Pg->SelectTabByUser(0), EInvalidOperation);
}

TEST_F(PageControlTest, ReorderingPages) {
    TTabSheet* parts = Pg->Pages(4);
    Pg->SetActivePage(parts);
    // The active page is remembered as a page and not as a number, so its index follows the move.
    parts->SetPageIndex(0);
    EXPECT_EQ(Pg->Pages(0), parts);
    EXPECT_EQ(Pg->Pages(1)->Caption(), "ИБР");
    EXPECT_EQ(Pg->ActivePageIndex(), 0);
    // A position past the end is cut to the last one, here 5.
    parts->SetPageIndex(100);
    EXPECT_EQ(Pg->Pages(5), parts);
}

TEST_F(PageControlTest, RemovingPages) {
    // The page leaves when freed; the next visible page becomes active.
    Pg->Pages(3)->SetTabVisible(false);
    // Page 3 has no tab, so when page 2 is freed the search passes over it and reaches "Части".
    Pg->SetActivePageIndex(2);
    Pg->Pages(2)->Free();
    EXPECT_EQ(Pg->PageCount(), 5);
    EXPECT_EQ(Pg->ActivePage()->Caption(), "Части");

    // A page moved to another page control leaves this one.
    auto* other = NewControl<TPageControl>(Form.get());
    other->SetParent(Form.get());
    TTabSheet* moved = Pg->Pages(0);
    // Joining another control removes the page from the first one and changes its parent as well;
    // a page is never listed in two places.
    moved->SetPageControl(other);
    EXPECT_EQ(Pg->PageCount(), 4);
    EXPECT_EQ(other->PageCount(), 1);
    EXPECT_EQ(moved->PageControl(), other);
    EXPECT_EQ(moved->Parent(), other);
    // Off any page control (another parent).
    moved->SetParent(Form.get());
    // A change of parent alone is enough to take the page off the list, and its index becomes -1.
    EXPECT_EQ(other->PageCount(), 0);
    EXPECT_EQ(moved->PageControl(), nullptr);
    EXPECT_EQ(moved->PageIndex(), -1);
}

TEST_F(PageControlTest, FreeingThePageControlFirst) {
    // Pages belong to the form, so they outlive the page control's list.
    TTabSheet* page = Pg->Pages(0);
    // The name allows a lookup after the page control is freed, when the page pointer may no
    // longer be used.
    page->SetName("tsFirst");
    Pg->Free();
    // The form owned the page, yet it is gone together with the page control.
    EXPECT_EQ(Form->FindComponent("tsFirst"), nullptr);
}

TEST_F(PageControlTest, FocusLeavesAPageThatIsHidden) {
    Pg->SetActivePageIndex(0);
    auto* inner = NewControl<TWinControl>(Form.get());
    inner->SetTabStop(true);
    inner->SetParent(Pg->Pages(0));
    inner->SetFocus();
    ASSERT_TRUE(inner->Focused());
    Pg->SetActivePageIndex(1);
    EXPECT_FALSE(inner->Focused());
    // The focus moves to the new page or to something on it, so that keys don't go to a control
    // nobody can see.
    EXPECT_TRUE(Pg->Pages(1)->ContainsControl(FocusedControl()));
}

TEST_F(PageControlTest, ShowAndHideEvents) {
    std::vector<std::string> events;
    for (int i = 0; i < 2; ++i) {
        TTabSheet* p = Pg->Pages(i);
        p->OnShow = [&events, p](TObject*) { events.push_back("show " + p->Caption()); };
        p->OnHide = [&events, p](TObject*) { events.push_back("hide " + p->Caption()); };
    }
    Pg->SetActivePageIndex(0);
    Pg->SetActivePageIndex(1);
    // The new page is shown before the old one is hidden, so a handler of OnHide already finds the
    // next page in place.
    EXPECT_EQ(events, (std::vector<std::string>{"show ИБР", "show ИНП", "hide ИБР"}));
}

// ---- Tab control ----

TEST(TabControl, TabIndexFollowsTheTabs) {
    TTabControl tc(nullptr);
    tc.Tabs()->SetCommaText("Год,Месяц,Квартал");
    EXPECT_EQ(tc.TabIndex(), -1);
    tc.SetTabIndex(1);
    int changes = 0;
    tc.OnChange = [&](TObject*) { ++changes; };

    struct Step {
        const char* name;
        std::function<void()> action;
        int expect;
    };
    // The steps build on each other. "Месяц" is selected at 1; an insertion in front makes it 2,
    // and deleting that tab brings it back to 1. Tabs behind it don't matter. Deleting "Месяц"
    // itself clears the selection, and the next tab does not take its place.
    const Step steps[] = {
        {"insert before", [&] { tc.Tabs()->Insert(0, "Число"); }, 2},
        {"append after", [&] { tc.Tabs()->Add("Неделя"); }, 2},
        {"delete before", [&] { tc.Tabs()->Delete(0); }, 1},
        {"delete after", [&] { tc.Tabs()->Delete(2); }, 1},
        {"delete the selected", [&] { tc.Tabs()->Delete(1); }, -1},
        {"code selects", [&] { tc.SetTabIndex(0); }, 0},
        {"out of range", [&] { tc.SetTabIndex(7); }, -1},
        {"clear",
         [&] {
             tc.SetTabIndex(1);
             tc.Tabs()->Clear();
         },
         -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.action();
        EXPECT_EQ(tc.TabIndex(), s.expect);
    }
    // None of these steps came from the user, so OnChange was never called.
    EXPECT_EQ(changes, 0);
}

TEST(TabControl, TheUserChoosesATab) {
    TTabControl tc(nullptr);
    tc.Tabs()->SetCommaText("А,Б");
    bool allow = false;
    int changes = 0;
    tc.OnChanging = [&](TObject*, bool& Allow) { Allow = allow; };
    tc.OnChange = [&](TObject*) { ++changes; };
    // The refused click leaves the tab control without a selection.
    tc.SelectTabByUser(1);
    EXPECT_EQ(tc.TabIndex(), -1);
    allow = true;
    tc.SelectTabByUser(1);
    // Repeating the click on the selected tab adds no second OnChange.
    tc.SelectTabByUser(1);
    EXPECT_EQ(tc.TabIndex(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_THROW(tc.SelectTabByUser(2), EListError);
}

// ---- Tree view ----

// The host's kind of node: identifier, type name and version.
class TStdTreeNode : public TTreeNode {
public:
    using TTreeNode::TTreeNode;
    std::string ClassName() const override { return "TStdTreeNode"; }
    // Stays -1 until the code that fills the tree assigns the record's identifier.
    int64_t ID = -1;
    std::string TypeName;
    int64_t Version = -1;
};

// A tree of the host's own that makes its nodes itself.
class TRefTreeView : public TCustomTreeView {
public:
    using TCustomTreeView::TCustomTreeView;

protected:
    // The tree takes its new nodes from this method, so a derived tree gets its own node class
    // without the OnCreateNodeClass event. The result passes ownership to the caller.
    std::unique_ptr<TTreeNode> CreateNode() override { return NodeClassOf<TStdTreeNode>(Items()); }
};

// An object to hang on a node; counts how many are alive.
struct TPayload : TObject {
    explicit TPayload(int& Alive) : FAlive(Alive) { ++FAlive; }
    ~TPayload() override { --FAlive; }
    // Refers to the test's counter, which must therefore be declared before the tree that carries
    // the payloads.
    int& FAlive;
};

// Puts the whole structure into one string to compare, for example "A,.A0,B" for A with the child
// A0, followed by B.
std::string Shape(const TTreeNodes* Items) {
    // Text of every node in tree order, indented by level.
    std::string out;
    for (int i = 0; i < Items->Count(); ++i) {
        TTreeNode* n = Items->Item(i);
        if (!out.empty())
            out += ",";
        out += std::string(size_t(n->Level()), '.') + n->Text();
    }
    return out;
}

TEST(TreeView, AddingNodes) {
    TTreeView tv(nullptr);
    TTreeNodes* items = tv.Items();
    // The first argument is a reference node. Add and AddFirst place the new node at the end or
    // start of that node's siblings, Insert puts it right before the node, and the AddChild calls
    // put it underneath. So "C" goes beside A, "B" before C, and "0" in front of the whole top
    // level.
    TTreeNode* a = items->Add(nullptr, "A");
    TTreeNode* c = items->Add(a, "C");
    TTreeNode* a1 = items->AddChild(a, "A1");
    items->AddChildFirst(a, "A0");
    items->Insert(c, "B");
    items->AddFirst(c, "0");
    // Lives on the stack, so the tree must only carry the pointer and never delete it. It also
    // dies before the tree does, so the tree's end must not look into it.
    TObject marker;
    TTreeNode* a2 = items->AddChildObject(a, "A2", &marker);
    items->InsertObject(a1, "A05", nullptr);
    EXPECT_EQ(Shape(items), "0,A,.A0,.A05,.A1,.A2,B,C");
    EXPECT_EQ(items->Count(), 8);
    EXPECT_EQ(items->TopCount(), 4);
    EXPECT_EQ(items->GetFirstNode()->Text(), "0");

    EXPECT_EQ(a2->Data(), &marker);
    EXPECT_EQ(a2->Parent(), a);
    EXPECT_EQ(a2->Level(), 1);
    // Index counts among siblings (A0, A05, A1, A2), AbsoluteIndex over the whole tree (0, A, A0,
    // A05, A1, A2).
    EXPECT_EQ(a2->Index(), 3);
    EXPECT_EQ(a2->AbsoluteIndex(), 5);
    EXPECT_EQ(items->Item(5), a2);
    EXPECT_EQ(a->Count(), 4);
    EXPECT_EQ(a->Item(2), a1);
    EXPECT_EQ(a->getFirstChild()->Text(), "A0");
    EXPECT_EQ(a->GetLastChild(), a2);
    EXPECT_EQ(a1->getNextSibling(), a2);
    EXPECT_EQ(a2->getNextSibling(), nullptr);
    // GetNext goes on in tree order and leaves the branch, while getNextSibling ends with the
    // parent's last child.
    EXPECT_EQ(a2->GetNext()->Text(), "B");
    EXPECT_EQ(a->getNextSibling()->GetPrev(), a2);
    EXPECT_TRUE(a->HasChildren());
    EXPECT_FALSE(c->HasChildren());
    EXPECT_TRUE(a2->HasAsParent(a));
    EXPECT_FALSE(a->HasAsParent(a));
    EXPECT_THROW(items->Item(8), EListError);
    EXPECT_THROW(a->Item(4), EListError);
}

TEST(TreeView, MoveToModes) {
    struct Case {
        const char* name;
        const char* node;
        const char* dest;
        TNodeAttachMode mode;
        const char* expect;
    };
    // Start: A(A1,A2),B(B1),C
    const Case cases[] = {
        {"add: last sibling", "A1", "B", naAdd, "A,.A2,B,.B1,C,A1"},
        {"add first: first sibling", "C", "B1", naAddFirst, "A,.A1,.A2,B,.C,.B1"},
        {"add child: last child", "C", "A", naAddChild, "A,.A1,.A2,.C,B,.B1"},
        {"add child first", "B1", "A", naAddChildFirst, "A,.B1,.A1,.A2,B,C"},
        {"insert: before", "C", "A2", naInsert, "A,.A1,.C,.A2,B,.B1"},
        {"insert before the first", "C", "A", naInsert, "C,A,.A1,.A2,B,.B1"},
        {"to the top level", "B1", nullptr, naAddChild, "A,.A1,.A2,B,C,B1"},
        {"into its own subtree: nothing", "A", "A2", naAddChild, "A,.A1,.A2,B,.B1,C"},
        {"with its children", "A", "C", naAddChild, "B,.B1,C,.A,..A1,..A2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTreeView tv(nullptr);
        TTreeNodes* items = tv.Items();
        TTreeNode* a = items->Add(nullptr, "A");
        items->AddChild(a, "A1");
        items->AddChild(a, "A2");
        TTreeNode* b = items->Add(nullptr, "B");
        items->AddChild(b, "B1");
        items->Add(nullptr, "C");
        // Returns null for a null text, which MoveTo reads as the top level.
        auto find = [&](const char* text) -> TTreeNode* {
            if (text == nullptr)
                return nullptr;
            for (int i = 0; i < items->Count(); ++i)
                if (items->Item(i)->Text() == text)
                    return items->Item(i);
            return nullptr;
        };
        TTreeNode* node = find(c.node);
        TTreeNode* dest = find(c.dest);
        node->MoveTo(dest, c.mode);
        EXPECT_EQ(Shape(items), c.expect);
        // The six starting nodes must all still be there; a move neither copies nor loses any.
        EXPECT_EQ(items->Count(), 8 - 2);
        if (node->Parent() != nullptr) {
            EXPECT_TRUE(node->Parent()->HasChildren());
            // The move also opens the new parent, so the moved node can be seen there.
            EXPECT_TRUE(node->Parent()->Expanded());
        }
    }
}

TEST(TreeView, MoveToKeepsSelectionQuietlyAndEmptiesTheOldParent) {
    TTreeView tv(nullptr);
    TTreeNode* root = tv.Items()->Add(nullptr, "root");
    TTreeNode* child = tv.Items()->AddChild(root, "child");
    TTreeNode* other = tv.Items()->Add(nullptr, "other");
    // Selected before the handlers are attached, so that its own events are not counted.
    tv.SetSelected(child);
    int events = 0;
    tv.OnChange = [&](TObject*, TTreeNode*) { ++events; };
    tv.OnChanging = [&](TObject*, TTreeNode*, bool&) { ++events; };
    child->MoveTo(other, naAddChild);
    EXPECT_EQ(tv.Selected(), child);
    EXPECT_EQ(events, 0);
    // Losing its only child clears the old parent's flag too; otherwise it would still offer
    // something to expand.
    EXPECT_FALSE(root->HasChildren());
    EXPECT_EQ(child->Parent(), other);
}

// Children listed before their parents end up under them, as a tree filled
// from records with parent references is built.
TEST(TreeView, FillFromRecordsChildFirst) {
    struct Rec {
        const char* id;
        const char* parent;
        const char* caption;
    };
    const Rec records[] = {
        {"3", "2", "Внук"}, {"2", "1", "Сын"}, {"1", "", "Отец"}, {"4", "1", "Дочь"}};
    TTreeView tv(nullptr);
    // The event hands back a function that makes nodes, and the tree uses it for the nodes added
    // afterwards.
    tv.OnCreateNodeClass = [](TCustomTreeView*, TTreeNodeClass& NodeClass) {
        NodeClass = &NodeClassOf<TStdTreeNode>;
    };
    TTreeNodes* items = tv.Items();
    items->BeginUpdate();
    EXPECT_TRUE(items->IsUpdating());
    items->Clear();
    TTreeNode* root = items->AddChild(nullptr, "Все");
    std::vector<std::pair<std::string, TTreeNode*>> index;
    std::vector<std::pair<std::string, std::string>> pending;
    for (const Rec& r : records) {
        // A record whose parent has not been read yet waits under the common root.
        TTreeNode* parent = root;
        for (auto& [id, node] : index)
            if (id == r.parent)
                parent = node;
        TTreeNode* node = items->AddChild(parent, r.caption);
        auto* std = dynamic_cast<TStdTreeNode*>(node);
        // The identifier is written through this pointer next, so a node of the wrong class must
        // end the test.
        ASSERT_NE(std, nullptr);
        std->ID = std::stoll(r.id);
        index.emplace_back(r.id, node);
        pending.emplace_back(r.id, r.parent);
        // Looks for earlier records that were waiting for this one. Going backwards lets an entry
        // be erased without skipping others. Record 3 waits for 2 and is moved when 2 arrives; 2
        // waits for 1 and later moves with 3 beneath it. Record 4 finds its parent at once and
        // needs no move.
        for (size_t i = pending.size(); i-- > 0;) {
            if (pending[i].second != r.id)
                continue;
            for (auto& [id, n] : index)
                if (id == pending[i].first)
                    n->MoveTo(node, naAddChild);
            pending.erase(pending.begin() + long(i));
        }
    }
    items->EndUpdate();
    EXPECT_FALSE(items->IsUpdating());
    // "Дочь" comes after "Сын" because its record was read last, when "Сын" had already been
    // moved.
    EXPECT_EQ(Shape(items), "Все,.Отец,..Сын,...Внук,..Дочь");
    EXPECT_EQ(dynamic_cast<TStdTreeNode*>(items->Item(3))->ID, 3);
    EXPECT_EQ(items->Item(3)->ClassName(), "TStdTreeNode");
}

TEST(TreeView, DerivedTreeMakesItsOwnNodes) {
    TRefTreeView tv(nullptr);
    TTreeNode* n = tv.Items()->Add(nullptr, "x");
    EXPECT_NE(dynamic_cast<TStdTreeNode*>(n), nullptr);
}

// The system's custom alphabet: digits, Russian capital/small pairs, Latin
// pairs, then everything else by code.
int CompareByAlphabet(TTreeNode* Node1, TTreeNode* Node2, intptr_t) {
    static const std::u32string alphabet =
        Utf8ToUtf32("0123456789АаБбВвГгДдЕеЁёЖжЗзИиЙйКкЛлМмНнОоПпРрСсТтУуФфХхЦцЧчШшЩщЪъЫыЬьЭэЮюЯя"
                    "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz");
    std::u32string a = Utf8ToUtf32(Node1->Text());
    std::u32string b = Utf8ToUtf32(Node2->Text());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        size_t ra = alphabet.find(a[i]);
        size_t rb = alphabet.find(b[i]);
        // The rank alone is not enough: two characters outside the alphabet both give npos and may
        // still differ.
        if (ra == rb && a[i] == b[i])
            continue;
        // Capital and small letter stand side by side, so "а" comes after "А" but before "Б", and
        // Latin letters come after the Russian ones.
        if (ra != std::u32string::npos && rb != std::u32string::npos)
            return ra < rb ? -1 : 1;
        // A character of the alphabet goes before one that is not in it.
        if (ra != std::u32string::npos || rb != std::u32string::npos)
            return ra != std::u32string::npos ? -1 : 1;
        return a[i] < b[i] ? -1 : 1;
    }
    // One text is the beginning of the other, or they are equal; the shorter goes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

TEST(TreeView, CustomSortAllLevels) {
    struct Case {
        const char* name;
        bool recurse;
        const char* expect;
    };
    // Digits are compared as characters, so "10" precedes "2". Without recursion the children of
    // "а" keep the order in which they were added.
    const Case cases[] = {
        {"all levels", true, "10,2,а,.1,.Я,Б,A"},
        {"top level only", false, "10,2,а,.Я,.1,Б,A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTreeView tv(nullptr);
        TTreeNodes* items = tv.Items();
        for (const char* text : {"2", "10", "Б", "а", "A"})
            items->Add(nullptr, text);
        // The fourth top-level node is "а", taken before the sort moves it.
        TTreeNode* small = items->TopItem(3);
        items->AddChild(small, "Я");
        items->AddChild(small, "1");
        tv.CustomSort(CompareByAlphabet, 0, c.recurse);
        EXPECT_EQ(Shape(items), c.expect);
        // Positions have to be renumbered after sorting, or lookups by index and AbsoluteIndex
        // would disagree.
        EXPECT_EQ(items->Item(3)->AbsoluteIndex(), 3);
    }
}

TEST(TreeView, SortingOneNodesChildrenAndTheDefaultOrder) {
    TTreeView tv(nullptr);
    TTreeNode* p = tv.Items()->Add(nullptr, "p");
    for (const char* text : {"яблоко", "Береза", "арбуз", "Apple", "береза"})
        tv.Items()->AddChild(p, text);
    p->AlphaSort();
    // "Береза" was added before "береза" and still ends up behind it, so the default order does
    // tell case apart.
    EXPECT_EQ(Shape(tv.Items()), "p,.Apple,.арбуз,.береза,.Береза,.яблоко");

    // OnCompare replaces the default order; the user value reaches it.
    tv.OnCompare = [](TObject*, TTreeNode* A, TTreeNode* B, intptr_t Data, int& Compare) {
        EXPECT_EQ(Data, 7);
        // Two texts have five characters and three have six. Sorting by length must leave equal
        // ones in place, so the result looks the same as before.
        Compare = Utf8Length(A->Text()) - Utf8Length(B->Text());
    };
    // A null compare function leaves the decision to OnCompare.
    p->CustomSort(nullptr, 7);
    EXPECT_EQ(Shape(tv.Items()), "p,.Apple,.арбуз,.береза,.Береза,.яблоко");
    tv.OnCompare = [](TObject*, TTreeNode* A, TTreeNode* B, intptr_t, int& Compare) {
        Compare = -AnsiCompareText(A->Text(), B->Text());
    };
    p->AlphaSort();
    // Equal nodes (case apart) keep the order they had.
    EXPECT_EQ(Shape(tv.Items()), "p,.яблоко,.береза,.Береза,.арбуз,.Apple");
}

TEST(TreeView, DeleteFiresOnDeletionChildrenFirst) {
    // Declared outside the block, because the payloads still count themselves down while the tree
    // is destroyed.
    int alive = 0;
    std::vector<std::string> deleted;
    {
        TTreeView tv(nullptr);
        tv.OnDeletion = [&](TObject*, TTreeNode* Node) {
            deleted.push_back(Node->Text());
            // The payload belongs to whoever attached it, so the handler frees it when this
            // pointer goes out of scope. Clearing Data keeps the node from holding a dead pointer.
            std::unique_ptr<TObject> data(Node->Data());
            Node->SetData(nullptr);
        };
        TTreeNodes* items = tv.Items();
        TTreeNode* a = items->AddObject(nullptr, "A", new TPayload(alive));
        TTreeNode* a1 = items->AddChildObject(a, "A1", new TPayload(alive));
        items->AddChildObject(a1, "A11", new TPayload(alive));
        items->AddChildObject(a, "A2", new TPayload(alive));
        TTreeNode* b = items->AddObject(nullptr, "B", new TPayload(alive));
        items->AddChildObject(b, "B1", new TPayload(alive));
        items->AddObject(nullptr, "C", new TPayload(alive));
        ASSERT_EQ(alive, 7);

        a->Delete();
        // Children go before their parent, so a handler may still use the parent of the node it
        // receives.
        EXPECT_EQ(deleted, (std::vector<std::string>{"A11", "A1", "A2", "A"}));
        EXPECT_EQ(items->Count(), 3);
        // Seven payloads less the four of the deleted branch.
        EXPECT_EQ(alive, 3);

        deleted.clear();
        b->DeleteChildren();
        EXPECT_EQ(deleted, (std::vector<std::string>{"B1"}));
        EXPECT_FALSE(b->HasChildren());
        EXPECT_EQ(items->Count(), 2);

        deleted.clear();
        items->Clear();
        // Clear takes the top-level nodes from the last to the first here.
        EXPECT_EQ(deleted, (std::vector<std::string>{"C", "B"}));
        EXPECT_EQ(items->Count(), 0);
        EXPECT_EQ(alive, 0);

        // The tree's end deletes the rest too.
        items->AddObject(nullptr, "last", new TPayload(alive));
        deleted.clear();
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"last"}));
    EXPECT_EQ(alive, 0);
}

// A chain of 300,000 levels (server records with a long ID/PARENT_ID chain
// make one) is expanded, counted, sorted, deleted and freed without
// recursion; each of these used to exhaust the stack.
TEST(TreeView, AChainHundredsOfThousandsDeepIsWalkedWithoutRecursion) {
    constexpr int Depth = 300000;
    int deletions = 0;
    std::string firstDeleted;
    {
        TTreeView tv(nullptr);
        int expansions = 0;
        tv.OnExpanded = [&](TObject*, TTreeNode*) { ++expansions; };
        tv.OnDeletion = [&](TObject*, TTreeNode* Node) {
            // The counter is compared before it is raised, so only the first deleted node leaves
            // its text.
            if (deletions++ == 0)
                firstDeleted = Node->Text();
            EXPECT_TRUE(Node->Deleting());
        };
        TTreeNodes* items = tv.Items();
        TTreeNode* top = items->Add(nullptr, "0");
        TTreeNode* node = top;
        for (int i = 1; i < Depth; ++i)
            node = items->AddChild(node, std::to_string(i));
        // A second chain that only the tree's end frees.
        TTreeNode* other = items->Add(nullptr, "other");
        for (int i = 1; i < Depth; ++i)
            other = items->AddChild(other, "o");
        EXPECT_EQ(items->Count(), 2 * Depth);

        tv.FullExpand();
        // In each chain the last node has no children and can't expand, which leaves 299,999
        // events per chain.
        EXPECT_EQ(expansions, 2 * (Depth - 1));
        // The deepest node is visible only if each node above it was really expanded.
        EXPECT_TRUE(node->IsVisible());
        EXPECT_EQ(node->AbsoluteIndex(), Depth - 1);
        EXPECT_EQ(node->Level(), Depth - 1);
        tv.FullCollapse();
        EXPECT_FALSE(node->IsVisible());
        tv.AlphaSort(true);

        top->Delete();
        EXPECT_EQ(deletions, Depth);
        // The first node to go is the deepest one, as in a small tree; the loop must keep the
        // order of children before parents.
        EXPECT_EQ(firstDeleted, std::to_string(Depth - 1)) << "children first";
        EXPECT_EQ(items->Count(), Depth);
        // The second chain is left for the destructor and must not be counted, so the handler is
        // taken off first.
        tv.OnDeletion = nullptr;
    }
    EXPECT_EQ(deletions, Depth);
}

TEST(TreeView, DeletingTheSelectedNodeMovesTheSelection) {
    struct Case {
        const char* name;
        const char* selected;
        const char* deleted;
        const char* expect;
    };
    // A(A1,A2,A3),B
    const Case cases[] = {
        {"next sibling", "A2", "A2", "A3"},
        {"last child: parent", "A3", "A3", "A"},
        {"selection under the deleted node", "A2", "A", "B"},
        {"last top-level node: previous", "B", "B", "A"},
        {"another node: stays", "A1", "A3", "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTreeView tv(nullptr);
        TTreeNodes* items = tv.Items();
        TTreeNode* a = items->Add(nullptr, "A");
        for (const char* t : {"A1", "A2", "A3"})
            items->AddChild(a, t);
        items->Add(nullptr, "B");
        auto find = [&](const char* text) {
            for (int i = 0; i < items->Count(); ++i)
                if (items->Item(i)->Text() == text)
                    return items->Item(i);
            // The cast gives this return the same type as the one above, which a lambda without a
            // declared return type requires.
            return static_cast<TTreeNode*>(nullptr);
        };
        tv.SetSelected(find(c.selected));
        std::vector<std::string> changes;
        tv.OnChange = [&](TObject*, TTreeNode* Node) {
            changes.push_back(Node != nullptr ? Node->Text() : "nil");
        };
        find(c.deleted)->Delete();
        ASSERT_NE(tv.Selected(), nullptr);
        EXPECT_EQ(tv.Selected()->Text(), c.expect);
        EXPECT_TRUE(tv.Selected()->Selected());
        // OnChange fires once for the final node. Stepping through A3 and A while the branch is
        // taken apart would report more than one change.
        EXPECT_EQ(changes.size(), std::string(c.selected) == c.expect ? 0u : 1u);
    }
}

TEST(TreeView, SelectionEvents) {
    TTreeView tv(nullptr);
    TTreeNode* a = tv.Items()->Add(nullptr, "A");
    TTreeNode* b = tv.Items()->Add(nullptr, "B");
    std::vector<std::string> log;
    bool allow = true;
    tv.OnChanging = [&](TObject*, TTreeNode* Node, bool& Allow) {
        log.push_back("changing " + (Node ? Node->Text() : std::string("nil")));
        Allow = allow;
    };
    tv.OnChange = [&](TObject*, TTreeNode* Node) {
        log.push_back("change " + (Node ? Node->Text() : std::string("nil")));
    };
    tv.SetSelected(a);
    b->SetSelected(true);
    // Selecting the node that is already selected adds nothing to the log.
    b->SetSelected(true);
    allow = false;
    // The refused choice is logged as "changing A" without a matching "change A", and B stays
    // selected.
    tv.SelectByUser(a);
    EXPECT_EQ(tv.Selected(), b);
    allow = true;
    // Clear drops the selection without either event, so the log ends with the refused attempt.
    tv.Items()->Clear();
    EXPECT_EQ(tv.Selected(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"changing A", "change A", "changing B", "change B",
                                             "changing A"}));
}

TEST(TreeView, ExpandAndCollapse) {
    TTreeView tv(nullptr);
    TTreeNode* a = tv.Items()->Add(nullptr, "A");
    TTreeNode* a1 = tv.Items()->AddChild(a, "A1");
    TTreeNode* a11 = tv.Items()->AddChild(a1, "A11");
    TTreeNode* lazy = tv.Items()->Add(nullptr, "lazy");
    std::vector<std::string> log;
    bool allowCollapse = true;
    tv.OnExpanding = [&](TObject*, TTreeNode* Node, bool&) {
        log.push_back("expanding " + Node->Text());
        // Children are loaded at the last moment, while the node is opening; the count check keeps
        // a second opening from adding them again.
        if (Node == lazy && Node->Count() == 0)
            tv.Items()->AddChild(Node, "loaded");
    };
    tv.OnExpanded = [&](TObject*, TTreeNode* Node) { log.push_back("expanded " + Node->Text()); };
    tv.OnCollapsing = [&](TObject*, TTreeNode*, bool& Allow) { Allow = allowCollapse; };

    a->Expand(true);
    EXPECT_TRUE(a->Expanded());
    EXPECT_TRUE(a1->Expanded());
    EXPECT_FALSE(a11->Expanded()); // no children: nothing to expand
    EXPECT_TRUE(a11->IsVisible());
    EXPECT_EQ(a1->GetNextVisible(), a11);

    // With no children and no flag there is nothing to open, so not even OnExpanding is called.
    lazy->Expand(false);
    EXPECT_FALSE(lazy->Expanded());
    // The flag promises children that don't exist yet. It lets the expansion start, and
    // OnExpanding then supplies the child.
    lazy->SetHasChildren(true);
    lazy->SetExpanded(true);
    EXPECT_TRUE(lazy->Expanded());
    EXPECT_EQ(lazy->Count(), 1);

    allowCollapse = false;
    a->Collapse(false);
    EXPECT_TRUE(a->Expanded());
    allowCollapse = true;
    tv.FullCollapse();
    EXPECT_FALSE(a1->Expanded());
    EXPECT_FALSE(a11->IsVisible());
    // The closed branch below "A" is passed over as a whole.
    EXPECT_EQ(a->GetNextVisible(), lazy);
    // Opens the closed ancestors from the top down with their usual events, which are the last
    // four entries of the log.
    a11->MakeVisible();
    EXPECT_TRUE(a11->IsVisible());
    EXPECT_EQ(log,
              (std::vector<std::string>{"expanding A", "expanded A", "expanding A1", "expanded A1",
                                        "expanding lazy", "expanded lazy", "expanding A",
                                        "expanded A", "expanding A1", "expanded A1"}));
}

TEST(TreeView, AdditionEventAndForeignNodes) {
    TTreeView tv(nullptr);
    TTreeView other(nullptr);
    std::vector<TTreeNode*> added;
    tv.OnAddition = [&](TObject*, TTreeNode* Node) { added.push_back(Node); };
    TTreeNode* n = tv.Items()->Add(nullptr, "x");
    EXPECT_EQ(added, std::vector<TTreeNode*>{n});
    // A node of another tree is rejected as a parent, since a branch can't be spread over two
    // trees.
    EXPECT_THROW(other.Items()->AddChild(n, "y"), EInvalidOperation);
    // Selecting a foreign node is ignored and does not throw.
    other.SetSelected(n);
    EXPECT_EQ(other.Selected(), nullptr);
}

// ---- Up-down ----

TEST(UpDown, PositionWithinLimits) {
    struct Case {
        const char* name;
        int min, max, set;
        int expect;
    };
    // Positions are cut to the range. In the last row the minimum is 10 and the maximum 0, and 20
    // still becomes 10, the larger of the two limits.
    const Case cases[] = {
        {"inside", 2011, 2021, 2016, 2016},
        {"below", 2011, 2021, 2000, 2011},
        {"above", 2011, 2021, 2100, 2021},
        {"reversed limits", 10, 0, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUpDown ud(nullptr);
        ud.SetMax(c.max);
        ud.SetMin(c.min);
        ud.SetPosition(c.set);
        EXPECT_EQ(ud.Position(), c.expect);
    }
}

TEST(UpDown, AssociateShowsAndFeedsThePosition) {
    TWinControl parent(nullptr);
    auto* edit = NewControl<TWinControl>(&parent);
    edit->SetParent(&parent);
    edit->SetBounds(10, 20, 100, 21);
    auto* ud = NewControl<TUpDown>(&parent);
    ud->SetParent(&parent);
    ud->SetMin(2011);
    ud->SetMax(2021);
    ud->SetPosition(2016);
    ud->SetAssociate(edit);
    // The thousands separator is a no-break space, so a comparison with an ordinary one would
    // fail.
    EXPECT_EQ(edit->Text(), "2\u00A0016");
    // The edit gives up the width of the up-down, which then stands at its right end; together
    // they fill the original 100.
    EXPECT_EQ(edit->Width(), 100 - ud->Width());
    EXPECT_EQ(ud->Left(), 10 + edit->Width());
    EXPECT_EQ(ud->Top(), 20);

    ud->SetThousands(false);
    EXPECT_EQ(edit->Text(), "2016");

    struct Case {
        const char* typed;
        int expect;
    };
    // The rows follow each other on one edit. "2 013" is accepted with its separator. "abc" and
    // "1990" leave the last good position of 2013, so a typed number out of range is ignored,
    // whereas SetPosition would cut it to the limit.
    const Case cases[] = {{"2019", 2019}, {"2 013", 2013}, {"abc", 2013}, {"1990", 2013}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->SetText(c.typed);
        EXPECT_EQ(ud->Position(), c.expect);
    }
    edit->Free();
    EXPECT_EQ(ud->Associate(), nullptr);
    // The edit is gone, so the new position must not be written to it.
    ud->SetPosition(2020);
}

TEST(UpDown, UserClicks) {
    struct Case {
        const char* name;
        int position;
        bool wrap;
        TUDBtnType button;
        int expect;
    };
    const Case cases[] = {
        {"next", 2016, false, btNext, 2017},
        {"previous", 2016, false, btPrev, 2015},
        {"at the top", 2021, false, btNext, 2021},
        {"wraps to the bottom", 2021, true, btNext, 2011},
        {"wraps to the top", 2011, true, btPrev, 2021},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUpDown ud(nullptr);
        ud.SetMin(2011);
        ud.SetMax(2021);
        ud.SetPosition(c.position);
        ud.SetWrap(c.wrap);
        std::vector<TUDBtnType> clicks;
        ud.OnClick = [&](TObject*, TUDBtnType Button) { clicks.push_back(Button); };
        ud.ClickByUser(c.button);
        EXPECT_EQ(ud.Position(), c.expect);
        // OnClick fires for each press, even at the limit, where the position stays.
        EXPECT_EQ(clicks, std::vector<TUDBtnType>{c.button});
    }
}

TEST(UpDown, OnChangingMayRefuse) {
    TUpDown ud(nullptr);
    ud.OnChanging = [](TObject*, bool& Allow) { Allow = false; };
    bool clicked = false;
    ud.OnClick = [&](TObject*, TUDBtnType) { clicked = true; };
    ud.ClickByUser(btNext);
    // Zero is the position the control started with; the refusal also holds back OnClick.
    EXPECT_EQ(ud.Position(), 0);
    EXPECT_FALSE(clicked);
    ud.SetVisible(false);
    // A control that can't be seen can't be clicked, so the simulated click throws.
    EXPECT_THROW(ud.ClickByUser(btNext), EInvalidOperation);
}

// ---- Date picker ----

TEST(DateTimePicker, PartsAndEvents) {
    TDateTimePicker dtp(nullptr);
    int changes = 0;
    dtp.OnChange = [&](TObject*) { ++changes; };
    dtp.SetDateTime(EncodeDateTime(2016, 7, 1, 10, 30, 0, 0));
    // Only the date is taken; the 23:00 passed with it is ignored and the earlier 10:30 stays.
    dtp.SetDate(EncodeDateTime(2017, 3, 5, 23, 0, 0, 0));
    EXPECT_EQ(dtp.DateTime(), EncodeDateTime(2017, 3, 5, 10, 30, 0, 0));
    dtp.SetTime(EncodeTime(8, 15, 0, 0));
    EXPECT_EQ(dtp.Date(), EncodeDate(2017, 3, 5));
    EXPECT_EQ(dtp.Time(), EncodeTime(8, 15, 0, 0));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(dtp.Text(), "05.03.2017");

    dtp.ChangeByUser(EncodeDate(2018, 1, 1));
    EXPECT_EQ(changes, 1);
    // The same value again is no change, so the count stays at 1.
    dtp.ChangeByUser(EncodeDate(2018, 1, 1));
    EXPECT_EQ(changes, 1);

    dtp.SetMinDate(EncodeDate(2011, 1, 1));
    dtp.SetMaxDate(EncodeDate(2021, 12, 31));
    // A date beyond the limit is an error here, because the user could not pick it; it is not
    // moved to the limit.
    EXPECT_THROW(dtp.ChangeByUser(EncodeDate(2022, 1, 1)), EInvalidOperation);
    // Noon on the last allowed day passes although the limit itself is midnight, so the limits
    // compare days and not moments.
    dtp.ChangeByUser(EncodeDateTime(2021, 12, 31, 12, 0, 0, 0));
    EXPECT_EQ(changes, 2);

    dtp.SetShowCheckbox(true);
    // Clearing the check box counts as a change by the user and raises the total to 3.
    dtp.CheckByUser(false);
    EXPECT_FALSE(dtp.Checked());
    EXPECT_EQ(changes, 3);
    dtp.SetKind(dtkTime);
    EXPECT_EQ(dtp.Text(), "12:00:00");
}

// ---- Tool bar ----

TEST(ToolBar, ButtonsDropDownsAndActions) {
    TForm form(nullptr);
    auto* bar = NewControl<TToolBar>(&form);
    bar->SetParent(&form);
    auto* menu = NewComponent<TPopupMenu>(&form);
    auto* action = NewComponent<TAction>(&form);
    action->SetCaption("Конвертировать в произвольные расчеты");
    int executed = 0;
    action->OnExecute = [&](TObject*) { ++executed; };

    auto* drop = NewControl<TToolButton>(&form);
    drop->SetParent(bar);
    drop->SetAction(action);
    drop->SetStyle(tbsDropDown);
    drop->SetDropdownMenu(menu);
    auto* sep = NewControl<TToolButton>(&form);
    // The style is set before the button joins the bar; a separator still counts among the buttons
    // and takes index 1.
    sep->SetStyle(tbsSeparator);
    sep->SetParent(bar);
    auto* plain = NewControl<TToolButton>(&form);
    plain->SetParent(bar);
    plain->SetDropdownMenu(menu);

    ASSERT_EQ(bar->ButtonCount(), 3);
    EXPECT_EQ(bar->Buttons(1), sep);
    EXPECT_EQ(drop->ToolBar(), bar);
    EXPECT_EQ(drop->Caption(), "Конвертировать в произвольные расчеты");

    std::vector<TComponent*> popups;
    // PopupComponent tells which button opened the shared menu.
    menu->OnPopup = [&](TObject*) { popups.push_back(menu->PopupComponent()); };

    drop->ClickByUser(); // the button part runs the action
    EXPECT_EQ(executed, 1);
    EXPECT_TRUE(popups.empty());
    drop->ArrowClickByUser();
    plain->ClickByUser(); // a plain button with a menu drops it down
    // A separator reacts to nothing, so it leaves no entry in the list.
    sep->ClickByUser();
    EXPECT_EQ(popups, (std::vector<TComponent*>{drop, plain}));
    EXPECT_TRUE(drop->CheckMenuDropdown());
    EXPECT_FALSE(sep->CheckMenuDropdown());

    action->SetEnabled(false);
    EXPECT_FALSE(drop->Enabled());
    // The button took over the disabled state of its action, and a disabled button refuses the
    // user's click.
    EXPECT_THROW(drop->ClickByUser(), EInvalidOperation);

    menu->Free();
    // Freeing the menu clears the button's reference, so a later click can't open a dead menu.
    EXPECT_EQ(drop->DropdownMenu(), nullptr);
    EXPECT_FALSE(drop->CheckMenuDropdown());
}

TEST(ToolBar, CheckButtonsAndGroups) {
    TToolBar bar(nullptr);
    std::vector<TToolButton*> b;
    for (int i = 0; i < 4; ++i) {
        auto* button = NewControl<TToolButton>(&bar);
        button->SetParent(&bar);
        button->SetStyle(tbsCheck);
        // The first three buttons form one group in which at most one is down; the fourth toggles
        // alone.
        button->SetGrouped(i < 3);
        b.push_back(button);
    }
    // The fourth is a check button of its own.
    b[3]->ClickByUser();
    EXPECT_TRUE(b[3]->Down());
    b[3]->ClickByUser();
    EXPECT_FALSE(b[3]->Down());

    b[0]->ClickByUser();
    b[1]->ClickByUser();
    // Pressing the second button released the first.
    EXPECT_FALSE(b[0]->Down());
    EXPECT_TRUE(b[1]->Down());
    b[1]->ClickByUser();
    EXPECT_TRUE(b[1]->Down()); // the last one down stays down
    // With this set, a click may also release the button that is down and leave the group with
    // none.
    b[1]->SetAllowAllUp(true);
    b[1]->ClickByUser();
    EXPECT_FALSE(b[1]->Down());
    EXPECT_FALSE(b[3]->Down());

    // A linked action's Checked is the button's Down.
    auto* sortAction = NewComponent<TAction>(&bar);
    b[3]->SetAction(sortAction);
    sortAction->SetChecked(true);
    EXPECT_TRUE(b[3]->Down());
}

} // namespace
