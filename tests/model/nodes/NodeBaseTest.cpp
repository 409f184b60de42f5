// The node base: flags, texts, sizes, the views it drives, and deleting.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <thread>
#include <vector>

#include "ids/StringIds.h"
#include "model/nodes/CErrorObject.h"
#include "model/nodes/RemovedNodes.h"
#include "model/services/NodeRegistry.h"
#include "model/ports/ProgressDialogFactory.h"
#include "platform/Messages.h"
#include "tests/model/nodes/ModelTestSupport.h"
#include "tests/support/HeadlessProgressDlg.h"

namespace {

using modeltest::AddNode;
using modeltest::ModelUi;
using modeltest::TestNode;
using modeltest::Text;

// A node whose size the test sets.
class SizedNode : public TestNode {
public:
    // Caption and type stay at TestNode's defaults, so only the size differs and a parent's total
    // can be checked against known numbers.
    explicit SizedNode(uint32_t size) : m_size(size) {}
    // Replaces the base's size so that a parent's sum can be traced: children of 5, kSizeUnknown
    // and 7 give the parent 12 in TheSizeIsKnownOnceTheChildrenAre.
    uint32_t GetSize() const override { return m_size; }

private:
    uint32_t m_size;
};

// A TestNode made without a tree item has no flags, job, server or connection set, and it is still
// registered, so NodeRegistry::Find maps its id back to it. ModelUi is built first because its
// constructor loads the default resources that kStrReady needs.
TEST(NodeBase, ANewNodeIsIdleAndOutsideTheViews)
{
    ModelUi ui;
    TestNode node;
    EXPECT_FALSE(node.GetTreeItem());
    EXPECT_FALSE(node.IsBusy());
    EXPECT_FALSE(node.IsChildrenLoaded());
    EXPECT_FALSE(node.IsAborting());
    EXPECT_FALSE(node.IsAbortRequested());
    EXPECT_FALSE(node.IsJobBlocked());
    EXPECT_EQ(node.GetJob(), nullptr);
    EXPECT_EQ(node.GetStatusText(), Text(ids::kStrReady));
    EXPECT_EQ(node.GetDisplayName(), L"");
    EXPECT_EQ(node.GetServerObject(), nullptr);
    EXPECT_EQ(node.GetConnection(), nullptr);
    EXPECT_EQ(node.GetTypeName(), Text(ids::kStrUnknownTypeName));
    EXPECT_EQ(node.GetPropertiesTitle(), L"");
    EXPECT_FALSE(node.CanRenameInList());
    EXPECT_FALSE(node.CanRenameInTree());
    // This is the one query the base answers true; TestNode overrides the other two to false.
    EXPECT_TRUE(node.QueryCapability3());
    EXPECT_FALSE(node.IsCurrent());
    EXPECT_EQ(NodeRegistry::Find(node.GetNodeId()), &node);
}

// No ModelUi is needed because ids and the registry work without the views. Each id is greater
// than the one before, even after the earlier node is destroyed, so a freed id is not handed out
// again.
TEST(NodeBase, IdsAreNeverGivenTwice)
{
    NodeId previous = kNoNode;
    for (int i = 0; i < 3; ++i) {
        auto node = std::make_unique<TestNode>();
        NodeId id = node->GetNodeId();
        EXPECT_GT(id, previous);
        previous = id;
        node.reset();
        EXPECT_EQ(NodeRegistry::Find(id), nullptr);
    }
    // kNoNode is never found, whatever is registered.
    EXPECT_EQ(NodeRegistry::Find(kNoNode), nullptr);
}

// Fetches make nodes on several helper threads at once.
TEST(NodeBase, NodesMadeOnSeveralThreadsAtOnceGetOwnIdsAndAreFound)
{
    // Other nodes may still be registered, so the counts below are checked relative to this one.
    const size_t before = NodeRegistry::Count();
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    // Each thread has its own vector, so the threads share no container; only the node
    // constructors, and the registry they reach, run at the same time.
    std::vector<std::vector<std::unique_ptr<TestNode>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(std::make_unique<TestNode>());
        });
    for (std::thread& thread : threads)
        thread.join();

    std::set<NodeId> ids;
    for (const auto& nodes : made)
        for (const auto& node : nodes) {
            // insert's second is false on a duplicate, which would mean two threads were given the
            // same id.
            EXPECT_TRUE(ids.insert(node->GetNodeId()).second) << "id given twice: " << node->GetNodeId();
            EXPECT_EQ(NodeRegistry::Find(node->GetNodeId()), node.get());
        }
    // 4 threads of 2000 nodes each make 8000 more entries than before.
    EXPECT_EQ(NodeRegistry::Count(), before + kThreads * kEach);
    // Clearing destroys every node made above, and each must leave the registry.
    made.clear();
    EXPECT_EQ(NodeRegistry::Count(), before);
    for (NodeId id : ids)
        ASSERT_EQ(NodeRegistry::Find(id), nullptr) << id;
}

