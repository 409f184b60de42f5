// A stop at each stage of a node's jobs over a big directory frees the node
// within a second, and the job does no more of its work once stopped.

#include "tests/model/entries/live/LiveModelSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ids/StringIds.h"
#include "model/entries/CChildrenFetchThread.h"
#include "model/nodes/CInformationObject.h"
#include "tests/support/ChildrenDirectory.h"
#include "tests/support/HostileServer.h"
#include "tests/support/SlapdServer.h"

namespace {

using namespace modellive;
using Clock = std::chrono::steady_clock;
using testsupport::HostileServer;

constexpr int kChildren = 100000;

testsupport::SlapdServer& ChildrenServer()
{
    static const std::unique_ptr<testsupport::SlapdServer> server =
        testsupport::SlapdServer::Bench(testsupport::ChildrenLdif(kChildren));
    return *server;
}

// A server of its own whose base entry holds kChildren descriptions.
testsupport::SlapdServer& BigEntryServer()
{
    static const std::unique_ptr<testsupport::SlapdServer> server = [] {
        std::string ldif = "dn: o=big\nobjectClass: organization\no: big\n";
        for (int i = 0; i < kChildren; ++i)
            ldif += "description: value " + std::to_string(i) + "\n";
        return testsupport::SlapdServer::Fresh("o=big", ldif + "\n");
    }();
    return *server;
}

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class AbortStages : public LiveModelTest {
protected:
    void SetUp() override
    {
        LiveModelTest::SetUp();
        m_checkConnections = false; // no session on the main server here
    }

    testsupport::HostileServer m_hostile{testsupport::HostileServer::Mode::ManyAttributes};

    // A server node over the big directory, every child read.
    CServerObject* AddChildrenServer()
    {
        CServerProfile profile = Profile(ChildrenServer().Port(), testsupport::kChildrenBase);
        profile.GetOptions().SetSizeLimit(0);
        return AddServer(profile);
    }

    size_t ChildCount(const CDataObject& node) { return ui.Tree().GetChildren(node.GetTreeItem()).size(); }

    // Waits on this thread, the user interface's, without letting it take
    // anything: the jobs' hand-overs to it wait meanwhile.
    static bool HoldUntil(const std::function<bool()>& done)
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The node's fetch, once its first entries came (the user interface
    // taking what the job hands it until then).
    std::weak_ptr<CChildrenFetchThread> FetchReading(CServerObject& server)
    {
        std::weak_ptr<CChildrenFetchThread> fetch;
        EXPECT_TRUE(ui.Dispatcher().PumpUntil(
            [&] {
                auto job = std::dynamic_pointer_cast<CChildrenFetchThread>(server.GetJob());
                fetch = job;
                return job && job->GetEntryCount() > 0;
            },
            60000));
        return fetch;
    }

    // What the job had done when the stop came.
    struct AtStop {
        size_t children = 0;
        uint64_t jobsStarted = 0;
    };

    struct Case {
        const char* stage;
        // Opens the node and brings its job to the stage; the node.
        std::function<CServerObject*()> reach;
        // What shows that the job did no more of its work after the stop.
        std::function<void(CServerObject& server, const AtStop& atStop)> expectStopped;
    };

    void ExpectEachStopFreesTheNodeWithinASecond(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.stage);
            CServerObject* server = c.reach();
            ASSERT_NE(server, nullptr);
            ASSERT_TRUE(server->IsBusy()) << "the job ended before the stop";
            AtStop atStop{ChildCount(*server), GetStartedThreadCount()};
            const Clock::time_point start = Clock::now();
            server->Abort();
            // The user interface takes nothing until the stop has reached
            // the job: its stage is the one the stop meets.
            ASSERT_TRUE(HoldUntil([&] { return server->IsAborting() || !server->IsBusy(); }));
            ASSERT_TRUE(ui.Dispatcher().PumpUntil([&] { return !server->IsBusy(); }, 60000));
            const long long took = MsSince(start);
            std::printf("%s: the node was free %lld ms after the stop, %zu children in the tree then\n", c.stage, took,
                        atStop.children);
            EXPECT_LT(took, 1000);
            EXPECT_TRUE(WaitIdle());
            c.expectStopped(*server, atStop);
            DeleteChildItems(platform::kTreeRoot);
            EXPECT_TRUE(WaitIdle());
        }
    }
};

