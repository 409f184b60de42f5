// The main window over servers that break the protocol: a click on the
// server gives its error under the node within the request's bound, the
// program spins no core meanwhile, and it goes on running.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ldap/LDAPConnection.h"
#include "tests/support/HostileServer.h"
#include "tests/support/ProcessCpuTime.h"
#include "tests/ui/WindowTreeDriver.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::HostileServer;
using namespace std::chrono_literals;

template <typename Duration>
long long Ms(Duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

class HostileServerWindowTest : public frametest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frametest::Prepare();
    }
    void TearDown() override
    {
        CloseWindow();
        m_servers.clear();
        arbldap::SetLDAPNetworkTimeout(m_networkTimeout);
        TempHomeTest::TearDown();
    }

    // The first "[ERROR ...]" item under the item; empty when there is none.
    std::wstring ErrorUnder(platform::TreeItem parent)
    {
        platform::TreePort& tree = m_tree->GetPort();
        for (platform::TreeItem item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item).rfind(L"[ERROR ", 0) == 0)
                return tree.GetItemText(item);
        return std::wstring();
    }

    // A server that breaks the protocol, under a profile of its own, and the
    // error a click on it shows within its bound.
    struct Case {
        const wchar_t* profile;
        HostileServer::Mode mode;
        std::wstring error; // the start of the error item's text
        Clock::duration bound;
    };

    // Opens the window over every case's server and clicks each in turn.
    void ExpectEachClickShowsItsErrorWithinItsBound(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            m_servers.push_back(std::make_unique<HostileServer>(c.mode));
            SaveAnonymousProfile(c.profile, m_servers.back()->Port(), "o=hostile");
        }
        ASSERT_NO_FATAL_FAILURE(OpenWindow());

        for (const Case& c : cases) {
            SCOPED_TRACE(wxString(c.profile).utf8_string());
            const platform::TreeItem server = m_driver->ServerItem(c.profile);
            ASSERT_TRUE(server);
            const Clock::time_point start = Clock::now();
            const auto cpuStart = testsupport::ProcessCpuTime();
            m_driver->Click(server);
            m_driver->Settle([&] { return !ErrorUnder(server).empty(); });
            EXPECT_LT(Ms(Clock::now() - start), Ms(c.bound));
            EXPECT_LT(Ms(testsupport::ProcessCpuTime() - cpuStart), 1000);
            EXPECT_EQ(ErrorUnder(server).rfind(c.error, 0), 0u) << wxString(ErrorUnder(server)).utf8_string();
        }
    }

    // Sessions opened from now on wait one second for a stalled read.
    std::chrono::milliseconds m_networkTimeout = arbldap::SetLDAPNetworkTimeout(1s);
    std::vector<std::unique_ptr<HostileServer>> m_servers;
};

// The notice is a case of its own: libldap leaks the message it reads, so
// its entry runs without the leak check.
TEST_F(HostileServerWindowTest, AClickOnAServerSendingANoticeShowsServerDownWithinItsBoundWithoutSpinning)
{
    ExpectEachClickShowsItsErrorWithinItsBound(
        {{L"notice", HostileServer::Mode::NoticeOfDisconnection, L"[ERROR 81]", 3s}});
}

TEST_F(HostileServerWindowTest, AClickOnABrokenServerShowsItsErrorWithinItsBoundWithoutSpinning)
{
    ExpectEachClickShowsItsErrorWithinItsBound({
        {L"half a message", HostileServer::Mode::StopMidMessage, L"[ERROR 8", 1s + 3s},
        {L"garbage", HostileServer::Mode::GarbageThenClose, L"[ERROR 81]", 3s},
    });
}

} // namespace