// The pages of a big list go again with its nodes; those left are still found.
TEST(NodeBase, NodesLeftAfterMostWentAreStillFound)
{
    const size_t before = NodeRegistry::Count();
    std::vector<std::unique_ptr<TestNode>> nodes;
    // Of 100000 nodes, every 997th is kept: indices 0, 997, and so on up to 99700, which is 101
    // nodes.
    for (int i = 0; i < 100000; ++i)
        nodes.push_back(std::make_unique<TestNode>());
    std::vector<std::unique_ptr<TestNode>> kept;
    for (size_t i = 0; i < nodes.size(); i += 997)
        kept.push_back(std::move(nodes[i]));
    // Destroying the rest removes most of the registry's entries at once; the lookups that follow
    // show the kept entries survive that.
    nodes.clear();
    EXPECT_EQ(NodeRegistry::Count(), before + kept.size());
    for (const auto& node : kept)
        ASSERT_EQ(NodeRegistry::Find(node->GetNodeId()), node.get());
    // A node made after the mass removal is registered and found as usual.
    auto another = std::make_unique<TestNode>();
    EXPECT_EQ(NodeRegistry::Find(another->GetNodeId()), another.get());
}

// A node made through CDataObject's copying constructor gets its own id but shares the source's
// tree item, busy and loaded flags, caption and server; its abort flags, status text and value
// text start fresh.
TEST(NodeBase, ACopyTakesItsSourcesPlaceButNotItsJobState)
{
    ModelUi ui;
    TestNode* source = AddNode(platform::kTreeRoot, kNodeEntry, L"entry");
    // Every flag the copy might carry is set on the source, so each check below tells a carried
    // state from a dropped one.
    source->SetBusy();
    source->SetChildrenLoaded(true);
    source->SetAborting();
    auto server = reinterpret_cast<CServerObject*>(source); // any distinct pointer
    ServerLink link;
    link.server = server;
    source->SetServerObject(link);
    source->SetStatusText(L"working");

    // A local subclass, since only the copying constructor is under test; each pure operation is
    // answered trivially.
    class CopiedNode : public CDataObject {
    public:
        explicit CopiedNode(const CDataObject* from) : CDataObject(from) {}
        int GetType() const override { return kNodeEntry; }
        int GetImage(bool) const override { return 0; }
        bool QueryCapability1() const override { return false; }
        bool QueryCapability2() const override { return false; }
        void ShowContents(ShowContentsArg) override {}
        void OnCommandNew() override {}
        bool PromptDelete() override { return false; }
        std::wstring GetFullName() const override { return L""; }
    };
    CopiedNode copy(source);
    EXPECT_NE(copy.GetNodeId(), source->GetNodeId());
    EXPECT_EQ(copy.GetTreeItem(), source->GetTreeItem());
    EXPECT_TRUE(copy.IsBusy());
    EXPECT_TRUE(copy.IsChildrenLoaded());
    // Aborting was set on the source but does not carry over.
    EXPECT_FALSE(copy.IsAborting());
    EXPECT_FALSE(copy.IsAbortRequested());
    EXPECT_EQ(copy.GetCaption(), L"entry");
    EXPECT_EQ(copy.GetServerObject(), server);
    // The source says working, yet the copy starts with the ready text.
    EXPECT_EQ(copy.GetStatusText(), Text(ids::kStrReady));
    // TestNode's constructor gave the source a value text, yet the copy's is empty.
    EXPECT_EQ(copy.GetValueText(), L"");
}

// The base's own Expand, Refresh and LoadChildren are called through the CDataObject qualifier,
// bypassing TestNode's counting overrides; the loop runs once idle and once busy.
TEST(NodeBase, ExpandRefreshAndLoadChangeNothingOnABusyNode)
{
    ModelUi ui;
    for (bool busy : {false, true}) {
        SCOPED_TRACE(busy);
        TestNode* node = AddNode(platform::kTreeRoot, kNodeEntry, L"node");
        // A child item, so that the node's item has something to expand under.
        AddNode(node->GetTreeItem());
        if (busy)
            node->SetBusy();
        // Idle, the item expands and its children count as loaded; busy, neither of these changes.
        node->CDataObject::Expand(ExpandArg::ChildrenAndAttributes);
        EXPECT_EQ(ui.Tree().IsExpanded(node->GetTreeItem()), !busy);
        EXPECT_EQ(node->IsChildrenLoaded(), !busy);
        // The flag is set by hand so the refresh below has a loaded state it could clear.
        node->SetChildrenLoaded(true);
        // On an idle node a Collapse refresh clears the loaded flag and LoadChildren Anew leaves
        // it false; on a busy node it stays true, so each expectation follows busy.
        node->CDataObject::Refresh(RefreshArg::Collapse);
        EXPECT_EQ(node->IsChildrenLoaded(), busy);
        node->CDataObject::LoadChildren(LoadChildrenArg::Anew);
        EXPECT_EQ(node->IsChildrenLoaded(), busy);
    }
}

