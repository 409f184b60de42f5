/*
 * Checks the navigation history's back and forward list against a headless tree holding a root
 * test node, a server for o=lab, and entries a, b and c below it. ViewTree tells the history of
 * each selection that changes the tree's selected item. The fixture swaps the LDAP navigation job
 * for one that finds the DN's node at once, selects it and records the requested DN. MakeHistory
 * also wires the navigation observer, so a navigation's arrival selects quietly and Back or
 * Forward do not record their own moves. The depth comes from HistoryDepth below the settings key
 * and is written back.
 */
#include <gtest/gtest.h>

#include "model/nodes/TreeViewOperations.h"
#include "platform/RegistryKey.h"
#include "shellcore/CNavigationHistory.h"
#include "shellcore/RegistryPaths.h"
#include "tests/model/entries/NodeTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using nodetest::Profile;

// Returns 0 when the settings key or the value is missing.
uint32_t StoredDepth()
{
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    uint32_t value = 0;
    if (!key.Open(g_strSettingsKey) || !key.Read(L"HistoryDepth", value))
        return 0;
    return value;
}

// Creates the settings key if needed before writing the DWORD.
void StoreDepth(uint32_t depth)
{
    platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
    ASSERT_TRUE(key.CreateKey(g_strSettingsKey));
    ASSERT_TRUE(key.Write(L"HistoryDepth", depth));
}

// A tree that tells the history of every selection change, as the tree view
// does.
class ViewTree : public platform::HeadlessTree {
public:
    bool SelectItem(platform::TreeItem item) override
    {
        // Taken before selecting, since afterwards the selected item is already the new one.
        const bool changed = GetSelectedItem() != item;
        const bool done = HeadlessTree::SelectItem(item);
        // Only a selection that succeeded, moved and has a history attached is recorded, so
        // reselecting the current item adds nothing.
        if (done && changed && history)
            history->AddEntry(item);
        return done;
    }
    CNavigationHistory* history = nullptr;
};

class NavigationHistoryTest : public nodetest::NodeTest {
protected:
    void SetUp() override
    {
        nodetest::NodeTest::SetUp();
        tree->SetTextProvider(&GetTreeItemText);
        // Installs this tree as the tree control and keeps the previous one for TearDown.
        previousTree = platform::SetTreeControl(tree);
        root = modeltest::AddNode<modeltest::TestNode>(platform::kTreeRoot, kNodeRoot, L"Root");
        server = modeltest::AddNode<CServerObject>(root->GetTreeItem(), Profile("o=lab"));
        // Marks the server's children loaded; the disconnected-server test clears this to reach
        // the no-connection error.
        server->SetChildrenLoaded(true);
        a = AddEntry(*server, "ou=a,o=lab", server);
        b = AddEntry(*server, "ou=b,o=lab", server);
        // c lies below a, giving root, server, then a and b, with c under a.
        c = AddEntry(*a, "cn=c,ou=a,o=lab", server);
        // The navigation job stands in: it reaches the DN's node at once and
        // selects it as the real one does.
        previousMaker = CLDAPObject::SetNavigateJobMaker([this](CLDAPObject& from, const arbldap::LDAPDN& dn) {
            // Each request is recorded by DN text, so a test can check that none was started.
            navigations.push_back(dn.GetText());
            // The node is searched below the requesting object's server, and when no node has the
            // DN nothing is selected.
            if (CDataObject* target = FindItemByDN(dn, from.GetServerObject()->GetTreeItem()))
                SelectNavigatedItem(target->GetTreeItem());
            // An empty thread pointer, so no background job runs.
            return std::shared_ptr<CLDAPThread>();
        });
    }
    void TearDown() override
    {
        // Cleared first, because its lambda holds a raw pointer to a history the test body has
        // already destroyed.
        SetNavigationObserver(nullptr);
        CLDAPObject::SetNavigateJobMaker(previousMaker);
        // Tree items go before the previous tree control is put back.
        DeleteChildItems(platform::kTreeRoot);
        platform::SetTreeControl(previousTree);
        nodetest::NodeTest::TearDown();
    }

    // A history that hears of selections and of navigations' arrivals, as
    // the document wires it.
    std::unique_ptr<CNavigationHistory> MakeHistory()
    {
        auto history = std::make_unique<CNavigationHistory>();
        tree->history = history.get();
        CNavigationHistory* h = history.get();
        // While a navigation is arriving, the history treats selections as quiet; the call with
        // false ends that once the arrival is over.
        SetNavigationObserver([h](bool arriving) {
            if (arriving)
                h->BeginQuietSelection();
            else
                h->EndQuietSelection();
        });
        return history;
    }

    // Selects through ViewTree so the history hears of it.
    void Select(CDataObject& node) { tree->SelectItem(node.GetTreeItem()); }
    CDataObject* Selected() { return GetSelectedTreeObject(); }