TEST_F(AbortStages, AStopAtEachStageOfABigNodesJobsFreesTheNodeWithinASecond)
{
    auto stoppedUnread = [this](CServerObject& server, const AtStop& atStop) {
        EXPECT_FALSE(server.IsContentsFetched()) << "the stopped read counted as done";
        EXPECT_EQ(GetStartedThreadCount(), atStop.jobsStarted + 1) << "a job started after the stop";
        // What went in while the stop was on its way, at most.
        EXPECT_LT(ChildCount(server), atStop.children + kChildren / 2) << "the tree took the children after the stop";
    };
    ExpectEachStopFreesTheNodeWithinASecond({
        {"a fetch while its entries arrive",
         [this] {
             CServerObject* server = AddChildrenServer();
             ui.Select(*server);
             server->ShowContents(ShowContentsArg::Open);
             EXPECT_TRUE(ui.Dispatcher().PumpUntil([&] { return ChildCount(*server) >= 1000; }, 60000));
             return server;
         },
         stoppedUnread},
        {"a fetch whose last entry came while the tree takes the children in",
         [this] {
             CServerObject* server = AddChildrenServer();
             ui.Select(*server);
             server->ShowContents(ShowContentsArg::Open);
             std::weak_ptr<CChildrenFetchThread> fetch = FetchReading(*server);
             // The tree takes nothing meanwhile: the job reads on to the
             // search's result and waits for the tree.
             EXPECT_TRUE(HoldUntil([&] {
                 std::shared_ptr<CChildrenFetchThread> job = fetch.lock();
                 return !job || (job->GetEntryCount() == kChildren && !job->IsDoneSignalled());
             }));
             return server;
         },
         stoppedUnread},
        {"a read of an entry of 100,000 attributes once every node of the first is made",
         [this] {
             CServerObject* server = AddServer(Profile(m_hostile.Port(), "o=hostile"));
             ui.Select(*server);
             server->ShowContents(ShowContentsArg::Open);
             EXPECT_TRUE(ui.Dispatcher().PumpUntil(
                 [&] { return server->GetAttributeNodeCount() >= HostileServer::kManyAttributes; }, 60000));
             return server;
         },
         [](CServerObject& server, const AtStop&) {
             EXPECT_FALSE(server.IsContentsFetched()) << "the stopped read counted as done";
         }},
        {"a read of an entry of 100,000 values whose nodes are all made, handing them to the screen",
         [this] {
             CServerObject* server = AddServer(Profile(BigEntryServer().Port(), "o=big"));
             ui.Select(*server);
             server->ShowContents(ShowContentsArg::Open);
             EXPECT_TRUE(ui.Dispatcher().PumpUntil(
                 [&] { return server->GetAttributeNodeCount() >= static_cast<size_t>(kChildren); }, 60000));
             // The rest of the read needs nothing of the screen until it hands it the nodes.
             std::this_thread::sleep_for(std::chrono::milliseconds(300));
             return server;
         },
         [this](CServerObject& server, const AtStop&) {
             EXPECT_FALSE(server.IsContentsFetched()) << "the stopped read counted as done";
             std::vector<CInformationObject*> information = ChildrenOf<CInformationObject>(server);
             ASSERT_EQ(information.size(), 1u) << "the node says that its read was stopped";
             EXPECT_EQ(information[0]->GetValueText(), modeltest::Text(ids::kStrCancelledInformation));
             // Opened again, it reads the entry whole.
             Open(server);
             EXPECT_TRUE(server.IsContentsFetched());
             EXPECT_GE(server.GetAttributeNodeCount(), static_cast<size_t>(kChildren));
             EXPECT_GE(ui.List().GetItemCount(), kChildren);
         }},
        {"a refresh while it looks at the node's big subtree",
         [this] {
             CServerObject* server = AddChildrenServer();
             Open(*server);
             EXPECT_EQ(ChildCount(*server), static_cast<size_t>(kChildren));
             server->Refresh(RefreshArg::Collapse);
             return server;
         },
         [](CServerObject& server, const AtStop& atStop) {
             // The abort's own job, and no read of the children anew.
             EXPECT_EQ(GetStartedThreadCount(), atStop.jobsStarted + 1) << "the stopped refresh read the node anew";
             EXPECT_FALSE(server.IsBusy());
         }},
    });
}

} // namespace