// A node's size is kSizeUnknown until its children are marked loaded; from then on it is summed
// from its child nodes.
TEST(NodeBase, TheSizeIsKnownOnceTheChildrenAre)
{
    ModelUi ui;
    TestNode* parent = AddNode(platform::kTreeRoot, kNodeEntry, L"parent");
    ui.Select(*parent);
    // Row 0 is the parent's own row, added by hand once it is selected; column 3 holds the size.
    UpdateRowText(*parent, -1);
    EXPECT_EQ(parent->GetSize(), kSizeUnknown);
    EXPECT_EQ(ui.List().GetItemText(0, 3), Text(ids::kStrSizeUnknown));

    parent->SetChildrenLoaded(true);
    // UpdateSizeText(0) rewrites row 0's size cell; loaded with no children, the size is 0.
    parent->UpdateSizeText(0);
    EXPECT_EQ(ui.List().GetItemText(0, 3), L"0");

    AddNode<SizedNode>(parent->GetTreeItem(), 5u);
    // A child of unknown size adds nothing to the sum, so 5 and 7 give 12.
    AddNode<SizedNode>(parent->GetTreeItem(), kSizeUnknown);
    AddNode<SizedNode>(parent->GetTreeItem(), 7u);
    EXPECT_EQ(parent->GetSize(), 12u);
    parent->UpdateSizeText(0);
    EXPECT_EQ(ui.List().GetItemText(0, 3), L"12");
}

// An item that is not yet loaded gets an expand button (indicator 1) when it is inserted; from
// then on UpdateChildIndicator sets it from the child items actually present.
TEST(NodeBase, ChildIndicatorAndCountsFollowTheChildItems)
{
    ModelUi ui;
    TestNode* parent = AddNode(platform::kTreeRoot, kNodeEntry, L"parent");
    // Not loaded yet: an expand button on insertion.
    EXPECT_EQ(ui.Tree().GetChildIndicator(parent->GetTreeItem()), 1);
    // There are no child items yet, so the indicator drops to 0.
    parent->UpdateChildIndicator();
    EXPECT_EQ(ui.Tree().GetChildIndicator(parent->GetTreeItem()), 0);
    AddNode(parent->GetTreeItem());
    // Reporting an error adds a CErrorObject child, so the parent now has two children: the plain
    // node and the error node.
    parent->ReportError(arbldap::LDAPException(32));
    parent->UpdateChildIndicator();
    EXPECT_EQ(ui.Tree().GetChildIndicator(parent->GetTreeItem()), 1);
    // nullptr counts every child; a class name counts only the children of that kind.
    EXPECT_EQ(parent->CountChildItems(nullptr), 2);
    EXPECT_EQ(parent->CountChildItems("CErrorObject"), 1);
    EXPECT_EQ(parent->CountChildItems("CInformationObject"), 0);
    // SetChildIndicator writes its value through as given, even 3.
    parent->SetChildIndicator(3);
    EXPECT_EQ(ui.Tree().GetChildIndicator(parent->GetTreeItem()), 3);
}

// Tree texts come through the text provider that ModelUi installs, and images come from TestNode:
// 9 unselected, 22 selected.
TEST(NodeBase, TreeAndListShowTheNodesTextsAndImages)
{
    ModelUi ui;
    TestNode* parent = AddNode(platform::kTreeRoot, kNodeEntry, L"parent");
    // As an entry: caption the naming attribute, display name the whole RDN.
    struct NamedNode : TestNode {
        // The caption cn and the display name cn=child differ, so the checks below tell which one
        // each view shows.
        NamedNode() : TestNode(kNodeEntry, L"cn") { SetDisplayName(L"cn=child"); }
    };
    TestNode* child = AddNode<NamedNode>(parent->GetTreeItem());
    EXPECT_EQ(ui.Tree().GetItemText(child->GetTreeItem()), L"cn=child"); // through the text callback
    int image = -1, selected = -1;
    ui.Tree().GetItemImage(child->GetTreeItem(), image, selected);
    EXPECT_EQ(image, 9);
    EXPECT_EQ(selected, 22);
    EXPECT_EQ(child->GetParentNode(), parent);
    // An item placed straight under the tree's root has no parent node.
    EXPECT_EQ(parent->GetParentNode(), nullptr);

    // A list row only while the parent is selected.
    child->InsertIntoViews(parent->GetTreeItem(), kInsertListRow);
    // The parent is not selected yet, so kInsertListRow adds no row.
    EXPECT_EQ(ui.List().GetItemCount(), 0);
    ui.Select(*parent);
    // With the parent selected, the same call adds one row for the child.
    child->InsertIntoViews(parent->GetTreeItem(), kInsertListRow);
    ASSERT_EQ(ui.List().GetItemCount(), 1);
    // The row's four columns are joined by a bar: the caption, the value text TestNode's
    // constructor set, the base's unknown type name, and the unknown size.
    EXPECT_EQ(ui.List().RowText(0),
              L"cn|value of cn|" + Text(ids::kStrUnknownTypeName) + L"|" + Text(ids::kStrSizeUnknown));
    EXPECT_EQ(ui.List().GetItemImage(0), 9);
    EXPECT_EQ(ui.List().GetItemData(0), child->GetItemData());
    EXPECT_EQ(FindObjectRow(*child), 0);
    // FindObjectRow finds the child at row 0 and gives -1 for the parent, which has no row.
    EXPECT_EQ(FindObjectRow(*parent), -1);
}

