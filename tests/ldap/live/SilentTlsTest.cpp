// A TLS server that accepts the connection and never answers the handshake:
// the connect ends after the time limit and the network time-out with an
// error, waits without using the processor, and a cancel ends it at once.

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "ldap/LDAPException.h"
#include "ldap/LDAPOperationOptions.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/ProcessCpuTime.h"
#include "tests/support/SilentServer.h"

using namespace arbldap;

namespace live {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Far above what the limits add up to; past it the server goes, which ends
// a connect that would otherwise never end.
const auto kGuard = 8s;

using testsupport::ProcessCpuTime;

struct Outcome {
    int code = 0; // the LDAPException's, -1 for a cancel
    long long tookMs = 0;
    long long cpuMs = 0;
    bool guardEnded = false;
};

long long Ms(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

class SilentTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitSSLCertDB(MainServer().CertFolder(), false));
        m_options.SetUseSSL(true);
        m_options.SetTimeLimit(1);
        m_connection = LDAPConnection::Create("127.0.0.1", m_server->Port());
        m_connection->SetProtocolVersion(3);
        m_connection->ApplyOptions(&m_options);
        ASSERT_TRUE(m_connection->EnableSSL());
    }

    // Connects on a thread of its own, timing it; cancelAfter sets the
    // cancel flag that long after the start.
    Outcome Connect(Clock::duration cancelAfter = Clock::duration::max())
    {
        std::atomic<bool> cancelled{false};
        Outcome outcome;
        const Clock::time_point start = Clock::now();
        const Clock::duration cpuStart = ProcessCpuTime();
        std::future<int> done = std::async(std::launch::async, [&] {
            try {
                m_connection->Connect(&cancelled);
                return 0;
            } catch (const LDAPException& e) {
                return e.GetResultCode();
            } catch (const CBreakException&) {
                return -1;
            }
        });
        if (cancelAfter != Clock::duration::max() && done.wait_for(cancelAfter) == std::future_status::timeout)
            cancelled = true;
        const Clock::time_point cancelledAt = Clock::now();
        if (done.wait_for(kGuard) == std::future_status::timeout) {
            outcome.guardEnded = true;
            m_server->OpenConnections();
            m_server.reset();
        }
        outcome.code = done.get();
        outcome.tookMs = Ms(Clock::now() - (cancelAfter != Clock::duration::max() ? cancelledAt : start));
        outcome.cpuMs = Ms(ProcessCpuTime() - cpuStart);
        return outcome;
    }

    NetworkTimeoutScope m_timeout{1s};
    std::unique_ptr<testsupport::SilentServer> m_server = std::make_unique<testsupport::SilentServer>();
    LDAPOperationOptions m_options;
    LDAPConnectionPtr m_connection;
};

TEST_F(SilentTls, TheHandshakeEndsAfterTheLimitsWithoutSpinning)
{
    Outcome outcome = Connect();
    EXPECT_FALSE(outcome.guardEnded);
    EXPECT_EQ(outcome.code, kLDAPTimeout);
    // The time limit and the network time-out.
    EXPECT_GE(outcome.tookMs, 1900);
    EXPECT_LT(outcome.tookMs, 4000);
    EXPECT_LT(outcome.cpuMs, 300) << "the wait used the processor";
}

TEST_F(SilentTls, ACancelEndsTheHandshakeAtOnce)
{
    Outcome outcome = Connect(500ms);
    EXPECT_FALSE(outcome.guardEnded);
    EXPECT_EQ(outcome.code, -1);
    EXPECT_LT(outcome.tookMs, 300);
    EXPECT_LT(outcome.cpuMs, 300) << "the wait used the processor";
}

} // namespace
} // namespace live
