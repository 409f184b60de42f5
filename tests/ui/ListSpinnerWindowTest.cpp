// The list's busy spinner while a node's children are read from a server
// that stops answering halfway through an entry: it turns, and the window
// thread drawing it takes a small share of a core.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <wx/activityindicator.h>
#include <wx/gdicmn.h>
#include <wx/uiaction.h>

#include "jobs/CLDAPThread.h"
#include "ldap/LDAPConnection.h"
#include "tests/support/HostileServer.h"
#include "tests/support/ProcessCpuTime.h"
#include "tests/ui/LoopCpuShare.h"
#include "tests/ui/WindowTreeDriver.h"
#include "ui/WxShellPorts.h"

namespace {

using testsupport::HostileServer;
using namespace std::chrono_literals;

const wchar_t* const kProfile = L"half a message";

class ListSpinnerWindowTest : public frametest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frametest::Prepare();
    }

    void TearDown() override
    {
        // The read is stopped here: it would wait out its time-out.
        if (GetRunningThreadCount() > 0)
            AbortAllThreads();
        EXPECT_TRUE(frametest::PumpUntil([] { return GetRunningThreadCount() == 0; }, 30s));
        CloseWindow();
        m_server.reset();
        arbldap::SetLDAPNetworkTimeout(m_networkTimeout);
        TempHomeTest::TearDown();
    }

    // A click on the item's label as the mouse gives it; the work it starts
    // is left running.
    void ClickLabel(platform::TreeItem item)
    {
        wxRect rect;
        ASSERT_TRUE(m_tree->GetBoundingRect(m_tree->GetPort().IdOf(item), rect, true));
        wxUIActionSimulator mouse;
        mouse.MouseMove(m_tree->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
        uitest::RunFor(30);
        mouse.MouseClick();
    }

    // The box around the list's pixels that changed between looks 100 ms
    // apart over a second, as the display server holds them; empty when
    // none did.
    wxRect ChangedBoxOverASecond()
    {
        const wxRect list = m_list->GetScreenRect();
        std::string last = uitest::DisplayBytes(list);
        wxRect box;
        for (int look = 0; look < 10; ++look) {
            frametest::RunProgramLoopFor(100);
            const std::string now = uitest::DisplayBytes(list);
            if (now.empty() || now.size() != last.size()) {
                last = now;
                continue;
            }
            const size_t row = now.size() / size_t(list.height);
            const size_t pixel = row / size_t(list.width);
            for (size_t at = 0; at < now.size(); ++at)
                if (now[at] != last[at]) {
                    const wxRect one(int(at % row / pixel), int(at / row), 1, 1);
                    box = box.IsEmpty() ? one : box.Union(one);
                }
            last = now;
        }
        return box;
    }

    wxActivityIndicator* Spinner() const
    {
        for (wxWindow* child : m_list->GetChildren())
            if (auto* spinner = dynamic_cast<wxActivityIndicator*>(child))
                return spinner;
        return nullptr;
    }

    // Sessions opened from now on wait far longer than the test for the
    // rest of the entry.
    std::chrono::milliseconds m_networkTimeout = arbldap::SetLDAPNetworkTimeout(120s);
    std::unique_ptr<HostileServer> m_server = std::make_unique<HostileServer>(HostileServer::Mode::StopMidMessage);
};

TEST_F(ListSpinnerWindowTest, ItTurnsWhileTheReadWaitsAtASmallShareOfTheWindowThread)
{
    SaveAnonymousProfile(kProfile, m_server->Port(), "o=hostile");
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // On the whole screen: a spinner that repainted the list with each frame
    // would cost the more, the larger the list.
    m_frame->SetSize(wxGetClientDisplayRect());
    ASSERT_TRUE(frametest::PumpUntil([&] { return m_frame->GetRect() == wxGetClientDisplayRect(); }, 10s));
    const platform::TreeItem server = m_driver->ServerItem(kProfile);
    ASSERT_TRUE(server);
    ASSERT_NO_FATAL_FAILURE(ClickLabel(server));
    ASSERT_TRUE(frametest::PumpUntil([&] { return m_list->GetListViewPort().IsAnimationShown(); }, 30s))
        << m_driver->Dump();
    wxActivityIndicator* spinner = Spinner();
    ASSERT_NE(spinner, nullptr);
    // Past the list's first drawing with the spinner on it.
    frametest::RunProgramLoopFor(2000);
    ASSERT_EQ(GetRunningThreadCount(), 1) << "the read waits on its server\n" << m_driver->Dump();
    ASSERT_TRUE(spinner->IsShownOnScreen());

    const double share = frametest::SteadyCoreShare(testsupport::ThreadCpuTime);
    std::printf("while the read waited, the window thread took %.2f %% of a core\n", share);
    // Some 4.5 to 8.5 % beside busy loops; 10 to 16 % when each of its frames
    // repainted the whole list, too near to tell apart on a busy machine:
    // this stops a spinner that runs away.
    EXPECT_LT(share, 15.0 * testsupport::kInstrumentedSlowdown);
    EXPECT_GE(frametest::PicturesOverASecond(*spinner).size(), 3u) << "the spinner stood still";
    // What turns is a small square in the middle of the list: the rest of it
    // stays as it was.
    const wxRect list(m_list->GetScreenRect().GetSize());
    const wxRect changed = ChangedBoxOverASecond();
    ASSERT_FALSE(changed.IsEmpty()) << "nothing in the list moved";
    EXPECT_LT(changed.width * 4, list.width) << changed.width << " of " << list.width;
    EXPECT_LT(changed.height * 4, list.height) << changed.height << " of " << list.height;
    EXPECT_TRUE(changed.Contains(wxPoint(list.width / 2, list.height / 2)))
        << changed.x << "," << changed.y << " " << changed.width << "x" << changed.height;
    EXPECT_EQ(GetRunningThreadCount(), 1) << "the read still waits";
}

} // namespace