TEST(NodeBase, InsertedItemsAreRevealedOnlyWhenTheOptionsAskAndTheParentIsSelected)
{
    // Each value of m_bEnsureVisible gets a fresh ModelUi, whose destructor restores the default
    // options between runs.
    for (bool reveal : {false, true}) {
        SCOPED_TRACE(reveal);
        ModelUi ui;
        GetAppConfig().m_bEnsureVisible = reveal ? 1 : 0;
        TestNode* parent = AddNode(platform::kTreeRoot, kNodeEntry, L"parent");
        TestNode* hidden = AddNode(parent->GetTreeItem());
        // Under an unselected parent, no item is revealed whatever the option says.
        EXPECT_NE(ui.Tree().LastEnsuredVisible(), hidden->GetTreeItem());
        ui.Select(*parent);
        TestNode* shown = AddNode(parent->GetTreeItem());
        // Under the selected parent, the new item is revealed exactly when the option is on.
        EXPECT_EQ(ui.Tree().LastEnsuredVisible() == shown->GetTreeItem(), reveal);
    }
}

// Deleting a node frees it, its grandchild and the error node ReportError added, removes their
// items, keeps the sibling, and shows the selected parent's contents again.
TEST(NodeBase, DeleteRemovesTheNodeWithEverythingBelowIt)
{
    ModelUi ui;
    TestNode* parent = AddNode(platform::kTreeRoot, kNodeEntry, L"parent");
    TestNode* node = AddNode(parent->GetTreeItem(), kNodeEntry, L"node");
    TestNode* sibling = AddNode(parent->GetTreeItem(), kNodeEntry, L"sibling");
    TestNode* grandchild = AddNode(node->GetTreeItem(), kNodeEntry, L"grandchild");
    node->ReportError(arbldap::LDAPException(32));
    std::vector<NodeId> gone = {node->GetNodeId(), grandchild->GetNodeId(),
                                GetTreeItemObject(ui.Tree().GetChildren(node->GetTreeItem())[1])->GetNodeId()};
    ui.Select(*parent);
    // Fills the list with the parent's two children; the call count taken next lets the later
    // refresh be seen.
    parent->ShowContents(ShowContentsArg::Open);
    ASSERT_EQ(ui.List().GetItemCount(), 2);
    int shown = parent->showContents;

    EXPECT_TRUE(node->Delete(DeleteArg::Confirmed));

    for (NodeId id : gone)
        EXPECT_EQ(NodeRegistry::Find(id), nullptr) << id;
    EXPECT_EQ(ui.Tree().GetChildren(parent->GetTreeItem()), std::vector<platform::TreeItem>{sibling->GetTreeItem()});
    // Only the parent and the sibling are left in the whole tree.
    EXPECT_EQ(ui.Tree().GetCount(), 2u);
    ASSERT_EQ(ui.List().GetItemCount(), 1);
    EXPECT_EQ(ui.List().GetItemData(0), sibling->GetItemData());
    // The parent's ShowContents ran exactly once more, rebuilding the list with the sibling alone.
    EXPECT_EQ(parent->showContents, shown + 1);
}

// DeleteChildItems frees the nodes under an item at any depth, while the item and its own node
// stay.
TEST(NodeBase, DeleteChildItemsFreesTheNodesBelowAndKeepsTheItem)
{
    ModelUi ui;
    TestNode* parent = AddNode(platform::kTreeRoot, kNodeEntry, L"parent");
    TestNode* child = AddNode(parent->GetTreeItem());
    TestNode* grandchild = AddNode(child->GetTreeItem());
    NodeId ids[] = {child->GetNodeId(), grandchild->GetNodeId()};
    DeleteChildItems(parent->GetTreeItem());
    for (NodeId id : ids)
        EXPECT_EQ(NodeRegistry::Find(id), nullptr);
    EXPECT_TRUE(ui.Tree().ItemExists(parent->GetTreeItem()));
    EXPECT_EQ(NodeRegistry::Find(parent->GetNodeId()), parent);
}

