// Server nodes over servers that break the protocol: the node shows the
// error, soon and without spinning, and a stop frees it at once.

#include "tests/model/entries/live/LiveModelSupport.h"

#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "ldap/LDAPException.h"
#include "model/nodes/CErrorObject.h"
#include "schema/LDAPSchema.h"
#include "tests/support/HostileServer.h"
#include "tests/support/ProcessCpuTime.h"

namespace {

using namespace modellive;
using Clock = std::chrono::steady_clock;
using testsupport::HostileServer;
using testsupport::ProcessCpuTime;

template <typename Duration>
long long Ms(Duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

class HostileServerNode : public LiveModelTest {
protected:
    void SetUp() override
    {
        LiveModelTest::SetUp();
        m_checkConnections = false; // no session on the main server here
    }

    // Set before the nodes open their sessions.
    live::NetworkTimeoutScope m_shortTimeout{1s};

    CServerObject* AddHostile(const HostileServer& server, int timeLimit)
    {
        CServerProfile profile = Profile(server.Port(), "o=hostile");
        profile.GetOptions().SetTimeLimit(timeLimit);
        return AddServer(profile);
    }

    // As WaitIdle, but ends at once when stop() holds, the running jobs
    // stopped then: what they wait for would never come.
    bool WaitIdleUnless(const std::function<bool()>& stop)
    {
        const Clock::time_point deadline = Clock::now() + 120s;
        for (;;) {
            const long long left = Ms(deadline - Clock::now());
            auto settled = [&] { return stop() || GetRunningThreadCount() == 0; };
            if (left <= 0 || !ui.Dispatcher().PumpUntil(settled, static_cast<uint32_t>(left)))
                return false;
            if (stop()) {
                CancelAllThreadsAndWait(std::chrono::milliseconds(0));
                WaitIdle();
                return false;
            }
            ui.Dispatcher().Pump();
            if (GetRunningThreadCount() == 0)
                return true;
        }
    }

    // A fault the server makes, and the error codes and bound a node's job
    // ends with.
    struct Case {
        HostileServer::Mode mode;
        int timeLimit;
        std::set<int> codes;
        Clock::duration bound;
    };

    // Each fault ends the node's job within its bound with the error shown
    // under the node, and the wait costs no CPU to speak of.
    void ExpectEachEndsTheJobWithItsErrorShown(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.mode));
            SCOPED_TRACE(c.timeLimit);
            HostileServer hostile(c.mode);
            CServerObject* server = AddHostile(hostile, c.timeLimit);
            const Clock::time_point start = Clock::now();
            const auto cpuStart = ProcessCpuTime();
            Open(*server);
            EXPECT_LT(Ms(Clock::now() - start), Ms(c.bound));
            EXPECT_LT(Ms(ProcessCpuTime() - cpuStart), 1000);
            EXPECT_FALSE(server->IsBusy());
            std::vector<CErrorObject*> errors = ChildrenOf<CErrorObject>(*server);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(c.codes.count(errors[0]->GetResultCode()), 1u) << errors[0]->GetResultCode();
            EXPECT_GE(hostile.FaultsServed(), 1);
            DeleteChildItems(platform::kTreeRoot);
            EXPECT_TRUE(WaitIdle());
        }
    }
};

// The notice is a case of its own: libldap leaks the message it reads, so
// its entry runs without the leak check.
TEST_F(HostileServerNode, ANoticeOfDisconnectionEndsTheJobWithServerDownShown)
{
    ExpectEachEndsTheJobWithItsErrorShown(
        {{HostileServer::Mode::NoticeOfDisconnection, 0, {arbldap::kLDAPServerDown}, 2s}});
}

