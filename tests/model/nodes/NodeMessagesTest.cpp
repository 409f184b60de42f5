// The node messages jobs post to the list view name their node by id; the
// list view calls the node, or skips it when it has gone meanwhile.

#include <gtest/gtest.h>

#include "model/services/NodeRegistry.h"
#include "tests/jobs/JobTestSupport.h"
#include "tests/model/nodes/ModelTestSupport.h"
#include "tests/support/HeadlessProgressDlg.h"

namespace {

using jobtest::NodeJob;
using modeltest::AddNode;
using modeltest::ModelUi;
using modeltest::TestNode;

TEST(NodeMessages, EachMessageCallsItsOperationWithTheArgument)
{
    // The message to post, whether the node is aborting, and how often each operation is then
    // expected to run.
    struct Case {
        const char* name;
        platform::MessageId message;
        bool aborting;
        int expands, loads, refreshes;
    };
    // While aborting, expand is skipped but load still runs; the list view counts the message as
    // handled either way.
    const Case cases[] = {
        {"expand", platform::WM_NODE_EXPAND, false, 1, 0, 0},
        {"expand while aborting", platform::WM_NODE_EXPAND, true, 0, 0, 0},
        {"load", platform::WM_NODE_LOAD_CHILDREN, false, 0, 1, 0},
        {"load while aborting", platform::WM_NODE_LOAD_CHILDREN, true, 0, 1, 0},
        {"refresh", platform::WM_NODE_REFRESH, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new UI for each case, so the node and its counts start fresh.
        ModelUi ui;
        TestNode* node = AddNode(platform::kTreeRoot);
        if (c.aborting)
            node->SetAborting();
        // The node goes by its id, and 42 is the argument the operation must receive.
        platform::Post(ui.ListViewId(), c.message, node->GetNodeId(), 42);
        ui.Dispatcher().Pump();
        EXPECT_EQ(ui.ListView().handled, 1);
        EXPECT_EQ(node->expands, c.expands);
        EXPECT_EQ(node->loads, c.loads);
        EXPECT_EQ(node->refreshes, c.refreshes);
        // The argument is checked only in cases where an operation ran.
        if (c.expands + c.loads + c.refreshes) {
            EXPECT_EQ(node->lastArgument, 42);
        }
    }
}

TEST(NodeMessages, AMessageForANodeThatWasDeletedMeanwhileIsSkipped)
{
    ModelUi ui;
    TestNode* gone = AddNode(platform::kTreeRoot, kNodeEntry, L"gone");
    TestNode* stays = AddNode(platform::kTreeRoot, kNodeEntry, L"stays");
    NodeId goneId = gone->GetNodeId();
    for (platform::MessageId message :
         {platform::WM_NODE_EXPAND, platform::WM_NODE_LOAD_CHILDREN, platform::WM_NODE_REFRESH})
        platform::Post(ui.ListViewId(), message, goneId, 1);
    platform::Post(ui.ListViewId(), platform::WM_NODE_REFRESH, stays->GetNodeId(), 1);
    // The node is deleted after its three messages were posted and before they are pumped.
    gone->Delete(DeleteArg::Confirmed);
    // A node made afterwards is not the one the messages named.
    TestNode* fresh = AddNode(platform::kTreeRoot, kNodeEntry, L"fresh");

    ui.Dispatcher().Pump();

    // All four messages are counted as handled, including the three for the deleted node, which
    // are skipped.
    EXPECT_EQ(ui.ListView().handled, 4);
    EXPECT_EQ(stays->refreshes, 1);
    EXPECT_EQ(fresh->expands + fresh->loads + fresh->refreshes, 0);
    EXPECT_EQ(NodeRegistry::Find(goneId), nullptr);
}

TEST(NodeMessages, AJobsFinishMessageReachesItsNodeUnlessTheNodeWentFirst)
{
    for (bool deleted : {false, true}) {
        SCOPED_TRACE(deleted);
        ModelUi ui;
        TestNode* node = AddNode(platform::kTreeRoot);
        TestNode* other = AddNode(platform::kTreeRoot);
        auto job = std::make_shared<NodeJob>(nullptr, node, nullptr);
        job->SetFinishMessage(platform::WM_NODE_LOAD_CHILDREN, static_cast<LoadChildrenArg>(9));
        // Aimed at another node by its id.
        auto aimed = std::make_shared<NodeJob>(nullptr, other, nullptr);
        // The last argument sends the refresh to node's id instead of to the job's own node,
        // other.
        aimed->SetFinishMessage(platform::WM_NODE_REFRESH, static_cast<RefreshArg>(4), node->GetNodeId());
        // Ends both jobs without running them; each posts its finish message.
        job->FinishUnstarted();
        aimed->FinishUnstarted();
        if (deleted)
            node->Delete(DeleteArg::Confirmed);
        else
            node->lastArgument = -1;

        ui.Dispatcher().Pump();

        // Both messages are handled whether or not their node still exists; other never receives
        // either of them.
        EXPECT_EQ(ui.ListView().handled, 2);
        EXPECT_EQ(other->loads + other->refreshes, 0);
        if (!deleted) {
            EXPECT_EQ(node->loads, 1);
            EXPECT_EQ(node->refreshes, 1);
            // The refresh was posted after the load, so its argument is the last one the node saw.
            EXPECT_EQ(node->lastArgument, 4);
        }
    }
}

TEST(NodeMessages, AFinishedJobsProgressWindowIsDestroyedAndFreed)
{
    ModelUi ui;
    TestNode* node = AddNode(platform::kTreeRoot);
    auto progress = std::make_unique<CHeadlessProgressDlg>();
    ASSERT_TRUE(progress->ShowStatus(L"Job", L"", 368, node));
    // The record is taken now, because the job owns the window from here on and it can be checked
    // after the window is freed.
    auto record = progress->GetRecord();
    auto job = std::make_shared<NodeJob>(nullptr, node, std::move(progress));
    job->FinishUnstarted();
    ui.Dispatcher().Pump();
    EXPECT_EQ(ui.ListView().handled, 1);
    // After the pump, the window was destroyed once and the object deleted on the UI thread.
    HeadlessProgressView view = record->Get();
    EXPECT_EQ(view.windowDestroyed, 1);
    EXPECT_TRUE(view.deleted);
    EXPECT_TRUE(view.deletedOnUiThread);
}

TEST(NodeMessages, OtherMessagesAreNotTheModels)
{
    std::unique_ptr<platform::MessagePayload> none;
    // These messages are not the model's, so the handler returns false and leaves them to others.
    EXPECT_FALSE(HandleListViewMessage(platform::WM_PROGRESS_START, 40, 10, none));
    EXPECT_FALSE(HandleListViewMessage(platform::WM_TIMER, platform::kListProgressTimer, 0, none));
}

} // namespace