// Many children's items go at once, their nodes after, a slice at a time on
// the list's timer, so that no one call frees them all; none is left.
TEST(NodeBase, ManyChildrensNodesGoASliceAtATimeAfterTheirItems)
{
    ModelUi ui;
    TestNode* parent = AddNode(platform::kTreeRoot, kNodeEntry, L"parent");
    // Two full slices plus one, so freeing them all takes at least three timer slices.
    const size_t count = 2 * kTakenItemsPerSlice + 1;
    std::vector<NodeId> ids;
    for (size_t i = 0; i < count; ++i)
        ids.push_back(AddNode(parent->GetTreeItem())->GetNodeId());
    const size_t before = NodeRegistry::Count();

    // The items leave the tree at once; their nodes stay registered until the list view's
    // kTakenNodesTimer fires.
    DeleteChildItems(parent->GetTreeItem());
    EXPECT_TRUE(ui.Tree().GetChildren(parent->GetTreeItem()).empty()) << "the items went at once";
    EXPECT_EQ(NodeRegistry::Count(), before) << "the nodes wait for the timer";
    int slices = 0;
    // Advances one tick at a time while the timer is set; the step cap ends the loop if the timer
    // never goes away.
    for (int step = 0; step < 100000 && ui.Dispatcher().HasTimer(ui.ListViewId(), platform::kTakenNodesTimer); ++step) {
        const size_t left = NodeRegistry::Count();
        ui.Dispatcher().Advance(1);
        // A tick that freed nothing is not counted as a slice.
        if (NodeRegistry::Count() == left)
            continue;
        ++slices;
        // No slice frees more than kTakenItemsPerSlice nodes.
        EXPECT_LE(left - NodeRegistry::Count(), kTakenItemsPerSlice);
    }
    EXPECT_GE(slices, 3);
    for (NodeId id : ids)
        ASSERT_EQ(NodeRegistry::Find(id), nullptr) << id;
    // Exactly the taken nodes are gone: the count is before minus count.
    EXPECT_EQ(NodeRegistry::Count(), before - count);
    EXPECT_EQ(NodeRegistry::Find(parent->GetNodeId()), parent);
    EXPECT_TRUE(ui.Tree().ItemExists(parent->GetTreeItem()));
}

// A tree that goes (its window closes) hands over what it took: a few
// nodes go at once, the rest a slice at a time on a timer that needs no
// window of the tree's or the list's; none is left.
TEST(NodeBase, ATreeThatGoesHandsItsNodesOverToBeFreedASliceAtATime)
{
    ModelUi ui;
    TestNode* parent = AddNode(platform::kTreeRoot, kNodeEntry, L"parent");
    // Enough nodes for kTakenNodesAtOnce to go at hand-over, followed by two full slices and one
    // node more.
    const size_t count = 2 * kTakenItemsPerSlice + kTakenNodesAtOnce + 1;
    std::vector<NodeId> ids;
    for (size_t i = 0; i < count; ++i)
        ids.push_back(AddNode(parent->GetTreeItem())->GetNodeId());
    const size_t before = NodeRegistry::Count();
    const size_t freedBefore = CountFreedTakenNodes();

    // TakeChildItems detaches the items as a closing tree does; HandOverTakenNodes then moves
    // their nodes out of the tree's keeping.
    ui.Tree().TakeChildItems(parent->GetTreeItem());
    HandOverTakenNodes(ui.Tree());
    std::vector<void*> left;
    // With a budget of 1, FreeTakenItems returns false because the tree holds nothing more to
    // free.
    EXPECT_FALSE(ui.Tree().FreeTakenItems(1, left)) << "the tree holds none of them";
    EXPECT_TRUE(AreTakenNodesWaiting());
    // Exactly kTakenNodesAtOnce nodes were freed during the hand-over itself.
    EXPECT_EQ(before - NodeRegistry::Count(), kTakenNodesAtOnce) << "a few went at once";
    // The windows go as the tree does: the slices need neither.
    platform::SetAppWindow(platform::AppWindow::ListView, platform::kNoReceiver);
    // With both views unregistered, any slice that follows runs on a timer that belongs to neither
    // of them.
    platform::SetAppWindow(platform::AppWindow::TreeView, platform::kNoReceiver);
    int slices = 0;
    for (int step = 0; step < 100000 && AreTakenNodesWaiting(); ++step) {
        const size_t waiting = NodeRegistry::Count();
        ui.Dispatcher().Advance(1);
        if (NodeRegistry::Count() == waiting)
            continue;
        ++slices;
        EXPECT_LE(waiting - NodeRegistry::Count(), kTakenItemsPerSlice);
    }
    // The 2 * kTakenItemsPerSlice + 1 nodes left after the hand-over cannot go in one slice of at
    // most kTakenItemsPerSlice.
    EXPECT_GE(slices, 2);
    EXPECT_FALSE(AreTakenNodesWaiting());
    for (NodeId id : ids)
        ASSERT_EQ(NodeRegistry::Find(id), nullptr) << id;
    EXPECT_EQ(NodeRegistry::Count(), before - count);
    // CountFreedTakenNodes counts the nodes freed at once and those freed in slices alike.
    EXPECT_EQ(CountFreedTakenNodes() - freedBefore, count);
    EXPECT_EQ(NodeRegistry::Find(parent->GetNodeId()), parent);
}

