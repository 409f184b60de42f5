// Help's links to the maker (the web site and the mails) from the main
// window's menu, through the desktop's real launcher: xdg-open, found along
// PATH. Here a stand-in for it that answers as xdg-open does, 0 when a
// handler took the link and 3 when the desktop has no program for it; a
// failure is said in a message box, a success says nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "platform/DesktopLauncher.h"
#include "platform/StartProgram.h"
#include "tests/support/StandInXdgOpen.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/ProgramSession.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/CArbMainFrame.h"

namespace {

using namespace std::chrono_literals;

class DesktopLinksWindowTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        frametest::Prepare();
        uitest::Modals();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        m_opener = std::make_unique<testsupport::StandInXdgOpen>(std::filesystem::path(m_home) / "bin");
        m_session = std::make_unique<uitest::ProgramSession>();
        m_frame = m_session->OpenFrame();
        ASSERT_NE(m_frame, nullptr);
        m_frame->Raise();
        frametest::PumpUntilStill(*m_frame, [this] { return m_frame->IsActive(); });
    }

    void TearDown() override
    {
        frametest::PumpUntil([] { return platform::CountUnreapedPrograms() == 0; }, 10s);
        frametest::Pump();
        m_session.reset();
        m_opener.reset();
        TempHomeTest::TearDown();
    }

    // Help opened with Alt+H, the item chosen by its access letter.
    void ChooseFromHelp(char letter)
    {
        ASSERT_TRUE(frametest::PumpUntil([this] { return m_frame->IsActive(); }, 10s));
        wxUIActionSimulator keys;
        keys.Char('h', wxMOD_ALT);
        uitest::RunFor(400);
        keys.Char(letter);
    }

    std::string Asked() const { return m_opener->Asked(); }

    std::unique_ptr<testsupport::StandInXdgOpen> m_opener;
    std::unique_ptr<uitest::ProgramSession> m_session;
    CArbMainFrame* m_frame = nullptr;
};

struct LinkCase {
    char letter;
    const char* address; // what the message names and the launcher is given first
};
const LinkCase kLinks[] = {
    {'e', "https://www.vellumar.example/arbolite/"},
    {'b', "mailto:bugs@vellumar.example"},
    {'s', "mailto:ideas@vellumar.example"},
};

TEST_F(DesktopLinksWindowTest, ALinkNoProgramCouldOpenIsSaidInAMessage)
{
    m_opener->SetExitStatus(3);
    for (const LinkCase& link : kLinks) {
        SCOPED_TRACE(link.address);
        m_opener->Forget();
        wxString message;
        bool shown = false;
        uitest::OnNextDialog<wxMessageDialog> onBox([&](wxMessageDialog& box) {
            shown = true;
            message = box.GetMessage();
            uitest::RunUntil([&] { return uitest::HasKeyboard(box); }, 5000);
            uitest::RunFor(300);
            uitest::DesktopBoxScreenshot(box, std::string("link-not-opened-") + link.letter, "ui");
            wxUIActionSimulator().Char(WXK_RETURN);
            if (!uitest::RunUntil([&] { return !uitest::IsUp(box); }, 3000))
                uitest::RespondToDesktopBox(box, -5);
        });
        ChooseFromHelp(link.letter);
        EXPECT_TRUE(frametest::PumpUntil([&] { return shown && uitest::Modals().running.empty(); }, 15s))
            << "no message; the launcher was asked: " << Asked();
        EXPECT_EQ(Asked().rfind(link.address, 0), 0u) << Asked();
        EXPECT_TRUE(message.Contains(link.address)) << message;
        frametest::PumpUntil([] { return platform::CountUnreapedPrograms() == 0; }, 10s);
    }
}

TEST_F(DesktopLinksWindowTest, ALinkAProgramOpenedSaysNothing)
{
    m_opener->SetExitStatus(0);
    bool shown = false;
    uitest::OnNextDialog<wxDialog> onBox([&](wxDialog& box) {
        shown = true;
        if (box.IsModal())
            box.EndModal(wxID_CANCEL);
        else
            uitest::RespondToDesktopBox(box, -5);
    });
    for (const LinkCase& link : kLinks) {
        SCOPED_TRACE(link.address);
        m_opener->Forget();
        ChooseFromHelp(link.letter);
        EXPECT_TRUE(frametest::PumpUntil(
            [&] { return Asked().rfind(link.address, 0) == 0 && platform::CountUnreapedPrograms() == 0; }, 15s))
            << Asked();
        uitest::RunFor(500);
    }
    EXPECT_FALSE(shown);
}

} // namespace