    std::shared_ptr<ViewTree> tree = std::make_shared<ViewTree>();
    std::shared_ptr<platform::TreePort> previousTree;
    CLDAPObject::NavigateJobMaker previousMaker;
    std::vector<std::string> navigations;
    modeltest::TestNode* root = nullptr;
    CServerObject* server = nullptr;
    CEntryObject* a = nullptr;
    CEntryObject* b = nullptr;
    CEntryObject* c = nullptr;
};

TEST_F(NavigationHistoryTest, DepthIsReadFromTheSettingsAndWrittenBack)
{
    struct Case {
        bool stored;
        uint32_t value;
        uint32_t depth;
    };
    // Cases run in order on the same settings. A missing value and stored depths outside 5 to 40,
    // such as 4 and 41, give 15, while 5, 40 and 22 are kept; the depth found is written back, so
    // a stored 4 becomes 15.
    const Case cases[] = {{false, 0, 15}, {true, 4, 15}, {true, 41, 15}, {true, 5, 5}, {true, 40, 40}, {true, 22, 22}};
    for (const Case& c : cases) {
        if (c.stored)
            StoreDepth(c.value);
        // Each history reads the depth when it is constructed.
        CNavigationHistory history;
        EXPECT_EQ(history.GetDepth(), c.depth) << c.value;
        EXPECT_EQ(StoredDepth(), c.depth) << c.value;
    }
}

TEST_F(NavigationHistoryTest, RecordsEachSelectedPlaceButNotMessageNodes)
{
    auto history = MakeHistory();
    // Error and information nodes below a are selected too, but are expected to leave no entry.
    auto* error = modeltest::AddNode<modeltest::TestNode>(a->GetTreeItem(), kNodeError, L"error");
    auto* info = modeltest::AddNode<modeltest::TestNode>(a->GetTreeItem(), kNodeInformation, L"info");
    Select(*root);
    Select(*server);
    Select(*a);
    Select(*error);
    Select(*info);
    Select(*c);
    const std::vector<HistoryEntry>& entries = history->GetEntries();
    // Six selections give four entries: root, server, a and c.
    ASSERT_EQ(entries.size(), 4u);
    // The root's entry carries an empty GUID and an empty DN, and the server's entry carries its
    // id and its own DN.
    EXPECT_TRUE(entries[0].server == GUID());
    EXPECT_EQ(entries[0].dn, "");
    EXPECT_TRUE(entries[1].server == server->GetId());
    EXPECT_EQ(entries[1].dn, "o=lab");
    EXPECT_EQ(entries[2].dn, "ou=a,o=lab");
    EXPECT_EQ(entries[3].dn, "cn=c,ou=a,o=lab");
    // After recording, the position is on the newest entry, so nothing lies ahead.
    EXPECT_FALSE(history->CanGoForward());
    EXPECT_TRUE(history->CanGoBack());
}

TEST_F(NavigationHistoryTest, KeepsTheNewestEntriesUpToItsDepth)
{
    auto history = MakeHistory();
    ASSERT_EQ(history->GetDepth(), 15u);
    // Sixteen entries into a depth of 15 drop the oldest, cn=0.
    for (int i = 0; i < 16; ++i)
        history->AddEntry(HistoryEntry{server->GetId(), "cn=" + std::to_string(i)});
    ASSERT_EQ(history->GetEntries().size(), 15u);
    EXPECT_EQ(history->GetEntries().front().dn, "cn=1");
    EXPECT_EQ(history->GetEntries().back().dn, "cn=15");
}

TEST_F(NavigationHistoryTest, BackAndForwardWalkTheTreeWithoutRecordingTheirMoves)
{
    auto history = MakeHistory();
    Select(*root);
    Select(*a);
    Select(*c);
    Select(*b);

    history->Back(); // to c, through a navigation from b's server
    EXPECT_EQ(Selected(), c);
    // Going back only moves the position, from 3 to 2, and keeps all four entries.
    EXPECT_EQ(history->GetEntries().size(), 4u);
    EXPECT_EQ(history->GetPosition(), 2u);

    history->Back();
    EXPECT_EQ(Selected(), a);
    history->Back(); // the root: its contents, not recorded again
    // Going back to the root asks it to show its contents once instead of navigating to it.
    EXPECT_EQ(root->showContents.load(), 1);
    EXPECT_EQ(history->GetPosition(), 0u);
    EXPECT_EQ(history->GetEntries().size(), 4u);
    EXPECT_FALSE(history->CanGoBack());

    history->Forward();
    EXPECT_EQ(Selected(), a);
    // Forward to a leaves c and b ahead.
    EXPECT_EQ(history->GetForwardEntries().size(), 2u);

    // A new selection replaces the places ahead.
    Select(*b);
    // Selecting b while on a, at position 1, drops c and b ahead and appends b, leaving root, a,
    // b.
    EXPECT_FALSE(history->CanGoForward());
    ASSERT_EQ(history->GetEntries().size(), 3u);
    EXPECT_EQ(history->GetEntries().back().dn, "ou=b,o=lab");
}