// What still waits when the program ends goes then, in one call, and no
// timer is left behind.
TEST(NodeBase, NodesStillWaitingGoWhenTheProgramEnds)
{
    ModelUi ui;
    TestNode* parent = AddNode(platform::kTreeRoot, kNodeEntry, L"parent");
    // That is kTakenItemsPerSlice more than a hand-over frees at once, so some are still waiting
    // afterwards.
    const size_t count = kTakenItemsPerSlice + kTakenNodesAtOnce;
    for (size_t i = 0; i < count; ++i)
        AddNode(parent->GetTreeItem());
    const size_t before = NodeRegistry::Count();
    ui.Tree().TakeChildItems(parent->GetTreeItem());
    HandOverTakenNodes(ui.Tree());
    ASSERT_TRUE(AreTakenNodesWaiting());

    // Frees everything still waiting in one call, as at program end, and leaves no timer behind.
    FreeTakenNodesAtEnd();
    EXPECT_FALSE(AreTakenNodesWaiting());
    EXPECT_EQ(NodeRegistry::Count(), before - count);
    const size_t after = NodeRegistry::Count();
    // 100 ticks that free nothing show that no slice timer was left running.
    ui.Dispatcher().Advance(100);
    EXPECT_EQ(NodeRegistry::Count(), after) << "no slice came after the end";
}

// The rows of the selected item's children read their texts from the nodes:
// they go before the nodes do, and rows of other items stay.
TEST(NodeBase, DeleteChildItemsOfTheSelectedItemTakesTheirRowsFirst)
{
    ModelUi ui;
    TestNode* parent = AddNode(platform::kTreeRoot, kNodeEntry, L"parent");
    TestNode* other = AddNode(platform::kTreeRoot, kNodeEntry, L"other");
    TestNode* child = AddNode(parent->GetTreeItem(), kNodeEntry, L"child");
    ui.Tree().SelectItem(parent->GetTreeItem());
    // The child's row is inserted by hand from its own fill data rather than through ShowContents.
    ui.List().InsertItem(-1, child->FillListItem());
    ASSERT_EQ(ui.List().RowText(0).substr(0, 5), L"child");

    DeleteChildItems(other->GetTreeItem()); // not selected: the rows stay
    EXPECT_EQ(ui.List().GetItemCount(), 1);
    DeleteChildItems(parent->GetTreeItem());
    EXPECT_EQ(ui.List().GetItemCount(), 0);

    // A selected item without children may still show rows (its values).
    ui.List().InsertItem(-1, other->FillListItem());
    ui.Tree().SelectItem(parent->GetTreeItem());
    // Even with no child items, deleting the selected item's children clears every row.
    DeleteChildItems(parent->GetTreeItem());
    EXPECT_EQ(ui.List().GetItemCount(), 0);
}

// A node that runs the test's step once, as its row is made (the fill asks
// for its image then).
class SteppingNode : public TestNode {
public:
    // Only the row fill asks for the unselected image; exchange empties step before calling it, so
    // it runs once even if the fill asks again.
    int GetImage(bool selected) const override
    {
        if (!selected && step)
            std::exchange(step, nullptr)();
        return TestNode::GetImage(selected);
    }
    // It is mutable because GetImage is const.
    mutable std::function<void()> step;
};

