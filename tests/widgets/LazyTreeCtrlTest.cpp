/*
 * Tests ui::LazyTreeCtrl as a tree control: row layout and hit testing, drawing read back as
 * pixels, sibling order under random inserts and deletes, selection and label-edit events, keys,
 * and texts fetched from a callback. Several tests cover children removed with TakeChildren. These
 * leave the tree at once, while their data is destroyed only as FreeTaken frees a given count of
 * items, deepest first, or as the object from HandOverTaken frees them, even after the control is
 * gone. The fixture builds a hidden-root tree in a shown frame. Counted item data moves a shared
 * counter, so tests see exactly when data dies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include "tests/support/gui/UiTestSupport.h"
#include "widgets/LazyTreeCtrl.h"

namespace {

using ui::LazyTreeCtrl;

// Counts the items' data still alive.
struct Counted : wxTreeItemData {
    // The constructor increments and the destructor decrements the counter it refers to, so alive
    // equals the data objects not yet deleted. The counter must outlive every Counted made with
    // it.
    explicit Counted(int& alive) : alive(alive) { ++alive; }
    ~Counted() override { --alive; }
    int& alive;
};

class LazyTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tree", wxDefaultPosition, wxSize(320, 240));
        // With wxTR_HIDE_ROOT the root has no row and its children are the top rows.
        // wxTR_EDIT_LABELS lets EditLabel open an editor.
        tree =
            new LazyTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxTR_EDIT_LABELS);
        root = tree->AddRoot("root");
        frame->Show();
        // Raising the frame and running the loop give the tree its size and first paint before
        // tests measure rows.
        frame->Raise();
        uitest::RunFor(50);
    }
    void TearDown() override
    {
        frame->Destroy();
        uitest::RunFor(20);
    }

    // The children's texts in order, by cookie and by sibling steps (both ways).
    std::string Children(const wxTreeItemId& parent)
    {
        // Walks the children three ways: by cookie, by next-sibling steps, and by previous-sibling
        // steps from the last child, building that string from the front. All three must agree, so
        // a broken link in either direction shows. Each text is followed by a space, as in "a b ".
        std::string byCookie, bySibling, backwards;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie))
            byCookie += tree->GetItemText(c).utf8_string() + " ";
        wxTreeItemIdValue first;
        for (wxTreeItemId c = tree->GetFirstChild(parent, first); c.IsOk(); c = tree->GetNextSibling(c))
            bySibling += tree->GetItemText(c).utf8_string() + " ";
        for (wxTreeItemId c = tree->GetLastChild(parent); c.IsOk(); c = tree->GetPrevSibling(c))
            backwards = tree->GetItemText(c).utf8_string() + " " + backwards;
        EXPECT_EQ(byCookie, bySibling);
        EXPECT_EQ(byCookie, backwards);
        return byCookie;
    }

    // Pixels of a box of the image near a colour.
    static int NearPixels(const wxImage& image, const wxRect& box, const wxColour& colour)
    {
        // Counts pixels whose summed red, green and blue distance from colour is under 60. A pixel
        // (250,10,10) against red (255,0,0) is 5+10+10 = 25 away and counts. The loops stop before
        // GetBottom and GetRight, so the box's last row and column are left out.
        int count = 0;
        for (int y = box.y; y < box.GetBottom(); ++y)
            for (int x = box.x; x < box.GetRight(); ++x)
                if (std::abs(image.GetRed(x, y) - colour.Red()) + std::abs(image.GetGreen(x, y) - colour.Green()) +
                        std::abs(image.GetBlue(x, y) - colour.Blue()) <
                    60)
                    ++count;
        return count;
    }

    wxRect Label(const wxTreeItemId& item)
    {
        wxRect rect;
        // With textOnly true this is the label's own rectangle. It fails for an item with no row,
        // such as the child of a collapsed item.
        EXPECT_TRUE(tree->GetBoundingRect(item, rect, true)) << tree->GetItemText(item);
        return rect;
    }

    void Key(int code)
    {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        // Codes below WXK_START are characters and carry themselves as the Unicode character.
        // Special keys such as arrows carry none.
        key.m_uniChar = code < WXK_START ? code : WXK_NONE;
        key.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(key);
    }

    void ClickAt(const wxPoint& clientPoint, bool twice = false)
    {
        wxUIActionSimulator mouse;
        // A real pointer move and click in screen coordinates, so the tree's own mouse handling
        // runs. The pauses let the events arrive before the caller checks.
        mouse.MouseMove(tree->ClientToScreen(clientPoint));
        uitest::RunFor(30);
        if (twice)
            mouse.MouseDblClick();
        else
            mouse.MouseClick();
        uitest::RunFor(100);
    }

    wxFrame* frame = nullptr;
    LazyTreeCtrl* tree = nullptr;
    wxTreeItemId root;
};

TEST_F(LazyTreeTest, RowsFollowExpansionAndHitTestingFindsEachPart)
{
    wxTreeItemId a = tree->AppendItem(root, "Alpha");
    wxTreeItemId a1 = tree->AppendItem(a, "one");
    tree->AppendItem(a, "two");
    wxTreeItemId b = tree->AppendItem(root, "Bravo");
    wxTreeItemId c = tree->AppendItem(root, "Charlie");
    // Charlie gets a button while it has no children yet, so ItemHasChildren is true for it and
    // false for Bravo.
    tree->SetItemHasChildren(c); // a button before its children come

    const int line = tree->GetLineHeight();
    EXPECT_EQ(Label(b).y - Label(a).y, line);
    EXPECT_EQ(Label(c).y - Label(b).y, line);
    wxRect hidden;
    EXPECT_FALSE(tree->GetBoundingRect(a1, hidden, true)) << "a collapsed child has no row";
    EXPECT_TRUE(tree->ItemHasChildren(c));
    EXPECT_FALSE(tree->ItemHasChildren(b));

    tree->Expand(a);
    EXPECT_EQ(Label(a1).y - Label(a).y, line);
    EXPECT_GT(Label(a1).x, Label(a).x) << "a child is indented";
    // With Alpha open, its two children take rows, so Bravo sits three lines below Alpha.
    EXPECT_EQ(Label(b).y - Label(a).y, 3 * line);

    int flags = 0;
    EXPECT_EQ(tree->HitTest(Label(b).GetPosition() + wxPoint(3, line / 2), flags), b);
    EXPECT_TRUE(flags & wxTREE_HITTEST_ONITEMLABEL);
    // Half an indent left of Alpha's label, plus one pixel, on the row's middle, where the expand
    // button is drawn.
    const wxPoint button(Label(a).x - static_cast<int>(tree->GetIndent()) / 2 + 1, Label(a).y + line / 2);
    EXPECT_EQ(tree->HitTest(button, flags), a);
    EXPECT_TRUE(flags & wxTREE_HITTEST_ONITEMBUTTON);
    EXPECT_EQ(tree->HitTest(wxPoint(Label(b).GetRight() + 20, Label(b).y + 2), flags), b);
    EXPECT_TRUE(flags & wxTREE_HITTEST_ONITEMRIGHT);
    // Three lines below the last row's bottom is below every row, so nothing is hit.
    EXPECT_FALSE(tree->HitTest(wxPoint(5, Label(c).GetBottom() + 3 * line), flags).IsOk());
    EXPECT_TRUE(flags & wxTREE_HITTEST_NOWHERE);

    EXPECT_EQ(tree->GetFirstVisibleItem(), a);
    EXPECT_EQ(tree->GetNextVisible(a), a1);
    // GetCount counts all five items but not the hidden root. GetChildrenCount counts every
    // descendant, 5, or with false only the direct children, 3.
    EXPECT_EQ(tree->GetCount(), 5u);
    EXPECT_EQ(tree->GetChildrenCount(root), 5u);
    EXPECT_EQ(tree->GetChildrenCount(root, false), 3u);

    // A click on the button opens and closes; a double click on a label does too.
    ClickAt(button);
    // Alpha was expanded above, so the first click on its button closes it and the second opens it
    // again. The double click on Alpha's label later selects it and closes it.
    EXPECT_FALSE(tree->IsExpanded(a));
    ClickAt(button);
    EXPECT_TRUE(tree->IsExpanded(a));
    ClickAt(Label(b).GetPosition() + wxPoint(3, line / 2));
    EXPECT_EQ(tree->GetSelection(), b);
    ClickAt(Label(a).GetPosition() + wxPoint(3, line / 2), true);
    EXPECT_EQ(tree->GetSelection(), a);
    EXPECT_FALSE(tree->IsExpanded(a));
    uitest::Screenshot(*frame, "lazy_tree");
}

// A child added under a collapsed item while the tree is frozen, or in a
// batch, gives the item its button on the screen once the tree thaws.
TEST_F(LazyTreeTest, AChildAddedUnderAFreezeOrBatchShowsItsParentsButtonAfterwards)
{
    const wxTreeItemId a = tree->AppendItem(root, "Alpha");
    const wxTreeItemId b = tree->AppendItem(root, "Bravo");
    // Dark pixels left of the label, where the button goes.
    auto buttonInk = [&](const wxTreeItemId& item) {
        tree->Update();
        uitest::RunFor(50);
        const wxRect label = Label(item);
        // The area is one indent wide just left of the label, clipped at the window's left edge.
        // Dark pixels there mean a button was drawn.
        const wxRect area(std::max(0, label.x - static_cast<int>(tree->GetIndent())), label.y,
                          static_cast<int>(tree->GetIndent()), label.height);
        return uitest::DarkPixels(uitest::Pixels(*tree, area));
    };
    EXPECT_EQ(buttonInk(a), 0);
    // Freeze, and BeginBatch below, each hold back the update. After Thaw or EndBatch the parent
    // must show its button while staying collapsed.
    tree->Freeze();
    tree->AppendItem(a, "one");
    tree->Thaw();
    EXPECT_GT(buttonInk(a), 0);
    EXPECT_FALSE(tree->IsExpanded(a));

    EXPECT_EQ(buttonInk(b), 0);
    tree->BeginBatch();
    tree->AppendItem(b, "two");
    tree->EndBatch();
    EXPECT_GT(buttonInk(b), 0);
}

// Labels are drawn in their place and colour: the selected one in the
// selection's text colour on the selection, the others in the text colour.
TEST_F(LazyTreeTest, LabelsAreDrawnInTheirColours)
{
    const wxTreeItemId a = tree->AppendItem(root, "Alpha");
    const wxTreeItemId b = tree->AppendItem(root, "Bravo");
    tree->SetItemBold(tree->AppendItem(root, "Bold"));
    tree->SelectItem(a);
    tree->Update();
    uitest::RunFor(50);
    const wxImage image = uitest::Pixels(*tree, wxRect(tree->GetClientSize()));
    auto near = [&](const wxRect& box, const wxColour& colour) { return NearPixels(image, box, colour); };
    const wxColour text = tree->GetForegroundColour();
    // The selected label is compared with the system highlight-text colour and the others with the
    // tree's foreground. More than ten near pixels counts as drawn text.
    const wxColour selectedText = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXHIGHLIGHTTEXT);
    EXPECT_GT(near(Label(b), text), 10) << "the label's text";
    EXPECT_GT(near(Label(a), selectedText), 10) << "the selected label's text";
    EXPECT_GT(near(Label(tree->GetLastChild(root)), text), 10) << "a bold label's text";
    uitest::Screenshot(*frame, "lazy_tree_labels");
}

TEST_F(LazyTreeTest, AnItemsOwnLooksAndTextAreKeptAndDrawn)
{
    const wxTreeItemId plain = tree->AppendItem(root, "Plain");
    const wxTreeItemId red = tree->AppendItem(root, "Redtext");
    const wxTreeItemId boxed = tree->AppendItem(root, "Boxed");
    tree->SetItemTextColour(red, *wxRED);
    tree->SetItemBackgroundColour(boxed, *wxBLUE);
    wxFont big = tree->GetFont();
    big.SetPointSize(big.GetPointSize() + 4);
    tree->SetItemFont(boxed, big);
    // An item without its own colour or font reports invalid ones, not the tree's defaults.
    EXPECT_FALSE(tree->GetItemTextColour(plain).IsOk());
    EXPECT_FALSE(tree->GetItemBackgroundColour(plain).IsOk());
    EXPECT_FALSE(tree->GetItemFont(plain).IsOk());
    EXPECT_EQ(tree->GetItemTextColour(red), *wxRED);
    EXPECT_FALSE(tree->GetItemBackgroundColour(red).IsOk());
    EXPECT_EQ(tree->GetItemBackgroundColour(boxed), *wxBLUE);
    EXPECT_EQ(tree->GetItemFont(boxed).GetPointSize(), big.GetPointSize());
    tree->Update();
    uitest::RunFor(50);
    const wxImage image = uitest::Pixels(*tree, wxRect(tree->GetClientSize()));
    auto near = [&](const wxRect& box, const wxColour& colour) { return NearPixels(image, box, colour); };
    EXPECT_GT(near(Label(red), *wxRED), 10) << "a label in its own colour";
    EXPECT_EQ(near(Label(plain), *wxRED), 0);
    // Over 40 near-blue pixels in the label box show the item's background was filled, not just
    // outlined.
    EXPECT_GT(near(Label(boxed), *wxBLUE), 40) << "a label on its own background";
    uitest::Screenshot(*frame, "lazy_tree_own_looks");

    // An empty text is kept as empty, and a later text replaces it without touching other items.
    tree->SetItemText(red, "");
    EXPECT_EQ(tree->GetItemText(red), "");
    tree->SetItemText(red, "again");
    EXPECT_EQ(tree->GetItemText(red), "again");
    EXPECT_EQ(tree->GetItemText(plain), "Plain");
}

// A shown label wider than the window widens the scrolled area once the
// loop is idle, whether or not a paint measured it.
TEST_F(LazyTreeTest, AWideLabelWidensTheScrolledArea)
{
    tree->AppendItem(root, "short");
    uitest::RunFor(50);
    EXPECT_LE(tree->GetVirtualSize().GetWidth(), tree->GetClientSize().GetWidth());
    const wxTreeItemId wide = tree->AppendItem(root, wxString('w', 120));
    tree->Update();
    uitest::RunFor(100);
    // Once the loop is idle, the scrolled width must reach at least the wide label's right edge.
    EXPECT_GE(tree->GetVirtualSize().GetWidth(), Label(wide).GetRight());
    EXPECT_GT(tree->GetVirtualSize().GetWidth(), tree->GetClientSize().GetWidth());
}

TEST_F(LazyTreeTest, SiblingsStayInOrderThroughInsertsDeletesAndSorts)
{
    int alive = 0;
    // Each item gets Counted data, so deletions can be checked through alive.
    auto add = [&](const char* text) { return tree->AppendItem(root, text, -1, -1, new Counted(alive)); };
    wxTreeItemId d = add("delta");
    wxTreeItemId b = add("bravo");
    add("echo");
    EXPECT_EQ(Children(root), "delta bravo echo ");
    tree->PrependItem(root, "alpha", -1, -1, new Counted(alive));
    // Inserting after an item puts "charlie" after "delta". Inserting at index 2 then counts the
    // children as they are, so "zulu" follows alpha and delta, giving alpha delta zulu charlie
    // bravo echo.
    tree->InsertItem(root, d, "charlie", -1, -1, new Counted(alive));
    tree->InsertItem(root, 2, "zulu", -1, -1, new Counted(alive));
    EXPECT_EQ(Children(root), "alpha delta zulu charlie bravo echo ");
    tree->Delete(d);
    EXPECT_EQ(Children(root), "alpha zulu charlie bravo echo ");
    // Six data objects were made and one item deleted, leaving 5.
    EXPECT_EQ(alive, 5) << "a deleted item's data goes with it";
    tree->SortChildren(root);
    EXPECT_EQ(Children(root), "alpha bravo charlie echo zulu ");
    // Stepping next, back and next again from bravo lands where a single step does, so the sibling
    // links agree after sorting.
    EXPECT_EQ(tree->GetNextSibling(b), tree->GetNextSibling(tree->GetPrevSibling(tree->GetNextSibling(b))));

    wxTreeItemId child = tree->AppendItem(b, "inner", -1, -1, new Counted(alive));
    tree->AppendItem(child, "deeper", -1, -1, new Counted(alive));
    // Five children of the root plus inner and deeper make 7 items below it.
    EXPECT_EQ(tree->GetChildrenCount(root), 7u);
    tree->DeleteChildren(b);
    // DeleteChildren frees both levels below bravo, so alive is back to 5. DeleteAllItems then
    // removes the root as well.
    EXPECT_EQ(alive, 5);
    EXPECT_EQ(tree->GetCount(), 5u);
    tree->DeleteAllItems();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(tree->GetCount(), 0u);
    EXPECT_FALSE(tree->GetRootItem().IsOk());
}

// Inserts and deletes at either end and in the middle, against a plain list.
TEST_F(LazyTreeTest, PlacesAmongSiblingsSurviveInsertsAndDeletesAnywhere)
{
    std::vector<std::string> expected;
    std::vector<wxTreeItemId> ids;
    // A fixed-seed linear congruential generator makes the 600 steps the same on every run. Bits
    // from the eighth up are reduced below bound, and a bound of 0 gives 0.
    unsigned seed = 7;
    auto next = [&](size_t bound) {
        seed = seed * 1103515245u + 12345u;
        return bound == 0 ? 0 : static_cast<size_t>((seed >> 8) % bound);
    };
    for (int step = 0; step < 600; ++step) {
        const size_t n = expected.size();
        const size_t op = next(6);
        // Ops 0 to 2 insert, at the front, at the end or anywhere. Ops 3 to 5 delete the first,
        // the last or any item. An empty list always inserts.
        if (n == 0 || op < 3) {
            const size_t pos = op == 0 ? 0 : op == 1 ? n : next(n + 1);
            const std::string text = "i" + std::to_string(step);
            // A position inside the list may use the index form at random. Otherwise position 0
            // uses PrependItem and any other position inserts after the id just before it, which
            // at the end is the last id.
            wxTreeItemId id = pos < n && next(2) ? tree->InsertItem(root, pos, text)
                              : pos == 0         ? tree->PrependItem(root, text)
                                                 : tree->InsertItem(root, ids[pos - 1], text);
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(pos), text);
            ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(pos), id);
        } else {
            const size_t pos = op == 3 ? 0 : op == 4 ? n - 1 : next(n);
            tree->Delete(ids[pos]);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(pos));
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(pos));
        }
        std::string want;
        for (const std::string& text : expected)
            want += text + " ";
        // All three walks are checked after every step, and the assertion stops at the first step
        // that goes wrong, named in its message.
        ASSERT_EQ(Children(root), want) << "step " << step;
    }
}

TEST_F(LazyTreeTest, SelectionSendsItsEventsAVetoKeepsItAndNothingSelectsAGoneItem)
{
    struct Seen {
        wxEventType type;
        wxTreeItemId item, old;
    };
    std::vector<Seen> seen;
    bool veto = false;
    // The changing handler records and may veto. The changed handler only records, so a vetoed
    // select leaves one entry.
    tree->Bind(wxEVT_TREE_SEL_CHANGING, [&](wxTreeEvent& e) {
        seen.push_back({e.GetEventType(), e.GetItem(), e.GetOldItem()});
        if (veto)
            e.Veto();
    });
    tree->Bind(wxEVT_TREE_SEL_CHANGED, [&](wxTreeEvent& e) {
        seen.push_back({e.GetEventType(), e.GetItem(), e.GetOldItem()});
    });

    wxTreeItemId a = tree->AppendItem(root, "a");
    wxTreeItemId a1 = tree->AppendItem(a, "a1");
    wxTreeItemId b = tree->AppendItem(root, "b");

    tree->SelectItem(a1);
    // Selecting a child of a collapsed item expands its parent, and a changing and changed pair
    // follows.
    EXPECT_TRUE(tree->IsExpanded(a)) << "selecting shows the item";
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, wxEVT_TREE_SEL_CHANGING);
    EXPECT_EQ(seen[1].type, wxEVT_TREE_SEL_CHANGED);
    EXPECT_EQ(seen[1].item, a1);
    // The first selection has no previous item.
    EXPECT_FALSE(seen[1].old.IsOk());

    seen.clear();
    veto = true;
    tree->SelectItem(b);
    EXPECT_EQ(tree->GetSelection(), a1);
    EXPECT_EQ(seen.size(), 1u);
    veto = false;

    seen.clear();
    // Collapsing over the selection moves it to the collapsed item with its own changing and
    // changed pair, with a1 as the old item.
    tree->Collapse(a);
    EXPECT_EQ(tree->GetSelection(), a) << "a collapse does not hide the selection";
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].old, a1);

    seen.clear();
    // Deleting the selected item leaves nothing selected and sends no selection events.
    tree->Delete(a);
    EXPECT_FALSE(tree->GetSelection().IsOk());
    EXPECT_TRUE(seen.empty()) << "deleting selects nothing else";
    tree->SelectItem(b);
    tree->Unselect();
    EXPECT_FALSE(tree->GetSelection().IsOk());
}

// Each change to an item's children moves its count of changes, and only
// its own: a long list read in parts tells it changed between two.
TEST_F(LazyTreeTest, EachChangeToTheChildrenMovesTheirCountOfChanges)
{
    wxTreeItemId parent = tree->AppendItem(root, "parent");
    wxTreeItemId sibling = tree->AppendItem(root, "sibling");
    wxTreeItemId b = tree->AppendItem(parent, "b");
    wxTreeItemId a = tree->AppendItem(parent, "a");
    wxTreeItemId grandchild = tree->AppendItem(b, "g");
    // Each entry names a change, makes it and says whether parent's count of children changes must
    // move. Only changes to parent's own child list move it, not grandchildren, a sibling's
    // children or a text.
    const struct {
        const char* change;
        std::function<void()> make;
        bool moves;
    } changes[] = {
        {"append", [&] { tree->AppendItem(parent, "c"); }, true},
        {"prepend", [&] { tree->PrependItem(parent, "0"); }, true},
        {"sort", [&] { tree->SortChildren(parent); }, true},
        {"delete a child", [&] { tree->Delete(a); }, true},
        {"a grandchild added", [&] { tree->AppendItem(b, "h"); }, false},
        {"a grandchild deleted", [&] { tree->Delete(grandchild); }, false},
        {"a sibling's child", [&] { tree->AppendItem(sibling, "s"); }, false},
        {"a text", [&] { tree->SetItemText(b, "bb"); }, false},
        {"take the children", [&] { tree->TakeChildren(parent); }, true},
        {"append again", [&] { tree->AppendItem(parent, "d"); }, true},
        {"delete the children", [&] { tree->DeleteChildren(parent); }, true},
    };
    for (const auto& change : changes) {
        // Only whether the count moved is checked, not by how much.
        const unsigned before = tree->GetChildrenChanges(parent);
        change.make();
        EXPECT_EQ(tree->GetChildrenChanges(parent) != before, change.moves) << change.change;
    }
}

// Two takes wait in their order: the first one's items are freed first,
// each take's in the order of its children.
TEST_F(LazyTreeTest, TakesWaitInTheirOrderAndEachFreesItsChildrenInOrder)
{
    int alive = 0;
    wxTreeItemId first = tree->AppendItem(root, "first");
    wxTreeItemId second = tree->AppendItem(root, "second");
    std::vector<wxTreeItemData*> expected;
    for (wxTreeItemId parent : {first, second})
        for (int i = 0; i < 3; ++i) {
            wxTreeItemId child = tree->AppendItem(parent, wxString::Format("c%d", i), -1, -1, new Counted(alive));
            expected.push_back(tree->GetItemData(child));
        }
    // The two takes wait one behind the other. The child added to first afterwards is an ordinary
    // item and is not freed.
    tree->TakeChildren(first);
    tree->TakeChildren(second);
    tree->AppendItem(first, "fresh", -1, -1, new Counted(alive));
    std::vector<wxTreeItemData*> visited;
    auto visit = [&visited](wxTreeItemData* data) { visited.push_back(data); };
    // Two items per call: the first call frees c0 and c1 of first, and the second frees c2 of
    // first and c0 of second, across the takes. The third asks for five, finds the last two and
    // returns false because nothing waits after it.
    EXPECT_TRUE(tree->FreeTaken(2, visit));
    EXPECT_TRUE(tree->FreeTaken(2, visit)) << "across the two takes";
    EXPECT_FALSE(tree->FreeTaken(5, visit));
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(alive, 1) << "the fresh child stays";
    EXPECT_EQ(Children(first), "fresh ");
    tree->DeleteChildren(first);
    EXPECT_EQ(alive, 0);
}

// Children taken out go from the tree at once, selection and all, and are
// found no more; their data stay until they are freed, a few at a time,
// each item's data after its descendants'.
TEST_F(LazyTreeTest, TakenChildrenLeaveAtOnceAndTheirDataGoAsTheyAreFreed)
{
    int alive = 0;
    wxTreeItemId parent = tree->AppendItem(root, "parent");
    wxTreeItemId other = tree->AppendItem(root, "other", -1, -1, new Counted(alive));
    std::vector<wxTreeItemId> children;
    for (int i = 0; i < 5; ++i)
        children.push_back(tree->AppendItem(parent, wxString::Format("c%d", i), -1, -1, new Counted(alive)));
    wxTreeItemId grandchild = tree->AppendItem(children[0], "g", -1, -1, new Counted(alive));
    tree->SelectItem(grandchild);
    ASSERT_EQ(tree->GetSelection(), grandchild);
    const unsigned before = tree->GetCount();
    // The visits expected first: the grandchild before its parent c0, then c1.
    const std::vector<wxTreeItemData*> firstData = {tree->GetItemData(grandchild), tree->GetItemData(children[0]),
                                                    tree->GetItemData(children[1])};

    // The five children and the grandchild leave the tree at once and take the selection with
    // them, while all their data stays alive.
    tree->TakeChildren(parent);
    EXPECT_EQ(tree->GetChildrenCount(parent), 0u);
    EXPECT_FALSE(tree->ItemHasChildren(parent));
    EXPECT_FALSE(tree->GetSelection().IsOk()) << "the selection went with them";
    EXPECT_FALSE(tree->IsAttached(children[3]));
    EXPECT_FALSE(tree->IsAttached(grandchild));
    EXPECT_TRUE(tree->IsAttached(parent));
    EXPECT_TRUE(tree->IsAttached(other));
    // Seven objects are alive: other, the five children and the grandchild.
    EXPECT_EQ(alive, 7) << "the data wait for the items' freeing";

    // New children take their places; the taken ones are still not found.
    wxTreeItemId fresh = tree->AppendItem(parent, "fresh");
    EXPECT_TRUE(tree->IsAttached(fresh));
    EXPECT_FALSE(tree->IsAttached(children[0]));
    EXPECT_EQ(Children(parent), "fresh ");

    std::vector<wxTreeItemData*> visited;
    std::vector<int> aliveAtVisit;
    auto visit = [&](wxTreeItemData* data) {
        visited.push_back(data);
        aliveAtVisit.push_back(alive);
    };
    // Three items: the count is of items, however they hang together.
    EXPECT_TRUE(tree->FreeTaken(3, visit));
    EXPECT_EQ(visited, firstData) << "the first child after its own child, then the second";
    EXPECT_EQ(aliveAtVisit[0], 7) << "each item's data is seen before it goes";
    EXPECT_EQ(alive, 4);
    // The last three go, making six visits in all. Alive is 1, for other, and the count is the
    // earlier one minus the six freed plus fresh.
    EXPECT_FALSE(tree->FreeTaken(10, visit)) << "none left";
    EXPECT_EQ(visited.size(), 6u);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(tree->GetCount(), before - 6 + 1);
}

// A taken item with a long list below it is freed a slice at a time too:
// a count of items is freed, whatever they hang from, the deepest first.
TEST_F(LazyTreeTest, ALongListBelowATakenItemIsFreedAFewItemsAtATime)
{
    int alive = 0;
    wxTreeItemId parent = tree->AppendItem(root, "parent");
    wxTreeItemId big = tree->AppendItem(parent, "big", -1, -1, new Counted(alive));
    constexpr int kBelow = 1000;
    for (int i = 0; i < kBelow; ++i)
        tree->AppendItem(big, wxString::Format("g%d", i), -1, -1, new Counted(alive));
    wxTreeItemId after = tree->AppendItem(parent, "after", -1, -1, new Counted(alive));
    wxTreeItemData* bigData = tree->GetItemData(big);
    wxTreeItemData* afterData = tree->GetItemData(after);
    const unsigned before = tree->GetCount();
    // Big, its 1000 children and after wait to be freed: 1002 items.
    tree->TakeChildren(parent);

    std::vector<wxTreeItemData*> visited;
    auto visit = [&visited](wxTreeItemData* data) { visited.push_back(data); };
    int calls = 0;
    // Each call may free at most 100 items, and each visit must match exactly one destroyed
    // object. The bound of 100 calls stops the loop if FreeTaken never returns false.
    for (bool more = true; more; ++calls) {
        const size_t seen = visited.size();
        const int aliveBefore = alive;
        more = tree->FreeTaken(100, visit);
        ASSERT_LE(visited.size() - seen, 100u) << "call " << calls;
        EXPECT_EQ(aliveBefore - alive, static_cast<int>(visited.size() - seen)) << "each item seen went";
        ASSERT_LT(calls, 100) << "never done";
    }
    // 1002 items in slices of 100 take 11 calls: (1000 + 2 + 99) / 100 rounds up to 11. The last
    // call frees two and returns false.
    EXPECT_EQ(calls, (kBelow + 2 + 99) / 100);
    ASSERT_EQ(visited.size(), size_t(kBelow + 2));
    // The 1000 items below big come first, so big's data is visit 1000, counting from zero, and
    // its sibling after is last.
    EXPECT_EQ(visited[kBelow], bigData) << "the item after those below it";
    EXPECT_EQ(visited.back(), afterData) << "its sibling after it";
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(tree->GetCount(), before - kBelow - 2);
}

// Taken items handed over are no longer found, and those below them leave
// the control's count as they are freed, also after the control has gone.
TEST_F(LazyTreeTest, TakenItemsHandedOverAreFreedAfterTheControlHasGone)
{
    int alive = 0;
    wxTreeItemId parent = tree->AppendItem(root, "parent");
    wxTreeItemId other = tree->AppendItem(root, "other", -1, -1, new Counted(alive));
    wxTreeItemId big = tree->AppendItem(parent, "big", -1, -1, new Counted(alive));
    std::vector<wxTreeItemId> below;
    for (int i = 0; i < 300; ++i)
        below.push_back(tree->AppendItem(big, wxString::Format("g%d", i), -1, -1, new Counted(alive)));
    const unsigned before = tree->GetCount();
    // With nothing taken, nothing is handed over.
    EXPECT_EQ(tree->HandOverTaken(), nullptr) << "none taken";

    tree->TakeChildren(parent);
    std::unique_ptr<ui::LazyTreeTaken> taken = tree->HandOverTaken();
    ASSERT_NE(taken, nullptr);
    // After the hand-over, neither a second hand-over nor FreeTaken finds anything waiting in the
    // control.
    EXPECT_EQ(tree->HandOverTaken(), nullptr) << "handed over once";
    EXPECT_FALSE(tree->IsAttached(below[7])) << "a handed-over item is still not found";
    EXPECT_FALSE(tree->IsAttached(big));
    EXPECT_TRUE(tree->IsAttached(other));
    EXPECT_FALSE(tree->FreeTaken(10, [](wxTreeItemData*) {})) << "none wait in the control";
    // 302 objects are alive: other, big and the 300 below it.
    EXPECT_EQ(alive, 302);

    size_t seen = 0;
    size_t belowFreed = 0;
    auto count = [&seen](wxTreeItemData*) { ++seen; };
    EXPECT_TRUE(taken->Free(128, count, belowFreed));
    EXPECT_EQ(seen, 128u);
    EXPECT_EQ(alive, 302 - 128);
    // The control's count dropped by the taken item at once, but by its descendants only as they
    // are freed. Freeing 128 of them therefore leaves before - 1 - 128, even when freed through
    // the handed-over object.
    EXPECT_EQ(tree->GetCount(), before - 1 - 128);

    // Destroying the frame deletes the tree and the data of other, the only Counted item left in
    // it. The handed-over items stay alive.
    frame->Destroy();
    uitest::RunFor(20);
    EXPECT_EQ(alive, 302 - 128 - 1) << "the control's own items went with it, not the ones handed over";
    // A new frame so that TearDown has one to destroy.
    frame = new wxFrame(nullptr, wxID_ANY, "tree");
    // The rest, 172 items below plus big, are freed with no control left. seen reaches 301.
    // belowFreed sums over both calls only those that hung below the taken item, 300.
    EXPECT_FALSE(taken->Free(1000, count, belowFreed));
    EXPECT_EQ(seen, 301u);
    EXPECT_EQ(belowFreed, 300u) << "all but the taken item hung below it";
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(taken->IsEmpty());
}

// A tree emptied whole while taken items wait counts none of them again.
TEST_F(LazyTreeTest, ATreeEmptiedWholeWhileTakenItemsWaitCountsRight)
{
    wxTreeItemId parent = tree->AppendItem(root, "parent");
    wxTreeItemId child = tree->AppendItem(parent, "child");
    for (int i = 0; i < 10; ++i)
        tree->AppendItem(child, wxString::Format("g%d", i));
    tree->TakeChildren(parent);
    // Four of the eleven waiting items are freed before the tree is emptied.
    EXPECT_TRUE(tree->FreeTaken(4, [](wxTreeItemData*) {}));
    tree->DeleteAllItems();
    EXPECT_EQ(tree->GetCount(), 0u);
    root = tree->AddRoot("root");
    wxTreeItemId fresh = tree->AppendItem(root, "fresh");
    tree->AppendItem(fresh, "a");
    tree->AppendItem(fresh, "b");
    EXPECT_EQ(tree->GetCount(), 3u);
    // The seven still waiting are freed now. DeleteAllItems already reset the count, so they must
    // not be taken off again: it stays 3.
    EXPECT_FALSE(tree->FreeTaken(100, [](wxTreeItemData*) {}));
    EXPECT_EQ(tree->GetCount(), 3u) << "what waited went uncounted";
    tree->TakeChildren(fresh);
    // Taking fresh's two children leaves fresh alone: 1.
    EXPECT_EQ(tree->GetCount(), 1u);
}

TEST_F(LazyTreeTest, ALabelEditEndsOnceWithItsTextOrAsCancelled)
{
    wxTreeItemId a = tree->AppendItem(root, "Alpha");
    wxTreeItemId b = tree->AppendItem(root, "Bravo");
    struct End {
        wxString label;
        bool cancelled;
    };
    std::vector<End> ends;
    bool vetoBegin = false, vetoEnd = false;
    tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [&](wxTreeEvent& e) {
        if (vetoBegin)
            e.Veto();
    });
    tree->Bind(wxEVT_TREE_END_LABEL_EDIT, [&](wxTreeEvent& e) {
        ends.push_back({e.GetLabel(), e.IsEditCancelled()});
        if (vetoEnd)
            e.Veto();
    });
    // Opens the editor, checks that it starts with the item's text, replaces the text and sends
    // the key straight to it. A null editor means the begin was vetoed.
    auto typeInto = [&](const wxTreeItemId& item, const wxString& text, int key) {
        wxTextCtrl* editor = tree->EditLabel(item);
        if (!editor)
            return false;
        EXPECT_EQ(editor->GetValue(), tree->GetItemText(item));
        editor->SetValue(text);
        wxKeyEvent press(wxEVT_CHAR);
        press.m_keyCode = key;
        press.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(press);
        uitest::RunFor(20);
        // After Return or Escape the edit control is gone.
        EXPECT_EQ(tree->GetEditControl(), nullptr);
        return true;
    };

    ASSERT_TRUE(typeInto(a, "Apple", WXK_RETURN));
    EXPECT_EQ(tree->GetItemText(a), "Apple");
    ASSERT_TRUE(typeInto(a, "Avocado", WXK_ESCAPE));
    EXPECT_EQ(tree->GetItemText(a), "Apple");
    // A vetoed end is still reported, but the item keeps its old text.
    vetoEnd = true;
    ASSERT_TRUE(typeInto(a, "Apricot", WXK_RETURN));
    EXPECT_EQ(tree->GetItemText(a), "Apple") << "a vetoed end keeps the text";
    vetoEnd = false;
    // Three ends: Apple committed, Avocado cancelled and Apricot vetoed.
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].label, "Apple");
    EXPECT_FALSE(ends[0].cancelled);
    EXPECT_TRUE(ends[1].cancelled);

    // Ended by the caller: once, even when focus then moves away.
    ASSERT_NE(tree->EditLabel(b), nullptr);
    tree->GetEditControl()->SetValue("Beta");
    // Ends with the editor's text. Moving the focus afterwards must not send a second end.
    tree->EndEditLabel(b, false);
    frame->SetFocus();
    uitest::RunFor(20);
    EXPECT_EQ(ends.size(), 4u);
    EXPECT_EQ(tree->GetItemText(b), "Beta");

    vetoBegin = true;
    // A vetoed begin opens no editor.
    EXPECT_EQ(tree->EditLabel(b), nullptr);
    vetoBegin = false;

    // The edited item goes: the edit ends without a word.
    ASSERT_NE(tree->EditLabel(b), nullptr);
    // Deleting the item being edited closes the editor without an end event.
    tree->Delete(b);
    uitest::RunFor(20);
    EXPECT_EQ(tree->GetEditControl(), nullptr);
    EXPECT_EQ(ends.size(), 4u);
}

TEST_F(LazyTreeTest, KeysMoveTheSelectionOpenAndCloseAndFindByPrefix)
{
    wxTreeItemId a = tree->AppendItem(root, "alpha");
    wxTreeItemId a1 = tree->AppendItem(a, "apple");
    wxTreeItemId b = tree->AppendItem(root, "bravo");
    wxTreeItemId c = tree->AppendItem(root, "charlie");
    tree->SetFocus();
    tree->SelectItem(a);

    // The steps start with alpha selected. Right opens alpha, a second Right goes to apple, Left
    // returns to alpha and a second Left closes it. '+' and '-' open and close it, 'c' moves to
    // charlie, and 'h' typed next leaves charlie selected, which begins with "ch".
    struct Step {
        int key;
        wxTreeItemId selected;
        bool aOpen;
    } steps[] = {
        {WXK_DOWN, b, false}, {WXK_UP, a, false},   {WXK_RIGHT, a, true}, {WXK_RIGHT, a1, true},
        {WXK_LEFT, a, true},  {WXK_LEFT, a, false}, {WXK_END, c, false},  {WXK_HOME, a, false},
        {'+', a, true},       {'-', a, false},      {'c', c, false},      {'h', c, false},
    };
    int i = 0;
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(tree->GetSelection(), s.selected) << "step " << i;
        EXPECT_EQ(tree->IsExpanded(a), s.aOpen) << "step " << i;
        ++i;
    }
}

// Children appended in a batch take their rows at once, without the rows
// being rebuilt; every row must still be where a full layout puts it, for the
// last item of the tree, an item with rows after it, and a collapsed item.
TEST_F(LazyTreeTest, ChildrenAppendedInABatchTakeTheRowsAFullLayoutGives)
{
    const wxTreeItemId top = tree->AppendItem(root, "top");
    const wxTreeItemId parent = tree->AppendItem(root, "parent");
    tree->AppendItem(parent, "first");
    tree->Expand(parent);
    const wxTreeItemId closed = tree->AppendItem(root, "closed");
    tree->Delete(closed); // the parent is the last item again
    // Room for every row, so each can be walked to and hit.
    frame->SetClientSize(320, 30 * tree->GetLineHeight());
    uitest::RunFor(50);

    // The shown rows as the tree gives them, walked one by one.
    auto shownRows = [&] {
        std::vector<std::string> rows;
        for (wxTreeItemId it = tree->GetFirstVisibleItem(); it.IsOk(); it = tree->GetNextVisible(it))
            rows.push_back(tree->GetItemText(it).utf8_string());
        return rows;
    };
    // Where each row must be: its place in the walk of the expanded items.
    auto expectRowsInPlace = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<wxTreeItemId> order;
        // Visits the root's children in order and descends only into expanded ones, giving the
        // order the rows must have. Row i must be i line heights below top, and a hit on its label
        // must return that item.
        std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& item) {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie)) {
                order.push_back(c);
                if (tree->IsExpanded(c))
                    walk(c);
            }
        };
        walk(root);
        const int line = tree->GetLineHeight();
        const int topY = Label(top).y;
        for (size_t i = 0; i < order.size(); ++i) {
            wxRect rect;
            ASSERT_TRUE(tree->GetBoundingRect(order[i], rect, true)) << i;
            ASSERT_EQ(rect.y - topY, static_cast<int>(i) * line) << tree->GetItemText(order[i]);
            int flags = 0;
            ASSERT_EQ(tree->HitTest(rect.GetPosition() + wxPoint(2, line / 2), flags), order[i]) << i;
        }
    };

    auto batch = [&](const wxTreeItemId& under, int count, const char* prefix) {
        tree->BeginBatch();
        for (int i = 0; i < count; ++i)
            tree->AppendItem(under, wxString::Format("%s %d", prefix, i));
        tree->EndBatch();
    };
    batch(parent, 3, "a");
    expectRowsInPlace("appended under the last item");
    // Six rows: top, parent, first and the three appended.
    EXPECT_EQ(shownRows().size(), 6u);

    const wxTreeItemId after = tree->AppendItem(root, "after");
    batch(parent, 2, "b");
    expectRowsInPlace("appended with an item after the parent");
    EXPECT_EQ(shownRows().back(), "after");

    // The parent's last child open: new children go below that child's own.
    const wxTreeItemId lastChild = tree->GetLastChild(parent);
    tree->AppendItem(lastChild, "inner");
    tree->Expand(lastChild);
    batch(parent, 2, "f");
    expectRowsInPlace("appended after an open last child");
    EXPECT_EQ(shownRows().back(), "after");

    // Appends under a child of the parent that is itself the last row.
    const wxTreeItemId leaf = tree->AppendItem(after, "leaf");
    tree->Expand(after);
    // Leaf is collapsed, so its new children get no rows and nothing below them moves.
    batch(leaf, 2, "hidden");
    expectRowsInPlace("appended under a collapsed item");
    EXPECT_FALSE(tree->IsExpanded(leaf));
    tree->Expand(leaf);
    batch(leaf, 2, "c");
    batch(after, 2, "d");
    expectRowsInPlace("appended under the last item's child, then under the last item");
    EXPECT_EQ(shownRows().back(), "d 1");

    // A batch that mixes an insert in the middle with appends.
    tree->BeginBatch();
    tree->AppendItem(parent, "e 0");
    tree->PrependItem(parent, "e first");
    tree->AppendItem(after, "e last");
    tree->EndBatch();
    expectRowsInPlace("a batch with an insert in the middle");
    // Counting the rows: 6, then b 0 and b 1, inner, f 0 and f 1, after, leaf, the two hidden
    // items, c 0 and c 1, d 0 and d 1, and the three e items make 22.
    EXPECT_EQ(shownRows().size(), 22u);
}

TEST_F(LazyTreeTest, TenThousandChildrenUnderAFreezeShowTheLastAndTakeARealClick)
{
    wxTreeItemId parent = tree->AppendItem(root, "parent");
    // The parent gets a button and is expanded before any child exists, then all 10000 children
    // are appended under Freeze.
    tree->SetItemHasChildren(parent);
    tree->Expand(parent);
    tree->Freeze();
    wxTreeItemId last;
    for (int i = 0; i < 10000; ++i)
        last = tree->AppendItem(parent, wxString::Format("child %05d with a long enough name", i));
    tree->Thaw();
    tree->EnsureVisible(last);
    uitest::RunFor(50);
    EXPECT_TRUE(tree->IsVisible(last));
    // Scrolling to the last child leaves parent above the view.
    EXPECT_FALSE(tree->IsVisible(parent));
    const wxRect label = Label(last);
    // The label's top-left must be inside the client area, so the real click can hit it.
    EXPECT_TRUE(wxRect(tree->GetClientSize()).Contains(label.GetPosition()));

    ClickAt(label.GetPosition() + wxPoint(3, label.height / 2));
    EXPECT_EQ(tree->GetSelection(), last);
    uitest::Screenshot(*frame, "lazy_tree_many");
}

} // namespace

namespace {

// Texts kept outside the control, counted as they are asked for.
class SourcedTree : public LazyTreeCtrl {
public:
    using LazyTreeCtrl::LazyTreeCtrl;
    std::map<void*, std::string> texts;
    // Mutable so that the const OnGetItemText can count.
    mutable int asked = 0;

protected:
    wxString OnGetItemText(const wxTreeItemId& item) const override
    {
        ++asked;
        // Texts are looked up by the item's id. at throws for an id with no entry, so every
        // callback item is given one as it is made.
        return wxString::FromUTF8(texts.at(item.GetID()));
    }
};

// Callback texts are asked when shown or read, not for every item at every
// change: a long branch costs only its shown rows.
TEST_F(LazyTreeTest, CallbackTextsAreAskedWhenShownOrRead)
{
    auto* sourced = new SourcedTree(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 200),
                                    wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
    // The fixture's tree is hidden so the sourced tree gets the frame's area to itself.
    tree->Hide();
    sourced->SetSize(frame->GetClientSize());
    const wxTreeItemId top = sourced->AddRoot("root");
    const wxTreeItemId parent = sourced->AppendItem(top, "parent");
    std::vector<wxTreeItemId> items;
    for (int i = 0; i < 1000; ++i) {
        wxTreeItemId item = sourced->AppendItem(parent, wxString());
        // The texts run from "item 999" down to "item 0", the reverse of append order, so sorting
        // has to reorder every child.
        sourced->texts[item.GetID()] = "item " + std::to_string(999 - i);
        sourced->SetItemTextCallback(item);
        items.push_back(item);
    }
    sourced->Expand(parent);
    sourced->Refresh();
    sourced->Update();
    uitest::RunFor(50);
    EXPECT_GT(sourced->asked, 0);
    // Fewer than 100 asks for 1000 items shows that only the rows in the 200-pixel view were
    // asked.
    EXPECT_LT(sourced->asked, 100) << "only the shown rows";

    // Read and shown as the source has it now.
    sourced->texts[items[0].GetID()] = "a much longer text than before";
    EXPECT_EQ(sourced->GetItemText(items[0]), "a much longer text than before");
    wxRect before, after;
    sourced->texts[items[1].GetID()] = "x";
    sourced->Refresh();
    sourced->Update();
    ASSERT_TRUE(sourced->GetBoundingRect(items[1], before, true));
    sourced->texts[items[1].GetID()] = "a much longer text than before";
    sourced->Refresh();
    sourced->Update();
    ASSERT_TRUE(sourced->GetBoundingRect(items[1], after, true));
    // A longer text from the source gives a wider label after the repaint, so the width follows
    // the current text.
    EXPECT_GT(after.width, before.width) << "the label is measured again";

    // Sorted by the current texts, each asked once.
    sourced->texts[items[1].GetID()] = "zz last";
    sourced->asked = 0;
    sourced->SortChildren(parent);
    // Sorting asks each of the 1000 texts exactly once, not once per comparison.
    EXPECT_EQ(sourced->asked, 1000);
    wxTreeItemIdValue cookie;
    // "a much longer text than before" sorts ahead of the "item" texts, and "zz last" after all of
    // them.
    EXPECT_EQ(sourced->GetItemText(sourced->GetFirstChild(parent, cookie)), "a much longer text than before");
    EXPECT_EQ(sourced->GetItemText(sourced->GetLastChild(parent)), "zz last");

    // A text set on the item stands from then on.
    sourced->SetItemText(items[2], "fixed");
    sourced->texts[items[2].GetID()] = "changed";
    // Once SetItemText is used, the callback is no longer asked for that item.
    EXPECT_EQ(sourced->GetItemText(items[2]), "fixed");
    sourced->Destroy();
}

} // namespace