TEST_F(HostileServerNode, EachBrokenAnswerEndsTheJobWithItsErrorShown)
{
    // A stalled read times out (85); the node's other request on the session
    // then finds its connection closed (81), and either may be the one shown.
    const std::set<int> stalled{arbldap::kLDAPTimeout, arbldap::kLDAPServerDown};
    const std::set<int> down{arbldap::kLDAPServerDown};
    ExpectEachEndsTheJobWithItsErrorShown({
        {HostileServer::Mode::StopMidMessage, 0, stalled, 1s + 2s},
        {HostileServer::Mode::StopMidMessage, 2, stalled, 3s + 2s},
        {HostileServer::Mode::GarbageThenClose, 0, down, 1s},
    });
}

// A stop while the read waits for the rest of a message frees the node at
// once, however long the network time-out.
TEST_F(HostileServerNode, AStopWhileAReadWaitsMidMessageFreesTheNodeAtOnce)
{
    live::NetworkTimeoutScope longTimeout(30s);
    auto hostile = std::make_unique<HostileServer>(HostileServer::Mode::StopMidMessage);
    CServerObject* server = AddHostile(*hostile, 0);
    ui.Select(*server);
    server->ShowContents(ShowContentsArg::Open);
    ASSERT_TRUE(server->IsBusy());
    ASSERT_TRUE(ui.Dispatcher().PumpUntil([&] { return hostile->FaultsServed() >= 1; }, 20000));
    ui.Dispatcher().PumpUntil([] { return false; }, 300);
    const Clock::time_point start = Clock::now();
    server->Abort();
    EXPECT_TRUE(ui.Dispatcher().PumpUntil([&] { return !server->IsBusy(); }, 20000));
    EXPECT_LT(Ms(Clock::now() - start), 1000);
    // The server's schema read shares the session: when its request came
    // after the half message, it waits for the rest until the network
    // time-out (30 s), as any reader on a stalled session does. The server's
    // end closes the session, and ends that read at once.
    hostile.reset();
    EXPECT_TRUE(WaitIdle());
}

// Children past the profile's size limit: that many reach the tree, then
// the size-limit error a server that keeps to it gives.
TEST_F(HostileServerNode, AServerIgnoringTheSizeLimitGivesThatManyChildrenAndTheSizeLimitError)
{
    HostileServer hostile(HostileServer::Mode::IgnoresSizeLimit);
    CServerProfile profile = Profile(hostile.Port(), "o=hostile");
    profile.GetOptions().SetSizeLimit(100);
    CServerObject* server = AddServer(profile);
    const Clock::time_point start = Clock::now();
    Open(*server);
    EXPECT_LT(Ms(Clock::now() - start), 10000);
    EXPECT_EQ(ChildrenOf<CEntryObject>(*server).size(), 100u);
    std::vector<CErrorObject*> errors = ChildrenOf<CErrorObject>(*server);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetResultCode(), arbldap::kLDAPSizeLimitExceeded);
}

// The same from a server that ignores the abandon too and sends the
// children on for ever, answering nothing behind them: the entry's own reads
// after the children start on a new connection, and the size-limit error
// stays the one shown. No time limit: however slowly the children come, only
// a read sent behind them could keep the node from its end, and the server
// sees each such read as it arrives.
TEST_F(HostileServerNode, AServerIgnoringTheSizeLimitAndTheAbandonStillGivesTheSizeLimitError)
{
    // The schema's read, sent beside the children search by a job of its
    // own, may go out after it and wait behind the children on the same
    // connection; it is answered all the same, and so are the node's reads.
    HostileServer hostile(HostileServer::Mode::IgnoresAbandonForever);
    CServerProfile profile = Profile(hostile.Port(), "o=hostile");
    profile.GetOptions().SetSizeLimit(1000);
    profile.GetOptions().SetTimeLimit(0);
    CServerObject* server = AddServer(profile);
    ui.Select(*server);
    server->ShowContents(ShowContentsArg::Open);
    ASSERT_TRUE(WaitIdle());
    std::printf("reads that went out behind the children: %d\n", hostile.RequestsLeftBehind());
    FinishListFill();
    EXPECT_EQ(ChildrenOf<CEntryObject>(*server).size(), 1000u);
    std::vector<CErrorObject*> errors = ChildrenOf<CErrorObject>(*server);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetResultCode(), arbldap::kLDAPSizeLimitExceeded);
    // The entry's own reads after the children were answered (the server
    // has no schema to give, so its one value may be taken for an
    // operational one).
    std::vector<CAttrObject*> values = Values(*server, "objectClass");
    for (CAttrObject* value : Values(*server, "objectClass", true))
        values.push_back(value);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0]->GetValue(), "organization");
}