// Mid-fill, the first node's image request deletes another node and at once makes a new one that
// may land where the freed one was; the fill must skip the freed node and add no row for the
// newcomer.
TEST(NodeBase, ARowFillSkipsANodeFreedWhileItRunsEvenWhenANewNodeTakesItsPlace)
{
    // A fill done at once, and a long one, which runs in slices.
    for (size_t count : {size_t(10), size_t(20000)}) {
        SCOPED_TRACE(count);
        ModelUi ui;
        TestNode* parent = AddNode(platform::kTreeRoot, kNodeEntry, L"parent");
        ui.Select(*parent);
        auto* first = AddNode<SteppingNode>(parent->GetTreeItem());
        std::vector<CDataObject*> nodes{first};
        for (size_t i = 1; i < count; ++i)
            nodes.push_back(AddNode(parent->GetTreeItem(), kNodeEntry, L"child"));
        // The middle node is freed: node 5 of 10, or node 10000 of 20000.
        CDataObject* gone = nodes[count / 2];
        std::unique_ptr<TestNode> newcomer;
        first->step = [&] {
            ASSERT_TRUE(ui.Tree().DeleteItem(gone->GetTreeItem()));
            delete gone;
            // Made at once, it is likely to take the freed node's place.
            newcomer = std::make_unique<TestNode>(kNodeEntry, L"newcomer");
        };
        bool done = false;
        // The callback marks the end of the fill, which may come on a later dispatcher tick; that
        // is why the loop below advances the dispatcher.
        FillRows(*parent, nodes, [&](CDataObject&) { done = true; });
        for (int step = 0; step < 100000 && !done; ++step)
            ui.Dispatcher().Advance(1);
        ASSERT_TRUE(done);
        ASSERT_TRUE(newcomer);

        // A multiset, so a node listed twice would show up as a count of 2.
        std::multiset<void*> rows;
        for (int row = 0; row < ui.List().GetItemCount(); ++row)
            rows.insert(ui.List().GetItemData(row));
        // There is one row for every node but the freed one: 9 or 19999.
        EXPECT_EQ(rows.size(), count - 1);
        EXPECT_EQ(rows.count(newcomer.get()), 0u);
        for (CDataObject* node : nodes) {
            if (node != gone) {
                ASSERT_EQ(rows.count(node), 1u);
            }
        }
    }
}

// RouteCommandNew passes New to the parent node only while that parent is idle, and reports
// whether it did.
TEST(NodeBase, RouteCommandNewGoesToAnIdleParent)
{
    ModelUi ui;
    TestNode* parent = AddNode(platform::kTreeRoot, kNodeRoot, L"root");
    TestNode* child = AddNode(parent->GetTreeItem());
    EXPECT_TRUE(child->RouteCommandNew());
    EXPECT_EQ(parent->commandNew, 1);
    parent->SetBusy();
    EXPECT_FALSE(child->RouteCommandNew());
    EXPECT_EQ(parent->commandNew, 1);
    // A top-level node has no parent to route the command to.
    EXPECT_FALSE(parent->RouteCommandNew()); // no parent
}

