// Servers that never answer, or close idle connections: a server node's bind
// ends after the profile's time limit and the network time-out, stopping a
// job frees the node at once and closes what it waited on, and a bound node
// stays bound across a connection the server closed.

#include "tests/model/entries/live/LiveModelSupport.h"

#include <sys/socket.h>
#include <time.h>

#include "ids/StringIds.h"
#include "ldap/FormatLDAPError.h"
#include "model/nodes/CErrorObject.h"
#include "model/nodes/CInformationObject.h"
#include "tests/support/ProcessCpuTime.h"

namespace {

using namespace modellive;
using Clock = std::chrono::steady_clock;
using testsupport::ProcessCpuTime;

class UnansweredServer : public LiveModelTest {
protected:
    // Set before the nodes open their sessions.
    live::NetworkTimeoutScope m_shortTimeout{1s};

    CServerProfile TimedProfile(int port, int timeLimit)
    {
        CServerProfile profile = Profile(port, "o=lab");
        profile.GetOptions().SetTimeLimit(timeLimit);
        return profile;
    }

    // Opens the node as a click does, without waiting for its job.
    void StartOpening(CServerObject& server)
    {
        ui.Select(server);
        server.ShowContents(ShowContentsArg::Open);
        ASSERT_TRUE(server.IsBusy());
    }

    // Stops the node's job; how long until the node was free again.
    Clock::duration AbortAndTimeTheRelease(CServerObject& server)
    {
        Clock::time_point start = Clock::now();
        server.Abort();
        EXPECT_TRUE(ui.Dispatcher().PumpUntil([&] { return !server.IsBusy(); }, 20000));
        Clock::duration took = Clock::now() - start;
        EXPECT_TRUE(WaitIdle());
        return took;
    }

    void ExpectAbortedAndUnbound(CServerObject& server)
    {
        EXPECT_FALSE(server.IsBusy());
        EXPECT_FALSE(server.IsAborting());
        EXPECT_FALSE(server.IsBound());
        EXPECT_TRUE(ChildrenOf<CErrorObject>(server).empty());
        std::vector<CInformationObject*> information = ChildrenOf<CInformationObject>(server);
        ASSERT_EQ(information.size(), 1u);
        EXPECT_EQ(information[0]->GetValueText(), modeltest::Text(ids::kStrCancelledInformation));
    }
};

TEST_F(UnansweredServer, TheBindEndsAfterTheTimeLimitWith85AndClosesTheConnection)
{
    live::SilentServer silent;
    CServerObject* server = AddServer(TimedProfile(silent.Port(), 1));
    Clock::time_point start = Clock::now();
    Open(*server);
    Clock::duration took = Clock::now() - start;
    if (server->IsBusy())
        server->Abort(); // what the test found wrong must not outlive it
    EXPECT_GE(took, 2s - 100ms);
    EXPECT_LT(took, 5s);

    EXPECT_FALSE(server->IsBound());
    std::vector<CErrorObject*> errors = ChildrenOf<CErrorObject>(*server);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetResultCode(), arbldap::kLDAPTimeout);
    EXPECT_EQ(log.CountContaining(arbldap::FormatLDAPError(arbldap::LDAPException(arbldap::kLDAPTimeout))), 1);
    EXPECT_EQ(silent.WaitForOpenConnections(0, 5s), 0);
}

TEST_F(UnansweredServer, StoppingAWaitingBindFreesTheNodeAndClosesTheConnection)
{
    live::SilentServer silent;
    CServerObject* server = AddServer(TimedProfile(silent.Port(), 30));
    StartOpening(*server);
    // The bind has gone out and waits for its answer.
    ASSERT_TRUE(ui.Dispatcher().PumpUntil([&] { return silent.OpenConnections() == 1; }, 20000));
    EXPECT_LT(AbortAndTimeTheRelease(*server), 2s);
    ExpectAbortedAndUnbound(*server);
    EXPECT_EQ(silent.WaitForOpenConnections(0, 5s), 0);
}

TEST_F(UnansweredServer, StoppingAWaitingConnectFreesTheNodeAtOnce)
{
    // A connect that lasts long enough to tell "at once" from "after it".
    live::NetworkTimeoutScope longerTimeout(4s);
    live::SilentServer blackHole(live::SilentServer::Mode::NeverConnect);
    CServerObject* server = AddServer(TimedProfile(blackHole.Port(), 30));
    StartOpening(*server);
    std::this_thread::sleep_for(300ms); // into the connect
    EXPECT_LT(AbortAndTimeTheRelease(*server), 1500ms);
    ExpectAbortedAndUnbound(*server);
}

