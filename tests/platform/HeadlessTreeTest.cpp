/*
 * Checks platform::HeadlessTree, a tree control held in memory and addressed by TreeItem handles,
 * where kTreeRoot stands for the level above the top items. Add fills a TreeInsert record and
 * inserts it. SmallTree builds the same five-item tree for several tests, so each test can check
 * against known handles. The tests cover structure, navigation, deletion, selection and expansion,
 * overlays, sorting, update locking and the Dump text. Dump renders one item per line, indented
 * two spaces per level, with markers for item state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/HeadlessControls.h"

using platform::HeadlessTree;
using platform::kTreeRoot;
using platform::TreeExpand;
using platform::TreeInsert;
using platform::TreeInsertAt;
using platform::TreeItem;

namespace {

// Inserts under parent at the chosen end and returns the new handle; the handle tests false when
// the insert fails.
TreeItem Add(HeadlessTree& t, TreeItem parent, const std::wstring& text, void* data = nullptr,
             TreeInsertAt at = TreeInsertAt::Last)
{
    TreeInsert ins;
    ins.parent = parent;
    ins.text = text;
    ins.data = data;
    ins.at = at;
    return t.InsertItem(ins);
}

// root
//   server
//     ou=a
//       cn=x
//     ou=b
struct SmallTree {
    HeadlessTree t;
    // One int per item gives each item a distinct data pointer; the values stay 0, so a test can
    // check that the tree never writes through them.
    int nodes[5] = {};
    TreeItem root, server, a, x, b;
    SmallTree()
    {
        root = Add(t, kTreeRoot, L"root", &nodes[0]);
        server = Add(t, root, L"server", &nodes[1]);
        a = Add(t, server, L"ou=a", &nodes[2]);
        x = Add(t, a, L"cn=x", &nodes[3]);
        b = Add(t, server, L"ou=b", &nodes[4]);
    }
};

} // namespace

TEST(HeadlessTree, InsertAndWalk)
{
    SmallTree s;
    HeadlessTree& t = s.t;
    // Each level indents by two spaces, and every line, the last included, ends in a newline.
    EXPECT_EQ(t.Dump(), L"root\n  server\n    ou=a\n      cn=x\n    ou=b\n");
    EXPECT_EQ(t.GetRootItem(), s.root);
    // The first child of kTreeRoot is the first top-level item.
    EXPECT_EQ(t.GetChildItem(kTreeRoot), s.root);
    EXPECT_FALSE(t.GetParentItem(s.root)) << "a top-level item has no parent item";
    EXPECT_EQ(t.GetParentItem(s.x), s.a);
    EXPECT_EQ(t.GetChildItem(s.server), s.a);
    EXPECT_EQ(t.GetNextSiblingItem(s.a), s.b);
    EXPECT_FALSE(t.GetNextSiblingItem(s.b));
    EXPECT_FALSE(t.GetChildItem(s.b));
    EXPECT_TRUE(t.ItemHasChildren(s.a));
    EXPECT_FALSE(t.ItemHasChildren(s.b));
    EXPECT_EQ(t.GetItemData(s.x), &s.nodes[3]);
    EXPECT_EQ(t.GetCount(), 5u);

    // Inserting at First puts the new item before the existing first child, so a becomes its next
    // sibling.
    TreeItem first = Add(t, s.server, L"ou=first", nullptr, TreeInsertAt::First);
    EXPECT_EQ(t.GetChildItem(s.server), first);
    EXPECT_EQ(t.GetNextSiblingItem(first), s.a);
    EXPECT_FALSE(Add(t, TreeItem{987654}, L"orphan")) << "insert under an unknown parent";
}

TEST(HeadlessTree, InsertRecordFieldsArrive)
{
    HeadlessTree t;
    int node = 0;
    TreeInsert ins;
    ins.text = L"server";
    ins.image = 8;
    ins.selectedImage = 21;
    // children sets the child indicator, a flag kept apart from real child items, as the
    // ItemHasChildren check below shows.
    ins.children = 1;
    ins.data = &node;
    TreeItem item = t.InsertItem(ins);
    int image = -1, selected = -1;
    ASSERT_TRUE(t.GetItemImage(item, image, selected));
    EXPECT_EQ(image, 8);
    EXPECT_EQ(selected, 21);
    EXPECT_EQ(t.GetChildIndicator(item), 1);
    EXPECT_FALSE(t.ItemHasChildren(item)) << "the indicator is not a child item";
    EXPECT_EQ(t.GetItemData(item), &node);
    EXPECT_TRUE(t.SetItemImage(item, 9, 22));
    EXPECT_TRUE(t.SetChildIndicator(item, 0));
    EXPECT_TRUE(t.GetItemImage(item, image, selected));
    // Packs both images into one number so a single check covers both: 9 and 22 give 922.
    EXPECT_EQ(image * 100 + selected, 922);
    EXPECT_EQ(t.GetChildIndicator(item), 0);
}

TEST(HeadlessTree, DeleteRemovesTheSubtreeAndHandlesStayDead)
{
    SmallTree s;
    HeadlessTree& t = s.t;
    // The selection is placed inside the subtree about to be deleted, so the delete has to clear
    // it.
    t.SelectItem(s.x);
    ASSERT_TRUE(t.DeleteItem(s.a));
    EXPECT_FALSE(t.ItemExists(s.a));
    EXPECT_FALSE(t.ItemExists(s.x)) << "children go with their parent";
    EXPECT_TRUE(t.ItemExists(s.b));
    EXPECT_FALSE(t.GetSelectedItem()) << "the selection went with the subtree";
    EXPECT_EQ(s.nodes[2], 0) << "item data is not the control's to free";
    EXPECT_EQ(t.GetChildItem(s.server), s.b);
    TreeItem again = Add(t, s.server, L"ou=a");
    EXPECT_NE(again, s.a) << "handles are never reused";
    EXPECT_NE(again, s.x);

    // Every call on a dead handle fails softly.
    const TreeItem dead = s.x;
    int image = 0, selected = 0;
    // Each entry pairs a name for the failure message with a call on the dead handle, so one loop
    // checks that every one of these calls returns false.
    const std::pair<const char*, std::function<bool()>> calls[] = {
        {"DeleteItem", [&] { return t.DeleteItem(dead); }},
        {"SetItemText", [&] { return t.SetItemText(dead, L"t"); }},
        {"SetItemData", [&] { return t.SetItemData(dead, nullptr); }},
        {"GetItemImage", [&] { return t.GetItemImage(dead, image, selected); }},
        {"SetItemImage", [&] { return t.SetItemImage(dead, 1, 1); }},
        {"SetItemOverlay", [&] { return t.SetItemOverlay(dead, 1); }},
        {"SetChildIndicator", [&] { return t.SetChildIndicator(dead, 1); }},
        {"Expand", [&] { return t.Expand(dead, TreeExpand::Expand); }},
        {"SelectItem", [&] { return t.SelectItem(dead); }},
        {"EnsureVisible", [&] { return t.EnsureVisible(dead); }},
        {"SortChildren", [&] { return t.SortChildren(dead); }},
    };
    for (const auto& c : calls)
        EXPECT_FALSE(c.second()) << c.first;
    // Getters on a dead handle return an empty text, a null pointer or an empty handle.
    EXPECT_EQ(t.GetItemText(dead), L"");
    EXPECT_EQ(t.GetItemData(dead), nullptr);
    EXPECT_FALSE(t.GetParentItem(dead));
    EXPECT_FALSE(t.GetNextSiblingItem(dead));
    EXPECT_FALSE(t.IsExpanded(dead));

    t.DeleteAllItems();
    EXPECT_EQ(t.GetCount(), 0u);
    // After DeleteAllItems there is no root item.
    EXPECT_FALSE(t.GetRootItem());
}

TEST(HeadlessTree, TextCallbackAsksTheProviderUntilATextIsSet)
{
    HeadlessTree t;
    std::wstring caption = L"first caption";
    // The provider turns an item's data pointer into its text; here data points at caption, so
    // changing caption changes the text the tree reports.
    t.SetTextProvider([&](void* data) { return *static_cast<std::wstring*>(data); });
    TreeInsert ins;
    ins.textCallback = true;
    ins.data = &caption;
    TreeItem item = t.InsertItem(ins);
    EXPECT_EQ(t.GetItemText(item), L"first caption");
    caption = L"changed";
    EXPECT_EQ(t.GetItemText(item), L"changed");
    // An explicit text replaces the callback: from here on the provider is not asked for this
    // item.
    t.SetItemText(item, L"ou=fixed");
    caption = L"ignored now";
    EXPECT_EQ(t.GetItemText(item), L"ou=fixed");
}

TEST(HeadlessTree, SelectExpandCollapse)
{
    SmallTree s;
    HeadlessTree& t = s.t;
    EXPECT_FALSE(t.GetSelectedItem());
    ASSERT_TRUE(t.SelectItem(s.x));
    EXPECT_EQ(t.GetSelectedItem(), s.x);
    EXPECT_TRUE(t.IsExpanded(s.a) && t.IsExpanded(s.server) && t.IsExpanded(s.root)) << "selecting reveals the item";
    EXPECT_FALSE(t.IsExpanded(s.x));

    // Collapsing server hides the selected x, so the selection moves to server itself.
    t.Expand(s.server, TreeExpand::Collapse);
    EXPECT_FALSE(t.IsExpanded(s.server));
    EXPECT_EQ(t.GetSelectedItem(), s.server) << "collapsing over the selection selects the collapsed item";

    t.Expand(s.b, TreeExpand::Toggle);
    EXPECT_TRUE(t.IsExpanded(s.b));
    t.Expand(s.b, TreeExpand::Toggle);
    EXPECT_FALSE(t.IsExpanded(s.b));
    t.Expand(s.b, TreeExpand::Collapse);
    EXPECT_EQ(t.GetSelectedItem(), s.server) << "collapsing elsewhere leaves the selection alone";

    // EnsureVisible expands the ancestors collapsed above and records the item it was given.
    EXPECT_TRUE(t.EnsureVisible(s.x));
    EXPECT_EQ(t.LastEnsuredVisible(), s.x);
    EXPECT_TRUE(t.IsExpanded(s.server));
    // Selecting an empty TreeItem clears the selection and still reports success.
    EXPECT_TRUE(t.SelectItem(TreeItem()));
    EXPECT_FALSE(t.GetSelectedItem());
}

TEST(HeadlessTree, OverlayRange)
{
    SmallTree s;
    // Overlay indices 0 to 15 are accepted; 16 and -1 are refused and leave the overlay at 0.
    const std::pair<int, bool> cases[] = {{0, true}, {1, true}, {15, true}, {16, false}, {-1, false}};
    for (const auto& c : cases) {
        // Resetting to 0 before each case makes a refused value show as 0 rather than as the
        // previous case's index.
        s.t.SetItemOverlay(s.a, 0);
        EXPECT_EQ(s.t.SetItemOverlay(s.a, c.first), c.second) << c.first;
        EXPECT_EQ(s.t.GetItemOverlay(s.a), c.second ? c.first : 0) << c.first;
    }
}

TEST(HeadlessTree, SortChildrenOneLevel)
{
    HeadlessTree t;
    TreeItem server = Add(t, kTreeRoot, L"server");
    int keys[] = {3, 1, 2, 1};
    const wchar_t* names[] = {L"cn=Bravo", L"cn=alpha", L"cn=Charlie", L"CN=ALPHA"};
    for (int i = 0; i < 4; ++i)
        Add(t, server, names[i], &keys[i]);
    // GetChildItem(server) is still the first child inserted, cn=Bravo, so z and a become its
    // children.
    TreeItem deep = Add(t, t.GetChildItem(server), L"z");
    Add(t, t.GetChildItem(server), L"a");

    // Only server's direct children move; z and a travel with cn=Bravo and keep their inserted
    // order.
    t.SortChildren(server);
    // Case is ignored and equal texts keep their order.
    EXPECT_EQ(t.Dump(), L"server\n  cn=alpha\n  CN=ALPHA\n  cn=Bravo\n    z\n    a\n  cn=Charlie\n");
    EXPECT_EQ(t.GetChildItem(t.GetNextSiblingItem(t.GetNextSiblingItem(t.GetChildItem(server)))), deep)
        << "grandchildren are not sorted";

    // The comparator subtracts a's key from b's, so the order is descending by key; the two 1s
    // keep the order they had after the text sort.
    t.SortChildren(server, [](void* a, void* b) { return *static_cast<int*>(b) - *static_cast<int*>(a); });
    std::wstring order;
    for (TreeItem c : t.GetChildren(server))
        order += std::to_wstring(*static_cast<int*>(t.GetItemData(c)));
    EXPECT_EQ(order, L"3211");

    EXPECT_TRUE(t.SortChildren(kTreeRoot)) << "the top level can be sorted too";
}

TEST(HeadlessTree, UpdateLockNestsAndRepaintsAreCounted)
{
    HeadlessTree t;
    {
        // ScopedUpdateLock locks on construction and unlocks on destruction, so the depth goes
        // back to 0 when the block ends.
        platform::ScopedUpdateLock outer(t);
        platform::ScopedUpdateLock inner(t);
        EXPECT_EQ(t.UpdateLockDepth(), 2);
    }
    EXPECT_EQ(t.UpdateLockDepth(), 0);
    t.UnlockUpdates();
    EXPECT_EQ(t.UpdateLockDepth(), 0) << "an unbalanced unlock is harmless";
    t.UpdateWindow();
    t.UpdateWindow();
    // UpdateWindow is counted per call.
    EXPECT_EQ(t.UpdateWindowCount(), 2);
}

TEST(HeadlessTree, DumpShowsState)
{
    SmallTree s;
    s.t.SetItemOverlay(s.a, 1);
    s.t.SetChildIndicator(s.b, 1);
    s.t.SelectItem(s.a);
    // Selecting a expanded its ancestors. In this dump [+] marks an expanded item, <n> the
    // overlay, * the selection and (n) the child indicator.
    EXPECT_EQ(s.t.Dump(), L"root [+]\n  server [+]\n    ou=a <1> *\n      cn=x\n    ou=b (1)\n");
}