// SetStatusText stores the text on the node either way, but it reaches the document only while the
// node is the selected one.
TEST(NodeBase, StatusTextsReachTheFrameOnlyWhileTheNodeIsCurrent)
{
    ModelUi ui;
    TestNode* top = AddNode(platform::kTreeRoot, kNodeRoot, L"top");
    TestNode* node = AddNode(top->GetTreeItem());
    platform::HeadlessDocument& document = ui.Shell().Document();

    node->SetStatusText(L"not current");
    EXPECT_EQ(node->GetStatusText(), L"not current");
    EXPECT_TRUE(document.messageTexts.empty());
    // The document's first pane starts with this marker, so an untouched pane can be told from an
    // emptied one.
    EXPECT_EQ(document.paneText1, L"<unset>");

    ui.Select(*node);
    node->SetStatusText(L"Reading entries...");
    EXPECT_EQ(document.messageTexts, std::vector<std::wstring>{L"Reading entries..."});
    // The top node cleared the document's server texts.
    EXPECT_EQ(document.paneText1, L"");
    EXPECT_EQ(document.paneText2, L"");
    EXPECT_EQ(document.paneValue, 0);

    // The marker is put back to see whether ResetStatusText touches the panes again.
    document.paneText1 = L"<unset>";
    node->ResetStatusText();
    EXPECT_EQ(document.messageTexts.back(), Text(ids::kStrReady));
    EXPECT_EQ(document.paneText1, L"<unset>"); // the idle text alone

    // From a worker, too.
    std::atomic<bool> done{false};
    // Called off the test's thread; the text reaches the document only once this thread pumps the
    // dispatcher.
    std::thread worker([&] {
        node->SetStatusText(L"from a worker");
        done = true;
    });
    EXPECT_TRUE(ui.Dispatcher().PumpUntil([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(document.messageTexts.back(), L"from a worker");
}

// ShowProgress and HideProgress change the list view's animation and progress timer only for the
// selected node; the other node's calls leave both alone.
TEST(NodeBase, TheWaitingDisplayIsDrivenOnlyForTheCurrentNode)
{
    ModelUi ui;
    TestNode* node = AddNode(platform::kTreeRoot);
    TestNode* other = AddNode(platform::kTreeRoot);
    ui.Select(*node);
    // The progress timer is set by hand so that HideProgress can be seen to kill it.
    platform::SetTimer(ui.ListViewId(), platform::kListProgressTimer, 4000);

    other->ShowProgress();
    EXPECT_FALSE(ui.Shell().ListView().animationShown);
    node->ShowProgress();
    EXPECT_TRUE(ui.Shell().ListView().animationShown);
    other->HideProgress();
    EXPECT_TRUE(ui.Shell().ListView().animationShown);
    EXPECT_TRUE(ui.Dispatcher().HasTimer(ui.ListViewId(), platform::kListProgressTimer));
    node->HideProgress();
    EXPECT_FALSE(ui.Shell().ListView().animationShown);
    EXPECT_FALSE(ui.Dispatcher().HasTimer(ui.ListViewId(), platform::kListProgressTimer));
}

TEST(NodeBase, ConfirmDeleteAsksAQuestionAndAgreesOnlyToYes)
{
    ModelUi ui;
    platform::ScriptedMessageBox& box = ui.Shell().MessageBox();
    // Two scripted answers, yes then no; the third call finds none left, and that does not count
    // as a yes.
    box.Answer(platform::kIdYes);
    box.Answer(platform::kIdNo);
    EXPECT_TRUE(CDataObject::ConfirmDelete());
    EXPECT_FALSE(CDataObject::ConfirmDelete());
    EXPECT_FALSE(CDataObject::ConfirmDelete()); // closed without an answer
    ASSERT_EQ(box.asked.size(), 3u);
    EXPECT_EQ(box.asked[0].text, Text(ids::kStrConfirmDelete));
    // Asked as a yes/no question with the question icon.
    EXPECT_EQ(box.asked[0].style, platform::kMbYesNo | platform::kMbIconQuestion);
}

TEST(NodeBase, AProgressWindowIsMadeForTheNodeAtTheDesktopsBottomRight)
{
    ModelUi ui;
    TestNode node;
    EXPECT_EQ(node.CreateProgressDialog(L"Export", L"Writing", 368), nullptr); // no factory
    // A headless dialog on a 1000 by 800 desktop, 300 wide and 100 high; the earlier factory is
    // put back right after, so later tests see it.
    ProgressDialogFactory previous = SetProgressDialogFactory([] {
        return std::make_unique<CHeadlessProgressDlg>(ProgressRect{0, 0, 1000, 800}, 300, 100);
    });
    std::unique_ptr<CProgressDlg> dialog = node.CreateProgressDialog(L"Export", L"Writing", 368);
    SetProgressDialogFactory(previous);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetCaption(), L"Export");
    EXPECT_EQ(dialog->GetMainText(), L"Writing");
    EXPECT_EQ(dialog->GetAnimation(), 368);
    EXPECT_EQ(dialog->GetNode(), &node);
    HeadlessProgressView view = static_cast<CHeadlessProgressDlg&>(*dialog).GetRecord()->Get();
    EXPECT_TRUE(view.visible);
    // x is 1000 minus the width 300, against the right edge; y is 670, which is 30 above 800 minus
    // the height 100.
    EXPECT_EQ(view.x, 700);
    EXPECT_EQ(view.y, 670);
}

TEST(NodeBase, FlagsChangedFromSeveralThreadsLoseNoChange)
{
    // Each thread owns one bit and toggles it many times, ending set or clear;
    // a read-modify-write that is not atomic loses the other threads' bits.
    TestNode node;
    // Many rounds, so the threads' updates are likely to overlap.
    const int kRounds = 20000;
    std::thread busy([&] {
        for (int i = 0; i < kRounds; ++i) {
            node.SetBusy();
            node.ResetBusy();
        }
        // Only the busy and aborting threads set their bit once more after the loop, so those two
        // flags end true and the other two false.
        node.SetBusy();
    });
    std::thread loaded([&] {
        for (int i = 0; i < kRounds; ++i) {
            node.SetChildrenLoaded(true);
            node.SetChildrenLoaded(false);
        }
    });
    std::thread aborting([&] {
        for (int i = 0; i < kRounds; ++i) {
            node.SetAborting();
            node.ResetAbort();
        }
        node.SetAborting();
    });
    std::thread block([&] {
        for (int i = 0; i < kRounds; ++i) {
            node.SetJobBlock(true);
            node.SetJobBlock(false);
        }
    });
    busy.join();
    loaded.join();
    aborting.join();
    block.join();
    EXPECT_TRUE(node.IsBusy());
    EXPECT_FALSE(node.IsChildrenLoaded());
    EXPECT_TRUE(node.IsAborting());
    EXPECT_FALSE(node.IsJobBlocked());
}

} // namespace