// A read of an entry stopped while its children still come leaves the entry
// unread: the next opening reads it again.
TEST_F(HostileServerNode, AReadStoppedHalfwayIsReadAgainAtTheNextOpening)
{
    HostileServer hostile(HostileServer::Mode::IgnoresSizeLimit);
    // No size limit: the children come until the stop.
    CServerProfile profile = Profile(hostile.Port(), "o=hostile");
    profile.GetOptions().SetSizeLimit(0);
    CServerObject* server = AddServer(profile);
    auto openAndStop = [&](CEntryObject& node) {
        ui.Select(node);
        node.ShowContents(ShowContentsArg::OpenCollapsed);
        ASSERT_TRUE(node.IsBusy());
        ASSERT_TRUE(ui.Dispatcher().PumpUntil([&] { return !ChildrenOf<CEntryObject>(node).empty(); }, 20000));
        node.Abort();
        EXPECT_TRUE(ui.Dispatcher().PumpUntil([&] { return !node.IsBusy(); }, 20000));
        EXPECT_TRUE(WaitIdle());
    };
    // The server's own children give the entry; the server stays unread too.
    ASSERT_NO_FATAL_FAILURE(openAndStop(*server));
    ASSERT_FALSE(ChildrenOf<CEntryObject>(*server).empty());
    EXPECT_FALSE(server->IsChildrenLoaded());
    CEntryObject& entry = *ChildrenOf<CEntryObject>(*server).front();

    ASSERT_NO_FATAL_FAILURE(openAndStop(entry));
    EXPECT_FALSE(entry.IsChildrenLoaded()) << "errors " << ChildrenOf<CErrorObject>(entry).size() << " children "
                                           << ChildrenOf<CEntryObject>(entry).size();
    const int faults = hostile.FaultsServed();
    ui.Select(*server);
    ui.Select(entry);
    entry.ShowContents(ShowContentsArg::OpenCollapsed);
    EXPECT_TRUE(entry.IsBusy()) << "the stopped read counted as done";
    EXPECT_TRUE(ui.Dispatcher().PumpUntil([&] { return hostile.FaultsServed() > faults; }, 20000));
    entry.Abort();
    EXPECT_TRUE(ui.Dispatcher().PumpUntil([&] { return !entry.IsBusy(); }, 20000));
    EXPECT_TRUE(WaitIdle());
}

// An entry of 100,000 attributes in both of its reads: a stop while its
// attribute nodes are made frees the node at once.
TEST_F(HostileServerNode, AStopWhileAHugeEntrysNodesAreMadeFreesTheNodeAtOnce)
{
    HostileServer hostile(HostileServer::Mode::ManyAttributes);
    CServerObject* server = AddHostile(hostile, 0);
    ui.Select(*server);
    server->ShowContents(ShowContentsArg::Open);
    ASSERT_TRUE(server->IsBusy());
    // Both reads answered: the job is making the nodes.
    ASSERT_TRUE(ui.Dispatcher().PumpUntil([&] { return hostile.FaultsServed() >= 2; }, 20000));
    ui.Dispatcher().PumpUntil([] { return false; }, 300);
    const Clock::time_point start = Clock::now();
    server->Abort();
    EXPECT_TRUE(ui.Dispatcher().PumpUntil([&] { return !server->IsBusy(); }, 60000));
    // The stop may come while the entry is decoded, which is not cut short;
    // without the stop request looked at, the nodes alone took a minute.
    EXPECT_LT(Ms(Clock::now() - start), 3000);
    EXPECT_TRUE(WaitIdle());
}

} // namespace