TEST_F(NavigationHistoryTest, SeveralStepsAtOnceRecordNothingOnTheWay)
{
    auto history = MakeHistory();
    Select(*root);
    Select(*a);
    Select(*c);
    Select(*b);
    // From the root back to c: the server is selected on the way.
    Select(*root);
    // The history holds root, a, c, b, root, with the position at 4.
    ASSERT_EQ(history->GetEntries().size(), 5u);

    // BackBy and ForwardBy take an index into the entries on that side, nearest first, so
    // BackBy(1) from position 4 skips b and lands on c at position 2.
    history->BackBy(1);
    EXPECT_EQ(Selected(), c);
    EXPECT_EQ(history->GetPosition(), 2u);
    ASSERT_EQ(history->GetEntries().size(), 5u);
    // The forward side holds b and the root.
    EXPECT_EQ(history->GetForwardEntries().size(), 2u);

    history->ForwardBy(1);
    EXPECT_EQ(history->GetPosition(), 4u);
    EXPECT_EQ(history->GetEntries().size(), 5u);

    // BackBy(3) from position 4 lands on position 0, the first root entry.
    history->BackBy(3);
    EXPECT_EQ(history->GetPosition(), 0u);
    EXPECT_EQ(history->GetEntries().size(), 5u);
}

TEST_F(NavigationHistoryTest, AMoveThatStopsEarlyLeavesTheNextSelectionRecorded)
{
    auto history = MakeHistory();
    Select(*a);
    Select(*b);
    // The first place's server has gone: the move does nothing.
    HistoryEntry gone{Profile().GetId(), "ou=x,o=lab"};
    history->AddEntry(gone);
    Select(*c);
    ASSERT_EQ(history->GetEntries().size(), 4u);
    history->BackBy(0); // to the gone server's entry
    // The selection stays on c because the move could not reach its entry.
    EXPECT_EQ(Selected(), c);
    Select(*a);
    // The count stays 4 because the stopped move still left the position on the gone entry, so c
    // ahead of it gave way to a, and a was recorded since no quiet state was left on.
    EXPECT_EQ(history->GetEntries().size(), 4u);
    EXPECT_EQ(history->GetEntries().back().dn, "ou=a,o=lab");

    // A navigation that arrives where the caret already is selects nothing.
    history->Back();
    history->Forward();
    Select(*b);
    // b is recorded, so an arrival that selected nothing still ended the quiet state.
    EXPECT_EQ(history->GetEntries().back().dn, "ou=b,o=lab");
}

TEST_F(NavigationHistoryTest, GoingBackToADisconnectedServerOnlyWritesTheLogLine)
{
    auto history = MakeHistory();
    Select(*a);
    Select(*b);
    server->SetChildrenLoaded(false);
    testsupport::LogCapture log;
    // With the server's children not loaded, Back starts no navigation and keeps b selected, while
    // the position still moves from 1 to 0.
    history->Back();
    EXPECT_EQ(Selected(), b);
    EXPECT_TRUE(navigations.empty());
    EXPECT_TRUE(log.Contains(L"ERROR: There's no connection detected. Please connect to " + server->GetCaption() +
                             L" and repeat the operation."));
    EXPECT_EQ(history->GetPosition(), 0u);
}

TEST_F(NavigationHistoryTest, LoweringTheDepthKeepsTheCurrentPlace)
{
    struct Case {
        size_t count;
        size_t position;
        uint32_t depth;
        size_t dropOld; // entries that go from the oldest end
    };
    // Drops come from the side with more entries; only the excess goes.
    const Case cases[] = {
        {15, 14, 10, 5}, {15, 0, 10, 0}, {15, 7, 9, 3}, {15, 3, 10, 1}, {12, 11, 10, 2}, {8, 4, 10, 0},
    };
    for (const Case& c : cases) {
        CNavigationHistory history(false);
        for (size_t i = 0; i < c.count; ++i)
            history.AddEntry(HistoryEntry{server->GetId(), std::to_string(i)});
        // BackBy(0) steps back one place at a time until the wanted position is reached.
        while (history.GetPosition() > c.position)
            history.BackBy(0);
        ASSERT_EQ(history.GetPosition(), c.position);
        const std::string current = history.GetEntries()[c.position].dn;
        // For 15 entries at position 3 and depth 10, one of the five excess entries goes from the
        // oldest end and four from the newest, so the list starts at '1'.
        history.SetDepth(c.depth);
        EXPECT_EQ(history.GetDepth(), c.depth);
        EXPECT_EQ(history.GetEntries().size(), std::min<size_t>(c.count, c.depth)) << c.count << "/" << c.position;
        // The entry at the new position is still the one that was current.
        EXPECT_EQ(history.GetEntries()[history.GetPosition()].dn, current) << c.count << "/" << c.position;
        EXPECT_EQ(history.GetEntries().front().dn, std::to_string(c.dropOld)) << c.count << "/" << c.position;
    }
}

} // namespace