// A server that takes LDAPS connections and never answers the handshake.
class SilentTlsServer : public UnansweredServer {
protected:
    void SetUp() override
    {
        UnansweredServer::SetUp();
        ASSERT_TRUE(arbldap::InitSSLCertDB(live::MainServer().CertFolder(), false));
    }
    void TearDown() override
    {
        // The other tests of this program start without the certificate store.
        arbldap::InitSSLCertDB("/nonexistent/arbolite/", false);
        UnansweredServer::TearDown();
    }

    CServerProfile SslProfile(int timeLimit)
    {
        CServerProfile profile = TimedProfile(m_silent.Port(), timeLimit);
        profile.GetOptions().SetUseSSL(true);
        return profile;
    }

    static long long Ms(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

    live::SilentServer m_silent;
};

TEST_F(SilentTlsServer, TheOpenEndsAfterTheLimitsWith85WithoutSpinning)
{
    CServerObject* server = AddServer(SslProfile(1));
    const Clock::time_point start = Clock::now();
    const Clock::duration cpuStart = ProcessCpuTime();
    Open(*server);
    const long long tookMs = Ms(Clock::now() - start);
    const long long cpuMs = Ms(ProcessCpuTime() - cpuStart);
    if (server->IsBusy())
        server->Abort();
    EXPECT_GE(tookMs, 1900);
    EXPECT_LT(tookMs, 5000);
    EXPECT_LT(cpuMs, 500) << "the wait used the processor";
    EXPECT_FALSE(server->IsBound());
    std::vector<CErrorObject*> errors = ChildrenOf<CErrorObject>(*server);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetResultCode(), arbldap::kLDAPTimeout);
}

TEST_F(SilentTlsServer, StoppingTheHandshakeEndsItAtOnce)
{
    CServerObject* server = AddServer(SslProfile(30));
    StartOpening(*server);
    // Connected: the handshake waits for its answer.
    ASSERT_TRUE(ui.Dispatcher().PumpUntil([&] { return m_silent.OpenConnections() == 1; }, 20000));
    EXPECT_LT(AbortAndTimeTheRelease(*server), 1s);
    ExpectAbortedAndUnbound(*server);
    // The worker has ended with the job, and the connection is closed.
    EXPECT_EQ(m_silent.WaitForOpenConnections(0, 5s), 0);
    const Clock::duration cpuStart = ProcessCpuTime();
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(Ms(ProcessCpuTime() - cpuStart), 100) << "something still spins";
}

// The test server hides ou=people,o=elsewhere from anonymous users and closes
// connections idle for a second.
TEST_F(UnansweredServer, ABoundNodeStillSeesWhatItsUserSeesAfterTheServerClosedTheIdleConnection)
{
    CServerProfile profile = Profile(live::SlapdServer::Idle().Port(), "o=elsewhere");
    profile.SetAnonymousBind(0);
    profile.SetUserDN(arbldap::LDAPDN("cn=admin,o=elsewhere"));
    dialogs.Dialogs().passwords.push_back({true, L"secret", false});
    CServerObject* server = AddServer(profile);
    Open(*server);
    ASSERT_TRUE(server->IsBound());
    CEntryObject* people = Child(*server, "ou=people,o=elsewhere");
    ASSERT_NE(people, nullptr);

    // Under load the server may have closed the idle connection already, and
    // the connection, having noticed, let its socket go. The server's idle
    // check sometimes leaves the connection open far longer; the drop is then
    // made on this side, which the connection meets the same way.
    const int socket = live::SessionSocket(*server->GetConnection());
    if (socket >= 0 && !live::WaitForPeerClose(socket, 10s)) {
        ASSERT_EQ(shutdown(socket, SHUT_RDWR), 0);
    }
    Open(*people);
    EXPECT_TRUE(ChildrenOf<CErrorObject>(*people).empty());
    EXPECT_EQ(ChildDNs(*people), (std::set<std::string>{"cn=Dave Far,ou=people,o=elsewhere"}));
}

} // namespace
