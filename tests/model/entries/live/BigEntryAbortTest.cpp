// A stop asked once a big entry's values were read, while its attribute
// nodes are made from them, frees the node within a second.

#include "tests/model/entries/live/LiveModelSupport.h"

#include <memory>
#include <string>

#include "tests/support/SlapdServer.h"

namespace {

using namespace modellive;
using Clock = std::chrono::steady_clock;

constexpr int kValues = 100000;

// A server of its own whose base entry holds kValues descriptions.
testsupport::SlapdServer& BigEntryServer()
{
    static const std::unique_ptr<testsupport::SlapdServer> server = [] {
        std::string ldif = "dn: o=big\nobjectClass: organization\no: big\n";
        ldif.reserve(ldif.size() + kValues * 32);
        for (int i = 0; i < kValues; ++i)
            ldif += "description: value " + std::to_string(i) + "\n";
        return testsupport::SlapdServer::Fresh("o=big", ldif + "\n");
    }();
    return *server;
}

class BigEntryAbort : public LiveModelTest {};

TEST_F(BigEntryAbort, AStopWhileTheReadEntrysNodesAreMadeFreesTheNodeWithinASecond)
{
    m_checkConnections = false; // no session on the main server here
    CServerObject* server = AddServer(Profile(BigEntryServer().Port(), "o=big"));
    ui.Select(*server);
    server->ShowContents(ShowContentsArg::Open);
    ASSERT_TRUE(server->IsBusy());
    // The values are read once the first of their nodes is there.
    ASSERT_TRUE(ui.Dispatcher().PumpUntil([&] { return server->GetAttributeNodeCount() > 0; }, 30000));
    const size_t madeAtTheStop = server->GetAttributeNodeCount();
    const Clock::time_point start = Clock::now();
    server->Abort();
    ASSERT_TRUE(ui.Dispatcher().PumpUntil([&] { return !server->IsBusy(); }, 60000));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    std::printf("the node was free %lld ms after the stop, %zu of %d nodes made at the stop\n",
                static_cast<long long>(took), madeAtTheStop, kValues);
    EXPECT_LT(madeAtTheStop, static_cast<size_t>(kValues)) << "the stop came after the nodes were made";
    EXPECT_LT(took, 1000);
    EXPECT_FALSE(server->IsContentsFetched()) << "the stopped read counted as done";
    EXPECT_TRUE(WaitIdle());
}

} // namespace
